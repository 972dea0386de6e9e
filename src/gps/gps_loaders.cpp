#include "gps/gps_loaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/big_arrays.h"
#include "platform/decimal.h"
#include "platform/line_parts.h"
#include "platform/parallel.h"
#include "platform/text.h"

namespace trevant {
namespace {

using platform::named_line;

// Text files larger than this are refused rather than read into memory.
constexpr std::uintmax_t kMaxTextFileBytes = std::uintmax_t{2} << 30;
// The fields of a line of each format: CSV date, time, latitude, longitude, height and ground
// speed; .bab the first five and six environment values; rugby clock, three fields, latitude,
// longitude and six motion values.
constexpr std::size_t kCsvColumns = 6;
constexpr std::size_t kMaxBabColumns = 11;
constexpr std::size_t kRugbyColumns = 12;

// The file's bytes (not zero-filled first: the read fills them); its text starts after a
// byte-order mark.
struct TextFile {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::string_view view() const { return platform::without_utf8_bom({bytes.get(), size}); }
};

bool read_whole(const std::filesystem::path& path, TextFile& text, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "Cannot open " + path.string();
    return false;
  }
  if (size > kMaxTextFileBytes) {
    error = path.string() + " is too large to read as a GPS file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Cannot open " + path.string();
    return false;
  }
  try {
    text.bytes.reset(new char[static_cast<std::size_t>(size) + 1]);
    platform::advise_huge_pages(text.bytes.get(), static_cast<std::size_t>(size) + 1);
  } catch (const std::bad_alloc&) {
    error = "Memory allocation error:  gps decoding";
    return false;
  }
  in.read(text.bytes.get(), static_cast<std::streamsize>(size));
  text.size = static_cast<std::size_t>(in.gcount());
  return true;
}

// Calls fn(line) for every line of the text without its line end.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
  std::size_t at = 0;
  while (at < text.size()) {
    const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!fn(line)) return;
    at = end + 1;
  }
}

// A line that begins with a number: a digit or '-', after blanks and a '+'.
bool is_data_line(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i < line.size() && line[i] == '+') ++i;
  return i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == '-');
}

bool blank_line(std::string_view line) {
  if (line.empty()) return true;
  const char c = line[0];
  if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') return false;
  return platform::trim(line).empty();
}

// The header: the text's first line that is not blank, when it does not begin with a number (an
// empty view without data when there is none). Only it may be text.
std::string_view find_header(std::string_view text) {
  std::string_view header;
  for_each_line(text, [&](std::string_view line) {
    if (blank_line(line)) return true;
    if (!is_data_line(line)) header = line;
    return false;
  });
  return header;
}

// A line that gives a fix or is counted as giving none: every line but blank ones and the header.
bool is_fix_line(std::string_view line, std::string_view header) {
  return line.data() != header.data() && !blank_line(line);
}

std::int64_t count_fix_lines(std::string_view text, std::string_view header) {
  std::int64_t n = 0;
  for_each_line(text, [&](std::string_view line) {
    if (is_fix_line(line, header)) ++n;
    return true;
  });
  return n;
}

// The fields of a line split at `sep`, up to its last one that is not blank.
std::size_t named_field_count(std::string_view line, char sep) {
  std::size_t count = 0, n = 0, start = 0;
  for (;;) {
    const std::size_t p = line.find(sep, start);
    ++n;
    if (!platform::trim(line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start)).empty())
      count = n;
    if (p == std::string_view::npos) return count;
    start = p + 1;
  }
}

// The fields a line may hold: the format's own width (CSV 6, .bab 11, rugby 12), or the columns
// the header names (split at ',', or at ';' when it holds no comma) when it names more. A header
// naming only the fix columns still allows the format's optional fields.
std::size_t allowed_fields(std::string_view header, std::size_t width) {
  if (header.empty()) return width;
  const char sep = header.find(',') == std::string_view::npos && header.find(';') != std::string_view::npos ? ';' : ',';
  return std::max(width, named_field_count(header, sep));
}

// A line split at `sep` into more fields than `allowed`: a line written with decimal commas
// ("51,5,-3,9"), whose numbers would land in the wrong columns.
bool more_fields_than_allowed(std::string_view line, char sep, std::size_t allowed) {
  if (static_cast<std::size_t>(std::count(line.begin(), line.end(), sep)) < allowed) return false;
  return named_field_count(line, sep) > allowed;
}

// Counts a line of one kind (a fix line that begins with text, one with more fields than allowed,
// any line that gave no fix); the first of the kind is named ("line N: <its text>").
void count_line(std::int64_t& count, std::string& first, std::int64_t line_no, std::string_view line) {
  if (count++ == 0) first = named_line(line_no, line);
}
void count_text_line(GpsLoadReport& rep, std::int64_t line_no, std::string_view line) {
  count_line(rep.text_lines, rep.first_text_line, line_no, line);
}
void count_rejected_line(GpsLoadReport& rep, std::int64_t line_no, std::string_view line) {
  count_line(rep.rejected_lines, rep.first_rejected, line_no, line);
}
void count_extra_fields_line(GpsLoadReport& rep, std::int64_t line_no, std::string_view line) {
  count_line(rep.extra_field_lines, rep.first_extra_fields, line_no, line);
}

// Splits at `sep` into at most `max_fields` fields (further separators are not split).
void split(std::string_view line, char sep, std::size_t max_fields, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t at = 0;
  while (out.size() + 1 < max_fields) {
    const std::size_t p = line.find(sep, at);
    if (p == std::string_view::npos) break;
    out.push_back(line.substr(at, p - at));
    at = p + 1;
  }
  std::string_view rest = line.substr(at);
  if (out.size() + 1 == max_fields) rest = rest.substr(0, rest.find(sep));
  out.push_back(rest);
}

// An integer at the start of s (after blanks, spaces or tabs, and a '+'); advances s past it.
std::optional<int> leading_int(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) return std::nullopt;
  s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
  return v;
}

// Day, month and year, each separated by any one character.
std::optional<GpsDate> parse_date(std::string_view s) {
  GpsDate d;
  auto a = leading_int(s);
  if (!a || s.empty()) return std::nullopt;
  s.remove_prefix(1);
  auto b = leading_int(s);
  if (!b || s.empty()) return std::nullopt;
  s.remove_prefix(1);
  auto c = leading_int(s);
  if (!c) return std::nullopt;
  d.day = *a;
  d.month = *b;
  d.year = *c;
  return d;
}

