#include <gtest/gtest.h>

#include "game/models/car_body.h"
#include "game/models/character_finish.h"
#include "game/models/toolkit.h"
#include "game/models/variants.h"
#include "game/models/voxel_builder.h"

namespace tw::models {
namespace {

int opaqueCount(const Slice& s) {
  int n = 0;
  for (uint32_t p : s.pixels) n += (p >> 24) != 0;
  return n;
}

TEST(Toolkit, ColoursAndRasterisers) {
  EXPECT_EQ(hexRgb("#7ebb41"), (Rgba{0x7e, 0xbb, 0x41, 255}));
  EXPECT_EQ(hexRgb("7ebb41"), (Rgba{0, 0, 0, 255}));  // malformed
  EXPECT_EQ(shadeRgb({100, 200, 250, 128}, 1.2), (Rgba{120, 240, 255, 128}));

  Slice s = createSliceCanvas(10, 10);
  EXPECT_EQ(opaqueCount(s), 0);
  fillPix(s, hexRgb("#ffffff"), 1.7, 2.2, 3.9, 2.5);  // floors to x 1..3, y 2..3
  EXPECT_EQ(opaqueCount(s), 6);
  EXPECT_NE(s.alphaAt(1, 2), 0);
  EXPECT_EQ(s.alphaAt(4, 2), 0);
  fillPix(s, hexRgb("#ffffff"), 8, 8, 5, 5);  // clipped at the edge
  EXPECT_EQ(opaqueCount(s), 10);

  Slice disc = createSliceCanvas(9, 9);
  fillCrispCircle(disc, hexRgb("#ff0000"), 4, 4, 2.9);  // rows of 1, 3, 5, 3, 1 pixels
  EXPECT_EQ(opaqueCount(disc), 13);
  EXPECT_EQ(disc.alphaAt(4, 2), 255);
  EXPECT_EQ(disc.alphaAt(3, 2), 0);

  Slice a = createSliceCanvas(32, 32), b = createSliceCanvas(32, 32);
  drawOrganicClump(a, 16, 16, 9, 7, hexRgb("#2f7a2f"), hexRgb("#1d4f1d"), hexRgb("#58b04a"), 5);
  drawOrganicClump(b, 16, 16, 9, 7, hexRgb("#2f7a2f"), hexRgb("#1d4f1d"), hexRgb("#58b04a"), 5);
  EXPECT_EQ(a.pixels, b.pixels);  // same seed, same blob
  EXPECT_GT(opaqueCount(a), 120);
  EXPECT_EQ(Rgba::fromPacked(a.at(16, 22)), hexRgb("#1d4f1d"));  // shadow below
  EXPECT_EQ(Rgba::fromPacked(a.at(16, 10)), hexRgb("#58b04a"));  // light above
}

TEST(VoxelBuilder, SetRoundsAndIgnoresWhatItCannotPlace) {
  VoxelBuilder b(4, 4, 4);
  b.set(2.5, 1.4, 0.6, Rgba{10, 20, 30});
  EXPECT_TRUE(b.filled(3, 1, 1));
  b.set(9, 0, 0, Rgba{1, 1, 1});  // outside
  b.set(0, 0, 0, Paint{});        // no colour
  b.set(0, 1, 0, Paint::Fn([](int, int, int) { return std::optional<Rgba>{}; }));
  int filled = 0;
  for (int z = 0; z < 4; ++z) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) filled += b.filled(x, y, z);
    }
  }
  EXPECT_EQ(filled, 1);
  b.clear(3, 1, 1);
  EXPECT_FALSE(b.get(3, 1, 1));
  // A colour that packs to 0 is still a voxel.
  b.set(0, 0, 0, Rgba{0, 0, 0, 0});
  EXPECT_TRUE(b.filled(0, 0, 0));
}

