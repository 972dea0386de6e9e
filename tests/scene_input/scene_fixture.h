// A headless application object with the 3-D view at 1111 x 500 pixels on a counting GL host, for
// the tests of the scene's mouse handlers, with the pixel of a scene point and a click.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "app/render_state.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus_gl.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "scene_input/scene_input.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::test {

inline constexpr int kSceneWidth = 1111, kSceneHeight = 500;

class SceneFixture : public testing::Test {
 protected:
  void SetUp() override {
    app = make_test_app(dialogs, dir.path() / "VELM");
    install_vis_builders(*app);
    install_render_frame(*app, nullptr);
    install_vis_model(*app);
    app->mainloop.control_caches.prime();
    app->render.OpenGL = &host;
    app->render.opengl_3d_width.set_text(std::to_string(kSceneWidth));
    app->render.opengl_3d_height.set_text(std::to_string(kSceneHeight));
  }
  // The new 3-D system switched on and the view shown, as the "Show 3D" button does.
  void show_scene() {
    app->vis3d.opengl_new_system_enable = true;
    go_no_go_3d(*app);
    ASSERT_TRUE(app->render.render3d);
  }
  // The pixel of a scene point (the inverse of the frame's rule, rounded).
  static SceneMouse at(ScenePt p, unsigned buttons = 0) {
    SceneMouse m;
    m.x = static_cast<int>(std::lround(p.x * kSceneHeight / 3.0 + kSceneWidth / 2));
    m.y = static_cast<int>(std::lround(kSceneHeight / 2 - p.y * kSceneHeight / 3.0));
    m.buttons = buttons;
    return m;
  }
  static SceneMouse px(int x, int y, unsigned buttons = 0) {
    SceneMouse m;
    m.x = x;
    m.y = y;
    m.buttons = buttons;
    return m;
  }
  // The centre of global button k (0 ... 10) as the frame lays the buttons out in the view.
  ScenePt global_button(int k) const {
    const Render3dState& r = app->render;
    const auto rows = global_button_rows(
        global_button_inputs(r.scene, r.strip, r.full_opengl, app->builders.which_3d_show_2d_trace),
        global_button_origin(r.opengl_3d_width_val, r.opengl_3d_height_val));
    return rows[static_cast<std::size_t>(k)].centre;
  }
  void click(const SceneMouse& m) {
    panel1_MouseDown(*app, m);
    panel1_MouseUp(*app, m);
  }
  Visualisation& viz(int k) { return app->vis3d.myViz[static_cast<std::size_t>(k)]; }
  // A new engaged instance of `type` made as the add menu opened at pixel (x, y) makes it, with
  // no rebuild owed for the next release; true when it was made.
  bool create_at(int type, int x = 300, int y = 250) {
    app->vis3d.scene.which_3d_main_menu_x = x;
    app->vis3d.scene.which_3d_main_menu_y = y;
    CreationRequest rq;
    rq.type = type;
    const bool made = create_new_visualisation(*app, rq);
    app->vis3d.scene.my_viz_mouse_up_prepare = false;
    return made;
  }

  // A split of n events, every channel 0, loaded as split 1 with the view on events left ... right.
  void zeroed_split(std::int64_t n, std::int32_t left, std::int32_t right) {
    DataStore& st = app->store;
    st.target_events = st.events_per_file = st.initial_events_per_file = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    app->mainloop.split_loaded_tb_value = 1;
    app->mainloop.Left_extreme_value = left;
    app->mainloop.Right_extreme_value = right;
  }
  // An instance of `type` made from the add menu opened by a right click at scene point p; its slot.
  int make_from_add_menu(int type, ScenePt p) {
    click(at(p, kMouseRight));
    const ScenePt c = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                           app->vis3d.scene.which_3d_main_menu_y, kSceneWidth, kSceneHeight);
    const RoundedBox line = main_menu_line_box(c, type);
    click(at({line.cx, line.cy}, kMouseLeft));
    EXPECT_EQ(viz(app->vis3d.myVizCreated - 1).type, type);
    return app->vis3d.myVizCreated - 1;
  }
  // The engaged instance dragged by its menu's "Move sub-button" row to scene point p.
  void move_engaged_to(ScenePt p) {
    const MenuRow* r = menu_row("Move sub-button");
    ASSERT_NE(r, nullptr);
    const ScenePt on{r->box.cx - 0.1, r->box.cy};
    panel1_MouseMove(*app, at(on));
    panel1_MouseDown(*app, at(on, kMouseLeft));
    panel1_MouseMove(*app, at(p, kMouseLeft));
    panel1_MouseUp(*app, at(p, kMouseLeft));
  }
  // The engaged instance's menu row whose text starts with `text`, or null.
  const MenuRow* menu_row(const std::string& text) {
    menu_rows_ = engaged_menu_rows(*app, scene_half_width(kSceneWidth, kSceneHeight));
    for (const MenuRow& r : menu_rows_)
      if (!r.header && r.text.rfind(text, 0) == 0) return &r;
    return nullptr;
  }
  // The mouse moved onto the row and a click there (a row that is not there fails the test).
  void click_menu_row(const std::string& text, unsigned button = kMouseLeft) {
    const MenuRow* r = menu_row(text);
    if (r == nullptr) {
      ADD_FAILURE() << "no row " << text;
      return;
    }
    const ScenePt p{r->box.cx - 0.1, r->box.cy};
    panel1_MouseMove(*app, at(p));
    click(at(p, button));
  }
  // The wheel turned by `steps` notches over the row.
  void wheel_menu_row(const std::string& text, int steps) {
    const MenuRow* r = menu_row(text);
    if (r == nullptr) {
      ADD_FAILURE() << "no row " << text;
      return;
    }
    SceneMouse m = at({r->box.cx - 0.1, r->box.cy});
    m.wheel_steps = steps;
    panel1_MouseMove(*app, m);
    panel1_MouseWheel(*app, m);
  }

  std::vector<MenuRow> menu_rows_;
  TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeGlHost host;
};

}  // namespace trevant::test
