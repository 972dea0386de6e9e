/*
 * Decodes and analyses three small-card file types: .cap and .cat files of fixed records (three
 * signed 24-bit accelerations plus one pressure or temperature value), and .brs files of blocks
 * whose samples carry acceleration, with magnetometer readings at set samples and a battery word
 * per block. The analysers size the file, or walk the .brs blocks to count events and rebuild a
 * time per sample, then fill the input form. install_small_cards registers them as branches of the
 * App. The translate functions write one sector or block at store.ctr_1000000 and advance the
 * counter even when the split is not ready, so sectors must be passed in file order.
 */
#include "input/small_cards.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/dates.h"
#include "bookmarks/bookmark_state.h"
#include "input/input_ops.h"
#include "input/sensors.h"

namespace trevant {
namespace {

inline std::int32_t le24_signed(const std::uint8_t* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16;
  // Shifting left then right sign-extends bit 23: bytes FF FF FF give -1, and 00 00 80 give
  // -8388608.
  return static_cast<std::int32_t>(u << 8) >> 8;
}
inline std::uint32_t le24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16;
}
inline std::int32_t le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// Zero, NaN and infinite scales fall back to 9.81.
double usable_scale(double k) { return k != 0 && std::isfinite(k) ? k : 9.81; }

// The records of a .cap or .cat sector; `last` writes the fourth value of a record.
template <class Last>
int cap_cat_sector(const std::uint8_t* s, std::size_t valid, double scale, DataStore& store, Last&& last) {
  // A short final sector yields only the whole records inside its valid bytes.
  const int n = static_cast<int>(std::min<std::size_t>(kCapRecordsPerSector, valid / kCapRecordBytes));
  const std::int64_t ctr = store.ctr_1000000;
  // A raw count of 32768 becomes 4096 / scale: 417 after truncation when the scale is 9.81.
  const double k = std::ldexp(1.0, -15) / usable_scale(scale) * 4096.0;
  if (store.split_ready()) {
    auto ax = store.channel(CH_ACC_X), ay = store.channel(CH_ACC_Y), az = store.channel(CH_ACC_Z);
    auto rx = store.channel(CH_ACC_RAW_X), ry = store.channel(CH_ACC_RAW_Y), rz = store.channel(CH_ACC_RAW_Z);
    for (int r = 0; r < n; ++r) {
      const std::int64_t e = ctr + r;
      // Records outside the split are skipped, but they still advance the counter by n below.
      if (e < 0 || e >= store.target_events) continue;
      const auto u = static_cast<std::size_t>(e);
      const std::uint8_t* rec = s + r * kCapRecordBytes;
      rx[u] = ax[u] = to_channel_value(le24_signed(rec) * k);
      ry[u] = ay[u] = to_channel_value(le24_signed(rec + 3) * k);
      rz[u] = az[u] = to_channel_value(le24_signed(rec + 6) * k);
      last(u, rec + 9);
    }
  }
  store.ctr_1000000 = ctr + n;
  return n;
}

constexpr int kBrsMagAfter[5] = {0, 6, 12, 18, 24};

}  // namespace

int translate_a_record_acc_pressure_bin_method(const std::uint8_t* sector, std::size_t valid, double scale,
                                               DataStore& store) {
  std::span<std::int32_t> p;
  if (store.split_ready()) p = store.channel(CH_PRESSURE);
  // The span stays empty when the split is not ready; the callback then never runs, so it is never
  // indexed.
  return cap_cat_sector(sector, valid, scale, store, [&](std::size_t u, const std::uint8_t* b) {
    p[u] = to_channel_value(static_cast<double>(le24(b)) / 1000.0 * 100000.0);
  });
}

