// Drawn pixels of the 3-D instances in an EGL surfaceless context with Mesa's software renderer,
// the pools filled directly as a builder would: points land where the instance's turn, scale and
// position take them; instances draw in slot order and only the created ones; a hidden
// dead-reckoning instance is skipped; each pool kind draws its block where its bins lie; all 24
// device orientations show a housing; hostile index lists, glyph codes, counts and map indices
// draw nothing of theirs (and stay sanitizer-clean). Skips when no GL context can be had.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "app/mainloop_state.h"
#include "render/drawing/drawing_state.h"
#include "render/drawing/instance_drawing.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/frame_driver.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "render/frame/scene_panels.h"
#include "scene_input/scene_input.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/builders/sphere_rose_gps_ops.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::instance_drawing_gl_test {
namespace {

constexpr int kWidth = 800, kHeight = 500;

struct InstanceDrawingGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    app->vis3d.opengl_new_system_enable = true;
    install_instance_drawing(*app);
  }
  Visualisation& add(int type, double x = 0, double y = 0, float scale = 1) {
    const int k = app->vis3d.myVizCreated++;
    Visualisation& v = app->vis3d.myViz[static_cast<std::size_t>(k)];
    v.type = type;
    v.created = true;
    v.scale = scale;
    v.pos_x = x, v.pos_y = y;
    v.rotation_matrix = kIdentity4f;
    return v;
  }
  // Point rows of slot k: (x, y, z, r, g, b) each, alpha 1.
  void points(int k, const std::vector<std::array<double, 6>>& p, std::int64_t rows = 16) {
    std::string failed;
    InstancePools& pools = app->builders.pools.write(k);
    pools.provide(pool_needs(2), rows, failed);
    for (std::size_t i = 0; i < p.size(); ++i) {
      for (std::size_t c = 0; c < 3; ++c) pools.new_3d_data_array[3 * i + c] = p[i][c];
      for (std::size_t c = 0; c < 3; ++c) pools.new_3d_data_colour_array[4 * i + c] = p[i][3 + c];
      pools.new_3d_data_colour_array[4 * i + 3] = 1;
    }
    app->vis3d.myViz[static_cast<std::size_t>(k)].point_count = static_cast<std::int32_t>(p.size());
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
  // Pixels within `r` pixels of scene point (x, y) of exactly colour `c` (blue, green, red).
  static int count_near(const cv::Mat& img, double x, double y, cv::Vec3b c, int r = 2) {
    const cv::Point p = pixel(x, y);
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int px = p.x + dx, py = p.y + dy;
        if (px >= 0 && py >= 0 && px < img.cols && py < img.rows) n += img.at<cv::Vec3b>(py, px) == c;
      }
    return n;
  }
  // Pixels in the scene box around (x, y) of half-size h that differ from `base`.
  static int changed(const cv::Mat& img, const cv::Mat& base, double x, double y, double h) {
    const cv::Point a = pixel(x - h, y + h), b = pixel(x + h, y - h);
    int n = 0;
    for (int py = std::max(a.y, 0); py <= std::min(b.y, img.rows - 1); ++py)
      for (int px = std::max(a.x, 0); px <= std::min(b.x, img.cols - 1); ++px)
        n += img.at<cv::Vec3b>(py, px) != base.at<cv::Vec3b>(py, px);
    return n;
  }
  const cv::Vec3b kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0};
};

TEST_F(InstanceDrawingGlTest, APointAtXUnderAQuarterTurnAboutZLandsOnYAtTheInstancesPlace) {
  Visualisation& v = add(2, 0.5, -0.3, 0.8f);
  v.rotation_matrix = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // 90 degrees about z
  points(0, {{1, 0, 0, 1, 0, 0}});
  const cv::Mat img = frame("instance_point_turned.png");
  EXPECT_GE(count_near(img, 0.5, -0.3 + 0.8, kRed), 2);
  // Not where the unturned point would lie.
  EXPECT_EQ(count_near(img, 0.5 + 0.8, -0.3, kRed, 4), 0);
}

