// Street furniture and the props the city's systems name: lamps, signals, stops, bins, benches,
// barriers, the barrier gate's poses, the military wall pieces, pickups, arcade cabinets, the
// steaming manhole and the wind turbine.
#include <cmath>
#include <numbers>

#include "game/models/props.h"

namespace tw::models::props {
namespace {

// Draws the street models and registers them, from lamps and bins to walls, pickups, trees and two
// animated props. Where models share a form, one parameterised painter does the work and thin
// wrappers or lambdas supply colours, position, height, pose or open sides. Painters draw bodies
// first and then cut, fill or trim them, as later strokes replace earlier ones. Irregular detail
// such as rubble, petals and leaves comes from hashNoise on voxel coordinates instead of stored
// state. addStreetProps hands everything to addProp or addAnimatedProp, giving a collision flag or
// radius where the defaults do not suit; sizes given there must match the painters' literal
// coordinates.
constexpr Rgba POLE{70, 74, 80, 255};
constexpr Rgba POLE_LIGHT{104, 110, 118, 255};
constexpr Rgba BIN_GREEN{54, 96, 70, 255};

// A lamp post: a dark pole, an arm along +x and a glowing head; `heads` 2 adds an arm along -x.
void lampPost(VoxelBuilder& vb, int height, int heads) {
  const int cx = vb.width() / 2, cy = vb.height() / 2;
  cylinder(vb, cx, cy, 2.2, 0, 2, POLE);
  // Side 2 starting at cx - 1 puts the pole on both sides of the centre line, and it stops at
  // height - 2, where the arm begins.
  post(vb, cx - 1, cy - 1, 3, height - 2, POLE, 2);
  for (int k = 0; k < heads; ++k) {
    const int dir = k == 0 ? 1 : -1;
    // The arm stops two voxels short of the edge because the head extends past it. With width 28,
    // end is 26 or 2, and the head fills 24 to 27 or 0 to 3, exactly up to the model's sides.
    const int end = cx + dir * (vb.width() / 2 - 2);
    // For the second arm end is smaller than cx, so min and max put the box limits in ascending
    // order.
    vb.box(std::min(cx, end), std::max(cx, end), cy - 1, cy, height - 2, height - 1, POLE);
    vb.box(end - 2, end + 1, cy - 2, cy + 1, height - 4, height - 3, LAMP_GLOW);
    vb.box(end - 2, end + 1, cy - 2, cy + 1, height - 2, height - 1, POLE_LIGHT);
  }
}

// Height 56 means the top voxels are at z 55. This value, the one in avenueLamp and the registered
// layer counts have to move together.
void streetLamp(VoxelBuilder& vb) {
  lampPost(vb, 56, 1);
}
void avenueLamp(VoxelBuilder& vb) {
  lampPost(vb, 64, 2);
}

void trafficLight(VoxelBuilder& vb) {
  post(vb, 3, 5, 0, 50, POLE, 2);
  vb.box(4, 13, 5, 6, 48, 49, POLE);   // arm over the lane
  vb.box(10, 14, 4, 7, 34, 47, DARK);  // signal head
  const Rgba lights[] = {RED, YELLOW, GREEN};
  // The lamps sit on y 3, one voxel in front of the head, and step down by four: red at z 44-45,
  // yellow at 40-41, green at 36-37.
  for (int i = 0; i < 3; ++i) vb.box(11, 13, 3, 3, 44 - 4 * i, 45 - 4 * i, lights[i]);
  vb.box(2, 5, 4, 8, 0, 1, CONCRETE_DARK);
}

void busStop(VoxelBuilder& vb) {
  post(vb, 5, 3, 0, 28, POLE_LIGHT, 2);
  vb.box(2, 9, 3, 4, 27, 34, BLUE);
  // The white panel is on y 2, a voxel in front of the blue plate, so it shows from that side
  // only.
  vb.box(3, 8, 2, 2, 29, 32, WHITE);
}

void taxiStop(VoxelBuilder& vb) {
  post(vb, 2, 5, 0, 24, POLE_LIGHT, 2);
  vb.box(1, 14, 4, 7, 22, 29, YELLOW);
  vb.box(3, 12, 3, 3, 24, 27, BLACK);
  vb.box(16, 22, 3, 9, 0, 1, CONCRETE);  // the waiting kerb
}

// Takes its centre as an argument so that it can stand alone in a 10 x 10 model or share one with
// the bin. The side outlets are the widest part, from cx - 4 to cx + 3, and the cap ends at z 11.
void hydrant(VoxelBuilder& vb, int cx, int cy) {
  cylinder(vb, cx, cy, 2.6, 0, 1, RED);
  cylinder(vb, cx, cy, 2, 2, 9, RED);
  vb.box(cx - 4, cx + 3, cy - 1, cy, 5, 6, shadeRgb(RED, 0.8));
  cone(vb, cx, cy, 2, 0.8, 10, 11, shadeRgb(RED, 1.1));
}

// The rim is the widest part, radius 4.4, which still fits a 10 x 10 model when centred on (5, 5).
void trashCan(VoxelBuilder& vb, int cx, int cy) {
  cylinder(vb, cx, cy, 4, 0, 11, stripes(BIN_GREEN, shadeRgb(BIN_GREEN, 0.85), 3, 'z'));
  cylinder(vb, cx, cy, 4.4, 12, 12, DARK);
  // Same layer as the rim and painted after it, leaving a dark ring round a black opening.
  cylinder(vb, cx, cy, 2.5, 12, 12, BLACK);
}

// With these centres the hydrant's outlet ends at x 8 and the bin's rim starts at 14 - 4.4 = 9.6,
// so the two stay apart.
void hydrantTrash(VoxelBuilder& vb) {
  hydrant(vb, 5, 6);
  trashCan(vb, 14, 6);
}

// The ball's centre is at z 3 but its radius is 4, so the bag meets the ground with a broad base
// instead of a point. The cone above is the tied neck.
void trashBag(VoxelBuilder& vb) {
  ball(vb, 5, 5, 3, 4, grain(BLACK, 0.12, 1));
  cone(vb, 5, 5, 1.2, 0.6, 6, 8, BLACK);
}

// A solid block is hollowed to walls and floor one voxel thick, then filled up to z 9; filling
// before the clearing loop would lose the contents. The body starts at z 1 to make room for the
// castors.
void dumpster(VoxelBuilder& vb) {
  vb.box(1, 30, 1, 16, 1, 14, grain(BIN_GREEN, 0.08));
  for (int y = 2; y <= 15; ++y)
    for (int x = 2; x <= 29; ++x)
      for (int z = 2; z <= 14; ++z) vb.clear(x, y, z);
  vb.box(2, 29, 2, 15, 2, 9, grain(DARK, 0.2, 4));             // what is inside
  vb.box(1, 30, 1, 4, 15, 16, shadeRgb(BIN_GREEN, 0.8));       // the lid, thrown open
  for (int x : {3, 27}) vb.box(x, x + 1, 0, 17, 0, 0, BLACK);  // castors
}

// A builder's skip: sloped ends, full of rubble and offcuts.
void constructionSkip(VoxelBuilder& vb) {
  for (int z = 0; z <= 15; ++z) {
    // Integer division gives a step every three layers: the ends are set in by 5 at z 0, by 4 at z
    // 1 to 3, and by 0 from z 13 up.
    const int in = (15 - z) / 3;
    vb.box(in, 39 - in, 0, 19, z, z, z == 15 ? shadeRgb(YELLOW, 0.8) : YELLOW);
    // Each layer is hollowed right after it is painted, with the same inset, so the end walls stay
    // one voxel thick along the slope. Layers 0 and 1 remain as the floor.
    if (z >= 2)
      for (int y = 1; y <= 18; ++y)
        for (int x = in + 1; x <= 38 - in; ++x) vb.clear(x, y, z);
  }
  for (int y = 2; y <= 17; ++y)
    for (int x = 4; x <= 35; ++x) {
      // One hash per column decides both its height, 4 to 9, and its material, so a column has a
      // single colour. For h = 9 the top is 4 + 3 = 7 and, as 9 divides by 3 but not by 7, it is
      // concrete.
      const uint32_t h = hashNoise(x, y, 21);
      const int top = 4 + static_cast<int>(h % 6);
      for (int z = 2; z <= top; ++z) vb.set(x, y, z, h % 7 == 0 ? WOOD : h % 3 ? STONE : CONCRETE);
    }
}

// Slats and legs follow the builder's width and height, while the heights above ground are fixed:
// seat at z 6, back up to z 13, which needs 14 layers.
void bench(VoxelBuilder& vb, Rgba slat, Rgba frame) {
  const int w = vb.width() - 1;
  for (int x : {2, w - 3}) vb.box(x, x + 1, 2, vb.height() - 3, 0, 6, frame);
  for (int y = 3; y <= vb.height() - 4; y += 2) vb.box(1, w - 1, y, y, 6, 6, slat);
  for (int z = 9; z <= 13; z += 2) vb.box(1, w - 1, 2, 2, z, z, slat);  // backrest
  // Frame uprights cross the back slats, so they are painted after them. In the 28-wide bench x %
  // 9 == 2 picks x 2, 11 and 20; other voxels get no colour and keep the slats.
  vb.box(2, w - 2, 2, 2, 7, 13, Paint::Fn([frame](int x, int, int) -> std::optional<Rgba> {
           return x % 9 == 2 ? std::optional<Rgba>(frame) : std::nullopt;
         }));
}

void parkBench(VoxelBuilder& vb) {
  bench(vb, WOOD, POLE);
}
void streetBench(VoxelBuilder& vb) {
  bench(vb, shadeRgb(WOOD, 1.15), DARK);
}

void flowerBed(VoxelBuilder& vb) {
  vb.box(0, vb.width() - 1, 0, vb.height() - 1, 0, 3, grain(STONE, 0.06));
  // Replaces the top stone layer except for its outer voxel, which remains as a kerb round the
  // soil.
  vb.box(1, vb.width() - 2, 1, vb.height() - 2, 3, 3, grain(hexRgb("#5b4030"), 0.1));
  const Rgba petals[] = {RED, YELLOW, hexRgb("#e070b0"), WHITE, hexRgb("#9a5cd0")};
  for (int y = 2; y < vb.height() - 2; ++y) {
    for (int x = 2; x < vb.width() - 2; ++x) {
      // One hash settles a cell: multiples of 3 stay bare, the rest get a leaf, and multiples of 4
      // among them a petal too. The colour uses bits from the eighth up so that it does not simply
      // follow those tests; the 5 is the number of petal colours. h = 4 gives a leaf with a red
      // petal.
      const uint32_t h = hashNoise(x, y, 7);
      if (h % 3 == 0) continue;
      vb.set(x, y, 4, LEAF);
      if (h % 4 == 0) vb.set(x, y, 5, petals[(h >> 8) % 5]);
    }
  }
}

void plantedBox(VoxelBuilder& vb, Rgba box) {
  vb.box(0, vb.width() - 1, 0, vb.height() - 1, 0, 7, grain(box, 0.08));
  // About one cell in five stays empty. The others get a single leaf voxel at z 8, 9 or 10, so the
  // box needs 11 layers. Different salts for presence and height keep the two choices apart.
  for (int y = 1; y < vb.height() - 1; ++y)
    for (int x = 1; x < vb.width() - 1; ++x)
      if (hashNoise(x, y, 3) % 5) vb.set(x, y, 8 + hashNoise(x, y, 4) % 3, LEAF);
}

void planterBox(VoxelBuilder& vb) {
  plantedBox(vb, hexRgb("#8a8276"));
}

void teakBenchPlanter(VoxelBuilder& vb) {
  VoxelBuilder& b = vb;
  b.box(0, 11, 0, b.height() - 1, 0, 9, grain(hexRgb("#8a8276"), 0.08));
  // Leaves land on z 10 to 13, the last of 14 layers, and stay off the planter's outer edge.
  for (int y = 1; y < b.height() - 1; ++y)
    for (int x = 1; x < 11; ++x)
      if (hashNoise(x, y, 5) % 4) b.set(x, y, 10 + hashNoise(x, y, 6) % 4, LEAF);
  // The slats start at x 12, against the planter, which carries that end; the wooden leg below
  // holds the other.
  for (int y = 2; y < b.height() - 2; y += 2) b.box(12, b.width() - 1, y, y, 6, 6, WOOD);
  b.box(b.width() - 2, b.width() - 1, 2, b.height() - 3, 0, 5, WOOD_DARK);
}

void stoneFountain(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  cylinder(vb, c, c, 20, 0, 5, grain(STONE, 0.07));
  // Water replaces the stone inside radius 18 from z 3 to 5, which leaves a rim about two voxels
  // wide and a solid floor. The upper bowl works the same way, so in both the stone has to come
  // first.
  cylinder(vb, c, c, 18, 3, 5, WATER);
  cylinder(vb, c, c, 3, 6, 14, STONE_DARK);
  cylinder(vb, c, c, 8, 15, 16, grain(STONE, 0.07));
  cylinder(vb, c, c, 6.5, 16, 16, WATER);
  cylinder(vb, c, c, 1.5, 17, 22, STONE);
  ball(vb, c, c, 24, 2.5, Rgba{190, 225, 245, 180});
}

void roadBarrier(VoxelBuilder& vb) {
  for (int x : {2, vb.width() - 4}) vb.box(x, x + 1, 2, 5, 0, 9, WHITE);
  vb.box(0, vb.width() - 1, 3, 4, 6, 9, stripes(RED, WHITE, 4, 'x'));
  vb.box(1, 4, 1, 6, 0, 0, DARK);
  vb.box(vb.width() - 5, vb.width() - 2, 1, 6, 0, 0, DARK);
}

void concreteBarrier(VoxelBuilder& vb) {
  for (int z = 0; z < 12; ++z) {
    // Steps the profile in as it rises: in the 8-deep model it is 8 voxels wide up to z 2, 6 at z
    // 3-4 and 4 above.
    const int inset = z < 3 ? 0 : z < 5 ? 1 : 2;
    vb.box(0, vb.width() - 1, inset, vb.height() - 1 - inset, z, z, grain(CONCRETE, 0.05));
  }
  // The literal y 2 to 5 is the top face of an 8-deep barrier with inset 2; another depth needs
  // other numbers.
  vb.box(0, vb.width() - 1, 2, 5, 11, 11, stripes(YELLOW, BLACK, 4, 'x'));
}

void trafficCone(VoxelBuilder& vb) {
  vb.box(0, 7, 0, 7, 0, 0, ORANGE);
  cone(vb, 4, 4, 3, 0.7, 1, 9, stripes(ORANGE, WHITE, 3, 'z'));
}

// The width sets all three dimensions, so the model has to be a cube, as both 14 x 14 x 14 entries
// are. The loop covers the four sides with the band colour, and the last box puts wood back on top
// inside a one-voxel edge.
void crate(VoxelBuilder& vb, Rgba wood, Rgba band) {
  const int n = vb.width() - 1;
  vb.box(0, n, 0, n, 0, n, grain(wood, 0.1));
  for (int k : {0, n}) {
    vb.box(k, k, 0, n, 0, n, band);
    vb.box(0, n, k, k, 0, n, band);
  }
  vb.box(1, n - 1, 1, n - 1, n, n, grain(wood, 0.12, 2));
}

void woodenCrate(VoxelBuilder& vb) {
  crate(vb, WOOD, WOOD_DARK);
}

void cyberCrate(VoxelBuilder& vb) {
  crate(vb, hexRgb("#2a2f3c"), hexRgb("#3b4254"));
  // Runs through the whole crate, so the strip appears on both x sides. The 13s here and below are
  // the last index of the 14-voxel cube.
  vb.box(0, 13, 6, 7, 3, 10, NEON_CYAN);
  vb.box(6, 7, 0, 13, 13, 13, NEON_PINK);
}

void shippingContainer(VoxelBuilder& vb) {
  const Rgba body = hexRgb("#b5472e");
  vb.box(0, 79, 0, 31, 0, 33, Paint::Fn([body](int x, int y, int z) -> std::optional<Rgba> {
           // Using x + y puts a rib on every fourth voxel of the long sides and of the ends alike.
           // The roof layer, z 33, is slightly lighter between ribs.
           const bool rib = (x + y) % 4 == 0;
           return rib ? shadeRgb(body, 0.82) : shadeRgb(body, z == 33 ? 1.05 : 1.0);
         }));
  vb.box(0, 1, 0, 31, 0, 33, shadeRgb(body, 0.7));  // doors
  vb.box(0, 0, 10, 10, 4, 30, STEEL);
  vb.box(0, 0, 21, 21, 4, 30, STEEL);
  // Corner posts come last, as they cover the edges of the doors and walls.
  for (int x : {0, 78})
    for (int y : {0, 30}) vb.box(x, x + 1, y, y + 1, 0, 33, DARK);
}

void oilDrums(VoxelBuilder& vb) {
  const Rgba colours[] = {BLUE, RED, hexRgb("#4d6b3a"), BLUE};
  // Centres are nine apart while two radii add up to 8.4, so the drums do not merge. The last one
  // is off the grid by half a voxel, which breaks the regular look.
  const double at[][2] = {{5, 5}, {14, 5}, {5, 14}, {14.5, 14.5}};
  for (int i = 0; i < 4; ++i) {
    cylinder(vb, at[i][0], at[i][1], 4.2, 0, 13, colours[i]);
    ring(vb, at[i][0], at[i][1], 4.2, 4, 4, shadeRgb(colours[i], 0.7));
    ring(vb, at[i][0], at[i][1], 4.2, 9, 9, shadeRgb(colours[i], 0.7));
    // A cap on the first free layer above the drum, off its centre.
    vb.set(at[i][0] + 1.5, at[i][1] - 1.5, 14, DARK);
  }
}

void jerryCansPallet(VoxelBuilder& vb) {
  vb.box(0, 19, 0, 19, 0, 2, WOOD);
  for (int y = 3; y < 19; y += 6)
    for (int x = 0; x < 20; ++x) vb.clear(x, y, 1);  // gaps between the boards
  for (int i = 0; i < 6; ++i) {
    // Lays the cans out three to a row and two rows deep: x 1, 7, 13 and y 2, 11. Each is 5 x 7
    // voxels, so gaps remain between them.
    const int x = 1 + (i % 3) * 6, y = 2 + (i / 3) * 9;
    // With three cans to a row, odd and even i also alternate between rows, giving a checkerboard
    // of the two tones.
    vb.box(x, x + 4, y, y + 6, 3, 11, i % 2 ? OLIVE : OLIVE_DARK);
    vb.box(x + 1, x + 3, y + 1, y + 1, 12, 12, BLACK);
  }
}

// The barrier gate: the mechanism cabinet on its kerb island, the arm hinged on the cabinet and
// the catch post. `raise` 0 is lowered, 1 raised.
void barrierGate(VoxelBuilder& vb, double raise) {
  vb.box(5, 21, 5, 27, 0, 1, grain(CONCRETE, 0.06));
  vb.box(9, 19, 8, 24, 2, 19, stripes(WHITE, YELLOW, 4, 'z'));
  vb.box(9, 19, 8, 24, 20, 20, DARK);
  vb.box(67, 74, 11, 21, 0, 1, CONCRETE);
  vb.box(69, 72, 14, 18, 2, 13, stripes(RED, WHITE, 3, 'z'));
  vb.box(68, 73, 13, 19, 14, 14, DARK);
  // The factor 0.96 stops the raised arm at 86.4 degrees, leaning slightly outwards. Its tip then
  // reaches about z 66, which is why the gate needs 68 layers.
  const double a = raise * std::numbers::pi / 2 * 0.96;
  const double hx = 20, hz = 16, len = 50;
  const Paint arm = Paint::Fn([hx](int x, int, int z) -> std::optional<Rgba> {
    // Bands depend on the distance from the hinge, so they turn with the arm instead of staying
    // fixed to an axis. Distance 7 gives 7 / 5 = 1, red; distance 12 gives 2, white. The literal
    // 16 must equal hz.
    return static_cast<int>(std::hypot(x - hx, z - 16)) / 5 % 2 ? RED : WHITE;
  });
  vb.beamXZ(hx, hz, hx + len * std::cos(a), hz + len * std::sin(a), 1.2, 15, 17, arm);
  // Painted after the arm to cover its root. In the lowered pose the arm's other end is at x 70,
  // above the catch post.
  vb.box(18, 22, 14, 18, 14, 18, POLE);  // the hinge
}

// A military wall cell: a concrete wall 12 px thick and 40 layers high from the centre of the
// 64 px cell to each open side, with a dark coping and a band of khaki.
void militaryWall(VoxelBuilder& vb, bool n, bool e, bool s, bool w) {
  const Paint body = Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
    if (z >= 38) return CONCRETE_DARK;
    if (z >= 8 && z <= 11) return OLIVE;
    // Tested after the coping and the khaki band, so the joint at z 10 is hidden by the band. As
    // 64 is a multiple of 16, the upright joints carry on unbroken from one cell to the next.
    const bool joint = z % 10 == 0 || (x + y) % 16 == 0;
    return joint ? shadeRgb(CONCRETE, 0.85) : shadeRgb(CONCRETE, 0.92);
  });
  const int a = 26, b = 37;
  // The core is painted for every combination, and each open side adds an arm that includes the
  // core. The overlaps are harmless because the colour depends on position alone. North is towards
  // y 0 and west towards x 0.
  vb.box(a, b, a, b, 0, 39, body);
  if (n) vb.box(a, b, 0, b, 0, 39, body);
  if (s) vb.box(a, b, a, 63, 0, 39, body);
  if (w) vb.box(0, b, a, b, 0, 39, body);
  if (e) vb.box(a, 63, a, b, 0, 39, body);
  // Razor wire along the top.
  vb.box(a + 5, b - 5, a + 5, b - 5, 40, 41, POLE_LIGHT);
  // The wire keeps to the middle two voxels, 31-32, and follows the same open sides as the wall,
  // so it meets the wire of the next cell.
  if (n) vb.box(a + 5, b - 5, 0, b - 5, 40, 40, POLE_LIGHT);
  if (s) vb.box(a + 5, b - 5, a + 5, 63, 40, 40, POLE_LIGHT);
  if (w) vb.box(0, b - 5, a + 5, b - 5, 40, 40, POLE_LIGHT);
  if (e) vb.box(a + 5, 63, a + 5, b - 5, 40, 40, POLE_LIGHT);
}

