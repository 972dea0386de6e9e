/*
 * Fits, scans, applies and undoes the ellipsoid correction of the magnetometer, and applies the
 * Full magnetometry offsets. The search builds a point cloud from the selected bookmarks' smoothed
 * field less the offsets, and takes its farthest point as the ellipsoid end. The angle sliders, or
 * a scan over every pair of angles, turn that end and refit the cloud, and each fit leaves its
 * parameters in CalibrationState. Applying corrects the split from the load-time copy of the
 * magnetometer, but only when the corrected field is no less spherical than now; the channels
 * derived from it are then rebuilt. Two post-load steps apply the correction and the offsets again
 * to each split loaded later.
 */
#include "calibration/ellipsoid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/heading.h"
#include "analysis/pressure_ops.h"
#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "calibration/mag_offsets.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Counts per gauss: the cloud points, the radii and the ellipsoid end are channel counts divided
// by this.
constexpr double kUnits = 4096.0;

std::string num(double v) { return platform::format_general(v, 8); }
double deg(double r) { return r * 180.0 / M_PI; }

// The five checkboxes of the page choose which steps of the fit run.
EllipsoidOptions options(const EllipsoidWork& w) {
  EllipsoidOptions o;
  o.first_rotation = w.opengl_mag_find_method_rotate1_cb.checked();
  o.second_rotation = w.opengl_mag_find_method_rotate2_cb.checked();
  o.resize_xy = w.opengl_mag_find_method_resize_cb.checked();
  o.resize_yz = w.opengl_mag_find_method_resize2_cb.checked();
  o.reverse = w.opengl_mag_find_method_reverse_cb.checked();
  return o;
}

Vec3d end_of(const CalibrationState& c) { return {c.max_ellipse_x, c.max_ellipse_y, c.max_ellipse_z}; }
void set_end(CalibrationState& c, const Vec3d& e) {
  c.max_ellipse_x = e[0];
  c.max_ellipse_y = e[1];
  c.max_ellipse_z = e[2];
}

// Step 6 of the search: the stored end turned by the two slider angles.
void apply_slider_angles(App& app) {
  CalibrationState& c = app.calibration;
  // The turn always starts from the unturned end the search saved (max_ellipse_*2), so moving the
  // sliders back and forth does not add up the turns.
  const EllipsoidWork& w = c.ellipsoid;
  set_end(c, rotate_stored_end({w.max_ellipse_x2, w.max_ellipse_y2, w.max_ellipse_z2}, w.xy_correct_slider_val,
                               w.xz_correct_slider_val));
}

// The fit's inputs from the work arrays and its results into the fields.
EllipsoidFit run_fit(App& app, EllipsoidScratch& scratch, bool write_copy) {
  // The fit starts from the parameters in force. With `write_copy` it also writes the corrected
  // points into the copy arrays that are drawn.
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  EllipsoidFit f;
  f.correction_angle = c.ellipsoid_correction_angle;
  f.squash_ratio = c.ellipsoid_squash_ratio;
  f.ratio_xy = c.ellipsoid_ratio_xy;
  f.ratio_yz = c.ellipsoid_ratio_yz;
  f.ratio_xy_bool = c.ellipsoid_ratio_xy_bool;
  f.ratio_yz_bool = c.ellipsoid_ratio_yz_bool;
  const PointCloud cloud{w.cloud_x, w.cloud_y, w.cloud_z, w.ellipsoid_origin_range_stored_value};
  if (write_copy)
    fit_ellipsoid(cloud, end_of(c), options(w), f, scratch, w.ellipsoid_origin_range_copy,
                  w.ellipsoid_origin_range_stored_value_copy);
  else
    fit_ellipsoid(cloud, end_of(c), options(w), f, scratch);
  // The sufficiency of the fit decides whether a correction can be applied. An insufficient fit
  // also zeroes the ellipsoid end.
  c.apply_ellipsoid = f.sufficient;
  c.ellipsoid_correction_angle = f.correction_angle;
  c.ellipsoid_squash_ratio = f.squash_ratio;
  c.ellipsoid_maxx = f.maxx;
  c.ellipsoid_maxy = f.maxy;
  c.ellipsoid_maxz = f.maxz;
  c.ellipsoid_ratio_xy = f.ratio_xy;
  c.ellipsoid_ratio_yz = f.ratio_yz;
  c.ellipsoid_ratio_xy_bool = f.ratio_xy_bool;
  c.ellipsoid_ratio_yz_bool = f.ratio_yz_bool;
  w.mean_mag_dist = f.mean_mag_dist;
  if (!f.sufficient) set_end(c, {0, 0, 0});
  return f;
}

// After a correction or an axis scaling: the smoothed magnetometer and the channels that follow
// it, the median filters and the 3-D copy of the magnetometer.
void recompute_after_magnetometer_change(App& app) {
  const DerivedHold hold(app, app.mainloop.derived);  // the family, the field, the heading: once each
  // The offset channels are rebuilt first, and everything after them reads them. The 3-D copy is
  // refreshed only when its hook is set.
  rebuild_mag_offset_channels(app);
  app.analysis.mag_smoothing_changed = true;
  recalc_vedba(app);
  normalise_mag_data(app);  // the heading reads the normalised field
  pressure_geomagnetism_median_filter(app);
  if (app.analysis.hooks.refresh_3d_copy) app.analysis.hooks.refresh_3d_copy("mag");
}

// The calibration screen after a change of the channels: the raw display on.
void calibration_screen_after_change(App& app) { app.legacy_3d.opengl_display_raw.set_checked(true); }

// The magnetometer as the load left it (the copy the main loop makes before the correction).
std::array<std::span<const std::int32_t>, 3> load_time_magnetometer(App& app) {
  // The undo channels hold the magnetometer as the load left it. Every correction starts from
  // them, so applying a correction twice gives the same channels as applying it once.
  DataStore& st = app.store;
  return {std::span<const std::int32_t>(st.channel(CH_MAG_UNDO_X)), std::span<const std::int32_t>(st.channel(CH_MAG_UNDO_Y)),
          std::span<const std::int32_t>(st.channel(CH_MAG_UNDO_Z))};
}

