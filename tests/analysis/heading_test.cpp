// Pitch, roll and heading on generated splits: attitudes built from known yaw, pitch and roll
// (rotation matrices applied to gravity and to a dipping magnetic field) come back out of the
// channels for two axis-and-sign settings; the compass offset, the degenerate vectors, the
// circular mean, the Kalman heading, AAV, the angular velocity, the cumulative heading and the
// fallbacks and reactions of the settings.
#include "analysis/heading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/angle_kernels.h"
#include "analysis/derived_state.h"
#include "analysis/heading_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/parallel.h"
#include "app/overlay_state.h"
#include "vedba_fixture.h"

namespace trevant {
namespace {

constexpr double kPi = std::numbers::pi;
double rad(double deg) { return deg * kPi / 180.0; }

// Which magnetometer channel is compass axis 1-3, which acceleration axis gives pitch and roll,
// and the five signs.
struct AxisSettings {
  const char* name;
  int mag[3];
  int pitch_axis, roll_axis;
  int sign[5];
};

const AxisSettings kSettings[] = {
    {"first_values", {0, 1, 2}, 0, 1, {-1, -1, -1, 1, 1}},
    {"permuted_and_flipped", {2, 0, 1}, 2, 0, {1, -1, 1, -1, 1}},
};

struct Attitude {
  double heading, pitch, roll;  // degrees
};

class Heading : public testing::Test, public test::VedbaFixture {
 protected:
  static constexpr std::int64_t kStretch = 48;  // events per attitude; more than any window here
  // Large magnitudes keep the rounding of the inputs below the output quanta.
  static constexpr double kAcc = 200000.0;
  static constexpr double kMag = 200000.0;

  HeadingState& h() { return app->heading; }
  std::int32_t at(int c, std::int64_t t) { return app->store.at(c, t); }
  int sixth_sign = 0;  // the third axis's sign apply() sets: Automatic unless a test says otherwise

  void apply(const AxisSettings& s) {
    app->analysis.compass_6_neg_val = sixth_sign;
    for (int k = 0; k < 3; ++k) (&h().mag_heading_combo1_val)[k] = s.mag[k];
    h().mag_heading_pitch_combo_val = s.pitch_axis;
    h().mag_heading_roll_combo_val = s.roll_axis;
    int* signs[5] = {&app->analysis.compass_1_neg_val, &app->analysis.compass_2_neg_val,
                     &app->analysis.compass_3_neg_val, &app->analysis.compass_4_neg_val,
                     &app->analysis.compass_5_neg_val};
    for (int k = 0; k < 5; ++k) *signs[k] = s.sign[k];
  }

  // Writes one event whose smoothed acceleration and magnetometer give the attitude a. In the
  // compass frame gravity reads (-sin p, -cos p sin r, -cos p cos r) and the field is the
  // horizontal field turned by the heading, tilted by the pitch about axis 2 and the roll about
  // axis 1.
  void write(const AxisSettings& s, std::int64_t t, const Attitude& a) {
    const double p = rad(a.pitch), r = rad(a.roll), yaw = rad(a.heading - 180.0);
    const double g[3] = {-std::sin(p), -std::cos(p) * std::sin(r), -std::cos(p) * std::cos(r)};
    // Horizontal field of 0.45 with a dip component of 0.89.
    const double f[3] = {0.45 * std::cos(yaw), 0.45 * std::sin(yaw), 0.89};
    // Ry(p): (x cos p + z sin p, y, -x sin p + z cos p); then Rx(-r): (x, y cos r + z sin r, -y sin r + z cos r).
    const double q[3] = {f[0] * std::cos(p) + f[2] * std::sin(p), f[1], -f[0] * std::sin(p) + f[2] * std::cos(p)};
    const double m[3] = {q[0], q[1] * std::cos(r) + q[2] * std::sin(r), -q[1] * std::sin(r) + q[2] * std::cos(r)};
    std::int32_t acc[3];
    acc[s.pitch_axis] = static_cast<std::int32_t>(std::lround(s.sign[3] * g[0] * kAcc));
    acc[s.roll_axis] = static_cast<std::int32_t>(std::lround(s.sign[4] * g[1] * kAcc));
    // The third axis carries the sign that makes the sensor frame right-handed, as a real sensor's.
    acc[3 - s.pitch_axis - s.roll_axis] = static_cast<std::int32_t>(
        std::lround(third_axis_sign(s.pitch_axis, s.roll_axis, s.sign[3], s.sign[4]) * g[2] * kAcc));
    for (int k = 0; k < 3; ++k) {
      set_acc(k, t, acc[k]);
      app->store.at(CH_MAG_NORM_X + s.mag[k], t) = static_cast<std::int32_t>(std::lround(s.sign[k] * m[k] * kMag));
    }
  }

  // A split of constant stretches, one per attitude (and one spare at either end); returns the
  // middle event of each attitude's stretch after computing the channels.
  std::vector<std::int64_t> run(const AxisSettings& s, const std::vector<Attitude>& as) {
    apply(s);
    make_split(static_cast<std::int64_t>(as.size() + 2) * kStretch);
    std::vector<std::int64_t> mids;
    for (std::size_t i = 0; i < as.size() + 2; ++i) {
      const Attitude& a = as[i == 0 ? 0 : (i > as.size() ? as.size() - 1 : i - 1)];
      for (std::int64_t t = 0; t < kStretch; ++t) write(s, static_cast<std::int64_t>(i) * kStretch + t, a);
      if (i >= 1 && i <= as.size()) mids.push_back(static_cast<std::int64_t>(i) * kStretch + kStretch / 2);
    }
    smooth_acc_for_compass_heading(*app);
    calculate_magnetic_heading(*app);
    return mids;
  }

