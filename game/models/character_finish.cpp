/*
 * Turns painted slices into lit voxels, layer by layer, and returns new slices while the input
 * stays untouched. Each solid pixel first settles its colour, then collects a brightness factor
 * from its empty neighbours, and is written back fully opaque with that factor applied.
 */
#include "game/models/character_finish.h"

#include <algorithm>
#include <cmath>

#include "game/models/toolkit.h"

namespace tw::models {

std::vector<Slice> finishCharacterStack(const std::vector<Slice>& slices, int width, int height,
                                        CharacterFinish options) {
  namespace cc = character_colors;
  const int layers = static_cast<int>(slices.size());
  // Voxels: pixels of alpha 250 and above; the rest is dropped.
  const auto solid = [&](int x, int y, int z) {
    return z >= 0 && z < layers && slices[z].alphaAt(x, y) >= 250;
  };
  std::vector<Slice> out;
  out.reserve(layers);
  for (int z = 0; z < layers; ++z) {
    Slice slice(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!solid(x, y, z)) continue;
        // Alpha 250 to 254 becomes 255 here, because the character_colors constants carry full
        // alpha and are compared as whole packed values.
        uint32_t colour = slices[z].at(x, y) | 0xFF000000u;
        if (options.mainSkin && (colour == cc::kNeonTrim)) {
          if (options.lying && z <= 4 && x <= 8 && (y == 10 || y == 14)) {
            colour = cc::kEye;
          } else if (!options.lying && z >= 21) {
            colour = z == 21 && x >= 13 ? cc::kEye : cc::kHair;
          }
        }
        Rgba c = Rgba::fromPacked(colour);
        double k = 1.0;
        // Factors multiply: a voxel open above and at x + 1 gets 1.16 * 1.06 = 1.2296. Layer 0
        // never takes the underside darkening.
        if (!solid(x, y, z + 1)) {
          k *= 1.16;
        } else if (z > 0 && !solid(x, y, z - 1)) {
          k *= 0.78;
        }
        if (!solid(x + 1, y, z)) k *= 1.06;
        if (!solid(x - 1, y, z)) k *= 0.9;
        if (!solid(x, y - 1, z)) k *= 0.92;
        if (!solid(x, y + 1, z)) k *= 1.03;
        // Skin, eyes and white soles keep their colour rather than bloom.
        if (0.3 * c.r + 0.59 * c.g + 0.11 * c.b > 190) k = std::min(k, 1.0);
        if (options.mainSkin && (colour == cc::kJacketBlue || colour == cc::kJacketBlueDark) &&
            (x + y + z) % 4 == 0) {
          k *= 0.86;
        }
        const auto ch = [k](uint8_t v) {
          // The cap comes before the cast: 240 * 1.16 is about 278, which does not fit in a
          // uint8_t.
          return static_cast<uint8_t>(std::min(255.0, std::nearbyint(v * k)));
        };
        slice.at(x, y) = Rgba{ch(c.r), ch(c.g), ch(c.b), 255}.packed();
      }
    }
    out.push_back(std::move(slice));
  }
  return out;
}

}  // namespace tw::models
