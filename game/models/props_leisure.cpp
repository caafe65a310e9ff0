// Beach, pier, park and street-corner leisure props: umbrellas, loungers, gazebos, showers, carts,
// kiosks, fairground stalls, tables and the garden items of the property build catalogue.
#include <cmath>
#include <numbers>

#include "game/models/props.h"

namespace tw::models::props {
namespace {

// Holds the painters for the leisure models and the function that registers them. Each painter
// draws into a VoxelBuilder with x and y on the ground and z upwards, building its shape from
// boxes, wheels, beams and the shared helpers for posts, discs, cones and balls. Later strokes
// replace earlier ones, so bodies come first, then hollows, then trim and contents. Painters keep
// no state, and several take colours or a count so that one shape serves several entries.
// addLeisureProps ties each painter to an id, a display name and a model size; most coordinates
// are literal, so painter and size have to change together.
constexpr Rgba TEAL{46, 160, 160, 255};
constexpr Rgba CORAL{240, 120, 100, 255};
constexpr Rgba NAVY{40, 56, 100, 255};
constexpr Rgba SUNSET{244, 150, 60, 255};
constexpr Rgba CREAM{240, 230, 200, 255};
constexpr Rgba TOWEL_BLUE{70, 140, 220, 255};
constexpr Rgba PINK{236, 130, 170, 255};
constexpr Rgba NOZZLE{90, 94, 100, 255};

// A beach umbrella: pole and a canopy of alternating panels, optionally tilted along +x.
void umbrella(VoxelBuilder& vb, Rgba a, Rgba b, double tilt) {
  const double c = vb.width() / 2.0;
  // The pole foot stays at c while its top moves with the tilt, ending under the canopy centre:
  // tilt 0.4 shifts it 3.2 voxels along x. The repeated cast of c limits the beam to one y row.
  vb.beamXZ(c, 0, c + tilt * 8, 26, 0.6, static_cast<int>(c), static_cast<int>(c), WHITE);
  const double cx = c + tilt * 8;
  for (int z = 22; z <= 28; ++z) {
    // Seven discs shrink by 1.9 each, from radius 13 at z 22 to 1.6 at z 28, which gives the
    // canopy its slope.
    const double r = 13 - (z - 22) * 1.9;
    for (int y = 0; y < vb.height(); ++y) {
      for (int x = 0; x < vb.width(); ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - c;
        if (std::hypot(dx, dy) > r) continue;
        // Turns the angle round the pole into a sector number. Adding pi makes it non-negative and
        // the factor 4/pi cuts the circle into eight sectors of 45 degrees; odd sectors take
        // colour a, even ones b.
        const int panel =
            static_cast<int>((std::atan2(dy, dx) + std::numbers::pi) * 4 / std::numbers::pi);
        // Shears the disc instead of rotating it: with tilt 0.4, a voxel 12 to the +x side rises
        // by lround(1.2) = 1 and its opposite drops by 1. Tilt 0 leaves the discs flat.
        const int zt = z + static_cast<int>(std::lround(tilt * dx * 0.25));
        vb.set(x, y, zt, panel % 2 ? a : b);
      }
    }
  }
}

// Legs, seat and back are placed from the builder's size, but the back is always nine rows deep,
// so the flat seat stops at height - 11 to meet it.
void lounger(VoxelBuilder& vb, Rgba cushion) {
  for (int x : {1, vb.width() - 3})
    for (int y : {1, vb.height() - 3}) vb.box(x, x + 1, y, y + 1, 0, 2, WHITE);
  vb.box(0, vb.width() - 1, 0, vb.height() - 11, 3, 3, stripes(cushion, WHITE, 3, 'y'));
  for (int k = 0; k < 9; ++k) {
    // The back climbs one layer every two rows. In the 30-deep model it goes from z 3-4 at y 20 to
    // z 7-8 at y 28, the top of its nine layers; being two voxels thick, neighbouring steps
    // overlap and leave no gap.
    const int y = vb.height() - 10 + k;
    vb.box(0, vb.width() - 1, y, y, 3 + k / 2, 4 + k / 2, stripes(cushion, WHITE, 3, 'y'));
  }
}

// Uses literal coordinates for a 20 x 16 x 11 model: the chair fills x 1 to 10 with its back
// reaching z 10, and the cooler stands apart from x 13 to 19 with a white lid whatever its body
// colour.
void chairCooler(VoxelBuilder& vb, Rgba chair, Rgba cooler) {
  vb.box(1, 10, 2, 12, 3, 3, stripes(chair, WHITE, 2, 'y'));
  vb.box(1, 10, 12, 13, 4, 10, stripes(chair, WHITE, 2, 'y'));
  for (int x : {1, 10}) vb.box(x, x, 2, 13, 0, 2, STEEL);
  vb.box(13, 19, 4, 12, 0, 6, cooler);
  vb.box(13, 19, 4, 12, 7, 7, WHITE);
}

// The cloth is one layer at z 0, so the things lying on it start at z 1 and up; the ball is
// centred low enough to touch the cloth.
void towel(VoxelBuilder& vb, Rgba a, Rgba b) {
  vb.box(2, 17, 2, 29, 0, 0, stripes(a, b, 3, 'y'));
  ball(vb, 6, 6, 1.5, 2, CORAL);                    // a ball
  vb.box(13, 16, 22, 26, 1, 2, hexRgb("#3a3a3a"));  // a bag
  vb.box(10, 12, 8, 9, 1, 1, BLUE);                 // flip-flops
}

void gazebo(VoxelBuilder& vb, Rgba roof, Rgba trim) {
  const int n = vb.width() - 1;
  vb.box(0, n, 0, n, 0, 1, grain(WOOD, 0.08));
  for (int x : {1, n - 2})
    for (int y : {1, n - 2}) post(vb, x, y, 2, 23, WHITE, 2);
  for (int z = 24; z <= 31; ++z) {
    // Each roof layer steps in by two voxels per side. In the 40-wide model, z 25 spans 1 to 38
    // and z 31 spans 13 to 26, ending on the last of 32 layers. The first layer alone takes the
    // trim colour and reads as a valance.
    const int in = (z - 24) * 2;
    vb.box(in - 1, n - in + 1, in - 1, n - in + 1, z, z, z == 24 ? trim : roof);
  }
  vb.box(4, n - 4, 4, n - 4, 2, 4, CANVAS);  // a daybed under the roof
  vb.box(4, n - 4, 4, 6, 5, 7, trim);
}

void showerTower(VoxelBuilder& vb, int heads) {
  vb.box(0, vb.width() - 1, 0, vb.height() - 1, 0, 0, grain(WOOD, 0.1));
  for (int k = 0; k < heads; ++k) {
    // One head stands near the middle of the depth. Two heads in a 14-deep model stand at y 3 and
    // 3 + 6 = 9; a third would land at y 15, beyond that depth, so more heads need another
    // spacing.
    const int y = heads == 1 ? vb.height() / 2 - 1 : 3 + k * (vb.height() - 8);
    post(vb, 2, y, 1, 36, STEEL, 2);
    vb.box(2, 8, y, y + 1, 35, 36, STEEL);
    // The nozzle plate hangs two layers below the arm and is wider than it, covering y - 1 to y +
    // 2 around the two-voxel pipe.
    vb.box(7, 9, y - 1, y + 2, 33, 34, NOZZLE);
  }
}

// The block fills z 0 to 5, so the corner towers and the central cone start at z 6 on top of it.
// The flag voxel at z 17 uses the last of the 18 layers.
void sandcastle(VoxelBuilder& vb) {
  const Paint sand = grain(SAND, 0.08, 2);
  vb.box(2, 21, 2, 21, 0, 5, sand);
  for (int x : {3, 18})
    for (int y : {3, 18}) {
      cylinder(vb, x + 1.5, y + 1.5, 2.5, 6, 12, sand);
      // Unpacks a into a two by two grid, a % 2 for x and a / 2 for y. For the tower at x 3 the
      // battlements sit at x 4 and 6, with a gap between them.
      for (int a = 0; a < 4; ++a) vb.set(x + 1 + (a % 2) * 2, y + 1 + (a / 2) * 2, 13, sand);
    }
  cone(vb, 12, 12, 4, 1, 6, 16, sand);
  vb.set(12, 12, 17, RED);
  ring(vb, 12, 12, 11, 0, 0, Rgba{90, 160, 210, 220});  // the moat
}

// The tub starts at z 5 so that the wheels, centred at z 3 with radius 3, show beneath it while
// still touching the ground.
void iceCreamCart(VoxelBuilder& vb) {
  vb.box(2, 25, 3, 14, 5, 16, stripes(PINK, WHITE, 4, 'x'));
  vb.box(2, 25, 3, 14, 17, 17, WHITE);
  // The last number in the braces follows the outward side of each pair: 1 for the wheels at y 1-2
  // and 16 for those at y 15-16. Moving a wheel means changing it as well.
  for (int x : {4, 20}) vb.wheel(x + 2, 3, 3, 1, 2, {BLACK, BLACK, STEEL, STEEL, 1});
  for (int x : {4, 20}) vb.wheel(x + 2, 3, 3, 15, 16, {BLACK, BLACK, STEEL, STEEL, 16});
  post(vb, 13, 8, 18, 30, WHITE);
  cone(vb, 13.5, 8.5, 9, 2, 30, 34, stripes(PINK, WHITE, 1, 'z'));
  for (int k = 0; k < 3; ++k)
    ball(vb, 6 + k * 3, 8, 18.5, 1.3, k == 0 ? PINK : k == 1 ? CREAM : hexRgb("#7a4a2a"));
}

// Three posts make two bays. The bar at z 30 spans both, while the one at z 22 runs only from the
// middle post to the last, giving a high and a low station.
void pullupBars(VoxelBuilder& vb) {
  vb.box(0, vb.width() - 1, 0, vb.height() - 1, 0, 0, SAND);
  for (int x : {2, 16, 30}) post(vb, x, 6, 1, 30, BLUE, 2);
  vb.box(2, 31, 6, 7, 30, 30, STEEL);
  vb.box(16, 31, 6, 7, 22, 22, STEEL);
}

// The court's sand is the terrain's; the model is the lines, the two posts and the net across the
// middle (y = 70), where the collision boxes of the net and its post stand.
void volleyballCourt(VoxelBuilder& vb) {
  const int w = vb.width() - 1, h = vb.height() - 1;
  vb.box(0, w, 0, h, 0, 0, Paint::Fn([w, h](int x, int y, int) -> std::optional<Rgba> {
           // In the 84 x 140 model the lines fall at x 8 and 75 and at y 6 and 133. Voxels off the
           // lines get no colour, which leaves the ground to show through.
           const bool line = x == 8 || x == w - 8 || y == 6 || y == h - 6;
           return line ? std::optional<Rgba>(WHITE) : std::nullopt;
         }));
  for (int x : {3, w - 4}) post(vb, x, 69, 1, 31, WHITE, 2);
  vb.box(5, w - 5, 70, 70, 20, 31, Paint::Fn([](int x, int, int z) -> std::optional<Rgba> {
           if (z == 31 || z == 20) return WHITE;
           // Mesh between the two white tapes: one voxel in three is painted along diagonals, for
           // example x 6 with z 21 because 27 divides by 3, and the rest stay empty.
           return (x + z) % 3 == 0 ? std::optional<Rgba>(DARK) : std::nullopt;
         }));
}

void hammockPergola(VoxelBuilder& vb) {
  for (int x : {1, 41})
    for (int y : {1, 21}) post(vb, x, y, 0, 28, WOOD, 2);
  for (int x = 1; x <= 42; x += 4) vb.box(x, x, 0, 22, 29, 29, WOOD_DARK);
  vb.box(0, 43, 1, 2, 28, 28, WOOD_DARK);
  vb.box(0, 43, 21, 22, 28, 28, WOOD_DARK);
  for (int x = 4; x <= 39; ++x) {
    const double t = (x - 4) / 35.0;
    // Half a sine wave makes the cloth sag. It hangs at z 14 at both ends, x 4 and x 39, and dips
    // to z 6 in the middle.
    const int z = static_cast<int>(std::lround(14 - 8 * std::sin(t * std::numbers::pi)));
    vb.box(x, x, 8, 14, z, z, stripes(TEAL, CREAM, 2, 'y'));
  }
}

// A clinker-built rowing boat: planked hull, white gunwale, two thwarts and an oar.
void fishingBoat(VoxelBuilder& vb) {
  const auto halfWidth = [](int x) {
    // t runs from 0 at one end to 1 at the other, so the half width is about 0 at both ends and
    // nearly 8.5 amidships. The power 0.6 fills out the ends, giving a fuller hull than a plain
    // sine. The divisor 43 is the last x of the 44-long model.
    const double t = x / 43.0;
    return 8.5 * std::pow(std::sin(t * std::numbers::pi), 0.6);
  };
  for (int x = 0; x < 44; ++x) {
    for (int z = 0; z <= 7; ++z) {
      // The hull narrows by 0.45 per layer below the gunwale: amidships w is 8 at z 7 and 5 at z
      // 0. Near the ends it becomes negative low down and the layer is skipped, so the bow and
      // stern lift off the ground.
      const int w = static_cast<int>(std::lround(halfWidth(x) - (7 - z) * 0.45));
      if (w < 0) continue;
      const Paint hull = z == 7 ? Paint(WHITE) : z >= 5 ? Paint(BLUE) : grain(WOOD, 0.1);
      vb.box(x, x, 10 - w, 10 + w, z, z, hull);
      // Hollows the hull from z 2 up, keeping a two-layer floor and one voxel of planking on each
      // side. Rows with w under 2 stay solid because hardly any room is left inside them.
      if (z >= 2 && w >= 2) {
        for (int y = 10 - w + 1; y <= 10 + w - 1; ++y) vb.clear(x, y, z);
      }
    }
  }
  // Has to follow the hull loop, which would clear the seats away. At z 5 the hull has w = 7 here,
  // so y 3 to 17 reaches from one side to the other.
  vb.box(14, 16, 3, 17, 5, 5, WOOD_DARK);  // thwarts
  vb.box(27, 29, 3, 17, 5, 5, WOOD_DARK);
  vb.beamXY(18, 6, 30, 3, 0.5, 4, 4, WOOD);  // an oar
}

// Four posts carry the canopy at z 23. The curtains fill the two x ends from z 12 to 22, and their
// alpha of 170 lets the bed show through.
void cabanaDaybed(VoxelBuilder& vb) {
  vb.box(0, 39, 0, 31, 0, 1, grain(WOOD, 0.08));
  vb.box(4, 35, 4, 27, 2, 5, WHITE);
  vb.box(4, 35, 4, 7, 6, 10, CREAM);
  for (int x : {1, 37})
    for (int y : {1, 29}) post(vb, x, y, 2, 22, WOOD_DARK, 2);
  vb.box(0, 39, 0, 31, 23, 23, CANVAS);
  for (int x : {0, 39}) vb.box(x, x, 0, 31, 12, 22, Rgba{245, 245, 240, 170});  // curtains
}

void busShelter(VoxelBuilder& vb) {
  vb.box(0, 47, 0, 15, 0, 1, CONCRETE);
  for (int x : {1, 46}) post(vb, x, 1, 2, 30, STEEL);
  vb.box(1, 46, 1, 1, 4, 28, GLASS);
  vb.box(0, 47, 0, 15, 31, 32, STEEL);
  // Repaints the front edge of the steel roof, so it has to come after it.
  vb.box(0, 47, 14, 15, 31, 32, BLUE);
  vb.box(6, 40, 3, 6, 8, 8, WOOD);                  // seat
  vb.box(42, 46, 2, 2, 10, 26, hexRgb("#f0c040"));  // lit advert
}

void boxingRing(VoxelBuilder& vb) {
  vb.box(0, 59, 0, 59, 0, 7, DARK);
  vb.box(2, 57, 2, 57, 7, 7, hexRgb("#3a60b0"));
  // Corners with equal coordinates are red and the other two blue, so the same colours face each
  // other diagonally: (2, 2) with (56, 56), and (2, 56) with (56, 2).
  for (int x : {2, 56})
    for (int y : {2, 56}) post(vb, x, y, 8, 22, x == y ? RED : BLUE, 2);
  // The ropes run along the outer voxels of the two-wide posts, at 2 and 57, and stay below the
  // post tops at z 22.
  for (int z : {13, 17, 21}) {
    vb.box(2, 57, 2, 2, z, z, WHITE), vb.box(2, 57, 57, 57, z, z, WHITE);
    vb.box(2, 2, 2, 57, z, z, WHITE), vb.box(57, 57, 2, 57, z, z, WHITE);
  }
}

// The table top is z 10-11, resting on legs that end at z 9. Its white lines are worked out from
// the 32 x 20 size, and the net crosses at x 16, the middle of the length.
void pingPong(VoxelBuilder& vb) {
  for (int x : {4, 27})
    for (int y : {3, 16}) post(vb, x, y, 0, 9, CONCRETE_DARK, 2);
  vb.box(0, 31, 0, 19, 10, 11, Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
           return x == 0 || x == 31 || y == 0 || y == 19 || y == 10 ? WHITE : hexRgb("#2a6a4a");
         }));
  vb.box(16, 16, 0, 19, 12, 14, DARK);
}

