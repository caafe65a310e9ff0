#include "host/host_app.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <string>
#include <vector>

#include "common/log.h"
#include "game/ui/theme.h"
#include "host/app_icon.h"
#include "host/discord_ipc.h"
#include "host/host_commands.h"
#include "host/launcher/launch_settings.h"
#include "host/launcher/launcher_scene.h"
#include "host/performance.h"
#include "host/platform/platform.h"
#include "host/steam_native.h"

namespace tw::host {
namespace {

constexpr int kLauncherWidth = 840;
constexpr int kLauncherHeight = 520;

// Hints that must be in place before the video subsystem starts.
void setVideoHints() {
#ifdef _WIN32
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "direct3d11");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");  // window sizes in logical pixels
#else
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
#endif
  // Full screen stays up when focus goes elsewhere; the loop never slows down in the background.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

SDL_Renderer* createRenderer(SDL_Window* window) {
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
    return renderer;
  }
  log::warn(std::string("[Host] Renderizador acelerado indisponível (") + SDL_GetError() +
            "); usando o renderizador de software");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// On Linux the screen saver belongs to the window system's layer: SDL holds it off (and asks the
// desktop's screen saver service to wait) while the program runs.
class HostPerformanceRequests final : public SystemPerformanceRequests {
 public:
  bool keepAwake() override {
#ifdef _WIN32
    return SystemPerformanceRequests::keepAwake();
#else
    SDL_DisableScreenSaver();
    return SDL_IsScreenSaverEnabled() == SDL_FALSE;
#endif
  }
};

std::unique_ptr<KeyValueStore> openStore() {
  char* folder = SDL_GetPrefPath("TidewellCity", "TidewellDudu");
  const std::string path = persistentStorePath(folder ? folder : "");
  SDL_free(folder);
  return openPersistentStore(path);
}

}  // namespace

HostApp::HostApp()
    : discord_(DiscordState::appIdFromEnvironment(), std::make_unique<DiscordIpcClient>(), clock_),
      steam_(SteamState::appIdFromEnvironment(), makeNativeSteamClient()),
      media_(platform::makeMediaController()) {
  registerHostCommands(bridge_,
                       {windows_, appControl_, steam_, discord_, *media_, updater_, performance_});
  appControl_.beforeExit = [this] {
    if (Scene* scene = scenes_.current()) scene->onExit();
  };
}

bool HostApp::open(SceneFactory game) {
  // The launcher's settings decide whether the Discord thread may show a presence at all.
  store_ = openStore();
  discord_.setAllowed([store = store_.get()] { return loadLaunchSettings(*store).discord; });
  // The set-up step comes after the window system started: starting, it resets the UI thread's
  // awake request on Windows.
  if (!createWindow()) return false;
  runSetupStep();
  installWake();
  context_.bridge = &bridge_;
  context_.mainQueue = &mainQueue_;
  context_.timers = &timers_;
  context_.clock = &clock_;
  context_.store = store_.get();
  context_.windowStore = &windowStore_;
  context_.switchScene = [this](std::unique_ptr<Scene> next) { scenes_.request(std::move(next)); };
  auto enterGame = [this, game = std::move(game)] {
    scenes_.request([this, game] { return game(context_); });
  };
  scenes_.request(
      [this, enterGame] { return std::make_unique<LauncherScene>(context_, enterGame); });
  scenes_.applyPending(timers_);
  resetFramePacer();
  return true;
}

// Runs on the UI thread while the application starts.
void HostApp::runSetupStep() {
  startDiscordThread(discord_);
  performance_ = applyPerformanceSettings(std::make_shared<HostPerformanceRequests>());
  startSteamThread(steam_);
}

namespace {

// The title bar and taskbar icon; window managers scale it down where they want less.
void setWindowIcon(SDL_Window* window) {
  constexpr int kSize = 64;
  std::vector<uint8_t> pixels = appIconRgba(kSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool HostApp::createWindow() {
  setVideoHints();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::error(std::string("[Host] Falha ao iniciar o vídeo: ") + SDL_GetError());
    return false;
  }
  SDL_Window* window = SDL_CreateWindow(
      "Tidewell Dudu", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLauncherWidth,
      kLauncherHeight, SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!window) {
    log::error(std::string("[Host] Falha ao criar a janela: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window, kLauncherWidth, kLauncherHeight);
  setWindowIcon(window);
  SDL_RaiseWindow(window);
  SDL_Renderer* renderer = createRenderer(window);
  if (!renderer) {
    log::error(std::string("[Host] Falha ao criar o renderizador: ") + SDL_GetError());
    return false;
  }

  sdlWindow_ = std::make_unique<SdlHostWindow>(window);
  mainWindow_ = std::make_unique<FullscreenAwareWindow>(*sdlWindow_);
  windows_.add(std::string(kMainWindowLabel), *mainWindow_);
  context_.window = window;
  context_.renderer = renderer;

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  ui::setupTheme(1.0f);
  return true;
}

// Posting to the main-thread queue wakes the loop with one user event at a time.
void HostApp::installWake() {
  wakeEvent_ = SDL_RegisterEvents(1);
  mainQueue_.setWakeCallback([this] {
    if (wakePending_.exchange(true)) return;
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
  });
}

void HostApp::resetFramePacer() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(context_.window);
  const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0;
  pacer_ = FramePacer(known ? mode.refresh_rate : 0);
}

void HostApp::run() {
  for (;;) {
    wakePending_ = false;
    mainQueue_.drain();
    scenes_.applyPending(timers_);
    timers_.runDue();
    scenes_.applyPending(timers_);
    const double now = clock_.nowMs();
    if (pacer_.frameDue(now)) {
      scenes_.current()->onDisplayFrame(now);
      scenes_.applyPending(timers_);
    }
    const int timeout =
        mainQueue_.pending() > 0
            ? 0
            : waitTimeoutMs(clock_.nowMs(), pacer_.nextFrameMs(), timers_.nextDueMs());
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout)) {
      do {
        handleEvent(event);
      } while (SDL_PollEvent(&event));
    }
  }
}

void HostApp::handleEvent(const SDL_Event& event) {
  if (event.type == wakeEvent_) return;
  // Closing the window ends the process at once, even while background threads still wait.
  const bool closed = event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT &&
                                                 event.window.event == SDL_WINDOWEVENT_CLOSE);
  if (closed) {
    windows_.remove(kMainWindowLabel);
    appControl_.exit(0);
  }
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
    resetFramePacer();
  }
  deliverSceneEvent(*scenes_.current(), event,
                    [](const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); });
  scenes_.applyPending(timers_);
}

}  // namespace tw::host
