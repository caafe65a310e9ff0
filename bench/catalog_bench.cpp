// Generation of the whole model catalogue on two worker threads, with the memory its slices take.
//
//   catalog_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <ctime>
#include <set>

#include "common/thread_pool.h"
#include "game/models/catalog.h"

namespace {

// The memory the layers keep: tile indexes and tile pools, each shared one counted once.
size_t sliceBytes(const std::vector<std::shared_ptr<const tw::models::StackData>>& stacks) {
  size_t bytes = 0;
  std::set<const void*> stored;
  const auto count = [&](const std::vector<uint32_t>* v) {
    if (v && stored.insert(v).second) bytes += v->capacity() * sizeof(uint32_t);
  };
  const auto add = [&](const tw::models::StackData& s) {
    for (const auto& slice : s.slices) {
      count(slice.tileIndex());
      count(slice.tilePool());
    }
  };
  std::set<const tw::models::StackData*> seen;  // ids sharing one stack count it once
  for (const auto& stack : stacks) {
    if (!seen.insert(stack.get()).second) continue;
    add(*stack);
    for (const auto& [name, frames] : stack->frameSets) {
      for (const auto& frame : frames) add(*frame);
    }
  }
  return bytes;
}

// The process's CPU time, all threads together (glibc's clock()).
double processCpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Range 0: worker threads; range 1: 1 for the buildings only (their share of the whole).
void BM_GenerateCatalog(benchmark::State& state) {
  auto recipes = tw::models::catalogRecipes();
  if (state.range(1) == 1) {
    std::erase_if(recipes, [](const tw::models::ModelRecipe& r) {
      return r.metadata.category != "building";
    });
  }
  tw::ThreadPool pool(static_cast<size_t>(state.range(0)), "catalog-bench");
  size_t bytes = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    const double before = processCpuSeconds();
    auto stacks = tw::models::generateRecipes(recipes, &pool);
    cpuSeconds += processCpuSeconds() - before;
    bytes = sliceBytes(stacks);
    benchmark::DoNotOptimize(stacks);
  }
  state.counters["models"] = static_cast<double>(recipes.size());
  // CPU time of every thread per run: steadier than the wall clock on a busy machine.
  state.counters["cpu_ms"] = 1000.0 * cpuSeconds / static_cast<double>(state.iterations());
  state.counters["slice_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GenerateCatalog)
    ->Args({2, 0})
    ->Args({2, 1})
    ->ArgNames({"threads", "buildings"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