void chessTables(VoxelBuilder& vb) {
  for (int k = 0; k < 2; ++k) {
    // The tables are centred at x 12 and 36, with stools nine voxels to either side. The outermost
    // stool ends at 45 + 2.5 = 47.5, just within the 48-wide model.
    const double cx = 12 + k * 24, cy = 12;
    cylinder(vb, cx, cy, 1.8, 0, 9, STONE);
    vb.box(static_cast<int>(cx) - 5, static_cast<int>(cx) + 4, static_cast<int>(cy) - 5,
           static_cast<int>(cy) + 4, 10, 10,
           Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
             // Adding x and y flips the colour at each step in either direction, so the squares
             // are one voxel each.
             return (x + y) % 2 ? BLACK : WHITE;
           }));
    for (double sx : {cx - 9, cx + 9}) cylinder(vb, sx, cy, 2.5, 0, 5, STONE_DARK);
  }
}

void sugarcaneStand(VoxelBuilder& vb) {
  vb.box(0, 35, 0, 17, 0, 13, grain(WOOD, 0.1));
  vb.box(0, 35, 0, 17, 14, 14, WOOD_DARK);
  // Centred at z 16 with radius 2, so the nuts rest on the counter top at z 14.
  for (int x = 3; x < 33; x += 5) ball(vb, x, 4, 16, 2, GREEN);  // coconuts
  for (int y = 8; y < 16; ++y)
    vb.box(2, 30, y, y, 15, 15, y % 2 ? hexRgb("#b8c070") : hexRgb("#90a050"));
  for (int x : {1, 33})
    for (int y : {1, 15}) post(vb, x, y, 15, 30, WOOD_DARK);
  // The roof narrows by one voxel per side and layer in x but keeps its full depth in y, which
  // makes a ridge along y: z 32 spans 0 to 35 and z 34 spans 2 to 33.
  for (int z = 31; z <= 34; ++z)
    vb.box(-1 + (z - 31), 36 - (z - 31), 0, 17, z, z, hexRgb("#c8a860"));
}

