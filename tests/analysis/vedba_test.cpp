// The acceleration family on generated splits: the sliding sums against the re-summing
// reference on a million events, every channel against a double-precision reference computed here
// from the definitions, the edge cases of the family, the fallbacks of its settings and the main
// loop's reactions to its controls.
#include "analysis/vedba.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "vedba_fixture.h"

namespace trevant {
namespace {

// Every channel the family writes.
const int kFamilyChannels[] = {
    CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_VEDBA, CH_ACC_STATIC_X, CH_ACC_STATIC_Y, CH_ACC_STATIC_Z, CH_VEL_PER_VEDBA,
    CH_VESBA, CH_ACC_DYN_X, CH_ACC_DYN_Y, CH_ACC_DYN_Z, CH_ACC_SUBMEAN_X, CH_ACTIVITY_WORK1, CH_ACTIVITY_WORK2,
    CH_ACTIVITY_WORK3, CH_ACTIVITY_WORK4, CH_VESBA_PLUS, CH_ACTIVITY_WORK5, CH_ODBA, CH_VESBA_SMOOTH,
    CH_VESBA_PLUS_SMOOTH, CH_ACC_NORM, CH_MAG_SMOOTH_X, CH_MAG_SMOOTH_Y, CH_MAG_SMOOTH_Z, CH_VEDBA_SMOOTH,
    CH_ODBA_SMOOTH, CH_MAG_VECSUM_SMOOTH, CH_ACC_SMOOTH_VECSUM, CH_ACC_VECSUM, CH_ACTIVITY, CH_ACC_VECSUM_PLUS,
    CH_ACC_SMOOTH_VECSUM_PLUS};

class Vedba : public testing::Test, public test::VedbaFixture {
 protected:
  AnalysisState& a() { return app->analysis; }
  std::int32_t at(int c, std::int64_t t) { return app->store.at(c, t); }

  // Every window of the family set to w (the static and smoothing windows held to their ranges).
  void set_windows(int w) {
    a().vedba_smoothing_actual_slider.set_value(w);
    a().vedba_smoothing_actual_slider_val = w;
    a().vedba_slider.set_value(std::min(w, 200));
    a().vedba_smooth_value = a().odba_smooth_value = a().vesba_smoothing_val = a().animal_g_smoothing_val =
        std::min(w, 200);
    a().magnetometer_smoothing.set_value(std::min(w, 500));
  }

