/*
 * Reshapes GPS fix tables and builds the data the track and terrain views draw. keep_gps_fixes,
 * filter_gps_table and resample_gps_table each build a new one-file FixTable: make_like allocates
 * it, copy_values and set_fix fill each fix, and rebuild_gps_table resets the per-file counts and
 * time gaps. create_gps_3d_array_data turns fixes into normalised x, y, z vertices with their
 * bounds, and gps_create_height_channels and depth_as_altitude rewrite only z afterwards. For
 * terrain, write_gps_grid_files writes the point grid sent to an elevation service,
 * convert_elevation_answer turns its answer into comma-separated lines, read_elevation_csv parses
 * such a file into an ElevationGrid, and create_elevation_matrix builds its coloured triangles.
 * search_gps_environ marks fixes whose environment column passes a threshold.
 */
#include "gps/gps_track.h"

#include "platform/replacing_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <locale>
#include <cmath>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>

#include "gps/gps_sync.h"
#include "platform/replacing_file.h"

namespace trevant {
namespace {

// Used by create_elevation_matrix to turn latitudes in degrees into radians.
constexpr double kPi = 3.141592653589793;

// Fixes of file f and the stride of its environment columns.
std::int64_t file_count(const FixTable& t, int f) {
  // Per-file counts win when present; without them file 0 falls back to GPS_coords and any other
  // file counts 0 fixes.
  if (f < static_cast<int>(t.multi_gps_files_coords_count.size())) return t.multi_gps_files_coords_count[static_cast<std::size_t>(f)];
  return f == 0 ? t.GPS_coords : 0;
}

// A new one-file table of n fixes with the descriptive fields of t and the arrays t has.
bool make_like(const FixTable& t, std::int64_t n, FixTable& u) {
  std::string failed;
  // The environment and acc-gyro arrays are allocated in u only when t has them, so copy_values
  // copies them only in that case.
  const GpsArrays extra{!t.gps_environ.empty(), !t.gps_acc_gyro_store.empty()};
  // On failure the name in failed is dropped; keep_gps_fixes then returns the partly built u, and
  // resample_gps_table returns nullopt.
  if (!allocate_gps_arrays_memory(u, n, 1, &failed, extra)) return false;
  u.source = t.source;
  u.import_gps_type = t.import_gps_type;
  u.gps_environ_loaded = t.gps_environ_loaded;
  u.gps_ground_speed_present = t.gps_ground_speed_present;
  u.gps_behaviour_separate = t.gps_behaviour_separate;
  u.rugby_gps = t.rugby_gps;
  u.rugby_time_start = t.rugby_time_start;
  u.rugby_time_stop = t.rugby_time_stop;
  u.dr_data = t.dr_data;
  u.GPS_dr_coords = t.GPS_dr_coords;
  // u is a single file, so only the first file's name and plain colour carry over.
  if (!t.file_names.empty()) u.file_names.assign(1, t.file_names.front());
  if (!t.gps_multi_plain_colour.empty()) u.gps_multi_plain_colour.assign(1, t.gps_multi_plain_colour.front());
  u.GPS_coords = n;
  return true;
}

// Copies fix i of file 0 of t to fix j of u (n_t, n_u: the files' counts for the environment
// stride), the position and date given.
void copy_values(const FixTable& t, std::int64_t i, std::int64_t n_t, FixTable& u, std::int64_t j, std::int64_t n_u) {
  // Environment values are column-major within a file: column k of fix i sits at k * n_t + i. With
  // n_t = 100, column 2 of fix 5 is at 205, which is why each table's own count is passed.
  // Acc-gyro values are fix-major instead, kRugbyStoreValues per fix. Any index outside either
  // array is skipped.
  const std::size_t si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
  if (si < t.gps_ground_speed.size() && sj < u.gps_ground_speed.size()) u.gps_ground_speed[sj] = t.gps_ground_speed[si];
  if (!t.gps_environ.empty() && !u.gps_environ.empty())
    for (int k = 0; k < kGpsEnvironColumns; ++k) {
      const std::size_t a = static_cast<std::size_t>(k * n_t + i), b = static_cast<std::size_t>(k * n_u + j);
      if (a < t.gps_environ.size() && b < u.gps_environ.size()) u.gps_environ[b] = t.gps_environ[a];
    }
  if (!t.gps_acc_gyro_store.empty() && !u.gps_acc_gyro_store.empty())
    for (int k = 0; k < kRugbyStoreValues; ++k) {
      const std::size_t a = static_cast<std::size_t>(kRugbyStoreValues * i + k), b = static_cast<std::size_t>(kRugbyStoreValues * j + k);
      if (a < t.gps_acc_gyro_store.size() && b < u.gps_acc_gyro_store.size()) u.gps_acc_gyro_store[b] = t.gps_acc_gyro_store[a];
    }
}

// Each fix takes six doubles (longitude, latitude, height, day, month, year); the seconds go to
// gps_accum_time at the same index. j must lie within u's allocated fixes.
void set_fix(FixTable& u, std::int64_t j, double lon, double lat, double h, const GpsStamp& s) {
  double* f = &u.gps_long_lat_height[static_cast<std::size_t>(6 * j)];
  f[0] = lon;
  f[1] = lat;
  f[2] = h;
  f[3] = s.day;
  f[4] = s.month;
  f[5] = s.year;
  u.gps_accum_time[static_cast<std::size_t>(j)] = s.second;
}

// Strips spaces, tabs and quotes at both ends, plus a trailing '\r', and drops one leading '+'
// because from_chars does not accept it. The whole rest must parse, so "12abc" and an empty field
// return false. from_chars ignores the locale.
bool parse_double_field(std::string_view f, double& v) {
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t' || f.front() == '"')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '\r' || f.back() == '"')) f.remove_suffix(1);
  if (f.empty()) return false;
  if (f.front() == '+') f.remove_prefix(1);
  const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  return r.ec == std::errc() && r.ptr == f.data() + f.size();
}

// Keeps empty fields: "a,,b" gives a, "", b; a trailing separator adds a final empty field, and an
// empty line gives one empty field.
std::vector<std::string_view> split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t c = line.find(sep, start);
    out.push_back(line.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start));
    if (c == std::string_view::npos) break;
    start = c + 1;
  }
  return out;
}

}  // namespace

