// Under a display (xvfb-run): the drawn cursor of the 3-D scene blanks the system cursor over the
// GL window, and turning it off gives the system cursor back.
#include <QOpenGLWidget>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "qt/gl_host.h"
#include "render/frame/frame_driver.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"

namespace trevant {
namespace {

TEST(DrawnCursorGui, TheSystemCursorIsBlankedWhileTheSceneDrawsItsOwn) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  App& app = s.app();
  app.render.opengl_3d_width.set_text("320");
  app.render.opengl_3d_height.set_text("200");
  app.render.go_3d.click();
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  qt::COpenGL* w = s.shell->gl_host().widget();
  ASSERT_NE(w, nullptr);
  auto frame = [&] {
    app.mainloop.opengl_state_change = true;
    ASSERT_TRUE(call_opengl_create(app));
  };
  frame();
  EXPECT_NE(w->cursor().shape(), Qt::BlankCursor);
  app.render.scene.show_3d_cursor = true;
  frame();
  EXPECT_EQ(w->cursor().shape(), Qt::BlankCursor);
  app.render.scene.show_3d_cursor = false;
  frame();
  EXPECT_NE(w->cursor().shape(), Qt::BlankCursor);
  app.render.go_3d.click();
}

}  // namespace
}  // namespace trevant