TEST(VoxelBuilder, LightingOnOutput) {
  VoxelBuilder single(3, 3, 3);
  single.set(1, 1, 1, Rgba{100, 100, 100});
  // Alone in space: lit from above, a touch darker for its open sides.
  EXPECT_EQ(Rgba::fromPacked(single.toSlices()[1].at(1, 1)), (Rgba{109, 109, 109, 255}));

  VoxelBuilder solid(3, 3, 3);
  solid.box(0, 2, 0, 2, 0, 2, Rgba{100, 150, 200, 180});
  const auto slices = solid.toSlices();
  EXPECT_EQ(Rgba::fromPacked(slices[1].at(1, 1)), (Rgba{100, 150, 200, 180}));  // enclosed
  EXPECT_EQ(Rgba::fromPacked(slices[2].at(1, 1)), (Rgba{114, 171, 228, 180}));  // top face

  VoxelBuilder overhang(3, 3, 3);
  overhang.set(1, 1, 1, Rgba{100, 100, 100});
  overhang.set(1, 1, 2, Rgba{100, 100, 100});
  // Filled above, empty below: 0.8, then 0.96 for its open sides.
  EXPECT_EQ(Rgba::fromPacked(overhang.toSlices()[1].at(1, 1)).r, 77);
}

TEST(VoxelBuilder, ShapesFillWhatTheyDescribe) {
  VoxelBuilder b(24, 12, 12);
  const Rgba red{200, 0, 0}, white{250, 250, 250};
  b.box(0, 5, 0, 0, 0, 0,
        Paint::Fn([&](int x, int, int) { return std::optional<Rgba>(x % 2 ? red : white); }));
  EXPECT_EQ(*b.get(1, 0, 0), red);
  EXPECT_EQ(*b.get(2, 0, 0), white);

  b.beamXZ(2, 2, 20, 8, 1, 5, 5, red);
  EXPECT_TRUE(b.filled(2, 5, 2));
  EXPECT_TRUE(b.filled(20, 5, 8));
  EXPECT_TRUE(b.filled(11, 5, 5));

  VoxelBuilder w(16, 6, 16);
  WheelParts parts{.tyre = Rgba{20, 20, 20},
                   .tread = Rgba{50, 50, 50},
                   .hub = Rgba{200, 200, 200},
                   .rim = Rgba{150, 150, 160},
                   .outer = 5};
  w.wheel(8, 8, 5, 2, 5, parts);
  EXPECT_EQ(*w.get(8, 5, 8), parts.hub);  // centre of the outer face
  EXPECT_EQ(*w.get(10, 5, 8), parts.rim);
  EXPECT_EQ(*w.get(8, 3, 8), parts.tyre);  // inside, off the outer face
  // The tread alternates around the rim.
  int tread = 0, tyre = 0;
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) {
      const double d = std::hypot(x - 8.0, z - 8.0);
      if (d < 4.2 || d > 5.35) continue;
      const Rgba c = *w.get(x, 3, z);
      tread += c == parts.tread;
      tyre += c == parts.tyre;
    }
  }
  EXPECT_GT(tread, 8);
  EXPECT_GT(tyre, 8);
}

TEST(VoxelBuilder, CabHasFramePillarsGlassAndARakedWindscreen) {
  VoxelBuilder b(20, 10, 12);
  CabSpec cab{.x0 = 2,
              .x1 = 14,
              .y0 = 1,
              .y1 = 8,
              .z0 = 0,
              .z1 = 10,
              .frame = Rgba{40, 40, 40},
              .roof = Rgba{200, 30, 30},
              .pillar = Rgba{20, 20, 20},
              .glass = Rgba{100, 150, 200, 160},
              .glassBright = Rgba{210, 235, 255, 190},
              .slant = 2,
              .doorX = 8};
  b.cab(cab);
  EXPECT_EQ(*b.get(5, 4, 0), cab.frame);        // frame layer
  EXPECT_EQ(*b.get(2, 1, 6), cab.pillar);       // corner pillar
  EXPECT_EQ(*b.get(8, 1, 6), cab.pillar);       // door column
  EXPECT_EQ(*b.get(5, 1, 1), cab.pillar);       // belt line above the frame
  EXPECT_EQ(b.get(5, 1, 5)->a, 160);            // side glass
  EXPECT_EQ(*b.get(4, 1, 7), cab.glassBright);  // every sixth voxel by x + y + z
  EXPECT_TRUE(b.filled(14, 4, 2));              // windscreen foot at the front
  EXPECT_FALSE(b.filled(14, 4, 9));             // raked back higher up
  EXPECT_TRUE(b.filled(11, 4, 9));
  EXPECT_EQ(*b.get(5, 4, 10), cab.roof);
  EXPECT_TRUE(b.filled(3, 4, 1));  // interior floor
}

