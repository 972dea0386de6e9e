// Ellipsoid kernels: the composed fit against the step-by-step fit, generated ellipsoids in random
// orientations made spherical, the per-step integer correction against its stage form, and the
// guards of the scan's scaling, the colours and the interpolated offsets.
#include "calibration/ellipsoid_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace trevant {
namespace {

struct Cloud {
  std::vector<double> xyz, x, y, z, r;
  PointCloud view() const { return {x, y, z, r}; }
};

using Rot = std::array<double, 9>;
Rot random_rotation(std::mt19937& rng) {
  // A uniform quaternion.
  std::normal_distribution<double> g;
  double q[4] = {g(rng), g(rng), g(rng), g(rng)};
  const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& v : q) v /= l;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
          2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
          2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

// n directions spread evenly over the sphere, stretched by the semi-axes and turned by `m`.
Cloud ellipsoid(const Vec3d& axes, const Rot& m, int n) {
  Cloud c;
  const double golden = M_PI * (3 - std::sqrt(5.0));
  for (int i = 0; i < n; ++i) {
    const double zz = 1 - 2 * (i + 0.5) / n, rr = std::sqrt(1 - zz * zz), a = golden * i;
    const double p[3] = {axes[0] * rr * std::cos(a), axes[1] * rr * std::sin(a), axes[2] * zz};
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = m[3 * k] * p[0] + m[3 * k + 1] * p[1] + m[3 * k + 2] * p[2];
    c.x.push_back(q[0]);
    c.y.push_back(q[1]);
    c.z.push_back(q[2]);
    c.xyz.insert(c.xyz.end(), {q[0], q[1], q[2]});
    c.r.push_back(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]));
  }
  return c;
}

Vec3d farthest(const Cloud& c) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < c.r.size(); ++i)
    if (c.r[i] > c.r[best]) best = i;
  return end_with_positive_x({c.x[best], c.y[best], c.z[best]});
}

// Relative spread of the radii: standard deviation over mean.
double spread(const std::vector<double>& r) {
  const double m = std::accumulate(r.begin(), r.end(), 0.0) / static_cast<double>(r.size());
  double ss = 0;
  for (double v : r) ss += (v - m) * (v - m);
  return std::sqrt(ss / static_cast<double>(r.size() - 1)) / m;
}

TEST(EllipsoidKernels, ComposedFitEqualsTheStepwiseFit) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.8, 1.3);
  for (int t = 0; t < 24; ++t) {
    const Cloud c = ellipsoid({0.5 * u(rng), 0.5 * u(rng), 0.5 * u(rng)}, random_rotation(rng), 3000);
    EllipsoidOptions o;
    o.first_rotation = t % 2 == 0;
    o.second_rotation = t % 3 != 0;
    o.resize_xy = t % 5 != 1;
    o.resize_yz = t % 7 != 2;
    o.reverse = t % 4 != 3;
    const Vec3d e = rotate_stored_end(farthest(c), t * 7 - 80, 40 - t * 3);
    EllipsoidFit fast, slow;
    fast.squash_ratio = slow.squash_ratio = 1.1;  // previous values, kept when there is no new one
    EllipsoidScratch s;
    std::vector<double> a(c.xyz.size()), ar(c.r.size()), b(c.xyz.size());
    fit_ellipsoid(c.view(), e, o, fast, s, a, ar);
    fit_ellipsoid_stepwise(c.xyz, e, o, slow, b);
    SCOPED_TRACE(t);
    ASSERT_EQ(fast.sufficient, slow.sufficient);
    EXPECT_EQ(fast.squash_found, slow.squash_found);
    EXPECT_NEAR(fast.correction_angle, slow.correction_angle, 1e-9);
    EXPECT_NEAR(fast.squash_ratio, slow.squash_ratio, 1e-9);
    EXPECT_NEAR(fast.maxx, slow.maxx, 1e-9);
    EXPECT_NEAR(fast.maxy, slow.maxy, 1e-9);
    EXPECT_NEAR(fast.maxz, slow.maxz, 1e-9);
    EXPECT_NEAR(fast.ratio_xy, slow.ratio_xy, 1e-9);
    EXPECT_NEAR(fast.ratio_yz, slow.ratio_yz, 1e-9);
    EXPECT_EQ(fast.ratio_xy_bool, slow.ratio_xy_bool);
    EXPECT_EQ(fast.ratio_yz_bool, slow.ratio_yz_bool);
    EXPECT_NEAR(fast.mean_mag_dist, slow.mean_mag_dist, 1e-12);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-9) << i;
  }
}