TEST_F(InstanceDrawingGlTest, TypesTurnedByAnglesFollowTheirAnglesNotTheirMatrix) {
  Visualisation& v = add(6, 0, 0, 1);
  (void)frame();  // places the instance on the screen
  // Alt and a drag of 360 pixels to the right: the third angle turns by minus 90 degrees (a
  // quarter turn anticlockwise about z), and the arc-ball turns the matrix about the vertical.
  SceneMouse m;
  m.x = v.screen_x;
  m.y = v.screen_y;
  m.buttons = kMouseLeft;
  m.alt = true;
  panel1_MouseDown(*app, m);
  for (int step = 1; step <= 8; ++step) {
    m.x += 45;
    panel1_MouseMove(*app, m);
  }
  panel1_MouseUp(*app, m);
  ASSERT_EQ(app->vis3d.which_3d_engaged, 1);
  ASSERT_NEAR(v.rotation_angles[2], -90.0f, 1e-3);
  points(0, {{1, 0, 0, 1, 0, 0}});  // after the release, which builds the instance anew
  const cv::Mat img = frame();
  EXPECT_GE(count_near(img, 0, 1, kRed), 2);
  EXPECT_EQ(count_near(img, 0, -1, kRed, 4), 0);
  // The matrix the drag left would have taken the point elsewhere.
  EXPECT_NE(v.rotation_matrix, turn_by_angles(0, 0, -90));
}

TEST_F(InstanceDrawingGlTest, InstancesDrawInSlotOrderAndOnlyTheCreatedOnes) {
  add(2);
  add(2);
  points(0, {{0.2, 0.2, 0, 1, 0, 0}});
  points(1, {{0.2, 0.2, 0, 0, 1, 0}});  // the same place: the later slot lies on top
  Visualisation& third = app->vis3d.myViz[2];  // a record past myVizCreated
  third = app->vis3d.myViz[0];
  points(2, {{-0.4, -0.4, 0, 0, 0, 1}});
  const cv::Mat img = frame();
  EXPECT_GE(count_near(img, 0.2, 0.2, kGreen), 2);
  EXPECT_EQ(count_near(img, 0.2, 0.2, kRed), 0);
  EXPECT_EQ(count_near(img, -0.4, -0.4, kBlue, 4), 0);
}

TEST_F(InstanceDrawingGlTest, AHiddenDeadReckoningInstanceIsSkippedAndOthersReachTheHook) {
  std::vector<int> called;
  app->drawing.draw_type11_block = [&](const render_frame_inputs&, int slot) { called.push_back(slot); };
  add(11).hidden = true;
  add(2);
  add(11);
  frame();
  EXPECT_EQ(called, std::vector<int>{2});
  // No hook: nothing drawn, nothing called.
  app->drawing.draw_type11_block = {};
  frame();
}

// "Hide: On" hid only dead reckoning: a hidden ball still showed its points and frame.
TEST_F(InstanceDrawingGlTest, AHiddenInstanceOfAnyTypeDrawsNothing) {
  for (const int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    app->vis3d.myVizCreated = 0;
    const cv::Mat empty = frame();
    add(type, 0.3, 0.2, 1);
    points(0, {{0.1, 0.1, 0, 1, 0, 0}, {-0.2, 0.1, 0, 1, 0, 0}});
    const cv::Mat shown = frame();
    EXPECT_GT(changed(shown, empty, 0.3, 0.2, 1.0), 20);
    app->vis3d.myViz[0].hidden = true;
    EXPECT_EQ(changed(frame(), empty, 0.3, 0.2, 1.0), 0);
    app->vis3d.myViz[0].hidden = false;
  }
}

