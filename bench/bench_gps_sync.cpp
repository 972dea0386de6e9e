// GPS sync and terrain, in one run: the split sync of 10,000,000 events at 25 Hz with 100,000
// fixes against a plain pass writing the same 10 channels (goal <= 3x); the mean-velocity
// smoothing at w = 10,000 against re-summing each window (goal >= 100x faster); the mesh of a
// 1001 x 1001 grid at sub-sample 1 against filling its arrays with constants (goal <= 3x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gps/gps_sync.h"
#include "gps/gps_track.h"

namespace trevant {
namespace {

constexpr std::int64_t kEvents = 10000000;
constexpr std::int64_t kFixes = 100000;

struct SyncData {
  std::vector<std::int32_t> day, month, year, sod;
  std::vector<std::vector<std::int32_t>> out = std::vector<std::vector<std::int32_t>>(10);
  FixTable table;
  SyncData() : day(kEvents), month(kEvents, 5), year(kEvents, 2019), sod(kEvents) {
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const GpsStamp s = advance_stamp({2019, 5, 1, 3600}, i / 25);
      day[static_cast<std::size_t>(i)] = s.day;
      sod[static_cast<std::size_t>(i)] = s.second;
    }
    for (auto& c : out) c.assign(kEvents, 0);
    allocate_gps_arrays_memory(table, kFixes, 1, nullptr);
    table.GPS_coords = kFixes;
    for (std::int64_t k = 0; k < kFixes; ++k) {
      const GpsStamp s = advance_stamp({2019, 5, 1, 3600}, 3 * k);  // a fix every 3 s
      double* f = &table.gps_long_lat_height[static_cast<std::size_t>(6 * k)];
      f[0] = -3.0 + k * 1e-5;
      f[1] = 51.0 + k * 1e-5;
      f[2] = 10;
      f[3] = s.day;
      f[4] = s.month;
      f[5] = s.year;
      table.gps_accum_time[static_cast<std::size_t>(k)] = s.second;
    }
    rebuild_gps_table(table);
  }
  GpsSyncChannels channels() {
    return {day, month, year, sod, out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7], out[8], out[9]};
  }
};

SyncData& sync_data() {
  static SyncData d;
  return d;
}

void BM_SyncGpsChannels(benchmark::State& state) {
  SyncData& d = sync_data();
  for (auto _ : state) {
    const GpsSyncResult r = sync_gps_channels(d.table, d.channels(), 0, kEvents);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SyncGpsChannels)->Unit(benchmark::kMillisecond);

// Reads the four time channels and writes ten, as the sync does, with no fix search.
void BM_PlainPassTenChannels(benchmark::State& state) {
  SyncData& d = sync_data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(kEvents); ++i) {
      const std::int32_t v = d.day[i] + d.month[i] + d.year[i] + d.sod[i];
      for (auto& c : d.out) c[i] = v;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainPassTenChannels)->Unit(benchmark::kMillisecond);

constexpr int kSmoothEvents = 1000000;
constexpr int kWindow = 10000;

std::vector<std::int32_t>& raw_velocity() {
  static std::vector<std::int32_t> raw = [] {
    std::vector<std::int32_t> r(kSmoothEvents);
    for (int i = 0; i < kSmoothEvents; ++i) r[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919) % 40000);
    return r;
  }();
  return raw;
}

void BM_SmoothGpsVelSliding(benchmark::State& state) {
  std::vector<std::int32_t> mean(kSmoothEvents);
  for (auto _ : state) {
    smooth_gps_vel(raw_velocity(), kWindow, mean);
    benchmark::DoNotOptimize(mean.data());
  }
}
BENCHMARK(BM_SmoothGpsVelSliding)->Unit(benchmark::kMillisecond);

void BM_SmoothGpsVelReSummed(benchmark::State& state) {
  const auto& raw = raw_velocity();
  std::vector<std::int32_t> mean(kSmoothEvents);
  const int h = kWindow / 2;
  for (auto _ : state) {
    for (int i = h; i < kSmoothEvents - h; ++i) {
      std::int64_t s = 0;
      for (int k = i - h; k < i + h; ++k) s += raw[static_cast<std::size_t>(k)];
      mean[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(s / kWindow);
    }
    benchmark::DoNotOptimize(mean.data());
  }
}
BENCHMARK(BM_SmoothGpsVelReSummed)->Unit(benchmark::kMillisecond)->Iterations(1);

ElevationGrid& grid() {
  static ElevationGrid g = [] {
    ElevationGrid e;
    e.elevation_lat_points = e.elevation_long_points = 1001;
    e.elevation_data.resize(1001 * 1001);
    for (std::size_t i = 0; i < e.elevation_data.size(); ++i) e.elevation_data[i] = static_cast<double>(i % 977);
    e.elevation_data_min_value = 0;
    e.elevation_data_max_value = 976;
    return e;
  }();
  return g;
}

void BM_ElevationMesh(benchmark::State& state) {
  for (auto _ : state) {
    ElevationMesh m = create_elevation_matrix(grid(), 1, 51, 52);
    benchmark::DoNotOptimize(m.elev_vertices.data());
  }
}
BENCHMARK(BM_ElevationMesh)->Unit(benchmark::kMillisecond);

void BM_MeshArraysFilledWithConstants(benchmark::State& state) {
  const std::size_t cells = 1000 * 1000;
  for (auto _ : state) {
    std::vector<double> v, c;
    v.reserve(18 * cells);
    c.reserve(24 * cells);
    const double vert[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double col[24] = {};
    for (std::size_t k = 0; k < cells; ++k) {
      v.insert(v.end(), vert, vert + 18);
      c.insert(c.end(), col, col + 24);
    }
    benchmark::DoNotOptimize(v.data());
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_MeshArraysFilledWithConstants)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant

BENCHMARK_MAIN();
