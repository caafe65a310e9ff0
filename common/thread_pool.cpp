/*
 * Runs submitted tasks on worker threads that share one locked queue and sleep on a condition
 * variable while it is empty.
 */
#include "common/thread_pool.h"

#include <exception>
#include <string>

#include "common/log.h"

namespace tw {

ThreadPool::ThreadPool(size_t threads, std::string name) : name_(std::move(name)) {
  if (threads == 0) threads = 1;
  workers_.reserve(threads);
  for (size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { run(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  // Wakes every sleeping worker so each sees stopping_; otherwise join would wait forever.
  cv_.notify_all();
  for (auto& w : workers_) w.join();
}

bool ThreadPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back(std::move(task));
  }
  cv_.notify_one();
  return true;
}

void ThreadPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Tested before taking a task, so stopping wins over queued work.
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // An exception leaving a thread's function would terminate the process, so it is logged and
    // the worker goes on.
    try {
      task();
    } catch (const std::exception& e) {
      log::error("[" + name_ + "] tarefa falhou: " + e.what());
    } catch (...) {
      log::error("[" + name_ + "] tarefa falhou");
    }
  }
}

}  // namespace tw
