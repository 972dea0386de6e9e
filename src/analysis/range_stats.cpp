/*
 * Computes statistics over an inclusive event range [first, last] of the loaded split's channels:
 * plain and absolute sums, extremes, the accelerometer vector length, heading cosine and sine
 * sums, and sums of deviations from running means. RangeSums::build splits the events into blocks
 * of SeriesBlocks::kBlock and summarises each block on several threads. A range query then scans
 * only its partial first and last blocks and adds the whole blocks between them from those tables.
 * The tables are used only while built_for still matches the store; otherwise queries scan every
 * event. calculate_vedba_sum turns the two slider lines into such a range and fills RangeStats
 * with means, extremes, variances, pressure or altitude, and headings.
 */
#include "analysis/range_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "analysis/running_mean.h"
#include "app/channels.h"
#include "app/data_store.h"
#include "platform/parallel.h"
#include "platform/text.h"

namespace trevant {
namespace {

// Divisor from raw channel units to the values shown (the comments below call the results g): 4096
// raw reads as 1.0.
constexpr double kG = 4096.0;
// Raw heading over kG gives degrees, so this takes raw straight to radians: raw 368640 (90 x 4096)
// gives pi/2.
constexpr double kHeadingRadians = std::numbers::pi / 180.0 / kG;

// The channels with block summaries: the sums and extremes of the range statistics and the
// minimum, maximum and mean of the value boxes.
constexpr int kSummarised[] = {
    CH_VEDBA, CH_VESBA, CH_ODBA, CH_ODBA_SMOOTH, CH_VEDBA_SMOOTH, CH_VESBA_PLUS, CH_VESBA_PLUS_SMOOTH,
    CH_ACC_VECSUM_PLUS, CH_ACC_SMOOTH_VECSUM_PLUS, CH_ACC_DYN_X, CH_ACC_DYN_Y, CH_ACC_DYN_Z, CH_ACC_STATIC_X,
    CH_ACC_STATIC_Y, CH_ACC_STATIC_Z, CH_ACC_SUBMEAN_X, CH_ACTIVITY_WORK1, CH_ACTIVITY_WORK2, CH_ACTIVITY_WORK3,
    CH_ACTIVITY_WORK4, CH_ACTIVITY_WORK5, CH_PRESSURE, CH_PRESSURE_SMOOTH, CH_VESBA_SMOOTH, CH_PITCH, CH_ROLL,
};

// The series whose deviations from their running means give the variances.
constexpr int kDeviationSeries[] = {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_VEDBA, CH_VESBA, CH_VESBA_PLUS};

// Index of the channel in kDeviationSeries, which is also its index in deviations_, since build
// fills deviations_ in that order; -1 for every other channel, which sends deviations() to a full
// scan.
int deviation_slot(int channel) {
  for (int k = 0; k < static_cast<int>(std::size(kDeviationSeries)); ++k)
    if (kDeviationSeries[k] == channel) return k;
  return -1;
}

// The merges join the pieces of a split range: sums add, and extremes take the lower minimum and
// the higher maximum.
void merge(DeviationSums& a, const DeviationSums& b) {
  a.sum += b.sum;
  a.square_sum += b.square_sum;
}

void merge(SeriesRange& a, const SeriesRange& b) {
  a.sum += b.sum;
  a.abs_sum += b.abs_sum;
  a.min = std::min(a.min, b.min);
  a.max = std::max(a.max, b.max);
}

void merge(RealRange& a, const RealRange& b) {
  a.sum += b.sum;
  a.min = std::min(a.min, b.min);
  a.max = std::max(a.max, b.max);
}

// Length of the accelerometer vector at event i in g: raw (0, 0, 4096) gives 1.0. The caller must
// keep i inside all three channels.
double vec_sum_at(const std::int32_t* x, const std::int32_t* y, const std::int32_t* z, std::int64_t i) {
  const double a = x[i] / kG, b = y[i] / kG, c = z[i] / kG;
  return std::sqrt(a * a + b * b + c * c);
}

// Circular mean (degrees, 0 to 360) and resultant length from the sums of m headings.
void circular_mean(double cs, double sn, double m, double& mean, double& r) {
  // atan2 of the mean sine and cosine gives -180 to 180 degrees; m must be above 0 (the caller's m
  // is at least 1).
  mean = std::atan2(sn / m, cs / m) * 180.0 / std::numbers::pi;
  if (mean > 359) mean -= 360;
  // Negative angles move into 0 to 360: -90 becomes 270.
  if (mean < 0) mean += 360;
  // Resultant length from 0 to 1: 1 when every heading is the same, near 0 when they spread evenly
  // round the circle.
  r = std::sqrt((sn / m) * (sn / m) + (cs / m) * (cs / m));
}

// Table index for the heading channels: 1 for the smoothed heading, 0 for any other channel,
// CH_HEADING included.
int heading_slot(int channel) { return channel == CH_HEADING_SMOOTH ? 1 : 0; }

}  // namespace

// Inclusive range; first must be a valid index not above last, since the extremes start from
// p[first] and an empty range is not caught. Sums are 64-bit, and the absolute value is taken
// after widening, so INT32_MIN needs no special case.
SeriesRange series_range(std::span<const std::int32_t> values, std::int64_t first, std::int64_t last) {
  const std::int32_t* p = values.data();
  std::int64_t sum = 0, abs_sum = 0;
  std::int32_t mn = p[first], mx = p[first];
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t v = p[i];
    sum += v;
    abs_sum += v < 0 ? -v : v;
    mn = std::min(mn, p[i]);
    mx = std::max(mx, p[i]);
  }
  return {sum, abs_sum, mn, mx};
}

