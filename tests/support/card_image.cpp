/*
 * Produces synthetic card images as a stream of byte chunks. emit passes the command and header
 * sectors, then the data sectors, then stale sectors, GPS fix sectors and a tail to a sink.
 * data_sector builds structure-coded sectors and generic_sector packs generic records. write
 * streams these chunks into a file through a 1 MiB buffer, and bytes collects them in memory; both
 * cut the image at the truncate length. walk_sector is the one description of each structure-coded
 * layout's geometry, shared by sample_offset and data_sector so their offsets agree. demo_card and
 * demo_gps_csv derive a matching recording and GPS track from one activity cycle.
 */
#include "support/card_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace trevant::test {

namespace {

// Writes the high byte first; put_le16 below writes the low byte first.
void put_be16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v & 0xFF);
}
void put_le16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Walks the samples and blocks of one structure-coded sector as the tag writes them:
// on_sample(k, offset) for each sample, on_block(kind, k, offset) for the block after sample k.
enum class Block { Mag, MagBend, TempPressure, MagSpeed, Keller };

// Samples start at byte 12, after the sector header, and each block takes the bytes right after
// its sample. For SWx, samples 0 to 3 sit at 12, 19, 26 and 33, the Mag block at 40, and sample 4
// at 46. A full SWx sector ends at 12 + 54*7 + 13*6 + 6*6 = 504, below bytes 510 and 511. The
// other layouts end at 508 (SQA), 505 (RWL), 506 (SPA), 507 (SAU) and 509 (WPK).
template <class OnSample, class OnBlock>
void walk_sector(CardLayoutKind layout, OnSample&& on_sample, OnBlock&& on_block) {
  int p = 12;
  const int n = CardImageBuilder::samples_per_sector(layout);
  for (int j = 0; j < n; ++j) {
    on_sample(j, p);
    switch (layout) {
      case CardLayoutKind::SWx:
        p += 7;
        if ((j + 1) % 4 == 0) { on_block(Block::Mag, j, p); p += 6; }
        if ((j + 1) % 8 == 0) { on_block(Block::TempPressure, j, p); p += 6; }
        break;
      case CardLayoutKind::SQA:
        p += 7;
        // The bend block follows every fourth sample only up to sample 47, which gives 12 blocks
        // of 8 bytes.
        if ((j + 1) % 4 == 0 && j <= 47) { on_block(Block::MagBend, j, p); p += 8; }
        if ((j + 1) % 8 == 0) { on_block(Block::TempPressure, j, p); p += 6; }
        break;
      case CardLayoutKind::RWL:
        p += 13;
        if (j == 5 || j == 24) { on_block(Block::TempPressure, j, p); p += 6; }
        break;
      case CardLayoutKind::SPA:
        p += 13;
        break;
      case CardLayoutKind::SAU:
        p += 9;
        // Unlike the other layouts, the SAU magnetometer block follows samples 0, 4, 8 and so on,
        // not every fourth sample counted from one.
        if (j % 4 == 0) { on_block(Block::Mag, j, p); p += 6; }
        break;
      case CardLayoutKind::WPK:
        p += 7;
        if ((j + 1) % 3 == 0) { on_block(Block::MagSpeed, j, p); p += 12; }
        // After sample 5 the MagSpeed block comes first and the 4-byte Keller block follows it,
        // because both conditions hold at every sixth sample.
        if ((j + 1) % 6 == 0) { on_block(Block::Keller, j, p); p += 4; }
        break;
      case CardLayoutKind::Generic:
        break;
    }
  }
}

// Writes the three magnetometer words big-endian in array order, six bytes in all.
void put_mag(std::uint8_t* p, const SampleValues& v) {
  for (int a = 0; a < 3; ++a) put_be16(p + 2 * a, static_cast<std::uint16_t>(v.mag[static_cast<std::size_t>(a)]));
}

}  // namespace

// Wraps at midnight and drops the day. With a start of 22:30:00 at 40 Hz, event 144000 is 3600 s
// later: 84600 % 86400 gives 00:30:00.
CardTime UniformClock::at(std::int64_t event) const {
  const std::int64_t t = seconds(event) % 86400;
  return {static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60), static_cast<int>(t % 60)};
}

