// The events an instance shows, chosen with the mouse as a researcher chooses them: one
// marked-event value (the general row "Events: "), the range between the white lines (the general
// row "Range: "), the rebuild when marks are painted or a bookmark's category changes, and the
// plot rows that switch the X-Y plot to one channel or one colour, the 3-D histogram's locked
// limits and the 1-D/2-D histogram's flagged rows. Expected values come from the split's own
// channels, counted here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "app/mainloop_state.h"
#include "app/display_state.h"
#include "input/input_state.h"
#include "input/output_file.h"
#include "mainloop/main_loop.h"
#include "platform/image_windows.h"
#include "support/small_files.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/frame/strip_geometry.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_input.h"
#include "scene_input/scene_keypads.h"
#include "traces/display/mouse_input.h"
#include "app/overlay_state.h"
#include "traces/overlay/white_lines.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/rose.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;
constexpr std::int64_t kEvents = 400;

class SceneInstanceEventsTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    zeroed_split(kEvents, 20, 379);  // the trace view on events 20 ... 379
    DataStore& st = app->store;
    // Headings round the circle, accelerations that vary, marks 0-4 in a pattern that is not the
    // headings' own.
    for (std::int64_t i = 0; i < kEvents; ++i) {
      st.at(CH_HEADING, i) = static_cast<std::int32_t>((i * 37 % 360) * 4096);
      st.at(CH_ACC_STATIC_X, i) = static_cast<std::int32_t>(i * 13 % 97 * 40 - 2000);
      st.at(CH_ACC_STATIC_Y, i) = static_cast<std::int32_t>(i * 7 % 89 * 40 - 1800);
      st.at(CH_ACC_STATIC_Z, i) = static_cast<std::int32_t>(i * 11 % 83 * 40 - 1600);
      st.at(CH_ACC_Y, i) = static_cast<std::int32_t>(i * 5 % 71 * 40);
      st.at(CH_MAG_X, i) = static_cast<std::int32_t>(1000 + i * 17 % 61 * 30);
      st.at(CH_MARKED_EVENTS, i) = static_cast<std::int32_t>((3 * i + i / 7) % 5);
    }
    // The white lines' sliders span the view, as a load sets them.
    app->overlay.values_slider.set_range(0, 359);
    app->overlay.values2_slider.set_range(0, 359);
    register_white_line_caches(*app);
    app->mainloop.control_caches.prime();
    show_scene();
    app->op_trace.debug_capture_fn.set_checked(true);
  }
  // An instance of `type` made from the add menu, its growth ended; its slot.
  int make(int type, ScenePt p = {-1.2, 0.2}) {
    const int k = make_from_add_menu(type, p);
    for (int pass = 0; pass < 100; ++pass) check_3d_transitions(*app);
    return k;
  }
  const MenuRow* row(const std::string& text) { return menu_row(text); }
  void click_row(const std::string& text) { click_menu_row(text); }
  void wheel_row(const std::string& text, int steps) { wheel_menu_row(text, steps); }
  // The white lines set on their page's sliders, and the main loop's pass and redraw after it.
  void white_lines(int left, int right) {
    app->overlay.values_slider.set_value(left);
    app->overlay.values2_slider.set_value(right);
    app->mainloop.control_caches.run_pass();
    run_step(*app, app->mainloop.redraw_sequence, "rebuild_white_line_instances");
    app->mainloop.white_lines_changed = false;
  }
  // The strip's "create marked events" with Ctrl, as a researcher paints: the events between the
  // white lines (set on their sliders) take the value in the marks box.
  void paint_marks_between(int left, int right, int value) {
    if (!app->builders.which_3d_show_2d_trace) {
      create_3d_2d_smoothing_channels(*app);
      initialise_3d_2d_strip_state(*app);
      app->builders.which_3d_show_2d_trace = true;
      scene_mouse_enter(*app);
    }
    white_lines(left, right);
    app->bookmarks.expression_build_marked_events_category_value_tb.set_text(std::to_string(value));
    SceneMouse m = at(strip_button_place(StripButton::CreateMarkedEvents, strip_frame(kW, kH)).centre, kMouseLeft);
    m.ctrl = true;
    click(m);
  }
  std::int32_t marked(std::int64_t i) const { return std::as_const(app->store).at(CH_MARKED_EVENTS, i); }
  // The events of the view that pass a marked-event filter.
  std::vector<std::int64_t> view_events(int filter) const {
    std::vector<std::int64_t> e;
    for (std::int64_t i = app->mainloop.Left_extreme_value; i <= app->mainloop.Right_extreme_value; ++i)
      if (filter == 0 || marked(i) == filter || (filter == 10 && marked(i) > 0)) e.push_back(i);
    return e;
  }
  // The events the points of instance k came from.
  std::vector<std::int64_t> point_events(int k) {
    const Visualisation& v = viz(k);
    const std::span<const std::int32_t> ref = app->builders.pools[k].new_3d_data_array_reference.span();
    std::vector<std::int64_t> e;
    for (std::int32_t p = 0; p < v.point_count; ++p) e.push_back(v.start_event + ref[static_cast<std::size_t>(p)]);
    return e;
  }
  // The events counted by the 3-D histogram k's last build (the morph's target; the drawn counts
  // move towards them).
  std::int64_t hist3d_total(int k) {
    const std::int64_t n = viz(k).hist3d_bins;
    double t = 0;
    const std::span<const double> cells = app->builders.pools[k].opengl_3d_graph_array_new_vis_temp.span();
    for (std::int64_t c = 0; c < n * n * n; ++c) t += cells[static_cast<std::size_t>(c)];
    return std::llround(t);
  }
};

