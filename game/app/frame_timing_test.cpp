#include "game/app/frame_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tw::game {
namespace {

// Times (ms) of the display frames that a cap lets through, for a display running at displayHz
// from 1000 ms on for the given number of seconds.
std::vector<double> admittedFrames(double displayHz, int cap, double seconds) {
  FrameRateCap frameCap;
  std::vector<double> ran;
  const int frames = static_cast<int>(displayHz * seconds);
  for (int i = 0; i < frames; ++i) {
    const double t = 1000.0 + i * 1000.0 / displayHz;
    if (frameCap.admit(t, cap)) ran.push_back(t);
  }
  return ran;
}

TEST(FrameRateCap, RunsAtTheCapWhateverTheDisplayRate) {
  struct Case {
    double displayHz;
    int cap;
    int expectedPerSecond;
  };
  const Case cases[] = {
      {144, 60, 60}, {144, 120, 120}, {240, 60, 60},
      {60, 60, 60},  {50, 60, 50},  // a cap above the display rate runs every frame
      {144, 0, 144},                // no cap
      {144, 30, 30},                // any stored cap is honoured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.displayHz << " Hz, cap " << c.cap);
    const auto ran = admittedFrames(c.displayHz, c.cap, 10);
    EXPECT_NEAR(static_cast<double>(ran.size()) / 10, c.expectedPerSecond, 0.2);
  }
}

TEST(FrameRateCap, SixtyOnA144HzDisplayKeepsA16Point7MsRhythm) {
  const auto ran = admittedFrames(144, 60, 2);
  for (size_t i = 1; i < ran.size(); ++i) {
    const double gap = ran[i] - ran[i - 1];
    // Display frames come every 6.94 ms: a run is always two or three of them apart.
    EXPECT_GT(gap, 13.8) << i;
    EXPECT_LT(gap, 20.9) << i;
  }
  // The cadence never drifts: 2 s of frames hold 120 runs, not more.
  EXPECT_NEAR(static_cast<double>(ran.size()), 120, 1);
}

TEST(FrameRateCap, ResynchronisesAfterAStallInsteadOfBursting) {
  FrameRateCap cap;
  const double frame = 1000.0 / 144;
  double t = 1000;
  for (int i = 0; i < 144; ++i, t += frame) cap.admit(t, 60);

  t += 1000;  // the window was hidden for a second
  ASSERT_TRUE(cap.admit(t, 60));
  EXPECT_DOUBLE_EQ(cap.lastFrameTime(), t);
  // The next 14 display frames (97 ms) hold 5 runs at the 60 FPS rhythm: no catch-up burst.
  int runs = 0;
  for (int i = 1; i <= 14; ++i) runs += cap.admit(t + i * frame, 60);
  EXPECT_EQ(runs, 5);

  // The stall threshold is two intervals: a frame later than that starts a new cadence, an
  // earlier one keeps the rhythm. (At 50 FPS the interval, 20 ms, is exact in binary.)
  struct Case {
    double gap;
    bool resynchronises;
  };
  const Case cases[] = {{39.99, false}, {40, true}, {40.01, true}, {1000, true}};
  for (const Case& c : cases) {
    FrameRateCap boundary;
    ASSERT_TRUE(boundary.admit(1000, 50));
    ASSERT_DOUBLE_EQ(boundary.lastFrameTime(), 1000);
    ASSERT_TRUE(boundary.admit(1000 + c.gap, 50)) << c.gap;
    EXPECT_DOUBLE_EQ(boundary.lastFrameTime(), c.resynchronises ? 1000 + c.gap : 1020) << c.gap;
  }
}

TEST(FrameRateCap, AdvancesByExactlyOneIntervalWithinTheCadence) {
  FrameRateCap cap;
  ASSERT_TRUE(cap.admit(1000, 60));
  EXPECT_DOUBLE_EQ(cap.lastFrameTime(), 1000);
  EXPECT_FALSE(cap.admit(1014.1, 60));  // earlier than 16.67 - 2.5 ms
  ASSERT_TRUE(cap.admit(1014.2, 60));   // within the tolerance
  EXPECT_DOUBLE_EQ(cap.lastFrameTime(), 1000 + 1000.0 / 60);
  ASSERT_TRUE(cap.admit(1045, 60));  // late but under two intervals: the rhythm is kept
  EXPECT_DOUBLE_EQ(cap.lastFrameTime(), 1000 + 2000.0 / 60);
}

TEST(FpsSampler, FirstSampleIsRawThenSmoothed) {
  FpsSampler sampler;
  std::vector<int> shown;
  auto run = [&](double from, double to, double step) {
    for (double t = from; t <= to + 1e-9; t += step) {
      if (auto v = sampler.onFrame(t)) shown.push_back(*v);
    }
  };
  run(0, 460, 20);     // 50 FPS: one sample at 460 ms
  run(500, 940, 40);   // 25 FPS: one sample at 940 ms
  run(990, 1440, 50);  // 20 FPS: one sample at 1390 ms
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], 50);
  EXPECT_EQ(shown[1], 41);  // round(0.65 * 50 + 0.35 * 25) = round(41.25)
  EXPECT_EQ(shown[2], 34);  // 9 frames in 450 ms -> 20; round(0.65 * 41 + 0.35 * 20) = 33.65
}

