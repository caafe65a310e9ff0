/*
 * Keeps a scene switch as a pending factory until applyPending() runs it, so prebuilt and deferred
 * scenes take the same path.
 */
#include "host/scene_slot.h"

#include <utility>

#include "common/timer_queue.h"

namespace tw::host {

void SceneSlot::request(std::unique_ptr<Scene> next) {
  // std::function needs a copyable callable, so the move-only scene sits behind a shared pointer.
  auto shared = std::make_shared<std::unique_ptr<Scene>>(std::move(next));
  pending_ = [shared] { return std::move(*shared); };
}

bool SceneSlot::applyPending(TimerQueue& timers) {
  if (!pending_) return false;
  // Emptied before the factory runs, so a switch requested while the new scene is being built
  // stays pending for the next call.
  Factory factory = std::exchange(pending_, nullptr);
  timers.clearAll();
  current_.reset();
  current_ = factory();
  return true;
}

}  // namespace tw::host
