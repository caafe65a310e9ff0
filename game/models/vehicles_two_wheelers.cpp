// Two-wheelers: the street motorcycle, the chopper, the superbike and the electric scooter. The
// rider is drawn by the renderer as its own model, so the saddles are empty; the saddles and the
// grips sit where the riding poses put the pelvis and the hands (see ridePose).
#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicle";

// A narrow wheel centred across the bike at y = cy.
void bikeWheel(VoxelBuilder& b, double cx, double r, int cy, Rgba rim) {
  b.wheel(cx, r, r, cy, cy + 1, {TYRE, TREAD, HUB, rim, std::nullopt, 0});
}

// Handlebars across the bike at x with grips and mirrors.
void handlebar(VoxelBuilder& b, int x, int y0, int y1, int z) {
  b.box(x, x, y0, y1, z, z, CHROME);
  b.box(x, x, y0, y0, z, z, TYRE);
  b.box(x, x, y1, y1, z, z, TYRE);
  b.box(x, x, y0 + 1, y0 + 1, z + 1, z + 2, TRIM);
  b.box(x, x, y1 - 1, y1 - 1, z + 1, z + 2, TRIM);
}

}  // namespace

StackPtr generateMotorcycle() {
  VoxelBuilder b(26, 14, 18);
  const Rgba paint = hexRgb("#d62f2f");
  const int cy = 6;
  bikeWheel(b, 4.5, 4, cy, RIM);
  bikeWheel(b, 21, 4, cy, RIM);
  // Frame, engine, tank, saddle, tail, the fork and the front fairing with its lamp.
  b.beamXZ(5, 4, 15, 7, 0.8, cy, cy + 1, TRIM);
  b.box(10, 15, cy - 1, cy + 2, 3, 7, hexRgb("#5b6168"));
  b.box(12, 17, cy - 1, cy + 2, 8, 11, paint);
  b.box(5, 11, cy - 1, cy + 2, 8, 9, hexRgb("#222428"));
  b.box(2, 5, cy, cy + 1, 9, 11, paint);
  b.beamXZ(21, 4, 18, 13, 0.6, cy - 1, cy + 2, CHROME);
  b.box(18, 21, cy - 1, cy + 2, 10, 14, paint);
  b.box(22, 22, cy, cy + 1, 11, 12, HEADLIGHT);
  b.box(1, 1, cy, cy + 1, 10, 10, TAILLIGHT);
  b.beamXZ(4, 5, 11, 5, 0.6, cy + 3, cy + 3, CHROME);  // exhaust on the right
  // A riser on the fairing, the bar across the full width, the screen ahead of it.
  b.box(19, 19, cy, cy + 1, 15, 15, CHROME);
  handlebar(b, 19, 0, 13, 16);
  b.box(21, 21, cy, cy + 1, 15, 16, GLASS);
  return vehicle::finishStack(b, "motorcycle", "Moto Esportiva", kCategory);
}

StackPtr generateChopperMotorcycle() {
  VoxelBuilder b(42, 16, 20);
  const Rgba paint = hexRgb("#1b1c20"), flame = hexRgb("#f28c28");
  const int cy = 7;
  bikeWheel(b, 6, 5.5, cy, CHROME);
  bikeWheel(b, 36, 4.5, cy, CHROME);
  // Low frame, V-twin, teardrop tank, stepped seat and sissy bar, raked fork reaching forward.
  b.beamXZ(6, 6, 26, 6, 0.8, cy, cy + 1, CHROME);
  b.box(16, 22, cy - 1, cy + 2, 4, 9, hexRgb("#9aa3ad"));
  b.box(17, 18, cy - 2, cy + 3, 9, 11, CHROME);
  b.box(20, 27, cy - 1, cy + 2, 10, 12, paint);
  stripe(b, 23, 27, cy - 1, cy + 2, 10, 11, flame);
  b.box(9, 16, cy - 1, cy + 2, 8, 9, hexRgb("#4a2d1c"));
  b.box(5, 6, cy, cy + 1, 9, 17, CHROME);
  b.beamXZ(36, 5, 28, 16, 0.6, cy - 1, cy + 2, CHROME);
  b.beamXZ(3, 7, 8, 7, 0.8, cy, cy + 1, paint);  // rear fender
  b.box(30, 31, cy - 1, cy + 2, 13, 14, CHROME);
  b.box(31, 31, cy, cy + 1, 13, 14, HEADLIGHT);
  b.box(2, 2, cy, cy + 1, 9, 9, TAILLIGHT);
  for (int y : {cy - 2, cy + 3}) b.beamXZ(3, 4, 18, 4, 0.6, y, y, CHROME);  // drag pipes
  // Wide bars on the fork's top, swept back at the ends to the grips.
  b.box(27, 27, 2, 13, 16, 16, CHROME);
  for (int y : {3, 12}) b.box(27, 27, y, y, 17, 18, TRIM);  // mirrors
  for (int y : {1, 14}) {
    b.box(24, 27, y, y, 16, 16, CHROME);
    b.box(23, 24, y, y, 16, 16, TYRE);
  }
  return vehicle::finishStack(b, "chopper-motorcycle", "Moto Chopper", kCategory);
}

