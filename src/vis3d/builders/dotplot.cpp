/*
 * Builds the point rows of the one- and two-channel dot plots and of the ball, and colours those
 * points from a chosen channel through a colour-map bank. Each builder clips the event range,
 * walks the events that pass the EventFilter and writes one point per event with its offset from
 * start_event in `reference`. It then sets point_count, copies the points into the morph target
 * and colours them last, since the colour pass walks the same filtered events and stops at
 * point_count. Shared state lives in the Visualisation: start/stop events, limits_2d3d,
 * point_count and the morph-origin flag. The ball reads the per-event vectors that
 * fill_pass_data_acc and fill_pass_data_mag write into pass_data, so those must run before it.
 */
#include "vis3d/builders/dotplot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vis3d/model/colourmaps.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// One row of the axis table; a one-channel entry repeats its channel three times so every slot
// points at valid data.
struct AxisEntry {
  int channels[3];  // one channel, or three for a magnitude
  double divisor;
  bool magnitude;
  // For a magnitude all three offsets apply; for one channel only the offset picked by `axis`.
  bool mag_offsets;  // the magnetometer offsets come off (x, y, z; for one channel its axis)
  int axis;          // 0, 1, 2: which offset a one-channel entry takes
};

// The divisor most entries share.
constexpr double kG = 4096.0;

// Builds a one-channel entry; `axis` matters only when `off` is set.
constexpr AxisEntry one(int c, double d, bool off = false, int axis = 0) { return {{c, c, c}, d, false, off, axis}; }
// Builds a magnitude entry over three channels, always with divisor kG.
constexpr AxisEntry magnitude(int x, int y, int z, bool off = false) { return {{x, y, z}, kG, true, off, 0}; }

// Indexed by the axis index, so the order of the entries fixes what each index reads; index
// kAxisChannels itself is the time axis, handled in PointAxis.
constexpr std::array<AxisEntry, kAxisChannels> kAxisTable = {
    magnitude(CH_ACC_X, CH_ACC_Y, CH_ACC_Z),
    magnitude(CH_ACC_STATIC_X, CH_ACC_STATIC_Y, CH_ACC_STATIC_Z),
    magnitude(CH_MAG_X, CH_MAG_Y, CH_MAG_Z, true),
    magnitude(CH_MAG_SMOOTH_X, CH_MAG_SMOOTH_Y, CH_MAG_SMOOTH_Z),
    one(CH_ACC_X, kG), one(CH_ACC_STATIC_X, kG), one(CH_ACC_Y, kG), one(CH_ACC_STATIC_Y, kG), one(CH_ACC_Z, kG),
    one(CH_ACC_STATIC_Z, kG),
    one(CH_MAG_X, kG, true, 0), one(CH_MAG_SMOOTH_X, kG), one(CH_MAG_NORM_X, kG), one(CH_MAG_MEDIAN_X, kG, true, 0),
    one(CH_MAG_Y, kG, true, 1), one(CH_MAG_SMOOTH_Y, kG), one(CH_MAG_NORM_Y, kG), one(CH_MAG_MEDIAN_Y, kG, true, 1),
    one(CH_MAG_Z, kG, true, 2), one(CH_MAG_SMOOTH_Z, kG), one(CH_MAG_NORM_Z, kG), one(CH_MAG_MEDIAN_Z, kG, true, 2),
    one(CH_TEMPERATURE, 100),
    one(CH_PRESSURE, 100000), one(CH_PRESSURE_SMOOTH, 100000),
    one(CH_VEDBA, kG), one(CH_VEDBA_SMOOTH, kG), one(CH_ODBA, kG), one(CH_ODBA_SMOOTH, kG), one(CH_VESBA, kG),
    one(CH_VESBA_SMOOTH, kG), one(CH_VESBA_PLUS, kG), one(CH_VESBA_PLUS_SMOOTH, kG), one(CH_ANGULAR_VELOCITY, kG),
    one(CH_ANALOGUE, 1), one(CH_ANALOGUE_SMOOTH, 1),
    one(CH_MAG_VECSUM, kG), one(CH_MAG_VECSUM_SMOOTH, kG),
    one(CH_PITCH, 500), one(CH_PITCH_SMOOTH, 500), one(CH_ROLL, 500), one(CH_ROLL_SMOOTH, 500),
    one(CH_HEADING, kG), one(CH_HEADING_SMOOTH, kG),
    one(CH_GPS_LONGITUDE, 10000000), one(CH_GPS_LATITUDE, 10000000),
    one(CH_GPS_ALTITUDE, kG),
    one(CH_LIGHT, kG),
};

