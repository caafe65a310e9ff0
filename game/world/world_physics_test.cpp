#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/rng.h"
#include "game/world/world_map.h"

namespace tw::world {
namespace {

// A solid block: `layers` slices, every pixel opaque (or only the given rectangle).
std::shared_ptr<models::StackData> block(int w, int h, int layers, int x0 = 0, int y0 = 0,
                                         int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = w - 1;
  if (y1 < 0) y1 = h - 1;
  auto s = std::make_shared<models::StackData>();
  s->width = w;
  s->height = h;
  for (int z = 0; z < layers; ++z) {
    models::Slice slice(w, h);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) slice.at(x, y) = 0xFF808080;
    }
    s->slices.push_back(std::move(slice));
  }
  return s;
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.registerModel("kerb", block(20, 20, 2));
    world.registerModel("wall", block(20, 20, 10));
    world.registerModel("tower", block(40, 40, 20));
    world.registerModel("canopy", block(40, 40, 4));
    world.registerModel("traffic-barrier-gate", block(80, 32, 6, 0, 0, 0, 0));
  }
  PhysicsResult query(double x, double z, std::string_view mode = "character", double elev = 0,
                      double radius = 1.2) {
    return world.queryWorldPhysicsAt(PhysicsQuery{
        .x = x, .z = z, .playerRadius = radius, .playerMode = mode, .currentElevation = elev});
  }
  FakeClock clock{0};
  FakeRng rng{{0.3}};
  WorldMap world{clock, rng};
};

TEST_F(PhysicsTest, CharacterStepsOntoAKerbAndIsStoppedByAWall) {
  world.addEntity("kerb", 0, 0);
  world.addEntity("wall", 100, 0);
  const PhysicsResult onKerb = query(0, 0);
  EXPECT_FALSE(onKerb.isBlocked);
  EXPECT_EQ(onKerb.elevation, 2);
  EXPECT_EQ(onKerb.structureHeight, 10);  // the wall shares the kerb's grid cell

  const PhysicsResult atWall = query(89.5, 0);  // just west of the wall's west face (x = 90)
  EXPECT_TRUE(atWall.isBlocked);
  EXPECT_LT(atWall.normalX, 0);  // pushes back out, to the west
  EXPECT_NEAR(atWall.normalZ, 0, 1e-9);
  EXPECT_FALSE(query(80, 0).isBlocked);
}

TEST_F(PhysicsTest, OnlyWhatTheBodyReachesBlocks) {
  // A canopy floating 25 layers up is ignored; a 4-layer slab under a tall body is a step.
  world.addEntity("canopy", 0, 0, 0, 1, std::nullopt, [](Entity& e) { e.elevation = 25; });
  EXPECT_FALSE(query(0, 0).isBlocked);
  EXPECT_EQ(query(0, 0).elevation, 0);
  // Layers above the scan depth never block ground movement.
  auto tall = block(20, 20, 30);
  tall->scanDepth = 4;
  world.registerModel("tall-thin", tall);
  world.addEntity("tall-thin", 300, 0);
  EXPECT_FALSE(query(289.5, 0).isBlocked);
}

TEST_F(PhysicsTest, BarrierGateArmFollowsItsState) {
  Entity& gate = world.addEntity("traffic-barrier-gate", 0, 0);
  gate.armProgress = 0.0;
  // Model pixel (44, 16) is on the arm; the stack centre is (40, 16).
  EXPECT_TRUE(query(4, 0, "vehicle", 0, 3).isBlocked);
  gate.armProgress = 0.5;
  EXPECT_FALSE(query(4, 0, "vehicle", 0, 3).isBlocked);
  // The cabinet (pixels 9-19) blocks in either state.
  EXPECT_TRUE(query(-26, 0, "vehicle", 0, 3).isBlocked);
  gate.armProgress = 0.0;
  gate.isOpen = false;
  const PhysicsResult r = query(-26, 0, "character");
  EXPECT_TRUE(r.isBlocked);
}

