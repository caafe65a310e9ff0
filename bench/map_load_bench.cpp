// Map document load to a ready world: parse, entities, layer grids, vegetation index, and the
// lookups the first frame asks for (id map, kind lists, collision grid).
//
//   map_load_bench [--write-map FILE]   (writes the benchmark document and exits)
//   map_load_bench --map FILE [benchmark options]   (loads that document, the shipped city for
//                                                    one, with every catalogue model registered)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "bench/map_document_fixture.h"
#include "common/clock.h"
#include "common/rng.h"
#include "game/world/model_registry.h"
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

// The document given with --map, else the generated one.
std::string gMapFile;

const std::string& document() {
  static const std::string doc = [] {
    if (gMapFile.empty()) return tw::bench::makeMapDocument();
    std::ifstream in(gMapFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return doc;
}

// The catalogue when a real city is loaded (its types are all catalogue models), else the few
// types of the generated document.
void registerModelsFor(tw::world::WorldMap& world) {
  if (gMapFile.empty()) {
    registerModels(world);
  } else {
    tw::world::registerCatalog(world);
  }
}

// fromJSON alone: parse, entities, layer grids and the vegetation index.
void BM_MapLoad(benchmark::State& state) {
  tw::FakeClock clock;
  tw::SeededRng rng(1);
  tw::world::WorldMap world(clock, rng);
  registerModelsFor(world);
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
  registerModelsFor(world);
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
  registerModelsFor(world);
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
  if (argc >= 3 && std::strcmp(argv[1], "--map") == 0) {
    gMapFile = argv[2];
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
    if (document().empty()) {
      std::fprintf(stderr, "cannot read %s\n", gMapFile.c_str());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
