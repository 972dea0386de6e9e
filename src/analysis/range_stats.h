// Statistics of the range between the two white lines: sums and means of the acceleration
// family, the variances and standard deviations, the pressure extremes (or altitudes), the
// headings at both lines with the circular mean heading of the range, and the cumulative heading
// at both lines. Plain functions over the loaded split's channels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace trevant {

struct DataStore;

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
  // The VeDBA smoothing window: the variances and the dynamic acceleration's means are taken
  // about the running means over it.
  int deviation_window = 2;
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

// Sum, sum of absolute values, minimum and maximum of a series over an inclusive range.
struct SeriesRange {
  std::int64_t sum = 0, abs_sum = 0;
  std::int32_t min = 0, max = 0;
};
// The same for a real-valued series.
struct RealRange {
  double sum = 0, min = 0, max = 0;
};

// Deviations of an integer series x from its running mean with half-window h (the mean at every
// event with a full window, h .. n - h, the events before and after taking the nearest one), in
// units of 1 / (2h), so that every deviation is a whole number: D(t) = 2h x(t) - S(t), S(t) the
// window's sum. Their sum and the sum of their squares over a range, both exact.
__extension__ using DeviationWide = __int128;
struct DeviationSums {
  std::int64_t sum = 0;
  DeviationWide square_sum = 0;
};
// Over first .. last (both inside x); all 0 when the window does not fit the series.
DeviationSums deviation_sums(std::span<const std::int32_t> x, int h, std::int64_t first, std::int64_t last);

// Block summaries of one series of int32 values: per block of kBlock values its sum, sum of
// absolute values, minimum and maximum. A range then costs the partial blocks at its two ends and
// one step per whole block between them, instead of one step per value. The sums are exact, so a
// range gives the very numbers a pass over its values gives.
struct SeriesBlocks {
  static constexpr std::int64_t kBlock = 1024;
  void build(std::span<const std::int32_t> values);
  // `values` must be the series the blocks were built from; first <= last, both inside it.
  SeriesRange over(std::span<const std::int32_t> values, std::int64_t first, std::int64_t last) const;
  std::vector<std::int64_t> sums, abs_sums;
  std::vector<std::int32_t> mins, maxs;
};
// A pass over every value of the range.
SeriesRange series_range(std::span<const std::int32_t> values, std::int64_t first, std::int64_t last);

// Block summaries of every channel the range statistics and the value boxes read over long
// ranges, for a white-line move over a long range: the sums and extremes of the channels, the
// sums of the cosine and sine of the two headings, and the sum and extremes of the acceleration's
// vector sum. They describe the channels as they were when built: whoever keeps them must drop
// them (clear) whenever a channel may have changed.
class RangeSums {
 public:
  // `deviation_window`: the window of the deviation sums (RangeStatsInput::deviation_window).
  void build(const DataStore& st, int deviation_window = 2);
  void clear();
  // Built from this store's split (same array, same length, same events decoded).
  bool built_for(const DataStore& st) const;
  // A channel that has block summaries.
  bool has(int channel) const;
  SeriesRange channel(const DataStore& st, int channel, std::int64_t first, std::int64_t last) const;
  // Sums of the cosine and sine of CH_HEADING or CH_HEADING_SMOOTH (degrees x 4096).
  void heading_sums(const DataStore& st, int channel, std::int64_t first, std::int64_t last, double& cos_sum,
                    double& sin_sum) const;
  // Sum, minimum and maximum of sqrt(x² + y² + z²) of the acceleration in g.
  RealRange acc_vec_sum(const DataStore& st, std::int64_t first, std::int64_t last) const;
  // deviation_sums of the acceleration's axes, VeDBA, VeSBA or VeSBA+ with half-window h; from
  // the blocks when they were built for that h.
  DeviationSums deviations(const DataStore& st, int channel, int h, std::int64_t first, std::int64_t last) const;

 private:
  const std::int32_t* data_ = nullptr;
  std::int64_t events_ = -1, decoded_ = -1;
  std::uint64_t writes_ = 0;  // the store's channel_writes when built
  std::vector<int> slot_;  // per channel: index into blocks_, or -1
  std::vector<SeriesBlocks> blocks_;
  std::vector<double> heading_cos_[2], heading_sin_[2];  // per block
  std::vector<double> vec_sum_, vec_min_, vec_max_;      // per block
  int deviation_h_ = 0;
  std::vector<std::vector<DeviationSums>> deviations_;  // per series of kDeviationSeries, per block
};

// A pass over the range for the acceleration's vector sum in g and for the cosine and sine sums
// of a heading channel.
RealRange acc_vec_sum_range(const DataStore& st, std::int64_t first, std::int64_t last);
void heading_sums_range(const DataStore& st, int channel, std::int64_t first, std::int64_t last, double& cos_sum,
                        double& sin_sum);

// `calculate_vedba_sum` over the split in the store. Returns false and leaves `out` as it was when
// a white line lies outside the split or the range is empty (wholly inside the static window).
// Sums are 64-bit integers. With `sums` built for this store the range costs its two ends and the
// whole blocks between them; without, one pass over each channel.
bool calculate_vedba_sum(const DataStore& store, const RangeStatsInput& in, RangeStats& out,
                         const RangeSums* sums = nullptr);

}  // namespace trevant
