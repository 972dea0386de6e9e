/*
 * Turns raw sensor words into channel values and readings: saturating int32 conversions, the
 * BMP085 integer algorithm in two steps, the BMP280 floating-point compensation, the MS58xx
 * integer compensation, the Keller words and TSL2561 lux. For a BMP085 sample, bmp085_b5 runs
 * first on its UT, and the B5 it returns feeds bmp085_pressure_pa for the same sample. The
 * calibration constants come from the CardFormat, copied by bmp085_constants and bmp280_constants.
 * No function keeps state.
 */
#include "input/sensors.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace trevant {

std::int32_t to_channel_value(double v) {
  // Inside the range a conversion truncates toward zero by itself (and needs no library call).
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(v);
  if (!(v == v)) return 0;  // NaN
  // Values past the range, infinities included, clamp to the nearer end.
  return v > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
}

std::int32_t to_channel_value(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// ---- BMP085 family ----------------------------------------------------------------------

Bmp085Constants bmp085_constants(const CardFormat& f) {
  // Fields not set from the format keep their default of 0.
  Bmp085Constants c;
  c.AC1 = f.pressure_AC1;
  c.AC2 = f.pressure_AC2;
  c.AC3 = f.pressure_AC3;
  c.AC4 = f.pressure_AC4;
  c.AC5 = f.pressure_AC5;
  c.AC6 = f.pressure_AC6;
  c.B1 = f.pressure_B1;
  c.B2 = f.pressure_B2;
  c.MB = f.pressure_MB;
  c.MC = f.pressure_MC;
  c.MD = f.pressure_MD;
  return c;
}

std::optional<std::int64_t> bmp085_b5(const Bmp085Constants& c, std::int64_t ut) {
  // Worked example: AC6 20000, AC5 32768 and UT 21000 give X1 = 1000 * 32768 >> 15 = 1000.
  const std::int64_t x1 = ((ut - static_cast<std::int64_t>(c.AC6)) * static_cast<std::int64_t>(c.AC5)) >> 15;
  const std::int64_t den = x1 + c.MD;
  if (den == 0 || den == 1) return std::nullopt;
  // Continuing the example with MD 3000 and MC -8000: X2 = -16384000 / 4000 = -4096, so B5 = -3096
  // and the temperature is (-3088) >> 4 = -193, that is -19.3 degrees C, inside the range.
  const std::int64_t x2 = (static_cast<std::int64_t>(c.MC) * 2048) / den;
  const std::int64_t b5 = x1 + x2;
  const std::int64_t tenths = bmp085_temperature_tenths(b5);
  if (tenths < kBmp085MinTenths || tenths > kBmp085MaxTenths) return std::nullopt;
  return b5;
}

std::optional<std::int64_t> bmp085_pressure_pa(const Bmp085Constants& c, std::int64_t b5, std::int64_t up) {
  const std::int64_t tenths = bmp085_temperature_tenths(b5);
  // The range test is repeated so that a B5 not produced by bmp085_b5 is refused here too.
  if (tenths < kBmp085MinTenths || tenths > kBmp085MaxTenths) return std::nullopt;
  const std::int64_t b6 = b5 - 4000;
  const std::int64_t b6b6 = b6 * b6;
  const std::int64_t b3 = (((c.B2 * b6b6) >> 23) + ((c.AC2 * b6) >> 11) + 4 * static_cast<std::int64_t>(c.AC1) + 2) >> 2;
  std::int64_t x1 = (c.AC3 * b6) >> 13;
  std::int64_t x2 = (c.B1 * b6b6) >> 28;
  const std::int64_t x3 = (x1 + x2 + 2) >> 2;
  // B4 and B7 are unsigned 32-bit quantities in the sensor's algorithm.
  const std::uint32_t b4 = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(c.AC4) * static_cast<std::uint32_t>(x3 + 32768)) >> 15);
  if (b4 == 0) return std::nullopt;
  // The difference is cast to 32 bits unsigned and the product wraps modulo 2^32, as the
  // algorithm's unsigned B7 does.
  const std::uint32_t b7 = static_cast<std::uint32_t>(up - b3) * 50000u;
  // Below 0x80000000 the value is doubled before dividing. Above it, it is divided first and then
  // doubled, which rounds differently, so both branches are needed to match the algorithm.
  std::int64_t p = b7 < 0x80000000u ? (static_cast<std::int64_t>(b7) * 2) / b4 : static_cast<std::int64_t>(b7 / b4) * 2;
  x1 = (p >> 8) * (p >> 8);
  x1 = (x1 * 3038) >> 16;
  x2 = (-7357 * p) >> 16;
  p += (x1 + x2 + 3791) >> 4;
  return p;
}

// ---- BMP280 -----------------------------------------------------------------------------

Bmp280Constants bmp280_constants(const CardFormat& f) {
  Bmp280Constants c;
  c.dig_T1 = f.dig_T1;
  c.dig_T2 = f.dig_T2;
  c.dig_T3 = f.dig_T3;
  c.dig_P1 = f.dig_P1;
  c.dig_P2 = f.dig_P2;
  c.dig_P3 = f.dig_P3;
  c.dig_P4 = f.dig_P4;
  c.dig_P5 = f.dig_P5;
  c.dig_P6 = f.dig_P6;
  c.dig_P7 = f.dig_P7;
  c.dig_P8 = f.dig_P8;
  c.dig_P9 = f.dig_P9;
  return c;
}

