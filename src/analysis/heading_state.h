// Settings, controls and working state of the attitude channels: the compass acceleration window,
// the pitch, roll and heading smoothing windows, the AAV and angular-velocity steps, the pitch and
// roll inversion, the compass, pitch and roll offsets, the orientation table's axis choices, the
// Kalman filter states, the per-event cosine and sine of the heading and the 72 compass sectors.
// The compass axis signs and the compass offset in use live in AnalysisState with the rest of the
// derived-channel settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/control.h"

namespace trevant {

// One scalar Kalman filter: a noisy constant followed with process noise q and measurement noise r.
struct ScalarKalman {
  double q = 0;
  double r = 10;
  double u_hat = 0;  // the estimate
  double p = 0;      // its variance
  double k = 0;      // the last gain

  double step(double u) {
    k = p / (p + r);
    u_hat = u_hat + k * (u - u_hat);
    p = (1 - k) * p + q;
    return u_hat;
  }
  void reset() { u_hat = p = k = 0; }
};

// Operations of other subsystems that the heading calls when they exist (an empty one is passed
// over).
struct HeadingHooks {
  std::function<void()> clear_automatic_orientation;  // orientation scene: the automatic flag
  std::function<void()> update_3d;  // the tracking visualisations after a new heading (new 3-D system)
  std::function<void()> rebuild_tracking_views;  // after a new smoothed heading, data range = the view
};

struct HeadingState {
  explicit HeadingState(platform::ControlRegistry& r);
  // Writes the page table of these controls (analysis_page_layout.cpp).
  void place_controls();

  // --- Controls, with their designer names, ranges and first values.
  platform::TrackBar compass_heading_acc_smoothing_slider;  // 2-1000, 20
  platform::TextBox compass_heading_acc_smoothing_tb;
  platform::Button compass_heading_acc_smoothing_set_button;
  platform::TrackBar pitch_smoothing, roll_smoothing, heading_smoothing;  // 2-200, 7
  platform::TextBox pitch_smoothing_tb, roll_smoothing_tb, heading_smoothing_tb;
  platform::Button pitch_smoothing_set, roll_smoothing_set, heading_smoothing_set;
  platform::TextBox aav_dh_tb, aav_dp_tb, aav_dr_tb;  // "5"
  platform::Button aav_stepping_set_button;
  platform::TrackBar angular_velocity_stepping_slider;  // 1-100, 1
  platform::TextBox angular_velocity_stepping_tb;
  platform::CheckBox mag_compass_final_pitch_invert_cb;  // "Final pitch invert"
  platform::CheckBox mag_compass_final_roll_invert_cb;   // "Final roll invert"
  platform::TextBox orientation_scene_ORV_compass_offset_tb;  // compass offset in degrees, "0"
  platform::Button compass_offset_set_button;
  platform::TextBox compass_heading_pitch_offset_tb;  // degrees, "0"
  platform::TextBox compass_heading_roll_offset_tb;   // degrees, "0"
  platform::CheckBox kalman_filter_smoothed_heading_cb;  // "Kalman filter smoothed"
  platform::Button override_imported_heading_button;
  platform::CheckBox orvalo_3d_heading_cb;  // "Display simple 2D compass on graphing window"
  platform::TextBox orvalo_3d_heading_tb;   // the heading at the left white line

  // --- Cached values (`<control>_val`).
  int compass_heading_acc_smoothing_slider_val = 20;
  int pitch_smoothing_val = 7;
  int roll_smoothing_val = 7;
  int heading_smoothing_val = 7;
  int aav_dh_tb_val = 5, aav_dp_tb_val = 5, aav_dr_tb_val = 5;
  int angular_velocity_stepping_slider_val = 1;
  bool mag_compass_final_pitch_invert_cb_val = false;
  bool mag_compass_final_roll_invert_cb_val = false;
  bool kalman_filter_smoothed_heading_cb_val = false;
  bool orvalo_3d_heading_cb_val = false;

  // --- Orientation table: which magnetometer channel (0-2 of 73-75) is compass axis 1, 2, 3, and
  // which acceleration axis (0-2) gives pitch and roll.
  int mag_heading_combo1_val = 0;
  int mag_heading_combo2_val = 1;
  int mag_heading_combo3_val = 2;
  int mag_heading_pitch_combo_val = 0;
  int mag_heading_roll_combo_val = 1;

  // Pitch and roll offsets in degrees, as last parsed.
  double compass_heading_pitch_offset = 0;
  double compass_heading_roll_offset = 0;

  // The loaded file carries its own heading: the raw computation is skipped.
  bool do_not_calc_heading = false;

  // The attitude at the left white line: radians, radians, degrees.
  double compass_heading_pitch = 0;
  double compass_heading_roll = 0;
  double compass_heading_to3d = 0;

  // Cosine and sine of the heading per event (the circular mean's window sums).
  std::vector<double> cos_heading, sin_heading;

  // Compass sectors of five degrees visited between the white lines.
  std::array<bool, 72> cumulative_heading{};

  // The four filters of the Kalman heading: cosine and sine, each through a slow and a fast stage.
  ScalarKalman KALMANx{0.005, 10}, KALMANy{0.005, 10}, KALMANx2{10, 10}, KALMANy2{10, 10};
  // Their inputs and outputs per event (kept between runs: the same size every run of a split).
  std::vector<double> kalman_x, kalman_y;

  HeadingHooks hooks;
};

// The cumulative heading between the white lines is computed while something shows or saves
// it: its trace, its row of the values overlay or its column of "Save data".
inline bool cumulative_heading_asked(const platform::ControlRegistry& r) {
  for (const char* name : {"cumulative_heading_cb", "disp_cumulative_heading_cb", "save_cumulative_heading"})
    if (const auto* box = r.find_as<platform::CheckBox>(name); box && box->checked()) return true;
  return false;
}

}  // namespace trevant
