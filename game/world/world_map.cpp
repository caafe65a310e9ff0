/*
 * Holds the live world: a tile grid that grows around its centre, the list that owns the entities,
 * a model registry, autotiled layers and plots. Lookups by id, kind, bush cell and cover are
 * raw-pointer caches, built on first use and thrown away by dropCaches, while the layer grids and
 * the vegetation index are maintained step by step. Placing or removing a layer piece changes the
 * entity list, bumps the version and drops the caches before neighbours are retiled and crossing
 * gates follow. rebuildGrids recreates the layer grids from the entities.
 */
#include "game/world/world_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "common/clock.h"
#include "common/js_math.h"
#include "common/log.h"
#include "common/rng.h"

namespace tw::world {
namespace {

// Packs a cell into one key, x in the high half and y in the low half. The unsigned cast stops a
// negative y from spreading its sign bits over x: (1, -1) becomes 0x00000001FFFFFFFF. removeEntity
// unpacks this layout, so the two must change together.
int64_t cellKey(int x, int y) {
  return (static_cast<int64_t>(x) << 32) | static_cast<uint32_t>(y);
}

int roundToInt(double v) {
  return static_cast<int>(js::round(v));
}

// Brings an angle into [0, 360). fmod keeps the sign of its input, so the first call may give -90;
// adding 360 makes that 270, and the second call brings values that were already positive back
// under 360.
double normaliseAngle(double a) {
  return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}
bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// The match is exact: the plural "vehicles", which addModel treats separately for heading steps,
// is not a vehicle category here.
bool isVehicleCategory(std::string_view c) {
  return c == "vehicle" || c == "aircraft" || c == "boat";
}

// The parts of a layer: its type set, flag, unique-id prefix, default piece and cell size.
struct LayerInfo {
  std::string_view prefix;
  std::string_view defaultPiece;
  std::string_view straight, turn, tee, cross;
  int cellSize;
};

// Rows are picked by the numeric value of Layer, so their order must match that enum. The mountain
// row leaves its shape names empty because autotileMountain names its pieces itself.
const LayerInfo& info(Layer layer) {
  static const LayerInfo kInfo[] = {
      {"road_", "road-straight", "road-straight", "road-turn", "road-tee", "road-cross", 160},
      {"rail_", "rail-straight", "rail-straight", "rail-turn", "rail-tee", "rail-cross", 160},
      {"mwall_", "military-wall-straight", "military-wall-straight", "military-wall-corner",
       "military-wall-tee", "military-wall-cross", 64},
      {"mountain_", "mountain-plateau", "", "", "", "", 64},
  };
  return kInfo[static_cast<int>(layer)];
}

// Returns a reference so that callers can set the flag. Mountain leaves the switch and is served
// by the final return, which also gives the function a result on every path.
bool& layerFlag(Layer layer, Entity& e) {
  switch (layer) {
    case Layer::Road:
      return e.isRoad;
    case Layer::Rail:
      return e.isRail;
    case Layer::Wall:
      return e.isWall;
    case Layer::Mountain:
      break;
  }
  return e.isMountain;
}

// Either the flag or a known type is enough, so a piece that carries only its type is still
// recognised before normaliseLayerEntity has set its flag. The prefix test comes first and spares
// most entities the set lookup.
bool inLayer(Layer layer, const Entity& e) {
  const std::string_view t = e.type;
  switch (layer) {
    case Layer::Road:
      return e.isRoad || (t.starts_with("road-") && inSet(ROAD_TYPES, t));
    case Layer::Rail:
      return e.isRail || (t.starts_with("rail-") && inSet(RAIL_TYPES, t));
    case Layer::Wall:
      return e.isWall || (t.starts_with("military-wall") && inSet(WALL_TYPES, t));
    case Layer::Mountain:
      break;
  }
  return e.isMountain || (t.starts_with("mountain-") && inSet(MOUNTAIN_TYPES, t));
}

// The pair holds references, so assigning to the names unpacked from it writes straight into the
// entity.
std::pair<std::optional<int>&, std::optional<int>&> layerCellFields(Layer layer, Entity& e) {
  switch (layer) {
    case Layer::Road:
      return {e.roadCellX, e.roadCellY};
    case Layer::Rail:
      return {e.railCellX, e.railCellY};
    case Layer::Wall:
      return {e.wallCellX, e.wallCellY};
    case Layer::Mountain:
      break;
  }
  return {e.mountainCellX, e.mountainCellY};
}

// The words that make a type a vehicle when they stand alone between dashes.
constexpr std::string_view kVehicleWords[] = {
    "car",     "truck", "tank",       "bike",  "motorcycle", "van",    "bus",   "suv",      "jeep",
    "tractor", "heli",  "helicopter", "plane", "boat",       "hummer", "sedan", "supercar", "rod"};

// Guesses from the type name alone, as the last resort of isVehicleEntity. The words in the first
// list veto a match anywhere in the name, so "truck-stop" is refused although "truck" is a vehicle
// word.
bool typeNamesAVehicle(std::string_view type) {
  for (auto w : {"bush", "tree", "grass", "stop", "debris", "wagon", "pallet", "case"}) {
    if (contains(type, w)) return false;
  }
  for (auto p : {"tuning-", "police-", "fire-truck", "ambulance"}) {
    if (startsWith(type, p)) return true;
  }
  // Compares whole words between dashes rather than substrings: "military-hummer" matches on its
  // second word, while "carpet-store" does not match "car". The last word has no dash after it, so
  // its end is the end of the string.
  size_t start = 0;
  while (start <= type.size()) {
    size_t end = type.find('-', start);
    if (end == std::string_view::npos) end = type.size();
    const std::string_view word = type.substr(start, end - start);
    for (auto w : kVehicleWords) {
      if (word == w) return true;
    }
    start = end + 1;
  }
  return false;
}

// Whether (x, z) lies inside the rotated rectangle of half sizes (hw along the heading, hh across)
// centred at (cx, cz) with heading angleDeg.
bool insideRotatedBox(double x, double z, double cx, double cz, double angleDeg, double hw,
                      double hh) {
  // Turns the offset into the box's own axes, where the test is a plain comparison with the half
  // sizes. At heading 90 a point with dz = -10 gets along = 10, so that heading faces towards
  // smaller z. The edges count as inside.
  const double dx = x - cx, dz = z - cz;
  const double a = angleDeg * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double along = dx * c - dz * s;   // forward is (cos a, -sin a)
  const double across = dx * s + dz * c;  // right is (sin a, cos a)
  return std::fabs(along) <= hw && std::fabs(across) <= hh;
}

// These values index KindCaches::lists. kKindCount must stay last because it sets the length of
// that array.
enum Kind {
  kGasStations,
  kCasinos,
  kBarrierGates,
  kPoliceStations,
  kGunshops,
  kCustomsGarages,
  kClothingStores,
  kDuduHalls,
  kTaxiStops,
  kArcadeMachines,
  kDrivableVehicles,
  kKindCount
};

}  // namespace

// ---- entity extras ----

const std::string* Entity::extraField(std::string_view key) const {
  for (const auto& [k, v] : extra) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Overwrites the value in place when the key exists, which keeps the order of the fields and
// avoids a duplicate key. The text is stored as given, without being parsed.
void Entity::setExtraField(std::string_view key, std::string rawJson) {
  for (auto& [k, v] : extra) {
    if (k == key) {
      v = std::move(rawJson);
      return;
    }
  }
  extra.emplace_back(std::string(key), std::move(rawJson));
}

// ---- type rules ----

bool isBoatType(std::string_view t, const ModelEntry* model) {
  if (t.starts_with("pier-") || t == "police-cruiser" || t == "cruiser-police") return false;
  if (t == "speed-boat" || t == "cabin-cruiser") return true;
  for (auto w : {"boat", "lancha", "barco", "jetski", "iate"}) {
    if (contains(t, w)) return true;
  }
  if (contains(t, "cruiser") && !contains(t, "police")) return true;
  return model && (model->category == "boat" || model->metadata.isBoat);
}

bool isTankType(std::string_view t, const ModelEntry* model) {
  if (contains(t, "tank")) return true;  // retro-tank, amphibious-tank, tank, ...
  return model && (model->category == "tank" || model->metadata.isTank);
}

bool isAmphibiousType(std::string_view t, const ModelEntry* model) {
  if (t == "amphibious-tank") return true;
  return model && (model->metadata.isAmphibious || model->category == "amphibious");
}

// The "quad" exception applies only to names matched through "bike": "quad-bike" is refused, while
// "motorcycle" is accepted at once.
bool isTwoWheelerType(std::string_view t) {
  return contains(t, "motorcycle") || contains(t, "scooter") ||
         (contains(t, "bike") && !contains(t, "quad"));
}

// ---- autotile tables ----

AutotilePiece autotileFourWay(Layer layer, int mask) {
  const LayerInfo& li = info(layer);
  switch (mask & 15) {
    case 2:
    case 8:
    case 10:
      return {li.straight, 90};
    case 3:
      return {li.turn, 0};
    case 9:
      return {li.turn, 90};
    case 12:
      return {li.turn, 180};
    case 6:
      return {li.turn, 270};
    case 14:
      return {li.tee, 0};
    case 7:
      return {li.tee, 90};
    case 11:
      return {li.tee, 180};
    case 13:
      return {li.tee, 270};
    case 15:
      return {li.cross, 0};
    default:  // 0, 1, 4, 5
      return {li.straight, 0};
  }
}

// The four straight neighbours choose the piece; the diagonals are read only when all four are
// present. With three neighbours the missing side sets the angle, so a gap to the east gives a
// straight wall at 90.
AutotilePiece autotileMountain(bool n, bool ne, bool e, bool se, bool s, bool sw, bool w, bool nw) {
  const int count = n + e + s + w;
  switch (count) {
    case 0:
      return {"mountain-peak", 0};
    case 1:
      if (n) return {"mountain-wall-straight", 0};
      if (s) return {"mountain-wall-straight", 180};
      if (w) return {"mountain-wall-straight", 90};
      return {"mountain-wall-straight", 270};
    case 2:
      if (e && w) return {"mountain-wall-straight", 0};
      if (n && s) return {"mountain-wall-straight", 90};
      if (n && w) return {"mountain-wall-corner", 0};
      if (s && w) return {"mountain-wall-corner", 90};
      if (s && e) return {"mountain-wall-corner", 180};
      return {"mountain-wall-corner", 270};  // n && e
    case 3:
      if (!s) return {"mountain-wall-straight", 0};
      if (!e) return {"mountain-wall-straight", 90};
      if (!n) return {"mountain-wall-straight", 180};
      return {"mountain-wall-straight", 270};  // !w
    default:
      // With all four sides filled, a missing diagonal makes an inner corner. Only the first gap
      // in this order counts, so a cell that lacks both southeast and northwest gets angle 0.
      if (!se) return {"mountain-wall-inner", 0};
      if (!ne) return {"mountain-wall-inner", 90};
      if (!nw) return {"mountain-wall-inner", 180};
      if (!sw) return {"mountain-wall-inner", 270};
      return {"mountain-plateau", 0};
  }
}

// ---- private containers ----

struct WorldMap::KindCaches {
  std::vector<Entity*> lists[kKindCount];
  // Entities that can cover a point for vegetation scattering, by 240-px cell.
  std::unordered_map<int64_t, std::vector<Entity*>> cover;
};

// Maps a cell to its single piece without owning it. dropCaches does not touch these maps, so code
// that destroys a layer piece has to erase its cell as well, as removeEntity does.
struct WorldMap::LayerGrid {
  std::unordered_map<int64_t, Entity*> cells;
};

// ---- construction ----

WorldMap::WorldMap(const Clock& clock, Rng& rng, int width, int height, int tileSize)
    : clock_(clock),
      rng_(rng),
      width_(width),
      height_(height),
      tileSize_(tileSize),
      tiles_(static_cast<size_t>(width) * height, VOID) {
  // The grids exist from the start because grid() dereferences them without a check.
  for (auto& g : grids_) g = std::make_unique<LayerGrid>();
  // A fixed starting set; addModel adds the id of every model it classes as a vehicle.
  for (auto t : DRIVABLE_VEHICLES) drivable_.emplace(t);
  // Alias -> registered model id.
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"tree-oak", "cyber-tree"},
      {"tree", "cyber-tree"},
      {"tree-pine", "pine-tree"},
      {"tree-palm", "palm-tree"},
      {"fire-hydrant", "hydrant-trash"},
      {"condo-gatehouse", "toll-booth"},
      {"condo-mansion-modern", "mediterranean-villa"},
      {"condo-mansion-glass", "luxury-condo"},
      {"condo-gated-community", "luxury-condo"},
      {"police-car", "cyber-car"},
      {"sports-convertible", "cyber-car"},
      {"car", "cyber-car"},
      {"taxi", "classic-sedan"},
      {"limousine", "classic-sedan"},
      // Server traffic without a type arrives as "sedan": it must be drawn, not collide unseen.
      {"sedan", "classic-sedan"},
      {"v8-hot-rod", "hot-rod"},
      {"deuce-coupe", "hot-rod"},
      {"32-ford", "hot-rod"},
      {"hotrod", "hot-rod"},
      {"wrc-rally-car", "rally-car"},
      {"rally", "rally-car"},
      {"subaru-rally", "rally-car"},
      {"wrc-car", "rally-car"},
      {"food-truck", "pickup-truck"},
      {"street-sweeper", "pickup-truck"},
      {"quad-bike", "motorcycle"},
      {"campo-futebol", "soccer-field"},
      {"campo-society", "soccer-field"},
      {"football-pitch", "soccer-field"},
      {"soccer-pitch", "soccer-field"},
      {"estadio-futebol", "soccer-stadium"},
      {"tank", "retro-tank"},
      {"truck", "military-truck"},
      {"caminhao-militar", "military-truck"},
      {"hummer", "military-hummer"},
      {"humvee", "military-hummer"},
      {"hummer-militar", "military-hummer"},
      {"caminhao-frigorifico", "refrigerated-truck"},
      {"frigorifico", "refrigerated-truck"},
      {"guincho", "tow-truck"},
      {"caminhao-guincho", "tow-truck"},
      {"towtruck", "tow-truck"},
      {"lancha", "speed-boat"},
      {"speedboat", "speed-boat"},
      {"barco", "speed-boat"},
      {"cabincruiser", "cabin-cruiser"},
      {"cruiser", "cabin-cruiser"},
      {"iate", "cabin-cruiser"},
      {"oilrig", "oil-rig"},
      {"plataforma-petroleo", "oil-rig"},
      {"plataforma", "oil-rig"},
      {"mini-van", "minivan"},
      {"van-familiar", "minivan"},
      {"hot-hatch", "hatchback"},
      {"hatch", "hatchback"},
      {"timber-truck", "logging-truck"},
      {"caminhao-madeira", "logging-truck"},
      {"caminhao-toras", "logging-truck"},
      {"offroad-jeep", "jeep"},
      {"jeep-wrangler", "jeep"},
      {"rubicon", "jeep"},
      {"suv-executivo", "executive-suv"},
      {"suv", "executive-suv"},
      {"sovereign-suv", "executive-suv"},
      {"vanguard-suv", "executive-suv"},
      {"ferrari-retro", "retro-supercar"},
      {"retro-ferrari", "retro-supercar"},
      {"testarossa", "retro-supercar"},
      {"ferrari", "retro-supercar"},
      {"supercar-retro", "retro-supercar"},
  };
  // getModel follows an alias for one step only, so each target has to be the id of a model, not
  // another alias.
  for (const auto& [alias, target] : kAliases) aliases_.emplace(alias, target);
}

