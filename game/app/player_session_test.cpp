/*
 * Runs PlayerSession with a real player controller and world map, a fake clock and in-memory
 * stores. No server is involved: the connect hook only notes the call, and each test plays the
 * server by passing messages to onMessage. The hooks append short texts to calls, so a test can
 * check both what happened and in which order. Other checks read the player's pose and the stored
 * records directly.
 */
#include "game/app/player_session.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/rng.h"
#include "common/timer_queue.h"
#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"
#include "game/world/world_map.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using Json = nlohmann::json;

// Uses the stream's default format, so a whole number such as 120.0 appears as "120" in the
// expected calls.
std::string num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Members are built in declaration order and the session keeps references to those above it, so it
// has to stay below the player, world, stores and auth service.
struct Fixture {
  Fixture() {
    // Every tile is set to the same ground, so tests can place the player and cars anywhere on the
    // map without regard to terrain.
    for (int ty = 0; ty < world.height(); ++ty) {
      for (int tx = 0; tx < world.width(); ++tx) world.setTile(tx, ty, world::GRASS);
    }
    // The player reads the joined state from the session itself, so boarding sees the real state.
    // The lambda runs only when called, after the session below has been built.
    player.hooks.isJoined = [this] { return session.isJoined(); };
    // Nothing answers this call, so a join stays pending until the test sends account_data.
    session.hooks.connect = [this](const std::string& nick, const std::string& color,
                                   const std::optional<net::AuthUser>& user) {
      calls.push_back("connect " + nick + " " + color + " " + (user ? user->uid : "guest"));
    };
    session.hooks.disconnect = [this] { calls.push_back("disconnect"); };
    session.hooks.setJoined = [this](bool j) { calls.push_back(j ? "joined" : "left"); };
    session.hooks.hideJoinModal = [this] { calls.push_back("hide modal"); };
    session.hooks.showJoinModal = [this] { calls.push_back("show modal"); };
    // The success flag is dropped; only the text is compared.
    session.hooks.toast = [this](const std::string& t, bool) { calls.push_back("toast " + t); };
    session.hooks.cameraJumpTo = [this](double x, double y) {
      calls.push_back("camera " + num(x) + " " + num(y));
    };
    AccountDataHooks& a = session.accountData;
    a.cash = [this](double c) { calls.push_back("cash " + num(c)); };
    a.bankBalance = [this](double b) { calls.push_back("bank " + num(b)); };
    a.friends = [this](const Json& f) { calls.push_back("friends " + f.dump()); };
    a.inventory = [this](const Json&) { calls.push_back("inventory"); };
    a.fishing = [this](const Json&) { calls.push_back("fishing"); };
    a.jobs = [this](const AccountJobs& j) {
      // Only the sanitation job is noted, as "coleta" or "-"; rank, badge and police flags are
      // checked through accountJobs.
      calls.push_back(std::string("jobs ") + (j.sanitationEmployed ? "coleta" : "-"));
    };
    a.clothing = [this](const Json&) { calls.push_back("clothing"); };
  }
  world::Entity& car(double x, double y) {
    models::ModelMetadata meta;
    meta.category = "vehicle";
    world.registerModel("taxi", actors::testing::solidBlock(40, 20, 12), meta);
    return world.addEntity("taxi", x, y, 0, 1, 42);
  }
  // Reads the persistent store, not the window's, and gives nullopt both for a missing key and for
  // text that does not parse.
  std::optional<SessionRecord> saved(std::string_view key) const {
    const auto text = store.get(key);
    return text ? parseSessionRecord(*text) : std::nullopt;
  }

  test::LogCapture log;
  FakeClock clock{1000, 1'700'000'000'000};
  FakeRng rng{{0.5}};
  TimerQueue timers{clock};
  world::WorldMap world{clock, rng};
  actors::PlayerController player{world, clock, rng};
  MemoryKeyValueStore store, windowStore;
  net::AuthService auth{{clock, timers, nullptr, nullptr, [] { return std::string(); }}};
  PlayerSession session{player, world, store, windowStore, auth, clock, rng};
  std::vector<std::string> calls;
  // The uid "u1" makes the persistent key "tidewell_pos_uid_u1", which the save tests look up.
  const net::AuthUser ana{"u1", "ana@example.com", "Ana"};
};

