// The city's traffic on this client: the server's fleet mirrored from its snapshots, the player's
// reach for a car to take (the server decides, and its answer makes the car a world vehicle with
// the new driver at the wheel, for this player or another), the cars as bodies the player bumps
// into, and their engines, horns and sirens.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_system.h"

namespace tw {
class Rng;
}
namespace tw::actors {
class PlayerController;
}
namespace tw::audio {
class AudioSystem;
}
namespace tw::net {
class NetworkClient;
class RemotePlayers;
}  // namespace tw::net
namespace tw::npcs {
class TrafficMirror;
class WorldMapTrafficWorld;
}  // namespace tw::npcs
namespace tw::world {
class WorldMap;
}

namespace tw::game {

class ToastList;

inline constexpr std::string_view kCarjackDeniedToast = "Não foi possível roubar este veículo.";

class TrafficLink final : public GameSystem {
 public:
  struct Deps {
    actors::PlayerController& player;
    net::NetworkClient& network;
    net::RemotePlayers& remotePlayers;
    world::WorldMap& world;
    ToastList& toasts;
    audio::AudioSystem& audio;
    Rng& rng;  // the local taxi's choices
  };
  // Answers the player's reach for a traffic car and gives the world the cars as bodies.
  explicit TrafficLink(Deps deps);
  ~TrafficLink() override;

  // The camera's centre (stray local vehicles far from it go) and yaw (the sounds' panning).
  std::function<std::pair<double, double>()> cameraCentre;
  std::function<double()> cameraAngle;

  // A welcome: the fleet's ids start afresh and its traffic list is applied.
  void onWelcome(const nlohmann::json& welcome);

  npcs::TrafficMirror& mirror() { return *mirror_; }
  const npcs::TrafficMirror& mirror() const { return *mirror_; }

  // ---- GameSystem ----
  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // Moves the cars, sends the player's carjack requests, and plays the fleet 20 times a second.
  void update(const FrameStep& step) override;
  void onLeaveCity() override;

  static constexpr double kSoundIntervalMs = 50;

 private:
  void onCarjack(const nlohmann::json& message, bool own);
  void updateSound();

  Deps deps_;
  std::unique_ptr<npcs::WorldMapTrafficWorld> trafficWorld_;
  std::unique_ptr<npcs::TrafficMirror> mirror_;
  double lastSoundMs_ = -1e18;
  std::set<std::string> sirens_;  // the fleet's sirens sounding now, by sound id
};

}  // namespace tw::game
