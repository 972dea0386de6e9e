// Writes synthetic tag card images: the command sector (sector 0), the header sector (sector 1)
// with a structure code and sensor constants, data sectors of every record layout with chosen
// sample values and times, old data with other sequence markers after the data, the GPS fix
// region a GPS tag appends, and short tails. Every test and benchmark makes its own card.
//
// The layouts are written from the tag's point of view, independently of the program's readers:
//   structure-coded sectors: bytes 0-2 second, minute, hour of the first sample; 3-5 day, month,
//   year - 2000 (first data sector); 6-7 battery, 8-9 light (big-endian); 10-11 sequence marker;
//   samples from byte 12 with the slow-sensor blocks between them; 510 graphene byte; 511
//   SD-reset byte.
//   generic records: `byte_length` bytes each, 512 div byte_length per sector, the rest of the
//   sector unused; first and last byte the sequence marker; second, minute, hour at the record's
//   time offset.
// Large cards are streamed to the file sector by sector.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevant::test {

enum class CardLayoutKind { Generic, RWL, SWx, SQA, SPA, SAU, WPK };

struct CardTime {
  int hour = 0, minute = 0, second = 0;
};

// Values of one sample as the tag stores them (raw sensor words).
struct SampleValues {
  std::array<std::int16_t, 3> acc{};  // little-endian words X, Y, Z
  std::array<std::int16_t, 3> mag{};  // big-endian words in the sensor's order X, Z, Y
  std::array<std::int16_t, 3> speed{};  // WPK: the magnetic speed sensor's block
  std::array<std::uint8_t, 6> tp{};   // temperature and pressure block as stored
  std::int16_t analogue = 0;          // SAU analogue word, SQA bend word (big-endian)
};

using GpsFixBytes = std::array<std::uint8_t, 36>;

// Time of event i for a clock that starts at h:m:s and ticks `hz` events per second.
struct UniformClock {
  int start_seconds = 0;  // seconds after midnight
  int hz = 1;
  std::int64_t seconds(std::int64_t event) const { return start_seconds + event / hz; }
  CardTime at(std::int64_t event) const;
  int day(std::int64_t event) const { return static_cast<int>(1 + seconds(event) / 86400); }
};

class CardImageBuilder {
 public:
  explicit CardImageBuilder(CardLayoutKind layout);

  // Geometry of the structure-coded layouts, from the tag's own description.
  static int samples_per_sector(CardLayoutKind layout);
  static int sample_offset(CardLayoutKind layout, int k);  // byte of sample k in the sector
  static int sample_time_byte(CardLayoutKind layout);      // byte of the second within a sample

  CardLayoutKind layout() const { return layout_; }

  // Generic records: their length and where the second byte sits (minute and hour follow).
  CardImageBuilder& generic_record(int byte_length, int time_offset);
  int byte_length() const { return byte_length_; }
  int records_per_sector() const { return 512 / byte_length_; }

  // Sector 0: the command string (NUL-terminated) and single bytes.
  CardImageBuilder& command(std::string_view text);
  CardImageBuilder& command_at(std::size_t at, std::string_view bytes);
  // Sector 1.
  CardImageBuilder& structure_code(std::string_view code);  // bytes 494-496
  CardImageBuilder& sensor_variant(char c);                  // byte 497
  CardImageBuilder& cut_mark();                               // byte 448 'C'
  CardImageBuilder& header_at(std::size_t at, std::string_view bytes);
  CardImageBuilder& bmp085(const std::array<std::uint16_t, 11>& words);      // big-endian from 470
  CardImageBuilder& bmp280(const std::array<std::uint16_t, 12>& words);      // little-endian from 468
  CardImageBuilder& mini_pressure(const std::array<std::uint16_t, 7>& words);  // big-endian from 468

  CardImageBuilder& markers(std::uint8_t first, std::uint8_t second);
  // The recording date in the first data sector: bytes 3-5 and, for 32 GB generic cards, 505-507.
  CardImageBuilder& date(int day, int month, int year);
  CardImageBuilder& date_32gb(int day, int month, int year);
  CardImageBuilder& battery_light(std::uint16_t battery, std::uint16_t light);

  // Times and values of the events.
  CardImageBuilder& clock(std::function<CardTime(std::int64_t)> time_of_event);
  CardImageBuilder& uniform_clock(int hour, int minute, int second, int hz);
  CardImageBuilder& samples(std::function<SampleValues(std::int64_t)> values_of_event);
  // Generic records: fills the bytes between the markers and the time (the record as a whole is
  // passed; the builder writes markers and time afterwards).
  CardImageBuilder& generic_payload(std::function<void(std::span<std::uint8_t>, std::int64_t)> fill);
  // Per-sector bytes (battery, light, graphene byte, SD reset) after the builder wrote its own.
  CardImageBuilder& sector_hook(std::function<void(std::span<std::uint8_t, 512>, std::int64_t sector)> hook);

