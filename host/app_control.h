// Ending and restarting the program. The real control ends the process at once, without unwinding
// or joining threads, so detached background threads never delay or break the exit.
#pragma once

#include <functional>

namespace tw {
class MainThreadQueue;
}

namespace tw::host {

class AppControl {
 public:
  virtual ~AppControl() = default;
  virtual void exit(int code) = 0;
  // Starts the same executable with the same command line, then ends this instance.
  virtual void restart() = 0;
};

class ProcessAppControl final : public AppControl {
 public:
  explicit ProcessAppControl(MainThreadQueue& mainQueue) : mainQueue_(mainQueue) {}
  [[noreturn]] void exit(int code) override;
  [[noreturn]] void restart() override;
  // Runs first at exit and restart (the scene keeps what must outlive the run).
  std::function<void()> beforeExit;

 private:
  MainThreadQueue& mainQueue_;
};

}  // namespace tw::host
