/*
 * Runs the tow-truck link with a real NetworkClient, world and player over a fake socket, so a
 * test speaks as the server and then looks at what was sent, shown or placed. serverSends feeds a
 * message through the client to both links, and step runs one frame. The clock is fake and moves
 * in step alone, which keeps the results repeatable. The cases cover the request, boarding the own
 * truck, a refusal, and the vehicles of others.
 */
#include "game/app/tow_truck_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/timer_queue.h"
#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"
#include "game/app/network_link.h"
#include "game/net/client/network_client.h"
#include "game/net/client/remote_players.h"
#include "game/ui/toasts.h"
#include "game/world/world_map.h"
#include "tests/fake_socket_transport.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using Json = nlohmann::json;

// The player on a grass field, connected as "me", with the seat link and the tow-truck link.
struct Fixture {
  Fixture() {
    for (int ty = 0; ty < world.height(); ++ty) {
      for (int tx = 0; tx < world.width(); ++tx) world.setTile(tx, ty, world::GRASS);
    }
    models::ModelMetadata meta;
    meta.category = "vehicle";
    // Without a model under this name placeServerVehicle would return null and no truck would
    // appear.
    world.registerModel("tow-truck", actors::testing::solidBlock(34, 15, 12), meta);
    player.hooks.isConnected = [this] { return network.connected(); };
    player.hooks.localPlayerId = [this] { return network.myId(); };
    tow.chatLine = [this](std::string_view text) { lines.emplace_back(text); };
    // Hands a message to each link that lists its type, and has to be set before connect so that
    // no early message is missed. The tow link does not list the welcome, so its onWelcome has to
    // be called directly.
    network.onMessage = [this](const Json& m) {
      const std::string type = m["type"];
      for (GameSystem* s : {static_cast<GameSystem*>(&seats), static_cast<GameSystem*>(&tow)}) {
        const auto types = s->messageTypes();
        if (std::find(types.begin(), types.end(), type) != types.end()) s->onMessage(m);
      }
    };
    network.connect("Ana", "#123456");
    transport.events.back().onOpen();
    queue.drain();
    serverSends({{"type", "welcome"}, {"playerId", "me"}});
    player.setPosition(100, 100, 0);
  }
  void serverSends(const Json& m) {
    transport.events.back().onMessage(m.dump());
    // The client is given this queue for its main-thread work; draining it here lets a test check
    // the effects right after the call.
    queue.drain();
  }
  // Searches everything sent since the fixture was made, in sending order, so a count of 1 also
  // proves there was no repeat.
  std::vector<Json> sentOf(std::string_view type) const {
    std::vector<Json> out;
    for (const std::string& text : transport.sent) {
      Json m = Json::parse(text);
      if (m["type"] == type) out.push_back(std::move(m));
    }
    return out;
  }
  // The player and the seat link go first, so the tow link's update sees this frame's seat and
  // pending state. The 16 ms on the clock and the 0.016 s passed on are the same span.
  void step() {
    clock.advance(16);
    player.update(0.016);
    seats.update({0.016, clock.nowMs()});
    tow.update({0.016, clock.nowMs()});
  }
  static net::VehicleState truck(std::string id, double x, double y) {
    net::VehicleState v;
    v.vehicleId = v.uniqueId = std::move(id);
    v.vehicleType = "tow-truck";
    v.x = x;
    v.y = y;
    v.angle = 0;
    return v;
  }
  std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    for (const auto& t : toasts.current()) out.push_back(t.message);
    return out;
  }

  // Members are built in this order and destroyed in reverse. The links hold references to the
  // player, network, world and toasts, so they have to stay below them.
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
  VehicleSeatLink seats{player, network, remotes, world, toasts};
  TowTruckLink tow{player, network, world, toasts};
  std::vector<std::string> lines;
};

