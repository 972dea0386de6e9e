// Backgrounds and bars: time-of-day columns, time bars, gridlines, bookmark shading and strip,
// the whole-split strip; reference pictures of whole redraws; a picture of a generated split for
// a person to look at.
#include "traces/display/backgrounds.h"

#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "display_fixture.h"
#include "app/mainloop_state.h"
#include "app/display_state.h"
#include "traces/display/painter.h"

namespace trevant {
namespace {

using test::DisplayTest;

class BackgroundsTest : public DisplayTest {
 protected:
  void SetUp() override {
    split(1000);
    set("sliderscale1", 20);
    set("slider1_offset", 30);
  }
  // Columns whose pixel at row y has the colour.
  static std::vector<int> columns_with(const cv::Mat& m, int y, cv::Vec3b c) {
    std::vector<int> xs;
    for (int x = 0; x < m.cols; ++x)
      if (m.at<cv::Vec3b>(y, x) == c) xs.push_back(x);
    return xs;
  }
};

TEST_F(BackgroundsTest, AnHourChangeGivesOneWhiteColumnInTheTimeBars) {
  for (std::int64_t i = 0; i < 1000; ++i) at(CH_HOUR, i) = i < 600 ? 9 : 10;
  draw_top_and_bottom_time_bars(*app);
  // s(x) = trunc(x / 200 x 999) reaches event 600 at column 121.
  EXPECT_EQ(columns_with(img1(), 15, bgr(255, 255, 255)), std::vector<int>{121});
  EXPECT_EQ(columns_with(img2(), 25, bgr(255, 255, 255)), std::vector<int>{121});
  EXPECT_EQ(px(img1(), 30, 15), bgr(0, 0, 96));    // hour 9 of 24
  EXPECT_EQ(px(img1(), 30, 35), bgr(128, 0, 128));  // second 0
}

TEST_F(BackgroundsTest, BottomBarShowsWhereTheViewLiesInTheSplit) {
  view(250, 750);
  draw_top_and_bottom_time_bars(*app);
  const cv::Vec3b orange = bgr(0, 128, 255);
  EXPECT_EQ(columns_with(img1(), 110, orange).front(), 50);
  EXPECT_EQ(columns_with(img1(), 110, orange).back(), 150);
  EXPECT_EQ(px(img1(), 10, 120 - 31), bgr(128, 128, 128));
  EXPECT_EQ(px(img2(), 10, 120 - 31), bgr(0, 0, 0));  // no grey line on image 2
  EXPECT_EQ(px(img1(), 100, 5), bgr(0, 255, 0));      // green marks at W/4, W/2, 3W/4
  EXPECT_EQ(px(img1(), 10, 42), bgr(0, 255, 0));
}

TEST_F(BackgroundsTest, TimeOfDayColumnsLayerHoursMinutesAndSeconds) {
  for (std::int64_t i = 0; i < 1000; ++i) at(CH_HOUR, i) = 12, at(CH_MINUTE, i) = 30, at(CH_SECOND, i) = 15;
  app->display.extend_hours_val = true;
  display_raw_data(*app);
  EXPECT_EQ(px(img1(), 77, 70), bgr(16, 16, 32));
  clear_images();
  app->display.extend_seconds_val = true;  // paints over the hours
  display_raw_data(*app);
  EXPECT_EQ(px(img1(), 77, 70), bgr(16, 16, 16));
  EXPECT_EQ(px(img1(), 77, 85), bgr(0, 0, 0));  // raw mode stops at H - 41
}

TEST_F(BackgroundsTest, GridlinesFadeOutwardsAndZeroLinesStayWithoutGridlines) {
  check("CB1", true);
  TraceDisplayState& d = app->display;
  d.gridlines_view_cb_val = true;
  d.gridlines_view_acc_cb_val = true;
  d.gridlines_value = 200;
  struct Case {
    int G, grad;
    std::vector<std::pair<int, int>> levels;  // row, grey level
  };
  for (const Case& c : {Case{2, 100, {{10, 200}, {30, 200}, {70, 200}, {90, 200}}},  // no fade at the maximum
                        Case{2, 0, {{10, 0}, {90, 0}, {30, 100}, {70, 100}}},     // the outermost faintest
                        Case{0, 50, {}}}) {
    clear_images();
    d.grid_range_value = c.G;
    d.grid_lines_grad_value = c.grad;
    draw_gridlines(*app);
    draw_gridlines2(*app);
    for (const auto& [y, level] : c.levels) {
      EXPECT_EQ(px(img1(), 100, y), bgr(level, level, level)) << c.G << " " << c.grad << " row " << y;
      EXPECT_EQ(px(img2(), 100, y), bgr(level, level, level)) << c.G << " " << c.grad << " row " << y;
    }
    EXPECT_EQ(columns_with(img1(), 50, bgr(0, 128, 255)).size(), 200u) << c.G;  // zero line
    if (c.G == 0) {  // only the zero line
      EXPECT_EQ(cv::countNonZero(img1().reshape(1)), 200 * 2);
    }
  }
}

TEST_F(BackgroundsTest, BookmarkShadingFillsRunsAndAnOverlapIsWhite) {
  MainLoopState& ml = app->mainloop;
  ml.bookmark_start = 61;
  ml.bookmark_stop = 100;
  for (std::int64_t i = 200; i < 400; ++i) at(CH_BOOKMARK_NUMBER, i) = 3;
  for (std::int64_t i = 400; i < 500; ++i) at(CH_BOOKMARK_NUMBER, i) = 65535;
  display_undersampled_data(*app);
  const int x1 = trace_x(200, 0, 1000, 200), x2 = trace_x(399, 0, 1000, 200);
  const cv::Vec3b limit = bgr(255, 165, 30);
  EXPECT_EQ(px(img1(), (x1 + x2) / 2, 80), entry(58));  // not enhanced, dark background
  EXPECT_EQ(px(img1(), x1, 80), limit);
  EXPECT_EQ(px(img2(), (x1 + x2) / 2, 80), entry(58));
  const int o1 = trace_x(400, 0, 1000, 200), o2 = trace_x(499, 0, 1000, 200);
  EXPECT_EQ(px(img1(), (o1 + o2) / 2, 80), bgr(255, 255, 255));
  EXPECT_EQ(px(img1(), o2 + 1, 80), limit);  // limit lines of 3 pixels
  EXPECT_EQ(px(img1(), o2 - 1, 80), limit);
  EXPECT_EQ(px(img1(), 20, 80), bgr(0, 0, 0));  // no bookmark there

  // Colour by bookmark: the bookmark's own colour.
  app->display.colour_2D_by_bookmark_cb_val = true;
  app->display.bookmark_colours.bookmark_colour = [](std::int64_t b, double rgba[4]) {
    if (b != 2) return false;
    rgba[0] = 1.0, rgba[1] = 0.5, rgba[2] = 0.0, rgba[3] = 1.0;
    return true;
  };
  clear_images();
  display_raw_data(*app);
  EXPECT_EQ(px(img1(), (x1 + x2) / 2, 80), bgr(0, 127, 255));
  app->display.bookmarks_hide_cb_val = true;
  clear_images();
  display_raw_data(*app);
  EXPECT_EQ(px(img1(), (x1 + x2) / 2, 80), bgr(0, 0, 0));
}

// "Highlight inbetweeners" shades the stretches between bookmarks (where the bookmarks channel
// holds 255), each with its limit lines, in place of the bookmarks themselves; off, the bookmarks
// are shaded and the stretches between them are not.
TEST_F(BackgroundsTest, HighlightInbetweenersShadesTheStretchesBetweenBookmarksInsteadOfThem) {
  MainLoopState& ml = app->mainloop;
  ml.bookmark_start = 61;
  ml.bookmark_stop = 100;
  for (std::int64_t i = 200; i < 400; ++i) at(CH_BOOKMARK_NUMBER, i) = 1;
  for (std::int64_t i = 400; i < 600; ++i) at(CH_BOOKMARKS, i) = 255;
  for (std::int64_t i = 600; i < 800; ++i) at(CH_BOOKMARK_NUMBER, i) = 2;
  const int b1 = trace_x(200, 0, 1000, 200), b2 = trace_x(399, 0, 1000, 200);
  const int g1 = trace_x(400, 0, 1000, 200), g2 = trace_x(599, 0, 1000, 200);
  const cv::Vec3b limit = bgr(255, 165, 30), black = bgr(0, 0, 0);
  auto* box = app->controls.find_as<platform::CheckBox>("bookmarking_inbetweeners");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Highlight inbetweeners");
  struct Case {
    bool on;
    cv::Vec3b bookmark_middle, gap_middle, gap_edge;
  };
  for (const Case& c : {Case{true, black, entry(58), limit}, Case{false, entry(58), black, black}}) {
    SCOPED_TRACE(c.on ? "on" : "off");
    box->set_checked(c.on);
    app->mainloop.control_caches.run_pass();
    ASSERT_EQ(app->display.bookmarking_inbetweeners_val, c.on);
    for (const bool raw : {false, true}) {
      clear_images();
      if (raw) display_raw_data(*app);
      else display_undersampled_data(*app);
      EXPECT_EQ(px(img1(), (b1 + b2) / 2, 80), c.bookmark_middle) << raw;
      EXPECT_EQ(px(img1(), (g1 + g2) / 2, 80), c.gap_middle) << raw;
      EXPECT_EQ(px(img2(), (g1 + g2) / 2, 80), c.gap_middle) << raw;
      EXPECT_EQ(px(img1(), g1, 80), c.gap_edge) << raw;
    }
  }
}

TEST_F(BackgroundsTest, BookmarkColourStripTakesTheColourOfTheBookmarkLines) {
  // Packed as red + 256 green + 65536 blue: red 12, green 11, blue 10.
  for (std::int64_t i = 0; i < 1000; ++i) at(CH_BOOKMARK_LINES, i) = 0x0A0B0C;
  display_undersampled_data(*app);
  EXPECT_EQ(px(img1(), 100, 65), bgr(0x0A, 0x0B, 0x0C));
  EXPECT_EQ(px(img2(), 100, 65), bgr(0x0A, 0x0B, 0x0C));
}

TEST_F(BackgroundsTest, WholeSplitStripCoversTheSplitAndMarksTheView) {
  set("sliderscale1", 40);
  app->display.overlay_full_acc.set_checked(true);
  app->display.slider1_offset2_val = 20;
  app->display.data_resolution_value = 1;
  check("winsel_acc_1", true);
  for (std::int64_t i = 0; i < 1000; ++i) at(CH_ACC_X, i) = 4096;
  view(250, 750);
  display_full_acc(*app);
  // y = H - (4096 x 40 / 4) / 4096 - 20 - DS = 50, across the whole split whatever the view.
  const auto xs = columns_with(img1(), 50, entry(0));
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.front(), 0);
  EXPECT_GE(xs.back(), 197);
  EXPECT_EQ(rows_with(img1(), 150, bgr(255, 255, 255)).size(), 61u);  // the view's right end
  EXPECT_EQ(rows_with(img1(), 50, bgr(255, 255, 255)).front(), 30);   // 30 above the base line 60
}

// A split with a bit of everything: acceleration, pressure, VeDBA, hours, bookmarks, saves.
void fill_demo(test::DisplayTest& t, App& app, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / n;
    app.store.at(CH_ACC_X, i) = static_cast<std::int32_t>(4096 * std::sin(40 * s) * 0.8);
    app.store.at(CH_ACC_Y, i) = static_cast<std::int32_t>(4096 * std::cos(23 * s) * 0.5);
    app.store.at(CH_ACC_Z, i) = static_cast<std::int32_t>(4096 * (1 + 0.3 * std::sin(91 * s)));
    app.store.at(CH_PRESSURE, i) = static_cast<std::int32_t>(100000 * (1 + 20 * std::max(0.0, std::sin(9 * s))));
    app.store.at(CH_VEDBA, i) = static_cast<std::int32_t>(4096 * std::abs(std::sin(40 * s)) * 0.3);
    app.store.at(CH_HOUR, i) = static_cast<std::int32_t>(8 + 3 * s);
    app.store.at(CH_MINUTE, i) = static_cast<std::int32_t>(std::fmod(180 * s, 60));
    app.store.at(CH_DAY, i) = 1;
    app.store.at(CH_BOOKMARK_NUMBER, i) = (s > 0.2 && s < 0.3) ? 1 : (s > 0.6 && s < 0.65 ? 65535 : 0);
    app.store.at(CH_SAVE_MARKER, i) = s > 0.5 ? 255 : 0;
  }
  (void)t;
}

