/*
 * Builds a car from voxels in two independent passes over one VoxelBuilder. carShell walks the
 * plan column by column, with inPlan giving the rounded outline, and carGreenhouse stacks rings of
 * glass that shrink upward under a solid roof. Nothing is kept between the calls, so the caller
 * has to make the cabin's layers meet the body's top.
 */
#include "game/models/car_body.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"

namespace tw::models {
namespace {

// Whether plan cell (x, y) lies inside the rectangle with rounded corners.
bool inPlan(const CarShellSpec& s, int x, int y) {
  if (x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1) return false;
  const int c = s.corner;
  if (c <= 0) return true;
  const int cx = x < s.x0 + c ? s.x0 + c : (x > s.x1 - c ? s.x1 - c : x);
  const int cy = y < s.y0 + c ? s.y0 + c : (y > s.y1 - c ? s.y1 - c : y);
  const double dx = x - cx, dy = y - cy;
  // Outside the corner squares dx or dy is 0. With a corner of 2, cell (0, 0) gives 8 and is cut,
  // while (0, 2) gives 4 and stays; without the 0.5 the straight edges would lose their outermost
  // row.
  return dx * dx + dy * dy < c * c + 0.5;
}

}  // namespace

void carShell(VoxelBuilder& b, const CarShellSpec& s) {
  const auto top = [&](int x) { return s.topAt ? s.topAt(x) : s.z0; };
  const auto solid = [&](int x, int y, int z) {
    return inPlan(s, x, y) && z >= s.z0 && z <= top(x);
  };
  for (int x = s.x0; x <= s.x1; ++x) {
    const int t = top(x);
    for (int y = s.y0; y <= s.y1; ++y) {
      if (!inPlan(s, x, y)) continue;
      const bool open = s.openTop && s.openTop(x, y);
      for (int z = s.z0; z <= t; ++z) {
        const bool isTop = z == t;
        if (isTop && open) continue;
        // Only the skin: the floor, the top, and faces that touch the outside.
        const bool skin = z == s.z0 || isTop || !solid(x + 1, y, z) || !solid(x - 1, y, z) ||
                          !solid(x, y + 1, z) || !solid(x, y - 1, z);
        if (!skin) continue;
        const bool side = !solid(x, y + 1, z) || !solid(x, y - 1, z);
        // Only faces open along y count as sides, so arches cut the flanks but not the middle of
        // the nose or tail. The top layer stays as the wing over the wheel.
        if (side && !isTop) {
          // Wheel arches stay open.
          bool arch = false;
          for (const WheelArch& w : s.wheels) {
            if (std::hypot(x - w.cx, z - w.cz) <= w.r + 0.8) arch = true;
          }
          if (arch) continue;
        }
        b.set(x, y, z, s.paint);
      }
    }
  }
}

void carGreenhouse(VoxelBuilder& b, const GreenhouseSpec& s) {
  for (int z = s.z0; z <= s.z1; ++z) {
    const int step = z - s.z0;
    const int rear = static_cast<int>(js::round(s.rearX + s.rakeR * step));
    const int front = static_cast<int>(js::round(s.frontX - s.rakeF * step));
    const int inset = s.tumble > 0 ? step / s.tumble : 0;
    const int y0 = s.y0 + inset, y1 = s.y1 - inset;
    // A cabin that narrows to nothing before z1 ends here and gets no roof.
    if (front < rear || y1 < y0) break;
    if (z == s.z1) {
      b.box(rear, front, y0, y1, z, z, s.roof);
      continue;
    }
    for (int y = y0; y <= y1; ++y) {
      for (int x = rear; x <= front; ++x) {
        const bool edge = x == rear || x == front || y == y0 || y == y1;
        if (!edge) continue;
        const bool corner = (x == rear || x == front) && (y == y0 || y == y1);
        const bool pillar =
            corner || ((y == y0 || y == y1) &&
                       std::find(s.bPillars.begin(), s.bPillars.end(), x) != s.bPillars.end());
        b.set(x, y, z, pillar ? s.pillar : ((x + z) % 5 == 0 ? s.glassBright : s.glass));
      }
    }
  }
}

}  // namespace tw::models
