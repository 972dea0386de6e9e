// The derived-channel and differential operations on the application object: their channels
// against double-precision references on generated splits, the handlers' boxes, the cache rows of
// the main loop, the differential lists and the turning points into marked events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_ops.h"
#include "analysis/differential_state.h"
#include "analysis/pressure_ops.h"
#include "behaviour/behaviour_state.h"
#include "bookmarks/bookmark_state.h"
#include "app/mainloop_state.h"
#include "app/overlay_state.h"
#include "vedba_fixture.h"

namespace trevant {
namespace {

// Test fixture joining gtest with the shared VeDBA fixture, which supplies the app, make_split and
// the recorded dialogs used below; the helpers drive the app through its own boxes, buttons and
// loop pass rather than calling the handlers' insides.
class DerivedOps : public ::testing::Test, public test::VedbaFixture {
 protected:
  // Fills every event of channel c with integers drawn uniformly from lo to hi inclusive; the
  // fixed seed makes each test's data the same on every run, and different seeds keep different
  // channels apart.
  void fill(int c, std::int32_t lo, std::int32_t hi, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::int32_t> u(lo, hi);
    for (auto& v : app->store.channel(c)) v = u(rng);
  }
  // One pass of the main loop's control caches, which is where slider and checkbox changes turn
  // into work, as the median and smoothing tests below rely on.
  void pass() { app->mainloop.control_caches.run_pass(); }
  // Ticks source `position` and adds it with range r.
  void add(int position, int r) {
    // The range text and the source tick are set before the click, so the add reads both from the
    // controls as they stand.
    auto& d = app->differentials;
    d.differential_channels_stepping_tb.set_text(std::to_string(r));
    d.differential_channels_channels_enable_cbl.set_item_checked(position, true);
    d.differential_channels_channels_add_to_selected_button.click();
  }
};

// "Set" hid the depth sensor group without a word: it says the range it set.
TEST_F(DerivedOps, DepthSensorSetSaysTheRangeItSet) {
  // Each radio choice paired with the range in bar that Set must store and report.
  struct Case {
    platform::RadioButton* choice;
    int bar;
  };
  DerivedState& s = app->derived;
  for (const Case c : {Case{&s.keller_depth_choice_10, 10}, Case{&s.keller_depth_choice_30, 30},
                       Case{&s.keller_depth_choice_100, 100}}) {
    // The panel is reopened and the dialog record cleared on every case, so the hidden panel and
    // the message checked belong to this click alone.
    s.keller_depth_choice_panel.set_visible(true);
    c.choice->set_checked(true);
    dialogs.clear();
    keller_depth_choice_set_button_Click(*app);
    EXPECT_EQ(app->analysis.keller_sensor_range, c.bar);
    EXPECT_FALSE(s.keller_depth_choice_panel.visible());
    EXPECT_TRUE(dialogs.was_shown("Depth sensor range set to " + std::to_string(c.bar) + " bar")) << c.bar;
  }
}

// A constant 900 bar input, stored times 100000: the smoothed pressure equals the input
// everywhere, so the altitude is the same value in the middle and at the held edge, and the change
// is 0 wherever it is written.
TEST_F(DerivedOps, SmoothedPressureOf900GivesTheWorkedAltitudeAndLeavesTheLastDChanges) {
  make_split(200);
  auto p = app->store.channel(CH_PRESSURE);
  std::fill(p.begin(), p.end(), 900 * 100000);
  auto change = app->store.channel(CH_PRESSURE_CHANGE);
  std::fill(change.begin(), change.end(), 77);
  smooth_pressure(*app);
  EXPECT_EQ(app->store.at(CH_ALTITUDE_SMOOTH, 100), 87994);
  EXPECT_EQ(app->store.at(CH_ALTITUDE_SMOOTH, 2), 87994);  // window 7: h = 3, the edge held
  EXPECT_EQ(app->store.at(CH_PRESSURE_SMOOTH, 3), 900 * 100000);
  EXPECT_EQ(app->store.at(CH_PRESSURE_CHANGE, 100), 0);
  // Event 199 is beyond the window and holds the nearest full window's pressure (it was 0, a
  // change of -900 bar).
  EXPECT_EQ(app->store.at(CH_PRESSURE_SMOOTH, 199), 900 * 100000);
  EXPECT_EQ(app->store.at(CH_PRESSURE_CHANGE, 159), 0);
  // With 200 events and d = 40, changes are written for events 0 to 159 only, so 160 keeps the
  // sentinel 77.
  EXPECT_EQ(app->store.at(CH_PRESSURE_CHANGE, 160), 77);  // d = 40: the last 40 are not written
}

// The reference averages the 50 events t-25 .. t+24 for a slider of 51, truncates, and turns the
// result into altitude from a ground pressure of 1013.25 hPa in the stored scale of 100000.
TEST_F(DerivedOps, PressureChannelsAgreeWithADoubleReference) {
  const std::int64_t n = 5000;
  make_split(n);
  fill(CH_PRESSURE, 95000000, 105000000, 1);
  app->derived.ground_pressure.set_text("1013.25");
  app->derived.pressure_smoothing_tb.set_text("51");
  app->derived.alt_press_delta_step_tb.set_text("17");
  pressure_smoothing_set_actual(*app);
  ASSERT_EQ(app->derived.pressure_smoothing_slider.value(), 51);
  const auto p = std::as_const(app->store).channel(CH_PRESSURE);
  std::vector<double> sm(n, 0), alt(n, 0);
  // Only events with a full window on both sides get a computed reference; the loops below copy it
  // outwards.
  for (std::int64_t t = 25; t < n - 25; ++t) {
    double s = 0;
    for (std::int64_t k = t - 25; k < t + 25; ++k) s += p[k];
    sm[t] = std::trunc(s / 50);
    alt[t] = std::trunc((1 - std::pow(sm[t] / (1013.25 * 100000), 0.190295)) * 4433000);
  }
  // The ends hold the nearest full window's values.
  for (std::int64_t t = 0; t < 25; ++t) sm[t] = sm[25], alt[t] = alt[25];
  // The tail holds the value at n-26, the last event the loop above computed.
  for (std::int64_t t = n - 25; t < n; ++t) sm[t] = sm[n - 26], alt[t] = alt[n - 26];
  for (std::int64_t t = 0; t < n; ++t) {
    ASSERT_NEAR(app->store.at(CH_PRESSURE_SMOOTH, t), sm[t], 1) << t;
    ASSERT_NEAR(app->store.at(CH_ALTITUDE_SMOOTH, t), alt[t], 1) << t;
    if (t < n - 17) {
      // The change compares events 17 apart, so it is checked only where t+17 exists; each side is
      // truncated, hence the tolerance of 2.
      ASSERT_NEAR(app->store.at(CH_ALTITUDE_CHANGE, t), alt[t + 17] - alt[t], 2) << t;
    }
  }
}

// A step of -3 must come back as 1 in the box, and the channel two rows past the pressure change,
// filled with 5 as a sentinel, must stay untouched.
TEST_F(DerivedOps, PressureStepOfZeroOrBelowIsHeldToOne) {
  // A step of 0 or below once wrote into the row of the next channel.
  make_split(100);
  fill(CH_PRESSURE, 1, 1000000, 2);
  auto next = app->store.channel(CH_PRESSURE_CHANGE + 2);
  std::fill(next.begin(), next.end(), 5);
  app->derived.alt_press_delta_step_tb.set_text("-3");
  pressure_smoothing_set_actual(*app);
  EXPECT_EQ(app->derived.alt_press_delta_step_tb.text(), "1");
  for (std::int32_t v : std::as_const(app->store).channel(CH_PRESSURE_CHANGE + 2)) ASSERT_EQ(v, 5);
}

// An even window of 8 is raised to the odd 9; the fast result is copied out first because the
// naive sort writes the same channel, and the two must agree event for event.
TEST_F(DerivedOps, MedianFilterMakesTheWindowOddAndMatchesASortPerWindow) {
  make_split(3000);
  for (int c : {CH_PRESSURE, CH_MAG_X, CH_MAG_Y, CH_MAG_Z}) fill(c, -30000, 30000, static_cast<unsigned>(c));
  app->derived.median_filter_window.set_text("8");
  pressure_geomagnetism_median_filter(*app);
  EXPECT_EQ(app->derived.median_filter_window.text(), "9");
  const std::vector<std::int32_t> fast(app->store.channel(CH_MAG_MEDIAN_Y).begin(), app->store.channel(CH_MAG_MEDIAN_Y).end());
  pressure_geomagnetism_median_filter(*app, MedianForm::NaiveSort);
  const auto naive = std::as_const(app->store).channel(CH_MAG_MEDIAN_Y);
  EXPECT_TRUE(std::equal(fast.begin(), fast.end(), naive.begin()));
  // A window typed as 0 once asked for a negative allocation.
  app->derived.median_filter_window.set_text("-4");
  pressure_geomagnetism_median_filter(*app);
  // A negative window comes back as 3, the smallest odd window the box allows.
  EXPECT_EQ(app->derived.median_filter_window.text(), "3");
}

// Moving the slider to 11 only asks for the filter; the pass copies 11 into the box, runs the
// filter and clears the request flag. With h = 5 the first five events (0 .. 4) are left at 0 and
// event 5 is the first written.
TEST_F(DerivedOps, MedianSliderAsksForTheFilterAndThePassRunsIt) {
  make_split(500);
  fill(CH_PRESSURE, 0, 100, 3);
  app->derived.geomag_median_filter_slider.set_value(11);
  pass();
  EXPECT_EQ(app->derived.median_filter_window.text(), "11");
  EXPECT_FALSE(app->derived.apply_median_filter);
  EXPECT_NE(app->store.at(CH_PRESSURE_MEDIAN, 100), 0);
  EXPECT_EQ(app->store.at(CH_PRESSURE_MEDIAN, 4), 0);
  EXPECT_NE(app->store.at(CH_PRESSURE_MEDIAN, 5), 0);
}

// 1000 is held to 199, and the pass copies that value to the main median box and the slider as
// well.
TEST_F(DerivedOps, SecondMedianEntryHoldsTheWindowTo3To199) {
  make_split(100);
  app->derived.gps_mean_velocity_median_window_tb.set_text("1000");
  app->derived.gps_mean_velocity_median_window_cb.set_checked(true);
  pass();
  EXPECT_EQ(app->derived.gps_mean_velocity_median_window_tb.text(), "199");
  EXPECT_EQ(app->derived.median_filter_window.text(), "199");
  EXPECT_EQ(app->derived.gps_mean_velocity_median_window_slider.value(), 199);
}

// With the coefficients at zero the PPAM must equal the smoothed VeDBA at every event, while its
// own smoothed channel is still filled.
TEST_F(DerivedOps, PpamWithZeroCoefficientsEqualsTheSmoothedVedba) {
  make_split(1000);
  fill(CH_VEDBA_SMOOTH, 0, 50000, 4);
  fill(CH_PITCH, -40000, 40000, 5);
  app->derived.ppam_combo.set_selected_index(38);  // "Pitch": x above -89 everywhere
  calculate_pam_actual(*app);
  for (std::int64_t t = 0; t < 1000; ++t) ASSERT_EQ(app->store.at(CH_PPAM, t), app->store.at(CH_VEDBA_SMOOTH, t));
  EXPECT_NE(app->store.at(CH_PPAM_SMOOTH, 500), 0);
}

// A width of 1 is raised to 2, so the smoothed value at event 5 is the integer mean of events 4
// and 5.
TEST_F(DerivedOps, AnalogueBoxIsHeldTo2To200) {
  make_split(1000);
  fill(CH_ANALOGUE, 0, 4095, 6);
  app->derived.analogue_smoothing_tb.set_text("1");
  app->derived.analogue_smoothing_button.click();
  EXPECT_EQ(app->derived.analogue_smoothing_tb.text(), "2");
  EXPECT_EQ(app->store.at(CH_ANALOGUE_SMOOTH, 5), (app->store.at(CH_ANALOGUE, 4) + app->store.at(CH_ANALOGUE, 5)) / 2);
}

// Unreadable text falls back to a width of 20; the reference takes the population variance of the
// 20 events t-10 .. t+9 divided by 4096, scales it back by 4096, truncates and caps it at the
// int32 maximum.
TEST_F(DerivedOps, VarianceOfPressureAgreesWithATwoPassReference) {
  const std::int64_t n = 2000;
  make_split(n);
  fill(CH_PRESSURE, 99000000, 101000000, 7);
  app->derived.variance_combo.set_selected_index(23);  // "Pressure", divided by 4096 in this table
  app->derived.variance_width_tb.set_text("abc");
  app->derived.variance_channel_set_button.click();
  EXPECT_EQ(app->derived.variance_width_tb.text(), "20");
  const auto p = std::as_const(app->store).channel(CH_PRESSURE);
  for (std::int64_t t = 10; t < n - 10; ++t) {
    double m = 0, s = 0;
    for (std::int64_t k = t - 10; k < t + 10; ++k) m += p[k] / 4096.0;
    m /= 20;
    for (std::int64_t k = t - 10; k < t + 10; ++k) s += (p[k] / 4096.0 - m) * (p[k] / 4096.0 - m);
    const double ref = std::min(std::trunc(s / 20 * 4096), 2147483647.0);
    ASSERT_NEAR(app->store.at(CH_VARIANCE, t), ref, 1) << t;
  }
}

// A lone spike of 11 x 4096 at event 50 averaged over 11 events gives 4096 on each of 45 .. 55 and
// 0 at 56, just outside the window.
TEST_F(DerivedOps, MagneticSpeedWindowOf10Averages11Events) {
  make_split(100);
  app->store.at(CH_SPEED_MAG_X, 50) = 11 * 4096;
  create_smooth_mag_speed_channel(*app);
  EXPECT_EQ(app->store.at(CH_SPEED_MAG_AVG_X, 45), 4096);
  EXPECT_EQ(app->store.at(CH_SPEED_MAG_AVG_X, 55), 4096);
  EXPECT_EQ(app->store.at(CH_SPEED_MAG_AVG_X, 56), 0);
  EXPECT_EQ(app->store.at(CH_SPEED_MAG_SUM, 50), 4096);  // replaced by the smoothed sum
}

// Adding pressure with R = 5 must yield one row, its label in the view list, a new source entry
// for its differential, an enabled expression button and a PPAM item; the row is p[t+2] - p[t-2]
// in bar, 0 where t < 3 or t + 2 reaches n, compared with a tolerance relative to the row's
// largest value.
TEST_F(DerivedOps, AddingFromThePageMakesARowTheListsAndThePpamItem) {
  const std::int64_t n = 4000;
  make_split(n);
  fill(CH_PRESSURE, 90000000, 110000000, 8);
  add(23, 5);  // "Pressure"
  app->differentials.differential_channels_process_button.click();
  auto& d = app->differentials;
  ASSERT_EQ(d.differential_channels_used_val, 1);
  EXPECT_EQ(d.differential_channels_channels_view_cbl.items(), std::vector<std::string>{"Pressure (R=5)"});
  EXPECT_TRUE(d.differential_channels_channels_view_cbl.item_checked(0));
  EXPECT_EQ(d.differential_channels_channels_enable_cbl.items().back(), "Diff of Pressure (R=5)");
  EXPECT_TRUE(app->behaviour.expression_build_diffchan_button.enabled());
  EXPECT_EQ(app->behaviour.expression_build_diffchan_combo.items().size(), 1u);
  EXPECT_EQ(app->derived.ppam_combo.items().back(), "Diff Pressure (R=5)");
  const auto row = differential_row_of(*app, 0);
  ASSERT_EQ(row.size(), static_cast<std::size_t>(n));
  const auto p = std::as_const(app->store).channel(CH_PRESSURE);
  double largest = 0;
  for (double v : row) largest = std::max(largest, std::fabs(v));
  for (std::int64_t t = 0; t < n; ++t) {
    const double want = t >= 3 && t + 2 < n ? p[t + 2] / 100000.0 - p[t - 2] / 100000.0 : 0.0;
    ASSERT_NEAR(row[t], want, 1e-9 * largest) << t;
  }
}

// Entry 61 is the new source "Diff of VeDBA (R=3)", so the second row differentiates the first:
// with R = 3, r1[100] = r0[101] - r0[99]. The test expects the second row's source number to be
// 1000.
TEST_F(DerivedOps, DiffOfADifferentialReadsItsRowAndEmptySelectionDisablesTheButton) {
  make_split(300);
  fill(CH_VEDBA, 0, 10000, 9);
  add(25, 3);  // "VeDBA"
  app->differentials.differential_channels_process_button.click();
  add(61, 3);  // "Diff of VeDBA (R=3)"
  app->differentials.differential_channels_process_button.click();
  ASSERT_EQ(app->differentials.differential_channels_used_val, 2);
  EXPECT_EQ(app->differentials.differential_channels_array_channels[1], 1000);
  const auto r0 = differential_row_of(*app, 0), r1 = differential_row_of(*app, 1);
  EXPECT_NEAR(r1[100], r0[101] - r0[99], 1e-12);

  // Clearing the selection and processing again must empty the view list and disable the
  // expression button, while the source count stays 61.
  app->differentials.differentials_clear_selected_button.click();
  app->differentials.differential_channels_process_button.click();
  EXPECT_TRUE(app->differentials.differential_channels_channels_view_cbl.items().empty());
  EXPECT_FALSE(app->behaviour.expression_build_diffchan_button.enabled());
  EXPECT_EQ(app->analysis.differential_channels_how_many_val, 61);
}

// Every load processes the differentials with the selections cleared; a fresh process's first
// load filled two event-long buffers with zeros that no row would use.
TEST_F(DerivedOps, ProcessingWithNothingSelectedMakesNoEventLongBuffers) {
  // Processing with no selection must leave the row array and both scratch buffers empty.
  make_split(5000);
  app->differentials.differential_channels_process_button.click();
  const DifferentialState& d = app->differentials;
  EXPECT_EQ(d.differential_channels_used_val, 0);
  EXPECT_TRUE(d.differential_channels_array.empty());
  EXPECT_TRUE(d.differential_source_temp.empty());
  EXPECT_TRUE(d.differential_channels_array_smoothing_temp.empty());
}

// Ticking all 61 sources and adding them twice must stop at kDifferentialSelectionsMax and end
// with the limit message.
TEST_F(DerivedOps, SelectionsBeyondTheTablesAreRefusedWithAMessage) {
  make_split(50);
  auto& list = app->differentials.differential_channels_channels_enable_cbl;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 61; ++i) list.set_item_checked(i, true);
    app->differentials.differential_channels_channels_add_to_selected_button.click();
  }
  EXPECT_EQ(app->differentials.differential_selected_list_items_count, kDifferentialSelectionsMax);
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_EQ(dialogs.messages().back(), kDifferentialLimitMessage);
}

