#include "vis3d/model/lifecycle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

// A new dead-reckoning instance's threshold (g) and coefficient (metres per g and event).
constexpr double kDrNewThreshold = 0.05, kDrNewCoefficient = 0.15;
namespace {
constexpr std::int32_t kRotationSphereGrey = 100;  // percent
}  // namespace

float creation_sphere_size(int type) {
  switch (type) {
    case 3: case 6: case 7: case 8: case 10: return 1.0f;
    case 13: return 1.5f;
    case 14: case 50: return 3.0f;
    case 15: return 5.0f;
    default: return 0.5f;
  }
}

void place_on_screen(Visualisation& v, int w, int h) {
  v.screen_x = static_cast<std::int32_t>(std::trunc(h * v.pos_x / 3.0 + w / 2.0));
  v.screen_y = static_cast<std::int32_t>(std::trunc(h - (h * v.pos_y / 3.0 + h / 2.0)));
}

namespace {
constexpr std::int32_t kHist3dStartBins = 10;

void set_axes(Visualisation& v, const CreationRequest& rq, const CreationContext& cx) {
  v.channel_x = 0;
  v.channel_y = 1;
  v.channel_z = 2;
  v.channel_colour = 0;
  const int t = rq.type;
  if (cx.quillan) {
    if (cx.quillan_columns < 2) v.channel_y = 0;
    if (cx.quillan_columns < 3) v.channel_z = std::max(cx.quillan_columns - 1, 0);
  } else {
    if (t == 3 || t == 5) v.channel_x = 0;
    else if (t == 1 || t == 2 || t == 4 || t == 8 || t == 12) v.channel_x = 5;
    else v.channel_x = 1;
    v.channel_y = t == 5 ? 0 : 7;
    if (t == 3) {
      v.channel_y = 23;
      v.channel_z = 9;
      v.channel_colour = 22;
      if (cx.background_mag_sphere_hovered) {
        v.channel_x = 11;
        v.channel_y = 15;
        v.channel_z = 19;
      }
    }
    if (t == 13) {
      // Surge X, heave Z, sway Y: the tag's own axes, each once (X, -X, Y, -Y, Z, -Z are 0 to 5).
      v.channel_x = 0;
      v.channel_y = 4;
      v.channel_z = 2;
    }
  }
  if (rq.assign_axes) {
    v.channel_x = rq.assign_axis_1;
    v.channel_y = rq.assign_axis_2;
    v.channel_z = rq.assign_axis_3;
  }
}

}  // namespace

