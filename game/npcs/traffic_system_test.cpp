/*
 * Checks a TrafficSystem from outside: spawning and the fleet limit, how vehicle ids are
 * remembered, the siren, gate and train queries, and the probes along a route. The tests build
 * small worlds from a row of road cells, sometimes with a crossing column, and a fake random
 * source, so positions can be worked out by hand. Each test makes its own world and system, so no
 * state passes between them. Only the dead-end test steps time; the others query the system right
 * after placing things in the world.
 */
#include "game/npcs/traffic_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/rng.h"
#include "game/npcs/traffic_fixture.h"
#include "game/npcs/traffic_test_util.h"

namespace tw::npcs {
namespace {

using testing::runFor;
using testing::spawnRouted;

// A straight east-west road of cells -4 to 4 in row 0 with a system on it. Tests change `world`
// after construction and the system sees it, so the world has to outlive `sys`; the member order
// takes care of that on destruction.
struct Road {
  ListTrafficWorld world;
  FakeRng rng{{0.5}};
  std::unique_ptr<TrafficSystem> sys;
  explicit Road(TrafficSystem::Options options = {}) {
    testing::addRow(world, 0, -4, 4);
    sys = std::make_unique<TrafficSystem>(world, rng, options);
  }
};

TEST(TrafficSystem, SpawnsAtTheInPointFacingTheRoute) {
  Road r;
  TrafficVehicle* v = r.sys->spawnVehicle("bus", {}, 1, 0, Port::W);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->id, "traffic_1");
  EXPECT_EQ(v->driverNpcId, "npc-drv-traffic_1");
  // Cell 1 has its centre at x = 160, and its west edge, where the bus enters, lies 80 px before
  // that.
  EXPECT_DOUBLE_EQ(v->x, 160 - 80);
  EXPECT_DOUBLE_EQ(v->y, 34);
  EXPECT_NEAR(v->angle, 0, 1e-9);
  EXPECT_DOUBLE_EQ(v->maxSpeed, 42);
  EXPECT_DOUBLE_EQ(v->speed, 0.7 * 42);
  EXPECT_DOUBLE_EQ(v->dims.length, 80);
  // Players' body queries see it where it stands.
  const auto bodies = r.sys->movingBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].type, "bus");
  EXPECT_DOUBLE_EQ(bodies[0].z, 34);
  // No road, or the spot taken: nothing.
  EXPECT_EQ(r.sys->spawnVehicle("bus", {}, 1, 1, Port::W), nullptr);
  // The bus still stands at this in point. The opposite lane of the same cell, entered from the
  // east, is free, so the next spawn works.
  EXPECT_EQ(r.sys->spawnVehicle("taxi", {}, 1, 0, Port::W), nullptr);
  EXPECT_NE(r.sys->spawnVehicle("taxi", {}, 1, 0, Port::E), nullptr);
}

TEST(TrafficSystem, FleetLimitAndTheTaxi) {
  Road r({.maxVehicles = 2});
  EXPECT_NE(r.sys->spawnVehicle("taxi", {}, -3, 0, Port::W), nullptr);
  EXPECT_NE(r.sys->spawnVehicle("taxi", {}, -1, 0, Port::W), nullptr);
  // The spot itself is free here; the limit of two is what refuses the third car.
  EXPECT_EQ(r.sys->spawnVehicle("taxi", {}, 1, 0, Port::W), nullptr);
  // This taxi is spawned through its own call and comes on top of the full fleet.
  TrafficVehicle* taxi = r.sys->spawnDodivAdudTaxi(3, 0, Port::W);
  ASSERT_NE(taxi, nullptr);
  EXPECT_TRUE(taxi->isDodivAdudTaxi);
  EXPECT_DOUBLE_EQ(taxi->maxSpeed, 64);
  EXPECT_EQ(taxi->type, "taxi");
  // rfind with position 0 can match only at the start, so this tests the prefix whatever follows
  // it.
  EXPECT_EQ(taxi->id.rfind("cyber_taxi_", 0), 0u);
  EXPECT_EQ(taxi->driverNpcModel, "npc-taxi-driver");
}

