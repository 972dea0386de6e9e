// Drawn pixels of the scene's 2-D strip in an EGL surfaceless context with Mesa's software
// renderer: the white lines on their columns, each enabled trace inside its band, a bookmark band
// and its read-out on a panel over the traces, and the strip's controls in their layer between the
// statistics table and the global buttons.
// Skips when no GL context can be had.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "app/mainloop_state.h"
#include "render/frame/frame_setup.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "render/frame/strip_envelopes.h"
#include "render/frame/strip_geometry.h"
#include "scene_input/scene_input.h"
#include "app/display_state.h"
#include "traces/display/value_boxes.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant::strip_2d_gl_test {
namespace {

constexpr int kWidth = 1000, kHeight = 500, kEvents = 1000;

struct Strip2dGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    install_value_boxes(*app);
    DataStore& st = app->store;
    st.target_events = kEvents;
    st.events_per_file = kEvents;
    st.initial_events_per_file = kEvents;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = kEvents - 1;
    VisModelState& m = app->vis3d;
    create_3d_2d_smoothing_channels(m._3d_2d_smoothing_channels, m._3d_2d_channels_enabled);
    initialise_3d_2d_amp_offs_sliders(app->builders._3d_2d_amp_offs_sliders);
    std::fill(m._3d_2d_channels_enabled.begin(), m._3d_2d_channels_enabled.end(), 0);
    app->builders.which_3d_show_2d_trace = true;
    // Vertices of every strip row at their u; y 0.
    std::vector<float>& d = app->builders.graph_data_d;
    d.assign(static_cast<std::size_t>(2 * 45 * kEvents), 0.0f);
    for (int r = 0; r < 45; ++r)
      for (int i = 0; i < kEvents; ++i)
        d[static_cast<std::size_t>(2 * (r * kEvents + i))] = static_cast<float>((i / (kEvents - 1.0) - 0.5) * 4);
    app->display.colourscheme_2d_array.assign(3 * 40, 0);
  }
  float& field(int g, int f) { return app->builders._3d_2d_amp_offs_sliders[static_cast<std::size_t>(31 * g + f)]; }
  void set_row(int r, float (*y)(int)) {
    for (int i = 0; i < kEvents; ++i) app->builders.graph_data_d[static_cast<std::size_t>(2 * (r * kEvents + i) + 1)] = y(i);
  }
  // Colour entry e as the scheme stores it: blue, green, red.
  void entry(int e, int r, int g, int b) {
    auto& c = app->display.colourscheme_2d_array;
    c[static_cast<std::size_t>(3 * e)] = b;
    c[static_cast<std::size_t>(3 * e + 1)] = g;
    c[static_cast<std::size_t>(3 * e + 2)] = r;
  }
  cv::Mat frame(const char* name) {
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    cv::Mat img = app->render.ptr22 ? app->render.ptr22->clone() : cv::Mat();
    if (!img.empty()) cv::imwrite((test::test_output_folder() / name).string(), img);
    return img;
  }
  static int column(double x) { return static_cast<int>(x / 3.0 * kHeight + kWidth / 2.0); }
  static int row(double y) { return static_cast<int>(kHeight / 2.0 - y / 3.0 * kHeight); }
  // Rows and columns of the pixels that `is` picks.
  struct Extent {
    int count = 0, top = kHeight, bottom = -1, left = kWidth, right = -1;
  };
  template <class F>
  static Extent extent(const cv::Mat& img, F is) {
    Extent e;
    for (int y = 0; y < img.rows; ++y)
      for (int x = 0; x < img.cols; ++x)
        if (is(img.at<cv::Vec3b>(y, x))) {
          ++e.count;
          e.top = std::min(e.top, y);
          e.bottom = std::max(e.bottom, y);
          e.left = std::min(e.left, x);
          e.right = std::max(e.right, x);
        }
    return e;
  }
};

