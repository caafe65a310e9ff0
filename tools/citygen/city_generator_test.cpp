#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "common/clock.h"
#include "common/rng.h"
#include "game/world/model_registry.h"
#include "game/world/world_map.h"
#include "tools/citygen/city_districts.h"
#include "tools/citygen/city_document.h"
#include "tools/citygen/city_generator.h"
#include "tools/citygen/city_stats.h"
#include "tools/citygen/city_world.h"
#include "tools/citygen/street_clearance.h"
#include "tools/citygen/track_bed.h"

namespace tw::citygen {
namespace {

using world::Entity;
using world::Layer;

// One full city, generated once for every test of the suite.
class CityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    city_ = new CityWorld(kSeed);
    document_ = new std::string(writeCityDocument(city_->world()));
    stats_ = new CityStats(computeStats(city_->world()));
  }
  static void TearDownTestSuite() {
    delete city_;
    delete document_;
    delete stats_;
  }
  static const world::WorldMap& world() { return city_->world(); }

  static constexpr uint32_t kSeed = TW_CITY_SEED;  // the shipped city's
  static inline CityWorld* city_ = nullptr;
  static inline std::string* document_ = nullptr;
  static inline CityStats* stats_ = nullptr;
};

// Where two documents first differ, with a little context; empty when they are equal. (A plain
// string comparison would print both documents.)
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const size_t at = static_cast<size_t>(ia - a.begin());
  const size_t from = at > 300 ? at - 300 : 0;
  return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 400) + "\n---\n" +
         b.substr(from, 400);
}

bool isLand(uint8_t t) {
  return t != world::VOID && t != world::WATER;
}

using CellSet = std::set<std::pair<int, int>>;

CellSet roadCells(const world::WorldMap& w) {
  CellSet cells;
  for (const auto& e : w.entities()) {
    if (e->isRoad) cells.insert({*e->roadCellX, *e->roadCellY});
  }
  return cells;
}

constexpr std::pair<int, int> kSteps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// The cells from a dead end up to (not including) the first junction: the length of that branch.
int branchLength(const CellSet& roads, std::pair<int, int> end) {
  std::pair<int, int> prev = end, at = end;
  for (int length = 0; length < 100; ++length) {
    std::vector<std::pair<int, int>> next;
    int neighbours = 0;
    for (auto [dx, dy] : kSteps) {
      const std::pair<int, int> n{at.first + dx, at.second + dy};
      if (!roads.count(n)) continue;
      ++neighbours;
      if (n != prev) next.push_back(n);
    }
    if (neighbours >= 3 || next.empty()) return length + (neighbours < 3 ? 1 : 0);
    prev = at;
    at = next.front();
  }
  return 100;
}

TEST_F(CityTest, RoadsFormOneNetworkOfLoopsWithJunctionsOfEveryKind) {
  EXPECT_GE(stats_->roadCells, 200);
  EXPECT_EQ(stats_->roadComponents, 1);
  EXPECT_GE(stats_->roadTees, 12);
  EXPECT_GE(stats_->roadCrosses, 4);
  EXPECT_GE(stats_->roadDeadEnds, 2);  // the gardens' cul-de-sacs, the quay, the base
  std::set<std::string> pieces;
  for (const auto& e : world().entities()) {
    if (e->isRoad) pieces.insert(e->type);
  }
  // Every junction kind the autotiler makes (a dead end is a straight piece).
  EXPECT_EQ(pieces,
            (std::set<std::string>{"road-straight", "road-turn", "road-tee", "road-cross"}));
  // Every dead end is a short stub off a junction, but for the spur that runs into the military
  // base behind its gate.
  const CellSet roads = roadCells(world());
  int longBranches = 0;
  for (const auto& c : roads) {
    int n = 0;
    for (auto [dx, dy] : kSteps) n += roads.count({c.first + dx, c.second + dy}) ? 1 : 0;
    if (n != 1) continue;
    const int length = branchLength(roads, c);
    const bool base = districtAt(c.first * 160.0, c.second * 160.0) == District::Base;
    if (base) continue;
    EXPECT_LE(length, 3) << "a long dead end from " << c.first << ", " << c.second;
    longBranches += length > 3;
  }
  EXPECT_EQ(longBranches, 0);
  // Asphalt lies exactly under every road cell.
  for (const auto& e : world().entities()) {
    if (!e->isRoad) continue;
    for (double dz : {-76.0, 0.0, 76.0}) {
      for (double dx : {-76.0, 0.0, 76.0}) {
        EXPECT_EQ(world().getTileAtWorld(e->x + dx, e->z + dz), world::ASPHALT) << e->uniqueId;
      }
    }
  }
}

