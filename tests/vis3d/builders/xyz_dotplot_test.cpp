// The XYZ dot plot's kernels on small splits: the heading circle, the cascade node mask, the pitch
// correction against an OpenCV rotation, the axis histograms against an independent count, the
// points in every scale and radius mode against a reference written here, the sphere percentage
// against a brute count, values that are not numbers, and the settings held to their ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <opencv2/core.hpp>
#include <random>
#include <vector>

#include "split_fixture.h"
#include "vis3d/builders/xyz_dotplot.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using test::Rows;
using test::Split;

// The builder reads these list entries through their channels and divisors. The tests store each
// value times its divisor, so the plotted value is known.
constexpr int kTemperature = 22;  // CH_TEMPERATURE / 100
constexpr int kPitchEntry = 38;   // CH_PITCH / 500
constexpr int kLight = 47;        // CH_LIGHT / 4096

// Covers every event of an n-event split, with temperature, pitch and light on x, y and z. Scale
// mode 0 halves each axis, and colour follows no channel.
Visualisation xyz_instance(std::int64_t n) {
  Visualisation v;
  assign_creation_values(v);
  v.type = 2;
  v.start_event = 0;
  v.stop_event = static_cast<std::int32_t>(n - 1);
  v.channel_x = kTemperature;
  v.channel_y = kPitchEntry;
  v.channel_z = kLight;
  v.scale_mode = 0;
  v.colour_by_channel = false;
  return v;
}

// Only the split and the radius buffer are filled. Differentials, second smoothing and depth stay
// empty, and pitch correction stays off, unless a test sets them.
XyzInputs inputs(const Split& s, std::vector<double>& radius) {
  XyzInputs in;
  in.sources.split = s.view();
  in.radius = radius;
  return in;
}

// ---- heading circle ----

TEST(XyzHeadingCircle, HeadingsOfZeroNinetyAndOneEightyLieOnTheUnitCircle) {
  struct Case {
    double degrees, y, z;
  };
  const Case cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}};
  Split s(3);
  // Headings are stored as degrees × 4096. y takes the cosine and z the sine, so 0 gives (1, 0),
  // 90 gives (0, 1) and 180 gives (-1, 0).
  for (int i = 0; i < 3; ++i) s.at(CH_HEADING_SMOOTH, i) = static_cast<std::int32_t>(cases[i].degrees * 4096);
  Visualisation v = xyz_instance(3);
  v.channel_y = kXyzTimeOrHeading;
  // XyzAxes is asked directly for event i, which gives the axis values before any scaling or
  // masking.
  const XyzAxes axes(XyzSources{s.view(), {}, {}, {}, {}}, v);
  for (int i = 0; i < 3; ++i) {
    const XyzValue p = axes(i);
    EXPECT_NEAR(p.y, cases[i].y, 1e-12) << cases[i].degrees;
    EXPECT_NEAR(p.z, cases[i].z, 1e-12) << cases[i].degrees;
  }
}

TEST(XyzHeadingCircle, EveryPointLiesOnTheCircleBeforeScalingWhateverTheData) {
  Split s(50);
  std::mt19937 rng(3);
  // Random headings over the full 0 to 360 × 4096 range check the unit radius at arbitrary angles,
  // not only at the quadrant points.
  for (int i = 0; i < 50; ++i) s.at(CH_HEADING_SMOOTH, i) = static_cast<std::int32_t>(rng() % (360 * 4096));
  Visualisation v = xyz_instance(50);
  v.channel_y = kXyzTimeOrHeading;
  const XyzAxes axes(XyzSources{s.view(), {}, {}, {}, {}}, v);
  for (int i = 0; i < 50; ++i) EXPECT_NEAR(std::hypot(axes(i).y, axes(i).z), 1.0, 1e-12);
}

// ---- node mask ----

