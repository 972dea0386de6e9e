// Under a display (xvfb-run): the 3-D scene answers the hand. With the demo card loaded and the
// view shown through the "3-D view" page, the mouse alone leaves the full-window view, releases an
// engaged instance, turns the histograms, rose, orientation sphere and GPS track, lets a new ball
// settle with the mouse still, shows a colour bar and captures an inverted scene.
#include <QAbstractButton>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "qt/gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus_gl.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// The program with the demo card loaded, the instance system on and the 3-D view shown, all by
// clicks on the "3-D view" page.
struct ShownScene {
  test::GuiSession s;
  qt::COpenGL* gl = nullptr;
  int width = 0, height = 0;
  bool ok = false;

  ShownScene() {
    if (!s.exposed || !s.load_demo_card(0.5, "100000")) return;
    App& a = s.app();
    a.io.textBox3.set_text(s.dir.path().string());  // outputs land in the test's folder
    auto* tabs = s.shell->main_window().findChild<QTabWidget*>("tabControl1");
    if (tabs == nullptr) return;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "3-D view")
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    click("enabled_new_3d_button");
    click("go_3d");
    refresh();
    ok = a.render.render3d && gl != nullptr;
  }
  App& app() { return s.app(); }
  void click(const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(s.shell->main_window().widget_for(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(test::wait_for([b] { return b->isVisible(); }, 2000)) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }
  // The GL widget and its size, after the view was made again.
  void refresh() {
    gl = s.shell->gl_host().widget();
    if (gl == nullptr) return;
    test::wait_for([this] { return gl->isVisible(); }, 2000);
    width = gl->gl_width();
    height = gl->gl_height();
  }
  QPoint at(ScenePt p) const {
    return {static_cast<int>(std::lround(p.x * height / 3.0 + width / 2.0)),
            static_cast<int>(std::lround(height / 2.0 - p.y * height / 3.0))};
  }
  void move(QPoint p, Qt::MouseButtons held = Qt::NoButton) const {
    QMouseEvent e(QEvent::MouseMove, p, gl->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &e);
  }
  void left(QPoint p) const {
    move(p);
    QTest::mouseClick(gl, Qt::LeftButton, {}, p);
  }
  QPoint global_button(int k) {
    App& a = app();
    const auto rows = global_button_rows(global_button_inputs(a.render.scene, a.render.strip, a.render.full_opengl,
                                                              a.builders.which_3d_show_2d_trace),
                                         global_button_origin(width, height));
    return at(rows[static_cast<std::size_t>(k)].centre);
  }
  // A right click on the backdrop at `p` and a click on the add menu's line `caption`.
  void add(QPoint p, std::string_view caption) {
    App& a = app();
    QTest::mouseClick(gl, Qt::RightButton, {}, p);
    ASSERT_TRUE(a.vis3d.scene.which_3d_main_menu) << caption;
    const auto lines = main_menu_lines(a.io.quillan);
    const auto line = std::find(lines.begin(), lines.end(), caption);
    ASSERT_NE(line, lines.end()) << caption;
    const ScenePt centre =
        frame_pixel_to_scene(a.vis3d.scene.which_3d_main_menu_x, a.vis3d.scene.which_3d_main_menu_y, width, height);
    const RoundedBox box = main_menu_line_box(centre, static_cast<int>(line - lines.begin()));
    left(at({box.cx, box.cy}));
  }
  // The engaged instance's menu row whose text starts with `caption`, clicked.
  void menu_row(std::string_view caption) {
    const std::vector<MenuRow> rows = engaged_menu_rows(app(), scene_half_width(width, height));
    for (const MenuRow& r : rows)
      if (!r.header && r.text.starts_with(caption)) {
        left(at({r.box.cx, r.box.cy}));
        return;
      }
    ADD_FAILURE() << "no menu row " << caption;
  }
  QImage frame() const { return gl->grabFramebuffer(); }
};

// The pixels of `a` and `b` that differ inside `r`.
int differing(const QImage& a, const QImage& b, QRect r) {
  r &= a.rect();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

#define SHOWN_SCENE(name)                                   \
  ShownScene name;                                          \
  ASSERT_TRUE(name.s.exposed);                              \
  if (!name.ok) SKIP_OR_FAIL_ON_CI("no GL context here");

TEST(SceneHandGui, TheFullWindowButtonClickedTwiceGivesBackThePageControls) {
  SHOWN_SCENE(sc);
  App& app = sc.app();
  QWidget& window = sc.s.shell->main_window();
  auto* tabs = window.findChild<QTabWidget*>("tabControl1");
  ASSERT_NE(tabs, nullptr);
  const int view_height = sc.height;

  sc.left(sc.global_button(0));
  EXPECT_TRUE(app.render.full_opengl);
  EXPECT_FALSE(tabs->isVisible());
  ASSERT_TRUE(app.render.render3d);
  sc.refresh();

  sc.left(sc.global_button(0));
  EXPECT_FALSE(app.render.full_opengl);
  EXPECT_TRUE(test::wait_for([tabs] { return tabs->isVisible(); }, 2000));
  for (const char* name : {"go_3d", "capture_opengl_image2", "export_captured_opengl2"}) {
    QWidget* w = window.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->isVisible()) << name;
  }
  EXPECT_TRUE(app.render.render3d);
  sc.refresh();
  EXPECT_EQ(sc.height, view_height);
}

TEST(SceneHandGui, ARightClickOnTheBackdropReleasesTheEngagedInstanceAndTheDesignerAnswers) {
  SHOWN_SCENE(sc);
  App& app = sc.app();
  sc.add({300, 300}, "XY plot");
  ASSERT_EQ(app.vis3d.which_3d_engaged, 1);
  sc.left(sc.global_button(2));  // the colour-map designer
  ASSERT_TRUE(app.render.scene.which_3d_enable_colourmap_designer);

  // Engaged: the designer does not answer under the mouse.
  const Rect store = designer_button_rect(0, false);
  const QPoint designer = sc.at({(store.x0 + store.x1) / 2, (store.y0 + store.y1) / 2});
  sc.move(designer);
  EXPECT_FALSE(app.render.scene.which_3d_colourmap_designer_store_map_ready);

  // A right click on the backdrop releases it (the add menu opens; a second right click closes it).
  QTest::mouseClick(sc.gl, Qt::RightButton, {}, QPoint(sc.width / 2, sc.height - 30));
  EXPECT_EQ(app.vis3d.which_3d_engaged, 0);
  QTest::mouseClick(sc.gl, Qt::RightButton, {}, QPoint(sc.width / 2, sc.height - 30));
  EXPECT_FALSE(app.vis3d.scene.which_3d_main_menu);

  sc.move(designer + QPoint(0, 60));
  const QImage away = sc.frame();
  sc.move(designer);
  EXPECT_TRUE(app.render.scene.which_3d_colourmap_designer_store_map_ready);
  const QRect around(designer - QPoint(40, 15), designer + QPoint(40, 15));
  EXPECT_GT(differing(away, sc.frame(), around), 0) << "the designer's button does not light";
}

TEST(SceneHandGui, ADragTurnsTheHistogramTheOrientationSphereTheRoseAndTheGpsTrack) {
  SHOWN_SCENE(sc);
  App& app = sc.app();
  const struct {
    int type;
    const char* caption;
  } kinds[] = {{4, "1D/2D hist plot"}, {6, "Orientation/pitch plot"}, {7, "Rose plot"}, {9, "GPS"}};
  for (const auto& kind : kinds) {
    sc.add({sc.width / 2, sc.height / 2}, kind.caption);
    const int k = app.vis3d.which_3d_engaged - 1;
    ASSERT_GE(k, 0) << kind.caption;
    Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
    ASSERT_EQ(v.type, kind.type);
    ASSERT_TRUE(test::wait_for([&v] { return v.transition_progress >= 100; }, 3000)) << kind.caption;
    const QPoint centre(v.screen_x, v.screen_y);
    const int half = static_cast<int>(sc.height / 3.0 * v.scale);
    const QRect square(centre - QPoint(half, half), centre + QPoint(half, half));
    sc.move(centre);
    const QImage before = sc.frame();
    QTest::mousePress(sc.gl, Qt::LeftButton, {}, centre);
    for (int d = 6; d <= 60; d += 6) sc.move(centre + QPoint(d, d / 2), Qt::LeftButton);
    QTest::mouseRelease(sc.gl, Qt::LeftButton, {}, centre + QPoint(60, 30));
    sc.move(centre);
    EXPECT_GT(differing(before, sc.frame(), square), 50) << kind.caption << " looks the same after a drag";
    // Removed, so that the next kind is drawn alone.
    sc.menu_row("Delete");
  }
}

// The morph advances a step per pass of the main loop, which keeps running while it lasts (it
// slept before, and a new ball took about 50 s to settle). How fast the passes come depends on the
// machine; that they come with the mouse still does not.
TEST(SceneHandGui, ANewBallSettlesWithTheMouseStill) {
  SHOWN_SCENE(sc);
  App& app = sc.app();
  sc.add({sc.width / 2, sc.height / 2}, "XYZ+Height plot");
  ASSERT_EQ(app.vis3d.myVizCreated, 1);
  const Visualisation& ball = app.vis3d.myViz[0];
  const double start = ball.transition_progress;
  // With the mouse still the loop keeps passing, each pass a step: the morph moves on by itself.
  // A morph lasts about 0.6 s of frames, so where one frame takes that long (a loaded machine
  // under the sanitizers) it has ended with its first frame.
  if (start < 100) {
    EXPECT_TRUE(test::wait_for([&] { return ball.transition_progress > start; }))
        << "the morph stalls while the mouse is still";
  }
  EXPECT_TRUE(test::wait_for([&ball] { return ball.transition_progress >= 100; }, 60000));
  // Once settled, nothing draws.
  QTest::qWait(300);
  const int frames = app.render.frames_drawn;
  QTest::qWait(400);
  EXPECT_EQ(app.render.frames_drawn, frames);
}

TEST(SceneHandGui, ColourBarOnDrawsTheInstancesColourMapBesideIt) {
  SHOWN_SCENE(sc);
  App& app = sc.app();
  sc.add({sc.width / 2, sc.height / 2}, "XYZ plot");
  Visualisation& v = app.vis3d.myViz[0];
  ASSERT_TRUE(test::wait_for([&v] { return v.transition_progress >= 100; }, 3000));
  sc.menu_row("Colour bar");
  ASSERT_TRUE(v.toggle_view_colourmap);
  sc.move({5, 5});
  const QImage img = sc.frame();
  const std::span<const double> map = colour_bar_map(v, app.vis3d.colourmap_bank_array, app.vis3d.colourmap_bank);
  ASSERT_EQ(map.size(), static_cast<std::size_t>(kColourBarLines) * 3);
  const double x = v.pos_x + 0.05, y = v.pos_y;
  // Near the bottom the map's first entries, near the top its last.
  for (const auto& [dy, entry] : {std::pair{-0.45, 50}, std::pair{0.45, 950}}) {
    const QColor c = img.pixelColor(sc.at({x, y + dy}));
    const std::size_t e = static_cast<std::size_t>(entry) * 3;
    EXPECT_NEAR(c.red(), map[e] * 255, 12) << dy;
    EXPECT_NEAR(c.green(), map[e + 1] * 255, 12) << dy;
    EXPECT_NEAR(c.blue(), map[e + 2] * 255, 12) << dy;
  }
}

TEST(SceneHandGui, TheWheelOnTheCaptureButtonInvertsTheSavedCapture) {
  SHOWN_SCENE(sc);
  App& app = sc.app();
  sc.click("capture_opengl_immediate_cb");
  const QPoint capture = sc.global_button(5);
  sc.move(capture);
  EXPECT_TRUE(app.render.scene.which_3d_enable_screen_capture) << "the capture button's light is off";
  QWheelEvent e(capture, sc.gl->mapToGlobal(capture), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(sc.gl, &e);
  ASSERT_TRUE(app.render.scene.which_3d_colour_save_invert);
  const std::filesystem::path lands = output_path(app, {kScreenshot3dTag, kScreenshot3dExtension});
  sc.left(capture);
  ASSERT_TRUE(std::filesystem::is_regular_file(lands)) << lands;
  const cv::Mat shot = cv::imread(lands.string(), cv::IMREAD_COLOR);
  ASSERT_FALSE(shot.empty());
  // The black backdrop is white in the saved file (a corner away from every button and text).
  const cv::Vec3b corner = shot.at<cv::Vec3b>(shot.rows / 2, shot.cols - 3);
  const QColor on_screen = sc.frame().pixelColor(sc.width - 3, sc.height / 2);
  EXPECT_EQ(corner[2], 255 - on_screen.red());
  EXPECT_EQ(corner[1], 255 - on_screen.green());
  EXPECT_EQ(corner[0], 255 - on_screen.blue());
}

}  // namespace
}  // namespace trevant
