#include "traces/overlay/white_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/differential_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "traces/display/install.h"
#include "app/trace_images.h"
#include "traces/display/value_boxes.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

class WhiteLinesTest : public testing::Test {
 protected:
  WhiteLinesTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
  }

  // A split of n events whose dates run from day 1 and whose trace images are W x H, viewed
  // whole.
  void split(std::int64_t n, int w, int h) {
    DataStore& st = app->store;
    st.target_events = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    for (std::int64_t i = 0; i < n; ++i) {
      st.at(CH_DAY, i) = static_cast<std::int32_t>(1 + i);
      st.at(CH_MONTH, i) = 3;
      st.at(CH_YEAR, i) = 2019;
    }
    MainLoopState& ml = app->mainloop;
    ml.image_width = w;
    ml.image_height = h;
    ml.Left_extreme_value = 0;
    ml.Right_extreme_value = static_cast<std::int32_t>(n - 1);
    ml.target_range = static_cast<std::int32_t>(n);
    ml.images = std::make_shared<TraceImages>();
    ml.images->ptr = cv::Mat(h, w, CV_8UC3, cv::Scalar(0, 0, 0));
    ml.images->ptr30 = cv::Mat(h, w, CV_8UC3, cv::Scalar(0, 0, 0));
    ml.images->ptr5 = cv::Mat(h, 300, CV_8UC3, cv::Scalar(0, 0, 0));
    app->overlay.values_slider.set_range(0, static_cast<int>(n - 1));
    app->overlay.values2_slider.set_range(0, static_cast<int>(n - 1));
  }

  bool white_column(const cv::Mat& m, int x) {
    for (int y = 0; y < m.rows; ++y)
      if (m.at<cv::Vec3b>(y, x) != cv::Vec3b(255, 255, 255)) return false;
    return true;
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST(WhiteLineX, MapsTheOffsetAcrossTheImage) {
  struct Case {
    std::int64_t offset, range;
    int width, x;
  };
  for (const Case c : {Case{0, 101, 1000, 0}, Case{50, 101, 1000, 500}, Case{33, 101, 1000, 330},
                       Case{1, 3, 1000, 500}, Case{100, 101, 1000, 999},  // the last event stays inside
                       Case{7, 1, 1000, 0}, Case{7, 0, 1000, 0},           // a view of one event or none
                       Case{-5, 101, 1000, 0}}) {
    EXPECT_EQ(white_line_x(c.offset, c.range, c.width), c.x) << c.offset << "/" << c.range;
  }
}

TEST_F(WhiteLinesTest, DrawsBothLinesOnBothTraceImagesAndFillsTheLineDates) {
  split(101, 400, 80);
  app->overlay.values_slider_value = 25;
  app->overlay.values2_slider_value = 75;
  app->overlay.trace_slider_time = "10:00:05";
  app->overlay.trace2_slider_time = "10:00:07.5";
  app->overlay.time_delta = "0:00:00:02.5";
  draw_the_white_lines(*app);
  const TraceImages& im = *app->mainloop.images;
  for (const cv::Mat* m : {&im.ptr, &im.ptr30}) {
    EXPECT_TRUE(white_column(*m, 100));
    EXPECT_TRUE(white_column(*m, 300));
    EXPECT_FALSE(white_column(*m, 200));
    EXPECT_EQ(cv::countNonZero(m->reshape(1)), 2 * 80 * 3);
  }
  const OverlayState& ov = app->overlay;
  EXPECT_EQ(ov.trace_position_Text, 26);
  EXPECT_EQ(ov.trace2_position_Text, 76);
  EXPECT_EQ(ov.day_capture, 26);
  EXPECT_EQ(ov.day_capture2, 76);
  EXPECT_EQ(ov.month_capture, 3);
  EXPECT_EQ(ov.year_capture2, 2019);
  EXPECT_EQ(ov.trace_slider_time_extd,
            (std::vector<std::string>{"26/03/2019 10:00:05", "76/03/2019 10:00:07.5", "0:00:00:02.5"}));
  const WhiteLineRange r = white_line_range(*app);
  EXPECT_EQ(r.first, 25);
  EXPECT_EQ(r.last, 75);
}

// White cursor lines on the white trace background could not be seen.
TEST_F(WhiteLinesTest, CursorLinesContrastWithTheBackgroundUnderThem) {
  split(101, 400, 80);
  app->overlay.values_slider_value = 25;
  app->overlay.values2_slider_value = 75;
  struct Case {
    cv::Scalar background;  // blue, green, red
    cv::Vec3b line;
  };
  for (const Case& c : {Case{{255, 255, 255}, {0, 0, 0}}, Case{{0, 0, 0}, {255, 255, 255}},
                        Case{{200, 230, 240}, {0, 0, 0}}, Case{{90, 20, 40}, {255, 255, 255}}}) {
    app->mainloop.images->ptr.setTo(c.background);
    app->mainloop.images->ptr30.setTo(c.background);
    // A trace crossing the left line's column does not change the choice.
    cv::line(app->mainloop.images->ptr, {0, 40}, {399, 40}, cv::Scalar(0, 0, 255), 3);
    draw_the_white_lines(*app);
    const cv::Mat& m = app->mainloop.images->ptr;
    for (int x : {100, 300})
      for (int y : {0, 20, 79}) EXPECT_EQ(m.at<cv::Vec3b>(y, x), c.line) << x << "," << y << " on " << c.background[0];
    EXPECT_EQ(m.at<cv::Vec3b>(20, 200), cv::Vec3b(c.background[0], c.background[1], c.background[2]));
  }
}

TEST_F(WhiteLinesTest, LinesOutsideTheSplitKeepTheirLastValues) {
  split(101, 400, 80);
  app->overlay.values_slider_value = 5;
  app->overlay.values2_slider_value = 9;
  draw_the_white_lines(*app);
  ASSERT_EQ(app->overlay.day_capture, 6);
  app->mainloop.Left_extreme_value = 95;  // the right line now lies past the split's end
  draw_the_white_lines(*app);
  EXPECT_EQ(app->overlay.day_capture, 6);
  EXPECT_EQ(app->overlay.trace2_position_Text, 10);
  // A right line left of the left one: the range is still ordered.
  app->mainloop.Left_extreme_value = 10;
  app->overlay.values_slider_value = 40;
  app->overlay.values2_slider_value = 20;
  EXPECT_EQ(white_line_range(*app).first, 30);
  EXPECT_EQ(white_line_range(*app).last, 50);
}

TEST_F(WhiteLinesTest, SliderMovesReachTheLinesThroughTheCaches) {
  split(101, 400, 80);
  register_white_line_caches(*app);
  register_white_line_caches(*app);  // registering twice adds nothing
  app->mainloop.control_caches.prime();
  app->mainloop.passes = 3;
  app->overlay.values_slider.set_value(40);
  app->overlay.values2_slider.set_value(60);
  EXPECT_EQ(app->mainloop.control_caches.run_pass(), 2);
  EXPECT_EQ(app->overlay.values_slider_value, 40);
  EXPECT_EQ(app->overlay.values2_slider_value, 60);
  EXPECT_TRUE(app->mainloop.white_lines_changed);
  EXPECT_EQ(app->overlay.white_lines_moved_pass, 3);
  EXPECT_TRUE(app->mainloop.values_slider_movement_only);
  EXPECT_EQ(app->mainloop.redraw_screen, 1);
  EXPECT_EQ(app->mainloop.control_caches.run_pass(), 0);
}

TEST_F(WhiteLinesTest, TheOverlayPrintsWhatTheValueBoxesCompute) {
  install_trace_display(*app);
  ValueBoxesState* vb = value_boxes_state(*app);
  ASSERT_NE(vb, nullptr);
  split(101, 640, 400);
  app->mainloop.split_loaded_tb_value = 1;
  app->store.initial_events_per_file = 1000;
  // The smallest static window (the analysis page's slider): the range sums skip nothing here.
  app->analysis.vedba_slider.set_value(2);
  app->mainloop.control_caches.run_pass();
  for (std::int64_t i = 0; i < 101; ++i) {
    app->store.at(CH_VEDBA, i) = static_cast<std::int32_t>(i * 1024);  // i / 4 g
    app->store.at(CH_TEMPERATURE, i) = 2150;
  }
  app->controls.find_as<platform::CheckBox>("differential_channels_display_on_overlay_cb")->set_checked(true);
  app->mainloop.control_caches.run_pass();
  // Two processed differential rows, the second ticked in the view list.
  DifferentialState& dd = app->differentials;
  dd.differential_channels_array.assign(202, -3.0);
  std::fill(dd.differential_channels_array.begin() + 101, dd.differential_channels_array.end(), 7.0);
  dd.differential_channels_used_val = 2;
  dd.differential_channels_channels_view_cbl.set_items({"Pressure (R=5)", "VeDBA (R=5)"});
  dd.differential_channels_channels_view_cbl.set_item_checked(1, true);
  app->overlay.values_slider_value = 20;
  app->overlay.values2_slider_value = 10;
  update_text_value_boxes_with_slider_and_time_position(*app, *vb);
  const std::vector<std::string> rows = values_overlay_rows(*app);
  // Values at the lines with right minus left, the range statistics (the static window skips
  // nothing here), positions, times and the ticked differential.
  for (const char* want : {"Event in split: 21  11  apart 10", "Event in file: 21  11", "VeDBA: 5  2.5  (-2.5)",
                           "VeDBA sum raw / smoothed: 41.25  0", "VeDBA mean raw / smoothed: 3.75  0",
                           "Temperature: 21.5  21.5  (0)", "Left: 21/03/2019 00:00:00.000",
                           "Between: 10:00:00:00.000", "Differential 2: 7  7", "  means: 7  7"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), want), rows.end()) << want;
  }
  // A ticked group shows though its values are all 0; unticked differentials are left out.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Geomag X: 0  0  (0)"), rows.end());
  for (const std::string& r : rows) EXPECT_EQ(r.find("Differential 1"), std::string::npos) << r;
  display_overlay(*app);
  const cv::Mat& overlay = app->mainloop.images->ptr5;
  EXPECT_GT(cv::countNonZero(overlay.reshape(1)), 0);
  // The rows printed are the rows the mouse can mark and select: row 1 selected is yellow, row 2
  // marked is framed (row i lies from y = 8 + 13 i to 21 + 13 i).
  // Past the two columns that fit, the last printed row counts the rows not shown.
  ASSERT_GT(app->overlay.number_of_values, 2);
  EXPECT_LE(app->overlay.number_of_values, static_cast<int>(rows.size()));
  app->overlay.values_selected.assign(rows.size(), 0);
  app->overlay.values_selected[1] = 1;
  app->overlay.values_selected[2] = 2;
  display_overlay(*app);
  // Pixels of row `row` (left column) that pass `is`; the text is anti-aliased, so yellow is told
  // by its missing blue.
  const auto count = [&](int row, auto is) {
    int n = 0;
    for (int y = 8 + 13 * row; y < 21 + 13 * row; ++y)
      for (int x = 0; x < overlay.cols / 2; ++x) n += is(overlay.at<cv::Vec3b>(y, x));
    return n;
  };
  const auto yellow = [](const cv::Vec3b& p) { return p[2] > 120 && p[1] > 120 && p[0] < 40; };
  const auto white = [](const cv::Vec3b& p) { return p == cv::Vec3b(255, 255, 255); };
  EXPECT_GT(count(1, yellow), 10);
  EXPECT_EQ(count(0, yellow), 0);
  EXPECT_EQ(count(3, yellow), 0);
  EXPECT_GT(count(2, white), 2 * (overlay.cols / 2 - 20)) << "a frame round the marked row";
}

