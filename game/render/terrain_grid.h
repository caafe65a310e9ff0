// The tile grid the ground is painted from: a snapshot of the map's tiles that painting workers
// read while the game goes on changing the map.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/world_types.h"

namespace tw::render {

struct TerrainGrid {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> tiles;

  // A grid of the map's size; a tile array shorter than width × height is padded with CONCRETE.
  static TerrainGrid fromTiles(int width, int height, const std::vector<uint8_t>& tiles) {
    TerrainGrid g{width, height, tiles};
    g.tiles.resize(static_cast<size_t>(width) * height, world::CONCRETE);
    return g;
  }

  bool contains(int tx, int ty) const { return tx >= 0 && ty >= 0 && tx < width && ty < height; }
  // Off-map reads as VOID.
  uint8_t at(int tx, int ty) const {
    return contains(tx, ty) ? tiles[static_cast<size_t>(ty) * width + tx] : uint8_t{world::VOID};
  }
  int pixelWidth() const { return width * 16; }
  int pixelHeight() const { return height * 16; }
};

}  // namespace tw::render
