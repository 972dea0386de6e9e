// The builders on a headless application object: the sweep's dispatch seen through a recording
// builder table, frozen instances through sweeps, view changes and reloads, the pools' sizes,
// versions and refusal, publishing the marked events, and the sky-sphere selection controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/heading_state.h"
#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/kmeans.h"
#include "vis3d/builders/strip_data.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Each test gets a headless app with the builders installed, primed control caches, a 40-event
// split and the new OpenGL system switched on. Without that switch the sweep builds nothing, as
// the end of the first sweep test shows.
class BuilderOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    load(40);
    app->vis3d.opengl_new_system_enable = true;
  }
  // Makes a split of n events and fills it with known channel values. Temperature is 100·i, so it
  // divides by 100 to the event number (event 39 gives 39.0). Marked events are i % 3, so 13 of
  // the 40 events carry 1. The view's extremes cover the whole split, 0 to n-1.
  void load(std::int64_t n) {
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    // kNumberOfChannels·n values are zeroed, so every channel not filled below reads 0. Channel 47
    // is used later as an all-zero axis.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    for (std::int64_t i = 0; i < n; ++i) {
      st.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(100 * i);
      st.at(CH_PITCH, i) = static_cast<std::int32_t>(50 * (i % 7));
      st.at(CH_ACC_STATIC_X, i) = 4096;
      st.at(CH_MARKED_EVENTS, i) = static_cast<std::int32_t>(i % 3);
    }
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  }
  // Takes the next free slot and increments myVizCreated. The returned instance's index is the k
  // that builders and pools use, so the first add is instance 0. The instance covers the whole
  // split on channels 22 and 38.
  Visualisation& add(int type, bool tracking = true) {
    VisModelState& m = app->vis3d;
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = type;
    v.tracking = tracking;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(app->store.target_events - 1);
    v.channel_x = 22;
    v.channel_y = 38;
    v.channel_y_2 = true;
    return v;
  }
  // Looks up a post-load step by name and runs it. The ASSERT returns only from this helper, so
  // the caller goes on after a missing step. The failure is still recorded.
  void run_post_load_step(const char* name) {
    LoopStep* s = find_step(app->mainloop.post_load_pipeline, name);
    ASSERT_TRUE(s != nullptr && s->run) << name;
    s->run(*app);
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

// ---- the sweep ----

using Calls = std::vector<std::pair<std::string, int>>;

// Replaces every builder in the table with a recorder of (builder name, instance index). The calls
// vector is shared because each copied lambda outlives this function. The table stays replaced for
// the rest of the test.
Calls record_sweep(App& app, SweepVariant variant) {
  auto calls = std::make_shared<Calls>();
  for (auto& [name, fn] : app.builders.builder_table) {
    fn = [calls, n = name](App&, int k) { calls->emplace_back(n, k); };
  }
  rebuild_tracking_instances(app, variant);
  return *calls;
}

TEST_F(BuilderOpsTest, EachSweepVariantCallsTheBuilderItsTypeNeedsInAndOutOfDayMode) {
  // The types are added in this order, so the position of a type in this list is also its instance
  // index k.
  const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 50};
  for (int t : types) add(t);
  add(1, false);  // tracking off: never rebuilt
  // Standard builders by type, written from the dispatch table.
  const std::map<int, std::string> standard = {
      {1, "opengl_1d2d_dotplot_arrays_new_vis"}, {2, "opengl_1d2d3d_dotplot_arrays_new_vis"},
      {3, "calculate_opengl_ball_array_new_vis"}, {4, "create_1d2d_hist_new_vis"},
      {5, "sky_scraper_adjust_range_actual_function_new_vis"}, {6, "create_osphere_arrays_new_vis"},
      {7, "create_rose_plot_new_vis"}, {8, "determine_3d_hist_graph_arrays_new_vis"},
      {9, "create_gps_graph_arrays_new_vis"}, {11, "create_dead_reckoned_arrays_new_vis"},
      {12, "opengl_1d2d3d_dotplot_arrays_new_vis"}, {50, "create_node_to_node_new_vis"}};
  // When io.quillan is set and the variant honours day mode, only these four types get a builder.
  // Every other type, type 16 included, gets no call at all.
  const std::map<int, std::string> day = {{1, "opengl_1d2d_dotplot_arrays_new_vis_quillan"},
                                          {2, "opengl_1d2d3d_dotplot_arrays_new_vis_quillan"},
                                          {4, "create_1d2d_hist_new_vis_quillan"},
                                          {8, "determine_3d_hist_graph_arrays_new_vis_quillan"}};
  // left_out lists the types a variant skips. day_mode says whether the variant switches to the
  // day table. parallel_coords says whether type 16 calls create_parallel_coords.
  struct Case {
    SweepVariant variant;
    const char* name;
    std::vector<int> left_out;
    bool day_mode;
    bool parallel_coords;
  };
  // Types 10, 13, 14 and 15 appear in neither table, so no variant calls anything for them. Only
  // ViewChange builds type 16.
  const Case cases[] = {
      {SweepVariant::Standard, "standard", {}, true, false},
      {SweepVariant::NoDayMode, "without day mode", {}, false, false},
      {SweepVariant::NoRose, "without type 7", {7}, false, false},
      {SweepVariant::ColourBands, "colour bands", {7}, true, false},
      {SweepVariant::MarkedEvents, "marked events", {5, 7, 9}, true, false},
      {SweepVariant::ViewChange, "view change", {}, true, true},
  };
  for (const bool quillan : {false, true}) {
    app->io.quillan = quillan;
    for (const Case& c : cases) {
      Calls want;
      // Only instances 0 to 16 are expected. Instance 17, the type 1 with tracking off, must never
      // show up in any recording.
      for (int k = 0; k < 17; ++k) {
        const int t = types[k];
        if (std::find(c.left_out.begin(), c.left_out.end(), t) != c.left_out.end()) continue;
        // Worked case: with quillan set and Standard, the only expected calls are the day builders
        // for instances 0, 1, 3 and 7 (types 1, 2, 4 and 8).
        const auto& table = quillan && c.day_mode ? day : standard;
        if (auto it = table.find(t); it != table.end()) want.emplace_back(it->second, k);
        else if (t == 16 && c.parallel_coords && !(quillan && c.day_mode)) want.emplace_back("create_parallel_coords", k);
      }
      EXPECT_EQ(record_sweep(*app, c.variant), want) << c.name << (quillan ? " (day mode)" : "");
    }
    // TypeTwoOnly rebuilds only instance 1, the type 2. It uses the day builder whenever quillan
    // is set.
    const Calls two = record_sweep(*app, SweepVariant::TypeTwoOnly);
    EXPECT_EQ(two, (Calls{{quillan ? day.at(2) : standard.at(2), 1}}));
  }
  // Switched off, the sweep does nothing.
  app->vis3d.opengl_new_system_enable = false;
  EXPECT_TRUE(record_sweep(*app, SweepVariant::Standard).empty());
}