// Hours before the first ':', minutes up to the second, then the two characters of the seconds
// (decimals after them are ignored).
std::optional<std::int32_t> parse_time(std::string_view s) {
  const std::size_t c1 = s.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  const std::size_t c2 = s.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  const auto h = platform::parse_int(s.substr(0, c1));
  const auto m = platform::parse_int(s.substr(c1 + 1, c2 - c1 - 1));
  const auto sec = platform::parse_int(s.substr(c2 + 1, 2));
  if (!h || !m || !sec || *h < 0 || *m < 0 || *sec < 0) return std::nullopt;
  // Summed in 64 bits: a huge hour count must not wrap round into a time of the day.
  const std::int64_t sod = std::int64_t{*h} * 3600 + std::int64_t{*m} * 60 + *sec;
  if (sod >= 86400) return std::nullopt;
  return static_cast<std::int32_t>(sod);
}

// The date check's month lengths: February counts 29 whatever the year.
int check_days(int month) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

bool date_before(const GpsDate& a, const GpsDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

bool bad_position_field(std::string_view f) {
  f = platform::trim(f);
  return f.empty() || f.front() == 'N';
}

// Column-major environment values of `n` fixes (from rows of 6) into a file's block.
void lay_out_environ(FixTable& t, int f, const std::vector<double>& rows, std::int64_t n) {
  const std::size_t base = static_cast<std::size_t>(kGpsEnvironColumns * t.multi_gps_overall_max_gps_coords * f);
  for (std::int64_t i = 0; i < n; ++i)
    for (int k = 0; k < kGpsEnvironColumns; ++k)
      t.gps_environ[base + static_cast<std::size_t>(k * n + i)] = rows[static_cast<std::size_t>(6 * i + k)];
}

void environ_min_max(FixTable& t) {
  t.gps_environ_min_max.fill(0);
  const int files = std::max(t.multi_gps_files_count, 1);
  for (int k = 0; k < kGpsEnvironColumns; ++k) {
    bool any = false;
    double lo = 0, hi = 0;
    for (int f = 0; f < files; ++f) {
      const std::int64_t n = t.multi_gps_files_coords_count[static_cast<std::size_t>(f)];
      const std::size_t base = static_cast<std::size_t>(kGpsEnvironColumns * t.multi_gps_overall_max_gps_coords * f);
      for (std::int64_t i = 0; i < n; ++i) {
        const double v = t.gps_environ[base + static_cast<std::size_t>(k * n + i)];
        if (!any) lo = hi = v, any = true;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    t.gps_environ_min_max[static_cast<std::size_t>(2 * k)] = lo;
    t.gps_environ_min_max[static_cast<std::size_t>(2 * k + 1)] = hi;
  }
}

// Shrinks a one-file table to the fixes read.
void fit_single_file(FixTable& t) {
  const std::size_t n = static_cast<std::size_t>(t.GPS_coords);
  t.gps_long_lat_height.resize(6 * n);
  t.gps_accum_time.resize(n);
  t.gps_dist.resize(n);
  t.gps_time_diff.resize(n);
  t.gps_ground_speed.resize(n);
  if (!t.gps_environ.empty()) t.gps_environ.resize(kGpsEnvironColumns * n);
  t.gps_offset.resize(2 * n);
  t.gps_enabled.resize(n);
  if (!t.gps_acc_gyro_store.empty()) t.gps_acc_gyro_store.resize(kRugbyStoreValues * n);
  t.max_gps_coords = t.GPS_coords;
  t.multi_gps_overall_max_gps_coords = t.GPS_coords;
}

void set_one_file(FixTable& t) {
  t.multi_gps_files_count = 1;
  t.multi_gps_files_coords_count.assign(1, t.GPS_coords);
  t.max_gps_coords_first_dataset = t.GPS_coords;
  t.multi_gps_file_enabled.assign(1, 1);
}

// The fixes read become the table: sized to them (a `.bab` file's environment block, column k
// of fix i at k n + i, is the first 6 n values and stays), one file, then the common tail.
void close_csv_table(FixTable& t, std::int64_t n, bool environment) {
  t.GPS_coords = n;
  fit_single_file(t);
  t.gps_last_coord = n;
  set_one_file(t);
  if (environment) environ_min_max(t);
  finish_fix_table(t);
}

GpsLoad refused(std::string why) {
  GpsLoad r;
  r.report.refused = std::move(why);
  return r;
}

// How one CSV/.bab text is read into block f of a table (stride t.multi_gps_overall_max_gps_coords).
struct CsvPass {
  bool bab = false;
  bool checks = true;  // date checks, message and same-day order (single CSV files)
  bool header_names = false;
  const GpsProgress* progress = nullptr;
  std::int64_t progress_step = 10000;
};

// The rules applied one line after another: the reference that read_csv_block must equal (the
// tests load with both). Returns the fixes read.
std::int64_t read_csv_block_line_by_line(std::string_view text, FixTable& t, int f, const CsvPass& pass,
                                         GpsLoadReport& rep) {
  std::vector<std::string_view> fields;
  std::vector<double> env_rows;
  char sep = ',';
  bool semicolon = false;
  std::int64_t n = 0, line_no = 0;
  const std::int64_t cap = t.multi_gps_overall_max_gps_coords;
  GpsDate prev_date;
  std::int32_t prev_t = 0;
  const std::string_view header = find_header(text);
  const std::size_t allowed = allowed_fields(header, pass.bab ? kMaxBabColumns : kCsvColumns);
  if (pass.header_names && !header.empty()) {
    split(header, ',', kMaxBabColumns, fields);
    for (std::size_t c = 5; c < fields.size(); ++c) rep.environ_names.emplace_back(platform::trim(fields[c]));
  }
  std::int64_t slots = 0;
  for_each_line(text, [&](std::string_view line) {
    ++line_no;
    if (!is_fix_line(line, header)) return true;
    if (slots++ >= cap) return false;
    auto reject = [&] {
      count_rejected_line(rep, line_no, line);
      return true;
    };
    if (!is_data_line(line)) {
      count_text_line(rep, line_no, line);
      return reject();
    }
    if (pass.bab) {
      sep = ',';
    } else if (!semicolon && line.find(',') == std::string_view::npos && line.find(';') != std::string_view::npos) {
      semicolon = true;
    }
    if (!pass.bab) sep = semicolon ? ';' : ',';
    if (line.find(sep) != std::string_view::npos) t.gps_ground_speed_present = true;
    split(line, sep, pass.bab ? kMaxBabColumns : 64, fields);
    if (more_fields_than_allowed(line, sep, allowed)) {
      count_extra_fields_line(rep, line_no, line);
      return reject();
    }
    if (fields.size() < 5) return reject();
    const auto date = parse_date(fields[0]);
    if (!date) return reject();
    if (pass.checks) {
      const bool invalid = date->month < 1 || date->month > 12 || date->day < 1 || date->day > check_days(date->month);
      const bool before = n > 0 && date_before(*date, prev_date);
      if (invalid || before) {
        if (rep.date_message.empty())
          rep.date_message = std::string(kGpsDateMessage) + std::string(line) + " at line " + std::to_string(line_no);
        return reject();
      }
      if (n > 0 && date->year > prev_date.year + 1) return reject();
    }
    const auto sod = parse_time(fields[1]);
    if (!sod) return reject();
    if (pass.checks && n > 0 && *date == prev_date && *sod <= prev_t) return reject();
    if (bad_position_field(fields[2]) || bad_position_field(fields[3]) || platform::trim(fields[4]).empty() ||
        *sod >= 86400)
      return reject();
    const auto lat = platform::parse_double(fields[2]);
    const auto lon = platform::parse_double(fields[3]);
    if (!lat || !lon || !on_earth(*lat, *lon)) {
      if (rep.first_bad_position.empty()) rep.first_bad_position = named_line(line_no, line);
      ++rep.bad_position_lines;
      return reject();
    }
    auto height = platform::parse_double(fields[4]);
    if (!height) ++rep.bad_height_lines;
    const std::int64_t k = t.at(f, n);
    double* fix = &t.gps_long_lat_height[static_cast<std::size_t>(6 * k)];
    fix[0] = *lon;
    fix[1] = *lat;
    fix[2] = height.value_or(0.0);
    fix[3] = date->day;
    fix[4] = date->month;
    fix[5] = date->year;
    t.gps_accum_time[static_cast<std::size_t>(k)] = *sod;
    if (n > 0) t.gps_time_diff[static_cast<std::size_t>(k - 1)] = gps_time_difference(prev_date, prev_t, *date, *sod);
    if (pass.bab) {
      for (int c = 0; c < kGpsEnvironColumns; ++c) {
        const std::size_t col = static_cast<std::size_t>(5 + c);
        env_rows.push_back(col < fields.size() ? platform::parse_double(fields[col]).value_or(0.0) : 0.0);
      }
    } else if (fields.size() > 5) {
      t.gps_ground_speed[static_cast<std::size_t>(k)] = platform::parse_double(fields[5]).value_or(0.0) / 1000.0;
    }
    prev_date = *date;
    prev_t = *sod;
    ++n;
    if (pass.progress && *pass.progress && n % pass.progress_step == 0) (*pass.progress)(n);
    return true;
  });
  if (pass.bab) lay_out_environ(t, f, env_rows, n);
  return n;
}


// ---- CSV and .bab lines in parallel ----
//
// Every line is parsed on its own (fields, date, time, position, height, speed) in parts of the
// text on several threads, straight into the slot of its data line in the table. One pass over
// the lines in order then applies what depends on the lines before: the separator switch, the
// date and time order, the rejection counts, the message and the compaction of the fixes.

// How far a data line got when parsed on its own.
enum class LineStage : std::uint8_t { Text, ExtraFields, FewFields, NoDate, NoTime, BadFields, BadPosition, Fix };

struct LineInfo {
  LineStage stage = LineStage::FewFields;
  bool height_bad = false;
  bool has_comma = false;
  bool has_semicolon = false;
};

// Text cut into parts of whole lines, and the parts run on the worker threads.
using platform::line_parts;
using platform::run_parts;

// Fields as split() cuts them (at most max_fields, the last cut at the next separator), and
// whether the line holds the separator (with ',': a semicolon when it holds no comma).
std::size_t split_line(std::string_view line, char sep, std::size_t max_fields, std::string_view* out, LineInfo& info) {
  std::size_t count = 0, start = 0;
  for (;;) {
    const void* hit = std::memchr(line.data() + start, sep, line.size() - start);
    if (!hit) {
      out[count++] = line.substr(start);
      break;
    }
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
    out[count++] = line.substr(start, at - start);
    start = at + 1;
    if (count == max_fields) break;
  }
  if (sep == ';') {
    info.has_semicolon = count > 1;
  } else {
    info.has_comma = count > 1;
    info.has_semicolon = !info.has_comma && line.find(';') != std::string_view::npos;
  }
  return count;
}

// platform::parse_double with the common decimal forms read directly (the same values).
std::optional<double> field_double(std::string_view f) {
  double v = 0;
  if (platform::plain_decimal(f.data(), f.data() + f.size(), v)) return v;
  return platform::parse_double(f);
}

// Digits at [p, p + n) of s, or -1.
int fixed_digits(std::string_view s, std::size_t p, std::size_t n) {
  int v = 0;
  for (std::size_t i = p; i < p + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// parse_time, with "hh:mm:ss..." read directly.
std::optional<std::int32_t> field_time(std::string_view s) {
  if (s.size() >= 8 && s[2] == ':' && s[5] == ':') {
    const int h = fixed_digits(s, 0, 2), m = fixed_digits(s, 3, 2), sec = fixed_digits(s, 6, 2);
    if (h >= 0 && m >= 0 && sec >= 0) return h * 3600 + m * 60 + sec;
  }
  return parse_time(s);
}

// parse_date, with three runs of up to 9 digits, each followed by one other character, read
// directly.
std::optional<GpsDate> field_date(std::string_view s) {
  int v[3] = {0, 0, 0};
  std::size_t p = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) ++p;  // the separator, whatever it is
    const std::size_t from = p;
    int x = 0;
    while (p < s.size() && p - from < 9 && s[p] >= '0' && s[p] <= '9') x = x * 10 + (s[p++] - '0');
    // No digit, ten digits or more, or nothing after the day or the month: the general rules.
    const bool more_digits = p < s.size() && s[p] >= '0' && s[p] <= '9';
    if (p == from || more_digits || (k < 2 && p >= s.size())) return parse_date(s);
    v[k] = x;
  }
  return GpsDate{v[0], v[1], v[2]};
}

// Parses one data line into slot j of the table (fix values, second of day, speed; a .bab line's
// six environment values into `env_row`) and says how far it got; `allowed` is the fields a line
// may hold (allowed_fields).
LineInfo parse_csv_line(std::string_view line, char sep, bool bab, std::size_t allowed, FixTable& t, std::size_t j,
                        double* env_row) {
  LineInfo info;
  if (!is_data_line(line)) {
    info.stage = LineStage::Text;
    return info;
  }
  std::string_view fields[kMaxBabColumns];
  const std::size_t nf = split_line(line, sep, bab ? kMaxBabColumns : 6, fields, info);
  if (more_fields_than_allowed(line, sep, allowed)) {
    info.stage = LineStage::ExtraFields;
    return info;
  }
  if (nf < 5) return info;
  const auto date = field_date(fields[0]);
  info.stage = LineStage::NoDate;
  if (!date) return info;
  double* fix = &t.gps_long_lat_height[6 * j];
  fix[3] = date->day;
  fix[4] = date->month;
  fix[5] = date->year;
  info.stage = LineStage::NoTime;
  const auto sod = field_time(fields[1]);
  if (!sod) return info;
  t.gps_accum_time[j] = *sod;
  info.stage = LineStage::BadFields;
  if (bad_position_field(fields[2]) || bad_position_field(fields[3]) || platform::trim(fields[4]).empty() ||
      *sod >= 86400)
    return info;
  const auto lat = field_double(fields[2]);
  const auto lon = field_double(fields[3]);
  info.stage = LineStage::BadPosition;
  if (!lat || !lon || !on_earth(*lat, *lon)) return info;
  const auto height = field_double(fields[4]);
  info.height_bad = !height;
  fix[0] = *lon;
  fix[1] = *lat;
  fix[2] = height.value_or(0.0);
  if (bab) {
    for (std::size_t c = 0; c < kGpsEnvironColumns; ++c) {
      const std::size_t col = 5 + c;
      env_row[c] = col < nf ? field_double(fields[col]).value_or(0.0) : 0.0;
    }
  } else {
    t.gps_ground_speed[j] = nf > 5 ? field_double(fields[5]).value_or(0.0) / 1000.0 : 0.0;
  }
  info.stage = LineStage::Fix;
  return info;
}

// Fix line j of the text (0-based) and its line number (1-based, every line counted).
std::pair<std::string_view, std::int64_t> find_data_line(std::string_view text, std::string_view header, std::int64_t j) {
  std::pair<std::string_view, std::int64_t> found;
  std::int64_t line_no = 0, data = 0;
  for_each_line(text, [&](std::string_view line) {
    ++line_no;
    if (!is_fix_line(line, header)) return true;
    if (data++ < j) return true;
    found = {line, line_no};
    return false;
  });
  return found;
}

// A text cut into parts of whole lines, with the fix lines of each part counted on several
// threads: what the table is sized by, and where each part's fix lines go.
struct CsvText {
  std::string_view text;
  std::string_view header;          // within text; empty when the text has none
  std::size_t csv_allowed = 0;      // the fields a CSV line may hold (allowed_fields)
  std::size_t bab_allowed = 0;      // the same for a .bab line
  std::vector<std::size_t> cut;     // part k is [cut[k], cut[k + 1])
  std::vector<std::int64_t> first;  // the index of part k's first data line; the last, all of them
  std::size_t parts() const { return cut.size() - 1; }
  std::string_view part(std::size_t k) const { return text.substr(cut[k], cut[k + 1] - cut[k]); }
  std::int64_t data_lines() const { return first.back(); }
};

CsvText cut_csv_text(std::string_view text) {
  CsvText c;
  c.text = text;
  c.header = find_header(text);
  c.csv_allowed = allowed_fields(c.header, kCsvColumns);
  c.bab_allowed = allowed_fields(c.header, kMaxBabColumns);
  c.cut = line_parts(text);
  c.first.assign(c.parts() + 1, 0);
  run_parts(c.parts(), [&](std::size_t k) { c.first[k + 1] = count_fix_lines(c.part(k), c.header); });
  for (std::size_t k = 0; k < c.parts(); ++k) c.first[k + 1] += c.first[k];
  return c;
}

// Reads the fixes of one CSV/.bab text into block f of the table, for the one-file and the
// multi-file loaders. Every data line is parsed on its own in parts on several threads, straight
// into its slot of the block; one pass over the lines in order then applies what depends on the
// lines before: the separator switch, the date and time order, the rejection counts, the message
// and the compaction of the fixes. A .bab block's environment ends as column k of fix i at
// k n + i. Returns the fixes read, nothing when there is no memory for the lines' states.
std::optional<std::int64_t> read_csv_block(const CsvText& c, FixTable& t, int f, const CsvPass& pass,
                                           GpsLoadReport& rep) {
  const bool bab = pass.bab;
  // The block holds the text's data lines (the callers size it so); none are read past it.
  const std::int64_t lines = std::min(c.data_lines(), t.multi_gps_overall_max_gps_coords);
  std::vector<LineInfo> info;
  try {
    platform::assign_for_fill(info, static_cast<std::size_t>(std::max<std::int64_t>(lines, 0)), LineInfo{});
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  const std::size_t base = static_cast<std::size_t>(t.at(f, 0));
  // .bab environment rows wait in the block's environment store, 6 per data line, until laid out.
  double* const env_rows =
      bab ? t.gps_environ.data() + static_cast<std::size_t>(kGpsEnvironColumns) * base : nullptr;
  const auto env_row = [&](std::int64_t j) {
    return bab ? env_rows + kGpsEnvironColumns * static_cast<std::size_t>(j) : nullptr;
  };
  // Parses the data lines from `from_line` on with separator `sep`.
  const auto parse_parts = [&](char sep, std::int64_t from_line) {
    run_parts(c.parts(), [&](std::size_t k) {
      if (c.first[k + 1] <= from_line || c.first[k] >= lines) return;
      std::int64_t j = c.first[k];
      for_each_line(c.part(k), [&](std::string_view line) {
        if (!is_fix_line(line, c.header)) return true;
        if (j >= lines) return false;
        if (j >= from_line)
          info[static_cast<std::size_t>(j)] =
              parse_csv_line(line, sep, bab, bab ? c.bab_allowed : c.csv_allowed, t, base + static_cast<std::size_t>(j), env_row(j));
        ++j;
        return true;
      });
    });
  };
  parse_parts(',', 0);
  // A data line without a comma but with a semicolon turns every line from it on to ';'.
  std::int64_t semicolon_from = lines;
  if (!bab) {
    for (std::int64_t j = 0; j < lines; ++j) {
      const LineInfo& i = info[static_cast<std::size_t>(j)];
      if (!i.has_comma && i.has_semicolon) {
        semicolon_from = j;
        break;
      }
    }
    if (semicolon_from < lines) parse_parts(';', semicolon_from);
  }
  // The rules that depend on the fixes before, in the lines' order.
  std::int64_t n = 0;
  GpsDate prev_date;
  std::int32_t prev_t = 0;
  // Counts line j of one kind; only the first of a kind is looked up in the text to be named.
  const auto count = [&](std::int64_t& n, std::string& first, std::int64_t j) {
    if (n > 0) {
      ++n;
      return;
    }
    const auto [line, line_no] = find_data_line(c.text, c.header, j);
    count_line(n, first, line_no, line);
  };
  const auto reject = [&](std::int64_t j) { count(rep.rejected_lines, rep.first_rejected, j); };
  for (std::int64_t j = 0; j < lines; ++j) {
    const LineInfo& li = info[static_cast<std::size_t>(j)];
    const std::size_t js = base + static_cast<std::size_t>(j);
    if ((bab || j < semicolon_from) ? li.has_comma : li.has_semicolon) t.gps_ground_speed_present = true;
    if (li.stage == LineStage::Text) {
      count(rep.text_lines, rep.first_text_line, j);
      reject(j);
      continue;
    }
    if (li.stage == LineStage::ExtraFields) {
      count(rep.extra_field_lines, rep.first_extra_fields, j);
      reject(j);
      continue;
    }
    if (li.stage == LineStage::FewFields || li.stage == LineStage::NoDate) {
      reject(j);
      continue;
    }
    const double* fix = &t.gps_long_lat_height[6 * js];
    const GpsDate date{static_cast<int>(fix[3]), static_cast<int>(fix[4]), static_cast<int>(fix[5])};
    if (pass.checks) {
      const bool invalid = date.month < 1 || date.month > 12 || date.day < 1 || date.day > check_days(date.month);
      const bool before = n > 0 && date_before(date, prev_date);
      if (invalid || before) {
        if (rep.date_message.empty()) {
          const auto [line, line_no] = find_data_line(c.text, c.header, j);
          rep.date_message = std::string(kGpsDateMessage) + std::string(line) + " at line " + std::to_string(line_no);
        }
        reject(j);
        continue;
      }
      if (n > 0 && date.year > prev_date.year + 1) {
        reject(j);
        continue;
      }
    }
    if (li.stage == LineStage::NoTime) {
      reject(j);
      continue;
    }
    const std::int32_t sod = t.gps_accum_time[js];
    if (pass.checks && n > 0 && date == prev_date && sod <= prev_t) {
      reject(j);
      continue;
    }
    if (li.stage != LineStage::Fix) {
      if (li.stage == LineStage::BadPosition) {
        if (rep.first_bad_position.empty()) {
          const auto [line, line_no] = find_data_line(c.text, c.header, j);
          rep.first_bad_position = named_line(line_no, line);
        }
        ++rep.bad_position_lines;
      }
      reject(j);
      continue;
    }
    if (li.height_bad) ++rep.bad_height_lines;
    const std::size_t ns = base + static_cast<std::size_t>(n);
    if (ns != js) {
      std::copy_n(fix, 6, &t.gps_long_lat_height[6 * ns]);
      t.gps_accum_time[ns] = sod;
      t.gps_ground_speed[ns] = t.gps_ground_speed[js];
      if (bab) std::copy_n(env_row(j), kGpsEnvironColumns, env_row(n));
    }
    if (n > 0) t.gps_time_diff[ns - 1] = gps_time_difference(prev_date, prev_t, date, sod);
    prev_date = date;
    prev_t = sod;
    ++n;
    if (pass.progress && *pass.progress && n % pass.progress_step == 0) (*pass.progress)(n);
  }
  if (pass.header_names && !c.header.empty()) {
    std::vector<std::string_view> fields;
    split(c.header, ',', kMaxBabColumns, fields);
    for (std::size_t k = 5; k < fields.size(); ++k) rep.environ_names.emplace_back(platform::trim(fields[k]));
  }
  if (bab && n > 0) lay_out_environ(t, f, std::vector<double>(env_rows, env_rows + kGpsEnvironColumns * n), n);
  return n;
}
}  // namespace

// ---- .raw ----

namespace {
// "record N: <its 36 characters>" (N from 1), a character that is not printable shown as '?'.
std::string named_record(std::size_t index, const GpsRecord& r) {
  std::string s = "record " + std::to_string(index + 1) + ": ";
  for (const std::uint8_t c : r) s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return s;
}
}  // namespace

FixTable fix_table_from_records(std::vector<GpsRecord> records, GpsLoadReport* report) {
  FixTable t;
  if (report) report->records = true;
  // A record whose position lies off the Earth gives no fix: counted, the first named.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!decode_gps_record(records[i]).position_on_earth) {
      if (report) {
        if (report->rejected_lines++ == 0) report->first_rejected = named_record(i, records[i]);
        if (report->bad_position_lines++ == 0) report->first_bad_position = named_record(i, records[i]);
      }
      continue;
    }
    records[kept++] = records[i];
  }
  records.resize(kept);
  const std::int64_t n = static_cast<std::int64_t>(records.size());
  std::string failed;
  if (!allocate_gps_arrays_memory(t, n, 1, &failed)) {
    if (report) report->refused = "Memory allocation error:  " + failed;
    return t;
  }
  t.source = GpsSource::Raw;
  t.import_gps_type = 1;
  t.gps_array = std::move(records);
  t.GPS_coords = n;
  t.gps_last_coord = n;
  int day = 0, prev_hour = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const DecodedFix d = decode_gps_record(t.gps_array[static_cast<std::size_t>(i)]);
    if (!d.digits_ok && report) ++report->bad_records;
    if (i > 0 && d.hour < prev_hour) ++day;
    prev_hour = d.hour;
    double* fix = &t.gps_long_lat_height[static_cast<std::size_t>(6 * i)];
    fix[0] = d.longitude;
    fix[1] = d.latitude;
    fix[2] = d.height;
    fix[3] = day;
    t.gps_accum_time[static_cast<std::size_t>(i)] = d.second_of_day;
  }
  // Seconds from each fix to the next, counting the days that the day counter passed.
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    const std::int64_t days = static_cast<std::int64_t>(t.gps_long_lat_height[static_cast<std::size_t>(6 * (i + 1) + 3)] -
                                                        t.gps_long_lat_height[static_cast<std::size_t>(6 * i + 3)]);
    t.gps_time_diff[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
        t.gps_accum_time[static_cast<std::size_t>(i + 1)] + 86400 * days - t.gps_accum_time[static_cast<std::size_t>(i)]);
  }
  set_one_file(t);
  finish_fix_table(t);
  return t;
}

