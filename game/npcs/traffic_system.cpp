/*
 * Keeps a fleet of simulated vehicles on a road graph and steps them through time. A spawn builds
 * a vehicle, tests its pose and files it in three places that must agree: the owning vector, the
 * id index and the position buckets, the last two holding raw pointers. Each step refreshes the
 * world, refills the buckets, lets the vehicles drive, and sweeps out the finished ones after the
 * loop. While driving, vehicles call back into the const geometric queries here, which combine the
 * buckets with the world's lists of players, gates and trains. Removal therefore behaves
 * differently inside a step than outside one.
 */
#include "game/npcs/traffic_system.h"

#include <algorithm>
#include <cmath>

#include "common/js_math.h"
#include "common/rng.h"
#include "game/npcs/traffic_catalog.h"
#include "game/npcs/traffic_geometry.h"

namespace tw::npcs {

namespace {

constexpr double kBucket = 160;
// Vehicles move a few px per step after the buckets were filled; lookups look this much wider.
constexpr double kBucketSlack = 16;

// Floor rather than truncation keeps buckets equally wide around zero: 170 gives 1, 10 gives 0 and
// -10 gives -1. A plain cast would put -10 and 10 in the same bucket.
int bucketOf(double v) {
  return static_cast<int>(std::floor(v / kBucket));
}

// How far world vehicles and players reach up before traffic ignores them.
constexpr double kMaxLayers = 12;

}  // namespace

TrafficSystem::TrafficSystem(TrafficWorld& world, Rng& rng, Options options)
    : world_(world), rng_(rng), options_(options) {
  rebuildGraph();
}

TrafficSystem::~TrafficSystem() = default;

// Replaces all junction controllers, so pointers from getIntersection and any right of way held in
// the old controllers end here. Vehicles already in the fleet are left as they are. A cell counts
// as a junction from three connected sides up; a bend or a straight piece has two.
void TrafficSystem::rebuildGraph() {
  graph_.build(world_.roadCells());
  intersections_.clear();
  for (const RoadNode& n : graph_.cells()) {
    if (n.connected.size() >= 3) {
      // The key packs road cell coordinates here, not buckets of pixels; the packing is shared,
      // the maps are separate.
      intersections_[bucketKey(n.rx, n.ry)] =
          std::make_unique<IntersectionController>(n.rx, n.ry, n.connected, *this);
    }
  }
}

// ---- the fleet ----

std::unique_ptr<TrafficVehicle> TrafficSystem::makeVehicle(std::string_view type, std::string id,
                                                           int rx, int ry,
                                                           std::optional<Port> fromPort) {
  const RoadNode* node = graph_.find(rx, ry);
  if (!node || type.empty()) return nullptr;
  // An id is refused while it is in the fleet and also after it was destroyed or retired, so a
  // late spawn cannot bring a removed vehicle back.
  if (find(id) || destroyed_.count(id) || retired_.count(id)) return nullptr;
  Port from = Port::S;
  if (fromPort) {
    from = *fromPort;
  } else if (!node->connected.empty()) {
    // The random source is used in a fixed order: entry side, driver model, exit side. Reordering
    // these calls changes what a seeded run produces.
    from =
        node->connected[static_cast<size_t>(rng_.below(static_cast<int>(node->connected.size())))];
  }
  auto v = std::make_unique<TrafficVehicle>();
  v->id = std::move(id);
  v->type = std::string(type);
  v->dims = trafficDimensions(type);
  v->maxSpeed = trafficMaxSpeed(type);
  v->driverNpcModel = std::string(pickDriverNpcModel(type, rng_));
  // The parameter id was moved from above, so v->id has to be read from here on.
  v->driverNpcId = "npc-drv-" + v->id;
  v->enterCell(rx, ry, from, graph_.chooseNextExitPort(rx, ry, from, rng_));
  v->speed = 0.7 * v->maxSpeed;
  return v;
}

// Takes over the vehicle, or frees it and returns nullptr when the pose is not clear. The returned
// pointer survives growth of the vector because the vehicle itself lives on the heap; it ends when
// the vehicle leaves the fleet.
TrafficVehicle* TrafficSystem::place(std::unique_ptr<TrafficVehicle> v) {
  if (!v) return nullptr;
  if (!isTrafficPoseClear(*v, v->x, v->y, v->angle)) return nullptr;
  vehicles_.push_back(std::move(v));
  byId_[vehicles_.back()->id] = vehicles_.back().get();
  TrafficVehicle* placed = vehicles_.back().get();
  // Filing it at once lets the next spawn see this vehicle, even when no update runs between the
  // two.
  buckets_[bucketKey(bucketOf(placed->x), bucketOf(placed->y))].push_back(placed);
  return placed;
}

TrafficVehicle* TrafficSystem::spawnVehicle(std::string_view type, std::string id, int rx, int ry,
                                            std::optional<Port> fromPort) {
  if (!options_.enabled) return nullptr;
  // Taxis are left out of the count: with a limit of 25, a fleet of 24 cars and one taxi still
  // accepts another car.
  const auto fleet = std::count_if(vehicles_.begin(), vehicles_.end(),
                                   [](const auto& v) { return !v->isDodivAdudTaxi; });
  if (fleet >= options_.maxVehicles) return nullptr;
  // The number is used up even if placing fails afterwards, so the running ids can have gaps.
  if (id.empty()) id = "traffic_" + std::to_string(nextNumber_++);
  return place(makeVehicle(type, std::move(id), rx, ry, fromPort));
}

TrafficVehicle* TrafficSystem::spawnDodivAdudTaxi(int rx, int ry, std::optional<Port> fromPort,
                                                  std::string id) {
  if (id.empty()) {
    // Simulated milliseconds plus a random number: at 12.5 s the id begins with cyber_taxi_12500_.
    // Should it still clash with a known id, makeVehicle returns nullptr.
    id = "cyber_taxi_" + std::to_string(static_cast<int64_t>(now_ * 1000)) + "_" +
         std::to_string(rng_.below(10000));
  }
  auto v = makeVehicle("taxi", std::move(id), rx, ry, fromPort);
  if (!v) return nullptr;
  v->maxSpeed = 64;
  v->isDodivAdudTaxi = true;
  v->isLocalSpawned = true;
  return place(std::move(v));
}

// Asks all junctions because the fleet keeps no record of which ones a vehicle has claimed.
// Without this a departed vehicle could go on holding a right of way.
void TrafficSystem::releaseEverywhere(std::string_view id) {
  for (auto& [key, ic] : intersections_) ic->release(id);
}

bool TrafficSystem::removeVehicle(std::string_view id) {
  // The id is remembered before the lookup, so it stays barred from spawning even when this
  // returns false because no such vehicle is in the fleet.
  destroyed_.emplace(id);
  return dropVehicle(id);
}

bool TrafficSystem::retireVehicle(std::string_view id) {
  retired_.emplace(id);
  return dropVehicle(id);
}

bool TrafficSystem::dropVehicle(std::string_view id) {
  TrafficVehicle* v = find(id);
  if (!v) return false;
  releaseEverywhere(id);
  // Inside a step the vehicle may be the one now running, and erasing would shift the vector under
  // the loop. It is marked finished instead and freed by the sweep at the end of update; the
  // silent mark keeps it from being reported as having finished by itself.
  if (updating_) {
    v->finished = true;
    silentRemoval_.emplace(id);
    return true;
  }
  vehicles_.erase(std::remove_if(vehicles_.begin(), vehicles_.end(),
                                 [&](const auto& p) { return p->id == id; }),
                  vehicles_.end());
  // The index and the buckets still hold the freed pointer at this point, so both must be rebuilt
  // before anything looks a vehicle up.
  reindex();
  rebuildBuckets();
  return true;
}

bool TrafficSystem::isVehicleDestroyed(std::string_view id) const {
  // This set has no transparent hash, unlike byId_, so the view has to be turned into a string for
  // the lookup.
  return destroyed_.find(std::string(id)) != destroyed_.end();
}

bool TrafficSystem::isVehicleRetired(std::string_view id) const {
  return retired_.find(std::string(id)) != retired_.end();
}

// Must be called outside update, since it frees the vehicles that the loop there is stepping.
// Junctions are reset as a whole instead of releasing id by id.
void TrafficSystem::clear() {
  vehicles_.clear();
  byId_.clear();
  buckets_.clear();
  for (auto& [key, ic] : intersections_) ic->reset();
}

// A vehicle dropped during a step is still found here until the sweep; check its finished flag
// where that matters.
TrafficVehicle* TrafficSystem::find(std::string_view id) {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

const TrafficVehicle* TrafficSystem::find(std::string_view id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void TrafficSystem::reindex() {
  byId_.clear();
  for (const auto& v : vehicles_) byId_[v->id] = v.get();
}

// The order matters: refresh comes first because the siren flag and the buckets are both read from
// the world, and the buckets must be filled before a vehicle asks what is near. A zero or negative
// dt changes nothing, not even the clock.
void TrafficSystem::update(double dt) {
  if (!options_.enabled || dt <= 0) return;
  now_ += dt;
  world_.refresh();
  // Worked out once per step, so vehicles asking anySirenActive do not each scan the fleet and all
  // get the same answer. A siren switched on during the step counts from the next one.
  sirenActive_ =
      !world_.playerSirens().empty() || std::any_of(vehicles_.begin(), vehicles_.end(),
                                                    [](const auto& v) { return v->isSirenActive; });
  rebuildBuckets();
  updating_ = true;
  // Indexed, with the size read anew each round, because a vehicle spawned during the step grows
  // the vector and would invalidate iterators. Such a vehicle is stepped in this same round.
  // Vehicles move one after another, so later ones see the new positions of earlier ones.
  for (size_t i = 0; i < vehicles_.size(); ++i) {
    TrafficVehicle& v = *vehicles_[i];
    if (!v.finished) v.update(dt, *this);
  }
  updating_ = false;
  // Finished vehicles leave; those removed by a hook during the step leave without a report.
  std::vector<std::unique_ptr<TrafficVehicle>> gone;
  for (auto& v : vehicles_) {
    // Moving out leaves a null slot that the erase below closes: A, B, C with B finished becomes
    // A, null, C and then A, C. The list gone keeps the vehicles alive until they have been
    // reported.
    if (v->finished) gone.push_back(std::move(v));
  }
  if (gone.empty()) return;
  vehicles_.erase(std::remove(vehicles_.begin(), vehicles_.end(), nullptr), vehicles_.end());
  reindex();
  rebuildBuckets();
  // Reports come after the fleet, index and buckets agree again, so the hook may spawn or drop
  // vehicles. The vehicle it receives is freed when update returns; the hook must copy what it
  // wants to keep.
  for (auto& v : gone) {
    releaseEverywhere(v->id);
    const bool silent = silentRemoval_.erase(v->id) > 0;
    if (!silent && onVehicleFinished) onVehicleFinished(*v);
  }
}

void TrafficSystem::rebuildBuckets() {
  // Lists are emptied but their map entries stay, which saves allocating them again each step.
  for (auto& [key, list] : buckets_) list.clear();
  for (const auto& v : vehicles_) {
    buckets_[bucketKey(bucketOf(v->x), bucketOf(v->y))].push_back(v.get());
  }
  for (auto& [key, list] : worldBuckets_) list.clear();
  for (const WorldVehicleInfo& w : world_.worldVehicles()) {
    // Stores the address of the world's own record, so the worldVehicles() list must not be
    // reallocated until the buckets are filled again.
    worldBuckets_[bucketKey(bucketOf(w.x), bucketOf(w.y))].push_back(&w);
  }
}

void TrafficSystem::forEachVehicleNear(double x, double y, double r,
                                       const std::function<void(const TrafficVehicle&)>& fn) const {
  // The slack widens the choice of buckets, not the box test. A car filed at x = 158 in bucket 0
  // may have moved to 163; a query at x = 330 with r = 168 starts at 162, in bucket 1, and would
  // miss it. Widened to 146 the query includes bucket 0, and the box test on the live position
  // accepts the car.
  const double reach = r + kBucketSlack;
  for (int by = bucketOf(y - reach); by <= bucketOf(y + reach); ++by) {
    for (int bx = bucketOf(x - reach); bx <= bucketOf(x + reach); ++bx) {
      auto it = buckets_.find(bucketKey(bx, by));
      if (it == buckets_.end()) continue;
      for (const TrafficVehicle* v : it->second) {
        if (!v->finished && std::abs(v->x - x) <= r && std::abs(v->y - y) <= r) fn(*v);
      }
    }
  }
}

// No slack is added here, so a record is reliably found only while it stays in the bucket it was
// filed under.
void TrafficSystem::forEachWorldVehicleNear(
    double x, double y, double r, const std::function<void(const WorldVehicleInfo&)>& fn) const {
  for (int by = bucketOf(y - r); by <= bucketOf(y + r); ++by) {
    for (int bx = bucketOf(x - r); bx <= bucketOf(x + r); ++bx) {
      auto it = worldBuckets_.find(bucketKey(bx, by));
      if (it == worldBuckets_.end()) continue;
      for (const WorldVehicleInfo* w : it->second) {
        if (std::abs(w->x - x) <= r && std::abs(w->y - y) <= r) fn(*w);
      }
    }
  }
}

// Scans the whole fleet by true distance, independent of the buckets; vehicles already finished
// but not yet swept are included.
std::vector<const TrafficVehicle*> TrafficSystem::getTrafficNear(double x, double y,
                                                                 double radius) const {
  std::vector<const TrafficVehicle*> out;
  for (const auto& v : vehicles_) {
    if (std::hypot(v->x - x, v->y - y) <= radius) out.push_back(v.get());
  }
  return out;
}

std::vector<world::MovingBody> TrafficSystem::movingBodies() const {
  std::vector<world::MovingBody> out;
  out.reserve(vehicles_.size());
  for (const auto& v : vehicles_) {
    world::MovingBody b;
    b.id = v->id;
    b.type = v->type;
    b.x = v->x;
    // The road plane's y becomes the body's z.
    b.z = v->y;
    b.angle = v->angle;
    b.isDestroyed = isVehicleDestroyed(v->id);
    out.push_back(std::move(b));
  }
  return out;
}

bool TrafficSystem::anySirenActive() const {
  // Outside a step the stored flag may be out of date, so the answer is worked out afresh there.
  if (updating_) return sirenActive_;
  return !world_.playerSirens().empty() ||
         std::any_of(vehicles_.begin(), vehicles_.end(),
                     [](const auto& v) { return v->isSirenActive; });
}

std::vector<SirenInfo> TrafficSystem::getNearbyEmergencySirens(double x, double y, double maxDist,
                                                               std::string_view excludeId) const {
  std::vector<SirenInfo> out;
  for (const auto& v : vehicles_) {
    if (!v->isSirenActive || v->id == excludeId) continue;
    const double d = std::hypot(v->x - x, v->y - y);
    if (d <= maxDist) out.push_back({v->id, v->x, v->y, v->speed, v->angle, v->type, d});
  }
  for (const SirenSource& s : world_.playerSirens()) {
    if (s.id == excludeId) continue;
    const double d = std::hypot(s.x - x, s.y - y);
    if (d <= maxDist) out.push_back({s.id, s.x, s.y, s.speed, s.angle, s.vehicleType, d});
  }
  return out;
}

// ---- queries ----

bool TrafficSystem::isIntersection(int rx, int ry) const {
  return intersections_.count(bucketKey(rx, ry)) > 0;
}

IntersectionController* TrafficSystem::getIntersection(int rx, int ry) {
  auto it = intersections_.find(bucketKey(rx, ry));
  return it == intersections_.end() ? nullptr : it->second.get();
}

const IntersectionController* TrafficSystem::getIntersection(int rx, int ry) const {
  auto it = intersections_.find(bucketKey(rx, ry));
  return it == intersections_.end() ? nullptr : it->second.get();
}

std::optional<RoadGraph::CellRef> TrafficSystem::getNextConnectedCell(int rx, int ry,
                                                                      Port port) const {
  return graph_.getNextConnectedCell(rx, ry, port);
}

Port TrafficSystem::chooseNextExitPort(int rx, int ry, Port fromPort) {
  return graph_.chooseNextExitPort(rx, ry, fromPort, rng_);
}

// Runs through road, fleet, world vehicles, players and static world, and stops at the first
// conflict. The vehicle's own entries are skipped by id, so the pose may overlap the place where
// it stands now.
bool TrafficSystem::isTrafficPoseClear(const TrafficVehicle& vehicle, double x, double y,
                                       double angle) const {
  const actors::DiskChain disks =
      actors::getVehicleCollisionDisks(x, y, angle, vehicle.type, vehicle.dims);
  for (const actors::CollisionDisk& d : disks) {
    // Cells are centred on multiples of kRoadSize: a disk centre at 1.4 cells rounds to cell 1,
    // one at 1.6 to cell 2. The centre of the disk decides, not its rim.
    const int cx = static_cast<int>(js::round(d.x / kRoadSize));
    const int cy = static_cast<int>(js::round(d.y / kRoadSize));
    if (!graph_.hasRoad(cx, cy)) return false;
  }
  bool clear = true;
  forEachVehicleNear(x, y, 160, [&](const TrafficVehicle& o) {
    // The lookup cannot be stopped early, so once a conflict is found the remaining calls return
    // at once.
    if (!clear || &o == &vehicle || o.id == vehicle.id) return;
    const actors::DiskChain other = o.disks();
    for (const actors::CollisionDisk& d : disks) {
      for (const actors::CollisionDisk& e : other) {
        // Keeps a gap of 5 px between the rims: disks of radius 12 and 10 need their centres at
        // least 27 px apart.
        if (std::hypot(d.x - e.x, d.y - e.y) < d.radius + e.radius + 5) {
          clear = false;
          return;
        }
      }
    }
  });
  if (!clear) return false;
  forEachWorldVehicleNear(x, y, 120, [&](const WorldVehicleInfo& w) {
    if (!clear || !w.visible || w.destroyed || w.elevation > kMaxLayers || w.id == vehicle.id) {
      return;
    }
    const actors::DiskChain other =
        actors::getVehicleCollisionDisks(w.x, w.y, w.angle, w.type, w.dims);
    for (const actors::CollisionDisk& d : disks) {
      for (const actors::CollisionDisk& e : other) {
        if (std::hypot(d.x - e.x, d.y - e.y) < d.radius + e.radius + 5) {
          clear = false;
          return;
        }
      }
    }
  });
  if (!clear) return false;
  for (const PlayerInfo& p : world_.players()) {
    // Skips players who belong to this vehicle, since they would otherwise block it at any pose.
    if (p.elevation > kMaxLayers || p.vehicleId == vehicle.id) continue;
    if (std::abs(p.x - x) > 160 || std::abs(p.y - y) > 160) continue;
    if (p.mode == actors::PlayerMode::Vehicle) {
      const actors::DiskChain other =
          actors::getVehicleCollisionDisks(p.x, p.y, p.angle, p.vehicleType);
      for (const actors::CollisionDisk& d : disks) {
        for (const actors::CollisionDisk& e : other) {
          if (std::hypot(d.x - e.x, d.y - e.y) < d.radius + e.radius + 5) return false;
        }
      }
    } else if (p.mode == actors::PlayerMode::Character) {
      // A player on foot is treated as a point with 8 px of room round it, and one in a vehicle as
      // that vehicle's disk chain. Other modes do not block.
      for (const actors::CollisionDisk& d : disks) {
        if (std::hypot(d.x - p.x, d.y - p.y) < d.radius + 8) return false;
      }
    }
  }
  for (const actors::CollisionDisk& d : disks) {
    if (world_.blocksVehicleProbe(d.x, d.y, d.radius + 2, vehicle.id)) return false;
  }
  return true;
}

// Lays a box along the next cell's entry heading and looks for vehicle centres in it. For half
// length 22 and half width 10 it runs from 22 px behind the entry point to 112 px beyond, and less
// than 30 px to either side. An exit with no connected cell counts as not clear. An id outside the
// fleet is measured as a classic sedan.
bool TrafficSystem::isExitClear(int rx, int ry, Port port, std::string_view id) const {
  const auto next = graph_.getNextConnectedCell(rx, ry, port);
  if (!next) return false;
  const PortPoint entry =
      getCellPort(next->rx * kRoadSize, next->ry * kRoadSize, getOppositePort(port)).in;
  const Frame f = Frame::at(entry.x, entry.y, entry.heading);
  const TrafficVehicle* self = find(id);
  const actors::VehicleDimensions dims =
      self ? self->dims : actors::getVehicleDimensions("classic-sedan");
  auto inBox = [&](double px, double py) {
    const double along = f.along(px, py), across = f.across(px, py);
    return along > -dims.halfLength && along < dims.halfLength + 90 &&
           std::abs(across) < dims.halfWidth + 20;
  };
  bool clear = true;
  forEachVehicleNear(entry.x, entry.y, 240, [&](const TrafficVehicle& o) {
    if (clear && o.id != id && inBox(o.x, o.y)) clear = false;
  });
  if (!clear) return false;
  forEachWorldVehicleNear(entry.x, entry.y, 240, [&](const WorldVehicleInfo& w) {
    if (clear && w.visible && w.elevation <= kMaxLayers && w.id != id && inBox(w.x, w.y)) {
      clear = false;
    }
  });
  return clear;
}

RouteProbe TrafficSystem::getRouteProbe(const TrafficVehicle& v, double distance) const {
  return walkRoute(v, v.x, v.y, distance);
}

RouteProbe TrafficSystem::getLaneProbe(const TrafficVehicle& v, double distance) const {
  const Frame f = Frame::at(v.x, v.y, v.angle);
  return walkRoute(v, v.x - f.lx * v.lateralOffset, v.y - f.ly * v.lateralOffset, distance);
}

// Spends the distance leg by leg. With legs of 30 and 50 px, a distance of 60 uses up the first
// and ends 30 px into the second; a distance of 100 ends 20 px past the last point, straight on.
RouteProbe TrafficSystem::walkRoute(const TrafficVehicle& v, double fromX, double fromY,
                                    double distance) const {
  double px = fromX, py = fromY;
  double heading = v.angle;
  double left = distance;
  // An index past the end is pulled back to the last waypoint. The empty case is handled apart
  // because size() - 1 would wrap round; the probe then runs straight ahead along the vehicle's
  // angle.
  for (size_t i = std::min(v.wpIndex, v.waypoints.empty() ? 0 : v.waypoints.size() - 1);
       i < v.waypoints.size(); ++i) {
    const RoutePoint& w = v.waypoints[i];
    const double dx = w.x - px, dy = w.y - py;
    const double len = std::hypot(dx, dy);
    // A leg of no length has no direction, and dividing by it below would spoil the point.
    if (len < 1e-6) continue;
    heading = headingOf(dx, dy);
    if (len >= left) return {px + dx / len * left, py + dy / len * left, heading};
    left -= len;
    px = w.x;
    py = w.y;
  }
  const Frame f = Frame::at(px, py, heading);
  return {px + f.fx * left, py + f.fy * left, heading};
}

bool TrafficSystem::parkedVehicleBlocksRoute(const TrafficVehicle& v,
                                             const WorldVehicleInfo& parked) const {
  const actors::DiskChain disks =
      actors::getVehicleCollisionDisks(parked.x, parked.y, parked.angle, parked.type, parked.dims);
  for (const actors::CollisionDisk& d : disks) {
    const double reach = v.dims.halfWidth + d.radius + 8;
    // The route starts at the vehicle itself, so the stretch to its next waypoint is tested too.
    // With no waypoints left nothing blocks.
    double px = v.x, py = v.y;
    for (size_t i = v.wpIndex; i < v.waypoints.size(); ++i) {
      const RoutePoint& w = v.waypoints[i];
      if (pointSegmentDistance(d.x, d.y, px, py, w.x, w.y) < reach) return true;
      px = w.x;
      py = w.y;
    }
  }
  return false;
}

// The corridor is centred 68 px to the positive side, the same offset the wide bypass uses. Two
// vehicles of half width 10 conflict when the other's centre lies between 36 and 100 px across. It
// also reaches 120 px back, to catch a vehicle now alongside.
bool TrafficSystem::isOncomingCorridorClear(const TrafficVehicle& v, double distance) const {
  const Frame f = Frame::at(v.x, v.y, v.angle);
  const double hw = v.dims.halfWidth;
  auto inCorridor = [&](double px, double py, double otherHalfWidth) {
    const double along = f.along(px, py);
    return along > -120 && along < distance + 80 &&
           std::abs(f.across(px, py) - 68) < hw + otherHalfWidth + 12;
  };
  const double reach = distance + 200;
  bool clear = true;
  forEachVehicleNear(v.x, v.y, reach, [&](const TrafficVehicle& o) {
    if (clear && o.id != v.id && inCorridor(o.x, o.y, o.dims.halfWidth)) clear = false;
  });
  if (!clear) return false;
  forEachWorldVehicleNear(v.x, v.y, reach, [&](const WorldVehicleInfo& w) {
    if (!clear || !w.visible || w.elevation >= kMaxLayers || w.id == v.id) return;
    // Uses the record's own dimensions when it has them, else those of its type.
    const double ohw = w.dims ? w.dims->halfWidth : actors::getVehicleDimensions(w.type).halfWidth;
    if (inCorridor(w.x, w.y, ohw)) clear = false;
  });
  if (!clear) return false;
  for (const PlayerInfo& p : world_.players()) {
    if (p.vehicleId == v.id || p.elevation > kMaxLayers) continue;
    if (inCorridor(p.x, p.y, p.inVehicle() ? 16 : 5)) return false;
  }
  return true;
}

// Tries the 26 px shift to the negative side first, then the 68 px one to the positive side, each
// with the shortest length first, and returns the first path that passes. An empty result means
// all six were rejected.
std::vector<PathPoint> TrafficSystem::planObstacleBypass(const TrafficVehicle& v) const {
  const bool onTurn = getManeuverType(v.fromPort, v.toPort) != Maneuver::Straight;
  const Frame f = Frame::at(v.x, v.y, v.angle);
  // A point of the vehicle's frame (along, side) in the world.
  auto place = [&](double along, double side) -> RoutePoint {
    // On a straight the shape is laid out in the vehicle's own frame. On a turn that would cut
    // across the curve, so each point is set sideways from the route at that distance instead.
    if (!onTurn) return {f.x + f.fx * along + f.lx * side, f.y + f.fy * along + f.ly * side};
    const RouteProbe p = getRouteProbe(v, along);
    const Frame pf = Frame::at(p.x, p.y, p.heading);
    return {p.x + pf.lx * side, p.y + pf.ly * side};
  };
  for (double offset : {-26.0, 68.0}) {
    for (double length : {120.0, 180.0, 240.0}) {
      // The wide shift needs the opposite lane free for 100 px more than the detour: a length of
      // 120 asks for 220.
      if (offset > 0 && !isOncomingCorridorClear(v, length + 100)) continue;
      const std::vector<RoutePoint> local = bypassShape(offset, length);
      std::vector<PathPoint> path;
      path.reserve(local.size());
      bool ok = true;
      for (const RoutePoint& lp : local) {
        const RoutePoint w = place(lp.x, lp.y);
        const int cx = static_cast<int>(js::round(w.x / kRoadSize));
        const int cy = static_cast<int>(js::round(w.y / kRoadSize));
        // One point on a junction cell rejects the whole candidate, so a detour is not laid
        // through a junction.
        if (isIntersection(cx, cy)) {
          ok = false;
          break;
        }
        path.push_back({w.x, w.y, v.angle});
      }
      if (!ok || path.size() < 2) continue;
      // Headings must be set before the pose test, which turns the disk chain by them. Each point
      // faces the next, and the last, having none, copies the one before it.
      for (size_t i = 0; i + 1 < path.size(); ++i) {
        path[i].heading = headingOf(path[i + 1].x - path[i].x, path[i + 1].y - path[i].y);
      }
      path.back().heading = path[path.size() - 2].heading;
      for (size_t i = 1; i < path.size() && ok; ++i) {
        if (!isTrafficPoseClear(v, path[i].x, path[i].y, path[i].heading)) ok = false;
      }
      if (ok) return path;
    }
  }
  return {};
}

bool TrafficSystem::isBlockedByBarrierGate(double x1, double y1, double x2, double y2) const {
  for (const BarrierGateInfo& g : world_.barrierGates()) {
    if (!g.isClosed()) continue;
    const Frame f = Frame::at(g.x, g.y, g.angle);
    // The arm is a segment from 20 px behind the gate's position to 58 px ahead. For a gate at the
    // origin pointing along +x, a path crossing at x = 70 passes 12 px from the tip and is
    // blocked, while one at x = 90 is 32 px away and goes through.
    const double ax = g.x - f.fx * 20, ay = g.y - f.fy * 20;
    const double bx = g.x + f.fx * 58, by = g.y + f.fy * 58;
    if (segmentSegmentDistance(x1, y1, x2, y2, ax, ay, bx, by) < 24) return true;
  }
  return false;
}

bool TrafficSystem::isBlockedByTrain(double x, double y, double radius) const {
  for (const TrainCarInfo& c : world_.trainCars()) {
    // A quick rejection by centre distance. It holds for cars whose half diagonal is at most 90
    // px; a longer car would need a larger number here.
    if (std::hypot(c.x - x, c.y - y) > 90 + radius) continue;
    const Frame f = Frame::at(c.x, c.y, c.angle);
    // Measures how far the point lies outside the car's rectangle on each axis, zero when within
    // it. For a car 100 by 30, a point 60 along and 19 across is 10 and 4 px outside, about 10.8
    // in all: blocked for a radius of 12, free for 10.
    const double along = std::max(0.0, std::abs(f.along(x, y)) - c.length / 2);
    const double across = std::max(0.0, std::abs(f.across(x, y)) - c.width / 2);
    if (std::hypot(along, across) < radius) return true;
  }
  return false;
}

}  // namespace tw::npcs
