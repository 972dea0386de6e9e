// The fix table: every per-fix array that the GPS operations share, for one or several loaded
// GPS files. Fix i of file f sits at M * f + i with M = `multi_gps_overall_max_gps_coords`
// (one file: M = `max_gps_coords`, f = 0).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gps/gps_record.h"

namespace trevant {

// What kind of file the table came from (the open dialog's filter index for single files).
enum class GpsSource : int { None = 0, Raw = 1, Csv = 2, Bab = 3, Dr = 4, MultiBab = 5, Rugby = 6 };

// The time difference of fixes with no defined difference (the last fix, a gap of more than a
// day, sources without times).
inline constexpr std::int32_t kNoTimeDiff = 1000000;
inline constexpr int kGpsEnvironColumns = 6;
inline constexpr int kRugbyStoreValues = 7;  // clock time, then six motion values

struct GpsDate {
  int day = 0, month = 0, year = 0;
  friend bool operator==(const GpsDate&, const GpsDate&) = default;
};

struct FixTable {
  GpsSource source = GpsSource::None;
  int import_gps_type = 0;  // 1 .raw, 2 CSV, 3 .bab (multi-file: 1 .bab, 2 .rug)

  std::int64_t GPS_coords = 0;      // fixes of the first (or only) file
  std::int64_t max_gps_coords = 0;  // capacity of one file's block
  std::int64_t gps_first_coord = 0;
  std::int64_t gps_last_coord = 0;

  std::vector<GpsRecord> gps_array;          // raw records (.raw files and tag data)
  std::vector<double> gps_long_lat_height;   // 6 per fix: long, lat, height, day, month, year
  std::vector<std::int32_t> gps_accum_time;  // second of day
  std::vector<double> gps_dist;              // km to the next fix of the same file
  std::vector<std::int32_t> gps_time_diff;   // s to the next fix; kNoTimeDiff where undefined
  std::vector<double> gps_ground_speed;
  std::vector<double> gps_environ;           // per file: column k of fix i at 6Mf + k n_f + i
  std::vector<double> gps_offset;            // 2 per fix: long, lat minus the bounds' centre
  std::vector<std::int32_t> gps_enabled;
  std::vector<std::int32_t> gps_behaviour_separate;  // 6 entries
  std::vector<double> gps_acc_gyro_store;    // 7 per fix (rugby fixes)

  double min_long = 0, max_long = 0, min_lat = 0, max_lat = 0;
  double long_diff = 0, lat_diff = 0, diff = 0, min_long_sq = 0, min_lat_sq = 0;
  std::array<double, 2 * kGpsEnvironColumns> gps_environ_min_max{};
  bool gps_environ_loaded = false;
  bool gps_ground_speed_present = false;

  // Files: counts of fixes per file, names, colours and enable flags.
  int multi_gps_files_count = 0;
  std::int64_t multi_gps_overall_max_gps_coords = 0;
  std::vector<std::int64_t> multi_gps_files_coords_count;
  std::int64_t max_gps_coords_first_dataset = 0;
  std::vector<std::string> file_names;  // without folder
  std::vector<std::array<int, 3>> gps_multi_plain_colour;
  std::vector<std::uint8_t> multi_gps_file_enabled;
  bool rugby_gps = false;
  int rugby_time_start = 0, rugby_time_stop = 0;

  // Dead-reckoning CSV lines: 7 numbers each.
  std::vector<double> dr_data;
  std::int64_t GPS_dr_coords = 0;

  // Index of fix i of file f.
  std::int64_t at(int f, std::int64_t i) const { return multi_gps_overall_max_gps_coords * f + i; }
  double longitude(std::int64_t k) const { return gps_long_lat_height[static_cast<std::size_t>(6 * k)]; }
  double latitude(std::int64_t k) const { return gps_long_lat_height[static_cast<std::size_t>(6 * k + 1)]; }
  double height(std::int64_t k) const { return gps_long_lat_height[static_cast<std::size_t>(6 * k + 2)]; }
  GpsDate date(std::int64_t k) const;
};

// Which per-fix arrays a source fills beyond the common ones.
struct GpsArrays {
  bool environ = false;  // gps_environ: .bab files
  bool rugby = false;    // gps_acc_gyro_store: rugby files
};

// Sizes every per-fix array for `capacity` fixes in each of `files` blocks, with every fix
// enabled (the environment and rugby stores only when the source fills them). False, with the
// name of the array that could not be had in *failed, when memory runs out; the table is then
// left empty.
bool allocate_gps_arrays_memory(FixTable& t, std::int64_t capacity, int files, std::string* failed,
                                GpsArrays extra = {});

// The seconds from one fix to the next: the same date gives t1 - t0; the next calendar day
// t1 - t0 + 86400; any other change of date kNoTimeDiff.
std::int32_t gps_time_difference(const GpsDate& d0, std::int32_t t0, const GpsDate& d1, std::int32_t t1);

// The common tail of every loader: bounds over every file's fixes, offsets from the bounds'
// centre, the distances between consecutive fixes of each file, and the differences.
void finish_fix_table(FixTable& t);

}  // namespace trevant
