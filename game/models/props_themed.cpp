// Themed scenery: the military training ground, the farm, towers, camping, the film set, the
// building site, the alien crash site, the cemetery, the festival grounds and the plot markers.
#include <cmath>
#include <numbers>

#include "game/models/props.h"

namespace tw::models::props {
namespace {

// The fourth component is alpha. 255 is opaque, while the saucer's dome uses 190 and the
// containment pod's tank 150 to let what is behind them show.
constexpr Rgba KHAKI{176, 160, 112, 255};
constexpr Rgba SANDBAG{190, 172, 126, 255};
constexpr Rgba WHEAT{222, 186, 92, 255};
constexpr Rgba WHEAT_DARK{180, 142, 64, 255};
constexpr Rgba ALIEN_GREEN{120, 240, 140, 255};
constexpr Rgba UFO_METAL{170, 180, 190, 255};
constexpr Rgba MOSS{92, 110, 70, 255};
constexpr Rgba IRON{46, 46, 52, 255};
constexpr Rgba CREAM{240, 230, 200, 255};

// The battens at x 0, 6, 12 and so on share y 3 to 6 with the plank wall, so they must be painted
// after it or the grain would cover them.
void assaultCourseWall(VoxelBuilder& vb) {
  vb.box(0, 47, 3, 6, 0, 19, grain(WOOD, 0.1, 5));
  for (int x = 0; x < 48; x += 6) vb.box(x, x, 3, 6, 0, 19, WOOD_DARK);
  for (int x : {2, 44}) post(vb, x, 0, 0, 12, WOOD_DARK, 2), post(vb, x, 8, 0, 12, WOOD_DARK, 2);
  vb.box(0, 47, 2, 7, 20, 20, WOOD_DARK);
}

void crawlWire(VoxelBuilder& vb) {
  for (int x = 2; x < 48; x += 11)
    for (int y : {2, 21}) post(vb, x, y, 0, 6, WOOD_DARK);
  // The strands run at y 2, 5, 8 up to 20, at z 5, one voxel below the post tops. A dark voxel at
  // each x divisible by 3 reads as a barb.
  for (int y = 2; y <= 21; y += 3)
    vb.box(0, 47, y, y, 5, 5, Paint::Fn([](int x, int, int) -> std::optional<Rgba> {
             return x % 3 ? std::optional<Rgba>(STEEL) : std::optional<Rgba>(DARK);
           }));
  // Laid last, so the dirt also replaces the z 0 voxels of the posts.
  vb.box(0, 47, 0, 23, 0, 0, grain(hexRgb("#6d5a40"), 0.15));
}

// Sandbags along a path: each bag a rounded pillow, rows offset by half a bag.
void sandbagPath(VoxelBuilder& vb, const std::function<bool(int x, int y)>& inside) {
  for (int z = 0; z < 10; ++z) {
    const int row = z / 3;
    for (int y = 0; y < vb.height(); ++y) {
      for (int x = 0; x < vb.width(); ++x) {
        if (!inside(x, y)) continue;
        // A course is three layers high, and its third layer (z % 3 == 2) is a dark horizontal
        // seam. Upright seams repeat every 6 voxels and shift by 3 per course: at y 1, the lowest
        // course has one at x 5 and the next course at x 2. Using x + y lets the same formula work
        // for runs along either axis.
        const bool seam = (x + y + row * 3) % 6 == 0 || z % 3 == 2;
        // The call to value() needs grain to give a colour at the voxel; an empty result would
        // throw.
        vb.set(x, y, z, seam ? shadeRgb(SANDBAG, 0.82) : grain(SANDBAG, 0.05).at(x, y, z).value());
      }
    }
  }
}

void assignSandbags(RecipeList& out) {
  addProp(out, {"sandbags-straight", "Sacos de areia", 32, 10, 10, [](VoxelBuilder& vb) {
                  sandbagPath(vb, [](int, int y) { return y >= 1 && y <= 8; });
                }});
  addProp(out, {"sandbags-corner", "Sacos de areia em canto", 24, 24, 10, [](VoxelBuilder& vb) {
                  // The two strips are joined with "or", so the square where they cross is filled
                  // once and its seams continue through the corner.
                  sandbagPath(
                      vb, [](int x, int y) { return (y >= 1 && y <= 8) || (x >= 1 && x <= 8); });
                }});
  addProp(out, {"sandbags-curved", "Sacos de areia em curva", 32, 20, 10, [](VoxelBuilder& vb) {
                  sandbagPath(vb, [](int x, int y) {
                    // The arc's centre lies outside the grid, at y 22 against a depth of 20, so
                    // only the near part of the ring is drawn. At x 16 the bags cover y 3 to 10;
                    // at y 19 they cover only the two ends of the curve.
                    const double d = std::hypot(x - 16, y - 22);
                    return d >= 12 && d <= 19;
                  });
                }});
}

void tacticalDummy(VoxelBuilder& vb) {
  post(vb, 5, 5, 0, 10, WOOD_DARK, 2);
  vb.box(3, 8, 3, 8, 11, 18, stripes(KHAKI, shadeRgb(KHAKI, 0.85), 2, 'z'));
  vb.box(4, 7, 1, 10, 15, 16, KHAKI);
  ball(vb, 6, 6, 21, 2.6, KHAKI);
  // Painted after the torso because it recolours voxels on the torso's x 8 face.
  vb.box(8, 8, 5, 6, 13, 16, RED);  // the target
}

void tacticalRadar(VoxelBuilder& vb) {
  vb.box(6, 25, 6, 25, 0, 9, OLIVE);
  vb.box(6, 25, 6, 25, 10, 10, OLIVE_DARK);
  cylinder(vb, 16, 16, 2, 11, 20, STEEL);
  for (int y = 4; y <= 27; ++y) {
    // The dish is a parabola across y, built from one-voxel-thick upright strips. Near the middle
    // t is almost 0 and x is 16; at y 4 or 27, t is about 0.96 and 3 * t * t rounds to 3, giving x
    // 19. It does not curve along z.
    const double t = (y - 15.5) / 12;
    const int x = 16 + static_cast<int>(std::lround(3 * t * t));
    vb.box(x, x, y, y, 20, 36, Paint::Fn([](int, int yy, int z) -> std::optional<Rgba> {
             return (yy + z) % 4 ? OLIVE_DARK : STEEL;
           }));
  }
}

// Grows stalk columns inside a one-voxel bare margin. Rows at multiples of 6 stay empty, leaving
// strips five voxels wide between the furrows.
void wheatField(VoxelBuilder& vb) {
  for (int y = 1; y < vb.height() - 1; ++y) {
    for (int x = 1; x < vb.width() - 1; ++x) {
      if (y % 6 == 0) continue;  // furrows
      const uint32_t h = hashNoise(x, y, 11);
      // The top layer is z 3, 4 or 5, which is why the recipe needs a height of 6. The two lowest
      // layers are dark, and only the topmost voxel has the full wheat colour.
      const int top = 3 + static_cast<int>(h % 3);
      for (int z = 0; z <= top; ++z)
        vb.set(x, y, z, z < 2 ? WHEAT_DARK : z == top ? WHEAT : shadeRgb(WHEAT, 0.92));
    }
  }
}

void diskHarrow(VoxelBuilder& vb) {
  vb.box(0, 11, 14, 15, 5, 6, RED);  // hitch
  vb.box(10, 13, 2, 27, 6, 7, RED);
  vb.box(24, 27, 2, 27, 6, 7, RED);
  vb.box(10, 27, 14, 15, 6, 7, RED);
  // The two rows of discs sit under the cross beams at x 10 to 13 and 24 to 27. With centre z 4
  // and radius 3.5 they reach up into the beams at z 6 and 7, so they look mounted rather than
  // floating.
  for (int gang : {12, 26})
    for (int y = 3; y <= 26; y += 3) vb.wheel(gang, 4, 3.5, y, y, {STEEL, STEEL, DARK, STEEL, y});
}

// Positions across the plan derive from the grid width, but heights are fixed: base to z 3, mast
// to 110, cab to 116, jib to 119. Each part starts on the layer after the one below, so a change
// to one height means moving the parts above it and the recipe height of 120.
void craneTower(VoxelBuilder& vb) {
  const int c = vb.width() / 2;
  vb.box(c - 6, c + 5, c - 6, c + 5, 0, 3, CONCRETE);
  const Paint lattice = Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
    const bool corner = (x % 7 == 0 || x % 7 == 6) && (y % 7 == 0 || y % 7 == 6);
    const bool brace = (x + z) % 7 == 0 || (y + z) % 7 == 0;
    if (corner || ((x % 7 == 0 || x % 7 == 6 || y % 7 == 0 || y % 7 == 6) && brace)) return YELLOW;
    // An empty result gives the voxel no colour, which is what makes the lattice open instead of a
    // solid block.
    return std::nullopt;
  });
  vb.box(c - 3, c + 3, c - 3, c + 3, 4, 110, lattice);
  vb.box(c - 4, c + 4, c - 4, c + 4, 111, 116, DARK);          // the cab and slewing ring
  vb.box(2, vb.width() - 3, c - 1, c + 1, 117, 119, lattice);  // jib
  vb.box(vb.width() - 12, vb.width() - 3, c - 2, c + 2, 112, 116, CONCRETE_DARK);  // counterweight
  // The line starts inside the jib at z 118 and drops straight down at x 14 to z 90, where the red
  // hook block, painted next, covers its end.
  vb.beamXZ(14, 118, 14, 90, 0.4, c, c, DARK);                                     // hook line
  vb.box(12, 16, c - 1, c + 1, 88, 90, RED);
}