TEST_F(BuilderOpsTest, AFrozenInstanceIsUnchangedBySweepViewChangeAndReload) {
  Visualisation& live = add(1);
  Visualisation& frozen = add(1);
  // Instance 1 is built directly while it still tracks, so its pools hold 40 points. It is frozen
  // only after that.
  opengl_1d2d_dotplot_arrays_new_vis(*app, 1);
  ASSERT_EQ(frozen.point_count, 40);
  frozen.tracking = false;
  const Visualisation record = frozen;
  // The pools return views, so their contents are copied here. The later comparison then sees old
  // values and not live memory.
  const std::vector<double> points(app->builders.pools.points(1).begin(), app->builders.pools.points(1).end());
  const std::vector<double> colours(app->builders.pools.colours(1).begin(), app->builders.pools.colours(1).end());
  auto same = [&] {
    EXPECT_EQ(frozen.start_event, record.start_event);
    EXPECT_EQ(frozen.stop_event, record.stop_event);
    EXPECT_EQ(frozen.point_count, record.point_count);
    EXPECT_EQ(frozen.limits_2d3d, record.limits_2d3d);
    EXPECT_EQ(frozen.this_datafile, record.this_datafile);
    EXPECT_EQ(frozen.start_time_glyphs, record.start_time_glyphs);
    const auto p = app->builders.pools.points(1);
    const auto c = app->builders.pools.colours(1);
    EXPECT_TRUE(std::equal(p.begin(), p.end(), points.begin(), points.end()));
    EXPECT_TRUE(std::equal(c.begin(), c.end(), colours.begin(), colours.end()));
  };
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  same();
  // Narrowing the view to 10..20 rebuilds only the live instance: start 10 and 20 - 10 + 1 = 11
  // points.
  app->mainloop.Left_extreme_value = 10;
  app->mainloop.Right_extreme_value = 20;
  rebuild_tracking_instances(*app, SweepVariant::ViewChange);
  same();
  EXPECT_EQ(live.start_event, 10);
  EXPECT_EQ(live.point_count, 11);
  // Reload: new channel values, the same split length.
  load(40);
  for (std::int64_t i = 0; i < 40; ++i) app->store.at(CH_TEMPERATURE, i) = 7;
  for (const char* step : {"tracking_instances_whole_split", "rebuild_sweep", "create_marked_events_new_vis",
                           "transfer_graph_data_to_double"})
    run_post_load_step(step);
  same();
  EXPECT_EQ(live.stop_event, 39);
  EXPECT_TRUE(live.this_datafile);
}

