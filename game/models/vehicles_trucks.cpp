// Trucks and vans: the city bus, pickups and work trucks, the camper, the cash truck, the tractor.
#include <cmath>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicle";

// A bonnet ahead of a cab: the engine box from x0 to the nose at x1, grille and lamps on its face.
void bonnet(VoxelBuilder& b, int x0, int x1, int yL, int yR, int z0, int z1, Rgba paint) {
  b.box(x0, x1, yL, yR, z0, z1, paint);
  b.box(x1, x1, yL + 3, yR - 3, z0 + 1, z1 - 1, TRIM);
  for (int z = z0 + 1; z < z1; z += 2) b.box(x1, x1, yL + 4, yR - 4, z, z, CHROME);
  headlights(b, x1, yL, yR, 2, z1 - 2, z1 - 1);
  b.box(x1, x1, yL, yR, z0, z0, TRIM);  // bumper
}

// A flat-fronted cab (cab-over or van) from x0 to x1: painted lower body, glass cab above it,
// lamps and bumper on the front face.
void flatCab(VoxelBuilder& b, int x0, int x1, int yL, int yR, int z0, int zBelt, int zRoof,
             Rgba paint) {
  b.box(x0, x1, yL, yR, z0, zBelt, paint);
  b.cab(truckCab(x0, x1, yL, yR, zBelt, zRoof, paint));
  b.box(x1, x1, yL + 3, yR - 3, z0 + 2, zBelt - 2, TRIM);
  headlights(b, x1, yL, yR, 3, z0 + 2, z0 + 3);
  b.box(x1, x1, yL, yR, z0, z0, TRIM);
}

// A giant burger sign standing on a roof at layer z: bun, patty, cheese, domed top bun.
void burger(VoxelBuilder& b, double cx, double cy, int z) {
  const Rgba bun = hexRgb("#d9963f"), patty = hexRgb("#5b3a1e"), cheese = hexRgb("#ffc928");
  const struct {
    int dz;
    double r;
    Rgba colour;
  } layers[] = {{0, 4.0, bun}, {1, 4.5, patty}, {2, 4.6, cheese}, {3, 4.0, bun}};
  for (const auto& l : layers) {
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        if (std::hypot(x - cx, (y - cy) * 1.1) <= l.r) b.set(x, y, z + l.dz, l.colour);
      }
    }
  }
}

// The chassis rails under a truck.
void chassis(VoxelBuilder& b, int x0, int x1, int yL, int yR, int z) {
  b.box(x0, x1, yL, yR, z, z + 1, CHASSIS);
}

// Amber beacons on a cab roof.
void beacons(VoxelBuilder& b, int x, int yL, int yR, int z) {
  b.box(x, x + 1, yL, yL + 1, z, z, INDICATOR);
  b.box(x, x + 1, yR - 1, yR, z, z, INDICATOR);
}

}  // namespace

StackPtr generateBus() {
  VoxelBuilder b(80, 30, 36);
  const Rgba paint = hexRgb("#f4f1e8"), band = hexRgb("#0f8a8a");
  chassis(b, 4, 75, 3, 26, 2);
  shellBox(b, 0, 79, 1, 28, 4, 34, paint);
  // Window band along both sides, the big windscreen, and two doors on the kerb side.
  sideWindows(b, 4, 72, 1, 28, 17, 29, 8, PILLAR);
  b.box(79, 79, 3, 26, 15, 31, GLASS);
  b.box(79, 79, 3, 26, 22, 22, GLASS_BRIGHT);
  for (int x0 : {66, 32}) b.box(x0, x0 + 5, 28, 28, 5, 29, GLASS);
  // Livery bands, destination sign, lamps, bumpers, the roof air-conditioning pod.
  stripe(b, 0, 79, 0, 29, 10, 12, band);
  stripe(b, 0, 79, 0, 29, 31, 31, band);
  b.box(79, 79, 6, 23, 32, 33, INDICATOR);
  headlights(b, 79, 2, 27, 3, 8, 9);
  tailLights(b, 0, 2, 27, 2, 8, 13);
  b.box(79, 79, 1, 28, 4, 5, TRIM);
  b.box(0, 0, 1, 28, 4, 5, TRIM);
  b.box(30, 52, 6, 23, 35, 35, hexRgb("#c9ccd1"));
  b.box(2, 10, 8, 21, 35, 35, hexRgb("#9aa0a8"));  // engine grille on the roof at the rear
  wheelPair(b, {15, 5, 0}, 0, 29);
  wheelPair(b, {64, 5, 0}, 0, 29);
  return vehicle::finishStack(b, "bus", "Ônibus Urbano", kCategory);
}