// For each event t, d = 2h x[t] less the sum of the 2h values in [c - h, c + h - 1], with c being
// t held to the events that have a full window. So d / 2h is t's deviation from its running mean,
// kept as integers to stay exact, and the result holds the sums of d and d squared. h below 1, a
// window too wide for the series, or first above last give empty sums.
DeviationSums deviation_sums(std::span<const std::int32_t> x, int h, std::int64_t first, std::int64_t last) {
  DeviationSums out;
  const std::int64_t n = static_cast<std::int64_t>(x.size());
  if (h < 1 || !window_fits(n, h) || first > last) return out;
  const std::int64_t lo = h, hi = full_windows_end(n, h) - 1;  // the events with a full window
  const std::int32_t* p = x.data();
  // Events near either end borrow the nearest full window, so the starting window sum is taken at
  // first clamped into [lo, hi].
  std::int64_t at = std::clamp(first, lo, hi);
  std::int64_t s = 0;
  for (std::int64_t k = at - h; k < at + h; ++k) s += p[k];
  const std::int64_t two_h = 2 * static_cast<std::int64_t>(h);
  for (std::int64_t t = first; t <= last; ++t) {
    const std::int64_t c = std::clamp(t, lo, hi);
    if (c != at) {  // one event on: the window takes c + h - 1 and leaves c - h - 1
      s += static_cast<std::int64_t>(p[c + h - 1]) - p[c - h - 1];
      at = c;
    }
    // Each d depends only on t and its own clamped window, never on first, so sums over adjacent
    // ranges add up to the sum over their union.
    const std::int64_t d = two_h * p[t] - s;
    out.sum += d;
    // The square goes through DeviationWide, since d squared can be out of the int64 range.
    out.square_sum += static_cast<DeviationWide>(d) * d;
  }
  return out;
}

namespace {
// Runs f(b) for every block b < blocks, the blocks in parts on several threads (each block's
// summary depends on its own events only).
template <class F>
void for_blocks(std::size_t blocks, F&& f) {
  // Each call of f must touch only its own block's entries, as blocks run at the same time on
  // different threads.
  platform::parallel_ranges(0, static_cast<std::int64_t>(blocks), 16, [&](std::int64_t b0, std::int64_t b1) {
    for (std::int64_t b = b0; b < b1; ++b) f(static_cast<std::size_t>(b));
  });
}
}  // namespace