void radioTower(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  for (int z = 0; z <= 96; ++z) {
    // The three legs lean inwards as z rises: the radius is 10 at the ground and about 1.8 at z
    // 96. A steeper taper would make it negative before the top and cross the legs over.
    const double r = 10 - z * 0.085;
    for (int k = 0; k < 3; ++k) {
      const double a = k * 2 * std::numbers::pi / 3;
      // Integer division makes bands eight layers high: z 0 to 7 is white, 8 to 15 red, and so on.
      // The steel ring at the foot of each band is drawn afterwards and so covers the legs there.
      vb.set(c + r * std::cos(a), c + r * std::sin(a), z, z / 8 % 2 ? RED : WHITE);
    }
    if (z % 8 == 0) ring(vb, c, c, r, z, z, STEEL);
  }
  ball(vb, c, c, 98, 1.5, RED);
  for (int z : {40, 70})
    vb.box(static_cast<int>(c) - 3, static_cast<int>(c) + 2, static_cast<int>(c),
           static_cast<int>(c) + 1, z, z + 3, WHITE);
}

void iglooTent(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  for (int z = 0; z <= 14; ++z) {
    // An elliptical profile: radius 14 at the ground and about 5 at z 14, where the small cap at z
    // 15 closes the hole. Clamping at 0 keeps the square root valid if the loop is extended past z
    // 15.
    const double r = 14 * std::sqrt(std::max(0.0, 1 - (z / 15.0) * (z / 15.0)));
    ring(vb, c, c, r, z, z, z % 5 == 4 ? DARK : hexRgb("#e07a30"));
  }
  cylinder(vb, c, c, 3, 15, 15, hexRgb("#e07a30"));
  // The opening is cut after the shell exists. It starts 10 voxels from the centre because the
  // shell's radius is still about 11.8 at z 8, so the cut reaches the wall at that height; the
  // rings above remain as a lintel.
  for (int z = 0; z <= 8; ++z)
    for (int y = static_cast<int>(c) - 3; y <= static_cast<int>(c) + 3; ++y)
      for (int x = static_cast<int>(c) + 10; x < vb.width(); ++x) vb.clear(x, y, z);  // the door
}

