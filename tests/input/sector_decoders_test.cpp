/*
 * Checks that each structure-coded decoder turns 512-byte sectors into channel values in a
 * `DataStore`, and that `select_decoder` picks that decoder from the `CardFormat` flags. Sectors
 * are made with `SectorBuilder`, and `values_of` gives every sample of every sector distinct raw
 * values. Expected channel values are worked out independently: `held_reading` models which
 * sample's slow reading (magnetometer, temperature/pressure) each sample holds, and
 * `expect_acc_and_mag` compares a decoded store against the expected values sample by sample.
 * `DecodeState` carries counters and flags across decode calls, and some tests rely on that by
 * decoding into the same state twice. The last tests run whole card images through the command and
 * header sectors, decoder selection and a sequence-marker rule before decoding.
 */
#include "input/sector_decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "app/channels.h"
#include "input/card_header.h"
#include "input/sensors.h"
#include "platform/console.h"
#include "platform/scripted_dialogs.h"
#include "sensor_constants.h"
#include "support/card_image.h"
#include "support/sector_builder.h"

namespace trevant::sector_decoders_test {
namespace {

using test::SectorBuilder;
using test::SectorLayout;
using test::with_bmp085;
using test::with_bmp280;
using test::with_ms58xx;

// With `scale_acc_to_use` at 1.0, 4096 / 256 makes the decoded acceleration exactly sixteen times
// the shifted word. For example, the word 0x0123 shifts to 18, which gives 288.
constexpr double kG = 1.0 / 256;  // g per count that makes (word >> 4) x g x 4096 = (word >> 4) x 16

// `target_events` and the zeroed array are both sized from `events`, so every channel holds
// `events` values. Tests that expect 0 in a channel the decoder never writes rely on this zero
// fill.
DataStore make_store(std::int64_t events) {
  DataStore s;
  s.target_events = events;
  s.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * events));
  return s;
}

// Which reading each sample of a sector holds, by the rule as the tag's documentation states
// it: readings are taken in sample order, each written over `before` samples before it and
// `after` samples after it, the first also down to sample 0 and the last up to the end; a later
// write replaces an earlier one.
std::vector<int> held_reading(int n, const std::vector<int>& reading_samples, int before, int after,
                              bool first_from_start, bool last_to_end) {
  // A -1 entry marks a sample that no reading covers. With n = 54, readings every(3, 4, 51),
  // before 1, after 2 and first_from_start, reading 3 covers samples 0..5, reading 7 covers 6..9,
  // and reading 51 covers 50..53.
  std::vector<int> src(static_cast<std::size_t>(n), -1);
  for (std::size_t r = 0; r < reading_samples.size(); ++r) {
    const int j = reading_samples[r];
    // The window is clamped to [0, n-1], so a reading near either end never writes outside the
    // sector.
    int from = std::max(0, j - before), to = std::min(n - 1, j + after);
    if (r == 0 && first_from_start) from = 0;
    if (r + 1 == reading_samples.size() && last_to_end) to = n - 1;
    // Each reading overwrites the range it covers, so where windows overlap the later reading
    // wins. With before 4 and after 4 at readings 7 and 15, sample 11 is claimed by both and ends
    // up holding reading 15.
    for (int i = from; i <= to; ++i) src[static_cast<std::size_t>(i)] = j;
  }
  return src;
}

// Both ends are included. For example, every(7, 8, 47) gives 7, 15, 23, 31, 39, 47, which is six
// readings.
std::vector<int> every(int first, int step, int last) {
  std::vector<int> v;
  for (int j = first; j <= last; j += step) v.push_back(j);
  return v;
}

// Distinct raw values for sample j of sector s, with both signs and low nibbles set.
test::SectorSample values_of(int s, int j) {
  // The values depend on both sector and sample, so a sample decoded from the wrong slot or the
  // wrong sector fails the test. For s = 0 and j = 0, acc[0] is -2001: negative, with a nonzero
  // low nibble, so `>> 4` floors it to -126 rather than truncating it to -125.
  test::SectorSample v;
  v.acc = {static_cast<std::int16_t>(100 * j + 16 * s - 2001), static_cast<std::int16_t>(-50 * j + 7 + s),
           static_cast<std::int16_t>(1000 + 3 * j - 5 * s)};
  v.mag = {static_cast<std::int16_t>(10 * j + s - 200), static_cast<std::int16_t>(-20 * j - s),
           static_cast<std::int16_t>(300 + j + 100 * s)};
  v.speed = {static_cast<std::int16_t>(7 * j + 1), static_cast<std::int16_t>(-3 * j), static_cast<std::int16_t>(50 + s)};
  v.analogue = static_cast<std::int16_t>(-400 + 9 * j + s);
  return v;
}

// The callback runs after the defaults are filled in, so whatever it writes replaces the
// `values_of` samples and the battery/light words for that sector. The battery word is 0xF000 + s
// and the light word is 200 + s, so they also differ per sector.
std::vector<std::uint8_t> build(SectorLayout layout, int sectors,
                                const std::function<void(SectorBuilder&, int)>& extra = {}) {
  std::vector<std::array<std::uint8_t, 512>> out;
  for (int s = 0; s < sectors; ++s) {
    SectorBuilder b(layout);
    for (int j = 0; j < SectorBuilder::samples(layout); ++j) b.sample(j) = values_of(s, j);
    b.battery_light(static_cast<std::uint16_t>(0xF000 + s), static_cast<std::uint16_t>(200 + s));
    if (extra) extra(b, s);
    out.push_back(b.bytes());
  }
  return test::join_sectors(out);
}

// Truncates toward zero, so -1489.45 becomes -1489 and 1282.6 becomes 1282. The expected values
// are rounded this way.
std::int32_t t(double v) { return static_cast<std::int32_t>(std::trunc(v)); }

// Maps a raw sample to the expected channel triples. `mag_src[j]` names the sample, within the
// same sector, whose magnetometer reading sample j holds.
struct Expected {
  std::function<std::array<std::int32_t, 3>(const test::SectorSample&)> acc;
  std::function<std::array<std::int32_t, 3>(const test::SectorSample&)> mag;  // X, Y, Z
  std::vector<int> mag_src;
};

