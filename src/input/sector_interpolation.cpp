#include "input/sector_interpolation.h"

#include <algorithm>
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

// Each channel is filled on its own, block after block, so every channel is one sequential
// stream. The raw copies of a block are taken after its fills; no later block writes below the
// next block's first anchor, so copying the blocks' events once at the end gives the same values.

void interpolate_mag_data_by_54_per_sector(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z}) {
    std::int32_t* x = ch(s, c);
    edge(x, T, 0, 2, 3);
    edge(x, T, T - 3, T - 1, T - 4);
    for (std::int64_t b = 0; b + 3 < T - 50; b += 54) {
      const std::int64_t v = b + 3;
      for (std::int64_t a = v + 3; a <= v + 47; a += 4) fill(x, T, a, a + 4, 3, 5);
      if (v < T - 55) fill(x, T, v + 51, v + 57, 6, 7);
    }
  }
  for (int c : {CH_TEMPERATURE, CH_PRESSURE}) {
    std::int32_t* x = ch(s, c);
    edge(x, T, 0, 6, 7);
    edge(x, T, T - 7, T - 1, T - 8);
    for (std::int64_t b = 0; b + 3 < T - 50; b += 54) {
      const std::int64_t v = b + 3;
      for (std::int64_t a = v + 7; a <= v + 39; a += 8) fill(x, T, a, a + 8, 8, 9);
      if (v < T - 55) fill(x, T, v + 47, v + 61, 13, 14);
    }
  }
  std::int64_t blocks_end = 0;
  for (std::int64_t b = 0; b + 3 < T - 50; b += 54) blocks_end = b + 54;
  copy_to_raw(s, 0, blocks_end);
}

void interpolate_mag_data_by_52_per_sector(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z, CH_ANALOGUE}) {
    std::int32_t* x = ch(s, c);
    edge(x, T, 0, 2, 3);
    edge(x, T, T - 3, T - 1, T - 4);
    for (std::int64_t b = 0; b + 3 < T - 50; b += 52) {
      const std::int64_t v = b + 3;
      for (std::int64_t a = v + 3; a <= v + 43; a += 4) fill(x, T, a, a + 4, 3, 5);
      fill(x, T, v + 47, v + 55, 3, 9);
      if (v < T - 53) fill(x, T, v + 47, v + 55, 7, 9);
    }
  }
  for (int c : {CH_TEMPERATURE, CH_PRESSURE}) {
    std::int32_t* x = ch(s, c);
    edge(x, T, 0, 6, 7);
    edge(x, T, T - 7, T - 1, T - 8);
    for (std::int64_t b = 0; b + 3 < T - 50; b += 52) {
      const std::int64_t v = b + 3;
      for (std::int64_t a = v + 7; a <= v + 39; a += 8) fill(x, T, a, a + 8, 8, 9);
      if (v < T - 53) fill(x, T, v + 47, v + 61, 13, 14);
    }
  }
  std::int64_t blocks_end = 0;
  for (std::int64_t b = 0; b + 3 < T - 50; b += 52) blocks_end = b + 52;
  copy_to_raw(s, 0, blocks_end);
}

void interpolate_mag_data_by_47_per_sector_sau(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z}) {
    std::int32_t* x = ch(s, c);
    edge(x, T, 0, 2, 3);
    edge(x, T, T - 3, T - 1, T - 4);
    for (std::int64_t v = 0; v < T - 50; v += 47)
      for (std::int64_t a = v; a <= v + 40; a += 4) fill(x, T, a, a + 4, 3, 5);
  }
  std::int64_t blocks_end = 0;
  for (std::int64_t v = 0; v < T - 50; v += 47) blocks_end = v + 47;
  copy_to_raw(s, 0, blocks_end);
}

void interpolate_mag_data_by_30_per_sector_brs(DataStore& s) {
  if (!usable(s)) return;
  const std::int64_t T = s.target_events;
  for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z}) {
    std::int32_t* x = ch(s, c);
    edge(x, T, T - 6, T - 2, T - 7);
    for (std::int64_t v = 0; v < T - 13; v += 6) fill(x, T, v, v + 6, 5, 6);
  }
}

}  // namespace trevant
