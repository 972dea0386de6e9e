// The histogram and day-series builders on a headless application object: types 4 and 8 through
// the sweep, the 3-D histogram's one message for values that are not numbers, the limit boxes,
// an island selection reaching the marked events, and the day-series variants from the day store.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/differential_state.h"
#include "app/app.h"
#include "input/input_state.h"
#include "input/sas_csv.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/histogram.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::histogram_ops_test {
namespace {

// Forty events hold 4 temperature cycles of 10 and 10 pitch cycles of 4, so each pairing that
// occurs appears exactly twice.
constexpr std::int64_t kEvents = 40;

class HistogramOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Builds the application with scripted dialogs, so the messages it shows can be read back, and
    // keeps its configuration in the temporary directory.
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    DataStore& st = app->store;
    // The targets and per-file counts all equal 40, so the store holds exactly the filled events.
    st.target_events = st.events_per_file = st.initial_events_per_file = kEvents;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * kEvents));
    // Temperature 100 (i mod 10), pitch 500 (i mod 4) and light 4096 (i mod 3); add()'s channels
    // 22, 38 and 47 read them as 0 ... 9, 0 ... 3 and 0 ... 2.
    for (std::int64_t i = 0; i < kEvents; ++i) {
      st.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(100 * (i % 10));
      st.at(CH_PITCH, i) = static_cast<std::int32_t>(500 * (i % 4));
      st.at(CH_LIGHT, i) = static_cast<std::int32_t>(4096 * (i % 3));
    }
    // The extremes span all 40 events.
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(kEvents - 1);
    app->vis3d.opengl_new_system_enable = true;
  }
  Visualisation& add(int type) {
    VisModelState& m = app->vis3d;
    // Instances take consecutive slots, so the index passed to call_builder and the pools below is
    // the order of the add() calls.
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = type;
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(kEvents - 1);
    v.channel_x = 22;  // temperature / 100: 0 ... 9
    v.channel_y = 38;  // pitch / 500: 0 ... 3
    v.channel_z = 47;  // light / 4096: 0 ... 2
    v.bins_x = 10;
    v.bins_y = 4;
    v.y_axis_enabled = true;
    v.hist3d_bins = 3;
    v.opt_1d2d_hist_log_amp = false;
    v.kmeans_enabled = false;
    v.islands_enabled = false;
    return v;
  }
  static double sum(std::span<const double> a, std::size_t n) { return std::accumulate(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), 0.0); }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(HistogramOpsTest, TypesFourAndEightBuildThroughTheSweep) {
  Visualisation& hist = add(4);
  Visualisation& cube = add(8);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  const auto& counts = app->vis3d.older.opengl_1d2d_hist_graph_array;
  // 10 temperature bins times 4 pitch bins make 40 counts, one event per pairing twice over.
  ASSERT_EQ(counts.size(), 40u);
  EXPECT_EQ(sum(counts, 40), 40.0);
  EXPECT_EQ(counts[0], 2.0);  // temperature 0 with pitch 0: events 0 and 20
  EXPECT_EQ(sum(app->builders.pools.bin_heights(0), 40), 40.0);
  EXPECT_GT(hist.hist_max_height, 0.0);
  const auto bins = app->builders.pools.hist3d(1);
  // Three bins per axis make a 27-bin cube holding all 40 events.
  EXPECT_EQ(std::accumulate(bins.begin(), bins.begin() + 27, 0), 40);
  EXPECT_EQ(cube.hist3d_max_count, *std::max_element(bins.begin(), bins.begin() + 27));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(HistogramOpsTest, TheGridExportsFullDatasetBlockCountsTheWholeSplitWithItsOwnRanges) {
  Visualisation& hist = add(4);
  hist.y_axis_enabled = false;
  hist.bins_x = 5;
  hist.start_event = 10;  // the view: events 10 ... 14, temperatures 0 ... 4
  hist.stop_event = 14;
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  // The export writes into textBox3's directory and builds its file name from the split name and
  // counter fields.
  app->io.textBox3.set_text(dir.path().string());
  app->display.split_filename.set_text("seal");
  app->display.split_counter.set_text("1");
  // The export must report success before the file is read back.
  ASSERT_TRUE(opengl_2dhist_export_csv_Click(*app));
  std::ifstream in(dir.path() / "2d_histogram_grid_seal_data_1.csv");
  std::stringstream text;
  text << in.rdbuf();
  // The view's five events one per bin; the split's 40 over temperatures 0 ... 9, 8 per bin (each
  // top limit a ten-thousandth above the largest value, so that it falls in the last bin).
  EXPECT_EQ(text.str(),
            "Histogram x start/stop,0,4.0004\n1,1,1,1,1,\n\nNormalised to full dataset\n"
            "Histogram x start/stop,0,9.0009\n8,8,8,8,8,\n");
}

TEST_F(HistogramOpsTest, TheCubesValuesThatAreNotNumbersShowOneMessageWithTheirCount) {
  auto& diff = app->differentials.differential_channels_array;
  // The differential values cycle 0 ... 4, and three of them are then set to NaN.
  diff.assign(static_cast<std::size_t>(kEvents), 1.0);
  for (std::int64_t i = 0; i < kEvents; ++i) diff[static_cast<std::size_t>(i)] = static_cast<double>(i % 5);
  for (int i : {3, 17, 31}) diff[static_cast<std::size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
  Visualisation& cube = add(8);
  cube.channel_x = kHist3dDifferential;  // differential row 0
  // Builder index 0, since the cube is this test's only instance.
  call_builder(*app, "determine_3d_hist_graph_arrays_new_vis", 0);
  EXPECT_EQ(dialogs.messages(),
            (std::vector<std::string>{"3D hist value out of bounds. Possibly about to crash 1 (3 events left out)"}));
  const auto bins = app->builders.pools.hist3d(0);
  // The 40 events less the 3 NaN ones reach the bins.
  EXPECT_EQ(std::accumulate(bins.begin(), bins.begin() + 27, 0), 37);
}

TEST_F(HistogramOpsTest, TheLimitBoxesShowTheDataAndAnEmptyUserRangeTurnsRedAndUnlocks) {
  Visualisation& v = add(4);
  Older3dPages& o = app->vis3d.older;
  // The range lock starts on, both on the check box and in its cached value.
  o.opengl_2dhist_lock_range_cb.set_checked(true);
  o.opengl_2dhist_lock_range_cb_val = true;
  v.user_limits_set = true;
  // limits_1d2d 8 ... 11 are the user's x min, x max, y min and y max; x from 4 to 4 is empty.
  v.limits_1d2d[8] = v.limits_1d2d[9] = 4;  // an empty x range
  v.limits_1d2d[10] = 0, v.limits_1d2d[11] = 3;
  call_builder(*app, "create_1d2d_hist_new_vis", 0);
  // The data boxes show the data limits: 0, and 9 grown by 0.0001 of its range.
  EXPECT_EQ(o.opengl_box4_1d2d_histplot_x_AR_start.text(), "0");
  EXPECT_EQ(o.opengl_box4_1d2d_histplot_x_AR_stop.text(), "9.0009");
  // The empty x range turns its box red while the valid y range's box takes (192, 192, 0), and the
  // lock is cleared.
  EXPECT_EQ(o.opengl_box4_1d2d_histplot_x_R_start.back_colour(), (platform::Colour{255, 0, 0}));
  EXPECT_EQ(o.opengl_box4_1d2d_histplot_y_R_stop.back_colour(), (platform::Colour{192, 192, 0}));
  EXPECT_FALSE(o.opengl_2dhist_lock_range_cb.checked());
}

TEST_F(HistogramOpsTest, AnIslandSelectionMarksItsEventsInTheSplit) {
  Visualisation& v = add(4);
  // One row of ten temperature bins.
  v.bins_x = 10, v.bins_y = 1, v.y_axis_enabled = false;
  v.hull_and_levels = v.islands_enabled = v.water_mark = true;
  v.water_level = 0;
  v.select_island_request = true;
  v.island_selected = 1;  // the island of temperature 0 ... 9: every bin is occupied, one island
  // The tag written into the marked events channel.
  v.selection_tag = 6;
  call_builder(*app, "create_1d2d_hist_new_vis", 0);
  EXPECT_EQ(v.islands_present, 1);
  const auto marked = std::as_const(app->store).channel(CH_MARKED_EVENTS);
  // Every event lies in the one island, so all 40 are marked 6, as is bin 5 of instance 0's node
  // tags.
  EXPECT_EQ(std::count(marked.begin(), marked.end(), 6), kEvents);
  EXPECT_EQ(app->builders.pools.node_tags(0)[5], 6);
  // The request is consumed by the build.
  EXPECT_FALSE(v.select_island_request);
}

TEST_F(HistogramOpsTest, TheDaySeriesVariantsBuildFromTheDayStoreThroughTheSweep) {
  SasState& s = app->io.sas;
  // Three slots of 40 days, 5 values per day with the value second; slot c holds (c + 1)(i mod 7),
  // so slot 0 peaks at 6 and slot 2 at 18.
  s.quillan_max_cols = 3;
  s.quillan_max_array_length = kEvents;
  s.quillan_store_in_days.assign(static_cast<std::size_t>(3 * kEvents * 5), 0.0);
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < static_cast<std::size_t>(kEvents); ++i)
      s.quillan_store_in_days[(c * kEvents + i) * 5 + 1] = static_cast<double>((c + 1) * (i % 7));
  // With io.quillan set, channels 0, 1 and 2 name slots of the day store.
  app->io.quillan = true;
  Visualisation& dots = add(1);
  Visualisation& xyz = add(2);
  Visualisation& hist = add(4);
  add(8);
  for (Visualisation* v : {&dots, &xyz, &hist}) v->channel_x = 0, v->channel_y = 1, v->channel_z = 2;
  // myViz[3] is the cube made by add(8).
  app->vis3d.myViz[3].channel_x = 0, app->vis3d.myViz[3].channel_y = 1, app->vis3d.myViz[3].channel_z = 2;
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_EQ(dots.point_count, kEvents);
  EXPECT_EQ(xyz.point_count, kEvents);
  // limits_2d3d holds a min and max pair per axis: index 1 is the x maximum of slot 0 (6), index 5
  // the z maximum of slot 2 (3 * 6 = 18).
  EXPECT_DOUBLE_EQ(dots.limits_2d3d[1], 6.0);   // slot 0
  EXPECT_DOUBLE_EQ(xyz.limits_2d3d[5], 18.0);   // slot 2
  // The histogram over slots 0 and 1 counts all 40 days.
  EXPECT_EQ(sum(app->vis3d.older.opengl_1d2d_hist_graph_array, 40), 40.0);
  const auto bins = app->builders.pools.hist3d(3);
  EXPECT_EQ(std::accumulate(bins.begin(), bins.begin() + 27, 0), 40);
}

}  // namespace
}  // namespace trevant::histogram_ops_test
