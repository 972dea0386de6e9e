/*
 * Decodes generic per-sample records into the split's channel columns and gives each event its GPS
 * marks. translate_a_record_and_store walks the record's fields in a fixed order: acceleration,
 * fly wire (before or after the magnetometer), magnetometer, temperature and pressure or Keller,
 * then speed magnetometer or analogue. Each field's offset therefore depends on which flags are
 * set. The time bytes follow, then the GPS mark. GpsMarker and gps_marks_all_pairs both go through
 * marks_for, so they advance one GpsMarkCounter in the same way; the counter must be kept across
 * every event of a load. The battery and light helpers fill whole sectors' ranges of events from
 * the bytes left after a sector's records.
 */
#include "input/generic_records.h"

#include <algorithm>
#include <cmath>

#include "app/channels.h"
#include "input/card_header.h"
#include "input/sensors.h"

namespace trevant {
namespace {

// Little-endian signed word: bytes 0x34, 0x12 give 0x1234, and a set top bit gives a negative
// value through the int16 cast.
inline std::int32_t le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
// The two bytes in stored order go to sector_word; be16u below is the unsigned form, e.g. 0x01,
// 0x02 give 258.
inline std::int32_t be16(const std::uint8_t* p) { return sector_word(p[0], p[1]); }
inline std::uint16_t be16u(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

constexpr std::int32_t kFixPresent = 4095;
constexpr double kGpsScale = 4096000.0;

// The counter moves only when a hit falls in a new second, and never past the last fix. Trace with
// 3 fixes, counter 0, previous -1: a hit at second 100 moves the counter to 1 and reads fix 1.
// Another hit at 100 keeps it at 1, a hit at 200 moves it to 2, and a hit at 300 leaves it at 2.
GpsMark marks_for(bool hit, std::int32_t second, const GpsMarkFixes& fixes, GpsMarkCounter& c) {
  GpsMark m;
  if (hit) {
    m.present = kFixPresent;
    if (second != c.gps_timer_value_previous) {
      // The counter indexes the fix table: it never leaves it.
      if (c.gps_coord_counter + 1 < static_cast<std::int64_t>(fixes.size())) ++c.gps_coord_counter;
      c.gps_timer_value_previous = second;
    }
    const auto k = static_cast<std::size_t>(c.gps_coord_counter);
    // Guards an empty fix table, where counter 0 is no valid index.
    if (k < fixes.size()) {
      const double d = fixes.dist[k];
      const std::int32_t dt = fixes.time_diff[k];
      m.distance = to_channel_value(d * kGpsScale);
      m.time_diff = dt;
      // No time between the fixes gives no velocity (not an infinity).
      m.velocity = dt > 0 ? to_channel_value(d / dt * kGpsScale) : 0;
    }
  }
  // Set on every event, hit or not, so events between fixes carry the current fix number.
  m.fix_number = static_cast<std::int32_t>(c.gps_coord_counter);
  return m;
}

}  // namespace

// Only the first size() seconds are copied, because the three spans may differ in length. They are
// sorted and made unique for binary_search. fixes_ keeps the spans, so the arrays must outlive the
// marker.
GpsMarker::GpsMarker(const GpsMarkFixes& fixes) : fixes_(fixes) {
  sorted_.assign(fixes.second_of_day.begin(), fixes.second_of_day.begin() + static_cast<std::ptrdiff_t>(fixes.size()));
  std::sort(sorted_.begin(), sorted_.end());
  sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
}

bool GpsMarker::has_fix_at(std::int32_t second) const {
  // Consecutive events in the same second reuse the last answer without searching.
  if (!cached_valid_ || cached_second_ != second) {
    cached_second_ = second;
    cached_hit_ = std::binary_search(sorted_.begin(), sorted_.end(), second);
    cached_valid_ = true;
  }
  return cached_hit_;
}

GpsMark GpsMarker::mark(std::int32_t time_of_day, GpsMarkCounter& c) const {
  return marks_for(has_fix_at(time_of_day), time_of_day, fixes_, c);
}

// Compares each event with each fix, events times fixes in all. It gives the same marks as
// gps_marks_indexed for the same starting counter.
std::vector<GpsMark> gps_marks_all_pairs(std::span<const std::int32_t> time_of_day, const GpsMarkFixes& fixes,
                                         GpsMarkCounter& c) {
  std::vector<GpsMark> out;
  out.reserve(time_of_day.size());
  const std::size_t n = fixes.size();
  for (const std::int32_t t : time_of_day) {
    bool hit = false;
    for (std::size_t j = 0; j < n; ++j)
      if (fixes.second_of_day[j] == t) hit = true;
    out.push_back(marks_for(hit, t, fixes, c));
  }
  return out;
}

std::vector<GpsMark> gps_marks_indexed(std::span<const std::int32_t> time_of_day, const GpsMarkFixes& fixes,
                                       GpsMarkCounter& c) {
  // A new marker is built per call; only the counter `c` carries state between calls.
  const GpsMarker marker(fixes);
  std::vector<GpsMark> out;
  out.reserve(time_of_day.size());
  for (const std::int32_t t : time_of_day) out.push_back(marker.mark(t, c));
  return out;
}

void translate_a_record_and_store(const std::uint8_t* rec, const CardFormat& f, DecodeState& st, DataStore& store,
                                  std::int64_t e, const GpsMarker* gps, GpsMarkCounter* counter) {
  // Nothing is written, and channel_writes is not counted, for an event outside the split or an
  // unready store.
  if (e < 0 || e >= store.target_events || !store.split_ready()) return;
  const int bl = f.byte_length;
  const int toff = generic_time_offset(f);
  // A record must have room for the start byte and for the three time bytes at toff; otherwise it
  // is skipped whole.
  if (bl < 5 || toff + 3 > bl) return;
  ++store.channel_writes;
  std::int32_t* base = store.graph_data.data();
  const auto T = static_cast<std::size_t>(store.target_events);
  // Channel-major layout: channel c occupies c * T to c * T + T - 1, so with T = 1000, channel 2
  // at event 5 is index 2005.
  const auto put = [&](int c, std::int32_t v) { base[static_cast<std::size_t>(c) * T + static_cast<std::size_t>(e)] = v; };
  // Fields lie between the start marker and the time bytes; one that does not fit is not read.
  int p = 1;
  // The cursor advances even for a field that does not fit, so every later field is skipped as
  // well.
  const auto field = [&](int bytes) -> const std::uint8_t* {
    if (p + bytes > toff) {
      p += bytes;
      return nullptr;
    }
    const std::uint8_t* at = rec + p;
    p += bytes;
    return at;
  };
  const auto fly_wire = [&] {
    if (const std::uint8_t* b = field(12))
      for (int k = 0; k < 6; ++k) {
        put(CH_FLY1_ACC_X + k, be16(b + 2 * k));
        put(CH_FLY_COPY_X + k, be16(b + 2 * k));
      }
  };

  // Six bytes, three little-endian words. With issue3b the top 12 bits times g_range give g;
  // otherwise count / 256 gives g. Then g × 4096 gives the channel value, e.g. 256 without issue3b
  // is 1 g, giving 4096. Raw and working channels get the same value.
  if (f.acc) {
    if (const std::uint8_t* b = field(6)) {
      const int ch[3] = {CH_ACC_X, CH_ACC_Y, CH_ACC_Z}, raw[3] = {CH_ACC_RAW_X, CH_ACC_RAW_Y, CH_ACC_RAW_Z};
      for (int k = 0; k < 3; ++k) {
        const std::int32_t w = le16(b + 2 * k);
        const double g = f.issue3b ? static_cast<double>(w >> 4) * st.g_range(f) : static_cast<double>(w) / 256.0;
        const std::int32_t v = to_channel_value(g * 4096.0);
        put(raw[k], v);
        put(ch[k], v);
      }
    }
  }
  // fire_wire_tp places the 12 fly-wire bytes before the magnetometer; otherwise they follow it
  // (below).
  if (f.fly_wire_loaded && f.fire_wire_tp) fly_wire();
  if (f.mag) {
    if (const std::uint8_t* b = field(6)) {
      // Stored X, Z, Y.
      const double div_x = f.issue3b ? 1100.0 : 1370.0, div_z = f.issue3b ? 980.0 : 1370.0;
      const double gx = be16(b) / div_x, gz = be16(b + 2) / div_z, gy = be16(b + 4) / div_x;
      const std::int32_t x = to_channel_value(gx * 4096.0), y = to_channel_value(gy * 4096.0),
                         z = to_channel_value(gz * 4096.0);
      put(CH_MAG_X, x);
      put(CH_MAG_Y, y);
      put(CH_MAG_Z, z);
      put(CH_MAG_RAW_X, x);
      put(CH_MAG_RAW_Y, y);
      put(CH_MAG_RAW_Z, z);
      // The vector sum uses the unrounded scaled values.
      put(CH_MAG_VECSUM, to_channel_value(std::sqrt(gx * gx + gy * gy + gz * gz) * 4096.0));
    }
  }
  if (f.fly_wire_loaded && !f.fire_wire_tp) fly_wire();
  // Temperature (2 bytes) comes before pressure (4 bytes), each read only when its flag is set.
  if (!f.keller) {
    const std::uint8_t* t = f.tmp ? field(2) : nullptr;
    const std::uint8_t* pr = f.prs ? field(4) : nullptr;
    if (f.calc_pressure_on_load) {
      // BMP085: UT in the temperature field, UP in the first word of the pressure field.
      std::int32_t temperature = 0, pressure = 0;
      // Without a temperature field or good factory values, the fields present are written as 0.
      if (t && f.pressure_factory_values_good) {
        const Bmp085Constants c = bmp085_constants(f);
        if (const auto b5 = bmp085_b5(c, be16u(t))) {
          temperature = to_channel_value(bmp085_temperature_tenths(*b5) * 10);
          if (pr) {
            if (const auto pa = bmp085_pressure_pa(c, *b5, be16u(pr))) pressure = to_channel_value(*pa * 1000);
            else ++st.pressure_readings_rejected;
          }
        } else {
          // A failed B5 means the constants are marked bad and the reading is counted as rejected;
          // pressure stays 0.
          st.pressure_constants_bad = true;
          ++st.pressure_readings_rejected;
        }
      }
      if (t) put(CH_TEMPERATURE, temperature);
      if (pr) put(CH_PRESSURE, pressure);
    } else {
      if (t) put(CH_TEMPERATURE, be16(t) * 10);
      // The first byte of the pressure field is skipped; bytes 1 to 3 form the 24-bit value.
      if (pr)
        put(CH_PRESSURE, to_channel_value(static_cast<std::int64_t>(be24(pr + 1)) * 1000));
    }
  } else if (const std::uint8_t* b = field(f.mag_speed_sensor ? 4 : 6)) {
    put(CH_TEMPERATURE, keller_temperature_channel(be16u(b + 2)));
    put(CH_PRESSURE, to_channel_value(keller_pressure_count(b[0], b[1], st.keller_sensor_range) * 100));
  }
  if (f.mag_speed_sensor) {
    if (const std::uint8_t* b = field(6)) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) {
        // Each count becomes count × 10 / 4096, then is scaled by 4096 again, e.g. a count of 4096
        // gives 10, then 40960.
        const double v = be16(b + 2 * k) * 10.0 / 4096.0;
        put(CH_SPEED_MAG_X + k, to_channel_value(v * 4096.0));
        sum += v * v;
      }
      put(CH_SPEED_MAG_SUM, to_channel_value(std::sqrt(sum) * 4096.0));
    }
  } else if (f.anlg) {
    if (const std::uint8_t* b = field(2)) {
      // With f60 the word is the battery level and analogue is written as 0.
      if (f.f60) {
        put(CH_BATTERY, be16(b));
        put(CH_ANALOGUE, 0);
      } else {
        put(CH_ANALOGUE, be16(b));
      }
    }
  }
  // Seconds, minutes and hours follow in that order: 5, 30, 12 gives (12 × 60 + 30) × 60 + 5 =
  // 45005.
  const int sec = rec[toff], minute = rec[toff + 1], hour = rec[toff + 2];
  const std::int32_t tod = (hour * 60 + minute) * 60 + sec;
  put(CH_SECOND, sec);
  put(CH_MINUTE, minute);
  put(CH_HOUR, hour);
  put(CH_TIME_OF_DAY, tod);