  // Random acceleration up to +-16 g, magnetometer and GPS fixes.
  void random_split(std::int64_t n, unsigned seed) {
    make_split(n);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::int32_t> acc(-16 * 4096, 16 * 4096), mag(-3000, 3000), speed(0, 5000);
    for (int k = 0; k < 3; ++k) {
      for (std::int64_t t = 0; t < n; ++t) set_acc(k, t, acc(rng));
      for (std::int64_t t = 0; t < n; ++t) app->store.at(CH_MAG_RAW_X + k, t) = mag(rng);
    }
    app->io.gps = true;
    for (std::int64_t t = 0; t < n; t += 97) {
      app->store.at(CH_GPS_FIX_PRESENT, t) = 4095;
      app->store.at(CH_GPS_VELOCITY, t) = speed(rng);
    }
  }
};

TEST_F(Vedba, SlidingSumsEqualTheResummingReferenceOnAMillionEvents) {
  // Both forms take every window sum exactly, so every channel agrees bit for bit. (The literal
  // single-precision re-summation differs from both only where partial sums pass 2^24; that
  // bound is shown in running_mean_test.cpp.)
  const std::int64_t n = 1000000;
  random_split(n, 2026);
  a().magxoff = 12.5;
  a().magyoff = -40;
  for (const int w : {2, 7, 80, 1000, 35, 128}) {
    SCOPED_TRACE(w);
    set_windows(w);
    mark_all_changed();
    recalc_vedba(*app, WindowSums::Sliding);
    std::vector<std::vector<std::int32_t>> fast;
    for (int c : kFamilyChannels) fast.emplace_back(app->store.channel(c).begin(), app->store.channel(c).end());
    mark_all_changed();
    recalc_vedba(*app, WindowSums::Resummed);
    for (std::size_t i = 0; i < std::size(kFamilyChannels); ++i) {
      const auto ref = app->store.channel(kFamilyChannels[i]);
      ASSERT_TRUE(std::equal(ref.begin(), ref.end(), fast[i].begin())) << "channel " << kFamilyChannels[i];
    }
    EXPECT_NE(at(CH_VEDBA, n / 2), 0);
  }
}

// 1 g on Z with a sine of 0.5 g on X (period 40 events), windows of 80: each window holds two
// whole periods, so the static acceleration is (0, 0, 1 g) and the dynamic part the sine itself.
TEST_F(Vedba, EveryChannelEqualsADoublePrecisionReferenceFromTheDefinitions) {
  const std::int64_t n = 4000;
  make_split(n);
  for (std::int64_t t = 0; t < n; ++t) {
    set_acc(0, t, static_cast<std::int32_t>(std::lround(0.5 * std::sin(2 * std::numbers::pi * t / 40.0) * 4096)));
    set_acc(2, t, 4096);
    for (int k = 0; k < 3; ++k) app->store.at(CH_MAG_RAW_X + k, t) = static_cast<std::int32_t>(1000 * k + t % 50);
  }
  app->io.gps = true;
  for (std::int64_t t = 5; t < n; t += 10) {
    app->store.at(CH_GPS_FIX_PRESENT, t) = 4095;
    app->store.at(CH_GPS_VELOCITY, t) = 3000;
  }
  app->io.freq_det_val.set_text("10");
  a().activity_tb.set_text("3");
  a().vedba_slider.set_value(80);
  a().magxoff = 100;
  mark_all_changed();
  recalc_vedba(*app);

  const int h = 40;
  auto mean = [&](int c, std::int64_t t) {
    double s = 0;
    for (std::int64_t k = t - h; k < t + h; ++k) s += at(c, k);
    return s / (2 * h);
  };
  auto near = [](double expected, std::int32_t got) { return std::fabs(expected - got) <= 1.0; };
  for (std::int64_t t = 0; t < n; ++t) {
    SCOPED_TRACE(t);
    const std::int32_t x = at(CH_ACC_X, t);
    // Static, dynamic, VeDBA, ODBA, VeSBA from the definitions and from the analytic values. The
    // events before h and after n - h (the last with a full window) take the mean of the nearest
    // full window.
    const std::int64_t nearest = std::clamp<std::int64_t>(t, h, n - h);
    double m[3], d2 = 0, od = 0, ms = 0;
    for (int k = 0; k < 3; ++k) {
      m[k] = mean(CH_ACC_X + k, nearest) / 4096;
      const double d = at(CH_ACC_X + k, t) / 4096.0 - m[k];
      d2 += d * d;
      od += std::fabs(d);
      ms += m[k] * m[k];
      ASSERT_TRUE(near(m[k] * 4096, at(CH_ACC_STATIC_X + k, t))) << k;
      ASSERT_TRUE(near(d * 4096, at(CH_ACC_DYN_X + k, t))) << k;
      const double e = std::trunc(at(CH_ACC_X + k, t) - m[k] * 4096);
      ASSERT_TRUE(std::fabs(e * e - at(CH_ACC_SUBMEAN_X + k, t)) <= 2 * std::fabs(e) + 1) << k;
    }
    ASSERT_EQ(at(CH_ACC_STATIC_X, t), 0);
    ASSERT_EQ(at(CH_ACC_STATIC_Z, t), 4096);
    ASSERT_EQ(at(CH_ACC_DYN_X, t), x);
    ASSERT_EQ(at(CH_VEDBA, t), std::abs(x));
    ASSERT_EQ(at(CH_ODBA, t), std::abs(x));
    ASSERT_TRUE(near(std::sqrt(d2) * 4096, at(CH_VEDBA, t)));
    ASSERT_TRUE(near(od * 4096, at(CH_ODBA, t)));
    ASSERT_TRUE(near(std::sqrt(ms) * 4096, at(CH_VESBA, t)));
    ASSERT_EQ(at(CH_VESBA, t), 4096);
    ASSERT_EQ(at(CH_VESBA_PLUS, t), 4096);
    ASSERT_EQ(at(CH_ACC_NORM, t), 4096);
    ASSERT_EQ(at(CH_ACC_SMOOTH_VECSUM, t), 4096);
    // Smoothed copies: integer means of the stored channels.
    const std::pair<int, int> smooth[] = {{CH_VEDBA, CH_VEDBA_SMOOTH}, {CH_ODBA, CH_ODBA_SMOOTH},
                                          {CH_VESBA, CH_VESBA_SMOOTH}, {CH_VESBA_PLUS, CH_VESBA_PLUS_SMOOTH}};
    for (const auto& [from, to] : smooth) {
      if (t < 3 || t > n - 3) {
        ASSERT_EQ(at(to, t), at(to, std::clamp<std::int64_t>(t, 3, n - 3))) << to;  // the nearest full window
        continue;
      }
      std::int64_t s = 0;
      for (std::int64_t k = t - 3; k < t + 3; ++k) s += at(from, k);
      ASSERT_EQ(at(to, t), s / 6) << to;
    }
    // Squared deviations of VeDBA, VeSBA and VeSBA+ over the VeDBA window at every event, the
    // ends from the nearest full window's mean.
    const std::pair<int, int> dev[] = {{CH_VEDBA, CH_ACTIVITY_WORK3}, {CH_VESBA, CH_ACTIVITY_WORK4},
                                       {CH_VESBA_PLUS, CH_ACTIVITY_WORK5}};
    for (const auto& [from, to] : dev) {
      const double d = at(from, t) - mean(from, nearest);  // raw units: held as (g x 4096) squared
      ASSERT_TRUE(near(d * d, at(to, t))) << to;
    }
    // Smoothed magnetometer less the offsets (only X has one), over the magnetometer window of 10.
    for (int k = 0; k < 3; ++k) {
      if (t < 5 || t >= n - 5) continue;
      double s = 0;
      for (std::int64_t j = t - 5; j < t + 5; ++j) s += at(CH_MAG_RAW_X + k, j);
      ASSERT_TRUE(near(s / 10 - (k == 0 ? 100 : 0), at(CH_MAG_SMOOTH_X + k, t))) << k;
    }
    // Velocity per VeDBA at the fixes.
    if (at(CH_GPS_FIX_PRESENT, t) == 4095 && at(CH_VEDBA, t) != 0) {
      ASSERT_EQ(at(CH_VEL_PER_VEDBA, t), 3000 * 4096 / at(CH_VEDBA, t));
    }
  }
  for (std::int64_t t = 0; t < n; ++t) {
    const double len = std::sqrt(std::pow(at(CH_ACC_X, t) / 4096.0, 2) + 1) * 4096;
    ASSERT_EQ(at(CH_ACC_VECSUM, t), static_cast<std::int32_t>(len));
    ASSERT_EQ(at(CH_ACC_VECSUM_PLUS, t), at(CH_ACC_VECSUM, t));  // never below 1 g here
  }
  // Activity over blocks of 3 s at 10 Hz.
  for (std::int64_t s = 0; s + 30 < n; s += 30) {
    std::int64_t sum = 0;
    for (std::int64_t k = s; k < s + 30; ++k) sum += at(CH_VEDBA, k);
    for (std::int64_t k = s; k < s + 30; ++k) ASSERT_EQ(at(CH_ACTIVITY, k), sum);
  }
  const auto smoothed = app->store.channel(CH_VEDBA_SMOOTH).subspan(3, n - 5);
  EXPECT_DOUBLE_EQ(a().vedba_smoothed_max_val, *std::max_element(smoothed.begin(), smoothed.end()) / 4096.0);
  EXPECT_DOUBLE_EQ(a().vedba_smoothed_min_val, *std::min_element(smoothed.begin(), smoothed.end()) / 4096.0);
  EXPECT_EQ(a().textBox1.text(), "80");
}

TEST_F(Vedba, VesbaPlusMirrorsVesbaBelowOneG) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {{3686, 8192 - 3686}, {4915, 4915}, {4096, 4096}};
  for (const auto& [z, plus] : cases) {
    make_split(200);
    for (std::int64_t t = 0; t < 200; ++t) set_acc(2, t, z);
    mark_all_changed();
    recalc_vedba(*app);
    EXPECT_EQ(at(CH_VESBA, 100), z);
    EXPECT_EQ(at(CH_VESBA_PLUS, 100), plus);
  }
}

TEST_F(Vedba, AxisBoxesKeepOneAxisTickedAndRecomputeOnce) {
  struct Case {
    int group;  // 0 VeDBA, 1 ODBA, 2 VeSBA
    bool start[3];
    int untick;
    bool after[3];
  };
  // The last ticked box of a group cannot be cleared: X passes to Y, Y to X, Z to Y. While
  // another box stays ticked, a box clears as asked (so one axis alone can be chosen).
  const Case cases[] = {
      {0, {1, 0, 0}, 0, {0, 1, 0}}, {0, {1, 1, 0}, 0, {0, 1, 0}}, {1, {0, 1, 0}, 1, {1, 0, 0}},
      {1, {0, 1, 1}, 1, {0, 0, 1}}, {2, {0, 0, 1}, 2, {0, 1, 0}}, {2, {1, 0, 1}, 2, {1, 0, 0}},
  };
  random_split(500, 3);
  platform::CheckBox* boxes[3][3] = {
      {&a().vedba_component_x_cb, &a().vedba_component_y_cb, &a().vedba_component_z_cb},
      {&a().odba_component_x_cb, &a().odba_component_y_cb, &a().odba_component_z_cb},
      {&a().vesba_component_x_cb, &a().vesba_component_y_cb, &a().vesba_component_z_cb}};
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    for (const bool ticked : {true, false})  // ticks first: the group never passes through all clear
      for (int k = 0; k < 3; ++k)
        if (c.start[k] == ticked) boxes[c.group][k]->set_checked(ticked);
    runs("recalc_vedba");
    boxes[c.group][c.untick]->set_checked(false);
    EXPECT_EQ(runs("recalc_vedba"), 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(boxes[c.group][k]->checked(), c.after[k]) << k;
  }
  // Only Z in VeDBA: VeDBA is |dz|.
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < 3; ++k) boxes[g][k]->set_checked(true);
  boxes[0][0]->set_checked(false);
  boxes[0][1]->set_checked(false);
  ASSERT_TRUE(boxes[0][2]->checked());
  ASSERT_FALSE(boxes[0][0]->checked() || boxes[0][1]->checked());
  for (std::int64_t t = 40; t < 460; ++t) ASSERT_EQ(at(CH_VEDBA, t), std::abs(at(CH_ACC_DYN_Z, t))) << t;
}