StackPtr generatePickupTruck() {
  VoxelBuilder b(68, 30, 26);
  CarDesign d;
  d.length = 68;
  d.width = 30;
  d.layers = 26;
  d.paint = hexRgb("#b7462e");
  d.bumper = CHROME;
  d.wheelR = 5.5;
  d.rearAxle = 14;
  d.frontAxle = 54;
  d.sillZ = 4;
  d.hoodZ = 15;
  d.deckZ = 14;
  d.beltZ = 15;
  d.cabinRear = 29;
  d.cabinFront = 46;
  d.roofZ = 25;
  d.rakeR = 0.1;
  d.rakeF = 0.7;
  d.tumble = 0;
  d.noseDrop = 1;
  d.tailDrop = 0;
  d.corner = 1;
  d.openTop = [](int x, int y) { return x >= 1 && x <= 26 && y >= 3 && y <= 26; };
  buildCar(b, d);
  // The bed floor in dark liner, a tailgate handle and a chrome grille.
  b.box(1, 26, 3, 26, 5, 5, hexRgb("#2b2b2e"));
  b.box(0, 0, 12, 17, 11, 11, CHROME);
  b.box(67, 67, 7, 22, 10, 12, CHROME);
  return vehicle::finishStack(b, "pickup-truck", "Picape", kCategory);
}

StackPtr generateRefrigeratedTruck() {
  VoxelBuilder b(84, 32, 32);
  const Rgba cab = hexRgb("#1f5fa8"), box = hexRgb("#f1f3f5");
  chassis(b, 3, 80, 4, 27, 3);
  flatCab(b, 66, 83, 2, 29, 4, 15, 26, cab);
  // The insulated box with its cooling unit over the cab, ribbed sides and a blue band.
  b.box(0, 63, 1, 30, 5, 31, box);
  for (int x = 2; x <= 62; x += 4) stripe(b, x, x, 0, 31, 6, 30, hexRgb("#d9dde2"));
  stripe(b, 0, 63, 0, 31, 12, 14, hexRgb("#38bdf8"));
  b.box(64, 67, 8, 23, 21, 30, hexRgb("#9aa3ad"));  // the cooling unit over the cab
  for (int z = 23; z <= 29; z += 2) b.box(67, 67, 10, 21, z, z, TRIM);
  tailLights(b, 0, 1, 30, 2, 6, 9);
  b.box(0, 0, 15, 16, 6, 30, TRIM);  // door seam
  wheelPair(b, {12, 5, 0}, 0, 31);
  wheelPair(b, {24, 5, 0}, 0, 31);
  wheelPair(b, {74, 5, 0}, 0, 31);
  return vehicle::finishStack(b, "refrigerated-truck", "Caminhão Frigorífico", kCategory);
}

StackPtr generateTowTruck() {
  VoxelBuilder b(68, 30, 26);
  const Rgba paint = hexRgb("#f2b705"), deck = hexRgb("#4b5563");
  chassis(b, 2, 64, 4, 25, 3);
  bonnet(b, 56, 67, 2, 27, 5, 13, paint);
  b.box(42, 55, 2, 27, 5, 13, paint);
  b.cab(truckCab(42, 55, 2, 27, 13, 24, paint, 3));
  beacons(b, 46, 4, 25, 25);
  b.box(49, 50, 10, 19, 25, 25, INDICATOR);
  // The tilting flatbed with its rails, the winch and the underlift at the tail.
  b.box(0, 40, 1, 28, 7, 8, deck);
  b.box(0, 40, 1, 1, 9, 9, CHROME);
  b.box(0, 40, 28, 28, 9, 9, CHROME);
  b.box(36, 40, 10, 19, 9, 13, TRIM);
  b.box(0, 2, 12, 17, 3, 6, TRIM);
  tailLights(b, 0, 1, 28, 2, 7, 8);
  wheelPair(b, {12, 5, 0}, 0, 29);
  wheelPair(b, {58, 5, 0}, 0, 29);
  return vehicle::finishStack(b, "tow-truck", "Guincho Plataforma", kCategory);
}

