// The FFT sweep over 1,000,000 events at a window of 200 (padded to 256), with one plan reused
// for every window against a plan made for each window; the sweep side by side with the sweeps of
// the builds before it (the largest |Re X|, then the largest |X| by a modulus of every bin), in
// turns within one run; and `do_fft` with its drawing at the largest view that gives a spectrum
// (49,999 events), through the application object.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <ctime>

#include "bench_files.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "analysis/running_mean.h"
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

// The sweeps of the builds before, as they were: the bins compared by |Re X(k)|, then by |X(k)|
// (a modulus of every bin), through the same plans.
enum class Before : std::uint8_t { RealPart, Modulus };
void sweep_before(std::span<const std::int32_t> source, double divisor, int L, double sampling_hz,
                  trevant::FftPlans& plans, std::span<std::int32_t> freq, std::span<std::int32_t> amp, Before how) {
  const std::int64_t n = static_cast<std::int64_t>(source.size());
  const int N = trevant::get_next_power(L), h = L / 2, half = N / 2;
  const double scale = 1.0 / divisor, to_hz100 = sampling_hz / N * 100.0;
  trevant::FftPlan& plan = plans.get(N);
  const auto a_of = [how](const std::complex<double>& x) { return how == Before::RealPart ? std::abs(x.real()) : std::abs(x); };
  for (std::int64_t t = h; t < n - h; ++t) {
    auto in = plan.real_input();
    const std::int32_t* src = source.data() + (t - h);
    for (int k = 0; k < L; ++k) in[static_cast<std::size_t>(k)] = src[k] * scale;
    plan.real_forward();
    const auto X = plan.real_output();
    int peak = 0;
    double best = a_of(X[1]);
    for (int k = 1; k < half; ++k) {
      const double a = a_of(X[static_cast<std::size_t>(k)]);
      if (a > best) {
        best = a;
        peak = k;
      }
    }
    freq[static_cast<std::size_t>(t)] = trevant::trunc_to_i32(peak * to_hz100);
    amp[static_cast<std::size_t>(t)] = trevant::trunc_to_i32(best * 10.0);
  }
}

// The thread's processor time in milliseconds: what a sweep costs whatever else the machine runs.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Each iteration runs the three sweeps in turn (today's, then |Re X|, then |X| of every bin), so
// the machine's load falls on all three alike; counters: each one's processor milliseconds per
// sweep (the thread's, so that other work on the core does not count) and today's over the
// |Re X| sweep's, in processor time and in wall time.
void BM_SweepAgainstTheBuildsBefore(benchmark::State& state) {
  const auto src = tag_signal(kEvents);
  std::vector<std::int32_t> freq(kEvents), amp(kEvents);
  trevant::FftPlans plans;
  double today = 0, real_part = 0, modulus = 0, today_wall = 0, real_part_wall = 0;
  using clock = std::chrono::steady_clock;
  const auto ms = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  for (auto _ : state) {
    const double c0 = thread_cpu_ms();
    const auto t0 = clock::now();
    trevant::fft_sweep(src, 4096.0, 200, 40.0, plans, freq, amp);
    benchmark::DoNotOptimize(freq.data());
    const auto t1 = clock::now();
    const double c1 = thread_cpu_ms();
    sweep_before(src, 4096.0, 200, 40.0, plans, freq, amp, Before::RealPart);
    benchmark::DoNotOptimize(freq.data());
    const auto t2 = clock::now();
    const double c2 = thread_cpu_ms();
    sweep_before(src, 4096.0, 200, 40.0, plans, freq, amp, Before::Modulus);
    benchmark::DoNotOptimize(freq.data());
    const double c3 = thread_cpu_ms();
    today += c1 - c0;
    real_part += c2 - c1;
    modulus += c3 - c2;
    today_wall += ms(t0, t1);
    real_part_wall += ms(t1, t2);
  }
  const double k = static_cast<double>(state.iterations());
  state.counters["today_cpu_ms"] = today / k;
  state.counters["re_x_cpu_ms"] = real_part / k;
  state.counters["modulus_cpu_ms"] = modulus / k;
  state.counters["today_over_re_x"] = today / real_part;
  state.counters["today_over_re_x_wall"] = today_wall / real_part_wall;
}
BENCHMARK(BM_SweepAgainstTheBuildsBefore)->Unit(benchmark::kMillisecond)->Iterations(3);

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
