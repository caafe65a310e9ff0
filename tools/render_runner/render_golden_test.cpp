// Golden screenshots: a small coast drawn by the headless renderer, bare and with a street scene
// on it (cars, a tree, a player with its tag, a building without art, players talking at two
// render scales), compared with the images under golden/ within a tolerance, and the region of
// the players' tags and bubbles within a tighter one of its own. A failing shot is written beside
// the test binary as <name>_actual.png. Set TW_RECORD_GOLDEN=1 to write the goldens anew (then look
// at them before committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/rng.h"
#include "game/world/model_registry.h"
#include "game/world/world_map.h"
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

// On the coast's road and meadow around (0, -170): two cars on the road, a pickup parked on the
// verge, an oak and a shed with no art behind them.
void furnishStreet(WorldMap& world) {
  const std::set<std::string> wanted = {"classic-sedan",        "hatchback",
                                        "pickup-truck",         "grand-oak-tree",
                                        "human-character",      "human-character-blonde",
                                        "human-character-beach"};
  models::RecipeList recipes;
  for (auto& recipe : models::catalogRecipes()) {
    if (wanted.contains(recipe.id)) recipes.push_back(std::move(recipe));
  }
  ASSERT_EQ(recipes.size(), wanted.size());
  world::registerRecipes(world, recipes);
  world.addEntity("classic-sedan", -45, -168, 0);
  world.addEntity("hatchback", 35, -168, 180);
  world.addEntity("pickup-truck", -5, -132, 90);
  world.addEntity("grand-oak-tree", -70, -205);
  world.addEntity("storage-shed", 60, -210, 0, 1, std::nullopt, [](Entity& e) {
    e.category = "building";
    e.dimensions = Dimensions{50, 30, 25};
  });
}

struct Diff {
  double meanAbs = 0;  // per channel, 0..255
  double changed = 0;  // share of pixels off by more than 24 in some channel
};

// Compares the pixels `in` selects (all when not given).
Diff compare(const models::Slice& a, const models::Slice& b,
             const std::vector<bool>* in = nullptr) {
  Diff d;
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (in && !(*in)[i]) continue;
    ++n;
    int worst = 0;
    for (int k = 0; k < 32; k += 8) {
      const int delta = std::abs(int((a.pixels[i] >> k) & 0xFF) - int((b.pixels[i] >> k) & 0xFF));
      d.meanAbs += delta;
      worst = std::max(worst, delta);
    }
    d.changed += worst > 24 ? 1 : 0;
  }
  if (n == 0) return d;
  d.meanAbs /= n * 4.0;
  d.changed /= n;
  return d;
}

// Where the name tags and speech bubbles of the players stand: 200 × 150 image px above each
// player's feet. They are small against the whole shot, so they are compared on their own: a
// tag or bubble that vanished, moved or changed size changes well over 1 % of this region.
std::vector<bool> tagRegion(const models::Slice& image, const std::vector<PlayerMark>& players) {
  std::vector<bool> in(image.pixels.size(), false);
  for (const PlayerMark& p : players) {
    const int x0 = std::max(0, static_cast<int>(p.x) - 100);
    const int x1 = std::min(image.width, static_cast<int>(p.x) + 100);
    const int y0 = std::max(0, static_cast<int>(p.y) - 150);
    const int y1 = std::min(image.height, static_cast<int>(p.y));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) in[static_cast<size_t>(y) * image.width + x] = true;
    }
  }
  return in;
}

struct Shot {
  const char* name;
  SceneView view;
  void (*furnish)(WorldMap&) = nullptr;  // what stands on the coast
  size_t players = 0;                    // players whose tags must be on the image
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
  if (shot.furnish) {
    shot.furnish(world);
    if (HasFatalFailure()) return;
  }
  std::vector<PlayerMark> players;
  const auto image = renderScene(world, shot.view, &players);
  ASSERT_TRUE(image);
  // The tags of the players the shot is about are on it, far enough from its top.
  const size_t shown = std::count_if(players.begin(), players.end(), [&](const PlayerMark& p) {
    return p.x >= 100 && p.x < image->width - 100 && p.y >= 150 && p.y <= image->height;
  });
  EXPECT_GE(shown, shot.players) << shot.name;
  const std::string path = std::string(TW_GOLDEN_DIR) + "/" + shot.name + ".png";
  if (std::getenv("TW_RECORD_GOLDEN")) {
    ASSERT_TRUE(writePng(path, *image));
    GTEST_SKIP() << "recorded " << path;
  }
  const auto golden = readPng(path);
  ASSERT_TRUE(golden) << "missing " << path << " (record with TW_RECORD_GOLDEN=1)";
  const bool sameSize = golden->width == image->width && golden->height == image->height;
  EXPECT_TRUE(sameSize) << shot.name << ": " << image->width << "x" << image->height;
  const Diff d = sameSize ? compare(*image, *golden) : Diff{255, 1};
  EXPECT_LT(d.meanAbs, 1.5) << shot.name;
  EXPECT_LT(d.changed, 0.01) << shot.name;
  const std::vector<bool> tags = tagRegion(*image, players);
  const Diff t = sameSize && !players.empty() ? compare(*image, *golden, &tags) : Diff{};
  EXPECT_LT(t.meanAbs, 1.0) << shot.name << ": tags and bubbles";
  EXPECT_LT(t.changed, 0.01) << shot.name << ": tags and bubbles";
  if (d.meanAbs >= 1.5 || d.changed >= 0.01 || t.meanAbs >= 1.0 || t.changed >= 0.01) {
    const std::string actual = std::string(TW_GOLDEN_ACTUAL_DIR) + "/" + shot.name + "_actual.png";
    EXPECT_TRUE(writePng(actual, *image)) << actual;
  }
}

const SceneView kTalk{.x = 0,
                      .y = -175,
                      .zoom = 2.5,
                      .width = 640,
                      .height = 400,
                      .frames = 12,
                      .remotePlayers = 4,
                      .player = PlayerSpot{15, -120, "", 0, "unarmed"},
                      .say = "Bora pra praia?",
                      .spread = 130};

SceneView halfScale(SceneView view) {
  view.renderScale = 0.5;
  return view;
}

// The map spans ±320 × ±240 world px: the waterline runs at y = −32, the dark grass bank starts
// at x = 160 and the island sits at (8, 88).
INSTANTIATE_TEST_SUITE_P(
    Coast, RenderGoldenTest,
    ::testing::Values(
        Shot{"coast_angled", {-40, -40, 0, 52, 3, 320, 240, 1, 60, 0, 0}},
        Shot{"coast_top_turned", {150, -10, 45, 90, 2.5, 320, 240, 1, 60, 0, 0}},
        Shot{"coast_waves", {8, 70, 0, 52, 3, 320, 240, 45, 60, 0, 0}},
        Shot{"street_angled",
             {0, -175, 0, 52, 2.5, 480, 320, 2, 60, 0, 0, PlayerSpot{15, -192, "", 0, "unarmed"}},
             furnishStreet},
        Shot{"street_top_turned",
             {0, -175, 45, 90, 2.5, 480, 320, 2, 60, 0, 0, PlayerSpot{15, -192, "", 0, "unarmed"}},
             furnishStreet},
        // Players talking on the street, their tags in their colours; at half
        // the render scale the tags and bubbles keep their size in the image.
        Shot{"street_tags", kTalk, furnishStreet, 4},
        Shot{"street_tags_half", halfScale(kTalk), furnishStreet, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::tools
