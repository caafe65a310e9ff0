#include <gtest/gtest.h>

#include <cmath>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::actors {
namespace {

using testing::TestWorld;

InputEvent key(int scancode, bool down = true, uint16_t modifiers = 0) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  e.scancode = scancode;
  e.modifiers = modifiers;
  return e;
}

class OnFoot : public ::testing::Test, public TestWorld {
 protected:
  OnFoot() { player.equippedWeapon = "unarmed"; }
  PlayerController player{world, clock, rng};
};

TEST_F(OnFoot, SpeedAndStrafing) {
  struct Case {
    const char* what;
    bool armed, forward, backward, left, right, shift;
    double speed;     // after 2 s
    double distance;  // covered in the last second
    double angle;     // facing after 2 s, from 90
  };
  const Case cases[] = {
      {"walk", false, true, false, false, false, false, 68, 68, 90},
      {"sprint", false, true, false, false, false, true, 98, 98, 90},
      {"backward", false, false, true, false, false, false, -34, 34, 90},
      {"forward wins", false, true, true, false, false, false, 68, 68, 90},
      {"left and right cancel", false, false, false, true, true, false, 0, 0, 90},
      {"armed backward", true, false, true, false, false, false, 70, 52.5, 90},
      {"armed strafe", true, false, false, true, false, false, 70, 59.5, 90},
      {"armed diagonal", true, true, false, true, false, false, 70, 70, 90},
      {"armed sprint", true, true, false, false, false, true, 98, 98, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerController p{world, clock, rng};
    p.equippedWeapon = c.armed ? "pistol" : "unarmed";
    p.setPosition(0, 0, 90);
    p.keys.forward = c.forward;
    p.keys.backward = c.backward;
    p.keys.left = c.left;
    p.keys.right = c.right;
    p.keys.shift = c.shift;
    steps(p, 1.0 / 60, 1.0);
    const double x0 = p.x, y0 = p.y;
    steps(p, 1.0 / 60, 1.0);
    EXPECT_NEAR(p.speed, c.speed, 1e-9);
    EXPECT_NEAR(std::hypot(p.x - x0, p.y - y0), c.distance, 1e-6);
    EXPECT_NEAR(p.angle, c.angle, 1e-9);
  }
}

// Joining puts the player on foot near the city's centre whatever it was doing before.
TEST_F(OnFoot, JoinsAtTheSpawnOnFoot) {
  struct Case {
    double drawX, drawY;  // the random draws in [0, 1)
    double x, y;
  };
  const Case cases[] = {
      {0.5, 0.5, 0, 0},
      {0.0, 0.999999, -12, 12},
      {0.25, 0.5709, -6, 1.7},  // 1.7016 to the tenth
      {0.7979, 0.1, 7.1, -9.6},
  };
  for (const Case& c : cases) {
    FakeRng draws{{c.drawX, c.drawY}};
    PlayerController p{world, clock, draws};
    p.setPosition(500, 500, 123);
    p.takeDriverSeat("taxi", std::nullopt);
    p.keys.forward = true;
    p.speed = 40;
    p.elevation = 7;
    p.joinAtSpawn();
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.drawX;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.drawY;
    EXPECT_EQ(p.angle, 0);
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.elevation, 0);
    EXPECT_FALSE(p.keys.forward);
    EXPECT_EQ(p.mode(), PlayerMode::Character);
    EXPECT_EQ(p.vehicleType, "human-character");
    EXPECT_EQ(p.maxSpeed, 68);
  }
}

TEST_F(OnFoot, SprintKeepsTheWalkingAcceleration) {
  player.keys.forward = player.keys.shift = true;
  steps(player, 0.1, 0.5);
  EXPECT_NEAR(player.speed, 90, 1e-9);  // 180 px/s² for half a second
}

TEST_F(OnFoot, TurnsOnTheSpotUnarmedOnly) {
  player.keys.left = true;
  steps(player, 0.25, 0.25);
  EXPECT_NEAR(player.angle, 80, 1e-9);  // 320 deg/s
  EXPECT_EQ(player.x, 0);
  player.equippedWeapon = "rifle";
  steps(player, 0.25, 0.25);
  EXPECT_NEAR(player.angle, 80, 1e-9);
}

