// No row of an instance menu is silently dead: a left click on every row of every type's menu
// either changes what the user can see or have beyond the menu's own captions (the view, the
// instances, a question, an open panel, a request, a rebuild, an exported file, or a pixel of the
// scene drawn with the menu blacked out) with one frame requested by each handler, or the row is
// drawn dimmed as having no effect yet and a click on it changes nothing (or is in the short list
// other work still owes). Then the general rows without a range of their own: delete, jump to
// data, rename on the scene's keyboard and the move sub-button's drag.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <chrono>
#include <thread>
#include <string_view>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "app/channels.h"
#include "app/mainloop_state.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "app/render_state.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_info_gl.h"
#include "render/frame/scene_panels.h"
#include "render/frame/widgets.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_gl_fixture.h"
#include "scene_input/scene_menu_actions.h"
#include "support/egl_context.h"
#include "support/skip_or_fail.h"
#include "app/display_state.h"
#include "traces/display/view_range.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_menu_rows_test {
namespace {

using F = InstanceMenuFlags;
constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

// Rows other engineers' work still owes an effect, listed as they are today with their reason.
// Every other row either acts or is marked in its table as having no effect yet (drawn dimmed,
// its help line saying why, a click changing nothing).
struct InertRow {
  MenuFlag hover;
  const char* reason;
  int type = 0;  // only for this type; 0 for every type
};
const InertRow kInertRows[] = {
    {&F::which_3d_node_to_node_persistence_scale, "node-to-node paths are not drawn yet"},
    {&F::which_3d_node_to_node_extend_scale, "node-to-node paths are not drawn yet"},
    {&F::which_3d_node_to_node_disc_thickness, "node-to-node paths are not drawn yet"},
    {&F::which_3d_node_to_node_tabulate, "the paths' grouping is written to the console by every build"},
    {&F::which_3d_1d2d_hist_clear_bins_ready, "it drops the bins picked with Ctrl + click; a new histogram has none", 4},
};

// Rows whose setting shows only later or elsewhere than in this one still instance without data:
// for these the click must change the record (its state in the row's text), with the reason.
struct LaterRow {
  std::string_view caption;
  const char* reason;
  int type = 0;  // only for this type; 0 for every type
};
constexpr const char* kNeedsData = "it changes how the instance's data are drawn, and this instance has none";
const LaterRow kLaterRows[] = {
    {"Mouse sensitivity", "scales the wheel's and the drag's steps over the instance"},
    {"Tracking", "whether the instance follows the trace view when the view moves"},
    {"Link", "shares the axes limits with the other linked instances; the scene has one here"},
    {"White line position", "marks the point at the white line, which an instance without data lacks"},
    {"Glyph", "draws a ring at the track's white-line point, and there is no track", 11},
    {"Label", "the name tag, drawn while the instance is not engaged"},
    {"Store orbits as references", "copies the distant loops, which an instance without data lacks"},
    {"Push cluster", "the cluster the cascade takes on its next run"},
    {"Island", "the island \"Select island\" takes; a histogram without data has none", 4},
    {"Selection tag", "the marked-event value \"Select island\" and \"Tag islands\" write", 4},
    {"Spike intensity blocks", kNeedsData, 5},
    {"Animal", kNeedsData, 10},
    {"Auto rotate", "the dead-reckoning track turns by its own view angles, and there is no track", 11},
    {"Auto wobble", "the dead-reckoning track turns by its own view angles, and there is no track", 11},
    {"Colour bar", "drawn beside the dead-reckoning track, and there is no track", 11},
    {"Hide", "hides the dead-reckoning track, and there is no track", 11},
    {"All orientations", "chooses the orientations the wheel steps through", 13},
    {"Surge", "the axis the next applied orientation takes", 13},
    {"Sway", "the axis the next applied orientation takes", 13},
    {"Heave", "the axis the next applied orientation takes", 13},
    {"Axis", kNeedsData, 15},
    {"Keep every", kNeedsData, 15},
    {"Spacing", kNeedsData, 15},
    {"Opacity", kNeedsData, 16},
};
const LaterRow* later(const MenuRow& r, int type) {
  for (const LaterRow& l : kLaterRows)
    if (r.text.starts_with(l.caption) && (l.type == 0 || l.type == type)) return &l;
  return nullptr;
}

const InertRow* inert(const MenuRow& r, int type) {
  for (const InertRow& i : kInertRows)
    if (r.table_entry != nullptr && r.table_entry->hover == i.hover && (i.type == 0 || i.type == type)) return &i;
  return nullptr;
}

bool no_effect(const MenuRow& r) { return !r.no_effect.empty(); }

class SceneMenuRowsTest : public test::SceneGlFixture {
 protected:
  void SetUp() override {
    SceneGlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    show_scene();
    app->store.target_events = 10000;
    app->op_trace.debug_capture_fn.set_checked(true);
    // Every build through the table is counted (and still runs).
    for (auto& [name, fn] : app->builders.builder_table) {
      auto inner = fn;
      fn = [this, inner](App& a, int k) {
        ++builds;
        if (inner) inner(a, k);
      };
    }
  }
  bool create(int type, int x = 300, int y = 250) { return create_at(type, x, y); }
  std::vector<MenuRow> rows() { return engaged_menu_rows(*app, scene_half_width(kW, kH)); }
  // The text of the row at r's place now.
  std::string row_text(const MenuRow& r) {
    for (const MenuRow& n : rows())
      if (n.section == r.section && n.entry == r.entry && !n.header) return n.text;
    return {};
  }
  static SceneMouse inside(const MenuRow& r, unsigned buttons) {
    return at({r.box.cx - 0.6 * r.box.corner_x, r.box.cy + 0.01}, buttons);
  }
  MenuRow row(std::string_view caption) {
    for (const MenuRow& r : rows())
      if (!r.header && r.text.starts_with(caption)) return r;
    ADD_FAILURE() << "no row " << caption;
    return {};
  }
  // What a click can change that the user sees or has, the menu's own captions and state
  // buttons aside (a changed setting shows in them but acts only where something reads it).
  std::string digest() {
    std::string d;
    const VisModelState& vm = app->vis3d;
    d += std::to_string(vm.myVizCreated) + " " + std::to_string(vm.which_3d_engaged) + "|";
    for (int k = 0; k < vm.myVizCreated; ++k) {
      const Visualisation& v = vm.myViz[static_cast<std::size_t>(k)];
      d += std::to_string(v.type) + v.name + std::to_string(v.pos_x) + std::to_string(v.pos_y) +
           std::to_string(v.scale) + std::to_string(v.limits_2d3d[8]) + "|";
      for (const float e : v.rotation_matrix) d += std::to_string(e) + ",";
      for (const float e : v.rotation_angles) d += std::to_string(e) + ",";
    }
    const SceneFrameState& s = app->render.scene;
    d += std::to_string(app->mainloop.Left_extreme_value) + " " + std::to_string(app->mainloop.Right_extreme_value);
    d += " " + std::to_string(dialogs.shown.size()) + " ";  // a message or question to the user
    d += std::to_string(s.which_3d_view_2d3d_limits) + std::to_string(s.which_3d_view_1d2d_hist_limits) +
         std::to_string(s.which_3d_name_instance_keyboard_selected) + std::to_string(s.mouse_down_selected);
    return d;
  }
  // Exports and imports run since the trace held `from` lines.
  int exports_since(std::size_t from) {
    const auto& lines = app->op_trace.captured();  // newest first
    int n = 0;
    for (std::size_t i = 0; i + from < lines.size(); ++i)
      if (lines[i].find("export") != std::string::npos || lines[i].find("import") != std::string::npos) ++n;
    return n;
  }
  // Back to one engaged instance of `type` with its menu, as before the click.
  void settle(int type) {
    app->render.scene.which_3d_name_instance_keyboard_selected = false;
    app->render.scene.mouse_down_selected = false;
    app->render.scene.which_3d_view_2d3d_limits = app->render.scene.which_3d_view_1d2d_hist_limits = false;
    if (app->vis3d.myVizCreated != 1 || viz(0).type != type || app->vis3d.which_3d_engaged != 1) {
      app->vis3d.myVizCreated = 0;
      ASSERT_TRUE(create(type));
    }
    reset_slider_bars(*app);
    // Turned, and frozen on events the view does not show, so that a reset or a jump shows.
    viz(0).rotation_matrix[1] = 0.5f;
    viz(0).tracking = false;
    viz(0).auto_rotate = viz(0).auto_wobble = false;  // still, so that nothing moves by itself
    viz(0).hidden = false;  // shown, so that what a row changes is drawn
    // At rest: the main loop's passes with the mouse still end any morph before the click.
    for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
    viz(0).start_event = 100;
    viz(0).stop_event = 200;
  }
  // The drawn scene with the menu's rows and the help lines under the global buttons blacked
  // out: what a row changes beyond its own caption and state button.
  cv::Mat scene_without_menu() {
    request_3d_frame(*app);  // drawn from the record as it is now
    capture_3d_actual_function(*app);
    if (!app->render.ptr22 || app->render.ptr22->empty()) return {};
    cv::Mat img = app->render.ptr22->clone();
    const auto pixel = [](double x, double y) {
      return cv::Point(static_cast<int>(std::lround(x * kH / 3.0 + kW / 2.0)),
                       static_cast<int>(std::lround(kH / 2.0 - y * kH / 3.0)));
    };
    for (const MenuRow& r : rows()) {
      const Rect b = r.box.bounds();
      cv::rectangle(img, pixel(b.x0 - 0.01, b.y1 + 0.01), pixel(b.x1 + 0.03, b.y0 - 0.01), cv::Scalar(0, 0, 0),
                    cv::FILLED);
    }
    cv::rectangle(img, cv::Point(0, 0), cv::Point(kW - 1, pixel(0, 1.5 - 0.3).y), cv::Scalar(0, 0, 0), cv::FILLED);
    return img;
  }
  // The scene as the click left it differs from the scene with the instance's record as it was
  // before the click (the menu blacked out in both).
  bool drawn_differently(const Visualisation& before) {
    if (app->vis3d.myVizCreated < 1) return false;
    const cv::Mat now = scene_without_menu();
    Visualisation after = viz(0);
    viz(0) = before;
    const cv::Mat then = scene_without_menu();
    viz(0) = std::move(after);
    return differs(now, then);
  }
  static bool differs(const cv::Mat& a, const cv::Mat& b) {
    if (a.empty() || b.empty() || a.size() != b.size()) return false;
    cv::Mat d;
    cv::absdiff(a, b, d);
    return cv::countNonZero(d.reshape(1)) > 0;
  }
  // A loaded split of 300 events whose channels are sines, the view on all of them.
  void small_split_with_data() {
    constexpr std::int64_t kEvents = 300;
    zeroed_split(kEvents, 0, kEvents - 1);
    for (std::int64_t i = 0; i < kEvents; ++i)
      for (int c = 0; c < CH_MARKED_EVENTS; ++c)
        app->store.at(c, i) = static_cast<std::int32_t>(std::lround(4096 * std::sin(0.05 * static_cast<double>(i) + c)));
  }
  int builds = 0;
};

TEST_F(SceneMenuRowsTest, EveryRowOfEveryTypesMenuActsWithOneFramePerHandlerOrIsListedInertWithItsReason) {
  int acting = 0, listed = 0;
  std::map<std::string, int> dead;
  for (int type = 1; type <= kVisualisationTypeCount; ++type) {
    if (!has_instance_menu(type)) continue;
    app->vis3d.myVizCreated = 0;
    ASSERT_TRUE(create(type)) << type;
    const std::size_t count = rows().size();
    for (std::size_t i = 0; i < count; ++i) {
      settle(type);
      const MenuRow r = rows()[i];
      if (r.header) continue;
      const std::string what = "type " + std::to_string(type) + " row \"" + r.text + "\"";
      const SceneMouse m = inside(r, kMouseLeft);
      const std::string before = digest();
      const std::size_t traced = app->op_trace.captured().size();
      const Visualisation kept = viz(0);  // the record before the click, to draw the scene as it was
      builds = 0;
      const int frames = app->render.frames_drawn;
      panel1_MouseDown(*app, m);
      const int press_frames = app->render.frames_drawn - frames;
      const std::string pressed = digest();
      // An export or import is asked for by the press and run (and cleared) by the release.
      const MenuAction a = r.table_entry ? menu_action(*r.table_entry, r.section) : MenuAction{};
      const bool requested = a.request != nullptr && app->builders.*a.request;
      panel1_MouseUp(*app, m);
      // One pass of the main loop: what turns or rocks by itself takes its first step.
      ++app->mainloop.passes;
      advance_auto_motion(*app);
      // Line-up and a new instance's grow draw their steps; after a copy the copy's morph and
      // its source's each draw a step.
      const bool animated = r.text.starts_with("Line up") || r.text.starts_with("Node-to-node view") ||
                            r.text.starts_with("Copy instance");
      bool acted = requested || pressed != before || digest() != before || builds > 0 || exports_since(traced) > 0;
      if (!acted && later(r, type) != nullptr) acted = row_text(r) != r.text;
      if (!acted) acted = drawn_differently(kept);
      if (no_effect(r)) {
        EXPECT_FALSE(acted) << what << " is drawn without effect (" << r.no_effect << ") but acts";
        EXPECT_EQ(press_frames, 1) << what;
        ++listed;
        continue;
      }
      if (const InertRow* i = inert(r, type)) {
        EXPECT_FALSE(acted) << what << " is listed inert (" << i->reason << ") but acts";
        ++listed;
        continue;
      }
      if (!acted) dead[what] = builds;
      if (!animated) {
        EXPECT_EQ(press_frames, 1) << what;
      } else {
        EXPECT_GE(press_frames, 1) << what;
      }
      ++acting;
    }
  }
  for (const auto& [what, n] : dead)
    ADD_FAILURE() << what << " does nothing (rebuilt " << n << " times, no pixel changed) and is not dimmed";
  EXPECT_GT(acting, 150);
  EXPECT_GT(listed, 0);
}

TEST_F(SceneMenuRowsTest, TheComparedSceneIsDrawnAndColourBarOnShowsInIt) {
  ASSERT_TRUE(create(2));
  const cv::Mat before = scene_without_menu();
  ASSERT_FALSE(before.empty());
  click(inside(row("Colour bar"), kMouseLeft));
  ASSERT_TRUE(viz(0).toggle_view_colourmap);
  EXPECT_TRUE(differs(before, scene_without_menu())) << "no colour bar drawn";
}

// The table test counts a rebuild as acting; over a small split with data, the rows that change
// how the data are drawn must change the drawn scene's pixels (a rebuild that drew the same
// picture passed it: "Glyph" on an X-Y-Z plot, now dimmed, changed none).
TEST_F(SceneMenuRowsTest, RowsThatRedrawTheDataChangeItsPixelsOverASmallSplit) {
  small_split_with_data();
  const struct {
    int type;
    std::string_view caption;
  } cases[] = {{1, "Colour map"}, {2, "Colour map"}, {2, "Full colour"}, {7, "Smoothed heading"}};
  for (const auto& c : cases) {
    app->vis3d.myVizCreated = 0;
    make_from_add_menu(c.type, {-1.0, 0.0});
    for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
    const cv::Mat before = scene_without_menu();
    click(inside(row(c.caption), kMouseLeft));
    EXPECT_TRUE(differs(before, scene_without_menu())) << "type " << c.type << " row " << c.caption;
  }
}

TEST_F(SceneMenuRowsTest, DeleteRemovesTheInstanceFromTheSceneAndKeepsTheOthersInTheirSlots) {
  ASSERT_TRUE(create(2));
  ASSERT_TRUE(create(1, 700, 250));
  const std::string first = viz(0).name;
  const SceneMouse m = inside(row("Delete"), kMouseLeft);
  panel1_MouseDown(*app, m);
  panel1_MouseUp(*app, m);
  EXPECT_EQ(app->vis3d.myVizCreated, 2);  // the slot stays
  EXPECT_EQ(viz(1).type, 0);
  EXPECT_FALSE(viz(1).created);
  EXPECT_EQ(app->vis3d.which_3d_engaged, 0);
  EXPECT_TRUE(rows().empty());  // no menu
  EXPECT_EQ(viz(0).type, 2);
  EXPECT_EQ(viz(0).name, first);
  // Nothing is under the mouse where it was: a right click there opens the add menu.
  const SceneMouse there = px(viz(1).screen_x, viz(1).screen_y, kMouseRight);
  panel1_MouseDown(*app, there);
  EXPECT_TRUE(app->vis3d.scene.which_3d_main_menu);
}

TEST_F(SceneMenuRowsTest, JumpToDataShowsTheInstancesEventsInTheTraceView) {
  struct Case {
    std::int32_t start, stop, left, right;  // the instance's range; the view after the jump
  };
  const Case cases[] = {
      {2000, 3000, 2000, 3000},   // inside the split
      {0, 9999, 0, 9999},         // the whole split
      {9000, 20000, 9000, 9999},  // an instance built on a longer split ends at this one's end
      {5000, 5000, 4999, 5000},   // a single event still shows two
  };
  ASSERT_TRUE(create(2));
  reset_slider_bars(*app);
  for (const Case& c : cases) {
    viz(0).tracking = false;  // a frozen instance keeps its range
    viz(0).start_event = c.start;
    viz(0).stop_event = c.stop;
    const SceneMouse m = inside(row("Jump to data"), kMouseLeft);
    panel1_MouseDown(*app, m);
    panel1_MouseUp(*app, m);
    EXPECT_EQ(app->mainloop.Left_extreme_value, c.left) << c.start << "-" << c.stop;
    EXPECT_EQ(app->mainloop.Right_extreme_value, c.right) << c.start << "-" << c.stop;
    EXPECT_EQ(app->display.Left_extreme.value(), c.left);
    EXPECT_EQ(app->display.Right_extreme.value(), c.right);
  }
}

TEST_F(SceneMenuRowsTest, RenameTypesOnTheScenesKeyboardAndEnterGivesTheName) {
  struct Case {
    std::vector<std::string> keys;  // pressed in order; "" a click off the keys
    std::string name;               // the instance's name afterwards ("" unchanged)
  };
  const Case cases[] = {
      {{"S", "E", "A", "L", "Ent"}, "SEAL"},
      {{"D", "I", "V", "E", "Space", "A", "Del", "Del", "Ent"}, "DIVE"},
      {{"Ent"}, ""},                // nothing typed keeps the name
      {{"G", "U", "L", "L", ""}, ""},  // a click off the keys leaves it
      {{"Del", "X", "-", "Ent"}, "X-"},
  };
  ASSERT_TRUE(create(2));
  for (const Case& c : cases) {
    const std::string old = viz(0).name;
    panel1_MouseDown(*app, inside(row("Rename"), kMouseLeft));
    panel1_MouseUp(*app, inside(row("Rename"), kMouseLeft));
    ASSERT_TRUE(app->render.scene.which_3d_name_instance_keyboard_selected);
    for (const std::string& k : c.keys) {
      ScenePt p{2.5, -1.3};  // off the keys
      for (int key = 0; key < kKeyboardColumns * kKeyboardRows; ++key)
        if (!k.empty() && keyboard_key_label(key) == k) {
          const Rect b = keyboard_key(key % kKeyboardColumns, key / kKeyboardColumns);
          p = {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
        }
      panel1_MouseMove(*app, at(p));
      EXPECT_EQ(app->render.scene.which_3d_name_instance_keyboard_key_ready, !k.empty()) << k;
      click(at(p, kMouseLeft));
    }
    EXPECT_FALSE(app->render.scene.which_3d_name_instance_keyboard_selected);
    EXPECT_EQ(viz(0).name, c.name.empty() ? old : c.name);
  }
}

TEST_F(SceneMenuRowsTest, TypedNamesStopAtTheirLengthAndDeleteStopsAtNothing) {
  std::string t;
  for (int i = 0; i < 40; ++i) t = typed_name_after_key(t, "Q");
  EXPECT_EQ(t, std::string(kInstanceNameChars, 'Q'));
  for (int i = 0; i < 40; ++i) t = typed_name_after_key(t, "Del");
  EXPECT_EQ(t, "");
  EXPECT_EQ(typed_name_after_key("A", ""), "A");
}

TEST_F(SceneMenuRowsTest, DraggingFromTheMoveSubButtonMovesTheInstanceWithTheMouseAndTurnsItNot) {
  ASSERT_TRUE(create(2));
  const std::array<float, 16> turned = viz(0).rotation_matrix;
  SceneMouse m = inside(row("Move sub-button"), kMouseLeft);
  panel1_MouseDown(*app, m);
  const ScenePt to{-1.2, -0.9};
  panel1_MouseMove(*app, at(to, kMouseLeft));
  EXPECT_NEAR(viz(0).pos_x, to.x, 0.01);
  EXPECT_NEAR(viz(0).pos_y, to.y, 0.01);
  EXPECT_EQ(viz(0).screen_x, at(to).x);
  EXPECT_EQ(viz(0).rotation_matrix, turned);
  panel1_MouseUp(*app, at(to, kMouseLeft));
  // After the release a move only hovers.
  panel1_MouseMove(*app, at({0.5, 0.5}));
  EXPECT_NEAR(viz(0).pos_x, to.x, 0.01);
  // The rotate sub-button's drag turns it.
  m = inside(row("Rotate sub-button"), kMouseLeft);
  panel1_MouseDown(*app, m);
  panel1_MouseMove(*app, at({0.3, 0.9}, kMouseLeft));
  panel1_MouseUp(*app, at({0.3, 0.9}, kMouseLeft));
  EXPECT_NE(viz(0).rotation_matrix, turned);
  EXPECT_FALSE(app->vis3d.scene.menu.which_3d_selected_reset_ready1_hold);
}


// The pixels of the building sign's colour inside its box in the frame the scene last drew.
int building_sign_pixels(std::string_view sign) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(4 * kW * kH));
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const Rect b = building_sign_box(sign);
  const auto px = [](double x) { return static_cast<int>(std::lround(x * kH / 3.0 + kW / 2.0)); };
  const auto py = [](double y) { return static_cast<int>(std::lround(kH / 2.0 + y * kH / 3.0)); };  // rows bottom up
  int n = 0;
  for (int y = std::max(py(b.y0), 0); y <= std::min(py(b.y1), kH - 1); ++y)
    for (int x = std::max(px(b.x0), 0); x <= std::min(px(b.x1), kW - 1); ++x) {
      const std::uint8_t* p = &rgba[static_cast<std::size_t>(4 * (y * kW + x))];
      n += p[0] > 200 && p[1] > 150 && p[1] < 240 && p[2] < 80;
    }
  return n;
}

