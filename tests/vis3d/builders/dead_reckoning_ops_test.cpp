// The dead-reckoning instance on a headless application object: built by the rebuild sweep and
// after the GPS mean velocity is smoothed, the reference pressure box, the GPS overlay and start
// position, and the corrected track against fixes taken from a true path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "analysis/derived_state.h"
#include "app/app.h"
#include "gps/dead_reckoning.h"
#include "gps/fix_table.h"
#include "gps/gps_record.h"
#include "gps/gps_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

class DeadReckoningOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    app->vis3d.opengl_new_system_enable = true;
  }
  void load(std::int64_t n) {
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  }
  // Heading 90 degrees and VeDBA 1 g on every event.
  void load_eastward(std::int64_t n) {
    load(n);
    for (std::int64_t i = 0; i < n; ++i) {
      app->store.at(CH_HEADING_SMOOTH, i) = 90 * 4096;
      app->store.at(CH_VEDBA_SMOOTH, i) = 4096;
      app->store.at(CH_PRESSURE_SMOOTH, i) = 100000000;  // 1000 hbar
    }
  }
  Visualisation& add_dr(bool tracking = true) {
    VisModelState& m = app->vis3d;
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = 11;
    v.tracking = tracking;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(app->store.target_events - 1);
    // T 0 and C 1 (1 m per g and event), as typed into the instance's threshold panel (the
    // scene's tests type them with the keypad): the new instance's own pair moves less.
    v.dr_threshold_coeff[0] = 0.0;
    v.dr_threshold_coeff[1] = 1.0;
    v.dr_start_long = -3.0;
    v.dr_start_lat = 51.0;
    return v;
  }
  const InstancePools& pools(int k) const { return app->builders.pools[k]; }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(DeadReckoningOpsTest, BuiltByTheSweepAndAfterTheMeanVelocity) {
  load_eastward(50);
  Visualisation& v = add_dr();
  Visualisation& frozen = add_dr(false);
  rebuild_tracking_instances(*app, SweepVariant::Standard);
  EXPECT_EQ(v.point_count, 50);
  EXPECT_EQ(frozen.point_count, 0);
  EXPECT_TRUE(v.this_datafile);
  // 49 steps of 1 m east, kept in degrees beside the scene coordinates.
  EXPECT_NEAR(pools(0).dr_long_lat_alt[3 * 49] - (-3.0), 49.0 / kDeadReckoningRadius / std::cos(51.0 * std::numbers::pi / 180) * 180 / std::numbers::pi,
              1e-9);
  v.point_count = 0;
  app->gps.sync.after_smooth_gps_vel();
  EXPECT_EQ(v.point_count, 50);
  EXPECT_EQ(frozen.point_count, 0);
}

TEST_F(DeadReckoningOpsTest, ReferencePressureBox) {
  load_eastward(10);
  Visualisation& v = add_dr();
  v.dr_altitude_metres = true;
  struct Case {
    const char* typed;
    const char* shown;
    double altitude;  // of 1000 hbar against the box's p0
  } cases[] = {{"1000", "1000", 0.0}, {"abc", "1000", 0.0}, {"-5", "1000", 0.0}, {"900", "900", -897.8}};
  for (const Case& c : cases) {
    app->derived.ground_pressure.set_text(c.typed);
    create_dead_reckoned_arrays_new_vis(*app, 0);
    EXPECT_EQ(app->derived.ground_pressure.text(), c.shown) << c.typed;
    EXPECT_NEAR(pools(0).dr_long_lat_alt[3 * 5 + 2], c.altitude, 1.0) << c.typed;
  }
}