// Defined here because the unique_ptr members need the complete KindCaches and LayerGrid types
// when they are destroyed, and those are defined in this source file.
WorldMap::~WorldMap() = default;

// ---- tiles ----

TileType WorldMap::getTile(int tx, int ty) const {
  if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) return VOID;
  const uint8_t v = tiles_[static_cast<size_t>(ty) * width_ + tx];
  return isKnownTile(v) ? static_cast<TileType>(v) : VOID;
}

// Writes outside the map are dropped and do not grow it; callers that need room call expandToFit
// first. An unknown type is stored as VOID.
void WorldMap::setTile(int tx, int ty, uint8_t type) {
  if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) return;
  tiles_[static_cast<size_t>(ty) * width_ + tx] = isKnownTile(type) ? type : uint8_t{VOID};
}

// World origin is the corner of tile (width / 2, height / 2). floor, unlike a cast, keeps negative
// positions in their own tile: on a map 704 wide, x = -1 lands in column 351 and x = 0 in column
// 352.
TileCoord WorldMap::worldToTile(double x, double z) const {
  return {static_cast<int>(std::floor(x / tileSize_)) + width_ / 2,
          static_cast<int>(std::floor(z / tileSize_)) + height_ / 2};
}

TileType WorldMap::getTileAtWorld(double x, double z) const {
  const TileCoord t = worldToTile(x, z);
  return getTile(t.tx, t.ty);
}

