// A top-down picture of the whole city: tiles in their flat colours, road, rail, wall and
// mountain cells, buildings as footprints, vehicles and vegetation as dots.
#pragma once

#include <cstdint>
#include <vector>

namespace tw::world {
class WorldMap;
}

namespace tw::citygen {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// `pixelsPerTile` pixels for every 16-px tile.
Image renderOverview(const world::WorldMap& world, int pixelsPerTile = 2);

}  // namespace tw::citygen
