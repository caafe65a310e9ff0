// GameApp: the one controller object of the game. It runs the start-up sequence behind the preload
// splash and the frame loop, which steps the registered systems once per display frame: the
// simulations, the sound, the world drawing and the HUD (see SystemList). It also owns the pause
// menu's settings and the toasts. The instance is reachable process-wide through gameApp() /
// game(). A new system is a change in its own folder plus one addSystem() line where it is built.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/game_system.h"
#include "common/rng.h"
#include "game/app/desktop_performance_service.h"
#include "game/app/frame_timing.h"
#include "game/app/graphics_settings.h"
#include "game/app/renderer_link.h"
#include "game/app/system_list.h"
#include "game/ui/pause_menu_model.h"
#include "game/ui/toasts.h"

namespace tw {
class Clock;
class KeyValueStore;
class ThreadPool;
class TimerQueue;
}  // namespace tw

namespace tw::audio {
class AudioOutput;
class AudioSystem;
}  // namespace tw::audio

namespace tw::host {
class HostBridge;
}

namespace tw::world {
class WorldMap;
}

namespace tw::render {
class Prewarmer;
}

namespace tw::game {

class PreloadSplash;
using render::Prewarmer;

// Where an input event is aimed, as the panel layer reports it.
struct UiEventTarget {
  bool textFieldFocused = false;  // the focus is in a field that takes text
  bool insidePanel = false;       // the event targets a panel, button or field
};

struct GameAppDeps {
  const Clock& clock;
  KeyValueStore& store;  // persistent settings
  TimerQueue& timers;
  host::HostBridge* bridge = nullptr;
  WindowFullscreen* windowFullscreen = nullptr;
  Prewarmer* prewarmer = nullptr;
  // Ends the program when there is no host bridge to ask.
  std::function<void()> closeWindow;
  // The sound device; without one the game runs silent.
  audio::AudioOutput* audioOutput = nullptr;
  // The synthesiser's noise; a system source when not given.
  Rng* rng = nullptr;
  // The world renderer of the client; none when headless.
  RendererLink* renderer = nullptr;
  // Reads the city document packaged with the game; the compiled-in one when not given. Empty
  // when there is none.
  std::function<std::optional<std::string>()> readPackagedMap{};
};

class GameApp final : public PauseMenuModel {
 public:
  explicit GameApp(GameAppDeps deps);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Registers a system at the end of the frame loop's list, in `phase` (see SystemList::add).
  // The world drawing and the HUD are systems of the World and Hud phases.
  void addSystem(GameSystem& system, FramePhase phase, std::string failureText);
  // A message from the city server, handed to the system that owns its type.
  bool onNetworkMessage(const nlohmann::json& message);
  // A key event: Escape and M first (when not typing), then the systems. Key-downs reach the
  // systems only while isUIActive(target) is false; key-ups always do.
  void onInput(const InputEvent& event, const UiEventTarget& target = {});
  // Back out of the city: every system drops what belonged to the visit.
  void leaveCity();

  // Starts up: runs the preload splash, then starts the frame loop.
  void init();
  // One display frame; returns whether the frame ran (and must be presented) or was skipped.
  bool _gameLoop(double currentTime);

  void showToast(std::string_view message, ToastType type = ToastType::Info);
  void showActionToast(std::string_view message, ToastType type = ToastType::Info);

  // Whether a game key or click must stay away from the world.
  bool isUIActive(const UiEventTarget& target = {}) const;
  void togglePauseMenu(std::optional<bool> forceOpen = std::nullopt);
  void openGraphicsPanel(bool isOpen);
  void pressPauseMenuButton(PauseMenuButton button) override;
  // Escape, when the focus is not in a text field: closes the innermost open thing.
  void onEscapeKey();

  void cycleFpsLimit();
  void toggleShowFps();
  void cycleRenderScale();
  void toggleMinimap(std::optional<bool> force = std::nullopt);
  // The renderer's shadows, from the pause menu; nothing happens without a renderer.
  void toggleShadows();
  void _toggleFullscreen();
  void _handleQuitGame();
  // The M key and the pause menu's audio button: toggles mute and says so in a toast.
  bool toggleMute();
  // The short chime of a button or panel change.
  void playUIClick();

