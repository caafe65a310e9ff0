// The walk-in building generator: slab, outer walls with doors and windows, inner walls, the upper
// storey, the roof; and the furniture helpers the family files furnish their rooms with.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/models/buildings.h"
#include "game/models/variants.h"

namespace tw::models::building {
namespace {

// Model-pixel rectangle of the outer walls.
struct Outline {
  // Both ends are inclusive, so X1 and Y1 are the last wall pixels; `t` is the wall thickness,
  // measured inwards.
  int X0, X1, Y0, Y1, t;
  // True on the ring of thickness `t` inside the rectangle: with X0 = 10 and t = 4 the west wall
  // is x = 10 to 13.
  bool onWall(int x, int y) const {
    return x >= X0 && x <= X1 && y >= Y0 && y <= Y1 &&
           (x < X0 + t || x > X1 - t || y < Y0 + t || y > Y1 - t);
  }
  // The wall pixels nearest the rooms. It tests four endless lines, so call it only for pixels
  // that onWall accepts.
  bool innerFace(int x, int y) const {
    return x == X0 + t - 1 || x == X1 - t + 1 || y == Y0 + t - 1 || y == Y1 - t + 1;
  }
};

// Plan coordinates count from the model's centre, so half the size is added: width 200 with x0 =
// -90 gives X0 = 10.
Outline outlineOf(const WalkInPlan& p) {
  return {p.width / 2 + p.x0, p.width / 2 + p.x1, p.height / 2 + p.z0, p.height / 2 + p.z1,
          p.wallThickness};
}

// Whether position `u` along a wall of `side` lies within `margin` of one of its doors.
bool nearDoor(const WalkInPlan& p, Side side, int storey, int u, int margin) {
  // `u` and `d.at` both count from the building's centre. A door 16 wide at 0 with margin 8
  // catches u from -16 to 16.
  return std::any_of(p.doors.begin(), p.doors.end(), [&](const Door& d) {
    return d.side == side && d.storey == storey && std::abs(u - d.at) <= d.width / 2 + margin;
  });
}

// The slab also runs under the walls, and paintWalls then paints over it there, so the slab has to
// come first.
void paintSlab(VoxelBuilder& b, const WalkInPlan& p, const Outline& o) {
  b.box(o.X0, o.X1, o.Y0, o.Y1, 0, p.floorTop - 1, p.colours.plinth);
  const Rgba a = p.colours.floorA, c = p.colours.floorB;
  b.box(o.X0, o.X1, o.Y0, o.Y1, p.floorTop, p.floorTop,
        Paint([a, c](int x, int y, int) -> std::optional<Rgba> {
          return ((x / 6) + (y / 6)) % 2 ? a : c;
        }));
}

void paintWalls(VoxelBuilder& b, const WalkInPlan& p, const Outline& o) {
  const Palette& c = p.colours;
  const int top = p.wallLimit;
  const int plinthTop = p.floorTop + 3;
  // The order of the tests decides the colour. The inner face comes first, so above the floor
  // layer the plinth, trim and storey bands never reach the room side.
  const Paint wall([&, c](int x, int y, int z) -> std::optional<Rgba> {
    if (!o.onWall(x, y)) return std::nullopt;
    if (o.innerFace(x, y) && z > p.floorTop) return c.inner;
    if (z <= plinthTop) return c.plinth;
    if (z >= top - 1) return c.trim;
    for (int s = 1; s < p.storeys; ++s) {
      if (z >= p.slabBase(s) && z <= p.slabTop(s)) return c.trim;
    }
    return c.wall;
  });
  // The four sides of the ring, not the whole footprint.
  b.box(o.X0, o.X1, o.Y0, o.Y0 + o.t - 1, 0, top, wall);
  b.box(o.X0, o.X1, o.Y1 - o.t + 1, o.Y1, 0, top, wall);
  // The north and south runs own the corners; west and east fit between them, so no pixel is
  // painted twice.
  b.box(o.X0, o.X0 + o.t - 1, o.Y0 + o.t, o.Y1 - o.t, 0, top, wall);
  b.box(o.X1 - o.t + 1, o.X1, o.Y0 + o.t, o.Y1 - o.t, 0, top, wall);
  // Storey 0 stands on the ground slab, so upper slabs start at 1. They fill only the space
  // between the walls; the darker layers under the tiled top are the ceiling of the storey below.
  for (int s = 1; s < p.storeys; ++s) {
    const Rgba a = p.colours.floorA, f = p.colours.floorB;
    const int slabTop = p.slabTop(s);
    b.box(o.X0 + o.t, o.X1 - o.t, o.Y0 + o.t, o.Y1 - o.t, p.slabBase(s), slabTop,
          Paint([a, f, slabTop](int x, int y, int z) -> std::optional<Rgba> {
            if (z < slabTop) return shadeRgb(a, 0.8);
            return ((x / 5) + (y / 5)) % 2 ? a : f;
          }));
  }
}

// Windows: glass through the wall between frames, every `windowSpacing` px along each wall.
void paintWindows(VoxelBuilder& b, const WalkInPlan& p, const Outline& o) {
  if (!p.windows) return;
  // Spreads the windows of one side over the storeys. `put` gets the first and last model pixel
  // along the wall, then the lowest and highest glass layer. windowSpacing must not be zero, as it
  // divides here.
  const auto run = [&](Side side, int from, int to, auto put) {
    const int span = to - from;
    const int count = std::max(0, (span - 8) / p.windowSpacing);
    // Centres the row. From 10 to 110 with spacing 20, count = 92 / 20 = 4 and first = 10 + (100 -
    // 60) / 2 = 30, so the centres are 30, 50, 70 and 90.
    const int first = from + (span - (count - 1) * p.windowSpacing) / 2;
    for (int s = 0; s < p.storeys; ++s) {
      const int l0 = p.storeyFloor(s) + p.windowSill, l1 = p.storeyFloor(s) + p.windowTop;
      // The frame sits one layer above the glass and must stay below the ceiling; a storey too low
      // for that gets no windows.
      if (l1 >= p.storeyCeiling(s) - 1) continue;
      for (int i = 0; i < count; ++i) {
        const int centre = first + i * p.windowSpacing;
        // Doors are placed from the building's centre, so the model pixel is converted before the
        // comparison.
        const int local = side == Side::North || side == Side::South ? centre - p.width / 2
                                                                     : centre - p.height / 2;
        if (nearDoor(p, side, s, local, p.windowWidth / 2 + 3)) continue;
        put(centre - p.windowWidth / 2, centre + p.windowWidth / 2 - 1, l0, l1);
      }
    }
  };
  const int t = o.t;
  run(Side::North, o.X0 + t, o.X1 - t, [&](int a, int z, int l0, int l1) {
    // Glass fills the full wall depth, while the strips below and above it lie only on the
    // outermost pixel row and reach one pixel past the glass at each end.
    b.box(a, z, o.Y0, o.Y0 + t - 1, l0, l1, GLASS);
    b.box(a - 1, z + 1, o.Y0, o.Y0, l0 - 1, l0 - 1, p.colours.trim);
    b.box(a - 1, z + 1, o.Y0, o.Y0, l1 + 1, l1 + 1, p.colours.trim);
  });
  run(Side::South, o.X0 + t, o.X1 - t, [&](int a, int z, int l0, int l1) {
    b.box(a, z, o.Y1 - t + 1, o.Y1, l0, l1, GLASS);
    b.box(a - 1, z + 1, o.Y1, o.Y1, l0 - 1, l0 - 1, p.colours.trim);
    b.box(a - 1, z + 1, o.Y1, o.Y1, l1 + 1, l1 + 1, p.colours.trim);
  });
  run(Side::West, o.Y0 + t, o.Y1 - t, [&](int a, int z, int l0, int l1) {
    b.box(o.X0, o.X0 + t - 1, a, z, l0, l1, GLASS);
    b.box(o.X0, o.X0, a - 1, z + 1, l0 - 1, l0 - 1, p.colours.trim);
    b.box(o.X0, o.X0, a - 1, z + 1, l1 + 1, l1 + 1, p.colours.trim);
  });
  run(Side::East, o.Y0 + t, o.Y1 - t, [&](int a, int z, int l0, int l1) {
    b.box(o.X1 - t + 1, o.X1, a, z, l0, l1, GLASS);
    b.box(o.X1, o.X1, a - 1, z + 1, l0 - 1, l0 - 1, p.colours.trim);
    b.box(o.X1, o.X1, a - 1, z + 1, l1 + 1, l1 + 1, p.colours.trim);
  });
}

// Each wall cuts its own doorways before the next is painted, so a later wall that crosses a
// doorway fills it again.
void paintInnerWalls(VoxelBuilder& b, const WalkInPlan& p) {
  const int cx = p.width / 2, cy = p.height / 2;
  for (const InnerWall& w : p.innerWalls) {
    const int l0 = w.storey == 0 ? 0 : p.slabBase(w.storey), l1 = p.storeyCeiling(w.storey);
    const int floor = p.storeyFloor(w.storey);
    // Equal z ends mean the wall runs along x; otherwise it runs along z at x0, and x1 is ignored.
    const bool alongX = w.z0 == w.z1;
    // The wall is centred on its line, an even thickness leaning to the lower side: 3 covers -1 to
    // 1, 4 covers -2 to 1.
    const int h = w.thickness / 2;
    if (alongX) {
      b.box(cx + w.x0, cx + w.x1, cy + w.z0 - h, cy + w.z0 - h + w.thickness - 1, l0, l1,
            p.colours.inner);
    } else {
      b.box(cx + w.x0 - h, cx + w.x0 - h + w.thickness - 1, cy + w.z0, cy + w.z1, l0, l1,
            p.colours.inner);
    }
    for (const auto& [at, width] : w.doorways) {
      // `at` counts from the building's centre, not from the wall's start: width 20 at 0 opens -10
      // to 9.
      const int a = at - width / 2, z = a + width - 1;
      // Clearing starts at the floor, so the wall below it stays as a threshold, and goes up 32
      // layers or to the storey's ceiling, whichever comes first.
      for (int l = floor; l <= std::min(l1, floor + 31); ++l) {
        for (int u = a; u <= z; ++u) {
          for (int k = 0; k < w.thickness; ++k) {
            if (alongX) {
              b.clear(cx + u, cy + w.z0 - h + k, l);
            } else {
              b.clear(cx + w.x0 - h + k, cy + u, l);
            }
          }
        }
      }
    }
  }
}

// Cuts each opening through the whole outer wall, then frames it. Glass or anything else painted
// there earlier is cleared; what is painted later is not.
void paintDoors(VoxelBuilder& b, const WalkInPlan& p) {
  for (const Door& d : p.doors) {
    const DoorOpening o = doorOpening(p, d);
    for (int l = o.l0; l <= o.l1; ++l) {
      for (int y = o.my0; y <= o.my1; ++y) {
        for (int x = o.mx0; x <= o.mx1; ++x) b.clear(x, y, l);
      }
    }
    // Jambs and lintel on both faces.
    const bool ns = d.side == Side::North || d.side == Side::South;
    // The jambs take the pixel just beyond each edge of the opening and rise one layer above it to
    // meet the lintel.
    if (ns) {
      b.box(o.mx0 - 1, o.mx0 - 1, o.my0, o.my1, o.l0, o.l1 + 1, FRAME);
      b.box(o.mx1 + 1, o.mx1 + 1, o.my0, o.my1, o.l0, o.l1 + 1, FRAME);
    } else {
      b.box(o.mx0, o.mx1, o.my0 - 1, o.my0 - 1, o.l0, o.l1 + 1, FRAME);
      b.box(o.mx0, o.mx1, o.my1 + 1, o.my1 + 1, o.l0, o.l1 + 1, FRAME);
    }
    b.box(o.mx0, o.mx1, o.my0, o.my1, o.l1 + 1, o.l1 + 1, FRAME);
  }
}

// A wing of the plan: slab, outer walls with plinth and trim up to the wall limit, the ground
// storey's windows.
void paintWing(Painter& q, Rect r) {
  // Uses the main building's colours and layers so the two match in height, but draws no upper
  // slabs and no storey bands.
  const WalkInPlan& p = q.plan();
  const Palette& c = p.colours;
  const int t = p.wallThickness, top = p.wallLimit;
  q.box(r.x0, r.x1, r.z0, r.z1, 0, p.floorTop - 1, c.plinth);
  const Rgba a = c.floorA, f = c.floorB;
  q.box(r.x0, r.x1, r.z0, r.z1, p.floorTop, p.floorTop,
        Paint([a, f](int x, int y, int) -> std::optional<Rgba> {
          return ((x / 6) + (y / 6)) % 2 ? a : f;
        }));
  const int plinthTop = p.floorTop + 3;
  q.ring(r, t, 0, top, Paint([&, c, r, t](int x, int y, int z) -> std::optional<Rgba> {
           // The callback gets model pixels while `r` is in plan coordinates, so the position is
           // shifted back before comparing.
           const int lx = x - q.mx(0), lz = y - q.my(0);
           const bool innerFace =
               lx == r.x0 + t - 1 || lx == r.x1 - t + 1 || lz == r.z0 + t - 1 || lz == r.z1 - t + 1;
           if (innerFace && z > p.floorTop) return c.inner;
           if (z <= plinthTop) return c.plinth;
           if (z >= top - 1) return c.trim;
           return c.wall;
         }));
  if (p.windows) {
    const int f0 = p.storeyFloor(0);
    q.windowBand(r, t, f0 + p.windowSill, f0 + p.windowTop, p.windowWidth, p.windowSpacing, c.trim);
  }
}

}  // namespace

// Bounds are inclusive and in plan coordinates; a range that ends below its start clears nothing.
void Painter::clear(int x0, int x1, int z0, int z1, int l0, int l1) {
  for (int l = l0; l <= l1; ++l) {
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) b_.clear(mx(x), my(z), l);
    }
  }
}

