/*
 * Builds the controls for the derived-channel settings and gives them their starting state. The
 * constructor registers each control with the registry under its own name. Each control also gets
 * its starting text or label; a track bar gets its range and starting value instead. The
 * constructor then fills the variance and PPAM combo boxes and selects the first entry of each.
 * Each slider's starting value equals the cached value declared with it, such as 7 for pressure
 * smoothing. The events-per-second group box and the depth sensor panel start hidden.
 */
#include "analysis/derived_state.h"

#include "analysis/differentials.h"

namespace trevant {

namespace {
// The PPAM combo's entries are one name per PPAM source, in source order. Processing the
// differentials later sets the same list again, with one "Diff" entry appended per differential
// row.
std::vector<std::string> ppam_items() {
  std::vector<std::string> items;
  for (const auto& s : ppam_sources()) items.emplace_back(s.name);
  return items;
}
}  // namespace

// Track bars take a minimum, a maximum and a starting value; for example, pressure smoothing runs
// from 2 to 2000 and starts at 7. The radio buttons also take the name of their panel, and only
// the 30 bar button is given true.
DerivedState::DerivedState(platform::ControlRegistry& r)
    : pressure_smoothing_slider(r, "pressure_smoothing_slider", 2, 2000, 7),
      pressure_smoothing_tb(r, "pressure_smoothing_tb", "7"),
      pressure_smoothing_set(r, "pressure_smoothing_set", "Set"),
      pressure_smooth_set_cb(r, "pressure_smooth_set_cb", "Set"),
      alt_press_delta_step_tb(r, "alt_press_delta_step_tb", "40"),
      ground_pressure(r, "ground_pressure", "1000"),
      ground_pressure_set_button(r, "ground_pressure_set_button", "Set"),
      pressure_ground_air_set_button(r, "pressure_ground_air_set_button", "Set"),
      pressure_subtract_tb(r, "pressure_subtract_tb", "0"),
      pressure_subtract_set_button(r, "pressure_subtract_set_button", "Set"),
      pressure_is_depth_not_barometric_cb(r, "pressure_is_depth_not_barometric_cb", "Pressure is depth not barometric"),
      depth_is_metres_not_pressure_cb(r, "depth_is_metres_not_pressure_cb", "Depth is metres not pressure"),
      keller_depth_choice_panel(r, "keller_depth_choice_panel"),
      keller_depth_choice_10(r, "keller_depth_choice_10", "keller_depth_choice_panel", "10 bar sensor"),
      keller_depth_choice_30(r, "keller_depth_choice_30", "keller_depth_choice_panel", "30 bar sensor", true),
      keller_depth_choice_100(r, "keller_depth_choice_100", "keller_depth_choice_panel", "100 bar sensor"),
      keller_depth_choice_set_button(r, "keller_depth_choice_set_button", "Set"),
      median_filter_window(r, "median_filter_window", "7"),
      geomag_median_filter_slider(r, "geomag_median_filter_slider", 3, 50, 5),
      button9(r, "button9", "Set"),
      gps_mean_velocity_median_window_tb(r, "gps_mean_velocity_median_window_tb", "3"),
      gps_mean_velocity_median_window_slider(r, "gps_mean_velocity_median_window_slider", 3, 199, 15),
      gps_mean_velocity_median_window_cb(r, "gps_mean_velocity_median_window_cb", "Median filter?"),
      gps_mean_velocity_median_window_button(r, "gps_mean_velocity_median_window_button", "Set"),
      analogue_smoothing_slider(r, "analogue_smoothing_slider", 2, 200, 20),
      analogue_smoothing_tb(r, "analogue_smoothing_tb", "10"),
      analogue_smoothing_button(r, "analogue_smoothing_button", "Set"),
      mag_speed_smooth_slider(r, "mag_speed_smooth_slider", 1, 50, 10),
      mag_speed_smooth_tb(r, "mag_speed_smooth_tb", "10"),
      mag_speed_smooth_set(r, "mag_speed_smooth_set", "Set"),
      variance_combo(r, "variance_combo"),
      variance_width_tb(r, "variance_width_tb", "100"),
      variance_channel_set_button(r, "variance_channel_set_button", "Create variance channel"),
      ppam_combo(r, "ppam_combo"),
      pam_ax3_tb(r, "pam_ax3_tb", "0"),
      pam_bx2_tb(r, "pam_bx2_tb", "0"),
      pam_cx_tb(r, "pam_cx_tb", "0"),
      pam_d_tb(r, "pam_d_tb", "0"),
      pam_minimum_pitch_tb(r, "pam_minimum_pitch_tb", "-89"),
      pam_minimum_pitch_vedba_val_tb(r, "pam_minimum_pitch_vedba_val_tb", "0"),
      ppam_invert_cb(r, "ppam_invert_cb", "Invert channel"),
      calculate_pam_button(r, "calculate_pam_button", "Calculate channel (PPAM)"),
      ppam_smoothing_slider(r, "ppam_smoothing_slider", 2, 200, 5),
      ppam_smoothing_tb(r, "ppam_smoothing_tb", "5"),
      ppam_smoothing_button(r, "ppam_smoothing_button", "Set"),
      pam_amplitude_scale_tb(r, "pam_amplitude_scale_tb", "100"),
      generate_seconds_show_button(r, "generate_seconds_show_button", "Time hist"),
      generate_seconds_groupbox(r, "generate_seconds_groupbox", "Seconds per minute histogram"),
      generate_seconds_whitelines_cb(r, "generate_seconds_whitelines_cb", "Between white lines only"),
      generate_seconds_hist_button(r, "generate_seconds_hist_button", "T Hist"),
      generate_seconds_close_button(r, "generate_seconds_close_button", "Close"),
      generate_seconds_chart(r, "generate_seconds_chart") {
  // Index 0 is selected only after the items are set, so it names the first variance source and
  // the first PPAM source.
  variance_combo.set_items(variance_combo_items());
  variance_combo.set_selected_index(0);
  ppam_combo.set_items(ppam_items());
  ppam_combo.set_selected_index(0);
  // The depth sensor panel is the one the three radio buttons name as their panel. Like the
  // histogram group box, it starts out not shown.
  generate_seconds_groupbox.set_visible(false);
  keller_depth_choice_panel.set_visible(false);
}

}  // namespace trevant
