// The scene's mouse over the dead-reckoning view, the 2-D strip and the colour-map designer, on a
// headless application object: the hover flags of every row, button and slider (cases taken from
// the geometry the frame draws), the settings a click or the wheel changes, the exports asked for
// on mouse-down and run on mouse-up, and one frame for every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "gps/dead_reckoning.h"
#include "gps/fix_table.h"
#include "gps/gps_loaders.h"
#include "gps/gps_record.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "render/frame/dead_reckoning_scene.h"
#include "render/frame/dead_reckoning_scene_gl.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_panels.h"
#include "render/frame/strip_geometry.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_dr_input.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_input.h"
#include "scene_input/scene_keypads.h"
#include "scene_input/scene_strip_input.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "traces/display/value_boxes.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dead_reckoning_exports.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class SceneDrStripTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    show_scene();
    app->op_trace.debug_capture_fn.set_checked(true);
    // The dead-reckoning menu block, as the main loop supplies it.
    app->menus.type11_menu_rows = [](const App& a, int slot) { return dr_scene_menu_rows(a, slot); };
  }
  // An engaged instance of `type` centred at pixel (x, y).
  Visualisation& create(int type, int x, int y) {
    app->vis3d.scene.which_3d_main_menu_x = x;
    app->vis3d.scene.which_3d_main_menu_y = y;
    CreationRequest rq;
    rq.type = type;
    EXPECT_TRUE(create_new_visualisation(*app, rq));
    for (int k = 0; k < 100; ++k) check_3d_transitions(*app);  // the creation's morph ends
    place_instances_on_screen(*app);
    return app->vis3d.myViz[static_cast<std::size_t>(app->vis3d.which_3d_engaged - 1)];
  }
  int count_ops(std::string_view name) {
    int n = 0;
    for (const std::string& line : app->op_trace.captured()) n += line.ends_with(" " + std::string(name)) ? 1 : 0;
    return n;
  }
  // Operations of `names` in the order they ran.
  std::vector<std::string> ops_in_order(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    const auto& lines = app->op_trace.captured();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      for (const std::string& n : names)
        if (it->ends_with(" " + n)) out.push_back(n);
    return out;
  }
  std::vector<std::string> lit_dr_items() {
    std::vector<std::string> lit;
    for (const auto& [item, on] : app->builders.dr.which_3d_dr_ready)
      if (on) lit.push_back(item);
    return lit;
  }
  // The centre of the engaged dead-reckoning menu's row for `item`.
  ScenePt dr_row(const std::string& item) {
    const std::vector<std::string> items = dr_scene_menu_items();
    const auto want = static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
    for (const MenuRow& r : engaged_menu_rows(*app, scene_half_width(kW, kH)))
      if (r.section == MenuSection::Type && !r.header && r.entry == want) return {r.box.cx, r.box.cy};
    ADD_FAILURE() << "no row " << item;
    return {1e9, 1e9};
  }
  // A split of n events walking east (heading 90 degrees) at VeDBA `g`, pressure 1000 hbar.
  void load_eastward(std::int64_t n, double g = 1.0) {
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
    for (std::int64_t i = 0; i < n; ++i) {
      st.at(CH_HEADING_SMOOTH, i) = 90 * 4096;
      st.at(CH_VEDBA_SMOOTH, i) = static_cast<std::int32_t>(std::lround(g * 4096));
      st.at(CH_PRESSURE_SMOOTH, i) = 100000000;
    }
  }
  // Metres east of the start (on the equator) of point `n` of instance k.
  double east_metres(std::int64_t n, int k = 0) const {
    return app->builders.pools[k].dr_long_lat_alt[static_cast<std::size_t>(3 * n)] * std::numbers::pi / 180 *
           kDeadReckoningRadius;
  }
  // The value the menu shows beside the row of `item`.
  std::string row_value(const std::string& item) {
    const std::vector<std::string> items = dr_scene_menu_items();
    const auto i = static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
    const std::vector<DrMenuRow> rows = dr_scene_menu_rows(*app, app->vis3d.which_3d_engaged - 1);
    return i < rows.size() ? rows[i].value : std::string("no row ") + item;
  }
  // The help line the row of `item` writes while hovered.
  std::string row_help(const std::string& item) {
    const std::vector<std::string> items = dr_scene_menu_items();
    const auto i = static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
    const std::vector<DrMenuRow> rows = dr_scene_menu_rows(*app, app->vis3d.which_3d_engaged - 1);
    return i < rows.size() ? rows[i].help : std::string("no row ") + item;
  }
  static int key_of(char c) {
    const auto keys = keypad_keys();
    for (int k = 0; k < kKeypadKeys; ++k)
      if (keys[static_cast<std::size_t>(k)].label == std::string_view(&c, 1)) return k;
    return -1;
  }
  // A click on value box `box` of the open threshold panel, the keys of `typed` and a click off
  // the keys (which stores the number).
  void type_threshold(int box, std::string_view typed) {
    const SceneFrameState& s = app->render.scene;
    const ScenePt origin{s.which_3d_dr_threshold_coeff_panel_x, s.which_3d_dr_threshold_coeff_panel_y};
    const Visualisation& v = viz(app->vis3d.which_3d_engaged - 1);
    const LimitsPanel panel = limits_panel(ScenePanel::DrThreshold, origin, v, app->bookmarks.bookmark_category_names);
    for (const LimitsRow& r : panel.rows)
      if (r.left_box == box || r.right_box == box) {
        const RoundedBox b = limits_value_box(panel, r, r.right_box == box);
        click(at({b.cx, b.cy}, kMouseLeft));
      }
    ASSERT_TRUE(s.which_3d_set_dr_vedba_threshold_coeff) << box;
    const ScenePt centre = keypad_centre(ScenePanel::DrThreshold, origin);
    for (const char c : typed) {
      const RoundedBox key = keypad_key_box(centre, key_of(c));
      click(at({key.cx, key.cy}, kMouseLeft));
    }
    click(at({-3.0, -1.4}, kMouseLeft));
    ASSERT_FALSE(s.which_3d_set_dr_vedba_threshold_coeff) << box;
  }
  // Ctrl + wheel over value box `box` of the open start-coordinates panel (1 longitude,
  // 2 latitude, 3 altitude): 0.001 degree or 10 m a notch.
  void wheel_start(int box, int notches) {
    const SceneFrameState& s = app->render.scene;
    const ScenePt origin{s.which_3d_dr_define_long_lat_alt_panel_x, s.which_3d_dr_define_long_lat_alt_panel_y};
    const Visualisation& v = viz(app->vis3d.which_3d_engaged - 1);
    const LimitsPanel panel = limits_panel(ScenePanel::DrStart, origin, v, app->bookmarks.bookmark_category_names);
    const RoundedBox b = limits_value_box(panel, panel.rows[static_cast<std::size_t>(box - 1)], true);
    SceneMouse m = at({b.cx, b.cy});
    m.wheel_steps = notches;
    m.ctrl = true;
    panel1_MouseWheel(*app, m);
  }
  void strip_on() {
    create_3d_2d_smoothing_channels(*app);
    initialise_3d_2d_strip_state(*app);
    app->builders.which_3d_show_2d_trace = true;
    scene_mouse_enter(*app);
  }
  float strip_field(int g, int f) {
    return app->builders._3d_2d_amp_offs_sliders[static_cast<std::size_t>(g * kStripFields + f)];
  }
  ScenePt centre(const Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
};

// ---- dead reckoning ----

