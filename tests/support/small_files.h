// Writers of the inputs other than structure-coded cards, written from the logger's side:
//   generic-record cards of each record length with battery and light words in the sector
//   remainders; .cap/.cat cards (40 records of 12 bytes per sector, 24-bit little-endian);
//   .brs files (a header block and 256-byte data blocks of 30 samples); .old cards (records of
//   62 nibble characters); finger .dat hex text; column text; goose "accx" CSV with companions.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/card_image.h"

namespace trevant::test {

// A generic card whose records carry every field the command string turns on, with values that
// follow from the event number (generic_acc, generic_mag ...), from 10:00:00 at `hz` events a
// second. `byte_length` picks the command: 13 "A" + "70", 17 "AM", 19 "AM" + analogue,
// 23 "AMTP" (outside the battery table), 25 "AMTP" + analogue, 27 "AMTP" + analogue, depth and
// speed sensor. Sector s carries battery 1000 + s and light 2000 + s (issue3b, code "999").
CardImageBuilder generic_card(int byte_length, std::int64_t records, int hz = 25);
// The words the generic card's writer puts into record e.
std::array<std::int16_t, 3> generic_acc(std::int64_t e);
std::array<std::int16_t, 3> generic_mag(std::int64_t e);   // X, Y, Z (stored X, Z, Y)
std::int16_t generic_temperature(std::int64_t e);
std::uint32_t generic_pressure(std::int64_t e);            // 24-bit
std::array<std::int16_t, 3> generic_speed(std::int64_t e);
std::int16_t generic_analogue(std::int64_t e);

// .cap/.cat: record e holds X, Y, Z = cap_acc(e) and the fourth value cap_value(e) (24 bits).
std::array<std::int32_t, 3> cap_acc(std::int64_t e);
std::int32_t cap_value(std::int64_t e);
void write_cap_cat(const std::filesystem::path& path, std::int64_t records, std::size_t extra_bytes = 0);

// .brs: header with g-range code and frequency code, start time; `blocks` data blocks from block
// 1 whose sample j of block b carries acc brs_acc(30 b + j), the time byte the second of a clock
// from the start time at `hz` samples a second, magnetometer brs_mag(b, m) and battery 3300 + b.
struct BrsFile {
  int g_code = 0, f_code = 2;
  int hour = 23, minute = 59, second = 58, day = 31, month = 12, year = 2023;
  int hz = 40;
  std::int64_t blocks = 4;
  bool bad_second_block = false;  // block 1 does not begin with '9'
};
std::array<std::int16_t, 3> brs_acc(std::int64_t e);
std::array<std::int16_t, 3> brs_mag(std::int64_t block, int m);
void write_brs(const std::filesystem::path& path, const BrsFile& f);

// .old: `records` records; record e stores old_acc_code(e) in the acceleration nibbles and the
// given magnetometer word and time 12:34:56.
std::array<int, 3> old_acc_code(std::int64_t e);
void write_old(const std::filesystem::path& path, std::int64_t records, std::uint16_t mag_word);

// Finger text: CR LF then three four-digit hex words per record.
void write_finger(const std::filesystem::path& path, const std::vector<std::array<std::string, 3>>& records);

// Column text: the given text as it stands.
void write_text(const std::filesystem::path& path, const std::string& text);

}  // namespace trevant::test
