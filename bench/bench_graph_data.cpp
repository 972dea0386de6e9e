// The channel store of a split of 1,000,000 events: 171 channels x 1,000,000 int32 = 684 MB.
// A zeroed allocation costs little until its pages are used, so each benchmark makes the store
// and then uses every page, as a load does before its first redraw. And 13 channels written
// value by value over the split: through at() (its cost per call with nothing following the
// write log, and with a follower) and through spans taken once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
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

// A split store of the benchmark's own with the 13 channels of the writes faulted in. Each
// benchmark makes its own: once anything follows a store's write log it stays followed, so a
// store shared between benchmarks would give a figure that depends on the order they run in.
std::unique_ptr<trevant::DataStore> written_store() {
  auto s = std::make_unique<trevant::DataStore>();
  s->target_events = static_cast<std::int64_t>(kEvents);
  s->graph_data = trevant::ZeroedArray<std::int32_t>(store_values());
  for (int c = 0; c < 13; ++c) std::ranges::fill(s->channel(c), 1);
  return s;
}

void write_through_at(benchmark::State& state, trevant::DataStore& st) {
  const auto n = static_cast<std::int64_t>(kEvents);
  for (auto _ : state) {
    for (std::int64_t e = 0; e < n; ++e)
      for (int c = 0; c < 13; ++c) st.at(c, e) = static_cast<std::int32_t>(e + c);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n * 13);
}

// Nothing follows this store's write log: as in a split's decode before the first redraw, or in a
// program that shows no trace picture.
void BM_EventWritesThroughAt(benchmark::State& state) { write_through_at(state, *written_store()); }
BENCHMARK(BM_EventWritesThroughAt)->Unit(benchmark::kMillisecond);

// The same once something follows the log: after the first redraw of a shown split (the trace
// painter's envelopes follow it), every write through at() is logged for the rest of the program.
void BM_EventWritesThroughAtFollowed(benchmark::State& state) {
  const auto st = written_store();
  (void)st->follow_writes();
  write_through_at(state, *st);
}
BENCHMARK(BM_EventWritesThroughAtFollowed)->Unit(benchmark::kMillisecond);

void BM_EventWritesThroughSpans(benchmark::State& state) {
  const auto store = written_store();
  trevant::DataStore& st = *store;
  const auto n = static_cast<std::int64_t>(kEvents);
  for (auto _ : state) {
    std::span<std::int32_t> ch[13];
    for (int c = 0; c < 13; ++c) ch[c] = st.channel(c);
    for (std::int64_t e = 0; e < n; ++e)
      for (int c = 0; c < 13; ++c) ch[c][static_cast<std::size_t>(e)] = static_cast<std::int32_t>(e + c);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n * 13);
}
BENCHMARK(BM_EventWritesThroughSpans)->Unit(benchmark::kMillisecond);

}  // namespace
