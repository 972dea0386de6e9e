/*
 * Builds an XYZ dot plot instance's point cloud from three axis values per event of the split.
 * XyzAxes resolves each axis entry once, as a direct reader, a divided channel with optional
 * second-smoothing subtraction and depth factor, the time axis or a differential row, and yields
 * one event's values. build_dotplot_xyz walks the instance's event range through the event and
 * node filters and packs the passing points into the rows. It then derives, in order, the limits,
 * axis histograms, scaling, pitch rotation, morph target, sphere centre, colours and sphere share.
 * ChannelAxesReader rescales the same values for the clustering.
 */
#include "vis3d/builders/xyz_dotplot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "app/channels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Multiplies a value in degrees to give radians, for the heading and pitch angles below.
constexpr double kDegrees = std::numbers::pi / 180.0;

// The point count is capped by both the split's events and the rows the instance can hold, so
// neither is read or written past its end.
std::int64_t rows_for(std::int64_t n, const PointRows& rows) { return std::min(n, rows.rows()); }

// The first entry of each axis that reads a differential channel: x and y 51, z 50.
constexpr int differential_from(int axis) { return axis == 2 ? kXyzTimeOrHeading : kXyzTimeOrHeading + 1; }

// Returns null when the entry lies below the axis's first differential entry, or when the row does
// not fit whole in the array. Example: an x entry of 53 with n = 1000 gives row 2, which needs
// 3000 values and starts at offset 2000.
const double* differential_row(const XyzSources& s, int entry, int axis) {
  if (entry < differential_from(axis)) return nullptr;
  const auto row = static_cast<std::size_t>(entry - differential_from(axis));
  const auto n = static_cast<std::size_t>(s.split.n);
  return (row + 1) * n <= s.differentials.size() ? s.differentials.data() + row * n : nullptr;
}

// Scale of one axis: v * factor, or (v - lo) / width - 0.5 (0 for a zero width).
struct Normalise {
  double lo = 0, width = 0;
  // Maps lo to -0.5 and lo + width to 0.5. A zero width sends every value to 0 instead of dividing
  // by zero.
  double operator()(double v) const { return width == 0 ? 0.0 : (v - lo) / width - 0.5; }
};

}  // namespace

// The cascade channel is read only when the split carries graph data; otherwise the pointer stays
// null.
NodeMask::NodeMask(const SplitView& split, bool node_filter, std::int64_t cherry_address)
    : cascade_class(split.graph_data ? split.channel(CH_CASCADE_CLASS) : nullptr), address(cherry_address), on(node_filter) {
  const auto a = static_cast<std::uint64_t>(cherry_address);
  // Example: address 5 (binary 101) has h = 2, so mask = 7, and an event passes when its class AND
  // 7 equals 5. Address 0 gives h = -1 and mask 0, so every class matches. From bit 62 up the mask
  // is all ones, which keeps the shift inside the type's width; a negative address reaches that
  // case through its sign bit.
  const int h = a == 0 ? -1 : 63 - std::countl_zero(a);  // highest set bit
  mask = h >= 62 ? -1 : (std::int64_t{1} << (h + 1)) - 1;
}

bool XyzValue::finite() const {
  // The radius is checked too, because under the heading circle it carries the z channel and sets
  // the z limits.
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(radius);
}

// second_ and depth_ are settled once. Each holds only when the instance asks for it and its array
// is long enough: three rows of n for the second smoothing, n for the depth difference. axis() can
// then index them without further checks.
XyzAxes::XyzAxes(const XyzSources& sources, const Visualisation& v)
    : s_(sources),
      entry_{v.channel_x, v.channel_y, v.channel_z},
      readers_{AxisReader(sources.split, v.channel_x, sources.mag), AxisReader(sources.split, v.channel_y, sources.mag),
               AxisReader(sources.split, v.channel_z, sources.mag)},
      start_(v.start_event),
      stop_(v.stop_event),
      heading_(v.channel_y == kXyzTimeOrHeading),
      second_(v.second_smoothing && s_.second_smoothed.size() >= 3 * static_cast<std::size_t>(s_.split.n)),
      depth_(v.second_smoothing && v.depth_diff_scaling && s_.depth_diff.size() >= static_cast<std::size_t>(s_.split.n)),
      body_mass_(v.body_mass) {
  for (int a = 0; a < 3; ++a) diff_[static_cast<std::size_t>(a)] = differential_row(s_, entry_[static_cast<std::size_t>(a)], a);
}

