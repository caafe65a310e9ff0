// A fixed set of worker threads taking tasks in FIFO order. Used for asynchronous host commands,
// blocking native work, HTTP and model generation. Workers never touch game objects: they hand
// results to the MainThreadQueue.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw {

class ThreadPool {
 public:
  ThreadPool(size_t threads, std::string name);
  // Stops taking tasks and joins the workers after the running tasks end. Queued tasks that have
  // not started are dropped. (The host ends the process without destroying its pools, so a slow
  // native call never delays exit.)
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Returns false when the pool is stopping.
  bool submit(std::function<void()> task);
  size_t size() const { return workers_.size(); }
  const std::string& name() const { return name_; }

 private:
  void run();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tw
