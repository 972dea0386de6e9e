// Cytometry and fly-wire kernels:
//   - reading a 10,000,000-line trace against a plain getline pass over the same file;
//   - the cell count over 100,000,000 events against one pass that reads the column and writes
//     the flag channel;
//   - the fly-wire smoothing of six channels of 1,000,000 events at w = 200: the program's form
//     (sliding sums, a multiply for the division, parts on threads), the same on one thread, and
//     the reference: the re-summed window as the rig's step reads, on one thread, every window's
//     200 values added afresh and the sum divided.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/parallel.h"
#include "special/cyto.h"
#include "special/fly_wire.h"

namespace trevant {
namespace {

constexpr std::int64_t kTraceLines = 10000000;
constexpr std::int64_t kCountEvents = 100000000;
constexpr std::int64_t kFlyEvents = 1000000;

// The trace file, written once per run and removed at exit.
struct TraceFile {
  TraceFile() {
    path = trevant::bench::bench_folder() / ("bench_cyto_" + std::to_string(::getpid()) + ".cyt");
    std::ofstream out(path, std::ios::binary);
    out << "Time\tCh0\tCh1\tCh2\tCh3\r\n";
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> d(-30000, 30000);
    std::string line;
    for (std::int64_t i = 0; i < kTraceLines; ++i) {
      line = std::to_string(d(gen)) + "\t" + std::to_string(d(gen)) + "\t" + std::to_string(d(gen)) + "\t" +
             std::to_string(d(gen)) + "\r\n";
      out << line;
    }
  }
  ~TraceFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::filesystem::path path;
  std::uint64_t title_end = 19;  // inside the title line, after "Ch3"
};

TraceFile& trace_file() {
  static TraceFile f;
  return f;
}

void BM_ReadCytoTrace(benchmark::State& state) {
  TraceFile& f = trace_file();
  std::array<std::vector<std::int32_t>, 4> cols;
  for (auto& c : cols) c.assign(kTraceLines, 0);
  for (auto _ : state) {
    const auto r = read_cyto_trace(f.path, f.title_end, kTraceLines, {cols[0], cols[1], cols[2], cols[3]});
    if (r.events != kTraceLines) state.SkipWithError("short read");
    benchmark::DoNotOptimize(cols[3].data());
  }
  state.SetItemsProcessed(state.iterations() * kTraceLines);
}
BENCHMARK(BM_ReadCytoTrace)->Unit(benchmark::kMillisecond);

void BM_GetlinePass(benchmark::State& state) {
  TraceFile& f = trace_file();
  for (auto _ : state) {
    std::ifstream in(f.path, std::ios::binary);
    std::string line;
    std::int64_t n = 0;
    while (std::getline(in, line)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kTraceLines);
}
BENCHMARK(BM_GetlinePass)->Unit(benchmark::kMillisecond);

// A signal with a cell of 20 events every 1,000 events.
const std::vector<std::int32_t>& count_signal() {
  static const std::vector<std::int32_t> s = [] {
    std::vector<std::int32_t> v(kCountEvents, 4096);
    for (std::int64_t i = 0; i < kCountEvents; i += 1000)
      for (std::int64_t k = 0; k < 20 && i + k < kCountEvents; ++k) v[static_cast<std::size_t>(i + k)] = 5 * 4096;
    return v;
  }();
  return s;
}

void BM_CountCells(benchmark::State& state) {
  const auto& signal = count_signal();
  std::vector<std::int32_t> hits(kCountEvents);
  const std::size_t cells = kCountEvents / 1000 + 2;
  std::array<std::vector<std::int32_t>, kCellRows> rows;
  CellTable t;
  for (std::size_t r = 0; r < kCellRows; ++r) {
    rows[r].assign(cells + 1, 0);
    t[r] = rows[r];
  }
  for (auto _ : state) {
    const auto r = count_cells(signal, {2, 2, 150}, hits, t);
    benchmark::DoNotOptimize(r.cells);
    benchmark::DoNotOptimize(hits.data());
  }
  state.SetItemsProcessed(state.iterations() * kCountEvents);
}
BENCHMARK(BM_CountCells)->Unit(benchmark::kMillisecond);

// The floor: read the column once and write the flag channel once.
void BM_ReadColumnWriteFlag(benchmark::State& state) {
  const auto& signal = count_signal();
  std::vector<std::int32_t> hits(kCountEvents);
  for (auto _ : state) {
    for (std::size_t i = 0; i < signal.size(); ++i) hits[i] = signal[i] / 4096 > 2;
    benchmark::DoNotOptimize(hits.data());
  }
  state.SetItemsProcessed(state.iterations() * kCountEvents);
}
BENCHMARK(BM_ReadColumnWriteFlag)->Unit(benchmark::kMillisecond);

void smooth_fly(benchmark::State& state, WindowSums how) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<std::int32_t> d(-8192, 8192);
  std::array<std::vector<std::int32_t>, kFlyChannels> in, out;
  std::array<std::span<const std::int32_t>, kFlyChannels> i;
  std::array<std::span<std::int32_t>, kFlyChannels> o;
  for (std::size_t c = 0; c < kFlyChannels; ++c) {
    in[c].resize(kFlyEvents);
    for (auto& v : in[c]) v = d(gen);
    out[c].assign(kFlyEvents, 0);
    i[c] = in[c];
    o[c] = out[c];
  }
  for (auto _ : state) {
    smooth_fly_channels(i, 200, how, o);
    benchmark::DoNotOptimize(out[5].data());
  }
  state.SetItemsProcessed(state.iterations() * kFlyEvents * kFlyChannels);
}

void BM_SmoothFlySliding(benchmark::State& state) { smooth_fly(state, WindowSums::Sliding); }
void BM_SmoothFlySlidingOneThread(benchmark::State& state) {
  platform::set_max_worker_threads(1);
  smooth_fly(state, WindowSums::Sliding);
  platform::set_max_worker_threads(0);
}
void BM_SmoothFlyResummed(benchmark::State& state) { smooth_fly(state, WindowSums::Resummed); }
BENCHMARK(BM_SmoothFlySliding)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothFlySlidingOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothFlyResummed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trevant
