// Where the local player meets the network: its state as the position sender sends it, its
// boarding requests and exits told to the server, the server's seat answers and vehicle news
// applied to the player and the world, and a passenger carried along by its remote driver.
#pragma once

#include <functional>
#include <string>

#include "common/game_system.h"
#include "game/net/protocol.h"

namespace tw::actors {
class PlayerController;
}
namespace tw::net {
class NetworkClient;
class RemotePlayers;
}  // namespace tw::net
namespace tw::world {
class WorldMap;
}

namespace tw::game {

class ToastList;

// The local player's state as the `update` message carries it (before the sender's rounding).
net::PlayerUpdate playerUpdate(const actors::PlayerController& player);

class VehicleSeatLink final : public GameSystem {
 public:
  VehicleSeatLink(actors::PlayerController& player, net::NetworkClient& network,
                  net::RemotePlayers& remotePlayers, world::WorldMap& world, ToastList& toasts)
      : player_(player),
        network_(network),
        remotePlayers_(remotePlayers),
        world_(world),
        toasts_(toasts) {}

  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // Tells the server of the player's last step's boardings, exits and vehicles lost to the water;
  // carries a passenger.
  void update(const FrameStep& step) override;

 private:
  void onVehicleSync(const nlohmann::json& message);
  void followDriver();

  actors::PlayerController& player_;
  net::NetworkClient& network_;
  net::RemotePlayers& remotePlayers_;
  world::WorldMap& world_;
  ToastList& toasts_;
};

}  // namespace tw::game
