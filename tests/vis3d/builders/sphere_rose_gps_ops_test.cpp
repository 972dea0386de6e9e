// Types 5, 6, 7 and 9 and the older pages' views on a headless application object: through the
// sweep, the hooks and the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "traces/display/view_range.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/legacy_views.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/builders/sphere_rose_gps_ops.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Builds a headless application from test::make_test_app with scripted dialogs and a config under
// a temporary directory, installs the visualisation model and then the builders, and loads 300
// seeded synthetic events before each test. The tests drive types 5, 6, 7 and 9 through
// rebuild_tracking_instances, the calculate functions, the installed hooks and button clicks. They
// check the instance pools, the legacy view state, console lines, control text and colours, and
// the exported file. The add helper appends visualisations in creation order, so each test's first
// add lands in slot 0, which the calls with index 0 read.
class SphereRoseGpsOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_model(*app);  // the older pages' buttons, as the program installs them first
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    app->vis3d.opengl_new_system_enable = true;
    // The export test expects its file in this directory, named from the split filename and
    // counter ("tag1_dubai_7.csv"), and the counter then reads "8".
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("tag1");
    app->display.split_counter.set_text("7");
    // Tests that need a longer split call load again; each call replaces graph_data and the view.
    load(300);
  }
  // Seed 9 makes every run see the same events. Acceleration values lie in ±4096, which the tests
  // divide by 4096.0. Heading is (i·7 mod 360)·4096 and pitch (i mod 40)·500, so event 1 has
  // heading 7·4096 and pitch 500; the orientation-sphere test relies on these.
  void load(std::int64_t n) {
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    // Every channel starts at zero; only the channels written below carry data.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    std::mt19937 rng(9);
    std::uniform_int_distribution<std::int32_t> acc(-4096, 4096);
    for (std::int64_t i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) {
        st.at(CH_ACC_X + c, i) = acc(rng);
        st.at(CH_ACC_STATIC_X + c, i) = acc(rng);
      }
      st.at(CH_HEADING, i) = static_cast<std::int32_t>((i * 7 % 360) * 4096);
      st.at(CH_PITCH, i) = static_cast<std::int32_t>((i % 40) * 500);
      // The fly-wire and cytometry block, which the facets must not touch.
      for (int c = CH_FLY1_ACC_X; c <= CH_FLY2_ACC_SMOOTH_Z; ++c) st.at(c, i) = static_cast<std::int32_t>(1000 * c + i);
    }
    // The view spans the whole load, so view-based counts cover all n events.
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  }
  // myVizCreated++ returns the old count, so the first call fills slot 0 and the next fills slot
  // 1. The creation defaults are set first, and the type, tracking and full event range are then
  // written over them.
  Visualisation& add(int type) {
    VisModelState& m = app->vis3d;
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = type;
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(app->store.target_events - 1);
    return v;
  }

  // Members are destroyed in reverse order, so app goes before the dialogs and the temporary
  // directory it was given.
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(SphereRoseGpsOpsTest, TheLoadSweepGivesEveryEventItsFacetFromOneAndLeavesTheFlyWireChannelsAlone) {
  Visualisation& v = add(5);
  v.dubai_resolution = 30;
  v.channel_x = 1;  // static acceleration
  rebuild_tracking_instances(*app, SweepVariant::Load);
  // An independent geometry at the same resolution supplies the expected facets.
  const FacetGeometry g = facet_geometry(30);
  const auto& facet = app->builders.pools[0].dubai_facet_new_vis;
  ASSERT_EQ(facet.size(), 300u);
  std::int64_t with_facet = 0;
  for (std::int64_t i = 0; i < 300; ++i) {
    const DataStore& st = app->store;
    // The raw counts are divided by 4096.0, as the load scaled them.
    const std::int32_t want = facet_of_brute_force(g, st.at(CH_ACC_STATIC_X, i) / 4096.0,
                                                   st.at(CH_ACC_STATIC_Y, i) / 4096.0, st.at(CH_ACC_STATIC_Z, i) / 4096.0);
    // The pool stores facet + 1, so an event without a facet (-1) reads 0 and real facets start at
    // 1.
    ASSERT_EQ(facet[static_cast<std::size_t>(i)], want + 1) << i;
    if (want >= 0) ++with_facet;
    // The sweep must leave every fly-wire fingerprint as load wrote it.
    for (int c = CH_FLY1_ACC_X; c <= CH_FLY2_ACC_SMOOTH_Z; ++c) ASSERT_EQ(st.at(c, i), 1000 * c + i) << c;
  }
  EXPECT_TRUE(v.facets_ready);
  EXPECT_DOUBLE_EQ(v.facet_share, static_cast<double>(with_facet) / 300);
  // The count layer holds every event with a facet (its maximum is the raw count).
  const auto& p = app->builders.pools[0];
  double counted = 0;
  // The first g.facets() cells are layer 0, the count layer.
  for (std::int32_t f = 0; f < g.facets(); ++f) counted += p.sky_sphere_new_vis[static_cast<std::size_t>(f)];
  EXPECT_GT(counted, 0);
  EXPECT_GT(p.dubai_max_array_new_vis[0], 0);
  const Older3dPages& o = app->vis3d.older;
  // After the sweep the older page's button shows the idle state: "Calculate" on green.
  EXPECT_EQ(o.sky_scraper_calculate.text(), "Calculate");
  EXPECT_EQ(o.sky_scraper_calculate.back_colour(), (platform::Colour{0, 255, 0}));
  EXPECT_EQ(o.opengl_solid_sphere_patches_to_draw.value(), g.facets());
  EXPECT_TRUE(o.opengl_even_sphere.checked());
  EXPECT_EQ(app->builders.legacy.buildings, g.facets());
}

