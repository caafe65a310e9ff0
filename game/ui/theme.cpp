/*
 * Builds ImGui's font atlas with colour emoji baked into it, and sets the style of the panels.
 * setupTheme() works in a fixed order: it registers the fonts and an empty rectangle per emoji,
 * lets Build() place them, copies the emoji pixels into the finished texture and flags those
 * glyphs as coloured. emojiText() and those glyphs share the code points from kEmojiFirstCodePoint
 * on, in the order of the emoji table. font() hands out the pointers kept in gFonts. A current
 * ImGui context is needed throughout.
 */
#include "game/ui/theme.h"

#include <imgui.h>
#include <imgui_freetype.h>
#include <stb_image.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "common/asset_table.h"
#include "common/log.h"
#include "common/utf8.h"
#include "game/render/emoji_table.h"

namespace tw::ui {
namespace {

struct FontSpec {
  Font role;
  const char* asset;
  float size;
};

// Sizes are before the UI scale. The first entry also becomes ImGui's default font.
constexpr FontSpec kFonts[] = {
    {Font::Body, "/fonts/rajdhani-latin-600-normal.woff", 19.f},
    {Font::BodyLarge, "/fonts/rajdhani-latin-700-normal.woff", 25.f},
    {Font::Title, "/fonts/orbitron-latin-700-normal.woff", 20.f},
    {Font::TitleLarge, "/fonts/orbitron-latin-900-normal.woff", 44.f},
    {Font::Mono, "/fonts/jetbrains-mono-latin-400-normal.woff", 15.f},
    {Font::Pixel, "/fonts/press-start-2p-latin-400-normal.woff", 11.f},
};

// Latin with Portuguese accents, general punctuation (– — … •), euro, trade mark, arrows.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0131, 0x0131, 0x0152, 0x0153,
                                    0x2000, 0x206F, 0x20AC, 0x20AC, 0x2122, 0x2122,
                                    0x2190, 0x2193, 0x2212, 0x2212, 0};

// Parallel to kFonts, index by index. The fonts belong to ImGui's atlas, so the pointers die when
// it is cleared or its context is destroyed.
std::array<ImFont*, std::size(kFonts)> gFonts{};

// Font files must outlive the atlas; ImGui keeps pointers into them.
std::vector<std::vector<uint8_t>>& fontData() {
  static std::vector<std::vector<uint8_t>> data;
  return data;
}

struct EmojiAtlas {
  int width = 0, height = 0;
  // Allocated by stb_image and so released by it. Null means there is no emoji image, and
  // setupTheme() then adds no emoji glyphs.
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

EmojiAtlas loadEmojiAtlas() {
  EmojiAtlas atlas;
  const auto png = gameAssets().read("/ui/emoji_atlas.png");
  if (!png) {
    log::warn("[UI] Atlas de emoji ausente; emoji aparecem como texto");
    return atlas;
  }
  int channels = 0;
  // The last argument forces four channels whatever the file holds, which the 4-byte steps in
  // copyEmoji() rely on; channels only receives the file's own count.
  atlas.pixels.reset(stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &atlas.width,
                                           &atlas.height, &channels, 4));
  if (!atlas.pixels) log::warn("[UI] Atlas de emoji ilegível");
  return atlas;
}

// Box-filtered copy of one atlas cell into a size x size rectangle of the font texture.
void copyEmoji(const EmojiAtlas& atlas, int index, unsigned char* dst, int dstPitch, int size) {
  const int cell = kEmojiCellSize;
  // Cells are numbered row by row: the remainder gives the column and the quotient the row.
  const int cx = (index % kEmojiAtlasColumns) * cell, cy = (index / kEmojiAtlasColumns) * cell;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The source columns this target pixel covers. With a 64 pixel cell and size 20, x = 1 runs
      // from 64/20 = 3 up to, but not including, 128/20 = 6. When the target is larger than the
      // cell the span could be empty, so it is kept at one column or more.
      const int sx0 = x * cell / size, sx1 = std::max(sx0 + 1, (x + 1) * cell / size);
      const int sy0 = y * cell / size, sy1 = std::max(sy0 + 1, (y + 1) * cell / size);
      float acc[4] = {0, 0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          // cx and cy find the cell in the image, sx and sy the pixel in the cell; 4 bytes per
          // pixel.
          const unsigned char* p = atlas.pixels.get() + ((cy + sy) * atlas.width + cx + sx) * 4;
          const float a = p[3] / 255.f;
          for (int c = 0; c < 3; ++c) acc[c] += p[c] * a;  // average premultiplied
          acc[3] += a;
        }
      }
      const float n = static_cast<float>((sx1 - sx0) * (sy1 - sy0));
      unsigned char* d = dst + y * dstPitch + x * 4;
      const float a = acc[3] / n;
      for (int c = 0; c < 3; ++c) {
        // Divides the alpha out again, as the texture holds straight alpha. One opaque pixel of
        // red 255 beside one transparent pixel gives 255 / 2 / 0.5 = 255, so edges thin out
        // without turning dark. A fully transparent box is written as 0 to avoid dividing by zero.
        d[c] = a > 0 ? static_cast<unsigned char>(std::min(255.f, acc[c] / n / a + 0.5f)) : 0;
      }
      d[3] = static_cast<unsigned char>(a * 255.f + 0.5f);
    }
  }
}

