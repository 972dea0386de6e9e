// The FFT scrape tools in the 3-D scene, reached through the FFT page as a user does: a 4 Hz sine
// at 40 Hz whose amplitude grows along the split is scraped between the white lines; the surface
// is red along the sine's frequency columns and blue elsewhere, the highlighted row and the
// chosen frequency column are drawn over it, "Set" dims it, the smoothed VeDBA and the integral
// run beside it, and the smoothed-VeDBA histogram stands at the right with its thresholds. Skips
// when no GL context can be had.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "analysis/analysis_state.h"
#include "analysis/spectra.h"
#include "analysis/spectra_ops.h"
#include "analysis/spectra_state.h"
#include "analysis/vedba.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "render/frame/fft_scrape_scene.h"
#include "render/frame/frame_rules.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "app/overlay_state.h"

namespace trevant::fft_scrape_scene_gl_test {
namespace {

constexpr int kWidth = 900, kHeight = 400;
constexpr std::int64_t kEvents = 3000;

struct FftScrapeSceneTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    connect_spectra_handlers(*app);
    app->io.freq_det_val.set_text("40");
    DataStore& st = app->store;
    st.target_events = kEvents;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
    for (std::int64_t t = 0; t < kEvents; ++t) {
      const double a = (0.2 + 0.8 * static_cast<double>(t) / kEvents) *
                       std::sin(2 * std::numbers::pi * 4.0 * static_cast<double>(t) / 40.0);
      st.at(CH_ACC_RAW_X, t) = st.at(CH_ACC_X, t) = static_cast<std::int32_t>(std::lround(4096 * a));
      st.at(CH_ACC_RAW_Z, t) = st.at(CH_ACC_Z, t) = 4096;
    }
    app->analysis.acc_smoothing_level_adjusted = true;  // every block of the family runs
    app->analysis.vedba_changed = true;
    recalc_vedba(*app);
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = kEvents - 1;
    layout = scrape_scene_layout(scene_half_width(kWidth, kHeight));

    // "Enable Scrape", the white lines at 100 and 2000 for "Range", then 100 and 163 for "Width"
    // (64 events), a step of 50 and "Generate".
    SpectraState& s = app->spectra;
    s.enable_scrape_memory_cb.set_checked(true);
    lines(2000, 100);
    s.fft_scrape_range_set.click();
    lines(100, 163);
    s.fft_scrape_width_set.click();
    s.fft_scrape_step_tb.set_text("50");
    s.fft_scrape_generate.click();
    ASSERT_TRUE(s.scrape);
    ASSERT_EQ(s.scrape->rows, 37);  // windows from 100 to 1900: the one from 1950 would end past 2000
    ASSERT_EQ(s.scrape->width, 64);
    ASSERT_EQ(s.scrape->columns, 33);
  }
  // The white lines as their sliders leave them.
  void lines(int left, int right) {
    app->overlay.values_slider_value = left;
    app->overlay.values2_slider_value = right;
  }
  cv::Mat frame(const char* name = nullptr) {
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    if (!app->render.ptr22) return {};
    cv::Mat img = app->render.ptr22->clone();
    if (name) cv::imwrite((test::test_output_folder() / name).string(), img);
    return img;
  }
  static cv::Point pixel(const ScenePoint2& p) {
    const double hw = scene_half_width(kWidth, kHeight);
    return {static_cast<int>(std::lround((p.x + hw) / (2 * hw) * kWidth)),
            static_cast<int>(std::lround((1.5 - p.y) / 3.0 * kHeight))};
  }
  // Whether a pixel within 2 of the point passes the test (red, green, blue).
  static bool any_near(const cv::Mat& img, const ScenePoint2& at, const std::function<bool(int, int, int)>& ok) {
    const cv::Point p = pixel(at);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = p.x + dx, y = p.y + dy;
        if (x < 0 || y < 0 || x >= img.cols || y >= img.rows) continue;
        const cv::Vec3b v = img.at<cv::Vec3b>(y, x);
        if (ok(v[2], v[1], v[0])) return true;
      }
    return false;
  }
  // The surface point of row r and column c (rows 0 .. 36 and columns 0 .. 32 shown).
  ScenePoint2 on_surface(int r, double c) const {
    const ScrapeGrid& g = *app->spectra.scrape;
    const int c0 = static_cast<int>(std::floor(c)), c1 = static_cast<int>(std::ceil(c));
    const double h = (g.normalised[static_cast<std::size_t>(r * 33 + c0)] + g.normalised[static_cast<std::size_t>(r * 33 + c1)]) / 2;
    return scrape_scene_point(layout, c / 32.0, r / 36.0, h);
  }
  ScrapeSceneLayout layout;
};