// With its box ticked the overlay lists each embedded bitwise layer with its label and its bit at
// the left and the right line; layers above `combined_analogue` are not listed.
TEST_F(WhiteLinesTest, TheOverlayListsTheEmbeddedBitwiseLayersWhenAsked) {
  install_trace_display(*app);
  split(101, 640, 400);
  app->store.at(CH_BITWISE, 20) = 0b1101;
  app->store.at(CH_BITWISE, 10) = 0b0010;
  app->bookmarks.files.combined_analogue = 3;
  register_white_line_caches(*app);
  app->overlay.values_slider.set_value(20);
  app->overlay.values2_slider.set_value(10);
  app->mainloop.control_caches.run_pass();
  auto* wet = app->controls.find_as<platform::TextBox>("combined_analogue_label1_tb");
  auto* second = app->controls.find_as<platform::TextBox>("combined_analogue_label2_tb");
  ASSERT_NE(wet, nullptr);
  ASSERT_NE(second, nullptr);
  wet->set_text("Wet");
  second->set_text("");
  const auto listed = [&] {
    std::vector<std::string> bitwise;
    for (const std::string& r : values_overlay_rows(*app))
      if (r.starts_with("Bitwise")) bitwise.push_back(r);
    return bitwise;
  };
  EXPECT_TRUE(listed().empty());
  app->overlay.disp_bitwise.set_checked(true);
  app->mainloop.control_caches.run_pass();
  EXPECT_TRUE(app->overlay.disp_bitwise_val);
  const std::vector<std::string> rows = listed();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "Bitwise 1 (Wet): 1  0");
  EXPECT_EQ(rows[1], "Bitwise 2: 0  1");
  EXPECT_TRUE(rows[2].starts_with("Bitwise 3") && rows[2].ends_with(": 1  0")) << rows[2];
}

