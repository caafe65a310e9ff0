// The horse-drawn carriage: an open calash with its folding hood, drawn by one horse whose legs
// carry the animation (`walkFrames`: six steps of a walk; `idleFrames`: four poses of a horse
// standing, nodding and swishing its tail).
#include <cmath>
#include <numbers>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

using namespace vehicle;

constexpr int kLength = 54, kWidth = 22, kLayers = 26;
constexpr int kWalkFrames = 6, kIdleFrames = 4;

const Rgba COAT = hexRgb("#7a4a2a");
const Rgba MANE = hexRgb("#2b1a10");
const Rgba HOOF = hexRgb("#2a2522");
const Rgba LACQUER = hexRgb("#1f1a17");
const Rgba GOLD = hexRgb("#c9a227");
const Rgba SPOKE = hexRgb("#8a5a2b");

// How the horse stands in one pose.
struct HorsePose {
  double legSwing[4] = {0, 0, 0, 0};  // hoof offset along x per leg (front left, front right,
  double legLift[4] = {0, 0, 0, 0};   // hind left, hind right) and hoof lift in layers
  int headDrop = 0;                   // the head lowered by this many layers
  int tailSide = 0;                   // the tail swung across by this many voxels
};

void drawHorse(VoxelBuilder& b, const HorsePose& p) {
  const double hips[4] = {46, 46, 37, 37};
  const int legY[4] = {8, 12, 8, 12};
  for (int i = 0; i < 4; ++i) {
    const double hoofX = hips[i] + p.legSwing[i];
    b.beamXZ(hips[i], 10, hoofX, 1 + p.legLift[i], 0.7, legY[i], legY[i] + 1, COAT);
    b.box(static_cast<int>(std::lround(hoofX)) - 1, static_cast<int>(std::lround(hoofX)), legY[i],
          legY[i] + 1, static_cast<int>(p.legLift[i]), static_cast<int>(p.legLift[i]), HOOF);
  }
  // Barrel, chest and rump; neck rising forward to the head; mane and tail.
  b.drumX(
      35, 48, 10.5, [](int) { return 12.5; }, [](int x) { return x < 37 || x > 46 ? 2.6 : 3.2; },
      COAT);
  const int h = p.headDrop;
  b.beamXZ(47, 14, 50, 20 - h, 1.6, 9, 12, COAT);
  b.box(49, 53, 9, 12, 18 - h, 21 - h, COAT);
  b.box(52, 53, 9, 12, 18 - h, 18 - h, shadeRgb(COAT, 0.7));  // muzzle
  b.box(49, 50, 9, 9, 22 - h, 23 - h, COAT);                  // ears
  b.box(49, 50, 12, 12, 22 - h, 23 - h, COAT);
  b.beamXZ(46, 16, 49, 21 - h, 0.6, 10, 11, MANE);
  b.set(51, 8, 20 - h, MANE);  // eyes
  b.set(51, 13, 20 - h, MANE);
  b.beamXY(34, 10.5 + p.tailSide, 32, 10.5 + 1.5 * p.tailSide, 0.8, 9, 14, MANE);
  // The harness: collar, straps and the shafts back to the carriage.
  b.box(45, 46, 8, 13, 13, 16, hexRgb("#3b2a1d"));
  b.box(38, 44, 7, 14, 12, 12, hexRgb("#3b2a1d"));
}

// The coach. The renderer seats the driver 15 px behind the pivot and 7 layers up, so the bench
// sits there, with the folded hood behind it and the footboard ahead.
void drawCarriage(VoxelBuilder& b) {
  const Rgba seat = hexRgb("#7f1d1d"), leather = hexRgb("#3b2a1d");
  // Two tall rear wheels, smaller front wheels, the lacquered body with gold lining.
  for (auto [cx, r] : {std::pair{10.0, 7.0}, std::pair{26.0, 5.0}}) {
    b.wheel(cx, r, r, 0, 1, {TYRE, HUB, GOLD, SPOKE, 0, 0.8 * r});
    b.wheel(cx, r, r, 20, 21, {TYRE, HUB, GOLD, SPOKE, 21, 0.8 * r});
  }
  b.box(4, 29, 9, 12, 4, 5, LACQUER);  // perch
  b.box(3, 24, 3, 18, 6, 7, LACQUER);
  for (int y : {3, 18}) b.box(3, 24, y, y, 8, 11, LACQUER);
  b.box(24, 24, 3, 18, 8, 13, LACQUER);  // dashboard
  stripe(b, 3, 24, 3, 18, 10, 10, GOLD);
  b.box(9, 15, 4, 17, 8, 9, seat);                // the bench
  b.box(8, 8, 4, 17, 8, 14, seat);                // its back
  b.box(18, 23, 5, 16, 8, 8, hexRgb("#5b4636"));  // footboard
  // The hood folded down behind the bench: black bows stacked over the rear of the coach.
  for (int x = 2; x <= 8; ++x) {
    for (int y = 3; y <= 18; ++y) {
      const double a = (y - 10.5) / 8.0;
      const int z = 19 - static_cast<int>(std::lround(4 * a * a)) - std::max(0, 4 - x);
      b.box(x, x, y, y, z, z, x % 2 ? hexRgb("#3a3330") : LACQUER);
      if (y == 3 || y == 18 || x == 2) b.box(x, x, y, y, 8, z, LACQUER);
    }
  }
  // Shafts to the horse and the two coach lanterns on tall brackets.
  for (int y : {6, 15}) b.beamXZ(24, 8, 46, 12, 0.5, y, y, leather);
  for (int y : {3, 18}) {
    b.box(24, 24, y, y, 14, 17, GOLD);
    b.set(24, y, 16, HEADLIGHT);
  }
}

StackPtr pose(const HorsePose& p) {
  VoxelBuilder b(kLength, kWidth, kLayers);
  drawCarriage(b);
  drawHorse(b, p);
  return vehicle::finishStack(b, "horse-drawn-carriage", "Charrete", "vehicle");
}

// Step k of the walk: each leg swings on a sine, the diagonal pairs half a cycle apart, and a leg
// moving forward lifts its hoof.
HorsePose walkPose(int k) {
  HorsePose p;
  const double offsets[4] = {0.0, 0.5, 0.25, 0.75};
  for (int i = 0; i < 4; ++i) {
    const double a = 2 * std::numbers::pi * (static_cast<double>(k) / kWalkFrames + offsets[i]);
    p.legSwing[i] = 2.5 * std::sin(a);
    p.legLift[i] = std::max(0.0, 2.0 * std::cos(a));
  }
  p.headDrop = k % 3 == 1 ? 1 : 0;
  return p;
}

HorsePose idlePose(int k) {
  HorsePose p;
  const int drops[kIdleFrames] = {0, 1, 2, 1};
  const int tails[kIdleFrames] = {0, 1, 0, -1};
  p.headDrop = drops[k];
  p.tailSide = tails[k];
  return p;
}

}  // namespace

StackPtr generateHorseDrawnCarriage() {
  std::vector<StackPtr> idle, walk;
  for (int k = 0; k < kIdleFrames; ++k) idle.push_back(pose(idlePose(k)));
  for (int k = 0; k < kWalkFrames; ++k) walk.push_back(pose(walkPose(k)));
  auto base = std::make_shared<StackData>(*idle.front());
  base->frameSets["idleFrames"] = std::move(idle);
  base->frameSets["walkFrames"] = std::move(walk);
  return base;
}

}  // namespace tw::models
