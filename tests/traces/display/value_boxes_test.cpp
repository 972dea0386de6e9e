// The value boxes: times and the time between the white lines, positions in the split and the
// file, values at the lines, range statistics, differential rows and the 3-D scene's table.
#include "traces/display/value_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "traces/display/install.h"
#include "app/overlay_state.h"
#include "input/input_state.h"
#include "vis3d/builders/builders_state.h"

namespace trevant {
namespace {

EventTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0) { return EventTime{y, mo, d, h, mi, s, ms}; }

// The overlay once mixed ".65" and ".525": every time and span carries three millisecond digits.
TEST(TimeDelta, ExamplesAcrossDaysMonthsAndInEitherOrderAllWithThreeMillisecondDigits) {
  struct Case {
    EventTime a, b;
    const char* want;
  };
  const Case cases[] = {
      {at(2020, 3, 4, 10, 0, 0, 750), at(2020, 3, 4, 10, 0, 1, 250), "0:00:00:00.500"},  // millisecond borrow
      {at(2020, 3, 4, 23, 59, 59), at(2020, 3, 5, 0, 0, 1), "0:00:00:02.000"},       // day roll-over
      {at(2020, 3, 4, 12, 0, 0), at(2020, 3, 4, 12, 0, 0), "0:00:00:00.000"},         // equal lines
      {at(2020, 1, 31, 23, 0, 0), at(2020, 2, 2, 1, 30, 5), "1:02:30:05.000"},        // across months
      {at(2019, 12, 31, 23, 59, 59, 900), at(2020, 1, 1, 0, 0, 0, 100), "0:00:00:00.200"},  // and years
      {at(2020, 3, 4, 10, 0, 1, 250), at(2020, 3, 4, 10, 0, 0, 750), "0:00:00:00.500"},  // reversed lines
  };
  for (const Case& c : cases) EXPECT_EQ(time_delta_text(c.a, c.b), c.want) << c.want;
  EXPECT_EQ(time_of_day_text(at(2020, 1, 1, 9, 5, 5, 250)), "09:05:05.250");
  EXPECT_EQ(time_of_day_text(at(2020, 1, 1, 19, 15, 5, 0)), "19:15:05.000");
  EXPECT_EQ(time_of_day_text(at(2020, 1, 1, 19, 15, 27, 525)), "19:15:27.525");
}

class ValueBoxesTest : public testing::Test {
 protected:
  ValueBoxesTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_trace_display(*app);
    s = value_boxes_state(*app);
  }
  void split(std::int64_t n, std::int64_t number = 1, std::int64_t per = 1000) {
    DataStore& st = app->store;
    st.target_events = n;
    st.initial_events_per_file = per;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    app->mainloop.split_loaded_tb_value = number;
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
    for (std::int64_t i = 0; i < n; ++i) {
      st.at(CH_YEAR, i) = 2021;
      st.at(CH_MONTH, i) = 6;
      st.at(CH_DAY, i) = 1;
    }
  }
  void lines(int a, int b) {
    app->overlay.values_slider_value = a;
    app->overlay.values2_slider_value = b;
  }
  void pass() { update_text_value_boxes_with_slider_and_time_position(*app, *s); }
  // Ticks a switch as the user does; the main loop's pass takes it into its cache.
  void tick(const char* name) {
    auto* box = app->controls.find_as<platform::CheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    box->set_checked(true);
    app->mainloop.control_caches.run_pass();
  }
  double field(const char* name) { return s->fields.at(name); }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  ValueBoxesState* s = nullptr;
};

TEST_F(ValueBoxesTest, FixedTableOfTheScene) {
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->_3d_display_overlay_values_struct_values.size(), 40u);
  std::size_t ints = 0, labels = 0;
  for (std::size_t g = 0; g < 40; ++g) {
    ints += s->_3d_display_overlay_values_struct_values[g].size();
    labels += s->_3d_display_overlay_values_struct_row_labels[g].size();
  }
  EXPECT_EQ(ints, 144u);
  EXPECT_EQ(labels, 104u);
}