// Grows all four sides by the same pad, whichever side was too small. The middle index then moves
// by exactly pad, so world positions still map to the same tile contents, but tile indices held by
// callers become stale. Returns false when the rectangle already fits.
bool WorldMap::expandToFit(int minTx, int minTy, int maxTx, int maxTy) {
  const int overhang = std::max({0, -minTx, -minTy, maxTx - (width_ - 1), maxTy - (height_ - 1)});
  if (overhang == 0) return false;
  // The pad is a multiple of 32 that leaves at least 16 spare tiles beyond the request: an
  // overhang of 5 gives 32, an overhang of 20 gives 64.
  const int pad = std::max(32, static_cast<int>(std::ceil((overhang + 16) / 32.0)) * 32);
  const int newWidth = width_ + 2 * pad, newHeight = height_ + 2 * pad;
  std::vector<uint8_t> grown(static_cast<size_t>(newWidth) * newHeight, VOID);
  for (int y = 0; y < height_; ++y) {
    std::copy_n(tiles_.begin() + static_cast<ptrdiff_t>(y) * width_, width_,
                grown.begin() + static_cast<ptrdiff_t>(y + pad) * newWidth + pad);
  }
  tiles_ = std::move(grown);
  width_ = newWidth;
  height_ = newHeight;
  // Called after the new size is in place, with the pad so that a listener can shift tile indices
  // it has stored.
  if (onDimensionsChanged) onDimensionsChanged(width_, height_, pad);
  return true;
}

// Paints a square reaching radius - 1 tiles from the centre, so radius 1 is a single tile. The
// result reports the centre and bounds in indices valid after any growth, which can differ from
// the arguments.
PaintResult WorldMap::paintTiles(int centerX, int centerY, uint8_t type, int radius) {
  PaintResult r;
  const int reach = radius - 1;
  if (centerX - reach < 4 || centerY - reach < 4 || centerX + reach > width_ - 5 ||
      centerY + reach > height_ - 5) {
    const int oldMidX = width_ / 2, oldMidY = height_ / 2;
    r.expanded = expandToFit(centerX - reach - 8, centerY - reach - 8, centerX + reach + 8,
                             centerY + reach + 8);
    // Growth moves the middle, so the requested tile has to move with it. On a 704-wide map,
    // painting column 3 with radius 1 asks for column -5, the map becomes 768 wide, and 3 turns
    // into 3 + 384 - 352 = 35.
    centerX += width_ / 2 - oldMidX;
    centerY += height_ / 2 - oldMidY;
  }
  r.centerX = centerX;
  r.centerY = centerY;
  r.minTx = centerX - reach;
  r.minTy = centerY - reach;
  r.maxTx = centerX + reach;
  r.maxTy = centerY + reach;
  for (int ty = r.minTy; ty <= r.maxTy; ++ty) {
    for (int tx = r.minTx; tx <= r.maxTx; ++tx) setTile(tx, ty, type);
  }
  // Plants may stay on the two grass types; any other ground clears them around the middle of the
  // painted tile. Half a tile is added because an index names the tile's lower corner.
  if (type != GRASS && type != LUSH_GRASS) {
    const double wx = (centerX - width_ / 2) * static_cast<double>(tileSize_) + tileSize_ / 2.0;
    const double wz = (centerY - height_ / 2) * static_cast<double>(tileSize_) + tileSize_ / 2.0;
    clearVegetationInRadius(wx, wz, radius * tileSize_ + 6.0);
  }
  return r;
}

// ---- entities ----

void WorldMap::ensureNextEntityId() {
  // A value below 1 means the counter has not been set yet. It then starts one above the largest
  // id present, so ids 3 and 7 give 8, and an empty world starts at 1.
  if (nextEntityId_ >= 1) return;
  int64_t largest = 0;
  for (const auto& e : entities_) largest = std::max(largest, e->id);
  nextEntityId_ = std::max<int64_t>(1, largest + 1);
}

int64_t WorldMap::takeNextId() {
  ensureNextEntityId();
  return nextEntityId_++;
}

Entity& WorldMap::addEntity(std::string_view type, double x, double z, double angle, double scale,
                            std::optional<int64_t> id, const std::function<void(Entity&)>& init) {
  const ModelEntry* model = getModel(type);
  // A missing model is only reported. The entity is still created, with a radius of 4 and
  // collision switched on.
  if (!model) log::warn("Model not found in library: " + std::string(type));
  ensureNextEntityId();
  auto owned = std::make_unique<Entity>();
  Entity& e = *owned;
  if (id) {
    e.id = *id;
    // A caller-chosen id must never be handed out again.
    nextEntityId_ = std::max(nextEntityId_, *id + 1);
  } else {
    e.id = nextEntityId_++;
  }
  e.type = std::string(type);
  e.x = x;
  e.z = z;
  e.angle = normaliseAngle(angle);
  e.scale = scale == 0 ? 1.0 : scale;
  e.radius = model ? model->radius * e.scale : 4.0;
  e.hasCollision = model ? model->collision : true;
  // init runs before the pickup defaults, the vegetation check and the indexing, so the type,
  // position and flags it sets are the ones used below. The radius and collision were already
  // taken from the type that was passed in, but init may overwrite them.
  if (init) init(e);
  if (e.type == "pickup-molotov" || e.isPickup) {
    e.isPickup = true;
    if (e.itemType.empty()) e.itemType = "molotov";
    if (!e.respawnTime) e.respawnTime = 15;
    if (!e.ammoCount) e.ammoCount = 3;
    e.respawnTimer = 0;
  }
  const bool vegetation = isVegetationType(e.type);
  if (vegetation) {
    indexVegetation(e);
    bushGrid_.reset();
  } else {
    // Runs before the new entity joins the list and uses its final position and scale, so the
    // object lands on cleared ground.
    clearVegetationUnder(e.type, e.x, e.z, e.angle, e.scale);
    dropCaches();
  }
  // Moving the unique_ptr leaves the entity at the same heap address, so e stays usable
  // afterwards.
  entities_.push_back(std::move(owned));
  ++entityVersion_;
  // The branch above drops the id map for anything but vegetation, so this upkeep serves plants;
  // for other entities the next lookup builds a map that includes them.
  if (idMap_) {
    idMap_->byId[e.id] = &e;
    if (!e.uniqueId.empty()) idMap_->byUniqueId[e.uniqueId] = &e;
  }
  // Comes last because snapping stores the entity's address in the layer grid and retiles the
  // cells around it.
  if (inSet(MOUNTAIN_TYPES, e.type) || e.isMountain) snapMountain(e);
  return e;
}

// Moves the piece to the centre of the nearest cell and makes it that cell's grid entry, replacing
// an earlier entry. The cell must be in the grid before retiling, or the neighbours would still
// see a gap.
void WorldMap::snapMountain(Entity& e) {
  const Cell cell{roundToInt(e.x / kWallCell), roundToInt(e.z / kWallCell)};
  e.x = cell.x * kWallCell;
  e.z = cell.y * kWallCell;
  normaliseLayerEntity(Layer::Mountain, e);
  e.mountainCellX = cell.x;
  e.mountainCellY = cell.y;
  grid(Layer::Mountain).cells[cellKey(cell.x, cell.y)] = &e;
  autotileWithNeighbors(Layer::Mountain, cell);
}