// The network reaches into every quarter; the beach and the woods lie a few cells off the ring.
TEST_F(CityTest, RoadsReachEveryDistrict) {
  const std::pair<District, int> kMostCellsAway[] = {
      {District::Downtown, 0}, {District::NorthGardens, 0}, {District::EastHeights, 0},
      {District::Farm, 1},     {District::Harbour, 0},      {District::SouthFields, 0},
      {District::Airport, 0},  {District::Railway, 0},      {District::Base, 0},
      {District::Hills, 1},    {District::WestWoods, 0},    {District::NorthWoods, 1},
      {District::Beach, 3},
  };
  EXPECT_EQ(std::size(kMostCellsAway), districtAreas().size());
  const CellSet roads = roadCells(world());
  for (const auto& [district, most] : kMostCellsAway) {
    const auto area = std::find_if(districtAreas().begin(), districtAreas().end(),
                                   [&](const DistrictArea& a) { return a.district == district; });
    ASSERT_NE(area, districtAreas().end());
    int nearest = 1000;
    for (const auto& [x, y] : roads) {
      const int gx = std::max({0, area->minX - x, x - area->maxX});
      const int gy = std::max({0, area->minY - y, y - area->maxY});
      nearest = std::min(nearest, std::max(gx, gy));
    }
    EXPECT_LE(nearest, most) << area->name;
  }
}

// The quarters each hold what they are known for.
TEST_F(CityTest, EachDistrictHoldsItsOwnBuildingsAndProps) {
  struct Case {
    District district;
    std::string_view type;
    int minimum;
  };
  const Case cases[] = {
      {District::Downtown, "courthouse", 1},
      {District::Downtown, "library", 1},
      {District::Downtown, "grand-church", 1},
      {District::Downtown, "boutique-inn-lodge", 1},
      {District::Downtown, "corporate-tech-office", 2},
      {District::Downtown, "traffic-light", 12},
      {District::Downtown, "avenue-lamp", 30},
      {District::Downtown, "bus-stop", 2},
      {District::Downtown, "urban-bus-stop-shelter", 1},
      {District::Downtown, "newspaper-stand", 2},
      {District::Downtown, "atm-banking-kiosk", 2},
      {District::Downtown, "dudu-phone-booth-mailbox", 2},
      {District::Downtown, "dudu-ny-hotdog-cart", 2},
      {District::NorthGardens, "neo-tudor-royal-manor", 1},
      {District::NorthGardens, "stone-fountain", 1},
      {District::NorthGardens, "dudu-park-chess-tables", 1},
      {District::NorthGardens, "park-pingpong-table", 1},
      {District::NorthGardens, "flower-bed", 4},
      {District::Harbour, "shipping-container", 10},
      {District::Harbour, "crane-tower", 1},
      {District::Harbour, "cyber-silo", 1},
      {District::Harbour, "oil-drums", 2},
      {District::Harbour, "recycling-center", 1},
      {District::Harbour, "industrial-soho-loft", 1},
      {District::EastHeights, "construction-tower-crane", 1},
      {District::EastHeights, "construction-stacked-office", 1},
      {District::EastHeights, "construction-cement-silo", 1},
      {District::SouthFields, "gothic-noble-mausoleum", 1},
      {District::SouthFields, "gothic-gravestones-cluster", 6},
      {District::SouthFields, "gothic-cemetery-gate", 1},
      {District::SouthFields, "gothic-weeping-willow", 1},
      {District::SouthFields, "music-festival-mega-stage", 1},
      {District::SouthFields, "festival-line-array-towers", 2},
      {District::SouthFields, "festival-crowd-barrier-straight", 6},
      {District::Hills, "dudu-museum-observatory", 1},
      {District::Beach, "pier-ferris-wheel", 1},
      {District::Beach, "lifeguard-station-classic", 1},
  };
  std::map<std::pair<District, std::string>, int> counts;
  for (const auto& e : world().entities()) {
    if (const std::optional<District> d = districtAt(e->x, e->z)) ++counts[{*d, e->type}];
  }
  for (const Case& c : cases) {
    EXPECT_GE((counts[{c.district, std::string(c.type)}]), c.minimum)
        << c.type << " in " << districtName(c.district);
  }
  // Camps and trail signs in the woods, the crash site near the hills.
  for (std::string_view type :
       {"camping-igloo-tent", "camping-campfire-stone", "forest-trail-sign", "alien-crashed-ufo"}) {
    EXPECT_GE(stats_->byType.count(std::string(type)) ? stats_->byType.at(std::string(type)) : 0, 1)
        << type;
  }
  // Every district counts something in the figures.
  for (const DistrictCount& d : stats_->districts) {
    EXPECT_GT(d.buildings + d.props, 0) << d.name;
  }
}

