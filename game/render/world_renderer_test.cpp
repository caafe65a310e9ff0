#include "game/render/world_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "common/clock.h"
#include "common/kv_store.h"
#include "common/rng.h"
#include "game/render/camera.h"
#include "game/render/stack_rules.h"
#include "game/render/world_view.h"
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

// Where the pixels of one colour lie on a surface: their count and bounding box.
struct ColourBox {
  int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};
uint32_t pixelAt(const SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
ColourBox pixelsOf(const SDL_Surface* s, uint32_t rgb) {
  ColourBox box;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      if (pixelAt(s, x, y) != rgb) continue;
      ++box.count;
      box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
    }
  }
  return box;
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
  // The images a view needs: one per car model and 5° heading step on screen.
  const auto needed = [&](double yaw) {
    std::set<std::pair<std::string, int>> images;
    for (const auto& e : world_.entities()) {
      if (e->type != "oak-tree") images.insert({e->type, quantiseHeading(e->angle + yaw, 5)});
    }
    return images;
  };
  frame();
  const auto ahead = needed(0), turned = needed(45);
  EXPECT_EQ(stacks_->spriteImageCount(), ahead.size());
  auto both = ahead;
  both.insert(turned.begin(), turned.end());
  // The two views share images, so a turn that baked everything anew would show in the count.
  ASSERT_LT(both.size(), ahead.size() + turned.size());
  camera_.setViewAngle(45);
  frame();
  EXPECT_EQ(stacks_->spriteImageCount(), both.size());  // only the new headings were added
  camera_.setViewAngle(0);
  frame();
  EXPECT_EQ(stacks_->spriteImageCount(), both.size());  // back again: nothing baked
  camera_.setPitch(90);
  camera_.beginFrame();
  stacks_->render(camera_, {}, 0, 0);
  camera_.setPitch(52);
  frame();
  EXPECT_EQ(stacks_->spriteImageCount(), ahead.size());  // rebuilt from empty for this view
}

// The local player's car is the first item drawn (it stands behind every parked car), so it is
// the oldest image when switching shadows off trims the cache; it stays all the same.
TEST_F(WorldRendererTest, ShadowsOffKeepsTheLocalVehiclesImages) {
  world_.registerModel("jeep", block(12, 8, 6), {.category = "vehicle"});
  Actor me;
  me.kind = Actor::Kind::LocalPlayer;
  me.id = "me";
  me.model = "jeep";
  me.inVehicle = true;
  me.z = -150;
  camera_.beginFrame();
  stacks_->render(camera_, {me}, 1.0 / 60, now_ += 16);
  ASSERT_GT(stacks_->spriteImageCount(), kShadowsOffSpriteEntries);
  stacks_->toggleShadows(false);
  const size_t kept = stacks_->spriteImageCount();
  stacks_->clearSpriteCache("jeep");
  EXPECT_EQ(kept - stacks_->spriteImageCount(), 1u);
}

// Bushes share static images per variant and tenth of scale: 0.96 and 1.04 use the variant's
// image at 1, 1.26 and 1.34 its image at 1.3.
TEST_F(WorldRendererTest, BushesShareImagesPerVariantAndTenthOfScale) {
  world_.registerModel("wild-bush", block(6, 6, 4), {.category = "nature"});
  for (int v = 0; v < 3; ++v) {
    world_.registerModel("wild-bush-v" + std::to_string(v), block(6 + v, 6, 4),
                         {.category = "nature"});
  }
  const struct {
    double x, z, scale;
  } bushes[] = {{0, 0, 0.96},
                {-0.5, -0.5, 1.04},  // variant 1
                {10, 20, 1.26},
                {2.5, -2.5, 1.34},  // variant 0
                {-37.5, 12.5, 1}};  // variant 2
  for (const auto& b : bushes) world_.addEntity("wild-bush", b.x, b.z, 0, b.scale);
  frame();
  const StaticPropCache& props = stacks_->staticProps();
  EXPECT_NE(props.find("wild-bush-v1"), nullptr);
  EXPECT_NE(props.find("wild-bush-v0@130"), nullptr);
  EXPECT_NE(props.find("wild-bush-v2"), nullptr);
  EXPECT_EQ(props.size(), 1u + 3);  // with the oak trees' images
}

