#include "game/models/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "common/thread_pool.h"
#include "game/models/model_manifest.h"
#include "game/models/toolkit.h"

namespace tw::models {
namespace {

// One generated catalogue shared by the tests that only read it.
const std::vector<std::shared_ptr<const StackData>>& catalogStacks() {
  static const auto stacks = generateRecipes(catalogRecipes());
  return stacks;
}

const StackData& stackOf(std::string_view id) {
  const RecipeList recipes = catalogRecipes();
  for (size_t i = 0; i < recipes.size(); ++i) {
    if (recipes[i].id == id) return *catalogStacks()[i];
  }
  throw std::out_of_range(std::string(id));
}

uint8_t alphaAt(const StackData& s, int x, int y, int z) {
  return s.slices[z].alphaAt(x, y);
}

// Number of the highest layer that is solid at (x, y), plus one; 0 over bare ground.
int columnHeight(const StackData& s, int x, int y) {
  for (int z = s.layerCount() - 1; z >= 0; --z) {
    if (alphaAt(s, x, y, z) > 45) return z + 1;
  }
  return 0;
}

uint64_t fnv1a(uint64_t h, uint32_t word) {
  for (int i = 0; i < 4; ++i) {
    h ^= (word >> (8 * i)) & 0xffu;
    h *= 1099511628211ull;
  }
  return h;
}

// The base pose's pixels, then every frame set's in name order.
uint64_t checksum(const StackData& s, uint64_t h = 14695981039346656037ull) {
  h = fnv1a(h, static_cast<uint32_t>(s.width));
  h = fnv1a(h, static_cast<uint32_t>(s.height));
  for (const Slice& slice : s.slices) {
    for (uint32_t p : slice.pixels) h = fnv1a(h, p);
  }
  for (const auto& [name, frames] : s.frameSets) {
    for (const auto& frame : frames) h = checksum(*frame, h);
  }
  return h;
}

std::map<std::string_view, ModelFamily> familiesById() {
  std::map<std::string_view, ModelFamily> out;
  for (const ManifestEntry& e : modelManifest()) out.emplace(e.id, e.family);
  return out;
}

TEST(CatalogTest, ManifestListsEveryRecipeOnceUnderABuiltFamily) {
  std::set<std::string_view> seen;
  for (const ManifestEntry& e : modelManifest()) {
    EXPECT_TRUE(seen.insert(e.id).second) << "listed twice: " << e.id;
  }
  const auto families = familiesById();
  for (const ModelRecipe& r : catalogRecipes()) {
    const auto it = families.find(r.id);
    ASSERT_NE(it, families.end()) << "not in the manifest: " << r.id;
    EXPECT_TRUE(familyBuilt(it->second)) << r.id << " belongs to a family marked unbuilt";
  }
}

TEST(CatalogTest, PiecesHaveTheSizesOfTheirGrids) {
  for (const ModelRecipe& r : catalogRecipes()) {
    const StackData& s = stackOf(r.id);
    SCOPED_TRACE(r.id);
    EXPECT_EQ(s.id, r.id);
    if (r.metadata.category == "ground") {
      EXPECT_EQ(s.width, 160);
      EXPECT_EQ(s.height, 160);
      EXPECT_EQ(s.layerCount(), 1);
      EXPECT_EQ(s.isRoad, r.id.starts_with("road-"));
    } else if (r.metadata.category == "mountain") {
      EXPECT_EQ(s.width, 64);
      EXPECT_EQ(s.height, 64);
      EXPECT_EQ(s.layerCount(), 44);
    }
  }
}

// The autotiler picks a piece and an angle from the neighbours; each piece at angle 0 must open
// exactly to the sides the autotile table assumes.
TEST(CatalogTest, RoadAndRailPiecesOpenToTheSidesTheAutotilerExpects) {
  enum { N = 1, E = 2, S = 4, W = 8 };
  const std::pair<const char*, int> cases[] = {
      {"road-straight", N | S},      {"road-turn", N | E},    {"road-tee", E | S | W},
      {"road-cross", N | E | S | W}, {"road-end", N},         {"rail-straight", N | S},
      {"rail-turn", N | E},          {"rail-tee", E | S | W}, {"rail-cross", N | E | S | W},
  };
  for (const auto& [id, open] : cases) {
    SCOPED_TRACE(id);
    const StackData& s = stackOf(id);
    const bool rail = std::string_view(id).starts_with("rail-");
    // A road side is open when its edge is dark asphalt across a lane; a rail side when the
    // ballast reaches the middle of the edge.
    const auto openAt = [&](int x, int y) {
      const Rgba c = Rgba::fromPacked(s.slices[0].at(x, y));
      if (rail) return c.a > 0;
      return c.a == 255 && c.r + c.g + c.b < 3 * 110;
    };
    const int lane = 60, mid = 80, last = 159;
    EXPECT_EQ(openAt(rail ? mid : lane, 0), (open & N) != 0) << "north";
    EXPECT_EQ(openAt(last, rail ? mid : lane), (open & E) != 0) << "east";
    EXPECT_EQ(openAt(rail ? mid : lane, last), (open & S) != 0) << "south";
    EXPECT_EQ(openAt(0, rail ? mid : lane), (open & W) != 0) << "west";
  }
}

// A straight piece laid end to end shows no seam: its edge rows look like its middle row.
TEST(CatalogTest, StraightPiecesTileWithoutASeam) {
  for (const char* id : {"road-straight", "rail-straight"}) {
    SCOPED_TRACE(id);
    const Slice& s = stackOf(id).slices[0];
    const auto rowLight = [&](int y) {
      double sum = 0;
      for (int x = 0; x < s.width; ++x) {
        const Rgba c = Rgba::fromPacked(s.at(x, y));
        sum += (c.r + c.g + c.b) * c.a / 255.0;
      }
      return sum / s.width;
    };
    const double middle = rowLight(80);
    EXPECT_NEAR(rowLight(0), middle, middle * 0.08);
    EXPECT_NEAR(rowLight(159), middle, middle * 0.08);
  }
}

// Mountain pieces at angle 0: full height where the autotiler puts neighbours, low toward the
// open sides (wall faces south, corner south and east, inner corner dips at south-east).
TEST(CatalogTest, MountainPiecesFaceTheSidesTheAutotilerExpects) {
  struct Case {
    const char* id;
    bool north, east, south, west, southEastCorner;  // true = full height there
  };
  const Case cases[] = {
      {"mountain-plateau", true, true, true, true, true},
      {"mountain-wall-straight", true, true, false, true, false},
      {"mountain-wall-corner", true, false, false, true, false},
      {"mountain-wall-inner", true, true, true, true, false},
      {"mountain-peak", false, false, false, false, false},
      {"mountain-ramp", true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const StackData& s = stackOf(c.id);
    const auto high = [&](int x, int y) { return columnHeight(s, x, y) >= 40; };
    EXPECT_EQ(high(32, 0), c.north);
    EXPECT_EQ(high(63, 32), c.east);
    EXPECT_EQ(high(32, 63), c.south);
    EXPECT_EQ(high(0, 32), c.west);
    EXPECT_EQ(high(62, 62), c.southEastCorner);
  }
  // The ramp is walkable: a character climbs at most 3 layers per pixel.
  const StackData& ramp = stackOf("mountain-ramp");
  for (int y = 1; y < 64; ++y) {
    EXPECT_LE(std::abs(columnHeight(ramp, 32, y) - columnHeight(ramp, 32, y - 1)), 3) << y;
  }
}

// People walk under trees: below layer 23 a tree is only its trunk (and a hive), never canopy.
TEST(CatalogTest, TreeCanopiesStayAboveShoulderHeight) {
  for (const char* id :
       {"grand-oak-tree", "flowering-ipe-tree", "cypress-tree", "wild-beehive-tree",
        "beach-coconut-palm", "beach-palm-tree-tall", "beach-palm-cluster"}) {
    SCOPED_TRACE(id);
    const StackData& s = stackOf(id);
    const auto area = [&](int z) {
      return std::count_if(s.slices[z].pixels.begin(), s.slices[z].pixels.end(),
                           [](uint32_t p) { return (p >> 24) > 24; });
    };
    int canopy = 0;
    for (int z = 0; z < s.layerCount(); ++z) canopy = std::max<int>(canopy, area(z));
    for (int z = 3; z < 23; ++z) EXPECT_LT(area(z), 160) << "layer " << z;
    EXPECT_GT(canopy, 100);
  }
}

TEST(CatalogTest, DebrisIsSmallLowAndNeverCollides) {
  for (const ModelRecipe& r : catalogRecipes()) {
    if (r.metadata.category != "debris") continue;
    SCOPED_TRACE(r.id);
    const StackData& s = stackOf(r.id);
    EXPECT_FALSE(r.metadata.collision.value_or(true));
    EXPECT_LE(s.layerCount(), 10);
    EXPECT_LE(std::max(s.width, s.height), 50);
  }
}

TEST(CatalogTest, VariantsDifferAndTheBaseIdIsVariantZero) {
  for (const auto& [base, count] : {std::pair{"grass-tuft", 8}, {"wild-bush", 3}}) {
    std::set<uint64_t> sums;
    for (int v = 0; v < count; ++v) {
      const StackData& s = stackOf(std::string(base) + "-v" + std::to_string(v));
      EXPECT_EQ(s.variant, v);
      sums.insert(checksum(s));
    }
    EXPECT_EQ(static_cast<int>(sums.size()), count) << base;
    EXPECT_EQ(checksum(stackOf(base)), checksum(stackOf(std::string(base) + "-v0")));
  }
}

// Art changes must be deliberate: each family's pixels hash to a recorded value, and two runs
// (one of them on worker threads) give the same pixels.
TEST(CatalogTest, EachFamilyHasItsRecordedChecksum) {
  const std::map<ModelFamily, uint64_t> golden = {
      {ModelFamily::Ground, 0x700fb93604d6a0edull},
      {ModelFamily::Mountain, 0x3ac17f6ad7d834faull},
      {ModelFamily::Nature, 0xfdd8a4422c50e870ull},
      {ModelFamily::Debris, 0xe0868151a180f178ull},
      {ModelFamily::Characters, 0x638c1ec93c203cd5ull},
      {ModelFamily::Npcs, 0x954798fc0324a76full},
      {ModelFamily::Creatures, 0x1dfc7d3fa8486044ull},
  };
  const RecipeList recipes = catalogRecipes();
  ThreadPool pool(2, "catalog-test");
  const auto parallel = generateRecipes(recipes, &pool);
  const auto families = familiesById();
  std::map<ModelFamily, uint64_t> sums;
  for (size_t i = 0; i < recipes.size(); ++i) {
    const ModelFamily f = families.at(recipes[i].id);
    const uint64_t seed = sums.contains(f) ? sums[f] : 14695981039346656037ull;
    sums[f] = checksum(*catalogStacks()[i], seed);
    EXPECT_EQ(checksum(*parallel[i]), checksum(*catalogStacks()[i])) << recipes[i].id;
  }
  for (const auto& [family, sum] : golden) {
    EXPECT_EQ(sums[family], sum) << familyName(family) << ": 0x" << std::hex << sums[family];
  }
}

TEST(CatalogTest, ParallelGenerationKeepsRecipeOrderAndReportsFailures) {
  const auto stackNamed = [](std::string name) {
    return [name] { return std::shared_ptr<const StackData>(makeStack("x", name, "props", {})); };
  };
  RecipeList recipes;
  for (int i = 0; i < 20; ++i) recipes.push_back({"same-id", {}, stackNamed(std::to_string(i))});
  ThreadPool pool(2, "catalog-test");
  const std::vector<ModelRecord> records = generateModels(recipes, &pool);
  ASSERT_EQ(records.size(), recipes.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].stack->name, std::to_string(i));

  recipes.push_back({"broken", {}, []() -> std::shared_ptr<const StackData> {
                       throw std::runtime_error("paint failed");
                     }});
  EXPECT_THROW(generateRecipes(recipes, &pool), std::runtime_error);
  EXPECT_THROW(generateRecipes(recipes, nullptr), std::runtime_error);
}

}  // namespace
}  // namespace tw::models
