/*
 * Turns frame time stamps and section durations in milliseconds into pacing decisions, a smoothed
 * FPS value and a batch profile. The three classes share no state, and each carries its own time
 * reference from one call to the next. The tooltip function only formats a finished profile.
 */
#include "game/app/frame_timing.h"

#include <algorithm>
#include <cmath>

#include "common/format.h"
#include "common/js_math.h"

namespace tw::game {

bool FrameRateCap::admit(double currentTime, int targetFps) {
  if (targetFps <= 0) return true;
  const double interval = 1000.0 / targetFps;
  const double elapsed = currentTime - lastFrameTime_;
  if (elapsed < interval - kToleranceMs) return false;
  if (elapsed < 2 * interval) {
    // The stored time can run ahead of the clock: at 60 FPS with 1000 stored, a frame at 1014.2
    // stores 1016.67, and the next frame is measured from there.
    lastFrameTime_ += interval;
  } else {
    lastFrameTime_ = currentTime;
  }
  return true;
}

std::optional<int> FpsSampler::onFrame(double currentTime) {
  if (!windowStart_) {
    windowStart_ = currentTime;
    frames_ = 0;
    return std::nullopt;
  }
  // The frame that opens a window is not counted, so frames_ equals the intervals elapsed: 23 in
  // 460 ms give 50 FPS.
  ++frames_;
  const double elapsed = currentTime - *windowStart_;
  if (elapsed < kSampleMs) return std::nullopt;
  const int raw = static_cast<int>(js::round(frames_ * 1000.0 / elapsed));
  frames_ = 0;
  windowStart_ = currentTime;
  shown_ = shown_ ? static_cast<int>(js::round(0.65 * *shown_ + 0.35 * raw)) : raw;
  return shown_;
}

std::string formatProfileTooltip(const PerformanceStats& s) {
  auto ms = [](double v) { return fmt::fixed(v, 1) + " ms"; };
  return "Atualização: " + ms(s.updateMs) + " | Desenho: " + ms(s.drawMs) +
         " | HUD: " + ms(s.hudMs) + " | Quadro p95: " + ms(s.p95FrameMs) +
         " | Pico: " + ms(s.maxFrameMs) +
         " | Sprites: " + fmt::fixed(s.spriteBytes / 1048576.0, 1) + " MiB (estimativa RGBA)";
}

std::optional<PerformanceStats> FrameProfiler::record(double frameStart, const Sample& sample,
                                                      size_t spriteEntries, double spriteBytes) {
  if (previousFrameStart_) intervals_.push_back(frameStart - *previousFrameStart_);
  previousFrameStart_ = frameStart;
  samples_.push_back(sample);
  if (samples_.size() < kFramesPerProfile) return std::nullopt;

  PerformanceStats stats;
  for (const Sample& s : samples_) {
    stats.updateMs += s.updateMs;
    stats.drawMs += s.drawMs;
    stats.hudMs += s.hudMs;
  }
  const double n = static_cast<double>(samples_.size());
  stats.updateMs /= n;
  stats.drawMs /= n;
  stats.hudMs /= n;
  if (!intervals_.empty()) {
    std::sort(intervals_.begin(), intervals_.end());
    // The rank counts from 1 and is at least 1 for a non-empty list, so rank - 1 is a valid index.
    const auto rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(intervals_.size())));
    stats.p95FrameMs = intervals_[rank - 1];
    stats.maxFrameMs = intervals_.back();
  }
  stats.spriteEntries = spriteEntries;
  stats.spriteBytes = spriteBytes;
  samples_.clear();
  // previousFrameStart_ survives, so a following batch has 120 intervals where the first had 119.
  intervals_.clear();
  return stats;
}

void FrameProfiler::restart() {
  samples_.clear();
  intervals_.clear();
  previousFrameStart_.reset();
}

}  // namespace tw::game