void campfireStone(VoxelBuilder& vb) {
  for (int k = 0; k < 10; ++k) {
    const double a = k * 2 * std::numbers::pi / 10;
    ball(vb, 10 + 7 * std::cos(a), 10 + 7 * std::sin(a), 1, 2, grain(STONE, 0.15, k));
  }
  // Each log passes through the centre and shows on both sides, so four steps of 45 degrees cover
  // the full circle. k / 2 stacks the first pair at z 1 and the second at z 2, and the flame
  // starts on the layer above.
  for (int k = 0; k < 4; ++k) {
    const double a = k * std::numbers::pi / 4;
    vb.beamXY(10 - 5 * std::cos(a), 10 - 5 * std::sin(a), 10 + 5 * std::cos(a),
              10 + 5 * std::sin(a), 0.7, 1 + k / 2, 1 + k / 2, k % 2 ? WOOD : WOOD_DARK);
  }
  cone(vb, 10, 10, 3, 0.6, 3, 9,
       Paint::Fn([](int, int, int z) -> std::optional<Rgba> { return z < 6 ? ORANGE : YELLOW; }));
}

void canoe(VoxelBuilder& vb) {
  for (int x = 0; x < vb.width(); ++x) {
    const double t = x / (vb.width() - 1.0);
    const double w = 4.5 * std::sqrt(std::max(0.0, std::sin(t * std::numbers::pi)));
    for (int z = 0; z <= 4; ++z) {
      // The hull narrows by 0.6 per layer below the gunwale. Amidships w is about 4.5, giving a
      // half-width of 4 at z 4 and 2 at z 0. At the tips w is about 0, so the lower layers round
      // to a negative half-width and are skipped, which lifts the bow and stern.
      const int hw = static_cast<int>(std::lround(w - (4 - z) * 0.6));
      if (hw < 0) continue;
      vb.box(x, x, 5 - hw, 5 + hw, z, z, z == 4 ? WOOD_DARK : RED);
      // Hollows the hull but leaves one voxel of wall on each side and the whole z 0 layer as a
      // floor. Slices with a half-width below 2 stay solid.
      if (z >= 1 && hw >= 2)
        for (int y = 5 - hw + 1; y <= 5 + hw - 1; ++y) vb.clear(x, y, z);
    }
  }
  // The seats must follow the hollowing loop, which would otherwise clear them.
  vb.box(14, 15, 1, 9, 3, 3, WOOD);
  vb.box(24, 25, 1, 9, 3, 3, WOOD);
  vb.beamXY(8, 2, 20, 9, 0.5, 4, 4, WOOD);  // paddle
}

