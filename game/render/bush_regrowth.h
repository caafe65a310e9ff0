// Broken bushes grow back: once a frame the world restores the bushes whose break has ended, and
// each one comes back with a puff of leaves.
#pragma once

#include "common/game_system.h"

namespace tw::world {
class WorldMap;
}

namespace tw::render {

class FrameEffects;

class BushRegrowth final : public GameSystem {
 public:
  static constexpr int kPuffLeaves = 10;

  // Takes over the world's regrowth hook for the puff.
  BushRegrowth(world::WorldMap& world, FrameEffects& effects);
  ~BushRegrowth() override;
  BushRegrowth(const BushRegrowth&) = delete;
  BushRegrowth& operator=(const BushRegrowth&) = delete;
  void update(const FrameStep& step) override;

 private:
  world::WorldMap& world_;
};

}  // namespace tw::render