void pickupBase(VoxelBuilder& vb, Rgba glow) {
  const double c = vb.width() / 2.0;
  // The radius comes from the height because the rifle's model is wider than deep: 16 x 12 still
  // gives a ring of radius 5, centred in both directions.
  ring(vb, c, vb.height() / 2.0, vb.height() / 2.0 - 1, 0, 0, glow);
}

void pickupPistol(VoxelBuilder& vb) {
  pickupBase(vb, YELLOW);
  vb.box(3, 9, 5, 6, 3, 4, DARK);
  vb.box(3, 5, 5, 6, 1, 2, BLACK);
}

void pickupRifle(VoxelBuilder& vb) {
  pickupBase(vb, YELLOW);
  vb.box(2, 13, 5, 6, 3, 4, DARK);
  vb.box(2, 5, 5, 6, 1, 2, WOOD_DARK);
  vb.box(8, 9, 5, 6, 1, 2, BLACK);
}

void pickupAmmo(VoxelBuilder& vb) {
  pickupBase(vb, hexRgb("#7ad06a"));
  vb.box(3, 8, 3, 8, 1, 5, OLIVE);
  vb.box(4, 7, 5, 6, 6, 6, YELLOW);
}

// A bottle with a rag in its neck.
void molotovBottle(VoxelBuilder& vb, int cx, int cy) {
  const Rgba glass{110, 160, 80, 210};
  // Body, neck, rag and the orange voxel stack up to z 11, so both models that use the bottle need
  // 12 layers.
  cylinder(vb, cx, cy, 2, 0, 5, glass);
  cylinder(vb, cx, cy, 1, 6, 8, glass);
  vb.box(cx, cx, cy, cy, 9, 10, CANVAS);
  vb.set(cx, cy, 11, ORANGE);
}

