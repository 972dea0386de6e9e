// Clicks and wheel steps on the rows of the engaged instance's menu: every row of every type's
// menu does its action alone, the settings with ranges stay inside them at both ends, copy and
// line-up from the menu, the rebuild the mouse-up owes, and the loops kept as references.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/display_state.h"
#include "input/input_state.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_places.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_input.h"
#include "scene_input/scene_menu_actions.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_menu_actions_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

// The export and import requests of the menus, by name.
const std::map<std::string, bool BuildersState::*> kRequests = {
    {"which_3d_roseplot_export_histogram_ready_go", &BuildersState::which_3d_roseplot_export_histogram_ready_go},
    {"which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go",
     &BuildersState::which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go},
    {"which_3d_1d2d_find_convex_hull_ready_export_go", &BuildersState::which_3d_1d2d_find_convex_hull_ready_export_go},
    {"export_3d_hist_data_new_vis_go", &BuildersState::export_3d_hist_data_new_vis_go},
    {"export_node_to_node_pattern_go", &BuildersState::export_node_to_node_pattern_go},
    {"export_bh_structure_go", &BuildersState::export_bh_structure_go},
    {"import_bh_structure_go", &BuildersState::import_bh_structure_go},
    {"export_3d_dotplot_cluster_stats_go", &BuildersState::export_3d_dotplot_cluster_stats_go},
    {"which_3d_mouse_export_3d_point_ready_go", &BuildersState::which_3d_mouse_export_3d_point_ready_go},
    {"which_3d_1d2d_hist_export_ready_go", &BuildersState::which_3d_1d2d_hist_export_ready_go},
};

class SceneMenuTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    show_scene();
  }
  // A new engaged instance of `type` left of the menu; true when it was made.
  bool create(int type) { return create_at(type); }
  std::vector<MenuRow> rows() { return engaged_menu_rows(*app, scene_half_width(kW, kH)); }
  // The pixel of a point well inside row r (towards its left end, above its middle).
  SceneMouse inside(const MenuRow& r, unsigned buttons) {
    const ScenePt p{r.box.cx - 0.6 * r.box.corner_x, r.box.cy + 0.01};
    SceneMouse m;
    m.x = static_cast<int>(std::lround(p.x * kH / 3.0 + kW / 2.0));
    m.y = static_cast<int>(std::lround(kH / 2.0 - p.y * kH / 3.0));
    m.buttons = buttons;
    return m;
  }
  void click(const MenuRow& r, unsigned buttons = kMouseLeft, bool ctrl = false) {
    SceneMouse m = inside(r, buttons);
    m.ctrl = ctrl;
    panel1_MouseDown(*app, m);
    panel1_MouseUp(*app, m);
  }
  void wheel(const MenuRow& r, int steps) {
    SceneMouse m = inside(r, 0);
    m.wheel_steps = steps;
    panel1_MouseMove(*app, m);
    panel1_MouseWheel(*app, m);
  }
  // The row whose caption starts with `caption`.
  MenuRow row(std::string_view caption) {
    for (const MenuRow& r : rows())
      if (!r.header && r.text.starts_with(caption)) return r;
    ADD_FAILURE() << "no row " << caption;
    return {};
  }
  std::vector<std::string> raised() {
    std::vector<std::string> out;
    for (const auto& [name, flag] : kRequests)
      if (app->builders.*flag) out.push_back(name);
    return out;
  }
  void lower_requests() {
    for (const auto& [name, flag] : kRequests) app->builders.*flag = false;
  }

};

// The values every row of the menu shows, by row.
std::vector<double> shown_values(const std::vector<MenuRow>& rows, const Visualisation& v) {
  std::vector<double> out;
  for (const MenuRow& r : rows) out.push_back(r.table_entry ? menu_field_value(*r.table_entry, v) : 0.0);
  return out;
}

bool same_field(const MenuRow& a, const MenuRow& b) {
  return a.table_entry != nullptr && b.table_entry != nullptr && a.table_entry->field.member == b.table_entry->field.member;
}

