// The running mean and its window sums: the window as defined (with the events left 0 at each
// end), windows held to their smallest valid value, and the sliding sums against the re-summing
// reference.
#include "analysis/running_mean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace trevant {
namespace {

TEST(RunningMean, AveragesTheHalfWindowEitherSideAndLeavesTheEndsZero) {
  struct Case {
    int window;
    int half;  // h: events left 0 at each end; the mean at t covers t - h .. t + h - 1
  };
  const Case cases[] = {{7, 3}, {8, 4}, {2, 1}, {3, 1}, {1, 1}, {0, 1}, {-5, 1}};
  const std::int64_t n = 40;
  std::vector<std::int32_t> in(n), out(n, -1);
  for (std::int64_t i = 0; i < n; ++i) in[i] = static_cast<std::int32_t>(i * i * (i % 2 ? -1 : 1) * 37);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    running_mean_integer(in, c.window, WindowSums::Sliding, out);
    for (std::int64_t t = 0; t < n; ++t) {
      if (t < c.half || t >= n - c.half) {
        EXPECT_EQ(out[t], 0) << t;
        continue;
      }
      std::int64_t sum = 0;
      for (std::int64_t k = t - c.half; k < t + c.half; ++k) sum += in[k];
      EXPECT_EQ(out[t], sum / (2 * c.half)) << t;
    }
  }
  // A window longer than the channel leaves it 0.
  running_mean_integer(in, 80, WindowSums::Sliding, out);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), n);
}

// The sliding single-precision sum rounds the exact sum once; the literal form adds value by
// value in single precision. They are equal while every partial sum stays below 2^24; beyond it
// the literal sum carries the rounding of each addition: |literal - exact| <= (m - 1) u sum|x|
// for m values (u = 2^-24), and the sliding sum is within u |exact| of the exact sum.
TEST(RunningMean, SingleFormSlidingSumsAgreeWithValueByValueSumsWithinTheRoundingBound) {
  const std::int64_t n = 200000;
  std::mt19937 rng(7);
  // Mostly one sign (a tag held still on its side gives the like), so long windows pass 2^24.
  std::uniform_int_distribution<std::int32_t> acc(-4 * 4096, 16 * 4096);
  std::vector<std::int32_t> in(n);
  for (auto& v : in) v = acc(rng);
  std::vector<float> sliding(n), literal(n);
  std::vector<std::int64_t> exact(n);
  const double u = std::ldexp(1.0, -24);
  for (const int w : {80, 250, 1000}) {
    SCOPED_TRACE(w);
    const int h = half_window(w);
    window_sums_single(in, h, WindowSums::Sliding, sliding);
    window_sums_single(in, h, WindowSums::ResummedSingle, literal);
    window_sums_exact(in, h, WindowSums::Resummed, exact);
    const bool exact_partials = 2.0 * h * 16 * 4096 < std::ldexp(1.0, 24);  // |x| <= 16 g
    std::int64_t abs_sum = 0;
    for (std::int64_t k = 0; k < 2 * h; ++k) abs_sum += std::abs(in[k]);
    int differing = 0;
    for (std::int64_t t = h; t < n - h; ++t) {
      if (t > h) abs_sum += std::abs(in[t + h - 1]) - std::abs(in[t - h - 1]);
      const double e = static_cast<double>(exact[t]);
      ASSERT_LE(std::fabs(sliding[t] - e), u * std::fabs(e)) << t;
      ASSERT_LE(std::fabs(literal[t] - e), 1.001 * (2 * h - 1) * u * static_cast<double>(abs_sum)) << t;
      if (exact_partials) {
        ASSERT_EQ(sliding[t], literal[t]) << t;
      }
      differing += sliding[t] != literal[t];
    }
    if (!exact_partials) {
      EXPECT_GT(differing, 0);  // the bound is needed here
    }
  }
}

}  // namespace
}  // namespace trevant