// Generic returns 0, so walk_sector and data_sector place no samples for it; the return after the
// switch covers values outside the enum.
int CardImageBuilder::samples_per_sector(CardLayoutKind layout) {
  switch (layout) {
    case CardLayoutKind::RWL: return 37;
    case CardLayoutKind::SWx: return 54;
    case CardLayoutKind::SQA: return 52;
    case CardLayoutKind::SPA: return 38;
    case CardLayoutKind::SAU: return 47;
    case CardLayoutKind::WPK: return 43;
    case CardLayoutKind::Generic: return 0;
  }
  return 0;
}

// Replays the walk with only the sample callback. SWx sample 4 gives 46, and any k outside 0 to
// n-1 gives -1.
int CardImageBuilder::sample_offset(CardLayoutKind layout, int k) {
  int found = -1;
  walk_sector(layout, [&](int j, int p) { if (j == k) found = p; }, [](Block, int, int) {});
  return found;
}

// RWL and SPA samples are 13 bytes with magnetometer words at 6 to 11, so the second sits at 12.
// The 7- and 9-byte samples keep it at 6, right after the acceleration words.
int CardImageBuilder::sample_time_byte(CardLayoutKind layout) {
  return layout == CardLayoutKind::RWL || layout == CardLayoutKind::SPA ? 12 : 6;
}

CardImageBuilder::CardImageBuilder(CardLayoutKind layout) : layout_(layout) {
  // Installs a default clock (12:00:00, 40 Hz), so an image can be emitted without calling clock.
  uniform_clock(12, 0, 0, 40);
}

CardImageBuilder& CardImageBuilder::generic_record(int byte_length, int time_offset) {
  // A record needs at least 5 bytes and at most a sector, and its three time bytes must lie
  // strictly between byte 0 and the last byte, which hold the markers. Length 5 with offset 1 puts
  // the time at bytes 1 to 3.
  if (byte_length < 5 || byte_length > 512 || time_offset < 1 || time_offset + 3 > byte_length)
    throw std::invalid_argument("generic record: time bytes must lie between the markers");
  byte_length_ = byte_length;
  time_offset_ = time_offset;
  return *this;
}

