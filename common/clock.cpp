/*
 * Gives game time as nanoseconds on the steady clock since construction, divided by 1e6 so
 * fractions of a millisecond survive, and takes epoch time separately from the adjustable system
 * clock.
 */
#include "common/clock.h"

#include <chrono>

namespace tw {
namespace {
int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SteadyClock::SteadyClock() : originNs_(steadyNs()) {}

double SteadyClock::nowMs() const {
  return static_cast<double>(steadyNs() - originNs_) / 1e6;
}

int64_t SteadyClock::epochMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace tw
