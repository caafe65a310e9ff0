// Shops: the boutique, the gunshop with its range, the gas station, and the corner shops that line
// the downtown streets (their fronts face -z, the street the city puts them on).
#include "game/models/building_fixtures.h"
#include "game/models/buildings.h"

namespace tw::models::building {
namespace {

namespace fx = fixtures;

// The cast drops the fraction toward zero, so 7.9 becomes 7 and -7.9 becomes -7. The building
// tests convert fixture coordinates with the same cast, so rounding or flooring here could put
// furniture one pixel away from where they probe.
int ri(double v) {
  return static_cast<int>(v);
}

// A rail of hanging clothes along x at z, in a colour cycle.
void clothesRail(Painter& q, int x0, int x1, int z, int floor, int salt) {
  static constexpr Rgba kClothes[] = {{214, 92, 140, 255},  {70, 110, 190, 255},
                                      {240, 226, 200, 255}, {60, 60, 70, 255},
                                      {200, 150, 60, 255},  {120, 170, 120, 255}};
  // Box bounds are inclusive, so equal bounds give a post one pixel wide.
  q.box(x0, x0, z, z, floor, floor + 22, STEEL);
  q.box(x1, x1, z, z, floor, floor + 22, STEEL);
  q.box(x0, x1, z, z, floor + 22, floor + 22, STEEL);
  // Starts and stops one column inside the posts. The clothes fill layers 9 to 21 above the floor,
  // right under the bar at 22, and hang one pixel out on either side of it.
  for (int x = x0 + 1; x < x1; ++x) {
    // Three columns share a colour, except the first garment, which has two because the loop skips
    // the post's column. The % keeps the sign of its left side: with salt -5 the first garment
    // gives -5, and the next line's + 6 turns that into colour 1.
    const int cycle = ((x - x0) / 3 + salt) % 6;  // salt may be negative
    const Rgba c = kClothes[cycle < 0 ? cycle + 6 : cycle];
    q.box(x, x, z - 1, z + 1, floor + 9, floor + 21, c);
  }
}

// Coordinates have their origin at the centre of the model, so with width 120 the wall at x -58
// lands on pixel column 2. The margin left outside the walls is what signs and awnings are painted
// in, the widest being on the door's side.
std::shared_ptr<const WalkInPlan> clothingStore() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "clothing-store";
  p->name = "Loja de Roupas";
  p->width = 120;
  p->height = 100;
  p->x0 = -58, p->x1 = 58, p->z0 = -48, p->z1 = 46;
  // Asks for a second, roofless model to be painted beside the normal one, under the id with
  // "-interior" added.
  p->interiorVariant = true;
  p->colours = {hexRgb("#f3dfe6"), hexRgb("#8c4a66"), hexRgb("#c2577f"), hexRgb("#efe9e2"),
                hexRgb("#e2d8cf"), hexRgb("#d9d4d8"), hexRgb("#a34a70"), hexRgb("#fbf6f2")};
  p->doors = {{Side::South, 0, 24, 34}};
  p->innerWalls = {{30, -20, 55, -20, {{42, 12}}}};  // fitting rooms in the north-east corner
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const auto& c = fx::kClothingCounter;
    // The checkout counter with its till, the clerk's side against the west wall.
    q.counter(ri(c.x) - 8, ri(c.x) + 8, ri(c.z) - 6, ri(c.z) - 3, f, hexRgb("#c2577f"),
              hexRgb("#f7f1ea"), 13);
    // The counter is 13 layers high and fills f to f + 12, so f + 13 is the first layer on top of
    // it. The other tills here follow the same sum.
    q.box(ri(c.x) - 2, ri(c.x) + 2, ri(c.z) - 5, ri(c.z) - 4, f + 13, f + 16, DARK);
    // Gives three rails, at z -40, -26 and -12. Their salts are -5, -3 and -1, so neighbouring
    // rails start on different colours.
    for (int z = -40; z <= 0; z += 14) clothesRail(q, -20, 20, z, f, z / 7);
    clothesRail(q, -52, -32, -36, f, 5);
    q.rug(-16, 16, 12, 34, f, hexRgb("#e8c9d6"), hexRgb("#c2577f"));
    // Tables are placed by their centre: z 23 is the middle of the rug's 12 to 34.
    q.table(0, 23, 14, 8, f, WOOD);
    // Mannequins in the shop window and plants at the door.
    for (int x : {-40, 40}) {
      q.box(x - 1, x + 1, 39, 41, f, f + 2, DARK);
      q.box(x, x, 40, 40, f + 3, f + 8, DARK);
      q.box(x - 2, x + 2, 39, 41, f + 9, f + 18, x < 0 ? hexRgb("#d6336c") : hexRgb("#3b5bdb"));
      q.box(x - 1, x + 1, 39, 41, f + 19, f + 22, hexRgb("#e8d5c4"));
    }
    q.plant(-18, 40, f);
    q.plant(18, 40, f);
    // Fitting rooms: curtains on the partition line.
    for (int x : {34, 50}) q.box(x - 4, x + 4, -21, -21, f + 4, f + 28, hexRgb("#7a2e4f"));
    // Splits the room behind the partition into two cubicles. Its top is the fixed layer 40, while
    // its base follows the floor.
    q.box(42, 42, -44, -21, f, 40, q.plan().colours.inner);
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 0, 50, 36, 42, hexRgb("#c2577f"), WHITE);
    // Awning over the shop windows.
    q.box(-56, -16, 47, 50, 33, 34, hexRgb("#d6336c"));
    q.box(16, 56, 47, 50, 33, 34, hexRgb("#d6336c"));
  };
  p->windowSill = 4, p->windowTop = 30, p->windowWidth = 14;
  return p;
}

