// Drawn pixels of the scene's panels in an EGL surfaceless context with Mesa's software renderer:
// the open menu lights only its hovered line, the axis gizmo draws in its own viewport and leaves
// the orthographic scene behind it, the rotation sphere stays within its radius, and the limits
// panels and keypads draw where their hit-test shapes are. Skips when no GL context can be had.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/mainloop_state.h"
#include "render/frame/frame_setup.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "render/frame/scene_panels.h"
#include "render/frame/scene_panels_gl.h"
#include "scene_input/scene_input.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_panels_gl_test {
namespace {

constexpr int kWidth = 1000, kHeight = 500;

struct ScenePanelsGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    app->vis3d.opengl_new_system_enable = true;
  }
  Visualisation& engage(int type) {
    app->vis3d.myVizCreated = 1;
    app->vis3d.which_3d_engaged = 1;
    Visualisation& v = app->vis3d.myViz[0];
    v.type = type;
    v.created = true;
    v.scale = 1;
    v.rotation_matrix = kIdentity4f;
    return v;
  }
  cv::Mat frame(std::function<void(const render_frame_inputs&, RenderOutputs&)> scene = {}) {
    for (RenderLayer& l : app->render.render_layers)
      if (l.name == "instance_drawing") l.draw = scene;
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    return app->render.ptr22 ? app->render.ptr22->clone() : cv::Mat();
  }
  static cv::Point pixel(double x, double y) {
    return {static_cast<int>(std::lround(x / 3.0 * kHeight + kWidth / 2.0)),
            static_cast<int>(std::lround(kHeight / 2.0 - y / 3.0 * kHeight))};
  }
  // The same hue as `b`: `a` scaled so its largest channel is b's (a smoothed line is dimmer).
  static bool near_hue(cv::Vec3b a, cv::Vec3b b, int tolerance) {
    const int am = std::max({a[0], a[1], a[2]}), bm = std::max({b[0], b[1], b[2]});
    if (am == 0) return false;
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[k] * bm / am - b[k]) > tolerance) return false;
    return true;
  }
  static bool near(cv::Vec3b a, cv::Vec3b b, int tolerance) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[k] - b[k]) > tolerance) return false;
    return true;
  }
  static cv::Vec3b bgr(Rgb c) {
    return {static_cast<uchar>(std::lround(c.b * 255)), static_cast<uchar>(std::lround(c.g * 255)),
            static_cast<uchar>(std::lround(c.r * 255))};
  }
  // The pixel of the largest channel sum within a pixel of `p` (across a smoothed line).
  static cv::Vec3b brightest(const cv::Mat& img, cv::Point p) {
    cv::Vec3b best(0, 0, 0);
    for (int dy = -1; dy <= 1; ++dy) {
      const cv::Vec3b v = img.at<cv::Vec3b>(p.y + dy, p.x);
      if (v[0] + v[1] + v[2] > best[0] + best[1] + best[2]) best = v;
    }
    return best;
  }
  // Pixels in `img` within `r` that are not the clear colour (black).
  static int lit_in(const cv::Mat& img, cv::Rect r) {
    r &= cv::Rect(0, 0, img.cols, img.rows);
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += img.at<cv::Vec3b>(y, x) != cv::Vec3b(0, 0, 0);
    return n;
  }
};

TEST_F(ScenePanelsGlTest, AnOpenMenuLightsTheHoveredLineOnly) {
  InstanceScene& scene = app->vis3d.scene;
  scene.which_3d_main_menu = true;
  scene.which_3d_main_menu_ready = true;
  scene.which_3d_main_menu_x = 600;
  scene.which_3d_main_menu_y = 60;
  app->render.scene.which_3d_main_menu_selected = 3;
  const ScenePt centre = frame_pixel_to_scene(600, 60, kWidth, kHeight);
  const Rgb text = frame_text_colour(0);
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "scene_main_menu.png").string(), img);
  // Each bar's right end, past its text.
  for (int i = 0; i < kMainMenuLines; ++i) {
    const cv::Vec3b at = img.at<cv::Vec3b>(pixel(centre.x + 0.44, menu_line_y(centre.y, i)));
    if (i == 3)
      EXPECT_TRUE(near(at, bgr(swapped(text)), 3)) << "line " << i << ' ' << at;
    else
      EXPECT_TRUE(near(at, bgr(kMenuLineBar), 3)) << "line " << i << ' ' << at;
  }
  // Not ready: nothing lit, whatever the selection.
  scene.which_3d_main_menu_ready = false;
  const cv::Mat plain = frame();
  EXPECT_TRUE(near(plain.at<cv::Vec3b>(pixel(centre.x + 0.44, menu_line_y(centre.y, 3))), bgr(kMenuLineBar), 3));
  // Closed: the bar's place is clear.
  scene.which_3d_main_menu = false;
  EXPECT_EQ(frame().at<cv::Vec3b>(pixel(centre.x + 0.44, menu_line_y(centre.y, 3))), cv::Vec3b(0, 0, 0));
}