// Gathers the stored ellipsoid parameters with the analysis offsets now in force.
EllipsoidCorrection stored_correction(const App& app) {
  const CalibrationState& c = app.calibration;
  const AnalysisState& a = app.analysis;
  EllipsoidCorrection k;
  k.end = end_of(c);
  k.correction_angle = c.ellipsoid_correction_angle;
  k.squash_ratio = c.ellipsoid_squash_ratio;
  k.ratio_xy = c.ellipsoid_ratio_xy;
  k.ratio_yz = c.ellipsoid_ratio_yz;
  k.ratio_xy_bool = c.ellipsoid_ratio_xy_bool;
  k.ratio_yz_bool = c.ellipsoid_ratio_yz_bool;
  k.offsets = {a.magxoff, a.magyoff, a.magzoff};
  return k;
}

// The correction of the split from the load-time magnetometer into CH_MAG_X..Z and their raw copy.
CorrectionAngles correct_split(App& app) {
  // CH_MAG_X..Z are corrected and then copied into their raw copy, so the two always agree after a
  // correction.
  DataStore& st = app.store;
  const CorrectionAngles t = correct_ellipsoid(stored_correction(app), load_time_magnetometer(app),
                                               {st.channel(CH_MAG_X), st.channel(CH_MAG_Y), st.channel(CH_MAG_Z)});
  for (int k = 0; k < 3; ++k) {
    const auto from = st.channel(CH_MAG_X + k);
    std::copy(from.begin(), from.end(), st.channel(CH_MAG_RAW_X + k).begin());
  }
  return t;
}

// The fitted correction is meant to bring the magnetometer onto a sphere. Fitted on points that
// cover too few directions (a band of headings at one dip, say), the squash and the radius
// ratios are measured on arcs and stretch the rest of the field far out. The correction of the
// split is tried first; `before` is the spread of the field now, `after` that of the corrected
// split, both about the offsets in force.
void spread_of_correction(App& app, double& before, double& after) {
  // A dry run into scratch vectors: the split's channels are not touched. The length is the
  // shortest of the three load-time channels.
  const auto src = load_time_magnetometer(app);
  const std::size_t n = std::min({src[0].size(), src[1].size(), src[2].size()});
  std::vector<std::int32_t> out[3];
  for (auto& v : out) v.assign(n, 0);
  const EllipsoidCorrection k = stored_correction(app);
  correct_ellipsoid(k, src, {std::span<std::int32_t>(out[0]), std::span<std::int32_t>(out[1]), std::span<std::int32_t>(out[2])});
  // `before` measures the channels as they are now, which may already be corrected, not the
  // load-time copy.
  before = current_mag_spread(app);
  after = field_spread({std::span<const std::int32_t>(out[0]), std::span<const std::int32_t>(out[1]),
                        std::span<const std::int32_t>(out[2])},
                       k.offsets);
}

template <class V>
bool allocate(App& app, V& v, std::size_t n, const char* name) {
  try {
    v.assign(n, {});
    return true;
  } catch (const std::bad_alloc&) {
    v.clear();
    v.shrink_to_fit();
    app.console.write_line(std::string("Memory allocation error: ") + name);
    app.dialogs.message(std::string("Not enough memory for ") + name);
    return false;
  }
}

void console_fit(App& app, const EllipsoidFit& f) {
  const CalibrationState& c = app.calibration;
  platform::Console& con = app.console;
  con.write_line("Max ellipse x " + num(c.max_ellipse_x));
  con.write_line("Max ellipse y " + num(c.max_ellipse_y));
  con.write_line("Max ellipse z " + num(c.max_ellipse_z));
  for (int i = 0; i < 3; ++i) con.write_line("ThetaXY: " + num(deg(f.theta_xy)));
  for (int i = 0; i < 3; ++i) con.write_line("ThetaYZ: " + num(deg(f.theta_yz)));
  if (f.squash_found) {
    con.write_line("Correct squashed ellipse: ");
    con.write_line("x = " + num(f.squash_x) + " y = " + num(f.squash_z) + " ThetaXZ = " + num(deg(f.correction_angle)));
  }
  if (f.sufficient) {
    con.write_line("ellipsoid_maxx: " + num(f.maxx) + " ellipsoid_maxy: " + num(f.maxy));
    con.write_line("ellipsoid_ratio_xy_bool: " + std::string(f.ratio_xy_bool ? "True" : "False") +
                   " ellipsoid_ratio_xy: " + num(f.ratio_xy));
  }
  if (f.variance_nan) con.write_line("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! NaN");
}

// The busy flag of the scan, cleared however the scan ends.
struct ScanFlags {
  // Raises both scan flags for the lifetime of the object, and the destructor lowers them however
  // the scan ends, early return included. The copy constructor and copy assignment are deleted, so
  // no second object can lower the flags early.
  EllipsoidWork& w;
  explicit ScanFlags(EllipsoidWork& work) : w(work) {
    w.ellipsoid_mag_variance = true;
    w.ellipsoid_mag_variance_calculating = true;
  }
  ~ScanFlags() {
    w.ellipsoid_mag_variance = false;
    w.ellipsoid_mag_variance_calculating = false;
  }
  ScanFlags(const ScanFlags&) = delete;
  ScanFlags& operator=(const ScanFlags&) = delete;
};

// A typed parameter: a finite number or the fallback, and the box shows what is used.
double typed_value(platform::TextBox& box, double fallback) {
  // Text that is not a finite number falls back: "abc" with fallback 0 returns 0, and the box then
  // shows "0".
  const auto v = platform::parse_double(box.text());
  const double x = v && std::isfinite(*v) ? *v : fallback;
  box.set_text(platform::format_shortest(x));
  return x;
}

}  // namespace

