// Settings and flags of the derived channels and spectra that hold from start-up: the compass
// axis signs, the heading correction, the smoothing windows, the pressure and altitude settings,
// the differential channel counts and the FFT scrape grid.
#pragma once

#include <string>

namespace trevant {

struct AnalysisState {
  // Signs applied to the compass axes.
  int compass_1_neg_val = -1;
  int compass_2_neg_val = -1;
  int compass_3_neg_val = -1;
  int compass_4_neg_val = 1;
  int compass_5_neg_val = 1;

  double heading_correction_val = 0;      // compass offset in degrees
  double old_heading_correction_val = 0;  // the offset already applied to the heading channels
  bool magnetic_heading_correction = false;

  bool calc_differentials = true;
  bool vedba_first_set = false;  // false until the dynamic block has run once for a load
  int vedba_smooth_value = 7;
  int odba_smooth_value = 7;

  int alt_press_delta_step_tb_val = 40;
  int keller_sensor_range = 30;  // bar
  std::string pressure_string = "Pressure hbar";
  int pam_amplitude_scale_tb_val = 100;

  int differential_channels_how_many_val_def = 61;  // base sources
  int differential_channels_how_many_val = 61;      // base sources plus the "Diff of" entries

  int fft_scrape_step_val = 20;
  float fft_scrape_mesh_alpha_val = 1.0f;
};

}  // namespace trevant