// `height` counts all layers: with 12, the body fills floor to floor + 10 and the top is floor +
// 11. The last box darkens the bottom layer, so it has to follow the body.
void Painter::counter(int x0, int x1, int z0, int z1, int floor, Rgba body, Rgba top, int height) {
  box(x0, x1, z0, z1, floor, floor + height - 2, body);
  box(x0, x1, z0, z1, floor + height - 1, floor + height - 1, top);
  box(x0, x1, z0, z1, floor, floor, shadeRgb(body, 0.7));
}

// The pattern repeats every 5 layers: a board, three layers of goods, one layer left unpainted.
// Goods take one colour per 2 by 2 px and tier, picked from the position and `salt`, so another
// salt varies the mix.
void Painter::shelf(int x0, int x1, int z0, int z1, int floor, Rgba frame, int height, int salt) {
  static constexpr std::array<Rgba, 6> kGoods = {{{214, 72, 64, 255},
                                                  {240, 196, 70, 255},
                                                  {70, 140, 210, 255},
                                                  {90, 180, 110, 255},
                                                  {236, 236, 230, 255},
                                                  {170, 90, 180, 255}}};
  const int f = floor;
  box(x0, x1, z0, z1, floor, floor + height - 1,
      Paint([=](int x, int y, int z) -> std::optional<Rgba> {
        const int row = (z - f) % 5;
        if (row == 0 || z == f + height - 1) return frame;
        if (row == 4) return std::nullopt;
        return kGoods[(spatialHash(x / 2, y / 2, (z - f) / 5) + salt) % kGoods.size()];
      }));
  // Uprights at the ends.
  box(x0, x0, z0, z1, floor, floor + height - 1, frame);
  box(x1, x1, z0, z1, floor, floor + height - 1, frame);
}