// 100 random orientations, the spread of the radii after the search's end
// (the farthest point) and the fit at zero correction angles.
struct SpreadCase {
  Vec3d axes;
  bool near_sphere;  // axes within 5 % of each other: ends below 0.5 %; else at least 5 times smaller
};
TEST(EllipsoidKernels, RandomOrientationsBecomeSpherical) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> five(0.95, 1.0);
  double worst_near = 0, worst_ratio = 1e9;
  for (int t = 0; t < 100; ++t) {
    for (const SpreadCase& sc : {SpreadCase{{0.5 * five(rng), 0.5 * five(rng), 0.5 * five(rng)}, true},
                                 SpreadCase{{0.65, 0.5, 0.4}, false}}) {
      const Cloud c = ellipsoid(sc.axes, random_rotation(rng), 10000);
      EllipsoidFit f;
      EllipsoidScratch s;
      std::vector<double> out(c.xyz.size()), r(c.r.size());
      fit_ellipsoid(c.view(), farthest(c), EllipsoidOptions{}, f, s, out, r);
      ASSERT_TRUE(f.sufficient) << t;
      const double before = spread(c.r), after = spread(r);
      if (sc.near_sphere) worst_near = std::max(worst_near, after);
      else worst_ratio = std::min(worst_ratio, before / after);
    }
  }
  RecordProperty("worst_near_sphere_spread", std::to_string(worst_near));
  RecordProperty("least_reduction_1.3_1.0_0.8", std::to_string(worst_ratio));
  std::printf("near-sphere worst spread %.5f, 1.3/1.0/0.8 least reduction %.2f\n", worst_near, worst_ratio);
  EXPECT_LT(worst_near, 0.005);
  EXPECT_GE(worst_ratio, 5.0);
}

// The search lost the sign of Ex: an end with Ex < 0 was not turned onto +Y and the fit worked in
// a wrong frame.
TEST(EllipsoidKernels, EitherEndOfTheAxisGivesTheSameFit) {
  std::mt19937 rng(5);
  const Cloud c = ellipsoid({0.65, 0.5, 0.4}, random_rotation(rng), 4000);
  const Vec3d e = farthest(c);
  EXPECT_GE(e[0], 0.0);
  const Vec3d turned = rotate_stored_end({-e[0], -e[1], -e[2]}, 0, 0);
  EXPECT_GE(turned[0], 0.0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(turned[static_cast<std::size_t>(k)], e[static_cast<std::size_t>(k)], 1e-12);
  // The alignment angles put the end on +Y.
  const double txy = ellipsoid_theta_xy(e), tyz = ellipsoid_theta_yz(e, txy, true);
  const double x = std::cos(txy) * e[0] - std::sin(txy) * e[1], y = std::sin(txy) * e[0] + std::cos(txy) * e[1];
  const double z = std::cos(tyz) * e[2] + std::sin(tyz) * y;
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(z, 0, 1e-12);
  // A zero end gives angles of 0, not NaN.
  EXPECT_EQ(ellipsoid_theta_xy({0, 0, 0}), 0.0);
  EXPECT_EQ(ellipsoid_theta_yz({0, 0, 0}, 0, true), 0.0);
}

TEST(EllipsoidKernels, TooFewPointsNearAnAxisClearTheParameters) {
  // Only the +Y cap: no point within 20 degrees of +X.
  Cloud c;
  for (int i = 0; i < 200; ++i) {
    const double a = i * 0.1, t = 0.2;
    const double p[3] = {0.5 * std::sin(t) * std::cos(a), 0.5 * std::cos(t), 0.5 * std::sin(t) * std::sin(a)};
    c.x.push_back(p[0]), c.y.push_back(p[1]), c.z.push_back(p[2]);
    c.xyz.insert(c.xyz.end(), {p[0], p[1], p[2]});
    c.r.push_back(0.5);
  }
  EllipsoidFit f;
  f.ratio_xy = 1.2;
  f.squash_ratio = 1.3;
  f.correction_angle = 0.4;
  EllipsoidScratch s;
  std::vector<double> out(c.xyz.size(), -1), r(c.r.size(), -1);
  fit_ellipsoid(c.view(), {0.1, 0.5, 0.0}, EllipsoidOptions{}, f, s, out, r);
  EXPECT_FALSE(f.sufficient);
  EXPECT_EQ(f.ratio_xy, 0.0);
  EXPECT_EQ(f.mean_mag_dist, kInvalidVariance);
  EXPECT_EQ(out, c.xyz);  // the corrected cloud reverts to the original
  // No point within 0.05 gauss of the XZ plane: angle and squash keep their values.
  EXPECT_EQ(f.correction_angle, 0.4);
  EXPECT_EQ(f.squash_ratio, 1.3);
}

TEST(EllipsoidKernels, CorrectionEqualsItsStageFormAndRoundsEveryStep) {
  std::mt19937 rng(8);
  std::uniform_int_distribution<std::int32_t> v(-3000, 3000);
  const std::size_t n = 4000;
  std::vector<std::int32_t> src[3], fast[3], slow[3];
  for (int k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < n; ++i) src[k].push_back(v(rng));
    fast[k].assign(n, 0);
    slow[k].assign(n, 0);
  }
  for (const EllipsoidCorrection& c :
       {EllipsoidCorrection{{0.2, 0.4, -0.1}, 0.3, 1.2, 1.1, 1.05, true, false, {100, -50, 7}},
        EllipsoidCorrection{{-0.3, 0.1, 0.25}, -1.0, 0.9, 1.3, 1.2, false, true, {0, 0, 0}},
        // A zero end and zero ratios (cleared parameters): no NaN, no division by zero.
        EllipsoidCorrection{{0, 0, 0}, 0, 1, 0, 0, false, false, {10, 10, 10}}}) {
    const auto a = correct_ellipsoid(c, {src[0], src[1], src[2]}, {fast[0], fast[1], fast[2]});
    const auto b = correct_ellipsoid_per_event(c, {src[0], src[1], src[2]}, {slow[0], slow[1], slow[2]});
    EXPECT_EQ(a.theta_xy, b.theta_xy);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(fast[k], slow[k]);
  }
  // The identity correction returns every value unchanged (the rounding of exact values is exact).
  const EllipsoidCorrection id{{0, 1, 0}, 0, 1, 1, 1, true, true, {0, 0, 0}};
  correct_ellipsoid(id, {src[0], src[1], src[2]}, {fast[0], fast[1], fast[2]});
  for (int k = 0; k < 3; ++k) EXPECT_EQ(fast[k], src[k]);
}

