// The real city server on a loopback port, driven by test clients and bots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "game/net/protocol.h"
#include "server/embedded_server.h"
#include "server/net_server.h"
#include "tools/bots/bot_swarm.h"
#include "tools/bots/test_client.h"

namespace tw::bots {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// testConfig hands this token to the server and the admin commands send it back; the two must stay
// equal.
constexpr const char* kToken = "test-admin-secret";

// Gives a path under the temp directory that does not exist yet. The process id keeps test
// processes that run at once apart, and remove_all clears what an earlier process with the same id
// left, so stored accounts or bans cannot leak into a run.
std::string freshDataDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tw_server_it_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

// With port 0 the system picks a free port, which the tests read back through port(). The restart
// test passes a fixed one, because its second server must come up where the first was.
server::ServerConfig testConfig(const std::string& dataDir, uint16_t port = 0) {
  server::ServerConfig c;
  c.port = port;
  c.dataDir = dataDir;
  c.city.adminToken = kToken;
  return c;
}

// An update with just a position; the other fields keep their PlayerUpdate defaults, and tests
// that drive set mode and vehicleId on top.
net::PlayerUpdate at(double x, double y) {
  net::PlayerUpdate u;
  u.x = x;
  u.y = y;
  return u;
}

// One server serves the whole suite, so what a test leaves behind in the city is there for the
// next one. Tests therefore match messages by player or vehicle id and use different names. Those
// that need their own settings, or a server that stops, are plain TESTs that start one themselves.
class ServerIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new server::EmbeddedServer();
    ASSERT_TRUE(server_->start(testConfig(freshDataDir("shared"))));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static uint16_t port() { return server_->port(); }
  static server::EmbeddedServer* server_;
};
// Set in SetUpTestSuite and freed in TearDownTestSuite, so it is valid only while tests of this
// suite run.
server::EmbeddedServer* ServerIntegration::server_ = nullptr;

// Ana joins first on purpose: that lets her see Beto's player_joined, while Beto learns about her
// from his welcome. Later moves are then checked in both directions.
TEST_F(ServerIntegration, TwoPlayersJoinAndSeeEachOtherMove) {
  TestClient a, b;
  ASSERT_TRUE(a.connect(port()));
  const std::string idA = a.join("Ana");
  ASSERT_FALSE(idA.empty());
  ASSERT_TRUE(b.connect(port()));
  const std::string idB = b.join("Beto");
  ASSERT_FALSE(idB.empty());
  EXPECT_NE(idA, idB);
  auto joined = a.waitFor(net::type::kPlayerJoined);
  ASSERT_TRUE(joined);
  EXPECT_EQ((*joined)["player"]["id"], idB);
  EXPECT_EQ((*joined)["player"]["name"], "Beto");

  a.send(net::buildUpdate(at(300, 400)));
  // Matching on the id makes waitFor pass over moves by anybody else.
  auto moved =
      b.waitFor(net::type::kPlayerMoved, 2s, [&](const json& m) { return m["id"] == idA; });
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)["x"], 300);
  // Beto's welcome carried Ana's name and colour; her moves do not repeat them.
  ASSERT_EQ(b.welcome["players"].size(), 1u);
  // The size check above expects Ana as the one entry: a welcome lists the other players and not
  // its receiver, and clients of earlier tests must be gone by now.
  EXPECT_EQ(b.welcome["players"][0]["name"], "Ana");
  EXPECT_FALSE(moved->contains("name"));
  EXPECT_TRUE(moved->contains("serverTime"));
  b.send(net::buildUpdate(at(320, 400)));
  EXPECT_TRUE(
      a.waitFor(net::type::kPlayerMoved, 2s, [&](const json& m) { return m["id"] == idB; }));
  // A sender never hears its own moves back.
  EXPECT_FALSE(
      a.waitFor(net::type::kPlayerMoved, 300ms, [&](const json& m) { return m["id"] == idA; }));
}

