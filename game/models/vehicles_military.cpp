// Military vehicles: the two tanks, the troop truck and the hummer, in camouflage.
#include <cmath>

#include "game/models/variants.h"
#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr const char* kCategory = "vehicle";

// Woodland camouflage: patches picked by the spatial hash of coarse cells, so the pattern is
// the same on every run.
Paint camo(Rgba base) {
  return Paint([base](int x, int y, int z) -> std::optional<Rgba> {
    switch (spatialHash(x / 4, y / 4, z / 3) % 5) {
      case 0:
        return hexRgb("#3a4119");
      case 1:
        return hexRgb("#7a6e45");
      default:
        return base;
    }
  });
}

const Rgba OLIVE = hexRgb("#56602b");

// A crawler track along x between yA and yB: the belt with rounded ends, tread bars, and road
// wheels on the outer face yOuter.
void crawlerTrack(VoxelBuilder& b, int x0, int x1, int yA, int yB, int yOuter, int height) {
  const double r = height / 2.0;
  b.box(static_cast<int>(x0 + r), static_cast<int>(x1 - r), yA, yB, 0, height, TYRE);
  b.drumY(x0 + r, r, r, yA, yB, TYRE);
  b.drumY(x1 - r, r, r, yA, yB, TYRE);
  for (int x = x0; x <= x1; x += 2) {
    b.box(x, x, yA, yB, height, height, Paint([&b](int px, int py, int pz) -> std::optional<Rgba> {
            if (!b.filled(px, py, pz)) return std::nullopt;
            return TREAD;
          }));
  }
  const int wheels = std::max(2, static_cast<int>((x1 - x0 - 2 * r) / (r + 1)) + 1);
  for (int i = 0; i < wheels; ++i) {
    const double cx = x0 + r + i * (x1 - x0 - 2 * r) / (wheels - 1);
    b.drumY(cx, r, r - 1.5, yOuter, yOuter, HUB);
    b.drumY(cx, r, 1, yOuter, yOuter, RIM);
  }
}

// The renderer draws a tank's hull layers at the hull heading and the layers above them at the
// turret heading, turned about the pivot: the turret sits on the pivot, above the hull's top layer.
constexpr int kPivotX = 32, kPivotY = 17;  // of the 64 x 34 tanks

// A cast turret dome on the pivot over layers z0..z1, narrowing above its third layer, with the
// bustle reaching a little further behind.
void turretDome(VoxelBuilder& b, int z0, int z1, double radius, double taper, const Paint& paint) {
  for (int z = z0; z <= z1; ++z) {
    const double r = radius - std::max(0, z - z0 - 2) * taper;
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        const double dx = (x - kPivotX) * (x < kPivotX ? 0.85 : 1.0);
        if (std::hypot(dx, y - kPivotY) <= r) b.set(x, y, z, paint);
      }
    }
  }
}

}  // namespace

StackPtr generateAmphibiousTank() {
  VoxelBuilder b(64, 34, 20);
  const Rgba navy = hexRgb("#4e6470");
  crawlerTrack(b, 4, 58, 0, 5, 0, 7);
  crawlerTrack(b, 4, 58, 28, 33, 33, 7);
  // The boat hull: a raked bow plate rising from the waterline and a flat deck.
  for (int x = 0; x <= 63; ++x) {
    const int bowRise = x > 50 ? (x - 50) / 2 : 0;
    b.box(x, x, 6, 27, 3 + bowRise, kAmphibiousTankHullTop, camo(navy));
  }
  b.box(60, 63, 7, 26, kAmphibiousTankHullTop, kAmphibiousTankHullTop, hexRgb("#3a4a52"));
  headlights(b, 63, 8, 25, 2, 9, 10);
  tailLights(b, 0, 7, 26, 2, 8, 9);
  b.box(0, 0, 14, 19, 4, 6, CHROME);  // water jets
  // Low turret with a short gun, the commander's hatch and a whip antenna.
  const int top = kAmphibiousTankHullTop;
  turretDome(b, top + 1, top + 5, 8.5, 0.8, camo(shadeRgb(navy, 0.88)));
  b.beamXZ(40, top + 3, 58, top + 3, 1.0, kPivotY - 1, kPivotY + 1, TRIM);
  b.box(27, 30, 13, 16, top + 6, top + 7, hexRgb("#3a4a52"));
  b.box(26, 26, 21, 21, top + 6, top + 8, TRIM);
  return vehicle::finishStack(b, "amphibious-tank", "Tanque Anfíbio", kCategory);
}

