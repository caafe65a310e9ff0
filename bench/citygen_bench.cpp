// The city generator on the shipped seed: the whole city generated and written as its document,
// as the build does once. The processor time counts every thread of the process (the generator
// and the loader use both cores), which on a shared machine says more than the wall clock.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/citygen/city_document.h"
#include "tools/citygen/city_world.h"

namespace {

void BM_GenerateAndWriteCity(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    tw::citygen::CityWorld city(TW_CITY_SEED);
    const std::string document = tw::citygen::writeCityDocument(city.world());
    bytes = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  state.counters["documentMiB"] = static_cast<double>(bytes) / 1048576.0;
}
BENCHMARK(BM_GenerateAndWriteCity)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