void molotov(VoxelBuilder& vb) {
  molotovBottle(vb, 4, 4);
}

void pickupMolotov(VoxelBuilder& vb) {
  pickupBase(vb, ORANGE);
  molotovBottle(vb, 6, 6);
}

void soccerBall(VoxelBuilder& vb) {
  // Colouring by x + y + z makes diagonal patches: every third sum is black.
  ball(vb, 3, 3, 2.5, 2.6, Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
         return (x + y + z) % 3 == 0 ? BLACK : WHITE;
       }));
}

void arcadeCabinet(VoxelBuilder& vb, Rgba body, Rgba screen, Rgba marquee) {
  // The cabinet faces +x. Its body ends at x 17 and screen and marquee lie on x 18, one voxel
  // proud, so the wrappers can draw a game's picture on that plane. They have to do so after this
  // call, or the screen would cover it.
  vb.box(2, 17, 2, 21, 0, 37, grain(body, 0.05));
  vb.box(18, 18, 3, 20, 8, 12, DARK);  // control deck
  vb.box(18, 22, 3, 20, 13, 14, DARK);
  vb.set(20, 8, 15, RED), vb.set(20, 14, 15, BLUE), vb.set(20, 16, 15, YELLOW);
  vb.box(18, 18, 4, 19, 17, 29, screen);   // screen
  vb.box(18, 18, 3, 20, 32, 36, marquee);  // marquee
  vb.box(2, 17, 2, 21, 38, 38, shadeRgb(body, 0.8));
}

