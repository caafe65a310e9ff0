// Aircraft: the civil and the attack helicopter (with rotor frames) and the cargo plane.
#include <cmath>
#include <numbers>

#include "game/models/variants.h"
#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

// The rotor poses the renderer picks from by rotor angle; four blades repeat every 90 degrees.
constexpr double kRotorPoseDeg[] = {0, 22.5, 45, 67.5};

struct Rotor {
  int hubX = 0, hubY = 0, hubZ = 0;
  double radius = 0;
  Rgba blade{};
};

void drawRotor(VoxelBuilder& b, const Rotor& r, double angleDeg) {
  for (int k = 0; k < 4; ++k) {
    const double a = (angleDeg + 90.0 * k) * std::numbers::pi / 180.0;
    b.beamXY(r.hubX, r.hubY, r.hubX + r.radius * std::cos(a), r.hubY + r.radius * std::sin(a), 0.6,
             r.hubZ, r.hubZ, r.blade);
  }
  b.box(r.hubX - 1, r.hubX + 1, r.hubY - 1, r.hubY + 1, r.hubZ, r.hubZ, HUB);
}

// The finished helicopter: the base pose with the rotor at 0 degrees, and `rotorFrames`.
StackPtr withRotorFrames(const VoxelBuilder& body, const Rotor& rotor, const std::string& id,
                         const std::string& name) {
  std::shared_ptr<StackData> base;
  std::vector<StackPtr> frames;
  for (double angle : kRotorPoseDeg) {
    VoxelBuilder b = body;
    drawRotor(b, rotor, angle);
    auto pose = vehicle::finishStack(b, id, name, "vehicle");
    if (!base) base = std::make_shared<StackData>(*pose);
    frames.push_back(std::move(pose));
  }
  base->frameSets["rotorFrames"] = std::move(frames);
  base->hubX = rotor.hubX;
  base->hubY = rotor.hubY;
  base->hubZ = rotor.hubZ;
  return base;
}

// A pair of landing skids under a fuselage.
void skids(VoxelBuilder& b, int x0, int x1, int yL, int yR, int zTop) {
  for (int y : {yL, yR}) {
    b.box(x0, x1, y, y, 0, 0, TRIM);
    b.beamXZ(x1, 0, x1 + 2, 2, 0.5, y, y, TRIM);
    for (int x : {x0 + 3, x1 - 4}) b.box(x, x, y, y, 1, zTop, TRIM);
  }
  for (int x : {x0 + 3, x1 - 4}) b.box(x, x, yL, yR, zTop, zTop, TRIM);
}

// A fuselage pod: an egg along x between x0 and x1, widest at xMax, centred on (cy, cz).
void pod(VoxelBuilder& b, int x0, int x1, double xMax, double cy, double cz, double halfW,
         double halfH, const Paint& paint) {
  for (int x = x0; x <= x1; ++x) {
    const double t = x < xMax ? (xMax - x) / (xMax - x0) : (x - xMax) / (x1 - xMax);
    const double k = std::sqrt(std::max(0.0, 1.0 - t * t));
    const double w = halfW * k, h = halfH * k;
    for (int z = static_cast<int>(cz - h); z <= static_cast<int>(cz + h + 0.5); ++z) {
      for (int y = static_cast<int>(cy - w); y <= static_cast<int>(cy + w + 0.5); ++y) {
        const double dy = (y - cy) / std::max(0.5, w), dz = (z - cz) / std::max(0.5, h);
        if (dy * dy + dz * dz <= 1.05) b.set(x, y, z, paint);
      }
    }
  }
}

}  // namespace

StackPtr generateHelicopter() {
  VoxelBuilder b(48, 48, 20);
  const Rgba paint = hexRgb("#e9edf2"), stripe1 = hexRgb("#1565c0");
  const double cy = 23.5;
  skids(b, 14, 36, 17, 30, 4);
  // Cabin pod with a big glass nose, the tail boom, fin and tail rotor.
  pod(b, 12, 45, 27, cy, 10, 6.5, 6, paint);
  for (int x = 35; x <= 45; ++x) {
    for (int y = 0; y < 48; ++y) {
      for (int z = 8; z <= 16; ++z) {
        if (b.filled(x, y, z) && (x - 35) + (z - 8) > 3) b.set(x, y, z, GLASS);
      }
    }
  }
  b.beamXZ(4, 12, 14, 11, 1.5, 23, 24, paint);
  b.box(1, 4, 23, 24, 12, 18, paint);
  b.box(2, 4, 25, 25, 13, 17, hexRgb("#2b2f36"));  // tail rotor disc
  stripe(b, 4, 45, 0, 47, 9, 9, stripe1);
  sideWindows(b, 22, 34, 17, 30, 11, 13, 5, paint);
  b.box(24, 31, 21, 26, 17, 17, hexRgb("#9aa3ad"));  // engine cowling
  b.box(45, 45, 22, 25, 6, 6, HEADLIGHT);            // landing light
  b.box(1, 1, 23, 24, 17, 17, TAILLIGHT);
  const Rotor rotor{27, 24, 19, 23, hexRgb("#30343b")};
  b.box(26, 28, 22, 25, 18, 18, TRIM);  // mast
  return withRotorFrames(b, rotor, "helicopter", "Helicóptero Civil");
}

