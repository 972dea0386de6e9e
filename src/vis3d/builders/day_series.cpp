/*
 * Builds the day-series dot plots of types 1 and 2 and their colours. Each builder clips the
 * instance's range to the days that both the split and the day store hold, then keeps only the
 * days that pass the split's event filter. It reads each axis from a day-store slot, writes the
 * xyz rows and tracks the minimum and maximum per axis into limits_2d3d. It then rescales the rows
 * in place by scale_mode against those limits. Colouring uses a filter built the same way, so the
 * colour rows follow the point rows one for one.
 */
#include "vis3d/builders/day_series.h"

#include <algorithm>
#include <cmath>

#include "vis3d/builders/histogram.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// scale_mode 0 halves; 1 and 2 map lo ... hi to -0.5 ... 0.5. `empty_to_zero`: an empty or
// unusable range gives 0 (type 1), else leaves the value as it is (type 2).
double scaled(double value, int mode, double lo, double hi, bool empty_to_zero) {
  // Example for mode 1 with lo 2 and hi 6: the value 5 maps to (5 - 2) / 4 - 0.5 = 0.25, and lo
  // and hi map to -0.5 and 0.5.
  if (mode == 0) return value * 0.5;
  if (mode != 1 && mode != 2) return value;
  const double range = hi - lo;
  // A constant slot gives a range of 0, and infinite or NaN limits give a non-finite range; both
  // are caught here before the division.
  if (range == 0 || !std::isfinite(range)) return empty_to_zero ? 0.0 : value;
  return (value - lo) / range - 0.5;
}

}  // namespace

// The day store is read with the store length and the slot count, so an entry of max_cols or above
// reads as no slot.
AxisReader DaySeriesInputs::slot(int entry) const { return day_slot_axis(in_days, length, max_cols, entry); }

// With no split data this is 0, so the range is clipped to nothing. Otherwise it is the smaller
// count, because the filter reads the split at the same index that the slot reads from the store.
std::int64_t DaySeriesInputs::events() const { return split.graph_data == nullptr ? 0 : std::min(split.n, length); }

std::array<double, 4> build_day_dotplot_1d2d(const DaySeriesInputs& in, const ColourInputs& colours, Visualisation& v,
                                             PointRows rows) {
  std::array<double, 4> limits{};
  // A non-tracking instance keeps its points and limits untouched, and the caller gets all-zero
  // limits.
  if (!v.tracking) return limits;
  // The range is clipped before start and stop are read, so both loops stay inside events().
  clip_range(v, in.events());
  const std::int64_t start = v.start_event, stop = v.stop_event;
  const EventFilter filter(in.split, in.sky_selected, v.marked_events_filter);
  // With a marked filter of 0, this filter tests only the sky selection.
  const EventFilter sky_only(in.split, in.sky_selected, 0);
  const AxisReader ax = in.slot(v.channel_x), ay = in.slot(v.channel_y);
  // x is seeded from the first day whose sky cell is selected, y from the first passing day.
  bool x_seeded = false, y_seeded = false;
  for (std::int64_t i = start; i <= stop && !(x_seeded && y_seeded); ++i) {
    if (!x_seeded && sky_only.pass(i)) limits[0] = limits[1] = ax(i), x_seeded = true;
    if (!y_seeded && filter.pass(i)) limits[2] = limits[3] = ay(i), y_seeded = true;
  }
  // Writing is capped by both the row count and the xyz capacity, so a full buffer stops the loop
  // early and point_count can fall short of the passing days.
  const std::int64_t all = std::min<std::int64_t>(rows.rows(), static_cast<std::int64_t>(rows.xyz.size() / 3));
  double* xyz = rows.xyz.data();
  std::int64_t count = 0;
  for (std::int64_t i = start; i <= stop && count < all; ++i) {
    if (!filter.pass(i)) continue;
    const double x = ax(i), y = ay(i);
    // When no day passed in the seeding loop, the limits start from 0, so 0 stays inside the
    // range.
    limits[0] = std::min(limits[0], x), limits[1] = std::max(limits[1], x);
    limits[2] = std::min(limits[2], y), limits[3] = std::max(limits[3], y);
    xyz[3 * count] = x, xyz[3 * count + 1] = y, xyz[3 * count + 2] = 0.0;
    ++count;
  }
  v.point_count = static_cast<std::int32_t>(count);
  std::copy(limits.begin(), limits.end(), v.limits_2d3d.begin());
  // Scale mode 2 scales against entries 8 onward of limits_2d3d, which these builders never write.
  // The other modes use the limits just copied in.
  const std::size_t base = v.scale_mode == 2 ? 8 : 0;
  const auto& l = v.limits_2d3d;
  for (std::int64_t k = 0; k < count; ++k)
    for (std::size_t a = 0; a < 2; ++a)
      xyz[3 * k + static_cast<std::int64_t>(a)] = scaled(xyz[3 * k + static_cast<std::int64_t>(a)], v.scale_mode,
                                                         l[base + 2 * a], l[base + 2 * a + 1], true);
  // The same filter as the points, so colour k belongs to point k.
  point_colours_from(in.split, filter, in.slot(v.channel_colour), colours, v, rows);
  return limits;
}

