// Drawn pixels, in an EGL surfaceless context with Mesa's software renderer: the scene's depth
// range and pixel rule, and a capture of a known scene through the frame driver. Skips when no
// GL context can be had.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <opencv2/core.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

#include "render/frame/gl_frame_fixture.h"
#include "render/frame/fixed_models.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_rules.h"

namespace trevant::frame_gl_test {
namespace {

constexpr int kWidth = 400, kHeight = 200;

void quad(float x0, float y0, float x1, float y1, float z) {
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, z);
  glVertex3f(x1, y0, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x0, y1, z);
  glEnd();
}

struct FrameGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    // These tests look at the scene's own pixels: the frame's overlay (global buttons) is left out.
    for (RenderLayer& l : app->render.render_layers)
      if (l.name == "global_buttons") l.draw = nullptr;
  }
  // Draws `scene` in the instances' layer and captures the frame.
  const cv::Mat& capture(std::function<void()> scene) {
    for (RenderLayer& l : app->render.render_layers)
      if (l.name == "instance_drawing") l.draw = [scene](const render_frame_inputs&, RenderOutputs&) { scene(); };
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    return *app->render.ptr22;
  }
};

TEST_F(FrameGlTest, QuadsAtTheNearAndFarLimitsBothShow) {
  const cv::Mat& img = capture([] {
    glColor3f(1, 0, 0);
    quad(-2.5f, -1, -0.5f, 1, 30.0f);
    glColor3f(0, 1, 0);
    quad(0.5f, -1, 2.5f, 1, -20.0f);
  });
  EXPECT_EQ(img.at<cv::Vec3b>(kHeight / 2, kWidth / 4), cv::Vec3b(0, 0, 255));
  EXPECT_EQ(img.at<cv::Vec3b>(kHeight / 2, 3 * kWidth / 4), cv::Vec3b(0, 255, 0));
  EXPECT_EQ(img.at<cv::Vec3b>(kHeight / 2, kWidth / 2), cv::Vec3b(0, 0, 0));
}

TEST_F(FrameGlTest, AQuadLandsOnThePixelTheSceneRuleGives) {
  const struct {
    int px, py;
  } probes[] = {{300, 50}, {17, 180}, {200, 100}};
  for (const auto& p : probes) {
    // A quad of half a pixel around the centre of pixel (px, py).
    const ScenePoint c = pixel_to_scene(p.px + 0.5, p.py + 0.5, kWidth, kHeight);
    const float h = 0.25f * 3.0f / kHeight;
    const cv::Mat& img = capture([&] {
      glColor3f(1, 1, 1);
      quad(static_cast<float>(c.x) - h, static_cast<float>(c.y) - h, static_cast<float>(c.x) + h,
           static_cast<float>(c.y) + h, 0);
    });
    EXPECT_EQ(img.at<cv::Vec3b>(p.py, p.px), cv::Vec3b(255, 255, 255)) << p.px << "," << p.py;
    EXPECT_EQ(cv::countNonZero(img.reshape(1)), 3) << p.px << "," << p.py;
  }
}

TEST_F(FrameGlTest, CaptureOfAKnownSceneGivesTopDownBgr) {
  const cv::Mat& img = capture([] {
    glColor3f(1, 0, 0);  // top half red
    quad(-3, 0, 3, 1.5f, 0);
    glColor3f(0, 0, 1);  // bottom half blue
    quad(-3, -1.5f, 3, 0, 0);
    glColor3f(0, 1, 0);  // a green square in the top left corner
    quad(-3, 1.0f, -2.5f, 1.5f, 1);
  });
  EXPECT_EQ(img.cols, kWidth);
  EXPECT_EQ(img.rows, kHeight);
  EXPECT_EQ(img.at<cv::Vec3b>(kHeight / 4, kWidth / 2), cv::Vec3b(0, 0, 255));
  EXPECT_EQ(img.at<cv::Vec3b>(3 * kHeight / 4, kWidth / 2), cv::Vec3b(255, 0, 0));
  EXPECT_EQ(img.at<cv::Vec3b>(2, 2), cv::Vec3b(0, 255, 0));
  EXPECT_EQ(img.at<cv::Vec3b>(kHeight - 3, 2), cv::Vec3b(255, 0, 0));
}

TEST_F(FrameGlTest, HousingsDrawInsideTheirBoards) {
  // The Kestan board seen from above fills x +-0.2 scaled by 4: x +-0.8 of the scene.
  const cv::Mat& img = capture([] {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(4, 4, 4);
    glRotatef(90, 1, 0, 0);  // the board's x-z plane faces the viewer
    draw_orv_kestan_303();
  });
  const ScenePoint inside = {0.7, 0.0}, outside = {0.9, 0.0};
  auto pixel = [](ScenePoint s) {
    return cv::Point(static_cast<int>((s.x / 3.0 * kHeight) + kWidth / 2.0), static_cast<int>(kHeight / 2.0 - s.y / 3.0 * kHeight));
  };
  EXPECT_NE(img.at<cv::Vec3b>(pixel(inside)), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(outside)), cv::Vec3b(0, 0, 0));
}

}  // namespace
}  // namespace trevant::frame_gl_test
