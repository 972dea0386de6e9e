// The four median channels (pressure and the three magnetometer axes) over 1,000,000 events at
// windows 7 and 199, by the sorted window kept across events against a sort per window; and a
// refresh of 10 differential rows with smoothing 300 over 1,000,000 events, by sliding sums against
// the form that re-sums every window.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/differentials.h"
#include "analysis/smoothed_channels.h"

namespace {

constexpr std::size_t kEvents = 1000000;

std::array<std::vector<std::int32_t>, 4> median_sources() {
  std::mt19937 rng(1);
  std::uniform_int_distribution<std::int32_t> u(-20000, 20000);
  std::array<std::vector<std::int32_t>, 4> x;
  for (auto& c : x) {
    c.resize(kEvents);
    for (auto& v : c) v = u(rng);
  }
  return x;
}

void medians(benchmark::State& state, trevant::MedianForm form) {
  const auto x = median_sources();
  std::vector<std::int32_t> out(kEvents);
  const int w = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const auto& c : x) trevant::running_median(c, w, out, form);
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_MediansSortedWindow(benchmark::State& s) { medians(s, trevant::MedianForm::SortedWindow); }
void BM_MediansNaiveSort(benchmark::State& s) { medians(s, trevant::MedianForm::NaiveSort); }
BENCHMARK(BM_MediansSortedWindow)->Arg(7)->Arg(199)->Unit(benchmark::kMillisecond);
// The naive form at w = 199 sorts 4,000,000 windows of 199 values: one iteration is enough.
BENCHMARK(BM_MediansNaiveSort)->Arg(7)->Arg(199)->Iterations(1)->Unit(benchmark::kMillisecond);

void differentials(benchmark::State& state, bool resummed) {
  std::mt19937 rng(2);
  std::normal_distribution<double> g(0, 1);
  std::vector<double> x(kEvents);
  for (auto& v : x) v = g(rng);
  std::vector<std::vector<double>> rows(10, std::vector<double>(kEvents));
  std::vector<double> work(kEvents);
  for (auto _ : state) {
    for (int r = 0; r < 10; ++r) {
      trevant::differential_row(x, {.range = 2 + r, .move_on = 1}, rows[static_cast<std::size_t>(r)]);
      trevant::smooth_differential_row(rows[static_cast<std::size_t>(r)], 300, work, resummed);
    }
    benchmark::DoNotOptimize(rows.data());
  }
}
void BM_DifferentialRefreshSliding(benchmark::State& s) { differentials(s, false); }
void BM_DifferentialRefreshResummed(benchmark::State& s) { differentials(s, true); }
BENCHMARK(BM_DifferentialRefreshSliding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferentialRefreshResummed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