// Uses the classic locale so the decimal mark is always '.'; digits counts significant figures in
// the default format, e.g. 0.1234567 with 6 gives "0.123457".
std::string general_number(double v, int digits) {
  std::ostringstream o;
  o.imbue(std::locale::classic());
  o.precision(digits);
  o << v;
  return o.str();
}

// Makes t a single enabled file of GPS_coords fixes, first 0 and last n - 1 (-1 when empty). Each
// fix's time difference is measured to the next fix, and the last fix gets kNoTimeDiff.
// gps_time_diff must already hold n entries.
void rebuild_gps_table(FixTable& t) {
  const std::int64_t n = t.GPS_coords;
  t.max_gps_coords = n;
  t.multi_gps_overall_max_gps_coords = n;
  t.multi_gps_files_count = 1;
  t.multi_gps_files_coords_count.assign(1, n);
  t.max_gps_coords_first_dataset = n;
  t.multi_gps_file_enabled.assign(1, 1);
  t.gps_first_coord = 0;
  t.gps_last_coord = n - 1;
  for (std::int64_t i = 0; i < n; ++i)
    t.gps_time_diff[static_cast<std::size_t>(i)] =
        i + 1 < n ? gps_time_difference(t.date(i), t.gps_accum_time[static_cast<std::size_t>(i)], t.date(i + 1),
                                        t.gps_accum_time[static_cast<std::size_t>(i + 1)])
                  : kNoTimeDiff;
  finish_fix_table(t);
}

FixTable keep_gps_fixes(const FixTable& t, const std::vector<std::int64_t>& kept) {
  // Only file 0 is used, capped by the size of gps_accum_time.
  const std::int64_t n0 = std::min<std::int64_t>(file_count(t, 0), static_cast<std::int64_t>(t.gps_accum_time.size()));
  std::vector<std::int64_t> in_range;
  in_range.reserve(kept.size());
  // Indices outside [0, n0) are dropped; order and repeats are kept. With n0 = 5, {3, -1, 3, 10}
  // keeps fix 3 twice.
  for (const std::int64_t i : kept)
    if (i >= 0 && i < n0) in_range.push_back(i);
  const std::int64_t n = static_cast<std::int64_t>(in_range.size());
  FixTable u;
  if (!make_like(t, n, u)) return u;
  // The raw records are copied only when t holds one for each fix of file 0; otherwise u gets
  // none.
  const bool records = t.gps_array.size() >= static_cast<std::size_t>(n0);
  if (records) u.gps_array.reserve(static_cast<std::size_t>(n));
  for (std::int64_t j = 0; j < n; ++j) {
    const std::int64_t i = in_range[static_cast<std::size_t>(j)];
    std::copy_n(t.gps_long_lat_height.begin() + 6 * i, 6, u.gps_long_lat_height.begin() + 6 * j);
    u.gps_accum_time[static_cast<std::size_t>(j)] = t.gps_accum_time[static_cast<std::size_t>(i)];
    // Strides are the source file's count n0 and the new table's count n, matching each table's
    // environment layout.
    copy_values(t, i, n0, u, j, n);
    if (records) u.gps_array.push_back(t.gps_array[static_cast<std::size_t>(i)]);
  }
  rebuild_gps_table(u);
  return u;
}