TEST(PlayerSession, AccountDataCompletesTheJoinInItsOrder) {
  Fixture f;
  // The blanks around the name must be gone by the time the welcome toast is shown.
  f.session.joinDudu(f.ana, "  Ana  ", "#ff0055");
  EXPECT_FALSE(f.player.visible);
  EXPECT_TRUE(f.session.isJoining());
  // Drops the camera jump and the connect call made by joinDudu, so the list below starts with the
  // account data.
  f.calls.clear();
  f.session.onMessage({{"type", "account_data"},
                       {"position", {{"x", 120}, {"y", -40}, {"elevation", 0}, {"angle", 90}}},
                       {"cash", 50000},
                       {"bankBalance", 1250},
                       {"friends", Json::array({"Bia"})},
                       {"inventory", Json::array()},
                       {"fishing", Json::object()},
                       {"police", {{"isOfficer", false}}},
                       {"sanitation", {{"isEmployed", true}, {"onDuty", false}}},
                       {"characterSkin", "default"},
                       {"name", "Ana"}});
  // Money, friends and the camera appear twice because onAccountData applies them and then
  // handleAccountData does so again.
  EXPECT_EQ(f.calls, (std::vector<std::string>{
                         "camera 120 -40", "cash 50000", "bank 1250", "friends [\"Bia\"]",
                         "inventory", "fishing", "jobs coleta", "clothing",
                         // handleAccountData applies the money again and places a pedestrian
                         "cash 50000", "bank 1250", "friends [\"Bia\"]", "camera 120 -40",
                         // then the join completes
                         "joined", "hide modal", "toast Bem-vindo a Tidewell Dudu, Ana!"}));
  EXPECT_TRUE(f.session.isJoined());
  EXPECT_TRUE(f.player.visible);
  EXPECT_EQ(f.player.x, 120);
  EXPECT_EQ(f.player.angle, 90);
  EXPECT_EQ(f.player.color, "#ff0055");
  // A later account data (a reconnect) changes money but does not join again.
  f.calls.clear();
  // Without a position there is no camera call, and with no join pending there is no toast; only
  // the doubled cash remains.
  f.session.onMessage({{"type", "account_data"}, {"cash", 10}});
  EXPECT_EQ(f.calls, (std::vector<std::string>{"cash 10", "cash 10"}));
}

TEST(PlayerSession, APoliceOfficerLoadsWithoutTheSanitationJob) {
  struct Case {
    Json message;
    bool officer, sanitation;
    std::string rank;
    std::optional<std::string> badge;
  };
  // The first case leaves out rank and badge to get an officer's defaults and claims a sanitation
  // job that must be ignored. The second keeps the values it is given. The third has no police
  // data, so it gets the citizen's rank, no badge and keeps its sanitation job.
  const Case cases[] = {
      {{{"police", {{"isOfficer", true}}}, {"sanitation", {{"isEmployed", true}}}},
       true,
       false,
       "Oficial de Patrulha",
       "#TCPD-8049"},
      {{{"police", {{"isOfficer", true}, {"rank", "Sargento"}, {"badge", "#TCPD-1"}}}},
       true,
       false,
       "Sargento",
       "#TCPD-1"},
      {{{"sanitation", {{"isEmployed", true}, {"onDuty", true}}}}, false, true, "Cidadão", {}},
  };
  for (const Case& c : cases) {
    const AccountJobs j = accountJobs(c.message);
    EXPECT_EQ(j.isOfficer, c.officer) << c.message.dump();
    EXPECT_EQ(j.sanitationEmployed, c.sanitation) << c.message.dump();
    EXPECT_EQ(j.rank, c.rank);
    EXPECT_EQ(j.badge, c.badge);
  }
  Fixture f;
  // Starts from "true" so that the later "false" can only come from the officer's account data
  // overwriting it.
  f.store.set("tidewell_sanitation_employed", "true");
  f.session.joinDudu(f.ana, "Ana", "");
  f.session.onMessage({{"type", "account_data"},
                       {"police", {{"isOfficer", true}}},
                       {"sanitation", {{"isEmployed", true}}}});
  EXPECT_EQ(f.store.get("tidewell_sanitation_employed"), "false");
  EXPECT_EQ(f.store.get("tidewell_police_officer"), "true");
}

