// What street furniture keeps clear of: the driving lanes and the pavement of every road cell, and
// the way into every walk-in building's doors. Read by the generator when it dresses the streets
// and by the city figures that check the result.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tw::world {
class WorldMap;
struct Entity;
}  // namespace tw::world

namespace tw::citygen {

struct Box {
  double minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  bool overlaps(const Box& o) const {
    return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ;
  }
  Box grown(double by) const { return {minX - by, minZ - by, maxX + by, maxZ + by}; }
};

// The pavement runs this wide along each kerb of a road cell, inside the cell.
inline constexpr double kPavementWidth = 16;
// A doorway keeps this much ground clear beyond the building's edge.
inline constexpr double kDoorApron = 24;
// Layers of a model a walker bumps into: a body is 18 layers tall.
inline constexpr int kStandingLayers = 20;

// The ground a model takes at (x, z) turned by `angle` degrees, at scale 1, on the world axes: the
// pixels solid in its lowest kStandingLayers layers, so a lamp's arm or an umbrella's canopy does
// not count. The whole footprint for a model whose slices cannot be read; none without a model.
std::optional<Box> standingBox(const world::WorldMap& world, std::string_view type, double x,
                               double z, double angle);

enum class RoadPart { None, Pavement, Lane };

// The part of the road network `box` reaches: a driving lane (the asphalt between the kerbs,
// running on into every neighbouring road cell) before the pavement.
RoadPart roadPartUnder(const world::WorldMap& world, const Box& box);

// Each ground-floor door of each walk-in building of the world: the opening through the wall and
// the ground in front of it, out to kDoorApron past the building's edge.
std::vector<Box> doorways(const world::WorldMap& world);
// The doorways of one building; empty when it is no walk-in building.
std::vector<Box> doorwaysOf(const world::Entity& building);

}  // namespace tw::citygen