// Runs the load tool itself against the test server. At the default 20 updates a second, 3 bots
// send roughly 3 * 20 * 1.5 = 90 updates, and each can give two latency samples, one per other
// bot. The floors of 40 leave room for the staggered joins and a slow machine.
TEST_F(ServerIntegration, BotSwarmSeesEachOther) {
  SwarmConfig c;
  c.port = port();
  c.bots = 3;
  c.seconds = 1.5;
  c.joinSpreadSeconds = 0.1;
  // No drivers, so the swarm leaves the shared city's parked vehicles alone.
  c.driverShare = 0;
  // Two points 160 px apart stand in for the city's roads, so the test does not depend on loading
  // the shipped map.
  const SwarmResult r = runSwarm(c, {{1000, 1000}, {1160, 1000}});
  EXPECT_EQ(r.errors, 0u);
  EXPECT_GT(r.sent, 40u);
  EXPECT_GT(r.latencySamples, 40u);  // each bot's moves reach the other two
}

// Two players ask for the same seat at nearly the same moment; exactly one may get it. The test
// then checks that the loser cannot act as driver and that the seat opens again when the winner
// leaves.
TEST_F(ServerIntegration, TwoPlayersRaceForOneDriverSeat) {
  TestClient a, b;
  ASSERT_TRUE(a.connect(port()) && b.connect(port()));
  ASSERT_FALSE(a.join("Corrida1").empty());
  ASSERT_FALSE(b.join("Corrida2").empty());
  const json welcome = a.welcome;
  ASSERT_EQ(welcome["type"], "welcome");
  ASSERT_FALSE(welcome["vehicles"].empty());
  const json& v = welcome["vehicles"][0];
  const std::string vid = v["vehicleId"];
  const double vx = v["x"], vy = v["y"];
  // Both step next to the car before asking, 5 px to either side. Frames on one connection arrive
  // in order, so the server has each position before it handles that player's vehicle_enter.
  a.send(net::buildUpdate(at(vx + 5, vy)));
  b.send(net::buildUpdate(at(vx - 5, vy)));
  const net::VehicleEnter enter{vid, v["vehicleType"], "driver", vx, vy, 0};
  a.send(net::buildVehicleEnter(enter));
  b.send(net::buildVehicleEnter(enter));
  int acks = 0, denials = 0;
  TestClient* winner = nullptr;
  TestClient* loser = nullptr;
  // Either client may win, so the loop accepts both answers and remembers who got which. Reading a
  // first does not disturb b: its answer waits in the socket until it is read.
  for (TestClient* c : {&a, &b}) {
    const auto start = std::chrono::steady_clock::now();
    auto reply =
        c->waitForAny({net::type::kVehicleEnterAck, net::type::kVehicleEnterDenied}, 450ms);
    ASSERT_TRUE(reply);
    if ((*reply)["type"] == net::type::kVehicleEnterAck) {
      ++acks;
      winner = c;
      EXPECT_EQ((*reply)["vehicleId"], vid);
      EXPECT_EQ((*reply)["role"], "driver");
    } else {
      ++denials;
      loser = c;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 450ms);
  }
  EXPECT_EQ(acks, 1);
  EXPECT_EQ(denials, 1);
  // Both pointers are dereferenced below, so the test must stop here if one client got no role.
  ASSERT_TRUE(winner && loser);
  // A driver's update is only accepted for the seat it holds.
  net::PlayerUpdate fake = at(vx, vy);
  // The loser claims to be driving the winner's car. If the server took this, the winner would
  // receive it as a player_moved with mode "vehicle"; the check below passes only after 300 ms
  // without one.
  fake.mode = "vehicle";
  fake.vehicleId = vid;
  loser->send(net::buildUpdate(fake));
  EXPECT_FALSE(winner->waitFor(net::type::kPlayerMoved, 300ms,
                               [&](const json& m) { return m["mode"] == "vehicle"; }));
  // Leaving frees the seat for everyone.
  winner->send(R"({"type":"vehicle_exit","vehicleId":")" + vid + R"(","x":)" + std::to_string(vx) +
               R"(,"y":)" + std::to_string(vy) + "}");
  // The sync sent when the winner sat down may still be unread; asking for a null driverId skips
  // it and waits for the one that frees the seat.
  auto freed = loser->waitFor(net::type::kVehicleSync, 2s, [&](const json& m) {
    return m["vehicleId"] == vid && m["driverId"].is_null();
  });
  EXPECT_TRUE(freed);
}