// `x` and `z` give the middle; an even size leans to the lower side, so w = 10 at 0 spans -5 to 4.
// `height` includes the one-layer top.
void Painter::table(int x, int z, int w, int d, int floor, Rgba top, int height) {
  const int x0 = x - w / 2, x1 = x0 + w - 1, z0 = z - d / 2, z1 = z0 + d - 1;
  box(x0, x1, z0, z1, floor + height - 1, floor + height - 1, top);
  for (int cx : {x0, x1}) {
    for (int cz : {z0, z1}) box(cx, cx, cz, cz, floor, floor + height - 2, shadeRgb(top, 0.6));
  }
}

// The back always stands on the lower z side, one pixel outside the 3 by 3 seat, so that row must
// be free.
void Painter::chair(int x, int z, int floor, Rgba seat) {
  box(x - 1, x + 1, z - 1, z + 1, floor, floor + 4, shadeRgb(seat, 0.7));
  box(x - 1, x + 1, z - 1, z + 1, floor + 5, floor + 5, seat);
  box(x - 1, x + 1, z - 2, z - 2, floor + 5, floor + 10, seat);
}

// The head is at x0, with the headboard one pixel outside the given rectangle. The blanket starts
// a third of the way along: x0 = 0 and x1 = 23 give 23 / 3 = 7, clear of the pillow at 0 to 3.
void Painter::bed(int x0, int x1, int z0, int z1, int floor, Rgba sheet, Rgba blanket) {
  box(x0, x1, z0, z1, floor, floor + 3, WOOD_DARK);
  box(x0, x1, z0, z1, floor + 4, floor + 5, sheet);
  box(x0 + (x1 - x0) / 3, x1, z0, z1, floor + 6, floor + 6, blanket);
  box(x0, x0 + 3, z0 + 1, z1 - 1, floor + 6, floor + 7, WHITE);
  box(x0 - 1, x0 - 1, z0, z1, floor, floor + 11, WOOD);
}