// The calibration screens were drawn over every instance: the several-spheres screen was
// unreadable and its buttons sat on the plots' axes. Each screen has the scene to itself.
TEST_F(InstanceDrawingGlTest, NoInstanceIsDrawnWhileACalibrationScreenIsOpen) {
  const cv::Mat empty = frame();
  add(2, 0.3, 0.2, 1);
  points(0, {{0.1, 0.1, 0, 1, 0, 0}, {-0.2, 0.1, 0, 1, 0, 0}});
  ASSERT_GT(changed(frame(), empty, 0.3, 0.2, 1.0), 20);
  EllipsoidWork& e = app->calibration.ellipsoid;
  bool& bookmarks = app->render.scene.which_3d_mag_corr_bm_selection;
  const struct {
    bool bookmarks, ellipsoid, synth, several;
  } screens[] = {{true, false, false, false}, {true, true, false, false}, {false, false, true, false}, {false, false, false, true}};
  for (const auto& open : screens) {
    bookmarks = open.bookmarks, e.max_ellipse = open.ellipsoid;
    e.which_3d_mag_synth = open.synth, e.which_3d_multi_mag_synth = open.several;
    app->vis3d.myVizCreated = 0;
    const cv::Mat screen_alone = frame();
    app->vis3d.myVizCreated = 1;
    EXPECT_EQ(cv::countNonZero(cv::Mat(screen_alone != frame()).reshape(1)), 0);
  }
  bookmarks = e.which_3d_mag_synth = e.which_3d_multi_mag_synth = false;
  // The global button closed the ellipsoid screen, whose state stays for the next opening: the
  // scene showed neither the screen nor the instances.
  e.max_ellipse = true;
  EXPECT_GT(changed(frame(), empty, 0.3, 0.2, 1.0), 20);
}

TEST_F(InstanceDrawingGlTest, RemovedAndUnknownTypesDrawNothingAndAnUnbuiltInstanceItsFrameAndLabels) {
  const cv::Mat empty = frame();
  add(0);
  add(17);
  add(-3);
  EXPECT_EQ(cv::countNonZero(cv::Mat(empty != frame()).reshape(1)), 0);
  app->vis3d.myVizCreated = 0;
  reconstruct_all_axes_labels(app->vis3d.myViz, {});
  Visualisation& v = add(2, 0, 0, 0.8f);
  v.channel_x = 48;  // "Altitude" past the x axis's end
  const cv::Mat unbuilt = frame("instance_unbuilt.png");
  EXPECT_GT(changed(unbuilt, empty, 0.4, 0, 0.05), 0);          // the x axis
  EXPECT_GT(changed(unbuilt, empty, 0.8 * 1.08 + 0.2, 0, 0.2), 20);  // its label
}

TEST_F(InstanceDrawingGlTest, EachBlockDrawsWhereItsBinsLie) {
  const cv::Mat empty = frame();
  std::string failed;
  // Type 4: one bin of a 2 x 2 grid, top right (row 1, column 1), seen from above.
  Visualisation& h = add(4, -1.4, 0.6, 0.4f);
  h.bins_x = h.bins_y = 2;
  h.y_axis_enabled = true;
  app->builders.pools.write(0).provide(pool_needs(4), 16, failed);
  app->builders.pools.write(0).bin_heights[3] = 5;
  // Type 7: class 0 pointing east.
  add(7, 0, 0.6, 0.4f);
  app->builders.pools.write(1).provide(pool_needs(7), 16, failed);
  app->builders.pools.write(1).bin_heights[18] = 1;  // the sector centred on 90 degrees, at the rim
  // Type 8: the cell at the far corner (+x, -y) of a 4-bin cube.
  Visualisation& c = add(8, 1.4, 0.6, 0.4f);
  c.hist3d_bins = 4;
  app->builders.pools.write(2).provide(pool_needs(8), 16, failed);
  const int n = c.hist3d_bins;
  app->builders.pools.write(2).opengl_3d_graph_array_new_vis[static_cast<std::size_t>(n - 1)] = 3;  // (n - 1, 0, 0)
  const cv::Mat img = frame("instance_blocks.png");
  EXPECT_GT(changed(img, empty, -1.4 + 0.2, 0.6 + 0.2, 0.08), 30);  // the lit bin
  EXPECT_EQ(changed(img, empty, -1.4 - 0.2, 0.6 - 0.2, 0.08), 0);   // an empty one
  EXPECT_GT(changed(img, empty, 0 + 0.3, 0.6, 0.05), 20);           // the rose's eastern sector
  EXPECT_EQ(changed(img, empty, 0 - 0.2, 0.6 + 0.1, 0.05), 0);
  const double cell = 1 - 1.0 / n;
  EXPECT_GT(changed(img, empty, 1.4 + 0.4 * cell, 0.6 - 0.4 * cell, 0.02), 0);
}