// Caps a point count at the rows the buffers hold, so no builder writes past them.
std::int64_t rows_for(std::int64_t n, const PointRows& rows) { return std::min(n, rows.rows()); }

// The value a point builder's axis reads: the common list, entry 48 time, anything else 0.
class PointAxis {
 public:
  // For the time index, reader_ gets an index outside the table and returns before setting
  // anything.
  PointAxis(const SplitView& split, int index, const MagnetometerOffsets& off, std::int64_t start, std::int64_t stop)
      : reader_(split, index, off), time_(index == kAxisChannels), start_(start), stop_(stop) {}
  double operator()(std::int64_t i) const { return time_ ? time_axis_value(i, start_, stop_) : reader_(i); }

 private:
  AxisReader reader_;
  bool time_;
  std::int64_t start_, stop_;
};

// Only the first call per Visualisation clears the origin rows; the flag then stays set, so later
// builds leave them alone.
void zero_morph_origin_once(Visualisation& v, PointRows rows) {
  if (v.morph_origin_ready) return;
  v.morph_origin_ready = true;
  std::fill(rows.origin.begin(), rows.origin.end(), 0.0);
}

// The morph target becomes an exact copy of the first `count` points.
void copy_to_target(std::int64_t count, PointRows rows) {
  std::copy_n(rows.xyz.begin(), 3 * count, rows.target.begin());
}

}  // namespace

// Needs references in ascending order, which the builders give since they store i - start for
// rising i. Returns the index of the last point whose reference is below `left`, or -1: references
// 0, 2, 5 with left 3 give 1.
std::int64_t last_point_before(std::span<const std::int32_t> reference, std::int64_t count, std::int64_t left) {
  // References rise with the point index: the first one at or past `left` ends the search.
  const auto end = reference.begin() + count;
  const auto it = std::lower_bound(reference.begin(), end, left,
                                   [](std::int32_t r, std::int64_t l) { return static_cast<std::int64_t>(r) < l; });
  return static_cast<std::int64_t>(it - reference.begin()) - 1;
}

// A bad index or missing graph data returns at once, leaving the reader as default-constructed.
AxisReader::AxisReader(const SplitView& split, int index, const MagnetometerOffsets& off) {
  if (index < 0 || index >= kAxisChannels || split.graph_data == nullptr) return;
  const AxisEntry& e = kAxisTable[static_cast<std::size_t>(index)];
  kind_ = e.magnitude ? Kind::Magnitude : Kind::Channel;
  for (int k = 0; k < 3; ++k) c_[static_cast<std::size_t>(k)] = split.channel(e.channels[k]);
  // The divisor is stored as its reciprocal.
  div_ = 1.0 / e.divisor;
  if (e.mag_offsets) {
    const double o[3] = {off.x, off.y, off.z};
    if (e.magnitude) off_ = {o[0], o[1], o[2]};
    else off_[0] = o[e.axis];
  }
}

// A null channel or a zero divisor gives a default reader instead of a division by zero.
AxisReader AxisReader::channel(const std::int32_t* values, double divisor) {
  AxisReader r;
  if (values == nullptr || divisor == 0) return r;
  r.kind_ = Kind::Channel;
  r.c_[0] = values;
  r.div_ = 1.0 / divisor;
  return r;
}

