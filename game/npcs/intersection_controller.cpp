#include "game/npcs/intersection_controller.h"

#include <algorithm>
#include <cmath>

#include "game/npcs/traffic_geometry.h"
#include "game/npcs/traffic_system.h"

namespace tw::npcs {

namespace {

constexpr double kBox = 46;          // half side of the central box
constexpr double kNear = 240;        // who counts as being at this junction
constexpr double kYieldReach = 300;  // whom a side-road car looks out for
constexpr double kYieldZone = 260;   // how close to the centre a main-road car makes it wait

}  // namespace

bool IntersectionController::compatible(Port askFrom, Port askTo, Port otherFrom, Port otherTo) {
  const Maneuver a = getManeuverType(askFrom, askTo);
  const Maneuver o = getManeuverType(otherFrom, otherTo);
  const bool opposite = getOppositePort(askFrom) == otherFrom;
  if (!opposite || o != Maneuver::Straight) return false;
  return a == Maneuver::Straight || a == Maneuver::RightTurn;
}

bool IntersectionController::holdsClearance(std::string_view id) const {
  return std::any_of(occupants_.begin(), occupants_.end(),
                     [&](const Occupant& o) { return o.id == id; });
}

const TrafficVehicle* IntersectionController::liveHere(std::string_view id) const {
  const TrafficVehicle* v = system_.find(id);
  if (!v || v->finished || system_.isVehicleDestroyed(id)) return nullptr;
  return v->flowAt(rx_, ry_) ? v : nullptr;
}

std::optional<Port> IntersectionController::sideRoadPort() const {
  if (connected_.size() != 3) return std::nullopt;
  for (Port p : connected_) {
    if (std::find(connected_.begin(), connected_.end(), getOppositePort(p)) == connected_.end()) {
      return p;
    }
  }
  return std::nullopt;
}

bool IntersectionController::isMainRoadPort(Port p) const {
  const auto side = sideRoadPort();
  return side && p != *side &&
         std::find(connected_.begin(), connected_.end(), p) != connected_.end();
}

bool IntersectionController::mustYieldAtTJunction(std::string_view id, Port from) const {
  const auto side = sideRoadPort();
  if (!side || from != *side) return false;
  const double cx = this->cx(), cy = this->cy();
  bool yield = false;
  system_.forEachVehicleNear(cx, cy, kYieldReach, [&](const TrafficVehicle& o) {
    if (yield || o.id == id || o.finished) return;
    if (std::hypot(o.x - cx, o.y - cy) > kYieldReach) return;
    const bool near = std::hypot(o.x - cx, o.y - cy) <= kYieldZone;
    if (const auto flow = o.flowAt(rx_, ry_)) {
      if (isMainRoadPort(flow->first) && near) yield = true;
      return;
    }
    const auto next = system_.getNextConnectedCell(o.rx, o.ry, o.toPort);
    if (next && next->rx == rx_ && next->ry == ry_) {
      if (isMainRoadPort(getOppositePort(o.toPort)) && near) yield = true;
      return;
    }
    // A long vehicle that came through on the main road and whose tail is still in the box.
    for (Port p : connected_) {
      if (!isMainRoadPort(p)) continue;
      const auto [dx, dy] = portStep(p);
      if (o.rx != rx_ + dx || o.ry != ry_ + dy || o.fromPort != getOppositePort(p)) continue;
      if (o.toPort != p) continue;  // still on the main road's line
      for (const actors::CollisionDisk& d : o.disks()) {
        if (std::hypot(d.x - cx, d.y - cy) < kBox + d.radius) yield = true;
      }
    }
  });
  return yield;
}

bool IntersectionController::boxOccupied(std::string_view id, Port from, Port to) const {
  const double cx = this->cx(), cy = this->cy();
  bool occupied = false;
  system_.forEachVehicleNear(cx, cy, kNear, [&](const TrafficVehicle& o) {
    if (occupied || o.id == id || o.finished) return;
    const bool here = o.rx == rx_ && o.ry == ry_;
    if (here && o.state == TrafficState::WaitingIntersection && !o.hasIntersectionClearance) return;
    if (here) {
      auto occ = std::find_if(occupants_.begin(), occupants_.end(),
                              [&](const Occupant& oc) { return oc.id == o.id; });
      if (occ != occupants_.end() && compatible(from, to, occ->from, occ->to)) return;
    }
    for (const actors::CollisionDisk& d : o.disks()) {
      if (std::abs(d.x - cx) < kBox && std::abs(d.y - cy) < kBox) {
        occupied = true;
        return;
      }
    }
  });
  return occupied;
}

bool IntersectionController::requestClearance(std::string_view id, Port from, Port to) {
  // 1. A grant lasts.
  if (holdsClearance(id)) return true;
  // 2. Forget those who left; join the queue.
  std::erase_if(occupants_, [&](const Occupant& o) { return !liveHere(o.id); });
  std::erase_if(queue_, [&](const std::string& q) { return !liveHere(q); });
  if (std::find(queue_.begin(), queue_.end(), id) == queue_.end()) queue_.emplace_back(id);
  // 3. Room beyond the exit.
  if (!system_.isExitClear(rx_, ry_, to, id)) return false;
  // 4. The central box is physically free of crossing traffic.
  if (boxOccupied(id, from, to)) return false;
  // 5. Side roads give way at a T-junction.
  if (mustYieldAtTJunction(id, from)) return false;
  // 6. First come, first served among those ready to go, and in lane order.
  for (const std::string& q : queue_) {
    if (q == id) break;
    const TrafficVehicle* v = liveHere(q);
    if (!v) continue;
    const auto [qFrom, qTo] = *v->flowAt(rx_, ry_);
    // The lane is a queue of its own: nobody overtakes the one waiting ahead of it.
    if (qFrom == from) return false;
    if (!mustYieldAtTJunction(q, qFrom) && system_.isExitClear(rx_, ry_, qTo, q)) {
      return false;
    }
  }
  // 7. Share the box only with compatible flows.
  for (const Occupant& o : occupants_) {
    if (!compatible(from, to, o.from, o.to)) return false;
  }
  occupants_.push_back({std::string(id), from, to, getManeuverType(from, to), system_.now()});
  std::erase(queue_, std::string(id));
  return true;
}

void IntersectionController::release(std::string_view id) {
  std::erase_if(occupants_, [&](const Occupant& o) { return o.id == id; });
  std::erase_if(queue_, [&](const std::string& q) { return q == id; });
}

}  // namespace tw::npcs
