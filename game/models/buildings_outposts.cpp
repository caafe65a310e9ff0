// Outposts and odd ones: the base's guardhouse and command bunker, the coastal fortress, the
// mountain bunker, the noble mausoleum (walk-in plans); street booths, the footbridge, the film
// set's facade, the building site's crane, cabins and silo, the fire lookout and the oil rig.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/models/buildings.h"
#include "game/models/props.h"

namespace tw::models::building {
namespace {

using props::ball;
using props::cone;
using props::cylinder;
using props::grain;
using props::post;
using props::ring;
using props::stripes;

// Deck planks running across x, a darker seam every fourth.
Paint planks(Rgba a, Rgba seam) {
  return Paint::Fn([=](int x, int y, int) -> std::optional<Rgba> {
    if (x % 4 == 3) return seam;
    return spatialHash(x / 4, y / 9, 0) % 5 == 0 ? shadeRgb(a, 0.92) : a;
  });
}

const Rgba RED = props::RED, YELLOW = props::YELLOW, BLUE = props::BLUE, BLACK = props::BLACK,
           OLIVE = props::OLIVE, OLIVE_DARK = props::OLIVE_DARK;
const Rgba ROCK = hexRgb("#7d776d"), ROCK_DARK = hexRgb("#5f5a52"), GRASS = hexRgb("#5f8a48");
const Rgba SANDBAG = hexRgb("#b9a77c");

void carve(VoxelBuilder& vb, int x0, int x1, int y0, int y1, int z0, int z1) {
  for (int z = z0; z <= z1; ++z) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) vb.clear(x, y, z);
    }
  }
}

// A hollow box: walls of thickness 1 from z0 to z1, open inside.
void shellBox(VoxelBuilder& vb, int x0, int x1, int y0, int y1, int z0, int z1, const Paint& p) {
  vb.box(x0, x1, y0, y1, z0, z1, p);
  carve(vb, x0 + 1, x1 - 1, y0 + 1, y1 - 1, z0, z1);
}

// Rough stone: the base colour broken into blocks of lighter and darker courses.
Paint masonry(Rgba base, int course = 4) {
  return Paint::Fn([=](int x, int y, int z) -> std::optional<Rgba> {
    const int row = z / course;
    const int block = (x + y + (row % 2) * 4) / 8;
    if (z % course == 0) return shadeRgb(base, 0.82);
    return shadeRgb(base, 0.92 + 0.04 * (spatialHash(block, row, 7) % 4));
  });
}

// Rock and grass for mounds: grass on the top faces where the mound is low enough.
Paint rockFace(int grassFrom) {
  return Paint::Fn([=](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = spatialHash(x / 3, y / 3, z / 3);
    if (z >= grassFrom && h % 3 == 0) return GRASS;
    return h % 4 == 0 ? ROCK_DARK : ROCK;
  });
}

// A row of sandbags along x or z, `rows` bags high, on layer `base`.
void sandbags(Painter& q, int x0, int x1, int z0, int z1, int base, int rows) {
  q.box(x0, x1, z0, z1, base, base + rows * 3 - 1,
        Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
          const int row = z / 3;
          const bool seam = z % 3 == 2 || (x + y + row * 3) % 6 == 0;
          return seam ? shadeRgb(SANDBAG, 0.8) : SANDBAG;
        }));
}

