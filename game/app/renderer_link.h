// What GameApp asks of the world renderer, which belongs to the client: the shadows setting and
// the size of the baked images for the frame profile. The game scene answers for its renderer;
// without one (headless) there are no shadows and nothing is baked.
#pragma once

#include <cstddef>

namespace tw::game {

class RendererLink {
 public:
  virtual ~RendererLink() = default;

  virtual bool shadowsEnabled() const = 0;
  // Flips the shadows; the renderer keeps the choice between runs.
  virtual void toggleShadows() = 0;
  // Entries of the sprite cache, and the estimated bytes (width x height x 4) of the baked images.
  virtual size_t spriteImageCount() const = 0;
  virtual size_t bakedImageBytes() const = 0;
};

}  // namespace tw::game
