/*
 * Lays out the loaded GPS fixes as a 3-D track, with longitude and latitude scaled into about -1
 * to 1 and height above them, plus a shadow on the ground plane. The drawn fixes are either the
 * view's or, with the full-track toggle, the whole table's. The extents of all fixes set the
 * scale, unless centring and auto scale are both on, in which case the view's extents do; either
 * way the aspect of longitude against latitude is kept. Optional centring and a chosen single fix
 * then shift the drawn points before the shadow copies them. The returned bounds are always those
 * of the whole table.
 */
#include "vis3d/builders/gps_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Limits of longitude, latitude and height over a run of fixes. A range that is zero or negative
// reads as 0.01 for longitude and latitude and as 1 for height, so the layout never divides by
// zero; a single fix therefore maps to -1 on each horizontal axis.
struct Extents {
  double lon_lo = 0, lon_hi = 0, lat_lo = 0, lat_hi = 0, h_lo = 0, h_hi = 0;
  double lon_range() const { return lon_hi - lon_lo > 0 ? lon_hi - lon_lo : 0.01; }
  double lat_range() const { return lat_hi - lat_lo > 0 ? lat_hi - lat_lo : 0.01; }
  double h_range() const { return h_hi - h_lo > 0 ? h_hi - h_lo : 1.0; }
};

// Extents over fixes first ... last (first <= last), seeded with the first.
Extents extents(std::span<const double> t, std::int64_t first, std::int64_t last) {
  // Each fix takes 6 doubles, and only the first three (longitude, latitude, height) are read.
  const double* f = t.data() + 6 * first;
  Extents e{f[0], f[0], f[1], f[1], f[2], f[2]};
  for (std::int64_t n = first + 1; n <= last; ++n) {
    f += 6;
    e.lon_lo = std::min(e.lon_lo, f[0]), e.lon_hi = std::max(e.lon_hi, f[0]);
    e.lat_lo = std::min(e.lat_lo, f[1]), e.lat_hi = std::max(e.lat_hi, f[1]);
    e.h_lo = std::min(e.h_lo, f[2]), e.h_hi = std::max(e.h_hi, f[2]);
  }
  return e;
}

}  // namespace

