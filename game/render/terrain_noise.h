// The noise tools of the ground textures: a position hash and wrapping value noise. Integer
// arithmetic is 32-bit exactly as the textures were designed, so every machine paints the same.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/js_math.h"

namespace tw::render {

// A value in [0, 1) for the lattice point (x, y) and seed s.
inline double terrainHash(int x, int y, int s) {
  int32_t h = js::toInt32(x * 374761393.0 + y * 668265263.0 + s * 1274126177.0);
  h = js::imul(h ^ static_cast<int32_t>(js::ushr(h, 13)), 1274126177);
  return js::ushr(h ^ static_cast<int32_t>(js::ushr(h, 16)), 0) / 4294967296.0;
}

inline int positiveMod(int v, int m) {
  return ((v % m) + m) % m;
}

// Value noise on a lattice of period / cell points per axis that wraps every `period` pixels,
// blended with smoothstep weights.
inline double terrainNoise(double x, double y, int cell, int s, int period = 256) {
  const int n = period / cell;
  const double gx = x / cell, gy = y / cell;
  const int i = static_cast<int>(std::floor(gx)), j = static_cast<int>(std::floor(gy));
  const double fx = gx - i, fy = gy - j;
  const double wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy);
  const int i0 = positiveMod(i, n), i1 = positiveMod(i + 1, n);
  const int j0 = positiveMod(j, n), j1 = positiveMod(j + 1, n);
  const double top =
      terrainHash(i0, j0, s) + (terrainHash(i1, j0, s) - terrainHash(i0, j0, s)) * wx;
  const double bottom =
      terrainHash(i0, j1, s) + (terrainHash(i1, j1, s) - terrainHash(i0, j1, s)) * wx;
  return top + (bottom - top) * wy;
}

}  // namespace tw::render
