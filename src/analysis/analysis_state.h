// Settings and flags of the derived channels and spectra: the compass axis signs, the heading
// correction, the smoothing windows, the pressure and altitude settings, the differential channel
// counts and the FFT scrape grid; and the controls of the acceleration family (static and dynamic
// acceleration, VeDBA, ODBA, VeSBA, activity, smoothed magnetometer) with their cached values.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/control.h"

namespace trevant {

// Operations of other subsystems that the acceleration family calls when they exist. Each is
// optional: an empty one is passed over. Each owner checks its own options inside its hook.
struct AccelerationFamilyHooks {
  std::function<void()> fly_wire_smoothing;        // before anything else, when fly-wire data is loaded
  std::function<void(std::string_view)> refresh_3d_copy;  // "acc", "static_acc", "vedba", "mag", "mag_smooth", ...
  std::function<void(double, double, double)> show_live_offsets;  // realtime link: the three offsets in g
  std::function<void()> calculate_magnetic_heading;  // after the smoothed magnetometer
  std::function<void()> calculate_ppam;              // after the smoothed VeDBA
  std::function<void()> refresh_differentials;      // keeping the ticks of their list
  std::function<void()> renormalise_magnetometer;   // a new magnetometer window
  std::function<void()> rebuild_tracking_instances; // the 3-D rebuild sweep (when the new 3-D system is on)
  // After the differential channels or PPAM change: the sweep without rose plots and without the
  // day and time-of-day builders.
  std::function<void()> rebuild_tracking_instances_no_rose;
  std::function<void()> rebuild_3d_item_lists;      // the 3-D lists and axis labels offer the differentials
  std::function<void()> cumulative_heading;         // between the lines (callers: when asked for)
  std::function<void()> send_white_line_limits;     // pipe peer, when live transmission is ticked
  std::function<void()> resync_view;                // after a new static window
};

struct AnalysisState {
  explicit AnalysisState(platform::ControlRegistry& r);
  // Writes the page table of these controls (analysis_page_layout.cpp).
  void place_controls();

  // Signs applied to the compass axes.
  int compass_1_neg_val = -1;
  int compass_2_neg_val = -1;
  int compass_3_neg_val = -1;
  int compass_4_neg_val = 1;
  int compass_5_neg_val = 1;
  // Sign of the third acceleration axis: 0 Automatic (from the data), or +1 or -1 set by hand.
  int compass_6_neg_val = 0;

  double heading_correction_val = 0;      // compass offset in degrees
  double old_heading_correction_val = 0;  // the offset already applied to the heading channels
  bool magnetic_heading_correction = false;

  bool calc_differentials = true;
  bool vedba_first_set = false;  // false until the dynamic block has run once for a load
  // PPAM reads the smoothed VeDBA and may read the smoothed pitch, so the heading computes it again.
  // While true (inside recalc_vedba, when the heading runs later in the same run) the smoothed VeDBA
  // leaves PPAM to it; `ppam_owed` holds until the heading's pitch smoothing has computed it.
  bool ppam_left_to_heading = false;
  bool ppam_owed = false;
  int vedba_smooth_value = 7;    // window of the smoothed VeDBA (cache of `vedba_smoothing`)
  int odba_smooth_value = 7;     // window of the smoothed ODBA (cache of `odba_smoothing`)

  int alt_press_delta_step_tb_val = 40;
  int keller_sensor_range = 30;  // bar
  std::string pressure_string = "Pressure hbar";
  int pam_amplitude_scale_tb_val = 100;

  int differential_channels_how_many_val_def = 61;  // base sources
  int differential_channels_how_many_val = 61;      // base sources plus the "Diff of" entries

  int fft_scrape_step_val = 20;
  float fft_scrape_mesh_alpha_val = 1.0f;

  // --- Acceleration family: controls with their designer names, captions, ranges, first values.
  // Static window.
  platform::TextBox textBox1;
  platform::TrackBar vedba_slider;  // 2-200
  platform::CheckBox set_vedba_level_cb;
  platform::Button button6;  // "Set": ticks set_vedba_level_cb
  // VeDBA window.
  platform::TrackBar vedba_smoothing_actual_slider;  // 2-1000
  platform::TextBox vedba_smoothing_actual_tb;
  platform::Button vedba_smoothing_actual_set_button;
  // Smoothed copies.
  platform::TrackBar vedba_smoothing;  // 2-200
  platform::TextBox vedba_smooth_tb;
  platform::Button vedba_smooth_set;
  platform::TrackBar odba_smoothing;  // 2-200
  platform::TextBox odba_smoothing_tb;
  platform::Button odba_smooth_set;
  platform::TrackBar vesba_smoothing;  // 2-200
  platform::TextBox vesba_smoothing_tb;
  platform::Button vesba_smoothing_set;
  platform::TrackBar animal_g_smoothing;  // 2-200
  platform::TextBox animal_g_smoothing_tb;
  platform::Button animal_g_smoothing_set;
  // Magnetometer windows.
  platform::TrackBar magnetometer_smoothing;  // 2-500
  platform::TextBox magnetometer_smoothing_tb;
  platform::Button magnetometer_smoothing_set_button;  // "Set": ticks set_vedba_level_cb
  platform::TrackBar vec_sum_smooth_slider;  // 2-200
  platform::TextBox vec_sum_smooth_tb;
  platform::Button vec_sum_smooth_set_button;
  // Accelerometer offsets: g = (slider - 250) / 1000.
  platform::TrackBar accx_offset_slider, accy_offset_slider, accz_offset_slider;  // 0-500
  platform::TextBox acc_cor_x, acc_cor_y, acc_cor_z;
  // Axes that enter VeDBA, ODBA and VeSBA.
  platform::CheckBox vedba_component_x_cb, vedba_component_y_cb, vedba_component_z_cb;
  platform::CheckBox odba_component_x_cb, odba_component_y_cb, odba_component_z_cb;
  platform::CheckBox vesba_component_x_cb, vesba_component_y_cb, vesba_component_z_cb;
  // Activity block in seconds.
  platform::TextBox activity_tb;
  platform::Button activity_set_button;

  // Cached values (`<control>_val`), equal to the first values of their controls.
  int vedba_slider_val = 20;
  int vedba_smoothing_actual_slider_val = 80;
  int vesba_smoothing_val = 7;
  int animal_g_smoothing_val = 7;
  int magnetometer_smoothing_val = 10;
  int vec_sum_smooth_slider_val = 20;
  bool set_vedba_level_cb_val = false;
  int accx_offset_slider_val = 250, accy_offset_slider_val = 250, accz_offset_slider_val = 250;

  // Flags of the acceleration family.
  bool vedba_changed = false;                 // the VeDBA window or axes changed
  bool acc_smoothing_level_adjusted = false;  // the static window changed (and after every load)
  bool mag_smoothing_changed = false;         // the magnetometer window or the magnetometer changed
  bool reload_set_accel_mag_offsets = false;  // force the accelerometer offsets through

  // Input modes that the loaders set and the acceleration family reads.
  bool undersampled_raw = false;     // undersampled .raw input
  bool load_goose_ECG_data = false;  // goose ECG input (its check box's value)

  // Magnetometer offsets (raw units) that the calibration finds; `reset_ch108` subtracts them.
  double magxoff = 0, magyoff = 0, magzoff = 0;

  // Range of the smoothed VeDBA over its valid events, in g.
  double vedba_smoothed_max_val = 0;
  double vedba_smoothed_min_val = 0;

  AccelerationFamilyHooks hooks;
};

}  // namespace trevant
