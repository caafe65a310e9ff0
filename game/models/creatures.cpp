// Animals and the drone: the sand crab (idle, emerge and dig poses), the shark (fin above the
// water, the breach attack, the dive) and the hovering cyber drone.
#include <cmath>
#include <numbers>

#include "game/models/catalog.h"
#include "game/models/voxel_builder.h"

namespace tw::models {
namespace {

using StackPtr = std::shared_ptr<const StackData>;

StackPtr finish(const VoxelBuilder& b, const char* id, const char* name, const char* category) {
  return makeStack(id, name, category, b.toSlices());
}

// ---- the crab: 14 x 14, six layers, claws and eye stalks at the front (+X) ----

constexpr int kCrabSize = 14, kCrabLayers = 6;
const Rgba kShell = hexRgb("#d9502b");
const Rgba kShellLight = hexRgb("#f07a45");
const Rgba kClaw = hexRgb("#e8743f");
const Rgba kClawTip = hexRgb("#f4e6d0");
const Rgba kCrabEye = hexRgb("#141414");
const Rgba kSand = hexRgb("#e2c27a");
const Rgba kSandDark = hexRgb("#c9a25a");

struct CrabPose {
  int clawLift = 0;  // claws raised by this many layers
  int legStep = 0;   // legs shuffled forward (1) or back (-1)
  int sink = 0;      // layers of the crab still below the sand
  int mound = 0;     // radius of the heap of sand around it (0: none)
};

void drawCrab(VoxelBuilder& b, const CrabPose& p) {
  const int z0 = -p.sink;
  // Legs: four a side, bent down to the sand, alternate ones shuffled.
  for (int i = 0; i < 4; ++i) {
    const double x = 4 + 1.6 * i + ((i % 2 == 0) ? p.legStep : -p.legStep) * 0.6;
    for (const auto& [inner, outer] : {std::pair{5.0, 1.0}, std::pair{8.0, 12.0}}) {
      b.beamXY(x + 0.5, inner, x, outer, 0.4, z0 + 1, z0 + 1, kClaw);
      b.set(x, outer, z0, kClaw);
    }
  }
  // The carapace: a low dome, lighter on top with a few spots.
  for (int x = 3; x <= 10; ++x) {
    for (int y = 3; y <= 10; ++y) {
      const double dx = (x - 6.5) / 4.0, dy = (y - 6.5) / 4.0;
      const double d = dx * dx + dy * dy;
      if (d > 1.05) continue;
      const int top = d < 0.45 ? 3 : 2;
      b.box(x, x, y, y, z0 + 1, z0 + top, kShell);
      if (top == 3 && (x * 3 + y) % 7 == 0) b.set(x, y, z0 + 3, kShellLight);
    }
  }
  // Eye stalks and the two claws reaching forward.
  for (int y : {5, 8}) {
    b.box(10, 10, y, y, z0 + 3, z0 + 3, kClaw);
    b.set(10, y, z0 + 4, kCrabEye);
  }
  for (const auto& [y0, y1] : {std::pair{2, 4}, std::pair{9, 11}}) {
    const int lift = p.clawLift;
    b.box(9, 10, y0 + (y0 == 2 ? 1 : 0), y1 - (y0 == 2 ? 0 : 1), z0 + 1 + lift / 2,
          z0 + 1 + lift / 2, kClaw);
    b.box(11, 12, y0, y1, z0 + 1 + lift, z0 + 2 + lift, kClaw);
    b.box(13, 13, y0, y0, z0 + 1 + lift, z0 + 2 + lift, kClawTip);
    b.box(13, 13, y1, y1, z0 + 2 + lift, z0 + 2 + lift, kClawTip);
  }
  // Sand heaped around a crab coming out or going in.
  for (int x = 0; x < kCrabSize; ++x) {
    for (int y = 0; y < kCrabSize; ++y) {
      const double d = std::hypot(x - 6.5, y - 6.5);
      if (p.mound > 0 && d <= p.mound && d > p.mound - 2.5 && !b.filled(x, y, 0)) {
        b.set(x, y, 0, (x + 2 * y) % 3 == 0 ? kSandDark : kSand);
      }
    }
  }
}

StackPtr crabPose(const CrabPose& p) {
  VoxelBuilder b(kCrabSize, kCrabSize, kCrabLayers);
  drawCrab(b, p);
  return finish(b, "beach-crab", "Caranguejo", "creatures");
}

StackPtr generateBeachCrab() {
  auto base = std::make_shared<StackData>(*crabPose({}));
  auto& f = base->frameSets;
  f["idleFrames"] = {crabPose({}), crabPose({.clawLift = 2}), crabPose({.legStep = 1})};
  // Coming out: three layers under the sand, then two, one, fully out; digging in is the reverse,
  // with the heap growing as it goes down.
  for (int k = 0; k < 4; ++k) {
    f["emergeFrames"].push_back(crabPose({.sink = 3 - k, .mound = k < 3 ? 6 - k : 0}));
    f["digFrames"].push_back(
        crabPose({.legStep = k % 2 == 0 ? 1 : -1, .sink = k + 1, .mound = 4 + k}));
  }
  return base;
}

// ---- the shark: 44 x 20, 24 layers; the water line is layer 0 ----

constexpr int kSharkLength = 44, kSharkWidth = 20, kSharkLayers = 24;
const Rgba kSharkBack = hexRgb("#5b6f80");
const Rgba kSharkBelly = hexRgb("#e8eef2");
const Rgba kSharkFin = hexRgb("#4a5c6b");
const Rgba kSharkEye = hexRgb("#0c0f12");
const Rgba kMouth = hexRgb("#8a1c2a");
const Rgba kTeeth = hexRgb("#f8f8f2");

struct SharkPose {
  double pitch = 0;  // degrees, nose up positive
  double baseZ = 0;  // height of the body's axis at the tail
  double gape = 0;   // 0 closed .. 1 wide open
  double sway = 0;   // tail swung across by this many voxels
};

// The dorsal fin: a swept-back triangle seven layers tall standing on layer z0, its tip leaning
// across by `lean` voxels.
void dorsalFin(VoxelBuilder& b, double x, int z0, double cy, double lean) {
  for (int h = 0; h < 7; ++h) {
    const int front = static_cast<int>(std::lround(x + 3 - h * 0.9));
    const int back = static_cast<int>(std::lround(x - 4 - h * 0.3));
    const int y = static_cast<int>(std::lround(cy - 0.5 + lean * h / 6.0));
    b.box(back, front, y, h < 3 ? y + 1 : y, z0 + h, z0 + h, kSharkFin);
  }
}

// The tail: a crescent of two lobes fanned out behind the body, the upper one longer; layers from
// `top` up are cut off (the fin-only frames show just what breaks the surface).
void tailFin(VoxelBuilder& b, double x, double z, double y, int top) {
  const int y0 = static_cast<int>(std::lround(y - 0.5));
  for (double a = 0; a <= 1.0; a += 0.125) {
    const double tipX = x - 5 - 1.5 * std::sin(a * std::numbers::pi);
    const double tipZ = z + 7 - 11 * a;
    for (int i = 0; i <= 12; ++i) {
      const double s = i / 12.0;
      const double px = x + (tipX - x) * s, pz = z + (tipZ - z) * s;
      if (pz < top)
        b.box(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(px)), y0, y0,
              static_cast<int>(std::lround(pz)), static_cast<int>(std::lround(pz)), kSharkFin);
    }
  }
}

// The body: a spindle along its axis from tail (s = 0) to nose (s = 1), dark back, white belly.
void drawShark(VoxelBuilder& b, const SharkPose& p) {
  const double len = 34, slope = std::tan(p.pitch * std::numbers::pi / 180);
  const double cosP = std::cos(p.pitch * std::numbers::pi / 180);
  const double x0 = (kSharkLength - len * cosP) / 2, cy = kSharkWidth / 2.0 - 0.5;
  const auto axisZ = [&](double x) { return p.baseZ + (x - x0) * slope; };
  const auto radius = [&](double s) {
    if (s < 0 || s > 1) return -1.0;
    return 4.6 * std::sin(std::numbers::pi * std::pow(s, 0.8)) + 0.6;
  };
  const double halfMouth = p.gape * 2.6;
  for (int x = 0; x < kSharkLength; ++x) {
    const double s = (x - x0) / (len * cosP);
    const double r = radius(s);
    if (r <= 0) continue;
    const double zc = axisZ(x), yc = cy + p.sway * (1 - s) * (1 - s);
    for (int z = 0; z < kSharkLayers; ++z) {
      for (int y = 0; y < kSharkWidth; ++y) {
        const double dz = (z - zc) * cosP, dy = (y - yc) * 1.15;
        if (dz * dz + dy * dy > r * r + 0.3) continue;
        // The open jaws cut a wedge out of the front third.
        if (s > 0.82 && std::abs(dz + 0.8) < halfMouth * (s - 0.82) / 0.18) {
          if (std::abs(dz + 0.8) > halfMouth * (s - 0.82) / 0.18 - 1.1) {
            b.set(x, y, z, (x + z) % 2 == 0 ? kTeeth : kMouth);
          }
          continue;
        }
        b.set(x, y, z, dz < -r * 0.25 ? kSharkBelly : kSharkBack);
      }
    }
    if (s > 0.86 && s < 0.9) {  // eyes
      b.set(x, cy - r * 0.8, std::round(zc + 1), kSharkEye);
      b.set(x, cy + r * 0.8 + 1, std::round(zc + 1), kSharkEye);
    }
  }
  // Dorsal fin rising from the back, pectoral fins out to the sides, the tail's two lobes.
  const double finX = x0 + 0.5 * len * cosP;
  dorsalFin(b, finX, static_cast<int>(std::lround(axisZ(finX) + 3.5)), cy, 0);
  const double pecX = x0 + 0.62 * len * cosP;
  for (int side : {-1, 1}) {
    b.beamXY(pecX, cy + side * 3, pecX - 4, cy + side * 8.5, 0.9,
             static_cast<int>(std::lround(axisZ(pecX) - 2)),
             static_cast<int>(std::lround(axisZ(pecX) - 2)), kSharkFin);
  }
  tailFin(b, x0 + 1, axisZ(x0), cy + p.sway, kSharkLayers);
}

StackPtr sharkFrame(const SharkPose& p) {
  VoxelBuilder b(kSharkLength, kSharkWidth, kSharkLayers);
  drawShark(b, p);
  return finish(b, "ocean-shark", "Tubarão", "creatures");
}

// Only the dorsal fin and the tip of the tail cut the surface, swaying as the shark swims.
StackPtr finOnlyFrame(int k) {
  VoxelBuilder b(kSharkLength, kSharkWidth, kSharkLayers);
  const double sway = std::sin(k * std::numbers::pi / 2);
  const double cy = kSharkWidth / 2.0 - 0.5;
  dorsalFin(b, 23, 0, cy, sway);
  tailFin(b, 6, -4, cy - 2 * sway, 4);
  return finish(b, "ocean-shark", "Tubarão", "creatures");
}

StackPtr generateOceanShark() {
  auto base = std::make_shared<StackData>(*sharkFrame({.baseZ = 6}));
  auto& f = base->frameSets;
  // The breach: rising nose first, the jaws opening, wide open at the top, then the bite.
  const SharkPose attack[4] = {{.pitch = 25, .baseZ = 2, .gape = 0.2},
                               {.pitch = 35, .baseZ = 1, .gape = 0.6},
                               {.pitch = 38, .baseZ = 1, .gape = 1.0},
                               {.pitch = 30, .baseZ = 2, .gape = 0.1, .sway = 2}};
  for (int k = 0; k < 4; ++k) {
    f["finOnlyFrames"].push_back(finOnlyFrame(k));
    f["attackFrames"].push_back(sharkFrame(attack[k]));
    // Going under nose first, the tail flicking.
    f["diveFrames"].push_back(
        sharkFrame({.pitch = -8.0 - 8 * k, .baseZ = 8.0 + 3 * k, .sway = k % 2 == 0 ? 2.0 : -2.0}));
  }
  return base;
}

// ---- the cyber drone: a quadcopter with neon running lights and a red camera eye ----

StackPtr generateCyberDrone() {
  VoxelBuilder b(20, 20, 8);
  const Rgba body = hexRgb("#23262d"), plate = hexRgb("#3a3f4a"), neon = hexRgb("#00f0ff");
  const Rgba rotor{170, 180, 190, 150};
  // Four arms on the diagonals, a motor and a spinning blade disc at each end.
  for (const auto& [ex, ey] : {std::pair{3.5, 3.5}, {15.5, 3.5}, {3.5, 15.5}, {15.5, 15.5}}) {
    b.beamXY(9.5, 9.5, ex, ey, 0.8, 3, 3, body);
    b.box(static_cast<int>(ex) - 1, static_cast<int>(ex) + 1, static_cast<int>(ey) - 1,
          static_cast<int>(ey) + 1, 3, 5, plate);
    for (int dx = -3; dx <= 3; ++dx) {
      for (int dy = -3; dy <= 3; ++dy) {
        if (dx * dx + dy * dy <= 10) b.set(ex + dx, ey + dy, 6, rotor);
      }
    }
    b.set(ex, ey, 6, body);
  }
  // The hull: a low rounded box with a neon band, the camera at the front, skids below.
  b.box(6, 13, 7, 12, 2, 5, body);
  b.box(7, 12, 6, 13, 3, 4, body);
  b.box(7, 12, 8, 11, 5, 5, plate);
  for (int x = 6; x <= 13; ++x) {
    b.set(x, 6, 3, neon);
    b.set(x, 13, 3, neon);
  }
  b.box(14, 14, 9, 10, 3, 4, hexRgb("#1a1a1e"));
  b.set(14, 9, 3, hexRgb("#ff2a3a"));
  b.set(14, 10, 3, hexRgb("#ff2a3a"));
  for (int y : {7, 12}) b.box(5, 14, y, y, 0, 0, plate);
  for (int x : {7, 12}) {
    b.box(x, x, 7, 7, 1, 1, plate);
    b.box(x, x, 12, 12, 1, 1, plate);
  }
  return finish(b, "cyber-drone", "Drone Cibernético", "mobs");
}

ModelMetadata creatureMetadata(int scanDepth) {
  ModelMetadata m;
  m.category = "creatures";
  m.collision = false;
  m.scanDepth = scanDepth;
  return m;
}

}  // namespace

void addCreatureModels(RecipeList& out) {
  ModelMetadata drone;
  drone.category = "mobs";
  drone.collision = true;
  drone.radius = 3;  // max(1.2, min(3.5, 20 * 0.15)) as for every creature preset
  out.push_back({"cyber-drone", drone, generateCyberDrone});
  out.push_back({"beach-crab", creatureMetadata(6), generateBeachCrab});
  out.push_back({"ocean-shark", creatureMetadata(16), generateOceanShark});
}

}  // namespace tw::models