// Starts as a solid red block, hollows it from z 3 to 34, glazes three sides and only then places
// the phone, which the hollowing would otherwise remove. The side at x 0 stays red as the back
// wall.
void phoneBoothMailbox(VoxelBuilder& vb) {
  vb.box(0, 13, 0, 13, 0, 38, RED);
  for (int y = 1; y < 13; ++y)
    for (int x = 1; x < 13; ++x)
      for (int z = 3; z <= 34; ++z) vb.clear(x, y, z);
  for (int z = 3; z <= 34; ++z)
    for (int k = 1; k < 13; ++k) {
      // Leaves red bars where z is a multiple of 6 or k a multiple of 4, so panes are three voxels
      // wide: k 1-3, 5-7 and 9-11. One test serves the x 13 side and both y sides.
      if (z % 6 && k % 4) vb.set(13, k, z, GLASS), vb.set(k, 0, z, GLASS), vb.set(k, 13, z, GLASS);
    }
  vb.box(2, 4, 5, 8, 18, 24, DARK);  // the phone
  vb.box(0, 13, 0, 13, 35, 38, RED);
  vb.box(18, 25, 2, 9, 0, 16, RED);  // the mailbox
  vb.box(18, 25, 2, 9, 17, 17, shadeRgb(RED, 0.8));
  vb.box(25, 25, 4, 7, 12, 12, BLACK);
}

