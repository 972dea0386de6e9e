// Where the ellipsoid correction's controls sit: a group of the offsets page, in the order of the
// search, the angles, the colours, the correction and the typed parameters.
#include <vector>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid.h"
#include "calibration/ellipsoid_state.h"

namespace trevant {

// Builds one table of the EllipsoidWork controls and hands it, with the page name "tab_offsets",
// to platform::place_rows.
void place_ellipsoid_page(App& app) {
  EllipsoidWork& w = app.calibration.ellipsoid;
  const char* g = "Ellipsoid correction";
  const char* v = "Ellipsoid values";
  // Each entry gives the control, its label (empty for none), the group it joins and a number
  // within that group. Several entries share a number, such as the four buttons at 6 or each ratio
  // box with its check box. Each group counts from 0.
  const std::vector<platform::PageRow> rows{
      {&w.opengl_mag_find_method_rotate1_cb, "", g, 0},
      {&w.opengl_mag_find_method_rotate2_cb, "", g, 0},
      {&w.opengl_mag_find_method_resize_cb, "Resize X/Y:", g, 0},
      {&w.opengl_mag_find_method_resize2_cb, "Resize Y/Z:", g, 0},
      {&w.opengl_mag_find_method_reverse_cb, "", g, 0},
      {&w.opengl_mag_find_r_button, "", g, 1},
      {&w.which_3d_mag_corr_scan_button, "", g, 1},
      {&w.which_3d_mag_synth_button, "", g, 1},
      {&w.opengl_mag_find_method_xy_correct_slider, "XY correction angle (degrees):", g, 2},
      {&w.opengl_mag_find_method_xz_correct_slider, "XZ correction angle (degrees):", g, 3},
      {&w.opengl_mag_find_method_ellipsoid_colour_subtract_slider, "Colour subtract (%):", g, 4},
      {&w.opengl_mag_find_method_ellipsoid_colour_amplify_slider, "Colour amplify (%):", g, 5},
      {&w.opengl_mag_rotate_ellipse_button, "", g, 6},
      {&w.opengl_mag_ellipse_correction_undo_button, "", g, 6},
      {&w.opengl_mag_rotate_ellipse_reset_button, "", g, 6},
      {&w.button4, "", g, 6},
      {&w.geomag_ellipsoid_maxx_tb, "Radius X (gauss):", v, 0},
      {&w.geomag_ellipsoid_maxy_tb, "Y:", v, 0},
      {&w.geomag_ellipsoid_maxz_tb, "Z:", v, 0},
      {&w.geomag_max_ellipse_x_tb, "Long-axis end X (gauss):", v, 1},
      {&w.geomag_max_ellipse_y_tb, "Y:", v, 1},
      {&w.geomag_max_ellipse_z_tb, "Z:", v, 1},
      {&w.geomag_ellipsoid_ratio_xy_tb, "Ratio XY:", v, 2},
      {&w.geomag_ellipsoid_ratio_xy_cb, "", v, 2},
      {&w.geomag_ellipsoid_ratio_yz_tb, "Ratio YZ:", v, 3},
      {&w.geomag_ellipsoid_ratio_yz_cb, "", v, 3},
      {&w.geomag_ellipsoid_values_set_button, "", v, 4},
  };
  // Every control's tool tip is set to the name it was given in EllipsoidWork's constructor, such
  // as "opengl_mag_find_r_button", not to its caption.
  for (const auto& r : rows) r.control->set_tool_tip(std::string(r.control->name()));
  platform::place_rows("tab_offsets", rows);
}

}  // namespace trevant