FixTable filter_gps_table(const FixTable& t, const GpsLimits& lim) {
  const std::int64_t n0 = std::min<std::int64_t>(file_count(t, 0), static_cast<std::int64_t>(t.gps_accum_time.size()));
  std::vector<std::int64_t> kept;
  for (std::int64_t i = 0; i < n0; ++i) {
    const double lo = t.longitude(i), la = t.latitude(i);
    // Both ends of each limit are included. A NaN coordinate fails every comparison, so that fix
    // is dropped.
    if (lim.long_min <= lo && lo <= lim.long_max && lim.lat_min <= la && la <= lim.lat_max) kept.push_back(i);
  }
  return keep_gps_fixes(t, kept);
}

// Gives how many output fixes the pair (i, i + 1) yields, counting fix i but not fix i + 1. A gap
// of 3600 s or more in gps_accum_time, or an elapsed time from the stamps outside 1 to 3599 s,
// gives 1, so no fixes are inserted. A 5 s gap gives 5: fix i plus 4 inserted. Needs i + 1 <
// gps_accum_time.size().
std::int64_t resample_pair_count(const FixTable& t, std::int64_t i) {
  const std::int32_t t0 = t.gps_accum_time[static_cast<std::size_t>(i)];
  const std::int32_t t1 = t.gps_accum_time[static_cast<std::size_t>(i + 1)];
  if (std::abs(static_cast<std::int64_t>(t1) - t0) >= 3600) return 1;
  const std::int64_t elapsed = gps_elapsed_seconds(fix_stamp(t, i), fix_stamp(t, i + 1));
  return elapsed > 0 && elapsed < 3600 ? elapsed : 1;
}

std::optional<FixTable> resample_gps_table(const FixTable& t, std::int64_t* needed, const GpsPairProgress& progress) {
  const std::int64_t n0 = std::min<std::int64_t>(file_count(t, 0), static_cast<std::int64_t>(t.gps_accum_time.size()));
  if (n0 <= 0) return std::nullopt;
  std::int64_t n = 1;
  // The starting 1 stands for the last fix, which no pair counts. Pair gaps of 5 s and 2 s over
  // three fixes give n = 1 + 5 + 2 = 8.
  for (std::int64_t i = 0; i + 1 < n0; ++i) n += resample_pair_count(t, i);
  // The count is reported before the size check, so the caller learns it even when the table would
  // be too large.
  if (needed) *needed = n;
  if (n > kMaxResampledFixes) return std::nullopt;
  FixTable u;
  if (!make_like(t, n, u)) return std::nullopt;
  // A resampled table no longer holds raw records, so a Raw source is relabelled as Csv and its
  // import type is changed.
  if (u.source == GpsSource::Raw) {
    u.source = GpsSource::Csv;
    u.import_gps_type = 2;
  }
  std::int64_t j = 0;
  for (std::int64_t i = 0; i + 1 < n0; ++i) {
    // Progress is reported every 5000 pairs, starting with pair 0.
    if (progress && i % 5000 == 0) progress(i);
    const std::int64_t k = resample_pair_count(t, i);
    const GpsStamp s = fix_stamp(t, i);
    const double lo0 = t.longitude(i), la0 = t.latitude(i), h0 = t.height(i);
    const double dlo = t.longitude(i + 1) - lo0, dla = t.latitude(i + 1) - la0, dh = t.height(i + 1) - h0;
    for (std::int64_t m = 0; m < k; ++m, ++j) {
      // Linear interpolation with one second per step. With k = 4 and m = 2, f = 0.5 puts the fix
      // halfway and stamps it 2 s after fix i. Environment and other values are copied from fix i,
      // not interpolated.
      const double f = static_cast<double>(m) / static_cast<double>(k);
      set_fix(u, j, lo0 + f * dlo, la0 + f * dla, h0 + f * dh, m == 0 ? s : advance_stamp(s, m));
      copy_values(t, i, n0, u, j, n);
    }
  }
  // j has grown by each pair's count, so it now equals n - 1, the slot left for the last source
  // fix.
  set_fix(u, j, t.longitude(n0 - 1), t.latitude(n0 - 1), t.height(n0 - 1), fix_stamp(t, n0 - 1));
  copy_values(t, n0 - 1, n0, u, j, n);
  rebuild_gps_table(u);
  return u;
}

