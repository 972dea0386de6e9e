// The statistics of a bookmark's run of values against plain definitions, and the predominant
// frequency of a known oscillation.
#include "export/multisession_stats.h"

#include "analysis/spectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace trevant {
namespace {

TEST(RunStats, MatchesThePlainDefinitions) {
  const std::vector<std::vector<double>> cases{
      {5.0},
      {3, 1, 2},
      {4, 4, 1, 9},
      {1013.25, 1013.26, 1013.24, 1013.25, 1013.27},  // far from 0: the variance stays exact
      {-2, 7, -2, 7, 0, 3},
  };
  std::vector<double> scratch;
  for (const auto& v : cases) {
    const RunStats r = run_stats(v, scratch);
    const double n = static_cast<double>(v.size());
    double sum = 0;
    for (double x : v) sum += x;
    const double mean = sum / n;
    double ss = 0;
    for (double x : v) ss += (x - mean) * (x - mean);
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    const double median = v.size() % 2 ? s[v.size() / 2] : (s[v.size() / 2 - 1] + s[v.size() / 2]) / 2;
    EXPECT_DOUBLE_EQ(r.sum, sum);
    EXPECT_DOUBLE_EQ(r.mean, mean);
    EXPECT_DOUBLE_EQ(r.median, median);
    EXPECT_NEAR(r.variance, v.size() > 1 ? ss / (n - 1) : 0.0, 1e-9);
    EXPECT_EQ(r.max_at, std::max_element(v.begin(), v.end()) - v.begin());
    EXPECT_EQ(r.min_at, std::min_element(v.begin(), v.end()) - v.begin());
    EXPECT_EQ(r.max, v[static_cast<std::size_t>(r.max_at)]);
    EXPECT_EQ(r.min, v[static_cast<std::size_t>(r.min_at)]);
  }
  EXPECT_EQ(run_stats({}, scratch).sum, 0.0);
}

TEST(PredominantFrequency, FindsTheOscillationOfARun) {
  // 2.5 Hz at 40 Hz for 8 s on an offset, and a weaker 9 Hz ripple.
  std::vector<double> v;
  for (int i = 0; i < 320; ++i) {
    const double t = i / 40.0;
    v.push_back(1.0 + std::sin(2 * std::numbers::pi * 2.5 * t) + 0.3 * std::sin(2 * std::numbers::pi * 9 * t));
  }
  FftPlans plans;
  EXPECT_NEAR(predominant_frequency(v, 40, plans), 2.5, 1e-9);
  EXPECT_EQ(predominant_frequency(std::vector<double>(100, 3.0), 40, plans), 0.0);
  EXPECT_EQ(predominant_frequency(std::vector<double>{1, 2}, 40, plans), 0.0);
}

}  // namespace
}  // namespace trevant
