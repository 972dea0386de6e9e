// Placing GPS fixes on the tag's events. A fix belongs to the events that carry its date and
// second of day; the split sync writes the GPS channels of the loaded split, the full sync finds
// per event of the whole file the number of the latest fix, and the mean velocity channel is
// built from the fixes the split sync numbered. All kernels here work on spans and the fix
// table; none touches the application object.
//
// Dates compare as (year, month, day, second of day). Fixes from .raw files and tag cards carry
// a day counter with month and year 0, so they never meet a dated event here: their events are
// marked by the card decoder's own second-of-day marking.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/time_table.h"
#include "gps/fix_table.h"

namespace trevant {

// Scale of CH_GPS_DISTANCE and CH_GPS_VELOCITY: km x 4,096,000.
inline constexpr double kGpsDistanceScale = 4096000.0;
inline constexpr std::int32_t kGpsFixPresentValue = 4095;
inline constexpr int kGpsFullSyncHistBins = 451;

// A date and second of day, ordered year, month, day, second.
struct GpsStamp {
  std::int32_t year = 0, month = 0, day = 0, second = 0;
  friend auto operator<=>(const GpsStamp&, const GpsStamp&) = default;
};

// Seconds from a to b counting dates: calendar dates, or day counters (month and year 0) as
// .raw fixes carry them. 0 when a and b mix the two kinds or a month is outside 1 to 12.
std::int64_t gps_elapsed_seconds(const GpsStamp& a, const GpsStamp& b);
// The stamp of fix k of the table.
GpsStamp fix_stamp(const FixTable& t, std::int64_t k);
// The stamp `seconds` on from s: at 86,400 the second returns to 0 and the date moves to the
// next calendar day (day counters just count on).
GpsStamp advance_stamp(GpsStamp s, std::int64_t seconds);

// Trunc(x), held to the int32 range (NaN gives 0).
std::int32_t saturate_int32(double x);

// The channels of the split that the sync reads and writes (each target_events long).
struct GpsSyncChannels {
  std::span<const std::int32_t> day, month, year, time_of_day;
  std::span<std::int32_t> fix_present, fix_number, distance, time_diff, velocity;
  std::span<std::int32_t> longitude, latitude, altitude, mark, ground_speed;
};

struct GpsSyncResult {
  std::int64_t gps_coord_counter = 0;       // distinct fixes numbered
  std::int32_t gps_timer_value_previous = 0;  // second of day of the last numbered fix
};

// Progress: (fix index, event) every 50 numbered fixes, (-1, event) every 5,000 events.
using GpsSyncProgress = std::function<void(std::int64_t fix, std::int64_t event)>;

// The split sync over events [from, to) of the split: clears the ten GPS channels there and
// writes every matching fix. On an event that takes a mark the distance, time difference and
// velocity of the matched fix's own interval (to the next fix) are written: 0 for the last fix,
// velocity 0 when the time difference is 0 or undefined.
GpsSyncResult sync_gps_channels(const FixTable& t, const GpsSyncChannels& ch, std::int64_t from, std::int64_t to,
                                const GpsSyncProgress& progress = {});

// The events [first, last] (first and last positive CH_GPS_FIX_NUMBER) of a split; 0 and 0
// when none.
struct GpsFixRange {
  std::int32_t start = 0, stop = 0;
};
GpsFixRange fixes_in_split(std::span<const std::int32_t> fix_number);
// First and last positive fix number on events [left, right) whose fix-present value is set.
GpsFixRange linked_fix_range(std::span<const std::int32_t> fix_number, std::span<const std::int32_t> fix_present,
                             std::int64_t left, std::int64_t right);

// The full sync over the whole file's time table. Every array has one entry per event of the
// table; the histogram 451 bins.
struct GpsFullSync {
  std::vector<std::int32_t> gps_full_sync_gps_number;  // fix index + 1 on the first event of its second
  std::vector<std::int32_t> temp_gps_number_present;   // latest fix number at or before the event
  std::vector<std::int32_t> gps_full_sync_gps_hist;
  std::int64_t gps_coord_counter = 0;
};
// Progress in percent (0 to 100) of the fixes reached.
using GpsPercentProgress = std::function<void(int percent)>;
// False, with the name of the array that could not be had in *failed, when memory runs out.
bool sync_total_gps(const FixTable& t, const TimeTable& table, GpsFullSync& out, std::string* failed,
                    const GpsPercentProgress& progress = {});

// Mean velocity: segments of `step` fixes from the split's first numbered fix on; every event of
// a segment gets trunc(distance / elapsed seconds x 4096) (0 when the elapsed time, counted
// with dates, is not positive). Writes `raw` over the whole split (0 where no segment lies).
void calculate_gps_mean_vel(const FixTable& t, std::span<const std::int32_t> fix_number, int step,
                            std::span<std::int32_t> raw);
// The running sum of `raw` over w events divided by w (ends 0): even w sums i - w/2 to
// i + w/2 - 1 for w/2 <= i < n - w/2, odd w sums i - w/2 to i + w/2 for w/2 <= i < n - 1 - w/2.
// Sliding 64-bit sums, one pass.
void smooth_gps_vel(std::span<const std::int32_t> raw, int w, std::span<std::int32_t> mean);

}  // namespace trevant
