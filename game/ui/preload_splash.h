// The preload splash shown while the stack images are prewarmed: progress percentage, bar and
// status texts. The prewarmer gets 3 s at most; then the splash reports ready, holds for 350 ms,
// fades out for 600 ms and is removed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/timer_queue.h"

namespace tw {
class Clock;
}

namespace tw::render {
class Prewarmer;
}

namespace tw::game {

using render::Prewarmer;

class PreloadSplash {
 public:
  static constexpr double kRaceMs = 3000;
  static constexpr double kHoldMs = 350;
  static constexpr double kFadeOutMs = 600;

  enum class Phase { Loading, Ready, FadingOut, Removed };

  // prewarmer may be null.
  PreloadSplash(const Clock& clock, TimerQueue& timers, Prewarmer* prewarmer);
  ~PreloadSplash();
  PreloadSplash(const PreloadSplash&) = delete;
  PreloadSplash& operator=(const PreloadSplash&) = delete;

  // Starts the prewarmer and the race against the 3 s timer; onRemoved runs once the splash is
  // gone.
  void run(std::function<void()> onRemoved);

  Phase phase() const { return phase_; }
  const std::string& percentText() const { return percentText_; }
  double barFraction() const { return barFraction_; }
  const std::string& statusText() const { return statusText_; }
  const std::string& detailsText() const { return detailsText_; }
  // 1 until the fade-out starts, then falling to 0.
  double opacity() const;

 private:
  void onProgress(int percent, std::string_view status);
  void finishRace();
  void startFadeOut();
  void remove();
  void stopPrewarmer();

  const Clock& clock_;
  TimerQueue& timers_;
  Prewarmer* prewarmer_;
  bool prewarmerRunning_ = false;  // started and not yet stopped
  std::function<void()> onRemoved_;
  TimerQueue::TimerId timer_ = 0;  // the one pending timer of the current phase

  Phase phase_ = Phase::Loading;
  std::string percentText_ = "0%";
  double barFraction_ = 0;
  std::string statusText_ = "Carregando modelos...";
  std::string detailsText_;
  double fadeStartMs_ = 0;
};

}  // namespace tw::game
