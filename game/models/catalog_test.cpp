#include "game/models/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "common/thread_pool.h"
#include "game/models/beehives.h"
#include "game/models/model_manifest.h"
#include "game/models/rail_track.h"
#include "game/models/rider_seats.h"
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
  for (const StackSlice& slice : s.slices) {
    for (uint32_t p : slice.image().pixels) h = fnv1a(h, p);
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

std::map<std::string_view, const ManifestEntry*> entriesById() {
  std::map<std::string_view, const ManifestEntry*> out;
  for (const ManifestEntry& e : modelManifest()) out.emplace(e.id, &e);
  return out;
}

TEST(CatalogTest, ManifestListsEveryRecipeOnceUnderABuiltFamily) {
  std::set<std::string_view> seen;
  for (const ManifestEntry& e : modelManifest()) {
    EXPECT_TRUE(seen.insert(e.id).second) << "listed twice: " << e.id;
  }
  const auto entries = entriesById();
  for (const ModelRecipe& r : catalogRecipes()) {
    const auto it = entries.find(r.id);
    ASSERT_NE(it, entries.end()) << "not in the manifest: " << r.id;
    EXPECT_TRUE(entryBuilt(*it->second)) << r.id << " is marked unbuilt";
  }
}

TEST(CatalogTest, PiecesHaveTheSizesOfTheirGrids) {
  for (const ModelRecipe& r : catalogRecipes()) {
    const StackData& s = stackOf(r.id);
    SCOPED_TRACE(r.id);
    // A recipe sharing an earlier one's stack hands out that very object.
    if (r.sameStackAs.empty()) {
      EXPECT_EQ(s.id, r.id);
    } else {
      EXPECT_EQ(&s, &stackOf(r.sameStackAs));
    }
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

// Traffic drives one lane each way, 34 px either side of the centre line (x = 46 and 114 across a
// straight piece). The road paints only what frames those lanes: on a straight piece, the edge
// lines inside the kerbs and the double centre line in every row; through the junctions, nothing
// under a car of the widest traffic type (40 px) driving its lane between the stop lines.
TEST(CatalogTest, RoadMarkingsFrameTheLanesTrafficDrives) {
  // White and yellow paint; asphalt, gutters, grates and covers are all dark.
  const auto painted = [](const StackSlice& s, int x, int y) {
    const Rgba c = Rgba::fromPacked(s.at(x, y));
    return std::max({c.r, c.g, c.b}) > 150;
  };
  const StackSlice& straight = stackOf("road-straight").slices[0];
  const std::set<int> lines = {19, 20, 76, 77, 82, 83, 139, 140};
  for (int y = 0; y < 160; ++y) {
    std::set<int> row;
    for (int x = 16; x < 144; ++x) {
      if (painted(straight, x, y)) row.insert(x);
    }
    EXPECT_EQ(row, lines) << "row " << y;
  }
  constexpr int kLanes[] = {80 - 34, 80 + 34};
  constexpr int kHalfCar = 20;
  for (const auto& [id, bothRoads] :
       {std::pair{"road-tee", false}, std::pair{"road-cross", true}}) {
    SCOPED_TRACE(id);
    const StackSlice& s = stackOf(id).slices[0];
    for (int lane : kLanes) {
      for (int across = lane - kHalfCar; across <= lane + kHalfCar; ++across) {
        for (int along = 21; along < 139; ++along) {
          EXPECT_FALSE(painted(s, along, across))
              << "east-west lane at " << along << ", " << across;
          if (bothRoads) {
            EXPECT_FALSE(painted(s, across, along))
                << "north-south lane at " << across << ", " << along;
          }
        }
      }
    }
  }
  // The tee keeps its through road's centre line, dashed for the turns.
  const StackSlice& tee = stackOf("road-tee").slices[0];
  for (int y : {76, 77, 82, 83}) {
    int dashes = 0;
    for (int x = 16; x < 144; ++x) dashes += painted(tee, x, y) ? 1 : 0;
    EXPECT_GT(dashes, 40) << "row " << y;
    EXPECT_LT(dashes, 90) << "row " << y;
  }
}

// A straight piece laid end to end shows no seam: its edge rows look like its middle row.
TEST(CatalogTest, StraightPiecesTileWithoutASeam) {
  for (const char* id : {"road-straight", "rail-straight"}) {
    SCOPED_TRACE(id);
    const StackSlice& s = stackOf(id).slices[0];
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
      const Slice image = s.slices[z].image();
      return std::count_if(image.pixels.begin(), image.pixels.end(),
                           [](uint32_t p) { return (p >> 24) > 24; });
    };
    int canopy = 0;
    for (int z = 0; z < s.layerCount(); ++z) canopy = std::max<int>(canopy, area(z));
    for (int z = 3; z < 23; ++z) EXPECT_LT(area(z), 160) << "layer " << z;
    EXPECT_GT(canopy, 100);
  }
}

struct Cell3 {
  int x, y, z;
};

bool solidAt(const StackData& s, Cell3 c) {
  return c.x >= 0 && c.y >= 0 && c.z >= 0 && c.x < s.width && c.y < s.height &&
         c.z < s.layerCount() && alphaAt(s, c.x, c.y, c.z) > 45;
}

std::vector<Cell3> solidCells(const StackData& s) {
  std::vector<Cell3> out;
  for (int z = 0; z < s.layerCount(); ++z) {
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        if (alphaAt(s, x, y, z) > 45) out.push_back({x, y, z});
      }
    }
  }
  return out;
}

