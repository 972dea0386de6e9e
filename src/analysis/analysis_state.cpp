/*
 * Builds the acceleration family's controls of AnalysisState. Each registers in the control
 * registry under its designer name, with a first text, with a range and start value, or with a
 * caption and ticked state. The controls are then placed on the derived-channels page.
 */
#include "analysis/analysis_state.h"

namespace trevant {

using platform::Button;
using platform::CheckBox;
using platform::TextBox;
using platform::TrackBar;

AnalysisState::AnalysisState(platform::ControlRegistry& r)
    : textBox1(r, "textBox1", "80"),
      vedba_slider(r, "vedba_slider", 2, 200, 20),
      set_vedba_level_cb(r, "set_vedba_level_cb"),
      button6(r, "button6", "Set"),
      vedba_smoothing_actual_slider(r, "vedba_smoothing_actual_slider", 2, 1000, 80),
      vedba_smoothing_actual_tb(r, "vedba_smoothing_actual_tb", "80"),
      vedba_smoothing_actual_set_button(r, "vedba_smoothing_actual_set_button", "Set"),
      vedba_smoothing(r, "vedba_smoothing", 2, 200, 7),
      vedba_smooth_tb(r, "vedba_smooth_tb", "7"),
      vedba_smooth_set(r, "vedba_smooth_set", "Set"),
      odba_smoothing(r, "odba_smoothing", 2, 200, 7),
      odba_smoothing_tb(r, "odba_smoothing_tb", "7"),
      odba_smooth_set(r, "odba_smooth_set", "Set"),
      vesba_smoothing(r, "vesba_smoothing", 2, 200, 7),
      vesba_smoothing_tb(r, "vesba_smoothing_tb", "7"),
      vesba_smoothing_set(r, "vesba_smoothing_set", "Set"),
      animal_g_smoothing(r, "animal_g_smoothing", 2, 200, 7),
      animal_g_smoothing_tb(r, "animal_g_smoothing_tb", "7"),
      animal_g_smoothing_set(r, "animal_g_smoothing_set", "Set"),
      magnetometer_smoothing(r, "magnetometer_smoothing", 2, 500, 10),
      magnetometer_smoothing_tb(r, "magnetometer_smoothing_tb", "10"),
      magnetometer_smoothing_set_button(r, "magnetometer_smoothing_set_button", "Set"),
      vec_sum_smooth_slider(r, "vec_sum_smooth_slider", 2, 200, 20),
      vec_sum_smooth_tb(r, "vec_sum_smooth_tb", "20"),
      vec_sum_smooth_set_button(r, "vec_sum_smooth_set_button", "Set"),
      accx_offset_slider(r, "accx_offset_slider", 0, 500, 250),
      accy_offset_slider(r, "accy_offset_slider", 0, 500, 250),
      accz_offset_slider(r, "accz_offset_slider", 0, 500, 250),
      acc_cor_x(r, "acc_cor_x", "0"),
      acc_cor_y(r, "acc_cor_y", "0"),
      acc_cor_z(r, "acc_cor_z", "0"),
      vedba_component_x_cb(r, "vedba_component_x_cb", "X", true),
      vedba_component_y_cb(r, "vedba_component_y_cb", "Y", true),
      vedba_component_z_cb(r, "vedba_component_z_cb", "Z", true),
      odba_component_x_cb(r, "odba_component_x_cb", "X", true),
      odba_component_y_cb(r, "odba_component_y_cb", "Y", true),
      odba_component_z_cb(r, "odba_component_z_cb", "Z", true),
      vesba_component_x_cb(r, "vesba_component_x_cb", "X", true),
      vesba_component_y_cb(r, "vesba_component_y_cb", "Y", true),
      vesba_component_z_cb(r, "vesba_component_z_cb", "Z", true),
      activity_tb(r, "activity_tb", "60"),
      activity_set_button(r, "activity_set_button", "Set") {
  // Runs last, once every control has been constructed, since the rows hand those controls to
  // place_rows.
  place_controls();
}

}  // namespace trevant
