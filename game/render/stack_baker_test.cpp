#include "game/render/stack_baker.h"

#include <gtest/gtest.h>

namespace tw::render {
namespace {

constexpr uint32_t kRed = 0xff0000ff, kBlue = 0xffff0000;

// A 3 × 1 model: red at the back, blue at the front (+X), on every layer.
models::StackData arrow(int layers) {
  models::StackData s;
  s.width = 3, s.height = 1;
  for (int i = 0; i < layers; ++i) {
    models::Slice slice(3, 1);
    slice.at(0, 0) = kRed;
    slice.at(2, 0) = kBlue;
    s.slices.push_back(slice);
  }
  return s;
}

// Where a colour lies in the image (the first pixel found).
std::pair<int, int> find(const BakedImage& image, uint32_t color) {
  const models::Slice& p = *image.pixels;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.at(x, y) == color) return {x, y};
  return {-1, -1};
}

uint32_t at(const BakedImage& image, int dx, int dy) {
  return image.pixels->at(image.anchorX + dx, image.anchorY + dy);
}

TEST(StackBaker, HeadingTurnsTheFrontOnScreen) {
  const models::StackData s = arrow(1);
  struct Case {
    double heading;
    int frontDx, frontDy;
  };
  // 0 = east (right), 90 = north (up the screen), 180 = west, 270 = south.
  const Case cases[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, 1}};
  for (const auto& c : cases) {
    const BakedImage image =
        bakeStackImage({.stack = &s, .headingDeg = c.heading, .projection = {1, 1, 0}});
    ASSERT_TRUE(image.pixels);
    const auto [bx, by] = find(image, kBlue);
    const auto [rx, ry] = find(image, kRed);
    EXPECT_EQ(bx - rx, 2 * c.frontDx) << c.heading;
    EXPECT_EQ(by - ry, 2 * c.frontDy) << c.heading;
    // The pivot stays within a pixel of the anchor.
    EXPECT_LE(std::abs((bx + rx) / 2 - image.anchorX), 1) << c.heading;
    EXPECT_LE(std::abs((by + ry) / 2 - image.anchorY), 1) << c.heading;
  }
}

TEST(StackBaker, LayersRiseByTheLiftAndShadeTowardsTheGround) {
  const models::StackData s = arrow(3);
  const BakedImage image =
      bakeStackImage({.stack = &s, .projection = {.itemZoom = 1, .pitchScale = 1, .layerLift = 2}});
  // Layer i is drawn 2·i pixels up; the top layer keeps its colour, the bottom one is darker.
  EXPECT_EQ(at(image, 1, -4), kBlue);
  EXPECT_EQ(at(image, 1, -2) >> 24, 0xffu);
  const uint32_t bottom = at(image, 1, 0);
  EXPECT_LT((bottom >> 16) & 0xff, 0xffu);
  EXPECT_GE((bottom >> 16) & 0xff, static_cast<uint32_t>(0.85 * 255));
  EXPECT_NEAR(depthShade(0, 3), 0.85, 1e-9);
  EXPECT_NEAR(depthShade(2, 3), 1.0, 1e-9);
}

TEST(StackBaker, LayerRangeAndCropCutTheImage) {
  const models::StackData s = arrow(3);
  const Projection pr{1, 1, 2};
  const BakedImage top = bakeStackImage({.stack = &s, .sliceStart = 2, .projection = pr});
  EXPECT_EQ(at(top, 1, 0) >> 24, 0u);  // the ground layers are left out
  EXPECT_EQ(at(top, 1, -4), kBlue);
  const BakedImage whole = bakeStackImage({.stack = &s, .projection = pr});
  const CropRect back{0, 0, 1, 1};
  const BakedImage cut = bakeStackImage({.stack = &s, .crop = &back, .projection = pr});
  EXPECT_LT(cut.pixels->width, whole.pixels->width);
  EXPECT_EQ(at(cut, -1, 0), kRed);  // same anchor geometry after the cut
  for (uint32_t p : cut.pixels->pixels) EXPECT_NE(p, kBlue);
}

TEST(StackBaker, EmptyStacksAndRangesBakeNothing) {
  const models::StackData none;
  EXPECT_FALSE(bakeStackImage({.stack = &none}).pixels);
  const models::StackData s = arrow(2);
  EXPECT_FALSE(bakeStackImage({.stack = &s, .sliceStart = 5}).pixels);
  EXPECT_FALSE(bakeShadowImage(none, 0, 1, {}).pixels);
}

TEST(StackBaker, ShadowLeansAlongTheSunAngle) {
  const models::StackData s = arrow(10);
  // The sun angle is the direction the shadow falls: 180° lays the upper layers to the west.
  const BakedImage shadow = bakeShadowImage(s, 0, 1, {.angleDeg = 180, .slant = 1});
  EXPECT_EQ(at(shadow, 0, 0), kShadowColor);
  EXPECT_EQ(at(shadow, -9, 0) >> 24, 0xffu);  // layer 9, nine pixels west
  EXPECT_EQ(at(shadow, 5, 0) >> 24, 0u);
}

// Trimming keeps every pixel where it was relative to the anchor and drops only empty edges.
TEST(StackBaker, TrimmedImagesLandWhereTheyDid) {
  const models::StackData s = arrow(4);
  const BakedImage whole =
      bakeStackImage({.stack = &s, .headingDeg = 30, .projection = {3, 0.79, 0.62}});
  ASSERT_TRUE(whole.pixels);
  BakedImage trimmed = whole;
  trimTransparentMargins(trimmed);
  ASSERT_TRUE(trimmed.pixels);
  int opaque = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  const models::Slice& p = *whole.pixels;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if ((p.at(x, y) >> 24) == 0) continue;
      ++opaque;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      EXPECT_EQ(at(trimmed, x - whole.anchorX, y - whole.anchorY), p.at(x, y));
    }
  }
  ASSERT_GT(opaque, 0);
  EXPECT_EQ(trimmed.pixels->width, x1 - x0 + 1);
  EXPECT_EQ(trimmed.pixels->height, y1 - y0 + 1);
  EXPECT_LT(trimmed.bytes(), whole.bytes());
}

}  // namespace
}  // namespace tw::render
