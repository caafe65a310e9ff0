#include <gtest/gtest.h>

#include <cmath>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::actors {
namespace {

using testing::TestWorld;

class Driving : public ::testing::Test, public TestWorld {
 protected:
  PlayerController& drive(std::string_view type, double px = 0, double py = 0, double facing = 0) {
    player.setPosition(px, py, facing);
    player.takeDriverSeat(type, std::nullopt);
    player.equippedWeapon = "unarmed";
    return player;
  }
  int count(PlayerEvent::Kind kind) const {
    int n = 0;
    for (const auto& e : player.events()) n += e.kind == kind;
    return n;
  }
  PlayerController player{world, clock, rng};
};

TEST_F(Driving, CarSteeringFollowsTheSpeed) {
  struct Case {
    std::string_view type;
    double speed;
    bool shift;
    double factor;  // of the turn rate
  };
  const Case cases[] = {
      {"cyber-car", 0, false, 0},  // a standing car does not turn
      {"cyber-car", 17.5, false, 0.4506},  {"cyber-car", 35.1, false, 1},
      {"cyber-car", 80, false, 1},         {"cyber-car", 140, false, 1},
      {"police-cruiser", 320, true, 0.72}, {"police-cruiser", 230, true, 0.8},
  };
  const double dt = 0.001;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.speed));
    drive(c.type, 0, 0, 90);
    player.speed = c.speed;
    player.keys.left = true;
    player.keys.shift = c.shift;
    player.update(dt);
    // The coast of this step changes the speed by well under 1 %.
    EXPECT_NEAR((player.angle - 90) / (player.steerSpeed * dt), c.factor, 0.004);
  }
}

TEST_F(Driving, TanksTurnOnTheSpotAndBoatsOnlyUnderWay) {
  water(-256, -256, 256, 256);
  struct Case {
    std::string_view type;
    double speed;
    double rate;  // deg/s
  };
  const Case cases[] = {
      {"retro-tank", 0, 90},         {"speed-boat", 0, 0},    {"speed-boat", 5, 0.35 * 120},
      {"speed-boat", 15, 0.6 * 120}, {"speed-boat", 40, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.speed));
    drive(c.type);
    player.speed = c.speed;
    player.keys.left = true;
    player.update(0.001);
    EXPECT_NEAR(player.angle / 0.001, c.rate, 0.01 * c.rate + 1e-9);
  }
}

TEST_F(Driving, HandbrakeDriftBuildsAndFades) {
  drive("cyber-car");
  player.speed = 60;
  player.keys.forward = player.keys.space = true;
  player.keys.left = true;
  steps(player, 1.0 / 60, 0.10);
  EXPECT_LT(player.driftFactor, 0.7);
  steps(player, 1.0 / 60, 0.06);
  EXPECT_EQ(player.driftFactor, 1);  // within about 0.15 s
  EXPECT_TRUE(player.isDrifting);
  player.keys.space = false;
  steps(player, 1.0 / 60, 0.3);
  EXPECT_GT(player.driftFactor, 0);
  steps(player, 1.0 / 60, 0.07);
  EXPECT_EQ(player.driftFactor, 0);  // 1 / 2.8 ≈ 0.36 s on a dry road
}