// The 3-D histogram's blocks are kept from one frame to the next: a frame after its counts or its
// colour map change shows the change, and one after they change back equals the first.
TEST_F(InstanceDrawingGlTest, AKeptHistogram3dFollowsItsCountsAndItsColourMap) {
  if (app->vis3d.colourmap_bank_array.empty()) {
    app->vis3d.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
    fill_builtin_colourmaps(app->vis3d.colourmap_bank_array);
  }
  std::string failed;
  Visualisation& c = add(8, 0, 0, 0.8f);
  c.hist3d_bins = 4;
  app->builders.pools.write(0).provide(pool_needs(8), 16, failed);
  auto& cells = app->builders.pools.write(0).opengl_3d_graph_array_new_vis;
  cells[0] = 3;
  cells[5] = 1;
  const cv::Mat first = frame();
  const auto differ = [](const cv::Mat& a, const cv::Mat& b) { return cv::countNonZero(cv::Mat(a != b).reshape(1)); };
  EXPECT_EQ(differ(frame(), first), 0) << "the same histogram draws the same";
  app->builders.pools.write(0).opengl_3d_graph_array_new_vis[63] = 2;
  const cv::Mat more = frame();
  EXPECT_GT(differ(more, first), 20) << "a new cell shows";
  c.colourmap_index = 5;
  EXPECT_GT(differ(frame(), more), 20) << "another colour map shows";
  app->builders.pools.write(0).opengl_3d_graph_array_new_vis[63] = 0;
  c.colourmap_index = 0;
  EXPECT_EQ(differ(frame(), first), 0);
}

// "2-D histogram opacity (%)" on the 3-D page sets how much of the backdrop shows through the
// 1-D/2-D histogram's bars.
TEST_F(InstanceDrawingGlTest, TheHistogramOpacityBoxLetsTheBackdropThroughTheBars) {
  std::string failed;
  Visualisation& h = add(4, -1.4, 0.6, 0.4f);
  h.bins_x = h.bins_y = 2;
  h.y_axis_enabled = true;
  app->builders.pools.write(0).provide(pool_needs(4), 16, failed);
  app->builders.pools.write(0).bin_heights[3] = 5;
  const cv::Point bin = pixel(-1.4 + 0.2, 0.6 + 0.2);
  const auto lit = [&](const cv::Mat& img) { return cv::sum(img(cv::Rect(bin.x - 2, bin.y - 2, 5, 5)))[0] +
                                                    cv::sum(img(cv::Rect(bin.x - 2, bin.y - 2, 5, 5)))[1] +
                                                    cv::sum(img(cv::Rect(bin.x - 2, bin.y - 2, 5, 5)))[2]; };
  const double full = lit(frame());
  ASSERT_GT(full, 0);
  app->render.opengl_2dhist_opacity.set_text("25");
  call_3d_render_routine(*app);  // the scene's tick takes the box
  const double quarter = lit(frame("histogram_opacity_25.png"));
  EXPECT_LT(quarter, 0.5 * full);
  EXPECT_GT(quarter, 0.1 * full);
}