TEST_F(SphereRoseGpsOpsTest, ASecondClickDuringTheAssignmentStopsIt) {
  // 5000 events give the assignment enough progress steps to be interrupted after the first.
  load(5000);
  Visualisation& v = add(5);
  int clicks = 0;
  // The hook runs during the assignment's progress calls. While the run is active the button must
  // be red.
  app->io.branches.process_events = [this, &clicks] {
    EXPECT_EQ(app->vis3d.older.sky_scraper_calculate.back_colour(), (platform::Colour{255, 0, 0}));
    // Only the first hook call clicks again. The re-entrant call stops the running assignment
    // instead of starting a nested one, so the hook fires exactly once.
    if (clicks++ == 0) calculate_dubai_new_vis(*app, 0);
  };
  calculate_dubai_new_vis(*app, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(app->builders.legacy.sky_data_valid);
  EXPECT_FALSE(app->builders.legacy.sky_scraper_calculating);
  EXPECT_EQ(app->vis3d.older.sky_scraper_calculate.text(), "Calculate");
  // A stopped run still marks facets ready, with only the share reached so far.
  EXPECT_TRUE(v.facets_ready);
  EXPECT_LT(v.facet_share, 0.01);  // stopped after the first share of events
  // Unhindered, the next run completes.
  calculate_dubai_new_vis(*app, 0);
  EXPECT_TRUE(app->builders.legacy.sky_data_valid);
}

TEST_F(SphereRoseGpsOpsTest, TheOrientationSphereWritesItsWorkChannelsThroughTheSweep) {
  Visualisation& v = add(6);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_EQ(v.point_count, 300);
  const DataStore& st = app->store;
  // Work channel 1 holds the pitch change from the previous event: 0 for event 0, and 500 − 0 for
  // event 1.
  EXPECT_EQ(st.at(CH_OSPHERE_WORK1, 0), 0);
  EXPECT_EQ(st.at(CH_OSPHERE_WORK1, 1), 500);
  // Work channel 2 holds the heading change: 7 degrees, scaled by 4096, from event 0 to event 1.
  EXPECT_EQ(st.at(CH_OSPHERE_WORK2, 1), 7 * 4096);
  // The colour boxes without a number are written back.
  app->vis3d.older.osphere_col_R_start_tb.set_text("abc");
  create_osphere_array_colour_new_vis(*app, 0);
  EXPECT_EQ(app->vis3d.older.osphere_col_R_start_tb.text(), "0");
}

TEST_F(SphereRoseGpsOpsTest, TheRoseCountsTheViewAndTheBearingErrorPlotReadsItsSource) {
  Visualisation& rose = add(7);
  // The rose counts the view, events 10 to 19, and not its own range of 0 to 299, so its total is
  // 10.
  app->mainloop.Left_extreme_value = 10;
  app->mainloop.Right_extreme_value = 19;
  rose.start_event = 0;
  rose.stop_event = 299;
  create_rose_plot_new_vis(*app, 0);
  EXPECT_EQ(rose.rose_class_total[0], 10);
  // A dead-reckoning view with two segments' bearings, then a bearing-error rose created after it
  // (as its menu row creates one): the rose reads that view's bearings, not the plain rose's data.
  Visualisation& dr = add(11);
  // The dead-reckoning view is not tracking, so only its bearing lists matter.
  dr.tracking = false;
  dr.dr_bearings = {10.0f, 100.0f};
  dr.gps_bearings = {12.0f, 100.5f};
  CreationRequest rq;
  rq.type = 7;
  rq.bearing_error_roseplot = true;
  ASSERT_TRUE(create_new_visualisation(*app, rq));
  // The new rose lands in slot 2, after the rose (0) and the dead-reckoning view (1).
  ASSERT_EQ(app->vis3d.myVizCreated, 3);
  const Visualisation& error_rose = app->vis3d.myViz[2];
  // The source is the index of the dead-reckoning view.
  EXPECT_EQ(error_rose.bearing_error_source, 1);
  create_rose_plot_new_vis(*app, 2);
  // The two segment pairs differ by 2 and 0.5 degrees, and the total is written as 2000 + 500, as
  // in the pure rose test.
  EXPECT_EQ(error_rose.rose_class_total[0], 2000 + 500);
  EXPECT_EQ(rose.rose_class_total[0], 10);
}

TEST_F(SphereRoseGpsOpsTest, TheGpsTrackFollowsTheWhiteLinesAndACopyCarriesItsRows) {
  // Six values per fix: longitude, latitude and height first.
  FixTable& t = app->gps.table;
  t.GPS_coords = 3;
  t.gps_long_lat_height = {10, 50, 0, 1, 1, 2020, 10.002, 50.001, 10, 1, 1, 2020, 10.004, 50.002, 20, 1, 1, 2020};
  // gps_first_coord and gps_last_coord are 1-based table rows; the view reports them 0-based (1
  // and 2).
  t.gps_first_coord = 2;
  t.gps_last_coord = 3;
  Visualisation& v = add(9);
  white_line_click_rebuild(*app);
  EXPECT_EQ(v.gps_first, 1);
  EXPECT_EQ(v.gps_last, 2);
  EXPECT_EQ(v.gps_fix_count, 3);
  const auto rows = app->builders.pools.gps(0);
  // The 9 values are 3 coordinates for each of the 3 fixes.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_NEAR(rows[0], 0.0, 1e-9);  // fix 1 of the whole track's box
  EXPECT_EQ(app->gps.terrain.gps_long_min_val_tb.text(), "10");
  EXPECT_EQ(app->gps.terrain.gps_lat_max_lim_val_tb.text(), "50.002");
  EXPECT_NEAR(rows[4], 0.5, 1e-9);  // the last fix's latitude: the top of a box half as tall as wide
  // Copying slot 0 to slot 1 must carry both the position and the shadow rows.
  ASSERT_TRUE(copy_instance_pools(*app, 0, 1));
  EXPECT_EQ(app->builders.pools.gps(1).size(), 9u);
  EXPECT_EQ(app->builders.pools.gps_shadow(1)[3], rows[3]);
}

TEST_F(SphereRoseGpsOpsTest, TheOlderSkyScraperAssignsCountsAndExportsItsFacets) {
  Older3dPages& o = app->vis3d.older;
  o.opengl_solid_sphere_resolution.set_value(8);
  // The cache pass copies the spinner into opengl_solid_sphere_resolution_val, which the
  // calculation reads.
  o.urchin_caches.run_pass();
  ASSERT_EQ(o.opengl_solid_sphere_resolution_val, 8);
  o.sky_scraper_calculate.click();
  LegacyViewsState& s = app->builders.legacy;
  EXPECT_TRUE(s.sky_data_valid);
  // At resolution 8 the rings hold 3 + 7 + 7 + 3 = 20 facets, and dubai_vectors holds 3 values per
  // facet, so 60.
  EXPECT_EQ(s.buildings, 20);
  EXPECT_EQ(s.dubai_vectors.size(), 60u);
  EXPECT_EQ(o.sky_scraper_calculate.text(), "Calculate");
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Buildings count: 20"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Ring 1: 7"), lines.end());
  // Facets stay numbered from 0 in the channel; the events given one are marked apart.
  const FacetGeometry g = facet_geometry(8);
  for (std::int64_t i = 0; i < 300; ++i) {
    const DataStore& st = app->store;
    const std::int32_t want = facet_of_brute_force(g, st.at(CH_ACC_X, i) / 4096.0, st.at(CH_ACC_Y, i) / 4096.0,
                                                   st.at(CH_ACC_Z, i) / 4096.0);
    // The channel holds the 0-based facet, with 0 also for events without one. sky_assigned tells
    // these apart as 1 or 0.
    ASSERT_EQ(st.at(CH_SKY_SPHERE_CELL, i), std::max(want, 0)) << i;
    ASSERT_EQ(s.sky_assigned[static_cast<std::size_t>(i)], want >= 0 ? 1 : 0) << i;
  }
  // The view [0, 299): its events with a facet counted in layer 0, the others nowhere.
  const double with_facet = static_cast<double>(std::count(s.sky_assigned.begin(), s.sky_assigned.begin() + 299, 1));
  double count = 0;
  // Layer 0 is stored normalised, so value·(max − min) + min gives the raw count back before
  // summing.
  for (int f = 0; f < 20; ++f) count += s.sky_sphere[static_cast<std::size_t>(f)] * (s.dubai_max_array[0] - s.dubai_min_array[0]) + s.dubai_min_array[0];
  EXPECT_NEAR(count, with_facet, 1e-9);
  dialogs.clear();
  o.sky_scraper_export_hist_rings_button.click();
  // The file name joins the split filename and counter with "_dubai_".
  const auto path = dir.path() / "tag1_dubai_7.csv";
  std::ifstream in(path);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(text.str().starts_with("Dubai plot\nRing,Facets per ring,,Data\n0,3,,"));
  EXPECT_TRUE(dialogs.shown.empty());  // no balloon
  // A successful export advances the split counter.
  EXPECT_EQ(app->display.split_counter.text(), "8");
}

