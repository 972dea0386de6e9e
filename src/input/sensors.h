// Conversions of the raw sensor words that tag card sectors carry: the barometric sensors
// (BMP085 family, BMP280, the MS58xx-type miniature sensor), the Keller depth sensor, the
// TSL2561 light sensor and the battery and light words of the sector header. Pure functions:
// no state, no channel store; the sector decoders scale and store the results.
#pragma once

#include <cstdint>
#include <optional>

#include "input/card_format.h"

namespace trevant {

// A scaled value as a channel stores it: truncated toward zero and held to the int32 range
// (NaN gives 0), so a damaged sector can never produce an out-of-range conversion.
std::int32_t to_channel_value(double v);
std::int32_t to_channel_value(std::int64_t v);

// Big-endian word of a sector with its high byte taken as signed: (int8)hi * 256 + lo.
inline std::int32_t sector_word(std::uint8_t hi, std::uint8_t lo) {
  return static_cast<std::int32_t>(static_cast<std::int8_t>(hi)) * 256 + lo;
}

// ---- BMP085 family ----------------------------------------------------------------------

struct Bmp085Constants {
  std::int32_t AC1 = 0, AC2 = 0, AC3 = 0;
  std::uint32_t AC4 = 0, AC5 = 0, AC6 = 0;
  std::int32_t B1 = 0, B2 = 0, MB = 0, MC = 0, MD = 0;
};
Bmp085Constants bmp085_constants(const CardFormat& f);

// B5 of the temperature algorithm for the uncompensated temperature UT; nothing when the sample
// cannot be converted: X1 + MD is 0 (division by zero) or 1 (B5 near 6.7e7, whose square
// overflows the pressure algorithm's 64-bit products), or the temperature (B5 + 8) >> 4 lies
// outside the sensor's -40.0 to 85.0 degrees C. B5 depends on each sample's UT, so the check is
// made per sample.
std::optional<std::int64_t> bmp085_b5(const Bmp085Constants& c, std::int64_t ut);
inline constexpr std::int64_t kBmp085MinTenths = -400, kBmp085MaxTenths = 850;
// Temperature in tenths of a degree C from B5.
inline std::int64_t bmp085_temperature_tenths(std::int64_t b5) { return (b5 + 8) >> 4; }
// Pressure in Pa at oversampling 0 for the uncompensated pressure UP. The products are taken in
// 64 bits: B1 x B6 x B6 does not fit in 32 bits for ordinary constants, and fits in 64 bits for
// every B5 that bmp085_b5 gives. Nothing when the constants would divide by zero (B4 is 0) or
// B5 is not one bmp085_b5 gives.
std::optional<std::int64_t> bmp085_pressure_pa(const Bmp085Constants& c, std::int64_t b5, std::int64_t up);

// ---- BMP280 -----------------------------------------------------------------------------

struct Bmp280Constants {
  std::uint16_t dig_T1 = 0;
  std::int16_t dig_T2 = 0, dig_T3 = 0;
  std::uint16_t dig_P1 = 0;
  std::int16_t dig_P2 = 0, dig_P3 = 0, dig_P4 = 0, dig_P5 = 0, dig_P6 = 0, dig_P7 = 0, dig_P8 = 0, dig_P9 = 0;
};
Bmp280Constants bmp280_constants(const CardFormat& f);

struct Bmp280Reading {
  double temperature_c = 0;
  double pressure_pa = 0;
  double t_fine = 0;
  bool pressure_valid = false;  // false when dig_P1 makes the divisor 0 (pressure then 0)
};
// The floating-point compensation of the sensor's datasheet; adc_T and adc_P are 20-bit values.
Bmp280Reading bmp280_compensate(const Bmp280Constants& c, std::int32_t adc_T, std::int32_t adc_P);

// 20-bit reading from three big-endian bytes (24 bits shifted right by 4).
inline std::int32_t bmp280_adc20(const std::uint8_t* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]) >> 4);
}

// ---- MS58xx-type miniature sensor (PWA) -------------------------------------------------

struct Ms58xxReading {
  std::int64_t temperature = 0;  // hundredths of a degree C
  std::int64_t pressure = 0;     // the sensor's pressure count
};
// D1 (pressure) and D2 (temperature) are the 24-bit readings; C1 to C6 from the card format.
Ms58xxReading ms58xx_compensate(const CardFormat& f, std::uint32_t D1, std::uint32_t D2);

inline std::uint32_t be24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// ---- Keller depth sensor ----------------------------------------------------------------

// Temperature word T (unsigned): ((T div 16 - 24) * 0.05 - 50), in hundredths of a degree C.
std::int32_t keller_temperature_channel(std::uint16_t T);
// Pressure count trunc(range * (P - 16384) / 32.768), P - 16384 taken as (hi - 64) * 256 + lo
// with the high byte unsigned; `range` is the sensor's range in bar.
std::int64_t keller_pressure_count(std::uint8_t hi, std::uint8_t lo, int range);

// ---- TSL2561 light sensor and the sector header words ------------------------------------

// Lux by the sensor's published formula (chip-scale package) from channel 0 (visible and
// infrared) and channel 1 (infrared); 0 when channel 0 is 0.
double tsl2561_lux(double c0, double c1);

// The digital-light sector: channel 0 in bytes 8-9, channel 1 in bytes 6-7, each the low byte
// unsigned plus 256 times the absolute value of the high byte taken as signed. Returns lux x 4096.
std::int32_t digital_light_channel(const std::uint8_t* sector);

}  // namespace trevant