  static double circular_diff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
  }
};

std::vector<Attitude> sweep(bool vary_pitch, bool vary_roll) {
  std::vector<Attitude> out;
  const double angles[] = {-60, -45, -30, -10, 0, 10, 30, 45, 60};
  for (double hd = 0; hd < 360; hd += 15)
    for (double p : angles)
      for (double r : angles) {
        if ((!vary_pitch && p != 0) || (!vary_roll && r != 0)) continue;
        out.push_back({hd + 2.5, vary_pitch ? p : 0, vary_roll ? r : 0});
      }
  return out;
}

TEST_F(Heading, RecoversKnownAttitudesForEveryAxisSetting) {
  // Tolerance: one quantum of each channel plus the rounding of the generated inputs.
  const double pitch_tol = 1.0 / 500 + 0.002, heading_tol = 1.0 / 4096 + 0.004;
  for (const AxisSettings& s : kSettings) {
    for (auto [vp, vr] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
      SCOPED_TRACE(std::string(s.name) + (vp ? " pitch" : "") + (vr ? " roll" : ""));
      const auto as = sweep(vp, vr);
      const auto mids = run(s, as);
      int bad = 0;
      for (std::size_t i = 0; i < as.size() && bad < 5; ++i) {
        const std::int64_t t = mids[i];
        const double hd = at(CH_HEADING, t) / 4096.0, p = at(CH_PITCH, t) / 500.0, r = at(CH_ROLL, t) / 500.0;
        const bool ok = std::fabs(circular_diff(hd, as[i].heading)) <= heading_tol &&
                        std::fabs(p - as[i].pitch) <= pitch_tol && std::fabs(r - as[i].roll) <= pitch_tol;
        if (!ok) {
          ++bad;
          ADD_FAILURE() << "heading " << as[i].heading << " pitch " << as[i].pitch << " roll " << as[i].roll
                        << " gave " << hd << ", " << p << ", " << r;
        }
        EXPECT_GE(at(CH_HEADING, t), 0);
        EXPECT_LT(at(CH_HEADING, t), 360 * 4096);
      }
    }
  }
}

TEST_F(Heading, RollOverTheFullCircleGivesTheHeadingOfAnInvertedAnimal) {
  // Roll came from an arcsine alone: past 90 degrees it folded back and the heading was wrong by
  // up to 180 degrees.
  std::vector<double> rolls = {-179, 179};
  for (double r = -175; r <= 180; r += 5) rolls.push_back(r);
  struct Band {
    std::vector<double> pitches;
    double tol;
  };
  const Band bands[] = {{{-75, -60, -45, -30, -15, 0, 15, 30, 45, 60, 75}, 0.1}, {{-85, -80, 80, 85}, 0.5}};
  for (const AxisSettings& s : kSettings) {
    for (const Band& band : bands) {
      std::vector<Attitude> as;
      for (double hd = 2.5; hd < 360; hd += 45)
        for (double p : band.pitches)
          for (double r : rolls) as.push_back({hd, p, r});
      SCOPED_TRACE(std::string(s.name) + " tolerance " + std::to_string(band.tol));
      // Upright and inverted alike: the record's third-axis sign is set by hand, as the sensor's.
      sixth_sign = third_axis_sign(s.pitch_axis, s.roll_axis, s.sign[3], s.sign[4]);
      const auto mids = run(s, as);
      int bad = 0;
      for (std::size_t i = 0; i < as.size() && bad < 5; ++i) {
        const std::int64_t t = mids[i];
        const double hd = at(CH_HEADING, t) / 4096.0, p = at(CH_PITCH, t) / 500.0, r = at(CH_ROLL, t) / 500.0,
                     r_smooth = at(CH_ROLL_SMOOTH, t) / 500.0;
        const bool ok = std::fabs(circular_diff(hd, as[i].heading)) <= band.tol &&
                        std::fabs(p - as[i].pitch) <= band.tol && std::fabs(circular_diff(r, as[i].roll)) <= band.tol &&
                        std::fabs(circular_diff(r_smooth, as[i].roll)) <= band.tol && r > -180 - 1e-9 && r <= 180;
        if (!ok) {
          ++bad;
          ADD_FAILURE() << "heading " << as[i].heading << " pitch " << as[i].pitch << " roll " << as[i].roll
                        << " gave " << hd << ", " << p << ", " << r << " (smoothed roll " << r_smooth << ")";
        }
      }
    }
  }
}

// The attitude as the arcsine form computed it, for rolls of less than 90 degrees.
EventAttitude arcsine_attitude(const CompassFrameEvent& e) {
  constexpr double kRadToDeg = 57.295780490442965;
  auto clamp_unit = [](double v) { return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v); };
  EventAttitude a;
  const double spc = clamp_unit(e.sp);
  const double p = -std::asin(spc);
  const double sinp = -spc, cp = std::sqrt(std::max(0.0, 1.0 - spc * spc));
  double r = 0, sinr = 0, cr = 1;
  if (cp > 1e-12) {
    const double src = clamp_unit(e.sr / cp);
    r = -std::asin(src);
    sinr = -src;
    cr = std::sqrt(std::max(0.0, 1.0 - src * src));
  }
  const double xh = e.m1 * cp - e.m2 * sinp * sinr - e.m3 * cr * sinp;
  const double yh = e.m2 * cr - e.m3 * sinr;
  a.pitch_deg = p * kRadToDeg;
  a.roll_deg = r * kRadToDeg;
  if (xh != 0) a.heading_deg = std::atan2(yh, xh) * kRadToDeg + 180.0;
  if (a.heading_deg > 360.0) a.heading_deg -= 360.0;
  if (a.heading_deg < 0.0) a.heading_deg += 360.0;
  a.heading_known = xh != 0;
  return a;
}

TEST(EventAttitude, UprightAnimalsGiveTheArcsineFormsAnglesAndTheSameAxisKeepsIt) {
  std::mt19937_64 rng(16);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    double a[3] = {u(rng), u(rng), u(rng)};
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (len < 1e-3) continue;
    const CompassFrameEvent e{a[0] / len, a[1] / len, -std::fabs(a[2]) / len, u(rng), u(rng), u(rng)};
    const EventAttitude ref = arcsine_attitude(e);
    for (const bool third : {true, false}) {
      CompassFrameEvent f = e;
      if (!third) f.st = std::fabs(f.st);  // not read without a third axis
      const EventAttitude got = event_attitude(f, third);
      ASSERT_NEAR(got.pitch_deg, ref.pitch_deg, 1e-9);
      ASSERT_NEAR(got.roll_deg, ref.roll_deg, 1e-9);
      ASSERT_EQ(got.heading_known, ref.heading_known);
      ASSERT_NEAR(wrapped_difference_deg(got.heading_deg, ref.heading_deg), 0.0, 1e-9);
    }
    ++compared;
  }
  EXPECT_GT(compared, 190000);
}

// The vectorised block form against the per-event form on events of every kind: upright and
// inverted, near the vertical (where a careless arcsine loses digits), zero field, level and
// zero acceleration. Within 1e-9 degrees; whether the heading is known exactly as there.
TEST(EventAttitude, BlockFormEqualsThePerEventForm) {
  std::mt19937_64 rng(1616);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<CompassFrameEvent> events;
  for (int i = 0; i < 100003; ++i) {  // not a whole number of blocks
    double a[3] = {u(rng), u(rng), u(rng)};
    if (i % 7 == 0) a[0] = std::copysign(1.0 - std::pow(10.0, -1.0 - 15.0 * std::fabs(u(rng))), a[0]);  // near vertical
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    CompassFrameEvent e{a[0] / len, a[1] / len, a[2] / len, u(rng), u(rng), u(rng)};
    if (i % 7 == 0) e.sp = a[0];
    if (i % 11 == 0) e.m1 = e.m2 = e.m3 = 0;           // no field
    if (i % 13 == 0) e.sp = e.sr = e.st = 0;           // zero acceleration counts as level
    if (i % 17 == 0) e.sp = i % 2 ? 1.0 : -1.0;        // vertical: roll counts as 0
    if (i % 19 == 0) e.m2 = e.m3 = 0, e.sp = e.sr = 0;  // Xh alone
    events.push_back(e);
  }
  for (const bool third : {true, false}) {
    std::vector<EventAttitude> got(events.size());
    event_attitudes(events, third, got);
    for (std::size_t i = 0; i < events.size(); ++i) {
      const EventAttitude ref = event_attitude(events[i], third);
      ASSERT_NEAR(got[i].pitch_deg, ref.pitch_deg, 1e-9) << i;
      ASSERT_NEAR(got[i].roll_deg, ref.roll_deg, 1e-9) << i;
      ASSERT_EQ(got[i].heading_known, ref.heading_known) << i;
      ASSERT_NEAR(got[i].heading_deg, ref.heading_deg, 1e-9) << i;
    }
  }
}

