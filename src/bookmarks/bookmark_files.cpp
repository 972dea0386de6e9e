/*
 * Reads and writes the bookmark store (.bmk), the per-event mark files (.gme, .gbw) and a
 * tab-separated bookmark list, and imports ethogram and heart-rate text files against the event
 * time table. Binary fields go through Bytes, a little-endian reader whose field reads refuse to
 * pass the end, and Out, a writer that batches bytes into blocks for a ByteSink. Each read_* loads
 * a whole file under a size limit with read_all and hands the bytes to a parse_* that checks
 * counts and sizes before reading. The .gme/.gbw kernels are templates run on a split's span or on
 * the whole file's sparse array. The imports resolve each dated line with TimeTable::find,
 * searching on from the previous hit.
 */
#include "bookmarks/bookmark_files.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "app/data_store.h"
#include "platform/text.h"

namespace trevant {
namespace {

// Rows of the time table (TimeRow order).
constexpr int TIME_MINUTE_ROW = 2;
constexpr int TIME_SECOND_ROW = 3;

// Arguments come in the order the text lines give them (day, month, year, hour, minute, second),
// unlike TableTime's field order.
TableTime table_time(int day, int month, int year, int hour, int minute, int second) {
  TableTime t;
  t.day = day, t.month = month, t.year = year, t.hour = hour, t.minute = minute, t.second = second;
  return t;
}


// Little-endian fields over a byte span that refuse to read past its end.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
  std::uint64_t left() const { return b_.size() - pos_; }
  bool i32(std::int32_t& v) {
    if (left() < 4) return false;
    const std::uint8_t* p = b_.data() + pos_;
    // Assembled byte by byte, so the value does not depend on the host's byte order: bytes 01 00
    // 00 00 read as 1.
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                  static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    pos_ += 4;
    return true;
  }
  bool f64(double& v) {
    if (left() < 8) return false;
    std::uint64_t u = 0;
    // Walks from the last byte down, so byte 0 ends in the lowest bits.
    for (int k = 7; k >= 0; --k) u = u << 8 | b_[pos_ + static_cast<std::size_t>(k)];
    v = std::bit_cast<double>(u);
    pos_ += 8;
    return true;
  }
  bool u8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = b_[pos_++];
    return true;
  }
  bool text(std::string& s, std::size_t n) {
    if (left() < n) return false;
    s.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  // The caller must first check that n bytes remain; parse_gme and parse_gbw compare their count
  // with left() before taking.
  std::span<const std::uint8_t> take(std::size_t n) {
    const auto s = b_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// A little-endian writer that gathers small fields into blocks before they go to the sink.
class Out {
 public:
  // Bytes wait in buf_ until it reaches kBlock or flush runs. The sink is held by reference, so it
  // must outlive the writer.
  explicit Out(const ByteSink& sink) : sink_(sink) { buf_.reserve(kBlock); }
  // Flushing on destruction sends the tail, which each write_* function relies on when its Out
  // leaves scope.
  ~Out() { flush(); }
  void i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Low byte first.
    put({static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
         static_cast<std::uint8_t>(u >> 24)});
  }
  void f64(double v) {
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) buf_.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
    if (buf_.size() >= kBlock) flush();
  }
  void u8(std::uint8_t v) {
    buf_.push_back(v);
    if (buf_.size() >= kBlock) flush();
  }
  void text(std::string_view s) {
    buf_.insert(buf_.end(), s.begin(), s.end());
    if (buf_.size() >= kBlock) flush();
  }
  void flush() {
    if (!buf_.empty()) sink_(buf_.data(), buf_.size());
    buf_.clear();
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  void put(std::initializer_list<std::uint8_t> b) {
    buf_.insert(buf_.end(), b);
    if (buf_.size() >= kBlock) flush();
  }
  const ByteSink& sink_;
  std::vector<std::uint8_t> buf_;
};

// The size is checked before anything is allocated or read, so an oversized file fails at once.
// The error text says which step failed.
std::optional<std::vector<std::uint8_t>> read_all(const std::filesystem::path& file, std::uint64_t limit,
                                                  std::string* error) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    if (error) *error = "cannot open " + file.string();
    return std::nullopt;
  }
  if (size > limit) {
    if (error) *error = "the file is larger than any file of this kind can be";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file needs no read; an empty vector may hold no buffer to read into.
  if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  return bytes;
}

// Returns false so callers can write fail(error, ...), std::nullopt to set the message and return
// nothing in one statement.
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

// Keeps bits 0 to 7 through an unsigned view, so -1 becomes 255 and 256 becomes 0.
std::uint8_t low_byte(std::int64_t v) { return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xFF); }

// Stripping CR as well as LF lets CRLF files split like LF ones.
std::string_view trim_line_end(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Splits text into lines (without their ends).
std::vector<std::string_view> split_lines(std::string_view text) {
  // Blank lines inside the text stay as empty views, but a final newline adds no empty last line:
  // "a\n\nb\n" gives "a", "", "b". The views point into text, which must outlive them.
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    lines.push_back(trim_line_end(text.substr(at, end - at)));
    at = end + 1;
  }
  return lines;
}

