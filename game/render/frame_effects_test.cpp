#include "game/render/frame_effects.h"

#include <gtest/gtest.h>

#include <set>

namespace tw::render {
namespace {

TEST(TrafficViewReporter, EveryFifthOfASecondWhileConnected) {
  bool connected = false;
  int sent = 0;
  double lastRadius = 0;
  TrafficViewReporter reporter([&] { return connected; },
                               [&](double, double, double r) { ++sent, lastRadius = r; });
  for (int i = 0; i < 30; ++i) reporter.update(1.0 / 60, 0, 0, 500);
  EXPECT_EQ(sent, 0);
  connected = true;
  reporter.update(1.0 / 60, 0, 0, 640);  // overdue since the last report: sent at once
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(lastRadius, 640);
  for (int i = 0; i < 60; ++i) reporter.update(1.0 / 60, 0, 0, 640);  // one second
  EXPECT_EQ(sent, 1 + 5);
}

TEST(FrameEffects, ParticlesAgeOutAndAreBounded) {
  FrameEffects fx;
  fx.addWaterBubbles(0, 0, 3);
  fx.addLeaves(0, 0, 2);
  EXPECT_EQ(fx.particles().size(), 5u);
  fx.update(1.0);  // bubbles live 0.7 s, leaves 1.6 s
  EXPECT_EQ(fx.particles().size(), 2u);
  for (size_t i = 0; i < FrameEffects::kMaxParticles + 10; ++i) fx.addParticle({});
  EXPECT_EQ(fx.particles().size(), FrameEffects::kMaxParticles);
}

// A shake of 3 moves the centre by every whole offset from -3 to 3 on both axes, never further,
// and ends with its time.
TEST(FrameEffects, ShakeCoversItsWholeRangeAndEnds) {
  FrameEffects fx;
  EXPECT_EQ(fx.shakeOffset(), std::make_pair(0, 0));
  fx.shake(3, 0.5);
  std::set<int> xs, ys;
  for (int i = 0; i < 400; ++i) {
    auto [dx, dy] = fx.shakeOffset();
    EXPECT_LE(std::abs(dx), 3);
    EXPECT_LE(std::abs(dy), 3);
    xs.insert(dx), ys.insert(dy);
  }
  const std::set<int> all = {-3, -2, -1, 0, 1, 2, 3};
  EXPECT_EQ(xs, all);
  EXPECT_EQ(ys, all);
  fx.update(0.4);
  bool moved = false;
  for (int i = 0; i < 20; ++i) moved = moved || fx.shakeOffset() != std::make_pair(0, 0);
  EXPECT_TRUE(moved);  // 0.1 s left
  fx.update(0.2);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(fx.shakeOffset(), std::make_pair(0, 0));
}

}  // namespace
}  // namespace tw::render
