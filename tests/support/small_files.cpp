/*
 * Writes small binary and text input files of several record formats for reader tests. Each format
 * has functions that compute values from the record or event index e. A test can recompute the
 * values it expects from e alone. File writers throw std::runtime_error when the stream fails.
 */
#include "support/small_files.h"

#include <fstream>
#include <stdexcept>

namespace trevant::test {
namespace {

void put_le16(std::uint8_t* p, std::int32_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
void put_be16(std::uint8_t* p, std::int32_t v) {
  p[0] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  p[1] = static_cast<std::uint8_t>(v & 0xFF);
}
// Only the low 24 bits are kept, so -1 becomes FF FF FF.
void put_le24(std::uint8_t* p, std::int32_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  p[2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One generic record length's shape: the command string, whether "70" is written at command
// position 9, the offset of the time byte, and which sensor blocks follow the acceleration.
struct GenericShape {
  const char* command;
  bool code70;
  int time_offset;
  bool mag, tp, analogue, speed;
};
// The time offset is the byte just after the payload. For length 25 that is 1 + 6 acceleration + 6
// magnetometer + 6 temperature/pressure + 2 analogue = 21.
GenericShape shape(int bl) {
  switch (bl) {
    case 13: return {"A", true, 7, false, false, false, false};
    case 17: return {"AM", false, 13, true, false, false, false};
    case 19: return {"AM??X", false, 15, true, false, true, false};
    case 23: return {"AMTP", false, 19, true, true, false, false};
    case 25: return {"AMTPX", false, 21, true, true, true, false};
    case 27: return {"AMTPXDS", false, 23, true, true, false, true};
    default: throw std::invalid_argument("no generic card of that record length");
  }
}

// Where the battery and light words of a sector sit after its records.
struct Remainder {
  // Offsets are counted from the first byte after a sector's last whole record. bytes means one
  // byte each instead of a word.
  int battery_at, light_at;
  bool bytes;
};
Remainder remainder_of(int bl) {
  switch (bl) {
    case 25: return {8, 10, false};
    case 19: return {14, 16, false};
    case 13: return {0, 2, false};
    case 17: return {0, 1, true};
    case 27: return {22, 24, false};
    default: return {0, 2, false};  // not part of the table: written, never read
  }
}

}  // namespace

// Example: event 0 gives {-2000, 1000, 256}. The Z value cycles through 256, 272 and 288.
std::array<std::int16_t, 3> generic_acc(std::int64_t e) {
  return {static_cast<std::int16_t>((e * 37) % 4000 - 2000), static_cast<std::int16_t>(1000 - e % 700),
          static_cast<std::int16_t>(e % 3 * 16 + 256)};
}
std::array<std::int16_t, 3> generic_mag(std::int64_t e) {
  return {static_cast<std::int16_t>(300 + e % 50), static_cast<std::int16_t>(-200 - e % 40), static_cast<std::int16_t>(100)};
}
std::int16_t generic_temperature(std::int64_t e) { return static_cast<std::int16_t>(2000 + e % 10); }
std::uint32_t generic_pressure(std::int64_t e) { return static_cast<std::uint32_t>(100000 + e % 1000); }
std::array<std::int16_t, 3> generic_speed(std::int64_t e) {
  return {static_cast<std::int16_t>(e % 100), static_cast<std::int16_t>(-50), static_cast<std::int16_t>(7)};
}
std::int16_t generic_analogue(std::int64_t e) { return static_cast<std::int16_t>(500 + e % 64); }

CardImageBuilder generic_card(int bl, std::int64_t records, int hz) {
  const GenericShape s = shape(bl);
  CardImageBuilder card(CardLayoutKind::Generic);
  card.command(s.command);
  if (s.code70) card.command_at(9, "70");
  card.structure_code("999").generic_record(bl, s.time_offset).uniform_clock(10, 0, 0, hz);
  card.generic_payload([s](std::span<std::uint8_t> rec, std::int64_t e) {
    // The payload starts at record byte 1. Byte 0 is left untouched here.
    std::uint8_t* p = rec.data() + 1;
    const auto acc = generic_acc(e);
    for (int k = 0; k < 3; ++k) put_le16(p + 2 * k, acc[static_cast<std::size_t>(k)]);
    p += 6;
    if (s.mag) {
      const auto m = generic_mag(e);
      // Magnetometer words are stored in X, Z, Y order.
      put_be16(p, m[0]);
      put_be16(p + 2, m[2]);
      put_be16(p + 4, m[1]);
      p += 6;
    }
    if (s.tp && !s.speed) {
      put_be16(p, generic_temperature(e));
      const std::uint32_t pr = generic_pressure(e);
      // Temperature is a big-endian word, then a zero byte, then the pressure as 24 bits high byte
      // first.
      p[2] = 0;
      p[3] = static_cast<std::uint8_t>(pr >> 16);
      p[4] = static_cast<std::uint8_t>(pr >> 8);
      p[5] = static_cast<std::uint8_t>(pr);
      p += 6;
    } else if (s.speed) {
      // The depth sensor's pressure and temperature words (4 bytes beside the speed sensor).
      put_be16(p, 16384 + 3277);
      put_be16(p + 2, 16 * 1524);
      p += 4;
      const auto v = generic_speed(e);
      for (int k = 0; k < 3; ++k) put_be16(p + 2 * k, v[static_cast<std::size_t>(k)]);
      p += 6;
    }
    // The analogue word goes last. Length 19 has no temperature/pressure block, so it sits right
    // after the magnetometer.
    if (s.analogue && !s.speed) put_be16(p, generic_analogue(e));
  });
  // Whole records per sector. For example, length 25 gives 20 records, 500 bytes, and a 12-byte
  // remainder.
  const int rps = 512 / bl;
  card.sector_hook([bl, rps](std::span<std::uint8_t, 512> sec, std::int64_t sector) {
    const Remainder r = remainder_of(bl);
    std::uint8_t* rem = sec.data() + rps * bl;
    const std::size_t room = 512 - static_cast<std::size_t>(rps * bl);
    // Length 17 fills 510 bytes, so its 2-byte remainder takes one byte for each value.
    if (r.bytes) {
      rem[0] = static_cast<std::uint8_t>(sector % 200);
      rem[1] = static_cast<std::uint8_t>(sector % 100 + 1);
    } else if (static_cast<std::size_t>(r.light_at) + 2 <= room) {
      put_be16(rem + r.battery_at, static_cast<std::int32_t>(1000 + sector));
      put_be16(rem + r.light_at, static_cast<std::int32_t>(2000 + sector));
    }
  });
  card.data(records).stale_sectors(1);
  return card;
}

std::array<std::int32_t, 3> cap_acc(std::int64_t e) {
  return {static_cast<std::int32_t>(e * 1000 % 2000000 - 1000000), static_cast<std::int32_t>(-e * 7), 32768};
}
// Every fifth record, where e % 5 == 4, holds -1, which is written as FF FF FF.
std::int32_t cap_value(std::int64_t e) { return static_cast<std::int32_t>(e % 5 == 4 ? -1 : 101325 + e % 100); }

void write_cap_cat(const std::filesystem::path& path, std::int64_t records, std::size_t extra) {
  std::vector<std::uint8_t> b;
  for (std::int64_t e = 0; e < records; ++e) {
    // Forty 12-byte records take 480 bytes. The 32 filler bytes complete each 512-byte sector
    // before the next record starts.
    if (e % 40 == 0 && e > 0) b.resize(b.size() + 32, 0xEE);  // bytes 480-511 are not read
    std::uint8_t rec[12];
    const auto a = cap_acc(e);
    for (int k = 0; k < 3; ++k) put_le24(rec + 3 * k, a[static_cast<std::size_t>(k)]);
    put_le24(rec + 9, cap_value(e));
    b.insert(b.end(), rec, rec + 12);
  }
  // A last sector that is exactly full also gets its filler. With no records, no filler is written
  // at all.
  if (records % 40 == 0 && records > 0) b.resize(b.size() + 32, 0xEE);
  // The extra bytes go after everything else and form no whole sector.
  b.resize(b.size() + extra, 0x11);
  write_bytes(path, b);
}

std::array<std::int16_t, 3> brs_acc(std::int64_t e) {
  return {static_cast<std::int16_t>(e % 1000), static_cast<std::int16_t>(-(e % 333)), 4096};
}
std::array<std::int16_t, 3> brs_mag(std::int64_t block, int m) {
  return {static_cast<std::int16_t>(1100 + block), static_cast<std::int16_t>(-2200 + m), static_cast<std::int16_t>(m * 10)};
}

void write_brs(const std::filesystem::path& path, const BrsFile& f) {
  // One 256-byte header block, then one 256-byte block per data block, all zero to start.
  std::vector<std::uint8_t> b(256 * static_cast<std::size_t>(f.blocks + 1), 0);
  b[0] = static_cast<std::uint8_t>(f.g_code);
  b[1] = static_cast<std::uint8_t>(f.f_code);
  b[5] = static_cast<std::uint8_t>(f.hour);
  b[6] = static_cast<std::uint8_t>(f.minute);
  b[7] = static_cast<std::uint8_t>(f.second);
  b[8] = static_cast<std::uint8_t>(f.day);
  b[9] = static_cast<std::uint8_t>(f.month);
  b[10] = static_cast<std::uint8_t>(f.year - 2000);
  // Seconds since midnight of the start time, used for each sample's second-of-minute byte.
  const int start = (f.hour * 60 + f.minute) * 60 + f.second;
  for (std::int64_t k = 0; k < f.blocks; ++k) {
    std::uint8_t* blk = b.data() + 256 * (k + 1);
    // Only the first data block, which is the file's second 256-byte block, can be marked bad.
    blk[0] = (k == 0 && f.bad_second_block) ? 'X' : '9';
    std::size_t at = 2;
    for (int j = 0; j < 30; ++j) {
      const std::int64_t e = 30 * k + j;
      const auto a = brs_acc(e);
      for (int c = 0; c < 3; ++c) put_le16(blk + at + 2 * static_cast<std::size_t>(c), a[static_cast<std::size_t>(c)]);
      // Integer division by hz, which must not be 0. At hz 10, event 25 is 2 seconds after the
      // start.
      blk[at + 6] = static_cast<std::uint8_t>((start + e / f.hz) % 60);
      at += 7;
      // A magnetometer triple follows samples 0, 6, 12, 18 and 24. Together 2 + 30 × 7 + 5 × 6 =
      // 242 bytes, so the word at 242 follows directly.
      if (j % 6 == 0) {
        const auto m = brs_mag(k, j / 6);
        for (int c = 0; c < 3; ++c) put_le16(blk + at + 2 * static_cast<std::size_t>(c), m[static_cast<std::size_t>(c)]);
        at += 6;
      }
    }
    put_be16(blk + 242, static_cast<std::int32_t>(3300 + k));
  }
  write_bytes(path, b);
}

std::array<int, 3> old_acc_code(std::int64_t e) {
  return {static_cast<int>(e % 256), static_cast<int>((e * 3) % 4096), 0x100};
}

void write_old(const std::filesystem::path& path, std::int64_t records, std::uint16_t mag_word) {
  std::vector<std::uint8_t> b;
  for (std::int64_t e = 0; e < records; ++e) {
    // A run of 16 'A' bytes goes before every eighth record, never after the last one.
    if (e % 8 == 0 && e > 0) b.resize(b.size() + 16, 'A');
    std::array<int, 62> n{};
    const auto a = old_acc_code(e);
    // Acceleration value v (12 bits) in nibbles (3, 0, 1): high, middle, low.
    const int order[3][3] = {{3, 0, 1}, {7, 4, 5}, {11, 8, 9}};
    // Example: code 0x100 puts 1 in the high nibble and 0 in the other two. Nibbles 2, 6 and 10
    // stay 0.
    for (int k = 0; k < 3; ++k) {
      const int v = a[static_cast<std::size_t>(k)];
      n[static_cast<std::size_t>(order[k][0])] = v >> 8 & 0xF;
      n[static_cast<std::size_t>(order[k][1])] = v >> 4 & 0xF;
      n[static_cast<std::size_t>(order[k][2])] = v & 0xF;
    }
    // The same magnetometer word is written three times, in nibbles 13-16, 17-20 and 21-24, high
    // nibble first.
    for (int m = 0; m < 3; ++m)
      for (int d = 0; d < 4; ++d) n[static_cast<std::size_t>(13 + 4 * m + d)] = mag_word >> (12 - 4 * d) & 0xF;
    for (int d = 0; d < 4; ++d) n[static_cast<std::size_t>(26 + d)] = 0x0123 >> (12 - 4 * d) & 0xF;
    for (int d = 0; d < 6; ++d) n[static_cast<std::size_t>(31 + d)] = 0x0186A0 >> (20 - 4 * d) & 0xF;
    const int time[6] = {5, 6, 3, 4, 1, 2};  // 56 s, 34 min, 12 h as digit pairs
    for (int d = 0; d < 6; ++d) n[static_cast<std::size_t>(38 + d)] = time[d];
    // Each nibble becomes one letter from 'A' to 'P'. Any nibble not set above stays 'A'.
    for (int k = 0; k < 62; ++k) b.push_back(static_cast<std::uint8_t>('A' + n[static_cast<std::size_t>(k)]));
  }
  write_bytes(path, b);
}

void write_finger(const std::filesystem::path& path, const std::vector<std::array<std::string, 3>>& records) {
  std::string s;
  // Each record is CR LF, then three fields each followed by a space.
  for (const auto& r : records) s += "\r\n" + r[0] + " " + r[1] + " " + r[2] + " ";
  write_text(path, s + "\r\n");  // a record is found with the two bytes after it
}

// Written in binary mode, so the text reaches the file byte for byte with no line-end conversion.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace trevant::test
