#include "game/render/pixel_canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw::render {

namespace {

int floorInt(double v) {
  return static_cast<int>(std::floor(v));
}
int ceilInt(double v) {
  return static_cast<int>(std::ceil(v));
}

}  // namespace

void PixelCanvas::clear(uint32_t colour) {
  std::fill(image_.pixels.begin(), image_.pixels.end(), colour);
}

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
  const uint32_t outA = a + da * (255 - a) / 255;
  if (outA == 0) {
    dst = 0;
    return;
  }
  uint32_t out = outA << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = (colour >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    const uint32_t c = (s * a + d * da * (255 - a) / 255) / outA;
    out |= std::min<uint32_t>(c, 255) << shift;
  }
  dst = out;
}

void PixelCanvas::fillRect(double x, double y, double w, double h, uint32_t colour) {
  const int x0 = std::max(0, floorInt(x + 0.5)), x1 = std::min(width(), floorInt(x + w + 0.5));
  const int y0 = std::max(0, floorInt(y + 0.5)), y1 = std::min(height(), floorInt(y + h + 0.5));
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) blend(px, py, colour);
  }
}

void PixelCanvas::strokeRect(double x, double y, double w, double h, uint32_t colour) {
  fillRect(x, y, w, 1, colour);
  fillRect(x, y + h - 1, w, 1, colour);
  fillRect(x, y + 1, 1, h - 2, colour);
  fillRect(x + w - 1, y + 1, 1, h - 2, colour);
}

void PixelCanvas::fillCircle(double cx, double cy, double r, uint32_t colour) {
  const int y0 = std::max(0, floorInt(cy - r)), y1 = std::min(height() - 1, ceilInt(cy + r));
  const double r2 = r * r;
  for (int py = y0; py <= y1; ++py) {
    const double dy = py + 0.5 - cy;
    if (dy * dy > r2) continue;
    const double half = std::sqrt(r2 - dy * dy);
    const int x0 = std::max(0, ceilInt(cx - half - 0.5)),
              x1 = std::min(width() - 1, floorInt(cx + half - 0.5));
    for (int px = x0; px <= x1; ++px) blend(px, py, colour);
  }
}

void PixelCanvas::strokeCircle(double cx, double cy, double r, double width, uint32_t colour) {
  const double inner = std::max(0.0, r - width / 2), outer = r + width / 2;
  const double in2 = inner * inner, out2 = outer * outer;
  const int y0 = std::max(0, floorInt(cy - outer)),
            y1 = std::min(height() - 1, ceilInt(cy + outer));
  const int x0 = std::max(0, floorInt(cx - outer)),
            x1 = std::min(this->width() - 1, ceilInt(cx + outer));
  for (int py = y0; py <= y1; ++py) {
    const double dy = py + 0.5 - cy;
    for (int px = x0; px <= x1; ++px) {
      const double dx = px + 0.5 - cx;
      const double d2 = dx * dx + dy * dy;
      if (d2 >= in2 && d2 <= out2) blend(px, py, colour);
    }
  }
}

void PixelCanvas::line(double x0, double y0, double x1, double y1, double width, uint32_t colour) {
  const double half = std::max(0.5, width / 2);
  const int bx0 = std::max(0, floorInt(std::min(x0, x1) - half));
  const int bx1 = std::min(this->width() - 1, ceilInt(std::max(x0, x1) + half));
  const int by0 = std::max(0, floorInt(std::min(y0, y1) - half));
  const int by1 = std::min(height() - 1, ceilInt(std::max(y0, y1) + half));
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  for (int py = by0; py <= by1; ++py) {
    for (int px = bx0; px <= bx1; ++px) {
      const double qx = px + 0.5 - x0, qy = py + 0.5 - y0;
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
  for (int py = std::max(0, floorInt(minY)); py <= std::min(height() - 1, ceilInt(maxY)); ++py) {
    const double y = py + 0.5;
    xs.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const PixelPoint& a = points[i];
      const PixelPoint& b = points[(i + 1) % points.size()];
      if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      for (int px = std::max(0, ceilInt(xs[i] - 0.5));
           px <= std::min(width() - 1, floorInt(xs[i + 1] - 0.5)); ++px) {
        blend(px, py, colour);
      }
    }
  }
}

void PixelCanvas::strokePolygon(std::span<const PixelPoint> points, double width, uint32_t colour) {
  for (size_t i = 0; i < points.size(); ++i) {
    const PixelPoint& a = points[i];
    const PixelPoint& b = points[(i + 1) % points.size()];
    line(a.x, a.y, b.x, b.y, width, colour);
  }
}

}  // namespace tw::render
