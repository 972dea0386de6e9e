// Differential rows and turning points on plain vectors: the spans of odd and even ranges, the
// event step, heading wrap, smoothing against the re-summing reference, and the turning-point
// cases.
#include "analysis/differentials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace trevant {
namespace {

// With squares every span gives a distinct difference that is exact in doubles: x[5] - x[1] is 24
// and x[8] - x[4] is 48.
std::vector<double> squares(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i * i);
  return x;
}

TEST(SourceTables, HaveTheirSizesAndKnownRows) {
  ASSERT_EQ(differential_sources().size(), 61u);
  ASSERT_EQ(ppam_sources().size(), 65u);
  ASSERT_EQ(variance_sources().size(), 52u);
  EXPECT_EQ(variance_combo_items().size(), 55u);
  EXPECT_STREQ(differential_sources()[23].name, "Pressure");
  EXPECT_EQ(differential_sources()[23].code, 7);
  EXPECT_EQ(differential_sources()[23].divisor, 100000);
  EXPECT_EQ(differential_sources()[42].code, 133);
  EXPECT_EQ(differential_sources()[60].code, 168);
  EXPECT_EQ(ppam_sources()[58].code, 162);
  EXPECT_EQ(ppam_sources()[22].divisor, 100);
  EXPECT_EQ(variance_sources()[22].divisor, 4096);
  EXPECT_STREQ(variance_sources()[1].name, "Accel vectorial sum smoothed");
}

TEST(DifferentialRow, OddAndEvenRangesSpanRMinusOneEvents) {
  struct Case {
    int range, move_on;
    std::int64_t first;                  // first event written
    std::int64_t back, ahead;            // e1 = t - back, e2 = t + ahead
  };
  // Range 5 reaches back 2 and ahead 2, and range 4 back 2 and ahead 1, so each spans range - 1
  // events. Range 1 spans none and writes 0 everywhere. Range 5 starts writing at event 3, not 2.
  const Case cases[] = {{5, 1, 3, 2, 2}, {4, 1, 2, 2, 1}, {1, 1, 1, 0, 0}, {2, 1, 1, 1, 0}};
  const std::size_t n = 30;
  const auto x = squares(n);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // The -1 fill means events outside the span must be written as 0, not left as they were.
    std::vector<double> out(n, -1);
    differential_row(x, {.range = c.range, .move_on = c.move_on}, out);
    for (std::int64_t t = 0; t < static_cast<std::int64_t>(n); ++t) {
      const bool inside = t >= c.first && t + c.ahead < static_cast<std::int64_t>(n);
      const double want = inside ? x[t + c.ahead] - x[t - c.back] : 0.0;
      EXPECT_EQ(out[t], want) << t;
    }
  }
}

TEST(DifferentialRow, EventStepHoldsEachValueOverTheStep) {
  const auto x = squares(20);
  std::vector<double> out(20);
  differential_row(x, {.range = 5, .move_on = 3}, out);
  // With a step of 3 the value is taken at event 3 (x[5] - x[1] = 24) and held through event 5.
  // Event 6 takes the next value, x[8] - x[4] = 48. Event 2 lies before the span and is 0.
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], x[5] - x[1]);
  EXPECT_EQ(out[4], x[5] - x[1]);
  EXPECT_EQ(out[5], x[5] - x[1]);
  EXPECT_EQ(out[6], x[8] - x[4]);
}

TEST(DifferentialRow, RangeAndStepBelowOneAreHeld) {
  // A step of 0 never advanced and hung the program.
  const auto x = squares(20);
  std::vector<double> a(20), b(20);
  differential_row(x, {.range = 0, .move_on = 0}, a);
  differential_row(x, {.range = 1, .move_on = 1}, b);
  EXPECT_EQ(a, b);
}

TEST(DifferentialRow, HeadingStepWrapsAndAbsoluteTakesTheMagnitude) {
  std::vector<double> x = {350, 350, 10, 10, 10};
  std::vector<double> out(5);
  differential_row(x, {.range = 2, .move_on = 1, .wrap_degrees = true}, out);
  // With range 2, event 2 is x[2] - x[1] = 10 - 350 = -340, which wraps to 20. The reversed series
  // gives 340, which wraps to -20, and absolute turns that into 20.
  EXPECT_EQ(out[2], 20);
  x = {10, 10, 350, 350, 350};
  differential_row(x, {.range = 2, .move_on = 1, .wrap_degrees = true, .absolute = true}, out);
  EXPECT_EQ(out[2], 20);
}

TEST(DifferentialRow, SmoothingEqualsTheResummingReferenceWithin1e9OfTheLargest) {
  const std::size_t n = 300000;
  std::mt19937 rng(4);
  std::normal_distribution<double> g(0, 1000);
  std::vector<double> x(n);
  for (auto& v : x) v = g(rng) + 1e6;
  std::vector<double> row(n), ref, work(n);
  differential_row(x, {.range = 7, .move_on = 1}, row);
  ref = row;
  double largest = 0;
  // The tolerance is 1e-9 of the largest absolute row value, measured before either copy is
  // smoothed.
  for (double v : row) largest = std::max(largest, std::fabs(v));
  smooth_differential_row(row, 300, work);
  // The final true selects the re-summing reference. Both calls smooth identical copies and reuse
  // one work buffer.
  smooth_differential_row(ref, 300, work, true);
  for (std::size_t t = 0; t < n; ++t) ASSERT_NEAR(row[t], ref[t], 1e-9 * largest) << t;
  // A window of 300 leaves the first 150 events at 0, and also every event from n - 150 on; event
  // 150 is the first one written.
  EXPECT_EQ(row[149], 0);
  EXPECT_NE(row[150], 0);
  EXPECT_EQ(row[n - 150], 0);
  // A window of 1 changes nothing.
  const auto before = row;
  smooth_differential_row(row, 1, work);
  EXPECT_EQ(row, before);
}