std::shared_ptr<const WalkInPlan> gunshop() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "iron-lead-gunshop";
  p->name = "Iron & Lead";
  p->width = 120;
  p->height = 100;
  p->x0 = -58, p->x1 = 58, p->z0 = -48, p->z1 = 46;
  p->colours = {hexRgb("#6f6a62"), hexRgb("#3a3733"), hexRgb("#b8872b"), hexRgb("#7b6f62"),
                hexRgb("#6c6155"), hexRgb("#4d4f53"), hexRgb("#2f3033"), hexRgb("#8d8478")};
  // Puts the entrance in the sales room, west of the inner wall at x 4, so the range is reached
  // only through that wall's doorway.
  p->doors = {{Side::South, -35, 20, 32}};
  p->windowSpacing = 24, p->windowWidth = 6;
  // The range behind a wall with one doorway.
  p->innerWalls = {{4, -45, 4, 43, {{30, 16}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // The counter zone and the firing line are floor for the player to stand on. Fixtures are set
    // just outside their edges, and the tests allow less than 3% of either area to be blocked, so
    // new furniture has to stay out of both.
    const auto& zone = fx::kGunCounterZone;
    // The sales counter along the north edge of the zone, the gun wall behind it.
    q.counter(ri(zone.x0), ri(zone.x1), ri(zone.z0) - 5, ri(zone.z0) - 2, f, hexRgb("#4a3a2a"),
              hexRgb("#9aa0a6"), 13);
    q.box(ri(zone.x0), ri(zone.x1), -45, -44, f + 10, f + 30, WOOD_DARK);
    // Each gun is four pixels long with a gap of two. The rows sit at z -43, one pixel in front of
    // the board, so they stand out from it.
    for (int x = ri(zone.x0) + 3; x < ri(zone.x1); x += 6) {
      for (int l : {f + 14, f + 20, f + 26}) q.box(x, x + 3, -43, -43, l, l, DARK);
    }
    q.shelf(-55, -52, 20, 40, f, WOOD_DARK, 20, 2);
    q.counter(-30, -14, 28, 36, f, hexRgb("#3b3b3b"), hexRgb("#8fb3c9"), 10);  // glass case
    // The range: three lanes east of the firing line, divided by low walls, targets at the end.
    const auto& line = fx::kGunFiringLine;
    // The bench starts one pixel past the firing line's east edge and is three deep, so its middle
    // column is x1 + 2, the one the tests probe for each z of the line.
    const int bench = ri(line.x1) + 1;
    q.counter(bench, bench + 2, ri(line.z0), ri(line.z1), f, WOOD, hexRgb("#9aa0a6"), 10);
    const int lane = ri((line.z1 - line.z0) / 3);
    // Starts at 1 because three lanes need only two dividers between them.
    for (int i = 1; i < 3; ++i) {
      const int z = ri(line.z0) + i * lane;
      q.box(bench, 54, z, z + 1, f, f + 14, hexRgb("#55524c"));
    }
    for (int i = 0; i < 3; ++i) {
      const int z = ri(line.z0) + i * lane + lane / 2;
      q.box(52, 54, z - 3, z + 3, f + 6, f + 22, hexRgb("#d8c7a0"));
      // The red centre is painted one pixel nearer the shooter than the board. Its layers 13 to 15
      // are the middle of the board's 6 to 22.
      q.box(51, 51, z - 1, z + 1, f + 13, f + 15, hexRgb("#c92a2a"));
    }
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, -35, 44, 36, 42, hexRgb("#2b2b2b"), hexRgb("#e0a93b"));
  };
  // Rooftop details belong to the roofed model only; the walls-only model still ends at the wall
  // limit.
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    q.box(20, 30, -30, -20, base, base + 2, STEEL);
  };
  return p;
}