std::shared_ptr<const WalkInPlan> guardhouse() {
  auto p = shell("military-guardhouse", "Guarita Militar", 72, 56, 6,
                 {hexRgb("#7b845f"), hexRgb("#4a5236"), hexRgb("#c2b280"), hexRgb("#8a8470"),
                  hexRgb("#7b7562"), hexRgb("#5d6646"), hexRgb("#3d4630"), hexRgb("#a9a38c")});
  p->windowSill = 14, p->windowTop = 28, p->windowWidth = 12, p->windowSpacing = 16;
  p->doors = {{Side::South, -14, 14, 32}, {Side::East, 0, 12, 32}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // The duty desk under the front window with its monitors, a rifle rack, lockers, a cot.
    q.desk(-6, 20, 12, 18, f, hexRgb("#6b6b5e"), true);
    q.box(10, 14, 14, 15, f + 11, f + 15, DARK);
    q.box(11, 13, 14, 14, f + 12, f + 14, hexRgb("#5ad07a"));
    q.chair(6, 8, f, hexRgb("#3d4630"));
    for (int z = -20; z <= -8; z += 6) q.box(-27, -24, z, z + 4, f, f + 24, hexRgb("#5d6646"));
    q.box(10, 26, -21, -20, f + 8, f + 22, WOOD_DARK);
    for (int x = 12; x <= 24; x += 3) q.box(x, x, -19, -19, f + 9, f + 21, BLACK);
    q.bed(-20, -6, -21, -15, f, hexRgb("#d8d3c0"), hexRgb("#4f5a3a"));
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 12, 16, 34, 40, hexRgb("#2f3524"), hexRgb("#f2f0ea"));
    // Warning stripes at the foot of the walls by the door.
    q.box(-24, -6, 22, 23, 0, 3, stripes(YELLOW, BLACK, 3, 'x'));
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    // A sandbagged lookout with a searchlight and an aerial.
    sandbags(q, -30, -10, -22, -20, base, 2);
    sandbags(q, -30, -28, -22, -6, base, 2);
    q.box(-20, -17, -14, -11, base, base + 4, DARK);
    q.box(-21, -16, -15, -10, base + 5, base + 8, STEEL);
    q.box(-16, -16, -14, -11, base + 6, base + 7, props::LAMP_GLOW);
    q.box(24, 24, 14, 14, base, base + 28, STEEL);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> commandBunker() {
  auto p = shell("military-tactical-command-bunker", "Bunker de Comando Tático", 176, 136, 14,
                 {hexRgb("#8f8c80"), hexRgb("#5a5850"), hexRgb("#6b6a60"), hexRgb("#6e6f68"),
                  hexRgb("#64655e"), hexRgb("#5b6446"), hexRgb("#3f4630"), hexRgb("#a5a396")});
  p->wallThickness = 5;
  p->windows = false;
  p->doors = {{Side::South, -40, 22, 34}, {Side::North, 40, 14, 32}};
  p->innerWalls = {{-74, -16, 74, -16, {{-40, 18}, {40, 14}}},
                   {10, -53, 10, -16, {{-30, 14}}},
                   {-30, -16, -30, 52, {{20, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba screen = hexRgb("#3fc0d8"), console = hexRgb("#2f3438");
    // The operations room (south-east): a lit map table, consoles along the walls, a wall of
    // screens on the east.
    q.box(4, 44, 4, 30, f, f + 9, console);
    q.box(5, 43, 5, 29, f + 10, f + 10, Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
            const uint32_t h = spatialHash(x / 4, y / 4, 3);
            return h % 5 == 0 ? hexRgb("#e8c547") : (h % 3 ? hexRgb("#2f6f58") : hexRgb("#3c8a6c"));
          }));
    for (int x = -20; x <= 60; x += 10) {
      q.desk(x, x + 7, 44, 48, f, console, true);
      q.chair(x + 4, 40, f, hexRgb("#1f2428"));
    }
    q.box(66, 67, -8, 40, f + 12, f + 30, Paint::Fn([&](int, int y, int z) -> std::optional<Rgba> {
            return (y % 12 == 0 || z % 9 == 0) ? console : screen;
          }));
    // Radio room (north-east): racks with lights either side of the back door.
    for (int x : {14, 22, 50, 58}) {
      q.box(x, x + 6, -50, -44, f, f + 28, Paint::Fn([](int x, int, int z) -> std::optional<Rgba> {
              if (z % 4 == 0 && x % 3 == 0) return hexRgb("#5ad07a");
              return z % 4 == 0 ? hexRgb("#e84a3a") : hexRgb("#2b3034");
            }));
    }
    // Quarters and stores (west): bunks and crates of the army.
    for (int z = -10; z <= 40; z += 16)
      q.bed(-70, -52, z, z + 7, f, hexRgb("#d8d3c0"), hexRgb("#4f5a3a"));
    for (int x = -68; x <= -40; x += 10) {
      q.box(x, x + 8, -50, -42, f, f + 8, OLIVE);
      q.box(x + 1, x + 7, -49, -43, f + 9, f + 15, OLIVE_DARK);
    }
    q.box(-20, -2, -50, -44, f, f + 20, STEEL);  // the generator
    q.box(-18, -4, -49, -45, f + 21, f + 24, hexRgb("#e8c547"));
  };
  p->outside = [](Painter& q) {
    // An earth berm against the walls, grassed on top, cut away at the doors.
    const WalkInPlan& pl = q.plan();
    for (int l = 0; l <= 30; ++l) {
      const int reach = std::max(0, 13 - l * 13 / 30);
      if (reach == 0) continue;
      const Paint earth = rockFace(18);
      q.box(pl.x0 - reach, pl.x1 + reach, pl.z0 - reach, pl.z0 - 1, l, l, earth);
      q.box(pl.x0 - reach, pl.x1 + reach, pl.z1 + 1, pl.z1 + reach, l, l, earth);
      q.box(pl.x0 - reach, pl.x0 - 1, pl.z0, pl.z1, l, l, earth);
      q.box(pl.x1 + 1, pl.x1 + reach, pl.z0, pl.z1, l, l, earth);
    }
    q.clear(-52, -28, pl.z1 + 1, pl.z1 + 14, 0, 40);
    q.box(-54, -53, pl.z1 + 1, pl.z1 + 13, 0, 36, CONCRETE_DARK);
    q.box(-27, -26, pl.z1 + 1, pl.z1 + 13, 0, 36, CONCRETE_DARK);
    q.box(-52, -28, pl.z1 + 1, pl.z1 + 13, 0, 0, stripes(YELLOW, BLACK, 4, 'x'));
    q.clear(32, 48, pl.z0 - 14, pl.z0 - 1, 0, 40);
    q.box(31, 31, pl.z0 - 13, pl.z0 - 1, 0, 34, CONCRETE_DARK);
    q.box(49, 49, pl.z0 - 13, pl.z0 - 1, 0, 34, CONCRETE_DARK);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    const WalkInPlan& pl = q.plan();
    // Turf and a camouflage net over the slab, vents, aerials and a radar dish.
    q.box(pl.x0, pl.x1, pl.z0, pl.z1, base + 2, base + 3,
          Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
            const uint32_t h = spatialHash(x / 5, y / 5, 0);
            if (z == 0) return std::nullopt;
            return h % 3 == 0 ? hexRgb("#4f5a3a") : (h % 3 == 1 ? GRASS : hexRgb("#6f7a4a"));
          }));
    for (int x : {-50, 0}) q.box(x, x + 6, -20, -14, base + 4, base + 9, CONCRETE_DARK);
    q.box(60, 61, -40, -39, base + 4, base + 40, STEEL);
    q.box(50, 51, -40, -39, base + 4, base + 30, STEEL);
    for (int z = base + 12; z <= base + 40; z += 7) q.box(57, 64, -40, -40, z, z, STEEL);
    q.box(-60, -56, 30, 34, base + 4, base + 10, STEEL);
    cone(q.voxels(), q.mx(-58) + 0.5, q.my(32) + 0.5, 3, 9, base + 11, base + 14,
         hexRgb("#d8dadc"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> bastionFortress() {
  auto p = shell("coastal-bastion-fortress", "Fortaleza Costeira", 220, 220, 30,
                 {hexRgb("#b7ab92"), hexRgb("#8a7f69"), hexRgb("#d6cbb2"), hexRgb("#9c9482"),
                  hexRgb("#8e8676"), hexRgb("#a39a86"), hexRgb("#6f6756"), hexRgb("#c8bea8")});
  p->wallThickness = 7;
  p->windowSill = 18, p->windowTop = 26, p->windowWidth = 4, p->windowSpacing = 24;
  p->doors = {{Side::South, 0, 26, 36}, {Side::North, 50, 14, 32}};
  p->innerWalls = {{-80, -20, 80, -20, {{-50, 16}, {0, 20}, {50, 16}}, 0, 3},
                   {-30, -20, -30, 80, {{30, 18}}, 0, 3},
                   {30, -20, 30, 80, {{30, 18}}, 0, 3}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba iron = hexRgb("#3a3c40");
    // The gate hall: cannon balls, a cannon on its carriage. West: the armoury. East: the
    // garrison's quarters. North: the great hall with its long table.
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i <= 2 - k; ++i) {
        ball(q.voxels(), q.mx(-20 + i * 3 + k) + 0.5 * k, q.my(60), f + 1 + k * 2, 1.6, iron);
      }
    }
    q.box(8, 22, 40, 48, f, f + 4, WOOD_DARK);
    q.voxels().drumX(
        q.mx(6), q.mx(26), q.my(44), [f](int) { return f + 7.0; }, [](int) { return 2.6; }, iron);
    for (int z = -12; z <= 60; z += 12) {
      q.shelf(-76, -72, z, z + 8, f, WOOD_DARK, 24, z);
      q.box(-60, -40, z + 2, z + 3, f + 14, f + 14, WOOD);
      for (int x = -58; x <= -42; x += 3) q.box(x, x, z + 2, z + 2, f, f + 18, iron);
    }
    for (int z = -10; z <= 62; z += 18) {
      q.bed(36, 52, z, z + 7, f, hexRgb("#e2dccb"), hexRgb("#7a2f2a"));
      q.bed(58, 74, z, z + 7, f, hexRgb("#e2dccb"), hexRgb("#2f4a7a"));
    }
    q.rug(-60, 60, -70, -34, f, hexRgb("#7a2f2a"), hexRgb("#c8a040"));
    q.counter(-44, 44, -56, -48, f, WOOD_DARK, WOOD, 10);
    for (int x = -40; x <= 40; x += 10) {
      q.chair(x, -60, f, hexRgb("#5a3a28"));
      q.chair(x, -43, f, hexRgb("#5a3a28"));
    }
    q.box(-6, 5, -78, -76, f + 14, f + 30, hexRgb("#2f4a7a"));  // the banner
    q.box(-3, 2, -77, -77, f + 18, f + 26, hexRgb("#e8c547"));
  };
  p->outside = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    // Arrow-head bastions at the four corners, sloping outwards at the foot.
    for (int sx : {-1, 1}) {
      for (int sz : {-1, 1}) {
        const int cx = sx > 0 ? pl.x1 : pl.x0, cz = sz > 0 ? pl.z1 : pl.z0;
        for (int l = 0; l <= 44; ++l) {
          const int r = 30 + std::max(0, 6 - l / 3);
          for (int dz = -r; dz <= r; ++dz) {
            const int half = r - std::abs(dz);
            q.box(cx - half, cx + half, cz + dz, cz + dz, l, l, masonry(pl.colours.wall));
          }
        }
      }
    }
    // The sea wall's sloped foot all round.
    for (int l = 0; l <= 8; ++l) {
      const int out = 8 - l;
      q.box(pl.x0 - out, pl.x1 + out, pl.z0 - out, pl.z0 - 1, l, l, masonry(pl.colours.plinth));
      q.box(pl.x0 - out, pl.x1 + out, pl.z1 + 1, pl.z1 + out, l, l, masonry(pl.colours.plinth));
      q.box(pl.x0 - out, pl.x0 - 1, pl.z0, pl.z1, l, l, masonry(pl.colours.plinth));
      q.box(pl.x1 + 1, pl.x1 + out, pl.z0, pl.z1, l, l, masonry(pl.colours.plinth));
    }
    q.clear(-13, 12, pl.z1 + 1, pl.z1 + 10, 4, 40);
    q.box(-13, 12, pl.z1 + 1, pl.z1 + 10, 0, 3, CONCRETE_DARK);
    // The gateway's arch and the coat of arms above it.
    q.box(-17, -14, pl.z1, pl.z1 + 2, 0, 40, masonry(hexRgb("#d6cbb2")));
    q.box(13, 16, pl.z1, pl.z1 + 2, 0, 40, masonry(hexRgb("#d6cbb2")));
    q.box(-17, 16, pl.z1, pl.z1 + 2, 39, 43, masonry(hexRgb("#d6cbb2")));
    q.box(-4, 3, pl.z1 + 1, pl.z1 + 1, 37, 43, hexRgb("#2f4a7a"));
  };
  p->rooftop = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    const int base = q.plan().roofStartLayer();
    const Rgba iron = hexRgb("#2e3034");
    // Bastion tops, crenellations all round, cannons in the embrasures, a watchtower and flag.
    for (int sx : {-1, 1}) {
      for (int sz : {-1, 1}) {
        const int cx = sx > 0 ? pl.x1 : pl.x0, cz = sz > 0 ? pl.z1 : pl.z0;
        for (int dz = -30; dz <= 30; ++dz) {
          const int half = 30 - std::abs(dz);
          q.box(cx - half, cx + half, cz + dz, cz + dz, base, base + 1, masonry(pl.colours.floorA));
        }
        for (int dz = -30; dz <= 30; ++dz) {
          const int half = 30 - std::abs(dz);
          for (int e : {cx - half, cx + half}) {
            if ((e + cz + dz) % 6 < 3)
              q.box(e, e, cz + dz, cz + dz, base + 2, base + 6, masonry(pl.colours.trim));
          }
        }
        // A cannon pointing out of each bastion.
        const double ax = sx * 0.7071, az = sz * 0.7071;
        for (int t = 0; t <= 14; ++t) {
          ball(q.voxels(), q.mx(cx) + ax * (8 + t), q.my(cz) + az * (8 + t), base + 4, 1.8, iron);
        }
        q.box(cx - 3, cx + 3, cz - 3, cz + 3, base + 2, base + 3, WOOD_DARK);
      }
    }
    const Paint merlon = Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
      if ((x + y) % 8 >= 4) return std::nullopt;
      return hexRgb("#d6cbb2");
    });
    q.box(pl.x0, pl.x1, pl.z0, pl.z0 + 1, base + 2, base + 5, merlon);
    q.box(pl.x0, pl.x1, pl.z1 - 1, pl.z1, base + 2, base + 5, merlon);
    q.box(pl.x0, pl.x0 + 1, pl.z0, pl.z1, base + 2, base + 5, merlon);
    q.box(pl.x1 - 1, pl.x1, pl.z0, pl.z1, base + 2, base + 5, merlon);
    q.box(-12, 11, -60, -37, base, base + 24, masonry(pl.colours.wall));
    q.box(-14, 13, -62, -35, base + 25, base + 27, masonry(pl.colours.trim));
    q.box(-6, 5, -35, -35, base + 6, base + 16, DARK);
    q.box(0, 0, -49, -49, base + 28, base + 50, STEEL);
    q.box(1, 12, -49, -49, base + 42, base + 49,
          Paint::Fn([](int, int, int z) -> std::optional<Rgba> {
            return z % 8 < 4 ? hexRgb("#2f4a7a") : WHITE;
          }));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> mountainBunker() {
  auto p = shell("mountain-bunker-entrance", "Entrada do Bunker", 112, 96, 16,
                 {hexRgb("#8d8b84"), hexRgb("#5c5a54"), hexRgb("#6f6d66"), hexRgb("#6a6a64"),
                  hexRgb("#62625c"), hexRgb("#6f6a60"), hexRgb("#4e4a42"), hexRgb("#9e9c94")});
  p->wallThickness = 5;
  p->windows = false;
  p->doors = {{Side::South, 0, 26, 34}};
  p->innerWalls = {{-35, -27, -35, 27, {{10, 14}}}, {35, -27, 35, 27, {{-10, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // The vehicle hall down the middle with hazard lines, the stair down into the mountain at the
    // back; lockers in the west room, the generator and fuel in the east room.
    q.box(-2, 1, -20, 28, f - 1, f - 1, YELLOW);
    q.clear(-12, 11, -30, -22, 1, f);  // the stairwell
    q.box(-14, -13, -30, -20, f, f + 10, stripes(YELLOW, BLACK, 2, 'z'));
    q.box(12, 13, -30, -20, f, f + 10, stripes(YELLOW, BLACK, 2, 'z'));
    for (int z = -24; z <= 20; z += 6) q.box(-50, -47, z, z + 4, f, f + 26, hexRgb("#5a6650"));
    q.table(-42, 0, 8, 16, f, WOOD_DARK);
    q.box(40, 52, -22, -8, f, f + 16, hexRgb("#4f5a3a"));
    q.box(42, 50, -20, -10, f + 17, f + 20, STEEL);
    for (int z = 4; z <= 20; z += 8) q.box(44, 50, z, z + 5, f, f + 12, hexRgb("#a83228"));
    // Lamps along the hall's walls.
    for (int z = -20; z <= 20; z += 20) {
      q.box(-33, -33, z, z + 1, f + 28, f + 29, props::LAMP_GLOW);
      q.box(32, 32, z, z + 1, f + 28, f + 29, props::LAMP_GLOW);
    }
  };
  p->outside = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    // The mountain round the portal: rock banked up against the sides and back.
    for (int l = 0; l <= 44; ++l) {
      const int reach = std::max(0, 16 - l / 4);
      q.box(pl.x0 - reach, pl.x0 - 1, pl.z0 - reach, pl.z1, l, l, rockFace(30));
      q.box(pl.x1 + 1, pl.x1 + reach, pl.z0 - reach, pl.z1, l, l, rockFace(30));
      q.box(pl.x0, pl.x1, pl.z0 - reach, pl.z0 - 1, l, l, rockFace(30));
    }
    // The concrete portal with its blast door swung open against the wall.
    q.box(-22, 21, pl.z1 - 2, pl.z1 + 4, 0, 44, CONCRETE);
    q.clear(-13, 12, pl.z1 - 2, pl.z1 + 4, pl.floorTop + 1, pl.floorTop + 34);
    q.box(-22, 21, pl.z1 + 4, pl.z1 + 4, 36, 40, stripes(YELLOW, BLACK, 3, 'x'));
    q.box(16, 40, pl.z1 + 5, pl.z1 + 8, 1, 34, hexRgb("#5c6068"));
    for (int x = 18; x <= 38; x += 5) q.box(x, x + 1, pl.z1 + 9, pl.z1 + 9, 6, 30, STEEL);
    q.box(-44, -22, pl.z1 + 1, pl.z1 + 8, 0, 1, stripes(YELLOW, BLACK, 3, 'x'));
    q.sign(Side::South, -32, 16, 26, 31, hexRgb("#a83228"), WHITE);
  };
  p->rooftop = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    const int base = q.plan().roofStartLayer();
    // The mountain over the roof: a rocky, grassy mound, a vent and an aerial poking out.
    for (int l = 0; l <= 16; ++l) {
      const int in = l * 2;
      q.box(pl.x0 - 10 + in, pl.x1 + 10 - in, pl.z0 - 10 + in / 2, pl.z1 - in, base + l, base + l,
            rockFace(base + 2));
    }
    q.box(20, 25, -10, -5, base + 17, base + 24, CONCRETE_DARK);
    q.box(-24, -24, 0, 0, base + 17, base + 40, STEEL);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> mausoleum() {
  auto p = shell("gothic-noble-mausoleum", "Mausoléu Nobre", 88, 72, 10,
                 {hexRgb("#6e6a72"), hexRgb("#4c4850"), hexRgb("#8f8a94"), hexRgb("#5a5660"),
                  hexRgb("#4a4650"), hexRgb("#3a3844"), hexRgb("#2a2832"), hexRgb("#7a7680")});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 28;
  p->roofOverhang = 2;
  p->windowSill = 10, p->windowTop = 36, p->windowWidth = 4, p->windowSpacing = 14;
  p->doors = {{Side::South, 0, 14, 34}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba marble = hexRgb("#d8d4cc"), dark = hexRgb("#3a3844");
    // Two rows of sarcophagi with carved lids, candles between them, the altar and a statue at
    // the back, a runner down the aisle.
    q.rug(-4, 3, -20, 20, f, hexRgb("#6a1f2a"), hexRgb("#3a1018"));
    for (int x : {-28, 12}) {
      for (int z : {-16, 6}) {
        q.box(x, x + 14, z, z + 7, f, f + 8, marble);
        q.box(x - 1, x + 15, z - 1, z + 8, f + 9, f + 10, shadeRgb(marble, 0.9));
        q.box(x + 3, x + 11, z + 2, z + 5, f + 11, f + 12, shadeRgb(marble, 0.8));
      }
    }
    for (int x : {-8, 7}) {
      for (int z : {-8, 14}) {
        q.box(x, x, z, z, f, f + 10, dark);
        q.box(x, x, z, z, f + 11, f + 12, props::LAMP_GLOW);
      }
    }
    q.box(-10, 9, -24, -20, f, f + 9, marble);
    q.box(-2, 1, -23, -22, f + 10, f + 24, marble);  // the angel
    q.box(-6, 5, -23, -23, f + 18, f + 22, marble);
  };
  p->outside = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    const Rgba pale = hexRgb("#9a96a0");
    // Steps up to the door, a pair of columns and a pointed arch, buttresses on the sides.
    for (int k = 0; k < 3; ++k)
      q.box(-14 + k * 2, 13 - k * 2, pl.z1 + 1, pl.z1 + 6 - k * 2, 0, k, pale);
    for (int x : {-12, 10}) {
      q.box(x, x + 2, pl.z1 + 1, pl.z1 + 3, 0, 40, pale);
      q.box(x - 1, x + 3, pl.z1, pl.z1 + 4, 40, 42, pale);
    }
    for (int l = 35; l <= 44; ++l) {
      const int half = std::max(0, (44 - l));
      q.box(-half - 1, half, pl.z1 + 1, pl.z1 + 2, l, l, pale);
    }
    for (int x = pl.x0 + 8; x <= pl.x1 - 8; x += 14) {
      for (int z : {pl.z0 - 3, pl.z1 + 1}) {
        if (std::abs(x) < 16 && z > 0) continue;
        q.box(x, x + 2, z, z + 2, 0, 30, masonry(pl.colours.wall));
      }
    }
  };
  p->rooftop = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    const int base = q.plan().roofStartLayer();
    // Pinnacles at the corners and a cross over the south gable.
    for (int x : {pl.x0, pl.x1 - 2}) {
      for (int z : {pl.z0, pl.z1 - 2}) {
        q.box(x, x + 2, z, z + 2, base, base + 12, hexRgb("#8f8a94"));
        q.box(x + 1, x + 1, z + 1, z + 1, base + 13, base + 17, hexRgb("#8f8a94"));
      }
    }
    q.box(-1, 0, pl.z1 - 2, pl.z1 - 1, base + 24, base + 40, hexRgb("#3a3844"));
    q.box(-5, 4, pl.z1 - 2, pl.z1 - 1, base + 33, base + 35, hexRgb("#3a3844"));
  };
  return p;
}

// ---- Street booths ----

void newsstand(VoxelBuilder& vb) {
  const Rgba green = hexRgb("#2f6b4a"), greenDark = hexRgb("#1f4a33");
  vb.box(2, 37, 2, 25, 0, 1, CONCRETE);
  shellBox(vb, 6, 33, 5, 20, 2, 32, green);
  // The front (south) opens into a counter with magazines hung in rows above.
  carve(vb, 8, 31, 20, 20, 12, 30);
  vb.box(6, 33, 20, 23, 11, 11, greenDark);
  vb.box(7, 32, 21, 23, 12, 12, Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
           const Rgba c[] = {RED, YELLOW, BLUE, WHITE, hexRgb("#e07ab0")};
           return c[(x / 3 + y) % 5];
         }));
  vb.box(7, 32, 7, 8, 14, 30, Paint::Fn([=](int x, int, int z) -> std::optional<Rgba> {
           const Rgba c[] = {RED, YELLOW, BLUE, WHITE, hexRgb("#e07ab0"), hexRgb("#5ad0c0")};
           if (z % 6 == 0) return greenDark;
           return c[(x / 4 + z / 6) % 6];
         }));
  // Side racks of newspapers.
  for (int x : {2, 34}) {
    vb.box(x, x + 3, 8, 18, 2, 18, greenDark);
    vb.box(x == 2 ? 2 : 37, x == 2 ? 2 : 37, 9, 17, 6, 17,
           Paint::Fn([](int, int y, int z) -> std::optional<Rgba> {
             return (y + z) % 3 ? std::optional<Rgba>(hexRgb("#e8e4da")) : BLACK;
           }));
  }
  // A domed roof with the awning out front and the name board.
  for (int k = 0; k < 5; ++k) vb.box(4 + k, 35 - k, 3 + k / 2, 22 - k / 2, 33 + k, 33 + k, green);
  vb.box(4, 35, 21, 27, 30, 31, stripes(green, WHITE, 3, 'x'));
  vb.box(10, 29, 21, 21, 33, 37, YELLOW);
  for (int x = 12; x <= 27; x += 2) vb.box(x, x, 22, 22, 34, 36, BLACK);
}

