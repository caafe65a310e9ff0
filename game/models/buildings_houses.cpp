// Houses: the modern house, the furnished house and the two-storey suburban house. Their front
// doors face -z, the street the city puts them on.
#include "game/models/buildings.h"

namespace tw::models::building {
namespace {

// Living room, kitchen and bedroom furniture on storey floor `f`, the rooms split at x = split.
void homeRooms(Painter& q, int f, int split, Rgba sofa, Rgba blanket, bool withSofa = true) {
  const WalkInPlan& p = q.plan();
  // Everything below is measured from bounds pulled in by the wall plus two, so furniture keeps
  // clear of the outer walls. With walls 3 thick, a plan x0 of -53 becomes -48 here. From this
  // point x0 to z1 mean these inset bounds, not the plan's fields of the same names.
  const int in = p.wallThickness + 2;
  const int x0 = p.x0 + in, x1 = p.x1 - in, z0 = p.z0 + in, z1 = p.z1 - in;
  // Living room (west): sofa facing a low table and a TV.
  q.rug(x0 + 6, split - 8, z0 + 14, z1 - 10, f, hexRgb("#c9b79c"), hexRgb("#8c6d4f"));
  if (withSofa) q.sofa(x0 + 8, split - 12, z1 - 8, z1 - 2, f, sofa, Side::South);
  // The table and the TV share the midpoint between the west bound and the split, so they stay
  // lined up in any house width. Integer division rounds towards zero: -47 and 10 give -18, not
  // -19.
  q.table((x0 + split) / 2, (z0 + z1) / 2 + 6, 12, 6, f, WOOD, 5);
  q.box((x0 + split) / 2 - 6, (x0 + split) / 2 + 6, z0 + 6, z0 + 7, f, f + 12, DARK);
  q.plant(x0 + 3, z0 + 3, f);
  // Kitchen (east, north side) and bedroom (east, south side).
  q.counter(split + 4, x1, z0, z0 + 4, f, WHITE, hexRgb("#6b7280"), 11);
  // The chairs stand 8 from the table's centre, 2 beyond its half width of 6. A wider table needs
  // both offsets raised.
  q.table((split + x1) / 2, z0 + 16, 12, 8, f, WOOD);
  q.chair((split + x1) / 2 - 8, z0 + 16, f, WOOD_DARK);
  q.chair((split + x1) / 2 + 8, z0 + 16, f, WOOD_DARK);
  // The bed is placed from the south bound and takes x from split + 8 to split + 26, so a plan
  // must leave at least 26 between its split and the inset east bound.
  q.bed(split + 8, split + 26, z1 - 16, z1 - 2, f, WHITE, blanket);
}

// Each plan function fills a new plan and returns it as const. The callbacks capture nothing and
// read the plan back through q.plan(); capturing p in a callback stored on the same plan would
// make the plan own itself and never be freed.
std::shared_ptr<const WalkInPlan> modernHouse() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "modern-house";
  p->name = "Casa Moderna";
  p->width = 110;
  p->height = 90;
  // The walls span 106 of the 110 columns, which leaves room for the roof overhang of 2 on either
  // side. Widening the walls or the overhang means raising the width as well.
  p->x0 = -53, p->x1 = 52, p->z0 = -40, p->z1 = 42;
  p->floorTop = 1;
  p->wallLimit = 31;
  p->roofLayers = 4;
  p->roofOverhang = 2;
  p->roofVariant = true;
  p->interiorVariant = true;
  // The eight colours are matched by position, so swapping two entries repaints different parts
  // without any compile error.
  p->colours = {hexRgb("#f4f4f1"), hexRgb("#3f4247"), hexRgb("#2d2f33"), hexRgb("#c8a27a"),
                hexRgb("#b48d66"), hexRgb("#5d6167"), hexRgb("#2d2f33"), hexRgb("#fafaf8")};
  p->doors = {{Side::North, -20, 14, 30}};
  p->windowSill = 6, p->windowTop = 24, p->windowWidth = 14, p->windowSpacing = 22;
  // The long wall stands at x = 8, the same number passed to homeRooms as the split. homeRooms
  // does not look at innerWalls, so the two must change together or furniture ends up in the wall.
  // The gaps at z = -20 and 24 open into the kitchen and the bedroom, and the one at x = 28 joins
  // those two.
  p->innerWalls = {{8, -37, 8, 39, {{-20, 14}, {24, 14}}}, {8, 4, 49, 4, {{28, 12}}}};
  p->furnish = [](Painter& q) {
    homeRooms(q, q.plan().storeyFloor(0), 8, hexRgb("#4a6fa5"), hexRgb("#e07a5f"));
  };
  p->outside = [](Painter& q) {
    // The step runs from -30 to -10, centred on the door at x = -20. It does not follow the door,
    // so move both; the hedge ends at -36 to keep clear of it.
    q.box(-30, -10, -44, -41, 0, 1, CONCRETE);           // front step
    q.box(-52, -36, -44, -42, 0, 8, hexRgb("#4d7c3a"));  // hedge
  };
  return p;
}

std::shared_ptr<const WalkInPlan> furnishedHouse() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "furnished-house";
  p->name = "Casa Mobiliada";
  p->width = 100;
  p->height = 90;
  p->x0 = -47, p->x1 = 47, p->z0 = -40, p->z1 = 41;
  p->floorTop = 1;
  p->wallLimit = 37;
  p->roof = RoofStyle::Gable;
  p->roofLayers = 16;
  p->roofOverhang = 2;
  p->bareBase = true;
  p->roofVariant = true;
  p->colours = {hexRgb("#e8d6b0"), hexRgb("#8a6e4b"), hexRgb("#ffffff"), hexRgb("#b98e5f"),
                hexRgb("#a57c50"), hexRgb("#b5523b"), hexRgb("#7d3526"), hexRgb("#f6ecd9")};
  p->doors = {{Side::North, 0, 14, 30}};
  p->windowSill = 8, p->windowTop = 26, p->windowWidth = 10, p->windowSpacing = 20;
  p->innerWalls = {{4, -37, 4, 38, {{-22, 14}, {20, 14}}}, {4, 2, 44, 2, {{24, 12}}}};
  p->furnish = [](Painter& q) {
    homeRooms(q, q.plan().storeyFloor(0), 4, hexRgb("#7a9e7e"), hexRgb("#6d597a"));
  };
  p->outside = [](Painter& q) {
    q.box(-10, 10, -44, -41, 0, 1, CONCRETE);
    q.box(-12, 12, -44, -41, 30, 31, hexRgb("#7d3526"));  // porch roof over the door
  };
  p->rooftop = [](Painter& q) {
    // The chimney rises from the layer where the roof begins instead of from the slope, so no gap
    // can show under it whatever the pitch at that spot.
    const int base = q.plan().roofStartLayer();
    q.box(28, 33, -10, -5, base, base + 14, hexRgb("#8d4a3a"));  // chimney
  };
  return p;
}

