/*
 * Checks what WorldScene::build makes of a map, a camera, a list of actors and the server time.
 * Tests register synthetic models, place entities, build a scene and then look items up by id or
 * type plus animation key. The assertions compare layer ranges, crops, sort depths and positions
 * in uprightItems, whose order is the draw order: a later item covers an earlier one. The scene
 * reflects its latest build, so tests that build again look their items up anew.
 */
#include "game/render/world_scene.h"

#include <gtest/gtest.h>

#include <numbers>

#include "common/clock.h"
#include "common/rng.h"
#include "game/render/camera.h"
#include "game/world/world_map.h"

namespace tw::render {
namespace {

// Makes a w × h stack of opaque layers. With canopyFrom at zero or more, the layers below it hold
// only a 3 × 3 post round the centre and the rest are full. For a 20 × 20 stack with canopyFrom
// 25, layers 0..24 fill x and y 9..11 and layers from 25 up fill all 20 × 20 pixels. The default
// of -1 makes each layer full.
std::shared_ptr<models::StackData> solidStack(int w, int h, int layers, int canopyFrom = -1) {
  auto s = std::make_shared<models::StackData>();
  s->width = w, s->height = h;
  for (int i = 0; i < layers; ++i) {
    models::Slice slice(w, h);
    const bool wide = canopyFrom < 0 || i >= canopyFrom;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (wide || (std::abs(x - w / 2) < 2 && std::abs(y - h / 2) < 2)) slice.at(x, y) = ~0u;
    s->slices.push_back(std::move(slice));
  }
  return s;
}

// World with three models and a 1280 × 720 camera centred on the origin. The clock and rng are
// declared before the world because its constructor takes them and members are initialised in
// declaration order.
struct SceneFixture : ::testing::Test {
  FakeClock clock;
  SeededRng rng{1};
  world::WorldMap world{clock, rng};
  Camera camera;
  WorldScene scene;