// Always yields at least one field and keeps empty ones: "a,,b" gives a, "", b, and "" gives one
// empty field.
std::vector<std::string_view> split_fields(std::string_view line, char sep) {
  std::vector<std::string_view> f;
  std::size_t at = 0;
  for (;;) {
    const std::size_t p = line.find(sep, at);
    f.push_back(line.substr(at, p == std::string_view::npos ? std::string_view::npos : p - at));
    if (p == std::string_view::npos) break;
    at = p + 1;
  }
  return f;
}

// Skips leading spaces, ignores text after the number, reads an unreadable field as 0 and clamps
// to 0 to 255: "300" gives 255 and "-5" gives 0.
std::int32_t colour_field(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  std::int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{}) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Year, month, day, second of day: the order lines must keep.
std::array<std::int64_t, 4> chrono_key(int d, int m, int y, int h, int mi, int s) {
  // Arrays compare element by element, so keys order by year, month, day and then second of the
  // day: 10:01:05 gives 36065.
  return {y, m, d, static_cast<std::int64_t>(h) * 3600 + mi * 60 + s};
}

// Checked before any double is cast to int, since casting a NaN, an infinity or an out-of-range
// value is undefined; both bounds are inclusive.
bool fits_int(double v) { return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0; }

}  // namespace

// ---------------------------------------------------------------- .bmk

void write_bmk(const BmkFile& f, const ByteSink& sink) {
  // The store is written in columns, not records: every start and stop, then every enabled,
  // category and order, then every colour. After those come one length byte per category name, the
  // names themselves, and one byte per category colour value. parse_bmk reads the same columns in
  // the same order.
  Out out(sink);
  out.i32(static_cast<std::int32_t>(f.bookmarks.size()));
  out.i32(f.split_size);
  for (const Bookmark& b : f.bookmarks) {
    out.i32(b.start);
    out.i32(b.stop);
  }
  for (const Bookmark& b : f.bookmarks) {
    out.i32(b.enabled);
    out.i32(b.category);
    out.i32(b.order);
  }
  for (const Bookmark& b : f.bookmarks)
    for (double c : b.colour) out.f64(c);
  // Lengths are capped at 255 to fit a byte, and each name is cut to the same length, so lengths
  // and names stay in step.
  for (const std::string& n : f.category_names) out.u8(static_cast<std::uint8_t>(std::min<std::size_t>(n.size(), 255)));
  for (const std::string& n : f.category_names) out.text(std::string_view(n).substr(0, 255));
  for (const auto& c : f.category_colours)
    for (std::int32_t v : c) out.u8(low_byte(v));
}

std::optional<BmkFile> parse_bmk(std::span<const std::uint8_t> bytes, std::string* error) {
  Bytes in(bytes);
  std::int32_t n = 0;
  BmkFile f;
  if (!in.i32(n) || !in.i32(f.split_size)) return fail(error, "the file is shorter than its header"), std::nullopt;
  // Zeros where the count and the split size belong: a file of zeros, not an empty store.
  if (n == 0 && f.split_size == 0)
    return fail(error, "its header is all zeros where a count of bookmarks and a split size were expected"), std::nullopt;
  // A negative count, or a zero count with a non-zero split size, gives an empty store without
  // reading further.
  if (n <= 0) return f;  // an empty store
  if (n > kBmkMaxBookmarks)
    return fail(error, "it holds " + std::to_string(n) + " bookmarks, more than the store can hold"), std::nullopt;
  // Checked once in 64 bits, so the record reads below cannot run short and their results need no
  // checks.
  const auto need = static_cast<std::uint64_t>(n) * kBmkRecordBytes + kBmkTrailerMinBytes;
  if (in.left() < need)
    return fail(error, "the file is too short for its " + std::to_string(n) + " bookmarks"), std::nullopt;
  f.bookmarks.resize(static_cast<std::size_t>(n));
  for (Bookmark& b : f.bookmarks) {
    in.i32(b.start);
    in.i32(b.stop);
  }
  for (std::size_t k = 0; k < f.bookmarks.size(); ++k) {
    Bookmark& b = f.bookmarks[k];
    in.i32(b.enabled);
    in.i32(b.category);
    in.i32(b.order);
    // Each record's category is checked as it is read; the first bad one ends the parse with its
    // 1-based number.
    if (b.category < 0 || b.category >= kBookmarkCategories)
      return fail(error, "bookmark " + std::to_string(k + 1) + " has category " + std::to_string(b.category) +
                             " (categories are 0 to 13)"),
             std::nullopt;
  }
  for (std::size_t k = 0; k < f.bookmarks.size(); ++k)
    for (double& c : f.bookmarks[k].colour) {
      in.f64(c);
      // A NaN or infinite colour is refused.
      if (!std::isfinite(c))
        return fail(error, "bookmark " + std::to_string(k + 1) + " has a colour that is not a number"), std::nullopt;
    }
  std::array<std::uint8_t, kBookmarkCategories> len{};
  std::uint64_t names = 0;
  // One length byte per category, summed to find how many name bytes must follow.
  for (auto& l : len) {
    in.u8(l);
    names += l;
  }
  // Exactly the name bytes plus 42 colour bytes must remain, and too few and too many both fail:
  // with 20 name bytes, 62 bytes must be left.
  if (in.left() != names + 42)
    return fail(error, in.left() < names + 42 ? "the category names run past the end of the file"
                                              : "the file has bytes after its category colours"),
           std::nullopt;
  for (int c = 0; c < kBookmarkCategories; ++c) in.text(f.category_names[static_cast<std::size_t>(c)], len[static_cast<std::size_t>(c)]);
  for (auto& c : f.category_colours)
    for (std::int32_t& v : c) {
      std::uint8_t b = 0;
      in.u8(b);
      v = b;
    }
  return f;
}