void applyColours() {
  ImGuiStyle& style = ImGui::GetStyle();
  // Starts from ImGui's defaults so that a repeated setupTheme() scales fresh sizes, not already
  // scaled ones.
  style = ImGuiStyle();
  style.WindowRounding = 10.f;
  style.ChildRounding = 8.f;
  style.FrameRounding = 6.f;
  style.PopupRounding = 8.f;
  style.GrabRounding = 6.f;
  style.TabRounding = 6.f;
  style.ScrollbarRounding = 8.f;
  style.WindowBorderSize = 1.f;
  style.FrameBorderSize = 1.f;
  style.WindowPadding = ImVec2(18, 16);
  style.FramePadding = ImVec2(12, 7);
  style.ItemSpacing = ImVec2(10, 9);
  style.WindowTitleAlign = ImVec2(0.5f, 0.5f);

  // Channels are given as 0 to 255, but alpha is already 0 to 1.
  auto rgba = [](int r, int g, int b, float a = 1.f) {
    return ImVec4(r / 255.f, g / 255.f, b / 255.f, a);
  };
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = rgba(230, 238, 245);
  c[ImGuiCol_TextDisabled] = rgba(138, 154, 168);
  c[ImGuiCol_WindowBg] = rgba(11, 15, 26, 0.94f);
  c[ImGuiCol_ChildBg] = rgba(18, 24, 40, 0.6f);
  c[ImGuiCol_PopupBg] = rgba(11, 15, 26, 0.97f);
  c[ImGuiCol_Border] = rgba(0, 240, 255, 0.28f);
  c[ImGuiCol_BorderShadow] = rgba(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = rgba(22, 30, 50);
  c[ImGuiCol_FrameBgHovered] = rgba(30, 44, 72);
  c[ImGuiCol_FrameBgActive] = rgba(36, 56, 92);
  c[ImGuiCol_TitleBg] = rgba(11, 15, 26);
  c[ImGuiCol_TitleBgActive] = rgba(14, 22, 40);
  c[ImGuiCol_TitleBgCollapsed] = rgba(11, 15, 26, 0.8f);
  c[ImGuiCol_MenuBarBg] = rgba(14, 20, 34);
  c[ImGuiCol_ScrollbarBg] = rgba(8, 11, 20, 0.6f);
  // Idle, hovered and active use the same cyan and differ only in alpha, as the header, separator
  // and resize grip colours below do.
  c[ImGuiCol_ScrollbarGrab] = rgba(0, 240, 255, 0.35f);
  c[ImGuiCol_ScrollbarGrabHovered] = rgba(0, 240, 255, 0.55f);
  c[ImGuiCol_ScrollbarGrabActive] = rgba(0, 240, 255, 0.75f);
  c[ImGuiCol_CheckMark] = rgba(0, 240, 255);
  c[ImGuiCol_SliderGrab] = rgba(0, 240, 255, 0.8f);
  c[ImGuiCol_SliderGrabActive] = rgba(0, 240, 255);
  c[ImGuiCol_Button] = rgba(24, 36, 60);
  c[ImGuiCol_ButtonHovered] = rgba(0, 150, 175, 0.85f);
  c[ImGuiCol_ButtonActive] = rgba(0, 200, 230);
  c[ImGuiCol_Header] = rgba(0, 240, 255, 0.18f);
  c[ImGuiCol_HeaderHovered] = rgba(0, 240, 255, 0.3f);
  c[ImGuiCol_HeaderActive] = rgba(0, 240, 255, 0.45f);
  c[ImGuiCol_Separator] = rgba(0, 240, 255, 0.22f);
  c[ImGuiCol_SeparatorHovered] = rgba(0, 240, 255, 0.5f);
  c[ImGuiCol_SeparatorActive] = rgba(0, 240, 255, 0.8f);
  c[ImGuiCol_ResizeGrip] = rgba(0, 240, 255, 0.2f);
  c[ImGuiCol_ResizeGripHovered] = rgba(0, 240, 255, 0.5f);
  c[ImGuiCol_ResizeGripActive] = rgba(0, 240, 255, 0.8f);
  c[ImGuiCol_Tab] = rgba(20, 28, 46);
  c[ImGuiCol_TabHovered] = rgba(0, 150, 175);
  c[ImGuiCol_TabActive] = rgba(0, 110, 130);
  c[ImGuiCol_PlotLines] = rgba(0, 240, 255);
  c[ImGuiCol_PlotHistogram] = rgba(255, 0, 85);
  c[ImGuiCol_TextSelectedBg] = rgba(0, 240, 255, 0.3f);
  c[ImGuiCol_NavHighlight] = rgba(0, 240, 255);
  c[ImGuiCol_ModalWindowDimBg] = rgba(2, 4, 10, 0.6f);
}

}  // namespace