TEST(TrafficSystem, DestroyedAndRetiredIdsNeverComeBack) {
  Road r;
  ASSERT_NE(r.sys->spawnVehicle("taxi", "traffic_7", -3, 0, Port::W), nullptr);
  ASSERT_NE(r.sys->spawnVehicle("taxi", "traffic_8", 0, 0, Port::W), nullptr);
  EXPECT_TRUE(r.sys->removeVehicle("traffic_7"));
  EXPECT_TRUE(r.sys->retireVehicle("traffic_8"));
  // A second removal finds no vehicle and reports false, although the id is still remembered as
  // destroyed.
  EXPECT_FALSE(r.sys->removeVehicle("traffic_7"));
  EXPECT_TRUE(r.sys->vehicles().empty());
  EXPECT_TRUE(r.sys->isVehicleDestroyed("traffic_7"));
  EXPECT_TRUE(r.sys->isVehicleRetired("traffic_8"));
  EXPECT_EQ(r.sys->spawnVehicle("taxi", "traffic_7", -3, 0, Port::W), nullptr);
  EXPECT_EQ(r.sys->spawnVehicle("taxi", "traffic_8", -3, 0, Port::W), nullptr);
  // Clearing the system does not clear its memory of retired ids, so traffic_8 stays refused even
  // with an empty fleet.
  r.sys->clear();
  EXPECT_EQ(r.sys->spawnVehicle("taxi", "traffic_8", -3, 0, Port::W), nullptr);

  // A car taken out to be placed elsewhere is not remembered.
  ASSERT_NE(r.sys->spawnVehicle("taxi", "traffic_9", 0, 0, Port::W), nullptr);
  EXPECT_TRUE(r.sys->dropVehicle("traffic_9"));
  EXPECT_FALSE(r.sys->dropVehicle("traffic_9"));
  EXPECT_TRUE(r.sys->vehicles().empty());
  EXPECT_FALSE(r.sys->isVehicleDestroyed("traffic_9"));
  EXPECT_NE(r.sys->spawnVehicle("taxi", "traffic_9", 0, 0, Port::W), nullptr);
}

TEST(TrafficSystem, AVehicleWithNowhereToGoIsReportedFinished) {
  // The end of a road whose route leads on east where there is none, and no room to turn: the
  // opposite lane is blocked.
  ListTrafficWorld world;
  world.roads = {{-1, 0}, {0, 0}};
  // The eastbound lane at y = 34 is open up to x = 30. A left half circle leads to smaller y and
  // comes under 10 well before it is complete.
  world.blocked = [](double x, double y, double) { return x > 30 || y < 10; };
  FakeRng rng({0.5});
  TrafficSystem sys(world, rng);
  TrafficVehicle* v = spawnRouted(sys, "classic-sedan", "v", 0, 0, Port::W, Port::E);
  ASSERT_NE(v, nullptr);
  std::vector<std::string> finished;
  sys.onVehicleFinished = [&](const TrafficVehicle& f) { finished.push_back(f.id); };
  // Ten seconds are about 200 steps. The expected list has a single entry, so the callback must
  // not fire again on later steps.
  runFor(sys, 10);
  EXPECT_EQ(finished, std::vector<std::string>{"v"});
  EXPECT_TRUE(sys.vehicles().empty());
}

TEST(TrafficSystem, SirensNearAPoint) {
  Road r;
  TrafficVehicle* police = r.sys->spawnVehicle("police-car", "p", 0, 0, Port::W);
  ASSERT_NE(police, nullptr);
  police->isSirenActive = true;
  r.world.sirens.push_back({"player-9", 300, 0, 80, 0, "ambulance"});
  const auto all = r.sys->getNearbyEmergencySirens(0, 0, 400);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, "p");
  EXPECT_NEAR(all[0].dist, std::hypot(-80, 34), 1e-9);
  EXPECT_EQ(all[1].vehicleType, "ambulance");
  // The police car is about 87 px away and stays in range; the ambulance is found within 400 px
  // but not within 240.
  EXPECT_EQ(r.sys->getNearbyEmergencySirens(0, 0, 240).size(), 1u);
  // The fourth argument leaves out one id, which lets a vehicle with a siren ask about the others
  // without finding itself.
  EXPECT_TRUE(r.sys->getNearbyEmergencySirens(0, 0, 240, "p").empty());
}