TEST(XyzNodeMask, AddressFiveKeepsExactlyTheClassesWhoseLowThreeBitsAre101) {
  // Address 5 is binary 101. Classes 5 (101), 13 (1101) and 21 (10101) share those low bits and
  // are kept, while 7 (111) and 1 (001) are dropped. The reference list maps each kept point back
  // to its event: 0, 1 and 4.
  const std::int32_t classes[] = {5, 13, 7, 1, 21};
  Split s(5);
  for (int i = 0; i < 5; ++i) s.at(CH_CASCADE_CLASS, i) = classes[i];
  Visualisation v = xyz_instance(5);
  v.node_filter = true;
  v.cherry_address = 5;
  std::vector<double> radius(5);
  Rows rows(5);
  build_dotplot_xyz(inputs(s, radius), {}, v, rows.rows());
  ASSERT_EQ(v.point_count, 3);
  EXPECT_EQ(rows.reference[0], 0);  // 5
  EXPECT_EQ(rows.reference[1], 1);  // 13
  EXPECT_EQ(rows.reference[2], 4);  // 21
}

TEST(XyzNodeMask, WithTheNodeFilterOffEveryClassPasses) {
  Split s(5);
  // The classes are 0, 3, 6, 9 and 12, with address 5 still set, but with the filter off all five
  // events become points.
  for (int i = 0; i < 5; ++i) s.at(CH_CASCADE_CLASS, i) = i * 3;
  Visualisation v = xyz_instance(5);
  v.cherry_address = 5;
  std::vector<double> radius(5);
  Rows rows(5);
  build_dotplot_xyz(inputs(s, radius), {}, v, rows.rows());
  EXPECT_EQ(v.point_count, 5);
}

// ---- pitch correction ----

TEST(XyzPitchCorrection, TurnsEachPointAsTheOpenCvRotationAboutTheYAxisDoes) {
  struct Case {
    double pitch, x, z;  // x, z before scaling (scale mode 0 halves them)
  };
  // Each case is stored as pitch × 500, x × 100 and z × 4096, rounded. The expected vector is
  // built from the stored integers, so the rounding cancels. At pitch 90, x = 2 halves to 1 and
  // turns to (0, 0, 1).
  const Case cases[] = {{90, 2, 0}, {30, 1, -0.6}, {-45, -0.4, 1.2}, {0, 0.8, 0.8}};
  const int n = 4;
  Split s(n);
  for (int i = 0; i < n; ++i) {
    s.at(CH_PITCH_SMOOTH, i) = static_cast<std::int32_t>(cases[i].pitch * 500);
    s.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(std::lround(cases[i].x * 100));
    s.at(CH_LIGHT, i) = static_cast<std::int32_t>(std::lround(cases[i].z * 4096));
  }
  Visualisation v = xyz_instance(n);
  std::vector<double> radius(n);
  Rows rows(n);
  XyzInputs in = inputs(s, radius);
  in.pitch_correct = true;
  build_dotplot_xyz(in, {}, v, rows.rows());
  ASSERT_EQ(v.point_count, n);
  for (int i = 0; i < n; ++i) {
    const double p = cases[i].pitch * std::numbers::pi / 180;
    // x' = x cos p - z sin p, z' = x sin p + z cos p: a turn about y taking x towards z.
    const cv::Matx33d r(std::cos(p), 0, -std::sin(p), 0, 1, 0, std::sin(p), 0, std::cos(p));
    const cv::Vec3d before(s.at(CH_TEMPERATURE, i) / 100.0 * 0.5, 0, s.at(CH_LIGHT, i) / 4096.0 * 0.5);
    const cv::Vec3d want = r * before;
    EXPECT_NEAR(rows.xyz[3 * i], want[0], 1e-12) << cases[i].pitch;
    EXPECT_NEAR(rows.xyz[3 * i + 2], want[2], 1e-12) << cases[i].pitch;
    EXPECT_NEAR(rows.target[3 * i + 2], want[2], 1e-12) << "the morph target follows";
  }
  EXPECT_NEAR(rows.xyz[0], 0, 1e-12);
  EXPECT_NEAR(rows.xyz[2], 1, 1e-12) << "(1, 0, 0) at 90 degrees is (0, 0, 1)";
}

