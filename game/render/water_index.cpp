/*
 * Splits a terrain grid into what the moving water needs: build() scans the tiles row by row and
 * files each as an open-water span, a surf tile or neither, growing one shared bounding box as it
 * goes. isBeachCoast decides between the two lists, so no tile lands in both. swashAt works apart
 * from the index: from a pixel, its distance and its tile's reach it computes the surf at a given
 * time, and it keeps no state.
 */
#include "game/render/water_index.h"

#include <algorithm>
#include <cmath>

#include "game/render/terrain_noise.h"
#include "game/render/terrain_shore.h"

namespace tw::render {

using namespace world;

namespace {

bool isShore(uint8_t t) {
  return t == LUSH_GRASS || t == GRASS || t == SAND || t == BEACH_SAND || t == ROCK;
}

bool isBeachCoast(const TerrainGrid& grid, int tx, int ty) {
  return isCoastTile(grid, tx, ty) && shoreStyle(grid, tx, ty) == ShoreStyle::Beach;
}

SurfTile surfTile(const TerrainGrid& grid, int tx, int ty) {
  SurfTile tile{tx, ty, {}, {}, 1.5};
  const ShoreField field = ShoreField::at(grid, tx, ty);
  double deepest = 0;
  for (int y = 0; y < 16; ++y) {
    int runStart = -1;
    // x runs one past the tile, where open stays false, so a run that touches the right edge is
    // closed and stored too.
    for (int x = 0; x <= 16; ++x) {
      bool open = false;
      if (x < 16) {
        const double d = field.distance(x, y);
        const double dd = shoreBandDistance(d, tx * 16 + x, ty * 16 + y);
        open = dd < -3;
        if (d >= -3 && d <= 11) {
          tile.sand.push_back(
              {static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<float>(d)});
          deepest = std::max(deepest, d);
        }
      }
      if (open && runStart < 0) runStart = x;
      if (!open && runStart >= 0) {
        tile.openWater.push_back({y, runStart, x - 1});
        runStart = -1;
      }
    }
  }
  // 0.45 of the farthest sand distance, held to 1.5..8: a deepest of 10 gives 4.5, one of 2 gives
  // 1.5.
  tile.reach = std::min(8.0, std::max(1.5, 0.45 * deepest));
  return tile;
}

double smoothstep(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v * v * (3 - 2 * v);
}

}  // namespace

Swash swashAt(int x, int y, double d, double reach, double t) {
  const double cyclePos = t / 5.5 + 0.006 * x + 0.0045 * y;
  const double cycle = std::floor(cyclePos), u = cyclePos - cycle;
  const bool advancing = u < 0.74;
  const double dry = advancing ? 0 : (u - 0.74) / 0.26;
  const double s = advancing ? smoothstep(u / 0.74) : 1 - smoothstep(dry);
  const double lobe = 1.2 * std::sin(0.45 * x + 0.37 * y + 1.7 * cycle);
  const double jitter = (terrainHash(x, y, static_cast<int>(cycle)) - 0.5) * 2.4;
  // At pixel (0, 0) with t = 2.75 and reach 4.5, u is 0.5 and s about 0.75. The front would be
  // near 5.5, but reach holds it at 4.5: wash up to d = 3.5, foam from there to 5.9.
  const double front = std::min(reach, -2 + 10 * s + lobe * s);
  const double mark = std::min(reach + 1.5, 8 + lobe + jitter);
  if (d >= -2 && d <= front - 1) return Swash::Wash;
  if (d > front - 1 && d <= front + (advancing ? 1.4 : 0.6)) {
    const int frame = static_cast<int>(std::floor(6 * t));
    return advancing || (x + y + frame) % 3 != 0 ? Swash::Foam : Swash::Dry;
  }
  if (advancing || d <= front || d > mark) return Swash::Dry;
  const double far = (d - front) / std::max(1e-6, mark - front);
  const int rd = static_cast<int>(std::lround(d));
  // The hash takes no time, and the threshold only rises while the front draws back, so a pixel
  // that has dried stays dry until the next cycle.
  return terrainHash(3 * x + rd, 3 * y - rd, 17) > 1.3 * dry + 0.45 * far - 0.35 ? Swash::WetTrail
                                                                                 : Swash::Dry;
}

bool openWaterSpan(const TerrainGrid& grid, int tx, int ty, WaterSpan& out) {
  if (grid.at(tx, ty) != WATER || isBeachCoast(grid, tx, ty)) return false;
  // Shore on all four sides leaves 6..9 by 8..9, 4 across and 2 down, which still passes the size
  // test.
  out = {tx,
         ty,
         isShore(grid.at(tx - 1, ty)) ? 6 : 0,
         isShore(grid.at(tx + 1, ty)) ? 9 : 15,
         isShore(grid.at(tx, ty - 1)) ? 8 : 0,
         isShore(grid.at(tx, ty + 1)) ? 9 : 15};
  return out.x1 - out.x0 + 1 >= 3 && out.y1 - out.y0 + 1 >= 2;
}

WaterIndex WaterIndex::build(const TerrainGrid& grid) {
  WaterIndex index;
  index.rows.resize(grid.height);
  index.surfRows.resize(grid.height);
  index.minTx = grid.width, index.minTy = grid.height;
  auto grow = [&index](int tx, int ty) {
    index.minTx = std::min(index.minTx, tx), index.maxTx = std::max(index.maxTx, tx);
    index.minTy = std::min(index.minTy, ty), index.maxTy = std::max(index.maxTy, ty);
  };
  for (int ty = 0; ty < grid.height; ++ty) {
    for (int tx = 0; tx < grid.width; ++tx) {
      WaterSpan span;
      if (openWaterSpan(grid, tx, ty, span)) {
        index.rows[ty].push_back(span);
        grow(tx, ty);
      } else if (isBeachCoast(grid, tx, ty)) {
        index.surfRows[ty].push_back(surfTile(grid, tx, ty));
        grow(tx, ty);
      }
    }
  }
  if (index.maxTx < 0) index.minTx = 0, index.minTy = 0;
  return index;
}

}  // namespace tw::render
