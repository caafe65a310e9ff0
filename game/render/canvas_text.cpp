/*
 * Lays out a UTF-8 string by moving a pen in target pixels, then scales the result back to user
 * units, so text is rasterised at the transform's scale but keeps its size in the layout. FreeType
 * renders a glyph once per font, pixel size and code point; its bitmap is packed into an atlas
 * page and drawn from there with a tint. Emoji skip FreeType and come from a single PNG atlas.
 * Fonts and the emoji atlas load on first use, and a failed load is logged once and not retried.
 */
#include "game/render/canvas_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/asset_table.h"
#include "common/log.h"
#include "common/utf8.h"
#include "game/render/emoji_table.h"

namespace tw::render {

namespace {

constexpr int kPageSize = 1024;
constexpr int kMinPx = 4, kMaxPx = 256;

const char* fontAsset(FontFace face) {
  switch (face) {
    case FontFace::Body:
      return "/fonts/rajdhani-latin-600-normal.woff";
    case FontFace::BodyBold:
      return "/fonts/rajdhani-latin-700-normal.woff";
    case FontFace::Title:
      return "/fonts/orbitron-latin-700-normal.woff";
    case FontFace::Mono:
      return "/fonts/jetbrains-mono-latin-400-normal.woff";
    case FontFace::Pixel:
      return "/fonts/press-start-2p-latin-400-normal.woff";
  }
  return "";
}

// All values are in target pixels. A default glyph, with no page and zero advance, is what gets
// cached when loading fails.
struct Glyph {
  int page = -1;  // -1: nothing to draw (space)
  int x = 0, y = 0, w = 0, h = 0;
  int left = 0, top = 0;  // bitmap offset from the pen on the baseline
  double advance = 0;
};

struct LineMetrics {
  double ascender = 0, height = 0;
};

}  // namespace

struct Canvas::Text::Impl {
  explicit Impl(Canvas& c) : canvas(c) {
    if (FT_Init_FreeType(&library) != 0) {
      // The null library is what face() and the destructor test before calling FreeType.
      library = nullptr;
      log::warn("[Render] FreeType indisponível; textos não serão desenhados");
    }
  }
  ~Impl() {
    // Faces belong to the library, so they are released first. The font bytes are members and
    // outlive this body.
    for (auto& f : faces) {
      if (f.face) FT_Done_Face(f.face);
    }
    if (library) FT_Done_FreeType(library);
  }

  // FreeType reads from the bytes without copying them, so they must stay unchanged for as long as
  // the face is open.
  struct Face {
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
    bool tried = false;
  };

  struct Page {
    std::shared_ptr<models::Slice> pixels = std::make_shared<models::Slice>(kPageSize, kPageSize);
    Texture texture;
    // Glyphs sit side by side on shelves: shelfX is the next free column, shelfY the top of the
    // current shelf and shelfH its tallest glyph so far.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    bool dirty = true;
  };

  FT_Face face(FontFace which, int px) {
    Face& f = faces[static_cast<size_t>(which)];
    if (!f.tried) {
      f.tried = true;
      if (auto bytes = gameAssets().read(fontAsset(which)); bytes && library) {
        f.bytes = std::move(*bytes);
        if (FT_New_Memory_Face(library, f.bytes.data(), static_cast<FT_Long>(f.bytes.size()), 0,
                               &f.face) != 0) {
          f.face = nullptr;
        }
      }
      if (!f.face) log::warn(std::string("[Render] Fonte não carregada: ") + fontAsset(which));
    }
    // The face is shared by all sizes, so the size is set on each call; use the result before
    // asking for the same font at another size. A width of 0 means the same as the height.
    if (f.face) FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(px));
    return f.face;
  }

  LineMetrics metrics(FontFace which, int px) {
    FT_Face ft = face(which, px);
    // Without a font, plausible line proportions keep the layout working, which still matters for
    // emoji.
    if (!ft) return {px * 0.8, px * 1.2};
    // FreeType gives these in 1/64 pixel: 1536 means 24.
    return {ft->size->metrics.ascender / 64.0, ft->size->metrics.height / 64.0};
  }