TEST_F(InstanceDrawingGlTest, TheSphericalHistogramRaisesTheFacetItsVectorsPointAtInThatFacetsDirection) {
  // Every event's acceleration points along +z, towards the viewer.
  constexpr std::int64_t kEvents = 200;
  DataStore& st = app->store;
  st.target_events = st.events_per_file = st.initial_events_per_file = kEvents;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * kEvents));
  for (std::int64_t i = 0; i < kEvents; ++i) st.at(CH_ACC_Z, i) = 4096;
  const cv::Mat empty = frame();
  Visualisation& v = add(5, 0, 0, 0.8f);
  v.tracking = true;
  v.dubai_resolution = 20;  // the vector (acceleration) and height (point counts) a new instance takes
  v.start_event = 0;
  v.stop_event = kEvents - 1;
  // The rebuild of a new instance: its events get their facets first.
  sky_scraper_adjust_range_actual_function_new_vis(*app, 0);
  ASSERT_TRUE(v.facets_ready);
  const FacetGeometry g = facet_geometry(v.dubai_resolution);
  const std::span<const double> counts = app->builders.pools.sky(0);
  std::int32_t lit = -1;
  for (std::int32_t f = 0; f < g.facets(); ++f)
    if (counts[static_cast<std::size_t>(f)] > 0) {
      EXPECT_EQ(lit, -1) << "one facet takes every event";
      lit = f;
    }
  ASSERT_GE(lit, 0);
  const cv::Mat img = frame("instance_sky.png");
  const auto colour_at = [&](const std::array<double, 3>& d, double radius) {
    const cv::Point p = pixel(0.8 * radius * d[0], 0.8 * radius * d[1]);
    return img.at<cv::Vec3b>(p.y, p.x);
  };
  const auto as_pixel = [](std::array<float, 3> c) {
    return cv::Vec3b(static_cast<uchar>(std::lround(c[2] * 255)), static_cast<uchar>(std::lround(c[1] * 255)),
                     static_cast<uchar>(std::lround(c[0] * 255)));
  };
  const auto near = [](cv::Vec3b a, cv::Vec3b b) {
    return std::abs(a[0] - b[0]) <= 3 && std::abs(a[1] - b[1]) <= 3 && std::abs(a[2] - b[2]) <= 3;
  };
  const auto& bank = app->vis3d.colourmap_bank_array;
  const std::array<double, 3> up = g.scene_direction(lit);
  EXPECT_GT(up[2], std::cos(std::asin(2 * std::numbers::pi / 20)));
  // The lit facet's top, raised to the full height, in the map's top colour...
  EXPECT_TRUE(near(colour_at(up, kSkyBlockBase + kSkyBlockRise), as_pixel(colourmap_colour(bank, v.colourmap_index, 1.0))));
  // ...and a facet facing the viewer far from it, empty, at the base in the map's lowest colour.
  int probed = 0;
  for (std::int32_t f = 0; f < g.facets(); ++f) {
    const std::array<double, 3> d = g.scene_direction(f);
    if (d[2] < 0.8 || d[0] * up[0] + d[1] * up[1] + d[2] * up[2] > std::cos(0.6)) continue;
    EXPECT_TRUE(near(colour_at(d, kSkyBlockBase), as_pixel(colourmap_colour(bank, v.colourmap_index, 0.0)))) << f;
    ++probed;
  }
  EXPECT_GT(probed, 0);
  EXPECT_EQ(changed(img, empty, 0, 0.8 * 1.1, 0.03), 0);  // above the sphere's tallest block
}

TEST_F(InstanceDrawingGlTest, AllTwentyFourDeviceOrientationsShowAHousing) {
  const cv::Mat empty = frame();
  Visualisation& v = add(13, 0, 0, 1.4f);
  v.device_24_orientation = 30;  // no such cell: none is framed
  for (int choice = 0; choice < 4; ++choice) {
    v.device_orientation_selection = choice;
    const cv::Mat img = frame(choice == 0 ? "instance_orientations.png" : nullptr);
    for (int k = 0; k < kDeviceOrientationCount; ++k) {
      const auto c = orientation_cell_centre(k);
      EXPECT_GT(changed(img, empty, 1.4 * c[0], 1.4 * c[1], 0.1), 40) << "housing " << choice << " orientation " << k;
    }
  }
  v.device_orientation_selection = 4;
  const cv::Mat none = frame();
  for (int k = 0; k < kDeviceOrientationCount; ++k) {
    const auto c = orientation_cell_centre(k);
    EXPECT_EQ(changed(none, empty, 1.4 * c[0], 1.4 * c[1], 0.1), 0) << k;
  }
}