TEST_F(SceneMenuTest, AClickInsideEachRowOfEveryTypesMenuDoesExactlyThatRowsAction) {
  int tried = 0;
  for (int type = 1; type <= kVisualisationTypeCount; ++type) {
    // The dead-reckoning and full-magnetometry rows answer in their own handlers (tested there).
    if (!has_instance_menu(type) || type == 11 || type == 15) continue;
    app->vis3d.myVizCreated = 0;
    ASSERT_TRUE(create(type)) << type;
    const std::vector<MenuRow> menu = rows();
    for (std::size_t i = 0; i < menu.size(); ++i) {
      const MenuRow& r = menu[i];
      if (r.header || r.table_entry == nullptr) continue;
      const MenuAction a = menu_action(*r.table_entry, r.section);
      Visualisation& v = viz(0);
      v.rotation_matrix[1] = 0.5f;  // a turned instance
      const std::vector<double> before = shown_values(menu, v);
      lower_requests();
      // The request a press raises is run (and cleared) by the release.
      const SceneMouse m = inside(r, kMouseLeft);
      panel1_MouseDown(*app, m);
      const std::size_t asked = raised().size();
      const bool requested = a.request != nullptr && app->builders.*a.request;
      panel1_MouseUp(*app, m);
      ASSERT_GE(app->vis3d.myVizCreated, 1);
      const std::vector<double> after = shown_values(menu, viz(0));
      const std::string what = "type " + std::to_string(type) + " row \"" + r.text + "\"";
      if (!r.no_effect.empty()) {  // drawn dimmed (for good or for this instance): the click changes nothing
        EXPECT_EQ(after, before) << what;
        continue;
      }
      // No other row's setting moved (line-up scales the instances, as the scale row shows).
      for (std::size_t j = 0; j < menu.size(); ++j)
        if (j != i && !same_field(menu[j], r) && !(a.kind == MenuActionKind::LineUp && menu[j].text.starts_with("Scale")) &&
            !(a.kind == MenuActionKind::DeleteNodes && menu[j].text.starts_with("Add node")) &&
            !(r.text.starts_with("Islands") && menu[j].text.starts_with("Convex hull"))) {
          EXPECT_EQ(after[j], before[j]) << what << ", row " << menu[j].text;
        }
      switch (a.kind) {
        case MenuActionKind::Toggle: EXPECT_EQ(after[i], before[i] != 0 ? 0.0 : 1.0) << what; break;
        case MenuActionKind::Step:
          EXPECT_NEAR(after[i], std::min(std::max(before[i] + a.step, a.lo), a.hi), 1e-6) << what;
          break;
        case MenuActionKind::Channel: {
          const int top = menu_channel_count(*app, *r.table_entry, type) - 1;
          EXPECT_EQ(after[i], std::min(before[i] + 1, static_cast<double>(top))) << what;
          break;
        }
        case MenuActionKind::Request:
          EXPECT_EQ(asked, 1u) << what;
          EXPECT_TRUE(requested) << what;
          EXPECT_TRUE(raised().empty()) << what;
          break;
        case MenuActionKind::Copy:
          EXPECT_EQ(app->vis3d.myVizCreated, single_instance_type(type) ? 1 : 2) << what;
          app->vis3d.myVizCreated = 1;
          break;
        case MenuActionKind::LineUp:
          EXPECT_DOUBLE_EQ(viz(0).pos_x, line_up_targets(1)[0].pos_x) << what;
          EXPECT_DOUBLE_EQ(viz(0).pos_y, line_up_targets(1)[0].pos_y) << what;
          break;
        case MenuActionKind::ResetOrientation: EXPECT_EQ(viz(0).rotation_matrix, kIdentity4f) << what; break;
        case MenuActionKind::None: EXPECT_EQ(after, before) << what; break;
        // Rows whose action is not a setting: tested in scene_menu_rows_test.cpp. Each leaves one
        // engaged instance of the type for the rows after it.
        case MenuActionKind::Delete:
        case MenuActionKind::NodeToNodeView:
          app->vis3d.myVizCreated = 0;
          ASSERT_TRUE(create(type)) << what;
          break;
        case MenuActionKind::Rename: app->render.scene.which_3d_name_instance_keyboard_selected = false; break;
        case MenuActionKind::JumpToData:
        case MenuActionKind::RotateDrag:
        case MenuActionKind::MoveDrag:
        case MenuActionKind::CopyLimits:
        case MenuActionKind::DeleteNodes:
        case MenuActionKind::HistogramSelection:
        case MenuActionKind::ClearBins:
        case MenuActionKind::RestoreMarked: break;  // nothing kept here: a message, no change
      }
      if (a.kind != MenuActionKind::Request) {
        EXPECT_TRUE(raised().empty()) << what;
      }
      if (a.kind != MenuActionKind::Copy) {
        EXPECT_EQ(app->vis3d.myVizCreated, 1) << what;
      }
      ++tried;
    }
  }
  EXPECT_GT(tried, 150);
}

TEST_F(SceneMenuTest, SettingsWithRangesStayInsideThemAtBothEnds) {
  struct Case {
    int type;
    std::string_view caption;
    double lo, hi;  // by hand; hi < 0: no top
  };
  app->vis3d.opengl_3d_dot_x_labels = 60;  // as after a processing run with nine differential channels
  app->vis3d.opengl_1d2d_hist_y_labels = 53;
  app->vis3d.opengl_3d_hist_xyz_labels = 49;
  const Case cases[] = {
      {4, "Bins X", 1, 300},          {4, "Bins Y", 1, 300},        {50, "Start node", 1, 20},
      {50, "Max path length", 2, 20},  {16, "Opacity", 0.01, 1},     {2, "Body mass", 0.1, -1},
      {2, "X: ", 0, 59},              {4, "Y: ", 0, 52},            {8, "Z: ", 0, 48},
      {2, "Colour channel", 0, 50},   {1, "Colour channel", 0, 49}, {8, "Bins", 1, 100},
      {2, "Nodes", 1, 50},            {4, "Water level %", 0, 100}, {4, "Selection tag", 1, 9},
  };
  for (const Case& c : cases) {
    app->vis3d.myVizCreated = 0;
    ASSERT_TRUE(create(c.type));
    const MenuRow r = row(c.caption);
    ASSERT_NE(r.table_entry, nullptr) << c.caption;
    const std::string what = std::string(c.caption) + " of type " + std::to_string(c.type);
    wheel(r, -100000);
    EXPECT_NEAR(menu_field_value(*r.table_entry, viz(0)), c.lo, 1e-6) << what;
    click(r, kMouseRight);  // a step down at the bottom stays there
    EXPECT_NEAR(menu_field_value(*r.table_entry, viz(0)), c.lo, 1e-6) << what;
    wheel(r, 100000);
    if (c.hi >= 0) {
      EXPECT_NEAR(menu_field_value(*r.table_entry, viz(0)), c.hi, 1e-6) << what;
      click(r);  // a step up at the top stays there
      EXPECT_NEAR(menu_field_value(*r.table_entry, viz(0)), c.hi, 1e-6) << what;
    } else {
      EXPECT_GT(menu_field_value(*r.table_entry, viz(0)), 1000) << what;
    }
    // A value that is not finite leaves the setting as it was; a typed one beyond the top is held.
    const double now = menu_field_value(*r.table_entry, viz(0));
    EXPECT_EQ(held_menu_value(*app, *r.table_entry, viz(0), std::nan("")), now) << what;
    if (c.hi >= 0) {
      EXPECT_NEAR(held_menu_value(*app, *r.table_entry, viz(0), c.hi + 500), c.hi, 1e-6) << what;
    }
  }
}

