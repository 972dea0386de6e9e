#include "input/whole_file_inputs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <new>
#include <system_error>

#include "analysis/analysis_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/generic_records.h"
#include "input/input_ops.h"
#include "input/sensors.h"
#include "app/mainloop_state.h"
#include "platform/big_arrays.h"
#include "platform/decimal.h"
#include "platform/parallel.h"
#include "platform/text.h"

namespace trevant {
namespace {

constexpr std::size_t kOldSectorBytes = 512;
constexpr std::int64_t kGooseGroup = 1800;

inline int nibble(const std::uint8_t* rec, int k) { return (rec[k] - 'A') & 0xF; }
// Nibbles most significant first.
int nibbles(const std::uint8_t* rec, std::initializer_list<int> ks) {
  int v = 0;
  for (const int k : ks) v = v << 4 | nibble(rec, k);
  return v;
}
std::int32_t old_acc(const std::uint8_t* rec, int a, int b, int c) {
  std::int32_t v = nibbles(rec, {a, b, c}) * 16;
  if (v > 4095) v = (-v) & 8191;
  return v;
}
std::int32_t old_mag(const std::uint8_t* rec, int first) {
  const int v = nibbles(rec, {first, first + 1, first + 2, first + 3});
  const double gauss = v > 32767 ? -(65536.0 - v + 1) / 1370.0 : v / 1370.0;
  return to_channel_value(gauss * 4096.0);
}

std::optional<std::vector<std::uint8_t>> read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

// Lines of a file from byte `from` (a last line without its line feed counts).
std::optional<std::int64_t> count_lines(const std::filesystem::path& path, std::uint64_t from) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(static_cast<std::streamoff>(from));
  std::vector<char> buf(1 << 20);
  std::int64_t lines = 0;
  char last = '\n';
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    lines += std::count(buf.data(), buf.data() + got, '\n');
    last = buf[static_cast<std::size_t>(got - 1)];
  }
  if (last != '\n') ++lines;
  return lines;
}

bool split_in_store(const DataStore& st) { return st.split_ready(); }

double column_divisor(const App& app) {
  const auto d = platform::parse_double(app.io.scale_column_acc_tb.text());
  return d && *d != 0 && std::isfinite(*d) ? *d : 9.81;
}

std::int64_t loaded_split(const App& app) { return std::max<std::int64_t>(1, app.io.selecting_data_split_value); }

void refuse(App& app, const std::string& what) { app.dialogs.message(what); }

}  // namespace

// ---- .old -------------------------------------------------------------------------------

OldRecord decode_old_record(const std::uint8_t* rec) {
  OldRecord r;
  r.acc[0] = old_acc(rec, 3, 0, 1);
  r.acc[1] = old_acc(rec, 7, 4, 5);
  r.acc[2] = old_acc(rec, 11, 8, 9);
  r.mag[0] = old_mag(rec, 13);
  r.mag[1] = old_mag(rec, 17);
  r.mag[2] = old_mag(rec, 21);
  r.temperature = nibbles(rec, {26, 27, 28, 29}) * 10;
  r.pressure = to_channel_value(static_cast<std::int64_t>(nibbles(rec, {31, 32, 33, 34, 35, 36})) * 1000);
  r.second = (nibble(rec, 38) & 7) * 10 + nibble(rec, 39);
  r.minute = (nibble(rec, 40) & 7) * 10 + nibble(rec, 41);
  r.hour = (nibble(rec, 42) & 3) * 10 + nibble(rec, 43);
  return r;
}

std::int64_t old_events(std::uint64_t bytes, std::int64_t split_events) {
  const std::uint64_t sectors = bytes / kOldSectorBytes, rest = bytes % kOldSectorBytes;
  const auto present = static_cast<std::int64_t>(
      std::min<std::uint64_t>(sectors * kOldRecordsPerSector + std::min<std::uint64_t>(kOldRecordsPerSector, rest / kOldRecordBytes),
                              static_cast<std::uint64_t>(kOldEvents)));
  return std::clamp<std::int64_t>(present, 0, std::max<std::int64_t>(0, split_events));
}