CardImageBuilder& CardImageBuilder::command(std::string_view text) {
  // Clears first so a shorter command leaves no earlier bytes. At most 511 characters are copied,
  // so byte 511 stays zero.
  command_.fill(0);
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 511), command_.begin());
  return *this;
}
CardImageBuilder& CardImageBuilder::command_at(std::size_t at, std::string_view bytes) {
  // Bytes that would land at 512 or beyond are dropped; header_at does the same.
  for (std::size_t i = 0; i < bytes.size() && at + i < 512; ++i) command_[at + i] = static_cast<std::uint8_t>(bytes[i]);
  return *this;
}
CardImageBuilder& CardImageBuilder::header_at(std::size_t at, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && at + i < 512; ++i) header_[at + i] = static_cast<std::uint8_t>(bytes[i]);
  return *this;
}
// Only the first three characters are used; a shorter code leaves the remaining bytes as they
// were.
CardImageBuilder& CardImageBuilder::structure_code(std::string_view code) { return header_at(494, code.substr(0, 3)); }
CardImageBuilder& CardImageBuilder::sensor_variant(char c) {
  header_[497] = static_cast<std::uint8_t>(c);
  return *this;
}
CardImageBuilder& CardImageBuilder::cut_mark() {
  header_[448] = 'C';
  return *this;
}
CardImageBuilder& CardImageBuilder::bmp085(const std::array<std::uint16_t, 11>& w) {
  // The three constant tables overlap, BMP085 at 470 to 491, BMP280 at 468 to 491 and the mini
  // sensor at 468 to 481, so the last call wins where they share bytes.
  for (std::size_t i = 0; i < w.size(); ++i) put_be16(header_.data() + 470 + 2 * i, w[i]);
  return *this;
}
CardImageBuilder& CardImageBuilder::bmp280(const std::array<std::uint16_t, 12>& w) {
  for (std::size_t i = 0; i < w.size(); ++i) put_le16(header_.data() + 468 + 2 * i, w[i]);
  return *this;
}
CardImageBuilder& CardImageBuilder::mini_pressure(const std::array<std::uint16_t, 7>& w) {
  for (std::size_t i = 0; i < w.size(); ++i) put_be16(header_.data() + 468 + 2 * i, w[i]);
  return *this;
}
CardImageBuilder& CardImageBuilder::markers(std::uint8_t first, std::uint8_t second) {
  marker_a_ = first;
  marker_b_ = second;
  return *this;
}
CardImageBuilder& CardImageBuilder::date(int day, int month, int year) {
  day_ = day;
  month_ = month;
  year_ = year;
  return *this;
}
CardImageBuilder& CardImageBuilder::date_32gb(int day, int month, int year) {
  // The flag is read only by generic_sector, for sector 0.
  date32_ = true;
  day32_ = day;
  month32_ = month;
  year32_ = year;
  return *this;
}
CardImageBuilder& CardImageBuilder::battery_light(std::uint16_t battery, std::uint16_t light) {
  battery_ = battery;
  light_ = light;
  return *this;
}
CardImageBuilder& CardImageBuilder::clock(std::function<CardTime(std::int64_t)> f) {
  clock_ = std::move(f);
  return *this;
}
CardImageBuilder& CardImageBuilder::uniform_clock(int hour, int minute, int second, int hz) {
  // 22:30:00 becomes 81000 s. The lambda holds its own copy of the clock, so later calls replace
  // it rather than change it.
  UniformClock c{(hour * 60 + minute) * 60 + second, hz};
  clock_ = [c](std::int64_t i) { return c.at(i); };
  return *this;
}
CardImageBuilder& CardImageBuilder::samples(std::function<SampleValues(std::int64_t)> f) {
  samples_ = std::move(f);
  return *this;
}
CardImageBuilder& CardImageBuilder::generic_payload(std::function<void(std::span<std::uint8_t>, std::int64_t)> f) {
  generic_payload_ = std::move(f);
  return *this;
}
CardImageBuilder& CardImageBuilder::sector_hook(std::function<void(std::span<std::uint8_t, 512>, std::int64_t)> f) {
  sector_hook_ = std::move(f);
  return *this;
}
CardImageBuilder& CardImageBuilder::data(std::int64_t units) {
  units_ = units;
  return *this;
}
CardImageBuilder& CardImageBuilder::stale_sectors(int n) {
  stale_ = n;
  return *this;
}
CardImageBuilder& CardImageBuilder::gps_fixes(std::vector<GpsFixBytes> fixes, bool end_mark) {
  gps_ = true;
  fixes_ = std::move(fixes);
  gps_end_mark_ = end_mark;
  return *this;
}
CardImageBuilder& CardImageBuilder::tail(std::size_t n, std::uint8_t fill) {
  tail_ = n;
  tail_fill_ = fill;
  return *this;
}
CardImageBuilder& CardImageBuilder::truncate_to(std::uint64_t n) {
  truncate_ = n;
  return *this;
}

std::int64_t CardImageBuilder::events() const {
  // For example, 10 SWx sectors hold 540 events.
  return layout_ == CardLayoutKind::Generic ? units_ : units_ * samples_per_sector(layout_);
}

std::uint64_t CardImageBuilder::data_end_offset() const {
  // Data begins after the command and header sectors, at 1024. For generic records of 5 bytes, 102
  // fit per sector, so 250 records end at 1024 + 2*512 + 46*5 = 2278.
  if (layout_ != CardLayoutKind::Generic) return 1024 + static_cast<std::uint64_t>(units_) * 512;
  const std::int64_t rps = records_per_sector();
  const std::int64_t full = units_ / rps, rest = units_ % rps;
  return 1024 + static_cast<std::uint64_t>(full) * 512 + static_cast<std::uint64_t>(rest * byte_length_);
}