// Outside the woods, the hills, the fields and the beach no lawn is wider than about 1000 px
// without a road, a building or a park feature on it.
TEST_F(CityTest, NoWideOpenLawn) {
  EXPECT_GT(stats_->openSquare.edge, 0);
  EXPECT_LE(stats_->openSquare.edge, 1000)
      << "at " << stats_->openSquare.x << ", " << stats_->openSquare.z;
}

// Every building of the catalogue stands somewhere in the city, but for the few that cannot.
TEST_F(CityTest, EveryCatalogueBuildingIsPlaced) {
  // The footbridge spans a road or the rails by its nature, and its footprint collides like any
  // building's: the placement rules keep roads and rails clear of buildings, so nothing could run
  // under it.
  const std::vector<std::string> kCannotBePlaced = {"pedestrian-bridge"};
  EXPECT_EQ(stats_->catalogue.buildingsMissing, kCannotBePlaced);
  EXPECT_EQ(stats_->catalogue.buildings, 95);  // 106 and the 5 landmarks, less 16 walk-in parts
  EXPECT_EQ(stats_->catalogue.buildingsPlaced, stats_->catalogue.buildings - 1);
  // Nearly every prop too: the barrier gate's animation frames and the buffer stop (the rail
  // loop has no end) are among the few left.
  EXPECT_EQ(stats_->catalogue.props, 105);
  EXPECT_GE(stats_->catalogue.propsPlaced, 95);
}

TEST_F(CityTest, RailIsOneClosedLoopWithExactlyTwoStraightLevelCrossings) {
  EXPECT_TRUE(stats_->railLoopClosed);
  EXPECT_EQ(stats_->levelCrossings, 2);
  EXPECT_EQ(stats_->straightCrossings, 2);
  EXPECT_EQ(stats_->crossingGates, 4);
  // The station stands clear of both crossings.
  const auto& es = world().entities();
  const auto station = std::find_if(
      es.begin(), es.end(), [](const auto& e) { return e->type == "central-train-station"; });
  ASSERT_NE(station, es.end());
  for (const auto& e : es) {
    if (!e->isRailwayCrossing) continue;
    EXPECT_GT(std::hypot(e->x - (*station)->x, e->z - (*station)->z), 480);
  }
}

