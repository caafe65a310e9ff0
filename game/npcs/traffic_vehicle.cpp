/*
 * Drives one traffic vehicle through one time step. TrafficVehicle::update builds a short-lived
 * DrivingStep, which reads the surroundings through the system and writes its results back into
 * the vehicle, where the timers, paths and flags that last between steps are kept. Within a step
 * the sensors compete for the nearest blocker, a refused junction adds its stop line as one more,
 * and the winning gap sets the speed to aim for. Only then does the vehicle move, along a special
 * path if it has one and otherwise along the waypoints of its cell. The order matters, since each
 * stage uses what the earlier ones stored.
 */
#include "game/npcs/traffic_vehicle.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "game/npcs/traffic_catalog.h"
#include "game/npcs/traffic_geometry.h"
#include "game/npcs/traffic_system.h"

namespace tw::npcs {

std::string_view trafficStateName(TrafficState s) {
  return s == TrafficState::Driving ? "DRIVING" : "WAITING_INTERSECTION";
}

// Under 22 px the target is 0 and the brake flag is set; up to 70 px it rises with the gap but is
// capped at 0.35 of maxSpeed. With maxSpeed 42, a gap of 34 gives 12 / 48 * 42 = 10.5, a gap of 50
// is capped at 14.7, and from 70 on it is 42. hardBrake may be null.
double gapSpeedTarget(double gap, double maxSpeed, bool* hardBrake) {
  if (hardBrake) *hardBrake = gap < 22;
  if (gap < 22) return 0;
  if (gap < 70) return std::min(0.35 * maxSpeed, (gap - 22) / 48 * maxSpeed);
  return maxSpeed;
}

// Standing still counts as stuck only without a known reason for it, so the flags for waiting,
// yielding, parking, towing and outside control rule it out.
bool TrafficVehicle::isStuck() const {
  return slowTime > 2 && state == TrafficState::Driving && !atStopLine && !isWaitingAtGate &&
         !isYieldingToSiren && !isParkedWait && !isTowed && !hasExternalDriver;
}

// Answers for the cell the vehicle is in and for the junction it has planned ahead, so its flow
// can be known before it gets there. Other cells give nullopt.
std::optional<std::pair<Port, Port>> TrafficVehicle::flowAt(int jx, int jy) const {
  if (rx == jx && ry == jy) return std::pair{fromPort, toPort};
  if (nextJunction && nextJunction->rx == jx && nextJunction->ry == jy) {
    return std::pair{nextJunction->from, nextJunction->to};
  }
  return std::nullopt;
}

// Places the vehicle on the first waypoint and aims it at the second, so index 1 is the first
// target. The route must not be empty. A caller that wants to keep the vehicle's pose has to save
// and restore it, as finishCell does.
void TrafficVehicle::enterCell(int cellX, int cellY, Port from, Port to) {
  rx = cellX;
  ry = cellY;
  fromPort = from;
  toPort = to;
  waypoints = generateRouteWaypoints(from, to, rx * kRoadSize, ry * kRoadSize);
  wpIndex = waypoints.size() > 1 ? 1 : 0;
  x = waypoints.front().x;
  y = waypoints.front().y;
  if (waypoints.size() > 1) angle = headingOf(waypoints[1].x - x, waypoints[1].y - y);
}

namespace {

constexpr double kSensorRange = 160;
constexpr double kMaxLayers = 12;
constexpr double kSqueezeCacheTime = 0.5;
// Where traffic waits for a junction: the nose this far from its centre, clear of the crossing
// lanes (34 px out, the widest body 20 px to either side, and the 5 px the pose test keeps).
constexpr double kStopLine = 66;
// How far before the stop line a vehicle asks for right of way.
constexpr double kAskAhead = 80;

// Closes a share of the remaining distance. Capping the share at 1 keeps a long step from
// overshooting. With rate 0.2, a value of 0 moving to -24 goes to -4.8, then to -8.64.
double approach(double value, double target, double rate) {
  return value + (target - value) * std::min(1.0, rate);
}

// The nearest thing ahead, as the sensors of one step see it.
struct Sensed {
  // A huge gap stands for a free road, so gapSpeedTarget returns full speed without a special
  // case.
  double gap = 1e9;
  BlockerKind kind = BlockerKind::None;
  std::string id;
  double blockerSpeed = 0;
  const TrafficVehicle* fleet = nullptr;

  // On equal gaps the first caller wins, so the order of the sensors decides ties. All fields are
  // replaced together; a blocker from outside the fleet also resets `fleet` to null, so the
  // pointer never belongs to an earlier, farther blocker.
  void consider(double g, BlockerKind k, std::string_view who, double speed,
                const TrafficVehicle* v = nullptr) {
    if (g >= gap) return;
    gap = g;
    kind = k;
    id = std::string(who);
    blockerSpeed = speed;
    fleet = v;
  }
};

// A parked vehicle that pokes into the lane and could be passed by shifting inside it.
struct SqueezeCandidate {
  std::string id;
  double along = 1e9;  // of its nearest disk, from the front point
  double gap = 1e9;    // bumper gap as for a blocker
  double shift = 0;    // the lateral offset it needs (signed, left positive)
};

// One step of one vehicle. It holds references and must not outlive them; what has to survive
// until the next step belongs in the TrafficVehicle.
class DrivingStep {
 public:
  DrivingStep(TrafficVehicle& v, TrafficSystem& sys, double dt)
      : v_(v), sys_(sys), dt_(dt), now_(sys.now()) {}

  void run();

 private:
  bool onTurn() const {
    const Maneuver m = getManeuverType(v_.fromPort, v_.toPort);
    return m != Maneuver::Straight;
  }
  Frame frame() const { return Frame::at(v_.x, v_.y, v_.angle); }
  // Distance from the vehicle's centre to its front point, which lies half a width behind the
  // bumper. Gaps measured from the front point therefore subtract halfWidth.
  double frontOffset() const { return v_.dims.halfLength - v_.dims.halfWidth; }

  void updateLateralOffset(const SirenInfo* siren);
  const SirenInfo* nearestSiren();
  Sensed sense();
  void senseFleet(Sensed& s, const Frame& f, double fpx, double fpy);
  void sensePlayers(Sensed& s, const Frame& f, double fpx, double fpy);
  void senseParked(Sensed& s, const Frame& f, double fpx, double fpy);
  void senseStatic(Sensed& s);
  void senseGatesAndTrain(Sensed& s, const Frame& f);
  double laneAcross(double px, double py) const;
  // Distance from a point to the rest of the route (from the vehicle on).
  double routeDistance(double px, double py) const;
  bool validateSqueeze(const SqueezeCandidate& c, double& shiftOut);
  bool approachJunction(Sensed& s);
  void considerDetour(const Sensed& s);
  double speedTarget(const Sensed& s, const SirenInfo* siren);
  void backOffAtStopLine();
  void steer();
  void followPath();
  void endPath();
  void rejoinLane();
  void planTurnaround();
  void finishCell();
  void brake() { v_.speed = std::max(0.0, v_.speed - TrafficVehicle::kDeceleration * dt_); }
  // Turns toward (tx, ty) at most `rate` deg/s and moves by this step's distance (never past the
  // point) when the new pose is clear; false, with nothing moved, when it is not.
  bool moveToward(double tx, double ty, double dist, double rate);
  void dropSpecialPath() {
    v_.specialPath.clear();
    v_.specialPathIndex = 0;
    v_.specialPathKind = SpecialPathKind::None;
    v_.isOvertaking = false;
    v_.targetObstacle.clear();
    v_.detourBlockedTime = 0;
    v_.detourStallTime = 0;
  }

