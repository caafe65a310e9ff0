#include "game/npcs/traffic_mirror.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/net/protocol.h"
#include "game/npcs/traffic_catalog.h"

namespace tw::npcs {

namespace {

constexpr double kDeg = std::numbers::pi / 180;
// How near a closed gate's arm or the train may come to a mirrored car's next point.
constexpr double kStopReach = 24;
// The box a carjacker reaches for, and the heights it reaches over.
constexpr double kReachHalfLength = 18, kReachHalfWidth = 10;
constexpr double kReachHeight = 16, kSunkDepth = -6;
// Gates are looked at again this often while no local vehicle refreshes the world.
constexpr double kGateRefreshSeconds = 0.1;
// While local vehicles drive, the road graph is checked against the world's roads this often.
constexpr double kRoadCheckSeconds = 1.0;

// The signed turn from `from` to `to` the short way round, degrees in [-180, 180).
double shortestTurn(double from, double to) {
  double d = std::fmod(to - from + 540.0, 360.0);
  if (d < 0) d += 360;
  return d - 180;
}

double wrapDegrees(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360 : a;
}

}  // namespace

// The world as the local vehicles see it: the real one, with the mirrored cars driving in it. They
// are told as players at the wheel, which the driving model keeps its distance from and brakes
// for; their sirens are heard like a player's.
class TrafficMirror::LocalWorld final : public TrafficWorld {
 public:
  LocalWorld(TrafficWorld& base, const std::vector<MirroredVehicle>& mirrored)
      : base_(base), mirrored_(mirrored) {}

  void refresh() override {
    base_.refresh();
    players_ = base_.players();
    sirens_ = base_.playerSirens();
    for (const MirroredVehicle& v : mirrored_) {
      PlayerInfo& p = players_.emplace_back();
      p.id = v.id;
      p.x = v.x;
      p.y = v.y;
      p.elevation = v.elevation;
      p.angle = v.angle;
      p.mode = actors::PlayerMode::Vehicle;
      p.vehicleType = v.type;
      p.vehicleId = v.id;
      p.speed = v.speed;
      p.sirenOn = v.isSirenActive;
      if (v.isSirenActive) sirens_.push_back({v.id, v.x, v.y, v.speed, v.angle, v.type});
    }
  }
  std::vector<RoadGraph::CellRef> roadCells() const override { return base_.roadCells(); }
  bool hasRoadAt(int rx, int ry) const override { return base_.hasRoadAt(rx, ry); }
  bool blocksVehicleProbe(double x, double y, double radius,
                          std::string_view ignoreId) const override {
    return base_.blocksVehicleProbe(x, y, radius, ignoreId);
  }
  const std::vector<WorldVehicleInfo>& worldVehicles() const override {
    return base_.worldVehicles();
  }
  const std::vector<PlayerInfo>& players() const override { return players_; }
  const std::vector<BarrierGateInfo>& barrierGates() const override { return base_.barrierGates(); }
  const std::vector<TrainCarInfo>& trainCars() const override { return base_.trainCars(); }
  const std::vector<SirenSource>& playerSirens() const override { return sirens_; }
  void breakBushesNear(double x, double y, double radius, double speed, double angle) override {
    base_.breakBushesNear(x, y, radius, speed, angle);
  }