void trailSign(VoxelBuilder& vb) {
  post(vb, 6, 3, 0, 26, WOOD_DARK, 2);
  vb.box(1, 15, 2, 2, 18, 23, grain(WOOD, 0.1));
  vb.box(3, 13, 1, 1, 20, 21, CREAM);
  vb.box(14, 16, 2, 2, 19, 22, WOOD);  // arrow point
}

void technocrane(VoxelBuilder& vb) {
  vb.box(2, 25, 2, 17, 0, 5, DARK);
  for (int x : {4, 22})
    for (int y : {2, 16}) vb.wheel(x, 2, 2.5, y, y + 1, {BLACK, BLACK, STEEL, STEEL, y});
  post(vb, 12, 9, 6, 22, STEEL, 2);
  vb.beamXZ(2, 22, 60, 36, 1.2, 9, 10, DARK);  // the telescopic arm
  vb.box(56, 62, 7, 12, 31, 36, BLACK);        // the camera head
  // The lens replaces the front of the camera head at x 62 and sticks out one voxel to x 63, the
  // last column of the 64-wide grid.
  vb.box(62, 63, 9, 10, 33, 34, GLASS);
  vb.box(0, 4, 7, 12, 18, 24, STEEL);  // counterweights
}

void directorChair(VoxelBuilder& vb) {
  for (int x : {1, 10})
    for (int y : {1, 10}) post(vb, x, y, 0, 10, WOOD);
  vb.beamXY(1, 1, 10, 10, 0.5, 4, 4, WOOD);
  vb.box(1, 10, 1, 10, 10, 10, BLACK);
  vb.box(1, 1, 1, 10, 11, 18, BLACK);
  vb.box(1, 10, 1, 1, 11, 13, WOOD), vb.box(1, 10, 10, 10, 11, 13, WOOD);
  vb.box(14, 20, 3, 8, 0, 0, Paint::Fn([](int x, int, int) -> std::optional<Rgba> {
           return x % 2 ? BLACK : WHITE;
         }));  // the clapperboard on the ground
}

