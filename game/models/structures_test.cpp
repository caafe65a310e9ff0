// Free-standing structures: the rides loop without a jump, a character can climb every stair and
// ramp it is meant to, and the oil rig's storeys are the ones the renderer cuts at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/models/buildings.h"
#include "game/models/catalog.h"

namespace tw::models {
namespace {

// The named models only, painted once.
const StackData& model(const std::string& id) {
  static std::map<std::string, std::shared_ptr<const StackData>> painted;
  if (const auto it = painted.find(id); it != painted.end()) return *it->second;
  for (const ModelRecipe& r : catalogRecipes()) {
    if (r.id == id) return *(painted[id] = r.generate());
  }
  throw std::out_of_range(id);
}

bool solid(const StackData& s, int x, int y, int z) {
  return z >= 0 && z < s.layerCount() && s.slices[z].alphaAt(x, y) > 45;
}

// Pixels that differ between two poses of the same size.
int changedPixels(const StackData& a, const StackData& b) {
  int n = 0;
  for (int z = 0; z < a.layerCount(); ++z) {
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) n += a.slices[z].at(x, y) != b.slices[z].at(x, y);
    }
  }
  return n;
}

TEST(StructuresTest, RidesLoopWithoutAJump) {
  for (const char* id : {"pier-ferris-wheel", "pier-carousel-classic", "pier-viking-ship-ride"}) {
    SCOPED_TRACE(id);
    const StackData& s = model(id);
    const auto& frames = s.frameSets.at("animFrames");
    ASSERT_EQ(frames.size(), 24u);
    EXPECT_EQ(changedPixels(s, *frames[0]), 0);
    // Every step moves the ride...
    int smallest = s.width * s.height * s.layerCount();
    for (size_t k = 0; k + 1 < frames.size(); ++k) {
      const int step = changedPixels(*frames[k], *frames[k + 1]);
      EXPECT_GT(step, 0) << "frame " << k;
      smallest = std::min(smallest, step);
    }
    // ...and the step after the last frame lands on the first, colours back in place, so the
    // loop shows no jump (a few pixels of rounding aside).
    const auto next = building::paintRidePose(id, 24);
    ASSERT_NE(next, nullptr);
    EXPECT_LT(changedPixels(*next, *frames[0]) * 4, smallest);
    EXPECT_EQ(changedPixels(*building::paintRidePose(id, 5), *frames[5]), 0);
  }
}

// A character steps up at most 3 layers and needs 24 layers of room above its feet.
constexpr int kStep = 3, kBody = 24;

int standingHeight(const StackData& s, int x, int y, int from) {
  for (int z = std::min(from + kStep - 1, s.layerCount() - 1); z >= 0; --z) {
    if (solid(s, x, y, z)) return z + 1;
  }
  return 0;
}

TEST(StructuresTest, StairsAndRampsAreClimbable) {
  struct Point {
    int x, y;
  };
  const struct {
    const char* id;
    std::vector<Point> path;  // model pixels, walked in straight runs between the points
    int start, end;           // the height of the feet at the first and last point
  } cases[] = {
      {"pier-deck-stairs", {{0, 22}, {23, 22}}, 3, 10},
      {"pier-deck-walkway", {{0, 22}, {63, 22}}, 10, 10},  // the stairs' top is the deck
      {"pier-lifeguard-tower", {{10, 1}, {29, 1}, {29, 6}}, 10, 37},
      {"lifeguard-station-classic", {{23, 59}, {23, 38}}, 1, 19},
      {"beach-lifeguard-tower", {{46, 15}, {25, 15}}, 0, 27},
      {"pedestrian-bridge", {{0, 20}, {120, 20}, {239, 20}}, 3, 3},
      // From the boat landing up to the main deck, then up to the drill floor.
      {"oil-rig", {{30, 185}, {95, 185}, {95, 163}, {125, 163}}, 4, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const StackData& s = model(c.id);
    int h = standingHeight(s, c.path[0].x, c.path[0].y, s.layerCount());
    EXPECT_EQ(h, c.start);
    int highest = h;
    for (size_t i = 1; i < c.path.size(); ++i) {
      const Point a = c.path[i - 1], b = c.path[i];
      const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
      for (int t = 1; t <= n; ++t) {
        const int x = a.x + (b.x - a.x) * t / n, y = a.y + (b.y - a.y) * t / n;
        h = standingHeight(s, x, y, h);
        highest = std::max(highest, h);
        for (int z = h; z < h + kBody; ++z) {
          ASSERT_FALSE(solid(s, x, y, z)) << "blocked at " << x << ", " << y << " layer " << z;
        }
      }
    }
    EXPECT_EQ(h, c.end);
    if (std::string(c.id) == "pedestrian-bridge") {
      EXPECT_EQ(highest, 51);  // over the deck
    }
  }
}

// The renderer cuts the rig at 36 under the deck, 66 on the main deck and 88 on the drill floor;
// the quarters' door leaves room to walk in.
TEST(StructuresTest, OilRigStoreysAndDoor) {
  const StackData& s = model("oil-rig");
  EXPECT_EQ(s.category, "industry");
  EXPECT_EQ(s.roofStartLayer, 89);
  ASSERT_EQ(s.floors.size(), 3u);
  const int ceilings[] = {36, 66, 88};
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(s.floors[k].ceilingLayer, ceilings[k]);
  EXPECT_EQ(s.floors[1].startLayer, s.floors[0].ceilingLayer + 1);
  // The main deck and the drill floor are within the renderer's inside test (below 55).
  EXPECT_LT(standingHeight(s, 125, 163, 60), 55);
  // Walking from the deck through the quarters' door (east wall) into the mess.
  for (int x = 100; x >= 72; --x) {
    EXPECT_EQ(standingHeight(s, x, 62, 41), 40) << x;
    for (int z = 40; z < 40 + 30; ++z) ASSERT_FALSE(solid(s, x, 62, z)) << x << " layer " << z;
  }
}

}  // namespace
}  // namespace tw::models
