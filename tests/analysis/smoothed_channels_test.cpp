// The smaller derived channels on plain vectors: altitude, step changes, medians (sorted window
// against a sort per window), window means, variance and PPAM against double-precision references,
// and the events-per-second histogram.
#include "analysis/smoothed_channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace trevant {
namespace {

std::vector<std::int32_t> random_ints(std::size_t n, std::int32_t lo, std::int32_t hi, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::int32_t> u(lo, hi);
  std::vector<std::int32_t> v(n);
  for (auto& x : v) x = u(rng);
  return v;
}

TEST(Altitude, GroundPressureOf1000AndSmoothedPressureOf900GivesTheWorkedAltitude) {
  EXPECT_EQ(altitude_cm(900 * 100000, 1000.0), 87994);
  EXPECT_EQ(altitude_cm(1000 * 100000, 1000.0), 0);
  EXPECT_EQ(altitude_cm(0, 1000.0), 0);
  EXPECT_EQ(altitude_cm(-5, 1000.0), 0);
}

TEST(Altitude, GroundPressureParsesAsADecimalWithA1000Fallback) {
  // A whole-number parse made "1013.25" fall to p0 = 1, an altitude of about -40 km at sea level.
  EXPECT_DOUBLE_EQ(ground_pressure_hbar("1013.25"), 1013.25);
  EXPECT_DOUBLE_EQ(ground_pressure_hbar("1000"), 1000.0);
  for (const char* bad : {"", "abc", "0", "-3", "nan"}) EXPECT_DOUBLE_EQ(ground_pressure_hbar(bad), 1000.0) << bad;
}

TEST(StepChange, WritesTheChangeOverDAndLeavesTheLastDEvents) {
  const std::vector<std::int32_t> in = {1, 4, 9, 16, 25, 36};
  std::vector<std::int32_t> out(in.size(), -7);
  step_change(in, 2, out);
  EXPECT_EQ(out, (std::vector<std::int32_t>{8, 12, 16, 20, -7, -7}));
}

TEST(StepChange, StepOutsideOneToNMinusOneIsHeld) {
  // A step of 0 or below once wrote into the row of the next channel.
  EXPECT_EQ(pressure_step(0, 100), 1);
  EXPECT_EQ(pressure_step(-40, 100), 1);
  EXPECT_EQ(pressure_step(std::nullopt, 100), 1);
  EXPECT_EQ(pressure_step(500, 100), 99);
  EXPECT_EQ(pressure_step(40, 100), 40);
  std::vector<std::int32_t> in = {1, 2}, out = {5, 5};
  step_change(in, 0, out);
  step_change(in, 2, out);
  EXPECT_EQ(out, (std::vector<std::int32_t>{5, 5}));
  // Differences beyond the int32 range are held to it.
  in = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  step_change(in, 1, out);
  EXPECT_EQ(out[0], std::numeric_limits<std::int32_t>::max());
}

TEST(PressureRange, LeavesOutTheLastEvent) {
  const std::vector<std::int32_t> in = {5, 3, 11, 100};
  const PressureRange r = pressure_range(in);
  EXPECT_EQ(r.min, 3);
  EXPECT_EQ(r.max, 11);
  EXPECT_EQ(r.centre, 7);
}

TEST(MedianWindow, IsOddAndHeldTo3To199) {
  EXPECT_EQ(median_window(8), 9);
  EXPECT_EQ(median_window(7), 7);
  EXPECT_EQ(median_window(std::nullopt), 7);
  // A window of 0 or below once asked for a negative allocation.
  EXPECT_EQ(median_window(0), 3);
  EXPECT_EQ(median_window(-10), 3);
  EXPECT_EQ(median_window(1), 3);
  EXPECT_EQ(median_window(1000), 199);
  EXPECT_EQ(median_window(200), 199);
}

TEST(RunningMedian, MedianOfTheWorkedWindow) {
  const std::vector<std::int32_t> in = {5, 1, 9, 3, 7};
  std::vector<std::int32_t> out(5, -1);
  running_median(in, 5, out);
  EXPECT_EQ(out, (std::vector<std::int32_t>{0, 0, 5, 0, 0}));
}

TEST(RunningMedian, SortedWindowEqualsASortPerWindow) {
  for (int w : {3, 7, 51, 199}) {
    for (auto [lo, hi] : {std::pair{-50, 50}, std::pair{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}}) {
      SCOPED_TRACE(w);
      const auto in = random_ints(200000 + 17, lo, hi, static_cast<unsigned>(w));
      std::vector<std::int32_t> fast(in.size(), -1), naive(in.size(), -2);
      running_median(in, w, fast, MedianForm::SortedWindow);
      running_median(in, w, naive, MedianForm::NaiveSort);
      ASSERT_EQ(fast, naive);
    }
  }
}

TEST(RunningMedian, ShortChannelsAndEvenWindows) {
  std::vector<std::int32_t> in = {4, 2}, out = {9, 9};
  running_median(in, 7, out);
  EXPECT_EQ(out, (std::vector<std::int32_t>{0, 0}));
  in = {1, 8, 3, 6};
  out.assign(4, 9);
  running_median(in, 2, out);  // made 3
  EXPECT_EQ(out, (std::vector<std::int32_t>{0, 3, 6, 0}));
}

TEST(AnalogueSmoothing, WindowHeldTo2To200AndSumsIn64Bits) {
  // Window sums of large values once wrapped in 32 bits; a window of 1 divided by 0.
  std::vector<std::int32_t> in(500, 2000000000);
  std::vector<std::int32_t> out(500, -1);
  analogue_smoothing(in, 20, out);
  EXPECT_EQ(out[10], 2000000000);
  EXPECT_EQ(out[9], 0);
  EXPECT_EQ(out[490], 0);
  analogue_smoothing(in, 1, out);  // held to 2
  EXPECT_EQ(out[1], 2000000000);
  EXPECT_EQ(out[0], 0);
  analogue_smoothing(in, 100000, out);  // held to 200
  EXPECT_EQ(out[100], 2000000000);
  EXPECT_EQ(out[99], 0);
}

TEST(AnalogueSmoothing, AgreesWithADoubleReference) {
  const auto in = random_ints(5000, -100000, 100000, 3);
  std::vector<std::int32_t> out(in.size());
  const int w = 37, h = 18;
  analogue_smoothing(in, w, out);
  for (std::int64_t t = h; t < 5000 - h; ++t) {
    double s = 0;
    for (std::int64_t k = t - h; k < t + h; ++k) s += in[k];
    EXPECT_NEAR(out[t], std::trunc(s / (2.0 * h)), 1.0) << t;
  }
}

TEST(ClosedWindowMean, AWindowOf10Averages11Events) {
  std::vector<std::int32_t> in(30, 0);
  in[15] = 11 * 7;
  std::vector<std::int32_t> out(30, -1);
  closed_window_mean(in, 10, out);
  for (int t = 5; t < 25; ++t) EXPECT_EQ(out[t], (t >= 10 && t <= 20) ? 7 : 0) << t;
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[25], 0);
}