// What an instance draws from its pools stays kept only while their version is unchanged: a build
// moves its own instance's version on, and only that one; a sweep passing a frozen instance by
// and reading the pools move nothing.
TEST_F(BuilderOpsTest, ABuildMovesItsOwnInstancesPoolVersionOnAndReadingMovesNothing) {
  add(1);
  Visualisation& frozen = add(1);
  opengl_1d2d_dotplot_arrays_new_vis(*app, 1);
  frozen.tracking = false;
  const BuilderPools& pools = app->builders.pools;
  // These are the versions before the sweep. The sweep rebuilds instance 0 only, because instance
  // 1 no longer tracks.
  const std::uint64_t live = pools.version(0), kept = pools.version(1);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_GT(pools.version(0), live);
  EXPECT_EQ(pools.version(1), kept) << "the frozen instance was written";
  const std::uint64_t built = pools.version(0);
  // Reading a pool through operator[] or points() must leave its version as it was.
  EXPECT_EQ(pools[0].new_3d_data_array.size(), pools.points(0).size());
  EXPECT_EQ(pools.version(0), built);
  // Building instance 1 directly after it tracks again moves only its own version. Instance 0
  // keeps the version its last build gave it.
  frozen.tracking = true;
  opengl_1d2d_dotplot_arrays_new_vis(*app, 1);
  EXPECT_GT(pools.version(1), kept);
  EXPECT_EQ(pools.version(0), built);
}

// The frozen instance held 40 points. After reloading 25 events, the whole-split step shrinks the
// pools to 3 doubles per event, 75 in all, and clips the frozen point count to 25 so that nothing
// reads past row 24.
TEST_F(BuilderOpsTest, AFrozenInstanceKeepsNoMorePointsThanAShorterSplitsPoolsHold) {
  // The pools follow a new split length; a point count past the rows made the renderer overread.
  Visualisation& frozen = add(1);
  opengl_1d2d_dotplot_arrays_new_vis(*app, 0);
  ASSERT_EQ(frozen.point_count, 40);
  frozen.tracking = false;
  load(25);
  run_post_load_step("tracking_instances_whole_split");
  EXPECT_EQ(app->builders.pools.points(0).size(), 3u * 25);
  EXPECT_EQ(frozen.point_count, 25);
  // Row 24 starts at index 72. The expression gives 24·100 / 100 · 0.5 = 12.0.
  EXPECT_EQ(app->builders.pools.points(0)[3 * 24], 24 * 100 / 100.0 * 0.5);  // kept rows keep their values
}

// Channel 10 minus magxoff gives 500 - 100 = 400, and limits_2d3d[0] is 400/4096. The whole store
// is compared afterwards to show that the offset was only applied to the copy the builder draws.
TEST_F(BuilderOpsTest, TheBuilderWritesTheLabelsAndLeavesTheChannelsAlone) {
  for (std::int64_t i = 0; i < 40; ++i) {
    app->store.at(CH_HOUR, i) = 9, app->store.at(CH_MINUTE, i) = 5, app->store.at(CH_SECOND, i) = 3;
    app->store.at(CH_MILLISECOND, i) = 7, app->store.at(CH_DAY, i) = 2, app->store.at(CH_MONTH, i) = 3;
    app->store.at(CH_YEAR, i) = 2021;
    app->store.at(CH_MAG_X, i) = 500;
  }
  app->analysis.magxoff = 100;
  const std::vector<std::int32_t> before(app->store.graph_data.data(), app->store.graph_data.data() + app->store.graph_data.size());
  Visualisation& v = add(1);
  v.channel_x = 10;  // magnetometer x, offset taken off
  v.white_line_window = true;
  app->overlay.values_slider_value = 30;
  app->overlay.values2_slider_value = 5;
  opengl_1d2d_dotplot_arrays_new_vis(*app, 0);
  // With the white-line window on, slider values 30 and 5 give events 5 to 30. The smaller value
  // becomes the start whatever its order.
  EXPECT_EQ(v.start_event, 5);
  EXPECT_EQ(v.stop_event, 30);
  EXPECT_EQ(v.limits_2d3d[0], 400.0 / 4096);
  // 23 is the length of the label: 12 characters of time, one space and 10 of date.
  EXPECT_EQ(v.start_time_glyphs[0], 23);  // "09:05:03.007 02/03/2021"
  EXPECT_TRUE(std::equal(before.begin(), before.end(), app->store.graph_data.data()));
}

// ---- pools ----

