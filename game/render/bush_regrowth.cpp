/*
 * Connects the world's bush regrowth to the leaf effects through one hook, which the destructor
 * clears so the world cannot call into effects after this object has gone.
 */
#include "game/render/bush_regrowth.h"

#include "game/render/frame_effects.h"
#include "game/world/world_map.h"

namespace tw::render {

BushRegrowth::BushRegrowth(world::WorldMap& world, FrameEffects& effects) : world_(world) {
  world_.onBushRegrown = [&effects](const world::Entity& bush) {
    // The puff appears at the bush's own ground position.
    effects.addLeaves(bush.x, bush.z, kPuffLeaves);
  };
}

BushRegrowth::~BushRegrowth() {
  world_.onBushRegrown = nullptr;
}

void BushRegrowth::update(const FrameStep&) {
  world_.updateBrokenBushes();
}

}  // namespace tw::render
