// Time sources. Game code reads time only through a Clock so tests can drive it by hand.
#pragma once

#include <atomic>
#include <cstdint>

namespace tw {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary origin (the game's frame and timer time base).
  virtual double nowMs() const = 0;
  // Wall-clock milliseconds since the Unix epoch.
  virtual int64_t epochMs() const = 0;
};

class SteadyClock final : public Clock {
 public:
  SteadyClock();
  double nowMs() const override;
  int64_t epochMs() const override;

 private:
  int64_t originNs_;
};

// A clock that moves only when told to. Safe to read from other threads.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(double startMs = 0, int64_t epochStartMs = 1'700'000'000'000)
      : now_(startMs), epochOffset_(epochStartMs - static_cast<int64_t>(startMs)) {}
  double nowMs() const override { return now_.load(); }
  int64_t epochMs() const override { return epochOffset_ + static_cast<int64_t>(now_.load()); }
  void set(double ms) { now_.store(ms); }
  void advance(double ms) { now_.store(now_.load() + ms); }

 private:
  std::atomic<double> now_;
  int64_t epochOffset_;
};

}  // namespace tw
