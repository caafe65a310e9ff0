// The city that ships inside the executable, /data/world_map.json of the compiled-in assets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::world {

class WorldMap;

inline constexpr std::string_view kShippedWorldPath = "/data/world_map.json";

// The shipped document's text; empty when the asset table lacks it or its entry is damaged.
std::optional<std::string> readShippedWorld();

// Registers every catalogue model in `world`, then loads the shipped map into it through the
// world's own loader. Returns false, with the reason logged, when the map is missing or does not
// load; the models stay registered either way.
bool loadShippedWorld(WorldMap& world);

}  // namespace tw::world