// Store index i is s * n + j. The raw and scaled acceleration channels must agree because of the
// kG / 1.0 setup. Magnetometer values are taken from sample `mag_src[j]` of the same sector, and
// the raw magnetometer channels must match the scaled ones.
void expect_acc_and_mag(const DataStore& st, SectorLayout layout, int sectors, const Expected& e) {
  const int n = SectorBuilder::samples(layout);
  for (int s = 0; s < sectors; ++s) {
    for (int j = 0; j < n; ++j) {
      const std::int64_t i = static_cast<std::int64_t>(s) * n + j;
      const auto a = e.acc(values_of(s, j));
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(st.at(CH_ACC_RAW_X + k, i), a[static_cast<std::size_t>(k)]) << "sector " << s << " sample " << j;
        ASSERT_EQ(st.at(CH_ACC_X + k, i), a[static_cast<std::size_t>(k)]);
      }
      const auto m = e.mag(values_of(s, e.mag_src[static_cast<std::size_t>(j)]));
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(st.at(CH_MAG_X + k, i), m[static_cast<std::size_t>(k)]) << "sector " << s << " sample " << j;
        ASSERT_EQ(st.at(CH_MAG_RAW_X + k, i), m[static_cast<std::size_t>(k)]);
      }
    }
  }
}

// The arithmetic shift drops the low nibble, rounding toward minus infinity. For example, -2001
// becomes -126 * 16 = -2016.
std::array<std::int32_t, 3> shifted16(const test::SectorSample& v) {
  return {(v.acc[0] >> 4) * 16, (v.acc[1] >> 4) * 16, (v.acc[2] >> 4) * 16};
}
// X comes from mag[0] and Y from mag[2], both over 1100; Z comes from mag[1] over 980. For
// example, mag[0] = -200 with f = 8192 gives -1489.45, which truncates to -1489.
std::array<std::int32_t, 3> mag_gauss(const test::SectorSample& v, double f) {
  return {t(v.mag[0] / 1100.0 * f), t(v.mag[2] / 1100.0 * f), t(v.mag[1] / 980.0 * f)};
}

struct LayoutCase {
  const char* name;
  SectorLayout layout;
  Decoder decoder;
  std::function<void(CardFormat&)> format;
  Expected expected;
};