TEST_F(SceneInstanceEventsTest, ARoseFilteredToOneMarkedValueCountsOnlyTheViewsEventsOfThatValue) {
  const int k = make(7);
  EXPECT_EQ(row("Events: ")->text, "Events: All");
  const std::int32_t all = viz(k).rose_class_total[0];
  EXPECT_EQ(all, static_cast<std::int32_t>(view_events(0).size()));
  wheel_row("Events: ", 3);
  EXPECT_EQ(viz(k).marked_events_filter, 3);
  EXPECT_EQ(row("Events: ")->text, "Events: Marked 3");
  // Class 3 holds the events of value 3 and no other class holds any.
  const std::vector<std::int64_t> threes = view_events(3);
  ASSERT_GT(threes.size(), 10u);
  ASSERT_LT(threes.size(), view_events(0).size() / 2);
  EXPECT_EQ(viz(k).rose_class_total[3], static_cast<std::int32_t>(threes.size()));
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(viz(k).rose_class_total[static_cast<std::size_t>(c)], c == 3 ? viz(k).rose_class_total[3] : 0) << c;
  // "Any marked" counts every value above 0 in its own class.
  wheel_row("Events: ", 20);
  EXPECT_EQ(row("Events: ")->text, "Events: Any marked");
  for (int c = 1; c <= 4; ++c) {
    std::int32_t n = 0;
    for (const std::int64_t i : view_events(0)) n += marked(i) == c ? 1 : 0;
    EXPECT_EQ(viz(k).rose_class_total[static_cast<std::size_t>(c)], n) << c;
  }
  EXPECT_EQ(viz(k).rose_class_total[0], 0);
}

TEST_F(SceneInstanceEventsTest, EachFilterValueKeepsExactlyItsEventsInTheXYPlotAndThe3dHistogram) {
  const int plot = make(1);
  for (const int filter : {0, 1, 3, 10}) {
    wheel_row("Events: ", filter - viz(plot).marked_events_filter);
    ASSERT_EQ(viz(plot).marked_events_filter, filter);
    EXPECT_EQ(point_events(plot), view_events(filter)) << filter;
  }
  const int hist = make(8, {0.4, -0.6});
  wheel_row("Events: ", 2);
  EXPECT_EQ(hist3d_total(hist), static_cast<std::int64_t>(view_events(2).size()));
}