TEST(XyzPitchCorrection, ReadsThePitchAtTheInstancesOwnEventsNotTheViewsStart) {
  // The instance starts at event 3: its first point turns by event 3's pitch.
  Split s(6);
  // Temperature 200 gives x = 2, halved to 1. Only event 3 has pitch 90, so point 0 turns onto z,
  // while point 1 (event 4, pitch 0) keeps x = 1. Reading the pitch from event 0 would leave point
  // 0 unturned.
  for (int i = 0; i < 6; ++i) s.at(CH_TEMPERATURE, i) = 200;
  s.at(CH_PITCH_SMOOTH, 3) = 90 * 500;
  Visualisation v = xyz_instance(6);
  v.start_event = 3;
  std::vector<double> radius(6);
  Rows rows(6);
  XyzInputs in = inputs(s, radius);
  in.pitch_correct = true;
  build_dotplot_xyz(in, {}, v, rows.rows());
  EXPECT_NEAR(rows.xyz[0], 0, 1e-12);
  EXPECT_NEAR(rows.xyz[2], 1, 1e-12);
  EXPECT_NEAR(rows.xyz[3], 1, 1e-12) << "event 4 has pitch 0";
}

// ---- axis histograms ----

TEST(XyzAxisHistograms, EqualAnIndependentCountOfTheChannelValues) {
  const int n = 500, bins = 7;
  Split s(n);
  std::mt19937 rng(11);
  for (int i = 0; i < n; ++i) {
    s.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(rng() % 3000);
    s.at(CH_PITCH, i) = static_cast<std::int32_t>(rng() % 40000) - 20000;
    s.at(CH_LIGHT, i) = 4096 * static_cast<std::int32_t>(rng() % 5);
  }
  Visualisation v = xyz_instance(n);
  v.axis_hist_bins = bins;
  std::vector<double> radius(n);
  Rows rows(n);
  build_dotplot_xyz(inputs(s, radius), {}, v, rows.rows());
  struct Axis {
    int channel;
    double divisor;
    const std::vector<float>* hist;
  };
  const Axis axes[] = {{CH_TEMPERATURE, 100, &v.axis_hist_x}, {CH_PITCH, 500, &v.axis_hist_y}, {CH_LIGHT, 4096, &v.axis_hist_z}};
  for (int a = 0; a < 3; ++a) {
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < n; ++i) lo = std::min(lo, s.at(axes[a].channel, i) / axes[a].divisor), hi = std::max(hi, s.at(axes[a].channel, i) / axes[a].divisor);
    std::vector<int> want(bins, 0);
    // The independent count bins a value by floor((v - lo) / (hi - lo) × (bins - 1)). Only values
    // equal to the maximum reach the last bin, and every other bin is (hi - lo) / (bins - 1) wide.
    for (int i = 0; i < n; ++i) ++want[static_cast<std::size_t>((s.at(axes[a].channel, i) / axes[a].divisor - lo) / (hi - lo) * (bins - 1))];
    for (int b = 0; b < bins; ++b) EXPECT_EQ((*axes[a].hist)[static_cast<std::size_t>(b)], want[static_cast<std::size_t>(b)]) << a << " " << b;
    // axis_hist_limits holds each axis's smallest bin count in entries 0 to 2 and its largest in
    // entries 3 to 5.
    EXPECT_EQ(v.axis_hist_limits[static_cast<std::size_t>(a)], *std::min_element(want.begin(), want.end()));
    EXPECT_EQ(v.axis_hist_limits[static_cast<std::size_t>(a + 3)], *std::max_element(want.begin(), want.end()));
  }
  // Light is 4096 × k with k from 0 to 4, so the z limits in limits_2d3d entries 4 and 5 are
  // expected to be 0 and 4.
  EXPECT_DOUBLE_EQ(v.limits_2d3d[4], 0);
  EXPECT_DOUBLE_EQ(v.limits_2d3d[5], 4);
}