TEST(EventAttitude, VectorArgumentsEqualTheScalarArithmeticToTheLastBit) {
  // The block form takes the inverse tangents' arguments several events at a time in vector
  // registers; every angle must be what the same arithmetic one event at a time gives, bit for
  // bit, including clamped components, near-vertical pitches, inverted animals and no field.
  std::mt19937_64 rng(1617);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<CompassFrameEvent> events;
  for (int i = 0; i < 20011; ++i) {
    CompassFrameEvent e{u(rng), u(rng), u(rng), u(rng), u(rng), u(rng)};
    if (i % 5 == 0) e.sp *= 1.01;                            // beyond 1: clamped
    if (i % 7 == 0) e.sp = std::copysign(1.0 - 1e-13, e.sp);  // cos p below the roll's limit
    if (i % 11 == 0) e.m1 = e.m2 = e.m3 = 0;
    if (i % 13 == 0) e.sr = 3.0 * e.sr;                      // |sin r| beyond 1: clamped
    if (i % 19 == 0) e.m2 = e.m3 = 0;
    events.push_back(e);
  }
  auto clamp_unit = [](double v) { return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v); };
  auto angle = [](double y, double x) {
    double a;
    atan2_block(&y, &x, &a, 1);
    return a;
  };
  constexpr double kRadToDeg = 57.295780490442965;
  for (const bool third : {true, false}) {
    std::vector<EventAttitude> got(events.size());
    event_attitudes(events, third, got);
    for (std::size_t i = 0; i < events.size(); ++i) {
      const CompassFrameEvent& e = events[i];
      const double spc = clamp_unit(e.sp);
      const double sinp = -spc, cp = std::sqrt(std::max(0.0, 1.0 - spc * spc));
      double sinr = 0, cr = 1;
      if (cp > 1e-12) {
        sinr = -clamp_unit(e.sr / cp);
        cr = std::sqrt(std::max(0.0, 1.0 - sinr * sinr));
        if (third && e.st > 0) cr = -cr;
      }
      const double yh = e.m2 * cr - e.m3 * sinr, xh = e.m1 * cp - e.m2 * sinp * sinr - e.m3 * cr * sinp;
      ASSERT_EQ(got[i].pitch_deg, -angle(spc, std::sqrt((1.0 - spc) * (1.0 + spc))) * kRadToDeg) << i;
      ASSERT_EQ(got[i].roll_deg, angle(sinr, cr) * kRadToDeg) << i;
      ASSERT_EQ(got[i].heading_known, xh != 0 || yh != 0) << i;
      if (xh != 0) {
        double h = angle(yh, xh) * kRadToDeg + 180.0;
        if (h > 360.0) h -= 360.0;
        if (h < 0.0) h += 360.0;
        ASSERT_EQ(got[i].heading_deg, h) << i;
      }
    }
  }
}

TEST(EventAttitude, BlockInverseTangentKeepsTheMathLibrarysSignsAndDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> y = {0.0, -0.0, 0.0, -0.0, 1.0, -1.0, 1.0, -1.0, 1e-300, -1e300, 3.0, -inf, 0.7, 2.4142135623730951};
  std::vector<double> x = {1.0, 1.0, -1.0, -1.0, 0.0, 0.0, -0.0, -0.0, -1.0, 1e-300, inf, 2.0, 1.0, 1.0};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int i = 0; i < 20001; ++i) {
    y.push_back(u(rng) * std::pow(10.0, 8.0 * u(rng)));
    x.push_back(u(rng) * std::pow(10.0, 8.0 * u(rng)));
  }
  std::vector<double> out(y.size());
  atan2_block(y.data(), x.data(), out.data(), y.size());
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double ref = std::atan2(y[i], x[i]);
    ASSERT_NEAR(out[i], ref, 1e-15) << y[i] << " " << x[i];
    ASSERT_EQ(std::signbit(out[i]), std::signbit(ref)) << y[i] << " " << x[i];
  }
}