 private:
  TrafficWorld& base_;
  const std::vector<MirroredVehicle>& mirrored_;
  std::vector<PlayerInfo> players_;
  std::vector<SirenSource> sirens_;
};

TrafficMirror::TrafficMirror(TrafficWorld& world, Rng& rng)
    : world_(world),
      localWorld_(std::make_unique<LocalWorld>(world, vehicles_)),
      local_(std::make_unique<TrafficSystem>(*localWorld_, rng,
                                             TrafficSystem::Options{kMaxLocalVehicles, true})) {}

TrafficMirror::~TrafficMirror() = default;

void TrafficMirror::handleServerTrafficSync(const std::vector<net::TrafficCar>& list) {
  std::unordered_set<std::string_view> listed;
  for (const net::TrafficCar& car : list) {
    if (car.id.empty() || destroyed_.contains(car.id) || retired_.contains(car.id)) continue;
    // A car of our own under the same id stays ours.
    if (local_->find(car.id)) continue;
    listed.insert(car.id);
    auto it = std::find_if(vehicles_.begin(), vehicles_.end(),
                           [&](const MirroredVehicle& v) { return v.id == car.id; });
    MirroredVehicle* v = nullptr;
    if (it == vehicles_.end()) {
      v = &vehicles_.emplace_back();
      v->id = car.id;
      v->x = car.x;
      v->y = car.y;
      v->angle = car.angle;
    } else {
      v = &*it;
    }
    v->targetX = car.x;
    v->targetY = car.y;
    v->targetAngle = car.angle;
    v->type = car.type.empty() ? "sedan" : car.type;
    v->speed = car.speed;
    v->lateralOffset = car.lateralOffset;
    v->elevation = car.elevation;
    v->isSirenActive = car.siren;
    v->policeState = car.policeState;
    if (!car.driverNpcModel.empty()) v->driverNpcModel = car.driverNpcModel;
    if (!car.stuck) v->stuckTimer = 0;
    if (!car.yielding) v->yieldTimer = 0;
    v->stuck = car.stuck;
    v->yielding = car.yielding;
  }
  // The list is complete: whatever it leaves out is gone (the local vehicles are not the server's).
  std::erase_if(vehicles_,
                [&](const MirroredVehicle& v) { return !listed.contains(std::string_view(v.id)); });
}

void TrafficMirror::onWelcome(const std::vector<net::TrafficCar>& traffic) {
  destroyed_.clear();
  retired_.clear();
  handleServerTrafficSync(traffic);
}

void TrafficMirror::update(double dt, double camX, double camY) {
  if (!local_->vehicles().empty()) {
    if ((roadCheckTimer_ -= dt) <= 0) {
      roadCheckTimer_ = kRoadCheckSeconds;
      ensureGraph();
    }
    std::vector<std::string> strays;
    for (const auto& v : local_->vehicles()) {
      if (!v->isDodivAdudTaxi && std::hypot(v->x - camX, v->y - camY) > kLocalKeepDistance) {
        strays.push_back(v->id);
      }
    }
    for (const std::string& id : strays) local_->removeVehicle(id);
    local_->update(dt);  // refreshes the world's gates and train too
    gateRefreshTimer_ = 0;
  } else if ((gateRefreshTimer_ -= dt) <= 0) {
    localWorld_->refresh();
    gateRefreshTimer_ = kGateRefreshSeconds;
  }
  moveMirrored(dt);
}

void TrafficMirror::moveMirrored(double dt) {
  const double k = std::min(1.0, kGlideRate * dt);
  for (MirroredVehicle& v : vehicles_) {
    const double dx = v.targetX - v.x, dy = v.targetY - v.y;
    double nextX = v.targetX, nextY = v.targetY, nextAngle = v.targetAngle;
    if (std::hypot(dx, dy) <= kSnapDistance) {
      nextX = v.x + dx * k;
      nextY = v.y + dy * k;
      nextAngle = v.angle + shortestTurn(v.angle, v.targetAngle) * k;
    }
    if (stoppedByGateOrTrain(v, nextX, nextY)) {
      v.speed = 0;
      v.targetX = v.x;
      v.targetY = v.y;
      v.targetAngle = v.angle;
      v.isWaitingAtGate = true;
    } else {
      v.x = nextX;
      v.y = nextY;
      v.angle = wrapDegrees(nextAngle);
      v.isWaitingAtGate = false;
    }
    v.stuckTimer = v.stuck ? v.stuckTimer + dt : 0;
    v.yieldTimer = v.yielding ? v.yieldTimer + dt : 0;
  }
}

bool TrafficMirror::stoppedByGateOrTrain(const MirroredVehicle& v, double nextX,
                                         double nextY) const {
  // Nothing to stop for when the car stands still.
  if (nextX == v.x && nextY == v.y) return false;
  return local_->isBlockedByBarrierGate(v.x, v.y, nextX, nextY) ||
         local_->isBlockedByBarrierGate(v.targetX, v.targetY, v.targetX, v.targetY) ||
         local_->isBlockedByTrain(nextX, nextY, kStopReach) ||
         local_->isBlockedByTrain(v.x, v.y, kStopReach) ||
         local_->isBlockedByTrain(v.targetX, v.targetY, kStopReach);
}

void TrafficMirror::removeVehicle(std::string_view id) {
  destroyed_.insert(std::string(id));
  std::erase_if(vehicles_, [&](const MirroredVehicle& v) { return v.id == id; });
  local_->removeVehicle(id);
}

void TrafficMirror::retireVehicle(std::string_view id) {
  retired_.insert(std::string(id));
  std::erase_if(vehicles_, [&](const MirroredVehicle& v) { return v.id == id; });
  local_->retireVehicle(id);
}

bool TrafficMirror::isVehicleDestroyed(std::string_view id) const {
  return destroyed_.contains(std::string(id));
}

bool TrafficMirror::isVehicleRetired(std::string_view id) const {
  return retired_.contains(std::string(id));
}

void TrafficMirror::clear() {
  vehicles_.clear();
  local_->clear();
}

// Roads that appeared or changed (a new map) give the local vehicles a new graph. Counting them
// walks the world's entities, so it is done only where a local vehicle needs the graph.
void TrafficMirror::ensureGraph() {
  const size_t roads = world_.roadCells().size();
  if (roads != roadCellCount_ || (local_->graph().empty() && roads > 0)) {
    roadCellCount_ = roads;
    local_->rebuildGraph();
  }
}

TrafficVehicle* TrafficMirror::spawnDodivAdudTaxi(int rx, int ry, std::optional<Port> fromPort) {
  ensureGraph();
  return local_->spawnDodivAdudTaxi(rx, ry, fromPort);
}

const MirroredVehicle* TrafficMirror::find(std::string_view id) const {
  for (const MirroredVehicle& v : vehicles_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

std::vector<TrafficCarView> TrafficMirror::cars() const {
  std::vector<TrafficCarView> out;
  out.reserve(vehicles_.size() + local_->vehicles().size());
  for (const MirroredVehicle& v : vehicles_) {
    out.push_back({.id = v.id,
                   .type = v.type,
                   .x = v.x,
                   .y = v.y,
                   .angle = v.angle,
                   .elevation = v.elevation,
                   .speed = v.speed,
                   .maxSpeed = trafficMaxSpeed(v.type),
                   .sirenOn = v.isSirenActive,
                   .local = false,
                   .stuckTimer = v.stuckTimer,
                   .yieldTimer = v.yieldTimer,
                   .yielding = v.yielding});
  }
  for (const auto& v : local_->vehicles()) {
    out.push_back({.id = v->id,
                   .type = v->type,
                   .x = v->x,
                   .y = v->y,
                   .angle = v->angle,
                   .elevation = v->elevation,
                   .speed = v->speed,
                   .maxSpeed = v->maxSpeed,
                   .sirenOn = v->isSirenActive,
                   .local = true,
                   .stuckTimer = v->isStuck() ? v->slowTime : 0,
                   .yieldTimer = 0,
                   .yielding = v->isYielding()});
  }
  return out;
}

const MirroredVehicle* TrafficMirror::nearestVehicle(double x, double y, double elevation,
                                                     double maxDist) const {
  const MirroredVehicle* best = nullptr;
  double bestDist = maxDist;
  for (const MirroredVehicle& v : vehicles_) {
    if (v.elevation < kSunkDepth || std::abs(v.elevation - elevation) > kReachHeight) continue;
    // The offset in the car's frame (forward (cos a, -sin a), left (-sin a, -cos a)), then the
    // part of it outside the box.
    const double dx = x - v.x, dy = y - v.y;
    const double c = std::cos(v.angle * kDeg), s = std::sin(v.angle * kDeg);
    const double along = dx * c - dy * s;
    const double across = -dx * s - dy * c;
    const double outAlong = std::max(0.0, std::abs(along) - kReachHalfLength);
    const double outAcross = std::max(0.0, std::abs(across) - kReachHalfWidth);
    const double d = std::hypot(outAlong, outAcross);
    if (d <= bestDist) {
      bestDist = d;
      best = &v;
    }
  }
  return best;
}

std::vector<SirenInfo> TrafficMirror::getNearbyEmergencySirens(double x, double y, double maxDist,
                                                               std::string_view excludeId) const {
  std::vector<SirenInfo> out;
  auto consider = [&](std::string_view id, double sx, double sy, double speed, double angle,
                      std::string_view type) {
    if (id == excludeId && !excludeId.empty()) return;
    const double d = std::hypot(sx - x, sy - y);
    if (d <= maxDist) {
      out.push_back({std::string(id), sx, sy, speed, angle, std::string(type), d});
    }
  };
  for (const MirroredVehicle& v : vehicles_) {
    if (v.isSirenActive) consider(v.id, v.x, v.y, v.speed, v.angle, v.type);
  }
  for (const auto& v : local_->vehicles()) {
    if (v->isSirenActive) consider(v->id, v->x, v->y, v->speed, v->angle, v->type);
  }
  for (const SirenSource& s : world_.playerSirens()) {
    consider(s.id, s.x, s.y, s.speed, s.angle, s.vehicleType);
  }
  return out;
}

}  // namespace tw::npcs
