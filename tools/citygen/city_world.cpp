#include "tools/citygen/city_world.h"

#include <algorithm>
#include <thread>

#include "common/thread_pool.h"
#include "game/world/model_registry.h"
#include "tools/citygen/city_generator.h"

namespace tw::citygen {

CityWorld::CityWorld(uint32_t seed)
    : rng_(seed),
      world_(std::make_unique<world::WorldMap>(clock_, rng_, kCityTiles, kCityTiles, 16)) {
  {
    // The models are painted on every core and registered in catalogue order, so the city does
    // not depend on the thread count.
    ThreadPool painters(std::max(1u, std::thread::hardware_concurrency()), "citygen-models");
    world::registerCatalog(*world_, &painters);
  }
  generateCity(*world_, seed);
}

}  // namespace tw::citygen