// Entries 0 to 3 come straight from the reader and skip both raw and the factor f. Entries 4 to
// kAxisChannels + 1 write raw first, then take the subtraction and f. Every other entry falls to
// time (x only) or the axis's differential row, with 0 when there is none.
inline double XyzAxes::axis(int a, std::int64_t i, double f, double& raw) const {
  const int e = entry_[static_cast<std::size_t>(a)];
  if (e >= 0 && e < 4) return readers_[static_cast<std::size_t>(a)](i);
  if (e >= 4 && e < kAxisChannels + 2) {
    if (e == kXyzAltitudeSmooth) raw = s_.split.at(CH_ALTITUDE_SMOOTH, i) / 100.0;
    else if (e == kXyzAltitudeChange) raw = s_.split.at(CH_ALTITUDE_CHANGE, i) / 100.0;
    else raw = readers_[static_cast<std::size_t>(a)](i);
    double value = raw;
    // Entries 4 + 2a and 5 + 2a are the raw and static acceleration of this axis's own component.
    if (second_ && (e == 4 + 2 * a || e == 5 + 2 * a))
      value -= s_.second_smoothed[static_cast<std::size_t>(a) * static_cast<std::size_t>(s_.split.n) + static_cast<std::size_t>(i)];
    return value * f;
  }
  // On y the time entry is the heading circle, which value() handles, so only x reads time here;
  // on z, entry 50 is the first differential row.
  if (e == kXyzTimeOrHeading && a == 0) return time_axis_value(i, start_, stop_);
  const double* d = diff_[static_cast<std::size_t>(a)];
  return d != nullptr ? d[i] : 0.0;
}

XyzValue XyzAxes::value(std::int64_t i, std::array<double, 3>& raw) const {
  // The depth factor is the event's depth difference times body mass; without depth scaling it is
  // 1.
  const double f = depth_ ? s_.depth_diff[static_cast<std::size_t>(i)] * body_mass_ : 1.0;
  XyzValue p;
  p.x = axis(0, i, f, raw[0]);
  p.z = axis(2, i, f, raw[2]);
  // Under the heading circle, z's value moves to radius, and y and z become the cosine and sine of
  // the smoothed heading, read in 1/4096 degree units. Example: 368640 / 4096 = 90 degrees gives y
  // = 0, z = 1.
  if (heading_) {
    p.radius = p.z;
    const double h = s_.split.at(CH_HEADING_SMOOTH, i) / 4096.0 * kDegrees;
    p.y = std::cos(h);
    p.z = std::sin(h);
  } else {
    p.y = axis(1, i, f, raw[1]);
  }
  return p;
}

ChannelAxesReader::ChannelAxesReader(const XyzSources& sources, const Visualisation& v)
    : axes_(sources, v), mode_(v.scale_mode) {
  // Scale mode 2 reads the user limits at entries 8 to 13. The other modes read entries 0 to 5,
  // the data limits that build_dotplot_xyz writes, so mode 1 uses the last build's limits.
  const std::size_t base = mode_ == 2 ? 8 : 0;
  for (std::size_t a = 0; a < 3; ++a) {
    lo_[a] = v.limits_2d3d[base + 2 * a];
    hi_[a] = v.limits_2d3d[base + 2 * a + 1];
  }
}

ChannelAxes ChannelAxesReader::operator()(std::int64_t i) const {
  const XyzValue p = axes_(i);
  ChannelAxes out;
  out.act = {p.x, p.y, p.z};
  out.scaled = out.act;
  // Example: lo = 0, hi = 10 and a value of 7.5 give (0.75 - 0.5) * 2 = 0.5, so the range maps
  // onto -1 to 1.
  if (mode_ == 1 || mode_ == 2)
    for (std::size_t a = 0; a < 3; ++a)
      if (lo_[a] != hi_[a]) out.scaled[a] = ((out.act[a] - lo_[a]) / (hi_[a] - lo_[a]) - 0.5) * 2.0;
  return out;
}

void hold_xyz_settings(Visualisation& v) {
  // A bin count of at least 1 lets the builder fill and index the histograms. The negated tests
  // below also catch NaN, which a plain <= 0 test would let through.
  v.axis_hist_bins = std::clamp(v.axis_hist_bins, 1, kXyzMaxBins);
  v.kmeans_k = std::clamp(v.kmeans_k, 1, static_cast<int>(kKmeansNodes));
  if (!(v.exclude_sphere_diameter > 0)) v.exclude_sphere_diameter = 0.001;
  if (!(v.include_sphere_diameter > 0)) v.include_sphere_diameter = 0.001f;
  if (!(v.neighbour_distance > 0)) v.neighbour_distance = 0.001f;
}