TEST_F(ValueBoxesTest, ValuesPositionsAndStatisticsWithTheLinesInEitherOrder) {
  split(200, 2);  // an even split starts half a split later
  for (std::int64_t i = 0; i < 200; ++i) {
    app->store.at(CH_ACC_X, i) = static_cast<std::int32_t>(i * 4096);
    app->store.at(CH_VEDBA_SMOOTH, i) = static_cast<std::int32_t>(i * 2048);
    app->store.at(CH_TEMPERATURE, i) = 2150;
  }
  tick("vedba_disp_mean_min_max_cb");
  lines(30, 10);
  pass();
  EXPECT_EQ(field("accx_val_Text"), 30.0);
  EXPECT_EQ(field("accx2_val_Text"), 10.0);
  EXPECT_EQ(field("temp_val_Text"), 21.5);
  EXPECT_EQ(field("trace_position_Text"), 31);
  EXPECT_EQ(field("trace_position_total_Text"), 500 + 31);
  EXPECT_EQ(field("extreme_left_total_Text"), 501);
  EXPECT_EQ(field("extreme_right_total_Text"), 1500);
  EXPECT_EQ(field("trace_delta_Text"), 20);
  EXPECT_EQ(field("vedba_min_disp_Text"), 5.0);
  EXPECT_EQ(field("vedba_max_disp_Text"), 15.0);
  EXPECT_EQ(field("vedba_mean_disp_Text"), 10.0);
  const auto in_order = s->_3d_display_overlay_values_struct_variables_values;
  ASSERT_EQ(in_order.size(), 40u);
  EXPECT_EQ(in_order[0].size(), 6u);  // the date row of group 0 takes no value
  lines(10, 30);
  pass();
  EXPECT_EQ(field("vedba_mean_disp_Text"), 10.0);
  EXPECT_EQ(field("trace_delta_Text"), 20);
  ASSERT_EQ(app->overlay.trace_slider_time_extd.size(), 3u);
  EXPECT_EQ(app->overlay.trace_slider_time_extd[0], "01/06/2021 00:00:00.000");
  // A line outside the split: nothing changes.
  lines(10, 500);
  pass();
  EXPECT_EQ(field("accx2_val_Text"), 30.0);
}

TEST_F(ValueBoxesTest, DeadReckonedBoxesShowTheExportArrayAtTheLines) {
  split(50);
  lines(3, 40);
  pass();
  EXPECT_EQ(field("disp_dr_data_long_text1"), 0.0);  // no track transferred yet
  auto& a = app->builders.dr.new_3d_dr_array_export;
  a.assign(4 * 50, 0.0);
  for (std::size_t k = 0; k < 4 * 50; k += 4) a[k] = a[k + 1] = 999.0;
  a[4 * 3] = -3.5;
  a[4 * 3 + 1] = 51.25;
  a[4 * 3 + 2] = 12.0;
  pass();
  EXPECT_EQ(field("disp_dr_data_long_text1"), -3.5);
  EXPECT_EQ(field("disp_dr_data_lat_text1"), 51.25);
  EXPECT_EQ(field("disp_dr_data_alt_text1"), 12.0);
  EXPECT_EQ(field("disp_dr_data_long_text2"), 999.0);  // the track has no position there
  a.resize(4 * 10);  // an array shorter than the split reads 0 past its end
  pass();
  EXPECT_EQ(field("disp_dr_data_lat_text2"), 0.0);
}