// The parasol stands on the counter at z 18. Six sausages are laid out from x 5 to 25 at a pitch
// of four, each three voxels wide with a gap of one.
void hotdogCart(VoxelBuilder& vb) {
  vb.box(2, 29, 2, 15, 6, 16, STEEL);
  vb.box(2, 29, 2, 15, 17, 17, hexRgb("#d8d8d8"));
  for (int x = 5; x < 27; x += 4) vb.box(x, x + 2, 6, 7, 18, 18, hexRgb("#c8783a"));
  vb.wheel(8, 4, 4, 0, 1, {BLACK, BLACK, STEEL, STEEL, 0});
  vb.wheel(8, 4, 4, 16, 17, {BLACK, BLACK, STEEL, STEEL, 17});
  post(vb, 16, 9, 18, 30, WHITE);
  for (int z = 30; z <= 33; ++z) {
    // Builds a square stepped pyramid: half widths 11, 8, 5 and 2 for z 30 to 33.
    const int r = 11 - (z - 30) * 3;
    vb.box(16 - r, 16 + r, 9 - r, 9 + r, z, z, stripes(YELLOW, RED, 3, 'x'));
  }
}

// The x 13 side is the front: screen and slot replace voxels of the cabinet face there, and the
// yellow band takes over its top four layers.
void atmKiosk(VoxelBuilder& vb) {
  vb.box(0, 13, 0, 17, 0, 32, hexRgb("#2c4a7a"));
  vb.box(13, 13, 3, 14, 16, 24, hexRgb("#7ad0f0"));
  vb.box(13, 13, 5, 12, 12, 13, DARK);
  vb.box(0, 13, 0, 17, 29, 32, YELLOW);
}