TEST_F(Vedba, OffsetSliderShowsGInItsBoxAndLowersTheAcceleration) {
  make_split(100);
  set_acc(0, 10, 1000);
  set_acc(0, 11, -1000);
  a().accx_offset_slider.set_value(300);
  recalc_vedba(*app);
  EXPECT_EQ(a().acc_cor_x.text(), "0.05");
  EXPECT_EQ(at(CH_ACC_X, 10), 795);    // 1000 - 204.8
  EXPECT_EQ(at(CH_ACC_X, 11), -1204);  // -1000 - 204.8
  EXPECT_EQ(at(CH_ACC_X, 12), -204);

  // Every slider position survives the trip through its box: a box written directly moves its
  // slider to the same position and the data stay as they are.
  for (int s = 0; s <= 500; ++s) {
    a().accy_offset_slider.set_value(s);
    recalc_vedba(*app);
    const std::string box = a().acc_cor_y.text();
    a().acc_cor_y.set_text(box);
    recalc_vedba(*app);
    ASSERT_EQ(a().accy_offset_slider.value(), s) << box;
    ASSERT_EQ(a().accy_offset_slider_val, s) << box;
  }
  // A box beyond +-0.25 g or not a number counts as 0.
  for (const char* text : {"0.3", "x"}) {
    a().acc_cor_z.set_text(text);
    recalc_vedba(*app);
    EXPECT_EQ(a().accz_offset_slider.value(), 250) << text;
  }
}

