/*
 * Measures a city's world map and prints the result as text. computeStats runs one pass after
 * another over the world, and each fills its own part of a single CityStats, from tile counts and
 * networks to fixtures, districts and open ground. The catalogue step reads the type counts made
 * by the entity pass, so it has to come later. Result lists follow the order of their rule tables
 * and start with zero counts, which lets formatStats report what is absent as well as what is
 * there.
 */
#include "tools/citygen/city_stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string_view>
#include <vector>

#include "game/models/model_manifest.h"
#include "game/world/world_map.h"
#include "tools/citygen/city_districts.h"
#include "tools/citygen/city_generator.h"
#include "tools/citygen/street_clearance.h"
#include "tools/citygen/track_bed.h"

namespace tw::citygen {

namespace {

using world::Cell;
using world::Layer;

using CellSet = std::set<std::pair<int, int>>;

// The member pointers let one function serve both roads and rails. An entity with the flag set
// must carry both cell coordinates, since they are dereferenced unchecked. Two entities on one
// cell count once.
CellSet layerCells(const world::WorldMap& world, bool world::Entity::*flag,
                   std::optional<int> world::Entity::*cx, std::optional<int> world::Entity::*cy) {
  CellSet cells;
  for (const auto& e : world.entities()) {
    if (e.get()->*flag) cells.insert({*(e.get()->*cx), *(e.get()->*cy)});
  }
  return cells;
}

// Four sides and no diagonals, so cells that touch only at a corner are not connected.
constexpr std::array<std::pair<int, int>, 4> kSteps = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

int neighbours(const CellSet& cells, std::pair<int, int> c) {
  int n = 0;
  for (auto [dx, dy] : kSteps) n += cells.count({c.first + dx, c.second + dy}) ? 1 : 0;
  return n;
}

// Flood fill from each cell not yet reached. A cell is marked when pushed, not when popped, so it
// enters the stack once even if several neighbours lead to it. An empty set gives 0.
int components(const CellSet& cells) {
  CellSet seen;
  int count = 0;
  for (const auto& start : cells) {
    if (seen.count(start)) continue;
    ++count;
    std::vector<std::pair<int, int>> stack{start};
    seen.insert(start);
    while (!stack.empty()) {
      const auto c = stack.back();
      stack.pop_back();
      for (auto [dx, dy] : kSteps) {
        const std::pair<int, int> n{c.first + dx, c.second + dy};
        if (cells.count(n) && seen.insert(n).second) stack.push_back(n);
      }
    }
  }
  return count;
}

bool isStraight(const world::Entity* e) {
  return e && (e->type == "road-straight" || e->type == "rail-straight");
}

void countTiles(const world::WorldMap& world, CityStats& s) {
  // The minimums start past the last index so that the first non-void tile lowers them. On a map
  // that is all VOID they stay at width and height.
  s.minTx = world.width();
  s.minTy = world.height();
  for (int ty = 0; ty < world.height(); ++ty) {
    for (int tx = 0; tx < world.width(); ++tx) {
      const uint8_t t = world.getTile(tx, ty);
      // A value outside the known types has no slot, but it still counts in the total and widens
      // the bounds, so the shares printed by formatStats can add up to less than 100 %.
      if (world::isKnownTile(t)) ++s.tiles[t];
      ++s.tileTotal;
      if (t == world::VOID) continue;
      s.minTx = std::min(s.minTx, tx);
      s.minTy = std::min(s.minTy, ty);
      s.maxTx = std::max(s.maxTx, tx);
      s.maxTy = std::max(s.maxTy, ty);
    }
  }
}

void countEntities(const world::WorldMap& world, CityStats& s) {
  bool first = true;
  for (const auto& e : world.entities()) {
    ++s.entities;
    ++s.byCategory[e->category.empty() ? "props" : e->category];
    ++s.byType[e->type];
    if (e->isRailwayCrossing) ++s.crossingGates;
    // A gate flagged as a railway crossing belongs to the count above, so no gate is in both.
    if (e->type.starts_with("traffic-barrier-gate") && !e->isRailwayCrossing) ++s.barrierGates;
    if (e->isVehicle && e->respawnTime) ++s.parkedVehicles;
    if (e->type == "mountain-ramp") ++s.mountainRamps;
    if (world::WorldMap::isVegetationType(e->type) && world.isPointCoveredByObject(e->x, e->z)) {
      ++s.vegetationUnderObjects;
    }
    if ((world::WorldMap::isVegetationType(e->type) || e->category == "nature") &&
        distanceToTrack(world, e->x, e->z) < trackClearance(world, e->type, e->scale)) {
      ++s.plantsOverTrackBed;
    }
    // The first entity sets the bounds outright; otherwise their starting values could pass for a
    // position in the city.
    s.minX = first ? e->x : std::min(s.minX, e->x);
    s.maxX = first ? e->x : std::max(s.maxX, e->x);
    s.minZ = first ? e->z : std::min(s.minZ, e->z);
    s.maxZ = first ? e->z : std::max(s.maxZ, e->z);
    first = false;
  }
}

void checkNetworks(const world::WorldMap& world, CityStats& s) {
  const CellSet roads = layerCells(world, &world::Entity::isRoad, &world::Entity::roadCellX,
                                   &world::Entity::roadCellY);
  const CellSet rails = layerCells(world, &world::Entity::isRail, &world::Entity::railCellX,
                                   &world::Entity::railCellY);
  s.roadCells = static_cast<int>(roads.size());
  s.roadComponents = components(roads);
  for (const auto& c : roads) {
    const int n = neighbours(roads, c);
    // Each comparison adds 0 or 1. Cells with two neighbours, bends and straights alike, and cells
    // with none fall in no group.
    s.roadDeadEnds += n == 1;
    s.roadTees += n == 3;
    s.roadCrosses += n == 4;
  }
  s.railCells = static_cast<int>(rails.size());
  // A single component in which each cell has exactly two neighbours can only be one ring. Three
  // cells in a row fail, because the two end cells have one neighbour each. A world without rails
  // counts as not closed.
  s.railLoopClosed = !rails.empty() && components(rails) == 1 &&
                     std::all_of(rails.begin(), rails.end(),
                                 [&](const auto& c) { return neighbours(rails, c) == 2; });
  for (const auto& c : rails) {
    if (!roads.count(c)) continue;
    ++s.levelCrossings;
    const Cell cell{c.first, c.second};
    if (isStraight(world.getAt(Layer::Road, cell)) && isStraight(world.getAt(Layer::Rail, cell))) {
      ++s.straightCrossings;
    }
  }
}

// ---- fixtures ----

enum class Ground {
  Land,   // anything walkable
  Grass,  // open lush grass (pickups lie in the grass)
  Sand,   // beach or sand
  Water,  // the sea
  Shore,  // water or sand (pier decks)
};

// One line of the fixture report. A match counts as misplaced when its footprint leaves the ground
// given here or, with besideRoad set, lies too far from a road.
struct FixtureRule {
  std::string_view name;
  std::vector<std::string_view> types;  // type ids, matched as prefixes
  Ground ground = Ground::Land;
  bool besideRoad = false;  // within kBesideRoad px of a road cell
};

constexpr double kBesideRoad = 64;

// countFixtures keeps each result at the index of its rule, and findFixture searches by name, so
// the names act as keys. "police cells" is also compared by name while counting, so renaming it
// here alone would stop that count.
const std::vector<FixtureRule>& fixtureRules() {
  static const std::vector<FixtureRule> rules = {
      {"gas station", {"gas-station"}, Ground::Land, true},
      {"casino", {"diamond-palace-casino"}},
      {"gunshop", {"iron-lead-gunshop"}},
      {"shooting range targets", {"tactical-dummy"}},
      {"customs garage", {"tidewell-customs-garage"}},
      {"tunable cars", {"tuning-sedan", "tuning-van", "tuning-classic"}},
      {"clothing store", {"clothing-store"}},
      {"city hall", {"dudu-hall-palace"}},
      {"police HQ", {"police-station-hq"}},
      {"police cells", {}},  // inside the HQ, counted from it
      {"hospital", {"central-hospital"}},
      {"fire station", {"fire-station"}},
      {"recycling centre", {"recycling-center"}},
      {"airport hangar", {"airport-hangar"}},
      {"train station", {"central-train-station"}},
      {"arcade cabinets", {"arcade-"}},
      {"beach seats",
       {"beach-umbrella", "beach-lounger", "beach-chair", "beach-towel", "beach-gazebo",
        "beach-hammock", "beach-vip-cabana"},
       Ground::Sand},
      {"beach showers", {"beach-shower-"}, Ground::Sand},
      {"volleyball court", {"beach-volleyball-court"}, Ground::Sand},
      {"soccer field", {"soccer-field"}},
      {"soccer stadium", {"soccer-stadium"}},
      {"beehives", {"wild-beehive-tree"}, Ground::Grass},
      {"weapon pickups", {"pickup-pistol", "pickup-rifle", "pickup-ammo"}, Ground::Grass},
      {"molotov pickups", {"pickup-molotov"}, Ground::Grass},
      {"houses",
       {"cyber-house", "modern-house", "furnished-house", "suburban-luxury-house",
        "tuscan-villa-estate", "miami-art-deco-villa", "farmhouse"}},
      {"shops",
       {"coffee-shop", "pharmacy", "bookstore", "cyber-shop", "cyber-building",
        "corporate-tech-office", "artisan-bakery-roastery", "dudu-supermarket-emporium"}},
      {"pier decks", {"pier-deck-"}, Ground::Shore},
      {"pier rides", {"pier-ferris-wheel", "pier-carousel-classic", "pier-viking-ship-ride"}},
      {"moored boats", {"speed-boat", "cabin-cruiser", "beach-wooden-fishing-boat"}, Ground::Water},
      {"oil rig", {"oil-rig"}, Ground::Water},
      {"taxi stops", {"taxi-stop"}, Ground::Land, true},
  };
  return rules;
}

bool groundFits(Ground ground, uint8_t t) {
  switch (ground) {
    case Ground::Land:
      // Rules out void and water alone, so any other tile value passes, even an unknown one.
      return t != world::VOID && t != world::WATER;
    case Ground::Grass:
      return t == world::LUSH_GRASS;
    case Ground::Sand:
      return t == world::BEACH_SAND || t == world::SAND;
    case Ground::Water:
      return t == world::WATER;
    case Ground::Shore:
      return t == world::WATER || t == world::BEACH_SAND || t == world::SAND;
  }
  return false;
}

// The footprint of a registered model, else the bare position.
Box footprintBox(const world::WorldMap& world, const world::Entity& e) {
  const std::optional<Footprint> f = footprintOf(world, e.type);
  if (!f) return {e.x, e.z, e.x, e.z};
  // The box stays parallel to the axes: multiples of 180 degrees keep the width along x, any other
  // angle swaps the sides. Pulling each side in by 2 keeps a footprint that ends on a tile border
  // from sampling the next tile. A 160 x 120 model gives half sizes 78 and 58, or 58 and 78 at 90
  // degrees.
  const bool turned = std::fmod(e.angle, 180.0) != 0;
  const double hw = (turned ? f->height : f->width) / 2 - 2;
  const double hh = (turned ? f->width : f->height) / 2 - 2;
  return {e.x - hw, e.z - hh, e.x + hw, e.z + hh};
}

bool onGround(const world::WorldMap& world, const Box& b, Ground ground) {
  // Nine samples: corners, side midpoints and centre. One unfit sample fails the whole box; for a
  // bare position all nine are the same point.
  for (double x : {b.minX, (b.minX + b.maxX) / 2, b.maxX}) {
    for (double z : {b.minZ, (b.minZ + b.maxZ) / 2, b.maxZ}) {
      if (!groundFits(ground, world.getTileAtWorld(x, z))) return false;
    }
  }
  return true;
}

bool besideRoad(const world::WorldMap& world, const Box& b) {
  // Road cells are 160 px wide and centred on multiples of 160, so cell 0 spans -80 to 80 and
  // rounding finds the cell a coordinate lies in.
  const auto cell = [](double v) { return static_cast<int>(std::lround(v / 160)); };
  for (int cy = cell(b.minZ - kBesideRoad); cy <= cell(b.maxZ + kBesideRoad); ++cy) {
    for (int cx = cell(b.minX - kBesideRoad); cx <= cell(b.maxX + kBesideRoad); ++cx) {
      if (!world.hasAt(Layer::Road, {cx, cy})) continue;
      // The gap on each axis is 0 where box and cell overlap. A box starting at x 130 is 50 from
      // cell 0 and passes; one starting at 150 is 70 away and does not. The larger gap decides, so
      // 60 on both axes passes although the corners are about 85 apart.
      const double gapX = std::max({0.0, cx * 160.0 - 80 - b.maxX, b.minX - (cx * 160.0 + 80)});
      const double gapZ = std::max({0.0, cy * 160.0 - 80 - b.maxZ, b.minZ - (cy * 160.0 + 80)});
      if (std::max(gapX, gapZ) <= kBesideRoad) return true;
    }
  }
  return false;
}

// The three holding cells along the west wall of a police HQ, in its own frame.
constexpr std::array<std::pair<double, double>, 3> kPoliceCells = {
    {{-50, -37}, {-50, -1}, {-50, 37}}};

// Each HQ adds three cells, whose offsets are turned and scaled with it. At angle 0 and scale 1,
// an HQ at (1000, 500) has its first cell at (950, 463). A cell outside the footprint box, or on
// void or water, counts as misplaced.
void countPoliceCells(const world::WorldMap& world, const world::Entity& hq, FixtureCount& out) {
  const double a = hq.angle * std::numbers::pi / 180;
  const Box box = footprintBox(world, hq);
  for (auto [lx, lz] : kPoliceCells) {
    const double x = hq.x + (lx * std::cos(a) - lz * std::sin(a)) * hq.scale;
    const double z = hq.z + (lx * std::sin(a) + lz * std::cos(a)) * hq.scale;
    ++out.count;
    const bool inside = x >= box.minX && x <= box.maxX && z >= box.minZ && z <= box.maxZ;
    if (!inside || !groundFits(Ground::Land, world.getTileAtWorld(x, z))) ++out.misplaced;
  }
}

// A rule with no types matches nothing, which keeps "police cells" out of the ordinary count.
bool matches(const FixtureRule& rule, std::string_view type) {
  return std::any_of(rule.types.begin(), rule.types.end(),
                     [&](std::string_view t) { return type.starts_with(t); });
}

void countFixtures(const world::WorldMap& world, CityStats& s) {
  const auto& rules = fixtureRules();
  // Each rule gets its entry before counting starts, so a fixture that was never placed is still
  // listed with a count of 0.
  for (const FixtureRule& rule : rules) s.fixtures.push_back({std::string(rule.name)});
  for (const auto& e : world.entities()) {
    // There is no break after a match: an entity counts under each rule whose prefix it fits, and
    // an HQ feeds both its own rule and the one for the cells.
    for (size_t i = 0; i < rules.size(); ++i) {
      if (e->type == "police-station-hq" && rules[i].name == "police cells") {
        countPoliceCells(world, *e, s.fixtures[i]);
      }
      if (!matches(rules[i], e->type)) continue;
      const Box box = footprintBox(world, *e);
      ++s.fixtures[i].count;
      if (!onGround(world, box, rules[i].ground) ||
          (rules[i].besideRoad && !besideRoad(world, box))) {
        ++s.fixtures[i].misplaced;
      }
    }
  }
}

// ---- street furniture ----

struct PropKind {
  std::string_view name;
  std::vector<std::string_view> types;  // exact type ids
};

// These ids are compared whole, unlike the fixture prefixes: "hydrant" does not take in
// "hydrant-trash", so each variant has to be listed.
const std::vector<PropKind>& propKinds() {
  static const std::vector<PropKind> kinds = {
      {"avenue lamps", {"avenue-lamp"}},
      {"street lamps", {"street-lamp"}},
      {"benches", {"bench", "park-bench", "street-bench", "teak-bench-planter"}},
      {"hydrants", {"hydrant", "hydrant-trash"}},
      {"bins", {"trash-can", "dumpster", "urban-recycling-station"}},
      {"planters", {"planter-box", "flower-bed"}},
      {"park furniture",
       {"stone-fountain", "picnic-table", "picnic-table-umbrella", "dudu-park-chess-tables",
        "park-pingpong-table"}},
      {"wind turbines", {"wind-turbine"}},
  };
  return kinds;
}

bool isGate(const world::Entity& e) {
  return e.isRailwayCrossing || e.type.starts_with("traffic-barrier-gate");
}

void checkStreetFurniture(const world::WorldMap& world, CityStats& s) {
  const auto& kinds = propKinds();
  for (const PropKind& k : kinds) s.propKinds.push_back({std::string(k.name)});
  const std::vector<Box> doors = doorways(world);
  for (const auto& e : world.entities()) {
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (std::find(kinds[i].types.begin(), kinds[i].types.end(), e->type) !=
          kinds[i].types.end()) {
        ++s.propKinds[i].count;
      }
    }
    // The kind counts above take in any category. From here on only props that are neither
    // vehicles nor gates are tested for standing in the way.
    if (e->category != "props" || e->isVehicle || isGate(*e)) continue;
    const std::optional<Box> box = standingBox(world, e->type, e->x, e->z, e->angle);
    // Without a standing box the prop shrinks to a point. One prop can add to the doorway count
    // and to a road count, but lane and pavement exclude each other.
    const Box b = box ? *box : Box{e->x, e->z, e->x, e->z};
    const RoadPart road = roadPartUnder(world, b);
    s.propsOnLanes += road == RoadPart::Lane;
    s.propsOnPavements += road == RoadPart::Pavement;
    s.propsInDoorways +=
        std::any_of(doors.begin(), doors.end(), [&](const Box& d) { return d.overlaps(b); });
  }
}

// Concrete ahead of a parked cargo plane along its heading, up to the first tile that is not
// concrete or the first other vehicle in its way.
double runwayAhead(const world::WorldMap& world, const world::Entity& plane) {
  const double a = plane.angle * std::numbers::pi / 180;
  // Angle 0 heads along +x and 90 along -z, the same sense in which the overview picture turns its
  // boxes.
  const double dx = std::cos(a), dz = -std::sin(a);
  double d = 0;
  // Samples every 4 px from the plane's position and returns the distance of the first sample that
  // fails, or 4000 if none does. A result of 100 means the samples from 0 to 96 passed; 0 means
  // the plane's own spot already failed.
  for (; d < 4000; d += 4) {
    const double x = plane.x + dx * d, z = plane.z + dz * d;
    if (world.getTileAtWorld(x, z) != world::CONCRETE) break;
    const bool blocked =
        std::any_of(world.entities().begin(), world.entities().end(), [&](const auto& e) {
          // The plane has to leave itself out, since it is 0 px from its own first sample.
          return e.get() != &plane && e->isVehicle &&
                 std::hypot(e->x - x, e->z - z) < 2 * kCargoPlaneRadius;
        });
    if (blocked) break;
  }
  return d;
}

void checkRunway(const world::WorldMap& world, CityStats& s) {
  bool first = true;
  for (const auto& e : world.entities()) {
    if (e->type != "military-cargo-plane") continue;
    const double run = runwayAhead(world, *e);
    // With several planes the shortest run is kept, so the worst-placed one decides. With none the
    // field keeps its default.
    s.cargoPlaneRunway = first ? run : std::min(s.cargoPlaneRunway, run);
    first = false;
  }
}

// ---- districts and the catalogue ----

void countDistricts(const world::WorldMap& world, CityStats& s) {
  const auto areas = districtAreas();
  for (const DistrictArea& a : areas) s.districts.push_back({std::string(a.name)});
  // The result points into s.districts, which is filled beforehand and must not grow while the
  // pointer is in use. Null means the position lies in no listed district, and the entity is
  // passed over.
  const auto slot = [&](double x, double z) -> DistrictCount* {
    const std::optional<District> d = districtAt(x, z);
    if (!d) return nullptr;
    for (size_t i = 0; i < areas.size(); ++i) {
      if (areas[i].district == *d) return &s.districts[i];
    }
    return nullptr;
  };
  for (const auto& e : world.entities()) {
    DistrictCount* c = slot(e->x, e->z);
    if (!c) continue;
    // Roads are tested first, so a road cell is not counted a second time by its category.
    if (e->isRoad) {
      ++c->roadCells;
    } else if (e->category == "building" || e->category.empty()) {
      ++c->buildings;
    } else if (e->category == "props" && !e->isVehicle) {
      ++c->props;
    }
  }
}

// The catalogue's ids: the manifest's entries up to the end of its first run of buildings (the
// ids outside the catalogue follow it).
std::vector<const models::ManifestEntry*> catalogueEntries() {
  std::vector<const models::ManifestEntry*> out;
  bool inBuildings = false;
  for (const models::ManifestEntry& e : models::modelManifest()) {
    const bool building = e.family == models::ModelFamily::Buildings;
    // Entries ahead of the first building are kept too. With families A, Buildings, Buildings, B
    // the first three are returned and the loop stops at B. With no building at all it returns the
    // whole manifest.
    if (inBuildings && !building) break;
    inBuildings = building;
    out.push_back(&e);
  }
  return out;
}

// Needs byType as filled by countEntities; on an empty map everything would look unplaced. Roofs
// and interiors are left out of the building total, so they are not listed as missing buildings.
void shareOfCatalogue(CityStats& s) {
  for (const models::ManifestEntry* e : catalogueEntries()) {
    const bool placed = s.byType.count(std::string(e->id)) > 0;
    if (e->category == "props") {
      ++s.catalogue.props;
      s.catalogue.propsPlaced += placed;
    } else if ((e->category == "building" || e->category.empty()) && !isWalkInPart(e->id)) {
      ++s.catalogue.buildings;
      s.catalogue.buildingsPlaced += placed;
      if (!placed) s.catalogue.buildingsMissing.emplace_back(e->id);
    }
  }
}

}  // namespace