void materialsPallet(VoxelBuilder& vb) {
  vb.box(0, 23, 0, 23, 0, 2, WOOD);
  vb.box(1, 22, 1, 11, 3, 10, Paint::Fn([](int x, int, int z) -> std::optional<Rgba> {
           // z / 3 * 3 rounds z down to a multiple of 3, so the upright joints shift by half a
           // brick per course: x 3, 9, 15 for z 3 to 5, then x 6, 12, 18 for z 6 to 8. Layers
           // divisible by 3 are mortar throughout.
           return (z % 3 == 0 || (x + z / 3 * 3) % 6 == 0) ? CREAM : hexRgb("#a4533a");
         }));  // bricks
  for (int z = 3; z <= 8; ++z)
    vb.box(1, 22, 13 + (z - 3) % 2, 22, z, z, z % 2 ? CONCRETE : CONCRETE_DARK);  // bags
}

void dieselGenerator(VoxelBuilder& vb) {
  vb.box(0, 35, 0, 19, 0, 2, DARK);
  vb.box(1, 34, 1, 18, 3, 17, hexRgb("#e0b030"));
  for (int x = 4; x < 30; x += 3) vb.box(x, x, 1, 1, 6, 14, DARK);
  post(vb, 28, 14, 18, 24, BLACK, 2);
  vb.box(2, 8, 18, 18, 8, 12, STEEL);  // the panel
  vb.wheel(8, 2, 2.5, 19, 19, {BLACK, BLACK, STEEL, STEEL, 19});
  vb.wheel(28, 2, 2.5, 19, 19, {BLACK, BLACK, STEEL, STEEL, 19});
}

void crashedUfo(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  // A saucer tipped 15° into the ground, its rim lit.
  const double tilt = 0.27;
  for (int y = 0; y < vb.height(); ++y) {
    for (int x = 0; x < vb.width(); ++x) {
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      if (d > 26) continue;
      // Half the hull's thickness: 6 at the centre and about 1.2 at the rim. The mid-plane rises
      // with x, so the low side begins below ground; at x 10, y 30 the span starts at z -1.
      const double thick = 5 * (1 - d / 27) + 1;
      const double base = 6 + (x - c) * tilt;
      for (int z = static_cast<int>(base - thick); z <= static_cast<int>(base + thick); ++z) {
        const bool rim = d > 24;
        vb.set(x, y, z,
               rim ? (static_cast<int>(std::atan2(y - c, x - c) * 4) % 2 ? ALIEN_GREEN : UFO_METAL)
                   : UFO_METAL);
      }
      if (d < 9) {
        // The dome is a flattened half sphere of radius 9, up to 7.2 voxels above the hull. The d
        // < 9 test also keeps the root's argument positive. It starts on the hull's own top layer
        // and replaces it.
        const int top = static_cast<int>(base + thick + std::sqrt(81 - d * d) * 0.8);
        for (int z = static_cast<int>(base + thick); z <= top; ++z)
          vb.set(x, y, z, Rgba{140, 220, 230, 190});
      }
    }
  }
  for (int k = 0; k < 30; ++k) {  // scorched earth and debris
    const uint32_t h = hashNoise(k, 3, 9);
    // Different bits of one hash give x and y. The 60 repeats the recipe's footprint and has to
    // change with it.
    vb.set(static_cast<int>(h % 60), static_cast<int>((h >> 8) % 60), 0, k % 3 ? DARK : UFO_METAL);
  }
}

void containmentPod(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  cylinder(vb, c, c, 9, 0, 3, STEEL);
  cylinder(vb, c, c, 7, 4, 30, Rgba{120, 230, 160, 150});
  // The specimen and its stem go in after the tank, since they replace tank voxels; drawn earlier,
  // they would be filled over.
  ball(vb, c, c, 16, 3.5, ALIEN_GREEN);  // the specimen
  post(vb, static_cast<int>(c) - 1, static_cast<int>(c) - 1, 8, 12, ALIEN_GREEN, 2);
  cylinder(vb, c, c, 9, 31, 34, STEEL);
  for (int k = 0; k < 4; ++k) {
    const double a = k * std::numbers::pi / 2 + 0.4;
    post(vb, static_cast<int>(c + 8 * std::cos(a)), static_cast<int>(c + 8 * std::sin(a)), 4, 30,
         DARK);
  }
  cylinder(vb, c, c, 2, 35, 37, NEON_CYAN);
}

