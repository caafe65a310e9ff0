#include "game/app/discord_rpc_service.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "tests/fake_host_bridge.h"

namespace tw::game {
namespace {

// A controller speed (px/s) that reads as `kmh` km/h.
double kmh(double value) {
  return value / 3.6;
}

TEST(DiscordPresence, TextsFollowTheModeTheVehicleAndThePlayersOnline) {
  struct Case {
    PresenceSource source;
    DiscordPresence presence;
  };
  const std::vector<Case> cases = {
      // On foot, standing still, alone, with and without a nickname; walking with others.
      {{"character", "human-character", 0, 0, "Rafa", 0},
       {"Rafa • Explorando Tidewell Dudu", "A pé pelas ruas", "walk", "A Pé"}},
      {{"character", "", kmh(3), 0, "", 1},
       {"Explorando Tidewell Dudu", "🚶 Caminhando pelas ruas • 👥 2 online", "walk", "A Pé"}},
      {{"character", "", kmh(2), 0, "", 0},
       {"Explorando Tidewell Dudu", "A pé pelas ruas", "walk", "A Pé"}},
      // Trains have no texts of their own: on foot.
      {{"train_driver", "", 0, 0, "Rafa", 0},
       {"Rafa • Explorando Tidewell Dudu", "A pé pelas ruas", "walk", "A Pé"}},
      // Driving a police car at 10 km/h with two other players online; parked; reversing.
      {{"vehicle", "police-car", kmh(10), 0, "Rafa", 2},
       {"Dirigindo Viatura Policial", "🚗 Pelas ruas da cidade • 👥 3 online", "police-car",
        "Viatura Policial"}},
      {{"vehicle", "police-car", kmh(5), 0, "", 0},
       {"Dirigindo Viatura Policial", "🅿️ Estacionado", "police-car", "Viatura Policial"}},
      {{"vehicle", "taxi", -kmh(40), 0, "", 0},
       {"Dirigindo Táxi da Cidade", "🚗 Pelas ruas da cidade", "taxi", "Táxi da Cidade"}},
      // 5.4 km/h rounds to 5, not above 5.
      {{"vehicle", "taxi", kmh(5.4), 0, "", 0},
       {"Dirigindo Táxi da Cidade", "🅿️ Estacionado", "taxi", "Táxi da Cidade"}},
      // No type: the cyber car. An unknown type shows its id, with an asset-safe key.
      {{"vehicle", "", 0, 0, "", 0},
       {"Dirigindo Cyber Car", "🅿️ Estacionado", "cyber-car", "Cyber Car"}},
      {{"vehicle", "ufo.v2 x", kmh(50), 0, "", 0},
       {"Dirigindo ufo.v2 x", "🚗 Pelas ruas da cidade", "ufo_v2_x", "ufo.v2 x"}},
      // Aircraft: in the air above elevation 2, otherwise the car texts with "Pilotando".
      {{"vehicle", "helicopter", 0, 2.5, "", 1},
       {"Pilotando Helicóptero Civil", "✈️ Em voo pelos céus • 👥 2 online", "helicopter",
        "Helicóptero Civil"}},
      {{"vehicle", "helicopter", kmh(20), 2, "", 0},
       {"Pilotando Helicóptero Civil", "🚗 Pelas ruas da cidade", "helicopter",
        "Helicóptero Civil"}},
      {{"vehicle", "military-cargo-plane", 0, 0, "", 0},
       {"Pilotando Avião Cargueiro", "🅿️ Estacionado", "military-cargo-plane",
        "Avião Cargueiro"}},
      // Boats.
      {{"vehicle", "speed-boat", kmh(30), 0, "", 0},
       {"Navegando com Lancha Esportiva V6", "🚤 Pelas águas da cidade", "speed-boat",
        "Lancha Esportiva V6"}},
      {{"vehicle", "cabin-cruiser", 0, 0, "", 3},
       {"Navegando com Iate Cabin Cruiser Luxo", "Ancorado • 👥 4 online", "cabin-cruiser",
        "Iate Cabin Cruiser Luxo"}},
      // Passengers: an unknown type is "Veículo".
      {{"passenger", "bus", kmh(30), 0, "", 0},
       {"Passageiro em Ônibus Urbano", "🚗 Pegando carona pela cidade", "bus",
        "Passageiro - Ônibus Urbano"}},
      {{"passenger", "train-car", 0, 0, "", 1},
       {"Passageiro em Veículo", "No banco do passageiro • 👥 2 online", "train-car",
        "Passageiro - Veículo"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(discordPresence(c.source), c.presence)
        << c.source.mode << " " << c.source.vehicleType << " " << c.source.speed;
  }
}

TEST(DiscordPresence, VehicleNamesMatchTheTypeIdExactly) {
  EXPECT_EQ(discordVehicleName("hot-rod"), "Skull & Flames V8 Hot Rod ('32 Deuce Coupe)");
  EXPECT_EQ(discordVehicleName("garbage-truck"), "Caminhão de Coleta & Reciclagem");
  EXPECT_EQ(discordVehicleName("Cyber-Car"), std::nullopt);
}

struct ServiceRig {
  FakeClock clock{100};
  test::FakeHostBridge bridge;
  std::optional<PresenceSource> source = PresenceSource{"character", "", 0, 0, "Rafa", 0};
  DiscordRpcService service{&bridge, clock, [this] { return source; }};

  void frame(double advanceMs) {
    clock.advance(advanceMs);
    service.update({0.016, clock.nowMs()});
    bridge.runPending();
  }
  size_t calls() const { return bridge.calls().size(); }
};

TEST(DiscordRpcService, SendsChangedTextsAtMostEvery5Seconds) {
  ServiceRig rig;
  rig.bridge.resolveWith("update_discord_presence", nullptr);
  rig.frame(0);
  ASSERT_EQ(rig.calls(), 1u);
  EXPECT_EQ(rig.bridge.calls()[0].args,
            (nlohmann::json{{"details", "Rafa • Explorando Tidewell Dudu"},
                            {"status", "A pé pelas ruas"},
                            {"smallImage", "walk"},
                            {"smallText", "A Pé"}}));
  rig.source->mode = "vehicle";
  rig.frame(4999);
  EXPECT_EQ(rig.calls(), 1u);  // changed, but too soon
  rig.frame(1);
  EXPECT_EQ(rig.calls(), 2u);
  rig.frame(5000);
  rig.frame(5000);
  EXPECT_EQ(rig.calls(), 2u);  // the same texts are not sent again
}

TEST(DiscordRpcService, ARejectedCallSlowsTheUpdatesTo30Seconds) {
  ServiceRig rig;
  rig.bridge.rejectWith("update_discord_presence", "Discord desligado");
  rig.bridge.resolveWith("update_discord_presence", nullptr);
  rig.frame(0);
  EXPECT_EQ(rig.service.updateInterval(), DiscordRpcService::kRejectedIntervalMs);
  rig.source->speed = 10;
  rig.frame(29'999);
  EXPECT_EQ(rig.calls(), 1u);
  rig.frame(1);
  EXPECT_EQ(rig.calls(), 2u);
  EXPECT_EQ(rig.service.updateInterval(), DiscordRpcService::kUpdateIntervalMs);
}

TEST(DiscordRpcService, NothingWithoutTheBridgeOrThePlayer) {
  ServiceRig rig;
  rig.source.reset();
  rig.frame(0);
  EXPECT_EQ(rig.calls(), 0u);
  rig.source = PresenceSource{"character", "", 0, 0, "", 0};
  rig.frame(4999);  // the wait counts from the frame without a player
  EXPECT_EQ(rig.calls(), 0u);
  rig.frame(1);
  EXPECT_EQ(rig.calls(), 1u);

  FakeClock clock;
  DiscordRpcService alone(nullptr, clock, [] { return PresenceSource{}; });
  alone.update({});  // no bridge: returns before anything
}

}  // namespace
}  // namespace tw::game
