// The game scene: what the host's window shows after the launcher.
#pragma once

#include <functional>
#include <memory>

#include "common/scene.h"

namespace tw::game {

// `beforeServerConnect` (may be empty) runs before every attempt to reach the city server.
std::unique_ptr<tw::host::Scene> createGameScene(const tw::host::HostContext& ctx,
                                                 std::function<void()> beforeServerConnect = {});

}  // namespace tw::game
