// The type rules of stack drawing: heading steps of the baked images, the props drawn from the
// fixed 8-heading cache, which entities move (and are tested every frame), which models cast no
// shadow or get a shadow bake over budget, and the depth key an upright item sorts by.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/render/render_item.h"

namespace tw::render {

// Heading step, in degrees, of a model's cached images. `drivable` is the world's drivable-set
// membership.
int headingStepFor(std::string_view id, std::string_view category, bool drivable, bool mobile);
// Shadows turn in coarser steps than the body: max(15, min(45, 2 × heading step)).
int shadowStepFor(int headingStep);
// A heading (any real degrees) snapped to the step, in [0, 360).
int quantiseHeading(double degrees, int step);

// Props drawn whole from the static prop cache at 8 fixed headings (the grass-tuft and wild-bush
// variants with them).
bool isStaticFastProp(std::string_view id);
// Every static fast prop id, the variants left out.
std::span<const std::string_view> staticFastPropIds();
// A wild bush is drawn as the variant its position picks ("wild-bush-v<n>").
std::string wildBushVariantId(double x, double z);
// Static images of a wild bush are baked at its scale rounded to 0.1 (0.1 at least), so the
// bushes of a city share a few images.
double wildBushBakeScale(double scale);
// Entities that move and are tested every frame instead of living in the spatial grid.
bool isDynamicType(std::string_view id, std::string_view category, bool vehicleFlag, bool drivable);

// Models that lie flat on the ground (towels, garden beds) and sort under everything upright.
bool isFlatMat(std::string_view id);
// The three aircraft that sort by height and, high up, after everything.
bool isSortedAircraft(std::string_view id);
// Shadow bakes of these models are never deferred by the per-frame bake budget.
bool isShadowPriority(std::string_view id, std::string_view animKey);

struct SortContext {
  // The local player looks at an upper floor: everything low sorts under the storey.
  bool upperFloorView = false;
};

// The depth key of an upright item.
double sortKeyFor(const RenderItem& item, const SortContext& context);

// Items drawn slice by slice from a bake that is not kept: swimmers, items sunk into the ground
// (elevation below -0.2), towed vehicles, motorcycles rolled by more than 0.4°, boats tilted by
// more than 0.3° (driven, or rocking idle on the water), and on desktop stunts tilted by more
// than 6° and aircraft by more than 0.05°. The tilt of an item is the larger of its forward and
// roll lean.
bool drawnSliceBySlice(const RenderItem& item, bool mobile);

// Screen offset of a tilted item's slice at `heightFraction` of its stack, `pitchScale` the
// vertical squash of the ground plane: forward lean along the heading (0.45 px per degree),
// roll across it (0.35 px per degree), at zoom 2.5.
struct SliceShift {
  double x = 0, y = 0;
};
SliceShift tiltShift(const RenderItem& item, double heightFraction, double zoom, double pitchScale);

// How one slice of an item drawn slice by slice shows. A swimmer keeps slices 0-9 under water,
// fades slices 10-13 in (0.08 per slice, at least 0.06) and counts its lean's height from slice
// 14; an item sunk into the ground hides the slices below its depth.
struct TiltedSlice {
  bool visible = true;
  double opacity = 1;
  double heightFraction = 0;
};
TiltedSlice tiltedSlice(const RenderItem& item, int slice, int layers);

// How an idle boat on water moves at a server time in ms, each boat at a phase of its own
// position: it rises and sinks 1.6 layers at 2.2 rad/s, rolls 4.2° at 1.8 rad/s and pitches 2.2°
// at 1.4 rad/s.
struct BoatSway {
  double lift = 0;     // layers
  double roll = 0;     // degrees
  double forward = 0;  // degrees, nose down
};
BoatSway idleBoatSway(double serverTimeMs, double x, double z);

// Spatial grid: square cells of this many world pixels, keyed as one integer.
inline constexpr double kGridCellSize = 320;
int64_t gridCellKey(int cellX, int cellY);

}  // namespace tw::render
