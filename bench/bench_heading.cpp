// The heading step over a split of 1,000,000 events: the compass-smoothed acceleration, then pitch,
// roll and heading with their smoothed copies, the Kalman heading, AAV and the angular velocity,
// on one thread and on the program's threads.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

#include "analysis/analysis_state.h"
#include "analysis/heading.h"
#include "app/app.h"
#include "app/channels.h"
#include "platform/parallel.h"
#include "platform/scripted_dialogs.h"

namespace {

using trevant::App;

struct Split {
  trevant::platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;

  explicit Split(std::int64_t n) {
    trevant::AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = trevant::bench::bench_folder() / "trevant_bench_heading";
    app = std::make_unique<App>(e);
    app->store.target_events = n;
    app->store.graph_data =
        trevant::ZeroedArray<std::int32_t>(static_cast<std::size_t>(trevant::kNumberOfChannels) * static_cast<std::size_t>(n));
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int32_t> acc(-2 * 4096, 2 * 4096), mag(-4096, 4096);
    for (int k = 0; k < 3; ++k)
      for (std::int64_t t = 0; t < n; ++t) {
        app->store.at(trevant::CH_ACC_X + k, t) = acc(rng);
        app->store.at(trevant::CH_MAG_NORM_X + k, t) = mag(rng);
      }
  }
};

// Args: events, threads (0: as many as the program uses, else that many).
void BM_HeadingStep(benchmark::State& state) {
  Split s(state.range(0));
  trevant::platform::set_max_worker_threads(static_cast<int>(state.range(1)));
  auto step = [&] {
    trevant::smooth_acc_for_compass_heading(*s.app);
    s.app->analysis.magnetic_heading_correction = false;  // the whole attitude, not just the offset
    trevant::calculate_magnetic_heading(*s.app);
  };
  step();  // the pages of every written channel are in use before timing
  for (auto _ : state) {
    step();
    benchmark::DoNotOptimize(s.app->store.at(trevant::CH_HEADING, 500000));
  }
  trevant::platform::set_max_worker_threads(0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeadingStep)
    ->ArgNames({"events", "threads"})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
