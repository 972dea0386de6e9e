// VELM files: converted data sets of doubles written by other tools, little-endian throughout.
//
//   field                          type                            present
//   version                        int32, 2 to 8                   always (1 holds no events: refused)
//   events N                       int32                           version 2 and above
//   origin value                   int32                           version 2 and above
//   channels per record n          int32, 1 to 50                  always
//   combined analogue channels c   int32, 0 to 16                  versions 6 to 8
//   channel codes                  n x int32, each 0 to 38         always
//   timing block                   N doubles per timing code       when a timing code is listed
//   marked-event values            N x int32 (0 to 9)              version 3 and above
//   marked-event labels            int32 count (0 to 100), then    version 5 and above
//                                  per label int32 length, text
//   combined-analogue labels       c x (int32 length, text)        version 6 and above
//   records                        N x n doubles, in code order    always
//
// Timing codes: 10 date and time (D * 1e9 + S * 1000 + milliseconds), 9 alone time of day
// (S * 1000 + milliseconds), 8 with 9 a (date, time) pair per event (D, S * 1000), where
// D = (year - 1960) * 10000 + month * 100 + day and S = (hour + 10) * 10000 + (minute + 10) * 100
// + (second + 10). A file without timing codes gets the made-up time base of the load.
//
// A record's double at position k is stored into the channel of its code times the code's
// multiplier, truncated toward zero (held to the int32 range; a value that is not a number
// stores 0).
//
// Every count, length and code is checked against the file's size and the tables' limits before
// anything is allocated or read: a file that fails a check is refused with a message that names
// the field, and nothing loaded changes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/time_table.h"
#include "platform/control.h"

namespace trevant {

class App;
struct DataStore;

inline constexpr int kVelmNewestVersion = 8;
inline constexpr int kVelmMaxChannels = 50;
inline constexpr int kVelmCodes = 39;        // codes 0 to 38
inline constexpr int kVelmMaxLabels = 100;
inline constexpr std::size_t kVelmMaxLabelChars = 99;  // longer labels are cut to this
inline constexpr int kVelmMaxCombinedAnalogue = 16;
inline constexpr int kVelmNoChannel = -1;

inline constexpr const char* kVelmNewerVersionMessage =
    "This data file requires the latest version of VELM to load. Please update and try again.";
inline constexpr const char* kVelmRefusedPrefix = "That VELM file cannot be read: ";
inline constexpr const char* kVelmHeadingImportedMessage =
    "Heading data has been imported, so heading/pitch/roll channels will not be calculated. These imported "
    "channels of data can be overriden/calculated by pressing the \"Override imported heading\" "
    "button";

// The code-to-channel table (`velm_array_channels_list`, `velm_array_channels_div_list`): the
// channel a code's values go to (kVelmNoChannel for timing codes and codes whose values are not
// stored) and the multiplier.
struct VelmCodeEntry {
  int channel = kVelmNoChannel;
  double multiplier = 0;
};
const std::array<VelmCodeEntry, kVelmCodes>& velm_code_table();

enum class VelmTiming { None, DateTime, TimeOnly, DateAndTime };

struct VelmHeader {
  int version = 0;
  std::int64_t events = 0;        // N
  std::int32_t origin = 0;        // `velm_cyph`
  int channels = 0;               // n
  int combined_analogue = 0;      // c
  std::vector<std::int32_t> codes;
  bool date_present = false, time_present = false, date_time_present = false;
  bool heading_imported = false;  // code 15 listed
  VelmTiming timing = VelmTiming::None;
  std::vector<double> timing_array;         // N, or 2N (date, time) pairs
  std::vector<std::int32_t> marked_events;  // N from version 3, else empty
  std::int64_t marked_events_reset = 0;     // values outside 0 to 9, set to 0
  std::vector<std::string> labels;          // marked-event labels, version 5 on
  std::vector<std::string> combined_labels; // version 6 on, c of them
  int labels_truncated = 0;                 // labels cut to kVelmMaxLabelChars
  std::vector<int> unstored_codes;          // listed codes whose values are not stored
  std::uint64_t data_start = 0;             // `velm_file_data_start`
  std::uint64_t record_size = 0;            // `velm_file_record_size` = n * 8
  std::uint64_t file_size = 0;
};

// Reads and checks the whole header (everything before the records) and that the file holds
// every record. On failure returns nothing and says why in *error (naming the field); a version
// above 8 gives kVelmNewerVersionMessage.
std::optional<VelmHeader> read_velm_header(const std::filesystem::path& file, std::string* error);

// One event's time as the timing block gives it.
struct VelmTime {
  TableTime time;
  std::int32_t milliseconds = 0;
};
// Code 10: a date-and-time value. Code 9 alone: a time-of-day value (day, month and year 0).
// Code 8: a date value (hour, minute and second 0).
VelmTime decode_velm_date_time(double value);
VelmTime decode_velm_time(double value);
VelmTime decode_velm_date(double value);
// The values a writer puts in the timing block.
double encode_velm_date_time(const TableTime& t, std::int32_t milliseconds);
double encode_velm_time(const TableTime& t, std::int32_t milliseconds);
double encode_velm_date(const TableTime& t);

// Walks the timing block event by event, in order. Time-only files get made-up dates from
// 1 January 2000: the day grows by 1 whenever an event's hour is below the previous event's,
// through month lengths with a February of 28 days, and into the next year after December.
class VelmTimeWalker {
 public:
  explicit VelmTimeWalker(const VelmHeader& h) : h_(h) {}
  // Event e's time; events must be asked for in order 0, 1, 2, ...
  VelmTime next(std::int64_t e);

