#include "game/render/bush_regrowth.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/rng.h"
#include "game/render/frame_effects.h"
#include "game/world/world_map.h"

namespace tw::render {
namespace {

// A bush broken by a car comes back, as the frame runs, when its 30 s are over: at its old scale
// and with a puff of leaves where it stands, once.
TEST(BushRegrowth, TheFrameRegrowsBrokenBushesWithAPuffOfLeaves) {
  FakeClock clock;
  SeededRng rng{1};
  world::WorldMap world{clock, rng};
  FrameEffects effects;
  BushRegrowth regrowth(world, effects);
  world::Entity& bush = world.addEntity("wild-bush", 40, -25, 0, 1.2);
  ASSERT_TRUE(world.breakBush(bush, 30, 90));
  const auto frame = [&](double ms) {
    clock.advance(ms);
    regrowth.update({.dt = ms / 1000, .nowMs = clock.nowMs()});
  };
  frame(world::WorldMap::kBushBreakMs - 1);
  EXPECT_TRUE(world.isBushBroken(bush));
  EXPECT_TRUE(effects.particles().empty());
  frame(1);
  EXPECT_FALSE(world.isBushBroken(bush));
  EXPECT_EQ(bush.scale, 1.2);
  ASSERT_EQ(effects.particles().size(), size_t{BushRegrowth::kPuffLeaves});
  for (const Particle& p : effects.particles()) {
    EXPECT_EQ(p.kind, ParticleKind::Leaf);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.z, -25);
  }
  frame(16);
  EXPECT_EQ(effects.particles().size(), size_t{BushRegrowth::kPuffLeaves});  // one puff only
}

}  // namespace
}  // namespace tw::render
