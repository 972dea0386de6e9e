// recalc_vedba over a split of 1,000,000 and 5,000,000 events with every block of the family
// running (offsets, static acceleration, dynamic block with its smoothed copies and squared
// deviations, activity, smoothed magnetometer, vector sums), at the default windows and at the
// largest ones, with sliding window sums on one thread and on the program's threads, against the
// literal form that re-sums every window in single precision on one thread. With the heading hook
// on two threads the goal is at most 100 ms per million events.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

#include "analysis/analysis_state.h"
#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "platform/parallel.h"
#include "platform/scripted_dialogs.h"

namespace {

using trevant::App;
using trevant::WindowSums;

struct Split {
  trevant::platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;

  Split(std::int64_t n, bool largest) {
    trevant::AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = trevant::bench::bench_folder() / "trevant_bench_vedba";
    app = std::make_unique<App>(e);
    app->store.target_events = n;
    app->store.graph_data =
        trevant::ZeroedArray<std::int32_t>(static_cast<std::size_t>(trevant::kNumberOfChannels) * static_cast<std::size_t>(n));
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int32_t> acc(-16 * 4096, 16 * 4096), mag(-3000, 3000);
    for (int k = 0; k < 3; ++k)
      for (std::int64_t t = 0; t < n; ++t) {
        const std::int32_t v = acc(rng);
        app->store.at(trevant::CH_ACC_RAW_X + k, t) = v;
        app->store.at(trevant::CH_ACC_X + k, t) = v;
        app->store.at(trevant::CH_MAG_RAW_X + k, t) = mag(rng);
      }
    auto& a = app->analysis;
    if (largest) {
      a.vedba_slider.set_value(200);
      a.vedba_smoothing_actual_slider.set_value(1000);
      a.vedba_smoothing_actual_slider_val = 1000;
      a.vedba_smooth_value = a.odba_smooth_value = a.vesba_smoothing_val = a.animal_g_smoothing_val = 200;
      a.magnetometer_smoothing.set_value(500);
    }
  }

  void run(WindowSums how) {
    auto& a = app->analysis;
    a.acc_smoothing_level_adjusted = a.vedba_changed = a.mag_smoothing_changed = true;
    trevant::recalc_vedba(*app, how);
  }
};

// Args: events, largest windows (0/1), form (0 sliding, 1 literal re-summing), heading (0: the
// heading hook that recalc_vedba calls after the smoothed magnetometer is left out, as it has a
// benchmark of its own; 1: included), threads (0: as many as the program uses, else that many).
void BM_RecalcVedba(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  Split split(n, state.range(1) != 0);
  const WindowSums how = state.range(2) == 0 ? WindowSums::Sliding : WindowSums::ResummedSingle;
  if (state.range(3) == 0) split.app->analysis.hooks.calculate_magnetic_heading = nullptr;
  trevant::platform::set_max_worker_threads(static_cast<int>(state.range(4)));
  split.run(how);  // the pages of every written channel are in use before timing
  for (auto _ : state) {
    split.run(how);
    benchmark::ClobberMemory();
  }
  trevant::platform::set_max_worker_threads(0);
  state.SetItemsProcessed(state.iterations() * n);
}

void sliding_args(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {1000000, 5000000})
    for (int largest : {0, 1})
      for (int heading : {0, 1})
        for (int threads : {1, 2, 0}) b->Args({n, largest, 0, heading, threads});
}

// The literal form on one thread, as the definitions describe it.
void naive_args(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {1000000, 5000000})
    for (int largest : {0, 1}) b->Args({n, largest, 1, 0, 1});
}

BENCHMARK(BM_RecalcVedba)
    ->ArgNames({"events", "largest", "naive", "heading", "threads"})
    ->Apply(sliding_args)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RecalcVedba)
    ->ArgNames({"events", "largest", "naive", "heading", "threads"})
    ->Apply(naive_args)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
