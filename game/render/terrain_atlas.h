// The ground's pixel art, made procedurally once per process: 16 x 16 images of the city
// surfaces, seamless 256 x 256 atlases of living grass, dune and beach sand and three variants of
// mottled water, and the 16 overlay frames of moving water. Pure CPU pixels, shared read-only by
// the painting workers.
#pragma once

#include <array>
#include <cstdint>

#include "game/models/stack.h"
#include "game/world/world_types.h"

namespace tw::render {

inline constexpr int kTilePx = 16;
inline constexpr int kAtlasPx = 256;
inline constexpr int WATER_FRAMES = 16;
inline constexpr int WATER_FPS = 8;
inline constexpr int kWaterFramePx = 128;

// "#rrggbb" and an alpha as a packed pixel (0xAABBGGRR, the models' layout).
constexpr uint32_t px(uint32_t rgb, uint32_t alpha = 255) {
  return (alpha << 24) | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
// `src` composited over `dst`, both straight alpha.
uint32_t over(uint32_t dst, uint32_t src);

struct TerrainAtlases {
  models::Slice grass, dune, beach, rock;
  std::array<models::Slice, 3> water;  // 0 the still base, 1 and 2 the moving layers
  std::array<models::Slice, world::kTileTypeCount> tiles;  // flat 16 x 16 tile images
  std::array<models::Slice, WATER_FRAMES> waterFrames;     // 128 x 128, mostly transparent

  static const TerrainAtlases& get();
};

// The atlas pixel a tile (tx, ty) shows at (x, y) inside itself: the 16 x 16 block at
// ((tx mod 16) × 16, (ty mod 16) × 16).
inline uint32_t atlasPixel(const models::Slice& atlas, int tx, int ty, int x, int y) {
  const int bx = ((tx % 16) + 16) % 16, by = ((ty % 16) + 16) % 16;
  return atlas.at(bx * kTilePx + x, by * kTilePx + y);
}

}  // namespace tw::render
