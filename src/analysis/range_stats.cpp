#include "analysis/range_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "app/channels.h"
#include "app/data_store.h"
#include "platform/text.h"

namespace trevant {
namespace {

constexpr double kG = 4096.0;

// Sum of channel c over [first, last], exact in 64 bits.
std::int64_t channel_sum(const DataStore& st, int c, std::int64_t first, std::int64_t last) {
  const std::int32_t* p = st.channel(c).data();
  std::int64_t s = 0;
  for (std::int64_t i = first; i <= last; ++i) s += p[i];
  return s;
}

void extremes(const DataStore& st, int c, std::int64_t first, std::int64_t last, double& lo, double& hi) {
  const std::int32_t* p = st.channel(c).data();
  std::int32_t mn = p[first], mx = p[first];
  for (std::int64_t i = first; i <= last; ++i) {
    mn = std::min(mn, p[i]);
    mx = std::max(mx, p[i]);
  }
  lo = mn;
  hi = mx;
}

// Circular mean (degrees, 0 to 360) and resultant length of a heading channel (degrees x 4096).
void circular_mean(const DataStore& st, int c, std::int64_t first, std::int64_t last, double& mean, double& r) {
  const std::int32_t* p = st.channel(c).data();
  double cs = 0, sn = 0;
  constexpr double k = std::numbers::pi / 180.0 / kG;
  for (std::int64_t i = first; i <= last; ++i) {
    cs += std::cos(p[i] * k);
    sn += std::sin(p[i] * k);
  }
  const double m = static_cast<double>(last - first + 1);
  mean = std::atan2(sn / m, cs / m) * 180.0 / std::numbers::pi;
  if (mean > 359) mean -= 360;
  if (mean < 0) mean += 360;
  r = std::sqrt((sn / m) * (sn / m) + (cs / m) * (cs / m));
}

}  // namespace

double pressure_altitude(double p, double p0) { return (1.0 - std::pow(p / p0, 0.19029495718363465)) * 44330.0; }

bool calculate_vedba_sum(const DataStore& st, const RangeStatsInput& in, RangeStats& out) {
  const std::int64_t n = st.target_events;
  if (n < 1 || st.graph_data.size() < static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(n))
    return false;
  const std::int64_t e1 = in.Left_extreme_value + in.values_slider_value;
  const std::int64_t e2 = in.Left_extreme_value + in.values2_slider_value;
  std::int64_t start = e1;
  std::int64_t end = in.gps_ptp_values_sliders ? in.Right_extreme_value : e2;
  if (start > end) std::swap(start, end);
  start = std::max(start, in.smooth_Range);
  if (e1 < 0 || e2 < 0 || e1 >= n || e2 >= n || end >= n || start > end) return false;

  RangeStats r = out;
  r.first = start;
  r.last = end;
  r.count = end - start + 1;
  const double cnt = static_cast<double>(r.count);
  const auto sum_g = [&](int c) { return static_cast<double>(channel_sum(st, c, start, end)) / kG; };
  const auto mean_raw = [&](int c) { return static_cast<double>(channel_sum(st, c, start, end)) / cnt; };

  double p_lo = 0, p_hi = 0, ps_lo = 0, ps_hi = 0;
  extremes(st, CH_PRESSURE, start, end, p_lo, p_hi);
  extremes(st, CH_PRESSURE_SMOOTH, start, end, ps_lo, ps_hi);

  r.vedba_sum_value = sum_g(CH_VEDBA);
  r.vesba_sum_value = sum_g(CH_VESBA);
  r.odba_sum_value = sum_g(CH_ODBA);
  r.odba_sm_sum_value = sum_g(CH_ODBA_SMOOTH);
  r.vedba_smoothed_sum_value = sum_g(CH_VEDBA_SMOOTH);
  r.animal_stat_sum_value = sum_g(CH_VESBA_PLUS);
  r.animal_sm_stat_sum_value = sum_g(CH_VESBA_PLUS_SMOOTH);
  r.acc_vect_sum_plus_sum_value = sum_g(CH_ACC_VECSUM_PLUS);
  r.acc_sm_vect_sum_plus_sum_value = sum_g(CH_ACC_SMOOTH_VECSUM_PLUS);

  // Pressure: hbar (/10000 for a Keller sensor in metres mode), else /100000; altitudes for a
  // barometric sensor in metres mode.
  const double scale = in.disp_press_metres_val && (in.keller != 0 || in.calc_mini_pressure_on_load) ? 10000.0 : 100000.0;
  p_lo /= scale, p_hi /= scale, ps_lo /= scale, ps_hi /= scale;
  if (in.disp_press_metres_val && in.keller == 0) {
    const double p0 = platform::parse_double(in.ground_pressure).value_or(1000.0);
    r.max_pressure_Text = pressure_altitude(p_hi, p0);
    r.min_pressure_Text = pressure_altitude(p_lo, p0);
    r.max_pressure_sm_Text = pressure_altitude(ps_hi, p0);
    r.min_pressure_sm_Text = pressure_altitude(ps_lo, p0);
  } else {
    r.max_pressure_Text = p_hi;
    r.min_pressure_Text = p_lo;
    r.max_pressure_sm_Text = ps_hi;
    r.min_pressure_sm_Text = ps_lo;
  }

  r.mean_vedba_tb_Text = r.vedba_sum_value / cnt;
  r.mean_vesba_tb_Text = r.vesba_sum_value / cnt;
  r.mean_odba_tb_Text = r.odba_sum_value / cnt;
  r.mean_odba_sm_tb_Text = r.odba_sm_sum_value / cnt;
  r.mean_vedba_smoothed_tb_Text = r.vedba_smoothed_sum_value / cnt;
  r.animal_stat_mean_tb_Text = r.animal_stat_sum_value / cnt;
  r.animal_sm_stat_mean_tb_Text = r.animal_sm_stat_sum_value / cnt;
  r.acc_vect_sum_plus_sum_mean_value_Text = r.acc_vect_sum_plus_sum_value / cnt;
  r.acc_sm_vect_sum_plus_sum_mean_value_Text = r.acc_sm_vect_sum_plus_sum_value / cnt;
  r.mean_accx_tb_Text = mean_raw(CH_ACC_DYN_X) / kG;
  r.mean_accy_tb_Text = mean_raw(CH_ACC_DYN_Y) / kG;
  r.mean_accz_tb_Text = mean_raw(CH_ACC_DYN_Z) / kG;
  r.mean_accxs_tb_Text = mean_raw(CH_ACC_STATIC_X) / kG;
  r.mean_accys_tb_Text = mean_raw(CH_ACC_STATIC_Y) / kG;
  r.mean_acczs_tb_Text = mean_raw(CH_ACC_STATIC_Z) / kG;
  // The acceleration's squared deviations are held as (4096 x deviation in g) squared: dividing
  // by 4096 squared gives g squared. Those of VeDBA, VeSBA and VeSBA+ are held x 4096.
  r.var_accx = mean_raw(CH_ACC_SUBMEAN_X) / (kG * kG);
  r.var_accy = mean_raw(CH_ACTIVITY_WORK1) / (kG * kG);
  r.var_accz = mean_raw(CH_ACTIVITY_WORK2) / (kG * kG);
  r.var_vedba = mean_raw(CH_ACTIVITY_WORK3) / kG;
  r.var_vesba = mean_raw(CH_ACTIVITY_WORK4) / kG;
  r.var_animal_stat = mean_raw(CH_ACTIVITY_WORK5) / kG;
  r.stan_dev_accx = std::sqrt(std::max(r.var_accx, 0.0));
  r.stan_dev_accy = std::sqrt(std::max(r.var_accy, 0.0));
  r.stan_dev_accz = std::sqrt(std::max(r.var_accz, 0.0));
  r.stan_dev_vedba = std::sqrt(std::max(r.var_vedba, 0.0));
  r.stan_dev_vesba = std::sqrt(std::max(r.var_vesba, 0.0));
  r.stan_dev_animal_stat = std::sqrt(std::max(r.var_animal_stat, 0.0));

  // Headings at the lines themselves (not held by the static window).
  r.compass_heading_text = st.at(CH_HEADING, e1) / kG;
  r.compass_heading_text2 = st.at(CH_HEADING, e2) / kG;
  r.compass_heading_sm_text = st.at(CH_HEADING_SMOOTH, e1) / kG;
  r.compass_heading_sm_text2 = st.at(CH_HEADING_SMOOTH, e2) / kG;
  if (in.which_3d_show_2d_trace || in.disp_heading_val) {
    const std::int64_t a = std::min(e1, e2), b = std::max(e1, e2);
    circular_mean(st, CH_HEADING, a, b, r.compass_heading_mean_text, r.compass_heading_mean_r_value_text);
    circular_mean(st, CH_HEADING_SMOOTH, a, b, r.compass_heading_sm_mean_text, r.compass_heading_sm_mean_r_value_text);
  }
  r.cumulative_heading_text = st.at(CH_CUMULATIVE_HEADING, e1) / kG;
  r.cumulative_heading_text2 = st.at(CH_CUMULATIVE_HEADING, e2) / kG;
  out = r;
  return true;
}

}  // namespace trevant