TEST(Variance, ExactAndDoubleFormsAgreeWithATwoPassReference) {
  const std::size_t n = 20000;
  const auto x = random_ints(n, 99000000, 101000000, 5);  // pressure near 1000 hbar
  for (std::int64_t w : {2, 7, 100, 999}) {
    SCOPED_TRACE(w);
    std::vector<std::int32_t> exact(n, -1), dbl(n, -1);
    running_variance_int(x, 100000.0, w, exact);
    std::vector<double> v(n);
    for (std::size_t t = 0; t < n; ++t) v[t] = x[t] / 100000.0;
    running_variance(v, w, dbl);
    const std::int64_t h = w / 2;
    for (std::int64_t t = 0; t < static_cast<std::int64_t>(n); ++t) {
      if (t < h || t >= static_cast<std::int64_t>(n) - h) {
        ASSERT_EQ(exact[t], 0);
        ASSERT_EQ(dbl[t], 0);
        continue;
      }
      double m = 0;
      for (std::int64_t k = t - h; k < t + h; ++k) m += v[k];
      m /= 2.0 * h;
      double s = 0;
      for (std::int64_t k = t - h; k < t + h; ++k) s += (v[k] - m) * (v[k] - m);
      const double ref = std::trunc(s / (2.0 * h) * 4096.0);
      ASSERT_NEAR(exact[t], ref, 1.0) << t;
      ASSERT_NEAR(dbl[t], ref, 1.0) << t;
    }
  }
}

