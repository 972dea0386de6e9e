// Generic records: tags without a structure code write one record per sample, `byte_length`
// bytes long, whose fields follow from the command sector's flags (card_header.h). Sectors hold
// whole records; the bytes left at the end of a sector carry the battery and light words of the
// records before them. Also the GPS marks that a record's time of day receives from the fix
// table, and the two channel-clearing helpers the load runs around the decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/data_store.h"
#include "input/card_format.h"
#include "input/sector_decoders.h"

namespace trevant {

// ---- GPS marks --------------------------------------------------------------------------

// The fix table as the marks read it: second of day, km to the next fix and seconds to it.
struct GpsMarkFixes {
  std::span<const std::int32_t> second_of_day;
  std::span<const double> dist;
  std::span<const std::int32_t> time_diff;
  std::size_t size() const { return std::min({second_of_day.size(), dist.size(), time_diff.size()}); }
};

// The marks of one event.
struct GpsMark {
  std::int32_t present = 0, fix_number = 0, distance = 0, time_diff = 0, velocity = 0;
  friend bool operator==(const GpsMark&, const GpsMark&) = default;
};

// The running state of the marks over a load.
struct GpsMarkCounter {
  std::int64_t gps_coord_counter = 0;
  std::int64_t gps_timer_value_previous = -1;  // no fix second seen yet
};

// Marks events one after another: an event whose time of day equals a fix's second of day is
// marked present (4095); when that second differs from the last marked one the fix counter
// grows by 1 (never past the last fix of the table) and the event takes the counter's distance,
// time difference and velocity (0 where the time difference is 0 or less). The fix seconds are
// held sorted, so each event costs one search (none while the second stays the same).
class GpsMarker {
 public:
  explicit GpsMarker(const GpsMarkFixes& fixes);
  GpsMark mark(std::int32_t time_of_day, GpsMarkCounter& c) const;

 private:
  bool has_fix_at(std::int32_t second) const;
  GpsMarkFixes fixes_;
  std::vector<std::int32_t> sorted_;
  mutable std::int32_t cached_second_ = 0;
  mutable bool cached_hit_ = false, cached_valid_ = false;
};

// The same marks by comparing every event with every fix (the plain rule; tests and the
// benchmark compare the two).
std::vector<GpsMark> gps_marks_all_pairs(std::span<const std::int32_t> time_of_day, const GpsMarkFixes& fixes,
                                         GpsMarkCounter& c);
std::vector<GpsMark> gps_marks_indexed(std::span<const std::int32_t> time_of_day, const GpsMarkFixes& fixes,
                                       GpsMarkCounter& c);

// ---- records ----------------------------------------------------------------------------

// Decodes the generic record `rec` (f.byte_length bytes) into event `e` of the split; events
// outside 0 to target_events - 1 are not written. `gps` (may be null) marks the event.
void translate_a_record_and_store(const std::uint8_t* rec, const CardFormat& f, DecodeState& st, DataStore& store,
                                  std::int64_t e, const GpsMarker* gps = nullptr, GpsMarkCounter* counter = nullptr);

// The battery and light words of the sector remainders, by record length.
struct BatteryLightLayout {
  int records_per_sector = 0;
  int remainder_bytes = 0;
  int battery_at = 0, light_at = 0;
  bool bytes_times_16 = false;  // one unsigned byte each, times 16
};
// The layout of `f`'s records; nothing for a record length outside the table (or issue3b off).
std::optional<BatteryLightLayout> battery_light_layout(const CardFormat& f);

// Writes a sector's battery and light to its records, `last` being the split event of the
// sector's last record; only when last is at least records-per-sector - 1 and below
// target_events - 1 (so the first, partial sector and the split's last sector get none).
// `remainder` holds the bytes after the sector's last record.
void get_and_store_light_battery_levels(std::span<const std::uint8_t> remainder, const CardFormat& f,
                                        DataStore& store, std::int64_t last);

// Battery and light of every event of the split to 0 (before a split is decoded).
void clear_battery_and_light_channels(DataStore& store);
// Save marker, bookmark number and bookmark channels to 0 (after the date transfer).
void clear_save_and_bookmark_markers(DataStore& store);

}  // namespace trevant
