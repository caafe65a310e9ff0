/*
 * Draws filled and outlined shapes into an in-memory image without smoothing their edges. Each
 * shape limits its loops with bounds(), picks pixels by their centres at (x + 0.5, y + 0.5) and
 * writes through blend(), which applies the image edge and the circular clip. Outlined rectangles
 * and polygons are built from fillRect() and line().
 */
#include "game/render/pixel_canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw::render {

namespace {

// Floors before the cast because a bare cast truncates towards zero: -0.5 must give -1, not 0.
int floorInt(double v) {
  return static_cast<int>(std::floor(v));
}
int ceilInt(double v) {
  return static_cast<int>(std::ceil(v));
}

}  // namespace

// Overwrites every pixel, ignoring the clip circle and the colour's alpha.
void PixelCanvas::clear(uint32_t colour) {
  std::fill(image_.pixels.begin(), image_.pixels.end(), colour);
}

// A later call replaces the circle; the two are not intersected.
void PixelCanvas::clipCircle(double cx, double cy, double r) {
  clip_ = true;
  clipX_ = cx;
  clipY_ = cy;
  clipR2_ = r * r;
}

bool PixelCanvas::inside(int x, int y) const {
  if (!image_.contains(x, y)) return false;
  if (!clip_) return true;
  const double dx = x + 0.5 - clipX_, dy = y + 0.5 - clipY_;
  return dx * dx + dy * dy <= clipR2_;
}

// Both ends of the box are inclusive. For a shape outside the image or the clip the first index
// can exceed the last, and the callers' loops then do not run. Rounding outwards may add a pixel,
// which the shape tests drop.
PixelCanvas::Box PixelCanvas::bounds(double left, double top, double right, double bottom) const {
  if (clip_) {
    const double r = std::sqrt(clipR2_);
    left = std::max(left, clipX_ - r), right = std::min(right, clipX_ + r);
    top = std::max(top, clipY_ - r), bottom = std::min(bottom, clipY_ + r);
  }
  return {std::max(0, floorInt(left)), std::max(0, floorInt(top)),
          std::min(width() - 1, ceilInt(right)), std::min(height() - 1, ceilInt(bottom))};
}

void PixelCanvas::blend(int x, int y, uint32_t colour) {
  if (!inside(x, y)) return;
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  uint32_t& dst = image_.at(x, y);
  if (a == 255) {
    dst = colour;
    return;
  }
  const uint32_t da = dst >> 24;
  // Source-over for straight alpha: alpha 128 over an opaque pixel gives 128 + 127 = 255, and a
  // channel of 200 over 100 gives (25600 + 12700) / 255 = 150.
  const uint32_t outA = a + da * (255 - a) / 255;
  if (outA == 0) {
    dst = 0;
    return;
  }
  uint32_t out = outA << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = (colour >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    const uint32_t c = (s * a + d * da * (255 - a) / 255) / outA;
    // The truncated outA can make the quotient too large: white at alpha 1 over white at alpha 1
    // gives 509 / 1. Without the cap it would spill into the neighbouring channel.
    out |= std::min<uint32_t>(c, 255) << shift;
  }
  dst = out;
}

void PixelCanvas::fillRect(double x, double y, double w, double h, uint32_t colour) {
  const Box b = bounds(x, y, x + w, y + h);
  // Rounds both edges the same way, so rectangles sharing an edge neither overlap nor leave a gap:
  // x = 2.4, w = 3 fills columns 2 to 4. The + 1 turns the inclusive box end into an exclusive
  // one.
  const int x0 = std::max(b.x0, floorInt(x + 0.5)), x1 = std::min(b.x1 + 1, floorInt(x + w + 0.5));
  const int y0 = std::max(b.y0, floorInt(y + 0.5)), y1 = std::min(b.y1 + 1, floorInt(y + h + 0.5));
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) blend(px, py, colour);
  }
}

void PixelCanvas::strokeRect(double x, double y, double w, double h, uint32_t colour) {
  fillRect(x, y, w, 1, colour);
  fillRect(x, y + h - 1, w, 1, colour);
  // The sides leave out the top and bottom rows, so from 2 × 2 upwards a translucent colour is not
  // blended twice at the corners.
  fillRect(x, y + 1, 1, h - 2, colour);
  fillRect(x + w - 1, y + 1, 1, h - 2, colour);
}

