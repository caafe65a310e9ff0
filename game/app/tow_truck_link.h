// Tow trucks on request: the chat's command goes to the city server, which places the truck; the
// trucks it places (for this player or another) become vehicles of the local world, and leave it
// when the server takes them out; this player's own truck is boarded at once through the
// ordinary seat request, so the seat stays the server's to give. A refusal is a chat line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/game_system.h"
#include "game/net/protocol.h"

namespace tw::actors {
class PlayerController;
}
namespace tw::net {
class NetworkClient;
}
namespace tw::world {
class WorldMap;
struct Entity;
}  // namespace tw::world

namespace tw::game {

class ToastList;

inline constexpr std::string_view kTowTruckTakenToast =
    "🚛 Você assumiu o volante do GUINCHO PESADO! Use [ESPAÇO] ou [G] para engatar.";
inline constexpr std::string_view kTowTruckAskedLine = "🚛 Pedido de guincho enviado à central...";
inline constexpr std::string_view kTowTruckOfflineLine =
    "🚛 Sem conexão com a cidade: não há guincho para enviar agora.";
inline constexpr std::string_view kTowTruckOnFootLine =
    "🚛 Saia do veículo antes de pedir um guincho.";
inline constexpr std::string_view kTowTruckDeniedPrefix = "🚛 Guincho recusado: ";

// A vehicle the server placed, made (or refreshed) in the world: parked at its pose, with its
// driver and passengers. Nothing for a type the world has no model for.
world::Entity* placeServerVehicle(world::WorldMap& world, const net::VehicleState& v);

class TowTruckLink final : public GameSystem {
 public:
  TowTruckLink(actors::PlayerController& player, net::NetworkClient& network,
               world::WorldMap& world, ToastList& toasts)
      : player_(player), network_(network), world_(world), toasts_(toasts) {}

  // A line in the chat from the system (the chat's own).
  std::function<void(std::string_view text)> chatLine;

  // The chat's tow-truck command: a request to the server, or a line saying why not.
  void request();
  // The vehicles of a welcome the world does not have yet (placed before this player came).
  void onWelcome(const nlohmann::json& welcome);

  // ---- GameSystem ----
  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // Once the player sits at the wheel of the truck it asked for, says so.
  void update(const FrameStep& step) override;
  void onLeaveCity() override { awaited_.reset(); }

 private:
  void onAck(const nlohmann::json& message);

  actors::PlayerController& player_;
  net::NetworkClient& network_;
  world::WorldMap& world_;
  ToastList& toasts_;
  std::optional<std::string> awaited_;  // the own truck until the player is at its wheel
};

}  // namespace tw::game