TEST_F(SceneMenuTest, TheWheelStepsTheHoveredChannelByItsNotchesAndRebuildsAtOnce) {
  int builds = 0;
  app->builders.builder_table["opengl_1d2d3d_dotplot_arrays_new_vis"] = [&builds](App&, int) { ++builds; };
  ASSERT_TRUE(create(2));
  viz(0).channel_y = 10;
  wheel(row("Y: "), 3);
  EXPECT_EQ(viz(0).channel_y, 13);
  EXPECT_EQ(builds, 1);  // no release follows a wheel step
  wheel(row("Y: "), -5);
  EXPECT_EQ(viz(0).channel_y, 8);
  EXPECT_EQ(builds, 2);
}

TEST_F(SceneMenuTest, CopyFromTheMenuAddsACopyAndLineUpPlacesEveryInstance) {
  ASSERT_TRUE(create(1));
  ASSERT_TRUE(create(2));
  viz(1).channel_x = 7;
  click(row("Copy instance"));
  ASSERT_EQ(app->vis3d.myVizCreated, 3);
  EXPECT_EQ(viz(2).type, 2);
  EXPECT_EQ(viz(2).channel_x, 7);
  EXPECT_EQ(viz(2).name, viz(1).name + " (Copy)");
  for (const auto& [name, flag] : app->vis3d.scene.menu.all()) EXPECT_FALSE(*flag) << name;  // the menu reset
  viz(0).pos_x = 0.3;
  click(row("Line up"));
  // Each at its line-up place and size; the last one's place lies under the menu, so it is the
  // nearest place clear of it.
  const std::vector<LineUpTarget> targets = line_up_targets(3);
  for (int k = 0; k < 3; ++k) {
    const LineUpTarget& t = targets[static_cast<std::size_t>(k)];
    EXPECT_FLOAT_EQ(viz(k).scale, t.scale) << k;
    if (k == 2) {
      EXPECT_LT(viz(k).pos_x, t.pos_x);
      for (const Rect& f : scene_furniture_areas(*app, kW, kH)) EXPECT_FALSE(rects_meet(instance_area(viz(k)), f));
      continue;
    }
    EXPECT_DOUBLE_EQ(viz(k).pos_x, t.pos_x) << k;
    EXPECT_DOUBLE_EQ(viz(k).pos_y, t.pos_y) << k;
  }
}

