/*
 * Checks the snapshot that getState() makes of a PlayerController: how numbers are rounded, what
 * stands in for a missing turret or role, and how mode and seat are reported. Tests write the
 * controller's public fields or call its seat methods, then read the returned PlayerState. That
 * state does not follow later changes, so each change needs a new getState() call.
 */
#include <gtest/gtest.h>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::actors {
namespace {

using testing::TestWorld;

class State : public ::testing::Test, public TestWorld {
 protected:
  // Built from TestWorld's members, which exist first because base classes are constructed before
  // fields.
  PlayerController player{world, clock, rng};
};

TEST_F(State, RoundedAsSent) {
  struct Case {
    const char* what;
    // Member pointers let one loop cover many fields: this one picks the input to set, `out` the
    // sent value to read.
    double PlayerController::*field;
    double value;
    double PlayerState::*out;
    double sent;
  };
  using P = PlayerController;
  using S = PlayerState;
  // Exact comparisons: the values are the doubles the wire shows, never a neighbour of them.
  const Case cases[] = {
      {"x to 0.01", &P::x, 12.345678, &S::x, 12.35},
      {"x keeps 0.07 exact", &P::x, 0.0712, &S::x, 0.07},
      {"y half up", &P::y, -3.125, &S::y, -3.12},
      {"speed to 0.1", &P::speed, 67.96, &S::speed, 68.0},
      {"speed keeps 0.3 exact", &P::speed, 0.29, &S::speed, 0.3},
      {"elevation to 0.1", &P::elevation, -15.04, &S::elevation, -15.0},
      {"net vx", &P::netVx, 33.349, &S::vx, 33.3},
      {"net av", &P::netAv, -0.25, &S::av, -0.2},
      {"fuel", &P::fuel, 42.06, &S::fuel, 42.1},
      {"tilt forward", &P::tiltForward, 8.04, &S::tiltForward, 8.0},
      {"swim timer to 0.01", &P::swimTimer, 1.234, &S::swimTimer, 1.23},
      {"punch timer", &P::punchTimer, 0.015, &S::punchTimer, 0.02},
      {"walk timer as it is", &P::walkTimer, 3.14159, &S::walkTimer, 3.14159},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new controller per row keeps one row's value out of the next.
    PlayerController p{world, clock, rng};
    p.*c.field = c.value;
    EXPECT_EQ(p.getState().*c.out, c.sent);
  }
}

TEST_F(State, FacingAndTurret) {
  // Halves go up, towards positive infinity: 90.5 is sent as 91 for the turret, yet stays 90.5 as
  // the facing, which keeps tenths.
  struct Case {
    double angle;
    std::optional<double> turret;
    double sentAngle, sentTurret;
  };
  const Case cases[] = {
      {90.04, std::nullopt, 90.0, 90},  // no turret: the facing to a whole degree
      {90.5, std::nullopt, 90.5, 91},   // a half rounds up
      {10.26, 271.26, 10.3, 271.3},     // a turret to 0.1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    player.angle = c.angle;
    // The player is shared by all rows, so an empty turret must be assigned too.
    player.turretAngle = c.turret;
    const PlayerState s = player.getState();
    EXPECT_EQ(s.angle, c.sentAngle);
    EXPECT_EQ(s.turretAngle, c.sentTurret);
  }
}

TEST_F(State, ModeRoleAndSeat) {
  PlayerState s = player.getState();
  EXPECT_EQ(s.mode, "character");
  EXPECT_EQ(s.vehicleRole, "driver");
  EXPECT_EQ(s.vehicleType, "human-character");
  EXPECT_FALSE(s.occupiedEntityId);
  EXPECT_EQ(s.fuel, 100);
  EXPECT_FALSE(s.seatedSeatId);

  player.takePassengerSeat("bus", "7", "p2");
  // Clearing the stored role makes the next check prove the fallback, not what the seat call set.
  player.vehicleRole.clear();  // a role left unset reads as the mode's
  s = player.getState();
  EXPECT_EQ(s.mode, "passenger");
  EXPECT_EQ(s.vehicleRole, "passenger");
  EXPECT_EQ(s.vehicleType, "bus");
  EXPECT_EQ(s.occupiedEntityId, "7");

  player.takeDriverSeat("taxi", "8");
  player.vehicleRole.clear();
  s = player.getState();
  EXPECT_EQ(s.mode, "vehicle");
  EXPECT_EQ(s.vehicleRole, "driver");

  // Back on foot first, since the player still holds the taxi's driver seat.
  player.restoreCharacterPhysics();
  player.isSitting = true;
  player.seatedSeatId = "bench-3";
  s = player.getState();
  EXPECT_TRUE(s.isSitting);
  EXPECT_EQ(s.seatedSeatId, "bench-3");
}

}  // namespace
}  // namespace tw::actors