void set_up_new_instance(Visualisation& v, const CreationRequest& rq, const CreationContext& cx) {
  assign_creation_values(v);
  v.type = rq.type;
  v.start_event = cx.left_extreme;
  v.split_origin = cx.split;
  v.stop_event = std::min(cx.right_extreme, cx.last_split_event);
  v.rotation_matrix = kIdentity4f;
  v.rotation_angles = {};  // a slot used before keeps no turn of its earlier instance
  // Position from the click that opened the menu; a scene without height has its centre at 0.
  // From a click near an edge the instance would grow partly outside the scene: its centre moves
  // in just far enough that its drawing at the grown size is whole (to the middle of a scene too
  // small for it). Only the new instance: one the user moves later goes where it is put.
  const int w = cx.scene_width, h = cx.scene_height;
  if (h > 0) {
    const double reach = kInstanceDrawnReach * kGrowEnd;
    const auto held = [reach](double c, double half) {
      return half > reach ? std::clamp(c, reach - half, half - reach) : 0.0;
    };
    v.pos_x = held((cx.click_x - w / 2.0) / h * 3.0, 1.5 * w / h);
    v.pos_y = held(-(cx.click_y - h / 2.0) / h * 3.0, 1.5);
  } else {
    v.pos_x = v.pos_y = 0;
  }
  place_on_screen(v, w, h);
  v.rotation_sphere_size = creation_sphere_size(rq.type);
  // The rotation sphere in mid grey while engaged and white while held: seen on the dark backdrop.
  v.grey_level = kRotationSphereGrey;
  v.name = visualisation_type_name(rq.type, rq.type == 7 && rq.bearing_error_roseplot);
  // The source is the instance created just before; with none there is no source.
  v.bearing_error_source = rq.type == 7 && rq.bearing_error_roseplot && cx.slot >= 1 ? cx.slot - 1 : -1;
  v.marked_events_filter = rq.marked_events_tf ? std::clamp(rq.marked_events_val, 0, kAnyMarkedValue) : 0;
  v.kmeans_is_consecutive_visual = rq.kmeans_is_consecutive_visual;
  v.kmeans_cluster_names.clear();
  v.kmeans_cluster_names.reserve(kKmeansClusterNames);
  for (int i = 1; i <= kKmeansClusterNames; ++i) v.kmeans_cluster_names.push_back("Cluster #" + std::to_string(i));
  set_axes(v, rq, cx);
  v.scale_mode = cx.quillan ? 1 : 0;
  v.device_24_orientation = cx.device_24_orientation;
  v.device_orientation_selection = cx.device_orientation_selection;
  if (rq.type == 4) {
    v.y_axis_enabled = true;
    v.opt_1d2d_hist_surf = 0;
    v.bin_width_x = 1.0;
    v.bin_width_y = 1.0;
  }
  if (!rq.y_axis_enabled) v.y_axis_enabled = false;
  if (rq.type == 11) {
    // A track from the first build on a typical tag (40 Hz, walking VeDBA about 0.25 g, resting
    // below 0.05 g): T 0.05 g and C 0.15 m per g and event, 1.2 m/s at 0.25 g; every marked-event
    // class starts with the same pair. The whole-file cloud starts off.
    for (std::size_t i = 0; i + 1 < kDrThresholdCoeffs; i += 2) {
      v.dr_threshold_coeff[i] = kDrNewThreshold;
      v.dr_threshold_coeff[i + 1] = kDrNewCoefficient;
    }
    v.all_mag_alignment = false;
  }
  // A new 3-D histogram starts with bins that show the data's shape ("Bins" steps them).
  if (rq.type == 8) v.hist3d_bins = kHist3dStartBins;
  // A new GPS track shows every fix: the fixes of a short view alone are often a single dot.
  if (rq.type == 9) v.gps_toggle_full_gps = true;
}

std::vector<float> grow_scales() {
  std::vector<float> s;
  for (int i = 0; i * kGrowStep < kGrowEnd; ++i) s.push_back(static_cast<float>(i * kGrowStep));
  return s;
}

int next_paced_step(int steps, int drawn, double elapsed_s, double frame_s, double budget_s) {
  const int last = steps - 1;
  if (last < 0 || drawn >= last) return std::max(steps, 0);
  drawn = std::max(drawn, -1);
  const int left = last - drawn;
  if (!(frame_s > 0)) return drawn + 1;  // frames that cost nothing show every step
  const double fit = std::floor((budget_s - elapsed_s) / frame_s);
  if (!(fit >= 2)) return last;  // also a clock gone wrong (not a number)
  const double frames = std::min(fit, static_cast<double>(left));
  const int per = static_cast<int>(std::ceil(left / frames));
  return std::min(drawn + per, last);
}

std::vector<LineUpTarget> line_up_targets(int n) {
  std::vector<LineUpTarget> t;
  if (n <= 0) return t;
  if (n == 1) return {{0.0, 0.8, 0.5f}};
  for (int i = 0; i < n; ++i) t.push_back({2.8 / (n - 1) * i - 1.4, 0.8, static_cast<float>(1.0 / n)});
  return t;
}

double morph_weight(double p) { return 1.0 / (std::exp((p - 50.0) * 0.12) + 1.0); }

std::size_t blend_values(std::span<double> shown, std::span<const double> origin, std::span<const double> target,
                         std::size_t n, double w) {
  n = std::min({n, shown.size(), origin.size(), target.size()});
  double* out = shown.data();
  const double* o = origin.data();
  const double* t = target.data();
  for (std::size_t i = 0; i < n; ++i) out[i] = t[i] + (o[i] - t[i]) * w;
  return n;
}

std::size_t blend_cells(std::span<std::int32_t> shown, std::span<const double> origin, std::span<const double> target,
                        double w) {
  const std::size_t n = std::min({shown.size(), origin.size(), target.size()});
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const double v = std::round(target[i] + (origin[i] - target[i]) * w);
    shown[i] = std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, lo, hi)) : 0;
  }
  return n;
}

