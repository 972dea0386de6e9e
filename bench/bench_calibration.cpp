// The offset and scale arithmetic of one magnetometer offset change on 1,000,000 events: the
// offset channels (83-85), the field magnitude (137), its smoothed copy and difference (138, 142),
// the normalised field (73-75) and the three accelerometer scale factors, by the one-pass kernels
// against the per-event form (without the acceleration family the change triggers). And a time
// offset over a time table of 100,000,000 events at 25 per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/running_mean.h"
#include "calibration/mag_offsets.h"
#include "calibration/time_offsets.h"

namespace {

constexpr std::size_t kEvents = 1000000;

struct Channels {
  std::array<std::vector<std::int32_t>, 3> mag, centroid, norm, acc;
  std::vector<std::int32_t> vecsum, smooth, diff;
  Channels() {
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int32_t> u(-3000, 3000);
    for (int k = 0; k < 3; ++k) {
      for (auto* v : {&mag[k], &centroid[k], &norm[k], &acc[k]}) v->resize(kEvents);
      for (auto& v : mag[k]) v = u(rng);
      for (auto& v : acc[k]) v = u(rng);
    }
    for (auto* v : {&vecsum, &smooth, &diff}) v->resize(kEvents);
  }
  trevant::OffsetChannels pass() {
    trevant::OffsetChannels c;
    for (std::size_t k = 0; k < 3; ++k) {
      c.mag[k] = mag[k];
      c.norm_source[k] = mag[k];
      c.offsets[k] = c.norm_offsets[k] = 120.0 * static_cast<double>(k) - 80;
      c.centroid[k] = centroid[k];
      c.norm[k] = norm[k];
    }
    c.vecsum = vecsum;
    return c;
  }
};

void BM_OffsetArithmeticOnePass(benchmark::State& state) {
  Channels ch;
  for (auto _ : state) {
    trevant::offset_channels(ch.pass());
    trevant::vecsum_smooth_and_diff(ch.vecsum, 20, ch.smooth, ch.diff);
    for (auto& a : ch.acc) trevant::scale_channel(a, 1.0001);
    benchmark::DoNotOptimize(ch.diff.data());
  }
}
BENCHMARK(BM_OffsetArithmeticOnePass)->Unit(benchmark::kMillisecond);

void BM_OffsetArithmeticPerEvent(benchmark::State& state) {
  Channels ch;
  for (auto _ : state) {
    trevant::offset_channels_per_event(ch.pass());
    trevant::running_mean_integer(ch.vecsum, 20, trevant::WindowSums::Resummed, ch.smooth);
    for (std::size_t i = 0; i < kEvents; ++i) ch.diff[i] = std::abs(ch.vecsum[i] - ch.smooth[i]);
    for (auto& a : ch.acc)
      for (auto& v : a) v = static_cast<std::int32_t>(v / 4096.0 * 1.0001 * 4096.0);
    benchmark::DoNotOptimize(ch.diff.data());
  }
}
BENCHMARK(BM_OffsetArithmeticPerEvent)->Unit(benchmark::kMillisecond);

// 100,000,000 events: 25 a second for 4,000,000 seconds (46 days).
trevant::TimeTable steady_table_of_46_days() {
  trevant::TimeTableBuilder b;
  trevant::TableTime t{1, 0, 0, 0, 3, 2020};
  for (std::int64_t s = 0; s < 4000000; ++s) {
    b.append(t, 25);
    trevant::advance_time(t, 1);
  }
  return b.finish();
}

void BM_TimeOffsetOfATable(benchmark::State& state) {
  const trevant::TimeTable table = steady_table_of_46_days();
  trevant::TimeShift sh;
  sh.seconds = -5400;
  for (auto _ : state) benchmark::DoNotOptimize(trevant::shift_time_table(table, sh).events());
}
BENCHMARK(BM_TimeOffsetOfATable)->Unit(benchmark::kMillisecond);

// The time set at the white line to the millisecond: every event's milliseconds are read from its
// place within its second to find the events that borrow a second.
void BM_TimeSetToTheMillisecondOfATable(benchmark::State& state) {
  const trevant::TimeTable table = steady_table_of_46_days();
  trevant::TimeShift sh;
  sh.seconds = -5400;
  sh.milliseconds = 480;
  for (auto _ : state) benchmark::DoNotOptimize(trevant::shift_time_table(table, sh).events());
}
BENCHMARK(BM_TimeSetToTheMillisecondOfATable)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The channel kernel alone, both forms.
void BM_OffsetChannelsOnly(benchmark::State& state) {
  Channels ch;
  const bool one_pass = state.range(0) == 1;
  for (auto _ : state) {
    (one_pass ? trevant::offset_channels : trevant::offset_channels_per_event)(ch.pass());
    benchmark::DoNotOptimize(ch.norm[0].data());
  }
}
BENCHMARK(BM_OffsetChannelsOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}  // namespace
