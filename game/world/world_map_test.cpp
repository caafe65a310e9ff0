/*
 * Exercises the world map through its public calls, from tiles and entity lookup to autotiling,
 * vegetation, grid growth and plots. The fixture builds a fresh 64 x 64 map of 16 px tiles for
 * each test, with a settable clock and a scripted random source, so no state carries over. Some
 * tests hold an Entity reference while more entities or cells are added, so an entity must keep
 * its address until it is removed. Timed rules are driven by advancing the clock and then calling
 * the update method.
 */
#include "game/world/world_map.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/rng.h"

namespace tw::world {
namespace {

std::shared_ptr<models::StackData> stack(int w, int h, std::string category = "") {
  auto s = std::make_shared<models::StackData>();
  s->width = w;
  s->height = h;
  s->category = std::move(category);
  s->slices.assign(4, models::Slice(w, h));
  return s;
}

class WorldMapTest : public ::testing::Test {
 protected:
  FakeClock clock{1000};
  FakeRng rng{{0.5}};
  // Members are initialised in declaration order, so the clock and the random source must stay
  // above the world that is built from them.
  WorldMap world{clock, rng, 64, 64, 16};
};

TEST_F(WorldMapTest, TileGridIsCentredOnTheOrigin) {
  WorldMap big(clock, rng, 704, 704, 16);
  // 704 tiles of 16 px run from -5632 to 5632, so 0 falls in tile 352. Negative offsets must round
  // down: -0.1 / 16 floors to -1 and gives 351, where cutting towards zero would give 352.
  struct Case {
    double x, z;
    TileCoord expected;
  } cases[] = {{0, 0, {352, 352}},
               {-1, 0, {351, 352}},
               {15.9, -0.1, {352, 351}},
               {-5632, -5632, {0, 0}},
               {5631.9, 5631.9, {703, 703}}};
  for (const auto& c : cases) EXPECT_EQ(big.worldToTile(c.x, c.z), c.expected) << c.x << "," << c.z;
  big.setTile(351, 352, WATER);
  EXPECT_EQ(big.getTileAtWorld(-1, 0), WATER);
  EXPECT_EQ(big.getTile(-1, 0), VOID);
  EXPECT_EQ(big.getTile(704, 0), VOID);
  big.setTile(9999, 0, WATER);  // ignored
  big.setTile(0, 0, 200);       // outside the table: stored as VOID
  EXPECT_EQ(big.getTile(0, 0), VOID);
}

TEST_F(WorldMapTest, EntitiesAreFoundByEveryIdForm) {
  world.registerModel("military-helicopter", stack(60, 60), {.category = "aircraft"});
  // The input angle -90 is expected back as 270 and the input scale 0 as 1.0. No radius is passed
  // in, so it comes from the 60 px stack as 60 * 0.15 = 9.
  Entity& heli = world.addEntity("military-helicopter", 10, 20, -90, 0, 13612,
                                 [](Entity& e) { e.uniqueId = "inst_13612_military-helicopter"; });
  EXPECT_EQ(heli.angle, 270);
  EXPECT_EQ(heli.scale, 1.0);
  EXPECT_DOUBLE_EQ(heli.radius, 60 * 0.15);
  EXPECT_EQ(world.getEntityById("13612"), &heli);
  EXPECT_EQ(world.getEntityById(13612.0), &heli);
  EXPECT_EQ(world.getEntityById("inst_13612_military-helicopter"), &heli);
  for (auto bad : {"", "null", "undefined", "13613"}) EXPECT_EQ(world.getEntityById(bad), nullptr);
  EXPECT_EQ(world.getEntityById(std::nan("")), nullptr);
  EXPECT_EQ(world.getEntityById(13612.5), nullptr);
  // Later additions are found without a stale map, and never reuse a given id.
  Entity& next = world.addEntity("cyber-crate", 0, 0);
  EXPECT_EQ(next.id, 13613);
  EXPECT_EQ(world.getEntityById("13613"), &next);
  // Removal by one id form must drop the entity under its other forms too, which is why the second
  // removal, by number, reports false.
  EXPECT_TRUE(world.removeEntity("inst_13612_military-helicopter"));
  EXPECT_EQ(world.getEntityById("13612"), nullptr);
  EXPECT_FALSE(world.removeEntity("13612"));
}

TEST_F(WorldMapTest, VehicleRulesAndRegistry) {
  world.registerModel("sail-boat", stack(40, 20), {.category = "boat"});
  EXPECT_TRUE(world.isDrivableType("sail-boat"));
  EXPECT_TRUE(world.getModel("sail-boat")->traits.isBoat);
  world.registerModel("cyber-car", stack(30, 16, "vehicle"));
  EXPECT_EQ(world.getModel("police-car"), world.getModel("cyber-car"));  // alias
  world.registerModel("classic-sedan", stack(28, 14, "vehicle"));
  EXPECT_EQ(world.getModel("sedan"), world.getModel("classic-sedan"));  // untyped traffic
  EXPECT_EQ(world.getModel("retro-tank"), nullptr);  // alias target not registered
  EXPECT_EQ(world.getModel("tank"), nullptr);
  EXPECT_EQ(world.getModel("cyber-car")->traits.headingStepDeg, 5);
  // A later registration of the same id wins.
  world.registerModel("cyber-car", stack(30, 16), {.radius = 9.0});
  EXPECT_EQ(world.getModel("cyber-car")->radius, 9.0);
  // The second stack has no category and the options give none, so the entry falls back to "props"
  // and does not inherit "vehicle" from the first registration.
  EXPECT_EQ(world.getModel("cyber-car")->category, "props");

  // The entities carry a type and nothing else, so the answer rests on the id text. Some false
  // rows are near misses: cargo-wagon begins with "car" and truck-stop holds the whole word
  // "truck", yet neither is a vehicle.
  struct Case {
    const char* type;
    bool vehicle;
  } cases[] = {{"monster-truck", true}, {"police-horse", true},    {"tuning-x", true},
               {"truck-stop", false},   {"bike-rack-case", false}, {"hot-rod", true},
               {"rodeo-arena", false},  {"cargo-wagon", false},    {"heli-pad", true},
               {"garden-bench", false}};
  for (const auto& c : cases) {
    Entity e;
    e.type = c.type;
    EXPECT_EQ(world.isVehicleEntity(e), c.vehicle) << c.type;
  }
}

TEST_F(WorldMapTest, ModelTraitsAreWorkedOutAtRegistration) {
  // Some rows contrast: the two cruisers differ in category, so one is a boat and the other is
  // not; pier-boat-dock has "boat" in its id but is a prop. The heading step is 45 for props and
  // nature and 5 for the other categories listed.
  struct Case {
    const char* id;
    const char* category;
    bool boat, tank, amphibious, twoWheeler, aircraft;
    int step;
  } cases[] = {
      {"speed-boat", "boat", true, false, false, false, false, 5},
      {"police-cruiser", "vehicle", false, false, false, false, false, 5},
      {"cabin-cruiser", "boat", true, false, false, false, false, 5},
      {"pier-boat-dock", "props", false, false, false, false, false, 45},
      {"amphibious-tank", "vehicle", false, true, true, false, false, 5},
      {"quad-bike", "vehicle", false, false, false, false, false, 5},
      {"sport-bike-1000cc", "vehicle", false, false, false, true, false, 5},
      {"military-helicopter", "aircraft", false, false, false, false, true, 5},
      {"human-character-police", "character", false, false, false, false, false, 5},
      {"grand-oak-tree", "nature", false, false, false, false, false, 45},
  };
  for (const auto& c : cases) {
    world.registerModel(c.id, stack(20, 20), {.category = c.category});
    const ModelTraits& t = world.getModel(c.id)->traits;
    EXPECT_EQ(t.isBoat, c.boat) << c.id;
    EXPECT_EQ(t.isTank, c.tank) << c.id;
    EXPECT_EQ(t.isAmphibious, c.amphibious) << c.id;
    EXPECT_EQ(t.isTwoWheeler, c.twoWheeler) << c.id;
    EXPECT_EQ(t.isAircraft, c.aircraft) << c.id;
    EXPECT_EQ(t.headingStepDeg, c.step) << c.id;
  }
  // A stack without a size takes its first slice's, else 32 x 32.
  auto unsized = std::make_shared<models::StackData>();
  unsized->width = unsized->height = 0;
  unsized->slices.emplace_back(7, 5);
  world.registerModel("odd", unsized);
  EXPECT_EQ(world.getModel("odd")->stack->width, 7);
  EXPECT_EQ(world.getModel("odd")->stack->height, 5);
  auto empty = std::make_shared<models::StackData>();
  empty->width = 0;
  // With no slice to take a size from, the width becomes 32 and the radius follows from that
  // repaired width: 32 * 0.15 = 4.8.
  world.registerModel("empty", empty);
  EXPECT_EQ(world.getModel("empty")->stack->width, 32);
  EXPECT_DOUBLE_EQ(world.getModel("empty")->radius, 32 * 0.15);
}

TEST_F(WorldMapTest, FourWayAutotileTable) {
  // Covers the sixteen masks. Bits 1 and 4 lie on one axis, 2 and 8 on the other, and a lone
  // neighbour gives the same piece as the pair. Three bits make a tee whose angle tells the
  // missing side: 14 lacks bit 1 and gives 0, 7 lacks bit 8 and gives 90.
  struct Case {
    int mask;
    std::string_view piece;
    double angle;
  } cases[] = {{0, "road-straight", 0},   {1, "road-straight", 0},  {4, "road-straight", 0},
               {5, "road-straight", 0},   {2, "road-straight", 90}, {8, "road-straight", 90},
               {10, "road-straight", 90}, {3, "road-turn", 0},      {9, "road-turn", 90},
               {12, "road-turn", 180},    {6, "road-turn", 270},    {14, "road-tee", 0},
               {7, "road-tee", 90},       {11, "road-tee", 180},    {13, "road-tee", 270},
               {15, "road-cross", 0}};
  for (const auto& c : cases) {
    const AutotilePiece p = autotileFourWay(Layer::Road, c.mask);
    EXPECT_EQ(p.type, c.piece) << c.mask;
    EXPECT_EQ(p.angle, c.angle) << c.mask;
  }
  EXPECT_EQ(autotileFourWay(Layer::Wall, 3).type, "military-wall-corner");
  EXPECT_EQ(autotileFourWay(Layer::Rail, 15).type, "rail-cross");
}

TEST_F(WorldMapTest, RoadCellsAutotileAndPaintAsphalt) {
  world.setAt(Layer::Road, {-1, 0});
  Entity& mid = world.setAt(Layer::Road, {0, 0});
  world.setAt(Layer::Road, {1, 0});
  EXPECT_EQ(mid.type, "road-straight");
  EXPECT_EQ(mid.angle, 90);
  EXPECT_EQ(mid.uniqueId, "road_0_0");
  world.setAt(Layer::Road, {0, -1});
  world.setAt(Layer::Road, {0, 1});
  // Read through the reference taken when the cell was set: retiling must change the entity in
  // place and not replace it.
  EXPECT_EQ(mid.type, "road-cross");
  EXPECT_EQ(world.getAt(Layer::Road, {0, -1})->type, "road-straight");
  EXPECT_EQ(world.getTileAtWorld(0, 0), ASPHALT);
  // Ten 16 px tiles reach 80 px each way from the centre. -80 / 16 = -5 is the first painted tile,
  // while -90 / 16 floors to -6, just outside.
  EXPECT_EQ(world.getTileAtWorld(-80, -80), ASPHALT);
  // Each piece paints the 10 x 10 tiles around its centre only: the corner between arms stays.
  EXPECT_EQ(world.getTileAtWorld(-90, -90), VOID);
}

TEST_F(WorldMapTest, MountainEightNeighbourRule) {
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) world.setAt(Layer::Mountain, {x, y});
  }
  EXPECT_EQ(world.getAt(Layer::Mountain, {0, 0})->type, "mountain-plateau");
  EXPECT_EQ(world.getAt(Layer::Mountain, {-1, -1})->type, "mountain-wall-corner");
  world.removeAt(Layer::Mountain, {1, 1});
  // The removed cell touches the centre at a corner, so removal has to retile diagonal neighbours
  // as well. With seven of eight neighbours left the centre turns from plateau to inner wall.
  EXPECT_EQ(world.getAt(Layer::Mountain, {0, 0})->type, "mountain-wall-inner");
  EXPECT_EQ(world.getAt(Layer::Mountain, {0, 0})->angle, 0);