// One summary per kBlock events, the last block partial: n = 2.5 x kBlock gives 3 blocks; an empty
// series gives none.
void SeriesBlocks::build(std::span<const std::int32_t> values) {
  const std::int64_t n = static_cast<std::int64_t>(values.size());
  const std::size_t blocks = static_cast<std::size_t>((n + kBlock - 1) / kBlock);
  sums.resize(blocks);
  abs_sums.resize(blocks);
  mins.resize(blocks);
  maxs.resize(blocks);
  for_blocks(blocks, [&](std::size_t b) {
    const std::int64_t first = static_cast<std::int64_t>(b) * kBlock;
    const SeriesRange r = series_range(values, first, std::min(first + kBlock, n) - 1);
    sums[b] = r.sum;
    abs_sums[b] = r.abs_sum;
    mins[b] = r.min;
    maxs[b] = r.max;
  });
}

// values must be the series build was given. Ranges touching fewer than three blocks are scanned
// directly; longer ones scan the partial blocks bf and bl and add the blocks between from the
// tables.
SeriesRange SeriesBlocks::over(std::span<const std::int32_t> values, std::int64_t first, std::int64_t last) const {
  const std::int64_t bf = first / kBlock, bl = last / kBlock;
  if (bl - bf < 2) return series_range(values, first, last);
  SeriesRange r = series_range(values, first, (bf + 1) * kBlock - 1);
  merge(r, series_range(values, bl * kBlock, last));
  for (std::int64_t b = bf + 1; b < bl; ++b) {
    const auto k = static_cast<std::size_t>(b);
    r.sum += sums[k];
    r.abs_sum += abs_sums[k];
    r.min = std::min(r.min, mins[k]);
    r.max = std::max(r.max, maxs[k]);
  }
  return r;
}

// Like series_range, the range must hold at least one event, since the extremes start from event
// first.
RealRange acc_vec_sum_range(const DataStore& st, std::int64_t first, std::int64_t last) {
  const std::int32_t *x = st.channel(CH_ACC_X).data(), *y = st.channel(CH_ACC_Y).data(),
                     *z = st.channel(CH_ACC_Z).data();
  RealRange r;
  r.min = r.max = vec_sum_at(x, y, z, first);
  for (std::int64_t i = first; i <= last; ++i) {
    const double v = vec_sum_at(x, y, z, i);
    r.sum += v;
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
  }
  return r;
}

void heading_sums_range(const DataStore& st, int channel, std::int64_t first, std::int64_t last, double& cos_sum,
                        double& sin_sum) {
  const std::int32_t* p = st.channel(channel).data();
  double cs = 0, sn = 0;
  for (std::int64_t i = first; i <= last; ++i) {
    cs += std::cos(p[i] * kHeadingRadians);
    sn += std::sin(p[i] * kHeadingRadians);
  }
  cos_sum = cs;
  sin_sum = sn;
}

// Clears first, so if the split is not ready the object stays empty and built_for stays false
// because data_ is null.
void RangeSums::build(const DataStore& st, int deviation_window) {
  clear();
  const std::int64_t n = st.target_events;
  if (!st.split_ready()) return;
  // slot_ maps a channel number to its index in blocks_, or -1 when it has no summaries.
  slot_.assign(static_cast<std::size_t>(st.number_of_channels), -1);
  for (const int c : kSummarised) {
    slot_[static_cast<std::size_t>(c)] = static_cast<int>(blocks_.size());
    blocks_.emplace_back().build(st.channel(c));
  }
  constexpr std::int64_t B = SeriesBlocks::kBlock;
  const std::size_t blocks = static_cast<std::size_t>((n + B - 1) / B);
  // Cosine and sine sums per block for the raw and smoothed headings, stored under heading_slot's
  // index.
  for (const int c : {CH_HEADING, CH_HEADING_SMOOTH}) {
    auto& cs = heading_cos_[heading_slot(c)];
    auto& sn = heading_sin_[heading_slot(c)];
    cs.resize(blocks);
    sn.resize(blocks);
    for_blocks(blocks, [&](std::size_t b) {
      const std::int64_t first = static_cast<std::int64_t>(b) * B;
      heading_sums_range(st, c, first, std::min(first + B, n) - 1, cs[b], sn[b]);
    });
  }
  vec_sum_.resize(blocks);
  vec_min_.resize(blocks);
  vec_max_.resize(blocks);
  for_blocks(blocks, [&](std::size_t b) {
    const std::int64_t first = static_cast<std::int64_t>(b) * B;
    const RealRange r = acc_vec_sum_range(st, first, std::min(first + B, n) - 1);
    vec_sum_[b] = r.sum;
    vec_min_[b] = r.min;
    vec_max_[b] = r.max;
  });
  // The half window is stored because deviations() uses the tables only when asked for this same
  // half window.
  deviation_h_ = half_window(deviation_window);
  for (const int c : kDeviationSeries) {
    // One vector of block sums per kDeviationSeries entry, in that order, matching deviation_slot.
    auto& d = deviations_.emplace_back(blocks);
    for_blocks(blocks, [&](std::size_t b) {
      const std::int64_t first = static_cast<std::int64_t>(b) * B;
      d[b] = deviation_sums(st.channel(c), deviation_h_, first, std::min(first + B, n) - 1);
    });
  }
  // The store's state at build time, compared by built_for before the tables are used.
  data_ = st.graph_data.data();
  events_ = n;
  decoded_ = st.ctr_1000000;
  writes_ = st.channel_writes;
}

