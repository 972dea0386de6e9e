/*
 * Decodes a card image's leading sectors into a CardFormat. apply_command_sector reads sector 0's
 * ASCII command string into sensor flags, the generic record length and the sampling frequency.
 * apply_header_sector then matches the three-byte structure code at bytes 494-496 of sector 1 to
 * set layout flags, read sensor calibration constants and take a recording date from sector 2. It
 * tests f.byte_length, f.mag_speed_sensor and f.keller, which apply_command_sector sets, so the
 * command sector is applied first on the same CardFormat. Both functions return small effect
 * structs that the caller applies; the private helpers match text at offsets and read digits and
 * 16-bit words.
 */
#include "input/card_header.h"

#include <string_view>

#include "platform/console.h"
#include "platform/dialogs.h"

namespace trevant {

namespace {

// True only when the whole text fits in the sector from `at` and matches byte for byte; a text
// that would run past byte 511 gives false without reading past the sector.
bool is(Sector s, std::size_t at, std::string_view text) {
  if (at + text.size() > s.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (s[at + i] != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

// Two ASCII decimal digits, e.g. bytes '0','8' give 10*0 + 8 = 8 and '1','6' give 16.
int two_digits(Sector s, std::size_t at) {
  return 10 * (static_cast<int>(s[at]) - '0') + (static_cast<int>(s[at + 1]) - '0');
}

// Big-endian: bytes 0x01,0x02 give 0x0102 = 258, while le16 below gives 0x0201 = 513 for the same
// bytes.
std::uint16_t be16(Sector s, std::size_t at) {
  return static_cast<std::uint16_t>((s[at] << 8) | s[at + 1]);
}
std::uint16_t le16(Sector s, std::size_t at) {
  return static_cast<std::uint16_t>(s[at] | (s[at + 1] << 8));
}

// Byte `at` 'R' followed by "02", "04", "08" or "16" selects one of four coefficients.
void g_range_code(Sector s0, std::size_t at, const double (&coeff)[4], double& out) {
  // Leaves `out` untouched unless a known code is found, e.g. "R08" picks coeff[2]. So the later
  // call at offset 122 overrides offset 90 only when 122 holds a code.
  if (s0[at] != 'R') return;
  if (is(s0, at + 1, "02")) out = coeff[0];
  else if (is(s0, at + 1, "04")) out = coeff[1];
  else if (is(s0, at + 1, "08")) out = coeff[2];
  else if (is(s0, at + 1, "16")) out = coeff[3];
}

// Indexed in code order 02, 04, 08, 16. For SPA (when the dialog says yes) and TWA,
// apply_header_sector later reads the small-tag set over whatever these gave.
constexpr double kTagGRange[4] = {0.001, 0.002, 0.004, 0.012};
constexpr double kSmallTagGRange[4] = {0.000061, 0.000122, 0.000244, 0.000732};

void small_tag_g_range(Sector s0, CardFormat& f) {
  g_range_code(s0, 90, kSmallTagGRange, f.g_range_coeff);
  g_range_code(s0, 122, kSmallTagGRange, f.g_range_coeff);
}

// The bytes are binary, not ASCII, and the year is an offset from 2000: day 14, month 3, year 19
// give 2019-03-14.
RecordingDate date_at(Sector s2, std::size_t day, std::size_t month, std::size_t year) {
  return RecordingDate{s2[year] + 2000, s2[month], s2[day]};
}

}  // namespace

// Adds the widths of the sensor fields that precede the time in a record, after one leading byte.
// For example, acc, mag and tmp give 1+6+6+2 = 15. Flywire layouts use a fixed 25, or 33 with the
// TP variant. A speed sensor without keller adds 4 in all, matching the two steps that grow
// byte_length by 2 each.
int generic_time_offset(const CardFormat& f) {
  if (f.fly_wire_loaded) return 25 + (f.fire_wire_tp ? 8 : 0);
  int t = 1;
  if (f.acc) t += 6;
  if (f.mag) t += 6;
  if (f.tmp) t += 2;
  if (f.prs) t += 4;
  if (f.anlg) t += 2;
  if (f.mag_speed_sensor) t += 2;
  if (f.mag_speed_sensor && !f.keller) t += 2;
  return t;
}

CommandSectorEffects apply_command_sector(Sector s0, CardFormat& f, bool gps_data_preloaded,
                                          platform::Console& console) {
  CommandSectorEffects e;
  // Offset of the sensor letters: 8 after a "man" prefix, 2 when byte 1 is a comma, else 0. The
  // comma test runs second, so it wins when both hold.
  std::size_t o = 0;
  if (is(s0, 0, "man")) o = 8;
  if (s0[1] == ',') o = 2;

  // byte_length grows from the value f already holds on entry, one sensor width at a time.
  if (s0[o] == 'A') { f.acc = true; f.byte_length += 6; }
  if (s0[o + 1] == 'M') { f.mag = true; f.byte_length += 6; }
  if (s0[o + 2] == 'T') { f.tmp = true; f.byte_length += 2; }
  if (s0[o + 3] == 'P') { f.prs = true; f.byte_length += 4; }
  if (s0[4] == 'G' || s0[o + 4] == 'X') { f.anlg = true; f.byte_length += 2; }
  if (s0[o + 4] == 'H') f.graphene_sensor = true;
  if (s0[o + 6] == 'S') { f.mag_speed_sensor = true; f.byte_length += 2; }
  if (s0[26] == 'S' || s0[26] == 's') f.thirty_two_gb_card = true;
  f.keller = s0[o + 5] == 'D';
  if (f.mag_speed_sensor && !f.keller) f.byte_length += 2;
  if (s0[6] == 'G') f.gps = true;

  // Rate code at bytes 9-10; the first match wins. The first six codes replace byte_length with a
  // fixed record length and clear the flags set above for sensors absent from that layout; note
  // "90" reports "160". The rest only set the frequency text, and no match leaves e.frequency
  // empty.
  if (is(s0, 9, "90")) {
    f.byte_length = 19; f.acc_mag_only = true; f.tmp = f.prs = false; e.frequency = "160";
  } else if (is(s0, 9, "80")) {
    f.byte_length = 19; f.acc_mag_only = true; f.tmp = f.prs = false; e.frequency = "80";
  } else if (is(s0, 9, "60")) {
    f.byte_length = 19; f.acc_mag_only = true; f.tmp = f.prs = false; e.frequency = "40"; f.f60 = true;
  } else if (is(s0, 9, "70")) {
    f.byte_length = 13; f.acc_only = true; f.mag = f.tmp = f.prs = false; e.frequency = "800";
  } else if (is(s0, 9, "WR")) {
    f.byte_length = 29; f.acc_only = false; f.mag = true; f.tmp = f.prs = f.anlg = false; f.fly_wire_loaded = true;
  } else if (is(s0, 9, "WP")) {
    f.byte_length = 37; f.acc_only = false; f.fly_wire_loaded = true; f.fire_wire_tp = true;
  } else if (is(s0, 9, "40")) {
    e.frequency = "40";
  } else if (is(s0, 9, "30")) {
    e.frequency = "30";
  } else if (is(s0, 9, "20")) {
    e.frequency = "20";
  } else if (is(s0, 9, "10")) {
    e.frequency = "10";
  } else if (is(s0, 9, "05")) {
    e.frequency = "5";
  }

  // Recovery is on only when all nine bytes 38-40, 43-45 and 48-50 are '9'.
  f.GPS_recovery = true;
  for (std::size_t at : {38, 39, 40, 43, 44, 45, 48, 49, 50})
    if (s0[at] != '9') f.GPS_recovery = false;

  g_range_code(s0, 90, kTagGRange, f.g_range_coeff);
  g_range_code(s0, 122, kTagGRange, f.g_range_coeff);

  // Both flags are written on either branch, so a transfer left on from an earlier card does not
  // persist.
  if (!gps_data_preloaded && f.gps && (f.GPS_recovery || s0[94] == 'T')) {
    f.gps_transfer = true;
    e.gps_page_transfer = true;
  } else {
    f.gps_transfer = false;
    e.gps_page_transfer = false;
  }

  // On and off values are two-digit ASCII numbers at bytes 103-104 and 105-106. The jump-point
  // list is reset to 100 zeros each time.
  if (s0[102] == 'D') {
    f.daily_duty_cycle = true;
    f.daily_duty_cycle_jump_points.assign(100, 0);
    f.daily_duty_cycle_on = two_digits(s0, 103);
    f.daily_duty_cycle_off = two_digits(s0, 105);
    console.write_line("Daily duty cycle: " + std::to_string(f.daily_duty_cycle ? 1 : 0) + " " +
                       std::to_string(f.daily_duty_cycle_on) + " " + std::to_string(f.daily_duty_cycle_off));
  }
  if (s0[86] == 'S') f.issue3b = true;
  return e;
}

HeaderSectorEffects apply_header_sector(Sector s0, Sector s1, Sector s2, CardFormat& f,
                                        platform::Dialogs& dialogs, platform::Console& console) {
  HeaderSectorEffects e;
  // Copied raw as three bytes, whether printable or not.
  e.structure_code.assign(reinterpret_cast<const char*>(s1.data()) + 494, 3);
  const auto code = [&](std::string_view c) { return is(s1, 494, c); };
  const bool chopped = s1[448] == 'C';
  // The same question serves SPA and SWA, and is asked only when one of those codes matches.
  const auto ask_tivet = [&] { return dialogs.yes_no("Tivet Orvalo?", "Tivet Orvalo?"); };

  const int bl = f.byte_length;
  // Record lengths 27 and 30 count only with a speed sensor, 30 also without keller. Paired with
  // code "999", any listed length marks issue3b.
  if (((f.mag_speed_sensor && bl == 27) || (bl == 30 && f.mag_speed_sensor && !f.keller) || bl == 19 || bl == 37 ||
       bl == 29 || bl == 17 || bl == 13 || bl == 25) &&
      code("999"))
    f.issue3b = true;

  // Each block below tests the same three bytes, so at most one runs, setting its flags on top of
  // those from the command sector.
  if (code("RWL")) {
    f.calc_pressure_on_load = true;
  }
  if (code("PWA")) {
    f.calc_mini_pressure_on_load = f.issue3b = f.issue3f = f.tmp = f.prs = true;
    f.acc_mag_only = false;
    if (chopped) f.chopped_file = true;
  }
  if (code("SPA")) {
    f.issue3f = f.issue3b = f.acc_mag_32gb = true;
    f.calc_pressure_on_load = f.calc_pressure_mag_on_load = f.acc_mag_only = f.tmp = f.prs = false;
    if (chopped) f.chopped_file = true;
    if (ask_tivet()) {
      f.loading_tivet_data_acc_mag = true;
      small_tag_g_range(s0, f);
    }
  }
  if (code("TWA")) {
    f.tivet_acc_mag_temp_pressure_40130404 = f.issue3f = true;
    if (chopped) f.chopped_file = true;
    small_tag_g_range(s0, f);
  }
  if (code("SAU")) {
    f.issue3f = f.issue3b = f.structure_type_SAU = true;
    f.calc_pressure_on_load = f.acc_mag_32gb = f.calc_pressure_mag_on_load = f.acc_mag_only = f.tmp = f.prs = false;
    if (chopped) f.chopped_file = true;
  }
  if (code("SWL")) {
    f.calc_pressure_mag_on_load = f.tmp = f.prs = true;
    // A fourth code byte 'O' leaves issue3b off; command_string_special_text uses the same byte to
    // tell the sensor set.
    f.issue3b = s1[497] != 'O';
    f.acc_mag_only = false;
    if (chopped) f.chopped_file = true;
  }
  if (code("SQA")) {
    f.issue3f = f.issue3b = f.graphene_bendy_sensor = f.tmp = f.prs = true;
    f.calc_pressure_on_load = f.acc_mag_32gb = f.calc_pressure_mag_on_load = f.acc_mag_only = false;
    if (chopped) f.chopped_file = true;
  }
  if (code("SWA")) {
    f.issue3f = f.issue3b = f.calc_pressure_mag_on_load = f.tmp = f.prs = true;
    f.acc_mag_only = false;
    if (chopped) f.chopped_file = true;
    if (ask_tivet()) f.tivet_orvalo_dont_switch_mag_yz = true;
  }
  if (code("SWD")) {
    f.issue3f = f.issue3b = f.calc_pressure_mag_on_load = f.tmp = f.prs = true;
    f.acc_mag_only = false;
    f.digital_light_no_batt = true;
    e.swd_light = true;
    if (chopped) f.chopped_file = true;
  }
  if (code("WPK")) {
    f.issue3b = f.tmp = f.prs = f.keller = f.velkor = true;
    f.calc_pressure_mag_on_load = f.acc_mag_only = false;
    e.show_keller_panel = true;
    if (chopped) f.chopped_file = true;
    e.date = date_at(s2, 3, 4, 5);
  }

  // Eleven big-endian words from byte 470 through 491. AC4-AC6 stay unsigned; the rest are
  // reinterpreted as signed, e.g. bytes 0xFF,0xFE read 65534 and become -2. The values count as
  // good unless AC1-AC4 are all zero.
  if ((f.calc_pressure_mag_on_load && !f.issue3f) || f.calc_pressure_on_load) {
    std::size_t at = 470;
    const auto next = [&] { const auto v = be16(s1, at); at += 2; return v; };
    f.pressure_AC1 = static_cast<std::int16_t>(next());
    f.pressure_AC2 = static_cast<std::int16_t>(next());
    f.pressure_AC3 = static_cast<std::int16_t>(next());
    f.pressure_AC4 = next();
    f.pressure_AC5 = next();
    f.pressure_AC6 = next();
    f.pressure_B1 = static_cast<std::int16_t>(next());
    f.pressure_B2 = static_cast<std::int16_t>(next());
    f.pressure_MB = static_cast<std::int16_t>(next());
    f.pressure_MC = static_cast<std::int16_t>(next());
    f.pressure_MD = static_cast<std::int16_t>(next());
    f.pressure_factory_values_good =
        !(f.pressure_AC1 == 0 && f.pressure_AC2 == 0 && f.pressure_AC3 == 0 && f.pressure_AC4 == 0);
    f.pressure_lAC1 = f.pressure_AC1;
    f.pressure_lAC2 = f.pressure_AC2;
    f.pressure_lAC3 = f.pressure_AC3;
    f.pressure_lMB = f.pressure_MB;
    f.pressure_lMC = f.pressure_MC;
    f.pressure_lAC4 = f.pressure_AC4;
    e.date = date_at(s2, 3, 4, 5);
  }
  // Seven big-endian words from byte 468 through 481, echoed to the console on one line.
  if (f.calc_mini_pressure_on_load) {
    std::uint32_t* c[7] = {&f.mini_pressure_C0, &f.mini_pressure_C1, &f.mini_pressure_C2, &f.mini_pressure_C3,
                           &f.mini_pressure_C4, &f.mini_pressure_C5, &f.mini_pressure_C6};
    std::string line = "Mini pressure constants: ";
    for (int i = 0; i < 7; ++i) {
      *c[i] = be16(s1, 468 + 2 * static_cast<std::size_t>(i));
      line += (i ? " " : "") + std::to_string(*c[i]);
    }
    console.write_line(line);
  }
  // Twelve little-endian words from byte 468 through 491: T1 and P1 unsigned, the rest signed.
  // Running after the big-endian block, its check on T1-T3 alone replaces
  // pressure_factory_values_good when both blocks apply.
  if (f.tivet_acc_mag_temp_pressure_40130404 || f.issue3f) {
    std::size_t at = 468;
    const auto next = [&] { const auto v = le16(s1, at); at += 2; return v; };
    f.dig_T1 = next();
    f.dig_T2 = static_cast<std::int16_t>(next());
    f.dig_T3 = static_cast<std::int16_t>(next());
    f.dig_P1 = next();
    std::int16_t* p[8] = {&f.dig_P2, &f.dig_P3, &f.dig_P4, &f.dig_P5, &f.dig_P6, &f.dig_P7, &f.dig_P8, &f.dig_P9};
    for (auto* v : p) *v = static_cast<std::int16_t>(next());
    f.pressure_factory_values_good = !(f.dig_T1 == 0 && f.dig_T2 == 0 && f.dig_T3 == 0);
    e.date = date_at(s2, 3, 4, 5);
  }
  // These cards keep their date at the end of sector 2 (day 505, month 506, year 507), replacing
  // any date set above.
  if (f.thirty_two_gb_card && !f.structure_coded()) e.date = date_at(s2, 505, 506, 507);
  return e;
}

std::string command_string_text(Sector s0) {
  std::string text = "Command string: ";
  // Stops at the first zero byte, or after all 512 bytes when there is none.
  for (auto c : s0) {
    if (c == 0) break;
    text += static_cast<char>(c);
  }
  return text;
}

// Only four codes get a description; any other code leaves just the prefix.
std::string command_string_special_text(Sector s1) {
  std::string text = "Special characters: ";
  if (is(s1, 494, "SPA")) {
    text += "SPA\nAccelerometer and Magnetometer only\nEfficient sector handling";
  } else if (is(s1, 494, "SWL")) {
    text += "SWL\nAccelerometer, Magnetometer, Temperature, Pressure at 40:13:4:4 sampling ratio\n";
    text += s1[497] == 'O' ? "BMP085 Bosch pressure sensor, Acc ADXL345, Mag HMC5883L"
                           : "BMP180 Bosch pressure sensor, LSM303DLHC Acc/Mag";
  } else if (is(s1, 494, "SWA")) {
    text += "SWA\nAccelerometer, Magnetometer, Temperature, Pressure at 40:13:4:4 sampling ratio\n"
            "BMP280 Bosch pressure sensor, LSM303DLHC Acc/Mag";
  } else if (is(s1, 494, "WPK")) {
    text += "WPK\nAccelerometer, Magnetometer, Speed Mag, Temperature, Pressure at 40:13:13:4:4 sampling ratio\n"
            "Keller depth pressure sensor, LSM303DLHC Acc/Mag\nMagnetic speed sensor";
  }
  return text;
}

}  // namespace trevant
