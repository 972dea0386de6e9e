// The view range: the three bars and their rules, the reset after a load, the read-outs, and the
// settings handlers of the display.
#include "traces/display/view_range.h"

#include <random>

#include "display_fixture.h"
#include "app/mainloop_state.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

using test::DisplayTest;

// Each test starts from a split of 10000 events (0 to 9999) with the bars reset as after a load,
// so every view below lies inside that range.
class ViewRangeTest : public DisplayTest {
 protected:
  void SetUp() override {
    split(10000);
    reset_slider_bars(*app);
  }
  TraceDisplayState& d() { return app->display; }
  MainLoopState& ml() { return app->mainloop; }
  // The bars at l, r and centre c as the user leaves them, then the update.
  void bars(int l, int r) {
    d().Left_extreme.set_value(l);
    d().Right_extreme.set_value(r);
    // Applying the bars is what writes the main loop's extremes and the read-outs; setting a bar
    // alone changes neither.
    update_slider_bar_checkboxes(*app);
  }
};

// The loop values are 0-based while the read-outs add one, so events 0..9999 show as 1..10000 and
// the centre 5000 shows as 5001.
TEST_F(ViewRangeTest, ResetShowsTheWholeSplitWithReadOutsCountedFromOne) {
  EXPECT_EQ(ml().Left_extreme_value, 0);
  EXPECT_EQ(ml().Right_extreme_value, 9999);
  EXPECT_EQ(d().Centre_bar.value(), 5000);
  EXPECT_EQ(d().Centre_bar.maximum(), 9999);
  EXPECT_EQ(d().slider1_val_Text, 1);
  EXPECT_EQ(d().slider2_val_Text, 10000);
  EXPECT_EQ(d().slider3_val.text(), "5001");
  EXPECT_EQ(d().values_slider_delta_Text, 10000);
}

// Worked case: the view 1000..2000 is 1001 events wide with a half-width of 500, so a centre at
// 4000 gives 3500..4500, and a centre at 0 gives 0..500 because the view is cut at the split's
// start rather than shifted.
TEST_F(ViewRangeTest, BarMovesFollowTheirRules) {
  struct Case {
    const char* what;
    int l0, r0;        // the view before (set through the bars)
    int bar;           // 0 centre, 1 left, 2 right
    int value;
    int l, r, centre;  // the view after
  };
  for (const Case c : {
           Case{"centre dragged to 0 cuts the view", 1000, 2000, 0, 0, 0, 500, 0},
           Case{"centre dragged to the end cuts the view", 1000, 2000, 0, 9999, 9499, 9999, 9999},
           Case{"centre moves the whole view", 1000, 2000, 0, 4000, 3500, 4500, 4000},
           Case{"left past right stops one before it", 1000, 2000, 1, 5000, 1999, 2000, 1999},
           Case{"left onto right stops one before it", 1000, 2000, 1, 2000, 1999, 2000, 1999},
           Case{"right below left stops one after it", 1000, 2000, 2, 10, 1000, 1001, 1000},
           Case{"left moves and the centre follows", 1000, 2000, 1, 1500, 1500, 2000, 1750},
           Case{"right at the split's first event", 0, 2000, 2, 0, 0, 1, 0},
       }) {
    // Each case first reaches its starting view through the normal update, so the later move
    // starts from extremes, bars and read-outs that agree.
    bars(c.l0, c.r0);
    ASSERT_EQ(ml().Left_extreme_value, c.l0) << c.what;
    // Only the bar named by the case moves before the single update.
    if (c.bar == 0) d().Centre_bar.set_value(c.value);
    if (c.bar == 1) d().Left_extreme.set_value(c.value);
    if (c.bar == 2) d().Right_extreme.set_value(c.value);
    update_slider_bar_checkboxes(*app);
    EXPECT_EQ(ml().Left_extreme_value, c.l) << c.what;
    EXPECT_EQ(ml().Right_extreme_value, c.r) << c.what;
    EXPECT_EQ(d().Centre_bar_value, c.centre) << c.what;
    EXPECT_EQ(d().Left_extreme.value(), c.l) << c.what;
    EXPECT_EQ(d().Right_extreme.value(), c.r) << c.what;
    // The target range counts both ends, so 1999..2000 holds two events.
    EXPECT_EQ(ml().target_range, c.r - c.l + 1) << c.what;
    EXPECT_EQ(d().slider1_val_Text, c.l + 1) << c.what;  // 1-based after an update
    EXPECT_EQ(d().slider2_val_Text, c.r + 1) << c.what;
  }
}

