#include "input/sector_interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/channels.h"
#include "input/sensors.h"

namespace trevant {

void fill_gap(std::int32_t* x, std::int64_t n, std::int64_t a, std::int64_t a2, int m_last, double d) {
  if (a < 0 || a2 >= n || a + m_last >= n) return;
  const double xa = x[a];
  const double step = (static_cast<double>(x[a2]) - xa) / -d;
  for (int m = 1; m <= m_last; ++m) x[a + m] = to_channel_value(xa - std::trunc(step * m));
}

namespace {

bool usable(const DataStore& s) {
  return s.target_events > 0 &&
         s.graph_data.size() >= static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(s.target_events);
}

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

}  // namespace

void interpolate_mag_data_by_54_per_sector(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  std::int32_t* mag[3] = {ch(s, CH_MAG_X), ch(s, CH_MAG_Y), ch(s, CH_MAG_Z)};
  std::int32_t* tp[2] = {ch(s, CH_TEMPERATURE), ch(s, CH_PRESSURE)};
  for (auto* x : mag) {
    edge(x, T, 0, 2, 3);
    edge(x, T, T - 3, T - 1, T - 4);
  }
  for (auto* x : tp) {
    edge(x, T, 0, 6, 7);
    edge(x, T, T - 7, T - 1, T - 8);
  }
  for (std::int64_t b = 0; b + 3 < T - 50; b += 54) {
    const std::int64_t v = b + 3;
    for (auto* x : mag) {
      for (std::int64_t a = v + 3; a <= v + 47; a += 4) fill_gap(x, T, a, a + 4, 3, 5);
      if (v < T - 55) fill_gap(x, T, v + 51, v + 57, 6, 7);
    }
    for (auto* x : tp) {
      for (std::int64_t a = v + 7; a <= v + 39; a += 8) fill_gap(x, T, a, a + 8, 8, 9);
      if (v < T - 55) fill_gap(x, T, v + 47, v + 61, 13, 14);
    }
    copy_to_raw(s, b, 54);
  }
}

void interpolate_mag_data_by_52_per_sector(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  std::int32_t* slow[4] = {ch(s, CH_MAG_X), ch(s, CH_MAG_Y), ch(s, CH_MAG_Z), ch(s, CH_ANALOGUE)};
  std::int32_t* tp[2] = {ch(s, CH_TEMPERATURE), ch(s, CH_PRESSURE)};
  for (auto* x : slow) {
    edge(x, T, 0, 2, 3);
    edge(x, T, T - 3, T - 1, T - 4);
  }
  for (auto* x : tp) {
    edge(x, T, 0, 6, 7);
    edge(x, T, T - 7, T - 1, T - 8);
  }
  for (std::int64_t b = 0; b + 3 < T - 50; b += 52) {
    const std::int64_t v = b + 3;
    for (auto* x : slow) {
      for (std::int64_t a = v + 3; a <= v + 43; a += 4) fill_gap(x, T, a, a + 4, 3, 5);
      fill_gap(x, T, v + 47, v + 55, 3, 9);
      if (v < T - 53) fill_gap(x, T, v + 47, v + 55, 7, 9);
    }
    for (auto* x : tp) {
      for (std::int64_t a = v + 7; a <= v + 39; a += 8) fill_gap(x, T, a, a + 8, 8, 9);
      if (v < T - 53) fill_gap(x, T, v + 47, v + 61, 13, 14);
    }
    copy_to_raw(s, b, 52);
  }
}

void interpolate_mag_data_by_47_per_sector_sau(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  std::int32_t* mag[3] = {ch(s, CH_MAG_X), ch(s, CH_MAG_Y), ch(s, CH_MAG_Z)};
  for (auto* x : mag) {
    edge(x, T, 0, 2, 3);
    edge(x, T, T - 3, T - 1, T - 4);
  }
  for (std::int64_t v = 0; v < T - 50; v += 47) {
    for (auto* x : mag)
      for (std::int64_t a = v; a <= v + 40; a += 4) fill_gap(x, T, a, a + 4, 3, 5);
    copy_to_raw(s, v, 47);
  }
}

void interpolate_mag_data_by_30_per_sector_brs(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  std::int32_t* mag[3] = {ch(s, CH_MAG_X), ch(s, CH_MAG_Y), ch(s, CH_MAG_Z)};
  for (auto* x : mag) edge(x, T, T - 6, T - 2, T - 7);
  for (std::int64_t v = 0; v < T - 13; v += 6)
    for (auto* x : mag) fill_gap(x, T, v, v + 6, 5, 6);
}

}  // namespace trevant
