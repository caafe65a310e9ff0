// Landmarks seen from afar: the three-storey hospital with the helipad on its roof, and the casino
// with its gold-lit hall and the diamond on top.
#include <cmath>

#include "game/models/building_fixtures.h"
#include "game/models/buildings.h"

namespace tw::models::building {
namespace {

namespace fx = fixtures;

int ri(double v) {
  return static_cast<int>(v);
}

// A hospital bed along x with a drip stand and a curtain rail on its west side.
void wardBed(Painter& q, int x, int z0, int z1, int floor, Rgba blanket) {
  q.bed(x, x + 18, z0, z1, floor, WHITE, blanket);
  q.box(x + 20, x + 20, z0, z0, floor, floor + 18, STEEL);
  q.box(x + 19, x + 21, z0, z0, floor + 16, floor + 18, Rgba{190, 225, 235, 255});
  q.box(x - 4, x - 4, z0 - 2, z1 + 2, floor + 6, floor + 26, Rgba{168, 214, 206, 255});
}

std::shared_ptr<const WalkInPlan> hospital() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "central-hospital";
  p->name = "Hospital Central";
  p->width = 200;
  p->height = 200;
  p->x0 = -96, p->x1 = 96, p->z0 = -92, p->z1 = 68;
  p->storeys = 3;
  p->wallLimit = 136;
  p->roofLayers = 6;
  p->colours = {hexRgb("#f2f4f5"), hexRgb("#5e7f8a"), hexRgb("#2a9d8f"), hexRgb("#e8eef0"),
                hexRgb("#d5e0e3"), hexRgb("#9aa6ab"), hexRgb("#4a5a62"), hexRgb("#fbfcfc")};
  p->windowSill = 10, p->windowTop = 32, p->windowWidth = 10, p->windowSpacing = 20;
  // The main entrance, the emergency entrance under the canopy, and the service door.
  p->doors = {{Side::South, 0, 30, 36}, {Side::South, 62, 28, 34}, {Side::West, -40, 16, 32}};
  p->innerWalls = {// Ground floor: lobby (south-west), emergency (east), offices (north-west).
                   {30, -89, 30, 65, {{-40, 16}, {30, 20}}},
                   {-93, -30, 30, -30, {{-20, 18}, {10, 16}}},
                   // First floor: wards either side of a corridor.
                   {-60, -12, 93, -12, {{-30, 14}, {10, 14}, {50, 14}}, 1},
                   {-60, 14, 93, 14, {{-30, 14}, {10, 14}, {50, 14}}, 1},
                   // Second floor: two theatres north of the corridor.
                   {-60, -20, 93, -20, {{0, 16}, {60, 16}}, 2},
                   {20, -89, 20, -20, {}, 2}};
  p->furnish = [](Painter& q) {
    const WalkInPlan& plan = q.plan();
    const int f0 = plan.storeyFloor(0), f1 = plan.storeyFloor(1), f2 = plan.storeyFloor(2);
    const Rgba teal = hexRgb("#2a9d8f"), mint = hexRgb("#a8d6ce"), seat = hexRgb("#3d7ea6");
    // Stairs in the north-west corner, one flight per storey.
    q.stair(-92, -88, -82, hexRgb("#c9d3d6"), 0);
    q.stair(-92, -80, -74, hexRgb("#c9d3d6"), 1);
    // Lobby: the reception desk, rows of seats, plants and a floor stripe to the emergency wing.
    q.counter(-30, 6, 20, 25, f0, teal, WHITE, 13);
    q.desk(-24, -12, 26, 30, f0, WHITE, true);
    for (int z : {36, 48}) {
      for (int x = -86; x <= -46; x += 5) q.chair(x, z, f0, seat);
    }
    q.plant(-88, 62, f0);
    q.plant(20, 62, f0);
    q.box(-6, 6, 28, 64, f0 - 1, f0 - 1, hexRgb("#2a9d8f"));
    // Offices north of the lobby.
    for (int x : {-80, -45, -10}) {
      q.desk(x, x + 18, -60, -56, f0, WOOD, true);
      q.chair(x + 9, -52, f0, seat);
      q.shelf(x, x + 18, -35, -33, f0, WHITE, 22, x);
    }
    // Emergency: beds behind curtains along the east wall, the triage desk by the door.
    for (int z = -80; z <= 20; z += 25) wardBed(q, 66, z, z + 9, f0, mint);
    q.counter(36, 56, 36, 40, f0, WHITE, teal, 13);
    q.box(40, 52, 56, 64, f0, f0 + 6, STEEL);  // a stretcher by the emergency door
    // First floor: wards north and south of the corridor, the nurses' station in it.
    for (int x = -50; x <= 70; x += 30) {
      wardBed(q, x, -80, -70, f1, x % 60 == 0 ? mint : hexRgb("#f4a6a6"));
      wardBed(q, x, 46, 56, f1, x % 60 == 0 ? hexRgb("#f4a6a6") : mint);
    }
    q.counter(-40, -14, -6, 6, f1, teal, WHITE, 12);
    for (int x : {-88, -72}) q.table(x, 30, 10, 8, f1, WHITE);
    // Second floor: two operating theatres with their lamps, recovery beds to the south.
    for (int x : {-20, 56}) {
      q.box(x - 10, x + 10, -58, -50, f2, f2 + 10, STEEL);
      q.box(x - 9, x + 9, -57, -51, f2 + 11, f2 + 11, hexRgb("#7fc8c0"));
      q.box(x - 1, x + 1, -55, -53, f2 + 12, 134, DARK);
      q.box(x - 5, x + 5, -58, -50, f2 + 30, f2 + 31, Rgba{250, 250, 215, 255});
      q.box(x + 14, x + 18, -70, -62, f2, f2 + 18, hexRgb("#4a5a62"));  // monitors
    }
    for (int x = -50; x <= 70; x += 30) wardBed(q, x, 40, 50, f2, mint);
  };
  p->outside = [](Painter& q) {
    // Steps at the main door, the emergency canopy on two pillars, the red cross and the sign.
    q.box(-24, 24, 69, 74, 0, 2, CONCRETE);
    q.box(-24, 24, 75, 79, 0, 1, CONCRETE_DARK);
    q.box(44, 80, 69, 98, 0, 0, CONCRETE_DARK);
    for (int x : {46, 78}) q.box(x, x + 2, 94, 96, 1, 38, STEEL);
    q.box(42, 82, 69, 98, 39, 41, Paint([](int, int y, int) -> std::optional<Rgba> {
            return y % 6 < 3 ? hexRgb("#e63946") : WHITE;
          }));
    const Rgba red = hexRgb("#e63946");
    q.box(-14, 14, 69, 69, 112, 118, red);
    q.box(-4, 4, 69, 69, 102, 128, red);
    q.sign(Side::South, 0, 70, 80, 86, hexRgb("#2a9d8f"), WHITE);
    q.sign(Side::South, 62, 40, 43, 47, red, WHITE);
  };
  p->rooftop = [](Painter& q) {
    // The helipad: a dark disc with a white ring and H, lights at the rim, and the stair house.
    const int base = q.plan().roofStartLayer() + 2;
    VoxelBuilder& b = q.voxels();
    const int cx = q.mx(-10), cy = q.my(-12);
    for (int y = cy - 40; y <= cy + 40; ++y) {
      for (int x = cx - 40; x <= cx + 40; ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 > 38 * 38) continue;
        const bool ring = d2 >= 33 * 33 && d2 <= 35 * 35;
        b.set(x, y, base, ring ? WHITE : hexRgb("#3a4046"));
      }
    }
    q.box(-24, -19, -32, 8, base, base, WHITE);
    q.box(-1, 4, -32, 8, base, base, WHITE);
    q.box(-19, -1, -15, -9, base, base, WHITE);
    for (int k = 0; k < 8; ++k) {
      const double a = k * 3.14159265 / 4;
      const int x = -10 + static_cast<int>(std::lround(37 * std::cos(a)));
      const int z = -12 + static_cast<int>(std::lround(37 * std::sin(a)));
      q.box(x, x, z, z, base, base + 1, Rgba{255, 210, 60, 255});
    }
    q.box(-92, -70, -88, -72, base, base + 12, hexRgb("#d5e0e3"));  // stair house
    q.box(60, 84, 30, 54, base, base + 6, STEEL);                   // air handlers
  };
  return p;
}