namespace {

// Fills the min and max of each environment column into gps_environ_min_max at 2k and 2k + 1. A
// column with no values keeps 0 and 0. File f's block starts at kGpsEnvironColumns *
// multi_gps_overall_max_gps_coords * f and is column-major inside it, using that file's own count.
void environ_bounds(FixTable& t, bool every_file) {
  t.gps_environ_min_max.fill(0);
  if (t.gps_environ.empty()) return;
  const int files = every_file ? std::max(t.multi_gps_files_count, 1) : 1;
  for (int k = 0; k < kGpsEnvironColumns; ++k) {
    bool any = false;
    double lo = 0, hi = 0;
    for (int f = 0; f < files; ++f) {
      const std::int64_t n = file_count(t, f);
      const std::size_t base = static_cast<std::size_t>(kGpsEnvironColumns * t.multi_gps_overall_max_gps_coords * f);
      for (std::int64_t i = 0; i < n; ++i) {
        const std::size_t at = base + static_cast<std::size_t>(k * n + i);
        if (at >= t.gps_environ.size()) break;
        const double v = t.gps_environ[at];
        if (!any) lo = hi = v, any = true;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    t.gps_environ_min_max[static_cast<std::size_t>(2 * k)] = lo;
    t.gps_environ_min_max[static_cast<std::size_t>(2 * k + 1)] = hi;
  }
}

// A scale-down of 0 counts as 1. With height 120, offset 20 and scale 10, z is 10.
double vertex_z(const FixTable& t, std::int64_t k, const GpsVertexSettings& s) {
  const double scale = s.scale_down == 0 ? 1.0 : s.scale_down;
  return (t.height(k) - s.altitude_offset) / scale;
}

// t.at maps a file and its local index to the global fix index k. A file stops at the first k
// whose six doubles lie past gps_long_lat_height. every_file false visits file 0 only.
template <class F>
void for_each_fix(const FixTable& t, F f, bool every_file = true) {
  const int files = every_file ? std::max(t.multi_gps_files_count, 1) : 1;
  for (int file = 0; file < files; ++file) {
    const std::int64_t n = file_count(t, file);
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t k = t.at(file, i);
      if (6 * k + 5 >= static_cast<std::int64_t>(t.gps_long_lat_height.size())) break;
      f(k);
    }
  }
}

}  // namespace

GpsTrackBounds create_gps_3d_array_data(FixTable& t, const GpsVertexSettings& s, std::vector<double>& v) {
  GpsTrackBounds b;
  bool any = false;
  // The first pass only finds the bounds, seeded from the first fix visited; the vertices need the
  // final ranges and are built in the second pass.
  for_each_fix(t, [&](std::int64_t k) {
    const double lo = t.longitude(k), la = t.latitude(k), h = t.height(k);
    if (!any) {
      b.longitude_min = b.longitude_max = lo;
      b.latitude_min = b.latitude_max = la;
      b.altitude_min = b.altitude_max = h;
      any = true;
    }
    b.longitude_min = std::min(b.longitude_min, lo);
    b.longitude_max = std::max(b.longitude_max, lo);
    b.latitude_min = std::min(b.latitude_min, la);
    b.latitude_max = std::max(b.latitude_max, la);
    b.altitude_min = std::min(b.altitude_min, h);
    b.altitude_max = std::max(b.altitude_max, h);
  }, s.every_file);
  environ_bounds(t, s.every_file);
  b.range_long = b.longitude_max - b.longitude_min;
  b.range_lat = b.latitude_max - b.latitude_min;
  // A zero range, e.g. a single fix, becomes 0.01 so the division below stays finite.
  if (b.range_long == 0) b.range_long = 0.01;
  if (b.range_lat == 0) b.range_lat = 0.01;
  // Only the shorter axis's factor changes; the longer one keeps its GpsTrackBounds value. With
  // ranges 0.2 in longitude and 0.1 in latitude, gps_lat_fact becomes 0.5, and the track keeps its
  // shape.
  if (b.range_long > b.range_lat) b.gps_lat_fact = b.range_lat / b.range_long;
  if (b.range_lat > b.range_long) b.gps_long_fact = b.range_long / b.range_lat;
  // One vertex slot per six-double fix slot, zero-filled, so slots not visited stay at 0. Vertex k
  // belongs to global fix k.
  v.assign(3 * t.gps_long_lat_height.size() / 6, 0.0);
  for_each_fix(t, [&](std::int64_t k) {
    double* p = &v[static_cast<std::size_t>(3 * k)];
    // Maps min..max onto -1..1 before the factor: a longitude halfway along the range gives 0.
    p[0] = (2 * (t.longitude(k) - b.longitude_min) / b.range_long - 1) * b.gps_long_fact;
    p[1] = (2 * (t.latitude(k) - b.latitude_min) / b.range_lat - 1) * b.gps_lat_fact;
    p[2] = vertex_z(t, k, s);
  });
  return b;
}

// Rewrites only z with vertex_z, so x and y from create_gps_3d_array_data stay as they are; slots
// beyond v are skipped.
void gps_create_height_channels(const FixTable& t, const GpsVertexSettings& s, std::vector<double>& v) {
  for_each_fix(t, [&](std::int64_t k) {
    if (3 * k + 2 < static_cast<std::int64_t>(v.size())) v[static_cast<std::size_t>(3 * k + 2)] = vertex_z(t, k, s);
  });
}

// fix_number holds 1-based fixes. Entries whose fix lies outside 1..fixes, or whose vertex is not
// in v, are skipped, and a later entry for the same fix overwrites an earlier one. A pressure of
// 250000 with slider 1 gives z = -2.5; a slider of 0 counts as 1.
void depth_as_altitude(std::span<const std::int32_t> fix_number, std::span<const std::int32_t> pressure, double slider,
                       std::int64_t fixes, std::vector<double>& v) {
  const double scale = slider == 0 ? 1.0 : slider;
  const std::size_t n = std::min(fix_number.size(), pressure.size());
  for (std::size_t e = 0; e < n; ++e) {
    const std::int64_t k = fix_number[e];
    if (k <= 0 || k > fixes || 3 * k > static_cast<std::int64_t>(v.size())) continue;
    v[static_cast<std::size_t>(3 * (k - 1) + 2)] = -(pressure[e] / 100000.0) / scale;
  }
}

// Expects the comma-separated form convert_elevation_answer writes after two numeric header lines:
// rows and columns, then longitude min and max and latitude min and max, then rows * columns lines
// whose third field is the elevation. Lines beyond those are ignored. On failure the reason goes
// to error when given.
std::optional<ElevationGrid> read_elevation_csv(const std::filesystem::path& path, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("The elevation file cannot be opened: " + path.string());
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail("The elevation file cannot be read: " + path.string());
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // The string is cut to the bytes actually read, in case the file shrank after its size was
  // taken.
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::vector<std::string_view> lines;
  {
    std::string_view all(text);
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string_view::npos) end = all.size();
      std::string_view l = all.substr(start, end - start);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      // Lines of numbers begin with a digit or '-'; others are headers or blank.
      if (!l.empty() && (std::isdigit(static_cast<unsigned char>(l.front())) || l.front() == '-')) lines.push_back(l);
      start = end + 1;
    }
  }
  if (lines.size() < 2) return fail("The elevation file has no grid size and bounds lines.");
  ElevationGrid g;
  const auto head = split(lines[0], ',');
  double rows = 0, cols = 0;
  // Rows and columns must be whole numbers of at least 1: "2.5" or "0" fails.
  if (head.size() < 2 || !parse_double_field(head[0], rows) || !parse_double_field(head[1], cols) || rows != std::floor(rows) ||
      cols != std::floor(cols) || rows < 1 || cols < 1)
    return fail("The first line of the elevation file must hold the numbers of rows and columns: " + std::string(lines[0]));
  const double points = rows * cols;
  // The lines after the two header lines must hold at least rows * columns points.
  if (points > static_cast<double>(lines.size() - 2))
    return fail("The elevation file announces " + general_number(rows) + " x " + general_number(cols) + " points but holds " +
                std::to_string(lines.size() - 2) + " grid lines.");
  const auto bounds = split(lines[1], ',');
  double bv[4];
  if (bounds.size() < 4) return fail("The second line of the elevation file must hold four bounds: " + std::string(lines[1]));
  for (int k = 0; k < 4; ++k)
    if (!parse_double_field(bounds[static_cast<std::size_t>(k)], bv[k]))
      return fail("The second line of the elevation file must hold four bounds: " + std::string(lines[1]));
  // Rows run along latitude and columns along longitude; create_elevation_matrix indexes the data
  // as row * columns + column.
  g.elevation_lat_points = static_cast<std::int32_t>(rows);
  g.elevation_long_points = static_cast<std::int32_t>(cols);
  g.elevation_long_min = bv[0];
  g.elevation_long_max = bv[1];
  g.elevation_lat_min = bv[2];
  g.elevation_lat_max = bv[3];
  const std::size_t n = static_cast<std::size_t>(points);
  try {
    g.elevation_data.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    return fail("Memory allocation error:  elevation_data");
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto f = split(lines[2 + i], ',');
    double z = 0;
    // Only the third field is parsed; the first two may hold anything.
    if (f.size() < 3 || !parse_double_field(f[2], z) || !std::isfinite(z))
      return fail("Line " + std::to_string(i + 3) + " of the elevation grid does not hold three numbers: " + std::string(lines[2 + i]));
    // No ground lies a thousand kilometres up or down; no-data markers (-9999, -32768) stay.
    if (std::abs(z) > kElevationLimitMetres)
      return fail("Line " + std::to_string(i + 3) + " of the elevation grid holds an elevation beyond +/-" +
                  general_number(kElevationLimitMetres) + " m: " + std::string(lines[2 + i]));
    g.elevation_data[i] = z;
  }
  // The first value seeds min and max; at least one value exists because rows and columns are at
  // least 1.
  double lo = g.elevation_data[0], hi = g.elevation_data[0];
  std::int64_t sum = 0;
  for (double z : g.elevation_data) {
    lo = std::min(lo, z);
    hi = std::max(hi, z);
    // A whole-number running sum, truncated after each addition.
    sum = static_cast<std::int64_t>(static_cast<double>(sum) + z);
  }
  g.elevation_data_min_value = saturate_int32(lo);
  g.elevation_data_max_value = saturate_int32(hi);
  g.gps_all_altitude_addition_offset = saturate_int32(static_cast<double>(sum / static_cast<std::int64_t>(n)));
  return g;
}