// `back` names the side the backrest stands on; it takes two pixels inside the rectangle, above
// the seat.
void Painter::sofa(int x0, int x1, int z0, int z1, int floor, Rgba fabric, Side back) {
  box(x0, x1, z0, z1, floor, floor + 5, fabric);
  const Rgba dark = shadeRgb(fabric, 0.8);
  switch (back) {
    case Side::North:
      box(x0, x1, z0, z0 + 1, floor + 6, floor + 10, dark);
      break;
    case Side::South:
      box(x0, x1, z1 - 1, z1, floor + 6, floor + 10, dark);
      break;
    case Side::West:
      box(x0, x0 + 1, z0, z1, floor + 6, floor + 10, dark);
      break;
    case Side::East:
      box(x1 - 1, x1, z0, z1, floor + 6, floor + 10, dark);
      break;
  }
}

// Fills the single layer `floor`, so furniture on the rug must be painted after it or lose its
// lowest layer. The border is two pixels wide.
void Painter::rug(int x0, int x1, int z0, int z1, int floor, Rgba a, Rgba c) {
  box(x0, x1, z0, z1, floor, floor, Paint([=, this](int x, int y, int) -> std::optional<Rgba> {
        const int lx = x - mx(0), lz = y - my(0);
        const bool border = lx <= x0 + 1 || lx >= x1 - 1 || lz <= z0 + 1 || lz >= z1 - 1;
        return border ? c : a;
      }));
}