// The walls enclose just the east part of the lot, but coordinates are still counted from the
// centre of the whole 140 by 110 model. What stands on the forecourt must keep to the islands: the
// tests want the pump lanes empty from layer 0 to 40 everywhere else.
std::shared_ptr<const WalkInPlan> gasStation() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "gas-station";
  p->name = "Posto de Gasolina";
  p->width = 140;
  p->height = 110;
  // The shop east of the forecourt; the canopy and pumps stand on the open forecourt.
  p->x0 = 28, p->x1 = 68, p->z0 = -50, p->z1 = 30;
  p->roofLayers = 6;
  p->colours = {hexRgb("#f1f1ee"), hexRgb("#3a4a5c"), hexRgb("#d62828"), hexRgb("#e3e3df"),
                hexRgb("#d2d2cc"), hexRgb("#9ea3a8"), hexRgb("#d62828"), hexRgb("#f7f7f4")};
  // Faces west, toward the pumps. The shelves and counter begin at x 34 or beyond, which keeps the
  // floor inside the door open.
  p->doors = {{Side::West, 0, 18, 32}};
  p->windowSill = 4, p->windowWidth = 12;
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    q.counter(34, 50, 14, 18, f, hexRgb("#d62828"), WHITE, 13);
    q.box(40, 43, 15, 16, f + 13, f + 16, DARK);
    for (int z = -42; z <= -6; z += 12) q.shelf(40, 62, z, z + 3, f, STEEL, 18, z);
    q.box(62, 65, 6, 26, f, f + 22, hexRgb("#c8dbe8"));  // drinks fridges
  };
  p->outside = [](Painter& q) {
    // Two pump islands, each a kerb with two pumps, and the canopy's pillars on them.
    for (const auto& island : fx::kPumpIslands) {
      const int x0 = ri(island.x0), x1 = ri(island.x1), z0 = ri(island.z0), z1 = ri(island.z1);
      q.box(x0, x1, z0, z1, 0, 1, CONCRETE);
      // A pump is four pixels long, so x0 + 4 and x1 - 7 both leave four pixels of bare kerb at
      // their end of the island.
      for (int x : {x0 + 4, x1 - 7}) {
        q.box(x, x + 3, z0 + 2, z1 - 2, 2, 17, WHITE);
        // Painted after the white body because it recolours layers 12 to 15 of it; in the other
        // order the band would be lost.
        q.box(x, x + 3, z0 + 2, z1 - 2, 12, 15, hexRgb("#d62828"));
        // One pixel deeper than the body on each face, yet still inside the island's edge, so the
        // hoses don't reach into the lanes.
        q.box(x + 1, x + 2, z0 + 1, z1 - 1, 8, 10, DARK);  // hoses on both faces
      }
      const int mid = (x0 + x1) / 2;
      // Rises to layer 44, the last wall layer. The canopy starts at the roof's first layer, 45,
      // and so rests on it; a change to the wall limit has to move this top too.
      q.box(mid - 1, mid + 1, (z0 + z1) / 2 - 1, (z0 + z1) / 2 + 1, 2, 44, STEEL);
    }
    // The price sign at the shop's corner, clear of the lanes.
    q.box(40, 41, 46, 47, 0, 30, STEEL);
    // The third argument of a paint function is the absolute layer. Layers 41 to 44 form the red
    // header, and below it the multiples of three, 33, 36 and 39, are the yellow price lines.
    q.box(37, 44, 45, 48, 31, 44, Paint([](int, int, int z) -> std::optional<Rgba> {
            return z > 40 ? hexRgb("#d62828") : (z % 3 ? DARK : hexRgb("#f5d547"));
          }));
    q.sign(Side::West, 0, 30, 34, 40, hexRgb("#d62828"), WHITE);
  };
  // Painting the canopy here rather than in outside ties it to the roof, so a model painted
  // without its roof shows the pumps uncovered.
  p->rooftop = [](Painter& q) {
    // The canopy over both lanes, red fascia and white soffit.
    const int base = q.plan().roofStartLayer();
    q.box(-66, 20, -48, 48, base, base + 1, WHITE);
    q.box(-66, 20, -48, 48, base + 2, base + 3, Paint([](int x, int y, int) -> std::optional<Rgba> {
      // Paint functions get model pixels counted from the corner, not the centred coordinates
      // given to box. Here x -66 to 20 arrives as 4 to 90, so x <= 5 and x >= 89 pick the two
      // outermost columns on each side. Resizing the canopy or the lot means working these limits
      // out again.
      const bool edge = x <= 5 || x >= 89 || y <= 8 || y >= 101;
      return edge ? hexRgb("#d62828") : hexRgb("#e9e9e4");
    }));
  };
  return p;
}

