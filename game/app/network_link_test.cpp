/*
 * Runs the seat link against a real network client, player and world, with the socket, clock and
 * random numbers faked. A test acts on the player, calls step so that the link sends what
 * happened, and reads the JSON the fake transport recorded. Server answers go in through
 * serverSends, which passes them through the client to the link. The tests cover the update
 * message, boarding, teleports, riding as a passenger and vehicles lost to the water.
 */
#include "game/app/network_link.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/timer_queue.h"
#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"
#include "game/net/client/network_client.h"
#include "game/net/client/remote_players.h"
#include "game/ui/toasts.h"
#include "game/world/world_map.h"
#include "tests/fake_socket_transport.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using Json = nlohmann::json;

// Members are built in declaration order, before the constructor body runs, and link comes last
// because it holds references to the others. Keep a member below whatever it is built from: clock
// before timers, world before player.
struct Fixture {
  Fixture() {
    // Uniform ground keeps the results independent of whatever tiles the map starts with.
    for (int ty = 0; ty < world.height(); ++ty) {
      for (int tx = 0; tx < world.width(); ++tx) world.setTile(tx, ty, world::GRASS);
    }
    // These hooks let the player ask the client whether it is connected and which id it has.
    player.hooks.isConnected = [this] { return network.connected(); };
    player.hooks.localPlayerId = [this] { return network.myId(); };
    // Passes on just the types the link declares, so a type missing from messageTypes() would fail
    // here as well.
    network.onMessage = [this](const Json& m) {
      // messageTypes() answers a new list each call: search one of them.
      const std::vector<std::string> owned = link.messageTypes();
      if (std::find(owned.begin(), owned.end(), m["type"].get<std::string>()) != owned.end()) {
        link.onMessage(m);
      }
    };
    // The order is that of a real session: connect, socket open, then the welcome that gives this
    // client the id "me", which the tests expect as the taxi's driver.
    network.connect("Ana", "#123456");
    transport.events.back().onOpen();
    queue.drain();
    serverSends({{"type", "welcome"}, {"playerId", "me"}});
  }
  void serverSends(const Json& m) {
    transport.events.back().onMessage(m.dump());
    // Runs what the client queued for the main thread, so the message has been handled when this
    // returns.
    queue.drain();
  }
  // The model is registered before an entity uses it. The tests' messages name this entity by its
  // id 42, as the text "42" or as a number.
  world::Entity& taxi() {
    models::ModelMetadata meta;
    meta.category = "vehicle";
    world.registerModel("taxi", actors::testing::solidBlock(40, 20, 12), meta);
    return world.addEntity("taxi", 10, 0, 0, 1, 42);
  }
  Json lastSent() const { return Json::parse(transport.sent.back()); }
  // The player moves first, because the link reads the events of that step. The clock's 16 ms
  // match the 0.016 s given to both updates.
  void step() {
    clock.advance(16);
    player.update(0.016);
    link.update({0.016, clock.nowMs()});
  }

  test::LogCapture log;
  FakeClock clock{1000};
  FakeRng rng{{0.5}};
  TimerQueue timers{clock};
  MainThreadQueue queue;
  world::WorldMap world{clock, rng};
  test::FakeSocketTransport::State transport;
  net::NetworkClient network{{clock, timers, queue, rng,
                              std::make_unique<test::FakeSocketTransport>(transport),
                              [] { return std::string("ws://127.0.0.1:3000"); }}};
  net::RemotePlayers remotes{&world, clock};
  actors::PlayerController player{world, clock, rng};
  ToastList toasts{clock};
  VehicleSeatLink link{player, network, remotes, world, toasts};
};

TEST(NetworkLink, PlayerStateAsTheUpdateCarriesIt) {
  Fixture f;
  f.player.setPosition(12.345, -7.5, 90);
  f.player.keys.shift = true;
  f.player.speed = 0.7;
  f.player.equippedWeapon = "";
  f.player.duty = "police";
  const net::PlayerUpdate u = playerUpdate(f.player);
  // playerUpdate copies x unchanged, so the rounding from 12.345 to 12.35 comes from the
  // controller's getState.
  EXPECT_EQ(u.x, 12.35);
  EXPECT_EQ(u.angle, 90);
  EXPECT_TRUE(u.isMoving);  // the controller's flag is off, but |speed| > 0.6
  EXPECT_TRUE(u.isSprinting);
  EXPECT_EQ(u.turretAngle, 90);  // no turret: the heading
  EXPECT_EQ(u.equippedWeapon, "unarmed");
  EXPECT_TRUE(u.isPoliceOnDuty);
  EXPECT_EQ(u.mode, "character");
  EXPECT_FALSE(u.vehicleId);
  f.player.speed = 0.5;
  EXPECT_FALSE(playerUpdate(f.player).isMoving);
}

