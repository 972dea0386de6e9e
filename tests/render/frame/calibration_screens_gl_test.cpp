// Drawn pixels of the calibration screens, the colour-map designer and the colour bars in an EGL
// surfaceless context with Mesa's software renderer: screen 1 without bookmarks keeps to its
// texts, button, left sphere, ring and axes; a bookmark inside the split lights the right
// sphere, and with the strip shown the spheres' axes end above it; the search map fills the
// central square only while it is on, also at speed 0; a bar whose map index lies outside the
// bank is not drawn. Skips when no GL context can be had.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <vector>

#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "app/mainloop_state.h"
#include "render/frame/calibration_screens.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "render/frame/scene_info.h"
#include "render/frame/strip_geometry.h"
#include "scene_input/scene_input.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::calibration_screens_gl_test {
namespace {

constexpr int kWidth = 1000, kHeight = 500;
constexpr int kEvents = 400;

struct CalibrationGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    app->vis3d.opengl_new_system_enable = true;
    // Split 1 of 400 events; row 7 holds magnetometer vectors on a sphere of radius 0.5.
    app->store.initial_events_per_file = kEvents;
    app->store.target_events = kEvents;
    app->mainloop.split_loaded_tb_value = 1;
    pass.assign(static_cast<std::size_t>(9 * 3 * kEvents), 0.0);
    for (int i = 0; i < kEvents; ++i) {
      const double a = i * 0.37, b = i * 0.11;
      double* p = &pass[static_cast<std::size_t>(3 * (7 * kEvents + i))];
      p[0] = 0.5 * std::cos(a) * std::cos(b);
      p[1] = 0.5 * std::sin(b);
      p[2] = 0.5 * std::sin(a) * std::cos(b);
    }
    app->render.pools.pass_data = [this](const App&) { return std::span<const double>(pass); };
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = kEvents - 1;
    app->bookmarks.bookmark_categ_2d_enabled.fill(true);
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
  static ScenePt scene(int px, int py) { return {(px - kWidth / 2.0) * 3.0 / kHeight, (kHeight / 2.0 - py) * 3.0 / kHeight}; }
  // Lit pixels within `radius` of (x, y).
  static int lit_near(const cv::Mat& img, double x, double y, double radius) {
    int n = 0;
    for (int py = 0; py < img.rows; ++py)
      for (int px = 0; px < img.cols; ++px) {
        const ScenePt p = scene(px, py);
        if (std::hypot(p.x - x, p.y - y) <= radius && img.at<cv::Vec3b>(py, px) != cv::Vec3b(0, 0, 0)) ++n;
      }
    return n;
  }
  std::vector<double> pass;
};

const double kYt0 = (kHeight / 2) / static_cast<double>(kHeight) * 3;