void sphere_percentage(Visualisation& v, std::span<const double> xyz) {
  v.sphere_percentage = 0;
  // The count is held to the points the span holds, so a stale point_count cannot read past it.
  const std::int64_t n = std::clamp<std::int64_t>(v.point_count, 0, static_cast<std::int64_t>(xyz.size() / 3));
  // The auto centre is the plain mean of the points. Example: (0,0,0) and (2,4,6) give (1,2,3).
  if (v.exclude_sphere_auto_centre && n > 0) {
    double c[3] = {0, 0, 0};
    for (std::int64_t k = 0; k < n; ++k)
      for (int a = 0; a < 3; ++a) c[a] += xyz[static_cast<std::size_t>(3 * k + a)];
    v.exclude_sphere_x = c[0] / static_cast<double>(n);
    v.exclude_sphere_y = c[1] / static_cast<double>(n);
    v.exclude_sphere_z = c[2] / static_cast<double>(n);
  }
  const double r = v.exclude_sphere_diameter * 0.5;
  std::int64_t inside = 0;
  for (std::int64_t k = 0; k < n; ++k) {
    const double dx = xyz[static_cast<std::size_t>(3 * k)] - v.exclude_sphere_x;
    const double dy = xyz[static_cast<std::size_t>(3 * k + 1)] - v.exclude_sphere_y;
    const double dz = xyz[static_cast<std::size_t>(3 * k + 2)] - v.exclude_sphere_z;
    // Only points strictly inside count; a point on the surface does not. Example: 250 of 1000
    // inside gives 25.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < r) ++inside;
  }
  // An instance without points has no share inside.
  if (n > 0) v.sphere_percentage = static_cast<float>(static_cast<double>(inside) / static_cast<double>(n) * 100.0);
}

void xyz_colours(const XyzSources& sources, const ColourInputs& in, Visualisation& v, PointRows rows) {
  grow_cells(v.axis_hist_colour, kAxisHistCells);
  point_colours_of_rows(sources.split, in, kXyzColourList, v, rows, v.axis_hist_colour);
}