TEST(DrWheelRules, TheDemSubSampleMovesByTheSensitivityAThirdAtATimeAtLeastOneStepAndStaysWithin1To200) {
  struct Case {
    int sub_sample, sensitivity, steps, expected;
  };
  const Case cases[] = {
      {5, 1, 1, 6},      // trunc(1/3) = 0 would leave the mesh as it is: one step
      {5, 1, -1, 4},
      {5, 6, 1, 7},      // trunc(6/3)
      {5, 10, 2, 11},    // trunc(20/3)
      {5, 9, -3, 1},     // -9 held at 1
      {199, 30, 1, 200}, // held at 200
      {5, 3, 0, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dem_sub_sample_after_wheel(c.sub_sample, c.sensitivity, c.steps), c.expected)
        << c.sub_sample << " " << c.sensitivity << " " << c.steps;
}

TEST(DrWheelRules, TheDriftPointsAtThePointerWithTheArrowsLengthRuleInverted) {
  Visualisation v;
  assign_creation_values(v);
  v.type = 11;
  v.scale = 1;
  v.pos_x = v.pos_y = 0;
  v.dr_wind_multiplier = 1;
  const DrDriftArrow a = dr_drift_arrow(v);
  struct Case {
    double dx, dy, multiplier, direction, speed;
  };
  // Length 0.05 + 0.1 s scene units per metre and event: 0.25 east is s = 2 at 90 degrees.
  const Case cases[] = {
      {0.25, 0, 1, 90, 2},       {0, 0.1, 1, 0, 0.5},   {-0.1, -0.1, 1, 225, (std::hypot(0.1, 0.1) - 0.05) / 0.1},
      {0, -0.25, 2, 180, 1},     {3, 0, 1, 90, 4.5},   // beyond the longest arrow
      {0, 0.01, 1, 0, 0},        // within the shortest
  };
  for (const Case& c : cases) {
    v.dr_wind_multiplier = c.multiplier;
    const DrDrift d = dr_drift_towards(v, a.x0 + c.dx, a.y0 + c.dy);
    EXPECT_NEAR(d.direction, c.direction, 1e-9) << c.dx << "," << c.dy;
    EXPECT_NEAR(d.speed, c.speed, 1e-9) << c.dx << "," << c.dy;
    // The arrow drawn with the new drift points back at the pointer.
    v.dr_wind_direction = d.direction;
    v.dr_wind_speed = d.speed;
    const DrDriftArrow b = dr_drift_arrow(v);
    if (c.speed > 0 && c.speed < 4.5) {
      EXPECT_NEAR(b.x1, a.x0 + c.dx, 1e-9);
      EXPECT_NEAR(b.y1, a.y0 + c.dy, 1e-9);
    }
  }
}

TEST_F(SceneDrStripTest, EachDeadReckoningRowLightsExactlyItsItemAndNothingOutsideIt) {
  create(11, 250, 250);
  const std::vector<std::string> items = dr_scene_menu_items();
  for (const std::string& item : items) {
    panel1_MouseMove(*app, at(dr_row(item)));
    EXPECT_EQ(lit_dr_items(), std::vector<std::string>{item});
  }
  panel1_MouseMove(*app, at({-3.0, -1.4}));
  EXPECT_TRUE(lit_dr_items().empty());
  // Every row's item is in the hover table now: a move to the next row only rewrites the table's
  // values in place, and still draws its one frame; a move within the row draws none.
  for (const std::string& item : items) {
    int frames = app->render.frames_drawn;
    panel1_MouseMove(*app, at(dr_row(item)));
    EXPECT_EQ(app->render.frames_drawn - frames, 1) << item;
    frames = app->render.frames_drawn;
    const ScenePt p = dr_row(item);
    panel1_MouseMove(*app, at({p.x + 0.002, p.y}));
    EXPECT_EQ(app->render.frames_drawn - frames, 0) << item << ": within the row";
  }
}

TEST_F(SceneDrStripTest, AClickOnARowTogglesOrStepsTheEngagedViewAndRebuildsItsTrackWithOneFrame) {
  Visualisation& v = create(11, 250, 250);
  struct Case {
    std::string item;
    unsigned button;
    bool ctrl;
    std::function<bool(const Visualisation&)> changed;
    bool rebuilds;
  };
  const Visualisation before = v;
  const Case cases[] = {
      {"use_pitch_2", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_use_pitch_2 != before.dr_use_pitch_2; }, true},
      {"pitch_offset", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_pitch_offset == before.dr_pitch_offset + 1; }, true},
      {"vertical_scale", kMouseRight, false, [&](const Visualisation& w) { return w.dr_vertical_scale == before.dr_vertical_scale - 5; }, true},
      {"colour_by_alt_3", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_colour_by_alt_3 == (before.dr_colour_by_alt_3 + 1) % 7; }, true},
      {"long_lat_labels", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_long_lat_labels == before.dr_long_lat_labels; }, false},
      {"long_lat_labels", kMouseLeft, true, [&](const Visualisation& w) { return w.dr_long_lat_labels != before.dr_long_lat_labels; }, true},
      {"kml_pseudo_altitude", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_kml_pseudo_altitude == before.dr_kml_pseudo_altitude + 10; }, false},
      {"gps_first_last_only", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_gps_first_last_only != before.dr_gps_first_last_only; }, true},
      {"gps_ground_truth", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_gps_ground_truth_marked_events != before.dr_gps_ground_truth_marked_events; }, true},
      {"hair_direction", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_correction_hairs_relative != before.dr_correction_hairs_relative; }, true},
      {"hair_length", kMouseLeft, false, [&](const Visualisation& w) { return std::abs(w.dr_correction_hair_length - (before.dr_correction_hair_length + 0.01)) < 1e-12; }, true},
      {"mono_colour", kMouseRight, false, [&](const Visualisation& w) { return w.dr_mono_colour_value == 0; }, true},
      {"full_builder", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_full_builder != before.dr_full_builder; }, true},
      {"whole_file_cloud", kMouseLeft, false, [&](const Visualisation& w) { return w.all_mag_alignment && w.channel_x == 0; }, false},
      {"primitive", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_primitive == (before.dr_primitive + 1) % 3; }, false},
      {"shadow", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_shadow != before.dr_shadow; }, false},
      {"shadow", kMouseLeft, true, [&](const Visualisation& w) { return w.dr_shadow_mono != before.dr_shadow_mono; }, false},
      {"backing_box", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_backing_box != before.dr_backing_box; }, false},
      {"backing_box", kMouseLeft, true, [&](const Visualisation& w) { return w.dr_backing_box_variant == 1; }, false},
      {"ground_grid", kMouseLeft, true, [&](const Visualisation& w) { return w.dr_solid_grid != before.dr_solid_grid; }, false},
      {"axes_labels", kMouseLeft, false, [&](const Visualisation& w) { return w.dr_long_lat_labels_2 != before.dr_long_lat_labels_2; }, false},
      {"axes_labels", kMouseLeft, true, [&](const Visualisation& w) { return w.dr_show_text_orientations != before.dr_show_text_orientations; }, false},
  };
  for (const Case& c : cases) {
    const int builds = count_ops("create_dead_reckoned_arrays_new_vis");
    const int frames = host.frames;
    SceneMouse m = at(dr_row(c.item), c.button);
    m.ctrl = c.ctrl;
    panel1_MouseDown(*app, m);
    EXPECT_TRUE(c.changed(v)) << c.item;
    EXPECT_EQ(count_ops("create_dead_reckoned_arrays_new_vis") - builds, c.rebuilds ? 1 : 0) << c.item;
    EXPECT_EQ(host.frames - frames, 1) << c.item;
    panel1_MouseUp(*app, m);
  }
  EXPECT_EQ(app->vis3d.myVizCreated, 1);  // no click reached the instance or the add menu
}

// A new view moved not at all (every threshold and coefficient 0) and its panel had no row.
TEST_F(SceneDrStripTest, TheThresholdRowOpensItsPanelWhoseKeypadSetsTAndCAndWhoseTickMakesTheStepsConstant) {
  load_eastward(50);
  Visualisation& v = create(11, 250, 250);
  panel1_MouseUp(*app, at({-3.0, -1.4}));  // the creation's build, on the release
  // As created: 49 steps of (1 - 0.05) g x 0.15 m per g.
  ASSERT_EQ(v.point_count, 50);
  EXPECT_NEAR(east_metres(49), 49 * 0.95 * 0.15, 1e-6);
  EXPECT_EQ(row_value("threshold_coeff"), "T 0.05, C 0.15");

  click(at(dr_row("threshold_coeff"), kMouseLeft));
  ASSERT_TRUE(app->render.scene.which_3d_view_dr_threshold_coeff);
  type_threshold(1, "0.5");
  type_threshold(2, "2");
  EXPECT_EQ(v.dr_threshold_coeff[0], 0.5);
  EXPECT_EQ(v.dr_threshold_coeff[1], 2.0);
  EXPECT_NEAR(east_metres(49), 49 * 0.5 * 2, 1e-6);  // rebuilt: (1 - 0.5) x 2 m a step
  EXPECT_EQ(row_value("threshold_coeff"), "T 0.5, C 2");
  EXPECT_EQ(row_help("threshold_coeff"), "Set VeDBA threshold/coeff: T 0.5 g, C 2 m/g");

  // The tick "By VeDBA coeff?" off: every event moves C.
  const SceneFrameState& s = app->render.scene;
  const ScenePt origin{s.which_3d_dr_threshold_coeff_panel_x, s.which_3d_dr_threshold_coeff_panel_y};
  LimitsPanel panel = limits_panel(ScenePanel::DrThreshold, origin, v, {});
  ASSERT_TRUE(panel.rows[0].tick);
  const Rect tick = limits_tick_box(panel, panel.rows[0]);
  click(at({(tick.x0 + tick.x1) / 2, (tick.y0 + tick.y1) / 2}, kMouseLeft));
  EXPECT_FALSE(v.dr_threshold_mode[0]);
  EXPECT_FALSE(limits_panel(ScenePanel::DrThreshold, origin, v, {}).rows[0].tick);
  EXPECT_NEAR(east_metres(49), 49 * 2.0, 1e-6);
  EXPECT_EQ(row_value("threshold_coeff"), "constant 2 m");

  // The simple builder: 1 m a step whatever T and C.
  click(at(dr_row("full_builder"), kMouseLeft));
  EXPECT_FALSE(v.dr_full_builder);
  EXPECT_NEAR(east_metres(49), 49.0, 1e-6);

  // The row again closes the panel.
  click(at(dr_row("threshold_coeff"), kMouseLeft));
  EXPECT_FALSE(app->render.scene.which_3d_view_dr_threshold_coeff);
}

// "Colour bar: On" shows a track's bar while its colours come from the map, labelled with the range
// they span; colours by marked event or the mono colour have no bar.
TEST_F(SceneDrStripTest, TheColourBarOfATrackFollowsItsColourSource) {
  load_eastward(50);
  for (std::int64_t i = 0; i < 50; ++i) app->store.at(CH_VEDBA_SMOOTH, i) = static_cast<std::int32_t>(4096 * (0.5 + i / 100.0));
  Visualisation& v = create(11, 250, 250);
  panel1_MouseUp(*app, at({-3.0, -1.4}));
  v.toggle_view_colourmap = true;  // the general menu's "Colour bar" row
  EXPECT_TRUE(shows_colour_bar(v));  // by altitude, in 3-D
  click(at(dr_row("colour_by_alt_3"), kMouseRight));
  click(at(dr_row("colour_by_alt_3"), kMouseRight));
  click(at(dr_row("colour_by_alt_3"), kMouseRight));
  ASSERT_EQ(row_value("colour_by_alt_3"), "VeDBA");
  EXPECT_TRUE(shows_colour_bar(v));
  const ColourBarLabels l = colour_bar_labels(v, {});
  EXPECT_EQ(l.title, "VeDBA");
  EXPECT_NEAR(std::stod(l.lower), 0.5, 1e-3);  // the range over the track's points
  EXPECT_NEAR(std::stod(l.upper), 0.99, 1e-3);
  click(at(dr_row("colour_by_alt_3"), kMouseRight));
  click(at(dr_row("colour_by_alt_3"), kMouseRight));
  ASSERT_EQ(row_value("colour_by_alt_3"), "marked events");
  EXPECT_FALSE(shows_colour_bar(v));
  click(at(dr_row("colour_by_alt_3"), kMouseLeft));
  ASSERT_EQ(row_value("colour_by_alt_3"), "none");
  EXPECT_FALSE(shows_colour_bar(v));
  click(at(dr_row("colour_by_alt_3"), kMouseLeft));
  click(at(dr_row("colour_by_channel"), kMouseLeft));  // mono
  ASSERT_EQ(row_value("colour_by_channel"), "(Enabled)");
  EXPECT_FALSE(shows_colour_bar(v));
}