void arcadeSnake(VoxelBuilder& vb) {
  arcadeCabinet(vb, hexRgb("#2f7d3b"), hexRgb("#0b2a12"), hexRgb("#8fe07a"));
  // The picture must stay inside the screen, y 4 to 19 and z 17 to 29; this also applies to the
  // other two games.
  vb.box(18, 18, 7, 14, 22, 22, hexRgb("#7ef06a"));
}
void arcadeInvaders(VoxelBuilder& vb) {
  arcadeCabinet(vb, hexRgb("#2c2f7a"), hexRgb("#090b22"), hexRgb("#f0e060"));
  for (int y = 6; y <= 17; y += 3) vb.set(18, y, 26, WHITE);
}
void arcadePong(VoxelBuilder& vb) {
  arcadeCabinet(vb, hexRgb("#8a2a2a"), hexRgb("#111111"), hexRgb("#f4f4f4"));
  vb.box(18, 18, 5, 5, 21, 25, WHITE), vb.box(18, 18, 18, 18, 22, 26, WHITE);
}

void vendingMachine(VoxelBuilder& vb) {
  vb.box(1, 12, 1, 18, 0, 30, RED);
  vb.box(12, 12, 3, 12, 8, 27, GLASS);
  // The goods replace body voxels at x 11, directly behind the glass at x 12. Four columns by five
  // shelves; the colour follows y + z, so y 4 at z 14 is blue (18) and at z 10 yellow (14).
  for (int z = 10; z <= 26; z += 4)
    for (int y = 4; y <= 11; y += 2) vb.set(11, y, z, (y + z) % 3 ? YELLOW : BLUE);
  vb.box(12, 12, 14, 16, 14, 22, DARK);
  vb.box(12, 12, 4, 12, 2, 5, BLACK);
}

