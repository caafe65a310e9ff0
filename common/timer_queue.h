// Main-thread timers: the game's setTimeout and setInterval. Timers fire from runDue(), which the
// frame loop calls between frames; time comes from the injected Clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "common/clock.h"

namespace tw {

class TimerQueue {
 public:
  using TimerId = uint64_t;

  explicit TimerQueue(const Clock& clock) : clock_(clock) {}

  TimerId setTimeout(std::function<void()> fn, double delayMs);
  TimerId setInterval(std::function<void()> fn, double intervalMs);
  // Cancels a timer; safe from inside any timer callback, and for unknown or fired ids.
  void clear(TimerId id);
  void clearAll();

  // Fires every timer due at the current time, earliest first (ties in creation order). An
  // interval that fell behind fires once and is rescheduled from now, never in a burst.
  // Returns the number of callbacks run.
  size_t runDue();
  // Time of the next due timer, if any.
  std::optional<double> nextDueMs() const;
  size_t size() const { return timers_.size(); }

 private:
  struct Timer {
    std::function<void()> fn;
    double intervalMs;  // 0 for one-shot timers
    double dueMs;
  };
  TimerId add(std::function<void()> fn, double delayMs, double intervalMs);

  const Clock& clock_;
  TimerId nextId_ = 1;
  std::map<TimerId, Timer> timers_;
  // (due time, id) in firing order.
  std::map<std::pair<double, TimerId>, TimerId> order_;
};

}  // namespace tw
