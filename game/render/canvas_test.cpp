/*
 * Draws through the canvas into a 32x32 surface with SDL's software renderer and reads the
 * resulting bytes back, so the checks are on final pixels. The fixture fills the surface with
 * opaque black before each test body, so a zero colour channel means nothing was drawn there. Most
 * probes come in pairs, one inside the expected shape and one just outside it. The transform maths
 * is tested on its own, with no renderer.
 */
#include "game/render/canvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tw::render {
namespace {

// A software renderer on an offscreen surface, read back pixel by pixel.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    canvas_ = std::make_unique<Canvas>(renderer_);
    canvas_->clear({0, 0, 0, 255});
  }
  // The order matters: the canvas goes while the renderer it was given still exists, and the
  // renderer goes before the surface it draws on. Textures held by a test body are locals, so they
  // are already gone here.
  void TearDown() override {
    canvas_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  Color at(int x, int y) const {
    // Rows are stepped by pitch, which is in bytes and may exceed 32 * 4. There is no bounds
    // check, so x and y must stay within 0..31.
    const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  // The alpha is in the top byte and the red in the lowest: 0xFF0000FF is opaque red.
  static std::shared_ptr<models::Slice> solid(int w, int h, uint32_t abgr) {
    auto s = std::make_shared<models::Slice>(w, h);
    std::fill(s->pixels.begin(), s->pixels.end(), abgr);
    return s;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
};

TEST(AffineTest, ComposesInCanvasOrderAndInverts) {
  // translate then rotate 90°: user (1, 0) -> rotated (0, 1) -> translated (10, 21).
  const Affine m = Affine::translation(10, 20) * Affine::rotation(M_PI / 2);
  const Point p = m.apply({1, 0});
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 21, 1e-9);
  const Point back = m.inverse().apply(p);
  EXPECT_NEAR(back.x, 1, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  // The result is the geometric mean, sqrt(2 * 8) = 4; an arithmetic mean would give 5.
  EXPECT_NEAR((Affine::scaling(2, 8)).linearScale(), 4, 1e-12);
}

TEST_F(CanvasTest, ImageLandsWhereTheTransformPutsIt) {
  const Texture red = canvas_->createTexture(solid(2, 2, 0xFF0000FF));
  canvas_->translate(8, 4);
  canvas_->scale(3, 2);  // the 2x2 image covers x 8..14, y 4..8
  canvas_->drawImage(red, 0, 0);
  EXPECT_EQ(at(9, 5), (Color{255, 0, 0, 255}));
  EXPECT_EQ(at(13, 7), (Color{255, 0, 0, 255}));
  // One probe lies past the right edge at 14, the next below the bottom edge at 8.
  EXPECT_EQ(at(15, 5), (Color{0, 0, 0, 255}));
  EXPECT_EQ(at(9, 9), (Color{0, 0, 0, 255}));
}

TEST_F(CanvasTest, OpacityAndHalfTransparentPixelsBlendOnce) {
  struct Case {
    uint32_t pixel;
    double alpha;
    uint8_t expectRed;
  };
  // Straight half-red pixel or full red at half opacity both give about 128 over black; a
  // double multiplication would give 64.
  for (const Case& c : {Case{0x800000FF, 1.0, 128}, Case{0xFF0000FF, 0.5, 128}}) {
    // Without this clear the second case would blend over the first one's red.
    canvas_->clear({0, 0, 0, 255});
    canvas_->save();
    canvas_->setAlpha(c.alpha);
    canvas_->drawImage(canvas_->createTexture(solid(4, 4, c.pixel)), 0, 0);
    canvas_->restore();
    EXPECT_NEAR(at(1, 1).r, c.expectRed, 3) << std::hex << c.pixel << " at " << c.alpha;
  }
}

TEST_F(CanvasTest, ConcavePathFillsOnlyItsInside) {
  // An L shape: the notch at the top right stays empty.
  const Point l[] = {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 30}, {0, 30}};
  canvas_->fillPath(l, {0, 255, 0, 255});
  EXPECT_EQ(at(5, 5).g, 255);
  EXPECT_EQ(at(15, 25).g, 255);
  // This point is inside the path's bounding box, so filling the box would fail here.
  EXPECT_EQ(at(15, 10).g, 0);
}

TEST_F(CanvasTest, ClipAndRestore) {
  canvas_->save();
  canvas_->clipRect({0, 0, 16, 32});
  canvas_->fillRect({0, 0, 32, 32}, {0, 0, 255, 255});
  canvas_->restore();
  EXPECT_EQ(at(8, 8).b, 255);
  EXPECT_EQ(at(24, 8).b, 0);
  canvas_->fillRect({24, 0, 4, 4}, {0, 0, 255, 255});  // the clip ended with restore
  EXPECT_EQ(at(25, 1).b, 255);
}

TEST_F(CanvasTest, DashedStrokeLeavesGaps) {
  const double dash[] = {4, 4};
  // Centred on 10.5 and 3 wide, the line covers rows 9 to 11. Dashes run over x 0..4 and 8..12
  // with a gap at 4..8.
  canvas_->strokeLine({0, 10.5}, {32, 10.5}, 3, kWhite, dash);
  EXPECT_EQ(at(1, 10).r, 255);
  EXPECT_EQ(at(6, 10).r, 0);
  EXPECT_EQ(at(9, 10).r, 255);
}

TEST_F(CanvasTest, TargetsSurviveAResetByRebuilding) {
  int rebuilds = 0;
  const Texture tex = canvas_->createTexture(2, 2, [&] {
    ++rebuilds;
    models::Slice s(2, 2);
    std::fill(s.pixels.begin(), s.pixels.end(), 0xFFFF0000u);  // blue
    return s;
  });
  const Texture target = canvas_->createTarget(8, 8);
  for (int round = 0; round < 2; ++round) {
    canvas_->onDeviceReset();
    canvas_->pushTarget(target);
    canvas_->drawImage(tex, {0, 0, 2, 2}, {0, 0, 8, 8});
    canvas_->popTarget();
    // Wipes the main surface, so blue found in the second round cannot be left over from the
    // first.
    canvas_->clear({0, 0, 0, 255});
    canvas_->drawImage(target, 0, 0);
    EXPECT_EQ(at(4, 4).b, 255) << "round " << round;
  }
  // Two resets allow two calls in total; creating or drawing the texture must not add more.
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(CanvasTest, AdditiveGlowBrightensTheCentreMost) {
  canvas_->setBlend(BlendMode::Additive);
  canvas_->drawGlow({16, 16}, 12, {255, 0, 0, 255});
  EXPECT_GT(at(16, 16).r, 200);
  EXPECT_LT(at(16, 26).r, at(16, 20).r);
  EXPECT_EQ(at(0, 0).r, 0);
}

TEST_F(CanvasTest, TextScalesWithTheTransform) {
  const TextStyle style{FontFace::Body, 12, kWhite, TextAlign::Left};
  const double width = canvas_->measureText("Olá", style);
  // With no font loaded each glyph has zero advance, so the width would be 0 and the test stops
  // here.
  ASSERT_GT(width, 8);
  canvas_->scale(2, 2);  // rasterised at 24 px, laid out in the same user units
  EXPECT_NEAR(canvas_->measureText("Olá", style), width, width * 0.15);
  canvas_->drawText("Olá", {1, 1}, style);
  int lit = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) lit += at(x, y).r > 128;
  }
  EXPECT_GT(lit, 20);
}

}  // namespace
}  // namespace tw::render
