// Working buildings: the train station, the recycling centre, the airport hangar and the base's
// barracks and vehicle depot.
#include "game/models/buildings.h"

namespace tw::models::building {
namespace {

// Takes a plan from shell(), overrides its fields and hangs painting callbacks on it. In those, x
// grows to the east, z to the south and layers upward, with zero at the middle of the plan. A box
// takes its x, z and layer pairs in that order and both ends count: -4 to 3 is eight cells.
std::shared_ptr<const WalkInPlan> trainStation() {
  auto p = shell("central-train-station", "Estação Central", 200, 120, 6,
                 {hexRgb("#c8a27a"), hexRgb("#6b4f3a"), hexRgb("#f1e6d2"), hexRgb("#cfc6b8"),
                  hexRgb("#bdb3a4"), hexRgb("#5b6b73"), hexRgb("#3c474d"), hexRgb("#efe6d6")});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 20;
  p->roofOverhang = 4;
  p->windowSill = 8, p->windowTop = 34, p->windowWidth = 10, p->windowSpacing = 20;
  // The street door on the south, the platform doors on the north.
  p->doors = {{Side::South, 0, 30, 38}, {Side::North, -50, 24, 34}, {Side::North, 50, 24, 34}};
  // The callback captures nothing and asks q.plan() for its layers. Capturing p here would make
  // the plan own itself, and it would never be freed.
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Ticket counters on the west, benches in the hall, the departures board on the east wall.
    q.counter(-88, -60, -20, 30, f, WOOD_DARK, hexRgb("#e7dcc2"), 13);
    for (int z : {-30, -10, 10}) q.box(-80, -68, z, z, f + 13, f + 22, GLASS_SHOP);
    for (int x = -40; x <= 40; x += 20) {
      for (int z : {-20, 10}) q.counter(x - 7, x + 7, z, z + 3, f, WOOD, WOOD, 6);
    }
    // A cell lights when y + z divides by 4, so one cell in four is lit and the pattern shifts by
    // one per layer: z -20 at y 20, z -21 at y 21.
    q.box(90, 91, -30, 30, f + 16, f + 28, Paint([](int, int y, int z) -> std::optional<Rgba> {
            return (y + z) % 4 == 0 ? hexRgb("#ffd166") : DARK;
          }));
    q.box(-4, 3, -4, 3, f, f + 30, STEEL);
    q.box(-8, 7, -8, 7, f + 30, f + 34, WHITE);  // the clock pillar
    q.plant(-88, 45, f);
    q.plant(88, 45, f);
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 0, 80, 38, 44, hexRgb("#3c474d"), WHITE);
    // Half the depth of 120 less the 6 cells outside the walls gives 54, so the slab fills rows 54
    // to 59, up to the plan's edge.
    q.box(-30, 30, 54, 59, 0, 1, CONCRETE);
  };
  p->rooftop = [](Painter& q) {
    // The clock tower over the entrance.
    const int base = q.plan().roofStartLayer();
    q.box(-10, 9, 38, 53, base, base + 26, hexRgb("#c8a27a"));
    // The face lies one cell in front of the tower's south side at z 53. The hand shares the
    // face's cells, so it has to be painted after it.
    q.box(-7, 6, 54, 54, base + 14, base + 21, WHITE);
    q.box(-1, 0, 54, 54, base + 16, base + 20, DARK);
    q.box(-12, 11, 36, 55, base + 27, base + 29, hexRgb("#5b6b73"));
  };
  return p;
}

std::shared_ptr<const WalkInPlan> recyclingCenter() {
  auto p = shell("recycling-center", "Centro de Reciclagem", 180, 140, 4,
                 {hexRgb("#5f8f5a"), hexRgb("#2f4a2c"), hexRgb("#e8c547"), hexRgb("#8f8f86"),
                  hexRgb("#7f7f77"), hexRgb("#6d7a6b"), hexRgb("#3b463a"), hexRgb("#c9d2c4")});
  p->wallLimit = 48;
  p->roofLayers = 8;
  p->windowSill = 24, p->windowTop = 36, p->windowWidth = 12, p->windowSpacing = 24;
  // The south doors span -62 to -18 and 18 to 62. The 36 cells between them take the sign of width
  // 30, so a wider door would run into its place.
  p->doors = {{Side::South, -40, 44, 40}, {Side::South, 40, 44, 40}, {Side::West, 0, 16, 32}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    // Sorting belts, coloured bins by material and bales of pressed cans.
    for (int z : {-40, -10}) {
      q.box(-70, 60, z, z + 5, f + 8, f + 9, DARK);
      // Legs end at f + 7, right under the belt at f + 8. They stand every 16 cells from -70, the
      // last one at 58.
      for (int x = -70; x <= 60; x += 16) q.box(x, x + 1, z, z + 5, f, f + 7, STEEL);
    }
    const Rgba bins[] = {hexRgb("#2a6fdb"), hexRgb("#e63946"), hexRgb("#e8c547"),
                         hexRgb("#2f9e5a")};
    for (int i = 0; i < 4; ++i) {
      const int x = -70 + 30 * i;
      q.box(x, x + 20, 14, 30, f, f + 14, bins[i]);
    }
    for (int x = 60; x <= 78; x += 9) {
      for (int k = 0; k < 3; ++k) q.box(x, x + 7, 20, 27, f + 8 * k, f + 8 * k + 7, STEEL);
    }
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 0, 30, 42, 47, hexRgb("#2f4a2c"), hexRgb("#e8c547"));
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    q.box(50, 58, -50, -42, base, base + 20, CONCRETE_DARK);  // the stack
  };
  return p;
}

