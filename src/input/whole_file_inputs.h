// Inputs read as whole files: the old text-coded `.old` card, finger/EEG hexadecimal text
// (`.dat`), column text of acceleration, goose acceleration CSV with its companion files, the
// line counts of cytometry and Binatone files, and the working-folder choice that enables
// loading. Kernels over bytes first (tested on plain buffers), then the branches and loaders on
// the application object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data_store.h"

namespace trevant {

class App;

// ---- .old -------------------------------------------------------------------------------

inline constexpr std::int64_t kOldEvents = 606600;
inline constexpr int kOldRecordsPerSector = 8;
inline constexpr int kOldRecordBytes = 62;

struct OldRecord {
  std::int32_t acc[3] = {0, 0, 0};  // unscaled
  std::int32_t mag[3] = {0, 0, 0};  // gauss x 4096
  std::int32_t temperature = 0, pressure = 0;
  std::int32_t second = 0, minute = 0, hour = 0;
};
// One 62-byte record of nibbles written as 'A' + value.
OldRecord decode_old_record(const std::uint8_t* rec);
// Events an .old file of `bytes` bytes yields into a split of `split_events`: 8 per sector
// present, never more than the split holds nor more than the fixed count.
std::int64_t old_events(std::uint64_t bytes, std::int64_t split_events);

// ---- finger .dat ------------------------------------------------------------------------

// '0'-'9' 0-9, 'A'-'F' 10-15, anything else 0.
int HexCharToInt(char c);
inline constexpr std::size_t kFingerRecordBytes = 19;
// Positions of the records: CR LF at p, spaces at p + 6, p + 11 and p + 16 (p up to size - 19).
std::vector<std::size_t> finger_record_positions(std::span<const std::uint8_t> bytes);
// The signed word at `p` (four hex digits) divided by 4, truncated toward zero.
std::int32_t finger_value(const std::uint8_t* p);

// ---- column text ------------------------------------------------------------------------

// Lines of three whitespace-separated decimal numbers (X, Y, Z), read in the C locale (a '+' may
// lead a number). A line that is not blank and holds another count of tokens, a token that is no
// number, or a value a channel cannot hold (beyond -524,288 ... 524,288: x 4096 it leaves 32 bits),
// gives no event: it is counted and the first named, and the lines around it keep their own values.
struct ColumnNumbers {
  std::vector<std::int32_t> col_store;  // value x 4096 truncated, three per event
  std::int64_t events = 0;
  std::int64_t skipped = 0;             // tokens that did not parse
  std::int64_t out_of_range = 0;        // tokens whose value a channel cannot hold
  std::int64_t bad_lines = 0;           // lines that gave no event (blank lines aside)
  std::string first_bad_line;           // the first of those: "line N: <its text>"
};
// Appends the events of `text` to `out`. A line cut by the end of a piece is carried into the
// next; pass last = true with the final piece (its last line needs no line end). Large pieces are
// cut at line ends into parts parsed on several threads; the events and the counts are those of
// one pass over the text, line by line.
// `alongside`, when given, runs on one of the threads while the piece's numbers are parsed (the
// file reader reads the next piece there).
class ColumnParser {
 public:
  void feed(std::string_view text, bool last, ColumnNumbers& out, const std::function<void()>& alongside = {});

  // What a part's lines gave besides their values.
  struct Tally {
    std::int64_t skipped = 0;    // tokens that are no number
    std::int64_t out_of_range = 0;  // tokens whose value x 4096 leaves 32 bits
    std::int64_t lines = 0;      // line ends passed
    std::int64_t bad_lines = 0;  // lines that gave no event
    std::pair<const char*, std::int64_t> first_bad{nullptr, 0};  // the first: its start, its line in the part
  };

 private:
  void numbers(std::string_view text, ColumnNumbers& out, const std::function<void()>& alongside);
  std::string carry_;
  std::int64_t lines_ = 0;  // line ends in the text before
  // Per part: room for its values (reused from piece to piece; never filled ahead, as most of it
  // is not written), their count and its tally.
  struct Part {
    std::unique_ptr<std::int32_t[]> values;
    std::size_t room = 0;
    std::size_t count = 0;
    Tally tally;
  };
  std::vector<Part> parts_;
};
// Reads a whole column file (in pieces of `piece_bytes`); throws std::bad_alloc when the store
// does not fit. False when the file cannot be read.
bool read_column_file(const std::filesystem::path& path, ColumnNumbers& out, std::size_t piece_bytes = 4 << 20);
// Column text is whitespace-separated numbers: a file whose first bytes (after a byte-order mark)
// hold a NUL, or more than a tenth of bytes that are not text, is something else (a card image
// chosen with the wrong button). The refusal, naming what was expected and what was found;
// nothing for text.
inline constexpr std::size_t kColumnTextSniffBytes = 64 * 1024;
inline constexpr const char* kNotColumnText =
    "That file is not column text (whitespace-separated numbers, three a line)";
std::optional<std::string> not_column_text(const std::filesystem::path& path);
// Reads every number of a file, one per line or separated by any whitespace (goose files).
std::vector<double> read_numbers(const std::filesystem::path& path, std::int64_t max_count, std::int64_t* skipped = nullptr);

// ---- state and installation -------------------------------------------------------------

struct WholeFileInputState {
  std::vector<std::int32_t> col_store;
  std::int64_t col_events = 0;
  std::int64_t finger_records = 0;
  std::int64_t cyto_start_val = 0;
  bool directory_set = false;
};

// The load's decoders for these inputs: true when the input was one of them.
void load_old_data_into_array(App& app);
void load_finger_data_into_array(App& app);
void load_accel_text(App& app);

// "Set working directory".
void set_working_directory_actual(App& app);

// Sets the analysis branches, the load's decoding of these inputs and the clearing steps.
void install_whole_file_inputs(App& app);

}  // namespace trevant
