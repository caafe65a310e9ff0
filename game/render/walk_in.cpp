/*
 * Decides from a model's id, category and metadata whether a building can be entered, how high its
 * walls are drawn with the roof off, and whether the player stands in it. BuildingModel::of
 * gathers the facts, and the rules work from that struct or its id, so a building with no
 * registered model passes through the same tests. isInsideBuilding chains them: roofed, below the
 * cutaway ceiling, not flying, then the player's position turned into the building's frame and
 * checked against its rooms. The crop cells and the canopy search at the end read layer pixels
 * alone.
 */
#include "game/render/walk_in.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game/world/world_map.h"

namespace tw::render {
namespace {

// Matched whole, unlike the prefixes below: a new variant of one of these ids is not walk-in until
// it is listed here or its model declares a roof.
constexpr std::string_view kWalkInIds[] = {
    "furnished-house", "furnished-house-roof",    "l-mansion",    "l-mansion-roof",
    "clothing-store",  "clothing-store-interior", "cyber-market", "cyber-market-interior"};

// An id belongs to a family when it starts with one of these, so "fire-station-2" counts as
// "fire-station". A short entry such as "barn" takes in whatever id begins with those letters.
constexpr std::string_view kWalkInPrefixes[] = {"modern-house",
                                                "abandoned-l-house",
                                                "suburban-luxury-house",
                                                "grand-suburban-estate",
                                                "fire-station",
                                                "airport-hangar",
                                                "country-estate",
                                                "tidewell-customs-garage",
                                                "grand-church",
                                                "tuscan-villa-estate",
                                                "brutalist-mansion",
                                                "corporate-tech-office",
                                                "central-train-station",
                                                "boutique-inn-lodge",
                                                "diamond-palace-casino",
                                                "iron-lead-gunshop",
                                                "military-guardhouse",
                                                "military-barracks-cabin",
                                                "retro-diner-drive-thru",
                                                "central-hospital",
                                                "recycling-center",
                                                "oil-rig",
                                                "police-station-hq",
                                                "dudu-hall",
                                                "cyber-house",
                                                "dudu-museum-observatory",
                                                "underground-fight-club",
                                                "mountain-bunker-entrance",
                                                "gothic-noble-mausoleum",
                                                "music-festival-mega-stage",
                                                "music-recording-studio-hq",
                                                "dudu-supermarket-emporium",
                                                "olympic-fitness-gym-center",
                                                "artisan-bakery-roastery",
                                                "contemporary-l-mansion-patio",
                                                "walled-backyard-family-estate",
                                                "botanical-flower-boutique",
                                                "executive-law-wealth-hq",
                                                "military-tactical-command-bunker",
                                                "military-vehicle-hangar-depot",
                                                "botanical-conservatory-octagon",
                                                "coastal-bastion-fortress",
                                                "tropical-u-courtyard-villa",
                                                "industrial-soho-loft",
                                                "neo-tokyo-zen-villa",
                                                "neo-tudor-royal-manor",
                                                "alpine-nordic-luxury-chalet",
                                                "santorini-cycladic-villa",
                                                "miami-art-deco-villa",
                                                "beach-gazebo",
                                                "barn",
                                                "tennis-arena",
                                                "bookstore",
                                                "library",
                                                "courthouse",
                                                "gas-station"};

// Families whose walls end at layer 44 on whichever storey the player is. familyWallLimit looks
// here last, so a family with its own rule there never reaches this list.
constexpr std::string_view kWalls44[] = {"fire-station",
                                         "clothing-store",
                                         "tidewell-customs-garage",
                                         "country-estate",
                                         "barn",
                                         "tennis-arena",
                                         "bookstore",
                                         "library",
                                         "courthouse",
                                         "police-station-hq",
                                         "grand-church",
                                         "diamond-palace-casino",
                                         "iron-lead-gunshop",
                                         "military-guardhouse",
                                         "military-barracks-cabin",
                                         "retro-diner-drive-thru",
                                         "brutalist-mansion",
                                         "corporate-tech-office",
                                         "central-train-station",
                                         "boutique-inn-lodge",
                                         "dudu-museum-observatory",
                                         "underground-fight-club",
                                         "mountain-bunker-entrance",
                                         "gothic-noble-mausoleum",
                                         "music-festival-mega-stage",
                                         "music-recording-studio-hq",
                                         "dudu-supermarket-emporium",
                                         "olympic-fitness-gym-center",
                                         "artisan-bakery-roastery",
                                         "contemporary-l-mansion-patio",
                                         "walled-backyard-family-estate",
                                         "botanical-flower-boutique",
                                         "executive-law-wealth-hq",
                                         "military-tactical-command-bunker",
                                         "military-vehicle-hangar-depot",
                                         "botanical-conservatory-octagon",
                                         "coastal-bastion-fortress",
                                         "tropical-u-courtyard-villa",
                                         "industrial-soho-loft",
                                         "neo-tokyo-zen-villa",
                                         "alpine-nordic-luxury-chalet",
                                         "santorini-cycladic-villa",
                                         "miami-art-deco-villa",
                                         "gas-station"};

// These prefixes feed both hasUpperFloor and the 44 or 88 wall limit, so adding a family changes
// the two together.
constexpr std::string_view kTwoStoreyHouses[] = {"suburban-luxury-house", "grand-suburban-estate",
                                                 "tuscan-villa-estate", "cyber-house",
                                                 "neo-tudor-royal-manor"};

bool startsWithAny(std::string_view id, auto const& prefixes) {
  return std::any_of(std::begin(prefixes), std::end(prefixes),
                     [&](std::string_view p) { return id.starts_with(p); });
}

bool isPier(std::string_view id) {
  return id.starts_with("pier-deck-") || id.starts_with("pier-boat-dock-");
}

// A rectangle of a building's own frame.
struct Box {
  // The order is both x bounds, then both z bounds, with the origin at the building's centre.
  // Edges count as inside.
  double x0, x1, z0, z1;
  bool holds(LocalPoint p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
};

// Two boxes that overlap in z, so a player walking in through the door is never between them: the
// clothing store's room ends at 76 and its door box runs from 65 to 86.
struct Region {
  std::string_view prefix;
  std::array<Box, 2> boxes;
};

// Families whose rooms are not their whole footprint: the main room and the door approach.
constexpr std::array<Region, 2> kRegions = {{
    {"clothing-store", {{{-94, 94, -76, 76}, {-18, 18, 65, 86}}}},
    {"cyber-market", {{{-68, 68, -48, 48}, {-18, 18, 46, 54}}}},
}};

}  // namespace

// The result holds views and pointers into `model`, so it must not outlive the entry. Registration
// metadata is read first and the stack's own values then replace it.
BuildingModel BuildingModel::of(const world::ModelEntry& model) {
  BuildingModel m{.id = model.id, .category = model.category};
  m.roofStartLayer = model.metadata.roofStartLayer;
  m.floors = &model.metadata.floors;
  // Without an inside area the door approaches are left out too, and the footprint rule applies.
  if (!model.metadata.insideArea.empty()) {
    m.insideArea = &model.metadata.insideArea;
    m.doorApproaches = &model.metadata.doorApproaches;
  }
  // A roof start or storey list missing from the stack keeps the metadata's value; the size always
  // comes from the stack.
  if (model.stack) {
    if (model.stack->roofStartLayer) m.roofStartLayer = model.stack->roofStartLayer;
    if (!model.stack->floors.empty()) m.floors = &model.stack->floors;
    m.layers = model.stack->layerCount();
    m.width = model.stack->width;
    m.height = model.stack->height;
  }
  return m;
}

// With no model there are no storeys, areas or roof start, so the id lists alone decide whether
// the building is walk-in. The id and category are views into the entity.
BuildingModel BuildingModel::of(const world::Entity& e, const world::ModelEntry* model) {
  if (model) return of(*model);
  BuildingModel m{.id = e.type, .category = e.category};
  // Unless both sides are positive, the default 160 × 144 stays, as a zero footprint would leave
  // no interior to stand in.
  if (e.dimensions && e.dimensions->width > 0 && e.dimensions->height > 0) {
    m.width = e.dimensions->width;
    m.height = e.dimensions->height;
    m.layers = static_cast<int>(e.dimensions->layerCount);
  }
  return m;
}

// Piers are ruled out first because a pier model that declares a roof start would otherwise pass
// the next test. After that a declared roof is enough for a building of whatever id, and the lists
// serve those that declare none.
bool isWalkInModel(const BuildingModel& m) {
  if (isPier(m.id)) return false;
  if (m.category == "building" && m.roofStartLayer) return true;
  return std::find(std::begin(kWalkInIds), std::end(kWalkInIds), m.id) != std::end(kWalkInIds) ||
         startsWithAny(m.id, kWalkInPrefixes);
}

// The two bare ids are compared whole so that "furnished-house-roof" and "l-mansion-roof" stay
// roofed.
bool isRoofedModel(const BuildingModel& m) {
  if (!isWalkInModel(m)) return false;
  // The bare house and mansion are the roofless interior halves of their "-roof" models.
  return !m.id.ends_with("-interior") && m.id != "furnished-house" && m.id != "l-mansion";
}

bool isTwoStoreyHouse(std::string_view id) {
  return startsWithAny(id, kTwoStoreyHouses);
}

// The hospital and the oil rig are not counted here; familyWallLimit picks their inner storeys
// from the elevation.
bool hasUpperFloor(std::string_view id) {
  return isTwoStoreyHouse(id) || id.starts_with("l-mansion") || id.starts_with("dudu-hall");
}

// The hospital's value must stay above 134, where its top storey begins, or a player up there
// would count as outside. isInsideBuilding treats the ceiling itself as outside, so at 55 an
// ordinary building is whole again.
double cutawayCeiling(std::string_view id) {
  if (id.starts_with("central-hospital")) return 160;
  if (id.starts_with("dudu-hall")) return 100;
  return 55;
}

namespace {

// The roof's first layer must not be drawn, hence one less: a roof starting at 20 gives 19.
int defaultWallLimit(const BuildingModel& m) {
  return m.roofStartLayer ? *m.roofStartLayer - 1 : 27;
}

// The first matching family wins. No value means the id has no family rule, and the caller falls
// back to the declared roof start.
std::optional<int> familyWallLimit(std::string_view id, bool inside, bool upper, double elev) {
  const auto is = [&](std::string_view p) { return id.starts_with(p); };
  if (is("beach-gazebo")) return 22;
  if (is("airport-hangar")) return 66;
  if (is("modern-house")) return 31;
  if (is("furnished-house")) return 37;
  if (is("recycling-center")) return 48;
  // Only a player on the ground floor gets the low cut; from outside or upstairs the walls of both
  // storeys are drawn, up to 88.
  if (isTwoStoreyHouse(id)) return inside && !upper ? 44 : 88;
  if (is("dudu-hall")) return inside && !upper ? 44 : 90;
  if (is("l-mansion")) return inside && !upper ? 28 : 54;
  if (is("central-hospital")) {
    if (!inside) return 136;
    // Each step is a storey reached: elevation 41 gives 44, 42 gives 90, 88 gives 136 and 134
    // gives 156. Highest first, since a high elevation would pass the lower tests as well.
    return elev >= 134 ? 156 : elev >= 88 ? 136 : elev >= 42 ? 90 : 44;
  }
  // The rig has three heights inside: below elevation 40 the limit is 36, from 40 it is 66, and on
  // the upper floor 88, the same as seen from outside.
  if (is("oil-rig")) return !inside || upper ? 88 : elev < 40 ? 36 : 66;
  if (startsWithAny(id, kWalls44) || is("abandoned-l-house")) return 44;
  return std::nullopt;
}

}  // namespace

// Three sources in order: the ceiling of the storey the player is on, the family's number, then
// the declared roof start. Storeys are consulted only for a player inside, so from outside the
// walls do not change with elevation.
int wallSliceLimit(const BuildingModel& m, bool inside, bool upperFloor, double elevation) {
  if (inside && m.floors && !m.floors->empty()) {
    // The active storey: the last whose start (less 3 layers of stairs) the player has reached.
    const models::Floor* active = nullptr;
    // There is no early exit, so a later storey replaces an earlier one. The list must therefore
    // run from bottom to top.
    for (size_t i = 0; i < m.floors->size(); ++i) {
      const auto& f = (*m.floors)[i];
      // A storey with no start layer is taken to begin 20 layers above the one before: index 2
      // gives 40. The ground floor's 0 comes out as 0 either way.
      const int start = f.startLayer > 0 ? f.startLayer : static_cast<int>(20 * i);
      // Clamped at 0 so the ground floor is active at elevation 0, where 0 - 3 would be negative.
      // A storey starting at 30 takes over at 27, while the player is still on the stairs.
      if (std::max(0, start - 3) <= elevation) active = &f;
    }
    // A storey without a ceiling passes on to the family limit rather than to the ceiling of the
    // storey below.
    if (active && active->ceilingLayer > 0) return active->ceilingLayer;
  }
  return familyWallLimit(m.id, inside, upperFloor, elevation).value_or(defaultWallLimit(m));
}

// The value is the slab's last layer, not a count: 1 means layers 0 and 1.
int floorSliceEnd(std::string_view id) {
  if (id == "l-mansion" || id.starts_with("modern-house") || id.starts_with("furnished-house") ||
      id.starts_with("beach-gazebo")) {
    return 1;
  }
  if (id.starts_with("suburban-luxury-house") || id.starts_with("grand-suburban-estate") ||
      id.starts_with("tuscan-villa-estate") || id.starts_with("cyber-house")) {
    return 2;
  }
  return 3;
}

// Undoes the building's placement in reverse: move to its centre, turn, then divide by the scale.
// At 90 degrees a player 70 along z from the centre lands at x = -70, z = 0. Results are in model
// pixels, so region boxes and footprints need no scaling.
LocalPoint toBuildingFrame(const world::Entity& building, double px, double pz) {
  const double a = building.angle * std::numbers::pi / 180;
  const double dx = px - building.x, dz = pz - building.z;
  // A zero or negative scale is read as 1, which keeps the division defined and the axes
  // unmirrored.
  const double s = building.scale > 0 ? building.scale : 1;
  return {(dx * std::cos(a) - dz * std::sin(a)) / s, (dx * std::sin(a) + dz * std::cos(a)) / s};
}

namespace {

// The rectangles form a union, so an L-shaped plan takes two; an empty list holds no point.
bool inArea(const std::vector<models::AreaRect>& area, LocalPoint p) {
  return std::any_of(area.begin(), area.end(),
                     [&](const models::AreaRect& r) { return r.holds(p.x, p.z); });
}

}  // namespace

// The most specific description answers alone: once a family region matches by prefix, the inside
// area and the footprint are not asked, even when the point is in neither box.
bool inInteriorRegion(const BuildingModel& m, LocalPoint p) {
  if (m.id.starts_with("beach-gazebo")) return std::abs(p.x) <= 22 && std::abs(p.z) <= 22;
  for (const auto& region : kRegions) {
    if (!m.id.starts_with(region.prefix)) continue;
    return std::any_of(region.boxes.begin(), region.boxes.end(),
                       [&](const Box& b) { return b.holds(p); });
  }
  if (m.insideArea) {
    return inArea(*m.insideArea, p) || (m.doorApproaches && inArea(*m.doorApproaches, p));
  }
  // The 4 px keep a player brushing the outer wall from opening the roof: a width of 160 accepts x
  // from -76 to 76.
  return std::abs(p.x) <= m.width / 2 - 4 && std::abs(p.z) <= m.height / 2 - 4;
}

// Differs from inInteriorRegion on purpose of use: door approaches are left out, as a step lies in
// the open, and the footprint is taken to its full edge.
bool underRoof(const BuildingModel& m, LocalPoint p) {
  if (m.insideArea) return inArea(*m.insideArea, p);
  return std::abs(p.x) <= m.width / 2 && std::abs(p.z) <= m.height / 2;
}

// The tests on id and height come before the frame conversion, so its sine and cosine are spent
// only on buildings that can qualify.
bool isInsideBuilding(const BuildingModel& m, const world::Entity& building,
                      const PlayerView& player) {
  if (!isRoofedModel(m)) return false;
  if (player.elevation >= cutawayCeiling(m.id)) return false;
  // A helicopter low over a house would otherwise count as indoors. The two hangar families are
  // exempt because aircraft do go into them.
  if (player.flying && !m.id.starts_with("airport-hangar") &&
      !m.id.starts_with("military-vehicle-hangar-depot")) {
    return false;
  }
  return inInteriorRegion(m, toBuildingFrame(building, player.x, player.z));
}

// The version starts empty, so the first call always builds. Only the version is compared, so keep
// one list per world. The reference shows new contents after a rebuild, and the entity pointers
// are not owned: call this again after the world changes rather than holding on to either.
const std::vector<ClosedRoofList::Building>& ClosedRoofList::get(const world::WorldMap& world) {
  if (version_ == world.entityVersion()) return buildings_;
  version_ = world.entityVersion();
  buildings_.clear();
  for (const auto& e : world.entities()) {
    // Gazebos pass isRoofedModel, so they have to be dropped by name before it.
    if (e->type.starts_with("beach-gazebo")) continue;
    const BuildingModel m = BuildingModel::of(*e, world.getModel(e->type));
    if (!isRoofedModel(m)) continue;
    // Half the diagonal reaches the corners at whatever angle the building stands; 0.65 leaves
    // some room beyond that, and 60 more are added. A 100 × 100 building at scale 1 gives 92 + 60
    // = 152.
    buildings_.push_back(
        {e.get(), std::ceil(std::hypot(m.width, m.height) * 0.65 * e->scale) + 60});
  }
  return buildings_;
}

// `size` must be positive, or the loops would not advance. A range that misses the stack gives no
// cells.
std::vector<CropCell> solidCells(const models::StackData& stack, int size, int first, int last) {
  constexpr uint32_t kSolidAlpha = 35;
  std::vector<CropCell> cells;
  // With no layers this becomes -1, the layer loop never runs and the result is empty.
  last = std::min(last, stack.layerCount() - 1);
  for (int y0 = 0; y0 < stack.height; y0 += size) {
    for (int x0 = 0; x0 < stack.width; x0 += size) {
      // Cells on the right and bottom edges shrink to what is left: a width of 10 cut by 4 gives
      // 4, 4 and 2.
      const int w = std::min(size, stack.width - x0), h = std::min(size, stack.height - y0);
      double sx = 0, sy = 0;
      long n = 0;
      for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
          for (int i = std::max(0, first); i <= last; ++i) {
            if ((stack.slices[i].at(x, y) >> 24) > kSolidAlpha) {
              // Half a pixel is added to use pixel centres. Leaving the layer loop at the first
              // solid hit counts each column once, so tall parts do not pull the centre of mass
              // towards them.
              sx += x + 0.5, sy += y + 0.5, ++n;
              break;
            }
          }
        }
      }
      // Dropping empty cells also keeps the two divisions away from zero.
      if (n > 0) cells.push_back({{x0, y0, w, h}, sx / n, sy / n});
    }
  }
  return cells;
}

// Takes a layer near the base as the trunk and looks upwards for the first one with more than
// three times its pixels. The answer can lie beyond the end of a stack shorter than 22 layers, so
// it is not always a valid index.
int canopyStartLayer(const models::StackData& stack) {
  constexpr int kMinCanopy = 22;
  // Here a pixel counts at whatever alpha above zero, and only the slice's box is scanned.
  const auto opaque = [](const models::StackSlice& s) {
    long n = 0;
    for (int y = s.boxY(); y < s.boxY() + s.boxHeight(); ++y) {
      for (int x = s.boxX(); x < s.boxX() + s.boxWidth(); ++x) n += (s.at(x, y) >> 24) != 0;
    }
    return n;
  };
  if (stack.slices.empty()) return kMinCanopy;
  // Layer 2 stands for the trunk, or the top layer of a shorter stack. At least 1, so that a blank
  // trunk layer still asks for more than 3 pixels.
  const long trunk = std::max<long>(1, opaque(stack.slices[std::min(2, stack.layerCount() - 1)]));
  for (int i = 3; i < stack.layerCount(); ++i) {
    if (opaque(stack.slices[i]) > 3 * trunk) return std::max(kMinCanopy, i);
  }
  return kMinCanopy;
}

}  // namespace tw::render