void bikeShare(VoxelBuilder& vb) {
  vb.box(0, 47, 0, 15, 0, 0, CONCRETE);
  vb.box(0, 3, 0, 15, 1, 24, TEAL);
  for (int k = 0; k < 4; ++k) {
    // Docks follow a pitch of ten, at x 9, 19, 29 and 39, clear of the terminal that fills x 0 to
    // 3.
    const int x = 9 + k * 10;
    vb.box(x, x + 1, 2, 3, 1, 8, STEEL);
    vb.wheel(x + 1, 4, 3.5, 6, 6, {BLACK, BLACK, STEEL, STEEL, 6});
    vb.wheel(x + 1, 4, 3.5, 12, 12, {BLACK, BLACK, STEEL, STEEL, 12});
    vb.box(x, x + 1, 6, 12, 7, 7, TEAL);
  }
}

// Each bin is nine voxels wide on a pitch of ten, which leaves a one-voxel gap. The lid is a
// darker shade of the bin's own colour, so changing the array recolours both.
void recyclingStation(VoxelBuilder& vb) {
  const Rgba bins[] = {BLUE, YELLOW, GREEN, RED};
  for (int k = 0; k < 4; ++k) {
    vb.box(k * 10, k * 10 + 8, 0, 11, 0, 16, bins[k]);
    vb.box(k * 10, k * 10 + 8, 0, 11, 17, 17, shadeRgb(bins[k], 0.75));
    vb.box(k * 10 + 3, k * 10 + 5, 11, 11, 13, 14, BLACK);
  }
}