// Takes the first entity whose decimal id or non-empty unique id equals the text and hands its
// ownership to the caller. The object lives as long as the returned pointer is held; nullptr means
// nothing matched and nothing changed.
std::unique_ptr<Entity> WorldMap::removeEntity(std::string_view id) {
  auto it = std::find_if(entities_.begin(), entities_.end(), [&](const auto& e) {
    return e->idText() == id || (!e->uniqueId.empty() && e->uniqueId == id);
  });
  if (it == entities_.end()) return nullptr;
  std::unique_ptr<Entity> removed = std::move(*it);
  entities_.erase(it);
  ++entityVersion_;
  dropCaches();
  // Without this, updateBrokenBushes would later write through a pointer to a destroyed bush.
  std::erase(brokenBushes_, removed.get());
  // No layer grid may keep pointing at the removed entity.
  std::optional<Cell> mountainCell;
  for (int l = 0; l < 4; ++l) {
    auto& cells = grids_[l]->cells;
    for (auto c = cells.begin(); c != cells.end();) {
      if (c->second == removed.get()) {
        if (static_cast<Layer>(l) == Layer::Mountain) {
          // Reverses cellKey: the high half is x, and the int32_t cast gives y its sign back.
          mountainCell = Cell{static_cast<int>(c->first >> 32), static_cast<int32_t>(c->first)};
        }
        c = cells.erase(c);
      } else {
        ++c;
      }
    }
  }
  // A vegetation cell only records that it is occupied, possibly by several plants, so it cannot
  // simply be erased with one of them. The index is counted afresh after the entity has left the
  // list.
  if (isVegetationType(removed->type)) rebuildVegetationIndex();
  // Retiles only once the cell is gone from the grid, so the neighbours see the gap. For the other
  // layers removeAt does this.
  if (mountainCell) autotileMountainNeighbours(*mountainCell);
  return removed;
}

// Looks up by number and by unique id in a map built on first use. The words "null" and
// "undefined" are refused like an empty id, so even an entity with such a unique id is not found.
Entity* WorldMap::getEntityById(std::string_view id) const {
  if (id.empty() || id == "null" || id == "undefined") return nullptr;
  if (!idMap_) {
    idMap_ = std::make_unique<IdMap>();
    idMap_->byId.reserve(entities_.size());
    idMap_->byUniqueId.reserve(entities_.size());
    for (const auto& e : entities_) {
      idMap_->byId[e->id] = e.get();
      if (!e->uniqueId.empty()) idMap_->byUniqueId[e->uniqueId] = e.get();
    }
  }
  // A text that is exactly an entity's id in decimal finds it by number; anything else by unique
  // id. (An all-digit unique id that equals another entity's id resolves to the later entity.)
  Entity* byUnique = nullptr;
  if (auto it = idMap_->byUniqueId.find(id); it != idMap_->byUniqueId.end()) byUnique = it->second;
  int64_t numeric = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), numeric);
  // Only the plain decimal spelling counts as a number: "12a" and "007" are looked up as unique
  // ids alone, which matches the text comparison in removeEntity.
  if (ec != std::errc() || end != id.data() + id.size() || (id.size() > 1 && id[0] == '0') ||
      id[0] == '+') {
    return byUnique;
  }
  auto it = idMap_->byId.find(numeric);
  Entity* byNumber = it == idMap_->byId.end() ? nullptr : it->second;
  if (!byNumber || !byUnique) return byNumber ? byNumber : byUnique;
  // The linear indexOf calls run only when both lookups succeed. If both found the same entity,
  // the positions are equal and byUnique returns it.
  return indexOf(byNumber) > indexOf(byUnique) ? byNumber : byUnique;
}

size_t WorldMap::indexOf(const Entity* e) const {
  for (size_t i = 0; i < entities_.size(); ++i) {
    if (entities_[i].get() == e) return i;
  }
  return entities_.size();
}

Entity* WorldMap::getEntityById(double id) const {
  // Rejects NaN, infinities and fractions, so 12.5 finds nothing. The limit lies just below 2^53,
  // up to which a double holds every integer exactly.
  if (!std::isfinite(id) || id != std::trunc(id) || std::fabs(id) > 9.0e15) return nullptr;
  return getEntityById(std::to_string(static_cast<int64_t>(id)));
}

// The sources are ranked: a model with a category decides alone, then the entity's own category,
// then its flag, then its name. An entity flagged isVehicle whose model is in "props" is therefore
// not a vehicle here.
bool WorldMap::isVehicleEntity(const Entity& entity) const {
  if (const ModelEntry* model = getModel(entity.type); model && !model->category.empty()) {
    return isVehicleCategory(model->category);
  }
  if (!entity.category.empty()) return isVehicleCategory(entity.category);
  if (entity.isVehicle) return true;
  return typeNamesAVehicle(entity.type);
}

// A null entity means the caller cannot say what moved, so every cache goes. Otherwise only the
// position-based ones are reset, and the id map and kind lists survive.
void WorldMap::notifyEntityMoved(const Entity* entity) {
  if (!entity) {
    dropCaches();
    return;
  }
  // Vehicles are never in the static collision grid.
  if (isVehicleEntity(*entity)) return;
  // Position-keyed lookups follow a static object only when it really moved (a barrier gate
  // swapping its animation frame stays where it was indexed).
  if (collisionGrid_ && entity->gridded && entity->gridX == entity->x &&
      entity->gridZ == entity->z) {
    return;
  }
  collisionGrid_.reset();
  if (entity->type == "wild-bush") bushGrid_.reset();
  if (kinds_) kinds_->cover.clear();
}

void WorldMap::invalidateEntityCaches() {
  dropCaches();
}

// Must run whenever an entity is added, removed or changes type outside the special cases that
// update caches themselves. References returned by kindList end here. The layer grids and the
// vegetation index are not rebuilt on demand, so they are not reset.
void WorldMap::dropCaches() {
  idMap_.reset();
  kinds_.reset();
  bushGrid_.reset();
  collidables_.reset();
  collisionGrid_.reset();
}

// The first request after a drop fills every list in one pass, and one entity may enter several.
// Prefix tests catch variants such as "traffic-barrier-gate-open". The returned reference is good
// only until the next dropCaches.
const std::vector<Entity*>& WorldMap::kindList(int kind) const {
  if (!kinds_) {
    kinds_ = std::make_unique<KindCaches>();
    for (const auto& owned : entities_) {
      Entity* e = owned.get();
      const std::string_view t = e->type;
      if (t.starts_with("gas-station")) kinds_->lists[kGasStations].push_back(e);
      if (t.starts_with("diamond-palace-casino")) kinds_->lists[kCasinos].push_back(e);
      if (t.starts_with("traffic-barrier-gate")) kinds_->lists[kBarrierGates].push_back(e);
      if (t.starts_with("police-station-hq")) kinds_->lists[kPoliceStations].push_back(e);
      if (t.starts_with("iron-lead-gunshop")) kinds_->lists[kGunshops].push_back(e);
      if (t.starts_with("tidewell-customs-garage")) kinds_->lists[kCustomsGarages].push_back(e);
      if (t.starts_with("clothing-store")) kinds_->lists[kClothingStores].push_back(e);
      if (t.starts_with("dudu-hall-palace") || t == "dudu-hall") {
        kinds_->lists[kDuduHalls].push_back(e);
      }
      if (t == "taxi-stop") kinds_->lists[kTaxiStops].push_back(e);
      if (t.starts_with("arcade-") || e->isArcade) kinds_->lists[kArcadeMachines].push_back(e);
      // Wider than isVehicleEntity alone: the flag or the entity's category is enough, even when
      // the model's category says otherwise.
      if (e->isVehicle || isVehicleCategory(e->category) || isVehicleEntity(*e)) {
        kinds_->lists[kDrivableVehicles].push_back(e);
      }
    }
  }
  return kinds_->lists[kind];
}

