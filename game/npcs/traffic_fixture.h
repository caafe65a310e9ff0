// Small road networks for the traffic tests, on a ListTrafficWorld.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "game/npcs/traffic_system.h"
#include "game/npcs/traffic_world.h"

namespace tw::npcs::testing {

// Road cells from an inclusive run of cells along a row or a column.
inline void addRow(ListTrafficWorld& w, int ry, int rx0, int rx1) {
  for (int rx = rx0; rx <= rx1; ++rx) w.roads.push_back({rx, ry});
}
inline void addColumn(ListTrafficWorld& w, int rx, int ry0, int ry1) {
  for (int ry = ry0; ry <= ry1; ++ry) {
    const bool taken = std::any_of(w.roads.begin(), w.roads.end(),
                                   [&](const auto& c) { return c.rx == rx && c.ry == ry; });
    if (!taken) w.roads.push_back({rx, ry});
  }
}

// A crossroads at (0, 0), T-junctions at (3, 0) (side road south) and (0, 3) (side road east),
// a loop through (3, 3), and dead ends at (-3, 0), (4, 0), (0, -3) and (0, 4).
inline void buildJunctionNetwork(ListTrafficWorld& w) {
  addRow(w, 0, -3, 4);
  addColumn(w, 0, -3, 4);
  addColumn(w, 3, 0, 3);
  addRow(w, 3, 1, 2);
}

// The first pair of vehicles whose collision disks overlap, or empty.
inline std::string findOverlap(const TrafficSystem& sys) {
  const auto& vs = sys.vehicles();
  for (size_t i = 0; i < vs.size(); ++i) {
    for (size_t j = i + 1; j < vs.size(); ++j) {
      for (const auto& a : vs[i]->disks()) {
        for (const auto& b : vs[j]->disks()) {
          if (std::hypot(a.x - b.x, a.y - b.y) < a.radius + b.radius) {
            return vs[i]->id + " and " + vs[j]->id;
          }
        }
      }
    }
  }
  return {};
}

// The first vehicle with a disk off the road cells, or empty.
inline std::string findOffRoad(const TrafficSystem& sys) {
  for (const auto& v : sys.vehicles()) {
    for (const auto& d : v->disks()) {
      const int cx = static_cast<int>(std::floor(d.x / kRoadSize + 0.5));
      const int cy = static_cast<int>(std::floor(d.y / kRoadSize + 0.5));
      if (!sys.graph().hasRoad(cx, cy)) return v->id;
    }
  }
  return {};
}

}  // namespace tw::npcs::testing
