// Props: street furniture, themed scenery, pickups and animated scenery. Each prop is a small
// voxel model painted by one function; the helpers here are the shapes they share (posts, discs,
// cones, balls) and the registration rule of the family.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "game/models/buildings.h"
#include "game/models/catalog.h"
#include "game/models/noise.h"
#include "game/models/toolkit.h"
#include "game/models/voxel_builder.h"

namespace tw::models::props {

using building::CONCRETE;
using building::CONCRETE_DARK;
using building::DARK;
using building::FRAME;
using building::GLASS;
using building::LEAF;
using building::POT;
using building::STEEL;
using building::WHITE;
using building::WOOD;
using building::WOOD_DARK;

// More shared colours of the street.
inline constexpr Rgba LAMP_GLOW{255, 236, 170, 255};
inline constexpr Rgba RED{196, 52, 44, 255};
inline constexpr Rgba YELLOW{232, 190, 48, 255};
inline constexpr Rgba BLUE{52, 102, 178, 255};
inline constexpr Rgba GREEN{58, 130, 72, 255};
inline constexpr Rgba ORANGE{232, 120, 40, 255};
inline constexpr Rgba OLIVE{92, 100, 60, 255};
inline constexpr Rgba OLIVE_DARK{66, 72, 44, 255};
inline constexpr Rgba SAND{214, 190, 140, 255};
inline constexpr Rgba CANVAS{228, 220, 200, 255};
inline constexpr Rgba BLACK{28, 28, 32, 255};
inline constexpr Rgba NEON_CYAN{60, 230, 240, 255};
inline constexpr Rgba NEON_PINK{240, 70, 200, 255};
inline constexpr Rgba STONE{150, 146, 138, 255};
inline constexpr Rgba STONE_DARK{110, 106, 100, 255};
inline constexpr Rgba WATER{80, 150, 210, 200};

using Painter = std::function<void(VoxelBuilder&)>;

struct Prop {
  std::string id;
  std::string name;
  int width = 16, height = 16, layers = 16;
  Painter paint;
  std::optional<bool> collision{};  // default: collides
  std::optional<double> radius{};   // default: a fifth of the larger side, within 1.5 to 6
  std::string category = "props";
};

// The registration rule of props: a fifth of the larger side, between 1.5 and 6.
double propRadius(int width, int height);
void addProp(RecipeList& out, Prop prop);

// An animated prop: `paint` draws frame k of `frames`; frame 0 is also the base pose. The frames
// share one tile pool.
void addAnimatedProp(RecipeList& out, Prop prop, int frames, std::string frameSet,
                     std::function<void(VoxelBuilder&, int frame)> paint);

// Shapes. Discs and cylinders stand upright, centred on (cx, cy) in model pixels.
void cylinder(VoxelBuilder& vb, double cx, double cy, double r, int z0, int z1, const Paint& p);
// A round shape whose radius goes from r0 at z0 to r1 at z1.
void cone(VoxelBuilder& vb, double cx, double cy, double r0, double r1, int z0, int z1,
          const Paint& p);
void ball(VoxelBuilder& vb, double cx, double cy, double cz, double r, const Paint& p);
// A one-voxel-thick ring.
void ring(VoxelBuilder& vb, double cx, double cy, double r, int z0, int z1, const Paint& p);
// Alternating bands along x, y or z ('x', 'y', 'z'), `period` voxels each.
Paint stripes(Rgba a, Rgba b, int period, char axis);
// The base colour with a little repeatable grain.
Paint grain(Rgba base, double amount, int salt = 0);
// An upright post of square section (side 1 or 2) from z0 to z1.
void post(VoxelBuilder& vb, int x, int y, int z0, int z1, const Paint& p, int side = 1);
// A tree in the props' style: trunk and a foliage ball of the given tones.
void propTree(VoxelBuilder& vb, int trunkTop, double canopyR, Rgba leaf, Rgba leafDark, Rgba bark);

void addStreetProps(RecipeList& out);
void addLeisureProps(RecipeList& out);
void addThemedProps(RecipeList& out);

}  // namespace tw::models::props
