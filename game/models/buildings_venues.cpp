// Venues and landmarks one does not walk into as rooms: the stadium with its seated stands, the
// soccer field, the cyber tower and silo, the car wash tunnel, the LED billboard tower and the
// wooden water tower. The city hall's short id shows the palace.
#include <algorithm>
#include <cmath>

#include "game/models/props.h"
#include "game/models/stadium_seats.h"

namespace tw::models::building {
namespace {

using props::cone;
using props::cylinder;
using props::LAMP_GLOW;
using props::NEON_CYAN;
using props::NEON_PINK;
using props::post;
using props::RED;
using props::ring;
using props::YELLOW;

constexpr Rgba TURF{74, 142, 58, 255};
constexpr Rgba TURF_LIGHT{88, 160, 68, 255};
constexpr Rgba LINE{240, 242, 236, 255};
constexpr Rgba NET{236, 236, 236, 140};

// The registration of the buildings in this file: 0.32 of the larger side, between 6 and 22.
ModelMetadata venueMeta(int width, int height, std::optional<int> scanDepth = {}) {
  ModelMetadata meta;
  meta.category = "building";
  meta.collision = true;
  meta.radius = std::max(6.0, std::min(22.0, std::max(width, height) * 0.32));
  meta.scanDepth = scanDepth;
  return meta;
}

void addVenue(RecipeList& out, std::string id, std::string name, int w, int h, int layers,
              ModelMetadata meta, std::function<void(VoxelBuilder&)> paint,
              std::optional<int> roofStart = {}) {
  out.push_back({id, std::move(meta),
                 [id, name = std::move(name), w, h, layers, paint = std::move(paint), roofStart] {
                   VoxelBuilder vb(w, h, layers);
                   paint(vb);
                   auto stack = makeStack(id, name, "building", vb.toSlices());
                   stack->roofStartLayer = roofStart;
                   return std::shared_ptr<const StackData>(std::move(stack));
                 }});
}

// ---- the pitch, shared by the stadium and the field ----

// Mown turf in stripes across the length, with the lines of a pitch whose goal lines lie at
// cx -/+ half and touchlines at cy -/+ side, painted into layers 0-1.
void pitch(VoxelBuilder& vb, int x0, int x1, int y0, int y1, int cx, int cy, int half, int side) {
  vb.box(x0, x1, y0, y1, 0, 1, Paint([=](int x, int y, int z) -> std::optional<Rgba> {
           const int dx = x - cx, dy = y - cy;
           const int ax = std::abs(dx), ay = std::abs(dy);
           if (z == 1) {
             const bool touch = (ay == side && ax <= half) || (ax == half && ay <= side);
             const bool middle = dx == 0 && ay <= side;
             const int r2 = dx * dx + dy * dy;
             const bool circle = r2 >= 34 * 34 && r2 <= 36 * 36;
             const int box = half - ax;  // depth into the pitch from the goal line
             const bool penalty = (box == 63 && ay <= 71) || (ay == 71 && box >= 0 && box <= 63);
             const bool goalArea = (box == 21 && ay <= 33) || (ay == 33 && box >= 0 && box <= 21);
             const bool spots = (box == 42 && ay <= 1) || r2 <= 2;
             if (touch || middle || circle || penalty || goalArea || spots) return LINE;
           }
           return ((x - x0) / 24) % 2 ? TURF : TURF_LIGHT;
         }));
}

// A goal on the goal line at `lineX`, its net reaching `depth` px behind it (negative: west).
void goal(VoxelBuilder& vb, int lineX, int depth, int cy) {
  const int back = lineX + depth;
  const int xa = std::min(lineX, back), xb = std::max(lineX, back);
  for (int y : {cy - 27, cy + 26}) vb.box(lineX, lineX, y, y + 1, 2, 17, WHITE);
  vb.box(lineX, lineX, cy - 27, cy + 27, 16, 17, WHITE);
  vb.box(xa, xb, cy - 27, cy - 27, 2, 15, NET);
  vb.box(xa, xb, cy + 27, cy + 27, 2, 15, NET);
  vb.box(back, back, cy - 27, cy + 27, 2, 15, NET);
  vb.box(xa, xb, cy - 27, cy + 27, 15, 15, NET);
}

// Advertising boards from layer 0 to 7, two px thick, in panels of alternating colours.
Paint boards(bool alongX) {
  return Paint([alongX](int x, int y, int z) -> std::optional<Rgba> {
    static constexpr Rgba kAds[] = {
        {30, 90, 170, 255}, {230, 230, 230, 255}, {200, 40, 50, 255}, {250, 200, 40, 255}};
    const int u = alongX ? x : y;
    if (z == 7) return WHITE;
    const Rgba base = kAds[(u / 24) % 4];
    return (z == 3 || z == 5) && u % 3 == 0 ? shadeRgb(base, 1.3) : base;
  });
}

// ---- the stadium ----

namespace sd = stadium;

// Canvas box of stand `s` over u in [ua, ub] and depth in [da, db].
void standBox(VoxelBuilder& vb, const sd::Stand& s, int ua, int ub, int da, int db, int z0, int z1,
              const Paint& p) {
  const sd::CanvasPoint a = s.at(ua, da), b = s.at(ub, db);
  vb.box(static_cast<int>(a.x), static_cast<int>(b.x), static_cast<int>(a.y), static_cast<int>(b.y),
         z0, z1, p);
}

void paintStand(VoxelBuilder& vb, const sd::Stand& s, Rgba chair) {
  const Rgba terrace = CONCRETE, riser = CONCRETE_DARK, step = hexRgb("#d8c25a");
  for (const sd::Segment& g : sd::segmentsOf(s)) {
    for (int k = 0; k < sd::kRows; ++k) {
      const int d0 = sd::kRowDepth * k, top = sd::rowFloorTop(k);
      standBox(vb, s, g.a, g.b, d0, d0 + sd::kRowDepth - 1, 0, top - 1, riser);
      standBox(vb, s, g.a, g.b, d0, d0 + sd::kRowDepth - 1, top, top, terrace);
      // Aisles climb in two steps per row through the chair band.
      for (int u = g.a; u <= g.b;) {
        if (!sd::inAisle(u, g.a, g.b)) {
          ++u;
          continue;
        }
        int v = u;
        while (v + 1 <= g.b && sd::inAisle(v + 1, g.a, g.b)) ++v;
        standBox(vb, s, u, v, d0 + sd::kLegroom, d0 + sd::kRowDepth - 1, top + 1, top + 2, step);
        u = v + 1;
      }
      // The chairs: a pan on a pedestal and a back, in the stand's colour.
      for (int u = g.a; u <= g.b; ++u) {
        if (sd::chairAt(u, g.a, g.b) != u) continue;
        const int pan = d0 + sd::kLegroom;
        standBox(vb, s, u + 2, u + 5, pan + 1, pan + 4, top + 1, top + 3, DARK);
        standBox(vb, s, u, u + sd::kSeatWidth - 1, pan, pan + 5, top + 4, top + 5, chair);
        standBox(vb, s, u, u + sd::kSeatWidth - 1, pan + 6, pan + 7, top + 1, top + 13,
                 shadeRgb(chair, 0.85));
      }
    }
  }
  // The back wall, with a white band along its top.
  standBox(vb, s, s.u0, s.u1, sd::kStandDepth, sd::kStandDepth + sd::kWallDepth - 1, 0,
           sd::kWallTop - 3, hexRgb("#b8433a"));
  standBox(vb, s, s.u0, s.u1, sd::kStandDepth, sd::kStandDepth + sd::kWallDepth - 1,
           sd::kWallTop - 2, sd::kWallTop, WHITE);
  // The canopy's columns on the wall every 52 px.
  for (int u = s.u0 + 20; u <= s.u1 - 4; u += 52) {
    standBox(vb, s, u, u + 2, sd::kStandDepth + 2, sd::kStandDepth + 4, sd::kWallTop + 1,
             sd::kCanopyZ - 1, STEEL);
  }
  if (!s.tunnel) return;
  // The players' tunnel under the stand: walls either side, a roof slab and the name above.
  const int u0 = sd::kTunnelU0, u1 = sd::kTunnelU1, deep = sd::kStandDepth + sd::kWallDepth;
  standBox(vb, s, u0, u1, 0, deep, 0, 3, CONCRETE_DARK);
  standBox(vb, s, u0 - 2, u0 - 1, 0, deep, 4, sd::kWallTop, CONCRETE);
  standBox(vb, s, u1 + 1, u1 + 2, 0, deep, 4, sd::kWallTop, CONCRETE);
  standBox(vb, s, u0, u1, 0, deep, 34, sd::kWallTop, CONCRETE);
  standBox(vb, s, u0, u1, 0, 1, 26, 33, hexRgb("#1f3a6b"));
  standBox(vb, s, u0 + 4, u1 - 4, 0, 0, 28, 31, Paint([](int x, int y, int) -> std::optional<Rgba> {
             return (x + y) % 3 ? WHITE : std::optional<Rgba>{};
           }));
}

void paintStadium(VoxelBuilder& vb) {
  const int W = sd::kWidth, H = sd::kHeight;
  const int cx = W / 2, cy = H / 2;
  // Corner blocks (stairs and offices) up to the wall top.
  for (int x : {0, sd::kRingX1 + 1}) {
    for (int y : {0, sd::kRingY1 + 1}) {
      const int x1 = x == 0 ? sd::kRingX0 - 1 : W - 1, y1 = y == 0 ? sd::kRingY0 - 1 : H - 1;
      vb.box(x, x1, y, y1, 0, sd::kWallTop - 3, hexRgb("#b8433a"));
      vb.box(x, x1, y, y1, sd::kWallTop - 2, sd::kWallTop, WHITE);
    }
  }
  // The concourse round the pitch and the pitch itself.
  vb.box(sd::kRingX0, sd::kRingX1, sd::kRingY0, sd::kRingY1, 0, 3, CONCRETE);
  pitch(vb, sd::kPitchX0, sd::kPitchX1, sd::kPitchY0, sd::kPitchY1, cx, cy, 200, 120);
  // The pitch lies below the concourse.
  for (int x = sd::kPitchX0; x <= sd::kPitchX1; ++x) {
    for (int y = sd::kPitchY0; y <= sd::kPitchY1; ++y) {
      vb.clear(x, y, 2);
      vb.clear(x, y, 3);
    }
  }
  goal(vb, cx - 200, -18, cy);
  goal(vb, cx + 200, 18, cy);
  // Boards round the pitch, open on the south side where the tunnel comes out.
  vb.box(sd::kPitchX0, sd::kPitchX1, sd::kPitchY0, sd::kPitchY0 + 1, 0, 7, boards(true));
  vb.box(sd::kPitchX0, sd::kTunnelU0 - 1, sd::kPitchY1 - 1, sd::kPitchY1, 0, 7, boards(true));
  vb.box(sd::kTunnelU1 + 1, sd::kPitchX1, sd::kPitchY1 - 1, sd::kPitchY1, 0, 7, boards(true));
  vb.box(sd::kPitchX0, sd::kPitchX0 + 1, sd::kPitchY0, sd::kPitchY1, 0, 7, boards(false));
  vb.box(sd::kPitchX1 - 1, sd::kPitchX1, sd::kPitchY0, sd::kPitchY1, 0, 7, boards(false));
  // The stands: home colours south and north, visitors west, the press east.
  const Rgba chairs[] = {hexRgb("#2f5fb3"), hexRgb("#2f5fb3"), hexRgb("#d13b3b"),
                         hexRgb("#e8c33a")};
  for (size_t i = 0; i < sd::kStands.size(); ++i) paintStand(vb, sd::kStands[i], chairs[i]);
  // The canopy over the stands and corners, its inner edge a white fascia with floodlights.
  const int roof = sd::kCanopyZ;
  const auto overStands = [&](int x, int y) {
    return x < sd::kRingX0 || x > sd::kRingX1 || y < sd::kRingY0 || y > sd::kRingY1;
  };
  vb.box(0, W - 1, 0, H - 1, roof, roof + 1, Paint([&](int x, int y, int z) -> std::optional<Rgba> {
           if (!overStands(x, y)) return std::nullopt;
           if (z == roof) return STEEL;
           return (x / 12 + y / 12) % 2 ? hexRgb("#e9ecef") : hexRgb("#d5dbe0");
         }));
  vb.box(0, W - 1, 0, H - 1, roof + 2, roof + 2,
         Paint([&](int x, int y, int) -> std::optional<Rgba> {
           const bool fascia = overStands(x, y) && (x >= sd::kRingX0 - 3 && x <= sd::kRingX1 + 3 &&
                                                    y >= sd::kRingY0 - 3 && y <= sd::kRingY1 + 3);
           if (!fascia) return std::nullopt;
           return (x + y) % 16 < 3 ? LAMP_GLOW : WHITE;
         }));
  // The scoreboard on the north canopy's edge, facing the pitch.
  vb.box(cx - 40, cx + 40, sd::kRingY0 - 6, sd::kRingY0 - 4, roof, roof + 2, DARK);
  vb.box(cx - 36, cx + 36, sd::kRingY0 - 4, sd::kRingY0 - 4, roof + 1, roof + 2,
         Paint([](int x, int, int z) -> std::optional<Rgba> {
           return (x / 3 + z) % 3 == 0 ? Rgba{255, 190, 60, 255} : Rgba{30, 200, 90, 255};
         }));
  // Floodlight masts on the four corners, their lamp banks on the canopy.
  for (int x : {40, W - 44}) {
    for (int y : {40, H - 44}) {
      vb.box(x, x + 3, y, y + 3, sd::kWallTop + 1, roof - 1, STEEL);
      vb.box(x - 6, x + 9, y - 6, y + 9, roof + 2, roof + 2, Paint([](int a, int b, int) {
               return std::optional<Rgba>((a + b) % 2 ? LAMP_GLOW : STEEL);
             }));
    }
  }
}

// ---- the soccer field ----

void paintField(VoxelBuilder& vb) {
  const int W = vb.width(), H = vb.height();
  const int cx = W / 2, cy = H / 2;  // the field frame: x = cx + lx, y = cy + lz
  const auto X = [cx](int lx) { return cx + lx; };
  const auto Y = [cy](int lz) { return cy + lz; };
  pitch(vb, X(-228), X(228), Y(-128), Y(128), cx, cy, 200, 114);
  goal(vb, X(-200), -18, cy);
  goal(vb, X(200), 18, cy);
  // Boards: north with the dugout gaps, south with the entrance, and both ends.
  const int nz = Y(-127), sz = Y(125);
  vb.box(X(-228), X(-123), nz, nz + 1, 0, 7, boards(true));
  vb.box(X(-97), X(97), nz, nz + 1, 0, 7, boards(true));
  vb.box(X(123), X(228), nz, nz + 1, 0, 7, boards(true));
  vb.box(X(-228), X(-23), sz, sz + 1, 0, 7, boards(true));
  vb.box(X(23), X(228), sz, sz + 1, 0, 7, boards(true));
  vb.box(X(-227), X(-226), Y(-128), Y(128), 0, 7, boards(false));
  vb.box(X(226), X(227), Y(-128), Y(128), 0, 7, boards(false));
  // Dugouts north of the pitch: back wall, side walls, the bench and a clear roof on top.
  for (int side : {-1, 1}) {
    const int a = side < 0 ? -160 : 60, b = side < 0 ? -60 : 160;
    vb.box(X(a), X(b), Y(-152), Y(-151), 0, 20, hexRgb("#3a4a5a"));
    vb.box(X(a), X(a + 1), Y(-152), Y(-128), 0, 20, hexRgb("#3a4a5a"));
    vb.box(X(b - 1), X(b), Y(-152), Y(-128), 0, 20, hexRgb("#3a4a5a"));
    vb.box(X(a + 3), X(b - 3), Y(-150), Y(-137), 0, 5, CONCRETE);
    vb.box(X(a + 3), X(b - 3), Y(-150), Y(-142), 6, 7, side < 0 ? hexRgb("#2f5fb3") : RED);
    vb.box(X(a), X(b), Y(-152), Y(-126), 21, 22, Rgba{190, 220, 235, 170});
    vb.box(X(a), X(b), Y(-127), Y(-126), 19, 22, WHITE);
  }
  // Bleachers south of the pitch: four steps rising away from it, with a rail on the top one.
  for (int side : {-1, 1}) {
    const int a = side < 0 ? -210 : 35, b = side < 0 ? -35 : 210;
    for (int k = 0; k < 4; ++k) {
      const int z0 = 128 + k * 7, top = 3 + k * 4;
      vb.box(X(a), X(b), Y(z0), Y(154), 0, top - 1, CONCRETE_DARK);
      vb.box(X(a), X(b), Y(z0), Y(z0 + 3), top, top, hexRgb("#d8d2c4"));
      vb.box(X(a), X(b), Y(z0 + 4), Y(std::min(154, z0 + 6)), top, top + 1,
             side < 0 ? hexRgb("#2f5fb3") : RED);
    }
    vb.box(X(a), X(b), Y(154), Y(154), 15, 22, STEEL);
  }
  // Floodlight poles at the corners, their heads turned to the pitch.
  for (int lx : {-231, 228}) {
    for (int lz : {-158, 155}) {
      vb.box(X(lx), X(lx + 2), Y(lz), Y(lz + 2), 0, 36, STEEL);
      vb.box(X(lx) - 3, X(lx) + 5, Y(lz) - 1, Y(lz) + 3, 37, 39,
             Paint([](int a, int, int z) -> std::optional<Rgba> {
               return z == 38 && a % 2 ? LAMP_GLOW : DARK;
             }));
    }
  }
}

// ---- towers, silos and the car wash ----

// A neon-trimmed glass tower on a podium, with a holographic crown.
void paintCyberBuilding(VoxelBuilder& vb) {
  const int n = vb.width() - 1, top = vb.layers() - 1;
  const Rgba body = hexRgb("#1c2233"), glass = Rgba{70, 120, 200, 200};
  vb.box(2, n - 2, 2, n - 2, 0, 3, hexRgb("#2a3046"));
  vb.box(6, n - 6, 6, n - 6, 4, 13, body);
  vb.box(44, 66, n - 6, n - 6, 4, 12, NEON_CYAN);  // the lit entrance
  vb.box(12, n - 12, 12, n - 12, 14, top - 10, Paint([=](int x, int y, int z) {
           const bool edge = x == 12 || x == n - 12 || y == 12 || y == n - 12;
           const bool corner = (x <= 14 || x >= n - 14) && (y <= 14 || y >= n - 14);
           if (corner) return std::optional<Rgba>(body);
           if (!edge) return std::optional<Rgba>(body);
           if (z % 6 == 0) return std::optional<Rgba>(z % 12 == 0 ? NEON_PINK : NEON_CYAN);
           return std::optional<Rgba>((x + y) % 7 == 0 ? body : glass);
         }));
  vb.box(8, n - 8, 8, n - 8, 13, 13, NEON_CYAN);
  // The crown: stepped setbacks, an antenna and a ring of light.
  vb.box(18, n - 18, 18, n - 18, top - 9, top - 6, body);
  vb.box(18, n - 18, 18, n - 18, top - 5, top - 5, NEON_PINK);
  vb.box(28, n - 28, 28, n - 28, top - 4, top - 2, body);
  post(vb, n / 2, n / 2, top - 2, top, NEON_CYAN, 2);
}

void paintCyberSilo(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  const int top = vb.layers() - 1;
  const Rgba steel = hexRgb("#6a7284"), dark = hexRgb("#2a3040");
  cylinder(vb, c, c, c - 2, 0, 3, dark);
  cylinder(vb, c, c, c - 5, 4, top - 12, Paint([=](int x, int y, int z) -> std::optional<Rgba> {
             if (z % 14 == 0) return NEON_CYAN;
             const double a = std::atan2(y - c, x - c);
             return static_cast<int>((a + 4) * 8) % 3 == 0 ? shadeRgb(steel, 0.8) : steel;
           }));
  cone(vb, c, c, c - 5, 4, top - 11, top - 2, dark);
  ring(vb, c, c, c - 4, top - 12, top - 12, NEON_PINK);
  post(vb, static_cast<int>(c), static_cast<int>(c), top - 2, top, NEON_PINK);
  // A service ladder and a loading hatch on the south side.
  vb.box(static_cast<int>(c) - 1, static_cast<int>(c) + 1, vb.height() - 6, vb.height() - 5, 4,
         top - 12, DARK);
  vb.box(static_cast<int>(c) - 8, static_cast<int>(c) + 8, vb.height() - 7, vb.height() - 5, 0, 14,
         hexRgb("#3a4258"));
}

// A drive-through tunnel along x: open ends, brushes either side, a gantry and a roof of
// translucent panels above a car's height.
void paintCarwash(VoxelBuilder& vb) {
  const int n = vb.width() - 1, m = vb.height() - 1;
  const Rgba blue = hexRgb("#2a7fc1"), panel = Rgba{190, 225, 245, 170};
  vb.box(0, n, 0, m, 0, 0, CONCRETE_DARK);
  vb.box(0, n, 14, m - 14, 0, 0, Paint([](int x, int, int) -> std::optional<Rgba> {
           return x % 6 < 1 ? DARK : hexRgb("#5a6068");  // the drain grating
         }));
  vb.box(8, n - 8, 14, 15, 1, 1, YELLOW);
  vb.box(8, n - 8, m - 15, m - 14, 1, 1, YELLOW);
  // Side walls with windows, the roof from layer 30 up.
  for (int y : {0, m - 3}) {
    vb.box(0, n, y, y + 3, 1, 29, Paint([=](int x, int, int z) -> std::optional<Rgba> {
             if (z >= 12 && z <= 22 && x % 24 > 4 && x % 24 < 20) return GLASS;
             return z < 6 ? hexRgb("#1d4f7a") : blue;
           }));
  }
  vb.box(0, n, 0, m, 30, 31, panel);
  vb.box(0, n, 0, m, 32, 32, Paint([=](int x, int y, int) -> std::optional<Rgba> {
           return x == 0 || x == n || y == 0 || y == m || x % 20 == 0 ? WHITE
                                                                      : std::optional<Rgba>{};
         }));
  // Rotating brushes and the drying gantry inside.
  for (int x : {n / 3, n / 2}) {
    for (int y : {7, m - 7}) {
      cylinder(vb, x, y, 3.5, 2, 26, Paint([](int, int, int z) -> std::optional<Rgba> {
                 return z % 3 == 0 ? hexRgb("#f06292") : hexRgb("#4fc3f7");
               }));
    }
  }
  vb.box(2 * n / 3, 2 * n / 3 + 2, 4, m - 4, 27, 29, STEEL);
  // The sign over the entrance, at the east end.
  vb.box(n - 1, n, 4, m - 4, 33, 40, blue);
  vb.box(n, n, 8, m - 8, 35, 38, Paint([](int, int y, int z) -> std::optional<Rgba> {
           return (y + z) % 3 ? WHITE : std::optional<Rgba>{};
         }));
}

// A steel lattice mast with a double-sided LED screen across x at the top.
void paintBillboard(VoxelBuilder& vb) {
  const int n = vb.width() - 1, m = vb.height() - 1, top = vb.layers() - 1;
  const int cx = n / 2, cy = m / 2;
  vb.box(cx - 6, cx + 6, cy - 6, cy + 6, 0, 2, CONCRETE);
  for (int dx : {-3, 2}) {
    for (int dy : {-3, 2}) post(vb, cx + dx, cy + dy, 3, top - 30, STEEL);
  }
  for (int z = 6; z < top - 30; z += 6) vb.box(cx - 3, cx + 3, cy - 3, cy + 3, z, z, STEEL);
  vb.box(1, n - 1, cy - 2, cy + 2, top - 31, top - 30, DARK);  // the catwalk
  vb.box(0, n, cy - 1, cy + 1, top - 29, top, DARK);
  const auto screen = [=](int x, int, int z) -> std::optional<Rgba> {
    const int u = x - 2, v = z - (top - 27);
    if (u < 0 || x > n - 2 || v < 0 || z > top - 2) return std::nullopt;
    // "DUDU" in big blocks over a gradient: one letter per quarter.
    const int letter = u * 4 / (n - 3), lu = u % ((n - 3) / 4), w = (n - 3) / 4;
    const bool d = letter % 2 == 0;  // D, U, D, U
    const bool bars = d ? (v < 9 || v > 18) && lu < w - 6 : v < 10;
    const bool right = lu > w - 7 && (!d || (v >= 9 && v <= 18));
    const bool stroke = lu > 2 && lu < w - 2 && v > 5 && v < 22 && (lu < 6 || bars || right);
    if (stroke) return WHITE;
    return Rgba{static_cast<uint8_t>(200 - v * 4), static_cast<uint8_t>(40 + u % 60),
                static_cast<uint8_t>(120 + v * 4), 255};
  };
  vb.box(0, n, cy - 2, cy - 2, top - 29, top, Paint(screen));
  vb.box(0, n, cy + 2, cy + 2, top - 29, top, Paint(screen));
}

// A rooftop water tank of wooden staves and hoops on a steel stand, with its ladder.
void paintWaterTower(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  const int top = vb.layers() - 1;
  for (int dx : {-9, 8}) {
    for (int dy : {-9, 8})
      post(vb, static_cast<int>(c) + dx, static_cast<int>(c) + dy, 0, 20, hexRgb("#3a3a40"), 2);
  }
  vb.box(static_cast<int>(c) - 12, static_cast<int>(c) + 12, static_cast<int>(c) - 12,
         static_cast<int>(c) + 12, 21, 22, WOOD_DARK);
  cylinder(vb, c, c, 14, 23, top - 12, Paint([=](int x, int y, int z) -> std::optional<Rgba> {
             if (z % 8 == 3) return hexRgb("#3a3a40");  // hoops
             const double a = std::atan2(y - c, x - c);
             return static_cast<int>((a + 4) * 9) % 2 ? WOOD : hexRgb("#9c6b45");
           }));
  cone(vb, c, c, 15, 1, top - 11, top, hexRgb("#6b4a32"));
  vb.box(static_cast<int>(c) + 14, static_cast<int>(c) + 15, static_cast<int>(c) - 1,
         static_cast<int>(c) + 1, 0, top - 12, Paint([](int, int, int z) -> std::optional<Rgba> {
           return z % 3 == 0 ? STEEL : std::optional<Rgba>{};
         }));
}

}  // namespace

}  // namespace tw::models::building

