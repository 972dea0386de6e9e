// The scene's mouse handlers on a headless application object: the pixel-to-scene rule, the hover
// flags of every geometry table, the right click that opens the add menu and the line that
// creates an instance there, the arc-ball drag, and the frames each change asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "input/input_state.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "render/frame/scene_places.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_input.h"
#include "scene_input/scene_zoom.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_input_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class SceneInputTest : public test::SceneFixture {
 protected:
  void show(bool instance_system = true) {
    app->vis3d.opengl_new_system_enable = instance_system;
    go_no_go_3d(*app);
    ASSERT_TRUE(app->render.render3d);
    ASSERT_EQ(app->render.opengl_3d_width_val, kW);
  }
  std::vector<std::string> lit_menu_flags() {
    std::vector<std::string> lit;
    for (auto& [name, flag] : app->vis3d.scene.menu.all())  // nothing is held or chosen here
      if (*flag) lit.emplace_back(name);
    return lit;
  }
  int lit_global_buttons() {
    int n = 0;
    for (const GlobalHoverFlag f : global_hover_flags()) n += app->render.scene.*f ? 1 : 0;
    return n;
  }
  // Right click on the background at (x, y), then a click on the add menu's line.
  void create_through_menu(int x, int y, int line) {
    click(px(x, y, kMouseRight));
    ASSERT_TRUE(app->vis3d.scene.which_3d_main_menu);
    const ScenePt centre = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                                app->vis3d.scene.which_3d_main_menu_y, kW, kH);
    const RoundedBox box = main_menu_line_box(centre, line);
    panel1_MouseMove(*app, at({box.cx, box.cy}));
    click(at({box.cx, box.cy}, kMouseLeft));
  }
};

TEST(ScenePixels, CornersAndCentreMapToTheSceneForWideAndTallWindows) {
  struct Case {
    int w, h, px, py;
    double x, y;
  };
  // Worked by hand: x = (px - w/2) / h * 3, y = -(py - h/2) / h * 3, halves in whole pixels.
  const Case cases[] = {
      {1111, 500, 0, 0, -555 * 3.0 / 500, 1.5},
      {1111, 500, 1110, 0, 555 * 3.0 / 500, 1.5},
      {1111, 500, 0, 499, -555 * 3.0 / 500, -249 * 3.0 / 500},
      {1111, 500, 1110, 499, 555 * 3.0 / 500, -249 * 3.0 / 500},
      {1111, 500, 555, 250, 0, 0},
      {500, 1111, 0, 0, -250 * 3.0 / 1111, 555 * 3.0 / 1111},
      {500, 1111, 499, 0, 249 * 3.0 / 1111, 555 * 3.0 / 1111},
      {500, 1111, 0, 1110, -250 * 3.0 / 1111, -555 * 3.0 / 1111},
      {500, 1111, 499, 1110, 249 * 3.0 / 1111, -555 * 3.0 / 1111},
      {500, 1111, 250, 555, 0, 0},
  };
  for (const Case& c : cases) {
    const ScenePt p = frame_pixel_to_scene(c.px, c.py, c.w, c.h);
    EXPECT_NEAR(p.x, c.x, 1e-12) << c.w << "x" << c.h << " at " << c.px << "," << c.py;
    EXPECT_NEAR(p.y, c.y, 1e-12) << c.w << "x" << c.h << " at " << c.px << "," << c.py;
  }
}

TEST_F(SceneInputTest, EachGlobalButtonLightsAloneUnderTheMouseAndGoesOutAway) {
  show();
  const GlobalButtonInputs in =
      global_button_inputs(app->render.scene, app->render.strip, app->render.full_opengl, false);
  const auto rows = global_button_rows(in, global_button_origin(kW, kH));
  const auto flags = global_hover_flags();
  for (const GlobalButtonRow& r : rows) {
    panel1_MouseMove(*app, at(r.centre));
    EXPECT_TRUE(app->render.scene.*flags[static_cast<std::size_t>(r.k)]) << "button " << r.k;
    EXPECT_EQ(lit_global_buttons(), 1) << "button " << r.k;
    // Just beyond its square (half size 0.03) on the far side from the row.
    panel1_MouseMove(*app, at({r.centre.x, r.centre.y - 0.05}));
    EXPECT_EQ(lit_global_buttons(), 0) << "button " << r.k;
  }
}