TEST_F(Vedba, ActivityWritesWholeBlocksOnly) {
  make_split(10);
  for (std::int64_t t = 0; t < 10; ++t) app->store.at(CH_VEDBA, t) = static_cast<std::int32_t>(t + 1);
  app->store.at(CH_ACTIVITY, 9) = -7;
  app->io.freq_det_val.set_text("1");
  a().activity_tb.set_text("3");
  calculate_activity(*app);
  const std::int32_t expected[10] = {6, 6, 6, 15, 15, 15, 24, 24, 24, -7};
  for (int t = 0; t < 10; ++t) EXPECT_EQ(at(CH_ACTIVITY, t), expected[t]) << t;
}

TEST_F(Vedba, BlockLengthsOfZeroNegativeOrNoNumberAreHeldToValidValues) {
  struct Case {
    const char* seconds;
    const char* frequency;
    std::int64_t block;
  };
  const Case cases[] = {{"60", "800", 48000}, {"x", "10", 600}, {"0", "10", 10}, {"-5", "10", 10},
                        {"3", "0", 3},        {"3", "abc", 3},  {"3", "-20", 3}, {"2", "12.9", 24}};
  make_split(50);
  for (const Case& c : cases) {
    a().activity_tb.set_text(c.seconds);
    app->io.freq_det_val.set_text(c.frequency);
    EXPECT_EQ(activity_block_events(*app), c.block) << c.seconds << " " << c.frequency;
    calculate_activity(*app);  // no division by zero, no index outside the split
  }
}