  GpsMark m;
  // With a counter but no marker only the fix number is set; with neither, every mark is 0.
  // CH_GPS_MARK is always written as 0.
  if (gps && counter) m = gps->mark(tod, *counter);
  else if (counter) m.fix_number = static_cast<std::int32_t>(counter->gps_coord_counter);
  put(CH_GPS_FIX_PRESENT, m.present);
  put(CH_GPS_FIX_NUMBER, m.fix_number);
  put(CH_GPS_DISTANCE, m.distance);
  put(CH_GPS_TIME_DIFF, m.time_diff);
  put(CH_GPS_VELOCITY, m.velocity);
  put(CH_GPS_MARK, 0);
}

// In each entry, records × length + remainder is 512, e.g. 20 × 25 + 12 and 39 × 13 + 5. Length 27
// has a layout only with the speed magnetometer.
std::optional<BatteryLightLayout> battery_light_layout(const CardFormat& f) {
  if (!f.issue3b) return std::nullopt;
  switch (f.byte_length) {
    case 25: return BatteryLightLayout{20, 12, 8, 10, false};
    case 19: return BatteryLightLayout{26, 18, 14, 16, false};
    case 13: return BatteryLightLayout{39, 5, 0, 2, false};
    case 17: return BatteryLightLayout{30, 2, 0, 1, true};
    case 27:
      if (f.mag_speed_sensor) return BatteryLightLayout{18, 26, 22, 24, false};
      return std::nullopt;
    default: return std::nullopt;
  }
}