TEST_F(PhysicsTest, AircraftPassOverAndLandOnRoofs) {
  world.addEntity("tower", 0, 0);
  EXPECT_FALSE(query(0, 0, "helicopter", 30).isBlocked);
  const PhysicsResult landing = query(0, 0, "helicopter", 19.6);
  EXPECT_EQ(landing.elevation, 20);
  EXPECT_FALSE(landing.isBlocked);
  EXPECT_TRUE(query(-19.5, 0, "helicopter", 10).isBlocked);  // flying into its side
}

TEST_F(PhysicsTest, GroundVehiclesAreClampedToLowElevation) {
  world.addEntity("wall", 100, 0);
  world.addEntity("kerb", 0, 0);
  // At elevation 10 a car is tested as if at 4.5: the 10-layer wall still stops it.
  EXPECT_TRUE(query(89.5, 0, "cyber-car", 10).isBlocked);
  EXPECT_EQ(query(0, 0, "cyber-car", 10).elevation, 2);  // surface from the step map only
}

TEST_F(PhysicsTest, VoxelHitsAndTopSurfaces) {
  world.addEntity("wall", 100, 0, 0, 1, 42);
  const auto ground = world.checkVoxelCollision(500, 500, 0);
  ASSERT_TRUE(ground);
  EXPECT_TRUE(ground->isTop);
  EXPECT_TRUE(ground->entityId.empty());
  const auto hit = world.checkVoxelCollision(100, 0, 9);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->entityId, "42");
  EXPECT_TRUE(hit->isTop);
  EXPECT_FALSE(world.checkVoxelCollision(100, 0, 12));
  EXPECT_FALSE(world.checkVoxelCollision(100, 0, 5, "42"));  // ignored entity

  BuildBudget none{0};
  EXPECT_EQ(world.getTopSurfaceAt(100, 0, &none).z, 0);  // not built and no budget
  BuildBudget one{1};
  const TopSurface top = world.getTopSurfaceAt(100, 0, &one);
  EXPECT_EQ(top.z, 10);
  EXPECT_EQ(top.entity->id, 42);
  EXPECT_EQ(one.builds, 0);
  EXPECT_EQ(world.getTopSurfaceAt(100, 0, &none).z, 10);  // built maps cost nothing
}

TEST_F(PhysicsTest, CollisionGridFollowsMovesAndRemovals) {
  Entity& wall = world.addEntity("wall", 100, 0);
  EXPECT_EQ(world.getCollidablesNear(100, 0, 5).size(), 1u);
  wall.x = 1000;
  world.notifyEntityMoved(&wall);
  EXPECT_TRUE(world.getCollidablesNear(100, 0, 5).empty());
  EXPECT_EQ(world.getCollidablesNear(1000, 0, 5).size(), 1u);
  world.removeEntity(wall.idText());
  EXPECT_TRUE(world.getCollidablesNear(1000, 0, 5).empty());
}

TEST_F(PhysicsTest, TrafficAndPedestriansBlockCharacters) {
  world.registerModel("cyber-car", block(30, 16, 8), {.category = "vehicle"});
  world.trafficBodies = [] { return std::vector<MovingBody>{{.id = "t1", .type = "cyber-car"}}; };
  world.pedestrianBodies = [] {
    return std::vector<MovingBody>{{.id = "p1", .type = "npc", .x = 200, .z = 0}};
  };
  EXPECT_TRUE(query(0, 0).isBlocked);
  const PhysicsResult nearPed = query(197, 0);
  EXPECT_TRUE(nearPed.isBlocked);
  EXPECT_LT(nearPed.normalX, 0);
  EXPECT_FALSE(query(190, 0).isBlocked);
  EXPECT_FALSE(query(197, 0, "vehicle").isBlocked);  // pedestrians only stop people
}

}  // namespace
}  // namespace tw::world