// One player asks for a tow truck at the city's spawn; the other sees it appear, and the first
// takes its wheel through the seat table.
TEST_F(ServerIntegration, ATowTruckAskedByOnePlayerIsSeenByTheOther) {
  // The order of joining matters less here than the order of the steps: A's position must be known
  // to the server before the request, as the truck is placed from it and not from the claim.
  TestClient a, b;
  ASSERT_TRUE(a.connect(port()));
  const std::string idA = a.join("Guincheira");
  ASSERT_TRUE(b.connect(port()));
  ASSERT_FALSE(b.join("Vizinho").empty());
  // B hearing this move proves that the server has accepted (0, 0) for A.
  a.send(net::buildUpdate(at(0, 0)));
  ASSERT_TRUE(
      b.waitFor(net::type::kPlayerMoved, 2s, [&](const json& m) { return m["id"] == idA; }));
  a.send(net::buildTowTruckRequest({5000, 5000, 0}));  // the claim is not where it goes
  // Waiting for the denial as well makes a refusal fail at once, with its content printed, instead
  // of as a bare time-out.
  auto ack = a.waitForAny({net::type::kTowTruckAck, net::type::kTowTruckDenied}, 2s);
  ASSERT_TRUE(ack);
  ASSERT_EQ((*ack)["type"], net::type::kTowTruckAck) << ack->dump();
  const std::string truck = (*ack)["vehicleId"];
  const double tx = (*ack)["x"], ty = (*ack)["y"];
  // The truck must stand within 60 px of the origin, where A is; the claimed (5000, 5000) is about
  // 7071 px away.
  EXPECT_LT(std::hypot(tx, ty), 60);
  auto seen = b.waitFor(net::type::kVehicleSpawned, 2s,
                        [&](const json& m) { return m["vehicleId"] == truck; });
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["vehicleType"], "tow-truck");
  EXPECT_EQ((*seen)["x"], tx);

  // Entering uses the position from the ack, so the request names the truck where the server put
  // it.
  a.send(net::buildVehicleEnter({truck, "tow-truck", "driver", tx, ty, 0}));
  auto seat = a.waitForAny({net::type::kVehicleEnterAck, net::type::kVehicleEnterDenied}, 2s);
  ASSERT_TRUE(seat);
  EXPECT_EQ((*seat)["type"], net::type::kVehicleEnterAck) << seat->dump();
  auto sync = b.waitFor(net::type::kVehicleSync, 2s,
                        [&](const json& m) { return m["vehicleId"] == truck; });
  ASSERT_TRUE(sync);
  EXPECT_EQ((*sync)["driverId"], idA);

  // Someone who comes later finds it in the welcome.
  TestClient c;
  ASSERT_TRUE(c.connect(port()));
  ASSERT_FALSE(c.join("Atrasado").empty());
  bool listed = false;
  // The flag gathers over the whole list, as the place of the truck among the vehicles is not
  // fixed.
  for (const json& v : c.welcome["vehicles"]) listed |= v["vehicleId"] == truck;
  EXPECT_TRUE(listed);
}

// The text loses its outer spaces and the control character U+0007, which leaves "olá mundo". The
// frame is written by hand so that it can carry a false id and name; the echo must show the
// sender's real ones. The colour comes back in lower case.
TEST_F(ServerIntegration, ChatIsEchoedToTheSenderStampedAndCleaned) {
  TestClient a, b;
  ASSERT_TRUE(a.connect(port()) && b.connect(port()));
  const std::string idA = a.join("Falante", "#ABCDEF");
  b.join("Ouvinte");
  a.send(R"({"type":"chat","text":"  ol\u00e1\u0007 mundo ","id":"999","name":"Outro"})");
  auto echo = a.waitFor(net::type::kChat);
  ASSERT_TRUE(echo);
  EXPECT_EQ((*echo)["text"], "olá mundo");
  EXPECT_EQ((*echo)["id"], idA);
  EXPECT_EQ((*echo)["sender"], "Falante");
  EXPECT_EQ((*echo)["color"], "#abcdef");
  EXPECT_TRUE(b.waitFor(net::type::kChat));
  // 200 characters go in and 140 come back: long chat is cut, not refused. The letters are one
  // byte each, so size() counts characters here.
  a.send(net::buildChat(std::string(200, 'x')));
  echo = a.waitFor(net::type::kChat);
  ASSERT_TRUE(echo);
  EXPECT_EQ((*echo)["text"].get<std::string>().size(), 140u);
}

