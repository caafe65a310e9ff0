// Public and commercial buildings one walks into: the tennis arena, the library, the courthouse,
// the grand church, the inn, the gym, the recording studio, the law firm, the two botanical
// houses, the cyber market, the diner, the museum with its observatory, the fight club and the
// festival's main stage.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "game/models/buildings.h"

namespace tw::models::building {
namespace {

constexpr Rgba GOLD{201, 162, 74, 255};
constexpr Rgba NEON_CYAN{60, 230, 240, 255};
constexpr Rgba NEON_PINK{240, 70, 200, 255};
constexpr Rgba LAMP{255, 236, 170, 255};

// A filled disc of radius r round (x, z) in the building's frame, over layers l0..l1.
void disc(Painter& q, int x, int z, double r, int l0, int l1, const Paint& p) {
  const int n = static_cast<int>(r);
  for (int dz = -n; dz <= n; ++dz) {
    for (int dx = -n; dx <= n; ++dx) {
      if (dx * dx + dz * dz <= r * r + 0.5) q.box(x + dx, x + dx, z + dz, z + dz, l0, l1, p);
    }
  }
}

// A dome of radius r over (x, z) from layer `base`, squashed by `flat` (layers per px of radius).
void dome(Painter& q, int x, int z, double r, int base, double flat, Rgba a, Rgba b) {
  VoxelBuilder& v = q.voxels();
  const int cx = q.mx(x), cy = q.my(z), n = static_cast<int>(r);
  for (int dy = -n; dy <= n; ++dy) {
    for (int dx = -n; dx <= n; ++dx) {
      const double d2 = dx * dx + dy * dy;
      if (d2 > r * r) continue;
      const int h = static_cast<int>(std::sqrt(r * r - d2) * flat);
      for (int l = base; l <= base + h; ++l) {
        const bool shell = l >= base + h - 1 || d2 >= (r - 1.5) * (r - 1.5);
        if (shell) v.set(cx + dx, cy + dy, l, ((dx + 64) / 4 + l / 3) % 2 ? a : b);
      }
    }
  }
}

// Recolours the window panes of the outer walls with `pick` (stained glass, tinted glass).
void tintWindows(Painter& q, const std::function<Rgba(int u, int l)>& pick) {
  const WalkInPlan& p = q.plan();
  VoxelBuilder& v = q.voxels();
  const int X0 = q.mx(p.x0), X1 = q.mx(p.x1), Y0 = q.my(p.z0), Y1 = q.my(p.z1);
  for (int l = 0; l <= p.wallLimit; ++l) {
    for (int x = X0; x <= X1; ++x) {
      for (int y : {Y0, Y1}) {
        if (v.get(x, y, l) == GLASS) {
          for (int k = 0; k < p.wallThickness; ++k)
            v.set(x, y == Y0 ? y + k : y - k, l, pick(x, l));
        }
      }
    }
    for (int y = Y0; y <= Y1; ++y) {
      for (int x : {X0, X1}) {
        if (v.get(x, y, l) == GLASS) {
          for (int k = 0; k < p.wallThickness; ++k)
            v.set(x == X0 ? x + k : x - k, y, l, pick(y, l));
        }
      }
    }
  }
}

// A classical portico on the south front: steps, columns either side of the way to the door and
// an entablature.
void portico(Painter& q, int half, int z1, int top, Rgba stone, Rgba column) {
  q.box(-half, half, z1 + 1, z1 + 6, 0, 2, stone);
  q.box(-half, half, z1 + 7, z1 + 11, 0, 1, shadeRgb(stone, 0.92));
  for (int x = 18; x <= half - 3; x += 12) {
    q.box(x, x + 3, z1 + 3, z1 + 6, 3, top - 1, column);
    q.box(-x - 3, -x, z1 + 3, z1 + 6, 3, top - 1, column);
  }
  q.box(-half - 2, half + 2, z1 + 1, z1 + 8, top, top + 4, stone);
}

// ---- sport ----

std::shared_ptr<const WalkInPlan> tennisArena() {
  auto p = plan("tennis-arena", "Arena de Tênis", 220, 150, {-106, 106, -70, 70});
  p->roofLayers = 7;
  p->colours = {hexRgb("#eef2f0"), hexRgb("#2e6b4a"), hexRgb("#2e6b4a"), hexRgb("#c9cfca"),
                hexRgb("#bcc3bd"), hexRgb("#7e8c86"), hexRgb("#2e6b4a"), hexRgb("#f2f4f2")};
  p->windowSill = 24, p->windowTop = 36, p->windowWidth = 12, p->windowSpacing = 22;
  p->doors = {{Side::South, -88, 18, 34}, {Side::South, 88, 18, 34}, {Side::West, 40, 16, 32}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba court = hexRgb("#2f64a8"), apron = hexRgb("#3f8f5a");
    // The hard court inside a green apron, with its lines and the net.
    q.box(-90, 90, -38, 38, f - 1, f - 1, apron);
    q.box(-78, 78, -30, 30, f - 1, f - 1, court);
    for (int z : {-30, -23, 23, 30}) q.box(-78, 78, z, z, f - 1, f - 1, WHITE);
    for (int x : {-78, 78}) q.box(x, x, -30, 30, f - 1, f - 1, WHITE);
    for (int x : {-44, 44}) q.box(x, x, -23, 23, f - 1, f - 1, WHITE);
    q.box(-44, 44, 0, 0, f - 1, f - 1, WHITE);
    for (int z : {-33, 32}) q.box(0, 1, z, z + 1, f, f + 9, DARK);
    q.box(0, 1, -32, 32, f + 2, f + 7, Rgba{30, 30, 34, 170});
    q.box(0, 1, -32, 32, f + 8, f + 8, WHITE);
    // The umpire's chair and the players' benches.
    q.box(-1, 2, -40, -37, f, f + 12, WHITE);
    q.box(-2, 3, -42, -37, f + 13, f + 14, hexRgb("#2e6b4a"));
    for (int x : {-16, 10}) q.counter(x, x + 8, 36, 39, f, hexRgb("#2e6b4a"), WHITE, 6);
    // Stands along the north wall: three rising rows of green seats.
    for (int k = 0; k < 3; ++k) {
      const int z0 = -66 + k * 7;
      q.box(-96, 96, -66, z0 + 6, f, f + 4 + 4 * (2 - k) - 1, CONCRETE_DARK);
      q.box(-96, 96, z0, z0 + 2, f + 4 + 4 * (2 - k), f + 6 + 4 * (2 - k), hexRgb("#3f8f5a"));
    }
    // A short stand along the south wall between the doors.
    q.box(-70, 70, 56, 66, f, f + 3, CONCRETE_DARK);
    q.box(-70, 70, 60, 62, f + 4, f + 6, hexRgb("#3f8f5a"));
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 0, 70, 34, 40, hexRgb("#2e6b4a"), hexRgb("#e9f06a"));
    for (int x : {-88, 88}) q.box(x - 12, x + 12, 71, 76, 0, 1, CONCRETE);
  };
  p->rooftop = [](Painter& q) {
    // Skylights in a row along the ridge of the flat roof.
    const int base = q.plan().roofStartLayer() + 2;
    for (int x = -80; x <= 60; x += 35) q.box(x, x + 20, -14, 14, base, base, GLASS);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> gym() {
  auto p = plan("olympic-fitness-gym-center", "Academia Olímpica", 200, 150, {-96, 96, -70, 66});
  p->roofLayers = 12;
  p->colours = {hexRgb("#3a3f4b"), hexRgb("#22262e"), hexRgb("#f28c28"), hexRgb("#4a4e57"),
                hexRgb("#41454d"), hexRgb("#5b606b"), hexRgb("#f28c28"), hexRgb("#d9dde3")};
  p->windowSill = 8, p->windowTop = 32, p->windowWidth = 14, p->windowSpacing = 20;
  p->doors = {{Side::South, -50, 22, 34}};
  p->innerWalls = {{10, -67, 10, 63, {{-40, 18}, {30, 18}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba rubber = hexRgb("#2a2d33"), orange = hexRgb("#f28c28");
    // Treadmills facing the north windows, bikes behind them.
    for (int x = -88; x <= -10; x += 13) {
      q.box(x, x + 7, -62, -46, f, f + 2, rubber);
      q.box(x, x + 7, -64, -63, f, f + 14, STEEL);
      q.box(x, x + 7, -65, -64, f + 12, f + 16, Rgba{80, 200, 240, 255});
      q.box(x + 2, x + 5, -36, -30, f, f + 9, orange);
      q.box(x + 2, x + 5, -36, -35, f + 10, f + 13, STEEL);
    }
    // Racks of dumbbells, two benches with barbells, the mats.
    q.shelf(-92, -89, -20, 20, f, STEEL, 10, 2);
    for (int z : {-10, 14}) {
      q.box(-70, -50, z, z + 4, f, f + 6, rubber);
      q.box(-66, -54, z - 6, z + 10, f + 7, f + 8,
            Paint([](int, int y, int) { return std::optional<Rgba>(y % 16 < 2 ? DARK : STEEL); }));
    }
    q.rug(-40, 4, -14, 40, f, hexRgb("#3b7dd8"), hexRgb("#2a5aa0"));
    q.box(-20, -17, 10, 13, f, f + 28, DARK);  // a punching bag on its chain
    q.box(-21, -16, 9, 14, f + 6, f + 18, hexRgb("#b8322e"));
    // The reception by the door.
    q.counter(-36, -14, 50, 54, f, orange, WHITE, 13);
    q.plant(-90, 60, f);
    // East hall: the lap pool with lane ropes and starting blocks.
    const Rgba water{70, 170, 220, 210};
    q.box(18, 88, -56, 40, f - 1, f, hexRgb("#e6f1f5"));
    q.box(22, 84, -52, 36, f, f, water);
    for (int z = -40; z <= 24; z += 16)
      q.box(22, 84, z, z, f, f, Paint([](int x, int, int) {
              return std::optional<Rgba>(x % 4 < 2 ? WHITE : Rgba{230, 60, 60, 255});
            }));
    for (int z = -48; z <= 32; z += 16) q.box(86, 88, z, z + 4, f + 1, f + 4, WHITE);
    for (int x = 24; x <= 80; x += 8) q.box(x, x + 4, 48, 50, f, f + 5, hexRgb("#d9dde3"));
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 30, 100, 34, 41, hexRgb("#f28c28"), WHITE);
    // Five linked rings over the door.
    const Rgba rings[] = {hexRgb("#2a6fdb"), DARK, hexRgb("#d6312f"), hexRgb("#f2c12e"),
                          hexRgb("#2e9e4f")};
    for (int k = 0; k < 5; ++k) {
      const int x = -70 + k * 10, l = 37 + (k % 2) * 3;
      VoxelBuilder& v = q.voxels();
      for (int a = 0; a < 24; ++a) {
        const double t = a * 3.14159265 / 12;
        v.set(q.mx(x) + 4 * std::cos(t), q.my(67), l + 4 * std::sin(t), rings[k]);
      }
    }
    q.box(-64, -36, 67, 75, 0, 1, CONCRETE);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    // A running track round the roof's edge and two air handlers.
    for (int k : {0, 1}) {
      const int in = 4 + k * 8;
      q.box(-92 + in, 92 - in, -66 + in, -66 + in + 5, base, base, hexRgb("#b8432e"));
      q.box(-92 + in, 92 - in, 62 - in - 5, 62 - in, base, base, hexRgb("#b8432e"));
    }
    for (int x : {-30, 20}) q.box(x, x + 16, -20, -4, base, base + 6, STEEL);
  };
  return p;
}

// ---- learning and law ----

std::shared_ptr<const WalkInPlan> library() {
  auto p = plan("library", "Biblioteca Pública", 200, 160, {-94, 94, -70, 62});
  p->roof = RoofStyle::Hip;
  p->roofLayers = 16;
  p->roofOverhang = 3;
  p->colours = {hexRgb("#d9c7a3"), hexRgb("#9c8a6a"), hexRgb("#f1e9d8"), hexRgb("#8a5a3a"),
                hexRgb("#7a4e32"), hexRgb("#5a6b78"), hexRgb("#3f4d58"), hexRgb("#efe4cc")};
  p->windowSill = 10, p->windowTop = 34, p->windowWidth = 8, p->windowSpacing = 18;
  p->doors = {{Side::South, 0, 24, 36}};
  p->innerWalls = {{-91, -24, -40, -24, {{-60, 16}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba green = hexRgb("#2f6b4f");
    // The stacks: tall shelves in rows on the east side, an aisle between each pair.
    for (int x = 12; x <= 80; x += 14) {
      q.shelf(x, x + 4, -62, -10, f, WOOD_DARK, 28, x);
      q.shelf(x, x + 4, 4, 40, f, WOOD_DARK, 28, x + 7);
    }
    // Reading tables with green lamps in the middle.
    for (int z : {-8, 16}) {
      q.table(-30, z, 30, 10, f, WOOD);
      for (int x : {-40, -30, -20}) {
        q.chair(x, z - 8, f, green);
        q.box(x, x, z, z, f + 10, f + 13, DARK);
        q.box(x - 1, x + 1, z - 1, z + 1, f + 14, f + 14, green);
      }
    }
    // The circulation desk by the door, the catalogue drawers, the children's corner.
    q.counter(-18, 18, 36, 41, f, WOOD_DARK, hexRgb("#e7dcc2"), 13);
    q.desk(-10, 10, 30, 33, f, WOOD, true);
    q.box(28, 40, 52, 58, f, f + 14, Paint([](int x, int, int z) {
            return std::optional<Rgba>((x + z) % 4 == 0 ? GOLD : WOOD);
          }));
    q.rug(-88, -50, 28, 58, f, hexRgb("#e0a63c"), hexRgb("#c0452e"));
    for (int x : {-82, -66}) q.sofa(x, x + 10, 50, 56, f, hexRgb("#4d7cc2"), Side::South);
    q.shelf(-91, -88, 26, 58, f, WOOD, 14, 3);
    // The archive room behind the inner wall.
    for (int x = -84; x <= -48; x += 12) q.shelf(x, x + 6, -64, -60, f, STEEL, 30, x);
    q.plant(-50, 58, f);
    q.plant(50, 58, f);
  };
  p->outside = [](Painter& q) {
    portico(q, 30, q.plan().z1, 40, hexRgb("#efe4cc"), WHITE);
    q.sign(Side::South, 0, 44, 41, 44, hexRgb("#2f4d3f"), hexRgb("#f1e9d8"));
    // Lamp posts either side of the steps.
    for (int x : {-40, 40}) {
      q.box(x, x + 1, 66, 67, 0, 20, DARK);
      q.box(x - 1, x + 2, 65, 68, 21, 23, LAMP);
    }
  };
  return p;
}

std::shared_ptr<const WalkInPlan> courthouse() {
  auto p = plan("courthouse", "Fórum de Justiça", 200, 170, {-94, 94, -76, 60});
  p->roof = RoofStyle::Hip;  // of slate, a clock tower on its ridge
  p->roofLayers = 24;
  p->roofOverhang = 2;
  p->colours = {hexRgb("#e3dccd"), hexRgb("#a49a86"), hexRgb("#f4f0e6"), hexRgb("#b9a58a"),
                hexRgb("#a8947a"), hexRgb("#6f6a63"), hexRgb("#4f4b46"), hexRgb("#efe9dc")};
  p->windowSill = 10, p->windowTop = 36, p->windowWidth = 6, p->windowSpacing = 16;
  p->doors = {{Side::South, 0, 26, 36}};
  // The lobby along the front; the courtroom behind it; the judges' chambers to the east.
  p->innerWalls = {{-91, 24, 91, 24, {{0, 24}}}, {56, -73, 56, 24, {{-10, 16}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba bench = hexRgb("#5b3a26"), green = hexRgb("#35574a"), red = hexRgb("#7b2230");
    // The judge's raised bench against the north wall, the coat of arms above it.
    q.box(-30, 30, -72, -58, f, f + 4, bench);
    q.counter(-30, 30, -58, -55, f + 5, bench, hexRgb("#8a6a4a"), 12);
    q.chair(0, -64, f + 5, red);
    q.box(-6, 6, -72, -72, f + 24, f + 34, GOLD);
    q.box(-34, -33, -72, -71, f, f + 30, GOLD);  // the flag poles
    q.box(-32, -26, -72, -72, f + 20, f + 28, hexRgb("#2f7a4b"));
    // The witness stand, the clerk, the jury box on the west side.
    q.counter(36, 46, -52, -44, f, bench, hexRgb("#8a6a4a"), 12);
    q.desk(-18, 18, -50, -47, f, WOOD, true);
    q.box(-88, -64, -60, -20, f, f + 2, bench);
    for (int z = -56; z <= -26; z += 6) {
      q.chair(-82, z, f + 3, green);
      q.chair(-72, z, f + 3, green);
    }
    q.box(-63, -62, -60, -20, f, f + 10, bench);
    // Counsel tables, the bar rail and the gallery's benches.
    for (int x : {-26, 14}) {
      q.table(x + 6, -28, 22, 8, f, WOOD_DARK);
      for (int dx : {-4, 6}) q.chair(x + dx, -20, f, green);
    }
    q.box(-50, -12, -10, -9, f, f + 10, bench);
    q.box(12, 50, -10, -9, f, f + 10, bench);
    for (int z = -2; z <= 16; z += 6) {
      q.counter(-50, -12, z, z + 2, f, bench, bench, 7);
      q.counter(12, 50, z, z + 2, f, bench, bench, 7);
    }
    // Chambers: desk, bookcase, sofa.
    q.desk(64, 86, -60, -56, f, WOOD_DARK, true);
    q.chair(75, -52, f, red);
    q.shelf(88, 91, -70, -30, f, WOOD_DARK, 30, 5);
    q.sofa(64, 84, 8, 14, f, red, Side::South);
    // The lobby: a security arch and a scanner belt by the door, benches along the wall.
    q.box(-12, -10, 44, 47, f, f + 26, STEEL);
    q.box(10, 12, 44, 47, f, f + 26, STEEL);
    q.box(-12, 12, 44, 47, f + 27, f + 28, STEEL);
    q.counter(18, 40, 42, 48, f, DARK, STEEL, 9);
    for (int x : {-80, 56}) q.counter(x, x + 22, 52, 55, f, bench, bench, 7);
    q.rug(-8, 8, 26, 56, f, red, GOLD);
  };
  p->outside = [](Painter& q) {
    portico(q, 44, q.plan().z1, 42, hexRgb("#efe9dc"), WHITE);
    q.sign(Side::South, 0, 60, 43, 46, hexRgb("#4f4b46"), GOLD);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 6;
    q.box(-10, 10, -18, 2, base, base + 26, hexRgb("#efe9dc"));
    q.box(-8, 8, 3, 3, base + 14, base + 22, WHITE);
    q.box(-1, 0, 3, 3, base + 17, base + 21, DARK);
    q.box(-1, 4, 3, 3, base + 18, base + 18, DARK);
    for (int k = 0; k < 8; ++k)
      q.box(-10 + k, 10 - k, -18 + k, 2 - k, base + 27 + k, base + 27 + k, hexRgb("#4f6a5f"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> lawFirm() {
  auto p =
      plan("executive-law-wealth-hq", "Sede Jurídica e Patrimonial", 180, 150, {-86, 86, -68, 60});
  p->roofLayers = 40;
  p->colours = {hexRgb("#2c3440"), hexRgb("#1c222a"), hexRgb("#c9a24a"), hexRgb("#d8d4cc"),
                hexRgb("#c8c4bc"), hexRgb("#3a4452"), hexRgb("#c9a24a"), hexRgb("#ece8e0")};
  p->windowSill = 6, p->windowTop = 38, p->windowWidth = 12, p->windowSpacing = 16;
  p->doors = {{Side::South, 0, 24, 34}};
  p->innerWalls = {{-83, -20, 83, -20, {{-50, 16}, {0, 18}, {50, 16}}},
                   {-30, -65, -30, -20, {}},
                   {30, -65, 30, -20, {}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba leather = hexRgb("#4a2a1e"), marble = hexRgb("#f2efe8");
    // Lobby: marble reception with gold trim, leather sofas, a water wall.
    q.counter(-24, 24, 28, 33, f, hexRgb("#1c222a"), marble, 13);
    q.box(-24, 24, 28, 28, f + 4, f + 6, GOLD);
    q.chair(-8, 24, f, leather);
    q.chair(8, 24, f, leather);
    for (int x : {-74, 50}) q.sofa(x, x + 22, 44, 52, f, leather, Side::South);
    for (int x : {-60, 60}) q.table(x, 36, 12, 8, f, hexRgb("#1c222a"), 6);
    q.box(-82, -80, -10, 20, f, f + 30, Rgba{110, 170, 210, 200});
    q.plant(-80, 54, f);
    q.plant(80, 54, f);
    // Three offices on the north side; the middle one is the boardroom.
    q.table(0, -44, 40, 14, f, WOOD_DARK);
    for (int x = -16; x <= 16; x += 8) {
      q.chair(x, -54, f, leather);
      q.box(x - 1, x + 1, -34, -32, f, f + 10, leather);
    }
    q.box(-12, 12, -65, -65, f + 14, f + 26, DARK);  // the screen
    for (int x : {-58, 58}) {
      q.desk(x - 14, x + 14, -50, -46, f, WOOD_DARK, true);
      q.chair(x, -42, f, leather);
      q.shelf(x - 20, x + 20, -65, -63, f, WOOD_DARK, 26, x);
      q.box(x - 4, x + 4, -34, -28, f, f + 16, hexRgb("#5f6b78"));  // the safe
      q.box(x - 1, x + 1, -27, -27, f + 6, f + 9, GOLD);
    }
  };
  p->outside = [](Painter& q) {
    q.box(-30, 30, 61, 68, 0, 1, hexRgb("#1c222a"));
    for (int x : {-18, 16}) q.box(x, x + 2, 61, 63, 2, 38, GOLD);
    q.sign(Side::South, 0, 50, 38, 42, hexRgb("#1c222a"), GOLD);
  };
  p->rooftop = [](Painter& q) {
    // The tower: a glass block rising from the roof, gold fins and a lit crown.
    const int base = q.plan().roofStartLayer() + 2;
    const int top = q.plan().roofTop();
    q.box(-50, 50, -50, 30, base, top - 4, Paint([](int, int, int z) -> std::optional<Rgba> {
      return z % 8 == 0 ? Rgba{44, 52, 64, 255} : Rgba{70, 100, 140, 230};
    }));
    q.clear(-48, 48, -48, 28, base, top - 5);
    for (int x = -50; x <= 50; x += 10) q.box(x, x, 31, 32, base, top - 4, GOLD);
    q.box(-50, 50, -50, 30, top - 3, top - 2, hexRgb("#2c3440"));
    q.box(-30, 30, -30, 10, top - 1, top, GOLD);
  };
  return p;
}

// ---- faith ----

std::shared_ptr<const WalkInPlan> church() {
  auto p = plan("grand-church", "Catedral", 150, 250, {-66, 66, -112, 104});
  // The steep slate roof of the nave, its ridge along the church.
  p->roof = RoofStyle::Gable;
  p->roofLayers = 34;
  p->roofOverhang = 2;
  p->roofVariant = true;
  p->interiorVariant = true;
  p->colours = {hexRgb("#d8cdb8"), hexRgb("#9d927c"), hexRgb("#efe6d2"), hexRgb("#b8a88c"),
                hexRgb("#a8987c"), hexRgb("#4a3f48"), hexRgb("#3a3038"), hexRgb("#efe8d8")};
  p->windowSill = 8, p->windowTop = 38, p->windowWidth = 8, p->windowSpacing = 24;
  p->doors = {{Side::South, 0, 24, 38}, {Side::East, -40, 14, 32}};
  p->outside = [](Painter& q) {
    // Stained glass in the tall windows.
    static constexpr Rgba kGlass[] = {
        {200, 50, 60, 190}, {50, 90, 190, 190}, {230, 190, 60, 190}, {60, 150, 90, 190}};
    tintWindows(q, [](int u, int l) { return kGlass[(u / 2 + l / 4) % 4]; });
    // The front steps and buttresses down the long walls.
    q.box(-24, 24, 105, 110, 0, 2, hexRgb("#c8bca4"));
    q.box(-24, 24, 111, 115, 0, 1, hexRgb("#b8ac94"));
    for (int z = -100; z <= 90; z += 24) {
      q.box(-70, -67, z - 1, z + 2, 0, 40, hexRgb("#c8bca4"));
      q.box(67, 70, z - 1, z + 2, 0, 40, hexRgb("#c8bca4"));
    }
    // The rose window over the door.
    VoxelBuilder& v = q.voxels();
    for (int dx = -9; dx <= 9; ++dx) {
      for (int dl = -9; dl <= 9; ++dl) {
        const int r2 = dx * dx + dl * dl;
        if (r2 > 81) continue;
        const Rgba c = r2 > 64 ? hexRgb("#efe6d2") : kGlass[(std::abs(dx) + std::abs(dl)) % 4];
        v.set(q.mx(dx), q.my(105), 34 + dl / 2 + 2, c);
      }
    }
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba pew = hexRgb("#6b4428"), red = hexRgb("#8e1f2c");
    // The nave: a red runner up the aisle, pews either side.
    q.rug(-8, 8, -70, 100, f, red, GOLD);
    for (int z = -56; z <= 88; z += 10) {
      for (int side : {-1, 1}) {
        const int x0 = side < 0 ? -58 : 12, x1 = side < 0 ? -12 : 58;
        q.box(x0, x1, z, z + 3, f, f + 5, pew);
        q.box(x0, x1, z + 4, z + 4, f, f + 10, shadeRgb(pew, 0.85));
      }
    }
    // The sanctuary: two steps up, the altar, the cross, candles and the pulpit.
    q.box(-62, 62, -108, -70, f, f + 1, hexRgb("#d8d0c0"));
    q.box(-50, 50, -108, -80, f + 2, f + 3, hexRgb("#e6dfd0"));
    q.counter(-16, 16, -96, -88, f + 4, WHITE, GOLD, 11);
    q.box(-1, 1, -108, -107, f + 4, f + 38, GOLD);
    q.box(-10, 10, -108, -107, f + 28, f + 30, GOLD);
    for (int x : {-20, -14, 14, 20}) {
      q.box(x, x, -92, -92, f + 4, f + 14, GOLD);
      q.box(x, x, -92, -92, f + 15, f + 16, LAMP);
    }
    q.box(36, 46, -78, -72, f + 2, f + 14, WOOD_DARK);
    q.box(34, 48, -80, -70, f + 15, f + 15, WOOD);
    // The organ against the sanctuary's west wall, chandeliers down the nave.
    for (int k = 0; k < 8; ++k)
      q.box(-62, -60, -104 + k * 4, -102 + k * 4, f + 2, f + 20 + k % 4 * 4, hexRgb("#c9b27a"));
    for (int z = -40; z <= 80; z += 40) {
      q.box(0, 0, z, z, 36, 44, GOLD);
      q.box(-4, 4, z - 4, z + 4, 33, 35, LAMP);
    }
    // The font by the door.
    q.box(-40, -34, 90, 96, f, f + 8, hexRgb("#d8d0c0"));
    q.box(-39, -35, 91, 95, f + 8, f + 8, Rgba{110, 170, 210, 220});
  };
  p->rooftop = [](Painter& q) {
    // The bell tower over the front, its spire, and a smaller lantern over the crossing.
    const int base = q.plan().roofStartLayer();
    const Rgba stone = hexRgb("#d8cdb8"), slate = q.plan().colours.roof;
    const int top = base + 79;  // the tip of the cross
    // The tower: stone up through the roof, the belfry open on four sides, the bell inside.
    q.box(-18, 18, 72, 106, base, base + 44, stone);
    q.clear(-14, 14, 76, 102, base + 30, base + 42);
    q.clear(-8, 8, 72, 106, base + 32, base + 40);
    q.clear(-18, 18, 83, 95, base + 32, base + 40);
    q.box(-5, 5, 84, 94, base + 32, base + 38, GOLD);
    q.box(-20, 20, 70, 108, base + 43, base + 44, hexRgb("#efe6d2"));
    // The spire and its cross.
    for (int l = base + 45; l <= top - 6; ++l) {
      const int r = std::max(0, 18 - (l - base - 45) * 18 / (top - 6 - base - 45 + 1));
      q.box(-r, r, 89 - r, 89 + r, l, l, slate);
    }
    q.box(0, 0, 89, 89, top - 6, top, GOLD);
    q.box(-3, 3, 89, 89, top - 3, top - 3, GOLD);
    // A lantern over the crossing.
    for (int l = base + 34; l <= base + 48; ++l) {
      const int r = std::max(0, 8 - (l - base - 34) / 2);
      q.box(-r, r, -60 - r, -60 + r, l, l, l < base + 38 ? stone : slate);
    }
  };
  return p;
}

// ---- hospitality and shops ----

std::shared_ptr<const WalkInPlan> innLodge() {
  auto p = plan("boutique-inn-lodge", "Pousada Boutique", 180, 140, {-84, 84, -62, 56});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 20;
  p->roofOverhang = 5;
  p->colours = {hexRgb("#8a5a3a"), hexRgb("#6b6258"), hexRgb("#e9dcc2"), hexRgb("#b07a4e"),
                hexRgb("#9c6a42"), hexRgb("#3f5a4a"), hexRgb("#2e4437"), hexRgb("#e9dcc2")};
  p->windowSill = 12, p->windowTop = 30, p->windowWidth = 10, p->windowSpacing = 22;
  p->doors = {{Side::South, 0, 20, 34}};
  // Three guest rooms along the north side, the lounge and reception to the south.
  p->innerWalls = {{-81, -16, 81, -16, {{-56, 14}, {0, 14}, {56, 14}}},
                   {-28, -59, -28, -16, {}},
                   {28, -59, 28, -16, {}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba quilts[] = {hexRgb("#a63d40"), hexRgb("#3d6fa6"), hexRgb("#5a8a4a")};
    for (int k = 0; k < 3; ++k) {
      const int x = -70 + k * 56;
      q.bed(x, x + 24, -56, -40, f, WHITE, quilts[k]);
      q.box(x + 28, x + 34, -58, -52, f, f + 8, WOOD_DARK);  // bedside table
      q.box(x + 30, x + 32, -56, -54, f + 9, f + 11, LAMP);
      q.rug(x - 2, x + 30, -36, -22, f, hexRgb("#c9a66b"), hexRgb("#8a5a3a"));
    }
    // Reception with its key board; the lounge round a stone fireplace.
    q.counter(30, 62, 20, 25, f, WOOD_DARK, hexRgb("#e9dcc2"), 13);
    q.box(40, 60, 53, 53, f + 12, f + 24, WOOD);
    for (int x = 42; x <= 58; x += 4) q.box(x, x, 52, 52, f + 16, f + 18, GOLD);
    q.box(-80, -74, -6, 18, f, f + 22, hexRgb("#8d8a84"));
    q.box(-78, -74, 0, 12, f, f + 6, hexRgb("#e07a2e"));
    q.box(-80, -74, -6, 18, f + 23, f + 36, hexRgb("#7d7a74"));  // the chimney breast
    q.rug(-66, -24, -6, 30, f, hexRgb("#a63d40"), hexRgb("#e9dcc2"));
    q.sofa(-62, -30, 24, 30, f, hexRgb("#5a3b28"), Side::South);
    q.sofa(-40, -34, -4, 18, f, hexRgb("#5a3b28"), Side::East);
    q.table(-50, 8, 12, 8, f, WOOD_DARK, 6);
    q.plant(-20, 50, f);
    q.plant(20, 50, f);
    for (int x : {0, 14}) q.table(x, 0, 8, 8, f, WOOD);
  };
  p->outside = [](Painter& q) {
    // A timber porch over the door and a hanging sign.
    q.box(-26, 26, 57, 70, 0, 2, WOOD);
    for (int x : {-24, 22}) q.box(x, x + 2, 67, 69, 3, 36, WOOD_DARK);
    q.box(-28, 28, 56, 72, 37, 38, hexRgb("#3f5a4a"));
    q.sign(Side::South, 52, 36, 30, 36, hexRgb("#2e4437"), hexRgb("#e9dcc2"));
    for (int x : {-60, 60}) q.plant(x, 62, 0);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    q.box(-80, -72, -44, -36, base, q.plan().roofTop(), hexRgb("#7d7a74"));  // the chimney
  };
  return p;
}

std::shared_ptr<const WalkInPlan> flowerBoutique() {
  auto p = plan("botanical-flower-boutique", "Floricultura Botânica", 120, 110, {-56, 56, -48, 40});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 14;
  p->roofOverhang = 2;
  p->colours = {hexRgb("#f3d9e0"), hexRgb("#7a9a6a"), hexRgb("#4f7a4a"), hexRgb("#d9cbb4"),
                hexRgb("#cbbda4"), hexRgb("#5f8a5a"), hexRgb("#3f6a3a"), hexRgb("#fbf0f2")};
  p->windowSill = 6, p->windowTop = 32, p->windowWidth = 14, p->windowSpacing = 20;
  p->doors = {{Side::South, -24, 18, 34}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    static constexpr Rgba kBlooms[] = {{236, 80, 110, 255},
                                       {250, 200, 60, 255},
                                       {250, 250, 245, 255},
                                       {170, 90, 200, 255},
                                       {240, 130, 60, 255}};
    // Buckets of cut flowers on stepped stands along the walls.
    const auto bucket = [&](int x, int z, int lift, int k) {
      q.box(x - 2, x + 2, z - 2, z + 2, f + lift, f + lift + 4, hexRgb("#5f6b78"));
      q.box(x - 2, x + 2, z - 2, z + 2, f + lift + 5, f + lift + 9, LEAF);
      q.box(x - 2, x + 2, z - 2, z + 2, f + lift + 10, f + lift + 11, kBlooms[k % 5]);
    };
    for (int x = -48; x <= 48; x += 7) {
      q.box(x - 3, x + 3, -44, -36, f, f + 5, WOOD);
      bucket(x, -42, 6, x / 7 + 9);
      bucket(x, -38, 0, x / 7 + 11);
    }
    // A round display table in the middle, the counter and the wrapping bench.
    q.table(0, -6, 24, 16, f, WOOD, 9);
    for (int x = -8; x <= 8; x += 8) bucket(x, -6, 9, x / 8 + 2);
    q.counter(20, 50, 14, 19, f, hexRgb("#4f7a4a"), hexRgb("#f3d9e0"), 13);
    q.box(24, 30, 15, 18, f + 13, f + 14, DARK);
    q.box(38, 48, 14, 19, f + 13, f + 13, Rgba{230, 210, 170, 255});
    for (int z = 0; z <= 30; z += 10) q.plant(-48, z, f);
  };
  p->outside = [](Painter& q) {
    // A striped awning over the window and flower stands on the pavement.
    q.box(-50, 50, 41, 50, 30, 31, Paint([](int x, int, int) -> std::optional<Rgba> {
      return (x / 5) % 2 ? hexRgb("#e05a7a") : WHITE;
    }));
    for (int x = -2; x <= 44; x += 8) {
      q.box(x, x + 5, 44, 50, 0, 4, WOOD);
      q.box(x, x + 5, 44, 50, 5, 6, LEAF);
      q.box(x + 1, x + 4, 45, 49, 7, 7, x % 16 ? hexRgb("#ec506e") : hexRgb("#fac83c"));
    }
    q.sign(Side::South, 20, 50, 33, 37, hexRgb("#4f7a4a"), hexRgb("#fbf0f2"));
  };
  p->rooftop = [](Painter& q) {
    // Glazing down the roof's south slope.
    const int base = q.plan().roofStartLayer();
    VoxelBuilder& v = q.voxels();
    for (int l = base; l <= q.plan().roofTop(); ++l) {
      for (int x = q.mx(-44); x <= q.mx(44); ++x) {
        for (int y = q.my(10); y <= q.my(36); ++y) {
          if (v.filled(x, y, l) && !v.filled(x, y, l + 1) && x % 12 > 1) {
            v.set(x, y, l, Rgba{170, 215, 220, 200});
          }
        }
      }
    }
  };
  return p;
}

std::shared_ptr<const WalkInPlan> conservatory() {
  auto p = plan("botanical-conservatory-octagon", "Estufa Botânica", 170, 170, {-80, 80, -80, 80});
  p->roofLayers = 44;
  p->colours = {
      Rgba{170, 215, 225, 170}, hexRgb("#dfe6e0"),        WHITE, hexRgb("#b8a98a"),
      hexRgb("#a6b28a"),        Rgba{180, 225, 230, 160}, WHITE, Rgba{170, 215, 225, 170}};
  p->windows = false;
  p->doors = {{Side::South, 0, 24, 34}, {Side::North, 0, 20, 32}};
  // The octagon's cut corners: legs of this many px.
  static constexpr int kCut = 24;
  p->outside = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    VoxelBuilder& v = q.voxels();
    // Clear the corners outside the octagon and close it with glass on the diagonals.
    for (int z = pl.z0; z <= pl.z1; ++z) {
      for (int x = pl.x0; x <= pl.x1; ++x) {
        const int in = std::min(x - pl.x0, pl.x1 - x) + std::min(z - pl.z0, pl.z1 - z);
        if (in < kCut) {
          for (int l = 0; l <= pl.wallLimit; ++l) v.clear(q.mx(x), q.my(z), l);
        } else if (in < kCut + pl.wallThickness) {
          q.box(x, x, z, z, 0, pl.floorTop, pl.colours.plinth);
          q.box(x, x, z, z, pl.floorTop + 1, pl.wallLimit,
                Paint([&pl](int, int, int l) -> std::optional<Rgba> {
                  return l % 10 == 0 || l > pl.wallLimit - 2 ? WHITE : pl.colours.wall;
                }));
        }
      }
    }
    // White mullions on the straight walls.
    for (int u = pl.x0 + 10; u <= pl.x1 - 10; u += 10) {
      for (int z : {pl.z0, pl.z1}) q.box(u, u, z, z, 4, pl.wallLimit, WHITE);
      for (int x : {pl.x0, pl.x1}) q.box(x, x, u, u, 4, pl.wallLimit, WHITE);
    }
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba path = hexRgb("#d8cdb0"), bed = hexRgb("#6b4a32");
    // Paths crossing at the fountain, planted beds between them.
    q.box(-8, 8, -76, 76, f - 1, f - 1, path);
    q.box(-76, 76, -8, 8, f - 1, f - 1, path);
    for (int sx : {-1, 1}) {
      for (int sz : {-1, 1}) {
        const int x0 = sx < 0 ? -60 : 14, z0 = sz < 0 ? -60 : 14;
        q.box(x0, x0 + 46, z0, z0 + 46, f, f + 2, bed);
        for (int k = 0; k < 6; ++k) {
          const int x = x0 + 8 + (k % 3) * 15, z = z0 + 8 + (k / 3) * 26;
          q.box(x, x + 1, z, z + 1, f + 3, f + 14 + k * 3, WOOD_DARK);
          disc(q, x, z, 5 + k % 3, f + 15 + k * 3, f + 22 + k * 3,
               k % 2 ? LEAF : Rgba{50, 120, 60, 255});
          if (k % 3 == 1)
            disc(q, x + 3, z - 2, 2, f + 23 + k * 3, f + 23 + k * 3, hexRgb("#ec506e"));
        }
        q.box(x0, x0 + 46, z0, z0, f + 3, f + 3, LEAF);
      }
    }
    // The fountain at the crossing, benches on the paths.
    disc(q, 0, 0, 14, f, f + 3, hexRgb("#cfc8b8"));
    disc(q, 0, 0, 12, f + 3, f + 3, Rgba{90, 160, 210, 210});
    disc(q, 0, 0, 3, f + 4, f + 12, hexRgb("#cfc8b8"));
    disc(q, 0, 0, 6, f + 12, f + 12, hexRgb("#cfc8b8"));
    for (int x : {-40, 30}) q.counter(x, x + 10, 11, 12, f, WOOD, WOOD, 6);
  };
  p->rooftop = [](Painter& q) {
    const WalkInPlan& pl = q.plan();
    VoxelBuilder& v = q.voxels();
    const int base = pl.roofStartLayer();
    // The roof follows the octagon, a glass dome rises from it.
    for (int z = pl.z0; z <= pl.z1; ++z) {
      for (int x = pl.x0; x <= pl.x1; ++x) {
        const int in = std::min(x - pl.x0, pl.x1 - x) + std::min(z - pl.z0, pl.z1 - z);
        if (in < kCut) {
          for (int l = base; l < v.layers(); ++l) v.clear(q.mx(x), q.my(z), l);
        }
      }
    }
    dome(q, 0, 0, 64, base + 2, 0.55, Rgba{175, 220, 230, 170}, Rgba{235, 245, 245, 200});
    disc(q, 0, 0, 5, base + 37, base + 40, WHITE);
    q.box(0, 0, 0, 0, base + 41, pl.roofTop(), GOLD);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> cyberMarket() {
  auto p = plan("cyber-market", "Cyber Mercado", 150, 116, {-72, 72, -52, 51});
  p->interiorVariant = true;
  p->roofLayers = 20;
  p->colours = {hexRgb("#1e2233"), hexRgb("#12141f"), NEON_CYAN, hexRgb("#2a2f44"),
                hexRgb("#242839"), hexRgb("#2c3146"), NEON_PINK, hexRgb("#323852")};
  p->windowSill = 8, p->windowTop = 28, p->windowWidth = 10, p->windowSpacing = 20;
  p->doors = {{Side::South, 0, 28, 34}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Gadget shelves in aisles, lit edges, holo counters and the checkout.
    for (int x = -60; x <= 30; x += 22) {
      q.shelf(x, x + 6, -40, 10, f, hexRgb("#3a405a"), 20, x);
      q.box(x, x + 6, -40, 10, f + 20, f + 20, x % 44 ? NEON_CYAN : NEON_PINK);
    }
    q.counter(36, 64, 24, 30, f, hexRgb("#12141f"), NEON_CYAN, 13);
    q.box(46, 52, 26, 28, f + 13, f + 17, Rgba{120, 240, 255, 200});
    for (int z : {-36, -12}) {
      q.table(52, z, 14, 10, f, hexRgb("#3a405a"));
      q.box(49, 55, z - 2, z + 2, f + 10, f + 16, Rgba{240, 90, 220, 170});  // a hologram
    }
    q.rug(-16, 16, 30, 48, f, hexRgb("#2a2f44"), NEON_PINK);
    for (int x : {-66, 66}) q.box(x, x, -48, 48, f + 30, f + 30, NEON_PINK);
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 0, 90, 35, 41, hexRgb("#12141f"), NEON_CYAN);
    for (int x : {-20, 17}) q.box(x, x + 2, 52, 52, 4, 34, NEON_PINK);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    q.box(-40, -20, -30, -10, base, base + 5, hexRgb("#3a405a"));
    q.box(20, 22, 10, 12, base, base + 16, STEEL);
    q.box(14, 28, 11, 11, base + 12, base + 16, NEON_CYAN);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> diner() {
  auto p = plan("retro-diner-drive-thru", "Diner Retrô Drive-Thru", 180, 130, {-70, 60, -50, 44});
  p->roofLayers = 32;
  p->colours = {hexRgb("#e9e4da"), hexRgb("#b3262e"), hexRgb("#c8ccd2"), hexRgb("#f2f2f2"),
                hexRgb("#1f1f24"), hexRgb("#b3262e"), hexRgb("#c8ccd2"), hexRgb("#f4e6d0")};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 14, p->windowSpacing = 18;
  p->doors = {{Side::South, -40, 18, 34}};
  p->innerWalls = {{-67, -18, 57, -18, {{-40, 16}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba red = hexRgb("#c8303a"), chrome = hexRgb("#c8ccd2"), teal = hexRgb("#4fb3a9");
    // Booths along the south windows, the counter with stools, the jukebox.
    for (int x = -20; x <= 44; x += 22) {
      q.sofa(x - 9, x - 6, 30, 40, f, red, Side::West);
      q.sofa(x + 6, x + 9, 30, 40, f, red, Side::East);
      q.table(x, 35, 10, 8, f, teal);
    }
    q.counter(-60, 30, -14, -9, f, chrome, red, 12);
    for (int x = -54; x <= 24; x += 9) {
      q.box(x, x, -4, -4, f, f + 5, chrome);
      q.box(x - 1, x + 1, -5, -3, f + 6, f + 6, red);
    }
    q.box(-64, -58, 20, 26, f, f + 14, Paint([](int, int, int z) -> std::optional<Rgba> {
      return z % 3 ? hexRgb("#f2a33a") : hexRgb("#c8303a");
    }));
    // The kitchen: grill, fryers, the pass and the drive-thru window's till.
    q.counter(-60, -10, -46, -40, f, STEEL, DARK, 12);
    q.box(-56, -40, -45, -41, f + 12, f + 12, hexRgb("#e07a2e"));
    q.counter(10, 30, -46, -40, f, STEEL, STEEL, 12);
    q.counter(44, 56, -40, -24, f, chrome, red, 12);
    q.desk(48, 54, -34, -30, f + 2, DARK, true);
  };
  p->outside = [](Painter& q) {
    // The drive-thru lane round the east side, its menu board and the window's sill.
    q.box(62, 88, -62, 62, 0, 0, hexRgb("#3a3c42"));
    for (int z = -60; z <= 60; z += 12) q.box(75, 75, z, z + 6, 1, 1, Rgba{232, 190, 48, 255});
    q.box(61, 62, -36, -24, 14, 28, Rgba{150, 200, 225, 140});
    q.box(61, 64, -38, -22, 13, 13, STEEL);
    q.box(80, 88, 20, 22, 0, 24, DARK);
    q.box(80, 88, 19, 19, 10, 24, Paint([](int x, int, int z) -> std::optional<Rgba> {
            return (x + z) % 3 ? hexRgb("#f2c84a") : hexRgb("#c8303a");
          }));
    q.sign(Side::South, 10, 70, 34, 39, hexRgb("#b3262e"), WHITE);
    q.box(-60, -20, 45, 50, 0, 1, CONCRETE);
  };
  p->rooftop = [](Painter& q) {
    // The neon sign on a mast: a red board with a yellow arrow pointing down at the door.
    const int base = q.plan().roofStartLayer() + 2;
    q.box(-44, -43, 30, 31, base, base + 16, STEEL);
    q.box(-64, -20, 31, 32, base + 16, base + 28, hexRgb("#c8303a"));
    q.box(-62, -22, 33, 33, base + 18, base + 26,
          Paint([](int x, int, int z) -> std::optional<Rgba> {
            return (x + z) % 3 ? Rgba{255, 220, 90, 255} : std::optional<Rgba>{};
          }));
    q.box(10, 26, -30, -16, base, base + 5, STEEL);
  };
  return p;
}

// ---- music ----

std::shared_ptr<const WalkInPlan> studio() {
  auto p = plan("music-recording-studio-hq", "Estúdio de Gravação", 170, 140, {-80, 80, -62, 58});
  p->roofLayers = 44;
  p->colours = {hexRgb("#2b2140"), hexRgb("#1a1428"), hexRgb("#c9a24a"), hexRgb("#4a3a2a"),
                hexRgb("#3f3123"), hexRgb("#33294a"), hexRgb("#c9a24a"), hexRgb("#3a3150")};
  p->windowSill = 12, p->windowTop = 30, p->windowWidth = 8, p->windowSpacing = 22;
  p->doors = {{Side::South, -50, 20, 34}};
  // The live room in the north, the control room south-east, the lounge south-west.
  p->innerWalls = {{-77, -10, 77, -10, {{-60, 16}}}, {0, -10, 0, 55, {{30, 16}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba foam = hexRgb("#5a4a7a"), wood = hexRgb("#8a5a3a");
    // The glass between control room and live room.
    q.box(16, 70, -11, -9, f + 10, f + 28, Rgba{150, 190, 220, 140});
    // The console: a long desk with faders and meters, monitors on stands, the producer's chair.
    q.counter(14, 66, 2, 12, f, hexRgb("#1a1428"), hexRgb("#3a3a42"), 11);
    q.box(16, 64, 3, 11, f + 11, f + 11, Paint([](int x, int y, int) -> std::optional<Rgba> {
            if (y % 4 == 0) return x % 3 ? hexRgb("#e0e0e0") : hexRgb("#e04040");
            return std::nullopt;
          }));
    for (int x : {18, 60}) q.box(x, x + 4, 2, 4, f + 11, f + 19, DARK);
    q.chair(40, 18, f, hexRgb("#1a1428"));
    q.sofa(14, 70, 44, 52, f, hexRgb("#6b4a8a"), Side::South);
    // Live room: the drum kit on a riser, a grand piano, mic stands, acoustic panels.
    q.box(-60, -30, -56, -36, f, f + 2, wood);
    struct Drum {
      int x, z, r;
    };
    for (const Drum d : {Drum{-46, -46, 5}, Drum{-54, -44, 3}, Drum{-38, -44, 3}, Drum{-50, -52, 3},
                         Drum{-40, -52, 3}}) {
      disc(q, d.x, d.z, d.r, f + 3, f + 8, d.r == 5 ? hexRgb("#c8303a") : hexRgb("#d8d8d8"));
    }
    q.box(10, 40, -50, -30, f + 8, f + 10, DARK);
    q.box(10, 14, -50, -46, f, f + 7, DARK);
    q.box(36, 40, -34, -30, f, f + 7, DARK);
    q.box(10, 40, -30, -28, f + 8, f + 9, WHITE);
    for (int x : {-10, 60}) {
      q.box(x, x, -30, -30, f, f + 20, STEEL);
      q.box(x - 1, x + 1, -30, -30, f + 20, f + 22, DARK);
    }
    for (int x = -76; x <= 70; x += 12) q.box(x, x + 8, -59, -59, f + 8, f + 30, foam);
    // Lounge: gold records on the wall, a sofa and a bar fridge.
    for (int z : {10, 24, 38}) {
      q.box(-77, -77, z - 3, z + 3, f + 15, f + 21, GOLD);
      q.box(-77, -77, z - 1, z + 1, f + 17, f + 19, DARK);
    }
    q.sofa(-70, -40, 20, 28, f, hexRgb("#c9a24a"), Side::North);
    q.table(-55, 36, 14, 8, f, DARK, 6);
    q.box(-10, -4, 2, 8, f, f + 14, WHITE);
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 30, 80, 34, 40, hexRgb("#1a1428"), GOLD);
    q.box(-62, -38, 59, 66, 0, 1, hexRgb("#1a1428"));
  };
  p->rooftop = [](Painter& q) {
    // A giant vinyl record standing on the roof, its gold label facing the street.
    const int base = q.plan().roofStartLayer() + 2;
    VoxelBuilder& v = q.voxels();
    for (int dx = -20; dx <= 20; ++dx) {
      for (int dl = -20; dl <= 20; ++dl) {
        const int r2 = dx * dx + dl * dl;
        if (r2 > 400) continue;
        const Rgba c = r2 <= 36 ? GOLD : (r2 % 7 == 0 ? hexRgb("#3a3a44") : hexRgb("#141418"));
        for (int y = 0; y < 3; ++y) v.set(q.mx(dx - 30), q.my(y), base + 20 + dl, c);
      }
    }
    q.box(-36, -24, -2, 4, base, base, STEEL);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> megaStage() {
  auto p = plan("music-festival-mega-stage", "Palco Principal do Festival", 240, 150,
                {-114, 114, -70, 60});
  p->roofLayers = 30;
  p->colours = {hexRgb("#22242a"), hexRgb("#15161a"), hexRgb("#6a6e78"), hexRgb("#2e3038"),
                hexRgb("#272930"), hexRgb("#1d1f24"), hexRgb("#9aa0aa"), hexRgb("#2a2c33")};
  p->windows = false;
  // The whole front opens on the crowd; a crew door at the back.
  p->doors = {{Side::South, 0, 170, 40}, {Side::North, 80, 18, 34}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // The deck, the drum riser and the stairs up from the front.
    q.box(-100, 100, -66, 30, f, f + 7, hexRgb("#3a3c44"));
    q.box(-100, 100, 30, 30, f, f + 7, hexRgb("#1a1b20"));
    for (int k = 0; k < 3; ++k) q.box(-8, 8, 31 + k * 3, 33 + k * 3, f, f + 5 - k * 2, STEEL);
    q.box(-20, 20, -50, -30, f + 8, f + 10, DARK);
    disc(q, 0, -40, 6, f + 11, f + 16, hexRgb("#c8303a"));
    disc(q, -10, -36, 3, f + 11, f + 15, hexRgb("#d8d8d8"));
    disc(q, 10, -36, 3, f + 11, f + 15, hexRgb("#d8d8d8"));
    // Speaker stacks either side, amps and monitors, mic stands.
    for (int x : {-106, 92}) {
      q.box(x, x + 12, -20, 26, f, f + 36, Paint([](int, int y, int z) -> std::optional<Rgba> {
              return (z % 8 == 0 || y % 10 == 0) ? hexRgb("#3a3c44") : hexRgb("#141518");
            }));
    }
    for (int x = -60; x <= 60; x += 30) {
      q.box(x - 4, x + 4, 22, 28, f + 8, f + 11, DARK);
      q.box(x, x, 16, 16, f + 8, f + 24, STEEL);
    }
    for (int x : {-70, 56}) q.box(x, x + 14, -62, -54, f + 8, f + 20, hexRgb("#2a2c33"));
    // The LED wall at the back of the stage.
    q.box(-90, 90, -67, -66, f + 8, 44, Paint([](int x, int, int z) -> std::optional<Rgba> {
      const int u = (x / 3 + z / 3) % 6;
      static constexpr Rgba kLed[] = {{240, 70, 200, 255}, {60, 230, 240, 255},
                                      {250, 200, 60, 255}, {120, 80, 240, 255},
                                      {240, 90, 60, 255},  {60, 240, 140, 255}};
      return kLed[u];
    }));
  };
  p->outside = [](Painter& q) {
    // Scaffold towers at the front corners and banners on the side walls.
    for (int x : {-118, 106}) {
      q.box(x, x + 12, 52, 64, 0, 44, Paint([](int a, int b, int z) -> std::optional<Rgba> {
              return (a % 6 == 0 || b % 6 == 0 || z % 8 == 0) ? STEEL : std::optional<Rgba>{};
            }));
    }
    for (int z = -60; z <= 40; z += 30) {
      q.box(-115, -115, z, z + 20, 10, 40, NEON_PINK);
      q.box(115, 115, z, z + 20, 10, 40, NEON_CYAN);
    }
  };
  p->rooftop = [](Painter& q) {
    // The roof truss: an arch of steel over the stage, lights hung under its front edge.
    const int base = q.plan().roofStartLayer();
    const int top = q.plan().roofTop();
    for (int x = -114; x <= 114; ++x) {
      const double t = x / 114.0;
      const int h = base + 2 + static_cast<int>((top - base - 4) * (1 - t * t));
      q.box(x, x, 54, 62, base + 2, h, Paint([x](int, int, int z) -> std::optional<Rgba> {
              return (x + z) % 4 == 0 || z % 6 == 0 ? STEEL : std::optional<Rgba>{};
            }));
      q.box(x, x, 54, 62, h, h, STEEL);
    }
    for (int x = -100; x <= 100; x += 14) q.box(x, x + 3, 60, 63, base, base + 1, LAMP);
  };
  return p;
}

// ---- culture and the underground ----

std::shared_ptr<const WalkInPlan> museum() {
  auto p =
      plan("dudu-museum-observatory", "Museu e Observatório Dudu", 200, 160, {-94, 94, -70, 64});
  p->roofLayers = 46;
  p->colours = {hexRgb("#e6e2da"), hexRgb("#8c8a84"), hexRgb("#3a5a7a"), hexRgb("#c8c2b6"),
                hexRgb("#bab4a8"), hexRgb("#a6aab0"), hexRgb("#3a5a7a"), hexRgb("#f2efe8")};
  p->windowSill = 14, p->windowTop = 34, p->windowWidth = 6, p->windowSpacing = 24;
  p->doors = {{Side::South, 0, 26, 36}};
  p->innerWalls = {{30, -67, 30, 61, {{-30, 20}, {30, 20}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba bone = hexRgb("#e8dcc0"), glassCase = Rgba{190, 220, 235, 150};
    // The great hall: a dinosaur skeleton on a plinth.
    q.box(-70, -10, -40, -10, f, f + 3, hexRgb("#5a5650"));
    for (int x = -64; x <= -16; x += 4) {
      const int h = 20 + static_cast<int>(8 * std::sin((x + 64) / 48.0 * 3.14159));
      q.box(x, x + 1, -26, -24, f + 4, f + 4 + h, bone);
      q.box(x, x + 1, -30, -20, f + h - 2 + 4, f + h + 4 - 1, bone);
    }
    q.box(-72, -62, -28, -22, f + 20, f + 28, bone);  // the skull
    for (int x : {-56, -28}) {
      q.box(x, x + 2, -30, -30, f + 4, f + 18, bone);
      q.box(x, x + 2, -20, -20, f + 4, f + 18, bone);
    }
    // Display cases round the hall, a meteorite on a stand, planets hanging over the way in.
    for (int x = -86; x <= 10; x += 24) {
      q.box(x, x + 12, -64, -56, f, f + 8, WOOD_DARK);
      q.box(x, x + 12, -64, -56, f + 9, f + 16, glassCase);
      q.box(x + 4, x + 8, -62, -58, f + 9, f + 11, GOLD);
      q.box(x, x + 12, 40, 48, f, f + 8, WOOD_DARK);
      q.box(x, x + 12, 40, 48, f + 9, f + 16, glassCase);
    }
    disc(q, 0, 10, 5, f, f + 8, hexRgb("#5a5650"));
    disc(q, 0, 10, 4, f + 9, f + 13, hexRgb("#4a4038"));
    const Rgba planets[] = {hexRgb("#e0a050"), hexRgb("#4a8ad0"), hexRgb("#c04a30")};
    for (int k = 0; k < 3; ++k) disc(q, -50 + k * 30, 20, 3 + k, 36 - k, 38, planets[k]);
    // The east wing: the telescope on its pier under the dome, star charts, seats.
    disc(q, 62, 0, 8, f, f + 16, hexRgb("#8c8a84"));
    VoxelBuilder& v = q.voxels();
    for (int k = 0; k <= 24; ++k) {
      for (int r = -2; r <= 2; ++r) {
        for (int s = -2; s <= 2; ++s) {
          if (r * r + s * s > 5) continue;
          v.set(q.mx(62 - 12 + k) + r, q.my(0) + s, f + 17 + k * 0.9, hexRgb("#e6e2da"));
        }
      }
    }
    for (int z = 20; z <= 50; z += 10) {
      for (int x = 44; x <= 80; x += 9) q.chair(x, z, f, hexRgb("#3a5a7a"));
    }
    q.box(88, 90, -60, -20, f + 8, f + 30, hexRgb("#1a2a4a"));
    q.counter(-74, -44, 50, 54, f, hexRgb("#3a5a7a"), WHITE, 12);
  };
  p->outside = [](Painter& q) {
    portico(q, 34, q.plan().z1, 38, hexRgb("#e6e2da"), WHITE);
    q.sign(Side::South, 0, 60, 39, 43, hexRgb("#3a5a7a"), WHITE);
  };
  p->rooftop = [](Painter& q) {
    // The observatory dome over the east wing, its shutter open towards the sky.
    const int base = q.plan().roofStartLayer() + 2;
    VoxelBuilder& v = q.voxels();
    disc(q, 62, 0, 30, base, base + 6, hexRgb("#e6e2da"));
    dome(q, 62, 0, 28, base + 7, 0.9, hexRgb("#c8ccd2"), hexRgb("#b8bcc4"));
    for (int l = base + 12; l < v.layers(); ++l) q.clear(58, 66, -28, 0, l, l);
    // The flagpole of the museum over the entrance.
    q.box(-60, -59, 40, 41, base, base + 30, STEEL);
    q.box(-58, -48, 40, 40, base + 22, base + 29, hexRgb("#3a5a7a"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> fightClub() {
  auto p =
      plan("underground-fight-club", "Clube da Luta Clandestino", 160, 130, {-74, 74, -58, 52});
  p->roofLayers = 14;
  p->colours = {hexRgb("#7a3b2e"), hexRgb("#4a4440"), hexRgb("#5a5450"), hexRgb("#4a4743"),
                hexRgb("#3e3b38"), hexRgb("#3a3634"), hexRgb("#5a5450"), hexRgb("#5e3a30")};
  p->windowSill = 26, p->windowTop = 32, p->windowWidth = 10, p->windowSpacing = 28;
  p->doors = {{Side::South, 50, 16, 32}, {Side::West, -30, 14, 30}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba canvas = hexRgb("#b8b0a0"), chain = hexRgb("#8a8e94");
    // The cage in the middle: a canvas floor, an eight-sided chain-link fence, padded posts.
    VoxelBuilder& v = q.voxels();
    const int r = 30;
    for (int dz = -r; dz <= r; ++dz) {
      for (int dx = -r; dx <= r; ++dx) {
        const int d =
            std::max(std::max(std::abs(dx), std::abs(dz)), (std::abs(dx) + std::abs(dz)) * 10 / 14);
        if (d > r) continue;
        const int x = q.mx(dx - 10), y = q.my(dz - 4);
        v.set(x, y, f, (dx == 0 && std::abs(dz) < 6) ? hexRgb("#a0302a") : canvas);
        if (d >= r - 1) {
          for (int l = f + 1; l <= f + 22; ++l) {
            if ((dx + dz + l) % 3 == 0 || l == f + 22 || l == f + 1) v.set(x, y, l, chain);
          }
        }
      }
    }
    q.clear(-14, -6, 22, 28, f + 1, f + 22);  // the cage's gate
    // Benches round the cage, a bar in the corner, punching bags and a locker row.
    for (int z : {-50, 44}) q.counter(-54, 34, z, z + 3, f, WOOD_DARK, WOOD, 7);
    q.counter(44, 70, -54, -44, f, hexRgb("#2a2624"), WOOD, 13);
    q.shelf(46, 70, -56, -55, f, WOOD_DARK, 24, 4);
    for (int z : {-20, 0, 20}) {
      q.box(56, 56, z, z, f + 26, 44, DARK);
      q.box(54, 58, z - 2, z + 2, f + 8, f + 25, hexRgb("#a0302a"));
    }
    for (int z = 0; z <= 30; z += 6) q.box(-71, -66, z, z + 4, f, f + 26, hexRgb("#5a6a5a"));
    // Bare bulbs over the cage.
    for (int x : {-30, -10, 10}) {
      q.box(x, x, -4, -4, 38, 44, DARK);
      q.box(x - 1, x + 1, -5, -3, 36, 37, LAMP);
    }
  };
  p->outside = [](Painter& q) {
    // Graffiti on the brick, a steel door frame and a crate stack by the entrance.
    q.box(-60, 30, 53, 53, 8, 28, Paint([](int x, int, int z) -> std::optional<Rgba> {
      const int k = (x * 7 + z * 13) % 17;
      if (k == 0) return NEON_PINK;
      if (k == 5) return hexRgb("#f2c12e");
      if (k == 9) return NEON_CYAN;
      return std::nullopt;
    }));
    q.box(28, 40, 53, 62, 0, 10, WOOD);
    q.box(30, 38, 54, 60, 11, 18, WOOD_DARK);
    q.box(60, 64, 53, 54, 34, 36, hexRgb("#a0302a"));
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    for (int x : {-50, 20}) q.box(x, x + 14, -30, -16, base, base + 5, STEEL);
    q.box(40, 42, 20, 22, base, base + 10, DARK);
  };
  return p;
}

}  // namespace

void addPublicPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(tennisArena());
  out.push_back(library());
  out.push_back(courthouse());
  out.push_back(church());
  out.push_back(innLodge());
  out.push_back(gym());
  out.push_back(studio());
  out.push_back(lawFirm());
  out.push_back(flowerBoutique());
  out.push_back(conservatory());
  out.push_back(cyberMarket());
  out.push_back(diner());
  out.push_back(museum());
  out.push_back(fightClub());
  out.push_back(megaStage());
}

}  // namespace tw::models::building