TEST(TrafficSystem, GateArmAndTrainQueries) {
  Road r;
  BarrierGateInfo gate;
  gate.x = 0;
  gate.y = 0;
  gate.angle = 270;  // the arm reaches from 20 px north to 58 px south of the gate
  gate.isOpen = false;
  r.world.gates.push_back(gate);
  struct Case {
    double x1, y1, x2, y2;
    bool blocked;
  };
  const Case gates[] = {
      {-50, 34, 50, 34, true},    // across the arm
      {-50, 30, -25, 30, false},  // 25 px short of it
      {-40, 30, -20, 30, true},   // within 24 px
      {-50, 90, 50, 90, false},   // beyond its tip
  };
  // The segment is the path of a moving body, so coming within 24 px of the arm counts as blocked
  // even without crossing it.
  for (const Case& c : gates) {
    EXPECT_EQ(r.sys->isBlockedByBarrierGate(c.x1, c.y1, c.x2, c.y2), c.blocked)
        << c.x1 << "," << c.y1;
  }
  r.world.gates[0].isOpen = true;
  EXPECT_FALSE(r.sys->isBlockedByBarrierGate(-50, 34, 50, 34));

  r.world.train.push_back({0, 0, 90, 74, 28});      // a locomotive lying north-south
  EXPECT_TRUE(r.sys->isBlockedByTrain(0, 40, 5));   // 3 px past its end
  EXPECT_TRUE(r.sys->isBlockedByTrain(30, 0, 24));  // 16 px beside its side
  // The side is 14 px from the axis, so this point is 40 - 14 = 26 px away, just over the 24 px
  // asked for.
  EXPECT_FALSE(r.sys->isBlockedByTrain(40, 0, 24));
}

TEST(TrafficSystem, ExitClearAndTheOncomingCorridor) {
  // A crossroads at (0, 0).
  ListTrafficWorld world;
  testing::addRow(world, 0, -3, 3);
  testing::addColumn(world, 0, -3, 3);
  FakeRng rng({0.5});
  TrafficSystem sys(world, rng);
  // Northbound from the cell south of the crossroads, so the vehicle faces the junction and drives
  // in the lane at x = 34.
  TrafficVehicle* v = spawnRouted(sys, "classic-sedan", "v", 0, 1, Port::S, Port::N);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(sys.isExitClear(0, 0, Port::E, "v"));
  // A car standing just beyond the east exit, in the eastbound lane.
  ASSERT_NE(spawnRouted(sys, "classic-sedan", "e", 1, 0, Port::W, Port::E), nullptr);
  // Its in point is x = 80, so this puts it at x = 140, a standing obstacle on the far side of the
  // exit.
  sys.find("e")->x += 60;
  EXPECT_FALSE(sys.isExitClear(0, 0, Port::E, "v"));
  EXPECT_TRUE(sys.isExitClear(0, 0, Port::W, "v"));
  // No road beyond: never clear.
  EXPECT_FALSE(sys.isExitClear(0, 3, Port::S, "v"));

  EXPECT_TRUE(sys.isOncomingCorridorClear(*v, 200));
  world.playerList.push_back({});
  world.playerList[0].id = "walker";
  // Two lane offsets of 34 px to the left is the middle of the oncoming lane. At 150 px ahead the
  // walker lies inside a 200 px corridor but outside a 50 px one.
  world.playerList[0].x = v->x - 68;
  world.playerList[0].y = v->y - 150;
  EXPECT_FALSE(sys.isOncomingCorridorClear(*v, 200));
  EXPECT_TRUE(sys.isOncomingCorridorClear(*v, 50));
}

TEST(TrafficSystem, RouteProbeWalksTheRemainingRoute) {
  Road r;
  TrafficVehicle* v = spawnRouted(*r.sys, "cyber-car", "v", 0, 0, Port::W, Port::E);
  ASSERT_NE(v, nullptr);
  const RouteProbe p = r.sys->getRouteProbe(*v, 100);
  EXPECT_NEAR(p.x, -80 + 100, 1e-9);
  EXPECT_NEAR(p.y, 34, 1e-9);
  EXPECT_NEAR(p.heading, 0, 1e-9);
  // Past the end of the route: straight on.
  const RouteProbe far = r.sys->getRouteProbe(*v, 300);
  // The route ends at x = 80 after 160 px; the remaining 140 px are added along the last heading,
  // giving -80 + 300 = 220.
  EXPECT_NEAR(far.x, 220, 1e-9);
}

}  // namespace
}  // namespace tw::npcs