  bool isRunning() const { return isRunning_; }
  bool isDuduJoined() const { return isDuduJoined_; }
  // The player session says when the player is in the city (after the server's account data)
  // and when it left (logout).
  void setDuduJoined(bool joined) { isDuduJoined_ = joined; }
  // The pause menu's "Sair da Conta" (the player session's logout).
  std::function<void()> onLogout;
  int targetFps() const override { return targetFps_; }
  bool showFpsCounter() const override { return showFpsCounter_; }
  bool showMinimap() const override { return showMinimap_; }
  bool isMuted() const override;
  bool shadowsEnabled() const override;
  int currentRealFps() const { return currentRealFps_; }
  double lastFrameTime() const { return frameCap_.lastFrameTime(); }
  double lastTime() const { return lastTime_; }
  bool isPauseMenuOpen() const override { return isPauseMenuOpen_; }
  bool isEscGraphicsPanelOpen() const override { return isEscGraphicsPanelOpen_; }
  const std::optional<PerformanceStats>& performanceStats() const { return performanceStats_; }
  // The FPS meter's tooltip: the last frame profile, empty until one was taken.
  const std::string& fpsMeterTooltip() const { return fpsMeterTooltip_; }
  // The colour the local player starts with.
  const std::string& avatarColor() const { return avatarColor_; }
  // The world surface's scale; it moves to the renderer when that exists.
  const RenderScale& renderScale() const { return renderScale_; }
  double currentRenderScale() const override { return renderScale_.renderScale(); }
  // The city: the empty 64 x 64 grid until init() has loaded the map.
  const world::WorldMap& world() const { return *world_; }
  world::WorldMap& world() { return *world_; }
  // The splash while start-up runs; null before init().
  const PreloadSplash* splash() const { return splash_.get(); }
  ToastList& toasts() { return toasts_; }
  DesktopPerformanceService& desktopPerf() { return desktopPerf_; }
  audio::AudioSystem& audio() { return *audio_; }

 private:
  void sampleFps(double currentTime);
  void profileFrame(double frameStart, const FrameProfiler::Sample& sample);
  void onSplashRemoved();
  void loadWorld();

  // Publishes the instance before anything else is built and withdraws it last.
  struct Publication {
    explicit Publication(GameApp* app);
    ~Publication();
    GameApp* app;
  };

  Publication publication_;
  const Clock& clock_;
  KeyValueStore& store_;
  TimerQueue& timers_;
  host::HostBridge* bridge_;
  Prewarmer* prewarmer_;
  std::function<void()> closeWindow_;
  RendererLink* renderer_;
  std::function<std::optional<std::string>()> readPackagedMap_;

  // Application state.
  bool isRunning_ = false;
  bool isDuduJoined_ = false;
  int targetFps_;
  bool showFpsCounter_;
  bool showMinimap_;
  int currentRealFps_ = 60;
  double lastTime_;
  bool isPauseMenuOpen_ = false;
  bool isEscGraphicsPanelOpen_ = false;
  std::optional<PerformanceStats> performanceStats_;
  std::string fpsMeterTooltip_;
  std::string avatarColor_;
  RenderScale renderScale_;

  FrameRateCap frameCap_;
  FpsSampler fpsSampler_;
  FrameProfiler profiler_;
  ToastList toasts_;
  std::unique_ptr<PreloadSplash> splash_;
  SystemRng worldRng_;  // the world's draws (plot ids)

  // The frame loop's systems in their order; GameApp's own are registered by the constructor.
  SystemList systems_;
  std::unique_ptr<world::WorldMap> world_;
  // Paints the models registered unpainted, ahead of their first use.
  std::unique_ptr<ThreadPool> modelPainters_;
  DesktopPerformanceService desktopPerf_;
  std::unique_ptr<Rng> ownRng_;
  std::unique_ptr<audio::AudioOutput> silentOutput_;
  std::unique_ptr<audio::AudioSystem> audio_;
};

// The running application, or null when there is none.
GameApp* gameApp();
GameApp* game();

}  // namespace tw::game