TEST_F(Strip2dGlTest, WhiteLinesFallOnTheirColumns) {
  app->overlay.values_slider_value = 750;  // either order
  app->overlay.values2_slider_value = 250;
  const cv::Mat img = frame("strip_white_lines.png");
  ASSERT_FALSE(img.empty());
  // Hand-worked: a = 2, width 1.202, left 0.34: X(0.25) a / 1.5 = -1.05337, X(0.75) a / 1.5 = 1.48132.
  const int y = row(-1.0);
  auto brightest = [&](int c) {
    int best = 0;
    for (int x = c - 1; x <= c + 1; ++x) best = std::max(best, static_cast<int>(img.at<cv::Vec3b>(y, x)[1]));
    return best;
  };
  EXPECT_GT(brightest(column(-1.05337)), 60);
  EXPECT_GT(brightest(column(1.48132)), 60);
  // Between them the gap's fill (0, 0, 0.3) at 40 %; outside, the black of the clear colour.
  const cv::Vec3b gap = img.at<cv::Vec3b>(y, column(0.2));
  EXPECT_NEAR(gap[0], 31, 3);
  EXPECT_EQ(gap[2], 0);
  EXPECT_EQ(img.at<cv::Vec3b>(y, column(-1.3)), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(img.at<cv::Vec3b>(y, column(1.7)), cv::Vec3b(0, 0, 0));
}

TEST_F(Strip2dGlTest, EachEnabledTraceStaysInsideItsBand) {
  VisModelState& m = app->vis3d;
  m._3d_2d_channels_enabled[0] = m._3d_2d_channels_enabled[3] = 1;
  for (int f : {12, 13, 18, 19, 20}) field(0, f) = 0;  // acceleration: raw X only
  field(3, 18) = 0;                                     // pressure: raw only
  entry(0, 255, 0, 0);   // raw X red
  entry(20, 0, 255, 0);  // pressure green
  set_row(0, [](int i) { return i % 2 == 0 ? 1.0f : -1.0f; });  // full-height zigzag
  set_row(13, [](int) { return 4200.0f; });                     // 1000 above the pressure baseline
  const cv::Mat img = frame("strip_traces.png");
  ASSERT_FALSE(img.empty());
  // Acceleration: offset 0.243 puts the band at 0.243 x 3 - 1.5 = -0.771, amplitude 0.087 either side.
  const Extent acc = extent(img, [](cv::Vec3b p) { return p[2] > 100 && p[1] < 60 && p[0] < 60; });
  EXPECT_GT(acc.count, 500);
  EXPECT_GE(acc.top, row(-0.771 + 0.087) - 2);
  EXPECT_LE(acc.bottom, row(-0.771 - 0.087) + 2);
  EXPECT_LE(acc.bottom - acc.top, row(-0.858) - row(-0.684) + 4);
  // The traces span the strip: X0 -+ 2 s = -2.3197 ... 2.7503 at a = 2.
  EXPECT_NEAR(acc.left, column(-2.3197), 3);
  EXPECT_NEAR(acc.right, column(2.7503), 3);
  // Pressure: offset 0.17 gives -0.99; 1000 x 0.16 x 0.0001511 above it.
  const Extent press = extent(img, [](cv::Vec3b p) { return p[1] > 50 && p[2] < 30 && p[0] < 30; });
  EXPECT_GT(press.count, 500);
  EXPECT_NEAR(press.top, row(-0.99 + 1000 * 0.16 * 0.0001511), 2);
  EXPECT_NEAR(press.bottom, row(-0.99 + 1000 * 0.16 * 0.0001511), 2);
  // A disabled group draws nothing, whatever its switches.
  m._3d_2d_channels_enabled[3] = 0;
  EXPECT_EQ(extent(frame("strip_traces_pressure_off.png"), [](cv::Vec3b p) { return p[1] > 50 && p[2] < 30 && p[0] < 30; }).count, 0);
}

TEST_F(Strip2dGlTest, BookmarkBandCoversItsEventsAndHidingBookmarksHidesIt) {
  for (int i = 100; i < 200; ++i) app->store.at(CH_BOOKMARK_NUMBER, i) = 1;
  // Events 100 ... 199 of the view 0 ... kEvents - 1: drawn where the mouse finds the band, in the
  // strip at its start height (between the view bar and the white lines' top).
  const std::vector<BandRun> runs = bookmark_band_runs(app->store.channel(CH_BOOKMARK_NUMBER), 0, kEvents - 1);
  ASSERT_EQ(runs.size(), 1u);
  const Rect band = bookmark_band_rect(strip_frame(kWidth, kHeight), app->render.strip, runs[0], 0, kEvents - 1);
  const double mid = (band.x0 + band.x1) / 2;
  EXPECT_NEAR(mid, -1.5584, 0.01);  // event 150 at x = X0 + s u = -1.5584 at a = 2
  EXPECT_GE(band.y0, kViewBarTop);
  EXPECT_LE(band.y1, app->render.strip._3d_white_lines_end1);
  const cv::Point inside(column(mid), row((band.y0 + band.y1) / 2));
  cv::Mat img = frame("strip_band.png");
  ASSERT_FALSE(img.empty());
  EXPECT_NEAR(img.at<cv::Vec3b>(inside)[0], 128, 3);  // (0.2, 0.2, 1) at half strength
  EXPECT_NEAR(img.at<cv::Vec3b>(inside)[2], 25, 3);
  EXPECT_EQ(img.at<cv::Vec3b>(row(band.y1 + 0.05), column(mid)), cv::Vec3b(0, 0, 0));
  app->display.bookmarks_hide_cb_val = true;
  img = frame("strip_band_hidden.png");
  EXPECT_EQ(img.at<cv::Vec3b>(inside), cv::Vec3b(0, 0, 0));
}

// Regression: with the band at the strip's foot, the read-out's lines below the mouse ran off the
// bottom of the view, so only its first lines could be read.
TEST_F(Strip2dGlTest, TheBookmarkReadOutAtTheBandKeepsAllItsLinesInTheView) {
  Bookmark mark;
  mark.start = 100;
  mark.stop = 199;
  app->bookmarks.store.items.push_back(mark);
  for (int i = 100; i < 200; ++i) app->store.at(CH_BOOKMARK_NUMBER, i) = 1;
  const std::vector<BandRun> runs = bookmark_band_runs(app->store.channel(CH_BOOKMARK_NUMBER), 0, kEvents - 1);
  ASSERT_EQ(runs.size(), 1u);
  const Rect band = bookmark_band_rect(strip_frame(kWidth, kHeight), app->render.strip, runs[0], 0, kEvents - 1);
  SceneMouse over;
  over.x = column((band.x0 + band.x1) / 2);
  over.y = row(band.y0 + 0.01);
  panel1_MouseMove(*app, over);
  ASSERT_TRUE(app->render.strip.bookmark_2d_indicator_found);
  const cv::Mat img = frame("strip_band_readout.png");
  ASSERT_FALSE(img.empty());
  // Its six yellow lines, 0.06 apart, end above the view bar at the view's bottom.
  const Extent e = extent(img, [](cv::Vec3b p) { return p[2] > 200 && p[1] > 200 && p[0] < 60; });
  ASSERT_GT(e.count, 100);
  EXPECT_GE(e.bottom - e.top, row(-5 * kReadoutLineStep) - row(0));
  EXPECT_LT(e.bottom, row(kViewBarTop));
}

// The read-out was written before the traces, which then ran through its letters: it lies on a
// panel of its own over them, and no trace shows inside the panel.
TEST_F(Strip2dGlTest, TheBookmarkReadOutLiesOnAPanelOverTheTraces) {
  Bookmark mark;
  mark.start = 100;
  mark.stop = 199;
  app->bookmarks.store.items.push_back(mark);
  for (int i = 100; i < 200; ++i) app->store.at(CH_BOOKMARK_NUMBER, i) = 1;
  VisModelState& m = app->vis3d;
  m._3d_2d_channels_enabled[3] = 1;
  field(3, 18) = 0;      // pressure: raw only
  entry(20, 0, 255, 0);  // pressure green
  set_row(13, [](int) { return -5500.0f; });  // down across the read-out's lines
  const auto green = [](cv::Vec3b p) { return p[1] > 50 && p[2] < 30 && p[0] < 30; };
  const std::vector<BandRun> runs = bookmark_band_runs(app->store.channel(CH_BOOKMARK_NUMBER), 0, kEvents - 1);
  ASSERT_EQ(runs.size(), 1u);
  const StripFrame f = strip_frame(kWidth, kHeight);
  const Rect band = bookmark_band_rect(f, app->render.strip, runs[0], 0, kEvents - 1);
  SceneMouse over;
  over.x = column((band.x0 + band.x1) / 2);
  over.y = row(band.y0 + 0.01);
  panel1_MouseMove(*app, over);
  ASSERT_TRUE(app->render.strip.bookmark_2d_indicator_found);
  const ScenePt p = frame_pixel_to_scene(over.x, over.y, kWidth, kHeight);
  // Without the frame's rate and split the lines are as many and no longer: the part of the panel
  // checked lies inside the drawn one.
  const std::vector<std::string> lines = bookmark_readout_lines(app->render.strip, app->bookmarks.bookmark_category_names, 0, 0);
  ASSERT_EQ(lines.size(), 6u);
  const Rect panel = readout_panel(lines, p.x, readout_first_line_y(p.y, lines.size(), f), 0.7 * 0.3);
  const cv::Rect inside = cv::Rect(cv::Point(column(panel.x0) + 2, row(panel.y1) + 2),
                                   cv::Point(column(panel.x1) - 1, row(panel.y0) - 1)) &
                          cv::Rect(0, 0, kWidth, kHeight);
  ASSERT_GT(inside.area(), 1000);
  app->display.bookmarks_hide_cb_val = true;
  const cv::Mat bare = frame("strip_readout_bare.png");
  ASSERT_FALSE(bare.empty());
  EXPECT_GT(extent(bare(inside), green).count, 50) << "the trace runs where the read-out goes";
  app->display.bookmarks_hide_cb_val = false;
  const cv::Mat img = frame("strip_readout_panel.png");
  ASSERT_FALSE(img.empty());
  EXPECT_EQ(extent(img(inside), green).count, 0);
  EXPECT_GT(extent(img(inside), [](cv::Vec3b q) { return q[2] > 200 && q[1] > 200 && q[0] < 60; }).count, 100);
}

// Regression: the marked-event band was drawn at 0 ... 0.2, in the middle of the scene above the
// strip, so marks painted from the strip showed away from the traces they mark.
TEST_F(Strip2dGlTest, MarkedEventsPaintedFromTheStripShowInItsBandInsideTheStripAndFollowItsHandle) {
  const StripFrame f = strip_frame(kWidth, kHeight);
  const auto press = [&](ScenePt p, unsigned buttons) {
    SceneMouse m;
    m.x = column(p.x);
    m.y = row(p.y);
    m.buttons = buttons;
    panel1_MouseMove(*app, m);
    panel1_MouseDown(*app, m);
    return m;
  };
  const auto click = [&](ScenePt p, unsigned buttons) { panel1_MouseUp(*app, press(p, buttons)); };
  // The pictures compared are drawn with the mouse resting on the empty scene.
  const auto drawn = [&](const char* name) {
    SceneMouse rest;
    rest.x = column(0);
    rest.y = row(1);
    panel1_MouseMove(*app, rest);
    return frame(name);
  };
  install_vis_builders(*app);  // the strip's marked-event band is rebuilt when marks change
  app->mainloop.split_loaded_tb_value = 1;
  app->overlay.values_slider_value = 300;
  app->overlay.values2_slider_value = 600;
  click(strip_button_place(StripButton::CreateMarkedEvents, f).centre, kMouseRight);  // the marks' group on
  ASSERT_EQ(app->vis3d._3d_2d_channels_enabled[kMarkedEventsGroup], 1);
  const cv::Mat before = drawn("strip_marks_before.png");
  ASSERT_FALSE(before.empty());
  app->bookmarks.expression_build_marked_events_category_value_tb.set_text("3");
  click(strip_button_place(StripButton::MarkedEventBand, f).centre, kMouseRight);  // marks the white lines' range
  ASSERT_EQ(app->store.at(CH_MARKED_EVENTS, 450), 3);
  // The pixels that the marks changed lie in the band, between the view bar and the white lines'
  // top, and over the events between the lines.
  const auto changed = [&](const cv::Mat& after) {
    Extent e;
    for (int y = 0; y < after.rows; ++y)
      for (int x = 0; x < after.cols; ++x)
        if (after.at<cv::Vec3b>(y, x) != before.at<cv::Vec3b>(y, x)) {
          ++e.count;
          e.top = std::min(e.top, y);
          e.bottom = std::max(e.bottom, y);
          e.left = std::min(e.left, x);
          e.right = std::max(e.right, x);
        }
    return e;
  };
  const BuildersState& b = app->builders;
  const Strip2dState& st = app->render.strip;
  Rect band = marked_event_band_rect(f, st, b._3d_marked_events_end1, b._3d_marked_events_end2);
  EXPECT_GE(band.y0, kViewBarTop);
  EXPECT_LE(band.y1, std::max(st._3d_white_lines_end1, st._3d_white_lines_end2));
  const double x = strip_x0(f.a, st._3d_2d_trace_width, st._3d_2d_trace_left);
  const double k = strip_scale(f.a, st._3d_2d_trace_width);
  Extent e = changed(drawn("strip_marks.png"));
  ASSERT_GT(e.count, 100);
  EXPECT_NEAR(e.top, row(band.y1), 2);
  EXPECT_NEAR(e.bottom, row(band.y0), 2);
  EXPECT_NEAR(e.left, column(x + k * strip_u(300, 0, kEvents - 1)), 3);
  EXPECT_NEAR(e.right, column(x + k * strip_u(600, 0, kEvents - 1)), 3);
  // A left click on the band's button shows its height handle; the band follows a drag of its top.
  click(strip_button_place(StripButton::MarkedEventBand, f).centre, kMouseLeft);
  ASSERT_TRUE(st.which_3d_marked_events_adjust_height);
  const double hx = handle_x(StripHandle::MarkedEvents, f);
  press({hx, band.y1}, kMouseLeft);
  SceneMouse to;
  to.x = column(hx);
  to.y = row(-0.9);
  to.buttons = kMouseLeft;
  panel1_MouseMove(*app, to);
  panel1_MouseUp(*app, to);
  band = marked_event_band_rect(f, st, b._3d_marked_events_end1, b._3d_marked_events_end2);
  EXPECT_NEAR(band.y1, -0.9, 3.0 / kHeight);
  click(strip_button_place(StripButton::MarkedEventBand, f).centre, kMouseLeft);  // the handle hidden again
  ASSERT_FALSE(st.which_3d_marked_events_adjust_height);
  e = changed(drawn("strip_marks_moved.png"));
  EXPECT_NEAR(e.top, row(band.y1), 2);
  EXPECT_NEAR(e.bottom, row(band.y0), 2);
}

TEST_F(Strip2dGlTest, StripControlsDrawBetweenTheStatisticsTableAndTheGlobalButtons) {
  std::vector<std::string> names;
  for (const RenderLayer& l : app->render.render_layers) names.push_back(l.name);
  const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("statistics_table"), at("strip_controls"));
  EXPECT_EQ(at("strip_controls") + 1, at("global_buttons"));
  EXPECT_LT(at("global_buttons"), static_cast<std::ptrdiff_t>(names.size()));
  app->render.scene.opengl_window_enter = true;
  const StripFrame f = strip_frame(kWidth, kHeight);
  const StripButtonPlace values = strip_button_place(StripButton::ValuesTable, f);
  const cv::Point centre(column(values.centre.x), row(values.centre.y));
  cv::Mat img = frame("strip_controls.png");
  ASSERT_FALSE(img.empty());
  EXPECT_NE(img.at<cv::Vec3b>(centre), cv::Vec3b(0, 255, 0));
  EXPECT_NE(img.at<cv::Vec3b>(centre), cv::Vec3b(0, 0, 0));
  app->render.strip.which_3d_2d_graphs_display_overlay_controls_ready = true;
  img = frame("strip_controls_hovered.png");
  EXPECT_EQ(img.at<cv::Vec3b>(centre), cv::Vec3b(0, 255, 0));
  // Off the strip, no controls.
  app->builders.which_3d_show_2d_trace = false;
  img = frame("strip_controls_off.png");
  EXPECT_EQ(img.at<cv::Vec3b>(centre), cv::Vec3b(0, 0, 0));
}

