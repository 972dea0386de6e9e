// Bookmark files and the whole-file event files, read and written without the application
// object, and the store operations that work on plain bookmark arrays.
//
// All binary numbers are little-endian.
//
//   .bmk   N int32, split size int32, N x (start, stop) int32, N x (enabled, category, order)
//          int32, N x 4 float64 colour (0..1), 14 name-length bytes, the 14 names (one byte per
//          character), 42 category colour bytes (red, green, blue of a ... n).
//   .txt   the .bmk's twin for reading by eye: "BM number\tBM start\tBM stop\tCategory", then one
//          line per bookmark (1-based position, start, stop, category name).
//   .gme   C int32, label count int32, each label as int32 length + bytes, then C value bytes.
//   .gbw   C int32, then C bytes: layers 1-8 of each event.
//   ethogram CSV and heart-rate .hra: text, read only (see the parsers below).
//
// Every count and length read from a file is checked against the file's size and the program's
// limits before anything is allocated; a file that fails a check is refused with a reason and
// nothing of it is kept.
#pragma once

#include "app/data_store.h"
#include "app/dates.h"
#include "app/time_table.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bookmarks/bookmark_store.h"

namespace trevant {

inline constexpr std::int64_t kBmkMaxBookmarks = 50000000;
inline constexpr std::int64_t kBmkRecordBytes = 2 * 4 + 3 * 4 + 4 * 8;  // per bookmark
inline constexpr std::int64_t kBmkTrailerMinBytes = 14 + 42;
inline constexpr int kGmeLabels = 9;
inline constexpr std::int64_t kGmeMaxLabelBytes = 4096;

// Where written bytes go (an output file, a buffer in tests).
using ByteSink = std::function<void(const void* data, std::size_t n)>;

struct BmkFile {
  std::int32_t split_size = 0;
  std::vector<Bookmark> bookmarks;  // start, stop, enabled, category, order, colour
  std::array<std::string, kBookmarkCategories> category_names;
  std::array<std::array<std::int32_t, 3>, kBookmarkCategories> category_colours{};
};

// Writes the .bmk layout. Names longer than 255 bytes keep their first 255 (the length is one
// byte); colours are stored as their low byte.
void write_bmk(const BmkFile& f, const ByteSink& out);
// Reads and checks a .bmk. A file whose count is negative, or 0 with a split size, is an empty
// store (nothing to keep); a header of zeros is refused.
std::optional<BmkFile> read_bmk(const std::filesystem::path& file, std::string* error);
std::optional<BmkFile> parse_bmk(std::span<const std::uint8_t> bytes, std::string* error);

// The twin text file.
void write_bmk_text(std::span<const Bookmark> items, const std::array<std::string, kBookmarkCategories>& names,
                    const ByteSink& out);

// Keeps the bookmarks that lie wholly inside one split window of a file of `total` events in
// splits of `per_split` events: windows [w, min(w + E, T - 1)] for w = 0, E, 2E, ... and
// w = E/2, 3E/2, ... below T. Returns the number dropped. O(1) per bookmark.
std::int64_t keep_bookmarks_inside_split_windows(std::vector<Bookmark>& items, std::int64_t per_split,
                                                 std::int64_t total);

// ---- store operations on plain arrays ----

// Merges neighbours of one category whose gap start(next) - stop(this) is at most `gap`, in
// start order, until no neighbours merge. The merged bookmark keeps the first one's attributes
// and the larger stop. Sorts once: O(n log n). Orders become positions.
void merge_bookmarks_within(std::vector<Bookmark>& items, std::int64_t gap);

// Removes bookmarks whose length stop - start + 1 is below `size` (nothing when size <= 0).
std::int64_t delete_bookmarks_shorter_than(std::vector<Bookmark>& items, std::int64_t size);
// Removes positions first ... last (1-based, inclusive; held to the store); with `category`
// only those of that category. Returns how many went.
std::int64_t delete_bookmarks_in_range(std::vector<Bookmark>& items, std::int64_t first, std::int64_t last,
                                       std::optional<int> category = std::nullopt);

// Periods of `minutes` whole minutes in the per-event minute values, scanned from `from`: the
// first change of minute starts a period, every `minutes`-th change after that closes it (at
// the event before the change). The part before the first change and an unfinished last period
// give nothing. Whole-file events, inclusive.
std::vector<EventSpan> minute_periods(std::span<const std::int32_t> minute_of_event, std::int64_t from, int minutes);
// The same periods over the time table's minute row, found from the runs without reading every
// event.
std::vector<EventSpan> minute_periods(const TimeTable& times, std::int64_t from, int minutes);

// ---- whole-file event files ----

struct GmeFile {
  std::vector<std::string> labels;   // at most 9
  std::vector<std::uint8_t> values;  // C
};
void write_gme(std::span<const std::string> labels, std::span<const std::int32_t> values, const ByteSink& out);
void write_gme(std::span<const std::string> labels, const SparseEventArray<std::int32_t>& values, const ByteSink& out);
std::optional<GmeFile> read_gme(const std::filesystem::path& file, std::string* error);
std::optional<GmeFile> parse_gme(std::span<const std::uint8_t> bytes, std::string* error);

// Yes: an incoming value above 0 replaces the existing one; No: it fills only unmarked events.
// Events beyond the file's values keep theirs.
void merge_marked_events(std::span<std::int32_t> existing, std::span<const std::uint8_t> incoming, bool overwrite);
void merge_marked_events(SparseEventArray<std::int32_t>& existing, std::span<const std::uint8_t> incoming,
                         bool overwrite);

void write_gbw(std::span<const std::int32_t> words, const ByteSink& out);
void write_gbw(const SparseEventArray<std::int32_t>& words, const ByteSink& out);
std::optional<std::vector<std::uint8_t>> read_gbw(const std::filesystem::path& file, std::string* error);
std::optional<std::vector<std::uint8_t>> parse_gbw(std::span<const std::uint8_t> bytes, std::string* error);
// True when any word holds one of layers 9-16 (which a .gbw cannot keep).
bool has_upper_layers(std::span<const std::int32_t> words);
bool has_upper_layers(const SparseEventArray<std::int32_t>& words);
// The file's layers into the words: with k = 0 each covered word becomes the file's byte; with
// k > 0 layers 1 ... k come from the file and layers k + 1 ... 16 are kept. Returns the upper
// mask used.
std::int32_t apply_bitwise_layers(std::span<std::int32_t> words, std::span<const std::uint8_t> file, int k);
std::int32_t apply_bitwise_layers(SparseEventArray<std::int32_t>& words, std::span<const std::uint8_t> file, int k);
// Layer L (1-16) to 1 where the marked event equals m; elsewhere 0, or kept with `merge`.
void marked_events_to_layer(std::span<std::int32_t> words, std::span<const std::int32_t> marks, int layer,
                            std::int32_t m, bool merge);
void marked_events_to_layer(SparseEventArray<std::int32_t>& words, const SparseEventArray<std::int32_t>& marks,
                            int layer, std::int32_t m, bool merge);
void clear_layer(std::span<std::int32_t> words, int layer);
void clear_layer(SparseEventArray<std::int32_t>& words, int layer);

// ---- text imports ----

// Numbers of a behaviour or heart-rate line: read one after another, exactly one separator
// character skipped between them, whatever it is. Parsing stops at the first field that is not
// a number.
std::vector<double> read_separated_numbers(std::string_view line);

struct EthogramLine {
  int row = 0;  // 1-based behaviour line
  bool index_form = false;
  // Timed form.
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  double duration = 0;
  double decimal = 0;
  std::int64_t events_width = 0;
  // Index form.
  std::int64_t start = 0, stop = 0;
  int category = 0;  // 1 to 14 in a sound line
};

struct EthogramFile {
  std::array<std::string, kBookmarkCategories> names;
  std::array<std::array<std::int32_t, 3>, kBookmarkCategories> colours{};
  std::vector<EthogramLine> lines;
};

// Reads the header, the 14 category lines and the behaviour lines (up to the first line shorter
// than 6 characters). Only a missing header block refuses the file.
std::optional<EthogramFile> parse_ethogram(std::string_view text, std::string* error);
std::optional<EthogramFile> read_ethogram(const std::filesystem::path& file, std::string* error);

struct HeartRateLine {
  int row = 0;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  double rate = 0;
};
std::vector<HeartRateLine> parse_heart_rate(std::string_view text);
std::optional<std::vector<HeartRateLine>> read_heart_rate(const std::filesystem::path& file, std::string* error);


// The loaded split as the imports see it: its first whole-file event and its channels.
struct ImportSplit {
  std::int64_t first = 0;
  std::span<const std::int32_t> millisecond;  // CH_MILLISECOND
  std::span<const std::int32_t> second;       // CH_SECOND
};

struct EthogramResult {
  struct Made {
    std::int64_t start = 0, stop = 0;
    int category = 0;  // 0-13
    bool imported = false;  // timed form: colour 1.0, order = position
  };
  std::vector<Made> bookmarks;
  std::int64_t loaded = 0;
  std::int64_t rows = 0;
  std::optional<std::string> stop_message;  // the message that ended the import
  std::vector<std::string> console;
};

// Turns the behaviour lines into bookmarks of whole-file events, at most `room` of them.
// `sampling_rate` is the real rate; the sub-second refinement reads the split's milliseconds at
// the event's place in the split when it lies there, else keeps the whole second.
EthogramResult ethogram_bookmarks(const EthogramFile& f, const TimeTable& t, const ImportSplit& split,
                                  double sampling_rate, std::int64_t total_events, std::int64_t room);

struct HeartRateResult {
  std::int64_t points = 0;         // lines whose rate was written into the split
  std::int64_t outside_split = 0;  // lines found in the file but outside the loaded split
  std::optional<std::string> stop_message;
  std::vector<std::string> console;
};
// Writes each line's rate into `analogue` (the loaded split's CH_ANALOGUE, cleared by the
// caller) over the whole second of the event found.
HeartRateResult heart_rate_into_split(std::span<const HeartRateLine> lines, const TimeTable& t,
                                      const ImportSplit& split, std::span<std::int32_t> analogue);

}  // namespace trevant