  struct Case {
    std::array<bool, 8> n;  // N, NE, E, SE, S, SW, W, NW
    std::string_view type;
    double angle;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, "mountain-peak", 0},
      {{1, 0, 0, 0, 0, 0, 0, 0}, "mountain-wall-straight", 0},
      {{0, 0, 1, 0, 0, 0, 0, 0}, "mountain-wall-straight", 270},
      {{1, 0, 0, 0, 0, 0, 1, 0}, "mountain-wall-corner", 0},
      {{0, 0, 1, 0, 1, 0, 0, 0}, "mountain-wall-corner", 180},
      {{1, 0, 0, 0, 1, 0, 0, 0}, "mountain-wall-straight", 90},
      {{1, 1, 1, 1, 0, 0, 1, 1}, "mountain-wall-straight", 0},
      {{1, 1, 1, 1, 1, 1, 1, 0}, "mountain-wall-inner", 180},
  };
  for (const auto& c : cases) {
    const auto& n = c.n;
    const AutotilePiece p = autotileMountain(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.angle, c.angle);
  }
  // A ramp keeps its type and angle.
  Entity* ramp = world.getAt(Layer::Mountain, {0, 1});
  ramp->type = "mountain-ramp";
  ramp->angle = 45;
  world.autotileWithNeighbors(Layer::Mountain, {0, 1});
  EXPECT_EQ(ramp->type, "mountain-ramp");
  EXPECT_EQ(ramp->angle, 45);
}