ElevationMesh create_elevation_matrix(const ElevationGrid& g, int sub_sample, double lat_min, double lat_max) {
  ElevationMesh m;
  // The step s is clamped to 1..200. An empty grid, or data shorter than rows * columns, gives an
  // empty mesh.
  const std::int64_t s = std::clamp(sub_sample, 1, 200);
  const std::int64_t nl = g.elevation_lat_points, nc = g.elevation_long_points;
  if (nl <= 0 || nc <= 0 || static_cast<std::int64_t>(g.elevation_data.size()) < nl * nc) return m;
  const double phi0 = lat_min / 180.0 * kPi, phi1 = lat_max / 180.0 * kPi;
  const double delta = phi1 - phi0;
  // x is scaled by the cosine of each row's latitude over that of the middle latitude, so rows
  // away from the middle narrow or widen as on a sphere. A middle cosine of 0 is replaced by 1.
  const double c_mid = std::cos(phi0 + delta / 2);
  const double cmid = c_mid == 0 ? 1.0 : c_mid;
  const double zmin = g.elevation_data_min_value, zrange = g.elevation_data_max_value - zmin;
  auto E = [&](std::int64_t r, std::int64_t c) { return g.elevation_data[static_cast<std::size_t>(r * nc + c)]; };
  // Heights are scaled into 0..0.2 from the grid's min to max; a flat grid gives 0 everywhere.
  auto Z = [&](std::int64_t r, std::int64_t c) { return zrange == 0 ? 0.0 : 0.2 * (E(r, c) - zmin) / zrange; };
  // Counts the cells the loops below visit, to reserve 18 vertex doubles and 24 colour doubles per
  // cell. With nl = 11 and s = 5, rows 0 and 5 are visited and (11 - 5 - 1) / 5 + 1 = 2.
  const std::int64_t rows = nl - s > 0 ? (nl - s - 1) / s + 1 : 0;
  const std::int64_t cols = nc - s > 0 ? (nc - s - 1) / s + 1 : 0;
  m.elev_vertices.reserve(static_cast<std::size_t>(18 * rows * cols));
  m.elev_vertices_col.reserve(static_cast<std::size_t>(24 * rows * cols));
  for (std::int64_t r = 0; r < nl - s; r += s) {
    const double phir = phi0 + delta * static_cast<double>(r) / static_cast<double>(nl);
    const double cr = std::cos(phir);
    const double y0 = 2 * (static_cast<double>(r) / static_cast<double>(nl) - 1);
    const double y1 = 2 * (static_cast<double>(r + s) / static_cast<double>(nl) - 1);
    for (std::int64_t c = 0; c < nc - s; c += s) {
      const double x0 = 2 * cr * (static_cast<double>(c) / static_cast<double>(nc) - 1) / cmid;
      const double x1 = 2 * cr * (static_cast<double>(c + s) / static_cast<double>(nc) - 1) / cmid;
      const double z00 = Z(r, c), z01 = Z(r, c + s), z10 = Z(r + s, c), z11 = Z(r + s, c + s);
      // Two triangles per cell: (r, c), (r, c + s), (r + s, c) and (r, c + s), (r + s, c + s), (r
      // + s, c).
      const double verts[18] = {x0, y0, z00, x1, y0, z01, x0, y1, z10, x1, y0, z01, x1, y1, z11, x0, y1, z10};
      m.elev_vertices.insert(m.elev_vertices.end(), verts, verts + 18);
      const double dy = y1 - y0, dz = z00 - z10;
      const double len = std::sqrt(dy * dy + dz * dz);
      // a is the slope along the row direction: 0 when z00 equals z10, rising as they differ.
      const double a = len == 0 ? 0.0 : std::acos(dy / len);
      const double base = 2.5 * z00;
      const double g_near = base + 0.2 + a * 0.3 * static_cast<double>(r) / static_cast<double>(nl);
      const double g_far = base + 0.2 + a * 0.3 * static_cast<double>(r + 1) / static_cast<double>(nl);
      for (int k = 0; k < 6; ++k) {
        // Red and blue follow the height of the cell's corner; green adds 0.2 and the slope
        // weighted by the row's share of the grid. The first four vertices take g_near and the
        // last two g_far; alpha is 1.
        const double col[4] = {base, k < 4 ? g_near : g_far, base, 1.0};
        m.elev_vertices_col.insert(m.elev_vertices_col.end(), col, col + 4);
      }
    }
  }
  m.elevation_vertices = static_cast<std::int32_t>(m.elev_vertices.size() / 3);
  return m;
}

