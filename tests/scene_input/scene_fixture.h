// A headless application object with the 3-D view at 1111 x 500 pixels on a counting GL host, for
// the tests of the scene's mouse handlers, with the pixel of a scene point and a click.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/app.h"
#include "mainloop/mainloop_state.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "scene_input/scene_input.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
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

  TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeGlHost host;
};

}  // namespace trevant::test
