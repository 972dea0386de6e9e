// Settings, fields and controls of the smaller derived channels: smoothed pressure and altitude
// with their changes, the pressure units, the median filters, the analogue smoothing, the magnetic
// speed sensor, the variance channel, PPAM and the events-per-second histogram.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/control.h"

namespace trevant {

struct DerivedState {
  explicit DerivedState(platform::ControlRegistry& r);

  // Pressure range over the split (the last event left out).
  std::int32_t pressure_min = 0, pressure_max = 0, pressure_centre = 0;
  double pressure_subtract_tb_val = 0;  // hbar, subtracted after every load
  int keller = 0;                       // 1 when the pressure is depth
  int depth_is_metres_not_pressure = 0;
  // Why the altitude channels hold no altitude ("" while they hold one): a depth sensor's pressure
  // is the water's, which the formula for air pressure would turn into kilometres of height.
  std::string altitude_none_reason;
  bool apply_median_filter = false;     // the median filter runs later in this pass
  std::array<std::int32_t, 100> time_histogram{};
  int time_histogram_axis_min = 0, time_histogram_axis_max = 0;  // the chart's X axis
  double magspdxoff = 0, magspdyoff = 0, magspdzoff = 0;  // magnetic speed sensor offsets

  // Cached values.
  int pressure_smoothing_slider_val = 7;
  int geomag_median_filter_slider_val = 5;
  int gps_mean_velocity_median_window_slider_val = 15;
  bool gps_mean_velocity_median_window_cb_val = false;
  int analogue_smoothing_slider_val = 20;
  int mag_speed_smooth_slider_val = 10;
  int ppam_smoothing_slider_val = 5;
  bool ppam_invert_cb_val = false;

  // Pressure.
  platform::TrackBar pressure_smoothing_slider;  // 2-2000
  platform::TextBox pressure_smoothing_tb;
  platform::Button pressure_smoothing_set;
  platform::CheckBox pressure_smooth_set_cb;
  platform::TextBox alt_press_delta_step_tb;
  platform::TextBox ground_pressure;
  platform::Button ground_pressure_set_button;
  platform::Button pressure_ground_air_set_button;
  platform::TextBox pressure_subtract_tb;
  platform::Button pressure_subtract_set_button;
  platform::CheckBox pressure_is_depth_not_barometric_cb;
  platform::CheckBox depth_is_metres_not_pressure_cb;
  platform::Panel keller_depth_choice_panel;
  platform::RadioButton keller_depth_choice_10, keller_depth_choice_30, keller_depth_choice_100;
  platform::Button keller_depth_choice_set_button;
  // Medians.
  platform::TextBox median_filter_window;
  platform::TrackBar geomag_median_filter_slider;  // 3-50
  platform::Button button9;                        // "Set": asks for the median filter
  platform::TextBox gps_mean_velocity_median_window_tb;
  platform::TrackBar gps_mean_velocity_median_window_slider;  // 3-199
  platform::CheckBox gps_mean_velocity_median_window_cb;
  platform::Button gps_mean_velocity_median_window_button;
  // Analogue input.
  platform::TrackBar analogue_smoothing_slider;  // 2-200
  platform::TextBox analogue_smoothing_tb;
  platform::Button analogue_smoothing_button;
  // Magnetic speed sensor.
  platform::TrackBar mag_speed_smooth_slider;  // 1-50
  platform::TextBox mag_speed_smooth_tb;
  platform::Button mag_speed_smooth_set;
  // Variance.
  platform::ComboBox variance_combo;
  platform::TextBox variance_width_tb;
  platform::Button variance_channel_set_button;
  // PPAM.
  platform::ComboBox ppam_combo;
  platform::TextBox pam_ax3_tb, pam_bx2_tb, pam_cx_tb, pam_d_tb;
  platform::TextBox pam_minimum_pitch_tb, pam_minimum_pitch_vedba_val_tb;
  platform::CheckBox ppam_invert_cb;
  platform::Button calculate_pam_button;
  platform::TrackBar ppam_smoothing_slider;  // 2-200
  platform::TextBox ppam_smoothing_tb;
  platform::Button ppam_smoothing_button;
  platform::TextBox pam_amplitude_scale_tb;
  // Events-per-second histogram.
  platform::Button generate_seconds_show_button;  // "Time hist"
  platform::GroupBox generate_seconds_groupbox;
  platform::CheckBox generate_seconds_whitelines_cb;
  platform::Button generate_seconds_hist_button;   // "T Hist"
  platform::Button generate_seconds_close_button;  // "Close"
  platform::Chart generate_seconds_chart;          // the histogram, bins 1 to 99
};

}  // namespace trevant
