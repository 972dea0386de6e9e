#include "input/sector_decoders.h"

#include <algorithm>
#include <cmath>

#include "app/channels.h"
#include "input/sensors.h"

namespace trevant {
namespace {

// The channels a sector decoder can write, in the order of `kSlotChannel`.
enum Slot : int {
  AccX, AccY, AccZ, AccRawX, AccRawY, AccRawZ,
  MagX, MagY, MagZ, MagRawX, MagRawY, MagRawZ,
  Temp, Press, Analogue, Battery, Light, SdReset,
  SpeedX, SpeedY, SpeedZ,
  kSlots
};
constexpr int kSlotChannel[kSlots] = {
    CH_ACC_X,     CH_ACC_Y,     CH_ACC_Z,     CH_ACC_RAW_X,   CH_ACC_RAW_Y,   CH_ACC_RAW_Z,  CH_MAG_X,
    CH_MAG_Y,     CH_MAG_Z,     CH_MAG_RAW_X, CH_MAG_RAW_Y,   CH_MAG_RAW_Z,   CH_TEMPERATURE, CH_PRESSURE,
    CH_ANALOGUE,  CH_BATTERY,   CH_LIGHT,     CH_SD_RESET,    CH_SPEED_MAG_X, CH_SPEED_MAG_Y, CH_SPEED_MAG_Z};

constexpr int kMaxSamples = 54;

// Where one sector's events go: one pointer per slot, at the sector's first event.
struct Out {
  std::int32_t* ch[kSlots];
  void fill(Slot s, int from, int to_inclusive, std::int32_t v) const {
    std::int32_t* c = ch[s];
    for (int i = from; i <= to_inclusive; ++i) c[i] = v;
  }
  void acc(int j, std::int32_t x, std::int32_t y, std::int32_t z) const {
    ch[AccRawX][j] = x;
    ch[AccRawY][j] = y;
    ch[AccRawZ][j] = z;
    ch[AccX][j] = x;
    ch[AccY][j] = y;
    ch[AccZ][j] = z;
  }
  void mag(int from, int to_inclusive, const std::int32_t (&v)[3]) const {
    fill(MagX, from, to_inclusive, v[0]);
    fill(MagY, from, to_inclusive, v[1]);
    fill(MagZ, from, to_inclusive, v[2]);
    fill(MagRawX, from, to_inclusive, v[0]);
    fill(MagRawY, from, to_inclusive, v[1]);
    fill(MagRawZ, from, to_inclusive, v[2]);
  }
};

// Runs `body` on the n events of the sector at store.ctr_1000000 and advances the counter. A
// sector that is not wholly inside the split (the first sector of a split that starts inside a
// sector, where ctr_1000000 is negative, or one that runs past the split's end) is decoded into
// a scratch block, and only its events inside the split are copied back.
template <class Body>
void run_sector(DataStore& store, DecodeState& st, int n, Body&& body) {
  const std::int64_t ctr = store.ctr_1000000;
  const std::int64_t T = store.target_events;
  const bool ready = store.split_ready();
  ++store.channel_writes;  // written through graph_data below
  Out out;
  if (ready && ctr >= 0 && ctr + n <= T) {
    std::int32_t* base = store.graph_data.data();
    for (int s = 0; s < kSlots; ++s)
      out.ch[s] = base + static_cast<std::size_t>(kSlotChannel[s]) * static_cast<std::size_t>(T) + static_cast<std::size_t>(ctr);
    body(out);
  } else {
    // Samples [first, last) of the sector are split events ctr + first ... ctr + last - 1.
    int first = 0, last = 0;
    if (ready && ctr > -n && ctr < T) {
      first = static_cast<int>(std::max<std::int64_t>(0, -ctr));
      last = static_cast<int>(std::min<std::int64_t>(n, T - ctr));
    }
    // The kept samples start from the store's values, so that a channel the decoder leaves
    // alone keeps what it held.
    std::int32_t scratch[kSlots][kMaxSamples] = {};
    for (int s = 0; s < kSlots; ++s) {
      out.ch[s] = scratch[s];
      for (int i = first; i < last; ++i) scratch[s][i] = store.at(kSlotChannel[s], ctr + i);
    }
    body(out);
    for (int s = 0; s < kSlots; ++s)
      for (int i = first; i < last; ++i) store.at(kSlotChannel[s], ctr + i) = scratch[s][i];
    // Samples before the split's first event belong to the split before it; those past its
    // end found no room.
    st.events_dropped += ready ? n - last : n;
  }
  store.ctr_1000000 = ctr + n;
}

inline std::int32_t le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}
inline std::int32_t be16(const std::uint8_t* p) { return sector_word(p[0], p[1]); }
inline std::uint16_t be16u(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// g x 4096 as stored: the word times g per count, divided by the acceleration scale.
inline std::int32_t acc_value(std::int32_t w, double g, double scale) {
  return to_channel_value(static_cast<double>(w) * g / scale * 4096.0);
}
inline std::int32_t scaled(std::int32_t w, double divisor, double factor) {
  return to_channel_value(static_cast<double>(w) / divisor * factor);
}

double usable_scale(const DecodeState& st) {
  return st.scale_acc_to_use != 0 && std::isfinite(st.scale_acc_to_use) ? st.scale_acc_to_use : 9.81;
}

// The magnetometer block in the sensor's order X, Z, Y, at `factor` counts per gauss.
inline void mag_xzy(const std::uint8_t* b, double factor, std::int32_t (&v)[3]) {
  v[0] = scaled(be16(b), 1100.0, factor);
  v[2] = scaled(be16(b + 2), 980.0, factor);
  v[1] = scaled(be16(b + 4), 1100.0, factor);
}

enum class ResetCount { IfNotFirst, Always, Never };
enum class LightWords { Words, Lux, None };

// Values that hold for the whole sector: the SD-reset mark, battery and light, graphene byte.
void sector_values(const std::uint8_t* m, DecodeState& st, const Out& o, int n, std::int64_t ctr_at_entry,
                   bool write_reset, ResetCount count, LightWords light, bool graphene) {
  const bool reset = m[511] == 1;
  if (write_reset) o.fill(SdReset, 0, n - 1, reset ? 1 : 0);
  if (reset && (count == ResetCount::Always || (count == ResetCount::IfNotFirst && ctr_at_entry != 0))) {
    st.sd_card_resets_detected = true;
    ++st.sd_card_resets_count;
  }
  if (light == LightWords::Words) {
    o.fill(Battery, 0, n - 1, be16(m + 6));
    o.fill(Light, 0, n - 1, be16(m + 8));
  } else if (light == LightWords::Lux) {
    o.fill(Light, 0, n - 1, digital_light_channel(m));
    o.fill(Battery, 0, n - 1, 0);
  }
  if (graphene) o.fill(Analogue, 0, n - 1, m[510]);
}

// One temperature and pressure reading as stored.
struct TpReading {
  std::int32_t temperature = 0;
  std::int32_t pressure = 0;
  bool has_pressure = false;
};

TpReading bmp085_reading(const std::uint8_t* b, const CardFormat& f, DecodeState& st, bool with_pressure) {
  TpReading r;
  r.has_pressure = with_pressure;
  if (!f.pressure_factory_values_good) {
    r.has_pressure = true;  // both values are 0 without usable constants
    return r;
  }
  const Bmp085Constants c = bmp085_constants(f);
  const auto b5 = bmp085_b5(c, be16u(b));
  if (!b5) {
    st.pressure_constants_bad = true;
    ++st.pressure_readings_rejected;
    r.has_pressure = true;
    return r;
  }
  r.temperature = to_channel_value(bmp085_temperature_tenths(*b5) * 10);
  if (with_pressure) {
    const auto p = bmp085_pressure_pa(c, *b5, be16u(b + 2));
    if (p) {
      r.pressure = to_channel_value(*p * 1000);
    } else {
      st.pressure_constants_bad = true;
      ++st.pressure_readings_rejected;
      r.temperature = 0;
    }
  }
  return r;
}

TpReading bmp280_reading(const std::uint8_t* b, const CardFormat& f, DecodeState& st) {
  const Bmp280Reading r = bmp280_compensate(bmp280_constants(f), bmp280_adc20(b + 3), bmp280_adc20(b));
  if (!r.pressure_valid) st.pressure_constants_bad = true;
  return {to_channel_value(r.temperature_c * 100.0), to_channel_value(r.pressure_pa * 1000.0), true};
}

TpReading keller_reading(const std::uint8_t* b, const DecodeState& st) {
  return {keller_temperature_channel(be16u(b + 2)),
          to_channel_value(keller_pressure_count(b[0], b[1], st.keller_sensor_range) * 100), true};
}

TpReading ms58xx_reading(const std::uint8_t* b, const CardFormat& f) {
  const Ms58xxReading r = ms58xx_compensate(f, be24(b + 3), be24(b));
  return {to_channel_value(r.temperature), to_channel_value(r.pressure * 100), true};
}

// The temperature and pressure block of the 54-sample layouts, by the first case that applies.
TpReading swx_reading(const std::uint8_t* b, const CardFormat& f, DecodeState& st, bool twa) {
  if (twa) return bmp280_reading(b, f, st);
  if (f.calc_mini_pressure_on_load) return ms58xx_reading(b, f);
  if (f.keller) return keller_reading(b, st);
  if (f.issue3f) return bmp280_reading(b, f, st);
  return bmp085_reading(b, f, st, f.prs);
}

void put_tp(const Out& o, int from, int to_inclusive, const TpReading& r) {
  o.fill(Temp, from, to_inclusive, r.temperature);
  if (r.has_pressure) o.fill(Press, from, to_inclusive, r.pressure);
}

// The 54-sample layouts: SWL, SWA, SWD, PWA, and TWA (twa = true).
void decode54(const std::uint8_t* m, const CardFormat& f, DecodeState& st, DataStore& store, bool twa) {
  constexpr int n = 54;
  const std::int64_t ctr = store.ctr_1000000;
  run_sector(store, st, n, [&](const Out& o) {
    const double g = st.g_range(f);
    const double scale = usable_scale(st);
    const bool small = twa || f.tivet_orvalo_dont_switch_mag_yz;
    std::int32_t mag[13][3];
    TpReading tp[6];
    const std::uint8_t* p = m + 12;
    for (int j = 0; j < n; ++j) {
      const std::int32_t w0 = le16(p), w1 = le16(p + 2), w2 = le16(p + 4);
      p += 7;
      if (twa) {
        o.acc(j, acc_value(-w1, g, scale), acc_value(-w0, g, scale), acc_value(w2, g, scale));
      } else if (f.issue3b) {
        if (small)
          o.acc(j, acc_value(-(w1 >> 4), g, scale), acc_value(-(w0 >> 4), g, scale), acc_value(w2 >> 4, g, scale));
        else
          o.acc(j, acc_value(w0 >> 4, g, scale), acc_value(w1 >> 4, g, scale), acc_value(w2 >> 4, g, scale));
      } else {
        o.acc(j, scaled(w0, 256.0, 4096.0), scaled(w1, 256.0, 4096.0), scaled(w2, 256.0, 4096.0));
      }
      if ((j + 1) % 4 == 0) {
        std::int32_t(&v)[3] = mag[j / 4];
        if (small) {
          v[1] = be16(p);
          v[0] = -be16(p + 2);
          v[2] = be16(p + 4);
        } else {
          // A Z high byte of 0xF0 is the sensor's overflow reading; it is read as 0xF8.
          const std::uint8_t zhi = p[2] == 0xF0 ? 0xF8 : p[2];
          v[0] = scaled(be16(p), 1100.0, 8192.0);
          v[2] = scaled(sector_word(zhi, p[3]), 980.0, 8192.0);
          v[1] = scaled(be16(p + 4), 1100.0, 8192.0);
        }
        p += 6;
      }
      if ((j + 1) % 8 == 0) {
        tp[j / 8] = swx_reading(p, f, st, twa);
        p += 6;
      }
    }
    // Holds: each magnetometer reading covers the sample before it and the two after it, the
    // first also the samples before it; each temperature/pressure reading the four samples on
    // each side (a later reading wins where they meet), the first and last to the sector's ends.
    o.mag(0, 5, mag[0]);
    for (int k = 1; k < 13; ++k) o.mag(4 * k + 2, 4 * k + 5, mag[k]);
    put_tp(o, 0, 10, tp[0]);
    for (int k = 1; k < 5; ++k) put_tp(o, 8 * k + 3, 8 * k + 10, tp[k]);
    put_tp(o, 43, 53, tp[5]);

    const bool words = twa || f.issue3b;  // the 'O' variant of SWL carries no battery or light words
    const LightWords light = f.digital_light_no_batt ? LightWords::Lux : words ? LightWords::Words : LightWords::None;
    sector_values(m, st, o, n, ctr, true, ResetCount::IfNotFirst, light, f.graphene_sensor);
  });
}

}  // namespace

void translate_a_record_calc_pressure_mag_on_load_method(const std::uint8_t* memblock, const CardFormat& f,
                                                         DecodeState& state, DataStore& store) {
  decode54(memblock, f, state, store, false);
}

void translate_a_record_tivet_acc_mag_temp_pressure_40130404_method(const std::uint8_t* memblock, const CardFormat& f,
                                                                    DecodeState& state, DataStore& store) {
  decode54(memblock, f, state, store, true);
}

void translate_a_record_graphene_bendy_calc_pressure_on_load_method(const std::uint8_t* m, const CardFormat& f,
                                                                    DecodeState& st, DataStore& store) {
  constexpr int n = 52;
  const std::int64_t ctr = store.ctr_1000000;
  run_sector(store, st, n, [&](const Out& o) {
    const double g = st.g_range(f);
    const double scale = usable_scale(st);
    std::int32_t mag[12][3];
    std::int32_t bend[12];
    TpReading tp[6];
    const std::uint8_t* p = m + 12;
    for (int j = 0; j < n; ++j) {
      o.acc(j, acc_value(le16(p) >> 4, g, scale), acc_value(le16(p + 2) >> 4, g, scale),
            acc_value(le16(p + 4) >> 4, g, scale));
      p += 7;
      if ((j + 1) % 4 == 0 && j <= 47) {
        mag_xzy(p, 4096.0, mag[j / 4]);
        bend[j / 4] = be16(p + 6);
        p += 8;
      }
      if ((j + 1) % 8 == 0) {
        tp[j / 8] = bmp280_reading(p, f, st);
        p += 6;
      }
    }
    o.mag(0, 5, mag[0]);
    o.fill(Analogue, 0, 5, bend[0]);
    for (int k = 1; k < 11; ++k) {
      o.mag(4 * k + 2, 4 * k + 5, mag[k]);
      o.fill(Analogue, 4 * k + 2, 4 * k + 5, bend[k]);
    }
    o.mag(46, 51, mag[11]);
    o.fill(Analogue, 46, 51, bend[11]);
    put_tp(o, 0, 10, tp[0]);
    for (int k = 1; k < 5; ++k) put_tp(o, 8 * k + 3, 8 * k + 10, tp[k]);
    put_tp(o, 43, 51, tp[5]);
    sector_values(m, st, o, n, ctr, true, ResetCount::IfNotFirst,
                  f.digital_light_no_batt ? LightWords::None : LightWords::Words, false);
  });
}

void translate_a_record_calc_pressure_on_load_method(const std::uint8_t* m, const CardFormat& f, DecodeState& st,
                                                     DataStore& store) {
  constexpr int n = 37;
  const std::int64_t ctr = store.ctr_1000000;
  run_sector(store, st, n, [&](const Out& o) {
    TpReading tp[2];
    constexpr int tp_at[2] = {5, 24};
    const std::uint8_t* p = m + 12;
    int r = 0;
    for (int j = 0; j < n; ++j) {
      o.acc(j, acc_value(le16(p) >> 4, 0.012, 1.0), acc_value(le16(p + 2) >> 4, 0.012, 1.0),
            acc_value(le16(p + 4) >> 4, 0.012, 1.0));
      std::int32_t v[3];
      mag_xzy(p + 6, 4096.0, v);
      o.mag(j, j, v);
      p += 13;
      if (r < 2 && j == tp_at[r]) {
        if (f.keller)
          put_tp(o, j, j, keller_reading(p + 2, st));  // the block's last four bytes, this sample only
        else
          tp[r] = bmp085_reading(p, f, st, f.prs);
        ++r;
        p += 6;
      }
    }
    if (!f.keller) {
      put_tp(o, 0, 14, tp[0]);
      put_tp(o, 15, 36, tp[1]);
    }
    sector_values(m, st, o, n, ctr, false, ResetCount::Never,
                  f.digital_light_no_batt ? LightWords::None : LightWords::Words, false);
  });
}

namespace {

void decode_spa(const std::uint8_t* m, const CardFormat& f, DecodeState& st, DataStore& store, bool small) {
  constexpr int n = 38;
  const std::int64_t ctr = store.ctr_1000000;
  if (small && ctr == 0 && st.split_loaded_index == 0) {
    // A first sample longer than 12 g means the tag's range code overstates the range.
    const double g = st.g_range(f);
    const double x = le16(m + 12) * g, y = le16(m + 14) * g, z = le16(m + 16) * g;
    if (std::sqrt(x * x + y * y + z * z) > 12.0) st.g_range_coeff = g / 15.8;
  }
  run_sector(store, st, n, [&](const Out& o) {
    const double g = st.g_range(f);
    const std::uint8_t* p = m + 12;
    for (int j = 0; j < n; ++j, p += 13) {
      const std::int32_t w0 = le16(p), w1 = le16(p + 2), w2 = le16(p + 4);
      std::int32_t v[3];
      if (small) {
        o.acc(j, acc_value(-w1, g, 1.0), acc_value(-w0, g, 1.0), acc_value(w2, g, 1.0));
        v[1] = scaled(be16(p + 6), 2200.0, 4096.0);
        v[0] = scaled(-be16(p + 8), 2200.0, 4096.0);
        v[2] = scaled(be16(p + 10), 2200.0, 4096.0);
      } else {
        o.acc(j, acc_value(w0 >> 4, g, 1.0), acc_value(w1 >> 4, g, 1.0), acc_value(w2 >> 4, g, 1.0));
        mag_xzy(p + 6, 4096.0, v);
      }
      o.mag(j, j, v);
    }
    sector_values(m, st, o, n, ctr, true, ResetCount::Always,
                  f.digital_light_no_batt ? LightWords::None : LightWords::Words, false);
  });
}

}  // namespace

void translate_a_record_acc_mag_32gb_method(const std::uint8_t* memblock, const CardFormat& f, DecodeState& state,
                                            DataStore& store) {
  decode_spa(memblock, f, state, store, false);
}

void translate_a_record_acc_mag_32gb_tivet_method(const std::uint8_t* memblock, const CardFormat& f,
                                                  DecodeState& state, DataStore& store) {
  decode_spa(memblock, f, state, store, true);
}

void translate_a_record_structure_type_SAU_method(const std::uint8_t* m, const CardFormat& f, DecodeState& st,
                                                  DataStore& store) {
  constexpr int n = 47;
  const std::int64_t ctr = store.ctr_1000000;
  run_sector(store, st, n, [&](const Out& o) {
    const double g = st.g_range(f);
    std::int32_t mag[12][3];
    const std::uint8_t* p = m + 12;
    for (int j = 0; j < n; ++j) {
      o.acc(j, acc_value(le16(p) >> 4, g, 1.0), acc_value(le16(p + 2) >> 4, g, 1.0),
            acc_value(le16(p + 4) >> 4, g, 1.0));
      o.ch[Analogue][j] = be16(p + 7);
      p += 9;
      if (j % 4 == 0) {
        mag_xzy(p, 512.0, mag[j / 4]);
        p += 6;
      }
    }
    for (int k = 0; k < 12; ++k) o.mag(4 * k, std::min(4 * k + 3, n - 1), mag[k]);
    o.fill(Temp, 0, n - 1, 0);
    o.fill(Press, 0, n - 1, 0);
    sector_values(m, st, o, n, ctr, true, ResetCount::Always,
                  f.digital_light_no_batt ? LightWords::None : LightWords::Words, false);
  });
}

void translate_a_record_velkor_method(const std::uint8_t* m, const CardFormat& f, DecodeState& st, DataStore& store) {
  constexpr int n = 43;
  const std::int64_t ctr = store.ctr_1000000;
  run_sector(store, st, n, [&](const Out& o) {
    const double g = st.g_range(f);
    std::int32_t mag[14][3], speed[14][3];
    TpReading keller[7];
    const std::uint8_t* p = m + 12;
    for (int j = 0; j < n; ++j) {
      o.acc(j, acc_value(le16(p) >> 4, g, 1.0), acc_value(le16(p + 2) >> 4, g, 1.0),
            acc_value(le16(p + 4) >> 4, g, 1.0));
      p += 7;
      if ((j + 1) % 3 == 0) {
        mag_xzy(p, 4096.0, mag[j / 3]);
        mag_xzy(p + 6, 4096.0, speed[j / 3]);
        p += 12;
      }
      if ((j + 1) % 6 == 0) {
        keller[j / 6] = keller_reading(p, st);
        p += 4;
      }
    }
    // Magnetometer and speed sensor: the sample before and the two after each reading (the
    // first also over samples 0 and 1); Keller: four samples on each side (the first from 0).
    // A later reading wins where they meet; nothing is held past sample 42.
    auto hold3 = [&](int k, int& from, int& to) {
      from = k == 0 ? 0 : 3 * k + 1;
      to = std::min(3 * k + 3, n - 1);
    };
    for (int k = 0; k < 14; ++k) {
      int from, to;
      hold3(k, from, to);
      o.mag(from, to, mag[k]);
      o.fill(SpeedX, from, to, speed[k][0]);
      o.fill(SpeedY, from, to, speed[k][1]);
      o.fill(SpeedZ, from, to, speed[k][2]);
    }
    put_tp(o, 0, 6, keller[0]);
    for (int k = 1; k < 7; ++k) put_tp(o, 6 * k + 1, std::min(6 * k + 6, n - 1), keller[k]);
    sector_values(m, st, o, n, ctr, false, ResetCount::Never,
                  f.digital_light_no_batt ? LightWords::None : LightWords::Words, false);
  });
}

int decode_structure_sector(Decoder d, const std::uint8_t* memblock, const CardFormat& f, DecodeState& state,
                            DataStore& store) {
  switch (d) {
    case Decoder::CalcPressureMagOnLoad:
      translate_a_record_calc_pressure_mag_on_load_method(memblock, f, state, store);
      return 54;
    case Decoder::Tivet40130404:
      translate_a_record_tivet_acc_mag_temp_pressure_40130404_method(memblock, f, state, store);
      return 54;
    case Decoder::GrapheneBendy:
      translate_a_record_graphene_bendy_calc_pressure_on_load_method(memblock, f, state, store);
      return 52;
    case Decoder::CalcPressureOnLoad:
      translate_a_record_calc_pressure_on_load_method(memblock, f, state, store);
      return 37;
    case Decoder::AccMag32gb:
      translate_a_record_acc_mag_32gb_method(memblock, f, state, store);
      return 38;
    case Decoder::AccMag32gbTivet:
      translate_a_record_acc_mag_32gb_tivet_method(memblock, f, state, store);
      return 38;
    case Decoder::StructureTypeSAU:
      translate_a_record_structure_type_SAU_method(memblock, f, state, store);
      return 47;
    case Decoder::Velkor:
      translate_a_record_velkor_method(memblock, f, state, store);
      return 43;
    default:
      return 0;
  }
}

std::int64_t decode_structure_sectors(Decoder d, const std::uint8_t* bytes, std::int64_t sectors,
                                      const CardFormat& f, DecodeState& state, DataStore& store) {
  std::int64_t done = 0;
  for (; done < sectors; ++done) {
    if (decode_structure_sector(d, bytes + static_cast<std::size_t>(done) * kSectorBytes, f, state, store) == 0) break;
  }
  return done;
}

}  // namespace trevant
