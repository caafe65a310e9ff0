/*
 * Tests the emoji path from the image to the glyph: the text mapping, the pixels of the atlas
 * image, and the fonts that setupTheme() builds from both. The tests read the real compiled-in
 * assets, so a missing font or an empty emoji cell fails here. The last test makes its own ImGui
 * context, which setupTheme() needs; the other two do without one.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image.h>

#include "common/asset_table.h"
#include "common/utf8.h"
#include "game/render/emoji_table.h"
#include "game/ui/theme.h"

namespace tw::ui {
namespace {

TEST(EmojiText, MapsKnownEmojiToPrivateUseAndKeepsText) {
  const std::string shown = emojiText("⚡ Taxa de FPS: ILIMITADO 🖥️ ação");
  const auto cps = utf8::decode(shown);
  EXPECT_EQ(cps[0], kEmojiFirstCodePoint + emojiIndex(0x26A1));
  // The variation selector after the monitor is dropped; accents stay.
  EXPECT_EQ(utf8::substr(shown, 1, 24), " Taxa de FPS: ILIMITADO ");
  // One emoji and 24 characters of text come first, so the monitor is at index 25.
  EXPECT_EQ(cps[25], kEmojiFirstCodePoint + emojiIndex(0x1F5A5));
  // Index 26 follows the monitor directly; a kept selector would push the text to 27.
  EXPECT_EQ(utf8::substr(shown, 26), " ação");
  EXPECT_EQ(emojiText("plain"), "plain");
  // Every code point the game shows must fit ImGui's 16-bit characters after mapping.
  for (char32_t cp : cps) EXPECT_LE(cp, 0xFFFFu);
}

TEST(EmojiAtlas, EveryEmojiHasPixels) {
  const auto png = gameAssets().read("/ui/emoji_atlas.png");
  ASSERT_TRUE(png);
  int w = 0, h = 0, n = 0;
  unsigned char* px =
      stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  for (int i = 0; i < kEmojiCount; ++i) {
    const int cx = (i % kEmojiAtlasColumns) * kEmojiCellSize;
    const int cy = (i / kEmojiAtlasColumns) * kEmojiCellSize;
    int opaque = 0;
    for (int y = 0; y < kEmojiCellSize; ++y) {
      // Counts pixels whose alpha byte is above 128, so a blank or nearly transparent cell fails
      // the check below.
      for (int x = 0; x < kEmojiCellSize; ++x) opaque += px[((cy + y) * w + cx + x) * 4 + 3] > 128;
    }
    EXPECT_GT(opaque, 40) << "U+" << std::hex << static_cast<unsigned>(kEmoji[i]);
  }
  stbi_image_free(px);
}

TEST(Theme, BuildsGameFontsWithColourEmojiGlyphs) {
  ImGui::CreateContext();
  ASSERT_TRUE(setupTheme(1.0f));
  for (Font f :
       {Font::Body, Font::BodyLarge, Font::Title, Font::TitleLarge, Font::Mono, Font::Pixel}) {
    ImFont* font = ui::font(f);
    ASSERT_NE(font, nullptr);
    // Lies in the 0x0020 to 0x00FF glyph range; the lookup without fallback returns null for a
    // missing glyph instead of a substitute.
    EXPECT_NE(font->FindGlyphNoFallback(u'ç'), nullptr);
    const ImFontGlyph* g =
        font->FindGlyphNoFallback(static_cast<ImWchar>(kEmojiFirstCodePoint + emojiIndex(0x1F693)));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Colored);
  }
  // 44 against 19 pixels at scale 1: shows that the roles do not all share one fallback size.
  EXPECT_GT(ui::font(Font::TitleLarge)->FontSize, ui::font(Font::Body)->FontSize);
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace tw::ui