TEST_F(WorldMapTest, LevelCrossingGatesAreAddedOnce) {
  world.setAt(Layer::Rail, {0, -1});
  world.setAt(Layer::Rail, {0, 0});
  world.setAt(Layer::Rail, {0, 1});
  world.setAt(Layer::Road, {-1, 0});
  world.setAt(Layer::Road, {0, 0});  // east-west road across a north-south rail
  world.setAt(Layer::Road, {1, 0});
  // The count below must be two whether or not placing the cells has already added gates, since a
  // repeated check may not add a second pair.
  world.checkAndGenerateCrossingGates(0, 0);
  std::vector<const Entity*> gates;
  for (const auto& e : world.entities()) {
    if (e->isRailwayCrossing) gates.push_back(e.get());
  }
  // ASSERT stops the test here on a wrong count, because the lines below index gates[0] and
  // gates[1].
  ASSERT_EQ(gates.size(), 2u);
  EXPECT_EQ(gates[0]->uniqueId, "rail_crossing_gate_0_0_0");
  EXPECT_EQ(gates[0]->x, -32);
  EXPECT_EQ(gates[0]->z, 29);
  EXPECT_EQ(gates[0]->angle, 90);
  EXPECT_EQ(gates[1]->x, 32);
  EXPECT_EQ(gates[1]->angle, 270);
  EXPECT_EQ(gates[0]->type, "traffic-barrier-gate-open");
  EXPECT_TRUE(gates[0]->isOpen.value());
  EXPECT_EQ(world.removeCrossingGatesAt(0, 0), 2);
  world.removeAt(Layer::Road, {0, 0});
  world.checkAndGenerateCrossingGates(0, 0);
  for (const auto& e : world.entities()) EXPECT_FALSE(e->isRailwayCrossing);
}