  SceneFixture() {
    world.registerModel("fire-station", solidStack(100, 60, 50), {.category = "building"});
    world.registerModel("oak-tree", solidStack(20, 20, 40, 25), {.category = "nature"});
    world.registerModel("human-character", solidStack(8, 4, 20), {.category = "character"});
    camera.resize(1280, 720);
    camera.jumpTo(0, 0);
    // Called once, after the size and position are set, so the builds of a test share the same
    // camera frame.
    camera.beginFrame();
  }
  // The ids decide the item names the tests look for: "me" is drawn as "local_player" and "other"
  // as "remote_other".
  Actor player(double x, double z, bool local = true) {
    Actor a;
    a.kind = local ? Actor::Kind::LocalPlayer : Actor::Kind::RemotePlayer;
    a.id = local ? "me" : "other";
    a.model = "human-character";
    a.x = x, a.z = z;
    return a;
  }
  // Returns the first match in draw order, or null. The animation key must match exactly, so
  // leaving it out finds only an item with no key: find("fire-station") passes over the "floor"
  // and "full_roof" parts.
  const RenderItem* find(std::string_view id, std::string_view animKey = {}) {
    for (const RenderItem* it : scene.uprightItems()) {
      if ((it->id == id || it->type == id) && it->animKey == animKey) return it;
    }
    return nullptr;
  }
  // Place in the draw order, 0 being drawn first. An item not in the list, null included, gives
  // the list's size.
  size_t indexOf(const RenderItem* item) {
    const auto& list = scene.uprightItems();
    return std::find(list.begin(), list.end(), item) - list.begin();
  }
};

// The station is 60 deep and centred on z = 0, so its footprint spans z -30..30. The local player
// at 40 stands clear in front and the remote one at -45 clear behind, so neither is inside.
TEST_F(SceneFixture, OutsideABuildingWallsRoofAndFacadeOrder) {
  world.addEntity("fire-station", 0, 0);
  // Behind the building (smaller depth) and in front of it, both on screen.
  scene.build(world, camera, {player(0, 40), player(0, -45, false)}, {});
  const RenderItem* walls = find("fire-station");
  const RenderItem* roof = find("fire-station", "full_roof");
  ASSERT_TRUE(walls && roof);
  // The end layer belongs to the range: walls up to 44 and a roof from 45 meet without a gap or a
  // shared layer.
  EXPECT_EQ(walls->sliceEnd, 44);
  EXPECT_EQ(roof->sliceStart, 45);
  const RenderItem* front = find("local_player");
  const RenderItem* back = find("remote_other");
  EXPECT_GT(indexOf(front), indexOf(roof));  // drawn over the facade
  EXPECT_LT(indexOf(back), indexOf(walls));  // hidden by it
  EXPECT_EQ(scene.inside().building, nullptr);
}

// The point (10, 5) lies inside the 100 × 60 footprint, which drops the roof and splits the rest
// into a floor and separately sorted wall cells.
TEST_F(SceneFixture, InsideTheRoofIsCutAway) {
  const world::Entity& station = world.addEntity("fire-station", 0, 0);
  scene.build(world, camera, {player(10, 5)}, {});
  EXPECT_EQ(scene.inside().building, &station);
  EXPECT_EQ(find("fire-station", "full_roof"), nullptr);
  const RenderItem* floor = find("fire-station", "floor");
  ASSERT_NE(floor, nullptr);
  // The floor takes a fixed key instead of a depth from its position, which puts it first in the
  // list, under whoever stands on it.
  EXPECT_EQ(floor->effectiveDepth, kFloorKey);
  EXPECT_EQ(indexOf(floor), 0u);
  const RenderItem* walls = find("fire-station", "walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->sliceStart, 4);
  EXPECT_EQ(walls->sliceEnd, 44);
  // The walls are cut into 16-px cells at their own depths; one of them casts the shadow.
  size_t cells = 0, casting = 0;
  // Each starts at the opposite extreme so that the first cell replaces it. A larger rotY is
  // nearer the viewer and drawn later.
  double nearest = -1e9, farthest = 1e9;
  for (const RenderItem* it : scene.uprightItems()) {
    // Only the wall cells carry a crop, so this passes over the player and the floor.
    if (it->type != "fire-station" || !it->hasCrop) continue;
    ++cells;
    casting += !it->noShadow;
    EXPECT_EQ(it->effectiveDepth, it->rotY);
    nearest = std::max(nearest, it->rotY);
    farthest = std::min(farthest, it->rotY);
  }
  // Partial cells count: 100 / 16 = 6.25 gives 7 columns and 60 / 16 = 3.75 gives 4 rows, 28 cells
  // in all.
  EXPECT_EQ(cells, 7u * 4);
  EXPECT_EQ(casting, 1u);
  EXPECT_NEAR(nearest, 30 - 6, 1e-9);  // the last row: pixels 48..59, centre 54 − 30
  // The first row covers pixels 0..15, so its centre is 8, less half the depth of 30: -22.
  EXPECT_NEAR(farthest, -30 + 8, 1e-9);
}

// An elevation of 36 puts the local player on the upper floor. The house is then drawn as
// ground-floor rooms up to layer 44, the slab at 45..46 and the upper walls at 47..88, ranges that
// follow on from each other.
TEST_F(SceneFixture, UpstairsInATwoStoreyHouse) {
  world.registerModel("tuscan-villa-estate", solidStack(100, 60, 96), {.category = "building"});
  world.addEntity("tuscan-villa-estate", 0, 0);
  Actor me = player(10, 5);
  me.elevation = 36;
  // Stands at z = 10, nearer the viewer than the local player at z = 5, but with no elevation set,
  // so it has to end up under the slab all the same.
  Actor below = player(-20, 10, false);
  scene.build(world, camera, {me, below}, {});
  ASSERT_TRUE(scene.inside().upperFloor);
  const RenderItem* slab = find("tuscan-villa-estate", "floor2");
  const RenderItem* rooms = find("tuscan-villa-estate", "floor1_under");
  ASSERT_TRUE(slab && rooms);
  EXPECT_EQ(slab->sliceStart, 45);
  EXPECT_EQ(slab->sliceEnd, 46);
  EXPECT_EQ(rooms->sliceEnd, 44);
  EXPECT_LT(indexOf(rooms), indexOf(slab));
  // Everything low on the ground floor sorts under the slab.
  EXPECT_LT(indexOf(find("remote_other")), indexOf(slab));
  const RenderItem* walls = find("tuscan-villa-estate", "walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->sliceStart, 47);
  EXPECT_EQ(walls->sliceEnd, 88);
}

// Each carriage runs its idle cycle with an offset made from its entity id, so the test has to
// undo that offset to know which frame to expect.
TEST_F(SceneFixture, StandingCarriageCyclesItsIdleFrames) {
  auto carriage = solidStack(20, 10, 8);
  for (int i = 0; i < 4; ++i) carriage->frameSets["idleFrames"].push_back(solidStack(20, 10, 8));
  world.registerModel("horse-drawn-carriage", carriage, {.category = "vehicle"});
  const world::Entity& e = world.addEntity("horse-drawn-carriage", 0, 0);
  // Taking this off the server time cancels the entity's own offset, so t alone picks the frame:
  // 450 ms each, four frames, and 1800 ms is back at frame 0.
  const double seed = std::abs(static_cast<double>(e.id) * 37);
  std::vector<std::string> keys;
  for (double t : {0.0, 450.0, 900.0, 1350.0, 1800.0}) {
    scene.build(world, camera, {}, {.serverTimeMs = t - seed});
    // The number of results so far is the expected step, read before the push: 0 at t = 0, then 1,
    // 2 and 3, and 4 % 4 = 0 at t = 1800.
    keys.push_back(find("horse-drawn-carriage", "horse_idle_" + std::to_string(keys.size() % 4))
                       ? "ok"
                       : "missing");
  }
  EXPECT_EQ(keys, std::vector<std::string>(5, "ok"));
}

// Looping scenery follows the server clock: the ferris wheel steps every 250 ms, the rest every
// 120 ms, and both wrap round their frames.
TEST_F(SceneFixture, LoopingSceneryStepsWithTheServerClock) {
  for (const char* type : {"pier-ferris-wheel", "wind-turbine"}) {
    auto model = solidStack(20, 10, 8);
    for (int i = 0; i < 3; ++i) model->frameSets["animFrames"].push_back(solidStack(20, 10, 8));
    world.registerModel(type, model, {.category = "props"});
    world.addEntity(type, 0, 0);
  }
  struct Case {
    double ms;
    int wheel, turbine;
  };
  // With three frames each, 249 ms is wheel step 0 and turbine step 2 (249 / 120 = 2.07). At 360
  // ms the turbine reaches step 3 and wraps to 0, and at 750 ms the wheel does the same while the
  // turbine is at step 6, again frame 0. The times 119 and 249 sit 1 ms before a change.
  for (const Case c : {Case{0, 0, 0}, Case{119, 0, 0}, Case{120, 0, 1}, Case{249, 0, 2},
                       Case{250, 1, 2}, Case{360, 1, 0}, Case{750, 0, 0}}) {
    SCOPED_TRACE(c.ms);
    scene.build(world, camera, {}, {.serverTimeMs = c.ms});
    EXPECT_NE(find("pier-ferris-wheel", "anim_" + std::to_string(c.wheel)), nullptr);
    EXPECT_NE(find("wind-turbine", "anim_" + std::to_string(c.turbine)), nullptr);
  }
}

// A vehicle someone drives is drawn once, as its driver, with the driver's heading; parked again
// it is drawn as itself.
TEST_F(SceneFixture, ADrivenVehicleIsDrawnOnlyAsItsDriver) {
  world.registerModel("taxi", solidStack(20, 10, 8), {.category = "vehicle"});
  world::Entity& taxi = world.addEntity("taxi", 40, 10, 135);
  // The driver id matches the id of the local actor, which is what ties the parked entity to the
  // player drawn in its place.
  taxi.driverId = "me";
  Actor me = player(40, 10);
  me.model = "taxi";
  me.angle = 135;
  scene.build(world, camera, {me}, {});
  ASSERT_NE(find("local_player"), nullptr);
  EXPECT_EQ(find("local_player")->type, "taxi");
  EXPECT_EQ(find("local_player")->angle, 135);
  // One item in all: the taxi entity adds none of its own beside the driver's.
  EXPECT_EQ(scene.uprightItems().size(), 1u);
  // The reference is to the entity in the map, so the next build sees the change. The player is
  // now on foot with a human model, and the only item of type "taxi" is the entity itself.
  taxi.driverId.reset();
  scene.build(world, camera, {player(0, 0)}, {});
  ASSERT_NE(find("taxi"), nullptr);
  EXPECT_EQ(find("taxi")->angle, 135);
}

// The player stands 2 px from the trunk's centre and slightly behind it (z 98 against 100). The
// tree splits at layer 25, where the fixture's oak widens from post to full canopy, so the leaves
// can sort over the actor separately from the trunk.
TEST_F(SceneFixture, TreeCanopyOverTheActorUnderIt) {
  world.addEntity("oak-tree", 100, 100);
  scene.build(world, camera, {player(102, 98)}, {});
  const RenderItem* trunk = find("oak-tree", "trunk");
  const RenderItem* canopy = find("oak-tree", "canopy");
  ASSERT_TRUE(trunk && canopy);
  EXPECT_EQ(trunk->sliceEnd, 24);
  EXPECT_EQ(canopy->sliceStart, 25);
  EXPECT_GT(indexOf(canopy), indexOf(find("local_player")));
  // Away from the tree it is one item again.
  scene.build(world, camera, {player(300, 0)}, {});
  EXPECT_NE(find("oak-tree"), nullptr);
  EXPECT_EQ(find("oak-tree", "canopy"), nullptr);
}

// The camera stays at the origin, so x = 5000 and x = 9000 are far outside the 1280 px wide view.
// The local player is exempt from culling, other actors and entities are not.
TEST_F(SceneFixture, CullingAndGridFollowTheWorld) {
  scene.build(world, camera, {player(5000, 0), player(5000, 0, false)}, {});
  EXPECT_NE(find("local_player"), nullptr);  // always drawn
  EXPECT_EQ(find("remote_other"), nullptr);  // far off the surface
  // Added after a build has already run: the next one must pick up the new entity.
  world.addEntity("oak-tree", 50, 0);
  scene.build(world, camera, {}, {});
  EXPECT_NE(find("oak-tree"), nullptr);
  world.addEntity("oak-tree", 9000, 0);
  scene.build(world, camera, {}, {});
  // Two trees are on the map by now, and only the one at x = 50 is listed.
  EXPECT_EQ(scene.uprightItems().size(), 1u);
}

// With no model registered the item has a null stack and takes its box from the entity's
// dimensions, so anything drawing items must expect a null stack.
TEST_F(SceneFixture, MissingArtStillGetsAnItemWithAFootprint) {
  world.addEntity("mystery-kiosk", 20, 20, 0, 1, std::nullopt, [](world::Entity& e) {
    e.dimensions = world::Dimensions{30, 20, 15};
  });
  scene.build(world, camera, {}, {});
  const RenderItem* box = find("mystery-kiosk");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->stack, nullptr);
  EXPECT_EQ(box->boxWidth, 30);
  EXPECT_EQ(box->boxLayers, 15);

  // A wall piece without dimensions covers its whole wall cell.
  world.addEntity("military-wall-straight", 64, 0, 0, 1, std::nullopt, [](world::Entity& e) {
    e.isWall = true;
    e.dimensions = world::Dimensions{0, 0, 0};
  });
  scene.build(world, camera, {}, {});
  const RenderItem* wall = find("military-wall-straight");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->boxWidth, world::WorldMap::kWallCell);
  EXPECT_EQ(wall->boxDepth, world::WorldMap::kWallCell);
}

// The footprint reaches 55 px to each side in x and 45 in z. So (50, 40) is still inside near the
// corner, and (58, 0) is 3 px outside.
TEST_F(SceneFixture, WalkInBuildingWithoutArtKeepsItsRulesAtItsOwnSize) {
  // No model registered: the entity's own 110 × 90 footprint decides who stands inside.
  const world::Entity& house =
      world.addEntity("modern-house", 0, 0, 0, 1, std::nullopt, [](world::Entity& e) {
        e.category = "building";
        e.dimensions = world::Dimensions{110, 90, 45};
      });
  struct Case {
    double x, z;
    bool inside;
  };
  // The outside case has to stay last: the wall and roof checks after the loop read the scene it
  // leaves behind, and those whole parts exist only when nobody is inside.
  for (const Case c : {Case{0, 0, true}, Case{50, 40, true}, Case{58, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
    scene.build(world, camera, {player(c.x, c.z)}, {});
    EXPECT_EQ(scene.inside().building, c.inside ? &house : nullptr);
    // Roof and floor exclude each other: the roof is listed only from outside, the floor only from
    // inside.
    EXPECT_EQ(find("modern-house", "full_roof") == nullptr, c.inside);
    EXPECT_EQ(find("modern-house", "floor") != nullptr, c.inside);
  }
  const RenderItem* walls = find("modern-house");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->sliceEnd, 31);
  EXPECT_EQ(find("modern-house", "full_roof")->sliceStart, 32);
}

// Two boats of the same model differ only in the tile under them. The one on water gets a height
// offset and two tilts that follow the server clock, the one on sand keeps its elevation of 2 and
// lies level.
TEST(IdleBoats, BobAndRockOnWaterOnly) {
  FakeClock clock;
  SeededRng rng{1};
  world::WorldMap world{clock, rng, 4, 4};  // ±32 px; west half water, east half sand
  for (int ty = 0; ty < 4; ++ty) {
    for (int tx = 0; tx < 4; ++tx) world.setTile(tx, ty, tx < 2 ? world::WATER : world::SAND);
  }
  Camera camera;
  camera.resize(1280, 720);
  camera.jumpTo(0, 0);
  camera.beginFrame();
  WorldScene scene;
  world.registerModel("speed-boat", solidStack(12, 6, 8), {.category = "vehicle"});
  for (double x : {-20.0, 20.0}) {
    world.addEntity("speed-boat", x, 0, 0, 1, std::nullopt,
                    [](world::Entity& e) { e.elevation = 2; });
  }
  // t = server seconds + 0.04·(x + z); the boat on water sits at (−20, 0).
  for (const double ms : {0.0, 500.0, 1300.0}) {
    SCOPED_TRACE(ms);
    scene.build(world, camera, {}, {.serverTimeMs = ms});
    ASSERT_EQ(scene.uprightItems().size(), 2u);
    for (const RenderItem* it : scene.uprightItems()) {
      // Both items have the same type, so the source entity's x tells them apart: tiles 0 and 1
      // are water and cover x below 0.
      const bool onWater = it->sourceEntity->x < 0;
      // The phase comes from the position: 0.04 · (-20 + 0) = -0.8. At 0 ms the height is 2 + 1.6
      // · sin(-1.76), about 0.43. Boats at different places are therefore out of step with each
      // other.
      const double t = ms / 1000 - 0.8;
      EXPECT_NEAR(it->elevation, 2 + (onWater ? 1.6 * std::sin(2.2 * t) : 0), 1e-9);
      EXPECT_NEAR(it->tiltRoll, onWater ? 4.2 * std::sin(1.8 * t) : 0, 1e-9);
      EXPECT_NEAR(it->tiltForward, onWater ? 2.2 * std::cos(1.4 * t) : 0, 1e-9);
    }
  }
}

// A set rotor angle swaps the model for one of its rotor frames; 50 selects frame 2 of the four.
// The key and the stack pointer are both checked, so the name and the art must agree.
TEST_F(SceneFixture, FlyingHelicopterDrawnOnItsRotorFrame) {
  auto heli = solidStack(20, 10, 6);
  for (int k = 0; k < 4; ++k) heli->frameSets["rotorFrames"].push_back(solidStack(20, 10, 6));
  world.registerModel("helicopter", heli, {.category = "aircraft"});
  Actor pilot = player(0, 0);
  pilot.model = "helicopter";
  pilot.rotorAngle = 50;
  scene.build(world, camera, {pilot}, {});
  const RenderItem* item = find("local_player", "rotor_2");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->stack, heli->frameSets["rotorFrames"][2].get());
  // Parked, with no rotor state: the model itself.
  pilot.rotorAngle.reset();
  scene.build(world, camera, {pilot}, {});
  ASSERT_NE(find("local_player"), nullptr);
  // The comparison is by address: the item refers to the very stack that was registered, not to a
  // copy.
  EXPECT_EQ(find("local_player")->stack, heli.get());
}

// A seated actor takes its depth from a seat close by, not from where it stands. The sitter at z =
// 14 would sort behind the bench at z = 20, and gets 20 + 0.5 instead so that it is drawn over it.
// The pose sets the elevation: 1.0 for sitting and 3.8 for lying.
TEST_F(SceneFixture, SeatedActorsSitOnAndInFrontOfTheirSeat) {
  world.registerModel("park-bench", solidStack(16, 6, 6), {.category = "props"});
  world.addEntity("park-bench", 0, 20);
  Actor sitting = player(0, 14);  // its own depth is behind the bench
  sitting.seated = true;
  sitting.pose = "sit";
  Actor lying = player(200, 0, false);
  lying.seated = true;
  lying.pose = "lay";
  scene.build(world, camera, {sitting, lying}, {});
  const RenderItem* me = find("local_player", "sit");
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->rotY, 20.5);
  EXPECT_EQ(me->elevation, 1.0);
  EXPECT_GT(indexOf(me), indexOf(find("park-bench")));
  const RenderItem* other = find("remote_other", "lay");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->elevation, 3.8);
  // At z = 0 the fallback depth is 0 + 12.5.
  EXPECT_EQ(other->rotY, 12.5);  // no seat near: just in front of itself
}