// The left bar and the centre move before one update; the result centres on 6000 and ignores the
// left bar's own rule.
TEST_F(ViewRangeTest, TheCentreWinsWhenItMovedWithAnExtremeBar) {
  bars(1000, 2000);
  d().Left_extreme.set_value(100);
  d().Centre_bar.set_value(6000);
  update_slider_bar_checkboxes(*app);
  // h is taken from the bars as they stand: (2000 - 100) / 2.
  EXPECT_EQ(ml().Left_extreme_value, 6000 - 950);
  EXPECT_EQ(ml().Right_extreme_value, 6000 + 950);
}

TEST_F(ViewRangeTest, LeftStaysLeftOfRightUnderRandomMoves) {
  // A fixed seed makes every run replay the same 10000 moves.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> bar(0, 2), value(0, 9999);
  for (int k = 0; k < 10000; ++k) {
    platform::TrackBar* b[3] = {&d().Centre_bar, &d().Left_extreme, &d().Right_extreme};
    b[bar(rng)]->set_value(value(rng));
    // Every third move changes a second bar as well, so conflicting moves reach the same update.
    if (k % 3 == 0) b[bar(rng)]->set_value(value(rng));
    update_slider_bar_checkboxes(*app);
    ASSERT_LT(ml().Left_extreme_value, ml().Right_extreme_value) << "move " << k;
    ASSERT_GE(ml().Left_extreme_value, 0);
    ASSERT_LE(ml().Right_extreme_value, 9999);
    // After each update the bars are written back to the clamped loop values, and the check relies
    // on that.
    ASSERT_EQ(d().Left_extreme.value(), ml().Left_extreme_value);
    ASSERT_EQ(d().Right_extreme.value(), ml().Right_extreme_value);
  }
}

TEST_F(ViewRangeTest, TimeReadOutsShowHoursMinutesSecondsUnpadded) {
  // Each comma expression sets hour, minute and second for one event, and the read-outs print them
  // without zero padding.
  at(CH_HOUR, 1000) = 9, at(CH_MINUTE, 1000) = 5, at(CH_SECOND, 1000) = 7;
  at(CH_HOUR, 2000) = 10, at(CH_MINUTE, 2000) = 0, at(CH_SECOND, 2000) = 30;
  at(CH_HOUR, 1501) = 9, at(CH_MINUTE, 1501) = 30, at(CH_SECOND, 1501) = 0;
  bars(1000, 2000);
  EXPECT_EQ(d().slider1_time.text(), "9:5:7");
  EXPECT_EQ(d().slider2_time.text(), "10:0:30");
  EXPECT_EQ(d().slider3_time.text(), "9:30:0");  // at the centre + 1
}

TEST_F(ViewRangeTest, GpsRangeBoxesTakeTheFirstAndLastFixOfTheView) {
  d().gps_link_extremes = true;
  bars(1000, 2000);
  for (const char* box : {"gps_3dwindow_range_start", "gps_3dwindow_range_stop", "gps_window_range_start",
                          "gps_window_range_stop"})
    EXPECT_EQ(app->controls.find(box)->text(), "0") << box;
  // Fixes at 1200, 1500 and 1800 fall inside the view 1100..2100, while the fix at 2500 falls
  // outside it, so start and stop are 4 and 6. With no fix in the view all four boxes show "0".
  for (const auto& [i, n] : {std::pair{1200, 4}, std::pair{1500, 5}, std::pair{1800, 6}, std::pair{2500, 9}}) {
    at(CH_GPS_FIX_PRESENT, i) = 1;
    at(CH_GPS_FIX_NUMBER, i) = n;
  }
  bars(1100, 2100);
  EXPECT_EQ(app->controls.find("gps_window_range_start")->text(), "4");
  EXPECT_EQ(app->controls.find("gps_3dwindow_range_stop")->text(), "6");
  EXPECT_EQ(d().pipe_limits[0], 1100);
  EXPECT_EQ(d().pipe_limits[1], 2100);
}

// The white-line sliders count from the view's first event, so their maximum is the view's width
// minus one.
TEST_F(ViewRangeTest, WhiteLineSlidersSpanTheViewAndANarrowerViewPullsTheLinesIn) {
  platform::TrackBar& left = app->overlay.values_slider;
  platform::TrackBar& right = app->overlay.values2_slider;
  bars(0, 9999);
  EXPECT_EQ(left.maximum(), 9999);
  left.set_value(300);    // "Left white line" inside the view to come
  right.set_value(9500);  // "Right white line" past its end
  bars(0, 999);
  EXPECT_EQ(left.maximum(), 999);
  EXPECT_EQ(right.maximum(), 999);
  EXPECT_EQ(left.value(), 300);
  EXPECT_EQ(right.value(), 999);  // on the view's last event, not 9500 events past its start
  bars(0, 4999);
  EXPECT_EQ(right.maximum(), 4999);
  // Widening the view again raises the maximum, so the line can return to 4999.
  right.set_value(4999);
  EXPECT_EQ(right.value(), 4999);
}

