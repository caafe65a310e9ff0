#include "host/launcher/launch_settings.h"

#include "common/json_util.h"
#include "common/kv_store.h"

namespace tw::host {

LaunchSettings parseLaunchSettings(std::optional<std::string_view> text) {
  LaunchSettings settings;
  if (!text) return settings;
  const auto parsed = json::parse(*text);
  if (!parsed || !parsed->is_object()) return settings;
  settings.fullscreen = json::getOr(*parsed, "fullscreen", settings.fullscreen);
  settings.discord = json::getOr(*parsed, "discord", settings.discord);
  if (auto it = parsed->find("volume");
      it != parsed->end() && it->is_number_integer() && *it >= 0 && *it <= 100) {
    settings.volume = it->get<int>();
  }
  return settings;
}

std::string launchSettingsJson(const LaunchSettings& settings) {
  nlohmann::ordered_json json;
  json["fullscreen"] = settings.fullscreen;
  json["discord"] = settings.discord;
  json["volume"] = settings.volume;
  return json.dump();
}

LaunchSettings loadLaunchSettings(const KeyValueStore& store) {
  const auto value = store.get(kLaunchSettingsKey);
  return parseLaunchSettings(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

bool saveLaunchSettings(KeyValueStore& store, const LaunchSettings& settings) {
  return store.set(kLaunchSettingsKey, launchSettingsJson(settings));
}

}  // namespace tw::host