// A null data_ and counters of -1 make built_for false until the next build.
void RangeSums::clear() {
  data_ = nullptr;
  events_ = decoded_ = -1;
  slot_.clear();
  blocks_.clear();
  for (int k = 0; k < 2; ++k) {
    heading_cos_[k].clear();
    heading_sin_[k].clear();
  }
  vec_sum_.clear();
  vec_min_.clear();
  vec_max_.clear();
  deviation_h_ = 0;
  deviations_.clear();
}

// The tables are valid only for the same data buffer, event count, decode counter and write count,
// and while the split is ready; when any of these differ, callers scan instead.
bool RangeSums::built_for(const DataStore& st) const {
  return data_ != nullptr && data_ == st.graph_data.data() && events_ == st.target_events &&
         decoded_ == st.ctr_1000000 && writes_ == st.channel_writes && st.split_ready();
}

bool RangeSums::has(int channel) const {
  return channel >= 0 && static_cast<std::size_t>(channel) < slot_.size() && slot_[static_cast<std::size_t>(channel)] >= 0;
}

// Channels outside kSummarised get a full scan of the range.
SeriesRange RangeSums::channel(const DataStore& st, int channel, std::int64_t first, std::int64_t last) const {
  if (!has(channel)) return series_range(st.channel(channel), first, last);
  return blocks_[static_cast<std::size_t>(slot_[static_cast<std::size_t>(channel)])].over(st.channel(channel), first,
                                                                                           last);
}

// Only the two heading channels have tables; any other channel, or a range touching fewer than
// three blocks, is summed event by event.
void RangeSums::heading_sums(const DataStore& st, int channel, std::int64_t first, std::int64_t last, double& cos_sum,
                             double& sin_sum) const {
  constexpr std::int64_t B = SeriesBlocks::kBlock;
  const std::int64_t bf = first / B, bl = last / B;
  if (bl - bf < 2 || (channel != CH_HEADING && channel != CH_HEADING_SMOOTH)) {
    heading_sums_range(st, channel, first, last, cos_sum, sin_sum);
    return;
  }
  double cs = 0, sn = 0, c2 = 0, s2 = 0;
  heading_sums_range(st, channel, first, (bf + 1) * B - 1, cs, sn);
  const auto& bc = heading_cos_[heading_slot(channel)];
  const auto& bs = heading_sin_[heading_slot(channel)];
  for (std::int64_t b = bf + 1; b < bl; ++b) {
    cs += bc[static_cast<std::size_t>(b)];
    sn += bs[static_cast<std::size_t>(b)];
  }
  heading_sums_range(st, channel, bl * B, last, c2, s2);
  cos_sum = cs + c2;
  sin_sum = sn + s2;
}

RealRange RangeSums::acc_vec_sum(const DataStore& st, std::int64_t first, std::int64_t last) const {
  constexpr std::int64_t B = SeriesBlocks::kBlock;
  const std::int64_t bf = first / B, bl = last / B;
  if (bl - bf < 2) return acc_vec_sum_range(st, first, last);
  RealRange r = acc_vec_sum_range(st, first, (bf + 1) * B - 1);
  for (std::int64_t b = bf + 1; b < bl; ++b) {
    const auto k = static_cast<std::size_t>(b);
    r.sum += vec_sum_[k];
    r.min = std::min(r.min, vec_min_[k]);
    r.max = std::max(r.max, vec_max_[k]);
  }
  merge(r, acc_vec_sum_range(st, bl * B, last));
  return r;
}

