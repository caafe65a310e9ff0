/*
 * Runs the real controller through a table of states and compares the actor it yields. Each row
 * gets a new world, clock and player, so no state leaks from one row to the next.
 */
#include "game/render/local_player.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/world/world_map.h"

namespace tw::render {
namespace {

using actors::PlayerController;

TEST(LocalPlayer, DrawnFromTheController) {
  struct Case {
    const char* what;
    void (*set)(PlayerController&);
    bool drawn;
    std::string model;
    bool inVehicle;
    std::string rider;
  };
  // The setters are lambdas without captures, which lets them convert to the plain function
  // pointer in Case. The first row changes nothing and so also fixes that a new controller starts
  // with the pistol in hand.
  const Case cases[] = {
      {"on foot with the pistol out", [](PlayerController&) {}, true, "human-character-pistol",
       false, ""},
      {"unarmed, on duty",
       [](PlayerController& p) {
         p.equippedWeapon = "unarmed";
         p.duty = "police";
       },
       true, "human-character-police", false, ""},
      {"at the wheel of a taxi", [](PlayerController& p) { p.takeDriverSeat("taxi", "9"); }, true,
       "taxi", true, ""},
      {"riding a motorcycle", [](PlayerController& p) { p.takeDriverSeat("motorcycle", "9"); },
       true, "motorcycle", true, "human-character"},
      {"a passenger", [](PlayerController& p) { p.takePassengerSeat("bus", "9", "p2"); }, false, "",
       false, ""},
      {"on the train", [](PlayerController& p) { p.boardTrain(false); }, false, "", false, ""},
      {"dead", [](PlayerController& p) { p.isDead = true; }, false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    FakeRng rng{{0.5}};
    world::WorldMap world(clock, rng);
    PlayerController player(world, clock, rng);
    // Position and elevation are set before the row's change, so the checks below also show that
    // taking a seat leaves them alone.
    player.setPosition(12, -30, 90);
    player.elevation = 4;
    c.set(player);
    Actor a;
    ASSERT_EQ(placeLocalPlayer(player, a), c.drawn);
    // An undrawn actor is not filled in, so its fields are not compared.
    if (!c.drawn) continue;
    EXPECT_EQ(a.kind, Actor::Kind::LocalPlayer);
    EXPECT_EQ(a.model, c.model);
    EXPECT_EQ(a.inVehicle, c.inVehicle);
    EXPECT_EQ(a.riderModel, c.rider);
    EXPECT_EQ(a.pose.empty(), c.inVehicle);
    EXPECT_EQ(a.x, 12);
    EXPECT_EQ(a.z, -30);
    EXPECT_EQ(a.angle, 90);
    EXPECT_EQ(a.elevation, 4);
    EXPECT_EQ(a.nickname, "DerozIdavi");
    EXPECT_EQ(a.color, "#00f0ff");
  }
}

}  // namespace
}  // namespace tw::render
