#include "tools/citygen/city_world.h"

#include "game/models/catalog.h"
#include "tools/citygen/city_generator.h"

namespace tw::citygen {

CityWorld::CityWorld(uint32_t seed)
    : rng_(seed),
      world_(std::make_unique<world::WorldMap>(clock_, rng_, kCityTiles, kCityTiles, 16)) {
  models::registerCatalog(*world_);
  registerFootprints(*world_);
  generateCity(*world_, seed);
}

}  // namespace tw::citygen