// Writes the parameters in force into the page's boxes and checkboxes, each number in its shortest
// form.
void show_ellipsoid_values(App& app) {
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  w.geomag_ellipsoid_maxx_tb.set_text(platform::format_shortest(c.ellipsoid_maxx));
  w.geomag_ellipsoid_maxy_tb.set_text(platform::format_shortest(c.ellipsoid_maxy));
  w.geomag_ellipsoid_maxz_tb.set_text(platform::format_shortest(c.ellipsoid_maxz));
  w.geomag_max_ellipse_x_tb.set_text(platform::format_shortest(c.max_ellipse_x));
  w.geomag_max_ellipse_y_tb.set_text(platform::format_shortest(c.max_ellipse_y));
  w.geomag_max_ellipse_z_tb.set_text(platform::format_shortest(c.max_ellipse_z));
  w.geomag_ellipsoid_ratio_xy_tb.set_text(platform::format_shortest(c.ellipsoid_ratio_xy));
  w.geomag_ellipsoid_ratio_yz_tb.set_text(platform::format_shortest(c.ellipsoid_ratio_yz));
  w.geomag_ellipsoid_ratio_xy_cb.set_checked(c.ellipsoid_ratio_xy_bool);
  w.geomag_ellipsoid_ratio_yz_cb.set_checked(c.ellipsoid_ratio_yz_bool);
}

// Colours the first `ellipsoid_correct_colour_point_counter` points by their radius between the
// global minimum and maximum, shifted and amplified by the two sliders. When the arrays are
// shorter than that count, as after a failed allocation, nothing is coloured. The copy is coloured
// only when its own arrays are long enough too.
void ellipsoid_colourise_by_range(App& app) {
  EllipsoidWork& w = app.calibration.ellipsoid;
  const auto n = static_cast<std::size_t>(w.ellipsoid_correct_colour_point_counter);
  if (w.ellipsoid_origin_range_colour.size() < 4 * n || w.ellipsoid_origin_range_stored_value.size() < n) return;
  colour_by_range(std::span<const double>(w.ellipsoid_origin_range_stored_value).first(n), w.ellipsoid_global_min,
                  w.ellipsoid_global_max, w.colour_subtract_val, w.colour_amplify_val, w.ellipsoid_origin_range_colour);
  if (w.ellipsoid_origin_range_colour_copy.size() >= 4 * n && w.ellipsoid_origin_range_stored_value_copy.size() >= n)
    colour_by_range(std::span<const double>(w.ellipsoid_origin_range_stored_value_copy).first(n),
                    w.ellipsoid_global_min, w.ellipsoid_global_max, w.colour_subtract_val, w.colour_amplify_val,
                    w.ellipsoid_origin_range_colour_copy);
}

// Refits with the corrected copy written and logs the fit. A sufficient fit ends here. An
// insufficient one has already had its end zeroed and its ratios taken from the fit; the user is
// told and the boxes show the cleared values.
void update_second_ellipsoid(App& app) {
  app.trace("update_second_ellipsoid");
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  EllipsoidScratch scratch;
  const EllipsoidFit f = run_fit(app, scratch, true);
  console_fit(app, f);
  if (f.sufficient) return;
  // Too incomplete a sphere.
  app.dialogs.message(
      "Please use more data to obtain a more complete sphere of mag data to complete this mag correction. The "
      "'corrected' right-hand side sphere of data will revert to the uncorrected left-hand sphere upon exit. Ellipsoid "
      "parameters cleared.");
  // The mouse button is released before the modal message box opens.
  if (w.hooks.release_left_button) w.hooks.release_left_button();
  show_ellipsoid_values(app);
}