void elevation_sea_roughness(std::vector<double>& data, const std::vector<double>* backup, double water_level,
                             double roughness, std::mt19937& rng) {
  // Restoring from the backup first keeps repeated calls from compounding and brings back points
  // that have risen above the level since. A backup of another size is ignored.
  if (backup && backup->size() == data.size()) data = *backup;
  std::uniform_int_distribution<int> random(0, 32767);
  for (double& z : data)
    if (z < water_level) z = roughness * random(rng) / 32767.0 / 20.0;
}

std::optional<std::vector<std::filesystem::path>> write_gps_grid_files(const GpsGridRequest& r,
                                                                       const std::filesystem::path& folder,
                                                                       const std::string& split_name, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Writing !(range != 0) also rejects NaN ranges; both ranges must be finite and not 0.
  if (!(r.long_max - r.long_min != 0) || !(r.lat_max - r.lat_min != 0) || !std::isfinite(r.long_max - r.long_min) ||
      !std::isfinite(r.lat_max - r.lat_min))
    return fail("The grid needs a longitude range and a latitude range that are not 0.");
  if (r.divisions_long < 1 || r.divisions_long > kMaxGridDivisions || r.divisions_lat < 1 || r.divisions_lat > kMaxGridDivisions)
    return fail("The numbers of divisions must lie between 1 and " + std::to_string(kMaxGridDivisions) + ".");
  // The files are one grid: each goes to its temporary file, and they replace the old ones
  // together only when every one is written.
  std::vector<std::filesystem::path> files;
  platform::ReplacingSet set;
  platform::ReplacingFile* out = nullptr;
  // Starting full makes the first point open the first file.
  std::int64_t in_file = kGridPointsPerFile;
  char buf[64];
  auto put = [&buf](platform::ReplacingFile& o, double v) {
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 8);
    o.write(buf, static_cast<std::size_t>(res.ptr - buf));
  };
  // Writes (divisions_long + 1) * (divisions_lat + 1) points, longitude varying fastest: 500 by
  // 500 divisions give 251001 points. Each file holds at most kGridPointsPerFile points under a
  // header line and is named after split_name and its index.
  for (std::int64_t j = 0; j <= r.divisions_lat; ++j) {
    const double lat = r.lat_min + static_cast<double>(j) * (r.lat_max - r.lat_min) / static_cast<double>(r.divisions_lat);
    for (std::int64_t i = 0; i <= r.divisions_long; ++i) {
      if (in_file == kGridPointsPerFile) {
        // The previous file is finished before the next is opened; a failure here stops the whole
        // grid.
        if (out && !out->finish()) return fail("The grid file could not be written: " + files.back().string() + ": " + out->error());
        files.push_back(folder / ("GPS_Grid_data_" + split_name + "_" + std::to_string(files.size()) + ".txt"));
        out = &set.add(files.back());
        if (!out->ok()) return fail("The grid file could not be created: " + files.back().string() + ": " + out->error());
        out->write("Longitude\tLatitude\n");
        in_file = 0;
      }
      const double lon = r.long_min + static_cast<double>(i) * (r.long_max - r.long_min) / static_cast<double>(r.divisions_long);
      put(*out, lon);
      out->write("\t");
      put(*out, lat);
      out->write("\n");
      ++in_file;
    }
  }
  // No old file is replaced unless every file commits; on failure the path that failed is
  // reported.
  if (!set.commit()) return fail("The grid file could not be written: " + set.failed().string() + ": " + set.error());
  return files;
}

