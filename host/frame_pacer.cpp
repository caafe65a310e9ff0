/*
 * Decides when a display frame is due and turns the nearest deadline into a wait in whole
 * milliseconds.
 */
#include "host/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace tw::host {

FramePacer::FramePacer(double refreshHz) : intervalMs_(1000.0 / (refreshHz > 0 ? refreshHz : 60)) {}

bool FramePacer::frameDue(double nowMs) {
  if (nowMs < nextFrameMs_) return false;
  nextFrameMs_ += intervalMs_;
  // At 60 Hz, a frame due at 50 but polled at 100 moves to 66.7, then to 116.7.
  if (nextFrameMs_ <= nowMs) nextFrameMs_ = nowMs + intervalMs_;
  return true;
}

int waitTimeoutMs(double nowMs, double nextFrameMs, std::optional<double> nextTimerMs) {
  const double due = nextTimerMs ? std::min(nextFrameMs, *nextTimerMs) : nextFrameMs;
  return static_cast<int>(std::max(0.0, std::ceil(due - nowMs)));
}

}  // namespace tw::host
