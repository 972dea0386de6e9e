// The painter modes on small images: the vertical rules, bar mode, the three modes, the
// per-column drawing against the per-event drawing, and the switches that stop drawing.
#include "traces/display/painter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <array>
#include <limits>
#include <random>

#include "analysis/differential_state.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "display_fixture.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "app/render_state.h"
#include "special/cyto_state.h"
#include "special/fly_wire_state.h"
#include "app/display_state.h"
#include "traces/display/view_range.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dotplot.h"

namespace trevant {
namespace {

using test::DisplayTest;

class PainterTest : public DisplayTest {
 protected:
  void SetUp() override {
    split(1000);
    set("sliderscale1", 20);
    set("slider1_offset", 30);
  }
  // The magnetometer's X offset as the offsets page sets it: typed into its box, then "Set using
  // above values".
  void set_offset_x(int v) {
    app->calibration.geomag_offset_x_tb.set_text(std::to_string(v));
    app->calibration.geomag_offset_set_button.click();
  }
  void fill(int ch, std::int32_t v) {
    for (std::int64_t i = 0; i < app->store.target_events; ++i) at(ch, i) = v;
  }
  void paint(void (*mode)(App&)) {
    clear_images();
    mode(*app);
  }
};

TEST_F(PainterTest, VerticalRulesPlaceAConstantTrace) {
  struct Case {
    const char* what;
    std::vector<const char*> on;
    std::vector<std::pair<const char*, int>> sliders;
    int channel;
    std::int32_t v;
    int colour_entry;
    int y;
  };
  const std::vector<Case> cases = {
      {"F: 1 g at scale 20 above the base 50", {"CB1", "accx_checked"}, {}, CH_ACC_X, 4096, 0, 30},
      {"F inverted", {"CB1", "accx_checked", "CB1_invert_x_cb"}, {}, CH_ACC_X, 4096, 0, 70},
      {"F, static acceleration above by the separation", {"CB1", "accxs_checked"}, {{"slider1_separate", 5}},
       CH_ACC_STATIC_X, 4096, 3, 25},
      {"F, dynamic acceleration below by the separation", {"CB1", "accdx_checked"}, {{"slider1_separate", 5}},
       CH_ACC_DYN_X, 4096, 46, 35},
      {"M less the calibration offset", {"CB2", "magx_checked"},
       {{"sliderscale2", 10}, {"slider2_offset", 20}, {"magxoff", 1000}}, CH_MAG_X, 5096, 6, 50},
      {"Q(200)", {"CB5"}, {{"sliderscale5", 10}, {"slider5_offset", 10}}, CH_ANALOGUE, 400, 23, 50},
      {"Q(200) of 4096 - v", {"CB5", "CB5b_invert"}, {{"sliderscale5", 10}, {"slider5_offset", 10}}, CH_ANALOGUE,
       4000, 23, 65},
      {"autoscaled flat temperature sits mid-image", {"CB3"}, {{"slider3_offset", 1000}}, CH_TEMPERATURE, 2150, 18,
       60},
  };
  for (const Case& c : cases) {
    for (const char* name : {"CB1", "accx_checked", "accxs_checked", "accdx_checked", "CB1_invert_x_cb", "CB2",
                             "magx_checked", "CB5", "CB5b_invert", "CB3"})
      check(name, false);
    for (const char* name : c.on) check(name, true);
    for (const auto& [name, v] : c.sliders) {
      if (std::string_view(name) == "magxoff") set_offset_x(v);
      else set(name, v);
    }
    fill(c.channel, c.v);
    for (auto mode : {display_raw_data, display_undersampled_data}) {
      paint(mode);
      EXPECT_EQ(rows_with(img1(), 100, entry(c.colour_entry)), std::vector<int>{c.y}) << c.what;
      EXPECT_EQ(rows_with(img2(), 100, entry(c.colour_entry)), std::vector<int>{c.y}) << c.what << " (image 2)";
    }
    fill(c.channel, 0);
  }
  set_offset_x(0);
}

TEST_F(PainterTest, MagnetometerTracesFollowTheOffsetsPageInAllThreeModes) {
  check("CB2", true);
  check("magx_checked", true);
  set("sliderscale2", 10);
  set("slider2_offset", 20);
  app->mainloop.data_resolution_averaging_slider_val = 10;
  fill(CH_MAG_X, 5096);
  // y = H - DS - O - ((v - off) x S) / 4096 with O 20 and S 10: 50 for an offset of 1000 and
  // 10 pixels lower for an offset of 5096 (the trace sits on its base line).
  for (const auto& [offset, y] : {std::pair{1000, 50}, std::pair{5096, 60}}) {
    set_offset_x(offset);
    for (auto mode : {display_raw_data, display_undersampled_data, display_averaging_data}) {
      paint(mode);
      EXPECT_EQ(rows_with(img1(), 100, entry(6)), std::vector<int>{y}) << "offset " << offset;
    }
  }
  set_offset_x(0);
}

TEST_F(PainterTest, AveragingDrawsTheMeanOfAMinusOneEventsPerColumn) {
  check("CB1", true);
  check("accx_checked", true);
  app->mainloop.data_resolution_averaging_slider_val = 10;
  // One spike of 9 g in every 9 events: each window of 9 events holds exactly one.
  for (std::int64_t i = 0; i < 1000; ++i) at(CH_ACC_X, i) = i % 9 == 0 ? 9 * 4096 : 0;
  paint(display_averaging_data);
  for (int x = 1; x < 200; x += 13) EXPECT_EQ(rows_with(img1(), x, entry(0)), std::vector<int>{30}) << x;
}

TEST_F(PainterTest, AveragingMovesAViewEdgeThatLeavesNoRoomForItsWindow) {
  check("CB1", true);
  check("accx_checked", true);
  app->mainloop.data_resolution_averaging_slider_val = 10;
  reset_slider_bars(*app);
  paint(display_averaging_data);
  EXPECT_EQ(app->mainloop.Left_extreme_value, 10);
  EXPECT_EQ(app->display.Left_extreme.value(), 10);
  EXPECT_EQ(app->mainloop.Right_extreme_value, 990);
  EXPECT_EQ(app->display.Right_extreme.value(), 990);
  EXPECT_EQ(app->display.Centre_bar.value(), 500);
}

TEST_F(PainterTest, AveragingNeedsMoreThanFiveWindowsOfData) {
  split(50);
  check("CB1", true);
  check("accx_checked", true);
  fill(CH_ACC_X, 4096);
  app->mainloop.data_resolution_averaging_slider_val = 10;
  paint(display_averaging_data);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Not enough data to show averaging display"});
  EXPECT_EQ(count_colour(img1(), entry(0)), 0);
}

TEST_F(PainterTest, BarModeDrawsBarsFromTheZeroLevelOnlyForBarRows) {
  split(100);
  check("CB1", true);
  check("accx_checked", true);
  check("CB1_amp", true);  // not a bar row
  fill(CH_ACC_X, 4096);
  fill(CH_ACC_VECSUM, -4096);
  app->display.solid_lines_val = true;
  paint(display_raw_data);
  const int x50 = trace_x(50, 0, 100, 200);
  std::vector<int> bar;
  for (int y = 30; y <= 50; ++y) bar.push_back(y);  // from y(1 g) = 30 to y(0) = 50
  EXPECT_EQ(rows_with(img1(), x50, entry(0)), bar);
  EXPECT_TRUE(rows_with(img1(), x50 + 1, entry(0)).empty());  // evenly spaced bars with gaps
  const int y_vecsum = 50 + 20;
  for (int x = 0; x < 199; x += 7) EXPECT_EQ(rows_with(img1(), x, entry(68)), std::vector<int>{y_vecsum}) << x;
}

TEST_F(PainterTest, PerColumnDrawingSetsTheSamePixelsAsPerEventDrawing) {
  std::mt19937 rng(11);
  std::normal_distribution<double> step(0, 300);
  struct Case {
    std::int64_t n, l, r;
    bool bar;
    int thickness;
  };
  for (const Case c : {Case{20000, 0, 19999, false, 1}, Case{20000, 3000, 9000, false, 1}, Case{20000, 0, 19999, true, 1},
                       Case{150, 0, 149, false, 1}, Case{5000, 17, 4321, true, 1}}) {
    split(c.n);
    set("sliderscale1", 20);
    set("slider1_offset", 30);
    check("CB1", true);
    check("accx_checked", true);
    double v = 0;
    for (std::int64_t i = 0; i < c.n; ++i) {
      v += step(rng);
      if (i % 997 == 0) v = -v * 3;  // jumps far off the image and back
      at(CH_ACC_X, i) = static_cast<std::int32_t>(v);
    }
    view(c.l, c.r);
    app->display.solid_lines_val = c.bar;
    app->display.thickness_value = c.thickness;
    set_raw_per_event_drawing(true);
    paint(display_raw_data);
    const cv::Mat per_event = img1().clone();
    set_raw_per_event_drawing(false);
    paint(display_raw_data);
    EXPECT_EQ(cv::norm(per_event, img1(), cv::NORM_INF), 0) << c.n << " " << c.l << " " << c.bar;
    EXPECT_GT(count_colour(img1(), entry(0)), 200);
  }
}

TEST_F(PainterTest, DynamicUndersamplingStepsEveryEventWhenTheViewIsNarrowerThanTheImage) {
  split(100);
  check("CB1", true);
  check("accx_checked", true);
  at(CH_ACC_X, 51) = 4096;
  app->display.data_resolution_value = 25;
  app->display.undersampling_dynamic_cb_val = true;
  paint(display_undersampled_data);
  EXPECT_FALSE(rows_with(img1(), trace_x(51, 0, 100, 200), entry(0)).empty());
  EXPECT_EQ(app->display.data_resolution_value, 25);  // the step holds for the call only
  const auto peak = rows_with(img1(), trace_x(51, 0, 100, 200), entry(0));
  EXPECT_EQ(peak.front(), 30);
  app->display.undersampling_dynamic_cb_val = false;
  paint(display_undersampled_data);
  EXPECT_EQ(rows_with(img1(), trace_x(51, 0, 100, 200), entry(0)).front(), 50);  // steps 0, 25, 50, 75 miss it
}

TEST_F(PainterTest, SasModeLeavesImage2AndDrawsNoTimeOfDay) {
  app->io.quillan = true;
  app->display.extend_hours_val = true;
  check("CB1", true);
  check("accx_checked", true);
  for (auto mode : {display_raw_data, display_undersampled_data, display_averaging_data}) {
    paint(mode);
    EXPECT_EQ(cv::countNonZero(img2().reshape(1)), 0);
    EXPECT_EQ(px(img1(), 10, 60), bgr(0, 0, 0));
  }
}

TEST_F(PainterTest, WithoutDisplay2dTracesOnlyBackgroundsAreDrawn) {
  check("CB1", true);
  check("accx_checked", true);
  app->display.extend_hours_val = true;
  app->display.display_2d_traces_cb_val = false;
  for (auto mode : {display_raw_data, display_undersampled_data}) {
    paint(mode);
    EXPECT_EQ(count_colour(img1(), entry(0)), 0);
    EXPECT_EQ(px(img1(), 10, 45), bgr(16, 16, 0));  // hour 0
  }
  paint(display_averaging_data);  // the averaging mode still draws its traces
  EXPECT_GT(count_colour(img1(), entry(0)), 100);
}

TEST_F(PainterTest, FftSweepOutsideTheFilterBandLeavesAGap) {
  check("display_fft_sweep_cb", true);
  set("filter_low", 0);
  set("filter_high", 100);  // 0 to 10 Hz
  set("fft_sweep_offset", 0);
  for (std::int64_t i = 0; i < 1000; ++i) at(CH_FFT_SWEEP, i) = i < 500 ? 500 : 2000;  // 5 Hz, then 20 Hz
  paint(display_undersampled_data);
  const cv::Vec3b sweep = bgr(127, 128, 255);
  EXPECT_FALSE(rows_with(img1(), 40, sweep).empty());
  EXPECT_TRUE(rows_with(img1(), 160, sweep).empty());
}

TEST_F(PainterTest, CytometryMarksShowEventsInsideCountedCells) {
  app->io.cyto = true;
  app->mainloop.data_resolution_averaging_slider_val = 10;
  for (std::int64_t i = 500; i < 1000; ++i) at(CH_TIMESERIES_HITS, i) = 1;
  paint(display_averaging_data);
  EXPECT_EQ(px(img1(), 20, 120 - 80), bgr(0, 0, 255));
  EXPECT_EQ(px(img1(), 20, 120 - 85), bgr(0, 0, 255));
  EXPECT_EQ(px(img1(), 180, 120 - 85), bgr(0, 255, 0));
  EXPECT_EQ(px(img1(), 180, 120 - 80), bgr(0, 0, 0));
}

TEST_F(PainterTest, SaveMarksShowSavedAndUnsavedEvents) {
  for (std::int64_t i = 500; i < 1000; ++i) at(CH_SAVE_MARKER, i) = 255;
  paint(display_raw_data);
  EXPECT_EQ(px(img1(), 20, 45), bgr(0, 0, 255));
  EXPECT_EQ(px(img1(), 20, 55), bgr(0, 0, 0));
  EXPECT_EQ(px(img1(), 180, 55), bgr(0, 255, 0));
  EXPECT_EQ(px(img1(), 180, 45), bgr(0, 0, 0));
}

TEST_F(PainterTest, TickedDifferentialRowIsDrawnAtItsOffsetWithItsZeroLine) {
  DifferentialState& d = app->differentials;
  d.differential_channels_array.assign(1000, 0.1);
  d.differential_channels_used_val = 1;
  d.differential_channels_channels_view_cbl.set_items({"VeDBA (R=5)"});
  d.differential_channels_channels_view_cbl.set_item_checked(0, true);
  d.display[0].offset = 10;
  d.display[0].amplitude = 100;
  d.display[0].colour = {10, 20, 30};
  const int base = 120 - app->display.data_scale - 10;
  for (auto mode : {display_raw_data, display_undersampled_data}) {
    paint(mode);
    EXPECT_EQ(rows_with(img1(), 100, cv::Vec3b(30, 20, 10)), std::vector<int>{base - 10});
    EXPECT_EQ(rows_with(img1(), 100, cv::Vec3b(0, 255, 255)), std::vector<int>{base});
  }
  d.differential_channels_channels_view_cbl.set_item_checked(0, false);
  paint(display_raw_data);
  EXPECT_TRUE(rows_with(img1(), 100, cv::Vec3b(30, 20, 10)).empty());
}

TEST_F(PainterTest, TurningPointsAreMarkedWithTheirRowAndThresholds) {
  DifferentialState& d = app->differentials;
  d.differential_channels_array.assign(1000, 0.0);
  d.differential_channels_used_val = 1;
  d.diffs_turning_points_combo.set_items({"VeDBA (R=5)"});
  d.diffs_turning_points_combo.set_selected_index(0);
  d.display[0].offset = 10;
  d.display[0].amplitude = 100;
  d.display[0].colour = {10, 20, 30};
  d.diffs_turning_point_threshold = 0.2;
  d.turning_point_array.assign(1000, 0);
  d.turning_point_array[500] = 2;
  d.turning_point_array[700] = -2;
  paint(display_undersampled_data);
  EXPECT_TRUE(rows_with(img1(), 100, cv::Vec3b(30, 20, 10)).empty());  // not asked for
  d.diffs_turning_points_mark_events_cb_val = true;
  paint(display_undersampled_data);
  const int base = 120 - app->display.data_scale - 10;
  // The row (all zero) and its threshold lines 0.2 x 100 pixels either side.
  EXPECT_EQ(rows_with(img1(), 100, cv::Vec3b(30, 20, 10)), (std::vector<int>{base - 20, base, base + 20}));
  const int mid = 120 / 2 - 60;
  EXPECT_EQ(px(img1(), trace_x(500, 0, 1000, 200), mid + 5), bgr(255, 0, 255));
  EXPECT_EQ(px(img1(), trace_x(700, 0, 1000, 200), mid + 5), bgr(0, 255, 255));
}

// Layer strokes against one stroke per event and layer, drawn the way the layer is specified:
// the joined runs must set exactly the same pixels, zoomed in (events wider than a pixel) and out.
TEST(BitwiseLayerStrokes, SetThePixelsOfOneStrokePerEvent) {
  struct Case {
    std::int64_t n, l, r;
    int width, layers;
  };
  const Case cases[] = {{1000, 0, 999, 200, 16}, {1000, 100, 140, 200, 5}, {1000, 500, 503, 200, 3},
                        {50, 0, 49, 333, 8},     {100000, 0, 99999, 300, 16}, {1000, 10, 10, 200, 4}};
  std::mt19937 rng(7);
  for (const Case& k : cases) {
    std::vector<std::int32_t> words(static_cast<std::size_t>(k.n));
    for (auto& w : words) w = (rng() % 3 == 0) ? static_cast<std::int32_t>(rng() & 0xffff) : 0;
    const int h = 20 * 16 + 10;
    auto y_of = [](int layer) { return 5 + 20 * layer; };
    cv::Mat naive(h, k.width, CV_8UC3, cv::Scalar(0, 0, 0)), joined = naive.clone();
    const std::int64_t tr = k.r - k.l + 1;
    const int half = tr > 1 ? static_cast<int>(static_cast<double>(k.width) / static_cast<double>(tr - 1) / 2.0) : 0;
    for (std::int64_t i = k.l; i <= k.r; ++i)
      for (int b = 0; b < k.layers; ++b)
        if (words[static_cast<std::size_t>(i)] & (1 << b)) {
          const int x = trace_x(i, k.l, tr, k.width);
          cv::line(naive, {x - half, y_of(b)}, {x + half, y_of(b)}, cv::Scalar(255, 255, 255), 1, kTraceLineType);
        }
    for (const LayerStroke& s : bitwise_layer_strokes(words, k.l, k.r, k.layers, k.width))
      cv::line(joined, {s.x0, y_of(s.layer)}, {s.x1, y_of(s.layer)}, cv::Scalar(255, 255, 255), 1, kTraceLineType);
    EXPECT_EQ(cv::norm(naive, joined, cv::NORM_L1), 0.0) << "n " << k.n << " view " << k.l << "-" << k.r;
  }
}

// The pen writes a column's one-pixel runs itself: they must set the pixels cv::line sets, in the
// image and at or past its edges, in either order of the ends, on both images, and thicker
// lines and slanted ones still go to cv::line.
TEST(ColumnPen, SetsThePixelsOfCvLine) {
  struct Case {
    int x1, y1, x2, y2, thickness;
  };
  const Case cases[] = {{5, 3, 5, 20, 1},  {5, 20, 5, 3, 1},   {0, -7, 0, 4, 1},   {39, 25, 39, 90, 1},
                        {7, -9, 7, -2, 1}, {8, 31, 8, 50, 1},  {-1, 2, -1, 9, 1},  {40, 2, 40, 9, 1},
                        {12, 9, 12, 9, 1}, {3, 4, 3, 18, 2},   {6, 2, 7, 25, 1},   {0, 0, 39, 29, 1}};
  const cv::Scalar a(10, 200, 30), b(250, 5, 100);
  for (const Case& k : cases) {
    cv::Mat want_a(30, 40, CV_8UC3, cv::Scalar(1, 2, 3)), want_b = want_a.clone();
    cv::Mat got_a = want_a.clone(), got_b = want_a.clone();
    cv::line(want_a, {k.x1, k.y1}, {k.x2, k.y2}, a, k.thickness, kTraceLineType);
    cv::line(want_b, {k.x1, k.y1}, {k.x2, k.y2}, b, k.thickness, kTraceLineType);
    {
      ColumnPen pen(&got_a, a, &got_b, b, k.thickness, false);
      pen.segment(k.x1, k.y1, k.x2, k.y2);
    }
    EXPECT_EQ(cv::norm(want_a, got_a, cv::NORM_L1), 0.0) << k.x1 << "," << k.y1 << " - " << k.x2 << "," << k.y2;
    EXPECT_EQ(cv::norm(want_b, got_b, cv::NORM_L1), 0.0) << k.x1 << "," << k.y1 << " - " << k.x2 << "," << k.y2;
  }
}

// A redraw's records drawn band by band on several threads against each drawn in turn through its
// pen: every pixel must get the colour of the last record that sets it, in both images, whatever
// the band width (one column: every slanted stroke crosses band edges and is written pixel by
// pixel; wider than the image: one band). Else a trace would break at band edges or lie under the
// wrong neighbour.
TEST(ReplayRecords, InBandsSetThePixelsOfEachRecordDrawnInTurn) {
  constexpr int kW = 40, kH = 30;
  constexpr std::array<int, 4> F{std::numeric_limits<int>::min(), 0, 0, 0};  // the pen flushed
  struct Trace {
    int thickness;
    bool on_a, on_b;
    cv::Scalar ca, cb;
    std::vector<std::array<int, 4>> strokes;
  };
  struct Case {
    const char* what;
    std::vector<Trace> traces;
  };
  const cv::Scalar red(0, 0, 250), green(0, 240, 0), blue(230, 0, 0), grey(90, 90, 90);
  std::mt19937 rng(5);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Trace> random;
  for (int k = 0; k < 4; ++k) {
    Trace t{1, k != 1, k != 2, cv::Scalar(any(0, 255), any(0, 255), any(0, 255)), cv::Scalar(any(0, 255), any(0, 255), any(0, 255)), {}};
    for (int i = 0; i < 80; ++i) {
      const int x = any(-15, kW + 15);
      if (i % 17 == 16) t.strokes.push_back(F);
      else if (i % 2) t.strokes.push_back({x, any(-15, kH + 15), x, any(-15, kH + 15)});
      else t.strokes.push_back({x, any(-15, kH + 15), any(-15, kW + 15), any(-15, kH + 15)});
    }
    random.push_back(t);
  }
  std::vector<Trace> many;  // more than a band marks at once, each a short stroke of its own, some overlapping
  for (int k = 0; k < 300; ++k) {
    const int x = k % kW, y = k / kW * 4 - 1;
    many.push_back({1, k % 3 != 1, k % 3 != 2, cv::Scalar(any(0, 255), any(0, 255), k), cv::Scalar(k, any(0, 255), any(0, 255)),
                    {{x, y, k % 7 ? x : x + 3, y + 2}}});
  }
  const std::vector<Case> cases = {
      {"overlapping traces, the later on top",
       {{1, true, false, red, red, {{3, 2, 3, 25}, {3, 25, 4, 10}, {4, 10, 4, 20}, {4, 20, 30, 5}, F}},
        {1, true, false, green, green, {{0, 15, 39, 15}, {10, 0, 10, 29}, {10, 29, 11, 2}, F}},
        {1, true, false, blue, blue, {{2, 20, 35, 3}, {20, 1, 20, 28}, F}}}},
      {"segments across band edges",
       {{1, true, true, red, green, {{0, 0, 39, 29}, {7, 3, 8, 27}, {15, 28, 17, 1}, {31, 4, 33, 6}, {8, 9, 9, 9}, F}},
        {1, true, true, blue, grey, {{39, 0, 0, 29}, {16, 5, 15, 22}, {24, 10, 25, 12}, F}}}},
      {"ends outside the image",
       {{1, true, true, red, blue, {{-20, 5, 50, 40}, {-1, 2, -1, 20}, {kW, 0, kW, 29}, {5, -9, 5, -2}, {6, -30, 6, 60}, F}},
        {1, true, true, green, grey, {{-5, -5, 60, 12}, {45, 3, -3, 28}, {12, 40, 30, -12}, {-7, 4, -2, 20}, F}}}},
      {"two images in different colours, one trace on one image only",
       {{1, true, true, red, blue, {{5, 5, 5, 25}, {5, 25, 20, 10}, F}},
        {1, false, true, green, green, {{3, 15, 30, 15}, {9, 0, 9, 29}, F}},
        {1, true, false, grey, grey, {{0, 12, 39, 18}, F}}}},
      {"merged vertical runs and flushes",
       {{1, true, true, red, green, {{6, 3, 6, 9}, {6, 10, 6, 14}, {6, 12, 6, 4}, {6, 20, 6, 22}, F, {6, 21, 6, 26}, {7, 26, 7, 8}, {8, 8, 8, 8}, F}},
        {1, true, true, blue, grey, {{6, 8, 6, 11}, {7, 15, 7, 16}, {7, 17, 7, 18}, {9, 2, 10, 3}, F}}}},
      {"a thick trace between thin ones",
       {{1, true, true, red, green, {{0, 10, 39, 20}, {8, 2, 8, 27}, F}},
        {3, true, true, blue, grey, {{5, 5, 5, 25}, {5, 25, 34, 7}, {34, 7, 34, 28}, F}},
        {1, true, true, green, red, {{1, 27, 38, 2}, {16, 0, 16, 29}, F}}}},
      {"random strokes of four traces", random},
      {"300 traces of one stroke", many},
  };
  for (const Case& k : cases) {
    auto draw = [&](int band) {
      cv::RNG noise(11);  // the same background each time, so untouched pixels show too
      std::array<cv::Mat, 2> img = {cv::Mat(kH, kW, CV_8UC3), cv::Mat(kH, kW, CV_8UC3)};
      for (cv::Mat& m : img) noise.fill(m, cv::RNG::UNIFORM, 0, 256);
      std::vector<SegmentRecord> records(k.traces.size());
      std::vector<RecordedTrace> recorded;
      for (std::size_t i = 0; i < k.traces.size(); ++i) {
        const Trace& t = k.traces[i];
        records[i].restart(t.thickness);
        for (const auto& s : t.strokes) {
          if (s == F) records[i].flush();
          else records[i].segment(s[0], s[1], s[2], s[3]);
        }
        recorded.push_back({&records[i], {t.on_a ? &img[0] : nullptr, t.on_b ? &img[1] : nullptr}, {t.ca, t.cb}});
      }
      replay_records(recorded, kW, band);
      return img;
    };
    const auto in_turn = draw(0);
    cv::RNG noise(11);
    cv::Mat background(kH, kW, CV_8UC3);
    noise.fill(background, cv::RNG::UNIFORM, 0, 256);
    EXPECT_GT(cv::norm(in_turn[0], background, cv::NORM_L1), 0.0) << k.what;  // something drawn
    for (const int band : {1, 4, 8, 16, 64}) {
      const auto banded = draw(band);
      EXPECT_EQ(cv::norm(in_turn[0], banded[0], cv::NORM_INF), 0.0) << k.what << ", bands of " << band;
      EXPECT_EQ(cv::norm(in_turn[1], banded[1], cv::NORM_INF), 0.0) << k.what << ", bands of " << band;
    }
  }
}

TEST(BitwiseLayerStrokes, HoldTheViewToTheWords) {
  const std::vector<std::int32_t> words{1, 1, 1};
  EXPECT_TRUE(bitwise_layer_strokes(words, 0, 2, 0, 100).empty());
  EXPECT_TRUE(bitwise_layer_strokes(words, 3, 9, 4, 100).empty());
  // A view reaching past the words stops at the last word.
  EXPECT_EQ(bitwise_layer_strokes(words, 0, 9, 1, 10), (std::vector<LayerStroke>{{0, 0, 9}}));
}

// The embedded layers below `combined_analogue` set at an event are drawn in undersampled mode,
// each in its marked-event colour at its own height; layers above them, and the other modes, not.
TEST_F(PainterTest, BitwiseLayersAreDrawnAtTheirHeightsInTheirColours) {
  app->display.bookmark_colours.marked_event_colour = [](int m, int rgb[3]) {
    rgb[0] = 200, rgb[1] = 100, rgb[2] = 10 + m;
    return true;
  };
  app->bookmarks.files.combined_analogue = 3;
  for (std::int64_t i = 400; i < 600; ++i) at(CH_BITWISE, i) = 0b1101;  // layers 0, 2 and 3
  set("bitwise_offset_slider", 10);
  set("combined_analogue_sep_slider", 7);
  const int base = 120 - app->display.data_scale - 10;
  const int x = trace_x(500, 0, 1000, 200);
  paint(display_undersampled_data);
  EXPECT_TRUE(rows_with(img1(), x, bgr(10, 100, 200)).empty());  // not asked for
  check("graph_bitwise_cb", true);
  paint(display_undersampled_data);
  EXPECT_EQ(rows_with(img1(), x, bgr(10, 100, 200)), std::vector<int>{base});
  EXPECT_TRUE(rows_with(img1(), x, bgr(11, 100, 200)).empty());
  EXPECT_EQ(rows_with(img1(), x, bgr(12, 100, 200)), std::vector<int>{base - 14});
  EXPECT_TRUE(rows_with(img1(), x, bgr(13, 100, 200)).empty());  // above the embedded layers
  EXPECT_TRUE(rows_with(img1(), trace_x(300, 0, 1000, 200), bgr(10, 100, 200)).empty());
  paint(display_raw_data);
  EXPECT_TRUE(rows_with(img1(), x, bgr(10, 100, 200)).empty());
  app->bookmarks.files.combined_analogue = 0;
  paint(display_undersampled_data);
  EXPECT_TRUE(rows_with(img1(), x, bgr(10, 100, 200)).empty());
}

// The dead-reckoning export array's present flags, as the undersampled painter marks them: a
// green dot at H/6 over a track point, a blue one 5 pixels lower over a filled event, nothing
// where the track has no position, nothing unless asked, and nothing in the raw mode.
TEST_F(PainterTest, DeadReckoningStateMarksPointsGreenAndFilledEventsBlue) {
  auto& dr = app->builders.dr.new_3d_dr_array_export;
  dr.assign(4 * 1000, 0.0);
  for (std::int64_t i = 200; i < 300; ++i) dr[static_cast<std::size_t>(4 * i + 3)] = 1;
  for (std::int64_t i = 600; i < 700; ++i) dr[static_cast<std::size_t>(4 * i + 3)] = 2;
  const int y = 120 / 6;
  const cv::Vec3b green = bgr(0, 255, 0), blue = bgr(255, 0, 0);
  const int point_x = trace_x(250, 0, 1000, 200), filled_x = trace_x(650, 0, 1000, 200), none_x = trace_x(450, 0, 1000, 200);
  paint(display_undersampled_data);
  EXPECT_EQ(count_colour(img1(), green), 0);
  check("disp_dr_data", true);
  paint(display_undersampled_data);
  const auto rows = [&](int x, cv::Vec3b c) { return rows_with(img1(), x, c); };
  ASSERT_FALSE(rows(point_x, green).empty());
  EXPECT_LE(rows(point_x, green).front(), y);
  EXPECT_GE(rows(point_x, green).back(), y);
  EXPECT_LT(rows(point_x, green).back(), y + 4);
  EXPECT_TRUE(rows(point_x, blue).empty());
  ASSERT_FALSE(rows(filled_x, blue).empty());
  EXPECT_LE(rows(filled_x, blue).front(), y + 5);
  EXPECT_GE(rows(filled_x, blue).back(), y + 5);
  EXPECT_TRUE(rows(filled_x, green).empty());
  EXPECT_TRUE(rows(none_x, green).empty());
  EXPECT_TRUE(rows(none_x, blue).empty());
  EXPECT_TRUE(rows_with(img2(), point_x, green).empty());  // image 1 only
  paint(display_raw_data);
  EXPECT_EQ(count_colour(img1(), green), 0);
  // An array shorter than the split (the track was transferred on a smaller split) is read only
  // as far as it goes.
  dr.resize(4 * 260);
  paint(display_undersampled_data);
  EXPECT_FALSE(rows(point_x, green).empty());
  EXPECT_TRUE(rows(filled_x, blue).empty());
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

// The four cytometry rows, fly-wire rows and rotation marks were computed but never drawn.
class SpecialRowsTest : public PainterTest {
 protected:
  // Cytometry rows 10 pixels apart (separation 50) above the base 120 - 40 - 30 = 50.
  void cyto_trace() {
    app->io.cyto = true;
    app->cytometry.slider_scale_cyto_sep_val = 50;
    fill(CH_CYTO_1, 0);                                   // y 50
    fill(CH_CYTO_1 + 1, 2048);                            // 40 - 2048 x 20 / 4096 = 30
    fill(CH_CYTO_1 + 2, -2048);                           // 30 + 10 = 40
    fill(CH_CYTO_1 + 3, std::numeric_limits<std::int32_t>::max());  // far above the image
  }
};

TEST_F(SpecialRowsTest, CytometryRowsSitAtTheirBaseLinesInEveryModeAndAHugeValueLeavesTheImage) {
  cyto_trace();
  app->cytometry.cyto_ch0_offset_val = 1024;  // the channel offset lifts Ch0 by 5 pixels
  app->mainloop.data_resolution_averaging_slider_val = 10;
  for (auto mode : {display_raw_data, display_undersampled_data, display_averaging_data}) {
    paint(mode);
    EXPECT_EQ(rows_with(img1(), 100, entry(0)), std::vector<int>{45});
    EXPECT_EQ(rows_with(img1(), 100, entry(1)), std::vector<int>{30});
    EXPECT_EQ(rows_with(img1(), 100, entry(2)), std::vector<int>{40});
    EXPECT_EQ(count_colour(img1(), entry(3)), 0);
    EXPECT_EQ(count_colour(img2(), entry(1)), 0);  // image 1 only
  }
}

TEST_F(SpecialRowsTest, ARowShiftedInTimeDrawsNothingWhereItHasNoData) {
  cyto_trace();
  app->cytometry.slider_scale_cyto_time_offset_val = 510;  // Ch1 10 events later, Ch2 20
  app->mainloop.data_resolution_averaging_slider_val = 10;
  paint(display_raw_data);
  EXPECT_TRUE(rows_with(img1(), 0, entry(1)).empty());  // events 0 to 9 of Ch1 have no data
  EXPECT_TRUE(rows_with(img1(), 3, entry(2)).empty());  // nor events 0 to 19 of Ch2
  EXPECT_EQ(rows_with(img1(), 4, entry(2)), std::vector<int>{40});
  EXPECT_EQ(rows_with(img1(), 0, entry(0)), std::vector<int>{50});
  paint(display_averaging_data);
  EXPECT_TRUE(rows_with(img1(), 1, entry(1)).empty());
  EXPECT_EQ(rows_with(img1(), 100, entry(1)), std::vector<int>{30});
}

TEST_F(SpecialRowsTest, FlyWireRowsGoToTheirOwnImageInAveragingModeOnly) {
  split(1000, 200, 400);
  FakeImageWindows windows;
  app->render.image_windows = &windows;
  app->io.fly_wire_loaded = true;
  FlyWireState& f = app->fly_wire;
  f.slider_scale_flywire_val = 20;
  f.slider_offset_flywire_val = 300;
  f.slider_separate_flywire_val = 5;
  f.flywire_cb_val[0] = true;   // sensor 1 x: base 400 - 40 - 300 - 5 = 55
  f.flywire_cb_val[10] = true;  // sensor 2 y smoothed: base 60 + 200 + 5 = 265
  f.flywire_cb_val[2] = true;   // sensor 1 z, at the most negative value: below the image
  fill(CH_FLY1_ACC_X, 4096);
  fill(CH_FLY1_ACC_SMOOTH_X + 4, -4096);
  fill(CH_FLY1_ACC_X + 2, std::numeric_limits<std::int32_t>::min());
  app->mainloop.data_resolution_averaging_slider_val = 10;
  paint(display_raw_data);
  EXPECT_FALSE(windows.exists("Fly_wire"));
  paint(display_averaging_data);
  const cv::Mat& fly = app->mainloop.images->ptr15;
  ASSERT_EQ(fly.size(), img1().size());
  EXPECT_EQ(rows_with(fly, 100, entry(0)), std::vector<int>{35});
  EXPECT_EQ(rows_with(fly, 100, entry(4)), std::vector<int>{285});
  EXPECT_EQ(count_colour(fly, entry(2)), 0);
  ASSERT_TRUE(windows.exists("Fly_wire"));
  EXPECT_EQ(windows.window("Fly_wire")->shows, 1);
}

TEST_F(SpecialRowsTest, RotationMarksStandAtTheRotatedEventsOnly) {
  DataStore& st = app->store;
  st.total_events = 1000;
  st.initial_events_per_file = 1000;
  app->mainloop.split_loaded_tb_value = 1;
  st.global_rotation_matrix = SparseEventArray<float>(1000);
  for (std::size_t i = 300; i < 310; ++i) st.global_rotation_matrix.set(i, 2.0f);
  st.global_rotation_matrix.set(700, 1.0f);
  st.global_rotation_matrix.set(500, std::numeric_limits<float>::quiet_NaN());
  st.global_rotation_matrix.set(600, 1.0e30f);
  st.global_rotation_matrix.set(650, -5.0f);
  const cv::Vec3b first(30, 200, 10), second(250, 50, 40);
  app->display.bookmark_colours.marked_event_colour = [](int m, int rgb[3]) {
    if (m < 0 || m > 1) return false;
    const int colours[2][3] = {{10, 200, 30}, {40, 50, 250}};
    for (int k = 0; k < 3; ++k) rgb[k] = colours[m][k];
    return true;
  };
  app->calibration.rotation.rotation_correction_view_cb_val = true;
  paint(display_undersampled_data);
  std::vector<int> tick;  // 20 pixels up from H/2 + 20
  for (int y = 60; y <= 80; ++y) tick.push_back(y);
  EXPECT_EQ(rows_with(img1(), trace_x(300, 0, 1000, 200), second), tick);
  EXPECT_EQ(rows_with(img1(), trace_x(700, 0, 1000, 200), first), tick);
  int marked_columns = 0;
  for (int x = 0; x < 200; ++x) marked_columns += !rows_with(img1(), x, first).empty() || !rows_with(img1(), x, second).empty();
  EXPECT_EQ(marked_columns, 3);  // events 300 ... 308 fall in two columns, event 700 in one
  app->calibration.rotation.rotation_correction_view_cb_val = false;
  paint(display_undersampled_data);
  EXPECT_EQ(count_colour(img1(), second), 0);
}

}  // namespace
}  // namespace trevant
