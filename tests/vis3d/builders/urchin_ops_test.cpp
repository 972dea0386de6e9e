// The urchin page on a headless application object: the buttons' messages for missing inputs,
// ranges clipped to the split, the histograms shown, the export's file and counter, the turn of
// range 2 through the accelerometer offsets, and the marks and loop lengths after a trace click.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <opencv2/core.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "app/render_state.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/urchin.h"
#include "vis3d/builders/urchin_ops.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// Builds a headless app with scripted dialogs and 50 events whose static, calibrated and raw y
// accelerations are all 4096. The histogram hook is replaced so each test can count how often it
// is shown and check what it got.
class UrchinOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    const std::int64_t n = 50;
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    // The store needs kNumberOfChannels * n zeroed values before at() writes anything into it.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    for (std::int64_t i = 0; i < n; ++i) {
      st.at(CH_ACC_STATIC_Y, i) = 4096;
      st.at(CH_ACC_Y, i) = 4096;
      st.at(CH_ACC_RAW_Y, i) = 4096;
    }
    // The matrix is cloned so that the test keeps its own copy after the hook returns.
    app->builders.show_urchin_histograms = [this](const cv::Mat& m) {
      ++shows;
      shown = m.clone();
    };
    // The page's cached settings (quarter degrees, tens of bins).
    o().opengl_gs_angle_val = 45 * 4;
    o().opengl_gs_angle2_val = 20 * 4;
    // A value of 1 gives ten bins, which is why the tests below expect bin 4 for magnitude 1 of 2.
    o().opengl_gs_hist_bins_val = 1;
    // The split file name, the counter and the folder box together make the export path
    // dir/card_urchin_7.csv.
    app->display.split_filename.set_text("card");
    app->display.split_counter.set_text("7");
    app->io.textBox3.set_text(dir.path().string());
  }
  Older3dPages& o() { return app->vis3d.older; }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  int shows = 0;
  cv::Mat shown;
};

// Each click stops at the next missing input in turn: an amplitude of 0, then no magnitudes before
// Go, then an unreadable largest magnitude. No directions are built and nothing is shown.
TEST_F(UrchinOpsTest, TheUrchinAsksForItsInputsInTurnAndBuildsNothingMeanwhile) {
  o().opengl_urchin_max_amplitude_tb.set_text("0");
  gsphere_create_urchin_Click(*app);
  o().opengl_urchin_max_amplitude_tb.set_text("2");
  gsphere_create_urchin_Click(*app);  // no magnitudes yet
  gsphere_go_Click(*app);
  o().opengl_urchin_max_amplitude_set_tb.set_text("abc");
  gsphere_create_urchin_Click(*app);
  ASSERT_EQ(dialogs.messages().size(), 3u);
  EXPECT_NE(dialogs.messages()[0].find("amplitude above 0"), std::string::npos);
  EXPECT_NE(dialogs.messages()[1].find("Calculate magnitudes"), std::string::npos);
  EXPECT_NE(dialogs.messages()[2].find("largest magnitude"), std::string::npos);
  EXPECT_TRUE(app->builders.urchin.gsphere_vectors.empty());
  EXPECT_EQ(shows, 0);
}

// -40 is clipped up to 0 and 999999 down to the 50 events, while the unreadable start of range 2
// reads as 0.
TEST_F(UrchinOpsTest, RangesAreClippedToTheSplitAndTheHistogramsAreShown) {
  gsphere_go_Click(*app);
  EXPECT_TRUE(o().gsphere_create_urchin.enabled());
  app->render.urchin1_start.set_text("-40");
  app->render.urchin1_stop.set_text("999999");
  app->render.urchin2_start.set_text("not a number");
  app->render.urchin2_stop.set_text("10");
  gsphere_create_urchin_Click(*app);
  const UrchinState& u = app->builders.urchin;
  EXPECT_EQ(u.range1.start, 0);
  EXPECT_EQ(u.range1.stop, 50);
  EXPECT_EQ(u.range2.start, 0);
  EXPECT_EQ(u.range2.stop, 10);
  // The facets box reports how many directions were built.
  EXPECT_EQ(o().opengl_facets.text(), std::to_string(u.gsphere_vectors.size()));
  // Magnitude 1 of 2 in 10 bins: bin 4 of the pole, every event of the range.
  EXPECT_EQ(u.gsphere_hist[4], 50);
  EXPECT_EQ(u.gsphere_hist2[4], 10);
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(shown.empty());
}

TEST_F(UrchinOpsTest, ExportWritesTheUrchinFileAdvancesTheCounterAndShowsNoBalloon) {
  // Exporting before anything is built gives exactly one message.
  urchin_export_Click(*app);
  ASSERT_EQ(dialogs.messages().size(), 1u);  // nothing to export yet
  gsphere_go_Click(*app);
  app->render.urchin1_stop.set_text("50");
  gsphere_create_urchin_Click(*app);
  urchin_export_Click(*app);
  const auto path = dir.path() / "card_urchin_7.csv";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("Urchin 1 start:,0,stop:,50\n", 0), 0u);
  EXPECT_EQ(app->display.split_counter.text(), "8");
  // A finished export raises no tray balloon.
  for (const auto& s : dialogs.shown) EXPECT_NE(s.kind, platform::ScriptedDialogs::Kind::TrayBalloon);
  // Overwriting: "No" keeps the file and moves the counter past it.
  app->display.split_counter.set_text("7");
  dialogs.yes_no_answers.push_back(false);
  urchin_export_Click(*app);
  EXPECT_EQ(app->display.split_counter.text(), "8");
}