TEST(XyzAxisHistograms, TheColourHistogramCountsTheColourValues) {
  const int n = 60, bins = 4;
  Split s(n);
  for (int i = 0; i < n; ++i) s.at(CH_ALTITUDE_CHANGE, i) = (i % 5) * 100;  // 0 ... 4 m
  Visualisation v = xyz_instance(n);
  v.colour_by_channel = true;
  v.channel_colour = kXyzColourList.altitude_change;
  v.axis_hist_bins = bins;
  std::vector<double> radius(n);
  Rows rows(n);
  build_dotplot_xyz(inputs(s, radius), {}, v, rows.rows());
  // Values 0 ... 4 over bins of width 4 / 3: 0, 1 -> bin 0; 2 -> 1; 3 -> 2; 4 -> 3.
  EXPECT_EQ(v.axis_hist_colour[0], 24);
  EXPECT_EQ(v.axis_hist_colour[1], 12);
  EXPECT_EQ(v.axis_hist_colour[2], 12);
  EXPECT_EQ(v.axis_hist_colour[3], 12);
  // Entries 6 and 7 hold the smallest and largest colour-bin counts, 12 and 24. limits_2d3d entry
  // 7 holds the largest colour value, 4.
  EXPECT_EQ(v.axis_hist_limits[6], 12);
  EXPECT_EQ(v.axis_hist_limits[7], 24);
  EXPECT_DOUBLE_EQ(v.limits_2d3d[7], 4);
}

TEST(XyzColours, MarkedEventsTakeTheirOwnColoursUnlessTheInstanceFollowsTheWorkingMap) {
  Split s(3);
  s.at(CH_MARKED_EVENTS, 0) = 0;
  s.at(CH_MARKED_EVENTS, 1) = 1;
  s.at(CH_MARKED_EVENTS, 2) = 2;
  const std::vector<std::array<std::int32_t, 3>> table = {{255, 0, 0}, {0, 255, 0}};
  ColourInputs colours;
  colours.marked_colours = table;
  Visualisation v = xyz_instance(3);
  v.colour_by_channel = true;
  v.channel_colour = kXyzColourList.marked;
  std::vector<double> radius(3);
  Rows rows(3);
  build_dotplot_xyz(inputs(s, radius), colours, v, rows.rows());
  // rgba holds four components per point, and marked class m takes table row m - 1 scaled to 0..1.
  // Event 1 takes red, so element 4 is 1; event 2 takes green, so element 9 is 1; event 0, with
  // class 0, has no red.
  EXPECT_EQ(rows.rgba[0], 0);
  EXPECT_EQ(rows.rgba[4], 1);
  EXPECT_EQ(rows.rgba[9], 1);
}

// ---- points in every scale and radius mode ----

