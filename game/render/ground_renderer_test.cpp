/*
 * Draws real frames with a software renderer and reads back the pixel at the screen centre, or
 * asks for shore depths directly. The ground renderer gets no thread pool, so chunks are painted
 * inside draw() and can be checked right after it. Each test must call refreshFullTerrain()
 * itself, because the fixture only fills in the tiles.
 */
#include "game/render/ground_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "common/clock.h"
#include "common/rng.h"
#include "game/render/camera.h"
#include "game/world/world_map.h"

namespace tw::render {
namespace {

using namespace world;

// A 40 x 40 meadow drawn top-down at zoom 2.5 on a software renderer.
class GroundRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    canvas_ = std::make_unique<Canvas>(renderer_);
    ground_ = std::make_unique<GroundRenderer>(*canvas_, nullptr, rng_);
    for (int ty = 0; ty < world_.height(); ++ty) {
      for (int tx = 0; tx < world_.width(); ++tx) world_.setTile(tx, ty, LUSH_GRASS);
    }
    camera_.resize(320, 240);
    camera_.setPitch(90);
    camera_.setUserZoom(2.5);
  }
  // Users go before what they use: the ground draws through the canvas, the canvas through the
  // renderer, and the renderer into the surface.
  void TearDown() override {
    ground_.reset();
    canvas_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  void drawAt(double x, double z) {
    camera_.jumpTo(x, z);
    camera_.beginFrame();
    canvas_->clear({0, 0, 0, 255});
    // Time stays at 0, so nothing animated can change a pixel between two draws.
    ground_->draw(camera_, 0);
  }
  // The surface pixel at the screen centre: world point (camX, camY).
  uint32_t centre() const {
    // The pitch is in bytes, hence the division by 4: a pitch of 1280 gives index 38400 + 160.
    return static_cast<const uint32_t*>(surface_->pixels)[120 * surface_->pitch / 4 + 160];
  }

  // The clock and generator are declared before the world, whose constructor takes them.
  FakeClock clock_{0};
  SeededRng rng_{1};
  WorldMap world_{clock_, rng_, 40, 40};
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<GroundRenderer> ground_;
  Camera camera_;
};

TEST_F(GroundRendererTest, PaintedTilesShowOnlyAfterTheirChunkIsInvalidated) {
  ground_->refreshFullTerrain(world_);
  drawAt(4, 4);  // inside tile (20, 20)
  const uint32_t grass = centre();
  world_.setTile(20, 20, ASPHALT);
  drawAt(4, 4);
  EXPECT_EQ(centre(), grass) << "the chunk keeps its pixels until told";
  ground_->tilesChanged(world_, 20, 20, 20, 20);
  drawAt(4, 4);
  // The mask drops alpha; on a little-endian machine red is the lowest byte, so the colour reads
  // reversed.
  EXPECT_EQ(centre() & 0xFFFFFF, 0x271c16u) << "asphalt #161c27";
}

TEST_F(GroundRendererTest, ShoreDepthFollowsTheMapInWorldCoordinates) {
  for (int ty = 20; ty < 40; ++ty) {
    for (int tx = 0; tx < 40; ++tx) world_.setTile(tx, ty, WATER);
  }
  ground_->refreshFullTerrain(world_);
  // Tile row 20 starts at world z = 0: sand above, water below, the line in between.
  EXPECT_GT(ground_->shoreDepthAt(0, -0.5), 0);
  EXPECT_LT(ground_->shoreDepthAt(0, 0.5), 0);
  // Distances level off at 16 either way, however far the point is from the shore.
  EXPECT_EQ(ground_->shoreDepthAt(0, 200), -16);
  EXPECT_EQ(ground_->shoreDepthAt(0, -200), 16);
}

TEST_F(GroundRendererTest, RoamingKeepsABoundedNumberOfChunks) {
  WorldMap big(clock_, rng_, 400, 400);  // 25 x 25 chunks
  ground_->refreshFullTerrain(big);
  camera_.setUserZoom(5);
  for (int gy = 0; gy < 25; ++gy) {
    // 625 stops across the map would gather far more chunks than the limit if none were dropped.
    for (int gx = 0; gx < 25; ++gx) drawAt(-3072 + gx * 256 + 128, -3072 + gy * 256 + 128);
  }
  EXPECT_LE(ground_->chunkCount(), GroundRenderer::kKeptChunks);
  drawAt(0, 0);  // what is on screen is drawn whatever was dropped
  // Opaque black is the clear colour, so seeing it would mean that no chunk was drawn.
  EXPECT_NE(centre(), 0xFF000000u);
}

}  // namespace
}  // namespace tw::render
