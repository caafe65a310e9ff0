// Building occlusion: an item standing partly behind a walk-in building's facade is sorted by
// where most of its length lies, not by its centre alone. Each building drawn whole from outside
// registers its footprint in view coordinates; upright items near it are then moved just in
// front of, just behind, or (under a roof) between its wall and roof pieces.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "game/render/render_item.h"

namespace tw::render {

// View coordinates: world pixels relative to the camera, turned by the yaw (y is depth, larger
// is nearer).
struct ViewPoint {
  double x = 0, y = 0;
};

struct Footprint {
  std::array<ViewPoint, 4> corners;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  RenderItem* wall = nullptr;
  RenderItem* roof = nullptr;  // drawn after the walls, when the building has one
  // Whether the roof covers a world point (x, z); unset: no roof mask.
  std::function<bool(double x, double z)> roofCovers;

  // The footprint of a w × h rectangle centred on (cx, cy) in view coordinates, turned by
  // `angleDeg` (entity heading plus yaw).
  static Footprint of(ViewPoint centre, double w, double h, double angleDeg);
  // The depth span of the footprint in column x, when the column meets it.
  bool depthSpan(double x, double& y0, double& y1) const;
};

// An item as the occlusion test sees it: its centre in view coordinates, the direction of its
// length axis on screen (screen heading) and its half length.
struct OccluderProbe {
  ViewPoint centre{};
  double screenAngleDeg = 0;
  double halfLength = 6;
};

enum class Placement { Unchanged, InFront, Behind, UnderRoof };

// Where `probe` stands against `footprint`; the item's key is changed accordingly (and returned).
Placement placeAgainst(const OccluderProbe& probe, double itemElevation, double worldX,
                       double worldZ, const Footprint& footprint, double& key);

// Half the model's width, clamped to [6, 60], times the scale.
double occluderHalfLength(double modelWidth, double scale);

}  // namespace tw::render