std::shared_ptr<const WalkInPlan> suburbanHouse() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "suburban-luxury-house";
  p->name = "Casa de Luxo";
  p->width = 120;
  p->height = 100;
  p->x0 = -57, p->x1 = 57, p->z0 = -44, p->z1 = 46;
  p->floorTop = 2;
  p->storeys = 2;
  p->wallLimit = 88;
  p->roof = RoofStyle::Hip;
  p->roofLayers = 18;
  p->roofOverhang = 2;
  p->colours = {hexRgb("#dfe3e8"), hexRgb("#6b7280"), hexRgb("#ffffff"), hexRgb("#cfb48f"),
                hexRgb("#bfa27c"), hexRgb("#51606f"), hexRgb("#323c47"), hexRgb("#f7f6f2")};
  p->doors = {{Side::North, -10, 16, 32}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 12, p->windowSpacing = 22;
  // A trailing 1 puts a wall on the upper storey; without it the wall belongs to the ground floor.
  // Here only the wall at x = 10 is downstairs.
  p->innerWalls = {{10, -41, 10, 43, {{-25, 14}, {25, 14}}},
                   {-54, 10, 54, 10, {{-36, 14}, {36, 14}}, 1},
                   {0, -41, 0, 10, {{-20, 12}}, 1}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0), up = q.plan().storeyFloor(1);
    // The final false leaves out the usual sofa, which would lie along the south wall where the
    // stair below takes z 36 to 42. A smaller one is placed on the west side instead.
    homeRooms(q, f, 10, hexRgb("#3d5a80"), hexRgb("#98c1d9"), false);
    q.stair(-50, 36, 42, hexRgb("#a58a66"));
    q.sofa(-50, -34, -10, -4, f, hexRgb("#3d5a80"), Side::West);
    // Upstairs: two bedrooms and a study along the landing.
    q.bed(-50, -32, 18, 32, up, WHITE, hexRgb("#e07a5f"));
    q.bed(20, 38, 18, 32, up, WHITE, hexRgb("#81b29a"));
    q.desk(20, 40, -30, -26, up, WOOD, true);
    q.chair(30, -22, up, DARK);
    q.rug(-30, 30, 0, 6, up, hexRgb("#c9b79c"), hexRgb("#8c6d4f"));
  };
  p->outside = [](Painter& q) {
    q.box(-22, 2, -48, -45, 0, 1, CONCRETE);
    q.box(-22, 2, -48, -45, 35, 36, hexRgb("#323c47"));  // porch roof
    // Posts are two wide, so starting at -22 and 1 makes them flush with both ends of the porch,
    // which runs from -22 to 2. They stop at layer 34, directly under the porch roof at 35.
    for (int x : {-22, 1}) q.box(x, x + 1, -48, -47, 0, 34, WHITE);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> cyberHouse() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "cyber-house";
  p->name = "Casa Cyber";
  p->width = 90;
  p->height = 80;
  p->x0 = -43, p->x1 = 43, p->z0 = -36, p->z1 = 37;
  p->floorTop = 2;
  p->storeys = 2;
  p->wallLimit = 88;
  p->roofLayers = 5;
  p->colours = {hexRgb("#2b2f3a"), hexRgb("#15171d"), hexRgb("#19e3ff"), hexRgb("#3a3f4d"),
                hexRgb("#323644"), hexRgb("#22252e"), hexRgb("#ff2bd6"), hexRgb("#454b5c")};
  p->doors = {{Side::North, -14, 14, 32}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 12, p->windowSpacing = 20;
  p->innerWalls = {{6, -33, 6, 34, {{-20, 14}, {20, 14}}}, {-40, 6, 40, 6, {{-20, 14}}, 1}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0), up = q.plan().storeyFloor(1);
    homeRooms(q, f, 6, hexRgb("#8a5cff"), hexRgb("#ff2bd6"), false);
    q.stair(-40, 28, 33, hexRgb("#19e3ff"));
    // This stands in for the sofa homeRooms was told to skip; at z -20 to -16 it is well away from
    // the stair at 28 to 33.
    q.box(-38, -20, -20, -16, f, f + 5, hexRgb("#8a5cff"));  // a low sofa
    // Upstairs: the bedroom with a neon strip, and a gaming desk across the landing.
    q.bed(-30, -12, 14, 28, up, hexRgb("#454b5c"), hexRgb("#ff2bd6"));
    q.box(-38, -38, 12, 32, up + 20, up + 21, hexRgb("#19e3ff"));
    q.desk(14, 34, -30, -26, up, DARK, true);
    q.chair(24, -22, up, hexRgb("#ff2bd6"));
  };
  p->outside = [](Painter& q) {
    // Neon bands round the house at each storey.
    for (int l : {40, 84}) q.box(-44, 44, -37, -37, l, l, hexRgb("#ff2bd6"));
    q.box(-24, -4, -40, -37, 0, 1, CONCRETE_DARK);
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    q.box(10, 30, 0, 24, base, base, hexRgb("#1b2a3a"));  // solar panels
    q.box(-30, -28, -20, -18, base, base + 8, STEEL);     // an antenna
  };
  return p;
}