// With marked events the panel has a row per value; value m's tick is class m - 1's mode.
TEST_F(SceneDrStripTest, WithMarkedEventsEachValuesRowSetsItsOwnPairAndMode) {
  load_eastward(40);
  for (std::int64_t i = 20; i < 40; ++i) app->store.at(CH_MARKED_EVENTS, i) = 3;
  Visualisation& v = create(11, 250, 250);
  click(at(dr_row("marked_events"), kMouseLeft));
  ASSERT_TRUE(v.dr_marked_events);
  EXPECT_EQ(row_value("threshold_coeff"), "per marked-event value");
  click(at(dr_row("threshold_coeff"), kMouseLeft));
  type_threshold(5, "0");  // value 3's T and C: boxes 5 and 6
  type_threshold(6, "4");
  EXPECT_EQ(v.dr_threshold_coeff[6], 0.0);
  EXPECT_EQ(v.dr_threshold_coeff[7], 4.0);
  // Events 20 to 39 (value 3) move 4 m each; the unmarked ones add no point.
  EXPECT_EQ(v.point_count, 21);
  EXPECT_NEAR(east_metres(v.point_count - 1), 20 * 4.0, 1e-6);
  const SceneFrameState& s = app->render.scene;
  const ScenePt origin{s.which_3d_dr_threshold_coeff_panel_x, s.which_3d_dr_threshold_coeff_panel_y};
  const LimitsPanel panel = limits_panel(ScenePanel::DrThreshold, origin, v, {});
  // Its backing holds every label, value box and tick with its caption (the track showed through).
  const Rect back = limits_panel_area(panel);
  const auto inside = [&back](const Rect& r) { return r.x0 >= back.x0 && r.x1 <= back.x1 && r.y0 >= back.y0 && r.y1 <= back.y1; };
  for (const LimitsRow& r : panel.rows) {
    const ScenePt line = limits_row_line(origin, r.row);
    const double label_x = line.x + panel.label_offset.x;
    EXPECT_TRUE(inside({label_x, line.y - 0.1, label_x + 0.024 * static_cast<double>(r.label.size()), line.y - 0.06})) << r.row;
    EXPECT_TRUE(inside(limits_value_box(panel, r, false).bounds())) << r.row;
    const Rect t = limits_tick_box(panel, r);
    EXPECT_TRUE(inside({t.x0, t.y0, t.x1 + 0.035 + 0.036 * 15, t.y1})) << r.row;
  }
  const Rect tick = limits_tick_box(panel, panel.rows[2]);
  click(at({(tick.x0 + tick.x1) / 2, (tick.y0 + tick.y1) / 2}, kMouseLeft));
  EXPECT_FALSE(v.dr_threshold_mode[2]);
  EXPECT_TRUE(v.dr_threshold_mode[0]);

  // The tenth row is value 10's: boxes 19 and 20, its tick class 9; the builder stays the full one.
  ASSERT_EQ(panel.rows.size(), 10u);
  EXPECT_EQ(panel.rows[9].label, " (10)");
  for (std::int64_t i = 30; i < 40; ++i) app->store.at(CH_MARKED_EVENTS, i) = 10;
  type_threshold(19, "0");
  type_threshold(20, "1");
  EXPECT_EQ(v.dr_threshold_coeff[20], 0.0);
  EXPECT_EQ(v.dr_threshold_coeff[21], 1.0);
  EXPECT_NEAR(east_metres(v.point_count - 1), 10 * 4.0 + 10 * 1.0, 1e-6);  // value 3 then value 10
  const Rect tick10 = limits_tick_box(panel, panel.rows[9]);
  click(at({(tick10.x0 + tick10.x1) / 2, (tick10.y0 + tick10.y1) / 2}, kMouseLeft));
  EXPECT_FALSE(v.dr_threshold_mode[9]);
  EXPECT_TRUE(v.dr_full_builder);
  EXPECT_EQ(row_value("full_builder"), "full (VeDBA steps)");
}

// 201 events walking east at 1 g; the animal truly walks at 80 degrees, 0.2 m an event, with a
// fix every 20 events (11 fixes); events 0, 100 and 200 carry marked-event value 3.
class SceneDrCorrectionTest : public SceneDrStripTest {
 protected:
  void SetUp() override {
    SceneDrStripTest::SetUp();
    load_eastward(201);
    FixTable& table = app->gps.table;
    LongLat p{0.0, 0.0};
    for (std::int64_t e = 0; e <= 200; ++e) {
      if (e > 0) p = dr_destination(p, 0.2, 80.0);
      if (e % 20 != 0) continue;
      table.gps_long_lat_height.insert(table.gps_long_lat_height.end(), {p.lon, p.lat, 12.0, 1, 1, 2024});
      app->store.at(CH_GPS_FIX_NUMBER, e) = static_cast<std::int32_t>(table.gps_long_lat_height.size() / 6);
      if (e % 100 == 0) app->store.at(CH_MARKED_EVENTS, e) = 3;
    }
    table.GPS_coords = static_cast<std::int64_t>(table.gps_long_lat_height.size() / 6);
    last_fix = p;
  }
  // The correction on, from the first fix, with the fixes drawn: three rows.
  Visualisation& corrected() {
    Visualisation& v = create(11, 250, 250);
    for (const char* item : {"gps_correction", "overlay_gps", "inherit_last_gps"}) click(at(dr_row(item), kMouseLeft));
    EXPECT_TRUE(v.dr_gps_correction && v.dr_overlay_gps && v.dr_inherit_last_gps && v.dr_gps_corr_start_at_first_gps);
    return v;
  }
  double metres_from_last_fix(const Visualisation& v) const {
    const auto& lla = app->builders.pools[0].dr_long_lat_alt;
    const auto q = static_cast<std::size_t>(3 * (v.point_count - 1));
    return long_lat_to_distance(lla[q], lla[q + 1], last_fix.lon, last_fix.lat);
  }
  LongLat last_fix;
};

TEST_F(SceneDrCorrectionTest, FirstAndLastOnlyMakesOneSegmentThatStillEndsOnTheLastFix) {
  Visualisation& v = corrected();
  ASSERT_EQ(v.dr_segment_count, 10);  // one a fix
  EXPECT_LT(metres_from_last_fix(v), 0.5);
  click(at(dr_row("gps_first_last_only"), kMouseLeft));
  EXPECT_TRUE(v.dr_gps_first_last_only);
  EXPECT_EQ(v.dr_segment_count, 1);
  EXPECT_EQ(v.dr_gps_undersample, 10);  // eleven fixes: ten to the segment
  EXPECT_EQ(app->builders.dr.tracks[0].lists.end_fix, std::vector<std::int32_t>{11});
  EXPECT_LT(metres_from_last_fix(v), 0.5);
  EXPECT_EQ(row_value("gps_first_last_only"), "(Enabled)");
}

TEST_F(SceneDrCorrectionTest, GroundTruthCountsOnlyTheFixesOnEventsOfItsMarkedValue) {
  Visualisation& v = corrected();
  SceneMouse m = at(dr_row("gps_ground_truth"));
  m.wheel_steps = 2;  // value 1 to 3
  panel1_MouseWheel(*app, m);
  EXPECT_EQ(v.dr_gps_ground_truth_value, 3);
  click(at(dr_row("gps_ground_truth"), kMouseLeft));
  EXPECT_TRUE(v.dr_gps_ground_truth_marked_events);
  EXPECT_EQ(row_value("gps_ground_truth"), "3 (Enabled)");
  // Fixes 1, 6 and 11 sit on events 0, 100 and 200: two segments.
  ASSERT_EQ(v.dr_segment_count, 2);
  EXPECT_EQ(app->builders.dr.tracks[0].lists.end_fix, (std::vector<std::int32_t>{6, 11}));
  EXPECT_LT(metres_from_last_fix(v), 0.5);
}

// The rose of bearing errors was never made: nothing asked for it, and the builder rebuilt
// whatever instance followed the dead-reckoning one as a rose.
TEST_F(SceneDrCorrectionTest, TheBearingErrorRowMakesARoseOfTheSegmentsErrorsAndLeavesTheNextInstanceAlone) {
  Visualisation& dr = corrected();
  Visualisation& plot = create(1, 700, 300);  // the instance after it: an X-Y plot
  panel1_MouseUp(*app, at({-3.0, -1.4}));
  const std::int32_t plot_points = plot.point_count;
  click(px(dr.screen_x, dr.screen_y, kMouseLeft));  // engages the dead-reckoning view
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  click(at(dr_row("bearing_error_roseplot"), kMouseLeft));
  ASSERT_EQ(app->vis3d.myVizCreated, 3);
  const Visualisation& rose = viz(2);
  EXPECT_EQ(rose.type, 7);
  EXPECT_EQ(rose.name, "Bearing error");
  EXPECT_EQ(rose.bearing_error_source, 0);
  EXPECT_TRUE(dr.bearing_error_roseplot);
  // Every segment adds 1000 x its bearing error at its DR bearing (all about 90 degrees here).
  ASSERT_EQ(dr.dr_bearings.size(), 10u);
  double weight = 0;
  for (std::size_t j = 0; j < dr.dr_bearings.size(); ++j)
    weight += 1000.0 * std::abs(static_cast<double>(dr.dr_bearings[j]) - dr.gps_bearings[j]);
  EXPECT_GT(weight, 10 * 9000.0);  // about 10 degrees each
  EXPECT_EQ(rose.rose_class_total[0], static_cast<std::int32_t>(weight));
  EXPECT_EQ(plot.type, 1);
  EXPECT_EQ(plot.point_count, plot_points);
  // A second click stops feeding it; a third feeds the same rose again.
  click(px(dr.screen_x, dr.screen_y, kMouseLeft));
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  click(at(dr_row("bearing_error_roseplot"), kMouseLeft));
  EXPECT_FALSE(dr.bearing_error_roseplot);
  click(at(dr_row("bearing_error_roseplot"), kMouseLeft));
  EXPECT_TRUE(dr.bearing_error_roseplot);
  EXPECT_EQ(app->vis3d.myVizCreated, 3);
}

TEST_F(SceneDrStripTest, ExportsAskedForOnMouseDownRunOnMouseUpInOrderOnce) {
  create(11, 250, 250);
  const std::vector<std::string> order{"which_3d_dr_export", "export_dr_kml_data", "export_dr_correction_data",
                                       "load_acc_mag_total_data", "continuous_calc_and_export_to_split_x_dr"};
  // Each row asks on the press; nothing runs before the release.
  SceneMouse m = at(dr_row("export"), kMouseLeft);
  panel1_MouseDown(*app, m);
  m.shift = true;
  panel1_MouseDown(*app, m);
  m = at(dr_row("kml_export"), kMouseLeft);
  panel1_MouseDown(*app, m);
  m.ctrl = true;
  panel1_MouseDown(*app, m);
  panel1_MouseDown(*app, at(dr_row("continuous_to_split"), kMouseLeft));
  EXPECT_TRUE(ops_in_order(order).empty());
  panel1_MouseUp(*app, at(dr_row("continuous_to_split")));
  EXPECT_EQ(ops_in_order(order), order);
  // The continuous export refuses a track ending before three quarters of the split, and says so.
  EXPECT_FALSE(dialogs.messages().empty());
  panel1_MouseUp(*app, at(dr_row("continuous_to_split")));
  EXPECT_EQ(ops_in_order(order), order);  // the flags were cleared
}