void newspaperStand(VoxelBuilder& vb) {
  vb.box(1, 10, 1, 12, 0, 14, BLUE);
  vb.box(10, 10, 2, 11, 6, 12, GLASS);
  // The papers lie at x 9, one voxel behind the window, in place of the solid body.
  vb.box(9, 9, 3, 10, 7, 10, CANVAS);
  vb.box(1, 10, 1, 12, 15, 15, DARK);
}

void payphone(VoxelBuilder& vb) {
  post(vb, 5, 5, 0, 20, POLE, 2);
  vb.box(3, 9, 2, 10, 16, 30, STEEL);
  vb.box(9, 9, 3, 9, 18, 28, DARK);
  vb.box(10, 10, 4, 5, 22, 26, BLACK);
  vb.box(2, 10, 1, 11, 31, 32, BLUE);
}

void acUnit(VoxelBuilder& vb) {
  vb.box(0, 17, 0, 13, 0, 11, STEEL);
  // The fan ring and its hub lie on z 12, the layer above the casing, and the louvres replace
  // alternate rows of the x 17 side.
  ring(vb, 9, 7, 4.5, 12, 12, DARK);
  cylinder(vb, 9, 7, 1.2, 12, 12, POLE);
  for (int y = 1; y < 13; y += 2) vb.box(17, 17, y, y, 2, 9, POLE_LIGHT);
}

void generatorSet(VoxelBuilder& vb) {
  vb.box(0, 27, 0, 15, 0, 1, DARK);
  vb.box(2, 25, 1, 14, 2, 13, YELLOW);
  vb.box(3, 10, 1, 1, 4, 11, stripes(DARK, YELLOW, 2, 'z'));
  post(vb, 21, 4, 14, 18, BLACK, 2);
}

void radarDish(VoxelBuilder& vb) {
  post(vb, 11, 11, 0, 16, POLE, 2);
  for (int z = 14; z <= 26; ++z) {
    const double t = (z - 14) / 12.0;
    // Traces a round outline by layers: half width 0 at z 14, 10 at z 20, and 0 again at z 26.
    const int r = static_cast<int>(std::lround(10 * std::sin(t * std::numbers::pi)));
    // The dish is one voxel thick and its x moves from 6 at the bottom to 10 at the top, so it
    // leans back. At z 20 it stands at x 8 and spans y 2 to 22.
    vb.box(6 + static_cast<int>(t * 4), 6 + static_cast<int>(t * 4), 12 - r, 12 + r, z, z, WHITE);
  }
  vb.beamXZ(7, 20, 15, 22, 0.6, 12, 12, POLE);
}

void boulder(VoxelBuilder& vb) {
  // Both balls share this paint, so the grain carries over from one to the other. The large one is
  // centred at z 3 with radius 8, leaving mostly its upper half above ground.
  const Paint rock = grain(STONE, 0.12, 9);
  ball(vb, 10, 10, 3, 8, rock);
  ball(vb, 13, 8, 6, 5, rock);
}

void campfire(VoxelBuilder& vb) {
  ring(vb, 8, 8, 6, 0, 1, STONE_DARK);
  // The logs cross in plan, so they lie on separate layers, z 1 and 2, and the flames start above
  // them at z 3.
  vb.beamXY(4, 6, 12, 10, 0.8, 1, 1, WOOD_DARK);
  vb.beamXY(4, 10, 12, 6, 0.8, 2, 2, WOOD);
  cone(vb, 8, 8, 3, 0.5, 3, 7,
       Paint::Fn([](int, int, int z) -> std::optional<Rgba> { return z < 5 ? ORANGE : YELLOW; }));
}

void vegetableGarden(VoxelBuilder& vb) {
  vb.box(0, vb.width() - 1, 0, vb.height() - 1, 0, 0, hexRgb("#5b4030"));
  for (int y = 3; y < vb.height() - 2; y += 5) {
    vb.box(1, vb.width() - 2, y - 1, y + 1, 1, 1, hexRgb("#6d4c36"));
    for (int x = 3; x < vb.width() - 2; x += 4) {
      // Rows are five apart, so y % 10 switches between 3 and 8 and the two crops alternate.
      const Rgba crop = y % 10 < 5 ? hexRgb("#4e9a3c") : hexRgb("#7bb248");
      ball(vb, x, y, 3, 1.8, crop);
      // True for the rows at y 3 and 18. The red voxel takes z 5, just above the plant and the
      // last of six layers.
      if (y % 15 == 3) vb.set(x, y, 5, RED);
    }
  }
}