TEST_F(BuilderOpsTest, ThreePointInstancesHoldAboutThreeHundredFiftyMegabytesNotTwoGigabytes) {
  // Per event, a point instance needs 13 doubles and 3 int32s, which is 116 bytes. So 1,000,000
  // events need about 116 MB, and three instances about 348 MB.
  PoolNeeds points = pool_needs(1);
  InstancePools empty;
  const std::size_t one = empty.bytes_to_provide(points, 1000000);
  EXPECT_NEAR(static_cast<double>(3 * one), 348e6, 1e6);
  // Held for real at a small split: only the built instances have pools.
  add(1);
  add(3);
  add(8);
  add(2, false);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_GT(app->builders.pools[0].bytes(), 0u);
  EXPECT_GT(app->builders.pools[1].bytes(), 0u);
  // The 3-D histogram holds its cube and the cube's morph target and start, and no point rows.
  const std::size_t cube = kHist3dBins * (sizeof(std::int32_t) + 2 * sizeof(double));
  EXPECT_EQ(app->builders.pools[2].bytes(), cube);
  EXPECT_EQ(app->builders.pools[3].bytes(), 0u);
  // Worked total: two point instances of 40 events at 116 bytes each give 9,280 bytes, plus the
  // histogram cube.
  EXPECT_EQ(app->builders.pools.bytes(), 2 * 40 * (13 * sizeof(double) + 3 * sizeof(std::int32_t)) + cube);
  EXPECT_EQ(pool_needs(5).sky, true);
  EXPECT_EQ(kSkyCells, 715000u);  // log flags too: 13 x 55,000
}

TEST_F(BuilderOpsTest, APoolThatCannotBeHadRefusesTheInstanceAndTheProgramGoesOn) {
  Visualisation& v = add(1);
  // Names one pool whose allocation is made to fail. The builder then refuses the instance, with
  // no points, frees its pools and shows one message naming that pool.
  app->builders.fail_pool_for_tests = "new_3d_data_colour_array";
  opengl_1d2d_dotplot_arrays_new_vis(*app, 0);
  EXPECT_EQ(v.point_count, 0);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("new_3d_data_colour_array"), std::string::npos);
  EXPECT_EQ(app->builders.pools[0].bytes(), 0u);
  // Further builds of a refused instance stay refused without another message. Clearing the pools
  // with clear_instance_pools ends the refusal, and the next build succeeds with 40 points.
  opengl_1d2d_dotplot_arrays_new_vis(*app, 0);  // refused quietly until created again
  EXPECT_EQ(dialogs.messages().size(), 1u);
  app->builders.fail_pool_for_tests.clear();
  clear_instance_pools(*app, 0);
  opengl_1d2d_dotplot_arrays_new_vis(*app, 0);
  EXPECT_EQ(v.point_count, 40);
  // A copy takes every pool of its source.
  add(1, false);
  ASSERT_TRUE(copy_instance_pools(*app, 0, 1));
  const auto a = app->builders.pools.points(0), b = app->builders.pools.points(1);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
}

// ---- pie statistics and publishing ----

TEST_F(BuilderOpsTest, MarkedEventsArePublishedAtTheSplitsStartWithinTheWholeFileArray) {
  // Splits 3, 4 and 5 publish from events 40, 60 and 80 of the whole-file array. Writing stops at
  // first + 40 or at the array's end. With only 90 events in the third case, just events 80..89
  // are written, with value (e - 80) % 3.
  app->store.initial_events_per_file = 40;
  struct Case {
    std::int64_t split, global, first;
  };
  for (const Case& c : {Case{3, 200, 40}, Case{4, 200, 60}, Case{5, 90, 80}}) {
    app->store.marked_events_global = SparseEventArray<std::int32_t>(static_cast<std::size_t>(c.global));
    app->mainloop.split_loaded_tb_value = c.split;
    app->builders.first_run = true;
    create_marked_events_new_vis(*app);
    const auto& g = std::as_const(app->store.marked_events_global);
    const std::int64_t last = std::min<std::int64_t>(c.first + 40, c.global);
    for (std::int64_t e = 0; e < c.global; ++e)
      EXPECT_EQ(g[static_cast<std::size_t>(e)], e >= c.first && e < last ? (e - c.first) % 3 : 0) << "split " << c.split << " event " << e;
  }
  // Events 1, 4, ..., 37 carry 1, which makes 13 of them.
  EXPECT_EQ(app->builders.pie.piet[1], 13);
  // Only the first run or a rendering scene recomputes.
  app->store.at(CH_MARKED_EVENTS, 0) = 1;
  create_marked_events_new_vis(*app);
  EXPECT_EQ(app->builders.pie.piet[1], 13);
  app->builders.render3d = true;
  create_marked_events_new_vis(*app);
  EXPECT_EQ(app->builders.pie.piet[1], 14);
}

// ---- selection controls ----

TEST_F(BuilderOpsTest, TheInvertBoxInvertsTheSelectionAndResetSelectsEveryCellForGood) {
  // Checking the invert box changes nothing until a control-cache pass runs. The pass flips cell 4
  // from 0 to 1 and cell 5 from 1 to 0. Reset, applied on the next pass, unchecks the box and
  // selects every cell.
  BuildersState& b = app->builders;
  b.sky_sphere_selected[4] = 0;
  b.opengl_even_invert_select_pads_cb.set_checked(true);
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(b.sky_sphere_selected[4], 1);
  EXPECT_EQ(b.sky_sphere_selected[5], 0);
  b.opengl_even_select_reset.click();
  app->mainloop.control_caches.run_pass();
  EXPECT_FALSE(b.opengl_even_invert_select_pads_cb.checked());
  EXPECT_EQ(std::count(b.sky_sphere_selected.begin(), b.sky_sphere_selected.end(), 1),
            static_cast<std::ptrdiff_t>(kSkySphereCells));
}

