#include "game/npcs/traffic_mirror.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/rng.h"
#include "game/net/protocol.h"

namespace tw::npcs {
namespace {

net::TrafficCar car(std::string id, double x, double y, double angle = 0) {
  net::TrafficCar c;
  c.id = std::move(id);
  c.type = "classic-sedan";
  c.x = x;
  c.y = y;
  c.angle = angle;
  c.speed = 40;
  return c;
}

struct Fixture {
  ListTrafficWorld world;
  SeededRng rng{20};
  TrafficMirror mirror{world, rng};

  const MirroredVehicle& only() {
    EXPECT_EQ(mirror.vehicles().size(), 1u);
    return mirror.vehicles().front();
  }
};

// A server car whose target moves glides min(1, 14 dt) of the gap, or jumps past 60 px.
TEST(TrafficMirror, CarsGlideToNearTargetsAndJumpToFarOnes) {
  struct Case {
    const char* what;
    double targetX, targetAngle, dt;
    double x, angle;
  };
  const Case cases[] = {
      {"10 px glides 14 dt of the gap", 10, 0, 0.016, 10 * 14 * 0.016, 0},
      {"60 px still glides", 60, 0, 0.016, 60 * 14 * 0.016, 0},
      {"61 px jumps", 61, 0, 0.016, 61, 0},
      {"100 px jumps with its heading", 100, 90, 0.016, 100, 90},
      {"a long frame closes the whole gap", 10, 0, 0.1, 10, 0},
      // From 350° to 10° the short way is +20°, through north-east, not back round by 340°.
      {"the heading turns the short way", 5, 10, 0.016, 5 * 14 * 0.016,
       std::fmod(350 + 20 * 14 * 0.016, 360)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const double start = c.targetAngle == 10 ? 350 : 0;
    f.mirror.handleServerTrafficSync({car("traffic_1", 0, 0, start)});
    f.mirror.handleServerTrafficSync({car("traffic_1", c.targetX, 0, c.targetAngle)});
    f.mirror.update(c.dt, 0, 0);
    EXPECT_NEAR(f.only().x, c.x, 1e-9);
    EXPECT_NEAR(f.only().angle, c.angle, 1e-9);
    EXPECT_EQ(f.only().targetX, c.targetX);
  }
}

// Each snapshot is the whole set: a new car appears at its pose, a known one takes the new state,
// a car left out is gone, an entry without an id is no car.
TEST(TrafficMirror, ASnapshotIsTheCompleteSet) {
  Fixture f;
  f.mirror.handleServerTrafficSync({car("traffic_1", 10, 20), car("traffic_2", 300, 0)});
  ASSERT_EQ(f.mirror.vehicles().size(), 2u);
  EXPECT_EQ(f.mirror.find("traffic_1")->y, 20);

  net::TrafficCar changed = car("traffic_2", 310, 0);
  changed.type = "police-car";
  changed.siren = true;
  changed.policeState = "PURSUIT";
  changed.elevation = 2;
  changed.lateralOffset = -24;
  f.mirror.handleServerTrafficSync({changed, car("", 50, 50)});
  ASSERT_EQ(f.mirror.vehicles().size(), 1u);
  const MirroredVehicle& v = f.only();
  EXPECT_EQ(v.id, "traffic_2");
  EXPECT_EQ(v.x, 300);  // moves there over the next frames
  EXPECT_EQ(v.targetX, 310);
  EXPECT_EQ(v.type, "police-car");
  EXPECT_TRUE(v.isSirenActive);
  EXPECT_EQ(v.policeState, "PURSUIT");
  EXPECT_EQ(v.elevation, 2);
  EXPECT_EQ(v.lateralOffset, -24);

  f.mirror.handleServerTrafficSync({});
  EXPECT_TRUE(f.mirror.vehicles().empty());
}

// A carjacked or destroyed car is never brought back by a late list, until a welcome says the
// server started again (and may hand the same id to a new car).
TEST(TrafficMirror, GoneIdsStayGoneUntilTheNextWelcome) {
  for (const bool carjacked : {true, false}) {
    SCOPED_TRACE(carjacked ? "carjacked" : "destroyed");
    Fixture f;
    f.mirror.handleServerTrafficSync({car("traffic_5", 0, 0), car("traffic_6", 200, 0)});
    if (carjacked) {
      f.mirror.retireVehicle("traffic_5");
    } else {
      f.mirror.removeVehicle("traffic_5");
    }
    EXPECT_EQ(f.mirror.find("traffic_5"), nullptr);
    EXPECT_EQ(f.mirror.isVehicleRetired("traffic_5"), carjacked);
    EXPECT_EQ(f.mirror.isVehicleDestroyed("traffic_5"), !carjacked);

    f.mirror.handleServerTrafficSync({car("traffic_5", 0, 0), car("traffic_6", 200, 0)});
    EXPECT_EQ(f.mirror.find("traffic_5"), nullptr);
    EXPECT_NE(f.mirror.find("traffic_6"), nullptr);

    f.mirror.onWelcome({car("traffic_5", 40, 0)});
    EXPECT_FALSE(f.mirror.isVehicleRetired("traffic_5"));
    EXPECT_FALSE(f.mirror.isVehicleDestroyed("traffic_5"));
    ASSERT_NE(f.mirror.find("traffic_5"), nullptr);
    EXPECT_EQ(f.mirror.find("traffic_5")->x, 40);
    EXPECT_EQ(f.mirror.find("traffic_6"), nullptr);  // the welcome's list is complete too
  }
}

// A closed gate's arm across the lane, or the train on the crossing, holds a car that would move
// on; it stands where it is until the way is free.
TEST(TrafficMirror, ClosedGatesAndTheTrainStopAMirroredCar) {
  struct Case {
    const char* what;
    bool gateClosed, gateOpen, train;
    bool stops;
  };
  const Case cases[] = {
      {"a closed gate", true, false, false, true},
      {"an open gate", false, true, false, false},
      {"the train on the crossing", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // A gate beside the road at (100, -40) whose arm reaches south across the eastbound lane.
    BarrierGateInfo gate;
    gate.id = "gate";
    gate.x = 100;
    gate.y = -40;
    gate.angle = 270;
    gate.isOpen = c.gateOpen;
    gate.armProgress = c.gateOpen ? 1 : 0;
    f.world.gates = {gate};
    if (c.train) f.world.train = {{.x = 100, .y = 0, .angle = 90}};
    f.mirror.handleServerTrafficSync({car("traffic_1", 70, 0)});
    f.mirror.handleServerTrafficSync({car("traffic_1", 80, 0)});
    f.mirror.update(0.016, 0, 0);
    const MirroredVehicle& v = f.only();
    EXPECT_EQ(v.isWaitingAtGate, c.stops);
    if (c.stops) {
      EXPECT_EQ(v.x, 70);
      EXPECT_EQ(v.speed, 0);
      EXPECT_EQ(v.targetX, 70);
    } else {
      EXPECT_GT(v.x, 70);
    }
  }
}

// The player reaches a car whose 36 x 20 box edge is within 20 px, whichever way it faces.
TEST(TrafficMirror, ThePlayerReachesCarsWithin20PxOfTheirBox) {
  struct Case {
    const char* what;
    double carAngle, px, py, elevation;
    bool reached;
  };
  const Case cases[] = {
      {"ahead, 20 px from the bumper", 0, 18 + 20, 0, 0, true},
      {"ahead, 20.5 px from the bumper", 0, 18 + 20.5, 0, 0, false},
      {"beside, 20 px from the door", 0, 0, 10 + 20, 0, true},
      {"beside, 20.5 px from the door", 0, 0, -(10 + 20.5), 0, false},
      {"a northbound car, 20 px ahead", 90, 0, -(18 + 20), 0, true},
      {"a northbound car, 20 px beside", 90, 10 + 20, 0, 0, true},
      {"a northbound car, 20.5 px beside", 90, 10 + 20.5, 0, 0, false},
      {"at a corner, 20 px out diagonally", 0, 18 + 12, 10 + 16, 0, true},
      {"16 layers below", 0, 20, 0, -16, true},
      {"17 layers below", 0, 20, 0, -17, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.mirror.handleServerTrafficSync({car("traffic_1", 0, 0, c.carAngle)});
    const MirroredVehicle* v = f.mirror.nearestVehicle(c.px, c.py, c.elevation, 20);
    EXPECT_EQ(v != nullptr, c.reached);
  }
  // The nearest car within reach; one sunk below -6 layers is out of reach however near.
  Fixture f;
  net::TrafficCar sunk = car("traffic_3", 0, 0);
  sunk.elevation = -7;
  f.mirror.handleServerTrafficSync({car("traffic_1", -70, 0), car("traffic_2", -50, 0), sunk});
  const MirroredVehicle* nearest = f.mirror.nearestVehicle(-25, 0, 0, 20);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->id, "traffic_2");
  EXPECT_EQ(f.mirror.nearestVehicle(0, 20, -7, 20), nullptr);
}

// The horns follow how long the server has said a car is stuck or yielding.
TEST(TrafficMirror, StuckAndYieldTimesCountWhileTheServerSaysSo) {
  Fixture f;
  net::TrafficCar c = car("traffic_1", 0, 0);
  c.stuck = true;
  f.mirror.handleServerTrafficSync({c});
  for (int i = 0; i < 30; ++i) f.mirror.update(0.1, 0, 0);
  EXPECT_NEAR(f.only().stuckTimer, 3.0, 1e-9);
  EXPECT_EQ(f.only().yieldTimer, 0);
  c.stuck = false;
  c.yielding = true;
  f.mirror.handleServerTrafficSync({c});
  f.mirror.update(0.1, 0, 0);
  EXPECT_EQ(f.only().stuckTimer, 0);
  EXPECT_NEAR(f.only().yieldTimer, 0.1, 1e-9);
}

TEST(TrafficMirror, SirensNearAPointAreTheFleetsAndThePlayers) {
  Fixture f;
  net::TrafficCar police = car("traffic_1", 100, 0);
  police.type = "police-car";
  police.siren = true;
  net::TrafficCar far = police;
  far.id = "traffic_2";
  far.x = 500;
  f.world.sirens = {{"p7", 0, 150, 30, 90, "ambulance"}};
  f.mirror.handleServerTrafficSync({police, far, car("traffic_3", 10, 0)});
  const auto sirens = f.mirror.getNearbyEmergencySirens(0, 0, 240);
  ASSERT_EQ(sirens.size(), 2u);
  EXPECT_EQ(sirens[0].id, "traffic_1");
  EXPECT_EQ(sirens[0].dist, 100);
  EXPECT_EQ(sirens[1].id, "p7");
  EXPECT_EQ(f.mirror.getNearbyEmergencySirens(0, 0, 240, "traffic_1").size(), 1u);
}

// A row of road cells from (0, 0) to (5, 0): the local taxi is driven here with the fleet's model,
// follows the road, and a server list (which never holds it) leaves it alone.
TEST(TrafficMirror, TheLocalTaxiDrivesTheRoadAndOutlivesServerLists) {
  Fixture f;
  for (int rx = 0; rx <= 5; ++rx) f.world.roads.push_back({rx, 0});
  TrafficVehicle* taxi = f.mirror.spawnDodivAdudTaxi(1, 0, Port::W);
  ASSERT_NE(taxi, nullptr);
  const std::string id = taxi->id;
  EXPECT_EQ(taxi->type, "taxi");
  const double startX = taxi->x;
  f.mirror.handleServerTrafficSync({car("traffic_1", 2000, 2000)});
  for (int i = 0; i < 120; ++i) f.mirror.update(1.0 / 30, 0, 0);
  f.mirror.handleServerTrafficSync({});
  const auto cars = f.mirror.cars();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_EQ(cars[0].id, id);
  EXPECT_TRUE(cars[0].local);
  // Four seconds eastbound in the right-hand lane (south of the centre line, y = +34).
  EXPECT_GT(cars[0].x, startX + 100);
  EXPECT_NEAR(cars[0].y, 34, 6);
  // Nobody can carjack it.
  EXPECT_EQ(f.mirror.nearestVehicle(cars[0].x, cars[0].y, 0, 20), nullptr);

  // Another local vehicle strays out of sight and goes; the taxi stays wherever the camera is.
  ASSERT_NE(f.mirror.local().spawnVehicle("classic-sedan", "local_1", 4, 0, Port::E), nullptr);
  f.mirror.update(1.0 / 30, 0, 0);
  EXPECT_EQ(f.mirror.cars().size(), 2u);
  f.mirror.update(1.0 / 30, 4 * 160 + 2300, 0);
  ASSERT_EQ(f.mirror.cars().size(), 1u);
  EXPECT_EQ(f.mirror.cars()[0].id, id);
}

}  // namespace
}  // namespace tw::npcs