TEST(PlayerSession, TheSessionIsSavedEveryTwentySecondsOnlyWhenItChanged) {
  Fixture f;
  f.session.savePlayerSession();  // not joined: nothing
  EXPECT_FALSE(f.windowStore.get(kWindowSessionKey));
  f.session.joinDudu(f.ana, "Ana", "");
  // 10.04 is chosen to show the rounding: the player stands there, but the record must hold 10.
  f.session.onMessage({{"type", "account_data"}, {"position", {{"x", 10.04}, {"y", 20}}}});
  // Moves the clock and hands the same time to update, as the session compares it with the time it
  // took from the clock at the join.
  const auto step = [&](double ms) {
    f.clock.advance(ms);
    f.session.update({0.016, f.clock.nowMs()});
  };
  // One millisecond short of the 20000 interval; the next step of 1 ms reaches it exactly.
  step(19999);
  EXPECT_FALSE(f.saved("tidewell_pos_uid_u1"));
  step(1);
  const auto first = f.saved("tidewell_pos_uid_u1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->x, 10);  // rounded to 0.1
  EXPECT_EQ(first->uid, "u1");
  // Both stores get the same text, time included.
  EXPECT_EQ(f.windowStore.get(kWindowSessionKey), f.store.get("tidewell_pos_uid_u1"));
  // Standing still: the next save writes nothing (the time stamp stays the first one's).
  step(20000);
  EXPECT_EQ(f.saved("tidewell_pos_uid_u1")->timestamp, first->timestamp);
  // A move of 20 px changes the record's text, so the save that follows writes again with a later
  // time.
  f.player.setPosition(30, 20, 0);
  step(20000);
  EXPECT_EQ(f.saved("tidewell_pos_uid_u1")->x, 30);
  EXPECT_GT(f.saved("tidewell_pos_uid_u1")->timestamp, first->timestamp);
}

TEST(PlayerSession, GuestKeysAndTheConvidadoNames) {
  struct Case {
    std::optional<net::AuthUser> user;
    std::string nickname;
    std::optional<std::string> key;
  };
  // The account is keyed by uid although it has a nickname. The guest's name is trimmed and
  // lowered, while the "Convidado_" name and the empty one get no key.
  const Case cases[] = {
      {net::AuthUser{"u9", "", ""}, "Qualquer", "tidewell_pos_uid_u9"},
      {std::nullopt, "  Bia  ", "tidewell_pos_nick_bia"},
      {std::nullopt, "Convidado_123", std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(userSessionKey(c.user, c.nickname), c.key) << c.nickname;
}

// After a reconnection the account data puts a pedestrian back where the server keeps it and
// leaves a driver where it drives.
TEST(PlayerSession, ALaterAccountDataMovesAPedestrianButNotADriver) {
  Fixture f;
  world::Entity& taxi = f.car(0, 0);
  f.session.joinDudu(f.ana, "Ana", "");
  // Completes the join without a position, which also uses up the one-time placement in
  // onAccountData; later positions go through handleAccountData alone.
  f.session.onMessage({{"type", "account_data"}});
  f.player.takeDriverSeat("taxi", taxi.idText());
  const double seatX = f.player.x;
  // The driver must not be moved, so x stays at the value read in the seat.
  f.session.onMessage({{"type", "account_data"}, {"position", {{"x", 500}, {"y", 600}}}});
  EXPECT_EQ(f.player.x, seatX);
  // Gets the player out of the car, as the next assertion confirms, so the same kind of message
  // can now move it.
  f.player.teleport(-120, 80, 4);
  ASSERT_FALSE(f.player.isInVehicle());
  // A null position is not an object and counts as none, so the pedestrian stays where it is.
  f.session.onMessage({{"type", "account_data"}, {"position", nullptr}});
  EXPECT_EQ(f.player.x, -120);
  f.session.onMessage({{"type", "account_data"},
                       {"position", {{"x", 500}, {"y", 600}, {"angle", 180}, {"elevation", 2}}}});
  EXPECT_EQ(f.player.x, 500);
  EXPECT_EQ(f.player.y, 600);
  EXPECT_EQ(f.player.angle, 180);
  EXPECT_EQ(f.player.elevation, 2);
}

TEST(PlayerSession, LogoutSavesSignsOutAndHidesThePlayer) {
  Fixture f;
  f.session.joinDudu(f.ana, "Ana", "");
  f.session.onMessage({{"type", "account_data"}, {"position", {{"x", 50}, {"y", 60}}}});
  f.calls.clear();
  f.session.performLogout();
  // The record under the uid key shows that the save ran before the user was cleared.
  EXPECT_TRUE(f.saved("tidewell_pos_uid_u1"));
  EXPECT_FALSE(f.windowStore.get(kWindowSessionKey));
  EXPECT_FALSE(f.session.isJoined());
  EXPECT_FALSE(f.player.visible);
  // The logout spot is drawn within 10 px of the origin on each axis, so the saved x of 50 can no
  // longer be there.
  EXPECT_LE(std::abs(f.player.x), 10);
  // Saving calls no hook, so disconnecting is the first call seen, and the farewell toast is the
  // last.
  EXPECT_EQ(f.calls.front(), "disconnect");
  EXPECT_EQ(f.calls.back(), "toast Você saiu da sua conta.");
}

// A guest restored at the wheel of a parked car is not seated by the restore: it stands beside
// the car and asks for the seat through the boarding request once in the city.
TEST(PlayerSession, AGuestRestoredAtTheWheelAsksForTheSeat) {
  Fixture f;
  world::Entity& taxi = f.car(200, 100);
  SessionRecord r;
  r.x = 200;
  r.y = 100;
  r.mode = "vehicle";
  r.vehicleRole = "driver";
  r.vehicleType = "taxi";
  // Stores the car's uniqueId when it has one and its idText otherwise; the restore looks the car
  // up by this id.
  r.occupiedEntityId = taxi.uniqueId.empty() ? taxi.idText() : taxi.uniqueId;
  r.nickname = "Bia";
  // Written under the trimmed, lower-case name, the key that joining as "Bia" looks up.
  f.store.set("tidewell_pos_nick_bia", sessionRecordText(r));
  // With a connection reported, boarding has to wait for an answer, so the request can be seen as
  // pending below.
  f.player.hooks.isConnected = [] { return true; };
  f.session.joinDudu(std::nullopt, "Bia", "");
  EXPECT_FALSE(f.player.isInVehicle());
  // The guest stands kBesideCarPx from the car's centre, not at the saved point, which is the
  // centre itself.
  EXPECT_NEAR(std::hypot(f.player.x - 200, f.player.y - 100), 16, 0.01);
  // The empty colour given to joinDudu has been replaced by the default avatar colour.
  EXPECT_EQ(f.calls.back(), "connect Bia #00f0ff guest");
  f.session.onMessage({{"type", "account_data"}});
  ASSERT_TRUE(f.player.pendingBoarding());
  EXPECT_EQ(f.player.pendingBoarding()->role, "driver");
  EXPECT_FALSE(f.player.isInVehicle());  // until the server answers
}

TEST(PlayerSession, ARefusedTokenEndsTheJoinWithTheServersReason) {
  Fixture f;
  std::string shown;
  f.session.hooks.authRefused = [&](const std::string& text) { shown = text; };
  f.session.joinDudu(f.ana, "Ana", "");
  // The message carries "reason" but no "message" field, so the general text is expected.
  f.session.onMessage({{"type", "auth_error"}, {"reason", "token-expired"}});
  EXPECT_EQ(shown, "Não foi possível validar seu login.");
  EXPECT_FALSE(f.session.isJoining());
  // The refusal cleared the pending join, so account data arriving afterwards has nothing to
  // complete.
  f.session.onMessage({{"type", "account_data"}});
  EXPECT_FALSE(f.session.isJoined());
}

}  // namespace
}  // namespace tw::game
