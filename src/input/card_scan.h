// The event time table of a tag card image. A card does not say how many events it holds and
// stores time only as hour, minute and second bytes, once per sector or once per record, so the
// data sectors (from byte 1024) are scanned: the scan counts the data and finds where it ends
// (the first change of the sequence marker, or the end of the file), and gives every event its
// day, hour, minute and second as it goes, into the compact time table. The file is read once,
// in large sequential blocks, and counts and offsets are 64-bit.
#pragma once

#include "app/dates.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data_store.h"
#include "input/card_format.h"

namespace trevant {

// Where and how one layout stores its samples within a 512-byte sector.
struct SampleGeometry {
  int samples = 0;     // per sector
  int first = 12;      // byte of sample 0
  int stride = 0;      // bytes per sample
  int time_byte = 0;   // byte of the sample's second within the sample
  // Byte offset of sample k within the sector.
  int offset(CardLayout layout, int k) const;
};
SampleGeometry sample_geometry(CardLayout layout);

// Recovery-tool settings for a card image rebuilt by the SD-card recovery tool.
struct RecoverySettings {
  bool orvalo_recovery_file = false;
  std::int64_t leading_sectors_to_skip = 0;  // from the recovery pair table
};

// Steps (sectors or records) between two progress counts of a scan.
inline constexpr std::int64_t kProgressSteps = 50000;

struct ScanRequest {
  CardFormat format;
  RecoverySettings recovery;
  // Called every kProgressSteps steps with the count so far (`ctr`), so a view can show progress.
  std::function<void(std::int64_t)> progress;
  // Called once when the first data sector or record has been accepted and the time table
  // starts ("Analysing Stage 2/2").
  std::function<void()> second_pass_starts;
  // Read block size in bytes (a multiple of 512); tests use small blocks to cross boundaries.
  std::size_t block_bytes = std::size_t{4} << 20;
};

struct TimeOfDay {
  int day = 0, hour = 0, minute = 0, second = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

enum class ScanOutcome {
  Counted,         // data found; the time table is built
  Dud,             // the first data sector (record) holds 0 in both markers
  NoData,          // nothing to count (the file ends before the first full sector or record)
  GpsRecovery,     // a card that holds only GPS fixes: no time table
  CannotRead,      // the file could not be opened or read
  BadLayout,       // the header describes records that cannot hold their time bytes
  OutOfMemory,     // the time table does not fit in memory
};

struct ScanResult {
  ScanOutcome outcome = ScanOutcome::NoData;
  std::uint64_t file_size = 0;
  std::int64_t units = 0;   // data sectors (structure codes) or records (generic) before the end
  std::int64_t events = 0;  // max_number_of_events
  bool ended_by_marker = false;
  std::uint64_t unread_tail = 0;  // bytes of an incomplete last sector, not read
  std::uint64_t end_offset = 0;  // file offset of the sector or record that ended the data
  TimeOfDay start{}, stop{};
  std::int64_t freq_ctr = 0;   // events in the first whole second
  int undersample_load_ratio = 1;
  TimeTable day_counter_info;                    // `events` events
  SparseEventArray<std::int32_t> marked_events_global;
  std::vector<std::string> console_lines;       // calendar lines of the SPA layout
  std::string failure;  // the array that did not fit, for OutOfMemory
};

// Both passes over the card image at `path`. The time table is held to `memory_limit` bytes; the
// marked events are a sparse array (data_store.h), which costs nothing until written.
ScanResult scan_card_image(const std::filesystem::path& path, const ScanRequest& request,
                           std::uint64_t memory_limit);

// The time of every event of the card as the second pass reads it, one entry per event (empty
// when scan_card_image does not count the card): the per-event form of the table, against which
// the compact one is checked.
std::vector<TableTime> scan_card_event_times(const std::filesystem::path& path, const ScanRequest& request);


// GPS fixes appended after the data: 36-byte records from `region_start`, 14 per sector and a
// first sector started by the record that ended the data; 18,432 slots in all. A fix that begins
// with "69" ends them; no slot past the end of the file is read.
inline constexpr int kGpsFixBytes = 36;
inline constexpr int kGpsFixSlots = 18432;
using GpsFix = std::array<std::uint8_t, kGpsFixBytes>;
// Returns false when the file cannot be read.
bool read_gps_region(const std::filesystem::path& path, std::uint64_t region_start, std::vector<GpsFix>& fixes);
// The file offset of fix slot `slot` relative to the start of the region.
std::uint64_t gps_slot_offset(int slot);

}  // namespace trevant