void policeBooth(VoxelBuilder& vb) {
  const Rgba blue = hexRgb("#1f3f7a"), white = hexRgb("#f2f2f0");
  vb.box(1, 26, 1, 26, 0, 2, CONCRETE);
  shellBox(vb, 4, 23, 4, 23, 3, 34, white);
  vb.box(4, 23, 4, 23, 3, 8, blue);
  // Glass on every side above the waist, the door to the south.
  for (int side = 0; side < 4; ++side) {
    for (int u = 7; u <= 20; ++u) {
      for (int z = 14; z <= 29; ++z) {
        const int x = side == 0 ? u : side == 1 ? u : side == 2 ? 4 : 23;
        const int y = side == 0 ? 4 : side == 1 ? 23 : u;
        vb.set(x, y, z, props::GLASS);
      }
    }
  }
  carve(vb, 10, 17, 23, 23, 3, 32);
  vb.box(4, 23, 4, 23, 30, 32, blue);
  for (int x = 6; x <= 21; x += 2) vb.box(x, x, 23, 23, 31, 31, white);  // "POLÍCIA"
  vb.box(6, 21, 6, 9, 3, 14, WOOD_DARK);                                 // the desk
  vb.box(9, 14, 7, 8, 15, 18, DARK);
  vb.box(2, 25, 2, 25, 35, 36, blue);
  vb.box(4, 23, 4, 23, 37, 37, white);
  vb.box(11, 16, 11, 16, 38, 40, hexRgb("#3a6fe0"));  // the beacon
  vb.box(12, 15, 12, 15, 41, 42, hexRgb("#e84a3a"));
}