// Falls back to a scan for a channel outside kDeviationSeries, a half window other than the one
// built, no tables, or a short range; the edge pieces are computed alone, which gives the same
// sums because each event's d is independent of the range start.
DeviationSums RangeSums::deviations(const DataStore& st, int channel, int h, std::int64_t first, std::int64_t last) const {
  constexpr std::int64_t B = SeriesBlocks::kBlock;
  const int slot = deviation_slot(channel);
  const std::int64_t bf = first / B, bl = last / B;
  if (slot < 0 || h != deviation_h_ || deviations_.empty() || bl - bf < 2)
    return deviation_sums(st.channel(channel), h, first, last);
  const auto& d = deviations_[static_cast<std::size_t>(slot)];
  DeviationSums r = deviation_sums(st.channel(channel), h, first, (bf + 1) * B - 1);
  for (std::int64_t b = bf + 1; b < bl; ++b) merge(r, d[static_cast<std::size_t>(b)]);
  merge(r, deviation_sums(st.channel(channel), h, bl * B, last));
  return r;
}

// Barometric altitude in metres from p against the reference p0, both in one unit; p equal to p0
// gives 0, and altitude falls as p rises.
double pressure_altitude(double p, double p0) { return (1.0 - std::pow(p / p0, 0.19029495718363465)) * 44330.0; }

