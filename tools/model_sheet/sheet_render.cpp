/*
 * Draws sliced models in software and arranges the results on a labelled contact sheet.
 * renderStack turns one stack into one image for a given view. composeSheet measures rows of such
 * images, sizes its grid from the largest block in each column and line, then pastes the cells
 * with blit and prints the labels with drawText. Slices and cells are both blended by over, and no
 * state is kept between calls.
 */
#include "tools/model_sheet/sheet_render.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw::sheet {
namespace {

constexpr int kPad = 6;

// Colours are not premultiplied, so each is weighted by its alpha and divided by the resulting
// alpha. Source 200 at alpha 128 over an opaque 100 gives (25600 + 12700) / 255 = 150.
uint32_t over(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const uint32_t da = dst >> 24;
  const uint32_t outA = sa + da * (255 - sa) / 255;
  if (outA == 0) return 0;
  uint32_t out = outA << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
    const uint32_t c = (s * sa + d * da * (255 - sa) / 255) / outA;
    // outA is rounded down, so the quotient can pass 255: two whites of alpha 1 give 509. Without
    // the clamp it would spill into the next channel.
    out |= std::min<uint32_t>(255, c) << shift;
  }
  return out;
}

}  // namespace

Image renderStack(const models::StackData& stack, const View& view, int* groundY) {
  const double pitch = view.pitchDeg * std::numbers::pi / 180;
  // The floor keeps the later division by pitchScale finite when the camera is nearly level.
  const double pitchScale = std::max(0.35, std::sin(pitch));
  const double lift = view.zoom * std::cos(pitch);  // screen pixels per layer
  const double a = view.headingDeg * std::numbers::pi / 180;
  const double ca = std::cos(a), sa = std::sin(a);
  const double pivotX = std::floor(stack.width / 2.0), pivotY = std::floor(stack.height / 2.0);

  // Room for any heading: the half diagonal around the pivot.
  const double reach =
      std::hypot(std::max(pivotX, stack.width - pivotX), std::max(pivotY, stack.height - pivotY));
  // A 5 x 5 stack has its pivot at 2 and a reach of hypot(3, 3) = 4.24, so zoom 2 gives 9 + 1 = 10
  // and an image 20 wide. The extra pixel leaves a margin for rounding.
  const int half = static_cast<int>(std::ceil(reach * view.zoom)) + 1;
  const int halfH = static_cast<int>(std::ceil(reach * view.zoom * pitchScale)) + 1;
  const int top = static_cast<int>(std::ceil(stack.layerCount() * lift));
  Image img(2 * half, 2 * halfH + top);
  const double cx = half, cy = halfH + top;
  if (groundY) *groundY = static_cast<int>(cy);

  for (int z = 0; z < stack.layerCount(); ++z) {
    const models::StackSlice& slice = stack.slices[z];
    // Rounding keeps oy whole, so every layer samples its slice at the same offsets and edges line
    // up between layers.
    const double oy = cy - std::round(z * lift);
    // Inverse mapping: each screen pixel of the slice's footprint looks up its model pixel.
    for (int sy = static_cast<int>(oy) - halfH; sy <= static_cast<int>(oy) + halfH; ++sy) {
      // For the ground layer the inclusive loop ends one row past the image, which this test
      // drops.
      if (sy < 0 || sy >= img.height) continue;
      const double wz = (sy + 0.5 - oy) / (view.zoom * pitchScale);
      for (int sx = 0; sx < img.width; ++sx) {
        // At heading 90 this gives mx = -wz, so the model's front (+x) is found above the pivot on
        // screen.
        const double wx = (sx + 0.5 - cx) / view.zoom;
        // World offset (wx, wz) back into the model's axes: front along (cos a, -sin a).
        const double mx = wx * ca - wz * sa, my = wx * sa + wz * ca;
        // A plain cast would round -0.4 to column 0 and widen the model's edge; floor gives -1,
        // which lies outside.
        const int px = static_cast<int>(std::floor(mx + pivotX));
        const int py = static_cast<int>(std::floor(my + pivotY));
        if (!slice.contains(px, py)) continue;
        const uint32_t p = slice.at(px, py);
        if ((p >> 24) != 0) img.at(sx, sy) = over(img.at(sx, sy), p);
      }
    }
  }
  return img;
}

