// Map document load to a ready world: parse, entities, layer grids, vegetation index, and the
// lookups the first frame asks for (id map, kind lists, collision grid).
//
//   map_load_bench [--write-map FILE]   (writes the benchmark document and exits)
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>

#include "bench/map_document_fixture.h"
#include "common/clock.h"
#include "common/rng.h"
#include "game/core/world_map.h"

namespace {

const std::string& document() {
  static const std::string doc = tw::bench::makeMapDocument();
  return doc;
}

void BM_MapLoadToReadyWorld(benchmark::State& state) {
  tw::FakeClock clock;
  tw::SeededRng rng(1);
  tw::world::WorldMap world(clock, rng);
  const std::string& doc = document();
  for (auto _ : state) {
    if (!world.fromJSON(doc)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(world.getEntityById("10343"));
    benchmark::DoNotOptimize(world.getDrivableVehicles().size());
    benchmark::DoNotOptimize(world.getCollidablesNear(0, 0, 50).size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.counters["entities"] = static_cast<double>(world.entities().size());
  state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
}
BENCHMARK(BM_MapLoadToReadyWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MapWrite(benchmark::State& state) {
  tw::FakeClock clock;
  tw::SeededRng rng(1);
  tw::world::WorldMap world(clock, rng);
  world.fromJSON(document());
  for (auto _ : state) benchmark::DoNotOptimize(world.toJSON());
}
BENCHMARK(BM_MapWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-map") == 0) {
    std::ofstream(argv[2], std::ios::binary) << document();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