// Three clients fail in different ways: bad content is ignored and the connection lives on, a
// frame over the cap closes it, and neither may touch the third client.
TEST_F(ServerIntegration, MalformedAndOversizedFramesHurtOnlyTheirSender) {
  TestClient good, sloppy, flooder;
  ASSERT_TRUE(good.connect(port()) && sloppy.connect(port()) && flooder.connect(port()));
  good.join("Bom");
  sloppy.join("Torto");
  flooder.join("Grande");
  sloppy.send("this is not json {");
  sloppy.send(R"({"type":"update","x":"far","y":1})");
  // The echo of this chat shows that the two bad frames before it did not end the connection.
  sloppy.send(net::buildChat("ainda aqui"));
  EXPECT_TRUE(sloppy.waitFor(net::type::kChat, 2s,
                             [](const json& m) { return m["text"] == "ainda aqui"; }));
  // The text alone is one byte over the cap, so the whole frame is over it whatever the JSON
  // around it weighs.
  flooder.send(net::buildChat(std::string(net::kMaxFrameBytes + 1, 'a')));
  EXPECT_TRUE(flooder.closedWithin(2s));
  good.send(net::buildChat("tudo bem"));
  EXPECT_TRUE(
      good.waitFor(net::type::kChat, 2s, [](const json& m) { return m["text"] == "tudo bem"; }));
  // A frame just under the cap is read (and dropped as a chat that is too long to matter).
  TestClient edge;
  ASSERT_TRUE(edge.connect(port()));
  edge.join("Limite");
  // buildChat("") measures the JSON around the text. Each 'b' adds one byte, so filling up the
  // remainder gives a frame of exactly kMaxFrameBytes, the largest that must still be read. The
  // assertion below guards this sum should the chat format change.
  const std::string big =
      net::buildChat(std::string(net::kMaxFrameBytes - net::buildChat("").size(), 'b'));
  ASSERT_EQ(big.size(), net::kMaxFrameBytes);
  edge.send(big);
  // This client joined after the other chats had been sent, so the chat it receives is the answer
  // to its own frame.
  EXPECT_TRUE(edge.waitFor(net::type::kChat, 2s));
}

// Covers a single jump first, then steady speeds. A refused update is answered with admin_teleport
// to the last accepted position and is not passed on to others.
TEST_F(ServerIntegration, SpeedHackIsRefusedAndTheSenderPutBack) {
  TestClient cheat, watcher;
  ASSERT_TRUE(cheat.connect(port()) && watcher.connect(port()));
  const std::string id = cheat.join("Veloz");
  watcher.join("Olho");
  cheat.send(net::buildUpdate(at(2000, 2000)));
  // Once the watcher has seen (2000, 2000), that is the position the server holds, and the jump
  // can be measured from it.
  ASSERT_TRUE(
      watcher.waitFor(net::type::kPlayerMoved, 2s, [&](const json& m) { return m["id"] == id; }));
  // 600 px right after the last update is far beyond any walking pace.
  cheat.send(net::buildUpdate(at(2600, 2000)));
  auto back = cheat.waitFor(net::type::kAdminTeleport);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["x"], 2000);
  EXPECT_EQ((*back)["y"], 2000);
  EXPECT_FALSE(watcher.waitFor(net::type::kPlayerMoved, 300ms,
                               [&](const json& m) { return m["id"] == id && m["x"] == 2600; }));

  // Walking pace passes for as long as it lasts; three times a sprint is refused within a second.
  struct Case {
    double pxPerSecond;
    bool refused;
  };
  // x runs on through both cases, so the second starts where the first ended. At 90 px/s a step is
  // 4.5 px and 24 steps end at 2108; at 300 px/s a step is 15 px. Resetting x would itself be a
  // jump.
  double x = 2000;
  for (const Case& c : {Case{90, false}, {300, true}}) {
    cheat.seen.clear();
    bool refused = false;
    for (int i = 0; i < 24 && !refused; ++i) {
      x += c.pxPerSecond * 0.05;
      cheat.send(net::buildUpdate(at(x, 2000)));
      std::this_thread::sleep_for(50ms);
      // A poll of 1 ms looks for a refusal without slowing the steps much. The extra time makes
      // the real speed slightly lower than the nominal one, never higher.
      refused = cheat.waitFor(net::type::kAdminTeleport, 1ms).has_value();
    }
    // The answer to the last steps may still be on its way, so allow it a little longer before
    // calling the walk accepted.
    if (!refused) refused = cheat.waitFor(net::type::kAdminTeleport, 200ms).has_value();
    EXPECT_EQ(refused, c.refused) << c.pxPerSecond;
  }
}

