// Drawn pixels of the scene's information layer in an EGL surfaceless context with Mesa's
// software renderer: a pie of only unmarked events is a grey disc, the notices' icons stand where
// their hit boxes are, and the layer keeps out of the magnetometer screens. Skips when no GL
// context can be had.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>

#include "render/frame/frame_setup.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "render/frame/scene_info.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_info_gl_test {
namespace {

constexpr int kWidth = 1000, kHeight = 500;

struct SceneInfoGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    app->vis3d.opengl_new_system_enable = true;
  }
  cv::Mat frame() {
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    return app->render.ptr22 ? app->render.ptr22->clone() : cv::Mat();
  }
  static cv::Point pixel(double x, double y) {
    return {static_cast<int>(std::lround(x / 3.0 * kHeight + kWidth / 2.0)),
            static_cast<int>(std::lround(kHeight / 2.0 - y / 3.0 * kHeight))};
  }
};

TEST_F(SceneInfoGlTest, APieOfOnlyUnmarkedEventsIsAGreyDisc) {
  SceneFrameState& s = app->render.scene;
  s.show_marked_events_pie_charts = true;
  PieLists& pie = app->builders.pie;
  pie.pie_f = {};
  pie.pie_i = {};
  pie.pie_f[0] = 1.0f;
  pie.pie_i[0] = 10000;
  const double xl0 = -(kWidth / 2) / static_cast<double>(kHeight) * 3;
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "scene_pie_grey.png").string(), img);
  // The top face, tilted: a disc 0.25 wide and 0.125 high round its centre, all grey 0.5.
  for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{0.2, 0.0}, std::pair{-0.2, 0.0}, std::pair{0.0, 0.1},
                               std::pair{0.0, -0.1}, std::pair{0.15, 0.07}}) {
    const cv::Vec3b c = img.at<cv::Vec3b>(pixel(xl0 + 1.7 + dx, -1.3 + dy));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], 128, 2) << dx << ' ' << dy << ' ' << c;
  }
  // No share: no pie.
  pie.pie_f[0] = 0;
  EXPECT_EQ(frame().at<cv::Vec3b>(pixel(xl0 + 1.7, -1.3)), cv::Vec3b(0, 0, 0));
}

TEST_F(SceneInfoGlTest, NoticeIconsStandInTheirHitBoxesAndKeepOutOfTheMagnetometerScreens) {
  SceneFrameState& s = app->render.scene;
  s.opengl_window_enter = true;
  app->vis3d.myVizCreated = 2;
  app->vis3d.myViz[0].tracking = true;
  app->vis3d.myViz[0].created = app->vis3d.myViz[1].created = true;
  app->vis3d.myViz[1].type = 7;
  app->vis3d.which_3d_engaged = 2;  // a rose plot: the rotation notice too
  const double xl0 = -(kWidth / 2) / static_cast<double>(kHeight) * 3, yt0 = (kHeight / 2) / static_cast<double>(kHeight) * 3;
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "scene_notices.png").string(), img);
  for (const double d : {0.16, 0.24}) {
    const Rect r = notice_icon(xl0 + 0.08, yt0, d);
    // Red at the middle of its lower edge, farthest from its white cross.
    const cv::Vec3b c = img.at<cv::Vec3b>(pixel((r.x0 + r.x1) / 2, r.y0 + 0.004));
    EXPECT_EQ(c, cv::Vec3b(0, 0, 255)) << d;
  }
  // No third notice.
  const Rect third = notice_icon(xl0 + 0.08, yt0, 0.32);
  EXPECT_EQ(img.at<cv::Vec3b>(pixel((third.x0 + third.x1) / 2, third.y0 + 0.004)), cv::Vec3b(0, 0, 0));
  s.which_3d_mag_corr_bm_selection = true;
  const Rect first = notice_icon(xl0 + 0.08, yt0, 0.16);
  EXPECT_EQ(frame().at<cv::Vec3b>(pixel((first.x0 + first.x1) / 2, first.y0 + 0.004)), cv::Vec3b(0, 0, 0));
}

}  // namespace
}  // namespace trevant::scene_info_gl_test