TEST_F(SceneInputTest, EachRowOfTheEngagedMenuLightsExactlyItsFlagAndNothingOutsideIt) {
  show();
  create_through_menu(300, 250, 2);
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  const std::vector<MenuRow> rows = engaged_menu_rows(*app, scene_half_width(kW, kH));
  int tried = 0;
  for (const MenuRow& r : rows) {
    if (r.header || r.table_entry == nullptr || r.table_entry->hover == nullptr) continue;
    panel1_MouseMove(*app, at({r.box.cx, r.box.cy}));
    const std::vector<std::string> lit = lit_menu_flags();
    ASSERT_EQ(lit.size(), 1u) << r.text;
    EXPECT_TRUE(app->vis3d.scene.menu.*(r.table_entry->hover)) << r.text;
    ++tried;
  }
  EXPECT_GT(tried, 5);
  panel1_MouseMove(*app, px(20, kH - 20));  // the bottom-left corner: no menu there
  EXPECT_TRUE(lit_menu_flags().empty());
}

TEST_F(SceneInputTest, ARightClickOpensTheAddMenuThereAndItsXyzLineCreatesAnEngagedTypeTwoAtThatPoint) {
  show();
  create_through_menu(300, 200, 2);
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  ASSERT_EQ(app->vis3d.myVizCreated, 1);
  EXPECT_EQ(viz(0).type, 2);
  EXPECT_EQ(app->vis3d.which_3d_engaged, 1);
  EXPECT_NEAR(viz(0).screen_x, 300, 1);
  EXPECT_NEAR(viz(0).screen_y, 200, 1);
  EXPECT_TRUE(app->render.scene.opengl_window_enter);  // the one flag the drawn cursor reads
  // A right click over the instance opens its change menu, not the add menu; a second right
  // click closes it. One on the background opens the add menu, a second closes it.
  click(px(300, 200, kMouseRight));
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  EXPECT_TRUE(app->render.scene.which_3d_change_vis_ready_enabled);
  click(px(100, 450, kMouseRight));
  EXPECT_FALSE(app->render.scene.which_3d_change_vis_ready_enabled);
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  click(px(100, 450, kMouseRight));  // bottom left: no instance, button or menu there
  EXPECT_TRUE(app->vis3d.scene.which_3d_main_menu);
  click(px(100, 450, kMouseRight));
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  // The "Removed" line creates nothing.
  create_through_menu(100, 450, 0);
  EXPECT_EQ(app->vis3d.myVizCreated, 1);
}

TEST_F(SceneInputTest, AnAddMenuOpenedNearAnEdgeMovesInSoEveryLineCanBeReached) {
  show();
  const int n = static_cast<int>(main_menu_lines(false).size());
  const double half_w = 1.5 * kW / kH;
  for (const auto& [x, y] : {std::pair{60, 490}, std::pair{1100, 480}, std::pair{5, 5}, std::pair{555, 250}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    click(px(x, y, kMouseRight));
    ASSERT_TRUE(app->vis3d.scene.which_3d_main_menu);
    const ScenePt centre = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                                app->vis3d.scene.which_3d_main_menu_y, kW, kH);
    for (int line = 0; line < n; ++line) {
      const Rect b = main_menu_line_box(centre, line).bounds();
      EXPECT_TRUE(b.x0 >= -half_w && b.x1 <= half_w && b.y0 >= -1.5 && b.y1 <= 1.5) << "line " << line;
    }
    if (x == 555) {  // room enough: it stays at the click
      EXPECT_NEAR(centre.y, frame_pixel_to_scene(x, y, kW, kH).y, 1e-9);
    }
    click(px(x, y, kMouseRight));  // closes it
  }
  // The last line, opened from the bottom edge, creates its type.
  create_through_menu(60, 495, n - 1);
  ASSERT_EQ(app->vis3d.myVizCreated, 1);
  EXPECT_EQ(viz(0).type, main_menu_line_type(false, n - 1));
}

