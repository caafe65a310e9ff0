// The game side of the desktop host's performance and display settings: reads the host's
// performance status at start and switches full screen through the host, falling back to the
// window's own full screen when the host cannot. F11 and Alt+Enter call toggleFullscreen().
#pragma once

#include <functional>
#include <memory>

#include "common/game_system.h"

namespace tw::host {
class HostBridge;
}

namespace tw::game {

// The window's own full-screen switch, used when the host command is missing or fails.
class WindowFullscreen {
 public:
  virtual ~WindowFullscreen() = default;
  virtual bool isFullscreen() const = 0;
  // Returns false when the platform refused.
  virtual bool setFullscreen(bool enabled) = 0;
};

class DesktopPerformanceService {
 public:
  // How a full-screen change was made.
  enum class Route { Host, Window, Failed };
  struct Outcome {
    bool isFullscreen;
    Route route;
  };
  using Done = std::function<void(const Outcome&)>;

  // Either may be null. Calls init().
  DesktopPerformanceService(host::HostBridge* bridge, WindowFullscreen* window);

  // Asks the host for its performance status and takes its full-screen state.
  void init();
  // Switches full screen; done (may be empty) gets the new state.
  void toggleFullscreen(Done done = {});
  void setFullscreen(bool enabled, Done done = {});
  // F11, or Enter held with Alt, switches full screen. True when the key pressed is one of them,
  // held-down repeats included (they switch nothing): the press then goes no further, neither to
  // the panels nor to the game. Other keys and releases are left alone.
  bool onKeyDown(const InputEvent& event);
  // The last known full-screen state.
  bool isFullscreen() const { return isFullscreen_; }

 private:
  Outcome toggleWindowFullscreen();
  Outcome setWindowFullscreen(bool enabled);

  host::HostBridge* bridge_;
  WindowFullscreen* window_;
  bool isFullscreen_ = false;
  // Host answers that arrive after the service is gone are dropped.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tw::game