// Smoothing pressure rewrites the source of a "Pressure smoothed" row, so the row must be
// recomputed from the new channel while the view tick cleared beforehand stays cleared.
TEST_F(DerivedOps, AChangedSourceRefreshesTheRowsKeepingTheTicks) {
  make_split(400);
  fill(CH_PRESSURE, 90000000, 110000000, 10);
  add(24, 5);  // "Pressure smoothed"
  app->differentials.differential_channels_process_button.click();
  app->differentials.differential_channels_channels_view_cbl.set_item_checked(0, false);
  smooth_pressure(*app);  // writes channel 32, then the refresh
  EXPECT_FALSE(app->differentials.differential_channels_channels_view_cbl.item_checked(0));
  const auto sm = std::as_const(app->store).channel(CH_PRESSURE_SMOOTH);
  EXPECT_NEAR(differential_row_of(*app, 0)[200], sm[202] / 100000.0 - sm[198] / 100000.0, 1e-9);
}

// The first pass loads the edited differential's settings onto the controls; only then does a
// slider of 20 reach display[0], and a smoothed row of width 20 is 0 for its first 10 events, so
// index 9 is 0 and index 10 is not.
TEST_F(DerivedOps, SmoothingSliderOfTheEditedDifferentialReprocessesIt) {
  make_split(600);
  fill(CH_VEDBA, 0, 10000, 11);
  add(25, 2);
  app->differentials.differential_channels_process_button.click();
  pass();  // the edited differential's settings onto the controls
  app->differentials.differential_channels_smoothing_slider.set_value(20);
  pass();
  EXPECT_EQ(app->differentials.display[0].smoothing, 20);
  EXPECT_EQ(app->differentials.differential_channels_smoothing_tb.text(), "20");
  EXPECT_EQ(differential_row_of(*app, 0)[9], 0.0);  // the first w/2 events of a smoothed row are 0
  EXPECT_NE(differential_row_of(*app, 0)[10], 0.0);
}

