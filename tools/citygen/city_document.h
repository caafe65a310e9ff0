// The map document of the generated city: the world's own writer plus the fields the shipped
// file carries for each entity (dimensions, editor asset paths, vehicle respawn data, layer cells
// and gate state), which the world's writer leaves out.
#pragma once

#include <string>

namespace tw::world {
class WorldMap;
}

namespace tw::citygen {

std::string writeCityDocument(const world::WorldMap& world);

}  // namespace tw::citygen
