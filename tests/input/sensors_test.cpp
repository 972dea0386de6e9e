#include "input/sensors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sensor_constants.h"

namespace trevant {
namespace {

using test::with_bmp085;
using test::with_bmp280;
using test::with_ms58xx;

TEST(Bmp085, DatasheetExampleGivesPublishedTemperatureAndPressure) {
  const Bmp085Constants c = bmp085_constants(with_bmp085(CardFormat{}));
  const auto b5 = bmp085_b5(c, 27898);
  ASSERT_TRUE(b5.has_value());
  EXPECT_EQ(*b5, 2400);  // the worked example shows 2399: its X2 is rounded down, integer division truncates
  EXPECT_EQ(bmp085_temperature_tenths(*b5), 150);  // 15.0 degrees C
  const auto p = bmp085_pressure_pa(c, *b5, 23843);
  ASSERT_TRUE(p.has_value());
  // B1 x B6 x B6 is 1.6e10 here: taken in 32 bits it wraps and the result is about 0.5 hPa off.
  EXPECT_EQ(*p, 69964);
}

TEST(Bmp085, ConstantsThatWouldDivideByZeroGiveNoValue) {
  Bmp085Constants c;  // all zero: X1 + MD is 0 and B4 is 0
  EXPECT_FALSE(bmp085_b5(c, 27898).has_value());
  c = bmp085_constants(with_bmp085(CardFormat{}));
  c.AC4 = 0;
  EXPECT_FALSE(bmp085_pressure_pa(c, 2399, 23843).has_value());
}

TEST(Bmp085, DenominatorOfOneOrATemperatureOutsideTheSensorsRangeGivesNoValue) {
  // X1 + MD = 1 gave B5 about 6.7e7, and B2 x B6 x B6 overflowed 64 bits: a garbage pressure.
  Bmp085Constants c = bmp085_constants(with_bmp085(CardFormat{}));
  c.AC5 = 0;  // X1 = 0 for every UT
  c.MD = 1;
  c.MC = 32767;
  EXPECT_FALSE(bmp085_b5(c, 27898).has_value());
  EXPECT_FALSE(bmp085_pressure_pa(c, std::int64_t{32767} * 2048, 23843).has_value());
  // B5 depends on UT: the same constants give a value for one sample and none for another.
  c = bmp085_constants(with_bmp085(CardFormat{}));
  struct Case {
    std::int64_t ut;
    bool usable;
  };
  for (const Case& k : {Case{27898, true}, Case{0, false}, Case{65535, false}}) {
    const auto b5 = bmp085_b5(c, k.ut);
    EXPECT_EQ(b5.has_value(), k.usable) << k.ut;
    if (b5) {
      EXPECT_GE(bmp085_temperature_tenths(*b5), -400);
      EXPECT_LE(bmp085_temperature_tenths(*b5), 850);
    }
  }
  EXPECT_FALSE(bmp085_pressure_pa(c, 851 * 16, 23843).has_value());
  EXPECT_TRUE(bmp085_pressure_pa(c, 850 * 16, 23843).has_value());
}

TEST(Bmp280, DatasheetExampleGivesPublishedValues) {
  const CardFormat f = with_bmp280(CardFormat{});
  const Bmp280Reading r = bmp280_compensate(bmp280_constants(f), 519888, 415148);
  EXPECT_NEAR(r.temperature_c, 25.08, 0.005);
  EXPECT_EQ(r.t_fine, 128422);
  EXPECT_TRUE(r.pressure_valid);
  EXPECT_NEAR(r.pressure_pa, 100653.27, 0.02);  // the floating-point form gives 100653.26
}

TEST(Bmp280, ZeroPressureConstantsGiveZeroInsteadOfDividing) {
  const Bmp280Reading r = bmp280_compensate(Bmp280Constants{}, 519888, 415148);
  EXPECT_FALSE(r.pressure_valid);
  EXPECT_EQ(r.pressure_pa, 0);
  EXPECT_EQ(r.temperature_c, 0);
}

TEST(Bmp280, TwentyBitReadingsFromThreeBytes) {
  const std::uint8_t b[3] = {0x65, 0x5A, 0xC0};
  EXPECT_EQ(bmp280_adc20(b), 0x655AC);
}

TEST(Ms58xx, DatasheetStyleExampleWithTruncatingDivisions) {
  const Ms58xxReading r = ms58xx_compensate(with_ms58xx(CardFormat{}), 4958179, 6815414);
  EXPECT_EQ(r.temperature, 1982);  // dT = -5962; the division truncates toward zero
  EXPECT_EQ(r.pressure, 39998);    // 3999.8 mbar
}

TEST(Keller, PressureAndTemperatureWords) {
  // P - 16384 = (0x80 - 64) * 256 + 0 = 16384 counts: half of the 30-bar range.
  EXPECT_EQ(keller_pressure_count(0x80, 0x00, 30), 15000);
  EXPECT_EQ(keller_pressure_count(0x40, 0x00, 30), 0);
  EXPECT_EQ(keller_pressure_count(0x3F, 0x00, 30), -234);  // below zero: trunc(-7.8125 * 30)
  // T div 16 = 1424: (1424 - 24) * 0.05 - 50 = 20 degrees; an unsigned word above 0x7FFF is hot.
  EXPECT_EQ(keller_temperature_channel(22784), 2000);
  EXPECT_EQ(keller_temperature_channel(0xFFF0), 15355);
}

struct LuxCase {
  double c0, c1, lux;
};

TEST(Tsl2561, EveryBranchOfTheLuxFormula) {
  const LuxCase cases[] = {
      {0, 100, 0},                                     // no visible light
      {1000, 0, 31.5},                                 // r = 0
      {1000, 520, 31.5 - 59.3 * std::pow(0.52, 1.4)},   // r = 0.52, lowest branch
      {1000, 600, 22.9 - 0.0291 * 600},                // 0.52 < r <= 0.65
      {1000, 800, 15.7 - 0.018 * 800},                 // r = 0.80 exactly: the 0.65-0.80 branch
      {10, 13, 0.0338 - 0.0026 * 13},                  // r = 1.30 exactly: the 0.80-1.30 branch
      {1000, 1301, 0},                                 // r > 1.30
  };
  for (const auto& c : cases) EXPECT_NEAR(tsl2561_lux(c.c0, c.c1), c.lux, 1e-3) << c.c0 << " " << c.c1;
}

TEST(Tsl2561, SectorWordsTakeTheAbsoluteHighByte) {
  std::array<std::uint8_t, 512> s{};
  s[8] = 0xE8;  // channel 0: 232 + |int8(0x03)| * 256 = 1000
  s[9] = 0x03;
  s[6] = 0x00;  // channel 1: 0 + |int8(0xFF)| * 256 = 256
  s[7] = 0xFF;
  const double lux = 0.0315 * 1000 - 0.0593 * 1000 * std::pow(0.256, 1.4);
  EXPECT_EQ(digital_light_channel(s.data()), static_cast<std::int32_t>(lux * 4096));
}

TEST(ChannelValues, TruncateTowardZeroAndHoldToTheInt32Range) {
  EXPECT_EQ(to_channel_value(2.9), 2);
  EXPECT_EQ(to_channel_value(-2.9), -2);
  EXPECT_EQ(to_channel_value(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(to_channel_value(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(to_channel_value(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(to_channel_value(std::int64_t{5'000'000'000}), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(sector_word(0xFF, 0x10), -240);
  EXPECT_EQ(sector_word(0x12, 0x34), 0x1234);
}

}  // namespace
}  // namespace trevant
