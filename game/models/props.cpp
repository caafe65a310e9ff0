/*
 * Turns prop descriptions into model recipes and supplies the shapes and paints for drawing them.
 * Registering a prop works out its metadata at once but defers the painting: the recipe holds a
 * closure that owns the prop and, when run, paints a voxel grid and turns its slices into a stack.
 * The shape helpers write cells into the builder they are given, taking each cell's colour from a
 * Paint that may depend on position.
 */
#include "game/models/props.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tw::models {
namespace props {

// A fifth of the longer side, held between 1.5 and 6: a 24 x 16 prop gets 4.8, a 40-wide one gets
// 6.
double propRadius(int width, int height) {
  return std::max(1.5, std::min(6.0, std::max(width, height) * 0.2));
}

namespace {

ModelMetadata metadataOf(const Prop& p) {
  ModelMetadata meta;
  meta.category = p.category;
  meta.collision = p.collision.value_or(true);
  meta.radius = p.radius.value_or(propRadius(p.width, p.height));
  return meta;
}

}  // namespace

void addProp(RecipeList& out, Prop prop) {
  // Must come before the push below, whose closure moves prop away.
  const ModelMetadata meta = metadataOf(prop);
  out.push_back({prop.id, meta, [p = std::move(prop)] {
                   VoxelBuilder vb(p.width, p.height, p.layers);
                   p.paint(vb);
                   return std::shared_ptr<const StackData>(
                       makeStack(p.id, p.name, p.category, vb.toSlices()));
                 }});
}

// The paint argument draws every frame; prop.paint is not called here. frames must be at least 1,
// since the base stack is created in the pass for frame 0.
void addAnimatedProp(RecipeList& out, Prop prop, int frames, std::string frameSet,
                     std::function<void(VoxelBuilder&, int frame)> paint) {
  const ModelMetadata meta = metadataOf(prop);
  out.push_back({prop.id, meta, [p = std::move(prop), frames, set = std::move(frameSet), paint] {
                   SlicePacker packer;
                   std::vector<std::shared_ptr<const StackData>> poses;
                   std::shared_ptr<StackData> base;
                   for (int k = 0; k < frames; ++k) {
                     VoxelBuilder vb(p.width, p.height, p.layers);
                     paint(vb, k);
                     for (const Slice& s : vb.toSlices()) packer.add(s);
                     // The stack is made without slices, so its size and packed slices are filled
                     // in by hand.
                     auto pose = makeStack(p.id, p.name, p.category, {});
                     pose->width = p.width;
                     pose->height = p.height;
                     pose->slices = packer.take();
                     // A copy, so the frame set hangs on the base alone and frame 0 does not end
                     // up holding itself.
                     if (k == 0) base = std::make_shared<StackData>(*pose);
                     poses.push_back(std::move(pose));
                   }
                   base->frameSets[set] = std::move(poses);
                   return std::shared_ptr<const StackData>(std::move(base));
                 }});
}

void cylinder(VoxelBuilder& vb, double cx, double cy, double r, int z0, int z1, const Paint& p) {
  cone(vb, cx, cy, r, r, z0, z1, p);
}

// Both end layers are included. The radius runs evenly from r0 to r1: 4 to 2 over layers 0 to 4
// gives 3.5 at layer 1. A single layer uses r0, which avoids dividing by zero.
void cone(VoxelBuilder& vb, double cx, double cy, double r0, double r1, int z0, int z1,
          const Paint& p) {
  for (int z = z0; z <= z1; ++z) {
    const double r = z1 == z0 ? r0 : r0 + (r1 - r0) * (z - z0) / (z1 - z0);
    const int xa = static_cast<int>(std::floor(cx - r)), xb = static_cast<int>(std::ceil(cx + r));
    const int ya = static_cast<int>(std::floor(cy - r)), yb = static_cast<int>(std::ceil(cy + r));
    for (int y = ya; y <= yb; ++y) {
      for (int x = xa; x <= xb; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // Measured from the cell's centre, with 0.25 of slack to round out small discs: at r = 1.5
        // a cell offset by (0.5, 1.5) has a squared distance of 2.5 and just fits.
        if (dx * dx + dy * dy <= r * r + 0.25) vb.set(x, y, z, p);
      }
    }
  }
}

void ball(VoxelBuilder& vb, double cx, double cy, double cz, double r, const Paint& p) {
  const int ri = static_cast<int>(std::ceil(r));
  for (int z = static_cast<int>(cz) - ri; z <= static_cast<int>(cz) + ri; ++z) {
    for (int y = static_cast<int>(cy) - ri; y <= static_cast<int>(cy) + ri; ++y) {
      for (int x = static_cast<int>(cx) - ri; x <= static_cast<int>(cx) + ri; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, dz = z + 0.5 - cz;
        if (dx * dx + dy * dy + dz * dz <= r * r + 0.25) vb.set(x, y, z, p);
      }
    }
  }
}

// An open band about 1.2 cells thick: r = 4 keeps distances above 3.3 and up to 4.5, hence the
// extra cell of search range.
void ring(VoxelBuilder& vb, double cx, double cy, double r, int z0, int z1, const Paint& p) {
  for (int z = z0; z <= z1; ++z) {
    const int ri = static_cast<int>(std::ceil(r)) + 1;
    for (int y = static_cast<int>(cy) - ri; y <= static_cast<int>(cy) + ri; ++y) {
      for (int x = static_cast<int>(cx) - ri; x <= static_cast<int>(cx) + ri; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= r + 0.5 && d > r - 0.7) vb.set(x, y, z, p);
      }
    }
  }
}