TEST(EventAttitude, BlockSinesAndCosinesEqualTheMathLibrarys) {
  std::vector<double> a = {0.0, -0.0, std::numbers::pi / 4, -std::numbers::pi / 2, std::numbers::pi, 3 * std::numbers::pi / 4};
  for (int k = -720; k <= 720; ++k) a.push_back(k * std::numbers::pi / 360.0);  // every half degree over two turns
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(-8.0, 8.0);
  for (int i = 0; i < 20001; ++i) a.push_back(u(rng));
  std::vector<double> sn(a.size()), cs(a.size());
  sincos_block(a.data(), sn.data(), cs.data(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_NEAR(sn[i], std::sin(a[i]), 1e-15) << a[i];
    ASSERT_NEAR(cs[i], std::cos(a[i]), 1e-15) << a[i];
  }
  EXPECT_TRUE(std::signbit(sn[1]));
}

TEST(EventAttitude, ThirdAxisSignMakesTheFrameRightHanded) {
  struct Case {
    int pitch_axis, roll_axis, s4, s5, s3;
  };
  for (const Case& c : {Case{0, 1, 1, 1, 1}, Case{1, 0, 1, 1, -1}, Case{1, 2, 1, 1, 1}, Case{2, 1, 1, 1, -1},
                        Case{2, 0, -1, 1, -1}, Case{0, 2, 1, -1, 1}, Case{1, 1, 1, 1, 0}})
    EXPECT_EQ(third_axis_sign(c.pitch_axis, c.roll_axis, c.s4, c.s5), c.s3)
        << c.pitch_axis << c.roll_axis << c.s4 << c.s5;
}

TEST(EventAttitude, WrappedDifferenceTakesTheShortWayRound) {
  EXPECT_DOUBLE_EQ(wrapped_difference_deg(179, -179), -2);
  EXPECT_DOUBLE_EQ(wrapped_difference_deg(-179, 179), 2);
  EXPECT_DOUBLE_EQ(wrapped_difference_deg(30, 10), 20);
  EXPECT_DOUBLE_EQ(wrapped_difference_deg(-4e6, 0), wrapped_difference_deg(std::fmod(-4e6, 360.0), 0));
}

TEST(EventAttitude, CircularMeanOfRollsAcrossOneEightyAndSlidingEqualsResummed) {
  std::vector<std::int32_t> in(400), slid(400, 7), resummed(400, 7);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> jitter(-3000, 3000);
  for (std::size_t i = 0; i < in.size(); ++i) {
    int v = 179 * 500 + jitter(rng);
    if (v > 90000) v -= 180000;  // past +180: stored as its negative equivalent
    in[i] = v;
  }
  circular_running_mean(in, 500.0, 20, WindowSums::Sliding, slid);
  circular_running_mean(in, 500.0, 20, WindowSums::Resummed, resummed);
  EXPECT_EQ(slid[0], 7);  // outside h to n - h: not written
  for (std::size_t t = 10; t < 390; ++t) {
    EXPECT_NEAR(slid[t], resummed[t], 1) << t;
    EXPECT_LT(std::fabs(wrapped_difference_deg(slid[t] / 500.0, 179)), 6.0) << t;
  }
}

// The mean is taken in blocks of the channel: across the blocks' edges it must stay the naive
// mean of every window (the math library's sines, cosines and inverse tangent, re-summed).
TEST(EventAttitude, CircularMeanOverManyBlocksEqualsTheNaiveMean) {
  // Blocks of two parallel parts: every event of the first 40000, and beyond them a sample and
  // the events around the block boundaries.
  constexpr auto kBlock = static_cast<std::size_t>(2 * kParallelPart);
  const std::size_t n = 2 * kBlock + 5000;
  std::vector<std::int32_t> in(n);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> step(-400, 400);
  int v = 0;
  for (auto& x : in) {
    v += step(rng);
    if (v > 90000) v -= 180000;
    if (v <= -90000) v += 180000;
    x = v;
  }
  for (const int w : {2, 21, 400}) {
    for (const WindowSums how : {WindowSums::Sliding, WindowSums::Resummed}) {
      std::vector<std::int32_t> got(n, 7);
      circular_running_mean(in, 500.0, w, how, got);
      const auto h = static_cast<std::size_t>(w / 2);
      EXPECT_EQ(got[h - 1], 7);
      for (std::size_t t = h; t < n - h; ++t) {
        const std::size_t from_edge = (t - h) % kBlock;
        if (t >= 40000 && t % 97 != 0 && from_edge > 2 && from_edge < kBlock - 2) continue;
        double c = 0, s = 0;
        for (std::size_t i = t - h; i < t + h; ++i) {
          c += std::cos(in[i] / 500.0 * std::numbers::pi / 180.0);
          s += std::sin(in[i] / 500.0 * std::numbers::pi / 180.0);
        }
        const double want = std::atan2(s, c) * 180.0 / std::numbers::pi * 500.0;
        // The stored count may differ by one where the angle lies on a truncation boundary.
        ASSERT_NEAR(got[t], std::trunc(want), 1.0) << "window " << w << " event " << t;
      }
      EXPECT_EQ(got[n - h], 7);
    }
  }
}

TEST_F(Heading, InversionsAndOffsetsApplyToTheStoredPitchAndRoll) {
  const AxisSettings& s = kSettings[0];
  h().compass_heading_pitch_offset_tb.set_text("2.5");
  h().compass_heading_roll_offset_tb.set_text("x");  // bad: 0, written back
  h().mag_compass_final_pitch_invert_cb.set_checked(true);
  h().mag_compass_final_roll_invert_cb_val = true;
  const auto mids = run(s, {{100, 20, -30}});
  EXPECT_EQ(h().compass_heading_roll_offset_tb.text(), "0");
  EXPECT_NEAR(at(CH_PITCH, mids[0]) / 500.0, -(20 + 2.5), 0.005);
  EXPECT_NEAR(at(CH_ROLL, mids[0]) / 500.0, 30, 0.005);
  EXPECT_NEAR(at(CH_HEADING, mids[0]) / 4096.0, 100, 0.005);  // the heading uses the true roll
}

// The margins read 0, a heading of north: "Heading at the last event 0".
TEST_F(Heading, MarginEventsHoldTheNearestComputedAttitude) {
  const auto mids = run(kSettings[0], {{100, 20, -30}});
  const std::int64_t n = app->store.target_events, m = 20;  // compass window 20, magnetometer 10
  ASSERT_NE(at(CH_HEADING, m), 0);
  for (int c : {CH_HEADING, CH_PITCH, CH_ROLL}) {
    for (std::int64_t t : {std::int64_t{0}, m - 1}) EXPECT_EQ(at(c, t), at(c, m)) << c << " " << t;
    for (std::int64_t t : {n - m, n - 1}) EXPECT_EQ(at(c, t), at(c, n - m - 1)) << c << " " << t;
  }
}

// The smoothed and Kalman headings read 0 at their ends, a heading of north, also after the
// compass offset turned the events between them.
TEST_F(Heading, SmoothedAndKalmanHeadingEndsHoldTheNearestValueThroughACompassOffset) {
  run(kSettings[0], {{100, 20, -30}});
  const std::int64_t n = app->store.target_events, w = 3, lag = 50;  // half the heading window 7; the filter's lag
  const struct {
    const char* text;
    double heading;
  } offsets[] = {{"0", 100}, {"10", 110}};
  for (const auto& o : offsets) {
    SCOPED_TRACE(std::string("compass offset ") + o.text);
    h().orientation_scene_ORV_compass_offset_tb.set_text(o.text);
    h().compass_offset_set_button.click();
    EXPECT_NEAR(at(CH_HEADING_SMOOTH, w) / 4096.0, o.heading, 0.005);
    for (std::int64_t t : {std::int64_t{0}, w - 1}) EXPECT_EQ(at(CH_HEADING_SMOOTH, t), at(CH_HEADING_SMOOTH, w)) << t;
    for (std::int64_t t : {n - w, n - 1}) EXPECT_EQ(at(CH_HEADING_SMOOTH, t), at(CH_HEADING_SMOOTH, n - w - 1)) << t;
    EXPECT_NEAR(at(CH_HEADING_KALMAN, 1) / 4096.0, o.heading, 0.5);
    EXPECT_EQ(at(CH_HEADING_KALMAN, 0), at(CH_HEADING_KALMAN, 1));
    for (std::int64_t t : {n - lag, n - 1}) EXPECT_EQ(at(CH_HEADING_KALMAN, t), at(CH_HEADING_KALMAN, n - lag - 1)) << t;
  }
}

TEST_F(Heading, CompassOffsetShiftsTheHeadingAlone) {
  const auto mids = run(kSettings[0], {{355, 10, 5}, {100, -20, 15}});
  const std::int32_t pitch0 = at(CH_PITCH, mids[0]), roll1 = at(CH_ROLL, mids[1]);
  h().orientation_scene_ORV_compass_offset_tb.set_text("10");
  h().compass_offset_set_button.click();
  EXPECT_NEAR(at(CH_HEADING, mids[0]) / 4096.0, 5, 0.005);
  EXPECT_NEAR(at(CH_HEADING, mids[1]) / 4096.0, 110, 0.005);
  EXPECT_NEAR(at(CH_HEADING_SMOOTH, mids[1]) / 4096.0, 110, 0.005);
  EXPECT_EQ(at(CH_PITCH, mids[0]), pitch0);
  EXPECT_EQ(at(CH_ROLL, mids[1]), roll1);
  // Back to 0 restores the heading; a bad offset counts as 0 and is written back.
  h().orientation_scene_ORV_compass_offset_tb.set_text("east");
  h().compass_offset_set_button.click();
  EXPECT_EQ(h().orientation_scene_ORV_compass_offset_tb.text(), "0");
  EXPECT_NEAR(at(CH_HEADING, mids[0]) / 4096.0, 355, 0.005);
}

TEST_F(Heading, DegenerateVectorsNeverGiveNaN) {
  apply(kSettings[0]);
  make_split(200);
  // Events 40-79: a horizontal field along -axis 1 read as heading 270 (Xh = 0, Yh > 0 after signs).
  for (std::int64_t t = 0; t < 200; ++t) {
    set_acc(2, t, -4096);
    app->store.at(CH_MAG_NORM_Y, t) = -2000;  // m2 = +2000/4096 after the sign: Xh = 0, Yh > 0
  }
  for (std::int64_t t = 100; t < 200; ++t) {
    for (int k = 0; k < 3; ++k) set_acc(k, t, 0);  // no acceleration at all
    if (t >= 150) app->store.at(CH_MAG_NORM_Y, t) = 0;  // and no field either
  }
  smooth_acc_for_compass_heading(*app);
  calculate_magnetic_heading(*app);
  EXPECT_EQ(at(CH_HEADING, 60), 270 * 4096);
  EXPECT_EQ(at(CH_HEADING, 125), 270 * 4096);  // level when there is no acceleration
  EXPECT_EQ(at(CH_PITCH, 125), 0);
  EXPECT_EQ(at(CH_HEADING, 170), 270 * 4096);  // both 0: the previous heading
  // Pitch straight up: the roll has no meaning and stays 0.
  for (std::int64_t t = 0; t < 200; ++t) {
    set_acc(0, t, -4096);
    set_acc(1, t, 0);
    set_acc(2, t, 0);
  }
  smooth_acc_for_compass_heading(*app);
  calculate_magnetic_heading(*app);
  EXPECT_EQ(at(CH_PITCH, 60), 90 * 500);
  EXPECT_EQ(at(CH_ROLL, 60), 0);
  // No vertical component: sr / cos p is 1 up to rounding, and the roll is a full -90 degrees.
  for (std::int32_t ay : {1, 77, 1000, 3001, 4095}) {
    for (std::int64_t t = 0; t < 200; ++t) {
      set_acc(0, t, 1234);
      set_acc(1, t, ay);
    }
    smooth_acc_for_compass_heading(*app);
    calculate_magnetic_heading(*app);
    EXPECT_NEAR(at(CH_ROLL, 60), -90 * 500, 1) << ay;
  }
}

// The heading step runs in parts on several threads; every channel must come out as on one thread,
// also where parts start inside a stretch without a horizontal field (the previous heading held).
TEST_F(Heading, ChannelsAreTheSameOnOneThreadAndOnSeveral) {
  apply(kSettings[0]);
  constexpr std::int64_t n = 400000;
  make_split(n);
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::int32_t> acc(-8000, 8000), mag(-3000, 3000);
  for (std::int64_t t = 0; t < n; ++t) {
    for (int k = 0; k < 3; ++k) set_acc(k, t, acc(rng));
    // Whole stretches with no field: their headings come from the last event before them.
    const bool still = (t / 20000) % 3 == 1;
    for (int k = 0; k < 3; ++k) app->store.at(CH_MAG_NORM_X + k, t) = still ? 0 : mag(rng);
  }
  const int channels[] = {CH_PITCH, CH_ROLL, CH_HEADING, CH_PITCH_SMOOTH, CH_ROLL_SMOOTH, CH_HEADING_SMOOTH,
                          CH_HEADING_KALMAN, CH_AAV, CH_ANGULAR_VELOCITY};
  auto compute = [&](int threads) {
    platform::set_max_worker_threads(threads);
    smooth_acc_for_compass_heading(*app);
    app->analysis.magnetic_heading_correction = false;
    calculate_magnetic_heading(*app);
    platform::set_max_worker_threads(0);
    std::vector<std::vector<std::int32_t>> out;
    for (int c : channels) out.emplace_back(app->store.channel(c).begin(), app->store.channel(c).end());
    return out;
  };
  const auto one = compute(1);
  const auto several = compute(8);
  for (std::size_t c = 0; c < std::size(channels); ++c)
    for (std::int64_t t = 0; t < n; ++t) ASSERT_EQ(several[c][t], one[c][t]) << "channel " << channels[c] << " event " << t;
}

TEST_F(Heading, StoredAttitudeIsTheBlockFormOfEachEventsCompassFrame) {
  // The heading step builds each event's compass frame from the channels and takes the block
  // form over it: the stored pitch, roll and heading must be those of event_attitudes.
  for (const AxisSettings& s : kSettings) {
    SCOPED_TRACE(s.name);
    apply(s);
    constexpr std::int64_t n = 5000;
    make_split(n);
    std::mt19937 rng(13);
    std::uniform_int_distribution<std::int32_t> acc(-9000, 9000), mag(-3000, 3000);
    for (std::int64_t t = 0; t < n; ++t)
      for (int k = 0; k < 3; ++k) {
        set_acc(k, t, (t / 50) % 9 == 4 ? 0 : acc(rng));
        app->store.at(CH_MAG_NORM_X + k, t) = (t / 70) % 11 == 3 ? 0 : mag(rng);
      }
    smooth_acc_for_compass_heading(*app);
    app->analysis.magnetic_heading_correction = false;
    calculate_magnetic_heading(*app);
    const int pa = s.pitch_axis, ra = s.roll_axis, ta = 3 - pa - ra;
    std::vector<CompassFrameEvent> frames;
    // The margin of the largest window in front of the heading.
    int w = std::max(h().compass_heading_acc_smoothing_slider_val, app->analysis.magnetometer_smoothing_val);
    w = std::max(w, std::stoi(app->derived.median_filter_window.text()));
    const std::int64_t m = 2 * (w / 2);
    // The third axis's sign (Automatic): the one that puts the sorted third-axis readings' middle
    // value below 0.
    std::vector<std::int32_t> third;
    for (std::int64_t t = m; t < n - m; ++t) third.push_back(at(CH_ACC_COMPASS_X + ta, t));
    std::sort(third.begin(), third.end());
    const std::int32_t middle = third[third.size() / 2];
    const double s_third = middle > 0 ? -1.0 : (middle < 0 ? 1.0 : third_axis_sign(pa, ra, s.sign[3], s.sign[4]));
    for (std::int64_t t = m; t < n - m; ++t) {
      const double a[3] = {static_cast<double>(at(CH_ACC_COMPASS_X, t)), static_cast<double>(at(CH_ACC_COMPASS_Y, t)),
                           static_cast<double>(at(CH_ACC_COMPASS_Z, t))};
      const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      const double inv = len > 0 ? 1.0 / len : 0.0;
      frames.push_back({static_cast<double>(s.sign[3]) * at(CH_ACC_COMPASS_X + pa, t) * inv,
                        static_cast<double>(s.sign[4]) * at(CH_ACC_COMPASS_X + ra, t) * inv,
                        s_third * at(CH_ACC_COMPASS_X + ta, t) * inv,
                        at(CH_MAG_NORM_X + s.mag[0], t) * (s.sign[0] / 4096.0),
                        at(CH_MAG_NORM_X + s.mag[1], t) * (s.sign[1] / 4096.0),
                        at(CH_MAG_NORM_X + s.mag[2], t) * (s.sign[2] / 4096.0)});
    }
    std::vector<EventAttitude> ref(frames.size());
    event_attitudes(frames, true, ref);
    double hd = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
      const std::int64_t t = m + static_cast<std::int64_t>(i);
      ASSERT_EQ(at(CH_PITCH, t), trunc_to_i32(ref[i].pitch_deg * 500.0)) << t;
      ASSERT_EQ(at(CH_ROLL, t), trunc_to_i32(ref[i].roll_deg * 500.0)) << t;
      if (ref[i].heading_known) hd = ref[i].heading_deg;
      // With no compass offset only a heading of a whole turn changes: it is north.
      const std::int32_t raw = trunc_to_i32(hd * 4096.0);
      ASSERT_EQ(at(CH_HEADING, t), raw == 360 * 4096 ? 0 : raw) << t;
    }
  }
}