void tollBooth(VoxelBuilder& vb) {
  const Rgba white = hexRgb("#f2f2f0"), orange = hexRgb("#e8781a"), canopy = hexRgb("#c8ccd2");
  // A kerbed island along x with the cabin in the middle, bollards at its nose, a barrier arm.
  vb.box(2, 61, 14, 25, 0, 2, stripes(YELLOW, BLACK, 4, 'x'));
  vb.box(4, 59, 15, 24, 3, 3, CONCRETE);
  shellBox(vb, 22, 41, 15, 24, 4, 32, white);
  vb.box(22, 41, 15, 24, 4, 10, orange);
  vb.box(24, 39, 15, 15, 16, 28, props::GLASS);
  vb.box(24, 39, 24, 24, 16, 28, props::GLASS);
  vb.box(41, 41, 17, 22, 16, 28, props::GLASS);
  carve(vb, 22, 22, 17, 22, 4, 30);     // the door at the back end
  vb.box(26, 37, 17, 19, 4, 14, DARK);  // the till and seat
  vb.box(22, 41, 15, 24, 29, 31, orange);
  for (int x : {6, 12}) cylinder(vb, x, 19.5, 1.5, 4, 12, stripes(YELLOW, BLACK, 2, 'z'));
  // The barrier arm across the lane to the south, raised on its post.
  vb.box(48, 51, 23, 26, 3, 14, YELLOW);
  vb.box(49, 50, 26, 39, 12, 13, stripes(RED, white, 3, 'y'));
  // The canopy over both lanes, high enough for trucks, on two columns.
  for (int x : {12, 50}) vb.box(x, x + 2, 18, 21, 3, 49, canopy);
  // Its deck in panels with skylights, an orange fascia, the "PEDÁGIO" board over each lane.
  vb.box(0, 63, 0, 39, 50, 52, Paint::Fn([=](int x, int y, int z) -> std::optional<Rgba> {
           if (z < 52 && (x == 0 || x == 63 || y == 0 || y == 39)) return orange;
           if (z == 52 && x % 16 >= 6 && x % 16 <= 9 && y % 20 >= 4 && y % 20 <= 15) {
             return Rgba{170, 210, 230, 255};
           }
           return x % 8 == 0 ? shadeRgb(canopy, 0.9) : canopy;
         }));
  vb.box(0, 63, 0, 39, 53, 53, Paint::Fn([=](int x, int y, int) -> std::optional<Rgba> {
           return x <= 1 || x >= 62 || y <= 1 || y >= 38 ? std::optional<Rgba>(orange)
                                                         : std::nullopt;
         }));
  for (int y : {0, 39}) {
    vb.box(20, 43, y, y, 44, 49, hexRgb("#1f4a7a"));
    for (int x = 22; x <= 41; x += 2) vb.box(x, x, y, y, 45, 48, WHITE);
  }
  for (int y : {6, 33}) {
    vb.box(28, 35, y, y + 1, 48, 49, hexRgb("#5ad07a"));  // lane lights
    vb.box(28, 35, y, y + 1, 47, 47, props::LAMP_GLOW);
  }
}

// The footbridge: stairs at both ends up to a deck that clears the road's traffic, railings
// and lamp posts along it.
void pedestrianBridge(VoxelBuilder& vb) {
  const int n = vb.width() - 1, deck = 50;
  const Rgba steel = hexRgb("#5a7a9a"), rail = hexRgb("#d8dde2");
  for (int x = 0; x <= n; ++x) {
    const int rise = x < 56 ? 2 + (x / 3) * 3 : x > n - 56 ? 2 + ((n - x) / 3) * 3 : deck;
    const int top = std::min(deck, rise);
    const bool stairs = top < deck;
    if (stairs) {
      vb.box(x, x, 12, 27, std::max(0, top - 2), top, x % 3 == 0 ? CONCRETE_DARK : CONCRETE);
      if (x % 9 == 0) vb.box(x, x, 13, 26, 0, top - 3, CONCRETE_DARK);  // the stringers' posts
    } else {
      vb.box(x, x, 10, 29, deck - 3, deck - 1, steel);
      vb.box(x, x, 11, 28, deck, deck, x % 6 == 0 ? CONCRETE_DARK : CONCRETE);
    }
    for (int y : {10, 29}) {
      vb.box(x, x, y, y, top + 11, top + 12, rail);
      if (x % 4 == 0) vb.box(x, x, y, y, top + 1, top + 11, rail);
    }
  }
  // Piers where the stairs meet the deck, and a truss along the deck's sides.
  for (int x : {54, n - 57}) vb.box(x, x + 3, 12, 27, 0, deck - 4, CONCRETE_DARK);
  for (int x = 60; x <= n - 60; x += 10) {
    for (int y : {9, 30}) {
      for (int t = 0; t <= 10; ++t) vb.set(x + t, y, deck - 3 - (t < 5 ? t : 10 - t), steel);
    }
  }
  for (int x : {70, n / 2, n - 70}) {
    post(vb, x, 29, deck + 1, deck + 26, BLACK);
    vb.box(x - 1, x + 1, 28, 30, deck + 27, deck + 28, props::LAMP_GLOW);
  }
  // The name panel in the middle, facing the road both ways.
  vb.box(n / 2 - 14, n / 2 + 14, 9, 9, deck - 8, deck - 4, hexRgb("#2b5a8a"));
  vb.box(n / 2 - 14, n / 2 + 14, 30, 30, deck - 8, deck - 4, hexRgb("#2b5a8a"));
}

