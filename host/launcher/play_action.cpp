#include "host/launcher/play_action.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "common/host_bridge.h"
#include "common/log.h"

namespace tw::host {
namespace {

void logRejection(const char* command, const CommandResult& result) {
  if (!result.ok) log::warn(std::string("[Launcher] ") + command + " falhou: " + result.error);
}

void launchGame(HostBridge& bridge, std::function<void()> enterGame) {
  bridge.invoke("launch_game", nlohmann::json::object(),
                [enterGame = std::move(enterGame)](const CommandResult& result) {
                  logRejection("launch_game", result);
                  enterGame();
                });
}

}  // namespace

void startPlay(HostBridge& bridge, const LaunchSettings& settings,
               std::function<void()> enterGame) {
  if (!settings.fullscreen) {
    launchGame(bridge, std::move(enterGame));
    return;
  }
  bridge.invoke("set_game_fullscreen", {{"fullscreen", true}},
                [&bridge, enterGame = std::move(enterGame)](const CommandResult& result) mutable {
                  logRejection("set_game_fullscreen", result);
                  launchGame(bridge, std::move(enterGame));
                });
}

}  // namespace tw::host