void cyberTree(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  cylinder(vb, c, c, 1.6, 0, 26, hexRgb("#30343e"));
  vb.box(static_cast<int>(c), static_cast<int>(c), static_cast<int>(c) - 2, static_cast<int>(c) - 2,
         4, 24, NEON_CYAN);
  // The order of the tests matters: multiples of 7 are left open as holes, then multiples of 5
  // turn pink, then multiples of 3 pale. h = 15 is therefore pink although it also divides by 3.
  const Paint leaves = Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = hashNoise(x, y, z);
    if (h % 7 == 0) return std::nullopt;
    return h % 5 == 0 ? NEON_PINK : h % 3 == 0 ? hexRgb("#3fd0c8") : hexRgb("#2a8a9a");
  });
  ball(vb, c, c, 34, 9, leaves);
  // A smaller crown to one side breaks the symmetry. It reaches z 45, the last of 46 layers.
  ball(vb, c + 4, c - 3, 40, 5, leaves);
}

void cyberBush(VoxelBuilder& vb) {
  // Unlike the tree's crown this one has no holes: about a quarter of the voxels glow and the rest
  // are dark.
  ball(vb, 8, 8, 4, 6, Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
         const uint32_t h = hashNoise(x, y, z);
         return h % 4 == 0 ? NEON_CYAN : hexRgb("#2a6a7a");
       }));
}

void pineTree(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  cylinder(vb, c, c, 1.5, 0, 14, hexRgb("#5a3f2a"));
  const Paint needles = Paint::Fn([](int x, int y, int z) -> std::optional<Rgba> {
    const uint32_t h = hashNoise(x, y, z);
    return z % 6 == 0 || h % 5 == 0 ? hexRgb("#1f4a2a") : hexRgb("#2f6a3a");
  });
  for (int tier = 0; tier < 4; ++tier) {
    // Tiers start every nine layers but are twelve tall, so each overlaps the next by three and no
    // trunk shows between them. They start at z 12, 21, 30 and 39 with radii 11, 8.8, 6.6 and 4.4.
    const int z0 = 12 + tier * 9;
    cone(vb, c, c, 11 - tier * 2.2, 2, z0, z0 + 11, needles);
  }
  // The tip begins inside the last tier, which ends at z 50, and finishes on z 52, the last of 53
  // layers.
  cone(vb, c, c, 2, 0.5, 48, 52, needles);
}

void oakTree(VoxelBuilder& vb) {
  // The first two numbers are the trunk top and the canopy radius. Raising either calls for a look
  // at the size registered for the tree.
  propTree(vb, 24, 10, hexRgb("#4a863a"), hexRgb("#2f5e28"), hexRgb("#5a4030"));
}
void largeTree(VoxelBuilder& vb) {
  propTree(vb, 26, 13, hexRgb("#3f7d36"), hexRgb("#2a5526"), hexRgb("#4d3726"));
}
void smallTree(VoxelBuilder& vb) {
  propTree(vb, 23, 6, hexRgb("#63a244"), hexRgb("#3a6e31"), hexRgb("#6a4c34"));
}

void palmTree(VoxelBuilder& vb) {
  const double c = vb.width() / 2.0;
  for (int z = 0; z <= 40; ++z) {
    // A quadratic lean bends the trunk gradually: 1 voxel at z 20 and 4 at z 40. Each layer is its
    // own disc so that it can be shifted separately.
    const double lean = z * z / 400.0;
    cylinder(vb, c + lean, c, 1.6, z, z, z % 3 ? hexRgb("#9c8663") : hexRgb("#857050"));
  }
  // The 4 is the lean at z 40 and 41 the layer above it, so the fronds spring from the trunk's
  // end. Change these along with the trunk's height or bend.
  const double tx = c + 4, tz = 41;
  for (int k = 0; k < 7; ++k) {
    const double a = k * 2 * std::numbers::pi / 7;
    const double ex = tx + 13 * std::cos(a), ey = c + 13 * std::sin(a);
    for (int i = 0; i <= 13; ++i) {
      const double t = i / 13.0;
      // The frond first arches and then droops: z 41 at the root, 43 a little before halfway, 35
      // at the tip.
      const int z =
          static_cast<int>(std::lround(tz + 3 * std::sin(t * std::numbers::pi) - 6 * t * t));
      vb.set(tx + (ex - tx) * t, c + (ey - c) * t, z,
             k % 2 ? hexRgb("#3b8236") : hexRgb("#4b9a3f"));
      // A second, darker strand one voxel to the side; (sin a, -cos a) is at right angles to the
      // frond's direction whichever way it points.
      vb.set(tx + (ex - tx) * t + std::sin(a), c + (ey - c) * t - std::cos(a), z,
             hexRgb("#2f6b2e"));
    }
  }
  ball(vb, tx, c, tz - 1, 2, hexRgb("#6b4a22"));
}

void steamingManhole(VoxelBuilder& vb, int frame) {
  cylinder(vb, 12, 12, 6, 0, 0, POLE);
  ring(vb, 12, 12, 6, 0, 0, DARK);
  for (int y = 8; y <= 16; y += 3) vb.box(8, 16, y, y, 0, 0, POLE_LIGHT);
  // Puffs rise and drift; each frame moves them one step up.
  for (int p = 0; p < 3; ++p) {
    // The three puffs are two steps apart in a cycle of six: frame 0 has ages 0, 2 and 4. After
    // frame 5 the ages repeat, so the loop closes only if the prop is registered with 6 frames.
    const int age = (frame + p * 2) % 6;
    const double z = 3 + age * 4, r = 2 + age * 0.6;
    // Age is at most 5, so alpha falls from 150 to 50 and stays within a byte. The oldest puff is
    // centred at z 23 with radius 5, which accounts for the 28 layers.
    const uint8_t alpha = static_cast<uint8_t>(150 - age * 20);
    ball(vb, 12 + age * 0.6, 12 - age * 0.3, z, r, Rgba{235, 235, 240, alpha});
  }
}

