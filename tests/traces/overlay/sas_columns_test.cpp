// A SAS-style dated CSV file chosen with "SAS" and loaded with "Load data": its columns are drawn
// on trace image 1, one working day per event, and the values overlay lists the dates and values
// at the white lines. Ctrl + Alt + left on a row of the overlay cycles that row's drawing mode,
// Ctrl + Shift + wheel magnifies the differences.
#include "traces/overlay/sas_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "app/channels.h"
#include "input/input_state.h"
#include "input/sas_csv.h"
#include "app/mainloop_state.h"
#include "support/loop_app_test.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"
#include "traces/overlay/white_lines.h"

namespace trevant {
namespace {

// Two weeks of working days from Monday 3 January 2022: A climbs by 2 a day and jumps to 100 on
// the last, B falls by 4 a day; the first date column is written day first, the second year first.
constexpr const char* kFile =
    "Date A,A,Date B,B\n"
    "03/01/2022,10,2022-01-03,80\n"
    "04/01/2022,12,2022-01-04,76\n"
    "05/01/2022,14,2022-01-05,72\n"
    "06/01/2022,16,2022-01-06,68\n"
    "07/01/2022,18,2022-01-07,64\n"
    "10/01/2022,20,2022-01-10,60\n"
    "11/01/2022,22,2022-01-11,56\n"
    "12/01/2022,24,2022-01-12,52\n"
    "13/01/2022,26,2022-01-13,48\n"
    "14/01/2022,100,2022-01-14,44\n";

class SasColumnsTest : public test::LoopAppTest {
 protected:
  void SetUp() override {
    choose(dir.write("series.csv", kFile), app->io.select_file_by_type_button_sas);
    ASSERT_TRUE(app->io.quillan);
    load("10");
    // The white lines on the first and the last day.
    app->overlay.values_slider.set_value(0);
    app->overlay.values2_slider.set_value(9);
    pass();
  }
  void pass() {
    for (int i = 0; i < 3; ++i) loop->run_pass();
  }
  const cv::Mat& trace() const { return app->mainloop.images->ptr; }
  int W() const { return trace().cols; }
  int H() const { return trace().rows; }
  // The band the columns fill, as the drawing lays it out.
  int top() const { return 58; }
  int bottom() const { return H() - 48; }
  int x_of(int day) const { return std::min(W() - 1, static_cast<int>(day / 9.0 * W())); }
  // Pixels within 2 of (x, y) whose colour lies within 40 of `c` in every component.
  static int near(const cv::Mat& m, int x, int y, const cv::Scalar& c) {
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= m.cols || py >= m.rows) continue;
        const cv::Vec3b v = m.at<cv::Vec3b>(py, px);
        n += std::abs(v[0] - c[0]) <= 40 && std::abs(v[1] - c[1]) <= 40 && std::abs(v[2] - c[2]) <= 40;
      }
    return n;
  }
  std::vector<std::string> rows() { return values_overlay_rows(*app); }
  // Ctrl + Alt + left in the overlay window on row r (its first row at y 15).
  void ctrl_alt_click_row(int r) {
    windows.send_mouse("overlay", {1, 20, 15 + 13 * r - 3, 41, 0});
    pass();
  }
};

TEST_F(SasColumnsTest, ColumnsAreDrawnDayByDayAndTheOverlayReadsTheFile) {
  const SasState& sas = app->io.sas;
  ASSERT_EQ(app->store.target_events, 10);
  // The calendar of the split is the working days' dates: event 5 is Monday 10 January.
  EXPECT_EQ(app->store.at(CH_DAY, 5), 10);
  EXPECT_EQ(app->store.at(CH_MONTH, 5), 1);
  EXPECT_EQ(app->store.at(CH_YEAR, 5), 2022);
  cv::imwrite((test::test_output_folder() / "sas_columns.png").string(), trace());

  // A spans the band from 10 (bottom) to 100 (top); B from 44 (bottom) to 80 (top).
  const cv::Scalar a = sas_slot_colour(0, 2), b = sas_slot_colour(1, 2);
  const double h = bottom() - top();
  for (const int day : {1, 4, 7}) {
    const int ya = static_cast<int>(std::lround(bottom() - (2.0 * day) / 90.0 * h));
    const int yb = static_cast<int>(std::lround(bottom() - (36.0 - 4.0 * day) / 36.0 * h));
    EXPECT_GE(near(trace(), x_of(day), ya, a), 2) << "A on day " << day;
    EXPECT_GE(near(trace(), x_of(day), yb, b), 2) << "B on day " << day;
  }
  // The differences are hidden at first.
  const cv::Scalar daily_a = sas_slot_colour(2, 2);
  EXPECT_EQ(near(trace(), x_of(4), (top() + bottom()) / 2, daily_a), 0);

  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), static_cast<std::size_t>(kSasOverlayHeaderRows + sas.quillan_max_cols));
  EXPECT_EQ(r[0], "Working day: 1  10  apart 9");
  EXPECT_EQ(r[1], "Left: 03/01/2022 Mon");
  EXPECT_EQ(r[2], "Right: 14/01/2022 Fri");
  EXPECT_EQ(r[4], "A: 10  100  (line)");
  EXPECT_EQ(r[5], "B: 80  44  (line)");
  EXPECT_EQ(r[6], "Daily diff A: 0  74  (hidden)");
  EXPECT_EQ(r[9], "Weekly diff B: 0  -20  (hidden)");
  // The overlay's text is not the sensor rows' any longer.
  for (const std::string& row : r) EXPECT_EQ(row.find("00/00/0"), std::string::npos) << row;
}