TEST_F(CityTest, ParkedVehiclesHaveRespawnPosesOnTilesTheyCanUse) {
  // The shipped 40, a tow truck, a helicopter and the three tunable cars.
  EXPECT_EQ(stats_->parkedVehicles, 45);
  for (const auto& [type, count] :
       std::vector<std::pair<std::string, int>>{{"military-hummer", 3},
                                                {"military-cargo-plane", 2},
                                                {"speed-boat", 2},
                                                {"police-cruiser", 2},
                                                {"garbage-truck", 1},
                                                {"tow-truck", 1},
                                                {"helicopter", 1},
                                                {"tuning-sedan", 1},
                                                {"tuning-van", 1},
                                                {"tuning-classic", 1}}) {
    EXPECT_EQ(stats_->byType.count(type) ? stats_->byType.at(type) : 0, count) << type;
  }
  for (const auto& e : world().entities()) {
    if (!e->isVehicle) continue;
    EXPECT_EQ(e->respawnTime, kParkedRespawnSeconds) << e->type;
    EXPECT_EQ(e->spawnX, e->x);
    EXPECT_EQ(e->spawnZ, e->z);
    const uint8_t tile = world().getTileAtWorld(e->x, e->z);
    if (world::isBoatType(e->type, world().getModel(e->type))) {
      EXPECT_EQ(tile, world::WATER) << e->type;
    } else {
      EXPECT_TRUE(isLand(tile)) << e->type << " on " << int(tile);
    }
  }
}

