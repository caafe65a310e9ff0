// The in-memory sprite-stack model: a pile of equally sized RGBA slices, slice 0 on the ground.
// Pixel (x, y) of slice z is the voxel (x, y, z); x runs along the model's length (fronts face +X),
// y across it. Pure CPU data: collision, roof masks and depth cells read these pixels directly.
// A model's layers are stored as pooled tiles (see StackSlice): most of a building's layers are a
// thin ring of wall that repeats from layer to layer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw::models {

// An image: width x height pixels packed as 0xAABBGGRR (bytes R, G, B, A in memory order). The
// generators paint layers on these; baked sprites and textures are these too.
struct Slice {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Slice() = default;
  Slice(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t alphaAt(int x, int y) const {
    return contains(x, y) ? static_cast<uint8_t>(at(x, y) >> 24) : 0;
  }
};

// One layer of a model, read-only; reads as the width x height image it was made from. It is kept
// as 8 x 8 tiles: empty tiles are not stored, and the layers of one stack draw their tiles from a
// shared pool in which every distinct tile is stored once, so a stretch of wall repeated on every
// layer costs one tile. Layers with the same pixels share their tile index too.
class StackSlice {
 public:
  static constexpr int kTile = 8;
  static constexpr uint32_t kNoTile = 0xffffffffu;

  int width = 0;
  int height = 0;

  StackSlice() = default;
  // An empty layer of the given size.
  StackSlice(int w, int h) : width(w), height(h) {}
  StackSlice(const Slice& image);  // NOLINT: a painted image converts implicitly

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // 0 outside the layer and wherever nothing was painted.
  uint32_t at(int x, int y) const {
    if (static_cast<unsigned>(x - boxX_) >= static_cast<unsigned>(boxW_) ||
        static_cast<unsigned>(y - boxY_) >= static_cast<unsigned>(boxH_)) {
      return 0;
    }
    const uint32_t t = (*index_)[static_cast<size_t>(y / kTile) * tilesW_ + x / kTile];
    if (t == kNoTile) return 0;
    return (*tiles_)[static_cast<size_t>(t) * kTile * kTile + (y % kTile) * kTile + x % kTile];
  }
  uint8_t alphaAt(int x, int y) const { return static_cast<uint8_t>(at(x, y) >> 24); }

  // The smallest rectangle [boxX, boxX + boxWidth) x [boxY, boxY + boxHeight) holding every
  // non-zero pixel; 0 x 0 when the layer is empty.
  int boxX() const { return boxX_; }
  int boxY() const { return boxY_; }
  int boxWidth() const { return boxW_; }
  int boxHeight() const { return boxH_; }
  bool empty() const { return boxW_ == 0; }

  // The whole width x height image.
  Slice image() const;
  // Same size and the same pixel everywhere.
  bool operator==(const StackSlice& o) const;

  // The storage, for memory accounting: this layer's tile index (one entry per tile, kNoTile for
  // an empty one) and the pool of tiles, kTile * kTile pixels each. Both may be shared.
  const std::vector<uint32_t>* tileIndex() const { return index_.get(); }
  const std::vector<uint32_t>* tilePool() const { return tiles_.get(); }

 private:
  friend class SlicePacker;
  int boxX_ = 0, boxY_ = 0, boxW_ = 0, boxH_ = 0;
  int tilesW_ = 0;
  std::shared_ptr<const std::vector<uint32_t>> index_;
  std::shared_ptr<const std::vector<uint32_t>> tiles_;
};

// Packs painted images into the layers of one stack (or of a stack and its frames), pooling their
// tiles: add every image, then take the layers in the order they were added.
class SlicePacker {
 public:
  SlicePacker();
  ~SlicePacker();
  SlicePacker(const SlicePacker&) = delete;
  SlicePacker& operator=(const SlicePacker&) = delete;

  void add(const Slice& image);
  // The layers added since the last take, in order. The pool stays shared with later layers.
  std::vector<StackSlice> take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The images as the layers of one stack, their tiles pooled.
std::vector<StackSlice> packSlices(const std::vector<Slice>& images);

// Seats of a vehicle.
struct Capacity {
  int total = 0;
  int maxPassengers = 0;
  std::optional<int> prisonerSeats;
  bool operator==(const Capacity&) const = default;
};

// A storey of a walk-in building.
struct Floor {
  std::string name;
  int startLayer = 0;
  int ceilingLayer = 0;
};

struct StackData {
  std::string id;
  std::string name;
  std::string category;  // empty when the generator gave none
  int width = 32;
  int height = 32;
  std::vector<StackSlice> slices;  // layer 0 first; layerCount() == slices.size()
  std::optional<int> roofStartLayer;
  std::optional<int> scanDepth;
  std::optional<Capacity> capacity;
  std::vector<Floor> floors;
  bool isRoad = false;
  std::optional<int> variant;
  // Rotor hub or mast positions in model space, for effects drawn over the model.
  std::optional<int> hubX, hubY, hubZ, mastX, mastY;
  // Alternative poses by frame-set name ("walkFrames", "swimFrames", ...); each frame has the
  // base stack's size and layer count.
  std::map<std::string, std::vector<std::shared_ptr<const StackData>>> frameSets;

  int layerCount() const { return static_cast<int>(slices.size()); }
  bool isAnimated() const { return !frameSets.empty(); }
};

}  // namespace tw::models
