// libFuzzer target: arbitrary bytes as a map document. Loading must never crash, hang or allocate
// without bound, and a failed load must leave the previous world as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/clock.h"
#include "common/log.h"
#include "common/rng.h"
#include "game/world/world_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tw::log::setSink([](tw::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  static tw::FakeClock clock;
  static tw::SeededRng rng(1);
  tw::world::WorldMap world(clock, rng, 4, 4, 16);
  world.setTile(1, 1, tw::world::WATER);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (world.fromJSON(text)) {
    // A loaded world answers its queries and writes a document that loads again.
    world.getCollidablesNear(0, 0, 200);
    world.queryWorldPhysicsAt(0, 0);
    tw::world::WorldMap again(clock, rng);
    if (!again.fromJSON(world.toJSON())) __builtin_trap();
  } else if (world.width() != 4 || world.getTile(1, 1) != tw::world::WATER) {
    __builtin_trap();
  }
  return 0;
}
