// Where the moving water and the surf are drawn, rebuilt with the terrain: the open-water
// rectangle of every water tile (grouped by tile row, with the bounding tile box) and, for the
// beach coasts, the surf index of sand pixels near the waterline and open-water runs.
#pragma once

#include <cstdint>
#include <vector>

#include "game/render/terrain_grid.h"

namespace tw::render {

// Pixel spans are inclusive and local to their tile (0..15).
struct WaterSpan {
  int tx = 0, ty = 0;
  int x0 = 0, x1 = 15, y0 = 0, y1 = 15;
  bool operator==(const WaterSpan&) const = default;
};

struct WaterRun {
  int y = 0, x0 = 0, x1 = 0;
};

struct SurfPixel {
  int8_t x = 0, y = 0;
  float d = 0;  // signed distance from the waterline, positive on the sand
};

struct SurfTile {
  int tx = 0, ty = 0;
  std::vector<SurfPixel> sand;      // beach pixels with −3 ≤ d ≤ 11
  std::vector<WaterRun> openWater;  // runs deeper than the shallow bands
  double reach = 1.5;               // how far up the sand the swash may run
};

struct WaterIndex {
  std::vector<std::vector<WaterSpan>> rows;  // by tile row
  std::vector<std::vector<SurfTile>> surfRows;
  int minTx = 0, minTy = 0, maxTx = -1, maxTy = -1;  // bounding tile box of everything above

  bool empty() const { return maxTx < minTx; }
  static WaterIndex build(const TerrainGrid& grid);
};

// What the surf does to a sand pixel at time t (seconds): the swash runs up the beach for 74 % of
// each 5.5 s cycle and draws back, leaving a wet trail that dries.
enum class Swash { Dry, Wash, Foam, WetTrail };
// (x, y) in terrain pixels, d its distance from the waterline, reach its tile's reach.
Swash swashAt(int x, int y, double d, double reach, double t);

// The open-water rectangle inside a water tile that is no beach coast, or nothing when its span
// is under 3 across or 2 down.
bool openWaterSpan(const TerrainGrid& grid, int tx, int ty, WaterSpan& out);

}  // namespace tw::render
