/*
 * Readers and kernels for inputs of particular studies, each working on plain spans or files and
 * returning counts rather than touching application state. parse_binatone_line splits Binatone
 * text lines, and load_binatone_file pours them, 29 events a line, into VeDBA and date spans.
 * Rugby time and acceleration spans are filled from a start time and from a packed store. An
 * Imasen track is counted and sized in one pass, then parsed in a second. Goose light runs are
 * found, then drawn as bands. The parsers and the x 4096 scaling share whole_numbers and to_i32.
 */
#include "special/experiment_inputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/text.h"

namespace trevant {
namespace {

// Whole numbers separated by single non-digit characters: up to `n` of them.
std::vector<long long> whole_numbers(std::string_view s, std::size_t n) {
  // Any run of non-digits is skipped, so a minus sign is dropped. With n = 7, "12/03/2021
  // 14:05:09.5" gives 12, 3, 2021, 14, 5, 9, 5. Reading ends at the first missing number, or at a
  // number too large for long long, where from_chars fails.
  std::vector<long long> out;
  std::size_t at = 0;
  while (out.size() < n && at < s.size()) {
    while (at < s.size() && !(s[at] >= '0' && s[at] <= '9')) ++at;
    std::size_t end = at;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    if (end == at) break;
    long long v = 0;
    const auto r = std::from_chars(s.data() + at, s.data() + end, v);
    if (r.ec != std::errc()) break;
    out.push_back(v);
    at = end;
  }
  return out;
}

std::int32_t to_i32(double v) {
  // The negated comparisons send NaN to INT32_MIN along with values at or below the lower bound.
  // Values at or above 2147483647 give INT32_MAX, and the rest truncate toward zero: 409.6 gives
  // 409 and -409.6 gives -409.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---- Binatone ----

BinatoneLine parse_binatone_line(std::string_view line) {
  BinatoneLine out;
  std::vector<std::size_t> commas;
  // Only the first kBinatoneMaxSeparators commas are recorded; later commas are ignored.
  for (std::size_t i = 0; i < line.size() && commas.size() < kBinatoneMaxSeparators; ++i)
    if (line[i] == ',') commas.push_back(i);
  const std::string_view head = commas.empty() ? line : line.substr(0, commas[0]);
  const auto t = whole_numbers(head, 7);
  // Six numbers make a valid time; a seventh is read but not stored. Clamping to 0 .. 2^30 keeps
  // the int fields from overflowing.
  if (t.size() >= 6) {
    out.time_ok = true;
    out.day = static_cast<int>(std::clamp<long long>(t[0], 0, 1 << 30));
    out.month = static_cast<int>(std::clamp<long long>(t[1], 0, 1 << 30));
    out.year = static_cast<int>(std::clamp<long long>(t[2], 0, 1 << 30));
    out.hour = static_cast<int>(std::clamp<long long>(t[3], 0, 1 << 30));
    out.minute = static_cast<int>(std::clamp<long long>(t[4], 0, 1 << 30));
    out.second = static_cast<int>(std::clamp<long long>(t[5], 0, 1 << 30));
  }
  // Value k is the text between comma k and comma k + 1, so text after the last recorded comma is
  // never a value: "time,1.5,2.0" yields only values[0] = 1.5.
  for (int k = 0; k < kBinatoneValuesPerLine && static_cast<std::size_t>(k) + 1 < commas.size(); ++k) {
    const std::size_t a = commas[static_cast<std::size_t>(k)] + 1, b = commas[static_cast<std::size_t>(k) + 1];
    out.values[static_cast<std::size_t>(k)] = platform::parse_double(line.substr(a, b - a));
  }
  return out;
}

std::optional<BinatoneResult> load_binatone_file(const std::filesystem::path& file, std::uint64_t start,
                                                 const BinatoneTarget& target) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(static_cast<std::streamoff>(start));
  // If the stream refuses the seek it is left failed, and the load returns nothing rather than
  // reading from the wrong place.
  if (!in) return std::nullopt;
  BinatoneResult r;
  // The VeDBA span's length bounds the events; a zero-length span reads no line.
  const auto n = static_cast<std::int64_t>(target.vedba.size());
  std::string line;
  std::int64_t e = 0;
  while (e < n && std::getline(in, line)) {
    ++r.lines;
    const BinatoneLine b = parse_binatone_line(line);
    // Ordered as the target's date rows (day, hour, minute, second, month, year), not as the line
    // gives them.
    const int date[6] = {b.day, b.hour, b.minute, b.second, b.month, b.year};
    for (int k = 0; k < kBinatoneValuesPerLine && e < n; ++k, ++e) {
      const auto i = static_cast<std::size_t>(e);
      // A line without a valid time leaves the date rows of its events untouched; each row is
      // written only within its own length.
      if (b.time_ok)
        for (int row = 0; row < 6; ++row)
          if (i < target.day_rows[static_cast<std::size_t>(row)].size()) target.day_rows[static_cast<std::size_t>(row)][i] = date[row];
      if (const auto& v = b.values[static_cast<std::size_t>(k)]) target.vedba[i] = to_i32(*v * 4096.0);
      else ++r.bad_values;
    }
  }
  r.events = e;
  return r;
}

// ---- rugby ----

void set_rugby_timing(std::int32_t start_seconds, const RugbyTimeChannels& out) {
  // Day, month and year are cleared over their full lengths; only the time channels are filled
  // below.
  for (auto ch : {out.day, out.month, out.year}) std::fill(ch.begin(), ch.end(), 0);
  // Negative starts count from midnight. For 3725 s: h = 1, m = 2, c = 5.
  start_seconds = std::max(start_seconds, 0);
  int h = start_seconds / 3600, m = start_seconds / 60 % 60, c = start_seconds % 60;
  const std::size_t n = std::max({out.second.size(), out.minute.size(), out.hour.size(), out.time_of_day.size(),
                                  out.millisecond.size()});
  auto put = [](std::span<std::int32_t> ch, std::size_t i, std::int32_t v) {
    if (i < ch.size()) ch[i] = v;
  };
  int place = 0;
  for (std::size_t i = 0; i < n; ++i) {
    put(out.second, i, c);
    put(out.minute, i, m);
    put(out.hour, i, h);
    put(out.time_of_day, i, (h * 60 + m) * 60 + c);
    put(out.millisecond, i, 10 * place);
    // After the 100th event of a second, place wraps and the second carries into minute and hour:
    // 00:59:59 plus one second gives 01:00:00. Hours climb past 23, and time_of_day past one day.
    if (++place == 100) {
      place = 0;
      if (++c == 60) {
        c = 0;
        if (++m == 60) {
          m = 0;
          ++h;
        }
      }
    }
  }
}

void copy_rugby_acceleration(std::span<const double> store, std::int64_t capacity, int set, std::int64_t fixes,
                             const std::array<std::span<std::int32_t>, 6>& acc) {
  // events is the shortest of the six spans, so index i is valid in every one. All six are zeroed
  // even when the set is rejected below.
  std::size_t events = SIZE_MAX;
  for (auto ch : acc) {
    std::fill(ch.begin(), ch.end(), 0);
    events = std::min(events, ch.size());
  }
  if (set < 0 || capacity <= 0) return;
  const auto first = static_cast<std::size_t>(set) * static_cast<std::size_t>(capacity);
  // Negative fixes make n negative, so nothing is copied.
  std::int64_t n = std::min<std::int64_t>({fixes, capacity, static_cast<std::int64_t>(events)});
  // The set's block must lie in the store.
  const std::size_t fixes_in_store = store.size() / 7;
  if (first >= fixes_in_store) return;
  // With a store of 700 values (100 fixes), capacity 40 and set 2, first is 80 and at most 20
  // fixes are copied.
  n = std::min<std::int64_t>(n, static_cast<std::int64_t>(fixes_in_store - first));
  for (std::int64_t i = 0; i < n; ++i) {
    const std::size_t at = (first + static_cast<std::size_t>(i)) * 7;
    for (int k = 0; k < 3; ++k) {
      // Values 1 to 3 of a fix's seven are x, y and z in g; 0.5 g gives 2048. Each goes to both
      // span k and span k + 3.
      const std::int32_t v = to_i32(store[at + 1 + static_cast<std::size_t>(k)] * 4096.0);
      acc[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = v;
      acc[static_cast<std::size_t>(k) + 3][static_cast<std::size_t>(i)] = v;
    }
  }
}

// ---- sampling frequency ----

int manual_sampling_frequency(std::string_view text) {
  const auto f = platform::parse_int(text);
  // Text that is not a whole number gives 40; zero or a negative gives 1.
  if (!f) return 40;
  return std::max(*f, 1);
}

// ---- Imasen ----

std::optional<ImasenTrack> read_imasen_track(const std::filesystem::path& file, std::string* error,
                                             std::int64_t echo_after) {
  // Every failure passes through here, which writes the reason only when the caller gave somewhere
  // to put it.
  auto fail = [error](std::string why) -> std::optional<ImasenTrack> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("Unable to open the Imasen file " + file.string());
  // Only lines long enough to carry the record marker can be records: blank or short lines do
  // not claim a row of the table, so a file of empty lines cannot ask for gigabytes.
  std::int64_t lines = 0;
  std::string line;
  // This pass only counts, so the table is sized once. The first line is the header and is never
  // counted.
  for (bool header = true; std::getline(in, line); header = false)
    if (!header && line.size() >= 4) ++lines;
  ImasenTrack t;
  t.records = lines;
  std::error_code size_error;
  const std::uintmax_t bytes = std::filesystem::file_size(file, size_error);
  // A 1000-byte file may hold at most 50 records. When the size cannot be read, the check is
  // skipped.
  if (!size_error && static_cast<std::uintmax_t>(t.records) > bytes / kImasenMinRecordBytes)
    return fail("The Imasen file " + file.string() + " holds " + std::to_string(t.records) +
                " lines averaging fewer than " + std::to_string(kImasenMinRecordBytes) +
                " characters: not a track (a record holds a date, a time and ten columns)");
  try {
    // Rows start at zero, which is what unread fields and the first six records keep.
    t.data.assign(static_cast<std::size_t>(t.records), {});
  } catch (const std::bad_alloc&) {
    return fail("Not enough memory for imasen_coords_data");
  }
  // The first pass ended at end of file, so the flags are cleared before seeking back.
  in.clear();
  in.seekg(0);
  std::getline(in, line);  // the header
  std::optional<char> marker;
  std::int64_t index = 0;
  // index advances only on marker lines, so if some counted lines carried another marker, the last
  // rows stay zero.
  while (index < t.records && std::getline(in, line)) {
    if (line.size() < 4) continue;
    // The marker comes from the first counted line, which therefore always matches.
    if (!marker) marker = line[3];
    if (line[3] != *marker) continue;
    const std::int64_t rec = index++;
    // Records 0 .. 5 take a row but are not parsed.
    if (rec <= 5) continue;
    if (rec > echo_after) {
      // Trailing carriage returns are cut from the echo. A line of only '\r' shows empty, because
      // npos + 1 wraps to 0.
      const std::string_view shown = std::string_view(line).substr(0, line.find_last_not_of('\r') + 1);
      t.echoed.push_back(std::to_string(rec) + " " + std::string(shown));
    }
    std::vector<std::string_view> cols;
    std::string_view rest(line);
    while (true) {
      const std::size_t tab = rest.find('\t');
      // Splitting on every TAB keeps empty columns, so a blank field does not shift the later
      // column numbers.
      cols.push_back(rest.substr(0, tab));
      if (tab == std::string_view::npos) break;
      rest.remove_prefix(tab + 1);
    }
    auto col = [&](int c) -> std::string_view {  // columns counted from 1
      return static_cast<std::size_t>(c) <= cols.size() ? cols[static_cast<std::size_t>(c) - 1] : std::string_view{};
    };
    auto& v = t.data[static_cast<std::size_t>(rec)];
    const std::string_view when = platform::trim(col(2));
    const std::size_t space = when.find(' ');
    // The date is the part of column 2 before its first space; each of its three numbers that is
    // missing counts as one bad field.
    const auto date = whole_numbers(when.substr(0, space), 3);
    for (std::size_t k = 0; k < 3; ++k)
      if (k < date.size()) v[k] = static_cast<double>(date[k]);
      else ++t.bad_fields;
    if (space != std::string_view::npos) {
      std::string_view clock = platform::trim(when.substr(space + 1));
      const std::size_t dot = clock.find('.');
      const auto hms = whole_numbers(clock.substr(0, dot), 3);
      // A clock out of the day is a bad field (its huge hours also overflowed the sum).
      if (hms.size() == 3 && hms[0] < 24 && hms[1] < 60 && hms[2] < 60)
        v[3] = static_cast<double>((hms[0] * 60 + hms[1]) * 60 + hms[2]);
      else ++t.bad_fields;
      if (dot != std::string_view::npos) {
        // The fraction is read as "0" followed by the text from the dot, so "14:05:09.25" gives
        // 0.25. A fraction that does not parse is not counted as bad.
        if (const auto frac = platform::parse_double(std::string("0") + std::string(clock.substr(dot)))) v[4] = *frac;
      }
    } else {
      ++t.bad_fields;
    }
    // Columns 3 to 8 go to slots 5 to 10; column 9 is not read.
    for (int c = 3; c <= 8; ++c) {
      if (const auto x = platform::parse_double(col(c))) v[static_cast<std::size_t>(c + 2)] = *x;
      else ++t.bad_fields;
    }
    if (const auto x = platform::parse_double(col(10))) v[11] = *x;
    else ++t.bad_fields;
    // Slot 12 is the length of the vector in columns 6, 7 and 8; a field that failed enters it as
    // 0.
    v[12] = std::sqrt(v[8] * v[8] + v[9] * v[9] + v[10] * v[10]);
  }
  return t;
}

// ---- goose ----

std::vector<std::pair<std::int64_t, std::int64_t>> goose_highlight_runs(std::span<const std::int32_t> light,
                                                                        std::int64_t left, std::int64_t right) {
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  // A negative left starts at event 0. The end is right - 1, exclusive and held to the span, so
  // event right - 1 is never in a run.
  left = std::max<std::int64_t>(left, 0);
  const std::int64_t end = std::min<std::int64_t>(right - 1, static_cast<std::int64_t>(light.size()));
  // Light 0, 1, 1, 0, 1 with left 0 and right 6 gives end 5 and the runs (1, 2) and (4, 4).
  // Setting e to last stops a run from being reported again from inside it.
  for (std::int64_t e = left; e < end; ++e) {
    if (light[static_cast<std::size_t>(e)] != 1) continue;
    std::int64_t last = e;
    while (last + 1 < end && light[static_cast<std::size_t>(last + 1)] == 1) ++last;
    runs.emplace_back(e, last);
    e = last;
  }
  return runs;
}

void draw_goose_highlight(cv::Mat& image, std::span<const std::pair<std::int64_t, std::int64_t>> runs,
                          std::int64_t left, std::int64_t range, int level, bool white_background) {
  // range - 1 is a divisor below, so a range under 2, or an empty image, draws nothing.
  if (range < 2 || image.empty()) return;
  const int v = std::clamp(level, 0, 100);
  // OpenCV scalars are blue, green, red: a yellow on black and a blue tint on white, both stronger
  // as the level rises.
  const cv::Scalar colour = white_background ? cv::Scalar(255 - v / 3, 255 - v, 255 - v) : cv::Scalar(3, v, v);
  auto x = [&](std::int64_t e) {
    // Event left maps to x 0, and left + range - 1 to the image width: with left 100, range 201
    // and width 400, event 150 lands at x 100.
    return static_cast<int>(static_cast<double>(e - left) / static_cast<double>(range - 1) * image.cols);
  };
  for (const auto& [first, last] : runs)
    cv::rectangle(image, cv::Point(x(first), 61), cv::Point(x(last), image.rows - 40), colour, cv::FILLED);
}

int goose_zero_vedba_percent(std::string_view text) {
  const auto p = platform::parse_int(text);
  // Text that is not a whole number gives 50; other values are held to 1 .. 100.
  return p ? std::clamp(*p, 1, 100) : 50;
}

}  // namespace trevant