const std::vector<Entity*>& WorldMap::getGasStations() const {
  return kindList(kGasStations);
}
const std::vector<Entity*>& WorldMap::getCasinos() const {
  return kindList(kCasinos);
}
const std::vector<Entity*>& WorldMap::getBarrierGates() const {
  return kindList(kBarrierGates);
}
const std::vector<Entity*>& WorldMap::getPoliceStations() const {
  return kindList(kPoliceStations);
}
const std::vector<Entity*>& WorldMap::getGunshops() const {
  return kindList(kGunshops);
}
const std::vector<Entity*>& WorldMap::getCustomsGarages() const {
  return kindList(kCustomsGarages);
}
const std::vector<Entity*>& WorldMap::getClothingStores() const {
  return kindList(kClothingStores);
}
const std::vector<Entity*>& WorldMap::getDuduHalls() const {
  return kindList(kDuduHalls);
}
const std::vector<Entity*>& WorldMap::getTaxiStops() const {
  return kindList(kTaxiStops);
}
const std::vector<Entity*>& WorldMap::getArcadeMachines() const {
  return kindList(kArcadeMachines);
}
const std::vector<Entity*>& WorldMap::getDrivableVehicles() const {
  return kindList(kDrivableVehicles);
}

// ---- models ----

void WorldMap::registerModel(std::string_view id, std::shared_ptr<const models::StackData> stack,
                             ModelMetadata metadata) {
  // The stack is shared and const, so the size is filled in on a copy. Width and height are judged
  // separately: a stack with only its width missing keeps its own height.
  if (stack && (stack->width <= 0 || stack->height <= 0)) {
    // A stack without a size takes its first slice's, else 32 x 32.
    auto sized = std::make_shared<models::StackData>(*stack);
    const models::StackSlice* first = sized->slices.empty() ? nullptr : &sized->slices.front();
    if (sized->width <= 0) sized->width = first && first->width > 0 ? first->width : 32;
    if (sized->height <= 0) sized->height = first && first->height > 0 ? first->height : 32;
    stack = std::move(sized);
  }
  StackFacts facts;
  // The facts are read here because stack is moved away in the call below. A null stack leaves
  // them at their defaults.
  if (stack) {
    facts = {stack->width,    stack->height,    stack->category,
             stack->capacity, stack->scanDepth, stack->roofStartLayer.has_value()};
  }
  addModel(id, std::move(stack), std::move(metadata), facts);
}

// Only the size is known before the stack is loaded, so category, capacity, scan depth and a
// walk-in roof can come only from the metadata.
void WorldMap::registerDeferredModel(std::string_view id, models::StackRef stack,
                                     ModelMetadata metadata, int width, int height) {
  StackFacts facts;
  facts.width = width;
  facts.height = height;
  addModel(id, std::move(stack), std::move(metadata), facts);
}

void WorldMap::addModel(std::string_view id, models::StackRef stack, ModelMetadata metadata,
                        const StackFacts& facts) {
  ModelEntry entry;
  entry.id = std::string(id);
  const int w = facts.width, h = facts.height;
  // Metadata wins over the facts from the stack, and defaults come last. Without an explicit
  // radius, a 64 x 100 model gets 100 * 0.15 = 15.
  entry.radius = metadata.radius.value_or(std::max(w, h) * 0.15);
  entry.collision = metadata.collision.value_or(true);
  entry.category =
      metadata.category.value_or(!facts.category.empty() ? facts.category : std::string("props"));
  entry.capacity = metadata.capacity ? metadata.capacity : facts.capacity;
  entry.scanDepth = metadata.scanDepth ? metadata.scanDepth : facts.scanDepth;
  const auto& c = entry.category;
  ModelTraits& t = entry.traits;
  t.isVehicle = isVehicleCategory(c);
  t.isHelicopter = entry.id == "helicopter" || entry.id == "military-helicopter";
  t.isAircraft = c == "aircraft" || t.isHelicopter || entry.id == "military-cargo-plane";
  t.isTwoWheeler = isTwoWheelerType(entry.id);
  t.isWalkIn = c == "building" && (facts.roofStart || metadata.roofStartLayer);
  const bool person = c == "character" || entry.id.find("character") != std::string::npos;
  // Vehicles, creatures and characters use steps of 5 degrees, everything else 45. The category
  // "vehicles" gets the fine step without making the model a vehicle.
  t.headingStepDeg = (t.isVehicle || c == "vehicles" || c == "creatures" || person) ? 5 : 45;
  // The move must come after the last read of metadata and before the three calls below, which
  // look at entry.metadata.
  entry.metadata = std::move(metadata);
  // The boat, tank and amphibious rules read the entry's category and flags.
  t.isBoat = isBoatType(entry.id, &entry);
  t.isTank = isTankType(entry.id, &entry);
  t.isAmphibious = isAmphibiousType(entry.id, &entry);
  if (entry.traits.isVehicle) drivable_.insert(entry.id);
  entry.stack = std::move(stack);
  models_.insert_or_assign(entry.id, std::move(entry));
}

// A registered id beats an alias of the same name: "sedan" resolves to "classic-sedan" only while
// no model is registered as "sedan".
const ModelEntry* WorldMap::getModel(std::string_view id) const {
  if (id.empty()) return nullptr;
  if (auto it = models_.find(id); it != models_.end()) return &it->second;
  if (auto alias = aliases_.find(id); alias != aliases_.end()) {
    if (auto it = models_.find(alias->second); it != models_.end()) return &it->second;
  }
  return nullptr;
}

// Tests the name as given and does not resolve aliases.
bool WorldMap::isDrivableType(std::string_view type) const {
  return drivable_.contains(type);
}

// ---- vegetation ----

void WorldMap::indexVegetation(const Entity& e) {
  vegetationCells_.insert(cellKey(roundToInt(e.x / 16), roundToInt(e.z / 16)));
  ++vegetationCount_;
}

void WorldMap::rebuildVegetationIndex() {
  vegetationCells_.clear();
  vegetationCount_ = 0;
  for (const auto& e : entities_) {
    if (isVegetationType(e->type)) indexVegetation(*e);
  }
}

// Answers by cell, not by exact distance. Radius 0 checks the point's own cell and radius 1 checks
// nine; from x = 0 with radius 1, a plant at x = 20 is in cell 1 and is found, one at x = 30 is in
// cell 2 and is not.
bool WorldMap::hasVegetationNear(double x, double z, int radiusCells) const {
  const int cx = roundToInt(x / 16), cz = roundToInt(z / 16);
  for (int dz = -radiusCells; dz <= radiusCells; ++dz) {
    for (int dx = -radiusCells; dx <= radiusCells; ++dx) {
      if (vegetationCells_.contains(cellKey(cx + dx, cz + dz))) return true;
    }
  }
  return false;
}

int WorldMap::getVegetationCount() const {
  return vegetationCount_;
}

std::vector<Entity*> WorldMap::getBushesNear(double x, double z, double searchRadius) const {
  if (!bushGrid_) {
    bushGrid_ = std::make_unique<std::unordered_map<int64_t, std::vector<Entity*>>>();
    for (const auto& e : entities_) {
      if (e->type != "wild-bush") continue;
      (*bushGrid_)[cellKey(static_cast<int>(std::floor(e->x / 64)),
                           static_cast<int>(std::floor(e->z / 64)))]
          .push_back(e.get());
    }
  }
  std::vector<Entity*> out;
  // Visits each 64-unit cell that the search square touches, then filters by true distance. For x
  // = 100 and radius 50 the range 50 to 150 covers columns 0 to 2. Broken bushes are returned too;
  // callers can test them with isBushBroken.
  const int x0 = static_cast<int>(std::floor((x - searchRadius) / 64));
  const int x1 = static_cast<int>(std::floor((x + searchRadius) / 64));
  const int z0 = static_cast<int>(std::floor((z - searchRadius) / 64));
  const int z1 = static_cast<int>(std::floor((z + searchRadius) / 64));
  for (int cz = z0; cz <= z1; ++cz) {
    for (int cx = x0; cx <= x1; ++cx) {
      auto it = bushGrid_->find(cellKey(cx, cz));
      if (it == bushGrid_->end()) continue;
      for (Entity* b : it->second) {
        if (std::hypot(b->x - x, b->z - z) <= searchRadius) out.push_back(b);
      }
    }
  }
  return out;
}

