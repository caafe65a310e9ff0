// What the host's window shows: the launcher scene, then the game scene, in the same window and
// renderer. The host owns the event loop; a scene gets the events and one call per display frame.
#pragma once

#include <functional>
#include <memory>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace tw {
class Clock;
class KeyValueStore;
class MainThreadQueue;
class TimerQueue;
}  // namespace tw

namespace tw::host {

class HostBridge;
class Scene;

// Everything a scene may use, owned by the host application and alive for the whole run.
struct HostContext {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  HostBridge* bridge = nullptr;
  MainThreadQueue* mainQueue = nullptr;
  TimerQueue* timers = nullptr;  // the scene's timers; cleared when the scene is replaced
  const Clock* clock = nullptr;
  KeyValueStore* store = nullptr;        // persistent (SQLite)
  KeyValueStore* windowStore = nullptr;  // per window (memory)
  // Replaces the current scene after the current event or frame has finished.
  std::function<void(std::unique_ptr<Scene>)> switchScene;
};

class Scene {
 public:
  virtual ~Scene() = default;
  // Every SDL event before ImGui sees it; true when the scene took it for itself (a shortcut of
  // the platform), and then neither ImGui nor onEvent gets it.
  virtual bool onEventBeforeUi(const SDL_Event& event) {
    (void)event;
    return false;
  }
  // Every SDL event, after ImGui has seen it.
  virtual void onEvent(const SDL_Event& event) = 0;
  // Once per display frame with the frame's time stamp (ms, the Clock's time base). The scene
  // decides whether it draws this frame; when it does, it renders and presents.
  virtual void onDisplayFrame(double nowMs) = 0;
  // The program is about to end (the window closed, the player quit): the last moment to keep
  // what must outlive the run. The process ends right after, without unwinding.
  virtual void onExit() {}
};

// Hands one event to the scene and the panels in the order the contract above fixes: the scene's
// platform shortcuts first, then ImGui (`toUi`), then the scene.
template <class ToUi>
void deliverSceneEvent(Scene& scene, const SDL_Event& event, ToUi&& toUi) {
  if (scene.onEventBeforeUi(event)) return;
  toUi(event);
  scene.onEvent(event);
}

}  // namespace tw::host
