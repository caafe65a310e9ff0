// Toast notifications: short plain-text messages stacked at the bottom of the screen. Each one
// stays 4 s, fades out for 0.4 s and is then gone. No limit and no de-duplication.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tw {
class Clock;
}

namespace tw::game {

enum class ToastType { Info, Success, Warning, Error };

class ToastList {
 public:
  static constexpr double kShowMs = 4000;
  static constexpr double kFadeOutMs = 400;

  struct Toast {
    uint64_t id;  // stable while the toast lives (widget identity)
    std::string message;
    ToastType type;
    bool fadingOut;  // the fade-out phase of its last 400 ms
    double opacity;  // 1 while shown, falling to 0 while fading out
  };

  explicit ToastList(const Clock& clock) : clock_(clock) {}

  void show(std::string_view message, ToastType type = ToastType::Info);
  // The live toasts in arrival order; expired ones are dropped first.
  std::vector<Toast> current();

 private:
  struct Entry {
    uint64_t id;
    std::string message;
    ToastType type;
    double shownAt;
  };

  const Clock& clock_;
  std::deque<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace tw::game