TEST(Variance, WindowHeldTo2ToN) {
  // A window of 0 divided by zero; one longer than the channel read before the row.
  const std::vector<std::int32_t> x = {0, 4096, 0, 4096};
  std::vector<std::int32_t> out(4, -1);
  running_variance_int(x, 4096.0, 0, out);
  EXPECT_EQ(out, (std::vector<std::int32_t>{0, 1024, 1024, 0}));
  running_variance_int(x, 4096.0, 50, out);  // held to 4: the whole channel is one window, h = 2
  EXPECT_EQ(out, (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST(Ppam, AllCoefficientsZeroGivesTheSmoothedVedba) {
  const auto vs = random_ints(1000, 0, 40000, 9);
  std::vector<double> x(1000, 5.0);
  x[3] = -100;  // below the minimum: the fixed value
  std::vector<std::int32_t> out(1000);
  PpamSettings s;
  s.below = 0.5;
  ppam(vs, x, s, out);
  for (std::size_t t = 0; t < 1000; ++t) {
    if (t == 3) EXPECT_EQ(out[t], vs[t] - 2048);
    else EXPECT_EQ(out[t], vs[t]);
  }
}

TEST(Ppam, CubicAgreesWithADoubleReferenceAndSaturates) {
  const auto vs = random_ints(1000, 0, 40000, 10);
  std::vector<double> x(1000);
  for (std::size_t t = 0; t < 1000; ++t) x[t] = -2.0 + 4.0 * static_cast<double>(t) / 1000.0;
  PpamSettings s{.minimum = -1.5, .below = 0.1, .a = 0.3, .b = -0.2, .c = 0.7, .d = 0.05, .invert = true};
  std::vector<std::int32_t> out(1000);
  ppam(vs, x, s, out);
  for (std::size_t t = 0; t < 1000; ++t) {
    const double v = -x[t];
    const double f = v >= -1.5 ? 0.3 * v * v * v - 0.2 * v * v + 0.7 * v + 0.05 : 0.1;
    EXPECT_NEAR(out[t], std::trunc((vs[t] / 4096.0 - f) * 4096.0), 1.0);
  }
  // x 4096 once wrapped past the int32 range.
  s = PpamSettings{};
  s.d = -1e9;
  ppam(vs, x, s, out);
  EXPECT_EQ(out[0], std::numeric_limits<std::int32_t>::max());
}

TEST(SecondsHistogram, CountsFinishedRunsBelow100) {
  // Runs: 3 x 0, 2 x 1, 3 x 2, then 1 x 3 in progress (not counted).
  const std::vector<std::int32_t> sec = {0, 0, 0, 1, 1, 2, 2, 2, 3};
  auto bins = seconds_histogram(sec, 0, 9);
  EXPECT_EQ(bins[3], 2);
  EXPECT_EQ(bins[2], 1);
  EXPECT_EQ(bins[1], 0);
  EXPECT_EQ(fullest_bin(bins), 3);
  bins = seconds_histogram(sec, 3, 8);  // between the lines: 1,1,2,2,2 -> one finished run of 2
  EXPECT_EQ(bins[2], 1);
  EXPECT_EQ(bins[3], 0);
  EXPECT_EQ(fullest_bin(std::array<std::int32_t, 100>{}), 0);
}

}  // namespace
}  // namespace trevant
