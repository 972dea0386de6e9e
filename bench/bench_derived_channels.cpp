// The four median channels (pressure and the three magnetometer axes) over 1,000,000 events at
// windows 7 and 199, by the sorted window kept across events against a sort per window; and a
// refresh of 10 differential rows with smoothing 300 over 1,000,000 events, by sliding sums against
// the form that re-sums every window; and the same refresh through the application object.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <filesystem>
#include <memory>

#include "analysis/differential_ops.h"
#include "analysis/differential_state.h"
#include "analysis/differentials.h"
#include "analysis/smoothed_channels.h"
#include "app/app.h"
#include "app/channels.h"
#include "platform/scripted_dialogs.h"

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

// The whole refresh on the application object: ten selections of different sources with
// smoothing 300, each row's source read from the store, differenced and smoothed (after a first
// run that allocates the rows, as every refresh after the first finds them).
void BM_DifferentialRefreshApp(benchmark::State& state) {
  trevant::platform::ScriptedDialogs dialogs;
  trevant::AppEnvironment e;
  e.dialogs = &dialogs;
  e.console_echo = false;
  e.settings_folder = trevant::bench::bench_folder() / "trevant_bench_derived";
  auto app = std::make_unique<trevant::App>(e);
  const auto n = static_cast<std::int64_t>(kEvents);
  app->store.target_events = n;
  app->store.graph_data =
      trevant::ZeroedArray<std::int32_t>(static_cast<std::size_t>(trevant::kNumberOfChannels) * kEvents);
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::int32_t> u(-40000, 40000);
  for (int c : {trevant::CH_ACC_X, trevant::CH_ACC_Y, trevant::CH_ACC_Z, trevant::CH_MAG_X, trevant::CH_PRESSURE,
                trevant::CH_VEDBA, trevant::CH_TEMPERATURE})
    for (auto& v : app->store.channel(c)) v = u(rng);
  auto& d = app->differentials;
  const int sources[] = {0, 4, 6, 8, 10, 22, 23, 25, 2, 14};
  for (int k : sources) d.differential_channels_channels_enable_cbl.set_item_checked(k, true);
  trevant::differential_channels_channels_add_to_selected_button_actual_fn(*app);
  for (int k = 0; k < 10; ++k) d.display[static_cast<std::size_t>(k)].smoothing = 300;
  trevant::differential_channels_process_actual(*app);  // the first run allocates the rows
  for (auto _ : state) {
    trevant::differential_channels_process_actual(*app);
    benchmark::DoNotOptimize(d.differential_channels_array.data());
  }
}
BENCHMARK(BM_DifferentialRefreshApp)->Unit(benchmark::kMillisecond);

}  // namespace
