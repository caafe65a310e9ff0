// Random sources. Game code draws random numbers only through an Rng so tests can fix them.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

#include "common/js_math.h"

namespace tw {

class Rng {
 public:
  virtual ~Rng() = default;
  // Uniform in [0, 1), like Math.random().
  virtual double next() = 0;

  // Uniform in [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * next(); }
  // Integer in [0, n); 0 when n <= 0.
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() * n) % n; }
  bool chance(double p) { return next() < p; }
};

// Seeded from the operating system; for play. Thread-safe.
class SystemRng final : public Rng {
 public:
  SystemRng() : engine_(std::random_device{}()) {}
  double next() override {
    std::lock_guard lock(mutex_);
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
  }

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

// Repeatable stream from a seed (mulberry32).
class SeededRng final : public Rng {
 public:
  explicit SeededRng(uint32_t seed) : gen_(seed) {}
  double next() override { return gen_.next(); }

 private:
  js::Mulberry32 gen_;
};

// Returns the given values in order, then starts again from the first; 0 when empty.
class FakeRng final : public Rng {
 public:
  explicit FakeRng(std::vector<double> values) : values_(std::move(values)) {}
  double next() override {
    if (values_.empty()) return 0.0;
    double v = values_[pos_ % values_.size()];
    ++pos_;
    return v;
  }

 private:
  std::vector<double> values_;
  size_t pos_ = 0;
};

}  // namespace tw
