// What a model brings to its registration beside its stack: the options a world reads when it
// registers the model (radius, collision, category, seats, scan depth, walk-in storeys, ...).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/models/stack.h"

namespace tw::models {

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
  bool isAmphibious = false;
  bool isBoat = false;
  bool isTank = false;
};

}  // namespace tw::models