StackPtr generateSportBike1000cc() {
  VoxelBuilder b(42, 14, 20);
  const Rgba paint = hexRgb("#1f6fd1"), white = WHITE;
  const int cy = 6;
  bikeWheel(b, 7, 5, cy, hexRgb("#e9c22a"));
  bikeWheel(b, 35, 5, cy, hexRgb("#e9c22a"));
  // Swingarm, full fairing wrapping the engine, tank, seat hump and a raised tail.
  b.beamXZ(7, 5, 18, 7, 0.8, cy, cy + 1, TRIM);
  for (int x = 15; x <= 34; ++x) {
    const int top = x < 28 ? 13 : 13 + (x - 28) / 2;
    const int bottom = x < 30 ? 4 : 4 + (x - 30);
    b.box(x, x, cy - 2, cy + 3, bottom, std::min(top, 16), paint);
  }
  stripe(b, 15, 34, cy - 2, cy + 3, 8, 9, white);
  b.box(17, 24, cy - 1, cy + 2, 14, 15, paint);
  b.box(9, 14, cy - 1, cy + 2, 10, 11, hexRgb("#222428"));
  b.box(3, 9, cy - 1, cy + 2, 13, 15, paint);
  b.box(33, 34, cy - 1, cy + 2, 16, 18, GLASS);
  b.box(35, 35, cy - 1, cy + 2, 11, 12, HEADLIGHT);
  b.box(2, 2, cy, cy + 1, 14, 14, TAILLIGHT);
  b.beamXZ(35, 5, 32, 14, 0.6, cy - 1, cy + 2, CHROME);
  b.beamXZ(6, 9, 12, 6, 0.7, cy + 3, cy + 3, hexRgb("#9aa3ad"));  // the exhaust can
  b.box(28, 28, cy, cy + 1, 14, 14, CHROME);                      // clip-ons on the fork tops
  handlebar(b, 28, 1, 12, 15);
  return vehicle::finishStack(b, "sport-bike-1000cc", "Superbike 1000cc", kCategory);
}

StackPtr generateElectricScooter() {
  VoxelBuilder b(24, 12, 14);
  const Rgba deck = hexRgb("#2a2d33"), accent = hexRgb("#22c55e");
  const int cy = 5;
  bikeWheel(b, 3, 2.5, cy, accent);
  bikeWheel(b, 20, 2.5, cy, accent);
  // The deck with a green edge, the stem rising at the front, the T-bar and its lamp.
  b.box(3, 18, cy - 1, cy + 2, 2, 3, deck);
  stripe(b, 3, 18, cy - 1, cy + 2, 2, 2, accent);
  b.beamXZ(20, 3, 18, 12, 0.5, cy, cy + 1, hexRgb("#9aa3ad"));
  handlebar(b, 18, 1, 10, 12);
  b.box(19, 19, cy, cy + 1, 10, 10, HEADLIGHT);
  b.beamXZ(1, 3, 4, 4, 0.5, cy, cy + 1, deck);  // rear mudguard
  b.box(1, 1, cy, cy + 1, 4, 4, TAILLIGHT);
  return vehicle::finishStack(b, "electric-scooter", "Patinete Elétrico", kCategory);
}

}  // namespace tw::models