  // The data: whole sectors for the structure codes, records for generic cards.
  CardImageBuilder& data(std::int64_t units);
  std::int64_t data_units() const { return units_; }
  // Events the data holds (sectors times samples, or records).
  std::int64_t events() const;

  // After the data: sectors of older data with other sequence markers (the data ends at the
  // first of them); for generic cards the rest of the last data sector is filled with such
  // records too.
  CardImageBuilder& stale_sectors(int n);
  // After the data, from the next sector boundary: GPS fixes in their 36-byte slots (14 per
  // sector and 8 filler bytes), then, when `end_mark`, a fix that begins with "69".
  CardImageBuilder& gps_fixes(std::vector<GpsFixBytes> fixes, bool end_mark);
  // A short tail of `n` bytes after everything else (a sector cut short).
  CardImageBuilder& tail(std::size_t n, std::uint8_t fill);
  // Cuts the finished image to `n` bytes.
  CardImageBuilder& truncate_to(std::uint64_t n);

  // File offset of the first byte after the data (where stale data or GPS fixes begin).
  std::uint64_t data_end_offset() const;

  void write(const std::filesystem::path& path) const;
  std::vector<std::uint8_t> bytes() const;

 private:
  void data_sector(std::span<std::uint8_t, 512> s, std::int64_t sector) const;
  void generic_sector(std::span<std::uint8_t, 512> s, std::int64_t sector, std::int64_t first_record,
                      std::int64_t records, bool fill_stale) const;
  template <class Sink>
  void emit(Sink&& sink) const;

  CardLayoutKind layout_;
  int byte_length_ = 5;
  int time_offset_ = 1;
  std::array<std::uint8_t, 512> command_{};
  std::array<std::uint8_t, 512> header_{};
  std::uint8_t marker_a_ = 0xA5, marker_b_ = 0x5A;
  int day_ = 0, month_ = 0, year_ = 2000;
  bool date32_ = false;
  int day32_ = 0, month32_ = 0, year32_ = 2000;
  std::uint16_t battery_ = 3000, light_ = 100;
  std::function<CardTime(std::int64_t)> clock_;
  std::function<SampleValues(std::int64_t)> samples_;
  std::function<void(std::span<std::uint8_t>, std::int64_t)> generic_payload_;
  std::function<void(std::span<std::uint8_t, 512>, std::int64_t)> sector_hook_;
  std::int64_t units_ = 0;
  int stale_ = 0;
  bool gps_ = false;
  std::vector<GpsFixBytes> fixes_;
  bool gps_end_mark_ = false;
  std::size_t tail_ = 0;
  std::uint8_t tail_fill_ = 0;
  std::uint64_t truncate_ = UINT64_MAX;
};

// Temperature and pressure blocks as each sensor stores them, for SampleValues::tp (the first
// four bytes for the Keller block of the WPK layout).
//   Keller: pressure word P with bar = range (P - 16384) / 32768, then temperature word T with
//   degrees C = (T / 16 - 24) 0.05 - 50 (big-endian, rounded to the nearest count).
//   BMP085 family: UT then UP (16-bit, big-endian), two bytes unused.
//   BMP280: adc_P then adc_T, each 20 bits in three big-endian bytes with the low nibble 0.
//   MS58xx: D2 (temperature) then D1 (pressure), 24 bits big-endian each.
std::array<std::uint8_t, 6> keller_block(double bar, double celsius, int range_bar = 30);
std::array<std::uint8_t, 6> bmp085_block(std::uint16_t ut, std::uint16_t up);
std::array<std::uint8_t, 6> bmp280_block(std::uint32_t adc_T, std::uint32_t adc_P);
std::array<std::uint8_t, 6> ms58xx_block(std::uint32_t d1, std::uint32_t d2);

// Example constants of the BMP280 and BMP085 datasheets.
std::array<std::uint16_t, 12> bmp280_example_constants();
std::array<std::uint16_t, 11> bmp085_example_constants();

// The demo card: a few hours of an animal walking, resting and diving, at 40 Hz, as an SWL card
// with a 30-bar depth sensor. `hours` may be fractional.
CardImageBuilder demo_card(double hours);

// The GPS fixes of the demo card's animal as a GPS CSV file's text (a header line, then one fix
// every 10 s from the card's first second: day/month/year, hh:mm:ss, latitude, longitude, height).
std::string demo_gps_csv(double hours);

}  // namespace trevant::test
