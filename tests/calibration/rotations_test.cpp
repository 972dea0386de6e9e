// Rotation helpers: compose and invert, the four extraction cases, slerp and the relative
// rotation, and matrices against an independent construction from axis and angle.
#include "calibration/rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace trevant {
namespace {

Quat1x4 unit(double x, double y, double z, double w) {
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n), static_cast<float>(w / n)};
}

Quat1x4 random_unit(std::mt19937& rng) {
  std::normal_distribution<double> g;
  return unit(g(rng), g(rng), g(rng), g(rng));
}

// Rotation by `angle` about the unit axis k (Rodrigues), column-major, built without quaternions.
Mat4x4 axis_angle(double kx, double ky, double kz, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), v = 1 - c;
  const double r[3][3] = {{c + kx * kx * v, kx * ky * v - kz * s, kx * kz * v + ky * s},
                          {ky * kx * v + kz * s, c + ky * ky * v, ky * kz * v - kx * s},
                          {kz * kx * v - ky * s, kz * ky * v + kx * s, c + kz * kz * v}};
  Mat4x4 m{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[static_cast<std::size_t>(4 * col + row)] = static_cast<float>(r[row][col]);
  m[15] = 1;
  return m;
}

void expect_same_rotation(const Quat1x4& a, const Quat1x4& b, double tol) {
  const double sign = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]) < 0 ? -1 : 1;
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(a[k], sign * b[k], tol) << k;
}

TEST(Rotations, ComposeThenInvertReturnsTheInput) {
  std::mt19937 rng(1);
  for (int i = 0; i < 200; ++i) {
    Mat4x4 a{}, b{}, c{}, back{};
    quat_4x4_from_1x4(a, random_unit(rng));
    quat_4x4_from_1x4(b, random_unit(rng));
    quat_multiply(a, b, c);
    Mat4x4 bt{};  // the inverse of a rotation is its transpose
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) bt[static_cast<std::size_t>(4 * col + r)] = b[static_cast<std::size_t>(4 * r + col)];
    quat_multiply(c, bt, back);
    for (std::size_t k = 0; k < 16; ++k) ASSERT_NEAR(back[k], a[k], 2e-6) << i << " " << k;
    // quatnext multiplies the other way round: right x left.
    Mat4x4 next = a;
    quatnext(next, bt, c);
    Mat4x4 expected{};
    quat_multiply(c, bt, expected);
    for (std::size_t k : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u}) ASSERT_NEAR(next[k], expected[k], 1e-6);
  }
}

TEST(Rotations, EveryExtractionCaseGivesPlusOrMinusQ) {
  std::mt19937 rng(2);
  std::normal_distribution<double> g(0.0, 0.15);
  // A quaternion whose component k dominates takes case 1 (x), 2 (y), 3 (z) or 4 (w).
  const int want_case[4] = {1, 2, 3, 4};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 50; ++i) {
      double c[4] = {g(rng), g(rng), g(rng), g(rng)};
      c[k] = (i % 2 ? -1.0 : 1.0) * (1 + std::fabs(g(rng)));
      const Quat1x4 q = unit(c[0], c[1], c[2], c[3]);
      Mat4x4 m{};
      quat_4x4_from_1x4(m, q);
      ASSERT_EQ(quat_get1x4_case(m), want_case[k]) << k << " " << i;
      Quat1x4 back{};
      quat_get1x4(m, back);
      expect_same_rotation(back, q, 2e-6);
    }
  }
  // The identity through case 4; 180 degrees about X through case 1.
  Mat4x4 id{};
  quat_4x4_from_1x4(id, {0, 0, 0, 1});
  Quat1x4 q{};
  quat_get1x4(id, q);
  EXPECT_EQ(quat_get1x4_case(id), 4);
  EXPECT_EQ(q, (Quat1x4{0, 0, 0, 1}));
  const Mat4x4 x180 = axis_angle(1, 0, 0, M_PI);
  EXPECT_EQ(quat_get1x4_case(x180), 1);
  quat_get1x4(x180, q);
  expect_same_rotation(q, {1, 0, 0, 0}, 1e-6);
  // A matrix holding NaN: the identity, not NaN passed on.
  Mat4x4 bad{};
  bad.fill(std::nanf(""));
  quat_get1x4(bad, q);
  EXPECT_EQ(q, (Quat1x4{0, 0, 0, 1}));
}

