// The launcher's play action: full screen first when the settings ask for it, then the game
// window, then the game. Rejections are logged and the action carries on.
#pragma once

#include <functional>

#include "host/launcher/launch_settings.h"

namespace tw::host {

class HostBridge;

// Calls `set_game_fullscreen` (when settings.fullscreen) and waits for it, then `launch_game` and
// waits for it, then runs enterGame on the main thread.
void startPlay(HostBridge& bridge, const LaunchSettings& settings, std::function<void()> enterGame);

}  // namespace tw::host
