/*
 * Decides whether an item is drawn before, after or between a building's wall and roof pieces by
 * rewriting its sort key. A footprint is turned into view space once; placeAgainst() then samples
 * points along the item's length and compares each with the footprint's depth span in that column.
 */
#include "game/render/occlusion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw::render {

// With 100 × 60 at (10, 20) and 90°, the corner (-50, -30) lands on (-20, 70), and the bounds
// become x -20 to 40, y -30 to 70.
Footprint Footprint::of(ViewPoint c, double w, double h, double angleDeg) {
  const double r = angleDeg * std::numbers::pi / 180;
  const double cs = std::cos(r), sn = std::sin(r);
  Footprint f;
  const double hx = w / 2, hy = h / 2;
  const std::array<ViewPoint, 4> local{{{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}};
  for (size_t i = 0; i < 4; ++i) {
    // The same turn as the images: rotate(−angle) with y pointing down.
    f.corners[i] = {c.x + cs * local[i].x + sn * local[i].y,
                    c.y - sn * local[i].x + cs * local[i].y};
  }
  f.minX = f.maxX = f.corners[0].x;
  f.minY = f.maxY = f.corners[0].y;
  for (const auto& p : f.corners) {
    f.minX = std::min(f.minX, p.x), f.maxX = std::max(f.maxX, p.x);
    f.minY = std::min(f.minY, p.y), f.maxY = std::max(f.maxY, p.y);
  }
  return f;
}

// Intersects the column with all four edges and widens the span over the hits; y0 and y1 stay
// unwritten when it returns false.
bool Footprint::depthSpan(double x, double& y0, double& y1) const {
  bool hit = false;
  for (size_t i = 0; i < 4; ++i) {
    const ViewPoint a = corners[i], b = corners[(i + 1) % 4];
    if ((x < std::min(a.x, b.x)) || (x > std::max(a.x, b.x))) continue;
    // A vertical edge would divide by zero, so it contributes both of its ends instead.
    const double y = a.x == b.x ? std::min(a.y, b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    const double yHi = a.x == b.x ? std::max(a.y, b.y) : y;
    if (!hit) {
      y0 = y, y1 = yHi;
      hit = true;
    } else {
      y0 = std::min(y0, y), y1 = std::max(y1, yHi);
    }
  }
  return hit;
}

double occluderHalfLength(double modelWidth, double scale) {
  return std::clamp(modelWidth / 2, 6.0, 60.0) * scale;
}

Placement placeAgainst(const OccluderProbe& probe, double itemElevation, double worldX,
                       double worldZ, const Footprint& f, double& key) {
  const double reach = probe.halfLength + 8;
  if (probe.centre.x + reach < f.minX || probe.centre.x - reach > f.maxX ||
      probe.centre.y + reach + 40 < f.minY || probe.centre.y - reach - 40 > f.maxY) {
    return Placement::Unchanged;
  }
  const double r = probe.screenAngleDeg * std::numbers::pi / 180;
  const double ax = std::cos(r), ay = -std::sin(r);
  int front = 0, behind = 0, within = 0;
  // Points whose column misses the footprint have no vote. For a probe at (70, 10), 135° and half
  // length 60 against a 100 × 60 building at the origin, only the points at 0.5 and 1 meet it: one
  // within, one behind, hence Behind.
  for (double t : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
    const double px = probe.centre.x + ax * t * probe.halfLength;
    const double py = probe.centre.y + ay * t * probe.halfLength;
    double y0, y1;
    if (!f.depthSpan(px, y0, y1)) continue;
    if (py > y1) ++front;
    if (py < y0) ++behind;
    if (py >= y0 && py <= y1) ++within;
  }
  const double wallKey = f.wall ? f.wall->effectiveDepth : 0;
  const double roofKey = f.roof ? f.roof->effectiveDepth : wallKey;
  if (front > behind) {
    key = std::max(wallKey, roofKey) + 0.01;
    return Placement::InFront;
  }
  if (behind > front) {
    key = std::min(wallKey, roofKey) - 0.01;
    return Placement::Behind;
  }
  // Needs every voting point inside and a roof sorted after the walls; keys 0 and 0.5 give 0.25. A
  // tie between front and behind points leaves the key alone.
  if (within > 0 && front == 0 && behind == 0 && f.roof && roofKey > wallKey &&
      itemElevation < 20 && f.roofCovers && f.roofCovers(worldX, worldZ)) {
    key = (wallKey + roofKey) / 2;
    return Placement::UnderRoof;
  }
  return Placement::Unchanged;
}

}  // namespace tw::render