GpsLoad load_gps_raw_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!in || ec) return refused("Cannot open " + path.string());
  char magic[2] = {0, 0};
  in.read(magic, 2);
  if (in.gcount() != 2 || magic[0] != 'G' || magic[1] != 'S')
    return refused(std::string(kGpsRawRefused) + "it does not begin with \"GS\"");
  std::uint8_t c[4] = {0, 0, 0, 0};
  in.read(reinterpret_cast<char*>(c), 4);
  if (in.gcount() != 4) return refused(std::string(kGpsRawRefused) + "the fix count is missing");
  const std::int32_t count = static_cast<std::int32_t>(std::uint32_t{c[0]} | std::uint32_t{c[1]} << 8 |
                                                       std::uint32_t{c[2]} << 16 | std::uint32_t{c[3]} << 24);
  const std::uintmax_t room = (size - 6) / kGpsRecordBytes;
  if (count < 0 || static_cast<std::uintmax_t>(count) > room)
    return refused(std::string(kGpsRawRefused) + "it claims " + std::to_string(count) + " fixes but holds room for " +
                   std::to_string(room));
  std::vector<GpsRecord> records;
  try {
    records.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return refused("Memory allocation error:  gps_array");
  }
  in.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(records.size() * kGpsRecordBytes));
  if (static_cast<std::size_t>(in.gcount()) != records.size() * kGpsRecordBytes)
    return refused(std::string(kGpsRawRefused) + "the records end early");
  GpsLoad r;
  r.table = fix_table_from_records(std::move(records), &r.report);
  if (!r.report.refused.empty()) r.table.reset();
  return r;
}