TEST(Rotations, MatricesMatchAxisAndAngle) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-M_PI, M_PI);
  for (int i = 0; i < 100; ++i) {
    const Quat1x4 axis = random_unit(rng);
    const double n = std::sqrt(double{axis[0]} * axis[0] + double{axis[1]} * axis[1] + double{axis[2]} * axis[2]);
    const double kx = axis[0] / n, ky = axis[1] / n, kz = axis[2] / n, angle = u(rng);
    const Mat4x4 want = axis_angle(kx, ky, kz, angle);
    const Quat1x4 q = unit(kx * std::sin(angle / 2), ky * std::sin(angle / 2), kz * std::sin(angle / 2), std::cos(angle / 2));
    Mat4x4 full{}, part{};
    quat_4x4_from_1x4(full, q);
    quaternion(part, q[0], q[1], q[2], q[3]);
    for (std::size_t k : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u}) {
      ASSERT_NEAR(full[k], want[k], 2e-6);
      ASSERT_NEAR(part[k], want[k], 2e-6);
    }
    for (std::size_t k : {3u, 7u, 11u, 12u, 13u, 14u}) ASSERT_EQ(full[k], 0.0f);
    ASSERT_EQ(full[15], 1.0f);
  }
  // Yaw, pitch and roll: Rz(yaw) Ry(pitch) Rx(roll).
  const double yaw = 0.7, pitch = -0.4, roll = 1.9;
  Mat4x4 zy{}, zyx{};
  quat_multiply(axis_angle(0, 0, 1, yaw), axis_angle(0, 1, 0, pitch), zy);
  quat_multiply(zy, axis_angle(1, 0, 0, roll), zyx);
  Quat1x4 q{};
  Mat4x4 m{};
  quat_1x4_from_yaw_pitch_roll(yaw, pitch, roll, q);
  quat_4x4_from_1x4(m, q);
  for (std::size_t k : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u}) EXPECT_NEAR(m[k], zyx[k], 2e-6);
}

TEST(Rotations, SlerpCases) {
  const Quat1x4 a = unit(0.1, 0.2, 0.3, 0.9);
  Quat1x4 out{};
  quat_slerp_1x4(a, a, out, 0.3f);
  EXPECT_EQ(out, a);
  // Nearly identical: |s| < 0.001 while |d| < 1 gives stop.
  const Quat1x4 b = {0.0f, 0.0f, 0.0009f, 0.9999996f};
  quat_slerp_1x4({0, 0, 0, 1}, b, out, 0.3f);
  EXPECT_EQ(out, b);
  // Halfway between the identity and 90 degrees about Z is 45 degrees about Z.
  const Quat1x4 z90 = unit(0, 0, std::sin(M_PI / 4), std::cos(M_PI / 4));
  quat_slerp_1x4({0, 0, 0, 1}, z90, out, 0.5f);
  expect_same_rotation(out, unit(0, 0, std::sin(M_PI / 8), std::cos(M_PI / 8)), 1e-6);
  // The ends.
  quat_slerp_1x4({0, 0, 0, 1}, z90, out, 1.0f);
  expect_same_rotation(out, z90, 1e-6);
}

TEST(Rotations, DifferenceOfRotations) {
  Mat4x4 m{}, qdiff{};
  quat_4x4_from_1x4(m, unit(0.3, -0.2, 0.5, 0.7));
  Quat1x4 q1{}, q2{}, d{};
  float yaw = 1, pitch = 1, roll = 1;
  quat_diff(m, m, qdiff, q1, q2, d, yaw, pitch, roll);
  expect_same_rotation(d, {0, 0, 0, 1}, 1e-6);
  EXPECT_NEAR(yaw, 0, 1e-4);
  EXPECT_NEAR(pitch, 0, 1e-4);
  EXPECT_NEAR(roll, 0, 1e-4);
  EXPECT_NEAR(qdiff[0], 1, 1e-6);
  EXPECT_NEAR(qdiff[5], 1, 1e-6);
  // From the identity to yaw 30, pitch 20, roll -10 degrees: those angles back.
  Mat4x4 id{}, target{};
  quat_4x4_from_1x4(id, {0, 0, 0, 1});
  Quat1x4 t{};
  const double r = M_PI / 180;
  quat_1x4_from_yaw_pitch_roll(30 * r, 20 * r, -10 * r, t);
  quat_4x4_from_1x4(target, t);
  quat_diff(id, target, qdiff, q1, q2, d, yaw, pitch, roll);
  EXPECT_NEAR(yaw, 30, 1e-3);
  EXPECT_NEAR(pitch, 20, 1e-3);
  EXPECT_NEAR(roll, -10, 1e-3);
  // Pitch is held to 90 degrees.
  quat_1x4_from_yaw_pitch_roll(0, M_PI / 2, 0, t);
  quat_4x4_from_1x4(target, t);
  quat_diff(id, target, qdiff, q1, q2, d, yaw, pitch, roll);
  EXPECT_NEAR(pitch, 90, 0.05);  // asin near 1 magnifies float rounding
  EXPECT_LE(pitch, 90.0f);
}

TEST(Rotations, StepsTowardsAPresetOrientationArrive) {
  Mat4x4 view{}, next{};
  quat_4x4_from_1x4(view, unit(0.4, 0.1, -0.3, 0.8));
  Quat1x4 src{}, dst{}, s{};
  for (int i = 0; i < 60; ++i) {
    quat_rotate_to_ortho(0.5, 0.2, -0.1, view, src, dst, next, s, 0.2f);
    view = next;
  }
  Mat4x4 want{};
  quat_4x4_from_1x4(want, dst);
  for (std::size_t k = 0; k < 16; ++k) EXPECT_NEAR(view[k], want[k], 1e-4);
}

}  // namespace
}  // namespace trevant