// Everything of the strip at once, for a person to look at (test output "strip_everything.png").
TEST_F(Strip2dGlTest, EverythingShownDrawsTheValuesTableListsAndLockedPanel) {
  VisModelState& m = app->vis3d;
  for (int g : {0, 1, 2, 3, 4, 19}) m._3d_2d_channels_enabled[static_cast<std::size_t>(g)] = 1;
  const auto& names = overlay_display_select_names();
  m._3d_2d_overlay_display_select_list.assign(names.begin(), names.end());
  m._3d_2d_overlay_display_select_list_selected = overlay_display_select_start();
  m._3d_2d_overlay_display_select_list_selected_integer = overlay_display_select_integer_start();
  for (int e = 0; e < 40; ++e) entry(e, 60 + 5 * e, 255 - 5 * e, 120);
  set_row(0, [](int i) { return static_cast<float>((i % 100) / 50.0 - 1.0); });
  set_row(15, [](int i) { return static_cast<float>((i % 37) / 37.0 / 2000.0); });
  for (int i = 300; i < 420; ++i) app->store.at(CH_BOOKMARK_NUMBER, i) = 1;
  app->store.number_of_files = 3;
  app->overlay.values_slider_value = 300;
  app->overlay.values2_slider_value = 600;
  Strip2dState& st = app->render.strip;
  st._3d_2d_display_overlay_enabled = true;
  st._3d_2d_display_overlay_opaque = true;
  st._3d_2d_display_overlay_controls_enabled = true;
  st._3d_2d_split_navigate_enabled = true;
  app->render.display_percentage_visuals_cb.set_checked(true);  // "Show the view's position in the strip"
  app->mainloop.control_caches.run_pass();
  st.which_3d_2d_graphs_controls_locked = true;
  st.which_3d_2d_graphs_controls_smoothing_ready = true;
  st.which_3d_white_lines_adjust_height = true;
  app->render.scene.opengl_window_enter = true;
  const cv::Mat img = frame("strip_everything.png");
  ASSERT_FALSE(img.empty());
  // The values list's panel is filled black inside a white outline at (-0.65 ... 1.05, -0.45 ... 0.48).
  EXPECT_GT(img.at<cv::Vec3b>(row(0.48), column(0.9))[1], 100);
  // The locked panel's amplitude track is white where no knob sits.
  const StripFrame f = strip_frame(kWidth, kHeight);
  EXPECT_EQ(img.at<cv::Vec3b>(row(-1.01), column(f.xs() + 0.25)), cv::Vec3b(255, 255, 255));
}

