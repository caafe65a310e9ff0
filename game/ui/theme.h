// The game's look for every ImGui panel: colours, shapes, the compiled-in fonts (Orbitron,
// Rajdhani, JetBrains Mono, Press Start 2P) and colour emoji. Shared by the launcher and the game.
#pragma once

#include <string>
#include <string_view>

struct ImFont;

namespace tw::ui {

enum class Font {
  Body,        // Rajdhani 600, 18 px: buttons, labels, toasts
  BodyLarge,   // Rajdhani 700, 24 px
  Title,       // Orbitron 700, 22 px: panel titles
  TitleLarge,  // Orbitron 900, 44 px: the launcher logo and PLAY
  Mono,        // JetBrains Mono 400, 15 px: numbers, FPS meter, versions
  Pixel,       // Press Start 2P, 12 px: pixel-art badges
};

// Game palette (RGBA, 0xAABBGGRR as ImGui's IM_COL32 packs it).
namespace color {
inline constexpr unsigned kCyan = 0xFFFFF000;     // #00f0ff
inline constexpr unsigned kMagenta = 0xFF5500FF;  // #ff0055
inline constexpr unsigned kPanel = 0xF01A0F0B;    // #0b0f1a, near opaque
inline constexpr unsigned kText = 0xFFF5EEE6;     // #e6eef5
inline constexpr unsigned kMuted = 0xFFA89A8A;    // #8a9aa8
inline constexpr unsigned kGreen = 0xFF7CE34D;    // #4de37c
inline constexpr unsigned kAmber = 0xFF2EC2FF;    // #ffc22e
inline constexpr unsigned kRed = 0xFF5A4CFF;      // #ff4c5a
}  // namespace color

// Builds the fonts from the compiled-in assets and applies the theme to the current ImGui context.
// scale multiplies every font size (the UI scale). Returns false when a font could not be loaded
// (ImGui's default font is used then; logged).
bool setupTheme(float scale);
ImFont* font(Font which);

// Text with the emoji the game uses mapped to the private-use code points of their colour glyphs
// (ImGui's 16-bit characters cannot address emoji directly). Pass every shown text through it.
std::string emojiText(std::string_view utf8);

}  // namespace tw::ui
