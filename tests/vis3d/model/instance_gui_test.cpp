// Under a display (xvfb-run): "Show 3D" clicked in the running program opens the view; a new
// instance then grows in fourteen drawn frames and a line-up takes twenty-five.
#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app.h"
#include "support/gui_session.h"
#include "vis3d/model/instance_ops.h"
#include "support/skip_or_fail.h"

namespace trevant {
namespace {

// Selects every tab above `w`, so the widget can be clicked.
void show_tabs_above(QWidget* w, QWidget& window) {
  for (QWidget* p = w; p && p != &window; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
      const int i = tabs->indexOf(p);
      if (i >= 0) tabs->setCurrentIndex(i);
    }
}

TEST(InstancesGui, ShowThreeDIsClickedThenAnInstanceGrowsAndLinesUpInDrawnFrames) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  App& app = s.app();
  app.render.opengl_3d_width.set_text("320");
  app.render.opengl_3d_height.set_text("200");
  app.vis3d.older.enabled_new_3d_button.click();
  ASSERT_TRUE(app.vis3d.opengl_new_system_enable);

  auto* show = qobject_cast<QAbstractButton*>(s.shell->main_window().widget_for("go_3d"));
  ASSERT_NE(show, nullptr);
  ASSERT_EQ(show->text(), "Show 3D");
  show_tabs_above(show, s.shell->main_window());
  ASSERT_TRUE(test::wait_for([&] { return show->isVisible(); }, 2000));
  QTest::mouseClick(show, Qt::LeftButton);
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  EXPECT_FALSE(app.vis3d.scene.first_3d_show);
  // The instance system's scene is drawn on request only.
  QTest::qWait(100);

  int frames = app.render.frames_drawn;
  app.vis3d.scene.which_3d_main_menu_x = 160;
  app.vis3d.scene.which_3d_main_menu_y = 100;
  CreationRequest rq;
  rq.type = 1;
  ASSERT_TRUE(create_new_visualisation(app, rq));
  ASSERT_TRUE(create_new_visualisation(app, rq));
  EXPECT_EQ(app.render.frames_drawn - frames, 28);
  EXPECT_EQ(app.vis3d.myViz[0].pos_x, 0.0);

  frames = app.render.frames_drawn;
  which_3d_clear_the_board(app);
  EXPECT_EQ(app.render.frames_drawn - frames, 25);
  EXPECT_NEAR(app.vis3d.myViz[1].pos_x, 1.4, 1e-12);

  QTest::mouseClick(show, Qt::LeftButton);
  EXPECT_FALSE(app.render.render3d);
}

}  // namespace
}  // namespace trevant