void spyDish(VoxelBuilder& vb) {
  vb.box(10, 29, 10, 29, 0, 5, CONCRETE_DARK);
  cylinder(vb, 20, 20, 2.5, 6, 24, STEEL);
  for (int y = 2; y <= 37; ++y) {
    for (int z = 14; z <= 49; ++z) {
      // The dish spans 36 voxels both ways, an even number, so its centre falls between two voxels
      // at 19.5 and 31.5. This keeps it symmetrical within radius 18, with the outermost band in
      // steel.
      const double dy = y - 19.5, dz = z - 31.5;
      const double d = std::hypot(dy, dz);
      if (d > 18) continue;
      const int x = 22 - static_cast<int>(std::lround(d * d / 60));
      vb.set(x, y, z, d > 16.8 ? STEEL : WHITE);
    }
  }
  vb.beamXZ(23, 31.5, 32, 31.5, 0.6, 19, 20, DARK);
  ball(vb, 33, 20, 31.5, 1.5, RED);
}

void gravestones(VoxelBuilder& vb) {
  // Each pair is an anchor, not a centre: a stone extends from y - 2 to y + 3, and the grave lies
  // on its lower x side. New spots need that much room within the 36 by 26 grid.
  const int spots[][2] = {{4, 4}, {16, 6}, {28, 3}, {6, 18}, {19, 20}, {30, 17}};
  for (int k = 0; k < 6; ++k) {
    const int x = spots[k][0], y = spots[k][1];
    const Paint stone = grain(k % 2 ? STONE : STONE_DARK, 0.1, k);
    // Picks k 2 and 5, the spots at (28, 3) and (30, 17). The crosses reach z 14, which sets the
    // recipe height of 15.
    if (k % 3 == 2) {  // a cross
      vb.box(x + 1, x + 2, y, y + 1, 0, 14, stone);
      vb.box(x + 1, x + 2, y - 2, y + 3, 9, 10, stone);
    } else {
      vb.box(x, x + 2, y - 2, y + 3, 0, 9, stone);
      vb.box(x, x + 2, y - 1, y + 2, 10, 10, stone);
    }
    vb.box(x - 6, x - 1, y - 2, y + 3, 0, 0, MOSS);  // the grave
  }
}

void cemeteryGate(VoxelBuilder& vb) {
  for (int x : {0, 44}) vb.box(x, x + 3, 2, 7, 0, 36, grain(STONE_DARK, 0.1));
  for (int x : {0, 44}) ball(vb, x + 2, 4.5, 38, 2.5, STONE);
  for (int x = 5; x < 44; x += 3) {
    // The bar tops follow half a sine wave between the pillars: 26 at x 5 and 31 at x 23, because
    // truncation drops the fraction of 5.98. The extra voxel above each bar is its tip.
    const int top = 26 + static_cast<int>(6 * std::sin((x - 4) / 40.0 * std::numbers::pi));
    vb.box(x, x, 4, 4, 0, top, IRON);
    vb.set(x, 4, top + 1, IRON);
  }
  for (int z : {4, 20}) vb.box(4, 44, 4, 4, z, z, IRON);
  // Covers the bar already drawn at x 23 and rises to z 34, two above that bar's tip.
  vb.box(23, 24, 4, 4, 0, 34, IRON);  // where the two leaves meet
}

void weepingWillow(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  cylinder(vb, c, c, 2.5, 0, 30, grain(hexRgb("#4d3b2b"), 0.12));
  const Paint leaves = Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = hashNoise(x, y, z);
    return h % 3 ? hexRgb("#7a9a5a") : hexRgb("#5a7a42");
  });
  ball(vb, c, c, 34, 10, leaves);
  // Hanging fronds fall from the crown down to shoulder height.
  for (int k = 0; k < 90; ++k) {
    const uint32_t h = hashNoise(k, 5, 17);
    // One hash supplies the angle, the radius (6 to 14) and, below, the lower end (z 23 to 28),
    // using different bits. A radius of 14 around centre 20 stays inside the 40-wide grid. Fronds
    // that land on the same column simply overlap.
    const double a = (h % 360) * std::numbers::pi / 180, r = 6 + (h >> 9) % 9;
    const int x = static_cast<int>(c + r * std::cos(a)), y = static_cast<int>(c + r * std::sin(a));
    const int bottom = 23 + static_cast<int>((h >> 16) % 6);
    for (int z = bottom; z <= 36; ++z) vb.set(x, y, z, leaves);
  }
}