void PixelCanvas::fillCircle(double cx, double cy, double r, uint32_t colour) {
  const Box b = bounds(cx - r, cy - r, cx + r, cy + r);
  const int y0 = b.y0, y1 = b.y1;
  const double r2 = r * r;
  for (int py = y0; py <= y1; ++py) {
    const double dy = py + 0.5 - cy;
    // Skips rows whose centre lies outside the circle, which also keeps the square root from a
    // negative argument.
    if (dy * dy > r2) continue;
    const double half = std::sqrt(r2 - dy * dy);
    // Solves for the pixel centres within the chord: with cx = cy = 5 and r = 2, row 5 has half =
    // 1.94 and fills columns 3 to 6.
    const int x0 = std::max(b.x0, ceilInt(cx - half - 0.5));
    const int x1 = std::min(b.x1, floorInt(cx + half - 0.5));
    for (int px = x0; px <= x1; ++px) blend(px, py, colour);
  }
}

void PixelCanvas::strokeCircle(double cx, double cy, double r, double width, uint32_t colour) {
  // When the width reaches twice the radius, inner is 0 and the ring becomes a full disc.
  const double inner = std::max(0.0, r - width / 2), outer = r + width / 2;
  const double in2 = inner * inner, out2 = outer * outer;
  const Box b = bounds(cx - outer, cy - outer, cx + outer, cy + outer);
  // Each row: the pixels between the inner and the outer circle, on both sides.
  for (int py = b.y0; py <= b.y1; ++py) {
    const double dy = py + 0.5 - cy, dy2 = dy * dy;
    if (dy2 > out2) continue;
    const double ho = std::sqrt(out2 - dy2);
    // -1 marks a row that does not cross the inner circle and is filled from side to side.
    const double hi = dy2 < in2 ? std::sqrt(in2 - dy2) : -1;
    const int left0 = std::max(b.x0, ceilInt(cx - ho - 0.5));
    const int right1 = std::min(b.x1, floorInt(cx + ho - 0.5));
    if (hi < 0) {
      for (int px = left0; px <= right1; ++px) blend(px, py, colour);
      continue;
    }
    // Inside the inner circle is left alone; its rim (distance == inner) belongs to the ring.
    const int left1 = std::min(right1, floorInt(cx - hi - 0.5));
    const int right0 = std::max(left0, ceilInt(cx + hi - 0.5));
    for (int px = left0; px <= left1; ++px) blend(px, py, colour);
    // Starts after the left part so that a pixel belonging to both is blended once.
    for (int px = std::max(right0, left1 + 1); px <= right1; ++px) blend(px, py, colour);
  }
}

void PixelCanvas::line(double x0, double y0, double x1, double y1, double width, uint32_t colour) {
  // Lines thinner than one pixel are drawn one pixel wide, since a smaller half width could slip
  // between pixel centres.
  const double half = std::max(0.5, width / 2);
  const Box b = bounds(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
                       std::max(y0, y1) + half);
  const int bx0 = b.x0, bx1 = b.x1, by0 = b.y0, by1 = b.y1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  for (int py = by0; py <= by1; ++py) {
    for (int px = bx0; px <= bx1; ++px) {
      const double qx = px + 0.5 - x0, qy = py + 0.5 - y0;
      // The nearest point on the segment, as a fraction of its length. Clamping it rounds the
      // ends, and a segment of zero length becomes a dot.
      const double t = len2 > 0 ? std::clamp((qx * dx + qy * dy) / len2, 0.0, 1.0) : 0.0;
      const double ex = qx - t * dx, ey = qy - t * dy;
      if (ex * ex + ey * ey <= half * half) blend(px, py, colour);
    }
  }
}

void PixelCanvas::fillPolygon(std::span<const PixelPoint> points, uint32_t colour) {
  if (points.size() < 3) return;
  double minY = points[0].y, maxY = points[0].y;
  for (const PixelPoint& p : points) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  std::vector<double> xs;
  const Box box = bounds(0, minY, width(), maxY);
  for (int py = box.y0; py <= box.y1; ++py) {
    const double y = py + 0.5;
    xs.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const PixelPoint& a = points[i];
      const PixelPoint& b = points[(i + 1) % points.size()];
      // The half-open test counts a vertex shared by two edges consistently and passes over
      // horizontal edges, so the division is never by zero. A closed outline thus yields an even
      // number of crossings.
      if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    // Fills between crossings taken in pairs, so areas enclosed twice by a self-crossing outline
    // stay empty.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      for (int px = std::max(box.x0, ceilInt(xs[i] - 0.5));
           px <= std::min(box.x1, floorInt(xs[i + 1] - 0.5)); ++px) {
        blend(px, py, colour);
      }
    }
  }
}

// The last edge returns to the first point, and the round ends of line() fill the corners. No
// points draw nothing; a single one draws a dot.
void PixelCanvas::strokePolygon(std::span<const PixelPoint> points, double width, uint32_t colour) {
  for (size_t i = 0; i < points.size(); ++i) {
    const PixelPoint& a = points[i];
    const PixelPoint& b = points[(i + 1) % points.size()];
    line(a.x, a.y, b.x, b.y, width, colour);
  }
}

}  // namespace tw::render