void CardImageBuilder::data_sector(std::span<std::uint8_t, 512> s, std::int64_t sector) const {
  // Zeroing first leaves unused bytes, including 510 and 511, at zero unless the hook sets them.
  std::fill(s.begin(), s.end(), 0);
  const int n = samples_per_sector(layout_);
  const std::int64_t first = sector * n;
  // The sector header carries the time of the sector's first sample, event sector * n.
  const CardTime t0 = clock_(first);
  s[0] = static_cast<std::uint8_t>(t0.second);
  s[1] = static_cast<std::uint8_t>(t0.minute);
  s[2] = static_cast<std::uint8_t>(t0.hour);
  // Only the first data sector carries the date; later sectors keep bytes 3 to 5 at zero. A year
  // of 2025 is stored as 25.
  if (sector == 0) {
    s[3] = static_cast<std::uint8_t>(day_);
    s[4] = static_cast<std::uint8_t>(month_);
    s[5] = static_cast<std::uint8_t>(year_ - 2000);
  }
  put_be16(s.data() + 6, battery_);
  put_be16(s.data() + 8, light_);
  s[10] = marker_a_;
  s[11] = marker_b_;
  const int tb = sample_time_byte(layout_);
  // Values are computed once per sector, so the sample and block callbacks see the same values for
  // sample k. Sixty-four entries cover the largest layout's 54 samples.
  SampleValues values[64];
  for (int k = 0; k < n; ++k) values[k] = samples_ ? samples_(first + k) : SampleValues{};
  walk_sector(
      layout_,
      [&](int k, int p) {
        const SampleValues& v = values[k];
        // The acceleration words go first in every sample, little-endian.
        for (int a = 0; a < 3; ++a) put_le16(s.data() + p + 2 * a, static_cast<std::uint16_t>(v.acc[static_cast<std::size_t>(a)]));
        if (layout_ == CardLayoutKind::RWL || layout_ == CardLayoutKind::SPA) put_mag(s.data() + p + 6, v);
        s[static_cast<std::size_t>(p + tb)] = static_cast<std::uint8_t>(clock_(first + k).second);
        // The SAU analogue word follows the time byte, at sample bytes 7 and 8.
        if (layout_ == CardLayoutKind::SAU) put_be16(s.data() + p + 7, static_cast<std::uint16_t>(v.analogue));
      },
      [&](Block kind, int k, int p) {
        const SampleValues& v = values[k];
        switch (kind) {
          case Block::Mag: put_mag(s.data() + p, v); break;
          case Block::MagBend:
            put_mag(s.data() + p, v);
            put_be16(s.data() + p + 6, static_cast<std::uint16_t>(v.analogue));
            break;
          case Block::TempPressure: std::copy(v.tp.begin(), v.tp.end(), s.begin() + p); break;
          case Block::MagSpeed:
            put_mag(s.data() + p, v);
            for (int a = 0; a < 3; ++a) put_be16(s.data() + p + 6 + 2 * a, static_cast<std::uint16_t>(v.speed[static_cast<std::size_t>(a)]));
            break;
          // The Keller block takes only the first four tp bytes, pressure then temperature.
          case Block::Keller: std::copy(v.tp.begin(), v.tp.begin() + 4, s.begin() + p); break;
        }
      });
  // The hook runs last, so it can overwrite any byte the builder wrote, the header included.
  if (sector_hook_) sector_hook_(s, sector);
}

// Records lie end to end from byte 0, and bytes past records_per_sector * byte_length stay zero.
// With 5-byte records that is 102 records and bytes 510 to 511.
void CardImageBuilder::generic_sector(std::span<std::uint8_t, 512> s, std::int64_t sector, std::int64_t first_record,
                                      std::int64_t records, bool fill_stale) const {
  std::fill(s.begin(), s.end(), 0);
  const int bl = byte_length_;
  const int rps = records_per_sector();
  for (int k = 0; k < rps; ++k) {
    std::span<std::uint8_t> rec(s.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(bl),
                                static_cast<std::size_t>(bl));
    const std::int64_t e = first_record + k;
    if (k < records) {
      // The payload runs first so that the time and markers written after it always win.
      if (generic_payload_) generic_payload_(rec, e);
      const CardTime t = clock_(e);
      rec[static_cast<std::size_t>(time_offset_)] = static_cast<std::uint8_t>(t.second);
      rec[static_cast<std::size_t>(time_offset_ + 1)] = static_cast<std::uint8_t>(t.minute);
      rec[static_cast<std::size_t>(time_offset_ + 2)] = static_cast<std::uint8_t>(t.hour);
      rec[0] = marker_a_;
      rec[static_cast<std::size_t>(bl - 1)] = marker_b_;
    } else if (fill_stale) {
      // Slots past the last record get markers one higher, a value different from the current
      // ones; 0xFF wraps to 0x00 in the cast.
      rec[0] = static_cast<std::uint8_t>(marker_a_ + 1);
      rec[static_cast<std::size_t>(bl - 1)] = static_cast<std::uint8_t>(marker_b_ + 1);
    }
  }
  // Written after the records, so these three bytes overwrite any record bytes at 505 to 507.
  if (sector == 0 && date32_) {
    s[505] = static_cast<std::uint8_t>(day32_);
    s[506] = static_cast<std::uint8_t>(month32_);
    s[507] = static_cast<std::uint8_t>(year32_ - 2000);
  }
  if (sector_hook_) sector_hook_(s, sector);
}