// Three blades 120° apart; frame k turns them by k × 15°, so eight frames cover the symmetry.
void windTurbine(VoxelBuilder& vb, int frame) {
  const double cx = vb.width() / 2.0, c = vb.height() / 2.0;
  cone(vb, cx, c, 3.5, 1.8, 0, 100, Paint::Fn([](int, int, int z) -> std::optional<Rgba> {
         return z < 2 ? CONCRETE_DARK : WHITE;
       }));
  vb.box(static_cast<int>(cx) - 3, static_cast<int>(cx) + 6, static_cast<int>(c) - 2,
         static_cast<int>(c) + 2, 99, 104, WHITE);  // nacelle
  // The hub lies one voxel in front of the nacelle, which ends at cx + 6, and at the middle of its
  // height, z 99 to 104.
  const double hx = cx + 7, hz = 101.5;
  for (int b = 0; b < 3; ++b) {
    const double a = (frame * 15.0 + b * 120.0) * std::numbers::pi / 180;
    const double ey = c + 40 * std::cos(a), ez = hz + 40 * std::sin(a);
    // Eighty steps along a blade of 40 voxels sample every half voxel, so a slanted blade shows no
    // gaps.
    for (int i = 0; i <= 80; ++i) {
      const double t = i / 80.0;
      const double y = c + (ey - c) * t, z = hz + (ez - hz) * t;
      // The blade keeps half width 1.2 over its first 15 percent, then narrows to about 0.44 at
      // the tip.
      const double w = t < 0.15 ? 1.2 : 1.2 - (t - 0.15) * 0.9;
      for (double d = -w; d <= w; d += 0.5) {
        // Steps across the blade along (-sin a, cos a), at right angles to its length, so its
        // width turns with it. The last tenth is red.
        vb.set(hx, y - d * std::sin(a), z + d * std::cos(a), t > 0.9 ? RED : WHITE);
      }
    }
  }
  // Drawn after the blades to cover the place where their roots meet.
  ball(vb, hx + 1, c, hz, 2.2, STEEL);
}

void militaryWatchtower(VoxelBuilder& vb) {
  for (int x : {3, 26})
    for (int y : {3, 26}) post(vb, x, y, 0, 44, WOOD_DARK, 3);
  for (int z : {12, 26}) {
    // The two beams cross in an X between opposite legs, at both heights.
    vb.beamXY(4, 4, 27, 27, 0.6, z, z, WOOD);
    vb.beamXY(4, 27, 27, 4, 0.6, z, z, WOOD);
  }
  vb.box(1, 30, 1, 30, 40, 41, WOOD);
  // Paints just a two-voxel border, so the parapet stands round an open platform.
  vb.box(1, 30, 1, 30, 42, 48, Paint::Fn([](int x, int y, int) -> std::optional<Rgba> {
           const bool edge = x <= 2 || x >= 29 || y <= 2 || y >= 29;
           return edge ? std::optional<Rgba>(OLIVE) : std::nullopt;
         }));
  for (int x : {1, 29})
    for (int y : {1, 29}) post(vb, x, y, 49, 55, WOOD_DARK, 2);
  for (int z = 56; z <= 59; ++z) {
    const int in = (z - 56) * 3;
    vb.box(in, 31 - in, in, 31 - in, z, z, OLIVE_DARK);
  }
  // One layer in four gets a rung, from the ground up to the deck at z 40.
  vb.box(8, 10, 28, 30, 0, 40, Paint::Fn([](int, int, int z) -> std::optional<Rgba> {
           return z % 4 == 0 ? std::optional<Rgba>(WOOD) : std::nullopt;
         }));  // ladder rungs
}

void militaryTiresStack(VoxelBuilder& vb) {
  for (int k = 0; k < 3; ++k) {
    const double cx = 8 + (k == 2 ? 0.5 : 0), cy = 8;
    // Rings from radius 3.2 to 6.7 are set 0.7 apart, less than a voxel, so they merge into a
    // solid tyre with an open middle. Each tyre is four layers high, and three of them fill the 12
    // layers.
    for (double r = 3.2; r <= 7; r += 0.7) ring(vb, cx, cy, r, k * 4, k * 4 + 3, BLACK);
    ring(vb, cx, cy, 7, k * 4 + 1, k * 4 + 2, hexRgb("#34363a"));
  }
}

void tacticalCases(VoxelBuilder& vb) {
  vb.box(0, 14, 0, 9, 0, 5, OLIVE_DARK);
  vb.box(0, 14, 0, 9, 6, 6, OLIVE);
  vb.box(5, 9, 4, 5, 7, 7, BLACK);
  vb.box(15, 23, 3, 15, 0, 7, hexRgb("#2c3036"));
  vb.box(15, 23, 3, 15, 8, 8, hexRgb("#3a4048"));
  // The clasp is on x 14, the side of the first case that touches the second.
  vb.box(14, 14, 7, 10, 3, 4, STEEL);
}

}  // namespace