// brokenUntil is a deadline on the same clock. At the exact deadline the bush counts as whole, the
// same boundary updateBrokenBushes uses.
bool WorldMap::isBushBroken(const Entity& bush) const {
  return bush.brokenUntil > clock_.nowMs();
}

bool WorldMap::breakBush(Entity& bush, double vehicleSpeed, double vehicleAngle, bool broadcast) {
  if (bush.type != "wild-bush" || isBushBroken(bush)) return false;
  // Zero means the bush is not in the list. One whose deadline has passed but which has not been
  // regrown yet still has a non-zero value, so breaking it again does not list it twice.
  if (bush.brokenUntil == 0) brokenBushes_.push_back(&bush);
  bush.brokenUntil = clock_.nowMs() + kBushBreakMs;
  // Saved only once, so a second break before regrowth cannot replace the full size with a scale
  // changed in the meantime.
  if (!bush.origScale) bush.origScale = bush.scale;
  if (onBushBroken) onBushBroken(bush, vehicleSpeed, vehicleAngle, broadcast);
  return true;
}

void WorldMap::updateBrokenBushes() {
  const double now = clock_.nowMs();
  // Restores each bush before its callback, which therefore sees the regrown state. The callback
  // runs while brokenBushes_ is being filtered, so it must not break bushes or remove entities.
  std::erase_if(brokenBushes_, [&](Entity* bush) {
    if (bush->brokenUntil > now) return false;
    if (bush->origScale) bush->scale = *bush->origScale;
    bush->origScale.reset();
    bush->brokenUntil = 0;
    if (onBushRegrown) onBushRegrown(*bush);
    return true;
  });
}

// The shared path for clearing plants: the predicate is asked only about vegetation, and the
// version, caches and index are updated once for the whole batch. When nothing matches, the caches
// stay.
int WorldMap::removeVegetationIf(const std::function<bool(const Entity&)>& pred) {
  const size_t before = entities_.size();
  std::erase_if(entities_, [&](const std::unique_ptr<Entity>& e) {
    if (!isVegetationType(e->type) || !pred(*e)) return false;
    // Must happen before the entity is destroyed by the erase, while its address still identifies
    // it.
    std::erase(brokenBushes_, e.get());
    return true;
  });
  const int removed = static_cast<int>(before - entities_.size());
  if (removed > 0) {
    ++entityVersion_;
    dropCaches();
    rebuildVegetationIndex();
  }
  return removed;
}

int WorldMap::clearVegetationUnder(std::string_view type, double x, double z, double angle,
                                   double scale) {
  if (vegetationCount_ == 0) return 0;
  const ModelEntry* model = getModel(type);
  double hw, hh;
  // Half sizes grow by a margin of 3: a stack 54 wide at scale 1 gives 27 + 3 = 30. Without a
  // stack the footprint is a square from the model's radius, or from 8 when the model is unknown.
  if (model && model->stack) {
    hw = model->stack->width / 2.0 * scale + 3;
    hh = model->stack->height / 2.0 * scale + 3;
  } else {
    hw = hh = (model ? model->radius * scale : 8.0) + 3;
  }
  // Half the diagonal bounds the box at every rotation. With half sizes 30 and 40 it is 50, so a
  // plant more than 50 away on one axis is rejected without any trigonometry.
  const double reach = std::hypot(hw, hh);
  return removeVegetationIf([&](const Entity& v) {
    if (std::fabs(v.x - x) > reach || std::fabs(v.z - z) > reach) return false;
    return insideRotatedBox(v.x, v.z, x, z, angle, hw, hh);
  });
}

int WorldMap::clearVegetationInBox(double minX, double minZ, double maxX, double maxZ) {
  return removeVegetationIf(
      [&](const Entity& v) { return v.x >= minX && v.x <= maxX && v.z >= minZ && v.z <= maxZ; });
}

int WorldMap::clearVegetationInRadius(double x, double z, double radius) {
  return removeVegetationIf(
      [&](const Entity& v) { return std::hypot(v.x - x, v.z - z) <= radius; });
}

// Thins plants greedily in list order, so the earlier one survives. With minDist 10 and plants at
// x = 0, 6 and 12, the one at 6 is dropped and 12 stays, as it is compared only with survivors.
// minDist must be above zero because it is also the cell size.
int WorldMap::deduplicateVegetation(double minDist) {
  std::unordered_map<int64_t, std::vector<const Entity*>> kept;
  std::vector<std::unique_ptr<Entity>> others, keptList;
  int removed = 0;
  for (auto& e : entities_) {
    if (!isVegetationType(e->type)) {
      others.push_back(std::move(e));
      continue;
    }
    const int cx = static_cast<int>(std::floor(e->x / minDist));
    const int cz = static_cast<int>(std::floor(e->z / minDist));
    bool crowded = false;
    // Since cells are minDist wide, any survivor closer than that lies in the 3 x 3 block around
    // the plant.
    for (int dz = -1; dz <= 1 && !crowded; ++dz) {
      for (int dx = -1; dx <= 1 && !crowded; ++dx) {
        auto it = kept.find(cellKey(cx + dx, cz + dz));
        if (it == kept.end()) continue;
        for (const Entity* k : it->second) {
          if (std::hypot(k->x - e->x, k->z - e->z) < minDist) {
            crowded = true;
            break;
          }
        }
      }
    }
    // A rejected plant is left in entities_ and destroyed when the list is replaced below, so its
    // broken-bush entry goes first.
    if (crowded) {
      std::erase(brokenBushes_, e.get());
      ++removed;
      continue;
    }
    kept[cellKey(cx, cz)].push_back(e.get());
    keptList.push_back(std::move(e));
  }
  // Vegetation is put back behind everything else, so positions in entities_ change even when
  // nothing was removed.
  for (auto& k : keptList) others.push_back(std::move(k));
  entities_ = std::move(others);
  ++entityVersion_;
  dropCaches();
  rebuildVegetationIndex();
  return removed;
}

bool WorldMap::isPointCoveredByObject(double x, double z) const {
  const Cell rc = roadCellOf(x, z);
  if (hasAt(Layer::Road, rc) && std::fabs(x - rc.x * 160.0) <= 82 &&
      std::fabs(z - rc.y * 160.0) <= 82) {
    return true;
  }
  constexpr double kCoverCell = 240;
  if (!kinds_) kindList(kGasStations);  // builds the kind caches
  // An empty map doubles as "not built yet", which is how the clear in notifyEntityMoved leads to
  // a rebuild here.
  if (kinds_->cover.empty()) {
    for (const auto& e : entities_) {
      if (!e->hasCollision && !e->isRoad) continue;
      kinds_
          ->cover[cellKey(static_cast<int>(std::floor(e->x / kCoverCell)),
                          static_cast<int>(std::floor(e->z / kCoverCell)))]
          .push_back(e.get());
    }
  }
  const int cx = static_cast<int>(std::floor(x / kCoverCell));
  const int cz = static_cast<int>(std::floor(z / kCoverCell));
  for (int dz = -1; dz <= 1; ++dz) {
    for (int dx = -1; dx <= 1; ++dx) {
      auto it = kinds_->cover.find(cellKey(cx + dx, cz + dz));
      if (it == kinds_->cover.end()) continue;
      for (const Entity* e : it->second) {
        // Only objects centred within 120 units on both axes count, so the neighbouring 240-unit
        // cells are enough to find them.
        if (std::fabs(e->x - x) > 120 || std::fabs(e->z - z) > 120) continue;
        if (e->isRoad) {
          if (std::fabs(e->x - x) <= 82 && std::fabs(e->z - z) <= 82) return true;
          continue;
        }
        const ModelEntry* model = getModel(e->type);
        if (model && model->stack) {
          if (insideRotatedBox(x, z, e->x, e->z, e->angle, model->stack->width / 2.0 * e->scale + 3,
                               model->stack->height / 2.0 * e->scale + 3)) {
            return true;
          }
          continue;
        }
        const double r = e->radius > 0 ? e->radius : (model ? model->radius : 6.0);
        if (std::hypot(e->x - x, e->z - z) <= r * e->scale + 2) return true;
      }
    }
  }
  const TileType t =
      getTile(roundToInt(x / tileSize_) + width_ / 2, roundToInt(z / tileSize_) + height_ / 2);
  // Only the two grass types are open ground. VOID counts as covered, and with it any point off
  // the map.
  return t != GRASS && t != LUSH_GRASS;
}