int translate_a_record_acc_temperature_bin_method(const std::uint8_t* sector, std::size_t valid, double scale,
                                                  DataStore& store) {
  std::span<std::int32_t> t;
  if (store.split_ready()) t = store.channel(CH_TEMPERATURE);
  return cap_cat_sector(sector, valid, scale, store, [&](std::size_t u, const std::uint8_t* b) {
    // Thousandths of a degree become hundredths: 21500 gives 2150.
    t[u] = to_channel_value(static_cast<double>(le24_signed(b)) / 1000.0 * 100.0);
  });
}

int brs_sample_offset(int j) {
  int blocks = 0;
  for (const int m : kBrsMagAfter)
    if (m < j) ++blocks;
  // Each block starts with 2 bytes, each sample takes 7, and each magnetometer reading before
  // sample j adds 6. For j = 7 the readings after samples 0 and 6 count: 2 + 49 + 12 = 63.
  return 2 + 7 * j + 6 * blocks;
}

void translate_a_record_brs_file_method(const std::uint8_t* b, double g, DataStore& store) {
  const std::int64_t ctr = store.ctr_1000000;
  // The counter moves before the split test, so a block that is skipped still takes its place.
  store.ctr_1000000 = ctr + kBrsSamplesPerBlock;
  if (!store.split_ready()) return;
  // One battery value from bytes 242 and 243 serves every sample of the block.
  const std::int32_t battery = to_channel_value(sector_word(b[242], b[243]) * 0.60606);
  const auto in = [&](std::int64_t e) { return e >= 0 && e < store.target_events; };
  // Each written channel's span taken once a block, as the sector decoders above do.
  std::span<std::int32_t> acc[3], raw[3], mag[3], mag_raw[3];
  for (int k = 0; k < 3; ++k) {
    acc[k] = store.channel(CH_ACC_X + k);
    raw[k] = store.channel(CH_ACC_RAW_X + k);
    mag[k] = store.channel(CH_MAG_X + k);
    mag_raw[k] = store.channel(CH_MAG_RAW_X + k);
  }
  const auto battery_channel = store.channel(CH_BATTERY);
  // Sample 0 is in kBrsMagAfter, so these zeros are replaced before any sample stores them.
  std::int32_t held[3] = {0, 0, 0};
  for (int j = 0; j < kBrsSamplesPerBlock; ++j) {
    const int o = brs_sample_offset(j);
    const bool mag_block = std::find(std::begin(kBrsMagAfter), std::end(kBrsMagAfter), j) != std::end(kBrsMagAfter);
    if (mag_block)
      for (int k = 0; k < 3; ++k) held[k] = to_channel_value(le16(b + o + 7 + 2 * k) / 2200.0 * 4096.0);
    const std::int64_t e = ctr + j;
    if (!in(e)) continue;
    const auto u = static_cast<std::size_t>(e);
    for (int k = 0; k < 3; ++k) {
      acc[k][u] = raw[k][u] = to_channel_value(le16(b + o + 2 * k) * g * 4096.0);
      // A magnetometer block holds for the sample it follows and the five after it.
      mag[k][u] = mag_raw[k][u] = held[k];
    }
    battery_channel[u] = battery;
  }
}

std::int64_t cap_cat_events(std::uint64_t bytes) {
  const std::uint64_t sectors = bytes / 512, rest = bytes % 512;
  // Whole 512-byte sectors give kCapRecordsPerSector events each, and the remainder gives its
  // whole records, capped at the same count.
  return static_cast<std::int64_t>(sectors * kCapRecordsPerSector +
                                   std::min<std::uint64_t>(kCapRecordsPerSector, rest / kCapRecordBytes));
}

