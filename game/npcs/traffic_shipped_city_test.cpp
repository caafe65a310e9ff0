// The fleet on the city that ships: 25 cars over the whole road network for ten simulated
// minutes, with the parked cars, barrier gates and buildings of the real map. No two cars may
// overlap and none may leave the road.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "common/clock.h"
#include "common/rng.h"
#include "game/npcs/traffic_catalog.h"
#include "game/npcs/traffic_fixture.h"
#include "game/npcs/traffic_system.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"

namespace tw::npcs {
namespace {

TEST(TrafficShippedCity, TwentyFiveCarsForTenMinutesWithoutOverlap) {
  FakeClock clock{0};
  SeededRng worldRng{1};
  world::WorldMap world(clock, worldRng);
  ASSERT_TRUE(world::loadShippedWorld(world));
  WorldMapTrafficWorld trafficWorld(world);
  SeededRng rng{20};
  TrafficSystem sys(trafficWorld, rng, {.maxVehicles = 25});
  ASSERT_GT(sys.graph().size(), 100u);
  size_t junctions = 0;
  for (const RoadNode& n : sys.graph().cells()) junctions += n.connected.size() >= 3;
  ASSERT_GT(junctions, 10u);

  // Spread over the network: a random road cell for each, types drawn as the server draws them.
  const auto& cells = sys.graph().cells();
  int attempts = 0;
  while (sys.vehicles().size() < 25 && attempts++ < 2000) {
    const RoadNode& n = cells[static_cast<size_t>(rng.below(static_cast<int>(cells.size())))];
    const std::string_view type =
        pickTrafficType(rng, [&](std::string_view t) { return world.getModel(t) != nullptr; });
    sys.spawnVehicle(type, {}, n.rx, n.ry);
  }
  ASSERT_EQ(sys.vehicles().size(), 25u);

  std::map<std::string, double> travelled;
  std::map<std::string, std::pair<double, double>> last;
  for (const auto& v : sys.vehicles()) last[v->id] = {v->x, v->y};
  const double dt = 0.05;
  for (int step = 0; step < 12000; ++step) {
    clock.advance(dt * 1000);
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
  // The fleet as a whole keeps moving (a city-wide jam would leave most cars short of this);
  // a car may wait at a gate that stays closed.
  int moving = 0;
  for (const auto& [id, dist] : travelled) {
    moving += dist > 5000 || sys.find(id)->isWaitingAtGate;
  }
  EXPECT_GE(moving, 20) << "cars that drove at least 5000 px";
}

}  // namespace
}  // namespace tw::npcs
