/*
 * Describes the statistic columns of a multi-session summary row and computes them for one
 * bookmark's run of values. multisession_stat_groups is the single ordered table: each entry ties
 * a SaveOptions flag to the channels it reads. multisession_integral_members flattens that same
 * table, so reordering it changes both the statistic columns and the integral choices. run_stats
 * and predominant_frequency then reduce a run of values, with caller-owned scratch space and FFT
 * plans reused across calls.
 */
#include "export/multisession_stats.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "analysis/spectra.h"
#include "app/channel_table.h"
#include "app/channels.h"

namespace trevant {

// Order here is column order in the header. An entry with several inner lists, such as the VeSBA
// row, yields separate groups under one flag. `p` is spliced into the pressure names, so "Smoothed
// " + p follows the chosen label.
std::vector<StatGroup> multisession_stat_groups(const std::string& p) {
  using S = SaveOptions;
  return {
      {&S::save_accel_x_val, {{{"Accel X", CH_ACC_X}, {"Accel Y", CH_ACC_Y}, {"Accel Z", CH_ACC_Z}}}},
      {&S::save_mag_x_val, {{{"Mag X", CH_MAG_X}, {"Mag Y", CH_MAG_Y}, {"Mag Z", CH_MAG_Z}}}},
      {&S::save_temperature_val, {{{"Temp", CH_TEMPERATURE}}}},
      {&S::save_pressure_val, {{{p, CH_PRESSURE}}}},
      {&S::save_analogue_val, {{{"Analogue", CH_ANALOGUE}}}, "Analogue / HR Max"},
      {&S::save_battery_val, {{{"Battery Voltage", CH_BATTERY}}}, "Battery Voltage / HR Max"},
      {&S::save_light_val, {{{"Light Level", CH_LIGHT}}}, "Light Level / HR Max"},
      {&S::save_accel_x_smooth_val,
       {{{"Accel X Smooth", CH_ACC_STATIC_X}, {"Accel Y Smooth", CH_ACC_STATIC_Y}, {"Accel Z Smooth", CH_ACC_STATIC_Z}}}},
      {&S::save_vedba_val, {{{"VeDBA", CH_VEDBA}}}},
      {&S::save_velms_val, {{{"Vel m/s", CH_GPS_VELOCITY}}}},
      {&S::save_smooth_vedba_val, {{{"VeDBA Smooth", CH_VEDBA_SMOOTH}}}},
      {&S::save_angular_velocity_val, {{{"Angular Velocity", CH_ANGULAR_VELOCITY}}}},
      {&S::save_AAV_val, {{{"Absolute Angular Velocity", CH_AAV}}}},
      {&S::save_vesba_val, {{{"VeSBA", CH_VESBA}}, {{"VeSBA Smooth", CH_VESBA_SMOOTH}}}},
      {&S::save_anim_g_val, {{{"VeSBA+", CH_VESBA_PLUS}}, {{"VeSBA+ Smooth", CH_VESBA_PLUS_SMOOTH}}}},
      {&S::save_odba_val, {{{"ODBA", CH_ODBA}}, {{"ODBA Smooth", CH_ODBA_SMOOTH}}}},
      {&S::save_smoothed_pressure_val, {{{"Smoothed " + p, CH_PRESSURE_SMOOTH}}}},
      {&S::save_altitude_smoothed_val, {{{"Altitude Smoothed", CH_ALTITUDE_SMOOTH}}}},
      {&S::save_median_pressure_val, {{{"Median " + p, CH_PRESSURE_MEDIAN}}}},
      {&S::save_dynamic_accel_x_val,
       {{{"Accel X Dyn", CH_ACC_DYN_X}, {"Accel Y Dyn", CH_ACC_DYN_Y}, {"Accel Z Dyn", CH_ACC_DYN_Z}}}},
      {&S::save_pitch_val,
       {{{"Pitch Angle", CH_PITCH}}, {{"Pitch Smooth Angle", CH_PITCH_SMOOTH}}, {{"Roll Angle", CH_ROLL}},
        {{"Roll Smooth Angle", CH_ROLL_SMOOTH}}}},
      {&S::save_norm_mag_val,
       {{{"Normalised Mag X", CH_MAG_NORM_X}, {"Normalised Mag Y", CH_MAG_NORM_Y}, {"Normalised Mag Z", CH_MAG_NORM_Z}}}},
      {&S::save_mag_smoothed_val,
       {{{"Mag X Smoothed", CH_MAG_SMOOTH_X}, {"Mag Y Smoothed", CH_MAG_SMOOTH_Y}, {"Mag Z Smoothed", CH_MAG_SMOOTH_Z}}}},
      {&S::save_mag_heading_val, {{{"Magnetic Heading", CH_HEADING}}, {{"Magnetic Heading Smooth", CH_HEADING_SMOOTH}}}},
      {&S::save_mag_vec_sum_val, {{{"Magnetic Vec Sum", CH_MAG_VECSUM}}}},
      {&S::save_mag_vec_sum_smooth_val, {{{"Magnetic Vec Sum Smoothed", CH_MAG_VECSUM_SMOOTH}}}},
      {&S::save_mag_spd_val,
       {{{"Magnetic Speed X", CH_SPEED_MAG_X}, {"Magnetic Speed Y", CH_SPEED_MAG_Y}, {"Magnetic Speed Z", CH_SPEED_MAG_Z}}}},
      {&S::save_mag_spd_vecsum_val, {{{"Magnetic Speed Vec Sum", CH_SPEED_MAG_SUM}}}},
      {&S::save_spd_mag_vecsum_smooth_val, {{{"Magnetic Speed Vec Sum Smoothed", CH_SPEED_MAG_SUM_SMOOTH}}}},
      {&S::save_median_mag_x_val,
       {{{"Magnetic Median X", CH_MAG_MEDIAN_X}, {"Magnetic Median Y", CH_MAG_MEDIAN_Y}, {"Magnetic Median Z", CH_MAG_MEDIAN_Z}}}},
      {&S::save_analogue_sm_val, {{{"Analogue / HR Smoothed", CH_ANALOGUE_SMOOTH}}}},
      {&S::save_activity_val, {{{"Activity", CH_ACTIVITY}}}},
      {&S::save_PAM_val, {{{"PPAM", CH_PPAM}}}},
      {&S::save_gyro_val, {{{"Gyro X", CH_GYRO_X}, {"Gyro Y", CH_GYRO_Y}, {"Gyro Z", CH_GYRO_Z}}}},
      {&S::save_acc_vec_sum_val, {{{"Acc vec-sum", CH_ACC_VECSUM}}}},
      {&S::save_acc_sm_vec_sum_val, {{{"Acc vec-sum smoothed", CH_ACC_SMOOTH_VECSUM}}}},
      {&S::save_euler_val, {{{"Euler Orient X", CH_EULER_X}, {"Euler Orient Y", CH_EULER_Y}, {"Euler Orient Z", CH_EULER_Z}}}},
  };
}

// The table holds 64 members. The flattened list stops at 54, the last one kept being "Analogue /
// HR Smoothed", so Activity, PPAM, Gyro, the acceleration vector sums and Euler are never offered.
// The loops still run to the end but push nothing once full.
std::vector<StatMember> multisession_integral_members(const std::string& p) {
  std::vector<StatMember> out;
  for (const StatGroup& g : multisession_stat_groups(p))
    for (const auto& members : g.groups)
      for (const StatMember& m : members)
        if (out.size() < kIntegrateEntries) out.push_back(m);
  return out;
}

double channel_scale(int channel) {
  const ChannelInfo* info = channel_info(channel);
  // A missing channel or a scale below 1 (a scale of 0, for instance) falls back to 100000.
  return info && info->scale >= 1.0 ? info->scale : 100000.0;
}

RunStats run_stats(std::span<const double> v, std::vector<double>& scratch) {
  RunStats r;
  if (v.empty()) return r;
  const std::size_t n = v.size();
  // Both extremes start at the first value with offset 0. The comparisons are strict, so ties keep
  // the earliest offset.
  r.max = r.min = v[0];
  // Shifted sums keep the variance exact for values far from 0 (pressures, headings).
  const double shift = v[0];
  double d = 0, d2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = v[i];
    r.sum += x;
    d += x - shift;
    d2 += (x - shift) * (x - shift);
    if (x > r.max) {
      r.max = x;
      r.max_at = static_cast<std::int64_t>(i);
    }
    if (x < r.min) {
      r.min = x;
      r.min_at = static_cast<std::int64_t>(i);
    }
  }
  r.mean = r.sum / static_cast<double>(n);
  // Worked example: values 1000, 1002, 1004 give shift 1000, d = 6 and d2 = 20. That yields (20 -
  // 36/3) / 2 = 4, so the variance is 4 and sd is 2. The clamp at 0 absorbs a slightly negative
  // result from rounding.
  if (n > 1) r.variance = std::max(0.0, (d2 - d * d / static_cast<double>(n)) / static_cast<double>(n - 1));
  r.sd = std::sqrt(r.variance);
  scratch.assign(v.begin(), v.end());
  const auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(n / 2);
  // nth_element only partitions the values. The element at n/2 is correct, and every element
  // before it is no larger.
  std::nth_element(scratch.begin(), mid, scratch.end());
  r.median = *mid;
  // For an even count, the largest of the lower half is the other middle value. For {4,1,3,2}, mid
  // holds 3 and the lower half's maximum is 2, so the median is 2.5.
  if (n % 2 == 0) r.median = (r.median + *std::max_element(scratch.begin(), mid)) / 2;
  return r;
}