// The plot written out as plainly as possible: one event at a time, every branch spelled out.
struct ReferencePoint {
  double x, y, z;
};
std::vector<ReferencePoint> reference_points(Split& s, const Visualisation& v) {
  const int n = static_cast<int>(s.n);
  // Heading mode is taken when the y entry is 50. It moves light onto a radius and puts the
  // heading on the unit circle; radius mode applies only inside heading mode.
  const bool heading = v.channel_y == 50;
  const bool radius_mode = heading && v.xyzplot_radius;
  std::vector<double> x(n), y(n), z(n), r(n);
  for (int i = 0; i < n; ++i) {
    x[i] = s.at(CH_TEMPERATURE, i) / 100.0;
    const double light = s.at(CH_LIGHT, i) / 4096.0;
    if (heading) {
      const double h = s.at(CH_HEADING_SMOOTH, i) / 4096.0 * std::numbers::pi / 180.0;
      r[i] = light;
      y[i] = std::cos(h);
      z[i] = std::sin(h);
    } else {
      y[i] = s.at(CH_PITCH, i) / 500.0;
      z[i] = light;
    }
  }
  auto lo = [&](const std::vector<double>& a) { return *std::min_element(a.begin(), a.end()); };
  auto hi = [&](const std::vector<double>& a) { return *std::max_element(a.begin(), a.end()); };
  double xl = lo(x), xh = hi(x), yl = lo(y), yh = hi(y), zl = lo(z), zh = hi(z);
  const double rl = lo(r), rh = hi(r);
  // Radius mode takes its z limits from the radius range. In heading mode, y (and z unless radius
  // is set) uses fixed limits of -1 and 1, so the circle is not stretched by the data.
  if (radius_mode) zl = rl, zh = rh;
  if (heading) {
    yl = -1, yh = 1;
    if (!v.xyzplot_radius) zl = -1, zh = 1;
  }
  std::vector<ReferencePoint> out(n);
  for (int i = 0; i < n; ++i) {
    double px = x[i], py = y[i], pz = z[i];
    double w = 1;
    // The weight w runs from 1 at the smallest radius to 0.5 at the largest, or the reverse when
    // radius_inward is set. A radius halfway between gives 0.75 either way, and when all radii are
    // equal w stays 1.
    if (rh != rl) w = v.radius_inward ? (r[i] - rl) * 0.5 / (rh - rl) + 0.5 : 1 - (r[i] - rl) * 0.5 / (rh - rl);
    // Mode 0 halves each axis. The exception is radius mode, where x takes x_stretch and y and z
    // take half of w.
    if (v.scale_mode == 0) {
      if (radius_mode) {
        px *= v.x_stretch;
        py *= 0.5 * w;
        pz *= 0.5 * w;
      } else {
        px *= 0.5, py *= 0.5, pz *= 0.5;
      }
    } else if (v.scale_mode == 1) {
      // Mode 1 maps the data minimum to -0.5 and the maximum to 0.5, with x also stretched; a zero
      // range gives 0. In radius mode y and z are scaled by w instead of being normalised.
      px = xh == xl ? 0 : ((px - xl) / (xh - xl) - 0.5) * v.x_stretch;
      if (radius_mode) {
        py *= 0.5 * w;
        pz *= 0.5 * w;
      } else {
        pz = zh == zl ? 0 : (pz - zl) / (zh - zl) - 0.5;
      }
      // y is normalised unless radius is set without heading, in which case it keeps its raw
      // value.
      if (!(v.xyzplot_radius && !heading)) py = yh == yl ? 0 : (py - yl) / (yh - yl) - 0.5;
    } else {
      // Mode 2 maps the user limits, entries 8 to 13, onto -0.5 to 0.5 for x, y and z.
      const auto& u = v.limits_2d3d;
      px = (px - u[8]) / (u[9] - u[8]) - 0.5;
      py = (py - u[10]) / (u[11] - u[10]) - 0.5;
      pz = (pz - u[12]) / (u[13] - u[12]) - 0.5;
    }
    out[i] = {px, py, pz};
  }
  return out;
}

TEST(XyzPoints, MatchADoublePrecisionReferenceInEveryScaleAndRadiusMode) {
  const int n = 80;
  Split s(n);
  std::mt19937 rng(5);
  for (int i = 0; i < n; ++i) {
    s.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(rng() % 4000) - 1000;
    s.at(CH_PITCH, i) = static_cast<std::int32_t>(rng() % 45000) - 22500;
    s.at(CH_LIGHT, i) = static_cast<std::int32_t>(rng() % 20000);
    s.at(CH_HEADING_SMOOTH, i) = static_cast<std::int32_t>(rng() % (360 * 4096));
  }
  struct Case {
    int scale_mode;
    bool heading, radius, inward;
  };
  std::vector<Case> cases;
  // The loops give 24 combinations (3 modes × heading × radius × inward). Each is built fresh and
  // compared point by point to within 1e-12.
  for (int mode = 0; mode < 3; ++mode)
    for (bool heading : {false, true})
      for (bool radius : {false, true})
        for (bool inward : {false, true}) cases.push_back({mode, heading, radius, inward});
  for (const Case& c : cases) {
    Visualisation v = xyz_instance(n);
    v.scale_mode = c.scale_mode;
    v.channel_y = c.heading ? kXyzTimeOrHeading : kPitchEntry;
    v.xyzplot_radius = c.radius;
    v.radius_inward = c.inward;
    v.x_stretch = 1.5;
    v.limits_2d3d[8] = -3, v.limits_2d3d[9] = 20, v.limits_2d3d[10] = -40, v.limits_2d3d[11] = 40;
    v.limits_2d3d[12] = -1, v.limits_2d3d[13] = 6;
    std::vector<double> radius(n);
    Rows rows(n);
    build_dotplot_xyz(inputs(s, radius), {}, v, rows.rows());
    const auto want = reference_points(s, v);
    ASSERT_EQ(v.point_count, n);
    for (int i = 0; i < n; ++i) {
      const std::string what = "mode " + std::to_string(c.scale_mode) + " heading " + std::to_string(c.heading) +
                               " radius " + std::to_string(c.radius) + " inward " + std::to_string(c.inward) +
                               " point " + std::to_string(i);
      ASSERT_NEAR(rows.xyz[3 * i], want[static_cast<std::size_t>(i)].x, 1e-12) << what;
      ASSERT_NEAR(rows.xyz[3 * i + 1], want[static_cast<std::size_t>(i)].y, 1e-12) << what;
      ASSERT_NEAR(rows.xyz[3 * i + 2], want[static_cast<std::size_t>(i)].z, 1e-12) << what;
    }
  }
}