void Painter::plant(int x, int z, int floor) {
  box(x - 1, x + 1, z - 1, z + 1, floor, floor + 4, POT);
  // Two crossed boxes give a 5 by 5 crown without its corners.
  box(x - 2, x + 2, z - 1, z + 1, floor + 5, floor + 9, LEAF);
  box(x - 1, x + 1, z - 2, z + 2, floor + 5, floor + 9, LEAF);
  box(x, x, z, z, floor + 10, floor + 12, shadeRgb(LEAF, 1.2));
}

void Painter::desk(int x0, int x1, int z0, int z1, int floor, Rgba top, bool monitor) {
  box(x0, x1, z0, z1, floor + 9, floor + 10, top);
  box(x0, x0, z0, z1, floor, floor + 8, shadeRgb(top, 0.65));
  box(x1, x1, z0, z1, floor, floor + 8, shadeRgb(top, 0.65));
  if (monitor) {
    const int cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
    box(cx - 2, cx + 2, cz, cz, floor + 11, floor + 16, DARK);
    // Replaces the middle of the dark panel in the same pixel row, leaving a one-pixel bezel.
    box(cx - 1, cx + 1, cz, cz, floor + 12, floor + 15, Rgba{90, 170, 220, 255});
  }
}

// Hangs one pixel outside the plan's main walls; wings are not considered.
void Painter::sign(Side side, int at, int width, int l0, int l1, Rgba board, Rgba letters) {
  const int a = at - width / 2, z = a + width - 1;
  const auto lettering = [=](int u, int l) -> Rgba {
    const bool inner = l > l0 && l < l1 && u > a && u < z;
    // The letters are a pattern, not text: strokes on even columns in bands of three layers,
    // inside a one-cell border, with about a third dropped by the hash.
    return inner && (spatialHash(u / 2, 0, (l - l0) / 3) % 3 != 0) && u % 2 == 0 ? letters : board;
  };
  const int X0 = plan_.x0 - 1, X1 = plan_.x1 + 1, Z0 = plan_.z0 - 1, Z1 = plan_.z1 + 1;
  for (int l = l0; l <= l1; ++l) {
    for (int u = a; u <= z; ++u) {
      const Rgba c = lettering(u, l);
      switch (side) {
        case Side::North:
          box(u, u, Z0, Z0, l, l, c);
          break;
        case Side::South:
          box(u, u, Z1, Z1, l, l, c);
          break;
        case Side::West:
          box(X0, X0, u, u, l, l, c);
          break;
        case Side::East:
          box(X1, X1, u, u, l, l, c);
          break;
      }
    }
  }
}

// Climbs from storey `from` to the next, towards higher x. It opens the slab that paintWalls lays,
// so it must be painted after it.
void Painter::stair(int x0, int z0, int z1, Rgba tread, int from) {
  if (from + 1 >= plan_.storeys) return;  // no storey above to climb to
  stair(x0, z0, z1, plan_.storeyFloor(from), {plan_.slabBase(from + 1), plan_.slabTop(from + 1)},
        tread);
}

// Each step is 3 px long and 3 layers high. With floor 2 and a slab at 44 to 46, ground is 1 and
// the step tops are 4, 7 and so on; step 14 reaches 1 + 45 = 46 and ends the flight, which takes
// 15 steps or 45 px. The caller must leave that length free.
void Painter::stair(int x0, int z0, int z1, int floor, Slab slab, Rgba tread) {
  const int ground = floor - 1;
  for (int i = 0;; ++i) {
    const int top = ground + 3 * (i + 1), x = x0 + 3 * i;
    if (top >= slab.top) {
      // The last step is cut off at the slab's top, so it ends flush with the upper floor and
      // needs no opening above it.
      box(x, x + 2, z0, z1, floor, slab.top, tread);
      break;
    }
    box(x, x + 2, z0, z1, floor, top, Paint([=](int, int, int l) -> std::optional<Rgba> {
          return l == top ? tread : shadeRgb(tread, 0.75);
        }));
    // The stairwell: the slab is open above the step, the step itself stays.
    clear(x, x + 2, z0, z1, std::max(slab.base, top + 1), slab.top);
  }
}