TEST_F(Heading, CircularMeanAcrossNorthAndSlidingEqualsResummed) {
  make_split(400);
  for (std::int64_t t = 0; t < 400; ++t) app->store.at(CH_HEADING, t) = (t % 2 ? 350 : 10) * 4096;
  calculate_heading_smoothing(*app);
  const std::int32_t v = at(CH_HEADING_SMOOTH, 200);
  EXPECT_TRUE(v <= 4 || v >= 360 * 4096 - 4) << v;  // north, not south
  EXPECT_EQ(at(CH_HEADING_SMOOTH, 2), at(CH_HEADING_SMOOTH, 3));  // the end holds the first full window

  std::mt19937 rng(7);
  make_split(20000);
  std::uniform_int_distribution<std::int32_t> d(0, 360 * 4096 - 1);
  for (std::int64_t t = 0; t < 20000; ++t) app->store.at(CH_HEADING, t) = d(rng);
  for (int w : {2, 7, 60, 200}) {
    h().heading_smoothing_tb.set_text(std::to_string(w));  // the window as a researcher sets it
    h().heading_smoothing_set.click();
    ASSERT_EQ(h().heading_smoothing_val, w);
    calculate_heading_smoothing(*app, WindowSums::Resummed);
    const std::vector<std::int32_t> ref(app->store.channel(CH_HEADING_SMOOTH).begin(),
                                        app->store.channel(CH_HEADING_SMOOTH).end());
    calculate_heading_smoothing(*app, WindowSums::Sliding);
    for (std::int64_t t = 0; t < 20000; ++t) {
      const std::int64_t diff = std::abs(std::int64_t{at(CH_HEADING_SMOOTH, t)} - ref[t]);
      // The two sums differ in the last bits only; near north they may sit either side of 0.
      ASSERT_TRUE(diff <= 1 || diff >= 360 * 4096 - 1) << "w " << w << " t " << t;
    }
  }
}

TEST_F(Heading, KalmanChannelIsTheSameOnEveryRun) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::int32_t> d(0, 360 * 4096 - 1);
  make_split(3000);
  for (std::int64_t t = 0; t < 3000; ++t) app->store.at(CH_HEADING_SMOOTH, t) = t < 1500 ? 90 * 4096 : d(rng);
  run_heading_kalman_filter_channel_160(*app);
  const std::vector<std::int32_t> first(app->store.channel(CH_HEADING_KALMAN).begin(),
                                        app->store.channel(CH_HEADING_KALMAN).end());
  run_heading_kalman_filter_channel_160(*app);
  for (std::int64_t t = 0; t < 3000; ++t) ASSERT_EQ(at(CH_HEADING_KALMAN, t), first[t]) << t;
  // 50 events earlier: event 1 holds event 51's estimate; event 0 and the last 50 hold their
  // nearest estimate.
  EXPECT_EQ(at(CH_HEADING_KALMAN, 0), at(CH_HEADING_KALMAN, 1));
  EXPECT_EQ(at(CH_HEADING_KALMAN, 2999 - 49), at(CH_HEADING_KALMAN, 2999 - 50));
  // A constant heading is followed (in -180 to 180).
  EXPECT_NEAR(at(CH_HEADING_KALMAN, 1300) / 4096.0, 90, 0.01);
}