  TrafficVehicle& v_;
  TrafficSystem& sys_;
  double dt_;
  double now_;
  // Own copy of the nearest siren, because the list it was found in is gone when nearestSiren
  // returns a pointer to it.
  SirenInfo siren_;
  bool hardBrake_ = false;
};

void DrivingStep::run() {
  // 1. Time spent standing.
  if (v_.speed < 1) {
    // Standing time builds up at normal speed and drains twice as fast, so a short creep forward
    // does not wipe out a long wait.
    v_.slowTime += dt_;
  } else {
    v_.slowTime = std::max(0.0, v_.slowTime - 2 * dt_);
  }

  // 2. Lateral offset (sirens, squeezing).
  const SirenInfo* siren = nearestSiren();
  updateLateralOffset(siren);

  // 3. The nearest blocker.
  Sensed s = sense();
  bool waiting = approachJunction(s);
  // Stored after approachJunction, so a stop line nearer than the sensed blockers is what the
  // vehicle reports.
  v_.blockerKind = s.kind;
  v_.blockerId = s.id;
  v_.obstacleDistance = s.gap;

  // 4. Gate queue.
  const bool fleetAtGate = s.kind == BlockerKind::Vehicle && s.fleet && s.fleet->isWaitingAtGate;
  // A vehicle behind one that waits at a gate counts as waiting too, which passes the state back
  // along the queue.
  v_.isWaitingAtGate = s.kind == BlockerKind::Gate || s.kind == BlockerKind::Train || fleetAtGate;
  v_.isQueueingAtGate = fleetAtGate;
  // atStopLine still holds the value from the previous step here; this step's value is set further
  // down.
  if (v_.isWaitingAtGate || v_.atStopLine) {
    if (v_.onDetour()) dropSpecialPath();
    v_.isOvertaking = false;
    v_.lateralOffset = approach(v_.lateralOffset, 0, 6 * dt_);
  }

  // 5. Detours.
  considerDetour(s);

  // 6.-8. The speed to aim for.
  double target = speedTarget(s, siren);

  // 7. Right of way at a junction (asked on the way in; here when the vehicle is already inside
  // one without it).
  if (sys_.isIntersection(v_.rx, v_.ry) && !v_.hasIntersectionClearance) {
    // Asked again in each step until granted. Until then the target is forced to 0, whatever the
    // road ahead would allow.
    IntersectionController* ic = sys_.getIntersection(v_.rx, v_.ry);
    if (ic && ic->requestClearance(v_.id, v_.fromPort, v_.toPort)) {
      v_.hasIntersectionClearance = true;
    } else {
      waiting = true;
      target = 0;
    }
  }
  v_.state = waiting ? TrafficState::WaitingIntersection : TrafficState::Driving;
  v_.atStopLine = waiting;

  // 9. Pitch under braking; roll settles.
  const bool braking = v_.speed > target + 4 || (target == 0 && v_.speed > 1.5);
  // The lean grows with speed: 21 of 42 gives 0.6. It is eased in by approach, so the body does
  // not jerk.
  const double lean = braking ? std::min(1.4, 1.2 * v_.speed / v_.maxSpeed) : 0;
  v_.tiltForward = approach(v_.tiltForward, lean, 8 * dt_);
  v_.tiltRoll = approach(v_.tiltRoll, 0, 10 * dt_);

  // 10. Speed toward the target.
  v_.targetSpeed = target;
  // hardBrake_ was set by gapSpeedTarget during speedTarget, so that call has to come first. Up to
  // 14 px the vehicle stops at once; from there to 22 px it loses 350 px/s each second, so in 0.05
  // s steps 29.4 falls to 11.9 and then to 0.
  if (hardBrake_) {
    v_.speed = s.gap <= 14 ? 0 : std::max(0.0, v_.speed - 350 * dt_);
  } else if (v_.speed < target) {
    v_.speed = std::min(target, v_.speed + v_.acceleration * dt_);
  } else {
    v_.speed = std::max(target, v_.speed - v_.deceleration * dt_);
  }
  // A crawl too slow to steer (the last px before a blocker) is a stop.
  if (target <= 0.5 && v_.speed <= 0.5) v_.speed = 0;

  // 11. Back off from the box while waiting.
  backOffAtStopLine();

  // 12. Steering and the move.
  if (v_.specialPathKind != SpecialPathKind::None) {
    followPath();
  } else {
    steer();
  }
  // finishCell may have ended the trip during the move; a finished vehicle must not break bushes
  // or plan a turn.
  if (v_.finished) return;

  // 13. Bushes break under the wheels.
  if (v_.speed > 1) {
    sys_.world().breakBushesNear(v_.x, v_.y, v_.dims.radius + 6, v_.speed, v_.angle);
  }

  // 14. A dead end ahead: turn round.
  if (v_.specialPathKind == SpecialPathKind::None && !v_.turnedAtDeadEnd &&
      v_.waypoints.size() >= 3 && v_.wpIndex + 3 >= v_.waypoints.size() &&
      !sys_.getNextConnectedCell(v_.rx, v_.ry, v_.toPort)) {
    // Reached only near the end of the route, within its last three waypoints, with no cell behind
    // the exit. turnedAtDeadEnd keeps the vehicle from turning again in the same cell.
    planTurnaround();
  }
}

// ---- sirens and the lateral offset ----

const SirenInfo* DrivingStep::nearestSiren() {
  if (!sys_.anySirenActive()) return nullptr;
  // Its own id is left out, or a vehicle with its siren on would yield to itself.
  const auto list = sys_.getNearbyEmergencySirens(v_.x, v_.y, 220, v_.id);
  if (list.empty()) return nullptr;
  siren_ = *std::min_element(list.begin(), list.end(), [](const SirenInfo& a, const SirenInfo& b) {
    return a.dist < b.dist;
  });
  return &siren_;
}

// One cause at a time moves the offset: a siren first, then the return from yielding, then
// squeezing, then drifting back to the lane's middle. Negative offsets are to the right, so
// yielding pulls 24 px to that side.
void DrivingStep::updateLateralOffset(const SirenInfo* siren) {
  if (siren) {
    v_.isYieldingToSiren = true;
    v_.returningFromYield = false;
    v_.yieldSirenId = siren->id;
    v_.lateralOffset = approach(v_.lateralOffset, -24, 4 * dt_);
    // On a detour the old waypoints no longer fit the vehicle's position, so a fresh route to the
    // exit is laid from where it is.
    if (v_.onDetour()) {
      dropSpecialPath();
      rejoinLane();
    }
    v_.isOvertaking = false;
    return;
  }
  if (v_.isYieldingToSiren) {
    v_.isYieldingToSiren = false;
    v_.returningFromYield = true;
    v_.yieldSirenId.clear();
  }
  if (v_.returningFromYield) {
    v_.lateralOffset = approach(v_.lateralOffset, 0, 2.5 * dt_);
    // approach only comes closer to 0 by a share each step, so the rest is snapped away; otherwise
    // the return would drag on.
    if (std::abs(v_.lateralOffset) < 1) {
      v_.lateralOffset = 0;
      v_.returningFromYield = false;
    }
    return;
  }
  if (v_.isSqueezing && !v_.squeezeReleasing) {
    v_.lateralOffset = approach(v_.lateralOffset, v_.squeezeTarget, 3 * dt_);
  } else if (v_.isSqueezing) {
    // Sliding back uses a lower rate than sliding out, so the tail does not swing into the vehicle
    // just passed.
    v_.lateralOffset = approach(v_.lateralOffset, 0, 1.2 * dt_);
    if (std::abs(v_.lateralOffset) < 0.5) {
      v_.lateralOffset = 0;
      v_.isSqueezing = false;
      v_.squeezeReleasing = false;
      v_.squeezeObstacle.clear();
    }
  } else {
    v_.lateralOffset = approach(v_.lateralOffset, 0, 4 * dt_);
  }
}

// ---- sensors ----

Sensed DrivingStep::sense() {
  // All sensors write into the same result, which keeps only the nearest find. Most measure from
  // the front point rather than from the vehicle's centre.
  Sensed s;
  const Frame f = frame();
  const double fpx = v_.x + f.fx * frontOffset(), fpy = v_.y + f.fy * frontOffset();
  senseFleet(s, f, fpx, fpy);
  sensePlayers(s, f, fpx, fpy);
  senseParked(s, f, fpx, fpy);
  senseStatic(s);
  senseGatesAndTrain(s, f);
  return s;
}

void DrivingStep::senseFleet(Sensed& s, const Frame& f, double fpx, double fpy) {
  const double hw = v_.dims.halfWidth;
  const bool atJunction = sys_.isIntersection(v_.rx, v_.ry);
  // On a curve the straight-ahead beam sweeps across the other lanes; there only what lies near
  // the rest of the route counts.
  const bool curve = onTurn() && v_.specialPathKind == SpecialPathKind::None;
  sys_.forEachVehicleNear(v_.x, v_.y, kSensorRange, [&](const TrafficVehicle& o) {
    if (&o == &v_ || o.finished) return;
    // At a junction, those waiting at another approach's stop line are not in the way.
    if (atJunction && o.rx == v_.rx && o.ry == v_.ry && o.atStopLine && o.fromPort != v_.fromPort) {
      return;
    }
    // The disks only decide whether the other vehicle is in the way. The gap comes from its centre
    // and half length, so it is the same for all its disks.
    for (const actors::CollisionDisk& d : o.disks()) {
      if (std::abs(d.x - fpx) > kSensorRange || std::abs(d.y - fpy) > kSensorRange) continue;
      const double along = (d.x - fpx) * f.fx + (d.y - fpy) * f.fy;
      const double across = (d.x - fpx) * f.lx + (d.y - fpy) * f.ly;
      if (along <= 0 || along >= kSensorRange || std::abs(across) >= hw + d.radius + 3) continue;
      if (curve && routeDistance(d.x, d.y) >= hw + d.radius + 3) continue;
      // With its centre 100 px ahead, a half length of 40 and an own half width of 14, the gap is
      // 100 - 14 - 40 = 46. Overlap gives 0, not a negative gap.
      const double gap =
          std::max(0.0, (o.x - fpx) * f.fx + (o.y - fpy) * f.fy - hw - o.dims.halfLength);
      // The vehicle being passed must not stop the detour around it, but it counts again once the
      // gap is under 10 px.
      if (v_.onDetour() && o.id == v_.targetObstacle && gap >= 10) continue;
      s.consider(gap, BlockerKind::Vehicle, o.id, o.speed, &o);
    }
  });
}

void DrivingStep::sensePlayers(Sensed& s, const Frame& f, double fpx, double fpy) {
  const double hw = v_.dims.halfWidth;
  for (const PlayerInfo& p : sys_.world().players()) {
    // Whoever sits in this vehicle is not an obstacle to it.
    if (p.vehicleId == v_.id) continue;
    if (v_.isDodivAdudTaxi && p.mode == actors::PlayerMode::Passenger) continue;
    if (p.elevation > kMaxLayers) continue;
    if (actors::isAircraftType(p.vehicleType) && p.elevation > 3) continue;
    const double dist = std::hypot(p.x - fpx, p.y - fpy);
    if (v_.onDetour() && p.id == v_.targetObstacle) continue;
    if (p.mode == actors::PlayerMode::Vehicle) {
      if (dist > 170) continue;
      const actors::DiskChain disks =
          actors::getVehicleCollisionDisks(p.x, p.y, p.angle, p.vehicleType);
      for (const actors::CollisionDisk& d : disks) {
        // Turns the distance from the centre into one from the front point. Disks up to 8 px
        // behind that point still count, which covers a body alongside the nose.
        const double along = f.along(d.x, d.y) - frontOffset();
        const double across = (d.x - fpx) * f.lx + (d.y - fpy) * f.ly;
        if (along > -8 && along < 150 && std::abs(across) < hw + d.radius + 3) {
          s.consider(std::max(0.0, along - d.radius - hw), BlockerKind::PlayerVehicle, p.id,
                     std::abs(p.speed));
        }
      }
    } else if (p.mode == actors::PlayerMode::Character) {
      if (dist > 125) continue;
      // Limits the prediction: at 150 px/s it reaches at most 105 px along each axis after 0.7 s.
      const double vx = std::clamp(p.vx, -150.0, 150.0), vy = std::clamp(p.vy, -150.0, 150.0);
      // Tests where the walker is now and where they will be shortly, so the vehicle brakes for
      // someone about to step into its lane. At 60 px/s a walker 50 px to the side is only 8 px
      // away after 0.7 s.
      for (double t : {0.0, 0.35, 0.7}) {
        const double px = p.x + vx * t, py = p.y + vy * t;
        const double along = (px - fpx) * f.fx + (py - fpy) * f.fy;
        const double across = (px - fpx) * f.lx + (py - fpy) * f.ly;
        if (along > -8 && along < 105 && std::abs(across) < hw + 14) {
          s.consider(std::max(0.0, along - 8 - hw), BlockerKind::Pedestrian, p.id,
                     std::hypot(p.vx, p.vy));
        }
      }
    }
  }
}

// Signed distance from the lane's middle line, left positive. It uses the route and not the
// heading, so a vehicle that is turning or shifted still gets a steady value. Without a route it
// falls back to the heading.
double DrivingStep::laneAcross(double px, double py) const {
  const auto& w = v_.waypoints;
  if (w.size() < 2) return frame().across(px, py);
  if (!onTurn()) {
    // On a straight cell the first and last waypoints span the line. Heading east from (0, 0) to
    // (10, 0), a point at (5, -3) gives 30 / 10 = 3, so it is 3 px to the left.
    const RoutePoint a = w.front(), b = w.back();
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < 1e-6) return 0;
    return ((px - a.x) * (b.y - a.y) - (py - a.y) * (b.x - a.x)) / len;
  }
  // On a curve: from the nearest segment of the route.
  double best = 1e18, result = 0;
  // Begins with the segment leading to the current waypoint. Taking at least 1 before subtracting
  // keeps the unsigned index from wrapping at 0.
  for (size_t i = std::max<size_t>(1, v_.wpIndex) - 1; i + 1 < w.size(); ++i) {
    const RoutePoint a = w[i], b = w[i + 1];
    const double d = pointSegmentDistance(px, py, a.x, a.y, b.x, b.y);
    if (d < best) {
      best = d;
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const double side = len > 1e-6 ? ((px - a.x) * (b.y - a.y) - (py - a.y) * (b.x - a.x)) : 0;
      result = side >= 0 ? d : -d;
    }
  }
  return result;
}

double DrivingStep::routeDistance(double px, double py) const {
  double best = 1e18;
  // The first leg starts at the vehicle, so the part of the route already driven does not count.
  double ax = v_.x, ay = v_.y;
  for (size_t i = v_.wpIndex; i < v_.waypoints.size(); ++i) {
    const RoutePoint& w = v_.waypoints[i];
    best = std::min(best, pointSegmentDistance(px, py, ax, ay, w.x, w.y));
    ax = w.x;
    ay = w.y;
  }
  return best;
}

// Judges each parked vehicle twice. Disks in the beam straight ahead make it a blocker; disks
// close to the lane's middle line make it a candidate for squeezing past. When one sideways shift
// clears the candidates, they stop being blockers and the vehicle slides by inside its lane;
// otherwise they hold it up and considerDetour may take over.
void DrivingStep::senseParked(Sensed& s, const Frame& f, double fpx, double fpy) {
  const double hw = v_.dims.halfWidth;
  const bool curveFilter = onTurn() && !v_.onDetour() && std::abs(v_.lateralOffset) < 0.5;
  const bool squeezeAllowed =
      !v_.onDetour() && !v_.isOvertaking && !v_.isYieldingToSiren && now_ >= v_.squeezeBanUntil;
  std::vector<SqueezeCandidate> candidates;
  struct Blocking {
    // Points at the visited info, which therefore has to stay in place after the visit ends.
    const WorldVehicleInfo* w;
    double gap;
  };
  std::vector<Blocking> blocking;
  bool bothSides = false;
  int side = 0;
  sys_.forEachWorldVehicleNear(v_.x, v_.y, kSensorRange, [&](const WorldVehicleInfo& w) {
    if (w.hasDriver || !w.visible || w.destroyed || w.elevation > kMaxLayers) return;
    if (actors::isAircraftType(w.type) && w.elevation >= 3) return;
    if (v_.onDetour() && w.id == v_.targetObstacle) return;
    if (curveFilter && !sys_.parkedVehicleBlocksRoute(v_, w)) return;
    const actors::DiskChain disks =
        actors::getVehicleCollisionDisks(w.x, w.y, w.angle, w.type, w.dims);
    const double otherHalfLength =
        w.dims ? w.dims->halfLength : actors::getVehicleDimensions(w.type).halfLength;
    SqueezeCandidate c;
    bool inPath = false;
    double gap = 1e9;
    for (const actors::CollisionDisk& d : disks) {
      const double along = (d.x - fpx) * f.fx + (d.y - fpy) * f.fy;
      if (along <= 0 || along >= kSensorRange) continue;
      const double across = (d.x - fpx) * f.lx + (d.y - fpy) * f.ly;
      const double g =
          std::max(0.0, (w.x - fpx) * f.fx + (w.y - fpy) * f.fy - hw - otherHalfLength);
      if (std::abs(across) < hw + d.radius + 3) {
        inPath = true;
        gap = std::min(gap, g);
      }
      const double lane = laneAcross(d.x, d.y);
      // Wider than the 3 px margin of the beam test, so a shift leaves some room instead of just
      // ending the contact.
      const double reach = hw + d.radius + 6;
      if (std::abs(lane) < reach) {
        // Shift away from the side the disk is on, just enough to clear it.
        const double need = lane > 0 ? lane - reach : lane + reach;
        // The disk that needs the largest shift decides. With reach 33, a disk 25 px to the right
        // (lane = -25) needs -25 + 33 = 8, a shift to the left.
        if (std::abs(need) > std::abs(c.shift)) c.shift = need;
        c.along = std::min(c.along, along);
        c.gap = std::min(c.gap, g);
      }
    }
    if (c.shift != 0) {
      c.id = w.id;
      const int sgn = c.shift > 0 ? 1 : -1;
      // Vehicles on both sides need opposite shifts, which no single offset can give, so squeezing
      // is ruled out.
      if (side != 0 && side != sgn) bothSides = true;
      side = sgn;
      candidates.push_back(c);
    }
    if (inPath) blocking.push_back({&w, gap});
  });

  // The nearest candidate is the squeeze obstacle; the shift has to clear every candidate.
  const SqueezeCandidate* nearest = nullptr;
  double shift = 0;
  for (const SqueezeCandidate& c : candidates) {
    if (!nearest || c.along < nearest->along) nearest = &c;
    // The candidates agree on the side when this value is used, so the largest shift clears the
    // others too.
    if (std::abs(c.shift) > std::abs(shift)) shift = c.shift;
  }
  bool squeezing = false;
  if (nearest && squeezeAllowed && !bothSides) {
    // Keeps the body 2 px inside its own half of the road. With a lane offset of 34 and a half
    // width of 14, it may shift 18 px to the left.
    const double leftLimit = kLaneOffset - hw - 2;
    const double rightLimit = kHalfRoad - kLaneOffset - hw - 2;
    SqueezeCandidate want = *nearest;
    want.shift = shift;
    double found = 0;
    // The extra pixel matches the smallest shift validateSqueeze tries, so a hopeless case is
    // refused before the costly pose tests.
    if ((shift > 0 && shift + 1 <= leftLimit) || (shift < 0 && -shift + 1 <= rightLimit)) {
      if (validateSqueeze(want, found)) {
        squeezing = true;
        v_.isSqueezing = true;
        v_.squeezeReleasing = false;
        v_.squeezeObstacle = nearest->id;
        v_.squeezeTarget = found;
        // Renewed in each step that squeezes. Once the obstacle no longer asks for it, the offset
        // is held for one more second before it is released.
        v_.squeezeHoldTime = 1;
        // Still sliding over close to it: keep a little distance.
        if (std::abs(v_.lateralOffset - found) > 1 && nearest->gap < 40) {
          // A gap of 40 slows the vehicle to 0.35 of its top speed without stopping it, so it can
          // finish sliding over before it is alongside.
          s.consider(40, BlockerKind::Parked, nearest->id, 0);
        }
      }
    }
  }
  if (!squeezing && v_.isSqueezing && !v_.squeezeReleasing) {
    v_.squeezeHoldTime -= dt_;
    if (v_.squeezeHoldTime <= 0) v_.squeezeReleasing = true;
  }
  for (const Blocking& b : blocking) {
    // Only vehicles covered by the shift are excused; other parked vehicles in the beam still
    // block.
    if (squeezing) {
      const bool isCandidate =
          std::any_of(candidates.begin(), candidates.end(),
                      [&](const SqueezeCandidate& c) { return c.id == b.w->id; });
      if (isCandidate) continue;
    }
    s.consider(b.gap, BlockerKind::Parked, b.w->id, 0);
  }
  // Wedged while squeezing: give up squeezing for a while.
  if (v_.isSqueezing && !v_.squeezeReleasing && v_.speed < 1) {
    // After 3 s of standing, the ban turns the parked vehicle back into a plain blocker for 8 s,
    // which lets a detour be tried instead.
    v_.squeezeWedgedTime += dt_;
    if (v_.squeezeWedgedTime > 3) {
      v_.squeezeBanUntil = now_ + 8;
      v_.squeezeReleasing = true;
      v_.squeezeWedgedTime = 0;
    }
  } else {
    v_.squeezeWedgedTime = 0;
  }
}

// Looks for the smallest workable shift by testing poses along the lane ahead. That is many pose
// tests, so the answer is remembered in the vehicle.
bool DrivingStep::validateSqueeze(const SqueezeCandidate& c, double& shiftOut) {
  // One answer per obstacle and shift for half a second.
  std::erase_if(v_.squeezeCache, [&](const TrafficVehicle::SqueezeCache& e) {
    return now_ - e.time > kSqueezeCacheTime;
  });
  // Failed searches are remembered as well. Shifts less than 0.5 px apart count as the same
  // question.
  for (const auto& e : v_.squeezeCache) {
    if (e.obstacle == c.id && std::abs(e.shift - c.shift) < 0.5) {
      shiftOut = e.result;
      return e.ok;
    }
  }
  const double hw = v_.dims.halfWidth;
  const double limit = c.shift > 0 ? kLaneOffset - hw - 2 : kHalfRoad - kLaneOffset - hw - 2;
  const double sign = c.shift > 0 ? 1 : -1;
  // Covers the way to the obstacle, the vehicle's own length and 90 px more, so the shifted lane
  // is tested past the obstacle too.
  const double reach = std::max(0.0, c.gap) + v_.dims.length + 90;
  bool ok = false;
  double result = 0;
  // Starts 1 px above the bare need and goes up by 3 px. With a need of 8 and a limit of 18 it
  // tries 9, 12, 15 and 18; the tiny tolerance keeps the limit itself in the search.
  for (double mag = std::abs(c.shift) + 1; mag <= limit + 1e-9 && !ok; mag += 3) {
    bool clear = true;
    // The shift must be clear at each 12 px sample of the stretch; one blocked pose moves on to
    // the next shift.
    for (double d = 0; d <= reach && clear; d += 12) {
      const RouteProbe p = sys_.getLaneProbe(v_, d);
      const Frame pf = Frame::at(p.x, p.y, p.heading);
      const double off = sign * mag;
      if (!sys_.isTrafficPoseClear(v_, p.x + pf.lx * off, p.y + pf.ly * off, p.heading)) {
        clear = false;
      }
    }
    if (clear) {
      ok = true;
      result = sign * mag;
    }
  }
  v_.squeezeCache.push_back({c.id, c.shift, result, ok, now_});
  shiftOut = result;
  return ok;
}

void DrivingStep::senseStatic(Sensed& s) {
  const double r = v_.dims.halfWidth + 2;
  const bool curve = onTurn();
  const Frame f = frame();
  // Probes from near to far and stops at the first hit, so the gap reported is 24, 48 or 72. A hit
  // at 24 leaves a target of 2 / 48 of top speed, one at 48 the capped speed, and one at 72 does
  // not slow the vehicle yet.
  for (double extra : {24.0, 48.0, 72.0}) {
    const double dist = v_.dims.halfLength + extra;
    double px, py;
    if (curve) {
      const RouteProbe p = sys_.getLaneProbe(v_, dist);
      const Frame pf = Frame::at(p.x, p.y, p.heading);
      // On a curve the probe follows the lane, shifted by the current offset; a straight probe
      // would hit the corner beside the road.
      px = p.x + pf.lx * v_.lateralOffset;
      py = p.y + pf.ly * v_.lateralOffset;
    } else {
      px = v_.x + f.fx * dist;
      py = v_.y + f.fy * dist;
    }
    if (sys_.world().blocksVehicleProbe(px, py, r, v_.id)) {
      s.consider(extra, BlockerKind::World, {}, 0);
      return;
    }
  }
}

void DrivingStep::senseGatesAndTrain(Sensed& s, const Frame& f) {
  const double hw = v_.dims.halfWidth, hl = v_.dims.halfLength;
  for (const BarrierGateInfo& g : sys_.world().barrierGates()) {
    if (!g.isClosed()) continue;
    if (std::abs(g.x - v_.x) > 220 || std::abs(g.y - v_.y) > 220) continue;
    const double along = f.along(g.x, g.y), across = f.across(g.x, g.y);
    if (along > -20 && along < 140 && std::abs(across) < hw + 52) {
      // Taking off 18 px beyond the half length stops the nose early: the target reaches 0 at a
      // gap of 22, which is 40 px before the gate. The train check below works the same way with
      // 20 px.
      s.consider(std::max(0.0, along - (hl + 18)), BlockerKind::Gate, g.id, 0);
    }
  }
  for (const TrainCarInfo& c : sys_.world().trainCars()) {
    if (std::hypot(c.x - v_.x, c.y - v_.y) > 200) continue;
    const double along = f.along(c.x, c.y), across = f.across(c.x, c.y);
    if (along > -30 && along < 140 && std::abs(across) < 75) {
      s.consider(std::max(0.0, along - (hl + 20)), BlockerKind::Train, "train", 0);
    }
  }
}

// ---- junctions ahead ----

// Plans the way through the junction ahead and asks for right of way before the nose reaches
// the box; refused, the stop line 66 px before the junction's centre is the blocker. True while
// waiting there.
bool DrivingStep::approachJunction(Sensed& s) {
  // Looks past the current cell's exit. A plan for some other cell is dropped, so the stored
  // junction is the one directly ahead.
  const auto next = sys_.getNextConnectedCell(v_.rx, v_.ry, v_.toPort);
  if (!next || !sys_.isIntersection(next->rx, next->ry)) {
    v_.nextJunction.reset();
    return false;
  }
  if (v_.nextJunction && (v_.nextJunction->rx != next->rx || v_.nextJunction->ry != next->ry)) {
    v_.nextJunction.reset();
  }
  const Port from = getOppositePort(v_.toPort);
  const auto [dx, dy] = portStep(from);
  const double jx = next->rx * kRoadSize, jy = next->ry * kRoadSize;
  const Frame f = frame();
  // The front bumper, not the centre. For an eastbound vehicle the step is (-1, 0): with the
  // junction at x = 160 and the bumper at x = 60, dist is 100. That is within 146, so it asks;
  // when refused, the gap is 100 - 44 = 56.
  const double bx = v_.x + f.fx * v_.dims.halfLength, by = v_.y + f.fy * v_.dims.halfLength;
  // The bumper's distance from the junction's centre, measured along the approach.
  const double dist = (bx - jx) * dx + (by - jy) * dy;
  if (!v_.nextJunction && dist > kStopLine + kAskAhead) return false;
  if (!v_.nextJunction) {
    std::optional<Port> to;
    // The vehicle's own plan goes first and the system's choice is the fallback. The result is
    // kept, so repeated requests name the same exit and finishCell later drives the way that was
    // granted.
    if (v_.plannedExitPortChooser) to = v_.plannedExitPortChooser(next->rx, next->ry, from);
    v_.nextJunction = TrafficVehicle::NextJunction{
        next->rx, next->ry, from, to ? *to : sys_.chooseNextExitPort(next->rx, next->ry, from),
        false};
  }
  // Right of way already granted for this junction is not asked for again.
  if (v_.nextJunction->clearance) return false;
  IntersectionController* ic = sys_.getIntersection(next->rx, next->ry);
  // Without a controller there is nobody to wait for, so the way counts as free.
  if (!ic || ic->requestClearance(v_.id, from, v_.nextJunction->to)) {
    v_.nextJunction->clearance = true;
    return false;
  }
  // A blocker's crawl ends 22 px short of it: that puts the nose on the line.
  s.consider(std::max(0.0, dist - (kStopLine - 22)), BlockerKind::StopLine, {}, 0);
  return true;
}

// ---- detours ----

void DrivingStep::considerDetour(const Sensed& s) {
  // The waiting time drains instead of being reset, so a blocker that twitches now and then does
  // not postpone the detour for long.
  if (s.gap < 60 && s.blockerSpeed < 12 && s.kind != BlockerKind::None) {
    v_.blockedWaitTime += dt_;
  } else {
    v_.blockedWaitTime = std::max(0.0, v_.blockedWaitTime - dt_);
  }
  if (v_.onDetour()) {
    // Stalled on the detour itself: give up and rejoin the lane.
    if (v_.speed < 1 && s.gap < 40) {
      v_.detourStallTime += dt_;
      if (v_.detourStallTime >= 2.5) {
        dropSpecialPath();
        rejoinLane();
        // The wait is kept at the detour threshold, so a new plan can follow soon instead of after
        // another full wait.
        v_.blockedWaitTime = 2.5;
      }
    } else {
      v_.detourStallTime = 0;
    }
    return;
  }
  if (v_.specialPathKind != SpecialPathKind::None || v_.isWaitingAtGate) return;
  if (s.kind == BlockerKind::None || s.kind == BlockerKind::Gate || s.kind == BlockerKind::Train) {
    return;
  }
  // A fleet vehicle has to have stood for 2.5 s itself; otherwise a slow queue would be overtaken.
  if (s.fleet && s.fleet->slowTime < 2.5) return;
  if (sys_.isIntersection(v_.rx, v_.ry) && !v_.hasIntersectionClearance) return;
  const double wait = s.kind == BlockerKind::Pedestrian ? 0.8 : 2.5;
  // Pedestrians are bypassed after 0.8 s, other blockers after 2.5 s. Failed plans are retried no
  // sooner than 0.75 s apart.
  if (v_.blockedWaitTime < wait || now_ - v_.lastBypassAttempt < 0.75) return;
  v_.lastBypassAttempt = now_;
  std::vector<PathPoint> path = sys_.planObstacleBypass(v_);
  if (path.empty()) return;
  v_.specialPath = std::move(path);
  v_.specialPathIndex = 0;
  v_.specialPathKind = SpecialPathKind::Bypass;
  v_.isOvertaking = true;
  // The sensors ignore this id while the detour runs; without it the obstacle would stop the
  // vehicle beside it.
  v_.targetObstacle = s.id;
  v_.detourBlockedTime = 0;
  v_.detourStallTime = 0;
  v_.isSqueezing = false;
  v_.squeezeReleasing = false;
  // The special path is followed without a lateral offset, so an old squeeze or shift must not
  // come back when the lane is rejoined.
  v_.lateralOffset = 0;
}

// ---- speed ----

double DrivingStep::speedTarget(const Sensed& s, const SirenInfo* siren) {
  const double max = v_.maxSpeed;
  // Also sets hardBrake_ for run(). Weather lowers the cruising speed only; the limit from the gap
  // is still taken from the full maxSpeed.
  double target = std::min(max * sys_.weatherFactor, gapSpeedTarget(s.gap, max, &hardBrake_));
  const Maneuver m = getManeuverType(v_.fromPort, v_.toPort);
  if (m != Maneuver::Straight && v_.specialPathKind == SpecialPathKind::None) {
    const double exitHeading =
        getCellPort(v_.rx * kRoadSize, v_.ry * kRoadSize, v_.toPort).out.heading;
    // The turn counts as over near the end of the route with the heading within 12 degrees of the
    // exit. Until then long vehicles keep to 32 and others to 44.
    const bool settled =
        v_.wpIndex + 3 >= v_.waypoints.size() && std::abs(angleDiff(v_.angle, exitHeading)) <= 12;
    if (!settled) target = std::min(target, v_.isLong() ? 32.0 : 44.0);
  }
  if (v_.onDetour()) target = std::min(target, 22.0);
  if (v_.onTurnaround()) target = std::min(target, 12.0);
  if (v_.isSqueezing && !v_.squeezeReleasing) target = std::min(target, 0.45 * max);

  // 8. Sirens.
  if (siren) {
    const Frame f = frame();
    const double fwd = f.along(siren->x, siren->y), side = f.across(siren->x, siren->y);
    if (fwd < 0) {
      target = std::min(target, 0.20 * max);
      if (siren->dist < 60) {
        // The siren is beside the vehicle and has room to pass, so standing still is best. In the
        // other case it is right behind, and the vehicle keeps rolling to clear the way.
        if (std::abs(side) > v_.dims.halfWidth + 16) {
          target = 0;
        } else {
          // This may lift the target over the caps above. A gap under 22 px still brakes, because
          // run() tests hardBrake_ first.
          target = std::max(target, 0.35 * max);
        }
      }
    } else {
      target = std::min(target, 0.30 * max);
      if (siren->dist < 50) target = 0;
    }
  }
  return target;
}

// Moves a vehicle that stands inside a junction's cell without right of way back along its
// approach, in one jump. The flag allows one try per wait, even if the spot behind is taken, and
// is reset when the wait ends.
void DrivingStep::backOffAtStopLine() {
  if (!v_.atStopLine) {
    v_.backedOffThisWait = false;
    return;
  }
  if (v_.backedOffThisWait || v_.speed > 0.5) return;
  const IntersectionController* ic = sys_.getIntersection(v_.rx, v_.ry);
  // Only inside a junction's cell without its clearance (a wait on the way in stops at the line).
  if (!ic || v_.hasIntersectionClearance) return;
  v_.backedOffThisWait = true;
  const double hl = v_.dims.halfLength;
  const bool yield = ic->mustYieldAtTJunction(v_.id, v_.fromPort);
  // Wanted distance of the vehicle's centre from the junction's centre. For a half length of 40
  // this is 106 when yielding at a T-junction and 86 otherwise; a vehicle now at 70 would go back
  // 36 or 16.
  const double want = yield ? kLaneOffset + 24 + hl + 8 : 46 + hl;
  // Distance from the centre along the approach side.
  const auto [dx, dy] = portStep(v_.fromPort);
  const double cx = v_.rx * kRoadSize, cy = v_.ry * kRoadSize;
  const double now = (v_.x - cx) * dx + (v_.y - cy) * dy;
  const double back = want - now;
  // Already far enough out; the vehicle is never pulled forward.
  if (back <= 0) return;
  const double nx = v_.x + dx * back, ny = v_.y + dy * back;
  if (sys_.isTrafficPoseClear(v_, nx, ny, v_.angle)) {
    v_.x = nx;
    v_.y = ny;
  }
}

// ---- steering ----

void DrivingStep::steer() {
  auto& w = v_.waypoints;
  if (w.empty()) return;
  const size_t last = w.size() - 1;
  // The waypoint shifted sideways by the lateral offset. Heading east with an offset of -24, the
  // target moves 24 px south, to the right. A segment without length has no direction, so its
  // point is left alone.
  auto targetOf = [&](size_t i, double& tx, double& ty) {
    const RoutePoint prev = i > 0 ? w[i - 1] : RoutePoint{v_.x, v_.y};
    const double sx = w[i].x - prev.x, sy = w[i].y - prev.y;
    const double len = std::hypot(sx, sy);
    tx = w[i].x;
    ty = w[i].y;
    if (len > 1e-6 && v_.lateralOffset != 0) {
      // Left of the segment's direction.
      tx += sy / len * v_.lateralOffset;
      ty += -sx / len * v_.lateralOffset;
    }
  };
  double tx, ty;
  // A standing vehicle does not turn on the spot.
  if (v_.speed > 0.5) {
    targetOf(v_.wpIndex, tx, ty);
    const double reach = std::max(8.0, v_.speed * dt_);
    while (v_.wpIndex < last) {
      const double dist = std::hypot(tx - v_.x, ty - v_.y);
      const RoutePoint prev = v_.wpIndex > 0 ? w[v_.wpIndex - 1] : RoutePoint{v_.x, v_.y};
      const double passed = (v_.x - w[v_.wpIndex].x) * (w[v_.wpIndex].x - prev.x) +
                            (v_.y - w[v_.wpIndex].y) * (w[v_.wpIndex].y - prev.y);
      // A waypoint is done when it is close, or when it has been passed and is still within 60 px.
      // Without the second test a vehicle that missed a point by a little would turn back for it.
      // The last waypoint is left to the check below.
      if (dist < reach || (passed > 0 && dist < 60)) {
        ++v_.wpIndex;
        targetOf(v_.wpIndex, tx, ty);
      } else {
        break;
      }
    }
    const double dist = std::hypot(tx - v_.x, ty - v_.y);
    if (dist > 1e-6) {
      // Long vehicles turn more slowly. When the new pose is not clear the vehicle stays put and
      // loses speed.
      if (!moveToward(tx, ty, dist, v_.isLong() ? 58 : 82)) brake();
    }
  }
  targetOf(v_.wpIndex, tx, ty);
  // At 42 px/s and 0.05 s, one and a half steps are only 3.15 px, so 12 applies; the speed term
  // matters for fast vehicles or long steps, which could otherwise jump over the point.
  const double reached = std::max(12.0, 1.5 * v_.speed * dt_);
  if (std::hypot(tx - v_.x, ty - v_.y) < reached) {
    if (v_.wpIndex < last) {
      ++v_.wpIndex;
    } else {
      finishCell();
    }
  }
}

bool DrivingStep::moveToward(double tx, double ty, double dist, double rate) {
  const double want = headingOf(tx - v_.x, ty - v_.y);
  const double heading = v_.angle + std::clamp(angleDiff(v_.angle, want), -rate * dt_, rate * dt_);
  // The step goes along the new heading, not straight at the target, so the vehicle drives in
  // curves. At 82 degrees per second and 0.05 s it turns by at most 4.1 degrees.
  const double step = std::min(v_.speed * dt_, dist);
  const Frame f = Frame::at(v_.x, v_.y, heading);
  const double nx = v_.x + f.fx * step, ny = v_.y + f.fy * step;
  // Tested before anything is written, so a refused move leaves the pose as it was.
  if (!sys_.isTrafficPoseClear(v_, nx, ny, heading)) return false;
  v_.x = nx;
  v_.y = ny;
  v_.angle = heading;
  return true;
}

// Drives a detour or turnaround point by point. Points closer than 9 px are skipped except the
// last, and the path ends within 12 px of it. The lateral offset plays no part here.
void DrivingStep::followPath() {
  auto& p = v_.specialPath;
  if (p.empty()) {
    dropSpecialPath();
    return;
  }
  while (v_.specialPathIndex + 1 < p.size() &&
         std::hypot(p[v_.specialPathIndex].x - v_.x, p[v_.specialPathIndex].y - v_.y) < 9) {
    ++v_.specialPathIndex;
  }
  const PathPoint& t = p[v_.specialPathIndex];
  const double dist = std::hypot(t.x - v_.x, t.y - v_.y);
  if (dist > 1e-6 && v_.speed > 0) {
    if (moveToward(t.x, t.y, dist, 82)) {
      v_.detourBlockedTime = 0;
    } else {
      brake();
      if (v_.onDetour()) {
        v_.detourBlockedTime += dt_;
        // Only a detour is given up after 1.25 s of refused moves; a turnaround keeps braking and
        // trying.
        if (v_.detourBlockedTime >= 1.25) {
          dropSpecialPath();
          rejoinLane();
          // Needed because `p` refers to the path that dropSpecialPath has just emptied; the check
          // below would read its last point.
          return;
        }
      }
    }
  }
  if (v_.specialPathIndex + 1 >= p.size() &&
      std::hypot(p.back().x - v_.x, p.back().y - v_.y) < 12) {
    endPath();
  }
}

void DrivingStep::endPath() {
  if (v_.onDetour()) {
    dropSpecialPath();
    rejoinLane();
    return;
  }
  // The end of a turnaround: entry and exit sides swap and the route leads back out.
  dropSpecialPath();
  // The vehicle now faces the way it came, so the side it entered by becomes its exit.
  std::swap(v_.fromPort, v_.toPort);
  v_.waypoints =
      generateRouteWaypoints(v_.fromPort, v_.toPort, v_.rx * kRoadSize, v_.ry * kRoadSize);
  const Frame f = frame();
  // Used when no waypoint lies ahead. Otherwise the loop picks the first one in front, so the
  // vehicle does not head back to the start of the new route.
  v_.wpIndex = v_.waypoints.size() - 1;
  for (size_t i = 1; i < v_.waypoints.size(); ++i) {
    if (f.along(v_.waypoints[i].x, v_.waypoints[i].y) > 0) {
      v_.wpIndex = i;
      break;
    }
  }
}

// Lays a new route from the vehicle's present spot to the exit of its cell. A detour may have
// carried it over the border into the next cell; then the change of cell that finishCell would
// make is done here first.
void DrivingStep::rejoinLane() {
  // Cells are centred on multiples of kRoadSize, so rounding finds the cell: with 160, x = 250
  // gives 1.56 and so cell 2.
  const int cx = static_cast<int>(js::round(v_.x / kRoadSize));
  const int cy = static_cast<int>(js::round(v_.y / kRoadSize));
  if (cx != v_.rx || cy != v_.ry) {
    const auto next = sys_.getNextConnectedCell(v_.rx, v_.ry, v_.toPort);
    if (next && next->rx == cx && next->ry == cy) {
      // Has to come before rx and ry change, because the junction to release is looked up by the
      // old cell.
      if (IntersectionController* ic = sys_.getIntersection(v_.rx, v_.ry)) ic->release(v_.id);
      v_.hasIntersectionClearance = false;
      const Port from = getOppositePort(v_.toPort);
      std::optional<Port> to;
      if (v_.plannedExitPortChooser) to = v_.plannedExitPortChooser(cx, cy, from);
      v_.rx = cx;
      v_.ry = cy;
      v_.nextJunction.reset();
      v_.fromPort = from;
      v_.toPort = to ? *to : sys_.chooseNextExitPort(cx, cy, from);
      if (v_.onCellEntered) v_.onCellEntered(cx, cy);
    }
  }
  const PortPoint out = getCellPort(v_.rx * kRoadSize, v_.ry * kRoadSize, v_.toPort).out;
  const Frame of = Frame::at(out.x, out.y, out.heading);
  // The middle point lies up to 40 px before the exit on its axis, so the vehicle is lined up when
  // it leaves. With 50 px to go it lies 25 px before it.
  const double lead = std::min(40.0, std::hypot(out.x - v_.x, out.y - v_.y) / 2);
  v_.waypoints = {{v_.x, v_.y}, {out.x - of.fx * lead, out.y - of.fy * lead}, {out.x, out.y}};
  v_.wpIndex = 1;
}

// Builds a half circle to the left in steps of 7.5 degrees, ending 2r beside the start and facing
// back. With r = 34 that is 68 px, from one lane to the other. The pose at step 0 is the current
// one and is not tested.
void DrivingStep::planTurnaround() {
  const double r = std::min(34.0, v_.dims.halfWidth + 18);
  const Frame f = frame();
  std::vector<PathPoint> path;
  for (int i = 0; i <= 24; ++i) {
    const double theta = i * 7.5;
    const double s = std::sin(theta * kDeg), c = std::cos(theta * kDeg);
    PathPoint p{v_.x + f.fx * r * s + f.lx * r * (1 - c), v_.y + f.fy * r * s + f.ly * r * (1 - c),
                v_.angle + theta};
    if (i > 0 && !sys_.isTrafficPoseClear(v_, p.x, p.y, p.heading)) {
      // One blocked pose ends the trip: the vehicle is marked finished instead of waiting at the
      // dead end.
      v_.finished = true;
      return;
    }
    path.push_back(p);
  }
  v_.specialPath = std::move(path);
  v_.specialPathIndex = 0;
  v_.specialPathKind = SpecialPathKind::DeadEnd;
  v_.turnedAtDeadEnd = true;
  v_.lateralOffset = 0;
}

// Leaves the current cell: frees its junction, lets the owner's hook take over if it returns true,
// and otherwise enters the next cell or ends the trip. Releasing comes first, so crossing traffic
// can go on in each of these cases.
void DrivingStep::finishCell() {
  if (IntersectionController* ic = sys_.getIntersection(v_.rx, v_.ry)) ic->release(v_.id);
  v_.hasIntersectionClearance = false;
  v_.atStopLine = false;
  v_.backedOffThisWait = false;
  v_.state = TrafficState::Driving;
  if (v_.onCellFinished && v_.onCellFinished(v_, sys_)) return;
  const auto next = sys_.getNextConnectedCell(v_.rx, v_.ry, v_.toPort);
  if (!next) {
    v_.finished = true;
    return;
  }
  const Port from = getOppositePort(v_.toPort);
  std::optional<Port> to;
  bool cleared = false;
  if (v_.nextJunction && v_.nextJunction->rx == next->rx && v_.nextJunction->ry == next->ry) {
    to = v_.nextJunction->to;
    // The right of way was granted for this exit, so both are taken over together; run() then does
    // not ask again inside the junction.
    cleared = v_.nextJunction->clearance;
  } else if (v_.plannedExitPortChooser) {
    to = v_.plannedExitPortChooser(next->rx, next->ry, from);
  }
  v_.nextJunction.reset();
  const Port exit = to ? *to : sys_.chooseNextExitPort(next->rx, next->ry, from);
  // enterCell puts the vehicle on the first waypoint, which would make it jump by the few px it is
  // off.
  const double keepX = v_.x, keepY = v_.y, keepAngle = v_.angle;
  v_.enterCell(next->rx, next->ry, from, exit);
  // The vehicle stays where it is; the new route starts at its feet.
  v_.x = keepX;
  v_.y = keepY;
  v_.angle = keepAngle;
  // In a new cell it may turn round again if that one is a dead end too.
  v_.turnedAtDeadEnd = false;
  v_.hasIntersectionClearance = cleared;
  if (v_.onCellEntered) v_.onCellEntered(next->rx, next->ry);
}

}  // namespace

// A finished vehicle, or one driven from outside, is left untouched. A towed or parked one is held
// at speed 0 but its standing time still counts, which is what lets others plan a way round it
// after 2.5 s.
void TrafficVehicle::update(double dt, TrafficSystem& system) {
  if (hasExternalDriver || finished) return;
  if (isTowed || isParkedWait) {
    speed = 0;
    slowTime += dt;
    return;
  }
  DrivingStep(*this, system, dt).run();
}

}  // namespace tw::npcs