// A plot made right of centre lay under its own menu, and a 3-D histogram made where a rose stood
// lay over it and over the notices: each hid the other's words. Each case starts on an empty scene.
TEST_F(SceneMenuTest, ANewInstanceGrowsWhereNothingElseIsDrawn) {
  struct Made {
    int type, x, y;
  };
  struct Case {
    const char* where;
    std::vector<Made> made;  // in order; the last is checked
  };
  const Case cases[] = {
      {"right of centre, under its own menu", {{1, 800, 250}}},
      {"on a rose at the top left, under the notices", {{7, 100, 40}, {8, 100, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    SetUp();
    for (const Made& m : c.made) ASSERT_TRUE(create_at(m.type, m.x, m.y));
    const int k = app->vis3d.myVizCreated - 1;
    Visualisation grown = viz(k);
    grown.scale = grow_scales().back();  // the size its growth ends at
    const Rect r = instance_area(grown);
    for (int j = 0; j < k; ++j) EXPECT_FALSE(rects_meet(r, instance_area(viz(j)))) << "on instance " << j;
    const std::vector<Rect> furniture = scene_furniture_areas(*app, kW, kH);
    ASSERT_GE(furniture.size(), 2u);  // its menu and a notice at least
    for (const Rect& f : furniture) EXPECT_FALSE(rects_meet(r, f)) << f.x0 << ", " << f.y0 << " - " << f.x1 << ", " << f.y1;
  }
}

// The grow of a new instance and "Line up" keep their steps (14 and 25) but are paced by the
// clock: quick frames show every step, frames of a software renderer only what fits into about
// half a second; each ends in place. The clock here moves by a frame's cost with each frame drawn.
TEST_F(SceneMenuTest, TheGrowAndTheLineUpDrawTheStepsThatFitIntoHalfASecondAndEndInPlace) {
  struct Case {
    double frame_s;
    int grow_frames_at_least, grow_frames_at_most, line_up_frames_at_least, line_up_frames_at_most;
  };
  const Case cases[] = {
      {0.0, 14, 15, 25, 27},     // every step seen
      {0.1, 4, 6, 4, 7},         // about five frames into half a second
      {0.45, 1, 3, 1, 4},        // the software renderer: the end at once or after one step
  };
  // Where the line-up puts the two (the first case's ends: every case ends there).
  std::vector<ScenePt> ends;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frames of " << c.frame_s << " s");
    TearDown();
    SetUp();
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    app->display.clock = [this, start, cost = c.frame_s] {
      return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(cost * host.frames));
    };
    make_from_add_menu(2, {-2.0, 0.5});
    SceneFixture::click(at({-2.0, -0.8}, kMouseRight));  // the add menu again, then the press on its row
    const ScenePt menu = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                              app->vis3d.scene.which_3d_main_menu_y, kW, kH);
    const RoundedBox line = main_menu_line_box(menu, 1);
    const int f0 = host.frames;
    panel1_MouseDown(*app, at({line.cx, line.cy}, kMouseLeft));
    const int grow_frames = host.frames - f0;
    ASSERT_EQ(app->vis3d.myVizCreated, 2);
    EXPECT_NEAR(viz(1).scale, grow_scales().back(), 1e-6);  // fully grown
    EXPECT_GE(grow_frames, c.grow_frames_at_least);
    EXPECT_LE(grow_frames, c.grow_frames_at_most);
    panel1_MouseUp(*app, at({line.cx, line.cy}, kMouseLeft));

    const MenuRow* r = menu_row("Line up");
    ASSERT_NE(r, nullptr);
    const ScenePt p{r->box.cx - 0.1, r->box.cy};
    panel1_MouseMove(*app, at(p));
    const int f1 = host.frames;
    SceneFixture::click(at(p, kMouseLeft));
    const int line_up_frames = host.frames - f1;
    EXPECT_GE(line_up_frames, c.line_up_frames_at_least);
    EXPECT_LE(line_up_frames, c.line_up_frames_at_most);
    const std::vector<LineUpTarget> targets = line_up_targets(2);
    EXPECT_DOUBLE_EQ(viz(0).pos_x, targets[0].pos_x);  // the second's place lies under the menu
    EXPECT_DOUBLE_EQ(viz(0).pos_y, targets[0].pos_y);
    for (int k = 0; k < 2; ++k) {
      EXPECT_FLOAT_EQ(viz(k).scale, targets[static_cast<std::size_t>(k)].scale) << k;
      if (ends.size() < 2) ends.push_back({viz(k).pos_x, viz(k).pos_y});
      EXPECT_DOUBLE_EQ(viz(k).pos_x, ends[static_cast<std::size_t>(k)].x) << k;
      EXPECT_DOUBLE_EQ(viz(k).pos_y, ends[static_cast<std::size_t>(k)].y) << k;
    }
  }
}

// Crowded scenes reached as a researcher reaches them: instances made from the add menu where
// their own menu opens, copies from the menu until the view is full, "Line up" with the menu
// engaged, the strip shown. No instance is put on the engaged instance's menu, the notices or the
// strip, nor above the global buttons' bar; no two overlap unless the status line said the scene
// is full. (A new instance lay under its own menu; the full scene's fallback ignored the menu and
// the notices; "Line up" put the last instances under the menu.)
TEST_F(SceneMenuTest, InCrowdedScenesNoInstanceCoversTheMenuTheNoticesTheStripOrAnotherInstance) {
  struct Case {
    const char* what;
    bool strip;
    int type;
    ScenePt at;  // where the add menu is opened
    int copies;
    bool line_up, full;  // full: the copies fill the view (the status line says so)
  };
  const Case cases[] = {
      {"an XYZ plot made where its menu opens", false, 2, {2.6, 0.3}, 0, false, false},
      {"a dead-reckoning track made where its menu opens", false, 11, {2.5, -0.8}, 0, false, false},
      {"an X-Y plot made where its menu opens, the strip shown", true, 1, {2.4, -0.9}, 0, false, false},
      {"a rose and two copies, lined up", false, 7, {0.0, 0.0}, 2, true, false},
      {"a ball and a copy with the strip shown, lined up", true, 3, {-1.0, 0.0}, 1, true, false},
      {"an XYZ plot copied until the view is full", false, 2, {0.0, 0.0}, 14, false, true},
      {"a rose copied until the view is full, the strip shown", true, 7, {0.0, 0.5}, 14, false, true},
      {"a rose copied until the view is full, lined up", false, 7, {0.0, 0.5}, 14, true, true},
  };
  const double half_w = 1.5 * kW / kH;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.strip) {
      const auto buttons = global_button_rows(global_button_inputs(app->render.scene, app->render.strip, app->render.full_opengl,
                                                                   app->builders.which_3d_show_2d_trace),
                                              global_button_origin(kW, kH));
      SceneFixture::click(at(buttons[10].centre, kMouseLeft));  // "Toggle 2D graphs"
      ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
    }
    const auto said_full = [&] {
      return std::find(dialogs.status_lines.begin(), dialogs.status_lines.end(), kSceneFull) != dialogs.status_lines.end();
    };
    // The newest instance lies inside the view, on no fixed part of the scene, and on no other
    // instance while the scene has room.
    const auto placed_well = [&](int k) {
      const Rect r = instance_area(viz(k));
      EXPECT_GE(r.x0, -half_w - 1e-9) << k;
      EXPECT_LE(r.x1, half_w + 1e-9) << k;
      EXPECT_GE(r.y0, -1.5 - 1e-9) << k;
      EXPECT_LE(r.y1, 1.5 - kGlobalBarDepth + 1e-9) << k;
      for (const Rect& f : scene_furniture_areas(*app, kW, kH))
        EXPECT_FALSE(rects_meet(r, f)) << "instance " << k << " on " << f.x0 << ", " << f.y0 << " - " << f.x1 << ", " << f.y1;
      if (!said_full()) {
        for (int j = 0; j < app->vis3d.myVizCreated; ++j) {
          if (j == k) continue;
          EXPECT_FALSE(rects_meet(r, instance_area(viz(j)))) << "instance " << k << " on instance " << j;
        }
      }
    };
    const int made = make_from_add_menu(c.type, c.at);
    ASSERT_EQ(made, 0);
    Visualisation grown = viz(made);
    ASSERT_NEAR(grown.scale, grow_scales().back(), 1e-6);  // fully grown
    placed_well(made);
    for (int i = 0; i < c.copies; ++i) {
      click_menu_row("Copy instance");
      ASSERT_EQ(app->vis3d.myVizCreated, i + 2);
      placed_well(i + 1);
    }
    EXPECT_EQ(said_full(), c.full);
    if (c.line_up) {
      dialogs.status_lines.clear();  // the line-up alone
      click_menu_row("Line up");
      for (int k = 0; k < app->vis3d.myVizCreated; ++k) placed_well(k);
    }
    if (c.line_up) {
      EXPECT_FALSE(said_full());  // the line-up's small instances always find room
      // A scene said full before: the line-up made room, so the line no longer says so.
      if (c.full) {
        EXPECT_EQ(dialogs.status_lines, std::vector<std::string>{""});
      }
    }
  }
}