TEST(XyzPoints, AConstantChannelGivesZeroOnItsAxisInTheNormalisingModes) {
  Split s(10);
  // Temperature is fixed at 5. The x range is zero in both modes (the data range in mode 1, the
  // user range 3 to 3 in mode 2), and x is then written as 0 rather than divided by zero.
  for (int i = 0; i < 10; ++i) s.at(CH_TEMPERATURE, i) = 500, s.at(CH_PITCH, i) = 100 * i, s.at(CH_LIGHT, i) = 4096;
  for (int mode : {1, 2}) {
    Visualisation v = xyz_instance(10);
    v.scale_mode = mode;
    v.limits_2d3d[8] = v.limits_2d3d[9] = 3;  // a user range of 0
    std::vector<double> radius(10);
    Rows rows(10);
    build_dotplot_xyz(inputs(s, radius), {}, v, rows.rows());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rows.xyz[3 * i], 0.0) << mode;
  }
}

// ---- values that are not numbers ----

TEST(XyzNotFinite, ANanDifferentialLeavesItsEventOutAndTheLimitsFinite) {
  const int n = 6;
  Split s(n);
  for (int i = 0; i < n; ++i) s.at(CH_TEMPERATURE, i) = 100 * i;
  std::vector<double> diff(n, 1.0);
  diff[2] = std::numeric_limits<double>::quiet_NaN();
  diff[4] = std::numeric_limits<double>::infinity();
  Visualisation v = xyz_instance(n);
  v.channel_z = kXyzTimeOrHeading;  // differential row 0 on z
  std::vector<double> radius(n);
  Rows rows(n);
  XyzInputs in = inputs(s, radius);
  in.sources.differentials = diff;
  const XyzResult r = build_dotplot_xyz(in, {}, v, rows.rows());
  // Events 2 (NaN) and 4 (infinity) are dropped and counted. The remaining points come from events
  // 0, 1, 3 and 5, so point 2 refers to event 3.
  EXPECT_EQ(r.not_finite, 2);
  ASSERT_EQ(v.point_count, 4);
  EXPECT_EQ(rows.reference[2], 3);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(v.limits_2d3d[static_cast<std::size_t>(k)])) << k;
}

TEST(XyzNotFinite, ADepthRateThatIsNotANumberLeavesItsEventOut) {
  const int n = 4;
  Split s(n);
  // Acceleration 4096 is 1 g. With smoothed 0, depth rate 2 and mass 1, x becomes 2. Event 1's
  // infinite depth rate drops that event, and the x maximum in limits_2d3d entry 1 stays 2.
  for (int i = 0; i < n; ++i) s.at(CH_ACC_X, i) = 4096;
  std::vector<double> smoothed(3 * n, 0.0), depth(n, 2.0);
  depth[1] = std::numeric_limits<double>::infinity();
  Visualisation v = xyz_instance(n);
  v.channel_x = 4;  // CH_ACC_X
  v.second_smoothing = true;
  v.depth_diff_scaling = true;
  v.body_mass = 1;
  std::vector<double> radius(n);
  Rows rows(n);
  XyzInputs in = inputs(s, radius);
  in.sources.second_smoothed = smoothed;
  in.sources.depth_diff = depth;
  const XyzResult r = build_dotplot_xyz(in, {}, v, rows.rows());
  EXPECT_EQ(r.not_finite, 1);
  EXPECT_EQ(v.point_count, 3);
  EXPECT_DOUBLE_EQ(v.limits_2d3d[1], 2.0);
}

