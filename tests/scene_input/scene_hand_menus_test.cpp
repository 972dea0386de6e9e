// More of the scene under the hand, headless through the mouse handlers: a right click on an
// instance opens "Change to visualisation" and a line turns it into that type in its place; the
// axis gizmo's handle lights under the mouse; a drag on an axis of the parallel coordinates moves
// that axis's band; the strip's position box and the calibration spheres follow their controls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/mainloop_state.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "app/render_state.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_parallel_input.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_hand_menus_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class SceneHandMenusTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    show_scene();
    for (auto& [name, fn] : app->builders.builder_table) {
      auto inner = fn;
      fn = [this, inner](App& a, int k) {
        ++builds;
        if (inner) inner(a, k);
      };
    }
  }
  // The open add or change menu's line `line`, at its middle.
  SceneMouse menu_line(int line, unsigned buttons = kMouseLeft) {
    const ScenePt c = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x, app->vis3d.scene.which_3d_main_menu_y,
                                           kW, kH);
    const Rect b = main_menu_line_box(c, line).bounds();
    return at({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, buttons);
  }
  SceneMouse on_instance(int k, unsigned buttons) { return px(viz(k).screen_x, viz(k).screen_y, buttons); }
  void click_row(std::string_view caption) {
    for (const MenuRow& r : engaged_menu_rows(*app, scene_half_width(kW, kH)))
      if (!r.header && r.text.starts_with(caption)) {
        click(at({r.box.cx - 0.6 * r.box.corner_x, r.box.cy + 0.01}, kMouseLeft));
        return;
      }
    ADD_FAILURE() << "no row " << caption;
  }
  bool change_menu_open() const { return app->render.scene.which_3d_change_vis_ready_enabled; }
  int builds = 0;
};

TEST_F(SceneHandMenusTest, ARightClickOnAnInstanceOpensTheChangeMenuAndALineTurnsItIntoThatTypeInPlace) {
  struct Case {
    int line;       // the line clicked; -1 a second right click
    int type;       // the instance's type afterwards
    bool rebuilt;   // the release built it anew
  };
  const Case cases[] = {
      {4, 4, true},     // "1D/2D hist plot"
      {8, 8, true},     // "3D hist plot"
      {-1, 8, false},   // a second right click closes the menu and changes nothing
      {8, 8, false},    // the type it has already
      {0, 0, false},    // "Removed" deletes it
  };
  ASSERT_TRUE(create_at(2, 300, 250));
  ASSERT_TRUE(create_at(1, 800, 250));  // engaged now; the first is not
  const double x = viz(0).pos_x, y = viz(0).pos_y;
  const float scale = viz(0).scale;
  for (const Case& c : cases) {
    panel1_MouseDown(*app, on_instance(0, kMouseRight));
    panel1_MouseUp(*app, on_instance(0, kMouseRight));
    ASSERT_TRUE(change_menu_open()) << c.line;
    EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);  // not the add menu
    EXPECT_EQ(app->vis3d.which_3d_engaged, 1);           // the clicked instance
    builds = 0;
    if (c.line < 0) {
      click(on_instance(0, kMouseRight));
    } else {
      panel1_MouseMove(*app, menu_line(c.line, 0));
      EXPECT_TRUE(app->vis3d.scene.which_3d_main_menu_ready);
      EXPECT_EQ(app->render.scene.which_3d_main_menu_selected, c.line);
      click(menu_line(c.line));
    }
    EXPECT_FALSE(change_menu_open()) << c.line;
    EXPECT_EQ(viz(0).type, c.type) << c.line;
    EXPECT_EQ(builds > 0, c.rebuilt) << c.line;
    EXPECT_EQ(app->vis3d.myVizCreated, 2);
    EXPECT_EQ(viz(1).type, 1);  // the other instance stays as it was
    if (c.type == 0) break;
    EXPECT_DOUBLE_EQ(viz(0).pos_x, x);
    EXPECT_DOUBLE_EQ(viz(0).pos_y, y);
    EXPECT_FLOAT_EQ(viz(0).scale, scale);
    EXPECT_EQ(viz(0).name, visualisation_type_name(c.type));
  }
  EXPECT_FALSE(viz(0).created);
}

TEST_F(SceneHandMenusTest, TheChangeMenuRefusesASecondInstanceOfATypeTheSceneHoldsOnce) {
  ASSERT_TRUE(create_at(kParallelCoordinatesType, 800, 250));
  ASSERT_TRUE(create_at(2, 300, 250));
  click(on_instance(1, kMouseRight));
  ASSERT_TRUE(change_menu_open());
  click(menu_line(kParallelCoordinatesType));
  EXPECT_EQ(viz(1).type, 2);
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_TRUE(dialogs.messages().back().starts_with(kOneInstanceOfType));
  // A right click on the backdrop still opens the add menu.
  click(px(560, 60, kMouseRight));
  EXPECT_TRUE(app->vis3d.scene.which_3d_main_menu);
  EXPECT_FALSE(change_menu_open());
}