TEST_F(OnFoot, StepsUpAndDownAtOnce) {
  block("kerb", 40, 0, 20, 40, 3);  // x from 30 to 50
  player.setPosition(20, 0, 0);
  player.keys.forward = true;
  double before = 0;
  while (player.x < 40) {
    before = player.elevation;
    steps(player, 1.0 / 60, 1.0 / 60);
    if (player.elevation > 0) break;
  }
  EXPECT_EQ(before, 0);
  EXPECT_EQ(player.elevation, 3);  // up in one step
  while (player.x < 60 && player.elevation > 0) steps(player, 1.0 / 60, 1.0 / 60);
  EXPECT_LT(player.x, 54.5);  // down in one step, just past the edge
  EXPECT_EQ(player.elevation, 0);
}

TEST_F(OnFoot, FallsOntoARoofAndLandsExactly) {
  block("roof", 0, 0, 40, 40, 10);
  player.setPosition(0, 0, 0);
  player.elevation = 30;
  steps(player, 0.05, 0.05);
  EXPECT_NEAR(player.verticalSpeed, -13, 1e-9);  // 260 layers/s² for 0.05 s
  EXPECT_NEAR(player.elevation, 29.35, 1e-9);
  EXPECT_EQ(player.bodyState(), BodyState::Falling);
  steps(player, 0.05, 1.0);
  EXPECT_EQ(player.elevation, 10);
  EXPECT_EQ(player.verticalSpeed, 0);
  EXPECT_EQ(player.bodyState(), BodyState::Walking);
}

TEST_F(OnFoot, SwimsInAndOut) {
  water(64, -64, 128, 64);  // a strip of water from x = 64 to 128
  block("dock", 140, 0, 40, 60, 2);
  player.setPosition(40, 8, 0);
  player.keys.forward = true;
  steps(player, 1.0 / 60, 1.0);  // reaches the water at 68 px/s
  ASSERT_TRUE(player.isSwimming);
  EXPECT_EQ(player.equippedWeapon, "unarmed");
  EXPECT_NEAR(player.elevation, -15, 1.61);
  EXPECT_LE(player.speed, 36);
  EXPECT_EQ(player.steerSpeed, 240);
  player.keys.shift = true;
  steps(player, 1.0 / 60, 0.5);
  EXPECT_NEAR(player.speed, 52, 1e-9);
  steps(player, 1.0 / 60, 1.5);  // out of the water onto the dock
  EXPECT_FALSE(player.isSwimming);
  EXPECT_GT(player.x, 120);
  EXPECT_EQ(player.elevation, 2);
  EXPECT_EQ(player.steerSpeed, 320);
}

TEST_F(OnFoot, EnteringWaterHalvesTheSpeedAndSplashes) {
  water(64, -64, 128, 64);
  player.setPosition(60, 8, 0);
  player.speed = 60;
  player.keys.forward = true;
  steps(player, 0.1, 0.1);  // 68 px/s (capped), now over the water
  steps(player, 0.01, 0.01);
  ASSERT_TRUE(player.isSwimming);
  int splashes = 0;
  for (const auto& e : player.events()) splashes += e.kind == PlayerEvent::Kind::Splash;
  EXPECT_EQ(splashes, 1);
  EXPECT_NEAR(player.speed, 34.9, 1e-9);  // 68 / 2 + 90 × 0.01
}

// The same walk from rest at an angle along a long wall, at three frame rates: the slide (which
// loses a share of the speed per frame at 60 fps) must cover the same ground.
TEST_F(OnFoot, WallSlideIsTheSameAtAnyFrameRate) {
  block("long-wall", 0, -40, 400, 20, 12);  // south face at y = -30
  auto slide = [&](double fps) {
    PlayerController p{world, clock, rng};
    p.equippedWeapon = "unarmed";
    p.setPosition(-150, -27, 30);  // against the wall, heading east-north-east into it
    p.keys.forward = true;
    steps(p, 1 / fps, 1.5);
    EXPECT_LT(p.y, -25);
    EXPECT_GT(p.y, -28);  // against the wall, not in it
    return p.x + 150;
  };
  const double at60 = slide(60);
  EXPECT_GT(at60, 65);
  EXPECT_NEAR(slide(30), at60, 0.03 * at60);
  EXPECT_NEAR(slide(144), at60, 0.03 * at60);
}

