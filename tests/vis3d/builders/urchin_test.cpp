// The urchin's kernels on small splits: the directions against the facet count, the histograms of
// two ranges with overlapping cones and range scaling, the export text, the turn of a range
// against an OpenCV rotation, the low-angle and single-direction marks, the loop lengths and the
// distance-selection vector worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <vector>

#include "split_fixture.h"
#include "vis3d/builders/urchin.h"
#include "vis3d/model/lifecycle.h"

namespace trevant {
namespace {

using test::Split;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

TEST(UrchinDirections, StartAtThePoleAreUnitVectorsAndMatchTheFacetCount) {
  for (const float degrees : {90.0f, 45.0f, 22.5f, 10.0f, 5.0f, 200.0f}) {
    const auto dirs = gsphere_directions(degrees);
    ASSERT_FALSE(dirs.empty()) << degrees;
    EXPECT_EQ(static_cast<int>(dirs.size()), gsphere_points(degrees)) << degrees;
    EXPECT_DOUBLE_EQ(dirs[0][0], 0.0);
    EXPECT_DOUBLE_EQ(dirs[0][1], 1.0);
    EXPECT_DOUBLE_EQ(dirs[0][2], 0.0);
    for (const auto& d : dirs) EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0, 1e-9);
  }
  // Finer spacing, more directions; no angle, none.
  EXPECT_LT(gsphere_directions(45.0f).size(), gsphere_directions(10.0f).size());
  for (const float bad : {0.0f, -5.0f, std::nanf("")}) EXPECT_TRUE(gsphere_directions(bad).empty());
}

// Every event points along +y with magnitude 1 (of at most 2, 10 bins: bin 4).
Split upright(std::int64_t n) {
  Split s(n);
  for (std::int64_t i = 0; i < n; ++i) s.at(CH_ACC_STATIC_Y, i) = 4096;
  return s;
}

TEST(UrchinHistograms, AnEventInTwoConesCountsOnlyForTheEarlierDirection) {
  Split s = upright(10);
  UrchinState u;
  // Both cones (60 degrees either side) hold +y.
  u.gsphere_vectors = {{std::sqrt(0.5), std::sqrt(0.5), 0.0}, {0.0, 1.0, 0.0}};
  const std::vector<double> mag(10, 1.0);
  UrchinSettings set;
  set.max_amplitude = 2;
  set.bins = 10;
  set.cos_accept = std::cos(60 * kDeg);
  urchin_histograms(s.view(), mag, set, {0, 10}, {0, 0}, u);
  EXPECT_EQ(u.gsphere_hist[4], 10);  // direction 0, bin 4
  EXPECT_EQ(u.gsphere_hist[kUrchinBins + 4], 0);
  EXPECT_EQ(u.opengl_2d_hist_max[0], 10);
  EXPECT_EQ(u.opengl_2d_hist_max[1], 0);
}

TEST(UrchinHistograms, TheShorterRangeIsScaledToTheLongerOneInEitherDifferenceOrder) {
  // Range 1: events 0-98 (length 100 by its ends), range 2: events 100-298 (length 200).
  Split s = upright(300);
  const std::vector<double> mag(300, 1.0);
  UrchinSettings set;
  set.max_amplitude = 2;
  set.bins = 10;
  set.cos_accept = std::cos(10 * kDeg);
  for (const int select : {0, 1}) {
    UrchinState u;
    u.gsphere_vectors = {{0.0, 1.0, 0.0}};
    set.select = select;
    urchin_histograms(s.view(), mag, set, {0, 99}, {100, 299}, u);
    const double h1 = u.gsphere_hist[4], h2 = u.gsphere_hist2[4];
    EXPECT_EQ(h1, 99);
    EXPECT_EQ(h2, 199);
    const double diff = select == 0 ? 2 * h1 - h2 : h2 - 2 * h1;
    EXPECT_DOUBLE_EQ(u.gsphere_hist3[4], std::fabs(diff)) << select;
    EXPECT_EQ(u.gsphere_hist3_col[4], diff < 0 ? 1 : 0) << select;
  }
}

TEST(UrchinHistograms, BinsAreHeldToTwoHundredAndMagnitudesAtTheLimitAreLeftOut) {
  Split s = upright(3);
  UrchinState u;
  u.gsphere_vectors = {{0.0, 1.0, 0.0}};
  const std::vector<double> mag = {1.999999, 2.0, 0.0};
  UrchinSettings set;
  set.max_amplitude = 2;
  set.bins = 5000;  // asks for more bins than are kept
  set.cos_accept = 0.5;
  urchin_histograms(s.view(), mag, set, {0, 3}, {0, 0}, u);
  EXPECT_EQ(u.bins, kUrchinBins);
  EXPECT_EQ(u.gsphere_hist[kUrchinBins - 2], 1);  // just under the limit: the last bin it can reach
  EXPECT_EQ(u.gsphere_hist[0], 1);
  double total = 0;
  for (int b = 0; b < kUrchinBins; ++b) total += u.gsphere_hist[static_cast<std::size_t>(b)];
  EXPECT_EQ(total, 2);  // 2.0 is not counted
}

TEST(UrchinExport, WritesRangesScaleDirectionsHeadersAndBins) {
  UrchinState u;
  u.gsphere_vectors = {{0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}};
  u.range1 = {0, 9};
  u.range2 = {10, 14};
  u.bins = 2;
  const std::size_t cells = 2 * kUrchinBins;
  u.gsphere_hist.assign(cells, 0);
  u.gsphere_hist2.assign(cells, 0);
  u.gsphere_hist3.assign(cells, 0);
  u.gsphere_hist3_col.assign(cells, 0);
  u.gsphere_hist[0] = 3;
  u.gsphere_hist2[0] = 4;
  u.gsphere_hist3[0] = 5;
  u.gsphere_hist3_col[0] = 1;
  u.gsphere_hist[kUrchinBins + 1] = 7;
  EXPECT_EQ(urchin_export_text(u),
            "Urchin 1 start:,0,stop:,9\n"
            "Urchin 2 start:,10,stop:,14\n"
            "Urchin 1 larger than 2 so multiply urchin 2 bins by: 2\n"
            "X,0,,,,1,,,,\n"
            "Y,1,,,,0,,,,\n"
            "Z,0,,,,0,,,,\n"
            ",F#1 U#1,F#1 U#2,F#1 U#3,,F#2 U#1,F#2 U#2,F#2 U#3,,\n"
            ",3,4,-5,,0,0,0,,\n"
            ",0,0,0,,7,0,0,,\n");
}

TEST(UrchinRotation, TurnsOnlyTheRangeAsOpenCvRotationsAboutZThenYThenX) {
  std::vector<std::int32_t> x = {4096, 1000, 2000, 4096}, y = {0, -3000, 500, 0}, z = {0, 2500, -1500, 0};
  const auto x0 = x, y0 = y, z0 = z;
  const double ax = 30, ay = -50, az = 120;
  rotate_acceleration_range(x, y, z, {1, 3}, ax, ay, az);
  const auto rx = [](double a) {
    const double c = std::cos(a * kDeg), s = std::sin(a * kDeg);
    return cv::Matx33d(1, 0, 0, 0, c, -s, 0, s, c);
  };
  const auto ry = [](double a) {
    const double c = std::cos(a * kDeg), s = std::sin(a * kDeg);
    return cv::Matx33d(c, 0, s, 0, 1, 0, -s, 0, c);
  };
  const auto rz = [](double a) {
    const double c = std::cos(a * kDeg), s = std::sin(a * kDeg);
    return cv::Matx33d(c, -s, 0, s, c, 0, 0, 0, 1);
  };
  const cv::Matx33d r = rx(ax) * ry(ay) * rz(az);
  for (std::size_t i = 1; i < 3; ++i) {
    const cv::Vec3d v = r * cv::Vec3d(x0[i], y0[i], z0[i]);
    EXPECT_NEAR(x[i], v[0], 1.0);
    EXPECT_NEAR(y[i], v[1], 1.0);
    EXPECT_NEAR(z[i], v[2], 1.0);
  }
  for (const std::size_t i : {0u, 3u}) EXPECT_TRUE(x[i] == x0[i] && y[i] == y0[i] && z[i] == z0[i]);
}

TEST(LowAngleMarks, MarkWindowEventsNearTheReferenceAndClearTheRest) {
  Split s(8);
  // Acceleration: events 2 and 3 along +x, 4 at 45 degrees, the rest along +z.
  for (std::int64_t i = 0; i < 8; ++i) s.at(CH_ACC_Z, i) = 4096;
  for (const int i : {2, 3, 6}) {
    s.at(CH_ACC_X, i) = 4096;
    s.at(CH_ACC_Z, i) = 0;
  }
  s.at(CH_ACC_X, 4) = 4096;
  std::vector<std::int32_t> marks(8, 9);
  LowAngleInputs in;
  in.split = s.view();
  in.which = 0;
  in.reference = {1, 0, 0};
  in.cos_accept = std::cos(30 * kDeg);
  in.window = {1, 5};  // event 6 lies outside
  find_low_angle_marks(in, marks);
  EXPECT_EQ(marks, (std::vector<std::int32_t>{0, 0, 1, 1, 0, 0, 0, 0}));
  // A wider cone takes the event at 45 degrees too.
  in.cos_accept = std::cos(50 * kDeg);
  find_low_angle_marks(in, marks);
  EXPECT_EQ(marks[4], 1);
}

TEST(SingleDirectionMarks, CountMagnitudesOfBothRangesWithTheTopBinHeld) {
  Split s = upright(6);
  s.at(CH_ACC_STATIC_Y, 2) = -4096;  // points away
  const std::vector<double> mag = {1.0, 1.0, 1.0, 40.0, 0.5, 0.5};
  std::vector<std::int32_t> marks(6, 7);
  UrchinState u;
  single_direction_marks(s.view(), mag, {0, 1, 0}, 0.9, 16, {0, 4}, {4, 6}, marks, u);
  EXPECT_EQ(marks, (std::vector<std::int32_t>{1, 1, 0, 1, 1, 1}));
  EXPECT_EQ(u.opengl_hist[1], 2);   // 1.0 / 16 x 16
  EXPECT_EQ(u.opengl_hist[15], 1);  // 40 would be bin 40: held to the last
  EXPECT_EQ(u.opengl_hist2[0], 2);  // 0.5 / 16 x 16 = 0.5
}

TEST(LoopLengths, SumTheAccelerationPathBetweenConsecutiveZeroCrossings) {
  const std::int64_t n = 12;
  Split s(n);
  for (const int i : {2, 5, 9}) s.at(CH_FFT_ZERO_CROSSINGS, i) = 1;
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * n));
  // Vector 0 walks 1 along x per event, then 2 along y from event 5.
  for (std::int64_t i = 0; i < n; ++i) {
    pass[static_cast<std::size_t>(3 * i)] = static_cast<double>(std::min<std::int64_t>(i, 5));
    pass[static_cast<std::size_t>(3 * i + 1)] = 2.0 * static_cast<double>(std::max<std::int64_t>(i - 5, 0));
  }
  UrchinState u;
  find_loop_lengths(s.view(), {0, n}, pass, u);
  ASSERT_EQ(u.line_ctr, 3);
  EXPECT_EQ(u.wlzcb_list[0], 2);
  EXPECT_EQ(u.wlzcb_list[2], 9);
  EXPECT_DOUBLE_EQ(u.loops_length_list[0], 3.0);  // events 2-4: three steps of 1
  EXPECT_DOUBLE_EQ(u.loops_length_list[1], 8.0);  // events 5-8: four steps of 2
  EXPECT_DOUBLE_EQ(u.loops_length_list[2], 0.0);
}