// Reloading from (source, range) pairs rebuilds the rows and labels but must keep the colour and
// smoothing already set on display[0].
TEST_F(DerivedOps, LoaderReloadKeepsTheDisplaySettings) {
  make_split(200);
  app->differentials.display[0].colour = {1, 2, 3};
  app->differentials.display[0].smoothing = 7;
  differentials_reload_keeping_display(*app, {{25, 4}, {23, 6}});
  EXPECT_EQ(app->differentials.differential_channels_used_val, 2);
  EXPECT_EQ(app->differentials.differential_channels_channels_view_cbl.items(),
            (std::vector<std::string>{"VeDBA (R=4)", "Pressure (R=6)"}));
  EXPECT_EQ(app->differentials.display[0].colour, (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(app->differentials.display[0].smoothing, 7);
}

TEST_F(DerivedOps, TurningPointsBecomeMarkedEvents) {
  make_split(100);
  auto v = app->store.channel(CH_VEDBA);
  // A sawtooth: ten events rising 0, 4096 .. 36864, then ten events of 0, repeated, so the
  // differential has turning points of both signs.
  for (std::int64_t t = 0; t < 100; ++t) v[t] = (t / 10) % 2 ? 0 : 4096 * (t % 10);
  add(25, 2);
  app->differentials.differential_channels_process_button.click();
  app->overlay.values_slider_value = 0;
  app->overlay.values2_slider_value = 99;
  app->differentials.diffs_turning_points_neg_cb.set_checked(true);
  app->differentials.diffs_turning_points_pos_cb.set_checked(true);
  differentials_turning_points_find(*app);
  const auto& marks = app->differentials.turning_point_array;
  ASSERT_EQ(marks.size(), 100u);
  app->bookmarks.expression_build_marked_events_category_value_tb.set_text("12");
  app->differentials.turning_points_convert_to_marked_events_button.click();
  // A category of 12 comes back as 8; negative turning points are marked 8 and positive ones 9.
  EXPECT_EQ(app->bookmarks.expression_build_marked_events_category_value_tb.text(), "8");
  int neg = 0, pos = 0;
  for (std::int64_t t = 0; t < 100; ++t) {
    if (marks[static_cast<std::size_t>(t)] < 0) {
      ++neg;
      EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, t), 8);
    } else if (marks[static_cast<std::size_t>(t)] > 0) {
      ++pos;
      EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, t), 9);
    }
  }
  EXPECT_GT(neg + pos, 0);
}