// Reads the tab-separated answer and writes one "a,b,c" line per record, the grid-line form
// read_elevation_csv reads. The first line is skipped as a header and blank lines are skipped. The
// first malformed line ends the reading without an error, and the count of records written so far
// is returned. Only an unopenable file gives nullopt.
std::optional<std::int64_t> convert_elevation_answer(const std::filesystem::path& answer, std::ostream& out,
                                                     std::string* error) {
  std::ifstream in(answer, std::ios::binary);
  if (!in) {
    if (error) *error = "The elevation answer cannot be opened: " + answer.string();
    return std::nullopt;
  }
  std::string line;
  std::getline(in, line);  // header
  std::int64_t records = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto f = split(line, '\t');
    // The first record carries a leading name field.
    const std::size_t off = records == 0 && f.size() >= 5 ? 1 : 0;
    if (f.size() < off + 2) break;
    double a = 0, b = 0, c = 0;
    if (!parse_double_field(f[off], a) || !parse_double_field(f[off + 1], b)) break;
    // The third value is optional; when missing or empty it is written as 0.
    if (f.size() > off + 2 && !f[off + 2].empty() && !parse_double_field(f[off + 2], c)) break;
    out << general_number(a) << ',' << general_number(b) << ',' << general_number(c) << '\n';
    ++records;
  }
  return records;
}

