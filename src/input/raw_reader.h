// The program's own binary channel files (.raw): a two-letter magic, a small header, then one
// block of little-endian int32 values per channel, channel after channel.
//
//   magic  header after the magic                               blocks                         raw_type
//   "RS"   N                                                    0-12, 17, 58, 59, 38, 39        0
//   "RV"   N, name length L, L name bytes                       as "RS"                         5
//   "RG"   as "RV"                                              0-12, 90-95, 17, 58, 59, 38, 39 3
//   "RW"   N + 262,143, file count F, F x (L, name, events)     as "RS"                         6
//   "RU"   N                                                    0-16, 17, 58, 59, 38, 39, 9,    4
//                                                               111, 28, 32
//   "RM"   B, N, bookmark section                               per bookmark: S, then S values  1
//                                                               of each "RS" channel
//   "RF"   as "RM"                                              as "RM" with 90-95 after 12     2
//
// Bookmark section: 14 category names, each its bytes and a comma; B x (enabled, category,
// order) int32; B x 4 float64 colour components; 42 bytes of category red, green, blue.
//
// Every count, length and section is checked against the file's size and the program's limits
// before anything is allocated or read; a file that fails a check is refused with a message
// and nothing is read from it. The event count is always the file's own; bytes after the
// blocks it describes are not read, and the load names how many there are.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trevant {

class App;

enum class RawMagic : std::uint8_t { RS, RV, RW, RG, RU, RM, RF };

inline constexpr std::int64_t kRawMergedCountBias = 262143;  // added to N in "RW" files
inline constexpr std::size_t kRawMaxNameBytes = 99;
inline constexpr std::size_t kRawMaxCategoryNameBytes = 511;
inline constexpr std::int64_t kRawMaxBookmarks = 50000000;
inline constexpr int kRawCategories = 14;

const char* raw_magic_text(RawMagic m);
std::optional<RawMagic> raw_magic_from_text(const char text[2]);
// 0 "RS", 1 "RM", 2 "RF", 3 "RG", 4 "RU", 5 "RV", 6 "RW".
int raw_type(RawMagic m);
bool raw_fly_wire(RawMagic m);  // "RG", "RF"
bool raw_has_bookmarks(RawMagic m);  // "RM", "RF"
// Channels of the blocks in file order (per bookmark for "RM" and "RF").
const std::vector<int>& raw_block_channels(RawMagic m);

struct RawFileEntry {
  std::string name;
  std::int64_t events = 0;
};

struct RawBookmarkFlags {
  std::int32_t enabled = 1;
  std::int32_t category = 0;
  std::int32_t order = 0;
};

struct RawBookmarkSection {
  std::array<std::string, kRawCategories> category_names;
  std::vector<RawBookmarkFlags> flags;                  // B
  std::vector<std::array<double, 4>> colours;           // B
  std::array<std::array<std::uint8_t, 3>, kRawCategories> category_colours{};
  std::vector<std::int64_t> event_counts;               // S of each bookmark
};

struct RawHeader {
  RawMagic magic = RawMagic::RS;
  std::int64_t events = 0;     // N: events of each block (for "RM"/"RF" the sum of the S)
  std::int64_t bookmarks = 0;  // B ("RM", "RF")
  std::string source_name;     // "RV", "RG": the source file's name without folder
  std::vector<RawFileEntry> files;  // "RW"
  std::uint64_t data_offset = 0;    // the first block, or the bookmark section
  std::uint64_t file_size = 0;
  // Bytes after what the header describes (trailing bytes, or a second file joined on): they
  // are not loaded, and the load says so.
  std::uint64_t trailing_bytes = 0;
};

// Reads and checks the header. On failure returns nothing and describes the fault in *error.
std::optional<RawHeader> read_raw_header(const std::filesystem::path& file, std::string* error);

struct RawData {
  RawHeader header;
  std::int64_t first_event = 0;  // the file's event of the first value of each block read
  std::int64_t events = 0;       // values in each block read
  std::vector<int> channels;     // raw_block_channels(magic)
  std::vector<std::vector<std::int32_t>> blocks;  // one per channel, `events` values each
  // "RW" windows: the time channels 10, 11, 12, 17, 58, 59 over the whole file.
  std::vector<int> whole_channels;
  std::vector<std::vector<std::int32_t>> whole_blocks;
  std::optional<RawBookmarkSection> bookmarks;  // "RM", "RF": bookmarks laid end to end

  const std::vector<std::int32_t>* block(int channel) const;
};

// The whole file. "RM"/"RF" bookmarks lie end to end: bookmark b covers events e to e + S - 1.
std::optional<RawData> read_raw_file(const std::filesystem::path& file, std::string* error);

// Events [first, first + count) of each block, reading only those values (each block is
// reached by seeking). count is held to the file's end. With `whole_time` the time channels
// are read whole into whole_blocks. Not for "RM"/"RF" (their blocks are per bookmark).
std::optional<RawData> read_raw_window(const std::filesystem::path& file, std::int64_t first, std::int64_t count,
                                       bool whole_time, std::string* error);

// First event of the split window of a merged file: split index s (0 for the first load),
// T events per split: T * (s div 2), plus T div 2 when s is odd.
std::int64_t raw_window_start(std::int64_t split_index, std::int64_t per_split);

// ---- the application object ----

// What a .raw load leaves for the rest of the program.
struct RawFileState {
  int raw_type = -1;
  std::vector<std::int32_t> raw_ident_array;  // per event of the file: index of the source file
  std::vector<std::string> merged_raw_file_filename_strings;
  std::vector<std::int32_t> merged_raw_file_sizes;
  bool disp_raw_ident = false;
};

inline constexpr const char* kRawUndersampledQuestion = "Create smoothed Mag channels?";
inline constexpr const char* kRawUndersampledCaption =
    "Undersampled Mag data. Do you still wish to generate smoothed Mag data?";
inline constexpr const char* kRawRefusedPrefix = "That .raw file cannot be read: ";
inline constexpr const char* kRawTrailingPrefix = "That .raw file holds ";

// The header step of analyse_textfile for `raw` and `rawpartial`: puts the file's own event
// count into `textBox4`, sets the fly-wire flag, and for "RW" switches to split-by-split loading.
// A damaged file is refused with a message and changes nothing.
bool analyse_raw_header(App& app);

// Loads the whole file into the allocated split (the events that fit). False, after a message,
// when the file is refused; the loaded data are then untouched.
bool load_raw_data_into_array(App& app);
// Loads split index s (0 for the first load) of a merged file into the allocated split.
bool load_raw_data_into_array_partial_initial(App& app, std::int64_t split_index);

// Plugs the two analysis branches into app.io.branches.
void install_raw_reader(App& app);

}  // namespace trevant
