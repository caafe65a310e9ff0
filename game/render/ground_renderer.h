// The ground under the camera: the terrain painted on worker threads into 256-px chunks, uploaded
// when they come into view and repainted per chunk when tiles change; then the moving water,
// the surf on the beaches and the fish schools, all under the ground transform.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/rng.h"
#include "game/render/canvas.h"
#include "game/render/terrain_painter.h"
#include "game/render/terrain_shore.h"
#include "game/render/terrain_thumbs.h"
#include "game/render/water_index.h"

namespace tw {
class ThreadPool;
}
namespace tw::world {
class WorldMap;
}

namespace tw::render {

class Camera;

// translate(cx, cy) · scale(zoom, zoom × pitch scale) · rotate(−yaw) · translate(−cam):
// world points on the ground plane to surface pixels.
Affine groundTransform(const Camera& camera);

class GroundRenderer {
 public:
  // Without a pool, chunks are painted on the calling thread when first needed.
  GroundRenderer(Canvas& canvas, ThreadPool* painters, Rng& rng);
  ~GroundRenderer();
  GroundRenderer(const GroundRenderer&) = delete;
  GroundRenderer& operator=(const GroundRenderer&) = delete;

  // Repaints everything from the world's tiles and grass tufts (map loaded or resized).
  void refreshFullTerrain(const world::WorldMap& world);
  // Tiles in the inclusive tile box changed: repaint only the chunks they touch.
  void tilesChanged(const world::WorldMap& world, int tx0, int ty0, int tx1, int ty1);
  uint64_t terrainVersion() const { return version_; }

  // Draws the ground for this frame; `seconds` drives the water, surf and fish.
  void draw(const Camera& camera, double seconds);
  // Blocks until every chunk requested so far has been painted (used by the headless runner).
  void finishPainting();

  // Signed distance from the drawn shoreline at a world point: negative in water.
  double shoreDepthAt(double x, double z);

  // Chunks held (painted or on their way); the least recently drawn go beyond kKeptChunks.
  static constexpr size_t kKeptChunks = 64;
  size_t chunkCount() const { return chunks_.size(); }
  // Every chunk painted so far, shrunk (the radar's terrain); kept when chunks are evicted.
  const TerrainThumbs& thumbs() const { return thumbs_; }
  // Terrain pixel (0, 0) in world px: the map's top-left corner.
  double terrainOriginX() const { return grid_ ? -grid_->pixelWidth() / 2.0 : 0; }
  double terrainOriginY() const { return grid_ ? -grid_->pixelHeight() / 2.0 : 0; }

 private:
  struct Chunk {
    Texture texture;
    uint64_t wanted = 1;   // bumped when its tiles change
    uint64_t painted = 0;  // the version its texture shows
    bool pending = false;
    uint64_t lastDrawn = 0;  // the draw call that last showed it
  };
  struct Painted {
    int cx, cy;
    uint64_t version;
    std::shared_ptr<const models::Slice> pixels;
  };
  struct Shared;  // what the workers hand back
  struct Fish;
  struct School;

  void snapshot(const world::WorldMap& world);
  void requestChunk(int cx, int cy, Chunk& chunk);
  void collectPainted();
  void drawChunks(int cx0, int cy0, int cx1, int cy1);
  void evictChunks();
  void drawWater(int tx0, int ty0, int tx1, int ty1, double seconds);
  void drawSurf(int tx0, int ty0, int tx1, int ty1, double seconds);
  // Schools spawn on open water tiles whose centre lies in `seen` (terrain pixels).
  void updateFish(int tx0, int ty0, int tx1, int ty1, const Rect& seen, double seconds);
  void drawFish(double seconds);
  double worldX(int terrainX) const;
  double worldZ(int terrainY) const;

  Canvas& canvas_;
  ThreadPool* painters_;
  Rng& rng_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<const TerrainGrid> grid_;
  std::shared_ptr<const std::vector<TuftStamp>> tufts_;
  WaterIndex water_;
  ShoreDepth shoreDepth_;
  uint64_t version_ = 0;
  uint64_t draws_ = 0;
  std::map<std::pair<int, int>, Chunk> chunks_;
  TerrainThumbs thumbs_;
  Texture waterLayers_[2];
  Texture waterFrames_;  // the 16 overlay frames side by side
  std::vector<School> schools_;
  std::optional<double> firstWaterSeconds_;
  double nextSchoolSeconds_ = 0;
  double lastSeconds_ = 0;
};

}  // namespace tw::render