TEST_F(CalibrationGlTest, BookmarkScreenWithoutBookmarksDrawsOnlyItsTextsButtonLeftSphereRingAndAxes) {
  app->render.scene.which_3d_mag_corr_bm_selection = true;
  Bookmark outside;  // in the next split: not drawn
  outside.start = 500;
  outside.stop = 600;
  outside.selected_mag_correction = 1;
  app->bookmarks.store.items = {outside};
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "calibration_bookmarks_none.png").string(), img);
  int stray = 0;
  for (int py = 0; py < img.rows; ++py)
    for (int px = 0; px < img.cols; ++px) {
      if (img.at<cv::Vec3b>(py, px) == cv::Vec3b(0, 0, 0)) continue;
      const ScenePt p = scene(px, py);
      // The instructions, wrapped within the view, reach down to the button; the field strength's
      // spread is written beside and just below it, in two lines that end left of it.
      const bool texts = p.y > kYt0 - 0.9 && (p.x < -0.1 || p.y > kYt0 - 0.6);
      const bool button = std::abs(p.x) < 0.09 && std::abs(p.y - (kYt0 - 0.65)) < 0.045;
      const bool left_sphere = std::hypot(p.x + 1.7, p.y) < 0.72;  // globe 0.4, axes 0.65 at zoom 1
      const bool ring = std::abs(std::hypot(p.x, p.y) - 1) < 0.02;
      if (!(texts || button || left_sphere || ring)) ++stray;
    }
  EXPECT_EQ(stray, 0);
  EXPECT_GT(lit_near(img, -1.7, 0, 0.72), 200);  // the view's points, globe and axes
  EXPECT_GT(lit_near(img, 0, kYt0 - 0.65, 0.05), 50);  // the button

  // A bookmark inside split 1 selected for the correction lights the centre and right spheres.
  Bookmark inside;
  inside.start = 10;
  inside.stop = 300;
  inside.colour = {0, 1, 1, 1};  // cyan: no axis has it
  inside.selected_mag_correction = 1;
  app->bookmarks.store.items = {inside, outside};
  app->bookmarks.store.items[1].order = 1;
  const cv::Mat with = frame();
  cv::imwrite((test::test_output_folder() / "calibration_bookmarks_one.png").string(), with);
  EXPECT_GT(lit_near(with, 0, 0, 0.7), 200);
  EXPECT_GT(lit_near(with, 1.7, 0, 0.7), 200);
  int cyan = 0;
  for (int py = 0; py < with.rows; ++py)
    for (int px = 0; px < with.cols; ++px) {
      const ScenePt p = scene(px, py);
      cyan += std::hypot(p.x - 1.7, p.y) < 0.6 && with.at<cv::Vec3b>(py, px) == cv::Vec3b(255, 255, 0);
    }
  EXPECT_GT(cyan, 100) << "the bookmark's points in its colour";

  // With the strip shown (its button), the spheres' axis lines end above it: they ran down into
  // its traces.
  const auto rows = global_button_rows(global_button_inputs(app->render.scene, app->render.strip, app->render.full_opengl,
                                                            app->builders.which_3d_show_2d_trace),
                                       global_button_origin(kWidth, kHeight));
  const cv::Point strip_button = pixel(rows[10].centre.x, rows[10].centre.y);
  SceneMouse press;
  press.x = strip_button.x;
  press.y = strip_button.y;
  press.buttons = kMouseLeft;
  panel1_MouseDown(*app, press);
  panel1_MouseUp(*app, press);
  ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
  const cv::Mat strip = frame();
  const double top = strip_taken_areas(strip_frame(kWidth, kHeight), app->render.strip)[0].y1;
  int green = 0;
  for (int py = pixel(0, top).y; py < strip.rows; ++py)
    for (int px = 0; px < strip.cols; ++px) green += strip.at<cv::Vec3b>(py, px) == cv::Vec3b(0, 255, 0);
  EXPECT_EQ(green, 0) << "an axis line in the strip";
}

TEST_F(CalibrationGlTest, SearchMapFillsTheCentralSquareOnlyWhileOnAndFinishesAtSpeedZero) {
  app->render.scene.which_3d_mag_corr_bm_selection = true;
  EllipsoidWork& e = app->calibration.ellipsoid;
  e.max_ellipse = true;
  e.ellipsoid_min_var_x = e.ellipsoid_min_var_y = 179;  // the best cell's chords at the square's edge
  e.ellipsoid_range_search_final.assign(kSearchGridCells, 0.5);
  app->render.scene.max_ellipse_mousex = kWidth / 2 + 200;  // the click's chords held to the edge too
  app->render.scene.max_ellipse_mousey = kHeight / 2 - 200;
  const cv::Point inside = pixel(0.2, -0.2);
  EXPECT_EQ(frame().at<cv::Vec3b>(inside), cv::Vec3b(0, 0, 0)) << "map off: an empty square";
  e.ellipsoid_scan_map = true;  // a scan has run since the last search
  e.ellipse_cor_speed = 0;  // would never end; held to 1
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "calibration_search_map.png").string(), img);
  const Rgb green = elevation_ramp(0.5);
  EXPECT_EQ(img.at<cv::Vec3b>(inside), cv::Vec3b(static_cast<std::uint8_t>(std::lround(green.b * 255)),
                                                 static_cast<std::uint8_t>(std::lround(green.g * 255)),
                                                 static_cast<std::uint8_t>(std::lround(green.r * 255))));
  // A grid shorter than the map: the cells beyond it are grey, nothing is read past it.
  e.ellipsoid_range_search_final.assign(360, 0.5);
  const cv::Vec3b grey = frame().at<cv::Vec3b>(inside);
  EXPECT_NEAR(grey[0], 128, 2);
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[1], grey[2]);
}