GpsGraphBounds build_gps_graph(const GpsGraphInputs& in, Visualisation& v, GpsGraphRows& rows) {
  GpsGraphBounds b;
  // The fix count is held to what the table holds at 6 doubles a fix, so a larger count never
  // reads past the data.
  const std::int64_t n = std::clamp<std::int64_t>(in.fixes, 0, static_cast<std::int64_t>(in.long_lat_height.size() / 6));
  v.gps_fix_count = static_cast<std::int32_t>(n);
  rows.position.clear(), rows.shadow.clear(), rows.colour.clear();
  if (n == 0) {
    v.gps_first = v.gps_last = v.gps_segment_count = 0;
    v.gps_single_point_index = 0;
    return b;
  }
  // The view numbers fixes from 1: its first and last fix are table rows first_coord - 1 and
  // last_coord - 1, held inside the table.
  const std::int64_t view_first = std::clamp<std::int64_t>(in.first_coord - 1, 0, n - 1);
  const std::int64_t view_last = std::clamp<std::int64_t>(in.last_coord - 1, view_first, n - 1);
  // With the full-track toggle every fix of the table is drawn; otherwise only the view's fixes
  // are, e.g. first_coord 5 and last_coord 9 draw table rows 4 to 8.
  v.gps_first = static_cast<std::int32_t>(v.gps_toggle_full_gps ? 0 : view_first);
  v.gps_last = static_cast<std::int32_t>(v.gps_toggle_full_gps ? n - 1 : view_last);
  const std::int64_t first = v.gps_first, last = v.gps_last;
  // The chosen single point is held inside the drawn fixes, so the row it is read from below is
  // one that was laid out.
  v.gps_single_point_index = std::clamp(v.gps_single_point_index, v.gps_first, v.gps_last);

  const Extents all = extents(in.long_lat_height, 0, n - 1);
  // The view's extents are worked out separately only when the view is narrower than the table.
  const Extents view = view_first == 0 && view_last == n - 1 ? all : extents(in.long_lat_height, view_first, view_last);
  b = {all.lon_lo, all.lon_hi, all.lat_lo, all.lat_hi, all.h_lo, all.h_hi, 1, 1};
  // The view's own extents set the scale only when centring and auto scale are both on and the
  // full track is off; otherwise the whole table does, and the drawn fixes keep their place within
  // it.
  const bool whole = v.gps_toggle_full_gps || !(v.gps_centralise && v.gps_auto_scale);
  const Extents& e = whole ? all : view;
  // The wider of longitude and latitude spans -1 to 1 and the other shrinks by the ratio: a
  // longitude range of 0.02 against a latitude range of 0.01 gives gps_lat_fact 0.5, so latitude
  // spans -0.5 to 0.5.
  if (e.lon_range() > e.lat_range()) b.gps_lat_fact = e.lat_range() / e.lon_range();
  else b.gps_long_fact = e.lon_range() / e.lat_range();

  const std::int64_t drawn = last - first + 1;
  // One row per fix of the table, the drawn fixes from row 0.
  rows.position.assign(static_cast<std::size_t>(3 * n), 0.0);
  rows.shadow.assign(static_cast<std::size_t>(3 * n), 0.0);
  rows.colour.assign(static_cast<std::size_t>(4 * n), 1.0);
  double* p = rows.position.data();
  const double lon_lo = e.lon_lo, lat_lo = e.lat_lo, h_lo = e.h_lo;
  const double lon_range = e.lon_range(), lat_range = e.lat_range(), h_range = e.h_range();
  const double vertical = v.gps_vertical_scale / 100.0;
  const bool flat = v.gps_flatten;
  const double* fix = in.long_lat_height.data() + 6 * first;
  for (std::int64_t r = 0; r < drawn; ++r, fix += 6) {
    p[3 * r] = ((fix[0] - lon_lo) / lon_range * 2 - 1) * b.gps_long_fact;
    p[3 * r + 1] = ((fix[1] - lat_lo) / lat_range * 2 - 1) * b.gps_lat_fact;
    // Height rises from 0 at the lowest fix of the extents to gps_vertical_scale / 100 at the
    // highest, or lies at 0 when flattened.
    p[3 * r + 2] = flat ? 0.0 : (fix[2] - h_lo) / h_range * vertical;
  }
  // Centring without auto scale moves the drawn track so its horizontal middle sits at 0 and its
  // lowest drawn point at height 0.
  if (v.gps_centralise && !v.gps_toggle_full_gps && !v.gps_auto_scale) {
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = p[a];
    for (std::int64_t r = 1; r < drawn; ++r)
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[3 * r + a]), hi[a] = std::max(hi[a], p[3 * r + a]);
    const double shift[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, lo[2]};
    for (std::int64_t r = 0; r < drawn; ++r)
      for (int a = 0; a < 3; ++a) p[3 * r + a] -= shift[a];
  }
  // Drawn fixes joined in a line give one segment fewer than there are fixes.
  v.gps_segment_count = static_cast<std::int32_t>(last - first);
  if (v.gps_single_point) {
    // The single point's x and y become the origin of the whole drawn track; heights are left as
    // they are.
    const std::int64_t r = v.gps_single_point_index - first;
    const double sx = p[3 * r], sy = p[3 * r + 1];
    for (std::int64_t k = 0; k < drawn; ++k) p[3 * k] -= sx, p[3 * k + 1] -= sy;
  }
  // The shadow repeats each drawn point on the ground. Rows past the drawn fixes stay 0 in
  // position and shadow and 1 in colour.
  double* shadow = rows.shadow.data();
  for (std::int64_t r = 0; r < drawn; ++r) {
    shadow[3 * r] = p[3 * r];
    shadow[3 * r + 1] = p[3 * r + 1];
    shadow[3 * r + 2] = 0.0;
  }
  return b;
}

}  // namespace trevant
