// Construction machines, all in the shared machine palette: yellow paint, black trim, steel.
#include <cmath>
#include <tuple>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicle";
const MachinePalette& P = MACHINE_PALETTE;

// A glass operator cab on a machine, with the orange beacon on its roof.
void operatorCab(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z0, int z1) {
  CabSpec c = truckCab(x0, x1, y0, y1, z0, z1, P.paint);
  c.pillar = P.black;
  c.glass = P.glass;
  c.glassBright = P.glassBright;
  b.cab(c);
  const int cy = (y0 + y1) / 2;
  b.box(x0 + 1, x0 + 2, cy, cy + 1, z1 + 1, z1 + 1, P.beacon);
}

// Crawler tracks on both sides, with idlers, tread bars and road wheels.
void tracks(VoxelBuilder& b, int x0, int x1, int width, int trackW, int height) {
  const double r = height / 2.0;
  for (auto [ya, yb, outer] :
       {std::tuple{0, trackW - 1, 0}, std::tuple{width - trackW, width - 1, width - 1}}) {
    b.box(static_cast<int>(x0 + r), static_cast<int>(x1 - r), ya, yb, 0, height, P.tyre);
    b.drumY(x0 + r, r, r, ya, yb, P.tyre);
    b.drumY(x1 - r, r, r, ya, yb, P.tyre);
    for (int x = x0; x <= x1; x += 2) {
      b.box(x, x, ya, yb, height, height,
            Paint([&b](int px, int py, int pz) -> std::optional<Rgba> {
              if (!b.filled(px, py, pz)) return std::nullopt;
              return MACHINE_PALETTE.tread;
            }));
    }
    b.box(static_cast<int>(x0 + r), static_cast<int>(x1 - r), outer, outer, 2, height - 2,
          P.steelDark);
    b.drumY(x0 + r, r, r - 1.5, outer, outer, P.steel);
    b.drumY(x1 - r, r, r - 1.5, outer, outer, P.steel);
  }
}

void bucket(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z0, int z1) {
  b.box(x0, x1, y0, y1, z0, z0, P.steelDark);
  b.box(x0, x0, y0, y1, z0, z1, P.steelDark);
  b.box(x0, x1, y0, y0, z0, z1, P.steelDark);
  b.box(x0, x1, y1, y1, z0, z1, P.steelDark);
  for (int y = y0; y <= y1; y += 2) b.set(x1 + 1, y, z0, P.steel);  // teeth
}

}  // namespace

StackPtr generateCrawlerExcavator() {
  VoxelBuilder b(84, 40, 34);
  tracks(b, 6, 56, 40, 9, 7);
  b.box(14, 48, 9, 30, 4, 7, P.black);  // the undercarriage and slew ring
  // The upper house: counterweight at the rear, engine deck, cab on the left front.
  b.box(4, 44, 4, 35, 8, 17, P.paint);
  b.box(2, 10, 4, 35, 8, 19, P.paintDark);
  for (int x = 14; x <= 26; x += 3) b.box(x, x, 20, 33, 17, 17, P.black);  // engine grille
  b.box(20, 21, 30, 31, 18, 24, P.black);                                  // exhaust
  operatorCab(b, 32, 44, 4, 15, 17, 30);
  // Boom rising forward from the house, the arm dropping to the bucket at the front.
  b.beamXZ(42, 16, 64, 31, 2.0, 18, 22, P.paint);
  b.beamXZ(64, 31, 76, 8, 1.6, 18, 22, P.paint);
  b.beamXZ(48, 20, 62, 29, 0.6, 17, 17, P.steel);  // hydraulic ram
  bucket(b, 72, 82, 14, 26, 1, 8);
  lampPair(b, 61, 17, 23, 1, 28, 29, HEADLIGHT);  // work lamps on the boom
  tailLights(b, 2, 5, 34, 2, 14, 15);
  return vehicle::finishStack(b, "construction-crawler-excavator", "Escavadeira de Esteira",
                              kCategory);
}