// Follows a kick and a ban to their ends: the kicked player can come straight back, while the
// banned name is turned away until it is unbanned.
TEST_F(ServerIntegration, KickAndBanFromTheAdminToken) {
  TestClient admin, target, banned, intruder;
  ASSERT_TRUE(admin.connect(port()) && target.connect(port()) && banned.connect(port()) &&
              intruder.connect(port()));
  admin.join("Admin");
  const std::string targetId = target.join("Alvo");
  const std::string bannedId = banned.join("Banido");

  // A wrong token changes nothing.
  intruder.send(net::buildAdminCommand({"wrong", "kick", targetId, "x", 0, 0, 0, 0}));
  auto refused = intruder.waitFor(net::type::kAdminResult);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["ok"], false);
  // The target must stay untouched; this waits the full 200 ms to see that no kick arrives.
  EXPECT_FALSE(target.waitFor(net::type::kAdminKicked, 200ms));

  admin.send(net::buildAdminCommand({kToken, "kick", targetId, "spam", 0, 0, 0, 0}));
  auto kicked = target.waitFor(net::type::kAdminKicked);
  ASSERT_TRUE(kicked);
  EXPECT_EQ((*kicked)["reason"], "spam");
  // A null bannedUntil marks a plain kick; for the ban below the same message carries a number.
  EXPECT_TRUE((*kicked)["bannedUntil"].is_null());
  EXPECT_TRUE(target.closedWithin(2s));
  EXPECT_TRUE(admin.waitFor(net::type::kPlayerLeft, 2s,
                            [&](const json& m) { return m["id"] == targetId; }));
  // A kick is not a ban.
  TestClient again;
  ASSERT_TRUE(again.connect(port()));
  EXPECT_FALSE(again.join("Alvo").empty());

  admin.send(net::buildAdminCommand({kToken, "ban", bannedId, "trapaça", 10, 0, 0, 0}));
  kicked = banned.waitFor(net::type::kAdminKicked);
  ASSERT_TRUE(kicked);
  EXPECT_TRUE((*kicked)["bannedUntil"].is_number());
  EXPECT_TRUE(banned.closedWithin(2s));
  TestClient back;
  ASSERT_TRUE(back.connect(port()));
  // The name is in lower case to show that the ban on "Banido" ignores case. The profile is sent
  // by hand because join() would wait for a welcome and push the admin_kicked checked here into
  // seen.
  back.send(net::buildProfile({"banido", "#000000", {}, {}, {}}));
  auto refusedAgain = back.waitFor(net::type::kAdminKicked);
  ASSERT_TRUE(refusedAgain);
  EXPECT_EQ((*refusedAgain)["reason"], "trapaça");
  EXPECT_TRUE(back.closedWithin(2s));
  // waitFor and closedWithin keep what they pass over in seen, so a welcome sent before the
  // refusal would show up here.
  for (const auto& m : back.seen) EXPECT_NE(m["type"], "welcome");

  // Unban names the player, where kick and ban used the id of a connected one: a banned player has
  // no connection to look up.
  admin.send(net::buildAdminCommand({kToken, "unban", "Banido", "", 0, 0, 0, 0}));
  ASSERT_TRUE(admin.waitFor(net::type::kAdminResult));
  TestClient forgiven;
  ASSERT_TRUE(forgiven.connect(port()));
  EXPECT_FALSE(forgiven.join("Banido").empty());
}