TEST_F(OnFoot, KeyUpIsNeverGated) {
  bool paused = false;
  player.hooks.isPaused = [&] { return paused; };
  player.onInput(key(hid::W));
  player.onInput(key(hid::LeftShift));
  EXPECT_TRUE(player.keys.forward);
  paused = true;
  player.onInput(key(hid::D));
  EXPECT_FALSE(player.keys.right);  // key-downs wait for the game
  player.onInput(key(hid::W, false));
  player.onInput(key(hid::LeftShift, false));
  EXPECT_FALSE(player.keys.forward);  // key-ups always land
  EXPECT_FALSE(player.keys.shift);
  paused = false;
  player.onInput(key(hid::Up, true, 0x0002));  // any key with Shift held sets the sprint
  EXPECT_TRUE(player.keys.forward && player.keys.shift);
  player.onInput(key(hid::Up, false, 0x0002));
  EXPECT_TRUE(player.keys.shift);  // only a Shift key clears it
}

TEST_F(OnFoot, OneEntryPointRestoresTheOnFootSpecification) {
  player.takeDriverSeat("police-cruiser", std::string("7"));
  EXPECT_EQ(player.mode(), PlayerMode::Vehicle);
  EXPECT_EQ(player.maxSpeed, 310);
  player.duty = "sanitation";
  player.carryingTrashBag = true;
  player.restoreCharacterPhysics();
  EXPECT_EQ(player.mode(), PlayerMode::Character);
  EXPECT_EQ(player.vehicleType, "human-character-garbage-bag");
  EXPECT_FALSE(player.occupiedEntityId);
  const DrivingSpec now{player.maxSpeed, player.accel,      player.brake,
                        player.friction, player.steerSpeed, player.collisionRadius};
  EXPECT_EQ(now, kOnFootSpec);
  // A vehicle's numbers left behind on foot are put right by the step itself.
  player.maxSpeed = 150;
  steps(player, 1.0 / 60, 1.0 / 60);
  EXPECT_EQ(player.maxSpeed, 68);
}

TEST_F(OnFoot, GatesFreezeTheBody) {
  struct Case {
    const char* what;
    std::function<void(PlayerController&)> set;
    BodyState state;
  };
  const Case cases[] = {
      {"seated", [](PlayerController& p) { p.isSitting = true; }, BodyState::Seated},
      {"locked", [](PlayerController& p) { p.isMovementLocked = true; }, BodyState::Locked},
      {"towed", [](PlayerController& p) { p.isTowed = true; }, BodyState::Locked},
      {"passenger",
       [](PlayerController& p) { p.takePassengerSeat("bus", std::string("3"), std::nullopt); },
       BodyState::Riding},
      {"custody",
       [](PlayerController& p) {
         p.takeDriverSeat("taxi", std::nullopt);
         p.hooks.isHandcuffed = [] { return true; };
       },
       BodyState::Custody},
      {"train", [](PlayerController& p) { p.boardTrain(false); }, BodyState::OnTrain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerController p{world, clock, rng};
    p.equippedWeapon = "unarmed";
    c.set(p);
    p.speed = 40;
    p.keys.left = true;  // a seated player stands up on this; others stay frozen
    if (c.state == BodyState::Seated) p.keys.left = false;
    EXPECT_EQ(p.bodyState(), c.state);
    steps(p, 0.1, 0.5);
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_FALSE(p.isMoving);
  }
  // A seated player who presses a movement key stands up and moves in the same step.
  player.isSitting = true;
  player.keys.forward = true;
  steps(player, 0.1, 0.1);
  EXPECT_FALSE(player.isSitting);
  EXPECT_NEAR(player.speed, 18, 1e-9);
}

TEST_F(OnFoot, NetVelocityIgnoresJumps) {
  player.keys.forward = true;
  steps(player, 1.0 / 60, 2.0);
  EXPECT_NEAR(player.netVx, 68, 0.5);
  player.setPosition(5000, 0, 0);
  steps(player, 1.0 / 60, 1.0 / 60);
  EXPECT_EQ(player.netVx, 0);
  EXPECT_EQ(player.netVy, 0);
}

}  // namespace
}  // namespace tw::actors
