// Emergency and police vehicles: cruiser, prisoner van, fire engine, ambulance.
#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicle";

// A red cross on a side panel centred at (x, z), on the face y.
void redCross(VoxelBuilder& b, int x, int y, int z) {
  const Rgba red = hexRgb("#d62828");
  b.box(x - 2, x + 2, y, y, z - 1, z, red);
  b.box(x - 1, x, y, y, z - 3, z + 2, red);
}

}  // namespace

StackPtr generatePoliceCruiser() {
  VoxelBuilder b(64, 28, 24);
  const Rgba black = hexRgb("#15181e");
  CarDesign d;
  d.length = 64;
  d.width = 28;
  d.layers = 24;
  d.paint = WHITE;
  d.wheelR = 5;
  d.rearAxle = 13;
  d.frontAxle = 50;
  d.sillZ = 3;
  d.hoodZ = 11;
  d.deckZ = 12;
  d.beltZ = 12;
  d.cabinRear = 20;
  d.cabinFront = 43;
  d.roofZ = 22;
  d.rakeR = 0.9;
  d.rakeF = 1.1;
  d.bPillars = {31};
  buildCar(b, d);
  // Black bonnet, boot and lower doors; push bar; the light bar across the roof.
  stripe(b, 46, 63, 0, 27, 0, 23, black);
  stripe(b, 0, 15, 0, 27, 0, 23, black);
  stripe(b, 0, 63, 0, 27, 3, 7, black);
  headlights(b, 63, 2, 25, 3, 9, 10);
  tailLights(b, 0, 2, 25, 3, 10, 11);
  b.box(63, 63, 5, 22, 3, 7, TRIM);
  lightBar(b, 29, 32, 5, 22, 23);
  return vehicle::finishStack(b, "police-cruiser", "Viatura Interceptadora", kCategory);
}

StackPtr generatePoliceTransportVan() {
  VoxelBuilder b(72, 30, 28);
  const Rgba body = hexRgb("#e8eaed"), blue = hexRgb("#1d3a8a");
  b.box(3, 68, 4, 25, 3, 4, CHASSIS);
  // Bonnet, cab, and the windowless prisoner box with barred slits.
  b.box(60, 71, 1, 28, 5, 12, body);
  b.box(71, 71, 5, 24, 7, 10, TRIM);
  b.box(71, 71, 1, 28, 5, 5, TRIM);
  b.box(46, 59, 1, 28, 5, 13, body);
  b.cab(truckCab(46, 59, 1, 28, 13, 24, body, 3));
  shellBox(b, 0, 45, 1, 28, 5, 27, body);
  for (int x = 8; x <= 40; x += 8) {
    for (int k = 0; k < 4; ++k) {
      b.box(x + k, x + k, 1, 1, 19, 22, k % 2 ? GLASS : TRIM);
      b.box(x + k, x + k, 28, 28, 19, 22, k % 2 ? GLASS : TRIM);
    }
  }
  stripe(b, 0, 71, 0, 29, 9, 11, blue);
  stripe(b, 0, 45, 0, 29, 25, 25, blue);
  headlights(b, 71, 1, 28, 3, 10, 11);
  b.box(0, 0, 14, 15, 6, 26, TRIM);  // rear door seam
  tailLights(b, 0, 1, 28, 2, 7, 10);
  lightBar(b, 50, 52, 4, 25, 25);
  wheelPair(b, {13, 5, 0}, 0, 29);
  wheelPair(b, {60, 5, 0}, 0, 29);
  return vehicle::finishStack(b, "police-transport-van", "Camburão da Polícia", kCategory);
}

