// Drawn pixels of the dead-reckoning view in an EGL surfaceless context with Mesa's software
// renderer, the view plugged into the frame's instance layer as the instance drawing loop does:
// the track in its own colours, the correction hairs in theirs, the GPS overlay joined by its
// (0.8, 0.5, 0.7) strip, and nothing for a hidden instance. Also the dead-reckoning menu's table.
// Skips when no GL context can be had.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>

#include "gps/dead_reckoning.h"
#include "render/frame/dead_reckoning_scene_gl.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "render/menus/instance_menus.h"
#include "scene_input/scene_input.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::dead_reckoning_scene_gl_test {
namespace {

constexpr int kWidth = 600, kHeight = 600;

template <class T>
ZeroedArray<T> array_of(std::initializer_list<T> values) {
  ZeroedArray<T> a(values.size());
  std::copy(values.begin(), values.end(), a.data());
  return a;
}

struct DrSceneGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    app->vis3d.opengl_new_system_enable = true;
    for (RenderLayer& l : app->render.render_layers)
      if (l.name == "instance_drawing")
        l.draw = [](const render_frame_inputs& in, RenderOutputs&) {
          for (int k = 0; k < kVisualisationSlots; ++k) draw_dead_reckoning_scene(in, k);
        };
    Visualisation& v = app->vis3d.myViz[0];
    assign_creation_values(v);
    v.type = 11;
    v.scale = 1;
    v.view_angle_x = v.view_angle_y = v.view_angle_z = 0;  // the ground plane faces the viewer
    v.dr_use_pitch_2 = false;
    v.dr_line_width = 3;
    app->vis3d.myVizCreated = 1;
    // A track across the middle, red at its west end and blue at its east end.
    InstancePools& p = app->builders.pools.write(0);
    p.new_3d_data_array = array_of<double>({-0.5, 0, 0, 0.5, 0, 0});
    p.new_3d_data_colour_array = array_of<double>({1, 0, 0, 1, 0, 0, 1, 1});
    v.point_count = 2;
  }
  cv::Mat frame() {
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    return app->render.ptr22 ? app->render.ptr22->clone() : cv::Mat();
  }
  // Scene (x, y) at the instance's depth to the captured image's pixel (3 scene units high).
  static cv::Point pixel(double x, double y) {
    return {static_cast<int>(std::lround(x / 3.0 * kHeight + kWidth / 2.0)),
            static_cast<int>(std::lround(kHeight / 2.0 - y / 3.0 * kHeight))};
  }
  // The distance (sum over red, green, blue) to `rgb` of the closest pixel within 5 pixels of `at`.
  static double nearest(const cv::Mat& img, cv::Point at, cv::Vec3b rgb) {
    double best = 1e9;
    for (int dy = -5; dy <= 5; ++dy)
      for (int dx = -5; dx <= 5; ++dx) {
        const cv::Vec3b c = img.at<cv::Vec3b>(at.y + dy, at.x + dx);
        best = std::min(best, std::abs(c[2] - rgb[0]) + std::abs(c[1] - rgb[1]) + std::abs(c[0] - rgb[2]) + 0.0);
      }
    return best;
  }
};

TEST_F(DrSceneGlTest, TrackHairsAndOverlayStripInTheirColours) {
  Visualisation& v = app->vis3d.myViz[0];
  DrBuilderState& d = app->builders.dr;
  v.dr_correction_hairs = true;
  d.dr_correction_hairs_3d = {0.1025f, -0.5f, 0, 0.1025f, -0.9f, 0};  // through pixel centres
  d.dr_correction_hairs_3d_colour = {0, 1, 0, 1, 0, 1, 0, 1};
  d.dr_correction_hairs_count = 1;
  v.dr_overlay_gps = true;
  v.dr_gps_correction = true;
  v.dr_gps_undersample = 1;
  app->builders.pools.write(0).new_3d_data_array_gps = {-0.6, 0.5, 0, 0.6, 0.5, 0};
  v.dr_gps_overlay_count = 2;
  v.dr_overlay_thickness = 1;
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "dr_scene.png").string(), img);
  // The track: red towards its west end, blue towards its east end.
  EXPECT_LT(nearest(img, pixel(-0.45, 0), {255, 0, 0}), 60);
  EXPECT_LT(nearest(img, pixel(0.45, 0), {0, 0, 255}), 60);
  // The hair, green.
  EXPECT_LT(nearest(img, pixel(0.1025, -0.7), {0, 255, 0}), 60);
  // The overlay joined by its strip.
  EXPECT_LT(nearest(img, pixel(0, 0.5), {204, 128, 179}), 90);
  // Nothing where nothing was asked for.
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(0, -1.2)), img.at<cv::Vec3b>(pixel(-1.3, -1.3)));

  // Hidden: nothing of it.
  v.hidden = true;
  const cv::Mat none = frame();
  EXPECT_GT(nearest(none, pixel(-0.45, 0), {255, 0, 0}), 200);
  EXPECT_GT(nearest(none, pixel(0.1025, -0.7), {0, 255, 0}), 200);
  // Another type: nothing either.
  v.hidden = false;
  v.type = 2;
  EXPECT_GT(nearest(frame(), pixel(-0.45, 0), {255, 0, 0}), 200);
}