StackPtr generateRetroTank() {
  VoxelBuilder b(64, 34, 24);
  crawlerTrack(b, 2, 52, 0, 6, 0, 8);
  crawlerTrack(b, 2, 52, 27, 33, 33, 8);
  // Hull with sloped glacis at the front and track guards over the belts.
  for (int x = 1; x <= 54; ++x) {
    const int top = x > 46 ? 12 - (x - 46) / 2 : 12;
    b.box(x, x, 6, 27, 4, top, camo(OLIVE));
  }
  b.box(1, 53, 0, 6, 9, 9, camo(OLIVE));
  b.box(1, 53, 27, 33, 9, 9, camo(OLIVE));
  headlights(b, 54, 7, 26, 2, 7, 8);
  tailLights(b, 1, 6, 27, 2, 9, 10);
  // The cast turret, the long gun reaching past the bow, the cupola and a machine gun.
  const int top = kRetroTankHullTop;
  turretDome(b, top + 1, top + 6, 10.5, 1.2, camo(shadeRgb(OLIVE, 0.88)));
  b.beamXZ(40, top + 3.5, 63, top + 3.5, 1.2, kPivotY - 1, kPivotY + 1, hexRgb("#3d4420"));
  b.box(60, 63, kPivotY - 1, kPivotY + 1, top + 2, top + 5, hexRgb("#2d3218"));  // muzzle brake
  for (int z = top + 7; z <= top + 10; ++z) {
    for (int y = 9; y <= 17; ++y) {
      for (int x = 24; x <= 32; ++x) {
        if (std::hypot(x - 28.0, y - 13.0) <= (z == top + 10 ? 2.4 : 3.2)) b.set(x, y, z, OLIVE);
      }
    }
  }
  b.box(30, 35, 13, 13, top + 9, top + 9, TRIM);
  return vehicle::finishStack(b, "retro-tank", "Tanque Retro 120mm", kCategory);
}

StackPtr generateMilitaryTruck() {
  VoxelBuilder b(76, 26, 30);
  const Rgba canvas = hexRgb("#6b7040");
  b.box(3, 72, 4, 21, 3, 4, CHASSIS);
  // Bonnet and cab in camouflage, the canvas-covered troop bed with its hoops.
  b.box(64, 75, 1, 24, 5, 13, camo(OLIVE));
  b.box(75, 75, 5, 20, 7, 12, TRIM);
  headlights(b, 75, 1, 24, 2, 11, 12);
  b.box(75, 75, 1, 24, 5, 5, TRIM);
  b.box(52, 63, 1, 24, 5, 13, camo(OLIVE));
  b.cab(truckCab(52, 63, 1, 24, 13, 23, OLIVE, 2));
  b.box(0, 50, 1, 24, 6, 9, camo(OLIVE));
  for (int x = 0; x <= 50; ++x) {
    for (int z = 10; z <= 29; ++z) {
      for (int y = 1; y <= 24; ++y) {
        const double dy = (y - 12.5) / 12.5, dz = (z - 10.0) / 19.0;
        if (dy * dy + dz * dz > 1.0 || dy * dy + dz * dz < 0.72) continue;
        const bool hoop = x % 10 == 5;
        b.set(x, y, z, hoop ? shadeRgb(canvas, 0.8) : canvas);
      }
    }
  }
  b.box(0, 0, 3, 22, 10, 18, hexRgb("#2b2e1c"));  // the open tail of the cover
  tailLights(b, 0, 1, 24, 2, 7, 8);
  wheelPair(b, {10, 5, 0}, 0, 25);
  wheelPair(b, {22, 5, 0}, 0, 25);
  wheelPair(b, {66, 5, 0}, 0, 25);
  return vehicle::finishStack(b, "military-truck", "Caminhão Militar", kCategory);
}

StackPtr generateMilitaryHummer() {
  VoxelBuilder b(64, 34, 24);
  CarDesign d;
  d.length = 64;
  d.width = 34;
  d.layers = 24;
  d.paint = OLIVE;
  d.wheelR = 6;
  d.rearAxle = 13;
  d.frontAxle = 51;
  d.sillZ = 5;
  d.hoodZ = 14;
  d.deckZ = 14;
  d.beltZ = 14;
  d.cabinRear = 12;
  d.cabinFront = 40;
  d.roofZ = 22;
  d.rakeR = 0.1;
  d.rakeF = 0.5;
  d.tumble = 0;
  d.corner = 1;
  d.noseDrop = 1;
  d.tailDrop = 0;
  d.bPillars = {26};
  buildCar(b, d);
  // Repaint the body in camouflage, then a roof turret ring with its gun, and the spare wheel.
  b.box(0, 63, 1, 32, 5, 14, Paint([&b](int x, int y, int z) -> std::optional<Rgba> {
          if (b.get(x, y, z) != OLIVE) return std::nullopt;
          return camo(OLIVE).at(x, y, z);
        }));
  b.box(63, 63, 8, 25, 8, 12, TRIM);
  headlights(b, 63, 2, 31, 3, 12, 13);
  for (int y = 13; y <= 20; ++y) b.box(24, 30, y, y, 23, 23, TRIM);
  b.beamXZ(28, 23, 37, 23, 0.6, 16, 17, TRIM);
  b.drumX(
      0, 1, 24, [](int) { return 11.0; }, [](int) { return 4.5; }, TYRE);
  return vehicle::finishStack(b, "military-hummer", "Hummer Militar", kCategory);
}

}  // namespace tw::models