std::shared_ptr<const WalkInPlan> tuscanVilla() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "tuscan-villa-estate";
  p->name = "Villa Toscana";
  p->width = 130;
  p->height = 110;
  p->x0 = -60, p->x1 = 60, p->z0 = -44, p->z1 = 48;
  p->floorTop = 2;
  p->storeys = 2;
  p->wallLimit = 88;
  p->roof = RoofStyle::Hip;
  p->roofLayers = 18;
  p->roofOverhang = 3;
  p->colours = {hexRgb("#e9c98f"), hexRgb("#9c6b3f"), hexRgb("#f3e3c3"), hexRgb("#c9825a"),
                hexRgb("#b8714b"), hexRgb("#c0573b"), hexRgb("#8a3a26"), hexRgb("#f6e9d2")};
  p->doors = {{Side::North, 0, 18, 34}};
  p->windowSill = 10, p->windowTop = 30, p->windowWidth = 10, p->windowSpacing = 24;
  p->innerWalls = {{12, -41, 12, 45, {{-24, 14}, {24, 14}}},
                   {-57, 6, 57, 6, {{-36, 14}, {36, 14}}, 1}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0), up = q.plan().storeyFloor(1);
    // The split of 12 repeats the x of the ground-floor wall above.
    homeRooms(q, f, 12, hexRgb("#7a5c3e"), hexRgb("#6b8f71"));
    q.stair(-54, 36, 42, hexRgb("#c9825a"));
    q.bed(-50, -30, 18, 32, up, WHITE, hexRgb("#6b8f71"));
    q.bed(24, 44, 18, 32, up, WHITE, hexRgb("#c0573b"));
    q.table(0, -24, 24, 12, up, WOOD_DARK);
    for (int x : {-8, 0, 8}) q.chair(x, -15, up, WOOD);
    q.plant(-50, -36, up);
    q.plant(50, -36, up);
  };
  p->outside = [](Painter& q) {
    // A terrace with potted cypresses either side of the door.
    q.box(-24, 24, -52, -45, 0, 1, hexRgb("#d9b382"));
    for (int x : {-20, 20}) {
      // The pots start at layer 2 because the terrace fills layers 0 and 1, and the trees start at
      // 7, right above the pots. At x = -20 and 20 they leave the doorway, 18 wide around x = 0,
      // free.
      q.box(x - 2, x + 2, -50, -47, 2, 6, POT);
      q.box(x - 1, x + 1, -50, -47, 7, 26, hexRgb("#2f5d3a"));
    }
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer();
    q.box(34, 39, -10, -5, base, base + 16, hexRgb("#b8714b"));  // chimney
  };
  return p;
}