TEST(XyzNotFinite, ANanColourValueSetsNoColourLimit) {
  const int n = 4;
  Split s(n);
  // Event 0's NaN colour is ignored, so the colour limits in entries 6 and 7 are the minimum and
  // maximum of the rest: 2 and 5.
  std::vector<double> diff = {std::numeric_limits<double>::quiet_NaN(), 2.0, 5.0, 3.0};
  Visualisation v = xyz_instance(n);
  v.colour_by_channel = true;
  v.channel_colour = kXyzColourList.differential;  // differential row 0
  std::vector<double> radius(n);
  Rows rows(n);
  XyzInputs in = inputs(s, radius);
  in.sources.differentials = diff;
  ColourInputs colours;
  colours.differentials = diff;
  build_dotplot_xyz(in, colours, v, rows.rows());
  EXPECT_DOUBLE_EQ(v.limits_2d3d[6], 2.0);
  EXPECT_DOUBLE_EQ(v.limits_2d3d[7], 5.0);
}

// ---- export lists and second smoothing ----

TEST(XyzExport, ListsHoldTheChannelValuesBeforeTheSecondSmoothingAndTheDepthFactor) {
  const int n = 3;
  Split s(n);
  // Acceleration X is 1, 2 and 3 g. export_x keeps those raw values, while the plotted x is (value
  // - 0.25) × 1.5 × 2 × 0.5: mass times depth rate gives the factor 3, and scale mode 0 halves it.
  // For event 0 that is 0.75 × 3 × 0.5 = 1.125.
  for (int i = 0; i < n; ++i) s.at(CH_ACC_X, i) = 4096 * (i + 1), s.at(CH_ACC_Z, i) = 2048;
  std::vector<double> smoothed(3 * n, 0.25), depth(n, 2.0);
  Visualisation v = xyz_instance(n);
  v.channel_x = 4;   // acceleration X: the second-smoothed X comes off
  v.channel_y = 0;   // a magnitude: no export
  v.channel_z = 4;   // acceleration X on z: no second-smoothed subtraction (z takes entries 8, 9)
  v.second_smoothing = true;
  v.depth_diff_scaling = true;
  v.body_mass = 1.5f;
  std::vector<double> radius(n);
  Rows rows(n);
  XyzInputs in = inputs(s, radius);
  in.sources.second_smoothed = smoothed;
  in.sources.depth_diff = depth;
  build_dotplot_xyz(in, {}, v, rows.rows());
  ASSERT_EQ(v.dotplot_export_x.size(), 3u);
  EXPECT_TRUE(v.dotplot_export_y.empty());
  EXPECT_EQ(v.dotplot_export_events, (std::vector<std::int32_t>{0, 1, 2}));
  for (int i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(v.dotplot_export_x[static_cast<std::size_t>(i)], static_cast<float>(i + 1));
    EXPECT_NEAR(rows.xyz[3 * i], ((i + 1) - 0.25) * 3.0 * 0.5, 1e-12) << "(value - smoothed) x f, halved";
    EXPECT_NEAR(rows.xyz[3 * i + 2], (i + 1) * 3.0 * 0.5, 1e-12);
  }
}

// ---- sphere percentage ----

TEST(XyzSpherePercentage, EqualsABruteCountOfThePointsInsideTheSphere) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-1, 1);
  const int n = 1000;
  std::vector<double> xyz(3 * n);
  for (auto& c : xyz) c = u(rng);
  Visualisation v;
  v.point_count = n;
  v.exclude_sphere_diameter = 1.1;
  v.exclude_sphere_x = 0.2, v.exclude_sphere_y = -0.1, v.exclude_sphere_z = 0.05;
  sphere_percentage(v, xyz);
  // A point counts as inside when its distance from the centre is strictly below half the
  // diameter, 0.55. The percentage is that count × 100 / n.
  int inside = 0;
  for (int k = 0; k < n; ++k) {
    const double d = std::sqrt(std::pow(xyz[3 * k] - 0.2, 2) + std::pow(xyz[3 * k + 1] + 0.1, 2) + std::pow(xyz[3 * k + 2] - 0.05, 2));
    if (d < 0.55) ++inside;
  }
  EXPECT_FLOAT_EQ(v.sphere_percentage, static_cast<float>(inside * 100.0 / n));
}

