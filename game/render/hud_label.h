// A text drawn over an instrument surface by the HUD view (the fonts and the colour emoji live
// there): position in surface pixels, centred on (x, y) unless `anchorLeft`.
#pragma once

#include <cstdint>
#include <string>

namespace tw::render {

struct HudLabel {
  std::string text;
  double x = 0, y = 0;
  uint32_t colour = 0xFFFFFFFF;  // 0xAABBGGRR
  double size = 10;              // px
  bool bold = false;
  bool anchorLeft = false;
  bool operator==(const HudLabel&) const = default;
};

}  // namespace tw::render
