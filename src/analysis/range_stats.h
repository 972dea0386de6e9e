// Statistics of the range between the two white lines: sums and means of the acceleration
// family, the variances and standard deviations, the pressure extremes (or altitudes), the
// headings at both lines with the circular mean heading of the range, and the cumulative heading
// at both lines. Plain functions over the loaded split's channels.
#pragma once

#include <cstdint>
#include <string_view>

namespace trevant {

class DataStore;

struct RangeStatsInput {
  std::int64_t Left_extreme_value = 0;
  std::int64_t Right_extreme_value = 0;
  std::int64_t values_slider_value = 0;   // left white line, from Left_extreme_value
  std::int64_t values2_slider_value = 0;  // right white line
  std::int64_t smooth_Range = 2;          // the static window: events before it are skipped
  bool gps_ptp_values_sliders = false;    // the range ends at the view's right end
  int keller = 0;
  bool calc_mini_pressure_on_load = false;
  bool disp_press_metres_val = false;
  std::string_view ground_pressure = "1000";
  bool which_3d_show_2d_trace = false;
  bool disp_heading_val = false;
};

struct RangeStats {
  std::int64_t first = 0, last = 0, count = 0;  // the range (both ends included) and N
  double vedba_sum_value = 0, vesba_sum_value = 0, odba_sum_value = 0, odba_sm_sum_value = 0,
         vedba_smoothed_sum_value = 0, animal_stat_sum_value = 0, animal_sm_stat_sum_value = 0,
         acc_vect_sum_plus_sum_value = 0, acc_sm_vect_sum_plus_sum_value = 0;
  double mean_vedba_tb_Text = 0, mean_vesba_tb_Text = 0, mean_odba_tb_Text = 0, mean_odba_sm_tb_Text = 0,
         mean_vedba_smoothed_tb_Text = 0, animal_stat_mean_tb_Text = 0, animal_sm_stat_mean_tb_Text = 0,
         acc_vect_sum_plus_sum_mean_value_Text = 0, acc_sm_vect_sum_plus_sum_mean_value_Text = 0;
  double mean_accx_tb_Text = 0, mean_accy_tb_Text = 0, mean_accz_tb_Text = 0;     // dynamic, g
  double mean_accxs_tb_Text = 0, mean_accys_tb_Text = 0, mean_acczs_tb_Text = 0;  // static, g
  // Variances in g squared and their square roots.
  double var_accx = 0, var_accy = 0, var_accz = 0, var_vedba = 0, var_vesba = 0, var_animal_stat = 0;
  double stan_dev_accx = 0, stan_dev_accy = 0, stan_dev_accz = 0, stan_dev_vedba = 0, stan_dev_vesba = 0,
         stan_dev_animal_stat = 0;
  double max_pressure_Text = 0, min_pressure_Text = 0, max_pressure_sm_Text = 0, min_pressure_sm_Text = 0;
  double compass_heading_text = 0, compass_heading_text2 = 0, compass_heading_sm_text = 0,
         compass_heading_sm_text2 = 0;
  double compass_heading_mean_text = 0, compass_heading_mean_r_value_text = 0, compass_heading_sm_mean_text = 0,
         compass_heading_sm_mean_r_value_text = 0;
  double cumulative_heading_text = 0, cumulative_heading_text2 = 0;
};

// Altitude in metres of pressure p (hbar) above the ground pressure p0.
double pressure_altitude(double p, double p0);

// `calculate_vedba_sum` over the split in the store. Returns false and leaves `out` as it was when
// a white line lies outside the split or the range is empty (wholly inside the static window).
// Every channel's sum is one pass over consecutive values of that channel, in 64-bit integers.
bool calculate_vedba_sum(const DataStore& store, const RangeStatsInput& in, RangeStats& out);

}  // namespace trevant
