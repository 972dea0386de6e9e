// The white-line range statistics over a generated split, against double-precision definitions
// computed here event by event.
#include "analysis/range_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "app/channels.h"
#include "app/data_store.h"

namespace trevant {
namespace {

// Fixture around one DataStore that each test fills through make and then checks against the plain
// double-precision loops written here.
class RangeStatsTest : public testing::Test {
 protected:
  // make sets the split length, allocates number_of_channels times n zeroed values, then fills
  // every channel from a generator seeded with 7, so each run sees the same values in -20000 ..
  // 20000.
  void make(std::int64_t n) {
    st.target_events = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(st.number_of_channels * n));
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> v(-20000, 20000);
    for (int c = 0; c < st.number_of_channels; ++c)
      for (std::int64_t i = 0; i < n; ++i) st.at(c, i) = v(rng);
  }
  // Sums both ends inclusive, in double, so a range of thousands of such values cannot overflow.
  double sum(int c, std::int64_t a, std::int64_t b) const {
    double s = 0;
    for (std::int64_t i = a; i <= b; ++i) s += st.at(c, i);
    return s;
  }
  // The sum over a .. b of the squared deviations of channel c from its running mean with
  // half-window h (events before h and after n - h take the nearest full window's mean).
  double squared_deviations(int c, int h, std::int64_t a, std::int64_t b) const {
    const std::int64_t n = st.target_events;
    double s = 0;
    for (std::int64_t t = a; t <= b; ++t) {
      // The window's centre is clamped into h .. n - h. For example, h = 10 and t = 0 gives m =
      // 10, the window 0 .. 19.
      const std::int64_t m = std::clamp<std::int64_t>(t, h, n - h);
      double w = 0;
      for (std::int64_t k = m - h; k < m + h; ++k) w += st.at(c, k);
      // The deviation is in raw units; callers divide by 4096 squared to get g squared.
      const double d = st.at(c, t) - w / (2.0 * h);
      s += d * d;
    }
    return s;
  }
  DataStore st;
};

TEST_F(RangeStatsTest, MatchesDoubleReferenceAndTheLinesInEitherOrder) {
  make(5000);
  RangeStatsInput in;
  // Slider values count from Left_extreme_value, so lines at 100 and 2500 mark events 1100 ..
  // 3500, the a and b below.
  in.Left_extreme_value = 1000;
  in.values_slider_value = 100;
  in.values2_slider_value = 2500;
  in.disp_heading_val = true;
  RangeStats r;
  ASSERT_TRUE(calculate_vedba_sum(st, in, r));
  const std::int64_t a = 1100, b = 3500;
  // The count as a double for the means: 3500 - 1100 + 1 = 2401.
  const double n = b - a + 1;
  EXPECT_EQ(r.count, b - a + 1);
  // Raw channel values are in units of 1/4096, so the sums divide by 4096.
  EXPECT_NEAR(r.vedba_sum_value, sum(CH_VEDBA, a, b) / 4096, 1e-9);
  EXPECT_NEAR(r.mean_odba_sm_tb_Text, sum(CH_ODBA_SMOOTH, a, b) / 4096 / n, 1e-12);
  EXPECT_NEAR(r.mean_accys_tb_Text, sum(CH_ACC_STATIC_Y, a, b) / n / 4096, 1e-12);
  // Variances in g squared, about the running means over the VeDBA window (2 events here).
  EXPECT_NEAR(r.var_accx, squared_deviations(CH_ACC_X, 1, a, b) / n / (4096.0 * 4096.0), 1e-12);
  EXPECT_NEAR(r.var_vedba, squared_deviations(CH_VEDBA, 1, a, b) / n / (4096.0 * 4096.0), 1e-12);
  // lo and hi start beyond any int32 value, so the first pressure sets both; cs and sn add the
  // unit vectors of the headings, stored as degrees times 4096.
  double lo = 1e300, hi = -1e300, cs = 0, sn = 0;
  for (std::int64_t i = a; i <= b; ++i) {
    lo = std::min(lo, double(st.at(CH_PRESSURE, i)));
    hi = std::max(hi, double(st.at(CH_PRESSURE, i)));
    cs += std::cos(st.at(CH_HEADING, i) / 4096.0 * M_PI / 180);
    sn += std::sin(st.at(CH_HEADING, i) / 4096.0 * M_PI / 180);
  }
  EXPECT_DOUBLE_EQ(r.min_pressure_Text, lo / 100000);
  EXPECT_DOUBLE_EQ(r.max_pressure_Text, hi / 100000);
  // The mean resultant length: the length of the average unit heading vector.
  EXPECT_NEAR(r.compass_heading_mean_r_value_text, std::hypot(cs / n, sn / n), 1e-9);
  // The second heading shown is the raw heading at the last event, b.
  EXPECT_DOUBLE_EQ(r.compass_heading_text2, st.at(CH_HEADING, b) / 4096.0);

  RangeStats swapped;
  // Swapping the two lines must give the identical range, so the results are compared exactly.
  std::swap(in.values_slider_value, in.values2_slider_value);
  ASSERT_TRUE(calculate_vedba_sum(st, in, swapped));
  EXPECT_EQ(swapped.vedba_sum_value, r.vedba_sum_value);
  EXPECT_EQ(swapped.var_accz, r.var_accz);
  EXPECT_EQ(swapped.compass_heading_mean_text, r.compass_heading_mean_text);
}

// Lines wholly inside the static window at the split's start kept the statistics of the range
// before, so the overlay showed values of events the lines no longer marked.
TEST_F(RangeStatsTest, StaticWindowShortensTheStartAndARangeInsideItGivesWhatItHolds) {
  make(100);
  RangeStatsInput in;
  in.values_slider_value = 3;
  in.values2_slider_value = 50;
  // With smooth_Range 10 the expected start moves from the line at 3 to event 10, so the count is
  // 50 - 10 + 1 = 41.
  in.smooth_Range = 10;
  RangeStats r;
  ASSERT_TRUE(calculate_vedba_sum(st, in, r));
  EXPECT_EQ(r.first, 10);
  EXPECT_EQ(r.count, 41);
  // Lines at 3 and 5 both lie before event 10, so the range keeps its own start: 3 events from 3.
  in.values2_slider_value = 5;  // wholly inside the static window
  // inside starts as a copy of r, so the expectations below show that the call replaces the
  // earlier results.
  RangeStats inside = r;
  ASSERT_TRUE(calculate_vedba_sum(st, in, inside));
  EXPECT_EQ(inside.first, 3);
  EXPECT_EQ(inside.count, 3);
  EXPECT_DOUBLE_EQ(inside.vedba_sum_value, static_cast<double>(series_range(st.channel(CH_VEDBA), 3, 5).sum) / 4096.0);
  // Event 100 is one past the last event, 99; the call fails and leaves kept as it was.
  in.values2_slider_value = 100;  // beyond the split
  RangeStats kept = inside;
  EXPECT_FALSE(calculate_vedba_sum(st, in, kept));
  EXPECT_EQ(kept.vedba_sum_value, inside.vedba_sum_value);
}

TEST_F(RangeStatsTest, BlockSummariesGiveTheResultsOfAPassOverTheRange) {
  // Five whole blocks and 300 events more, so the last block is partial.
  make(5 * SeriesBlocks::kBlock + 300);
  RangeSums sums;
  sums.build(st, 20);
  ASSERT_TRUE(sums.built_for(st));
  constexpr std::int64_t B = SeriesBlocks::kBlock;
  struct Range {
    std::int64_t a, b;
  };
  // Inside one block, across one boundary, block-aligned, many blocks, the whole split.
  for (const Range c : {Range{3, 900}, Range{1000, 1100}, Range{B, 3 * B - 1}, Range{B - 1, 4 * B},
                        Range{17, 5 * B + 299}, Range{0, 5 * B + 299}, Range{2 * B + 5, 2 * B + 5}}) {
    for (const int ch : {CH_VEDBA, CH_PRESSURE, CH_PITCH}) {
      // The block summaries must give the same sum, absolute sum, minimum and maximum as a direct
      // pass.
      const SeriesRange direct = series_range(st.channel(ch), c.a, c.b), fast = sums.channel(st, ch, c.a, c.b);
      EXPECT_EQ(fast.sum, direct.sum) << c.a << ".." << c.b;
      EXPECT_EQ(fast.abs_sum, direct.abs_sum);
      EXPECT_EQ(fast.min, direct.min);
      EXPECT_EQ(fast.max, direct.max);
    }
    RangeStatsInput in;
    // The lines are set in reverse order, with c.b on the first slider.
    in.values_slider_value = c.b;  // the lines in reverse order
    in.values2_slider_value = c.a;
    in.disp_heading_val = true;
    in.deviation_window = 20;
    RangeStats direct, fast;
    const bool ok = calculate_vedba_sum(st, in, direct);
    // Summaries or not, the call must succeed or fail alike.
    ASSERT_EQ(calculate_vedba_sum(st, in, fast, &sums), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(fast.vedba_sum_value, direct.vedba_sum_value);
    EXPECT_EQ(fast.acc_sm_vect_sum_plus_sum_value, direct.acc_sm_vect_sum_plus_sum_value);
    EXPECT_EQ(fast.mean_acczs_tb_Text, direct.mean_acczs_tb_Text);
    EXPECT_EQ(fast.var_animal_stat, direct.var_animal_stat);
    EXPECT_EQ(fast.var_accy, direct.var_accy);
    EXPECT_EQ(fast.mean_accz_tb_Text, direct.mean_accz_tb_Text);
    EXPECT_EQ(fast.var_vedba, direct.var_vedba);
    // A deviation window of 20 gives the reference half-window 10, taken from the start the call
    // chose; the tolerance is relative to the variance.
    EXPECT_NEAR(direct.var_accy, squared_deviations(CH_ACC_Y, 10, direct.first, c.b) /
                                     static_cast<double>(direct.count) / (4096.0 * 4096.0),
                1e-9 * direct.var_accy);
    EXPECT_EQ(fast.min_pressure_sm_Text, direct.min_pressure_sm_Text);
    EXPECT_EQ(fast.max_pressure_Text, direct.max_pressure_Text);
    // Heading means are compared within a tolerance, unlike the integer-based fields above.
    EXPECT_NEAR(fast.compass_heading_mean_text, direct.compass_heading_mean_text, 1e-9);
    EXPECT_NEAR(fast.compass_heading_sm_mean_r_value_text, direct.compass_heading_sm_mean_r_value_text, 1e-12);
    // The acceleration vector sums are real-valued, so the sum is compared relatively; minimum and
    // maximum must match exactly.
    const RealRange vd = acc_vec_sum_range(st, c.a, c.b), vf = sums.acc_vec_sum(st, c.a, c.b);
    EXPECT_NEAR(vf.sum, vd.sum, 1e-9 * vd.sum);
    EXPECT_EQ(vf.min, vd.min);
    EXPECT_EQ(vf.max, vd.max);
  }
  // Summaries of another split are not used.
  DataStore other;
  // Same length and size but other storage: built_for must reject summaries made for st.
  other.target_events = st.target_events;
  other.graph_data = ZeroedArray<std::int32_t>(st.graph_data.size());
  EXPECT_FALSE(sums.built_for(other));
  sums.clear();
  EXPECT_FALSE(sums.built_for(st));
}

TEST_F(RangeStatsTest, HeadingsAcrossNorthAndAltitudes) {
  make(20);
  // Headings alternate between 10 and 350 degrees across north; their arithmetic mean would be
  // 180, the circular mean is 0.
  for (std::int64_t i = 0; i < 20; ++i) st.at(CH_HEADING, i) = (i % 2 ? 350 : 10) * 4096;
  RangeStatsInput in;
  in.values2_slider_value = 19;
  in.disp_heading_val = true;
  in.disp_press_metres_val = true;  // barometric sensor: altitudes above the ground pressure
  // Every event has the same pressure, so the altitude above it is 0 throughout, maximum included.
  for (std::int64_t i = 0; i < 20; ++i) st.at(CH_PRESSURE, i) = 100000000;
  RangeStats r;
  ASSERT_TRUE(calculate_vedba_sum(st, in, r));
  // Shifting by 180 and taking the remainder maps a mean near 0 or near 360 onto near 0.
  EXPECT_NEAR(std::fmod(r.compass_heading_mean_text + 180, 360) - 180, 0.0, 1e-9);
  // Unit vectors at plus and minus 10 degrees average to (cos 10, 0), so their resultant length is
  // cos 10 degrees.
  EXPECT_NEAR(r.compass_heading_mean_r_value_text, std::cos(10 * M_PI / 180), 1e-9);
  EXPECT_NEAR(r.max_pressure_Text, 0.0, 1e-9);
}

}  // namespace
}  // namespace trevant
