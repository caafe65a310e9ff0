#include <gtest/gtest.h>

#include <string>

#include "game/render/terrain_atlas.h"
#include "game/render/terrain_noise.h"
#include "game/render/terrain_painter.h"
#include "game/render/terrain_shore.h"
#include "game/render/water_index.h"

namespace tw::render {
namespace {

using namespace world;

// Golden values computed independently (double sum, ToInt32, 32-bit multiply, unsigned shifts).
TEST(TerrainNoiseTest, HashGoldenValues) {
  struct Case {
    int x, y, s;
    double want;
  };
  for (const Case& c :
       {Case{0, 0, 0, 0.0}, Case{1, 0, 0, 0.5081244609318674}, Case{0, 1, 0, 0.7682745542842895},
        Case{7, 3, 11, 0.5640408098697662}, Case{-5, 12, 4099, 0.5421729027293622},
        Case{11263, 11263, 5, 0.8206641022115946}, Case{255, -1, 57, 0.21269833575934172}}) {
    EXPECT_DOUBLE_EQ(terrainHash(c.x, c.y, c.s), c.want) << c.x << "," << c.y << "," << c.s;
  }
}

TEST(TerrainNoiseTest, NoiseGoldenValuesAndWrap) {
  struct Case {
    double x, y;
    int cell, s, period;
    double want;
  };
  for (const Case& c : {Case{0, 0, 64, 3, 256, 0.04692848911508918},
                        Case{37.5, 200, 32, 1, 256, 0.7649059916338181},
                        Case{255, 255, 16, 2, 256, 0.7506204014192679},
                        Case{-3, 5, 16, 9, 256, 0.17724522422828903},
                        Case{100, 20, 32, 21, 128, 0.3956837412885328}}) {
    EXPECT_NEAR(terrainNoise(c.x, c.y, c.cell, c.s, c.period), c.want, 1e-12);
    // The lattice wraps at the period: a shift by it gives the same value.
    EXPECT_NEAR(terrainNoise(c.x + c.period, c.y - c.period, c.cell, c.s, c.period), c.want, 1e-12);
  }
}

TEST(TerrainAtlasTest, AtlasesAreSeamlessAndNearTheirAverage) {
  const TerrainAtlases& a = TerrainAtlases::get();
  struct Case {
    const models::Slice* atlas;
    uint32_t average;
  };
  for (const Case& c : {Case{&a.grass, 0x7ebb41}, Case{&a.water[0], 0x336c9d}}) {
    double sum[3] = {0, 0, 0};
    for (uint32_t p : c.atlas->pixels) {
      for (int k = 0; k < 3; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
    }
    const double n = static_cast<double>(c.atlas->pixels.size());
    EXPECT_NEAR(sum[0] / n, (c.average >> 16) & 0xFF, 14);
    EXPECT_NEAR(sum[1] / n, (c.average >> 8) & 0xFF, 14);
    EXPECT_NEAR(sum[2] / n, c.average & 0xFF, 14);
  }
  // Tiles 16 apart show the same block, negative tiles included.
  for (auto [tx, ty] : {std::pair{3, 5}, {-1, -17}}) {
    EXPECT_EQ(atlasPixel(a.beach, tx, ty, 4, 9), atlasPixel(a.beach, tx + 16, ty + 32, 4, 9));
  }
}

// A map drawn as text: '.' water, 'b' beach, 'g' living grass, 'd' dark grass, 'c' concrete.
TerrainGrid gridOf(std::initializer_list<std::string> rows) {
  TerrainGrid g;
  g.height = static_cast<int>(rows.size());
  for (const std::string& row : rows) {
    g.width = static_cast<int>(row.size());
    for (char ch : row) {
      g.tiles.push_back(ch == '.'   ? WATER
                        : ch == 'b' ? BEACH_SAND
                        : ch == 'g' ? LUSH_GRASS
                        : ch == 'd' ? GRASS
                        : ch == 's' ? SAND
                                    : CONCRETE);
    }
  }
  return g;
}

TEST(ShoreTest, StraightBeachHasItsWaterlineOnTheTileEdge) {
  const TerrainGrid g = gridOf({"bbbb", "bbbb", "bbbb", "....", "....", "...."});
  const ShoreField land = ShoreField::at(g, 1, 2), water = ShoreField::at(g, 1, 3);
  // Last sand row and first water row sit half a pixel either side of the edge.
  EXPECT_NEAR(land.distance(10, 15), 0.5, 1e-9);
  EXPECT_NEAR(water.distance(10, 0), -0.5, 1e-9);
  EXPECT_NEAR(land.distance(10, 0), 9.5, 1e-9);
}

TEST(ShoreTest, OneTileIslandKeepsASandyCentreAndRoundCorners) {
  const TerrainGrid g = gridOf({".....", ".....", "..b..", ".....", "....."});
  const ShoreField f = ShoreField::at(g, 2, 2);
  EXPECT_GT(f.distance(8, 8), 0.7);  // land in the middle
  EXPECT_LT(f.distance(0, 0), 0);    // corners under water
  EXPECT_GT(f.distance(8, 1), f.distance(1, 1));
}

TEST(ShoreTest, ShoreDepthIsFlatAwayFromTheCoastAndCachedPerTile) {
  const TerrainGrid g = gridOf({"bbbb", "bbbb", "....", "....", "...."});
  ShoreDepth depth(&g);
  EXPECT_EQ(depth.at(8, 72), -16);  // row 4: no land around
  EXPECT_EQ(depth.at(8, 8), 16);    // row 0: no water around
  EXPECT_LT(depth.at(8, 33), 0);
  EXPECT_GT(depth.at(8, 30), 0);
}

TEST(TerrainPainterTest, ShortTileArrayIsPaddedWithConcrete) {
  const TerrainGrid g = TerrainGrid::fromTiles(4, 4, {WATER, WATER});
  EXPECT_EQ(g.tiles.size(), 16u);
  EXPECT_EQ(g.at(0, 0), WATER);
  EXPECT_EQ(g.at(3, 3), CONCRETE);
  EXPECT_EQ(g.at(-1, 0), VOID);
}

TEST(TerrainPainterTest, DarkGrassBankKeepsASquareWaterlineAndBeachGetsFoam) {
  const TerrainGrid g = gridOf({"dddd", "....", "....", "bbbb", "bbbb"});
  const models::Slice chunk = paintTerrainChunk(g, 0, 0, {});
  const uint32_t waterline = chunk.at(20, 17);  // tile (1,1), second row below the grass
  for (int x = 16; x < 48; ++x) EXPECT_EQ(chunk.at(x, 17), waterline) << x;
  // The foam band sits on the first sand row, broken up by the band noise.
  int foam = 0;
  for (int x = 16; x < 48; ++x) foam += chunk.at(x, 48) == px(0xffffff);
  EXPECT_GT(foam, 4);
  EXPECT_LT(foam, 32);
}

TEST(TerrainPainterTest, TuftStampsLandOnTheirPixel) {
  const TerrainGrid g = gridOf({"gggg", "gggg"});
  auto red = std::make_shared<models::Slice>(3, 3);
  std::fill(red->pixels.begin(), red->pixels.end(), px(0xff0000));
  const TuftStamp stamps[] = {{20, 10, 90, 1, red}, {300, 10, 0, 1, red}};  // second: other chunk
  const models::Slice chunk = paintTerrainChunk(g, 0, 0, stamps);
  EXPECT_EQ(chunk.at(20, 10), px(0xff0000));
  EXPECT_NE(chunk.at(24, 10), px(0xff0000));
  EXPECT_FALSE(stampTouchesChunk(stamps[1], 0, 0));
}

TEST(WaterIndexTest, OpenWaterSpansShrinkFromShores) {
  struct Case {
    std::initializer_list<std::string> rows;
    bool indexed;
    WaterSpan span;  // of the centre tile (1, 1)
  };
  const Case cases[] = {
      {{"...", "...", "..."}, true, {1, 1, 0, 15, 0, 15}},
      {{"...", "d..", "..."}, true, {1, 1, 6, 15, 0, 15}},
      {{"...", "d.d", "..."}, true, {1, 1, 6, 9, 0, 15}},  // 4 across is enough
      {{".d.", "...", ".d."}, true, {1, 1, 0, 15, 8, 9}},  // 2 down is enough
      {{"...", "...", ".b."}, false, {}},                  // a beach coast: surf runs instead
      {{"...", ".c.", "..."}, false, {}},                  // not water
  };
  for (const Case& c : cases) {
    const TerrainGrid g = gridOf(c.rows);
    WaterSpan span;
    ASSERT_EQ(openWaterSpan(g, 1, 1, span), c.indexed) << *c.rows.begin();
    if (c.indexed) {
      EXPECT_EQ(span, c.span);
    }
  }
}

TEST(WaterIndexTest, BeachCoastsGoToTheSurfIndexWithTheirReach) {
  const WaterIndex index = WaterIndex::build(gridOf({"....", "....", "bbbb", "bbbb"}));
  ASSERT_EQ(index.surfRows[1].size(), 4u);  // water row above the beach
  ASSERT_EQ(index.surfRows[2].size(), 4u);  // the beach row itself
  EXPECT_TRUE(index.rows[1].empty());
  EXPECT_EQ(index.rows[0].size(), 4u);
  const SurfTile& sand = index.surfRows[2][1];
  EXPECT_FALSE(sand.sand.empty());
  EXPECT_TRUE(sand.openWater.empty());
  EXPECT_NEAR(sand.reach, 0.45 * 9.7, 0.01);          // the deepest indexed sand pixel is 9.7 up
  EXPECT_DOUBLE_EQ(index.surfRows[1][1].reach, 1.5);  // thin sand: the lower limit
  EXPECT_FALSE(index.surfRows[1][1].openWater.empty());
  EXPECT_EQ(index.minTy, 0);
  EXPECT_EQ(index.maxTy, 2);
}

// The time at which pixel (x, y) is at position u of its swash cycle `cycle`.
double timeAtPhase(int x, int y, int cycle, double u) {
  return (cycle + u - 0.006 * x - 0.0045 * y) * 5.5;
}

TEST(SurfTest, SwashRunsUpTheSandAndFoamsAtItsFront) {
  // Pixel (0, 0) in cycle 0 has no lobe: the front is −2 + 10 s.
  struct Case {
    double u, d, reach;
    Swash want;
  };
  for (const Case& c :
       {Case{0.0, -2, 8, Swash::Foam},  // the front waits at the waterline
        Case{0.0, 3, 8, Swash::Dry}, Case{0.37, 1, 8, Swash::Wash},  // half way up: front at 3
        Case{0.37, 3.5, 8, Swash::Foam},                             // within 1.4 px of it
        Case{0.37, 5, 8, Swash::Dry},                                // ahead of it, still advancing
        Case{0.73, 5, 8, Swash::Wash},                               // near the top
        Case{0.73, 5, 2, Swash::Dry},                                // a steep beach stops it early
        Case{0.73, 1.5, 2, Swash::Foam}}) {
    EXPECT_EQ(swashAt(0, 0, c.d, c.reach, timeAtPhase(0, 0, 0, c.u)), c.want)
        << "u " << c.u << " d " << c.d << " reach " << c.reach;
  }
}

TEST(SurfTest, BackwashLeavesAWetTrailThatDries) {
  // Over many pixels just above the retreating front: much of the sand the water left is still
  // wet half way back, little of it by the end of the cycle.
  auto wetShare = [](double u) {
    int wet = 0, seen = 0;
    for (int x = 0; x < 200; ++x) {
      for (int y = 0; y < 20; ++y) {
        const double t = timeAtPhase(x, y, 3, u);
        // A pixel just above where the retreating front stands at this phase.
        const double front = -2 + 10 * (1 - (3 - 2 * ((u - 0.74) / 0.26)) * ((u - 0.74) / 0.26) *
                                                ((u - 0.74) / 0.26));
        const Swash s = swashAt(x, y, front + 0.8, 8, t);
        if (s == Swash::Wash || s == Swash::Foam) continue;  // a lobe moved the front
        ++seen;
        wet += s == Swash::WetTrail;
      }
    }
    return static_cast<double>(wet) / seen;
  };
  EXPECT_GT(wetShare(0.87), 0.4);   // half way back
  EXPECT_LT(wetShare(0.98), 0.15);  // just before the next wave
}

}  // namespace
}  // namespace tw::render
