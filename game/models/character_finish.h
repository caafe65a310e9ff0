// The finishing pass of painted characters: every opaque pixel becomes a voxel and is re-lit, so
// people read as solid figures at every heading.
#pragma once

#include <vector>

#include "game/models/stack.h"

namespace tw::models {

struct CharacterFinish {
  // The main player skin's extras: shaded jacket blues, and the neon trim turned into eyes and
  // hair from layer 21 up (or into eyes low down when the figure lies down).
  bool mainSkin = false;
  bool lying = false;
};

std::vector<Slice> finishCharacterStack(const std::vector<Slice>& slices, int width, int height,
                                        CharacterFinish options = {});

// Colours the main skin's pass recognises.
namespace character_colors {
inline constexpr uint32_t kJacketBlue = 0xFFB0601E;      // #1e60b0
inline constexpr uint32_t kJacketBlueDark = 0xFF8A4616;  // #16468a
inline constexpr uint32_t kNeonTrim = 0xFFFFF000;        // #00f0ff
inline constexpr uint32_t kEye = 0xFF201A14;             // #141a20
inline constexpr uint32_t kHair = 0xFF1C2A3A;            // #3a2a1c
}  // namespace character_colors

}  // namespace tw::models
