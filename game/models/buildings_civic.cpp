// Civic buildings: the police headquarters and the city hall.
#include "game/models/building_fixtures.h"
#include "game/models/buildings.h"

namespace tw::models::building {
namespace {

namespace fx = fixtures;

int ri(double v) {
  return static_cast<int>(v);
}

std::shared_ptr<const WalkInPlan> policeStation() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "police-station-hq";
  p->name = "Delegacia Central";
  p->width = 220;
  p->height = 170;
  p->x0 = -108, p->x1 = 108, p->z0 = -84, p->z1 = 73;
  p->roofLayers = 10;
  p->colours = {hexRgb("#c9cfd8"), hexRgb("#5a6272"), hexRgb("#1f3a6b"), hexRgb("#d8dade"),
                hexRgb("#c4c8cf"), hexRgb("#8a8f98"), hexRgb("#3c4452"), hexRgb("#e6e4de")};
  p->doors = {{Side::South, 0, 24, 34}, {Side::North, 70, 36, 34}};
  // The corridor in front of the cells, and the vehicle bay in the north-east corner.
  p->innerWalls = {{-28, -81, -28, 70, {{-60, 16}, {0, 20}, {50, 16}}},
                   {30, -40, 105, -40, {{50, 16}}},
                   {30, -81, 30, -40}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0);
    const Rgba inner = q.plan().colours.inner, steel = STEEL;
    // Three holding cells behind the gate line; the gates themselves are the station's own.
    const auto& cells = fx::kPoliceCells;
    const int back = q.plan().x0 + q.plan().wallThickness, gate = ri(fx::kCellGateX);
    q.box(back, gate, ri(cells[0].band.z0) - 2, ri(cells[0].band.z0) - 1, f, 44, inner);
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
      q.box(back, gate, ri(cells[i].band.z1) + 1, ri(cells[i + 1].band.z0) - 1, f, 44, inner);
    }
    q.box(back, gate, ri(cells[2].band.z1) + 1, ri(cells[2].band.z1) + 2, f, 44, inner);
    for (const auto& c : cells) {
      const int z0 = ri(c.band.z0), z1 = ri(c.band.z1);
      q.counter(back, back + 8, z0 + 2, z1 - 8, f, steel, hexRgb("#6b7280"), 7);  // bunk
      q.box(back, back + 3, z1 - 4, z1 - 1, f, f + 6, WHITE);                     // toilet
      // Bars at each end of the doorway, where the gate closes.
      for (int z : {z0, z1}) q.box(gate - 1, gate, z, z, f, f + 32, DARK);
    }
    // Reception desk, dispatch desks and the recruitment kiosk.
    const auto& rec = fx::kPoliceReception;
    q.counter(ri(rec.x) - 12, ri(rec.x) + 12, ri(rec.z) + 4, ri(rec.z) + 7, f, hexRgb("#2d3e5f"),
              hexRgb("#e7e1d3"), 13);
    q.chair(ri(rec.x), ri(rec.z) - 2, f, hexRgb("#30343c"));
    q.desk(ri(rec.x) - 10, ri(rec.x) - 2, ri(rec.z) + 4, ri(rec.z) + 7, f + 3, DARK, true);
    const auto& dis = fx::kPoliceDispatch;
    q.desk(ri(dis.x) - 13, ri(dis.x) + 13, ri(dis.z) - 4, ri(dis.z) - 1, f, hexRgb("#4b5563"),
           true);
    for (int dx : {-8, 0, 8}) q.chair(ri(dis.x) + dx, ri(dis.z) + 3, f, hexRgb("#30343c"));
    const auto& kiosk = fx::kPoliceRecruitment;
    q.box(ri(kiosk.x) - 2, ri(kiosk.x) + 2, ri(kiosk.z) - 2, ri(kiosk.z) + 2, f, f + 15,
          hexRgb("#1f3a6b"));
    q.box(ri(kiosk.x) - 1, ri(kiosk.x) + 1, ri(kiosk.z) + 2, ri(kiosk.z) + 2, f + 9, f + 14,
          Rgba{90, 200, 250, 255});
    // Waiting benches and plants in the lobby.
    for (int x : {-22, 40}) q.counter(x, x + 14, 62, 65, f, WOOD, WOOD, 6);
    q.plant(-18, 66, f);
    q.plant(18, 66, f);
    // Offices along the east side.
    for (int z = -28; z <= 50; z += 26) {
      q.desk(60, 80, z, z + 5, f, WOOD, true);
      q.chair(70, z + 9, f, hexRgb("#30343c"));
      q.shelf(100, 104, z - 4, z + 8, f, WOOD_DARK, 20, z);
    }
    // The vehicle bay: parking lines on the floor.
    const Rgba yellow = hexRgb("#e8c547");
    for (int x : {48, 70, 92}) q.box(x, x, -78, -44, f - 1, f - 1, yellow);
  };
  p->outside = [](Painter& q) {
    // Front steps across the door, a flagpole, the sign and blue lamps either side of the door.
    q.box(-22, 22, 74, 78, 0, 2, CONCRETE);
    q.box(-22, 22, 79, 83, 0, 1, CONCRETE_DARK);
    q.box(-60, -59, 79, 80, 0, 43, STEEL);
    q.box(-58, -48, 79, 79, 34, 41, Paint([](int, int, int z) -> std::optional<Rgba> {
      return z % 2 ? hexRgb("#1f3a6b") : WHITE;
    }));
    q.sign(Side::South, 0, 56, 37, 42, hexRgb("#1f3a6b"), WHITE);
    for (int x : {-16, 15}) q.box(x, x + 1, 74, 74, 26, 29, Rgba{60, 130, 255, 255});
  };
  p->rooftop = [](Painter& q) {
    const int base = q.plan().roofStartLayer() + 2;
    for (int x : {-80, -50}) q.box(x, x + 12, -60, -48, base, base + 5, STEEL);
    q.box(80, 81, 40, 41, base, base + 7, DARK);             // radio mast
    q.box(-30, 30, -30, 30, base, base, hexRgb("#5b616b"));  // helipad
    q.box(-10, -7, -12, 12, base, base, WHITE);              // the H
    q.box(7, 10, -12, 12, base, base, WHITE);
    q.box(-7, 7, -2, 1, base, base, WHITE);
  };
  return p;
}