void load_old_data_into_array(App& app) {
  app.trace("load_old_data_into_array");
  DataStore& st = app.store;
  if (!split_in_store(st)) return;
  std::error_code ec;
  const std::uint64_t bytes = std::filesystem::file_size(app.io.textBox2.text(), ec);
  std::ifstream in(app.io.textBox2.text(), std::ios::binary);
  if (ec || !in) {
    refuse(app, kUnableToRead);
    return;
  }
  const std::int64_t n = old_events(bytes, st.target_events);
  st.number_of_files = 1;
  // Each written channel's span taken once: one write hand-out per channel, not one per value.
  std::span<std::int32_t> acc[3], raw[3], mag[3];
  for (int k = 0; k < 3; ++k) {
    acc[k] = st.channel(CH_ACC_X + k);
    raw[k] = st.channel(CH_ACC_RAW_X + k);
  }
  mag[0] = st.channel(CH_MAG_X);
  mag[1] = st.channel(CH_MAG_Y);
  mag[2] = st.channel(CH_MAG_Z);
  const auto temperature = st.channel(CH_TEMPERATURE), pressure = st.channel(CH_PRESSURE);
  const auto second = st.channel(CH_SECOND), minute = st.channel(CH_MINUTE), hour = st.channel(CH_HOUR);
  const auto time_of_day = st.channel(CH_TIME_OF_DAY);
  std::uint8_t sector[kOldSectorBytes];
  for (std::int64_t e = 0; e < n;) {
    in.read(reinterpret_cast<char*>(sector), kOldSectorBytes);
    const auto got = static_cast<std::size_t>(in.gcount());
    for (int r = 0; r < kOldRecordsPerSector && e < n; ++r, ++e) {
      if (static_cast<std::size_t>(r + 1) * kOldRecordBytes > got) {
        e = n;  // the file ended
        break;
      }
      const OldRecord o = decode_old_record(sector + static_cast<std::size_t>(r) * kOldRecordBytes);
      const auto u = static_cast<std::size_t>(e);
      for (int k = 0; k < 3; ++k) {
        acc[k][u] = o.acc[k];
        raw[k][u] = o.acc[k];
        mag[k][u] = o.mag[k];
      }
      temperature[u] = o.temperature;
      pressure[u] = o.pressure;
      second[u] = o.second;
      minute[u] = o.minute;
      hour[u] = o.hour;
      time_of_day[u] = (o.hour * 60 + o.minute) * 60 + o.second;
    }
    if (got < kOldSectorBytes) break;
  }
  // The file's time table: the records' own times on day 1, which the split's time transfer
  // copies back.
  if (n > 0)
    make_day_counter_info(
      st, n,
      [&](std::int64_t i) {
        const auto u = static_cast<std::size_t>(i);
        return TableTime{1, hour[u], minute[u], second[u], 0, 0};
      },
      app.arrays, app.dialogs, app.console);
}

// ---- finger -----------------------------------------------------------------------------

int HexCharToInt(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::vector<std::size_t> finger_record_positions(std::span<const std::uint8_t> b) {
  std::vector<std::size_t> out;
  if (b.size() < kFingerRecordBytes) return out;
  for (std::size_t p = 0; p + kFingerRecordBytes <= b.size(); ++p)
    if (b[p] == '\r' && b[p + 1] == '\n' && b[p + 6] == ' ' && b[p + 11] == ' ' && b[p + 16] == ' ') out.push_back(p);
  return out;
}

std::int32_t finger_value(const std::uint8_t* p) {
  const int w = HexCharToInt(static_cast<char>(p[0])) << 12 | HexCharToInt(static_cast<char>(p[1])) << 8 |
                HexCharToInt(static_cast<char>(p[2])) << 4 | HexCharToInt(static_cast<char>(p[3]));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(w)) / 4;
}

