/*
 * Feeds session messages to RemotePlayers as JSON and checks the resulting records, toasts and
 * dragged vehicle. A Fixture joins the table to a fake clock and a small world, and its hooks
 * record what the table reports. Messages change records at once, while the drawn pose moves only
 * in smooth(), so a test that expects motion sends a packet, runs frames and then reads the
 * record. The clock and the smoothing step must advance together, because extrapolation depends on
 * the age of the last packet.
 */
#include "game/net/client/remote_players.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/rng.h"
#include "game/world/world_map.h"
#include "tests/test_log.h"

namespace tw::net {
namespace {

using Json = nlohmann::json;

// The hooks capture this, so a Fixture must stay where it was built. Tests change ownId or local
// directly, and the next hook call sees the new value.
struct Fixture {
  Fixture() {
    players.hooks().ownId = [this] { return ownId; };
    players.hooks().localPosition = [this] { return std::optional(local); };
    players.hooks().toast = [this](const std::string& text, NoticeKind kind) {
      toasts.push_back(text);
      kinds.push_back(kind);
    };
  }
  // Runs frames of 1/60 s for `seconds`, moving the clock with them.
  void frames(double seconds) {
    const double dt = 1.0 / 60;
    // Rounding keeps the frame count exact when the division lands just under a whole number: 0.1
    // s gives 6 frames and 0.2 s gives 12.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
      // The clock takes milliseconds and smooth() takes seconds. The clock moves first, so the
      // frame sees the packet as already one step older.
      clock.advance(dt * 1000);
      players.smooth(dt);
    }
  }
  // Takes the message by value, so the type is added to a copy and a test case's own JSON stays as
  // written. Going through onMessage covers the dispatch too.
  void moved(Json m) {
    m["type"] = "player_moved";
    players.onMessage(m);
  }

