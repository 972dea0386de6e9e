// Under a display (xvfb-run): keys typed into the GL window reach the colour-map designer's name
// keyboard while it is open, A included (elsewhere it stands in for Alt), and a comma is refused.
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "app/app.h"
#include "qt/gl_host.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"
#include "scene_input/scene_input.h"
#include "support/gui_session.h"
#include "support/skip_or_fail.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

TEST(SceneKeysGui, KeysTypedIntoTheViewBuildTheMapNameWhileTheDesignersKeyboardIsOpen) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.1, "100000"));
  App& app = s.app();
  auto* tabs = s.shell->main_window().findChild<QTabWidget*>("tabControl1");
  ASSERT_NE(tabs, nullptr);
  // Every tab titled "3-D view" is made current in turn, so the last such tab wins; if none
  // matches, the current tab stays.
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "3-D view") tabs->setCurrentIndex(i);
  // The buttons are clicked in this order, and each must become visible within 2000 ms or the test
  // stops there.
  for (const char* name : {"enabled_new_3d_button", "go_3d"}) {
    auto* b = qobject_cast<QPushButton*>(s.shell->main_window().widget_for(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(test::wait_for([b] { return b->isVisible(); }, 2000)) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  qt::COpenGL* gl = s.shell->gl_host().widget();
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(test::wait_for([gl] { return gl->isVisible(); }, 2000));
  const int w = gl->gl_width(), h = gl->gl_height();
  // Maps a scene point to a widget pixel: one scene unit is h/3 pixels, the origin is the widget's
  // centre, and y grows upward. For example, with w=900 and h=600, the point (1, 0.5) gives (650,
  // 200).
  const auto at = [w, h](ScenePt p) {
    return QPoint(static_cast<int>(std::lround(p.x * h / 3.0 + w / 2.0)), static_cast<int>(std::lround(h / 2.0 - p.y * h / 3.0)));
  };
  const auto rows = global_button_rows(global_button_inputs(app.render.scene, app.render.strip, app.render.full_opengl,
                                                            app.builders.which_3d_show_2d_trace),
                                       global_button_origin(w, h));
  QTest::mouseClick(gl, Qt::LeftButton, {}, at(rows[2].centre));  // the designer
  ASSERT_TRUE(app.render.scene.which_3d_enable_colourmap_designer);
  const Rect name = designer_button_rect(3, false);
  // The click lands at the midpoint of the rectangle's corners.
  QTest::mouseClick(gl, Qt::LeftButton, {}, at({(name.x0 + name.x1) / 2, (name.y0 + name.y1) / 2}));
  ASSERT_TRUE(app.render.scene.which_3d_colourmap_designer_name_map_selected);

  gl->setFocus();
  // The comma is refused, so "Dawn, a" builds "Dawn a". Backspace leaves "Dawn ", and Key_A then
  // types the letter back rather than acting as a modifier.
  QTest::keyClicks(gl, "Dawn, a");
  QTest::keyClick(gl, Qt::Key_Backspace);
  QTest::keyClick(gl, Qt::Key_A);
  EXPECT_EQ(app.render.scene.which_3d_colourname_name_chars, "Dawn a");
  // The typed name must reach both the scene state and the designer's name box.
  EXPECT_EQ(app.vis3d.opengl_colourmap_maps_tb.text(), "Dawn a");
  // Return closes the name keyboard, which is why the later B keystroke must leave the name
  // unchanged.
  QTest::keyClick(gl, Qt::Key_Return);
  EXPECT_FALSE(app.render.scene.which_3d_colourmap_designer_name_map_selected);
  // With the keyboard closed the key is not typed.
  QTest::keyClick(gl, Qt::Key_B);
  EXPECT_EQ(app.vis3d.opengl_colourmap_maps_tb.text(), "Dawn a");
}

}  // namespace
}  // namespace trevant
