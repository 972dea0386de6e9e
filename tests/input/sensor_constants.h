// Pressure-sensor constants of the makers' worked examples, set on a card format as the header
// analysis would set them.
#pragma once

#include "input/card_format.h"

namespace trevant::test {

// BMP085: the datasheet's calibration example (and the factory check passed).
inline CardFormat with_bmp085(CardFormat f) {
  f.pressure_AC1 = 408;
  f.pressure_AC2 = -72;
  f.pressure_AC3 = -14383;
  f.pressure_AC4 = 32741;
  f.pressure_AC5 = 32757;
  f.pressure_AC6 = 23153;
  f.pressure_B1 = 6190;
  f.pressure_B2 = 4;
  f.pressure_MB = -32768;
  f.pressure_MC = -8711;
  f.pressure_MD = 2868;
  f.pressure_factory_values_good = true;
  return f;
}

// BMP280: the datasheet's compensation example.
inline CardFormat with_bmp280(CardFormat f) {
  f.dig_T1 = 27504;
  f.dig_T2 = 26435;
  f.dig_T3 = -1000;
  f.dig_P1 = 36477;
  f.dig_P2 = -10685;
  f.dig_P3 = 3024;
  f.dig_P4 = 2855;
  f.dig_P5 = 140;
  f.dig_P6 = -7;
  f.dig_P7 = 15500;
  f.dig_P8 = -14600;
  f.dig_P9 = 6000;
  return f;
}

// MS58xx-type sensor: C1 to C6 of a datasheet-style example.
inline CardFormat with_ms58xx(CardFormat f) {
  f.mini_pressure_C1 = 34982;
  f.mini_pressure_C2 = 36352;
  f.mini_pressure_C3 = 20328;
  f.mini_pressure_C4 = 22354;
  f.mini_pressure_C5 = 26646;
  f.mini_pressure_C6 = 26146;
  return f;
}

}  // namespace trevant::test