TEST(EllipsoidKernels, ScanScalingAndColoursNeverDivideByZero) {
  std::vector<double> final_grid(kScanCells, 0.0), search(kScanCells, 0.0);
  // Every evaluation invalid.
  ScanProgress p;
  for (int a : {-179, 1})
    for (int b : {-179, 1}) scan_record(p, final_grid, scan_cell(a, b), kInvalidVariance);
  scan_display(p, final_grid, search);
  ScanMinimum m = scan_finish(search, final_grid, 180);
  for (double v : final_grid) ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(m.a, -179);
  EXPECT_EQ(m.b, -179);
  // One value everywhere.
  std::fill(final_grid.begin(), final_grid.end(), 0.0);
  std::fill(search.begin(), search.end(), 0.0);
  p = {};
  for (int a : {-179, 1})
    for (int b : {-179, 1}) scan_record(p, final_grid, scan_cell(a, b), 0.25);
  scan_display(p, final_grid, search);
  for (double v : search) ASSERT_TRUE(std::isfinite(v));
  // The least cell wins, the first of equals in a-outer order.
  std::fill(final_grid.begin(), final_grid.end(), 0.0);
  std::fill(search.begin(), search.end(), 0.0);
  p = {};
  const double values[4] = {0.3, 0.2, 0.2, 0.4};  // (-179,-179) (-179,1) (1,-179) (1,1)
  int i = 0;
  for (int a : {-179, 1})
    for (int b : {-179, 1}) scan_record(p, final_grid, scan_cell(a, b), values[i++]);
  scan_display(p, final_grid, search);
  EXPECT_DOUBLE_EQ(search[scan_cell(1, 1)], 1.0);
  m = scan_finish(search, final_grid, 180);
  EXPECT_EQ(m.a, -179);
  EXPECT_EQ(m.b, 1);
  // Colours of a cloud of one radius.
  const std::vector<double> r(5, 0.5);
  std::vector<double> rgba(20);
  colour_by_range(r, 0.5, 0.5, 10, 300, rgba);
  for (double v : rgba) ASSERT_TRUE(std::isfinite(v));
  EXPECT_DOUBLE_EQ(rgba[1], -0.3);
  EXPECT_EQ(scan_angles(2).size(), 180u);
}

