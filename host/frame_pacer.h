// The event loop's display-frame cadence: one frame per refresh interval of the display, and how
// long the loop may sleep before the next frame or timer is due.
#pragma once

#include <optional>

namespace tw::host {

class FramePacer {
 public:
  // refreshHz <= 0 (unknown) counts as 60.
  explicit FramePacer(double refreshHz);

  // True once per display frame, when now has reached the next frame time. The next frame is one
  // interval later; after a stall longer than an interval the cadence restarts from now instead
  // of running a burst of catch-up frames.
  bool frameDue(double nowMs);
  double nextFrameMs() const { return nextFrameMs_; }
  double intervalMs() const { return intervalMs_; }

 private:
  double intervalMs_;
  double nextFrameMs_ = 0;
};

// Whole milliseconds to wait for events before the next frame or timer, rounded up so the loop
// never spins waking early; 0 when one is already due.
int waitTimeoutMs(double nowMs, double nextFrameMs, std::optional<double> nextTimerMs);

}  // namespace tw::host