 private:
  const VelmHeader& h_;
  std::int32_t day_ = 1, month_ = 1, year_ = 2000;
  std::int32_t previous_hour_ = -1;
};

// Where each position of a record goes: channel, raw copy and multiplier (precomputed from the
// codes so that a record is decoded without looking anything up).
struct VelmSlot {
  int channel = kVelmNoChannel;
  int copy = kVelmNoChannel;  // raw copy or the second channel the value is copied into
  double multiplier = 0;
};
std::vector<VelmSlot> velm_slots(std::span<const std::int32_t> codes);

// Value v times the multiplier as the channel stores it: truncated toward zero, held to the
// int32 range, 0 for a value that is not a number.
std::int32_t velm_scaled(double v, double multiplier);

// `translate_a_record_velm_file_method`: decodes one record (n doubles) into event `event` of
// the channel store (channel-major, `stride` events per channel).
void translate_a_record_velm_file_method(std::span<const VelmSlot> slots, std::span<const double> record,
                                         std::int32_t* graph_data, std::int64_t stride, std::int64_t event);

// Reads records [first, first + count) of the file (held to the file's N) and decodes them into
// events 0 ... of the store's channels. Returns the events decoded, or nothing after a read
// failure (error says why).
std::optional<std::int64_t> read_velm_records(const std::filesystem::path& file, const VelmHeader& h,
                                              std::int64_t first, std::int64_t count, std::int32_t* graph_data,
                                              std::int64_t stride, std::string* error);

// ---- the application object ----

// What the analysis of a VELM file leaves for the load and for other parts.
struct VelmState {
  explicit VelmState(platform::ControlRegistry& r);

  int velm_file_version = 0;
  int velm_file_num_channels = 0;
  std::vector<std::int32_t> velm_file_channels;
  std::array<double, kVelmMaxChannels> velm_file_preload_record{};
  std::int32_t velm_cyph = 0;
  bool velm_file_date_present = false;
  bool velm_file_time_present = false;
  bool velm_file_date_time_present = false;
  bool velm_file_no_timing_present = false;
  std::uint64_t velm_file_data_start = 0;
  std::uint64_t velm_file_record_size = 0;
  // The origin check is not made (see the reader); a file never stops loading part way.
  bool cyph_tested = false;
  bool cyph_fail = false;
  std::vector<std::int32_t> day_counter_info_decimals;  // milliseconds of every event
  // The file's marked events until the first load of the file writes them into
  // `marked_events_global` (then empty).
  std::vector<std::int32_t> marked_events;
  bool heading_message_shown = false;  // the imported-heading message, once per file
  std::optional<VelmHeader> header;  // the analysed file's header
  // Switches of the display that the header asks for when combined analogue channels are
  // present (set on the controls of those names when the display has them).
  bool hide_disp_anlg_sm = false;
  bool tick_graph_bitwise_cb = false;

  // `combined_analogue_label1_tb` ... `combined_analogue_label16_tb`.
  std::vector<std::unique_ptr<platform::TextBox>> combined_analogue_label_tb;
};

// The VELM branch of analyse_textfile. A refused file changes nothing.
bool analyse_velm_header(App& app);
// Decodes the split being loaded (its window of the file) into the store; false after a message.
bool load_velm_split(App& app);
// Plugs the analysis branch and the load's decoding step.
void install_velm_reader(App& app);
// Places the combined-analogue label boxes on their page.
void place_velm_controls(VelmState& velm);

}  // namespace trevant