const auto kRed = [](int r, int g, int b) { return r > 150 && b < 100 && g < 200; };
const auto kBlue = [](int r, int, int b) { return b > 150 && r < 80; };
const auto kWhite = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
const auto kCyan = [](int r, int g, int b) { return r < 80 && g > 200 && b > 200; };
const auto kOrange = [](int r, int g, int b) { return r > 200 && g > 100 && g < 200 && b < 80; };
const auto kMagenta = [](int r, int g, int b) { return r > 200 && g < 120 && b > 200; };
const auto kYellow = [](int r, int g, int b) { return r > 200 && g > 200 && b < 80; };
const auto kGreen = [](int r, int g, int b) { return g > 180 && r < 120 && b < 120; };

TEST_F(FftScrapeSceneTest, TheScrapeGridItsTracesAndTheHistogramReachTheScene) {
  SpectraState& s = app->spectra;
  const ScrapeGrid& g = *s.scrape;
  // 4 Hz over 64 events at 40 Hz lies between columns 6 and 7.
  const cv::Mat first = frame("fft_scrape_scene.png");
  EXPECT_TRUE(any_near(first, on_surface(35, 6.5), kRed));
  EXPECT_TRUE(any_near(first, on_surface(10, 25), kBlue));
  EXPECT_FALSE(any_near(first, on_surface(10, 25), kWhite));

  // The highlight on row 11 (the slider counts from 1) and the frequency column 25.
  s.fft_scrape_highlight.set_value(11);
  s.fft_scrape_frequency.set_value(25);
  app->mainloop.control_caches.run_pass();
  const cv::Mat marked = frame("fft_scrape_scene_marked.png");
  EXPECT_TRUE(any_near(marked, on_surface(10, 20), kWhite));
  EXPECT_TRUE(any_near(marked, on_surface(25, 25), kCyan));

  // "VeDBA Trace 3D" and "View FFT integral" were ticked with "Enable Scrape".
  double largest = 0;
  for (int r = 0; r <= 36; ++r) largest = std::max(largest, g.fft_integral[static_cast<std::size_t>(r)]);
  EXPECT_TRUE(any_near(marked, scrape_scene_point(layout, 1 + layout.side_gap, 30 / 36.0, g.vedba_smoothed[30]), kOrange));
  EXPECT_TRUE(any_near(marked, scrape_scene_point(layout, -layout.side_gap, 30 / 36.0, g.fft_integral[30] / largest), kMagenta));
  s.fft_scrape_vedba_graph_cb.set_checked(false);
  s.fft_scrape_integral_cb.set_checked(false);
  const cv::Mat without = frame();
  EXPECT_FALSE(any_near(without, scrape_scene_point(layout, 1 + layout.side_gap, 30 / 36.0, g.vedba_smoothed[30]), kOrange));
  EXPECT_FALSE(any_near(without, scrape_scene_point(layout, -layout.side_gap, 30 / 36.0, g.fft_integral[30] / largest), kMagenta));

  // "Set" with 0.3: the surface is dimmed against the black backdrop.
  const cv::Point low = pixel(on_surface(20, 28));
  const int before = without.at<cv::Vec3b>(low.y, low.x)[0];
  s.fft_scrape_mesh_alpha_tb.set_text("0.3");
  s.button20.click();
  const cv::Mat dim = frame("fft_scrape_scene_dim.png");
  EXPECT_GT(before, 150);
  EXPECT_LT(dim.at<cv::Vec3b>(low.y, low.x)[0], before / 2);

  // The smoothed-VeDBA histogram ("Histogram VeDBA", ticked by "Range"): green bars, and the
  // thresholds where the sliders put them (100 bins shown).
  ASSERT_TRUE(s.show_vedba_smoothed_hist_cb.checked());
  for (const auto& [bar, v] : std::initializer_list<std::pair<platform::TrackBar*, int>>{
           {&s.vedba_sm_5, 80}, {&s.vedba_sm_4, 60}, {&s.vedba_sm_3, 50}}) {
    bar->set_value(v);
    app->mainloop.control_caches.run_pass();
  }
  EXPECT_EQ(s.vedba_sm_val[2], 50);
  const cv::Mat hist = frame("fft_scrape_scene_hist.png");
  const double w = layout.hist_x1 - layout.hist_x0;
  EXPECT_TRUE(any_near(hist, {layout.hist_x0 + 0.5 * w, layout.hist_y1 - 0.05}, kYellow));
  int green = 0;
  for (int k = 1; k < 40; ++k) green += any_near(hist, {layout.hist_x0 + w * k / 40.0, layout.hist_y0 + 0.03}, kGreen);
  EXPECT_GT(green, 3);

  // Unticking "View scrape 3D" takes the surface away; unticking "Histogram VeDBA" the histogram.
  s.fft_scrape_view_cb.set_checked(false);
  s.show_vedba_smoothed_hist_cb.set_checked(false);
  const cv::Mat none = frame();
  EXPECT_FALSE(any_near(none, on_surface(35, 6.5), kRed));
  EXPECT_FALSE(any_near(none, {layout.hist_x0 + 0.5 * w, layout.hist_y1 - 0.05}, kYellow));
}

}  // namespace
}  // namespace trevant::fft_scrape_scene_gl_test
