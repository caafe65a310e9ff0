// Golden screenshots of the ground: a small coast drawn by the headless renderer and compared
// with the images under golden/ within a tolerance. Set TW_RECORD_GOLDEN=1 to write them anew
// (then look at them before committing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "common/clock.h"
#include "common/rng.h"
#include "game/core/world_map.h"
#include "tools/render_runner/render_scene.h"

namespace tw::tools {
namespace {

using namespace world;

// 40 x 30 tiles: a road through a meadow, a beach and the sea with a one-tile island, a dark
// grass bank, a dune and a rock.
void paintCoast(WorldMap& world) {
  for (int ty = 0; ty < world.height(); ++ty) {
    for (int tx = 0; tx < world.width(); ++tx) {
      uint8_t t = WATER;
      if (ty < 8) t = LUSH_GRASS;
      if (ty == 4) t = ASPHALT;
      if (ty == 3 && tx % 7 == 0) t = CONCRETE;
      if (ty >= 8 && ty < 13 + (tx % 9 == 0 ? 1 : 0)) t = BEACH_SAND;
      if (ty >= 10 && tx >= 30) t = GRASS;
      if (ty >= 13 && tx >= 30 && tx < 33) t = WATER;
      if (tx == 20 && ty == 20) t = BEACH_SAND;
      if (tx >= 5 && tx < 8 && ty >= 6 && ty < 9) t = SAND;
      if (tx == 12 && ty == 9) t = ROCK;
      world.setTile(tx, ty, t);
    }
  }
}

struct Diff {
  double meanAbs = 0;  // per channel, 0..255
  double changed = 0;  // share of pixels off by more than 24 in some channel
};

Diff compare(const models::Slice& a, const models::Slice& b) {
  Diff d;
  const size_t n = a.pixels.size();
  for (size_t i = 0; i < n; ++i) {
    int worst = 0;
    for (int k = 0; k < 32; k += 8) {
      const int delta = std::abs(int((a.pixels[i] >> k) & 0xFF) - int((b.pixels[i] >> k) & 0xFF));
      d.meanAbs += delta;
      worst = std::max(worst, delta);
    }
    d.changed += worst > 24 ? 1 : 0;
  }
  d.meanAbs /= n * 4.0;
  d.changed /= n;
  return d;
}

struct Shot {
  const char* name;
  SceneView view;
};

void PrintTo(const Shot& shot, std::ostream* os) {
  *os << shot.name;
}

class RenderGoldenTest : public ::testing::TestWithParam<Shot> {};

TEST_P(RenderGoldenTest, MatchesTheRecordedImage) {
  FakeClock clock{0};
  SeededRng rng{1};
  WorldMap world(clock, rng, 40, 30);
  paintCoast(world);
  const Shot& shot = GetParam();
  const auto image = renderScene(world, shot.view);
  ASSERT_TRUE(image);
  const std::string path = std::string(TW_GOLDEN_DIR) + "/" + shot.name + ".png";
  if (std::getenv("TW_RECORD_GOLDEN")) {
    ASSERT_TRUE(writePng(path, *image));
    GTEST_SKIP() << "recorded " << path;
  }
  const auto golden = readPng(path);
  ASSERT_TRUE(golden) << "missing " << path << " (record with TW_RECORD_GOLDEN=1)";
  ASSERT_EQ(golden->width, image->width);
  ASSERT_EQ(golden->height, image->height);
  const Diff d = compare(*image, *golden);
  EXPECT_LT(d.meanAbs, 1.5) << shot.name;
  EXPECT_LT(d.changed, 0.01) << shot.name;
  if (d.changed >= 0.01) writePng(std::string(shot.name) + "_actual.png", *image);
}

// The map spans ±320 × ±240 world px: the waterline runs at y = −32, the dark grass bank starts
// at x = 160 and the island sits at (8, 88).
INSTANTIATE_TEST_SUITE_P(
    Coast, RenderGoldenTest,
    ::testing::Values(Shot{"coast_angled", {-40, -40, 0, 52, 3, 320, 240, 1, 60, 0, 0}},
                      Shot{"coast_top_turned", {150, -10, 45, 90, 2.5, 320, 240, 1, 60, 0, 0}},
                      Shot{"coast_waves", {8, 70, 0, 52, 3, 320, 240, 45, 60, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::tools