void lineArrayTowers(VoxelBuilder& vb) {
  for (int y : {3, 44}) {
    vb.box(2, 11, y - 2, y + 3, 0, 2, DARK);
    post(vb, 6, y, 3, 52, STEEL, 2);
    for (int k = 0; k < 6; ++k) {
      // Cabinets are five layers high and hang without gaps: z 46 to 50, then 41 to 45, down to 21
      // to 25. k / 2 moves them forward one voxel per pair, 0, 0, 1, 1, 2, 2, which gives the
      // array its curve.
      const int z = 50 - k * 5;
      vb.box(7 + k / 2, 11 + k / 2, y - 2, y + 3, z - 4, z, BLACK);
      vb.box(11 + k / 2, 11 + k / 2, y - 1, y + 2, z - 3, z - 1, IRON);
    }
  }
  vb.box(5, 6, 3, 44, 54, 55, STEEL);  // the truss between them
}

void frontOfHouse(VoxelBuilder& vb) {
  vb.box(0, 29, 0, 23, 0, 2, DARK);
  for (int x : {0, 28})
    for (int y : {0, 22}) post(vb, x, y, 3, 30, STEEL, 2);
  vb.box(0, 29, 0, 23, 31, 32, BLACK);
  vb.box(8, 21, 4, 19, 3, 10, IRON);  // the mixing desk
  vb.box(20, 21, 4, 19, 11, 11,
         Paint::Fn([](int, int y, int) -> std::optional<Rgba> { return y % 3 ? NEON_CYAN : RED; }));
  vb.box(8, 19, 4, 19, 11, 11, stripes(STEEL, DARK, 1, 'y'));
}

// The corner case returns early, so gate has no effect there, and its two runs are fixed at 32
// voxels instead of following the grid width.
void crowdBarrier(VoxelBuilder& vb, bool gate, bool corner) {
  const Paint steel = Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
    // Solid rails at z 0 and from z 13 up, with uprights between them. Because y is part of the
    // sum, the uprights in the two layers are staggered by one voxel.
    return z == 0 || z >= 13 || (x + y) % 3 == 0 ? std::optional<Rgba>(STEEL) : std::nullopt;
  });
  if (corner) {
    vb.box(0, 31, 2, 3, 0, 14, steel);
    vb.box(2, 3, 0, 31, 0, 14, steel);
    return;
  }
  vb.box(0, vb.width() - 1, 2, 3, 0, 14, steel);
  for (int x : {1, vb.width() - 3}) vb.box(x, x + 1, 0, 5, 0, 0, DARK);  // feet
  if (gate) {
    // The gap is cut out of the finished fence. For a width of 32 it clears x 11 to 21 between the
    // rails, and the yellow posts stand at x 10 and 22. They reach z 16, so the gate recipe is 17
    // high against 15 for the straight piece.
    for (int x = vb.width() / 2 - 5; x <= vb.width() / 2 + 5; ++x)
      for (int z = 1; z <= 12; ++z) vb.clear(x, 2, z), vb.clear(x, 3, z);
    vb.box(vb.width() / 2 - 6, vb.width() / 2 - 6, 2, 3, 0, 16, YELLOW);
    vb.box(vb.width() / 2 + 6, vb.width() / 2 + 6, 2, 3, 0, 16, YELLOW);
  }
}

void realEstateSign(VoxelBuilder& vb) {
  for (int x : {2, 15}) post(vb, x, 3, 0, 22, WHITE);
  vb.box(1, 16, 3, 3, 12, 21, RED);
  // The white diagonals sit one voxel in front of the panel, and the empty results between them
  // leave the red visible.
  vb.box(3, 14, 2, 2, 14, 19, Paint::Fn([](int x, int, int z) -> std::optional<Rgba> {
           return (x + z) % 4 == 0 ? std::optional<Rgba>(WHITE) : std::nullopt;
         }));
}