TEST_F(ScenePanelsGlTest, AfterTheGizmoAQuadLandsWhereTheOrthographicRuleSays) {
  Visualisation& v = engage(2);
  v.perspective_boxes = true;
  // The mouse over the gizmo's disc lights it.
  const Render3dState& r = app->render;
  SceneMouse over;
  over.x = r.ortho_marker_x + r.opengl_3d_width_val / 2;
  over.y = r.opengl_3d_height_val - (r.ortho_marker_y + r.opengl_3d_height_val / 2);
  panel1_MouseMove(*app, over);
  ASSERT_TRUE(r.scene.which_3d_ortho_ready);
  // A red square of 0.1 at (1.0, -0.5) in the scene's own units, drawn by the instances' layer
  // with whatever viewport and projection the layers before it left.
  const auto square = [](const render_frame_inputs&, RenderOutputs&) {
    glDisable(GL_BLEND);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3d(0.95, -0.55, 0);
    glVertex3d(1.05, -0.55, 0);
    glVertex3d(1.05, -0.45, 0);
    glVertex3d(0.95, -0.45, 0);
    glEnd();
  };
  const cv::Mat img = frame(square);
  cv::imwrite((test::test_output_folder() / "scene_axis_gizmo.png").string(), img);
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(1.0, -0.5)), cv::Vec3b(0, 0, 255));
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(1.04, -0.46)), cv::Vec3b(0, 0, 255));
  EXPECT_NE(img.at<cv::Vec3b>(pixel(1.07, -0.5)), cv::Vec3b(0, 0, 255));
  // The gizmo's handle: the scene's centre moved by a quarter of the window right and up.
  const cv::Point handle(kWidth / 2 + kWidth / 4, kHeight / 2 - kHeight / 4);
  const cv::Vec3b h = img.at<cv::Vec3b>(handle);
  EXPECT_GT(h[1], 100) << h;
  EXPECT_GT(lit_in(img, cv::Rect(handle.x - 40, handle.y - 40, 80, 80)), 200);
  // Without perspective boxes no gizmo.
  v.perspective_boxes = false;
  EXPECT_EQ(lit_in(frame(square), cv::Rect(handle.x - 40, handle.y - 40, 80, 80)), 0);
}

TEST_F(ScenePanelsGlTest, RotationSphereIsDrawnWithinItsRadiusWhileTheInstanceIsHeld) {
  Visualisation& v = engage(2);
  v.pos_x = -1.0;
  v.pos_y = 0.0;
  v.rotation_sphere_size = 0.6;
  v.grey_level = 100;
  app->render.opengl_sphere_points.set_value(10);  // "Globe and rotation sphere points"
  app->mainloop.control_caches.run_pass();
  ASSERT_EQ(app->render.scene.sphere_num_points, 10);
  const cv::Point c = pixel(-1.0, 0.0);
  const int r = static_cast<int>(0.6 / 3.0 * kHeight);  // 100 pixels
  const cv::Rect around(c.x - r - 20, c.y - r - 20, 2 * r + 40, 2 * r + 40);
  EXPECT_EQ(lit_in(frame(), around), 0);  // not held
  app->render.scene.mouse_down_selected = true;
  const cv::Mat img = frame();
  EXPECT_GT(lit_in(img, around), 100);
  // Nothing outside the radius (two pixels for the points' size).
  int outside = 0;
  for (int y = around.y; y < around.y + around.height; ++y)
    for (int x = around.x; x < around.x + around.width; ++x)
      if (std::hypot(x - c.x, y - c.y) > r + 2) outside += img.at<cv::Vec3b>(y, x) != cv::Vec3b(0, 0, 0);
  EXPECT_EQ(outside, 0);
  // A type without a sphere, and a magnetometer screen, draw none; neither does 0 points fail.
  v.type = 4;
  EXPECT_EQ(lit_in(frame(), around), 0);
  v.type = 2;
  // Under the bookmark screen (which draws its own spheres there) the held sphere adds nothing.
  app->render.scene.which_3d_mag_corr_bm_selection = true;
  const int screen_only = [&] {
    app->render.scene.mouse_down_selected = false;
    const int n = lit_in(frame(), around);
    app->render.scene.mouse_down_selected = true;
    return n;
  }();
  EXPECT_EQ(lit_in(frame(), around), screen_only);
  app->render.scene.which_3d_mag_corr_bm_selection = false;
  app->render.opengl_sphere_points.set_value(0);  // held to the fewest the control offers
  app->mainloop.control_caches.run_pass();
  EXPECT_GT(lit_in(frame(), around), 0);
}