TEST_F(InstanceDrawingGlTest, HostileListsCountsAndCodesDrawOnlyWhatIsWhole) {
  const cv::Mat empty = frame();
  // A point count far past the pool rows.
  Visualisation& p = add(2, -1.2, 0, 0.5f);
  points(0, {{0.4, 0.4, 0, 1, 0, 0}}, 1);
  p.point_count = 50'000'000;
  p.colourmap_index = 1 << 30;
  // Label glyphs and counts from a damaged record.
  p.channel_x = -7;
  p.channel_y = 1 << 30;
  translate_label(p, kDot3dZLabels, "Depth", 0, 0);
  p.dot_3d_z_label_glyphs[1] = 1000;
  p.dot_3d_z_label_glyphs[2] = -5;
  p.start_time_glyphs[0] = 1000;
  p.stop_time_glyphs = {3, 85, -1, 26};
  // Icosahedron indices past its vertices and a part triangle.
  Render3dState& r = app->render;
  r.icosohedron_inds.insert(r.icosohedron_inds.end(), {0, 1, 1u << 31, 5, 0xFFFFFFFFu, 2, 7});
  Visualisation& s = add(5, 0, 0, 0.5f);
  s.dubai_resolution = 12;
  s.colourmap_index = -4;
  std::string failed;
  app->builders.pools.write(1).provide(pool_needs(5), 16, failed);
  app->builders.pools.write(1).sky_sphere_new_vis[12 * 55000] = 1;
  // An animal mesh with indices past its vertices, and one outside 1-9.
  r.mesh_vertices = {{0, 0, 0, 1, 0, 0, 0, 1, 0}};
  r.meshVertIndices = {{0, 1, 2, 0, 1, 3, 9, 9, 9, 2}};
  Visualisation& m = add(10, 1.2, 0, 0.5f);
  m.animal_mesh_index = 1;
  add(10, 1.2, -1, 0.3f).animal_mesh_index = 10;
  // Histogram bins past its grid.
  Visualisation& h = add(4, 0, -1, 0.3f);
  h.bins_x = 1 << 20;
  h.bins_y = 1 << 20;
  h.y_axis_enabled = true;
  h.hull_points_x = {0, 1, 2};
  h.hull_points_y = {0};
  app->builders.pools.write(4).provide(pool_needs(4), 16, failed);
  const cv::Mat img = frame("instance_hostile.png");
  EXPECT_GE(count_near(img, -1.2 + 0.2, 0.2, kRed), 2);  // the one whole point
  EXPECT_GT(changed(img, empty, 0, 0, 0.3), 100);  // the whole facets
  EXPECT_GT(changed(img, empty, 1.2 + 0.25, 0.25, 0.2), 0);  // the mesh's whole triangle
}