TEST_F(SphereRoseGpsOpsTest, TheSlidePauseAndLimitsButtonsWork) {
  Older3dPages& o = app->vis3d.older;
  // The external pause button and the slide stop button share one state. Either click toggles both
  // labels, and the pause colour is red.
  o.slide_pause_external_button.click();
  EXPECT_EQ(o.sky_scraper_slide_stop.text(), "Unpause");
  EXPECT_EQ(o.slide_pause_external_button.text(), "Unpause");
  EXPECT_EQ(o.slide_pause_external_button.back_colour(), (platform::Colour{255, 0, 0}));
  o.sky_scraper_slide_stop.click();
  EXPECT_EQ(o.slide_pause_external_button.text(), "Pause");
  EXPECT_FALSE(app->builders.legacy.slide_skyscraper_pause_button);
  app->mainloop.Left_extreme_value = 100;
  app->overlay.values_slider_value = 30;
  app->overlay.values2_slider_value = 10;
  // The limits are Left_extreme_value plus the two sliders: the start is 100 + 10 and the stop is
  // 100 + 30.
  o.sky_scraper_slide_limits_set.click();
  EXPECT_EQ(app->legacy_3d.sky_scraper_calculate_start.text(), "110");
  EXPECT_EQ(o.sky_scraper_calculate_stop.text(), "130");
}