// The counter is a solid block hollowed from z 4 up, leaving a front ledge and side walls two
// voxels thick. The back wall starts at z 12, on top of it.
void shootingGallery(VoxelBuilder& vb) {
  vb.box(0, 47, 0, 23, 0, 11, stripes(RED, CREAM, 4, 'x'));
  for (int x = 2; x <= 45; ++x)
    for (int y = 2; y <= 21; ++y)
      for (int z = 4; z <= 11; ++z) vb.clear(x, y, z);
  vb.box(0, 47, 0, 2, 12, 28, stripes(RED, CREAM, 4, 'x'));
  // The step of seven is odd, so x alternates between even and odd and the targets alternate
  // between white and yellow: 6 white, 13 yellow, 20 white.
  for (int x = 6; x < 44; x += 7) ball(vb, x, 3, 20, 2, x % 2 ? YELLOW : WHITE);
  for (int x : {0, 46}) post(vb, x, 21, 12, 28, WOOD, 2);
  for (int z = 29; z <= 31; ++z) vb.box(0, 47, 0, 23, z, z, stripes(RED, WHITE, 6, 'x'));
}

void popcornCart(VoxelBuilder& vb) {
  vb.box(2, 21, 2, 13, 4, 12, RED);
  vb.box(3, 20, 3, 12, 13, 24, Rgba{250, 250, 240, 150});
  // The case above is filled through, so the popcorn has to be painted after it to replace its
  // lower inside. It stays clear of the case walls, and the case's alpha of 150 lets it be seen.
  vb.box(5, 18, 4, 11, 13, 16, hexRgb("#f4e4a0"));
  vb.box(2, 21, 2, 13, 25, 27, RED);
  vb.wheel(6, 4, 3.5, 0, 1, {BLACK, BLACK, YELLOW, YELLOW, 0});
  vb.wheel(6, 4, 3.5, 14, 15, {BLACK, BLACK, YELLOW, YELLOW, 15});
  ball(vb, 19, 8, 30, 3.5, PINK);  // cotton candy
  post(vb, 19, 8, 28, 28, WHITE);
}

// The column ends at z 70 and the bell, centred at z 72 with radius 3, reaches z 75, the last of
// 76 layers. Making the column taller means moving the bell and raising the layer count.
void highStriker(VoxelBuilder& vb) {
  vb.box(0, 15, 0, 15, 0, 2, WOOD_DARK);
  post(vb, 7, 7, 3, 70, stripes(RED, WHITE, 6, 'z'), 2);
  ball(vb, 8, 8, 72, 3, YELLOW);
  vb.box(4, 11, 4, 11, 3, 4, DARK);
  vb.beamXY(2, 12, 13, 14, 0.6, 3, 3, WOOD);  // the mallet
  vb.box(12, 14, 12, 15, 3, 5, WOOD_DARK);
}

void photoBooth(VoxelBuilder& vb) {
  vb.box(0, 19, 0, 15, 0, 34, hexRgb("#3a2a5a"));
  vb.box(19, 19, 3, 12, 2, 30, hexRgb("#b03050"));  // curtain
  vb.box(0, 19, 0, 15, 35, 37, YELLOW);
  vb.box(8, 12, 0, 0, 20, 26, WHITE);
}

// Floor, rim, posts and ceiling follow the builder's size. Car positions are taken modulo n - 20
// and m - 20, so width and height must both exceed 21.
void bumperCars(VoxelBuilder& vb) {
  const int n = vb.width() - 1, m = vb.height() - 1;
  vb.box(0, n, 0, m, 0, 1, grain(hexRgb("#555a66"), 0.05));
  vb.box(0, n, 0, m, 2, 3, Paint::Fn([n, m](int x, int y, int) -> std::optional<Rgba> {
           const bool edge = x <= 1 || y <= 1 || x >= n - 1 || y >= m - 1;
           return edge ? std::optional<Rgba>(YELLOW) : std::nullopt;
         }));
  for (int x : {1, n - 2})
    for (int y : {1, m - 2}) post(vb, x, y, 4, 30, STEEL, 2);
  // A ceiling of four by four patches, every other one left open so the cars can be seen from
  // above.
  vb.box(0, n, 0, m, 31, 31, Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
           return (x / 4 + y / 4) % 2 ? std::optional<Rgba>(DARK) : std::nullopt;
         }));
  const Rgba cars[] = {RED, BLUE, YELLOW, GREEN, PINK};
  for (int k = 0; k < 5; ++k) {
    // Spreads the cars without a table. In the 80 x 64 arena they start at (10, 10), (33, 27),
    // (56, 44), (20, 18) and (43, 35), which do not overlap. The offset 10 and the reduced range
    // keep the 9 x 7 bodies inside the rim.
    const int x = 10 + (k * 23) % (n - 20), y = 10 + (k * 17) % (m - 20);
    vb.box(x, x + 8, y, y + 6, 2, 5, cars[k]);
    vb.box(x + 1, x + 7, y + 1, y + 5, 2, 2, BLACK);
    // The pick-up pole reaches z 30, right under the ceiling at z 31.
    post(vb, x + 2, y + 3, 6, 30, STEEL);
  }
}