// ---- CSV and .bab ----

GpsLoad load_gps_csv_file(const std::filesystem::path& path, bool bab, const GpsProgress& progress) {
  TextFile file;
  std::string error;
  if (!read_whole(path, file, error)) return refused(error);
  if (!bab && dr_export_header(file.view())) return refused(path.string() + kDrExportNotGpsRefused);
  return load_gps_csv_text(file.view(), bab, progress);
}

namespace {

// A new one-file table for `lines` data lines of a CSV (bab = false) or .bab text.
std::optional<FixTable> new_csv_table(std::int64_t lines, bool bab, std::string& failed) {
  FixTable t;
  if (!allocate_gps_arrays_memory(t, lines, 1, &failed, GpsArrays{bab, false})) return std::nullopt;
  t.source = bab ? GpsSource::Bab : GpsSource::Csv;
  t.import_gps_type = bab ? 3 : 2;
  t.gps_environ_loaded = bab;
  t.multi_gps_files_count = 1;
  return t;
}

CsvPass one_file_pass(bool bab, const GpsProgress& progress) {
  CsvPass pass;
  pass.bab = bab;
  pass.checks = !bab;
  pass.header_names = bab;
  pass.progress = &progress;
  return pass;
}

}  // namespace

GpsLoad load_gps_csv_text(std::string_view text, bool bab, const GpsProgress& progress) {
  GpsLoad r;
  text = platform::without_utf8_bom(text);
  const CsvText c = cut_csv_text(text);
  std::string failed;
  std::optional<FixTable> t = new_csv_table(c.data_lines(), bab, failed);
  if (!t) return refused("Memory allocation error:  " + failed);
  const auto n = read_csv_block(c, *t, 0, one_file_pass(bab, progress), r.report);
  if (!n) return refused("Memory allocation error:  gps decoding");
  close_csv_table(*t, *n, bab);
  r.table = std::move(t);
  return r;
}