// Reads doubles `stride` apart; a null pointer gives a default reader.
AxisReader AxisReader::doubles(const double* values, std::int64_t stride) {
  AxisReader r;
  if (values == nullptr) return r;
  r.kind_ = Kind::Doubles;
  r.d_ = values;
  r.stride_ = stride;
  return r;
}

// all_selected is worked out once here; an empty selection counts as all selected.
EventFilter::EventFilter(const SplitView& split, std::span<const std::uint8_t> sky_selected, int filter)
    : sky_cell(split.channel(CH_SKY_SPHERE_CELL)),
      marked(split.channel(CH_MARKED_EVENTS)),
      selected(sky_selected),
      marked_events_filter(filter) {
  all_selected = std::all_of(selected.begin(), selected.end(), [](std::uint8_t b) { return b != 0; });
}

std::string time_label(int hour, int minute, int second, int millisecond, int day, int month, int year) {
  char text[64];
  // Clamping keeps the milliseconds to three digits.
  const int ms = std::clamp(millisecond, 0, 999);
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d %02d/%02d/%d", hour, minute, second, ms, day, month, year);
  return text;
}

std::string time_label_of_event(const SplitView& split, std::int64_t i) {
  // An event outside the series, or no graph data, gives the all-zero label.
  if (split.graph_data == nullptr || i < 0 || i >= split.n) return time_label(0, 0, 0, 0, 0, 0, 0);
  return time_label(split.at(CH_HOUR, i), split.at(CH_MINUTE, i), split.at(CH_SECOND, i), split.at(CH_MILLISECOND, i),
                    split.at(CH_DAY, i), split.at(CH_MONTH, i), split.at(CH_YEAR, i));
}

// An empty series sets stop below start, so every start ... stop loop runs zero times.
void clip_range(Visualisation& v, std::int64_t n) {
  const std::int64_t last = n - 1;
  if (last < 0) {
    v.start_event = 0;
    v.stop_event = -1;
    return;
  }
  v.start_event = static_cast<std::int32_t>(std::clamp<std::int64_t>(v.start_event, 0, last));
  v.stop_event = static_cast<std::int32_t>(std::clamp<std::int64_t>(v.stop_event, 0, last));
}

// Maps start ... stop onto -1 ... 1: start 10, stop 20 gives -1 at 10, 0 at 15 and 1 at 20. A
// single-event range gives 0.
double time_axis_value(std::int64_t i, std::int64_t start, std::int64_t stop) {
  const std::int64_t span = stop - start;
  if (span == 0) return 0.0;
  return static_cast<double>(i - span / 2 - start) / static_cast<double>(span) * 2.0;
}

// Marks are 1-based into the table; 0 or a mark past its end gives black and false.
bool marked_event_colour(int m, std::span<const std::array<std::int32_t, 3>> table, double rgb[3]) {
  if (m < 1 || static_cast<std::size_t>(m) > table.size()) {
    rgb[0] = rgb[1] = rgb[2] = 0.0;
    return false;
  }
  const auto& c = table[static_cast<std::size_t>(m - 1)];
  for (int k = 0; k < 3; ++k) rgb[k] = c[static_cast<std::size_t>(k)] / 255.0;
  return true;
}

// The bank holds each map as kColourmapEntries RGB triples one after another, so map 2, entry 5
// starts at (2 * kColourmapEntries + 5) * 3. A negative map, or one past the bank, gives black.
void colourmap_entry_rgb(std::span<const double> bank, int map, int entry, double rgb[3]) {
  entry = std::clamp(entry, 0, kColourmapEntries - 1);
  const std::size_t e =
      (static_cast<std::size_t>(std::max(map, 0)) * kColourmapEntries + static_cast<std::size_t>(entry)) * 3;
  if (map < 0 || e + 3 > bank.size()) {
    rgb[0] = rgb[1] = rgb[2] = 0.0;
    return;
  }
  for (int k = 0; k < 3; ++k) rgb[k] = bank[e + static_cast<std::size_t>(k)];
}

