/*
 * Constructs the heading settings by registering each control with the registry under its designer
 * name: track bars get a range and a first value, text boxes a first text, and buttons and check
 * boxes a caption. The first values here (20, 7, 5 and 1) equal the defaults of the matching
 * `_val` caches. Because they agree, the main loop sees no change between a control and its cache
 * before the user touches anything.
 */
#include "analysis/heading_state.h"

namespace trevant {

// Every member is bound to the same registry `r`, so lookups by name elsewhere find these
// controls.
HeadingState::HeadingState(platform::ControlRegistry& r)
    : compass_heading_acc_smoothing_slider(r, "compass_heading_acc_smoothing_slider", 2, 1000, 20),
      compass_heading_acc_smoothing_tb(r, "compass_heading_acc_smoothing_tb", "20"),
      compass_heading_acc_smoothing_set_button(r, "compass_heading_acc_smoothing_set_button", "Set"),
      pitch_smoothing(r, "pitch_smoothing", 2, 200, 7),
      roll_smoothing(r, "roll_smoothing", 2, 200, 7),
      heading_smoothing(r, "heading_smoothing", 2, 200, 7),
      pitch_smoothing_tb(r, "pitch_smoothing_tb", "7"),
      roll_smoothing_tb(r, "roll_smoothing_tb", "7"),
      heading_smoothing_tb(r, "heading_smoothing_tb", "7"),
      pitch_smoothing_set(r, "pitch_smoothing_set", "Set"),
      roll_smoothing_set(r, "roll_smoothing_set", "Set"),
      heading_smoothing_set(r, "heading_smoothing_set", "Set"),
      aav_dh_tb(r, "aav_dh_tb", "5"),
      aav_dp_tb(r, "aav_dp_tb", "5"),
      aav_dr_tb(r, "aav_dr_tb", "5"),
      aav_stepping_set_button(r, "aav_stepping_set_button", "Set"),
      angular_velocity_stepping_slider(r, "angular_velocity_stepping_slider", 1, 100, 1),
      angular_velocity_stepping_tb(r, "angular_velocity_stepping_tb", "1"),
      mag_compass_final_pitch_invert_cb(r, "mag_compass_final_pitch_invert_cb", "Final pitch invert"),
      mag_compass_final_roll_invert_cb(r, "mag_compass_final_roll_invert_cb", "Final roll invert"),
      orientation_scene_ORV_compass_offset_tb(r, "orientation_scene_ORV_compass_offset_tb", "0"),
      compass_offset_set_button(r, "compass_offset_set_button", "Set"),
      compass_heading_pitch_offset_tb(r, "compass_heading_pitch_offset_tb", "0"),
      compass_heading_roll_offset_tb(r, "compass_heading_roll_offset_tb", "0"),
      kalman_filter_smoothed_heading_cb(r, "kalman_filter_smoothed_heading_cb", "Kalman filter smoothed"),
      override_imported_heading_button(r, "override_imported_heading_button", "Override imported heading"),
      orvalo_3d_heading_cb(r, "orvalo_3d_heading_cb", "Display simple 2D compass on graphing window"),
      orvalo_3d_heading_tb(r, "orvalo_3d_heading_tb", "0") {
  // Runs only after every control member has been constructed, because the page table it writes
  // refers to all of them.
  place_controls();
}

}  // namespace trevant
