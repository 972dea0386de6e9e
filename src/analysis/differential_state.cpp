/*
 * Builds the controls of the differential page, each registered in the shared control registry
 * under its own name, with their starting texts and slider limits. The starting values agree with
 * the defaults held elsewhere in DifferentialState. The smoothing box reads 1 and the coefficient
 * box 1.0, the same as differential_channels_coeffs. The turning-point boxes and labels repeat
 * their sliders' starts: width 10, broaden 1, bins 50 and deviation 10. Rows, selections and work
 * buffers are left to their in-class initialisers; only the controls are set up here.
 */
#include "analysis/differential_state.h"

namespace trevant {

// Members are constructed in declaration order whatever order is written here, and this list
// follows the header's order, so keep the two in step when adding a control. Each TrackBar is
// given its minimum, maximum and starting position. The offset, amplitude and smoothing sliders
// start at 500, 75 and 1, the same as a fresh DifferentialDisplay and the cached *_slider_val
// fields, so a slider's first reading matches the stored settings.
DifferentialState::DifferentialState(platform::ControlRegistry& r)
    : differential_channels_channels_enable_cbl(r, "differential_channels_channels_enable_cbl"),
      differential_channels_channels_selected_cbl(r, "differential_channels_channels_selected_cbl"),
      differential_channels_channels_view_cbl(r, "differential_channels_channels_view_cbl"),
      differential_channels_stepping_tb(r, "differential_channels_stepping_tb", "5"),
      differential_channels_moveon_tb(r, "differential_channels_moveon_tb", "1"),
      differential_channels_channels_add_to_selected_button(r, "differential_channels_channels_add_to_selected_button",
                                                            "Add"),
      differentials_clear_selected_button(r, "differentials_clear_selected_button", "Clear"),
      differential_channels_process_button(r, "differential_channels_process_button", "Process channels"),
      differential_channels_colour_select_combo(r, "differential_channels_colour_select_combo"),
      differential_channels_colour_select_rect(r, "differential_channels_colour_select_rect"),
      differential_channels_colour_select_button(r, "differential_channels_colour_select_button", "Pick colour"),
      differential_channels_offset_slider(r, "differential_channels_offset_slider", 0, 1200, 500),
      differential_channels_amplitude_slider(r, "differential_channels_amplitude_slider", 0, 2000, 75),
      differential_channels_smoothing_slider(r, "differential_channels_smoothing_slider", 1, 300, 1),
      differential_channels_smoothing_tb(r, "differential_channels_smoothing_tb", "1"),
      differential_channels_smoothing_set_button(r, "differential_channels_smoothing_set_button", "Set"),
      differential_channels_absolute_cb(r, "differential_channels_absolute_cb", "Absolute value?"),
      differential_channels_coeffs_tb(r, "differential_channels_coeffs_tb", "1.0"),
      differential_channels_coeffs_button(r, "differential_channels_coeffs_button", "Set channel amplitude coefficient"),
      differentials_live_range_tb(r, "differentials_live_range_tb", "5"),
      differentials_live_range_set_button(r, "differentials_live_range_set_button", "Set"),
      turning_points_button(r, "turning_points_button", "Turning points"),
      diffs_turning_points_panel(r, "diffs_turning_points_panel"),
      diffs_turning_points_combo(r, "diffs_turning_points_combo"),
      diffs_turning_points_neg_cb(r, "diffs_turning_points_neg_cb", "Identify +ve turning points"),
      diffs_turning_points_pos_cb(r, "diffs_turning_points_pos_cb", "Identify -ve turning points"),
      diffs_turning_points_mark_events_cb(r, "diffs_turning_points_mark_events_cb", "Dynamic clear/Mark Events"),
      turning_points_hist_bins_cb(r, "turning_points_hist_bins_cb", "Histogram"),
      turning_points_deviation_slider(r, "turning_points_deviation_slider", 0, 100, 10),
      turning_points_width_slider(r, "turning_points_width_slider", 0, 1000, 10),
      turning_points_broaden_slider(r, "turning_points_broaden_slider", 0, 99, 1),
      turning_points_hist_bins_slider(r, "turning_points_hist_bins_slider", 2, 100, 50),
      turning_points_width_tb(r, "turning_points_width_tb", "10"),
      turning_points_width_tb_set_button(r, "turning_points_width_tb_set_button", "Set"),
      turning_points_broaden_tb(r, "turning_points_broaden_tb", "1"),
      turning_points_broaden_tb_set_button(r, "turning_points_broaden_tb_set_button", "Set"),
      turning_points_hist_bins_tb(r, "turning_points_hist_bins_tb", "50"),
      turning_points_hist_bins_set_button(r, "turning_points_hist_bins_set_button", "Set"),
      diff_deviation_percent(r, "diff_deviation_percent", "10"),
      diff_deviation_max_value(r, "diff_deviation_max_value", "0"),
      turning_points_convert_to_marked_events_button(r, "turning_points_convert_to_marked_events_button",
                                                     "Turning points to marked events"),
      diffs_turning_points_close_button(r, "diffs_turning_points_close_button", "Close") {
  // The turning-points panel is the only control whose visibility is set here; it starts hidden,
  // while its buttons, boxes and sliders are already built and registered.
  diffs_turning_points_panel.set_visible(false);
}

}  // namespace trevant