TEST_F(WorldMapTest, BushBreaksOnceAndRegrowsAfterThirtySeconds) {
  Entity& bush = world.addEntity("wild-bush", 100, 100, 0, 1.2);
  int broken = 0, regrown = 0;
  world.onBushBroken = [&](const Entity&, double, double, bool) { ++broken; };
  world.onBushRegrown = [&](const Entity&) { ++regrown; };
  EXPECT_EQ(world.getBushesNear(110, 100, 20).size(), 1u);
  EXPECT_TRUE(world.breakBush(bush, 30, 90));
  clock.advance(10000);
  EXPECT_FALSE(world.breakBush(bush));  // second hit inside the 30 s
  EXPECT_TRUE(world.isBushBroken(bush));
  // The first hit starts the 30 s and the refused one must not restart it: 10000 + 19999 = 29999
  // ms is still broken, and one more millisecond brings the bush back.
  clock.advance(19999);
  world.updateBrokenBushes();
  EXPECT_TRUE(world.isBushBroken(bush));
  clock.advance(1);
  world.updateBrokenBushes();
  EXPECT_FALSE(world.isBushBroken(bush));
  EXPECT_EQ(bush.scale, 1.2);
  EXPECT_EQ(broken, 1);
  EXPECT_EQ(regrown, 1);
  Entity& grass = world.addEntity("grass-tuft", 0, 0);
  EXPECT_FALSE(world.breakBush(grass));
}

