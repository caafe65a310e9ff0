// Helpers of the traffic tests: spawning a vehicle on a fixed way through the junctions and
// stepping the system.
#pragma once

#include <map>
#include <utility>

#include "game/npcs/traffic_system.h"

namespace tw::npcs::testing {

// A vehicle at the in point of (rx, ry) through `from`, leaving that cell through `to`, and
// leaving the listed cells through the given sides (elsewhere the usual choice).
inline TrafficVehicle* spawnRouted(TrafficSystem& sys, std::string_view type, std::string id,
                                   int rx, int ry, Port from, Port to,
                                   std::map<std::pair<int, int>, Port> exits = {}) {
  TrafficVehicle* v = sys.spawnVehicle(type, std::move(id), rx, ry, from);
  if (!v) return nullptr;
  v->enterCell(rx, ry, from, to);
  v->plannedExitPortChooser = [exits](int x, int y, Port) -> std::optional<Port> {
    auto it = exits.find({x, y});
    if (it == exits.end()) return std::nullopt;
    return it->second;
  };
  return v;
}

// Steps the system `seconds` long at 20 Hz, calling `each` after every step; stops early when
// `each` returns true.
template <class F>
double runFor(TrafficSystem& sys, double seconds, F each) {
  const double dt = 0.05;
  double t = 0;
  while (t < seconds) {
    sys.update(dt);
    t += dt;
    if (each(t)) break;
  }
  return t;
}

inline double runFor(TrafficSystem& sys, double seconds) {
  return runFor(sys, seconds, [](double) { return false; });
}

}  // namespace tw::npcs::testing
