// The histograms of the 3-D builders: the 1-D/2-D histogram (type 4) with its convex hull, water
// levels, islands, bin clustering and event selections, and the 3-D histogram (type 8). Kernels
// over axis readers and an instance's bins; the operations over the application object
// (builder_ops.h) gather the inputs and call them. The day-series builders read the same kernels
// through axes over the day store's slots (`day_slot_axis`).
//
// Bins of the 1-D/2-D histogram: row y, column x at y * bins_x + x (x fastest), at most 300 x 300;
// a 1-D histogram uses row 0. Bins of the 3-D histogram: (ix, iy, iz) at (iz * n + iy) * n + ix,
// n at most 100.
//
// Axis lists of type 4. X: the common list (dotplot.h), 48 PPAM and 49 smoothed PPAM (/4096), 50
// time (bins over the range), 51 the lengths of the previous instance's cluster runs, 52 and
// above differential channel (index - 52). Y: the common list, 48 and 49 as for x, 50 and above
// differential channel (index - 50). Type 8: the common list, 48 and above differential channel
// (index - 48).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/xyz_dotplot.h"

namespace trevant {

inline constexpr int kHistMaxBins = 300;
inline constexpr int kHist3dMaxBins = 100;
inline constexpr int kWaterLevelSteps = 101;  // water levels 0 ... 100 percent
inline constexpr int kBinKmeansPasses = 300;
inline constexpr int kHistPpam = 48, kHistPpamSmooth = 49, kHistTime = 50, kHistConsecutive = 51;
inline constexpr int kHistXDifferential = 52, kHistYDifferential = 50, kHist3dDifferential = 48;
inline constexpr const char* kHist3dOutOfBounds = "3D hist value out of bounds. Possibly about to crash ";

// bins_x and bins_y held to 1 ... 300, water_level to 0 ... 100, hist3d_bins to 1 ... 100.
void hold_histogram_settings(Visualisation& v);

// What an axis of the normal builders reads beyond the split.
struct HistAxisSources {
  SplitView split;
  MagnetometerOffsets mag;
  std::span<const double> differentials;  // rows of split.n values
};
// The reader of list entry `entry` of an axis whose differential channels start at
// `first_differential`; entries 48 and 49 below it read PPAM and smoothed PPAM (/4096) when
// `ppam` is set. Entries without values (time, run lengths, rows past the store) read 0.
AxisReader hist_axis(const HistAxisSources& s, int entry, int first_differential, bool ppam);
// The value element of day-store slot `slot` at working day i (`quillan_store_in_days`, `length`
// days per slot); a slot outside 0 ... max_cols - 1 or past the store reads 0.
AxisReader day_slot_axis(std::span<const double> in_days, std::int64_t length, int max_cols, int slot);

// ---- 1-D/2-D histogram ----

enum class HistRule {
  Standard,   // create_1d2d_hist_new_vis
  DaySeries,  // create_1d2d_hist_new_vis_quillan: bins spread over (bins - 1), no grown maximum
};
enum class HistX {
  Value,        // the x reader
  Time,         // the event's place in the range (Standard) or the working day's (DaySeries)
  Consecutive,  // the lengths of the previous instance's cluster runs (Standard)
};

struct Hist1d2dInput {
  Hist1d2dInput(const SplitView& split, std::span<const std::uint8_t> sky_selected, int marked_filter)
      : filter(split, sky_selected, marked_filter), node(split, false, 0) {}
  AxisReader x, y;
  EventFilter filter;
  NodeMask node;
  HistRule rule = HistRule::Standard;
  HistX x_kind = HistX::Value;
  // Consecutive: the previous instance's cluster number of every split event; none for instance 0.
  std::span<const std::int32_t> clusters;
  bool first_instance = false;
};

// The limits in force: locked (the user's) or the data's. The type-4 instance's user limits are
// in force when `opt_1d2d_hist_lock_ranges` is on.
bool hist_limits_locked(const Visualisation& v);

// Data limits, bin widths, user limits and exceed flags (limits_1d2d 0-3 and 8-11, bin widths,
// user_limits_set, limits_exceed_x / _y). Returns the console lines of the run-length limits. False
// when no event passed (the counts stay 0).
bool hist_limits(const Hist1d2dInput& in, Visualisation& v, std::vector<std::string>& console);

// The bin of event i under the limits hist_limits left, or -1 when the event is not counted.
class HistBinner {
 public:
  HistBinner(const Hist1d2dInput& in, const Visualisation& v);
  std::int64_t operator()(std::int64_t i) const;
  bool counts_events() const { return on_; }  // false: no event has a bin (run lengths, empty range)

