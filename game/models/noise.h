// Repeatable per-voxel noise for texture passes: the spatial hash, mixed so that its low bits
// carry no visible lattice pattern.
#pragma once

#include <cstdint>

#include "game/models/variants.h"

namespace tw::models {

inline uint32_t hashNoise(int x, int y, int z) {
  uint32_t h = spatialHash(x, y, z);
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

}  // namespace tw::models
