#include "input/sector_interpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/channels.h"
#include "input/sensors.h"

namespace trevant {

namespace {

inline void fill(std::int32_t* x, std::int64_t n, std::int64_t a, std::int64_t a2, int m_last, double d) {
  if (a < 0 || a2 >= n || a + m_last >= n) return;
  const std::int64_t xa = x[a];
  const double step = static_cast<double>(static_cast<std::int64_t>(x[a2]) - xa) / -d;
  // |step * m| stays below 2^33, so the conversion to int64 is exact truncation toward zero.
  for (int m = 1; m <= m_last; ++m) x[a + m] = to_channel_value(xa - static_cast<std::int64_t>(step * m));
}

}  // namespace

void fill_gap(std::int32_t* x, std::int64_t n, std::int64_t a, std::int64_t a2, int m_last, double d) {
  fill(x, n, a, a2, m_last, d);
}

namespace {

std::int32_t* ch(DataStore& s, int c) { return s.channel(c).data(); }

// Events [from, to] take the value of event `src`, when all lie inside the split.
void edge(std::int32_t* x, std::int64_t n, std::int64_t from, std::int64_t to, std::int64_t src) {
  if (from < 0 || src < 0 || src >= n) return;
  to = std::min(to, n - 1);
  for (std::int64_t i = from; i <= to; ++i) x[i] = x[src];
}

void copy_to_raw(DataStore& s, std::int64_t from, std::int64_t count) {
  const std::int64_t n = s.target_events;
  if (from >= n) return;
  count = std::min(count, n - from);
  for (int k = 0; k < 3; ++k)
    std::memcpy(ch(s, CH_MAG_RAW_X + k) + from, ch(s, CH_MAG_X + k) + from,
                static_cast<std::size_t>(count) * sizeof(std::int32_t));
}

// Gaps of one sector, counted from the sector's first magnetometer reading v: anchors at
// v + from, v + from + step, ... up to v + to, each gap filled from anchor a towards a + reach
// over events a + 1 ... a + m_last with divisor d. A run with `room` above 0 is filled only
// while v < T - room.
struct GapRun {
  int from, to, step, reach, m_last;
  double d;
  int room;
};

// Channels that share one reading rate: `edge` events at each end of the split take the nearest
// reading, then the runs fill each sector in order.
struct SlowGroup {
  std::array<int, 4> channels;
  int channel_count;
  int edge;
  std::array<GapRun, 3> runs;
  int run_count;
};

struct SectorGeometry {
  int samples;  // per sector
  int origin;   // the first magnetometer reading of a sector
  std::array<SlowGroup, 2> groups;
  int group_count;
};

constexpr SectorGeometry kGeometry54 = {
    54, 3,
    {{{{CH_MAG_X, CH_MAG_Y, CH_MAG_Z}, 3, 3, {{{3, 47, 4, 4, 3, 5, 0}, {51, 51, 1, 6, 6, 7, 55}}}, 2},
      {{CH_TEMPERATURE, CH_PRESSURE}, 2, 7, {{{7, 39, 8, 8, 8, 9, 0}, {47, 47, 1, 14, 13, 14, 55}}}, 2}}},
    2};
// The last magnetometer and bend reading of a 52-sample sector is 8 events before the next.
constexpr SectorGeometry kGeometry52 = {
    52, 3,
    {{{{CH_MAG_X, CH_MAG_Y, CH_MAG_Z, CH_ANALOGUE},
       4, 3, {{{3, 43, 4, 4, 3, 5, 0}, {47, 47, 1, 8, 3, 9, 0}, {47, 47, 1, 8, 7, 9, 53}}}, 3},
      {{CH_TEMPERATURE, CH_PRESSURE}, 2, 7, {{{7, 39, 8, 8, 8, 9, 0}, {47, 47, 1, 14, 13, 14, 53}}}, 2}}},
    2};
constexpr SectorGeometry kGeometry47Sau = {
    47, 0, {{{{CH_MAG_X, CH_MAG_Y, CH_MAG_Z}, 3, 3, {{{0, 40, 4, 4, 3, 5, 0}}}, 1}}}, 1};

// Each channel is filled on its own, sector after sector, so every channel is one sequential
// stream. The raw copies of a sector are taken after its fills; no later sector writes below the
// next sector's first anchor, so copying the sectors' events once at the end gives the same
// values.
void interpolate_sectors(DataStore& s, const SectorGeometry& g) {
  if (!s.split_ready()) return;
  const std::int64_t T = s.target_events;
  for (int k = 0; k < g.group_count; ++k) {
    const SlowGroup& grp = g.groups[static_cast<std::size_t>(k)];
    for (int i = 0; i < grp.channel_count; ++i) {
      std::int32_t* x = ch(s, grp.channels[static_cast<std::size_t>(i)]);
      edge(x, T, 0, grp.edge - 1, grp.edge);
      edge(x, T, T - grp.edge, T - 1, T - grp.edge - 1);
      for (std::int64_t v = g.origin; v < T - 50; v += g.samples) {
        for (int r = 0; r < grp.run_count; ++r) {
          const GapRun& run = grp.runs[static_cast<std::size_t>(r)];
          if (run.room > 0 && v >= T - run.room) continue;
          for (std::int64_t a = v + run.from; a <= v + run.to; a += run.step) fill(x, T, a, a + run.reach, run.m_last, run.d);
        }
      }
    }
  }
  std::int64_t sectors_end = 0;
  for (std::int64_t v = g.origin; v < T - 50; v += g.samples) sectors_end = v - g.origin + g.samples;
  copy_to_raw(s, 0, sectors_end);
}

}  // namespace

void interpolate_mag_data_by_54_per_sector(DataStore& s) { interpolate_sectors(s, kGeometry54); }

void interpolate_mag_data_by_52_per_sector(DataStore& s) { interpolate_sectors(s, kGeometry52); }

void interpolate_mag_data_by_47_per_sector_sau(DataStore& s) { interpolate_sectors(s, kGeometry47Sau); }

void interpolate_mag_data_by_30_per_sector_brs(DataStore& s) {
  if (!s.split_ready()) return;
  const std::int64_t T = s.target_events;
  for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z}) {
    std::int32_t* x = ch(s, c);
    edge(x, T, T - 6, T - 2, T - 7);
    for (std::int64_t v = 0; v < T - 13; v += 6) fill(x, T, v, v + 6, 5, 6);
  }
}

}  // namespace trevant