void colourmap_rgb(std::span<const double> bank, int map, double v, double rgb[3]) {
  // A non-finite value takes the top of the map.
  const double c = std::clamp(std::isfinite(v) ? v : 1.0, 0.0, 1.0);
  colourmap_entry_rgb(bank, map, static_cast<int>(999.0 * c), rgb);
}

namespace {

// The dot-plot colour rule; `for_each_event(fn)` calls fn(i) for the events of the points in
// point order, and stops when fn returns false.
template <class ForEachEvent>
void colour_rule(const SplitView& split, const ColourInputs& in, const ColourList& list, Visualisation& v,
                 PointRows rows, const ForEachEvent& for_each_event, std::span<float> histogram,
                 const AxisReader* source = nullptr) {
  // Alpha goes on every available row, not only the first point_count.
  if (!v.tracking) return;
  const std::int64_t n = split.n;
  const std::int64_t all = rows_for(n, rows);
  for (std::int64_t r = 0; r < all; ++r) rows.rgba[4 * r + 3] = v.point_alpha;
  double rgb[3];
  // A single colour: position 500 gives 0.5; a position outside 0 ... 1000 falls back to 0.
  if (!v.colour_by_channel) {
    double c = v.single_colour_position / 1000.0;
    if (c < 0 || c > 1) c = 0;
    colourmap_rgb(in.bank, v.colourmap_index, c, rgb);
    for (std::int64_t r = 0; r < all; ++r) std::copy_n(rgb, 3, rows.rgba.begin() + 4 * r);
    return;
  }
  const int ch = v.channel_colour;
  const std::int64_t start = v.start_event, stop = v.stop_event;
  const AxisReader axis(split, ch, in.mag);
  const std::int32_t* marked = split.channel(CH_MARKED_EVENTS);
  const std::int32_t* altitude_change = split.channel(CH_ALTITUDE_CHANGE);
  const double* diff = nullptr;
  // Differential entries come after the other list entries, one row of n doubles each; a row the
  // span cannot hold reads 0.
  if (ch >= list.differential) {
    const std::size_t row = static_cast<std::size_t>(ch - list.differential);
    if ((row + 1) * static_cast<std::size_t>(n) <= in.differentials.size())
      diff = in.differentials.data() + row * static_cast<std::size_t>(n);
  }
  // The order of the checks decides which source wins: an explicit reader, then the axis table,
  // the marks, the altitude change in hundredths, and the time fraction, which runs from 0 at
  // start to just below 1 at stop.
  auto value = [&](std::int64_t i) -> double {
    if (source != nullptr) return (*source)(i);
    if (ch >= 0 && ch < kAxisChannels) return axis(i);
    if (list.marked >= 0 && ch == list.marked) return marked[i];
    if (list.altitude_change >= 0 && ch == list.altitude_change) return altitude_change[i] / 100.0;
    if (ch == list.time_fraction) return static_cast<double>(i - start) / static_cast<double>(stop - start + 1);
    return diff != nullptr ? diff[i] : 0.0;
  };
  bool seeded = false;
  double lo = 0, hi = 0;
  // First pass: the range of the finite values over the same events the points came from.
  for_each_event([&](std::int64_t i) {
    const double x = value(i);
    if (!std::isfinite(x)) return true;  // a value that is not a number sets no limit
    if (!seeded) lo = hi = x, seeded = true;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    return true;
  });
  // The found range goes into limits 6 and 7 only when some value was finite; otherwise the old
  // values stay.
  if (seeded) {
    v.limits_2d3d[6] = lo;
    v.limits_2d3d[7] = hi;
  }
  // Full colour swaps in limits 14 and 15 for the colouring, after the found range is stored.
  if (v.full_colour) lo = v.limits_2d3d[14], hi = v.limits_2d3d[15];
  const std::int64_t count = std::min<std::int64_t>(v.point_count, all);
  const bool marked_entry = source == nullptr && list.marked >= 0 && ch == list.marked;
  const bool recolour_marked = marked_entry && (list.marked_unless_dyncolour ? !v.osphere_dyncolour : !v.full_colour);
  // The bin count is held to 1 ... kAxisHistCells and only those bins are cleared and read.
  const int bins = std::clamp<int>(v.axis_hist_bins, 1, static_cast<int>(kAxisHistCells));
  if (!histogram.empty()) std::fill_n(histogram.begin(), std::min<std::size_t>(histogram.size(), static_cast<std::size_t>(bins)), 0.0f);
  std::int64_t k = 0;
  for_each_event([&](std::int64_t i) {
    // Events past point_count get no colour.
    if (k >= count) return false;
    double* out = rows.rgba.data() + 4 * k;
    const double x = value(i);
    if (!histogram.empty() && hi > lo && std::isfinite(x)) {
      // With 10 bins over 0 ... 1, x = 0.5 lands in bin 4 and x = 1 in bin 9.
      const double b = std::clamp((bins - 1) * (x - lo) / (hi - lo), 0.0, static_cast<double>(bins - 1));
      histogram[static_cast<std::size_t>(b)] += 1.0f;
    }
    if (recolour_marked) {
      marked_event_colour(marked[i], in.marked_colours, out);
    } else {
      // Spreads lo ... hi over 0 ... 0.999; a flat range takes the top of the map.
      double c = lo == hi ? 1.0 : (x - lo) / (hi - lo) * 0.999;
      if (!std::isfinite(c)) c = 1.0;
      c = std::clamp(c, 0.0, 1.0);
      // Dynamic colour reads map 0 of the working bank instead of the chosen map.
      if (v.osphere_dyncolour) colourmap_rgb(in.working, 0, c, out);
      else colourmap_rgb(in.bank, v.colourmap_index, c, out);
    }
    ++k;
    return true;
  });
  if (!histogram.empty()) {
    const auto used = histogram.first(std::min<std::size_t>(histogram.size(), static_cast<std::size_t>(bins)));
    // The emptiest and fullest bin counts become the histogram's limits.
    const auto [mn, mx] = std::minmax_element(used.begin(), used.end());
    v.axis_hist_limits[6] = *mn;
    v.axis_hist_limits[7] = *mx;
  }
}

}  // namespace

