// Generation of the whole model catalogue on two worker threads, with the memory its slices take.
//
//   catalog_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "common/thread_pool.h"
#include "game/models/catalog.h"

namespace {

size_t sliceBytes(const std::vector<std::shared_ptr<const tw::models::StackData>>& stacks) {
  size_t bytes = 0;
  const auto add = [&](const tw::models::StackData& s) {
    for (const auto& slice : s.slices) bytes += slice.pixels.size() * sizeof(uint32_t);
  };
  for (const auto& stack : stacks) {
    add(*stack);
    for (const auto& [name, frames] : stack->frameSets) {
      for (const auto& frame : frames) add(*frame);
    }
  }
  return bytes;
}

void BM_GenerateCatalog(benchmark::State& state) {
  const auto recipes = tw::models::catalogRecipes();
  tw::ThreadPool pool(static_cast<size_t>(state.range(0)), "catalog-bench");
  size_t bytes = 0;
  for (auto _ : state) {
    auto stacks = tw::models::generateRecipes(recipes, &pool);
    bytes = sliceBytes(stacks);
    benchmark::DoNotOptimize(stacks);
  }
  state.counters["models"] = static_cast<double>(recipes.size());
  state.counters["slice_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GenerateCatalog)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