// Returns false and leaves out untouched when the store or the lines give no valid range.
bool calculate_vedba_sum(const DataStore& st, const RangeStatsInput& in, RangeStats& out, const RangeSums* sums) {
  const std::int64_t n = st.target_events;
  // The channels are read as number_of_channels blocks of n events each, so the buffer must hold
  // at least that many values.
  if (n < 1 || st.graph_data.size() < static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(n))
    return false;
  // Both lines are slider offsets from the left extreme: left 1000 and sliders 50 and 20 give e1 =
  // 1050 and e2 = 1020, so after the swap the range is 1020 to 1050, 31 events.
  const std::int64_t e1 = in.Left_extreme_value + in.values_slider_value;
  const std::int64_t e2 = in.Left_extreme_value + in.values2_slider_value;
  std::int64_t start = e1;
  // With gps_ptp_values_sliders set, the range runs from the first line to the right extreme, and
  // the second line is used only for the headings.
  std::int64_t end = in.gps_ptp_values_sliders ? in.Right_extreme_value : e2;
  if (start > end) std::swap(start, end);
  // The static window at the split's start is left out of a range that reaches past it; a range
  // wholly inside it (lines at the split's edge) gives what it holds.
  if (end >= in.smooth_Range) start = std::max(start, in.smooth_Range);
  if (e1 < 0 || e2 < 0 || e1 >= n || e2 >= n || end >= n || start > end) return false;

  // Works on a copy, so out changes only at the end; fields not set here keep their values from
  // out.
  RangeStats r = out;
  r.first = start;
  r.last = end;
  r.count = end - start + 1;
  const double cnt = static_cast<double>(r.count);
  // Block tables are used only when given and built for this exact store state.
  const bool blocked = sums && sums->built_for(st);
  const auto over = [&](int c) {
    return blocked ? sums->channel(st, c, start, end) : series_range(st.channel(c), start, end);
  };
  const auto sum_g = [&](int c) { return static_cast<double>(over(c).sum) / kG; };
  const auto mean_raw = [&](int c) { return static_cast<double>(over(c).sum) / cnt; };

  const SeriesRange pressure = over(CH_PRESSURE), pressure_sm = over(CH_PRESSURE_SMOOTH);
  double p_lo = pressure.min, p_hi = pressure.max, ps_lo = pressure_sm.min, ps_hi = pressure_sm.max;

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
    // The ground pressure comes from text, with 1000 when it does not parse. As altitude falls
    // with pressure, max_pressure_Text receives the altitude of the highest pressure, which is the
    // lowest altitude.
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

  // Means per event of the g sums above, over the count of the held range.
  r.mean_vedba_tb_Text = r.vedba_sum_value / cnt;
  r.mean_vesba_tb_Text = r.vesba_sum_value / cnt;
  r.mean_odba_tb_Text = r.odba_sum_value / cnt;
  r.mean_odba_sm_tb_Text = r.odba_sm_sum_value / cnt;
  r.mean_vedba_smoothed_tb_Text = r.vedba_smoothed_sum_value / cnt;
  r.animal_stat_mean_tb_Text = r.animal_stat_sum_value / cnt;
  r.animal_sm_stat_mean_tb_Text = r.animal_sm_stat_sum_value / cnt;
  r.acc_vect_sum_plus_sum_mean_value_Text = r.acc_vect_sum_plus_sum_value / cnt;
  r.acc_sm_vect_sum_plus_sum_mean_value_Text = r.acc_sm_vect_sum_plus_sum_value / cnt;
  r.mean_accxs_tb_Text = mean_raw(CH_ACC_STATIC_X) / kG;
  r.mean_accys_tb_Text = mean_raw(CH_ACC_STATIC_Y) / kG;
  r.mean_acczs_tb_Text = mean_raw(CH_ACC_STATIC_Z) / kG;
  // The deviations from the running means over the VeDBA window, exactly, from the series
  // themselves (the squared-deviation channels hold whole raw units squared, which reads a quiet
  // range's variance as 0): the mean of the dynamic acceleration and of its square in g and g
  // squared (the square root of the latter the dynamic acceleration's RMS), and the mean squared
  // deviation of VeDBA, VeSBA and VeSBA+.
  const int dh = half_window(in.deviation_window);
  // Every d is 2h times a deviation, so sums divide by 2h and squares by (2h) squared: h = 25
  // divides a sum by 50, then by the count and by kG.
  const double two_h = 2.0 * dh;
  const auto deviations = [&](int c) {
    return blocked ? sums->deviations(st, c, dh, start, end) : deviation_sums(st.channel(c), dh, start, end);
  };
  const auto mean_square = [&](const DeviationSums& d) {
    return static_cast<double>(d.square_sum) / (two_h * two_h) / cnt / (kG * kG);
  };
  const DeviationSums dx = deviations(CH_ACC_X), dy = deviations(CH_ACC_Y), dz = deviations(CH_ACC_Z);
  r.mean_accx_tb_Text = static_cast<double>(dx.sum) / two_h / cnt / kG;
  r.mean_accy_tb_Text = static_cast<double>(dy.sum) / two_h / cnt / kG;
  r.mean_accz_tb_Text = static_cast<double>(dz.sum) / two_h / cnt / kG;
  r.var_accx = mean_square(dx);
  r.var_accy = mean_square(dy);
  r.var_accz = mean_square(dz);
  r.var_vedba = mean_square(deviations(CH_VEDBA));
  r.var_vesba = mean_square(deviations(CH_VESBA));
  r.var_animal_stat = mean_square(deviations(CH_VESBA_PLUS));
  // The variances are held at 0 or above before the square root.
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
  // The circular means are computed only when the 2D trace or the heading display is on; otherwise
  // those fields keep out's values.
  if (in.which_3d_show_2d_trace || in.disp_heading_val) {
    // Runs between the two lines themselves: not moved past smooth_Range and not stretched to the
    // right extreme.
    const std::int64_t a = std::min(e1, e2), b = std::max(e1, e2);
    const double m = static_cast<double>(b - a + 1);
    double cs = 0, sn = 0;
    if (blocked) sums->heading_sums(st, CH_HEADING, a, b, cs, sn);
    else heading_sums_range(st, CH_HEADING, a, b, cs, sn);
    circular_mean(cs, sn, m, r.compass_heading_mean_text, r.compass_heading_mean_r_value_text);
    if (blocked) sums->heading_sums(st, CH_HEADING_SMOOTH, a, b, cs, sn);
    else heading_sums_range(st, CH_HEADING_SMOOTH, a, b, cs, sn);
    circular_mean(cs, sn, m, r.compass_heading_sm_mean_text, r.compass_heading_sm_mean_r_value_text);
  }
  r.cumulative_heading_text = st.at(CH_CUMULATIVE_HEADING, e1) / kG;
  r.cumulative_heading_text2 = st.at(CH_CUMULATIVE_HEADING, e2) / kG;
  // Reached only after all the checks above, so out is written on success only.
  out = r;
  return true;
}

}  // namespace trevant
