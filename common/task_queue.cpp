/*
 * Hands work from any thread to the one that drains, with one mutex guarding the tasks, the wake
 * callback and the closed flag.
 */
#include "common/task_queue.h"

#include <utility>

namespace tw {

bool MainThreadQueue::post(Task task) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    wake = wake_;
  }
  // Called after the lock is released, so the callback may itself use the queue without
  // deadlocking.
  if (wake) wake();
  return true;
}

size_t MainThreadQueue::drain() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
  }
  size_t ran = 0;
  for (auto& task : batch) {
    // Checked before each task because an earlier one, or another thread, may close the queue
    // mid-batch.
    if (closed()) break;
    task();
    ++ran;
  }
  return ran;
}

void MainThreadQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  tasks_.clear();
}

bool MainThreadQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

void MainThreadQueue::setWakeCallback(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

}  // namespace tw