TEST_F(ScenePanelsGlTest, LimitsPanelAndKeypadDrawWhereTheirBoxesAre) {
  Visualisation& v = engage(3);
  v.limits_2d3d[8] = 3.14159265;
  SceneFrameState& s = app->render.scene;
  s.which_3d_view_2d3d_limits = true;
  s.which_3d_2d3d_limits_panel_x = -1.5;
  s.which_3d_2d3d_limits_panel_y = 0.9;
  s.which_3d_view_2d3d_limits_box = 1;  // chosen: outlined in (col1, 2 col2, col3)
  s.which_3d_set_2d3d_limits = true;
  s.which_3d_input_string = "-";
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "scene_limits_keypad.png").string(), img);
  const LimitsPanel p = limits_panel(ScenePanel::Limits2d3d, {-1.5, 0.9}, v, {});
  const Rgb text = frame_text_colour(0);
  // The chosen box's top edge and an unchosen editable box's top edge.
  const RoundedBox chosen = limits_value_box(p, p.rows[4], false);
  const RoundedBox other = limits_value_box(p, p.rows[5], true);
  // Top edges (half height 0.035), beside the value's text: the brightest pixel across the
  // smoothed line.
  const auto edge = [&](const RoundedBox& b) { return brightest(img, pixel(b.cx + 0.115, b.cy + 0.035)); };
  EXPECT_TRUE(near_hue(edge(chosen), bgr(Rgb{text.r, std::min(1.0f, 2 * text.g), text.b}), 25)) << edge(chosen);
  EXPECT_TRUE(near_hue(edge(other), bgr(swapped(text)), 25)) << edge(other);
  // Read-only rows have no outline: the panel's backing shows there.
  const cv::Vec3b backing = bgr(Rgb{text.r / 8, text.g / 8, text.b / 8});
  EXPECT_TRUE(near(edge(limits_value_box(p, p.rows[1], true)), backing, 2)) << edge(limits_value_box(p, p.rows[1], true));
  // Every keypad key's outline is drawn: its top edge's middle is lit.
  const ScenePt k = keypad_centre(ScenePanel::Limits2d3d, {-1.5, 0.9});
  for (int key = 0; key < kKeypadKeys; ++key) {
    const RoundedBox b = keypad_key_box(k, key);
    EXPECT_GT(lit_in(img, cv::Rect(pixel(b.cx, b.cy + 0.06).x - 2, pixel(b.cx, b.cy + 0.06).y - 2, 5, 5)), 0) << key;
  }
}

// Regression: the DR threshold/coefficient panel had no backing, so the track behind it ran
// through its labels and values.
TEST_F(ScenePanelsGlTest, TheDrThresholdPanelHidesWhatLiesBehindItUnderItsBacking) {
  Visualisation& v = engage(11);
  v.dr_marked_events = true;  // a row a marked-event value, the widest panel
  SceneFrameState& s = app->render.scene;
  s.which_3d_view_dr_threshold_coeff = true;
  s.which_3d_dr_threshold_coeff_panel_x = -0.5;
  s.which_3d_dr_threshold_coeff_panel_y = 0.9;
  const auto white = [](const render_frame_inputs&, RenderOutputs&) {  // a track filling the view
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3d(-3, -1.5, 0);
    glVertex3d(3, -1.5, 0);
    glVertex3d(3, 1.5, 0);
    glVertex3d(-3, 1.5, 0);
    glEnd();
  };
  const cv::Mat img = frame(white);
  cv::imwrite((test::test_output_folder() / "scene_dr_threshold_backing.png").string(), img);
  const LimitsPanel p = limits_panel(ScenePanel::DrThreshold, {-0.5, 0.9}, v, {});
  const Rect a = limits_panel_area(p);
  const Rgb text = frame_text_colour(0);
  const cv::Vec3b backing = bgr(Rgb{text.r / 8, text.g / 8, text.b / 8});
  // Inside the edge, clear of any text: the backing, not the white behind it.
  for (const ScenePt q : {ScenePt{a.x0 + 0.015, a.y0 + 0.015}, ScenePt{a.x1 - 0.015, a.y1 - 0.015},
                          ScenePt{a.x0 + 0.015, (a.y0 + a.y1) / 2}})
    EXPECT_TRUE(near(img.at<cv::Vec3b>(pixel(q.x, q.y)), backing, 2)) << q.x << " " << q.y;
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(a.x1 + 0.03, a.y1 + 0.03)), cv::Vec3b(255, 255, 255));
}

}  // namespace
}  // namespace trevant::scene_panels_gl_test
