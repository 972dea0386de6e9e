// The full GPS sync's fix density at the foot of the values overlay: each bin's column as high as
// its count against the fullest bin, the view's place in the file marked, and the overlay's rows
// kept above the strip; nothing drawn before "Perform full GPS sync for histogram" has run.
#include "traces/overlay/gps_fix_density.h"

#include <gtest/gtest.h>

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_track.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/trace_images.h"
#include "traces/overlay/white_lines.h"

namespace trevant {
namespace {

const cv::Vec3b kBar(0, 200, 0), kMark(0, 255, 255);

// Rows of column x (from the foot up) holding colour c.
int column_height(const cv::Mat& m, int x, int top, int foot, cv::Vec3b c) {
  int n = 0;
  for (int y = top; y <= foot; ++y) n += m.at<cv::Vec3b>(y, x) == c;
  return n;
}

TEST(FixDensity, ColumnsRiseWithTheirCountsAndTheViewIsMarked) {
  cv::Mat m(120, 500, CV_8UC3, cv::Scalar(0, 0, 0));
  std::vector<std::int32_t> bins(451, 0);
  bins[10] = 4;  // the fullest
  bins[20] = 2;
  bins[450] = 1;
  const cv::Rect area(20, 10, 451, 100);  // one column per bin
  draw_fix_density(m, area, bins, 0.5, 0.75);
  EXPECT_EQ(column_height(m, 30, 10, 109, kBar), 100);
  EXPECT_EQ(column_height(m, 40, 10, 109, kBar), 50);
  EXPECT_EQ(column_height(m, 470, 10, 109, kBar), 25);
  EXPECT_EQ(column_height(m, 35, 10, 109, kBar), 0);
  EXPECT_EQ(column_height(m, 20 + 225, 10, 109, kMark), 100);
  EXPECT_EQ(column_height(m, 20 + 338, 10, 109, kMark), 100);
  // An area outside the image draws nothing.
  cv::Mat small(50, 50, CV_8UC3, cv::Scalar(0, 0, 0));
  draw_fix_density(small, area, bins, 0.5, 0.75);
  EXPECT_EQ(cv::countNonZero(small.reshape(1)), 0);
}

class FixDensityOverlay : public testing::Test {
 protected:
  FixDensityOverlay() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    connect_gps_sync_handlers(*app);
    // A file of 1000 events at 1 Hz from 10:00:00 on 1/5/2019; split 1 of 100 events is viewed
    // whole; the overlay image is 640 x 400.
    TimeTableBuilder b;
    for (int i = 0; i < 1000; ++i) b.append({1, 10 + i / 3600, i / 60 % 60, i % 60, 5, 2019});
    app->store.day_counter_info = b.finish();
    DataStore& st = app->store;
    st.initial_events_per_file = 100;
    st.target_events = 100;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 100);
    MainLoopState& ml = app->mainloop;
    ml.split_loaded_tb_value = 1;
    ml.Left_extreme_value = 0;
    ml.Right_extreme_value = 99;
    ml.target_range = 100;
    ml.images = std::make_shared<TraceImages>();
    ml.images->ptr5 = cv::Mat(400, 640, CV_8UC3, cv::Scalar(0, 0, 0));
  }
  // Fixes on the given seconds after 10:00:00.
  void fixes_at(const std::vector<int>& seconds) {
    FixTable& t = app->gps.table;
    const auto n = static_cast<std::int64_t>(seconds.size());
    allocate_gps_arrays_memory(t, n, 1, nullptr, GpsArrays{false, false});
    t.source = GpsSource::Csv;
    t.GPS_coords = n;
    for (std::int64_t i = 0; i < n; ++i) {
      double* p = &t.gps_long_lat_height[static_cast<std::size_t>(6 * i)];
      p[0] = -3.9, p[1] = 51.5, p[2] = 10, p[3] = 1, p[4] = 5, p[5] = 2019;
      t.gps_accum_time[static_cast<std::size_t>(i)] = 36000 + seconds[static_cast<std::size_t>(i)];
    }
    rebuild_gps_table(t);
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(FixDensityOverlay, TheFullSyncHistogramCountsTheFixesOfEachStretchOfTheFile) {
  // Every second of the first 300, and every tenth of the rest.
  std::vector<int> seconds;
  for (int s = 0; s < 1000; ++s)
    if (s < 300 || s % 10 == 0) seconds.push_back(s);
  fixes_at(seconds);
  app->gps.sync.gps_perform_full_sync.click();
  ASSERT_TRUE(app->gps.sync.gps_full_sync_done);
  // Counted directly: each fix's event (its second) falls in bin trunc(second / 1000 x 451).
  std::vector<std::int32_t> want(451, 0);
  for (int s : seconds) ++want[static_cast<std::size_t>(s * 451 / 1000)];
  EXPECT_EQ(app->gps.sync.full.gps_full_sync_gps_hist, want);
}

TEST_F(FixDensityOverlay, TheStripAppearsUnderTheRowsAfterTheFullSync) {
  std::vector<int> seconds;
  for (int s = 0; s < 300; ++s) seconds.push_back(s);  // fixes in the first 30 % of the file only
  fixes_at(seconds);
  const cv::Mat& m = app->mainloop.images->ptr5;
  display_overlay(*app);
  EXPECT_EQ(gps_fix_density_rows(*app, m.rows), 0);
  EXPECT_EQ(cv::countNonZero(m.rowRange(m.rows - kFixDensityStripHeight, m.rows).reshape(1)), 0);

  app->gps.sync.gps_perform_full_sync.click();
  display_overlay(*app);
  ASSERT_EQ(gps_fix_density_rows(*app, m.rows), kFixDensityStripHeight);
  // The area runs from x = 6 over 628 columns; bins 0 to 135 hold fixes, so green lies left of
  // x = 6 + 136 x 628 / 451 and nowhere right of it.
  const int top = m.rows - kFixDensityStripHeight;
  int green_left = 0, green_right = 0;
  for (int x = 0; x < m.cols; ++x) {
    const int h = column_height(m, x, top, m.rows - 1, kBar);
    (x < 6 + 136 * 628 / 451 ? green_left : green_right) += h;
  }
  EXPECT_GT(green_left, 100 * 20);
  EXPECT_EQ(green_right, 0);
  // The view (events 0 to 99 of the file) is marked at its two ends.
  EXPECT_GT(column_height(m, 6 + static_cast<int>(99.0 / 1000 * 628), top, m.rows - 1, kMark), 20);
  // The caption names the fixes of the view: events 0 to 99 carry fixes 1 to 100.
  const std::string caption = gps_fix_density_caption(*app);
  EXPECT_EQ(caption.substr(caption.find(';')), "; view: fixes 1 to 100") << caption;
  // The rows of the overlay stay above the strip.
  EXPECT_EQ(cv::countNonZero(m.rowRange(top - 1, top).reshape(1)), 0);
}

}  // namespace
}  // namespace trevant