std::optional<BmkFile> read_bmk(const std::filesystem::path& file, std::string* error) {
  // 8 header bytes, the largest store and the largest trailer.
  const std::uint64_t limit = 8 + static_cast<std::uint64_t>(kBmkMaxBookmarks) * kBmkRecordBytes + 14 + 14 * 255 + 42;
  // A file over the limit is refused before it is read.
  const auto bytes = read_all(file, limit, error);
  if (!bytes) return std::nullopt;
  return parse_bmk(*bytes, error);
}

void write_bmk_text(std::span<const Bookmark> items, const std::array<std::string, kBookmarkCategories>& names,
                    const ByteSink& sink) {
  Out out(sink);
  out.text("BM number\tBM start\tBM stop\tCategory\n");
  std::string line;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Bookmark& b = items[k];
    // Bookmarks are numbered from 1 in list order, fields separated by tabs.
    line = std::to_string(k + 1) + '\t' + std::to_string(b.start) + '\t' + std::to_string(b.stop) + '\t';
    // A category outside the table leaves the field empty, but the line is still written.
    if (b.category >= 0 && b.category < kBookmarkCategories) line += names[static_cast<std::size_t>(b.category)];
    line += '\n';
    out.text(line);
  }
}

// Windows of E + 1 events start at multiples of E and also at multiples of E offset by E/2, each
// clipped to the last event. A bookmark stays only if one window holds its whole span. With E =
// 1000 and 10000 events, 1800 to 2300 fails the window at 1000 (ends 2000) but fits the one at
// 1500 (ends 2500). Returns how many were removed.
std::int64_t keep_bookmarks_inside_split_windows(std::vector<Bookmark>& items, std::int64_t per_split,
                                                 std::int64_t total) {
  const std::int64_t e = per_split, half = per_split / 2;
  // A window [w, min(w + E, T - 1)] with w below T. Of each family of starts the largest at or
  // below the bookmark's start has the latest end, so it alone decides.
  const auto fits = [&](std::int64_t w, const Bookmark& b) {
    return w >= 0 && w < total && w <= b.start && b.stop <= std::min(w + e, total - 1);
  };
  const auto inside = [&](const Bookmark& b) {
    // A window size below 1 or a negative start removes the bookmark.
    if (e < 1 || b.start < 0) return false;
    if (fits(b.start / e * e, b)) return true;
    // With E = 1 half is 0 and only the first family exists; the start must reach half for the
    // offset window to start at or above 0.
    return half >= 1 && b.start >= half && fits((b.start - half) / e * e + half, b);
  };
  const auto before = static_cast<std::int64_t>(items.size());
  std::erase_if(items, [&](const Bookmark& b) { return !inside(b); });
  return before - static_cast<std::int64_t>(items.size());
}

// ---------------------------------------------------------------- store operations

void merge_bookmarks_within(std::vector<Bookmark>& items, std::int64_t gap) {
  // After sorting by start, each bookmark joins the current run when it is of the same category
  // and starts at most gap after the run's stop. With gap 10, [100,200] and [205,300] of one
  // category become [100,300]. A bookmark of another category in between starts a new run, so the
  // two around it stay apart.
  sort_bookmarks_by_start(items);
  std::size_t w = 0;
  for (std::size_t k = 1; k < items.size(); ++k) {
    Bookmark& run = items[w];
    const Bookmark& next = items[k];
    // Computed in 64 bits, so a large stop cannot overflow the difference.
    if (static_cast<std::int64_t>(next.start) - run.stop <= gap && next.category == run.category) {
      run.stop = std::max(run.stop, next.stop);  // a bookmark inside another keeps the outer stop
      continue;
    }
    items[++w] = next;
  }
  // An empty list is left as is; resizing to w + 1 would add an element.
  if (!items.empty()) items.resize(w + 1);
  // order is renumbered 0, 1, 2 ... in the new start order.
  for (std::size_t k = 0; k < items.size(); ++k) items[k].order = static_cast<std::int32_t>(k);
}

// A size of 0 or less deletes nothing. Length counts both ends: 100 to 109 is 10 events, kept for
// size 10 and deleted for size 11.
std::int64_t delete_bookmarks_shorter_than(std::vector<Bookmark>& items, std::int64_t size) {
  if (size <= 0) return 0;
  const auto before = static_cast<std::int64_t>(items.size());
  std::erase_if(items, [size](const Bookmark& b) {
    return static_cast<std::int64_t>(b.stop) - b.start + 1 < size;
  });
  return before - static_cast<std::int64_t>(items.size());
}

