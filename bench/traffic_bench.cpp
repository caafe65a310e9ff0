// The traffic fleet's tick, update(0.05) of the whole fleet, as the city server runs it:
//   - on the city that ships (its real roads, parked cars, gates and buildings), with 25 cars (the
//     server's fleet) and with 200 cars to show how it grows;
//   - on a small fixture of junctions and dead ends with a flat world, 25 cars, where the
//     world's probes cost nothing and the time is the driving model's own.
// The fleet first drives 20 simulated seconds so it has spread into queues and junctions. Tick
// times are reported as median and p95 counters (microseconds) over the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/percentiles.h"
#include "common/clock.h"
#include "common/rng.h"
#include "game/npcs/traffic_catalog.h"
#include "game/npcs/traffic_system.h"
#include "game/npcs/traffic_world.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"

namespace {

using namespace tw;

struct ShippedCity {
  FakeClock clock{0};
  SeededRng rng{1};
  world::WorldMap world{clock, rng};
  bool loaded = world::loadShippedWorld(world);
};

ShippedCity& shippedCity() {
  static ShippedCity city;
  return city;
}

// Spawns `count` cars on random road cells, types drawn by weight among those with a model.
void populate(npcs::TrafficSystem& sys, Rng& rng, int count,
              const std::function<bool(std::string_view)>& allowed) {
  const auto& cells = sys.graph().cells();
  for (int attempt = 0; static_cast<int>(sys.vehicles().size()) < count && attempt < 20000;
       ++attempt) {
    const npcs::RoadNode& n = cells[static_cast<size_t>(rng.below(static_cast<int>(cells.size())))];
    sys.spawnVehicle(npcs::pickTrafficType(rng, allowed), {}, n.rx, n.ry);
  }
}

void runTicks(benchmark::State& state, npcs::TrafficSystem& sys) {
  for (int i = 0; i < 400; ++i) sys.update(0.05);  // 20 s to settle
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    sys.update(0.05);
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  tw::bench::reportPercentiles(state, us);
  state.counters["cars"] = static_cast<double>(sys.vehicles().size());
  state.counters["road_cells"] = static_cast<double>(sys.graph().size());
}

void BM_FleetTickShippedCity(benchmark::State& state) {
  ShippedCity& city = shippedCity();
  if (!city.loaded) {
    state.SkipWithError("the shipped city did not load");
    return;
  }
  const int cars = static_cast<int>(state.range(0));
  npcs::WorldMapTrafficWorld world(city.world);
  SeededRng rng{20};
  npcs::TrafficSystem sys(world, rng, {.maxVehicles = cars});
  populate(sys, rng, cars, [&](std::string_view t) { return city.world.getModel(t) != nullptr; });
  runTicks(state, sys);
}
BENCHMARK(BM_FleetTickShippedCity)->Arg(25)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FleetTickFixture(benchmark::State& state) {
  npcs::ListTrafficWorld world;
  // A 6 x 6 grid of streets two cells apart: crossroads, T-junctions at the rim, straights.
  for (int ry = -6; ry <= 6; ++ry) {
    for (int rx = -6; rx <= 6; ++rx) {
      if (rx % 2 == 0 || ry % 2 == 0) world.roads.push_back({rx, ry});
    }
  }
  SeededRng rng{20};
  const int cars = static_cast<int>(state.range(0));
  npcs::TrafficSystem sys(world, rng, {.maxVehicles = cars});
  populate(sys, rng, cars, {});
  runTicks(state, sys);
}
BENCHMARK(BM_FleetTickFixture)->Arg(25)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
