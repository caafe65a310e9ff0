/*
 * Builds the application from its injected dependencies, loads the city behind the splash and then
 * drives the registered systems frame by frame. No frame runs until the splash's callback sets
 * isRunning_; after that the frame cap decides which display frames step the systems through the
 * phases Update, Sound, World and Hud. Input is first offered to the application's own shortcuts
 * and then to the same system list. The pause menu's buttons end in small methods that change a
 * setting, save it where it is persistent and report it in a toast.
 */
#include "game/app/game_app.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/host_bridge.h"
#include "common/kv_store.h"
#include "common/log.h"
#include "common/rng.h"
#include "common/thread_pool.h"
#include "game/audio/audio_system.h"
#include "game/ui/preload_splash.h"
#include "game/world/model_registry.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"

namespace tw::game {

namespace {

// Not an owner: Publication sets and clears this pointer, while the lifetime of the app belongs to
// whoever created it.
GameApp* current = nullptr;

constexpr double kMaxDt = 0.08;  // seconds; a long pause never becomes one giant step

// The layout's characters of the application's own keys (SDL keycodes).
constexpr int kKeyEscape = 27;
constexpr int kKeyM = 'm';

constexpr std::string_view kPackagedMapError = "[GameApp] Erro ao carregar mapa local empacotado: ";

std::string_view boolText(bool value) {
  return value ? "true" : "false";
}

}  // namespace

GameApp* gameApp() {
  return current;
}

GameApp* game() {
  return current;
}

GameApp::Publication::Publication(GameApp* app) : app(app) {
  current = app;
}

GameApp::Publication::~Publication() {
  // The comparison matters when a second app was built meanwhile: destroying the older one must
  // not withdraw the newer one's pointer.
  if (current == app) current = nullptr;
}

// Members are built in the header's declaration order. store_ and clock_ must stay ahead of the
// settings and times read from them, and worldRng_ ahead of world_.
GameApp::GameApp(GameAppDeps deps)
    : publication_(this),
      clock_(deps.clock),
      store_(deps.store),
      timers_(deps.timers),
      bridge_(deps.bridge),
      prewarmer_(deps.prewarmer),
      closeWindow_(std::move(deps.closeWindow)),
      renderer_(deps.renderer),
      readPackagedMap_(deps.readPackagedMap ? std::move(deps.readPackagedMap)
                                            : std::function(world::readShippedWorld)),
      targetFps_(loadTargetFps(store_)),
      showFpsCounter_(loadShowFpsCounter(store_)),
      showMinimap_(loadShowMinimap(store_)),
      lastTime_(clock_.nowMs()),
      avatarColor_(loadAvatarColor(store_)),
      renderScale_(store_),
      toasts_(clock_),
      world_(std::make_unique<world::WorldMap>(clock_, worldRng_)),
      desktopPerf_(bridge_, deps.windowFullscreen) {
  if (!deps.rng) ownRng_ = std::make_unique<SystemRng>();
  if (!deps.audioOutput) silentOutput_ = std::make_unique<audio::SilentOutput>();
  audio_ =
      std::make_unique<audio::AudioSystem>(store_, deps.rng ? *deps.rng : *ownRng_,
                                           deps.audioOutput ? *deps.audioOutput : *silentOutput_);
  // The sound follows everything the frame's updates changed.
  addSystem(*audio_, FramePhase::Sound, "[GameApp] Erro na atualização do áudio:");
}

// Defined here because the header only forward-declares types held by unique_ptr, and deleting
// those needs their full definitions.
GameApp::~GameApp() = default;

void GameApp::addSystem(GameSystem& system, FramePhase phase, std::string failureText) {
  systems_.add(system, phase, std::move(failureText));
}

bool GameApp::onNetworkMessage(const nlohmann::json& message) {
  return systems_.dispatch(message);
}

void GameApp::onInput(const InputEvent& event, const UiEventTarget& target) {
  if (event.kind == InputEvent::Kind::KeyDown && !event.repeat && !target.textFieldFocused) {
    // A repeated key or one typed into a text field skips the shortcuts but still goes on to the
    // systems, as does M before the game runs. A handled shortcut returns early, so the systems do
    // not see that key-down.
    if (event.keycode == kKeyEscape) {
      onEscapeKey();
      return;
    }
    if (event.keycode == kKeyM && isRunning_) {
      toggleMute();
      return;
    }
  }
  // The two flags differ when a panel or the pause menu is open: the first turns false, while the
  // second depends only on running and on text focus.
  systems_.input(event, isRunning_ && !isUIActive(target), isRunning_ && !target.textFieldFocused);
}

// isRunning_ and isDuduJoined_ stay as they are, so the frame loop goes on after the visit ends.
void GameApp::leaveCity() {
  systems_.leaveCity();
}

void GameApp::init() {
  loadWorld();
  audio_->init();
  splash_ = std::make_unique<PreloadSplash>(clock_, timers_, prewarmer_);
  splash_->run([this] { onSplashRemoved(); });
}

void GameApp::loadWorld() {
  // The city server's map comes first once the network exists; the packaged map is the fallback.
  // Without either the city stays the empty grid of the constructor and start-up goes on.
  if (!modelPainters_) modelPainters_ = std::make_unique<ThreadPool>(2, "ModelPainters");
  const std::string path(world::kShippedWorldPath);
  world::StartupSteps steps = world::loadStartWorld(*world_, *modelPainters_, readPackagedMap_);
  // What the first frames do not draw is painted behind the splash.
  world::paintAhead(std::move(steps.unpainted), *modelPainters_);
  if (steps.result == world::StartupSteps::Result::Missing) {
    log::warn(std::string(kPackagedMapError) + path + " ausente ou danificado");
    return;
  }
  // The world logs what it could not read and keeps the previous map.
  if (steps.result == world::StartupSteps::Result::Unreadable) {
    log::warn(std::string(kPackagedMapError) + path + " não pôde ser lido");
    return;
  }
  log::info("[GameApp] Mapa embutido carregado: " + std::to_string(world_->entities().size()) +
            " entidades em " + std::to_string(static_cast<int>(steps.total)) + " ms");
}

void GameApp::onSplashRemoved() {
  // The city runs behind the join modal; the player enters it when the server's account data
  // arrives after the join (see PlayerSession).
  isRunning_ = true;
}

// A skipped frame returns before lastTime_ changes, so the next dt covers the whole time since the
// last frame that ran. With a 60 FPS cap on a 144 Hz display, that is two or three display frames,
// about 13.9 or 20.8 ms.
bool GameApp::_gameLoop(double currentTime) {
  if (!isRunning_) return false;
  if (!frameCap_.admit(currentTime, targetFps_)) return false;

  const double updateStart = clock_.nowMs();
  if (showFpsCounter_) sampleFps(currentTime);
  // Must be computed before lastTime_ is overwritten. A one-second gap gives 0.08 rather than 1.0,
  // while step still carries the real currentTime.
  const double dt = std::min(kMaxDt, (currentTime - lastTime_) / 1000.0);
  lastTime_ = currentTime;
  const FrameStep step{dt, currentTime};
  // The local player, the gameplay and simulation systems and the remote players, then the sound.
  systems_.update(FramePhase::Update, step);
  systems_.update(FramePhase::Sound, step);

  // This reading closes the update section, which therefore includes the FPS sampling and the
  // sound.
  const double drawStart = clock_.nowMs();
  systems_.update(FramePhase::World, step);
  const double hudStart = clock_.nowMs();
  systems_.update(FramePhase::Hud, step);
  const double frameEnd = clock_.nowMs();

  if (showFpsCounter_) {
    // The frame start is the display time stamp, whereas the three section lengths are differences
    // of clock_ readings.
    profileFrame(currentTime, {drawStart - updateStart, hudStart - drawStart, frameEnd - hudStart});
  }
  return true;
}

bool GameApp::toggleMute() {
  const bool muted = audio_->toggleMute();
  showToast(muted ? "🔇 Áudio Silenciado [M]" : "🔊 Áudio Ativado [M]");
  return muted;
}

bool GameApp::isMuted() const {
  return audio_->isMuted();
}

void GameApp::playUIClick() {
  audio_->playUIClick();
}

bool GameApp::shadowsEnabled() const {
  return renderer_ && renderer_->shadowsEnabled();
}

void GameApp::toggleShadows() {
  if (!renderer_) return;
  renderer_->toggleShadows();
  showToast(renderer_->shadowsEnabled() ? "☀️ Sombras Ativadas" : "🌑 Sombras Desativadas");
}

void GameApp::sampleFps(double currentTime) {
  // Between samples the previous value stays, starting from the initial 60.
  if (auto fps = fpsSampler_.onFrame(currentTime)) currentRealFps_ = *fps;
}

void GameApp::profileFrame(double frameStart, const FrameProfiler::Sample& sample) {
  const size_t images = renderer_ ? renderer_->spriteImageCount() : 0;
  const size_t bytes = renderer_ ? renderer_->bakedImageBytes() : 0;
  // The sprite figures are passed on each profiled frame, but only those of the frame that
  // completes a batch reach the profile.
  if (auto stats = profiler_.record(frameStart, sample, images, static_cast<double>(bytes))) {
    performanceStats_ = *stats;
    fpsMeterTooltip_ = formatProfileTooltip(*stats);
  }
}

void GameApp::showToast(std::string_view message, ToastType type) {
  toasts_.show(message, type);
}

void GameApp::showActionToast(std::string_view message, ToastType type) {
  showToast(message, type);
}

bool GameApp::isUIActive(const UiEventTarget& target) const {
  return isPauseMenuOpen_ || target.textFieldFocused || target.insidePanel ||
         systems_.anyPanelOpen();
}

void GameApp::togglePauseMenu(std::optional<bool> forceOpen) {
  isPauseMenuOpen_ = forceOpen.value_or(!isPauseMenuOpen_);
  // Cleared on opening as well as closing, so the menu starts on its main page each time.
  isEscGraphicsPanelOpen_ = false;
  playUIClick();
}

void GameApp::openGraphicsPanel(bool isOpen) {
  isEscGraphicsPanelOpen_ = isOpen;
  playUIClick();
}

// Buttons whose action already plays the click, such as Resume, OpenGraphics, Fullscreen and Quit,
// do not play it here. The settings that only show a toast get theirs from this switch, but Audio
// and Shadows add none.
void GameApp::pressPauseMenuButton(PauseMenuButton button) {
  using B = PauseMenuButton;
  switch (button) {
    case B::Resume:
    case B::CloseX:
    case B::Backdrop:
      togglePauseMenu(false);
      break;
    case B::Audio:
      toggleMute();
      break;
    case B::OpenGraphics:
      openGraphicsPanel(true);
      break;
    case B::Logout:
      playUIClick();
      // Calling an empty std::function throws, so the button only clicks until a handler is set.
      if (onLogout) onLogout();
      break;
    case B::Quit:
      _handleQuitGame();
      break;
    case B::BackGraphics:
    case B::BackGraphicsFooter:
      openGraphicsPanel(false);
      break;
    case B::RenderScale:
      playUIClick();
      cycleRenderScale();
      break;
    case B::FpsLimit:
      playUIClick();
      cycleFpsLimit();
      break;
    case B::ShowFps:
      playUIClick();
      toggleShowFps();
      break;
    case B::Minimap:
      playUIClick();
      toggleMinimap();
      break;
    case B::Shadows:
      toggleShadows();
      break;
    case B::Fullscreen:
      _toggleFullscreen();
      break;
  }
}

// Each press undoes one level: a system's panel, then the graphics page, then the pause menu. With
// nothing open it opens the menu, but only once the player has joined.
void GameApp::onEscapeKey() {
  // Open panels of the systems (the backpack, shops) close before anything below.
  if (systems_.closePanel()) return;
  if (!isDuduJoined_) return;
  if (isPauseMenuOpen_ && isEscGraphicsPanelOpen_) {
    openGraphicsPanel(false);
    return;
  }
  togglePauseMenu();
}

void GameApp::cycleFpsLimit() {
  // The frame loop passes targetFps_ to the cap on each call, so the new limit applies from the
  // next display frame without resetting the cadence.
  targetFps_ = nextFpsLimit(targetFps_);
  store_.set(settings_keys::kFpsLimit, std::to_string(targetFps_));
  showToast(fpsLimitToast(targetFps_));
}

void GameApp::toggleShowFps() {
  showFpsCounter_ = !showFpsCounter_;
  store_.set(settings_keys::kShowFps, boolText(showFpsCounter_));
  if (showFpsCounter_) {
    // Samples taken before the meter was hidden would span the hidden time.
    fpsSampler_.restart();
    profiler_.restart();
  }
  showToast(showFpsToast(showFpsCounter_));
}

void GameApp::cycleRenderScale() {
  const RenderScaleStep step = nextRenderScale(renderScale_.renderScale());
  renderScale_.setRenderScale(step.scale);
  showToast(step.toast);
}

void GameApp::toggleMinimap(std::optional<bool> force) {
  // A forced value is saved and announced even when it equals the current one.
  showMinimap_ = force.value_or(!showMinimap_);
  store_.set(settings_keys::kShowMinimap, boolText(showMinimap_));
  showToast(minimapToast(showMinimap_));
}

void GameApp::_toggleFullscreen() {
  playUIClick();
  using Route = DesktopPerformanceService::Route;
  // The toast reports the state in the outcome instead of assuming the switch worked; for Failed,
  // isFullscreen is not read.
  desktopPerf_.toggleFullscreen([this](const DesktopPerformanceService::Outcome& outcome) {
    switch (outcome.route) {
      case Route::Host:
        showToast(outcome.isFullscreen ? "🖥️ Tela Cheia Ativada" : "🗗 Modo Janela Ativado");
        break;
      case Route::Window:
        showToast(outcome.isFullscreen ? "🖥️ Tela Cheia Ativada [F11]"
                                       : "🗗 Modo Janela Ativado");
        break;
      case Route::Failed:
        showToast("Dica: Use F11 no teclado para tela cheia.");
        break;
    }
  });
}

void GameApp::_handleQuitGame() {
  playUIClick();
  // The host bridge takes precedence, so closeWindow_ is not called when both exist. With neither,
  // the button only plays its click.
  if (bridge_) {
    bridge_->invoke("exit_app", nlohmann::json::object(), {});
  } else if (closeWindow_) {
    closeWindow_();
  }
}

}  // namespace tw::game