void plotCornerPeg(VoxelBuilder& vb) {
  vb.box(1, 2, 1, 2, 0, 7, WOOD);
  vb.box(1, 2, 1, 2, 6, 7, ORANGE);
}

}  // namespace

// The three numbers in a recipe are the grid's x, y and z extents. Builders mostly use fixed
// coordinates that fit them exactly, such as the assault wall, whose top is z 20 in a height of
// 21, so a size changed here usually needs the builder changed too.
void addThemedProps(RecipeList& out) {
  addProp(out, {"assault-course-wall", "Muro de obstáculos", 48, 10, 21, assaultCourseWall});
  addProp(out, {"crawl-wire", "Arame de rastejo", 48, 24, 7, crawlWire});
  assignSandbags(out);
  addProp(out, {"tactical-dummy", "Boneco de treino", 12, 12, 24, tacticalDummy});
  addProp(out, {"tactical-radar", "Radar tático", 32, 32, 37, tacticalRadar});
  addProp(out, {"wheat-field", "Plantação de trigo", 96, 96, 6, wheatField, false});
  addProp(out, {"farm-disk-harrow", "Grade de discos", 30, 30, 9, diskHarrow});
  addProp(out, {"crane-tower", "Torre de guindaste", 64, 64, 120, craneTower});
  addProp(out, {"radio-tower", "Torre de rádio", 24, 24, 100, radioTower});
  addProp(out, {"camping-igloo-tent", "Barraca iglu", 32, 32, 16, iglooTent});
  addProp(out, {"camping-campfire-stone", "Fogueira de pedras", 20, 20, 10, campfireStone, false});
  addProp(out, {"canadian-canoe", "Canoa", 40, 11, 5, canoe});
  addProp(out, {"forest-trail-sign", "Placa de trilha", 18, 6, 27, trailSign});
  addProp(out, {"movie-technocrane", "Grua de cinema", 64, 20, 38, technocrane});
  addProp(out, {"movie-director-chair-clapper", "Cadeira de diretor", 22, 12, 19, directorChair});
  addProp(out,
          {"construction-materials-pallet", "Palete de materiais", 24, 24, 11, materialsPallet});
  addProp(out, {"construction-diesel-generator", "Gerador a diesel", 36, 20, 25, dieselGenerator});
  addProp(out, {"alien-crashed-ufo", "Disco voador acidentado", 60, 60, 30, crashedUfo});
  addProp(out, {"military-spy-satellite-dish", "Antena de espionagem", 40, 40, 50, spyDish});
  addProp(out, {"alien-containment-pod", "Cápsula de contenção", 24, 24, 38, containmentPod});
  addProp(out, {"gothic-gravestones-cluster", "Lápides", 36, 26, 15, gravestones});
  addProp(out, {"gothic-cemetery-gate", "Portão do cemitério", 48, 9, 41, cemeteryGate});
  addProp(out, {"gothic-weeping-willow", "Salgueiro-chorão", 40, 40, 46, weepingWillow});
  addProp(out, {"festival-line-array-towers", "Torres de som", 24, 48, 56, lineArrayTowers});
  addProp(out, {"festival-front-of-house-booth", "Cabine de som", 30, 24, 33, frontOfHouse});
  addProp(out, {"festival-crowd-barrier-straight", "Grade de contenção", 32, 6, 15,
                [](VoxelBuilder& vb) { crowdBarrier(vb, false, false); }});
  addProp(out, {"festival-crowd-barrier-gate", "Portão da grade", 32, 6, 17,
                [](VoxelBuilder& vb) { crowdBarrier(vb, true, false); }});
  addProp(out, {"festival-crowd-barrier-corner", "Grade de canto", 32, 32, 15,
                [](VoxelBuilder& vb) { crowdBarrier(vb, false, true); }});
  addProp(out, {"real-estate-sign", "Placa de imobiliária", 18, 6, 23, realEstateSign});
  addProp(out, {"plot-corner-peg", "Estaca de lote", 4, 4, 8, plotCornerPeg, false});
}

}  // namespace tw::models::props