// ---- strip, vector store and undulation through the application object ----

TEST_F(BuilderOpsTest, TheStripAndTheVectorStoreFollowTheirGates) {
  // The strip stays empty unless both the 2-D trace option and which_3d_show_2d_trace are on.
  transfer_graph_data_to_double(*app);
  EXPECT_TRUE(app->builders.graph_data_d.empty());  // the 2-D trace option is off
  app->builders.enable_2d_trace_cb_val = true;
  app->builders.which_3d_show_2d_trace = true;
  transfer_graph_data_to_double(*app);
  // There are two floats per event per curve. Index (12·40 + 39)·2 + 1 = 1039 is curve 12's second
  // value at event 39, and 3900 / 100 gives 39.
  ASSERT_EQ(app->builders.graph_data_d.size(), 2u * kStripCurves * 40);
  EXPECT_EQ(app->builders.graph_data_d[(12 * 40 + 39) * 2 + 1], 39.0f);  // curve 12: temperature / 100
  EXPECT_EQ(app->builders.graph_data_d2c_count, 40);
  EXPECT_FLOAT_EQ(app->builders._3d_2d_amp_offs_sliders[2 * 31 + 1], 1.0f / 39.0f);
  // A ball instance on channel 0 fills 27 pass-data values per event. The undulation array then
  // holds one value per event.
  Visualisation& ball = add(3);
  ball.channel_x = 0;
  calculate_opengl_ball_array_new_vis(*app, 0);
  EXPECT_EQ(app->builders.pass_data.size(), 27u * 40);
  EXPECT_EQ(app->builders.pools.points(0)[0], 1.0);
  create_new_3d_undulation_array(*app);
  EXPECT_EQ(app->builders.new_3d_undulation_array.size(), 40u);
}

// ---- the trace window's white-line click ----

TEST_F(BuilderOpsTest, AWhiteLineClickRebuildsTheGpsAndWhiteLineViewsAndThePieStatistics) {
  // The click hook is installed by install_vis_builders. Instances 0 to 3 are a dot plot, a GPS
  // view, a node view that follows the white line and one that does not. Only instance 1 and
  // instance 2 are rebuilt. The pie lists, emptied first, are recomputed.
  ASSERT_TRUE(app->display.white_lines_clicked);
  add(1);
  add(9);
  Visualisation& follows = add(50);
  follows.show_white_line_position = true;
  add(50).show_white_line_position = false;
  app->builders.pie = PieLists{};
  auto calls = std::make_shared<Calls>();
  for (auto& [name, fn] : app->builders.builder_table)
    fn = [calls, n = name](App&, int k) { calls->emplace_back(n, k); };
  app->display.white_lines_clicked(*app);
  EXPECT_EQ(*calls, (Calls{{"create_gps_graph_arrays_new_vis", 1}, {"create_node_to_node_new_vis", 2}}));
  EXPECT_EQ(app->builders.pie.piet[1], 13);  // events 1, 4, ..., 37 of the 40 carry value 1
}

// ---- the strip's smoothing control ----

class ActuateSmoothingTest : public BuilderOpsTest {
 protected:
  void SetUp() override {
    BuilderOpsTest::SetUp();
    // 21 groups of 31 slider values, all zero, so each test sets only the entries it needs.
    app->builders._3d_2d_amp_offs_sliders.assign(21 * 31, 0.0f);
  }
  // Locks group g, sets its level and its pending flag, and actuates.
  void actuate(int g, float level) {
    // For group g, entry g·31+5 is the level and g·31+29 the pending flag. After actuation the
    // flag must read 0 and a new frame must have been asked for.
    app->builders.which_3d_2d_graphs_controls_locked_val = g;
    app->builders._3d_2d_amp_offs_sliders[static_cast<std::size_t>(g * 31 + 5)] = level;
    app->builders._3d_2d_amp_offs_sliders[static_cast<std::size_t>(g * 31 + 29)] = 1.0f;
    app->mainloop.opengl_state_change = false;
    _3d_2d_actuate_smoothing(*app);
    EXPECT_EQ(app->builders._3d_2d_amp_offs_sliders[static_cast<std::size_t>(g * 31 + 29)], 0.0f) << g;
    EXPECT_TRUE(app->mainloop.opengl_state_change) << g;
  }
};

