// The scene the window shows, and switching to the next one between events and frames.
#pragma once

#include <functional>
#include <memory>

#include "common/scene.h"

namespace tw {
class TimerQueue;
}

namespace tw::host {

class SceneSlot {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;

  Scene* current() const { return current_.get(); }
  // The next scene is built by `factory` when the switch is applied, after the outgoing scene's
  // timers are cleared and the scene is gone, so the new scene's own timers survive the switch.
  void request(Factory factory) { pending_ = std::move(factory); }
  // A scene built before the switch; timers it set while being built are cleared with the old
  // scene's, so such a scene starts its timers on its first frame.
  void request(std::unique_ptr<Scene> next);
  // Applies a requested switch: clears the timers, drops the current scene, installs the next.
  // Returns true when a switch happened.
  bool applyPending(TimerQueue& timers);

 private:
  std::unique_ptr<Scene> current_;
  Factory pending_;
};

}  // namespace tw::host