// Refused before a split is ready or while a scan is running. The steps are: offsets from the
// bookmarks (skipped for a synthetic sphere), the heading, the cloud of the selected bookmarks'
// points, and its farthest point as the end. Last, the slider angles are applied and the cloud is
// refit.
void opengl_mag_find_r_button_actual(App& app) {
  app.trace("opengl_mag_find_r_button_actual");
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  if (w.ellipsoid_mag_variance_calculating) {
    app.console.write_line("Mag scan running: the search waits for it to end");
    return;
  }
  // 1. Offsets from the selected bookmarks.
  if (!w.which_3d_mag_synth) {
    const int method = c.opengl_mag_find_method_combo_val;
    // The bookmark method is forced only for this offset step, and then the user's choice of
    // method is put back.
    c.opengl_mag_find_method_combo_val = 1;
    determine_mag_centroid(app, w.opengl_mag_find_r_button.text());
    c.opengl_mag_find_method_combo_val = method;
  }
  calculate_magnetic_heading(app);
  w.max_ellipse = false;
  // 2. The points of the selected bookmarks.
  const MagCorrectionBookmarks br = mag_correction_bookmarks(app);
  const auto& items = app.bookmarks.store.items;
  // `br.first` below zero means no bookmark is selected. No new cloud is built then, but a cloud
  // left by an earlier search is still refit in step 6.
  if (br.first < 0) {
    // 5.
    app.dialogs.message(
        "Please Select at least one boookmark woithin this split with which to use for the offset correction by using "
        "Left-Alt + Right mouse-click");
  } else {
    // Each bookmark clipped to the split (the ones between the first and the last may reach out).
    auto clipped = [&](const Bookmark& b, std::int64_t& from, std::int64_t& to) {
      // For example, a bookmark from event 90 to 250 in a split of 100 events whose first event is
      // 100 is clipped to 0..99. A bookmark lying wholly outside the split gives from > to and is
      // skipped.
      from = std::max<std::int64_t>(b.start - br.split_first, 0);
      to = std::min<std::int64_t>(b.stop - br.split_first, st.target_events - 1);
      return to >= from;
    };
    // The first pass only counts the points, so that every array is allocated once at its full
    // size before any point is written.
    std::size_t n = 0;
    for (std::int64_t k = br.first; k <= br.last; ++k) {
      const Bookmark& b = items[static_cast<std::size_t>(k)];
      std::int64_t from = 0, to = 0;
      if (b.selected_mag_correction && clipped(b, from, to)) n += static_cast<std::size_t>(to - from + 1);
    }
    std::vector<double> copy, radius, radius_copy, colour, colour_copy, cx, cy, cz, search, final_grid;
    // If any allocation fails, the search returns with the work arrays as they were, and the
    // locals already allocated are freed.
    if (!allocate(app, cx, n, "cloud_x") || !allocate(app, cy, n, "cloud_y") || !allocate(app, cz, n, "cloud_z") ||
        !allocate(app, copy, 3 * n, "ellipsoid_origin_range_copy") ||
        !allocate(app, radius, n, "ellipsoid_origin_range_stored_value") ||
        !allocate(app, radius_copy, n, "ellipsoid_origin_range_stored_value_copy") ||
        !allocate(app, colour, 4 * n, "ellipsoid_origin_range_colour") ||
        !allocate(app, colour_copy, 4 * n, "ellipsoid_origin_range_colour_copy") ||
        !allocate(app, search, kScanCells, "ellipsoid_range_search") ||
        !allocate(app, final_grid, kScanCells, "ellipsoid_range_search_final"))
      return;
    // 3. Points from the smoothed magnetometer without offsets, and (4) their copy.
    reset_ch108_no_offsets(app);
    const AnalysisState& a = app.analysis;
    const auto sx = st.channel(CH_MAG_SMOOTH_X), sy = st.channel(CH_MAG_SMOOTH_Y), sz = st.channel(CH_MAG_SMOOTH_Z);
    std::size_t p = 0;
    double max_r = -1;
    Vec3d far{};
    for (std::int64_t k = br.first; k <= br.last; ++k) {
      const Bookmark& b = items[static_cast<std::size_t>(k)];
      std::int64_t from = 0, to = 0;
      if (!b.selected_mag_correction || !clipped(b, from, to)) continue;
      for (std::int64_t i = from; i <= to; ++i, ++p) {
        const auto u = static_cast<std::size_t>(i);
        // For example, a smoothed X of 8192 with an X offset of 4096 gives x = 1.
        const double x = (sx[u] - a.magxoff) / kUnits, y = (sy[u] - a.magyoff) / kUnits, z = (sz[u] - a.magzoff) / kUnits;
        const double r = std::sqrt(x * x + y * y + z * z);
        copy[3 * p] = cx[p] = x;
        copy[3 * p + 1] = cy[p] = y;
        copy[3 * p + 2] = cz[p] = z;
        radius[p] = radius_copy[p] = r;
        // The first point seeds both the minimum and the maximum radius.
        if (p == 0) w.ellipsoid_global_min = w.ellipsoid_global_max = r;
        w.ellipsoid_global_min = std::min(w.ellipsoid_global_min, r);
        w.ellipsoid_global_max = std::max(w.ellipsoid_global_max, r);
        // The farthest point becomes the end candidate. Among equal radii, the first one found is
        // kept.
        if (r > max_r) {
          max_r = r;
          far = {x, y, z};
        }
      }
    }
    // The filled arrays replace the work arrays only now, so the work never holds a half-built
    // cloud.
    w.ellipsoid_origin_range_copy = std::move(copy);
    w.ellipsoid_origin_range_stored_value = std::move(radius);
    w.ellipsoid_origin_range_stored_value_copy = std::move(radius_copy);
    w.ellipsoid_origin_range_colour = std::move(colour);
    w.ellipsoid_origin_range_colour_copy = std::move(colour_copy);
    w.cloud_x = std::move(cx);
    w.cloud_y = std::move(cy);
    w.cloud_z = std::move(cz);
    w.ellipsoid_range_search = std::move(search);
    w.ellipsoid_range_search_final = std::move(final_grid);
    w.ellipsoid_scan_map = false;
    w.ellipsoid_correct_colour_point_counter = static_cast<std::int64_t>(n);
    // With no points, the end stays as it was and `max_ellipse` stays false, so the sliders do
    // nothing.
    if (n > 0) {
      set_end(c, end_with_positive_x(far));
      w.max_ellipse = true;
    }
    // 4.
    ellipsoid_colourise_by_range(app);
    // The unturned end is saved here, and every slider turn starts from it.
    w.max_ellipse_x2 = c.max_ellipse_x;
    w.max_ellipse_y2 = c.max_ellipse_y;
    w.max_ellipse_z2 = c.max_ellipse_z;
    const std::string head = "opengl_mag_find_max_r_button_Click: ";
    app.console.write_line(head + "max_ellipse_x: " + num(c.max_ellipse_x));
    app.console.write_line(head + "max_ellipse_y: " + num(c.max_ellipse_y));
    app.console.write_line(head + "max_ellipse_z: " + num(c.max_ellipse_z));
    app.console.write_line(head + "ellipsoid_global_min: " + num(w.ellipsoid_global_min));
    app.console.write_line(head + "ellipsoid_global_max: " + num(w.ellipsoid_global_max));
    app.console.write_line(head + "max_r: " + num(max_r));
  }
  // 6. The correction angles on the stored end, then the parameters.
  if (w.ellipsoid_correct_colour_point_counter == 0) return;
  apply_slider_angles(app);
  update_second_ellipsoid(app);
  app.mainloop.request_redraw();
}