std::shared_ptr<const WalkInPlan> cityHall() {
  auto p = std::make_shared<WalkInPlan>();
  p->id = "dudu-hall-palace";
  p->name = "Prefeitura de Tidewell";
  p->width = 220;
  p->height = 160;
  p->x0 = -106, p->x1 = 106, p->z0 = -76, p->z1 = 66;
  p->storeys = 2;
  p->upperSlabTop = 48;
  p->wallLimit = 90;
  p->roofLayers = 26;
  p->colours = {hexRgb("#efe6d2"), hexRgb("#b9ab8e"), hexRgb("#c9a24a"), hexRgb("#e8e4dc"),
                hexRgb("#cfc8ba"), hexRgb("#6c7a89"), hexRgb("#4a5563"), hexRgb("#f4efe4")};
  p->windowSill = 10, p->windowTop = 32, p->windowWidth = 8, p->windowSpacing = 20;
  p->doors = {{Side::South, 0, 28, 38}};
  p->innerWalls = {{-103, -20, -22, -20, {{-60, 18}}},
                   {22, -20, 103, -20, {{60, 18}}},
                   // The mayor's office upstairs.
                   {-42, -13, 42, -13, {{0, 16}}, 1},
                   {-42, -73, -42, -13, {}, 1},
                   {42, -73, 42, -13, {}, 1}};
  p->furnish = [](Painter& q) {
    const int f = q.plan().storeyFloor(0), up = q.plan().storeyFloor(1);
    const Rgba red = hexRgb("#9b2335"), gold = hexRgb("#c9a24a");
    q.rug(-14, 14, -10, 60, f, red, gold);
    // West wing: the candidacy desk; east wing: the ballot urn and two booths.
    const auto& desk = fx::kHallCandidacyDesk;
    q.counter(ri(desk.x0) + 12, ri(desk.x1) - 12, 4, 8, f, WOOD_DARK, hexRgb("#e7dcc2"), 13);
    q.desk(-60, -50, -4, 0, f + 3, WOOD, true);
    q.chair(-55, -8, f, red);
    const auto& urn = fx::kHallBallotUrn;
    const int ux = ri((urn.x0 + urn.x1) / 2), uz = ri((urn.z0 + urn.z1) / 2);
    q.box(ux - 4, ux + 4, uz - 4, uz + 4, f, f + 8, WOOD_DARK);
    q.box(ux - 3, ux + 3, uz - 3, uz + 3, f + 9, f + 13, WHITE);
    q.box(ux - 2, ux + 2, uz, uz, f + 13, f + 13, DARK);
    for (int x : {ri(urn.x0) + 6, ri(urn.x1) - 12}) {
      q.box(x, x + 6, ri(urn.z1) - 10, ri(urn.z1) - 10, f, f + 20, hexRgb("#3f5d7d"));
    }
    // Benches in the central hall and the stair to the upper floor.
    for (int z : {10, 30}) {
      q.counter(-40, -22, z, z + 3, f, WOOD, WOOD, 6);
      q.counter(22, 40, z, z + 3, f, WOOD, WOOD, 6);
    }
    q.stair(-100, -70, -62, hexRgb("#d6cdb9"));
    // Upstairs: the mayor's desk, flags and shelves; meeting tables outside the office.
    const auto& office = fx::kHallMayorOffice;
    const int oz = ri((office.z0 + office.z1) / 2);
    q.rug(-30, 30, oz - 20, oz + 18, up, red, gold);
    q.desk(-14, 14, oz - 6, oz - 2, up, WOOD_DARK, true);
    q.chair(0, oz - 10, up, red);
    q.box(-30, -29, -70, -69, up, up + 30, gold);
    q.box(-28, -22, -70, -70, up + 20, up + 28, hexRgb("#2f7a4b"));
    q.shelf(20, 38, -72, -69, up, WOOD_DARK, 24, 3);
    for (int x : {-75, 70}) {
      q.table(x, 20, 22, 12, up, WOOD);
      for (int dx : {-6, 0, 6}) q.chair(x + dx, 29, up, red);
    }
  };
  p->outside = [](Painter& q) {
    // The portico: a stepped plinth and six columns carrying a pediment band.
    q.box(-40, 40, 67, 72, 0, 2, hexRgb("#d9cfb8"));
    q.box(-40, 40, 73, 77, 0, 1, hexRgb("#cbbfa4"));
    for (int x = -36; x <= 36; x += 14) q.box(x, x + 3, 69, 72, 3, 60, WHITE);
    q.box(-42, 42, 67, 74, 61, 66, hexRgb("#e4d8bc"));
    q.sign(Side::South, 0, 60, 50, 56, hexRgb("#c9a24a"), hexRgb("#fff6d5"));
  };
  p->rooftop = [](Painter& q) {
    // A copper dome on a drum at the centre.
    const int base = q.plan().roofStartLayer() + 2;
    VoxelBuilder& b = q.voxels();
    const int cx = q.mx(0), cy = q.my(-5);
    const Rgba copper = hexRgb("#5fa39a"), drum = hexRgb("#efe6d2");
    for (int l = base; l < base + 6; ++l) {
      for (int y = cy - 24; y <= cy + 24; ++y) {
        for (int x = cx - 24; x <= cx + 24; ++x) {
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 22 * 22) b.set(x, y, l, drum);
        }
      }
    }
    // The dome closes 18 layers up; a gilded finial stands on it.
    for (int l = base + 6; l < base + 6 + 23; ++l) {
      const double h = l - (base + 6);
      const double r2 = 22.0 * 22.0 - (h * 1.25) * (h * 1.25);
      if (r2 <= 0) {
        b.box(cx, cx, cy, cy, l, l, hexRgb("#c9a24a"));
        continue;
      }
      for (int y = cy - 22; y <= cy + 22; ++y) {
        for (int x = cx - 22; x <= cx + 22; ++x) {
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2) b.set(x, y, l, copper);
        }
      }
    }
  };
  return p;
}

}  // namespace

void addCivicPlans(std::vector<std::shared_ptr<const WalkInPlan>>& out) {
  out.push_back(policeStation());
  out.push_back(cityHall());
}

}  // namespace tw::models::building