// An XYZ plot made from the top edge grew half above the scene, cut off. Near an edge the new
// instance is moved in just far enough that its drawing at the grown size is whole; with room it
// stays where the menu opened.
TEST_F(SceneInputTest, AnInstanceMadeNearAnEdgeGrowsWhollyInsideTheSceneAndOneWithRoomWhereTheMenuOpened) {
  show();
  const double reach = kInstanceDrawnReach * kGrowEnd;
  const double half_w = 1.5 * kW / kH;
  const double at_menu = std::nan(""), kBelowTheBar = std::numeric_limits<double>::infinity();
  struct Case {
    int x, y;
    double want_x, want_y;  // scene position; NaN: where the menu opened
  };
  const Case cases[] = {
      {420, 3, at_menu, kBelowTheBar},     // the top edge: its tag below the global buttons' bar
      {40, 495, reach - half_w, at_menu},  // the bottom-left corner: the menu moved up, not enough
      {400, 250, at_menu, at_menu},        // room enough
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    TearDown();  // each on an empty scene: a new instance keeps clear of the ones made before
    SetUp();
    show();
    const int before = app->vis3d.myVizCreated;
    create_through_menu(c.x, c.y, 2);
    ASSERT_EQ(app->vis3d.myVizCreated, before + 1);
    const Visualisation& v = viz(before);
    EXPECT_EQ(v.type, 2);
    const InstanceScene& sc = app->vis3d.scene;
    const ScenePt menu = frame_pixel_to_scene(sc.which_3d_main_menu_x, sc.which_3d_main_menu_y, kW, kH);
    if (c.x == 400) {  // it opened at the click
      EXPECT_NEAR(menu.y, frame_pixel_to_scene(c.x, c.y, kW, kH).y, 1e-9);
    }
    EXPECT_NEAR(v.pos_x, std::isnan(c.want_x) ? menu.x : c.want_x, 0.005);  // half a pixel
    double want_y = std::isnan(c.want_y) ? menu.y : c.want_y;
    if (std::isinf(c.want_y)) {  // the top of its tag at the bar's foot
      Visualisation grown = v;
      grown.pos_x = grown.pos_y = 0;
      grown.scale = grow_scales().back();  // the size its growth ends at
      want_y = 1.5 - kGlobalBarDepth - name_tag_rect(before, grown, name_tag_centre(grown)).y1;
    }
    EXPECT_NEAR(v.pos_y, want_y, 0.005);
    const double drawn = kInstanceDrawnReach * v.scale;
    EXPECT_TRUE(std::abs(v.pos_x) + drawn <= half_w && std::abs(v.pos_y) + drawn <= 1.5) << v.pos_x << ", " << v.pos_y;
  }
}

TEST_F(SceneInputTest, ADragTurnsThePressPointOntoTheReleasePoint) {
  show();
  create_through_menu(300, 250, 2);  // left of the engaged menu
  Visualisation& v = viz(0);
  const double radius = rotation_sphere_radius(v, kH);
  ASSERT_GT(radius, 20);
  const int cx = v.screen_x, cy = v.screen_y;
  const int dx = static_cast<int>(radius / 2);
  panel1_MouseDown(*app, px(cx, cy, kMouseLeft));
  EXPECT_TRUE(app->render.scene.mouse_down_selected);
  panel1_MouseMove(*app, px(cx + dx, cy, kMouseLeft));
  panel1_MouseUp(*app, px(cx + dx, cy, kMouseLeft));
  EXPECT_FALSE(app->render.scene.mouse_down_selected);
  // The press point (0, 0, 1) turned by the rotation is the release point (a, 0, sqrt(1 - a^2)).
  const double a = dx / radius;
  const Matrix4f& m = v.rotation_matrix;
  const double turned[3] = {m[8], m[9], m[10]};  // column-major: the matrix times (0, 0, 1)
  EXPECT_NEAR(turned[0], a, 1e-5);
  EXPECT_NEAR(turned[1], 0, 1e-5);
  EXPECT_NEAR(turned[2], std::sqrt(1 - a * a), 1e-5);
}