// Needs the cloud and both scan grids of a search. Every pair of angles from scan_angles is
// fitted, and each cell records the fit's mean distance, or an invalid value when the fit does not
// cover the sphere. Every fifth evaluation shows progress, redraws the scene and processes scene
// events. At the end the cell of least variance sets the sliders and the parameters, and a dry run
// warns when that cell would make the split less spherical.
void which_3d_mag_corr_bm_selection_cycle(App& app) {
  app.trace("which_3d_mag_corr_bm_selection_cycle");
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  if (w.ellipsoid_mag_variance_calculating) {
    app.console.write_line("Mag scan already running");
    return;
  }
  if (w.ellipsoid_correct_colour_point_counter == 0 || w.ellipsoid_range_search.size() != kScanCells ||
      w.ellipsoid_range_search_final.size() != kScanCells) {
    app.dialogs.message("Please locate the ellipsoid end first (\"Correct offset and locate ellipsoid end\")");
    return;
  }
  // Kept to restore the angles if no cell is valid.
  const int angles_before[2] = {w.xy_correct_slider_val, w.xz_correct_slider_val};
  ScanFlags busy(w);
  w.ellipsoid_scan_map = true;
  app.console.write_line("Running mag scan:");
  std::fill(w.ellipsoid_range_search.begin(), w.ellipsoid_range_search.end(), 0.0);
  std::fill(w.ellipsoid_range_search_final.begin(), w.ellipsoid_range_search_final.end(), 0.0);
  // The step is held to 1..359 degrees, so a speed of 0 scans in steps of 1.
  const int step = std::clamp<int>(w.ellipse_cor_speed, 1, 359);
  const std::vector<int> angles = scan_angles(step);
  ScanProgress progress;
  progress.cells.reserve(angles.size() * angles.size());
  w.scan_cells_done = 0;
  w.scan_cells_total = static_cast<std::int64_t>(angles.size() * angles.size());
  EllipsoidScratch scratch;
  std::int64_t evaluations = 0;
  bool stopped = false;
  for (int a : angles) {
    for (int b : angles) {
      w.xy_correct_slider_val = a;
      w.xz_correct_slider_val = b;
      apply_slider_angles(app);
      // The corrected copy is written only for the evaluation shown by the next redraw.
      const bool redraw = (evaluations + 1) % 5 == 0;
      const EllipsoidFit f = run_fit(app, scratch, redraw);
      scan_record(progress, w.ellipsoid_range_search_final, scan_cell(a, b),
                  f.sufficient ? f.mean_mag_dist : kInvalidVariance);
      ++evaluations;
      w.scan_cells_done = evaluations;
      if (redraw) {
        app.dialogs.status(mag_scan_progress_text(evaluations, w.scan_cells_total));
        scan_display(progress, w.ellipsoid_range_search_final, w.ellipsoid_range_search);
        // A frame is drawn only when the scene has changed: the map has.
        app.mainloop.opengl_state_change = true;
        if (w.hooks.redraw_scene) w.hooks.redraw_scene();
        if (w.hooks.process_scene_events) w.hooks.process_scene_events();
      }
      // The scan stops when `ellipsoid_mag_variance` has been cleared from outside the loop. The
      // flag is checked after every cell, so a stop takes effect within one cell.
      if (!w.ellipsoid_mag_variance) {
        stopped = true;
        break;
      }
    }
    if (stopped) break;
  }
  // 3. The least variance.
  scan_display(progress, w.ellipsoid_range_search_final, w.ellipsoid_range_search);
  const ScanMinimum m = scan_finish(w.ellipsoid_range_search, w.ellipsoid_range_search_final, step);
  if (!progress.any_valid) {
    // No cell's fit covered the sphere: the angles and the parameters go back to what they were
    // before the scan (the map stays, every cell invalid).
    w.xy_correct_slider_val = angles_before[0];
    w.xz_correct_slider_val = angles_before[1];
    apply_slider_angles(app);
    run_fit(app, scratch, true);
    app.mainloop.opengl_state_change = true;
    if (w.hooks.redraw_scene) w.hooks.redraw_scene();
    const std::string why = std::string(kScanFoundNoAngles) + " (all " + std::to_string(evaluations) +
                            " cells evaluated were invalid" +
                            (stopped ? ", the scan stopped early" : "") + "): the angles stay at " +
                            std::to_string(angles_before[0]) + " and " + std::to_string(angles_before[1]) + ".";
    app.console.write_line(why);
    if (w.hooks.release_left_button) w.hooks.release_left_button();  // the message box takes the release
    app.dialogs.message(why);
    return;
  }
  // The best cell's angles are kept, and they set the cached slider values and the sliders
  // themselves.
  w.ellipsoid_min_var_x = m.a;
  w.ellipsoid_min_var_y = m.b;
  // 4.
  w.xy_correct_slider_val = m.a;
  w.xz_correct_slider_val = m.b;
  w.opengl_mag_find_method_xy_correct_slider.set_value(m.a);
  w.opengl_mag_find_method_xz_correct_slider.set_value(m.b);
  apply_slider_angles(app);
  update_second_ellipsoid(app);
  app.mainloop.opengl_state_change = true;
  if (w.hooks.redraw_scene) w.hooks.redraw_scene();
  app.console.write_line(num(w.mean_mag_dist) + " (Final variance) " + std::to_string(m.a) + " " + std::to_string(m.b) +
                         (stopped ? " (scan stopped after " + std::to_string(evaluations) + " evaluations)" : ""));
  // What the scan's best cell would do to the split's magnetometer.
  if (c.apply_ellipsoid && app.store.split_ready()) {
    double before = 0, after = 0;
    spread_of_correction(app, before, after);
    if (!mag_step_keeps_sphere(app, "Mag scan", before, after, false))
      app.dialogs.message("The best cell of the mag scan would make the magnetometer data of this split less spherical "
                          "(the field strength would vary by " +
                          spread_percent(after) + " instead of " + spread_percent(before) +
                          " now): \"Apply ellipsoid correction\" will refuse it.");
  }
}