StackPtr generateMilitaryHelicopter() {
  VoxelBuilder b(48, 48, 20);
  const Rgba olive = hexRgb("#4d5a3a"), dark = hexRgb("#2f3826");
  const Paint camo([olive, dark](int x, int y, int z) -> std::optional<Rgba> {
    return spatialHash(x / 4, y / 4, z / 3) % 3 == 0 ? dark : olive;
  });
  const double cy = 23.5;
  // Slim fuselage with the stepped tandem canopy, stub wings with rocket pods, the chin gun.
  pod(b, 10, 46, 26, cy, 8, 4.5, 5.5, camo);
  for (int x = 30; x <= 44; ++x) {
    const int top = x < 37 ? 14 : 12;
    for (int y = 21; y <= 26; ++y) {
      for (int z = 10; z <= top; ++z) {
        if (b.filled(x, y, z) && (y == 21 || y == 26 || z == top)) b.set(x, y, z, GLASS);
      }
    }
  }
  b.beamXZ(2, 10, 12, 9, 1.4, 23, 24, camo);
  b.box(0, 3, 23, 24, 10, 17, camo);
  b.box(1, 3, 25, 25, 11, 16, TRIM);
  b.box(20, 26, 12, 35, 7, 7, camo);
  for (int y : {13, 34})
    b.drumX(
        18, 28, y, [](int) { return 5.0; }, [](int) { return 1.6; }, dark);
  b.beamXZ(42, 3, 47, 3, 0.5, 23, 24, TRIM);
  for (int y : {18, 29}) b.box(18, 34, y, y, 0, 1, TRIM);  // wheel struts
  b.box(46, 46, 23, 24, 7, 7, HEADLIGHT);
  b.box(0, 0, 23, 24, 17, 17, TAILLIGHT);
  b.box(23, 29, 21, 26, 14, 16, dark);  // engine humps
  const Rotor rotor{26, 24, 18, 22, hexRgb("#1f2318")};
  b.box(25, 27, 22, 25, 17, 17, TRIM);
  auto stack = withRotorFrames(b, rotor, "military-helicopter", "Helicóptero de Ataque");
  return stack;
}

StackPtr generateMilitaryCargoPlane() {
  VoxelBuilder b(96, 104, 26);
  const Rgba grey = hexRgb("#7d8793"), dark = hexRgb("#5d6670");
  const double cy = 51.5;
  // The fuselage: a long tube with a rounded nose at +X and the loading ramp sweeping up aft.
  b.drumX(
      6, 95, cy, [](int x) { return x < 22 ? 9.0 + (22 - x) * 0.35 : 9.0; },
      [](int x) {
        if (x > 84)
          return 8.0 * std::sqrt(std::max(0.0, 1.0 - (x - 84) / 12.0 * (x - 84) / 12.0)) + 0.5;
        if (x < 22) return 8.0 - (22 - x) * 0.3;
        return 8.0;
      },
      grey);
  for (int x = 86; x <= 93; ++x) {
    for (int y = 48; y <= 55; ++y) {
      if (b.filled(x, y, 13) && !b.filled(x, y, 14)) b.set(x, y, 13, GLASS);
      if (b.filled(x, y, 12)) b.set(x, y, 12, GLASS);
    }
  }
  // High wings with four turboprop engines, propeller discs forward.
  for (int x = 48; x <= 62; ++x) {
    const int sweep = (62 - x) / 3;
    b.box(x, x, 1 + sweep, 102 - sweep, 16, 17, grey);
  }
  for (int y : {16, 32, 71, 87}) {
    b.drumX(
        46, 66, y, [](int) { return 14.0; }, [](int) { return 2.5; }, dark);
    b.box(67, 67, y - 7, y + 7, 14, 14, hexRgb("#30343b"));
    b.box(67, 67, y, y, 7, 21, hexRgb("#30343b"));
    b.box(68, 68, y, y, 14, 14, HUB);
  }
  // Tailplane, the tall fin, and landing gear sponsons.
  for (int x = 0; x <= 10; ++x) b.box(x, x, 34 + x / 2, 69 - x / 2, 19, 19, grey);
  for (int x = 0; x <= 12; ++x) b.box(x, x, 51, 52, 17, 25 - x / 3, grey);
  b.box(36, 60, 40, 63, 1, 5, dark);
  for (double ax : {40.0, 54.0}) wheelPair(b, {ax, 2, 0}, 40, 63, 2);
  b.box(84, 86, 51, 52, 0, 4, TRIM);
  b.wheel(85, 2, 2, 51, 52, {TYRE, TREAD, HUB, RIM, std::nullopt, 0});
  b.box(95, 95, 50, 53, 7, 8, HEADLIGHT);
  b.box(0, 0, 51, 52, 24, 25, TAILLIGHT);
  for (int y : {2, 101}) b.box(55, 57, y, y, 16, 16, y < 50 ? BEACON_RED : hexRgb("#22c55e"));
  stripe(b, 70, 80, 0, 103, 5, 20, dark);
  return vehicle::finishStack(b, "military-cargo-plane", "Avião Cargueiro", "aircraft");
}

}  // namespace tw::models
