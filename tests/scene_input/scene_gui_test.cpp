// Under a display (xvfb-run): the README's 3-D demo step done with the mouse on the running
// program's widgets. The demo card is loaded; "Instance 3D system: off", "Save on capture" and
// "Show 3D" are clicked on the "3-D view" page; right clicks in the GL window open the add menu,
// whose lines create an X-Y dot plot and a ball; the ball is turned by a drag and the plot zoomed
// by the wheel; hovering global button 5 changes the drawn frame and clicking it captures the
// scene into a file in the card's folder, in which the plot's points are found, and into the
// capture window, which opens wholly on the screen in front of the main window. With the mouse
// still afterwards no frame is drawn.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "qt/gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_panels.h"
#include "scene_input/main_window_clicks.h"
#include "scene_input/scene_input.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using test::click_control;
using test::click_page_tab;

struct GlMouse {
  QWidget* gl;
  int width, height;

  // The pixel of a scene point (the inverse of the frame's rule).
  QPoint at(ScenePt p) const {
    return {static_cast<int>(std::lround(p.x * height / 3.0 + width / 2.0)),
            static_cast<int>(std::lround(height / 2.0 - p.y * height / 3.0))};
  }
  void move(QPoint p, Qt::MouseButtons held = Qt::NoButton) const {
    QMouseEvent e(QEvent::MouseMove, p, gl->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &e);
  }
  void wheel(QPoint p, int notches) const {
    QWheelEvent e(p, gl->mapToGlobal(p), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(gl, &e);
  }
  // A right click on the background at `p`, then a click on the add menu's line `caption`.
  void add_through_menu(App& app, QPoint p, std::string_view caption) const {
    QTest::mouseClick(gl, Qt::RightButton, {}, p);
    ASSERT_TRUE(app.vis3d.scene.which_3d_main_menu) << caption;
    const auto lines = main_menu_lines(app.io.quillan);
    const auto line = std::find(lines.begin(), lines.end(), caption);
    ASSERT_NE(line, lines.end()) << caption;
    // The menu opens at the click, moved in where its lines would leave the view.
    const ScenePt centre = frame_pixel_to_scene(app.vis3d.scene.which_3d_main_menu_x,
                                                app.vis3d.scene.which_3d_main_menu_y, width, height);
    const RoundedBox box = main_menu_line_box(centre, static_cast<int>(line - lines.begin()));
    const QPoint on = at({box.cx, box.cy});
    move(on);
    QTest::mouseClick(gl, Qt::LeftButton, {}, on);
  }
};

TEST(SceneMouseGui, TheDemoStepWithTheMouseAloneCreatesTurnsZoomsAndCapturesAPlotWithItsPointsDrawn) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.5, "100000"));
  App& app = s.app();
  QWidget& window = s.shell->main_window();

  // The outputs land in the folder of the "Output folder" box (the TXT filter set it to the
  // desktop): here the test's own folder.
  app.io.textBox3.set_text(s.dir.path().string());
  click_page_tab(window, "3-D view");
  auto* system = click_control<QPushButton>(s, "enabled_new_3d_button");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->text(), "Instance 3D system: on");
  auto* save = click_control<QCheckBox>(s, "capture_opengl_immediate_cb");
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->isChecked());
  auto* show = click_control<QPushButton>(s, "go_3d");
  ASSERT_NE(show, nullptr);
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  qt::COpenGL* gl = s.shell->gl_host().widget();
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(test::wait_for([gl] { return gl->isVisible(); }, 2000));
  const GlMouse mouse{gl, gl->gl_width(), gl->gl_height()};
  ASSERT_EQ(mouse.width, 1111);
  ASSERT_EQ(mouse.height, 500);

  // An X-Y dot plot on the left, a ball on the right.
  mouse.add_through_menu(app, {260, 320}, "XY plot");
  ASSERT_EQ(app.vis3d.myVizCreated, 1);
  mouse.add_through_menu(app, {560, 230}, "XYZ+Height plot");
  ASSERT_EQ(app.vis3d.myVizCreated, 2);
  Visualisation& plot = app.vis3d.myViz[0];
  Visualisation& ball = app.vis3d.myViz[1];
  EXPECT_EQ(plot.type, 1);
  EXPECT_EQ(ball.type, 3);
  EXPECT_GT(plot.point_count, 1000);  // built on the release of the click that made it
  EXPECT_GT(ball.point_count, 1000);

  // A drag turns the ball.
  const Matrix4f before = ball.rotation_matrix;
  const QPoint centre(ball.screen_x, ball.screen_y);
  QTest::mousePress(gl, Qt::LeftButton, {}, centre);
  for (int dx = 5; dx <= 40; dx += 5) mouse.move(centre + QPoint(dx, dx / 2), Qt::LeftButton);
  QTest::mouseRelease(gl, Qt::LeftButton, {}, centre + QPoint(40, 20));
  EXPECT_NE(ball.rotation_matrix, before);

  // Two notches of the wheel away from the user over the plot zoom it in.
  const float scale = plot.scale;
  mouse.wheel({plot.screen_x, plot.screen_y}, 2);
  EXPECT_NEAR(plot.scale, scale * 1.21f, 1e-5);

  // Hovering global button 5 lights it in the drawn frame; a click captures the scene to a file.
  const auto rows = global_button_rows(
      global_button_inputs(app.render.scene, app.render.strip, app.render.full_opengl,
                           app.builders.which_3d_show_2d_trace),
      global_button_origin(mouse.width, mouse.height));
  const QPoint capture = mouse.at(rows[5].centre);
  mouse.move(capture + QPoint(0, 40));
  const QImage unlit = gl->grabFramebuffer();
  mouse.move(capture);
  EXPECT_TRUE(app.render.scene.which_3d_bkgd4_ready);
  EXPECT_NE(gl->grabFramebuffer(), unlit);
  const std::filesystem::path lands = output_path(app, {kScreenshot3dTag, kScreenshot3dExtension});
  EXPECT_EQ(lands.parent_path(), s.dir.path());
  QTest::mouseClick(gl, Qt::LeftButton, {}, capture);
  ASSERT_TRUE(std::filesystem::is_regular_file(lands)) << lands;
  // The capture shows in its own window, wholly on the screen and in front of the main window.
  const auto capture_window = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName().toStdString() == kCaptureWindowName) return w;
    return static_cast<QWidget*>(nullptr);
  };
  ASSERT_TRUE(test::wait_for([&] { return capture_window() != nullptr; }, 5000));
  const QRect screen(0, 0, test::GuiSession::kScreenWidth, test::GuiSession::kScreenHeight);
  EXPECT_TRUE(test::wait_for([&] { return screen.contains(capture_window()->frameGeometry()); }, 3000));
  const QRect copy = capture_window()->frameGeometry();
  EXPECT_TRUE(screen.contains(copy)) << copy.x() << ", " << copy.y() << " " << copy.width() << " x " << copy.height();
  EXPECT_EQ(QApplication::topLevelAt(copy.center()), capture_window());
  const cv::Mat shot = cv::imread(lands.string(), cv::IMREAD_COLOR);
  ASSERT_EQ(shot.cols, mouse.width);
  ASSERT_EQ(shot.rows, mouse.height);

  // The plot's points: what changes in its square when the same frame is drawn without them.
  const std::int32_t points = plot.point_count;
  plot.point_count = 0;
  capture_3d_actual_function(app);
  plot.point_count = points;
  ASSERT_TRUE(app.render.ptr22 && app.render.ptr22->size() == shot.size());
  const int half = static_cast<int>(mouse.height / 3.0 * plot.scale);
  const cv::Rect square = cv::Rect(plot.screen_x - half, plot.screen_y - half, 2 * half, 2 * half) &
                          cv::Rect(0, 0, shot.cols, shot.rows);
  cv::Mat diff;
  cv::absdiff(shot(square), (*app.render.ptr22)(square), diff);
  cv::Mat grey;
  cv::cvtColor(diff, grey, cv::COLOR_BGR2GRAY);
  EXPECT_GT(cv::countNonZero(grey), 100) << "no points of the plot in the captured scene";
  cv::imwrite((test::test_output_folder() / "scene_demo_capture.png").string(), shot);

  // The mouse still: once the morphs of the new instances are done, nothing draws.
  ASSERT_TRUE(test::wait_for([&] { return plot.transition_progress >= 100 && ball.transition_progress >= 100; }, 5000));
  QTest::qWait(50);
  const int frames = app.render.frames_drawn;
  QTest::qWait(500);
  EXPECT_EQ(app.render.frames_drawn, frames);
  QTest::mouseClick(show, Qt::LeftButton);
}

}  // namespace
}  // namespace trevant
