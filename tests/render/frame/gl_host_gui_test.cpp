// Under a display (xvfb-run): "Show 3D" puts a GL widget with a compatibility context on the
// panel of the 3-D view, a change draws one frame, an idle scene none, and "Hide 3D" takes the
// widget away and gives the controls back.
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLWidget>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "qt/gl_host.h"
#include "render/frame/frame_driver.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"

namespace trevant {
namespace {

TEST(GlHostGui, ShowDrawsOnChangeOnlyAndHideRestoresTheControls) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  App& app = s.app();
  app.render.opengl_3d_width.set_text("320");
  app.render.opengl_3d_height.set_text("200");
  ASSERT_EQ(app.render.OpenGL, &s.shell->gl_host());
  app.render.go_3d.click();
  if (!app.render.render3d)
    SKIP_OR_FAIL_ON_CI("no GL context here: " << (s.dialogs.messages().empty() ? "" : s.dialogs.messages().back()));
  qt::COpenGL* w = s.shell->gl_host().widget();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->context(), nullptr);
  const QSurfaceFormat f = w->context()->format();
  EXPECT_TRUE(f.profile() == QSurfaceFormat::CompatibilityProfile || f.majorVersion() < 3 ||
              (f.majorVersion() == 3 && f.minorVersion() == 0))
      << f.majorVersion() << "." << f.minorVersion();
  EXPECT_GE(f.depthBufferSize(), 24);
  EXPECT_EQ(app.render.go_3d.text(), "Hide 3D");
  EXPECT_TRUE(s.shell->gl_host().timer1().isActive());

  // The first frame is owed after a show; then the scene is idle.
  ASSERT_TRUE(test::wait_for([&] { return app.render.frames_drawn >= 1 && app.render.big_loop == 1; }, 5000));
  QTest::qWait(100);
  const int idle = app.render.frames_drawn;
  QTest::qWait(300);
  EXPECT_EQ(app.render.frames_drawn, idle);
  app.mainloop.opengl_state_change = true;
  ASSERT_TRUE(test::wait_for([&] { return app.render.frames_drawn == idle + 1; }, 5000));
  QTest::qWait(300);
  EXPECT_EQ(app.render.frames_drawn, idle + 1);

  // The window went black after the first frame had been composed: the widget cleared its
  // framebuffer before each paint, and frames are drawn outside the paint.
  const QImage shown = w->grabFramebuffer();
  int lit = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) lit += (shown.pixel(x, y) & 0xFFFFFFu) != 0;
  EXPECT_GT(lit, 0) << "the window shows none of the drawn frame";

  // A capture reads the drawn window back: the scene is cleared to black.
  capture_3d_actual_function(app);
  ASSERT_TRUE(app.render.ptr22 && !app.render.ptr22->empty());
  EXPECT_EQ(app.render.ptr22->cols, 320);
  EXPECT_EQ(app.render.ptr22->rows, 200);

  app.render.go_3d.click();
  EXPECT_FALSE(app.render.render3d);
  EXPECT_EQ(s.shell->gl_host().widget(), nullptr);
  EXPECT_EQ(app.render.go_3d.text(), "Show 3D");
  EXPECT_TRUE(app.main_window.tabControl1.visible());
  EXPECT_FALSE(s.shell->gl_host().timer1().isActive());
}

TEST(GlHostGui, FullWindowViewHidesAndRestoresTheStripWidgets) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  App& app = s.app();
  app.render.full_opengl = true;
  app.render.go_3d.click();
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  QWidget* tabs = s.shell->main_window().widget_for("tabControl1");
  ASSERT_NE(tabs, nullptr);
  EXPECT_FALSE(tabs->isVisible());
  go_no_go_3d(app);
  EXPECT_TRUE(tabs->isVisible());
}

}  // namespace
}  // namespace trevant
