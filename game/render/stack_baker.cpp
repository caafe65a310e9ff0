/*
 * Paints the layers of a sprite stack onto one pixel image on the CPU, lowest layer first. For
 * each layer opaqueBounds finds the box worth drawing, and SliceMap turns it, places it relative
 * to the anchor and hands its visible pixels to a callback, which blends them or lays down flat
 * shadow colour. Image sizes come from the stack's diagonal and leave room for any heading.
 * cropToBox and trimTransparentMargins cut the image down afterwards and move the anchor by the
 * same amount.
 */
#include "game/render/stack_baker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"

namespace tw::render {
namespace {

constexpr double kDepthShading = 0.25;

struct Bounds {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < x0 || y1 < y0; }
};

// The box of the layer's visible pixels within the crop; none lie outside the layer's box of
// non-zero pixels.
Bounds opaqueBounds(const models::StackSlice& s, const CropRect* crop) {
  Bounds b{s.width, s.height, -1, -1};
  int cx0 = s.boxX(), cy0 = s.boxY();
  int cx1 = s.boxX() + s.boxWidth(), cy1 = s.boxY() + s.boxHeight();
  if (crop) {
    cx0 = std::max(cx0, crop->sx), cy0 = std::max(cy0, crop->sy);
    cx1 = std::min(cx1, crop->sx + crop->sw), cy1 = std::min(cy1, crop->sy + crop->sh);
  }
  for (int y = cy0; y < cy1; ++y) {
    for (int x = cx0; x < cx1; ++x) {
      if (s.at(x, y) >> 24) {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
      }
    }
  }
  return b;
}

// Scales the three colour channels and leaves alpha alone. k must lie in 0 to 1, because a channel
// rounded past 255 would spill into its neighbour's bits.
uint32_t shade(uint32_t p, double k) {
  const auto ch = [&](int shift) {
    return static_cast<uint32_t>(std::lround(((p >> shift) & 0xff) * k)) << shift;
  };
  return (p & 0xff000000u) | ch(0) | ch(8) | ch(16);
}

// Straight-alpha source-over of one pixel.
void blend(uint32_t& dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  // An untouched destination takes the source as it is. That also leaves da above 0 further down,
  // so the division by oa can't hit zero.
  if (sa == 255 || (dst >> 24) == 0) {
    dst = src;
    return;
  }
  if (sa == 0) return;
  const double a = sa / 255.0, da = (dst >> 24) / 255.0;
  // Source alpha 51 over an opaque pixel gives a = 0.2 and oa = 1, so a channel of 200 over 100
  // becomes 200 · 0.2 + 100 · 0.8 = 120.
  const double oa = a + da * (1 - a);
  uint32_t out = static_cast<uint32_t>(std::lround(oa * 255)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const double s = (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
    out |= static_cast<uint32_t>(std::lround((s * a + d * da * (1 - a)) / oa)) << shift;
  }
  dst = out;
}

// Maps model pixels of one slice to image pixels: p' = origin + M · (p − centre).
struct SliceMap {
  double m00, m01, m10, m11;  // image = M · model
  double i00, i01, i10, i11;  // model = M⁻¹ · image
  double ox, oy;              // image position of the slice centre
  double cx, cy;              // slice centre in model pixels

  // Computes both matrices once, so that draw only has to multiply. The determinant works out to
  // sx · sy, so neither scale may be 0. The centre is floored: a slice 3 wide turns about model x
  // = 1.
  SliceMap(double headingDeg, double sx, double sy, double originX, double originY, int w, int h)
      : ox(originX), oy(originY), cx(std::floor(w / 2.0)), cy(std::floor(h / 2.0)) {
    const double r = headingDeg * std::numbers::pi / 180;
    const double c = std::cos(r), s = std::sin(r);
    // scale(sx, sy) · rotate(−heading)
    m00 = sx * c;
    m01 = sx * s;
    // Image y grows downwards, hence the minus: at heading 90 a model step of +1 in x moves sy
    // pixels up the image.
    m10 = -sy * s;
    m11 = sy * c;
    const double det = m00 * m11 - m01 * m10;
    i00 = m11 / det;
    i01 = -m01 / det;
    i10 = -m10 / det;
    i11 = m00 / det;
  }
  void toImage(double u, double v, double& x, double& y) const {
    x = ox + m00 * (u - cx) + m01 * (v - cy);
    y = oy + m10 * (u - cx) + m11 * (v - cy);
  }
  // Draws the model rectangle `b` (inclusive) of the slice into `out`, sampling nearest.
  template <class Put>
  void draw(const models::StackSlice& slice, const Bounds& b, models::Slice& out, Put put) const {
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (double u : {double(b.x0), b.x1 + 1.0}) {
      for (double v : {double(b.y0), b.y1 + 1.0}) {
        double x, y;
        toImage(u, v, x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(out.width - 1, static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(out.height - 1, static_cast<int>(std::ceil(maxY)));
    // Walks image pixels and looks each one up in the model; walking model pixels instead would
    // leave gaps at zooms above 1. The 0.5 samples at the pixel's centre.
    for (int y = y0; y <= y1; ++y) {
      const double dy = y + 0.5 - oy;
      for (int x = x0; x <= x1; ++x) {
        const double dx = x + 0.5 - ox;
        const int u = static_cast<int>(std::floor(i00 * dx + i01 * dy + cx));
        const int v = static_cast<int>(std::floor(i10 * dx + i11 * dy + cy));
        // The walked box is the upright box around a turned rectangle, so parts of it miss the
        // model. This test drops them and keeps pixels beyond the crop out.
        if (u < b.x0 || u > b.x1 || v < b.y0 || v > b.y1) continue;
        const uint32_t p = slice.at(u, v);
        if (p >> 24) put(out.at(x, y), p);
      }
    }
  }
};

// Trims the image to the box of the crop's turned corners, with the layers' reach and 2 px.
void cropToBox(BakedImage& image, const BakeRequest& r, const SliceMap& ground, int lastLayer) {
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  // Upper layers are shifted up the image, so only the top edge needs this reach; the corners are
  // taken at ground level.
  const double reach = (lastLayer + 1) * r.projection.layerLift * r.projection.itemZoom;
  for (double u : {double(r.crop->sx), double(r.crop->sx + r.crop->sw)}) {
    for (double v : {double(r.crop->sy), double(r.crop->sy + r.crop->sh)}) {
      double x, y;
      ground.toImage(u, v, x, y);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y - reach), maxY = std::max(maxY, y);
    }
  }
  const models::Slice& src = *image.pixels;
  const int x0 = std::clamp(static_cast<int>(std::floor(minX)) - 2, 0, src.width);
  const int y0 = std::clamp(static_cast<int>(std::floor(minY)) - 2, 0, src.height);
  const int x1 = std::clamp(static_cast<int>(std::ceil(maxX)) + 2, x0, src.width);
  const int y1 = std::clamp(static_cast<int>(std::ceil(maxY)) + 2, y0, src.height);
  auto cut = std::make_shared<models::Slice>(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) {
    std::copy_n(&src.pixels[static_cast<size_t>(y) * src.width + x0], x1 - x0,
                &cut->pixels[static_cast<size_t>(y - y0) * cut->width]);
  }
  image.pixels = std::move(cut);
  image.anchorX -= x0;
  image.anchorY -= y0;
}

}  // namespace

// Runs from 0.85 at layer 0 to 1 at the top, rising faster near the ground. Of 3 layers the middle
// one gets 0.85 + 0.15 · 0.5^0.85, about 0.93. The early return avoids dividing by 0 for a single
// layer.
double depthShade(int layer, int layers) {
  if (layers <= 1) return 1;
  const double b = 1 - 0.6 * kDepthShading;
  return b + (1 - b) * std::pow(static_cast<double>(layer) / (layers - 1), 0.85);
}

BakedImage bakeStackImage(const BakeRequest& r) {
  const models::StackData& stack = *r.stack;
  const int layers = stack.layerCount();
  const int first = std::max(0, r.sliceStart);
  const int last = std::min(layers - 1, r.sliceEnd < 0 ? layers - 1 : r.sliceEnd);
  if (layers == 0 || first > last || stack.width <= 0 || stack.height <= 0) return {};

  const Projection& pr = r.projection;
  // No turned layer reaches further than the diagonal, so the size doesn't depend on the heading.
  // A 3 × 1 stack of 3 layers at zoom 1, pitch 1 and lift 2 gives diag 4, halfW and halfH 6 and
  // top 6, hence 20 × 26 pixels with the anchor at (10, 16).
  const double diag = std::ceil(std::hypot(stack.width, stack.height));
  const double halfW = std::ceil(diag / 2 * pr.itemZoom) + 4;
  const double halfH = std::ceil(diag / 2 * pr.itemZoom * pr.pitchScale) + 4;
  const double top = std::ceil(layers * pr.layerLift * pr.itemZoom);
  BakedImage image;
  image.anchorX = static_cast<int>(std::ceil(halfW + 4));
  image.anchorY = static_cast<int>(std::ceil(top + halfH + 4));
  auto pixels = std::make_shared<models::Slice>(static_cast<int>(std::ceil(2 * halfW + 8)),
                                                static_cast<int>(std::ceil(top + 2 * halfH + 8)));

  const bool shaded = !r.crop && layers > 1;
  // Upper layers must come later to cover the lower ones. i counts from the bottom of the whole
  // stack, so a partial range keeps its usual lift.
  for (int i = first; i <= last; ++i) {
    const models::StackSlice& slice = stack.slices[i];
    const Bounds b = opaqueBounds(slice, r.crop);
    if (b.empty()) continue;
    const double lift = js::round(-i * pr.layerLift * pr.itemZoom);
    const SliceMap map(r.headingDeg, pr.itemZoom, pr.itemZoom * pr.pitchScale, image.anchorX,
                       image.anchorY + lift, slice.width, slice.height);
    const double k = shaded ? depthShade(i, layers) : 1;
    if (k < 0.98) {
      map.draw(slice, b, *pixels, [k](uint32_t& d, uint32_t s) { blend(d, shade(s, k)); });
    } else {
      map.draw(slice, b, *pixels, [](uint32_t& d, uint32_t s) { blend(d, s); });
    }
  }
  image.pixels = std::move(pixels);
  if (r.crop) {
    const SliceMap ground(r.headingDeg, pr.itemZoom, pr.itemZoom * pr.pitchScale, image.anchorX,
                          image.anchorY, stack.width, stack.height);
    cropToBox(image, r, ground, last);
  }
  return image;
}

// Slides each layer along the sun direction in proportion to its index; together they form the
// silhouette. At 180° and slant 1, layer 9 lands 9 pixels left of layer 0.
BakedImage bakeShadowImage(const models::StackData& stack, double headingDeg, double pitchScale,
                           const SunView& sun) {
  const int layers = stack.layerCount();
  if (layers == 0 || stack.width <= 0 || stack.height <= 0) return {};
  const double sigma = sun.angleDeg * std::numbers::pi / 180;
  const double dx = std::cos(sigma) * sun.slant, dy = -std::sin(sigma) * sun.slant;
  const double diag = std::ceil(std::hypot(stack.width, stack.height));
  // reachY leaves out pitchScale, though the layers move by i * pitchScale * dy, so the room
  // suffices while pitchScale is at most 1.
  const double reachX = std::ceil(std::abs(layers * dx)), reachY = std::ceil(std::abs(layers * dy));
  const double half = std::ceil(diag / 2) + 2;
  BakedImage image;
  image.anchorX = static_cast<int>(half + reachX);
  image.anchorY = static_cast<int>(half + reachY);
  auto pixels = std::make_shared<models::Slice>(static_cast<int>(2 * (half + reachX)),
                                                static_cast<int>(2 * (half + reachY)));
  for (int i = 0; i < layers; ++i) {
    const models::StackSlice& slice = stack.slices[i];
    const Bounds b = opaqueBounds(slice, nullptr);
    if (b.empty()) continue;
    const SliceMap map(headingDeg, 1, pitchScale, image.anchorX + js::round(i * dx),
                       image.anchorY + js::round(i * pitchScale * dy), slice.width, slice.height);
    // Overwriting instead of blending keeps overlapping layers at one even shade.
    map.draw(slice, b, *pixels, [](uint32_t& d, uint32_t) { d = kShadowColor; });
  }
  image.pixels = std::move(pixels);
  return image;
}

void trimTransparentMargins(BakedImage& image) {
  if (!image.pixels) return;
  const models::Slice& p = *image.pixels;
  int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if ((p.at(x, y) >> 24) == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0 || (x0 == 0 && y0 == 0 && x1 == p.width - 1 && y1 == p.height - 1)) return;
  auto trimmed = std::make_shared<models::Slice>(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y) {
    const auto row = p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width + x0;
    std::copy_n(row, trimmed->width, &trimmed->at(0, y - y0));
  }
  image.pixels = std::move(trimmed);
  image.anchorX -= x0;
  image.anchorY -= y0;
  // A texture made from the old pixels wouldn't match the new size.
  image.texture.reset();
}

}  // namespace tw::render