TEST_F(Vedba, SettingsHandlersFallBackOrHoldToTheirRanges) {
  struct Case {
    void (*handler)(App&);
    platform::TextBox AnalysisState::*box;
    platform::TrackBar AnalysisState::*slider;
    const char* text;
    int value;
  };
  using S = AnalysisState;
  const Case cases[] = {
      {vedba_smoothing_actual_set_button_Click, &S::vedba_smoothing_actual_tb, &S::vedba_smoothing_actual_slider, "120", 120},
      {vedba_smoothing_actual_set_button_Click, &S::vedba_smoothing_actual_tb, &S::vedba_smoothing_actual_slider, "abc", 5},
      {vedba_smoothing_actual_set_button_Click, &S::vedba_smoothing_actual_tb, &S::vedba_smoothing_actual_slider, "0", 5},
      {vedba_smoothing_actual_set_button_Click, &S::vedba_smoothing_actual_tb, &S::vedba_smoothing_actual_slider, "-4", 5},
      {vedba_smoothing_actual_set_button_Click, &S::vedba_smoothing_actual_tb, &S::vedba_smoothing_actual_slider, "1001", 5},
      {vedba_smooth_set_Click, &S::vedba_smooth_tb, &S::vedba_smoothing, "x", 2},
      {vedba_smooth_set_Click, &S::vedba_smooth_tb, &S::vedba_smoothing, "0", 2},
      {vedba_smooth_set_Click, &S::vedba_smooth_tb, &S::vedba_smoothing, "999", 200},
      {odba_smooth_set_Click, &S::odba_smoothing_tb, &S::odba_smoothing, "-3", 2},
      {vesba_smoothing_set_Click, &S::vesba_smoothing_tb, &S::vesba_smoothing, "15", 15},
      {animal_g_smoothing_set_Click, &S::animal_g_smoothing_tb, &S::animal_g_smoothing, "", 2},
      {vec_sum_smooth_set_button_Click, &S::vec_sum_smooth_tb, &S::vec_sum_smooth_slider, "x", 20},
      {vec_sum_smooth_set_button_Click, &S::vec_sum_smooth_tb, &S::vec_sum_smooth_slider, "0", 20},
      {vec_sum_smooth_set_button_Click, &S::vec_sum_smooth_tb, &S::vec_sum_smooth_slider, "1", 2},
      {vec_sum_smooth_set_button_Click, &S::vec_sum_smooth_tb, &S::vec_sum_smooth_slider, "201", 20},
  };
  random_split(300, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    (a().*c.box).set_text(c.text);
    c.handler(*app);
    EXPECT_EQ((a().*c.box).text(), std::to_string(c.value));
    EXPECT_EQ((a().*c.slider).value(), c.value);
    runs("recalc_vedba");
    runs("calc_smooth_vedba");
    app->mainloop.control_caches.run_pass();  // the handler's own slider change is not run again
    EXPECT_EQ(runs("recalc_vedba"), 0);
    EXPECT_EQ(runs("calc_smooth_vedba"), 0);
  }
  EXPECT_EQ(a().vedba_smooth_value, 200);
  EXPECT_EQ(a().odba_smooth_value, 2);
  EXPECT_EQ(a().vesba_smoothing_val, 15);
  EXPECT_EQ(a().animal_g_smoothing_val, 2);

  // Activity: no number gives 60, zero or less the smallest block of one second.
  for (const auto& [text, shown] : {std::pair{"x", "60"}, {"0", "1"}, {"-9", "1"}, {"30", "30"}}) {
    a().activity_tb.set_text(text);
    activity_set_button_Click(*app);
    EXPECT_EQ(a().activity_tb.text(), shown);
  }
}