  // Finds room for a w x h bitmap; returns page index and position.
  std::tuple<int, int, int> allocate(int w, int h) {
    // Only the last page is ever filled; space left on earlier shelves and pages is not used
    // again.
    if (pages.empty()) pages.emplace_back();
    Page* page = &pages.back();
    // The extra 1 leaves an empty texel between glyphs. With shelfX at 950, a glyph 100 wide needs
    // 1051 > 1024 and opens a new shelf below the tallest glyph of this one.
    if (page->shelfX + w + 1 > kPageSize) {
      page->shelfY += page->shelfH + 1;
      page->shelfX = 0;
      page->shelfH = 0;
    }
    if (page->shelfY + h + 1 > kPageSize) {
      pages.emplace_back();
      // Growing the vector may move its pages, so the pointer is taken again.
      page = &pages.back();
    }
    const int x = page->shelfX, y = page->shelfY;
    page->shelfX += w + 1;
    page->shelfH = std::max(page->shelfH, h);
    return {static_cast<int>(pages.size()) - 1, x, y};
  }

  const Glyph& glyph(FontFace which, int px, char32_t cp) {
    const auto key = std::make_tuple(static_cast<int>(which), px, cp);
    // Map nodes do not move, so a returned reference stays valid as more glyphs are added.
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
    Glyph g;
    FT_Face ft = face(which, px);
    if (ft && FT_Load_Char(ft, cp, FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = ft->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.advance = slot->advance.x / 64.0;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
      // A bitmap of page size or more keeps its advance but is not stored, so it takes up room
      // without being drawn. The limit also guarantees that what reaches allocate() fits on a
      // fresh page.
      if (w > 0 && h > 0 && w < kPageSize && h < kPageSize) {
        auto [pageIndex, x, y] = allocate(w, h);
        // Looked up only after allocate(), which may have moved the pages.
        Page& page = pages[pageIndex];
        for (int row = 0; row < h; ++row) {
          for (int col = 0; col < w; ++col) {
            const uint8_t cov = bm.buffer[row * bm.pitch + col];
            // White with the coverage as alpha, so one bitmap serves any text colour through the
            // tint: coverage 128 gives 0x80FFFFFF.
            page.pixels->at(x + col, y + row) = (uint32_t{cov} << 24) | 0x00FFFFFFu;
          }
        }
        page.dirty = true;
        g.page = pageIndex;
        g.x = x, g.y = y, g.w = w, g.h = h;
      }
    }
    return glyphs.emplace(key, g).first->second;
  }

  const Texture& emojiAtlas() {
    if (!emojiTried) {
      emojiTried = true;
      if (const auto png = gameAssets().read("/ui/emoji_atlas.png")) {
        int w = 0, h = 0, channels = 0;
        // The final 4 asks for four channels whatever the file holds, which makes the copy of w *
        // h * 4 bytes right.
        if (unsigned char* data = stbi_load_from_memory(png->data(), static_cast<int>(png->size()),
                                                        &w, &h, &channels, 4)) {
          auto pixels = std::make_shared<models::Slice>(w, h);
          std::memcpy(pixels->pixels.data(), data, static_cast<size_t>(w) * h * 4);
          stbi_image_free(data);
          emoji = canvas.createTexture(std::move(pixels));
        }
      }
      if (!emoji) log::warn("[Render] Atlas de emoji ausente; emoji não serão desenhados");
    }
    return emoji;
  }

  // Uploads the whole page, but only if glyphs were added since the last upload. Several glyphs
  // added by a measure therefore cost one upload at the next draw.
  const Texture& pageTexture(int index) {
    Page& page = pages[index];
    if (page.dirty) {
      canvas.updateTexture(page.texture, page.pixels);
      page.dirty = false;
    }
    return page.texture;
  }

  // Runs `visit(cp, penX, glyph or nullopt for emoji)` over the text, in target pixels.
  template <class Visit>
  double layout(std::string_view utf8, FontFace which, int px, Visit&& visit) {
    double pen = 0;
    for (size_t pos = 0; pos < utf8.size();) {
      // Decoding also moves pos forward; nothing else in the loop does.
      const char32_t cp = utf8::decodeAt(utf8, pos);
      if (cp == 0xFE0F || cp == 0x200D) continue;  // emoji presentation selector and joiner
      if (ui::emojiIndex(cp) >= 0) {
        visit(cp, pen, static_cast<const Glyph*>(nullptr));
        // The emoji is drawn px wide, so at 24 px the pen moves 27.6 and leaves a gap of 3.6.
        pen += px * 1.15;
        continue;
      }
      const Glyph& g = glyph(which, px, cp);
      visit(cp, pen, &g);
      pen += g.advance;
    }
    return pen;
  }

  Canvas& canvas;
  FT_Library library = nullptr;
  std::array<Face, 5> faces;
  std::vector<Page> pages;
  std::map<std::tuple<int, int, char32_t>, Glyph> glyphs;
  Texture emoji;
  bool emojiTried = false;
};

Canvas::Text::Text(Canvas& canvas) : impl_(std::make_unique<Impl>(canvas)) {}
Canvas::Text::~Text() = default;

namespace {

// The pixel size the glyphs get on the target, and the user units per target pixel.
std::pair<int, double> rasterSize(const Canvas& canvas, double px) {
  // The floor keeps a collapsed transform from giving a zero scale.
  const double scale = std::max(1e-6, canvas.transform().linearScale());
  // At 12 px and scale 2 the target is 24 and the unit 0.5. At scale 30 the target stops at 256
  // instead of 360, and the unit 12/256 stretches the glyphs to the full size. The lower limit
  // also keeps the division below away from zero.
  const int target = std::clamp(static_cast<int>(std::lround(px * scale)), kMinPx, kMaxPx);
  return {target, px / target};
}

}  // namespace

double Canvas::Text::measure(std::string_view utf8, const TextStyle& style) {
  const auto [px, unit] = rasterSize(impl_->canvas, style.px);
  // The visitor does nothing, but the walk still rasterises and caches the glyphs that a later
  // draw needs.
  return impl_->layout(utf8, style.face, px, [](char32_t, double, const Glyph*) {}) * unit;
}

void Canvas::Text::draw(std::string_view utf8, Point at, const TextStyle& style) {
  Canvas& canvas = impl_->canvas;
  const auto [px, unit] = rasterSize(canvas, style.px);
  const LineMetrics line = impl_->metrics(style.face, px);
  double x0 = at.x;
  if (style.align != TextAlign::Left) {
    const double width = measure(utf8, style);
    x0 -= style.align == TextAlign::Center ? width / 2 : width;
  }
  // The given point is the top of the line, not the baseline.
  const double baseline = at.y + line.ascender * unit;
  // Centres the emoji in the line: a height of 29 at 24 px puts it 2.5 target pixels down.
  const double emojiTop = at.y + (line.height - px) / 2 * unit;
  impl_->layout(utf8, style.face, px, [&](char32_t cp, double pen, const Glyph* g) {
    const double x = x0 + pen * unit;
    if (!g) {
      const Texture& atlas = impl_->emojiAtlas();
      const int index = ui::emojiIndex(cp);
      const double cell = ui::kEmojiCellSize;
      const Rect src{(index % ui::kEmojiAtlasColumns) * cell,
                     (index / ui::kEmojiAtlasColumns) * cell, cell, cell};
      // White keeps the emoji's own colours; only the style's alpha applies.
      const Color white{255, 255, 255, style.color.a};
      canvas.drawImage(atlas, src, {x, emojiTop, px * unit, px * unit}, white);
      return;
    }
    if (g->page < 0) return;
    // The glyph's top is measured upwards from the baseline while y grows downwards, hence the
    // subtraction.
    canvas.drawImage(
        impl_->pageTexture(g->page), {double(g->x), double(g->y), double(g->w), double(g->h)},
        {x + g->left * unit, baseline - g->top * unit, g->w * unit, g->h * unit}, style.color);
  });
}

}  // namespace tw::render
