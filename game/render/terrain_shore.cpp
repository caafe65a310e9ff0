/*
 * Decides which tiles carry a drawn shoreline and in which style, and turns the blocky tile grid
 * into a smooth signed distance. ShoreField::at blurs the water tiles around a tile into nine
 * samples, and distance() interpolates between them for a pixel. ShoreDepth answers the same
 * question for arbitrary map positions and keeps the fields it has built.
 */
#include "game/render/terrain_shore.h"

#include <cmath>

#include "game/render/terrain_noise.h"

namespace tw::render {

using namespace world;

namespace {

constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

template <class Pred>
int countNeighbours(const TerrainGrid& grid, int tx, int ty, Pred&& pred) {
  int n = 0;
  for (const auto& [dx, dy] : kNeighbours) n += pred(grid.at(tx + dx, ty + dy)) ? 1 : 0;
  return n;
}

bool isShoreLand(uint8_t t) {
  return t == BEACH_SAND || t == LUSH_GRASS;
}

}  // namespace

bool isCoastTile(const TerrainGrid& grid, int tx, int ty) {
  const uint8_t t = grid.at(tx, ty);
  if (isWaterTile(t)) return countNeighbours(grid, tx, ty, isShoreLand) > 0;
  if (isShoreLand(t)) return countNeighbours(grid, tx, ty, isWaterTile) > 0;
  return false;
}

ShoreStyle shoreStyle(const TerrainGrid& grid, int tx, int ty) {
  const uint8_t t = grid.at(tx, ty);
  if (isShoreLand(t)) {
    if (countNeighbours(grid, tx, ty, isWaterTile) == 0) return ShoreStyle::None;
    return t == BEACH_SAND ? ShoreStyle::Beach : ShoreStyle::Bank;
  }
  if (!isWaterTile(t)) return ShoreStyle::None;
  const int land = countNeighbours(grid, tx, ty, isLandTile);
  if (land == 0) return ShoreStyle::None;
  const int beach = countNeighbours(grid, tx, ty, [](uint8_t n) { return n == BEACH_SAND; });
  const int lush = countNeighbours(grid, tx, ty, [](uint8_t n) { return n == LUSH_GRASS; });
  // At least half of the land neighbours decide, and Beach wins a tie: two beach and two lush give
  // Beach. One beach among four land tiles gives None, even though isCoastTile accepts the tile.
  if (beach * 2 >= land) return ShoreStyle::Beach;
  if (lush * 2 >= land) return ShoreStyle::Bank;
  return ShoreStyle::None;
}

ShoreField ShoreField::at(const TerrainGrid& grid, int tx, int ty) {
  const double own = isWaterTile(grid.at(tx, ty)) ? 1 : 0;
  double raw[5][5];
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      const uint8_t t = grid.at(tx + c - 2, ty + r - 2);
      // Tiles off the map count as the centre tile's own kind, so the map edge raises no shoreline
      // of its own.
      raw[r][c] = t == VOID ? own : (isWaterTile(t) ? 1 : 0);
    }
  }
  ShoreField field;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int R = r + 1, C = c + 1;
      const double sum =
          16 * raw[R][C] + 2 * (raw[R - 1][C] + raw[R + 1][C] + raw[R][C - 1] + raw[R][C + 1]) +
          raw[R - 1][C - 1] + raw[R - 1][C + 1] + raw[R + 1][C - 1] + raw[R + 1][C + 1];
      // The weights add up to 16 + 4 · 2 + 4 = 28, which keeps the samples within 0 to 1.
      field.f[r][c] = sum / 28;
    }
  }
  return field;
}

double ShoreField::distance(int x, int y) const {
  const double u = (x + 0.5 - 8) / 16, v = (y + 0.5 - 8) / 16;
  const int c0 = u < 0 ? 0 : 1, r0 = v < 0 ? 0 : 1;
  const double wu = u < 0 ? u + 1 : u, wv = v < 0 ? v + 1 : v;
  const double top = f[r0][c0] + (f[r0][c0 + 1] - f[r0][c0]) * wu;
  const double bottom = f[r0 + 1][c0] + (f[r0 + 1][c0 + 1] - f[r0 + 1][c0]) * wu;
  const double value = top + (bottom - top) * wv;
  // On a straight coast the land sample is 4/28 and the water sample 24/28, a rise of 20/28 over
  // 16 pixels. Dividing by that slope turns the value into pixels, with 0.5 on the tile edge; the
  // last land row gets 0.5. Curved coasts follow only approximately.
  return (0.5 - value) * 16 / (20.0 / 28.0);
}

double shoreBandDistance(double d, int globalX, int globalY) {
  return d + (terrainHash(globalX, globalY, 5) - 0.5) * 0.7;
}

double ShoreDepth::at(double x, double y) {
  if (!grid_) return 16;
  const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
  const int tx = static_cast<int>(std::floor(px / 16.0)),
            ty = static_cast<int>(std::floor(py / 16.0));
  const uint8_t t = grid_->at(tx, ty);
  // The unsigned cast keeps the sign bits of a negative tx out of the half that holds ty.
  const int64_t key = (static_cast<int64_t>(ty) << 32) ^ static_cast<uint32_t>(tx);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    // Clearing must precede the emplace below, which gives a fresh iterator. Since entries outlive
    // the call, a grid edited in place needs reset(), and an instance shared between threads needs
    // a lock.
    if (cache_.size() >= 4096) cache_.clear();
    Entry e;
    const bool water = isWaterTile(t);
    e.mixed = countNeighbours(*grid_, tx, ty, water ? isLandTile : isWaterTile) > 0;
    if (e.mixed) e.field = ShoreField::at(*grid_, tx, ty);
    it = cache_.emplace(key, e).first;
  }
  if (!it->second.mixed) return isWaterTile(t) ? -16 : 16;
  return it->second.field.distance(positiveMod(px, 16), positiveMod(py, 16));
}

}  // namespace tw::render
