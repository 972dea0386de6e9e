// The channel store of a split of 1,000,000 events: 171 channels x 1,000,000 int32 = 684 MB.
// A zeroed allocation costs little until its pages are used, so each benchmark makes the store
// and then uses every page, as a load does before its first redraw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <unistd.h>

#include "app/data_store.h"

namespace {

constexpr std::size_t kEvents = 1000000;

std::size_t store_values() { return static_cast<std::size_t>(trevant::kNumberOfChannels) * kEvents; }

// Allocate the zeroed store and write one value in every page: the cost of having the memory.
void BM_GraphDataAllocateTouchPages(benchmark::State& state) {
  const std::size_t n = store_values();
  const std::size_t step = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / sizeof(std::int32_t);
  for (auto _ : state) {
    trevant::ZeroedArray<std::int32_t> graph_data(n);
    std::int32_t* p = graph_data.data();
    for (std::size_t i = 0; i < n; i += step) p[i] = 1;
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n * sizeof(std::int32_t)));
}
BENCHMARK(BM_GraphDataAllocateTouchPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Allocate the zeroed store and write every value: the cost of a load that fills every channel.
void BM_GraphDataAllocateFill(benchmark::State& state) {
  const std::size_t n = store_values();
  for (auto _ : state) {
    trevant::ZeroedArray<std::int32_t> graph_data(n);
    std::fill_n(graph_data.data(), n, std::int32_t{4096});
    benchmark::DoNotOptimize(graph_data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n * sizeof(std::int32_t)));
}
BENCHMARK(BM_GraphDataAllocateFill)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