// With period 2, cells 0 and 1 take a, 2 and 3 take b. Any axis other than 'x' or 'y' means z.
Paint stripes(Rgba a, Rgba b, int period, char axis) {
  return Paint::Fn([=](int x, int y, int z) -> std::optional<Rgba> {
    const int v = axis == 'x' ? x : axis == 'y' ? y : z;
    return (v / std::max(1, period)) % 2 == 0 ? a : b;
  });
}

// Five brightness steps from 1 - amount to 1 + amount; 0.1 gives 0.9, 0.95, 1, 1.05 and 1.1. The
// salt shifts the noise so that equal colours can differ in pattern.
Paint grain(Rgba base, double amount, int salt) {
  return Paint::Fn([=](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = hashNoise(x + salt * 131, y, z);
    return shadeRgb(base, 1 - amount + 2 * amount * static_cast<double>(h % 5) / 4);
  });
}

void post(VoxelBuilder& vb, int x, int y, int z0, int z1, const Paint& p, int side) {
  vb.box(x, x + side - 1, y, y + side - 1, z0, z1, p);
}

void propTree(VoxelBuilder& vb, int trunkTop, double canopyR, Rgba leaf, Rgba leafDark, Rgba bark) {
  const double cx = vb.width() / 2.0, cy = vb.height() / 2.0;
  cylinder(vb, cx, cy, 1.6, 0, trunkTop, grain(bark, 0.1, 3));
  // Sinks the canopy over the trunk's top: trunkTop 10 and radius 5 put the centre at 14 and the
  // underside near 9.
  const double cz = trunkTop + canopyR * 0.8;
  // Depends only on the cell and the main ball's height, so the three overlapping balls agree on
  // gaps, and the dark underside ends at one level across the crown.
  const Paint leaves = Paint::Fn([=](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = hashNoise(x, y, z);
    if (h % 9 == 0) return std::nullopt;
    return z < cz - canopyR * 0.3 || h % 4 == 0 ? leafDark : leaf;
  });
  ball(vb, cx, cy, cz, canopyR, leaves);
  ball(vb, cx + canopyR * 0.45, cy - canopyR * 0.3, cz + canopyR * 0.35, canopyR * 0.6, leaves);
  ball(vb, cx - canopyR * 0.5, cy + canopyR * 0.35, cz + canopyR * 0.1, canopyR * 0.65, leaves);
}

}  // namespace props

void addPropModels(RecipeList& out) {
  props::addStreetProps(out);
  props::addLeisureProps(out);
  props::addThemedProps(out);
}

}  // namespace tw::models