TEST_F(SceneHandMenusTest, TheGizmosHandleLightsUnderTheMouseWhileTheEngagedInstanceShowsItsPerspectiveBoxes) {
  ASSERT_TRUE(create_at(2, 300, 250));
  click_row("Perspective boxes");
  ASSERT_TRUE(viz(0).perspective_boxes);
  // The handle sits a quarter of the window right of and above the centre.
  const int hx = app->render.ortho_marker_x + kW / 2, hy = kH - (app->render.ortho_marker_y + kH / 2);
  const int r = static_cast<int>(kGizmoDiscRadius * kGizmoDiscScale * kH / 3);
  struct Case {
    int dx, dy;
    bool lit;
  };
  const Case cases[] = {{0, 0, true}, {r - 1, 0, true}, {0, -(r - 1), true}, {r + 2, 0, false}, {0, 3 * r, false}};
  for (const Case& c : cases) {
    panel1_MouseMove(*app, px(hx + c.dx, hy + c.dy));
    EXPECT_EQ(app->render.scene.which_3d_ortho_ready, c.lit) << c.dx << "," << c.dy;
  }
  panel1_MouseMove(*app, px(hx, hy));
  scene_mouse_leave(*app);
  EXPECT_FALSE(app->render.scene.which_3d_ortho_ready);
  // Without the boxes there is no gizmo to light.
  click_row("Perspective boxes");
  ASSERT_FALSE(viz(0).perspective_boxes);
  panel1_MouseMove(*app, px(hx, hy));
  EXPECT_FALSE(app->render.scene.which_3d_ortho_ready);
}

TEST_F(SceneHandMenusTest, ADragOnAnAxisOfTheParallelCoordinatesMovesTheNearerEndOfItsBand) {
  ASSERT_TRUE(create_at(kParallelCoordinatesType, 555, 250));
  Visualisation& v = viz(0);
  // The scene point of a place in the lines' own units (axis a at x = a - 2.5; y -1 ... 1).
  const auto point = [&v](double x, double y) {
    return ScenePt{v.pos_x + v.scale * kParallelXScale * x, v.pos_y + v.scale * y};
  };
  struct Case {
    int axis;
    double press_y, drag_to;
    float upper, lower;  // the band afterwards
  };
  const Case cases[] = {
      {2, 0.8, 0.3, 0.3f, -1.0f},    // near the top: the upper end follows
      {2, -0.7, -0.2, 0.3f, -0.2f},  // near the bottom: the lower end
      {5, 0.9, 4.0, 1.0f, -1.0f},    // held to the axis
      {0, -0.9, -0.5, 1.0f, -0.5f},
  };
  const Matrix4f turn = v.rotation_matrix;
  for (const Case& c : cases) {
    const double x = parallel_axis_x(c.axis);
    panel1_MouseDown(*app, at(point(x + 0.1, c.press_y), kMouseLeft));
    EXPECT_EQ(v.parallel_selected_axis, c.axis);
    panel1_MouseMove(*app, at(point(x + 0.1, c.drag_to), kMouseLeft));
    panel1_MouseUp(*app, at(point(x + 0.1, c.drag_to), kMouseLeft));
    const auto& band = v.parallel_selection[static_cast<std::size_t>(c.axis)];
    EXPECT_NEAR(band[0], c.upper, 0.01) << c.axis << " " << c.press_y;
    EXPECT_NEAR(band[1], c.lower, 0.01) << c.axis << " " << c.press_y;
  }
  EXPECT_EQ(v.rotation_matrix, turn);  // the band drags turned nothing
  // After the release a move drags nothing; a drag starting between two axes moves no band.
  panel1_MouseMove(*app, at(point(parallel_axis_x(0), 0.0)));
  EXPECT_NEAR(v.parallel_selection[0][1], -0.5, 0.01);
  const auto bands = v.parallel_selection;
  panel1_MouseDown(*app, at(point(-2.0, 0.0), kMouseLeft));
  panel1_MouseMove(*app, at(point(-1.5, 0.4), kMouseLeft));
  panel1_MouseUp(*app, at(point(-1.5, 0.4), kMouseLeft));
  EXPECT_EQ(v.parallel_selection, bands);
}

TEST_F(SceneHandMenusTest, ThePositionBoxAndTheCalibrationSpheresFollowTheirControls) {
  Render3dState& r = app->render;
  struct Case {
    const char* control;
    int value;
    const int* cache;
  };
  const Case cases[] = {
      {"ellipsoid_correction_sep", 80, &r.scene.ellipsoid_correction_sep_val},
      {"ellipsoid_correction_horiz", 30, &r.scene.ellipsoid_correction_horiz_val},
      {"ellipsoid_correction_vert", 70, &r.scene.ellipsoid_correction_vert_val},
      {"opengl_sphere_thickness", 3, &r.scene.opengl_sphere_thickness_val},
      {"opengl_sphere_points", 12, &r.scene.sphere_num_points},
  };
  for (const Case& c : cases) {
    auto* bar = dynamic_cast<platform::RangeControl*>(app->controls.find(c.control));
    ASSERT_NE(bar, nullptr) << c.control;
    EXPECT_TRUE(bar->placement().in_table()) << c.control;  // on a page
    const int frames = r.frames_drawn;
    bar->set_value(c.value);
    app->mainloop.control_caches.run_pass();
    EXPECT_EQ(*c.cache, c.value) << c.control;
    EXPECT_GT(r.frames_drawn, frames) << c.control;
  }
  auto* box = dynamic_cast<platform::CheckBox*>(app->controls.find("display_percentage_visuals_cb"));
  ASSERT_NE(box, nullptr);
  box->set_checked(true);
  app->mainloop.control_caches.run_pass();
  EXPECT_TRUE(r.strip.display_percentage_visuals_cb_val);
  // The calibration screens' axis arrows in their inverse colours: the screen is drawn again.
  auto* invert = dynamic_cast<platform::CheckBox*>(app->controls.find("opengl_vectors_colour_invert_cb"));
  ASSERT_NE(invert, nullptr);
  EXPECT_TRUE(invert->placement().in_table());
  const int frames = r.frames_drawn;
  invert->set_checked(true);
  app->mainloop.control_caches.run_pass();
  EXPECT_TRUE(r.scene.opengl_vectors_colour_invert_cb_val);
  EXPECT_GT(r.frames_drawn, frames);
}

}  // namespace
}  // namespace trevant::scene_hand_menus_test
