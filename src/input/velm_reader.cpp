/*
 * Reads VELM files and feeds them into the application. `parse` walks the header field by field,
 * checking every count and length against the bytes left before it allocates or reads, and
 * `read_velm_header` wraps it and turns memory failures into a message. The decode and encode
 * functions and `VelmTimeWalker` turn timing doubles into table times. `velm_slots` and
 * `read_velm_records` move a window of records into channel-major storage. `analyse_velm_header`
 * must succeed before `load_velm_split`, which refuses to run without the stored header;
 * `install_velm_reader` plugs both into the application.
 */
#include "input/velm_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "analysis/heading_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "input/bounded_reader.h"
#include "input/input_ops.h"
#include "app/mainloop_state.h"

namespace trevant {
namespace {

using Reader = BoundedReader;

// Sets *error only when a string was given and always returns false, so callers can write `return
// fail(...)` (or `fail(...), std::nullopt` where an optional is returned).
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

// Used on big-endian machines only.
[[maybe_unused]] double le_double(const unsigned char* b) {
  // Builds the integer from byte 7 down to byte 0, so b[0] ends up as the lowest byte; the bits
  // are then copied unchanged into the double.
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

std::int32_t le_i32(const unsigned char* b) {
  // Each byte is widened to uint32 before shifting, so b[3] << 24 never shifts into the sign bit
  // of an int; the final cast reinterprets the unsigned value as signed.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// Reads `count` little-endian doubles in blocks.
bool read_doubles(Reader& r, std::vector<double>& out, std::uint64_t count) {
  // Dividing the bytes left instead of multiplying count by 8 cannot overflow; with 100 bytes
  // left, at most 12 doubles are accepted.
  if (count > r.left() / 8) return false;
  out.resize(static_cast<std::size_t>(count));
  if (!r.bytes(out.data(), out.size() * 8)) return false;
  // The raw bytes were read straight into the doubles, so on big-endian machines each one is
  // reassembled in place from its own bytes.
  if constexpr (std::endian::native == std::endian::big) {
    for (double& v : out) v = le_double(reinterpret_cast<const unsigned char*>(&v));
  }
  return true;
}

// A label: int32 length and its text, cut to kVelmMaxLabelChars.
bool read_label(Reader& r, std::string& text, int& truncated, const char* what, std::string* error) {
  std::int32_t len = 0;
  if (!r.i32(len)) return fail(error, std::string("the file ends inside the ") + what);
  if (len < 0) return fail(error, std::string("a ") + what + " length of " + std::to_string(len) + " is not possible");
  // The length is checked against the bytes left before `assign`, so a huge length in a damaged
  // file is refused instead of being allocated.
  if (static_cast<std::uint64_t>(len) > r.left())
    return fail(error, std::string("a ") + what + " of " + std::to_string(len) + " bytes runs past the end of the file");
  text.assign(static_cast<std::size_t>(len), '\0');
  if (!r.bytes(text.data(), text.size())) return fail(error, std::string("the file ends inside the ") + what);
  // The label is cut only after all of its bytes are read, so the reader stays positioned at the
  // next field; a 150-byte label keeps 99 characters and adds 1 to `truncated`.
  if (text.size() > kVelmMaxLabelChars) {
    text.resize(kVelmMaxLabelChars);
    ++truncated;
  }
  return true;
}

// Refuses NaN, infinities, negatives and values at or above the limit, so `whole` and the digit
// splits below only ever see non-negative values that fit in int64.
bool timing_value_ok(double v, double limit) { return std::isfinite(v) && v >= 0 && v < limit; }

// The largest values of each timing form a file can hold and still decode in range.
constexpr double kDateTimeLimit = 1e16;
// A time below 1e9 gives S below 1e6 after the division by 1000, so `split_time` sees at most six
// digits; a date below 1e8 keeps D/10000 below 10000.
constexpr double kTimeLimit = 1e9;
constexpr double kDateLimit = 1e8;

// The fields are read strictly in file order, each one checked before the next read, because every
// later offset depends on the counts before it. Any failure leaves `h` partly filled, and the
// caller discards it.
bool parse(Reader& r, VelmHeader& h, std::string* error) {
  if (!r.open()) return fail(error, "the file cannot be opened");
  h.file_size = r.size();
  std::int32_t v = 0;
  if (!r.i32(v)) return fail(error, "the file ends inside its version");
  h.version = v;
  // A newer version gets the fixed message, which `refuse` shows without the refusal prefix;
  // versions 1 and below are refused with their own reasons.
  if (v > kVelmNewestVersion) return fail(error, kVelmNewerVersionMessage);
  if (v == 1) return fail(error, "a version 1 file holds no events");
  if (v < 1) return fail(error, "a version of " + std::to_string(v) + " is not possible");
  std::int32_t n = 0;
  if (!r.i32(n)) return fail(error, "the file ends inside its event count");
  if (n <= 0) return fail(error, "an event count of " + std::to_string(n) + " is not possible");
  h.events = n;
  if (!r.i32(h.origin)) return fail(error, "the file ends inside its origin value");
  std::int32_t channels = 0;
  if (!r.i32(channels)) return fail(error, "the file ends inside its channel count");
  if (channels < 1 || channels > kVelmMaxChannels)
    return fail(error, "a channel count of " + std::to_string(channels) + " is not possible (1 to 50)");
  h.channels = channels;
  // The combined analogue count is a field only from version 6 on; older files keep 0, so no
  // combined labels are read later.
  if (h.version >= 6) {
    std::int32_t c = 0;
    if (!r.i32(c)) return fail(error, "the file ends inside its combined analogue count");
    if (c < 0 || c > kVelmMaxCombinedAnalogue)
      return fail(error, "a combined analogue count of " + std::to_string(c) + " is not possible (0 to 16)");
    h.combined_analogue = c;
  }
  // The codes are sized only after the channel count is known to be 1 to 50.
  h.codes.resize(static_cast<std::size_t>(channels));
  int timing_codes = 0;
  const auto& table = velm_code_table();
  for (auto& code : h.codes) {
    if (!r.i32(code)) return fail(error, "the file ends inside its channel codes");
    if (code < 0 || code >= kVelmCodes)
      return fail(error, "a channel code of " + std::to_string(code) + " is not possible (0 to 38)");
    // Codes 8, 9 and 10 are counted, including repeats; a repeated code raises the count and makes
    // the combination check below refuse the file.
    if (code == 8 || code == 9 || code == 10) ++timing_codes;
    if (code == 8) h.date_present = true;
    if (code == 9) h.time_present = true;
    if (code == 10) h.date_time_present = true;
    if (code == 15) h.heading_imported = true;
    // Codes with no channel, other than the timing codes, are listed once each in first-seen order
    // for the console report.
    if (table[static_cast<std::size_t>(code)].channel == kVelmNoChannel && !(code >= 8 && code <= 10) &&
        std::find(h.unstored_codes.begin(), h.unstored_codes.end(), code) == h.unstored_codes.end())
      h.unstored_codes.push_back(code);
  }
  // The timing block holds N doubles per timing code; only three combinations say what they mean.
  if (h.date_present && !h.time_present && !h.date_time_present)
    return fail(error, "the channel codes list a date (code 8) without a time (code 9 or 10)");
  // Exactly one code 10 gives DateTime, exactly one code 9 gives TimeOnly, and one each of 8 and 9
  // gives DateAndTime. For example, codes 8 and 10 together give a count of 2, match no branch and
  // are refused.
  if (h.date_time_present && timing_codes == 1) h.timing = VelmTiming::DateTime;
  else if (h.time_present && !h.date_present && timing_codes == 1) h.timing = VelmTiming::TimeOnly;
  else if (h.date_present && h.time_present && timing_codes == 2) h.timing = VelmTiming::DateAndTime;
  else if (timing_codes == 0) h.timing = VelmTiming::None;
  else return fail(error, "the channel codes list timing codes 8, 9 and 10 in a combination without meaning");

  const std::uint64_t N = static_cast<std::uint64_t>(h.events);
  if (h.timing != VelmTiming::None) {
    // Only counts of 1 or 2 reach here and N fits in int32, so the product cannot overflow.
    const std::uint64_t values = N * static_cast<std::uint64_t>(timing_codes);
    if (values > r.left() / 8) return fail(error, "the file is too short for its timing block");
    if (!read_doubles(r, h.timing_array, values)) return fail(error, "the file ends inside its timing block");
    // Every event's value is checked before any is used, so a single bad value refuses the whole
    // file. In the pair layout, the date sits at 2e and the time at 2e + 1.
    for (std::uint64_t e = 0; e < N; ++e) {
      bool ok = true;
      switch (h.timing) {
        case VelmTiming::DateTime: ok = timing_value_ok(h.timing_array[e], kDateTimeLimit); break;
        case VelmTiming::TimeOnly: ok = timing_value_ok(h.timing_array[e], kTimeLimit); break;
        case VelmTiming::DateAndTime:
          ok = timing_value_ok(h.timing_array[2 * e], kDateLimit) && timing_value_ok(h.timing_array[2 * e + 1], kTimeLimit);
          break;
        case VelmTiming::None: break;
      }
      if (!ok) return fail(error, "the timing block's value of event " + std::to_string(e) + " is not a time");
    }
  }
  // Marked events are read in one block of N int32s; values outside 0 to 9 are not refused but set
  // to 0 and counted.
  if (h.version >= 3) {
    if (N > r.left() / 4) return fail(error, "the file is too short for its marked events");
    h.marked_events.resize(static_cast<std::size_t>(N));
    std::vector<unsigned char> buf(static_cast<std::size_t>(N) * 4);
    if (!r.bytes(buf.data(), buf.size())) return fail(error, "the file ends inside its marked events");
    for (std::size_t e = 0; e < h.marked_events.size(); ++e) {
      std::int32_t m = le_i32(buf.data() + 4 * e);
      if (m < 0 || m > 9) {
        m = 0;
        ++h.marked_events_reset;
      }
      h.marked_events[e] = m;
    }
  }
  if (h.version >= 5) {
    std::int32_t count = 0;
    if (!r.i32(count)) return fail(error, "the file ends inside its marked-event label count");
    if (count < 0 || count > kVelmMaxLabels)
      return fail(error, "a marked-event label count of " + std::to_string(count) + " is not possible (0 to 100)");
    h.labels.resize(static_cast<std::size_t>(count));
    for (auto& l : h.labels)
      if (!read_label(r, l, h.labels_truncated, "marked-event label", error)) return false;
  }
  if (h.version >= 6) {
    h.combined_labels.resize(static_cast<std::size_t>(h.combined_analogue));
    for (auto& l : h.combined_labels)
      if (!read_label(r, l, h.labels_truncated, "combined analogue label", error)) return false;
  }
  // The records start right after the last header field that this version has, and each record
  // holds n doubles of 8 bytes.
  h.data_start = r.pos();
  h.record_size = static_cast<std::uint64_t>(h.channels) * 8;
  // Only a shortage is refused: bytes after the N records are allowed. The division avoids
  // overflowing N * record_size.
  if (N > r.left() / h.record_size)
    return fail(error, "the file holds fewer records than its " + std::to_string(h.events) + " events");
  return true;
}

// February always has 28 days here. The clamp keeps a month outside 1 to 12 inside the table.
std::int32_t month_length_2000s(int month) {
  static constexpr std::int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[std::clamp(month, 1, 12) - 1];
}

// The digits from the ten-thousands up are years since 1960, the next two are the month and the
// last two are the day.
void split_date(std::int64_t D, TableTime& t) {
  t.year = static_cast<std::int32_t>(D / 10000 + 1960);
  t.month = static_cast<std::int32_t>(D % 10000 / 100);
  t.day = static_cast<std::int32_t>(D % 100);
}

// Each two-digit field is stored plus 10. For example, S = 221530 gives hour 12, minute 5 and
// second 20.
void split_time(std::int64_t S, TableTime& t) {
  t.hour = static_cast<std::int32_t>(S / 10000 - 10);
  t.minute = static_cast<std::int32_t>(S % 10000 / 100 - 10);
  t.second = static_cast<std::int32_t>(S % 100 - 10);
}

// The whole part of a checked timing value.
std::int64_t whole(double v) { return static_cast<std::int64_t>(std::floor(v)); }

}  // namespace

// Built once, on the first call, by a function-local static. Codes that are never set keep the
// default entry, which has kVelmNoChannel and multiplier 0, so timing codes and unknown codes
// store nothing. Each loop pass maps code k of a triple to the channel k places after that
// triple's X channel.
const std::array<VelmCodeEntry, kVelmCodes>& velm_code_table() {
  static const std::array<VelmCodeEntry, kVelmCodes> t = [] {
    std::array<VelmCodeEntry, kVelmCodes> a{};
    const auto set = [&](int code, int channel, double m) { a[static_cast<std::size_t>(code)] = {channel, m}; };
    for (int k = 0; k < 3; ++k) {
      set(k, CH_ACC_X + k, 4096);
      set(3 + k, CH_MAG_X + k, 4096);
      set(32 + k, CH_GYRO_X + k, 4096);
      set(35 + k, CH_EULER_X + k, 4096);
    }
    set(6, CH_TEMPERATURE, 100);
    set(7, CH_PRESSURE, 100000);
    set(11, CH_ANALOGUE, 1);
    set(12, CH_BATTERY, 4096);
    set(15, CH_HEADING_SMOOTH, 4096);
    set(16, CH_PITCH, 4096);  // not the 500 of the program's own pitch
    set(17, CH_ROLL, 4096);
    set(19, CH_GPS_GROUND_SPEED, 4096);
    set(20, CH_BITWISE, 1);
    set(38, CH_LIGHT, 4096);
    return a;
  }();
  return t;
}

// The resizes inside `parse` can throw `bad_alloc` on sizes a file allows, so the exception is
// caught and reported as a refusal.
std::optional<VelmHeader> read_velm_header(const std::filesystem::path& file, std::string* error) {
  Reader r(file);
  VelmHeader h;
  try {
    if (!parse(r, h, error)) return std::nullopt;
  } catch (const std::bad_alloc&) {
    fail(error, "there is not enough memory for its header");
    return std::nullopt;
  }
  return h;
}

// The value splits as D * 1e9 + S * 1000 + ms. A remainder of 221530123 gives S = 221530, so
// 12:05:20, and 123 milliseconds. Checked values are non-negative, so `%` never yields a negative
// field.
VelmTime decode_velm_date_time(double value) {
  VelmTime out;
  const std::int64_t v = whole(value);
  split_date(v / 1000000000, out.time);
  const std::int64_t rest = v % 1000000000;
  split_time(rest / 1000, out.time);
  out.milliseconds = static_cast<std::int32_t>(rest % 1000);
  return out;
}

// The date fields keep their TableTime defaults; only the walker adds a made-up date.
VelmTime decode_velm_time(double value) {
  VelmTime out;
  const std::int64_t v = whole(value);
  split_time(v / 1000, out.time);
  out.milliseconds = static_cast<std::int32_t>(v % 1000);
  return out;
}

VelmTime decode_velm_date(double value) {
  VelmTime out;
  split_date(whole(value), out.time);
  return out;
}

// These encoders invert `split_date` and `split_time`, so 12:05:20 with 123 ms encodes to
// 221530123.
double encode_velm_date(const TableTime& t) {
  return static_cast<double>((std::int64_t{t.year} - 1960) * 10000 + std::int64_t{t.month} * 100 + t.day);
}

double encode_velm_time(const TableTime& t, std::int32_t ms) {
  const std::int64_t S = (std::int64_t{t.hour} + 10) * 10000 + (std::int64_t{t.minute} + 10) * 100 + (t.second + 10);
  return static_cast<double>(S * 1000 + ms);
}

double encode_velm_date_time(const TableTime& t, std::int32_t ms) {
  const auto D = static_cast<std::int64_t>(encode_velm_date(t));
  return static_cast<double>(D * 1000000000 + static_cast<std::int64_t>(encode_velm_time(t, ms)));
}

// Reads `h_.timing_array`, so the header must keep that array for as long as the walker is used.
VelmTime VelmTimeWalker::next(std::int64_t e) {
  const auto at = [&](std::int64_t i) { return h_.timing_array[static_cast<std::size_t>(i)]; };
  switch (h_.timing) {
    case VelmTiming::DateTime: return decode_velm_date_time(at(e));
    case VelmTiming::DateAndTime: {
      VelmTime t = decode_velm_time(at(2 * e + 1));
      const VelmTime d = decode_velm_date(at(2 * e));
      t.time.day = d.time.day;
      t.time.month = d.time.month;
      t.time.year = d.time.year;
      // In the pair layout, any part of the time value below whole seconds is dropped.
      t.milliseconds = 0;
      return t;
    }
    case VelmTiming::TimeOnly: {
      VelmTime t = decode_velm_time(at(e));
      // The first event never advances the day because `previous_hour_` starts at -1. After that,
      // a drop from hour 23 to hour 0 moves to the next day, rolling the month and then the year.
      if (previous_hour_ >= 0 && t.time.hour < previous_hour_) {
        if (++day_ > month_length_2000s(month_)) {
          day_ = 1;
          if (++month_ > 12) {
            month_ = 1;
            ++year_;
          }
        }
      }
      previous_hour_ = t.time.hour;
      t.time.day = day_;
      t.time.month = month_;
      t.time.year = year_;
      return t;
    }
    // A file without timing gets a default VelmTime.
    case VelmTiming::None: break;
  }
  return {};
}

// Gives one slot per code in record order, even for out-of-range codes, so slot k always matches
// the record's value k. The raw copies use each channel's distance from its processed channel.
std::vector<VelmSlot> velm_slots(std::span<const std::int32_t> codes) {
  std::vector<VelmSlot> slots;
  slots.reserve(codes.size());
  const auto& table = velm_code_table();
  for (const std::int32_t code : codes) {
    VelmSlot s;
    if (code >= 0 && code < kVelmCodes) {
      const VelmCodeEntry& e = table[static_cast<std::size_t>(code)];
      s.channel = e.channel;
      s.multiplier = e.multiplier;
      if (code <= 2) s.copy = e.channel + (CH_ACC_RAW_X - CH_ACC_X);
      else if (code <= 5) s.copy = e.channel + (CH_MAG_RAW_X - CH_MAG_X);
      else if (code == 15) s.copy = CH_HEADING;
      else if (code == 16) s.copy = CH_PITCH_SMOOTH;
      else if (code == 17) s.copy = CH_ROLL_SMOOTH;
    }
    slots.push_back(s);
  }
  return slots;
}

// Comparing before the cast keeps infinities and huge values at the int32 ends. For example, 1.5 *
// 4096 stores 6144 and -0.0003 * 4096 stores -1, because the cast truncates toward zero.
std::int32_t velm_scaled(double v, double multiplier) {
  const double x = v * multiplier;
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// Uses only as many positions as both spans hold. The value goes to `channel * stride + event`,
// and again to the copy channel when there is one.
void translate_a_record_velm_file_method(std::span<const VelmSlot> slots, std::span<const double> record,
                                         std::int32_t* graph_data, std::int64_t stride, std::int64_t event) {
  const std::size_t n = std::min(slots.size(), record.size());
  for (std::size_t k = 0; k < n; ++k) {
    const VelmSlot& s = slots[k];
    if (s.channel == kVelmNoChannel) continue;
    const std::int32_t v = velm_scaled(record[k], s.multiplier);
    graph_data[s.channel * stride + event] = v;
    if (s.copy != kVelmNoChannel) graph_data[s.copy * stride + event] = v;
  }
}

std::optional<std::int64_t> read_velm_records(const std::filesystem::path& file, const VelmHeader& h,
                                              std::int64_t first, std::int64_t count, std::int32_t* graph_data,
                                              std::int64_t stride, std::string* error) {
  // The window is held inside the file and to one channel row. With N = 100, first = 90, count =
  // 50 and stride = 1000, count becomes 10.
  first = std::clamp<std::int64_t>(first, 0, h.events);
  count = std::clamp<std::int64_t>(count, 0, std::min(h.events - first, stride));
  Reader r(file);
  if (!r.open()) return fail(error, "the file cannot be opened"), std::nullopt;
  // The file may have changed since its analysis: it must still hold every record of the window.
  const std::uint64_t at = h.data_start + static_cast<std::uint64_t>(first) * h.record_size;
  const std::uint64_t need = static_cast<std::uint64_t>(count) * h.record_size;
  // Tests the size before subtracting, so `r.size() - at` cannot wrap around below zero.
  if (r.size() < at || r.size() - at < need || !r.seek(at))
    return fail(error, "the file holds fewer records than its analysis found"), std::nullopt;
  const std::vector<VelmSlot> slots = velm_slots(h.codes);
  const std::size_t n = static_cast<std::size_t>(h.channels);
  // The block size bounds memory: at 50 channels, one block is 8192 * 50 * 8 = 3,276,800 bytes. A
  // count of 0 gives an empty block, skips the loop and returns 0.
  constexpr std::int64_t kBlockRecords = 8192;
  std::vector<double> block;
  try {
    block.resize(static_cast<std::size_t>(std::min(count, kBlockRecords)) * n);
  } catch (const std::bad_alloc&) {
    return fail(error, "there is not enough memory to read it"), std::nullopt;
  }
  // Block by block, and within a block channel by channel, so that each channel is written in
  // order: the same values translate_a_record_velm_file_method stores record by record.
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t m = std::min(kBlockRecords, count - done);
    const std::size_t values = static_cast<std::size_t>(m) * n;
    if (!r.bytes(block.data(), values * 8)) return fail(error, "the file's records are cut short"), std::nullopt;
    if constexpr (std::endian::native == std::endian::big) {
      for (std::size_t i = 0; i < values; ++i) block[i] = le_double(reinterpret_cast<const unsigned char*>(&block[i]));
    }
    // `in[i * n]` steps through channel k of each record in the block, so each channel's row is
    // written contiguously from event `done`.
    for (std::size_t k = 0; k < n; ++k) {
      const VelmSlot& s = slots[k];
      if (s.channel == kVelmNoChannel) continue;
      std::int32_t* out = graph_data + s.channel * stride + done;
      const double* in = block.data() + k;
      for (std::int64_t i = 0; i < m; ++i) out[i] = velm_scaled(in[static_cast<std::size_t>(i) * n], s.multiplier);
      if (s.copy != kVelmNoChannel) std::copy_n(out, m, graph_data + s.copy * stride + done);
    }
    done += m;
  }
  return count;
}

// ---- the application object ----

VelmState::VelmState(platform::ControlRegistry& r) {
  // Creates the 16 label boxes, numbered from 1, each with the default text "Layer k" and its own
  // name as the tooltip.
  for (int k = 1; k <= kVelmMaxCombinedAnalogue; ++k) {
    const std::string name = "combined_analogue_label" + std::to_string(k) + "_tb";
    auto tb = std::make_unique<platform::TextBox>(r, name, "Layer " + std::to_string(k));
    tb->set_tool_tip(name);
    combined_analogue_label_tb.push_back(std::move(tb));
  }
}

// Row index k / 3 puts three boxes in a row, so the 16 boxes fill rows 0 to 5, and box 16 sits
// alone in row 5.
void place_velm_controls(VelmState& velm) {
  std::vector<platform::PageRow> rows;
  for (std::size_t k = 0; k < velm.combined_analogue_label_tb.size(); ++k)
    rows.push_back({velm.combined_analogue_label_tb[k].get(), "Layer " + std::to_string(k + 1) + " label:",
                    "Combined analogue channels", static_cast<int>(k / 3)});  // three a row fit the window
  platform::place_rows("tab_bookmarks", rows);
}

namespace {

void refuse(App& app, const std::string& why) {
  // The newer-version message is shown as it stands; every other reason gets the refusal prefix.
  // Both go to the console and a dialog.
  const std::string text = why == kVelmNewerVersionMessage ? why : std::string(kVelmRefusedPrefix) + why;
  app.console.write_line(text);
  app.dialogs.message(text);
}

// Sets a check box of another page by name when the program has it.
void set_check(App& app, const char* name, bool on) {
  // A control that the program does not have is skipped without a message.
  if (auto* cb = app.controls.find_as<platform::CheckBox>(name)) cb->set_checked(on);
}
void set_visible(App& app, const char* name, bool on) {
  if (auto* c = app.controls.find(name)) c->set_visible(on);
}

}  // namespace

// The path comes from `textBox2`. Every step that can refuse the file runs before `VelmState` is
// touched, so a refusal leaves the previous analysis in place.
bool analyse_velm_header(App& app) {
  app.trace("analyse_velm_header");
  InputState& io = app.io;
  std::string why;
  auto h = read_velm_header(io.textBox2.text(), &why);
  if (!h) {
    refuse(app, why);
    return false;
  }
  // The time table and the milliseconds of every event, before anything else changes: a table
  // that cannot be had refuses the file.
  std::vector<std::int32_t> decimals;
  if (h->timing != VelmTiming::None) {
    try {
      // Holds one millisecond value per event, which the lambda fills as the walker decodes each
      // event.
      decimals.assign(static_cast<std::size_t>(h->events), 0);
    } catch (const std::bad_alloc&) {
      app.dialogs.message(std::string(kLoadAllocationMessage) + "day counter");
      return false;
    }
    VelmTimeWalker walker(*h);
    const auto time_of = [&](std::int64_t e) {
      const VelmTime t = walker.next(e);
      decimals[static_cast<std::size_t>(e)] = t.milliseconds;
      // Reports progress every 10000 events, for date-and-time files only; event 50000 of 200000
      // prints 25.
      if (h->timing == VelmTiming::DateTime && e % 10000 == 0)
        app.console.write_line("% read " + std::to_string(e * 100 / h->events));
      return t.time;
    };
    if (!make_day_counter_info(app.store, h->events, time_of, app.arrays, app.dialogs, app.console)) return false;
  }

  VelmState& v = io.velm;
  v.velm_file_version = h->version;
  v.velm_cyph = h->origin;
  v.velm_file_num_channels = h->channels;
  v.velm_file_channels = h->codes;
  v.velm_file_preload_record.fill(0);
  v.velm_file_date_present = h->date_present;
  v.velm_file_time_present = h->time_present;
  v.velm_file_date_time_present = h->date_time_present;
  v.velm_file_no_timing_present = h->timing == VelmTiming::None;
  v.velm_file_record_size = h->record_size;
  v.velm_file_data_start = h->data_start;
  v.cyph_tested = false;
  v.cyph_fail = false;
  v.day_counter_info_decimals = std::move(decimals);
  v.marked_events = std::move(h->marked_events);
  if (v.marked_events.size() > static_cast<std::size_t>(h->events)) v.marked_events.resize(static_cast<std::size_t>(h->events));
  v.heading_message_shown = false;
  // Files with timing codes do not set the event total here.
  if (h->timing == VelmTiming::None) app.store.max_number_of_events = h->events;

  io.textBox4.set_text(std::to_string(h->events));
  recalc_file_count(app);
  io.finger_set_frequency_groupbox.set_visible(true);
  app.bookmarks.combined_analogue_local = h->combined_analogue;
  v.hide_disp_anlg_sm = h->combined_analogue > 0;
  v.tick_graph_bitwise_cb = h->combined_analogue > 0;
  // The two flags are kept in the state even when the controls of those names are absent.
  if (h->combined_analogue > 0) {
    set_visible(app, "disp_anlg_sm", false);
    app.console.write_line("Analogue combined channels: " + std::to_string(h->combined_analogue));
    set_check(app, "graph_bitwise_cb", true);
  }
  for (std::size_t i = 0; i < h->codes.size(); ++i)
    app.console.write_line("Channel: " + std::to_string(i) + " = " + std::to_string(h->codes[i]));
  if (!h->unstored_codes.empty()) {
    std::string codes;
    for (const int c : h->unstored_codes) codes += (codes.empty() ? "" : ", ") + std::to_string(c);
    app.console.write_line("Values of channel codes " + codes + " are not stored");
  }
  app.heading.do_not_calc_heading = h->heading_imported;
  if (h->marked_events_reset > 0)
    app.console.write_line(std::to_string(h->marked_events_reset) +
                           " marked events outside 0 to 9 were set to 0");
  BookmarkState& bm = app.bookmarks;
  // Every label is logged, but only as many labels as there are boxes are shown.
  for (std::size_t k = 0; k < h->labels.size(); ++k) {
    app.console.write_line("Label: " + h->labels[k]);
    if (k < bm.marked_event_label_tb.size()) bm.marked_event_label_tb[k]->set_text(h->labels[k]);
  }
  for (std::size_t k = 0; k < h->combined_labels.size() && k < v.combined_analogue_label_tb.size(); ++k)
    v.combined_analogue_label_tb[k]->set_text(h->combined_labels[k]);
  if (h->labels_truncated > 0)
    app.console.write_line(std::to_string(h->labels_truncated) + " labels of 100 characters or more were cut to " +
                           std::to_string(kVelmMaxLabelChars));
  bm.files.bookmark_show_data.set_enabled(false);
  // The time table and milliseconds are already built, and the marked events have been moved into
  // the state, so only the parts the load needs are kept: codes, data start and record size.
  h->timing_array = {};
  h->marked_events = {};
  v.header = std::move(*h);
  return true;
}

bool load_velm_split(App& app) {
  app.trace("load_velm_split");
  DataStore& st = app.store;
  VelmState& v = app.io.velm;
  // The analysis must have stored a header and a split must be allocated, or nothing is read.
  if (!st.split_ready() || !v.header) {
    refuse(app, "no split is allocated to hold it");
    return false;
  }
  // Said once per file, at its first load.
  if (v.header->heading_imported && !v.heading_message_shown) {
    app.dialogs.message(kVelmHeadingImportedMessage);
    v.heading_message_shown = true;
  }
  // The file's marked events go into the whole-file array once; later loads keep the edits.
  if (!v.marked_events.empty() && st.marked_events_global.size() == static_cast<std::size_t>(v.header->events)) {
    st.marked_events_global.write(0, v.marked_events);
    v.marked_events = {};
  }
  // Splits overlap by half a window: split s starts at per * (s / 2), plus per / 2 when s is odd.
  // With per = 1000, split values 1, 2 and 3 start at 0, 500 and 1000.
  const std::int64_t split = std::max<std::int64_t>(0, app.io.selecting_data_split_value - 1);
  const std::int64_t per = st.events_per_file > 0 ? st.events_per_file : st.target_events;
  const std::int64_t first = per * (split / 2) + (split % 2 == 1 ? per / 2 : 0);
  std::string why;
  ++st.channel_writes;
  // The window size and the row stride are both `target_events`, so the window always fits each
  // channel row.
  const auto done = read_velm_records(app.io.textBox2.text(), *v.header, first, st.target_events,
                                      st.graph_data.data(), st.target_events, &why);
  if (!done) {
    refuse(app, why);
    return false;
  }
  // The counter is set to the events actually decoded, which is fewer than `target_events` near
  // the end of the file.
  st.ctr_1000000 = *done;
  const std::int64_t last = std::min(first + *done, v.header->events);
  app.console.write_line("VELM split " + std::to_string(split + 1) + ": events " + std::to_string(first) + " to " +
                         std::to_string(last - 1) + " decoded");
  return true;
}

void install_velm_reader(App& app) {
  app.io.branches.velm = [](App& a) {
    return analyse_velm_header(a) ? AnalysisOutcome::Analysed : AnalysisOutcome::Failed;
  };
  place_velm_controls(app.io.velm);
  // The load's decoding step: VELM files here, any other input to the decoder plugged before.
  if (LoopStep* s = find_step(app.mainloop.load_sequence, "decode_split")) {
    auto run = s->run;
    auto when = s->when;
    s->run = [run](App& a) {
      if (a.io.velm_file) load_velm_split(a);
      else if (run) run(a);
    };
    s->when = [when, had = static_cast<bool>(run)](const App& a) {
      return a.io.velm_file || (had && (!when || when(a)));
    };
  }
}

}  // namespace trevant