Bmp280Reading bmp280_compensate(const Bmp280Constants& c, std::int32_t adc_T, std::int32_t adc_P) {
  Bmp280Reading r;
  double var1 = (adc_T / 16384.0 - c.dig_T1 / 1024.0) * c.dig_T2;
  double var2 = (adc_T / 131072.0 - c.dig_T1 / 8192.0) * (adc_T / 131072.0 - c.dig_T1 / 8192.0) * c.dig_T3;
  // The pressure part uses t_fine truncated toward zero, while the temperature uses the
  // untruncated sum.
  r.t_fine = std::trunc(var1 + var2);
  r.temperature_c = (var1 + var2) / 5120.0;

  var1 = r.t_fine / 2.0 - 64000.0;
  var2 = var1 * var1 * c.dig_P6 / 32768.0;
  var2 = var2 + var1 * c.dig_P5 * 2.0;
  var2 = var2 / 4.0 + c.dig_P4 * 65536.0;
  var1 = (c.dig_P3 * var1 * var1 / 524288.0 + c.dig_P2 * var1) / 524288.0;
  var1 = (1.0 + var1 / 32768.0) * c.dig_P1;
  // The reading keeps its temperature, and pressure_valid stays false.
  if (var1 == 0.0) return r;  // pressure 0: the constants would divide by zero
  double p = 1048576.0 - adc_P;
  p = (p - var2 / 4096.0) * 6250.0 / var1;
  var1 = c.dig_P9 * p * p / 2147483648.0;
  var2 = p * c.dig_P8 / 32768.0;
  r.pressure_pa = p + (var1 + var2 + c.dig_P7) / 16.0;
  r.pressure_valid = true;
  return r;
}

// ---- MS58xx -----------------------------------------------------------------------------

Ms58xxReading ms58xx_compensate(const CardFormat& f, std::uint32_t D1, std::uint32_t D2) {
  const std::int64_t C1 = f.mini_pressure_C1, C2 = f.mini_pressure_C2, C3 = f.mini_pressure_C3,
                     C4 = f.mini_pressure_C4, C5 = f.mini_pressure_C5, C6 = f.mini_pressure_C6;
  // The integer divisions by powers of two truncate toward zero. With dT 0 the temperature is
  // exactly 2000, that is 20.00 degrees C, and sens and off reduce to C1 * 2^15 and C2 * 2^16.
  const std::int64_t dT = static_cast<std::int64_t>(D2) - C5 * 256;
  Ms58xxReading r;
  r.temperature = C6 * dT / (std::int64_t{1} << 23) + 2000;
  const std::int64_t sens = C1 * (std::int64_t{1} << 15) + C3 * dT / (std::int64_t{1} << 8);
  const std::int64_t off = C2 * (std::int64_t{1} << 16) + C4 * dT / (std::int64_t{1} << 7);
  r.pressure = ((static_cast<std::int64_t>(D1) * sens >> 21) - off) / (std::int64_t{1} << 13);
  return r;
}

// ---- Keller -----------------------------------------------------------------------------

std::int32_t keller_temperature_channel(std::uint16_t T) {
  // T / 16 is integer division before the conversion, so the low four bits are dropped: T = 22784
  // gives (1424 - 24) * 0.05 - 50 = 20, stored as 2000.
  return to_channel_value(((static_cast<double>(T / 16) - 24.0) * 0.05 - 50.0) * 100.0);
}

std::int64_t keller_pressure_count(std::uint8_t hi, std::uint8_t lo, int range) {
  // The high byte is unsigned, so any byte below 64 gives a negative count.
  const double above_zero = (static_cast<double>(hi) - 64.0) * 256.0 + lo;
  return static_cast<std::int64_t>(std::trunc(range * above_zero / 32.768));
}

// ---- Light ------------------------------------------------------------------------------

double tsl2561_lux(double c0, double c1) {
  if (c0 == 0) return 0;
  const double r = c1 / c0;
  // The ratio r picks one of four segments; any r above 1.30 gives 0.
  if (r <= 0.52) return 0.0315 * c0 - 0.0593 * c0 * std::pow(r, 1.4);
  if (r <= 0.65) return 0.0229 * c0 - 0.0291 * c1;
  if (r <= 0.80) return 0.0157 * c0 - 0.018 * c1;
  if (r <= 1.30) return 0.00338 * c0 - 0.0026 * c1;
  return 0;
}

std::int32_t digital_light_channel(const std::uint8_t* s) {
  // The high byte counts by its absolute value, so 0xFF adds 256, not -256.
  const double c0 = s[8] + std::abs(static_cast<int>(static_cast<std::int8_t>(s[9]))) * 256.0;
  const double c1 = s[6] + std::abs(static_cast<int>(static_cast<std::int8_t>(s[7]))) * 256.0;
  // The lux is stored times 4096 and truncated toward zero.
  return to_channel_value(tsl2561_lux(c0, c1) * 4096.0);
}

}  // namespace trevant