bool setupTheme(float scale) {
  ImGuiIO& io = ImGui::GetIO();
  // Must come before fontData() is cleared, as the old atlas still points into those bytes.
  io.Fonts->Clear();
  // The fonts are .woff files, which FreeType can read and ImGui's default stb_truetype builder
  // cannot. Has to be set before Build().
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  fontData().clear();
  // Only saves regrowth: ImGui points at the inner buffers, and these stay in place even when the
  // outer vector moves.
  fontData().reserve(std::size(kFonts));

  const EmojiAtlas emoji = loadEmojiAtlas();
  bool allLoaded = true;
  // An emoji waiting for its pixels: where its rectangle lies is known only after Build(), so the
  // copying is put off until then.
  struct PendingGlyph {
    int rect;
    int emoji;
    int size;
  };
  std::vector<PendingGlyph> pending;

  for (size_t i = 0; i < std::size(kFonts); ++i) {
    const FontSpec& spec = kFonts[i];
    const float size = spec.size * scale;
    auto bytes = gameAssets().read(spec.asset);
    ImFont* font = nullptr;
    if (bytes) {
      fontData().push_back(std::move(*bytes));
      auto& data = fontData().back();
      ImFontConfig config;
      // The bytes belong to fontData(); with ImGui's default of true the atlas would free them
      // too.
      config.FontDataOwnedByAtlas = false;
      config.OversampleH = 1;
      // Skips the 7 characters of "/fonts/", leaving the bare file name as the font's label;
      // snprintf cuts it to fit.
      std::snprintf(config.Name, sizeof config.Name, "%s", spec.asset + 7);
      font = io.Fonts->AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), size,
                                            &config, kGlyphRanges);
    }
    // Puts ImGui's built-in font at the same size in this role, so the other steps can go on with
    // a valid pointer.
    if (!font) {
      log::warn(std::string("[UI] Fonte não carregada: ") + spec.asset);
      allLoaded = false;
      ImFontConfig config;
      config.SizePixels = size;
      font = io.Fonts->AddFontDefault(&config);
    }
    gFonts[i] = font;
    if (emoji.pixels) {
      // 92% of the font size, rounded. At scale 1 the 19 pixel body font gets 17 pixel emoji,
      // since 17.48 rounds to 17.
      const int glyph = static_cast<int>(size * 0.92f + 0.5f);
      for (int e = 0; e < kEmojiCount; ++e) {
        const auto cp = static_cast<ImWchar>(kEmojiFirstCodePoint + e);
        // A custom glyph belongs to one font, so each font gets its own set in its own size. The
        // advance leaves 2 scaled pixels beside the image: 17 + 2 = 19 for the body font at scale
        // 1. The vertical offset centres the image and lowers it by 4% of the size.
        const int rect = io.Fonts->AddCustomRectFontGlyph(
            font, cp, glyph, glyph, static_cast<float>(glyph) + 2.f * scale,
            ImVec2(scale, (size - glyph) * 0.5f + size * 0.04f));
        pending.push_back({rect, e, glyph});
      }
    }
  }
  io.FontDefault = gFonts[0];

  if (!io.Fonts->Build()) {
    log::error("[UI] Falha ao montar o atlas de fontes");
    return false;
  }
  unsigned char* tex = nullptr;
  int texW = 0, texH = 0;
  // The RGBA form is needed because the alpha-only one cannot hold colours. The buffer belongs to
  // the atlas, so what is written here is what a renderer uploads afterwards; setupTheme() has to
  // run before that upload.
  io.Fonts->GetTexDataAsRGBA32(&tex, &texW, &texH);
  for (const auto& p : pending) {
    const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(p.rect);
    // Y full rows plus X pixels, at 4 bytes each, is the rectangle's top left corner.
    copyEmoji(emoji, p.emoji, tex + (r->Y * texW + r->X) * 4, texW * 4, p.size);
  }
  // Colour glyphs keep their colours whatever the text colour (only alpha is taken from it).
  for (ImFont* font : gFonts) {
    // Without an emoji image the loop ends at once, as no glyphs were added.
    for (int e = 0; e < kEmojiCount && emoji.pixels; ++e) {
      // The lookup gives a const glyph, or null when the font has none; the flag can be set only
      // by casting the const away.
      if (auto* g = const_cast<ImFontGlyph*>(
              font->FindGlyphNoFallback(static_cast<ImWchar>(kEmojiFirstCodePoint + e)))) {
        g->Colored = 1;
      }
    }
  }
  applyColours();
  // Has to follow applyColours(), which would reset the scaled sizes.
  ImGui::GetStyle().ScaleAllSizes(scale);
  return allLoaded;
}

// Falls back to ImGui's current font when the role has no font yet, for instance before
// setupTheme() has run.
ImFont* font(Font which) {
  for (size_t i = 0; i < std::size(kFonts); ++i) {
    if (kFonts[i].role == which && gFonts[i]) return gFonts[i];
  }
  return ImGui::GetFont();
}

std::string emojiText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // There is no step in the loop header: decodeAt() moves pos past the character it reads.
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = utf8::decodeAt(text, pos);
    if (cp == 0xFE0F || cp == 0xFE0E) continue;  // presentation selectors: the glyph decides
    const int index = emojiIndex(cp);
    // Emoji in the table become the first private code point plus their index; any other character
    // is written back unchanged.
    utf8::append(out, index >= 0 ? kEmojiFirstCodePoint + static_cast<char32_t>(index) : cp);
  }
  return out;
}

}  // namespace tw::ui