TEST_F(ViewRangeTest, ViewFollowersRunOnlyWhenTheViewChanged) {
  int runs = 0;
  d().view_followers.push_back([&runs](App&) { ++runs; });
  // An update with the view unchanged calls no follower, and one change of the view calls each
  // follower exactly once.
  update_slider_bar_checkboxes(*app);
  EXPECT_EQ(runs, 0);
  bars(10, 20);
  EXPECT_EQ(runs, 1);
}

// The bar indices run 1, 2, 3 and 4 for 0.1, 0.2, 0.5 and 1, and a whole step n takes bar n + 3,
// capped at 3000, which is why 5000 is shown back as 2997. "2.5" takes bar 5 and shows as "2".
// Text that is no number, is negative or is not in the list falls back to bar 4, which shows as
// "1".
TEST(Undersampling, TextGivesTheStepAndIsWrittenBackFromTheBar) {
  struct Case {
    const char* text;
    int bar;
    const char* shown;
  };
  for (const Case c : {Case{"0.1", 1, "0.1"}, Case{"0.2", 2, "0.2"}, Case{"0.5", 3, "0.5"}, Case{"1", 4, "1"},
                       Case{"7", 10, "7"}, Case{"abc", 4, "1"}, Case{"0.3", 4, "1"}, Case{"-5", 4, "1"},
                       Case{"5000", 3000, "2997"}, Case{"2.5", 5, "2"}}) {
    EXPECT_EQ(undersampling_bar_value(c.text), c.bar) << c.text;
    EXPECT_EQ(undersampling_text(undersampling_bar_value(c.text)), c.shown) << c.text;
  }
}

// The button only ticks the request box; the next cache pass applies the value and clears the box.
TEST_F(ViewRangeTest, UndersamplingSetIsAppliedByTheLoopThroughTheRequestBox) {
  d().data_resolution_textbox.set_text("0.5");
  d().undersampled_set_button.click();
  EXPECT_TRUE(d().set_sampling_cb.checked());
  ml().control_caches.run_pass();
  EXPECT_FALSE(d().set_sampling_cb.checked());
  EXPECT_EQ(d().data_resolution_value, 3);  // a step of 3 events
  EXPECT_EQ(d().data_resolution_textbox.text(), "0.5");
}

// Text is clamped to 2..80, so "1" gives 2 and "500" gives 80, and text that is no number gives
// 10. The box is rewritten with the value used, and the loop copies it only on its next pass.
TEST_F(ViewRangeTest, AveragingSetHoldsTheDegreeTo2To80) {
  for (const auto& [text, value] : {std::pair{"1", 2}, std::pair{"500", 80}, std::pair{"x", 10}, std::pair{"33", 33}}) {
    d().data_resolution_averaging_tb.set_text(text);
    d().data_resolution_averaging_tb_set.click();
    EXPECT_EQ(d().data_resolution_averaging.value(), value) << text;
    EXPECT_EQ(d().data_resolution_averaging_tb.text(), std::to_string(value)) << text;
    ml().control_caches.run_pass();
    EXPECT_EQ(ml().data_resolution_averaging_slider_val, value) << text;
  }
}

// Text outside 1..1000, or no number at all, becomes 1 in both boxes.
TEST_F(ViewRangeTest, DiffAmpValuesOutsideTheRangeBecomeOne) {
  for (const auto& [text, value] : {std::pair{"5", 5}, std::pair{"abc", 1}, std::pair{"2000", 1}, std::pair{"-3", 1},
                                    std::pair{"1000", 1000}}) {
    d().diff_amp.set_text(text);
    d().diff_amp_mag.set_text(text);
    // The flag is cleared before each click, so each case proves that its own click asks for a
    // graphics reset.
    ml().reset_graphics = false;
    d().set_diff_amp.click();
    EXPECT_EQ(d().diff_amp_val, value) << text;
    EXPECT_EQ(d().diff_amp_mag_val, value) << text;
    EXPECT_EQ(d().diff_amp_mag.text(), std::to_string(value)) << text;
    EXPECT_TRUE(ml().reset_graphics);
  }
}

TEST_F(ViewRangeTest, Timer4AsksForARedrawEveryThreeSeconds) {
  // An injected clock lets the test step time exactly: 2999 ms after the last tick nothing is
  // asked for, and at 3000 ms a redraw is requested.
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  d().clock = [&now] { return now; };
  d().timer4_last = now;
  ml().redraw_screen = 0;
  now += std::chrono::milliseconds(2999);
  timer4_Tick(*app);
  EXPECT_EQ(ml().redraw_screen, 0);
  now += std::chrono::milliseconds(1);
  timer4_Tick(*app);
  EXPECT_EQ(ml().redraw_screen, 1);
}

}  // namespace
}  // namespace trevant