// The driver takes a car under: the other player hears it, and the car is parked again after
// the server's respawn time (short here).
TEST(ServerVehicles, ALostCarIsToldAndComesBack) {
  const std::string dir = freshDataDir("lost");
  server::ServerConfig config = testConfig(dir);
  // Short enough for the respawn to fall well inside the 2 s wait below.
  config.city.vehicleRespawnSeconds = 0.3;
  server::EmbeddedServer city;
  ASSERT_TRUE(city.start(config));
  TestClient a, b;
  ASSERT_TRUE(a.connect(city.port()) && b.connect(city.port()));
  ASSERT_FALSE(a.join("Afunda").empty());
  ASSERT_FALSE(b.join("Olha").empty());
  json v;
  // Takes the first vehicle that is not a carriage. v stays null when there is none, which the
  // assertion after the loop catches.
  for (const json& candidate : a.welcome["vehicles"]) {
    if (candidate["vehicleType"] != "horse-drawn-carriage") {
      v = candidate;
      break;
    }
  }
  ASSERT_FALSE(v.is_null());
  const std::string vid = v["vehicleId"];
  const double vx = v["x"], vy = v["y"];
  a.send(net::buildUpdate(at(vx + 5, vy)));
  a.send(net::buildVehicleEnter({vid, v["vehicleType"], "driver", vx, vy, 0}));
  // The seat must be confirmed first, so that the report of the loss comes from the car's driver.
  ASSERT_TRUE(a.waitFor(net::type::kVehicleEnterAck));
  // nlohmann::json turns a list of pairs that start with a string into an object, so this is one
  // JSON object and not an array.
  a.send(json{
      {"type", "vehicle_destroyed"},
      {"vehicleId", vid},
      {"vehicleType", v["vehicleType"]},
      {"x", vx},
      {"y", vy},
      {"cause", "sunken"},
      {"isSunken",
       true}}.dump());
  const auto gone = b.waitFor(net::type::kVehicleDestroyed, 2s,
                              [&](const json& m) { return m["vehicleId"] == vid; });
  ASSERT_TRUE(gone);
  EXPECT_EQ((*gone)["isSunken"], true);
  const auto back = b.waitFor(net::type::kVehicleRespawn, 2s,
                              [&](const json& m) { return m["vehicleId"] == vid; });
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["vehicleType"], v["vehicleType"]);
  // The new position is checked only for being there; the test does not require the old spot.
  EXPECT_TRUE((*back)["x"].is_number() && (*back)["y"].is_number());
  // The server is stopped before its data directory is deleted, so it no longer uses the files.
  city.stop();
  std::filesystem::remove_all(dir);
}