// Marks fixes of file 0 whose value in the chosen column passes the test. With both tests on, a
// value must lie strictly between greater_value and less_value. marks grows to the fix count with
// zeros, and non-matching fixes keep their marks, so searches add up until the marks are cleared.
// Neither test set returns an empty log and leaves marks alone; a column out of range or no
// environment data marks nothing but still logs.
std::string search_gps_environ(const FixTable& t, const EnvironSearch& s, std::vector<std::uint8_t>& marks) {
  std::string log;
  if (!s.greater && !s.less) return log;
  const std::int64_t n = file_count(t, 0);
  if (marks.size() < static_cast<std::size_t>(n)) marks.resize(static_cast<std::size_t>(n), 0);
  if (s.column >= 0 && s.column < kGpsEnvironColumns && !t.gps_environ.empty())
    for (std::int64_t i = 0; i < n; ++i) {
      const std::size_t at = static_cast<std::size_t>(s.column * n + i);
      if (at >= t.gps_environ.size()) break;
      const double v = t.gps_environ[at];
      const bool hit = s.greater && s.less ? (s.greater_value < v && v < s.less_value)
                       : s.greater         ? v > s.greater_value
                                           : v < s.less_value;
      if (hit) marks[static_cast<std::size_t>(i)] = 1;
    }
  if (s.greater && s.less)
    log = s.column_name + " < " + general_number(s.less_value) + " & " + s.column_name + " > " + general_number(s.greater_value);
  else if (s.greater)
    log = s.column_name + " > " + general_number(s.greater_value);
  else
    log = s.column_name + " < " + general_number(s.less_value);
  return log + "\r\n";
}

}  // namespace trevant
