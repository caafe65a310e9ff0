// Car body helpers for the voxel builder: the lower shell (skin only, wheel arches open) and the
// glass cabin on top of it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "game/models/voxel_builder.h"

namespace tw::models {

struct WheelArch {
  double cx = 0;  // wheel centre along the length
  double cz = 0;  // wheel centre height
  double r = 0;
};

struct CarShellSpec {
  int x0 = 0, x1 = 0;  // rear to front
  int y0 = 0, y1 = 0;  // left to right
  int z0 = 0;          // floor layer
  // Top layer of the body at each x (the side profile: bonnet, cabin base, boot).
  std::function<int(int x)> topAt{};
  int corner = 2;  // rounding of the four plan corners
  std::vector<WheelArch> wheels{};
  Paint paint{};
  // Leaves the top open where it answers true (open cockpits, pickup beds).
  std::function<bool(int x, int y)> openTop{};
};

struct GreenhouseSpec {
  double rearX = 0, frontX = 0;  // at the bottom layer
  int y0 = 0, y1 = 0;
  int z0 = 0, z1 = 0;           // first glass layer and the roof layer
  double rakeR = 0;             // the rear moves forward this much per layer
  double rakeF = 0;             // the windscreen moves back this much per layer
  int tumble = 0;               // the sides step in every `tumble` layers (0: never)
  std::vector<int> bPillars{};  // x columns of the B-pillars
  Rgba glass{}, glassBright{}, pillar{}, roof{};
};

void carShell(VoxelBuilder& b, const CarShellSpec& spec);
void carGreenhouse(VoxelBuilder& b, const GreenhouseSpec& spec);

}  // namespace tw::models