void Painter::ring(Rect r, int t, int l0, int l1, const Paint& paint) {
  box(r.x0, r.x1, r.z0, r.z0 + t - 1, l0, l1, paint);
  box(r.x0, r.x1, r.z1 - t + 1, r.z1, l0, l1, paint);
  box(r.x0, r.x0 + t - 1, r.z0 + t, r.z1 - t, l0, l1, paint);
  box(r.x1 - t + 1, r.x1, r.z0 + t, r.z1 - t, l0, l1, paint);
}

// Spaces windows as paintWindows does, on all four walls of `r`, but without a door check; an
// opening there depends on paintDoors running later. The frame strips go through the full wall
// depth.
void Painter::windowBand(Rect r, int t, int l0, int l1, int width, int spacing, Rgba frame,
                         Rgba glass) {
  const auto along = [&](int from, int to, auto put) {
    const int span = to - from;
    const int count = std::max(0, (span - 8) / spacing);
    const int first = from + (span - (count - 1) * spacing) / 2;
    for (int i = 0; i < count; ++i) put(first + i * spacing - width / 2);
  };
  along(r.x0 + t, r.x1 - t, [&](int a) {
    for (int z : {r.z0, r.z1 - t + 1}) {
      box(a, a + width - 1, z, z + t - 1, l0, l1, glass);
      box(a - 1, a + width, z, z + t - 1, l0 - 1, l0 - 1, frame);
      box(a - 1, a + width, z, z + t - 1, l1 + 1, l1 + 1, frame);
    }
  });
  along(r.z0 + t, r.z1 - t, [&](int a) {
    // On the west and east walls the middle stays without windows: with width 10, a window
    // starting anywhere from -18 to 8 is skipped.
    if (a <= 8 && a + width >= -8) return;
    for (int x : {r.x0, r.x1 - t + 1}) {
      box(x, x + t - 1, a, a + width - 1, l0, l1, glass);
      box(x, x + t - 1, a - 1, a + width, l0 - 1, l0 - 1, frame);
      box(x, x + t - 1, a - 1, a + width, l1 + 1, l1 + 1, frame);
    }
  });
}

// Does nothing in a roofless build, so callers need no check of their own. The overhang widens the
// rectangle on all four sides before the style is applied.
void Painter::roof(Rect r, RoofStyle style, int layers, int overhang) {
  if (!withRoof_) return;
  const int base = plan_.roofStartLayer();
  const Rgba roof = plan_.colours.roof, edge = plan_.colours.roofEdge;
  const int X0 = mx(r.x0 - overhang), X1 = mx(r.x1 + overhang);
  const int Y0 = my(r.z0 - overhang), Y1 = my(r.z1 + overhang);
  if (style == RoofStyle::Flat) {
    b_.box(X0, X1, Y0, Y1, base, base + 1, Paint([=](int x, int y, int) -> std::optional<Rgba> {
             return (x / 8 + y / 8) % 2 ? roof : shadeRgb(roof, 0.94);
           }));
    // The parapet is two pixels wide and at most two layers high. `layers` counts the two deck
    // layers as well, so 3 leaves one parapet layer.
    b_.box(X0, X1, Y0, Y1, base + 2, std::min(base + 3, base + layers - 1),
           Paint([=](int x, int y, int) -> std::optional<Rgba> {
             if (x > X0 + 1 && x < X1 - 1 && y > Y0 + 1 && y < Y1 - 1) return std::nullopt;
             return edge;
           }));
    return;
  }
  // Pitched: each layer steps in along the short axis (gable) or both (hip).
  const bool ridgeAlongX = (X1 - X0) >= (Y1 - Y0);
  const int half = (ridgeAlongX ? (Y1 - Y0) : (X1 - X0)) / 2;
  // Spreads the slope over `layers`: half = 40 over 10 layers steps 4 px, and the last layer is 36
  // px in. The minimum of 1 px makes each layer narrower than the one below, so a small roof runs
  // out of width and stops at the break before using all its layers.
  const double step = std::max(1.0, static_cast<double>(half) / layers);
  for (int k = 0; k < layers; ++k) {
    const int in = static_cast<int>(k * step);
    int x0 = X0, x1 = X1, y0 = Y0, y1 = Y1;
    if (ridgeAlongX || style == RoofStyle::Hip) y0 += in, y1 -= in;
    if (!ridgeAlongX || style == RoofStyle::Hip) x0 += in, x1 -= in;
    if (x0 > x1 || y0 > y1) break;
    b_.box(x0, x1, y0, y1, base + k, base + k, Paint([=](int x, int y, int) -> std::optional<Rgba> {
             const bool rim = x == x0 || x == x1 || y == y0 || y == y1;
             if (k == 0 && rim) return edge;
             // The darker line on every third pixel runs parallel to the ridge.
             const int across = ridgeAlongX ? y : x;
             return across % 3 == 0 ? shadeRgb(roof, 0.88) : roof;
           }));
  }
}