// Short or damaged strip state: nothing is read past its array (the sanitizers watch the frame).
TEST_F(Strip2dGlTest, ShortOrDamagedStateDrawsWithoutReadingPastItsArrays) {
  VisModelState& m = app->vis3d;
  std::fill(m._3d_2d_channels_enabled.begin(), m._3d_2d_channels_enabled.end(), 1);
  app->builders._3d_2d_amp_offs_sliders.resize(40);  // not even two records
  m._3d_2d_smoothing_channels.resize(30);
  m._3d_2d_smoothing_channels[25] = 999;  // a glyph count beyond the slot
  app->builders.graph_data_d.resize(2 * kEvents + 7);  // one row and a bit
  app->builders.graph_data_d2.assign(12, 0.5f);
  app->builders.graph_data_d2c.assign(8, 1.0f);
  app->builders.graph_data_d2c_count = 1000000;
  app->display.colourscheme_2d_array.resize(5);
  m._3d_2d_overlay_display_select_list = {"Default", "Default extra"};
  m._3d_2d_overlay_display_select_list_selected = {2};
  app->store.at(CH_BOOKMARK_NUMBER, 5) = 70000;  // a bookmark the store does not hold
  app->store.at(CH_BOOKMARK_CATEGORY, 5) = -4;   // and a category outside 0 ... 13
  app->display.colour_2D_by_category_cb_val = true;
  app->store.number_of_files = 0;
  app->render.which_3d_2d_graphs_split_navigate_split_hit_val_sel = 40;
  Strip2dState& st = app->render.strip;
  st._3d_2d_split_navigate_enabled = true;
  st._3d_2d_display_overlay_enabled = true;
  st._3d_2d_display_overlay_controls_enabled = true;
  st.which_3d_2d_overlay_display_select = 30;
  st.which_3d_2d_graphs_controls_ready = true;
  st.which_3d_2d_graphs_controls = 19;
  app->render.display_percentage_visuals_cb.set_checked(true);  // "Show the view's position in the strip"
  app->mainloop.control_caches.run_pass();
  // A bookmark read from a damaged file (a category outside 0 ... 13) under the mouse: its read-out.
  Bookmark damaged;
  damaged.start = 600;
  damaged.stop = 700;
  damaged.category = 500;
  app->bookmarks.store.items.push_back(damaged);
  for (int i = 600; i <= 700; ++i) app->store.at(CH_BOOKMARK_NUMBER, i) = 1;
  EXPECT_FALSE(frame("strip_damaged.png").empty());  // the strip lays out its bands
  const StripFrame f = strip_frame(kWidth, kHeight);
  const double x = strip_x0(f.a, st._3d_2d_trace_width, st._3d_2d_trace_left) +
                   strip_scale(f.a, st._3d_2d_trace_width) * strip_u(650, 0, kEvents - 1);
  SceneMouse over;
  over.x = column(x);
  over.y = row((st._3d_bookmarks_end1 + st._3d_bookmarks_end2) / 2);
  panel1_MouseMove(*app, over);
  ASSERT_TRUE(st.bookmark_2d_indicator_found);
  ASSERT_EQ(st.bookmark_2d_indicator_category, 500);
  EXPECT_FALSE(frame("strip_damaged.png").empty());
  st.which_3d_2d_graphs_controls_locked = true;
  for (int locked : {1, -3, 21, 99}) {
    app->builders.which_3d_2d_graphs_controls_locked_val = locked;
    EXPECT_FALSE(frame("strip_damaged_locked.png").empty()) << locked;
  }
  // A view reaching past the split and a one-event view.
  app->mainloop.Right_extreme_value = 3 * kEvents;
  EXPECT_FALSE(frame("strip_damaged_view.png").empty());
  app->mainloop.Left_extreme_value = app->mainloop.Right_extreme_value = 10;
  EXPECT_FALSE(frame("strip_one_event.png").empty());
}

