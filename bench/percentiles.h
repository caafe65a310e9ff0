// Median and p95 of per-iteration times (microseconds) as benchmark counters: the programs here
// time the step they care about themselves, so set-up inside the loop does not count.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tw::bench {

// Sorts `us` and sets `<prefix>median_us` and `<prefix>p95_us`; nothing when it is empty.
inline void reportPercentiles(benchmark::State& state, std::vector<double>& us,
                              const std::string& prefix = "") {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters[prefix + "median_us"] = us[us.size() / 2];
  state.counters[prefix + "p95_us"] = us[std::min(us.size() - 1, us.size() * 95 / 100)];
}

}  // namespace tw::bench
