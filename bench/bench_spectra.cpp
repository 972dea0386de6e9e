// The FFT sweep over 1,000,000 events at a window of 200 (padded to 256), with one plan reused
// for every window against a plan made for each window; and `do_fft` with its drawing at the
// largest view that gives a spectrum (49,999 events), through the application object.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/spectra.h"
#include "analysis/spectra_ops.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"

namespace {

constexpr std::size_t kEvents = 1000000;

std::vector<std::int32_t> tag_signal(std::size_t n) {
  std::mt19937 rng(3);
  std::normal_distribution<double> noise(0.0, 400.0);
  std::vector<std::int32_t> x(n);
  for (std::size_t t = 0; t < n; ++t)
    x[t] = static_cast<std::int32_t>(4096 * std::cos(2 * std::numbers::pi * 2.5 * static_cast<double>(t) / 40.0) + noise(rng));
  return x;
}

void sweep(benchmark::State& state, trevant::PlanUse use) {
  const auto src = tag_signal(kEvents);
  std::vector<std::int32_t> freq(kEvents), amp(kEvents);
  trevant::FftPlans plans;
  for (auto _ : state) {
    trevant::fft_sweep(src, 4096.0, 200, 40.0, plans, freq, amp, use);
    benchmark::DoNotOptimize(freq.data());
  }
}
BENCHMARK_CAPTURE(sweep, plan_reused, trevant::PlanUse::Reused)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(sweep, plan_per_event, trevant::PlanUse::PerEvent)->Unit(benchmark::kMillisecond)->Iterations(1);

void do_fft_largest_view(benchmark::State& state) {
  trevant::platform::ScriptedDialogs dialogs;
  trevant::AppEnvironment env;
  env.dialogs = &dialogs;
  env.console_echo = false;
  env.settings_folder = trevant::bench::bench_folder() / "trevant_bench_spectra";
  trevant::App app(env);
  trevant::connect_spectra_handlers(app);
  app.io.freq_det_val.set_text("40");
  const std::int64_t n = 50000;
  app.store.target_events = n;
  app.store.graph_data = trevant::ZeroedArray<std::int32_t>(static_cast<std::size_t>(trevant::kNumberOfChannels) * n);
  const auto src = tag_signal(static_cast<std::size_t>(n));
  std::copy(src.begin(), src.end(), app.store.channel(trevant::CH_ACC_X).begin());
  app.mainloop.Left_extreme_value = 0;
  app.mainloop.Right_extreme_value = 49998;
  for (auto _ : state) {
    app.spectra.fft_spectrum_valid = false;
    trevant::do_fft(app);
    benchmark::DoNotOptimize(app.spectra.fft_peak_bin);
  }
  std::filesystem::remove_all(env.settings_folder);
}
BENCHMARK(do_fft_largest_view)->Unit(benchmark::kMillisecond);

}  // namespace
