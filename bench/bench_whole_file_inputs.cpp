// Column text through the C-locale number parser against reading the same bytes, and the GPS
// marks of generic records by the index of fix seconds against the all-pairs rule.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "input/generic_records.h"
#include "input/whole_file_inputs.h"

namespace {

using namespace trevant;

const std::filesystem::path& column_file() {
  static const std::filesystem::path path = [] {
    auto p = trevant::bench::bench_folder() / "trevant_bench_columns.txt";
    std::ofstream out(p, std::ios::binary);
    std::string line;
    for (int i = 0; i < 10000000; ++i) {
      line = std::to_string(i % 1000 - 500) + " " + std::to_string((i % 97) * 0.125) + " -9.81\n";
      out << line;
    }
    return p;
  }();
  return path;
}

void BM_ReadColumnBytes(benchmark::State& state) {
  const auto& p = column_file();
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    std::ifstream in(p, std::ios::binary);
    std::size_t total = 0;
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
      total += static_cast<std::size_t>(in.gcount());
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadColumnBytes)->Unit(benchmark::kMillisecond);

void BM_ParseColumnText(benchmark::State& state) {
  const auto& p = column_file();
  for (auto _ : state) {
    ColumnNumbers nums;
    read_column_file(p, nums);
    benchmark::DoNotOptimize(nums.events);
  }
}
BENCHMARK(BM_ParseColumnText)->Unit(benchmark::kMillisecond);

struct Fixes {
  std::vector<std::int32_t> seconds, diff;
  std::vector<double> dist;
  Fixes() {
    std::mt19937 rng(3);
    for (int i = 0; i < 18432; ++i) {
      seconds.push_back(36000 + 4 * i);
      diff.push_back(4);
      dist.push_back(static_cast<double>(rng() % 100) / 1000.0);
    }
  }
};

std::vector<std::int32_t> event_seconds(std::int64_t n) {
  std::vector<std::int32_t> t(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(36000 + i / 25);
  return t;
}

void BM_GpsMarksIndexed(benchmark::State& state) {
  static const Fixes f;
  const auto t = event_seconds(state.range(0));
  for (auto _ : state) {
    GpsMarkCounter c;
    benchmark::DoNotOptimize(gps_marks_indexed(t, GpsMarkFixes{f.seconds, f.dist, f.diff}, c));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GpsMarksIndexed)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The all-pairs rule on fewer events: its cost per event is what the items rate compares.
void BM_GpsMarksAllPairs(benchmark::State& state) {
  static const Fixes f;
  const auto t = event_seconds(state.range(0));
  for (auto _ : state) {
    GpsMarkCounter c;
    benchmark::DoNotOptimize(gps_marks_all_pairs(t, GpsMarkFixes{f.seconds, f.dist, f.diff}, c));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GpsMarksAllPairs)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