// "Export dead-reckoned track" writes the track in metres east and north of its first event (the
// view's display mode); "Preload DR data file" took those metres for degrees, so a track exported
// and preloaded in the next session lay near latitude 0, longitude 0. The reader now says so and
// loads nothing, and the button stays ready for another file.
TEST_F(SceneDrStripTest, AnExportedTrackPreloadedInTheNextSessionIsRefusedWithAMessageAndNothingLoaded) {
  load_eastward(50);
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  app->display.split_counter.set_text("7");
  const Visualisation& v = create(11, 250, 250);
  panel1_MouseUp(*app, at({-3.0, -1.4}));  // the creation's build, on the release
  ASSERT_EQ(v.point_count, 50);
  click(at(dr_row("export"), kMouseLeft));
  const std::filesystem::path csv = dir.path() / "dead_reckoned_tag1_data_7.csv";
  std::ifstream in(csv);
  std::string header, first, last;
  ASSERT_TRUE(std::getline(in, header) && std::getline(in, first));
  for (std::string line; std::getline(in, line);) last = line;
  EXPECT_EQ(header, kDrExportColumnsMetres);
  EXPECT_EQ(first.substr(0, 4), "0,0,");
  EXPECT_NEAR(std::stod(last), east_metres(49) * kEarthRadiusMetres / kDeadReckoningRadius, 1e-6);  // metres east

  // The next session, before its tag file is chosen.
  platform::ScriptedDialogs next_dialogs;
  const auto next = test::make_test_app(next_dialogs, dir.path() / "next");
  platform::Button& preload = next->io.load_dr_gps_raw_file;
  const std::string caption = preload.text();
  next_dialogs.file_answers.push_back(csv.string());
  preload.click();
  EXPECT_EQ(next_dialogs.messages(), std::vector<std::string>{csv.string() + kDrMetresExportRefused});
  EXPECT_EQ(next->gps.table.GPS_coords, 0);
  EXPECT_FALSE(next->gps.gps_data_preloaded);
  EXPECT_TRUE(preload.enabled());
  EXPECT_EQ(preload.text(), caption);
}

// An event whose VeDBA is below the threshold makes no step and the integration adds no point for
// it: its CSV row copied the row before, height and all, off its own pressure. Every row is now its
// own event's: where the animal did not move it stands where it stood, at its own height.
TEST_F(SceneDrStripTest, EveryRowOfTheExportIsItsOwnEventsPlaceAndHeight) {
  constexpr std::int64_t kEvents = 60;
  load_eastward(kEvents);
  DataStore& st = app->store;
  const auto quiet = [](std::int64_t e) { return e % 7 == 3 || e % 7 == 4; };  // two events at a time
  for (std::int64_t e = 0; e < kEvents; ++e) {
    if (quiet(e)) st.at(CH_VEDBA_SMOOTH, e) = 40;  // 0.01 g: under the new view's threshold
    st.at(CH_PRESSURE_SMOOTH, e) = static_cast<std::int32_t>(100000000 + 37 * e + (e % 5) * 911);
  }
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  app->display.split_counter.set_text("3");
  const Visualisation& v = create(11, 250, 250);
  panel1_MouseUp(*app, at({-3.0, -1.4}));  // the creation's build, on the release
  ASSERT_TRUE(v.dr_use_pitch_2 && v.dr_pressure_not_pitch && !v.dr_altitude_metres);
  ASSERT_GT(v.dr_threshold_coeff[0], 0.01);
  ASSERT_LT(v.point_count, kEvents);  // the quiet events have no point of their own
  click(at(dr_row("export"), kMouseLeft));
  std::ifstream in(dir.path() / "dead_reckoned_tag1_data_3.csv");
  std::vector<std::array<double, 3>> rows;
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  while (std::getline(in, line)) {
    std::array<double, 3> r{};
    std::size_t at = 0;
    for (double& x : r) {
      const std::size_t comma = line.find(',', at);
      x = std::stod(line.substr(at, comma - at));
      at = comma + 1;
    }
    rows.push_back(r);
  }
  ASSERT_EQ(static_cast<std::int64_t>(rows.size()), kEvents);
  for (std::int64_t e = 1; e < kEvents; ++e) {
    const auto& r = rows[static_cast<std::size_t>(e)];
    const auto& before = rows[static_cast<std::size_t>(e - 1)];
    // Its own pressure in hbar, to the 12 digits written.
    EXPECT_NEAR(r[2], st.at(CH_PRESSURE_SMOOTH, e) / 100000.0, 1e-8) << e;
    if (quiet(e)) {
      EXPECT_EQ(r[0], before[0]) << e;  // did not move
      EXPECT_EQ(r[1], before[1]) << e;
    } else {
      EXPECT_GT(r[0], before[0]) << e;  // a step east
    }
  }
}

// The view's positions were always metres from the first event: the grid, the export and the
// saved columns never held degrees, so a track could not be carried to the next session. With
// "Positions in: degrees" the export reads back through "Preload DR data file" at its positions.
TEST_F(SceneDrStripTest, ATrackExportedInDegreesIsReadBackByPreloadDrDataFileAtItsPositions) {
  load_eastward(50);
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  app->display.split_counter.set_text("8");
  const Visualisation& v = create(11, 250, 250);
  panel1_MouseUp(*app, at({-3.0, -1.4}));
  click(at(dr_row("define_long_lat_alt"), kMouseLeft));
  wheel_start(1, -3900);
  wheel_start(2, 51600);
  click(at(dr_row("define_long_lat_alt"), kMouseLeft));  // the panel closes
  ASSERT_EQ(v.point_count, 50);
  EXPECT_EQ(row_value("metres_display"), "metres");
  EXPECT_EQ(dr_scene_axes(v).east_title, "Distance East (m)");
  click(at(dr_row("metres_display"), kMouseLeft));
  EXPECT_FALSE(v.dr_metres_display);
  EXPECT_EQ(row_value("metres_display"), "degrees");
  EXPECT_EQ(dr_scene_axes(v).east_title, "Longitude");
  click(at(dr_row("export"), kMouseLeft));
  const std::filesystem::path csv = dir.path() / "dead_reckoned_tag1_data_8.csv";
  ASSERT_TRUE(std::filesystem::exists(csv));
  const std::span<const double> lla = app->builders.pools[0].dr_long_lat_alt.span();
  ASSERT_NEAR(lla[0], -3.9, 1e-9);
  ASSERT_NEAR(lla[1], 51.6, 1e-9);
  ASSERT_GT(lla[3 * 48], lla[0]);  // eastward

  // The next session, before its tag file is chosen.
  platform::ScriptedDialogs next_dialogs;
  const auto next = test::make_test_app(next_dialogs, dir.path() / "next");
  next_dialogs.file_answers.push_back(csv.string());
  next->io.load_dr_gps_raw_file.click();
  EXPECT_TRUE(next_dialogs.messages().empty());
  const FixTable& t = next->gps.table;
  ASSERT_EQ(t.GPS_coords, 50);  // every event of the range, its last too (was left out)
  for (std::size_t i = 0; i < 50; ++i) {
    EXPECT_NEAR(t.gps_long_lat_height[6 * i], lla[3 * i], 1e-9) << i;
    EXPECT_NEAR(t.gps_long_lat_height[6 * i + 1], lla[3 * i + 1], 1e-9) << i;
  }
}

// "Inherit GPS start" read the start from the fixes the overlay draws: without "Overlay GPS" the
// track began at 0, 0 and the correction pulled it 5,700 km to the first fix; the export left out
// the range's last event and said nothing of a start nobody set. Fixes every 20 events from
// event 30 on, the animal walking at 80 degrees from 3.9 W 51.6 N; each case exported in degrees
// and read back by the next session's "Preload DR data file".
TEST_F(SceneDrStripTest, InheritGpsStartTakesTheFirstFixWithoutTheOverlayAndTheExportKeepsEveryEventOfTheRange) {
  struct Case {
    const char* what;
    std::vector<const char*> rows;  // clicked on the new view, after "Positions in" to degrees
    std::int64_t first_event;       // of the track and the file
    bool at_first_fix, warned;
  };
  const Case cases[] = {
      {"inherited", {"inherit_last_gps"}, 0, true, false},
      {"inherited, corrected from the first fix", {"gps_correction", "inherit_last_gps"}, 30, true, false},
      {"no start set", {}, 0, false, true},
  };
  constexpr std::int64_t kEvents = 201;
  load_eastward(kEvents);
  FixTable& table = app->gps.table;
  LongLat p{-3.9, 51.6};
  for (std::int64_t e = 0; e < kEvents; ++e) {
    if (e > 0) p = dr_destination(p, 0.2, 80.0);
    if (e < 30 || (e - 30) % 20 != 0) continue;
    table.gps_long_lat_height.insert(table.gps_long_lat_height.end(), {p.lon, p.lat, 12.0, 1, 1, 2024});
    app->store.at(CH_GPS_FIX_NUMBER, e) = static_cast<std::int32_t>(table.gps_long_lat_height.size() / 6);
  }
  table.GPS_coords = static_cast<std::int64_t>(table.gps_long_lat_height.size() / 6);
  const double fix_lon = table.gps_long_lat_height[0], fix_lat = table.gps_long_lat_height[1];
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  int counter = 20;
  for (const Case& c : cases) {
    app->display.split_counter.set_text(std::to_string(counter));
    const Visualisation& v = create(11, 250, 250);
    const int k = app->vis3d.which_3d_engaged - 1;
    panel1_MouseUp(*app, at({-3.0, -1.4}));  // the creation's build, on the release
    click(at(dr_row("metres_display"), kMouseLeft));
    for (const char* row : c.rows) click(at(dr_row(row), kMouseLeft));
    ASSERT_FALSE(v.dr_overlay_gps) << c.what;
    ASSERT_FALSE(v.dr_metres_display) << c.what;
    ASSERT_EQ(v.start_event, c.first_event) << c.what;
    ASSERT_EQ(v.stop_event, kEvents - 1) << c.what;
    const std::span<const double> lla = app->builders.pools[k].dr_long_lat_alt.span();
    if (c.at_first_fix) {
      EXPECT_EQ(lla[0], fix_lon) << c.what;
      EXPECT_EQ(lla[1], fix_lat) << c.what;
    } else {
      EXPECT_EQ(lla[0], 0.0) << c.what;
      EXPECT_EQ(lla[1], 0.0) << c.what;
    }
    dialogs.clear();
    click(at(dr_row("export"), kMouseLeft));
    const std::filesystem::path csv = dir.path() / ("dead_reckoned_tag1_data_" + std::to_string(counter++) + ".csv");
    ASSERT_TRUE(std::filesystem::exists(csv)) << c.what;
    const std::vector<std::string> said = dialogs.messages();
    const bool warned = std::any_of(said.begin(), said.end(), [](const std::string& m) {
      return m.find(kDrDefaultStartWarning) != std::string::npos;
    });
    EXPECT_EQ(warned, c.warned) << c.what;
    // One line per event of the range, both ends included, each with its own time.
    std::ifstream in(csv);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::int64_t rows = kEvents - c.first_event;
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), 1 + rows) << c.what;
    EXPECT_EQ(lines[0], kDrExportColumns) << c.what;
    if (c.warned) continue;  // a track at 0, 0 is not read back as positions
    // The next session, before its tag file is chosen: every event's position.
    platform::ScriptedDialogs next_dialogs;
    const auto next = test::make_test_app(next_dialogs, dir.path() / "next");
    next_dialogs.file_answers.push_back(csv.string());
    next->io.load_dr_gps_raw_file.click();
    EXPECT_TRUE(next_dialogs.messages().empty()) << c.what;
    const FixTable& t = next->gps.table;
    ASSERT_EQ(t.GPS_coords, rows) << c.what;
    ASSERT_EQ(v.point_count, rows) << c.what;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows); ++i) {
      ASSERT_NEAR(t.gps_long_lat_height[6 * i], lla[3 * i], 1e-9) << c.what << " " << i;
      ASSERT_NEAR(t.gps_long_lat_height[6 * i + 1], lla[3 * i + 1], 1e-9) << c.what << " " << i;
    }
  }
}

