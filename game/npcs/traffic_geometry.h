// Small plane geometry the traffic code shares: a vehicle's frame (forward and left), headings
// from directions, distances to segments, and the shape of a detour.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/npcs/road_graph.h"

namespace tw::npcs {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = kPi / 180;

// Forward (cos a, -sin a) and left (-sin a, -cos a) at a point.
struct Frame {
  double x = 0, y = 0;
  double fx = 1, fy = 0;
  double lx = 0, ly = -1;
  static Frame at(double x, double y, double headingDeg) {
    const double a = headingDeg * kDeg;
    const double c = std::cos(a), s = std::sin(a);
    return {x, y, c, -s, -s, -c};
  }
  double along(double px, double py) const { return (px - x) * fx + (py - y) * fy; }
  double across(double px, double py) const { return (px - x) * lx + (py - y) * ly; }
};

// The heading of a direction, degrees.
inline double headingOf(double dx, double dy) {
  return std::atan2(-dy, dx) / kDeg;
}

// The signed shortest turn from heading a to heading b, in (-180, 180].
inline double angleDiff(double a, double b) {
  double d = std::fmod(b - a, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

inline double pointSegmentDistance(double px, double py, double ax, double ay, double bx,
                                   double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + dx * t), py - (ay + dy * t));
}

inline double segmentSegmentDistance(double ax, double ay, double bx, double by, double cx,
                                     double cy, double dx, double dy) {
  auto cross = [](double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; };
  const double d1 = cross(bx - ax, by - ay, cx - ax, cy - ay);
  const double d2 = cross(bx - ax, by - ay, dx - ax, dy - ay);
  const double d3 = cross(dx - cx, dy - cy, ax - cx, ay - cy);
  const double d4 = cross(dx - cx, dy - cy, bx - cx, by - cy);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return 0;
  }
  return std::min(
      {pointSegmentDistance(ax, ay, cx, cy, dx, dy), pointSegmentDistance(bx, by, cx, cy, dx, dy),
       pointSegmentDistance(cx, cy, ax, ay, bx, by), pointSegmentDistance(dx, dy, ax, ay, bx, by)});
}

// The detour in the vehicle's own frame, as (along, side) pairs: a curve out to `offset` over
// the entry length min(52, 0.32 length), straight on every 8 px at most, and a curve back to the
// lane at `length`.
inline std::vector<RoutePoint> bypassShape(double offset, double length) {
  const double entry = std::min(52.0, 0.32 * length);
  const double chord = std::hypot(entry, offset);
  const int steps = std::max(6, static_cast<int>(std::ceil((chord + 0.8 * std::abs(offset)) / 8)));
  std::vector<RoutePoint> pts;
  auto cubic = [&](RoutePoint p0, RoutePoint p1, RoutePoint p2, RoutePoint p3, bool skipFirst) {
    for (int i = skipFirst ? 1 : 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      pts.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                     b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
    }
  };
  cubic({0, 0}, {0.7 * entry, 0}, {0.8 * entry, offset}, {entry, offset}, false);
  const double straight = length - 2 * entry;
  const int n = static_cast<int>(std::ceil(straight / 8));
  for (int i = 1; i <= n; ++i) pts.push_back({entry + straight * i / n, offset});
  cubic({length - entry, offset}, {length - 0.8 * entry, offset}, {length - 0.3 * entry, 0},
        {length, 0}, true);
  return pts;
}

}  // namespace tw::npcs