TEST_F(SceneFixture, PierDeckUnderSwimmersAndRailsAtTheirOwnLines) {
  world.registerModel("pier-deck-walkway", solidStack(80, 48, 14), {.category = "props"});
  world.addEntity("pier-deck-walkway", 0, 100);
  Actor swimmer = player(0, 100);
  swimmer.swimming = true;
  scene.build(world, camera, {swimmer}, {});
  const RenderItem* deck = find("pier-deck-walkway", "deck");
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->sliceEnd, 9);
  // A swimmer under the deck: the deck sorts in front of its south edge, over the swimmer.
  EXPECT_EQ(deck->rotY, 100 + 24 + 10);
  const RenderItem* north = find("pier-deck-walkway", "rail_n");
  const RenderItem* south = find("pier-deck-walkway", "rail_s");
  ASSERT_TRUE(north && south);
  EXPECT_TRUE(north->hasCrop);
  // The north rail is the upper half of the picture, 24 of its 48 rows.
  EXPECT_EQ(north->crop, (CropRect{0, 0, 80, 24}));
  EXPECT_NEAR(north->effectiveDepth, 100 - 19.5, 1e-9);
  EXPECT_NEAR(south->effectiveDepth, 100 + 19.5, 1e-9);
  // Nobody near: the deck sorts behind its north edge.
  scene.build(world, camera, {player(0, -200)}, {});
  // 100 - 24 is the north edge and another 24 goes behind it, giving 52, so the deck sorts before
  // things standing on it.
  EXPECT_EQ(find("pier-deck-walkway", "deck")->rotY, 100 - 24 - 24);
}

