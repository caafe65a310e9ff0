// The painting toolkit of the model generators: colours, hard-edged rasterisers and the foliage
// blob. Every coordinate is an integer pixel and there is no smoothing, so edges stay crisp.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/models/stack.h"

namespace tw::models {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
  // As stored in a slice: bytes R, G, B, A in memory order.
  uint32_t packed() const {
    return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16) | (uint32_t{a} << 24);
  }
  static Rgba fromPacked(uint32_t p) {
    return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 24)};
  }
};

// "#rrggbb" -> colour; anything malformed gives opaque black.
Rgba hexRgb(std::string_view hex);
// Each channel times k, capped at 255 (alpha kept).
Rgba shadeRgb(Rgba c, double k);

// A new fully transparent slice.
Slice createSliceCanvas(int width, int height);

// Fills the rectangle after flooring all four numbers; clipped to the slice.
void fillPix(Slice& s, Rgba c, double x, double y, double w, double h);
// Hard-edged disc: for every row dy in -r..r (r floored) a run of 2*dxMax + 1 pixels centred on
// cx, dxMax = floor(sqrt(r^2 - dy^2)).
void fillCrispCircle(Slice& s, Rgba c, double cx, double cy, double r);
// Disc of radius max(1, floor r) covering the pixels whose centres lie inside it.
void fillCircle(Slice& s, Rgba c, double cx, double cy, double r);
// A jagged foliage blob with shadow below, light above and to the right, and a ragged fringe.
void drawOrganicClump(Slice& s, double cx, double cy, double rx, double ry, Rgba main, Rgba shadow,
                      Rgba light, int seed);

// Shared colours of the construction machines.
struct MachinePalette {
  Rgba paint, paintDark, black, steel, steelDark, tyre, tread, glass, glassBright, beacon;
};
extern const MachinePalette MACHINE_PALETTE;

}  // namespace tw::models