// ---- layers ----

Cell WorldMap::roadCellOf(double x, double z) {
  // Cells are centred on multiples of the spacing rather than starting there: with pieces 160
  // apart, x = 100 gives 0.625 and belongs to cell 1.
  return {roundToInt(x / kRoadCell), roundToInt(z / kRoadCell)};
}

Cell WorldMap::wallCellOf(double x, double z) {
  return {roundToInt(x / kWallCell), roundToInt(z / kWallCell)};
}

// Forgets the index only; the entities and their stored cells remain, and rebuildGrids can fill
// the grids from them.
void WorldMap::clearLayerGrids() {
  for (auto& g : grids_) g->cells.clear();
}

WorldMap::LayerGrid& WorldMap::grid(Layer layer) {
  return *grids_[static_cast<int>(layer)];
}
const WorldMap::LayerGrid& WorldMap::grid(Layer layer) const {
  return *grids_[static_cast<int>(layer)];
}

Entity* WorldMap::getAt(Layer layer, Cell cell) const {
  const auto& cells = grid(layer).cells;
  auto it = cells.find(cellKey(cell.x, cell.y));
  return it == cells.end() ? nullptr : it->second;
}

// Sets what membership of a layer implies and leaves type, position and angle alone. Roads and
// rails lose their collision, while walls and mountains gain it with a fixed radius.
void WorldMap::normaliseLayerEntity(Layer layer, Entity& e) const {
  layerFlag(layer, e) = true;
  switch (layer) {
    case Layer::Road:
    case Layer::Rail:
      e.category = "ground";
      e.hasCollision = false;
      e.radius = 0;
      break;
    case Layer::Wall:
      e.category = "military";
      e.hasCollision = true;
      e.radius = 24;
      break;
    case Layer::Mountain:
      e.category = "mountain";
      e.hasCollision = true;
      e.radius = 32;
      break;
  }
}

Cell WorldMap::cellOfLayerEntity(Layer layer, const Entity& e) const {
  const std::optional<int>* stored[4][2] = {{&e.roadCellX, &e.roadCellY},
                                            {&e.railCellX, &e.railCellY},
                                            {&e.wallCellX, &e.wallCellY},
                                            {&e.mountainCellX, &e.mountainCellY}};
  const auto& [cx, cy] = stored[static_cast<int>(layer)];
  // A complete stored cell wins over the position, so a piece nudged off its centre keeps its
  // place in the layer.
  if (*cx && *cy) return {**cx, **cy};
  return info(layer).cellSize == kRoadCell ? roadCellOf(e.x, e.z) : wallCellOf(e.x, e.z);
}

AutotilePiece WorldMap::calcAutotile(Layer layer, Cell c) const {
  // North is the smaller y. Neighbours to the east and west give 2 | 8 = 10, which autotileFourWay
  // turns into a straight at 90.
  const auto has = [&](int dx, int dy) { return hasAt(layer, {c.x + dx, c.y + dy}); };
  if (layer == Layer::Mountain) {
    return autotileMountain(has(0, -1), has(1, -1), has(1, 0), has(1, 1), has(0, 1), has(-1, 1),
                            has(-1, 0), has(-1, -1));
  }
  const int mask =
      (has(0, -1) ? 1 : 0) | (has(1, 0) ? 2 : 0) | (has(0, 1) ? 4 : 0) | (has(-1, 0) ? 8 : 0);
  return autotileFourWay(layer, mask);
}

void WorldMap::autotileAt(Layer layer, Cell cell) {
  Entity* e = getAt(layer, cell);
  // Empty cells are ignored, so callers can pass every neighbour without checking.
  if (!e) return;
  // A ramp keeps its chosen type and angle, yet still counts as a neighbour for the cells around
  // it.
  if (layer == Layer::Mountain && e->type == "mountain-ramp") return;
  const AutotilePiece piece = calcAutotile(layer, cell);
  if (e->type != piece.type) {
    e->type = std::string(piece.type);
    dropCaches();
  }
  e->angle = piece.angle;
}

void WorldMap::autotileWithNeighbors(Layer layer, Cell cell) {
  autotileAt(layer, cell);
  // Mountain pieces depend on diagonals, so all eight neighbours are refreshed; the other layers
  // need only four.
  if (layer == Layer::Mountain) {
    autotileMountainNeighbours(cell);
    return;
  }
  for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
    autotileAt(layer, {cell.x + dx, cell.y + dy});
  }
}

void WorldMap::autotileMountainNeighbours(Cell cell) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) autotileAt(Layer::Mountain, {cell.x + dx, cell.y + dy});
    }
  }
}

void WorldMap::rebuildGrid(Layer layer) {
  rebuildGrids({layer});
}

// Later pieces in entity order win a shared cell. Types and angles stay as they are, since nothing
// is retiled here. Road has to come before Rail in the order, or be indexed already, because the
// rail step asks the road grid where crossings are.
void WorldMap::rebuildGrids(std::initializer_list<Layer> order) {
  // One pass sorts the pieces by layer; the layers are then indexed in the order asked.
  std::vector<Entity*> members[4];
  for (const auto& owned : entities_) {
    // Crossing gates belong to no layer even though they stand on a rail cell.
    if (owned->isRailwayCrossing) continue;
    for (Layer layer : order) {
      if (inLayer(layer, *owned)) members[static_cast<int>(layer)].push_back(owned.get());
    }
  }
  for (Layer layer : order) {
    auto& cells = grid(layer).cells;
    cells.clear();
    std::vector<Cell> railCells;
    for (Entity* e : members[static_cast<int>(layer)]) {
      normaliseLayerEntity(layer, *e);
      const Cell cell = cellOfLayerEntity(layer, *e);
      auto [cx, cy] = layerCellFields(layer, *e);
      cx = cell.x;
      cy = cell.y;
      cells[cellKey(cell.x, cell.y)] = e;
      if (layer == Layer::Rail) railCells.push_back(cell);
    }
    // Gates are appended to entities_ here, which is harmless because the walk over that list has
    // ended and members holds pointers to the entities themselves.
    for (const Cell& c : railCells) {
      if (hasAt(Layer::Road, c)) checkAndGenerateCrossingGates(c.x, c.y);
    }
  }
}

// Reuses the piece on the cell or creates one, then repeats the indexing either way, so a second
// call for the same cell adds no second piece.
Entity& WorldMap::setAt(Layer layer, Cell cell, bool autoTile) {
  Entity* e = getAt(layer, cell);
  if (!e) {
    // The grid may not know a piece that is already in the entity list; this scan finds it and
    // prevents a duplicate on the cell.
    for (const auto& owned : entities_) {
      if (inLayer(layer, *owned) && !owned->isRailwayCrossing &&
          cellOfLayerEntity(layer, *owned) == cell) {
        e = owned.get();
        break;
      }
    }
  }
  const LayerInfo& li = info(layer);
  if (!e) {
    auto owned = std::make_unique<Entity>();
    e = owned.get();
    e->id = takeNextId();
    e->uniqueId = std::string(li.prefix) + std::to_string(cell.x) + "_" + std::to_string(cell.y);
    e->type = std::string(li.defaultPiece);
    e->x = cell.x * static_cast<double>(li.cellSize);
    e->z = cell.y * static_cast<double>(li.cellSize);
    e->angle = 0;
    entities_.push_back(std::move(owned));
    ++entityVersion_;
    dropCaches();
  }
  normaliseLayerEntity(layer, *e);
  auto [cx, cy] = layerCellFields(layer, *e);
  cx = cell.x;
  cy = cell.y;
  if (layer == Layer::Road) {
    e->roadCellX = cell.x;
    e->roadCellY = cell.y;
  }
  grid(layer).cells[cellKey(cell.x, cell.y)] = e;
  if (autoTile) autotileWithNeighbors(layer, cell);

  if (layer == Layer::Road) {
    const double wx = cell.x * 160.0, wz = cell.y * 160.0;
    // A road cell reaches 80 units from its centre, and plants are cleared 2 units beyond that.
    clearVegetationInBox(wx - 82, wz - 82, wx + 82, wz + 82);
    TileCoord centre = worldToTile(wx, wz);
    if (centre.tx < 8 || centre.ty < 8 || centre.tx > width_ - 9 || centre.ty > height_ - 9) {
      expandToFit(centre.tx - 5 - 10, centre.ty - 5 - 10, centre.tx + 4 + 10, centre.ty + 4 + 10);
      // Growth shifts tile indices, so the old centre would put the asphalt in the wrong place. A
      // centre at column 5 asks for column -10, the pad is 32, and the new column is 37.
      centre = worldToTile(wx, wz);
    }
    for (int dy = -5; dy <= 4; ++dy) {
      for (int dx = -5; dx <= 4; ++dx) setTile(centre.tx + dx, centre.ty + dy, ASPHALT);
    }
  }
  // Runs after the grid entry is set, since a crossing needs both a road and a rail on the cell,
  // whichever was placed last.
  if (layer == Layer::Road || layer == Layer::Rail) checkAndGenerateCrossingGates(cell.x, cell.y);
  return *e;
}