std::shared_ptr<const WalkInPlan> artDecoVilla() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "miami-art-deco-villa";
  p->name = "Villa Art Déco";
  p->width = 110;
  p->height = 100;
  p->x0 = -52, p->x1 = 52, p->z0 = -42, p->z1 = 46;
  p->floorTop = 2;
  p->roofLayers = 8;
  p->colours = {hexRgb("#fbe3e8"), hexRgb("#5fb3b3"), hexRgb("#5fb3b3"), hexRgb("#f7f3ea"),
                hexRgb("#e6dccb"), hexRgb("#d8c3b3"), hexRgb("#5fb3b3"), hexRgb("#fffafa")};
  p->doors = {{Side::North, -16, 16, 34}};
  p->windowSill = 8, p->windowTop = 30, p->windowWidth = 8, p->windowSpacing = 16;
  p->innerWalls = {{10, -39, 10, 43, {{-20, 14}, {24, 14}}}, {10, 6, 49, 6, {{30, 12}}}};
  p->furnish = [](Painter& q) {
    homeRooms(q, q.plan().storeyFloor(0), 10, hexRgb("#5fb3b3"), hexRgb("#f28fad"));
  };
  p->outside = [](Painter& q) {
    // Racing stripes and a stepped parapet over the door, porthole windows either side.
    for (int l : {36, 39}) q.box(-53, 53, -43, -43, l, l, hexRgb("#5fb3b3"));
    // Both parapet steps are centred on the door at x = -16: -28 to -4 below, then -24 to -8
    // above, 4 narrower at each end. The upper starts at layer 53, just over the lower one's last
    // layer, 52.
    q.box(-28, -4, -43, -43, 45, 52, hexRgb("#fbe3e8"));
    q.box(-24, -8, -43, -43, 53, 56, hexRgb("#f28fad"));
    q.box(-22, 6, -50, -43, 0, 1, hexRgb("#e6dccb"));
    q.box(30, 44, -52, -44, 0, 0, hexRgb("#3fa7d6"));  // a small pool by the terrace
  };
  return p;
}