namespace {

AreaRect areaOf(Rect r) {
  return {static_cast<double>(r.x0), static_cast<double>(r.x1), static_cast<double>(r.z0),
          static_cast<double>(r.z1)};
}

}  // namespace

// Main walls first, then the wings. The rectangles are not merged and may overlap.
std::vector<AreaRect> insideArea(const WalkInPlan& plan) {
  std::vector<AreaRect> area{areaOf(plan.walls())};
  for (const Rect& w : plan.wings) area.push_back(areaOf(w));
  return area;
}

std::vector<AreaRect> doorApproaches(const WalkInPlan& plan) {
  // A door's approach: the door's width, from the wall's outer face to this far outside.
  constexpr int kApproach = 8;
  std::vector<AreaRect> area;
  for (const Door& d : plan.doors) {
    // Approaches lie on the ground, so doors of upper storeys have none.
    if (d.storey != 0) continue;
    // A door 20 wide at 0 in a north wall at z0 = -60 gives x -10 to 9 and z -68 to -60. The
    // approach includes the wall line itself, which leaves no gap between the two.
    const int a = d.at - d.width / 2, e = a + d.width - 1;
    switch (d.side) {
      case Side::North:
        area.push_back(areaOf({a, e, plan.z0 - kApproach, plan.z0}));
        break;
      case Side::South:
        area.push_back(areaOf({a, e, plan.z1, plan.z1 + kApproach}));
        break;
      case Side::West:
        area.push_back(areaOf({plan.x0 - kApproach, plan.x0, a, e}));
        break;
      case Side::East:
        area.push_back(areaOf({plan.x1, plan.x1 + kApproach, a, e}));
        break;
    }
  }
  return area;
}

// Sets only identity, size and walls; the rest keeps WalkInPlan's defaults until the caller
// changes it.
std::shared_ptr<WalkInPlan> plan(std::string id, std::string name, int w, int h, Rect walls) {
  auto p = std::make_shared<WalkInPlan>();
  p->id = std::move(id);
  p->name = std::move(name);
  p->width = w;
  p->height = h;
  p->x0 = walls.x0, p->x1 = walls.x1, p->z0 = walls.z0, p->z1 = walls.z1;
  return p;
}

std::shared_ptr<WalkInPlan> shell(std::string id, std::string name, int w, int h, int inset,
                                  Palette colours) {
  // The extra -1 keeps the margins equal with inclusive ends: w = 200 and inset = 10 give -90 to
  // 89, which is model pixels 10 to 189.
  auto p = plan(std::move(id), std::move(name), w, h,
                {-w / 2 + inset, w / 2 - inset - 1, -h / 2 + inset, h / 2 - inset - 1});
  p->colours = colours;
  return p;
}

// Bounds are inclusive, in model pixels and layers, and span the full thickness of the main
// outline's wall. East is returned after the switch so that every path returns a value.
DoorOpening doorOpening(const WalkInPlan& p, const Door& d) {
  const Outline o = outlineOf(p);
  const int l0 = p.storeyFloor(d.storey), l1 = l0 + d.height - 1;
  const int a = d.at - d.width / 2, z = a + d.width - 1;
  switch (d.side) {
    case Side::North:
      return {p.width / 2 + a, p.width / 2 + z, o.Y0, o.Y0 + o.t - 1, l0, l1};
    case Side::South:
      return {p.width / 2 + a, p.width / 2 + z, o.Y1 - o.t + 1, o.Y1, l0, l1};
    case Side::West:
      return {o.X0, o.X0 + o.t - 1, p.height / 2 + a, p.height / 2 + z, l0, l1};
    case Side::East:
      break;
  }
  return {o.X1 - o.t + 1, o.X1, p.height / 2 + a, p.height / 2 + z, l0, l1};
}