void victorianLamp(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  cone(vb, c, c, 3, 1.5, 0, 6, BLACK);
  cylinder(vb, c, c, 1, 7, 40, BLACK);
  vb.box(static_cast<int>(c) - 6, static_cast<int>(c) + 5, static_cast<int>(c), static_cast<int>(c),
         40, 40, BLACK);
  for (double x : {c - 6, c, c + 5}) {
    // Adding 0.5 centres the globe on a voxel, not on its edge, so the cap set at the same x sits
    // in the middle. The globe tops out near 46.6 and the cap takes z 47, the last layer.
    ball(vb, x + 0.5, c + 0.5, 44, 2.6, LAMP_GLOW);
    vb.set(x, c, 47, BLACK);
  }
}

void smokerTrailer(VoxelBuilder& vb) {
  vb.beamXY(0, 10, 8, 10, 0.6, 4, 4, DARK);  // tow bar
  vb.box(8, 43, 3, 17, 4, 5, DARK);
  vb.wheel(30, 4, 4, 1, 2, {BLACK, BLACK, STEEL, STEEL, 1});
  vb.wheel(30, 4, 4, 18, 19, {BLACK, BLACK, STEEL, STEEL, 19});
  // Both callbacks return constants, so the barrel keeps one section from x 10 to 38. They take a
  // position, so a tapered barrel would only need other functions.
  vb.drumX(
      10, 38, 10, [](int) { return 12.0; }, [](int) { return 6.0; }, BLACK);
  post(vb, 39, 9, 6, 26, BLACK, 2);
  vb.box(10, 38, 10, 10, 12, 12, STEEL);
}

void picnicTable(VoxelBuilder& vb, bool umbrellaOn) {
  vb.box(4, 27, 7, 16, 10, 10, grain(WOOD, 0.1));
  for (int x : {6, 24}) vb.box(x, x + 1, 8, 15, 0, 9, WOOD_DARK);
  for (int y : {2, 20}) vb.box(4, 27, y, y + 1, 6, 6, WOOD);
  // Without the umbrella the table top at z 10 is the highest part, which is why that entry is
  // registered with just 11 layers. Anything added for both versions belongs above this return and
  // has to stay below z 11.
  if (!umbrellaOn) return;
  post(vb, 15, 11, 11, 30, WHITE);
  for (int z = 28; z <= 32; ++z)
    cylinder(vb, 16, 12, 13 - (z - 28) * 2.8, z, z, stripes(GREEN, WHITE, 4, 'x'));
}

void brickBbq(VoxelBuilder& vb) {
  const Paint brick = Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
    // Courses are three layers high with mortar at the bottom of each. Upright joints come every
    // six voxels and shift by two per course: x + y = 6 at z 1 but 4 at z 4. Using x + y makes
    // them show on all four sides.
    const bool mortar = z % 3 == 0 || (x + y + (z / 3) * 2) % 6 == 0;
    return mortar ? CREAM : hexRgb("#a4533a");
  });
  vb.box(0, 23, 0, 15, 0, 14, brick);
  for (int x = 3; x <= 20; ++x)
    for (int y = 3; y <= 12; ++y)
      for (int z = 11; z <= 14; ++z) vb.clear(x, y, z);
  // Laid after the fire pit is cleared, or the bars would be cut away with it. Every second x is
  // painted, leaving slots.
  for (int x = 3; x <= 20; x += 2) vb.box(x, x, 3, 12, 12, 12, DARK);
  vb.box(8, 15, 5, 10, 15, 30, brick);  // the chimney
}

}  // namespace