TEST_F(Vedba, SmoothingWindowsBelowTwoNeverDivideByZero) {
  random_split(100, 9);
  mark_all_changed();
  recalc_vedba(*app);
  a().vedba_smooth_value = 0;
  a().odba_smooth_value = -4;
  a().vesba_smoothing_val = 1;
  a().animal_g_smoothing_val = 0;
  calc_smooth_vedba(*app);
  calc_smooth_odba(*app);
  calculate_vesba_smoothing(*app);
  calculate_animal_g_smoothing(*app);
  EXPECT_EQ(at(CH_VEDBA_SMOOTH, 0), at(CH_VEDBA_SMOOTH, 1));  // the nearest full window
  EXPECT_EQ(at(CH_VEDBA_SMOOTH, 50), (static_cast<std::int64_t>(at(CH_VEDBA, 49)) + at(CH_VEDBA, 50)) / 2);
}

TEST_F(Vedba, AZeroAccelerationVectorWritesNoNaN) {
  random_split(300, 11);
  for (int k = 0; k < 3; ++k)
    for (std::int64_t t = 0; t < 300; ++t) set_acc(k, t, 0);
  mark_all_changed();
  recalc_vedba(*app);
  for (int c : {CH_VEDBA, CH_ODBA, CH_VESBA, CH_ACC_NORM, CH_ACC_VECSUM, CH_ACC_SMOOTH_VECSUM, CH_VEL_PER_VEDBA,
                CH_ACC_DYN_X, CH_ACTIVITY_WORK3})
    for (std::int64_t t = 0; t < 300; ++t) ASSERT_EQ(at(c, t), 0) << c << " " << t;
  EXPECT_EQ(at(CH_VESBA_PLUS, 150), 8192);  // 0 g mirrored about 1 g
}

TEST_F(Vedba, SlidersReactOncePerChangeAndUpdateTheirBoxes) {
  random_split(3000, 13);
  auto pass = [&] { app->mainloop.control_caches.run_pass(); };
  runs("calc_smooth_vedba");

  a().vedba_smoothing_actual_slider.set_value(120);
  pass();
  EXPECT_EQ(runs("recalc_vedba"), 1);
  EXPECT_EQ(a().vedba_smoothing_actual_tb.text(), "120");
  EXPECT_NE(at(CH_VEDBA, 1500), 0);
  pass();
  EXPECT_EQ(runs("recalc_vedba"), 0);

  a().vedba_slider.set_value(50);
  pass();
  EXPECT_EQ(runs("recalc_vedba"), 1);
  EXPECT_EQ(a().textBox1.text(), "50");
  EXPECT_NE(at(CH_ACC_STATIC_X, 1500), 0);

  a().vedba_smoothing.set_value(20);
  runs("calc_smooth_vedba");
  pass();
  EXPECT_EQ(runs("calc_smooth_vedba"), 1);
  EXPECT_EQ(runs("recalc_vedba"), 0);
  EXPECT_EQ(a().vedba_smooth_tb.text(), "20");

  // "Set" beside the static window: both windows from their boxes, one recomputation.
  a().textBox1.set_text("abc");
  a().magnetometer_smoothing_tb.set_text("900");
  a().button6.click();
  pass();
  EXPECT_EQ(runs("recalc_vedba"), 1);
  EXPECT_EQ(runs("reset_ch108"), 1);
  EXPECT_EQ(a().textBox1.text(), "80");
  EXPECT_EQ(a().vedba_slider.value(), 80);
  EXPECT_EQ(a().magnetometer_smoothing.value(), 500);
  EXPECT_EQ(a().magnetometer_smoothing_tb.text(), "500");
  EXPECT_FALSE(a().set_vedba_level_cb.checked());
  pass();
  EXPECT_EQ(runs("recalc_vedba"), 0);

  a().textBox1.set_text("1");
  a().magnetometer_smoothing_set_button.click();
  pass();
  EXPECT_EQ(a().textBox1.text(), "2");
  EXPECT_EQ(runs("recalc_vedba"), 1);
}