// first and last are 1-based inclusive positions in the list, clipped to 1 to n: with 5 bookmarks,
// 2 to 10 covers positions 2 to 5. With a category, only that category's bookmarks in the range
// go, and the others keep their order. Returns how many were removed.
std::int64_t delete_bookmarks_in_range(std::vector<Bookmark>& items, std::int64_t first, std::int64_t last,
                                       std::optional<int> category) {
  const auto n = static_cast<std::int64_t>(items.size());
  first = std::max<std::int64_t>(first, 1);
  last = std::min(last, n);
  if (first > last) return 0;
  const auto a = items.begin() + (first - 1), b = items.begin() + last;
  // Without a category keep_end is the range's start, so the whole range is erased.
  const auto keep_end = category ? std::remove_if(a, b, [c = *category](const Bookmark& x) { return x.category == c; }) : a;
  const auto removed = static_cast<std::int64_t>(b - keep_end);
  items.erase(keep_end, b);
  return removed;
}

// The minute holding `from` is partial, so periods start at the first change of minute after it.
// Each further `minutes` changes close a period that ends just before the change. With minutes 2
// and values 5,5,6,6,7,7,8 from `from`, the one period is events 2 to 5. A last unfinished period
// is not returned.
std::vector<EventSpan> minute_periods(std::span<const std::int32_t> minute_of_event, std::int64_t from, int minutes) {
  std::vector<EventSpan> out;
  const auto n = static_cast<std::int64_t>(minute_of_event.size());
  if (minutes < 1 || from < 0 || from >= n) return out;
  std::int64_t start = -1;
  int count = 0;
  for (std::int64_t e = from + 1; e < n; ++e) {
    if (minute_of_event[static_cast<std::size_t>(e)] == minute_of_event[static_cast<std::size_t>(e - 1)]) continue;
    if (start < 0) {
      start = e;
      continue;
    }
    if (++count == minutes) {
      out.push_back({start, e - 1});
      count = 0;
      start = e;
    }
  }
  return out;
}

std::vector<EventSpan> minute_periods(const TimeTable& times, std::int64_t from, int minutes) {
  std::vector<EventSpan> out;
  const std::int64_t n = times.events();
  if (minutes < 1 || from < 0 || from >= n) return out;
  // next_change jumps through the table's runs rather than events; the results match the span
  // version.
  std::int64_t start = times.next_change(TIME_MINUTE_ROW, from);
  int count = 0;
  for (std::int64_t e = start; e < n;) {
    e = times.next_change(TIME_MINUTE_ROW, e);
    if (e >= n) break;
    if (++count == minutes) {
      out.push_back({start, e - 1});
      count = 0;
      start = e;
    }
  }
  return out;
}

// ---------------------------------------------------------------- .gme and .gbw

// The kernels below take the split's span or the whole file's sparse array (data_store.h): both
// give a.size() and a[i], and a sparse array takes memory only where a non-zero value is written.
namespace {

template <class A>
void write_gme_values(std::span<const std::string> labels, const A& values, const ByteSink& sink) {
  Out out(sink);
  // Layout: event count, label count, each label as a length and its bytes, then one byte per
  // event.
  out.i32(static_cast<std::int32_t>(values.size()));
  out.i32(kGmeLabels);
  for (int k = 0; k < kGmeLabels; ++k) {
    // Labels missing from `labels` are written empty, so the file always holds kGmeLabels of them.
    const std::string_view l = k < static_cast<int>(labels.size()) ? std::string_view(labels[static_cast<std::size_t>(k)]) : "";
    out.i32(static_cast<std::int32_t>(l.size()));
    out.text(l);
  }
  // Values above 255 keep only their low byte.
  for (std::size_t i = 0; i < values.size(); ++i) out.u8(low_byte(values[i]));
}

}  // namespace

void write_gme(std::span<const std::string> labels, std::span<const std::int32_t> values, const ByteSink& sink) {
  write_gme_values(labels, values, sink);
}
void write_gme(std::span<const std::string> labels, const SparseEventArray<std::int32_t>& values, const ByteSink& sink) {
  write_gme_values(labels, values, sink);
}