// Covers two independent rules in one scene: a field splits into turf and stands whose cutting
// depends on whether a player is on it, and a broken bush stays hidden until shortly before
// brokenUntil, then grows back.
TEST_F(SceneFixture, FieldsLieUnderActorsAndBrokenBushesRegrow) {
  world.registerModel("soccer-field", solidStack(60, 40, 4), {.category = "building"});
  world.registerModel("wild-bush", solidStack(10, 10, 8), {.category = "nature"});
  world.addEntity("soccer-field", 0, 0);
  world::Entity& bush = world.addEntity("wild-bush", 100, 0);
  bush.brokenUntil = 5000;
  scene.build(world, camera, {player(0, -10)}, {.serverTimeMs = 3000});
  const RenderItem* turf = find("soccer-field", "turf");
  ASSERT_NE(turf, nullptr);
  // Turf ends at layer 2 and the upper part starts at 3, so no layer is drawn twice.
  EXPECT_EQ(turf->sliceEnd, 2);
  EXPECT_EQ(indexOf(turf), 0u);
  EXPECT_EQ(find("soccer-field", "upper")->sliceStart, 3);
  // A player on the field: the stands are cut into 24-px cells (60 × 40: 3 × 2).
  const auto pieces = [&] {
    // Reads the scene when called, so the same lambda serves both builds below.
    std::vector<const RenderItem*> out;
    for (const RenderItem* it : scene.uprightItems()) {
      if (it->type == "soccer-field" && it->animKey != "turf") out.push_back(it);
    }
    return out;
  };
  EXPECT_EQ(pieces().size(), 6u);
  EXPECT_EQ(find("wild-bush"), nullptr);  // 2 s left: hidden
  scene.build(world, camera, {}, {.serverTimeMs = 4500});
  // Nobody near: a north and a south half, sorted at ±0.42 of the field's depth.
  const RenderItem* north = find("soccer-field", "stands_n");
  const RenderItem* south = find("soccer-field", "stands_s");
  ASSERT_TRUE(north && south);
  EXPECT_EQ(pieces().size(), 2u);
  // The two crops share the 40 rows evenly, 0..19 and 20..39, and the depths are 0.42 · 40 = 16.8
  // to either side of the centre.
  EXPECT_EQ(north->crop, (CropRect{0, 0, 60, 20}));
  EXPECT_EQ(south->crop, (CropRect{0, 20, 60, 20}));
  EXPECT_NEAR(north->effectiveDepth, -16.8, 1e-9);
  EXPECT_NEAR(south->effectiveDepth, 16.8, 1e-9);
  ASSERT_NE(find("wild-bush"), nullptr);
  // With 500 ms left the bush is halfway through its growth: sin(π / 4), about 0.707 of full size.
  EXPECT_NEAR(find("wild-bush")->scale, std::sin(0.5 * std::numbers::pi / 2), 1e-9);
}