// The 0.1 g y offset is applied through recalc_vedba first. Event 20's calibrated y is recorded
// here because range 2 stops before it.
TEST_F(UrchinOpsTest, TurningRangeTwoDerivesTheCalibratedChannelsThroughTheOffsetsThere) {
  // A y offset of 0.1 g, taken into the channels before the turn.
  app->analysis.acc_cor_y.set_text("0.1");
  recalc_vedba(*app);
  const std::int32_t outside = app->store.at(CH_ACC_Y, 20);
  app->render.urchin2_start.set_text("10");
  app->render.urchin2_stop.set_text("20");
  o().opengl_urchin_offset_rot_z_tb.set_text("90");
  // The turn is set on both the text box and the slider, and both are expected back at 0
  // afterwards.
  o().opengl_urchin_offset_rot_z.set_value(900);
  apply_urchin2_offset_Click(*app);
  const DataStore& st = app->store;
  // +y turned 90 degrees about z is -x; the y offset of 0.1 g is taken off the raw y.
  EXPECT_NEAR(st.at(CH_ACC_RAW_X, 10), -4096, 1);
  EXPECT_NEAR(st.at(CH_ACC_RAW_Y, 10), 0, 1);
  EXPECT_NEAR(st.at(CH_ACC_X, 10), -4096, 1);
  // The calibrated y is the raw 0 less the offset: 0.1 * 4096 is about 409.6, hence -409.
  EXPECT_NEAR(st.at(CH_ACC_Y, 10), -409, 1);
  // Outside the range nothing changed.
  EXPECT_EQ(st.at(CH_ACC_RAW_Y, 20), 4096);
  EXPECT_EQ(st.at(CH_ACC_Y, 20), outside);
  EXPECT_EQ(o().opengl_urchin_offset_rot_z_tb.text(), "0");
  EXPECT_EQ(o().opengl_urchin_offset_rot_z.value(), 0);
}

// Events 20 to 24 point along +x, and the window runs from event 20 to 30 with the left extreme at
// 0. The first click, with the box unticked, must leave every mark at 0.
TEST_F(UrchinOpsTest, ATraceClickMarksLowAngleEventsOnlyWhileTheBoxIsTicked) {
  DataStore& st = app->store;
  for (int i = 20; i < 25; ++i) {
    st.at(CH_ACC_X, i) = 4096;
    st.at(CH_ACC_Y, i) = 0;
  }
  app->mainloop.Left_extreme_value = 0;
  app->overlay.values_slider_value = 20;
  app->overlay.values2_slider_value = 30;
  // install_vis_builders is what installs the trace-click handler.
  ASSERT_TRUE(app->display.white_lines_clicked);
  app->display.white_lines_clicked(*app);
  EXPECT_EQ(st.at(CH_LOW_ANGLE_MARK, 21), 0);
  o().opengl_dot_data_val = true;
  app->display.white_lines_clicked(*app);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(st.at(CH_LOW_ANGLE_MARK, i), i >= 20 && i < 25 ? 1 : 0) << i;
}

// The x acceleration grows by 4096 per event, so the pass data moves one unit per event. Zero
// crossings at 22, 25 and 29 give loop lengths of 3 and 4.
TEST_F(UrchinOpsTest, WithLoopLengthsTickedATraceClickWritesEachLoopsLength) {
  install_vis_model(*app);  // the older pages' check boxes and their cached values
  DataStore& st = app->store;
  for (int i = 0; i < 50; ++i) st.at(CH_ACC_X, i) = 4096 * i;  // one unit further per event
  for (const int i : {22, 25, 29}) st.at(CH_FFT_ZERO_CROSSINGS, i) = 1;
  // The pass data has to be filled before the click can measure any loop.
  transfer_acc_data_to_pass_data(*app);
  app->mainloop.Left_extreme_value = 0;
  app->overlay.values_slider_value = 20;
  app->overlay.values2_slider_value = 30;
  // Gathers only the console lines that start with "Loop ".
  const auto loop_lines = [&] {
    std::vector<std::string> out;
    for (const std::string& l : app->console.lines())
      if (l.starts_with("Loop ")) out.push_back(l);
    return out;
  };
  app->display.white_lines_clicked(*app);
  EXPECT_TRUE(loop_lines().empty());
  o().opengl_separate_loops.set_checked(true);
  // Running the pass copies the ticked box into its cached value, which is the value the click
  // reads.
  o().urchin_caches.run_pass();
  ASSERT_TRUE(o().opengl_separate_loops_val);
  app->display.white_lines_clicked(*app);
  EXPECT_EQ(loop_lines(), (std::vector<std::string>{"Loop 1 (events 22 to 25) length: 3",
                                                    "Loop 2 (events 25 to 29) length: 4"}));
}

}  // namespace
}  // namespace trevant