// Regression: the GPS track turned only from its small rotation sphere (a fifth of its drawing), so
// a drag on the track itself did nothing. A drag anywhere on the drawing turns it; one beyond it
// does not.
TEST_F(SceneInputTest, ADragOnTheGpsTracksDrawingBeyondItsRotationSphereTurnsIt) {
  show();
  create_through_menu(300, 250, 9);
  Visualisation& v = viz(0);
  ASSERT_EQ(v.type, 9);
  const double sphere = rotation_sphere_radius(v, kH);
  const double drawn = kH / 3.0 * v.scale * kInstanceDrawnReach;
  ASSERT_LT(sphere + 20, drawn);
  const int x = v.screen_x + static_cast<int>((sphere + drawn) / 2), y = v.screen_y;
  const float before = v.rotation_angles[1];
  panel1_MouseDown(*app, px(x, y, kMouseLeft));
  EXPECT_TRUE(app->render.scene.mouse_down_selected);
  panel1_MouseMove(*app, px(x + 40, y, kMouseLeft));
  panel1_MouseUp(*app, px(x + 40, y, kMouseLeft));
  EXPECT_NEAR(v.rotation_angles[1], before - 0.25f * 40, 1e-3);  // a quarter degree per pixel
  // Beyond the drawing the press reaches no instance.
  const float turned = v.rotation_angles[1];
  const int beyond = v.screen_x - static_cast<int>(drawn) - 10;
  panel1_MouseDown(*app, px(beyond, y, kMouseLeft));
  EXPECT_FALSE(app->render.scene.mouse_down_selected);
  panel1_MouseMove(*app, px(beyond - 40, y, kMouseLeft));
  panel1_MouseUp(*app, px(beyond - 40, y, kMouseLeft));
  EXPECT_EQ(v.rotation_angles[1], turned);
}

// Regression: the eighteenth creation was followed by a modal dialog on the nineteenth while the
// README promised the add menu itself says so. Its first line counts the instances left (a deleted
// one keeps its slot); with none left a type line makes nothing and asks nothing.
TEST_F(SceneInputTest, TheAddMenusFirstLineCountsTheInstancesLeftAndWithNoneATypeLineMakesNothing) {
  show();
  EXPECT_EQ(add_menu_lines(false, 0).front(), "18 more can be made");
  EXPECT_EQ(add_menu_lines(false, 17).front(), "1 more can be made");
  EXPECT_EQ(add_menu_lines(false, 18).front(), "None left: restart");
  EXPECT_EQ(add_menu_lines(false, 5).size(), main_menu_lines(false).size());
  EXPECT_EQ(add_menu_lines(true, 5).back(), "13 more can be made");  // quillan: after the five types
  for (int made = 0; made < kVisualisationSlots; ++made) {
    create_through_menu(300, 250, 1);
    ASSERT_EQ(app->vis3d.myVizCreated, made + 1);
    // Deleted through its change menu's "Removed" line: the slot stays taken.
    click(px(300, 250, kMouseRight));
    ASSERT_TRUE(app->render.scene.which_3d_change_vis_ready_enabled);
    const ScenePt centre = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                                app->vis3d.scene.which_3d_main_menu_y, kW, kH);
    const RoundedBox removed = main_menu_line_box(centre, 0);
    click(at({removed.cx, removed.cy}, kMouseLeft));
    ASSERT_EQ(viz(made).type, 0);
  }
  const std::size_t asked = dialogs.shown.size();
  create_through_menu(300, 250, 1);
  EXPECT_EQ(app->vis3d.myVizCreated, kVisualisationSlots);
  EXPECT_EQ(dialogs.shown.size(), asked) << "no dialog: the menu's line says it";
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
}