// Refused before a split is ready, while a scan is running, when the fit was insufficient, or when
// the dry run's spread is worse than now. Otherwise it corrects the split from the load-time copy,
// marks the correction for later loads, rebuilds the derived channels and enables undo.
void opengl_mag_rotate_ellipse_button_actual(App& app) {
  app.trace("opengl_mag_rotate_ellipse_button_actual");
  CalibrationState& c = app.calibration;
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  platform::Console& con = app.console;
  if (c.ellipsoid.ellipsoid_mag_variance_calculating) {
    // The parameters change with every evaluation of a running scan.
    con.write_line("Mag scan running: the correction waits for it to end");
    return;
  }
  if (!c.apply_ellipsoid) {
    // Nothing to apply: the channels stay as they are and later loads are not corrected.
    con.write_line(kNoEllipsoidApplied);
    app.dialogs.message(kNoEllipsoidApplied);
    return;
  }
  double before = 0, after = 0;
  spread_of_correction(app, before, after);
  if (!mag_step_keeps_sphere(app, "Apply ellipsoid correction", before, after, false)) {
    app.dialogs.message(
        "The ellipsoid correction was not applied: it would make the magnetometer data of this split less "
        "spherical (the field strength would vary by " +
        spread_comparison(after, before, c.mag_spread_as_loaded) +
        "). Either the offsets in force are not the centre of the field or the selected bookmarks cover too few "
        "directions for the ellipsoid to be measured: select bookmarks in which the tag turned through all "
        "directions, locate the ellipsoid end again and apply.");
    return;
  }
  const std::string bar(60, '#');
  con.write_line(bar);
  con.write_line("ACTUAL ELLIPSOID CORRECTION ALGORITHM");
  con.write_line(bar);
  // Only after the spread check has passed are the channels written.
  const CorrectionAngles t = correct_split(app);
  con.write_line("Thetaxy: " + num(deg(t.theta_xy)));
  con.write_line("Thetaxy now: " + num(deg(t.theta_xy)));
  con.write_line("Thetayz: " + num(deg(t.theta_yz)));
  con.write_line("Thetayz now: " + num(deg(t.theta_yz)));
  con.write_line("Ellipsoid correction angle " + num(c.ellipsoid_correction_angle));
  con.write_line("Ellipsoid squash ratio " + num(c.ellipsoid_squash_ratio));
  // Later loads carry only a correction that was made here.
  c.ellipsoid_correction_required = true;
  show_ellipsoid_values(app);
  recompute_after_magnetometer_change(app);  // with the heading from the corrected field
  calibration_screen_after_change(app);
  c.ellipsoid.opengl_mag_ellipse_correction_undo_button.set_enabled(true);
  app.dialogs.message("Magnetic correction complete");
  app.mainloop.request_redraw();
}

// Undo disables itself, stops later loads from being corrected and clears the end, even when no
// split is ready. With a split ready, the load-time channels go back into CH_MAG and their raw
// copy, the derived channels are rebuilt, and the split is reloaded.
void opengl_mag_ellipse_correction_undo_button_Click(App& app) {
  app.trace("opengl_mag_ellipse_correction_undo_button_Click");
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  w.opengl_mag_ellipse_correction_undo_button.set_enabled(false);
  c.ellipsoid_correction_required = false;
  w.opengl_mag_rotate_ellipse_button.set_enabled(true);
  w.max_ellipse = false;
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  // The channels of the load at once, and the split reloaded so that everything derived from
  // them is as a load makes it.
  for (int k = 0; k < 3; ++k) {
    const auto from = st.channel(CH_MAG_UNDO_X + k);
    std::copy(from.begin(), from.end(), st.channel(CH_MAG_X + k).begin());
    std::copy(from.begin(), from.end(), st.channel(CH_MAG_RAW_X + k).begin());
  }
  {
    const DerivedHold hold(app, app.mainloop.derived);  // the heading after the field it reads
    rebuild_mag_offset_channels(app);
    app.analysis.mag_smoothing_changed = true;
    recalc_vedba(app);
    pressure_geomagnetism_median_filter(app);
    normalise_mag_data(app);
  }
  // The split number is at least 1. The main loop reloads that split when it sees `load_new_data`.
  app.io.selecting_data_split_value = std::max<std::int64_t>(1, app.mainloop.split_loaded_tb_value);
  app.mainloop.load_new_data = true;
}

// Runs as a post-load step and after typed values when `app.io.raw` is set. It corrects the split
// with the stored parameters, and unlike the Apply button it makes no spread check.
void ellipsoid_correction_other_splits(App& app) {
  app.trace("ellipsoid_correction_other_splits");
  if (!app.store.split_ready()) return;
  const CorrectionAngles t = correct_split(app);
  const CalibrationState& c = app.calibration;
  app.console.write_line("Full adjust Thetaxy: " + num(deg(t.theta_xy)));
  app.console.write_line("Thetaxy: " + num(deg(t.theta_xy)) + " Thetayz: " + num(deg(t.theta_yz)) +
                         " Ellipsoid correction angle " + num(c.ellipsoid_correction_angle) +
                         " Ellipsoid squash ratio " + num(c.ellipsoid_squash_ratio));
  recompute_after_magnetometer_change(app);
}

// Takes every typed parameter, with 0 for a box that is not a finite number, and marks the
// correction for later loads. The split is then corrected in place when `app.io.raw` is set;
// otherwise it is reloaded so that the post-load step corrects it.
void geomag_ellipsoid_values_set_button_Click(App& app) {
  app.trace("geomag_ellipsoid_values_set_button_Click");
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  c.ellipsoid_maxx = typed_value(w.geomag_ellipsoid_maxx_tb, 0.0);
  c.ellipsoid_maxy = typed_value(w.geomag_ellipsoid_maxy_tb, 0.0);
  c.ellipsoid_maxz = typed_value(w.geomag_ellipsoid_maxz_tb, 0.0);
  c.max_ellipse_x = typed_value(w.geomag_max_ellipse_x_tb, 0.0);
  c.max_ellipse_y = typed_value(w.geomag_max_ellipse_y_tb, 0.0);
  c.max_ellipse_z = typed_value(w.geomag_max_ellipse_z_tb, 0.0);
  c.ellipsoid_ratio_xy = typed_value(w.geomag_ellipsoid_ratio_xy_tb, 0.0);
  c.ellipsoid_ratio_yz = typed_value(w.geomag_ellipsoid_ratio_yz_tb, 0.0);
  c.ellipsoid_ratio_xy_bool = w.geomag_ellipsoid_ratio_xy_cb.checked();
  c.ellipsoid_ratio_yz_bool = w.geomag_ellipsoid_ratio_yz_cb.checked();
  c.ellipsoid_correction_required = true;
  if (!app.store.split_ready()) return;
  if (app.io.raw) {
    ellipsoid_correction_other_splits(app);
    app.mainloop.request_redraw();
    return;
  }
  app.io.selecting_data_split_value = std::max<std::int64_t>(1, app.mainloop.split_loaded_tb_value);
  app.mainloop.load_new_data = true;
}

