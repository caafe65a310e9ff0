// The client's side of the traffic on the shipped city: one display frame at 60 Hz of the mirror
// (every car moved toward its target, the gates looked at again every 0.1 s), and, every sixth
// frame as at the server's 10 Hz, the traffic_sync that arrives: its text parsed and the complete
// set applied. The cars stand in the lanes of the road cells nearest the city's centre and drive
// along them at 40 px/s, so every snapshot moves each one about 4 px and the mirror glides.
//   - Frame/cars/taxi: a frame without a snapshot; taxi = 1 adds the local ride-hailing taxi,
//     driven by the fleet's model on the client's world;
//   - FrameAndSync/cars/taxi: a frame that applies a snapshot first, its text parsed too (the
//     network client parses every message once, whoever owns it);
//   - ApplySync/cars/taxi: the snapshot's list applied alone, parsed beforehand.
// Times are median and p95 counters (microseconds) over the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/percentiles.h"
#include "common/clock.h"
#include "common/rng.h"
#include "game/net/protocol.h"
#include "game/npcs/traffic_mirror.h"
#include "game/npcs/traffic_world.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"

namespace {

using namespace tw;

constexpr double kFrame = 1.0 / 60;

world::WorldMap& shippedCity() {
  static FakeClock clock;
  static SeededRng rng(1);
  static world::WorldMap* map = [] {
    auto* m = new world::WorldMap(clock, rng);
    if (!world::loadShippedWorld(*m)) std::abort();
    return m;
  }();
  return *map;
}

struct Client {
  SeededRng rng{3};
  npcs::WorldMapTrafficWorld world{shippedCity()};
  npcs::TrafficMirror mirror{world, rng};
  std::vector<net::TrafficCar> cars;
  int frame = 0;

  Client(int count, bool taxi) {
    std::vector<std::pair<int, int>> roads;
    for (const auto& c : world.roadCells()) roads.emplace_back(c.rx, c.ry);
    std::sort(roads.begin(), roads.end(), [](const auto& a, const auto& b) {
      return std::hypot(a.first, a.second) < std::hypot(b.first, b.second);
    });
    for (int i = 0; i < count; ++i) {
      const auto [rx, ry] = roads[static_cast<size_t>(i) % roads.size()];
      net::TrafficCar c;
      c.id = "traffic_" + std::to_string(i + 1);
      c.type = i % 5 == 0 ? "bus" : "classic-sedan";
      // Eastbound in the lane south of the centre line.
      c.x = rx * 160.0 - 60 + (i / static_cast<int>(roads.size())) * 40;
      c.y = ry * 160.0 + 34;
      c.speed = 40;
      cars.push_back(c);
    }
    mirror.onWelcome(cars);
    if (taxi) {
      const auto [rx, ry] = roads.front();
      mirror.spawnDodivAdudTaxi(rx, ry);
    }
    for (int i = 0; i < 60; ++i) step(false);
  }
  // The server's next snapshot, as the text that arrives.
  std::string nextSync() {
    for (net::TrafficCar& c : cars) c.x += 40 * 0.1;
    return net::buildTrafficSync(cars);
  }
  void step(bool withSync) {
    if (withSync) {
      const auto list = net::parseTrafficSync(nlohmann::json::parse(nextSync()));
      if (list) mirror.handleServerTrafficSync(*list);
    }
    frameOnly();
  }
  void frameOnly() {
    mirror.update(kFrame, 0, 0);
    benchmark::DoNotOptimize(mirror.cars());
  }
};

void run(benchmark::State& state, bool withSync) {
  Client c(static_cast<int>(state.range(0)), state.range(1) != 0);
  std::vector<double> us;
  for (auto _ : state) {
    const bool sync = c.frame++ % 6 == 0;
    if (sync != withSync) {
      state.PauseTiming();
      c.step(sync);
      state.ResumeTiming();
      continue;
    }
    const auto t0 = std::chrono::steady_clock::now();
    c.step(sync);
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  tw::bench::reportPercentiles(state, us);
  state.counters["shown"] = static_cast<double>(c.mirror.cars().size());
}

void BM_ApplySync(benchmark::State& state) {
  Client c(static_cast<int>(state.range(0)), state.range(1) != 0);
  std::vector<double> us;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 5; ++i) c.frameOnly();
    const auto list = net::parseTrafficSync(nlohmann::json::parse(c.nextSync()));
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    c.mirror.handleServerTrafficSync(*list);
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  tw::bench::reportPercentiles(state, us);
}

void BM_Frame(benchmark::State& state) {
  run(state, false);
}
void BM_FrameAndSync(benchmark::State& state) {
  run(state, true);
}
BENCHMARK(BM_Frame)
    ->Args({30, 0})
    ->Args({30, 1})
    ->Args({120, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);
BENCHMARK(BM_FrameAndSync)
    ->Args({30, 0})
    ->Args({30, 1})
    ->Args({120, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);
BENCHMARK(BM_ApplySync)
    ->Args({30, 0})
    ->Args({120, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