// A rider's voxels in the cells of its vehicle, placed as the renderer places riders: the
// rider's pivot `backOffset` px along the heading from the vehicle's pivot, `lift` layers up.
std::vector<Cell3> riderInVehicle(const StackData& rider, const StackData& vehicle,
                                  const RiderSeat& seat) {
  std::vector<Cell3> out;
  for (const Cell3& c : solidCells(rider)) {
    const double x = c.x + 0.5 - rider.width / 2 + vehicle.width / 2 + seat.backOffset;
    out.push_back({static_cast<int>(std::floor(x)), c.y - rider.height / 2 + vehicle.height / 2,
                   c.z + static_cast<int>(seat.lift)});
  }
  return out;
}

int chebyshev(Cell3 a, Cell3 b) {
  return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
}

// Riders sit on their seat (the pelvis's lowest row rests on it, neither floating nor sunk) and
// close their hands round the ends of the handlebars (the widest points of a two-wheeler), in
// every skin.
TEST(CatalogTest, RidersSitOnTheSeatAndHoldTheBars) {
  for (const char* type :
       {"horse-drawn-carriage", "chopper-motorcycle", "sport-bike-1000cc", "motorcycle"}) {
    const auto seat = riderSeatOf(type);
    ASSERT_TRUE(seat) << type;
    const StackData& vehicle = stackOf(type);
    const auto body = solidCells(vehicle);
    int minY = vehicle.height, maxY = -1;
    for (const Cell3& c : body) minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    for (const char* skin : {"human-character", "human-character-police", "human-character-beach",
                             "human-character-blonde", "human-character-garbage"}) {
      SCOPED_TRACE(std::string(type) + " / " + skin);
      const StackData& figure = stackOf(std::string(skin) + "-ride-" + std::string(seat->style));
      const auto own = solidCells(figure);
      const auto placed = riderInVehicle(figure, vehicle, *seat);
      const int middle = figure.height / 2;
      int low = figure.layerCount();
      for (const Cell3& c : own) {
        if (c.y == middle) low = std::min(low, c.z);
      }
      int resting = 0;
      for (size_t i = 0; i < own.size(); ++i) {
        if (own[i].y != middle || own[i].z != low) continue;
        const Cell3 c = placed[i];
        EXPECT_FALSE(solidAt(vehicle, c)) << "sunk into the seat at " << c.x << ", " << c.z;
        EXPECT_TRUE(solidAt(vehicle, {c.x, c.y, c.z - 1}))
            << "floating over the seat at " << c.x << ", " << c.z;
        ++resting;
      }
      EXPECT_GE(resting, 5);
      if (seat->style == "charrete") continue;
      for (int side : {minY, maxY}) {
        int reach = 99;
        for (const Cell3& g : body) {
          if (g.y != side) continue;
          for (const Cell3& r : placed) reach = std::min(reach, chebyshev(g, r));
        }
        EXPECT_EQ(reach, 0) << "the grip at y " << side << " is " << reach << " px from a hand";
      }
    }
  }
}

