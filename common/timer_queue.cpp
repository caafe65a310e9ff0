#include "common/timer_queue.h"

#include <algorithm>

namespace tw {

TimerQueue::TimerId TimerQueue::add(std::function<void()> fn, double delayMs, double intervalMs) {
  const TimerId id = nextId_++;
  const double due = clock_.nowMs() + std::max(0.0, delayMs);
  timers_.emplace(id, Timer{std::move(fn), intervalMs, due});
  order_.emplace(std::make_pair(due, id), id);
  return id;
}

TimerQueue::TimerId TimerQueue::setTimeout(std::function<void()> fn, double delayMs) {
  return add(std::move(fn), delayMs, 0);
}

TimerQueue::TimerId TimerQueue::setInterval(std::function<void()> fn, double intervalMs) {
  // Browsers clamp intervals to at least a few ms; 1 ms keeps a zero interval from spinning.
  const double interval = std::max(1.0, intervalMs);
  return add(std::move(fn), interval, interval);
}

void TimerQueue::clear(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  order_.erase({it->second.dueMs, id});
  timers_.erase(it);
}

void TimerQueue::clearAll() {
  timers_.clear();
  order_.clear();
}

size_t TimerQueue::runDue() {
  const double now = clock_.nowMs();
  size_t ran = 0;
  // Timers created by callbacks during this pass wait for the next pass.
  const TimerId limit = nextId_;
  for (auto it = order_.begin(); it != order_.end() && it->first.first <= now;) {
    const TimerId id = it->second;
    if (id >= limit) {
      ++it;
      continue;
    }
    auto timerIt = timers_.find(id);
    order_.erase(it);
    Timer& timer = timerIt->second;
    std::function<void()> fn;
    if (timer.intervalMs > 0) {
      timer.dueMs += timer.intervalMs;
      if (timer.dueMs <= now) timer.dueMs = now + timer.intervalMs;
      order_.emplace(std::make_pair(timer.dueMs, id), id);
      fn = timer.fn;  // the callback may clear its own interval
    } else {
      fn = std::move(timer.fn);
      timers_.erase(timerIt);
    }
    fn();
    ++ran;
    // Callbacks may add or clear timers: restart from the earliest remaining entry.
    it = order_.begin();
  }
  return ran;
}

std::optional<double> TimerQueue::nextDueMs() const {
  if (order_.empty()) return std::nullopt;
  return order_.begin()->first.first;
}

}  // namespace tw