// Each case ties a group to its slider, its cached value and its text box. 15.9 truncates to 15.
// 0.5 clamps to the slider's minimum. 1e9 clamps to its maximum, for which only the cache is
// checked.
TEST_F(ActuateSmoothingTest, EachGroupsLevelBecomesItsSmoothingWholeAndWithinTheSlider) {
  AnalysisState& a = app->analysis;
  struct Case {
    int group;
    platform::TrackBar* slider;
    int* cache;
    platform::TextBox* box;
  };
  const Case cases[] = {
      {0, &a.vedba_slider, &a.vedba_slider_val, &a.textBox1},
      {1, &a.magnetometer_smoothing, &a.magnetometer_smoothing_val, &a.magnetometer_smoothing_tb},
      {3, &app->derived.pressure_smoothing_slider, &app->derived.pressure_smoothing_slider_val,
       &app->derived.pressure_smoothing_tb},
      {4, &a.vedba_smoothing, &a.vedba_smooth_value, &a.vedba_smooth_tb},
      {5, &a.vesba_smoothing, &a.vesba_smoothing_val, &a.vesba_smoothing_tb},
      {6, &a.odba_smoothing, &a.odba_smooth_value, &a.odba_smoothing_tb},
      {7, &a.animal_g_smoothing, &a.animal_g_smoothing_val, &a.animal_g_smoothing_tb},
      {20, &app->heading.compass_heading_acc_smoothing_slider, &app->heading.compass_heading_acc_smoothing_slider_val,
       &app->heading.compass_heading_acc_smoothing_tb},
  };
  for (const Case& c : cases) {
    actuate(c.group, 15.9f);  // the whole part of the level
    EXPECT_EQ(c.slider->value(), 15) << c.group;
    EXPECT_EQ(*c.cache, 15) << c.group;
    EXPECT_EQ(c.box->text(), "15") << c.group;
    actuate(c.group, 0.5f);  // below the slider: its minimum
    EXPECT_EQ(c.slider->value(), c.slider->minimum()) << c.group;
    EXPECT_EQ(*c.cache, c.slider->minimum()) << c.group;
    actuate(c.group, 1e9f);  // beyond it: its maximum
    EXPECT_EQ(*c.cache, c.slider->maximum()) << c.group;
  }
}

// VeDBA steps from 0 to 4096 at event 20. With smoothing 10, event 17 gets a value between the
// two. With smoothing 2, event 17 stays 0. The strip curves, copied before the second actuation,
// must change with it.
TEST_F(ActuateSmoothingTest, TheSmoothedChannelAndItsStripCurveFollowTheLevel) {
  app->builders.enable_2d_trace_cb_val = true;
  app->builders.which_3d_show_2d_trace = true;
  transfer_graph_data_to_double(*app);
  for (std::int64_t i = 0; i < 40; ++i) app->store.at(CH_VEDBA, i) = i < 20 ? 0 : 4096;
  actuate(4, 10.0f);
  // A step smoothed over 10 events: a ramp across the step; over 2 events, nearly a step again.
  const std::int32_t before_step = app->store.at(CH_VEDBA_SMOOTH, 17);
  EXPECT_GT(before_step, 0);
  EXPECT_LT(before_step, 4096);
  const std::vector<float> curves = app->builders.graph_data_d;
  actuate(4, 2.0f);
  EXPECT_EQ(app->store.at(CH_VEDBA_SMOOTH, 17), 0);
  EXPECT_NE(app->builders.graph_data_d, curves) << "the VeDBA curve follows";
}

// Group 2 has no smoothing. None of the three sliders moves, while actuate still checks that the
// flag clears and a frame is asked for.
TEST_F(ActuateSmoothingTest, AGroupWithoutSmoothingOnlyAsksForAFrameAndClearsItsFlag) {
  AnalysisState& a = app->analysis;
  const int before[] = {a.vedba_slider.value(), a.vedba_smoothing.value(), a.magnetometer_smoothing.value()};
  actuate(2, 40.0f);  // temperature
  EXPECT_EQ(a.vedba_slider.value(), before[0]);
  EXPECT_EQ(a.vedba_smoothing.value(), before[1]);
  EXPECT_EQ(a.magnetometer_smoothing.value(), before[2]);
}


// ---- the XYZ dot plot and its clustering ----

