/*
 * Turns an integrated dead-reckoned track into an instance's scene rows. place_dead_reckoned_track
 * first copies each point's degrees, height, timing and height-map rows, then colours the points
 * and finds the bounds of the track and the GPS overlay. It then stretches longitude by the cosine
 * of latitude, widens the shorter side so both sides span equal metres, normalises to -1 … 1,
 * centres on the left-white-line point and builds the vertical stack and correction hairs. Box
 * limits, extents, axis labels and the centre go back into the Visualisation, where a build with
 * locked long-lat labels reads the stored limits again. dr_round_scale picks axis labels,
 * dr_fraction_index turns a fraction into a colour-map entry, and dr_vedba_gps_speed_plot fills
 * the separate VeDBA against GPS-speed plot.
 */
#include "vis3d/builders/dead_reckoning_vis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gps/gps_record.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr double kDegToRad = 3.141592653589793 / 180.0;
// A cosine of latitude below this (within a hair of a pole) stretches nothing.
constexpr double kMinCosLat = 1e-9;

// A running minimum and maximum that ignores non-finite values; it starts with lo above hi, so
// any() stays false until a finite value is added, and or_zero() then turns an empty range into
// the single value 0.
struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool any() const { return lo <= hi; }
  double span() const { return any() ? hi - lo : 0.0; }
  void or_zero() {
    if (!any()) lo = hi = 0.0;
  }
};

// (value - lo) / span - 0.5, x 2: -1 ... 1; 0 when the range is flat.
double centred(double value, double lo, double span) { return span > 0 ? ((value - lo) / span - 0.5) * 2.0 : 0.0; }

// A channel value at event e, or 0 for an event outside the split or a split without data, so a
// reference that lands before the split or past its end reads as 0.
std::int32_t channel_at(const SplitView& s, int c, std::int64_t e) {
  return e >= 0 && e < s.n && s.graph_data ? s.at(c, e) : 0;
}

// Writes point p's colour into the 4-wide rgba rows.
void set_rgba(std::span<double> rgba, std::int64_t p, const double rgb[3], double alpha) {
  double* c = rgba.data() + 4 * p;
  c[0] = rgb[0];
  c[1] = rgb[1];
  c[2] = rgb[2];
  c[3] = alpha;
}

// The colour map a point takes its colour from: the working (dynamic) map or the instance's own.
struct PointMap {
  std::span<const double> bank;
  int map = 0;
  void rgb(int index, double out[3]) const { colourmap_entry_rgb(bank, map, index, out); }
};

}  // namespace

// Maps a fraction to one of 1000 colour-map entries: clamped to 0 … 1, scaled by 999 and
// truncated, so 0.5 gives 499 and 1 gives 999; NaN or infinity gives 0.
int dr_fraction_index(double f) {
  if (!std::isfinite(f)) return 0;
  const double i = std::trunc(std::clamp(f, 0.0, 1.0) * 999.0);
  return std::clamp(static_cast<int>(i), 0, 999);
}

DrScaleLabel dr_round_scale(double extent_m) {
  if (!(extent_m > 0) || !std::isfinite(extent_m)) return {};
  const double c = std::ceil(std::min(extent_m, 1e15));
  auto e = static_cast<std::int64_t>(c);
  if (e < 10) {
    if (e % 2 != 0) ++e;
    // e is even and between 2 and 10 here, so e / 2 indexes entries 1 to 5.
    static constexpr std::int32_t kDivisions[] = {2, 2, 4, 3, 4, 2};  // by e / 2 (0 unused)
    return {.label = e, .divisions = kDivisions[e / 2]};
  }
  int digits = 0;
  // p = 10^(digits - 2), so e / p keeps exactly two digits; the 1e15 cap above keeps p * (n + 2)
  // inside 64 bits.
  for (std::int64_t r = e; r > 0; r /= 10) ++digits;
  std::int64_t p = 1;
  for (int k = 0; k < digits - 2; ++k) p *= 10;
  const std::int64_t n = e / p;  // the two leading digits
  return {.label = p * (n + (n % 2 != 0 ? 1 : 2)), .divisions = 4};
}