TEST_F(WorldMapTest, VegetationIndexClearingAndDeduplication) {
  world.registerModel("kiosk", stack(20, 10));
  world.addEntity("grass-tuft", 0, 0);
  world.addEntity("grass-tuft", 5, 0);  // within 18 px of the first
  world.addEntity("wild-bush", 100, 100);
  world.addEntity("grass-tuft", 300, 300);
  EXPECT_EQ(world.getVegetationCount(), 4);
  EXPECT_TRUE(world.hasVegetationNear(300, 300));
  EXPECT_FALSE(world.hasVegetationNear(200, 200));
  EXPECT_EQ(world.deduplicateVegetation(), 1);
  EXPECT_EQ(world.getVegetationCount(), 3);
  // Placing a kiosk (20 x 10, rotated 90 degrees) clears the bush under its footprint only.
  world.addEntity("kiosk", 100, 108, 90);
  // Turned by 90 degrees the kiosk covers x 95 to 105 and z 98 to 118, which takes in the bush at
  // z 100. Unturned it would start at z 103 and miss it.
  EXPECT_EQ(world.getVegetationCount(), 2);
  EXPECT_TRUE(world.getBushesNear(100, 100, 30).empty());
  EXPECT_EQ(world.clearVegetationInRadius(300, 300, 1), 1);
  EXPECT_EQ(world.clearVegetationInBox(-10, -10, 10, 10), 1);
  EXPECT_EQ(world.getVegetationCount(), 0);
}