std::shared_ptr<const WalkInPlan> barn() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "barn";
  p->name = "Celeiro";
  p->width = 140;
  p->height = 100;
  p->x0 = -66, p->x1 = 66, p->z0 = -44, p->z1 = 44;
  p->floorTop = 1;
  p->roof = RoofStyle::Gable;
  p->roofLayers = 22;
  p->roofOverhang = 3;
  p->colours = {hexRgb("#a4332a"), hexRgb("#5b3a29"), hexRgb("#f1ece2"), hexRgb("#b89b6a"),
                hexRgb("#a88b5a"), hexRgb("#5d5148"), hexRgb("#3b322c"), hexRgb("#8e5a3c")};
  // Unlike the houses, the barn has its doors in the west and east walls, so their positions are
  // measured along z: the big one is 40 wide around z = 0.
  p->doors = {{Side::West, 0, 40, 38}, {Side::East, -22, 18, 32}};
  p->windowSill = 16, p->windowTop = 28, p->windowWidth = 6, p->windowSpacing = 26;
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba hay = hexRgb("#e3c16f");
    // Stalls along the north wall, hay bales stacked in the south-east, a cart by the doors.
    for (int x = -54; x <= 30; x += 21) {
      // Five dividers stand at x = -54, -33, -12, 9 and 30. Each is two wide, and the boards fill
      // the 18 columns after it, so the step of 21 and the board length must change together.
      q.box(x, x + 1, -41, -22, f, f + 12, WOOD_DARK);
      q.box(x + 2, x + 19, -41, -40, f + 4, f + 12, WOOD);
    }
    for (int k = 0; k < 3; ++k) {
      // Every tier is 8 layers high and starts 7 farther south than the one below, at z = 18, 25
      // and 32, giving a stepped face to the north while the back stays at 40.
      q.box(30 - 6 * k, 60, 18 + 7 * k, 40, f + 8 * k, f + 8 * k + 7,
            Paint([hay](int x, int, int z) -> std::optional<Rgba> {
              // The third argument is the layer, so x + z draws slanting darker streaks, one
              // column in seven, that shift by one with each layer.
              return (x + z) % 7 == 0 ? shadeRgb(hay, 0.8) : hay;
            }));
    }
    q.box(-50, -30, 14, 28, f + 4, f + 8, WOOD);
    // The side pieces reach layer f + 5 and the cart's bed begins at f + 4, so they overlap and
    // the bed does not float.
    for (int x : {-48, -32}) q.box(x, x + 1, 12, 30, f, f + 5, WOOD_DARK);
  };
  p->outside = [](Painter& q) {
    // White cross-braces on the big doors' frame and a hay door high on the west gable.
    for (int l = 4; l <= 40; l += 2)
      q.box(-67, -67, -24 + (l - 4) / 2, -24 + (l - 4) / 2, l, l, WHITE);
    q.box(-67, -67, -8, 8, 40, 42, WHITE);
  };
  p->roofVariant = false;
  return p;
}
}  // namespace

// Plans are appended in this order and whatever is already in the list is kept, so calling this
// twice adds each id twice. The builders above are local to this file, so a new house has to be
// pushed here to be reachable.
void addHousePlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(modernHouse());
  out.push_back(furnishedHouse());
  out.push_back(suburbanHouse());
  out.push_back(cyberHouse());
  out.push_back(tuscanVilla());
  out.push_back(artDecoVilla());
  out.push_back(barn());
}

}  // namespace tw::models::building
