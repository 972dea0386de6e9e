// Under a display (xvfb-run), with the mouse on the running program at 1366 x 768: what trapped a
// new user in the scene. A right click beyond a node-to-node instance's drawing opens the add
// menu; the frame shown after a new plot's release holds the built plot with the pointer still; the wheel over a menu row leaves the instance beneath as it was; the creation
// after the scene's last slot says why nothing is made.
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "qt/gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

struct Scene {
  qt::COpenGL* gl = nullptr;
  int width = 0, height = 0;

  QPoint at(ScenePt p) const {
    return {static_cast<int>(std::lround(p.x * height / 3.0 + width / 2.0)),
            static_cast<int>(std::lround(height / 2.0 - p.y * height / 3.0))};
  }
  void move(QPoint p) const {
    QMouseEvent e(QEvent::MouseMove, p, gl->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gl, &e);
  }
  void wheel(QPoint p, int notches) const {
    QWheelEvent e(p, gl->mapToGlobal(p), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(gl, &e);
  }
  // A right click on the background at `p`, then a click on the add menu's line `caption`
  // (the pointer goes there and stays).
  void add(App& app, QPoint p, std::string_view caption) const {
    QTest::mouseClick(gl, Qt::RightButton, {}, p);
    ASSERT_TRUE(app.vis3d.scene.which_3d_main_menu) << caption;
    const auto lines = main_menu_lines(app.io.quillan);
    const auto line = std::find(lines.begin(), lines.end(), caption);
    ASSERT_NE(line, lines.end()) << caption;
    const ScenePt centre = frame_pixel_to_scene(app.vis3d.scene.which_3d_main_menu_x,
                                                app.vis3d.scene.which_3d_main_menu_y, width, height);
    const RoundedBox box = main_menu_line_box(centre, static_cast<int>(line - lines.begin()));
    const QPoint on = at({box.cx, box.cy});
    move(on);
    QTest::mouseClick(gl, Qt::LeftButton, {}, on);
  }
  // The engaged instance's menu row whose text begins with `text`.
  std::optional<MenuRow> row(const App& app, std::string_view text) const {
    for (const MenuRow& r : engaged_menu_rows(app, scene_half_width(width, height)))
      if (!r.header && r.text.rfind(text, 0) == 0) return r;
    return std::nullopt;
  }
  void click_row(App& app, std::string_view text) const {
    const std::optional<MenuRow> r = row(app, text);
    ASSERT_TRUE(r.has_value()) << text;
    const QPoint p = at({r->box.cx, r->box.cy});
    move(p);
    QTest::mouseClick(gl, Qt::LeftButton, {}, p);
  }
};

// The demo card loaded, the instance system on and the view shown, all with the mouse.
std::optional<Scene> open_scene(test::GuiSession& s) {
  if (!s.exposed || !s.load_demo_card(0.5, "100000")) return std::nullopt;
  App& app = s.app();
  QWidget& window = s.shell->main_window();
  auto* tabs = window.findChild<QTabWidget*>("tabControl1");
  if (tabs == nullptr) return std::nullopt;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "3-D view")
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
  for (const char* name : {"enabled_new_3d_button", "go_3d"}) {
    auto* b = qobject_cast<QPushButton*>(s.shell->main_window().widget_for(name));
    if (b == nullptr || !test::wait_for([b] { return b->isVisible(); }, 2000)) return std::nullopt;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }
  if (!app.render.render3d) return std::nullopt;
  qt::COpenGL* gl = s.shell->gl_host().widget();
  if (gl == nullptr || !test::wait_for([gl] { return gl->isVisible(); }, 2000)) return std::nullopt;
  return Scene{gl, gl->gl_width(), gl->gl_height()};
}