// Scales one axis of each pair by the ratio of the two mean radii. X and Y are handled first, then
// Z and Y. For example, maxx 0.5 and maxy 0.4 give X a factor of 1.25. If the field becomes less
// spherical, the channels are restored and nothing derived is rebuilt.
void button4_actual(App& app) {
  app.trace("button4_actual");
  CalibrationState& c = app.calibration;
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  const DerivedHold hold(app, app.mainloop.derived);  // the family, the field, the heading: once each
  const AnalysisState& a = app.analysis;
  const double before = current_mag_spread(app);
  // The channels as they are now, restored if the scaling is refused.
  std::vector<std::int32_t> kept[3];
  for (int k = 0; k < 3; ++k) {
    const auto v = st.channel(CH_MAG_X + k);
    kept[k].assign(v.begin(), v.end());
  }
  const double mx = c.ellipsoid_maxx, my = c.ellipsoid_maxy, mz = c.ellipsoid_maxz;
  // A ratio with a zero radius is no ratio: that axis is left as it is.
  if (std::fabs(mx) > std::fabs(my)) scale_about_offset(st.channel(CH_MAG_X), a.magxoff, my != 0 ? mx / my : 0.0);
  else scale_about_offset(st.channel(CH_MAG_Y), a.magyoff, mx != 0 ? my / mx : 0.0);
  if (std::fabs(mz) > std::fabs(my)) scale_about_offset(st.channel(CH_MAG_Z), a.magzoff, my != 0 ? mz / my : 0.0);
  else scale_about_offset(st.channel(CH_MAG_Y), a.magyoff, mz != 0 ? my / mz : 0.0);
  if (const double after = current_mag_spread(app); !mag_step_keeps_sphere(app, "Apply to dataset", before, after, false)) {
    for (int k = 0; k < 3; ++k) std::copy(kept[k].begin(), kept[k].end(), st.channel(CH_MAG_X + k).begin());
    app.dialogs.message("The axis scaling was not applied: it would make the magnetometer data of this split less "
                        "spherical (the field strength would vary by " +
                        spread_percent(after) + " instead of " + spread_percent(before) + ").");
    return;
  }
  // The derived channels are rebuilt only after the scaling has been kept.
  rebuild_mag_offset_channels(app);
  app.analysis.mag_smoothing_changed = true;
  recalc_vedba(app);
  pressure_geomagnetism_median_filter(app);
  normalise_mag_data(app);
  c.ellipsoid.max_ellipse = false;
  if (app.analysis.hooks.refresh_3d_copy) app.analysis.hooks.refresh_3d_copy("mag");
  calibration_screen_after_change(app);
  app.mainloop.request_redraw();
}

// Builds the synthetic sphere from its scale and centre. The raised flag makes the search skip its
// offsets-from-bookmarks step.
void which_3d_mag_synth_go(App& app) {
  app.trace("which_3d_mag_synth_go");
  EllipsoidWork& w = app.calibration.ellipsoid;
  w.mag_sphere_synth = synthetic_sphere(w.which_3d_mag_synth_scale,
                                        {w.which_3d_mag_synth_x, w.which_3d_mag_synth_y, w.which_3d_mag_synth_z});
  w.which_3d_mag_synth = true;
}

// Starts Full magnetometry with the first selected sphere. It resets the three arcball quaternions
// to identity, builds the synthetic sphere and the short list of selected spheres, resizes the
// offset lists to one zeroed entry per sphere, and transfers the first sphere.
void all_mag_send_to_offset_algorithm(App& app, const FullMagSpheres& v) {
  app.trace("all_mag_send_to_offset_algorithm");
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  w.which_3d_multi_mag_synth = true;
  w.all_mag_final_selected = 0;
  ArcballState& ab = app.vis3d.scene.arcball;
  ab.mag_corr_ab_next = ab.mag_corr_quat = ab.mag_corr_quat_last = kIdentity4f;
  w.mag_sphere_synth = synthetic_sphere(w.which_3d_mag_synth_scale,
                                        {w.which_3d_mag_synth_x, w.which_3d_mag_synth_y, w.which_3d_mag_synth_z});
  w.all_mag_loaded_select_short_list = selected_sphere_list(v.selected);
  // One offset per selected sphere (a second start does not leave the lists longer than the list
  // of spheres).
  const std::size_t n = w.all_mag_loaded_select_short_list.size();
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_x.assign(n, 0.0f);
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_y.assign(n, 0.0f);
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_z.assign(n, 0.0f);
  transfer_all_mag_to_single(app, v);
}

// Copies the sphere at `all_mag_final_selected` into the single array. An index outside the short
// list does nothing, and a failed transfer empties the array. `last` tells whether the final
// sphere was taken; the total counts the points of all spheres, three values each.
void transfer_all_mag_to_single(App& app, const FullMagSpheres& v) {
  app.trace("transfer_all_mag_to_single");
  EllipsoidWork& w = app.calibration.ellipsoid;
  const auto& list = w.all_mag_loaded_select_short_list;
  if (w.all_mag_final_selected < 0 || static_cast<std::size_t>(w.all_mag_final_selected) >= list.size()) return;
  std::int64_t count = 0;
  bool last = false;
  if (!transfer_sphere(v, list[static_cast<std::size_t>(w.all_mag_final_selected)], w.all_mag_array_single, count,
                       last)) {
    w.all_mag_array_single.clear();
    w.all_mag_array_single_size = 0;
    return;
  }
  w.all_mag_array_single_size = count;
  const std::int64_t total = static_cast<std::int64_t>(v.points.size() / 3);
  if (last)
    app.console.write_line("Transfer final sphere, of size: " + std::to_string(count) + " (total --> " +
                           std::to_string(total));
  else
    app.console.write_line("Transfer earlier sphere");
}

