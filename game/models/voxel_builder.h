// A dense 3-D grid of colours for building models voxel by voxel, lit and cut into slices on
// output. Index ((z * height) + y) * width + x; every voxel is a packed colour, 0 = empty.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/models/stack.h"
#include "game/models/toolkit.h"

namespace tw::models {

// A colour, or a function of the voxel coordinates giving one (stripes, camouflage, dirt);
// a function may answer nullopt to leave a voxel as it is.
class Paint {
 public:
  using Fn = std::function<std::optional<Rgba>(int x, int y, int z)>;
  Paint() = default;
  Paint(Rgba c) : colour_(c) {}         // NOLINT: colours convert implicitly
  Paint(Fn fn) : fn_(std::move(fn)) {}  // NOLINT
  std::optional<Rgba> at(int x, int y, int z) const { return fn_ ? fn_(x, y, z) : colour_; }
  // Whether every voxel gets the same answer (a plain colour, or nothing).
  bool uniform() const { return !fn_; }

 private:
  std::optional<Rgba> colour_;
  Fn fn_;
};

struct WheelParts {
  Rgba tyre{};
  Rgba tread{};
  Rgba hub{};
  Rgba rim{};
  std::optional<int> outer{};  // the y of the outer face; both faces when absent
  double rimR = 0;             // 0: 0.55 * r
};

struct CabSpec {
  int x0 = 0, x1 = 0;  // rear and front (front at high x)
  int y0 = 0, y1 = 0;
  int z0 = 0, z1 = 0;  // frame layer and roof layer
  Rgba frame{}, roof{}, pillar{}, glass{}, glassBright{};
  int slant = 0;  // the windscreen steps back one voxel every `slant` layers (0: upright)
  std::optional<int> doorX{};
  bool interior = true;
  Rgba floor{40, 40, 44, 255}, seat{60, 44, 36, 255}, steering{25, 25, 28, 255},
      dash{35, 36, 40, 255};
};

class VoxelBuilder {
 public:
  VoxelBuilder(int width, int height, int layers);

  int width() const { return width_; }
  int height() const { return height_; }
  int layers() const { return layers_; }
  bool inside(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < width_ && y < height_ && z < layers_;
  }
  bool filled(int x, int y, int z) const { return inside(x, y, z) && cell(x, y, z) != 0; }
  std::optional<Rgba> get(int x, int y, int z) const;

  // Rounds the coordinates (halves up); an empty colour or a point outside changes nothing.
  void set(double x, double y, double z, const Paint& paint);
  void clear(int x, int y, int z);
  // Inclusive box.
  void box(int x0, int x1, int y0, int y1, int z0, int z1, const Paint& paint);
  // Thick segments: discs of radius r in the segment's plane, extruded over the third axis.
  void beamXZ(double x0, double z0, double x1, double z1, double r, int y0, int y1,
              const Paint& paint);
  void beamXY(double x0, double y0, double x1, double y1, double r, int z0, int z1,
              const Paint& paint);
  // A tyre with its axle along y, treaded over 16 sectors, hub and rim on the outer face.
  void wheel(double cx, double cz, double r, int y0, int y1, const WheelParts& parts);
  // Cylinders along y and along x (the latter with radius and centre height varying with x).
  void drumY(double cx, double cz, double r, int y0, int y1, const Paint& paint);
  void drumX(int x0, int x1, double cy, const std::function<double(int)>& cz,
             const std::function<double(int)>& r, const Paint& paint);
  void cab(const CabSpec& spec);

  // Lets painting above the top layer add the layers it needs, up to `maxLayers` in all, instead
  // of clipping there (a tower on a roof decides its own height).
  void growUpTo(int maxLayers) { maxLayers_ = maxLayers; }
  // Drops the empty layers at the top, keeping at least `minLayers`.
  void trimTop(int minLayers);

  // Lit slices, one per layer: top faces brighter, overhangs darker, silhouettes a touch darker.
  std::vector<Slice> toSlices() const;

 private:
  uint32_t cell(int x, int y, int z) const {
    return cells_[(static_cast<size_t>(z) * height_ + y) * width_ + x];
  }
  uint32_t& cell(int x, int y, int z) {
    return cells_[(static_cast<size_t>(z) * height_ + y) * width_ + x];
  }
  void put(int x, int y, int z, const Paint& paint);
  // Grows to hold layer z where growth is allowed; whether layer z is there now.
  bool reach(int z);

  int width_, height_, layers_;
  int maxLayers_ = 0;
  std::vector<uint32_t> cells_;
};

inline VoxelBuilder createVoxelBuilder(int w, int h, int layers) {
  return {w, h, layers};
}
// Same storage: every voxel is already one packed 32-bit word.
inline VoxelBuilder createPackedVoxelBuilder(int w, int h, int layers) {
  return {w, h, layers};
}

}  // namespace tw::models