TEST(CarBody, ShellIsSkinOnlyWithOpenArchesAndGlassCabin) {
  VoxelBuilder b(30, 14, 14);
  CarShellSpec shell{.x0 = 0,
                     .x1 = 29,
                     .y0 = 0,
                     .y1 = 13,
                     .z0 = 1,
                     .topAt = [](int x) { return x < 20 ? 6 : 4; },
                     .wheels = {{6, 3, 3}, {23, 3, 3}},
                     .paint = Rgba{180, 20, 20}};
  carShell(b, shell);
  EXPECT_TRUE(b.filled(10, 0, 5));   // side skin
  EXPECT_FALSE(b.filled(10, 5, 3));  // hollow inside
  EXPECT_TRUE(b.filled(10, 5, 6));   // top
  EXPECT_TRUE(b.filled(19, 5, 5));   // the step down to the bonnet has a face
  EXPECT_FALSE(b.filled(20, 5, 5));  // above the bonnet is air
  EXPECT_FALSE(b.filled(6, 0, 2));   // wheel arch
  EXPECT_FALSE(b.filled(0, 0, 3));   // rounded plan corner

  GreenhouseSpec cabin{.rearX = 4,
                       .frontX = 18,
                       .y0 = 1,
                       .y1 = 12,
                       .z0 = 7,
                       .z1 = 11,
                       .rakeR = 1,
                       .rakeF = 1.5,
                       .bPillars = {11},
                       .glass = Rgba{90, 140, 180, 170},
                       .glassBright = Rgba{200, 230, 255, 190},
                       .pillar = Rgba{30, 30, 30},
                       .roof = Rgba{180, 20, 20}};
  carGreenhouse(b, cabin);
  EXPECT_EQ(b.get(11, 1, 8)->r, 30);   // B-pillar
  EXPECT_EQ(b.get(13, 1, 8)->a, 170);  // glass
  EXPECT_TRUE(b.filled(12, 6, 11));    // roof layer
  EXPECT_FALSE(b.filled(18, 1, 10));   // the windscreen has raked back
}

TEST(CharacterFinish, RelightsOpaquePixelsAndDropsTheRest) {
  std::vector<Slice> painted(3, Slice(4, 4));
  painted[0].at(1, 1) = Rgba{100, 100, 100, 255}.packed();
  painted[1].at(1, 1) = Rgba{100, 100, 100, 255}.packed();
  painted[1].at(2, 2) = Rgba{100, 100, 100, 249}.packed();  // below 250: dropped
  painted[2].at(3, 3) = Rgba{240, 220, 200, 255}.packed();  // bright: never brightened
  const auto lit = finishCharacterStack(painted, 4, 4);
  ASSERT_EQ(lit.size(), 3u);
  EXPECT_EQ(lit[1].alphaAt(2, 2), 0);
  // Top voxel: 1.16 * 1.06 * 0.9 * 0.92 * 1.03 on its open sides.
  EXPECT_EQ(Rgba::fromPacked(lit[1].at(1, 1)).r, 105);
  EXPECT_EQ(Rgba::fromPacked(lit[2].at(3, 3)), (Rgba{240, 220, 200, 255}));

  std::vector<Slice> skin(22, Slice(24, 24));
  skin[21].at(14, 12) = character_colors::kNeonTrim;
  skin[21].at(10, 12) = character_colors::kNeonTrim;
  const auto main = finishCharacterStack(skin, 24, 24, {.mainSkin = true});
  EXPECT_LT(Rgba::fromPacked(main[21].at(14, 12)).b, 60);  // eye, no longer neon
  EXPECT_LT(Rgba::fromPacked(main[21].at(10, 12)).g, 80);  // hair
}