// "The 3-D scene is full" was said at the second instance with room beside the first (the place
// was sought for a larger instance than the one grown), and stayed on the status line for the
// session. A table of scenes made from the add menu and the menu's rows: the line says the scene
// is full exactly after a placing that found no clear place, and is cleared by the next placing
// that finds one.
TEST_F(SceneMenuTest, TheSceneIsSaidFullOnlyWhileItIsAndTheLineIsClearedOnceRoomIsFound) {
  struct Step {
    const char* what;
    int type;      // made from the add menu opened at `at`; 0: the menu row `row` clicked
    ScenePt at;
    const char* row;
    bool full;     // the status line says the scene is full after the step
  };
  const Step steps[] = {
      {"an X-Y plot at the left", 1, {-1.5, 0.0}, nullptr, false},
      {"an XYZ plot beside it, room left between it and its menu", 2, {0.0, 0.3}, nullptr, false},
      {"a copy: no clear place left", 0, {}, "Copy instance", true},
      {"another copy", 0, {}, "Copy instance", true},
      {"lined up: room made", 0, {}, "Line up", false},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    const int before = app->vis3d.myVizCreated;
    if (st.type != 0) {
      make_from_add_menu(st.type, st.at);
      ASSERT_EQ(app->vis3d.myVizCreated, before + 1);
    } else {
      click_menu_row(st.row);
    }
    const bool says_full = !dialogs.status_lines.empty() && dialogs.status_lines.back() == kSceneFull;
    EXPECT_EQ(says_full, st.full);
    if (!st.full) {
      // Nothing overlaps while the line does not say the scene is full.
      for (int i = 0; i < app->vis3d.myVizCreated; ++i)
        for (int j = 0; j < i; ++j) EXPECT_FALSE(rects_meet(instance_area(viz(i)), instance_area(viz(j)))) << i << " on " << j;
    }
  }
}

// Regression: a copy was put a third of its size beside its source, so the two overlapped.
TEST_F(SceneMenuTest, ACopyFromTheMenuIsPlacedWhereNoOtherInstanceIsDrawn) {
  ASSERT_TRUE(create_at(2, 100, 250));  // at the left: room for one copy between it and the menu
  const double half_w = 1.5 * kW / kH;
  {
    const int n = app->vis3d.myVizCreated;
    click(row("Copy instance"));
    ASSERT_EQ(app->vis3d.myVizCreated, n + 1);
    // Its drawn area meets no other's, nor the engaged menu, the notices or the strip, inside the
    // view below the global buttons' bar.
    const Rect copy = instance_area(viz(n));
    for (int k = 0; k < n; ++k) EXPECT_FALSE(rects_meet(copy, instance_area(viz(k)))) << "copy " << n << " on instance " << k;
    for (const Rect& r : scene_furniture_areas(*app, kW, kH)) EXPECT_FALSE(rects_meet(copy, r));
    EXPECT_GE(copy.x0, -half_w - 1e-9);
    EXPECT_LE(copy.x1, half_w + 1e-9);
    EXPECT_GE(copy.y0, -1.5 - 1e-9);
    EXPECT_LE(copy.y1, 1.5 - kGlobalBarDepth + 1e-9);
  }
  // With no room left the next copies still lie beside their source, not on it.
  for (int n = 3; n <= 4; ++n) {
    click(row("Copy instance"));
    ASSERT_EQ(app->vis3d.myVizCreated, n);
    EXPECT_GT(std::hypot(viz(n - 1).pos_x - viz(0).pos_x, viz(n - 1).pos_y - viz(0).pos_y), 0.2);
  }
}