TEST(EllipsoidKernels, SyntheticSphereAndSpheresOfTheFullMagnetometry) {
  const auto s = synthetic_sphere(2.0, {0.1, 0.2, 0.3});
  ASSERT_EQ(s.size(), 5304u * 3);
  for (std::size_t i = 0; i < s.size(); i += 3)
    ASSERT_NEAR(std::hypot(s[i] + 0.1, s[i + 1] + 0.2, s[i + 2] + 0.3), 1.0, 1e-5);
  const std::vector<std::uint8_t> sel{0, 1, 0, 1};
  EXPECT_EQ(selected_sphere_list(sel), (std::vector<std::int32_t>{1, 3}));
  std::vector<float> pts;
  for (int i = 0; i < 10; ++i) pts.insert(pts.end(), {static_cast<float>(i), 0.f, 0.f});
  FullMagSpheres v{pts, 4, 2.0, 0, sel};
  std::vector<float> single;
  std::int64_t count = 0;
  bool last = false;
  ASSERT_TRUE(transfer_sphere(v, 1, single, count, last));
  EXPECT_EQ(count, 4);
  EXPECT_FALSE(last);
  EXPECT_FLOAT_EQ(single[0], 4.0f + 2.0f);  // spacing of sphere 1 added back
  ASSERT_TRUE(transfer_sphere(v, 2, single, count, last));
  EXPECT_EQ(count, 2);  // the remainder
  EXPECT_TRUE(last);
  EXPECT_FALSE(transfer_sphere(v, 3, single, count, last));
}

// Spheres spread along z had their spacing added back to x.
TEST(EllipsoidKernels, ASphereSpreadAlongZGetsItsSpacingBackOnZ) {
  std::vector<float> pts;
  for (int i = 0; i < 6; ++i) pts.insert(pts.end(), {0.5f, 0.25f, -3.0f * static_cast<float>(i / 3)});
  const std::vector<std::uint8_t> sel{1, 1};
  const FullMagSpheres v{pts, 3, 3.0, 2, sel};
  std::vector<float> single;
  std::int64_t count = 0;
  bool last = false;
  ASSERT_TRUE(transfer_sphere(v, 1, single, count, last));
  ASSERT_EQ(single.size(), 9u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ((std::vector<float>(single.begin() + 3 * i, single.begin() + 3 * i + 3)),
              (std::vector<float>{0.5f, 0.25f, 0.0f}));
}

// The split's last event was left without the interpolated offset.
TEST(EllipsoidKernels, InterpolatedOffsetsReachTheSplitsLastEvent) {
  const std::vector<std::int32_t> events{100, 200, 400};
  const std::vector<float> ox{0.0f, 1.0f, 2.0f}, oy{0, 0, 0}, oz{0.5f, 0.5f, 0.5f};
  std::vector<std::int32_t> m[3], r[3];
  for (int k = 0; k < 3; ++k) {
    m[k].assign(200, 0);
    r[k].assign(200, 0);
  }
  std::vector<std::string> lines;
  // The split covers whole-file events 150..349.
  add_interpolated_offsets({events, {ox, oy, oz}}, 150, 200, {m[0], m[1], m[2]}, {r[0], r[1], r[2]}, lines);
  EXPECT_EQ(m[0][0], static_cast<std::int32_t>(0.5f * 4096));  // event 150, halfway 0 -> 1
  EXPECT_EQ(m[0][50], 4096);                                   // event 200
  EXPECT_EQ(m[0][199], static_cast<std::int32_t>(4096 * (1.0f + 149.0f / 200.0f)));  // event 349, last
  EXPECT_EQ(r[0][199], m[0][199]);
  EXPECT_EQ(m[2][199], 2048);
  EXPECT_EQ(lines.size(), 2u);
  // Entries out of order are skipped with a line, not divided by zero.
  const std::vector<std::int32_t> bad{100, 100};
  const std::vector<float> two{1, 2};
  lines.clear();
  add_interpolated_offsets({bad, {two, two, two}}, 50, 100, {m[0], m[1], m[2]}, {r[0], r[1], r[2]}, lines);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace trevant
