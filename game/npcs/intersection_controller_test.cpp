#include "game/npcs/intersection_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/rng.h"
#include "game/npcs/traffic_fixture.h"
#include "game/npcs/traffic_system.h"
#include "game/npcs/traffic_test_util.h"

namespace tw::npcs {
namespace {

using testing::runFor;
using testing::spawnRouted;

TEST(IntersectionController, CompatibleFlows) {
  struct Case {
    Port askFrom, askTo, otherFrom, otherTo;
    bool compatible;
  };
  const Case cases[] = {
      {Port::S, Port::N, Port::N, Port::S, true},   // straight from opposite sides
      {Port::E, Port::W, Port::W, Port::E, true},   //
      {Port::S, Port::E, Port::N, Port::S, true},   // right turn beside oncoming straight
      {Port::S, Port::W, Port::N, Port::S, false},  // a left turn crosses it
      {Port::S, Port::N, Port::N, Port::W, false},  // straight against an oncoming right turn
      {Port::S, Port::N, Port::E, Port::W, false},  // crossing flows
      {Port::S, Port::N, Port::S, Port::N, false},  // the same side
      {Port::S, Port::E, Port::N, Port::E, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntersectionController::compatible(c.askFrom, c.askTo, c.otherFrom, c.otherTo),
              c.compatible)
        << portName(c.askFrom) << portName(c.askTo) << " with " << portName(c.otherFrom)
        << portName(c.otherTo);
  }
}

// Whether `v` holds right of way at junction (jx, jy), granted on the way in or inside.
bool cleared(const TrafficVehicle& v, int jx, int jy) {
  if (v.rx == jx && v.ry == jy) return v.hasIntersectionClearance;
  return v.nextJunction && v.nextJunction->rx == jx && v.nextJunction->ry == jy &&
         v.nextJunction->clearance;
}

TEST(IntersectionController, OpposingStraightFlowsShareTheBoxALeftTurnerWaits) {
  ListTrafficWorld world;
  testing::addRow(world, 0, -4, 4);
  testing::addColumn(world, 0, -4, 4);
  FakeRng rng({0.5});
  TrafficSystem sys(world, rng);
  TrafficVehicle* a =
      spawnRouted(sys, "classic-sedan", "a", 0, 2, Port::S, Port::N, {{{0, 0}, Port::N}});
  TrafficVehicle* b =
      spawnRouted(sys, "classic-sedan", "b", 0, -2, Port::N, Port::S, {{{0, 0}, Port::S}});
  TrafficVehicle* c =
      spawnRouted(sys, "classic-sedan", "c", 0, 3, Port::S, Port::N, {{{0, 0}, Port::W}});
  ASSERT_TRUE(a && b && c);
  bool bothAtOnce = false;
  bool cGranted = false;
  std::vector<IntersectionController::Occupant> atGrant;
  runFor(sys, 30, [&](double) {
    if (cleared(*a, 0, 0) && cleared(*b, 0, 0)) bothAtOnce = true;
    if (!cGranted && cleared(*c, 0, 0)) {
      cGranted = true;
      atGrant = sys.getIntersection(0, 0)->occupants();
    }
    return cGranted && c->rx < 0;
  });
  EXPECT_TRUE(bothAtOnce);
  ASSERT_TRUE(cGranted);
  // The left-turner went in alone: the straight flows had left the box.
  ASSERT_EQ(atGrant.size(), 1u);
  EXPECT_EQ(atGrant[0].id, "c");
  EXPECT_EQ(atGrant[0].maneuver, Maneuver::LeftTurn);
  EXPECT_FALSE(cleared(*a, 0, 0));
  EXPECT_FALSE(cleared(*b, 0, 0));
}

TEST(IntersectionController, NobodyJumpsTheQueueOfItsOwnLane) {
  ListTrafficWorld world;
  testing::addRow(world, 0, -4, 4);
  testing::addColumn(world, 0, -4, 4);
  // A parked car just beyond the north exit: going straight on is not possible for now.
  WorldVehicleInfo parked;
  parked.id = "parked";
  parked.type = "cyber-car";
  parked.x = 34;
  parked.y = -130;
  parked.angle = 90;
  world.vehicles.push_back(parked);
  FakeRng rng({0.5});
  TrafficSystem sys(world, rng);
  // Two short karts (the one behind is close enough to ask too): the first wants to go straight
  // on, the one behind it to turn right, where the exit is free.
  TrafficVehicle* first =
      spawnRouted(sys, "go-kart", "first", 0, 2, Port::S, Port::N, {{{0, 0}, Port::N}});
  TrafficVehicle* second =
      spawnRouted(sys, "go-kart", "second", 0, 3, Port::S, Port::N, {{{0, 0}, Port::E}});
  ASSERT_TRUE(first && second);
  bool secondJumped = false;
  runFor(sys, 15, [&](double) {
    secondJumped |= cleared(*second, 0, 0);
    return false;
  });
  EXPECT_FALSE(secondJumped);
  EXPECT_EQ(first->state, TrafficState::WaitingIntersection);
  // The exit clears: both go, in their order.
  world.vehicles.clear();
  runFor(sys, 30, [&](double) { return first->ry < -1 && second->rx > 1; });
  EXPECT_LT(first->ry, -1);
  EXPECT_GT(second->rx, 1);
}

// A T-junction at (0, 0): the main road runs east-west, the side road comes up from the south.
struct TJunction {
  ListTrafficWorld world;
  FakeRng rng{{0.5}};
  std::unique_ptr<TrafficSystem> sys;
  TJunction() {
    testing::addRow(world, 0, -4, 4);
    testing::addColumn(world, 0, 1, 3);
    sys = std::make_unique<TrafficSystem>(world, rng);
  }
};

TEST(IntersectionController, SideRoadYieldsToTheMainRoadAtTheStopLine) {
  TJunction t;
  TrafficVehicle* side =
      spawnRouted(*t.sys, "classic-sedan", "side", 0, 2, Port::S, Port::N, {{{0, 0}, Port::W}});
  TrafficVehicle* main =
      spawnRouted(*t.sys, "classic-sedan", "main", -1, 0, Port::W, Port::E, {{{0, 0}, Port::E}});
  ASSERT_TRUE(side && main);
  IntersectionController* ic = t.sys->getIntersection(0, 0);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(ic->sideRoadPort(), Port::S);
  // The main-road car holds back 240 px short of the centre for a while, then drives on.
  main->isParkedWait = true;
  runFor(*t.sys, 8);
  EXPECT_FALSE(cleared(*side, 0, 0));
  EXPECT_EQ(side->state, TrafficState::WaitingIntersection);
  EXPECT_LT(side->speed, 3) << "at a crawl, closing the last px to the line";
  // Waiting with its centre 34 + 24 + half length + 8 px from the centre.
  EXPECT_NEAR(side->y, 34 + 24 + side->dims.halfLength + 8, 3);
  main->isParkedWait = false;
  double mainXWhenGranted = -1e9;
  runFor(*t.sys, 20, [&](double) {
    if (mainXWhenGranted == -1e9 && cleared(*side, 0, 0)) mainXWhenGranted = main->x;
    return side->ry == 0 && side->x < -60;
  });
  // Not before the main-road car had gone through the junction.
  EXPECT_GT(mainXWhenGranted, 0);
  EXPECT_LT(side->x, -60);
}

TEST(IntersectionController, ALongVehicleCaughtInsideBacksOffWhenThePoseBehindIsFree) {
  TJunction t;
  TrafficVehicle* bus = spawnRouted(*t.sys, "bus", "bus", 0, 0, Port::S, Port::W);
  TrafficVehicle* main =
      spawnRouted(*t.sys, "classic-sedan", "main", -1, 0, Port::W, Port::E, {{{0, 0}, Port::E}});
  ASSERT_TRUE(bus && main);
  bus->speed = 0;
  // Its nose starts 40 px from the centre, inside the box.
  ASSERT_NEAR(bus->y - bus->dims.halfLength, 40, 1e-9);
  runFor(*t.sys, 0.5);
  EXPECT_EQ(bus->state, TrafficState::WaitingIntersection);
  EXPECT_NEAR(bus->y, 34 + 24 + bus->dims.halfLength + 8, 1);
}

TEST(IntersectionController, RightOfWayLeavesWithTheVehicle) {
  TJunction t;
  TrafficVehicle* v = spawnRouted(*t.sys, "cyber-car", "v", 0, 0, Port::W, Port::E);
  ASSERT_NE(v, nullptr);
  IntersectionController* ic = t.sys->getIntersection(0, 0);
  EXPECT_TRUE(ic->requestClearance("v", Port::W, Port::E));
  EXPECT_TRUE(ic->holdsClearance("v"));
  ASSERT_TRUE(t.sys->removeVehicle("v"));
  EXPECT_FALSE(ic->holdsClearance("v"));
  EXPECT_TRUE(ic->queue().empty());
}

}  // namespace
}  // namespace tw::npcs