// A fall from 0.5 to -0.5 at event 5 of 12, then a rise back at 9.
std::vector<double> fall_and_rise() { return {0.5, 0.5, 0.5, 0.5, 0.5, -0.5, -0.5, -0.5, -0.5, 1, 1, 1}; }

TEST(TurningPoints, PositiveOnlyMarksTheFirstNegativeEvent) {
  const auto d = fall_and_rise();
  std::vector<std::int32_t> marks(d.size());
  TurningPointSettings s;
  s.positive = true;
  s.broaden = 1;
  // Events 0 to 11 inclusive cover the whole vector. max_abs is the final 1.0 and the threshold a
  // tenth of it. With broaden 1, only event 5, the first negative one, is marked.
  const auto r = find_turning_points(d, 0, 11, s, marks);
  EXPECT_DOUBLE_EQ(r.max_abs, 1.0);
  EXPECT_DOUBLE_EQ(r.threshold, 0.1);
  EXPECT_EQ(marks[5], 2);
  for (std::size_t t = 0; t < d.size(); ++t) {
    if (t != 5) {
      EXPECT_EQ(marks[t], 0) << t;
    }
  }
}

TEST(TurningPoints, NegativeOnlyDropsTheMarkLeftAtTheLastPositiveEvent) {
  const auto d = fall_and_rise();
  std::vector<std::int32_t> marks(d.size());
  TurningPointSettings s;
  s.negative = true;
  find_turning_points(d, 0, 11, s, marks);
  // The fall stores 2 at event 4, which is removed; the rise marks its first positive event.
  EXPECT_EQ(marks[4], 0);
  EXPECT_EQ(marks[9], -2);
}

TEST(TurningPoints, BroadeningSpreadsOnesAroundTheMark) {
  const auto d = fall_and_rise();
  std::vector<std::int32_t> marks(d.size());
  TurningPointSettings s;
  s.positive = true;
  s.negative = true;
  s.broaden = 3;
  // Broaden 3 puts 1 on each side of a positive mark of 2 and -1 on each side of a negative mark
  // of -2.
  find_turning_points(d, 0, 11, s, marks);
  EXPECT_EQ(marks[4], 1);
  EXPECT_EQ(marks[5], 2);
  EXPECT_EQ(marks[6], 1);
  EXPECT_EQ(marks[8], -1);
  EXPECT_EQ(marks[9], -2);
  EXPECT_EQ(marks[10], -1);
}

TEST(TurningPoints, GapHistogramAndRates) {
  // A square wave: sign changes every 10 events, then every 20.
  std::vector<double> d;
  // The sign changes at events 10, 20, 30, 40, 50 and 60, then at 80, 100 and 120. That gives five
  // gaps of 10 and three of 20.
  for (int k = 0; k < 6; ++k) d.insert(d.end(), 10, k % 2 ? -1.0 : 1.0);
  for (int k = 0; k < 4; ++k) d.insert(d.end(), 20, k % 2 ? -1.0 : 1.0);
  std::vector<std::int32_t> marks(d.size());
  TurningPointSettings s{.deviation_percent = 10, .width = 1000, .broaden = 1, .positive = true, .negative = true,
                         .bins = 11, .frequency = 100};
  const auto r = find_turning_points(d, 0, static_cast<std::int64_t>(d.size()) - 1, s, marks);
  EXPECT_EQ(r.min_gap, 10);
  EXPECT_EQ(r.max_gap, 20);
  EXPECT_EQ(r.hist[0], 5);   // five gaps of 10
  EXPECT_EQ(r.hist[10], 3);  // three gaps of 20
  EXPECT_EQ(r.peak_at, 0);
  // With 11 bins from gap 10 to gap 20, each bin is one event wide. Rates are frequency over gap:
  // 100/10 = 10 and 100/20 = 5. The mean is then 65/8 = 8.125, and the deviation divides by the
  // count of 8.
  const double want = (5 * 10.0 + 3 * 5.0) / 8.0;
  EXPECT_NEAR(r.mean, want, 1e-12);
  EXPECT_NEAR(r.stddev, std::sqrt((5 * (10 - want) * (10 - want) + 3 * (5 - want) * (5 - want)) / 8.0), 1e-12);
}

TEST(TurningPoints, EqualGapsLeaveTheHistogramEmpty) {
  std::vector<double> d;
  for (int k = 0; k < 6; ++k) d.insert(d.end(), 10, k % 2 ? -1.0 : 1.0);
  std::vector<std::int32_t> marks(d.size());
  TurningPointSettings s{.width = 1000, .positive = true, .negative = true};
  const auto r = find_turning_points(d, 0, 59, s, marks);
  EXPECT_EQ(r.min_gap, r.max_gap);
  // Every gap is 10, so the smallest and largest gaps agree and nothing is binned; the test
  // expects 1000 zero entries.
  EXPECT_EQ(std::count(r.hist.begin(), r.hist.end(), 0), 1000);
}

}  // namespace
}  // namespace trevant
