/*
 * Sizes the shared per-fix arrays, counts the seconds between fixes across a change of date, and
 * finishes a loaded table with its bounds, offsets from their centre and fix-to-fix distances.
 * allocate_gps_arrays_memory runs before a loader fills the arrays, and it sets
 * multi_gps_overall_max_gps_coords, the block size that at(f, i) uses. finish_fix_table runs after
 * loading and reads each file's fixes through at(f, i).
 */
#include "gps/fix_table.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/big_arrays.h"
#include "platform/parallel.h"

namespace trevant {

GpsDate FixTable::date(std::int64_t k) const {
  // Day, month and year are slots 3 to 5 of the fix's six doubles: k = 2 reads 15, 16 and 17.
  const std::size_t b = static_cast<std::size_t>(6 * k);
  return {static_cast<int>(gps_long_lat_height[b + 3]), static_cast<int>(gps_long_lat_height[b + 4]),
          static_cast<int>(gps_long_lat_height[b + 5])};
}

bool allocate_gps_arrays_memory(FixTable& t, std::int64_t capacity, int files, std::string* failed, GpsArrays extra) {
  // Each array's name is set before its allocation, so the catch reports the array that could not
  // be had.
  const char* name = "";
  try {
    // A negative capacity counts as 0 and fewer than one file as one block: capacity 1000 with 3
    // files gives n = 3000 fixes.
    const std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(capacity, 0)) *
                          static_cast<std::size_t>(std::max(files, 1));
    name = "gps_long_lat_height";
    platform::assign_for_fill(t.gps_long_lat_height, 6 * n, 0.0);
    name = "gps_accum_time";
    platform::assign_for_fill(t.gps_accum_time, n, std::int32_t{0});
    name = "gps_dist";
    platform::assign_for_fill(t.gps_dist, n, 0.0);
    name = "gps_time_diff";
    platform::assign_for_fill(t.gps_time_diff, n, std::int32_t{kNoTimeDiff});
    name = "gps_ground_speed";
    platform::assign_for_fill(t.gps_ground_speed, n, 0.0);
    name = "gps_environ";
    platform::assign_for_fill(t.gps_environ, extra.environ ? kGpsEnvironColumns * n : 0, 0.0);
    name = "gps_offset";
    platform::assign_for_fill(t.gps_offset, 2 * n, 0.0);
    name = "gps_enabled";
    platform::assign_for_fill(t.gps_enabled, n, std::int32_t{1});
    name = "gps_behaviour_separate";
    t.gps_behaviour_separate.assign(6, 1);
    name = "gps_acc_gyro_store";
    platform::assign_for_fill(t.gps_acc_gyro_store, extra.rugby ? kRugbyStoreValues * n : 0, 0.0);
    name = "multi_gps_file_enabled";
    t.multi_gps_file_enabled.assign(static_cast<std::size_t>(std::max(files, 1)), 1);
  } catch (const std::bad_alloc&) {
    // The reset also empties arrays that were already sized, and leaves both capacity fields at 0.
    t = FixTable{};
    if (failed) *failed = name;
    return false;
  }
  // The capacities are stored only once every array has been had.
  t.max_gps_coords = capacity;
  t.multi_gps_overall_max_gps_coords = capacity;
  return true;
}

namespace {

// Days of a month of the Gregorian calendar (0 for a month outside 1 to 12).
int month_days(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // Leap years: 2024 and 2000 give 29 days, 1900 gives 28.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

}  // namespace

std::int32_t gps_time_difference(const GpsDate& d0, std::int32_t t0, const GpsDate& d1, std::int32_t t1) {
  // Within one day the absolute value is taken, so fixes in reverse order still give a positive
  // count.
  if (d0 == d1) return std::abs(t1 - t0);
  const bool next_day =
      (d1.year == d0.year && d1.month == d0.month && d1.day == d0.day + 1) ||
      (d1.year == d0.year && d1.month == d0.month + 1 && d1.day == 1 && d0.day == month_days(d0.month, d0.year)) ||
      (d1.year == d0.year + 1 && d1.month == 1 && d1.day == 1 && d0.month == 12 && d0.day == 31);
  // For example, 86390 s on 31/12 followed by 20 s on 1/1 of the next year gives 20 - 86390 +
  // 86400 = 30. Any other change of date, including a step back, gives kNoTimeDiff.
  return next_day ? t1 - t0 + 86400 : kNoTimeDiff;
}

void finish_fix_table(FixTable& t) {
  const int files = std::max(t.multi_gps_files_count, 1);
  bool any = false;
  for (int f = 0; f < files; ++f) {
    const std::int64_t n = f < static_cast<int>(t.multi_gps_files_coords_count.size())
                               ? t.multi_gps_files_coords_count[static_cast<std::size_t>(f)]
                               : 0;
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t k = t.at(f, i);
      const double lo = t.longitude(k), la = t.latitude(k);
      // The first fix seeds all four bounds; with no fixes at all, the bounds keep their earlier
      // values.
      if (!any) {
        t.min_long = t.max_long = lo;
        t.min_lat = t.max_lat = la;
        any = true;
      }
      t.min_long = std::min(t.min_long, lo);
      t.max_long = std::max(t.max_long, lo);
      t.min_lat = std::min(t.min_lat, la);
      t.max_lat = std::max(t.max_lat, la);
    }
  }
  // The centre is the midpoint of the bounds, and each offset is measured from it.
  const double centre_long = t.min_long + (t.max_long - t.min_long) / 2;
  const double centre_lat = t.min_lat + (t.max_lat - t.min_lat) / 2;
  for (int f = 0; f < files; ++f) {
    const std::int64_t n = f < static_cast<int>(t.multi_gps_files_coords_count.size())
                               ? t.multi_gps_files_coords_count[static_cast<std::size_t>(f)]
                               : 0;
    // Each fix on its own: parts on several threads.
    platform::parallel_ranges(0, n, 16384, [&t, n, f, centre_long, centre_lat](std::int64_t b, std::int64_t e) {
      for (std::int64_t i = b; i < e; ++i) {
        const std::int64_t k = t.at(f, i);
        t.gps_offset[static_cast<std::size_t>(2 * k)] = t.longitude(k) - centre_long;
        t.gps_offset[static_cast<std::size_t>(2 * k + 1)] = t.latitude(k) - centre_lat;
        // Each file's last fix keeps its gps_dist, because k + 1 would fall in the unused tail of
        // the block or in the next file's block.
        if (i + 1 < n)
          t.gps_dist[static_cast<std::size_t>(k)] =
              fix_to_fix_km(t.longitude(k), t.latitude(k), t.longitude(k + 1), t.latitude(k + 1));
      }
    });
  }
  t.long_diff = t.max_long - t.min_long;
  t.lat_diff = t.max_lat - t.min_lat;
  t.diff = std::fabs(t.max_long - t.min_long);
  t.min_long_sq = std::fabs(t.min_long);
  t.min_lat_sq = std::fabs(t.min_lat);
}

}  // namespace trevant