TEST_F(Heading, KalmanFilterWithSettledGainsEqualsItsStepByStepForm) {
  // Once the variances settle the gains are taken as constants; the channel must be what the
  // filters give one step at a time, on splits ending before, at and long after they settle.
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::int32_t> d(0, 360 * 4096 - 1);
  for (const std::int64_t n : {60, 700, 20000}) {
    SCOPED_TRACE("events " + std::to_string(n));
    make_split(n);
    for (std::int64_t t = 0; t < n; ++t) app->store.at(CH_HEADING_SMOOTH, t) = (t / 300) % 2 ? d(rng) : 45 * 4096;
    run_heading_kalman_filter_channel_160(*app);
    ScalarKalman x1{0.005, 10}, y1{0.005, 10}, x2{10, 10}, y2{10, 10};
    for (std::int64_t t = 0; t < n; ++t) {
      const double a = at(CH_HEADING_SMOOTH, t) * 4.26105414e-06;  // degrees x4096 to radians
      double s, c;
      sincos_block(&a, &s, &c, 1);
      const double ex = x2.step(x1.step(c)), ey = y2.step(y1.step(s));
      ASSERT_EQ(h().kalman_x[static_cast<std::size_t>(t)], ex) << t;
      ASSERT_EQ(h().kalman_y[static_cast<std::size_t>(t)], ey) << t;
      if (t > 50) {
        double angle;
        atan2_block(&ey, &ex, &angle, 1);
        ASSERT_EQ(at(CH_HEADING_KALMAN, t - 50), trunc_to_i32(angle * 57.295780490442965 * 4096.0)) << t;
      }
    }
    // The filters' state is left as the last step leaves it.
    EXPECT_EQ(h().KALMANx2.u_hat, x2.u_hat);
    EXPECT_EQ(h().KALMANy.p, y1.p);
  }
}

TEST_F(Heading, KalmanStagesFollowAUnitStepAsWorkedByHand) {
  // A heading of 0 gives cosines of 1: a unit step into the slow stage (q 0.005, r 10), whose
  // output feeds the fast stage (q 10, r 10). Both start with estimate and variance 0.
  // Slow stage: K = P / (P + r), U += K (u - U), P = (1 - K) P + q.
  //   step 1: K = 0, U = 0, P = 1/200
  //   step 2: K = (1/200) / (2001/200) = 1/2001, U = 1/2001, P = (2000/2001) / 200 + 1/200 = 4001/400200
  //   step 3: K = 4001 / 4006001, U = 1/2001 + K (2000/2001) = 6001/4006001
  // Fast stage on those:
  //   step 1: K = 0, U = 0, P = 10
  //   step 2: K = 1/2, U = (1/2) (1/2001) = 1/4002, P = 15
  //   step 3: K = 3/5, U = 1/4002 + (3/5) (6001/4006001 - 1/4002) = 40030004/40080040005
  make_split(60);
  run_heading_kalman_filter_channel_160(*app);
  const double want[3] = {0.0, 1.0 / 4002.0, 40030004.0 / 40080040005.0};
  for (std::size_t t = 0; t < 3; ++t) {
    EXPECT_NEAR(h().kalman_x[t], want[t], 1e-15) << "step " << t + 1;
    EXPECT_EQ(h().kalman_y[t], 0.0) << "a sine of 0 stays 0";
  }
  // The slow stage alone, and its variance after three steps: P = (1 - K) P + q on step 3.
  ScalarKalman slow{0.005, 10};
  const double slow_want[3] = {0.0, 1.0 / 2001.0, 6001.0 / 4006001.0};
  for (const double w : slow_want) EXPECT_NEAR(slow.step(1.0), w, 1e-15);
  EXPECT_NEAR(slow.p, 12008001.0 / 801200200.0, 1e-15);
}

TEST_F(Heading, AavAddsHalfTheHeadingChange) {
  make_split(100);
  for (std::int64_t t = 0; t < 100; ++t) app->store.at(CH_HEADING_SMOOTH, t) = (t < 50 ? 10 : 100) * 4096;
  calculate_aav(*app);  // steps 5: ends t - 2 and t + 2
  EXPECT_EQ(at(CH_AAV, 40), 0);
  EXPECT_NEAR(at(CH_AAV, 48) / 4096.0, 45, 0.001);
  EXPECT_NEAR(at(CH_AAV, 51) / 4096.0, 45, 0.001);
  EXPECT_EQ(at(CH_AAV, 52), 0);
  // Pitch and roll changes add as the sides of a right angle.
  for (std::int64_t t = 0; t < 100; ++t) {
    app->store.at(CH_PITCH_SMOOTH, t) = (t < 50 ? 0 : 30) * 500;
    app->store.at(CH_ROLL_SMOOTH, t) = (t < 50 ? 0 : 40) * 500;
    app->store.at(CH_HEADING_SMOOTH, t) = 0;
  }
  calculate_aav(*app);
  EXPECT_NEAR(at(CH_AAV, 50) / 4096.0, 50, 0.001);
  // A roll from 175 to -175 degrees turned by 10 degrees, not 350.
  for (std::int64_t t = 0; t < 100; ++t) {
    app->store.at(CH_PITCH_SMOOTH, t) = 0;
    app->store.at(CH_ROLL_SMOOTH, t) = (t < 50 ? 175 : -175) * 500;
  }
  calculate_aav(*app);
  EXPECT_NEAR(at(CH_AAV, 50) / 4096.0, 10, 0.001);
}

