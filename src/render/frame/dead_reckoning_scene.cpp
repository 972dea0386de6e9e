/*
 * Turns a dead-reckoning view's settings, and the bounds its build stored, into plain numbers and
 * strings for drawing. These cover the scene transform and depth, the box's grid labels and
 * titles, the text-orientation labels, the side-plot frames, the drift arrow and the view's fixed
 * colours. Each function reads only its arguments and returns new values, so the GL drawer can
 * call them in any order on any frame. Every label goes through one fixed-point formatter, which
 * writes "0" for a non-finite value or a failed conversion.
 */
#include "render/frame/dead_reckoning_scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Decimals are clamped to 0...10 before conversion. A non-finite value or a to_chars error yields
// "0" rather than an empty or partial string; for example, fixed(1.5, 1) gives "1.5".
std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) return "0";
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, std::clamp(decimals, 0, 10));
  return r.ec == std::errc{} ? std::string(b, r.ptr) : std::string("0");
}

}  // namespace

double dr_scene_depth(bool perspective, int perspective_far) {
  // The integer division happens before the cast and negation. For example, perspective_far 9
  // gives (9 - 2) / 2 = 3, so the depth is -3.0; orthographic frames always sit at -6.
  return perspective ? -static_cast<double>((perspective_far - 2) / 2) : -6.0;
}

DrSceneTransform dr_scene_transform(const Visualisation& v, bool perspective, int perspective_far) {
  DrSceneTransform t;
  t.x = v.pos_x;
  t.y = v.pos_y;
  t.z = dr_scene_depth(perspective, perspective_far);
  t.angle_x = v.view_angle_x;
  // Only the y and z view angles are negated, so those two rotations turn opposite to the stored
  // angles while x turns as stored.
  t.angle_y = -static_cast<double>(v.view_angle_y);
  t.angle_z = -static_cast<double>(v.view_angle_z);
  t.scale = v.scale;
  return t;
}

DrSceneAxes dr_scene_axes(const Visualisation& v) {
  DrSceneAxes a;
  // Clamping to 1 keeps the i / d division below finite and still labels both edges (at -1 and 1).
  const int d = std::max(v.dr_axis_divisions, 1);
  const bool metres = v.dr_metres_display;
  a.east_title = metres ? "Distance East (m)" : "Longitude";
  a.north_title = metres ? "Distance North (m)" : "Latitude";
  const double lat_mid = (v.dr_lat_min + v.dr_lat_max) / 2.0;
  const double lon_mid = (v.dr_long_min + v.dr_long_max) / 2.0;
  // Longitude labels are compressed by the cosine of the box's middle latitude. For example,
  // latitudes centred on 60 degrees give c = 0.5, so a box spanning longitudes 10...20 has its
  // west edge labelled 15 + (10 - 15) * 0.5 = 12.5.
  const double c = std::cos(lat_mid * kDegToRad);
  for (int i = 0; i <= d; ++i) {
    const double f = static_cast<double>(i) / d;
    // Maps division i onto box units; d = 4 gives -1, -0.5, 0, 0.5, 1.
    const double at = -1.0 + 2.0 * f;
    if (metres) {
      const double m = static_cast<double>(i) * v.dr_axis_metres / d;
      // East and north share the same metre values. Whole numbers take 0 decimals and others take
      // 1; for example, dr_axis_metres 250 with d = 4 gives "0", "62.5", "125", "187.5", "250".
      a.east.push_back({at, fixed(m, m == std::floor(m) ? 0 : 1)});
      a.north.push_back({at, fixed(m, m == std::floor(m) ? 0 : 1)});
    } else {
      const double stretched = v.dr_long_min + f * (v.dr_long_max - v.dr_long_min);
      a.east.push_back({at, fixed(lon_mid + (stretched - lon_mid) * c, v.dr_label_decimals)});
      // Latitude labels run linearly from dr_lat_min to dr_lat_max, without the longitude
      // compression.
      a.north.push_back({at, fixed(v.dr_lat_min + f * (v.dr_lat_max - v.dr_lat_min), v.dr_label_decimals)});
    }
  }
  // In 2-D, `up` and `vertical_title` stay empty, and the drawer skips both.
  if (v.dr_use_pitch_2) {
    // A height's place on the vertical axis, as the build placed the points.
    const double vs = v.dr_vertical_scale / 100.0, lo = v.dr_height_min, span = v.dr_height_max - v.dr_height_min;
    const int hd = v.dr_height_axis_divisions;
    const double z_scale = v.dr_metres_display && v.dr_height_axis_metres > 0 && hd > 0 ? span / v.dr_height_axis_metres : 1.0;
    const double sign = v.dr_pressure_inverted && v.dr_pressure_not_pitch ? -1.0 : 1.0;  // stored negated
    const auto put = [&](double height, double at) {
      // Labels take 2 decimals whenever the stack source is non-zero; otherwise whole heights take
      // 0 and others take 1.
      const int decimals = v.dr_stack_source != 0 ? 2 : height == std::floor(height) ? 0 : 1;
      a.up.push_back({at, fixed(sign * height, decimals)});
    };
    // With no height divisions or a non-positive span, only the box floor and top are labelled,
    // with the track's lowest and highest heights.
    if (hd > 0 && span > 0) {
      for (int i = 0; i <= hd; ++i) {
        const double height = v.dr_height_axis_floor + static_cast<double>(i) * v.dr_height_axis_metres / hd;
        // Places a height on the -vs...vs axis, stretched by z_scale. For example, heights 0...40
        // with a 50 m axis give z_scale 0.8; at vs 1, height 10 lands at (0.25 - 0.5) * 2 * 0.8 =
        // -0.4.
        const double at = ((height - lo) / span - 0.5) * 2.0 * vs * z_scale;
        // Divisions outside the box are dropped; the 1e-9 tolerance keeps one landing exactly on
        // the floor or top despite rounding.
        if (std::fabs(at) <= vs + 1e-9) put(height, at);
      }
    } else {
      put(v.dr_height_min, -vs);
      put(v.dr_height_max, vs);
    }
    // Title precedence: the stack source first, then altitude, then depth, then pressure.
    if (v.dr_stack_source != 0) a.vertical_title = "VeDBA (Sm)";
    else if (v.dr_altitude_metres) a.vertical_title = "Altitude";
    else if (v.dr_pressure_inverted) a.vertical_title = "Depth (m)";
    else a.vertical_title = "Pressure";
  }
  return a;
}