TEST_F(CityTest, EveryFixtureStandsWhereItWorks) {
  // At least this many of each, none off its ground (land, sand, grass or sea as the feature
  // needs) and the gas station and taxi stops beside a road.
  const std::pair<std::string_view, int> kMinimum[] = {
      {"gas station", 1},      {"casino", 1},
      {"gunshop", 1},          {"shooting range targets", 3},
      {"customs garage", 1},   {"tunable cars", 3},
      {"clothing store", 1},   {"city hall", 1},
      {"police HQ", 1},        {"police cells", 3},
      {"hospital", 1},         {"fire station", 1},
      {"recycling centre", 1}, {"airport hangar", 1},
      {"train station", 1},    {"arcade cabinets", 3},
      {"beach seats", 14},     {"beach showers", 2},
      {"volleyball court", 1}, {"soccer field", 1},
      {"soccer stadium", 1},   {"beehives", 3},
      {"weapon pickups", 3},   {"molotov pickups", 3},
      {"houses", 20},          {"shops", 20},
      {"pier decks", 6},       {"pier rides", 3},
      {"moored boats", 6},     {"oil rig", 1},
      {"taxi stops", 3}};
  EXPECT_EQ(stats_->fixtures.size(), std::size(kMinimum));
  for (const auto& [name, minimum] : kMinimum) {
    const FixtureCount* f = findFixture(*stats_, name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_GE(f->count, minimum) << name;
    EXPECT_EQ(f->misplaced, 0) << name;
  }
  // Every beach seat family the beach features know.
  for (std::string_view seat :
       {"beach-umbrella", "beach-umbrella-tilted", "beach-umbrella-sunset", "beach-lounger",
        "beach-lounger-coral", "beach-chair-cooler", "beach-chair-cooler-red",
        "beach-towel-accessories", "beach-towel-accessories-sunset", "beach-gazebo-canopy",
        "beach-gazebo-navy", "beach-hammock-pergola", "beach-vip-cabana-daybed"}) {
    EXPECT_TRUE(stats_->byType.count(std::string(seat))) << seat;
  }
}

// Lamps, benches, hydrants, bins, planters, park furniture and wind turbines, none on a driving
// lane, a pavement or the way into a door.
TEST_F(CityTest, StreetsAreDressedClearOfLanesPavementsAndDoors) {
  const std::pair<std::string_view, int> kMinimum[] = {
      {"avenue lamps", 40}, {"street lamps", 30}, {"benches", 10},       {"hydrants", 10},
      {"bins", 15},         {"planters", 6},      {"park furniture", 5}, {"wind turbines", 3}};
  for (const auto& [kind, minimum] : kMinimum) {
    EXPECT_GE(propKindCount(*stats_, kind), minimum) << kind;
  }
  EXPECT_EQ(stats_->propsOnLanes, 0);
  EXPECT_EQ(stats_->propsOnPavements, 0);
  EXPECT_EQ(stats_->propsInDoorways, 0);
  // Avenue lamps line the avenue across the island on both kerbs, and the plaza.
  int north = 0, south = 0, plaza = 0;
  for (const auto& e : world().entities()) {
    if (e->type != "avenue-lamp") continue;
    const double d = e->z - 2 * 160.0;
    north += d < -80 && d > -100;
    south += d > 80 && d < 100;
    plaza += std::fabs(e->x) <= 200 && e->z >= -200 && e->z <= 160;
  }
  EXPECT_GE(north, 12);
  EXPECT_GE(south, 12);
  EXPECT_GE(plaza, 8);
  // The turbines stand on the hilltop, at its height.
  for (const auto& e : world().entities()) {
    if (e->type != "wind-turbine") continue;
    const Entity* hill = world().getAt(Layer::Mountain, world::WorldMap::wallCellOf(e->x, e->z));
    ASSERT_NE(hill, nullptr) << e->uniqueId;
    EXPECT_EQ(hill->type, "mountain-plateau");
    EXPECT_EQ(e->elevation.value_or(0), 44);
  }
}

// Every walk-in building along the streets turns its front door to the road it stands on.
TEST_F(CityTest, StreetBuildingsFaceTheirDoorToTheRoad) {
  static constexpr std::string_view kStreetBuildings[] = {"coffee-shop",
                                                          "pharmacy",
                                                          "bookstore",
                                                          "cyber-shop",
                                                          "cyber-building",
                                                          "corporate-tech-office",
                                                          "artisan-bakery-roastery",
                                                          "dudu-supermarket-emporium",
                                                          "cyber-house",
                                                          "modern-house",
                                                          "furnished-house",
                                                          "suburban-luxury-house",
                                                          "tuscan-villa-estate",
                                                          "miami-art-deco-villa"};
  int checked = 0;
  for (const auto& e : world().entities()) {
    if (std::find(std::begin(kStreetBuildings), std::end(kStreetBuildings), e->type) ==
        std::end(kStreetBuildings)) {
      continue;
    }
    const std::vector<Box> doors = doorwaysOf(*e);
    if (doors.empty()) continue;  // the cyber tower is not walked into
    const Box& front = doors.front();
    // The doorway's far end reaches to the pavement of a road cell.
    EXPECT_NE(roadPartUnder(world(), front.grown(8)), RoadPart::None)
        << e->type << " at " << e->x << ", " << e->z;
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

TEST_F(CityTest, CargoPlanesHaveRunwayToTakeOff) {
  EXPECT_EQ(stats_->byType.at("military-cargo-plane"), 2);
  EXPECT_GE(stats_->cargoPlaneRunway, kCargoPlaneRunwayNeeded);
}

TEST_F(CityTest, OriginIsOpenGround) {
  // Players spawn within 12 px of the origin: firm ground, nothing standing there.
  for (double d : {-12.0, 0.0, 12.0}) {
    EXPECT_TRUE(isLand(world().getTileAtWorld(d, -d)));
    EXPECT_FALSE(world().hasAt(Layer::Road, world::WorldMap::roadCellOf(d, -d)));
  }
  for (const auto& e : world().entities()) {
    EXPECT_GT(std::hypot(e->x, e->z), 40) << e->type << " at the spawn point";
  }
}

// Tufts and bushes grow on open grass only; no plant (tree, tuft or bush) reaches over the
// ballast of a track, yet the railway still runs through green country.
TEST_F(CityTest, PlantsGrowOnOpenGrassAndOffTheTrackBed) {
  EXPECT_EQ(stats_->vegetationUnderObjects, 0);
  EXPECT_EQ(stats_->plantsOverTrackBed, 0);
  EXPECT_GT(stats_->byType.at("grass-tuft"), 7000);
  EXPECT_GT(stats_->byType.at("wild-bush"), 2300);
  int besideTrack = 0, treesBesideTrack = 0;
  for (const auto& e : world().entities()) {
    const bool vegetation = world::WorldMap::isVegetationType(e->type);
    if (vegetation) {
      EXPECT_EQ(world().getTileAtWorld(e->x, e->z), world::LUSH_GRASS) << e->uniqueId;
    }
    if (!vegetation && e->category != "nature") continue;
    const double d = distanceToTrack(world(), e->x, e->z);
    EXPECT_GE(d, trackClearance(world(), e->type, e->scale)) << e->type << " " << e->uniqueId;
    if (d < 120) {
      ++besideTrack;
      treesBesideTrack += vegetation ? 0 : 1;
    }
  }
  EXPECT_GT(besideTrack, 40);
  EXPECT_GT(treesBesideTrack, 3);
}

TEST_F(CityTest, PlotsForSaleLieOnOpenGrassBesideTheRoads) {
  EXPECT_GE(world().plots().size(), 5u);
  std::set<std::string> ids;
  for (const world::Plot& p : world().plots()) {
    EXPECT_TRUE(ids.insert(p.id.text).second) << p.id.text;
    EXPECT_GT(p.price, 0);
    for (double dz : {-0.5, 0.5}) {
      for (double dx : {-0.5, 0.5}) {
        const double x = p.x + dx * p.width, z = p.z + dz * p.depth;
        EXPECT_EQ(world().getTileAtWorld(x, z), world::LUSH_GRASS) << p.id.text;
      }
    }
    bool besideRoad = false;
    for (auto [dx, dz] : {std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 0}, std::pair{-1, 0}}) {
      besideRoad |= world().hasAt(Layer::Road,
                                  world::WorldMap::roadCellOf(p.x + dx * 150.0, p.z + dz * 150.0));
    }
    EXPECT_TRUE(besideRoad) << p.id.text;
  }
}

TEST_F(CityTest, IdsAreUniqueAndPositive) {
  std::set<int64_t> ids;
  std::set<std::string> uniqueIds;
  for (const auto& e : world().entities()) {
    EXPECT_GT(e->id, 0);
    EXPECT_TRUE(ids.insert(e->id).second) << e->id;
    EXPECT_TRUE(
        uniqueIds.insert(e->uniqueId.empty() ? "inst_" + e->idText() + "_" + e->type : e->uniqueId)
            .second)
        << e->uniqueId;
  }
}

TEST_F(CityTest, SameSeedGivesTheSameBytesAndAnotherSeedDoesNot) {
  EXPECT_EQ(firstDifference(writeCityDocument(CityWorld(kSeed).world()), *document_), "");
  EXPECT_NE(writeCityDocument(CityWorld(kSeed + 1).world()), *document_);
}

TEST_F(CityTest, DocumentLoadsThroughTheWorldLoaderWithoutRepairs) {
  FakeClock clock{0};
  SeededRng rng{1};
  world::WorldMap loaded(clock, rng);
  world::registerCatalog(loaded);
  ASSERT_TRUE(loaded.fromJSON(*document_));
  // Nothing added (no missing crossing gates), renumbered or re-typed.
  EXPECT_EQ(firstDifference(loaded.toJSON(), world().toJSON()), "");
  EXPECT_EQ(loaded.plots().size(), world().plots().size());
}

TEST_F(CityTest, DocumentCarriesFullEntityRecords) {
  const auto doc = nlohmann::json::parse(*document_);
  int vehicles = 0;
  for (const auto& e : doc["entities"]) {
    ASSERT_TRUE(e.contains("dimensions")) << e["uniqueId"];
    if (!e.value("isVehicle", false)) continue;
    ++vehicles;
    EXPECT_EQ(e["respawnTime"], 30);
    EXPECT_EQ(e["spawnX"], e["x"]);
    EXPECT_GT(e["dimensions"]["width"].get<double>(), 0) << e["type"];
  }
  EXPECT_EQ(vehicles, 45);
}

// A 64 x 64 tile world (x and z from -512 to 512): grass west of x = 0, sea east of it, one road
// cell at the west edge's middle (x -320, z 0).
class SmallWorld {
 public:
  SmallWorld() : world_(clock_, rng_, 64, 64, 16) {
    for (int ty = 0; ty < 64; ++ty) {
      for (int tx = 0; tx < 64; ++tx)
        world_.setTile(tx, ty, tx < 32 ? world::LUSH_GRASS : world::WATER);
    }
    world_.setAt(Layer::Road, {-2, 0});
  }
  world::WorldMap& world() { return world_; }
  // Registers a model of that size without slices, as the figures only read its footprint.
  void sized(std::string_view id, int width, int height) {
    auto stack = std::make_shared<models::StackData>();
    stack->id = std::string(id);
    stack->width = width;
    stack->height = height;
    world_.registerModel(id, std::move(stack), {});
  }

 private:
  FakeClock clock_{0};
  SeededRng rng_{1};
  world::WorldMap world_;
};

TEST(CityStatsTest, FixturesOffTheirGroundOrAwayFromTheRoadAreMisplaced) {
  struct Case {
    std::string_view type;
    double x, z;
    std::string_view fixture;
    int misplaced;
  };
  const Case cases[] = {
      {"gas-station", -320, 150, "gas station", 0},      // just south of the road cell
      {"gas-station", -320, 400, "gas station", 1},      // on grass, far from the road
      {"gas-station", 40, 150, "gas station", 1},        // half in the sea, away from the road
      {"oil-rig", 300, 0, "oil rig", 0},                 // out at sea
      {"oil-rig", -100, -300, "oil rig", 1},             // on land
      {"beach-umbrella", -100, -300, "beach seats", 1},  // on grass, not sand
      {"pickup-molotov", -100, -300, "molotov pickups", 0},
      {"pickup-molotov", 300, 0, "molotov pickups", 1},  // in the sea
  };
  for (const Case& c : cases) {
    SmallWorld small;
    small.sized("gas-station", 140, 110);
    small.sized("oil-rig", 200, 200);
    small.world().addEntity(c.type, c.x, c.z);
    const CityStats stats = computeStats(small.world());
    const FixtureCount* f = findFixture(stats, c.fixture);
    ASSERT_NE(f, nullptr) << c.fixture;
    EXPECT_EQ(f->count, 1) << c.type << " at " << c.x << ", " << c.z;
    EXPECT_EQ(f->misplaced, c.misplaced) << c.type << " at " << c.x << ", " << c.z;
  }
}

// Street furniture on a lane, on the pavement, beside the road and in a shop's doorway. The road
// cell at (-2, 0) spans x -400 ... -240 and z -80 ... 80; its lanes stop 16 px inside the cell.
TEST(CityStatsTest, PropsOnTheRoadOrInADoorwayAreCounted) {
  struct Case {
    const char* what;
    double x, z;
    int onLanes, onPavements, inDoorways;
  };
  const Case cases[] = {
      {"in the middle of the road", -320, 0, 1, 0, 0},
      {"on the lane's edge", -320, 63, 1, 0, 0},
      {"on the pavement", -320, 72, 0, 1, 0},
      {"on the pavement's end", -245, 0, 0, 1, 0},
      {"past the kerb", -320, 84, 0, 0, 0},
      {"in front of the shop door", -80, 250, 0, 0, 1},
      {"beside the shop", -100, 150, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallWorld small;
    // A coffee shop (80 x 70) turned half round: its door, on its own north side 20 px west of
    // its middle, opens to the south at x -88 ... -72.
    Entity& shop = small.world().addEntity("coffee-shop", -100, 200, 180);
    shop.category = "building";
    Entity& hydrant = small.world().addEntity("hydrant", c.x, c.z);
    hydrant.category = "props";
    const CityStats stats = computeStats(small.world());
    EXPECT_EQ(stats.propsOnLanes, c.onLanes);
    EXPECT_EQ(stats.propsOnPavements, c.onPavements);
    EXPECT_EQ(stats.propsInDoorways, c.inDoorways);
    EXPECT_EQ(propKindCount(stats, "hydrants"), 1);
  }
}

// The open-square figure on the small world (grass west of x = 0, a road cell at x -400 ... -240,
// z -80 ... 80): what stands on the grass cuts the square down.
TEST(CityStatsTest, LargestOpenSquareShrinksAroundWhatStandsOnTheGrass) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string_view, std::pair<double, double>>> things;
    double edge;
  };
  const Case cases[] = {
      // 32 tiles of grass west to east, 64 north to south; the road takes tiles 7-16 of rows
      // 27-36, leaving a square of 27 tiles north of it and one south of it.
      {"the road alone", {}, 27 * 16},
      {"a tuft does not count", {{"grass-tuft", {-250, -300}}}, 27 * 16},
      {"a bench in the north leaves the south", {{"park-bench", {-250, -300}}}, 27 * 16},
      // Benches on tiles 15-17 of rows 12-13 and 50-51: the strip east of the road and the
      // west halves are 15 tiles wide.
      {"a bench in each half",
       {{"park-bench", {-250, -300}}, {"park-bench", {-250, 300}}},
       15 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallWorld small;
    small.sized("park-bench", 28, 12);
    for (const auto& [type, at] : c.things) small.world().addEntity(type, at.first, at.second);
    EXPECT_EQ(largestOpenSquare(small.world()).edge, c.edge);
  }
}

// A rail loop of eight cells round (-2, 0): every piece's track runs to the middle of each side it
// shares with the next piece of the loop and to no other side, however the autotiler turned it.
TEST(TrackBedTest, TracksMeetTheirNeighboursAtTheMiddleOfTheSharedSide) {
  SmallWorld small;
  std::set<std::pair<int, int>> loop;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -3; x <= -1; ++x) {
      if (x == -2 && y == 0) continue;
      small.world().setAt(Layer::Rail, {x, y});
      loop.insert({x, y});
    }
  }
  std::set<std::string> pieces;
  for (const auto& [cx, cy] : loop) {
    pieces.insert(small.world().getAt(Layer::Rail, {cx, cy})->type);
    for (auto [dx, dy] : {std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}}) {
      const double x = cx * 160.0 + dx * 80, z = cy * 160.0 + dy * 80;
      const double d = distanceToTrack(small.world(), x, z);
      SCOPED_TRACE("cell " + std::to_string(cx) + ", " + std::to_string(cy) + " side " +
                   std::to_string(dx) + ", " + std::to_string(dy));
      if (loop.count({cx + dx, cy + dy})) {
        EXPECT_NEAR(d, 0, 1e-9);
      } else {
        EXPECT_GT(d, 79);
      }
    }
  }
  EXPECT_EQ(pieces, (std::set<std::string>{"rail-straight", "rail-turn"}));
  // A quarter of the way along the top straight, off its centre line by 20 and 30 px.
  EXPECT_NEAR(distanceToTrack(small.world(), -320 - 40, -160 + 20), 20, 1e-9);
  EXPECT_NEAR(distanceToTrack(small.world(), -320 - 40, -160 - 30), 30, 1e-9);
  EXPECT_EQ(distanceToTrack(small.world(), 300, 300), std::numeric_limits<double>::infinity());
}

TEST(CityStatsTest, RunwayEndsAtTheConcreteOrAtAVehicleInTheWay) {
  SmallWorld small;
  for (int tx = 4; tx < 30; ++tx) small.world().setTile(tx, 40, world::CONCRETE);  // x -448 ... -32
  Entity& plane = small.world().addEntity("military-cargo-plane", -440, 8 * 16 + 8);
  plane.isVehicle = true;
  EXPECT_NEAR(computeStats(small.world()).cargoPlaneRunway, 408, 4);  // east to x = -32
  Entity& truck = small.world().addEntity("military-truck", -200, 8 * 16 + 8);
  truck.isVehicle = true;
  // Stops one plane length (twice its radius) short of the truck.
  EXPECT_NEAR(computeStats(small.world()).cargoPlaneRunway, 240 - 2 * kCargoPlaneRadius, 4);
}

}  // namespace
}  // namespace tw::citygen
