/*
 * Draws a frame of the world from baked images of layered models and manages the caches that hold
 * them. render() drops images baked for another zoom or pitch, builds scene_, then paints ground,
 * skid marks, shadows, upright items, tags with bubbles, and particles, in that order. Sprites and
 * static props are baked when a cache misses, shadows only within a budget per frame. render()
 * leaves its projection in bakeProjection_, and pumpPrewarm, called between frames, bakes with it
 * so that later frames find their images ready. Nothing is drawn until setWorld has supplied a
 * world.
 */
#include "game/render/world_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "common/kv_store.h"
#include "common/log.h"
#include "game/models/variants.h"
#include "game/render/camera.h"
#include "game/render/stack_rules.h"
#include "game/world/world_map.h"

namespace tw::render {

namespace {

// Runs one item's or one pass's drawing: an error there skips only that piece of the frame.
template <class Draw>
void confined(Draw&& draw) {
  try {
    draw();
  } catch (const std::exception&) {
  }
}

constexpr double kDeg = std::numbers::pi / 180;
constexpr Color kTagFill{7, 10, 16, 191};
constexpr Color kDefaultPlayerColor = rgb(0x00f0ff);
// pumpPrewarm goes on until both limits are met, so while jobs last it bakes at least 6 headings
// per call, even if they take longer than 16 ms.
constexpr int kPrewarmBatchHeadings = 6;
constexpr double kPrewarmBatchMs = 16;

bool isTank(std::string_view type) {
  return type.starts_with("retro-tank") || type.starts_with("amphibious-tank");
}

Color parseColor(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return kDefaultPlayerColor;
  return rgb(static_cast<uint32_t>(std::strtoul(std::string(hex.substr(1)).c_str(), nullptr, 16)));
}

}  // namespace

// The camera's values for this frame.
struct WorldRenderer::View {
  double zoom, p, lift, yaw, pitchDeg, w, h;
  double sunSigma;  // sun angle + yaw, degrees
};

struct WorldRenderer::Prewarm {
  struct Job;
  std::vector<Job> jobs;
  std::vector<int> headings;
  // job and heading mark where the next pumpPrewarm call goes on. done and total count images, so
  // a static job adds 8 and a pose adds 1 per heading.
  size_t job = 0, heading = 0, done = 0, total = 0;
  Progress progress;
  Done finished;
};

// What one prewarm job bakes: a pose of a character at every prewarm heading, or the 8 images of
// a static prop at one bake scale.
struct WorldRenderer::Prewarm::Job {
  std::string type;
  std::string animKey;
  // Borrowed: what it points to has to outlive the queued job.
  const models::StackData* stack;
  bool isStatic = false;
  double bakeScale = 1;
};

// limits_ has to be declared ahead of the caches, since members are initialised in declaration
// order and the caches read it. Shadows start on for desktop and off for mobile, until a stored
// setting overrides that; a stored value other than "1" means off.
WorldRenderer::WorldRenderer(Canvas& canvas, KeyValueStore* settings, bool mobile)
    : canvas_(canvas),
      settings_(settings),
      mobile_(mobile),
      limits_(mobile ? CacheLimits::mobile() : CacheLimits::desktop()),
      sprites_(limits_.spriteEntries, limits_.spriteBytes),
      shadowImages_(limits_.shadowEntries, limits_.shadowBytes),
      lastShadow_(limits_.shadowEntries, limits_.shadowBytes),
      shadowBudget_(limits_.shadowBakesPerFrame),
      shadows_(!mobile) {
  clearLegacyImageStores(settings_);
  if (settings_) {
    if (auto stored = settings_->get(kShadowsSettingKey)) shadows_ = *stored == "1";
  }
}

// Defined here, where Prewarm is a complete type, as destroying its owning pointer needs that.
WorldRenderer::~WorldRenderer() = default;

// Cache keys name model types and not the world they come from, so images of the old world could
// be drawn in the new one if the caches were kept. A null world is allowed: render() then returns
// at once.
void WorldRenderer::setWorld(const world::WorldMap* world) {
  world_ = world;
  scene_.grid().invalidate();
  clearSpriteCache();
}

void WorldRenderer::setTrafficViewReporter(std::unique_ptr<TrafficViewReporter> reporter) {
  trafficView_ = std::move(reporter);
}

// ---- caches ----

void WorldRenderer::clearSpriteCache(std::optional<std::string_view> modelId) {
  if (!modelId) {
    sprites_.clear();
    shadowImages_.clear();
    lastShadow_.clear();
    staticProps_.clear();
    return;
  }
  // The underscore ends the model id, so clearing one model spares another whose longer id starts
  // the same way: "retro-tank_" is no prefix of "retro-tank-b_".
  const std::string prefix = std::string(*modelId) + "_";
  sprites_.eraseWithPrefix(prefix);
  staticProps_.eraseType(*modelId);
}

// No argument flips the current state. The choice is stored at once. Turning shadows off also
// frees their images and trims the sprites, while turning them on bakes nothing before the next
// frame.
void WorldRenderer::toggleShadows(std::optional<bool> enable) {
  shadows_ = enable.value_or(!shadows_);
  if (settings_) settings_->set(kShadowsSettingKey, shadows_ ? "1" : "0");
  if (shadows_) return;
  shadowImages_.clear();
  lastShadow_.clear();
  // localVehicle_ is what the last render() saw, and is empty on foot. The predicate tests for
  // that, because any key starts with an empty prefix and would match.
  const std::string vehicle = localVehicle_.empty() ? std::string() : localVehicle_ + "_";
  sprites_.trimTo(kShadowsOffSpriteEntries, [&](const std::string& key) {
    return key.starts_with("human-character") || key.find("_floor_") != std::string::npos ||
           key.find("_turf_") != std::string::npos ||
           (!vehicle.empty() && key.starts_with(vehicle));
  });
}

void WorldRenderer::onBakedImagesStale() {
  sprites_.clear();
  shadowImages_.clear();
  lastShadow_.clear();
}

size_t WorldRenderer::bakedImageBytes() const {
  return sprites_.bytes() + shadowImages_.bytes() + staticProps_.bytes();
}

int WorldRenderer::headingStepOf(const RenderItem& item) const {
  const bool drivable = world_ && world_->isDrivableType(item.type);
  return headingStepFor(item.type, item.category, drivable, mobile_);
}

// The texture is made at the first draw and kept in the image, so images baked ahead cost no
// texture until they are seen. The pointer kept there is untyped, hence the cast: nothing but a
// Texture may be stored in it.
Texture& WorldRenderer::textureOf(const BakedImage& image) {
  if (!image.texture)
    image.texture = std::make_shared<Texture>(canvas_.createTexture(image.pixels));
  return *static_cast<Texture*>(image.texture.get());
}

const BakedImage* WorldRenderer::spriteImage(const View& v, const RenderItem& item, int sliceStart,
                                             int sliceEnd, double heading) {
  // Heading and scale are rounded before the key is made, so close values share a bake: scales
  // 1.004 and 0.998 both become 1. Zoom and pitch are not in the key, which is why render()
  // empties sprites_ when they change.
  const int q = quantiseHeading(heading, headingStepOf(item));
  const double scale = std::round(item.scale * 100) / 100;
  const std::string key = spriteKey({.type = item.type,
                                     .animKey = item.animKey,
                                     .sliceStart = sliceStart,
                                     .sliceEnd = sliceEnd,
                                     .crop = item.hasCrop ? &item.crop : nullptr,
                                     .heading = q,
                                     .scale = scale});
  if (const BakedImage* hit = sprites_.find(key)) return hit;
  BakedImage image = bakeStackImage({.stack = item.stack,
                                     .sliceStart = sliceStart,
                                     .sliceEnd = sliceEnd,
                                     .crop = item.hasCrop ? &item.crop : nullptr,
                                     .headingDeg = static_cast<double>(q),
                                     .projection = {v.zoom * scale, v.p, v.lift}});
  if (!image.pixels) return nullptr;
  sprites_.insert(key, std::move(image));
  // The image was moved into the cache, so it is looked up again. The pointer belongs to the cache
  // and may go stale at a later insert, which is why callers draw with it at once.
  return sprites_.find(key);
}

const StaticPropCache::Images& WorldRenderer::staticImages(std::string_view type,
                                                           const models::StackData& stack,
                                                           double bakeScale,
                                                           const Projection& projection,
                                                           bool trim) {
  const std::string key = staticPropKey(type, bakeScale);
  if (const StaticPropCache::Images* images = staticProps_.find(key)) return *images;
  StaticPropCache::Images baked;
  // All eight directions are baked on the first miss, 45 degrees apart, so turning the prop or the
  // view later needs no new bake. Empty images are stored as well, and staticImage turns them into
  // null.
  for (int i = 0; i < 8; ++i) {
    baked[i] = bakeStackImage({.stack = &stack,
                               .headingDeg = i * 45.0,
                               .projection = {projection.itemZoom * bakeScale,
                                              projection.pitchScale, projection.layerLift}});
    if (trim) trimTransparentMargins(baked[i]);
  }
  return staticProps_.insert(key, std::move(baked));
}

const BakedImage* WorldRenderer::staticImage(const View& v, const RenderItem& item,
                                             double bakeScale) {
  const StaticPropCache::Images& images =
      staticImages(item.type, *item.stack, bakeScale, {v.zoom, v.p, v.lift});
  const BakedImage& image = images[StaticPropCache::imageIndex(item.screenAngle)];
  return image.pixels ? &image : nullptr;
}

// ---- frame ----

void WorldRenderer::render(const Camera& camera, const std::vector<Actor>& actors, double dt,
                           double nowMs) {
  if (!world_) return;
  const View v{camera.zoom(),
               camera.pitchScale(),
               camera.offsetFactor() * Camera::layerOffset,
               camera.viewAngle(),
               camera.pitchDeg(),
               static_cast<double>(camera.surfaceWidth()),
               static_cast<double>(camera.surfaceHeight()),
               sun_.angle + camera.viewAngle()};
  // Images are baked for one zoom and pitch; a change makes them all stale (headings are in the
  // keys, so a turn of the view keeps them).
  if (v.zoom != bakeProjection_.itemZoom || v.p != bakeProjection_.pitchScale ||
      v.lift != bakeProjection_.layerLift) {
    onBakedImagesStale();
  }
  staticProps_.beginFrame(v.zoom, v.pitchDeg);
  shadowBudget_.beginFrame();
  effects_.update(dt);
  // The local player counts only as the first actor; anywhere else in the list it is treated as
  // absent, and the traffic radius is then taken at elevation 0.
  const Actor* local =
      actors.empty() || actors.front().kind != Actor::Kind::LocalPlayer ? nullptr : &actors.front();
  if (trafficView_) {
    trafficView_->update(dt, camera.camX(), camera.camY(),
                         camera.trafficViewRadius(local ? local->elevation : 0));
  }
  camera_ = &camera;
  actors_ = &actors;
  if (local && local->inVehicle) {
    localVehicle_.assign(local->model);
  } else {
    localVehicle_.clear();
  }
  // Set only after the comparison above, which needs the last frame's values.
  bakeProjection_ = {v.zoom, v.p, v.lift};
  bakePitchDeg_ = v.pitchDeg;
  scene_.build(*world_, camera, actors, {.mobile = mobile_, .serverTimeMs = nowMs});

  canvas_.save();
  canvas_.setTransform({});
  confined([&] {
    for (const RenderItem* item : scene_.groundItems()) confined([&] { drawItem(v, *item); });
  });
  confined([&] { drawSkidMarks(v); });
  if (shadows_ && sun_.opacity > 0.01) {
    confined([&] {
      std::vector<const world::Entity*> shaded;
      for (const RenderItem* item : scene_.uprightItems()) {
        // Tested before the building is noted, so a piece without shadow does not use up its
        // building's one shadow.
        if (item->noShadow) continue;
        if (item->isBuilding) {
          // One shadow per building, of its whole stack, whatever pieces are drawn.
          if (std::find(shaded.begin(), shaded.end(), item->sourceEntity) != shaded.end()) continue;
          shaded.push_back(item->sourceEntity);
        }
        confined([&] { drawShadow(v, *item); });
      }
    });
  }
  tagged_.clear();
  confined([&] {
    for (const RenderItem* item : scene_.uprightItems()) {
      confined([&] { drawItem(v, *item); });
      if (!item->tagPlayerId.empty()) tagged_.push_back(item);
    }
  });
  // Tags and bubbles first: bubbles, smoke and leaves fly over them.
  confined([&] { drawTagsAndBubbles(v, nowMs); });
  confined([&] { drawParticles(v); });
  canvas_.restore();
}

// The image's anchor lands on (x, y). The corner is rounded down to whole pixels: x 100.6 with
// anchor 20 and stretch 1.5 starts at 70. grow widens the image to the right and down only. Alpha
// goes back to 1 for the drawing that sets none of its own.
void WorldRenderer::drawImageAt(const BakedImage& image, double x, double y, double stretch,
                                double alpha, double grow) {
  Texture& texture = textureOf(image);
  const double w = image.pixels->width, h = image.pixels->height;
  canvas_.setAlpha(alpha);
  canvas_.drawImage(
      texture, {0, 0, w, h},
      {std::floor(x - image.anchorX * stretch), std::floor(y - image.anchorY * stretch),
       w * stretch + grow, h * stretch + grow});
  canvas_.setAlpha(1);
}

// The order of the tests matters: items without a stack have to leave before anything reads
// item.stack, and leaning ones before the cached images, which hold no lean. The static and tank
// paths take only whole items; pieces, crops and poses fall through to the sprite cache at the
// end.
void WorldRenderer::drawItem(const View& v, const RenderItem& item) {
  if (item.isShadowOnly) return;
  if (item.fxDraw) return item.fxDraw();
  if (!item.stack) return drawStandIn(v, item, false);
  const bool whole =
      item.sliceStart == 0 && item.sliceEnd < 0 && !item.hasCrop && item.animKey.empty();
  if (drawnSliceBySlice(item, mobile_)) return drawTilted(v, item);
  if (whole && isStaticFastProp(item.type)) {
    // Bushes share images baked at their scale rounded to 0.1; other props are baked at 1.
    // What the bake scale leaves over (more than 0.02) stretches the image.
    const double bakeScale = item.type.starts_with("wild-bush") ? wildBushBakeScale(item.scale) : 1;
    if (const BakedImage* image = staticImage(v, item, bakeScale)) {
      // A bush of scale 1.04 baked at 1.0 leaves 1.04 and is stretched; one of 1.01 leaves 1.01
      // and is drawn as baked.
      const double rest = item.scale / bakeScale;
      const double stretch = std::abs(rest - 1) > 0.02 ? rest : 1;
      drawImageAt(*image, item.baseScreenX, item.baseScreenY, stretch, item.globalAlpha);
    }
    return;
  }
  if (isTank(item.type) && whole) {
    const int hullTop = item.type.starts_with("amphibious-tank") ? 11 : 13;
    if (const BakedImage* hull = spriteImage(v, item, 0, hullTop, item.screenAngle)) {
      drawImageAt(*hull, item.baseScreenX, item.baseScreenY, 1, item.globalAlpha);
    }
    // 0 stands for no turret angle of its own: the turret then turns with the hull.
    const double turret = item.turretScreenAngle != 0 ? item.turretScreenAngle : item.screenAngle;
    if (const BakedImage* top = spriteImage(v, item, hullTop + 1, -1, turret)) {
      drawImageAt(*top, item.baseScreenX, item.baseScreenY, 1, item.globalAlpha);
    }
    return;
  }
  if (const BakedImage* image =
          spriteImage(v, item, item.sliceStart, item.sliceEnd, item.screenAngle)) {
    // Road pieces turned off the axes are drawn a pixel larger so their seams close.
    const bool seam = item.isRoad && std::fmod(item.screenAngle, 90) != 0;
    drawImageAt(*image, item.baseScreenX, item.baseScreenY, 1, item.globalAlpha, seam ? 1 : 0);
  }
}

// Drawn slice by slice from bakes that are not kept, each slice shifted by the item's lean in
// proportion to its height. Swimmers show only their upper body, 14 layers lower; an item sunk
// into the ground shows what is above it.
void WorldRenderer::drawTilted(const View& v, const RenderItem& item) {
  const int layers = item.stack->layerCount();
  const int last = item.sliceEnd < 0 ? layers - 1 : std::min(layers - 1, item.sliceEnd);
  const double drop = item.isSwimming ? 14 * v.zoom * v.lift : 0;
  // Goes from the bottom up so higher slices cover lower ones. A stack without layers makes last
  // -1, and nothing is drawn.
  for (int i = std::max(0, item.sliceStart); i <= last; ++i) {
    const TiltedSlice look = tiltedSlice(item, i, layers);
    if (!look.visible) continue;
    // Nothing is keyed here, so heading and scale go in unrounded. The slice and the texture made
    // for it are gone at the end of the turn, which makes this path costly: one bake and one
    // texture per visible slice in each frame.
    const BakedImage slice = bakeStackImage({.stack = item.stack,
                                             .sliceStart = i,
                                             .sliceEnd = i,
                                             .headingDeg = item.screenAngle,
                                             .projection = {v.zoom * item.scale, v.p, v.lift}});
    if (!slice.pixels) continue;
    const SliceShift shift = tiltShift(item, look.heightFraction, v.zoom, v.p);
    drawImageAt(slice, item.baseScreenX + shift.x, item.baseScreenY + drop + shift.y, 1,
                item.globalAlpha * look.opacity);
  }
}

// A model without art: a neutral box of its footprint over the item's layer range; the piece
// that ends below the top shows only the tops of its walls, so a cut-away interior stays open,
// except a walk-in building's floor slab, which is filled.
void WorldRenderer::drawStandIn(const View& v, const RenderItem& item, bool shadow) {
  const double a = item.screenAngle * kDeg;
  const double c = std::cos(a), s = std::sin(a);
  const double hw = item.boxWidth * item.scale / 2, hd = item.boxDepth * item.scale / 2;
  const int top = item.boxLayers - 1;
  const int first = std::max(0, item.sliceStart);
  const int last = item.sliceEnd < 0 ? top : std::min(top, item.sliceEnd);
  if (first > last) return;
  // Turns a footprint point by the item's angle, squashes its depth by the pitch and raises it by
  // layer and elevation. It starts from the ground position because the elevation is taken off
  // here. Layer 10 at zoom 2 and lift 0.5 sits 10 pixels up.
  const auto corner = [&](double lx, double lz, double layer) {
    const double x = c * lx + s * lz, y = -s * lx + c * lz;
    return Point{item.baseScreenX + x * v.zoom, item.groundScreenY + y * v.zoom * v.p -
                                                    layer * v.zoom * v.lift -
                                                    item.elevation * v.zoom * v.lift};
  };
  const double local[4][2] = {{-hw, -hd}, {hw, -hd}, {hw, hd}, {-hw, hd}};
  Point bottom[4], roof[4];
  for (int i = 0; i < 4; ++i) {
    bottom[i] = corner(local[i][0], local[i][1], first);
    roof[i] = corner(local[i][0], local[i][1], last + 1);
  }
  if (shadow) {
    // The box's shadow: its roof outline pushed along the sun, joined to its base.
    const double sig = v.sunSigma * kDeg, len = (last + 1) * sun_.slant * v.zoom;
    // Collects eight points: each base corner and the same corner pushed by len along the sun. 20
    // layers at slant 0.5 and zoom 2 reach 20 pixels.
    std::vector<Point> hull;
    for (int i = 0; i < 4; ++i) {
      hull.push_back(corner(local[i][0], local[i][1], 0));
      hull.push_back(
          {hull.back().x + std::cos(sig) * len, hull.back().y - std::sin(sig) * len * v.p});
    }
    std::sort(hull.begin(), hull.end(),
              [](Point l, Point r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    std::vector<Point> h;
    const auto cross = [](Point o, Point p, Point q) {
      return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    // Convex hull by monotone chain: one pass over the points from left to right, one back. start
    // keeps the second pass from removing points of the first, and each pass drops its last point
    // because the other one begins with it.
    for (int pass = 0; pass < 2; ++pass) {
      const size_t start = h.size();
      for (const Point& p : hull) {
        while (h.size() >= start + 2 && cross(h[h.size() - 2], h.back(), p) <= 0) h.pop_back();
        h.push_back(p);
      }
      h.pop_back();
      std::reverse(hull.begin(), hull.end());
    }
    canvas_.fillPath(h, Color{5, 10, 24, static_cast<uint8_t>(sun_.opacity * 255)});
    return;
  }
  // Inside a walk-in building the walls stay open at the top, however high they reach.
  const bool roofed = last == top && item.animKey != "walls";
  const Color sides[4] = {rgb(0x8a8f98), rgb(0x9aa0a8), rgb(0x7a8088), rgb(0x6c717a)};
  // Faces whose outward normal points at the viewer (down the screen) are drawn over the others.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      // The side's outward normal, turned to the screen: pointing down the screen faces us.
      const double mx = (local[i][0] + local[j][0]) / 2, mz = (local[i][1] + local[j][1]) / 2;
      // The footprint is centred on the origin, so a side's midpoint serves as its normal. At
      // angle 0 the side at +hd gives a positive value and faces the viewer, the one at -hd does
      // not.
      const bool front = -s * mx + c * mz > 0;
      if (front != (pass == 1)) continue;
      const Point quad[4] = {bottom[i], bottom[j], roof[j], roof[i]};
      canvas_.fillPath(quad, sides[i]);
    }
  }
  if (roofed) {
    canvas_.fillPath(roof, rgb(0x5d6570));
  } else if (item.animKey == "floor") {
    canvas_.fillPath(roof, rgb(0xa39a8c));
  } else {
    // The first corner is named again to close the outline, as the path is stroked open.
    const Point ring[5] = {roof[0], roof[1], roof[2], roof[3], roof[0]};
    canvas_.strokePath(ring, false, std::max(1.0, v.zoom), rgb(0xb8bec6));
  }
}

void WorldRenderer::drawShadow(const View& v, const RenderItem& item) {
  if (item.noShadow || item.isSwimming || item.elevation < -0.2 ||
      (item.hasCrop && !item.isBuilding) || item.type == "grass-tuft" || isFlatMat(item.type) ||
      item.category == "ground" || item.type.starts_with("soccer-")) {
    return;
  }
  if (item.sliceStart > 0 && !item.isBuilding) return;
  // Items past the surface edge may still throw a shadow into view, buildings farthest, so they
  // are kept up to this many pixels outside.
  const double margin = item.isBuilding ? 1200 : (mobile_ ? 360 : 520);
  if (item.baseScreenX < -margin || item.baseScreenX > v.w + margin ||
      item.groundScreenY < -margin || item.groundScreenY > v.h + margin) {
    return;
  }
  if (!item.stack) {
    if (item.isBuilding) drawStandIn(v, item, true);
    return;
  }
  // Buildings cast their whole stack; a pose casts its own shape.
  const std::string_view animKey = item.isBuilding ? std::string_view() : item.animKey;
  const models::StackData* stack = item.stack;
  if (item.isBuilding && item.sourceEntity && world_) {
    if (const world::ModelEntry* m = world_->getModel(item.type); m && m->stack)
      stack = m->stack.get();
  }
  const int step = shadowStepFor(headingStepOf(item));
  // Neither scale nor slices go into the key: the shadow is baked without zoom or scale and
  // drawImageAt stretches it by both, so items of different sizes share one image.
  const ImageKeyParts parts{
      .type = item.type, .animKey = animKey, .heading = quantiseHeading(item.screenAngle, step)};
  // sunSigma holds the view's yaw, so a turn of the camera changes this key. lastShadowKey takes
  // only the parts, and so finds the newest bake for the heading whatever the sun and pitch were.
  const std::string key = shadowKey(parts, v.pitchDeg, v.sunSigma, sun_.slant);
  const BakedImage* image = shadowImages_.find(key);
  if (!image) {
    const std::string last = lastShadowKey(parts);
    if (shadowBudget_.tryBake(item.type, animKey, prewarming())) {
      BakedImage baked;
      try {
        baked = bakeShadowImage(*stack, parts.heading, v.p, {v.sunSigma, sun_.slant});
      } catch (const std::exception& e) {
        log::error(std::string("[Shadow] Erro ao gerar sombra: ") + e.what());
        return;
      }
      if (!baked.pixels) return;
      // The copy has to be taken first, as the next line moves the image away.
      lastShadow_.insert(last, baked);
      shadowImages_.insert(key, std::move(baked));
      image = shadowImages_.find(key);
    } else {
      // Over budget, the last shadow of this pose and heading stands in until a bake is granted;
      // without one the item has no shadow in this frame.
      image = lastShadow_.find(last);
    }
  }
  if (!image) return;
  double x = item.baseScreenX, y = item.groundScreenY, fade = 1;
  if (item.elevation > 0) {
    const double sig = v.sunSigma * kDeg;
    // A raised item's shadow slides along the sun: elevation 60 at sun angle 0, slant 0.5 and zoom
    // 2 moves it 20 pixels to the right. The fade is then 0.83; it stops falling at 0.6, from
    // elevation 140 on.
    x += std::round(item.elevation * std::cos(sig) * sun_.slant * v.zoom / 3);
    y += std::round(-item.elevation * std::sin(sig) * sun_.slant * v.p * v.zoom / 3);
    fade = std::max(0.6, 1 - item.elevation / 350);
  }
  const double alpha = sun_.opacity * fade;
  if (alpha < 0.01) return;
  drawImageAt(*image, x, y, v.zoom * item.scale, alpha);
}

void WorldRenderer::drawSkidMarks(const View& v) {
  for (const SkidMark& m : effects_.skidMarks()) {
    const ScreenPoint a = camera_->worldToScreen(m.x0, m.z0);
    const ScreenPoint b = camera_->worldToScreen(m.x1, m.z1);
    // Falls from 0.35 to 0 over the mark's life; half way it is 0.175, a byte of 44. An age past
    // kSkidMarkLife would make it negative, so older marks must be gone by then.
    const double alpha = 0.35 * (1 - m.age / FrameEffects::kSkidMarkLife);
    canvas_.strokeLine({a.sx, a.sy}, {b.sx, b.sy}, 1.5 * v.zoom,
                       Color{20, 20, 20, static_cast<uint8_t>(alpha * 255)});
  }
}

void WorldRenderer::drawParticles(const View& v) {
  for (const Particle& p : effects_.particles()) {
    const ScreenPoint s = camera_->worldToScreen(p.x, p.z, p.elevation);
    // k runs from 1 at birth to 0 at the end of life. Smoke grows to twice its size and fades from
    // 0.45: size 4 at zoom 2 is 12 pixels half way. Other kinds keep their size and only fade.
    const double k = 1 - p.age / p.life;
    const double size = p.size * v.zoom * (p.kind == ParticleKind::Smoke ? 2 - k : 1);
    Color c = rgb(p.rgb, p.kind == ParticleKind::Smoke ? 0.45 * k : k);
    canvas_.fillRect({s.sx - size / 2, s.sy - size / 2, size, size}, c);
  }
}

namespace {

// A rectangle with round corners as one polygon, clockwise from the top-left corner's end.
std::vector<Point> roundedRect(double x, double y, double w, double h, double radius) {
  constexpr int kCornerSteps = 6;
  const double r = std::min({radius, w / 2, h / 2});
  // The order fits the angles below: top right, bottom right, bottom left, top left, with y
  // pointing down. The straight edges come from joining one corner's last point to the next one's
  // first.
  const Point centres[4] = {
      {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
  std::vector<Point> path;
  path.reserve(4 * (kCornerSteps + 1));
  for (int c = 0; c < 4; ++c) {
    // Each corner sweeps a quarter turn, starting straight up from the top-right one.
    const double from = -std::numbers::pi / 2 + c * std::numbers::pi / 2;
    for (int i = 0; i <= kCornerSteps; ++i) {
      const double a = from + (std::numbers::pi / 2) * i / kCornerSteps;
      path.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
  return path;
}

}  // namespace

// Tag and bubble sizes are window pixels: on a surface drawn at a lower render scale they shrink
// with it, so the window shows them at the same size at every scale.
void WorldRenderer::drawTagsAndBubbles(const View& v, double nowMs) {
  const double k = camera_->uiScale();
  // Several pieces may carry the same player; the first in drawing order places the tag and the
  // rest are passed over.
  std::vector<std::string_view> drawn;
  const TextStyle tagStyle{
      .face = FontFace::BodyBold, .px = camera_->surfaceFontPx(11), .align = TextAlign::Center};
  const TextStyle bubbleStyle{.face = FontFace::BodyBold,
                              .px = camera_->surfaceFontPx(12),
                              .color = rgb(0x0a0e16),
                              .align = TextAlign::Center};
  const double edge = std::max(1.0, k);
  for (const RenderItem* item : tagged_) {
    if (std::find(drawn.begin(), drawn.end(), item->tagPlayerId) != drawn.end()) continue;
    drawn.push_back(item->tagPlayerId);
    const Actor* actor = nullptr;
    for (const Actor& a : *actors_) {
      if (a.id == item->tagPlayerId ||
          (a.kind == Actor::Kind::LocalPlayer && item->isLocalPlayer)) {
        actor = &a;
        break;
      }
    }
    if (!actor) continue;
    const int layers = item->stack ? item->stack->layerCount() : 20;
    const double x = item->baseScreenX;
    // Above the model's top layer: 20 layers at zoom 2 and lift 0.5 are 20 pixels, and 14 more at
    // k = 1. An item without a stack counts as 20 layers.
    const double tagY = item->baseScreenY - layers * v.zoom * v.lift - 14 * k;
    if (!item->noTag) {
      const std::string text = tagText(actor->nickname, actor->kind == Actor::Kind::LocalPlayer,
                                       actor->wantedLevel, actor->passengers);
      const double w = canvas_.measureText(text, tagStyle) + 16 * k, h = 18 * k;
      const Rect badge{std::round(x - w / 2), std::round(tagY - h), w, h};
      canvas_.fillRect(badge, kTagFill);
      const Point frame[4] = {{badge.x, badge.y},
                              {badge.x + w, badge.y},
                              {badge.x + w, badge.y + h},
                              {badge.x, badge.y + h}};
      canvas_.strokePath(frame, true, edge, parseColor(actor->color));
      canvas_.drawText(text, {x, badge.y + 2 * k}, tagStyle);
    }

    const SpeechBubble* bubble = bubbles_.current(item->tagPlayerId, nowMs);
    if (!bubble) continue;
    const double age = nowMs - bubble->startMs;
    double textW = 0;
    for (const auto& line : bubble->lines)
      textW = std::max(textW, canvas_.measureText(line, bubbleStyle));
    const double bw = std::max(58 * k, textW + 24 * k);
    // 16 per line and 8 above and below: two lines give 48 pixels at k = 1.
    const double bh = (bubble->lines.size() * 16.0 + 16) * k;
    const double tail = 6 * k;
    const double bottom = tagY - (item->noTag ? 8 : 22) * k + SpeechBubbles::bob(age) * k;
    canvas_.save();
    canvas_.setAlpha(SpeechBubbles::fadeAlpha(age, bubble->durationMs));
    const double grow = SpeechBubbles::growScale(age);
    // The origin moves to the tip of the tail, so the bubble grows out of that point; from here to
    // the restore, upwards is negative y.
    canvas_.translate(x, bottom);
    canvas_.scale(grow, grow);
    const std::vector<Point> body = roundedRect(-bw / 2, -bh - tail, bw, bh, 8 * k);
    canvas_.fillPath(body, kWhite);
    const Point tip[3] = {{-4 * k, -tail}, {4 * k, -tail}, {0, 0}};
    canvas_.fillPath(tip, kWhite);
    canvas_.strokePath(body, true, std::max(1.0, 1.5 * k), parseColor(bubble->color));
    for (size_t i = 0; i < bubble->lines.size(); ++i) {
      canvas_.drawText(bubble->lines[i], {0, -bh - tail + (8 + 16.0 * i) * k}, bubbleStyle);
    }
    canvas_.restore();
  }
}

// ---- prewarming ----

void WorldRenderer::prewarmAllAngles(Progress progress, Done done) {
  // Replaces a prewarm still running, whose callbacks are then never called.
  prewarm_ = std::make_unique<Prewarm>();
  prewarm_->progress = std::move(progress);
  prewarm_->finished = std::move(done);
  // With no jobs the pump finishes at once, so done is still called.
  if (!world_) return pumpPrewarm();
  // The static props at their 8 headings; wild bushes in each variant at the scales the city
  // plants them at. Grass tufts are painted into the ground, never drawn as stacks.
  const auto addStatic = [&](const std::string& id, double bakeScale) {
    const world::ModelEntry* m = world_->getModel(id);
    if (!m || !m->stack || m->stack->layerCount() == 0) return;
    prewarm_->jobs.push_back({id, {}, m->stack.get(), true, bakeScale});
  };
  for (std::string_view id : staticFastPropIds()) {
    if (id == "grass-tuft" || id == "wild-bush") continue;
    addStatic(std::string(id), 1);
  }
  for (int variant = 0; variant < models::WILD_BUSH_VARIANTS; ++variant) {
    // Counted in whole tenths: adding up 0.1 would drift, and a bush rounded to one of 0.7..1.3
    // could miss its image.
    for (int tenths = 7; tenths <= 13; ++tenths) {
      addStatic("wild-bush-v" + std::to_string(variant), tenths / 10.0);
    }
  }
  const size_t statics = prewarm_->jobs.size();
  static constexpr const char* kCharacters[] = {
      "human-character",        "human-character-pistol",        "human-character-rifle",
      "human-character-police", "human-character-police-pistol", "human-character-police-rifle",
      "human-character-beach",  "human-character-blonde",        "npc-beach-bikini",
      "npc-beach-sunga"};
  for (const char* id : kCharacters) {
    const world::ModelEntry* m = world_->getModel(id);
    if (!m || !m->stack || m->stack->layerCount() == 0) continue;
    const auto add = [&](const std::string& key) {
      prewarm_->jobs.push_back({id, key, poseStack(*m->stack, key)});
    };
    add("idle");
    for (int i = 0; i < poseFramesOf(*m->stack).walk; ++i) add("walk_" + std::to_string(i));
    add("sit");
    add("lay");
  }
  // 36 headings on desktop, 24 on mobile. They save work only where spriteImage rounds a character
  // to the same headings, as the heading is part of the key.
  const int step = mobile_ ? 15 : 10;
  for (int h = 0; h < 360; h += step) prewarm_->headings.push_back(h);
  // Bake only what the sprite cache keeps: a bake it would evict before play is wasted work.
  const size_t poses = prewarm_->jobs.size() - statics;
  const models::StackData* sample = poses ? prewarm_->jobs[statics].stack : nullptr;
  const size_t bytes =
      sample ? bakeStackImage({.stack = sample, .projection = bakeProjection_}).bytes() : 0;
  const size_t keep = sprites_.capacityFor(bytes) / 2;
  const size_t perJob = prewarm_->headings.size();
  // Half of the sprite cache's capacity is left to other images. With keep 1000 and 36 headings,
  // 27 pose jobs stay, 972 images. Jobs are cut whole from the end, which works because the static
  // ones stand in front and the poses follow.
  if (perJob > 0 && poses * perJob > keep) prewarm_->jobs.resize(statics + keep / perJob);
  prewarm_->total = statics * 8 + (prewarm_->jobs.size() - statics) * perJob;
}

void WorldRenderer::stopPrewarming() {
  prewarm_.reset();
}

void WorldRenderer::pumpPrewarm() {
  if (!prewarm_) return;
  Prewarm& pw = *prewarm_;
  // Static images are kept for one zoom and pitch: the ones the next frame draws at.
  staticProps_.beginFrame(bakeProjection_.itemZoom, bakePitchDeg_);
  const auto start = std::chrono::steady_clock::now();
  int batch = 0;
  while (pw.job < pw.jobs.size()) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (batch >= kPrewarmBatchHeadings && ms >= kPrewarmBatchMs) break;
    const auto& job = pw.jobs[pw.job];
    if (job.isStatic) {
      staticImages(job.type, *job.stack, job.bakeScale, bakeProjection_, true);
      batch += 8, pw.done += 8, ++pw.job;
      continue;
    }
    const int heading = pw.headings[pw.heading];
    // No slices, crop or scale are named, so the key's defaults have to mean a whole item at scale
    // 1 for spriteImage to find these.
    const std::string key =
        spriteKey({.type = job.type, .animKey = job.animKey, .heading = heading});
    if (!sprites_.contains(key)) {
      BakedImage image = bakeStackImage({.stack = job.stack,
                                         .headingDeg = static_cast<double>(heading),
                                         .projection = bakeProjection_});
      trimTransparentMargins(image);
      if (image.pixels) sprites_.insert(key, std::move(image));
    }
    ++batch, ++pw.done;
    if (++pw.heading == pw.headings.size()) pw.heading = 0, ++pw.job;
  }
  if (pw.job < pw.jobs.size()) {
    const int pct = static_cast<int>(100 * pw.done / std::max<size_t>(1, pw.total));
    if (pw.progress) pw.progress(pct, "Otimizando animações (" + std::to_string(pct) + "%)...");
    return;
  }
  // Both callbacks are moved out and prewarm_ is cleared before they run, so one that starts a new
  // prewarm does not have it wiped here.
  auto finished = std::move(pw.finished);
  auto progress = std::move(pw.progress);
  prewarm_.reset();
  log::info("[Cache 3D] Pré-aquecimento concluído: " + std::to_string(sprites_.size()) +
            " sprites em cache RAM!");
  if (progress) progress(100, "Modelos carregados com sucesso!");
  if (finished) finished(std::nullopt);
}

}  // namespace tw::render