TEST(Variants, GoldenValuesAcrossSignsAndHalves) {
  struct Case {
    double x, z;
    int grass, bush;
  } cases[] = {{0, 0, 0, 1},          {10, 20, 0, 0},          {-37.5, 12.5, 1, 2},
               {123.4, -987.6, 3, 0}, {-0.5, -0.5, 0, 1},      {5000, -4000, 6, 2},
               {2.5, -2.5, 1, 0},     {-1234.49, 777.51, 3, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(grassTuftVariantAt(c.x, c.z), c.grass) << c.x << "," << c.z;
    EXPECT_EQ(wildBushVariantAt(c.x, c.z), c.bush) << c.x << "," << c.z;
  }
  EXPECT_EQ(spatialHash(0, 0, 0), 0u);
  EXPECT_EQ(spatialHash(1, 2, 3), 147163718u);
  EXPECT_EQ(spatialHash(-5, 7, -9), 853146855u);
  EXPECT_EQ(spatialHash(400, -300, 12), 2104125544u);
}

}  // namespace
}  // namespace tw::models

namespace tw::models {
namespace {

// A layer reads back exactly as the image it was made from, wherever the pixels fall against the
// tile grid: inside, on tile edges, in the ragged last row and column, and outside the layer.
TEST(StackSlice, ReadsBackTheImageItWasMadeFrom) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> painted;
  };
  const std::vector<Case> cases = {
      {13, 11, {{0, 0}, {12, 10}, {7, 7}, {8, 8}}},  // corners and both sides of a tile edge
      {16, 16, {{5, 9}}},                            // one pixel
      {9, 3, {}},                                    // nothing painted
      {21, 17, {{20, 0}, {0, 16}, {10, 8}}},         // ragged last tiles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    Slice image(c.w, c.h);
    uint32_t colour = 0x01020304u;
    for (auto [x, y] : c.painted) image.at(x, y) = colour += 0x11111111u;
    image.at(c.w / 2, 0) = 0x00ffffffu;  // transparent but not zero: kept as it is
    const StackSlice layer(image);
    EXPECT_EQ(layer.width, c.w);
    EXPECT_EQ(layer.height, c.h);
    for (int y = -1; y <= c.h; ++y) {
      for (int x = -1; x <= c.w; ++x) {
        const uint32_t want = image.contains(x, y) ? image.at(x, y) : 0;
        ASSERT_EQ(layer.at(x, y), want) << x << ", " << y;
      }
    }
    EXPECT_EQ(layer.image().pixels, image.pixels);
  }
}

TEST(StackSlice, BoxIsTheSmallestAroundThePaintedPixels) {
  Slice image(40, 30);
  image.at(9, 4) = image.at(31, 22) = 0xff0000ffu;
  const StackSlice layer(image);
  EXPECT_EQ(layer.boxX(), 9);
  EXPECT_EQ(layer.boxY(), 4);
  EXPECT_EQ(layer.boxWidth(), 23);
  EXPECT_EQ(layer.boxHeight(), 19);
  EXPECT_TRUE(StackSlice(Slice(40, 30)).empty());
  EXPECT_EQ(StackSlice(Slice(40, 30)).boxWidth(), 0);
}

// A ring of wall repeated on every layer stores its tiles once; a layer repeated whole shares
// its index; a changed pixel is a layer of its own and compares unequal.
TEST(StackSlice, RepeatedTilesAndLayersAreStoredOnce) {
  Slice ring(64, 64);
  for (int i = 0; i < 64; ++i) {
    ring.at(i, 0) = ring.at(i, 63) = ring.at(0, i) = ring.at(63, i) = 0xff808080u;
  }
  Slice window = ring;
  window.at(30, 0) = 0xffffc080u;
  const std::vector<StackSlice> layers = packSlices({ring, ring, window, ring});
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[0].tileIndex(), layers[1].tileIndex());
  EXPECT_EQ(layers[0].tileIndex(), layers[3].tileIndex());
  EXPECT_NE(layers[0].tileIndex(), layers[2].tileIndex());
  EXPECT_EQ(layers[0].tilePool(), layers[2].tilePool());
  // The ring's distinct tiles: 4 corners, top and bottom edges, left and right edges; the window
  // adds one.
  const size_t tilePixels = StackSlice::kTile * StackSlice::kTile;
  EXPECT_EQ(layers[0].tilePool()->size(), 9 * tilePixels);
  EXPECT_TRUE(layers[0] == layers[3]);
  EXPECT_FALSE(layers[0] == layers[2]);
  EXPECT_EQ(layers[2].image().pixels, window.pixels);
  EXPECT_EQ(layers[3].image().pixels, ring.pixels);
}

}  // namespace
}  // namespace tw::models