void load_finger_data_into_array(App& app) {
  app.trace("load_finger_data_into_array");
  DataStore& st = app.store;
  if (!split_in_store(st)) return;
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = read_all(app.io.textBox2.text());
  } catch (const std::bad_alloc&) {
    app.dialogs.message(std::string(kLoadAllocationMessage) + "memblock - load finger data");
    return;
  }
  if (!bytes) {
    refuse(app, kUnableToRead);
    return;
  }
  const std::vector<std::size_t> at = finger_record_positions(*bytes);
  st.number_of_files = 1;
  const std::int64_t first = split_start_event(loaded_split(app), st.initial_events_per_file);
  // Records never pass the allocated split.
  const std::int64_t n = std::clamp<std::int64_t>(static_cast<std::int64_t>(at.size()) - first, 0, st.target_events);
  std::span<std::int32_t> acc[3], raw[3];
  for (int k = 0; k < 3; ++k) {
    acc[k] = st.channel(CH_ACC_X + k);
    raw[k] = st.channel(CH_ACC_RAW_X + k);
  }
  for (std::int64_t i = 0; i < n; ++i) {
    const std::uint8_t* r = bytes->data() + at[static_cast<std::size_t>(first + i)];
    const std::int32_t v[3] = {finger_value(r + 2), finger_value(r + 7), finger_value(r + 12)};
    const auto u = static_cast<std::size_t>(i);
    for (int k = 0; k < 3; ++k) acc[k][u] = raw[k][u] = v[k];
  }
  st.ctr_1000000 = n;
}

// ---- column text ------------------------------------------------------------------------

