// The rounded shoreline: a smoothed water field over a coast tile's neighbourhood gives every
// pixel a signed distance from the drawn waterline (positive on land, negative in water).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "game/render/terrain_grid.h"

namespace tw::render {

inline bool isWaterTile(uint8_t t) {
  return t == world::WATER;
}
inline bool isLandTile(uint8_t t) {
  return t != world::WATER && t != world::VOID;
}

// A water tile with beach sand or living grass among its eight neighbours, or such a land tile
// with a water neighbour.
bool isCoastTile(const TerrainGrid& grid, int tx, int ty);

// Which bands a coast tile draws.
enum class ShoreStyle { None, Beach, Bank };
ShoreStyle shoreStyle(const TerrainGrid& grid, int tx, int ty);

// The smoothed water field at the centres of a tile and its eight neighbours.
struct ShoreField {
  double f[3][3] = {};  // [row][column], centre at [1][1]

  static ShoreField at(const TerrainGrid& grid, int tx, int ty);
  // Signed distance in pixels at tile pixel (x, y), 0..15.
  double distance(int x, int y) const;
};

// The band offset of a pixel: the distance with a little per-pixel noise.
double shoreBandDistance(double d, int globalX, int globalY);

// Signed distance from the shoreline at a map pixel: negative in water, positive on land; a tile
// with no neighbour of the other kind answers −16 (water) or 16 (land). Fields are cached per
// tile; the cache empties past 4096 tiles and on reset().
class ShoreDepth {
 public:
  explicit ShoreDepth(const TerrainGrid* grid = nullptr) : grid_(grid) {}
  void reset(const TerrainGrid* grid) {
    grid_ = grid;
    cache_.clear();
  }
  double at(double x, double y);

 private:
  struct Entry {
    bool mixed = false;
    ShoreField field;
  };
  const TerrainGrid* grid_;
  std::unordered_map<int64_t, Entry> cache_;
};

}  // namespace tw::render