// The track bed of every rail piece is where its ballast is painted: a pixel is ballast exactly
// when its centre lies within the bed's half width of a track's centre line. Beyond the piece,
// a track counts only as far as its ends.
TEST(CatalogTest, RailTrackDistanceMatchesTheBallast) {
  for (const char* id : {"rail-straight", "rail-turn", "rail-tee", "rail-cross"}) {
    SCOPED_TRACE(id);
    const StackSlice& s = stackOf(id).slices[0];
    int ballast = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const auto d = railTrackDistance(id, x + 0.5, y + 0.5);
        ASSERT_TRUE(d);
        ASSERT_EQ(s.alphaAt(x, y) > 0, *d < kRailBedHalfWidth) << x << ", " << y << ": " << *d;
        ballast += s.alphaAt(x, y) > 0 ? 1 : 0;
      }
    }
    EXPECT_GT(ballast, 160 * 40);
  }
  const struct {
    const char* id;
    double x, y, distance;
  } outside[] = {
      {"rail-straight", 80, -10, 10},  {"rail-straight", 80, 200, 40},
      {"rail-straight", 200, 80, 120}, {"rail-turn", 80, -10, 10},
      {"rail-turn", 170, 80, 10},      {"rail-turn", 40, -30, 50},
  };
  for (const auto& c : outside) {
    EXPECT_NEAR(*railTrackDistance(c.id, c.x, c.y), c.distance, 1e-9)
        << c.id << " at " << c.x << ", " << c.y;
  }
  EXPECT_FALSE(railTrackDistance("road-straight", 80, 80));
}

// Bees orbit the comb and hits are tested round it where the hive table puts it: the comb's wax
// is centred at the table's offset from the pivot and its layer, and the hive is as tall as the
// table says.
TEST(CatalogTest, BeehiveCombsHangWhereTheHiveTableSays) {
  // Wax is a saturated honey colour; bark is browner and leaves are green.
  const auto wax = [](uint32_t p) {
    const Rgba c = Rgba::fromPacked(p);
    return (p >> 24) > 45 && c.r >= c.g && c.g > c.b && c.r >= 60 && c.r - c.b > 0.53 * c.r;
  };
  for (const BeehiveModel& hive : BEEHIVE_MODELS) {
    SCOPED_TRACE(hive.id);
    const StackData& s = stackOf(hive.id);
    double sx = 0, sy = 0, sz = 0;
    int n = 0, top = -1;
    for (int z = 0; z < s.layerCount(); ++z) {
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          if (alphaAt(s, x, y, z) > 45) top = z;
          if (!wax(s.slices[z].at(x, y))) continue;
          sx += x + 0.5, sy += y + 0.5, sz += z, ++n;
        }
      }
    }
    ASSERT_GT(n, 150);
    // Within the half pixel of a comb centred on a pixel rather than on a pixel corner.
    EXPECT_NEAR(sx / n - s.width / 2, hive.combX, 0.6);
    EXPECT_NEAR(sy / n - s.height / 2, hive.combZ, 0.6);
    EXPECT_NEAR(sz / n, hive.combLayer, 0.5);
    EXPECT_EQ(s.layerCount(), hive.height);
    EXPECT_EQ(top, hive.height - 1);
    EXPECT_LE(std::hypot(hive.combX, hive.combZ), hive.hitRadius);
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
      {ModelFamily::Ground, 0xacdff026acbb0b84ull},
      {ModelFamily::Mountain, 0x3ac17f6ad7d834faull},
      {ModelFamily::Nature, 0x6368bfa60b413536ull},
      {ModelFamily::Debris, 0xe0868151a180f178ull},
      {ModelFamily::Characters, 0xb0ef134fa084e97dull},
      {ModelFamily::Npcs, 0x954798fc0324a76full},
      {ModelFamily::Creatures, 0x1dfc7d3fa8486044ull},
      {ModelFamily::Props, 0x11ed03ea37316712ull},
      {ModelFamily::Buildings, 0xd880892c35ee1b17ull},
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

// Sharing is only sound where the variant's own painting is pixel for pixel the shared stack.
TEST(CatalogTest, RecipesSharingAStackWouldPaintTheSamePixels) {
  int shared = 0;
  for (const ModelRecipe& r : catalogRecipes()) {
    if (r.sameStackAs.empty()) continue;
    SCOPED_TRACE(r.id);
    const auto own = r.generate();
    EXPECT_EQ(own->id, r.id);
    EXPECT_EQ(checksum(*own), checksum(stackOf(r.sameStackAs)));
    EXPECT_EQ(own->roofStartLayer, stackOf(r.sameStackAs).roofStartLayer);
    ++shared;
  }
  EXPECT_GE(shared, 1);
}