// A long build held the window's thread with the scene still and not a word on it: the frame
// drawn at the press on a row that rebuilds the instance names it in a "Building ..." sign, that
// frame is what the window shows while the release's build runs, and the frame after the build
// has no sign.
TEST_F(SceneMenuRowsTest, ARowThatRebuildsShowsTheBuildingSignFromThePressUntilTheBuildHasRun) {
  small_split_with_data();
  const int k = make_from_add_menu(2, {-1.0, 0.0});
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  const std::string sign = building_sign_text(k, viz(k));
  EXPECT_EQ(sign, "Building (1) " + viz(k).name + " ...");
  EXPECT_EQ(building_sign_pixels(sign), 0) << "a sign with no build owed";

  int shown_during_build = -1;
  for (auto& [name, fn] : app->builders.builder_table)
    fn = [&shown_during_build, &sign, inner = fn](App& a, int slot) {
      if (shown_during_build < 0) shown_during_build = building_sign_pixels(sign);
      if (inner) inner(a, slot);
    };
  const MenuRow r = row("Colour map");
  const SceneMouse m = inside(r, kMouseLeft);
  panel1_MouseMove(*app, m);
  const int frames = host.frames;
  panel1_MouseDown(*app, m);
  EXPECT_EQ(host.frames, frames + 1);
  EXPECT_EQ(shown_during_build, -1) << "built at the press";
  EXPECT_EQ(drawn_building_sign(*app), sign);
  EXPECT_GT(building_sign_pixels(sign), 20) << "the press's frame shows no sign";
  panel1_MouseUp(*app, m);
  EXPECT_GT(shown_during_build, 20) << "the build ran without the sign on the screen";
  EXPECT_EQ(host.frames, frames + 2);
  EXPECT_EQ(drawn_building_sign(*app), "");
  EXPECT_EQ(building_sign_pixels(sign), 0) << "the sign outlived the build";

  // The button let go outside the view: the rebuild the press owes runs all the same (it stayed
  // owed, and its sign on the scene, until some later release inside).
  shown_during_build = -1;
  panel1_MouseDown(*app, m);
  panel1_MouseUp(*app, test::SceneFixture::px(kW + 40, kH / 2, kMouseLeft));
  EXPECT_GT(shown_during_build, 20);
  EXPECT_EQ(building_sign_pixels(sign), 0) << "a release outside the view left the sign";
}