// Plots one point per event of [start, stop] that carries a fix number, both channels read as
// fixed point over 4096. A first pass finds each axis's bounds, seeded with the range's first
// event. A second pass centres each value into -1 … 1 and colours it green when VeDBA is below the
// threshold, red otherwise, at alpha 0.26. Points stop at the smaller capacity of xy (2 per point)
// and rgba (4 per point); the count is stored and returned.
std::int32_t dr_vedba_gps_speed_plot(const SplitView& split, std::int64_t start, std::int64_t stop, double threshold,
                                     bool zero_origin, std::span<double> xy, std::span<float> rgba, Visualisation& v) {
  // Reset first, so an early return leaves the plot empty.
  v.dr_spd_point_count = 0;
  start = std::max<std::int64_t>(start, 0);
  stop = std::min<std::int64_t>(stop, split.n - 1);
  if (start > stop || !split.graph_data) return 0;
  const std::int32_t* vedba = split.channel(CH_VEDBA_SMOOTH);
  const std::int32_t* speed = split.channel(CH_GPS_MEAN_VEL);
  const std::int32_t* fix = split.channel(CH_GPS_FIX_NUMBER);
  double vlo = vedba[start] / 4096.0, vhi = vlo, slo = speed[start] / 4096.0, shi = slo;
  for (std::int64_t e = start; e <= stop; ++e) {
    if (fix[e] <= 0) continue;
    const double a = vedba[e] / 4096.0, b = speed[e] / 4096.0;
    vlo = std::min(vlo, a);
    vhi = std::max(vhi, a);
    slo = std::min(slo, b);
    shi = std::max(shi, b);
  }
  // With a zero origin both axes start at 0 instead of their minima, so a value of 0 sits at -1.
  if (zero_origin) vlo = slo = 0.0;
  v.dr_spd_vedba_min = vlo;
  v.dr_spd_vedba_max = vhi;
  v.dr_spd_min = slo;
  v.dr_spd_max = shi;
  const std::int64_t rows = static_cast<std::int64_t>(std::min(xy.size() / 2, rgba.size() / 4));
  std::int64_t n = 0;
  for (std::int64_t e = start; e <= stop && n < rows; ++e) {
    if (fix[e] <= 0) continue;
    const double a = vedba[e] / 4096.0, b = speed[e] / 4096.0;
    xy[2 * n] = centred(a, vlo, vhi - vlo);
    xy[2 * n + 1] = centred(b, slo, shi - slo);
    const bool below = a < threshold;
    float* c = rgba.data() + 4 * n;
    c[0] = below ? 0.0f : 1.0f;
    c[1] = below ? 1.0f : 0.0f;
    c[2] = 0.0f;
    c[3] = 0.26f;
    ++n;
  }
  v.dr_spd_point_count = static_cast<std::int32_t>(n);
  return v.dr_spd_point_count;
}

