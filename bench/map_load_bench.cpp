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
#include "game/world/world_map.h"

namespace {

// The registry entries of the document's types, with the metadata the game registers them with
// (vegetation and road pieces do not collide), so caches see what they see in play.
void registerModels(tw::world::WorldMap& world) {
  struct Spec {
    const char* id;
    int w, h, layers;
    tw::world::ModelMetadata meta;
  };
  const Spec specs[] = {
      {"grass-tuft", 12, 12, 6, {.radius = 0.0, .collision = false, .category = "nature"}},
      {"wild-bush", 16, 16, 10, {.radius = 2.0, .collision = false, .category = "nature"}},
      {"road-straight", 160, 160, 1, {.radius = 0.0, .collision = false, .category = "ground"}},
      {"grand-oak-tree", 48, 48, 60, {.category = "nature"}},
      {"military-wall-straight", 64, 16, 30, {.radius = 24.0, .category = "military"}},
      {"mountain-plateau", 64, 64, 44, {.radius = 32.0, .category = "mountain"}},
      {"police-cruiser", 36, 18, 14, {.radius = 14.0, .category = "vehicle"}},
  };
  for (const auto& spec : specs) {
    auto stack = std::make_shared<tw::models::StackData>();
    stack->width = spec.w;
    stack->height = spec.h;
    stack->slices.assign(spec.layers, tw::models::StackSlice(spec.w, spec.h));
    world.registerModel(spec.id, stack, spec.meta);
  }
}

const std::string& document() {
  static const std::string doc = tw::bench::makeMapDocument();
  return doc;
}

// fromJSON alone: parse, entities, layer grids and the vegetation index.
void BM_MapLoad(benchmark::State& state) {
  tw::FakeClock clock;
  tw::SeededRng rng(1);
  tw::world::WorldMap world(clock, rng);
  registerModels(world);
  const std::string& doc = document();
  for (auto _ : state) {
    if (!world.fromJSON(doc)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The load plus the lazy lookups the first frame builds (id map, kind lists, collision grid).
void BM_MapLoadToReadyWorld(benchmark::State& state) {
  tw::FakeClock clock;
  tw::SeededRng rng(1);
  tw::world::WorldMap world(clock, rng);
  registerModels(world);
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
BENCHMARK(BM_MapLoadToReadyWorld)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_MapWrite(benchmark::State& state) {
  tw::FakeClock clock;
  tw::SeededRng rng(1);
  tw::world::WorldMap world(clock, rng);
  registerModels(world);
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