GpsLoad load_gps_csv_text_line_by_line(std::string_view text, bool bab, const GpsProgress& progress) {
  GpsLoad r;
  text = platform::without_utf8_bom(text);
  std::string failed;
  std::optional<FixTable> t = new_csv_table(count_fix_lines(text, find_header(text)), bab, failed);
  if (!t) return refused("Memory allocation error:  " + failed);
  const std::int64_t n = read_csv_block_line_by_line(text, *t, 0, one_file_pass(bab, progress), r.report);
  close_csv_table(*t, n, bab);
  r.table = std::move(t);
  return r;
}

// ---- dead reckoning ----

DrColumns dr_columns(std::string_view text) {
  DrColumns c;
  std::string_view header;
  for_each_line(text, [&](std::string_view line) {
    if (platform::trim(line).empty()) return true;
    if (!is_data_line(line)) header = line;
    return false;  // only the file's first line can name the columns
  });
  if (header.empty()) return c;
  std::vector<std::string_view> names;
  split(header, ',', header.size() + 1, names);
  std::optional<std::size_t> x, y;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = platform::trim(names[i]);
    if (name == "X" && !x) x = i;
    else if (name == "Y" && !y) y = i;
  }
  if (!x || !y) return c;
  c.latitude = *y;
  c.longitude = *x;
  c.more.clear();
  for (std::size_t i = 0; i < names.size() && c.more.size() < 3; ++i)
    if (i != *x && i != *y) c.more.push_back(i);
  c.fields = names.size() + 1;
  return c;
}