BrsAnalysis analyse_brs_file(const std::filesystem::path& path) {
  BrsAnalysis a;
  std::ifstream in(path, std::ios::binary);
  std::uint8_t h[kBrsBlockBytes];
  if (!in || !in.read(reinterpret_cast<char*>(h), kBrsBlockBytes)) {
    a.failure = "the file is shorter than its header block";
    return a;
  }
  static constexpr double kRanges[4] = {0.000061, 0.000732, 0.000122, 0.000244};
  static constexpr const char* kFrequencies[4] = {"10", "20", "40", "80"};
  // Header bytes of 4 or more leave the range and frequency fields as they stand.
  if (h[0] < 4) a.g_range_coeff = kRanges[h[0]];
  if (h[1] < 4) a.frequency = kFrequencies[h[1]];
  const int hour = h[5], minute = h[6], second = h[7], day = h[8], month = h[9], year = h[10] + 2000;
  if (hour > 23 || minute > 59 || second > 59 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(month, year)) {
    a.failure = "its header holds no valid start time";
    return a;
  }
  TableTime held{day, hour, minute, second, month, year};
  std::uint8_t b[kBrsBlockBytes];
  // The walk stops at a short read or at a block whose first byte is not '9'.
  while (in.read(reinterpret_cast<char*>(b), kBrsBlockBytes) && b[0] == '9') {
    ++a.blocks;
    for (int j = 0; j < kBrsSamplesPerBlock; ++j) {
      const int tb = b[brs_sample_offset(j) + 6];
      // A second lower than the held one counts as exactly one minute passed: 58 followed by 2
      // adds one minute and holds second 2. The carry runs through hour, day, month and year.
      if (tb < held.second) {
        if (++held.minute == 60) {
          held.minute = 0;
          if (++held.hour == 24) {
            held.hour = 0;
            if (++held.day > days_in_month(held.month, held.year)) {
              held.day = 1;
              if (++held.month == 13) {
                held.month = 1;
                ++held.year;
              }
            }
          }
        }
      }
      held.second = tb;
      a.times.append(held);
    }
  }
  a.events = a.blocks * kBrsSamplesPerBlock;
  return a;
}

namespace {

AnalysisOutcome analyse_cap_cat(App& app) {
  InputState& io = app.io;
  std::error_code ec;
  const std::uint64_t bytes = std::filesystem::file_size(io.textBox2.text(), ec);
  if (ec) {
    app.dialogs.message(kUnableToRead);
    return AnalysisOutcome::Failed;
  }
  const std::int64_t events = cap_cat_events(bytes);
  // A file too small to hold one record reports no data.
  if (events <= 0) return AnalysisOutcome::NoData;
  io.textBox4.set_text(std::to_string(events));
  io.freq_det_val.set_text("50");
  io.scale_column_acc_tb.set_visible(true);
  io.label393.set_visible(true);
  return AnalysisOutcome::Analysed;
}

AnalysisOutcome analyse_brs(App& app) {
  InputState& io = app.io;
  BrsAnalysis a;
  try {
    a = analyse_brs_file(io.textBox2.text());
  } catch (const std::bad_alloc&) {
    app.dialogs.message(std::string(kLoadAllocationMessage) + "day_counter_info");
    return AnalysisOutcome::Failed;
  }
  if (!a.failure.empty()) {
    app.dialogs.message("That .brs file cannot be read: " + a.failure);
    return AnalysisOutcome::Failed;
  }
  if (a.events <= 0) return AnalysisOutcome::NoData;
  DataStore& st = app.store;
  // Without a valid range byte in the header, the form keeps its current g range.
  if (a.g_range_coeff > 0) io.g_range_coeff = a.g_range_coeff;
  if (a.frequency) io.freq_det_val.set_text(*a.frequency);
  io.textBox4.set_text(std::to_string(a.events));
  st.max_number_of_events = a.events;
  st.day_counter_info = a.times.finish();
  app.bookmarks.files.bookmark_show_data.set_enabled(false);
  return AnalysisOutcome::Analysed;
}

}  // namespace

void install_small_cards(App& app) {
  // The two branches are plain functions that act only on the App passed to them.
  app.io.branches.cap_cat = analyse_cap_cat;
  app.io.branches.brs = analyse_brs;
}

}  // namespace trevant