template <class Sink>
void CardImageBuilder::emit(Sink&& sink) const {
  // One buffer is reused for every sector. The sink must use or copy it before the next sector is
  // built.
  std::array<std::uint8_t, 512> s{};
  sink(command_.data(), 512);
  sink(header_.data(), 512);
  std::int64_t sector = 0;
  if (layout_ != CardLayoutKind::Generic) {
    for (; sector < units_; ++sector) {
      data_sector(s, sector);
      sink(s.data(), 512);
    }
  } else {
    const std::int64_t rps = records_per_sector();
    for (std::int64_t first = 0; first < units_; first += rps, ++sector) {
      // Only the last sector can hold fewer than a full sector of records.
      const std::int64_t n = std::min(rps, units_ - first);
      const bool partial = n < rps;
      // When stale data or GPS fixes follow, the empty slots of the last sector are filled with
      // older-marker records.
      generic_sector(s, sector, first, n, stale_ > 0 || gps_);
      // With 5-byte records and 250 records, the third sector holds 46 records and only 230 bytes
      // are sent, which matches data_end_offset.
      if (partial && stale_ == 0 && !gps_) {
        sink(s.data(), static_cast<std::size_t>(n * byte_length_));  // the file ends after the last record
        return;
      }
      sink(s.data(), 512);
    }
  }
  for (int k = 0; k < stale_; ++k) {
    // The 0x33 fill remains only in structure-coded stale sectors. generic_sector zeroes its
    // sector, then marks every slot as stale, and the sector number -1 keeps the date bytes out
    // and lets a hook tell these sectors apart.
    std::fill(s.begin(), s.end(), 0x33);
    if (layout_ == CardLayoutKind::Generic) {
      generic_sector(s, -1, 0, 0, true);
    } else {
      s[10] = static_cast<std::uint8_t>(marker_a_ + 1);
      s[11] = static_cast<std::uint8_t>(marker_b_ + 1);
    }
    sink(s.data(), 512);
  }
  if (gps_) {
    // Works on a copy so that emit stays const and the builder can be emitted again.
    std::vector<GpsFixBytes> slots = fixes_;
    if (gps_end_mark_) {
      GpsFixBytes end{};
      end[0] = '6';
      end[1] = '9';
      slots.push_back(end);
    }
    // Fourteen 36-byte slots take 504 bytes and leave 504 to 511 zero. Twenty fixes plus the end
    // mark give 21 slots: two sectors, the second with 7 slots.
    for (std::size_t first = 0; first < slots.size(); first += 14) {
      s.fill(0);
      for (std::size_t j = 0; j < 14 && first + j < slots.size(); ++j)
        std::copy(slots[first + j].begin(), slots[first + j].end(), s.begin() + static_cast<std::ptrdiff_t>(36 * j));
      sink(s.data(), 512);
    }
  }
  if (tail_ > 0) {
    std::vector<std::uint8_t> t(tail_, tail_fill_);
    // The tail is not sector-sized, so the image can end in the middle of a sector.
    sink(t.data(), t.size());
  }
}