StackPtr generateLoggingTruck() {
  VoxelBuilder b(88, 32, 28);
  const Rgba paint = hexRgb("#2f7d4f"), bark = hexRgb("#6b4423"), cut = hexRgb("#d9b07a");
  chassis(b, 2, 84, 5, 26, 3);
  bonnet(b, 74, 87, 3, 28, 5, 15, paint);
  b.box(60, 73, 3, 28, 5, 15, paint);
  b.cab(truckCab(60, 73, 3, 28, 15, 27, paint, 3));
  b.box(64, 65, 29, 29, 10, 27, CHROME);  // exhaust stack
  // Three bunks with stakes and a load of logs; the log ends show the pale cut wood.
  for (int x : {6, 30, 54}) {
    b.box(x, x + 1, 2, 29, 5, 6, TRIM);
    b.box(x, x + 1, 2, 2, 7, 20, TRIM);
    b.box(x, x + 1, 29, 29, 7, 20, TRIM);
  }
  const double logR = 3.4;
  for (int row = 0; row < 3; ++row) {
    const int count = 4 - row;
    for (int i = 0; i < count; ++i) {
      const double cy = 5.5 + (row * 3.4) + i * 6.8, cz = 10.5 + row * 5.8;
      b.drumX(
          1, 57, cy, [cz](int) { return cz; }, [logR](int) { return logR; }, bark);
      b.drumX(
          1, 1, cy, [cz](int) { return cz; }, [logR](int) { return logR - 0.6; }, cut);
    }
  }
  tailLights(b, 0, 3, 28, 2, 5, 6);
  wheelPair(b, {12, 5, 0}, 0, 31);
  wheelPair(b, {24, 5, 0}, 0, 31);
  wheelPair(b, {78, 5, 0}, 0, 31);
  return vehicle::finishStack(b, "logging-truck", "Titan Timber Hauler (Caminhão de Madeira)",
                              kCategory);
}

StackPtr generateGarbageTruck() {
  VoxelBuilder b(80, 30, 30);
  const Rgba paint = hexRgb("#3f8f3a"), cab = hexRgb("#e9ecef");
  chassis(b, 3, 76, 4, 25, 3);
  flatCab(b, 62, 79, 1, 28, 4, 14, 25, cab);
  beacons(b, 66, 3, 26, 26);
  // The rounded compactor body with its rib lines, the hopper and tailgate at the rear.
  b.drumX(
      6, 60, 14.5, [](int) { return 16.0; }, [](int) { return 13.5; }, paint);
  b.box(6, 60, 1, 28, 5, 16, paint);
  for (int x = 12; x <= 58; x += 8) stripe(b, x, x, 0, 29, 5, 29, shadeRgb(paint, 0.75));
  b.box(0, 6, 2, 27, 5, 24, hexRgb("#4b5563"));
  b.box(0, 0, 6, 23, 7, 12, TRIM);  // the hopper mouth
  tailLights(b, 0, 2, 27, 2, 18, 21);
  b.box(0, 0, 2, 27, 25, 25, INDICATOR);
  wheelPair(b, {14, 5, 0}, 0, 29);
  wheelPair(b, {26, 5, 0}, 0, 29);
  wheelPair(b, {70, 5, 0}, 0, 29);
  return vehicle::finishStack(b, "garbage-truck", "Caminhão de Coleta & Reciclagem", kCategory);
}

StackPtr generateMotorhomeVan() {
  VoxelBuilder b(70, 30, 28);
  const Rgba body = hexRgb("#f5f0e6"), band = hexRgb("#c2682c");
  chassis(b, 3, 66, 4, 25, 3);
  bonnet(b, 60, 69, 2, 27, 5, 12, body);
  b.cab(truckCab(50, 59, 2, 27, 12, 22, body, 2));
  b.box(50, 59, 2, 27, 5, 12, body);
  // The living box overhangs the cab with the bed alcove; windows, door and a roof hatch.
  shellBox(b, 0, 49, 1, 28, 5, 27, body);
  b.box(44, 58, 1, 28, 23, 27, body);
  sideWindows(b, 6, 20, 1, 28, 14, 19, 6, PILLAR);
  b.box(30, 35, 28, 28, 6, 21, hexRgb("#a8a29e"));  // the door
  b.box(32, 33, 28, 28, 16, 19, GLASS);
  stripe(b, 0, 58, 0, 29, 9, 10, band);
  stripe(b, 0, 58, 0, 29, 12, 12, hexRgb("#8b5a2b"));
  b.box(20, 27, 10, 19, 27, 27, hexRgb("#d6d3d1"));
  b.box(0, 0, 8, 21, 20, 24, GLASS);
  tailLights(b, 0, 1, 28, 2, 7, 10);
  wheelPair(b, {14, 5, 0}, 0, 29);
  wheelPair(b, {60, 5, 0}, 0, 29);
  return vehicle::finishStack(b, "motorhome-van", "Motorhome Van 4x4", kCategory);
}