TEST_F(SceneMenuTest, NoSecondParallelCoordinatesOrCascadeInstanceByCreationOrCopy) {
  for (const int type : {kParallelCoordinatesType, kBehaviouralCascadeType}) {
    app->vis3d.myVizCreated = 0;
    ASSERT_TRUE(create(type));
    EXPECT_FALSE(create(type)) << type;
    EXPECT_FALSE(which_3d_copy_instance(*app, 0)) << type;
    EXPECT_EQ(app->vis3d.myVizCreated, 1) << type;
  }
}

TEST_F(SceneMenuTest, TheMouseUpRebuildsTheChangedInstanceThroughItsBuilderAndTheDayBuilderInDayMode) {
  std::vector<std::string> calls;
  for (const char* name : {"opengl_1d2d3d_dotplot_arrays_new_vis", "opengl_1d2d3d_dotplot_arrays_new_vis_quillan"})
    app->builders.builder_table[name] = [&calls, name](App&, int k) {
      calls.push_back(std::string(name) + " " + std::to_string(k));
    };
  ASSERT_TRUE(create(1));
  ASSERT_TRUE(create(2));
  const MenuRow glyph = row("Glyph"), quads = row("Subtract smoothed acc");
  SceneMouse m = inside(quads, kMouseLeft);
  panel1_MouseDown(*app, m);
  EXPECT_TRUE(calls.empty());  // nothing is built while the button is down
  panel1_MouseUp(*app, m);
  EXPECT_EQ(calls, std::vector<std::string>{"opengl_1d2d3d_dotplot_arrays_new_vis 1"});
  click(glyph);  // a general display option needs no build
  EXPECT_EQ(calls.size(), 1u);
  app->io.quillan = true;
  click(quads);
  EXPECT_EQ(calls.back(), "opengl_1d2d3d_dotplot_arrays_new_vis_quillan 1");
}

TEST_F(SceneMenuTest, ExportsAreAskedForOnMouseDownAndACtrlClickOnTheHullAsksForItsExport) {
  ASSERT_TRUE(create(4));
  const MenuRow hull = row("Convex hull");
  const bool shown = viz(0).hull_and_levels;
  SceneMouse ctrl_click = inside(hull, kMouseLeft);
  ctrl_click.ctrl = true;
  panel1_MouseDown(*app, ctrl_click);
  EXPECT_EQ(raised(), std::vector<std::string>{"which_3d_1d2d_find_convex_hull_ready_export_go"});
  panel1_MouseUp(*app, ctrl_click);
  EXPECT_TRUE(raised().empty());  // the release ran it
  EXPECT_EQ(viz(0).hull_and_levels, shown);
  lower_requests();
  panel1_MouseDown(*app, inside(row("Export histogram"), kMouseLeft));
  EXPECT_EQ(raised(), std::vector<std::string>{"which_3d_1d2d_hist_export_ready_go"});
}

TEST_F(SceneMenuTest, TheLimitsRowsOpenTheirPanelOnTheSceneWhoseValueBoxesOpenTheKeypad) {
  struct Case {
    int type;
    const char* caption;
    bool SceneFrameState::* open;
    bool SceneFrameState::* keypad;
    ScenePanel panel;
    double SceneFrameState::* x;
    double SceneFrameState::* y;
  };
  using S = SceneFrameState;
  for (const Case& c : {Case{2, "Axes limits", &S::which_3d_view_2d3d_limits, &S::which_3d_set_2d3d_limits,
                             ScenePanel::Limits2d3d, &S::which_3d_2d3d_limits_panel_x, &S::which_3d_2d3d_limits_panel_y},
                        Case{4, "Set X-Y range", &S::which_3d_view_1d2d_hist_limits, &S::which_3d_set_1d2d_hist_limits,
                             ScenePanel::Hist1d2d, &S::which_3d_1d2d_hist_limits_panel_x,
                             &S::which_3d_1d2d_hist_limits_panel_y},
                        // The ball's height: its user limits are the panel's "Set Height range".
                        Case{3, "Height mode: ", &S::which_3d_view_2d3d_limits, &S::which_3d_set_2d3d_limits,
                             ScenePanel::Limits2d3d, &S::which_3d_2d3d_limits_panel_x,
                             &S::which_3d_2d3d_limits_panel_y}}) {
    SCOPED_TRACE(c.caption);
    ASSERT_TRUE(create(c.type));  // engaged
    SceneFrameState& s = app->render.scene;
    if (c.type == 3) {
      EXPECT_EQ(row(c.caption).text, "Height mode: Floating limits");
    }
    click(row(c.caption));
    ASSERT_TRUE(s.*c.open);
    if (c.type == 3) {
      EXPECT_EQ(row(c.caption).text, "Height mode: User limits");
    }
    const ScenePt origin{s.*c.x, s.*c.y};
    // A value box of the open panel opens its keypad; every box is on the scene, left of the menu.
    const LimitsPanel panel = limits_panel(c.panel, origin, viz(app->vis3d.which_3d_engaged - 1), {});
    double menu_left = 10;
    for (const MenuRow& r : rows()) menu_left = std::min(menu_left, r.box.bounds().x0);
    for (const LimitsRow& r : panel.rows) {
      if (r.left_box == 0) continue;
      const Rect left = limits_value_box(panel, r, false).bounds(), right = limits_value_box(panel, r, true).bounds();
      EXPECT_GT(left.x0, -1.5 * kW / kH) << r.label;
      EXPECT_LT(right.x1, menu_left) << r.label;
      EXPECT_GT(left.y0, -1.5) << r.label;
      EXPECT_LT(left.y1, 1.5) << r.label;
    }
    // So are the keys of its keypad.
    const ScenePt keypad = keypad_centre(c.panel, origin);
    for (int k = 0; k < kKeypadKeys; ++k) EXPECT_LT(keypad_key_box(keypad, k).bounds().x1, menu_left) << k;
    const LimitsRow* editable = nullptr;
    for (const LimitsRow& r : panel.rows)
      if (r.left_box > 0 && editable == nullptr) editable = &r;
    ASSERT_NE(editable, nullptr);
    const RoundedBox box = limits_value_box(panel, *editable, false);
    SceneMouse m;
    m.x = static_cast<int>(std::lround(box.cx * kH / 3.0 + kW / 2.0));
    m.y = static_cast<int>(std::lround(kH / 2.0 - box.cy * kH / 3.0));
    m.buttons = kMouseLeft;
    panel1_MouseDown(*app, m);
    panel1_MouseUp(*app, m);
    EXPECT_TRUE(s.*c.keypad);
    s.*c.keypad = false;
    // The row again closes the panel.
    click(row(c.caption));
    EXPECT_FALSE(s.*c.open);
  }
}