TEST_F(SceneDrStripTest, TheWheelOverTheDemRowStepsTheMeshSubSampleAndRemakesTheMesh) {
  Visualisation& v = create(11, 250, 250);
  v.mouse_sensitivity = 1;
  const int frames = host.frames;
  SceneMouse m = at(dr_row("dem"));
  m.wheel_steps = 1;
  panel1_MouseWheel(*app, m);
  EXPECT_EQ(app->gps.terrain.elevation_sub_sample, 6);
  EXPECT_EQ(count_ops("create_elevation_matrix"), 1);
  EXPECT_EQ(host.frames - frames, 1);
  v.mouse_sensitivity = 900;
  m.wheel_steps = 1;
  panel1_MouseWheel(*app, m);
  EXPECT_EQ(app->gps.terrain.elevation_sub_sample, 200);
}

TEST_F(SceneDrStripTest, TheDriftControlIsSelectedByItsCircleSetByCtrlMovesMovedWithShiftAndEndedByARightClick) {
  Visualisation& v = create(11, 250, 250);
  v.dr_wind_vector_2 = true;
  const DrDriftArrow a = dr_drift_arrow(v);
  panel1_MouseMove(*app, at({a.x0, a.y0}));
  EXPECT_EQ(lit_dr_items(), std::vector<std::string>{kDrWindControlItem});
  panel1_MouseMove(*app, at({a.x0 + 4 * a.circle_radius + 0.1, a.y0 - 0.3}));
  EXPECT_TRUE(lit_dr_items().empty());
  click(at({a.x0, a.y0}, kMouseLeft));
  ASSERT_TRUE(app->builders.dr.which_3d_dr_wind_control_selected);
  // Ctrl + move: due east of the control, 0.25 away (a whole number of pixels from it).
  const int builds = count_ops("create_dead_reckoned_arrays_new_vis");
  SceneMouse m = at({a.x0, a.y0});
  m.x += 50;  // 0.3 scene units
  m.ctrl = true;
  panel1_MouseMove(*app, m);
  const ScenePt p = frame_pixel_to_scene(m.x, m.y, kW, kH);
  EXPECT_NEAR(v.dr_wind_direction, 90, 1.0);
  EXPECT_NEAR(v.dr_wind_speed, (std::hypot(p.x - a.x0, p.y - a.y0) / v.scale - 0.05) / 0.1, 1e-6);
  EXPECT_EQ(count_ops("create_dead_reckoned_arrays_new_vis") - builds, 1);
  // Shift + move: the control goes to the mouse.
  m.ctrl = false;
  m.shift = true;
  m.y += 30;
  panel1_MouseMove(*app, m);
  const ScenePt q = frame_pixel_to_scene(m.x, m.y, kW, kH);
  EXPECT_NEAR(dr_drift_arrow(v).x0, q.x, 1e-9);
  EXPECT_NEAR(dr_drift_arrow(v).y0, q.y, 1e-9);
  // A right click anywhere ends it; moves then change nothing.
  click(at({-3.0, -1.4}, kMouseRight));
  EXPECT_FALSE(app->builders.dr.which_3d_dr_wind_control_selected);
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);  // the right click only ended the selection
  const double direction = v.dr_wind_direction;
  m.ctrl = true;
  m.x -= 100;
  panel1_MouseMove(*app, m);
  EXPECT_EQ(v.dr_wind_direction, direction);
}

TEST_F(SceneDrStripTest, DraggingTheViewTurnsItAQuarterDegreePerPixelWithTheTiltHeldToItsLimits) {
  Visualisation& v = create(11, 250, 250);
  const float x0 = v.view_angle_x, z0 = v.view_angle_z;
  ASSERT_EQ(x0, -75.0f);
  panel1_MouseDown(*app, {.x = v.screen_x, .y = v.screen_y, .buttons = kMouseLeft});
  ASSERT_TRUE(app->render.scene.mouse_down_selected);
  panel1_MouseMove(*app, {.x = v.screen_x + 40, .y = v.screen_y - 20, .buttons = kMouseLeft});
  EXPECT_FLOAT_EQ(v.view_angle_z, z0 + 10);
  EXPECT_FLOAT_EQ(v.view_angle_x, x0 - 5);
  panel1_MouseMove(*app, {.x = v.screen_x, .y = v.screen_y + 400, .buttons = kMouseLeft});
  EXPECT_FLOAT_EQ(v.view_angle_z, z0);
  EXPECT_FLOAT_EQ(v.view_angle_x, kDrViewAngleXMax);
  panel1_MouseMove(*app, {.x = v.screen_x, .y = v.screen_y - 400, .buttons = kMouseLeft});
  EXPECT_FLOAT_EQ(v.view_angle_x, kDrViewAngleXMin);
  panel1_MouseUp(*app, {.x = v.screen_x, .y = v.screen_y - 400, .buttons = kMouseLeft});
}

TEST_F(SceneDrStripTest, TheWheelOverAStartCoordinateBoxStepsItKeepsThePreviousValuesAndRebuildsTheTrack) {
  Visualisation& v = create(11, 250, 250);
  click(at(dr_row("define_long_lat_alt"), kMouseLeft));
  const SceneFrameState& s = app->render.scene;
  ASSERT_TRUE(s.which_3d_dr_define_long_lat_alt);
  const ScenePt origin{s.which_3d_dr_define_long_lat_alt_panel_x, s.which_3d_dr_define_long_lat_alt_panel_y};
  v.dr_start_long = 10;
  v.dr_start_lat = 89.9995;
  v.dr_start_alt = 0;
  struct Case {
    int box, steps;
    bool ctrl;
    double long_, lat, alt;
  };
  // 0.0001 degree or 1 m a notch, ten times that with Ctrl.
  const Case cases[] = {
      {1, 1, false, 10.0001, 89.9995, 0},
      {1, -2, true, 9.9981, 89.9995, 0},
      {2, 4, false, 9.9981, 89.9999, 0},
      {3, -3, false, 9.9981, 89.9999, -3},
      {3, 2, true, 9.9981, 89.9999, 17},
  };
  for (const Case& c : cases) {
    const LimitsPanel panel = limits_panel(ScenePanel::DrStart, origin, v, app->bookmarks.bookmark_category_names);
    const RoundedBox box = limits_value_box(panel, panel.rows[static_cast<std::size_t>(c.box - 1)], true);
    ASSERT_EQ(limits_box_at(panel, box.cx, box.cy), c.box);
    const double before[3] = {v.dr_start_long, v.dr_start_lat, v.dr_start_alt};
    const int builds = count_ops("create_dead_reckoned_arrays_new_vis");
    const int frames = host.frames;
    SceneMouse m = at({box.cx, box.cy});
    m.wheel_steps = c.steps;
    m.ctrl = c.ctrl;
    panel1_MouseWheel(*app, m);
    EXPECT_NEAR(v.dr_start_long, c.long_, 1e-9) << c.box << " " << c.steps;
    EXPECT_NEAR(v.dr_start_lat, c.lat, 1e-9) << c.box << " " << c.steps;
    EXPECT_NEAR(v.dr_start_alt, c.alt, 1e-9) << c.box << " " << c.steps;
    EXPECT_EQ(v.dr_start_long_stored, before[0]);
    EXPECT_EQ(v.dr_start_lat_stored, before[1]);
    EXPECT_EQ(v.dr_start_alt_stored, before[2]);
    EXPECT_EQ(count_ops("create_dead_reckoned_arrays_new_vis") - builds, 1);
    EXPECT_EQ(host.frames - frames, 1);
  }
}

// ---- 2-D strip ----

TEST(StripRules, ASliderPositionIsReadBackFromItsKnobAndAShowFlagCyclesThroughThreeStates) {
  const StripFrame f = strip_frame(kW, kH);
  for (const StripSlider s : {StripSlider::Amplitude, StripSlider::Offset, StripSlider::Smoothing})
    for (const double position : {0.0, 0.25, 0.6, 1.0}) {
      const Rect knob = strip_slider_place(s, f, position).knob;
      EXPECT_NEAR(strip_slider_fraction_at(s, f, (knob.x0 + knob.x1) / 2), position, 1e-12);
    }
  EXPECT_EQ(strip_slider_fraction_at(StripSlider::Amplitude, f, -100), 0);
  EXPECT_EQ(strip_slider_fraction_at(StripSlider::Amplitude, f, 100), 1);
  EXPECT_EQ(next_show_flag(0), 1);
  EXPECT_EQ(next_show_flag(next_show_flag(0)), 2);
  EXPECT_EQ(next_show_flag(next_show_flag(next_show_flag(0))), 0);
}