// The three bush variants differ, so each bush shows which one it was drawn as.
TEST_F(SceneFixture, BushesDrawnAsTheVariantTheirPositionPicks) {
  // The plain model is registered as well, so a bush that fell back to it would show up in the
  // type and stack checks.
  world.registerModel("wild-bush", solidStack(10, 10, 8), {.category = "nature"});
  std::shared_ptr<models::StackData> variants[3];
  for (int v = 0; v < 3; ++v) {
    // Widths of 10, 11 and 12 px make the three stacks distinct.
    variants[v] = solidStack(10 + v, 10, 8);
    world.registerModel("wild-bush-v" + std::to_string(v), variants[v], {.category = "nature"});
  }
  // Positions whose variants the hash gives as 1, 0 and 2 (rounded coordinates count).
  const struct {
    double x, z;
    int variant;
  } bushes[] = {{0, 0, 1}, {10, 20, 0}, {-37.5, 12.5, 2}, {-0.5, -0.5, 1}, {2.5, -2.5, 0}};
  // The last argument is the entity's scale, which the item must carry over unchanged whichever
  // variant is picked.
  for (const auto& b : bushes) world.addEntity("wild-bush", b.x, b.z, 0, 1.2);
  scene.build(world, camera, {}, {});
  ASSERT_EQ(scene.uprightItems().size(), std::size(bushes));
  for (const RenderItem* it : scene.uprightItems()) {
    // The items come in draw order, not in the table's, so each is matched to its row by the
    // position of its source entity. The positions are stored and compared as given, before the
    // rounding used for the variant.
    const auto* b = std::find_if(std::begin(bushes), std::end(bushes), [&](const auto& b) {
      return b.x == it->sourceEntity->x && b.z == it->sourceEntity->z;
    });
    ASSERT_NE(b, std::end(bushes));
    SCOPED_TRACE(testing::Message() << b->x << "," << b->z);
    EXPECT_EQ(it->type, "wild-bush-v" + std::to_string(b->variant));
    EXPECT_EQ(it->stack, variants[b->variant].get());
    EXPECT_EQ(it->scale, 1.2);
  }
}

