#include "game/npcs/traffic_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/rng.h"
#include "game/npcs/traffic_fixture.h"
#include "game/npcs/traffic_geometry.h"
#include "game/npcs/traffic_system.h"
#include "game/npcs/traffic_test_util.h"

namespace tw::npcs {
namespace {

using testing::runFor;
using testing::spawnRouted;

TEST(TrafficVehicle, GapToSpeedCurve) {
  struct Case {
    double gap;
    double speed;  // as a share of the top speed
    bool hardBrake;
  };
  const Case cases[] = {
      {200, 1, false},     {70, 1, false},        {69, 0.35, false}, {40, 0.35, false},
      {38.8, 0.35, false}, {30, 8.0 / 48, false}, {22, 0, false},    {21.9, 0, true},
      {14, 0, true},       {0, 0, true},
  };
  for (const Case& c : cases) {
    bool hard = false;
    EXPECT_NEAR(gapSpeedTarget(c.gap, 60, &hard), c.speed * 60, 1e-9) << c.gap;
    EXPECT_EQ(hard, c.hardBrake) << c.gap;
  }
}

// An east-west road of nine cells; an eastbound car drives in the lane at y = +34, its right
// kerb at y = +80.
struct StraightRoad {
  ListTrafficWorld world;
  FakeRng rng{{0.5}};
  std::unique_ptr<TrafficSystem> sys;
  StraightRoad() {
    testing::addRow(world, 0, -4, 4);
    sys = std::make_unique<TrafficSystem>(world, rng);
  }
  TrafficVehicle* eastbound(std::string_view type, int rx = -3) {
    return spawnRouted(*sys, type, std::string(type), rx, 0, Port::W, Port::E);
  }
  void park(std::string id, std::string type, double x, double y, double angle = 0) {
    WorldVehicleInfo v;
    v.id = std::move(id);
    v.type = std::move(type);
    v.x = x;
    v.y = y;
    v.angle = angle;
    world.vehicles.push_back(v);
  }
};

TEST(TrafficVehicle, StopsBehindAStandingCar) {
  StraightRoad r;
  TrafficVehicle* lead = r.eastbound("classic-sedan", 0);
  TrafficVehicle* car = r.eastbound("cyber-car", -3);
  ASSERT_TRUE(lead && car);
  lead->isParkedWait = true;
  runFor(*r.sys, 20);
  const double gap = (lead->x - lead->dims.halfLength) - (car->x + car->dims.halfLength);
  EXPECT_LT(car->speed, 0.5);
  EXPECT_GE(gap, 14);
  EXPECT_LE(gap, 23);
  EXPECT_EQ(car->blockerKind, BlockerKind::Vehicle);
  EXPECT_TRUE(car->isStuck());
}

TEST(TrafficVehicle, SqueezesPastAParkedCarPokingIntoItsPath) {
  StraightRoad r;
  TrafficVehicle* car = r.eastbound("classic-sedan");  // 28 px wide: its path is y 20 to 48
  ASSERT_NE(car, nullptr);
  // A parked cyber-car (20 px wide) whose inner side reaches 10 px into that path.
  r.park("parked", "cyber-car", 0, 48);
  double fastestAlongside = 0, slowest = 1e9, widest = 0;
  runFor(*r.sys, 20, [&](double) {
    // From its nose reaching the parked car's back until it passes the parked car's front.
    const double nose = car->x + car->dims.halfLength;
    if (nose >= -21 && nose <= 21) {
      fastestAlongside = std::max(fastestAlongside, car->speed);
      slowest = std::min(slowest, car->speed);
    }
    widest = std::max(widest, car->lateralOffset);
    return car->x > 200;
  });
  EXPECT_GT(car->x, 200) << "it got past";
  EXPECT_LE(fastestAlongside, 0.45 * car->maxSpeed + 1e-9);
  EXPECT_GT(slowest, 1) << "it never had to stop";
  // Shifted left, enough to clear it and still inside its own lane.
  EXPECT_GE(widest, 16);
  EXPECT_LE(widest, kLaneOffset - car->dims.halfWidth - 2);
  EXPECT_FALSE(car->onDetour());
}

TEST(TrafficVehicle, DetoursThroughTheOppositeLaneRoundACarBlockingTheLane) {
  struct Case {
    const char* name;
    bool oncoming;  // a car standing in the opposite lane ahead
    bool detours;
  };
  const Case cases[] = {{"free", false, true}, {"oncoming", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StraightRoad r;
    TrafficVehicle* car = r.eastbound("classic-sedan");
    ASSERT_NE(car, nullptr);
    r.park("blocker", "cyber-car", 0, 34);
    if (c.oncoming) r.park("oncoming", "classic-sedan", 150, -34, 180);
    double waited = 0, startedAfter = -1;
    double leftmost = 1e9;
    runFor(*r.sys, 30, [&](double t) {
      if (car->speed < 1) waited = t;
      if (car->onDetour() && startedAfter < 0) startedAfter = t;
      leftmost = std::min(leftmost, car->y);
      return car->x > 120;
    });
    if (c.detours) {
      ASSERT_GE(startedAfter, 0);
      // It stood behind it for 2.5 s first.
      EXPECT_GE(startedAfter, 2.5);
      EXPECT_LT(leftmost, -20) << "through the opposite lane";
      EXPECT_GT(car->x, 120);
    } else {
      EXPECT_LT(startedAfter, 0);
      EXPECT_LT(car->x, 0);
      EXPECT_GT(waited, 25);
    }
  }
}

TEST(TrafficVehicle, DetoursOnTheShoulderRoundAnObstacleThatLeavesIt) {
  StraightRoad r;
  // A post in the middle of the lane: the shoulder beside it is free.
  r.world.blocked = [](double x, double y, double radius) {
    return std::hypot(x - 0, y - 30) < radius + 4;
  };
  TrafficVehicle* car = r.eastbound("cyber-car");
  ASSERT_NE(car, nullptr);
  double rightmost = -1e9;
  bool wentLeft = false;
  runFor(*r.sys, 20, [&](double) {
    rightmost = std::max(rightmost, car->y);
    wentLeft |= car->y < 0;
    return car->x > 120;
  });
  EXPECT_GT(car->x, 120);
  EXPECT_NEAR(rightmost, 34 + 26, 2) << "26 px onto the right shoulder";
  EXPECT_FALSE(wentLeft);
}

// A pedestrian walking north off the kerb toward the eastbound lane, `ahead` px before the
// car's nose; it stops in the middle of the lane.
struct Walker {
  StraightRoad road;
  TrafficVehicle* car = nullptr;
  explicit Walker(double ahead) {
    car = road.eastbound("cyber-car", -1);
    PlayerInfo p;
    p.id = "walker";
    p.x = car->x + car->dims.halfLength + ahead;
    p.y = 92;
    p.vy = -60;
    road.world.playerList.push_back(p);
  }
  PlayerInfo& person() { return road.world.playerList[0]; }
  void walk(double dt) {
    PlayerInfo& w = person();
    w.y += w.vy * dt;
    if (w.y <= 34) {
      w.y = 34;
      w.vy = 0;
    }
  }
  // Bumper gap as the car measures it: to the pedestrian's 8 px body.
  double gap() const { return road.world.playerList[0].x - 8 - (car->x + car->dims.halfLength); }
};

TEST(TrafficVehicle, SeesAPedestrianStepIntoTheLaneAndStops14PxShort) {
  Walker w(90);
  // Walls on both sides of the lane: nowhere to go round.
  w.road.world.blocked = [](double, double y, double) { return y < 18 || y > 50; };
  // At first only where the pedestrian will be in 0.7 s lies in the car's path.
  EXPECT_GE(std::abs(w.person().y - w.car->y), w.car->dims.halfWidth + 14);
  EXPECT_GE(std::abs(w.person().y + w.person().vy * 0.35 - w.car->y), w.car->dims.halfWidth + 14);
  w.road.sys->update(0.05);
  EXPECT_EQ(w.car->blockerKind, BlockerKind::Pedestrian);
  runFor(*w.road.sys, 10, [&](double) {
    w.walk(0.05);
    return false;
  });
  EXPECT_EQ(w.car->speed, 0);
  // Its crawl ends 14 to 22 px short.
  EXPECT_GE(w.gap(), 14);
  EXPECT_LE(w.gap(), 23);
  EXPECT_FALSE(w.car->onDetour());
}

TEST(TrafficVehicle, GoesRoundAPedestrianWhoStaysAfter0_8s) {
  Walker w(90);
  double closeSince = -1, detourAt = -1;
  runFor(*w.road.sys, 10, [&](double t) {
    w.walk(0.05);
    if (closeSince < 0 && w.person().vy == 0 && w.car->obstacleDistance < 60) closeSince = t;
    if (w.car->onDetour()) {
      detourAt = t;
      return true;
    }
    return false;
  });
  ASSERT_GE(closeSince, 0);
  ASSERT_GE(detourAt, 0);
  EXPECT_NEAR(detourAt - closeSince, 0.8, 0.11);
  EXPECT_EQ(w.car->targetObstacle, "walker");
}

TEST(TrafficVehicle, TurnsRoundAtADeadEnd) {
  StraightRoad r;
  // Its route leads out of the last cell to the east, where no road goes on.
  TrafficVehicle* car = spawnRouted(*r.sys, "classic-sedan", "car", 4, 0, Port::W, Port::E);
  ASSERT_NE(car, nullptr);
  std::vector<PathPoint> turn;
  double startX = 0, startY = 0, startAngle = 0;
  runFor(*r.sys, 3, [&](double) {
    if (car->onTurnaround() && turn.empty()) {
      turn = car->specialPath;
      startX = turn.front().x;
      startY = turn.front().y;
      startAngle = turn.front().heading;
    }
    return !turn.empty();
  });
  ASSERT_EQ(turn.size(), 25u);
  const double radius = std::min(34.0, car->dims.halfWidth + 18);
  const Frame f = Frame::at(startX, startY, startAngle);
  for (size_t i = 0; i < turn.size(); ++i) {
    const double theta = 7.5 * static_cast<double>(i) * kDeg;
    EXPECT_NEAR(turn[i].x,
                startX + f.fx * radius * std::sin(theta) + f.lx * radius * (1 - std::cos(theta)),
                1e-9);
    EXPECT_NEAR(turn[i].y,
                startY + f.fy * radius * std::sin(theta) + f.ly * radius * (1 - std::cos(theta)),
                1e-9);
  }
  EXPECT_NEAR(turn.back().heading - startAngle, 180, 1e-9);
  runFor(*r.sys, 20, [&](double) { return car->x < 500; });
  EXPECT_FALSE(car->finished);
  EXPECT_EQ(car->fromPort, Port::E);
  EXPECT_EQ(car->toPort, Port::W);
  EXPECT_LT(car->x, 500) << "driving back west";
  EXPECT_NEAR(car->y, -34, 3) << "in the westbound lane";
}

TEST(TrafficVehicle, DetourShape) {
  for (double offset : {-26.0, 68.0}) {
    for (double length : {120.0, 180.0, 240.0}) {
      SCOPED_TRACE(std::to_string(offset) + " over " + std::to_string(length));
      const auto pts = bypassShape(offset, length);
      ASSERT_GE(pts.size(), 10u);
      EXPECT_NEAR(pts.front().x, 0, 1e-9);
      EXPECT_NEAR(pts.front().y, 0, 1e-9);
      EXPECT_NEAR(pts.back().x, length, 1e-9);
      EXPECT_NEAR(pts.back().y, 0, 1e-9);
      const double entry = std::min(52.0, 0.32 * length);
      double furthest = 0;
      for (size_t i = 0; i < pts.size(); ++i) {
        furthest = std::max(furthest, std::abs(pts[i].y));
        if (i > 0) {
          EXPECT_GT(pts[i].x, pts[i - 1].x);
        }
        // Fully over between the two curves, a point every 8 px at most.
        if (pts[i].x >= entry && pts[i].x <= length - entry) {
          EXPECT_NEAR(pts[i].y, offset, 1e-9);
          if (i > 0 && pts[i - 1].x >= entry) {
            EXPECT_LE(pts[i].x - pts[i - 1].x, 8 + 1e-9);
          }
        }
      }
      EXPECT_NEAR(furthest, std::abs(offset), 1e-9);
    }
  }
}

TEST(TrafficVehicle, PullsOverForASirenBehind) {
  StraightRoad r;
  TrafficVehicle* car = r.eastbound("classic-sedan", -2);
  TrafficVehicle* police = r.eastbound("police-car", -3);
  ASSERT_TRUE(car && police);
  police->isSirenActive = true;
  police->isParkedWait = true;
  car->speed = 0;
  runFor(*r.sys, 1.5);
  EXPECT_TRUE(car->isYielding());
  EXPECT_LT(car->lateralOffset, -20);  // toward the right kerb
  EXPECT_LE(car->speed, 0.20 * car->maxSpeed + 1e-9);
  police->isSirenActive = false;
  runFor(*r.sys, 3);
  EXPECT_FALSE(car->isYielding());
  EXPECT_NEAR(car->lateralOffset, 0, 1);
}

TEST(TrafficVehicle, WaitsAtAClosedGate) {
  StraightRoad r;
  TrafficVehicle* car = r.eastbound("cyber-car", -2);
  TrafficVehicle* behind = spawnRouted(*r.sys, "cyber-car", "behind", -3, 0, Port::W, Port::E);
  ASSERT_TRUE(car && behind);
  BarrierGateInfo gate;
  gate.id = "gate";
  gate.x = 0;
  gate.y = 0;
  gate.angle = 270;
  gate.isOpen = false;
  r.world.gates.push_back(gate);
  runFor(*r.sys, 15);
  EXPECT_LT(car->speed, 0.5);
  EXPECT_LT(car->x, 0);
  EXPECT_TRUE(car->isWaitingAtGate);
  EXPECT_TRUE(behind->isQueueingAtGate);
  EXPECT_FALSE(car->isStuck());
  r.world.gates[0].isOpen = true;
  r.world.gates[0].armProgress = 1;
  runFor(*r.sys, 5);
  EXPECT_GT(car->x, 60);
}

}  // namespace
}  // namespace tw::npcs
