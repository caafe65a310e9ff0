// The frame loop's timing arithmetic: the frame-rate cap, the FPS meter's sampling and the frame
// profile shown in the meter's tooltip. Pure classes fed with frame time stamps in ms.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tw::game {

// Decides per display frame whether a capped loop runs. The cadence advances by exactly one
// interval per frame that runs, so a 60 FPS cap on a 144 Hz display keeps a steady 16.7 ms rhythm
// instead of drifting with the display; after a stall it resynchronises instead of bursting.
class FrameRateCap {
 public:
  // Tolerance that lets a frame arriving slightly early still run.
  static constexpr double kToleranceMs = 2.5;

  // targetFps 0 means no cap: every frame runs.
  bool admit(double currentTime, int targetFps);
  double lastFrameTime() const { return lastFrameTime_; }

 private:
  double lastFrameTime_ = 0;
};

// Frames per second as the meter shows it: sampled every 450 ms and smoothed.
class FpsSampler {
 public:
  static constexpr double kSampleMs = 450;

  // Counts one frame; returns the new shown value when a sample was taken.
  std::optional<int> onFrame(double currentTime);
  // Starts a new sample window at the next frame (the meter was hidden meanwhile), keeping the
  // smoothed value.
  void restart() { windowStart_.reset(); }

 private:
  std::optional<double> windowStart_;
  int frames_ = 0;
  std::optional<int> shown_;
};

// The last frame-time profile, in ms (sprite memory in bytes).
struct PerformanceStats {
  double updateMs = 0;
  double drawMs = 0;
  double hudMs = 0;
  double p95FrameMs = 0;
  double maxFrameMs = 0;
  size_t spriteEntries = 0;
  double spriteBytes = 0;
};

// The FPS meter's tooltip text for a profile.
std::string formatProfileTooltip(const PerformanceStats& stats);

// Collects per-frame section times and computes a profile every 120 frames.
class FrameProfiler {
 public:
  static constexpr size_t kFramesPerProfile = 120;

  struct Sample {
    double updateMs;
    double drawMs;
    double hudMs;
  };

  // Records one profiled frame that started at frameStart; returns the profile when this frame
  // completes a batch (the samples then restart). Sprite figures come from the renderer's cache.
  std::optional<PerformanceStats> record(double frameStart, const Sample& sample,
                                         size_t spriteEntries = 0, double spriteBytes = 0);
  // Forgets the samples and the previous frame time (the meter was hidden meanwhile).
  void restart();

 private:
  std::vector<Sample> samples_;
  std::vector<double> intervals_;
  std::optional<double> previousFrameStart_;
};

}  // namespace tw::game
