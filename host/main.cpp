// The desktop client: the host raises its priority, hands the renderer switches to the
// environment, builds the application and opens the launcher; PLAY enters the game.

// SDL.h first: on Windows it turns main into SDL_main behind the windowed program entry.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "common/kv_store.h"
#include "common/log.h"
#include "common/scene.h"
#include "game/app/game_scene.h"
#include "host/host_app.h"
#include "host/local_play.h"
#include "host/performance.h"
#include "host/platform/platform.h"
#include "host/steam_state.h"
#include "server/embedded_server.h"

namespace {

// The city server of local play, when this client started one: it lives until the program ends,
// which saves its city and closes its connections first.
tw::server::EmbeddedServer* localServer = nullptr;

void stopLocalServer() {
  if (localServer) localServer->stop();
}

bool startLocalServer(int port, const std::string& dataDir) {
  if (!localServer) localServer = new tw::server::EmbeddedServer();
  if (!localServer->start(static_cast<uint16_t>(port), "127.0.0.1", dataDir)) return false;
  tw::host::platform::atQuickExit(stopLocalServer);
  std::atexit(stopLocalServer);
  return true;
}

// Where the local server keeps its database: beside the game's own store.
std::string localServerFolder() {
  char* folder = SDL_GetPrefPath("TidewellCity", "TidewellDudu");
  std::string path = std::string(folder ? folder : "") + "city-server";
  SDL_free(folder);
  return path;
}

}  // namespace

int main(int, char**) {
  using namespace tw::host;
  platform::setProcessPriority(platform::Priority::High);
  if (!exportSwitchList()) {
    tw::log::error("[Host] Falha fatal: não foi possível definir o ambiente do renderizador");
    return 1;
  }
  // The Steam library reads its application from the environment, which only this thread may
  // change, and only before the others start.
  if (!exportSteamAppId(SteamState::appIdFromEnvironment())) {
    tw::log::warn("[Steamworks] Não foi possível definir SteamAppId e SteamGameId");
  }
  auto* app = new HostApp();  // lives until the process ends
  // PLAY enters the game; with no city server set up and none answering here, one starts first,
  // and again before every reconnection (the client that held the city may have closed).
  const auto enterGame = [](const HostContext& ctx) {
    const auto ensureServer = [store = ctx.store] {
      startLocalPlay(*store, localServerFolder(), startLocalServer);
    };
    ensureServer();
    return tw::game::createGameScene(ctx, ensureServer);
  };
  if (!app->open(enterGame)) {
    tw::log::error("[Host] Falha fatal ao iniciar a aplicação");
    return 1;
  }
  app->run();
}