// A distant-loop store of `loops` loops over the first nodes, with per-node statistics.
void fill_loops(Visualisation& v, int loops, int stored) {
  v.loops_total = loops;
  v.loop_sphere_count = 7;
  v.loop_node.clear();
  v.loop_x.clear(), v.loop_y.clear(), v.loop_z.clear(), v.loop_vedba.clear(), v.loop_vesba.clear();
  for (int j = 0; j < stored; ++j) {
    v.loop_node.push_back(j % 7);
    v.loop_x.push_back(0.01f * j), v.loop_y.push_back(0.02f * j), v.loop_z.push_back(0.03f * j);
    v.loop_vedba.push_back(0.1f + j), v.loop_vesba.push_back(0.2f + j);
  }
  for (std::size_t n = 0; n < kKmeansNodes; ++n) {
    const float f = static_cast<float>(n);
    v.loop_node_count[n] = static_cast<std::int32_t>(n) + 1;
    v.loop_mean_x[n] = f, v.loop_mean_y[n] = f + 1, v.loop_mean_z[n] = f + 2;
    v.loop_dist_var[n] = f + 3, v.loop_dist_sd[n] = f + 4;
    v.loop_mean_vedba[n] = f + 5, v.loop_mean_vesba[n] = f + 6;
    v.loop_vedba_var[n] = f + 7, v.loop_vedba_sd[n] = f + 8, v.loop_vesba_var[n] = f + 9, v.loop_vesba_sd[n] = f + 10;
  }
}

TEST_F(SceneMenuTest, SwitchingOnStoreOrbitsAsReferencesCopiesTheLoopStoreWhole) {
  ASSERT_TRUE(create(2));
  Visualisation& v = viz(0);
  fill_loops(v, 60, 60);  // more loops than nodes: every node's statistics are copied, not loop-many
  click(row("Store orbits as references"));
  ASSERT_TRUE(v.loops_as_references);
  EXPECT_EQ(v.ref_loops_total, 60);
  EXPECT_EQ(v.ref_loop_sphere_count, 7);
  EXPECT_EQ(v.ref_loop_node, v.loop_node);
  EXPECT_EQ(v.ref_loop_x, v.loop_x);
  EXPECT_EQ(v.ref_loop_y, v.loop_y);
  EXPECT_EQ(v.ref_loop_z, v.loop_z);
  EXPECT_EQ(v.ref_loop_vedba, v.loop_vedba);
  EXPECT_EQ(v.ref_loop_vesba, v.loop_vesba);
  EXPECT_EQ(v.ref_loop_node_count, v.loop_node_count);
  EXPECT_EQ(v.ref_loop_mean_x, v.loop_mean_x);
  EXPECT_EQ(v.ref_loop_mean_y, v.loop_mean_y);
  EXPECT_EQ(v.ref_loop_mean_z, v.loop_mean_z);
  EXPECT_EQ(v.ref_loop_dist_var, v.loop_dist_var);
  EXPECT_EQ(v.ref_loop_dist_sd, v.loop_dist_sd);
  EXPECT_EQ(v.ref_loop_mean_vedba, v.loop_mean_vedba);
  EXPECT_EQ(v.ref_loop_mean_vesba, v.loop_mean_vesba);
  EXPECT_EQ(v.ref_loop_vedba_var, v.loop_vedba_var);
  EXPECT_EQ(v.ref_loop_vedba_sd, v.loop_vedba_sd);
  EXPECT_EQ(v.ref_loop_vesba_var, v.loop_vesba_var);
  EXPECT_EQ(v.ref_loop_vesba_sd, v.loop_vesba_sd);
  // Switching off keeps the references; new loops do not reach them.
  fill_loops(v, 3, 3);
  click(row("Store orbits as references"));
  EXPECT_FALSE(v.loops_as_references);
  EXPECT_EQ(v.ref_loops_total, 60);
}

