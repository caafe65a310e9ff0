// A world set up for the generator: its own clock and random source, every catalogue model, and
// the city of one seed.
#pragma once

#include <cstdint>
#include <memory>

#include "common/clock.h"
#include "common/rng.h"
#include "game/world/world_map.h"

namespace tw::citygen {

class CityWorld {
 public:
  explicit CityWorld(uint32_t seed);
  world::WorldMap& world() { return *world_; }
  const world::WorldMap& world() const { return *world_; }

 private:
  FakeClock clock_;
  SeededRng rng_;
  std::unique_ptr<world::WorldMap> world_;
};

}  // namespace tw::citygen