TEST_F(SceneDrStripTest, EachStripButtonLightsAloneAndAClickShowsItsStateWithOneFrame) {
  strip_on();
  const StripFrame f = strip_frame(kW, kH);
  for (int k = 0; k < kStripButtons; ++k) {
    const auto b = static_cast<StripButton>(k);
    panel1_MouseMove(*app, at(strip_button_place(b, f).centre));
    for (int j = 0; j < kStripButtons; ++j)
      EXPECT_EQ(app->render.strip.*strip_button_hover_flag(static_cast<StripButton>(j)), j == k) << k << " " << j;
  }
  panel1_MouseMove(*app, at({0, 0}));
  for (int j = 0; j < kStripButtons; ++j) EXPECT_FALSE(app->render.strip.*strip_button_hover_flag(static_cast<StripButton>(j)));
  const Strip2dState& s = app->render.strip;
  struct Case {
    StripButton b;
    unsigned button;
    const bool* state;
  };
  const Case cases[] = {
      {StripButton::WhiteLines, kMouseLeft, &s.which_3d_white_lines_adjust_height},
      {StripButton::SplitNavigation, kMouseLeft, &s._3d_2d_split_navigate_enabled},
      {StripButton::ValuesTable, kMouseLeft, &s._3d_2d_display_overlay_enabled},
      {StripButton::ValuesTable, kMouseRight, &s._3d_2d_display_overlay_controls_enabled},
      {StripButton::StripPosition, kMouseLeft, &s._3d_2d_adjust_position},
      {StripButton::BookmarkBand, kMouseLeft, &s.which_3d_bookmarks_adjust_height},
      {StripButton::MarkedEventBand, kMouseLeft, &s.which_3d_marked_events_adjust_height},
      {StripButton::GraphControls, kMouseLeft, &s.which_3d_2d_graphs_controls_locked},
  };
  for (const Case& c : cases) {
    const bool was = *c.state;
    const int frames = host.frames;
    click(at(strip_button_place(c.b, f).centre, c.button));
    EXPECT_NE(*c.state, was) << static_cast<int>(c.b);
    EXPECT_EQ(host.frames - frames, 2) << static_cast<int>(c.b);  // the press, and the release
  }
}

TEST_F(SceneDrStripTest, WithStripPositionOnCtrlShiftMovesTheStripsLeftEndAndCtrlItsRightEndEachWithOneFrame) {
  strip_on();
  Strip2dState& s = app->render.strip;
  const StripFrame f = strip_frame(kW, kH);
  const float width = s._3d_2d_trace_width, left = s._3d_2d_trace_left;
  const StripExtent start = strip_extent(f, width, left);
  const double extent = start.right - start.left;
  // Off, the chords move nothing.
  SceneMouse m = at({-3.0, 0.2});
  m.ctrl = m.shift = true;
  panel1_MouseMove(*app, m);
  EXPECT_EQ(s._3d_2d_trace_left, left);
  click(at(strip_button_place(StripButton::StripPosition, f).centre, kMouseLeft));
  ASSERT_TRUE(s._3d_2d_adjust_position);
  const struct {
    bool ctrl, shift;
    double x;
    double ends_at;  // the strip's left end (Ctrl + Shift) or right end (Ctrl) in the scene after
    int frames;
  } cases[] = {
      {true, true, -3.0, -3.0, 1},           // moves the strip
      {true, true, -3.0, -3.0, 0},           // still: no frame
      {true, true, 0.0, f.xr0 - extent, 1},  // only so far that its right end stays in the scene
      {true, false, 2.0, 2.0, 1},            // widens (here narrows) it
      {false, false, 0.5, 2.0, 0},           // a plain move leaves it (and lights nothing: no frame)
      {false, true, 0.5, 2.0, 0},            // so does Shift alone
  };
  for (const auto& c : cases) {
    m = at({c.x, 0.2});
    m.ctrl = c.ctrl;
    m.shift = c.shift;
    const int frames = host.frames;
    panel1_MouseMove(*app, m);
    const StripExtent e = strip_extent(f, s._3d_2d_trace_width, s._3d_2d_trace_left);
    EXPECT_NEAR(c.ctrl && c.shift ? e.left : e.right, c.ends_at, 3.0 / kH) << c.x;  // a pixel's rounding
    EXPECT_EQ(host.frames - frames, c.frames) << c.x;
  }
  EXPECT_NE(s._3d_2d_trace_width, width);
  // A second click turns the adjustment off; the chords then move nothing.
  click(at(strip_button_place(StripButton::StripPosition, f).centre, kMouseLeft));
  const float now = s._3d_2d_trace_left;
  m = at({-1.0, 0.2});
  m.ctrl = m.shift = true;
  panel1_MouseMove(*app, m);
  EXPECT_EQ(s._3d_2d_trace_left, now);
}

TEST_F(SceneDrStripTest, DraggingTheLockedPanelsSlidersSetsAmplitudeOffsetAndAPendingSmoothingAppliedByARightClick) {
  strip_on();
  const StripFrame f = strip_frame(kW, kH);
  app->render.strip.which_3d_2d_graphs_controls = 4;  // VeDBA: enabled, with a smoothing slider
  click(at(strip_button_place(StripButton::GraphControls, f).centre, kMouseLeft));
  ASSERT_TRUE(app->render.strip.which_3d_2d_graphs_controls_locked);
  ASSERT_EQ(app->builders.which_3d_2d_graphs_controls_locked_val, 4);
  const auto track_at = [&](StripSlider s, double fraction) {
    const Rect t = strip_slider_place(s, f, 0).track;
    return ScenePt{t.x0 + fraction * t.width(), (t.y0 + t.y1) / 2};
  };
  struct Case {
    StripSlider s;
    int field;
    double scale;
  };
  for (const Case& c : {Case{StripSlider::Amplitude, kStripAmplitude, 1}, Case{StripSlider::Offset, kStripOffset, 1},
                        Case{StripSlider::Smoothing, kStripSmoothingLevel, 200}}) {
    panel1_MouseMove(*app, at(track_at(c.s, 0.8)));
    panel1_MouseDown(*app, at(track_at(c.s, 0.8), kMouseLeft));
    const int frames = host.frames;
    const SceneMouse to = at(track_at(c.s, 0.25), kMouseLeft);
    panel1_MouseMove(*app, to);
    EXPECT_EQ(host.frames - frames, 1);
    const double expected = strip_slider_fraction_at(c.s, f, frame_pixel_to_scene(to.x, to.y, kW, kH).x) * c.scale;
    EXPECT_NEAR(strip_field(4, c.field), expected, 1e-4);
    EXPECT_NEAR(expected / c.scale, 0.25, 0.02);
    panel1_MouseUp(*app, to);
    panel1_MouseMove(*app, at(track_at(c.s, 0.9), kMouseLeft));  // released: the slider stays
    EXPECT_NEAR(strip_field(4, c.field), expected, 1e-4);
  }
  EXPECT_EQ(strip_field(4, kStripSmoothingPending), 1.0f);
  EXPECT_EQ(count_ops("_3d_2d_actuate_smoothing"), 0);
  const int frames = host.frames;
  panel1_MouseDown(*app, at(track_at(StripSlider::Smoothing, 0.5), kMouseRight));
  EXPECT_EQ(count_ops("_3d_2d_actuate_smoothing"), 1);
  EXPECT_EQ(strip_field(4, kStripSmoothingPending), 0.0f);
  EXPECT_EQ(host.frames - frames, 1);  // the actuation's frame is the change's one
}

TEST(StripRules, DraggingTheViewBarMovesTheViewsCentreByTheFractionOfTheSplitDraggedWithinTheSplit) {
  const double a = static_cast<double>(kW) / kH, w = 1.202;
  // Worked by hand: the bar's x grows by 4 (1.333 + w) / 2.667 scene units per split, drawn at a / 1.5.
  const double per_split = 4 * (1.333 + w) / 2.667 * a / 1.5;
  struct Case {
    std::int32_t centre;
    double dx;
    std::int64_t events;
    std::int32_t expected;
  };
  const Case cases[] = {
      {5000, 0.1 * per_split, 10000, 6000}, {5000, -0.25 * per_split, 10000, 2500},
      {9000, 0.5 * per_split, 10000, 9999}, {100, -per_split, 10000, 0},
      {100, 1.0, 0, 100},  // no split
  };
  for (const Case& c : cases) EXPECT_EQ(view_centre_after_drag(c.centre, c.dx, w, a, c.events), c.expected) << c.dx;
}

// Nothing set the 2-D trace option, so the strip never had curves to draw: showing the strip with
// its global button turns the option on and converts the loaded split once.
TEST_F(SceneDrStripTest, ShowingTheStripConvertsItsCurvesOnceAndKeepsTheOptionOn) {
  scene_mouse_enter(*app);
  const auto toggle = [&] {
    const auto rows = global_button_rows(global_button_inputs(app->render.scene, app->render.strip,
                                                              app->render.full_opengl,
                                                              app->builders.which_3d_show_2d_trace),
                                         global_button_origin(kW, kH));
    const SceneMouse m = at(rows[10].centre, kMouseLeft);
    panel1_MouseMove(*app, at(rows[10].centre));
    click(m);
  };
  const struct {
    bool shown;
    int transfers;
  } after[] = {{true, 1}, {false, 1}, {true, 1}};
  for (const auto& a : after) {
    toggle();
    EXPECT_EQ(app->builders.which_3d_show_2d_trace, a.shown);
    EXPECT_TRUE(app->builders.enable_2d_trace_cb_val);
    EXPECT_EQ(count_ops("transfer_graph_data_to_double"), a.transfers);
  }
}

