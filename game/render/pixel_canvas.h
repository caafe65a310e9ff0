// Drawing on the CPU into a small RGBA image (a `models::Slice`, 0xAABBGGRR per pixel as the GPU
// upload expects): filled shapes, rings and thick lines with hard pixel edges and straight alpha
// blending, optionally clipped to a circle. The radar and the gauges paint their surfaces with it.
#pragma once

#include <cstdint>
#include <span>

#include "game/models/stack.h"

namespace tw::render {

// Packs a colour; `a` is 0..1.
constexpr uint32_t rgba(int r, int g, int b, double a = 1) {
  const auto alpha = static_cast<uint32_t>(a * 255 + 0.5);
  return (alpha << 24) | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(r);
}
// "#rrggbb" as a constant.
constexpr uint32_t hex(uint32_t rrggbb, double a = 1) {
  return rgba((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF, a);
}

struct PixelPoint {
  double x = 0, y = 0;
};

class PixelCanvas {
 public:
  explicit PixelCanvas(models::Slice& image) : image_(image) {}

  void clear(uint32_t colour = 0);
  // Only pixels whose centre lies inside the circle are touched from now on.
  void clipCircle(double cx, double cy, double r);
  void noClip() { clip_ = false; }

  // Source-over one pixel.
  void blend(int x, int y, uint32_t colour);
  void fillRect(double x, double y, double w, double h, uint32_t colour);
  void strokeRect(double x, double y, double w, double h, uint32_t colour);
  void fillCircle(double cx, double cy, double r, uint32_t colour);
  // A ring of `width` centred on radius r.
  void strokeCircle(double cx, double cy, double r, double width, uint32_t colour);
  void line(double x0, double y0, double x1, double y1, double width, uint32_t colour);
  // Even-odd fill of a closed polygon.
  void fillPolygon(std::span<const PixelPoint> points, uint32_t colour);
  void strokePolygon(std::span<const PixelPoint> points, double width, uint32_t colour);

  int width() const { return image_.width; }
  int height() const { return image_.height; }

 private:
  bool inside(int x, int y) const;
  // The pixel box [x0, x1] x [y0, y1] a shape may touch: the image, narrowed to the clip circle.
  struct Box {
    int x0, y0, x1, y1;
  };
  Box bounds(double left, double top, double right, double bottom) const;

  models::Slice& image_;
  bool clip_ = false;
  double clipX_ = 0, clipY_ = 0, clipR2_ = 0;
};

}  // namespace tw::render