TEST_F(Heading, AavInBlocksEqualsTheDefinitionEventByEvent) {
  // Steps of both parities and of different lengths (terms out of reach at either end), on one and
  // several threads; a few events far beyond a turn inside the blocks need the remainder of a turn.
  constexpr std::int64_t n = 3000;
  make_split(n);
  std::mt19937 rng(9);
  std::uniform_int_distribution<std::int32_t> heading(0, 360 * 4096 - 1), pitch(-90 * 500, 90 * 500),
      roll(-180 * 500, 180 * 500), huge(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  for (std::int64_t t = 0; t < n; ++t) {
    const bool wild = (t >= 1200 && t < 1204) || (t >= 2100 && t < 2102);
    app->store.at(CH_HEADING_SMOOTH, t) = wild && t < 2000 ? huge(rng) : heading(rng);
    app->store.at(CH_PITCH_SMOOTH, t) = wild ? huge(rng) : pitch(rng);
    app->store.at(CH_ROLL_SMOOTH, t) = wild && t >= 2000 ? huge(rng) : roll(rng);
  }
  auto term = [&](int step, int c, std::int64_t t, bool wrap_turn) -> double {
    const int k = std::max(step, 2), j = k / 2;
    if (t < j + 1 || t >= n - j) return 0;
    const std::int64_t a = at(c, t + (k % 2 ? j : j - 1)), b = at(c, t - j);
    if (c == CH_PITCH_SMOOTH) return static_cast<double>(a - b) / 500.0;
    if (!wrap_turn) return wrapped_difference_deg(a / 500.0, b / 500.0);
    double d = std::fabs(static_cast<double>(a) - static_cast<double>(b)) * 4.26105414e-06;
    if (!(d < 2 * kPi)) d = std::fmod(d, 2 * kPi);
    if (d > kPi) d = 2 * kPi - d;
    return 0.5 * d * 57.295780490442965;
  };
  const std::array<int, 3> steps[] = {{5, 5, 5}, {2, 7, 4}, {200, 3, 60}};
  for (const auto& st : steps)
    for (const int threads : {1, 0}) {
      SCOPED_TRACE("steps " + std::to_string(st[0]) + " " + std::to_string(st[1]) + " " + std::to_string(st[2]) +
                   ", threads " + std::to_string(threads));
      h().aav_dh_tb_val = st[0];
      h().aav_dp_tb_val = st[1];
      h().aav_dr_tb_val = st[2];
      platform::set_max_worker_threads(threads);
      calculate_aav(*app);
      platform::set_max_worker_threads(0);
      for (std::int64_t t = 0; t < n; ++t) {
        const double dh = term(st[0], CH_HEADING_SMOOTH, t, true), dp = term(st[1], CH_PITCH_SMOOTH, t, false),
                     dr = term(st[2], CH_ROLL_SMOOTH, t, false);
        ASSERT_EQ(at(CH_AAV, t), trunc_to_i32(std::sqrt(dh * dh + dp * dp + dr * dr) * 4096.0)) << "event " << t;
      }
    }
}

TEST_F(Heading, HugeAttitudeOffsetsAreHeldToATurnAndAavDifferencesDoNotOverflow) {
  // An offset of -1e7 degrees saturated the roll channel and AAV's int32 difference overflowed.
  h().compass_heading_pitch_offset_tb.set_text("1e7");
  h().compass_heading_roll_offset_tb.set_text("-1e7");
  const auto mids = run(kSettings[0], {{100, 20, -30}});
  EXPECT_EQ(h().compass_heading_pitch_offset_tb.text(), "360");
  EXPECT_EQ(h().compass_heading_roll_offset_tb.text(), "-360");
  EXPECT_NEAR(at(CH_PITCH, mids[0]) / 500.0, 20 + 360, 0.005);
  // Channels at the two ends of the int32 range: their difference is taken in 64 bits.
  make_split(100);
  for (std::int64_t t = 0; t < 100; ++t) {
    app->store.at(CH_PITCH_SMOOTH, t) = t < 50 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    app->store.at(CH_ROLL_SMOOTH, t) = 0;
    app->store.at(CH_HEADING_SMOOTH, t) = 0;
  }
  calculate_aav(*app);
  EXPECT_EQ(at(CH_AAV, 50), std::numeric_limits<std::int32_t>::max());  // (2^32 - 1) / 500 degrees, saturated
}

TEST_F(Heading, AngularVelocityStartsAfterItsStep) {
  make_split(200);
  for (std::int64_t t = 0; t < 200; ++t) app->store.at(CH_HEADING_SMOOTH, t) = static_cast<std::int32_t>(t * 4096);
  h().angular_velocity_stepping_slider_val = 40;
  calculate_angular_velocity(*app);
  for (std::int64_t t = 0; t < 40; ++t) ASSERT_EQ(at(CH_ANGULAR_VELOCITY, t), 0);
  EXPECT_NEAR(at(CH_ANGULAR_VELOCITY, 100) / 4096.0, 40, 0.001);
}

TEST_F(Heading, AngularVelocityInBlocksEqualsTheAngleBetweenDirectionsEventByEvent) {
  // Steps within a block, across it and beyond it (the events s before a block lie in another
  // range), on one and on several threads; half the events repeat the one s before, whose output
  // must be 0 over whatever the channel held.
  constexpr std::int64_t n = 5000;
  make_split(n);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> pitch(-90 * 500, 90 * 500), heading(0, 359 * 4096);
  for (std::int64_t t = 0; t < n; ++t) {
    app->store.at(CH_PITCH_SMOOTH, t) = (t / 7) % 2 ? pitch(rng) : 1000;
    app->store.at(CH_HEADING_SMOOTH, t) = (t / 7) % 2 ? heading(rng) : 4096 * 90;
  }
  // The reference: the same arithmetic one event at a time, each sine, cosine and inverse tangent
  // taken on its own.
  auto direction = [&](std::int64_t t) {
    const double p = app->store.at(CH_PITCH_SMOOTH, t) / 500.0 * (kPi / 180.0);
    const double hd = app->store.at(CH_HEADING_SMOOTH, t) * 4.26105414e-06;  // degrees x4096 to radians
    double sp, cp, sh, ch;
    sincos_block(&p, &sp, &cp, 1);
    sincos_block(&hd, &sh, &ch, 1);
    return std::array<double, 3>{cp * ch, cp * sh, sp};
  };
  auto reference = [&](std::int64_t t, int step) -> std::int32_t {
    if (t < step) return 0;
    const auto a = direction(t - step), b = direction(t);
    if (a == b) return 0;
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double norms = std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
    const double x = norms > 0 ? std::clamp(dot / norms, -1.0, 1.0) : 1.0;
    const double y = std::sqrt((1.0 - x) * (1.0 + x));
    double angle;
    atan2_block(&y, &x, &angle, 1);
    return trunc_to_i32(angle * 57.295780490442965 * 4096.0);
  };
  for (const int step : {1, 40, 1024, 1025, 3000})
    for (const int threads : {1, 0}) {
      SCOPED_TRACE("step " + std::to_string(step) + ", threads " + std::to_string(threads));
      std::fill(app->store.channel(CH_ANGULAR_VELOCITY).begin(), app->store.channel(CH_ANGULAR_VELOCITY).end(), 77);
      h().angular_velocity_stepping_slider_val = step;
      platform::set_max_worker_threads(threads);
      calculate_angular_velocity(*app);
      platform::set_max_worker_threads(0);
      for (std::int64_t t = 0; t < n; ++t) ASSERT_EQ(at(CH_ANGULAR_VELOCITY, t), reference(t, step)) << "event " << t;
    }
}

TEST_F(Heading, CumulativeHeadingThroughNorthMarksBothSides) {
  make_split(100);
  const double hd[] = {350, 355, 2, 7, 12};  // sectors 70, 71, 0, 1, 2
  for (std::int64_t t = 0; t < 5; ++t) app->store.at(CH_HEADING, t) = static_cast<std::int32_t>(hd[t] * 4096);
  app->overlay.values_slider_value = 4;
  app->overlay.values2_slider_value = 0;  // swapped into order
  calculate_cumulative_heading_percentage(*app);
  EXPECT_EQ(at(CH_CUMULATIVE_HEADING, 4), static_cast<std::int32_t>(5.0 / 72 * 100 * 4096));
  for (int s : {70, 71, 0, 1, 2}) EXPECT_TRUE(h().cumulative_heading[s]) << s;
  EXPECT_FALSE(h().cumulative_heading[36]);
  EXPECT_EQ(provide_current_sector(359.99), 71);
  EXPECT_EQ(provide_current_sector(360), 0);
}

TEST_F(Heading, SettingsFallBackAndSlidersReact) {
  make_split(400);
  struct Case {
    const char* text;
    int expect;
  };
  for (auto [text, expect] : {Case{"abc", 2}, Case{"1", 2}, Case{"500", 200}, Case{"33", 33}}) {
    h().pitch_smoothing_tb.set_text(text);
    h().pitch_smoothing_set.click();
    EXPECT_EQ(h().pitch_smoothing_val, expect) << text;
    EXPECT_EQ(h().pitch_smoothing.value(), expect);
    EXPECT_EQ(h().pitch_smoothing_tb.text(), std::to_string(expect));
  }
  for (auto [text, expect] : {Case{"1", 80}, Case{"1001", 80}, Case{"x", 80}, Case{"250", 250}}) {
    h().compass_heading_acc_smoothing_tb.set_text(text);
    h().compass_heading_acc_smoothing_set_button.click();
    EXPECT_EQ(h().compass_heading_acc_smoothing_slider_val, expect) << text;
  }
  h().aav_dh_tb.set_text("1");
  h().aav_dp_tb.set_text("q");
  h().aav_dr_tb.set_text("9");
  h().aav_stepping_set_button.click();
  EXPECT_EQ(h().aav_dh_tb.text(), "5");
  EXPECT_EQ(h().aav_dp_tb.text(), "5");
  EXPECT_EQ(h().aav_dr_tb_val, 9);

  // A slider move is taken by the next pass of the cache table.
  for (std::int64_t t = 0; t < 400; ++t) app->store.at(CH_ROLL, t) = 1000;
  h().roll_smoothing.set_value(20);
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(h().roll_smoothing_val, 20);
  EXPECT_EQ(h().roll_smoothing_tb.text(), "20");
  EXPECT_EQ(at(CH_ROLL_SMOOTH, 200), 1000);
}

TEST_F(Heading, AngularStepFollowsTheSamplingFrequency) {
  for (auto [text, expect] : {std::pair{"25", 25}, std::pair{"800", 100}, std::pair{"fast", 40}}) {
    app->io.freq_det_val.set_text(text);
    set_angular_velocity_step_from_frequency(*app);
    EXPECT_EQ(h().angular_velocity_stepping_slider.value(), expect) << text;
    EXPECT_EQ(h().angular_velocity_stepping_tb.text(), std::to_string(expect));
  }
}

TEST_F(Heading, PostLoadPipelineCarriesTheHeadingSteps) {
  for (const char* name : {"angular_velocity_stepping_slider", "smooth_acc_for_compass_heading", "calculate_magnetic_heading"}) {
    LoopStep* s = find_step(app->mainloop.post_load_pipeline, name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(static_cast<bool>(s->run)) << name;
  }
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

// A sensor frame: compass axis k (forward, sideways, the third) is read by sensor axis axis[k]
// with sign sign[k]; the accelerometer reads what the heading's formulas take as gravity
// (convention +1) or its opposite, the specific force (-1). The six orders with the eight sign
// sets are the 24 right-handed frames and the 24 left-handed ones.
struct SensorFrame {
  std::array<int, 3> axis, sign;
  int convention;
};

std::vector<SensorFrame> every_sensor_frame() {
  std::vector<SensorFrame> out;
  std::array<int, 3> order{0, 1, 2};
  do {
    for (int bits = 0; bits < 8; ++bits)
      for (int convention : {1, -1})
        out.push_back({order, {bits & 1 ? -1 : 1, bits & 2 ? -1 : 1, bits & 4 ? -1 : 1}, convention});
  } while (std::next_permutation(order.begin(), order.end()));
  return out;
}

// Upright for most of the time: rolls past 90 degrees either way, one stretch inverted, a pitch
// short of the vertical.
const Attitude kMostlyUpright[] = {{30, 10, 20},  {200, -35, 120}, {100, 80, -30},  {300, 5, 175},
                                   {330, -20, -150}, {10, 0, 0},    {135, 45, -60}, {250, -60, 45}};
// Resting inverted for most of the time.
const Attitude kMostlyInverted[] = {{30, 10, 170}, {200, -35, -120}, {100, 70, 150},
                                    {300, 5, 20},  {60, -20, -175},  {135, 40, 100}};

class SensorFrames : public Heading {
 protected:
  // Writes the readings of attitude a as the sensor frame f reads them; the settings are those
  // that describe f.
  void write_frame(const SensorFrame& f, std::int64_t t, const Attitude& a) {
    const double p = rad(a.pitch), r = rad(a.roll), yaw = rad(a.heading - 180.0);
    const double g[3] = {-std::sin(p), -std::cos(p) * std::sin(r), -std::cos(p) * std::cos(r)};
    const double fh[3] = {0.45 * std::cos(yaw), 0.45 * std::sin(yaw), 0.89};
    const double q[3] = {fh[0] * std::cos(p) + fh[2] * std::sin(p), fh[1], -fh[0] * std::sin(p) + fh[2] * std::cos(p)};
    const double m[3] = {q[0], q[1] * std::cos(r) + q[2] * std::sin(r), -q[1] * std::sin(r) + q[2] * std::cos(r)};
    for (std::size_t k = 0; k < 3; ++k) {
      set_acc(f.axis[k], t, static_cast<std::int32_t>(std::lround(f.sign[k] * f.convention * g[k] * kAcc)));
      app->store.at(CH_MAG_NORM_X + f.axis[k], t) = static_cast<std::int32_t>(std::lround(f.sign[k] * m[k] * kMag));
    }
  }
  void describe(const SensorFrame& f, int sixth) {
    AnalysisState& an = app->analysis;
    h().mag_heading_combo1_val = f.axis[0];
    h().mag_heading_combo2_val = f.axis[1];
    h().mag_heading_combo3_val = f.axis[2];
    h().mag_heading_pitch_combo_val = f.axis[0];
    h().mag_heading_roll_combo_val = f.axis[1];
    an.compass_1_neg_val = f.sign[0];
    an.compass_2_neg_val = f.sign[1];
    an.compass_3_neg_val = f.sign[2];
    an.compass_4_neg_val = f.sign[0] * f.convention;
    an.compass_5_neg_val = f.sign[1] * f.convention;
    an.compass_6_neg_val = sixth;
  }
  // Worst error over the attitudes, in degrees, of pitch, roll and heading.
  double worst_error(const SensorFrame& f, int sixth, std::span<const Attitude> as) {
    describe(f, sixth);
    make_split(static_cast<std::int64_t>(as.size() + 2) * kStretch);
    for (std::size_t i = 0; i < as.size() + 2; ++i) {
      const Attitude& a = as[std::clamp<std::size_t>(i, 1, as.size()) - 1];
      for (std::int64_t t = 0; t < kStretch; ++t) write_frame(f, static_cast<std::int64_t>(i) * kStretch + t, a);
    }
    smooth_acc_for_compass_heading(*app);
    app->analysis.magnetic_heading_correction = false;
    calculate_magnetic_heading(*app);
    double worst = 0;
    for (std::size_t i = 0; i < as.size(); ++i) {
      const std::int64_t t = static_cast<std::int64_t>(i + 1) * kStretch + kStretch / 2;
      worst = std::max({worst, std::fabs(at(CH_PITCH, t) / 500.0 - as[i].pitch),
                        std::fabs(circular_diff(at(CH_ROLL, t) / 500.0, as[i].roll)),
                        std::fabs(circular_diff(at(CH_HEADING, t) / 4096.0, as[i].heading))});
    }
    return worst;
  }
};

// The third axis's sign followed from signs 4 and 5 as if every sensor were right-handed and read
// gravity: a forward-right-down sensor or one reading specific force had its rolls and headings
// turned over.
TEST_F(SensorFrames, EveryFrameGivesTheKnownAttitudeWithTheMatchingOrAutomaticThirdSign) {
  for (const SensorFrame& f : every_sensor_frame()) {
    SCOPED_TRACE("axes " + std::to_string(f.axis[0]) + std::to_string(f.axis[1]) + std::to_string(f.axis[2]) +
                 " signs " + std::to_string(f.sign[0]) + " " + std::to_string(f.sign[1]) + " " +
                 std::to_string(f.sign[2]) + " convention " + std::to_string(f.convention));
    const int matching = f.sign[2] * f.convention;
    EXPECT_LE(worst_error(f, matching, kMostlyInverted), 0.01);
    EXPECT_LE(worst_error(f, 0, kMostlyUpright), 0.01);
  }
}

TEST(EventAttitude, AutomaticThirdSignMakesTheMedianReadingNegative) {
  const std::vector<std::int32_t> mostly_up{-5, -7, 9, -1, 3}, mostly_down{5, 7, -9, 1, -3}, level{0, 0, 0, 4, -4};
  EXPECT_EQ(chosen_third_axis_sign(0, mostly_up, -1), 1);
  EXPECT_EQ(chosen_third_axis_sign(0, mostly_down, 1), -1);
  EXPECT_EQ(chosen_third_axis_sign(0, level, -1), -1);  // a median of 0 keeps the right-handed sign
  EXPECT_EQ(chosen_third_axis_sign(0, {}, 1), 1);
  const std::vector<std::int32_t> even{-3, 2, -1, 4};  // sorted -3 -1 2 4: the upper middle is 2
  EXPECT_EQ(chosen_third_axis_sign(0, even, 1), -1);
  EXPECT_EQ(chosen_third_axis_sign(-1, mostly_up, 1), -1);  // set by hand
  EXPECT_EQ(chosen_third_axis_sign(1, mostly_down, -1), 1);
}

}  // namespace
}  // namespace trevant