// ---- Film set: false fronts of a western street, braced from behind. ----
void wildwestFacade(VoxelBuilder& vb) {
  struct Front {
    int x0, x1, top;
    Rgba paint, trim;
  };
  const Front fronts[] = {{2, 41, 56, hexRgb("#b5562e"), hexRgb("#f0d8a0")},
                          {42, 77, 48, hexRgb("#d8c9a0"), hexRgb("#6b4a2a")},
                          {78, 117, 60, hexRgb("#6f8fa8"), hexRgb("#f2eee4")}};
  // The boardwalk along the front, hitching rail, barrels and a water trough.
  vb.box(0, 119, 14, 27, 0, 3, planks(hexRgb("#a47a52"), hexRgb("#7a5636")));
  for (const Front& f : fronts) {
    // The facade itself: clapboards, a false top stepped or squared, windows and a door.
    vb.box(f.x0, f.x1, 10, 12, 0, f.top, Paint::Fn([=](int, int, int z) -> std::optional<Rgba> {
             return z % 3 == 0 ? shadeRgb(f.paint, 0.85) : f.paint;
           }));
    vb.box(f.x0, f.x1, 13, 13, f.top - 8, f.top - 2, f.trim);
    for (int x = f.x0 + 3; x <= f.x1 - 3; x += 2) {
      vb.box(x, x, 14, 14, f.top - 7, f.top - 3, x % 4 == 1 ? BLACK : f.trim);  // the name
    }
    vb.box(f.x0 - 1, f.x1 + 1, 10, 14, f.top, f.top + 1, f.trim);
    const int mid = (f.x0 + f.x1) / 2;
    carve(vb, mid - 5, mid + 4, 10, 12, 4, 30);  // the door, open onto nothing
    vb.box(mid - 6, mid - 6, 13, 13, 4, 31, f.trim);
    vb.box(mid + 5, mid + 5, 13, 13, 4, 31, f.trim);
    for (int x : {f.x0 + 4, f.x1 - 11}) {
      vb.box(x, x + 7, 12, 12, 14, 26, hexRgb("#2a3038"));
      vb.box(x - 1, x + 8, 13, 13, 13, 13, f.trim);
    }
    // A porch roof on posts.
    for (int x : {f.x0 + 1, f.x1 - 1}) post(vb, x, 26, 4, 33, hexRgb("#7a5636"));
    vb.box(f.x0, f.x1, 13, 27, 34, 35, hexRgb("#7a5636"));
    // Behind it the timber braces that show it is only a front.
    for (int x = f.x0 + 2; x <= f.x1; x += 12) {
      for (int t = 0; t <= 9; ++t)
        vb.box(x, x, 9 - t, 9 - t, f.top - 10 - t * 4, f.top - 8 - t * 4, WOOD);
      vb.box(x, x, 0, 1, 0, 3, WOOD_DARK);
    }
  }
  // The saloon's swinging doors, a hitching rail, barrels, a trough.
  vb.box(17, 20, 14, 14, 10, 20, hexRgb("#c8a060"));
  vb.box(23, 26, 14, 14, 10, 20, hexRgb("#c8a060"));
  vb.box(2, 117, 33, 33, 10, 11, WOOD);
  for (int x = 4; x <= 116; x += 16) vb.box(x, x, 33, 33, 0, 11, WOOD_DARK);
  for (int x : {40, 46}) cylinder(vb, x, 21.5, 2.3, 4, 11, stripes(WOOD, WOOD_DARK, 3, 'z'));
  vb.box(84, 98, 30, 36, 0, 6, WOOD_DARK);
  vb.box(85, 97, 31, 35, 6, 6, props::WATER);
}

// ---- The building site ----

// A square lattice mast: corner chords and zig-zag bracing on every face.
void latticeMast(VoxelBuilder& vb, int x0, int y0, int side, int z0, int z1, Rgba c) {
  const int x1 = x0 + side - 1, y1 = y0 + side - 1;
  for (int x : {x0, x1}) {
    for (int y : {y0, y1}) vb.box(x, x, y, y, z0, z1, c);
  }
  for (int z = z0; z <= z1; ++z) {
    const int t = (z - z0) % (2 * (side - 1));
    const int u = t < side - 1 ? t : 2 * (side - 1) - t;
    vb.set(x0 + u, y0, z, c);
    vb.set(x1 - u, y1, z, c);
    vb.set(x0, y0 + u, z, c);
    vb.set(x1, y1 - u, z, c);
    if ((z - z0) % (side - 1) == 0) {
      vb.box(x0, x1, y0, y0, z, z, c);
      vb.box(x0, x1, y1, y1, z, z, c);
      vb.box(x0, x0, y0, y1, z, z, c);
      vb.box(x1, x1, y0, y1, z, z, c);
    }
  }
}

void towerCrane(VoxelBuilder& vb) {
  const Rgba yellow = hexRgb("#f2c230");
  const int jibTop = 128;
  // The footing with its ballast blocks, the mast, the slewing ring and cab.
  vb.box(20, 43, 4, 27, 0, 3, CONCRETE);
  for (int x : {21, 36}) vb.box(x, x + 6, 5, 26, 4, 9, CONCRETE_DARK);
  latticeMast(vb, 28, 12, 8, 4, jibTop - 4, yellow);
  vb.box(27, 36, 11, 20, jibTop - 3, jibTop - 1, DARK);
  vb.box(36, 43, 17, 23, jibTop - 10, jibTop - 2, yellow);  // the cab, to one side
  vb.box(43, 43, 18, 22, jibTop - 8, jibTop - 4, props::GLASS);
  vb.box(37, 42, 23, 23, jibTop - 8, jibTop - 4, props::GLASS);
  // The jib: a triangular lattice running east, the counter-jib west with its weights.
  const int n = vb.width() - 1;
  for (int x = 28; x <= n; ++x) {
    vb.set(x, 13, jibTop, yellow);
    vb.set(x, 18, jibTop, yellow);
    vb.set(x, 15, jibTop + 4, yellow);
    vb.set(x, 16, jibTop + 4, yellow);
    if (x % 6 == 0) {
      vb.box(x, x, 13, 18, jibTop, jibTop, yellow);
      for (int k = 0; k <= 4; ++k) vb.set(x, 13 + k / 2, jibTop + k, yellow);
      for (int k = 0; k <= 4; ++k) vb.set(x, 18 - k / 2, jibTop + k, yellow);
    }
  }
  for (int x = 0; x <= 28; ++x) {
    vb.box(x, x, 13, 18, jibTop, jibTop, x % 4 ? DARK : yellow);
    vb.set(x, 13, jibTop + 1, yellow);
    vb.set(x, 18, jibTop + 1, yellow);
  }
  vb.box(2, 12, 12, 19, jibTop - 8, jibTop - 1, CONCRETE_DARK);       // the counterweights
  vb.box(14, 22, 13, 18, jibTop + 1, jibTop + 5, hexRgb("#5a6068"));  // the hoist winch
  // The apex and its ties out to both ends.
  latticeMast(vb, 29, 13, 6, jibTop, jibTop + 18, yellow);
  for (int x = 0; x <= n; ++x) {
    const int end = x < 32 ? 0 : n;
    const double t = std::abs(x - 32.0) / std::abs(end - 32.0);
    vb.set(x, 15, jibTop + 18 - t * 14, DARK);
  }
  // The trolley, the hook on its cable and a bundle of rebar hanging from it.
  const int hx = 96;
  vb.box(hx - 2, hx + 2, 13, 18, jibTop - 2, jibTop - 1, DARK);
  vb.box(hx, hx, 15, 16, 56, jibTop - 3, BLACK);
  vb.box(hx - 1, hx + 1, 14, 17, 52, 55, yellow);
  vb.box(hx, hx, 15, 16, 48, 51, DARK);
  vb.box(hx - 12, hx + 12, 13, 18, 44, 47, hexRgb("#8a4a2a"));
  vb.beamXZ(hx - 12, 47, hx, 51, 0.4, 15, 15, BLACK);
  vb.beamXZ(hx + 12, 47, hx, 51, 0.4, 15, 15, BLACK);
  vb.box(n - 2, n, 12, 19, jibTop + 1, jibTop + 2, RED);  // the tip light
}