TEST_F(WorldRendererTest, PrewarmBakesStaticPropsAndBushVariantsAtTheirScales) {
  world_.registerModel("bench", block(10, 4, 3), {.category = "props"});
  for (int v = 0; v < 3; ++v) {
    world_.registerModel("wild-bush-v" + std::to_string(v), block(6 + v, 6, 4),
                         {.category = "nature"});
  }
  world_.addEntity("bench", 40, -80, 30);
  for (int i = 0; i < 7; ++i) world_.addEntity("wild-bush", i * 23 - 70, -100, 0, 0.7 + i * 0.1);
  frame();
  stacks_->clearSpriteCache();
  bool finished = false;
  stacks_->prewarmAllAngles({}, [&](const std::optional<std::string>&) { finished = true; });
  for (int pumps = 0; stacks_->prewarming() && pumps < 1000; ++pumps) stacks_->pumpPrewarm();
  ASSERT_TRUE(finished);
  const StaticPropCache& props = stacks_->staticProps();
  EXPECT_NE(props.find("oak-tree"), nullptr);
  EXPECT_NE(props.find("bench"), nullptr);
  for (int v = 0; v < 3; ++v) {
    for (int tenths = 7; tenths <= 13; ++tenths) {
      const std::string key = staticPropKey("wild-bush-v" + std::to_string(v), tenths / 10.0);
      EXPECT_NE(props.find(key), nullptr) << key;
    }
  }
  EXPECT_EQ(props.size(), 2u + 3 * 7);
  // Baked ahead of play, the images lose their transparent margins: every edge touches paint.
  for (const BakedImage& image : *props.find("bench")) {
    const models::Slice& p = *image.pixels;
    const auto opaque = [&](int x, int y) { return (p.at(x, y) >> 24) != 0; };
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < p.width; ++x) {
      top = top || opaque(x, 0);
      bottom = bottom || opaque(x, p.height - 1);
    }
    for (int y = 0; y < p.height; ++y) {
      left = left || opaque(0, y);
      right = right || opaque(p.width - 1, y);
    }
    EXPECT_TRUE(top && bottom && left && right);
  }
  frame();  // the bench and bushes in view find their images ready
  EXPECT_EQ(props.size(), 2u + 3 * 7);
}

// A shake asked for by a system moves the screen centre of the frames drawn meanwhile.
TEST_F(WorldRendererTest, AShakeMovesTheFrameWhileItLasts) {
  WorldView view(*canvas_, nullptr, rng_, nullptr);
  view.setWorld(&world_);
  view.stacks().effects().shake(4, 0.5);
  std::set<std::pair<double, double>> centres;
  for (int i = 0; i < 20; ++i) {
    view.render(camera_, {}, 1.0 / 60, now_ += 16);
    const double dx = camera_.cx() - 320, dy = camera_.cy() - 180;
    EXPECT_LE(std::abs(dx), 4);
    EXPECT_LE(std::abs(dy), 4);
    centres.insert({dx, dy});
  }
  EXPECT_GT(centres.size(), 5u);
  for (int i = 0; i < 40; ++i) view.render(camera_, {}, 1.0 / 60, now_ += 16);  // over
  EXPECT_EQ(camera_.cx(), 320);
  EXPECT_EQ(camera_.cy(), 180);
}

