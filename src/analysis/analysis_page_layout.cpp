// The tables of the "Derived channels" page (`tab_derived_channels` of tabControl1): the
// acceleration family's smoothing windows and components, the acceleration offsets, and the
// pitch, roll and heading settings. Windows are in events.
#include "analysis/analysis_state.h"
#include "analysis/heading_state.h"

namespace trevant {

namespace {
// Both tables below go to this page, so the heading settings sit on the same derived-channels page
// as the acceleration ones.
constexpr const char* kPage = "tab_derived_channels";
}

// Each entry gives a control, its caption (empty for none), its group title and its row number in
// that group. For example, the static-window slider, textBox1, button6 and set_vedba_level_cb all
// carry row 0 of the smoothing group. The constructor calls this once every control exists.
void AnalysisState::place_controls() {
  // The group titles are held once, so every entry of a group carries the same text; the offsets
  // group repeats its literal in each entry instead.
  const char* const smoothing = "Acceleration smoothing (events)";
  const char* const family = "VeDBA, ODBA, VeSBA, animal-g (events)";
  // Smoothing rows 0 to 3 hold the static, dynamic, vector-sum and magnetometer windows. Family
  // rows 0 to 4 hold VeDBA, ODBA, VeSBA, animal-g and the activity block, and the first three add
  // their three axis boxes after an "axes:" caption.
  platform::place_rows(kPage, {
      {&vedba_slider, "Static acceleration window:", smoothing, 0},
      {&textBox1, "", smoothing, 0},
      {&button6, "", smoothing, 0},
      {&set_vedba_level_cb, "Apply:", smoothing, 0},
      {&vedba_smoothing_actual_slider, "Dynamic acceleration window:", smoothing, 1},
      {&vedba_smoothing_actual_tb, "", smoothing, 1},
      {&vedba_smoothing_actual_set_button, "", smoothing, 1},
      {&vec_sum_smooth_slider, "Vector-sum window:", smoothing, 2},
      {&vec_sum_smooth_tb, "", smoothing, 2},
      {&vec_sum_smooth_set_button, "", smoothing, 2},
      {&magnetometer_smoothing, "Magnetometer window:", smoothing, 3},
      {&magnetometer_smoothing_tb, "", smoothing, 3},
      {&magnetometer_smoothing_set_button, "", smoothing, 3},
      {&vedba_smoothing, "VeDBA smoothing:", family, 0},
      {&vedba_smooth_tb, "", family, 0},
      {&vedba_smooth_set, "", family, 0},
      {&vedba_component_x_cb, "axes:", family, 0},
      {&vedba_component_y_cb, "", family, 0},
      {&vedba_component_z_cb, "", family, 0},
      {&odba_smoothing, "ODBA smoothing:", family, 1},
      {&odba_smoothing_tb, "", family, 1},
      {&odba_smooth_set, "", family, 1},
      {&odba_component_x_cb, "axes:", family, 1},
      {&odba_component_y_cb, "", family, 1},
      {&odba_component_z_cb, "", family, 1},
      {&vesba_smoothing, "VeSBA smoothing:", family, 2},
      {&vesba_smoothing_tb, "", family, 2},
      {&vesba_smoothing_set, "", family, 2},
      {&vesba_component_x_cb, "axes:", family, 2},
      {&vesba_component_y_cb, "", family, 2},
      {&vesba_component_z_cb, "", family, 2},
      {&animal_g_smoothing, "Animal-g smoothing:", family, 3},
      {&animal_g_smoothing_tb, "", family, 3},
      {&animal_g_smoothing_set, "", family, 3},
      {&activity_tb, "Activity block (s):", family, 4},
      {&activity_set_button, "", family, 4},
      {&accx_offset_slider, "X:", "Acceleration offsets (g)", 0},
      {&acc_cor_x, "", "Acceleration offsets (g)", 0},
      {&accy_offset_slider, "Y:", "Acceleration offsets (g)", 1},
      {&acc_cor_y, "", "Acceleration offsets (g)", 1},
      {&accz_offset_slider, "Z:", "Acceleration offsets (g)", 2},
      {&acc_cor_z, "", "Acceleration offsets (g)", 2},
  });
}

// Two groups. The windows of pitch, roll and heading take rows 0 to 5, and row 5 holds three step
// text boxes, each with its own caption, before one Set button. The heading settings take rows 0
// to 4.
void HeadingState::place_controls() {
  const char* const smoothing = "Pitch, roll and heading (events)";
  const char* const heading = "Heading";
  // In the Heading group, rows 2 and 3 have only uncaptioned controls, and row 4 puts the check
  // box before the captioned text box.
  platform::place_rows(kPage, {
      {&compass_heading_acc_smoothing_slider, "Acceleration window:", smoothing, 0},
      {&compass_heading_acc_smoothing_tb, "", smoothing, 0},
      {&compass_heading_acc_smoothing_set_button, "", smoothing, 0},
      {&pitch_smoothing, "Pitch smoothing:", smoothing, 1},
      {&pitch_smoothing_tb, "", smoothing, 1},
      {&pitch_smoothing_set, "", smoothing, 1},
      {&roll_smoothing, "Roll smoothing:", smoothing, 2},
      {&roll_smoothing_tb, "", smoothing, 2},
      {&roll_smoothing_set, "", smoothing, 2},
      {&heading_smoothing, "Heading smoothing:", smoothing, 3},
      {&heading_smoothing_tb, "", smoothing, 3},
      {&heading_smoothing_set, "", smoothing, 3},
      {&angular_velocity_stepping_slider, "Angular velocity step:", smoothing, 4},
      {&angular_velocity_stepping_tb, "", smoothing, 4},
      {&aav_dh_tb, "Step heading:", smoothing, 5},
      {&aav_dp_tb, "pitch:", smoothing, 5},
      {&aav_dr_tb, "roll:", smoothing, 5},
      {&aav_stepping_set_button, "", smoothing, 5},
      {&orientation_scene_ORV_compass_offset_tb, "Compass offset (degrees):", heading, 0},
      {&compass_offset_set_button, "", heading, 0},
      {&compass_heading_pitch_offset_tb, "Pitch offset (degrees):", heading, 1},
      {&compass_heading_roll_offset_tb, "Roll offset (degrees):", heading, 1},
      {&mag_compass_final_pitch_invert_cb, "", heading, 2},
      {&mag_compass_final_roll_invert_cb, "", heading, 2},
      {&kalman_filter_smoothed_heading_cb, "", heading, 3},
      {&override_imported_heading_button, "", heading, 3},
      {&orvalo_3d_heading_cb, "", heading, 4},
      {&orvalo_3d_heading_tb, "Heading at left line (degrees):", heading, 4},
  });
}

}  // namespace trevant
