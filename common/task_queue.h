// The main-thread queue. Any thread posts work; the main thread drains it once per frame, in
// arrival order. After close() nothing posted is ever run (the program is ending).
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tw {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // Returns false (and drops the task) once the queue is closed.
  bool post(Task task);
  // Runs the tasks that were queued when the call began; tasks they post run on the next drain.
  // Returns the number of tasks run.
  size_t drain();
  void close();
  bool closed() const;
  size_t pending() const;
  // Called after every successful post, from the posting thread (the host wakes its event loop).
  void setWakeCallback(std::function<void()> wake);

 private:
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  std::function<void()> wake_;
  bool closed_ = false;
};

}  // namespace tw