// A track of a million points drew every layer smoothed and blended while the hand turned it (about
// one frame a second): held, a long track is drawn as a plain strip, and the full drawing returns
// on release.
TEST_F(DrSceneGlTest, ALongTrackIsAPlainStripWhileTheHandHoldsItsView) {
  Visualisation& v = app->vis3d.myViz[0];
  // Half the points at the west end (red), half at the east end (blue): one long leg between.
  constexpr std::int64_t kPoints = 200'000;
  InstancePools& p = app->builders.pools.write(0);
  p.new_3d_data_array = ZeroedArray<double>(3 * kPoints);
  p.new_3d_data_colour_array = ZeroedArray<double>(4 * kPoints);
  for (std::int64_t i = 0; i < kPoints; ++i) {
    const bool east = i >= kPoints / 2;
    p.new_3d_data_array[static_cast<std::size_t>(3 * i)] = east ? 0.5 : -0.5;
    p.new_3d_data_colour_array[static_cast<std::size_t>(4 * i)] = east ? 0 : 1;
    p.new_3d_data_colour_array[static_cast<std::size_t>(4 * i + 2)] = east ? 1 : 0;
    p.new_3d_data_colour_array[static_cast<std::size_t>(4 * i + 3)] = 1;
  }
  v.point_count = static_cast<std::int32_t>(kPoints);
  v.dr_correction_hairs = true;  // a hair below the track
  DrBuilderState& d = app->builders.dr;
  d.dr_correction_hairs_3d = {0.1025f, -0.5f, 0, 0.1025f, -0.9f, 0};
  d.dr_correction_hairs_3d_colour = {0, 1, 0, 1, 0, 1, 0, 1};
  d.dr_correction_hairs_count = 1;
  const cv::Mat full = frame();
  cv::imwrite((test::test_output_folder() / "dr_track_full.png").string(), full);
  // A left press on the track engages it and holds its view.
  SceneMouse m;
  m.x = pixel(0, 0).x, m.y = pixel(0, 0).y;
  m.buttons = kMouseLeft;
  panel1_MouseDown(*app, m);
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  const cv::Mat held = frame();
  cv::imwrite((test::test_output_folder() / "dr_track_held.png").string(), held);
  const auto thickness = [](const cv::Mat& img, cv::Point at) {
    int n = 0;
    for (int dy = -6; dy <= 6; ++dy) n += img.at<cv::Vec3b>(at.y + dy, at.x) != img.at<cv::Vec3b>(at.y - 40, at.x);
    return n;
  };
  EXPECT_GE(thickness(full, pixel(-0.3, 0)), 3) << "three pixels wide";
  EXPECT_EQ(thickness(held, pixel(-0.3, 0)), 1) << "one plain pixel";
  EXPECT_LT(nearest(held, pixel(-0.45, 0), {255, 0, 0}), 60) << "in its own colours";
  EXPECT_LT(nearest(full, pixel(0.1025, -0.7), {0, 255, 0}), 60);
  EXPECT_GT(nearest(held, pixel(0.1025, -0.7), {0, 255, 0}), 200) << "the hairs and the rest wait for the release";
  panel1_MouseUp(*app, m);
  EXPECT_EQ(cv::countNonZero(cv::Mat(frame() != full).reshape(1)), 0);
}

