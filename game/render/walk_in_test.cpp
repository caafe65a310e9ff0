/*
 * Checks the walk-in rules mostly through tables of cases, with bare BuildingModel values and
 * entities that carry nothing but a placement. Many cases sit right on a threshold, so a changed
 * constant or comparison shows up here. Two tests go through a real WorldMap instead, to cover
 * what BuildingModel::of takes from a registered model and when ClosedRoofList rebuilds. The last
 * one draws a small tree to find its canopy.
 */
#include "game/render/walk_in.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/rng.h"
#include "game/world/world_map.h"

namespace tw::render {
namespace {

// The default size matches BuildingModel's own. Storeys and areas stay unset, so the id and the
// optional roof start decide; the id is a view and must outlive the model, as a literal does.
BuildingModel model(std::string_view id, double w = 160, double h = 144,
                    std::optional<int> roofStart = std::nullopt) {
  return {.id = id, .category = "building", .roofStartLayer = roofStart, .width = w, .height = h};
}

TEST(WalkIn, WhichModelsAreWalkInAndRoofed) {
  struct Case {
    BuildingModel m;
    bool walkIn, roofed;
  };
  // The pier declares a roof at 10 and must still be refused, which holds only while the pier test
  // comes first. The two warehouses differ in nothing that matters but the roof start.
  const Case cases[] = {
      {model("fire-station-2"), true, true},
      {model("clothing-store-interior"), true, false},
      {model("furnished-house"), true, false},
      {model("furnished-house-roof"), true, true},
      {model("pier-deck-beach", 1, 1, 10), false, false},
      {model("custom-warehouse", 1, 1, 30), true, true},  // declares its roof
      {model("custom-warehouse"), false, false},
      {model("beach-gazebo"), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isWalkInModel(c.m), c.walkIn) << c.m.id;
    EXPECT_EQ(isRoofedModel(c.m), c.roofed) << c.m.id;
  }
}

TEST(WalkIn, WallLimitsByFamilyStoreyAndElevation) {
  struct Case {
    BuildingModel m;
    bool inside, upper;
    double elevation;
    int limit;
  };
  // No case has storeys, so these reach the family numbers or the default: a shed with its roof at
  // 20 gives 19, without one 27. The hospital and the rig are tried on both sides of a step, 41
  // and 42, 39 and 40.
  const Case cases[] = {
      {model("plain-shed", 1, 1, 20), false, false, 0, 19},
      {model("plain-shed"), false, false, 0, 27},
      {model("beach-gazebo"), true, false, 0, 22},
      {model("fire-station"), true, false, 0, 44},
      {model("airport-hangar-big"), true, false, 0, 66},
      {model("tuscan-villa-estate"), true, false, 0, 44},
      {model("tuscan-villa-estate"), true, true, 40, 88},
      {model("tuscan-villa-estate"), false, false, 0, 88},
      {model("l-mansion-roof"), true, false, 0, 28},
      {model("l-mansion-roof"), true, true, 36, 54},
      {model("central-hospital"), true, false, 41, 44},
      {model("central-hospital"), true, false, 42, 90},
      {model("central-hospital"), true, false, 134, 156},
      {model("central-hospital"), false, false, 0, 136},
      {model("oil-rig"), true, false, 39, 36},
      {model("oil-rig"), true, false, 40, 66},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wallSliceLimit(c.m, c.inside, c.upper, c.elevation), c.limit)
        << c.m.id << " elevation " << c.elevation;
  }
}

TEST(WalkIn, ActiveStoreyCeilingWins) {
  // Each storey is a name, a start layer and a ceiling layer. The last leaves both at 0, so its
  // start is derived and it offers no ceiling.
  const std::vector<models::Floor> floors = {{"ground", 0, 30}, {"first", 30, 70}, {"roof", 0, 0}};
  BuildingModel m = model("fire-station");
  m.floors = &floors;
  EXPECT_EQ(wallSliceLimit(m, true, false, 0), 30);
  // One short of 30 - 3, so the ground floor is still the active storey.
  EXPECT_EQ(wallSliceLimit(m, true, false, 26), 30);
  EXPECT_EQ(wallSliceLimit(m, true, false, 27), 70);  // 30 − 3 reached
  // The third storey starts at 20 × 2 = 40 and gives no ceiling: the family limit holds.
  EXPECT_EQ(wallSliceLimit(m, true, false, 37), 44);
  // The same elevation from outside ignores the storeys and gives the fire station's 44.
  EXPECT_EQ(wallSliceLimit(m, false, false, 27), 44);
}

// The type is left unset because isInsideBuilding takes the rules from the model and only the
// placement from the entity.
world::Entity building(double x, double z, double angle = 0, double scale = 1) {
  world::Entity e;
  e.x = x, e.z = z, e.angle = angle, e.scale = scale;
  return e;
}

TEST(WalkIn, InsideTests) {
  struct Case {
    const char* name;
    BuildingModel m;
    world::Entity e;
    PlayerView player;
    bool inside;
  };
  // The players are x, z, elevation and flying. The turned building is 40 deep, so z = 70 would
  // miss it; turned by 90 the point becomes x = -70, within 76. At scale 2, x = 150 becomes 75 and
  // just fits. The shop's door box holds z = 80 for x up to 18, which lets in 5 but not 40.
  // Elevation 55 is exactly the ceiling and already outside.
  const Case cases[] = {
      {"shop door counts", model("clothing-store"), building(0, 0), {5, 80, 0}, true},
      {"beside the shop door", model("clothing-store"), building(0, 0), {40, 80, 0}, false},
      {"market door", model("cyber-market"), building(0, 0), {0, 50, 0}, true},
      {"inside the default footprint",
       model("fire-station"),
       building(100, 100),
       {170, 160, 0},
       true},
      {"5 px outside the footprint", model("fire-station"), building(0, 0), {85, 0, 0}, false},
      {"turned building", model("fire-station", 160, 40), building(0, 0, 90), {0, 70, 0}, true},
      {"scaled building", model("fire-station"), building(0, 0, 0, 2), {150, 0, 0}, true},
      {"roofless interior model",
       model("clothing-store-interior"),
       building(0, 0),
       {0, 0, 0},
       false},
      {"above the cutaway ceiling", model("fire-station"), building(0, 0), {0, 0, 55}, false},
      {"hospital is taller", model("central-hospital"), building(0, 0), {0, 0, 120}, true},
      {"helicopter over a house",
       model("modern-house-roof"),
       building(0, 0),
       {0, 0, 7, true},
       false},
      {"helicopter taxiing into a hangar",
       model("airport-hangar"),
       building(0, 0),
       {0, 0, 7, true},
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isInsideBuilding(c.m, c.e, c.player), c.inside) << c.name;
  }
}

// An L-shaped home: the main wing along the north, the arm down the west side, the yard in the
// notch to the south-east, the front door on the north wall.
TEST(WalkIn, InsideAnLFollowsItsPlan) {
  // Bounds are x, x, z, z. The wings meet at z = 4, and the notch is what remains of the 130 × 110
  // footprint east of x = -12 and south of z = 4.
  const std::vector<models::AreaRect> rooms = {{-60, 60, -50, 4}, {-60, -12, 4, 50}};
  const std::vector<models::AreaRect> doors = {{-28, -13, -58, -50}};
  BuildingModel l = model("abandoned-l-house", 130, 110);
  l.insideArea = &rooms;
  l.doorApproaches = &doors;
  struct Case {
    const char* name;
    world::Entity e;
    PlayerView player;
    bool inside;
  };
  // The turned and scaled cases repeat the plain points. Around (100, 100) at 90 degrees, (130,
  // 70) becomes (30, 30) in the notch and (130, 136) becomes (-36, 30) in the arm; at scale 2,
  // (-72, 60) halves to the same spot. The step at z = -55 is outside the rooms and passes through
  // the door rectangle alone.
  const Case cases[] = {
      {"in the main wing", building(0, 0), {20, -20, 0}, true},
      {"in the L's arm", building(0, 0), {-36, 30, 0}, true},
      {"in the notch", building(0, 0), {30, 30, 0}, false},
      {"in the notch's corner by the arm", building(0, 0), {-8, 48, 0}, false},
      {"on the front door's step", building(0, 0), {-20, -55, 0}, true},
      {"in front of the wall beside the door", building(0, 0), {20, -55, 0}, false},
      {"in the notch of a turned house", building(100, 100, 90), {130, 70, 0}, false},
      {"in the arm of a turned house", building(100, 100, 90), {130, 136, 0}, true},
      {"in the arm of a scaled house", building(0, 0, 0, 2), {-72, 60, 0}, true},
      {"in the notch of a scaled house", building(0, 0, 0, 2), {60, 60, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isInsideBuilding(l, c.e, c.player), c.inside) << c.name;
  }
  // What stands in the notch is under the open sky; the footprint rule would have hidden it.
  EXPECT_FALSE(underRoof(l, {30, 30}));
  EXPECT_TRUE(underRoof(l, {-36, 30}));
  EXPECT_FALSE(underRoof(l, {-20, -55}));  // a door's step is not under the roof
  // The same notch point with no inside area falls back to the footprint, 65 by 55 from the
  // centre, and is covered.
  EXPECT_TRUE(underRoof(model("abandoned-l-house", 130, 110), {30, 30}));
}

// The registry hands the renderer the inside area given at registration.
TEST(WalkIn, InsideAreaComesFromTheMetadata) {
  FakeClock clock;
  SeededRng rng(1);
  world::WorldMap world(clock, rng);
  auto stack = std::make_shared<models::StackData>();
  stack->width = 130;
  stack->height = 110;
  // Both models share this stack, so the inside area is the only difference that can separate
  // their results at (30, 30).
  stack->roofStartLayer = 45;
  models::ModelMetadata meta{.category = "building"};
  meta.insideArea = {{-60, 60, -50, 4}, {-60, -12, 4, 50}};
  world.registerModel("abandoned-l-house", stack, meta);
  world.registerModel("fire-station", stack, {.category = "building"});
  world.addEntity("abandoned-l-house", 0, 0);
  const BuildingModel l = BuildingModel::of(*world.getModel("abandoned-l-house"));
  ASSERT_NE(l.insideArea, nullptr);
  EXPECT_FALSE(isInsideBuilding(l, *world.entities()[0], {30, 30, 0}));
  EXPECT_TRUE(isInsideBuilding(l, *world.entities()[0], {-36, 30, 0}));
  const BuildingModel plain = BuildingModel::of(*world.getModel("fire-station"));
  EXPECT_EQ(plain.insideArea, nullptr);
  // The L house's entity serves here too, as only its position, angle and scale are read.
  EXPECT_TRUE(isInsideBuilding(plain, *world.entities()[0], {30, 30, 0}));
}

TEST(WalkIn, ClosedRoofListFollowsTheEntityVersion) {
  FakeClock clock;
  SeededRng rng(1);
  world::WorldMap world(clock, rng);
  auto stack = std::make_shared<models::StackData>();
  stack->width = 100;
  stack->height = 100;
  world.registerModel("fire-station", stack, {.category = "building"});
  // Given a model of its own so that the gazebo is left out by its type, not for want of art.
  world.registerModel("beach-gazebo", stack, {.category = "building"});
  world.addEntity("fire-station", 0, 0);
  world.addEntity("beach-gazebo", 300, 0);
  ClosedRoofList list;
  ASSERT_EQ(list.get(world).size(), 1u);
  // The diagonal of 141.4 times 0.65 is 91.9, rounded up to 92, plus 60 makes 152.
  EXPECT_EQ(list.get(world)[0].reach, std::ceil(std::hypot(100, 100) * 0.65) + 60);
  // Same count, different buildings: the list follows the world's version, not its length.
  const std::string id = world.entities()[0]->idText();
  world.removeEntity(id);
  world.addEntity("beach-gazebo", 0, 0);
  // The world again holds two entities, both gazebos now, so a list keyed on the count would still
  // return the removed station.
  EXPECT_TRUE(list.get(world).empty());
}

TEST(WalkIn, CanopyStartsWhereTheTreeWidens) {
  models::StackData tree;
  tree.width = tree.height = 9;
  for (int i = 0; i < 40; ++i) {
    models::Slice s(9, 9);
    // Layers 0 to 29 have one pixel at the centre, and from 30 on the full 9 × 9, or 81. With a
    // trunk of 1 the canopy needs more than 3.
    const int r = i < 30 ? 0 : 4;
    for (int y = 4 - r; y <= 4 + r; ++y)
      for (int x = 4 - r; x <= 4 + r; ++x) s.at(x, y) = 0xff00ff00;
    tree.slices.push_back(s);
  }
  EXPECT_EQ(canopyStartLayer(tree), 30);
  // Copied out first, because the resize below drops layer 35.
  const models::StackSlice wide = tree.slices[35];
  tree.slices.resize(10);
  // The tree now widens at layer 5, which the minimum lifts to 22, past the end of this ten-layer
  // stack.
  for (int i = 5; i < 10; ++i) tree.slices[i] = wide;
  EXPECT_EQ(canopyStartLayer(tree), 22);  // never below 22
}

}  // namespace
}  // namespace tw::render