// A middle click in trace image 1 puts the compass in the values' place, which left the overlay
// window blank white: it now says where the values went and how to bring them back.
TEST_F(WhiteLinesTest, WithTheCompassInsteadOfTheValuesTheOverlaySaysHowToShowThemAgain) {
  install_trace_display(*app);
  split(101, 640, 400);
  auto* values = app->controls.find_as<platform::CheckBox>("values_overlay_cb");
  auto* dark = app->controls.find_as<platform::CheckBox>("overlay_background_cb");
  ASSERT_TRUE(values && dark);
  values->set_checked(false);  // as the middle click leaves them
  dark->set_checked(false);
  app->mainloop.control_caches.run_pass();
  display_overlay(*app);
  const cv::Mat& overlay = app->mainloop.images->ptr5;
  cv::Mat ink;
  cv::inRange(overlay, cv::Scalar(0, 0, 0), cv::Scalar(128, 128, 128), ink);
  EXPECT_GT(cv::countNonZero(ink), 200) << "dark letters on the white overlay";
  EXPECT_EQ(app->overlay.number_of_values, 0) << "no value rows to select";
}

TEST_F(WhiteLinesTest, NoticeOverTheTraceImageWhileItLasts) {
  split(101, 1000, 600);
  display_overlay(*app);
  EXPECT_EQ(cv::countNonZero(app->mainloop.images->ptr.reshape(1)), 0);
  app->mainloop.images->ptr.setTo(cv::Scalar(255, 255, 255));
  app->overlay.trace_notice = "Noting bookmark";
  display_overlay(*app);
  const cv::Mat& m = app->mainloop.images->ptr;
  EXPECT_EQ(m.at<cv::Vec3b>(281, 401), cv::Vec3b(0, 0, 0));  // inside the black box
  EXPECT_EQ(m.at<cv::Vec3b>(319, 599), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(m.at<cv::Vec3b>(279, 500), cv::Vec3b(255, 255, 255));  // just above it
  EXPECT_EQ(m.at<cv::Vec3b>(300, 399), cv::Vec3b(255, 255, 255));  // just left of it
  const cv::Mat text = m(cv::Rect(405, 285, 190, 30));
  EXPECT_GT(cv::countNonZero(text.reshape(1)), 100) << "white letters on the box";
}

TEST_F(WhiteLinesTest, SplitSelectionPanelAndItsLoadBox) {
  const PixelBox box = split_selection_load_box(1000, 600);
  EXPECT_EQ(box.left, 460);
  EXPECT_EQ(box.right, 540);
  EXPECT_EQ(box.top, 353);
  EXPECT_EQ(box.bottom, 380);
  EXPECT_TRUE(box.contains(500, 360));
  EXPECT_FALSE(box.contains(500, 352));
  EXPECT_FALSE(box.contains(541, 360));

  split(101, 1000, 600);
  draw_split_selection_panel(*app);  // not selecting: nothing drawn
  EXPECT_EQ(cv::countNonZero(app->mainloop.images->ptr.reshape(1)), 0);
  app->mainloop.selecting_data = true;
  draw_split_selection_panel(*app);
  const cv::Mat& m = app->mainloop.images->ptr;
  EXPECT_EQ(m.at<cv::Vec3b>(353, 500), cv::Vec3b(255, 255, 255));  // top edge of the "Load" box
  EXPECT_EQ(m.at<cv::Vec3b>(380, 470), cv::Vec3b(255, 255, 255));  // bottom edge
  // The step arrows fill the boxes the mouse steps in (W/2 -/+ 250..275, |y - H/2| < 25).
  EXPECT_EQ(m.at<cv::Vec3b>(300, 500 - 260), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(m.at<cv::Vec3b>(300, 500 + 260), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(m.at<cv::Vec3b>(370, 500 + 240), cv::Vec3b(255, 255, 255));  // the close box
}

// The overlay's columns used to be half the image each, whatever their text: long rows ran into
// the second column and the second ran past the image's right edge.
TEST(OverlayColumns, NeverOverlapOrPassTheEdge) {
  const std::string short_row = "Temp: 21.5", long_row = "Event in split: 123456789  123456789  apart 987654321";
  struct Case {
    std::vector<std::string> rows;
    int per_column, width;
  };
  const std::vector<Case> cases{
      {{short_row, short_row, short_row}, 2, 400},
      {{long_row, long_row, long_row, long_row}, 2, 400},
      {{long_row, short_row, long_row, long_row}, 2, 250},
      {{short_row, short_row, long_row}, 2, 300},
      {{long_row}, 5, 200},
  };
  for (const Case& c : cases) {
    const OverlayColumns o = overlay_columns(c.rows, c.per_column, c.width);
    EXPECT_GE(o.scale, 0.28);
    EXPECT_LE(o.scale, 0.35);
    EXPECT_GE(o.x[1], o.x[0] + o.width[0]) << c.width;
    EXPECT_LE(o.x[1] + o.width[1], c.width) << c.width;
    EXPECT_GT(o.width[1], 0);
  }
  // Short rows keep the full size.
  EXPECT_EQ(overlay_columns({short_row, short_row}, 1, 400).scale, 0.35);
}

int overlay_text_width(const std::string& text, double scale) {
  int baseline = 0;
  return cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 1, &baseline).width;
}

// Two columns a little too wide for the overlay together were shrunk to fill the room exactly,
// but the first column's pad then came out of the second's width: the second column's widest row
// lost its last figures ("... -0.0744629 ...") in a 640-pixel overlay. Whenever the rows fit at
// the smallest size, every row fits its column whole.
TEST(OverlayColumns, EveryRowFitsItsColumnWhenTheSmallestSizeHasRoom) {
  const std::string first = "VeDBA raw variance / Stand Dev: 0.0498017  0.223163";
  const std::string second = "Acceleration smoothed compass X: -0.0744629  -0.0744629  (0)";
  struct Case {
    std::vector<std::string> rows;
    int per_column, width;
  };
  std::vector<Case> cases{{{first, "Event in file: 1  1", second, "Pitch: 4.23  4.23  (0)"}, 2, 640}};
  // Second columns from a little to much wider than the room left at full size.
  for (int extra = 0; extra <= 40; extra += 4) cases.push_back({{first, second + std::string(extra, '0')}, 1, 640});
  for (int width = 560; width <= 700; width += 10) cases.push_back({{first, second}, 1, width});
  int checked = 0;
  for (const Case& c : cases) {
    int widest_smallest[2] = {0, 0};
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::size_t column = i / static_cast<std::size_t>(c.per_column);
      widest_smallest[column] = std::max(widest_smallest[column], overlay_text_width(c.rows[i], 0.28));
    }
    // Margins 6 + 6, gap 14 and a pad of 3 after each column.
    if (widest_smallest[0] + widest_smallest[1] + 12 + 14 + 6 > c.width) continue;
    ++checked;
    const OverlayColumns o = overlay_columns(c.rows, c.per_column, c.width);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::size_t column = i / static_cast<std::size_t>(c.per_column);
      EXPECT_LE(overlay_text_width(c.rows[i], o.scale), o.width[column])
          << "row \"" << c.rows[i] << "\" in a " << c.width << "-pixel overlay at scale " << o.scale;
    }
    EXPECT_LE(o.x[1] + o.width[1], c.width - 6);
  }
  EXPECT_GE(checked, 10) << "the table reaches rows that fit at the smallest size";
}

}  // namespace
}  // namespace trevant