TEST_F(ValueBoxesTest, LongRangesFromBlockSummariesKeptWhileNoChannelIsWritten) {
  const std::int64_t n = kRangeSummariesFrom + 3000;
  split(n);
  // The smallest static window: the sums start at the lines however near the split's start.
  app->analysis.vedba_slider.set_value(2);
  app->mainloop.control_caches.run_pass();
  std::uint32_t x = 12345;
  const auto next = [&x] { return static_cast<std::int32_t>((x = x * 1664525u + 1013904223u) >> 12) - (1 << 19); };
  for (const int c : {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_VEDBA_SMOOTH, CH_PITCH})
    for (std::int64_t i = 0; i < n; ++i) app->store.at(c, i) = next();
  for (const char* name : {"acc_vec_sum_disp_mean_min_max_cb", "vedba_disp_mean_min_max_cb",
                           "pitchroll_disp_mean_min_max_cb", "differential_channels_display_on_overlay_cb"})
    tick(name);
  // Two processed differential rows, both ticked in the view list.
  DifferentialState& dd = app->differentials;
  dd.differential_channels_array.resize(static_cast<std::size_t>(2 * n));
  for (auto& v : dd.differential_channels_array) v = next() / 64.0;
  dd.differential_channels_used_val = 2;
  dd.differential_channels_channels_view_cbl.set_items({"Pressure (R=5)", "VeDBA (R=5)"});
  dd.differential_channels_channels_view_cbl.set_item_checked(0, true);
  dd.differential_channels_channels_view_cbl.set_item_checked(1, true);

  // Checks the fields against a pass over events a..b computed here in double precision (reading
  // the store as the value boxes do, without asking for write access).
  const DataStore& st = app->store;
  const auto check = [&](std::int64_t a, std::int64_t b) {
    double vmax = -1e300, pmin = 1e300, vsum = 0, asum = 0, dsum = 0, dabs = 0;
    const double* row = dd.differential_channels_array.data() + n;
    for (std::int64_t i = a; i <= b; ++i) {
      vmax = std::max(vmax, st.at(CH_VEDBA_SMOOTH, i) / 4096.0);
      pmin = std::min(pmin, st.at(CH_PITCH, i) / 500.0);
      vsum += st.at(CH_VEDBA_SMOOTH, i) / 4096.0;
      asum += std::hypot(st.at(CH_ACC_X, i) / 4096.0, std::hypot(st.at(CH_ACC_Y, i) / 4096.0, st.at(CH_ACC_Z, i) / 4096.0));
      dsum += row[static_cast<std::size_t>(i)];
      dabs += std::abs(row[static_cast<std::size_t>(i)]);
    }
    const double m = static_cast<double>(b - a + 1);
    EXPECT_EQ(field("vedba_max_disp_Text"), vmax);
    EXPECT_EQ(field("pitch_min_disp_Text"), pmin);
    EXPECT_NEAR(field("vedba_mean_disp_Text"), vsum / m, 1e-9);
    EXPECT_NEAR(field("acc_vec_sum_mean_disp_Text"), asum / m, 1e-9);
    EXPECT_NEAR(field("vedba_smoothed_sum_Text"), vsum, 1e-6);
    // Block sums add in another order than one pass does.
    EXPECT_NEAR(s->differential_channels_left_right_whitelines_values[6], dsum / m, 1e-9 * (1 + dabs / m));
    EXPECT_NEAR(s->differential_channels_left_right_whitelines_values[7], dabs / m, 1e-9 * (1 + dabs / m));
  };

  // One pass of the main loop that refreshes the value boxes; `moved`: it moved a white line.
  const auto refresh = [&](bool moved) {
    ++app->mainloop.passes;
    if (moved) app->overlay.white_lines_moved_pass = app->mainloop.passes;
    pass();
  };
  // A long range: the refresh builds the summaries and reads them.
  lines(static_cast<int>(n - 2), 5);
  refresh(false);
  ASSERT_TRUE(s->range_sums.built_for(app->store));
  check(5, n - 2);
  // White-line moves read the same summaries.
  const std::uint64_t writes = st.channel_writes;
  for (const auto& [a, b] : {std::pair{7, 4000}, std::pair{1023, 2048}, std::pair{3, 1030}}) {
    lines(static_cast<int>(n - a), b);
    refresh(true);
    check(b, n - a);
  }
  EXPECT_EQ(st.channel_writes, writes);
  EXPECT_TRUE(s->range_sums.built_for(st));
  EXPECT_TRUE(s->differential_blocks.holds(dd.differential_channels_array.data(), n, 2));
  // A channel written in the same pass as a white-line move: the summaries no longer hold.
  app->store.at(CH_PITCH, 2500) = -(1 << 30);
  lines(static_cast<int>(n - 3), 1030);
  refresh(true);
  EXPECT_EQ(field("pitch_min_disp_Text"), -(1 << 30) / 500.0);
  check(1030, n - 3);
  // A channel changes (with the hover's "only the values moved" still set from an earlier pass):
  // the redraw it asks for builds them again, and the change shows at once.
  app->mainloop.values_slider_movement_only = true;
  app->store.at(CH_VEDBA_SMOOTH, 5000) = 1 << 30;
  refresh(false);
  EXPECT_EQ(field("vedba_max_disp_Text"), (1 << 30) / 4096.0);
  check(1030, n - 3);
  // A short range refreshed for another reason: the channels did not change, so the summaries
  // stay; the differential rows (outside the store) are read directly.
  lines(10, 20);
  refresh(false);
  EXPECT_TRUE(s->range_sums.built_for(st));
  check(10, 20);
}