// Each entry lists id, display name, width, height, layers and painter; height is the y extent and
// layers the z extent. A lambda is needed where a painter takes extra arguments, the others are
// passed directly.
void addLeisureProps(RecipeList& out) {
  addProp(out, {"beach-umbrella", "Guarda-sol", 28, 28, 30,
                [](VoxelBuilder& vb) { umbrella(vb, RED, WHITE, 0); }});
  addProp(out, {"beach-umbrella-tilted", "Guarda-sol inclinado", 32, 28, 34,
                [](VoxelBuilder& vb) { umbrella(vb, TEAL, CREAM, 0.4); }});
  addProp(out, {"beach-umbrella-sunset", "Guarda-sol pôr do sol", 28, 28, 30,
                [](VoxelBuilder& vb) { umbrella(vb, SUNSET, CORAL, 0); }});
  addProp(out, {"beach-lounger", "Espreguiçadeira", 14, 30, 9,
                [](VoxelBuilder& vb) { lounger(vb, TOWEL_BLUE); }});
  addProp(out, {"beach-lounger-coral", "Espreguiçadeira coral", 14, 30, 9,
                [](VoxelBuilder& vb) { lounger(vb, CORAL); }});
  addProp(out, {"beach-chair-cooler", "Cadeira e caixa térmica", 20, 16, 11,
                [](VoxelBuilder& vb) { chairCooler(vb, TOWEL_BLUE, WHITE); }});
  addProp(out, {"beach-chair-cooler-red", "Cadeira e caixa térmica vermelha", 20, 16, 11,
                [](VoxelBuilder& vb) { chairCooler(vb, RED, RED); }});
  // The towels lie flat, so they switch collision off. The other entries here leave it unset and
  // get the family's default.
  addProp(out, {"beach-towel-accessories", "Toalha de praia", 20, 32, 4,
                [](VoxelBuilder& vb) { towel(vb, TOWEL_BLUE, WHITE); }, false});
  addProp(out, {"beach-towel-accessories-sunset", "Toalha pôr do sol", 20, 32, 4,
                [](VoxelBuilder& vb) { towel(vb, SUNSET, YELLOW); }, false});
  addProp(out, {"beach-gazebo-canopy", "Gazebo de praia", 40, 40, 32,
                [](VoxelBuilder& vb) { gazebo(vb, CANVAS, TEAL); }});
  addProp(out, {"beach-gazebo-navy", "Gazebo azul-marinho", 40, 40, 32,
                [](VoxelBuilder& vb) { gazebo(vb, NAVY, WHITE); }});
  addProp(out, {"beach-shower-tower", "Chuveiro de praia", 14, 14, 38,
                [](VoxelBuilder& vb) { showerTower(vb, 1); }});
  addProp(out, {"beach-shower-dual", "Chuveiro duplo", 20, 14, 38,
                [](VoxelBuilder& vb) { showerTower(vb, 2); }});
  addProp(out, {"beach-sandcastle", "Castelo de areia", 24, 24, 18, sandcastle});
  addProp(out, {"beach-ice-cream-cart", "Carrinho de sorvete", 28, 18, 35, iceCreamCart});
  addProp(out, {"beach-gym-pullup-bars", "Barras de exercício", 34, 14, 31, pullupBars});
  // The default radius is a fifth of the larger side, here 28, but it is capped at 6.
  addProp(out,
          {"beach-volleyball-court", "Quadra de vôlei de praia", 84, 140, 32, volleyballCourt});
  addProp(out, {"beach-hammock-pergola", "Pérgola com rede", 44, 24, 30, hammockPergola});
  addProp(out, {"beach-wooden-fishing-boat", "Barco de pesca", 44, 20, 9, fishingBoat});
  addProp(out, {"beach-vip-cabana-daybed", "Cabana VIP", 40, 32, 24, cabanaDaybed});
  addProp(out, {"urban-bus-stop-shelter", "Abrigo de ônibus", 48, 16, 33, busShelter});
  addProp(out, {"street-boxing-ring-arena", "Ringue de boxe", 60, 60, 23, boxingRing});
  addProp(out, {"park-pingpong-table", "Mesa de pingue-pongue", 32, 20, 15, pingPong});
  addProp(out, {"tropical-sugarcane-coconut-stand", "Barraca de caldo de cana", 38, 18, 35,
                sugarcaneStand});
  addProp(out, {"dudu-park-chess-tables", "Mesas de xadrez", 48, 24, 11, chessTables});
  addProp(out, {"dudu-phone-booth-mailbox", "Cabine telefônica", 28, 14, 39, phoneBoothMailbox});
  addProp(out, {"dudu-ny-hotdog-cart", "Carrinho de cachorro-quente", 32, 18, 34, hotdogCart});
  addProp(out, {"atm-banking-kiosk", "Caixa eletrônico", 14, 18, 33, atmKiosk});
  addProp(out, {"bike-share-station", "Estação de bicicletas", 48, 16, 25, bikeShare});
  addProp(out, {"urban-recycling-station", "Estação de reciclagem", 40, 12, 18, recyclingStation});
  addProp(out, {"pier-shooting-gallery", "Barraca de tiro ao alvo", 48, 24, 32, shootingGallery});
  addProp(out, {"pier-popcorn-cotton-cart", "Carrinho de pipoca", 24, 16, 34, popcornCart});
  addProp(out, {"pier-high-striker-hammer", "Martelo de força", 16, 16, 76, highStriker});
  addProp(out, {"pier-photo-booth", "Cabine de fotos", 20, 16, 38, photoBooth});
  addProp(out, {"pier-bumper-cars-arena", "Carrinhos de bate-bate", 80, 64, 32, bumperCars});
  addProp(out, {"pier-victorian-lamp-post", "Poste vitoriano", 16, 16, 48, victorianLamp});
  addProp(out, {"bbq-pit-smoker-trailer", "Reboque defumador", 44, 21, 27, smokerTrailer});
  addProp(out, {"picnic-table-umbrella", "Mesa de piquenique com guarda-sol", 32, 24, 33,
                [](VoxelBuilder& vb) { picnicTable(vb, true); }});
  addProp(out, {"picnic-table", "Mesa de piquenique", 32, 24, 11,
                [](VoxelBuilder& vb) { picnicTable(vb, false); }});
  addProp(out, {"brick-bbq", "Churrasqueira de alvenaria", 24, 16, 31, brickBbq});
}

}  // namespace tw::models::props