class XyzOpsTest : public BuilderOpsTest {
 protected:
  void SetUp() override {
    BuilderOpsTest::SetUp();
    // A fixed generator: the same seeds at every run.
    app->builders.kmeans_random = [](unsigned) -> RandomSource {
      auto rng = std::make_shared<std::mt19937>(5);
      return [rng] { return static_cast<std::uint32_t>((*rng)()); };
    };
  }
  // Two clumps along x (temperature): events below half the split near 0, the rest near 10, with
  // a node seeded at each (the first half is cluster 1, the second cluster 2).
  void two_clumps(Visualisation& v) {
    // With n = 40, events 0..19 have temperature i and events 20..39 have 1000 + i. Two nodes are
    // seeded by hand at x 0 and 5.
    const std::int64_t n = app->store.target_events;
    for (std::int64_t i = 0; i < n; ++i) app->store.at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(i < n / 2 ? i : 1000 + i);
    v.kmeans_manual_seed = 1;
    v.kmeans_nodes_added = 2;
    v.kmeans_manual_x[0] = 0;
    v.kmeans_manual_x[1] = 5;
  }
  Visualisation& xyz(int type = 2) {
    Visualisation& v = add(type);
    v.channel_x = 22;
    v.channel_y = 38;
    v.channel_z = 47;
    v.kmeans_enabled = true;
    v.kmeans_manual_seed = 0;
    v.kmeans_k = 2;
    return v;
  }
  // The per-event cluster numbers of instance k, indexed by event. Outside the instance's range
  // they read 0.
  std::span<const std::int32_t> clusters(int k) { return app->builders.pools[k].kmeans.visualisation_clusters_nodes; }
};

TEST_F(XyzOpsTest, TypesTwoAndTwelveBuildThroughTheSweep) {
  ASSERT_TRUE(app->builders.builder_table.at("opengl_1d2d3d_dotplot_arrays_new_vis"));
  Visualisation& a = add(2);
  Visualisation& b = add(12);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_EQ(a.point_count, 40);
  EXPECT_EQ(b.point_count, 40);
  // 3900 / 100 is the temperature of event 39.
  EXPECT_DOUBLE_EQ(a.limits_2d3d[1], 39.0);  // temperature / 100 of the last event
  EXPECT_NE(app->builders.pools.points(1)[3 * 39], 0.0);
}

TEST_F(XyzOpsTest, ValuesThatAreNotNumbersAreLeftOutAndCountedInOneConsoleLine) {
  // Channel 50 reads differential row 0, which holds NaN at events 3 and 9. The result is 40 - 2 =
  // 38 points. Only the console lines written during this build are searched.
  app->differentials.differential_channels_array.assign(40, 1.0);
  app->differentials.differential_channels_array[3] = std::numeric_limits<double>::quiet_NaN();
  app->differentials.differential_channels_array[9] = std::numeric_limits<double>::quiet_NaN();
  Visualisation& v = xyz();
  v.kmeans_enabled = false;
  v.channel_z = 50;  // differential row 0
  const std::size_t before = app->console.total_lines();
  opengl_1d2d3d_dotplot_arrays_new_vis(*app, 0);
  EXPECT_EQ(v.point_count, 38);
  const auto& lines = app->console.lines();
  const auto hits = std::count_if(lines.end() - static_cast<std::ptrdiff_t>(app->console.total_lines() - before), lines.end(),
                                  [](const std::string& l) { return l.find("2 events left out") != std::string::npos; });
  EXPECT_EQ(hits, 1);
}

TEST_F(XyzOpsTest, WithTheWhiteLineWindowOnClusterNumbersLandOnTheInstancesOwnEvents) {
  // The left extreme is 10 and the slider offsets are 20 and 5, so the window runs from 10 + 5 =
  // 15 to 10 + 20 = 30.
  app->mainloop.Left_extreme_value = 10;
  app->overlay.values_slider_value = 20;
  app->overlay.values2_slider_value = 5;  // the left line right of the right one
  Visualisation& v = xyz();
  two_clumps(v);
  v.white_line_window = true;
  v.kmeans_auto_copy_marked = true;
  v.convert_clusters_mode = 0;
  opengl_1d2d3d_dotplot_arrays_new_vis(*app, 0);
  ASSERT_EQ(v.start_event, 15);
  ASSERT_EQ(v.stop_event, 30);
  const auto c = clusters(0);
  for (std::int64_t i = 0; i < 40; ++i) {
    if (i >= 15 && i <= 30) EXPECT_GT(c[static_cast<std::size_t>(i)], 0) << i;
    else EXPECT_EQ(c[static_cast<std::size_t>(i)], 0) << i;
    // Auto-copy in mode 0 writes the cluster number into the marked-events channel for every
    // event, including the zeros outside the window.
    EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, i), c[static_cast<std::size_t>(i)]) << i;
  }
  // The two clumps are the two clusters.
  EXPECT_EQ(c[15], 1);
  EXPECT_EQ(c[19], 1);
  EXPECT_EQ(c[20], 2);
  EXPECT_EQ(c[30], 2);
}

