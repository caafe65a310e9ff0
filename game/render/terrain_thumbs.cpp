#include "game/render/terrain_thumbs.h"

#include <cmath>

#include "game/render/terrain_painter.h"

namespace tw::render {

namespace {

constexpr int kThumbPx = kChunkPx / TerrainThumbs::kShrink;

}  // namespace

void TerrainThumbs::put(int chunkX, int chunkY, const models::Slice& chunk) {
  std::vector<uint32_t> thumb(static_cast<size_t>(kThumbPx) * kThumbPx, 0);
  const int w = std::min(chunk.width, kChunkPx), h = std::min(chunk.height, kChunkPx);
  for (int ty = 0; ty < kThumbPx; ++ty) {
    for (int tx = 0; tx < kThumbPx; ++tx) {
      uint32_t sum[4] = {0, 0, 0, 0};
      int n = 0;
      for (int y = ty * kShrink; y < std::min(h, (ty + 1) * kShrink); ++y) {
        for (int x = tx * kShrink; x < std::min(w, (tx + 1) * kShrink); ++x) {
          const uint32_t p = chunk.at(x, y);
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
          ++n;
        }
      }
      if (n == 0) continue;
      uint32_t out = 0;
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + n / 2) / n) << (8 * c);
      thumb[static_cast<size_t>(ty) * kThumbPx + tx] = out;
    }
  }
  thumbs_[{chunkX, chunkY}] = std::move(thumb);
  last_ = nullptr;
  lastKey_ = {INT32_MIN, INT32_MIN};
}

std::optional<uint32_t> TerrainThumbs::at(double terrainX, double terrainY) const {
  const int px = static_cast<int>(std::floor(terrainX)),
            py = static_cast<int>(std::floor(terrainY));
  const int cx = px >= 0 ? px / kChunkPx : -((-px + kChunkPx - 1) / kChunkPx);
  const int cy = py >= 0 ? py / kChunkPx : -((-py + kChunkPx - 1) / kChunkPx);
  if (lastKey_ != std::pair(cx, cy)) {
    const auto it = thumbs_.find({cx, cy});
    lastKey_ = {cx, cy};
    last_ = it == thumbs_.end() ? nullptr : &it->second;
  }
  if (!last_) return std::nullopt;
  const int lx = (px - cx * kChunkPx) / kShrink, ly = (py - cy * kChunkPx) / kShrink;
  const uint32_t p = (*last_)[static_cast<size_t>(ly) * kThumbPx + lx];
  if ((p >> 24) == 0) return std::nullopt;
  return p;
}

}  // namespace tw::render