namespace {

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool is_column_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// The value a token stands for, in the C locale: the quick decimal path, else the full
// conversion; false for a token that is no finite number.
inline bool column_token(const char* b, const char* e, double& v) {
  if (platform::plain_decimal(b, e, v)) return true;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// to_channel_value, inlined for the parse loop.
inline std::int32_t channel_value(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(v);
  return to_channel_value(v);
}

// What a column token gave.
enum class ColumnToken { Value, NoNumber, OutOfRange };

// Whether v x 4096, truncated, is a channel value (v within -524,288 ... 524,288 less 1/4096).
inline bool fits_channel(double scaled) { return scaled > -2147483649.0 && scaled < 2147483648.0; }

// The value of the token [s, e) (no whitespace in it, s < e) x 4096 truncated, into `out`; a token
// that is no finite number, or whose value a channel cannot hold, gives none. A '+' may lead, as
// in the GPS readers. The usual token, [+-]digits[.digits] with at most 18 digits and a mantissa up
// to 2^53, is read as it is scanned: the quick decimal reader's value (m / 10^decimals, both
// exact, one rounding); any other goes through the full conversion.
inline ColumnToken column_value(const char* s, const char* const e, std::int32_t& out) {
  static constexpr double kPow10[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  if (*s == '+') {
    ++s;
    if (s == e || *s == '-' || *s == '+') return ColumnToken::NoNumber;
  }
  const char* p = s;
  const bool neg = *p == '-';
  if (neg) ++p;
  std::uint64_t m = 0;
  int digits = 0, decimals = 0;
  for (; p < e && digit(*p); ++p, ++digits) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  if (p < e && *p == '.')
    for (++p; p < e && digit(*p); ++p, ++digits, ++decimals) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  double v = 0;
  if (digits > 0 && digits <= 18 && p == e && m <= (std::uint64_t{1} << 53)) {
    v = static_cast<double>(m);
    if (decimals > 0) v /= kPow10[decimals];
    if (neg) v = -v;
  } else if (!column_token(s, e, v)) {
    return ColumnToken::NoNumber;
  }
  if (!fits_channel(v * 4096.0)) return ColumnToken::OutOfRange;
  out = channel_value(v * 4096.0);
  return ColumnToken::Value;
}

// m / 10^decimals x 4096 truncated, for m < 2^50 and at most 6 decimals, in whole numbers (a
// division by a constant, which the compiler turns into a multiplication). It equals the
// truncated product of the double quotient: that quotient is within 2^-53 of the exact one, so
// for a result below 2^31 it moves the product by at most 2^-22, while an exact product that is
// no whole number lies at least 10^-6 from one (and a whole one is met exactly).
inline std::uint64_t scaled_decimal(std::uint64_t m, int decimals) {
  const std::uint64_t x = m << 12;
  switch (decimals) {
    case 0: return x;
    case 1: return x / 10;
    case 2: return x / 100;
    case 3: return x / 1000;
    case 4: return x / 10000;
    case 5: return x / 100000;
    default: return x / 1000000;
  }
}

// The events of the whole lines [p, end), which ends with a line feed, into out (room for
// (end - p + 1) / 2 values: tokens are at least one byte and one separator apart). A line of
// three numbers is an event; a line that is not blank and holds another count of tokens, or a
// token that is no number, gives none and is tallied, so that its neighbours keep their own
// values. As the span ends with whitespace, every scan stops at whitespace before the end, and the
// end is checked only between tokens; the usual token ([-]digits[.digits], at most 15 digits, 6
// decimals) is converted in whole numbers, any other by column_value.
std::size_t parse_column_lines(const char* p, const char* const end, std::int32_t* const out,
                               ColumnParser::Tally& tally) {
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  std::int32_t* o = out;
  std::int32_t* line_values = out;  // the values of the line being read start here
  const char* line_start = p;
  int tokens = 0;
  bool bad = false;
  while (p < end) {
    const char c = *p;
    if (is_column_space(c)) {
      ++p;
      if (c != '\n') continue;
      if (tokens != 0 && (tokens != 3 || bad)) {
        o = line_values;
        if (tally.bad_lines++ == 0) tally.first_bad = {line_start, tally.lines};
      }
      ++tally.lines;
      line_values = o;
      line_start = p;
      tokens = 0;
      bad = false;
      continue;
    }
    const char* const s = p;
    ++tokens;
    const bool neg = c == '-';
    p += neg || c == '+';
    std::uint64_t m = 0;
    int digits = 0, decimals = 0;
    for (; digit(*p); ++p, ++digits) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    if (*p == '.')
      for (++p; digit(*p); ++p, ++digits, ++decimals) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    if (digits > 0 && digits <= 15 && decimals <= 6 && is_column_space(*p)) {
      const std::uint64_t q = scaled_decimal(m, decimals);
      if (q < (std::uint64_t{1} << 31)) {
        const auto v = static_cast<std::int32_t>(q);
        *o++ = neg ? -v : v;
        continue;
      }
    }
    while (!is_column_space(*p)) ++p;
    switch (column_value(s, p, *o)) {
      case ColumnToken::Value: ++o; break;
      case ColumnToken::NoNumber: ++tally.skipped, bad = true; break;
      case ColumnToken::OutOfRange: ++tally.out_of_range, bad = true; break;
    }
  }
  return static_cast<std::size_t>(o - out);
}

// Below this a piece is parsed on the calling thread.
constexpr std::size_t kColumnPartBytes = 256 * 1024;

}  // namespace

void ColumnParser::numbers(std::string_view text, ColumnNumbers& out, const std::function<void()>& alongside) {
  if (text.empty()) {
    if (alongside) alongside();
    return;
  }
  // Parts of whole lines (the text ends with a line feed), each parsed on its own.
  const std::size_t want = std::clamp<std::size_t>(text.size() / kColumnPartBytes, 1,
                                                   static_cast<std::size_t>(platform::max_worker_threads()) * 4);
  std::vector<std::size_t> cut{0};
  for (std::size_t k = 1; k < want; ++k) {
    const std::size_t nl = text.find('\n', std::max(cut.back(), text.size() * k / want));
    if (nl == std::string_view::npos || nl + 1 >= text.size()) break;
    cut.push_back(nl + 1);
  }
  cut.push_back(text.size());
  const std::size_t parts = cut.size() - 1;
  if (parts_.size() < parts) parts_.resize(parts);
  for (std::size_t k = 0; k < parts; ++k) {
    Part& part = parts_[k];
    const std::size_t room = (cut[k + 1] - cut[k] + 1) / 2;
    if (part.room < room) {
      part.values = std::make_unique_for_overwrite<std::int32_t[]>(room);
      part.room = room;
      platform::advise_huge_pages(part.values.get(), room * sizeof(std::int32_t));
    }
  }
  const auto run = [&](std::int64_t b, std::int64_t e) {
    for (auto k = static_cast<std::size_t>(b); k < static_cast<std::size_t>(e); ++k) {
      Part& part = parts_[k];
      part.tally = {};
      part.count = parse_column_lines(text.data() + cut[k], text.data() + cut[k + 1], part.values.get(), part.tally);
    }
  };
  if (alongside) {
    // One more index for the work that goes along.
    platform::parallel_ranges(0, static_cast<std::int64_t>(parts) + 1, 1, [&](std::int64_t b, std::int64_t e) {
      run(b, std::min<std::int64_t>(e, static_cast<std::int64_t>(parts)));
      if (e > static_cast<std::int64_t>(parts)) alongside();
    });
  } else if (parts == 1) {
    run(0, 1);
  } else {
    platform::parallel_ranges(0, static_cast<std::int64_t>(parts), 1, run);
  }
  std::size_t total = out.col_store.size();
  for (std::size_t k = 0; k < parts; ++k) total += parts_[k].count;
  if (total > out.col_store.capacity())
    platform::reserve_for_fill(out.col_store, std::max(total, out.col_store.capacity() + out.col_store.capacity() / 2));
  for (std::size_t k = 0; k < parts; ++k) {
    const Part& part = parts_[k];
    out.col_store.insert(out.col_store.end(), part.values.get(), part.values.get() + part.count);
    out.skipped += part.tally.skipped;
    out.out_of_range += part.tally.out_of_range;
    if (part.tally.bad_lines > 0 && out.bad_lines == 0) {
      const std::string_view from(part.tally.first_bad.first,
                                  static_cast<std::size_t>(text.data() + text.size() - part.tally.first_bad.first));
      std::string_view line = from.substr(0, from.find('\n'));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      out.first_bad_line = platform::named_line(lines_ + part.tally.first_bad.second + 1, line);
    }
    out.bad_lines += part.tally.bad_lines;
    lines_ += part.tally.lines;
  }
}

void ColumnParser::feed(std::string_view text, bool last, ColumnNumbers& out, const std::function<void()>& alongside) {
  std::size_t i = 0;
  if (!carry_.empty()) {
    // The line cut at the end of the previous piece goes on to its line end here.
    const std::size_t nl = text.find('\n');
    i = nl == std::string_view::npos ? text.size() : nl + 1;
    carry_.append(text.substr(0, i));
    if (nl != std::string_view::npos || last) {
      if (carry_.back() != '\n') carry_ += '\n';
      numbers(carry_, out, {});
      carry_.clear();
    }
  }
  // The whole lines; a line that reaches the end of a piece (not the last) goes on in the next.
  const std::size_t nl = text.rfind('\n');
  const std::size_t cut = nl == std::string_view::npos ? i : std::max(i, nl + 1);
  const std::string_view tail = text.substr(cut);
  if (!last) carry_.append(tail);
  numbers(text.substr(i, cut - i), out, alongside);
  if (last) {
    if (!tail.empty()) numbers(std::string(tail) + '\n', out, {});
    carry_.clear();
    lines_ = 0;
    out.events = static_cast<std::int64_t>(out.col_store.size() / 3);
  }
}

bool read_column_file(const std::filesystem::path& path, ColumnNumbers& out, std::size_t piece_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  platform::skip_utf8_bom(in);
  out = {};
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  ColumnParser parser;
  // Two buffers take turns: the next piece is read while the numbers of this one are parsed.
  std::vector<char> buf[2];
  for (auto& b : buf) platform::assign_for_fill(b, std::max<std::size_t>(1, piece_bytes), '\0');
  const auto read_into = [&in](std::vector<char>& b) {
    in.read(b.data(), static_cast<std::streamsize>(b.size()));
    return static_cast<std::size_t>(in.gcount());
  };
  std::size_t got = read_into(buf[0]);
  for (std::size_t k = 0;; ++k) {
    const std::vector<char>& piece = buf[k % 2];
    const bool last = got < piece.size();
    std::size_t next = 0;
    const auto read_next = [&] { next = read_into(buf[(k + 1) % 2]); };
    parser.feed(std::string_view(piece.data(), got), last, out, last ? std::function<void()>() : read_next);
    if (k == 0 && !last && !ec && got > 0) {
      // The store's size from the numbers of the first piece, with a tenth to spare, so that it
      // is not copied as it grows.
      const double per_byte = static_cast<double>(out.col_store.size()) / static_cast<double>(got);
      platform::reserve_for_fill(out.col_store, static_cast<std::size_t>(per_byte * static_cast<double>(size) * 1.1) + 16);
    }
    if (last) break;
    got = next;
  }
  return !in.bad();
}

std::optional<std::string> not_column_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;  // the reader says it cannot read it
  std::string head(kColumnTextSniffBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  // A byte-order mark is text's, not bytes that are no text.
  if (head.starts_with(platform::kUtf8Bom)) head.erase(0, platform::kUtf8Bom.size());
  std::size_t not_text = 0;
  bool nul = false;
  for (const char ch : head) {
    const auto c = static_cast<unsigned char>(ch);
    nul = nul || c == 0;
    if (!(c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || (c >= 0x20 && c < 0x7F))) ++not_text;
  }
  // A NUL never occurs in text; a few stray bytes (an accented name in a note) may.
  if (!nul && not_text * 10 <= head.size()) return std::nullopt;
  return std::string(kNotColumnText) + ": " + std::to_string(not_text) + " of its first " + std::to_string(head.size()) +
         " bytes are not text";
}

std::vector<double> read_numbers(const std::filesystem::path& path, std::int64_t max_count, std::int64_t* skipped) {
  std::vector<double> out;
  std::ifstream in(path, std::ios::binary);
  platform::skip_utf8_bom(in);
  std::string tok;
  std::int64_t bad = 0;
  while (static_cast<std::int64_t>(out.size()) < max_count && in >> tok) {
    double v = 0;
    const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (r.ec != std::errc() || r.ptr != tok.data() + tok.size()) ++bad;
    else out.push_back(v);
  }
  if (skipped) *skipped = bad;
  return out;
}

void load_accel_text(App& app) {
  app.trace("load_accel_text");
  DataStore& st = app.store;
  if (!split_in_store(st)) return;
  const double d = column_divisor(app);
  if (!app.analysis.load_goose_ECG_data) {
    const WholeFileInputState& w = app.io.whole_files;
    const std::int64_t first = split_start_event(loaded_split(app), st.initial_events_per_file);
    const std::int64_t n = std::clamp<std::int64_t>(w.col_events - first, 0, st.target_events);
    for (int k = 0; k < 3; ++k) {
      auto raw = st.channel(CH_ACC_RAW_X + k), acc = st.channel(CH_ACC_X + k);
      for (std::int64_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::int32_t>(std::trunc(w.col_store[static_cast<std::size_t>((first + i) * 3 + k)] / d));
        raw[static_cast<std::size_t>(i)] = v;
        acc[static_cast<std::size_t>(i)] = v;
      }
    }
    st.ctr_1000000 = n;
    return;
  }
  // Goose: the analogue channel holds the heart rate; the chosen "accx" file and its companions
  // in the same folder.
  for (const char* name : {"disp_anlg", "save_analogue"})
    if (platform::Control* c = app.controls.find(name)) c->set_text("Heartrate");
  const std::string folder = app.io.orv_filename_tb2.text();
  const std::string name = app.io.orv_filename_tb.text();
  const std::string suffix = name.size() > 4 ? name.substr(4) : std::string();
  const std::int64_t n = st.target_events;
  const char* acc_names[3] = {nullptr, "accy", "accz"};
  for (int k = 0; k < 3; ++k) {
    const std::filesystem::path p = k == 0 ? std::filesystem::path(app.io.textBox2.text()) : std::filesystem::path(folder + acc_names[k] + suffix);
    const std::vector<double> v = read_numbers(p, n);
    auto raw = st.channel(CH_ACC_RAW_X + k), acc = st.channel(CH_ACC_X + k);
    for (std::size_t i = 0; i < v.size(); ++i) raw[i] = acc[i] = to_channel_value(v[i] / d * 4096.0);
  }
  struct Companion {
    const char* prefix;
    int channel;
    double factor;
  };
  for (const Companion c : {Companion{"hrav", CH_ANALOGUE, 1.0}, Companion{"temp", CH_TEMPERATURE, 100.0},
                            Companion{"alt", CH_PRESSURE, 100000.0}}) {
    const std::filesystem::path p = folder + c.prefix + suffix;
    if (!std::filesystem::exists(p)) continue;  // its channel stays as it is
    const std::vector<double> v = read_numbers(p, n / kGooseGroup);
    auto ch = st.channel(c.channel);
    for (std::size_t g = 0; g < v.size(); ++g) {
      const std::int32_t x = to_channel_value(v[g] * c.factor);
      std::fill_n(ch.begin() + static_cast<std::ptrdiff_t>(g * kGooseGroup), kGooseGroup, x);
    }
  }
  st.ctr_1000000 = n;
}

// ---- analysis branches ------------------------------------------------------------------

namespace {

AnalysisOutcome analyse_cyto(App& app) {
  InputState& io = app.io;
  std::ifstream in(io.textBox2.text(), std::ios::binary);
  char head[512] = {};
  in.read(head, sizeof head);
  const std::string_view h(head, static_cast<std::size_t>(in.gcount()));
  const std::size_t at = h.find("Ch3");
  if (at == std::string_view::npos) {
    refuse(app, "That cytometry file has no \"Ch3\" column");
    return AnalysisOutcome::Failed;
  }
  io.whole_files.cyto_start_val = static_cast<std::int64_t>(at) + 5;
  const auto lines = count_lines(io.textBox2.text(), static_cast<std::uint64_t>(io.whole_files.cyto_start_val));
  if (!lines || *lines < 2) return AnalysisOutcome::NoData;
  app.console.write_line("CTRY: " + std::to_string(*lines - 1));
  io.textBox4.set_text(std::to_string(*lines - 1));
  io.eventsperfile.set_text(std::to_string(*lines - 1));
  return AnalysisOutcome::Analysed;
}

AnalysisOutcome analyse_column_text(App& app) {
  InputState& io = app.io;
  if (const auto why = not_column_text(io.textBox2.text())) {
    refuse(app, *why);
    return AnalysisOutcome::Failed;
  }
  io.selecting_data_split_value = 1;
  ColumnNumbers nums;
  try {
    if (!read_column_file(io.textBox2.text(), nums)) {
      refuse(app, kUnableToRead);
      return AnalysisOutcome::Failed;
    }
  } catch (const std::bad_alloc&) {
    app.dialogs.message(std::string(kLoadAllocationMessage) + "foraging_day_food");
    return AnalysisOutcome::Failed;
  }
  app.console.write_line("First run Col: " + std::to_string(nums.events));
  if (nums.bad_lines > 0)
    app.dialogs.message(std::to_string(nums.bad_lines) + " lines of the column file do not hold three numbers (x y z) " +
                        "and gave no event" +
                        (nums.skipped > 0 ? " (" + std::to_string(nums.skipped) + " entries are not numbers)" : "") +
                        (nums.out_of_range > 0 ? " (" + std::to_string(nums.out_of_range) +
                                                     " values lie beyond -524,288 ... 524,288, more than a channel holds)"
                                               : "") +
                        "; the first is " + nums.first_bad_line);
  if (nums.events <= 0) return AnalysisOutcome::NoData;
  for (const char* box : {"CB2", "CB3", "CB4", "CB5", "disp_mag", "disp_dr_data", "disp_temp", "disp_behav_cascade",
                          "disp_press", "disp_anlg", "disp_anlg_sm", "disp_activity"})
    if (auto* cb = app.controls.find_as<platform::CheckBox>(box)) cb->set_checked(false);
  io.textBox4.set_text(std::to_string(nums.events));
  app.store.max_number_of_events = nums.events;
  io.whole_files.col_store = std::move(nums.col_store);
  io.whole_files.col_events = nums.events;
  io.scale_column_acc_tb.set_visible(true);
  if (!io.quillan) io.label393.set_visible(true);
  return AnalysisOutcome::Analysed;
}

AnalysisOutcome analyse_goose(App& app) {
  InputState& io = app.io;
  std::int64_t skipped = 0;
  const std::vector<double> v = read_numbers(io.textBox2.text(), INT64_MAX, &skipped);
  if (v.empty()) return AnalysisOutcome::NoData;
  io.textBox4.set_text(std::to_string(v.size()));
  io.eventsperfile.set_text(std::to_string(v.size()));
  app.analysis.load_goose_ECG_data = true;
  io.freq_det_val.set_text("100");
  return AnalysisOutcome::Analysed;
}

AnalysisOutcome analyse_binatone(App& app) {
  const auto lines = count_lines(app.io.textBox2.text(), 0);
  if (!lines) {
    refuse(app, kUnableToRead);
    return AnalysisOutcome::Failed;
  }
  if (*lines <= 0) return AnalysisOutcome::NoData;
  app.io.textBox4.set_text(std::to_string(*lines * 29));
  app.io.eventsperfile.set_text(std::to_string(*lines * 29));
  return AnalysisOutcome::Analysed;
}

AnalysisOutcome analyse_finger(App& app) {
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = read_all(app.io.textBox2.text());
  } catch (const std::bad_alloc&) {
    app.dialogs.message(std::string(kLoadAllocationMessage) + "memblock finger!");
    return AnalysisOutcome::Failed;
  }
  if (!bytes) {
    refuse(app, kUnableToRead);
    return AnalysisOutcome::Failed;
  }
  const auto n = static_cast<std::int64_t>(finger_record_positions(*bytes).size());
  if (n <= 0) return AnalysisOutcome::NoData;
  app.io.whole_files.finger_records = n;
  app.io.textBox4.set_text(std::to_string(n));
  return AnalysisOutcome::Analysed;
}

AnalysisOutcome analyse_old(App& app) {
  std::error_code ec;
  const std::uint64_t bytes = std::filesystem::file_size(app.io.textBox2.text(), ec);
  if (ec) {
    refuse(app, kUnableToRead);
    return AnalysisOutcome::Failed;
  }
  return old_events(bytes, kOldEvents) > 0 ? AnalysisOutcome::Analysed : AnalysisOutcome::NoData;
}

}  // namespace

// ---- working folder ---------------------------------------------------------------------

void set_working_directory_actual(App& app) {
  app.trace("set_working_directory_actual");
  InputState& io = app.io;
  io.whole_files.directory_set = true;
  if (const auto folder = app.dialogs.choose_folder("Set working directory", io.textBox3.text())) {
    io.textBox3.set_text(*folder);
    io.primary_panel_working_dir_tb.set_text(*folder);
    if (auto* tb = app.controls.find_as<platform::TextBox>("merge_file_set_working_directory_tb")) tb->set_text(*folder);
    io.set_working_directory_button.set_back_colour(kColourLime);
    if (!io.vic) {
      io.select_file_to_convert_button.set_enabled(false);
      for (auto& tb : io.type_buttons()) tb.button->set_enabled(false);
    }
  }
  const std::int64_t events = platform::parse_int64(io.textBox4.text()).value_or(0);
  if (io.GPS_recovery) {
    io.output_progress_groupbox.set_enabled(true);
    io.convertnow.set_enabled(false);
    io.next_portion.set_enabled(false);
    io.save_data_button.set_enabled(false);
  } else if (events > 0) {
    // These inputs carry no rate of their own: the sampling frequency must be typed.
    if (io.cap_file || io.cat_file || io.col_file || io.finger_acc) io.finger_set_frequency_groupbox.set_visible(true);
    io.output_progress_groupbox.set_enabled(true);
    if (app.mainloop.split_loaded_tb_value <= 0) {
      io.convertnow.set_enabled(true);
      io.convertnow.set_back_colour(kColourOrange);
      io.next_portion.set_enabled(false);
      io.save_data_button.set_enabled(true);
    }
  }
}

// ---- installation -----------------------------------------------------------------------

void install_whole_file_inputs(App& app) {
  InputBranches& b = app.io.branches;
  b.cyto_header = analyse_cyto;
  b.column_text = analyse_column_text;
  b.goose_csv = analyse_goose;
  b.binatone_count = analyse_binatone;
  b.finger = analyse_finger;
  b.old_file = analyse_old;
  b.set_working_directory = [](App& a) {
    set_working_directory_actual(a);
    return AnalysisOutcome::Analysed;
  };

  MainLoopState& ml = app.mainloop;
  // The load's decoding step is shared by the inputs read as whole files: each takes its own
  // inputs and hands the others to the reader that was there before.
  if (LoopStep* s = find_step(ml.load_sequence, "decode_split")) {
    auto before_run = s->run;
    auto before_when = s->when;
    const auto mine = [](const App& a) { return a.io.old || a.io.finger_acc || a.io.col_file || a.io.csv; };
    s->run = [before_run](App& a) {
      if (a.io.old) load_old_data_into_array(a);
      else if (a.io.finger_acc) load_finger_data_into_array(a);
      else if (a.io.col_file || a.io.csv) load_accel_text(a);
      else if (before_run) before_run(a);
    };
    s->when = [before_run, before_when, mine](const App& a) {
      if (mine(a)) return true;
      if (!before_run) return false;
      return !before_when || before_when(a);
    };
  }
  if (LoopStep* s = find_step(ml.load_sequence, "clear_battery_and_light_channels"); s && !s->run) {
    s->run = [](App& a) { clear_battery_and_light_channels(a.store); };
    s->when = [](const App& a) { return !a.io.cyto; };
  }
  if (LoopStep* s = find_step(ml.load_sequence, "clear_save_and_bookmark_markers"); s && !s->run) {
    s->run = [](App& a) { clear_save_and_bookmark_markers(a.store); };
    s->when = [](const App& a) { return !a.io.cyto; };
  }
}

}  // namespace trevant
