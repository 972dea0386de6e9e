// The stored magnetic centroids in the 3-D scene: loaded through "Load centroids" and shown by
// "Show centroids in 3-D", each is a line from the instance's origin along its direction, the
// selected one orange and the others white; unticking the box takes them away. Skips when no GL
// context can be had.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "calibration/calibration_state.h"
#include "calibration/centroid_files.h"
#include "app/mainloop_state.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::centroids_gl_test {
namespace {

constexpr int kWidth = 600, kHeight = 400;

struct CentroidsGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    app->vis3d.opengl_new_system_enable = true;
    install_instance_drawing(*app);
    connect_centroid_file_handlers(*app);  // as the main loop does: "Load centroids"
  }
  cv::Mat frame(const char* name = nullptr) {
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    if (!app->render.ptr22) return {};
    cv::Mat img = app->render.ptr22->clone();
    if (name) cv::imwrite((test::test_output_folder() / name).string(), img);
    return img;
  }
  static cv::Point pixel(double x, double y) {
    return {static_cast<int>(std::lround(x / 3.0 * kHeight + kWidth / 2.0)),
            static_cast<int>(std::lround(kHeight / 2.0 - y / 3.0 * kHeight))};
  }
  // Pixels within 2 pixels of scene point (x, y) near colour `c` (blue, green, red).
  static int count_near(const cv::Mat& img, double x, double y, cv::Vec3b c) {
    const cv::Point p = pixel(x, y);
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int px = p.x + dx, py = p.y + dy;
        if (px < 0 || py < 0 || px >= img.cols || py >= img.rows) continue;
        const cv::Vec3b v = img.at<cv::Vec3b>(py, px);
        n += std::abs(v[0] - c[0]) <= 12 && std::abs(v[1] - c[1]) <= 12 && std::abs(v[2] - c[2]) <= 12;
      }
    return n;
  }
};

TEST_F(CentroidsGlTest, LoadedCentroidsAreDrawnAlongTheirDirectionsWhileTheBoxIsTicked) {
  // An XYZ dot plot at the middle of the scene, unturned, scale 1: its coordinates are the scene's.
  Visualisation& v = app->vis3d.myViz[0];
  v.type = 2;
  v.created = true;
  v.scale = 1;
  v.rotation_matrix = kIdentity4f;
  app->vis3d.myVizCreated = 1;

  const auto file = dir.path() / "two_centroids.csv";
  std::ofstream(file) << "2,\n0.6,0.8,0,10,0,0,1,10,5,0,1,\n-0.8,0.6,0,11,0,0,2,11,5,0,2,\n";
  dialogs.file_answers.push_back(file.string());
  app->calibration.load_centroids.click();
  ASSERT_EQ(app->calibration.centroids.size(), 2u);
  app->calibration.view_centroids_cb.set_checked(true);
  app->mainloop.control_caches.run_pass();  // the list's selection colours them; the box shows them
  EXPECT_TRUE(app->mainloop.opengl_state_change);

  const cv::Vec3b white{255, 255, 255}, orange{77, 128, 255};
  const cv::Mat shown = frame("centroids_shown.png");
  // The first centroid (not selected) white halfway along (0.6, 0.8); the second (selected, the
  // last loaded) orange halfway along (-0.8, 0.6); neither beyond its unit length.
  EXPECT_GE(count_near(shown, 0.3, 0.4, white), 2);
  EXPECT_GE(count_near(shown, 0.54, 0.72, white), 2);
  EXPECT_GE(count_near(shown, -0.4, 0.3, orange), 2);
  EXPECT_GE(count_near(shown, -0.72, 0.54, orange), 2);
  EXPECT_EQ(count_near(shown, -0.4, 0.3, white), 0);
  EXPECT_EQ(count_near(shown, 0.66, 0.88, white), 0);  // a tenth beyond its end

  // Choosing the first in the list makes it the orange one.
  app->calibration.centroid_combo.set_selected_index(0);
  app->mainloop.control_caches.run_pass();
  const cv::Mat reselected = frame();
  EXPECT_GE(count_near(reselected, 0.3, 0.4, orange), 2);
  EXPECT_GE(count_near(reselected, -0.4, 0.3, white), 2);

  app->calibration.view_centroids_cb.set_checked(false);
  app->mainloop.control_caches.run_pass();
  const cv::Mat hidden = frame();
  EXPECT_EQ(count_near(hidden, 0.3, 0.4, orange), 0);
  EXPECT_EQ(count_near(hidden, -0.4, 0.3, white), 0);
}

}  // namespace
}  // namespace trevant::centroids_gl_test
