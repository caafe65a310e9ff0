// Numerics that behave exactly like the JavaScript operations the game's formulas are written in.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tw::js {

// Math.round: halves round toward +infinity (-2.5 -> -2), NaN and infinities pass through.
inline double round(double x) {
  if (!std::isfinite(x)) return x;
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1.0;
  // Keeps the sign of zero for inputs in [-0.5, 0), as JavaScript does.
  if (r == 0.0 && std::signbit(x)) return -0.0;
  return r;
}

// ToInt32 / ToUint32: modulo 2^32 of the truncated value; NaN and infinities give 0.
inline int32_t toInt32(double x) {
  if (!std::isfinite(x)) return 0;
  const double two32 = 4294967296.0;
  double t = std::fmod(std::trunc(x), two32);
  if (t < 0) t += two32;
  return static_cast<int32_t>(static_cast<uint32_t>(t));
}
inline uint32_t toUint32(double x) {
  return static_cast<uint32_t>(toInt32(x));
}

// Math.imul: 32-bit multiplication with wrap-around.
inline int32_t imul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// a >>> n
inline uint32_t ushr(int32_t a, int n) {
  return static_cast<uint32_t>(a) >> (n & 31);
}
// a << n (on 32 bits)
inline int32_t shl(int32_t a, int n) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31));
}
// a >> n (sign-propagating)
inline int32_t shr(int32_t a, int n) {
  return a >> (n & 31);
}

// The remainder operator % on numbers (sign follows the dividend, like fmod).
inline double mod(double a, double b) {
  return std::fmod(a, b);
}

// mulberry32: the small seeded generator the game uses for repeatable variation.
// next() returns values in [0, 1) exactly as the JavaScript version does.
class Mulberry32 {
 public:
  explicit Mulberry32(uint32_t seed) : state_(seed) {}
  // The JavaScript works on the 32-bit patterns of its values (Math.imul, ^, |, >>>, and a sum
  // that ^= wraps back to 32 bits), so unsigned arithmetic gives the same bits without overflow.
  double next() {
    state_ += 0x6D2B79F5u;
    uint32_t t = state_;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
};

}  // namespace tw::js