TEST(DistanceSelection, RadiusGrowsWithTheChannelWithinItsLimitsAndSkipsAZeroLength) {
  const std::int64_t n = 3;
  Split s(n);
  for (std::int64_t i = 0; i < n; ++i) {
    s.at(CH_ACC_STATIC_Z, i) = 2048;
    s.at(CH_ACC_NORM, i) = 2048;
    s.at(CH_PRESSURE, i) = static_cast<std::int32_t>(100 + 50 * i);  // 100, 150, 200
  }
  s.at(CH_ACC_NORM, 1) = 0;
  UrchinState u;
  min_max_of_selections(s.view(), u);
  EXPECT_EQ(u.maxminarray[2], 100);
  EXPECT_EQ(u.maxminarray[3], 200);
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * n), -7.0);
  const auto z = [&](std::int64_t i) { return pass[static_cast<std::size_t>((5 * n + i) * 3 + 2)]; };
  distance_selection_vector(s.view(), u, 1, false, 2.0, pass);
  EXPECT_DOUBLE_EQ(z(0), 2.0);   // r = 0
  EXPECT_DOUBLE_EQ(z(1), -7.0);  // a zero length is skipped
  EXPECT_DOUBLE_EQ(z(2), 4.0);   // r = 1
  distance_selection_vector(s.view(), u, 1, true, 2.0, pass);
  EXPECT_DOUBLE_EQ(z(0), 4.0);
  EXPECT_DOUBLE_EQ(z(2), 2.0);
  distance_selection_vector(s.view(), u, 0, false, 2.0, pass);
  EXPECT_DOUBLE_EQ(z(2), 1.0);  // the unit sphere
}

}  // namespace
}  // namespace trevant
