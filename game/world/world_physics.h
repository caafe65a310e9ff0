// Records of the world's physics queries (the queries themselves are WorldMap members).
// Heights are in slice layers; positions in world px.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::world {

struct Entity;

// Per-model maps read from the slices, stack width x height bytes, row by row.
struct ModelCollision {
  int width = 0;
  int height = 0;
  int scanDepth = 0;
  std::vector<uint8_t> stepHeightMap;     // highest solid layer + 1 among layers 0-3 (0 = none)
  std::vector<uint8_t> solidObstacleMap;  // 1 where solid in a layer from 4 to the scan depth
  std::vector<uint8_t> minObstacleMap;    // lowest such layer, 255 where none
  std::vector<uint8_t> maxObstacleMap;    // highest such layer, 0 where none
};

// Every voxel of a model as one bit; index = layer * width * height + row * width + column.
class VoxelGrid {
 public:
  VoxelGrid(int width, int height, int layers)
      : width_(width),
        height_(height),
        layers_(layers),
        bits_((static_cast<size_t>(width) * height * layers + 63) / 64, 0) {}
  int width() const { return width_; }
  int height() const { return height_; }
  int layers() const { return layers_; }
  bool solid(int x, int y, int z) const {
    if (x < 0 || y < 0 || z < 0 || x >= width_ || y >= height_ || z >= layers_) return false;
    const size_t i = (static_cast<size_t>(z) * height_ + y) * width_ + x;
    return (bits_[i >> 6] >> (i & 63)) & 1;
  }
  void set(int x, int y, int z) {
    const size_t i = (static_cast<size_t>(z) * height_ + y) * width_ + x;
    bits_[i >> 6] |= uint64_t{1} << (i & 63);
  }
  // Highest solid layer of a column, or -1.
  int topLayer(int x, int y) const {
    for (int z = layers_ - 1; z >= 0; --z) {
      if (solid(x, y, z)) return z;
    }
    return -1;
  }

 private:
  int width_, height_, layers_;
  std::vector<uint64_t> bits_;
};

// Everything the queries derive from one model, built lazily and kept with its registry entry.
struct ModelPhysics {
  bool collisionBuilt = false;
  std::optional<ModelCollision> collision;
  std::optional<VoxelGrid> voxels;
  std::vector<uint16_t> topHeight;  // highest solid layer + 1 per column; empty until built
  bool topBuilt = false;
};

struct VoxelHit {
  bool hit = true;
  std::string entityId{};  // empty for a ground hit
  std::string entityType{};
  double worldX = 0, worldY = 0, worldZ = 0;
  bool isTop = false;
  int layerZ = 0;
};

struct TopSurface {
  double z = 0;
  const Entity* entity = nullptr;
};

// How many top-height maps one call may build (a per-frame allowance).
struct BuildBudget {
  int builds = 0;
};

struct PhysicsResult {
  bool isBlocked = false;
  double elevation = 0;        // highest reachable surface under the body
  double structureHeight = 0;  // highest top of any nearby collidable
  double normalX = 0;          // summed push-out directions, not normalised
  double normalZ = 0;
  bool blocked() const { return isBlocked; }
};

struct PhysicsQuery {
  double x = 0;
  double z = 0;
  double playerRadius = 1.2;
  // "character", "vehicle", "bullet" or the driven vehicle's type id.
  std::string_view playerMode = "character";
  double pixelScale = 1.0;
  std::string_view ignoreEntityId = {};
  double currentElevation = 0;
  std::optional<double> entityHeightLayers = std::nullopt;
};

// A body the world does not own (a traffic car, a pedestrian) as the body query sees it.
struct MovingBody {
  std::string id;
  std::string type;
  double x = 0, z = 0, angle = 0, scale = 1;
  bool isDestroyed = false;
  bool visible = true;
  bool isAvailable = true;
};

}  // namespace tw::world