// Pixels that differ between two images inside a square around (cx, cy).
int changed_pixels(const QImage& a, const QImage& b, QPoint centre, int half) {
  int n = 0;
  for (int y = std::max(centre.y() - half, 0); y < std::min(centre.y() + half, a.height()); ++y)
    for (int x = std::max(centre.x() - half, 0); x < std::min(centre.x() + half, a.width()); ++x)
      n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(SceneNewUserGui, ANodeToNodeInstanceLeavesTheBackgroundBeyondItsDrawingToRightClicks) {
  test::GuiSession s;
  const std::optional<Scene> sc = open_scene(s);
  if (!sc) SKIP_OR_FAIL_ON_CI("no GL view here");
  App& app = s.app();
  sc->add(app, {300, 250}, "XYZ plot");
  ASSERT_EQ(app.vis3d.myVizCreated, 1);
  sc->click_row(app, "Node-to-node view");
  ASSERT_EQ(app.vis3d.myVizCreated, 2);
  const Visualisation& n2n = app.vis3d.myViz[1];
  ASSERT_EQ(n2n.type, 50);
  const double sphere = rotation_sphere_radius(n2n, sc->height);
  const QPoint centre(n2n.screen_x, n2n.screen_y);
  // Points inside the node-to-node's rotation sphere, beyond its drawing, on the background.
  int tried = 0;
  // (The node-to-node instance stands beside the plot, towards the middle: the points lie away
  // from the plot.)
  for (const QPoint offset : {QPoint(200, -150), QPoint(260, 150), QPoint(-200, 200), QPoint(0, -200)}) {
    const QPoint p = centre + offset;
    if (p.x() < 0 || p.y() < 0 || p.x() >= sc->width || p.y() >= sc->height) continue;
    if (std::hypot(offset.x(), offset.y()) >= sphere) continue;
    if (sc->row(app, "").has_value() &&
        menu_row_at(engaged_menu_rows(app, scene_half_width(sc->width, sc->height)),
                    frame_pixel_to_scene(p.x(), p.y(), sc->width, sc->height).x,
                    frame_pixel_to_scene(p.x(), p.y(), sc->width, sc->height).y) >= 0)
      continue;
    ++tried;
    sc->move(p);
    QTest::mouseClick(sc->gl, Qt::RightButton, {}, p);
    EXPECT_TRUE(app.vis3d.scene.which_3d_main_menu) << "right click at " << offset.x() << ", " << offset.y();
    QTest::mouseClick(sc->gl, Qt::RightButton, {}, p);  // a second right click closes it
    EXPECT_FALSE(app.vis3d.scene.which_3d_main_menu);
  }
  EXPECT_GE(tried, 2);
  // The add menu's line made there lands on the background, not in the node-to-node instance.
  sc->add(app, centre + QPoint(-200, 200), "XY plot");
  EXPECT_EQ(app.vis3d.myVizCreated, 3);
  EXPECT_EQ(app.vis3d.myViz[2].type, 1);
  EXPECT_EQ(app.vis3d.myViz[1].type, 50);
}

// The frame shown after the release is the frame of the built plot: with the pointer still, a
// frame drawn now adds nothing to it (the build's frame was not left for a later move).
TEST(SceneNewUserGui, TheFrameShownAfterTheReleaseHoldsTheBuiltPlotWithThePointerStill) {
  test::GuiSession s;
  const std::optional<Scene> sc = open_scene(s);
  if (!sc) SKIP_OR_FAIL_ON_CI("no GL view here");
  App& app = s.app();
  sc->add(app, {300, 250}, "XY plot");
  ASSERT_EQ(app.vis3d.myVizCreated, 1);
  Visualisation& plot = app.vis3d.myViz[0];
  ASSERT_GT(plot.point_count, 1000);
  QTest::qWait(300);
  const QImage shown = sc->gl->grabFramebuffer();
  const double progress = plot.transition_progress;
  app.mainloop.opengl_state_change = true;
  ASSERT_TRUE(call_opengl_create(app));
  ASSERT_EQ(plot.transition_progress, progress);  // the same state drawn again
  const int half = static_cast<int>(sc->height / 3.0 * plot.scale);
  EXPECT_EQ(changed_pixels(shown, sc->gl->grabFramebuffer(), {plot.screen_x, plot.screen_y}, half), 0);
  // And the plot is in it: without its points the same frame differs.
  const std::int32_t points = plot.point_count;
  plot.point_count = 0;
  request_3d_frame(app);
  const QImage without = sc->gl->grabFramebuffer();
  plot.point_count = points;
  request_3d_frame(app);
  EXPECT_GT(changed_pixels(shown, without, {plot.screen_x, plot.screen_y}, half), 0);
}

TEST(SceneNewUserGui, TheWheelOverAMenuRowLeavesTheInstanceBeneathUnchanged) {
  test::GuiSession s;
  const std::optional<Scene> sc = open_scene(s);
  if (!sc) SKIP_OR_FAIL_ON_CI("no GL view here");
  App& app = s.app();
  sc->add(app, {760, 250}, "XY plot");
  ASSERT_EQ(app.vis3d.myVizCreated, 1);
  Visualisation& plot = app.vis3d.myViz[0];
  // Grown with the wheel over its centre until its rotation sphere reaches under its own menu.
  const QPoint centre(plot.screen_x, plot.screen_y);
  std::optional<MenuRow> beneath;
  for (int i = 0; i < 20 && !beneath; ++i) {
    sc->wheel(centre, 1);
    const double r = rotation_sphere_radius(plot, sc->height);
    for (const MenuRow& row : engaged_menu_rows(app, scene_half_width(sc->width, sc->height))) {
      const QPoint p = sc->at({row.box.cx, row.box.cy});
      if (row.text.rfind("Delete", 0) == 0 && std::hypot(p.x() - centre.x(), p.y() - centre.y()) < r) beneath = row;
    }
  }
  ASSERT_TRUE(beneath.has_value()) << "no menu row over the plot";
  const float scale = plot.scale;
  const QPoint p = sc->at({beneath->box.cx, beneath->box.cy});
  sc->move(p);
  sc->wheel(p, 2);
  sc->wheel(p, -1);
  EXPECT_EQ(plot.scale, scale);
  EXPECT_EQ(plot.type, 1);
}

TEST(SceneNewUserGui, TheCreationAfterTheLastSlotMakesNothingAndTheAddMenuSaysNoneAreLeft) {
  test::GuiSession s;
  const std::optional<Scene> sc = open_scene(s);
  if (!sc) SKIP_OR_FAIL_ON_CI("no GL view here");
  App& app = s.app();
  // Made and deleted: a deleted instance keeps its slot.
  for (int k = 0; k < kVisualisationSlots; ++k) {
    sc->add(app, {200, 300}, "XY plot");
    ASSERT_EQ(app.vis3d.myVizCreated, k + 1);
    sc->click_row(app, "Delete");
    ASSERT_EQ(app.vis3d.myViz[static_cast<std::size_t>(k)].type, 0);
  }
  s.dialogs.clear();
  sc->add(app, {200, 300}, "XY plot");
  EXPECT_EQ(app.vis3d.myVizCreated, kVisualisationSlots);
  EXPECT_EQ(add_menu_lines(false, app.vis3d.myVizCreated).front(), "None left: restart");
  EXPECT_FALSE(s.dialogs.was_shown(kNoVisualisationSlotLeft)) << testing::PrintToString(s.dialogs.messages());
  EXPECT_FALSE(app.vis3d.scene.which_3d_main_menu);
}

// "Copy instance" put the copy on its source, "Line up" laid five name tags over one another, the
// copy at the scene's copy limit was refused without a word, and "Hide: On" left the ball drawn.
TEST(SceneNewUserGui, CopiesLieBesideTheirSourceLinedUpTagsKeepApartAndARefusedCopySaysWhy) {
  test::GuiSession s;
  const std::optional<Scene> sc = open_scene(s);
  if (!sc) SKIP_OR_FAIL_ON_CI("no GL view here");
  App& app = s.app();
  VisModelState& m = app.vis3d;
  sc->add(app, {300, 250}, "XYZ+Height plot");
  ASSERT_EQ(m.myVizCreated, 1);
  while (m.myVizCreated < 5) {
    const int before = m.myVizCreated;
    sc->click_row(app, "Copy instance");
    ASSERT_EQ(m.myVizCreated, before + 1);
    const Visualisation& source = m.myViz[0];
    const Visualisation& copy = m.myViz[static_cast<std::size_t>(before)];
    EXPECT_GT(std::hypot(copy.screen_x - source.screen_x, copy.screen_y - source.screen_y), 20) << "copy " << before;
  }
  sc->click_row(app, "Line up");
  // The name tags' bars, pairwise apart.
  struct Bar {
    double x0, x1, y0, y1;
  };
  std::vector<Bar> bars;
  for (int i = 0; i < m.myVizCreated; ++i) {
    const Visualisation& v = m.myViz[static_cast<std::size_t>(i)];
    ASSERT_TRUE(v.show_hide_label);
    const double n = static_cast<double>(name_tag_text(i, v).size());
    const ScenePt c = name_tag_centre(v);
    const double half = (n - 1) * kNameTagHalfStep + 0.0175;
    bars.push_back({c.x - half, c.x + half, c.y - 0.0175, c.y + 0.0175});
  }
  for (std::size_t i = 0; i < bars.size(); ++i)
    for (std::size_t j = i + 1; j < bars.size(); ++j) {
      const bool apart = bars[i].x1 <= bars[j].x0 || bars[j].x1 <= bars[i].x0 || bars[i].y1 <= bars[j].y0 ||
                         bars[j].y1 <= bars[i].y0;
      EXPECT_TRUE(apart) << "tags " << i + 1 << " and " << j + 1;
    }

  // "Hide" on the ball: nothing of it is drawn, and its menu stays to show it again.
  Visualisation& ball = m.myViz[0];
  const int half = std::max(static_cast<int>(sc->height / 3.0 * ball.scale), 4);
  const auto drawn = [&] {
    const QImage frame = sc->gl->grabFramebuffer();
    int n = 0;
    for (int y = std::max(ball.screen_y - half, 0); y < std::min(ball.screen_y + half, frame.height()); ++y)
      for (int x = std::max(ball.screen_x - half, 0); x < std::min(ball.screen_x + half, frame.width()); ++x)
        n += qGray(frame.pixel(x, y)) > 40;
    return n;
  };
  request_3d_frame(app);
  ASSERT_GT(drawn(), 20);
  sc->click_row(app, "Hide");
  ASSERT_TRUE(ball.hidden);
  request_3d_frame(app);
  EXPECT_EQ(drawn(), 0);
  sc->click_row(app, "Hide");
  EXPECT_FALSE(ball.hidden);

  // Copies up to the scene's copy limit; the next one says why none is made.
  while (m.myVizCreated < kVisualisationSlots - 1) {
    const int before = m.myVizCreated;
    sc->click_row(app, "Copy instance");
    ASSERT_EQ(m.myVizCreated, before + 1);
  }
  s.dialogs.clear();
  sc->click_row(app, "Copy instance");
  EXPECT_EQ(m.myVizCreated, kVisualisationSlots - 1);
  const std::vector<std::string> said = s.dialogs.messages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("No copy is made", 0), 0u) << said[0];
}

}  // namespace
}  // namespace trevant