TEST_F(SceneInputTest, EveryChangeEndsWithOneFrameAndEventsOutsideTheWindowDoNothing) {
  show();
  int frames = host.frames;
  panel1_MouseMove(*app, px(600, 300));
  EXPECT_EQ(host.frames - frames, 1);
  frames = host.frames;
  panel1_MouseDown(*app, px(-1, 10, kMouseRight));
  panel1_MouseDown(*app, px(10, kH, kMouseRight));
  SceneMouse wheel = px(kW, 10);
  wheel.wheel_steps = 1;
  panel1_MouseWheel(*app, wheel);
  EXPECT_EQ(host.frames, frames);
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  app->render.opengl_3d_width_val = 0;  // a zero-sized window
  panel1_MouseMove(*app, px(0, 0));
  panel1_MouseDown(*app, px(0, 0, kMouseRight));
  EXPECT_EQ(host.frames, frames);
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
}

TEST_F(SceneInputTest, CtrlShiftWheelWithNothingEngagedMakesTheWindowAnew) {
  show();
  const int creates = host.creates;
  SceneMouse m = px(600, 300);
  m.wheel_steps = 1;
  panel1_MouseWheel(*app, m);
  EXPECT_EQ(host.creates, creates);
  m.ctrl = m.shift = true;
  panel1_MouseWheel(*app, m);
  EXPECT_EQ(host.creates, creates + 1);
}

TEST_F(SceneInputTest, EnterAndLeaveSetTheCursorFlagAndLeavingPutsTheHoverOut) {
  show();
  scene_mouse_enter(*app);
  EXPECT_TRUE(app->render.scene.opengl_window_enter);
  const auto rows = global_button_rows(
      global_button_inputs(app->render.scene, app->render.strip, false, false), global_button_origin(kW, kH));
  panel1_MouseMove(*app, at(rows[3].centre));
  EXPECT_EQ(lit_global_buttons(), 1);
  scene_mouse_leave(*app);
  EXPECT_FALSE(app->render.scene.opengl_window_enter);
  EXPECT_EQ(lit_global_buttons(), 0);
}

TEST_F(SceneInputTest, AClickOnAGlobalButtonTogglesTheStateItShows) {
  show();
  struct Case {
    int k;
    bool* state;
  };
  SceneFrameState& s = app->render.scene;
  const Case cases[] = {{2, &s.which_3d_enable_colourmap_designer},
                        {3, &s.which_3d_show_3d_help},
                        {7, &s.show_marked_events_pie_charts},
                        {10, &app->builders.which_3d_show_2d_trace}};
  for (const Case& c : cases) {
    const auto rows = global_button_rows(
        global_button_inputs(s, app->render.strip, app->render.full_opengl, app->builders.which_3d_show_2d_trace),
        global_button_origin(kW, kH));
    const bool before = *c.state;
    const int frames = host.frames;
    panel1_MouseDown(*app, at(rows[static_cast<std::size_t>(c.k)].centre, kMouseLeft));
    EXPECT_NE(*c.state, before) << "button " << c.k;
    EXPECT_EQ(host.frames - frames, 1) << "button " << c.k;
    EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);
  }
  const auto rows = global_button_rows(global_button_inputs(s, app->render.strip, false, false),
                                       global_button_origin(kW, kH));
  const int scheme = s.which_3d_text_colour_switch;
  panel1_MouseDown(*app, at(rows[1].centre, kMouseLeft));
  EXPECT_EQ(s.which_3d_text_colour_switch, (scheme + 1) % 6);
  SceneMouse ctrl = at(rows[1].centre, kMouseLeft);
  ctrl.ctrl = true;
  const bool cursor = s.show_3d_cursor;
  panel1_MouseDown(*app, ctrl);
  EXPECT_NE(s.show_3d_cursor, cursor);
  EXPECT_EQ(s.which_3d_text_colour_switch, (scheme + 1) % 6);
}

