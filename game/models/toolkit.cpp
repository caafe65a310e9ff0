/*
 * Turns colour strings into pixels and paints hard-edged shapes straight into a Slice. The
 * painters reduce real-valued geometry to whole pixels and store the packed colour over what was
 * there without blending, so the last call wins even with a translucent colour. Pixels outside the
 * slice are dropped, by put for the round shapes and by the loop limits in fillPix.
 */
#include "game/models/toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tw::models {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void put(Slice& s, int x, int y, Rgba c) {
  if (s.contains(x, y)) s.at(x, y) = c.packed();
}

}  // namespace

Rgba hexRgb(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return {0, 0, 0, 255};
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(hex[i + 1]);
    if (v[i] < 0) return {0, 0, 0, 255};
  }
  return {static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
          static_cast<uint8_t>(v[4] * 16 + v[5]), 255};
}

Rgba shadeRgb(Rgba c, double k) {
  const auto ch = [k](uint8_t v) {
    // The clamp comes before the cast because an out-of-range double has no defined uint8_t value:
    // 250 at k = 1.2 gives 300 and is stored as 255.
    return static_cast<uint8_t>(std::clamp(std::floor(v * k), 0.0, 255.0));
  };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

Slice createSliceCanvas(int width, int height) {
  return Slice(width, height);
}

void fillPix(Slice& s, Rgba c, double x, double y, double w, double h) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  // Position and size are floored apart, so x = 1.7 with w = 3.9 stops before 1 + 3 = 4, not
  // before floor(5.6) = 5. A size below 1 paints nothing.
  const int x1 = x0 + static_cast<int>(std::floor(w)), y1 = y0 + static_cast<int>(std::floor(h));
  for (int py = std::max(0, y0); py < std::min(s.height, y1); ++py) {
    for (int px = std::max(0, x0); px < std::min(s.width, x1); ++px) s.at(px, py) = c.packed();
  }
}

void fillCrispCircle(Slice& s, Rgba c, double cx, double cy, double r) {
  const int ri = static_cast<int>(std::floor(r));
  const int icx = static_cast<int>(std::floor(cx)), icy = static_cast<int>(std::floor(cy));
  for (int dy = -ri; dy <= ri; ++dy) {
    const int dxMax =
        static_cast<int>(std::floor(std::sqrt(static_cast<double>(ri * ri - dy * dy))));
    for (int dx = -dxMax; dx <= dxMax; ++dx) put(s, icx + dx, icy + dy, c);
  }
}

void fillCircle(Slice& s, Rgba c, double cx, double cy, double r) {
  const double radius = std::max(1.0, std::floor(r));
  const int x0 = static_cast<int>(std::floor(cx - radius)),
            x1 = static_cast<int>(std::ceil(cx + radius));
  const int y0 = static_cast<int>(std::floor(cy - radius)),
            y1 = static_cast<int>(std::ceil(cy + radius));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Distances run to pixel centres, so a whole-number cx lies on a pixel edge: radius 1 at (4,
      // 4) paints the 2 x 2 block 3..4, where fillCrispCircle paints a plus of five pixels.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= radius * radius) put(s, x, y, c);
    }
  }
}

void drawOrganicClump(Slice& s, double cxIn, double cyIn, double rxIn, double ryIn, Rgba main,
                      Rgba shadow, Rgba light, int seed) {
  const int cx = static_cast<int>(std::floor(cxIn)), cy = static_cast<int>(std::floor(cyIn));
  const int rx = std::max(2, static_cast<int>(std::floor(rxIn)));
  const int ry = std::max(2, static_cast<int>(std::floor(ryIn)));
  for (int dy = -ry; dy <= ry; ++dy) {
    const double factor = 1.0 - static_cast<double>(dy * dy) / (ry * ry + 1.2);
    if (factor <= 0) continue;
    // The remainder lies in -4..4, so jitter is -2..2 and depends on seed and row alone. With seed
    // 5 and rx 9 the middle row gets -2 and half = 7. At its widest, the blob with its fringe
    // pixel reaches rx + 3 from cx.
    const int jitter = std::abs((13 * seed + 7 * dy) % 5) - 2;
    const int half = std::max(1, static_cast<int>(std::floor(rx * std::sqrt(factor))) + jitter);
    const int y = cy + dy;
    for (int x = cx - half; x <= cx + half; ++x) {
      const bool end = x == cx - half || x == cx + half;
      if (end && (3 * x + 5 * y + seed) % 4 == 0) continue;
      Rgba c = main;
      if (dy > 0.35 * ry) {
        c = shadow;
      } else if (dy < -0.25 * ry || (x > cx + 0.3 * rx && dy < 0.2 * ry)) {
        c = light;
      } else if (dy < 0 && (x + y + seed) % 3 == 0) {
        c = light;
      } else if (dy > 0 && (x + y + seed) % 4 == 0) {
        c = shadow;
      }
      put(s, x, y, c);
    }
    if ((dy + seed) % 3 == 0) put(s, cx - half - 1, y, main);
    if ((2 * dy + seed) % 3 == 0) put(s, cx + half + 1, y, light);
  }
}

// Filled at start-up through hexRgb, so static initialisers in other source files must not read
// it: the order between files is not fixed.
const MachinePalette MACHINE_PALETTE = {
    hexRgb("#f2b705"),        hexRgb("#c98f00"), hexRgb("#1d1f22"), hexRgb("#8d969e"),
    hexRgb("#5b636b"),        hexRgb("#202224"), hexRgb("#34373a"), Rgba{120, 170, 200, 170},
    Rgba{200, 235, 255, 190}, hexRgb("#ff8c1a")};

}  // namespace tw::models