bool WorldMap::removeAt(Layer layer, Cell cell) {
  Entity* e = getAt(layer, cell);
  if (!e) return false;
  // Erased before removeEntity, which then finds no mountain cell to retile around; the retiling
  // is done once, below. After removeEntity the pointer e must not be used.
  grid(layer).cells.erase(cellKey(cell.x, cell.y));
  removeEntity(e->idText());
  if (layer == Layer::Mountain) {
    autotileMountainNeighbours(cell);
  } else {
    for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
      autotileAt(layer, {cell.x + dx, cell.y + dy});
    }
  }
  if (layer == Layer::Road || layer == Layer::Rail) removeCrossingGatesAt(cell.x, cell.y);
  return true;
}

// Safe to repeat: it adds only the gates that are absent and stops at two. It does nothing unless
// the cell holds both a road and a rail.
void WorldMap::checkAndGenerateCrossingGates(int rx, int ry) {
  if (!hasAt(Layer::Road, {rx, ry}) || !hasAt(Layer::Rail, {rx, ry})) return;
  std::vector<const Entity*> existing;
  for (const auto& e : entities_) {
    if (e->isRailwayCrossing && e->crossingCellX == rx && e->crossingCellY == ry) {
      existing.push_back(e.get());
    }
  }
  if (existing.size() >= 2) return;
  const double cx = rx * 160.0, cz = ry * 160.0;
  // A road neighbour to the north or south makes the road run that way; otherwise it is taken as
  // east-west. For cell (1, 2), centred on (160, 320), a north-south road gets gates at (131, 288)
  // facing 0 and (189, 352) facing 180.
  const bool northSouth = hasAt(Layer::Road, {rx, ry - 1}) || hasAt(Layer::Road, {rx, ry + 1});
  struct Spot {
    double x, z, angle;
  };
  const std::array<Spot, 2> places =
      northSouth ? std::array<Spot, 2>{Spot{cx - 29, cz - 32, 0}, Spot{cx + 29, cz + 32, 180}}
                 : std::array<Spot, 2>{Spot{cx - 32, cz + 29, 90}, Spot{cx + 32, cz - 29, 270}};
  bool added = false;
  for (int i = 0; i < 2; ++i) {
    const Spot& s = places[i];
    // A gate within 15 units of a spot fills it, so a slightly moved gate is not doubled.
    const bool taken = std::any_of(existing.begin(), existing.end(), [&](const Entity* g) {
      return std::hypot(g->x - s.x, g->z - s.z) <= 15;
    });
    if (taken) continue;
    auto gate = std::make_unique<Entity>();
    gate->id = takeNextId();
    gate->uniqueId = "rail_crossing_gate_" + std::to_string(rx) + "_" + std::to_string(ry) + "_" +
                     std::to_string(i);
    gate->type = "traffic-barrier-gate-open";
    gate->x = s.x;
    gate->z = s.z;
    gate->angle = s.angle;
    gate->scale = 1;
    gate->radius = 3;
    gate->hasCollision = true;
    gate->category = "props";
    // This flag keeps the gate out of the layer grids, and the crossing cell is what
    // removeCrossingGatesAt searches for.
    gate->isRailwayCrossing = true;
    gate->crossingCellX = rx;
    gate->crossingCellY = ry;
    gate->isOpen = true;
    gate->armProgress = 1.0;
    gate->roadCellX = roundToInt(s.x / 160);
    gate->roadCellY = roundToInt(s.z / 160);
    entities_.push_back(std::move(gate));
    added = true;
  }
  if (added) {
    ++entityVersion_;
    dropCaches();
  }
}

int WorldMap::removeCrossingGatesAt(int rx, int ry) {
  int removed = 0;
  // The search restarts after each removal because removeEntity erases from entities_ and
  // invalidates the iterator.
  for (;;) {
    auto it = std::find_if(entities_.begin(), entities_.end(), [&](const auto& e) {
      return e->isRailwayCrossing && e->crossingCellX == rx && e->crossingCellY == ry;
    });
    if (it == entities_.end()) break;
    removeEntity((*it)->idText());
    ++removed;
  }
  return removed;
}

void WorldMap::rebuildCollisionMap() {
  // Road precedes Rail so that the rail step can recognise crossings and add their gates.
  rebuildGrids({Layer::Road, Layer::Wall, Layer::Rail, Layer::Mountain});
}

// ---- plots ----

Plot& WorldMap::addPlot(Plot plot) {
  // Missing ids are built from the time and a random number. The default name uses the current
  // count plus one, so a number can come back after a removal; only the id should be used as a
  // key.
  if (plot.id.empty()) {
    plot.id = "plot_" + std::to_string(clock_.epochMs()) + "_" + std::to_string(rng_.below(1000));
  }
  if (plot.name.empty()) plot.name = "Lote Residencial " + std::to_string(plots_.size() + 1);
  plots_.push_back(std::move(plot));
  return plots_.back();
}

bool WorldMap::removePlot(std::string_view id) {
  return std::erase_if(plots_, [&](const Plot& p) { return p.id == id; }) > 0;
}

const Plot* WorldMap::getPlotById(std::string_view id) const {
  for (const auto& p : plots_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The position is the plot's centre and the edges belong to it: x = 100 with width 40 covers 80 to
// 120. Where plots overlap or touch, the first in the list wins.
const Plot* WorldMap::getPlotAt(double x, double z) const {
  for (const auto& p : plots_) {
    if (x >= p.x - p.width / 2 && x <= p.x + p.width / 2 && z >= p.z - p.depth / 2 &&
        z <= p.z + p.depth / 2) {
      return &p;
    }
  }
  return nullptr;
}

// The corners go round the outline, so joining neighbours in order, and the last to the first,
// draws the border.
std::array<std::pair<double, double>, 4> WorldMap::getPlotCorners(const Plot& p) {
  const double hw = p.width / 2, hd = p.depth / 2;
  return {{{p.x - hw, p.z - hd}, {p.x + hw, p.z - hd}, {p.x + hw, p.z + hd}, {p.x - hw, p.z + hd}}};
}

// A plot that is not found or has no owner is open to everyone, and the owner always gets in.
// Other players need the mode "public", or "friends" with their id listed; any other mode leaves
// the plot to its owner.
bool WorldMap::canPlayerAccessPlot(std::string_view plotId, std::string_view playerId) const {
  const Plot* p = getPlotById(plotId);
  if (!p || !p->ownerId || p->ownerId->empty() || *p->ownerId == playerId) return true;
  if (p->accessMode == "public") return true;
  if (p->accessMode == "friends") {
    return std::find(p->allowedPlayers.begin(), p->allowedPlayers.end(), playerId) !=
           p->allowedPlayers.end();
  }
  return false;
}

}  // namespace tw::world