std::shared_ptr<const WalkInPlan> casino() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "diamond-palace-casino";
  p->name = "Diamond Palace Casino";
  p->width = 240;
  p->height = 256;
  const auto& hall = fx::kCasinoHall;
  p->x0 = ri(hall.x0) - 2, p->x1 = ri(hall.x1) + 2, p->z0 = ri(hall.z0) - 2, p->z1 = ri(hall.z1);
  p->roofLayers = 6;
  p->colours = {hexRgb("#3b1f4a"), hexRgb("#1f1026"), hexRgb("#d4af37"), hexRgb("#7a1f2b"),
                hexRgb("#5c1520"), hexRgb("#2b2233"), hexRgb("#d4af37"), hexRgb("#4a2a5a")};
  p->windows = false;
  p->doors = {{Side::South, 0, 40, 36}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba felt = hexRgb("#1f7a4a"), gold = hexRgb("#d4af37");
    // Slot machines in rows on the west side, lit screens facing the aisles.
    for (int z = -80; z <= 40; z += 24) {
      for (int x = -106; x <= -50; x += 8) {
        q.box(x, x + 5, z, z + 5, f, f + 14, hexRgb("#6a2c91"));
        q.box(x + 1, x + 4, z + 6, z + 6, f + 7, f + 12,
              (x / 8 + z / 24) % 2 ? hexRgb("#ffd166") : hexRgb("#06d6a0"));
        q.box(x, x + 5, z, z + 5, f + 15, f + 16, gold);
      }
    }
    // Card tables with chairs round them in the middle of the hall.
    for (int z : {-60, -20, 20}) {
      for (int x : {-24, 14}) {
        q.box(x - 10, x + 10, z - 6, z + 6, f, f + 7, WOOD_DARK);
        q.box(x - 10, x + 10, z - 6, z + 6, f + 8, f + 8, felt);
        q.box(x - 11, x + 11, z - 7, z + 7, f + 8, f + 8,
              Paint([=, &q](int mx, int my, int) -> std::optional<Rgba> {
                const int lx = mx - q.mx(0), lz = my - q.my(0);
                if (lx > x - 11 && lx < x + 11 && lz > z - 7 && lz < z + 7) return std::nullopt;
                return gold;
              }));
        for (int dx : {-6, 0, 6}) q.chair(x + dx, z + 11, f, hexRgb("#7a1f2b"));
      }
    }
    // Two roulette tables on the east side: a wheel in a wooden bowl beside the layout.
    VoxelBuilder& b = q.voxels();
    for (int z : {-60, -10}) {
      q.box(50, 86, z - 8, z + 8, f, f + 7, WOOD_DARK);
      q.box(50, 86, z - 8, z + 8, f + 8, f + 8, felt);
      const int cx = q.mx(58), cy = q.my(z);
      for (int y = cy - 7; y <= cy + 7; ++y) {
        for (int x = cx - 7; x <= cx + 7; ++x) {
          const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (d2 > 49) continue;
          const bool red = ((x + y) / 2) % 2 == 0;
          b.set(x, y, f + 9, d2 <= 4 ? gold : (red ? hexRgb("#c1121f") : DARK));
        }
      }
    }
    // The bar along the east wall, the cashier's cage against the north wall.
    q.counter(96, 104, 10, 70, f, hexRgb("#2b2233"), gold, 13);
    q.shelf(108, 112, 10, 70, f, WOOD_DARK, 26, 5);
    for (int z = 16; z <= 64; z += 12) q.chair(91, z, f, hexRgb("#7a1f2b"));
    q.counter(-30, 30, -90, -84, f, hexRgb("#2b2233"), gold, 13);
    for (int x = -30; x <= 30; x += 4) q.box(x, x, -84, -84, f + 13, f + 30, gold);
    // A red carpet from the door to the tables, chandeliers over the hall.
    q.rug(-14, 14, 30, 77, f, hexRgb("#b3001b"), gold);
    for (int x : {-60, 0, 60}) {
      for (int z : {-50, 10}) {
        q.box(x, x, z, z, 36, 44, gold);
        q.box(x - 4, x + 4, z - 4, z + 4, 33, 35, Rgba{255, 236, 170, 255});
      }
    }
  };
  p->outside = [](Painter& q) {
    const Rgba gold = hexRgb("#d4af37");
    const auto& entrance = fx::kCasinoEntrance;
    // The entrance: carpet and steps down to the street, a canopy on four gold pillars.
    q.box(ri(entrance.x0), ri(entrance.x1), 81, ri(entrance.z1), 0, 0, hexRgb("#2b2233"));
    q.box(-16, 16, 81, ri(entrance.z1), 1, 1, hexRgb("#b3001b"));
    for (int x : {ri(entrance.x0) + 2, -24, 22, ri(entrance.x1) - 4}) {
      q.box(x, x + 2, 110, 112, 1, 34, gold);
    }
    q.box(ri(entrance.x0), ri(entrance.x1), 83, 114, 35, 37, hexRgb("#3b1f4a"));
    q.box(ri(entrance.x0), ri(entrance.x1), 114, 114, 35, 37, gold);
    // Gold pilasters along the front and the neon name over the door.
    for (int x = -110; x <= 110; x += 20) {
      if (std::abs(x) < 30) continue;
      q.box(x, x + 3, 81, 82, 0, 44, gold);
    }
    q.sign(Side::South, 0, 90, 39, 44, hexRgb("#1f1026"), hexRgb("#ff4fd8"));
    for (int x : {-110, 110}) q.box(x - 2, x + 2, 83, 87, 0, 2, CONCRETE);
  };
  p->rooftop = [](Painter& q) {
    // The diamond: a cut stone of cyan glass on a gold plinth, lit edges.
    const int base = q.plan().roofStartLayer() + 2;
    q.box(-34, 34, -42, 26, base, base + 2, hexRgb("#d4af37"));
    VoxelBuilder& b = q.voxels();
    const int cx = q.mx(0), cy = q.my(-8);
    const int crown = base + 3, girdle = crown + 12;
    for (int l = crown;; ++l) {
      const int r = l <= girdle ? 6 + (l - crown) * 30 / 12 : 36 - (l - girdle) * 2;
      if (r <= 0) break;
      for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
          const int d = std::abs(x - cx) + std::abs(y - cy);
          if (d > r) continue;
          const bool edge = d >= r - 1 || x == cx || y == cy;
          b.set(x, y, l, edge ? Rgba{210, 250, 255, 255} : Rgba{90, 200, 235, 220});
        }
      }
    }
  };
  p->roofLayers = 36;
  return p;
}

}  // namespace

void addLandmarkPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(hospital());
  out.push_back(casino());
}

}  // namespace tw::models::building
