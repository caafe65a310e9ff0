// What a model brings to its registration beside its stack: the options a world reads when it
// registers the model (radius, collision, category, seats, scan depth, walk-in storeys, ...).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/models/stack.h"

namespace tw::models {

// A rectangle of a model's own frame, in pixels from its pivot: x along the model's width, z
// across it (model pixel = width / 2 + x, height / 2 + z), bounds included.
struct AreaRect {
  double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  bool holds(double x, double z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  bool operator==(const AreaRect&) const = default;
};

struct ModelMetadata {
  std::optional<double> radius{};
  std::optional<bool> collision{};
  std::optional<std::string> category{};
  std::optional<Capacity> capacity{};
  std::optional<int> scanDepth{};
  std::optional<double> scanRadius{};
  std::optional<double> walkAreaRadius{};
  std::optional<int> roofStartLayer{};
  std::vector<Floor> floors{};
  // A walk-in building whose plan is not its whole footprint: the rectangles its roof covers
  // (rooms, wings), and the approaches in front of its doors, where a player counts as inside too.
  std::vector<AreaRect> insideArea{};
  std::vector<AreaRect> doorApproaches{};
  bool isAmphibious = false;
  bool isBoat = false;
  bool isTank = false;
};

}  // namespace tw::models