// The kth event that passes the filter is point k, as long as the points were built with the same
// filter over the same range.
void point_colours(const SplitView& split, const EventFilter& filter, const ColourInputs& in, const ColourList& list,
                   Visualisation& v, PointRows rows) {
  const std::int64_t start = v.start_event, stop = v.stop_event;
  colour_rule(split, in, list, v, rows, [&](const auto& fn) {
    for (std::int64_t i = start; i <= stop; ++i)
      if (filter.pass(i) && !fn(i)) return;
  }, {});
}

// Same walk, with the values read from `source` instead of the colour channel.
void point_colours_from(const SplitView& split, const EventFilter& filter, const AxisReader& source,
                        const ColourInputs& in, Visualisation& v, PointRows rows) {
  const std::int64_t start = v.start_event, stop = v.stop_event;
  colour_rule(split, in, kDotPlotColourList, v, rows, [&](const auto& fn) {
    for (std::int64_t i = start; i <= stop; ++i)
      if (filter.pass(i) && !fn(i)) return;
  }, {}, &source);
}

// Events come from the stored references, for points not built in filter order; references that
// land outside the series are skipped.
void point_colours_of_rows(const SplitView& split, const ColourInputs& in, const ColourList& list, Visualisation& v,
                           PointRows rows, std::span<float> histogram) {
  const std::int64_t count = std::clamp<std::int64_t>(v.point_count, 0, rows.rows());
  const std::int64_t start = v.start_event;
  colour_rule(split, in, list, v, rows, [&](const auto& fn) {
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t i = start + rows.reference[static_cast<std::size_t>(k)];
      if (i < 0 || i >= split.n) continue;
      if (!fn(i)) return;
    }
  }, histogram);
}

