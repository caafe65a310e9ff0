#include "game/app/traffic_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/timer_queue.h"
#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"
#include "game/audio/audio_system.h"
#include "game/audio/recording_backend.h"
#include "game/audio/sound_test_util.h"
#include "game/net/client/network_client.h"
#include "game/net/client/remote_players.h"
#include "game/npcs/traffic_mirror.h"
#include "game/ui/toasts.h"
#include "game/world/world_map.h"
#include "tests/fake_socket_transport.h"
#include "tests/test_log.h"

namespace tw::game {
namespace {

using Json = nlohmann::json;

net::TrafficCar trafficCar(std::string id, double x, double y) {
  net::TrafficCar c;
  c.id = std::move(id);
  c.type = "taxi";
  c.x = x;
  c.y = y;
  c.speed = 30;
  return c;
}

net::Carjack carjack(std::string playerId = "") {
  net::Carjack c;
  c.vehicleId = "traffic_9";
  c.vehicleType = "taxi";
  c.newEntityId = "jacked_traffic_9";
  c.x = 130;
  c.y = 100;
  c.angle = 90;
  c.elevation = 0;
  c.playerId = std::move(playerId);
  c.npc = net::NpcRecord{.id = "npc-drv-traffic_9", .x = 150, .y = 100};
  return c;
}

// The traffic car a world vehicle was taken from, when it was one.
std::string sourceOf(const world::Entity& e) {
  const std::string* field = e.extraField("sourceTrafficId");
  return field ? Json::parse(*field).get<std::string>() : "";
}

// The player on a grass field, connected as "me", with the traffic link; the server has a taxi of
// its fleet standing at (130, 100).
struct Fixture {
  Fixture() {
    for (int ty = 0; ty < world.height(); ++ty) {
      for (int tx = 0; tx < world.width(); ++tx) world.setTile(tx, ty, world::GRASS);
    }
    models::ModelMetadata meta;
    meta.category = "vehicle";
    world.registerModel("taxi", actors::testing::solidBlock(36, 18, 10), meta);
    player.hooks.isConnected = [this] { return network.connected(); };
    player.hooks.localPlayerId = [this] { return network.myId(); };
    network.onMessage = [this](const Json& m) {
      if (net::messageType(m) == net::type::kWelcome) traffic.onWelcome(m);
      const auto types = traffic.messageTypes();
      if (std::find(types.begin(), types.end(), m["type"]) != types.end()) traffic.onMessage(m);
    };
    network.connect("Ana", "#123456");
    transport.events.back().onOpen();
    queue.drain();
    net::Welcome w;
    w.playerId = "me";
    w.traffic = {trafficCar("traffic_9", 130, 100)};
    serverSends(Json::parse(net::buildWelcome(w)));
    player.setPosition(100, 100, 0);
  }
  void serverSends(const Json& m) {
    transport.events.back().onMessage(m.dump());
    queue.drain();
  }
  std::vector<Json> sentOf(std::string_view type) const {
    std::vector<Json> out;
    for (const std::string& text : transport.sent) {
      Json m = Json::parse(text);
      if (m["type"] == type) out.push_back(std::move(m));
    }
    return out;
  }
  void step() {
    clock.advance(16);
    player.update(0.016);
    traffic.update({0.016, clock.nowMs()});
  }
  std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    for (const auto& t : toasts.current()) out.push_back(t.message);
    return out;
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
  MemoryKeyValueStore store;
  audio::RecordingBackend recording;
  audio::GraphOutput output{recording.graph()};
  audio::AudioSystem audio{store, rng, output};
  TrafficLink traffic{{player, network, remotes, world, toasts, audio, rng}};
};

// F beside a fleet car asks the server for it; a step too far asks for nothing.
TEST(TrafficLink, FBesideACarAsksTheServerForIt) {
  struct Case {
    const char* what;
    double playerX;
    bool asks;
  };
  // The taxi faces east at x = 130: its box's back edge is at x = 112.
  const Case cases[] = {
      {"20 px behind the box", 92, true},
      {"20.5 px behind the box", 91.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.player.setPosition(c.playerX, 100, 0);
    f.player.interactVehicle();
    f.step();
    const auto sent = f.sentOf(net::type::kCarjackRequest);
    ASSERT_EQ(sent.size(), c.asks ? 1u : 0u);
    if (!c.asks) continue;
    EXPECT_EQ(sent[0]["vehicleId"], "traffic_9");
    const auto& events = f.player.events();
    EXPECT_TRUE(std::ranges::any_of(events, [](const actors::PlayerEvent& e) {
      return e.kind == actors::PlayerEvent::Kind::Toast && e.text == "Roubando veículo: taxi...";
    }));
    EXPECT_EQ(f.player.mode(), actors::PlayerMode::Character);  // the server decides
  }
}

// The server's yes: the car leaves the fleet for good, stays in the city as a world vehicle, and
// the player sits at its wheel where the car stood.
TEST(TrafficLink, TheAckPutsThePlayerAtTheWheelOfTheTakenCar) {
  Fixture f;
  f.serverSends(Json::parse(net::buildCarjackAck(carjack())));
  EXPECT_EQ(f.traffic.mirror().find("traffic_9"), nullptr);
  EXPECT_EQ(f.toastTexts().back(), "Veículo roubado com sucesso: taxi!");
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Vehicle);
  EXPECT_EQ(f.player.vehicleRole, "driver");
  EXPECT_EQ(f.player.vehicleType, "taxi");
  EXPECT_EQ(f.player.occupiedEntityId, "jacked_traffic_9");
  EXPECT_EQ(f.player.x, 130);
  EXPECT_EQ(f.player.y, 100);
  EXPECT_EQ(f.player.angle, 90);
  EXPECT_EQ(f.player.speed, 0);
  const world::Entity* e = f.world.getEntityById(std::string_view("jacked_traffic_9"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, "taxi");
  EXPECT_EQ(e->uniqueId, "jacked_traffic_9");
  EXPECT_EQ(e->driverId, "me");
  EXPECT_EQ(e->z, 100);
  EXPECT_EQ(sourceOf(*e), "traffic_9");
  EXPECT_TRUE(e->passengers.empty());

  // A late snapshot still listing the car does not bring it back as traffic.
  f.serverSends(Json::parse(net::buildTrafficSync({trafficCar("traffic_9", 130, 100)})));
  f.step();
  EXPECT_TRUE(f.traffic.mirror().cars().empty());
}

// An entity the world already has under the new id is kept; it only learns where it came from.
TEST(TrafficLink, AnExistingEntityOnlyLearnsItsSource) {
  Fixture f;
  world::Entity& known =
      f.world.addEntity("taxi", 500, 500, 0, 1, std::nullopt,
                        [](world::Entity& e) { e.uniqueId = "jacked_traffic_9"; });
  known.driverId = "someone";
  f.serverSends(Json::parse(net::buildCarjackAck(carjack())));
  EXPECT_EQ(known.x, 500);
  EXPECT_EQ(known.driverId, "someone");
  EXPECT_EQ(sourceOf(known), "traffic_9");
}

TEST(TrafficLink, ARefusalIsAWarning) {
  struct Case {
    const char* reason;
    const char* toast;
  };
  const Case cases[] = {{"", "Não foi possível roubar este veículo."},
                        {"Longe demais.", "Longe demais."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    Fixture f;
    f.serverSends(Json::parse(net::buildCarjackDenied(c.reason)));
    EXPECT_EQ(f.toastTexts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(f.player.mode(), actors::PlayerMode::Character);
    EXPECT_NE(f.traffic.mirror().find("traffic_9"), nullptr);
  }
}

// Someone else took the car: it leaves the fleet and drives on as that player's vehicle.
TEST(TrafficLink, ABroadcastMakesTheCarAnotherPlayersVehicle) {
  Fixture f;
  f.serverSends(Json::parse(net::buildCarjackBroadcast(carjack("p2"))));
  EXPECT_EQ(f.traffic.mirror().find("traffic_9"), nullptr);
  EXPECT_TRUE(f.traffic.mirror().isVehicleRetired("traffic_9"));
  const world::Entity* e = f.world.getEntityById(std::string_view("jacked_traffic_9"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->driverId, "p2");
  EXPECT_EQ(e->x, 130);
  EXPECT_EQ(sourceOf(*e), "traffic_9");
  EXPECT_EQ(f.player.mode(), actors::PlayerMode::Character);
  EXPECT_TRUE(f.toastTexts().empty());

  // After a server restart the id is a new car again.
  net::Welcome w;
  w.playerId = "me";
  w.traffic = {trafficCar("traffic_9", 400, 0)};
  f.serverSends(Json::parse(net::buildWelcome(w)));
  ASSERT_NE(f.traffic.mirror().find("traffic_9"), nullptr);
  EXPECT_EQ(f.traffic.mirror().find("traffic_9")->x, 400);
}

// The cars are bodies: the player's probe bumps into the taxi standing in the road.
TEST(TrafficLink, TrafficCarsAreBodiesInTheWorld) {
  Fixture f;
  EXPECT_TRUE(f.world.queryWorldPhysicsAt(130, 100, 6).isBlocked);
  f.serverSends(Json::parse(net::buildTrafficSync({})));
  EXPECT_FALSE(f.world.queryWorldPhysicsAt(130, 100, 6).isBlocked);
}

// The fleet is heard: an engine voice for the car near the player, gone with the car.
TEST(TrafficLink, NearbyCarsGetEngineVoices) {
  Fixture f;
  f.audio.init();
  f.step();
  EXPECT_EQ(f.audio.trafficVoiceCount(), 1u);
  f.serverSends(Json::parse(net::buildTrafficSync({trafficCar("traffic_9", 2000, 100)})));
  f.clock.advance(60);
  f.step();
  f.recording.setTime(0.5);  // the released voice fades out
  f.audio.update();
  EXPECT_EQ(f.audio.trafficVoiceCount(), 0u);
}

// A car the server says is held up honks once it has been so for 2.5 s; a siren sounds while the
// car runs it and fades when it stops.
TEST(TrafficLink, StuckCarsHonkAndSirensSound) {
  Fixture f;
  f.audio.init();
  f.recording.setTime(20);  // the audio clock past its first 14 s
  auto recorded = [&](std::string_view prefix) {
    size_t n = 0;
    for (const std::string& line : f.recording.lines()) {
      if (audio::testing::withoutIds(line).starts_with(prefix)) ++n;
    }
    return n;
  };
  net::TrafficCar stuck = trafficCar("traffic_9", 130, 100);
  stuck.stuck = true;
  f.serverSends(Json::parse(net::buildTrafficSync({stuck})));
  int firstHonk = -1;
  for (int frame = 0; frame < 200 && firstHonk < 0; ++frame) {
    f.recording.clear();
    f.step();
    if (recorded("oscillator sawtooth") > 0) firstHonk = frame;
  }
  // Frames of 16 ms: the horn waits for 2.5 s of being stuck, give or take one sound tick.
  ASSERT_GE(firstHonk, 0);
  EXPECT_GE((firstHonk + 1) * 0.016, 2.5);
  EXPECT_LE((firstHonk + 1) * 0.016, 2.5 + 0.05 + 0.016);

  net::TrafficCar police = trafficCar("traffic_9", 130, 100);
  police.type = "police-car";
  police.siren = true;
  f.serverSends(Json::parse(net::buildTrafficSync({police})));
  f.recording.clear();
  for (int i = 0; i < 4; ++i) f.step();
  EXPECT_GT(recorded("oscillator"), 0u);
  police.siren = false;
  f.serverSends(Json::parse(net::buildTrafficSync({police})));
  f.recording.clear();
  for (int i = 0; i < 4; ++i) f.step();
  EXPECT_EQ(recorded("gain exponentialRampToValueAtTime 0.0001 @20.3"), 1u);
}

}  // namespace
}  // namespace tw::game
