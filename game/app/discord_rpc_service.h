// The game's side of the Discord presence: every frame it may describe what the player is doing
// (driving which vehicle, on foot, how many players are online) and hand it to the host's
// `update_discord_presence` command, at most every 5 s (30 s after a rejected call) and only when
// the texts changed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/game_system.h"

namespace tw {
class Clock;
}

namespace tw::host {
class HostBridge;
}

namespace tw::game {

// What the presence is made from: the local player controller's state and the other players.
struct PresenceSource {
  std::string mode;         // the controller's mode name ("vehicle", "passenger", ...)
  std::string vehicleType;  // empty counts as `cyber-car`
  double speed = 0;         // px/s, as the controller keeps it
  double elevation = 0;
  std::string nickname;
  size_t remotePlayers = 0;
};

struct DiscordPresence {
  std::string details;
  std::string status;
  std::string smallImage;
  std::string smallText;
  bool operator==(const DiscordPresence&) const = default;
};

// The shown name of a vehicle type; nullopt for a type without one.
std::optional<std::string_view> discordVehicleName(std::string_view type);
// The Discord asset key of a vehicle type: every character but letters, digits, '_' and '-'
// becomes '_'.
std::string discordAssetKey(std::string_view type);
DiscordPresence discordPresence(const PresenceSource& source);

class DiscordRpcService final : public GameSystem {
 public:
  static constexpr double kUpdateIntervalMs = 5000;
  static constexpr double kRejectedIntervalMs = 30000;

  // `source` gives nullopt while there is no local player controller. The bridge may be null.
  DiscordRpcService(host::HostBridge* bridge, const Clock& clock,
                    std::function<std::optional<PresenceSource>()> source);

  void update(const FrameStep& step) override;
  double updateInterval() const { return updateInterval_; }

 private:
  host::HostBridge* bridge_;
  const Clock& clock_;
  std::function<std::optional<PresenceSource>()> source_;
  std::optional<double> lastUpdateTime_;
  std::string lastSignature_;
  double updateInterval_ = kUpdateIntervalMs;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tw::game