// In a car the local player's item keeps the player id but sets noTag, while a remote driver keeps
// the full tag. On a motorcycle there are two items, and the id moves from the vehicle to the
// rider so that it appears only once.
TEST_F(SceneFixture, TagsOverPlayersButNotOverTheLocalPlayersOwnVehicle) {
  world.registerModel("taxi", solidStack(20, 10, 8), {.category = "vehicle"});
  world.registerModel("chopper-motorcycle", solidStack(14, 6, 8), {.category = "vehicle"});
  // Only actors are built here, with no vehicle entities on the map. The remote one stands 60 px
  // aside, matching the on-foot cases.
  const auto driving = [&](bool local, std::string model, std::string rider = {}) {
    Actor a = player(local ? 0 : 60, 0, local);
    a.model = std::move(model);
    a.riderModel = std::move(rider);
    a.inVehicle = true;
    return a;
  };
  const struct {
    const char* name;
    Actor actor;
    const char* item;
    const char* tag;  // the item's tag player id
    bool noTag;       // the bubble only
  } cases[] = {
      {"local on foot", player(0, 0), "local_player", "me", false},
      {"remote on foot", player(60, 0, false), "remote_other", "other", false},
      {"local in a car", driving(true, "taxi"), "local_player", "me", true},
      {"remote in a car", driving(false, "taxi"), "remote_other", "other", false},
      {"local on a bike", driving(true, "chopper-motorcycle", "human-character"), "local_player",
       "", false},
      {"local rider", driving(true, "chopper-motorcycle", "human-character"), "local_rider", "me",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene.build(world, camera, {c.actor}, {});
    const RenderItem* it = nullptr;
    for (const RenderItem* i : scene.uprightItems()) {
      // Compares only the start of the id, whatever the animation key; if several items match, the
      // last in draw order is taken.
      if (i->id.starts_with(c.item)) it = i;
    }
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->tagPlayerId, c.tag);
    EXPECT_EQ(it->noTag, c.noTag);
  }
}

