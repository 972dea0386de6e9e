// Controls, point cloud and scan state of the ellipsoid correction, beyond the parameters that the
// side file keeps (those are fields of CalibrationState itself).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

// Work of the 3-D calibration screens that the ellipsoid operations start.
struct EllipsoidHooks {
  std::function<void()> redraw_scene;          // draw the calibration screen now (during the scan)
  // Lets pending window events run during the scan, with the user's input to the 3-D scene only:
  // a click there stops the scan.
  std::function<void()> process_scene_events;
  std::function<void()> release_left_button;   // forget a held left mouse button of the scene
};

// What the running scan shows of how far it has got: cells evaluated of all, the share, and how to
// stop it.
inline std::string mag_scan_progress_text(std::int64_t done, std::int64_t total) {
  const std::int64_t percent = total > 0 ? done * 100 / total : 0;
  return "Mag scan: " + std::to_string(done) + " of " + std::to_string(total) + " cells (" + std::to_string(percent) +
         " %); a click in the view stops it";
}

struct EllipsoidWork {
  explicit EllipsoidWork(platform::ControlRegistry& r);

  // Controls of the search and the correction.
  platform::Button opengl_mag_find_r_button;              // "Correct offset and locate ellipsoid end"
  platform::Button which_3d_mag_corr_scan_button;          // the angle scan
  platform::Button opengl_mag_rotate_ellipse_button;       // "Apply ellipsoid correction"
  platform::Button opengl_mag_ellipse_correction_undo_button;  // "Undo / reset"
  platform::Button opengl_mag_rotate_ellipse_reset_button;  // "Reset" (does nothing)
  platform::Button geomag_ellipsoid_values_set_button;      // "Apply ellipsoid values"
  platform::Button button4;                                 // "Apply to dataset"
  platform::Button which_3d_mag_synth_button;               // the synthetic sphere
  platform::CheckBox opengl_mag_find_method_rotate1_cb, opengl_mag_find_method_rotate2_cb;
  platform::CheckBox opengl_mag_find_method_resize_cb, opengl_mag_find_method_resize2_cb;
  platform::CheckBox opengl_mag_find_method_reverse_cb;
  platform::TrackBar opengl_mag_find_method_xy_correct_slider, opengl_mag_find_method_xz_correct_slider;
  platform::TrackBar opengl_mag_find_method_ellipsoid_colour_subtract_slider;
  platform::TrackBar opengl_mag_find_method_ellipsoid_colour_amplify_slider;
  platform::TextBox geomag_ellipsoid_maxx_tb, geomag_ellipsoid_maxy_tb, geomag_ellipsoid_maxz_tb;
  platform::TextBox geomag_max_ellipse_x_tb, geomag_max_ellipse_y_tb, geomag_max_ellipse_z_tb;
  platform::TextBox geomag_ellipsoid_ratio_xy_tb, geomag_ellipsoid_ratio_yz_tb;
  platform::CheckBox geomag_ellipsoid_ratio_xy_cb, geomag_ellipsoid_ratio_yz_cb;

  // Cached control values.
  int xy_correct_slider_val = 0, xz_correct_slider_val = 0;
  int colour_subtract_val = 0, colour_amplify_val = 300;

  // The point cloud of the last search (`ellipsoid_correct_colour_point_counter` points), in
  // gauss. The cloud is kept once, by coordinate (the fit's layout); the corrected copy beside it
  // holds 3 per point.
  std::int64_t ellipsoid_correct_colour_point_counter = 0;
  std::vector<double> cloud_x, cloud_y, cloud_z;
  std::vector<double> ellipsoid_origin_range_copy;  // 3 per point
  std::vector<double> ellipsoid_origin_range_stored_value, ellipsoid_origin_range_stored_value_copy;  // radius
  std::vector<double> ellipsoid_origin_range_colour, ellipsoid_origin_range_colour_copy;  // 4 per point
  std::vector<double> ellipsoid_range_search, ellipsoid_range_search_final;  // 360 x 360

  double max_ellipse_x2 = 0, max_ellipse_y2 = 0, max_ellipse_z2 = 0;  // farthest point, before the angles
  bool max_ellipse = false;
  double mean_mag_dist = 50.0;
  double ellipsoid_global_min = 0, ellipsoid_global_max = 0;
  // The scan's best angle pair; the calibration screen marks that cell on its search map.
  std::int32_t ellipsoid_min_var_x = 0, ellipsoid_min_var_y = 0;
  std::int32_t ellipse_cor_speed = 2;
  bool ellipsoid_mag_variance = false, ellipsoid_mag_variance_calculating = false;
  // A scan has started on the present search's grids: the screen shows its map while it runs and
  // after it ends, until the next search.
  bool ellipsoid_scan_map = false;
  // How far the running scan has got: angle pairs evaluated of all it will evaluate.
  std::int64_t scan_cells_done = 0, scan_cells_total = 0;

  // Synthetic sphere.
  std::vector<float> mag_sphere_synth;  // 3 per point
  double which_3d_mag_synth_x = 0, which_3d_mag_synth_y = 0, which_3d_mag_synth_z = 0;
  double which_3d_mag_synth_scale = 1.0;
  bool which_3d_mag_synth = false;
  bool which_3d_multi_mag_synth = false;  // the calibration screen shows the several-selections sphere

  // Full magnetometry spheres in work (the selection itself is the instance's).
  std::vector<std::int32_t> all_mag_loaded_select_short_list;
  std::int32_t all_mag_final_selected = 0;
  // The sphere in work, 3 per point: the calibration screen's several-selections view draws it.
  std::vector<float> all_mag_array_single;
  std::int64_t all_mag_array_single_size = 0;

  EllipsoidHooks hooks;
};

}  // namespace trevant
