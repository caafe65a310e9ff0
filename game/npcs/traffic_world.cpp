#include "game/npcs/traffic_world.h"

#include <algorithm>
#include <cmath>

#include "game/world/world_map.h"

namespace tw::npcs {

bool ListTrafficWorld::hasRoadAt(int rx, int ry) const {
  return std::any_of(roads.begin(), roads.end(),
                     [&](const RoadGraph::CellRef& c) { return c.rx == rx && c.ry == ry; });
}

void WorldMapTrafficWorld::refresh() {
  vehicles_.clear();
  for (const world::Entity* e : world_.getDrivableVehicles()) {
    WorldVehicleInfo v;
    v.id = e->uniqueId.empty() ? e->idText() : e->uniqueId;
    v.type = e->type;
    v.x = e->x;
    v.y = e->z;
    v.angle = e->angle;
    v.elevation = e->elevation.value_or(0);
    v.visible = e->visible && e->isAvailable;
    v.destroyed = e->isDestroyed;
    v.hasDriver = hasDriver ? hasDriver(*e) : e->driverId.has_value();
    v.scale = e->scale;
    vehicles_.push_back(std::move(v));
  }
  if (extraVehiclesSource) {
    for (auto& v : extraVehiclesSource()) vehicles_.push_back(std::move(v));
  }
  gates_.clear();
  for (const world::Entity* g : world_.getBarrierGates()) {
    if (g->isDestroyed || !g->visible) continue;
    BarrierGateInfo info;
    info.id = g->idText();
    info.x = g->x;
    info.y = g->z;
    info.angle = g->angle;
    if (g->type == "traffic-barrier-gate-open") {
      info.isOpen = true;
      info.armProgress = 1;
    } else {
      info.isOpen = g->isOpen;
      info.armProgress = g->armProgress.value_or(g->isOpen.value_or(false) ? 1.0 : 0.0);
    }
    gates_.push_back(info);
  }
  players_ = playersSource ? playersSource() : std::vector<PlayerInfo>{};
  train_ = trainSource ? trainSource() : std::vector<TrainCarInfo>{};
  sirens_ = sirenSource ? sirenSource() : std::vector<SirenSource>{};
}

std::vector<RoadGraph::CellRef> WorldMapTrafficWorld::roadCells() const {
  std::vector<RoadGraph::CellRef> cells;
  for (const auto& e : world_.entities()) {
    if (!e->isRoad) continue;
    const world::Cell c = e->roadCellX && e->roadCellY ? world::Cell{*e->roadCellX, *e->roadCellY}
                                                       : world::WorldMap::roadCellOf(e->x, e->z);
    // Only the entity the road layer holds for its cell (a stray duplicate does not count twice).
    if (world_.getAt(world::Layer::Road, c) == e.get()) cells.push_back({c.x, c.y});
  }
  return cells;
}

bool WorldMapTrafficWorld::hasRoadAt(int rx, int ry) const {
  return world_.hasAt(world::Layer::Road, {rx, ry});
}

bool WorldMapTrafficWorld::blocksVehicleProbe(double x, double y, double radius,
                                              std::string_view ignoreId) const {
  // Traffic cars test one another by their disks; the world's own list of them stays out of
  // these probes (it would also hand every probe a fresh copy of the fleet).
  auto bodies = std::move(world_.trafficBodies);
  world_.trafficBodies = nullptr;
  struct Restore {
    world::WorldMap& w;
    std::function<std::vector<world::MovingBody>()>& saved;
    ~Restore() { w.trafficBodies = std::move(saved); }
  } restore{world_, bodies};

  world::PhysicsQuery q;
  q.x = x;
  q.z = y;
  q.playerRadius = radius;
  q.playerMode = "vehicle";
  q.ignoreEntityId = ignoreId;
  q.currentElevation = 0;
  if (!world_.queryWorldPhysicsAt(q).isBlocked) return false;
  // A barrier gate's cabinet stands on the kerb beside the lane, within a wide body's probe; the
  // gate's arm is the traffic's own gate rule. Asked again without the nearest gate.
  const world::Entity* nearest = nullptr;
  double best = radius + 60;
  for (const world::Entity* g : world_.getBarrierGates()) {
    const double d = std::hypot(g->x - x, g->z - y);
    if (d < best) {
      best = d;
      nearest = g;
    }
  }
  if (!nearest) return true;
  const std::string gateId = nearest->idText();
  q.ignoreEntityId = gateId;
  return world_.queryWorldPhysicsAt(q).isBlocked;
}

void WorldMapTrafficWorld::breakBushesNear(double x, double y, double radius, double speed,
                                           double angle) {
  if (!breakBushes) return;
  for (world::Entity* bush : world_.getBushesNear(x, y, 28)) {
    if (std::hypot(bush->x - x, bush->z - y) < radius) world_.breakBush(*bush, speed, angle);
  }
}

}  // namespace tw::npcs