void stackedOffice(VoxelBuilder& vb) {
  // Two rows of site cabins stacked two high, a stair and walkway to the upper ones.
  const Rgba white = hexRgb("#eceae4"), blue = hexRgb("#2f5f9a");
  for (int level = 0; level < 2; ++level) {
    const int z0 = 2 + level * 24;
    for (int c = 0; c < 2; ++c) {
      const int x0 = 4 + c * 36;
      const Rgba body = level == 1 && c == 1 ? hexRgb("#e8c547") : white;
      shellBox(vb, x0, x0 + 35, 6, 27, z0, z0 + 22,
               Paint::Fn([=](int x, int, int z) -> std::optional<Rgba> {
                 if (z == z0 || z == z0 + 22) return blue;
                 return x % 4 == 0 ? shadeRgb(body, 0.9) : body;
               }));
      vb.box(x0, x0 + 35, 6, 27, z0, z0, blue);
      vb.box(x0 + 1, x0 + 34, 7, 26, z0 + 22, z0 + 22, shadeRgb(white, 0.85));
      for (int x : {x0 + 5, x0 + 22}) {
        vb.box(x, x + 8, 27, 27, z0 + 8, z0 + 16, props::GLASS);
        vb.box(x, x + 8, 6, 6, z0 + 8, z0 + 16, props::GLASS);
      }
      carve(vb, x0 + 15, x0 + 19, 27, 27, z0 + 1, z0 + 19);
      vb.box(x0 + 15, x0 + 19, 27, 27, z0 + 1, z0 + 19, hexRgb("#5a6068"));
      vb.box(x0 + 26, x0 + 31, 3, 5, z0 + 14, z0 + 18, STEEL);  // air conditioners
    }
  }
  for (int x : {4, 75}) vb.box(x, x + 1, 6, 27, 0, 1, CONCRETE_DARK);
  // The walkway along the upper cabins' south side and the stair down the east end.
  vb.box(4, 75, 28, 33, 25, 25, Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
           return (x + y) % 2 ? STEEL : hexRgb("#7a8088");
         }));
  for (int x = 4; x <= 75; x += 6) vb.box(x, x, 33, 33, 26, 34, YELLOW);
  vb.box(4, 75, 33, 33, 34, 34, YELLOW);
  for (int x = 8; x <= 70; x += 16) vb.box(x, x, 33, 33, 0, 24, STEEL);
  for (int i = 0; i < 8; ++i) vb.box(76, 79, 28, 33, i * 3 + 2, i * 3 + 2, hexRgb("#7a8088"));
  vb.box(10, 34, 6, 6, 51, 55, blue);  // the firm's board on the roof edge
  for (int x = 12; x <= 32; x += 2) vb.box(x, x, 5, 5, 52, 54, WHITE);
  for (int x : {12, 48}) cylinder(vb, x, 36, 2, 0, 5, props::ORANGE);  // cones and barrels
}

void cementSilo(VoxelBuilder& vb) {
  const Rgba silo = hexRgb("#d8dadc"), band = hexRgb("#2f5f9a");
  // Four legs, the hopper cone, the tall bin with bands, a ladder cage and the top rail.
  for (int x : {8, 30}) {
    for (int y : {8, 30}) {
      post(vb, x, y, 0, 30, props::ORANGE, 2);
      vb.box(x - 1, x + 2, y - 1, y + 2, 0, 1, CONCRETE_DARK);
    }
  }
  vb.box(8, 31, 8, 9, 12, 12, props::ORANGE);
  vb.box(8, 31, 30, 31, 12, 12, props::ORANGE);
  cone(vb, 20, 20, 3, 14, 14, 32, silo);
  cylinder(vb, 20, 20, 14, 33, 100, Paint::Fn([=](int, int, int z) -> std::optional<Rgba> {
             if (z % 17 == 0) return shadeRgb(silo, 0.8);
             return z >= 80 && z <= 88 ? band : silo;
           }));
  cone(vb, 20, 20, 14, 6, 101, 104, silo);
  ring(vb, 20, 20, 14, 105, 107, YELLOW);
  for (int z = 33; z <= 104; z += 3) vb.box(33, 35, 19, 21, z, z, STEEL);
  vb.box(33, 33, 19, 19, 33, 106, STEEL);
  vb.box(33, 33, 21, 21, 33, 106, STEEL);
  for (int z = 40; z <= 104; z += 8) ring(vb, 34.5, 20.5, 3, z, z, YELLOW);
  // The outlet, the screw conveyor to the mixer bay, and the filter on top.
  vb.box(19, 21, 19, 21, 8, 13, DARK);
  for (int t = 0; t <= 18; ++t)
    vb.box(20 + t, 21 + t, 19, 21, 8 + t / 2, 9 + t / 2, hexRgb("#8a9098"));
  vb.box(16, 24, 16, 24, 105, 109, STEEL);
  vb.box(17, 23, 17, 23, 110, 110, DARK);
}

// ---- The fire lookout: a cab with windows all round on a tapering timber tower, a stair
// zig-zagging up inside the legs. ----
void fireLookout(VoxelBuilder& vb) {
  const Rgba timber = hexRgb("#8a6a44"), cab = hexRgb("#6f8f5a"), roof = hexRgb("#9a3a2a");
  const int cabFloor = 100;
  for (int z = 0; z < cabFloor; ++z) {
    const double in = 12.0 * z / cabFloor;  // the legs lean in
    const int a = static_cast<int>(4 + in), b = static_cast<int>(42 - in);
    for (int x : {a, b}) {
      for (int y : {a, b}) vb.box(x, x + 1, y, y + 1, z, z, timber);
    }
    if (z % 20 == 10) {
      vb.box(a, b + 1, a, a, z, z, timber);
      vb.box(a, b + 1, b + 1, b + 1, z, z, timber);
      vb.box(a, a, a, b + 1, z, z, timber);
      vb.box(b + 1, b + 1, a, b + 1, z, z, timber);
    }
    const int t = z % 20, u = t < 10 ? t : 20 - t;  // cross braces
    const double f = u / 10.0;
    vb.set(a + (b - a) * f, a, z, shadeRgb(timber, 0.85));
    vb.set(b - (b - a) * f, b + 1, z, shadeRgb(timber, 0.85));
  }
  // The stair: flights of three-layer steps round the inside of the tower.
  for (int z = 0, k = 0; z < cabFloor - 2; z += 3, ++k) {
    const int side = (k / 6) % 4, i = k % 6;
    const int c0 = 17, c1 = 29;
    const int sx = side == 0 ? c0 + i * 2 : side == 2 ? c1 - i * 2 : side == 1 ? c1 : c0;
    const int sy = side == 1 ? c0 + i * 2 : side == 3 ? c1 - i * 2 : side == 0 ? c0 : c1;
    vb.box(sx - 1, sx + 1, sy - 1, sy + 1, z + 2, z + 2, WOOD);
  }
  // The cab: floor, catwalk, walls with a band of windows, a hipped roof, the lightning rod.
  vb.box(2, 45, 2, 45, cabFloor, cabFloor + 1, planks(hexRgb("#a47a52"), hexRgb("#7a5636")));
  for (int x = 2; x <= 45; x += 4) {
    vb.box(x, x, 2, 2, cabFloor + 2, cabFloor + 9, WOOD);
    vb.box(x, x, 45, 45, cabFloor + 2, cabFloor + 9, WOOD);
  }
  vb.box(2, 45, 2, 2, cabFloor + 9, cabFloor + 9, WOOD);
  vb.box(2, 45, 45, 45, cabFloor + 9, cabFloor + 9, WOOD);
  vb.box(2, 2, 2, 45, cabFloor + 9, cabFloor + 9, WOOD);
  vb.box(45, 45, 2, 45, cabFloor + 9, cabFloor + 9, WOOD);
  shellBox(vb, 9, 38, 9, 38, cabFloor + 2, cabFloor + 26, cab);
  shellBox(vb, 9, 38, 9, 38, cabFloor + 10, cabFloor + 22, props::GLASS);
  for (int x : {9, 23, 38}) {
    for (int y : {9, 38}) vb.box(x, x, y, y, cabFloor + 10, cabFloor + 22, cab);
  }
  carve(vb, 21, 26, 38, 38, cabFloor + 2, cabFloor + 20);
  vb.box(18, 29, 18, 29, cabFloor + 2, cabFloor + 9, WOOD_DARK);  // the fire finder table
  cylinder(vb, 23.5, 23.5, 4, cabFloor + 10, cabFloor + 10, hexRgb("#d8c890"));
  for (int k = 0; k < 10; ++k) {
    vb.box(5 + k * 2, 42 - k * 2, 5 + k * 2, 42 - k * 2, cabFloor + 27 + k, cabFloor + 27 + k,
           roof);
  }
  post(vb, 23, 23, cabFloor + 37, cabFloor + 46, STEEL);
  vb.box(24, 30, 23, 23, cabFloor + 40, cabFloor + 44, props::ORANGE);  // the wind sock
}