// Boarding asks the server; its answer seats the player, or not, and its news on a vehicle
// move the parked car and name its driver.
TEST(NetworkLink, BoardingGoesThroughTheServer) {
  Fixture f;
  world::Entity& taxi = f.taxi();
  f.player.setPosition(0, 0);
  f.player.interactVehicle();
  // interactVehicle alone sends nothing; the request leaves when the link handles the event in
  // this step.
  f.step();
  const Json request = f.lastSent();
  EXPECT_EQ(request["type"], "vehicle_enter");
  EXPECT_EQ(request["vehicleId"], "42");
  EXPECT_EQ(request["role"], "driver");
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Character);  // waiting for the answer

  f.serverSends({{"type", "vehicle_enter_denied"}, {"vehicleId", "42"}, {"reason", "Ocupado"}});
  // The refusal must end the pending boarding, so that the second try below can send a new
  // request.
  EXPECT_FALSE(f.player.pendingBoarding());
  EXPECT_EQ(f.toasts.current().back().message, "Ocupado");

  f.player.interactVehicle();
  f.step();
  f.serverSends({{"type", "vehicle_enter_ack"},
                 {"vehicleId", "42"},
                 {"vehicleType", "taxi"},
                 {"role", "driver"},
                 {"fuel", 55}});
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Vehicle);
  EXPECT_EQ(f.player.fuel, 55);
  EXPECT_EQ(taxi.driverId, "me");

  // The same call that boards also gets out when the player is already seated.
  f.player.interactVehicle();  // out again
  f.step();
  EXPECT_EQ(f.lastSent()["type"], "vehicle_exit");
  EXPECT_EQ(f.lastSent()["vehicleId"], "42");

  // The id is a number here and text elsewhere, yet both must find the taxi. The message's y shows
  // up as the entity's z.
  f.serverSends({{"type", "vehicle_sync"},
                 {"vehicleId", 42},
                 {"x", 300},
                 {"y", 400},
                 {"angle", 90},
                 {"driverId", "p2"}});
  EXPECT_EQ(taxi.x, 300);
  EXPECT_EQ(taxi.z, 400);
  EXPECT_EQ(taxi.driverId, "p2");
  // A null driverId empties the seat, while the missing x leaves the taxi at 300.
  f.serverSends({{"type", "vehicle_driver_changed"}, {"vehicleId", "42"}, {"driverId", nullptr}});
  EXPECT_FALSE(taxi.driverId);
  EXPECT_EQ(taxi.x, 300);
}

// The server's word on where the player is: a teleport takes a driver out of the seat and sets
// it down on foot; the account's stored place moves a pedestrian only.
TEST(NetworkLink, TheServerPlacesThePlayer) {
  Fixture f;
  world::Entity& taxi = f.taxi();
  f.player.setPosition(0, 0, 90);
  f.player.interactVehicle();
  f.step();
  f.serverSends({{"type", "vehicle_enter_ack"},
                 {"vehicleId", "42"},
                 {"vehicleType", "taxi"},
                 {"role", "driver"}});
  ASSERT_EQ(f.player.mode(), actors::PlayerMode::Vehicle);

  // The valid y is not used on its own: with x unreadable the player stays seated where it was.
  f.serverSends({{"type", "admin_teleport"}, {"x", "far"}, {"y", 5}});
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Vehicle) << "no finite place, no move";

  f.serverSends({{"type", "admin_teleport"}, {"x", -120}, {"y", 80}, {"elevation", 4}});
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Character);
  EXPECT_EQ(f.player.vehicleType, "human-character");
  EXPECT_FALSE(taxi.driverId);
  EXPECT_EQ(f.player.x, -120);
  EXPECT_EQ(f.player.y, 80);
  EXPECT_EQ(f.player.elevation, 4);
  EXPECT_EQ(f.player.speed, 0);
}

TEST(NetworkLink, APassengerRidesWithItsRemoteDriver) {
  Fixture f;
  f.taxi();
  // The remote driver is set up directly in the list of remote players, without a server message.
  f.remotes.onPlayerMoved({{"id", "d"},
                           {"x", 100},
                           {"y", 50},
                           {"angle", 30},
                           {"mode", "vehicle"},
                           {"vehicleRole", "driver"},
                           {"vehicleId", "42"}});
  // No driver id is given, so the link has to find "d" by its vehicle id, copy its position and
  // remember the id.
  f.player.takePassengerSeat("taxi", std::string("42"), std::nullopt);
  f.step();
  EXPECT_EQ(f.player.x, 100);
  EXPECT_EQ(f.player.y, 50);
  EXPECT_EQ(f.player.vehicleDriverId, "d");
}

// A car the player's game takes under is reported once, as sunk at the sink point, while
// connected.
TEST(NetworkLink, AVehicleLostToTheWaterIsReportedOnce) {
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "connected" : "offline");
    Fixture f;
    // The disconnect comes before the sinking, so the event arises offline and the link must not
    // send it.
    if (!connected) f.network.disconnect();
    world::Entity& taxi = f.taxi();
    f.player.sinkVehicleEntity(taxi.idText(), 12.34, -5.06, {.finalize = true, .silent = true});
    // The extra steps would reveal a report repeated after the step in which the event occurred.
    for (int i = 0; i < 3; ++i) f.step();
    std::vector<Json> reports;
    // Goes through all sent messages, since the handshake's own may be among them.
    for (const std::string& text : f.transport.sent) {
      Json m = Json::parse(text);
      if (m["type"] == "vehicle_destroyed") reports.push_back(m);
    }
    // Stops the test on a wrong count, because the lines below index the first report.
    ASSERT_EQ(reports.size(), connected ? 1u : 0u);
    if (!connected) continue;
    EXPECT_EQ(reports[0]["vehicleId"], "42");
    EXPECT_EQ(reports[0]["vehicleType"], "taxi");
    // The sink point arrives rounded to one decimal: 12.34 as 12.3 and -5.06 as -5.1.
    EXPECT_EQ(reports[0]["x"], 12.3);
    EXPECT_EQ(reports[0]["y"], -5.1);
    EXPECT_EQ(reports[0]["cause"], "sunken");
    EXPECT_EQ(reports[0]["isSunken"], true);
  }
}

}  // namespace
}  // namespace tw::game