namespace {

// The scale of one axis of the X or X-Y dot plot (limits_2d3d 0-3 as they stand).
struct AxisScale {
  // Normalising maps lo ... lo + width onto -0.5 ... 0.5, and a zero width to 0; otherwise the
  // value is just multiplied by `factor`.
  double lo = 0, width = 1, factor = 1;
  bool normalise = false;
  double operator()(double value) const {
    if (!normalise) return value * factor;
    return width == 0 ? 0.0 : (value - lo) / width - 0.5;
  }
};

// Mode 0 halves the value; mode 1 normalises over limits 0/1 (x) or 2/3 (y), mode 2 over limits
// 8/9 or 10/11; any other mode leaves values as they are.
AxisScale dotplot_axis_scale(const Visualisation& v, int axis) {
  AxisScale s;
  const auto a = static_cast<std::size_t>(axis == 0 ? 0 : 2);
  if (v.scale_mode == 0) {
    s.factor = 0.5;
  } else if (v.scale_mode == 1 || v.scale_mode == 2) {
    const std::size_t base = (v.scale_mode == 1 ? 0 : 8) + a;
    s = {v.limits_2d3d[base], v.limits_2d3d[base + 1] - v.limits_2d3d[base], 1, true};
  }
  return s;
}

}  // namespace

double dotplot_scene_position(const Visualisation& v, int axis, double value) {
  // One channel: its values lie on y, scaled as the x channel is.
  return dotplot_axis_scale(v, v.channel_y_2 ? axis : 0)(value);
}

// Returns the raw x and y ranges of the points, all zero when tracking is off or no event passes.
std::array<double, 4> build_dotplot_1d2d(const DotPlotInputs& in, const ColourInputs& colours, Visualisation& v,
                                         PointRows rows) {
  std::array<double, 4> limits{};
  if (!v.tracking) return limits;
  const SplitView& split = in.split;
  // Clipping comes first so start and stop are valid event indices.
  clip_range(v, split.n);
  const std::int64_t start = v.start_event, stop = v.stop_event;
  const std::int64_t all = rows_for(split.n, rows);
  std::fill_n(rows.reference.begin(), all, 0);
  const EventFilter filter(split, in.sky_selected, v.marked_events_filter);
  const PointAxis ax(split, v.channel_x, in.mag, start, stop), ay(split, v.channel_y, in.mag, start, stop);
  zero_morph_origin_once(v, rows);

  double* xyz = rows.xyz.data();
  std::int64_t count = 0;
  bool seeded = false;
  double x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
  // The time axis is one past the table.
  const bool time_on_x = v.channel_x == kAxisChannels;
  // Points, and the seeded limits widened over them as they come.
  for (std::int64_t i = start; i <= stop && count < all; ++i) {
    if (!filter.pass(i)) continue;
    const double x = ax(i), y = ay(i);
    if (!seeded) x_lo = x_hi = x, y_lo = y_hi = y, seeded = true;
    if (!time_on_x) x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x);  // time: widened below
    y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
    xyz[3 * count] = x;
    xyz[3 * count + 1] = y;
    rows.reference[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(i - start);
    ++count;
  }
  const double nd = static_cast<double>(count);
  // With 4 points x_hi reaches at least 3 / 4 - 0.5 = 0.25.
  if (time_on_x && count > 0) {
    // x becomes k / n - 0.5, rising with k: its extremes are the first and last point.
    x_lo = std::min(x_lo, -0.5);
    x_hi = std::max(x_hi, (nd - 1) / nd - 0.5);
  }
  v.point_count = static_cast<std::int32_t>(count);
  // With no points the previous limits are kept.
  if (seeded) {
    limits = {x_lo, x_hi, y_lo, y_hi};
    std::copy(limits.begin(), limits.end(), v.limits_2d3d.begin());
  }
  // Scale, one-channel mode and the morph target in one pass.
  const AxisScale sx = dotplot_axis_scale(v, 0), sy = dotplot_axis_scale(v, 1);
  const bool two_channels = v.channel_y_2;
  double* target = rows.target.data();
  for (std::int64_t k = 0; k < count; ++k) {
    // With 4 points kn runs 0, 0.25, 0.5, 0.75, so one-channel x runs -1, -0.5, 0, 0.5.
    const double kn = static_cast<double>(k) / nd;
    double x = sx(time_on_x ? kn - 0.5 : xyz[3 * k]);
    double y = sy(xyz[3 * k + 1]);
    if (!two_channels) {
      // One channel against time: the points spread evenly from -1 to just below 1.
      y = x;
      x = (kn - 0.5) * 2.0;
    }
    // xyz and target get the same points, so the morph ends on them.
    target[3 * k] = xyz[3 * k] = x;
    target[3 * k + 1] = xyz[3 * k + 1] = y;
    target[3 * k + 2] = xyz[3 * k + 2] = 0.0;
  }
  // One channel shows the x channel on y, so y's limits are x's.
  if (!two_channels) {
    v.limits_2d3d[2] = v.limits_2d3d[0];
    v.limits_2d3d[3] = v.limits_2d3d[1];
  }
  // Colouring needs point_count, so it runs after the points are placed.
  point_colours(split, filter, colours, kDotPlotColourList, v, rows);
  if (v.show_white_line_position)
    v.white_line_point = static_cast<std::int32_t>(1 + last_point_before(rows.reference, count, in.left_white_line));
  return limits;
}

