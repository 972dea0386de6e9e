// The tag orientation tables: the structure every table must have (equal housing pairs, axis
// choices within 0-2, whole permutations, signs of +1 or -1, one inversion per device row, the
// remap a permutation, 24 distinct orientations of one handedness), spot checks of single rows,
// every orientation-page row against the page's own list, and each mounting against a reference
// attitude built with the rotation helpers (the rows known to differ listed with the reason).
#include "calibration/orientation_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/heading.h"
#include "calibration/orientation.h"
#include "calibration/rotations.h"

namespace trevant {
namespace {

constexpr std::size_t kPairValues4 = kDeviceOrientations * kDeviceRowValues;  // one housing of table 4
constexpr std::size_t kPairValues2 = kDeviceOrientations * 3;                 // one housing of table 2

template <class T, std::size_t N>
std::vector<T> slice(const std::array<T, N>& a, std::size_t from, std::size_t count) {
  return {a.begin() + static_cast<std::ptrdiff_t>(from), a.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

bool is_permutation_of_012(int a, int b, int c) {
  return std::set<int>{a, b, c} == std::set<int>{0, 1, 2};
}

TEST(OrientationTables, TheOrientationPageTableHasTheStructureOfAMounting) {
  ASSERT_EQ(orientation_page_table.size(), 384u);
  for (std::size_t r = 0; r < kOrientationPageRows; ++r) {
    const float* t = orientation_page_table.data() + r * kOrientationPageColumns;
    SCOPED_TRACE("row " + std::to_string(r));
    for (std::size_t c = 0; c < kOrientationPageColumns; ++c) EXPECT_EQ(t[c], std::trunc(t[c]));  // whole numbers
    EXPECT_TRUE(is_permutation_of_012(static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[2])));
    // Pitch from the acceleration axis along compass axis 1, roll from the one along axis 2.
    EXPECT_EQ(t[3], t[0]);
    EXPECT_EQ(t[4], t[1]);
    for (std::size_t k = 5; k < 10; ++k) EXPECT_TRUE(t[k] == 1.0F || t[k] == -1.0F) << "sign column " << k;
    EXPECT_TRUE(t[10] == 1.0F || t[10] == -1.0F);  // roll inversion: never 0, so always ticked
    EXPECT_EQ(t[11], 0.0F);                          // "Final pitch invert" never ticked
  }
}

TEST(OrientationTables, DeviceTablesRepeatPerHousingPairAndHoldWholeSettings) {
  ASSERT_EQ(orientation_matrices.size(), 288u);
  ASSERT_EQ(orientation_remap_params.size(), 96u);
  ASSERT_EQ(orientation_matrices_params.size(), 1152u);
  ASSERT_EQ(orientation_orv_visual_matrices.size(), 120u);
  for (std::size_t pair : {0u, 2u}) {
    EXPECT_EQ(slice(orientation_matrices, pair * kPairValues2, kPairValues2),
              slice(orientation_matrices, (pair + 1) * kPairValues2, kPairValues2));
    EXPECT_EQ(slice(orientation_matrices_params, pair * kPairValues4, kPairValues4),
              slice(orientation_matrices_params, (pair + 1) * kPairValues4, kPairValues4));
  }
  const std::vector<std::int32_t> remap{1, 19, 21, 9, 4, 15, 22, 5, 3, 11, 23, 17, 2, 7, 24, 13, 16, 20, 8, 12, 6, 18, 14, 10};
  for (std::size_t s = 0; s < kDeviceHousings; ++s)
    EXPECT_EQ(slice(orientation_remap_params, s * kDeviceOrientations, kDeviceOrientations), remap) << s;
  std::vector<std::int32_t> sorted = remap;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], static_cast<std::int32_t>(i + 1));

