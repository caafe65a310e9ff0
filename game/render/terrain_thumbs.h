// A small copy of the painted ground for the radar: every chunk the ground renderer paints is
// shrunk to a quarter (one pixel per 4 × 4 terrain pixels, averaged) and kept. Thumbnails are a
// sixteenth of a chunk, so the whole map fits; chunks never painted read as missing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/models/stack.h"

namespace tw::render {

class TerrainThumbs {
 public:
  static constexpr int kShrink = 4;

  // The painted chunk (chunkX, chunkY) whose image starts at terrain pixel (chunkX × 256,
  // chunkY × 256); pixels beyond the chunk's 256 × 256 are ignored.
  void put(int chunkX, int chunkY, const models::Slice& chunk);
  void clear() { thumbs_.clear(); }
  size_t size() const { return thumbs_.size(); }
  // The colour at a terrain pixel (0xAABBGGRR), or nothing where no chunk was painted.
  std::optional<uint32_t> at(double terrainX, double terrainY) const;
  // `count` samples from (terrainX, terrainY) in steps of (stepX, stepY) into `out`; 0 (fully
  // transparent) where no chunk was painted.
  void sampleRow(double terrainX, double terrainY, double stepX, double stepY, int count,
                 uint32_t* out) const;

 private:
  std::map<std::pair<int, int>, std::vector<uint32_t>> thumbs_;
};

}  // namespace tw::render