// A long view draws each trace per pixel column; the columns' extremes from the curves' envelopes
// set the very pixels that a pass over every vertex of each column sets, with and without
// sub-sampling, over the whole split and over a part of it.
TEST_F(Strip2dGlTest, ColumnsFromTheEnvelopesDrawTheSamePixelsAsColumnsFromEveryVertex) {
  constexpr int kLong = 100000;
  DataStore& st = app->store;
  st.target_events = st.events_per_file = st.initial_events_per_file = kLong;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kLong);
  for (int f : {12, 13, 18, 19, 20}) field(0, f) = 0;  // acceleration: raw X only
  app->vis3d._3d_2d_channels_enabled[0] = 1;
  entry(0, 255, 0, 0);
  std::vector<float>& d = app->builders.graph_data_d;
  d.assign(static_cast<std::size_t>(2 * kLong), 0.0f);  // row 0 only
  std::uint32_t noise = 12345;
  for (int i = 0; i < kLong; ++i) {
    noise = noise * 1664525u + 1013904223u;
    d[static_cast<std::size_t>(2 * i + 1)] =
        static_cast<float>(0.6 * std::sin(i * 0.0004) + 0.4 * ((noise >> 8) / 16777216.0 - 0.5) * (i % 5000 < 40 ? 2.0 : 0.3));
  }
  const struct {
    bool subsample;
    std::int32_t left, right;
  } views[] = {{false, 0, kLong - 1}, {true, 0, kLong - 1}, {false, 12345, 87654}, {true, 333, 76543}};
  for (const auto& view : views) {
    app->mainloop.Left_extreme_value = view.left;
    app->mainloop.Right_extreme_value = view.right;
    for (int i = view.left; i <= view.right; ++i)  // the view's x, as a move of the view writes them
      d[static_cast<std::size_t>(2 * i)] = static_cast<float>(((i - view.left) * 2.0 / (view.right + 1.0 - view.left) - 1.0) * 2.0);
    app->render.strip.which_3d_2d_graphs_subsample_enabled = view.subsample;
    set_strip_envelope_drawing(false);
    const cv::Mat every = frame("strip_columns_every_vertex.png");
    set_strip_envelope_drawing(true);
    const cv::Mat from_envelopes = frame("strip_columns_envelopes.png");
    ASSERT_FALSE(every.empty());
    ASSERT_EQ(every.size(), from_envelopes.size());
    cv::Mat diff;
    cv::absdiff(every, from_envelopes, diff);
    EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0) << view.subsample << " " << view.left << " " << view.right;
    EXPECT_GT(strip_envelope_builds(), 0) << "the envelopes served the columns";
    const Extent trace = extent(from_envelopes, [](cv::Vec3b p) { return p[2] > 100 && p[1] < 60 && p[0] < 60; });
    EXPECT_GT(trace.count, 1000);
    EXPECT_NEAR(trace.left, column(-2.3197), 3);
    EXPECT_NEAR(trace.right, column(2.7503), 3);
  }
}

}  // namespace
}  // namespace trevant::strip_2d_gl_test