std::vector<std::pair<const char*, bool*>> InstanceMenuFlags::all() {
  return {
#define TREVANT_MENU_FLAG_ENTRY(name) {#name, &name},
      TREVANT_INSTANCE_MENU_FLAGS(TREVANT_MENU_FLAG_ENTRY)
#undef TREVANT_MENU_FLAG_ENTRY
  };
}

void InstanceMenuFlags::clear() {
  for (auto& [name, flag] : all()) *flag = false;
}

std::vector<std::array<double, 3>> gsphere_directions(float angle_degrees) {
  // The angle is held in single precision; the constants and the divisions are double.
  constexpr double pi = 3.14159, two_pi = 6.28318;
  std::vector<std::array<double, 3>> dirs;
  if (!(angle_degrees > 0.0f) || !std::isfinite(angle_degrees)) return dirs;
  const float A = static_cast<float>(angle_degrees / 180.0 * pi);
  if (!(A > 0.0f)) return dirs;
  // Above 180 degrees one patch covers the sphere: one latitude row.
  const int n = std::max(static_cast<int>(two_pi / (2.0 * A)), 1);
  const float s = static_cast<float>(A + (pi - n * static_cast<double>(A)) / n);
  for (float theta = 0.0f; theta < pi; theta += s) {
    const double st = std::sin(static_cast<double>(theta)), ct = std::cos(static_cast<double>(theta));
    const int m = static_cast<int>(st * two_pi / A);
    const std::size_t row_start = dirs.size();
    if (m > 0) {
      const float t = static_cast<float>(A + (two_pi - m * static_cast<double>(A)) / m);
      for (float phi = 0.0f; phi < two_pi - A; phi += t)
        dirs.push_back({std::cos(static_cast<double>(phi)) * st, ct, -(std::sin(static_cast<double>(phi)) * st)});
    }
    // A row too small for one step (the pole) holds its first direction alone.
    if (dirs.size() == row_start) dirs.push_back({st, ct, 0.0});
  }
  return dirs;
}

int gsphere_points(float angle_degrees) { return static_cast<int>(gsphere_directions(angle_degrees).size()); }

FacetChoices facet_choices() {
  FacetChoices c;
  for (const int degrees : {90, 60, 45, 30, 20, 15, 10, 5}) {
    const int facets = gsphere_points(static_cast<float>(degrees));
    c.facet_array.insert(c.facet_array.end(), {facets, degrees * 4, degrees * 4});
    c.names.push_back(std::to_string(facets) + " facets (" + std::to_string(degrees) + " degrees)");
  }
  return c;
}

namespace {

void grid_block(std::string& out, double x0, double x1, double y0, double y1, bool second, int xb, int yb,
                std::span<const double> counts) {
  auto num = [](double v) { return platform::format_general(v, 8); };
  out += "Histogram x start/stop," + num(x0) + "," + num(x1) + "\n";
  if (second) out += "Histogram y start/stop," + num(y0) + "," + num(y1) + "\n\n";
  const std::int64_t cols = std::max(xb, 0), rows = second ? std::max(yb, 0) : 1;
  for (std::int64_t y = 0; y < rows; ++y) {
    for (std::int64_t x = 0; x < cols; ++x) {
      const std::int64_t i = y * cols + x;
      out += num(i < static_cast<std::int64_t>(counts.size()) ? counts[static_cast<std::size_t>(i)] : 0.0);
      out += ",";
    }
    out += "\n";
  }
}

}  // namespace

std::string histogram_grid_csv(const HistogramGrid& g) {
  std::string out;
  grid_block(out, g.x_start, g.x_stop, g.y_start, g.y_stop, g.second_axis, g.x_bins, g.y_bins, g.counts);
  out += "\nNormalised to full dataset\n";
  grid_block(out, g.full_norm[0], g.full_norm[1], g.full_norm[2], g.full_norm[3], g.second_axis, g.x_bins, g.y_bins,
             g.counts_full_norm);
  return out;
}

}  // namespace trevant