TEST_F(SceneInstanceEventsTest, TheFilterIsShownOnlyForTypesThatReadItAndSurvivesAChangeOfType) {
  make(9);  // the GPS track draws its fixes: no filter, no range
  EXPECT_EQ(row("Events: "), nullptr);
  EXPECT_EQ(row("Range: "), nullptr);
  const int k = make(2, {0.4, 0.6});
  wheel_row("Events: ", 4);
  click_row("Range: ");
  ASSERT_TRUE(viz(k).white_line_window);
  // "Change to visualisation": a right click on the instance, then the 3-D histogram's line.
  click(px(viz(k).screen_x, viz(k).screen_y, kMouseRight));
  ASSERT_TRUE(app->render.scene.which_3d_change_vis_ready_enabled);
  const ScenePt c = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                         app->vis3d.scene.which_3d_main_menu_y, kW, kH);
  const RoundedBox line = main_menu_line_box(c, 8);
  click(at({line.cx, line.cy}, kMouseLeft));
  EXPECT_EQ(viz(k).type, 8);
  EXPECT_EQ(viz(k).marked_events_filter, 4);
  EXPECT_TRUE(viz(k).white_line_window);
}

TEST_F(SceneInstanceEventsTest, AnInstanceOnTheWhiteLinesHoldsExactlyTheEventsBetweenThemAndFollowsThem) {
  const int k = make(1);
  EXPECT_EQ(row("Range: ")->text, "Range: Trace view");
  EXPECT_EQ(point_events(k), view_events(0));
  white_lines(40, 170);  // events 60 ... 190
  EXPECT_EQ(point_events(k), view_events(0)) << "the view's range until the row says otherwise";
  click_row("Range: ");
  EXPECT_EQ(row("Range: ")->text, "Range: White lines");
  struct Case {
    int left, right;
    std::int64_t first, last;
  };
  const Case cases[] = {
      {40, 170, 60, 190},
      {300, 10, 30, 320},  // the left line right of the right one
      {5, 5, 25, 25},
  };
  for (const Case& c : cases) {
    white_lines(c.left, c.right);
    std::vector<std::int64_t> want;
    for (std::int64_t i = c.first; i <= c.last; ++i) want.push_back(i);
    EXPECT_EQ(point_events(k), want) << c.left << " " << c.right;
    EXPECT_EQ(viz(k).start_event, c.first);
    EXPECT_EQ(viz(k).stop_event, c.last);
  }
  // A frozen instance stays where the lines left it.
  click_row("Tracking");
  white_lines(100, 120);
  EXPECT_EQ(viz(k).start_event, 25);
  click_row("Tracking");
  // Back on the view.
  click_row("Range: ");
  EXPECT_EQ(point_events(k), view_events(0));
}

TEST_F(SceneInstanceEventsTest, PaintingMarksRebuildsAPlotThatFollowsThem) {
  const int k = make(1);
  wheel_row("Events: ", 6);  // marks of 6: none yet
  EXPECT_EQ(viz(k).point_count, 0);
  paint_marks_between(10, 49, 6);  // events 30 ... 69
  ASSERT_EQ(marked(30), 6);
  std::vector<std::int64_t> want;
  for (std::int64_t i = 30; i <= 69; ++i) want.push_back(i);
  EXPECT_EQ(point_events(k), want);
  // A frozen plot keeps its points.
  click_row("Tracking");
  paint_marks_between(10, 49, 0);
  ASSERT_EQ(marked(30), 0);
  EXPECT_EQ(viz(k).point_count, 40);
}