std::shared_ptr<StackData> paintWalkIn(const WalkInPlan& plan, const std::string& id,
                                       bool withRoof) {
  // With its roof a building is as tall as what stands on the roof; without, it ends at its walls.
  constexpr int kMaxLayers = 256;
  VoxelBuilder b(plan.width, plan.height, plan.layerCount(withRoof));
  if (withRoof) b.growUpTo(kMaxLayers);
  const Outline o = outlineOf(plan);
  // Later steps paint over earlier ones, so the order matters. Windows need the walls, and doors
  // come after the wings and plan.outside so that neither can block an opening. Furniture follows
  // the doors and may therefore stand in or change anything built so far. Roofs come after the
  // furniture, and plan.rooftop last, on top of them.
  paintSlab(b, plan, o);
  paintWalls(b, plan, o);
  paintWindows(b, plan, o);
  paintInnerWalls(b, plan);
  Painter painter(b, plan, withRoof);
  for (const Rect& w : plan.wings) paintWing(painter, w);
  if (plan.outside) plan.outside(painter);
  paintDoors(b, plan);
  if (plan.furnish) plan.furnish(painter);
  if (withRoof) {
    painter.roof(plan.walls(), plan.roof, plan.roofLayers, plan.roofOverhang);
    for (const Rect& w : plan.wings) painter.roof(w, plan.roof, plan.roofLayers, plan.roofOverhang);
    if (plan.rooftop) plan.rooftop(painter);
  }
  b.trimTop(plan.layerCount(withRoof));
  auto stack = makeStack(id, plan.name, "building", b.toSlices());
  stack->roofStartLayer = plan.roofStartLayer();
  // Taken from buildingMeta so that the stack and its recipe list the same floors.
  stack->floors = buildingMeta(plan).floors;
  return stack;
}

// Works from the plan alone, without painting, so addBuildingModels can describe a building before
// its voxels exist.
ModelMetadata buildingMeta(const WalkInPlan& plan) {
  ModelMetadata meta;
  meta.category = "building";
  meta.collision = true;
  meta.roofStartLayer = plan.roofStartLayer();
  // A plan of one rectangle keeps the footprint rule: its porches, canopies and terraces count.
  if (!plan.wings.empty()) {
    meta.insideArea = insideArea(plan);
    meta.doorApproaches = doorApproaches(plan);
  }
  // Two storeys use a fixed split at layers 44 and 45; from three on, the ranges come from the
  // plan. A single storey leaves `floors` empty.
  if (plan.storeys == 2) {
    meta.floors = {{"Térreo", 0, 44}, {"Andar superior", 45, plan.wallLimit}};
  } else if (plan.storeys > 2) {
    static constexpr const char* kNames[] = {"Térreo", "Primeiro andar", "Segundo andar",
                                             "Terceiro andar"};
    // Each slab belongs to the storey standing on it, and the ground storey starts at layer 0 to
    // take in its own slab. Storeys from 4 up are named by number, as in "4º andar".
    for (int s = 0; s < plan.storeys; ++s) {
      meta.floors.push_back({s < 4 ? kNames[s] : std::to_string(s) + "º andar",
                             s == 0 ? 0 : plan.slabBase(s), plan.storeyCeiling(s)});
    }
  }
  return meta;
}

// Built once, on the first call, and kept until the program ends, so the returned reference stays
// valid. The order of the calls is the order of the recipes.
const std::vector<std::shared_ptr<const WalkInPlan>>& walkInPlans() {
  static const auto plans = [] {
    std::vector<std::shared_ptr<const WalkInPlan>> out;
    addCivicPlans(out);
    addShopPlans(out);
    addHousePlans(out);
    addLandmarkPlans(out);
    addWorksPlans(out);
    addPublicPlans(out);
    addOutpostPlans(out);
    addEstatePlans(out);
    return out;
  }();
  return plans;
}

}  // namespace tw::models::building

namespace tw::models {

void addBuildingModels(RecipeList& out) {
  using building::WalkInPlan;
  for (const std::shared_ptr<const WalkInPlan>& plan : building::walkInPlans()) {
    // A variant painted exactly like the base id shares its stack.
    const auto recipe = [&](std::string id, bool withRoof) {
      // With bareBase false the base id already has its roof, so "-roof" shares its stack and
      // "-interior" is painted separately; with bareBase true it is the other way round.
      const bool likeBase = id != plan->id && withRoof == !plan->bareBase;
      // The metadata is built now, the voxels only when the stored function is called. That
      // function holds its own reference to the plan and its own copy of the id, so it can outlive
      // this loop.
      out.push_back({id, building::buildingMeta(*plan),
                     [plan, id, withRoof] {
                       return std::shared_ptr<const StackData>(
                           building::paintWalkIn(*plan, id, withRoof));
                     },
                     likeBase ? plan->id : std::string(), std::pair(plan->width, plan->height)});
    };
    recipe(plan->id, !plan->bareBase);
    if (plan->roofVariant) recipe(plan->id + "-roof", true);
    if (plan->interiorVariant) recipe(plan->id + "-interior", false);
  }
  // Called after the loop, when the recipes added above are already in `out`.
  building::setEstateRadii(out);
}

}  // namespace tw::models