StackPtr generateBackhoeLoader() {
  VoxelBuilder b(74, 32, 30);
  // Body and engine hood at the front, the cab over the big rear wheels.
  b.box(14, 58, 4, 27, 5, 12, P.paint);
  b.box(44, 58, 7, 24, 13, 17, P.paint);
  for (int x = 46; x <= 56; x += 2) b.box(x, x, 8, 23, 17, 17, P.black);
  b.box(50, 51, 20, 21, 18, 24, P.black);
  operatorCab(b, 18, 36, 5, 26, 12, 28);
  // Loader arms and the wide bucket in front; the backhoe folded at the rear.
  for (int y : {3, 28}) b.beamXZ(24, 13, 64, 7, 1.0, y, y, P.paint);
  bucket(b, 63, 72, 1, 30, 1, 8);
  b.box(6, 13, 6, 25, 5, 9, P.paintDark);  // stabiliser frame
  for (int y : {5, 26}) b.box(6, 9, y, y, 0, 8, P.steelDark);
  b.beamXZ(11, 10, 4, 24, 1.5, 14, 17, P.paint);
  b.beamXZ(4, 24, 1, 8, 1.2, 14, 17, P.paint);
  b.box(0, 4, 13, 18, 2, 6, P.steelDark);
  headlights(b, 58, 8, 23, 2, 11, 12);
  tailLights(b, 14, 4, 27, 2, 10, 11);
  wheelPair(b, {26, 8, 0}, 0, 31, 5, P.paint);
  wheelPair(b, {52, 5, 0}, 1, 30, 4, P.paint);
  return vehicle::finishStack(b, "construction-backhoe-loader", "Retroescavadeira", kCategory);
}

StackPtr generateCrawlerBulldozer() {
  VoxelBuilder b(72, 38, 30);
  tracks(b, 6, 58, 38, 9, 8);
  // Engine hood forward, cab over the rear, the ripper tooth behind, the blade ahead.
  b.box(8, 56, 9, 28, 5, 11, P.paint);
  b.box(34, 56, 11, 26, 12, 18, P.paint);
  for (int x = 38; x <= 54; x += 3) b.box(x, x, 12, 25, 18, 18, P.black);
  b.box(44, 45, 23, 24, 19, 25, P.black);
  operatorCab(b, 12, 30, 10, 27, 11, 28);
  b.box(0, 5, 15, 22, 3, 9, P.steelDark);
  b.box(0, 1, 18, 19, 0, 3, P.steel);
  for (int y : {9, 28}) b.beamXZ(40, 6, 64, 6, 1.2, y, y, P.paintDark);
  for (int x = 64; x <= 70; ++x) {
    const int lean = (x - 64) / 3;
    b.box(x, x, 0, 37, 1 + lean, 14 - (70 - x) / 3, x == 64 ? P.steelDark : P.paint);
  }
  b.box(71, 71, 0, 37, 1, 3, P.steel);  // cutting edge
  headlights(b, 56, 11, 26, 2, 16, 17);
  tailLights(b, 8, 11, 26, 2, 9, 10);
  return vehicle::finishStack(b, "construction-crawler-bulldozer", "Trator de Esteira", kCategory);
}

StackPtr generateHeavyDumpTruck() {
  VoxelBuilder b(88, 38, 32);
  b.box(6, 80, 7, 30, 5, 9, P.black);
  // The dump body reaching forward over the cab as a canopy.
  for (int x = 2; x <= 70; ++x) {
    const int floor = 11 + (70 - x) / 16;
    b.box(x, x, 2, 35, floor, floor + 1, P.paint);
    b.box(x, x, 2, 3, floor, 27, P.paint);
    b.box(x, x, 34, 35, floor, 27, P.paint);
  }
  b.box(2, 3, 2, 35, 10, 22, P.paint);
  b.box(66, 70, 2, 35, 12, 31, P.paint);
  b.box(71, 82, 2, 35, 29, 31, P.paintDark);
  for (int x = 10; x <= 62; x += 9) stripe(b, x, x, 0, 37, 12, 27, P.paintDark);
  // Front engine deck with the cab on its left, the radiator grille, stairs.
  b.box(71, 87, 6, 31, 8, 18, P.paint);
  b.box(87, 87, 10, 27, 9, 16, P.black);
  operatorCab(b, 72, 82, 3, 14, 18, 28);
  b.box(84, 86, 3, 5, 4, 17, P.steelDark);  // access ladder
  headlights(b, 87, 6, 31, 3, 16, 17);
  tailLights(b, 2, 2, 35, 2, 12, 13);
  wheelPair(b, {18, 8, 0}, 0, 37, 6, P.steel);
  wheelPair(b, {75, 8, 0}, 0, 37, 5, P.steel);
  return vehicle::finishStack(b, "construction-heavy-dump-truck", "Caminhão Fora-de-Estrada",
                              kCategory);
}

