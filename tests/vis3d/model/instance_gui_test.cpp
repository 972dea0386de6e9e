// Under a display (xvfb-run): "Show 3D" clicked in the running program opens the view; a new
// instance then grows in fourteen drawn frames and a line-up takes twenty-five; switching the
// instance system on under the shown view leaves the "3-D view" page scrolled where it was.
#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

#include <chrono>

#include <QImage>
#include <QMouseEvent>

#include "app/app.h"
#include "app/display_state.h"
#include "qt/gl_host.h"
#include "render/frame/frame_setup.h"
#include "scene_input/main_window_clicks.h"
#include "scene_input/scene_input.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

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
  // The instance system's scene is drawn on request only: after the owed first frame, the frames
  // counted below are the requests' own.
  ASSERT_TRUE(test::wait_for([&] { return app.render.frames_drawn >= 1; }));

  // A clock that stands still: every step of the grow and the line-up fits into its half second.
  const auto still = std::chrono::steady_clock::now();
  app.display.clock = [still] { return still; };
  int frames = app.render.frames_drawn;
  app.vis3d.scene.which_3d_main_menu_x = 160;
  app.vis3d.scene.which_3d_main_menu_y = 100;
  CreationRequest rq;
  rq.type = 1;
  ASSERT_TRUE(create_new_visualisation(app, rq));
  ASSERT_TRUE(create_new_visualisation(app, rq));
  EXPECT_EQ(app.render.frames_drawn - frames, 28);
  EXPECT_LT(app.vis3d.myViz[0].pos_x, 0.0);  // at the menu's click, moved left off its own menu

  frames = app.render.frames_drawn;
  which_3d_clear_the_board(app);
  EXPECT_EQ(app.render.frames_drawn - frames, 25);
  EXPECT_NEAR(app.vis3d.myViz[0].pos_x, -1.4, 1e-12);

  QTest::mouseClick(show, Qt::LeftButton);
  EXPECT_FALSE(app.render.render3d);
}

TEST(InstancesGui, TheMouseOnTheGlWindowLightsAGlobalButtonAndARightClickOpensTheAddMenu) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  App& app = s.app();
  app.render.opengl_3d_width.set_text("320");
  app.render.opengl_3d_height.set_text("200");
  app.vis3d.older.enabled_new_3d_button.click();
  auto* show = qobject_cast<QAbstractButton*>(s.shell->main_window().widget_for("go_3d"));
  ASSERT_NE(show, nullptr);
  show_tabs_above(show, s.shell->main_window());
  ASSERT_TRUE(test::wait_for([&] { return show->isVisible(); }, 2000));
  QTest::mouseClick(show, Qt::LeftButton);
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  auto* host = dynamic_cast<qt::QtGlHost*>(app.render.OpenGL);
  ASSERT_NE(host, nullptr);
  qt::COpenGL* gl = host->widget();
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(test::wait_for([&] { return gl->isVisible(); }, 2000));
  EXPECT_TRUE(test::wait_for([&] { return app.render.frames_drawn >= 1; }));  // the owed first frame
  const QImage before = gl->grabFramebuffer();

  // Global button 4 (background), in pixels of the 320 x 200 window.
  const ScenePt origin = global_button_origin(320, 200);
  const QPoint button(static_cast<int>(std::lround((origin.x + 4 * kGlobalButtonStep) * 200 / 3.0 + 160)),
                      static_cast<int>(std::lround(100 - origin.y * 200 / 3.0)));
  const int frames = app.render.frames_drawn;
  QMouseEvent move(QEvent::MouseMove, button, gl->mapToGlobal(button), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(gl, &move);
  EXPECT_TRUE(app.render.scene.which_3d_bkgd_ready);
  EXPECT_EQ(app.render.frames_drawn - frames, 1);
  EXPECT_NE(gl->grabFramebuffer(), before);  // the button and its help line are drawn lit

  QTest::mouseClick(gl, Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
  EXPECT_TRUE(app.vis3d.scene.which_3d_main_menu);
  EXPECT_EQ(app.vis3d.scene.which_3d_main_menu_x, 200);
  EXPECT_LE(app.vis3d.scene.which_3d_main_menu_y, 150);  // at the click, or moved up to show its last line
  QTest::mouseClick(show, Qt::LeftButton);
}

// With the 3-D view shown, pressing "Instance 3D system: off" near the foot of the "3-D view"
// page threw the page back up: the button, now reading "on", lay out of sight.
TEST(InstancesGui, PressingTheInstanceSystemButtonLeavesTheThreeDViewPageWhereItWas) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  App& app = s.app();
  QWidget& window = s.shell->main_window();
  test::click_page_tab(window, "3-D view");
  ASSERT_NE(test::click_control<QAbstractButton>(s, "go_3d"), nullptr);  // "Show 3D"
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  auto* scroll = window.findChild<QScrollArea*>("tab_3d_view_scroll");
  ASSERT_NE(scroll, nullptr);
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_TRUE(test::wait_for([bar] { return bar->maximum() > 0; }, 2000));

  // Down the page with the wheel to its foot, where the button stands.
  QWidget* page = scroll->viewport();
  for (int turn = 0; turn < 100 && bar->value() < bar->maximum(); ++turn) {
    const QPoint at = page->rect().center();
    QWheelEvent wheel(at, page->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page, &wheel);
  }
  const int down = bar->value();
  ASSERT_GT(down, 0);
  auto* button = qobject_cast<QPushButton*>(s.shell->main_window().widget_for("enabled_new_3d_button"));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->text().toStdString(), "Instance 3D system: off");
  auto in_sight = [&] { return page->rect().contains(QRect(button->mapTo(page, QPoint()), button->size())); };
  ASSERT_TRUE(in_sight());

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(test::wait_for([button] { return button->text() == "Instance 3D system: on"; }));
  EXPECT_TRUE(app.render.render3d);
  EXPECT_EQ(bar->value(), down);
  EXPECT_TRUE(in_sight());
}

}  // namespace
}  // namespace trevant