class PicturesTest : public BackgroundsTest {
 protected:
  void scene() {
    split(30000, 200, 120);
    fill_demo(*this, *app, 30000);
    set("sliderscale1", 20);
    set("slider1_offset", 30);
    set("sliderscale4", 40);
    set("sliderscale6", 30);
    set("slider6_offset", 5);
    for (const char* name : {"CB1", "accx_checked", "accy_checked", "accz_checked", "CB4", "CB6"}) check(name, true);
    app->display.extend_hours_val = true;
    app->mainloop.bookmark_start = 61;
    app->mainloop.bookmark_stop = 75;
    app->mainloop.data_resolution_averaging_slider_val = 10;
  }
  void compare_with_reference(const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(TREVANT_DISPLAY_REFERENCES) / (name + ".png");
    if (std::getenv("TREVANT_UPDATE_REFERENCES")) {
      std::filesystem::create_directories(file.parent_path());
      ASSERT_TRUE(cv::imwrite(file.string(), img1()));
    }
    const cv::Mat reference = cv::imread(file.string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(reference.empty()) << "no reference picture " << file;
    ASSERT_EQ(reference.size(), img1().size());
    EXPECT_EQ(cv::norm(reference, img1(), cv::NORM_INF), 0) << name;
  }
  // The time bars of the scene (W 200, H 120, events 2000-25000 of 30000), worked out by hand.
  void probe_time_bars(const std::string& name) {
    SCOPED_TRACE(name);
    const cv::Mat& m = img1();
    // The view's place: orange from trunc(2000 / 30000 x 200) = 13 to trunc(25000 / 30000 x 200)
    // = 166, rows 90-119; the grey line at H - 31 = 89.
    const cv::Vec3b orange = bgr(0, 128, 255);
    EXPECT_NE(px(m, 12, 100), orange);
    EXPECT_EQ(px(m, 13, 100), orange);
    EXPECT_EQ(px(m, 166, 100), orange);
    EXPECT_NE(px(m, 167, 100), orange);
    EXPECT_EQ(px(m, 5, 89), bgr(128, 128, 128));
    // The hour band (rows 11-20): s(x) = trunc(x / 200 x 23000 + 2000), hour = 8 + 3 s / 30000.
    // s(69) = 9935 is hour 8 (red 8 / 24 x 255 = 85), s(70) = 10050 hour 9 (95.6, so 96): a
    // white line at 70.
    EXPECT_EQ(px(m, 69, 15), bgr(0, 0, 85));
    EXPECT_EQ(px(m, 70, 15), bgr(255, 255, 255));
    EXPECT_EQ(px(m, 71, 15), bgr(0, 0, 96));
  }
};

TEST_F(PicturesTest, RedrawsMatchTheirReferencePictures) {
  scene();
  struct Case {
    const char* name;
    void (*mode)(App&);
  };
  for (const Case c : {Case{"raw", display_raw_data}, Case{"undersampled", display_undersampled_data},
                       Case{"averaging", display_averaging_data}}) {
    clear_images();
    view(2000, 25000);
    c.mode(*app);
    draw_top_and_bottom_time_bars(*app);
    compare_with_reference(c.name);
    probe_time_bars(c.name);
  }
}

// The same scene's raw redraw, probed where the pixels can be worked out by hand, so the
// reference pictures above are anchored once. x of event i: trunc((i - 2000) / 23000 x 200).
TEST_F(PicturesTest, TheRawRedrawHoldsTheHandWorkedPixels) {
  scene();
  view(2000, 25000);
  display_raw_data(*app);
  draw_top_and_bottom_time_bars(*app);
  probe_time_bars("raw");
  const cv::Mat& m = img1();
  // Save marks: events up to 15000 unsaved (red, rows 41-50), from 15001 saved (green, rows
  // 51-60); x(15000) = x(15001) = 113 holds both.
  const cv::Vec3b red = bgr(0, 0, 255), green = bgr(0, 255, 0);
  EXPECT_EQ(px(m, 112, 48), red);
  EXPECT_NE(px(m, 112, 55), green);
  EXPECT_EQ(px(m, 113, 48), red);
  EXPECT_EQ(px(m, 113, 55), green);
  EXPECT_NE(px(m, 114, 48), red);
  EXPECT_EQ(px(m, 114, 55), green);
  // Acceleration X, 0.8 g x sin(40 i / 30000), scale 20, offset 30, DS 40: its trough near event
  // 3534 (column 13) is v = -3276, y = 120 - 40 - 30 - (-3276 x 20) / 4096 = 50 + 15 = 65.
  const std::vector<int> acc_x = rows_with(m, 13, entry(0));
  ASSERT_FALSE(acc_x.empty());
  EXPECT_EQ(acc_x.back(), 65);
  // The hour columns behind the traces: hour 8 gives (16, 16, 8 / 24 x 64 = 21).
  EXPECT_EQ(px(m, 13, 75), bgr(16, 16, 21));
  // Bookmark 1 covers events 6001-8999. The raw scan steps by 23000 / 200 = 115 from 2000 and
  // meets it at 6025: limit lines at x(6025) = 35 and x(8999) = 60 from row 61 to 75, filled
  // between with entry 58 (dark background, not enhanced).
  const cv::Vec3b limit = bgr(255, 165, 30);
  EXPECT_EQ(px(m, 35, 66), limit);
  EXPECT_EQ(px(m, 60, 66), limit);
  EXPECT_EQ(px(m, 34, 66), bgr(16, 16, 21)) << "left of the bookmark the hour column shows";
  EXPECT_EQ(px(m, 48, 66), entry(58));
  EXPECT_NE(px(m, 48, 60), entry(58)) << "the fill stops at row 61";
  // The overlap (65535) over events 18001-19499, met by the scan at 8999 + 79 x 115 = 18084:
  // white between limit lines of thickness 3 at x(18084) = 139 and x(19499) = 152.
  EXPECT_EQ(px(m, 139, 66), limit);
  EXPECT_EQ(px(m, 152, 66), limit);
  EXPECT_EQ(px(m, 145, 66), bgr(255, 255, 255));
}

TEST_F(PicturesTest, APaintedSplitIsSavedForAPersonToLookAt) {
  split(200000, 1000, 600);
  fill_demo(*this, *app, 200000);
  set("sliderscale1", 80);
  set("slider1_offset", 300);
  set("sliderscale4", 150);
  set("slider4_offset", 1150);
  set("sliderscale6", 150);
  set("slider6_offset", 20);
  for (const char* name : {"CB1", "accx_checked", "accy_checked", "accz_checked", "CB4", "CB6"}) check(name, true);
  app->display.extend_hours_val = true;
  app->display.extend_minutes_val = true;
  app->display.gridlines_view_cb_val = true;
  app->mainloop.images->ptr.setTo(cv::Scalar(255, 255, 255));
  view(10000, 190000);
  display_raw_data(*app);
  draw_top_and_bottom_time_bars(*app);
  const auto file = test::test_output_folder() / "trace_display_raw.png";
  ASSERT_TRUE(cv::imwrite(file.string(), img1()));
  // What a person opens is the painted split: the file reads back as the image, and the image
  // holds the traces and bars of this split on its white background.
  const cv::Mat saved = cv::imread(file.string(), cv::IMREAD_COLOR);
  ASSERT_EQ(saved.size(), img1().size());
  EXPECT_EQ(cv::norm(saved, img1(), cv::NORM_INF), 0);
  // The view's place in the bottom bar: trunc(10000 / 200000 x 1000) = 50 to trunc(190000 /
  // 200000 x 1000) = 950.
  EXPECT_EQ(px(saved, 50, 590), bgr(0, 128, 255));
  EXPECT_EQ(px(saved, 950, 590), bgr(0, 128, 255));
  EXPECT_NE(px(saved, 49, 590), bgr(0, 128, 255));
  EXPECT_NE(px(saved, 951, 590), bgr(0, 128, 255));
  EXPECT_GT(count_colour(saved, entry(0)), 1000) << "acceleration X is drawn";
  // Between the time-of-day columns (to H - 41 = 559) and the grey line (569) the image keeps the
  // white it was cleared to.
  EXPECT_EQ(px(saved, 500, 565), bgr(255, 255, 255));
  EXPECT_NE(px(saved, 500, 550), bgr(255, 255, 255)) << "the hour and minute columns";
}

}  // namespace
}  // namespace trevant