void CardImageBuilder::write(const std::filesystem::path& path) const {
  // Large images are streamed through a 1 MiB buffer rather than built in memory.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  std::vector<std::uint8_t> buf;
  buf.reserve(1 << 20);
  std::uint64_t written = 0;
  const auto flush = [&] {
    out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    buf.clear();
  };
  emit([&](const std::uint8_t* p, std::size_t n) {
    // Once the cut is reached, later chunks are dropped, but emit still runs to its end.
    if (written >= truncate_) return;
    // With a cut at 1000, the command sector goes whole and only 488 header bytes follow.
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, truncate_ - written));
    buf.insert(buf.end(), p, p + n);
    written += n;
    if (buf.size() >= (1u << 20)) flush();
  });
  flush();
  // Checked after the final flush, so a failure in any earlier write also throws.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> CardImageBuilder::bytes() const {
  std::vector<std::uint8_t> out;
  emit([&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
  // Builds the whole image, then cuts it to the same length write would produce.
  if (out.size() > truncate_) out.resize(static_cast<std::size_t>(truncate_));
  return out;
}

std::array<std::uint8_t, 6> keller_block(double bar, double celsius, int range_bar) {
  // Inverts the header's formulas. With 1.013 bar on a 30 bar range, P = 16384 + lround(1106.47) =
  // 17490. With 14 degrees C, T = (64 / 0.05 + 24) * 16 = 20864. Both are clamped to 16 bits.
  const auto p = static_cast<std::uint16_t>(std::clamp(16384 + std::lround(bar * 32768.0 / range_bar), 0L, 65535L));
  const auto t = static_cast<std::uint16_t>(std::clamp(std::lround(((celsius + 50.0) / 0.05 + 24.0) * 16.0), 0L, 65535L));
  return {static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p & 0xFF), static_cast<std::uint8_t>(t >> 8),
          static_cast<std::uint8_t>(t & 0xFF), 0, 0};
}

std::array<std::uint8_t, 6> bmp085_block(std::uint16_t ut, std::uint16_t up) {
  return {static_cast<std::uint8_t>(ut >> 8), static_cast<std::uint8_t>(ut & 0xFF), static_cast<std::uint8_t>(up >> 8),
          static_cast<std::uint8_t>(up & 0xFF), 0, 0};
}

std::array<std::uint8_t, 6> bmp280_block(std::uint32_t adc_T, std::uint32_t adc_P) {
  // Keeps 20 bits and shifts them up a nibble, so 0x65A3B is stored as 65 A3 B0.
  const std::uint32_t p = (adc_P & 0xFFFFF) << 4, t = (adc_T & 0xFFFFF) << 4;
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
          static_cast<std::uint8_t>(t >> 16), static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)};
}

std::array<std::uint8_t, 6> ms58xx_block(std::uint32_t d1, std::uint32_t d2) {
  return {static_cast<std::uint8_t>(d2 >> 16), static_cast<std::uint8_t>(d2 >> 8), static_cast<std::uint8_t>(d2),
          static_cast<std::uint8_t>(d1 >> 16), static_cast<std::uint8_t>(d1 >> 8), static_cast<std::uint8_t>(d1)};
}

std::array<std::uint16_t, 12> bmp280_example_constants() {
  // Negative coefficients are stored as their 16-bit two's-complement words; -1000 becomes 64536.
  return {27504, 26435, static_cast<std::uint16_t>(-1000), 36477, static_cast<std::uint16_t>(-10685), 3024,
          2855,  140,   static_cast<std::uint16_t>(-7),    15500, static_cast<std::uint16_t>(-14600), 6000};
}

std::array<std::uint16_t, 11> bmp085_example_constants() {
  return {408, static_cast<std::uint16_t>(-72), static_cast<std::uint16_t>(-14383), 32741, 32757, 23153, 6190, 4,
          static_cast<std::uint16_t>(-32768), static_cast<std::uint16_t>(-8711), 2868};
}