TEST_F(Vedba, EveryLoadStartsWithTheWholeFamilyFilled) {
  auto run_step = [&](const char* name) {
    LoopStep* s = find_step(app->mainloop.post_load_pipeline, name);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->run);
    s->run(*app);
  };
  for (unsigned load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    random_split(2000, 100 + load);  // a fresh split, as a load allocates it
    run_step("acc_smoothing_level_adjusted");
    run_step("recalc_vedba");
    for (int c : {CH_ACC_STATIC_X, CH_VEDBA, CH_ODBA, CH_VESBA, CH_VEDBA_SMOOTH, CH_MAG_SMOOTH_X, CH_ACC_VECSUM})
      EXPECT_NE(at(c, 1000), 0) << c;
  }
}

// PPAM was computed twice per run (after the smoothed VeDBA and again after the heading's smoothed
// pitch); it is now left to the heading when that runs later. The reference here puts the first
// computation back where it was (the smoothed VeDBA's refresh of the differentials follows it at
// once), and every stored channel must come out bit for bit the same, for every PPAM source (PPAM
// as its own source keeps both computations).
TEST_F(Vedba, PpamComputedOnceLeavesEveryChannelAsComputingItTwiceDid) {
  const std::int64_t n = 3000;
  auto run = [&](App& x, int source, bool twice) {
    DerivedState& d = x.derived;
    d.ppam_combo.set_selected_index(source);
    d.pam_ax3_tb.set_text("0.00001");
    d.pam_bx2_tb.set_text("-0.002");
    d.pam_cx_tb.set_text("0.01");
    d.pam_d_tb.set_text("0.05");
    d.pam_minimum_pitch_tb.set_text("-60");
    d.pam_minimum_pitch_vedba_val_tb.set_text("0.3");
    if (twice) {
      auto ppam = x.analysis.hooks.calculate_ppam;
      auto differentials = x.analysis.hooks.refresh_differentials;
      x.analysis.hooks.refresh_differentials = [&x, ppam, differentials] {
        const auto& ops = x.op_trace.captured();  // newest first
        if (!ops.empty() && ops.front().ends_with(" calc_smooth_vedba")) ppam();
        if (differentials) differentials();
      };
    }
    x.analysis.acc_smoothing_level_adjusted = x.analysis.vedba_changed = x.analysis.mag_smoothing_changed = true;
    recalc_vedba(x);
  };
  const int sources = static_cast<int>(app->derived.ppam_combo.items().size());
  ASSERT_GT(sources, 60);
  for (int source = 0; source < sources; ++source) {
    SCOPED_TRACE(source);
    random_split(n, 7);
    test::VedbaFixture reference;
    reference.make_split(n);
    std::copy(app->store.graph_data.span().begin(), app->store.graph_data.span().end(),
              reference.app->store.graph_data.data());
    reference.app->io.gps = true;
    run(*app, source, false);
    run(*reference.app, source, true);
    // PPAM as its own source reads the PPAM before it: computed twice, as before.
    const bool reads_itself = app->derived.ppam_combo.items()[static_cast<std::size_t>(source)] == "PPAM";
    EXPECT_EQ(runs("calculate_pam_actual"), reads_itself ? 2 : 1);
    EXPECT_EQ(reference.runs("calculate_pam_actual"), 2);
    const auto once = app->store.graph_data.span(), twice = reference.app->store.graph_data.span();
    const auto differ = std::mismatch(once.begin(), once.end(), twice.begin(), twice.end());
    ASSERT_EQ(differ.first, once.end()) << "channel " << (differ.first - once.begin()) / n;
    EXPECT_NE(app->store.at(CH_PPAM, n / 2), 0);
  }
}

}  // namespace
}  // namespace trevant