TEST_F(SphereRoseGpsOpsTest, TheCaptureTakesTheWhiteLineRangeWithTheBoxesColour) {
  Older3dPages& o = app->vis3d.older;
  app->mainloop.Left_extreme_value = 5;
  app->overlay.values_slider_value = 4;
  app->overlay.values2_slider_value = 1;
  o.nop_red_tb.set_text("51");
  o.nop_green_tb.set_text("not a number");
  // The range is Left + values2 to Left + values, which is 6 to 9.
  o.nop_capture.click();
  const LegacyViewsState& s = app->builders.legacy;
  EXPECT_EQ(s.nop_size, 4);  // events 6 to 9
  // Four colour values for each of the 4 captured events.
  ASSERT_EQ(s.nop_data_colour.size(), 16u);
  // 51 / 255 = 0.2. The non-numeric green box and the blue box both read 1.0.
  EXPECT_DOUBLE_EQ(s.nop_data_colour[0], 0.2);
  EXPECT_EQ(s.nop_data_colour[1], 1.0);
  EXPECT_EQ(s.nop_data_colour[2], 1.0);
}

TEST_F(SphereRoseGpsOpsTest, TheBallAndOrientationColourHooksFillTheirArrays) {
  // Radius slider 200 is the setting the pure ball test treats as k = 1.
  app->legacy_3d.opengl_ball_radius.set_value(200);
  calculate_opengl_ball_array(*app);
  const LegacyViewsState& s = app->builders.legacy;
  EXPECT_EQ(s.ball_data.size(), 3 * s.ball_events.size());
  // Not all 300 events give a ball point; the test needs more than 250.
  EXPECT_GT(s.ball_events.size(), 250u);
  ASSERT_TRUE(app->vis3d.calculate_opengl_ball_colour_array);
  app->vis3d.calculate_opengl_ball_colour_array(*app);
  // The colour hook writes 4 values per ball event.
  EXPECT_EQ(s.ball_colour_data.size(), 4 * s.ball_events.size());
  ASSERT_TRUE(app->vis3d.create_osphere_array_colour);
  // The empty box is written back as "1" once the hook has run.
  app->vis3d.older.osphere_col_R_stop_tb.set_text("");
  app->vis3d.create_osphere_array_colour(*app);
  EXPECT_EQ(s.osphere_array_colour_full.size(), 4u * 300);
  EXPECT_EQ(s.osphere_array_colour[0], 1.0);  // not coloured by a channel: white
  EXPECT_EQ(app->vis3d.older.osphere_col_R_stop_tb.text(), "1");
}

