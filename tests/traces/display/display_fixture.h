// An application object with the trace display installed, a generated split in the store and
// small trace images, for the headless drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "traces/display/install.h"
#include "app/trace_images.h"

namespace trevant::test {

class DisplayTest : public testing::Test {
 protected:
  DisplayTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_trace_display(*app);
    // Nothing is drawn unless a test switches it on.
    for (const char* name : {"CB1", "accx_checked", "accy_checked", "accz_checked", "CB4"}) check(name, false);
    app->display.display_2d_traces_cb_val = true;
    // The test images are black: a dark background.
    app->display.white_background.set_checked(false);
    app->display.white_background_val = false;
  }

  // A split of n zeroed events, viewed whole, and W x H trace images cleared to black.
  void split(std::int64_t n, int w = 200, int h = 120) {
    DataStore& st = app->store;
    st.target_events = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    MainLoopState& ml = app->mainloop;
    ml.image_width = w;
    ml.image_height = h;
    ml.images = std::make_shared<TraceImages>();
    clear_images();
    view(0, n - 1);
  }
  void clear_images() {
    MainLoopState& ml = app->mainloop;
    ml.images->ptr = cv::Mat(ml.image_height, ml.image_width, CV_8UC3, cv::Scalar(0, 0, 0));
    ml.images->ptr30 = cv::Mat(ml.image_height, ml.image_width, CV_8UC3, cv::Scalar(0, 0, 0));
  }
  void view(std::int64_t l, std::int64_t r) {
    MainLoopState& ml = app->mainloop;
    ml.Left_extreme_value = static_cast<std::int32_t>(l);
    ml.Right_extreme_value = static_cast<std::int32_t>(r);
    ml.target_range = static_cast<std::int32_t>(r - l + 1);
  }
  // Sets a switch or slider of the trace rows and its cache.
  void check(const std::string& name, bool on) {
    auto* box = app->controls.find_as<platform::CheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    box->set_checked(on);
    app->display.vals[name] = on;
  }
  void set(const std::string& name, int v) {
    auto* bar = app->controls.find_as<platform::RangeControl>(name);
    ASSERT_NE(bar, nullptr) << name;
    bar->set_range(std::min(bar->minimum(), v), std::max(bar->maximum(), v));
    bar->set_value(v);
    app->display.vals[name] = v;
  }
  std::int32_t& at(int c, std::int64_t i) { return app->store.at(c, i); }
  cv::Mat& img1() { return app->mainloop.images->ptr; }
  cv::Mat& img2() { return app->mainloop.images->ptr30; }
  static cv::Vec3b px(const cv::Mat& m, int x, int y) { return m.at<cv::Vec3b>(y, x); }
  static cv::Vec3b bgr(int b, int g, int r) {
    return cv::Vec3b(static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r));
  }
  cv::Vec3b entry(int e) const {
    const auto& t = app->display.colourscheme_2d_array;
    return bgr(t[3 * e], t[3 * e + 1], t[3 * e + 2]);
  }
  // Rows of column x that hold the colour.
  static std::vector<int> rows_with(const cv::Mat& m, int x, cv::Vec3b c) {
    std::vector<int> ys;
    for (int y = 0; y < m.rows; ++y)
      if (m.at<cv::Vec3b>(y, x) == c) ys.push_back(y);
    return ys;
  }
  static int count_colour(const cv::Mat& m, cv::Vec3b c) {
    int n = 0;
    for (int y = 0; y < m.rows; ++y)
      for (int x = 0; x < m.cols; ++x) n += m.at<cv::Vec3b>(y, x) == c;
    return n;
  }

  TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

}  // namespace trevant::test
