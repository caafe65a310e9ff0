// The freight train: a diesel hood-unit locomotive and three cargo wagons (boxcar, tank car, coal
// hopper). The cars run on two bogies each; the couplers meet between the cars' ends.
#include <cmath>
#include <stdexcept>
#include <string>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicles";

// A two-axle bogie centred at x, with the wheels just inside the car's sides.
void bogie(VoxelBuilder& b, int x, int width) {
  b.box(x - 6, x + 6, 3, width - 4, 2, 4, CHASSIS);
  for (int ax : {x - 3, x + 3}) wheelPair(b, {static_cast<double>(ax), 2.6, 0}, 2, width - 3, 2);
}

// The under-frame, buffer beams and couplers of a car of the given length.
void underFrame(VoxelBuilder& b, int length, int width, int deckZ) {
  b.box(1, length - 2, 1, width - 2, 5, deckZ, hexRgb("#2a2b2f"));
  b.box(0, 0, width / 2 - 1, width / 2, 5, 6, TRIM);
  b.box(length - 1, length - 1, width / 2 - 1, width / 2, 5, 6, TRIM);
  bogie(b, 12, width);
  bogie(b, length - 13, width);
}

}  // namespace

StackPtr generateTrainLocomotive() {
  VoxelBuilder b(76, 30, 28);
  const Rgba paint = hexRgb("#d9541e"), cream = hexRgb("#f2e3c6"), yellow = hexRgb("#f2c230");
  underFrame(b, 76, 30, 7);
  // Long hood behind the cab, the cab, a short nose ahead of it; railings along the walkways.
  b.box(3, 50, 6, 23, 8, 21, paint);
  for (int x = 6; x <= 48; x += 4) {
    stripe(b, x, x, 0, 29, 10, 19, shadeRgb(paint, 0.85));  // hood doors
  }
  b.box(51, 63, 3, 26, 8, 15, paint);
  b.cab(truckCab(51, 63, 3, 26, 15, 25, paint));
  b.box(50, 64, 2, 27, 26, 26, shadeRgb(paint, 0.8));
  b.box(64, 73, 7, 22, 8, 17, paint);
  b.box(73, 73, 9, 20, 9, 15, cream);
  for (int y : {1, 28}) {
    for (int x = 2; x <= 73; x += 6) b.box(x, x, y, y, 8, 12, yellow);
    b.box(2, 73, y, y, 12, 12, yellow);
  }
  b.box(0, 75, 1, 28, 7, 7, hexRgb("#3b3d42"));  // the walkway deck
  stripe(b, 0, 75, 0, 29, 7, 7, yellow);
  // Radiator fans and the exhaust stack on the hood (the smoke rises here), horns over the cab.
  for (int x : {10, 20}) b.box(x - 3, x + 3, 10, 19, 22, 22, hexRgb("#3b3d42"));
  b.box(44, 47, 13, 16, 22, 24, TRIM);
  b.box(58, 60, 13, 16, 27, 27, CHROME);
  headlights(b, 73, 10, 19, 2, 16, 17);
  b.box(64, 64, 13, 16, 24, 24, HEADLIGHT);  // the cab-roof headlamp
  tailLights(b, 3, 8, 21, 2, 18, 19);
  return vehicle::finishStack(b, "train-locomotive", "Locomotiva Diesel", kCategory);
}

StackPtr generateTrainCargoWagon(int number) {
  VoxelBuilder b(64, 28, 26);
  underFrame(b, 64, 28, 7);
  switch (number) {
    case 1: {  // boxcar: ribbed sides, the sliding door, a roof walk
      const Rgba brown = hexRgb("#7a3b22");
      b.box(2, 61, 1, 26, 8, 24, brown);
      for (int x = 4; x <= 60; x += 4) stripe(b, x, x, 0, 27, 8, 24, shadeRgb(brown, 0.82));
      for (int y : {1, 26}) {
        b.box(27, 36, y, y, 9, 22, hexRgb("#5e2c19"));
        b.box(27, 36, y, y, 23, 23, TRIM);
      }
      b.box(2, 61, 12, 15, 25, 25, hexRgb("#4a4d52"));
      break;
    }
    case 2: {  // tank car: the barrel, its dome and the ladders
      const Rgba black = hexRgb("#23252a");
      b.drumX(
          2, 61, 13.5, [](int) { return 15.0; }, [](int x) { return x < 4 || x > 59 ? 8.5 : 9.5; },
          black);
      stripe(b, 2, 61, 0, 27, 15, 15, hexRgb("#e5e7eb"));
      b.box(29, 34, 11, 16, 24, 25, hexRgb("#3a3d44"));  // the dome
      for (int y : {1, 26}) b.box(31, 32, y, y, 8, 20, CHROME);
      break;
    }
    case 3: {  // hopper: sloped bays, heaped coal
      const Rgba green = hexRgb("#2f5d46"), coal = hexRgb("#1b1b1d");
      b.box(2, 61, 1, 26, 8, 22, green);
      for (int x = 3; x <= 60; ++x) {
        for (int y = 2; y <= 25; ++y) {
          for (int z = 10; z <= 22; ++z) b.clear(x, y, z);
        }
      }
      for (int x = 3; x <= 60; ++x) {
        for (int y = 2; y <= 25; ++y) {
          const double heap = 3.0 * std::cos((y - 13.5) / 13.5 * 1.3) + std::sin(x * 0.7) * 0.8;
          const int top = 20 + static_cast<int>(heap);
          b.box(x, x, y, y, 10, std::min(25, top),
                (x * 7 + y * 3) % 11 == 0 ? hexRgb("#34363b") : coal);
        }
      }
      for (int x = 8; x <= 56; x += 12) stripe(b, x, x + 1, 0, 27, 8, 22, shadeRgb(green, 0.8));
      break;
    }
    default:
      throw std::invalid_argument("wagon number " + std::to_string(number));
  }
  return vehicle::finishStack(b, "train-cargo-wagon-" + std::to_string(number),
                              "Vagão de Carga " + std::to_string(number), kCategory);
}

}  // namespace tw::models