TEST_F(SceneDrStripTest, DraggingTheViewBarMovesTheViewAndTheTraceWindowsFollow) {
  strip_on();
  app->store.target_events = 10000;
  TraceDisplayState& d = app->display;
  for (platform::TrackBar* bar : {&d.Left_extreme, &d.Right_extreme, &d.Centre_bar}) bar->set_range(0, 9999);
  d.Left_extreme.set_value(2000);
  d.Right_extreme.set_value(4000);
  d.Centre_bar.set_value(3000);
  d.Centre_bar_value = 3000;
  app->mainloop.Left_extreme_value = 2000;
  app->mainloop.Right_extreme_value = 4000;
  const Strip2dState& s = app->render.strip;
  const Rect bar = *view_bar(2000, 4000, 10000, s._3d_2d_trace_width, s._3d_2d_trace_left);
  const double k = strip_frame(kW, kH).a / 1.5;
  const ScenePt from{(bar.x0 + bar.x1) / 2 * k, (bar.y0 + bar.y1) / 2};
  panel1_MouseDown(*app, at(from, kMouseLeft));
  SceneMouse to = at(from, kMouseLeft);
  to.x += 100;
  const int frames = host.frames;
  panel1_MouseMove(*app, to);
  EXPECT_EQ(host.frames - frames, 1);
  panel1_MouseUp(*app, to);
  const double dx = frame_pixel_to_scene(to.x, to.y, kW, kH).x - frame_pixel_to_scene(at(from).x, at(from).y, kW, kH).x;
  const std::int32_t centre = view_centre_after_drag(3000, dx, s._3d_2d_trace_width, strip_frame(kW, kH).a, 10000);
  EXPECT_GT(centre, 3000);
  EXPECT_EQ(app->mainloop.Left_extreme_value, centre - 1000);
  EXPECT_EQ(app->mainloop.Right_extreme_value, centre + 1000);
  EXPECT_EQ(count_ops("update_slider_bar_checkboxes"), 1);
  // Released: moving no longer drags it.
  to.x += 100;
  panel1_MouseMove(*app, to);
  EXPECT_EQ(app->mainloop.Left_extreme_value, centre - 1000);
}

TEST_F(SceneDrStripTest, AClickOnAValuesListRowShowsHighlightsAndHidesItsGroup) {
  strip_on();
  app->render.strip._3d_2d_display_overlay_controls_enabled = true;
  const auto& list = app->vis3d._3d_2d_overlay_display_select_list;
  ASSERT_EQ(list.size(), 40u);
  for (const ListRow& r : values_list_rows(app->render.strip.which_3d_2d_overlay_display_select, 40)) {
    const int was = app->vis3d._3d_2d_overlay_display_select_list_selected[static_cast<std::size_t>(r.item)];
    click(at(centre(r.band), kMouseLeft));
    EXPECT_EQ(app->vis3d._3d_2d_overlay_display_select_list_selected[static_cast<std::size_t>(r.item)], next_show_flag(was))
        << list[static_cast<std::size_t>(r.item)];
  }
  const ListRow r = values_list_rows(0, 40).back();
  app->vis3d._3d_2d_overlay_display_select_list_selected[static_cast<std::size_t>(r.item)] = 0;
  for (const int expected : {1, 2, 0}) {
    click(at(r.button, kMouseLeft));
    EXPECT_EQ(app->vis3d._3d_2d_overlay_display_select_list_selected[static_cast<std::size_t>(r.item)], expected);
  }
}

TEST_F(SceneDrStripTest, ARightClickOnTheBookmarkBandAddsABookmarkOverTheWhiteLines) {
  strip_on();
  const StripFrame f = strip_frame(kW, kH);
  app->overlay.values_slider_value = 10;
  app->overlay.values2_slider_value = 40;
  const auto before = app->bookmarks.bookmark_index();
  click(at(strip_button_place(StripButton::BookmarkBand, f).centre, kMouseRight));
  ASSERT_EQ(app->bookmarks.bookmark_index(), before + 1);
  const Bookmark& b = app->bookmarks.store.items.back();
  EXPECT_EQ(b.stop - b.start, 30);
  EXPECT_GE(count_ops("bookmark_combo_val_changed"), 1);
  // Ctrl on "create marked events" paints the selected events.
  SceneMouse m = at(strip_button_place(StripButton::CreateMarkedEvents, f).centre, kMouseLeft);
  m.ctrl = true;
  click(m);
  EXPECT_EQ(count_ops("manual_create_marked_events_selected"), 1);
}