// Clipping is per pixel, so x and y may be negative or run past dst.
void blit(Image& dst, const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy) {
    if (y + sy < 0 || y + sy >= dst.height) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      if (x + sx < 0 || x + sx >= dst.width) continue;
      dst.at(x + sx, y + sy) = over(dst.at(x + sx, y + sy), src.at(sx, sy));
    }
  }
}

int textWidth(const std::string& text, int scale) {
  return stb_easy_font_width(const_cast<char*>(text.c_str())) * scale;
}

void drawText(Image& dst, int x, int y, const std::string& text, uint32_t colour, int scale) {
  // The font emits quads: four vertices of (x, y, z, colour) each, 16 bytes per vertex.
  std::vector<char> buffer(text.size() * 300 + 64);
  const int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr,
                                        buffer.data(), static_cast<int>(buffer.size()));
  const auto* v = reinterpret_cast<const float*>(buffer.data());
  for (int q = 0; q < quads; ++q) {
    // A quad is 16 floats; its first vertex starts at 0 and its third, the opposite corner, at 8.
    // The vertex colours are ignored and `colour` overwrites the pixels unblended.
    const float* quad = v + q * 16;
    const int x0 = static_cast<int>(quad[0]) * scale, y0 = static_cast<int>(quad[1]) * scale;
    const int x1 = static_cast<int>(quad[8]) * scale, y1 = static_cast<int>(quad[9]) * scale;
    for (int py = y + y0; py < y + y1; ++py) {
      for (int px = x + x0; px < x + x1; ++px) {
        if (px >= 0 && py >= 0 && px < dst.width && py < dst.height) dst.at(px, py) = colour;
      }
    }
  }
}

namespace {

struct Block {
  int width = 0;   // cells and gaps
  int height = 0;  // tallest cell
};

Block measure(const SheetRow& row, int labelScale) {
  Block b{0, 0};
  for (const Image& cell : row.cells) {
    b.width += cell.width + kPad;
    b.height = std::max(b.height, cell.height);
  }
  // A label longer than its cells widens the block, so it does not run into the next column.
  b.width = std::max(b.width, textWidth(row.label, labelScale) + kPad + 6 * labelScale);
  return b;
}

}  // namespace

Image composeSheet(const std::vector<SheetRow>& rows, uint32_t background, int labelScale,
                   int columns) {
  columns = std::max(1, columns);
  const int labelH = 12 * labelScale;
  // Rounds up: 5 rows in 2 columns need 3 lines. Clamping columns to 1 beforehand avoids dividing
  // by zero.
  const int lines = (static_cast<int>(rows.size()) + columns - 1) / columns;
  std::vector<int> colWidth(columns, 0), lineHeight(lines, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Block b = measure(rows[i], labelScale);
    colWidth[i % columns] = std::max(colWidth[i % columns], b.width);
    lineHeight[i / columns] = std::max(lineHeight[i / columns], b.height);
  }
  int width = kPad, height = kPad;
  for (int w : colWidth) width += w + kPad;
  for (int h : lineHeight) height += h + labelH + kPad;
  Image sheet(width, height, background);

  int y = kPad;
  for (int line = 0; line < lines; ++line) {
    int x = kPad;
    const int h = lineHeight[line];
    for (int col = 0; col < columns; ++col) {
      const size_t i = static_cast<size_t>(line) * columns + col;
      if (i >= rows.size()) break;
      int cx = x;
      for (const Image& cell : rows[i].cells) {
        // Cells stand on the bottom of their line, so a 20 px cell in a 30 px line starts 10 px
        // lower.
        blit(sheet, cell, cx, y + h - cell.height);
        cx += cell.width + kPad;
      }
      const std::string& label = rows[i].label;
      // The black copy, shifted by one font pixel, is a shadow and must be drawn before the white
      // text.
      drawText(sheet, x + labelScale, y + h + 2 + labelScale, label, 0xff000000u, labelScale);
      drawText(sheet, x, y + h + 2, label, 0xffffffffu, labelScale);
      x += colWidth[col] + kPad;
    }
    y += h + labelH + kPad;
  }
  return sheet;
}

}  // namespace tw::sheet
