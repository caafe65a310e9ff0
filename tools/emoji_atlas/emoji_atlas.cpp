// Bakes the game's emoji into one PNG atlas of 64 x 64 cells (see game/render/emoji_table.h).
//
//   emoji_atlas OUT.png COLOR_FONT [FALLBACK_FONT...]
//
// Each emoji comes from the colour font (bitmap strikes) when it has the glyph, else from the
// first fallback outline font that has it, drawn white so the UI can tint it like text. A glyph no
// font has leaves its cell empty and is reported.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/render/emoji_table.h"

namespace {

using tw::ui::kEmojiCellSize;

struct Rgba {
  std::vector<float> px;  // premultiplied RGBA, w * h * 4
  int w = 0, h = 0;
};

// Reads the rendered glyph bitmap as premultiplied RGBA; grey bitmaps become white with coverage.
Rgba toRgba(const FT_Bitmap& bm) {
  Rgba out;
  out.w = static_cast<int>(bm.width);
  out.h = static_cast<int>(bm.rows);
  out.px.assign(static_cast<size_t>(out.w) * out.h * 4, 0.f);
  for (int y = 0; y < out.h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < out.w; ++x) {
      float* p = &out.px[(static_cast<size_t>(y) * out.w + x) * 4];
      if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {  // already premultiplied
        p[0] = row[x * 4 + 2] / 255.f;
        p[1] = row[x * 4 + 1] / 255.f;
        p[2] = row[x * 4 + 0] / 255.f;
        p[3] = row[x * 4 + 3] / 255.f;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const float a = row[x] / 255.f;
        p[0] = p[1] = p[2] = p[3] = a;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        const float a = (row[x / 8] >> (7 - x % 8)) & 1 ? 1.f : 0.f;
        p[0] = p[1] = p[2] = p[3] = a;
      }
    }
  }
  return out;
}

// Area-averaged fit of src into a cell, keeping its aspect and centring it.
void blitFit(const Rgba& src, std::vector<float>& cell) {
  if (src.w == 0 || src.h == 0) return;
  const int margin = 2;
  const float scale = std::min(1.f, static_cast<float>(kEmojiCellSize - 2 * margin) /
                                        static_cast<float>(std::max(src.w, src.h)));
  const int dw = std::max(1, static_cast<int>(src.w * scale + 0.5f));
  const int dh = std::max(1, static_cast<int>(src.h * scale + 0.5f));
  const int ox = (kEmojiCellSize - dw) / 2, oy = (kEmojiCellSize - dh) / 2;
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      const int sx0 = x * src.w / dw, sx1 = std::max(sx0 + 1, (x + 1) * src.w / dw);
      const int sy0 = y * src.h / dh, sy1 = std::max(sy0 + 1, (y + 1) * src.h / dh);
      float acc[4] = {0, 0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          for (int c = 0; c < 4; ++c)
            acc[c] += src.px[(static_cast<size_t>(sy) * src.w + sx) * 4 + c];
        }
      }
      const float n = static_cast<float>((sx1 - sx0) * (sy1 - sy0));
      float* d = &cell[(static_cast<size_t>(oy + y) * kEmojiCellSize + ox + x) * 4];
      for (int c = 0; c < 4; ++c) d[c] = acc[c] / n;
    }
  }
}

bool renderFrom(FT_Face face, char32_t cp, bool color, std::vector<float>& cell) {
  const FT_UInt index = FT_Get_Char_Index(face, cp);
  if (index == 0) return false;
  const FT_Int32 flags = color ? (FT_LOAD_COLOR | FT_LOAD_RENDER) : FT_LOAD_RENDER;
  if (FT_Load_Glyph(face, index, flags) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return false;
  }
  blitFit(toRgba(face->glyph->bitmap), cell);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: emoji_atlas OUT.png COLOR_FONT [FALLBACK_FONT...]\n");
    return 2;
  }
  FT_Library ft;
  if (FT_Init_FreeType(&ft) != 0) return 1;
  std::vector<FT_Face> faces;
  for (int i = 2; i < argc; ++i) {
    FT_Face face;
    if (FT_New_Face(ft, argv[i], 0, &face) != 0) {
      std::fprintf(stderr, "emoji_atlas: cannot open %s\n", argv[i]);
      if (i == 2) return 1;
      continue;
    }
    if (face->num_fixed_sizes > 0 && !FT_IS_SCALABLE(face)) {
      FT_Select_Size(face, 0);  // colour bitmap fonts have one strike (136 ppem for Noto)
    } else {
      FT_Set_Pixel_Sizes(face, 0, kEmojiCellSize - 8);
    }
    faces.push_back(face);
  }

  const int cols = tw::ui::kEmojiAtlasColumns;
  const int rows = (tw::ui::kEmojiCount + cols - 1) / cols;
  const int width = cols * kEmojiCellSize, height = rows * kEmojiCellSize;
  std::vector<unsigned char> atlas(static_cast<size_t>(width) * height * 4, 0);
  int missing = 0;
  for (int i = 0; i < tw::ui::kEmojiCount; ++i) {
    std::vector<float> cell(static_cast<size_t>(kEmojiCellSize) * kEmojiCellSize * 4, 0.f);
    bool done = false;
    for (size_t f = 0; f < faces.size() && !done; ++f) {
      done = renderFrom(faces[f], tw::ui::kEmoji[i], f == 0, cell);
    }
    if (!done) {
      std::fprintf(stderr, "emoji_atlas: no font has U+%04X\n",
                   static_cast<unsigned>(tw::ui::kEmoji[i]));
      ++missing;
    }
    // Store straight alpha (PNG convention).
    const int cx = (i % cols) * kEmojiCellSize, cy = (i / cols) * kEmojiCellSize;
    for (int y = 0; y < kEmojiCellSize; ++y) {
      for (int x = 0; x < kEmojiCellSize; ++x) {
        const float* s = &cell[(static_cast<size_t>(y) * kEmojiCellSize + x) * 4];
        unsigned char* d = &atlas[(static_cast<size_t>(cy + y) * width + cx + x) * 4];
        const float a = s[3];
        for (int c = 0; c < 3; ++c) {
          d[c] =
              a > 0 ? static_cast<unsigned char>(std::clamp(s[c] / a, 0.f, 1.f) * 255.f + 0.5f) : 0;
        }
        d[3] = static_cast<unsigned char>(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f);
      }
    }
  }
  for (FT_Face face : faces) FT_Done_Face(face);
  FT_Done_FreeType(ft);
  if (!stbi_write_png(argv[1], width, height, 4, atlas.data(), width * 4)) {
    std::fprintf(stderr, "emoji_atlas: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("emoji_atlas: %d emoji (%d missing) -> %s\n", tw::ui::kEmojiCount, missing, argv[1]);
  return 0;
}