TEST(StripRules, AWhiteLinesPositionIsReadBackFromWhereItIsDrawnAndHeldToTheView) {
  const double w = 1.202, l = 0.34;
  struct Case {
    std::int64_t p, left, right;
  };
  const Case cases[] = {{0, 0, 999}, {999, 0, 999}, {250, 100, 599}, {499, 100, 599}, {0, 7, 7}, {1, 5, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(white_line_offset_at(*white_line_x(static_cast<double>(c.p), c.left, c.right, w, l), c.left, c.right, w, l),
              c.p) << c.p << " " << c.left << " " << c.right;
  // Beyond the strip's ends: the first and the last event of the view.
  EXPECT_EQ(white_line_offset_at(-50, 100, 599, w, l), 0);
  EXPECT_EQ(white_line_offset_at(50, 100, 599, w, l), 499);
  EXPECT_FALSE(white_line_offset_at(0, 10, 9, w, l).has_value());
  // By hand: the strip's middle (fraction 0.5) lies at x = 2.535 / 2.667 x 2 - 2 + 0.173 / 2.667 x 4.
  EXPECT_EQ(white_line_offset_at(2.535 / 2.667 * 2 - 2 + 0.173 / 2.667 * 4, 0, 999, w, l), 500);
}

TEST(StripRules, EachNavigatorCellGivesItsSplitAndNothingLiesOutsideTheCells) {
  for (const std::int64_t files : {1, 2, 5}) {
    for (std::int64_t v = 0; v <= 2 * files - 2; ++v) {
      const Rect c = *navigator_split_cell(v, files);
      EXPECT_EQ(navigator_split_at((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2, files), v) << files << " " << v;
    }
    EXPECT_FALSE(navigator_split_at(0, 0.3, files).has_value());
    EXPECT_FALSE(navigator_split_at(1.1, 0.535, files).has_value());
  }
  // Split 1 is the first upper cell, split 2 the first lower one (counted from 0 here).
  EXPECT_EQ(navigator_split_at(-0.99, 0.55, 3), 0);
  EXPECT_EQ(navigator_split_at(-0.99 + 1.0 / 3, 0.45, 3), 1);
  EXPECT_FALSE(navigator_split_at(-0.99, 0.45, 3).has_value());  // the lower row starts half a cell in
}

TEST_F(SceneDrStripTest, DraggingAWhiteLineInTheStripMovesItAsTheTraceWindowsDoAndTheValuesFollow) {
  strip_on();
  install_value_boxes(*app);
  DataStore& st = app->store;
  st.target_events = 1000;
  st.events_per_file = st.initial_events_per_file = 1000;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 1000);
  app->mainloop.Left_extreme_value = 100;
  app->mainloop.Right_extreme_value = 599;
  app->mainloop.split_loaded_tb_value = 1;
  OverlayState& ov = app->overlay;
  const Strip2dState& s = app->render.strip;
  const double k = strip_frame(kW, kH).a / 1.5, y = (s._3d_white_lines_end1 + s._3d_white_lines_end2) / 2;
  const auto scene_x = [&](std::int64_t p) { return *white_line_x(static_cast<double>(p), 100, 599, s._3d_2d_trace_width, s._3d_2d_trace_left) * k; };
  struct Case {
    bool right;
    std::int64_t to;
  };
  const Case cases[] = {{false, 200}, {true, 20}, {false, 499}, {true, 0}, {false, 0}};
  ov.values_slider_value = 50;
  ov.values2_slider_value = 300;
  for (const Case& c : cases) {
    std::int32_t& line = c.right ? ov.values2_slider_value : ov.values_slider_value;
    panel1_MouseDown(*app, at({scene_x(line), y}, kMouseLeft));
    const int frames = host.frames;
    panel1_MouseMove(*app, at({scene_x(c.to), y}, kMouseLeft));
    panel1_MouseUp(*app, at({scene_x(c.to), y}));
    EXPECT_EQ(line, c.to) << c.right << " " << c.to;
    EXPECT_EQ((c.right ? ov.values2_slider : ov.values_slider).value(), c.to);
    EXPECT_EQ(ov.white_lines_moved_pass, app->mainloop.passes);
    // The values at the lines follow: the left line's event, counted from 1.
    EXPECT_EQ(value_boxes_state(*app)->fields["trace_position_Text"], 100 + ov.values_slider_value + 1);
    EXPECT_EQ(host.frames - frames, 2);  // the move, and the release
  }
  // A press beyond the lines' reach, or above their height, takes neither.
  const std::int32_t left = ov.values_slider_value;
  panel1_MouseDown(*app, at({scene_x(left) + 2 * kWhiteLineGrab + 0.02, y}, kMouseLeft));
  panel1_MouseMove(*app, at({scene_x(400), y}, kMouseLeft));
  panel1_MouseUp(*app, at({scene_x(400), y}));
  panel1_MouseDown(*app, at({scene_x(left), s._3d_white_lines_end1 + 0.1}, kMouseLeft));
  panel1_MouseMove(*app, at({scene_x(400), y}, kMouseLeft));
  panel1_MouseUp(*app, at({scene_x(400), y}));
  EXPECT_EQ(ov.values_slider_value, left);
}

TEST_F(SceneDrStripTest, DraggingAnEndOfAShownHeightHandleSetsThatEndWithinTheScene) {
  strip_on();
  Strip2dState& s = app->render.strip;
  BuildersState& b = app->builders;
  const StripFrame f = strip_frame(kW, kH);
  struct Case {
    StripHandle handle;
    bool* shown;
    float* end;
    double to;
  };
  const Case cases[] = {
      {StripHandle::WhiteLines, &s.which_3d_white_lines_adjust_height, &s._3d_white_lines_end1, -0.3},
      {StripHandle::WhiteLines, &s.which_3d_white_lines_adjust_height, &s._3d_white_lines_end2, -1.2},
      {StripHandle::MarkedEvents, &s.which_3d_marked_events_adjust_height, &b._3d_marked_events_end1, 0.5},
      {StripHandle::MarkedEvents, &s.which_3d_marked_events_adjust_height, &b._3d_marked_events_end2, -0.2},
      {StripHandle::Bookmarks, &s.which_3d_bookmarks_adjust_height, &s._3d_bookmarks_end1, 0.6},
      {StripHandle::Bookmarks, &s.which_3d_bookmarks_adjust_height, &s._3d_bookmarks_end2, 1.5},  // the top
  };
  for (const Case& c : cases) {
    *c.shown = true;
    const double x = handle_x(c.handle, f);
    const ScenePt from{x, *c.end};
    const SceneMouse to = at({x, c.to}, kMouseLeft);
    panel1_MouseDown(*app, at(from, kMouseLeft));
    const int frames = host.frames;
    panel1_MouseMove(*app, to);
    panel1_MouseUp(*app, to);
    const double expected = std::min(c.to, f.yt0);
    EXPECT_NEAR(*c.end, expected, 3.0 / kH) << static_cast<int>(c.handle) << " " << c.to;
    EXPECT_EQ(host.frames - frames, 2);
    *c.shown = false;
  }
  // Hidden handles take nothing.
  const float end = s._3d_white_lines_end1;
  panel1_MouseDown(*app, at({handle_x(StripHandle::WhiteLines, f), end}, kMouseLeft));
  panel1_MouseMove(*app, at({handle_x(StripHandle::WhiteLines, f), 0.0}, kMouseLeft));
  panel1_MouseUp(*app, at({0, 0}));
  EXPECT_EQ(s._3d_white_lines_end1, end);
}

TEST_F(SceneDrStripTest, TheNavigatorsCellsChooseASplitTheArrowsStepItLoadSplitLoadsItAndCancelCloses) {
  strip_on();
  app->store.number_of_files = 3;  // splits 1 ... 5
  app->mainloop.split_loaded_tb_value = 2;
  const StripFrame f = strip_frame(kW, kH);
  click(at(strip_button_place(StripButton::SplitNavigation, f).centre, kMouseLeft));
  Strip2dState& s = app->render.strip;
  ASSERT_TRUE(s._3d_2d_split_navigate_enabled);
  const int& chosen = app->render.which_3d_2d_graphs_split_navigate_split_hit_val_sel;
  EXPECT_EQ(chosen, 1);  // the loaded split
  for (std::int64_t v = 0; v <= 4; ++v) {
    const ScenePt c = centre(*navigator_split_cell(v, 3));
    panel1_MouseMove(*app, at(c));
    EXPECT_TRUE(s.which_3d_2d_graphs_split_navigate_split_hit_ready);
    EXPECT_EQ(s.which_3d_2d_graphs_split_navigate_split_hit_val, v);
    click(at(c, kMouseLeft));
    EXPECT_EQ(chosen, v);
  }
  // A drag over the cells goes on choosing.
  panel1_MouseDown(*app, at(centre(*navigator_split_cell(0, 3)), kMouseLeft));
  panel1_MouseMove(*app, at(centre(*navigator_split_cell(3, 3)), kMouseLeft));
  panel1_MouseUp(*app, at(centre(*navigator_split_cell(3, 3))));
  EXPECT_EQ(chosen, 3);
  struct Case {
    Rect where;
    bool* hover;
    int expected;
  };
  const Case arrows[] = {
      {navigator_arrow_rect(true), &s.which_3d_2d_graphs_split_navigate_right_tri_ready, 4},
      {navigator_arrow_rect(true), &s.which_3d_2d_graphs_split_navigate_right_tri_ready, 4},  // the last split
      {navigator_arrow_rect(false), &s.which_3d_2d_graphs_split_navigate_left_tri_ready, 3},
  };
  for (const Case& c : arrows) {
    panel1_MouseMove(*app, at(centre(c.where)));
    EXPECT_TRUE(*c.hover);
    click(at(centre(c.where), kMouseLeft));
    EXPECT_EQ(chosen, c.expected);
  }
  panel1_MouseMove(*app, at(kNavigatorLoad));
  EXPECT_TRUE(s.which_3d_2d_graphs_split_navigate_load_controls_ready);
  click(at(kNavigatorLoad, kMouseLeft));
  EXPECT_EQ(app->io.selecting_data_split_value, 4);
  EXPECT_TRUE(app->mainloop.load_new_data);
  EXPECT_EQ(app->vis3d.myVizCreated, 0);  // no press reached the scene behind the panel
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  click(at({0.0, 0.15}, kMouseRight));
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  panel1_MouseMove(*app, at(kNavigatorCancel));
  EXPECT_TRUE(s.which_3d_2d_graphs_split_navigate_cancel_controls_ready);
  click(at(kNavigatorCancel, kMouseLeft));
  EXPECT_FALSE(s._3d_2d_split_navigate_enabled);
  EXPECT_EQ(chosen, 1);
}

TEST_F(SceneDrStripTest, ShiftDraggingTheValuesTableMovesItWithTheMouseAndAPlainPressLeavesIt) {
  strip_on();
  install_value_boxes(*app);
  build_overlay_values_lists(*value_boxes_state(*app));
  Strip2dState& s = app->render.strip;
  s._3d_2d_display_overlay_enabled = true;
  const double scale = s.which_3d_2d_overlay_display_scale;
  // The table's backdrop, as drawn: the four shown groups' rows under the header, scaled.
  const ValueBoxesState& boxes = *value_boxes_state(*app);
  const ValuesTableLayout t = values_table_layout(app->vis3d._3d_2d_overlay_display_select_list_selected,
                                                  app->vis3d._3d_2d_overlay_display_select_list_selected_integer,
                                                  boxes._3d_display_overlay_values_struct_values,
                                                  boxes._3d_display_overlay_values_struct_row_labels, 0, 0);
  ASSERT_GT(t.rows_total, 4);
  const Rect back = t.scene_backdrop(scale);
  const ScenePt grab{back.x0 + 0.3, back.y1 - 0.05};
  SceneMouse m = at(grab, kMouseLeft);
  panel1_MouseDown(*app, m);  // no Shift
  m.x += 60;
  panel1_MouseMove(*app, m);
  panel1_MouseUp(*app, m);
  EXPECT_EQ(s._3d_2d_display_overlay_x, 0.0f);
  struct Case {
    int dx, dy;
  };
  for (const Case& c : {Case{60, -30}, Case{-120, 45}, Case{0, 0}}) {
    const float x0 = s._3d_2d_display_overlay_x, y0 = s._3d_2d_display_overlay_y;
    const ValuesTableLayout now = values_table_layout(app->vis3d._3d_2d_overlay_display_select_list_selected,
                                                      app->vis3d._3d_2d_overlay_display_select_list_selected_integer,
                                                      boxes._3d_display_overlay_values_struct_values,
                                                      boxes._3d_display_overlay_values_struct_row_labels, x0, y0);
    const Rect b = now.scene_backdrop(scale);
    SceneMouse d = at({b.x0 + 0.3, b.y1 - 0.05}, kMouseLeft);
    d.shift = true;
    panel1_MouseDown(*app, d);
    const int frames = host.frames;
    d.x += c.dx;
    d.y += c.dy;
    panel1_MouseMove(*app, d);
    panel1_MouseUp(*app, d);
    // Pixels are 3 / 500 scene units; the table is drawn at `scale`.
    EXPECT_NEAR(s._3d_2d_display_overlay_x, x0 + c.dx * 3.0 / kH / scale, 1e-5) << c.dx;
    EXPECT_NEAR(s._3d_2d_display_overlay_y, y0 - c.dy * 3.0 / kH / scale, 1e-5) << c.dy;
    EXPECT_EQ(host.frames - frames, 2);
  }
}

// ---- colour-map designer ----

TEST_F(SceneDrStripTest, TheDesignersButtonsLightAloneAndStoreImportAndExportRunTheirOperations) {
  app->render.scene.which_3d_enable_colourmap_designer = true;
  const SceneFrameState& s = app->render.scene;
  const bool* flags[kDesignerButtons] = {&s.which_3d_colourmap_designer_store_map_ready,
                                         &s.which_3d_colourmap_designer_import_map_ready,
                                         &s.which_3d_colourmap_designer_export_map_ready,
                                         &s.which_3d_colourmap_designer_name_map_ready,
                                         &s.which_3d_colourmap_designer_show_custom_maps_ready};
  for (int i = 0; i < kDesignerButtons; ++i) {
    panel1_MouseMove(*app, at(centre(designer_button_rect(i, false))));
    for (int j = 0; j < kDesignerButtons; ++j) EXPECT_EQ(*flags[j], i == j) << i << " " << j;
  }
  const char* ops[] = {"opengl_colourmap_add_new_actual", "opengl_colourmap_import_actual",
                       "opengl_colourmap_export_actual"};
  for (int i = 0; i < 3; ++i) {
    click(at(centre(designer_button_rect(i, false)), kMouseLeft));
    EXPECT_EQ(count_ops(ops[i]), 1) << ops[i];
  }
}

TEST_F(SceneDrStripTest, DraggingAStopMovesItsPositionAndTheWheelStepsItsColourRebuildingTheWorkingMap) {
  app->render.scene.which_3d_enable_colourmap_designer = true;
  ensure_colourmap_arrays(*app);
  VisModelState& m = app->vis3d;
  const ColourmapDefinition def = m.designer_definition();
  // Stop 2's red button (k = 3) at entry 166, dragged to the entry under x = -0.4 (400).
  const ScenePt stop2 = designer_stop_button(def, 3);
  panel1_MouseMove(*app, at(stop2));
  EXPECT_EQ(app->render.scene.which_3d_colourmap_controls_val, 4);
  panel1_MouseDown(*app, at(stop2, kMouseLeft));
  const SceneMouse to = at({-0.4, stop2.y}, kMouseLeft);
  panel1_MouseMove(*app, to);
  panel1_MouseUp(*app, to);
  EXPECT_EQ(m.opengl_colourmap_horiz_track_val[0], designer_entry_at(frame_pixel_to_scene(to.x, to.y, kW, kH).x));
  EXPECT_NEAR(m.opengl_colourmap_horiz_track_val[0], 400, 2);
  EXPECT_GE(count_ops("redraw_colourmap_bands_assign_to_colourmap"), 1);
  // The wheel over stop 1's red button: 128 + 10 with Ctrl; the working map's first entry follows.
  SceneMouse w = at(designer_stop_button(m.designer_definition(), 0));
  w.wheel_steps = 1;
  w.ctrl = true;
  panel1_MouseWheel(*app, w);
  EXPECT_EQ(m.opengl_colourmap_red_slider_val[0], 138);
  EXPECT_NEAR(m.colourmap_bank[0], 138 / 255.0, 1e-9);
  // With an instance engaged (its menu lies over the designer's buttons) the designer is still.
  create(2, 250, 250);
  panel1_MouseWheel(*app, w);
  EXPECT_EQ(m.opengl_colourmap_red_slider_val[0], 138);
  const int stored = count_ops("opengl_colourmap_add_new_actual");
  click(at({kDesignerButtonX, designer_buttons()[0].y}, kMouseLeft));
  EXPECT_EQ(count_ops("opengl_colourmap_add_new_actual"), stored);
}

}  // namespace
}  // namespace trevant