  // Starts above zero because a lastPacketAt of 0 means that no position packet has arrived.
  FakeClock clock{10'000};
  FakeRng rng{{0.5}};
  world::WorldMap world{clock, rng};
  std::string ownId = "me";
  std::pair<double, double> local{0, 0};
  std::vector<std::string> toasts;
  std::vector<NoticeKind> kinds;
  // Declared last: it is built from the world and the clock, which must exist before it and
  // outlive it.
  RemotePlayers players{&world, clock};
};

TEST(RemotePlayers, PlayerMovedRecordRules) {
  struct Case {
    const char* what;
    Json existing;  // a player_moved sent first, or null for none
    Json message;
    bool recorded;
    // Rows that expect no record leave these at their defaults, and the loop stops before
    // comparing them.
    double vx = 0, lastPacketAt = 0, targetX = 0, x = 0;
  };
  const Case cases[] = {
      {"no record, no position: ignored", nullptr, {{"id", "p1"}, {"angle", 90}}, false},
      {"no record, only x: ignored", nullptr, {{"id", "p1"}, {"x", 5}}, false},
      {"no record, x and y: created, missing velocities are 0",
       nullptr,
       {{"id", "p1"}, {"x", 5}, {"y", 6}},
       true,
       0,
       10'000,
       5,
       5},
      {"created with its velocities",
       nullptr,
       {{"id", "p1"}, {"x", 5}, {"y", 6}, {"vx", 40}},
       true,
       40,
       10'000,
       5,
       5},
      {"position of a known player becomes the target and replaces velocities",
       {{"id", "p1"}, {"x", 1}, {"y", 1}, {"vx", 40}},
       {{"id", "p1"}, {"x", 50}, {"y", 60}},
       true,
       0,
       10'000,
       50,
       1},
      {"a known player's packet without a position keeps velocities and packet time",
       {{"id", "p1"}, {"x", 1}, {"y", 1}, {"vx", 40}},
       {{"id", "p1"}, {"angle", 45}},
       true,
       40,
       9'000,
       1,
       1},
      {"own id (as a number) is ignored", nullptr, {{"id", 7}, {"x", 5}, {"y", 6}}, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The last row sends the id as the number 7, so it is ignored only if ids are compared as
    // text.
    f.ownId = "7";
    if (!c.existing.is_null()) {
      // The earlier packet is stamped 9,000 and the tested one 10,000, so lastPacketAt tells which
      // of the two set it.
      f.clock.set(9'000);
      f.moved(c.existing);
      f.clock.set(10'000);
    }
    f.moved(c.message);
    const std::string id = idText(c.message["id"]);
    RemotePlayer* rp = f.players.find(id);
    ASSERT_EQ(rp != nullptr, c.recorded) << c.what;
    if (!rp) continue;
    EXPECT_EQ(rp->vx, c.vx) << c.what;
    EXPECT_EQ(rp->lastPacketAt, c.lastPacketAt) << c.what;
    EXPECT_EQ(rp->targetX, c.targetX) << c.what;
    // No frame has run, so a known player still stands at its first x (1) while its target is
    // already 50.
    EXPECT_EQ(rp->x, c.x) << c.what;
  }
}

TEST(RemotePlayers, PlayerMovedCopiesThePresentFields) {
  Fixture f;
  f.moved({{"id", "p1"}, {"x", 1}, {"y", 2}, {"name", "Ana"}, {"color", "#123456"}});
  // This packet has no position, name or color, so the checks below also show that absent fields
  // keep their earlier values.
  f.moved({{"id", "p1"},
           {"mode", "vehicle"},
           {"vehicleType", "taxi"},
           {"isSwimming", true},
           {"equippedWeapon", "rifle"},
           {"elevation", 3},
           {"turretAngle", 20}});
  const RemotePlayer& rp = *f.players.find("p1");
  EXPECT_EQ(rp.nickname, "Ana");
  EXPECT_EQ(rp.color, "#123456");
  EXPECT_EQ(rp.mode, "vehicle");
  EXPECT_EQ(rp.vehicleType, "taxi");
  EXPECT_TRUE(rp.isSwimming);
  EXPECT_EQ(rp.equippedWeapon, "rifle");
  EXPECT_EQ(rp.targetElevation, 3);
  EXPECT_EQ(rp.elevation, 0);  // smoothing moves the pose, not the message
  EXPECT_EQ(rp.targetTurretAngle, 20);
  EXPECT_EQ(rp.targetX, 1);
}

TEST(RemotePlayers, WelcomeRebuildsTheTableWithoutTheLocalPlayer) {
  Fixture f;
  f.moved({{"id", "old"}, {"x", 1}, {"y", 1}});
  // The ownId hook still answers "me" here, so player 5 is left out on the strength of the
  // message's playerId, matched as text against a numeric id.
  f.players.onMessage({{"type", "welcome"},
                       {"playerId", "5"},
                       {"players",
                        {{{"id", 5}, {"x", 1}, {"y", 1}},
                         {{"id", "6"}, {"x", 10}, {"y", 20}, {"vx", 50}, {"name", "Bia"}}}}});
  EXPECT_EQ(f.players.size(), 1u);
  EXPECT_FALSE(f.players.find("old"));
  EXPECT_FALSE(f.players.find("5"));
  const RemotePlayer& rp = *f.players.find("6");
  EXPECT_EQ(rp.x, 10);
  EXPECT_EQ(rp.targetY, 20);
  // The entry sent vx 50, but a welcome stores neither velocity nor packet time, so nothing is
  // extrapolated until a player_moved arrives.
  EXPECT_EQ(rp.vx, 0);
  EXPECT_EQ(rp.lastPacketAt, 0);
  // The welcome entry names no weapon, and the result differs from the struct's own default of
  // "unarmed".
  EXPECT_EQ(rp.equippedWeapon, "pistol");
  EXPECT_EQ(rp.nickname, "Bia");
}

TEST(RemotePlayers, JoinAndLeaveToasts) {
  Fixture f;
  f.players.onMessage({{"type", "player_joined"}, {"player", {{"id", "9"}, {"x", 3}, {"y", 4}}}});
  // Unlike player_moved, a join without a position still makes a record; its packet time stays 0.
  f.players.onMessage({{"type", "player_joined"}, {"player", {{"id", "10"}, {"name", "Caio"}}}});
  ASSERT_EQ(f.toasts.size(), 2u);
  EXPECT_EQ(f.toasts[0], "Player_9 entrou na cidade!");
  EXPECT_EQ(f.toasts[1], "Caio entrou na cidade!");
  EXPECT_EQ(f.players.find("9")->lastPacketAt, 10'000);
  EXPECT_EQ(f.players.find("10")->lastPacketAt, 0);
  f.players.onMessage({{"type", "player_left"}, {"id", 10}});
  EXPECT_FALSE(f.players.find("10"));
  EXPECT_EQ(f.toasts.back(), "Caio desconectou.");
  EXPECT_EQ(f.kinds.back(), NoticeKind::Warning);
  // An unknown id leaves silently: the count stays at two joins and one departure.
  f.players.onMessage({{"type", "player_left"}, {"playerId", "nobody"}});
  EXPECT_EQ(f.toasts.size(), 3u);
}

// A player moving east at 100 px/s whose packets stop: it keeps going for 0.25 s, then settles
// on the extrapolated point, 25 px past the last one, and stays there.
TEST(RemotePlayers, ExtrapolatesForAQuarterSecondThenSettles) {
  Fixture f;
  f.moved({{"id", "p"}, {"x", 0}, {"y", 0}, {"vx", 100}});
  f.frames(0.2);
  const double at02 = f.players.find("p")->x;
  EXPECT_NEAR(at02, 20, 0.5);
  f.frames(0.1);
  const double at03 = f.players.find("p")->x;
  EXPECT_GT(at03, at02);
  // The cap is 100 px/s times 0.25 s, which is 25 px; the extra 0.01 only absorbs rounding.
  EXPECT_LT(at03, 25.01);
  f.frames(1.0);
  EXPECT_NEAR(f.players.find("p")->x, 25, 0.01);
  f.frames(2.0);
  EXPECT_NEAR(f.players.find("p")->x, 25, 0.01);
  EXPECT_EQ(f.players.find("p")->y, 0);
}

// The two jumps lie one pixel either side of kSnapDistance. The second packet carries no velocity,
// so extrapolation adds nothing to the measured step: a 159 px jump moves about 24.4 px in one
// frame.
TEST(RemotePlayers, SnapsOverOneHundredSixtyPixelsAndSlidesBelow) {
  struct Case {
    double jump;
    bool snaps;
  };
  for (const Case c : {Case{161, true}, Case{159, false}}) {
    Fixture f;
    f.moved({{"id", "p"}, {"x", 0}, {"y", 0}});
    f.frames(0.5);
    f.moved({{"id", "p"}, {"x", c.jump}, {"y", 0}});
    f.frames(1.0 / 60);
    const double x = f.players.find("p")->x;
    if (c.snaps) {
      EXPECT_EQ(x, c.jump);
    } else {
      // One frame of correction: 1 - e^(-10/60) of the way.
      EXPECT_NEAR(x, c.jump * (1 - std::exp(-10.0 / 60)), 1e-9);
    }
  }
}

TEST(RemotePlayers, FarPlayersSitOnTheirTarget) {
  Fixture f;
  f.local = {0, 0};
  // One pixel beyond kFarDistance, with linear and angular velocity, so any extrapolation would
  // show in x or angle.
  f.moved({{"id", "far"}, {"x", 2001}, {"y", 0}, {"vx", 100}, {"angle", 30}, {"av", 90}});
  f.moved({{"id", "near"}, {"x", 1999}, {"y", 0}, {"vx", 100}});
  f.frames(0.1);
  const RemotePlayer& far = *f.players.find("far");
  EXPECT_EQ(far.x, 2001);
  EXPECT_EQ(far.angle, 30);
  // A tenth of a second at 100 px/s is about 10 px; passing 5 is enough to prove that the near
  // player is extrapolated.
  EXPECT_GT(f.players.find("near")->x, 1999 + 5);
}

TEST(RemotePlayers, AngleFollowsTheShortWayRound) {
  Fixture f;
  f.moved({{"id", "p"}, {"x", 0}, {"y", 0}, {"angle", 350}});
  f.frames(0.5);
  f.moved({{"id", "p"}, {"x", 0}, {"y", 0}, {"angle", 10}});
  f.frames(1.0 / 60);
  const double a = f.players.find("p")->angle;
  // The short way from 350 to 10 is +20 degrees, not -340. One frame covers about 15.4% of it,
  // giving roughly 353.07.
  EXPECT_NEAR(a, std::fmod(350 + 20 * (1 - std::exp(-10.0 / 60)), 360), 1e-9);
}

TEST(RemotePlayers, DriversDragTheirVehicleAndLetGoOfIt) {
  Fixture f;
  test::LogCapture quiet;  // the bare test world has no taxi model
  world::Entity& taxi = f.world.addEntity("taxi", 100, 100, 0, 1, 42);
  f.moved({{"id", "d"},
           {"x", 100},
           {"y", 100},
           {"mode", "vehicle"},
           {"vehicleRole", "driver"},
           {"vehicleId", 42}});
  // The link is made while the message is handled, before any frame runs.
  EXPECT_EQ(taxi.driverId, "d");
  // Mode and vehicleId are absent, so the player remains the driver and the car follows the new
  // pose.
  f.moved({{"id", "d"}, {"x", 130}, {"y", 90}, {"angle", 45}});
  f.frames(1.0);
  // After 1 s about e^-10 of the 30 px gap is left, near 0.0014 px, well inside the tolerance. The
  // record's y is the entity's z.
  EXPECT_NEAR(taxi.x, 130, 0.01);
  EXPECT_NEAR(taxi.z, 90, 0.01);
  EXPECT_NEAR(taxi.angle, 45, 0.01);
  // Out of the car: the car stays where it was left, without a driver.
  f.moved({{"id", "d"}, {"x", 140}, {"y", 90}, {"mode", "character"}, {"vehicleId", nullptr}});
  EXPECT_FALSE(taxi.driverId);
  f.frames(0.5);
  // The player has gone on to 140, so a car still linked would have left 130.
  EXPECT_NEAR(taxi.x, 130, 0.01);
  // A passenger never takes the car.
  f.moved({{"id", "q"}, {"x", 1}, {"y", 1}, {"mode", "passenger"}, {"vehicleId", "42"}});
  EXPECT_FALSE(taxi.driverId);
  // Leaving the city hands the car back too.
  f.moved({{"id", "d"}, {"mode", "vehicle"}, {"vehicleRole", "driver"}, {"vehicleId", "42"}});
  // The id now comes as text and still finds the entity that the number 42 found earlier.
  EXPECT_EQ(taxi.driverId, "d");
  f.players.onMessage({{"type", "player_left"}, {"id", "d"}});
  EXPECT_FALSE(taxi.driverId);
}

// The hook does not name this player when its packet arrives, so a record is made. Once the hook
// does, the next smooth() removes it, without any further message.
TEST(RemotePlayers, OwnRecordIsDroppedOnTheNextFrame) {
  Fixture f;
  f.ownId = "";
  f.moved({{"id", "me"}, {"x", 1}, {"y", 1}});
  ASSERT_TRUE(f.players.find("me"));
  f.ownId = "me";
  f.frames(1.0 / 60);
  EXPECT_FALSE(f.players.find("me"));
}

}  // namespace
}  // namespace tw::net