DrCorrectionHairs place_dead_reckoned_track(const DeadReckonedTrack& t, const DrSceneInputs& in, Visualisation& v,
                                            DrSceneRows rows) {
  // Only as many points as the rows hold are placed; v.point_count is what the builder later uses
  // to clear the rows left over from a longer build.
  const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(t.point_count()), rows.rows());
  v.point_count = static_cast<std::int32_t>(n);
  const bool three_d = v.dr_use_pitch_2;
  // Inversion applies only to pressure heights; it negates the scene and alternate heights, never
  // the altitude kept in long_lat_alt.
  const bool inverted = v.dr_pressure_inverted && v.dr_pressure_not_pitch;
  // dr_vertical_scale is a percentage: 100 keeps the -1 … 1 height range, 50 halves it.
  const double vscale = v.dr_vertical_scale / 100.0;
  const std::int64_t overlay_n = static_cast<std::int64_t>(rows.overlay.size() / 3);

  // ---- per-point rows as integrated: degrees and metres ----
  for (std::int64_t p = 0; p < n; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const double lon = t.position[i].lon, lat = t.position[i].lat;
    const double height = three_d ? t.height[i] : 0.0;  // a flat track stores 0, never an earlier build's height
    const double alt = three_d ? t.kept_altitude[i] : 0.0;
    double* lla = rows.long_lat_alt.data() + 3 * p;
    lla[0] = lon;
    lla[1] = lat;
    lla[2] = alt;
    double* xyz = rows.xyz.data() + 3 * p;
    xyz[0] = lon;
    xyz[1] = lat;
    xyz[2] = inverted ? -height : height;
    rows.alternate_height[static_cast<std::size_t>(p)] = inverted ? -alt : alt;
    rows.reference[static_cast<std::size_t>(p)] = t.reference[i];
    // An info of 0 is written as 10, the value clear_rows gives an empty row.
    rows.info[static_cast<std::size_t>(p)] = t.info[i] == 0 ? 10 : t.info[i];
    // A point's reference is its event's offset from the range's start, so the timing rows read
    // the time channels of that event.
    const std::int64_t e = v.start_event + t.reference[i];
    std::int32_t* tm = rows.timing.data() + 7 * p;
    static constexpr int kTimeChannels[7] = {CH_HOUR, CH_MINUTE, CH_SECOND, CH_MILLISECOND, CH_DAY, CH_MONTH, CH_YEAR};
    for (int k = 0; k < 7; ++k) tm[k] = channel_at(in.split, kTimeChannels[k], e);
    double* hm = rows.height_map.data() + 4 * p;
    // The height-map row is a vertical line from (x, 0) to (x, height) at the point's height-graph
    // x, with point 0 at x 0. With the full builder it is drawn only for height-graph modes 1 and
    // 2, and at the kept altitude rather than the height.
    const bool graph = !in.full_builder || v.dr_height_graph == 1 || v.dr_height_graph == 2;
    const double gx = graph && p > 0 ? t.height_graph_x[i] : 0.0;
    hm[0] = gx;
    hm[1] = 0.0;
    hm[2] = gx;
    hm[3] = graph ? (in.full_builder ? alt : height) : 0.0;
    // The undulation of the point's event lowers the green of its height-map and stack colours: 0
    // gives green 1, 1 gives green 0; events past the undulation array count as 0.
    const double u = e >= 0 && static_cast<std::size_t>(e) < in.undulation.size() ? in.undulation[static_cast<std::size_t>(e)] : 0.0;
    const auto uf = static_cast<float>(1.0 - u);
    float* hc = rows.height_map_colour.data() + 6 * p;
    const float hcv[6] = {0.3f, uf, 1.0f, 0.8f, uf, 1.0f};
    std::copy(std::begin(hcv), std::end(hcv), hc);
    float* sc = rows.stack_colour.data() + 8 * p;
    const float scv[8] = {0.3f, uf, 1.0f, 0.5f, 0.8f, uf, 1.0f, 0.5f};
    std::copy(std::begin(scv), std::end(scv), sc);
  }
  v.dr_height_graph_min = t.kept_altitude_min;
  v.dr_height_graph_max = t.kept_altitude_max;

  // ---- colours: the map, the mono colour, and the channel sources ----
  const PointMap map = v.osphere_dyncolour ? PointMap{in.colours.working, 0} : PointMap{in.colours.bank, v.colourmap_index};
  double mono[3] = {0, 0, 0};
  // A mono value of 0, or background mode 3, leaves the mono colour black; otherwise the value is
  // read in thousandths, so 500 is fraction 0.5 and entry 499.
  if (v.dr_mono_colour_value != 0 && in.background_mode != 3)
    map.rgb(dr_fraction_index(v.dr_mono_colour_value / 1000.0), mono);
  const int source = v.dr_colour_by_alt_3;
  const bool by_channel = v.colour_by_channel;
  // The track takes its colours from the map (a channel, the altitude in 3-D or the time): only
  // then does its colour bar say something.
  v.dr_colour_by_alt = by_channel && ((source >= 1 && source <= 3) || (source == 4 && three_d) || source == 5);
  // Sources 1 to 3 colour by VeDBA, VeSBA or PPAM; all three ranges are found over the points'
  // events, so each colour bar gets its limits whichever source is chosen.
  if (by_channel && source >= 1 && source <= 3) {
    Range ved, ves, pam;
    for (std::int64_t p = 0; p < n; ++p) {
      const std::int64_t e = v.start_event + rows.reference[static_cast<std::size_t>(p)];
      ved.add(channel_at(in.split, CH_VEDBA_SMOOTH, e) / 4096.0);
      ves.add(channel_at(in.split, CH_VESBA_PLUS_SMOOTH, e) / 4096.0);
      pam.add(channel_at(in.split, CH_PPAM, e) / 4096.0);
    }
    ved.or_zero();
    ves.or_zero();
    pam.or_zero();
    // An empty VeDBA range is labelled 0 to 1; its points, like those of any empty range, take
    // fraction 0.
    const bool flat_vedba = !(ved.span() > 0);
    v.dr_vedba_min = flat_vedba ? 0.0 : ved.lo;
    v.dr_vedba_max = flat_vedba ? 1.0 : ved.hi;
    v.dr_vesba_min = ves.lo;
    v.dr_vesba_max = ves.hi;
    v.dr_ppam_min = pam.lo;
    v.dr_ppam_max = pam.hi;
    const int channel = source == 1 ? CH_VEDBA_SMOOTH : source == 2 ? CH_VESBA_PLUS_SMOOTH : CH_PPAM;
    const Range& r = source == 1 ? ved : source == 2 ? ves : pam;
    for (std::int64_t p = 0; p < n; ++p) {
      const std::int64_t e = v.start_event + rows.reference[static_cast<std::size_t>(p)];
      const double value = channel_at(in.split, channel, e) / 4096.0;
      // An empty range (every point alike) takes fraction 0 rather than 0 / 0.
      const double f = r.span() > 0 ? (value - r.lo) / r.span() : 0.0;
      double rgb[3];
      map.rgb(dr_fraction_index(f), rgb);
      set_rgba(rows.rgba, p, rgb, 1.0);
    }
  } else if (!by_channel) {
    for (std::int64_t p = 0; p < n; ++p) set_rgba(rows.rgba, p, mono, 1.0);
  }

  // ---- bounds ----
  Range lon, lat, h, alt;
  for (std::int64_t p = 0; p < n; ++p) {
    const double* xyz = rows.xyz.data() + 3 * p;
    lon.add(xyz[0]);
    lat.add(xyz[1]);
    h.add(xyz[2]);
    alt.add(rows.alternate_height[static_cast<std::size_t>(p)]);
  }
  for (std::int64_t q = 0; q < overlay_n; ++q) {
    lon.add(rows.overlay[static_cast<std::size_t>(3 * q)]);
    lat.add(rows.overlay[static_cast<std::size_t>(3 * q + 1)]);
  }
  lon.or_zero();
  lat.or_zero();
  h.or_zero();
  alt.or_zero();

  // ---- extents in metres, along the northern bound and down the western one ----
  const bool locked = v.dr_long_lat_labels;
  const double e_lon0 = locked ? v.dr_long_min : lon.lo, e_lon1 = locked ? v.dr_long_max : lon.hi;
  const double e_lat0 = locked ? v.dr_lat_min : lat.lo, e_lat1 = locked ? v.dr_lat_max : lat.hi;
  const double w_top = long_lat_to_distance(e_lon0, e_lat1, e_lon1, e_lat1);
  const double h_ns = long_lat_to_distance(e_lon0, e_lat1, e_lon0, e_lat0);

  // ---- the longitude stretch: degrees of longitude made as long as degrees of latitude ----
  auto stretch = [](double& x, double y, double mid) {
    const double c = std::cos(y * kDegToRad);
    if (c > kMinCosLat) x = (x - mid) / c + mid;
  };
  if (!locked) {
    const double mid = (lon.lo + lon.hi) / 2.0;
    Range lon2;
    for (std::int64_t p = 0; p < n; ++p) {
      double* xyz = rows.xyz.data() + 3 * p;
      stretch(xyz[0], xyz[1], mid);
      lon2.add(xyz[0]);
    }
    for (std::int64_t q = 0; q < overlay_n; ++q) {
      double* o = rows.overlay.data() + 3 * q;
      stretch(o[0], o[1], mid);
      lon2.add(o[0]);
    }
    lon2.or_zero();
    lon = lon2;
  }

  // ---- aspect: the shorter side's limits widened so that both span the same metres ----
  double fx = 1.0, fy = 1.0;
  Range lon_box = lon, lat_box = lat;
  if (!locked) {
    if (w_top > h_ns && w_top > 0) {
      fy = h_ns / w_top;
      if (fy > 0) {
        const double mid = (lat.lo + lat.hi) / 2.0, half = lat.span() / fy / 2.0;
        lat_box.lo = mid - half;
        lat_box.hi = mid + half;
      }
    } else if (h_ns > w_top && h_ns > 0) {
      fx = w_top / h_ns;
      if (fx > 0) {
        const double mid = (lon.lo + lon.hi) / 2.0, half = lon.span() / fx / 2.0;
        lon_box.lo = mid - half;
        lon_box.hi = mid + half;
      }
    }
    v.dr_long_min = lon_box.lo;
    v.dr_long_max = lon_box.hi;
    v.dr_lat_min = lat_box.lo;
    v.dr_lat_max = lat_box.hi;
  } else {
    // Locked, the box is the stored limits, unstretched; place() divides by the cosine per point
    // instead.
    lon_box = {v.dr_long_min, v.dr_long_max};
    lat_box = {v.dr_lat_min, v.dr_lat_max};
  }
  v.dr_height_min = h.lo;
  v.dr_height_max = h.hi;
  v.dr_alt_min = alt.lo;
  v.dr_alt_max = alt.hi;
  v.dr_extent_ew = w_top;
  v.dr_extent_ns = h_ns;

  // ---- scale rounding: the box edge is the rounded extent of the longer side ----
  const double longer = std::max(w_top, h_ns);
  const DrScaleLabel box = dr_round_scale(longer);
  v.dr_axis_metres = static_cast<std::int32_t>(std::min<std::int64_t>(box.label, std::numeric_limits<std::int32_t>::max()));
  v.dr_axis_divisions = box.divisions;
  // The metres display mode draws the box at its rounded label: the extents shrink by extent / E.
  const bool metres = v.dr_metres_display;
  // Example: a longer side of 347 m is labelled 360, so xy_scale is 347 / 360 and the track fills
  // that share of the box; outside the metres mode the track fills all of -1 … 1.
  const double xy_scale = metres && box.label > 0 ? longer / static_cast<double>(box.label) : 1.0;
  double z_scale = 1.0;
  v.dr_extent_height = h.span();
  v.dr_height_axis_metres = 0;
  v.dr_height_axis_divisions = 0;
  v.dr_height_axis_floor = h.lo;
  // The height axis needs a 3-D track at least a metre high. Its floor is h.lo rounded down to
  // even, so heights 3 … 17 give floor 2 and a label rounded up from 15, which is 16.
  if (three_d && h.span() >= 1.0) {
    const double floor_even = 2.0 * std::floor(h.lo / 2.0);
    const DrScaleLabel hl = dr_round_scale(h.hi - floor_even);
    v.dr_height_axis_metres = static_cast<std::int32_t>(std::min<std::int64_t>(hl.label, std::numeric_limits<std::int32_t>::max()));
    v.dr_height_axis_divisions = hl.divisions;
    v.dr_height_axis_floor = floor_even;
    if (metres && hl.label > 0) z_scale = h.span() / static_cast<double>(hl.label);
  }

  // ---- normalisation: an axis without extent sits at 0 ----
  const double lon_span = lon_box.span(), lat_span = lat_box.span();
  // point is false for overlay fixes, whose height the loop below sets, negating it for an
  // inverted track as the points' heights were negated earlier.
  auto place = [&](double* xyz, bool point) {
    double x, y;
    if (locked) {
      const double c = std::cos(xyz[1] * kDegToRad);
      x = centred(xyz[0], lon_box.lo, lon_span) / (c > kMinCosLat ? c : 1.0);
      y = centred(xyz[1], lat_box.lo, lat_span);
    } else {
      x = centred(xyz[0], lon_box.lo, lon_span);
      y = centred(xyz[1], lat_box.lo, lat_span);
    }
    xyz[0] = x * xy_scale;
    xyz[1] = y * xy_scale;
    if (point) xyz[2] = three_d ? centred(xyz[2], h.lo, h.span()) * vscale * z_scale : 0.0;
  };
  for (std::int64_t p = 0; p < n; ++p) {
    place(rows.xyz.data() + 3 * p, true);
    double& a = rows.alternate_height[static_cast<std::size_t>(p)];
    // The alternate height is centred over its own range and takes the vertical scale, but not
    // z_scale.
    a = three_d ? centred(a, alt.lo, alt.span()) * vscale : 0.0;
  }
  for (std::int64_t q = 0; q < overlay_n; ++q) {
    double* o = rows.overlay.data() + 3 * q;
    place(o, false);
    o[2] = three_d && h.span() > 0 ? centred(inverted ? -o[2] : o[2], h.lo, h.span()) * vscale * z_scale : 0.0;
  }

  // ---- the colour sources placed with the box: white, altitude, time, marked events ----
  if (by_channel && !(source >= 1 && source <= 3)) {
    static constexpr double kWhite[3] = {1.0, 1.0, 1.0};
    for (std::int64_t p = 0; p < n; ++p) {
      double rgb[3] = {1.0, 1.0, 1.0};
      switch (source) {
        case 4:
          if (three_d) {
            const double a = alt.span() > 0 ? (t.kept_altitude[static_cast<std::size_t>(p)] * (inverted ? -1.0 : 1.0) - alt.lo) / alt.span() : -1.0;
            map.rgb(a >= 0 ? dr_fraction_index(a) : 499, rgb);  // heights that do not vary: the middle
          }
          break;
        case 5:
          map.rgb(dr_fraction_index(static_cast<double>(p) / static_cast<double>(n)), rgb);
          break;
        case 6:
          marked_event_colour(rows.info[static_cast<std::size_t>(p)], in.colours.marked_colours, rgb);
          break;
        default:
          std::copy(std::begin(kWhite), std::end(kWhite), rgb);
          break;
      }
      set_rgba(rows.rgba, p, rgb, 1.0);
    }
  }

  // ---- the point of the left white line ----
  const std::int64_t start_offset = v.start_event - in.left_extreme;
  v.dr_start_offset = static_cast<std::int32_t>(start_offset);
  const std::int64_t limit = in.left_white_line - v.dr_start_offset;
  // The track's references rise with the point index; with none at or before the line, point 0.
  const std::int64_t wl = std::max<std::int64_t>(0, last_point_before(rows.reference, n, limit + 1));
  v.dr_white_line_point = static_cast<std::int32_t>(wl);
  if (v.dr_show_white_line_position) v.white_line_point = v.dr_white_line_point;

  // ---- centring on the white-line point ----
  v.dr_centre_x = v.dr_centre_y = v.dr_centre_z = 0.0;
  // The scene shifts so that the white-line point sits at the origin; the overlay moves by the
  // same amount, and the shift is kept in v.dr_centre_*.
  if (v.dr_centralise && n > 0) {
    const double* c = rows.xyz.data() + 3 * wl;
    v.dr_centre_x = c[0];
    v.dr_centre_y = c[1];
    v.dr_centre_z = c[2];
    const double cx = c[0], cy = c[1], cz = c[2];
    for (std::int64_t p = 0; p < n; ++p) {
      double* xyz = rows.xyz.data() + 3 * p;
      xyz[0] -= cx;
      xyz[1] -= cy;
      xyz[2] -= cz;
    }
    for (std::int64_t q = 0; q < overlay_n; ++q) {
      double* o = rows.overlay.data() + 3 * q;
      o[0] -= cx;
      o[1] -= cy;
      o[2] -= cz;
    }
  }

  // ---- the vertical stack ----
  const double base = (inverted ? vscale : -vscale) - v.dr_centre_z;
  for (std::int64_t p = 0; p < n; ++p) {
    const double* xyz = rows.xyz.data() + 3 * p;
    double* s = rows.stack.data() + 6 * p;
    s[0] = xyz[0];
    s[1] = xyz[1];
    s[2] = xyz[2];
    s[3] = xyz[0];
    s[4] = xyz[1];
    s[5] = base;
  }

  // ---- correction hairs, in the centred scene ----
  if (!v.dr_correction_hairs || t.lists.size() == 0 || n == 0) return {};
  return dr_correction_hairs(t.lists, std::span<const double>(rows.xyz.data(), static_cast<std::size_t>(3 * n)),
                             v.dr_correction_hairs_relative, v.dr_correction_hair_length);
}

}  // namespace trevant