// Each turning-point box is held: a broadening of 8 becomes the odd 9, a width of 0 becomes 1,
// unreadable bins become 100, and a differential step of 0 becomes 1.
TEST_F(DerivedOps, TurningPointBoxesAreHeld) {
  make_split(20);
  auto& d = app->differentials;
  d.turning_points_broaden_tb.set_text("8");
  d.turning_points_broaden_tb_set_button.click();
  EXPECT_EQ(d.turning_points_broaden_tb.text(), "9");
  d.turning_points_width_tb.set_text("0");
  d.turning_points_width_tb_set_button.click();
  EXPECT_EQ(d.turning_points_width_tb.text(), "1");
  d.turning_points_hist_bins_tb.set_text("x");
  d.turning_points_hist_bins_set_button.click();
  EXPECT_EQ(d.turning_points_hist_bins_tb.text(), "100");
  // A step of 0 once hung the processing.
  d.differential_channels_moveon_tb.set_text("0");
  d.differential_channels_process_button.click();
  EXPECT_EQ(d.differential_channels_moveon_tb.text(), "1");
}

// Seconds 0 .. 59, each lasting 40 events, give a chart of 99 run lengths from 1, with length 40
// at index 39 and the x range drawn 5 either side of it.
TEST_F(DerivedOps, TimeHistogramFillsItsChartAroundTheFullestBin) {
  make_split(4000);
  // 40 events per second throughout: every finished run has length 40.
  auto sec = app->store.channel(CH_SECOND);
  for (std::size_t i = 0; i < sec.size(); ++i) sec[i] = static_cast<std::int32_t>(i / 40 % 60);
  app->derived.generate_seconds_hist_button.click();
  const platform::Chart& chart = app->derived.generate_seconds_chart;
  EXPECT_EQ(chart.text(), "Events per second");
  ASSERT_EQ(chart.points().size(), 99u);
  EXPECT_EQ(chart.points().front().first, 1.0);
  EXPECT_EQ(chart.points()[39].first, 40.0);
  EXPECT_GT(chart.points()[39].second, 0.0);
  EXPECT_EQ(chart.x_min(), 35.0);
  EXPECT_EQ(chart.x_max(), 45.0);
}

// Every control on the derived, differential and expression pages must sit in a table and carry
// its own name as tooltip; more than 90 are expected, so an empty page list cannot pass.
TEST_F(DerivedOps, EveryControlOfTheNewPagesSitsInATableWithItsTooltip) {
  int placed = 0;
  for (const platform::Control* c : app->controls.all()) {
    const auto& p = c->placement();
    if (p.parent != "tab_derived_channels" && p.parent != "tab_differential_channels" &&
        p.parent != "tab_expression_builder")
      continue;
    ++placed;
    EXPECT_TRUE(p.in_table()) << c->name();
    EXPECT_EQ(c->tool_tip(), c->name());
  }
  EXPECT_GT(placed, 90);
}

}  // namespace
}  // namespace trevant