TEST_F(Driving, DriftLeavesSkidEventsAndCounterSteerTurnsLess) {
  drive("cyber-car");
  player.speed = 60;
  player.keys.forward = player.keys.space = true;
  player.keys.left = true;
  int started = 0, marks = 0;
  for (int i = 0; i < 10; ++i) {
    steps(player, 1.0 / 60, 1.0 / 60);
    started += count(PlayerEvent::Kind::SkidStarted);
    marks += count(PlayerEvent::Kind::SkidMark);
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(marks, 18);  // two rear wheels, from the second step on
  // Steering right while the body yaws left: 0.65 of the rate instead of 1 + 0.65 × drift.
  ASSERT_GT(player.netAv, 5);
  player.keys.left = false;
  player.keys.right = true;
  const double before = player.angle, fast = player.speed;
  player.update(0.001);
  const double speedFactor = std::min(1.0, std::pow(std::abs(player.speed) / 35, 1.15));
  EXPECT_NEAR((before - player.angle) / (150 * 0.001 * speedFactor), 0.65, 0.01);
  EXPECT_GT(fast, 20);
}

TEST_F(Driving, FuelBurn) {
  struct Case {
    std::string_view type;
    bool shift;
    double speed;
    double perSecond;
  };
  const Case cases[] = {
      {"bus", true, 141.75, 1.7 * (0.02 + 0.12 + 0.25)}, {"bus", false, 0, 1.7 * 0.02},
      {"retro-tank", false, 42.5, 2.5 * (0.02 + 0.06)},  {"taxi", false, 135, 0.14},
      {"cyber-car", false, 75, 1.3 * (0.02 + 0.06)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    drive(c.type);
    player.fuel = 100;
    player.speed = c.speed;
    player.keys.forward = c.speed > 0;
    player.keys.shift = c.shift;
    player.update(0.01);
    EXPECT_NEAR((100 - player.fuel) / 0.01, c.perSecond, 1e-6);
    player.keys = {};
  }
}

TEST_F(Driving, RunningDryStopsTheEngineAndTheToastRepeatsSlowly) {
  drive("taxi");
  player.fuel = 0.001;
  player.update(0.1);
  EXPECT_EQ(player.fuel, 0);
  EXPECT_TRUE(player.isOutOfFuel);
  EXPECT_EQ(count(PlayerEvent::Kind::EngineOff), 1);
  EXPECT_EQ(count(PlayerEvent::Kind::FuelEmpty), 1);
  player.keys.forward = true;
  int toasts = 0;
  for (int i = 0; i < 80; ++i) {  // 8 s of pressing W at rest
    steps(player, 0.1, 0.1);
    toasts += count(PlayerEvent::Kind::Toast);
    EXPECT_EQ(player.speed, 0);
  }
  EXPECT_EQ(toasts, 3);  // at 0, 3.5 and 7 s
  EXPECT_EQ(player.refuel(30), 30);
  player.update(0.1);
  EXPECT_FALSE(player.isOutOfFuel);
  EXPECT_EQ(count(PlayerEvent::Kind::EngineOn), 1);
}

TEST_F(Driving, WheelsInWaterSinkTheCarAndItIsLost) {
  water(-256, -256, 256, 256);
  drive("classic-sedan");
  steps(player, 0.1, 1.0);
  EXPECT_NEAR(player.waterSinkDepth, 6.2, 1e-9);  // all four wheels wet
  EXPECT_EQ(player.waterWheelCount, 4);
  EXPECT_NEAR(player.elevation, -6.2, 1.31);
  steps(player, 0.1, 3.5);
  EXPECT_EQ(player.mode(), PlayerMode::Vehicle);  // 27.9 layers after 4.5 s
  steps(player, 0.1, 0.1);                        // 28.52 after 4.6 s: lost
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  EXPECT_TRUE(player.isSwimming);
  EXPECT_EQ(player.elevation, -15);
  EXPECT_EQ(count(PlayerEvent::Kind::VehicleSunk), 1);
  EXPECT_NEAR(player.x, -32, 1e-9);  // 32 px behind the car
}

TEST_F(Driving, OneWetWheelLetsTheCarRiseAgain) {
  water(16, 0, 32, 16);    // under the front-right wheel only
  drive("classic-sedan");  // wheels at ±max(10, 24.96) along, ±max(6, 11.48) across
  player.waterSinkDepth = 10;
  player.update(0.5);
  EXPECT_EQ(player.waterWheelCount, 1);
  EXPECT_NEAR(player.waterSinkDepth, 8, 1e-9);  // 4 layers/s
  EXPECT_NEAR(player.topSpeedNow(), 28, 1e-9);
}

TEST_F(Driving, MostlyWetWheelsDragTheCarIn) {
  water(0, -128, 128, 128);           // east of x = 0
  drive("classic-sedan", -4, 0, 90);  // facing north: the right-hand wheels at x = 7.48
  player.update(0.1);
  EXPECT_FALSE(player.isOverWater);
  EXPECT_EQ(player.waterWheelCount, 2);
  EXPECT_NEAR(player.waterSinkDepth, 0.36, 1e-9);
  EXPECT_NEAR(player.x, 1.4, 1e-9);  // pulled east at 54 px/s
}

TEST_F(Driving, BoatAgroundCrawlsAndFloatsWhenItsBowIsWet) {
  water(-512, -512, -64, 512);  // the sea to the west
  drive("speed-boat", 0, 0, 0);
  player.keys.forward = true;
  steps(player, 0.1, 1.0);
  EXPECT_NEAR(player.speed, 18, 1e-9);
  EXPECT_NEAR(player.topSpeedNow(), 18, 1e-9);
  drive("speed-boat", -50, 0, 180);  // bow 20 px west, over the water
  player.keys.forward = true;
  steps(player, 0.1, 1.0);
  EXPECT_NEAR(player.topSpeedNow(), 195, 1e-9);
  EXPECT_GT(player.speed, 100);
}

TEST_F(Driving, WallBounceAndTurnRefusal) {
  block("wall", 100, 0, 20, 200, 20);  // west face at x = 90
  drive("cyber-car", 60, 0, 0);        // nose at 60 + 11 + 10 = 81
  player.speed = 100;
  bool bounced = false;
  for (int i = 0; i < 20 && !bounced; ++i) {
    const double coasting = player.speed * std::pow(0.94, 3);  // this step's coast
    const double x0 = player.x;
    steps(player, 0.05, 0.05);
    if (player.speed < 0) {
      bounced = true;
      EXPECT_NEAR(player.speed, -0.35 * coasting, 1e-9);  // rebounds at 35 %
      EXPECT_LE(player.x, x0 + 0.6);
    }
  }
  EXPECT_TRUE(bounced);
  EXPECT_LT(player.x, 70);
  // Side-on beside the wall, a turn that would swing an end into it is refused; 4 px further
  // off the same turn goes through.
  struct Case {
    double x;
    double angle;
  };
  for (const Case c : {Case{76, 90}, Case{70, 85}}) {
    SCOPED_TRACE(c.x);
    drive("bus", c.x, 0, 90);  // 15 px half width, end disks 25 px from the centre
    player.speed = 60;
    player.keys.right = true;
    player.update(0.05);
    EXPECT_NEAR(player.angle, c.angle, 1e-9);
    EXPECT_GT(player.speed, 0);  // still rolling along the wall
    player.keys = {};
  }
}

TEST_F(Driving, FastVehicleDoesNotTunnelThroughAThinWall) {
  block("thin-wall", 200, 0, 1, 400, 20);  // one voxel thick at x = 200
  // The fastest ground body with a gap between its two disks, at its boosted top speed:
  // 398 px/s, 31.9 px per step. Every start offset within one step's length.
  for (double start = 100; start < 132; start += 1) {
    SCOPED_TRACE(start);
    drive("sport-bike-1000cc", start, 0, 0);
    player.keys.forward = player.keys.shift = true;
    player.speed = 295 * 1.35;
    for (int i = 0; i < 6; ++i) {
      steps(player, 0.08, 0.08);
      ASSERT_LT(player.x, 200 - 11) << "after step " << i;  // the front disk never crosses it
    }
  }
}

TEST_F(Driving, LeavingTheSeatRestoresTheOnFootNumbers) {
  drive("sport-bike-1000cc");
  player.speed = 200;
  player.restoreCharacterPhysics();
  const DrivingSpec now{player.maxSpeed, player.accel,      player.brake,
                        player.friction, player.steerSpeed, player.collisionRadius};
  EXPECT_EQ(now, kOnFootSpec);
  drive("bus");
  EXPECT_EQ(player.maxSpeed, 105);  // nothing of the bike carried over
  EXPECT_EQ(player.steerSpeed, 100);
}

}  // namespace
}  // namespace tw::actors