std::optional<GmeFile> parse_gme(std::span<const std::uint8_t> bytes, std::string* error) {
  Bytes in(bytes);
  std::int32_t count = 0, labels = 0;
  if (!in.i32(count) || !in.i32(labels)) return fail(error, "the file is shorter than its header"), std::nullopt;
  if (count < 0) return fail(error, "its event count is negative"), std::nullopt;
  if (labels < 0 || labels > kGmeLabels)
    return fail(error, "it holds " + std::to_string(labels) + " labels (at most 9)"), std::nullopt;
  GmeFile f;
  for (int k = 0; k < labels; ++k) {
    std::int32_t len = 0;
    if (!in.i32(len)) return fail(error, "the labels run past the end of the file"), std::nullopt;
    // A label length must be non-negative, within kGmeMaxLabelBytes and within the bytes left.
    if (len < 0 || len > kGmeMaxLabelBytes || static_cast<std::uint64_t>(len) > in.left())
      return fail(error, "label " + std::to_string(k + 1) + " has a length of " + std::to_string(len) +
                             " bytes that the file cannot hold"),
             std::nullopt;
    std::string l;
    in.text(l, static_cast<std::size_t>(len));
    f.labels.push_back(std::move(l));
  }
  // Exactly `count` bytes must follow the labels; missing and extra bytes both fail.
  if (in.left() != static_cast<std::uint64_t>(count))
    return fail(error, "it announces " + std::to_string(count) + " events but holds " + std::to_string(in.left())),
           std::nullopt;
  const auto v = in.take(static_cast<std::size_t>(count));
  f.values.assign(v.begin(), v.end());
  return f;
}

std::optional<GmeFile> read_gme(const std::filesystem::path& file, std::string* error) {
  const auto bytes = read_all(file, 8 + 9 * (4 + kGmeMaxLabelBytes) + static_cast<std::uint64_t>(INT32_MAX), error);
  if (!bytes) return std::nullopt;
  return parse_gme(*bytes, error);
}

namespace {

template <class A>
void merge_marks(A& existing, std::span<const std::uint8_t> incoming, bool overwrite) {
  // Events past the shorter length are left alone. Only positive incoming values are written, so 0
  // never clears a mark. Without overwrite they go only where the event holds 0: existing 0,3,0
  // with incoming 2,5,0 gives 2,3,0, and with overwrite 2,5,0.
  const std::size_t n = std::min(existing.size(), incoming.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t v = incoming[i];
    if (v > 0 && (overwrite || existing[i] == 0)) existing[i] = v;
  }
}

template <class A>
void write_gbw_words(const A& words, const ByteSink& sink) {
  Out out(sink);
  // Layout: the event count, then one byte per event (its low byte).
  out.i32(static_cast<std::int32_t>(words.size()));
  for (std::size_t i = 0; i < words.size(); ++i) out.u8(low_byte(words[i]));
}

}  // namespace

void merge_marked_events(std::span<std::int32_t> existing, std::span<const std::uint8_t> incoming, bool overwrite) {
  merge_marks(existing, incoming, overwrite);
}
void merge_marked_events(SparseEventArray<std::int32_t>& existing, std::span<const std::uint8_t> incoming,
                         bool overwrite) {
  merge_marks(existing, incoming, overwrite);
}
void write_gbw(std::span<const std::int32_t> words, const ByteSink& sink) { write_gbw_words(words, sink); }
void write_gbw(const SparseEventArray<std::int32_t>& words, const ByteSink& sink) { write_gbw_words(words, sink); }

std::optional<std::vector<std::uint8_t>> parse_gbw(std::span<const std::uint8_t> bytes, std::string* error) {
  Bytes in(bytes);
  std::int32_t count = 0;
  if (!in.i32(count)) return fail(error, "the file is shorter than its header"), std::nullopt;
  // Exactly `count` bytes must follow the header.
  if (count < 0 || in.left() != static_cast<std::uint64_t>(count))
    return fail(error, "it announces " + std::to_string(count) + " events but holds " + std::to_string(in.left())),
           std::nullopt;
  const auto v = in.take(static_cast<std::size_t>(count));
  return std::vector<std::uint8_t>(v.begin(), v.end());
}

std::optional<std::vector<std::uint8_t>> read_gbw(const std::filesystem::path& file, std::string* error) {
  const auto bytes = read_all(file, 4 + static_cast<std::uint64_t>(INT32_MAX), error);
  if (!bytes) return std::nullopt;
  return parse_gbw(*bytes, error);
}

bool has_upper_layers(std::span<const std::int32_t> words) {
  // Tests bits 8 to 15, which are layers 9 to 16 (layer L is bit L - 1); write_gbw keeps only bits
  // 0 to 7.
  return std::any_of(words.begin(), words.end(), [](std::int32_t w) { return (w & 0xFF00) != 0; });
}
bool has_upper_layers(const SparseEventArray<std::int32_t>& words) {
  // Only the chunks written can hold a layer.
  for (std::size_t c = 0; c < words.chunk_count(); ++c) {
    const std::int32_t* p = words.chunk(c);
    // The last chunk may be partial, so its length is clipped to the array's size.
    const std::size_t n = std::min(SparseEventArray<std::int32_t>::kChunk, words.size() - c * SparseEventArray<std::int32_t>::kChunk);
    if (p && has_upper_layers(std::span<const std::int32_t>(p, n))) return true;
  }
  return false;
}