StackPtr generateCementMixerTruck() {
  VoxelBuilder b(88, 34, 32);
  const Rgba drum = hexRgb("#e4e6e8"), fin = hexRgb("#f28c28");
  b.box(3, 84, 5, 28, 3, 5, CHASSIS);
  // Cab-over front in machine yellow.
  b.box(70, 87, 2, 31, 6, 16, P.paint);
  b.cab(truckCab(70, 87, 2, 31, 16, 27, P.paint));
  b.box(87, 87, 6, 27, 8, 13, P.black);
  headlights(b, 87, 2, 31, 3, 8, 9);
  b.box(74, 75, 15, 16, 28, 28, P.beacon);
  // The tilted drum, fat in the middle, with a spiral band; the chute at the rear.
  b.drumX(
      8, 66, 16.5, [](int x) { return 16.0 + (66 - x) * 0.09; },
      [](int x) {
        const double t = (x - 8) / 58.0;
        return 7.0 + 6.0 * std::sin(t * 3.14159);
      },
      Paint([drum, fin](int x, int y, int z) -> std::optional<Rgba> {
        return (x + z * 2 + y / 4) % 14 < 2 ? fin : drum;
      }));
  b.box(62, 68, 8, 25, 6, 14, P.steelDark);  // drum mount
  b.box(4, 10, 10, 23, 6, 14, P.steelDark);
  b.beamXZ(6, 22, 0, 12, 1.2, 15, 18, P.steel);
  b.box(0, 2, 14, 19, 6, 8, P.steel);
  tailLights(b, 3, 2, 31, 2, 6, 7);
  wheelPair(b, {12, 5.5, 0}, 0, 33);
  wheelPair(b, {25, 5.5, 0}, 0, 33);
  wheelPair(b, {78, 5.5, 0}, 0, 33);
  return vehicle::finishStack(b, "construction-cement-mixer-truck", "Caminhão Betoneira",
                              kCategory);
}

StackPtr generateRoadRoller() {
  VoxelBuilder b(66, 32, 30);
  // The steel drum in its yoke at the front, the engine body, the canopy over the seat.
  b.drumY(53, 10, 10, 2, 29, P.steel);
  b.drumY(53, 10, 3, 1, 30, P.steelDark);
  for (int y : {0, 31}) b.beamXZ(41, 16, 53, 10, 1.5, y, y, P.paint);
  b.box(41, 44, 0, 31, 14, 19, P.paint);
  b.box(1, 40, 4, 27, 6, 16, P.paint);
  for (int x = 8; x <= 20; x += 3) b.box(x, x, 6, 25, 16, 16, P.black);
  b.box(26, 36, 10, 21, 17, 18, P.black);  // the seat deck
  b.box(28, 30, 12, 19, 19, 21, P.black);
  for (int x : {24, 38}) {
    for (int y : {5, 26}) b.box(x, x, y, y, 17, 28, P.black);
  }
  b.box(23, 39, 4, 27, 29, 29, P.paint);
  b.box(30, 31, 15, 16, 29, 29, P.beacon);
  headlights(b, 44, 2, 29, 2, 18, 19);
  tailLights(b, 1, 4, 27, 2, 13, 14);
  wheelPair(b, {14, 6, 0}, 0, 31, 5, P.paint);
  return vehicle::finishStack(b, "construction-road-roller", "Rolo Compactador", kCategory);
}

StackPtr generateMotorGrader() {
  VoxelBuilder b(96, 32, 30);
  // Long arched front frame reaching to the front axle, the blade under its middle.
  b.beamXZ(36, 12, 88, 12, 1.6, 14, 17, P.paint);
  b.box(84, 94, 9, 22, 7, 13, P.paint);
  b.box(94, 94, 4, 27, 6, 8, P.black);  // push plate
  headlights(b, 94, 9, 22, 2, 11, 12);
  b.beamXY(48, 4, 60, 27, 1.0, 2, 6, P.steelDark);  // the angled moldboard
  b.box(52, 56, 12, 19, 7, 11, P.steel);            // circle drive
  // Engine at the rear, cab over the tandem wheels.
  b.box(0, 22, 5, 26, 6, 16, P.paint);
  for (int x = 3; x <= 19; x += 3) b.box(x, x, 7, 24, 16, 16, P.black);
  b.box(10, 11, 22, 23, 17, 22, P.black);
  operatorCab(b, 23, 38, 5, 26, 10, 28);
  b.box(23, 38, 5, 26, 6, 9, P.paint);
  tailLights(b, 0, 5, 26, 2, 12, 13);
  wheelPair(b, {8, 5.5, 0}, 0, 31, 4, P.paint);
  wheelPair(b, {21, 5.5, 0}, 0, 31, 4, P.paint);
  wheelPair(b, {88, 5.5, 0}, 1, 30, 4, P.paint);
  return vehicle::finishStack(b, "construction-motor-grader", "Motoniveladora", kCategory);
}