// pass_data holds kPassDataVectors vectors of 3n doubles each, x, y, z per event; a span too small
// for that is left untouched. This fills vectors 0 and 2 from channels assumed to lie at cx, cx +
// 1 and cx + 2.
void fill_pass_data_acc(const SplitView& split, std::span<double> pass_data) {
  const std::int64_t n = split.n;
  if (pass_data.size() < static_cast<std::size_t>(kPassDataVectors * 3 * n)) return;
  auto fill = [&](int vec, int cx, const MagnetometerOffsets& off) {
    const std::int32_t* c[3] = {split.channel(cx), split.channel(cx + 1), split.channel(cx + 2)};
    double* out = pass_data.data() + static_cast<std::size_t>(vec) * 3 * static_cast<std::size_t>(n);
    for (std::int64_t i = 0; i < n; ++i) {
      out[3 * i] = (c[0][i] - off.x) / kG;
      out[3 * i + 1] = (c[1][i] - off.y) / kG;
      out[3 * i + 2] = (c[2][i] - off.z) / kG;
    }
  };
  fill(0, CH_ACC_X, {});
  fill(2, CH_ACC_STATIC_X, {});
}

// Fills vectors 1, 3, 4, 7 and 8 of the same layout; the magnetometer offsets come off vectors 1
// and 3, the speed offsets off vector 8.
void fill_pass_data_mag(const SplitView& split, const MagnetometerOffsets& mag, const MagnetometerOffsets& speed,
                        std::span<double> pass_data) {
  const std::int64_t n = split.n;
  if (pass_data.size() < static_cast<std::size_t>(kPassDataVectors * 3 * n)) return;
  auto fill = [&](int vec, int cx, int cy, int cz, const MagnetometerOffsets& off) {
    const std::int32_t* c[3] = {split.channel(cx), split.channel(cy), split.channel(cz)};
    double* out = pass_data.data() + static_cast<std::size_t>(vec) * 3 * static_cast<std::size_t>(n);
    for (std::int64_t i = 0; i < n; ++i) {
      out[3 * i] = (c[0][i] - off.x) / kG;
      out[3 * i + 1] = (c[1][i] - off.y) / kG;
      out[3 * i + 2] = (c[2][i] - off.z) / kG;
    }
  };
  fill(1, CH_MAG_X, CH_MAG_Y, CH_MAG_Z, mag);
  fill(3, CH_MAG_MEDIAN_X, CH_MAG_MEDIAN_Y, CH_MAG_MEDIAN_Z, mag);
  fill(4, CH_MAG_NORM_X, CH_MAG_NORM_Y, CH_MAG_NORM_Z, {});
  fill(7, CH_MAG_SMOOTH_X, CH_MAG_SMOOTH_Y, CH_MAG_SMOOTH_Z, {});
  fill(8, CH_SPEED_MAG_X, CH_SPEED_MAG_X + 1, CH_SPEED_MAG_X + 2, speed);
}