StackPtr generateFireTruck() {
  VoxelBuilder b(80, 30, 38);
  const Rgba red = hexRgb("#c81e1e"), locker = hexRgb("#a31717");
  b.box(3, 76, 4, 25, 3, 4, CHASSIS);
  // Crew cab at the front, the pump and locker body behind it.
  b.box(60, 79, 1, 28, 5, 16, red);
  b.cab(truckCab(60, 79, 1, 28, 16, 28, red));
  b.box(79, 79, 5, 24, 7, 13, CHROME);
  headlights(b, 79, 1, 28, 3, 8, 9);
  b.box(79, 79, 1, 28, 5, 5, CHROME);
  lightBar(b, 73, 76, 3, 26, 29);
  b.box(0, 59, 1, 28, 5, 24, red);
  for (int x = 4; x <= 52; x += 12) {
    b.box(x, x + 9, 1, 1, 8, 21, locker);
    b.box(x, x + 9, 28, 28, 8, 21, locker);
    b.box(x, x + 9, 1, 1, 14, 14, CHROME);
    b.box(x, x + 9, 28, 28, 14, 14, CHROME);
  }
  stripe(b, 0, 79, 0, 29, 6, 6, WHITE);
  // The ladder on its turntable, reaching forward over the cab.
  b.box(12, 20, 8, 21, 25, 27, hexRgb("#9aa3ad"));
  const Rgba ladder = hexRgb("#d9dde2");
  for (int x = 8; x <= 76; ++x) {
    b.set(x, 10, 33, ladder);
    b.set(x, 19, 33, ladder);
    if (x % 3 == 0) b.box(x, x, 11, 18, 33, 33, ladder);
  }
  b.box(12, 16, 10, 19, 28, 32, hexRgb("#9aa3ad"));
  b.box(70, 71, 12, 17, 29, 32, TRIM);  // ladder rest over the cab
  // The deck gun on its riser behind the cab.
  b.box(44, 45, 14, 15, 25, 35, CHROME);
  b.beamXZ(44, 35, 50, 37, 0.8, 14, 15, CHROME);
  tailLights(b, 0, 1, 28, 2, 8, 11);
  b.box(0, 0, 6, 23, 5, 6, CHROME);
  wheelPair(b, {14, 5.5, 0}, 0, 29);
  wheelPair(b, {67, 5.5, 0}, 0, 29);
  return vehicle::finishStack(b, "fire-truck", "Caminhão de Bombeiros", kCategory);
}

StackPtr generateAmbulance() {
  VoxelBuilder b(54, 24, 30);
  const Rgba body = hexRgb("#f6f7f9"), red = hexRgb("#d62828");
  b.box(3, 50, 4, 19, 3, 4, CHASSIS);
  b.box(45, 53, 1, 22, 5, 12, body);
  b.box(53, 53, 5, 18, 7, 10, TRIM);
  b.box(53, 53, 1, 22, 5, 5, TRIM);
  b.box(35, 44, 1, 22, 5, 13, body);
  b.cab(truckCab(35, 44, 1, 22, 13, 23, body, 3));
  // The patient box, taller than the cab, with the red band, crosses and warning lamps.
  shellBox(b, 0, 34, 0, 23, 5, 29, body);
  sideWindows(b, 24, 31, 0, 23, 20, 24, 6, body);
  stripe(b, 0, 53, 0, 23, 10, 12, red);
  headlights(b, 53, 1, 22, 3, 10, 11);
  redCross(b, 14, 0, 20);
  redCross(b, 14, 23, 20);
  b.box(8, 20, 8, 15, 29, 29, red);
  b.box(12, 16, 11, 12, 29, 29, WHITE);
  b.box(13, 14, 9, 14, 29, 29, WHITE);
  lightBar(b, 33, 34, 2, 21, 29);
  b.box(0, 0, 11, 12, 6, 28, TRIM);
  tailLights(b, 0, 0, 23, 2, 7, 12);
  b.box(0, 0, 0, 1, 26, 28, BEACON_RED);
  b.box(0, 0, 22, 23, 26, 28, BEACON_BLUE);
  wheelPair(b, {10, 4.5, 0}, 0, 23);
  wheelPair(b, {46, 4.5, 0}, 0, 23);
  return vehicle::finishStack(b, "ambulance", "Ambulância", kCategory);
}

}  // namespace tw::models
