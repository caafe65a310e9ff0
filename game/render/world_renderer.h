// The sprite-stack half of a world frame, drawn after the ground: the display list of the scene,
// sun shadows, the stacks from baked images (or slice by slice when tilted), stand-in boxes for
// models without art, ground effects, particles, name tags and speech bubbles. Owns the image
// caches and implements prewarming for the splash.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/render/actors.h"
#include "game/render/canvas.h"
#include "game/render/frame_effects.h"
#include "game/render/image_cache.h"
#include "game/render/prewarmer.h"
#include "game/render/stack_baker.h"
#include "game/render/world_scene.h"

namespace tw {
class KeyValueStore;
}

namespace tw::render {

class Camera;

inline constexpr std::string_view kShadowsSettingKey = "dazevod_dudu_shadows";

struct SunState {
  double angle = 270;
  double slant = 0.35;
  double opacity = 0.38;
};

class WorldRenderer final : public Prewarmer {
 public:
  // `settings` (may be null) keeps the shadows choice between runs.
  WorldRenderer(Canvas& canvas, KeyValueStore* settings, bool mobile = false);
  ~WorldRenderer() override;

  void setWorld(const world::WorldMap* world);
  // Draws the stacks of one frame over the ground already on the canvas. The camera's
  // beginFrame has run; `actors` holds the local player first when it is drawn.
  void render(const Camera& camera, const std::vector<Actor>& actors, double dt, double nowMs);

  // Drops the images of one model (its id followed by "_", and its static images), or all.
  void clearSpriteCache(std::optional<std::string_view> modelId = std::nullopt);
  // Sets or flips the shadows and stores the choice; switching off empties the shadow caches
  // and trims the sprite cache, keeping characters, floors and turf.
  void toggleShadows(std::optional<bool> enable = std::nullopt);
  bool shadowsEnabled() const { return shadows_; }
  // Images baked for one zoom, pitch or pixel scale are stale when any changes.
  void onBakedImagesStale();

  void prewarmAllAngles(Progress progress, Done done) override;
  void stopPrewarming() override;
  // Runs one prewarm batch (6 headings or 16 ms); the display loop calls it every frame.
  void pumpPrewarm();
  bool prewarming() const { return prewarm_ != nullptr; }

  FrameEffects& effects() { return effects_; }
  SpeechBubbles& bubbles() { return bubbles_; }
  SunState& sun() { return sun_; }
  WorldScene& scene() { return scene_; }
  // Reported every 0.2 s while `connected` says so.
  void setTrafficViewReporter(std::unique_ptr<TrafficViewReporter> reporter);

  // Bytes of baked images held (sprite, static prop and shadow caches).
  size_t bakedImageBytes() const;
  size_t spriteImageCount() const { return sprites_.size(); }
  // The static prop images, one set of 8 per type and bake scale.
  const StaticPropCache& staticProps() const { return staticProps_; }

 private:
  struct Prewarm;
  struct View;
  void drawShadow(const View& v, const RenderItem& item);
  void drawItem(const View& v, const RenderItem& item);
  void drawStandIn(const View& v, const RenderItem& item, bool shadow);
  void drawTilted(const View& v, const RenderItem& item);
  // `stretch` scales the image about its anchor; `grow` widens and heightens it by pixels.
  void drawImageAt(const BakedImage& image, double x, double y, double stretch, double alpha,
                   double grow = 0);
  const BakedImage* spriteImage(const View& v, const RenderItem& item, int sliceStart, int sliceEnd,
                                double heading);
  // The 8 images of a static prop baked at `bakeScale` for a projection, made when missing
  // (`trim`: with their transparent margins cut off, as prewarming does).
  const StaticPropCache::Images& staticImages(std::string_view type, const models::StackData& stack,
                                              double bakeScale, const Projection& projection,
                                              bool trim = false);
  const BakedImage* staticImage(const View& v, const RenderItem& item, double bakeScale);
  void drawSkidMarks(const View& v);
  void drawParticles(const View& v);
  void drawTagsAndBubbles(const View& v, double nowMs);
  int headingStepOf(const RenderItem& item) const;
  Texture& textureOf(const BakedImage& image);

  Canvas& canvas_;
  KeyValueStore* settings_;
  bool mobile_;
  const world::WorldMap* world_ = nullptr;
  CacheLimits limits_;
  ImageLru sprites_;
  ImageLru shadowImages_;
  ImageLru lastShadow_;
  StaticPropCache staticProps_;
  ShadowBakeBudget shadowBudget_;
  bool shadows_ = true;
  SunState sun_;
  WorldScene scene_;
  FrameEffects effects_;
  SpeechBubbles bubbles_;
  std::unique_ptr<TrafficViewReporter> trafficView_;
  std::unique_ptr<Prewarm> prewarm_;
  std::vector<const RenderItem*> tagged_;
  // This frame's camera and actors, for the passes drawn after the sorted list.
  const Camera* camera_ = nullptr;
  const std::vector<Actor>* actors_ = nullptr;
  // The projection images are baked for (the last frame's; the default view before any).
  Projection bakeProjection_{3.0, 0.788, 0.616};
  double bakePitchDeg_ = 52;
  // The model the local player drives (empty on foot): its images outlive a shadows-off trim.
  std::string localVehicle_;
};

}  // namespace tw::render