std::shared_ptr<const WalkInPlan> airportHangar() {
  auto p = shell("airport-hangar", "Hangar do Aeroporto", 200, 160, 4,
                 {hexRgb("#b9c0c7"), hexRgb("#4b5560"), hexRgb("#e67e22"), hexRgb("#8f959c"),
                  hexRgb("#858b92"), hexRgb("#7d8a96"), hexRgb("#4b5560"), hexRgb("#d5dadf")});
  p->wallLimit = 66;
  p->roof = RoofStyle::Gable;
  p->roofLayers = 22;
  p->roofVariant = true;
  p->interiorVariant = true;
  p->windowSill = 40, p->windowTop = 54, p->windowWidth = 14, p->windowSpacing = 22;
  // The great door across most of the south side, a side door for the crew.
  p->doors = {{Side::South, 0, 150, 56}, {Side::East, -40, 16, 32}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba yellow = hexRgb("#e8c547");
    // A painted stand, tool carts, fuel drums and the office in the north-west corner.
    for (int x = -60; x <= 60; x += 4) q.box(x, x + 1, 0, 0, f - 1, f - 1, yellow);
    q.box(0, 0, -60, 60, f - 1, f - 1, yellow);
    for (int x : {-80, -70}) q.box(x, x + 6, 40, 48, f, f + 10, hexRgb("#c0392b"));
    for (int z = -60; z <= -40; z += 7) q.box(80, 85, z, z + 5, f, f + 9, hexRgb("#2e86c1"));
    q.box(-94, -60, -74, -50, f, 40, hexRgb("#d5dadf"));
    // Hollows out the solid block painted just before, leaving walls two cells thick and a ceiling
    // at layers 39 and 40. The desk has to come after this or it would be wiped out. The tops 40
    // and 38 are fixed layers, not offsets from f.
    q.clear(-92, -62, -72, -52, f, 38);
    q.clear(-70, -64, -50, -50, f, f + 31);
    q.desk(-88, -72, -70, -66, f, WOOD, true);
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, 0, 60, 60, 65, hexRgb("#e67e22"), WHITE);
    q.box(-80, 80, 76, 79, 0, 0, CONCRETE);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> barracks() {
  auto p = shell("military-barracks-cabin", "Alojamento Militar", 120, 80, 4,
                 {hexRgb("#6b7b4f"), hexRgb("#3d4630"), hexRgb("#4f5a3a"), hexRgb("#8a8470"),
                  hexRgb("#7b7562"), hexRgb("#4f5a3a"), hexRgb("#333a26"), hexRgb("#a19b84")});
  p->roof = RoofStyle::Gable;
  p->roofLayers = 12;
  p->roofOverhang = 2;
  p->windowSill = 12, p->windowTop = 26, p->windowWidth = 8, p->windowSpacing = 18;
  p->doors = {{Side::South, 0, 16, 32}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba olive = hexRgb("#4f5a3a");
    // Bunks along both long walls, lockers at the ends, a table in the aisle.
    for (int x = -48; x <= 32; x += 20) {
      q.bed(x + 2, x + 16, -32, -24, f, hexRgb("#d8d3c0"), olive);
      q.bed(x + 2, x + 16, 20, 28, f, hexRgb("#d8d3c0"), olive);
    }
    for (int z = -30; z <= 26; z += 8) q.box(50, 53, z, z + 6, f, f + 22, olive);
    q.table(-10, 0, 30, 10, f, WOOD);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> vehicleDepot() {
  auto p = shell("military-vehicle-hangar-depot", "Depósito de Veículos", 180, 140, 4,
                 {hexRgb("#6b7b4f"), hexRgb("#3d4630"), hexRgb("#c2b280"), hexRgb("#7d7d72"),
                  hexRgb("#717166"), hexRgb("#556047"), hexRgb("#333a26"), hexRgb("#9a9a88")});
  p->roofLayers = 8;
  p->windowSill = 24, p->windowTop = 36, p->windowWidth = 10, p->windowSpacing = 26;
  p->doors = {{Side::South, -44, 56, 40}, {Side::South, 30, 56, 40}, {Side::West, -40, 16, 32}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba yellow = hexRgb("#e8c547");
    // The lines keep four cells off the south doors' edges: the first door spans -72 to -16,
    // giving -76 and -12, and the second ends at 58, giving 62. Move them together with the doors.
    for (int x : {-76, -12, 62}) q.box(x, x, -50, 60, f - 1, f - 1, yellow);
    // Workbenches, a rack of crates and a fuel bowser along the north wall.
    q.counter(-80, -40, -62, -58, f, WOOD_DARK, STEEL, 12);
    for (int x = -20; x <= 40; x += 10) {
      for (int k = 0; k < 2; ++k) q.box(x, x + 8, -62, -54, f + 9 * k, f + 9 * k + 8, WOOD);
    }
    q.box(60, 82, -62, -50, f, f + 14, hexRgb("#4f5a3a"));
  };
  p->outside = [](Painter& q) {
    q.sign(Side::South, -6, 30, 40, 44, hexRgb("#333a26"), hexRgb("#c2b280"));
  };
  return p;
}

}  // namespace

// Appends to out without clearing it. Each plan must be finished before it is pushed, since out
// holds it as const.
void addWorksPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(trainStation());
  out.push_back(recyclingCenter());
  out.push_back(airportHangar());
  out.push_back(barracks());
  out.push_back(vehicleDepot());
}

}  // namespace tw::models::building