// A rose kept to marked events that the marks' sweep passed by counted the marks it was built on:
// its sectors and mean direction stayed those of marks no longer there.
TEST_F(SceneInstanceEventsTest, PaintingMarksRebuildsARoseFilteredToThem) {
  const int k = make(7);
  wheel_row("Events: ", 6);
  ASSERT_EQ(row("Events: ")->text, "Events: Marked 6");
  EXPECT_EQ(viz(k).rose_class_total[6], 0);
  paint_marks_between(10, 49, 6);  // events 30 ... 69
  ASSERT_EQ(marked(69), 6);
  // The sectors of value 6 count the headings of the painted events, 5 degrees wide, sector 0
  // centred on north; the drawn heights are the counts over the fullest sector's.
  std::array<double, kRoseSectors> want{};
  for (std::int64_t i = 30; i <= 69; ++i) {
    const double h = static_cast<double>(i * 37 % 360);
    want[static_cast<std::size_t>(std::lround(std::floor((h + 2.5) / 5.0))) % kRoseSectors] += 1;
  }
  const double fullest = *std::max_element(want.begin(), want.end());
  EXPECT_EQ(viz(k).rose_class_total[6], 40);
  EXPECT_EQ(viz(k).rose_class_max[6], static_cast<std::int32_t>(fullest));
  const std::span<const double> heights = app->builders.pools[k].bin_heights.span();
  for (int s = 0; s < kRoseSectors; ++s)
    EXPECT_DOUBLE_EQ(heights[static_cast<std::size_t>(6 * kRoseSectors + s)], want[static_cast<std::size_t>(s)] / fullest)
        << s;
  // Erased, the rose is empty again.
  paint_marks_between(10, 49, 0);
  EXPECT_EQ(viz(k).rose_class_total[6], 0);
}

TEST_F(SceneInstanceEventsTest, ABookmarksNewCategoryRebuildsTheTrackingViews) {
  make(1);
  BookmarkState& bm = app->bookmarks;
  ASSERT_TRUE(create_bookmark_at(*app, 10, 40, false));
  bm.bookmark_combo.set_selected_index(0);
  bm.bookmark_category_combo.set_selected_index(2);
  const auto& lines = app->op_trace.captured();
  const std::size_t before = lines.size();
  bm.bookmark_category_combo_set.click();
  EXPECT_EQ(bm.store.items[0].category, 2);
  int built = 0;
  for (std::size_t i = 0; i + before < app->op_trace.captured().size(); ++i)
    built += app->op_trace.captured()[i].ends_with(" opengl_1d2d_dotplot_arrays_new_vis") ? 1 : 0;
  EXPECT_EQ(built, 1);
}

TEST_F(SceneInstanceEventsTest, TheXYPlotsYAxisRowPutsTheFirstChannelAgainstTime) {
  const int k = make(1);
  // The built positions (the morph's target; the drawn ones move towards them).
  const std::span<const double> xyz = app->builders.pools[k].new_3d_temp_data_array.span();
  const auto n = static_cast<std::size_t>(viz(k).point_count);
  ASSERT_EQ(n, view_events(0).size());
  std::vector<double> x(n);
  for (std::size_t p = 0; p < n; ++p) x[p] = xyz[3 * p];
  click_row("Y axis");
  EXPECT_FALSE(viz(k).channel_y_2);
  EXPECT_EQ(row("Y axis")->text, "Y axis: Off");
  ASSERT_EQ(static_cast<std::size_t>(viz(k).point_count), n);
  for (std::size_t p = 0; p < n; ++p) {
    EXPECT_DOUBLE_EQ(xyz[3 * p + 1], x[p]) << p;  // the channel's value up the plot
    EXPECT_DOUBLE_EQ(xyz[3 * p], (static_cast<double>(p) / static_cast<double>(n) - 0.5) * 2) << p;  // time across
  }
}