// Each point lies along one pass-data vector, with its distance from the centre set by the height
// channel.
void build_ball(const BallInputs& in, const ColourInputs& colours, Visualisation& v, PointRows rows) {
  if (!v.tracking) return;
  const SplitView& split = in.split;
  clip_range(v, split.n);
  const std::int64_t n = split.n, start = v.start_event, stop = v.stop_event;
  const std::int64_t all = rows_for(n, rows);
  const EventFilter filter(split, in.sky_selected, v.marked_events_filter);
  const PointAxis height(split, v.channel_y, in.mag, start, stop);
  const double k = v.height_modulation / 100.0;
  // User limits come from 8 and 9; found limits are stored in 0 and 1 instead.
  double lo = v.limits_2d3d[8], hi = v.limits_2d3d[9];
  if (!v.height_user_limits) {
    bool seeded = false;
    for (std::int64_t i = start; i <= stop; ++i) {
      if (!filter.pass(i)) continue;
      const double h = height(i);
      if (!seeded) lo = hi = h, seeded = true;
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
    if (seeded) v.limits_2d3d[0] = lo, v.limits_2d3d[1] = hi;
  }
  zero_morph_origin_once(v, rows);
  static constexpr int kVectorOf[3] = {2, 1, 7};  // static acceleration, magnetic field, smoothed field
  // channel_x is held to 0 ... 2 before it picks the vector.
  const int vec = kVectorOf[std::clamp(v.channel_x, 0, 2)];
  const bool have = in.pass_data.size() >= static_cast<std::size_t>(kPassDataVectors * 3 * n);
  const double* pv = have ? in.pass_data.data() + static_cast<std::size_t>(vec) * 3 * static_cast<std::size_t>(n) : nullptr;
  double* xyz = rows.xyz.data();
  std::int64_t count = 0;
  for (std::int64_t i = start; i <= stop && count < all; ++i) {
    if (!filter.pass(i)) continue;
    // Radius runs from 1 at lo to 1 + k at hi: modulation 50, limits 0 ... 10 and height 5 give
    // 1.25. A flat range gives 1.
    const double f = lo == hi ? 1.0 : (height(i) - lo) * k / (hi - lo) + 1.0;
    double x = 0, y = 0, z = 0;
    if (pv != nullptr) x = pv[3 * i], y = pv[3 * i + 1], z = pv[3 * i + 2];
    const double len = std::sqrt(x * x + y * y + z * z);
    // Scales the vector to length f; a zero vector, missing pass data or a non-finite f puts the
    // point at the centre.
    const double s = len > 0 && std::isfinite(f) ? f / len : 0.0;
    xyz[3 * count] = x * s;
    xyz[3 * count + 1] = y * s;
    xyz[3 * count + 2] = z * s;
    rows.reference[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(i - start);
    ++count;
  }
  v.point_count = static_cast<std::int32_t>(count);
  copy_to_target(count, rows);
  if (v.show_white_line_position)
    v.white_line_point = static_cast<std::int32_t>(1 + last_point_before(rows.reference, count, in.left_white_line));
  // Colours come last, after point_count is set.
  point_colours(split, filter, colours, kBallColourList, v, rows);
}

}  // namespace trevant
