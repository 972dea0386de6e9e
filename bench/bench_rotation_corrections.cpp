// The load-time rotation of 1,000,000 events by their stored-rotation numbers (acceleration and
// magnetometer, raw and working channels), by runs sharing one set of sines against the rotation
// built per event. Every event has a number, in runs of a few thousand over three rotations, as a
// split looks after rotations applied per marked event. Part of the load-time corrections'
// 150 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "calibration/rotation_kernels.h"

namespace {

constexpr std::size_t kEvents = 1000000;

struct Split {
  std::array<std::vector<std::int32_t>, 12> ch;  // acc raw, acc, mag raw, mag
  std::vector<float> numbers = std::vector<float>(kEvents, 0.0f);
  std::vector<float> angles = {12.5f, -40.0f, 200.25f, 3.0f, 0.0f, -90.0f, 45.0f, 45.0f, 45.0f};
  Split() {
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int32_t> u(-5000, 5000);
    for (auto& c : ch) {
      c.resize(kEvents);
      for (auto& v : c) v = u(rng);
    }
    for (std::size_t i = 0; i < kEvents; ++i) numbers[i] = static_cast<float>(1 + (i / 4000) % 3);
  }
  trevant::RotationChannels spans() {
    trevant::RotationChannels r;
    for (std::size_t k = 0; k < 3; ++k) {
      r.acc_raw[k] = ch[k];
      r.acc[k] = ch[3 + k];
      r.mag_raw[k] = ch[6 + k];
      r.mag[k] = ch[9 + k];
    }
    r.mag_offsets = {300, -200, 100};
    return r;
  }
};

void BM_LoadTimeRotationByRuns(benchmark::State& state) {
  Split s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(trevant::rotate_by_numbers(s.spans(), s.numbers, s.angles));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kEvents));
}
BENCHMARK(BM_LoadTimeRotationByRuns)->Unit(benchmark::kMillisecond);

void BM_LoadTimeRotationPerEvent(benchmark::State& state) {
  Split s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(trevant::rotate_by_numbers_per_event(s.spans(), s.numbers, s.angles));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kEvents));
}
BENCHMARK(BM_LoadTimeRotationPerEvent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