XyzResult build_dotplot_xyz(const XyzInputs& in, const ColourInputs& colours, Visualisation& v, PointRows rows) {
  XyzResult result;
  // Without tracking nothing is built, and the instance keeps its earlier points and limits.
  if (!v.tracking) return result;
  const SplitView& split = in.sources.split;
  clip_range(v, split.n);
  // The settings are held before the bin count is read, so each fill writes between 1 and
  // kXyzMaxBins cells.
  hold_xyz_settings(v);
  const int bins = v.axis_hist_bins;
  for (auto* h : {&v.axis_hist_x, &v.axis_hist_y, &v.axis_hist_z, &v.axis_hist_colour}) {
    grow_cells(*h, kAxisHistCells);
    std::fill_n(h->begin(), bins, 0.0f);
  }
  const std::int64_t start = v.start_event, stop = v.stop_event;
  const std::int64_t all = rows_for(split.n, rows);
  // Every reference up to capacity is zeroed, so rows past the new count hold no stale offsets.
  std::fill_n(rows.reference.begin(), all, 0);
  const EventFilter filter(split, in.sky_selected, v.marked_events_filter);
  const NodeMask node(split, v.node_filter, v.cherry_address);
  const XyzAxes axes(in.sources, v);
  const bool radius_mode = v.xyzplot_radius && axes.heading_circle();
  // The morph origin is zeroed only the first time; later builds leave it alone.
  if (!v.morph_origin_ready) {
    v.morph_origin_ready = true;
    std::fill(rows.origin.begin(), rows.origin.end(), 0.0);
  }
  for (auto* e : {&v.dotplot_export_x, &v.dotplot_export_y, &v.dotplot_export_z}) e->clear();
  v.dotplot_export_events.clear();

  // y is not exported under the heading circle, since it then holds a cosine and raw[1] is never
  // written.
  const bool export_x = axes.exported(0), export_y = axes.exported(1) && !axes.heading_circle(), export_z = axes.exported(2);
  double* xyz = rows.xyz.data();
  const bool keep_radius = in.radius.size() >= static_cast<std::size_t>(all);
  std::int64_t count = 0;
  std::array<double, 3> lo{}, hi{};
  double r_lo = 0, r_hi = 0;
  // Points are packed densely: count advances only for events that pass both filters and are
  // finite. The walk stops once the rows are full, even if events remain.
  for (std::int64_t i = start; i <= stop && count < all; ++i) {
    if (!filter.pass(i) || !node.pass(i)) continue;
    std::array<double, 3> raw{};
    const XyzValue p = axes.value(i, raw);
    // A value that is not a number (a NaN differential, a depth rate at pitch 0) leaves the event
    // out, so that it cannot turn the limits into NaN.
    if (!p.finite()) {
      ++result.not_finite;
      continue;
    }
    const double c[3] = {p.x, p.y, p.z};
    // The first kept point seeds the limits, so they depend only on kept points and never start
    // from zero.
    if (count == 0) lo = hi = {p.x, p.y, p.z}, r_lo = r_hi = p.radius;
    for (std::size_t a = 0; a < 3; ++a) lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
    r_lo = std::min(r_lo, p.radius), r_hi = std::max(r_hi, p.radius);
    std::copy_n(c, 3, xyz + 3 * count);
    if (keep_radius) in.radius[static_cast<std::size_t>(count)] = p.radius;
    // The reference is the offset from start_event; later steps recover the event as start +
    // reference.
    rows.reference[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(i - start);
    if (export_x) v.dotplot_export_x.push_back(static_cast<float>(raw[0]));
    if (export_y) v.dotplot_export_y.push_back(static_cast<float>(raw[1]));
    if (export_z) v.dotplot_export_z.push_back(static_cast<float>(raw[2]));
    if (v.second_smoothing) v.dotplot_export_events.push_back(static_cast<std::int32_t>(i));
    ++count;
  }
  v.point_count = static_cast<std::int32_t>(count);
  v.morph_origin_ready = true;
  // In the radius mode the z limits describe the radius, not the sine. The heading circle fixes y
  // at -1 to 1, and fixes z too when no radius is plotted.
  if (radius_mode) lo[2] = r_lo, hi[2] = r_hi;
  if (axes.heading_circle()) {
    lo[1] = -1, hi[1] = 1;
    if (!v.xyzplot_radius) lo[2] = -1, hi[2] = 1;
  }
  // With no points the previous limits stay, since lo and hi would hold only zeros or the fixed
  // circle bounds.
  if (count > 0)
    for (std::size_t a = 0; a < 3; ++a) v.limits_2d3d[2 * a] = lo[a], v.limits_2d3d[2 * a + 1] = hi[a];

  // Axis histograms; in the radius mode the z axis counts the radius, which its limits describe.
  std::array<float*, 3> hist = {v.axis_hist_x.data(), v.axis_hist_y.data(), v.axis_hist_z.data()};
  std::array<double, 3> range{};
  for (std::size_t a = 0; a < 3; ++a) range[a] = hi[a] - lo[a];
  // Positions are scaled by bins - 1 and truncated, so the last bin receives only values equal to
  // the maximum. Example: with 10 bins, lo = 0 and range 4, value 2 gives 4.5 (bin 4), 3.9 gives
  // 8.775 (bin 8), and 4 gives 9. An axis with zero range counts nothing.
  const double top = bins - 1;
  const bool z_radius = radius_mode && keep_radius;
  // Counted in integers (one histogram of 3 x kXyzMaxBins), then stored as the record's floats.
  std::array<std::int32_t, 3 * kXyzMaxBins> counts{};
  for (std::int64_t k = 0; k < count; ++k) {
    const double value[3] = {xyz[3 * k], xyz[3 * k + 1], z_radius ? in.radius[static_cast<std::size_t>(k)] : xyz[3 * k + 2]};
    for (std::size_t a = 0; a < 3; ++a) {
      if (!(range[a] > 0)) continue;
      const double b = std::min(std::max((value[a] - lo[a]) / range[a] * top, 0.0), top);
      ++counts[a * kXyzMaxBins + static_cast<std::size_t>(b)];
    }
  }
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < static_cast<std::size_t>(bins); ++b) hist[a][b] = static_cast<float>(counts[a * kXyzMaxBins + b]);
  for (std::size_t a = 0; a < 3; ++a) {
    // Entries 0 to 2 of axis_hist_limits hold each histogram's lowest count, 3 to 5 its highest.
    const auto [mn, mx] = std::minmax_element(hist[a], hist[a] + bins);
    v.axis_hist_limits[a] = *mn;
    v.axis_hist_limits[a + 3] = *mx;
  }

  // Scale.
  const double rrange = r_hi - r_lo;
  // The weight runs from 0.5 to 1: inward puts the smallest radius at 0.5 and the largest at 1,
  // otherwise the reverse. Example: r_lo = 0, range 10 and r = 10 give 1.0 inward and 0.5 outward.
  // It is 1 when no radius is kept or all radii are equal.
  auto weight = [&](std::int64_t k) {
    if (!keep_radius || rrange == 0) return 1.0;
    const double r = in.radius[static_cast<std::size_t>(k)];
    return v.radius_inward ? (r - r_lo) * 0.5 / rrange + 0.5 : 1.0 - (r - r_lo) * 0.5 / rrange;
  };
  const Normalise nx{lo[0], hi[0] - lo[0]}, ny{lo[1], hi[1] - lo[1]}, nz{lo[2], hi[2] - lo[2]};
  const Normalise ux{v.limits_2d3d[8], v.limits_2d3d[9] - v.limits_2d3d[8]},
      uy{v.limits_2d3d[10], v.limits_2d3d[11] - v.limits_2d3d[10]}, uz{v.limits_2d3d[12], v.limits_2d3d[13] - v.limits_2d3d[12]};
  for (std::int64_t k = 0; k < count; ++k) {
    double& x = xyz[3 * k];
    double& y = xyz[3 * k + 1];
    double& z = xyz[3 * k + 2];
    // Mode 0 halves every value. In the radius mode only the unit circle shrinks by the weight, so
    // the distance from the x axis shows the radius, while x takes the stretch instead.
    if (v.scale_mode == 0) {
      if (radius_mode) {
        const double w = weight(k);
        x *= v.x_stretch;
        y *= 0.5 * w;
        z *= 0.5 * w;
      } else {
        x *= 0.5, y *= 0.5, z *= 0.5;
      }
    } else if (v.scale_mode == 1) {
      x = nx(x) * v.x_stretch;
      if (radius_mode) {
        const double w = weight(k);
        y *= 0.5 * w;
        z *= 0.5 * w;
      } else {
        z = nz(z);
      }
      // y takes the data-limit scale in every case except a radius plot without the heading
      // circle, where it keeps its value.
      if (!(v.xyzplot_radius && !axes.heading_circle())) y = ny(y);
    } else if (v.scale_mode == 2) {
      x = ux(x), y = uy(y), z = uz(z);
    }
  }

  // Pitch correction: each point turned in its x-z plane by the smoothed pitch of its event.
  if (in.pitch_correct) {
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t i = start + rows.reference[static_cast<std::size_t>(k)];
      // Pitch is read in 1/500 degree units. Example: 45000 is 90 degrees, which turns (x, z) into
      // (-z, x).
      double p = split.at(CH_PITCH_SMOOTH, i) / 500.0 * kDegrees;
      if (in.pitch_negated) p = -p;
      const double c = std::cos(p), s = std::sin(p);
      const double x = xyz[3 * k], z = xyz[3 * k + 2];
      xyz[3 * k] = x * c - z * s;
      xyz[3 * k + 2] = x * s + z * c;
    }
  }
  // The morph target is copied after scaling and pitch correction, so it holds the positions as
  // drawn.
  std::copy_n(rows.xyz.begin(), 3 * count, rows.target.begin());

  // The centre is the mean of the final positions; it is refreshed once per request, then the flag
  // is cleared.
  if (v.sphere_centre_refresh && count > 0) {
    double c[3] = {0, 0, 0};
    for (std::int64_t k = 0; k < count; ++k)
      for (int a = 0; a < 3; ++a) c[a] += xyz[3 * k + a];
    const double nd = static_cast<double>(count);
    v.exclude_sphere_x = c[0] / nd, v.exclude_sphere_y = c[1] / nd, v.exclude_sphere_z = c[2] / nd;
    v.sphere_centre_refresh = false;
  }
  xyz_colours(in.sources, colours, v, rows);
  if (v.show_white_line_position)
    v.white_line_point = static_cast<std::int32_t>(1 + last_point_before(rows.reference, count, in.left_white_line));
  // The share is recomputed only while the exclude sphere is on and a refresh is asked for, after
  // any centre update above.
  if (v.exclude_sphere && v.sphere_percentage_refresh) sphere_percentage(v, rows.xyz);
  return result;
}

}  // namespace trevant