// Bubbles, smoke and leaves fly over the name tags: a leaf as large as the view hides the tag.
TEST_F(WorldRendererTest, ParticlesAreDrawnOverTagsAndBubbles) {
  Actor me;
  me.kind = Actor::Kind::LocalPlayer;
  me.id = "me";
  me.model = "human-character";
  me.color = "#ff00ff";
  const auto tagEdgePixels = [&] {
    camera_.beginFrame();
    stacks_->render(camera_, {me}, 1.0 / 60, now_ += 16);
    return pixelsOf(surface_, 0xff00ff).count;
  };
  ASSERT_GT(tagEdgePixels(), 0);
  stacks_->effects().addParticle(
      {.kind = ParticleKind::Leaf, .life = 100, .size = 400, .rgb = 0x20c020});
  EXPECT_EQ(tagEdgePixels(), 0);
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
  models::Slice red(12, 6);
  std::fill(red.pixels.begin(), red.pixels.end(), 0xff0000ffu);
  stack->slices.back() = red;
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

// Tags and bubbles are sized in window pixels: on the surface of a 1280 × 720 window drawn at
// 100 %, 75 % and 50 % they measure that share of their full size (their text as the font
// gives it at that size), so the window shows them alike at every render scale. The tag's edge
// has the player's colour, the bubble's its own; the bubble's corners are round.
TEST(TagsAndBubbles, KeepTheirWindowSizeAtEveryRenderScale) {
  FakeClock clock;
  SeededRng rng{3};
  world::WorldMap world{clock, rng};
  world.registerModel("human-character", block(4, 2, 10), {.category = "character"});
  for (const double k : {1.0, 0.75, 0.5}) {
    SCOPED_TRACE(k);
    Camera camera;
    camera.setRenderScale(k);
    camera.resize(1280, 720);
    camera.jumpTo(0, 0);
    camera.beginFrame();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, camera.surfaceWidth(), camera.surfaceHeight(), 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
      Canvas canvas(renderer);
      WorldRenderer stacks(canvas, nullptr);
      stacks.setWorld(&world);
      Actor me;
      me.kind = Actor::Kind::LocalPlayer;
      me.id = "me";
      me.model = "human-character";
      me.nickname = "Marinheira";
      me.color = "#ff00ff";
      stacks.bubbles().add("me", "Bom dia, cidade!", "#00ff00", 0);
      stacks.render(camera, {me}, 0, 1000);  // grown in, not fading yet
      const ColourBox tag = pixelsOf(surface, 0xff00ff), bubble = pixelsOf(surface, 0x00ff00);
      ASSERT_GT(tag.count, 0);
      ASSERT_GT(bubble.count, 0);
      // An 18-px badge 16 px wider than its 11-px name; a one-line bubble 16 + 16 px high and
      // 24 px wider than its 12-px line; each with its edge line (1 and 1.5 px, 1 at least).
      const double name = canvas.measureText(
          "Marinheira", {.face = FontFace::BodyBold, .px = camera.surfaceFontPx(11)});
      const double line = canvas.measureText(
          "Bom dia, cidade!", {.face = FontFace::BodyBold, .px = camera.surfaceFontPx(12)});
      const double tagEdge = std::max(1.0, k), bubbleEdge = std::max(1.0, 1.5 * k);
      EXPECT_NEAR(tag.height(), 18 * k + tagEdge, 1);
      EXPECT_NEAR(tag.width(), name + 16 * k + tagEdge, 1);
      EXPECT_NEAR(bubble.height(), 32 * k + bubbleEdge, 1);
      EXPECT_NEAR(bubble.width(), std::max(58 * k, line + 24 * k) + bubbleEdge, 1);
      // The bubble's tail tip is 22 px above the tag's foot and its body 6 px higher: 10 px
      // over the top of the badge.
      EXPECT_NEAR(tag.y0 - bubble.y1, 10 * k, 1.5);
      // Round corners: the bubble's bounding box is empty at its corners, not along its edges.
      EXPECT_NE(pixelAt(surface, bubble.x0, bubble.y0), 0x00ff00u);
      EXPECT_NE(pixelAt(surface, bubble.x1, bubble.y0), 0x00ff00u);
      EXPECT_EQ(pixelAt(surface, (bubble.x0 + bubble.x1) / 2, bubble.y0), 0x00ff00u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
}

}  // namespace
}  // namespace tw::render