// Decodes three sectors of every layout with each flag set. The test checks the chosen decoder,
// the event count, the acceleration and magnetometer channels for every sample, and the battery
// and light words.
TEST(SectorDecoders, EveryLayoutDecodesEverySampleOfSeveralSectors) {
  const int n54 = 54;
  const LayoutCase cases[] = {
      {"SWL", SectorLayout::SWx, Decoder::CalcPressureMagOnLoad,
       [](CardFormat& f) { f.calc_pressure_mag_on_load = f.issue3b = true; },
       {shifted16, [](const test::SectorSample& v) { return mag_gauss(v, 8192); },
        held_reading(n54, every(3, 4, 51), 1, 2, true, false)}},
      {"SWA small tag", SectorLayout::SWx, Decoder::CalcPressureMagOnLoad,
       [](CardFormat& f) { f.calc_pressure_mag_on_load = f.issue3b = f.issue3f = f.tivet_orvalo_dont_switch_mag_yz = true; },
       {[](const test::SectorSample& v) {
          return std::array<std::int32_t, 3>{-(v.acc[1] >> 4) * 16, -(v.acc[0] >> 4) * 16, (v.acc[2] >> 4) * 16};
        },
        [](const test::SectorSample& v) { return std::array<std::int32_t, 3>{-v.mag[1], v.mag[0], v.mag[2]}; },
        held_reading(n54, every(3, 4, 51), 1, 2, true, false)}},
      {"SWL O variant", SectorLayout::SWx, Decoder::CalcPressureMagOnLoad,
       [](CardFormat& f) { f.calc_pressure_mag_on_load = true; },
       {[](const test::SectorSample& v) {
          return std::array<std::int32_t, 3>{v.acc[0] * 16, v.acc[1] * 16, v.acc[2] * 16};
        },
        [](const test::SectorSample& v) { return mag_gauss(v, 8192); },
        held_reading(n54, every(3, 4, 51), 1, 2, true, false)}},
      {"TWA", SectorLayout::TWA, Decoder::Tivet40130404,
       [](CardFormat& f) { f.tivet_acc_mag_temp_pressure_40130404 = f.issue3f = true; },
       {[](const test::SectorSample& v) {
          return std::array<std::int32_t, 3>{-v.acc[1] * 16, -v.acc[0] * 16, v.acc[2] * 16};
        },
        [](const test::SectorSample& v) { return std::array<std::int32_t, 3>{-v.mag[1], v.mag[0], v.mag[2]}; },
        held_reading(n54, every(3, 4, 51), 1, 2, true, false)}},
      {"SQA", SectorLayout::SQA, Decoder::GrapheneBendy,
       [](CardFormat& f) { f.graphene_bendy_sensor = f.issue3b = f.issue3f = true; },
       {shifted16, [](const test::SectorSample& v) { return mag_gauss(v, 4096); },
        held_reading(52, every(3, 4, 47), 1, 2, true, true)}},
      {"RWL", SectorLayout::RWL, Decoder::CalcPressureOnLoad, [](CardFormat& f) { f.calc_pressure_on_load = true; },
       {[](const test::SectorSample& v) {
          return std::array<std::int32_t, 3>{t((v.acc[0] >> 4) * 0.012 * 4096), t((v.acc[1] >> 4) * 0.012 * 4096),
                                             t((v.acc[2] >> 4) * 0.012 * 4096)};
        },
        [](const test::SectorSample& v) { return mag_gauss(v, 4096); }, every(0, 1, 36)}},
      {"SPA", SectorLayout::SPA, Decoder::AccMag32gb, [](CardFormat& f) { f.acc_mag_32gb = true; },
       {shifted16, [](const test::SectorSample& v) { return mag_gauss(v, 4096); }, every(0, 1, 37)}},
      {"SPA small tag", SectorLayout::SPA, Decoder::AccMag32gbTivet,
       [](CardFormat& f) { f.acc_mag_32gb = f.loading_tivet_data_acc_mag = true; },
       {[](const test::SectorSample& v) {
          return std::array<std::int32_t, 3>{-v.acc[1] * 16, -v.acc[0] * 16, v.acc[2] * 16};
        },
        [](const test::SectorSample& v) {
          return std::array<std::int32_t, 3>{t(-v.mag[1] / 2200.0 * 4096), t(v.mag[0] / 2200.0 * 4096),
                                             t(v.mag[2] / 2200.0 * 4096)};
        },
        every(0, 1, 37)}},
      {"SAU", SectorLayout::SAU, Decoder::StructureTypeSAU, [](CardFormat& f) { f.structure_type_SAU = true; },
       {shifted16, [](const test::SectorSample& v) { return mag_gauss(v, 512); },
        held_reading(47, every(0, 4, 44), 0, 3, false, false)}},
      {"WPK", SectorLayout::WPK, Decoder::Velkor, [](CardFormat& f) { f.velkor = f.keller = true; },
       {shifted16, [](const test::SectorSample& v) { return mag_gauss(v, 4096); },
        held_reading(43, every(2, 3, 41), 1, 2, true, false)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFormat f;
    // `g_range_coeff` is set before `c.format` runs. None of the format lambdas touches it, so
    // every case keeps the ×16 acceleration scale.
    f.g_range_coeff = kG;
    c.format(f);
    // Asserting the decoder first ties each flag combination to one decoder, and all later checks
    // use that decoder.
    ASSERT_EQ(select_decoder(f), c.decoder);
    DecodeState state;
    state.scale_acc_to_use = 1.0;
    const int n = SectorBuilder::samples(c.layout);
    const int sectors = 3;
    DataStore store = make_store(static_cast<std::int64_t>(n) * sectors);
    const auto bytes = build(c.layout, sectors);
    // The return value counts the sectors decoded. `ctr_1000000` must reach n × 3 with nothing
    // dropped, because the store is sized exactly.
    EXPECT_EQ(decode_structure_sectors(c.decoder, bytes.data(), sectors, f, state, store), sectors);
    EXPECT_EQ(store.ctr_1000000, static_cast<std::int64_t>(n) * sectors);
    EXPECT_EQ(state.events_dropped, 0);
    expect_acc_and_mag(store, c.layout, sectors, c.expected);
    // Battery and light words, one per sector, with the high byte signed.
    if (c.layout != SectorLayout::SWx || f.issue3b) {
      for (int s = 0; s < sectors; ++s) {
        EXPECT_EQ(store.at(CH_BATTERY, s * n + n - 1), sector_word(0xF0, static_cast<std::uint8_t>(s)));
        EXPECT_EQ(store.at(CH_LIGHT, s * n), 200 + s);
      }
    } else {
      EXPECT_EQ(store.at(CH_BATTERY, 0), 0);
      EXPECT_EQ(store.at(CH_LIGHT, 0), 0);
    }
  }
}

// Temperature and pressure blocks: one distinct reading per block, and its holds.
struct TpCase {
  // Case label shown by `SCOPED_TRACE`.
  const char* name;
  // Sets the sensor constants and flags that make the 54-sample decoder read this sensor.
  std::function<void(CardFormat&)> format;
  // Gives the 6-byte temperature/pressure block written for reading number r, so each reading is
  // distinct.
  std::function<std::array<std::uint8_t, 6>(int reading)> block;
  // Gives the expected temperature and pressure for reading r, computed with the same sensor
  // helpers the decoder uses.
  std::function<std::pair<std::int32_t, std::int32_t>(const CardFormat&, int reading)> value;
};

// UT is stored big-endian in bytes 0-1 and UP in bytes 2-3; the last two bytes are zero.
std::array<std::uint8_t, 6> bmp085_block(int r) {
  const int ut = 27898 + 40 * r, up = 23843 + 300 * r;
  return {static_cast<std::uint8_t>(ut >> 8), static_cast<std::uint8_t>(ut), static_cast<std::uint8_t>(up >> 8),
          static_cast<std::uint8_t>(up), 0, 0};
}
// The pressure count, shifted left 4, fills bytes 0-2 and the temperature count fills bytes 3-5.
// This is why `bmp280_adc20` is read at offset 3 for temperature and at offset 0 for pressure.
std::array<std::uint8_t, 6> bmp280_block(int r) {
  const std::uint32_t p = (415148u + 1000u * static_cast<std::uint32_t>(r)) << 4;
  const std::uint32_t tt = (519888u + 500u * static_cast<std::uint32_t>(r)) << 4;
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
          static_cast<std::uint8_t>(tt >> 16), static_cast<std::uint8_t>(tt >> 8), static_cast<std::uint8_t>(tt)};
}

// Two SWx sectors each carry six temperature/pressure blocks, at samples 7, 15, ..., 47. Each of
// the 108 samples must hold the value of the reading its window gives it.
TEST(SectorDecoders, TemperatureAndPressureOfTheFiftyFourSampleLayoutsWithTheirHolds) {
  const TpCase cases[] = {
      {"BMP085", [](CardFormat& f) { f = with_bmp085(f); f.calc_pressure_mag_on_load = f.issue3b = f.prs = true; },
       bmp085_block,
       [](const CardFormat& f, int r) {
         const auto c = bmp085_constants(f);
         const auto b = bmp085_block(r);
         const std::int64_t b5 = *bmp085_b5(c, b[0] << 8 | b[1]);
         return std::pair<std::int32_t, std::int32_t>(
             static_cast<std::int32_t>(bmp085_temperature_tenths(b5) * 10),
             static_cast<std::int32_t>(*bmp085_pressure_pa(c, b5, b[2] << 8 | b[3]) * 1000));
       }},
      {"BMP280", [](CardFormat& f) { f = with_bmp280(f); f.calc_pressure_mag_on_load = f.issue3b = f.issue3f = true; },
       bmp280_block,
       [](const CardFormat& f, int r) {
         const auto b = bmp280_block(r);
         const auto v = bmp280_compensate(bmp280_constants(f), bmp280_adc20(b.data() + 3), bmp280_adc20(b.data()));
         return std::pair<std::int32_t, std::int32_t>(t(v.temperature_c * 100), t(v.pressure_pa * 1000));
       }},
      {"MS58xx (PWA)",
       [](CardFormat& f) {
         f = with_ms58xx(f);
         f.calc_mini_pressure_on_load = f.issue3b = f.issue3f = true;
       },
       [](int r) {
         const std::uint32_t d2 = 6815414u + 1000u * static_cast<std::uint32_t>(r), d1 = 4958179u + 5000u * static_cast<std::uint32_t>(r);
         return std::array<std::uint8_t, 6>{static_cast<std::uint8_t>(d2 >> 16), static_cast<std::uint8_t>(d2 >> 8),
                                            static_cast<std::uint8_t>(d2),       static_cast<std::uint8_t>(d1 >> 16),
                                            static_cast<std::uint8_t>(d1 >> 8),  static_cast<std::uint8_t>(d1)};
       },
       [](const CardFormat& f, int r) {
         const auto v = ms58xx_compensate(f, 4958179u + 5000u * static_cast<std::uint32_t>(r),
                                          6815414u + 1000u * static_cast<std::uint32_t>(r));
         return std::pair<std::int32_t, std::int32_t>(static_cast<std::int32_t>(v.temperature),
                                                      static_cast<std::int32_t>(v.pressure * 100));
       }},
      {"Keller", [](CardFormat& f) { f.calc_pressure_mag_on_load = f.issue3b = f.keller = f.prs = true; },
       [](int r) {
         return std::array<std::uint8_t, 6>{static_cast<std::uint8_t>(0x40 + 8 * r), 0x10, 0x59, 0x00, 0, 0};
       },
       [](const CardFormat&, int r) {
         // P - 16384 = 8r x 256 + 16 counts of 32,768 per 30 bar.
         return std::pair<std::int32_t, std::int32_t>(2000, t(30 * (2048.0 * r + 16) / 32.768) * 100);
       }},
  };
  // Reading 7 covers samples 0..11, reading 15 covers 11..19 (sample 11 goes to 15), and so on up
  // to reading 47, which covers 43..53.
  const std::vector<int> src = held_reading(54, every(7, 8, 47), 4, 4, true, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFormat f;
    c.format(f);
    DecodeState state;
    DataStore store = make_store(108);
    const auto bytes = build(SectorLayout::SWx, 2, [&](SectorBuilder& b, int s) {
      // Sector 1's readings are numbered 6..11, so no value repeats between sectors. For example,
      // sample 7 of sector 1 is reading 0 + 6 = 6.
      for (int j = 7; j < 54; j += 8) b.sample(j).tp = c.block(j / 8 + 6 * s);
    });
    decode_structure_sectors(Decoder::CalcPressureMagOnLoad, bytes.data(), 2, f, state, store);
    EXPECT_FALSE(state.pressure_constants_bad);
    for (int s = 0; s < 2; ++s) {
      for (int j = 0; j < 54; ++j) {
        // Dividing the held sample by 8 gives back the reading number within the sector. For
        // example, 47 / 8 = 5.
        const auto [temp, press] = c.value(f, src[static_cast<std::size_t>(j)] / 8 + 6 * s);
        ASSERT_EQ(store.at(CH_TEMPERATURE, s * 54 + j), temp) << "sector " << s << " sample " << j;
        ASSERT_EQ(store.at(CH_PRESSURE, s * 54 + j), press) << "sector " << s << " sample " << j;
      }
    }
  }
}

// Checks the slow readings of the layouts the 54-sample test does not cover, with each decoder's
// translate function called directly on one sector.
TEST(SectorDecoders, OtherLayoutsHoldTheirSlowReadings) {
  CardFormat f = with_bmp280(CardFormat{});
  f.g_range_coeff = kG;
  DecodeState state;

  {  // SQA: temperature/pressure as the 54-sample layouts, the last held to sample 51; the bend
     // word held like the magnetometer.
    f.graphene_bendy_sensor = f.issue3b = f.issue3f = true;
    DataStore store = make_store(52);
    const auto bytes = build(SectorLayout::SQA, 1, [](SectorBuilder& b, int) {
      for (int j = 7; j < 52; j += 8) b.sample(j).tp = bmp280_block(j / 8);
    });
    // The SQA test compares pressure and analogue values only; temperature is not checked here.
    translate_a_record_graphene_bendy_calc_pressure_on_load_method(bytes.data(), f, state, store);
    // Temperature/pressure readings are held 4 samples each side. The last reading, at 47, is
    // stretched to sample 51.
    const auto tp_src = held_reading(52, every(7, 8, 47), 4, 4, true, true);
    // The bend word in the analogue channel follows the magnetometer's windows of 1 before and 2
    // after.
    const auto mag_src = held_reading(52, every(3, 4, 47), 1, 2, true, true);
    for (int j = 0; j < 52; ++j) {
      const auto b = bmp280_block(tp_src[static_cast<std::size_t>(j)] / 8);
      const auto v = bmp280_compensate(bmp280_constants(f), bmp280_adc20(b.data() + 3), bmp280_adc20(b.data()));
      EXPECT_EQ(store.at(CH_PRESSURE, j), t(v.pressure_pa * 1000)) << j;
      EXPECT_EQ(store.at(CH_ANALOGUE, j), values_of(0, mag_src[static_cast<std::size_t>(j)]).analogue) << j;
    }
  }
  {  // RWL: the BMP085 reading after sample 5 holds over 0-14, the one after sample 24 over 15-36.
    CardFormat r = with_bmp085(CardFormat{});
    r.calc_pressure_on_load = r.prs = true;
    DataStore store = make_store(37);
    const auto bytes = build(SectorLayout::RWL, 1, [](SectorBuilder& b, int) {
      b.sample(5).tp = bmp085_block(0);
      b.sample(24).tp = bmp085_block(1);
    });
    // Only samples 5 and 24 carry a temperature/pressure block in this sector.
    translate_a_record_calc_pressure_on_load_method(bytes.data(), r, state, store);
    EXPECT_EQ(store.at(CH_PRESSURE, 0), 69964000);
    EXPECT_EQ(store.at(CH_PRESSURE, 14), 69964000);
    EXPECT_EQ(store.at(CH_TEMPERATURE, 14), 1500);
    // The second reading gives a different pressure, and that pressure is held unchanged from
    // sample 15 through 36.
    EXPECT_NE(store.at(CH_PRESSURE, 15), 69964000);
    EXPECT_EQ(store.at(CH_PRESSURE, 15), store.at(CH_PRESSURE, 36));
  }
  {  // SAU: analogue word with every sample; temperature and pressure 0.
    CardFormat s;
    s.structure_type_SAU = s.issue3b = true;
    DataStore store = make_store(47);
    // A planted nonzero pressure shows that the SAU decoder writes 0 over the channel rather than
    // leaving old data in it.
    store.at(CH_PRESSURE, 3) = 77;
    const auto bytes = build(SectorLayout::SAU, 1);
    translate_a_record_structure_type_SAU_method(bytes.data(), s, state, store);
    for (int j = 0; j < 47; ++j) {
      EXPECT_EQ(store.at(CH_ANALOGUE, j), values_of(0, j).analogue);
      EXPECT_EQ(store.at(CH_PRESSURE, j), 0);
    }
  }
  {  // WPK: Keller readings after every sixth sample, held 4 each side; the speed sensor in its
     // own channels with the magnetometer's holds, the raw copies keep the tag magnetometer.
    CardFormat w;
    w.velkor = w.keller = w.issue3b = true;
    w.g_range_coeff = kG;
    DataStore store = make_store(43);
    const auto bytes = build(SectorLayout::WPK, 1, [](SectorBuilder& b, int) {
      // The pressure word is (0x41 + j) << 8. Subtracting 0x4000 leaves (1 + j) × 256. For j = 5
      // that is 1536, which gives 30 × 1536 / 32.768 = 1406.25, so 140600 is stored.
      for (int j = 5; j < 43; j += 6) b.sample(j).tp = {static_cast<std::uint8_t>(0x41 + j), 0, 0x59, 0x00};
    });
    translate_a_record_velkor_method(bytes.data(), w, state, store);
    // The Keller readings are at 5, 11, ..., 41, held 4 each side, with the first reading reaching
    // back to sample 0.
    const auto k_src = held_reading(43, every(5, 6, 41), 4, 4, true, false);
    const auto m_src = held_reading(43, every(2, 3, 41), 1, 2, true, false);
    for (int j = 0; j < 43; ++j) {
      const int kj = k_src[static_cast<std::size_t>(j)];
      EXPECT_EQ(store.at(CH_PRESSURE, j), t(30 * ((1.0 + kj) * 256) / 32.768) * 100) << j;
      EXPECT_EQ(store.at(CH_TEMPERATURE, j), 2000);
      const auto sp = values_of(0, m_src[static_cast<std::size_t>(j)]).speed;
      // The speed sensor uses the same axis order and divisors as `mag_gauss`: X from [0], Y from
      // [2] over 1100, and Z from [1] over 980.
      EXPECT_EQ(store.at(CH_SPEED_MAG_X, j), t(sp[0] / 1100.0 * 4096)) << j;
      EXPECT_EQ(store.at(CH_SPEED_MAG_Y, j), t(sp[2] / 1100.0 * 4096)) << j;
      EXPECT_EQ(store.at(CH_SPEED_MAG_Z, j), t(sp[1] / 980.0 * 4096)) << j;
      EXPECT_EQ(store.at(CH_MAG_RAW_X, j), store.at(CH_MAG_X, j));
    }
  }
}

TEST(SectorDecoders, AllZeroBmp085ConstantsGiveZeroTemperatureAndPressure) {
  CardFormat f;  // constants all 0: pressure_factory_values_good is false
  f.calc_pressure_mag_on_load = f.issue3b = f.prs = true;
  DecodeState state;
  DataStore store = make_store(54);
  // A planted 5 in every sample proves that zero constants lead the decoder to write 0, not to
  // skip the channel.
  std::fill_n(store.channel(CH_PRESSURE).data(), 54, 5);
  const auto bytes = build(SectorLayout::SWx, 1, [](SectorBuilder& b, int) {
    for (int j = 7; j < 54; j += 8) b.sample(j).tp = bmp085_block(j);
  });
  translate_a_record_calc_pressure_mag_on_load_method(bytes.data(), f, state, store);
  for (int j = 0; j < 54; ++j) {
    EXPECT_EQ(store.at(CH_TEMPERATURE, j), 0);
    EXPECT_EQ(store.at(CH_PRESSURE, j), 0);
  }
  // Constants that pass the factory check but would divide by zero give 0 and are reported.
  f = with_bmp085(f);
  f.pressure_AC5 = 0;
  f.pressure_MD = 0;
  // The store is replaced by a fresh one inside the call, so the 0 checked afterwards comes from
  // this decode.
  translate_a_record_calc_pressure_mag_on_load_method(bytes.data(), f, state, store = make_store(54));
  // The same `DecodeState` is reused here, so this flag is the one set by this second decode.
  EXPECT_TRUE(state.pressure_constants_bad);
  EXPECT_EQ(store.at(CH_PRESSURE, 20), 0);
}

TEST(SectorDecoders, Bmp085ReadingsWithAnOverflowingB5AreStoredAsZeroAndCounted) {
  // X1 + MD = 1 made B5 about 6.7e7 and B2 x B6 x B6 overflowed 64 bits: a garbage pressure.
  CardFormat f = with_bmp085(CardFormat{});
  f.calc_pressure_mag_on_load = f.issue3b = f.prs = true;
  f.pressure_AC5 = 0;  // X1 is 0 for every UT
  f.pressure_MD = 1;
  f.pressure_MC = 32767;
  DecodeState state;
  DataStore store = make_store(54);
  const auto bytes = build(SectorLayout::SWx, 1, [](SectorBuilder& b, int) {
    for (int j = 7; j < 54; j += 8) b.sample(j).tp = bmp085_block(j);
  });
  translate_a_record_calc_pressure_mag_on_load_method(bytes.data(), f, state, store);
  for (int j = 0; j < 54; ++j) {
    EXPECT_EQ(store.at(CH_TEMPERATURE, j), 0) << j;
    EXPECT_EQ(store.at(CH_PRESSURE, j), 0) << j;
  }
  // The six readings are at samples 7, 15, 23, 31, 39 and 47; each is rejected once and its whole
  // window is stored as 0.
  EXPECT_EQ(state.pressure_readings_rejected, 6);  // one per reading of the sector (samples 7, 15, ..., 47)
}

TEST(SectorDecoders, MagnetometerOverflowHighByteIsReadAsF8) {
  CardFormat f;
  f.calc_pressure_mag_on_load = f.issue3b = true;
  DecodeState state;
  DataStore store = make_store(54);
  const auto bytes = build(SectorLayout::SWx, 1, [](SectorBuilder& b, int) {
    // Sample 3's magnetometer reading covers samples 0..5. Its Z source word has the high byte
    // 0xF0, which the decoder reads as 0xF8.
    b.sample(3).mag = {0, static_cast<std::int16_t>(0xF012), 0};
    // Sample 7's reading has the high byte 0xF1, which is kept. Sample 6 holds this reading.
    b.sample(7).mag = {0, static_cast<std::int16_t>(0xF112), 0};
  });
  translate_a_record_calc_pressure_mag_on_load_method(bytes.data(), f, state, store);
  EXPECT_EQ(store.at(CH_MAG_Z, 0), t(static_cast<std::int16_t>(0xF812) / 980.0 * 8192));
  EXPECT_EQ(store.at(CH_MAG_Z, 6), t(static_cast<std::int16_t>(0xF112) / 980.0 * 8192));
  // The small tag's magnetometer has no such reading.
  f.tivet_orvalo_dont_switch_mag_yz = true;
  translate_a_record_calc_pressure_mag_on_load_method(bytes.data(), f, state, store = make_store(54));
  // With the small-tag flag, X is -mag[1] and the word is used as it stands, with no 0xF8
  // replacement.
  EXPECT_EQ(store.at(CH_MAG_X, 0), -static_cast<std::int16_t>(0xF012));
}

// `writes_channel` says whether the decoder writes `CH_SD_RESET` at all. The last field is the
// reset count expected after sectors flagged 1, 0 and 1.
struct ResetCase {
  const char* name;
  SectorLayout layout;
  Decoder decoder;
  std::function<void(CardFormat&)> format;
  bool writes_channel;
  std::int64_t count_after_two_reset_sectors;
};

TEST(SectorDecoders, SdResetMarksAndCounts) {
  const ResetCase cases[] = {
      {"SWL", SectorLayout::SWx, Decoder::CalcPressureMagOnLoad, [](CardFormat& f) { f.calc_pressure_mag_on_load = true; }, true, 1},
      {"TWA", SectorLayout::TWA, Decoder::Tivet40130404, [](CardFormat& f) { f.tivet_acc_mag_temp_pressure_40130404 = true; }, true, 1},
      {"SQA", SectorLayout::SQA, Decoder::GrapheneBendy, [](CardFormat& f) { f.graphene_bendy_sensor = true; }, true, 1},
      {"SPA", SectorLayout::SPA, Decoder::AccMag32gb, [](CardFormat& f) { f.acc_mag_32gb = true; }, true, 2},
      {"SAU", SectorLayout::SAU, Decoder::StructureTypeSAU, [](CardFormat& f) { f.structure_type_SAU = true; }, true, 2},
      {"RWL", SectorLayout::RWL, Decoder::CalcPressureOnLoad, [](CardFormat& f) { f.calc_pressure_on_load = true; }, false, 0},
      {"WPK", SectorLayout::WPK, Decoder::Velkor, [](CardFormat& f) { f.velkor = true; }, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFormat f;
    c.format(f);
    const int n = SectorBuilder::samples(c.layout);
    DataStore store = make_store(3 * n);
    // Pre-filling with 7 separates a channel the decoder never writes from one it writes with 0 or
    // 1.
    std::fill_n(store.channel(CH_SD_RESET).data(), 3 * n, 7);
    // Sectors 0 and 2 were written after a reset, sector 1 was not.
    const auto bytes = build(c.layout, 3, [](SectorBuilder& b, int s) { b.sd_reset(s == 1 ? 0 : 1); });
    DecodeState state;
    decode_structure_sectors(c.decoder, bytes.data(), 3, f, state, store);
    EXPECT_EQ(state.sd_card_resets_count, c.count_after_two_reset_sectors);
    EXPECT_EQ(state.sd_card_resets_detected, c.count_after_two_reset_sectors > 0);
    for (int i = 0; i < 3 * n; ++i) {
      // For decoders that write the channel, every sample of sector 1 must read 0 and every sample
      // of sectors 0 and 2 must read 1.
      const int expected = !c.writes_channel ? 7 : (i / n == 1 ? 0 : 1);
      ASSERT_EQ(store.at(CH_SD_RESET, i), expected) << i;
    }
  }
}

TEST(SectorDecoders, DigitalLightAndGrapheneByte) {
  CardFormat f;
  // With `digital_light_no_batt`, the battery word is not written and light is computed from two
  // light channels.
  f.calc_pressure_mag_on_load = f.issue3b = f.issue3f = f.digital_light_no_batt = f.graphene_sensor = true;
  DecodeState state;
  DataStore store = make_store(54);
  const auto bytes = build(SectorLayout::SWx, 1, [](SectorBuilder& b, int) {
    b.light_channels(1000, 600);
    b.graphene(200);
  });
  translate_a_record_calc_pressure_mag_on_load_method(bytes.data(), f, state, store);
  // (0.0229 × 1000 − 0.0291 × 600) × 4096 is truncated, just as the decoder is expected to.
  EXPECT_EQ(store.at(CH_LIGHT, 53), t((0.0229 * 1000 - 0.0291 * 600) * 4096));
  EXPECT_EQ(store.at(CH_BATTERY, 0), 0);
  EXPECT_EQ(store.at(CH_ANALOGUE, 17), 200);

  // SQA with the digital-light flag writes neither battery nor light.
  CardFormat q;
  q.graphene_bendy_sensor = q.digital_light_no_batt = true;
  DataStore qs = make_store(52);
  // With the same flag, the SQA decoder leaves both battery and light at the store's zero.
  translate_a_record_graphene_bendy_calc_pressure_on_load_method(build(SectorLayout::SQA, 1).data(), q, state, qs);
  EXPECT_EQ(qs.at(CH_LIGHT, 0), 0);
  EXPECT_EQ(qs.at(CH_BATTERY, 0), 0);
}

TEST(SectorDecoders, SmallTagTwelveGRule) {
  CardFormat f;
  f.acc_mag_32gb = f.loading_tivet_data_acc_mag = true;
  // 20,000 × 0.000732 is 14.64, which is below the limit the rule tests.
  f.g_range_coeff = 0.000732;  // the 16 g code; a first sample of 20,000 counts reads as 14.6 g
  const auto bytes = build(SectorLayout::SPA, 1, [](SectorBuilder& b, int) { b.sample(0).acc = {20000, 0, 0}; });
  {
    DecodeState state;
    DataStore store = make_store(38);
    translate_a_record_acc_mag_32gb_tivet_method(bytes.data(), f, state, store);
    // On split 0, the decoder stores a range coefficient divided by 15.8 in the state and uses it
    // for the samples.
    EXPECT_DOUBLE_EQ(state.g_range_coeff, 0.000732 / 15.8);
    // On the small tag's axes, Y comes from −acc[0], so the first sample's 20,000 counts appear
    // negated in Y.
    EXPECT_EQ(store.at(CH_ACC_Y, 0), t(-20000 * (0.000732 / 15.8) * 4096));
  }
  {  // Not on split 0: the range stands.
    DecodeState state;
    state.split_loaded_index = 1;
    DataStore store = make_store(38);
    translate_a_record_acc_mag_32gb_tivet_method(bytes.data(), f, state, store);
    // On another split, the state's coefficient stays at its initial 0 and the format's 0.000732
    // is used unchanged.
    EXPECT_EQ(state.g_range_coeff, 0);
    EXPECT_EQ(store.at(CH_ACC_Y, 0), t(-20000 * 0.000732 * 4096));
  }
}

TEST(SectorDecoders, RealisticAccelerationScale) {
  CardFormat f;
  f.calc_pressure_mag_on_load = f.issue3b = true;  // g_range_coeff 0.012, scale 9.81
  DecodeState state;
  DataStore store = make_store(54);
  const auto bytes = build(SectorLayout::SWx, 1, [](SectorBuilder& b, int) { b.sample(0).acc = {4096, -4096, 1}; });
  translate_a_record_calc_pressure_mag_on_load_method(bytes.data(), f, state, store);
  // 4096 >> 4 = 256, and 256 × 0.012 / 9.81 × 4096 = 1282.6, which truncates to 1282. For Z, 1 >>
  // 4 is 0.
  EXPECT_EQ(store.at(CH_ACC_X, 0), 1282);   // 256 x 0.012 / 9.81 x 4096 = 1282.6
  EXPECT_EQ(store.at(CH_ACC_Y, 0), -1282);
  EXPECT_EQ(store.at(CH_ACC_Z, 0), 0);
}

TEST(SectorDecoders, ASectorPastTheEndOfTheSplitKeepsOnlyWhatFits) {
  CardFormat f;
  f.calc_pressure_mag_on_load = f.issue3b = true;
  f.g_range_coeff = kG;
  DecodeState state;
  state.scale_acc_to_use = 1.0;
  // The store has room for 74 events: one full sector of 54 and 20 samples of the second.
  DataStore store = make_store(54 + 20);
  const auto bytes = build(SectorLayout::SWx, 2);
  decode_structure_sectors(Decoder::CalcPressureMagOnLoad, bytes.data(), 2, f, state, store);
  // 108 − 74 = 34 samples of the second sector are dropped.
  EXPECT_EQ(state.events_dropped, 34);
  // `ctr_1000000` still counts all 108 decoded events, including the dropped ones.
  EXPECT_EQ(store.ctr_1000000, 108);
  // The last stored sample, index 73, is sample 19 of sector 1, so the data that fits is kept in
  // order.
  EXPECT_EQ(store.at(CH_ACC_X, 54 + 19), shifted16(values_of(1, 19))[0]);
  // A further sector finds no room at all.
  decode_structure_sectors(Decoder::CalcPressureMagOnLoad, bytes.data(), 1, f, state, store);
  // The store is already full, so all 54 samples of this sector are dropped and added to the
  // running count in the same state.
  EXPECT_EQ(state.events_dropped, 34 + 54);
}

TEST(SectorDecoders, GarbageSectorsDecodeWithoutFaults) {
  // The fixed seed makes the random sectors the same on every run.
  std::mt19937 rng(1234);
  std::vector<std::uint8_t> garbage(512 * 8);
  for (auto& b : garbage) b = static_cast<std::uint8_t>(rng());
  // Byte 511 of every 512-byte sector is set to 1.
  for (std::size_t i = 510; i < garbage.size(); i += 512) garbage[i + 1] = 1;
  const Decoder decoders[] = {Decoder::CalcPressureMagOnLoad, Decoder::Tivet40130404, Decoder::GrapheneBendy,
                              Decoder::CalcPressureOnLoad,    Decoder::AccMag32gb,    Decoder::AccMag32gbTivet,
                              Decoder::StructureTypeSAU,      Decoder::Velkor};
  // Four flag sets alternate the BMP085 and BMP280 constants and switch the issue, Keller,
  // mini-pressure and digital-light paths. The mini-pressure constants are all 65535.
  for (int variant = 0; variant < 4; ++variant) {
    CardFormat f = variant % 2 ? with_bmp085(CardFormat{}) : with_bmp280(CardFormat{});
    f.issue3b = variant < 2;
    f.issue3f = variant == 0;
    f.keller = variant == 3;
    f.prs = true;
    f.calc_mini_pressure_on_load = variant == 2;
    f.mini_pressure_C1 = f.mini_pressure_C2 = f.mini_pressure_C5 = 65535;
    f.digital_light_no_batt = variant == 1;
    for (Decoder d : decoders) {
      DecodeState state;
      state.scale_acc_to_use = 1e-9;  // extreme values must be held to the channel range
      // Even the shortest layout, at 37 samples, fills 8 × 37 = 296 events, which is more than
      // 250. Every decoder must therefore drop events while still reporting all 8 sectors decoded.
      DataStore store = make_store(250);
      EXPECT_EQ(decode_structure_sectors(d, garbage.data(), 8, f, state, store), 8);
      EXPECT_GT(state.events_dropped, 0);
    }
  }
  // Not a structure-coded decoder: nothing happens.
  DecodeState state;
  DataStore store = make_store(10);
  // `GenericRecord` is not structure-coded, so it returns 0 and stores no events.
  EXPECT_EQ(decode_structure_sector(Decoder::GenericRecord, garbage.data(), CardFormat{}, state, store), 0);
  EXPECT_EQ(store.ctr_1000000, 0);
}

// Whole card images from the card image writer, through header analysis, decoder selection and
// the load loop's sequence-marker rule.
struct DecodedCard {
  // The format as built from the command sector and the header sectors.
  CardFormat format;
  // The decoder `select_decoder` picks for that format.
  Decoder decoder = Decoder::None;
  // The sample count for the layout of the format.
  int samples = 0;
  // The number of leading data sectors that share the first data sector's sequence bytes.
  std::int64_t sectors = 0;
  DataStore store;
  DecodeState state;
};

// Data is read from byte 1024 onward, the same offset as header sector `s2`. Sectors are counted
// while bytes 10 and 11 match those of the first data sector, so the count stops at the first
// sector that differs, and stale sectors after the data are left out. The store is then sized to
// exactly sectors × samples.
DecodedCard decode_card(const std::vector<std::uint8_t>& bytes, platform::ScriptedDialogs& dialogs) {
  DecodedCard c;
  platform::Console console(false);
  const Sector s0(bytes.data(), kSectorBytes), s1(bytes.data() + 512, kSectorBytes), s2(bytes.data() + 1024, kSectorBytes);
  apply_command_sector(s0, c.format, false, console);
  apply_header_sector(s0, s1, s2, c.format, dialogs, console);
  c.decoder = select_decoder(c.format);
  c.samples = samples_per_sector(card_layout(c.format));
  const std::uint8_t* data = bytes.data() + 1024;
  const std::size_t whole = (bytes.size() - 1024) / 512;
  while (static_cast<std::size_t>(c.sectors) < whole && data[c.sectors * 512 + 10] == data[10] &&
         data[c.sectors * 512 + 11] == data[11])
    ++c.sectors;
  c.store = make_store(c.sectors * c.samples);
  decode_structure_sectors(c.decoder, data, c.sectors, c.format, c.state, c.store);
  return c;
}

TEST(CardImages, TheDemoCardCarriesADiveProfile) {
  platform::ScriptedDialogs dialogs;
  const auto card = test::demo_card(0.5);
  const DecodedCard c = decode_card(card.bytes(), dialogs);
  ASSERT_EQ(c.decoder, Decoder::CalcPressureMagOnLoad);
  ASSERT_TRUE(c.format.keller);
  EXPECT_EQ(c.sectors * 54, card.events());
  // Event index is seconds × 40; pressure is stored in hundredths of a millibar, and temperature,
  // below, in hundredths of a degree.
  auto mbar = [&](double seconds) { return c.store.at(CH_PRESSURE, static_cast<std::int64_t>(seconds * 40)) / 100.0; };
  auto celsius = [&](double seconds) { return c.store.at(CH_TEMPERATURE, static_cast<std::int64_t>(seconds * 40)) / 100.0; };
  EXPECT_NEAR(mbar(300), 1013, 2);       // walking at the surface
  EXPECT_NEAR(celsius(300), 14, 0.2);
  EXPECT_GT(mbar(1320 + 135), 2800);     // the bottom of the first dive, below 18 m
  EXPECT_LT(mbar(1320 + 135), 4300);
  EXPECT_LT(celsius(1320 + 135), 11);
  EXPECT_NEAR(mbar(1320 + 269.9), 1013, 40);  // back at the surface
  // Pressure 45 s into the dive is higher than at 20 s.
  EXPECT_GT(mbar(1320 + 45), mbar(1320 + 20));  // descending
}

struct CardCase {
  const char* name;
  // The structure code written into the card header.
  const char* code;
  // The command string written into the command sector.
  const char* command;
  // Writes the sensor constants, and any extra header settings, into the header.
  std::function<void(test::CardImageBuilder&)> header;
  // Gives the temperature/pressure block for reading r; the sample builder below uses r = event /
  // 8.
  std::function<std::array<std::uint8_t, 6>(int reading)> block;
  // Gives the expected stored pressure for a block, computed with the format the header produced.
  std::function<std::int32_t(const CardFormat&, const std::array<std::uint8_t, 6>&)> pressure;
};

TEST(CardImages, FiftyFourSampleCardsDecodeTheirPressureSensors) {
  const CardCase cases[] = {
      {"PWA", "PWA", "AM",
       [](test::CardImageBuilder& b) { b.mini_pressure({0, 34982, 36352, 20328, 22354, 26646, 26146}); },
       [](int r) { return test::ms58xx_block(4958179u + 977u * static_cast<std::uint32_t>(r), 6815414u + 31u * static_cast<std::uint32_t>(r)); },
       [](const CardFormat& f, const std::array<std::uint8_t, 6>& b) {
         return static_cast<std::int32_t>(ms58xx_compensate(f, be24(b.data() + 3), be24(b.data())).pressure * 100);
       }},
      {"TWA", "TWA", "AMTP",
       [](test::CardImageBuilder& b) { b.bmp280(test::bmp280_example_constants()).command_at(90, "R08"); },
       [](int r) { return test::bmp280_block(519888u + 7u * static_cast<std::uint32_t>(r), 415148u - 301u * static_cast<std::uint32_t>(r)); },
       [](const CardFormat& f, const std::array<std::uint8_t, 6>& b) {
         return t(bmp280_compensate(bmp280_constants(f), bmp280_adc20(b.data() + 3), bmp280_adc20(b.data())).pressure_pa * 1000);
       }},
      {"SWL", "SWL", "AMTP",
       [](test::CardImageBuilder& b) { b.bmp085(test::bmp085_example_constants()).sensor_variant('B'); },
       [](int r) { return test::bmp085_block(static_cast<std::uint16_t>(27898 + r), static_cast<std::uint16_t>(23843 + 13 * r)); },
       [](const CardFormat& f, const std::array<std::uint8_t, 6>& b) {
         const auto c = bmp085_constants(f);
         const auto b5 = bmp085_b5(c, b[0] << 8 | b[1]);
         return static_cast<std::int32_t>(*bmp085_pressure_pa(c, *b5, b[2] << 8 | b[3]) * 1000);
       }},
  };
  // Reading 7 covers samples 0..11, 15 covers 11..19, and 47 covers 43..53, as in the 54-sample
  // test.
  const std::vector<int> src = held_reading(54, every(7, 8, 47), 4, 4, true, true);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    test::CardImageBuilder b(test::CardLayoutKind::SWx);
    b.command(k.command).structure_code(k.code).date(1, 2, 2024);
    k.header(b);
    b.samples([&](std::int64_t i) {
       test::SampleValues v;
       v.acc = {static_cast<std::int16_t>(i % 1000), 16, static_cast<std::int16_t>(-i % 777)};
       // Every block of 8 consecutive events shares one reading number, so the block at each
       // reading sample is known from its event index.
       v.tp = k.block(static_cast<int>(i / 8));
       return v;
     })
        .data(5)
        .stale_sectors(2);
    platform::ScriptedDialogs dialogs;
    const DecodedCard c = decode_card(b.bytes(), dialogs);
    ASSERT_EQ(c.sectors, 5);
    EXPECT_TRUE(c.format.pressure_factory_values_good || c.format.calc_mini_pressure_on_load);
    EXPECT_FALSE(c.state.pressure_constants_bad);
    for (std::int64_t i = 0; i < 5 * 54; ++i) {
      // For example, for i = 60 the sector base is 54 and 60 % 54 = 6. `src[6]` = 7, so the
      // reading event is 61 and the block is `block(61 / 8)` = `block(7)`.
      const std::int64_t reading_event = i / 54 * 54 + src[static_cast<std::size_t>(i % 54)];
      ASSERT_EQ(c.store.at(CH_PRESSURE, i), k.pressure(c.format, k.block(static_cast<int>(reading_event / 8)))) << i;
    }
    if (c.decoder == Decoder::Tivet40130404) {  // small-tag axes and the small tag's 8 g code
      // acc[1] is 16 for every event, and on the small-tag axes X is −acc[1]. Scaling uses
      // 0.000244 and 9.81.
      EXPECT_EQ(c.store.at(CH_ACC_X, 0), t(-16 * 0.000244 / 9.81 * 4096));
      // At event 100, acc[0] is 100 % 1000 = 100, so Y is −100 scaled the same way.
      EXPECT_EQ(c.store.at(CH_ACC_Y, 100), t(-100 * 0.000244 / 9.81 * 4096));
    }
  }
}

}  // namespace
}  // namespace trevant::sector_decoders_test