namespace {

// What the demo animal does at second t of the recording: walk, rest or dive, in a cycle.
enum class Activity { Walk, Rest, Dive };

struct DemoAnimal {
  // Returns the activity at t and gives the time into the current bout and its length through the
  // two references. The dive part lasts 2400 - 1320 = 1080 s, four dives of 270 s, so t = 1500 is
  // 180 s into the first dive.
  static Activity activity(double t, double& phase_in_bout, double& bout_length) {
    // A 40-minute cycle: 12 min walking, 10 min resting, then four 4.5-minute dives.
    const double cycle = 2400.0;
    const double c = std::fmod(t, cycle);
    if (c < 720.0) {
      phase_in_bout = c;
      bout_length = 720.0;
      return Activity::Walk;
    }
    if (c < 1320.0) {
      phase_in_bout = c - 720.0;
      bout_length = 600.0;
      return Activity::Rest;
    }
    phase_in_bout = std::fmod(c - 1320.0, 270.0);
    bout_length = 270.0;
    return Activity::Dive;
  }
};

std::int16_t acc_word(double g) {
  // 0.002 g per count, in the upper 12 bits of the word.
  const double counts = std::clamp(g / 0.002, -2047.0, 2047.0);
  // One g is 500 counts and gives the word 8000. The clamp limits readings to about 4.09 g either
  // way.
  return static_cast<std::int16_t>(static_cast<int>(std::lround(counts)) * 16);
}

std::int16_t mag_word(double gauss, double counts_per_gauss) {
  // Clamped to plus or minus 2047 counts.
  return static_cast<std::int16_t>(std::clamp(std::lround(gauss * counts_per_gauss), -2047L, 2047L));
}

// A small deterministic noise in -1..1.
double noise(std::int64_t i, int channel) {
  // Mixes the event index and the channel into 64 bits. The low 16 bits map linearly so that 0
  // gives -1 and 65535 gives 1.
  std::uint64_t x = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(channel) * 0xBF58476D1CE4E5B9ull;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 29;
  return static_cast<double>(x & 0xFFFF) / 32767.5 - 1.0;
}

}  // namespace

CardImageBuilder demo_card(double hours) {
  constexpr int kHz = 40;
  constexpr double kPi = 3.14159265358979323846;
  // At 40 Hz, two hours give 288000 events. The rounding-up division by the 54 samples of an SWx
  // sector gives 5334 sectors, so the last sector may run past the requested time.
  const std::int64_t events = static_cast<std::int64_t>(hours * 3600.0 * kHz);
  const std::int64_t sectors = (events + 53) / 54;
  CardImageBuilder b(CardLayoutKind::SWx);
  // Acceleration, magnetometer, temperature and pressure at 40 Hz, a depth sensor, +-4 g.
  b.command("AMTP-D---40")
      .command_at(90, "R04")
      .structure_code("SWL")
      .sensor_variant('B')
      .bmp085(bmp085_example_constants())
      .markers(0x4B, 0x21)
      .date(3, 6, 2025)
      .uniform_clock(22, 30, 0, kHz)
      .samples([](std::int64_t i) {
        // Seconds since the first sample; event 40 is t = 1.
        const double t = static_cast<double>(i) / kHz;
        double phase = 0, length = 1;
        const Activity a = DemoAnimal::activity(t, phase, length);
        // The heading turns a full circle every 600 s; resting replaces it with a fixed 1 radian.
        double pitch = 0, roll = 0, heading = std::fmod(t / 600.0 * 2 * kPi, 2 * kPi);
        double surge = 0, heave = 0, sway = 0, depth = 0;
        switch (a) {
          case Activity::Walk: {
            const double stride = 2 * kPi * 1.8 * t;  // 1.8 strides per second
            heave = 0.35 * std::sin(stride);
            surge = 0.15 * std::sin(2 * stride);
            sway = 0.08 * std::sin(stride / 2);
            pitch = 5.0 * kPi / 180.0;
            break;
          }
          case Activity::Rest:
            pitch = -2.0 * kPi / 180.0;
            roll = 30.0 * kPi / 180.0;
            heading = 1.0;
            break;
          case Activity::Dive: {
            // Descend for a third, stay at the bottom, ascend for the last third.
            const double max_depth = 18.0 + 6.0 * std::sin(t / 997.0);
            const double third = length / 3.0;
            if (phase < third) {
              // Depth rises linearly from 0 over the first third and falls back to 0 over the
              // last.
              depth = max_depth * phase / third;
              pitch = -40.0 * kPi / 180.0;
            } else if (phase < 2 * third) {
              depth = max_depth;
              pitch = 0.0;
            } else {
              depth = max_depth * (length - phase) / third;
              pitch = 45.0 * kPi / 180.0;
            }
            const double stroke = 2 * kPi * 0.8 * t;  // flipper strokes
            surge = 0.25 * std::sin(stroke);
            heave = 0.1 * std::sin(stroke + 1.0);
            break;
          }
        }
        SampleValues v;
        // The sensor frame the program's default axis signs assume: x forward, y to the left, z
        // up for the magnetometer; the accelerometer reads the direction of gravity along the
        // same x and y (nose up gives a negative x, a roll to the right a negative y) and its z
        // is +1 g when level (the program takes that axis's sign from the data). Pitch is
        // positive nose up, roll positive to the right, the heading clockwise from north.
        const double cp = std::cos(pitch), sp = std::sin(pitch), cr = std::cos(roll), sr = std::sin(roll);
        // The direction of gravity in the sensor frame. Level gives (0, 0, 1), and 90 degrees nose
        // up gives x = -1.
        const double gx = -sp, gy = -cp * sr, gz = cp * cr;
        v.acc = {acc_word(gx + surge + 0.01 * noise(i, 0)), acc_word(gy + sway + 0.01 * noise(i, 1)),
                 acc_word(gz + heave + 0.01 * noise(i, 2))};
        // Earth's field of about 0.5 gauss dipping 60 degrees (north h, down vert), turned by
        // the heading, the pitch and the roll into forward, right and down components, then
        // into the forward, left and up axes of the sensor.
        const double h = 0.25, vert = 0.43;
        const double f1 = h * std::cos(heading), r1 = -h * std::sin(heading);
        const double forward = f1 * cp - vert * sp, down1 = f1 * sp + vert * cp;
        const double right = r1 * cr + down1 * sr, down = -r1 * sr + down1 * cr;
        const double mx = forward, my = -right, mz = -down;
        // Stored in the sensor's order X, Z, Y, with 1100 counts per gauss horizontally and 980
        // vertically.
        v.mag = {mag_word(mx, 1100), mag_word(mz, 980), mag_word(my, 1100)};
        // Depth sensor: pressure and temperature words of the 30 bar sensor.
        v.tp = keller_block(1.013 + depth / 10.0, 14.0 - 0.2 * depth + 0.05 * noise(i, 3));
        return v;
      })
      .data(sectors)
      .stale_sectors(4);
  return b;
}