// A stadium roofed from layer 10: on its pitch the local player sees the stands up to layer 9,
// beside it the whole stands; a fan on a stadium chair sorts 26 in front of its own depth.
TEST_F(SceneFixture, CoveredStadiumStandsEndBelowTheRoofWhileInside) {
  auto stadium = solidStack(96, 72, 14);
  stadium->roofStartLayer = 10;
  world.registerModel("soccer-stadium", stadium, {.category = "building"});
  const world::Entity& e = world.addEntity("soccer-stadium", 0, 0);
  const auto stands = [&] {
    std::vector<const RenderItem*> out;
    for (const RenderItem* it : scene.uprightItems()) {
      if (it->type == "soccer-stadium" && it->animKey != "turf") out.push_back(it);
    }
    return out;
  };
  // The stadium reaches 48 px to each side, so x = 0 is on the pitch and x = 70 beside it. An end
  // layer of -1 means up to the top, and in this table it also marks the case where the player is
  // outside.
  const struct {
    const char* name;
    double x;
    int sliceEnd;
  } cases[] = {{"on the pitch", 0, 9}, {"beside it", 70, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene.build(world, camera, {player(c.x, 0)}, {});
    EXPECT_EQ(scene.inside().building, c.sliceEnd < 0 ? nullptr : &e);
    ASSERT_NE(find("soccer-stadium", "turf"), nullptr);
    // 96 / 24 = 4 columns and 72 / 24 = 3 rows. The cells are the same in both cases; only their
    // end layer changes.
    ASSERT_EQ(stands().size(), 4u * 3);  // 24-px cells of 96 × 72
    for (const RenderItem* it : stands()) {
      EXPECT_TRUE(it->hasCrop);
      EXPECT_EQ(it->sliceStart, 3);
      EXPECT_EQ(it->sliceEnd, c.sliceEnd);
    }
  }
  Actor fan = player(20, -30, false);
  fan.seated = true;
  // Marks a stadium chair, which gets its own depth offset: 26 here, against the 12.5 of a seated
  // actor with no seat near.
  fan.onStadiumSeat = true;
  fan.pose = "sit";
  fan.elevation = 10;
  scene.build(world, camera, {fan}, {});
  ASSERT_NE(find("remote_other", "sit"), nullptr);
  EXPECT_EQ(find("remote_other", "sit")->rotY, -30 + 26);
}

}  // namespace
}  // namespace tw::render
