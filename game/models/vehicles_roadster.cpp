// The flying roadster: a low open two-seater that drives on the road and hovers on thrusters.
#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {

using namespace vehicle;

StackPtr generateCyberRoadsterSpacex() {
  VoxelBuilder b(60, 28, 20);
  const Rgba paint = hexRgb("#c1121f"), glow = hexRgb("#38bdf8");
  CarDesign d;
  d.length = 60;
  d.width = 28;
  d.layers = 20;
  d.paint = paint;
  d.wheelR = 4.5;
  d.rearAxle = 12;
  d.frontAxle = 47;
  d.hoodZ = 8;
  d.deckZ = 9;
  d.beltZ = 9;
  d.cabinRear = 18;
  d.cabinFront = 34;
  d.rakeF = 1.4;
  d.noseDrop = 3;
  d.tailDrop = 0;
  d.convertible = true;
  buildCar(b, d);
  // Headrest fairings, the thruster pods on both flanks with their blue nozzles, twin fins.
  for (int y : {8, 19}) b.beamXZ(10, 10, 18, 13, 1.2, y - 1, y + 1, paint);
  for (int y : {1, 26}) {
    b.drumX(
        2, 14, y, [](int) { return 12.0; }, [](int x) { return x < 4 ? 1.6 : 2.2; },
        hexRgb("#3a3d44"));
    b.drumX(
        2, 2, y, [](int) { return 12.0; }, [](int) { return 1.4; }, glow);
  }
  for (int y : {4, 23}) {
    for (int x = 2; x <= 9; ++x) b.box(x, x, y, y, 10, 19 - (x - 2) / 2, paint);
  }
  stripe(b, 0, 59, 0, 27, 5, 5, glow);
  return vehicle::finishStack(b, "cyber-roadster-spacex", "Roadster Voador", "vehicle");
}

}  // namespace tw::models
