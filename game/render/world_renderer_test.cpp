#include "game/render/world_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/rng.h"
#include "game/render/camera.h"
#include "game/world/world_map.h"

namespace tw::render {
namespace {

std::shared_ptr<models::StackData> block(int w, int h, int layers) {
  auto s = std::make_shared<models::StackData>();
  s->width = w, s->height = h;
  for (int i = 0; i < layers; ++i) {
    models::Slice slice(w, h);
    std::fill(slice.pixels.begin(), slice.pixels.end(), 0xff3070c0u);
    s->slices.push_back(std::move(slice));
  }
  return s;
}

// A small world of 120 cars of two models parked in rows (each at its own heading) and a few oak
// trees, drawn through a canvas over the software renderer.
class WorldRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 360, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    canvas_ = std::make_unique<Canvas>(renderer_);
    world_.registerModel("taxi", block(12, 6, 6), {.category = "vehicle"});
    world_.registerModel("hatchback", block(10, 6, 6), {.category = "vehicle"});
    world_.registerModel("oak-tree", block(10, 10, 12), {.category = "nature"});
    world_.registerModel("human-character", block(4, 2, 10), {.category = "character"});
    for (int i = 0; i < 120; ++i) {
      world_.addEntity(i % 2 ? "taxi" : "hatchback", (i % 12) * 16 - 96, (i / 12) * 10 - 50,
                       i * 3.0);
    }
    for (int i = 0; i < 4; ++i) world_.addEntity("oak-tree", i * 30 - 45, 70);
    camera_.resize(640, 360);
    camera_.beginFrame();
    stacks_ = std::make_unique<WorldRenderer>(*canvas_, &settings_);
    stacks_->setWorld(&world_);
  }
  void TearDown() override {
    stacks_.reset();
    canvas_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  void frame() {
    camera_.beginFrame();
    stacks_->render(camera_, {}, 1.0 / 60, now_ += 16);
  }

  FakeClock clock_;
  SeededRng rng_{3};
  world::WorldMap world_{clock_, rng_};
  MemoryKeyValueStore settings_;
  Camera camera_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<WorldRenderer> stacks_;
  double now_ = 0;
};

TEST_F(WorldRendererTest, ShadowsOffEmptiesShadowsAndTrimsSpritesAndIsStored) {
  frame();
  ASSERT_GT(stacks_->spriteImageCount(), kShadowsOffSpriteEntries);
  const size_t withShadows = stacks_->bakedImageBytes();
  stacks_->toggleShadows(false);
  EXPECT_LE(stacks_->spriteImageCount(), kShadowsOffSpriteEntries);
  EXPECT_LT(stacks_->bakedImageBytes(), withShadows);
  EXPECT_EQ(settings_.get(kShadowsSettingKey), "0");
  // Drawing without shadows bakes no shadow: only body images come back.
  frame();
  const size_t bodies = stacks_->bakedImageBytes();
  WorldRenderer fresh(*canvas_, &settings_);  // the stored choice wins
  EXPECT_FALSE(fresh.shadowsEnabled());
  stacks_->toggleShadows();
  EXPECT_EQ(settings_.get(kShadowsSettingKey), "1");
  frame();
  EXPECT_GT(stacks_->bakedImageBytes(), bodies);
}

TEST_F(WorldRendererTest, TurningKeepsImagesPitchAndZoomDropThem) {
  frame();
  const size_t baked = stacks_->spriteImageCount();
  camera_.setViewAngle(45);
  frame();
  EXPECT_GE(stacks_->spriteImageCount(), baked);  // only new headings were added
  camera_.setPitch(90);
  camera_.beginFrame();
  stacks_->render(camera_, {}, 0, 0);
  camera_.setPitch(52);
  frame();
  EXPECT_LE(stacks_->spriteImageCount(), baked);  // rebuilt from empty for this view
}

TEST_F(WorldRendererTest, ClearingOneModelKeepsTheOthers) {
  Actor me;
  me.kind = Actor::Kind::LocalPlayer;
  me.model = "human-character";
  camera_.beginFrame();
  stacks_->render(camera_, {me}, 0, 0);
  const size_t all = stacks_->spriteImageCount();
  stacks_->clearSpriteCache("taxi");
  EXPECT_EQ(stacks_->spriteImageCount(), 1u + 60);  // the walker's and the hatchbacks' images
  EXPECT_LT(stacks_->spriteImageCount(), all);
  stacks_->clearSpriteCache();
  EXPECT_EQ(stacks_->bakedImageBytes(), 0u);
}

TEST_F(WorldRendererTest, PrewarmBakesEveryPoseAndHeadingAndSaysWhenDone) {
  world_.registerModel("human-character", [] {
    auto s = block(4, 2, 10);
    for (int i = 0; i < 4; ++i) s->frameSets["walkFrames"].push_back(block(4, 2, 10));
    return s;
  }());
  std::vector<std::string> statuses;
  bool finished = false;
  stacks_->prewarmAllAngles([&](int, std::string_view s) { statuses.emplace_back(s); },
                            [&](const std::optional<std::string>& error) { finished = !error; });
  int pumps = 0;
  while (stacks_->prewarming() && pumps < 1000) stacks_->pumpPrewarm(), ++pumps;
  EXPECT_TRUE(finished);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Modelos carregados com sucesso!");
  // idle, 4 walk frames, sit and lay at every 10°.
  EXPECT_EQ(stacks_->spriteImageCount(), 7u * 36);
}

TEST_F(WorldRendererTest, StoppedPrewarmCallsNothingMore) {
  bool called = false;
  stacks_->prewarmAllAngles([&](int, std::string_view) { called = true; },
                            [&](const std::optional<std::string>&) { called = true; });
  stacks_->stopPrewarming();
  stacks_->pumpPrewarm();
  EXPECT_FALSE(called);
  EXPECT_FALSE(stacks_->prewarming());
}

// A walk-in building without art, seen from above with the player inside: the floor shows
// between the walls, never the roof, even where the family's walls reach the top of the box.
TEST_F(WorldRendererTest, InsideAStandInBuildingTheFloorShows) {
  for (const char* type : {"modern-house", "suburban-luxury-house"}) {
    SCOPED_TRACE(type);
    const world::Entity& house =
        world_.addEntity(type, 1000, 1000, 0, 1, std::nullopt, [](world::Entity& e) {
          e.category = "building";
          e.dimensions = world::Dimensions{120, 100, 45};
        });
    camera_.setPitch(90);
    camera_.jumpTo(1000, 1000);
    camera_.beginFrame();
    Actor me;
    me.kind = Actor::Kind::LocalPlayer;
    me.model = "human-character";
    me.x = 970, me.z = 1000;
    stacks_->render(camera_, {me}, 1.0 / 60, now_ += 16);
    const ScreenPoint p = camera_.worldToScreen(1030, 1010);
    const auto* px = static_cast<const uint8_t*>(surface_->pixels) +
                     static_cast<int>(p.sy) * surface_->pitch + static_cast<int>(p.sx) * 4;
    EXPECT_EQ((int(px[0]) << 16) | (int(px[1]) << 8) | px[2], 0xa39a8c);
    world_.removeEntity(house.idText());
  }
}

// A towed car leaning 20° forward, seen from straight above: its top slice is drawn
// 20 × 0.45 px × zoom/2.5 further along its heading, in proportion to its height.
TEST_F(WorldRendererTest, ATiltedItemLeansSliceBySlice) {
  constexpr int kLayers = 8;
  auto stack = block(12, 6, kLayers);
  std::fill(stack->slices.back().pixels.begin(), stack->slices.back().pixels.end(), 0xff0000ffu);
  world_.registerModel("tow-test-car", stack, {.category = "vehicle"});
  camera_.setPitch(90);
  camera_.jumpTo(1000, 1000);
  const auto topCentre = [&](double tiltForward) {
    camera_.beginFrame();
    Actor car;
    car.kind = Actor::Kind::Traffic;
    car.id = "towed";
    car.model = "tow-test-car";
    car.x = 1000, car.z = 1000;
    car.towed = true;
    car.tiltForward = tiltForward;
    stacks_->render(camera_, {car}, 1.0 / 60, now_ += 16);
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < surface_->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
      for (int x = 0; x < surface_->w; ++x) {
        if (row[x * 4] > 200 && row[x * 4 + 1] < 40 && row[x * 4 + 2] < 40)
          sx += x, sy += y, ++count;
      }
    }
    EXPECT_GT(count, 0);
    return count ? std::pair{sx / count, sy / count} : std::pair{0.0, 0.0};
  };
  const auto [x0, y0] = topCentre(0);
  const auto [x1, y1] = topCentre(20);
  EXPECT_NEAR(std::hypot(x1 - x0, y1 - y0),
              20 * 0.45 * camera_.zoom() / 2.5 * (kLayers - 1) / kLayers, 1);
}

}  // namespace
}  // namespace tw::render