TEST(DrSceneMenu, RowsShowTheInstancesValuesAndLightTheHoveredOne) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  const auto app = test::make_test_app(dialogs, dir.path() / "VELM");
  Visualisation& v = app->vis3d.myViz[1];
  assign_creation_values(v);
  EXPECT_TRUE(dr_scene_menu_rows(*app, 1).empty());  // not a dead-reckoning view
  v.type = 11;
  v.dr_kml_pseudo_altitude = 1200;
  const std::vector<std::string> items = dr_scene_menu_items();
  std::vector<DrMenuRow> rows = dr_scene_menu_rows(*app, 1);
  ASSERT_EQ(rows.size(), items.size());
  const auto row = [&](const std::string& item) {
    const auto it = std::find(items.begin(), items.end(), item);
    EXPECT_NE(it, items.end()) << item;
    return rows[static_cast<std::size_t>(it - items.begin())];
  };
  EXPECT_EQ(row("kml_pseudo_altitude").label, "KML pseudo altitude:");
  EXPECT_EQ(row("kml_pseudo_altitude").value, "1200");
  EXPECT_EQ(row("kml_pseudo_altitude").help, "Mousewheel / Ctrl + mousewheel to adjust pseudo altitude: 1200");
  EXPECT_EQ(row("use_pitch_2").value, "(Enabled)");
  EXPECT_EQ(row("stack_source").value, "Altitude (Pressure) selected");
  for (const DrMenuRow& r : rows) EXPECT_FALSE(r.hovered) << r.label;
  app->builders.dr.which_3d_dr_ready["kml_pseudo_altitude"] = true;
  rows = dr_scene_menu_rows(*app, 1);
  EXPECT_TRUE(row("kml_pseudo_altitude").hovered);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const DrMenuRow& r) { return r.hovered; }), 1);
  EXPECT_TRUE(dr_scene_menu_rows(*app, kVisualisationSlots).empty());
}

// Every row's text fits its bar (label and value whole, as created and with the longer values a
// user sets), and a row whose bar shows a short label names the setting in full on its help line.
TEST(DrSceneMenu, EveryRowFitsItsBarAndAShortLabelHasItsFullCaptionOnTheHelpLine) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  const auto app = test::make_test_app(dialogs, dir.path() / "VELM");
  Visualisation& v = app->vis3d.myViz[0];
  assign_creation_values(v);
  v.type = 11;
  const auto check = [&](const char* state) {
    const std::vector<DrMenuRow> dr = dr_scene_menu_rows(*app, 0);
    const std::vector<MenuRow> rows = instance_menu_rows(v, {}, dr, 2.67);
    int checked = 0;
    for (const MenuRow& r : rows) {
      if (r.section != MenuSection::Type || r.header) continue;
      EXPECT_LE(r.text.size(), static_cast<std::size_t>(menu_row_chars())) << state << ": " << r.text;
      ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(dr.size()));
  };
  check("as created");
  v.dr_use_pitch_2 = v.dr_smooth_raw_vedba = false;  // every switch at its longer text
  v.dr_gps_vedba_gps_spd = v.dr_shadow = v.dr_shadow_mono = v.dr_backing_box = v.dr_show_text_orientations = true;
  v.dr_backing_box_variant = 1;
  v.dr_long_lat_labels_2 = v.dr_solid_grid = v.all_mag_alignment = true;
  v.channel_x = 2;
  v.dr_threshold_coeff[0] = 0.125;
  v.dr_threshold_coeff[1] = 0.375;
  v.dr_vedba_limit_value = 1.55;
  v.dr_wind_multiplier = 1.5;
  v.dr_gps_ground_truth_value = 10;
  v.dr_start_long = -3.1234567;
  v.dr_start_lat = 51.123457;
  v.dr_start_alt = 1000;
  v.dr_mono_colour_value = 125;
  v.dr_continuous_to_split = 1234;
  v.dr_colour_by_alt_3 = 6;
  check("set");
  for (const DrMenuRow& r : dr_scene_menu_rows(*app, 0)) {
    if (!r.help.empty()) {
      EXPECT_GT(r.help.size(), r.label.size()) << r.help;
    }
  }
  const auto help_of = [&](const std::string& item) {
    const std::vector<std::string> items = dr_scene_menu_items();
    const std::vector<DrMenuRow> rows = dr_scene_menu_rows(*app, 0);
    return rows[static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin())].help;
  };
  EXPECT_EQ(help_of("marked_events"), "Dead-reckon by Marked Events only: (Disabled)");
  EXPECT_EQ(help_of("threshold_coeff"), "Set VeDBA threshold/coeff: T 0.125 g, C 0.375 m/g");
  EXPECT_EQ(help_of("gps_ground_truth"), "Ground truth using GPS with Marked Events value: 10 (Disabled)");
}

}  // namespace
}  // namespace trevant::dead_reckoning_scene_gl_test
