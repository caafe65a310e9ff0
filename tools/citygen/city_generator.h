// The city generator: builds the shipped city into a WorldMap from a seed, through the world's own
// editing operations (cell layers with autotiling, asphalt painting, crossing gates, vegetation
// rules), so the result is exactly what the map editor would have produced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::world {
class WorldMap;
}

namespace tw::citygen {

inline constexpr int kCityTiles = 704;  // the grid is kCityTiles x kCityTiles tiles of 16 px

// A registered model's size: footprint in px (width along the model's x), slice count, category.
struct Footprint {
  double width = 0;
  double height = 0;
  int layers = 0;
  std::string_view category;  // the model entry's, valid while the world keeps the model
};

// The size of `type` as the world registered it; none for an id without a sized model.
std::optional<Footprint> footprintOf(const world::WorldMap& world, std::string_view type);

// Parked vehicles wait this long after being wrecked or driven off before they reappear.
inline constexpr double kParkedRespawnSeconds = 30;

// Fills `world` (a 704 x 704 grid of 16-px tiles, models registered) with the city for `seed`.
// Throws std::logic_error when a placement rule is broken (a building over a road, a boat on
// land): the layout is fixed, so such an error is a fault in the layout, not in the seed.
void generateCity(world::WorldMap& world, uint32_t seed);

}  // namespace tw::citygen
