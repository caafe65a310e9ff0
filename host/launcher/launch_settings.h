// The launch settings kept under `tidewell_launcher_settings` as JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {
class KeyValueStore;
}

namespace tw::host {

inline constexpr std::string_view kLaunchSettingsKey = "tidewell_launcher_settings";

struct LaunchSettings {
  bool fullscreen = false;  // full screen before the game starts
  bool discord = true;      // shown and stored only
  int volume = 80;          // 0-100, shown and stored only
  bool operator==(const LaunchSettings&) const = default;
};

// A missing or unreadable value gives the defaults; a key with a value of the wrong type (or a
// volume outside 0-100) keeps that key's default.
LaunchSettings parseLaunchSettings(std::optional<std::string_view> json);
std::string launchSettingsJson(const LaunchSettings& settings);

LaunchSettings loadLaunchSettings(const KeyValueStore& store);
bool saveLaunchSettings(KeyValueStore& store, const LaunchSettings& settings);

}  // namespace tw::host
