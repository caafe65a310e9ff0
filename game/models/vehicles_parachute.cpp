// The parachute canopy: a ram-air wing seen from above, span across y, leading edge at +X, arched
// so its tips hang lower than its centre. Drawn over a gliding player, never driven.
#include <cmath>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {

StackPtr generateParachuteCanopy() {
  VoxelBuilder b(22, 40, 7);
  const Rgba cells[] = {hexRgb("#e23b2e"), hexRgb("#f4f4f2"), hexRgb("#f2b705")};
  for (int y = 0; y < 40; ++y) {
    const double s = (y - 19.5) / 19.5;
    const int arch = static_cast<int>(std::lround(5.0 - 4.0 * s * s));
    const Rgba cell = cells[(y / 5) % 3];
    for (int x = 0; x < 22; ++x) {
      // The aerofoil: thickest a third back from the leading edge, thin at the trailing edge.
      const double c = (21 - x) / 21.0;
      const int thick = c > 0.15 && c < 0.6 ? 1 : 0;
      const bool rib = y % 5 == 0;
      b.box(x, x, y, y, arch - thick, arch, rib ? shadeRgb(cell, 0.8) : cell);
    }
    b.set(21, y, arch - 1, shadeRgb(cell, 0.55));  // the cell mouths along the front
  }
  return vehicle::finishStack(b, "parachute-canopy", "Paraquedas", "props");
}

}  // namespace tw::models