TEST(FpsSampler, RestartDoesNotCountTheHiddenTime) {
  FpsSampler sampler;
  for (double t = 0; t <= 500; t += 10) sampler.onFrame(t);  // 100 FPS
  sampler.restart();
  std::optional<int> shown;
  for (double t = 20000; t <= 20500 && !shown; t += 10) shown = sampler.onFrame(t);
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, 100);
}

TEST(FrameProfile, TooltipText) {
  PerformanceStats stats;
  stats.updateMs = 2.34;
  stats.drawMs = 16.96;
  stats.hudMs = 0.04;
  stats.p95FrameMs = 16.7;
  stats.maxFrameMs = 33.33;
  stats.spriteBytes = 3.5 * 1048576;
  EXPECT_EQ(formatProfileTooltip(stats),
            "Atualização: 2.3 ms | Desenho: 17.0 ms | HUD: 0.0 ms | Quadro p95: 16.7 ms | "
            "Pico: 33.3 ms | Sprites: 3.5 MiB (estimativa RGBA)");
}

TEST(FrameProfile, EveryHundredTwentyFramesWithP95AndPeak) {
  FrameProfiler profiler;
  // Intervals 1, 2, ..., n ms in scrambled order; the 95th percentile of n sorted values is the
  // value at index ceil(0.95 n) - 1.
  auto feedBatch = [&](double& t, int intervals) -> std::optional<PerformanceStats> {
    std::optional<PerformanceStats> stats;
    for (int i = 0; i < 120; ++i) {
      if (i > 0 || intervals == 120) t += 1 + (i * 37) % intervals;
      auto s = profiler.record(t, {double(i % 4), 2.0, 0.5}, 10, 20 * 1048576.0);
      EXPECT_EQ(s.has_value(), i == 119) << i;
      if (s) stats = s;
    }
    return stats;
  };
  double t = 0;
  auto first = feedBatch(t, 119);  // the first frame has no predecessor: 119 intervals
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->updateMs, 1.5);
  EXPECT_DOUBLE_EQ(first->drawMs, 2.0);
  EXPECT_DOUBLE_EQ(first->hudMs, 0.5);
  EXPECT_DOUBLE_EQ(first->p95FrameMs, 114);  // ceil(113.05) - 1 = index 113
  EXPECT_DOUBLE_EQ(first->maxFrameMs, 119);
  EXPECT_EQ(first->spriteEntries, 10u);

  auto second = feedBatch(t, 120);  // the samples restart; the interval chain goes on
  ASSERT_TRUE(second);
  EXPECT_DOUBLE_EQ(second->p95FrameMs, 114);  // ceil(114) - 1 = index 113
  EXPECT_DOUBLE_EQ(second->maxFrameMs, 120);
}

}  // namespace
}  // namespace tw::game