TEST_F(SceneInstanceEventsTest, ASingleColourColoursEveryPointAtItsPlaceInTheMapUntilColourByChannelIsBack) {
  colourmap_generate_main_array(*app);
  const int k = make(2);
  const auto colours = [&] {
    const std::span<const double> rgba = app->builders.pools[k].new_3d_data_colour_array.span();
    std::vector<std::array<double, 3>> c;
    for (std::int32_t p = 0; p < viz(k).point_count; ++p) {
      const auto i = static_cast<std::size_t>(4 * p);
      c.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    return c;
  };
  ASSERT_GT(colours().size(), 5u) << "coloured by its colour channel";
  wheel_row("Single colour (0-1000)", 10);  // 1 + 10 x 50
  EXPECT_EQ(viz(k).single_colour_position, 501);
  EXPECT_EQ(row("Colour by channel")->text, "Colour by channel: Off");
  const std::vector<std::array<double, 3>> one = colours();
  ASSERT_EQ(one.size(), 1u);
  const std::size_t entry = static_cast<std::size_t>(viz(k).colourmap_index) * 1000 + 500;  // 999 x 0.501
  const std::span<const double> bank = app->vis3d.colourmap_bank_array;
  EXPECT_EQ(one[0], (std::array<double, 3>{bank[3 * entry], bank[3 * entry + 1], bank[3 * entry + 2]}));
  click_row("Colour by channel");
  EXPECT_GT(colours().size(), 5u);
}

TEST_F(SceneInstanceEventsTest, The3dHistogramsLockedLimitsCountOnlyTheEventsWithinTheUserLimits) {
  const DataStore& st = app->store;
  const int k = make(8, {-1.0, 0.0});
  const Visualisation& v = viz(k);
  const auto total = [&] { return hist3d_total(k); };
  const auto view = static_cast<std::int64_t>(view_events(0).size());
  EXPECT_EQ(total(), view);
  click_row("Copy limits");
  click_row("Lock limits");
  EXPECT_EQ(row("Lock limits")->text, "Lock limits: On");
  EXPECT_EQ(v.hist3d_range[1], v.limits_2d3d[1]);
  EXPECT_EQ(total(), view) << "the data's own limits hold every event";
  // "Axes limits" opens the panel; the X maximum typed on its keypad becomes 0.
  click_row("Axes limits");
  SceneFrameState& s = app->render.scene;
  ASSERT_TRUE(s.which_3d_view_2d3d_limits);
  const ScenePt origin{s.which_3d_2d3d_limits_panel_x, s.which_3d_2d3d_limits_panel_y};
  const LimitsPanel panel = limits_panel(ScenePanel::Limits2d3d, origin, v, {});
  for (const LimitsRow& r : panel.rows)
    if (r.right_box == 2) {
      const RoundedBox box = limits_value_box(panel, r, true);
      click(at({box.cx, box.cy}, kMouseLeft));
    }
  ASSERT_TRUE(s.which_3d_set_2d3d_limits);
  int zero_key = -1;
  for (int key = 0; key < kKeypadKeys; ++key)
    if (keypad_keys()[static_cast<std::size_t>(key)].label == "0") zero_key = key;
  const RoundedBox zero = keypad_key_box(keypad_centre(ScenePanel::Limits2d3d, origin), zero_key);
  click(at({zero.cx, zero.cy}, kMouseLeft));
  click(at({-3.0, -1.2}, kMouseLeft));  // off the keys: stored and rebuilt
  EXPECT_EQ(v.limits_2d3d[9], 0.0);
  std::int64_t left_half = 0;
  for (const std::int64_t i : view_events(0)) left_half += st.at(CH_ACC_STATIC_X, i) <= 0 ? 1 : 0;
  ASSERT_GT(left_half, 20);
  ASSERT_LT(left_half, view - 20);
  EXPECT_EQ(total(), left_half);
  click_row("Lock limits");
  EXPECT_EQ(total(), view);
}

// The 3-D histogram counted with (v + half - min)(n - 1) / range and labelled its bins from
// min + i range / n: a researcher who counted an export's events by its own labels found other
// counts. The view's events are counted here into the file's labelled ranges.
TEST_F(SceneInstanceEventsTest, A3dHistogramExportReadBackByItsLabelsGivesItsCounts) {
  const DataStore& st = app->store;
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  app->display.split_counter.set_text("3");
  const int k = make(8, {-1.0, 0.0});
  const std::int64_t n = viz(k).hist3d_bins;
  ASSERT_GE(n, 5);
  click_row("Export histogram");
  const std::filesystem::path file = dir.path() / "3d_hist_tag1_data_3.csv";
  ASSERT_TRUE(std::filesystem::exists(file));
  std::istringstream in(test::read_file(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // "a to b" into its two numbers.
  const auto edges = [](std::string_view t) {
    const std::size_t to = t.find(" to ");
    return std::array<double, 2>{std::stod(std::string(t.substr(0, to))), std::stod(std::string(t.substr(to + 4)))};
  };
  const auto fields = [](const std::string& line) {
    std::vector<std::string> f;
    std::istringstream s(line);
    for (std::string x; std::getline(s, x, ',');) f.push_back(x);
    return f;
  };
  std::vector<std::array<double, 2>> xs, ys, zs;
  std::vector<std::int64_t> counts;  // (i, j, k) at (i n + j) n + k, as the file orders them
  for (const std::string& line : lines) {
    if (line.rfind("X bin ", 0) == 0) xs.push_back(edges(line.substr(6, line.find(" Ordered") - 6)));
    if (line.rfind("Z bins,", 0) == 0)
      for (const std::string& f : fields(line.substr(7))) zs.push_back(edges(f));
    if (line.rfind("Y bin ", 0) == 0) {
      const std::vector<std::string> f = fields(line.substr(6));
      if (ys.size() < static_cast<std::size_t>(n)) ys.push_back(edges(f[0]));
      for (std::size_t c = 1; c < f.size(); ++c) counts.push_back(std::stoll(f[c]));
    }
  }
  ASSERT_EQ(xs.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(ys.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(zs.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(n * n * n));
  // The labelled range holding v: from its lower edge up to its upper, the last also its upper.
  const auto labelled = [](const std::vector<std::array<double, 2>>& bins, double v) {
    for (std::size_t b = 0; b < bins.size(); ++b)
      if (v >= bins[b][0] && (v < bins[b][1] || (b + 1 == bins.size() && v == bins[b][1]))) return static_cast<std::int64_t>(b);
    return std::int64_t{-1};
  };
  std::vector<std::int64_t> want(counts.size(), 0);
  std::int64_t on_an_edge = 0;
  for (const std::int64_t e : view_events(0)) {
    // The plot's axes: static acceleration X and Y, the magnetometer's magnitude (Y and Z are 0), in g.
    const double x = st.at(CH_ACC_STATIC_X, e) / 4096.0, y = st.at(CH_ACC_STATIC_Y, e) / 4096.0,
                 z = std::abs(st.at(CH_MAG_X, e)) / 4096.0;
    const std::int64_t i = labelled(xs, x), j = labelled(ys, y), c = labelled(zs, z);
    ASSERT_TRUE(i >= 0 && j >= 0 && c >= 0) << e;
    ++want[static_cast<std::size_t>((i * n + j) * n + c)];
    on_an_edge += x == xs[static_cast<std::size_t>(i)][0] && i > 0 ? 1 : 0;
  }
  EXPECT_GT(on_an_edge, 0) << "no event on an inner edge: the fixture does not test the edges";
  EXPECT_EQ(counts, want);
}

// A new session numbered its outputs past the names that begin with the split's name only, so
// "Export point" offered to overwrite the last session's 3d_plot_data_ file, and "No" kept the
// counter. The next session's "Load data" of the same card numbers past every earlier output.
TEST_F(SceneInstanceEventsTest, ANewSessionsOutputsArePastTheLastSessionsLeadingTaggedExports) {
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  app->display.split_counter.set_text("6");
  make(8, {-1.0, 0.0});
  click_row("Export histogram");
  click_row("Export histogram");
  make(2, {1.0, 0.0});
  click_row("Export point");
  for (const char* name : {"3d_hist_tag1_data_6.csv", "3d_hist_tag1_data_7.csv", "3d_plot_data_tag1_data_8.csv"})
    ASSERT_TRUE(std::filesystem::exists(dir.path() / name)) << name;

  // The next session loads the card tag1.txt from the same folder.
  const std::filesystem::path card = dir.path() / "tag1.txt";
  test::generic_card(25, 200).write(card);
  platform::ScriptedDialogs next_dialogs;
  const auto next = test::make_test_app(next_dialogs, dir.path() / "next");
  FakeImageWindows windows;
  MainLoop loop(*next, windows, MainLoopHost{});
  next_dialogs.file_answers.push_back(card.string());
  next->io.select_file_by_type_button_txt.click();
  next->io.textBox3.set_text(dir.path().string());  // the output folder, after the choice set it to the desktop
  next->io.eventsperfile.set_text("1000000");
  next_dialogs.yes_no_answers.push_back(false);
  next->io.convertnow.click();
  for (int i = 0; i < 50 && next->mainloop.phase != LoopPhase::Polling; ++i) loop.run_pass();
  ASSERT_EQ(next->mainloop.phase, LoopPhase::Polling);
  EXPECT_EQ(next->display.split_filename.text(), "tag1");
  EXPECT_EQ(next->display.split_counter.text(), "9");
  // Each kind's next name is a new file.
  for (const char* tag : {"3d_hist_", "3d_plot_data_", "dead_reckoned_"})
    EXPECT_FALSE(std::filesystem::exists(leading_tag_output_path(*next, tag, ".csv"))) << tag;
}

TEST_F(SceneInstanceEventsTest, RowsFlaggedWithShiftCtrlClickOnTheHistogramMarkTheirEventsWithTheSelectionTag) {
  DataStore& st = app->store;
  for (std::int64_t i = 0; i < kEvents; ++i) {
    const bool low = i % 4 != 0;
    st.at(CH_ACC_STATIC_X, i) = static_cast<std::int32_t>(i % 9 * 100);
    st.at(CH_ACC_STATIC_Y, i) = (low ? -1000 : 2000) + static_cast<std::int32_t>(i % 5) * 10;
    st.at(CH_MARKED_EVENTS, i) = 0;
  }
  const int k = make(4, {-0.8, 0.0});
  const Visualisation& h = viz(k);
  ASSERT_TRUE(h.y_axis_enabled);
  // Shift + Ctrl + click on the top row flags it (drawn across the floor); a second one lets it go.
  const int top = h.bins_y - 1;
  const Matrix4f t = instance_turn(h);
  const double qy = -1 + (top + 0.5) * 2.0 / h.bins_y;
  SceneMouse m = at({h.pos_x + h.scale * t[4] * qy, h.pos_y + h.scale * t[5] * qy}, kMouseLeft);
  m.ctrl = m.shift = true;
  click(m);
  ASSERT_TRUE(h.row_flags[static_cast<std::size_t>(top)]);
  EXPECT_EQ(flagged_row_quads(h.row_flags, h.bins_y).size(), 12u);
  click(m);
  EXPECT_FALSE(h.row_flags[static_cast<std::size_t>(top)]);
  click(m);
  wheel_row("Selection tag", 4);  // 1 to 5
  click_row("Mark flagged rows");
  for (const std::int64_t i : view_events(0)) EXPECT_EQ(marked(i), i % 4 == 0 ? 5 : 0) << i;
  EXPECT_EQ(marked(0), 0) << "outside the view";
  // "Clear bins" lets the rows go too.
  click_row("Clear bins");
  EXPECT_TRUE(flagged_row_quads(h.row_flags, h.bins_y).empty());
}

}  // namespace
}  // namespace trevant