TEST_F(SasColumnsTest, CtrlAltClickCyclesARowsModeAndTheWheelMagnifiesTheDifferences) {
  const SasState& sas = app->io.sas;
  // Daily diff A (row 6) to lines: +2 a day about the zero line, scaled as A (span 90).
  ctrl_alt_click_row(kSasOverlayHeaderRows + 2);
  EXPECT_EQ(sas.quillan_drawing_mode[2], kSasLine);
  EXPECT_EQ(rows()[6], "Daily diff A: 0  74  (line)");
  const cv::Scalar daily_a = sas_slot_colour(2, 2);
  const int mid = (top() + bottom()) / 2;
  const double half = (bottom() - top()) / 2.0;
  const auto y_at = [&](int k) { return static_cast<int>(std::lround(mid - 2.0 / 90.0 * k * half)); };
  EXPECT_GE(near(trace(), x_of(5), y_at(1), daily_a), 2);

  // Ctrl + Shift + wheel away from the user: 1 + 10.
  windows.send_mouse("drawing", {kMouseEventWheel, W() / 2, H() / 2, 8 | 16, 120});
  pass();
  EXPECT_EQ(sas.quillan_diffs_amplitude_coeff, 11);
  EXPECT_EQ(rows()[3], "Differences magnified x11");
  cv::imwrite((test::test_output_folder() / "sas_columns_diffs.png").string(), trace());
  EXPECT_GE(near(trace(), x_of(5), y_at(11), daily_a), 2);
  EXPECT_EQ(near(trace(), x_of(5), y_at(1), daily_a), 0);
  // Ctrl + Shift + Alt + wheel towards the user twice: not below 1.
  windows.send_mouse("drawing", {kMouseEventWheel, W() / 2, H() / 2, 8 | 16 | 32, -120});
  pass();
  windows.send_mouse("drawing", {kMouseEventWheel, W() / 2, H() / 2, 8 | 16 | 32, -120});
  pass();
  EXPECT_EQ(sas.quillan_diffs_amplitude_coeff, 1);

  // Points, bars, hidden, line again; A's bars reach down to the band's bottom.
  ctrl_alt_click_row(kSasOverlayHeaderRows);
  EXPECT_EQ(sas.quillan_drawing_mode[0], kSasPoints);
  ctrl_alt_click_row(kSasOverlayHeaderRows);
  EXPECT_EQ(sas.quillan_drawing_mode[0], kSasBars);
  const cv::Scalar a = sas_slot_colour(0, 2);
  EXPECT_GE(near(trace(), x_of(5), bottom() - 3, a), 2);
  ctrl_alt_click_row(kSasOverlayHeaderRows);
  EXPECT_EQ(sas.quillan_drawing_mode[0], kSasHidden);
  EXPECT_EQ(near(trace(), x_of(5), static_cast<int>(bottom() - 10.0 / 90 * (bottom() - top())), a), 0);
  ctrl_alt_click_row(kSasOverlayHeaderRows);
  EXPECT_EQ(sas.quillan_drawing_mode[0], kSasLine);
  // A header row has no mode.
  ctrl_alt_click_row(1);
  for (int s = 0; s < sas.quillan_max_cols; ++s)
    EXPECT_EQ(sas.quillan_drawing_mode[static_cast<std::size_t>(s)], s <= 2 ? kSasLine : kSasHidden) << s;
}

}  // namespace
}  // namespace trevant