namespace {
bool is_dr_export_header(const std::vector<std::string_view>& header, std::string_view columns = kDrExportColumns) {
  std::vector<std::string_view> names;
  split(columns, ',', columns.size() + 1, names);
  if (header.size() != names.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (platform::trim(header[i]) != names[i]) return false;
  return true;
}
}  // namespace

bool dr_export_header(std::string_view text) {
  std::vector<std::string_view> header;
  for_each_line(text, [&](std::string_view line) {
    if (platform::trim(line).empty()) return true;
    if (!is_data_line(line)) split(line, ',', kDrExportColumns.size() + 1, header);
    return false;
  });
  return is_dr_export_header(header) || is_dr_export_header(header, kDrExportColumnsMetres);
}

bool dr_export_in_metres(std::string_view text) {
  std::vector<std::string_view> header, fields;
  bool first_at_origin = false, data = false, beyond_degrees = false;
  for_each_line(text, [&](std::string_view line) {
    if (platform::trim(line).empty()) return true;
    if (header.empty()) {
      if (is_data_line(line)) return false;
      split(line, ',', kDrExportColumns.size() + 1, header);
      if (!is_dr_export_header(header)) return false;  // the metres header, or no export: nothing more to see
      return true;
    }
    if (!is_data_line(line)) return true;
    split(line, ',', 4, fields);
    if (!data) {
      data = true;
      first_at_origin = fields.size() >= 3;
      for (std::size_t i = 0; i < 3 && first_at_origin; ++i)
        first_at_origin = platform::parse_double(fields[i]) == 0.0;
      return first_at_origin;
    }
    // Metres east and north of the first event reach past what degrees can be as the animal moves
    // on; a track in degrees that starts at 0, 0 (the start nobody set) stays within them.
    const auto x = fields.size() >= 2 ? platform::parse_double(fields[0]) : std::nullopt;
    const auto y = fields.size() >= 2 ? platform::parse_double(fields[1]) : std::nullopt;
    beyond_degrees = x && y && !on_earth(*y, *x);
    return !beyond_degrees;
  });
  if (is_dr_export_header(header, kDrExportColumnsMetres)) return true;
  return first_at_origin && beyond_degrees;
}

GpsLoad load_dr_file(const std::filesystem::path& path, const GpsProgress& progress) {
  TextFile file;
  std::string error;
  if (!read_whole(path, file, error)) return refused(error);
  const std::string_view text = file.view();
  if (dr_export_in_metres(text)) return refused(path.string() + kDrMetresExportRefused);
  GpsLoad r;
  const std::int64_t lines = count_fix_lines(text, find_header(text));
  std::vector<double> dr;
  try {
    dr.assign(static_cast<std::size_t>(7 * lines), 0.0);
  } catch (const std::bad_alloc&) {
    return refused("Memory allocation error:  dr_data");
  }
  const DrColumns columns = dr_columns(text);
  const auto field = [](const std::vector<std::string_view>& f, std::size_t i) {
    return i < f.size() ? platform::parse_double(f[i]) : std::nullopt;
  };
  std::vector<std::string_view> fields;
  std::int64_t n = 0, line_no = 0;
  bool first = true;  // only the first line that is not blank may be a header
  GpsLoadReport& rep = r.report;
  for_each_line(text, [&](std::string_view line) {
    ++line_no;
    if (platform::trim(line).empty()) return true;
    const bool header = first;
    first = false;
    if (!is_data_line(line)) {
      if (header) return true;
      count_text_line(rep, line_no, line);
      count_rejected_line(rep, line_no, line);
      return true;
    }
    if (n >= lines) return false;
    split(line, ',', columns.fields, fields);
    const auto lat = field(fields, columns.latitude);
    const auto lon = field(fields, columns.longitude);
    if (!lat || !lon || !on_earth(*lat, *lon)) {
      count_rejected_line(rep, line_no, line);
      if (rep.bad_position_lines++ == 0) rep.first_bad_position = named_line(line_no, line);
      return true;
    }
    // A line's slots: latitude, longitude, then three more numbers; a field that is there but
    // holds no number reads 0 and is reported.
    double* row = &dr[static_cast<std::size_t>(7 * n)];
    row[0] = *lat;
    row[1] = *lon;
    bool bad_value = false;
    for (std::size_t k = 0; k < columns.more.size(); ++k) {
      const std::size_t c = columns.more[k];
      const auto v = field(fields, c);
      bad_value = bad_value || (!v && c < fields.size() && !platform::trim(fields[c]).empty());
      row[2 + k] = v.value_or(0.0);
    }
    if (bad_value && rep.bad_value_lines++ == 0) rep.first_bad_value = named_line(line_no, line);
    ++n;
    if (progress && n % 5000 == 0) progress(n);
    return true;
  });
  dr.resize(static_cast<std::size_t>(7 * n));
  FixTable t;
  std::string failed;
  if (!allocate_gps_arrays_memory(t, n, 1, &failed)) return refused("Memory allocation error:  " + failed);
  t.source = GpsSource::Dr;
  t.import_gps_type = 2;
  t.GPS_coords = n;
  t.gps_last_coord = n;
  for (std::int64_t i = 0; i < n; ++i) {
    double* row = &dr[static_cast<std::size_t>(7 * i)];
    double* fix = &t.gps_long_lat_height[static_cast<std::size_t>(6 * i)];
    fix[0] = row[1];
    fix[1] = row[0];
    fix[2] = 0.05;
    row[2] = 0.01;
  }
  t.dr_data = std::move(dr);
  t.GPS_dr_coords = n;
  set_one_file(t);
  finish_fix_table(t);
  r.table = std::move(t);
  return r;
}

// ---- several files ----

std::optional<double> parse_rugby_clock(std::string_view field) {
  field = platform::trim(field);
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto minutes = platform::parse_int(field.substr(0, colon));
  const auto seconds = platform::parse_double(field.substr(colon + 1));
  if (!minutes || !seconds || *minutes < 0 || *seconds < 0 || *minutes > 10000000) return std::nullopt;
  return 60.0 * *minutes + *seconds;
}

namespace {

std::int64_t read_rugby_block(std::string_view text, FixTable& t, int f, bool& first_fix, GpsLoadReport& rep,
                              const GpsProgress& progress) {
  std::vector<std::string_view> fields;
  std::int64_t n = 0, line_no = 0, slots = 0;
  const std::int64_t cap = t.multi_gps_overall_max_gps_coords;
  const std::string_view header = find_header(text);
  const std::size_t allowed = allowed_fields(header, kRugbyColumns);
  for_each_line(text, [&](std::string_view line) {
    ++line_no;
    if (!is_fix_line(line, header)) return true;
    if (slots++ >= cap) return false;
    const auto reject = [&] {
      count_rejected_line(rep, line_no, line);
      return true;
    };
    if (!is_data_line(line)) {
      count_text_line(rep, line_no, line);
      return reject();
    }
    if (more_fields_than_allowed(line, ',', allowed)) {
      count_extra_fields_line(rep, line_no, line);
      return reject();
    }
    split(line, ',', kRugbyColumns + 1, fields);
    const auto clock = parse_rugby_clock(fields[0]);
    if (!clock || fields.size() < 6 || platform::trim(fields[4]).empty() || platform::trim(fields[5]).empty() ||
        *clock >= 86400)
      return reject();
    const auto lat = platform::parse_double(fields[4]);
    const auto lon = platform::parse_double(fields[5]);
    if (!lat || !lon || !on_earth(*lat, *lon)) {
      if (rep.bad_position_lines++ == 0) rep.first_bad_position = named_line(line_no, line);
      return reject();
    }
    const std::int32_t sod = static_cast<std::int32_t>(*clock);
    if (first_fix) {
      t.rugby_time_start = t.rugby_time_stop = sod;
      first_fix = false;
    }
    t.rugby_time_start = std::min(t.rugby_time_start, sod);
    t.rugby_time_stop = std::max(t.rugby_time_stop, sod);
    const std::int64_t k = t.at(f, n);
    double* fix = &t.gps_long_lat_height[static_cast<std::size_t>(6 * k)];
    fix[0] = *lon;
    fix[1] = *lat;
    t.gps_accum_time[static_cast<std::size_t>(k)] = sod;
    double* store = &t.gps_acc_gyro_store[static_cast<std::size_t>(kRugbyStoreValues * k)];
    store[0] = *clock;
    for (std::size_t c = 6; c < kRugbyColumns; ++c)
      store[c - 5] = c < fields.size() ? platform::parse_double(fields[c]).value_or(0.0) : 0.0;
    ++n;
    if (progress && n % 2000 == 0) progress(n);
    return true;
  });
  return n;
}

}  // namespace

GpsLoad load_multi_gps_files(const std::vector<std::filesystem::path>& paths, MultiGpsKind kind,
                             std::uint32_t colour_seed, const GpsProgress& progress) {
  GpsLoad r;
  struct Chosen {
    std::filesystem::path path;
    TextFile text;
    CsvText csv;  // a .bab file's parts (the text stays where the file was read)
    std::int64_t lines = 0;
  };
  std::vector<Chosen> files;
  std::int64_t m = 0;
  for (const auto& p : paths) {
    Chosen c;
    c.path = p;
    std::string error;
    if (!read_whole(p, c.text, error)) return refused(error);
    if (kind == MultiGpsKind::Bab) {
      c.csv = cut_csv_text(c.text.view());
      c.lines = c.csv.data_lines();
    } else {
      c.lines = count_fix_lines(c.text.view(), find_header(c.text.view()));
    }
    if (c.lines == 0) {
      r.report.skipped_files.push_back(p.filename().string());
      continue;
    }
    m = std::max(m, c.lines);
    files.push_back(std::move(c));
  }
  FixTable t;
  const int count = static_cast<int>(files.size());
  std::string failed;
  if (!allocate_gps_arrays_memory(t, m, std::max(count, 1), &failed,
                                  GpsArrays{kind == MultiGpsKind::Bab, kind == MultiGpsKind::Rugby}))
    return refused("Memory allocation error:  " + failed);
  t.source = kind == MultiGpsKind::Bab ? GpsSource::MultiBab : GpsSource::Rugby;
  t.import_gps_type = kind == MultiGpsKind::Bab ? 1 : 2;
  t.gps_environ_loaded = true;
  t.multi_gps_files_count = count;
  t.multi_gps_files_coords_count.assign(static_cast<std::size_t>(count), 0);
  t.multi_gps_file_enabled.assign(static_cast<std::size_t>(count), 1);
  std::minstd_rand gen(colour_seed);
  for (int f = 0; f < count; ++f) {
    std::array<int, 3> rgb{};
    for (int& v : rgb) v = static_cast<int>(static_cast<double>(gen() % 32768) / 32767.0 * 255.0);
    t.gps_multi_plain_colour.push_back(rgb);
  }
  bool first_fix = true;
  // The lines a file's read names first are named with the file.
  std::string GpsLoadReport::*const named[] = {&GpsLoadReport::first_rejected, &GpsLoadReport::first_text_line,
                                                &GpsLoadReport::first_bad_position, &GpsLoadReport::first_extra_fields};
  for (int f = 0; f < count; ++f) {
    const Chosen& c = files[static_cast<std::size_t>(f)];
    t.file_names.push_back(c.path.filename().string());
    bool unnamed[std::size(named)];
    for (std::size_t k = 0; k < std::size(named); ++k) unnamed[k] = (r.report.*named[k]).empty();
    std::int64_t n = 0;
    if (kind == MultiGpsKind::Bab) {
      CsvPass pass;
      pass.bab = true;
      pass.checks = false;
      pass.header_names = f == 0;
      pass.progress = &progress;
      const auto read = read_csv_block(c.csv, t, f, pass, r.report);
      if (!read) return refused("Memory allocation error:  gps decoding");
      n = *read;
    } else {
      n = read_rugby_block(c.text.view(), t, f, first_fix, r.report, progress);
    }
    for (std::size_t k = 0; k < std::size(named); ++k)
      if (unnamed[k] && !(r.report.*named[k]).empty()) r.report.*named[k] = t.file_names.back() + " " + r.report.*named[k];
    t.multi_gps_files_coords_count[static_cast<std::size_t>(f)] = n;
    t.gps_last_coord += n;
  }
  t.max_gps_coords_first_dataset = count > 0 ? t.multi_gps_files_coords_count[0] : 0;
  t.GPS_coords = t.max_gps_coords_first_dataset;
  t.rugby_gps = kind == MultiGpsKind::Rugby && count > 0;
  if (count > 0) {
    if (kind == MultiGpsKind::Bab) environ_min_max(t);
    finish_fix_table(t);
  }
  r.table = std::move(t);
  return r;
}

}  // namespace trevant