 private:
  std::int64_t axis_bin(double value, int a) const;
  const Hist1d2dInput& in_;
  bool on_ = false, two_d_ = false, locked_ = false, day_ = false, time_ = false;
  std::int64_t start_ = 0, bins_x_ = 1, bins_y_ = 1;
  double per_bin_ = 1;  // events per time bin
  std::array<double, 2> lo_{}, hi_{}, width_{};
};

// Counts of the passing events of [start_event, stop_event] into the first bins_x * bins_y
// entries of `counts` (zeroed first). Run lengths: every run end adds 1 at its length's bin.
void count_1d2d(const Hist1d2dInput& in, const Visualisation& v, std::span<double> counts);

// Heights of the counts (natural logarithms with `log`, 0 staying 0); returns the highest.
double hist_heights(std::span<const double> counts, bool log, std::span<double> heights);

// hist_counts_1d, hist_cumulative and the cumulative values of the 1-D histogram along x: per x
// bin the counts of every row of a 2-D histogram (`y_axis_enabled`), the first row's otherwise.
void hist_cumulative(Visualisation& v, std::span<const double> counts);

struct BinPoint {
  int x = 0, y = 0;  // column, row
  friend bool operator==(const BinPoint&, const BinPoint&) = default;
};
// The convex hull of `points` (any order, duplicates allowed) by the monotone chain: counter-clockwise
// from the lowest column (lowest row on ties), collinear points left out.
std::vector<BinPoint> convex_hull(std::vector<BinPoint> points);
// Marks the bins of the segment (x1, y1) - (x2, y2) in hull_mask: one bin per row where the
// segment rises at least as steeply as it runs, else one per column; bins outside the grid are
// left out.
void fill_hull_mask(Visualisation& v, int x1, int y1, int x2, int y2);
// The hull of the occupied bins (height above 0), its mask, area, centre and total, and the
// distinct heights as water levels.
void hist_hull(Visualisation& v, std::span<const double> heights);
// level_volume and level_bins at the 101 water levels p / 100 of the highest height.
void hist_water_curves(Visualisation& v, std::span<const double> heights);
// "% data" and "% convex hull" at water level p (0 ... 100): level_volume / hull_total and
// level_bins / hull_area in percent; 0 when the divisor is 0.
double percent_data(const Visualisation& v, int p);
double percent_hull(const Visualisation& v, int p);

// k-means of the occupied bins: kmeans_k nodes (1 ... 50) seeded at random bins, at most 300
// passes; each occupied bin joins its nearest node (the lowest on ties), tagged node + 1 in one of
// the two buffers of kmeans_bin_tag in turn (0: an empty bin); each node with bins moves to the
// height-weighted mean of its bins' (row, column), truncated. Ends after a pass that changed no
// bin; the last tags are left in the first buffer. Returns the passes run.
int hist_bin_kmeans(Visualisation& v, std::span<const double> heights, const RandomSource& random);

// 1 when (col, row) lies on the grid, is marked in hist_water_mask and has no island number yet.
int test_2d_array(const Visualisation& v, int col, int row);
// Marks (island id 1, growing) every cell of the 3 x 3 block round (row, col) that test_2d_array
// accepts, and queues it in `grow`.
void check_island_points(Visualisation& v, int row, int col, std::vector<std::int32_t>& grow);
// The water mask (with water_mark) of the bins above water_level percent of hist_max_height, and
// the 8-connected islands of the marked bins numbered from 2 in row-major order of their first
// bin (one breadth-first fill each); islands_present = their number.
void hist_islands(Visualisation& v, std::span<const double> heights);

// The selections asked for (each cleared after use): the chosen island's events, every event's
// island, the chosen bins' events, the marked rows' events. `marked` and `node_tag` are indexed by
// split event. Returns true when a selection ran; console lines go to `console`.
bool hist_selections(const Hist1d2dInput& in, Visualisation& v, std::span<std::int32_t> marked,
                     std::span<std::int32_t> node_tag, std::vector<std::string>& console);

// ---- 3-D histogram ----

struct Hist3dInput {
  Hist3dInput(const SplitView& split, std::span<const std::uint8_t> sky_selected, int marked_filter)
      : filter(split, sky_selected, marked_filter) {}
  AxisReader x, y, z;
  EventFilter filter;
};
// One axis of the 3-D histogram: n bins of equal width over [lo, hi], bin k holding the values
// from edge(k) up to but not including edge(k + 1), the last bin also hi. The builder counts with
// it and the export labels its bins with the same edges, so a file read back by its labels gives
// its counts.
struct Hist3dAxis {
  double lo = 0, hi = 0;
  std::int64_t n = 0;
  double edge(std::int64_t k) const;  // lo at 0, hi at n
  // The bin of `value`; -1 when it lies outside [lo, hi], is not a number or the axis has no width.
  std::int64_t bin(double value) const;
};
// Axis a (0 x, 1 y, 2 z) of the instance's last build: hist3d_range and hist3d_bins.
Hist3dAxis hist3d_axis(const Visualisation& v, int a);

struct Hist3dResult {
  std::int64_t out_of_bounds = 0;  // events left out for a bin outside the cube (not a number)
  bool locked = false;             // which message they take: 2 locked, 1 not
};
// Counts of the passing events into the first n^3 of `bins` (zeroed first), their copy as doubles
// in `target`, the data limits (limits_2d3d 0-5), the range binned, the largest and smallest
// count; the first build zeroes `origin`.
Hist3dResult build_hist3d(const Hist3dInput& in, Visualisation& v, std::span<std::int32_t> bins,
                          std::span<double> target, std::span<double> origin);

}  // namespace trevant