TEST_F(XyzOpsTest, ConvertingClusterTwoToSevenMarksExactlyItsEventsAndRebuildsTheNextInstance) {
  Visualisation& v = xyz();
  two_clumps(v);
  v.kmeans_auto_copy_marked = true;
  v.convert_clusters_mode = 2;
  v.convert_clusters_value = 7;
  v.kmeans_is_consecutive_visual = true;
  std::vector<int> rebuilt;
  // The histogram builder is replaced by a recorder of instance indices. The only call expected is
  // for index 1, the instance after this one.
  app->builders.builder_table["create_1d2d_hist_new_vis"] = [&rebuilt](App&, int k) { rebuilt.push_back(k); };
  std::vector<std::int32_t> before(40);
  for (int i = 0; i < 40; ++i) before[static_cast<std::size_t>(i)] = app->store.at(CH_MARKED_EVENTS, i);
  opengl_1d2d3d_dotplot_arrays_new_vis(*app, 0);
  const auto c = clusters(0);
  int sevens = 0;
  for (int i = 0; i < 40; ++i) {
    const std::int32_t want = c[static_cast<std::size_t>(i)] == 2 ? 7 : before[static_cast<std::size_t>(i)];
    EXPECT_EQ(app->store.at(CH_MARKED_EVENTS, i), want) << i;
    sevens += c[static_cast<std::size_t>(i)] == 2;
  }
  EXPECT_EQ(sevens, 20);
  EXPECT_EQ(rebuilt, (std::vector<int>{1}));
}

TEST_F(XyzOpsTest, ABitLayerRunSetsTheClusterLayersAndKeepsTheOtherLayers) {
  // 0x0103 has bits 0, 1 and 8 set. After the run, bit 8 (layer 9) stays. Bits 0 and 1 are
  // replaced by the event's cluster bit, 1 << (cluster - 1). So cluster 1 gives 0x0101 and cluster
  // 2 gives 0x0102.
  for (int i = 0; i < 40; ++i) app->store.at(CH_BITWISE, i) = 0x0103;  // layers 1, 2 and 9
  Visualisation& v = xyz();
  two_clumps(v);
  v.kmeans_auto_copy_bitwise = true;
  opengl_1d2d3d_dotplot_arrays_new_vis(*app, 0);
  const auto c = clusters(0);
  for (int i = 0; i < 40; ++i) {
    const std::int32_t layer = 1 << (c[static_cast<std::size_t>(i)] - 1);
    EXPECT_EQ(app->store.at(CH_BITWISE, i), 0x0100 | layer) << i;
  }
  EXPECT_GT(app->mainloop.redraw_screen, 0);
}

TEST_F(XyzOpsTest, TheTenThousandthLoopShowsTheMessageAndTurnsClusteringOff) {
  // x alternates between 0 and 1.0 while y and z stay 0. Every other event leaves the 0.5 sphere
  // about the origin, so 20,011 events hold more than 10,000 loops. The count stops at 10,000,
  // shows kTooManyLoops once and switches clustering off.
  load(20011);
  // In and out of a sphere about the origin at every other event.
  for (std::int64_t i = 0; i < 20011; ++i) app->store.at(CH_TEMPERATURE, i) = i % 2 ? 100 : 0;
  Visualisation& v = xyz();
  v.channel_y = 47;  // a channel of zeros: only x moves
  v.kmeans_k = 1;
  v.distant_loops = true;
  v.exclude_sphere = true;
  v.exclude_sphere_diameter = 0.5;
  opengl_1d2d3d_dotplot_arrays_new_vis(*app, 0);
  EXPECT_EQ(v.loops_total, 10000);
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{kTooManyLoops}));
  EXPECT_FALSE(v.kmeans_enabled);
}

TEST_F(XyzOpsTest, TheNeighbourCheckRunsThroughTheSweepAndSaysDone) {
  Visualisation& v = xyz();
  v.kmeans_manual_seed = 2;
  v.neighbour_distance = 1.2f;  // consecutive events lie 1 to 1.17 apart, the others 2 or more
  // The neighbour check runs inside the sweep's call of the builder. Its last console line is
  // "Done!".
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_EQ(app->console.lines().back(), "Done!");
  const auto& lists = app->builders.pools[0].kmeans.neighbour_list;
  EXPECT_EQ(lists[0], 1);
  EXPECT_EQ(lists[1], -1);
  EXPECT_EQ(lists[4 * 5], 4);
  EXPECT_EQ(lists[4 * 5 + 1], 6);
}

TEST_F(XyzOpsTest, TheColourHookRecoloursTheXyzInstances) {
  Visualisation& v = xyz();
  v.kmeans_enabled = false;
  opengl_1d2d3d_dotplot_arrays_new_vis(*app, 0);
  auto& rgba = app->builders.pools.write(0).new_3d_data_colour_array;
  // Every colour is set to -1 first, so the hook can be seen writing them. Entry 3, the alpha of
  // point 0, must equal point_alpha.
  std::fill(rgba.data(), rgba.data() + rgba.size(), -1.0);
  app->vis3d.opengl_1d2d3d_dotplot_colour_arrays(*app);
  EXPECT_GE(rgba[0], 0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(rgba[3]), v.point_alpha);
}

}  // namespace
}  // namespace trevant
