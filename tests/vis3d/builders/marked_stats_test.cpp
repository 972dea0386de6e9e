// Pie statistics, the second smoothing, the depth rate and the undulation on plain vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/parallel.h"
#include "vis3d/builders/marked_stats.h"

namespace trevant {
namespace {

TEST(PieStatistics, CountsEqualStdCountPerValueAndOtherValuesAreIgnored) {
  std::mt19937 rng(1);
  std::vector<std::int32_t> marked(10007);
  for (auto& m : marked) m = static_cast<std::int32_t>(rng() % 16) - 3;  // -3 ... 12: clusters and negatives too
  const PieLists p = pie_statistics(marked, 1000, 6001);
  for (int m = 0; m < kPieValues; ++m) {
    EXPECT_EQ(p.piet[m], std::count(marked.begin(), marked.end(), m)) << m;
    EXPECT_EQ(p.pie[m], std::count(marked.begin() + 1000, marked.begin() + 6001, m)) << m;
    EXPECT_FLOAT_EQ(p.pie_f[m], static_cast<float>(p.pie[m] / 5001.0));
    EXPECT_EQ(p.pie_i[m], static_cast<std::int32_t>(p.pie[m] / 5001.0 * 10000));
  }
  for (int m = 1; m < kPieValues; ++m) EXPECT_EQ(p.pie_start[m], p.pie_start[m - 1] + p.pie_i[m - 1]);
}

TEST(PieStatistics, AnUnmarkedViewIsAllValueZeroAndAnEmptyViewDividesByOne) {
  const std::vector<std::int32_t> none(50, 0);
  const PieLists p = pie_statistics(none, 10, 30);
  EXPECT_EQ(p.pie[0], 20);
  EXPECT_EQ(p.pie_i[0], 10000);
  EXPECT_EQ(p.pie_start[0], 0);
  for (int m = 1; m < kPieValues; ++m) EXPECT_EQ(p.pie_start[m], 10000);
  const PieLists e = pie_statistics(none, 30, 30);
  for (int m = 0; m < kPieValues; ++m) EXPECT_EQ(e.pie_f[m], 0.0f);
  EXPECT_EQ(e.piet_i[0], 10000);
}

TEST(SecondSmoothing, TheSlidingMeanEqualsTheResummedFormAtWindowsFiveTwentyAndTwoHundred) {
  std::mt19937 rng(2);
  std::vector<std::int32_t> x(3000);
  for (auto& v : x) v = static_cast<std::int32_t>(rng() % 200001) - 100000;
  for (int w : {5, 20, 200, 201}) {
    std::vector<double> fast(x.size(), -1), slow(x.size(), -1);
    centred_mean(x, 4096.0, w, fast);
    centred_mean_resummed(x, 4096.0, w, slow);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(fast[i], slow[i]) << "window " << w << " event " << i;
  }
}

// The vector form adds four steps at a time and ends with single steps: every tail length, both
// parities of the window and values at the ends of the int32 range (differences beyond int32,
// negative sums) give the bits of the one-step form, and both equal the re-summed form.
TEST(SecondSmoothing, TheFourEventAndOneEventFormsGiveTheSameBitsAtEveryTailAndAtTheInt32Extremes) {
  std::mt19937 rng(5);
  auto extreme = [&] {
    const std::uint32_t r = rng();
    if (r % 4 == 0) return std::numeric_limits<std::int32_t>::min();
    if (r % 4 == 1) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rng());
  };
  for (int w : {5, 6, 20, 200, 201}) {
    for (std::size_t n = static_cast<std::size_t>(w); n <= static_cast<std::size_t>(w) + 13; ++n) {
      for (std::size_t len : {n, n + 3000}) {
        std::vector<std::int32_t> x(len);
        for (auto& v : x) v = extreme();
        std::vector<double> fast(len, -1), step(len, -2), slow(len, -3);
        centred_mean(x, 4096.0, w, fast);
        centred_mean(x, 4096.0, w, step, SlidingForm::one_per_step);
        centred_mean_resummed(x, 4096.0, w, slow);
        ASSERT_TRUE(std::memcmp(fast.data(), step.data(), len * sizeof(double)) == 0) << "window " << w << ", " << len;
        for (std::size_t i = 0; i < len; ++i) ASSERT_DOUBLE_EQ(fast[i], slow[i]) << "window " << w << " event " << i;
      }
    }
  }
}

// The events are cut into parts smoothed on several threads, each from its own window sum:
// every number of threads gives the same bits as one, across the parts' edges.
TEST(SecondSmoothing, PartsOnSeveralThreadsGiveTheSameBitsAsOne) {
  std::mt19937 rng(7);
  // Long enough for parts of 2^18 events: one thread cuts it in four, more threads in five.
  std::vector<std::int32_t> x(1500000);
  for (auto& v : x) v = static_cast<std::int32_t>(rng() % 200001) - 100000;
  for (int w : {5, 200, 201}) {
    platform::set_max_worker_threads(1);
    std::vector<double> one(x.size(), -1);
    centred_mean(x, 4096.0, w, one);
    for (int threads : {2, 3, 0}) {
      platform::set_max_worker_threads(threads);
      std::vector<double> many(x.size(), -1);
      centred_mean(x, 4096.0, w, many);
      EXPECT_TRUE(std::memcmp(one.data(), many.data(), one.size() * sizeof(double)) == 0)
          << "window " << w << ", " << threads << " threads";
    }
  }
  platform::set_max_worker_threads(0);
}

TEST(SecondSmoothing, TheFirstAndLastSmoothedEventsFollowTheWindow) {
  const std::int64_t n = 100;
  std::vector<std::int32_t> x(n, 4096);
  struct Case {
    int w;
    std::int64_t first, last;
  };
  for (const Case& c : {Case{5, 2, n - 3}, Case{20, 11, n - 11}}) {
    std::vector<double> out(n);
    centred_mean(x, 4096.0, c.w, out);
    EXPECT_EQ(out[c.first - 1], 0.0) << c.w;
    EXPECT_EQ(out[c.first], 1.0) << c.w;
    EXPECT_EQ(out[c.last], 1.0) << c.w;
    EXPECT_EQ(out[c.last + 1], 0.0) << c.w;
  }
  // A window longer than the split leaves everything 0.
  std::vector<double> out(n, 5);
  centred_mean(x, 4096.0, 500, out);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0.0), n);
}