TEST_F(ValueBoxesTest, DifferentialRowsUpToWhatCanBeSelected) {
  split(50);
  tick("differential_channels_display_on_overlay_cb");
  // A hundred processed rows, all ticked; the last one alternates in sign.
  DifferentialState& d = app->differentials;
  d.differential_channels_array.assign(100 * 50, 0.0);
  for (int i = 0; i < 50; ++i) d.differential_channels_array[static_cast<std::size_t>(99 * 50 + i)] = i % 2 ? -i : i;
  d.differential_channels_used_val = 100;
  d.differential_channels_channels_view_cbl.set_items(std::vector<std::string>(100, "Pressure (R=5)"));
  for (int r = 0; r < 100; ++r) d.differential_channels_channels_view_cbl.set_item_checked(r, true);
  lines(4, 7);
  pass();
  const auto& v = s->differential_channels_left_right_whitelines_values;
  ASSERT_EQ(v.size(), 400u);
  EXPECT_EQ(v[4 * 99], 4);
  EXPECT_EQ(v[4 * 99 + 1], -7);
  EXPECT_EQ(v[4 * 99 + 2], (4 - 5 + 6 - 7) / 4.0);
  EXPECT_EQ(v[4 * 99 + 3], (4 + 5 + 6 + 7) / 4.0);
  // Unticked: its line values become 0 and its means stay.
  d.differential_channels_channels_view_cbl.set_item_checked(99, false);
  pass();
  EXPECT_EQ(v[4 * 99], 0);
  EXPECT_EQ(v[4 * 99 + 3], (4 + 5 + 6 + 7) / 4.0);
}

TEST_F(ValueBoxesTest, ProcessedDifferentialRowsAreReadInTheirOwnUnits) {
  split(50);
  tick("differential_channels_display_on_overlay_cb");
  DifferentialState& d = app->differentials;
  d.differential_channels_array.assign(50, 0.0);
  for (int i = 0; i < 50; ++i) d.differential_channels_array[static_cast<std::size_t>(i)] = (i % 2 ? -i : i) / 8.0;
  d.differential_channels_used_val = 1;
  d.differential_channels_channels_view_cbl.set_items({"Pressure (R=5)"});
  d.differential_channels_channels_view_cbl.set_item_checked(0, true);
  lines(4, 7);
  pass();
  const auto& v = s->differential_channels_left_right_whitelines_values;
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], -7 / 8.0);
  EXPECT_EQ(v[2], (4 - 5 + 6 - 7) / 8.0 / 4.0);
  EXPECT_EQ(v[3], (4 + 5 + 6 + 7) / 8.0 / 4.0);
}

// The pressure at each white line, raw and smoothed: bar x 1000 (the channel / 100000) without
// "Metres?"; with it, a Keller depth sensor's metres (/ 10000) or, for a barometric sensor, the
// altitude from the ground pressure typed on the derived channels' page (1000 when it is no number).
TEST_F(ValueBoxesTest, PressureAtTheLinesInBarsMetresOfDepthOrMetresOfAltitude) {
  split(20);
  app->store.at(CH_PRESSURE, 4) = 95000000;
  app->store.at(CH_PRESSURE_SMOOTH, 4) = 90000000;
  app->store.at(CH_PRESSURE, 12) = 100000000;
  app->store.at(CH_PRESSURE_SMOOTH, 12) = 101325000;
  lines(4, 12);
  const auto altitude = [](double p, double p0) { return 44330.0 * (1.0 - std::pow(p / p0, 0.19029495718363465)); };
  struct Case {
    const char* what;
    bool metres, keller;
    const char* ground;
    double left, left_smooth, right, right_smooth;
  };
  const Case cases[] = {
      {"bars", false, false, "1013.25", 950, 900, 1000, 1013.25},
      {"bars, depth sensor", false, true, "1013.25", 950, 900, 1000, 1013.25},
      {"altitude", true, false, "1013.25", altitude(950, 1013.25), altitude(900, 1013.25), altitude(1000, 1013.25), 0},
      {"altitude, ground no number", true, false, "sea", altitude(950, 1000), altitude(900, 1000), 0,
       altitude(1013.25, 1000)},
      {"depth", true, true, "1013.25", 9500, 9000, 10000, 10132.5},
  };
  auto* metres = app->controls.find_as<platform::CheckBox>("disp_press_metres");
  ASSERT_NE(metres, nullptr);
  EXPECT_EQ(metres->text(), "Metres?");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->io.keller = c.keller;  // as the card's header sets it for a depth sensor
    app->derived.ground_pressure.set_text(c.ground);
    metres->set_checked(c.metres);
    app->mainloop.control_caches.run_pass();
    pass();
    EXPECT_NEAR(field("press_val_Text"), c.left, 1e-6);
    EXPECT_NEAR(field("press_sm_val_Text"), c.left_smooth, 1e-6);
    EXPECT_NEAR(field("press2_val_Text"), c.right, 1e-6);
    EXPECT_NEAR(field("press2_sm_val_Text"), c.right_smooth, 1e-6);
  }
  EXPECT_GT(altitude(950, 1013.25), 500);  // the formula climbs as the pressure falls
}

}  // namespace
}  // namespace trevant
