/*
 * Keeps a shrunken copy of each chunk it is given and answers colour queries at terrain pixels
 * from those copies. put() averages square blocks of the chunk, sampleRow() reads along a line of
 * points, and at() is a row of one. A value of 0 stands for nothing stored, which at() recognises
 * by its zero top byte.
 */
#include "game/render/terrain_thumbs.h"

#include <climits>
#include <cmath>

#include "game/render/terrain_painter.h"

namespace tw::render {

namespace {

constexpr int kThumbPx = kChunkPx / TerrainThumbs::kShrink;

}  // namespace

void TerrainThumbs::put(int chunkX, int chunkY, const models::Slice& chunk) {
  std::vector<uint32_t> thumb(static_cast<size_t>(kThumbPx) * kThumbPx, 0);
  // Crops the extra row and column of a chunk image, which belong to the neighbour.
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
      // Blocks beyond a smaller chunk stay 0 and read as absent.
      if (n == 0) continue;
      uint32_t out = 0;
      // Adding n / 2 rounds to nearest: a sum of 11 over 4 pixels gives 13 / 4 = 3, not 2.
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + n / 2) / n) << (8 * c);
      thumb[static_cast<size_t>(ty) * kThumbPx + tx] = out;
    }
  }
  thumbs_[{chunkX, chunkY}] = std::move(thumb);
}

std::optional<uint32_t> TerrainThumbs::at(double terrainX, double terrainY) const {
  uint32_t p = 0;
  sampleRow(terrainX, terrainY, 0, 0, 1, &p);
  if ((p >> 24) == 0) return std::nullopt;
  return p;
}

}  // namespace tw::render

namespace tw::render {

void TerrainThumbs::sampleRow(double terrainX, double terrainY, double stepX, double stepY,
                              int count, uint32_t* out) const {
  // No pixel shifted right by 8 reaches INT32_MIN, so the first sample is sure to do a lookup;
  // later ones repeat it only on entering another chunk.
  int lastCx = INT32_MIN, lastCy = INT32_MIN;
  const std::vector<uint32_t>* thumb = nullptr;
  for (int i = 0; i < count; ++i) {
    const double tx = terrainX + stepX * i, ty = terrainY + stepY * i;
    const int px = static_cast<int>(std::floor(tx)), py = static_cast<int>(std::floor(ty));
    // Chunk and position within it, for negative pixels too.
    const int cx = px >> 8, cy = py >> 8;
    // The shift by 8 and the mask 255 hold only for this size. Pixel −1 gives chunk −1, position
    // 255.
    static_assert(kChunkPx == 256);
    if (cx != lastCx || cy != lastCy) {
      lastCx = cx, lastCy = cy;
      const auto it = thumbs_.find({cx, cy});
      thumb = it == thumbs_.end() ? nullptr : &it->second;
    }
    out[i] =
        thumb
            ? (*thumb)[static_cast<size_t>((py & 255) / kShrink) * kThumbPx + (px & 255) / kShrink]
            : 0;
  }
}

}  // namespace tw::render