// A corner shop of the downtown streets: front door and shop windows on the north side.
std::shared_ptr<WalkInPlan> cornerShop(std::string id, std::string name, int w, int h,
                                       Palette colours, Rgba signBoard) {
  // The plan is returned non-const so that each shop can overwrite fields afterwards. Nothing is
  // recomputed then: the walls, door and sign keep the positions derived from w and h here unless
  // the shop sets them again.
  auto p = std::make_shared<WalkInPlan>();
  p->id = std::move(id);
  p->name = std::move(name);
  p->width = w;
  p->height = h;
  // For 80 by 70 this gives x -38 to 37 and z -31 to 32. Four pixel rows stay free on the street
  // side for the awning and sign, and two on each other side.
  p->x0 = -w / 2 + 2, p->x1 = w / 2 - 3, p->z0 = -h / 2 + 4, p->z1 = h / 2 - 3;
  p->wallLimit = 34;
  p->roofLayers = 5;
  p->colours = colours;
  // The door sits a quarter of the width west of centre; for a width of 90 the division truncates
  // to -22. Its height of 30 leaves nothing to spare, as the tests require 30 clear layers in
  // every doorway.
  p->doors = {{Side::North, -w / 4, 16, 30}};
  p->windowSill = 4, p->windowTop = 24, p->windowWidth = 12, p->windowSpacing = 18;
  // Captured by value, because the plan keeps this function and runs it long after cornerShop has
  // returned.
  p->outside = [signBoard, w, h](Painter& q) {
    // Moved east so that it starts beside the door: at width 80 the sign covers x -10 to 30 and
    // the door -28 to -12. The two overlap in height, so they have to stay apart in x.
    q.sign(Side::North, w / 8, w / 2, 27, 32, signBoard, WHITE);
    q.box(-w / 2 + 4, w / 2 - 5, -h / 2 + 1, -h / 2 + 3, 25, 25, signBoard);  // awning
  };
  return p;
}