// A build that took long is announced before it runs again, also where no press drew the sign
// (the wheel over a row rebuilds at once): a frame with the sign is drawn first.
TEST_F(SceneMenuRowsTest, AfterALongBuildTheWheelsRebuildDrawsTheSignBeforeItRuns) {
  small_split_with_data();
  const int k = make_from_add_menu(2, {-1.0, 0.0});
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  const std::string sign = building_sign_text(k, viz(k));
  int builds_seen = 0, shown = 0;
  for (auto& [name, fn] : app->builders.builder_table)
    fn = [&, inner = fn](App& a, int slot) {
      ++builds_seen;
      shown = building_sign_pixels(sign);
      // Stands for a build over a long card: the next one is announced.
      std::this_thread::sleep_for(std::chrono::milliseconds(550));
      if (inner) inner(a, slot);
    };
  wheel_menu_row("Colour map", 1);
  ASSERT_EQ(builds_seen, 1);
  EXPECT_EQ(shown, 0) << "the first build had no long one before it";
  const int frames = host.frames;
  wheel_menu_row("Colour map", 1);
  ASSERT_EQ(builds_seen, 2);
  EXPECT_GT(shown, 20) << "the build after a long one ran without the sign on the screen";
  EXPECT_EQ(host.frames, frames + 2) << "the sign's frame, then the built one";
  EXPECT_EQ(building_sign_pixels(sign), 0);
}
}  // namespace
}  // namespace trevant::scene_menu_rows_test
