// The desktop client: the host raises its priority, hands the renderer switches to the
// environment, builds the application and opens the launcher; PLAY enters the game.

// SDL.h first: on Windows it turns main into SDL_main behind the windowed program entry.
#include <SDL.h>

#include "common/log.h"
#include "game/app/game_scene.h"
#include "host/host_app.h"
#include "host/performance.h"
#include "host/platform/platform.h"

int main(int, char**) {
  using namespace tw::host;
  platform::setProcessPriority(platform::Priority::High);
  if (!exportSwitchList()) {
    tw::log::error("[Host] Falha fatal: não foi possível definir o ambiente do renderizador");
    return 1;
  }
  auto* app = new HostApp();  // lives until the process ends
  if (!app->open(tw::game::createGameScene)) {
    tw::log::error("[Host] Falha fatal ao iniciar a aplicação");
    return 1;
  }
  app->run();
}