StackPtr generateTelehandler() {
  VoxelBuilder b(74, 32, 30);
  // A low chassis, the cab on the left, the engine on the right, the boom along the middle.
  b.box(8, 62, 4, 27, 4, 11, P.paint);
  b.box(3, 7, 6, 25, 5, 12, P.paintDark);  // counterweight
  operatorCab(b, 30, 46, 3, 13, 11, 28);
  b.box(12, 30, 19, 28, 11, 16, P.paint);
  for (int x = 14; x <= 28; x += 3) b.box(x, x, 20, 27, 16, 16, P.black);
  b.beamXZ(6, 14, 60, 22, 2.2, 14, 18, P.paint);
  b.beamXZ(48, 20, 66, 23, 1.6, 15, 17, P.paintDark);
  // The fork carriage hanging from the boom's head, tines forward.
  b.box(66, 67, 8, 24, 6, 24, P.black);
  for (int y : {10, 21}) b.box(66, 73, y, y + 1, 6, 6, P.steelDark);
  headlights(b, 62, 4, 27, 2, 9, 10);
  tailLights(b, 3, 6, 25, 2, 9, 10);
  wheelPair(b, {18, 6.5, 0}, 0, 31, 5, P.paint);
  wheelPair(b, {54, 6.5, 0}, 0, 31, 5, P.paint);
  return vehicle::finishStack(b, "construction-telehandler", "Manipulador Telescópico", kCategory);
}

StackPtr generateBoomCraneTruck() {
  VoxelBuilder b(96, 36, 32);
  b.box(3, 92, 6, 29, 4, 7, CHASSIS);
  // Cab-over at the front; the crane's house and the lattice-free telescopic boom laid forward.
  b.box(80, 95, 2, 33, 8, 17, P.paint);
  b.cab(truckCab(80, 95, 2, 33, 17, 27, P.paint));
  b.box(95, 95, 8, 27, 9, 14, P.black);
  headlights(b, 95, 2, 33, 3, 9, 10);
  b.box(4, 78, 3, 32, 8, 10, P.paintDark);  // the deck
  b.box(8, 26, 6, 29, 11, 22, P.paint);     // crane house with its counterweight
  b.box(4, 8, 6, 29, 11, 18, P.steelDark);
  operatorCab(b, 20, 28, 22, 30, 11, 22);
  b.beamXZ(20, 24, 94, 29, 2.0, 12, 17, P.paint);
  b.beamXZ(60, 27, 94, 30, 1.2, 13, 16, P.paintDark);
  b.box(92, 95, 13, 16, 25, 28, P.black);  // hook block stowed at the tip
  // Outriggers folded along the sides, red and white.
  for (int x : {10, 70}) {
    b.box(x, x + 5, 0, 2, 6, 8, Paint([](int px, int, int) -> std::optional<Rgba> {
            return px % 2 ? hexRgb("#c0262d") : WHITE;
          }));
    b.box(x, x + 5, 33, 35, 6, 8, Paint([](int px, int, int) -> std::optional<Rgba> {
            return px % 2 ? hexRgb("#c0262d") : WHITE;
          }));
  }
  tailLights(b, 4, 3, 32, 2, 8, 9);
  wheelPair(b, {18, 5.5, 0}, 0, 35);
  wheelPair(b, {32, 5.5, 0}, 0, 35);
  wheelPair(b, {58, 5.5, 0}, 0, 35);
  wheelPair(b, {86, 5.5, 0}, 0, 35);
  return vehicle::finishStack(b, "construction-boom-crane-truck", "Caminhão Guindaste", kCategory);
}

}  // namespace tw::models
