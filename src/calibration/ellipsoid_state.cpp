/*
 * Builds the controls of the ellipsoid correction. Each is constructed with the control registry
 * and its name, plus either its caption, its range and starting value, or its starting text. The
 * other fields of EllipsoidWork take their defaults from the header.
 */
#include "calibration/ellipsoid_state.h"

#include "calibration/ellipsoid_kernel.h"

namespace trevant {

// The initialiser list follows the order in which the header declares the members, which is the
// order C++ builds them in. Sliders take minimum, maximum and start: the two angle sliders run
// -179 to 179 from 0, colour subtract runs 0 to 100 from 0, and colour amplify runs 0 to 1000 from
// 300, the same 300 that colour_amplify_val starts at. Both resize check boxes carry the caption
// "Resize"; only the page labels "Resize X/Y:" and "Resize Y/Z:" tell them apart. Every text box
// starts at "0.0".
EllipsoidWork::EllipsoidWork(platform::ControlRegistry& r)
    : opengl_mag_find_r_button(r, "opengl_mag_find_r_button", "Correct offset and locate ellipsoid end"),
      which_3d_mag_corr_scan_button(r, "which_3d_mag_corr_scan_button", "Scan correction angles"),
      opengl_mag_rotate_ellipse_button(r, "opengl_mag_rotate_ellipse_button", "Apply ellipsoid correction"),
      opengl_mag_ellipse_correction_undo_button(r, "opengl_mag_ellipse_correction_undo_button", "Undo / reset"),
      opengl_mag_rotate_ellipse_reset_button(r, "opengl_mag_rotate_ellipse_reset_button", "Reset"),
      geomag_ellipsoid_values_set_button(r, "geomag_ellipsoid_values_set_button", "Apply ellipsoid values"),
      button4(r, "button4", "Apply to dataset"),
      which_3d_mag_synth_button(r, "which_3d_mag_synth_button", "Build synthetic sphere"),
      opengl_mag_find_method_rotate1_cb(r, "opengl_mag_find_method_rotate1_cb", "First rotation", true),
      opengl_mag_find_method_rotate2_cb(r, "opengl_mag_find_method_rotate2_cb", "Second rotation", true),
      opengl_mag_find_method_resize_cb(r, "opengl_mag_find_method_resize_cb", "Resize", true),
      opengl_mag_find_method_resize2_cb(r, "opengl_mag_find_method_resize2_cb", "Resize", true),
      opengl_mag_find_method_reverse_cb(r, "opengl_mag_find_method_reverse_cb", "Reverse", true),
      opengl_mag_find_method_xy_correct_slider(r, "opengl_mag_find_method_xy_correct_slider", -179, 179, 0),
      opengl_mag_find_method_xz_correct_slider(r, "opengl_mag_find_method_xz_correct_slider", -179, 179, 0),
      opengl_mag_find_method_ellipsoid_colour_subtract_slider(r, "opengl_mag_find_method_ellipsoid_colour_subtract_slider",
                                                              0, 100, 0),
      opengl_mag_find_method_ellipsoid_colour_amplify_slider(r, "opengl_mag_find_method_ellipsoid_colour_amplify_slider",
                                                             0, 1000, 300),
      geomag_ellipsoid_maxx_tb(r, "geomag_ellipsoid_maxx_tb", "0.0"),
      geomag_ellipsoid_maxy_tb(r, "geomag_ellipsoid_maxy_tb", "0.0"),
      geomag_ellipsoid_maxz_tb(r, "geomag_ellipsoid_maxz_tb", "0.0"),
      geomag_max_ellipse_x_tb(r, "geomag_max_ellipse_x_tb", "0.0"),
      geomag_max_ellipse_y_tb(r, "geomag_max_ellipse_y_tb", "0.0"),
      geomag_max_ellipse_z_tb(r, "geomag_max_ellipse_z_tb", "0.0"),
      geomag_ellipsoid_ratio_xy_tb(r, "geomag_ellipsoid_ratio_xy_tb", "0.0"),
      geomag_ellipsoid_ratio_yz_tb(r, "geomag_ellipsoid_ratio_yz_tb", "0.0"),
      geomag_ellipsoid_ratio_xy_cb(r, "geomag_ellipsoid_ratio_xy_cb", "Ellipsoid ratio XY?"),
      geomag_ellipsoid_ratio_yz_cb(r, "geomag_ellipsoid_ratio_yz_cb", "Ellipsoid ratio YZ?") {}

}  // namespace trevant