namespace {

template <class A>
std::int32_t apply_layers(A& words, std::span<const std::uint8_t> file, int k) {
  const std::size_t n = std::min(words.size(), file.size());
  std::int32_t upper = 0;
  if (k > 0)
    for (int layer = k + 1; layer <= 16; ++layer) upper |= 1 << (layer - 1);
  for (std::size_t i = 0; i < n; ++i)
    words[i] = k == 0 ? std::int32_t{file[i]} : ((file[i] & ~upper) + (words[i] & upper));
  return upper;
}

template <class A, class M>
void marks_to_layer(A& words, const M& marks, int layer, std::int32_t m, bool merge) {
  const std::int32_t bit = 1 << (layer - 1);
  const std::size_t n = std::min(words.size(), marks.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (marks[i] == m)
      words[i] = words[i] | bit;
    else if (!merge)
      words[i] = words[i] & ~bit;
  }
}

template <class A>
void clear_bit(A& words, int layer) {
  const std::int32_t bit = 1 << (layer - 1);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = words[i] & ~bit;
}

}  // namespace

std::int32_t apply_bitwise_layers(std::span<std::int32_t> words, std::span<const std::uint8_t> file, int k) {
  return apply_layers(words, file, k);
}
std::int32_t apply_bitwise_layers(SparseEventArray<std::int32_t>& words, std::span<const std::uint8_t> file, int k) {
  return apply_layers(words, file, k);
}
void marked_events_to_layer(std::span<std::int32_t> words, std::span<const std::int32_t> marks, int layer,
                            std::int32_t m, bool merge) {
  marks_to_layer(words, marks, layer, m, merge);
}
void marked_events_to_layer(SparseEventArray<std::int32_t>& words, const SparseEventArray<std::int32_t>& marks,
                            int layer, std::int32_t m, bool merge) {
  marks_to_layer(words, marks, layer, m, merge);
}
void clear_layer(std::span<std::int32_t> words, int layer) { clear_bit(words, layer); }
void clear_layer(SparseEventArray<std::int32_t>& words, int layer) {
  // Clearing a bit changes nothing where nothing was written.
  const std::int32_t bit = 1 << (layer - 1);
  for (std::size_t i = 0; i < words.size(); ++i) {
    // i |= kChunk - 1 lands on the unwritten chunk's last index, so ++i starts the next chunk;
    // this relies on kChunk being 1 << kChunkShift.
    if (!words.chunk(i >> SparseEventArray<std::int32_t>::kChunkShift)) {
      i |= SparseEventArray<std::int32_t>::kChunk - 1;
      continue;
    }
    words[i] = words[i] & ~bit;
  }
}

// ---------------------------------------------------------------- text imports

std::vector<double> read_separated_numbers(std::string_view line) {
  // Numbers must be separated by exactly one character each, and reading stops at the first field
  // that is not a number. "1,2,,3" gives 1, 2, and "1, 2" gives only 1, since from_chars accepts
  // no leading blank.
  std::vector<double> out;
  const char* p = line.data();
  const char* end = line.data() + line.size();
  while (p < end) {
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc{}) break;
    out.push_back(v);
    p = r.ptr;
    if (p < end) ++p;  // exactly one separator character
  }
  return out;
}

std::optional<EthogramFile> parse_ethogram(std::string_view text, std::string* error) {
  const auto lines = split_lines(text);
  if (lines.size() < 17) return fail(error, "it has fewer than the 17 lines of its header and categories"), std::nullopt;
  const std::string_view header = lines[0];
  // Neither separator in the header: the categories are read as comma-separated.
  const char sep = header.find(',') != std::string_view::npos ? ',' : header.find(';') != std::string_view::npos ? ';' : ',';
  EthogramFile f;
  for (int c = 0; c < kBookmarkCategories; ++c) {
    const auto fields = split_fields(lines[static_cast<std::size_t>(c + 1)], sep);
    f.names[static_cast<std::size_t>(c)] = std::string(fields[0]);
    // A category line is name, an unread field, then three colour values; missing ones are 0.
    for (int k = 0; k < 3; ++k)
      f.colours[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] =
          fields.size() > static_cast<std::size_t>(2 + k) ? colour_field(fields[static_cast<std::size_t>(2 + k)]) : 0;
  }
  int row = 0;
  for (std::size_t i = 17; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // A line shorter than 6 characters ends the data.
    if (line.size() < 6) break;
    const auto v = read_separated_numbers(line);
    EthogramLine e;
    // Rows number the data lines from 1; the import's messages cite them.
    e.row = ++row;
    // A first number of 999 or more marks an index line such as "999,100,250,3": events 100 to
    // 250, category 3. Any other line is dated: day, month, year, hour, minute, second, duration,
    // category, fraction of a second and an event width.
    if (!v.empty() && v[0] >= 999) {
      if (v.size() < 4 || !fits_int(v[1]) || !fits_int(v[2]) || !fits_int(v[3])) break;  // an unreadable line ends the file
      e.index_form = true;
      e.start = static_cast<std::int64_t>(v[1]);
      e.stop = static_cast<std::int64_t>(v[2]);
      e.category = static_cast<int>(v[3]);
    } else {
      // Every number must fit an int, including the duration and fraction kept as doubles; the
      // casts truncate, so 10.7 becomes 10.
      if (v.size() < 10 || !std::all_of(v.begin(), v.end(), [](double x) { return fits_int(x); })) break;
      e.day = static_cast<int>(v[0]);
      e.month = static_cast<int>(v[1]);
      e.year = static_cast<int>(v[2]);
      e.hour = static_cast<int>(v[3]);
      e.minute = static_cast<int>(v[4]);
      e.second = static_cast<int>(v[5]);
      e.duration = v[6];
      e.category = static_cast<int>(v[7]);
      e.decimal = v[8];
      e.events_width = static_cast<std::int64_t>(v[9]);
    }
    f.lines.push_back(e);
  }
  return f;
}

