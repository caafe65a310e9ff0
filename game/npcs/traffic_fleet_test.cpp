// The fleet over a small network of junctions and dead ends: ten simulated minutes without two
// cars overlapping, without a car leaving the road, and with the traffic still moving.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "common/rng.h"
#include "game/npcs/traffic_fixture.h"
#include "game/npcs/traffic_system.h"

namespace tw::npcs {
namespace {

TEST(TrafficFleet, TenMinutesOnJunctionsWithoutOverlapOrLeavingTheRoad) {
  ListTrafficWorld world;
  testing::buildJunctionNetwork(world);
  SeededRng rng(7);
  TrafficSystem sys(world, rng, {.maxVehicles = 12});
  const std::vector<std::pair<const char*, RoadGraph::CellRef>> spawns = {
      {"classic-sedan", {-2, 0}}, {"bus", {0, -2}},     {"cyber-car", {2, 0}},
      {"pickup-truck", {0, 2}},   {"taxi", {3, 2}},     {"armored-truck", {1, 3}},
      {"hatchback", {-1, 0}},     {"go-kart", {0, -1}},
  };
  for (const auto& [type, cell] : spawns) {
    ASSERT_NE(sys.spawnVehicle(type, {}, cell.rx, cell.ry), nullptr) << type;
  }
  std::map<std::string, double> travelled;
  std::map<std::string, std::pair<double, double>> last;
  for (const auto& v : sys.vehicles()) last[v->id] = {v->x, v->y};
  const double dt = 0.05;
  for (int step = 0; step < 12000; ++step) {
    sys.update(dt);
    const std::string overlap = testing::findOverlap(sys);
    ASSERT_TRUE(overlap.empty()) << "overlap at t=" << step * dt << ": " << overlap;
    const std::string off = testing::findOffRoad(sys);
    ASSERT_TRUE(off.empty()) << off << " left the road at t=" << step * dt;
    for (const auto& v : sys.vehicles()) {
      auto& [lx, ly] = last[v->id];
      travelled[v->id] += std::hypot(v->x - lx, v->y - ly);
      lx = v->x;
      ly = v->y;
    }
  }
  ASSERT_EQ(sys.vehicles().size(), spawns.size());
  for (const auto& [id, dist] : travelled) {
    // Each car keeps going: a jam of more than a few minutes anywhere would cut this short (a
    // free run is about 30 000 px).
    EXPECT_GT(dist, 10000) << id;
  }
}

}  // namespace
}  // namespace tw::npcs