// ---- faults of the frame request and the view's switch ----

TEST_F(SceneInputTest, HitTestsReadPixelPositionsOfTheWindowSizeNowNotAStaleOne) {
  show();
  create_through_menu(555, 250, 2);
  Visualisation& v = viz(0);
  v.pos_x = 1.0;
  v.pos_y = -0.5;
  request_3d_frame(*app);
  EXPECT_EQ(v.screen_x, 722);  // trunc(500 x 1 / 3 + 555.5)
  EXPECT_EQ(v.screen_y, 333);  // trunc(500 - (500 x -0.5 / 3 + 250))
  app->render.opengl_3d_width_val = 800;  // the window made narrower
  request_3d_frame(*app);
  EXPECT_EQ(v.screen_x, 566);  // trunc(500 x 1 / 3 + 400)
  go_no_go_3d(*app);  // hidden: the window takes its default size, 1111 x 500
  ASSERT_FALSE(app->render.render3d);
  ASSERT_EQ(app->render.opengl_3d_width_val, kW);
  EXPECT_EQ(v.screen_x, 722);
}

TEST_F(SceneInputTest, ShowingTheViewWithTheInstanceSystemOnDrawsItsFirstFrameAtOnce) {
  show(true);
  EXPECT_EQ(host.frames, 1);
  EXPECT_FALSE(host.timer_enabled);  // nothing spins: no timer, no idle frames
  go_no_go_3d(*app);
  app->legacy_3d.opengl_autospin.set_checked(true);
  go_no_go_3d(*app);
  EXPECT_EQ(host.frames, 2);
  EXPECT_TRUE(host.timer_enabled);  // auto-spin runs on the timer
}

TEST_F(SceneInputTest, TheOlderSceneStillDrawsOnItsTimer) {
  show(false);
  EXPECT_EQ(host.frames, 0);
  EXPECT_TRUE(host.timer_enabled);
}

// ---- the wheel zoom ----

TEST(SceneWheelZoom, EachNotchScalesByTheFactorOfTheInstancesSensitivityAndTheScaleStaysInItsRange) {
  struct Case {
    const char* what;
    float scale;
    std::int32_t sensitivity;
    int steps;
    float expected;  // worked by hand
  };
  const Case cases[] = {
      {"one notch away", 0.5f, 1, 1, 0.55f},
      {"two notches away", 0.5f, 1, 2, 0.605f},
      {"one notch towards", 0.55f, 1, -1, 0.5f},
      {"sensitivity 3", 0.5f, 3, 1, 0.65f},
      {"sensitivity 0 counts as 1", 0.5f, 0, 1, 0.55f},
      {"sensitivity 50 counts as 10", 0.5f, 50, 1, 1.0f},
      {"held at the top", 4.9f, 1, 3, 5.0f},
      {"held at the bottom", 0.06f, 1, -5, 0.05f},
      {"a scale above the range comes back into it", 9.0f, 1, -1, 5.0f},
      {"a scale of zero (still growing) becomes the smallest", 0.0f, 1, 1, 0.05f},
  };
  for (const Case& c : cases) {
    Visualisation v;
    v.scale = c.scale;
    v.mouse_sensitivity = c.sensitivity;
    SceneMouse m;
    m.wheel_steps = c.steps;
    EXPECT_TRUE(wheel_zoom_instance(v, m)) << c.what;
    EXPECT_NEAR(v.scale, c.expected, 1e-6) << c.what;
  }
  Visualisation v;
  v.scale = kInstanceScaleMax;
  SceneMouse m;
  m.wheel_steps = 1;
  EXPECT_FALSE(wheel_zoom_instance(v, m));  // at the top already
  EXPECT_EQ(v.scale, kInstanceScaleMax);
  for (bool SceneMouse::*held : {&SceneMouse::ctrl, &SceneMouse::shift, &SceneMouse::alt}) {
    Visualisation w;
    w.scale = 1.0f;
    SceneMouse chord;
    chord.wheel_steps = 1;
    chord.*held = true;
    EXPECT_FALSE(wheel_zoom_instance(w, chord));
    EXPECT_EQ(w.scale, 1.0f);
  }
}

