// Software drawing of sprite stacks for contact sheets: each slice, bottom to top, turned by the
// heading, squashed by the camera pitch and lifted by one layer offset per slice, the way the game
// draws them; then cells laid out in rows with the model id printed under each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/models/stack.h"

namespace tw::sheet {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAABBGGRR, as slices store them

  Image() = default;
  Image(int w, int h, uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct View {
  double headingDeg = 0;  // counter-clockwise on screen, 0 = the model's front points east
  double pitchDeg = 52;   // 90 = straight down
  double zoom = 2;        // sheet pixels per world pixel
};

// The stack drawn on a transparent image just large enough for every heading; the pivot lands on
// the image's horizontal centre, at the ground row returned in `groundY`.
Image renderStack(const models::StackData& stack, const View& view, int* groundY = nullptr);

// Source-over blend of `src` onto `dst` with its top-left corner at (x, y).
void blit(Image& dst, const Image& src, int x, int y);

// Text in the built-in pixel font, `scale` sheet pixels per font pixel.
void drawText(Image& dst, int x, int y, const std::string& text, uint32_t colour, int scale = 1);
int textWidth(const std::string& text, int scale = 1);

struct SheetRow {
  std::string label;
  std::vector<Image> cells;  // one per heading
};

// Models in a grid of `columns` per line; each model's cells side by side with its label under
// them.
Image composeSheet(const std::vector<SheetRow>& rows, uint32_t background, int labelScale = 1,
                   int columns = 1);

}  // namespace tw::sheet