// The older sky-scraper, once calculated and shown, counts the events of the view: a move of the
// view (its right end dragged) and a change of its marked-event choice rebuild its layers at once,
// to what "Adjust range" gives for the same view and choice.
TEST_F(SphereRoseGpsOpsTest, TheOlderSkyScraperFollowsTheViewAndItsMarkedEventChoice) {
  // The first 120 events carry marked-event value 2 and the rest none.
  for (std::int64_t i = 0; i < 300; ++i) app->store.at(CH_MARKED_EVENTS, i) = i < 120 ? 2 : 0;
  reset_slider_bars(*app);  // as the load leaves the view's bars: the whole split
  Older3dPages& o = app->vis3d.older;
  LegacyViewsState& s = app->builders.legacy;
  o.sky_scraper_calculate.click();
  ASSERT_GT(s.buildings, 0);
  // A main-loop pass's control checks: the main table and the older pages' own.
  const auto pass = [&] {
    app->mainloop.control_caches.run_pass();
    LoopStep* older = find_step(app->mainloop.per_pass_checks, "urchin_controls_checks");
    ASSERT_TRUE(older && older->run);
    older->run(*app);
  };
  ASSERT_TRUE(o.opengl_even_sphere.checked()) << "shown once calculated";
  pass();
  ASSERT_TRUE(o.opengl_even_sphere_val);
  // Takes the "Adjust range" result and restores the previous layers, so the comparison leaves the
  // state as it was.
  const auto adjusted = [&] {
    const auto kept = s.sky_sphere;
    o.sky_scraper_adjust_range.click();
    const auto fresh = s.sky_sphere;
    s.sky_sphere = kept;
    return fresh;
  };
  const auto whole = s.sky_sphere;

  app->display.Right_extreme.set_value(100);
  // Moving the right end rebuilds the layers at once; no pass is run before narrowed is read.
  update_slider_bar_checkboxes(*app);
  ASSERT_EQ(app->mainloop.Right_extreme_value, 100);
  const auto narrowed = s.sky_sphere;
  EXPECT_NE(narrowed, whole) << "the layers still count the whole split";
  EXPECT_EQ(narrowed, adjusted());

  app->display.Right_extreme.set_value(299);
  // The view goes back to the whole split before the marked-event choice is tested.
  update_slider_bar_checkboxes(*app);
  o.opengl_even_sphere_by_marked_events_combo.set_selected_index(1);  // marked-event value 2
  o.opengl_even_sphere_by_marked_events_cb.set_checked(true);
  pass();
  const auto marked = s.sky_sphere;
  EXPECT_NE(marked, whole) << "the layers still count the unmarked events";
  EXPECT_EQ(marked, adjusted());
}

}  // namespace
}  // namespace trevant
