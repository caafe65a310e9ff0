// The game scene: what the host's window shows after the launcher.
#pragma once

#include <memory>

#include "common/scene.h"

namespace tw::game {

std::unique_ptr<tw::host::Scene> createGameScene(const tw::host::HostContext& ctx);

}  // namespace tw::game