std::shared_ptr<const WalkInPlan> coffeeShop() {
  auto p = cornerShop("coffee-shop", "Cafeteria", 80, 70,
                      {hexRgb("#e9d8c0"), hexRgb("#5c4033"), hexRgb("#6f4e37"), hexRgb("#a77b55"),
                       hexRgb("#94694a"), hexRgb("#7b5a44"), hexRgb("#4a3226"), hexRgb("#f2e6d6")},
                      hexRgb("#2f6d4f"));
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    q.counter(-34, 6, 18, 22, f, hexRgb("#6f4e37"), hexRgb("#d9c7b0"), 13);
    q.box(-30, -24, 19, 21, f + 13, f + 19, STEEL);  // espresso machine
    // The back shelf starts at z 27 and the counter ends at 22, which leaves a strip four pixels
    // deep for the staff.
    q.shelf(-34, 6, 27, 29, f, WOOD_DARK, 22, 1);
    for (int x : {-20, 4, 24}) {
      q.table(x, -14, 8, 8, f, WOOD);
      q.chair(x - 6, -14, f, hexRgb("#2f6d4f"));
      q.chair(x + 6, -14, f, hexRgb("#2f6d4f"));
    }
    q.plant(32, 24, f);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> pharmacy() {
  auto p = cornerShop("pharmacy", "Farmácia", 80, 70,
                      {hexRgb("#f4f7f5"), hexRgb("#2f7a4b"), hexRgb("#2f9e5a"), hexRgb("#eef2ef"),
                       hexRgb("#dfe6e1"), hexRgb("#a9b2ac"), hexRgb("#2f7a4b"), hexRgb("#fbfdfb")},
                      hexRgb("#2f9e5a"));
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    q.counter(-10, 30, 16, 20, f, WHITE, hexRgb("#2f9e5a"), 13);
    q.shelf(-34, 34, 26, 29, f, WHITE, 24, 4);
    for (int x : {-28, -8}) q.shelf(x, x + 3, -18, 8, f, WHITE, 18, x);
  };
  // Replaces the function set by cornerShop, so the sign has to be painted again and the awning is
  // gone. That awning ran along layer 25, where the foot of the cross now is.
  p->outside = [](Painter& q) {
    q.sign(Side::North, 10, 40, 27, 32, hexRgb("#2f9e5a"), WHITE);
    // A green cross beside the sign.
    const Rgba g = hexRgb("#37d67a");
    // Both bars are 9 long and 3 thick and share the centre at x -26, layer 29, which makes the
    // cross even.
    q.box(-30, -22, -33, -33, 28, 30, g);
    q.box(-27, -25, -33, -33, 25, 33, g);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> bookstore() {
  auto p = cornerShop("bookstore", "Livraria", 80, 70,
                      {hexRgb("#c9b59a"), hexRgb("#5e4b3c"), hexRgb("#3d5a80"), hexRgb("#8a6a4f"),
                       hexRgb("#7a5c43"), hexRgb("#5f6b73"), hexRgb("#34495e"), hexRgb("#efe3cf")},
                      hexRgb("#3d5a80"));
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Four bookcases, at z -16, -6, 4 and 14. Each is three deep, so seven clear rows remain
    // between them.
    for (int z = -16; z <= 16; z += 10) q.shelf(-30, -4, z, z + 2, f, WOOD_DARK, 22, z);
    q.shelf(-34, 34, 26, 28, f, WOOD_DARK, 28, 9);
    q.counter(10, 30, 8, 12, f, WOOD, hexRgb("#e7dcc2"), 13);
    q.sofa(14, 30, -22, -16, f, hexRgb("#8c3b3b"), Side::North);
    q.rug(8, 32, -12, 2, f, hexRgb("#c9a96e"), hexRgb("#8c3b3b"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> cyberShop() {
  auto p = cornerShop("cyber-shop", "Loja de Eletrônicos", 90, 70,
                      {hexRgb("#2b2f3a"), hexRgb("#15171d"), hexRgb("#19e3ff"), hexRgb("#3a3f4d"),
                       hexRgb("#323644"), hexRgb("#22252e"), hexRgb("#ff2bd6"), hexRgb("#454b5c")},
                      hexRgb("#ff2bd6"));
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba neon = hexRgb("#19e3ff");
    for (int x : {-24, 0, 24}) {
      q.counter(x - 8, x + 8, -6, 2, f, DARK, neon, 10);
      // The counters are 10 layers high here instead of 13, hence the screens' base at f + 10.
      q.box(x - 4, x + 4, -2, -2, f + 10, f + 15, hexRgb("#8a5cff"));  // screens on show
    }
    q.shelf(-38, 38, 26, 28, f, DARK, 24, 7);
    q.counter(20, 38, 14, 18, f, hexRgb("#15171d"), hexRgb("#ff2bd6"), 13);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> bakery() {
  auto p = cornerShop("artisan-bakery-roastery", "Padaria Artesanal", 90, 80,
                      {hexRgb("#f1e3c8"), hexRgb("#7a4e2d"), hexRgb("#a0522d"), hexRgb("#caa57a"),
                       hexRgb("#b8915f"), hexRgb("#8b5a3c"), hexRgb("#5e3a22"), hexRgb("#fbf3e4")},
                      hexRgb("#a0522d"));
  // Taller walls and windows than the corner shop default. The default sign at layer 27 and awning
  // at 25 would now cut across windows that reach 30, so outside is replaced with both set higher.
  p->wallLimit = 44;
  p->windowTop = 30;
  p->doors = {{Side::North, -22, 16, 32}};
  p->outside = [](Painter& q) {
    q.sign(Side::North, 12, 44, 35, 41, hexRgb("#a0522d"), hexRgb("#fff1d6"));
    q.box(-40, 40, -40, -38, 32, 32, Paint([](int x, int, int) -> std::optional<Rgba> {
      // Since x is a pixel column and never negative, x / 4 gives even stripes four wide. Centred
      // coordinates would truncate toward zero and make a double-width stripe in the middle.
      return (x / 4) % 2 ? hexRgb("#a0522d") : hexRgb("#fff1d6");
    }));
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Bread counter with loaves, the oven and the coffee roaster at the back.
    q.counter(-30, 14, 6, 11, f, hexRgb("#7a4e2d"), hexRgb("#e8cfa0"), 13);
    // Eleven loaves, three wide with a gap of one. The last covers x 12 to 14 and ends flush with
    // the counter.
    for (int x = -28; x <= 12; x += 4) q.box(x, x + 2, 7, 9, f + 13, f + 14, hexRgb("#c98a3e"));
    q.box(-38, -22, 28, 34, f, f + 24, hexRgb("#8d4a3a"));
    q.box(-34, -26, 27, 27, f + 6, f + 12, hexRgb("#ff9b3d"));  // the oven's glow
    q.box(24, 34, 26, 34, f, f + 18, STEEL);
    for (int x : {-20, 10}) {
      q.table(x, -20, 8, 8, f, WOOD);
      q.chair(x - 6, -20, f, hexRgb("#a0522d"));
      q.chair(x + 6, -20, f, hexRgb("#a0522d"));
    }
  };
  return p;
}

// A garage with wide bays: the fire station and the tuning workshop.
std::shared_ptr<WalkInPlan> garage(std::string id, std::string name, int w, int h,
                                   Palette colours) {
  // Leaves seven free rows in front of the south wall, where the bays open; the other sides keep
  // only two.
  auto p =
      plan(std::move(id), std::move(name), w, h, {-w / 2 + 2, w / 2 - 3, -h / 2 + 2, h / 2 - 8});
  p->colours = colours;
  // Asks for two more models: "-roof", always painted with its roof, and "-interior", always
  // without.
  p->roofVariant = true;
  p->interiorVariant = true;
  p->windowSill = 14, p->windowWidth = 10, p->windowSpacing = 22;
  return p;
}

std::shared_ptr<const WalkInPlan> fireStation() {
  auto p = garage("fire-station", "Corpo de Bombeiros", 160, 140,
                  {hexRgb("#b23a32"), hexRgb("#5a2a26"), hexRgb("#f1efe9"), hexRgb("#9ca3ab"),
                   hexRgb("#8f969e"), hexRgb("#6b7078"), hexRgb("#3f4349"), hexRgb("#e9e4dc")});
  // The bay doors cover x -58 to -18 and -6 to 34, both west of the inner wall at x 44 that closes
  // off the crew room.
  p->doors = {{Side::South, -38, 40, 38}, {Side::South, 14, 40, 38}, {Side::West, 20, 14, 32}};
  p->innerWalls = {{44, -65, 44, 59, {{-10, 16}, {40, 16}}}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba yellow = hexRgb("#e8c547");
    // Layer f - 1 is the floor's own surface, so the bay lines colour it and don't stand up as
    // obstacles. They run at either side of the two bay doors.
    for (int x : {-62, -14, 38}) q.box(x, x, -40, 56, f - 1, f - 1, yellow);
    // Lockers and hose racks along the north wall, the pole, the crew room east of the bays.
    for (int x = -70; x <= 30; x += 6) q.box(x, x + 4, -65, -62, f, f + 22, hexRgb("#c9463d"));
    q.box(-72, -70, -50, -30, f, f + 20, hexRgb("#e8c547"));
    // Ends at layer 44, the last wall layer, so the pole doesn't stick out of the roofless model.
    q.box(30, 31, -40, -39, f, 44, STEEL);
    q.table(60, -30, 16, 10, f, WOOD);
    for (int x : {54, 66}) q.chair(x, -22, f, DARK);
    // Both beds start at x 52, which leaves a passage along the inner wall for its doorway at z
    // 40.
    q.bed(52, 72, 20, 28, f, WHITE, hexRgb("#b23a32"));
    q.bed(52, 72, 36, 44, f, WHITE, hexRgb("#b23a32"));
  };
  p->outside = [](Painter& q) {
    // Centred between the two bay doors: -12 is the middle of -38 and 14.
    q.sign(Side::South, -12, 50, 39, 43, hexRgb("#f1efe9"), hexRgb("#b23a32"));
    // Fills z 63 to 69, from just outside the wall at 62 to the last pixel row, and stays on layer
    // 0.
    q.box(-60, 36, 63, 69, 0, 0, CONCRETE);  // the apron
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    q.box(50, 66, -50, -34, base, base + 12, hexRgb("#8d4a3a"));  // the hose tower
  };
  return p;
}

std::shared_ptr<const WalkInPlan> customsGarage() {
  auto p = garage("tidewell-customs-garage", "Tidewell Customs", 160, 120,
                  {hexRgb("#30343b"), hexRgb("#15171b"), hexRgb("#f5a623"), hexRgb("#5b6068"),
                   hexRgb("#50555d"), hexRgb("#3b3f46"), hexRgb("#f5a623"), hexRgb("#44484f")});
  p->doors = {{Side::South, -20, 48, 38}, {Side::East, 0, 14, 32}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Two lifts, the tool wall, tyre stacks and the paint booth's curtain.
    for (int x : {-46, 6}) {
      q.box(x - 14, x - 12, -20, 20, f, f + 3, hexRgb("#f5a623"));
      q.box(x + 12, x + 14, -20, 20, f, f + 3, hexRgb("#f5a623"));
      q.box(x - 16, x - 15, -2, 2, f, f + 26, STEEL);
    }
    q.box(-70, 40, -55, -54, f + 8, f + 26, Paint([](int x, int, int z) -> std::optional<Rgba> {
      // Adding the column and the layer makes the steel marks run diagonally, one pixel in five.
      return (x + z) % 5 == 0 ? STEEL : hexRgb("#5a1f1f");
    }));
    for (int z : {-40, -28}) {
      // Each tyre takes two layers, so four of them fill f to f + 7 without a gap.
      for (int k = 0; k < 4; ++k) q.box(56, 62, z, z + 6, f + 2 * k, f + 2 * k + 1, DARK);
    }
    q.box(40, 74, 20, 21, f, f + 30, hexRgb("#2a6f97"));
    q.counter(48, 70, -10, -6, f, hexRgb("#15171b"), hexRgb("#f5a623"), 13);
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 40, 56, 36, 42, hexRgb("#15171b"), hexRgb("#f5a623"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> supermarket() {
  auto p = cornerShop("dudu-supermarket-emporium", "Supermercado Dudu", 140, 110,
                      {hexRgb("#f6f1e7"), hexRgb("#2f6d4f"), hexRgb("#e63946"), hexRgb("#eceae4"),
                       hexRgb("#dcd9d1"), hexRgb("#9ea3a8"), hexRgb("#2f6d4f"), hexRgb("#fbfaf6")},
                      hexRgb("#2f6d4f"));
  // As in the bakery, windows up to layer 30 would run into the default sign and awning, so both
  // are painted again higher up.
  p->wallLimit = 44;
  p->windowTop = 30, p->windowWidth = 16, p->windowSpacing = 22;
  p->doors = {{Side::North, -40, 24, 32}};
  p->outside = [](Painter& q) {
    q.sign(Side::North, 20, 70, 35, 42, hexRgb("#2f6d4f"), hexRgb("#ffd166"));
    q.box(-66, 66, -54, -52, 32, 32, Paint([](int x, int, int) -> std::optional<Rgba> {
      return (x / 5) % 2 ? hexRgb("#e63946") : WHITE;
    }));
    // Trolleys parked by the door.
    for (int x : {-64, -58}) {
      q.box(x, x + 4, -58, -55, 1, 6, STEEL);
      q.box(x, x, -58, -58, 0, 0, DARK);
    }
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Checkouts along the front, aisles of shelves, fridges on the back wall, fruit by the door.
    for (int x : {-10, 14, 38}) {
      q.counter(x, x + 12, -34, -30, f, hexRgb("#2f6d4f"), DARK, 10);
      q.box(x + 2, x + 4, -33, -31, f + 10, f + 14, DARK);
    }
    // Six rows of shelves, each six wide with 14 clear columns between. They stop at z 32 and the
    // fridges begin at 44, so shoppers can cross from aisle to aisle at the back.
    for (int x = -52; x <= 48; x += 20) q.shelf(x, x + 5, -14, 32, f, STEEL, 24, x);
    q.box(-60, 60, 44, 48, f, f + 26, Paint([](int x, int, int z) -> std::optional<Rgba> {
      // Steel uprights every 12 columns and steel rails every 9 layers frame the glass. The
      // columns are model pixels and the layers absolute, so the pattern does not start at the
      // cabinet's own corner.
      return x % 12 == 0 || z % 9 == 0 ? STEEL : hexRgb("#cfe8f3");
    }));
    for (int x : {-62, -50}) {
      q.box(x, x + 9, -22, -10, f, f + 5, WOOD);
      q.box(x + 1, x + 8, -21, -11, f + 6, f + 7,
            Paint([](int x, int y, int) -> std::optional<Rgba> {
              return (x + y) % 3 ? hexRgb("#f4a261") : hexRgb("#8ac926");
            }));
    }
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    for (int x : {-40, 10}) q.box(x, x + 16, 10, 26, base, base + 5, STEEL);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> techOffice() {
  auto p = cornerShop("corporate-tech-office", "Escritório Tech", 120, 120,
                      {hexRgb("#d9e2ec"), hexRgb("#243b53"), hexRgb("#334e68"), hexRgb("#bcccdc"),
                       hexRgb("#9fb3c8"), hexRgb("#486581"), hexRgb("#102a43"), hexRgb("#f0f4f8")},
                      hexRgb("#102a43"));
  p->wallLimit = 44;
  // The tower is part of the roof, so this sets its height: rooftop paints up to roofTop() instead
  // of a number of its own.
  p->roofLayers = 40;
  p->windowSill = 4, p->windowTop = 36, p->windowWidth = 14, p->windowSpacing = 18;
  p->doors = {{Side::North, 0, 20, 34}};
  p->outside = [](Painter& q) {
    q.sign(Side::North, 0, 40, 39, 42, hexRgb("#102a43"), hexRgb("#19e3ff"));
    q.box(-14, 14, -61, -58, 0, 1, CONCRETE);
  };
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba chair = hexRgb("#334e68");
    // Reception by the door, open-plan desks, the glass meeting room in the south-east corner.
    q.counter(-16, 16, -40, -36, f, hexRgb("#102a43"), WHITE, 13);
    for (int z : {-20, 0, 20}) {
      for (int x : {-48, -26}) {
        q.desk(x, x + 16, z, z + 5, f, WHITE, true);
        // x + 8 is the middle of a desk that spans x to x + 16, and z + 9 puts the chair behind
        // its far edge at z + 5.
        q.chair(x + 8, z + 9, f, chair);
      }
    }
    q.box(14, 54, 24, 24, f, f + 30, GLASS_SHOP);
    q.box(14, 14, 24, 54, f, f + 30, GLASS_SHOP);
    // Cuts the doorway out of the glass just painted, so it must come after the wall. It spans the
    // wall's full height and is 11 pixels wide.
    q.clear(14, 14, 30, 40, f, f + 30);
    q.table(34, 40, 24, 12, f, WOOD);
    for (int x : {26, 34, 42}) {
      q.chair(x, 32, f, chair);
      q.chair(x, 49, f, chair);
    }
    q.plant(50, -50, f);
    q.plant(-50, 50, f);
  };
  p->rooftop = [](Painter& q) {
    // The office tower rising from the podium: glass bands between the floor lines.
    const int base = q.plan().roofStartLayer() + 2, top = q.plan().roofTop();
    // Stops at top - 2 because the last two layers belong to the cap. The paint function captures
    // base so that the bands count from the tower's foot.
    q.box(-36, 36, -30, 42, base, top - 2, Paint([base](int, int, int z) -> std::optional<Rgba> {
      // Of every eight layers the first two are a pale floor line and the other six glass. With
      // base 47, layers 47 and 48 are pale, 49 to 54 glass, and 55 is pale again.
      return (z - base) % 8 < 2 ? hexRgb("#d9e2ec") : hexRgb("#5f8fb4");
    }));
    q.box(-36, 36, -30, 42, top - 1, top, hexRgb("#486581"));
    // The red light shares the cap's layers and recolours four of its pixels, so it has to be
    // painted after the cap.
    q.box(20, 21, 20, 21, top - 1, top, hexRgb("#ff4d4d"));
  };
  return p;
}
}  // namespace

// Appends to out and leaves what is already there. The tests find plans by id and check each plan
// in the catalogue for wall limit, roof cover and door headroom, so a new shop added here must
// meet those rules.
void addShopPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(clothingStore());
  out.push_back(gunshop());
  out.push_back(gasStation());
  out.push_back(coffeeShop());
  out.push_back(pharmacy());
  out.push_back(bookstore());
  out.push_back(cyberShop());
  out.push_back(bakery());
  out.push_back(fireStation());
  out.push_back(customsGarage());
  out.push_back(supermarket());
  out.push_back(techOffice());
}

}  // namespace tw::models::building