TEST(DepthRate, APressureRampAtPitchNinetyIsConstantAndZeroPitchGivesZero) {
  const std::int64_t n = 200;
  std::vector<std::int32_t> pressure(n);
  for (std::int64_t i = 0; i < n; ++i) pressure[i] = static_cast<std::int32_t>(1000 * i);  // 0.103 m per event
  std::vector<double> pitch(n, 90.0);
  for (int d : {2, 5, 8}) {
    std::vector<double> rate(n);
    depth_rate(pressure, pitch, d, 25, rate);
    const int h = d / 2;
    const double want = (d % 2 ? 2 * h : d - 1) * 0.103 * 25 / d;
    const std::int64_t first = d % 2 ? h + 1 : h, last = d % 2 ? n - h - 1 : n - h;
    for (std::int64_t i = first; i <= std::min(last, n - 1); ++i) EXPECT_NEAR(rate[i], want, 1e-9) << d << " " << i;
    EXPECT_EQ(rate[first - 1], 0.0);
  }
  // Flat body: the rate is 0, not infinite.
  std::vector<double> flat(n, 0.0), rate(n, 7);
  depth_rate(pressure, flat, 5, 25, rate);
  EXPECT_EQ(std::count(rate.begin(), rate.end(), 0.0), n);
}

TEST(Undulation, SpansExactlyPointEightToOneAndRepeatsWithTheSameGenerator) {
  std::vector<double> a(5000), b(5000);
  undulation(default_random_source, a);
  undulation(default_random_source, b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(*std::min_element(a.begin(), a.end()), 0.8);
  EXPECT_EQ(*std::max_element(a.begin(), a.end()), 1.0);
  // The generator is injected and seeded with 3 at each call.
  std::vector<unsigned> seeds;
  RandomSourceMaker fixed = [&seeds](unsigned seed) {
    seeds.push_back(seed);
    return RandomSource([] { return 99u; });  // every amplitude 1
  };
  std::vector<double> c(360);
  undulation(fixed, c);
  EXPECT_EQ(seeds, (std::vector<unsigned>{3}));
  EXPECT_EQ(c[0], 0.8);  // sin 0 = 0 everywhere at event 0
}

}  // namespace
}  // namespace trevant