StackPtr generateFoodTruckBurgerVan() {
  VoxelBuilder b(42, 20, 24);
  const Rgba body = hexRgb("#e23b2e"), trim = hexRgb("#ffd23f");
  chassis(b, 2, 39, 3, 16, 2);
  flatCab(b, 31, 41, 1, 18, 3, 11, 21, body);
  // The kitchen box with the serving hatch and awning on the kerb side and a burger on the roof.
  shellBox(b, 0, 30, 1, 18, 3, 19, body);
  b.box(8, 24, 18, 18, 10, 16, hexRgb("#3a2a20"));
  b.box(9, 23, 18, 18, 10, 10, hexRgb("#d9d9d9"));  // the counter
  for (int x = 7; x <= 25; ++x) b.set(x, 19, 17, (x / 2) % 2 ? trim : WHITE);
  stripe(b, 0, 41, 0, 19, 6, 7, trim);
  burger(b, 15, 9.5, 20);
  tailLights(b, 0, 1, 18, 2, 6, 8);
  wheelPair(b, {8, 3.5, 0}, 0, 19);
  wheelPair(b, {35, 3.5, 0}, 0, 19);
  return vehicle::finishStack(b, "food-truck-burger-van", "Food Truck de Hambúrguer", kCategory);
}

StackPtr generateArmoredTruck() {
  VoxelBuilder b(82, 34, 30);
  const Rgba steel = hexRgb("#4a5560"), gold = hexRgb("#c9a227");
  chassis(b, 3, 78, 4, 29, 3);
  bonnet(b, 70, 81, 2, 31, 5, 14, steel);
  b.box(56, 69, 2, 31, 5, 14, steel);
  b.cab(truckCab(56, 69, 2, 31, 14, 25, steel, 3));
  // The vault body: riveted panels, a gold band, tiny gun ports and the rear double door.
  b.box(0, 55, 1, 32, 5, 29, steel);
  for (int x = 4; x <= 52; x += 6) {
    for (int z = 8; z <= 26; z += 6) {
      b.set(x, 0, z, hexRgb("#6b7785"));  // rivets
      b.set(x, 33, z, hexRgb("#6b7785"));
    }
  }
  stripe(b, 0, 55, 0, 33, 17, 18, gold);
  for (int x : {16, 36}) {
    b.set(x, 0, 22, TRIM);
    b.set(x, 33, 22, TRIM);
  }
  b.box(0, 0, 16, 17, 6, 28, TRIM);
  tailLights(b, 0, 1, 32, 2, 7, 9);
  beacons(b, 60, 4, 29, 26);
  wheelPair(b, {12, 5.5, 0}, 0, 33);
  wheelPair(b, {25, 5.5, 0}, 0, 33);
  wheelPair(b, {72, 5.5, 0}, 0, 33);
  return vehicle::finishStack(b, "armored-truck", "Carro-Forte", kCategory);
}

StackPtr generateTractor() {
  VoxelBuilder b(56, 28, 30);
  const Rgba paint = hexRgb("#2e8b3d"), yellow = hexRgb("#f2c230");
  // Engine hood on a narrow frame between the small front wheels, exhaust stack on top.
  b.box(8, 50, 8, 19, 4, 6, CHASSIS);
  b.box(30, 54, 8, 19, 7, 16, paint);
  b.box(55, 55, 9, 18, 7, 15, TRIM);
  headlights(b, 55, 9, 18, 2, 13, 14);
  b.box(44, 45, 10, 11, 17, 24, TRIM);
  // Open-sided cab with a roof on four posts over the seat, fenders over the big rear wheels.
  b.box(6, 28, 5, 22, 7, 9, paint);
  b.box(10, 16, 10, 17, 10, 11, TRIM);
  b.box(10, 10, 10, 17, 12, 15, TRIM);
  b.box(22, 22, 12, 15, 12, 15, TRIM);  // steering column
  for (int x : {6, 26}) {
    for (int y : {5, 22}) b.box(x, x, y, y, 10, 28, TRIM);
  }
  b.box(5, 27, 4, 23, 29, 29, paint);
  b.box(5, 27, 4, 23, 28, 28, GLASS);
  for (int y : {0, 27}) b.box(6, 22, y, y, 18, 18, paint);
  b.box(6, 22, 0, 4, 18, 18, paint);
  b.box(6, 22, 23, 27, 18, 18, paint);
  tailLights(b, 6, 0, 27, 2, 17, 17);
  b.box(0, 5, 11, 16, 7, 8, TRIM);  // the hitch
  wheelPair(b, {14, 9, 0}, 0, 27, 5, yellow);
  wheelPair(b, {46, 5, 0}, 1, 26, 3, yellow);
  return vehicle::finishStack(b, "tractor", "Trator Agrícola", kCategory);
}

}  // namespace tw::models
