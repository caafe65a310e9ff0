// Position-keyed choices that need no data in the map: the grass-tuft and wild-bush variant of a
// placement, and the spatial hash detail passes and camouflage use. Integer arithmetic exactly as
// 32-bit JavaScript does it, so every machine picks the same.
#pragma once

#include <cstdint>

#include "common/js_math.h"

namespace tw::models {

inline constexpr int GRASS_TUFT_VARIANTS = 8;
inline constexpr int WILD_BUSH_VARIANTS = 3;

inline int grassTuftVariantAt(double x, double z) {
  int32_t h = js::toInt32(js::round(x) * 374761393.0 + js::round(z) * 668265263.0);
  h = js::imul(h ^ static_cast<int32_t>(js::ushr(h, 13)), 1274126177);
  return static_cast<int>(static_cast<uint32_t>(h ^ static_cast<int32_t>(js::ushr(h, 16))) %
                          GRASS_TUFT_VARIANTS);
}

inline int wildBushVariantAt(double x, double z) {
  int32_t h = js::toInt32(js::round(x) * 668265263.0 + js::round(z) * 374761393.0 + 977);
  h = js::imul(h ^ static_cast<int32_t>(js::ushr(h, 15)), js::toInt32(2246822519.0));
  return static_cast<int>(static_cast<uint32_t>(h ^ static_cast<int32_t>(js::ushr(h, 13))) %
                          WILD_BUSH_VARIANTS);
}

// h(x, y, z) = (x * 73856093) XOR (y * 19349663) XOR (z * 83492791), as an unsigned 32-bit number.
inline uint32_t spatialHash(int x, int y, int z) {
  const auto term = [](int v, int64_t k) {
    return static_cast<uint32_t>(static_cast<int64_t>(v) * k);
  };
  return term(x, 73856093) ^ term(y, 19349663) ^ term(z, 83492791);
}

// The seed of the grass-tuft generator for a variant.
inline uint32_t grassTuftSeed(int variant) {
  return 977u + static_cast<uint32_t>(variant) * 7919u;
}

}  // namespace tw::models