namespace {
std::optional<std::string> read_text(const std::filesystem::path& file, std::string* error) {
  // Text files are read whole up to 2^34 bytes, without a leading UTF-8 byte order mark.
  const auto bytes = read_all(file, std::uint64_t{1} << 34, error);
  if (!bytes) return std::nullopt;
  return std::string(platform::without_utf8_bom({reinterpret_cast<const char*>(bytes->data()), bytes->size()}));
}
}  // namespace

std::optional<EthogramFile> read_ethogram(const std::filesystem::path& file, std::string* error) {
  const auto t = read_text(file, error);
  if (!t) return std::nullopt;
  return parse_ethogram(*t, error);
}

std::vector<HeartRateLine> parse_heart_rate(std::string_view text) {
  const auto lines = split_lines(text);
  std::vector<HeartRateLine> out;
  int row = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() < 6) break;
    const auto v = read_separated_numbers(lines[i]);
    if (v.size() < 8 || !std::all_of(v.begin(), v.begin() + 6, [](double x) { return fits_int(x); })) break;
    HeartRateLine h;
    h.row = ++row;
    h.day = static_cast<int>(v[0]);
    h.month = static_cast<int>(v[1]);
    h.year = static_cast<int>(v[2]);
    h.hour = static_cast<int>(v[3]);
    h.minute = static_cast<int>(v[4]);
    h.second = static_cast<int>(v[5]);
    h.rate = v[7];
    out.push_back(h);
  }
  return out;
}

std::optional<std::vector<HeartRateLine>> read_heart_rate(const std::filesystem::path& file, std::string* error) {
  const auto t = read_text(file, error);
  if (!t) return std::nullopt;
  return parse_heart_rate(*t);
}

namespace {

// The split's value of a channel at whole-file event e, or nothing outside the split.
std::optional<std::int32_t> split_value(std::span<const std::int32_t> ch, std::int64_t first, std::int64_t e) {
  // With the split at event 5000, event 5100 is ch[100].
  const std::int64_t i = e - first;
  if (i < 0 || i >= static_cast<std::int64_t>(ch.size())) return std::nullopt;
  return ch[static_cast<std::size_t>(i)];
}

std::string category_message(int c, int row) {
  return "Behaviour category value out of bounds; should be between 1 and 14: " + std::to_string(c) + " at line " +
         std::to_string(row);
}

}  // namespace

