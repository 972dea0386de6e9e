// Small inputs and tools made for particular studies: the Binatone VeDBA text file, the timing
// and acceleration channels of a rugby recording, the typed sampling frequency, the Imasen text
// track, and the goose recordings' 18-second band highlight. Kernels over plain spans.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv {
class Mat;
}

namespace trevant {

// ---- Binatone VeDBA files -----------------------------------------------------------------

inline constexpr int kBinatoneValuesPerLine = 29;
inline constexpr int kBinatoneMaxSeparators = 60;  // a line is read with at most 60 commas

// One line: the date and time before the first comma (day, month, year, hour, minute, second and
// a seventh number, separated by single characters), then up to 29 VeDBA values between the
// commas. A value that does not parse, or a missing one (fewer than 30 commas), is absent.
struct BinatoneLine {
  bool time_ok = false;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  std::array<std::optional<double>, kBinatoneValuesPerLine> values{};
};
BinatoneLine parse_binatone_line(std::string_view line);

// The channels and the date table a Binatone load writes, `events` long each.
struct BinatoneTarget {
  std::span<std::int32_t> vedba;
  // day_counter_info rows: day, hour, minute, second, month, year.
  std::array<std::span<std::int32_t>, 6> day_rows{};
};
struct BinatoneResult {
  std::int64_t lines = 0;
  std::int64_t events = 0;       // events written (never past the target)
  std::int64_t bad_values = 0;   // values absent or unreadable
};
// Reads the file from byte `start`: line n fills events 29n .. 29n + 28 (value x 4096,
// truncated; absent values leave their event as it is) and their date rows. Stops at the
// target's length. Nothing when the file cannot be opened.
std::optional<BinatoneResult> load_binatone_file(const std::filesystem::path& file, std::uint64_t start,
                                                 const BinatoneTarget& target);

// ---- rugby recordings ---------------------------------------------------------------------

// Time channels of a recording at 100 events per second from `start` seconds of the day:
// milliseconds 0, 10 .. 990 within each second, then the second advances with carry into minutes
// and hours (hours are not wrapped). Each span is written over its own length.
struct RugbyTimeChannels {
  std::span<std::int32_t> second, minute, hour, time_of_day, millisecond, day, month, year;
};
void set_rugby_timing(std::int32_t start_seconds, const RugbyTimeChannels& out);

// Acceleration of rugby set `set` (`gps_acc_gyro_store`: 7 values per fix, fix i of set s at
// s x capacity + i; values 1, 2, 3 the acceleration in g) x 4096, truncated, into the six
// acceleration spans (raw and working x, y, z) at event i, for fix i below the smaller of
// `fixes`, the events and the set's block. The spans are zeroed first.
void copy_rugby_acceleration(std::span<const double> store, std::int64_t capacity, int set, std::int64_t fixes,
                             const std::array<std::span<std::int32_t>, 6>& acc);

// ---- the typed sampling frequency --------------------------------------------------------

// 40 when the text is not a whole number, 1 when below 1.
int manual_sampling_frequency(std::string_view text);

// ---- Imasen tracks -----------------------------------------------------------------------

inline constexpr int kImasenValues = 13;
struct ImasenTrack {
  std::int64_t records = 0;  // lines after the header of four characters or more
  std::vector<std::array<double, kImasenValues>> data;  // one per record
  std::int64_t bad_fields = 0;  // fields of read records that did not parse (left 0)
  std::vector<std::string> echoed;  // records after `echo_after`: the number, a space, the line
};
// The fewest characters a line of a track averages: fewer and the file is refused, so the table
// (104 bytes a record) stays within a few times the file's size.
inline constexpr std::int64_t kImasenMinRecordBytes = 20;
// Records after this one are echoed to the console with their record number.
inline constexpr std::int64_t kImasenEchoAfter = 3'726'000;
// Reads a track: a header line, then TAB-separated records whose fourth character is the record
// marker of the first data line (lines with another marker are skipped; lines of fewer than four
// characters are not counted). Records from the seventh
// on get: [0..2] the three date numbers of column 2, [3] its time of day in whole seconds, [4] the
// fraction of the second, [5..10] columns 3 to 8, [11] column 10, [12] the length of [8], [9],
// [10]; the first six stay 0; a clock out of 0-23 h, 0-59 min, 0-59 s is a bad field (left 0).
// Nothing, with the reason, when the file cannot be opened, its lines are too short to be a
// track (kImasenMinRecordBytes) or the memory cannot be had.
// Records numbered above `echo_after` (counted from 0, as the table) are also kept as text lines
// for the console.
std::optional<ImasenTrack> read_imasen_track(const std::filesystem::path& file, std::string* error,
                                             std::int64_t echo_after = kImasenEchoAfter);

// ---- goose recordings ---------------------------------------------------------------------

// Runs of consecutive events of [left, right - 1) whose light channel is 1: first and last event.
std::vector<std::pair<std::int64_t, std::int64_t>> goose_highlight_runs(std::span<const std::int32_t> light,
                                                                        std::int64_t left, std::int64_t right);
// Fills each run from y = 61 to the image's height - 40 between the runs' x positions
// ((event - left) / (range - 1) x width); colour (3, v, v) on black, (255 - v/3, 255 - v, 255 - v)
// on white (blue, green, red), v the level 0..100.
void draw_goose_highlight(cv::Mat& image, std::span<const std::pair<std::int64_t, std::int64_t>> runs,
                          std::int64_t left, std::int64_t range, int level, bool white_background);
// "every 18 secs, window:": a percentage, 50 when not a whole number, held to 1..100.
int goose_zero_vedba_percent(std::string_view text);

}  // namespace trevant
