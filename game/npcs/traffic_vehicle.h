// One computer-driven vehicle and its driving model: it follows the route through its road cell,
// keeps its distance, asks junctions for right of way, squeezes past parked cars, detours round
// what does not move, turns round at dead ends, yields to sirens and waits at gates and for the
// train. One update() is one step.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/actors/vehicle_catalog.h"
#include "game/npcs/road_graph.h"

namespace tw::npcs {

class TrafficSystem;

enum class TrafficState { Driving, WaitingIntersection };
std::string_view trafficStateName(TrafficState s);  // "DRIVING", "WAITING_INTERSECTION"

// What the nearest obstacle ahead is.
enum class BlockerKind {
  None,
  Vehicle,
  Pedestrian,
  PlayerVehicle,
  Parked,
  World,
  Gate,
  Train,
  StopLine
};

// The speed a vehicle aims for with a bumper gap of `gap` px to its nearest blocker: its top speed
// from 70 px on, a crawl that falls to 0 at 22 px, and below 22 a stop (hardBrake: the speed drops
// at 350 px/s², to 0 outright at 14 px or less).
double gapSpeedTarget(double gap, double maxSpeed, bool* hardBrake = nullptr);

// A point of a detour or turnaround path with the heading there.
struct PathPoint {
  double x = 0;
  double y = 0;
  double heading = 0;
};

enum class SpecialPathKind { None, Bypass, DeadEnd };

struct TrafficVehicle {
  static constexpr double kAcceleration = 65;   // px/s²
  static constexpr double kDeceleration = 130;  // px/s²

  // ---- identity ----
  std::string id;
  std::string type;
  actors::VehicleDimensions dims;
  double maxSpeed = 55;
  double acceleration = kAcceleration;
  double deceleration = kDeceleration;
  std::string driverNpcModel;
  std::string driverNpcId;
  bool isTraffic = true;

  // ---- pose and route ----
  double speed = 0;
  int rx = 0, ry = 0;
  Port fromPort = Port::S;
  Port toPort = Port::N;
  std::vector<RoutePoint> waypoints;
  size_t wpIndex = 0;
  double x = 0, y = 0, angle = 0;
  double elevation = 0;
  TrafficState state = TrafficState::Driving;
  bool hasIntersectionClearance = false;
  double lateralOffset = 0;  // px left of the route, negative = right
  double tiltForward = 0;
  double tiltRoll = 0;

  // ---- sirens and the police ----
  bool isSirenActive = false;  // its own siren (set by whoever runs the police)
  std::string policeState;

  // ---- what the last step saw ----
  BlockerKind blockerKind = BlockerKind::None;
  std::string blockerId;
  double obstacleDistance = 1e9;  // bumper gap to the nearest blocker, px
  double targetSpeed = 0;
  double slowTime = 0;  // time spent below 1 px/s (decays at twice the rate when moving)

  // ---- stop lines ----
  bool atStopLine = false;  // waiting for a junction's clearance
  bool backedOffThisWait = false;
  // Approaching a junction: the next cell, the side it will leave that cell by (chosen ahead so
  // the junction knows the manoeuvre) and whether the junction has already let it in.
  struct NextJunction {
    int rx = 0, ry = 0;
    Port from = Port::N;
    Port to = Port::N;
    bool clearance = false;
  };
  std::optional<NextJunction> nextJunction;
  // The sides through which this vehicle crosses junction (jx, jy): its current cell's, or those
  // planned for the junction it approaches. Empty when it is neither in nor at that junction.
  std::optional<std::pair<Port, Port>> flowAt(int jx, int jy) const;

  // ---- overtaking and detours ----
  bool isOvertaking = false;
  std::string targetObstacle;  // what a detour passes
  std::vector<PathPoint> specialPath;
  size_t specialPathIndex = 0;
  SpecialPathKind specialPathKind = SpecialPathKind::None;
  double blockedWaitTime = 0;  // behind a slow blocker within 60 px
  double lastBypassAttempt = -1e9;
  double detourBlockedTime = 0;  // the detour path's next pose was not clear
  double detourStallTime = 0;    // stalled on a detour with a blocker close ahead
  bool turnedAtDeadEnd = false;

  // ---- squeezing past parked cars ----
  bool isSqueezing = false;
  std::string squeezeObstacle;
  double squeezeTarget = 0;    // lateral offset while squeezing
  double squeezeHoldTime = 0;  // kept this long after the obstacle leaves the sensor
  bool squeezeReleasing = false;
  double squeezeWedgedTime = 0;
  double squeezeBanUntil = -1;
  struct SqueezeCache {
    std::string obstacle;
    double shift = 0;   // the shift asked for
    double result = 0;  // the shift found, 0 when none
    bool ok = false;
    double time = -1e9;
  };
  std::vector<SqueezeCache> squeezeCache;

  // ---- yielding to sirens ----
  bool isYieldingToSiren = false;
  bool returningFromYield = false;
  std::string yieldSirenId;

  // ---- gates and the train ----
  bool isWaitingAtGate = false;
  bool isQueueingAtGate = false;

  // ---- flags ----
  bool isDodivAdudTaxi = false;
  bool isLocalSpawned = false;
  bool isParkedWait = false;
  bool isTowed = false;
  bool hasExternalDriver = false;  // a player took the wheel: the model leaves it alone
  bool finished = false;           // no next cell and no way round: the system removes it

  // ---- hooks (the ride-hailing taxi steers its own route through them) ----
  // The side to leave the cell (rx, ry) entered through `from`; empty = the usual choice.
  std::function<std::optional<Port>(int rx, int ry, Port from)> plannedExitPortChooser;
  // Called at the end of each cell; returning true means the hook took the vehicle over.
  std::function<bool(TrafficVehicle& vehicle, TrafficSystem& system)> onCellFinished;
  std::function<void(int rx, int ry)> onCellEntered;

  // ---- derived state the audio reads ----
  // Held up behind something for over 2 s (not at a stop line, a gate or yielding to a siren).
  bool isStuck() const;
  // Pulling over or holding back for a siren.
  bool isYielding() const { return isYieldingToSiren; }

  bool onDetour() const { return specialPathKind == SpecialPathKind::Bypass; }
  bool onTurnaround() const { return specialPathKind == SpecialPathKind::DeadEnd; }
  bool isLong() const { return dims.length >= 68; }
  // The body's collision disks at its pose.
  actors::DiskChain disks() const {
    return actors::getVehicleCollisionDisks(x, y, angle, type, dims);
  }

  // Places the vehicle at the in point of (rx, ry)'s side `from`, leaving through `to`.
  void enterCell(int cellX, int cellY, Port from, Port to);

  // One step of the driving model.
  void update(double dt, TrafficSystem& system);
};

}  // namespace tw::npcs
