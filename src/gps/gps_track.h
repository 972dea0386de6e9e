// Reshaping the loaded track and the terrain under it: the coordinate-limit filter, the
// one-second resampler, the rebuild both share, the normalised track vertices, the elevation
// grid (its CSV file, the triangle mesh, sea roughness), the grid files for an online elevation
// service and the converter of its answer, and the environment search. Kernels over the fix
// table and plain values; none touches the application object.
//
// Elevation CSV: line 1 "rows,columns" (latitudes, longitudes); line 2 "long min,long max,lat
// min,lat max[,]"; then rows x columns lines of three numbers, of which the third, the elevation
// in metres, is read. Rows run from the southern edge, columns from the western edge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "gps/fix_table.h"

namespace trevant {

// A resampled table larger than this is refused (at 128 bytes a fix about 6 GB).
inline constexpr std::int64_t kMaxResampledFixes = 50000000;

// The fixes of the first file that lie inside the box (NaN coordinates are dropped), with their
// records, speeds, environment values and rugby values; the table becomes one file and is
// rebuilt. An empty result has GPS_coords 0 and gps_last_coord -1.
struct GpsLimits {
  double long_min = 0, lat_min = 0, long_max = 0, lat_max = 0;
};
FixTable filter_gps_table(const FixTable& t, const GpsLimits& lim);
// The fixes of the first file at the given indices (in their order; indices outside the file are
// passed over) with everything that belongs to them, rebuilt as one file as the filter does.
FixTable keep_gps_fixes(const FixTable& t, const std::vector<std::int64_t>& kept);

// The number of fixes that the pair (i, i + 1) yields: the seconds between them counted with
// dates when they lie less than 3,600 s apart both by second of day and by date and second,
// else 1 (also for a pair that does not move forward).
std::int64_t resample_pair_count(const FixTable& t, std::int64_t i);
// One fix per second inside every such gap, positions on the straight line between the pair,
// the rest of fix i's values (speed, environment, rugby values) copied. Nothing (with the
// count in *needed) when the result would exceed kMaxResampledFixes. A table of .raw records
// becomes a table of values (its records do not describe the new fixes).
using GpsPairProgress = std::function<void(std::int64_t pair)>;
std::optional<FixTable> resample_gps_table(const FixTable& t, std::int64_t* needed = nullptr,
                                           const GpsPairProgress& progress = {});

// The rebuild after a filter or a resample: one file of n = GPS_coords fixes, the first and last
// fix, the time differences (each stored with the earlier fix), the distances, offsets and
// bounds.
void rebuild_gps_table(FixTable& t);

// Settings of the track vertices.
struct GpsVertexSettings {
  std::int32_t altitude_offset = 0;  // gps_all_altitude_addition_offset
  double scale_down = 1.0;           // opengl_gps_elevation_scale_down_slider_val (0 reads 1)
  bool every_file = true;            // the "Multi?" box: bounds over every file's fixes, else the first file's
};
struct GpsTrackBounds {
  double longitude_min = 0, longitude_max = 0, latitude_min = 0, latitude_max = 0;
  double altitude_min = 0, altitude_max = 0;
  double gps_long_fact = 1, gps_lat_fact = 1;
  double range_long = 0.01, range_lat = 0.01;
};
// Bounds over every file's fixes (the first file's without `every_file`), the environment
// columns' minimum and maximum over the same files into the table,
// and the vertices (3 per fix, at the fix's table index): x and y in [-1, 1] scaled by the
// aspect factors, z = (height - offset) / scale_down.
GpsTrackBounds create_gps_3d_array_data(FixTable& t, const GpsVertexSettings& s, std::vector<double>& gps_3d_array);
// z of every fix again (elevation loaded, depth as altitude off).
void gps_create_height_channels(const FixTable& t, const GpsVertexSettings& s, std::vector<double>& gps_3d_array);
// Depth as altitude: every event with fix number k > 0 sets z of fix k - 1 (later events win);
// numbers outside the table are skipped.
void depth_as_altitude(std::span<const std::int32_t> fix_number, std::span<const std::int32_t> pressure,
                       double slider, std::int64_t fixes, std::vector<double>& gps_3d_array);

// The elevation grid.
struct ElevationGrid {
  std::int32_t elevation_lat_points = 0, elevation_long_points = 0;
  double elevation_long_min = 0, elevation_long_max = 0, elevation_lat_min = 0, elevation_lat_max = 0;
  std::vector<double> elevation_data;  // row r, column c at r x long_points + c
  std::int32_t elevation_data_min_value = 0, elevation_data_max_value = 0;
  std::int32_t gps_all_altitude_addition_offset = 0;  // mean of the grid, whole number
};
// The largest elevation, up or down, a grid line may hold.
inline constexpr double kElevationLimitMetres = 1'000'000;
// Reads an elevation CSV. Nothing, with the reason in *error, when the header is missing or
// not numbers, the counts are not positive or exceed the lines the file holds, or a grid line
// is short, not numbers or beyond kElevationLimitMetres (the line is named).
std::optional<ElevationGrid> read_elevation_csv(const std::filesystem::path& path, std::string* error);

struct ElevationMesh {
  std::vector<double> elev_vertices;      // 18 per cell
  std::vector<double> elev_vertices_col;  // 24 per cell
  std::int32_t elevation_vertices = 0;
};
// The triangle mesh at grid step `sub_sample` (1 to 200); lat_min and lat_max in degrees (the
// page's bound boxes). A flat grid gives every vertex z 0.
ElevationMesh create_elevation_matrix(const ElevationGrid& g, int sub_sample, double lat_min, double lat_max);
// Replaces every grid value below `water_level` (restored from `backup` first, when given) by
// roughness x (random 0 to 32767) / 32767 / 20.
void elevation_sea_roughness(std::vector<double>& data, const std::vector<double>* backup, double water_level,
                             double roughness, std::mt19937& rng);

// The GPS grid files for an online elevation service: points of (divisions + 1) latitudes by
// (divisions + 1) longitudes, 250,001 to a file, "<folder>/GPS_Grid_data_<split>_<k>.txt".
struct GpsGridRequest {
  double long_min = 0, long_max = 0, lat_min = 0, lat_max = 0;
  std::int64_t divisions_long = 500, divisions_lat = 500;
};
inline constexpr std::int64_t kGridPointsPerFile = 250001;
inline constexpr std::int64_t kMaxGridDivisions = 10000;
// The files written; nothing, with the reason in *error, for a zero range, divisions outside 1
// to 10,000 or a file that cannot be written.
std::optional<std::vector<std::filesystem::path>> write_gps_grid_files(const GpsGridRequest& r,
                                                                       const std::filesystem::path& folder,
                                                                       const std::string& split_name, std::string* error);
// Converts the service's answer (a header line, then records of tab-separated fields: the first
// of five fields with a leading name, the rest of four) into the lines of an elevation CSV after
// its two header lines; reading stops at the first record that cannot be read. Returns the
// records converted; nothing when the answer cannot be opened.
std::optional<std::int64_t> convert_elevation_answer(const std::filesystem::path& answer, std::ostream& out,
                                                     std::string* error);

// The environment search: marks (sets to 1) every fix of column `column` whose value satisfies
// the checked comparisons; returns the text appended to the log.
struct EnvironSearch {
  int column = 0;
  bool greater = false, less = false;
  double greater_value = 1.0, less_value = 1.0;
  std::string column_name;
};
std::string search_gps_environ(const FixTable& t, const EnvironSearch& s, std::vector<std::uint8_t>& marks);

// A number in the general format of a stream (up to 15 significant digits).
std::string general_number(double v, int digits = 15);

}  // namespace trevant