double predominant_frequency(std::span<const double> v, double rate, FftPlans& plans) {
  const std::size_t n = v.size();
  // The negated comparison also rejects a NaN rate.
  if (n < 4 || !(rate > 0)) return 0;
  double mean = 0;
  for (double x : v) mean += x;
  mean /= static_cast<double>(n);
  // Plans are kept by length, so runs of equal length reuse one plan.
  FftPlan& plan = plans.get(static_cast<int>(n));
  const std::span<double> in = plan.real_input();
  // Subtracting the mean leaves bin 0 near zero. The search below skips bin 0 anyway.
  for (std::size_t i = 0; i < n; ++i) in[i] = v[i] - mean;
  plan.real_forward();
  const auto out = plan.real_output();
  std::size_t best = 0;
  double best_power = 0;
  for (std::size_t k = 1; k < out.size(); ++k) {
    const double power = std::norm(out[k]);
    // Strict comparison keeps the lowest bin among equal peaks. If no bin has any power, as with a
    // constant run, best stays 0 and the result is 0 Hz.
    if (power > best_power) {
      best_power = power;
      best = k;
    }
  }
  // Bin k lies at k * rate / n Hz. For example, 100 values at 25 Hz with the peak in bin 4 give 1
  // Hz.
  return static_cast<double>(best) * rate / static_cast<double>(n);
}

}  // namespace trevant