// Entries give id, name, width, height, layers and painter, then optionally collision and radius.
// As these are positional, a radius can be given only together with a collision value.
void addStreetProps(RecipeList& out) {
  addProp(out, {"street-lamp", "Poste de luz", 18, 8, 57, streetLamp});
  addProp(out, {"avenue-lamp", "Poste de avenida", 28, 8, 65, avenueLamp});
  addProp(out, {"traffic-light", "Semáforo", 16, 10, 52, trafficLight});
  addProp(out, {"bus-stop", "Ponto de ônibus", 12, 8, 36, busStop});
  addProp(out, {"taxi-stop", "Ponto de táxi", 24, 12, 30, taxiStop});
  addProp(out, {"hydrant-trash", "Hidrante e lixeira", 20, 12, 14, hydrantTrash});
  addProp(out, {"hydrant", "Hidrante", 10, 10, 12, [](VoxelBuilder& vb) { hydrant(vb, 5, 5); }});
  addProp(out, {"trash-can", "Lixeira", 10, 10, 13, [](VoxelBuilder& vb) { trashCan(vb, 5, 5); }});
  addProp(out, {"trash-bag", "Saco de lixo", 10, 10, 9, trashBag});
  addProp(out, {"dumpster", "Caçamba de lixo", 32, 18, 18, dumpster});
  addProp(out, {"dudu-construction-dumpster", "Caçamba de entulho", 40, 20, 16, constructionSkip});
  addProp(out, {"park-bench", "Banco de praça", 28, 12, 14, parkBench});
  // A second id for the same model as park-bench; size and painter should stay equal.
  addProp(out, {"bench", "Banco", 28, 12, 14, parkBench});
  addProp(out, {"street-bench", "Banco de rua", 28, 12, 14, streetBench});
  addProp(out, {"teak-bench-planter", "Banco com floreira", 40, 14, 14, teakBenchPlanter});
  addProp(out, {"flower-bed", "Canteiro de flores", 32, 16, 6, flowerBed});
  addProp(out, {"planter-box", "Floreira", 20, 10, 11, planterBox});
  addProp(out, {"stone-fountain", "Fonte de pedra", 44, 44, 28, stoneFountain});
  addProp(out, {"road-barrier", "Barreira", 32, 8, 10, roadBarrier});
  addProp(out, {"concrete-barrier", "Barreira de concreto", 32, 8, 12, concreteBarrier});
  addProp(out, {"traffic-cone", "Cone", 8, 8, 10, trafficCone});
  addProp(out, {"wooden-crate", "Caixote", 14, 14, 14, woodenCrate});
  addProp(out, {"cyber-crate", "Caixa cyber", 14, 14, 14, cyberCrate});
  addProp(out, {"shipping-container", "Contêiner", 80, 32, 34, shippingContainer});
  addProp(out, {"oil-drums", "Tambores de óleo", 20, 20, 15, oilDrums});
  addProp(out, {"jerry-cans-pallet", "Palete de galões", 20, 20, 13, jerryCansPallet});
  addProp(out, {"military-tires-stack", "Pilha de pneus", 16, 16, 12, militaryTiresStack});
  addProp(out, {"tactical-cases", "Maletas táticas", 24, 16, 9, tacticalCases});
  // Barrier gates: lowered, four poses on the way up, raised. The raised poses let traffic by.
  const char* gates[] = {"traffic-barrier-gate",    "traffic-barrier-gate-f1",
                         "traffic-barrier-gate-f2", "traffic-barrier-gate-f3",
                         "traffic-barrier-gate-f4", "traffic-barrier-gate-open"};
  for (int k = 0; k < 6; ++k) {
    // k / 5.0 runs from 0 to 1 in steps of 0.2. The first three poses block, and from k = 3, with
    // the arm at about 52 degrees, the gate is open. The radius of 16 is explicit because the
    // default stops at 6.
    addProp(out, {gates[k], "Cancela", 80, 32, 68,
                  [k](VoxelBuilder& vb) { barrierGate(vb, k / 5.0); }, k < 3, 16.0});
  }
  struct Wall {
    const char* id;
    bool n, e, s, w;
  };
  // The flags name the open sides in the order n, e, s, w. The first two ids draw the same wall.
  for (const Wall& w : {Wall{"military-wall", true, false, true, false},
                        Wall{"military-wall-straight", true, false, true, false},
                        Wall{"military-wall-corner", true, true, false, false},
                        Wall{"military-wall-tee", false, true, true, true},
                        Wall{"military-wall-cross", true, true, true, true},
                        Wall{"military-wall-end", true, false, false, false}}) {
    // The lambda takes its own copy of w; a reference would dangle, because the list being looped
    // over ends with the loop while the painter lives on in the recipe.
    addProp(out, {w.id, "Muro militar", 64, 64, 42,
                  [w](VoxelBuilder& vb) { militaryWall(vb, w.n, w.e, w.s, w.w); }, true, 24.0});
  }
  addProp(out,
          {"military-watchtower", "Torre de vigia", 32, 32, 60, militaryWatchtower, true, 18.0});
  addProp(out, {"pickup-pistol", "Pistola", 12, 12, 6, pickupPistol});
  addProp(out, {"pickup-rifle", "Fuzil", 16, 12, 6, pickupRifle});
  addProp(out, {"pickup-ammo", "Munição", 12, 12, 8, pickupAmmo});
  addProp(out, {"pickup-molotov", "Molotov", 12, 12, 12, pickupMolotov, false});
  addProp(out, {"molotov", "Coquetel molotov", 8, 8, 12, molotov, false});
  // Radius 1 is given explicitly, as the default never goes below 1.5.
  addProp(out, {"soccer-ball", "Bola de futebol", 6, 6, 6, soccerBall, false, 1.0});
  addProp(out, {"arcade-snake", "Fliperama Vazir Uvav", 24, 24, 39, arcadeSnake});
  addProp(out, {"arcade-invaders", "Fliperama Space Invaders", 24, 24, 39, arcadeInvaders});
  addProp(out, {"arcade-pong", "Fliperama Rozuz Arod", 24, 24, 39, arcadePong});
  addProp(out, {"vending-machine", "Máquina de bebidas", 14, 20, 31, vendingMachine});
  addProp(out, {"newspaper-stand", "Banca de jornal", 12, 14, 16, newspaperStand});
  addProp(out, {"payphone", "Orelhão", 12, 12, 33, payphone});
  addProp(out, {"ac-unit", "Ar-condicionado", 18, 14, 13, acUnit});
  addProp(out, {"generator", "Gerador", 28, 16, 19, generatorSet});
  addProp(out, {"radar-dish", "Antena parabólica", 24, 24, 28, radarDish});
  addProp(out, {"boulder", "Pedra", 20, 20, 12, boulder});
  addProp(out, {"campfire", "Fogueira", 16, 16, 8, campfire, false});
  addProp(out, {"vegetable-garden", "Horta", 40, 32, 6, vegetableGarden, false});
  addProp(out, {"cyber-tree", "Árvore cyber", 28, 28, 46, cyberTree});
  addProp(out, {"cyber-bush", "Arbusto cyber", 16, 16, 11, cyberBush});
  addProp(out, {"pine-tree", "Pinheiro", 26, 26, 53, pineTree});
  addProp(out, {"oak-tree", "Carvalho", 30, 30, 44, oakTree});
  addProp(out, {"tree-large", "Árvore grande", 36, 36, 50, largeTree});
  addProp(out, {"tree-small", "Árvore pequena", 20, 20, 36, smallTree});
  addProp(out, {"palm-tree", "Palmeira", 40, 36, 48, palmTree});
  // The plain painter is left empty because the frames come from the function passed last. The
  // count of 6 has to match the cycle inside steamingManhole.
  addAnimatedProp(out, {"steaming-manhole", "Bueiro fumegante", 24, 24, 28, {}, false}, 6,
                  "animFrames", steamingManhole);
  // Eight frames of 15 degrees make 120, after which the three blades look the same again, so
  // another count would make the loop jump.
  addAnimatedProp(out, {"wind-turbine", "Turbina eólica", 24, 90, 145, {}, true, 14.0}, 8,
                  "animFrames", windTurbine);
}

}  // namespace tw::models::props