std::string demo_gps_csv(double hours) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr int kEvery = 10;  // seconds between fixes
  constexpr double kMetresPerDegree = 111195.0;
  const int days_in_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The card keeps no calendar: the program dates its first day 01/02/2017, so the fixes carry
  // the same dates and sync onto the card's events.
  int day = 1, month = 2, year = 2017;
  // 22:30:00, the same start as the demo card's clock.
  long second_of_day = 22 * 3600 + 30 * 60;
  double lat = 51.621, lon = -3.944;
  std::string out = "date,time,latitude,longitude,height\n";
  char line[96];
  // Fixes run from second 0 to the end inclusive, so two hours give 721 fixes.
  const long fixes = static_cast<long>(hours * 3600.0) / kEvery + 1;
  for (long k = 0; k < fixes; ++k) {
    const double t = static_cast<double>(k) * kEvery;
    std::snprintf(line, sizeof line, "%02d/%02d/%04d,%02ld:%02ld:%02ld,%.6f,%.6f,%.1f\n", day, month, year,
                  second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60, lat, lon, 12.0);
    out += line;
    // The track the tag's heading and activity make: 1.2 m/s walking, a slow drift while diving.
    double phase = 0, length = 1;
    const Activity a = DemoAnimal::activity(t, phase, length);
    const double speed = a == Activity::Walk ? 1.2 : a == Activity::Dive ? 0.3 : 0.0;
    const double heading = std::fmod(t / 600.0 * 2 * kPi, 2 * kPi);
    // The position moves after the line is printed, so the first fix is the starting point.
    // Latitude moves by the northward component at about 111 km per degree.
    lat += speed * kEvery * std::cos(heading) / kMetresPerDegree;
    // Eastward steps are divided by the cosine of latitude, because a degree of longitude shrinks
    // toward the poles.
    lon += speed * kEvery * std::sin(heading) / (kMetresPerDegree * std::cos(lat * kPi / 180.0));
    second_of_day += kEvery;
    if (second_of_day >= 86400) {
      second_of_day -= 86400;
      // Midnight advances the date using the month lengths of a non-leap year, wrapping into the
      // next month and year.
      if (++day > days_in_month[month - 1]) {
        day = 1;
        if (++month > 12) {
          month = 1;
          ++year;
        }
      }
    }
  }
  return out;
}

}  // namespace trevant::test