// Fixes from a true path every 20 events; the tag's heading is 10 degrees off and its steps 1.2
// times too long. With the four start flags on, the track starts at the first fix, each segment
// ends within 0.5 m of its fix, and the corrections read -10 degrees and the 1.2 ratio.
TEST_F(DeadReckoningOpsTest, CorrectedTrackMeetsItsFixes) {
  const std::int64_t n = 201;
  load(n);
  FixTable& table = app->gps.table;
  LongLat p{-3.0, 51.0};
  std::vector<LongLat> truth;
  for (std::int64_t e = 0; e < n; ++e) {
    const double heading = 30.0 + 40.0 * std::sin(e / 25.0);
    const double step = 1.0 + 0.5 * std::cos(e / 7.0);
    if (e > 0) p = dr_destination(p, step, heading);
    truth.push_back(p);
    app->store.at(CH_HEADING_SMOOTH, e) = static_cast<std::int32_t>(std::lround((heading + 10.0) * 4096));
    app->store.at(CH_VEDBA_SMOOTH, e) = static_cast<std::int32_t>(std::lround(step * 1.2 * 4096));
    if (e % 20 == 5) {
      table.gps_long_lat_height.insert(table.gps_long_lat_height.end(), {p.lon, p.lat, 12.0, 1, 1, 2024});
      app->store.at(CH_GPS_FIX_NUMBER, e) = static_cast<std::int32_t>(table.gps_long_lat_height.size() / 6);
    }
  }
  table.GPS_coords = static_cast<std::int64_t>(table.gps_long_lat_height.size() / 6);
  Visualisation& v = add_dr();
  v.dr_use_pitch_2 = false;
  v.dr_gps_correction = v.dr_inherit_last_gps = v.dr_overlay_gps = v.dr_gps_corr_start_at_first_gps = true;
  v.dr_graph_bearing_range_error = v.dr_correction_hairs = true;
  create_dead_reckoned_arrays_new_vis(*app, 0);

  EXPECT_EQ(v.start_event, 5);
  EXPECT_EQ(v.dr_gps_overlay_count, 10);
  EXPECT_EQ(v.dr_start_long, truth[5].lon);
  ASSERT_EQ(v.dr_segment_count, 9);
  ASSERT_EQ(app->builders.dr.gps_dr_correction.size(), 18u);
  const auto& lla = pools(0).dr_long_lat_alt;
  const auto& ref = pools(0).new_3d_data_array_reference;
  for (int s = 0; s < 9; ++s) {
    EXPECT_EQ(app->builders.dr.tracks[0].lists.end_fix[static_cast<std::size_t>(s)], s + 2);
    EXPECT_NEAR(app->builders.dr.gps_dr_correction[static_cast<std::size_t>(2 * s)], -10.0, 0.1) << s;
    EXPECT_NEAR(app->builders.dr.tracks[0].lists.rho[static_cast<std::size_t>(s)], 1.2, 1e-3) << s;
    // The point of the segment's end fix.
    const std::int64_t end_event = 20 * (s + 1) + 5;
    std::int64_t q = -1;
    for (std::int64_t r = 0; r < v.point_count; ++r)
      if (ref[static_cast<std::size_t>(r)] + v.start_event == end_event) q = r;
    ASSERT_GE(q, 0) << s;
    const LongLat fix = truth[static_cast<std::size_t>(end_event)];
    EXPECT_LT(long_lat_to_distance(lla[3 * q], lla[3 * q + 1], fix.lon, fix.lat), 0.5) << s;
  }
  EXPECT_EQ(app->builders.dr.dr_correction_hairs_count, 9);
  EXPECT_EQ(app->builders.dr.dr_correction_hairs_3d.size(), 54u);
  EXPECT_EQ(app->builders.dr.dr_bearing_range_error_data[0].size(), 18u);
  EXPECT_EQ(v.dr_bearings.size(), 9u);
}

// Fixes outside the table (filtered after the sync) end nothing and are never copied; a range
// without fixes has no overlay and keeps the start it was given.
TEST_F(DeadReckoningOpsTest, OverlayOnlyFromFixesOfTheTable) {
  load_eastward(30);
  FixTable& table = app->gps.table;
  table.gps_long_lat_height = {-2.0, 50.0, 1, 1, 1, 2024, -2.1, 50.1, 1, 1, 1, 2024};
  table.GPS_coords = 2;
  Visualisation& v = add_dr();
  v.dr_overlay_gps = v.dr_inherit_last_gps = true;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  EXPECT_EQ(v.dr_gps_overlay_count, 0);
  EXPECT_EQ(v.dr_start_long, -3.0);
  EXPECT_EQ(v.point_count, 30);

  app->store.at(CH_GPS_FIX_NUMBER, 4) = 2;
  app->store.at(CH_GPS_FIX_NUMBER, 9) = 7;   // beyond the table
  app->store.at(CH_GPS_FIX_NUMBER, 12) = -1;
  v.dr_gps_correction = true;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  EXPECT_EQ(v.dr_gps_overlay_count, 1);
  EXPECT_EQ(v.dr_start_long, -2.1);
  EXPECT_EQ(v.dr_gps_first, 1);
  EXPECT_EQ(v.dr_gps_last, 1);
  EXPECT_EQ(v.dr_segment_count, 0);
  for (std::int64_t i = 0; i < 3 * v.point_count; ++i) EXPECT_TRUE(std::isfinite(pools(0).new_3d_data_array[static_cast<std::size_t>(i)]));
}

// A shorter rebuild leaves no rows of the longer one behind it (an export reading the rows would
// take them for points).
TEST_F(DeadReckoningOpsTest, ShorterRebuildClearsTheRowsItLeaves) {
  load_eastward(40);
  for (std::int64_t i = 0; i < 40; ++i) app->store.at(CH_HOUR, i) = 13;
  Visualisation& v = add_dr();
  v.dr_height_graph = 1;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  ASSERT_EQ(v.point_count, 40);
  EXPECT_EQ(pools(0).new_3d_dr_timing_array[7 * 30], 13);
  v.stop_event = 9;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  ASSERT_EQ(v.point_count, 10);
  EXPECT_EQ(pools(0).new_3d_dr_timing_array[7 * 9], 13);
  for (std::size_t r = 10; r < 40; ++r) {
    EXPECT_EQ(pools(0).new_3d_dr_timing_array[7 * r], 0) << r;
    EXPECT_EQ(pools(0).new_3d_data_array_dr_height_map[4 * r + 3], 0.0) << r;
    EXPECT_EQ(pools(0).new_3d_data_array_info[r], 10) << r;
    EXPECT_EQ(pools(0).new_3d_data_array_reference[r], 0) << r;
  }
}

// An empty split or a range of one event gives one point or none, never a row past the pools.
TEST_F(DeadReckoningOpsTest, TinyRangesStayInsideThePools) {
  load_eastward(1);
  Visualisation& v = add_dr();
  v.dr_gps_vedba_gps_spd = true;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  EXPECT_EQ(v.point_count, 1);
  v.start_event = 5;
  v.stop_event = 2;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  EXPECT_LE(v.point_count, 1);
}

}  // namespace
}  // namespace trevant