// Runs only once the offsets are complete. It adds the per-sphere offsets, interpolated by event,
// to this split's events in both CH_MAG and their raw copy. When the field becomes less spherical,
// the six channels are restored and the user is told.
void full_magnetometry_offsets(App& app) {
  app.trace("full_magnetometry_offsets");
  const CalibrationState& c = app.calibration;
  DataStore& st = app.store;
  if (!c.all_mag_offsets_complete || !st.split_ready()) return;
  platform::Console& con = app.console;
  const std::int64_t split = std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1);
  const std::int64_t s = split_start_event(split, st.initial_events_per_file);
  con.write_line("Adjusting mag data offsets due to global mag data interpolation correction");
  con.write_line("Current split " + std::to_string(split));
  for (std::int32_t e : c.all_mag_loaded_select_short_list_by_event)
    con.write_line("Short list by event number --> " + std::to_string(e));
  con.write_line("Split start event number --> " + std::to_string(s));
  con.write_line("Split stop event number  --> " + std::to_string(s + st.target_events - 1));
  InterpolatedOffsets o;
  o.events = c.all_mag_loaded_select_short_list_by_event;
  o.offsets = {std::span<const float>(c.all_mag_loaded_select_short_list_which_3d_mag_synth_x),
               std::span<const float>(c.all_mag_loaded_select_short_list_which_3d_mag_synth_y),
               std::span<const float>(c.all_mag_loaded_select_short_list_which_3d_mag_synth_z)};
  std::vector<std::string> lines;
  // Measured against this split before the offsets (the figure of an earlier load is no reference).
  app.calibration.mag_spread_as_loaded = -1;
  const double before = current_mag_spread(app);
  // Copies to restore: three of CH_MAG, then three of the raw copy.
  std::vector<std::int32_t> kept[6];
  for (int k = 0; k < 3; ++k) {
    const auto m = st.channel(CH_MAG_X + k), r = st.channel(CH_MAG_RAW_X + k);
    kept[k].assign(m.begin(), m.end());
    kept[3 + k].assign(r.begin(), r.end());
  }
  add_interpolated_offsets(o, s, st.target_events, {st.channel(CH_MAG_X), st.channel(CH_MAG_Y), st.channel(CH_MAG_Z)},
                           {st.channel(CH_MAG_RAW_X), st.channel(CH_MAG_RAW_Y), st.channel(CH_MAG_RAW_Z)}, lines);
  for (const auto& l : lines) con.write_line(l);
  if (const double after = current_mag_spread(app);
      !mag_step_keeps_sphere(app, "Full magnetometry offsets", before, after, false)) {
    for (int k = 0; k < 3; ++k) {
      std::copy(kept[k].begin(), kept[k].end(), st.channel(CH_MAG_X + k).begin());
      std::copy(kept[3 + k].begin(), kept[3 + k].end(), st.channel(CH_MAG_RAW_X + k).begin());
    }
    app.dialogs.message("The Full magnetometry offsets were not applied to split " + std::to_string(split) +
                        ": they would make its magnetometer data less spherical (the field strength would vary by " +
                        spread_percent(after) + " instead of " + spread_percent(before) + ").");
  }
}

// The buttons connect directly. The sliders are registered with the control cache table with their
// cached values, and the two post-load steps are plugged into the main loop's pipeline.
void connect_ellipsoid_handlers(App& app) {
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  App* p = &app;
  w.opengl_mag_find_r_button.clicked.connect([p] { opengl_mag_find_r_button_actual(*p); });
  w.which_3d_mag_corr_scan_button.clicked.connect([p] { which_3d_mag_corr_bm_selection_cycle(*p); });
  w.opengl_mag_rotate_ellipse_button.clicked.connect([p] { opengl_mag_rotate_ellipse_button_actual(*p); });
  w.opengl_mag_ellipse_correction_undo_button.clicked.connect(
      [p] { opengl_mag_ellipse_correction_undo_button_Click(*p); });
  w.geomag_ellipsoid_values_set_button.clicked.connect([p] { geomag_ellipsoid_values_set_button_Click(*p); });
  w.button4.clicked.connect([p] { button4_actual(*p); });
  w.which_3d_mag_synth_button.clicked.connect([p] { which_3d_mag_synth_go(*p); });

  ControlCacheTable& table = app.mainloop.control_caches;
  // Moving an angle slider turns the stored end and refits the cloud of the last search.
  auto angles_moved = [p] {
    EllipsoidWork& e = p->calibration.ellipsoid;
    // Ignored before a search has found an end, while a scan runs (the scan sets the angles
    // itself), or when there is no cloud.
    if (!e.max_ellipse || e.ellipsoid_mag_variance_calculating || e.ellipsoid_correct_colour_point_counter == 0) return;
    apply_slider_angles(*p);
    update_second_ellipsoid(*p);
    p->mainloop.request_redraw();
  };
  table.add_value(w.opengl_mag_find_method_xy_correct_slider, w.xy_correct_slider_val, angles_moved);
  table.add_value(w.opengl_mag_find_method_xz_correct_slider, w.xz_correct_slider_val, angles_moved);
  // The colour sliders only recolour the cloud: nothing is refit.
  auto colours = [p] {
    ellipsoid_colourise_by_range(*p);
    p->mainloop.request_redraw();
  };
  table.add_value(w.opengl_mag_find_method_ellipsoid_colour_subtract_slider, w.colour_subtract_val, colours);
  table.add_value(w.opengl_mag_find_method_ellipsoid_colour_amplify_slider, w.colour_amplify_val, colours);

  std::vector<LoopStep>& post_load = app.mainloop.post_load_pipeline;
  // After the load-time copy of the magnetometer, of tag splits only.
  plug_step(post_load, "ellipsoid_correction_other_splits", [](App& a) { ellipsoid_correction_other_splits(a); },
            [](const App& a) { return a.calibration.ellipsoid_correction_required && !a.io.cyto && !a.io.quillan; });
  // The Full magnetometry offsets are added to each split loaded after they are complete, the
  // split's ellipsoid correction having run first.
  plug_step(post_load, "full_magnetometry_offsets", [](App& a) { full_magnetometry_offsets(a); },
            [](const App& a) { return a.calibration.all_mag_offsets_complete; });
}

}  // namespace trevant