// One player takes a car of the server's traffic; another sees the car leave the traffic and come
// back as a world vehicle with the taker at the wheel, as a newcomer does.
TEST(ServerTraffic, APlayerTakesATrafficCarAndTheOthersSeeItDriven) {
  // The car has two ids in turn: carId while it belongs to the traffic, and jackId from the ack
  // once it is a world vehicle. The checks below follow that change for the taker, a witness and a
  // newcomer.
  const std::string dir = freshDataDir("carjack");
  server::ServerConfig config = testConfig(dir);
  config.city.viewRadius = 9000;  // both watch the whole city
  server::EmbeddedServer city;
  ASSERT_TRUE(city.start(config));
  TestClient a, b;
  ASSERT_TRUE(a.connect(city.port()) && b.connect(city.port()));
  const std::string idA = a.join("Ladrao");
  ASSERT_FALSE(b.join("Testemunha").empty());
  // Each client reports a position and then asks for the traffic within 9000 px of the origin,
  // matching the raised view radius, so A and B are sent cars wherever these drive.
  for (TestClient* c : {&a, &b}) {
    c->send(net::buildUpdate(at(0, 0)));
    c->send(net::buildTrafficView({0, 0, 9000}));
  }
  const auto nonEmpty = [](const std::vector<net::TrafficCar>& cars) { return !cars.empty(); };

  // A walks up to a car (the administrator's teleport stands in for the walk) and takes it. A
  // car may just end at a dead end meanwhile: then the next one.
  std::optional<json> ack;
  std::string carId;
  // Each attempt reads a new list, since the cars keep moving and one from an old list may be
  // gone. A denial leads to the next attempt; no answer at all fails the test.
  for (int attempt = 0; attempt < 3 && !ack; ++attempt) {
    const auto cars = a.waitForTraffic(3s, nonEmpty);
    ASSERT_TRUE(cars);
    const net::TrafficCar car = cars->front();
    net::AdminCommand teleport;
    teleport.token = kToken;
    teleport.action = "teleport";
    teleport.targetId = idA;
    teleport.x = car.x;
    teleport.y = car.y;
    a.send(net::buildAdminCommand(teleport));
    // The carjack is sent only after the teleport has reached A, so the server already has A
    // beside the car.
    ASSERT_TRUE(a.waitFor(net::type::kAdminTeleport));
    auto answer = a.carjack(car.id, 2s);
    ASSERT_TRUE(answer);
    if ((*answer)["type"] == net::type::kCarjackAck) {
      ack = answer;
      carId = car.id;
    }
  }
  ASSERT_TRUE(ack) << "no car could be taken";
  EXPECT_EQ((*ack)["vehicleId"], carId);
  const std::string jackId = (*ack)["newEntityId"];
  EXPECT_EQ((*ack)["npc"]["state"], "EJECTING");

  const auto heard = b.waitFor(net::type::kCarjackBroadcast, 2s);
  ASSERT_TRUE(heard);
  EXPECT_EQ((*heard)["playerId"], idA);
  EXPECT_EQ((*heard)["vehicleId"], carId);
  EXPECT_EQ((*heard)["newEntityId"], jackId);
  // The car is out of every later traffic list.
  for (int i = 0; i < 3; ++i) {
    // Messages arrive in order and those before the broadcast were passed over into seen, so these
    // three lists were sent after the car was taken.
    const auto cars = b.waitForTraffic(2s);
    ASSERT_TRUE(cars);
    for (const net::TrafficCar& c : *cars) EXPECT_NE(c.id, carId);
  }
  // A drives it: B sees A's moves in it, and a newcomer's welcome lists it with A at the wheel.
  net::PlayerUpdate drive = at((*ack)["x"], (*ack)["y"]);
  drive.mode = "vehicle";
  drive.vehicleId = jackId;
  drive.vehicleType = (*ack)["vehicleType"];
  a.send(net::buildUpdate(drive));
  const auto moved = b.waitFor(net::type::kPlayerMoved, 2s, [&](const json& m) {
    // value() with a default is needed because a move on foot may carry no vehicleId.
    return m["id"] == idA && m.value("vehicleId", "") == jackId;
  });
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)["mode"], "vehicle");
  TestClient c;
  ASSERT_TRUE(c.connect(city.port()));
  ASSERT_FALSE(c.join("Novato").empty());
  bool listed = false;
  for (const json& v : c.welcome["vehicles"]) {
    if (v["vehicleId"] == jackId) {
      // Without this flag the test would pass when the car is absent, as the checks in the loop
      // would not run.
      listed = true;
      EXPECT_EQ(v["driverId"], idA);
      EXPECT_EQ(v["vehicleType"], (*ack)["vehicleType"]);
    }
  }
  EXPECT_TRUE(listed);
  city.stop();
  std::filesystem::remove_all(dir);
}

// The position must survive a server stop: a second server on the same directory and port has to
// give it back to a player who joins under the same name.
TEST(ServerRestart, ClientsReconnectAndGetAFreshWelcomeWithTheirStoredPosition) {
  const std::string dir = freshDataDir("restart");
  server::EmbeddedServer first;
  ASSERT_TRUE(first.start(testConfig(dir)));
  const uint16_t port = first.port();
  TestClient a;
  ASSERT_TRUE(a.connect(port));
  const std::string firstId = a.join("Volta");
  a.send(net::buildUpdate(at(1234.5, 678.9)));
  // send() returns once the frame is written, and a player does not hear its own moves, so nothing
  // tells the test when the update was handled. The pause gives the server time for it before it
  // stops.
  std::this_thread::sleep_for(200ms);
  first.stop();
  EXPECT_TRUE(a.closedWithin(2s));

  server::EmbeddedServer second;
  // The same directory brings the stored accounts, and the same port lets clients return to the
  // address they knew.
  ASSERT_TRUE(second.start(testConfig(dir, port)));
  TestClient b;
  ASSERT_TRUE(b.connect(port));
  net::Profile p;
  p.name = "Volta";
  // The profile is sent by hand because join() reads the account_data and does not hand it out,
  // and this test needs its content.
  b.send(net::buildProfile(p));
  auto welcome = b.waitFor(net::type::kWelcome);
  ASSERT_TRUE(welcome);
  auto account = b.waitFor(net::type::kAccountData);
  ASSERT_TRUE(account);
  // Compared exactly: 678.9 has no exact binary form, so this also shows that the value is stored
  // and sent without rounding.
  EXPECT_EQ((*account)["position"]["x"], 1234.5);
  EXPECT_EQ((*account)["position"]["y"], 678.9);
  std::filesystem::remove_all(dir);
  (void)firstId;
}

}  // namespace
}  // namespace tw::bots