std::vector<DrPlacedText> dr_text_orientation_labels() {
  std::vector<DrPlacedText> out;
  constexpr int kColumns = 8, kRows = 5;
  for (int c = 0; c < kColumns; ++c) {
    // Columns are centred in eight equal strips: column 0 sits at -0.875 and column 7 at 0.875.
    const double x = -1.0 + (c + 0.5) * 2.0 / kColumns;
    // The column's own label sits just below the south edge at -1.1; rows A...E follow at y -0.8,
    // -0.4, 0, 0.4, 0.8, for 48 labels in all.
    out.push_back({x, -1.1, std::to_string(c + 1) + " - "});
    for (int r = 0; r < kRows; ++r)
      out.push_back({x, -1.0 + (r + 0.5) * 2.0 / kRows, std::to_string(c + 1) + static_cast<char>('A' + r) + " - "});
  }
  return out;
}

DrSidePlot dr_side_plot(const Visualisation& v, int which) {
  const double s = v.scale;
  // All three plots share one column 2.7 scales right of the view's position. Plots 1 and 2 add
  // the side-plot offsets and step down 1.2 and 2.4 scales.
  const double x = v.pos_x + 2.7 * s;
  switch (which) {
    case 0: return {x, v.pos_y, 0.5 * s};
    case 1: return {x + v.dr_side_plot_x * s, v.pos_y + v.dr_side_plot_y * s - 1.2 * s, v.dr_side_plot_size * s};
    default: return {x + v.dr_side_plot_x * s, v.pos_y + v.dr_side_plot_y * s - 2.4 * s, v.dr_side_plot_size * s};
  }
}

std::string dr_height_graph_title(int mode) {
  if (mode == 1) return "Time, linear when moving";
  if (mode == 2) return "Distance, proportional when moving";
  return {};
}

DrDriftArrow dr_drift_arrow(const Visualisation& v) {
  DrDriftArrow a;
  a.x0 = v.pos_x + v.dr_wind_control_x * v.scale;
  a.y0 = v.pos_y + v.dr_wind_control_y * v.scale;
  // The product is tested as a whole, so a non-finite speed or multiplier draws the shortest
  // arrow.
  const double speed = std::isfinite(v.dr_wind_speed * v.dr_wind_multiplier) ? v.dr_wind_speed * v.dr_wind_multiplier : 0.0;
  // 0.1 scene units per metre per event, held to 0.05 ... 0.5.
  const double length = std::clamp(0.05 + 0.1 * std::abs(speed), 0.05, 0.5) * v.scale;
  // The bearing uses sin for x and cos for y, so 0 degrees points up (north) and 90 degrees points
  // along +x (east).
  const double b = (std::isfinite(v.dr_wind_direction) ? v.dr_wind_direction : 0.0) * kDegToRad;
  a.x1 = a.x0 + length * std::sin(b);
  a.y1 = a.y0 + length * std::cos(b);
  const double head = 0.3 * length;
  for (int k = 0; k < 2; ++k) {
    // Each head stroke points back from the tip at the reversed bearing, turned 0.4 rad either
    // way. Its length is 0.3 of the shaft, so a 0.2 shaft gets 0.06 strokes.
    const double h = b + std::numbers::pi + (k == 0 ? 0.4 : -0.4);
    a.head[static_cast<std::size_t>(2 * k)] = a.x1 + head * std::sin(h);
    a.head[static_cast<std::size_t>(2 * k + 1)] = a.y1 + head * std::cos(h);
  }
  a.circle_radius = 0.03 * v.scale;
  return a;
}

Rgb dr_white_line_point_colour(int background_mode) {
  return background_mode == 3 ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
}

std::vector<std::int32_t> dr_overlay_fixes(std::int32_t count, std::int32_t undersample) {
  std::vector<std::int32_t> out;
  // An undersample of 0 or less acts as 1. For example, count 10 with undersample 3 gives fixes 0,
  // 3, 6 and 9, and a count of 0 or less gives none.
  const std::int32_t step = std::max(undersample, 1);
  for (std::int32_t i = 0; i < count; i += step) out.push_back(i);
  return out;
}

bool dr_cloud_is_magnetometer(const Visualisation& v) { return v.channel_x == 2 || v.channel_x == 3; }

double dr_cloud_scale(std::span<const float> xyz) {
  double largest = 0;
  for (const float c : xyz)
    if (std::isfinite(c)) largest = std::max(largest, static_cast<double>(std::fabs(c)));
  // Non-finite components are ignored; for example, a largest magnitude of 4 gives 0.25.
  return largest > 0 ? 1.0 / largest : 1.0;
}

}  // namespace trevant