TEST(TowTruckLink, TheCommandAsksTheServerOnlyWhenItCan) {
  struct Case {
    const char* what;
    bool connected, inVehicle;
    size_t requests;
    std::string_view line;
  };
  const Case cases[] = {
      {"on foot, connected", true, false, 1, kTowTruckAskedLine},
      {"offline", false, false, 0, kTowTruckOfflineLine},
      {"at a wheel", true, true, 0, kTowTruckOnFootLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // The fixture starts out connected, so the offline case has to drop the connection first.
    if (!c.connected) f.network.disconnect();
    // Seats the player directly, with no server answer needed.
    if (c.inVehicle) f.player.takeDriverSeat("tow-truck", std::string("x"));
    f.tow.request();
    const auto sent = f.sentOf(net::type::kTowTruckRequest);
    ASSERT_EQ(sent.size(), c.requests);
    // Comparing the whole list also proves that exactly one line was written.
    EXPECT_EQ(f.lines, std::vector<std::string>{std::string(c.line)});
    if (c.requests == 0) continue;
    EXPECT_EQ(sent[0]["x"], 100);
    EXPECT_EQ(sent[0]["y"], 100);
  }
}

// The server's truck appears, the player asks for its wheel like for any car, and sits there only
// once the server says so.
TEST(TowTruckLink, TheOwnTruckIsBoardedThroughTheSeatRequest) {
  Fixture f;
  f.tow.request();
  // The ack goes through onAck, which places the truck and asks for its seat in the same call.
  f.serverSends(Json::parse(net::buildTowTruckAck(Fixture::truck("tow-me-1", 100, 126))));
  const world::Entity* truck = f.world.getEntityById(std::string_view("tow-me-1"));
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->type, "tow-truck");
  // The server's y becomes the entity's z: the truck sent at (100, 126) stands at x = 100, z =
  // 126.
  EXPECT_EQ(truck->z, 126);
  f.step();
  const auto enter = f.sentOf(net::type::kVehicleEnter);
  ASSERT_EQ(enter.size(), 1u);
  EXPECT_EQ(enter[0]["vehicleId"], "tow-me-1");
  EXPECT_EQ(enter[0]["role"], "driver");
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Character);  // not before the answer
  // The step above ran update with the player still on foot. awaited_ outlives it because the
  // boarding is pending; were it cleared there, the toast expected at the end would not come.
  EXPECT_TRUE(std::ranges::none_of(f.toastTexts(),
                                   [](const std::string& t) { return t == kTowTruckTakenToast; }));

  f.serverSends({{"type", "vehicle_enter_ack"},
                 {"vehicleId", "tow-me-1"},
                 {"vehicleType", "tow-truck"},
                 {"role", "driver"}});
  // The answer alone shows no toast; it takes the tow link's next update to notice the player at
  // the wheel.
  f.step();
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Vehicle);
  EXPECT_EQ(f.player.vehicleType, "tow-truck");
  EXPECT_EQ(f.toastTexts().back(), kTowTruckTakenToast);
}

TEST(TowTruckLink, ARefusalIsAChatLineAndAWarning) {
  Fixture f;
  f.serverSends(Json::parse(net::buildTowTruckDenied("Aguarde 12 s para pedir outro guincho.")));
  const std::string expected =
      std::string(kTowTruckDeniedPrefix) + "Aguarde 12 s para pedir outro guincho.";
  EXPECT_EQ(f.lines, std::vector<std::string>{expected});
  EXPECT_EQ(f.toastTexts(), std::vector<std::string>{expected});
  // No truck came with the refusal, so no seat may be asked for.
  EXPECT_TRUE(f.sentOf(net::type::kVehicleEnter).empty());
}

// Trucks placed for others arrive by message, or in the welcome for one who came later, and
// leave when the server takes them out.
TEST(TowTruckLink, OthersTrucksComeAndGoWithTheServer) {
  Fixture f;
  net::VehicleState other = Fixture::truck("tow-p2-1", 400, 0);
  other.driverId = "p2";
  f.serverSends(Json::parse(net::buildVehicleSpawned(other)));
  // This pointer is read again after the removal, which works because the entity is hidden and not
  // deleted.
  world::Entity* truck = f.world.getEntityById(std::string_view("tow-p2-1"));
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->x, 400);
  EXPECT_EQ(truck->driverId, "p2");
  EXPECT_TRUE(f.sentOf(net::type::kVehicleEnter).empty());  // not ours to board

  f.serverSends(Json::parse(net::buildVehicleRemoved("tow-p2-1")));
  EXPECT_FALSE(truck->visible);
  EXPECT_TRUE(truck->isDestroyed);

  // A welcome lists the city's vehicles: the unknown one is made, a known one left as it is.
  world::Entity& parked = f.world.addEntity("tow-truck", 10, 10, 0, 1, 77);
  net::Welcome w;
  w.playerId = "me";
  // Vehicle 77 is listed at (999, 999) while the parked one stands at x = 10, so placing it again
  // would show up in parked.x.
  w.vehicles = {Fixture::truck("tow-p3-4", -200, 50), Fixture::truck("77", 999, 999)};
  f.tow.onWelcome(Json::parse(net::buildWelcome(w)));
  const world::Entity* late = f.world.getEntityById(std::string_view("tow-p3-4"));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->x, -200);
  EXPECT_EQ(parked.x, 10);
}

}  // namespace
}  // namespace tw::game
