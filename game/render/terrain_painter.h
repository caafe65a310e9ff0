// Paints the ground into 256 x 256 chunks of the terrain image from the tile grid: atlases, city
// tiles, grass edges, hand-drawn borders, the rounded shoreline and the flat grass tufts. Pure CPU
// and thread-safe: workers paint chunks while the game runs.
//
// Terrain pixel (x, y) is world point (x − total width / 2, y − total height / 2).
#pragma once

#include <memory>
#include <span>

#include "game/models/stack.h"
#include "game/render/terrain_grid.h"

namespace tw::render {

inline constexpr int kChunkPx = 256;
// Chunk images carry one more row and column, the neighbour's first, so that chunks drawn side
// by side overlap and leave no seam where the rasteriser rounds their shared edge.
inline constexpr int kChunkImagePx = kChunkPx + 1;

// A grass tuft baked into the terrain: its flattened model drawn at a terrain pixel, turned by
// `angle` degrees and scaled.
struct TuftStamp {
  int x = 0, y = 0;  // terrain pixel of the model's centre
  double angle = 0;
  double scale = 1;
  std::shared_ptr<const models::Slice> image;
};

// The layers of a stack composited bottom to top into one image.
models::Slice flattenStack(const models::StackData& stack);

// The chunk whose top-left terrain pixel is (chunkX × 256, chunkY × 256), kChunkImagePx square;
// parts beyond the map are the background colour.
models::Slice paintTerrainChunk(const TerrainGrid& grid, int chunkX, int chunkY,
                                std::span<const TuftStamp> tufts);

// Whether a stamp reaches into a chunk.
bool stampTouchesChunk(const TuftStamp& stamp, int chunkX, int chunkY);

}  // namespace tw::render