void get_and_store_light_battery_levels(std::span<const std::uint8_t> remainder, const CardFormat& f,
                                        DataStore& store, std::int64_t last) {
  const auto layout = battery_light_layout(f);
  if (!layout || !store.split_ready()) return;
  const int rps = layout->records_per_sector;
  // last ≥ rps - 1 keeps the first event at 0 or above.
  if (last < rps - 1 || last >= store.target_events - 1) return;
  std::int32_t battery = 0, light = 0;
  if (layout->bytes_times_16) {
    if (remainder.size() < 2) return;
    battery = remainder[0] * 16;
    light = remainder[1] * 16;
  } else {
    // In every entry light_at lies after battery_at, so checking for light_at + 2 bytes covers
    // both words.
    if (remainder.size() < static_cast<std::size_t>(layout->light_at + 2)) return;
    battery = be16(remainder.data() + layout->battery_at);
    light = be16(remainder.data() + layout->light_at);
  }
  auto b = store.channel(CH_BATTERY), l = store.channel(CH_LIGHT);
  // The sector's events run inclusive, e.g. rps 20 and last 39 give events 20 to 39.
  const auto from = static_cast<std::size_t>(last - rps + 1), to = static_cast<std::size_t>(last) + 1;
  std::fill(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to), battery);
  std::fill(l.begin() + static_cast<std::ptrdiff_t>(from), l.begin() + static_cast<std::ptrdiff_t>(to), light);
}

void clear_battery_and_light_channels(DataStore& store) {
  if (!store.split_ready()) return;
  store.clear_channel(CH_BATTERY);
  store.clear_channel(CH_LIGHT);
}

void clear_save_and_bookmark_markers(DataStore& store) {
  if (!store.split_ready()) return;
  store.clear_channel(CH_SAVE_MARKER);
  store.clear_channel(CH_BOOKMARK_NUMBER);
  store.clear_channel(CH_BOOKMARKS);
}

}  // namespace trevant
