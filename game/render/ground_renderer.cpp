/*
 * Draws the ground in terrain pixels, with the map's corner at (0, 0) and its centre at the world
 * origin. draw() maps the screen's corners back to terrain, requests stale chunks in view, uploads
 * finished ones, then lays water, fish and surf on top. snapshot() replaces the grid and tufts
 * with new shared objects instead of editing them, so a running paint job keeps the ones it
 * captured. Jobs hand pixels back through Shared under its mutex; the chunk map and textures are
 * touched by the renderer's own methods. Nothing is drawn until refreshFullTerrain() or
 * tilesChanged() has taken a first snapshot.
 */
#include "game/render/ground_renderer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <numbers>
#include <string>

#include "common/thread_pool.h"
#include "game/models/variants.h"
#include "game/render/camera.h"
#include "game/render/terrain_atlas.h"
#include "game/world/world_map.h"

namespace tw::render {

// The rightmost factor acts first, so the pitch squash follows the rotation and always runs along
// the screen's y axis. With zoom 2, pitch scale 0.5 and no rotation, a point 10 right of and 10
// below the camera lands at (cx + 20, cy + 10).
Affine groundTransform(const Camera& camera) {
  return Affine::translation(camera.cx(), camera.cy()) *
         Affine::scaling(camera.zoom(), camera.zoom() * camera.pitchScale()) *
         Affine::rotation(-camera.viewAngle() * std::numbers::pi / 180) *
         Affine::translation(-camera.camX(), -camera.camY());
}

// Owned jointly by the renderer and each job, so a job that ends after the renderer is gone still
// has a live mutex and list to write to. The mutex guards both `done` and `outstanding`.
struct GroundRenderer::Shared {
  std::mutex mutex;
  std::condition_variable idle;
  std::vector<Painted> done;
  // Jobs requested but not yet in `done`; zero does not mean their pixels have been uploaded.
  int outstanding = 0;
};

// Offset from the school's centre along (dx) and across (dy) its heading; the phase keeps the fish
// from wiggling and glinting in step.
struct GroundRenderer::Fish {
  double dx, dy, phase;
};

struct GroundRenderer::School {
  double x, y;  // terrain pixels
  // Heading in radians, speed in terrain pixels per second, age and life in seconds; the seed
  // shifts the sine that makes the school wander.
  double heading, speed, age, life, seed;
  std::vector<Fish> fish;
};

namespace {

std::shared_ptr<const models::Slice> shareSlice(models::Slice s) {
  return std::make_shared<const models::Slice>(std::move(s));
}

// The water overlay frames side by side in one texture.
models::Slice overlayStrip() {
  const TerrainAtlases& a = TerrainAtlases::get();
  models::Slice strip(kWaterFramePx * WATER_FRAMES, kWaterFramePx);
  for (int f = 0; f < WATER_FRAMES; ++f) {
    for (int y = 0; y < kWaterFramePx; ++y) {
      for (int x = 0; x < kWaterFramePx; ++x) {
        // Frame f starts at column f * kWaterFramePx, the offset drawWater passes as srcX.
        strip.at(f * kWaterFramePx + x, y) = a.waterFrames[f].at(x, y);
      }
    }
  }
  return strip;
}

// Pieces of a repeating pattern of `period` pixels filling `r` (terrain pixels), the pattern's
// origin moved by (ox, oy); `srcX` offsets into a strip of patterns.
void patternPieces(const Rect& r, double ox, double oy, int period, double srcX,
                   std::vector<Canvas::ImagePiece>& out) {
  // Position inside the pattern, in [0, period); a value that rounds up to the period is 0.
  auto wrap = [period](double v) {
    // floor keeps negative positions in range: -10 with a period of 256 gives 246.
    const double w = v - std::floor(v / period) * period;
    // A tiny negative v can round to exactly the period; the piece would then have no width and
    // the loops below would never advance.
    return w >= period - 1e-6 ? 0.0 : w;
  };
  for (double y = r.y; y < r.y + r.h - 1e-6;) {
    const double py = wrap(y - oy);
    const double h = std::min(r.y + r.h - y, period - py);
    for (double x = r.x; x < r.x + r.w - 1e-6;) {
      const double pxs = wrap(x - ox);
      // A piece ends at the rectangle's edge or at the pattern's seam, whichever comes first. From
      // x = 250, 20 wide, period 256 and no offset: 6 pixels from source 250, then 14 from source
      // 0.
      const double w = std::min(r.x + r.w - x, period - pxs);
      out.push_back({{srcX + pxs, py, w, h}, {x, y, w, h}});
      x += w;
    }
    y += h;
  }
}

}  // namespace

GroundRenderer::GroundRenderer(Canvas& canvas, ThreadPool* painters, Rng& rng)
    : canvas_(canvas), painters_(painters), rng_(rng), shared_(std::make_shared<Shared>()) {
  const TerrainAtlases& a = TerrainAtlases::get();
  waterLayers_[0] = canvas_.createTexture(shareSlice(a.water[1]));
  waterLayers_[1] = canvas_.createTexture(shareSlice(a.water[2]));
  waterFrames_ = canvas_.createTexture(shareSlice(overlayStrip()));
}

// Defaulted here because destroying the vector of schools needs the complete School, which the
// header only declares.
GroundRenderer::~GroundRenderer() = default;

double GroundRenderer::worldX(int terrainX) const {
  return terrainX - grid_->pixelWidth() / 2.0;
}
double GroundRenderer::worldZ(int terrainY) const {
  return terrainY - grid_->pixelHeight() / 2.0;
}

void GroundRenderer::snapshot(const world::WorldMap& world) {
  ++version_;
  grid_ = std::make_shared<const TerrainGrid>(TerrainGrid::fromTiles(
      std::max(1, world.width()), std::max(1, world.height()), world.tiles()));
  water_ = WaterIndex::build(*grid_);
  // Must follow the assignment of grid_, whose raw pointer it is given; every replacement of the
  // grid needs this reset.
  shoreDepth_.reset(grid_.get());

  // Each variant is flattened once per snapshot and its image shared by all tufts of that variant.
  std::map<int, std::shared_ptr<const models::Slice>> flattened;
  auto tufts = std::make_shared<std::vector<TuftStamp>>();
  for (const auto& e : world.entities()) {
    if (e->type != "grass-tuft") continue;
    const int variant = models::grassTuftVariantAt(e->x, e->z);
    auto& image = flattened[variant];
    if (!image) {
      const world::ModelEntry* model = world.getModel("grass-tuft-v" + std::to_string(variant));
      // The plain model stands in only when the variant has no entry; a tuft whose model has no
      // stack is left out.
      if (!model) model = world.getModel("grass-tuft");
      if (!model || !model->stack) continue;
      image = shareSlice(flattenStack(*model->stack));
    }
    tufts->push_back({static_cast<int>(std::lround(e->x + grid_->pixelWidth() / 2.0)),
                      static_cast<int>(std::lround(e->z + grid_->pixelHeight() / 2.0)), e->angle,
                      e->scale, image});
  }
  tufts_ = std::move(tufts);
}

// The chunks go together with their textures, so the next draw starts over with those in view.
void GroundRenderer::refreshFullTerrain(const world::WorldMap& world) {
  snapshot(world);
  chunks_.clear();
  thumbs_.clear();
}

void GroundRenderer::tilesChanged(const world::WorldMap& world, int tx0, int ty0, int tx1,
                                  int ty1) {
  snapshot(world);
  // The shoreline of a tile reads two tiles around it.
  constexpr int kTiles = kChunkPx / kTilePx;
  // With 16 tiles to a chunk, a change at tile 16 reads from 14 to 18 and so marks chunks 0 and 1.
  // Division truncates toward zero, so tile 0 less 2 still gives chunk 0.
  const int cx0 = (tx0 - 2) / kTiles, cx1 = (tx1 + 2) / kTiles;
  const int cy0 = (ty0 - 2) / kTiles, cy1 = (ty1 + 2) / kTiles;
  for (auto& [key, chunk] : chunks_) {
    if (key.first >= cx0 && key.first <= cx1 && key.second >= cy0 && key.second <= cy1) {
      // Only marks the chunk: it goes on showing its old texture until a later draw has it in view
      // and a new painting arrives.
      ++chunk.wanted;
    }
  }
}

// Captures shared pointers and the wanted version by value, never `this`, so the job doesn't
// depend on what the renderer does while it paints.
void GroundRenderer::requestChunk(int cx, int cy, Chunk& chunk) {
  chunk.pending = true;
  auto job = [shared = shared_, grid = grid_, tufts = tufts_, cx, cy, version = chunk.wanted] {
    std::vector<TuftStamp> near;
    for (const TuftStamp& s : *tufts) {
      if (stampTouchesChunk(s, cx, cy)) near.push_back(s);
    }
    auto pixels = shareSlice(paintTerrainChunk(*grid, cx, cy, near));
    // Adding the result and lowering the count under one lock means that whoever sees zero
    // outstanding also finds every result in `done`.
    std::lock_guard lock(shared->mutex);
    shared->done.push_back({cx, cy, version, std::move(pixels)});
    --shared->outstanding;
    shared->idle.notify_all();
  };
  {
    // Counted before submission, since a worker may finish at once. The lock is released before
    // job() can run inline, as the job takes the same mutex and would deadlock.
    std::lock_guard lock(shared_->mutex);
    ++shared_->outstanding;
  }
  // Without a pool, or when it refuses the job, the chunk is painted right here.
  if (!painters_ || !painters_->submit(job)) job();
}

// Takes the whole list in one swap, so painters are not held up by the uploads.
void GroundRenderer::collectPainted() {
  std::vector<Painted> done;
  {
    std::lock_guard lock(shared_->mutex);
    done.swap(shared_->done);
  }
  for (Painted& p : done) {
    auto it = chunks_.find({p.cx, p.cy});
    if (it == chunks_.end()) continue;  // dropped by a full refresh meanwhile
    Chunk& chunk = it->second;
    chunk.pending = false;
    if (p.version < chunk.painted) continue;
    // Must come before the upload, which moves the pixels away.
    thumbs_.put(p.cx, p.cy, *p.pixels);
    canvas_.updateTexture(chunk.texture, std::move(p.pixels));
    // May lag behind `wanted` if tiles changed during painting: requested at 2 and bumped to 3
    // meanwhile, the chunk shows 2 and the next draw that includes it requests 3.
    chunk.painted = p.version;
  }
}

// Only waits; the pixels reach their textures when the next draw collects them.
void GroundRenderer::finishPainting() {
  std::unique_lock lock(shared_->mutex);
  shared_->idle.wait(lock, [this] { return shared_->outstanding == 0; });
}

void GroundRenderer::drawChunks(int cx0, int cy0, int cx1, int cy1) {
  ++draws_;
  for (int cy = cy0; cy <= cy1; ++cy) {
    for (int cx = cx0; cx <= cx1; ++cx) {
      // Creates the entry on first sight; its defaults, wanted 1 and painted 0, make it stale and
      // so requested at once.
      Chunk& chunk = chunks_[{cx, cy}];
      chunk.lastDrawn = draws_;
      if (chunk.painted != chunk.wanted && !chunk.pending) requestChunk(cx, cy, chunk);
    }
  }
  // Between the two passes, so that chunks painted inline already show in this same frame.
  collectPainted();
  for (int cy = cy0; cy <= cy1; ++cy) {
    for (int cx = cx0; cx <= cx1; ++cx) {
      const Chunk& chunk = chunks_[{cx, cy}];
      // No texture until the first painting arrives; a stale chunk still draws its old one.
      if (!chunk.texture) continue;
      canvas_.drawImage(
          chunk.texture, {0, 0, kChunkImagePx, kChunkImagePx},
          {double(cx * kChunkPx), double(cy * kChunkPx), kChunkImagePx, kChunkImagePx});
    }
  }
  evictChunks();
}

// A chunk holds about half a megabyte (its CPU pixels and the GPU copy): roaming the whole map
// must not keep them all.
void GroundRenderer::evictChunks() {
  if (chunks_.size() <= kKeptChunks) return;
  std::vector<std::pair<uint64_t, std::pair<int, int>>> old;
  for (const auto& [key, chunk] : chunks_) {
    // Chunks in this frame or still being painted are never dropped, so the map can stay above the
    // limit when the view needs more.
    if (chunk.lastDrawn != draws_ && !chunk.pending) old.push_back({chunk.lastDrawn, key});
  }
  // Pairs sort by last draw first. With 70 chunks, 20 of them on screen and none pending, the 6
  // oldest of the other 50 go.
  std::sort(old.begin(), old.end());
  for (size_t i = 0; i < old.size() && chunks_.size() > kKeptChunks; ++i) {
    chunks_.erase(old[i].second);
  }
}

// Gathers the open water in the tile box as rectangles, then fills them with two drifting layers
// and an animated overlay. `ty` indexes the rows directly, so the box must lie within the index,
// as draw() ensures by clamping.
void GroundRenderer::drawWater(int tx0, int ty0, int tx1, int ty1, double t) {
  std::vector<Rect> rects;
  for (int ty = ty0; ty <= ty1; ++ty) {
    const std::vector<WaterSpan>& row = water_.rows[ty];
    // Neighbouring full-width spans of a row merge into one rectangle.
    for (size_t i = 0; i < row.size(); ++i) {
      const WaterSpan& s = row[i];
      if (s.tx < tx0 || s.tx > tx1) continue;
      int x1 = s.tx * kTilePx + s.x1;
      size_t j = i;
      while (j + 1 < row.size() && row[j].x1 == 15 && row[j + 1].x0 == 0 &&
             row[j + 1].tx == row[j].tx + 1 && row[j + 1].tx <= tx1 && row[j + 1].y0 == s.y0 &&
             row[j + 1].y1 == s.y1) {
        ++j;
        x1 = row[j].tx * kTilePx + row[j].x1;
      }
      i = j;
      const double x0 = s.tx * kTilePx + s.x0, y0 = ty * kTilePx + s.y0;
      // Bounds are inclusive, so +1 gives the size and one more overlaps the neighbour. Full tiles
      // 3 to 5 run from 48 to 95 and make a rectangle 49 wide and 17 high.
      rects.push_back({x0, y0, x1 - x0 + 2, double(s.y1 - s.y0 + 2)});
    }
    for (const SurfTile& tile : water_.surfRows[ty]) {
      if (tile.tx < tx0 || tile.tx > tx1) continue;
      // Like the spans, runs reach one pixel into open water beyond them so that neighbouring
      // rectangles leave no seam; they never grow into the shallow bands.
      auto openAt = [&tile](int y, int x) {
        return std::any_of(tile.openWater.begin(), tile.openWater.end(),
                           [&](const WaterRun& r) { return r.y == y && r.x0 <= x && x <= r.x1; });
      };
      for (const WaterRun& run : tile.openWater) {
        const bool growRight = run.x1 == 15;
        const bool growDown = run.y == 15 || openAt(run.y + 1, run.x0) || openAt(run.y + 1, run.x1);
        rects.push_back({double(tile.tx * kTilePx + run.x0), double(ty * kTilePx + run.y),
                         double(run.x1 - run.x0 + 1 + (growRight ? 1 : 0)), growDown ? 2.0 : 1.0});
      }
    }
  }
  if (rects.empty()) return;
  std::vector<Canvas::ImagePiece> pieces;
  struct Layer {
    double ox, oy, alpha;
  };
  // Drift in terrain pixels per second, the layers moving opposite ways in x. At t = 100 the first
  // has moved 340, wrapped to 84.
  const Layer layers[2] = {{std::fmod(t * 3.4, 256), std::fmod(t * 1.3, 256), 1.0},
                           {std::fmod(t * -2.6, 256), std::fmod(t * 2.2, 256), 0.5}};
  for (int i = 0; i < 2; ++i) {
    pieces.clear();
    for (const Rect& r : rects) patternPieces(r, layers[i].ox, layers[i].oy, kAtlasPx, 0, pieces);
    canvas_.save();
    // Multiplied into the current alpha so that a fade already set on the canvas still counts; the
    // restore keeps it off the next layer.
    canvas_.setAlpha(canvas_.alpha() * layers[i].alpha);
    canvas_.drawImages(waterLayers_[i], pieces);
    canvas_.restore();
  }
  // Expects t of zero or more, since a negative one can give a negative frame and a source outside
  // the strip.
  const int frame = static_cast<int>(std::floor(t * WATER_FPS)) % WATER_FRAMES;
  pieces.clear();
  // Aligned to the map origin, the world point (0, 0).
  const double ox = grid_->pixelWidth() / 2.0, oy = grid_->pixelHeight() / 2.0;
  for (const Rect& r : rects) {
    patternPieces(r, ox, oy, kWaterFramePx, frame * kWaterFramePx, pieces);
  }
  canvas_.drawImages(waterFrames_, pieces);
}

// Sorts the beach pixels by their swash state at time t so that each colour goes out in one batch;
// dry pixels draw nothing.
void GroundRenderer::drawSurf(int tx0, int ty0, int tx1, int ty1, double t) {
  std::vector<Rect> wash, foam, trail;
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (const SurfTile& tile : water_.surfRows[ty]) {
      if (tile.tx < tx0 || tile.tx > tx1) continue;
      for (const SurfPixel& p : tile.sand) {
        const int x = tile.tx * kTilePx + p.x, y = ty * kTilePx + p.y;
        const Rect px{double(x), double(y), 1, 1};
        switch (swashAt(x, y, p.d, tile.reach, t)) {
          case Swash::Wash:
            wash.push_back(px);
            break;
          case Swash::Foam:
            foam.push_back(px);
            break;
          case Swash::WetTrail:
            trail.push_back(px);
            break;
          case Swash::Dry:
            break;
        }
      }
    }
  }
  canvas_.fillRects(trail, rgb(0x5c401d, 0.22));
  canvas_.fillRects(wash, rgb(0x7dd3fc, 0.42));
  canvas_.fillRects(foam, rgb(0xffffff, 0.85));
}