TEST(XyzSpherePercentage, AutoCentreTakesTheMeanOfThePoints) {
  // The four corners of a unit square in the z = 0 plane average to (0.5, 0.5, 0), and none lies
  // within the 0.5 radius.
  std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  Visualisation v;
  v.point_count = 4;
  v.exclude_sphere_auto_centre = true;
  v.exclude_sphere_diameter = 1.0;  // radius 0.5: the four corners lie at 0.707
  sphere_percentage(v, xyz);
  EXPECT_DOUBLE_EQ(v.exclude_sphere_x, 0.5);
  EXPECT_DOUBLE_EQ(v.exclude_sphere_y, 0.5);
  EXPECT_FLOAT_EQ(v.sphere_percentage, 0.0f);
}

TEST(XyzSpherePercentage, IsZeroWithoutPointsRatherThanNotANumber) {
  Visualisation v;
  // With no points there is nothing to average for the auto centre. The percentage is set to 0,
  // replacing the 55 left from before.
  v.point_count = 0;
  v.exclude_sphere_auto_centre = true;
  v.exclude_sphere_diameter = 1;
  v.sphere_percentage = 55;
  sphere_percentage(v, {});
  EXPECT_EQ(v.sphere_percentage, 0.0f);
}

// ---- settings held to their ranges ----

TEST(XyzSettings, KBinsDiametersAndNeighbourDistanceAreHeldToTheirRanges) {
  struct Case {
    int k, bins;
    double diameter;
    int want_k, want_bins;
    bool diameter_held;
  };
  // k is held to 1 to 50 and bins to 1 to 1000. Zero or negative diameters and neighbour distances
  // are replaced by a positive value, while positive ones, however small, are kept.
  const Case cases[] = {{0, 0, 0, 1, 1, true},       {-5, -3, -1, 1, 1, true}, {51, 1001, 0.5, 50, 1000, false},
                        {10, 100, 0.25, 10, 100, false}, {50, 1000, 1e-9, 50, 1000, false}};
  for (const Case& c : cases) {
    Visualisation v;
    v.kmeans_k = c.k;
    v.axis_hist_bins = c.bins;
    v.exclude_sphere_diameter = c.diameter;
    v.include_sphere_diameter = static_cast<float>(c.diameter);
    v.neighbour_distance = static_cast<float>(c.diameter);
    hold_xyz_settings(v);
    EXPECT_EQ(v.kmeans_k, c.want_k);
    EXPECT_EQ(v.axis_hist_bins, c.want_bins);
    EXPECT_GT(v.exclude_sphere_diameter, 0);
    EXPECT_GT(v.include_sphere_diameter, 0);
    EXPECT_GT(v.neighbour_distance, 0);
    if (!c.diameter_held) {
      EXPECT_DOUBLE_EQ(v.exclude_sphere_diameter, c.diameter);
    }
  }
}

TEST(XyzSettings, ABinCountBeyondTheHistogramsBuildsWithoutWritingPastThem) {
  Split s(20);
  for (int i = 0; i < 20; ++i) s.at(CH_TEMPERATURE, i) = i;
  Visualisation v = xyz_instance(20);
  // The count of 5000 is held to 1000 during the build, and the x histogram keeps its
  // kAxisHistCells cells.
  v.axis_hist_bins = 5000;
  std::vector<double> radius(20);
  Rows rows(20);
  build_dotplot_xyz(inputs(s, radius), {}, v, rows.rows());
  EXPECT_EQ(v.axis_hist_bins, 1000);
  EXPECT_EQ(v.axis_hist_x.size(), kAxisHistCells);
}

}  // namespace
}  // namespace trevant