TEST_F(InstanceDrawingGlTest, ParallelAxesNodePathsAndCascadeSpheresDrawWhereTheirLayoutsPlaceThem) {
  const cv::Mat empty = frame();
  // Type 16: one event along the top of every axis, opaque red.
  Visualisation& p = add(16, -1.3, 0.5, 0.5f);
  ParallelLines& lines = app->builders.parallel;
  for (int a = 1; a < 6; ++a) {
    lines.parallel_coords.insert(lines.parallel_coords.end(), {a - 3.5f, 1.0f, a - 2.5f, 1.0f});
    for (int k = 0; k < 2; ++k) lines.parallel_coords_c.insert(lines.parallel_coords_c.end(), {1, 0, 0, 1});
  }
  p.parallel_vertex_count = 10;
  // Type 50: the path 3 1 3 seen twice.
  Visualisation& n = add(50, 1.3, 0.5, 0.5f);
  n.node_to_node_unique = {{1}, {3, 3, 1, 3}};
  n.node_to_node_unique_instances = {2};
  // Type 14: root 1 with addresses 1 | 3, 5 and root 2 alone.
  Visualisation& c = add(14, 0, -0.7, 0.6f);
  CascadeState& cs = app->builders.cascade;
  cs.behavioural_cascade_roots = {1, 2};
  cs.behaviour_cascade_addresses = {{1, 3, 5}, {2}};
  cs.bc_spheres_per_rung = {{1, 2}, {1}};
  cs.bc_rung_spheres = {{0, 1}, {0}};
  const cv::Mat img = frame("instance_parallel_paths_cascade.png");
  // The line along the top between axes 0 and 1 (x = -0.8 of the block), not the empty middle.
  EXPECT_GT(changed(img, empty, -1.3 + 0.5 * -0.8, 0.5 + 0.5, 0.02), 3);
  EXPECT_EQ(changed(img, empty, -1.3, 0.5, 0.03), 0);
  // The first node's marker and the count at the left of its row (y = 0.75).
  EXPECT_GT(changed(img, empty, 1.3 + 0.5 * -0.6, 0.5 + 0.5 * 0.75, 0.02), 10);
  EXPECT_GT(changed(img, empty, 1.3 + 0.5 * -0.95, 0.5 + 0.5 * 0.75, 0.05), 0);
  // Root 1's spheres at (-0.5, 0), (-0.5, +-0.45); root 2's at (0.5, 0); nothing between the roots.
  for (const auto& [x, y] : {std::pair{-0.5, 0.0}, {-0.5, 0.45}, {-0.5, -0.45}, {0.5, 0.0}})
    EXPECT_GT(changed(img, empty, 0.6 * x, -0.7 + 0.6 * y, 0.03), 10) << x << " " << y;
  EXPECT_EQ(changed(img, empty, 0, -0.7 + 0.6 * 0.3, 0.03), 0);
  // Selecting sphere 1 of layer 1 (the root was selected) changes the two and not root 2's sphere.
  c.bh_layer = 1, c.bh_cell = 1;
  const cv::Mat selected = frame();
  EXPECT_GT(changed(selected, img, 0.6 * -0.5, -0.7 + 0.6 * -0.45, 0.03), 10);
  EXPECT_GT(changed(selected, img, 0.6 * -0.5, -0.7, 0.03), 10);
  EXPECT_EQ(changed(selected, img, 0.6 * 0.5, -0.7, 0.1), 0);
}

TEST_F(InstanceDrawingGlTest, TheBuiltXyDotPlotAndBallDrawTheirPoints) {
  // A split of 200 events: temperature rising, pitch in steps, the acceleration turning; the
  // built-in colour maps.
  install_vis_builders(*app);
  app->mainloop.control_caches.prime();
  DataStore& st = app->store;
  const std::int64_t n = 200;
  st.target_events = st.events_per_file = st.initial_events_per_file = n;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
  for (std::int64_t i = 0; i < n; ++i) {
    st.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(100 * i);
    st.at(CH_PITCH, i) = static_cast<std::int32_t>(50 * (i % 17));
    st.at(CH_ACC_STATIC_X, i) = static_cast<std::int32_t>(4096 * std::cos(i * 0.1));
    st.at(CH_ACC_STATIC_Y, i) = static_cast<std::int32_t>(4096 * std::sin(i * 0.1));
    st.at(CH_ACC_STATIC_Z, i) = static_cast<std::int32_t>(40 * (i % 50));
  }
  app->mainloop.Left_extreme_value = 0;
  app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  app->vis3d.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
  fill_builtin_colourmaps(app->vis3d.colourmap_bank_array);
  for (const auto& [type, x] : {std::pair{1, -0.8}, {3, 0.8}}) {
    Visualisation& v = app->vis3d.myViz[static_cast<std::size_t>(app->vis3d.myVizCreated++)];
    assign_creation_values(v);
    v.type = type;
    v.pos_x = x;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(n - 1);
    v.scale_mode = 1;  // normalised to the data limits
    v.channel_x = type == 1 ? 22 : 0;  // the ball: the static acceleration
    v.channel_y = 38;
  }
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  ASSERT_GT(app->vis3d.myViz[0].point_count, 100);
  ASSERT_GT(app->vis3d.myViz[1].point_count, 100);
  const cv::Mat built = frame("instance_built_xy_and_ball.png");
  for (Visualisation& v : app->vis3d.myViz) v.point_count = 0;
  const cv::Mat frames_only = frame();
  EXPECT_GT(changed(built, frames_only, -0.8, 0, 0.7), 100);
  EXPECT_GT(changed(built, frames_only, 0.8, 0, 0.7), 100);
}

}  // namespace
}  // namespace trevant::instance_drawing_gl_test