void GroundRenderer::updateFish(int tx0, int ty0, int tx1, int ty1, const Rect& seen, double t) {
  // A long pause advances the fish by at most 0.1 s, and a clock that steps back by nothing.
  const double dt = std::clamp(t - lastSeconds_, 0.0, 0.1);
  if (!firstWaterSeconds_) {
    firstWaterSeconds_ = t;
    nextSchoolSeconds_ = t + 2;
  }
  auto depth = [this](double x, double y) { return shoreDepth_.at(x, y); };
  for (School& s : schools_) {
    s.age += dt;
    s.heading += 0.35 * std::sin(0.6 * s.age + s.seed) * dt;
    // Shore depth at a point `ahead` along the heading and `side` across it.
    auto probe = [&](double ahead, double side) {
      const double c = std::cos(s.heading), sn = std::sin(s.heading);
      return depth(s.x + c * ahead - sn * side, s.y + sn * ahead + c * side);
    };
    // Depth is negative in water, so this asks for more than 6 pixels of water at three points
    // ahead and more than 8 under the centre.
    const bool clear =
        probe(22, 0) < -6 && probe(14, 10) < -6 && probe(14, -10) < -6 && depth(s.x, s.y) < -8;
    // Turns one way while still swimming, a full circle in about 0.95 s, until the way ahead is
    // clear.
    if (!clear) s.heading += 6.6 * dt;
    s.x += std::cos(s.heading) * s.speed * dt;
    s.y += std::sin(s.heading) * s.speed * dt;
  }
  std::erase_if(schools_, [](const School& s) { return s.age >= s.life; });
  // While three schools live, the due time stays in the past, so a replacement can spawn in the
  // same update that removes an old one.
  if (t < nextSchoolSeconds_ || schools_.size() >= 3) return;
  // A fully open water tile on screen, its centre deep enough.
  std::vector<const WaterSpan*> open;
  for (int ty = ty0; ty <= ty1; ++ty) {
    for (const WaterSpan& s : water_.rows[ty]) {
      const double cx = s.tx * kTilePx + 8, cy = s.ty * kTilePx + 8;
      const bool onScreen =
          cx >= seen.x && cx < seen.x + seen.w && cy >= seen.y && cy < seen.y + seen.h;
      if (onScreen && s.tx >= tx0 && s.tx <= tx1 && s.x0 == 0 && s.x1 == 15 && s.y0 == 0 &&
          s.y1 == 15) {
        open.push_back(&s);
      }
    }
  }
  if (open.empty()) {
    nextSchoolSeconds_ = t + rng_.uniform(3, 8);
    return;
  }
  const WaterSpan& tile = *open[rng_.below(static_cast<int>(open.size()))];
  const double x = tile.tx * kTilePx + 8, y = tile.ty * kTilePx + 8;
  // The tile drawn by chance may lie too near the shore; another is tried half a second later.
  if (depth(x, y) >= -14) {
    nextSchoolSeconds_ = t + 0.5;
    return;
  }
  School s{x,
           y,
           rng_.uniform(0, 2 * std::numbers::pi),
           rng_.uniform(8, 15),
           0,
           rng_.uniform(9, 17),
           rng_.uniform(0, 100),
           {}};
  // 10 to 18 fish.
  const int count = 10 + rng_.below(9);
  for (int i = 0; i < count; ++i) {
    s.fish.push_back({rng_.uniform(-10, 10), rng_.uniform(-6.5, 6.5), rng_.uniform(0, 6.283)});
  }
  schools_.push_back(std::move(s));
  nextSchoolSeconds_ = t + rng_.uniform(3, 8);
}