namespace tw::models {

void addVenueModels(RecipeList& out) {
  using namespace building;
  namespace sd = stadium;
  // The stadium: its seats are the shared table's, its canopy the roof hidden from inside.
  ModelMetadata stadiumMeta = venueMeta(sd::kWidth, sd::kHeight, 50);
  stadiumMeta.radius = 200;
  stadiumMeta.roofStartLayer = sd::kCanopyZ;
  addVenue(out, "soccer-stadium", "Estádio Municipal", sd::kWidth, sd::kHeight, sd::kLayerCount,
           stadiumMeta, paintStadium, sd::kCanopyZ);
  ModelMetadata fieldMeta = venueMeta(464, 320);
  fieldMeta.radius = 140;
  addVenue(out, "soccer-field", "Campo de Futebol", 464, 320, 40, fieldMeta, paintField);
  addVenue(out, "cyber-building", "Torre Cyber", 110, 110, 90, venueMeta(110, 110),
           paintCyberBuilding);
  addVenue(out, "cyber-silo", "Silo Cyber", 48, 48, 80, venueMeta(48, 48), paintCyberSilo);
  addVenue(out, "auto-carwash-tunnel-bay", "Lava-Rápido Túnel", 120, 56, 41, venueMeta(120, 56, 28),
           paintCarwash);
  addVenue(out, "dudu-led-billboard-tower", "Painel de LED Dudu", 72, 20, 90, venueMeta(72, 20, 28),
           paintBillboard);
  addVenue(out, "rooftop-wooden-water-tower", "Caixa-d'Água de Madeira", 40, 40, 60,
           venueMeta(40, 40, 24), paintWaterTower);
  // The city hall's short id is the two-storey palace itself.
  for (const auto& plan : walkInPlans()) {
    if (plan->id != "dudu-hall-palace") continue;
    ModelMetadata meta = buildingMeta(*plan);
    meta.radius = 110;
    meta.scanDepth = 90;
    out.push_back({"dudu-hall", meta,
                   [plan] {
                     return std::shared_ptr<const StackData>(
                         paintWalkIn(*plan, "dudu-hall", !plan->bareBase));
                   },
                   plan->id});
  }
}

}  // namespace tw::models