TEST_F(SceneInputTest, TheWheelOverAnInstanceZoomsItAndItsRotationSphereGrowsWithIt) {
  show();
  create_through_menu(300, 250, 2);
  Visualisation& v = viz(0);
  v.scale = 0.5f;
  request_3d_frame(*app);
  const double radius = rotation_sphere_radius(v, kH);
  const int frames = host.frames;
  SceneMouse m = px(v.screen_x, v.screen_y);
  m.wheel_steps = 1;
  panel1_MouseWheel(*app, m);
  EXPECT_NEAR(v.scale, 0.55f, 1e-6);
  EXPECT_EQ(host.frames - frames, 1);
  // A press a little beyond the old sphere is on the new one: it turns the instance from inside.
  panel1_MouseDown(*app, px(v.screen_x + static_cast<int>(radius * 1.05), v.screen_y, kMouseLeft));
  EXPECT_TRUE(app->render.scene.mouse_down_selected);
  EXPECT_FALSE(app->render.scene.which_3d_vis_selected_out_of_sphere);
  panel1_MouseUp(*app, px(v.screen_x, v.screen_y, kMouseLeft));
  m.wheel_steps = -1;
  panel1_MouseWheel(*app, m);
  EXPECT_NEAR(v.scale, 0.5f, 1e-6);
}

TEST_F(SceneInputTest, TheWheelAwayFromEveryInstanceZoomsNoneAndTheEngagedOneIsZoomedWhereTwoOverlap) {
  show();
  create_through_menu(300, 250, 2);
  create_through_menu(800, 250, 1);  // the second is engaged now
  viz(0).scale = viz(1).scale = 0.5f;
  SceneMouse m = px(100, 450);  // bottom left: the background
  m.wheel_steps = 1;
  panel1_MouseWheel(*app, m);
  EXPECT_EQ(viz(0).scale, 0.5f);
  EXPECT_EQ(viz(1).scale, 0.5f);
  viz(1).pos_x = viz(0).pos_x;
  viz(1).pos_y = viz(0).pos_y;
  request_3d_frame(*app);
  m = px(viz(0).screen_x, viz(0).screen_y);
  m.wheel_steps = 1;
  panel1_MouseWheel(*app, m);
  EXPECT_EQ(viz(0).scale, 0.5f);
  EXPECT_NEAR(viz(1).scale, 0.55f, 1e-6);
}

// A new instance's morph steps with every event and draws its frame; the handler's own request
// came on top of it, so a drag just after a creation drew every move twice, at half the rate.
TEST_F(SceneInputTest, AMoveWhileANewInstanceMorphsDrawsOneFrameNotTwo) {
  show();
  create_through_menu(300, 250, 1);
  ASSERT_LT(viz(0).transition_progress, 90);
  for (int i = 0; i < 3; ++i) {
    const int frames = host.frames;
    panel1_MouseMove(*app, px(600 + i, 450));
    EXPECT_EQ(host.frames - frames, 1);
  }
}

// An export asked for on the press runs for the engaged instance when the mouse is released, once.
TEST_F(SceneInputTest, AnExportRequestedOnThePressIsWrittenOnTheReleaseForTheEngagedInstance) {
  show();
  create_through_menu(300, 200, 2);
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("tag1");
  app->display.split_counter.set_text("3");
  app->builders.export_3d_dotplot_cluster_stats_go = true;
  click(px(100, 450, kMouseLeft));
  EXPECT_FALSE(app->builders.export_3d_dotplot_cluster_stats_go);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "tag1_kmeans_node_stats_data_3.csv"));
  EXPECT_EQ(app->display.split_counter.text(), "4");
}

}  // namespace
}  // namespace trevant::scene_input_test
