// The person and creature models: registration rules, the figure's conventions (size, feet,
// facing), the poses a renderer picks, and the crab and shark frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "game/models/catalog.h"

namespace tw::models {
namespace {

using StackPtr = std::shared_ptr<const StackData>;

const std::map<std::string, StackPtr>& models() {
  static const auto all = [] {
    RecipeList recipes;
    addCharacterModels(recipes);
    addNpcModels(recipes);
    addCreatureModels(recipes);
    const auto stacks = generateRecipes(recipes);
    std::map<std::string, StackPtr> byId;
    for (size_t i = 0; i < recipes.size(); ++i) byId[recipes[i].id] = stacks[i];
    return byId;
  }();
  return all;
}

const StackData& model(const std::string& id) {
  const auto it = models().find(id);
  if (it == models().end()) throw std::out_of_range(id);
  return *it->second;
}

const StackData& frame(const std::string& id, const std::string& set, size_t i = 0) {
  return *model(id).frameSets.at(set).at(i);
}

bool solid(const StackData& s, int x, int y, int z) {
  return s.slices[z].alphaAt(x, y) > 45;
}

// Smallest and largest x of the solid pixels in layers z0..z1 (at row y, or all rows).
std::pair<int, int> xExtent(const StackData& s, int z0, int z1, std::optional<int> row = {}) {
  int lo = s.width, hi = -1;
  for (int z = z0; z <= z1; ++z) {
    for (int y = row.value_or(0); y <= row.value_or(s.height - 1); ++y) {
      for (int x = 0; x < s.width; ++x) {
        if (!solid(s, x, y, z)) continue;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  }
  return {lo, hi};
}

int topLayer(const StackData& s) {
  for (int z = s.layerCount() - 1; z >= 0; --z) {
    const Slice image = s.slices[z].image();
    if (std::any_of(image.pixels.begin(), image.pixels.end(),
                    [](uint32_t p) { return (p >> 24) > 45; })) {
      return z;
    }
  }
  return -1;
}

int solidCount(const StackData& s) {
  int n = 0;
  for (const StackSlice& slice : s.slices) {
    const Slice image = slice.image();
    n += static_cast<int>(std::count_if(image.pixels.begin(), image.pixels.end(),
                                        [](uint32_t p) { return (p >> 24) > 45; }));
  }
  return n;
}

bool samePixels(const StackData& a, const StackData& b) {
  if (a.layerCount() != b.layerCount()) return false;
  for (int z = 0; z < a.layerCount(); ++z) {
    if (a.slices[z] != b.slices[z]) return false;
  }
  return true;
}

std::vector<const StackData*> withFrames(const StackData& s) {
  std::vector<const StackData*> out = {&s};
  for (const auto& [name, frames] : s.frameSets) {
    for (const auto& f : frames) out.push_back(f.get());
  }
  return out;
}

bool isPerson(const std::string& id) {
  return id != "beach-crab" && id != "ocean-shark" && id != "cyber-drone";
}

// Every pose of every person is a finished 24-layer figure: 24 x 24, fully opaque pixels only.
TEST(PeopleTest, EveryPoseIsAFinishedFigureOfTheConventionalSize) {
  int people = 0;
  for (const auto& [id, stack] : models()) {
    if (!isPerson(id)) continue;
    ++people;
    for (const StackData* s : withFrames(*stack)) {
      SCOPED_TRACE(id);
      ASSERT_EQ(s->width, 24);
      ASSERT_EQ(s->height, 24);
      ASSERT_EQ(s->layerCount(), 24);
      for (const StackSlice& slice : s->slices) {
        for (uint32_t p : slice.image().pixels) {
          const uint32_t a = p >> 24;
          ASSERT_TRUE(a == 0 || a == 255) << "alpha " << a;
        }
      }
    }
  }
  EXPECT_EQ(people, 17 + 15 + 15);
}

// Standing figures stand on two feet at y = 9 and y = 15, fill the full 24 layers and face +X
// (their toes point forward).
TEST(PeopleTest, StandingFiguresStandOnTwoFeetAndFaceForward) {
  for (const auto& [id, stack] : models()) {
    if (!isPerson(id) || id.find("-ride-") != std::string::npos) continue;
    SCOPED_TRACE(id);
    const StackData& s = *stack;
    EXPECT_TRUE(solid(s, 12, 9, 0));
    EXPECT_TRUE(solid(s, 12, 15, 0));
    EXPECT_FALSE(solid(s, 12, 12, 0)) << "the feet are apart";
    EXPECT_EQ(topLayer(s), 23);
    for (int foot : {9, 15}) {
      const auto [heel, toe] = xExtent(s, 0, 0, foot);
      EXPECT_GT(toe - 12, 12 - heel) << "toes point forward";
    }
  }
}

// Walking: the feet take turns in front and the arm on each side swings against its leg.
TEST(PeopleTest, WalkCycleAlternatesFeetAndSwingsArmsAgainstThem) {
  for (const char* id : {"human-character", "human-character-blonde", "npc-nurse"}) {
    SCOPED_TRACE(id);
    std::set<std::vector<uint32_t>> distinct;
    for (size_t k = 0; k < 4; ++k)
      distinct.insert(frame(id, "walkFrames", k).slices[1].image().pixels);
    EXPECT_EQ(distinct.size(), 4u) << "four different steps";
    for (size_t k : {1u, 3u}) {
      const StackData& f = frame(id, "walkFrames", k);
      const int leftFoot = xExtent(f, 0, 1, 9).second, rightFoot = xExtent(f, 0, 1, 15).second;
      const int leftHand = xExtent(f, 8, 10, 6).second, rightHand = xExtent(f, 8, 10, 18).second;
      const bool leftForward = k == 1;
      EXPECT_EQ(leftFoot > rightFoot, leftForward) << "step " << k;
      EXPECT_EQ(leftHand < rightHand, leftForward) << "step " << k;
    }
  }
}

// The poses keep their places: seated lower than standing, lying flat, a swimmer's head and
// shoulders above the water line (drawn 15 layers down), variants sharing the unarmed poses.
TEST(PeopleTest, PosesSitAtTheirHeights) {
  for (const char* id : {"human-character", "human-character-police-rifle", "npc-beach-sunga"}) {
    SCOPED_TRACE(id);
    EXPECT_LT(topLayer(frame(id, "sitFrame")), 23);
    EXPECT_LE(topLayer(frame(id, "layFrame")), 7);
    EXPECT_EQ(model(id).frameSets.at("sunbatheFrame").front(),
              model(id).frameSets.at("layFrame").front());
  }
  for (const char* id : {"human-character", "human-character-garbage-bag"}) {
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_GE(topLayer(frame(id, "swimFrames", k)), 21);
    }
  }
  EXPECT_FALSE(samePixels(model("human-character-pistol"), model("human-character")));
  EXPECT_TRUE(samePixels(frame("human-character-pistol", "swimFrames", 2),
                         frame("human-character", "swimFrames", 2)));
}

// The rider models are the skin's own riding poses, style by style.
TEST(PeopleTest, RiderModelsAreTheSkinsRidingFrames) {
  for (const char* skin :
       {"human-character", "human-character-police", "human-character-garbage"}) {
    SCOPED_TRACE(skin);
    const std::string prefix = std::string(skin) + "-ride-";
    EXPECT_TRUE(samePixels(model(prefix + "sport"), frame(skin, "motorcycleRideFrames", 0)));
    EXPECT_TRUE(samePixels(model(prefix + "chopper"), frame(skin, "motorcycleRideFrames", 1)));
    EXPECT_TRUE(samePixels(model(prefix + "charrete"), frame(skin, "charreteDriverFrame")));
    EXPECT_TRUE(samePixels(frame(skin, "motorcycleRideFrame"), model(prefix + "sport")));
  }
}

// The crab comes out of the sand and digs back in: more of it shows frame by frame coming out,
// less going in, and at the end only the sand heap is left.
TEST(PeopleTest, CrabEmergesAndDigsFrameByFrame) {
  const auto shellCount = [](const StackData& s) {
    int n = 0;
    for (int z = 1; z < s.layerCount(); ++z) {
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) n += solid(s, x, y, z) ? 1 : 0;
      }
    }
    return n;
  };
  for (size_t k = 1; k < 4; ++k) {
    EXPECT_GT(shellCount(frame("beach-crab", "emergeFrames", k)),
              shellCount(frame("beach-crab", "emergeFrames", k - 1)));
    EXPECT_LT(shellCount(frame("beach-crab", "digFrames", k)),
              shellCount(frame("beach-crab", "digFrames", k - 1)));
  }
  EXPECT_EQ(shellCount(frame("beach-crab", "digFrames", 3)), 0);
  EXPECT_TRUE(samePixels(frame("beach-crab", "emergeFrames", 3), model("beach-crab")));
}

// Cruising shows only a fin above the water; the breach rises high out of it; the dive is the
// whole body going under.
TEST(PeopleTest, SharkShowsAFinCruisingAndItsBodyAttacking) {
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const StackData& fin = frame("ocean-shark", "finOnlyFrames", k);
    EXPECT_LE(topLayer(fin), 8);
    EXPECT_LT(solidCount(fin), solidCount(model("ocean-shark")) / 10);
    EXPECT_GE(topLayer(frame("ocean-shark", "attackFrames", k)), 16);
    EXPECT_GT(solidCount(frame("ocean-shark", "diveFrames", k)), solidCount(fin) * 10);
  }
}

}  // namespace
}  // namespace tw::models
