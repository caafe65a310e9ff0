// The city server's traffic on the shipped city, without sockets: one 50 ms step of the whole
// fleet (the driving model of every car, then the recycling of far cars near the players) and,
// every other step, one sync round (each client's traffic_sync: the cars inside its view).
// Players stand on road cells of the shipped city spread over the whole map, each with the view
// of a 1280 × 720 window at zoom 1 (854 px), and drift along slowly, so that the fleet keeps
// moving its cars to them as in play. The fleet runs 20 simulated seconds before the timing
// starts, so that it has gathered near the players.
//   - Step/cars/clients: a step without a sync round;
//   - StepAndSync/cars/clients: a step with a sync round.
// Times are median and p95 counters (microseconds) over the iterations; the sync round also gives
// its messages and bytes per client and the cars a message lists.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/percentiles.h"
#include "common/clock.h"
#include "common/rng.h"
#include "game/net/protocol.h"
#include "game/world/shipped_world.h"
#include "game/world/world_map.h"
#include "server/city_server.h"
#include "server/traffic_fleet.h"

namespace {

using namespace tw;

constexpr double kViewRadius = 854;

struct NullOutbox final : server::Outbox {
  uint64_t copies = 0;
  void send(server::SessionId, const server::SharedText& text) override {
    ++copies;
    benchmark::DoNotOptimize(text->data());
  }
  void disconnect(server::SessionId) override {}
};

// The shipped city, loaded once for every run.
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

struct City {
  FakeClock clock{1000, 1765000000000};
  NullOutbox out;
  std::unique_ptr<server::CityServer> city;
  std::vector<std::pair<double, double>> at;

  City(int cars, int clients) {
    server::CitySettings settings;
    settings.trafficCars = cars;
    settings.trafficSeed = 11;
    city = std::make_unique<server::CityServer>(settings, nullptr, clock, out);
    city->setMap("{}", {});
    world::WorldMap& map = shippedCity();
    city->setWorld(&map);
    std::vector<std::pair<double, double>> roads;
    for (const auto& e : map.entities()) {
      if (e->isRoad && e->roadCellX && e->roadCellY) {
        roads.emplace_back(*e->roadCellX * 160.0, *e->roadCellY * 160.0);
      }
    }
    std::mt19937 rng(5);
    for (int i = 0; i < clients; ++i) {
      const server::SessionId sid = static_cast<server::SessionId>(i + 1);
      city->open(sid);
      net::Profile p;
      p.name = "bot" + std::to_string(i);
      city->message(sid, net::buildProfile(p));
      at.push_back(roads[rng() % roads.size()]);
      move(i);
    }
    for (int i = 0; i < 20 * 20; ++i) step(i);
  }
  // Player i walks a little east and back, and reports its view five times a second.
  void move(int i) {
    const server::SessionId sid = static_cast<server::SessionId>(i + 1);
    net::PlayerUpdate u;
    u.x = at[static_cast<size_t>(i)].first + 20 * std::sin(clock.nowMs() / 3000.0);
    u.y = at[static_cast<size_t>(i)].second;
    city->message(sid, net::buildUpdate(u));
    city->message(sid, net::buildTrafficView({u.x, u.y, kViewRadius}));
  }
  void step(int k) {
    clock.advance(50);
    if (k % 4 == 0) {
      for (int i = 0; i < static_cast<int>(at.size()); ++i) move(i);
    }
    city->stepTraffic();
  }
};

void run(benchmark::State& state, bool withSync) {
  City c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<double> us;
  const auto& counters = c.city->counters();
  const uint64_t sent0 = counters.trafficSyncSent, bytes0 = counters.trafficSyncBytes;
  uint64_t rounds = 0;
  int k = 0;
  for (auto _ : state) {
    // Moves and views between steps are the players', not the traffic's: untimed.
    state.PauseTiming();
    c.clock.advance(50);
    if (k % 4 == 0) {
      for (int i = 0; i < static_cast<int>(c.at.size()); ++i) c.move(i);
    }
    const uint64_t before = counters.trafficSyncRounds;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    c.city->stepTraffic();
    const auto t1 = std::chrono::steady_clock::now();
    const bool synced = counters.trafficSyncRounds != before;
    if (synced == withSync) {
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      rounds += synced;
    }
    ++k;
  }
  tw::bench::reportPercentiles(state, us);
  const auto& fleet = c.city->traffic()->counters();
  state.counters["cars"] = static_cast<double>(c.city->traffic()->size());
  state.counters["started"] = static_cast<double>(fleet.started);
  state.counters["moved"] = static_cast<double>(fleet.moved);
  state.counters["finished"] = static_cast<double>(fleet.finished);
  if (withSync && rounds > 0) {
    const double sent = static_cast<double>(counters.trafficSyncSent - sent0);
    const double bytes = static_cast<double>(counters.trafficSyncBytes - bytes0);
    const double clients = static_cast<double>(state.range(1));
    state.counters["syncs_per_round"] = sent / static_cast<double>(rounds);
    state.counters["bytes_per_sync"] = sent > 0 ? bytes / sent : 0;
    state.counters["bytes_per_client_s"] = bytes / static_cast<double>(rounds) / clients * 10;
  }
}

void BM_Step(benchmark::State& state) {
  run(state, false);
}
void BM_StepAndSync(benchmark::State& state) {
  run(state, true);
}
BENCHMARK(BM_Step)
    ->Args({25, 50})
    ->Args({25, 500})
    ->Args({200, 50})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);
BENCHMARK(BM_StepAndSync)
    ->Args({25, 50})
    ->Args({25, 500})
    ->Args({200, 50})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
