// Homes and estates: mansions, villas, chalets and country houses, each with its garden, pool or
// walls outside and its rooms furnished inside. Front doors face -z, the street side.
//
// An L- or U-shaped house is its plan's rectangle (the main wing) plus wings painted here with the
// same wall limit: their slab, walls and windows go in `outside`, their roofs in `rooftop`, so the
// roof cutaway opens every wing at once.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/models/buildings.h"
#include "game/models/variants.h"

namespace tw::models::building {
namespace {

uint32_t hashAt(int x, int y, int z) {
  return spatialHash(x, y, z) >> 7;
}

Palette palette(const char* wall, const char* plinth, const char* trim, const char* floorA,
                const char* floorB, const char* roof, const char* roofEdge, const char* inner) {
  return {hexRgb(wall),   hexRgb(plinth), hexRgb(trim),     hexRgb(floorA),
          hexRgb(floorB), hexRgb(roof),   hexRgb(roofEdge), hexRgb(inner)};
}

// ---- walls, wings and roofs ----

// Recolours the opaque voxels of a rectangle's wall ring: `fn(x, z, layer, colour)` in the
// building's frame answers the new colour, or nothing to keep it.
template <class Fn>
void retexture(Painter& q, Rect r, int t, int l0, int l1, Fn fn) {
  VoxelBuilder& b = q.voxels();
  for (int l = l0; l <= l1; ++l) {
    for (int z = r.z0; z <= r.z1; ++z) {
      for (int x = r.x0; x <= r.x1; ++x) {
        const bool wall = x < r.x0 + t || x > r.x1 - t || z < r.z0 + t || z > r.z1 - t;
        if (!wall) continue;
        const auto c = b.get(q.mx(x), q.my(z), l);
        if (!c) continue;
        if (const std::optional<Rgba> n = fn(x, z, l, *c)) b.set(q.mx(x), q.my(z), l, *n);
      }
    }
  }
}

// A straight inner wall between layers l0 and l1 with doorways (centre along the wall, width)
// 30 layers tall from `floor`.
void partition(Painter& q, int x0, int z0, int x1, int z1, int l0, int l1, int floor,
               std::vector<std::pair<int, int>> doorways = {}) {
  const bool alongX = z0 == z1;
  const Rgba c = q.plan().colours.inner;
  if (alongX) {
    q.box(x0, x1, z0 - 1, z0, l0, l1, c);
  } else {
    q.box(x0 - 1, x0, z0, z1, l0, l1, c);
  }
  for (const auto& [at, width] : doorways) {
    const int a = at - width / 2, e = a + width - 1, top = std::min(l1, floor + 29);
    if (alongX) {
      q.clear(a, e, z0 - 1, z0, floor, top);
    } else {
      q.clear(x0 - 1, x0, a, e, floor, top);
    }
  }
}

// A mid-height slab from layer l0 to l1 over a rectangle, plank-patterned on top.
void slab(Painter& q, Rect r, int l0, int l1) {
  const Rgba a = q.plan().colours.floorA, f = q.plan().colours.floorB;
  q.box(r.x0, r.x1, r.z0, r.z1, l0, l1, Paint([=](int x, int y, int z) -> std::optional<Rgba> {
          if (z < l1) return shadeRgb(a, 0.8);
          return ((x / 5) + (y / 5)) % 2 ? a : f;
        }));
}

// ---- gardens ----

Paint leafy(Rgba leaf) {
  return Paint([leaf](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = hashAt(x, y, z) % 7;
    return h == 0 ? shadeRgb(leaf, 1.25) : h == 1 ? shadeRgb(leaf, 0.8) : leaf;
  });
}

void hedge(Painter& q, Rect r, int height, Rgba leaf = hexRgb("#3f7a3a")) {
  q.box(r.x0, r.x1, r.z0, r.z1, 0, height, leafy(leaf));
}

// A round crown of radius r on a trunk, its top at layer `top`.
void tree(Painter& q, int x, int z, int r, int top, Rgba leaf = hexRgb("#4a8a3c")) {
  const int mid = top - r;
  q.box(x - 1, x, z - 1, z, 0, mid, WOOD_DARK);
  const Paint crown = leafy(leaf);
  for (int l = mid - r; l <= top; ++l) {
    const double dz = l - mid;
    const double rr = std::sqrt(std::max(0.0, r * r - dz * dz));
    const int n = static_cast<int>(rr);
    for (int dy = -n; dy <= n; ++dy) {
      const int w = static_cast<int>(std::sqrt(std::max(0.0, rr * rr - dy * dy)));
      q.box(x - w, x + w, z + dy, z + dy, l, l, crown);
    }
  }
}

// A slim cone of a conifer or cypress, `r` px at its base.
void conifer(Painter& q, int x, int z, int r, int top, Rgba leaf, bool snow = false) {
  q.box(x, x, z, z, 0, 4, WOOD_DARK);
  const Paint needles = leafy(leaf);
  for (int l = 3; l <= top; ++l) {
    const int w = static_cast<int>(std::lround(r * (1.0 - static_cast<double>(l - 3) / (top - 2))));
    q.box(x - w, x + w, z - w, z + w, l, l, needles);
    if (snow && l % 5 == 0 && w > 1) q.box(x - w, x + w, z - w, z + w, l, l, WHITE);
  }
}

void palm(Painter& q, int x, int z, int top) {
  const Rgba trunk = hexRgb("#8a6a44"), frond = hexRgb("#3f9a48");
  for (int l = 0; l <= top; ++l) {
    const int lean = l / 12;
    q.box(x + lean, x + lean + 1, z, z + 1, l, l, l % 3 ? trunk : shadeRgb(trunk, 0.8));
  }
  const int cx = x + top / 12;
  for (auto [dx, dz] :
       {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
    for (int k = 1; k <= 9; ++k) {
      const int droop = k * k / 14;
      q.box(cx + dx * k, cx + dx * k + 1, z + dz * k, z + dz * k + 1, top - droop, top - droop,
            frond);
    }
  }
  q.box(cx - 1, cx + 2, z - 1, z + 2, top, top + 1, shadeRgb(frond, 0.8));
}

// A recessed pool: stone coping, tiled floor, water a layer below the rim.
void pool(Painter& q, Rect r, Rgba coping = hexRgb("#e9e4da")) {
  q.box(r.x0, r.x1, r.z0, r.z1, 0, 2, coping);
  const Rgba water{70, 168, 214, 235};
  q.box(r.x0 + 2, r.x1 - 2, r.z0 + 2, r.z1 - 2, 1, 2,
        Paint([=](int x, int y, int z) -> std::optional<Rgba> {
          if (z == 2) return std::nullopt;
          return (x + 2 * y) % 9 == 0 ? Rgba{150, 214, 240, 235} : water;
        }));
  q.clear(r.x0 + 2, r.x1 - 2, r.z0 + 2, r.z1 - 2, 2, 2);
}

// A sun lounger along x, its back raised at the west end.
void lounger(Painter& q, int x, int z, Rgba cushion) {
  q.box(x, x + 11, z - 2, z + 2, 0, 2, WHITE);
  q.box(x, x + 11, z - 2, z + 2, 3, 3, cushion);
  q.box(x, x + 2, z - 2, z + 2, 4, 7, cushion);
}

void umbrella(Painter& q, int x, int z, Rgba a, Rgba c) {
  q.box(x, x, z, z, 0, 25, WHITE);
  for (int dz = -7; dz <= 7; ++dz) {
    for (int dx = -7; dx <= 7; ++dx) {
      const int d2 = dx * dx + dz * dz;
      if (d2 > 50) continue;
      const int l = d2 < 12 ? 27 : d2 < 30 ? 26 : 25;
      q.box(x + dx, x + dx, z + dz, z + dz, l, l, (dx >= 0) == (dz >= 0) ? a : c);
    }
  }
}

// A garden wall round a rectangle, two px thick, coursed stone under a capping course.
void gardenWall(Painter& q, Rect r, int height, Rgba stone, Rgba cap) {
  q.ring(r, 2, 0, height - 1, Paint([stone](int x, int y, int z) -> std::optional<Rgba> {
           return (z % 4 == 0 || (x + y + (z / 4) * 3) % 8 == 0) ? shadeRgb(stone, 0.85) : stone;
         }));
  q.ring(r, 2, height, height, cap);
}

// ---- rooms ----

void livingRoom(Painter& q, Rect r, int f, Rgba sofa, Rgba rugA, Rgba rugB) {
  const int cx = r.cx(), cz = r.cz();
  q.rug(cx - 16, cx + 16, cz - 9, cz + 9, f, rugA, rugB);
  q.sofa(cx - 14, cx + 14, cz + 8, cz + 13, f, sofa, Side::South);
  if (r.x1 - r.x0 >= 50) q.sofa(cx - 20, cx - 15, cz - 6, cz + 8, f, sofa, Side::West);
  q.table(cx, cz + 1, 14, 7, f, WOOD, 5);
  q.box(r.x1 - 3, r.x1 - 1, cz - 9, cz + 9, f, f + 5, WOOD_DARK);  // TV stand on the east wall
  q.box(r.x1 - 2, r.x1 - 2, cz - 8, cz + 8, f + 6, f + 15, DARK);
  q.plant(r.x0 + 3, r.z1 - 3, f);
  q.plant(r.x1 - 3, r.z0 + 3, f);
}

void kitchen(Painter& q, Rect r, int f, Rgba body, Rgba top) {
  q.counter(r.x0 + 1, r.x1 - 8, r.z0 + 1, r.z0 + 5, f, body, top, 11);
  const int hob = r.x0 + (r.x1 - r.x0) / 3;
  q.box(hob, hob + 6, r.z0 + 2, r.z0 + 4, f + 10, f + 10, DARK);                       // hob
  q.box(hob + 10, hob + 15, r.z0 + 2, r.z0 + 4, f + 9, f + 9, STEEL);                  // sink
  q.box(r.x1 - 7, r.x1 - 1, r.z0 + 1, r.z0 + 6, f, f + 24, Rgba{214, 218, 222, 255});  // fridge
  const int cx = r.cx(), cz = std::min(r.z1 - 8, r.z0 + 20);
  q.table(cx, cz, 16, 8, f, WOOD);
  for (int dx : {-5, 5}) {
    q.chair(cx + dx, cz - 6, f, WOOD_DARK);
    q.chair(cx + dx, cz + 7, f, WOOD_DARK);
  }
}

void bedroom(Painter& q, Rect r, int f, Rgba blanket, bool dbl = true) {
  const int w = dbl ? 16 : 9, cz = r.cz();
  q.rug(r.x0 + 20, std::min(r.x0 + 40, r.x1 - 2), cz - 10, cz + 10, f, hexRgb("#d8cbb5"),
        hexRgb("#9c8467"));
  q.bed(r.x0 + 3, r.x0 + 22, cz - w / 2, cz + w / 2, f, WHITE, blanket);
  q.box(r.x0 + 2, r.x0 + 6, cz - w / 2 - 6, cz - w / 2 - 2, f, f + 7, WOOD);  // nightstand
  q.box(r.x0 + 3, r.x0 + 4, cz - w / 2 - 5, cz - w / 2 - 4, f + 8, f + 11, hexRgb("#f4d58d"));
  q.box(r.x1 - 5, r.x1 - 1, r.z0 + 2, r.z0 + 16, f, f + 26, WOOD_DARK);  // wardrobe
}

void bathroom(Painter& q, Rect r, int f) {
  q.box(r.x0 + 1, r.x0 + 18, r.z0 + 1, r.z0 + 9, f, f + 7, WHITE);  // tub
  q.box(r.x0 + 3, r.x0 + 16, r.z0 + 3, r.z0 + 7, f + 5, f + 7, Rgba{120, 190, 220, 255});
  q.box(r.x1 - 6, r.x1 - 2, r.z1 - 5, r.z1 - 1, f, f + 6, WHITE);  // toilet
  q.box(r.x1 - 6, r.x1 - 2, r.z1 - 2, r.z1 - 1, f + 7, f + 11, WHITE);
  q.counter(r.x1 - 4, r.x1 - 1, r.z0 + 1, r.z0 + 10, f, WHITE, hexRgb("#b9c4cc"), 12);
}

void diningTable(Painter& q, int cx, int cz, int seats, int f, Rgba top, Rgba chairs) {
  const int len = seats * 4 + 4;
  q.table(cx, cz, len, 10, f, top);
  for (int i = 0; i < seats / 2; ++i) {
    const int x = cx - len / 2 + 4 + i * 8;
    q.chair(x, cz - 8, f, chairs);
    q.chair(x, cz + 8, f, chairs);
  }
}

// A fireplace against a north wall at x, its chimney breast up to the wall limit.
void fireplace(Painter& q, int x, int z, int f, Rgba stone) {
  q.box(x - 8, x + 8, z, z + 5, f - 1, f + 16, stone);
  q.clear(x - 4, x + 4, z + 2, z + 5, f, f + 8);
  q.box(x - 3, x + 3, z + 3, z + 4, f, f + 2, Rgba{240, 120, 40, 255});
  q.box(x - 5, x + 5, z, z + 3, f + 17, q.plan().wallLimit - 2, stone);
}

std::shared_ptr<const WalkInPlan> cyberMansion() {
  auto p = plan("cyber-mansion", "Mansão de Luxo", 150, 120, {-68, 68, -48, 36});
  p->colours = palette("#262a35", "#14161c", "#19e3ff", "#3a3f4d", "#323644", "#1e2129", "#ff2bd6",
                       "#3d4354");
  p->doors = {{Side::North, -14, 18, 34}, {Side::South, 30, 16, 32}};
  p->windowSill = 8, p->windowTop = 34, p->windowWidth = 16, p->windowSpacing = 24;
  p->innerWalls = {{10, -45, 10, 33, {{-20, 16}, {16, 16}}}, {10, -6, 65, -6, {{36, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba neon = hexRgb("#19e3ff"), pink = hexRgb("#ff2bd6");
    livingRoom(q, {-64, 8, -2, 32}, f, hexRgb("#8a5cff"), hexRgb("#2f3445"), pink);
    kitchen(q, {-64, -30, -45, -8}, f, hexRgb("#1b1d24"), neon);
    bedroom(q, {12, 65, -45, -8}, f, neon);
    // A gaming desk with a glowing screen in the first bedroom.
    q.desk(40, 56, -44, -40, f, DARK, true);
    q.chair(48, -36, f, pink);
    bedroom(q, {12, 65, -4, 33}, f, pink);
    q.box(13, 13, -2, 31, f + 20, f + 21, neon);  // light strip over the bed
  };
  p->outside = [](Painter& q) {
    const Rgba neon = hexRgb("#19e3ff"), pink = hexRgb("#ff2bd6");
    for (int l : {6, 40}) {
      q.box(-69, 69, -49, -49, l, l, l == 6 ? neon : pink);
      q.box(-69, 69, 37, 37, l, l, l == 6 ? neon : pink);
    }
    q.box(-28, 0, -56, -49, 0, 1, hexRgb("#3a3f4d"));  // entrance steps
    q.box(-30, 2, -57, -56, 0, 3, neon);
    // The pool deck behind the house: a glowing pool and loungers.
    q.box(-68, 68, 37, 59, 0, 0, hexRgb("#2b2f3a"));
    pool(q, {-60, 14, 41, 57}, hexRgb("#3a3f4d"));
    q.box(-60, 14, 41, 41, 3, 3, neon);
    for (int x : {22, 40}) lounger(q, x, 46, pink);
    palm(q, 60, 48, 38);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    q.box(-50, -10, -36, -12, base, base, hexRgb("#1b2a3a"));  // solar panels
    q.box(20, 44, 4, 24, base, base + 2, hexRgb("#3a3f4d"));   // hot tub
    q.box(22, 42, 6, 22, base + 2, base + 2, Rgba{40, 200, 230, 230});
    q.box(-66, -64, 30, 32, base, base + 14, hexRgb("#ff2bd6"));  // antenna mast
  };
  return p;
}

std::shared_ptr<const WalkInPlan> farmhouse() {
  auto p = plan("farmhouse", "Casa da Fazenda", 120, 100, {-52, 52, -34, 40});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 22;
  p->roofOverhang = 3;
  p->colours = palette("#efe6d2", "#7a6a58", "#7b3f2a", "#a87a4f", "#976b43", "#8e3b2e", "#5e2a20",
                       "#f3ecdc");
  p->doors = {{Side::North, 10, 16, 32}, {Side::East, 10, 14, 32}};
  p->windowSill = 12, p->windowTop = 30, p->windowWidth = 8, p->windowSpacing = 20;
  p->innerWalls = {{-10, -31, -10, 37, {{-14, 14}, {20, 14}}}, {-49, 8, -10, 8, {{-30, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba stone = hexRgb("#8d8378");
    // Farm kitchen: the range with its stove pipe, a long table, the pantry shelves.
    q.counter(20, 30, -31, -27, f, WOOD, hexRgb("#d9cbb0"), 11);
    q.box(34, 44, -31, -25, f, f + 10, DARK);
    q.box(38, 40, -29, -27, f + 11, q.plan().wallLimit, DARK);
    diningTable(q, 18, 4, 8, f, WOOD, WOOD_DARK);
    q.shelf(30, 48, 34, 36, f, WOOD_DARK, 24, 3);
    // Sitting room with the fireplace, and the bedroom.
    fireplace(q, -30, -31, f, stone);
    q.sofa(-44, -18, -4, 1, f, hexRgb("#7c4a3a"), Side::South);
    q.rug(-42, -18, -18, -6, f, hexRgb("#c9a66b"), hexRgb("#7c4a3a"));
    q.chair(-46, -16, f, WOOD);
    bedroom(q, {-49, -12, 10, 37}, f, hexRgb("#6d8a5a"));
  };
  p->outside = [](Painter& q) {
    // The porch along the front with its posts, roof and rocking chairs.
    q.box(-44, 44, -46, -35, 0, 3, Paint([](int x, int, int) -> std::optional<Rgba> {
      return x % 4 == 0 ? WOOD_DARK : WOOD;
    }));
    for (int x : {-44, -20, 20, 42}) q.box(x, x + 1, -46, -45, 4, 33, WHITE);
    q.box(-46, 46, -48, -35, 34, 35, hexRgb("#5e2a20"));
    for (int x : {-32, -24}) q.chair(x, -40, 4, WOOD_DARK);
    // Firewood against the west wall, milk cans and a water trough by the kitchen door.
    q.box(-60, -54, -20, 20, 0, 12, Paint([](int, int y, int z) -> std::optional<Rgba> {
      return (y + z) % 4 == 0 ? WOOD_DARK : hexRgb("#a57649");
    }));
    for (int z : {-20, -14}) q.box(54, 57, z, z + 3, 0, 8, STEEL);
    q.box(54, 59, 26, 38, 0, 6, WOOD_DARK);
    q.box(55, 58, 27, 37, 5, 6, Rgba{90, 150, 190, 255});
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    q.box(-33, -27, -34, -29, base, base + 22, hexRgb("#8d8378"));  // chimney
    q.box(37, 40, -29, -27, base, base + 18, DARK);                 // stove pipe
  };
  return p;
}

// The L-mansion: two levels inside its 54-layer walls, the slab between them at 28-32.
constexpr int kMansionSlab0 = 28, kMansionSlab1 = 32;

std::shared_ptr<const WalkInPlan> lMansion() {
  auto p = plan("l-mansion", "Mansão em L (2 Andares)", 150, 130, {-72, 72, -60, 4});
  p->floorTop = 1;
  p->wallLimit = 54;
  p->roof = RoofStyle::Hip;
  p->roofLayers = 16;
  p->roofOverhang = 2;
  p->bareBase = true;
  p->roofVariant = true;
  p->windows = false;
  p->wings = {{20, 72, 4, 62}};
  p->colours = palette("#f1ece4", "#8b8178", "#5c5248", "#c9b08a", "#b89c74", "#4a5561", "#2f3740",
                       "#faf7f1");
  p->doors = {{Side::North, -14, 18, 30}, {Side::South, -30, 16, 30}};
  p->outside = [](Painter& q) {
    const Rect wingR = q.plan().wings[0];
    const Rgba frame = q.plan().colours.trim;
    for (const Rect& r : {Rect{-72, 72, -60, 4}, wingR}) {
      q.windowBand(r, 3, 10, 24, 10, 20, frame);
      q.windowBand(r, 3, 37, 49, 10, 20, frame);
      q.ring(r, 3, kMansionSlab0, kMansionSlab1, Paint([](int x, int, int) -> std::optional<Rgba> {
               return x % 2 ? hexRgb("#5c5248") : hexRgb("#6b6157");
             }));
    }
    q.clear(23, 69, 2, 6, 2, 54);  // the wing opens into the main hall on both levels
    // Garden in the L's corner: pool, loungers, a hedge along the west.
    pool(q, {-60, -8, 18, 44});
    for (int x : {-56, -40, -24}) lounger(q, x, 52, hexRgb("#2f6fb5"));
    hedge(q, {-74, -70, 8, 62}, 10);
    tree(q, 4, 54, 8, 34);
    q.box(-24, -4, -66, -61, 0, 1, CONCRETE);  // front steps
  };
  p->furnish = [](Painter& q) {
    const int f = 2, up = kMansionSlab1 + 1;
    const Rgba tread = hexRgb("#9c8366");
    slab(q, {-69, 69, -57, 1}, kMansionSlab0, kMansionSlab1);
    slab(q, {23, 69, 1, 59}, kMansionSlab0, kMansionSlab1);
    q.stair(-66, -56, -50, f, {kMansionSlab0, kMansionSlab1}, tread);
    q.box(-69, -30, -49, -49, up, up + 8, WOOD_DARK);  // banister round the stairwell
    // Ground level: living room west, kitchen and dining east, the family room in the wing.
    partition(q, 0, -57, 0, 1, f, kMansionSlab0 - 1, f, {{-20, 16}});
    livingRoom(q, {-69, -2, -46, 1}, f, hexRgb("#51606f"), hexRgb("#e0d5c1"), hexRgb("#8c6d4f"));
    kitchen(q, {2, 69, -57, -20}, f, WHITE, hexRgb("#6b7280"));
    diningTable(q, 36, -8, 8, f, WOOD_DARK, hexRgb("#b5523b"));
    q.sofa(28, 64, 50, 56, f, hexRgb("#b5523b"), Side::South);
    q.box(36, 56, 24, 25, f, f + 14, DARK);  // a big screen in the family room
    q.table(46, 38, 14, 6, f, WOOD, 5);
    // Upper level: three bedrooms off the landing, the master suite in the wing.
    partition(q, -20, -57, -20, 1, up, 54, up, {{-10, 14}});
    partition(q, 22, -57, 22, 1, up, 54, up, {{-10, 14}});
    partition(q, 23, 24, 69, 24, up, 54, up, {{46, 14}});
    bedroom(q, {-18, 20, -57, -22}, up, hexRgb("#98c1d9"), false);
    bedroom(q, {24, 69, -57, -20}, up, hexRgb("#e07a5f"));
    bedroom(q, {24, 69, 26, 59}, up, hexRgb("#6d597a"));
    bathroom(q, {24, 69, 4, 23}, up);
    q.rug(-66, -24, -40, -4, up, hexRgb("#c9b79c"), hexRgb("#8c6d4f"));
    q.desk(-60, -40, -10, -6, up, WOOD, true);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    q.box(-50, -45, -40, -35, base, base + 16, hexRgb("#8b8178"));  // chimney
  };
  return p;
}

std::shared_ptr<const WalkInPlan> abandonedLHouse() {
  auto p = plan("abandoned-l-house", "Casa Abandonada", 130, 110, {-60, 60, -50, 4});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 16;
  p->roofOverhang = 2;
  p->colours = palette("#8f8a7a", "#4f4a40", "#5a5046", "#6e6253", "#625748", "#4e4a44", "#3a3632",
                       "#a39d8c");
  p->doors = {{Side::North, -20, 16, 32}};
  p->windowSill = 12, p->windowTop = 30, p->windowWidth = 10, p->windowSpacing = 22;
  p->innerWalls = {{10, -47, 10, 1, {{-24, 14}}}};
  p->wings = {{-60, -12, 4, 50}};
  p->outside = [](Painter& q) {
    const Rect wingR = q.plan().wings[0];
    q.clear(-57, -15, 2, 6, 4, 44);
    // Weathering: grime on the walls, panes gone or boarded over.
    const Rgba board = hexRgb("#7a6248");
    for (const Rect& r : {Rect{-60, 60, -50, 4}, wingR}) {
      retexture(q, r, 3, 0, 44, [&](int x, int z, int l, Rgba c) -> std::optional<Rgba> {
        const uint32_t h = hashAt(x / 3, z / 3, l / 4);
        if (c == GLASS) return std::nullopt;
        if (h % 5 == 0) return shadeRgb(c, 0.78);
        return l < 14 && h % 11 == 0 ? hexRgb("#5d6b46") : c;
      });
    }
    VoxelBuilder& b = q.voxels();
    for (int l = 0; l <= 44; ++l) {
      for (int y = 0; y < q.plan().height; ++y) {
        for (int x = 0; x < q.plan().width; ++x) {
          const auto c = b.get(x, y, l);
          if (!c || *c != GLASS) continue;
          const uint32_t h = hashAt(x / 8, y / 8, 1) % 3;
          if (h == 0) {
            b.clear(x, y, l);
          } else if (h == 1) {
            b.set(x, y, l, l % 4 == 0 ? shadeRgb(board, 0.7) : board);
          }
        }
      }
    }
    // An overgrown yard: weeds and bushes against the walls, a broken fence.
    for (auto [x, z] : {std::pair{-64, -30}, {62, -10}, {20, 10}, {0, 30}, {-30, 54}}) {
      hedge(q, {x - 4, x + 4, z - 3, z + 3}, 6 + (x & 3), hexRgb("#5d6b46"));
    }
    for (int x = -10; x <= 60; x += 6) {
      if (x == 28) continue;
      q.box(x, x + 1, 52, 53, 0, 10 - (x / 6) % 3 * 2, WOOD_DARK);
    }
    q.box(-10, 20, 52, 52, 6, 6, WOOD_DARK);
    tree(q, 40, 36, 10, 40, hexRgb("#6a7a3e"));
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Debris: an overturned table, a torn sofa, a stained mattress, crates and trash.
    q.box(-50, -30, -40, -36, f, f + 3, WOOD_DARK);
    for (int x : {-50, -31}) q.box(x, x + 1, -40, -30, f, f + 1, WOOD_DARK);
    q.sofa(-40, -12, -14, -9, f, hexRgb("#6b5b4b"), Side::North);
    q.clear(-30, -24, -14, -11, f + 4, f + 5);
    q.box(20, 38, -40, -28, f, f + 2, hexRgb("#b7a98a"));
    q.box(26, 32, -36, -32, f + 2, f + 2, hexRgb("#8a6e4b"));
    for (auto [x, z] : {std::pair{40, -10}, {48, -14}, {-50, 20}, {-40, 36}}) {
      q.box(x, x + 7, z, z + 7, f, f + 7, hexRgb("#8a6a44"));
    }
    for (auto [x, z] : {std::pair{0, -20}, {-4, -16}, {-30, 24}}) {
      q.box(x, x + 3, z, z + 3, f, f + 3, hexRgb("#2b2b2b"));
    }
    // Graffiti on the inner walls and weeds through the cracked floor.
    q.box(-56, -56, -44, -20, f + 10, f + 14, hexRgb("#d94f4f"));
    q.box(-56, -56, -36, -28, f + 15, f + 20, hexRgb("#4f9ad9"));
    q.box(11, 11, -40, -20, f + 8, f + 16, hexRgb("#e3c25a"));
    for (auto [x, z] : {std::pair{-20, -30}, {30, -4}, {-36, 10}, {-24, 40}}) {
      q.box(x, x + 2, z, z + 2, f, f + 4, hexRgb("#6a7a3e"));
    }
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    // Missing shingles, a hole through to the rooms and a leaning chimney.
    VoxelBuilder& b = q.voxels();
    for (int l = base; l < base + 16; ++l) {
      for (int y = 0; y < q.plan().height; ++y) {
        for (int x = 0; x < q.plan().width; ++x) {
          const auto c = b.get(x, y, l);
          if (c && hashAt(x / 4, y / 3, 7) % 6 == 0) b.set(x, y, l, shadeRgb(*c, 0.7));
        }
      }
    }
    q.clear(24, 34, -30, -22, base, base + 16);
    q.box(24, 34, -26, -26, base, base, WOOD_DARK);
    q.box(-40, -35, -20, -15, base, base + 12, hexRgb("#6b5a4a"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> grandSuburbanEstate() {
  auto p = plan("grand-suburban-estate", "Grande Casa Suburbana", 160, 130, {-72, 72, -50, 44});
  p->floorTop = 2;
  p->storeys = 2;
  p->wallLimit = 88;
  p->roof = RoofStyle::Hip;
  p->roofLayers = 20;
  p->roofOverhang = 3;
  p->colours = palette("#e7dcc8", "#6d6259", "#ffffff", "#cfb48f", "#bfa27c", "#5b6470", "#3d434c",
                       "#f8f5ef");
  p->doors = {{Side::North, 0, 20, 34}, {Side::South, 40, 16, 32}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 10, p->windowSpacing = 20;
  p->innerWalls = {{-24, -47, -24, 41, {{-30, 16}, {20, 16}}},
                   {24, -47, 24, 41, {{-30, 16}, {20, 16}}},
                   {-69, 0, 69, 0, {{-46, 14}, {0, 16}, {46, 14}}, 1},
                   {-24, -47, -24, 0, {}, 1},
                   {24, -47, 24, 0, {}, 1},
                   {-40, 0, -40, 41, {{20, 14}}, 1},
                   {40, 0, 40, 41, {{20, 14}}, 1}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0), up = q.plan().storeyFloor(1);
    q.stair(-22, 30, 38, hexRgb("#8c6d4f"));
    q.rug(-16, 16, -40, 20, f, hexRgb("#7a2e3a"), hexRgb("#d9b26a"));
    q.table(0, -10, 10, 10, f, WOOD_DARK, 12);
    q.plant(0, -10, f + 12);
    // West: the living room with the fireplace and a piano; east: kitchen and dining.
    fireplace(q, -46, -47, f, hexRgb("#b8ad9c"));
    livingRoom(q, {-69, -26, -30, 8}, f, hexRgb("#3d5a80"), hexRgb("#d8cbb5"), hexRgb("#3d5a80"));
    q.box(-66, -52, 22, 36, f, f + 10, DARK);  // the piano
    q.box(-66, -64, 22, 36, f + 11, f + 16, DARK);
    kitchen(q, {26, 69, -47, -8}, f, WHITE, hexRgb("#4b5563"));
    diningTable(q, 46, 16, 8, f, WOOD_DARK, hexRgb("#3d5a80"));
    // Upstairs: bedrooms round the landing, a bathroom and a study.
    bedroom(q, {-69, -26, -47, -2}, up, hexRgb("#98c1d9"));
    bathroom(q, {-22, 22, -47, -2}, up);
    bedroom(q, {26, 69, -47, -2}, up, hexRgb("#e07a5f"));
    bedroom(q, {-69, -42, 2, 41}, up, hexRgb("#81b29a"), false);
    q.desk(44, 64, 34, 38, up, WOOD, true);
    q.shelf(66, 68, 4, 30, up, WOOD_DARK, 26, 5);
    q.box(-22, 24, 26, 26, up, up + 8, WOOD_DARK);  // banister along the stairwell
  };
  p->outside = [](Painter& q) {
    // The portico: columns under a pediment, front steps, hedges along the front.
    q.box(-20, 20, -60, -51, 0, 2, CONCRETE);
    for (int x : {-18, -7, 6, 17}) q.box(x, x + 2, -58, -56, 3, 40, WHITE);
    q.box(-21, 22, -60, -51, 41, 44, WHITE);
    hedge(q, {-72, -26, -58, -54}, 8);
    hedge(q, {26, 72, -58, -54}, 8);
    // Back terrace with a pool and a lawn tree.
    q.box(20, 60, 45, 52, 0, 1, hexRgb("#d8cbb5"));
    pool(q, {-60, 10, 48, 63});
    umbrella(q, 50, 58, WHITE, hexRgb("#3d5a80"));
    tree(q, 66, 56, 7, 36);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    for (int x : {-50, 46}) q.box(x, x + 5, -14, -9, base, base + 18, hexRgb("#8d6e63"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> brutalistMansion() {
  auto p = plan("brutalist-mansion", "Mansão Brutalista", 150, 120, {-66, 66, -46, 40});
  p->roofLayers = 12;
  p->roofOverhang = 6;
  p->colours = palette("#9d9a94", "#6f6c67", "#7d7a75", "#b8b3aa", "#aaa59c", "#8d8a84", "#6f6c67",
                       "#c9c5bd");
  p->doors = {{Side::North, -20, 18, 34}};
  p->windowSill = 6, p->windowTop = 38, p->windowWidth = 4, p->windowSpacing = 12;
  p->innerWalls = {{0, -43, 0, 37, {{-25, 16}, {20, 18}}}, {0, -4, 63, -4, {{30, 14}}}};
  p->outside = [](Painter& q) {
    // Board-formed concrete, and the south front one wall of glass.
    retexture(q, {-66, 66, -46, 40}, 3, 4, 44,
              [](int x, int, int l, Rgba c) -> std::optional<Rgba> {
                if (c == GLASS) return std::nullopt;
                if (l % 5 == 0) return shadeRgb(c, 0.9);
                return x % 23 == 0 ? shadeRgb(c, 0.94) : std::optional<Rgba>{};
              });
    q.box(-50, 50, 38, 40, 6, 40, Paint([](int x, int, int z) -> std::optional<Rgba> {
      return x % 16 == 0 || z == 6 || z == 40 ? FRAME : GLASS;
    }));
    // The entrance under a concrete cantilever, a reflecting pool and planters.
    q.box(-36, -4, -62, -47, 34, 37, hexRgb("#8d8a84"));
    q.box(-36, -34, -62, -60, 0, 33, hexRgb("#8d8a84"));
    q.box(-36, -4, -62, -47, 0, 1, CONCRETE_DARK);
    q.box(-64, 64, 41, 58, 0, 1, CONCRETE);
    pool(q, {-56, 20, 44, 56}, hexRgb("#9d9a94"));
    for (int x : {30, 48}) {
      q.box(x, x + 12, 46, 54, 0, 7, hexRgb("#8d8a84"));
      q.box(x + 1, x + 11, 47, 53, 8, 12, leafy(LEAF));
    }
    q.box(-66, -46, -62, -56, 0, 8, hexRgb("#8d8a84"));
    q.box(-65, -47, -61, -57, 9, 12, leafy(hexRgb("#5a8a4a")));
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba felt = hexRgb("#3a3a3a");
    // One long room west: low sofas round a sunken hearth, a sculpture, the dining slab.
    q.sofa(-56, -20, 22, 28, f, felt, Side::South);
    q.sofa(-60, -55, -2, 22, f, felt, Side::West);
    q.box(-44, -32, 6, 14, f, f + 2, CONCRETE_DARK);
    q.box(-41, -35, 8, 12, f + 3, f + 4, Rgba{240, 130, 50, 255});
    q.box(-14, -8, 20, 26, f, f + 26, hexRgb("#c8a050"));
    q.table(-46, -26, 26, 10, f, CONCRETE_DARK, 11);
    for (int x = -54; x <= -38; x += 8) {
      q.chair(x, -34, f, WOOD_DARK);
      q.chair(x, -18, f, WOOD_DARK);
    }
    q.plant(-60, -40, f);
    // East: kitchen with a concrete island, the bedroom behind.
    kitchen(q, {2, 63, -43, -8}, f, CONCRETE_DARK, CONCRETE);
    bedroom(q, {2, 63, 0, 37}, f, hexRgb("#c0392b"));
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    for (int z : {-30, -10, 10}) q.box(-50, 40, z, z + 4, base - 2, base - 1, GLASS);
    q.box(44, 62, 10, 30, base, base + 4, hexRgb("#8d8a84"));
    q.box(45, 61, 11, 29, base + 5, base + 7, leafy(LEAF));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> countryEstate() {
  auto p = plan("country-estate", "Casa de Campo", 170, 130, {-78, 78, -50, 46});
  p->roof = RoofStyle::Hip;
  p->roofLayers = 20;
  p->roofOverhang = 3;
  p->roofVariant = true;
  p->interiorVariant = true;
  p->colours = palette("#d9c7a3", "#7c6c58", "#f4efe3", "#9c6b43", "#8d5f3a", "#6b3e2e", "#4a2b20",
                       "#f3ead8");
  p->doors = {{Side::North, 0, 20, 34}, {Side::South, 0, 18, 32}};
  p->windowSill = 10, p->windowTop = 32, p->windowWidth = 10, p->windowSpacing = 22;
  p->innerWalls = {{-30, -47, -30, 43, {{-20, 16}, {24, 16}}},
                   {30, -47, 30, 43, {{-20, 16}, {24, 16}}},
                   {-75, 0, -30, 0, {{-52, 14}}},
                   {30, 0, 75, 0, {{52, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // The hall: a long runner from door to door, the dining table and the fireplace.
    q.rug(-8, 8, -46, 42, f, hexRgb("#7a2e3a"), hexRgb("#d9b26a"));
    diningTable(q, 0, 10, 8, f, WOOD_DARK, hexRgb("#7a2e3a"));
    fireplace(q, -21, -47, f, hexRgb("#a89a86"));
    q.plant(-26, -43, f);
    q.plant(26, -43, f);
    // West: the library and the master bedroom; east: the kitchen and the guest room with its bath.
    for (int x : {-74, -54}) q.shelf(x, x + 16, -47, -45, f, WOOD_DARK, 28, x);
    q.shelf(-74, -72, -40, -8, f, WOOD_DARK, 28, 7);
    q.sofa(-60, -40, -20, -14, f, hexRgb("#4a6b4a"), Side::South);
    q.table(-50, -28, 10, 6, f, WOOD, 6);
    bedroom(q, {-75, -32, 3, 43}, f, hexRgb("#4a6b4a"));
    kitchen(q, {32, 75, -47, -3}, f, hexRgb("#e9e2d0"), hexRgb("#6b5b4b"));
    bedroom(q, {32, 56, 3, 43}, f, hexRgb("#c08a5a"), false);
    bathroom(q, {52, 75, 3, 43}, f);
  };
  p->outside = [](Painter& q) {
    // The veranda along the front: deck, posts and its roof; roses either side of the steps.
    q.box(-70, 70, -62, -51, 0, 3, Paint([](int x, int, int) -> std::optional<Rgba> {
      return x % 5 == 0 ? WOOD_DARK : WOOD;
    }));
    for (int x = -70; x <= 68; x += 23) q.box(x, x + 1, -61, -60, 4, 35, WHITE);
    q.box(-72, 72, -64, -51, 36, 38, hexRgb("#4a2b20"));
    const Paint roses([](int x, int y, int z) -> std::optional<Rgba> {
      return hashAt(x, y, z) % 5 == 0 ? hexRgb("#e05a7a") : hexRgb("#3f7a3a");
    });
    for (int x : {-85, 80}) q.box(x, x + 4, -40, 40, 0, 7, roses);
    // The garden behind: a fountain in a ring of gravel, clipped hedges.
    q.box(-12, 12, 52, 64, 0, 2, hexRgb("#b8ad9c"));
    q.box(-9, 9, 54, 62, 3, 3, Rgba{90, 160, 200, 235});
    q.box(-2, 2, 56, 60, 3, 14, hexRgb("#b8ad9c"));
    q.box(-4, 4, 55, 61, 15, 15, hexRgb("#b8ad9c"));
    hedge(q, {-78, -20, 54, 58}, 7);
    hedge(q, {20, 78, 54, 58}, 7);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    for (int x : {-21, -60, 58}) q.box(x, x + 6, -44, -38, base, base + 20, hexRgb("#a89a86"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> contemporaryLMansion() {
  auto p = plan("contemporary-l-mansion-patio", "Mansão Contemporânea com Pátio", 160, 130,
                {-76, 76, -60, 6});
  p->roofLayers = 5;
  p->roofOverhang = 4;
  p->colours = palette("#f5f5f2", "#3a3d42", "#3a3d42", "#d8d2c8", "#cfc8bc", "#bfc3c7", "#3a3d42",
                       "#fbfbfa");
  p->doors = {{Side::North, -40, 18, 34}, {Side::South, -10, 20, 34}};
  p->windowSill = 4, p->windowTop = 36, p->windowWidth = 16, p->windowSpacing = 24;
  p->innerWalls = {{-20, -57, -20, 3, {{-28, 16}}}, {30, -57, 30, 3, {{-20, 16}}}};
  p->wings = {{30, 76, 6, 62}};
  p->outside = [](Painter& q) {
    q.clear(33, 73, 4, 8, 4, 44);
    partition(q, 33, 34, 73, 34, 0, 44, 4, {{52, 14}});
    // Cedar cladding on the north front and the wing's east side.
    const Rgba cedar = hexRgb("#a0703f");
    const auto clad = [&](int x, int, int l, Rgba c) -> std::optional<Rgba> {
      if (c == GLASS || l < 8 || l > 42 || c != hexRgb("#f5f5f2")) return std::nullopt;
      return x % 3 == 0 ? shadeRgb(cedar, 0.85) : cedar;
    };
    retexture(q, {-76, -20, -60, -58}, 3, 0, 44, clad);
    retexture(q, {73, 76, 6, 62}, 3, 0, 44, clad);
    // The patio front is one sheet of glass.
    q.box(-70, 26, 4, 6, 5, 38, Paint([](int x, int, int z) -> std::optional<Rgba> {
      return x % 12 == 0 || z == 5 || z == 38 ? FRAME : GLASS;
    }));
    // The patio in the L: a deck, the pool, a pergola and loungers.
    q.box(-76, 28, 8, 62, 0, 1, Paint([](int x, int, int) -> std::optional<Rgba> {
      return x % 4 == 0 ? hexRgb("#8a6a44") : hexRgb("#a57c52");
    }));
    pool(q, {-66, -12, 24, 48}, hexRgb("#e9e4da"));
    for (int x : {-6, 10}) q.box(x, x + 1, 12, 13, 2, 34, FRAME);
    for (int x : {-6, 10}) q.box(x, x + 1, 40, 41, 2, 34, FRAME);
    q.box(-8, 14, 10, 44, 35, 35, Paint([](int, int y, int) -> std::optional<Rgba> {
      return y % 3 == 0 ? hexRgb("#a57c52") : std::optional<Rgba>{};
    }));
    for (int z : {18, 28}) lounger(q, -4, z, hexRgb("#f2b134"));
    q.table(4, 36, 8, 8, 2, WHITE, 9);
    tree(q, 20, 54, 7, 32);
    q.box(-54, -26, -68, -61, 0, 1, CONCRETE_DARK);
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    livingRoom(q, {-73, -22, -57, 3}, f, hexRgb("#d4d4d4"), hexRgb("#3a3d42"), hexRgb("#f2b134"));
    kitchen(q, {-18, 28, -57, -16}, f, hexRgb("#2b2d31"), WHITE);
    q.counter(-8, 18, -10, -4, f, hexRgb("#2b2d31"), WHITE, 11);  // island
    bedroom(q, {32, 73, -57, 3}, f, hexRgb("#f2b134"));
    bedroom(q, {33, 73, 8, 32}, f, hexRgb("#5b8fb9"), false);
    bathroom(q, {33, 73, 36, 59}, f);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    q.box(-60, -30, -40, -20, base - 1, base - 1, GLASS);
    q.box(40, 64, -50, -30, base, base, hexRgb("#1b2a3a"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> walledBackyardEstate() {
  auto p = plan("walled-backyard-family-estate", "Casa de Família com Quintal", 160, 140,
                {-72, 72, -66, 4});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 18;
  p->roofOverhang = 3;
  p->colours = palette("#f2e3c6", "#8c7a66", "#ffffff", "#c8a27a", "#b48d66", "#b5523b", "#7d3526",
                       "#fbf4e6");
  p->doors = {{Side::North, -46, 18, 32}, {Side::South, -40, 16, 32}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 10, p->windowSpacing = 22;
  p->innerWalls = {{-24, -63, -24, 1, {{-30, 14}}},
                   {24, -63, 24, 1, {{-30, 14}}},
                   {24, -30, 69, -30, {{46, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    livingRoom(q, {-69, -26, -63, 1}, f, hexRgb("#e07a5f"), hexRgb("#f2cc8f"), hexRgb("#81b29a"));
    kitchen(q, {-22, 22, -63, 1}, f, hexRgb("#81b29a"), WHITE);
    bedroom(q, {26, 69, -63, -32}, f, hexRgb("#3d5a80"));
    // The children's room: two small beds and a toy chest.
    q.bed(28, 44, -24, -16, f, WHITE, hexRgb("#f2cc8f"));
    q.bed(28, 44, -10, -2, f, WHITE, hexRgb("#e07a5f"));
    q.box(56, 66, -26, -20, f, f + 6, hexRgb("#3d85c6"));
    q.rug(48, 66, -14, -2, f, hexRgb("#f4a261"), hexRgb("#2a9d8f"));
  };
  p->outside = [](Painter& q) {
    // The backyard inside its wall, with a gate on the east side.
    gardenWall(q, {-76, 76, 3, 68}, 15, hexRgb("#c9b79c"), hexRgb("#8c7a66"));
    q.clear(74, 76, 30, 44, 0, 16);
    q.box(75, 75, 30, 44, 0, 14, Paint([](int, int y, int) -> std::optional<Rgba> {
            return y % 3 == 0 ? WOOD_DARK : std::optional<Rgba>{};
          }));
    // A trampoline, the swing set, a sandpit, the dog's house, vegetable beds and a barbecue.
    for (int dz = -11; dz <= 11; ++dz) {
      for (int dx = -11; dx <= 11; ++dx) {
        const int d2 = dx * dx + dz * dz;
        if (d2 > 121) continue;
        q.box(-40 + dx, -40 + dx, 40 + dz, 40 + dz, 8, 8, d2 > 90 ? hexRgb("#3d85c6") : DARK);
      }
    }
    for (auto [dx, dz] : {std::pair{-8, -8}, {8, -8}, {-8, 8}, {8, 8}}) {
      q.box(-40 + dx, -40 + dx, 40 + dz, 40 + dz, 0, 7, STEEL);
    }
    for (int x : {-4, 24}) {
      q.box(x, x + 1, 18, 18, 0, 26, hexRgb("#d94f4f"));
      q.box(x, x + 1, 30, 30, 0, 26, hexRgb("#d94f4f"));
    }
    q.box(-4, 25, 18, 30, 27, 27, hexRgb("#d94f4f"));
    for (int x : {4, 15}) {
      q.box(x, x, 24, 24, 8, 26, STEEL);
      q.box(x - 2, x + 2, 23, 25, 7, 7, hexRgb("#f2cc8f"));
    }
    q.box(-10, 4, 50, 62, 0, 3, WOOD);
    q.box(-8, 2, 52, 60, 2, 3, hexRgb("#e8d39a"));
    q.box(52, 62, 50, 60, 0, 10, hexRgb("#b5523b"));
    q.box(55, 59, 49, 50, 0, 6, DARK);
    q.box(53, 61, 51, 59, 11, 12, hexRgb("#7d3526"));
    for (int z : {12, 22}) {
      q.box(40, 66, z, z + 6, 0, 3, WOOD_DARK);
      q.box(41, 65, z + 1, z + 5, 4, 6, leafy(hexRgb("#5a9a3c")));
    }
    q.box(-66, -58, 12, 18, 0, 10, DARK);
    q.table(-52, 20, 14, 8, 0, WOOD);
    tree(q, 30, 54, 9, 40);
    // The front path and a hedge along the street.
    q.box(-54, -38, -70, -67, 0, 1, CONCRETE);
    hedge(q, {-72, -58, -70, -68}, 7);
    hedge(q, {-34, 72, -70, -68}, 7);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    q.box(40, 45, -44, -39, base, base + 18, hexRgb("#a0522d"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> tropicalUVilla() {
  auto p = plan("tropical-u-courtyard-villa", "Villa Tropical em U", 170, 140, {-80, 80, -66, -14});
  p->roof = RoofStyle::Hip;
  p->roofLayers = 18;
  p->roofOverhang = 4;
  p->colours = palette("#f4ead8", "#7a5c3e", "#8b5e34", "#c8775a", "#b86a4f", "#9c7a4b", "#6e5433",
                       "#faf3e6");
  p->doors = {{Side::North, 0, 18, 34}, {Side::South, 0, 20, 34}};
  p->windowSill = 8, p->windowTop = 32, p->windowWidth = 12, p->windowSpacing = 22;
  p->innerWalls = {{-40, -63, -40, -17, {{-40, 14}}}, {40, -63, 40, -17, {{-40, 14}}}};
  p->wings = {{-80, -40, -14, 64}, {40, 80, -14, 64}};
  p->outside = [](Painter& q) {
    q.clear(-77, -43, -16, -12, 4, 44);
    q.clear(43, 77, -16, -12, 4, 44);
    // Doors from the wings onto the courtyard, and a partition in each wing.
    q.clear(-43, -40, 36, 51, 4, 36);
    q.clear(40, 43, 36, 51, 4, 36);
    partition(q, -77, 24, -43, 24, 0, 44, 4, {{-60, 14}});
    partition(q, 43, 24, 77, 24, 0, 44, 4, {{60, 14}});
    // The courtyard: a pool with palms at its corners, loungers, planters along the open side.
    q.box(-40, 40, -14, 64, 0, 1, hexRgb("#d9c3a0"));
    pool(q, {-26, 26, 4, 40}, hexRgb("#e6d5b8"));
    for (auto [x, z] : {std::pair{-34, -6}, {32, -6}, {-34, 50}, {32, 50}}) palm(q, x, z, 40);
    for (int x : {-20, 2}) lounger(q, x, 48, hexRgb("#f28f3b"));
    for (int x = -38; x <= 30; x += 17) {
      q.box(x, x + 8, 60, 64, 0, 5, POT);
      q.box(x + 1, x + 7, 61, 63, 6, 10, leafy(hexRgb("#3f9a48")));
    }
    q.box(-14, 14, -74, -67, 0, 1, hexRgb("#d9c3a0"));
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba rattan = hexRgb("#c9a46a");
    livingRoom(q, {-38, 38, -63, -17}, f, rattan, hexRgb("#f28f3b"), hexRgb("#2a9d8f"));
    kitchen(q, {-77, -42, -63, -17}, f, rattan, WHITE);
    bedroom(q, {42, 77, -63, -17}, f, hexRgb("#2a9d8f"));
    bedroom(q, {-77, -43, -12, 22}, f, hexRgb("#f28f3b"), false);
    bedroom(q, {-77, -43, 26, 61}, f, hexRgb("#e76f51"), false);
    bathroom(q, {43, 77, -12, 22}, f);
    q.sofa(46, 74, 54, 60, f, rattan, Side::South);
    q.table(60, 44, 12, 6, f, WOOD, 5);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> sohoLoft() {
  auto p = plan("industrial-soho-loft", "Loft Industrial SoHo", 140, 110, {-64, 64, -48, 44});
  p->colours = palette("#9a4a36", "#3b3b3b", "#2a2a2a", "#8a6a4a", "#7d5f41", "#555a5f", "#3b3e42",
                       "#b5654d");
  p->doors = {{Side::North, 30, 20, 34}};
  p->windowSill = 8, p->windowTop = 36, p->windowWidth = 14, p->windowSpacing = 20;
  p->innerWalls = {{40, -45, 40, -20, {}}, {40, -20, 61, -20, {{50, 14}}}};
  p->outside = [](Painter& q) {
    // Brick with mortar courses, and steel mullions across the factory windows.
    const Rgba mortar = hexRgb("#cdbfae");
    retexture(q, {-64, 64, -48, 44}, 3, 4, 44,
              [&](int x, int z, int l, Rgba c) -> std::optional<Rgba> {
                if (c == GLASS)
                  return (x + z) % 5 == 0 || l % 7 == 0 ? FRAME : std::optional<Rgba>{};
                if (c != hexRgb("#9a4a36")) return std::nullopt;
                if (l % 3 == 0) return mortar;
                return ((x + z) + (l / 3) % 2 * 3) % 6 == 0 ? mortar
                       : hashAt(x, z, l) % 9 == 0           ? shadeRgb(c, 0.85)
                                                            : std::optional<Rgba>{};
              });
    // The fire escape on the east wall: landings and a ladder.
    for (int l : {20, 38}) q.box(65, 69, -30, 10, l, l, STEEL);
    q.box(69, 69, -30, 10, 21, 26, STEEL);
    q.box(69, 69, -30, 10, 39, 44, STEEL);
    q.box(65, 68, 12, 13, 0, 38, Paint([](int, int, int z) -> std::optional<Rgba> {
            return z % 3 == 0 ? STEEL : std::optional<Rgba>{};
          }));
    // The loading dock at the door.
    q.box(14, 46, -55, -49, 0, 3, CONCRETE_DARK);
    q.box(12, 48, -56, -49, 36, 37, STEEL);
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba leather = hexRgb("#6b3e26");
    // Cast-iron columns through the open floor.
    for (int x : {-30, 2, 34}) {
      for (int z : {-14, 16}) q.box(x, x + 1, z, z + 1, f, q.plan().wallLimit, DARK);
    }
    // Kitchen with an island and stools, a long table, leather sofas on a rug.
    q.counter(-60, -20, -45, -41, f, DARK, STEEL, 11);
    q.counter(-50, -30, -28, -24, f, WOOD_DARK, CONCRETE, 11);
    for (int x = -48; x <= -32; x += 6) q.chair(x, -20, f, DARK);
    diningTable(q, 0, -30, 8, f, WOOD_DARK, DARK);
    q.rug(-20, 20, 8, 34, f, hexRgb("#8c6d4f"), hexRgb("#3b3b3b"));
    q.sofa(-18, 18, 30, 35, f, leather, Side::South);
    q.sofa(-22, -17, 10, 30, f, leather, Side::West);
    q.table(0, 20, 14, 7, f, WOOD, 5);
    // The bed on a platform in the west corner, bookcases, the bathroom behind its wall.
    q.box(-61, -32, 16, 41, f, f + 2, WOOD_DARK);
    q.bed(-58, -38, 22, 36, f + 3, WHITE, hexRgb("#555a5f"));
    q.shelf(-61, -59, -16, 12, f, DARK, 30, 9);
    bathroom(q, {42, 61, -45, -22}, f);
    q.box(46, 60, 20, 34, f, f + 12, hexRgb("#2e6b3e"));  // pool table
    q.box(47, 59, 21, 33, f + 12, f + 12, hexRgb("#2e8b4e"));
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    // A wooden water tank on steel legs, the skylight, air handlers.
    for (auto [x, z] : {std::pair{30, 10}, {44, 10}, {30, 24}, {44, 24}}) {
      q.box(x, x + 1, z, z + 1, base, base + 10, STEEL);
    }
    for (int l = base + 11; l <= base + 26; ++l) {
      for (int dz = -9; dz <= 9; ++dz) {
        for (int dx = -9; dx <= 9; ++dx) {
          if (dx * dx + dz * dz > 81) continue;
          const bool band = l % 6 == 0;
          q.box(38 + dx, 38 + dx, 18 + dz, 18 + dz, l, l,
                band ? DARK : ((dx + dz) % 3 ? hexRgb("#8a6a44") : hexRgb("#765838")));
        }
      }
    }
    for (int k = 0; k < 6; ++k)
      q.box(38 - 8 + k, 38 + 8 - k, 10 + k, 26 - k, base + 27 + k, base + 27 + k,
            hexRgb("#5a4632"));
    q.box(-40, -10, -30, -10, base - 2, base + 2,
          Paint([](int x, int, int z) -> std::optional<Rgba> {
            return x % 6 == 0 || z < 0 ? FRAME : GLASS;
          }));
    q.box(-56, -46, 20, 34, base, base + 6, STEEL);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> zenVilla() {
  auto p = plan("neo-tokyo-zen-villa", "Pavilhão Zen Neo-Tóquio", 150, 130, {-60, 60, -46, 38});
  p->roof = RoofStyle::Hip;
  p->roofLayers = 14;
  p->roofOverhang = 8;
  p->colours = palette("#f1ead8", "#4a4036", "#2b211a", "#c9c28a", "#b8b07a", "#3a3d44", "#23252a",
                       "#efe8d4");
  p->doors = {{Side::North, 0, 20, 32}, {Side::South, 40, 16, 32}};
  p->windowSill = 6, p->windowTop = 36, p->windowWidth = 12, p->windowSpacing = 20;
  p->innerWalls = {{-20, -43, -20, 35, {{-20, 16}, {20, 16}}},
                   {20, -43, 20, 35, {{-20, 16}, {20, 16}}}};
  p->outside = [](Painter& q) {
    // Paper screens in dark timber frames; a cyan neon line under the eaves.
    const Rgba timber = hexRgb("#2b211a");
    retexture(q, {-60, 60, -46, 38}, 3, 4, 42,
              [&](int x, int z, int l, Rgba c) -> std::optional<Rgba> {
                if (c == GLASS) return (x + z) % 4 == 0 || l % 6 == 0 ? timber : hexRgb("#f6f0de");
                return (x + z) % 10 == 0 || l % 12 == 4 ? timber : std::optional<Rgba>{};
              });
    const Rgba neon = hexRgb("#29f0ff");
    q.ring({-61, 61, -47, 39}, 1, 43, 43, neon);
    // The engawa: a raised deck round the house.
    q.ring({-68, 68, -54, 46}, 8, 0, 3, Paint([](int x, int y, int) -> std::optional<Rgba> {
             return (x + y) % 5 == 0 ? hexRgb("#6a4a32") : hexRgb("#8a6446");
           }));
    // Garden: raked gravel, a koi pond, stone lanterns, a red maple and bamboo.
    q.box(-70, 10, 48, 64, 0, 0, Paint([](int, int y, int) -> std::optional<Rgba> {
      return y % 3 == 0 ? hexRgb("#bdb8ae") : hexRgb("#d8d4ca");
    }));
    for (auto [x, z, r] : {std::tuple{-50, 56, 4}, {-24, 54, 3}}) {
      q.box(x - r, x + r, z - r + 1, z + r - 1, 1, 3, hexRgb("#7d7a75"));
    }
    q.box(20, 56, 50, 63, 0, 1, hexRgb("#6f6c67"));
    q.box(22, 54, 52, 61, 1, 1, Paint([](int x, int y, int) -> std::optional<Rgba> {
            return hashAt(x, y, 3) % 23 == 0 ? Rgba{240, 130, 40, 255} : Rgba{60, 110, 120, 235};
          }));
    for (int x : {-66, 64}) {
      q.box(x - 2, x + 2, -60, -56, 0, 2, hexRgb("#8d8a84"));
      q.box(x - 1, x + 1, -59, -57, 3, 9, hexRgb("#8d8a84"));
      q.box(x - 3, x + 3, -61, -55, 10, 12, hexRgb("#6f6c67"));
      q.box(x - 1, x + 1, -59, -57, 11, 11, Rgba{255, 210, 120, 255});
    }
    tree(q, -8, 58, 7, 26, hexRgb("#c0392b"));
    for (int z = -40; z <= 30; z += 5) q.box(-74, -72, z, z + 1, 0, 36, hexRgb("#7fa650"));
    // Neon sign by the door.
    q.box(16, 18, -50, -48, 8, 38, DARK);
    q.box(16, 16, -50, -48, 10, 36, Paint([](int, int, int z) -> std::optional<Rgba> {
            return z % 5 == 0 ? DARK : hexRgb("#ff2bd6");
          }));
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba tatami = hexRgb("#d6cf95"), edge = hexRgb("#3a5a3a");
    // Tatami rooms: futons west, the low table and cushions in the middle, kitchen and bath east.
    q.rug(-56, -24, -42, 34, f, tatami, edge);
    for (int z : {-30, -6}) {
      q.box(-52, -34, z, z + 10, f, f + 1, WHITE);
      q.box(-46, -34, z, z + 10, f + 2, f + 2, hexRgb("#4a6fa5"));
    }
    q.box(-30, -26, 24, 28, f, f + 8, Rgba{255, 224, 170, 255});  // paper lamp
    q.rug(-16, 16, -30, 30, f, tatami, edge);
    q.table(0, 0, 18, 10, f, WOOD_DARK, 5);
    for (auto [x, z] : {std::pair{-12, 0}, {12, 0}, {0, -9}, {0, 9}}) {
      q.box(x - 2, x + 2, z - 2, z + 2, f, f + 1, hexRgb("#b03a2e"));
    }
    q.box(-16, 16, 31, 34, f, f + 4, WOOD_DARK);  // the alcove with its scroll and ikebana
    q.box(-2, 2, 34, 34, f + 12, f + 28, WHITE);
    q.plant(10, 32, f + 5);
    kitchen(q, {22, 57, -43, -6}, f, WOOD, hexRgb("#2b211a"));
    q.box(26, 44, 12, 30, f, f + 9, WOOD);  // the wooden bath
    q.box(28, 42, 14, 28, f + 7, f + 9, Rgba{150, 200, 210, 255});
    q.box(51, 57, 20, 32, f, f + 6, WHITE);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    q.box(-40, 40, -4, 4, base + 12, base + 13, hexRgb("#23252a"));
    q.box(-42, 42, 0, 0, base + 14, base + 14, hexRgb("#29f0ff"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> tudorManor() {
  auto p = plan("neo-tudor-royal-manor", "Palacete Real Neo-Tudor", 170, 130, {-76, 76, -50, 46});
  p->storeys = 2;
  p->wallLimit = 88;
  p->roof = RoofStyle::Gable;
  p->roofLayers = 36;  // a steep slate roof
  p->roofOverhang = 3;
  p->colours = palette("#efe6d6", "#7a4a3a", "#3b2a1e", "#8d5f3a", "#7a5032", "#4b4f58", "#2e3138",
                       "#f5eee0");
  p->doors = {{Side::North, 0, 18, 34}, {Side::South, -40, 16, 32}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 8, p->windowSpacing = 18;
  p->innerWalls = {{-30, -47, -30, 43, {{-20, 16}, {24, 16}}},
                   {30, -47, 30, 43, {{-20, 16}, {24, 16}}},
                   {-73, 0, 73, 0, {{-50, 14}, {0, 16}, {50, 14}}, 1},
                   {-30, -47, -30, 0, {}, 1},
                   {30, -47, 30, 0, {}, 1}};
  p->outside = [](Painter& q) {
    // Brick below, half-timbering above: posts, rails and braces over white plaster.
    const Rgba timber = hexRgb("#3b2a1e"), brick = hexRgb("#8a4b36");
    retexture(q, {-76, 76, -50, 46}, 3, 4, 88,
              [&](int x, int z, int l, Rgba c) -> std::optional<Rgba> {
                if (c == GLASS) return (x + z + l) % 4 == 0 ? timber : std::optional<Rgba>{};
                if (c != hexRgb("#efe6d6")) return std::nullopt;
                if (l < 44) {
                  if (l % 3 == 0) return hexRgb("#c9b8a0");
                  return ((x + z) + (l / 3) % 2 * 3) % 6 == 0 ? hexRgb("#c9b8a0") : brick;
                }
                const int u = ((x + z) % 16 + 16) % 16, v = (l - 47) % 21;
                if (u < 2 || v == 0 || l == 47) return timber;
                if (std::abs(u - 2 - v * 14 / 21) < 1) return timber;
                return std::nullopt;
              });
    // Box hedges in squares either side of the gravel path, and the front steps.
    q.box(-8, 8, -64, -51, 0, 1, hexRgb("#c9c0b0"));
    for (int x : {-70, -40, 16, 46}) {
      hedge(q, {x, x + 24, -64, -63}, 6, hexRgb("#2f5d3a"));
      hedge(q, {x, x + 24, -54, -53}, 6, hexRgb("#2f5d3a"));
      hedge(q, {x, x + 1, -64, -53}, 6, hexRgb("#2f5d3a"));
      hedge(q, {x + 23, x + 24, -64, -53}, 6, hexRgb("#2f5d3a"));
      q.box(x + 10, x + 14, -60, -57, 0, 8, hexRgb("#c0392b"));
    }
    conifer(q, -70, 54, 4, 34, hexRgb("#2f5d3a"));
    conifer(q, 70, 54, 4, 34, hexRgb("#2f5d3a"));
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0), up = q.plan().storeyFloor(1);
    const Rgba velvet = hexRgb("#7a1f2b"), gold = hexRgb("#d4a017");
    q.stair(-26, 34, 41, hexRgb("#6a4a32"));
    // The great hall: banquet table, the throne at its head, the fireplace, banners.
    diningTable(q, 0, -8, 12, f, WOOD_DARK, velvet);
    q.box(-4, 4, 14, 18, f, f + 6, gold);
    q.box(-4, 4, 17, 18, f + 7, f + 18, velvet);
    q.box(-5, 5, 19, 19, f + 16, f + 20, gold);
    fireplace(q, -52, -47, f, hexRgb("#8d8378"));
    for (int x : {-20, 18}) q.box(x, x + 4, -46, -46, f + 14, f + 34, velvet);
    // West: the library; east: the kitchen.
    for (int z = -44; z <= 36; z += 20) q.shelf(-73, -71, z, z + 14, f, WOOD_DARK, 30, z);
    q.sofa(-60, -40, -4, 2, f, hexRgb("#2f5d3a"), Side::South);
    q.table(-50, -14, 12, 6, f, WOOD, 6);
    kitchen(q, {32, 73, -47, -4}, f, WOOD_DARK, hexRgb("#c9b8a0"));
    diningTable(q, 52, 24, 6, f, WOOD, WOOD_DARK);
    // Upstairs: the royal bedchamber with a canopy bed, two more bedrooms, the gallery.
    q.bed(-24, 0, -36, -16, up, WHITE, velvet);
    for (int x : {-25, 0}) {
      for (int z : {-37, -15}) q.box(x, x, z, z, up, up + 24, gold);
    }
    q.box(-25, 0, -37, -15, up + 25, up + 25, velvet);
    bedroom(q, {-73, -32, -47, -2}, up, hexRgb("#2f5d3a"));
    bedroom(q, {32, 73, -47, -2}, up, hexRgb("#3d5a80"));
    q.rug(-60, 60, 10, 20, up, velvet, gold);
    for (int x : {-50, -20, 20, 50}) {
      q.box(x, x + 2, 28, 30, up, up + 20, STEEL);  // suits of armour
      q.box(x - 1, x + 3, 28, 30, up + 14, up + 16, STEEL);
    }
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    for (int x : {-60, -20, 20, 56}) {
      q.box(x, x + 6, -30, -24, base, base + 32, hexRgb("#8a4b36"));
      q.box(x + 1, x + 2, -29, -28, base + 33, base + 35, hexRgb("#b5523b"));
      q.box(x + 4, x + 5, -26, -25, base + 33, base + 35, hexRgb("#b5523b"));
    }
  };
  return p;
}

std::shared_ptr<const WalkInPlan> alpineChalet() {
  auto p =
      plan("alpine-nordic-luxury-chalet", "Chalé Alpino Nórdico", 140, 120, {-62, 62, -46, 40});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 28;
  p->roofOverhang = 6;
  p->colours = palette("#8b5a34", "#6d6a66", "#3e2a1c", "#b88a5a", "#a97c4f", "#4e3a2c", "#f4f6f8",
                       "#c49a6c");
  p->doors = {{Side::West, 20, 16, 34}};
  p->windowSill = 10, p->windowTop = 32, p->windowWidth = 10, p->windowSpacing = 22;
  p->innerWalls = {{20, -43, 20, 37, {{-20, 16}, {20, 16}}}, {20, -4, 59, -4, {{40, 14}}}};
  p->outside = [](Painter& q) {
    // Log walls on a stone base up to the windowsills.
    retexture(q, {-62, 62, -46, 40}, 3, 0, 44,
              [](int x, int z, int l, Rgba c) -> std::optional<Rgba> {
                if (c == GLASS || c.a < 255) return std::nullopt;
                if (l <= 9)
                  return hashAt(x / 3, z / 3, l / 3) % 3 ? hexRgb("#8d8a84") : hexRgb("#6d6a66");
                if (c != hexRgb("#8b5a34")) return std::nullopt;
                return l % 4 == 0   ? hexRgb("#5e3c22")
                       : l % 4 == 1 ? hexRgb("#a06c42")
                                    : std::optional<Rgba>{};
              });
    // The south front is glass from the deck to the eaves.
    q.box(-50, 18, 38, 40, 10, 42, Paint([](int x, int, int z) -> std::optional<Rgba> {
      return x % 10 == 0 || z == 10 || z == 42 || z == 26 ? hexRgb("#3e2a1c") : GLASS;
    }));
    // The deck with a hot tub, firewood, skis, and snowy firs.
    q.box(-62, 62, 41, 58, 0, 3, Paint([](int x, int, int) -> std::optional<Rgba> {
      return x % 4 == 0 ? hexRgb("#6a4a32") : hexRgb("#8a6446");
    }));
    q.box(28, 46, 44, 56, 4, 12, hexRgb("#6a4a32"));
    q.box(30, 44, 46, 54, 10, 12, Rgba{120, 200, 220, 235});
    q.box(-66, -63, -40, 0, 0, 14, Paint([](int, int y, int z) -> std::optional<Rgba> {
      return (y + z) % 4 == 0 ? WOOD_DARK : hexRgb("#a57649");
    }));
    for (int x : {-48, -44}) q.box(x, x, -48, -47, 0, 30, hexRgb("#d94f4f"));
    conifer(q, 58, -54, 6, 44, hexRgb("#2f4f3a"), true);
    conifer(q, -60, 52, 5, 40, hexRgb("#2f4f3a"), true);
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba stone = hexRgb("#8d8a84");
    // The great room: stone fireplace, a white fur rug, deep sofas facing the glass.
    fireplace(q, -30, -43, f, stone);
    q.rug(-44, -16, -20, 10, f, WHITE, hexRgb("#e6e2da"));
    q.sofa(-48, -12, 16, 22, f, hexRgb("#6d4c3d"), Side::North);
    q.sofa(-58, -53, -24, 8, f, hexRgb("#6d4c3d"), Side::West);
    q.table(-30, -4, 14, 8, f, WOOD_DARK, 5);
    kitchen(q, {-10, 18, -43, -6}, f, WOOD, hexRgb("#d8d4ca"));
    bedroom(q, {22, 59, -43, -6}, f, hexRgb("#b03a2e"));
    // The sauna: benches in two tiers and the stove with its stones.
    q.box(22, 58, 28, 37, f, f + 6, hexRgb("#d9b98c"));
    q.box(22, 58, 33, 37, f + 7, f + 12, hexRgb("#d9b98c"));
    q.box(50, 56, 4, 10, f, f + 10, DARK);
    q.box(51, 55, 5, 9, f + 11, f + 12, hexRgb("#8d8a84"));
  };
  p->rooftop = [](Painter& q) {
    const WalkInPlan& plan = q.plan();
    const int base = plan.roofStartLayer();
    // Snow on the upper roof: white over the roof's top voxels, thinning toward the eaves.
    VoxelBuilder& b = q.voxels();
    for (int y = 0; y < plan.height; ++y) {
      for (int x = 0; x < plan.width; ++x) {
        for (int l = plan.roofTop(); l >= base; --l) {
          if (!b.filled(x, y, l)) continue;
          if (l - base > 6 || hashAt(x / 2, y / 2, 0) % 3 == 0) b.set(x, y, l, WHITE);
          break;
        }
      }
    }
    q.box(-34, -26, -38, -30, base, base + 26, hexRgb("#8d8a84"));
    q.box(-35, -25, -39, -29, base + 27, base + 27, WHITE);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> santoriniVilla() {
  auto p =
      plan("santorini-cycladic-villa", "Villa Grega de Santorini", 140, 120, {-62, 62, -48, 36});
  p->roofLayers = 30;  // the dome and the bell arch
  p->colours = palette("#f7f7f4", "#e9e6df", "#2f6fb5", "#e8e2d6", "#ddd6c8", "#fbfbf9", "#f0efea",
                       "#ffffff");
  p->doors = {{Side::North, 4, 16, 32}, {Side::South, 20, 16, 32}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 8, p->windowSpacing = 20;
  p->innerWalls = {{-10, -45, -10, 33, {{-25, 14}, {15, 14}}}, {-59, -10, -10, -10, {{-35, 14}}}};
  p->outside = [](Painter& q) {
    const Rgba blue = hexRgb("#2f6fb5"), bloom = hexRgb("#d63384");
    // Blue doors standing open beside the doorways, bougainvillea over the walls.
    q.box(13, 14, -54, -49, 4, 34, blue);
    q.box(29, 30, 37, 42, 4, 34, blue);
    for (auto [x, z, w] : {std::tuple{-40, -49, 14}, {50, 37, 10}, {-63, 10, 12}}) {
      const bool ns = z == -49 || z == 37;
      for (int l = 20; l <= 40; ++l) {
        const int spread = w - std::abs(l - 32) / 2;
        if (ns) {
          q.box(x - spread / 2, x + spread / 2, z, z, l, l, leafy(bloom));
        } else {
          q.box(x, x, z - spread / 2, z + spread / 2, l, l, leafy(bloom));
        }
      }
    }
    // The terrace with its infinity pool and a whitewashed low wall.
    q.box(-62, 62, 37, 59, 0, 3, hexRgb("#efece6"));
    pool(q, {-58, 30, 44, 57}, hexRgb("#efece6"));
    q.box(-56, 28, 46, 55, 3, 3, Rgba{40, 140, 210, 235});
    q.box(-62, 62, 58, 59, 4, 10, WHITE);
    for (int x : {38, 50}) lounger(q, x, 50, blue);
    q.box(-70, -63, -48, -36, 0, 6, WHITE);
    q.box(-69, -64, -47, -37, 7, 10, leafy(hexRgb("#5f8f4a")));
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba blue = hexRgb("#2f6fb5");
    bedroom(q, {-59, -12, -45, -12}, f, blue);
    bathroom(q, {-59, -12, -8, 33}, f);
    // Built-in white benches with blue cushions, a round table, the kitchen along the north.
    q.box(32, 58, 28, 33, f, f + 5, WHITE);
    q.box(32, 58, 28, 33, f + 6, f + 6, blue);
    q.box(54, 59, -2, 33, f, f + 5, WHITE);
    q.box(54, 59, -2, 33, f + 6, f + 6, blue);
    q.table(24, 14, 12, 12, f, WOOD);
    kitchen(q, {14, 59, -45, -14}, f, WHITE, blue);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    const Rgba blue = hexRgb("#2f6fb5");
    // The blue dome on its white drum, the bell arch, a roof terrace with a parasol.
    q.box(-44, -16, -40, -12, base, base + 5, WHITE);
    for (int l = 0; l <= 14; ++l) {
      const int r = static_cast<int>(std::sqrt(std::max(0, 14 * 14 - l * l)));
      for (int dz = -r; dz <= r; ++dz) {
        const int w = static_cast<int>(std::sqrt(std::max(0, r * r - dz * dz)));
        q.box(-30 - w, -30 + w, -26 + dz, -26 + dz, base + 6 + l, base + 6 + l, blue);
      }
    }
    q.box(-30, -30, -26, -26, base + 21, base + 25, WHITE);
    q.box(16, 30, -40, -38, base, base + 22, WHITE);
    q.clear(19, 27, -40, -38, base + 8, base + 18);
    q.box(22, 24, -39, -39, base + 13, base + 17, hexRgb("#c8a050"));
    umbrella(q, 36, 10, WHITE, blue);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> luxuryCondo() {
  auto p = plan("luxury-condo", "Mansão de Vidro", 170, 150, {-78, 78, -58, 50});
  p->roofOverhang = 6;
  p->colours = palette("#e8ecef", "#2c3035", "#2c3035", "#e4e1dc", "#d6d2cc", "#d9dcdf", "#2c3035",
                       "#f6f7f8");
  p->doors = {{Side::North, 0, 24, 36}, {Side::South, -40, 20, 34}};
  p->windowSill = 3, p->windowTop = 38, p->windowWidth = 20, p->windowSpacing = 24;
  p->innerWalls = {{-30, -55, -30, 47, {{-30, 16}, {20, 16}}},
                   {30, -55, 30, 47, {{-30, 16}, {20, 16}}},
                   {30, -4, 75, -4, {{52, 14}}},
                   {-75, -4, -30, -4, {{-52, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba cream = hexRgb("#f0ebe0"), gold = hexRgb("#c8a050");
    // The grand room: white sofas, a piano, the bar, a chandelier from the ceiling.
    livingRoom(q, {-28, 28, -10, 30}, f, cream, hexRgb("#2c3035"), gold);
    q.box(-27, -15, -50, -38, f, f + 10, DARK);
    q.box(-27, -25, -50, -38, f + 11, f + 16, DARK);
    q.counter(14, 27, -52, -46, f, DARK, gold, 13);
    for (int x = 16; x <= 24; x += 7) q.chair(x, -42, f, gold);
    q.box(-4, 4, 2, 10, 36, 41, Paint([](int x, int y, int z) -> std::optional<Rgba> {
      return (x + y + z) % 3 == 0 ? Rgba{255, 240, 190, 255} : Rgba{220, 230, 240, 255};
    }));
    q.box(0, 0, 6, 6, 42, 44, gold);
    kitchen(q, {-75, -32, -55, -6}, f, WHITE, hexRgb("#2c3035"));
    diningTable(q, -53, 22, 10, f, WHITE, gold);
    bedroom(q, {32, 75, -55, -6}, f, gold);
    // The spa: a sunken jacuzzi and the bath.
    q.box(40, 60, 14, 30, f, f + 4, hexRgb("#e4e1dc"));
    q.box(42, 58, 16, 28, f + 3, f + 4, Rgba{90, 190, 220, 235});
    bathroom(q, {62, 75, -2, 47}, f);
  };
  p->outside = [](Painter& q) {
    // Steel fins between the panes, the entrance canopy, the pool court behind.
    retexture(q, {-78, 78, -58, 50}, 3, 4, 44,
              [](int x, int z, int, Rgba c) -> std::optional<Rgba> {
                return c == GLASS && (x + z) % 12 == 0 ? FRAME : std::optional<Rgba>{};
              });
    q.box(-20, 20, -72, -59, 38, 40, hexRgb("#2c3035"));
    for (int x : {-20, 18}) q.box(x, x + 2, -72, -70, 0, 37, STEEL);
    q.box(-20, 20, -74, -59, 0, 1, hexRgb("#e4e1dc"));
    q.box(-78, 78, 51, 74, 0, 1, hexRgb("#e4e1dc"));
    pool(q, {-10, 70, 55, 71}, hexRgb("#f6f7f8"));
    for (int x : {-60, -44, -28}) lounger(q, x, 62, WHITE);
    for (int x : {-76, 72}) conifer(q, x, -66, 4, 38, hexRgb("#2f5d3a"));
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    // The roof terrace: a glass rail, planters and a lounge.
    q.ring({-70, 70, -50, 42}, 1, base, base + 6, GLASS);
    for (int x : {-60, -20, 20, 50}) {
      q.box(x, x + 10, -44, -38, base, base + 4, hexRgb("#2c3035"));
      q.box(x + 1, x + 9, -43, -39, base + 5, base + 8, leafy(LEAF));
    }
    q.sofa(-10, 20, 20, 26, base, WHITE, Side::South);
    umbrella(q, 40, 10, WHITE, hexRgb("#c8a050"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> mediterraneanVilla() {
  auto p = plan("mediterranean-villa", "Villa Mediterrânea", 150, 130, {-64, 64, -48, 38});
  p->roof = RoofStyle::Hip;
  p->roofLayers = 16;
  p->roofOverhang = 3;
  p->colours = palette("#e8c48a", "#9c7048", "#ffffff", "#c8775a", "#b86a4f", "#c0573b", "#8a3a26",
                       "#f6ebd6");
  p->doors = {{Side::North, 0, 18, 34}, {Side::South, 0, 20, 34}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 8, p->windowSpacing = 20;
  p->innerWalls = {{-18, -45, -18, 35, {{-24, 14}, {20, 14}}},
                   {18, -45, 18, 35, {{-24, 14}, {20, 14}}},
                   {18, -4, 61, -4, {{40, 14}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    livingRoom(q, {-16, 16, -45, 35}, f, hexRgb("#f4e9d8"), hexRgb("#2a6f97"), hexRgb("#e9c46a"));
    kitchen(q, {-61, -20, -45, -6}, f, hexRgb("#2a6f97"), WHITE);
    diningTable(q, -40, 18, 6, f, WOOD, WOOD_DARK);
    bedroom(q, {20, 61, -45, -6}, f, hexRgb("#2a6f97"));
    bathroom(q, {20, 61, -2, 35}, f);
  };
  p->outside = [](Painter& q) {
    // The loggia: arches on columns under a tiled lean-to roof.
    const Rgba stone = hexRgb("#f3e3c3"), tile = hexRgb("#c0573b");
    q.box(-50, 50, 39, 50, 0, 2, hexRgb("#d9b382"));
    for (int x = -50; x <= 46; x += 16) q.box(x, x + 3, 47, 50, 3, 30, stone);
    q.box(-50, 49, 47, 50, 31, 36, stone);
    for (int x = -46; x <= 36; x += 16) {
      for (int l = 24; l <= 30; ++l) {
        const int in = (30 - l) * (30 - l) / 6;
        q.clear(x + std::min(6, in), x + 11 - std::min(6, in), 47, 50, l, l);
      }
    }
    q.box(-52, 52, 39, 52, 37, 39, Paint([tile](int x, int, int) -> std::optional<Rgba> {
      return x % 3 == 0 ? shadeRgb(tile, 0.85) : tile;
    }));
    // A pool below the loggia, cypresses by the door, lemon trees in pots, bougainvillea.
    pool(q, {-40, 40, 53, 64}, hexRgb("#f3e3c3"));
    for (int x : {-16, 14}) conifer(q, x, -56, 3, 40, hexRgb("#2f5d3a"));
    for (auto [x, z] : {std::pair{-60, 46}, {60, 46}, {-60, -56}, {60, -56}}) {
      q.box(x - 3, x + 3, z - 3, z + 3, 0, 5, POT);
      tree(q, x, z, 4, 16, hexRgb("#4a8a3c"));
      q.box(x - 2, x + 2, z - 1, z + 1, 12, 13,
            Paint([](int a, int b, int c) -> std::optional<Rgba> {
              return hashAt(a, b, c) % 3 == 0 ? Rgba{240, 214, 60, 255} : std::optional<Rgba>{};
            }));
    }
    for (int l = 14; l <= 40; ++l) {
      q.box(-65, -65, -30 + (l % 5), -10 - (l % 3), l, l, leafy(hexRgb("#d63384")));
    }
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    q.box(30, 35, -20, -15, base, base + 14, hexRgb("#e8c48a"));
    q.box(29, 36, -21, -14, base + 15, base + 16, hexRgb("#c0573b"));
  };
  return p;
}

// One house of the gated community, a wing of the plan: its door toward the compound's middle,
// a partition, furniture.
void communityHouse(Painter& q, Rect r, Side door, Rgba blanket) {
  const int f = q.plan().storeyFloor(0), t = q.plan().wallThickness;
  const int cx = r.cx();
  if (door == Side::South) {
    q.clear(cx - 7, cx + 7, r.z1 - t + 1, r.z1, f, f + 31);
    q.box(cx - 10, cx + 10, r.z1 + 1, r.z1 + 6, 0, 1, CONCRETE);
  } else {
    q.clear(cx - 7, cx + 7, r.z0, r.z0 + t - 1, f, f + 31);
    q.box(cx - 10, cx + 10, r.z0 - 6, r.z0 - 1, 0, 1, CONCRETE);
  }
  const int split = r.x0 + (r.x1 - r.x0) * 55 / 100;
  partition(q, split, r.z0 + t, split, r.z1 - t, 0, q.plan().wallLimit, f,
            {{(r.z0 + r.z1) / 2, 14}});
  const Rect in{r.x0 + t, r.x1 - t, r.z0 + t, r.z1 - t};
  q.counter(in.x0 + 1, split - 10, door == Side::South ? in.z0 + 1 : in.z1 - 5,
            door == Side::South ? in.z0 + 5 : in.z1 - 1, f, WHITE, hexRgb("#6b7280"), 11);
  q.sofa(in.x0 + 4, in.x0 + 20, r.cz() - 3, r.cz() + 2, f, blanket, Side::West);
  q.table(in.x0 + 26, r.cz(), 8, 8, f, WOOD);
  q.bed(split + 4, in.x1 - 2, r.cz() - 7, r.cz() + 7, f, WHITE, blanket);
}

std::shared_ptr<const WalkInPlan> gatedCommunity() {
  auto p = plan("gated-community", "Condomínio Fechado", 200, 180, {-30, 30, -24, 24});
  p->roof = RoofStyle::Hip;
  p->roofLayers = 14;
  p->roofOverhang = 3;
  p->colours = palette("#ece4d4", "#6f6559", "#ffffff", "#d8d2c8", "#cfc8bc", "#7d5a4a", "#4e3a30",
                       "#faf7f0");
  p->doors = {{Side::North, 0, 18, 32}, {Side::South, 0, 18, 32}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 10, p->windowSpacing = 16;
  // The clubhouse is the main rectangle; four houses round it are its wings.
  p->wings = {{-92, -40, -82, -38}, {40, 92, -82, -38}, {-92, -40, 38, 82}, {40, 92, 38, 82}};
  p->outside = [](Painter& q) {
    // The wall round the compound with its gate, the guard booth and the barrier arm.
    gardenWall(q, {-98, 98, -88, 88}, 16, hexRgb("#cfc2ae"), hexRgb("#8c7a66"));
    q.clear(-16, 16, -88, -86, 0, 17);
    for (int x : {-19, 17}) q.box(x, x + 2, -90, -85, 0, 22, hexRgb("#8c7a66"));
    q.box(22, 34, -84, -74, 0, 26, WHITE);
    q.box(23, 33, -84, -84, 10, 20, GLASS);
    q.box(21, 35, -85, -73, 27, 28, hexRgb("#4e3a30"));
    q.box(-14, 14, -82, -82, 10, 11, Paint([](int x, int, int) -> std::optional<Rgba> {
      return (x / 4) % 2 ? hexRgb("#e63946") : WHITE;
    }));
    q.box(-16, -15, -83, -81, 0, 11, STEEL);
    // Four houses round the clubhouse, a pool in front of it, trees along the wall.
    const Rgba blankets[] = {hexRgb("#3d5a80"), hexRgb("#e07a5f"), hexRgb("#81b29a"),
                             hexRgb("#6d597a")};
    for (int i = 0; i < 4; ++i) {
      communityHouse(q, q.plan().wings[i], i < 2 ? Side::South : Side::North, blankets[i]);
    }
    pool(q, {-22, 22, 34, 58});
    for (int x : {-16, 4}) lounger(q, x, 66, hexRgb("#f2b134"));
    for (auto [x, z] : {std::pair{-70, -10}, {70, -10}, {-70, 14}, {70, 14}, {0, 78}}) {
      tree(q, x, z, 7, 30);
    }
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // The clubhouse: a party room with a long table, a bar and a fitness corner.
    diningTable(q, -10, -4, 6, f, WOOD, hexRgb("#3d5a80"));
    q.counter(-26, -8, -20, -16, f, WOOD_DARK, WHITE, 12);
    q.box(8, 14, 8, 20, f, f + 6, DARK);  // treadmill
    q.box(18, 26, 8, 14, f, f + 10, STEEL);
    q.plant(-26, 20, f);
    q.plant(26, -20, f);
  };
  return p;
}

}  // namespace

void addEstatePlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(cyberMansion());
  out.push_back(farmhouse());
  out.push_back(lMansion());
  out.push_back(abandonedLHouse());
  out.push_back(grandSuburbanEstate());
  out.push_back(brutalistMansion());
  out.push_back(countryEstate());
  out.push_back(contemporaryLMansion());
  out.push_back(walledBackyardEstate());
  out.push_back(tropicalUVilla());
  out.push_back(sohoLoft());
  out.push_back(zenVilla());
  out.push_back(tudorManor());
  out.push_back(alpineChalet());
  out.push_back(santoriniVilla());
  out.push_back(luxuryCondo());
  out.push_back(mediterraneanVilla());
  out.push_back(gatedCommunity());
}

void setEstateRadii(RecipeList& recipes) {
  // The condominium estates keep the collision radii the registry has always given them.
  for (ModelRecipe& r : recipes) {
    if (r.id == "luxury-condo") r.metadata.radius = 38;
    if (r.id == "gated-community") r.metadata.radius = 30;
  }
}

}  // namespace tw::models::building
