// Baking a sprite stack into one image on the CPU: the slices of a layer range turned to a
// heading, squashed by the pitch and lifted layer by layer, with depth shading; and the sun
// shadow silhouette of a stack. The results are plain pixels, uploaded once by the drawing side.
#pragma once

#include "game/models/stack.h"
#include "game/render/image_cache.h"
#include "game/render/render_item.h"

namespace tw::render {

// How a stack is projected: the camera's zoom times the item's scale, the pitch scale (vertical
// squash of the ground plane) and the screen lift of one layer.
struct Projection {
  double itemZoom = 3;
  double pitchScale = 1;
  double layerLift = 0;  // layer offset × offset factor; multiplied by itemZoom per layer
};

struct BakeRequest {
  const models::StackData* stack = nullptr;
  int sliceStart = 0;
  int sliceEnd = -1;  // -1: the last layer
  const CropRect* crop = nullptr;
  double headingDeg = 0;  // already quantised
  Projection projection{};
};

// The baked image with the anchor at the pivot of layer 0; an empty image (no pixels) for an
// empty stack or range.
BakedImage bakeStackImage(const BakeRequest& request);

// Cuts the fully transparent rows and columns off the edges of an image baked ahead of play; the
// anchor follows, so the image lands where it did. An image with no opaque pixel is kept.
void trimTransparentMargins(BakedImage& image);

// Depth shading: the brightness of layer i of n (darker towards the ground).
double depthShade(int layer, int layers);

struct SunView {
  double angleDeg = 270;  // sun angle + yaw
  double slant = 0.35;
};
inline constexpr uint32_t kShadowColor = 0xff180a05;  // "#050a18" as 0xAABBGGRR

// The shadow silhouette at zoom 1, anchored at the pivot of layer 0.
BakedImage bakeShadowImage(const models::StackData& stack, double headingDeg, double pitchScale,
                           const SunView& sun);

}  // namespace tw::render