bool isWalkInPart(std::string_view id) {
  return id.ends_with("-roof") || id.ends_with("-interior");
}

OpenSquare largestOpenSquare(const world::WorldMap& world) {
  const int w = world.width(), h = world.height(), ts = world.tileSize();
  std::vector<uint8_t> open(static_cast<size_t>(w) * h);
  for (int ty = 0; ty < h; ++ty) {
    for (int tx = 0; tx < w; ++tx) open[ty * w + tx] = world.getTile(tx, ty) == world::LUSH_GRASS;
  }
  // Everything but tufts and bushes takes the tiles of its footprint (at least the one it stands
  // on); the wall and hill pieces take their cells.
  for (const auto& e : world.entities()) {
    // Road entities are passed over as well, so a road tile is closed here only if it is not lush
    // grass or something else stands on it.
    if (e->isRoad || world::WorldMap::isVegetationType(e->type)) continue;
    // Growing by 2 restores the margin footprintBox took off, and turns a bare position into a
    // 4-px box. The clamps below allow for entities that reach over the map's edge.
    const Box b = footprintBox(world, *e).grown(2);
    const world::TileCoord a = world.worldToTile(b.minX, b.minZ);
    const world::TileCoord c = world.worldToTile(b.maxX, b.maxZ);
    for (int ty = std::max(0, a.ty); ty <= std::min(h - 1, c.ty); ++ty) {
      for (int tx = std::max(0, a.tx); tx <= std::min(w - 1, c.tx); ++tx) open[ty * w + tx] = 0;
    }
  }
  // The classic running square: side[x] is the largest open square ending at (x, y).
  std::vector<int> prev(w + 1, 0), cur(w + 1, 0);
  int best = 0, bestX = 0, bestY = 0;
  for (int ty = 0; ty < h; ++ty) {
    for (int tx = 0; tx < w; ++tx) {
      cur[tx + 1] = open[ty * w + tx] ? 1 + std::min({prev[tx + 1], prev[tx], cur[tx]}) : 0;
      if (cur[tx + 1] > best) best = cur[tx + 1], bestX = tx, bestY = ty;
    }
    std::swap(prev, cur);
  }
  // The best tile is the far corner, so the centre lies (best - 1) / 2 tiles back. With best 3,
  // bestX 52, width 100 and 16-px tiles, x is (52 - 1 - 50 + 0.5) * 16 = 24, the middle of 0 to
  // 48. With no open tile the edge is 0 and the centre means nothing.
  const double mid = (best - 1) / 2.0;
  return {static_cast<double>(best * ts), (bestX - mid - w / 2 + 0.5) * ts,
          (bestY - mid - h / 2 + 0.5) * ts};
}

