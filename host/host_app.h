// The desktop host application: the service objects, the command table, the main window with its
// renderer and ImGui, and the event loop. It lives until the process ends; the process ends
// without unwinding (see AppControl), so it is never destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/scene.h"
#include "common/task_queue.h"
#include "common/thread_pool.h"
#include "common/timer_queue.h"
#include "host/app_control.h"
#include "host/command_bridge.h"
#include "host/discord_state.h"
#include "host/frame_pacer.h"
#include "host/host_window.h"
#include "host/media_controller.h"
#include "host/performance.h"
#include "host/scene_slot.h"
#include "host/sdl_window.h"
#include "host/steam_state.h"
#include "host/updater.h"

union SDL_Event;

namespace tw::host {

using SceneFactory = std::function<std::unique_ptr<Scene>(const HostContext&)>;

class HostApp {
 public:
  // Builds the services and registers the command table (no window yet).
  HostApp();

  // The set-up step, the window `main`, its renderer and ImGui, and the launcher scene, which
  // enters the scene made by `game` after play. False (logged) when the window or renderer cannot
  // be created.
  bool open(SceneFactory game);
  // Runs the event loop until the program ends.
  [[noreturn]] void run();

 private:
  bool createWindow();
  void runSetupStep();
  void installWake();
  void handleEvent(const SDL_Event& event);
  void resetFramePacer();

  SteadyClock clock_;
  MainThreadQueue mainQueue_;
  ThreadPool blocking_{2, "HostBlocking"};
  ThreadPool workers_{2, "HostWorkers"};
  ProcessAppControl appControl_{mainQueue_};
  AbsentUpdater updater_;
  DiscordState discord_;
  SteamState steam_;
  std::unique_ptr<MediaController> media_;
  WindowRegistry windows_;
  PerformanceGrants performance_;  // filled by the set-up step
  CommandBridge bridge_{mainQueue_, workers_, blocking_};

  TimerQueue timers_{clock_};
  SceneSlot scenes_;
  FramePacer pacer_{60};
  std::unique_ptr<KeyValueStore> store_;
  MemoryKeyValueStore windowStore_;
  std::unique_ptr<SdlHostWindow> sdlWindow_;
  std::unique_ptr<FullscreenAwareWindow> mainWindow_;
  HostContext context_;
  uint32_t wakeEvent_ = 0;
  std::atomic<bool> wakePending_ = false;
};

}  // namespace tw::host