TEST_F(SceneMenuTest, AReferenceCopyOfACountBeyondTheStoredLoopsStaysWithinTheStore) {
  ASSERT_TRUE(create(2));
  Visualisation& v = viz(0);
  fill_loops(v, 500, 40);  // a count the per-loop lists do not hold
  v.loop_sphere_count = 80;  // and a sphere count beyond the nodes
  click(row("Store orbits as references"));
  EXPECT_EQ(v.ref_loops_total, 40);
  EXPECT_EQ(v.ref_loop_x.size(), 40u);
  EXPECT_EQ(v.ref_loop_sphere_count, static_cast<std::int32_t>(kKmeansNodes));
}

// Regression: the colour-map rows stepped 0-49 while only the built-in and stored maps exist, so the
// points of an instance on an empty (all black) map vanished.
TEST_F(SceneMenuTest, TheColourMapRowStepsOnlyThroughTheMapsThatExistAndReachesAStoredOne) {
  colourmap_generate_main_array(*app);
  ASSERT_TRUE(create(2));
  const int maps = colourmaps_in_bank(*app);
  ASSERT_GE(maps, kBuiltInColourmaps);
  for (int i = 0; i < maps + 3; ++i) click(row("Colour map"));
  EXPECT_EQ(viz(0).colourmap_index, maps - 1);
  wheel(row("Colour map"), -(maps + 3));
  EXPECT_EQ(viz(0).colourmap_index, 0);
  // Every map the row reaches holds colours.
  for (int k = 0; k < maps; ++k) {
    double sum = 0;
    for (int e = 0; e < kColourmapValues; ++e)
      sum += app->vis3d.colourmap_bank_array[static_cast<std::size_t>(k * kColourmapValues + e)];
    EXPECT_GT(sum, 0) << "map " << k;
  }
  // A map stored from the designer is the next one the row reaches, and the last.
  app->vis3d.opengl_colourmap_maps_tb.set_text("Seal");
  app->vis3d.opengl_colourmap_add_new.click();
  ASSERT_EQ(colourmaps_in_bank(*app), maps + 1);
  wheel(row("Colour map"), maps + 5);
  EXPECT_EQ(viz(0).colourmap_index, maps);
  EXPECT_EQ(row("Colour map").text, "Colour map: " + std::to_string(maps));
}

// Regression: a limits panel stayed open when another instance was engaged, made, released or
// deleted, showing and editing the other instance's limits ("Extremes +-0.5" on a new histogram).
TEST_F(SceneMenuTest, TheLimitsPanelsCloseWhenTheirInstanceIsNoLongerTheEngagedOne) {
  SceneFrameState& s = app->render.scene;
  ASSERT_TRUE(create_at(2, 200, 250));
  click(row("Axes limits"));
  ASSERT_TRUE(s.which_3d_view_2d3d_limits);
  // A new histogram made from the add menu, on the background at the right.
  SceneFixture::click(px(480, 450, kMouseRight));
  ASSERT_TRUE(app->vis3d.scene.which_3d_main_menu);
  EXPECT_FALSE(s.which_3d_view_2d3d_limits) << "released by the right click";
  const ScenePt centre = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                              app->vis3d.scene.which_3d_main_menu_y, kW, kH);
  const RoundedBox line = main_menu_line_box(centre, 4);
  SceneFixture::click(at({line.cx, line.cy}, kMouseLeft));
  ASSERT_EQ(app->vis3d.myVizCreated, 2);
  ASSERT_EQ(viz(1).type, 4);
  EXPECT_FALSE(s.which_3d_view_2d3d_limits);
  click(row("Set X-Y range"));
  ASSERT_TRUE(s.which_3d_view_1d2d_hist_limits);
  // Engaging the XYZ plot by a click on it closes the histogram's panel.
  SceneFixture::click(px(viz(0).screen_x, viz(0).screen_y, kMouseLeft));
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  EXPECT_FALSE(s.which_3d_view_1d2d_hist_limits);
  // Its own panel (its user limits stayed on: the row turns them off, then on and opens it)
  // closes when it is deleted.
  click(row("Axes limits"));
  EXPECT_FALSE(s.which_3d_view_2d3d_limits);
  click(row("Axes limits"));
  ASSERT_TRUE(s.which_3d_view_2d3d_limits);
  click(row("Delete"));
  EXPECT_EQ(viz(0).type, 0);
  EXPECT_FALSE(s.which_3d_view_2d3d_limits);
}

// "Export histogram" writes a 2-D histogram's grid: while the histogram is 1-D ("Y axis: Off") the
// row is dimmed, says where the counts go, and a click asks for nothing.
TEST_F(SceneMenuTest, ExportHistogramIsDimmedWhileTheHistogramIsOneDimensional) {
  ASSERT_TRUE(create(4));
  EXPECT_TRUE(row("Export histogram").no_effect.empty());
  click(row("Y axis"));
  ASSERT_FALSE(viz(0).y_axis_enabled);
  const MenuRow r = row("Export histogram");
  EXPECT_EQ(no_effect_help(r.no_effect), "No effect yet: a 1-D histogram is written by \"Export 1D graph\"");
  lower_requests();
  panel1_MouseDown(*app, inside(r, kMouseLeft));
  EXPECT_TRUE(raised().empty());
  panel1_MouseUp(*app, inside(r, kMouseLeft));
}

}  // namespace
}  // namespace trevant::scene_menu_actions_test