// Gives null for a name that no entry has. The pointer leads into stats, so it lasts only as long
// as that list is left unchanged.
const FixtureCount* findFixture(const CityStats& stats, std::string_view name) {
  const auto it = std::find_if(stats.fixtures.begin(), stats.fixtures.end(),
                               [&](const FixtureCount& f) { return f.name == name; });
  return it == stats.fixtures.end() ? nullptr : &*it;
}

int propKindCount(const CityStats& stats, std::string_view name) {
  for (const PropKindCount& k : stats.propKinds) {
    if (k.name == name) return k.count;
  }
  // -1 tells an unknown name from a known kind with nothing placed, which gives 0.
  return -1;
}

CityStats computeStats(const world::WorldMap& world) {
  // The steps append to lists and add to counters, so they need a fresh CityStats; running one
  // twice on the same object would double its results.
  CityStats s;
  countTiles(world, s);
  countEntities(world, s);
  checkNetworks(world, s);
  countFixtures(world, s);
  checkRunway(world, s);
  checkStreetFurniture(world, s);
  countDistricts(world, s);
  shareOfCatalogue(s);
  s.openSquare = largestOpenSquare(world);
  return s;
}

std::string formatStats(const CityStats& s) {
  std::string out;
  char line[256];
  // Arguments go through C varargs, so strings must be passed as c_str(). A line longer than 255
  // characters is cut there, newline included.
  const auto add = [&](const char* fmt, auto... args) {
    std::snprintf(line, sizeof line, fmt, args...);
    out += line;
  };
  add("tiles: %d\n", s.tileTotal);
  for (int t = 0; t < world::kTileTypeCount; ++t) {
    add("  %-11s %7d  %5.1f %%\n", std::string(world::TILE_TYPES[t].name).c_str(), s.tiles[t],
        100.0 * s.tiles[t] / std::max(1, s.tileTotal));
  }
  add("non-void tiles: columns %d-%d, rows %d-%d\n", s.minTx, s.maxTx, s.minTy, s.maxTy);
  add("entities: %d, x %.1f .. %.1f, z %.1f .. %.1f\n", s.entities, s.minX, s.maxX, s.minZ, s.maxZ);
  out += "by category:\n";
  for (const auto& [k, v] : s.byCategory) add("  %-12s %6d\n", k.c_str(), v);
  out += "by type:\n";
  for (const auto& [k, v] : s.byType) add("  %-34s %6d\n", k.c_str(), v);
  add("roads: %d cells, %d component(s), %d dead ends, %d tees, %d crossings\n", s.roadCells,
      s.roadComponents, s.roadDeadEnds, s.roadTees, s.roadCrosses);
  add("rails: %d cells, loop %s\n", s.railCells, s.railLoopClosed ? "closed" : "OPEN");
  add("level crossings: %d (%d straight over straight), %d crossing gates\n", s.levelCrossings,
      s.straightCrossings, s.crossingGates);
  add("barrier gates: %d; parked vehicles: %d; mountain ramps: %d\n", s.barrierGates,
      s.parkedVehicles, s.mountainRamps);
  add("vegetation under roads or objects: %d\n", s.vegetationUnderObjects);
  add("plants over the track bed: %d\n", s.plantsOverTrackBed);
  out += "fixtures (count, misplaced):\n";
  for (const FixtureCount& f : s.fixtures) {
    // A count of 0 comes before everything else, then the number misplaced, then ok. The string
    // from std::to_string is a temporary that lives until the call has finished, so its c_str()
    // stays valid.
    add("  %-24s %5d  %s\n", f.name.c_str(), f.count,
        f.count == 0  ? "MISSING"
        : f.misplaced ? std::to_string(f.misplaced).c_str()
                      : "ok");
  }
  out += "street furniture:\n";
  for (const PropKindCount& k : s.propKinds) add("  %-24s %5d\n", k.name.c_str(), k.count);
  add("props on driving lanes: %d, on pavements: %d, in doorways: %d\n", s.propsOnLanes,
      s.propsOnPavements, s.propsInDoorways);
  add("cargo plane runway: %.0f px clear ahead, %.0f px needed to take off\n", s.cargoPlaneRunway,
      kCargoPlaneRunwayNeeded);
  out += "districts (road cells, buildings, props):\n";
  for (const DistrictCount& d : s.districts) {
    add("  %-16s %5d %5d %6d\n", d.name.c_str(), d.roadCells, d.buildings, d.props);
  }
  add("largest open-grass square: %.0f x %.0f px, centred at %.0f, %.0f\n", s.openSquare.edge,
      s.openSquare.edge, s.openSquare.x, s.openSquare.z);
  // Dividing by at least 1 makes an empty catalogue print 0 % instead of dividing by zero.
  add("catalogue placed: buildings %d of %d (%.0f %%), props %d of %d (%.0f %%)\n",
      s.catalogue.buildingsPlaced, s.catalogue.buildings,
      100.0 * s.catalogue.buildingsPlaced / std::max(1, s.catalogue.buildings),
      s.catalogue.propsPlaced, s.catalogue.props,
      100.0 * s.catalogue.propsPlaced / std::max(1, s.catalogue.props));
  for (const std::string& id : s.catalogue.buildingsMissing) add("  not placed: %s\n", id.c_str());
  return out;
}

}  // namespace tw::citygen
