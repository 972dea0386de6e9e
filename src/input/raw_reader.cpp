/*
 * Reads the program's .raw recordings: a two-letter magic starting with 'R', then a header whose
 * layout depends on the magic. After it comes one int32 block per channel of the magic's channel
 * list, or, for bookmark files (RM, RF), a bookmark section followed by runs of blocks, one run
 * per bookmark. parse_header checks each count against the bytes left before anything is sized.
 * read_raw_header, read_raw_file and read_raw_window build on it to read the header, the whole
 * file or a window of events. The rest copies the result into the app's DataStore channels, raw
 * file state, time table and bookmarks, and install_raw_reader wires this into the load's analyse
 * branch and "decode_split" step.
 */
#include "input/raw_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>

#include "analysis/analysis_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "input/bounded_reader.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"

namespace trevant {
namespace {

using Reader = BoundedReader;

// Stores the message only when a string was given and always returns false. Callers can return it
// directly, or with the comma operator return nullopt after it.
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

const std::vector<int>& rs_channels() {
  // Channel numbers in the order their blocks lie in the file: block i holds channel v[i]. This
  // list has 18 entries.
  static const std::vector<int> v{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 58, 59, 38, 39};
  return v;
}
const std::vector<int>& fly_channels() {
  // The RS list with channels 90 to 95 inserted after 12.
  static const std::vector<int> v{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 90, 91, 92, 93, 94, 95, 17, 58, 59, 38, 39};
  return v;
}
const std::vector<int>& ru_channels() {
  // The order matters here as in the other lists, since block positions follow it.
  static const std::vector<int> v{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                  16, 17, 58, 59, 38, 39, 9,  111, 28, 32};
  return v;
}

// A name of length L (int32) and its bytes, at most kRawMaxNameBytes.
bool read_name(Reader& r, std::string& name, std::string* error) {
  std::int32_t len = 0;
  if (!r.i32(len)) return fail(error, "the file ends inside its header");
  // A negative or oversized length fails before the string is sized, so a damaged length cannot
  // ask for a huge allocation.
  if (len < 0 || static_cast<std::size_t>(len) > kRawMaxNameBytes)
    return fail(error, "a file name length of " + std::to_string(len) + " bytes is not possible");
  name.assign(static_cast<std::size_t>(len), '\0');
  if (!r.bytes(name.data(), name.size())) return fail(error, "the file ends inside a file name");
  return true;
}

bool read_section(Reader& r, RawHeader& h, RawBookmarkSection& s, std::string* error) {
  for (int c = 0; c < kRawCategories; ++c) {
    std::string& name = s.category_names[static_cast<std::size_t>(c)];
    // Each name is read byte by byte up to a ',' that is consumed and not stored; "," alone gives
    // an empty name.
    for (;;) {
      char ch;
      if (!r.bytes(&ch, 1)) return fail(error, "the file ends inside the category names");
      if (ch == ',') break;
      // The cap makes a file without commas fail instead of growing the name without end.
      if (name.size() >= kRawMaxCategoryNameBytes) return fail(error, "a category name is too long");
      name.push_back(ch);
    }
  }
  // parse_header has already held h.bookmarks within 0..kRawMaxBookmarks.
  const std::uint64_t B = static_cast<std::uint64_t>(h.bookmarks);
  // The count is checked against the bytes left, less a fixed reserve, before flags and colours
  // are resized, so a count the file cannot hold fails without allocating. The min keeps the
  // subtraction from wrapping when few bytes are left.
  if (B > (r.left() - std::min<std::uint64_t>(r.left(), 42)) / 44)
    return fail(error, "the file is too short for its " + std::to_string(B) + " bookmarks");
  s.flags.resize(B);
  for (auto& f : s.flags) {
    if (!r.i32(f.enabled) || !r.i32(f.category) || !r.i32(f.order)) return fail(error, "the bookmark flags are cut short");
    // Only categories 0..kRawCategories-1 are accepted.
    if (f.category < 0 || f.category >= kRawCategories)
      return fail(error, "a bookmark category of " + std::to_string(f.category) + " is not possible");
  }
  s.colours.resize(B);
  for (auto& c : s.colours)
    for (double& v : c) {
      if (!r.f64(v)) return fail(error, "the bookmark colours are cut short");
      // NaN and infinity are refused; finite values are clamped, so 1.7 becomes 1.0 and -0.2
      // becomes 0.0.
      if (!std::isfinite(v)) return fail(error, "a bookmark colour is not a number");
      v = std::clamp(v, 0.0, 1.0);
    }
  for (auto& c : s.category_colours)
    if (!r.bytes(c.data(), 3)) return fail(error, "the category colours are cut short");
  return true;
}

// Walks the per-bookmark blocks: each S must fit the file and the event count.
bool walk_bookmark_blocks(Reader& r, const RawHeader& h, RawBookmarkSection& s, std::string* error) {
  // Each event of a bookmark takes 4 bytes in every channel's run.
  const std::uint64_t channels = raw_block_channels(h.magic).size();
  std::int64_t total = 0;
  s.event_counts.resize(static_cast<std::size_t>(h.bookmarks));
  for (auto& S : s.event_counts) {
    std::int32_t n = 0;
    if (!r.i32(n)) return fail(error, "the bookmark blocks are cut short");
    if (n < 0) return fail(error, "a bookmark of " + std::to_string(n) + " events is not possible");
    // n is bounded by the bytes left divided by 4 and by the channel count before it is
    // multiplied, so n*4*channels cannot pass the end. With 18 channels and 7200 bytes left, at
    // most 100 events fit.
    if (static_cast<std::uint64_t>(n) > r.left() / 4 / channels)
      return fail(error, "the file is too short for its bookmark blocks");
    total += n;
    // The running total may never pass the header's count, and at the end it must equal it.
    if (total > h.events) return fail(error, "the bookmarks hold more events than the file's count");
    S = n;
    // Only skips the values; read_raw_file seeks back and reads them once the walk has passed.
    if (!r.seek(r.pos() + static_cast<std::uint64_t>(n) * 4 * channels))
      return fail(error, "the bookmark blocks are cut short");
  }
  if (total != h.events) return fail(error, "the bookmarks hold fewer events than the file's count");
  return true;
}

bool parse_header(Reader& r, RawHeader& h, std::string* error) {
  if (!r.open()) return fail(error, "the file cannot be opened");
  h.file_size = r.size();
  char m[2];
  if (!r.bytes(m, 2)) return fail(error, "the file is too short to hold a magic");
  // Only the two magic bytes are examined; no terminator is needed.
  const auto magic = raw_magic_from_text(m);
  if (!magic) return fail(error, "the file does not start with a known magic");
  h.magic = *magic;
  std::int32_t a = 0, b = 0;
  // The meaning of this first field depends on the magic.
  if (!r.i32(a)) return fail(error, "the file ends inside its header");
  switch (h.magic) {
    case RawMagic::RS:
    case RawMagic::RU:
      h.events = a;
      break;
    case RawMagic::RV:
    case RawMagic::RG:
      h.events = a;
      if (!read_name(r, h.source_name, error)) return false;
      break;
    case RawMagic::RW: {
      // The first field less kRawMergedCountBias, taken in 64 bits so the subtraction cannot
      // overflow int32.
      h.events = static_cast<std::int64_t>(a) - kRawMergedCountBias;
      if (!r.i32(b)) return fail(error, "the file ends inside its header");
      // Each listed file takes at least 8 bytes (its name length and its event count), so b <=
      // left/8 bounds the resize.
      if (b < 0 || static_cast<std::uint64_t>(b) > r.left() / 8)
        return fail(error, "a file count of " + std::to_string(b) + " is not possible");
      h.files.resize(static_cast<std::size_t>(b));
      std::int64_t sum = 0;
      for (auto& f : h.files) {
        if (!read_name(r, f.name, error)) return false;
        std::int32_t ev = 0;
        if (!r.i32(ev)) return fail(error, "the file list is cut short");
        if (ev < 0) return fail(error, "a source file of " + std::to_string(ev) + " events is not possible");
        f.events = ev;
        sum += ev;
      }
      // Skipped for a negative count, which fails just below anyway.
      if (h.events >= 0 && sum > h.events) return fail(error, "the listed files hold more events than the file");
      break;
    }
    case RawMagic::RM:
    case RawMagic::RF:
      if (!r.i32(b)) return fail(error, "the file ends inside its header");
      // For RM and RF the first field is the bookmark count and the second the event count.
      h.bookmarks = a;
      h.events = b;
      if (a < 0 || a > kRawMaxBookmarks)
        return fail(error, "a bookmark count of " + std::to_string(a) + " is not possible");
      break;
  }
  // Catches negative counts of every magic, including an RW field below the bias.
  if (h.events < 0) return fail(error, "an event count of " + std::to_string(h.events) + " is not possible");
  // Where the first block starts; read_raw_window offsets every block from here.
  h.data_offset = r.pos();
  if (!raw_has_bookmarks(h.magic)) {
    // For example RS with 1000 events needs 1000*4*18 = 72000 bytes.
    const std::uint64_t need = static_cast<std::uint64_t>(h.events) * 4 * raw_block_channels(h.magic).size();
    if (need > r.left())
      return fail(error, "the file holds fewer values than its " + std::to_string(h.events) + " events need");
    // Bytes past the blocks are counted, not refused; for bookmark files read_raw_header counts
    // them after the walk.
    h.trailing_bytes = r.left() - need;
  }
  return true;
}

}  // namespace

const char* raw_magic_text(RawMagic m) {
  switch (m) {
    case RawMagic::RS: return "RS";
    case RawMagic::RV: return "RV";
    case RawMagic::RW: return "RW";
    case RawMagic::RG: return "RG";
    case RawMagic::RU: return "RU";
    case RawMagic::RM: return "RM";
    case RawMagic::RF: return "RF";
  }
  // Reached only by a value outside the enum's cases.
  return "";
}

std::optional<RawMagic> raw_magic_from_text(const char t[2]) {
  if (t[0] != 'R') return std::nullopt;
  switch (t[1]) {
    case 'S': return RawMagic::RS;
    case 'V': return RawMagic::RV;
    case 'W': return RawMagic::RW;
    case 'G': return RawMagic::RG;
    case 'U': return RawMagic::RU;
    case 'M': return RawMagic::RM;
    case 'F': return RawMagic::RF;
    default: return std::nullopt;
  }
}

// This numbering differs from the enum's order; it is what raw_files.raw_type holds.
int raw_type(RawMagic m) {
  switch (m) {
    case RawMagic::RS: return 0;
    case RawMagic::RM: return 1;
    case RawMagic::RF: return 2;
    case RawMagic::RG: return 3;
    case RawMagic::RU: return 4;
    case RawMagic::RV: return 5;
    case RawMagic::RW: return 6;
  }
  return 0;
}

bool raw_fly_wire(RawMagic m) { return m == RawMagic::RG || m == RawMagic::RF; }
bool raw_has_bookmarks(RawMagic m) { return m == RawMagic::RM || m == RawMagic::RF; }

const std::vector<int>& raw_block_channels(RawMagic m) {
  if (raw_fly_wire(m)) return fly_channels();
  if (m == RawMagic::RU) return ru_channels();
  return rs_channels();
}

const std::vector<std::int32_t>* RawData::block(int channel) const {
  // Linear search in channel order; a channel outside the file's list gives nullptr.
  for (std::size_t i = 0; i < channels.size(); ++i)
    if (channels[i] == channel) return &blocks[i];
  return nullptr;
}

std::optional<RawHeader> read_raw_header(const std::filesystem::path& file, std::string* error) {
  Reader r(file);
  RawHeader h;
  if (!parse_header(r, h, error)) return std::nullopt;
  if (raw_has_bookmarks(h.magic)) {
    RawBookmarkSection s;
    // The blocks are walked without being read, so the whole bookmark layout is checked and the
    // trailing bytes are known.
    if (!read_section(r, h, s, error) || !walk_bookmark_blocks(r, h, s, error)) return std::nullopt;
    h.trailing_bytes = r.left();
  }
  return h;
}

std::optional<RawData> read_raw_file(const std::filesystem::path& file, std::string* error) {
  Reader r(file);
  RawData d;
  if (!parse_header(r, d.header, error)) return std::nullopt;
  const RawHeader& h = d.header;
  d.channels = raw_block_channels(h.magic);
  d.events = h.events;
  try {
    if (!raw_has_bookmarks(h.magic)) {
      // For files without bookmarks parse_header already proved that the bytes exist; a failed
      // allocation lands in the catch below.
      d.blocks.assign(d.channels.size(), std::vector<std::int32_t>(static_cast<std::size_t>(h.events)));
      for (auto& b : d.blocks)
        if (!r.i32s(b.data(), b.size())) return fail(error, "the file's blocks are cut short"), std::nullopt;
      return d;
    }
    RawBookmarkSection s;
    if (!read_section(r, d.header, s, error)) return std::nullopt;
    // Remembered so the values can be read after the walk.
    const std::uint64_t blocks_at = r.pos();
    if (!walk_bookmark_blocks(r, d.header, s, error)) return std::nullopt;
    // The walk proved that the file holds every block: now the memory can be had.
    d.blocks.assign(d.channels.size(), std::vector<std::int32_t>(static_cast<std::size_t>(h.events)));
    r.seek(blocks_at);
    std::int64_t e = 0;
    for (const std::int64_t S : s.event_counts) {
      std::int32_t n;
      // Steps past the run's count, which event_counts already holds.
      r.i32(n);
      for (auto& b : d.blocks)
        if (!r.i32s(b.data() + e, static_cast<std::size_t>(S))) return fail(error, "the bookmark blocks are cut short"), std::nullopt;
      e += S;
    }
    d.bookmarks = std::move(s);
  } catch (const std::bad_alloc&) {
    fail(error, "there is not enough memory for its " + std::to_string(h.events) + " events");
    return std::nullopt;
  }
  return d;
}

std::optional<RawData> read_raw_window(const std::filesystem::path& file, std::int64_t first, std::int64_t count,
                                       bool whole_time, std::string* error) {
  Reader r(file);
  RawData d;
  if (!parse_header(r, d.header, error)) return std::nullopt;
  const RawHeader& h = d.header;
  // Windows rely on fixed block offsets, which bookmark files do not have.
  if (raw_has_bookmarks(h.magic)) return fail(error, "bookmark files are read whole"), std::nullopt;
  // With 1000 events: first 900 and count 300 give count 100; first 1200 gives first 1000 and
  // count 0.
  first = std::clamp<std::int64_t>(first, 0, h.events);
  count = std::clamp<std::int64_t>(count, 0, h.events - first);
  d.first_event = first;
  d.events = count;
  d.channels = raw_block_channels(h.magic);
  const std::uint64_t block_bytes = static_cast<std::uint64_t>(h.events) * 4;
  try {
    d.blocks.assign(d.channels.size(), std::vector<std::int32_t>(static_cast<std::size_t>(count)));
    for (std::size_t k = 0; k < d.channels.size(); ++k) {
      // Block k starts k*events*4 bytes past data_offset; the window starts first*4 bytes into it.
      const std::uint64_t at = h.data_offset + k * block_bytes;
      if (!r.seek(at + static_cast<std::uint64_t>(first) * 4) || !r.i32s(d.blocks[k].data(), d.blocks[k].size()))
        return fail(error, "the file's blocks are cut short"), std::nullopt;
      // The time channels are also read in full, so the time table can cover the whole file and
      // not just the window.
      if (whole_time) {
        const int c = d.channels[k];
        if (c == CH_SECOND || c == CH_MINUTE || c == CH_HOUR || c == CH_DAY || c == CH_MONTH || c == CH_YEAR) {
          d.whole_channels.push_back(c);
          d.whole_blocks.emplace_back(static_cast<std::size_t>(h.events));
          if (!r.seek(at) || !r.i32s(d.whole_blocks.back().data(), d.whole_blocks.back().size()))
            return fail(error, "the file's blocks are cut short"), std::nullopt;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    fail(error, "there is not enough memory for its window");
    return std::nullopt;
  }
  return d;
}

std::int64_t raw_window_start(std::int64_t s, std::int64_t per) {
  if (s < 0 || per < 1) return 0;
  // Odd split indices start half a split later. With per 1000: s 0 gives 0, s 1 gives 500, s 2
  // gives 1000, s 3 gives 1500.
  const std::int64_t half = s % 2 == 1 ? per / 2 : 0;
  // A start past any file's end, rather than an overflow, for a split index beyond all reason.
  if (s / 2 > (std::numeric_limits<std::int64_t>::max() - half) / per) return std::numeric_limits<std::int64_t>::max();
  return per * (s / 2) + half;
}

// ---- the application object ----

namespace {

void refuse(App& app, const std::string& why) {
  // The same text goes to the console and to a dialog.
  app.console.write_line(std::string(kRawRefusedPrefix) + why);
  app.dialogs.message(std::string(kRawRefusedPrefix) + why);
}

// Copies of the raw acceleration and magnetometer, the time of day, and the time table rows.
void finish_split(App& app, std::int64_t n) {
  DataStore& st = app.store;
  for (int k = 0; k < 3; ++k) {
    // The raw channels receive the first n values of each axis as loaded.
    auto a = st.channel(CH_ACC_X + k), ar = st.channel(CH_ACC_RAW_X + k);
    auto m = st.channel(CH_MAG_X + k), mr = st.channel(CH_MAG_RAW_X + k);
    std::copy_n(a.begin(), n, ar.begin());
    std::copy_n(m.begin(), n, mr.begin());
  }
  auto h = st.channel(CH_HOUR), mi = st.channel(CH_MINUTE), s = st.channel(CH_SECOND), t = st.channel(CH_TIME_OF_DAY);
  // A damaged file can hold any int32 in its time channels: the sum is taken in 64 bits and
  // wraps into the channel rather than overflowing.
  for (std::int64_t i = 0; i < n; ++i)
    t[i] = static_cast<std::int32_t>((std::int64_t{h[i]} * 60 + mi[i]) * 60 + s[i]);
}

// The time table of the whole file (`max_number_of_events` = the file's events), which the
// load's time transfer copies back into the split's time channels. Row r takes `row_of(r)`.
bool fill_time_table(App& app, std::int64_t total, const std::function<const std::int32_t*(int channel, std::int64_t& n)>& row_of) {
  // Row r reads kChannels[r], in the order of TableTime's fields.
  static constexpr int kChannels[kTimeRows] = {CH_DAY, CH_HOUR, CH_MINUTE, CH_SECOND, CH_MONTH, CH_YEAR};
  const std::int32_t* rows[kTimeRows];
  std::int64_t lengths[kTimeRows];
  for (int r = 0; r < kTimeRows; ++r) {
    lengths[r] = 0;
    rows[r] = row_of(kChannels[r], lengths[r]);
    // A missing row gets length 0, so every read of it falls back to 0.
    if (!rows[r]) lengths[r] = 0;
  }
  // A row the file does not fill reads 0.
  const auto time_of = [&](std::int64_t i) {
    const auto v = [&](int r) { return i < lengths[r] ? rows[r][i] : 0; };
    return TableTime{v(0), v(1), v(2), v(3), v(4), v(5)};
  };
  return make_day_counter_info(app.store, total, time_of, app.arrays, app.dialogs, app.console);
}

}  // namespace

bool analyse_raw_header(App& app) {
  app.trace("analyse_raw_header");
  InputState& io = app.io;
  std::string why;
  // Only the header, and for bookmark files the walk, is read; no block is loaded here.
  const auto h = read_raw_header(io.textBox2.text(), &why);
  if (!h) {
    refuse(app, why);
    return false;
  }
  // Trailing bytes are reported on the console but do not refuse the file.
  if (h->trailing_bytes > 0)
    app.console.write_line(std::string(kRawTrailingPrefix) + std::to_string(h->trailing_bytes) +
                           " bytes after the " + std::to_string(h->events) +
                           " events its header describes; only those events are loaded");
  // textBox4 takes the header's event count.
  io.textBox4.set_text(std::to_string(h->events));
  io.fly_wire_loaded = raw_fly_wire(h->magic);
  // A merged file switches the load to partial mode.
  if (h->magic == RawMagic::RW) {
    io.rawpartial = true;
    io.raw = false;
  }
  io.raw_files.raw_type = raw_type(h->magic);
  io.finger_set_frequency_groupbox.set_visible(true);
  return true;
}

bool load_raw_data_into_array(App& app) {
  app.trace("load_raw_data_into_array");
  DataStore& st = app.store;
  std::string why;
  // Checked before the file is read, so a missing split does not cost a full read.
  if (!st.split_ready()) {
    refuse(app, "no split is allocated to hold it");
    return false;
  }
  auto d = read_raw_file(app.io.textBox2.text(), &why);
  if (!d) {
    refuse(app, why);
    return false;
  }
  const RawMagic magic = d->header.magic;
  // Read whole only to learn the magic; the data read here is dropped.
  if (magic == RawMagic::RW) {
    // A merged file loaded whole is its first window.
    return load_raw_data_into_array_partial_initial(app, 0);
  }
  // For example a file of 5000 events into a split of 3000 copies 3000.
  const std::int64_t n = std::min(d->events, st.target_events);
  if (n < d->events)
    app.console.write_line("The split holds " + std::to_string(n) + " of the file's " + std::to_string(d->events) +
                           " events");
  for (std::size_t k = 0; k < d->channels.size(); ++k) {
    const int c = d->channels[k];
    std::copy_n(d->blocks[k].begin(), n, st.channel(c).begin());
    // Each fly acceleration value is also copied into channel c + 6.
    if (c >= CH_FLY1_ACC_X && c <= CH_FLY2_ACC_Z) std::copy_n(d->blocks[k].begin(), n, st.channel(c + 6).begin());
  }
  InputState& io = app.io;
  io.fly_wire_loaded = raw_fly_wire(magic);
  RawFileState& rf = io.raw_files;
  rf.raw_type = raw_type(magic);
  rf.merged_raw_file_filename_strings.clear();
  rf.merged_raw_file_sizes.clear();
  // One zero per loaded event.
  rf.raw_ident_array.assign(static_cast<std::size_t>(n), 0);
  if (magic == RawMagic::RV || magic == RawMagic::RG) {
    rf.merged_raw_file_filename_strings.push_back(d->header.source_name);
    rf.merged_raw_file_sizes.push_back(static_cast<std::int32_t>(n));
    // For RV and RG the single source name covers all n events; only RV shows it.
    rf.disp_raw_ident = magic == RawMagic::RV;
  }
  // Asked on each RU load; "No" sets undersampled_raw.
  if (magic == RawMagic::RU) app.analysis.undersampled_raw = !app.dialogs.yes_no(kRawUndersampledQuestion, kRawUndersampledCaption);
  finish_split(app, n);
  fill_time_table(app, n, [&](int c, std::int64_t& len) {
    len = n;
    return st.channel(c).data();
  });
  if (d->bookmarks) {
    BookmarkState& bm = app.bookmarks;
    const RawBookmarkSection& s = *d->bookmarks;
    // Only as many names as the UI has category boxes are shown.
    for (int c = 0; c < kRawCategories && c < static_cast<int>(bm.bm_categ.size()); ++c)
      bm.bm_categ[static_cast<std::size_t>(c)]->set_text(s.category_names[static_cast<std::size_t>(c)]);
    for (int c = 0; c < kRawCategories; ++c)
      for (int k = 0; k < 3; ++k) bm.bookmark_categ_colour_array[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] = s.category_colours[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
    std::vector<Bookmark> items;
    items.reserve(s.flags.size());
    std::int64_t e = 0;
    for (std::size_t b = 0; b < s.flags.size(); ++b) {
      Bookmark bk;
      // Bookmarks lie end to end. Counts 3, 0, 5 give starts 0, 3, 3 and stops 2, 3, 7; an empty
      // bookmark still spans one event.
      bk.start = static_cast<std::int32_t>(e);
      bk.stop = static_cast<std::int32_t>(e + std::max<std::int64_t>(s.event_counts[b], 1) - 1);
      bk.enabled = s.flags[b].enabled;
      bk.category = s.flags[b].category;
      // The order is the bookmark's position in the file, not its stored order flag.
      bk.order = static_cast<std::int32_t>(b);
      bk.colour = s.colours[b];
      items.push_back(bk);
      e += s.event_counts[b];
    }
    bm.store.items = std::move(items);
    bm.number_of_bookmarks_tb.set_text(std::to_string(s.flags.size()));
    bm.bookmark_export_start.set_text("1");
    bm.bookmark_export_stop.set_text(std::to_string(s.flags.size()));
    // Listeners are told only when one is set.
    if (bm.store_replaced) bm.store_replaced(app);
  }
  return true;
}

bool load_raw_data_into_array_partial_initial(App& app, std::int64_t split_index) {
  app.trace("load_raw_data_into_array_partial_initial");
  DataStore& st = app.store;
  if (!st.split_ready()) {
    refuse(app, "no split is allocated to hold it");
    return false;
  }
  std::string why;
  const auto h = read_raw_header(app.io.textBox2.text(), &why);
  if (!h) {
    refuse(app, why);
    return false;
  }
  // Bookmark files have no fixed block offsets, so they always load whole.
  if (raw_has_bookmarks(h->magic)) return load_raw_data_into_array(app);
  // The window starts where the split does; the split's length may be cut at the file's end.
  const std::int64_t per = st.events_per_file > 0 ? st.events_per_file : st.target_events;
  const std::int64_t start = raw_window_start(split_index, per);
  // The count asked for is the split's length; read_raw_window cuts it at the file's end.
  auto d = read_raw_window(app.io.textBox2.text(), start, st.target_events, true, &why);
  if (!d) {
    refuse(app, why);
    return false;
  }
  const std::int64_t n = d->events;
  for (std::size_t k = 0; k < d->channels.size(); ++k) {
    const int c = d->channels[k];
    auto ch = st.channel(c);
    std::copy_n(d->blocks[k].begin(), n, ch.begin());
    // A window shorter than the split leaves the rest of the channel at 0.
    std::fill(ch.begin() + n, ch.end(), 0);
    if (c >= CH_FLY1_ACC_X && c <= CH_FLY2_ACC_Z) std::copy_n(d->blocks[k].begin(), n, st.channel(c + 6).begin());
  }
  InputState& io = app.io;
  io.fly_wire_loaded = raw_fly_wire(h->magic);
  RawFileState& rf = io.raw_files;
  rf.raw_type = raw_type(h->magic);
  rf.merged_raw_file_filename_strings.clear();
  rf.merged_raw_file_sizes.clear();
  // Unlike the whole load, the ident array here spans the whole file.
  rf.raw_ident_array.assign(static_cast<std::size_t>(h->events), 0);
  std::int64_t at = 0;
  for (std::size_t f = 0; f < h->files.size(); ++f) {
    rf.merged_raw_file_filename_strings.push_back(h->files[f].name);
    rf.merged_raw_file_sizes.push_back(static_cast<std::int32_t>(h->files[f].events));
    app.console.write_line("Listing " + std::to_string(f) + " --> " + h->files[f].name + " --> " +
                           std::to_string(h->files[f].events));
    // Files of 300 and 200 events mark events 0–299 with 0 and 300–499 with 1; the min stops
    // marking at the file's event count.
    const std::int64_t end = std::min(h->events, at + h->files[f].events);
    std::fill(rf.raw_ident_array.begin() + at, rf.raw_ident_array.begin() + end, static_cast<std::int32_t>(f));
    at = end;
  }
  rf.disp_raw_ident = !h->files.empty();
  // The time table of the whole file.
  fill_time_table(app, h->events, [&](int c, std::int64_t& len) -> const std::int32_t* {
    for (std::size_t k = 0; k < d->whole_channels.size(); ++k)
      if (d->whole_channels[k] == c) {
        len = static_cast<std::int64_t>(d->whole_blocks[k].size());
        return d->whole_blocks[k].data();
      }
    return nullptr;
  });
  // Here finish_split runs after the time table, on the n events of the window.
  finish_split(app, n);
  return true;
}

void install_raw_reader(App& app) {
  // Both branches check the header alone and report Analysed or Failed.
  auto branch = [](App& a) { return analyse_raw_header(a) ? AnalysisOutcome::Analysed : AnalysisOutcome::Failed; };
  app.io.branches.raw = branch;
  app.io.branches.rawpartial = branch;
  // The load's decoding step for .raw files: the whole file, or the window of the split.
  if (LoopStep* s = find_step(app.mainloop.load_sequence, "decode_split"); s && !s->run) {
    s->run = [](App& a) {
      // selecting_data_split_value counts from 1; 1 gives split 0, and 0 or less also gives split
      // 0.
      if (a.io.rawpartial) load_raw_data_into_array_partial_initial(a, std::max<std::int64_t>(0, a.io.selecting_data_split_value - 1));
      else load_raw_data_into_array(a);
    };
    s->when = [](const App& a) { return a.io.raw || a.io.rawpartial; };
  }
}

}  // namespace trevant
