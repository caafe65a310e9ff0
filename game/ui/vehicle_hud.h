// What the two vehicle panels of the HUD say: the prompt that tells the player what F does here
// (`hud-vehicle-prompt`) and the badge that names the player's mode (`hud-mode-badge`). Headless:
// the ImGui views draw what this returns.
#pragma once

#include <optional>
#include <string>

namespace tw {
class Clock;
}
namespace tw::world {
class WorldMap;
}
namespace tw::actors {
class PlayerController;
}

namespace tw::game {

struct BadgeColour {
  int r = 0, g = 0, b = 0;
  double a = 1;
  bool operator==(const BadgeColour&) const = default;
};

struct ModeBadge {
  std::string text;
  std::string cls;  // "hud-badge badge-vehicle" or "hud-badge badge-foot"
  std::optional<BadgeColour> background, border;
  bool operator==(const ModeBadge&) const = default;
};

class VehicleHud {
 public:
  VehicleHud(const actors::PlayerController& player, const world::WorldMap& world,
             const Clock& clock);

  // The prompt for this frame; empty hides it. On foot the nearest parked vehicle is looked up
  // again only every 75 ms.
  const std::string& prompt();
  ModeBadge badge() const;

  static constexpr double kSearchIntervalMs = 75;

 private:
  std::string onFootPrompt();

  const actors::PlayerController& player_;
  const world::WorldMap& world_;
  const Clock& clock_;
  std::string prompt_;
  std::string nearPrompt_;
  double lastSearchMs_ = -1e18;
};

}  // namespace tw::game