void GroundRenderer::drawFish(double t) {
  for (const School& s : schools_) {
    // Fades in over the first 1.5 s and out over the last: with a life of 10, age 0.75 gives 0.5
    // and age 9.7 gives 0.2.
    const double fade = std::clamp(std::min(s.age, s.life - s.age) / 1.5, 0.0, 1.0);
    const Color body = rgb(0x0b2540, 0.72 * fade);
    const double c = std::cos(s.heading), sn = std::sin(s.heading);
    for (const Fish& f : s.fish) {
      const double wiggle = 1.2 * std::sin(t * 9 + f.phase);
      const double x = s.x + c * f.dx - sn * (f.dy + wiggle);
      const double y = s.y + sn * f.dx + c * (f.dy + wiggle);
      // Schools steer by their centre, so single fish can stray into the shallows; those are
      // hidden there.
      if (shoreDepth_.at(x, y) > -5) continue;
      canvas_.save();
      canvas_.translate(x, y);
      canvas_.rotate(s.heading);
      canvas_.fillRect({-2, -0.5, 4, 1}, body);
      canvas_.fillRect({-3, -1, 1, 0.8}, body);  // forked tail
      canvas_.fillRect({-3, 0.2, 1, 0.8}, body);
      // A glint near the head, shown for about 9% of each fish's sine cycle.
      if (std::sin(t * 2.3 + f.phase * 7) > 0.96)
        canvas_.fillRect({1, -0.5, 1, 1}, rgb(0xd6ecff, fade));
      canvas_.restore();
    }
  }
}