// ---- Oil rig: four legs in the sea, the main deck at layer 39 with the quarters and the process
// plant on it, the drill floor raised beside them, and above the roof line the helideck, the
// derrick and the flare boom. A boat landing at the foot of the south-west stair. ----
constexpr int kRigDeck = 39;     // top of the main deck: where the crew walks
constexpr int kRigUpper = 51;    // top of the drill floor, raised over the main deck
constexpr int kRigWallTop = 88;  // last wall layer; the roof starts above
constexpr int kRigLayers = 150;
// The quarters module and the drill floor, in model pixels.
constexpr int kQx0 = 28, kQx1 = 88, kQy0 = 28, kQy1 = 100;
constexpr int kDx0 = 106, kDx1 = 176, kDy0 = 120, kDy1 = 172;
constexpr int kDerrickX = 141, kDerrickY = 146;

// Three-layer steps rising along +x from `from` to `to`, each two px deep, solid below.
void rigStair(VoxelBuilder& vb, int x0, int y0, int y1, int from, int to, Rgba c) {
  for (int top = from + 3, x = x0; top <= to + 2; top += 3, x += 2) {
    const int t = std::min(top, to);
    vb.box(x, x + 1, y0, y1, t, t, c);
    vb.box(x, x + 1, y0, y1, std::max(0, t - 3), t - 1, shadeRgb(c, 0.7));
  }
}

void rigRail(VoxelBuilder& vb, int x0, int x1, int y0, int y1, int base) {
  for (int x = x0; x <= x1; x += 4) {
    vb.box(x, x, y0, y0, base, base + 9, YELLOW);
    vb.box(x, x, y1, y1, base, base + 9, YELLOW);
  }
  for (int y = y0; y <= y1; y += 4) {
    vb.box(x0, x0, y, y, base, base + 9, YELLOW);
    vb.box(x1, x1, y, y, base, base + 9, YELLOW);
  }
  vb.box(x0, x1, y0, y0, base + 9, base + 9, YELLOW);
  vb.box(x0, x1, y1, y1, base + 9, base + 9, YELLOW);
  vb.box(x0, x0, y0, y1, base + 9, base + 9, YELLOW);
  vb.box(x1, x1, y0, y1, base + 9, base + 9, YELLOW);
}