TEST(CatalogTest, ASharedStackIsPaintedOnceAndAnUnknownOneByItsOwnRecipe) {
  std::atomic<int> painted{0};
  const auto paint = [&painted](std::string name) {
    return [&painted, name] {
      ++painted;
      return std::shared_ptr<const StackData>(makeStack(name, name, "props", {}));
    };
  };
  const RecipeList recipes = {{"a", {}, paint("a")},
                              {"a-roof", {}, paint("a-roof"), "a"},
                              {"b-roof", {}, paint("b-roof"), "b"},
                              {"b", {}, paint("b")}};
  ThreadPool pool(2, "catalog-test");
  for (ThreadPool* workers : {static_cast<ThreadPool*>(nullptr), &pool}) {
    painted = 0;
    const auto stacks = generateRecipes(recipes, workers);
    EXPECT_EQ(painted, 3);
    EXPECT_EQ(stacks[1], stacks[0]);
    EXPECT_EQ(stacks[2]->id, "b-roof");  // "b" comes later: nothing to share yet
    EXPECT_EQ(stacks[3]->id, "b");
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

namespace tw::models {
namespace {

// The barrier gate's collision boxes are fixed in model pixels: the cabinet, the catch post and,
// while lowered, the arm. Each pose's pixels must lie where those boxes are: the lowered arm fills
// the arm box at arm height, and the poses that let traffic by leave it empty below the arm's top.
TEST(CatalogTest, BarrierGatePosesMatchTheirCollisionBoxes) {
  const auto armAt = [](const StackData& s, int x) {
    for (int z = 0; z < s.layerCount(); ++z) {
      for (int y = 12; y <= 20; ++y) {
        if (s.slices[z].alphaAt(x, y) > 45) return z;
      }
    }
    return -1;
  };
  const std::pair<const char*, bool> poses[] = {
      {"traffic-barrier-gate", true},     {"traffic-barrier-gate-f1", true},
      {"traffic-barrier-gate-f2", true},  {"traffic-barrier-gate-f3", false},
      {"traffic-barrier-gate-f4", false}, {"traffic-barrier-gate-open", false}};
  for (const auto& [id, blocks] : poses) {
    SCOPED_TRACE(id);
    const StackData& s = stackOf(id);
    ASSERT_EQ(s.width, 80);
    ASSERT_EQ(s.height, 32);
    EXPECT_GT(s.slices[10].alphaAt(14, 16), 45);  // the cabinet
    EXPECT_GT(s.slices[8].alphaAt(70, 16), 45);   // the catch post
    // Nothing of the gate outside its boxes on the ground.
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const bool inBox =
            (x >= 5 && x <= 21 && y >= 5 && y <= 27) || (x >= 67 && x <= 74 && y >= 11 && y <= 21);
        if (!inBox) {
          ASSERT_EQ(s.slices[0].alphaAt(x, y), 0) << x << ", " << y;
        }
      }
    }
    // Halfway along the arm: lowered, it hangs at a car's height; raised, it is far above one.
    const int mid = armAt(s, 45);
    if (blocks) {
      EXPECT_GE(mid, 14);
      EXPECT_LE(mid, 36);
    } else {
      EXPECT_TRUE(mid < 0 || mid > 40) << mid;
    }
  }
}

// Military wall pieces tile a 64 px grid like the roads: at angle 0 each opens to the same sides
// as the road piece of its shape.
TEST(CatalogTest, MilitaryWallPiecesJoinTheirNeighbours) {
  enum { N = 1, E = 2, S = 4, W = 8 };
  const std::pair<const char*, int> cases[] = {
      {"military-wall-straight", N | S}, {"military-wall-corner", N | E},
      {"military-wall-tee", E | S | W},  {"military-wall-cross", N | E | S | W},
      {"military-wall-end", N},          {"military-wall", N | S}};
  for (const auto& [id, open] : cases) {
    SCOPED_TRACE(id);
    const StackData& s = stackOf(id);
    ASSERT_EQ(s.width, 64);
    ASSERT_EQ(s.height, 64);
    const auto solid = [&](int x, int y) { return s.slices[20].alphaAt(x, y) > 45; };
    EXPECT_TRUE(solid(32, 32));
    EXPECT_EQ(solid(32, 0), (open & N) != 0);
    EXPECT_EQ(solid(63, 32), (open & E) != 0);
    EXPECT_EQ(solid(32, 63), (open & S) != 0);
    EXPECT_EQ(solid(0, 32), (open & W) != 0);
    EXPECT_GE(s.layerCount(), 40);  // taller than anyone
  }
}

}  // namespace
}  // namespace tw::models