void day_dotplot_colours(const DaySeriesInputs& in, const ColourInputs& colours, Visualisation& v, PointRows rows) {
  clip_range(v, in.events());
  const EventFilter filter(in.split, in.sky_selected, v.marked_events_filter);
  point_colours_from(in.split, filter, in.slot(v.channel_colour), colours, v, rows);
}

std::array<double, 6> build_day_dotplot_xyz(const DaySeriesInputs& in, const ColourInputs& colours,
                                            std::span<const double> radius, Visualisation& v, PointRows rows) {
  std::array<double, 6> lim{};
  if (!v.tracking) return lim;
  clip_range(v, in.events());
  const std::int64_t start = v.start_event, stop = v.stop_event;
  const EventFilter filter(in.split, in.sky_selected, v.marked_events_filter);
  // An x entry at or beyond the slot count puts the day position on x instead of a slot.
  const bool day_x = v.channel_x >= in.max_cols;
  const AxisReader ax = in.slot(v.channel_x), ay = in.slot(v.channel_y), az = in.slot(v.channel_z);
  const std::int64_t all = std::min<std::int64_t>(rows.rows(), static_cast<std::int64_t>(rows.xyz.size() / 3));
  double* xyz = rows.xyz.data();
  std::int64_t count = 0;
  for (std::int64_t i = start; i <= stop && count < all; ++i) {
    if (!filter.pass(i)) continue;
    // An entry that is no slot reads 0 (the day position on x).
    const double p[3] = {day_x ? time_axis_value(i, start, stop) : ax(i), ay(i), az(i)};
    for (std::size_t a = 0; a < 3; ++a) {
      // The first point seeds every axis, so the zero-initialised limits never widen the range.
      if (count == 0) lim[2 * a] = lim[2 * a + 1] = p[a];
      lim[2 * a] = std::min(lim[2 * a], p[a]);
      lim[2 * a + 1] = std::max(lim[2 * a + 1], p[a]);
      xyz[3 * count + static_cast<std::int64_t>(a)] = p[a];
    }
    ++count;
  }
  // A day-position x keeps at least -1 ... 1. For example, limits of -0.4 ... 0.7 become -1 ... 1.
  if (day_x) lim[0] = std::min(lim[0], -1.0), lim[1] = std::max(lim[1], 1.0);
  // The z limits come from the first count radius values only when that many are given. Otherwise
  // they stay the limits of the z slot.
  if (v.xyzplot_radius && count > 0 && radius.size() >= static_cast<std::size_t>(count)) {
    const auto [lo, hi] = std::minmax_element(radius.begin(), radius.begin() + count);
    lim[4] = *lo, lim[5] = *hi;
  }
  // A y entry equal to the slot count is no slot and reads 0, so its limits are fixed at -1 ... 1.
  if (v.channel_y == in.max_cols) {
    lim[2] = -1, lim[3] = 1;
    if (!v.xyzplot_radius) lim[4] = -1, lim[5] = 1;
  }
  v.point_count = static_cast<std::int32_t>(count);
  std::copy(lim.begin(), lim.end(), v.limits_2d3d.begin());
  const std::size_t base = v.scale_mode == 2 ? 8 : 0;
  const auto& l = v.limits_2d3d;
  for (std::int64_t k = 0; k < count; ++k)
    for (std::size_t a = 0; a < 3; ++a)
      xyz[3 * k + static_cast<std::int64_t>(a)] = scaled(xyz[3 * k + static_cast<std::int64_t>(a)], v.scale_mode,
                                                         l[base + 2 * a], l[base + 2 * a + 1], false);
  point_colours_from(in.split, filter, in.slot(v.channel_colour), colours, v, rows);
  return lim;
}

}  // namespace trevant
