/*
 * Turns each event of the tracked range that passes the marked-event filter into a point on a
 * sphere, with pitch as elevation and heading as azimuth. `rows.reference` records each point's
 * offset from the start event. When the three work buffers cover the split, it also stores
 * per-event pitch change, heading change and the cosine of the angle between neighbouring points.
 * Points are then halved, copied to the target rows and coloured by `orientation_sphere_colours`,
 * which maps each point back to its event through `rows.reference`.
 */
#include "vis3d/builders/orientation_sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/channels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

}  // namespace

// Absolute difference folded into half a turn: with half turn H, headings 0.1H and 1.9H differ by
// 1.8H, giving 2H - 1.8H = 0.2H.
std::int32_t heading_change(std::int32_t h0, std::int32_t h1) {
  std::int64_t d = std::abs(static_cast<std::int64_t>(h1) - h0);
  if (d > kHeadingHalfTurn) d = 2 * static_cast<std::int64_t>(kHeadingHalfTurn) - d;
  // Headings outside one turn (damaged data) still give a change of at most half a turn.
  d = std::clamp<std::int64_t>(d, 0, kHeadingHalfTurn);
  return static_cast<std::int32_t>(d);
}

void build_orientation_sphere(const OsphereInputs& in, OsphereWork work, const ColourInputs& colours,
                              Visualisation& v, PointRows rows) {
  if (!v.tracking) return;
  const SplitView& split = in.split;
  clip_range(v, split.n);
  const std::int64_t start = v.start_event, stop = v.stop_event;
  const std::int64_t all = std::min(split.n, rows.rows());
  std::fill_n(rows.reference.begin(), all, 0);
  const EventFilter filter(split, {}, v.marked_events_filter);
  // Work values are written only when all three buffers hold every event of the split; otherwise
  // only points are built.
  const bool have_work = work.work1.size() >= static_cast<std::size_t>(split.n) &&
                         work.work2.size() >= static_cast<std::size_t>(split.n) &&
                         work.work3.size() >= static_cast<std::size_t>(split.n);
  // Counting first gives the denominator of the time-growing radius; clipping to `all` keeps
  // points within the rows.
  std::int64_t total = 0;
  for (std::int64_t i = start; i <= stop; ++i)
    if (filter.pass(i)) ++total;
  total = std::min(total, all);
  const std::int32_t* pitch = split.channel(CH_PITCH);
  const std::int32_t* heading = split.channel(CH_HEADING);
  double* xyz = rows.xyz.data();
  std::int64_t count = 0;
  for (std::int64_t i = start; i <= stop && count < total; ++i) {
    if (!filter.pass(i)) continue;
    const double p = v.osphere_zero_pitch ? 0.0 : pitch[i] / 500.0 * kDegrees;
    const double h = heading[i] / 4096.0 * kDegrees;
    const double xp = std::cos(p), yp = std::sin(p);
    double x = xp * std::cos(h), y = yp, z = xp * std::sin(h);
    // Only x and z shrink, so the radius grows from 0 at the first point: with total 4, the third
    // point (count 2) has f = 0.5.
    if (v.osphere_time_rad) {
      const double f = static_cast<double>(count) / static_cast<double>(total);
      x *= f, z *= f;
    }
    xyz[3 * count] = x, xyz[3 * count + 1] = y, xyz[3 * count + 2] = z;
    // Pitch and heading changes compare with event i - 1 of the channel, but the angle compares
    // with the previous stored point, which may be an earlier event when the filter skips some.
    if (count > 0 && have_work && i > 0) {
      const auto e = static_cast<std::size_t>(i);
      std::int32_t dp = pitch[i] - pitch[i - 1];
      if (in.abs_diff) dp = std::abs(dp);
      work.work1[e] = dp;
      work.work2[e] = heading_change(heading[i - 1], heading[i]);
      const double* q = xyz + 3 * (count - 1);
      const double lengths = std::sqrt(x * x + y * y + z * z) * std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      // A point of length 0 (the first with the radius growing in time) has no angle to its
      // neighbour: 0.
      double c = lengths > 0 ? (x * q[0] + y * q[1] + z * q[2]) / lengths : 0.0;
      c = std::clamp(c, -1.0, 1.0);
      if (in.abs_diff) c = std::abs(c);
      // Cosine in units of 1/4096: c = 0.5 stores 2048.
      work.work3[e] = static_cast<std::int32_t>(4096.0 * c);
    }
    rows.reference[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(i - start);
    ++count;
  }
  // Halving comes after the cosines, which do not depend on scale.
  for (std::int64_t k = 0; k < 3 * count; ++k) xyz[k] *= 0.5;
  std::copy_n(rows.xyz.begin(), 3 * count, rows.target.begin());
  v.point_count = static_cast<std::int32_t>(count);
  // Event 0 has no predecessor, so its pitch change is set to 0.
  if (have_work && split.n > 0) work.work1[0] = 0;
  orientation_sphere_colours(in, colours, v, rows);
  if (v.show_white_line_position)
    v.white_line_point = static_cast<std::int32_t>(1 + last_point_before(rows.reference, count, in.left_white_line));
}

// Sets alpha to 1 for every point, then colours by one fixed map position, by time or marked
// value, or by a channel value scaled between its limits.
void orientation_sphere_colours(const OsphereInputs& in, const ColourInputs& colours, Visualisation& v, PointRows rows) {
  const SplitView& split = in.split;
  if (split.graph_data == nullptr || split.n <= 0) return;
  const std::int64_t count = std::clamp<std::int64_t>(v.point_count, 0, rows.rows());
  const std::int64_t start = v.start_event;
  double rgb[3];
  for (std::int64_t k = 0; k < count; ++k) rows.rgba[static_cast<std::size_t>(4 * k + 3)] = 1.0;
  if (!v.colour_by_channel) {
    double c = v.single_colour_position / 1000.0;
    // The negated test also sends NaN to 0.
    if (!(c >= 0 && c <= 1)) c = 0;
    colourmap_rgb(colours.bank, v.colourmap_index, c, rgb);
    for (std::int64_t k = 0; k < count; ++k) std::copy_n(rgb, 3, rows.rgba.begin() + 4 * k);
    return;
  }
  const int ch = v.channel_x;
  const AxisReader axis(split, ch, colours.mag);
  auto event_of = [&](std::int64_t k) {
    // Clamping keeps the event index inside the split even if a reference is off.
    return std::clamp<std::int64_t>(start + rows.reference[static_cast<std::size_t>(k)], 0, split.n - 1);
  };
  auto value = [&](std::int64_t i) -> double {
    if (ch >= 0 && ch < kAxisChannels) return axis(i);
    switch (ch) {
      case kOsphereColourWork1: return split.at(CH_OSPHERE_WORK1, i) / 500.0;
      case kOsphereColourWork2: return split.at(CH_OSPHERE_WORK2, i) / 4096.0;
      case kOsphereColourWork3: return split.at(CH_OSPHERE_WORK3, i) / 500.0;
      default: return 0.0;
    }
  };
  if (ch == kOsphereColourTime || ch == kOsphereColourMarked) {
    for (std::int64_t k = 0; k < count; ++k) {
      double* out = rows.rgba.data() + 4 * k;
      if (ch == kOsphereColourMarked) {
        marked_event_colour(split.at(CH_MARKED_EVENTS, event_of(k)), colours.marked_colours, out);
      } else {
        // The factor 0.999 keeps the position below 1: count 4, k 3 gives 0.74925.
        const double c = static_cast<double>(k) / static_cast<double>(count) * 0.999;
        if (v.osphere_dyncolour) colourmap_rgb(colours.working, 0, c, out);
        else colourmap_rgb(colours.bank, v.colourmap_index, c, out);
      }
    }
    return;
  }
  bool seeded = false;
  double lo = 0, hi = 0;
  for (std::int64_t k = 0; k < count; ++k) {
    const double x = value(event_of(k));
    if (!std::isfinite(x)) continue;
    if (!seeded) lo = hi = x, seeded = true;
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  // The limits record the data's own range even when full colour then replaces lo and hi.
  if (seeded) v.limits_2d3d[6] = lo, v.limits_2d3d[7] = hi;
  if (v.full_colour) lo = in.colour_lo, hi = in.colour_hi;
  for (std::int64_t k = 0; k < count; ++k) {
    double* out = rows.rgba.data() + 4 * k;
    // With equal limits, and for non-finite values, every point takes position 1.
    double c = lo == hi ? 1.0 : (value(event_of(k)) - lo) / (hi - lo) * 0.999;
    if (!std::isfinite(c)) c = 1.0;
    c = std::clamp(c, 0.0, 1.0);
    if (v.osphere_dyncolour) colourmap_rgb(colours.working, 0, c, out);
    else colourmap_rgb(colours.bank, v.colourmap_index, c, out);
  }
}

}  // namespace trevant