EthogramResult ethogram_bookmarks(const EthogramFile& f, const TimeTable& t, const ImportSplit& split,
                                  double sampling_rate, std::int64_t total_events, std::int64_t room) {
  EthogramResult r;
  // The rate truncated to a whole number; a NaN, infinite or out-of-int rate gives 0, so only the
  // hit itself is tried below.
  const int whole_rate = fits_int(sampling_rate) ? std::max(0, static_cast<int>(sampling_rate)) : 0;
  std::optional<std::array<std::int64_t, 4>> previous;
  std::int64_t search = 0;
  for (const EthogramLine& e : f.lines) {
    // Stops once `room` bookmarks are made; the line that stops the import on an error still
    // counts in rows.
    if (static_cast<std::int64_t>(r.bookmarks.size()) >= room) break;
    ++r.rows;
    if (e.category < 1 || e.category > kBookmarkCategories) {
      r.stop_message = category_message(e.category, e.row);
      break;
    }
    if (e.index_form) {
      // Index lines are checked against the whole file, not the split, and are kept unordered and
      // unsearched.
      if (e.start < 0 || e.start >= total_events || e.stop < 0 || e.stop >= total_events) {
        r.stop_message = "Event value (start or stop) out of bounds for the entire file; at line " + std::to_string(e.row);
        break;
      }
      r.bookmarks.push_back({e.start, e.stop, e.category - 1, false});
      ++r.loaded;
      continue;
    }
    const auto key = chrono_key(e.day, e.month, e.year, e.hour, e.minute, e.second);
    // Lines with an event width skip the order check but still become the key the next line is
    // checked against.
    if (e.events_width == 0 && previous && key < *previous) {
      r.stop_message = "You have behaviour ethogram out of chronological order at line " + std::to_string(e.row);
      break;
    }
    previous = key;
    // The search resumes at the previous hit, so matches never move backwards. A line without a
    // match only goes to the console and makes no bookmark.
    const std::int64_t h = t.find(search, table_time(e.day, e.month, e.year, e.hour, e.minute, e.second));
    if (h < 0) {
      r.console.push_back("------------------> No match found at ethogram no. " + std::to_string(e.row));
      continue;
    }
    search = h;
    // Sub-second start: the first event of the split whose milliseconds equal the fraction.
    // Without such an event (or outside the split) the fraction of the second's events is added.
    std::int64_t start = h;
    bool matched = false;
    for (std::int64_t j = 0; j <= whole_rate && !matched; ++j) {
      const auto ms = split_value(split.millisecond, split.first, h + j);
      if (!ms) break;
      // The tolerance lets 250 ms match a fraction of 0.25 despite binary rounding; leaving the
      // split ends the scan.
      if (std::abs(*ms / 1000.0 - e.decimal) < 1e-9) {
        start = h + j;
        matched = true;
      }
    }
    if (!matched && std::isfinite(e.decimal) && e.decimal > 0 && e.decimal < 1) {
      // Events from the hit to the end of its second: with 20 of them, a fraction of 0.5 adds 10.
      const std::int64_t in_second = t.next_change(TIME_SECOND_ROW, h) - h;
      start += static_cast<std::int64_t>(std::trunc(e.decimal * static_cast<double>(in_second)));
    }

    // Without a width or a usable duration, the stop is 1000 events after the hit.
    std::int64_t stop = h + 1000;
    if (e.events_width > 0) {
      stop = start + e.events_width;
    } else if (std::isfinite(e.duration) && e.duration >= 0 && e.duration < 1e9) {
      const double end_decimal = e.decimal + e.duration;
      // One more second is counted when the fractional parts carry past it. Second 10, duration
      // 2.7 and fraction 0.5 give 12 + 1 = 13, with 0.2 left over. The carries then run through
      // minute, hour and day.
      std::int64_t sec = static_cast<std::int64_t>(std::trunc(e.second + e.duration)) +
                         (std::trunc(end_decimal) > std::trunc(e.duration) ? 1 : 0);
      std::int64_t min = e.minute + sec / 60;
      sec %= 60;
      std::int64_t hour = e.hour + min / 60;
      min %= 60;
      std::int64_t day = e.day + hour / 24;
      hour %= 24;
      int month = e.month, year = e.year;
      // Days carry into the next month only for a month in 1 to 12; another month leaves the day
      // as it is.
      while (month >= 1 && month <= 12 && day > days_in_month(month, year)) {
        day -= days_in_month(month, year);
        if (++month > 12) {
          month = 1;
          ++year;
        }
      }
      const std::int64_t found = t.find(h, table_time(static_cast<int>(day), month, year, static_cast<int>(hour),
                                                      static_cast<int>(min), static_cast<int>(sec)));
      if (found >= 0) {
        const double frac = end_decimal - std::trunc(end_decimal);
        // The 0.2 left over at 100 events a second gives found + 19. loaded counts this line only
        // when its end was found; the bookmark is kept either way.
        stop = found + static_cast<std::int64_t>(std::trunc(frac * sampling_rate)) - 1;
        ++r.loaded;
      }
    }
    r.bookmarks.push_back({start, stop, e.category - 1, true});
  }
  return r;
}

HeartRateResult heart_rate_into_split(std::span<const HeartRateLine> lines, const TimeTable& t,
                                      const ImportSplit& split, std::span<std::int32_t> analogue) {
  HeartRateResult r;
  std::optional<std::array<std::int64_t, 4>> previous;
  std::int64_t search = 0;
  for (const HeartRateLine& l : lines) {
    // Written as a negated range so a NaN rate also stops the import.
    if (!(l.rate >= 1 && l.rate <= 500)) {
      r.stop_message = "heartrate value out of bounds; should be between 1 and 500: " + platform::format_shortest(l.rate) +
                       " at line " + std::to_string(l.row);
      break;
    }
    const auto key = chrono_key(l.day, l.month, l.year, l.hour, l.minute, l.second);
    if (previous && key < *previous) {
      r.stop_message = "You have behaviour ethograms out of chronological order at line " + std::to_string(l.row);
      break;
    }
    previous = key;
    const std::int64_t hit = t.find(search, table_time(l.day, l.month, l.year, l.hour, l.minute, l.second));
    if (hit < 0) {
      r.console.push_back("------------------> No match found at heartrate line " + std::to_string(l.row));
      continue;
    }
    search = hit;
    const auto sec = split_value(split.second, split.first, hit);
    // The hit must lie in the split and within the analogue channel; otherwise it only counts in
    // outside_split.
    if (!sec || hit - split.first >= static_cast<std::int64_t>(analogue.size())) {
      ++r.outside_split;
      continue;
    }
    const auto rate = static_cast<std::int32_t>(l.rate);
    // Fills from the hit to the last split event of the same second. A later line for the same
    // second writes over it, and 72.9 is stored as 72.
    for (std::int64_t i = hit - split.first;
         i < static_cast<std::int64_t>(analogue.size()) && i < static_cast<std::int64_t>(split.second.size()) &&
         split.second[static_cast<std::size_t>(i)] == *sec;
         ++i)
      analogue[static_cast<std::size_t>(i)] = rate;
    ++r.points;
  }
  return r;
}

}  // namespace trevant
