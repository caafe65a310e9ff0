// Text for the canvas: glyphs rasterised by FreeType from the compiled-in fonts into atlas
// pages, and the game's emoji drawn from their colour glyphs.
#pragma once

#include <memory>
#include <string_view>

#include "game/render/canvas.h"

namespace tw::render {

class Canvas::Text {
 public:
  explicit Text(Canvas& canvas);
  ~Text();
  void draw(std::string_view utf8, Point at, const TextStyle& style);
  double measure(std::string_view utf8, const TextStyle& style);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw::render