void oilRig(VoxelBuilder& vb) {
  const Rgba legPaint = hexRgb("#e8c547"), deckSteel = hexRgb("#6f757c"),
             grating = hexRgb("#8a9098");
  const Rgba module = hexRgb("#e8e6e0"), orange = hexRgb("#e8781a"), red = hexRgb("#c0392b");
  const int lo = 20, hi = 179;
  // The legs, dark at the waterline under a red splash band, braced between them.
  for (int x : {40, 160}) {
    for (int y : {40, 160}) {
      cylinder(vb, x, y, 8, 0, kRigDeck - 3, Paint::Fn([](int, int, int z) -> std::optional<Rgba> {
                 return z < 6 ? hexRgb("#3a3c40")
                              : (z < 10 ? hexRgb("#c0392b") : hexRgb("#e8c547"));
               }));
    }
  }
  for (int z : {14, 28}) {
    vb.beamXY(40, 40, 160, 40, 1.2, z, z + 1, legPaint);
    vb.beamXY(40, 160, 160, 160, 1.2, z, z + 1, legPaint);
    vb.beamXY(40, 40, 40, 160, 1.2, z, z + 1, legPaint);
    vb.beamXY(160, 40, 160, 160, 1.2, z, z + 1, legPaint);
  }
  // The main deck: a girder band under steel plate, open grating round the edge, a rail.
  vb.box(lo, hi, lo, hi, kRigDeck - 3, kRigDeck - 1, deckSteel);
  vb.box(lo, hi, lo, hi, kRigDeck, kRigDeck,
         Paint::Fn([=](int x, int y, int) -> std::optional<Rgba> {
           const bool edge = x < lo + 6 || x > hi - 6 || y < lo + 6 || y > hi - 6;
           if (edge) return (x + y) % 2 ? grating : deckSteel;
           return (x / 10 + y / 10) % 2 ? hexRgb("#7c8289") : hexRgb("#767c83");
         }));
  rigRail(vb, lo, hi, lo, hi, kRigDeck + 1);
  // The boat landing by the south-west leg and the stair up to a gap in the deck rail.
  vb.box(24, 62, 182, 197, 0, 3, grating);
  for (int x = 26; x <= 60; x += 11) cylinder(vb, x + 1, 196, 1.5, 4, 6, BLACK);
  rigStair(vb, 63, 182, 188, 3, kRigDeck, grating);
  vb.box(87, 100, 180, 188, kRigDeck - 2, kRigDeck, grating);
  carve(vb, 89, 99, hi, hi, kRigDeck + 1, kRigDeck + 10);
  for (int x = 63; x <= 99; x += 4) vb.box(x, x, 189, 189, 4, kRigDeck + 9, YELLOW);
  // The quarters: a walk-in module with bunks, the mess table and lockers, its door to the east.
  shellBox(vb, kQx0, kQx1, kQy0, kQy1, kRigDeck + 1, kRigWallTop - 2, module);
  vb.box(kQx0, kQx1, kQy0, kQy1, kRigDeck + 1, kRigDeck + 3, orange);
  carve(vb, kQx0 + 1, kQx1 - 1, kQy0 + 1, kQy1 - 1, kRigDeck + 1, kRigDeck + 3);
  for (int x = kQx0 + 6; x <= kQx1 - 10; x += 12) {
    vb.box(x, x + 6, kQy1, kQy1, kRigDeck + 14, kRigDeck + 20, GLASS);
    vb.box(x, x + 6, kQy0, kQy0, kRigDeck + 14, kRigDeck + 20, GLASS);
  }
  carve(vb, kQx1, kQx1, 56, 67, kRigDeck + 1, kRigDeck + 32);  // the door
  for (int x = kQx0 + 3; x <= kQx0 + 40; x += 12) {
    vb.box(x, x + 8, kQy0 + 2, kQy0 + 16, kRigDeck + 1, kRigDeck + 4, WOOD_DARK);
    vb.box(x, x + 8, kQy0 + 2, kQy0 + 16, kRigDeck + 5, kRigDeck + 6, hexRgb("#d8d3c0"));
    vb.box(x, x + 8, kQy0 + 2, kQy0 + 16, kRigDeck + 13, kRigDeck + 14, WOOD_DARK);
    vb.box(x, x + 8, kQy0 + 2, kQy0 + 16, kRigDeck + 15, kRigDeck + 16, hexRgb("#2f5f9a"));
  }
  vb.box(40, 70, 60, 72, kRigDeck + 10, kRigDeck + 10, WOOD);  // the mess table
  for (int x : {40, 70}) {
    for (int y : {60, 72}) vb.box(x, x, y, y, kRigDeck + 1, kRigDeck + 9, WOOD_DARK);
  }
  for (int y = 78; y <= 96; y += 6)
    vb.box(kQx0 + 2, kQx0 + 5, y, y + 4, kRigDeck + 1, kRigDeck + 24, orange);
  // The helideck on the quarters' roof, on posts above the walls.
  for (int x : {kQx0 + 2, kQx1 - 2}) {
    for (int y : {kQy0 + 2, kQy1 - 2}) vb.box(x, x, y, y, kRigWallTop - 1, kRigWallTop, legPaint);
  }
  cylinder(vb, 58, 64, 34, kRigWallTop + 1, kRigWallTop + 2,
           Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
             const double d = std::hypot(x + 0.5 - 58, y + 0.5 - 64);
             if (d > 32) return hexRgb("#e8c547");
             if (d > 22 && d < 24) return WHITE;
             const int u = x - 58, v = y - 64;
             if ((std::abs(u + 6) <= 1 || std::abs(u - 6) <= 1) && std::abs(v) <= 9) return WHITE;
             if (std::abs(u) <= 6 && std::abs(v) <= 1) return WHITE;
             return hexRgb("#3a5a48");
           }));
  // The process plant (north-east): separators, pipework, pumps, the crane.
  for (int k = 0; k < 3; ++k) {
    vb.drumX(
        108, 150, 40 + k * 16.0, [](int) { return kRigDeck + 8.0; }, [](int) { return 6.0; },
        k == 1 ? hexRgb("#d8dadc") : hexRgb("#b8bcc2"));
    for (int x : {110, 146}) {
      vb.box(x, x + 2, 36 + k * 16, 44 + k * 16, kRigDeck + 1, kRigDeck + 3, DARK);
    }
  }
  for (int y = 92; y <= 104; y += 4) {
    vb.box(100, 170, y, y + 1, kRigDeck + 3, kRigDeck + 4, y % 8 ? orange : STEEL);
  }
  for (int x = 104; x <= 168; x += 16)
    vb.box(x, x + 6, 106, 112, kRigDeck + 1, kRigDeck + 10, hexRgb("#2f5f9a"));
  cylinder(vb, 170, 30, 5, kRigDeck + 1, kRigDeck + 40, legPaint);
  vb.box(162, 178, 24, 36, kRigDeck + 41, kRigDeck + 48, legPaint);
  vb.box(166, 174, 22, 22, kRigDeck + 43, kRigDeck + 47, GLASS);
  for (int t = 0; t <= 60; ++t) {
    vb.box(170 - t, 171 - t, 29, 31, kRigDeck + 46 + t / 3, kRigDeck + 47 + t / 3,
           t % 6 < 3 ? legPaint : DARK);
  }
  // The drill floor: raised on posts, reached by a stair from the main deck on the west.
  vb.box(kDx0, kDx1, kDy0, kDy1, kRigUpper - 2, kRigUpper, deckSteel);
  for (int x : {kDx0 + 1, kDx1 - 3}) {
    for (int y : {kDy0 + 1, kDy1 - 3})
      vb.box(x, x + 2, y, y + 2, kRigDeck + 1, kRigUpper - 3, legPaint);
  }
  rigStair(vb, 94, 160, 166, kRigDeck, kRigUpper, grating);
  vb.box(kDx0 - 4, kDx0 - 1, 160, 166, kRigUpper - 2, kRigUpper, grating);
  // Wind walls on three sides; the west side, where the stair comes up, open.
  shellBox(vb, kDx0 + 10, kDx1 - 10, kDy0 + 4, kDy1 - 4, kRigUpper + 1, kRigWallTop,
           hexRgb("#c8ccd0"));
  vb.box(kDx0 + 10, kDx1 - 10, kDy0 + 4, kDy1 - 4, kRigUpper + 1, kRigUpper + 3, red);
  carve(vb, kDx0 + 11, kDx1 - 11, kDy0 + 5, kDy1 - 5, kRigUpper + 1, kRigUpper + 3);
  carve(vb, kDx0 + 10, kDx0 + 10, kDy0 + 5, kDy1 - 5, kRigUpper + 1, kRigWallTop);
  for (int x = kDx0 + 16; x <= kDx1 - 20; x += 14) {
    vb.box(x, x + 8, kDy1 - 4, kDy1 - 4, kRigUpper + 12, kRigUpper + 18, GLASS);
    vb.box(x, x + 8, kDy0 + 4, kDy0 + 4, kRigUpper + 12, kRigUpper + 18, GLASS);
  }
  vb.box(kDerrickX - 5, kDerrickX + 5, kDerrickY - 5, kDerrickY + 5, kRigUpper + 1, kRigUpper + 2,
         DARK);                                                                // the rotary table
  cylinder(vb, kDerrickX, kDerrickY, 1.5, kRigUpper + 1, kRigWallTop, STEEL);  // the drill string
  for (int y = kDy0 + 10; y <= kDy1 - 12; y += 4) {
    vb.box(kDx1 - 20, kDx1 - 13, y, y + 2, kRigUpper + 1, kRigUpper + 4, orange);  // pipe rack
  }
  vb.box(kDx0 + 14, kDx0 + 24, kDy0 + 6, kDy0 + 14, kRigUpper + 1, kRigUpper + 10, DARK);
  vb.box(kDx0 + 15, kDx0 + 23, kDy0 + 14, kDy0 + 14, kRigUpper + 8, kRigUpper + 10,
         hexRgb("#5ad07a"));  // the driller's console
  // Above the roof line: the drill house's roof and the derrick tapering to its crown block.
  vb.box(kDx0 + 10, kDx1 - 10, kDy0 + 4, kDy1 - 4, kRigWallTop + 1, kRigWallTop + 2,
         hexRgb("#9aa0a6"));
  for (int z = kRigWallTop + 3; z < kRigLayers - 4; ++z) {
    const double f = static_cast<double>(z - kRigWallTop - 3) / (kRigLayers - kRigWallTop - 7);
    const int half = static_cast<int>(16 - 12 * f);
    const int cx = kDerrickX, cy = kDerrickY;
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1})
        vb.box(cx + sx * half, cx + sx * half, cy + sy * half, cy + sy * half, z, z, legPaint);
    }
    const int t = (z - kRigWallTop - 3) % 12, u = t < 6 ? t : 12 - t;
    const int w = static_cast<int>(2 * half * u / 6.0);
    vb.set(cx - half + w, cy - half, z, legPaint);
    vb.set(cx + half - w, cy + half, z, legPaint);
    vb.set(cx - half, cy + half - w, z, legPaint);
    vb.set(cx + half, cy - half + w, z, legPaint);
    if (t == 0) {
      vb.box(cx - half, cx + half, cy - half, cy - half, z, z, legPaint);
      vb.box(cx - half, cx + half, cy + half, cy + half, z, z, legPaint);
    }
  }
  vb.box(kDerrickX - 6, kDerrickX + 6, kDerrickY - 6, kDerrickY + 6, kRigLayers - 4, kRigLayers - 3,
         legPaint);  // the crown block
  vb.box(kDerrickX - 2, kDerrickX + 2, kDerrickY - 2, kDerrickY + 2, kRigLayers - 2, kRigLayers - 1,
         red);
  // The flare boom reaching out over the sea to the north-east with its flame.
  for (int t = 0; t <= 34; ++t) {
    vb.box(150 + t, 151 + t, 30 - t / 2, 31 - t / 2, kRigWallTop - 20 + t, kRigWallTop - 19 + t,
           t % 5 < 2 ? red : STEEL);
  }
  ball(vb, 186, 13, kRigWallTop + 17, 3.5, hexRgb("#ff9a2a"));
  ball(vb, 186, 13, kRigWallTop + 20, 2.2, hexRgb("#ffe07a"));
}

// The rig's storeys: the legs under the deck, the main deck up to the drill house's floor, and
// the drill floor up to the roof line.
std::vector<Floor> rigFloors() {
  return {{"Estrutura", 0, kRigDeck - 3},
          {"Convés principal", kRigDeck - 2, 66},
          {"Piso de perfuração", kRigUpper - 2, kRigWallTop}};
}

}  // namespace

void addOutpostPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(guardhouse());
  out.push_back(commandBunker());
  out.push_back(bastionFortress());
  out.push_back(mountainBunker());
  out.push_back(mausoleum());
}

}  // namespace tw::models::building

namespace tw::models {

void addOutpostModels(RecipeList& out) {
  using namespace building;
  addStructure(out, {"newsstand-kiosk", "Banca de jornal", 40, 28, 40, newsstand});
  addStructure(out, {"police-booth", "Cabine policial", 28, 28, 44, policeBooth});
  addStructure(out, {"toll-booth", "Cabine de pedágio", 64, 40, 56, tollBooth});
  addStructure(out, {"pedestrian-bridge", "Passarela de pedestres", 240, 40, 66, pedestrianBridge});
  addStructure(out, {"movie-wildwest-facade", "Cenário de faroeste", 120, 40, 64, wildwestFacade});
  addStructure(out, {"construction-tower-crane", "Guindaste de torre", 128, 32, 150, towerCrane});
  addStructure(out,
               {"construction-stacked-office", "Escritório de obra", 80, 40, 58, stackedOffice});
  addStructure(out, {"construction-cement-silo", "Silo de cimento", 40, 40, 112, cementSilo});
  addStructure(out, {"fire-lookout-tower", "Torre de vigia de incêndio", 48, 48, 148, fireLookout});
  // The oil rig is walked on: its roof starts above the drill floor's walls.
  ModelMetadata rig;
  rig.category = "industry";
  rig.collision = true;
  rig.radius = 0.15 * 200;
  rig.roofStartLayer = kRigWallTop + 1;
  rig.floors = rigFloors();
  out.push_back({"oil-rig", rig, [] {
                   VoxelBuilder vb(200, 200, kRigLayers);
                   oilRig(vb);
                   auto stack =
                       makeStack("oil-rig", "Plataforma de petróleo", "industry", vb.toSlices());
                   stack->roofStartLayer = kRigWallTop + 1;
                   stack->floors = rigFloors();
                   return std::shared_ptr<const StackData>(std::move(stack));
                 }});
}

}  // namespace tw::models
