// The in-memory sprite-stack model: a pile of equally sized RGBA slices, slice 0 on the ground.
// Pixel (x, y) of slice z is the voxel (x, y, z); x runs along the model's length (fronts face +X),
// y across it. Pure CPU data: collision, roof masks and depth cells read these pixels directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw::models {

// One layer: width x height pixels packed as 0xAABBGGRR (bytes R, G, B, A in memory order).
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
  std::vector<Slice> slices;  // layer 0 first; layerCount() == slices.size()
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