TEST_F(WorldMapTest, GridGrowsByWholePads) {
  int calls = 0, lastPad = 0;
  world.onDimensionsChanged = [&](int, int, int pad) {
    ++calls;
    lastPad = pad;
  };
  world.setTile(0, 0, WATER);
  EXPECT_FALSE(world.expandToFit(0, 0, 63, 63));
  EXPECT_TRUE(world.expandToFit(-1, 0, 10, 10));
  // One tile over the edge needs (1 + 16) / 32 rounded up, one pad of 32. It is added on both
  // sides of both axes, hence 64 + 2 * 32 = 128, and the water at 0, 0 moves to 32, 32.
  EXPECT_EQ(world.width(), 128);
  EXPECT_EQ(world.height(), 128);
  EXPECT_EQ(lastPad, 32);
  EXPECT_EQ(world.getTile(32, 32), WATER);
  EXPECT_TRUE(world.expandToFit(0, 0, 128 + 40, 0));
  EXPECT_EQ(lastPad, 64);  // ceil((41 + 16) / 32) * 32
  EXPECT_EQ(calls, 2);
  // Painting near an edge grows the grid first and shifts the centre with it.
  const int before = world.width();
  const PaintResult r = world.paintTiles(1, 1, SAND, 2);
  EXPECT_TRUE(r.expanded);
  // Growth is split evenly over both sides, so half of it shifts the tile the caller aimed at.
  // Code that goes on painting must use the returned centre, not its old one.
  EXPECT_EQ(r.centerX, 1 + (world.width() - before) / 2);
  EXPECT_EQ(world.getTile(r.centerX - 1, r.centerY + 1), SAND);
  EXPECT_EQ(world.getTile(r.centerX - 2, r.centerY), VOID);
}

TEST_F(WorldMapTest, RemovingALayerPieceNeverLeavesAStalePointer) {
  Entity& road = world.setAt(Layer::Road, {2, 2});
  const std::string id = road.idText();
  world.removeEntity(id);
  // The removal went through the entity list and not through removeAt, so it has to clear the
  // layer cell as well.
  EXPECT_EQ(world.getAt(Layer::Road, {2, 2}), nullptr);
  world.setAt(Layer::Road, {2, 3});  // autotiles its neighbours: must not touch freed memory
  EXPECT_EQ(world.getAt(Layer::Road, {2, 3})->type, "road-straight");
}

TEST_F(WorldMapTest, PickupsAndPlots) {
  Entity& pickup = world.addEntity("pickup-molotov", 0, 0);
  EXPECT_TRUE(pickup.isPickup);
  EXPECT_EQ(pickup.itemType, "molotov");
  EXPECT_EQ(pickup.respawnTime, 15);
  EXPECT_EQ(pickup.ammoCount, 3);

  Plot& p = world.addPlot({});
  EXPECT_EQ(p.name, "Lote Residencial 1");
  EXPECT_EQ(p.id.text.rfind("plot_", 0), 0u);
  p.x = 100;
  p.z = 100;
  p.ownerId = "7";
  // The default plot reaches 48 px each way: 100 + 48 = 148 and 100 - 48 = 52 are still inside,
  // 149 is not.
  EXPECT_EQ(world.getPlotAt(148, 52), &p);  // edges included
  EXPECT_EQ(world.getPlotAt(149, 100), nullptr);
  const std::string id = p.id.text;
  struct Case {
    std::string mode;
    std::string player;
    bool access;
  } cases[] = {{"private", "7", true},
               {"private", "8", false},
               {"public", "8", true},
               {"friends", "8", false},
               {"friends", "9", true}};
  world.addPlot({}).allowedPlayers = {"9"};  // a second plot does not interfere
  for (const auto& c : cases) {
    Plot* plot = const_cast<Plot*>(world.getPlotById(id));
    plot->accessMode = c.mode;
    plot->allowedPlayers = {"9"};
    EXPECT_EQ(world.canPlayerAccessPlot(id, c.player), c.access) << c.mode << c.player;
  }
  EXPECT_TRUE(world.canPlayerAccessPlot("nope", "8"));
  const auto corners = WorldMap::getPlotCorners(*world.getPlotById(id));
  EXPECT_EQ(corners[0], std::make_pair(52.0, 52.0));
  EXPECT_EQ(corners[2], std::make_pair(148.0, 148.0));
}

}  // namespace
}  // namespace tw::world