TEST_F(CalibrationGlTest, ColourBarsDrawTheirMapAndNoneForAMapIndexOutsideTheBank) {
  VisModelState& m = app->vis3d;
  m.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
  fill_builtin_colourmaps(m.colourmap_bank_array);
  m.myVizCreated = 1;
  Visualisation& v = m.myViz[0];
  v.created = true;
  v.type = 2;
  v.toggle_view_colourmap = true;
  v.pos_x = 1.0;
  v.pos_y = 0.0;
  v.colourmap_index = 1;  // grey: entry k is k / 999
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "colour_bar.png").string(), img);
  const cv::Vec3b mid = img.at<cv::Vec3b>(pixel(1.05, 0.0));
  EXPECT_GT(mid[0], 0);
  EXPECT_EQ(mid[0], mid[1]);
  EXPECT_EQ(mid[1], mid[2]);
  EXPECT_LT(img.at<cv::Vec3b>(pixel(1.05, -0.45))[0], mid[0]);
  EXPECT_GT(img.at<cv::Vec3b>(pixel(1.05, 0.45))[0], mid[0]);
  v.colourmap_index = 50;
  EXPECT_EQ(frame().at<cv::Vec3b>(pixel(1.05, 0.0)), cv::Vec3b(0, 0, 0));
}

TEST_F(CalibrationGlTest, DesignerDrawsTheWorkingMapAndItsStopButtons) {
  VisModelState& m = app->vis3d;
  m.colourmap_bank.assign(kColourmapValues, 0.0);
  for (int i = 0; i < kColourmapEntries; ++i) m.colourmap_bank[static_cast<std::size_t>(3 * i + 2)] = 1.0;  // blue
  app->render.scene.which_3d_enable_colourmap_designer = true;
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "colourmap_designer.png").string(), img);
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(0.5, 0.85)), cv::Vec3b(255, 0, 0));
  // The buttons of stop 7 at x 1.996, from y 0.69 down to 0.63, and nothing below them.
  for (const double y : {0.69, 0.66, 0.63}) EXPECT_NE(img.at<cv::Vec3b>(pixel(1.985, y)), cv::Vec3b(0, 0, 0)) << y;  // beside the tick
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(1.985, 0.59)), cv::Vec3b(0, 0, 0));
  // An engaged instance or not, the title line is there.
  EXPECT_GT(lit_near(img, -1.2, 1.03, 0.03), 5);
}

TEST_F(CalibrationGlTest, SphereScreensDrawTheSphereAndSideBoxesAndReadCountsOnlyWithinTheirArrays) {
  EllipsoidWork& e = app->calibration.ellipsoid;
  e.mag_sphere_synth.clear();
  for (int i = 0; i < 5304; ++i) {
    const double a = i * 0.37, b = std::asin(2.0 * i / 5304 - 1);
    for (const double v : {0.5 * std::cos(a) * std::cos(b), 0.5 * std::sin(b), 0.5 * std::sin(a) * std::cos(b)})
      e.mag_sphere_synth.push_back(static_cast<float>(v));
  }
  app->render.scene.which_3d_mag_synth_intensity = 1.0f;
  e.which_3d_mag_synth = true;
  e.cloud_x = e.cloud_y = e.cloud_z = std::vector<double>(10, 0.1);
  e.ellipsoid_correct_colour_point_counter = 1'000'000;  // more than the cloud holds
  cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "calibration_synth.png").string(), img);
  EXPECT_GT(lit_near(img, 0, 0, 0.55), 300);
  const SideBoxes boxes = drawn_side_boxes(*app, kWidth, kHeight);
  EXPECT_GT(lit_near(img, boxes.upper.x0, (boxes.upper.y0 + boxes.upper.y1) / 2, 0.02), 0) << "the upper side box's left edge";
  EXPECT_GT(lit_near(img, boxes.lower.x0, (boxes.lower.y0 + boxes.lower.y1) / 2, 0.02), 0) << "the lower side box's left edge";
  EXPECT_EQ(lit_near(img, kSideBoxX, kYt0 - 0.01, 0.02), 0) << "nothing of the boxes at the view's top";

  // Several selections: a count beyond the array and a selection beyond the centre lists.
  e.which_3d_multi_mag_synth = true;
  e.all_mag_array_single.assign(30, 0.2f);
  e.all_mag_array_single_size = 1'000'000;
  e.all_mag_loaded_select_short_list = {0, 1};
  app->calibration.all_mag_loaded_select_short_list_which_3d_mag_synth_x.assign(2, 0.1f);
  e.all_mag_final_selected = 5;
  img = frame();
  EXPECT_GT(lit_near(img, 0, 0, 0.55), 300);
  EXPECT_GT(lit_near(img, 0, kYt0 - 0.73, 0.05), 50) << "the cancel button";
}

}  // namespace
}  // namespace trevant::calibration_screens_gl_test
