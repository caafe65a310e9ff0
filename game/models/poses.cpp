// The pose library of the person models: joint positions for every frame set.
#include <cmath>
#include <numbers>

#include "game/models/people.h"

namespace tw::models::people {
namespace {

constexpr double kFootY[2] = {9, 15};

// A leg from the hip to a foot, the knee pushed forward by `bend`.
Limb leg(const Pose& p, int side, double footX, double footZ, double bend = 0) {
  const double rootX = p.lying ? p.hip.x + 1 : p.hip.x + p.lean * -1;
  const double rootZ = p.lying ? p.hip.z : p.hip.z - 1;
  return {{(rootX + footX) / 2 + bend, kFootY[side], (rootZ + footZ) / 2},
          {footX, kFootY[side], footZ}};
}

// An arm from the shoulder to a hand, the elbow at the middle pushed by (dx, dy, dz).
Limb arm(const Pose& p, int side, Point hand, Point elbowPush = {}) {
  const Point s = shoulder(p, side);
  return {{(s.x + hand.x) / 2 + elbowPush.x, (s.y + hand.y) / 2 + elbowPush.y,
           (s.z + hand.z) / 2 + elbowPush.z},
          hand};
}

Limb hangingArm(const Pose& p, int side, double swing) {
  const Point s = shoulder(p, side);
  const double out = side == 0 ? -0.3 : 0.3;
  return arm(p, side, {s.x + swing, s.y + out, s.z - 6.5}, {swing * -0.15, out, 0});
}

Pose standing() {
  Pose p;
  for (int side = 0; side < 2; ++side) p.legs[side] = leg(p, side, p.hip.x, 0);
  for (int side = 0; side < 2; ++side) p.arms[side] = hangingArm(p, side, 0);
  return p;
}

}  // namespace

Pose standingPose(int walkPhase, Held held) {
  Pose p = standing();
  p.held = held;
  if (walkPhase > 0) {
    // Four beats: passing with the left foot lifted, left foot forward, passing with the right
    // foot lifted, right foot forward.
    const double a = (walkPhase - 1) * std::numbers::pi / 2;
    const double stride = 3 * std::sin(a);
    const double swing[2] = {stride, -stride};
    for (int side = 0; side < 2; ++side) {
      const bool lifted = (side == 0 ? 1.0 : -1.0) * std::cos(a) > 0.5;
      p.legs[side] = lifted ? leg(p, side, p.hip.x - 1, 2, 1.5)
                            : leg(p, side, p.hip.x + swing[side], 0, 0.3 * std::abs(stride));
      p.arms[side] = hangingArm(p, side, -swing[side] * 0.9);
    }
  }
  switch (held) {
    case Held::Pistol:
      p.arms[1] = arm(p, 1, {18, 15.5, 14}, {0, 0.5, 0});
      break;
    case Held::Rifle:
      p.arms[1] = arm(p, 1, {15, 16, 13}, {-1, 1, -1});
      p.arms[0] = arm(p, 0, {19, 14, 13}, {0, -2, -1});
      break;
    default:
      break;
  }
  return p;
}

Pose swimPose(int phase) {
  Pose p = standing();
  p.lean = 0.3;
  if (phase >= 4) {
    // Treading water: arms spread on the surface, legs pedalling below.
    for (int side = 0; side < 2; ++side) {
      const Point s = shoulder(p, side);
      p.arms[side] = arm(p, side, {s.x + 1, side == 0 ? 1.5 : 22.5, s.z - 1}, {0, 0, 0.5});
      p.legs[side] = leg(p, side, p.hip.x + (side == 0 ? 2.0 : -2.0), 1, 1);
    }
    return p;
  }
  // A crawl stroke: each hand goes round reach, pull, push, recovery, half a cycle apart.
  const Point stroke[4] = {{8, 0, 0}, {3, 0, -5}, {-4, 0, -3}, {2, 0, 5}};
  for (int side = 0; side < 2; ++side) {
    const Point s = shoulder(p, side);
    const Point d = stroke[(phase + 2 * side) % 4];
    p.arms[side] = arm(p, side, {s.x + d.x, s.y, s.z + d.z}, {0, side == 0 ? -1.0 : 1.0, 1.5});
    const double kick = (phase + side) % 2 == 0 ? 1.5 : -1.5;
    p.legs[side] = leg(p, side, p.hip.x - 2 + kick, 1);
  }
  return p;
}

Pose punchPose(int phase) {
  Pose p = standing();
  p.legs[0] = leg(p, 0, 14.5, 0, 0.5);
  p.legs[1] = leg(p, 1, 9.5, 0);
  const double reach[4] = {16, 19, 22, 18};
  p.arms[0] = arm(p, 0, {16, 9.5, 17}, {0.5, -1.5, -2.5});
  p.arms[1] =
      arm(p, 1, {reach[phase], phase == 0 ? 14.5 : 13.5, 17}, {0, 1.5, phase == 2 ? 0.0 : -2.5});
  return p;
}

Pose fishingPose(int phase) {
  Pose p = standing();
  p.held = Held::Rod;
  p.legs[0] = leg(p, 0, 14, 0, 0.5);
  p.legs[1] = leg(p, 1, 10.5, 0);
  struct Cast {
    Point hand, tip;
  };
  const Cast casts[4] = {
      {{13, 15, 19}, {5, 15, 23}},   // rod swung back over the shoulder
      {{16, 15, 12}, {23, 15, 17}},  // waiting, the tip out over the water
      {{15, 15, 15}, {19, 15, 23}},  // strike: the rod snapped up
      {{16, 15, 12}, {23, 15, 15}},  // reeling in, the tip low
  };
  p.arms[1] = arm(p, 1, casts[phase].hand, {-1, 1, -1});
  p.rodTip = casts[phase].tip;
  const Point reel{casts[phase].hand.x - 1, 13, casts[phase].hand.z - (phase == 3 ? 2.0 : 0.0)};
  p.arms[0] = arm(p, 0, reel, {0, -2, -1});
  return p;
}

// The riding poses sit where the renderer seats riders (see rider_seats.h): in the cells of the
// sport bike the figure's x is 9 more, y 5 less and z 3 more; on the chopper x 2 more, y 4 less, z
// 3 more; on the street motorcycle (the same pose) x 2 less, y 5 less, z 3 more; on the carriage x
// the same, y 1 less and z 7 more. The pelvis rests on the seat and the hands close round the
// ends of the handlebars, so the models' seats and bars are built to match.
Pose ridePose(RideStyle style) {
  Pose p;
  switch (style) {
    case RideStyle::Sport:
      // Tucked in over the tank, knees gripping it, feet back on the pegs, hands on the clip-ons.
      p.hip = {4, 12, 10};
      p.lean = 0.9;
      for (int side = 0; side < 2; ++side) {
        p.legs[side] = {{12, kFootY[side] + (side == 0 ? -1.0 : 1.0), 9},
                        {9, kFootY[side] + (side == 0 ? -1.0 : 1.0), 4}};
        p.arms[side] =
            arm(p, side, {19, side == 0 ? 6.0 : 18.0, 12}, {0, side == 0 ? -1.0 : 1.0, 1});
      }
      break;
    case RideStyle::Chopper:
      // Leaning back, feet forward on the pegs, arms out to the wide bars.
      p.hip = {11, 12, 8};
      p.lean = -0.2;
      for (int side = 0; side < 2; ++side) {
        p.legs[side] = {{16, kFootY[side], 8}, {21, kFootY[side], 3}};
        p.arms[side] = arm(p, side, {21, side == 0 ? 6.0 : 18.0, 13}, {0, 0, 0.5});
      }
      break;
    case RideStyle::Charrete:
      // Upright on the driver's bench, feet on the footboard, the reins held over the knees.
      p.hip = {12, 12, 4};
      for (int side = 0; side < 2; ++side) {
        p.legs[side] = {{17, kFootY[side], 4.5}, {20, kFootY[side], 2}};
        p.arms[side] =
            arm(p, side, {17, side == 0 ? 9.5 : 14.5, 6.5}, {0, side == 0 ? -1.0 : 1.0, 0});
      }
      break;
  }
  return p;
}

Pose sitPose() {
  Pose p;
  p.hip = {11, 12, 8};
  for (int side = 0; side < 2; ++side) {
    p.legs[side] = {{16.5, kFootY[side], 7.5}, {17, kFootY[side], 0}};
    p.arms[side] = arm(p, side, {16, side == 0 ? 7.5 : 16.5, 9}, {-1, 0, 0});
  }
  return p;
}

Pose layPose() {
  Pose p;
  p.lying = true;
  p.toesUp = true;
  p.hip = {16, 12, 2};
  for (int side = 0; side < 2; ++side) {
    p.legs[side] = leg(p, side, 21, 1, 0);
    // Elbows out wide, hands folded under the back of the head.
    p.arms[side] = {{6, side == 0 ? 4.0 : 20.0, 3}, {3, side == 0 ? 10.5 : 13.5, 2}};
  }
  return p;
}

Pose socialPose(int phase) {
  Pose p = standing();
  switch (phase) {
    case 0:
    case 1:
      // Waving: the right hand up, swaying between two positions.
      p.arms[1] = arm(p, 1, {phase == 0 ? 13.0 : 15.0, phase == 0 ? 20.0 : 18.5, 22}, {0, 1.5, 0});
      break;
    case 2:
      // Talking with open hands.
      p.arms[0] = arm(p, 0, {17, 8, 12}, {-1, -1, -1});
      p.arms[1] = arm(p, 1, {17, 16, 12}, {-1, 1, -1});
      break;
    default:
      // Laughing: leaning back, hands on the belly.
      p.lean = -0.2;
      p.arms[0] = arm(p, 0, {15, 10, 11}, {0, -1.5, 0});
      p.arms[1] = arm(p, 1, {15, 14, 11}, {0, 1.5, 0});
      break;
  }
  return p;
}

}  // namespace tw::models::people