void GroundRenderer::draw(const Camera& camera, double seconds) {
  if (!grid_) return;
  const Affine toSurface =
      groundTransform(camera) *
      Affine::translation(-grid_->pixelWidth() / 2.0, -grid_->pixelHeight() / 2.0);
  // Terrain pixels seen through the surface, from its corners, a little widened.
  const double w = camera.surfaceWidth(), h = camera.surfaceHeight();
  const Affine toTerrain = toSurface.inverse();
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  // All four corners count, since under rotation any of them can be the outermost.
  for (const Point corner : {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}}) {
    const Point p = toTerrain.apply(corner);
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // Rounded up, so a partly filled last chunk counts: 640 pixels make 3 chunks.
  const int chunksX = (grid_->pixelWidth() + kChunkPx - 1) / kChunkPx;
  const int chunksY = (grid_->pixelHeight() + kChunkPx - 1) / kChunkPx;
  // floor, not a bare cast: a view wholly left of the map then ends at chunk -1 and gives an empty
  // box, where truncation could give chunk 0.
  auto chunkOf = [](double v) { return static_cast<int>(std::floor(v / kChunkPx)); };
  const int cx0 = std::max(0, chunkOf(x0 - 16)), cx1 = std::min(chunksX - 1, chunkOf(x1 + 16));
  const int cy0 = std::max(0, chunkOf(y0 - 16)), cy1 = std::min(chunksY - 1, chunkOf(y1 + 16));

  canvas_.save();
  canvas_.setTransform(toSurface);
  if (cx0 <= cx1 && cy0 <= cy1) drawChunks(cx0, cy0, cx1, cy1);

  // Moving water over the visible tile box around the camera's tile.
  const double reach =
      std::ceil((std::hypot(w / 2, h / 2) / (camera.zoom() * camera.pitchScale()) + 80) / kTilePx) +
      1;
  const int ctx =
      static_cast<int>(std::floor((camera.camX() + grid_->pixelWidth() / 2.0) / kTilePx));
  const int cty =
      static_cast<int>(std::floor((camera.camY() + grid_->pixelHeight() / 2.0) / kTilePx));
  const int tx0 = std::max(water_.minTx, ctx - static_cast<int>(reach));
  const int tx1 = std::min(water_.maxTx, ctx + static_cast<int>(reach));
  const int ty0 = std::max(water_.minTy, cty - static_cast<int>(reach));
  const int ty1 = std::min(water_.maxTy, cty + static_cast<int>(reach));
  if (!water_.empty() && tx0 <= tx1 && ty0 <= ty1) {
    drawWater(tx0, ty0, tx1, ty1, seconds);
    updateFish(tx0, ty0, tx1, ty1, {x0, y0, x1 - x0, y1 - y0}, seconds);
    drawFish(seconds);
    drawSurf(tx0, ty0, tx1, ty1, seconds);
  }
  // Stored even when no water is in view, so the fish step measures one frame. Schools don't age
  // while no water is in reach.
  lastSeconds_ = seconds;
  canvas_.restore();
}

double GroundRenderer::shoreDepthAt(double x, double z) {
  // Without a map every point counts as land.
  if (!grid_) return 16;
  return shoreDepth_.at(x + grid_->pixelWidth() / 2.0, z + grid_->pixelHeight() / 2.0);
}

}  // namespace tw::render