  for (std::size_t s = 0; s < kDeviceHousings; ++s)
    for (std::size_t r = 0; r < kDeviceOrientations; ++r) {
      const std::int32_t* t = orientation_matrices_params.data() + s * kPairValues4 + r * kDeviceRowValues;
      SCOPED_TRACE("housing " + std::to_string(s) + " row " + std::to_string(r));
      EXPECT_TRUE(is_permutation_of_012(t[0], t[1], t[2]));
      EXPECT_EQ(t[3], t[0]);
      EXPECT_EQ(t[4], t[1]);
      for (std::size_t k = 5; k < 10; ++k) EXPECT_TRUE(t[k] == 0 || t[k] == 1) << "sign column " << k;
      // Exactly one of the two final inversions.
      EXPECT_TRUE((t[10] == 1 && t[11] == 0) || (t[10] == 0 && t[11] == 1));
    }
}

// The sign (+1 or -1) of the determinant of the matrix whose rows are the three axis codes.
int handedness(const std::int32_t* e) {
  int m[3][3] = {};
  for (int i = 0; i < 3; ++i) m[i][e[i] / 2] = e[i] % 2 == 0 ? 1 : -1;
  const int det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                  m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  return det;
}

TEST(OrientationTables, TheAxisCodesAreTheTwentyFourTurnsOfOneFrame) {
  for (std::size_t s = 0; s < kDeviceHousings; ++s) {
    std::set<std::array<std::int32_t, 3>> seen;
    std::set<int> hands;
    for (std::size_t k = 0; k < kDeviceOrientations; ++k) {
      const std::int32_t* e = orientation_matrices.data() + s * kPairValues2 + k * 3;
      SCOPED_TRACE("housing " + std::to_string(s) + " entry " + std::to_string(k));
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(e[i] >= 0 && e[i] <= 5);
      EXPECT_EQ((std::set<int>{e[0] / 2, e[1] / 2, e[2] / 2}).size(), 3u);  // three different axes
      seen.insert({e[0], e[1], e[2]});
      hands.insert(handedness(e));
    }
    EXPECT_EQ(seen.size(), kDeviceOrientations) << "housing " << s;
    EXPECT_EQ(hands.size(), 1u) << "housing " << s;
  }
}

TEST(OrientationTables, TheDrawingTableHoldsQuarterTurns) {
  for (std::size_t k = 0; k < kDeviceOrientations; ++k) {
    const std::int32_t* e = orientation_orv_visual_matrices.data() + k * 5;
    SCOPED_TRACE("orientation " + std::to_string(k));
    EXPECT_TRUE(e[0] >= 0 && e[0] <= 2);
    EXPECT_TRUE(e[2] >= 0 && e[2] <= 2);
    EXPECT_TRUE(e[4] == 0 || e[4] == 2);
    for (int i : {1, 3}) EXPECT_TRUE(e[i] % 90 == 0 && e[i] >= -180 && e[i] <= 270) << e[i];
  }
}

TEST(OrientationTables, SpotChecks) {
  auto page = [](std::size_t r) { return slice(orientation_page_table, r * 12, 12); };
  EXPECT_EQ(page(0), (std::vector<float>{0, 1, 2, 0, 1, -1, -1, -1, 1, 1, 1, 0}));     // Rotate Z 0
  EXPECT_EQ(page(13), (std::vector<float>{0, 2, 1, 0, 2, 1, -1, -1, -1, 1, 1, 0}));    // Z 90, Rot X -90, Rot Y +90
  EXPECT_EQ(page(22), (std::vector<float>{1, 0, 2, 1, 0, -1, -1, 1, 1, 1, 1, 0}));     // Z 180, Rot Y +180, Rot Y +90
  EXPECT_EQ(page(31), (std::vector<float>{0, 2, 1, 0, 2, -1, 1, -1, 1, -1, 1, 0}));    // Z 270, all flips
  auto device = [](std::size_t s, std::size_t r) { return slice(orientation_matrices_params, s * 288 + r * 12, 12); };
  EXPECT_EQ(device(0, 7), (std::vector<std::int32_t>{2, 1, 0, 2, 1, 1, 0, 1, 1, 0, 0, 1}));
  EXPECT_EQ(device(1, 19), (std::vector<std::int32_t>{2, 0, 1, 2, 0, 1, 1, 1, 1, 1, 0, 1}));
  EXPECT_EQ(device(2, 0), (std::vector<std::int32_t>{0, 1, 2, 0, 1, 1, 1, 1, 1, 1, 0, 1}));
  EXPECT_EQ(device(3, 16), (std::vector<std::int32_t>{0, 2, 1, 0, 2, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(slice(orientation_matrices, 0 * 72 + 6 * 3, 3), (std::vector<std::int32_t>{2, 5, 0}));
  EXPECT_EQ(slice(orientation_matrices, 2 * 72 + 9 * 3, 3), (std::vector<std::int32_t>{2, 0, 5}));
  EXPECT_EQ(slice(orientation_matrices, 3 * 72 + 23 * 3, 3), (std::vector<std::int32_t>{5, 0, 3}));
  EXPECT_EQ(slice(orientation_orv_visual_matrices, 6 * 5, 5), (std::vector<std::int32_t>{2, 180, 0, 270, 2}));
  EXPECT_EQ(slice(orientation_orv_visual_matrices, 20 * 5, 5), (std::vector<std::int32_t>{1, -90, 1, 0, 2}));
}

// ---- Review report: each mounting against a reference attitude. ----

constexpr double kPi = std::numbers::pi;
using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;  // rows

Mat mat_of(const Mat4x4& m) {  // the 3 x 3 part of a column-major matrix
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = m[static_cast<std::size_t>(4 * j + i)];
  return r;
}
Mat ypr(double yaw_deg, double pitch_deg, double roll_deg) {
  Quat1x4 q{};
  quat_1x4_from_yaw_pitch_roll(yaw_deg * kPi / 180, pitch_deg * kPi / 180, roll_deg * kPi / 180, q);
  Mat4x4 m{};
  quat_4x4_from_1x4(m, q);
  return mat_of(m);
}
Vec mul(const Mat& m, const Vec& v) {
  Vec r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
Mat transpose(const Mat& m) {
  Mat r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = m[j][i];
  return r;
}
Mat mul(const Mat& a, const Mat& b) {
  Mat r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

struct Attitude {
  double heading, pitch, roll;  // degrees
};
// Generated attitudes, kept as data.
constexpr Attitude kAttitudes[] = {{32.5, 12, 21}, {147.5, -25, -38}, {251, 40, 10}, {300, -8, 55}};

// The readings of a tag mounted plainly (tag frame = animal frame) at an attitude, in the frame
// the heading's formulas assume: the animal's attitude R = Rz(180 - heading) Ry(-pitch) Rx(roll)
// from the rotation helpers; the accelerometer reads -R^T z and the magnetometer -R^T F for a
// field F dipping at about 63 degrees (the magnetometer axes point opposite to the accelerometer's
// in the plain mounting: its three signs are -1).
void plain_readings(const Attitude& a, Vec& acc, Vec& mag) {
  const Mat rt = transpose(ypr(180.0 - a.heading, -a.pitch, a.roll));
  acc = mul(rt, Vec{0, 0, -1});
  mag = mul(rt, Vec{-0.45, 0, -0.89});
}

// Pitch, roll and heading of tag readings under a row's settings, as the heading computes them.
EventAttitude attitude_of(const HeadingOrientation& o, const Vec& acc, const Vec& mag) {
  const double len = std::sqrt(acc[0] * acc[0] + acc[1] * acc[1] + acc[2] * acc[2]);
  const auto u = [](int v) { return static_cast<std::size_t>(v); };
  const int third = 3 - o.pitch - o.roll;
  CompassFrameEvent e;
  e.sp = o.signs[3] * acc[u(o.pitch)] / len;
  e.sr = o.signs[4] * acc[u(o.roll)] / len;
  e.st = third_axis_sign(o.pitch, o.roll, o.signs[3], o.signs[4]) * acc[u(third)] / len;
  e.m1 = o.signs[0] * mag[u(o.compass[0])];
  e.m2 = o.signs[1] * mag[u(o.compass[1])];
  e.m3 = o.signs[2] * mag[u(o.compass[2])];
  EventAttitude at = event_attitude(e, o.pitch != o.roll);
  if (o.pitch_invert) at.pitch_deg = -at.pitch_deg;
  if (o.roll_invert) at.roll_deg = -at.roll_deg;
  return at;
}

double angle_diff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// Which of heading, pitch and roll differ (by more than 0.5 degrees) from the reference at any
// generated attitude, for readings rotated into the tag by `mount`.
std::string disagreement(const HeadingOrientation& o, const Mat& mount, double pitch_sign, double roll_sign) {
  bool h = false, p = false, r = false;
  for (const Attitude& a : kAttitudes) {
    Vec acc, mag;
    plain_readings(a, acc, mag);
    const EventAttitude at = attitude_of(o, mul(mount, acc), mul(mount, mag));
    h = h || !at.heading_known || std::abs(angle_diff(at.heading_deg, a.heading)) > 0.5;
    p = p || std::abs(at.pitch_deg - pitch_sign * a.pitch) > 0.5;
    r = r || std::abs(angle_diff(at.roll_deg, roll_sign * a.roll)) > 0.5;
  }
  std::string s;
  if (h) s += " heading";
  if (p) s += " pitch";
  if (r) s += " roll";
  return s;
}

Mat rot(int axis, double deg) {
  const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  const double cr = std::abs(c) < 1e-12 ? 0.0 : c, sr = std::abs(s) < 1e-12 ? 0.0 : s;
  if (axis == 0) return Mat{Vec{1, 0, 0}, Vec{0, cr, -sr}, Vec{0, sr, cr}};
  if (axis == 1) return Mat{Vec{cr, 0, sr}, Vec{0, 1, 0}, Vec{-sr, 0, cr}};
  return Mat{Vec{cr, -sr, 0}, Vec{sr, cr, 0}, Vec{0, 0, 1}};
}

TEST(OrientationReview, ReferenceRecoversThePlainMounting) {
  // The reference itself: the first axis settings with no inversion give the attitude back.
  HeadingOrientation plain;
  EXPECT_EQ(disagreement(plain, rot(2, 0), 1, 1), "");
}

// Every row of the orientation page as the page lists it: its caption (the turn, then the ticked
// flips) and its twelve settings, read through the page's lookup.
struct PageRow {
  const char* caption;
  std::array<int, 3> compass;
  int pitch, roll;
  std::array<int, 5> signs;
  bool roll_invert, pitch_invert;
};
const PageRow kPageRows[32] = {
      {"Rotate Z 0", {0, 1, 2}, 0, 1, {-1, -1, -1, 1, 1}, true, false},
      {"Rotate Z 0, Rot X -90", {0, 2, 1}, 0, 2, {-1, -1, 1, 1, 1}, true, false},
      {"Rotate Z 0, Rot Y +180", {0, 1, 2}, 0, 1, {1, 1, 1, 1, 1}, true, false},
      {"Rotate Z 0, Rot X -90, Rot Y +180", {0, 2, 1}, 0, 2, {1, 1, 1, -1, -1}, true, false},
      {"Rotate Z 0, Rot Y +90", {1, 0, 2}, 1, 0, {-1, 1, 1, -1, 1}, true, false},
      {"Rotate Z 0, Rot X -90, Rot Y +90", {1, 2, 0}, 1, 2, {-1, -1, 1, -1, -1}, true, false},
      {"Rotate Z 0, Rot Y +180, Rot Y +90", {1, 0, 2}, 1, 0, {1, -1, 1, 1, -1}, true, false},
      {"Rotate Z 0, Rot X -90, Rot Y +180, Rot Y +90", {1, 2, 0}, 1, 2, {1, 1, 1, 1, 1}, true, false},
      {"Rotate Z 90", {2, 1, 0}, 2, 1, {1, -1, -1, -1, 1}, true, false},
      {"Rotate Z 90, Rot X -90", {1, 2, 0}, 1, 2, {-1, -1, 1, -1, -1}, true, false},
      {"Rotate Z 90, Rot Y +180", {2, 1, 0}, 2, 1, {1, 1, -1, 1, 1}, true, false},
      {"Rotate Z 90, Rot X -90, Rot Y +180", {1, 2, 0}, 1, 2, {-1, 1, 1, 1, -1}, true, false},
      {"Rotate Z 90, Rot Y +90", {2, 0, 1}, 2, 0, {1, 1, -1, -1, -1}, true, false},
      {"Rotate Z 90, Rot X -90, Rot Y +90", {0, 2, 1}, 0, 2, {1, -1, -1, -1, 1}, true, false},
      {"Rotate Z 90, Rot Y +180, Rot Y +90", {2, 0, 1}, 2, 0, {1, -1, -1, 1, -1}, true, false},
      {"Rotate Z 90, Rot X -90, Rot Y +180, Rot Y +90", {0, 2, 1}, 0, 2, {1, 1, 1, -1, -1}, true, false},
      {"Rotate Z 180", {0, 1, 2}, 0, 1, {1, -1, 1, -1, 1}, true, false},
      {"Rotate Z 180, Rot X -90", {0, 2, 1}, 0, 2, {1, -1, -1, -1, 1}, true, false},
      {"Rotate Z 180, Rot Y +180", {0, 1, 2}, 0, 1, {-1, 1, 1, 1, -1}, true, false},
      {"Rotate Z 180, Rot X -90, Rot Y +180", {0, 2, 1}, 0, 2, {-1, 1, -1, 1, -1}, true, false},
      {"Rotate Z 180, Rot Y +90", {1, 0, 2}, 1, 0, {1, 1, 1, -1, -1}, true, false},
      {"Rotate Z 180, Rot X -90, Rot Y +90", {1, 2, 0}, 1, 2, {1, -1, -1, 1, -1}, true, false},
      {"Rotate Z 180, Rot Y +180, Rot Y +90", {1, 0, 2}, 1, 0, {-1, -1, 1, 1, 1}, true, false},
      {"Rotate Z 180, Rot X -90, Rot Y +180, Rot Y +90", {1, 2, 0}, 1, 2, {-1, 1, 1, 1, -1}, true, false},
      {"Rotate Z 270", {2, 1, 0}, 2, 1, {-1, 1, -1, -1, 1}, true, false},
      {"Rotate Z 270, Rot X -90", {1, 2, 0}, 1, 2, {1, -1, -1, 1, -1}, true, false},
      {"Rotate Z 270, Rot Y +180", {2, 1, 0}, 2, 1, {-1, 1, 1, -1, 1}, true, false},
      {"Rotate Z 270, Rot X -90, Rot Y +180", {1, 2, 0}, 1, 2, {1, 1, 1, 1, 1}, true, false},
      {"Rotate Z 270, Rot Y +90", {2, 0, 1}, 2, 0, {-1, 1, -1, -1, 1}, true, false},
      {"Rotate Z 270, Rot X -90, Rot Y +90", {0, 2, 1}, 0, 2, {-1, -1, 1, 1, 1}, true, false},
      {"Rotate Z 270, Rot Y +180, Rot Y +90", {2, 0, 1}, 2, 0, {-1, -1, -1, 1, 1}, true, false},
      {"Rotate Z 270, Rot X -90, Rot Y +180, Rot Y +90", {0, 2, 1}, 0, 2, {-1, 1, -1, 1, -1}, true, false},
};

TEST(OrientationTables, EveryOrientationPageRowGivesTheSettingsOfItsMounting) {
  const char* turns[4] = {"Rotate Z 0", "Rotate Z 90", "Rotate Z 180", "Rotate Z 270"};
  for (int row = 0; row < 32; ++row) {
    const PageRow& c = kPageRows[row];
    // The caption names the row: turn x 8 + flip1 + 2 flip2 + 4 flip3.
    std::string caption = turns[row / 8];
    if (row & 1) caption += ", Rot X -90";
    if (row & 2) caption += ", Rot Y +180";
    if (row & 4) caption += ", Rot Y +90";
    ASSERT_EQ(caption, c.caption);
    SCOPED_TRACE(c.caption);
    const HeadingOrientation o = orientation_page_settings(row);
    EXPECT_EQ(o.compass, c.compass);
    EXPECT_EQ(o.pitch, c.pitch);
    EXPECT_EQ(o.roll, c.roll);
    EXPECT_EQ(o.signs, c.signs);
    EXPECT_EQ(o.roll_invert, c.roll_invert);
    EXPECT_EQ(o.pitch_invert, c.pitch_invert);
  }
}

// The orientation page's mountings against the reference attitude: the turn about Z, then the
// flips in the order the page names them, the readings turned by that mounting. The signs of
// pitch and roll compared with are fixed by the plain row's inversions.
TEST(OrientationReview, OrientationPageRowsAgainstTheReference) {
  // Rows whose heading, pitch or roll differ from the reference. The reason is the same for all:
  // the rows are the page's table as given, and no one order of turn and flips reproduces them
  // (of 192 orders, signs and inversions of the mounting tried, the best explains 12 rows). The
  // table is kept as given, since settings and habits of its users rest on it, so these rows are
  // pinned here: a changed row changes what it disagrees in.
  const std::pair<int, const char*> known_differences[] = {
      {1, " roll"},  {2, " pitch roll"},  {4, " heading pitch roll"},  {5, " heading"},
      {6, " heading pitch roll"},  {7, " heading roll"},  {8, " heading pitch roll"},  {9, " pitch roll"},
      {10, " heading pitch roll"}, {11, " heading pitch roll"}, {13, " heading pitch roll"}, {14, " heading"},
      {16, " roll"}, {17, " roll"}, {20, " heading pitch roll"}, {21, " heading"},
      {22, " heading pitch roll"}, {23, " heading pitch roll"}, {24, " heading pitch roll"}, {25, " pitch roll"},
      {26, " heading pitch roll"}, {27, " heading roll"}, {28, " heading"}, {29, " heading pitch roll"}};
  std::map<int, std::string> want;
  for (const auto& [row, what] : known_differences) want[row] = what;
  const HeadingOrientation row0 = orientation_page_settings(0);
  const double pitch_sign = row0.pitch_invert ? -1 : 1, roll_sign = row0.roll_invert ? -1 : 1;
  const Mat flips[3] = {rot(0, -90), rot(1, 180), rot(1, 90)};
  int agree = 0;
  for (int row = 0; row < 32; ++row) {
    Mat f = rot(2, 0);
    for (int k = 0; k < 3; ++k)
      if (row & (1 << k)) f = mul(f, flips[k]);
    const Mat m = mul(rot(2, 90.0 * (row / 8)), f);
    const std::string d = disagreement(orientation_page_settings(row), m, pitch_sign, roll_sign);
    EXPECT_EQ(d, want[row]) << kPageRows[row].caption;
    agree += d.empty();
  }
  EXPECT_EQ(agree, 8) << "rows 0, 3, 12, 15, 18, 19, 30 and 31 give the reference attitude";
}

// The scene's 24 device orientations: each entry's surge, heave and sway codes name the tag axis
// along the animal's forward, vertical and sideways axis. How a housing's sensors sit is not
// known here, so entry 0 (the first row of the remap) is taken as the plain mounting: entry k's
// tag is turned by A_k A_0^T from it, and its remapped row of table 4 should give the attitude
// that entry 0's row gives for the plain readings. Entry 0 against the reference is reported too.
Mat axes_of(const std::int32_t* e) {  // rows: tag axes; columns: forward, sideways, vertical
  Mat m{};
  const std::int32_t codes[3] = {e[0], e[2], e[1]};
  for (std::size_t body = 0; body < 3; ++body)
    m[static_cast<std::size_t>(codes[body] / 2)][body] = codes[body] % 2 == 0 ? 1 : -1;
  return m;
}

// The entries of housing pair `s` whose remapped rows give, for readings turned by the axis
// codes of housing `geometry`, the attitude entry 0's row gives for the plain readings.
std::vector<std::size_t> entries_agreeing_with_entry_0(std::size_t s, std::size_t geometry, std::string& report) {
  const auto row_of = [&](std::size_t k) { return orientation_remap_params[s * kDeviceOrientations + k] - 1; };
  const HeadingOrientation plain = device_orientation_settings(static_cast<int>(s), row_of(0));
  const std::int32_t* set = orientation_matrices.data() + geometry * kPairValues2;
  const Mat a0t = transpose(axes_of(set));
  std::vector<std::size_t> agree;
  for (std::size_t k = 0; k < kDeviceOrientations; ++k) {
    const Mat m = mul(axes_of(set + k * 3), a0t);
    const HeadingOrientation row = device_orientation_settings(static_cast<int>(s), row_of(k));
    bool h = false, p = false, r = false;
    for (const Attitude& a : kAttitudes) {
      Vec acc, mag;
      plain_readings(a, acc, mag);
      const EventAttitude want = attitude_of(plain, acc, mag);
      const EventAttitude got = attitude_of(row, mul(m, acc), mul(m, mag));
      h = h || got.heading_known != want.heading_known || std::abs(angle_diff(got.heading_deg, want.heading_deg)) > 0.5;
      p = p || std::abs(got.pitch_deg - want.pitch_deg) > 0.5;
      r = r || std::abs(angle_diff(got.roll_deg, want.roll_deg)) > 0.5;
    }
    if (!h && !p && !r) agree.push_back(k);
    else
      report += "  entry " + std::to_string(k) + " (row " + std::to_string(row_of(k)) + "):" + (h ? " heading" : "") +
                (p ? " pitch" : "") + (r ? " roll" : "") + "\n";
  }
  return agree;
}

TEST(OrientationReview, DeviceOrientationRowsAgainstTheReference) {
  std::vector<std::size_t> all(kDeviceOrientations);
  for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
  for (std::size_t s : {0u, 2u}) {
    SCOPED_TRACE("housings " + std::to_string(s) + " and " + std::to_string(s + 1));
    // Entry 0 is the plain mounting only up to how the housing's sensors sit, which is not known
    // here: against the reference it differs in heading and pitch (its row inverts pitch).
    const HeadingOrientation plain =
        device_orientation_settings(static_cast<int>(s), orientation_remap_params[s * kDeviceOrientations] - 1);
    EXPECT_EQ(disagreement(plain, rot(2, 0), 1, 1), " heading pitch");
    // Turned as the axis codes of housings 0 and 1 say, every entry's row gives entry 0's
    // attitude: each of the 48 rows is the mounting its entry draws.
    std::string report;
    EXPECT_EQ(entries_agreeing_with_entry_0(s, 0, report), all) << report;
  }
  // The rows of housings 2 and 3 follow the axis codes of housings 0 and 1 (above), not their
  // own: turned by their own codes only entries 0, 6, 8 and 14 agree.
  std::string report;
  EXPECT_EQ(entries_agreeing_with_entry_0(2, 2, report), (std::vector<std::size_t>{0, 6, 8, 14})) << report;
}

}  // namespace
}  // namespace trevant
