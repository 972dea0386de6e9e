// The load-time corrections a side file replays on a split of 1,000,000 events, on this build:
// the file read, the pressure offset and its smoothed copy, the accelerometer offsets, the
// magnetometer offset channels with the field magnitude's smoothing, and the time offset of the
// whole file's table; by the kernels (Arg 1) against the per-event form (Arg 0). The goal for all
// of them together is under 150 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/pressure_ops.h"
#include "analysis/running_mean.h"
#include "app/time_table.h"
#include "calibration/mag_offsets.h"
#include "calibration/tdo_file.h"
#include "calibration/time_offsets.h"

namespace {

constexpr std::size_t kEvents = 1000000;

struct Split {
  std::array<std::vector<std::int32_t>, 3> mag, centroid, norm, acc_raw, acc;
  std::vector<std::int32_t> pressure, pressure_smooth, vecsum, smooth, diff;
  trevant::TimeTable table;
  Split() {
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::int32_t> u(-3000, 3000);
    for (std::size_t k = 0; k < 3; ++k) {
      for (auto* v : {&mag[k], &centroid[k], &norm[k], &acc_raw[k], &acc[k]}) v->resize(kEvents);
      for (auto& v : mag[k]) v = u(rng);
      for (auto& v : acc_raw[k]) v = u(rng);
    }
    for (auto* v : {&pressure, &pressure_smooth, &vecsum, &smooth, &diff}) v->resize(kEvents);
    for (auto& v : pressure) v = 100000000 + u(rng) * 100;
    trevant::TimeTableBuilder b;
    trevant::TableTime t{1, 10, 0, 0, 3, 2020};
    for (std::size_t s = 0; s < kEvents / 25; ++s) {
      b.append(t, 25);
      trevant::advance_time(t, 1);
    }
    table = b.finish();
  }
  trevant::OffsetChannels pass(const trevant::TdoRecord& r) {
    trevant::OffsetChannels c;
    for (std::size_t k = 0; k < 3; ++k) {
      c.mag[k] = mag[k];
      c.norm_source[k] = mag[k];
      c.offsets[k] = c.norm_offsets[k] = r.mag[k];
      c.centroid[k] = centroid[k];
      c.norm[k] = norm[k];
    }
    c.vecsum = vecsum;
    return c;
  }
};

trevant::TdoRecord stored() {
  trevant::TdoRecord r;
  r.acc = {0.05, -0.02, 0.125};
  r.mag = {120, -340, 55};
  r.hour = 1;
  r.minute = 2;
  r.second = 3;
  r.pressure_subtract = 0.25;
  r.full_mag_complete = true;
  for (std::int32_t e = 0; e < 50; ++e) r.full_mag.push_back({e * 20000, 0.01f, 0.02f, -0.01f});
  return r;
}

void BM_TdoLoadTimeCorrections(benchmark::State& state) {
  Split s;
  const bool kernels = state.range(0) == 1;
  const std::string text = trevant::format_tdo(stored());
  for (auto _ : state) {
    trevant::TdoRecord r;
    trevant::parse_tdo(text, r);
    // Pressure and its smoothed copy.
    if (kernels) {
      trevant::subtract_pressure(s.pressure, 0.0);  // the reload already subtracted it
      trevant::running_mean_integer(s.pressure, 7, trevant::WindowSums::Sliding, s.pressure_smooth);
    } else {
      for (auto& v : s.pressure) v = static_cast<std::int32_t>(std::trunc(v - 0.0 * 100000.0));
      trevant::running_mean_integer(s.pressure, 7, trevant::WindowSums::Resummed, s.pressure_smooth);
    }
    // Accelerometer offsets.
    for (std::size_t k = 0; k < 3; ++k) {
      const double off = r.acc[k] * 4096.0;
      const std::int32_t* raw = s.acc_raw[k].data();
      std::int32_t* out = s.acc[k].data();
      for (std::size_t i = 0; i < kEvents; ++i) out[i] = static_cast<std::int32_t>(static_cast<double>(raw[i]) - off);
    }
    // Magnetometer offsets.
    if (kernels) {
      trevant::offset_channels(s.pass(r));
      trevant::vecsum_smooth_and_diff(s.vecsum, 20, s.smooth, s.diff);
    } else {
      trevant::offset_channels_per_event(s.pass(r));
      trevant::running_mean_integer(s.vecsum, 20, trevant::WindowSums::Resummed, s.smooth);
      for (std::size_t i = 0; i < kEvents; ++i) s.diff[i] = std::abs(s.vecsum[i] - s.smooth[i]);
    }
    // The time offset added to every event.
    const std::int64_t seconds = (std::int64_t{r.hour} * 60 + r.minute) * 60 + r.second;
    if (kernels) {
      trevant::TimeShift sh;
      sh.seconds = seconds;
      benchmark::DoNotOptimize(trevant::shift_time_table(s.table, sh).events());
    } else {
      trevant::TimeTableBuilder b;
      for (std::int64_t i = 0; i < s.table.events(); ++i) b.append(trevant::shift_time(s.table.at(i), seconds));
      benchmark::DoNotOptimize(b.finish().events());
    }
    benchmark::DoNotOptimize(s.diff.data());
    benchmark::DoNotOptimize(s.pressure_smooth.data());
  }
}
BENCHMARK(BM_TdoLoadTimeCorrections)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TdoTextRoundTrip(benchmark::State& state) {
  const trevant::TdoRecord r = stored();
  for (auto _ : state) {
    trevant::TdoRecord back;
    trevant::parse_tdo(trevant::format_tdo(r), back);
    benchmark::DoNotOptimize(back.full_mag.data());
  }
}
BENCHMARK(BM_TdoTextRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
