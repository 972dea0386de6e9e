// The GPS sync and terrain operations on a headless application object: which split events the
// sync covers after a time offset, the post-load step, the mean-velocity boxes, the filter's
// refusals and question, the resampler's page state, the elevation load's flags and the grid
// exchange files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "export/export_state.h"
#include "gps/gps_export.h"
#include "gps/gps_scene_state.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_sync_state.h"
#include "gps_table_fixture.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/replacing_file.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "traces/display/install.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// Each test gets a headless application built on scripted dialogs and a temporary folder, with the
// GPS sync handlers connected but no main loop, so clicks and `sync_gps_data` run directly against
// the store and the GPS table.
class GpsSyncApp : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.file("settings"));
    connect_gps_sync_handlers(*app);
    out = dir.path() / "out";
    std::filesystem::create_directories(out);
    // The folder box is where the grid, elevation and window-export files land, which is why the
    // tests below look for them in `out`; "trip" as the split's file name appears in the names
    // `GPS_Grid_data_trip_0.txt` and `elev_trip_data_.csv`.
    app->io.textBox3.set_text(out.string());
    app->display.split_filename.set_text("trip");
  }
  // Split `split` of a file of splits of 100 events at 1 Hz from 10:00:00 on 1/5/2019, with a
  // fix on every second of the file.
  void load_split(std::int64_t split) {
    DataStore& st = app->store;
    st.initial_events_per_file = 100;
    st.target_events = 100;
    // Every channel starts at zero, so before a sync no event carries a fix and `synced_events()`
    // reads 0.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 100);
    app->mainloop.split_loaded_tb_value = split;
    // As the cases below read it, splits overlap by half: split 2 holds file events 50 to 149,
    // split 3 holds 100 to 199 and split 4 holds 150 to 249.
    const std::int64_t first = split_start_event(split, 100);
    for (std::int64_t i = 0; i < 100; ++i) {
      st.at(CH_DAY, i) = 1;
      st.at(CH_MONTH, i) = 5;
      st.at(CH_YEAR, i) = 2019;
      // 36000 s is 10:00:00, and the file's event index is added, so file event 150 is at 36150
      // whatever split holds it.
      st.at(CH_TIME_OF_DAY, i) = static_cast<std::int32_t>(36000 + first + i);
    }
  }
  void fixes_every_second(int n) {
    std::vector<test::Fix> f;
    // Fix index k sits at 36000 + k, so it lands on file event k; with fixes numbered from 1, fix
    // 41 is on event 40 at latitude 51.5 + 40 * 1e-5 = 51.5004.
    for (int k = 0; k < n; ++k) f.push_back({-3.9, 51.5 + k * 1e-5, 10, 1, 5, 2019, 36000 + k});
    app->gps.table = test::make_table(f);
  }
  int synced_events() {
    int n = 0;
    // 4095 is the value the sync leaves in the fix-present channel of an event that received a
    // fix; every other event stays 0.
    for (std::int64_t i = 0; i < 100; ++i) n += app->store.at(CH_GPS_FIX_PRESENT, i) == 4095;
    return n;
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::filesystem::path out;
};

TEST_F(GpsSyncApp, ATimeOffsetInSplitThreeLeavesSplitsOneAndTwoAndStartsSplitThreeThere) {
  fixes_every_second(400);
  app->calibration.tdo_left_white_line_value = 150;  // inside split 3 (events 100 to 199)
  // The offset at file event 150 lies past splits 1 (0 to 99) and 2 (50 to 149), which get none.
  // Split 3 is synced from event 150 to 199, giving 50. Split 4 starts at 150 and all 100 of its
  // events have a fix, since the 400 fixes reach event 399.
  const std::pair<std::int64_t, int> cases[] = {{1, 0}, {2, 0}, {3, 50}, {4, 100}};
  for (const auto& [split, want] : cases) {
    load_split(split);
    sync_gps_data(*app);
    EXPECT_EQ(synced_events(), want) << "split " << split;
  }
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Can search split 3 100 200"), lines.end());
  // The last split loaded is 4, whose first event is file event 150, carrying fix number 151.
  EXPECT_EQ(app->gps.sync.gps_ptp_loaded_start.text(), "151");
}

// The status line after a split load once kept the button's earlier count ("0 GPS fixes placed")
// while the console gave the load's own.
TEST_F(GpsSyncApp, TheSyncButtonSyncsAndTheNextLoadSyncsAgainAndSaysItsOwnCount) {
  // 120 fixes cover file events 0 to 119: all 100 events of split 1, and of split 2 (events 50 to
  // 149) only 50 to 119, which makes 70.
  fixes_every_second(120);
  load_split(1);
  app->gps.sync.gps_sync_to_orv_button.click();
  EXPECT_EQ(synced_events(), 100);
  ASSERT_FALSE(dialogs.status_lines.empty());
  EXPECT_EQ(dialogs.status_lines.back(), "Sync complete: 100 GPS fixes placed on the split's events");
  EXPECT_EQ(app->gps.sync.gps_sync_label.text(), kSyncComplete);
  EXPECT_TRUE(app->gps.sync.gps_perform_full_sync.visible());
  EXPECT_TRUE(app->gps.sync.gps_link_extremes_cb.checked());
  // Consecutive fixes are 1e-5 degrees of latitude apart, one second apart, so the raw mean
  // velocity at a middle event must be above zero.
  EXPECT_GT(app->store.at(CH_GPS_MEAN_VEL_RAW, 50), 0);
  load_split(2);
  // Runs the step the main loop runs after a load, without the button, to check the load syncs by
  // itself and reports its own count.
  LoopStep* step = find_step(app->mainloop.post_load_pipeline, "sync_gps_data");
  ASSERT_TRUE(step && step->run);
  step->run(*app);
  EXPECT_EQ(synced_events(), 70);  // split 2 holds events 50 to 149, the fixes end at 119
  // Event 0 of split 2 is file event 50 at 36050 s, which holds fix index 50, numbered 51.
  EXPECT_EQ(app->store.at(CH_GPS_FIX_NUMBER, 0), 51);
  EXPECT_EQ(dialogs.status_lines.back(), "Sync complete: 70 GPS fixes placed on the split's events");
}

TEST_F(GpsSyncApp, MeanVelocityBoxesFallBackAndSetTwiceGivesTheSameChannel) {
  fixes_every_second(400);
  load_split(1);
  sync_gps_data(*app);
  GpsSyncState& s = app->gps.sync;
  s.gps_vel_stepping_tb.set_text("77");
  s.gps_vel_stepping_set_button.click();
  // A stepping of 77 is not kept; the box falls back to 1.
  EXPECT_EQ(s.gps_vel_stepping_tb.text(), "1");
  s.gps_mean_velocity_window_tb.set_text("x");
  s.gps_mean_velocity_window_button.click();
  // Text that does not parse as a window falls back to 3.
  EXPECT_EQ(s.gps_mean_velocity_window_tb.text(), "3");
  s.gps_mean_velocity_window_tb.set_text("20000");
  s.gps_mean_velocity_window_button.click();
  // A window above the slider's top is held to 10000.
  EXPECT_EQ(s.gps_mean_velocity_window_slider.value(), 10000);
  s.gps_mean_velocity_window_tb.set_text("10");
  s.gps_mean_velocity_window_button.click();
  // A copy is taken, so the second press of the same button cannot alter the values being
  // compared; equal channels mean the result is recomputed from the fixes, not built on the
  // previous result.
  const std::vector<std::int32_t> first(app->store.channel(CH_GPS_MEAN_VEL).begin(), app->store.channel(CH_GPS_MEAN_VEL).end());
  s.gps_mean_velocity_window_button.click();
  const auto again = std::as_const(app->store).channel(CH_GPS_MEAN_VEL);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin()));
  EXPECT_GT(first[50], 0);
}

TEST_F(GpsSyncApp, PointToPointCentresTheViewOnAFixAndTheStartPointBoxesRead) {
  fixes_every_second(400);
  load_split(1);
  sync_gps_data(*app);
  GpsSyncState& s = app->gps.sync;
  EXPECT_EQ(s.gps_ptp_loaded_stop.text(), "100");
  s.gps_ptp_current.set_text("41");
  s.gps_ptp_window.set_text("20");
  // Fix 41 is on event 40 and a window of 20 puts 10 events on each side, so the view runs from 30
  // to 50.
  EXPECT_EQ(gps_ptp_display_data(*app), 20);
  EXPECT_EQ(app->display.Left_extreme.value(), 30);
  EXPECT_EQ(app->display.Right_extreme.value(), 50);
  EXPECT_EQ(s.gps_ptp_latitude.text(), "51.5004");
  s.gps_ptp_current.set_text("100");
  s.gps_ptp_inc.click();
  // Fix 100 is the last fix of split 1 (events 0 to 99), so stepping up from it stays at 100;
  // stepping down from 1 likewise stays at 1.
  EXPECT_EQ(s.gps_ptp_current.text(), "100");  // held to the last fix in the split
  s.gps_ptp_current.set_text("1");
  s.gps_ptp_dec.click();
  EXPECT_EQ(s.gps_ptp_current.text(), "1");
  app->mainloop.Left_extreme_value = 5;
  app->overlay.values_slider_value = 2;
  // The start event is the left extreme plus the values slider, 5 + 2 = 7; the fix on event 7 is
  // number 8, at longitude -3.9.
  s.DR_GPS_start_set_button.click();
  EXPECT_EQ(s.DR_GPS_coord_start_tb.text(), "8");
  EXPECT_EQ(s.DR_GPS_event_start_tb.text(), "7");
  EXPECT_EQ(s.DR_GPS_long_start_tb.text(), "-3.9");
}

TEST_F(GpsSyncApp, TheFullSyncRunsOverTheFileAndSaysWhenItIsDone) {
  fixes_every_second(50);
  TimeTableBuilder b;
  // 300 time entries, the third and fourth fields stepping as minutes and seconds of i; the
  // expectations below read the last entry as counting all 50 fixes and the 50th fix as number 50.
  for (int i = 0; i < 300; ++i) b.append({1, 10, i / 60, i % 60, 5, 2019});
  app->store.day_counter_info = b.finish();
  app->gps.sync.gps_perform_full_sync.click();
  const GpsSyncState& s = app->gps.sync;
  EXPECT_TRUE(s.gps_full_sync_done);
  EXPECT_EQ(s.gps_perform_full_sync.text(), kFullSyncComplete);
  EXPECT_EQ(s.full.temp_gps_number_present[299], 50);
  EXPECT_EQ(s.full.gps_full_sync_gps_number[49], 50);
}

TEST_F(GpsSyncApp, TheWindowExportSavesTheViewAroundEachFixOfTheRange) {
  connect_gps_export_handlers(*app);
  // The export moves the view for each window through the display's own steps, so those steps must
  // be installed first.
  install_trace_display(*app);  // the view's steps the export runs for each window, as the program has them
  GpsSyncState& s = app->gps.sync;
  s.gps_export_windows.click();  // nothing loaded yet
  EXPECT_TRUE(dialogs.was_shown(kGpsWindowsNoSplit));
  fixes_every_second(400);
  load_split(1);
  // The split is loaded but not synced, so no event of it carries a fix and nothing may be
  // written.
  s.gps_export_windows.click();  // not synced: no fix lies in the split
  EXPECT_TRUE(dialogs.was_shown(kGpsWindowsNoFixes));
  EXPECT_TRUE(std::filesystem::is_empty(out));

  sync_gps_data(*app);
  s.gps_window_range_start.set_text("41");
  s.gps_window_range_stop.set_text("43");
  s.gps_ptp_window.set_text("20");
  const bool between_before = app->exporting.save_between_white_lines_cb.checked();
  // Fixes 41 to 43 with a window of 20 give three files of 21 events each, ten on each side of the
  // fix's event.
  s.gps_export_windows.click();
  // Three text files, each the 21 events around its fix (fix k lies on event k - 1).
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(out)) files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the per-file messages in a stable order.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  for (const auto& f : files) {
    std::ifstream in(f);
    int lines = 0;
    // Lines starting with '#' are skipped; what remains must be one header line plus the 21
    // events.
    for (std::string line; std::getline(in, line);) lines += line.rfind('#', 0) != 0;  // not the range statistics
    EXPECT_EQ(lines, 1 + 21) << f;
  }
  // The view ends on the last fix's window; the save page's range boxes are as they were.
  EXPECT_EQ(app->mainloop.Left_extreme_value, 42 - 10);
  // Fix 43 lies on event 42, so the last window, where the view is left, runs from 32 to 52.
  EXPECT_EQ(app->mainloop.Right_extreme_value, 42 + 10);
  EXPECT_EQ(s.gps_ptp_current.text(), "43");
  EXPECT_EQ(app->exporting.save_between_white_lines_cb.checked(), between_before);
  EXPECT_FALSE(app->exporting.extremes_cb.checked());
}

TEST(GpsWindowExportRange, HeldToTheFixesOfTheSplit) {
  const GpsFixRange loaded{10, 60};
  const struct {
    const char *first, *last;
    std::int32_t start, stop;
  } cases[] = {{"20", "30", 20, 30}, {"1", "100", 10, 60}, {"x", "", 10, 60}, {"70", "80", 0, 0}, {"30", "20", 0, 0}};
  for (const auto& c : cases) {
    const GpsFixRange r = gps_window_export_range(loaded, c.first, c.last);
    EXPECT_EQ(r.start, c.start) << c.first << " " << c.last;
    EXPECT_EQ(r.stop, c.stop) << c.first << " " << c.last;
  }
  EXPECT_EQ(gps_window_export_range({}, "1", "5").start, 0);
}

// A limit box that did not parse read 0 and the filter dropped every fix of the session.
TEST_F(GpsSyncApp, FilterBoxesThatDoNotParseAreRefusedAndKeepingNothingIsAsked) {
  fixes_every_second(10);
  GpsTerrainState& t = app->gps.terrain;
  // One unparsable limit must refuse the filter with a single message and leave all 10 fixes.
  t.gps_long_min_lim_val_tb.set_text("west");
  t.gps_filter_limits_button.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 10);
  EXPECT_EQ(dialogs.messages().size(), 1u);
  for (auto* b : {&t.gps_long_min_lim_val_tb, &t.gps_lat_min_lim_val_tb, &t.gps_long_max_lim_val_tb, &t.gps_lat_max_lim_val_tb})
    b->set_text("0");
  // Scripted answers are used in order: the first filter is answered no and keeps every fix, the
  // second yes and empties the table.
  dialogs.yes_no_answers.push_back(false);
  t.gps_filter_limits_button.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 10);
  dialogs.yes_no_answers.push_back(true);
  t.gps_filter_limits_button.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 0);
  // An empty table shows -1 as its last fix index and 0 in the loaded count.
  EXPECT_EQ(app->gps.table.gps_last_coord, -1);
  EXPECT_EQ(app->io.number_GPS.text(), "0");
}

// With no fixes loaded the two buttons did nothing and said nothing.
TEST_F(GpsSyncApp, FilterAndResampleWithoutFixesSaySo) {
  app->gps.terrain.gps_filter_limits_button.click();
  app->gps.terrain.gps_resample_button.click();
  // With no fixes, each of the two buttons gives exactly one message.
  ASSERT_EQ(dialogs.messages().size(), 2u);
  EXPECT_EQ(dialogs.messages()[0], kNoGpsFixesLoaded);
  EXPECT_EQ(dialogs.messages()[1], kNoGpsFixesLoaded);
  EXPECT_EQ(app->gps.table.GPS_coords, 0);
}

TEST_F(GpsSyncApp, TheVerticesFillTheLimitBoxesSoAnUntouchedFilterKeepsEveryFix) {
  fixes_every_second(10);
  // Building the vertices writes the fixes' extent into the four limit boxes, so a filter pressed
  // straight after keeps every fix; 10 fixes give 30 entries, three per fix.
  create_gps_3d_array_data(*app);
  app->gps.terrain.gps_filter_limits_button.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 10);
  EXPECT_EQ(app->gps.terrain.gps_3d_array.size(), 30u);
}

TEST_F(GpsSyncApp, ResamplingUnlinksTheFixRange) {
  // Two fixes 4 s apart, at 100 and 104, resample to one fix per second from 100 to 104: five
  // fixes.
  app->gps.table = test::make_table({{0, 0, 0, 1, 5, 2019, 100}, {1, 1, 0, 1, 5, 2019, 104}});
  app->gps.sync.gps_link_extremes_cb.set_checked(true);
  app->display.gps_link_extremes = true;
  app->gps.terrain.gps_resample_button.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 5);
  // Both the check box and the display's flag are cleared, because the old fix numbering no longer
  // matches the resampled table.
  EXPECT_FALSE(app->gps.sync.gps_link_extremes_cb.checked());
  EXPECT_FALSE(app->display.gps_link_extremes);
  EXPECT_EQ(app->gps.sync.gps_window_range_stop.text(), "4");
  EXPECT_EQ(app->gps.terrain.gps_inequalities_selected.size(), 5u);
}

// The flag was raised before the dialog, so a cancelled load claimed a grid.
TEST_F(GpsSyncApp, ACancelledOrDamagedElevationLoadClaimsNoGrid) {
  // A null answer is a cancelled file dialog; the grid flag must stay down.
  dialogs.file_answers.push_back(std::nullopt);
  app->io.preload_elevation_data.click();
  EXPECT_FALSE(app->gps.terrain.elevation_data_loaded);
  const auto bad = dir.path() / "bad.csv";
  // The first line claims a 5 by 5 grid but only one row of points follows, so the read fails and
  // the button stays enabled for another try.
  std::ofstream(bad) << "5,5\n0,1,0,1\n0,0,1\n";
  dialogs.file_answers.push_back(bad.string());
  app->io.preload_elevation_data.click();
  EXPECT_FALSE(app->gps.terrain.elevation_data_loaded);
  EXPECT_TRUE(app->io.preload_elevation_data.enabled());
  const auto good = dir.path() / "good.csv";
  // A 2 by 2 grid: bounds on the second line, then four points whose third field rises 1 to 4.
  std::ofstream(good) << "2,2\n-4,-3,51,52,\n0,0,1\n0,0,2\n0,0,3\n0,0,4\n";
  app->gps.terrain.elevation_sub_sample = 1;
  dialogs.file_answers.push_back(good.string());
  app->io.preload_elevation_data.click();
  EXPECT_TRUE(app->gps.terrain.elevation_data_loaded);
  // Once a grid is read, the load button and the limit boxes are greyed, and the limit boxes take
  // the grid's bounds, such as 52 as the upper latitude.
  EXPECT_FALSE(app->io.preload_elevation_data.enabled());
  EXPECT_FALSE(app->gps.terrain.gps_long_min_lim_val_tb.enabled());
  EXPECT_EQ(app->gps.terrain.gps_lat_max_lim_val_tb.text(), "52");
  EXPECT_EQ(app->gps.terrain.mesh.elevation_vertices, 6);
}

// "Preload IMU/Mag" after an elevation grid cut the fixes to the grid: only "Preload GPS data file"
// does that, so fixes beyond the grid were lost from the IMU/Mag copy.
TEST_F(GpsSyncApp, PreloadImuMagAfterAnElevationGridKeepsTheFixesBeyondTheGrid) {
  const auto grid = dir.path() / "grid.csv";  // longitude -4 to -3, latitude 51 to 52
  std::ofstream(grid) << "2,2\n-4,-3,51,52,\n0,0,1\n0,0,2\n0,0,3\n0,0,4\n";
  app->gps.terrain.elevation_sub_sample = 1;
  dialogs.file_answers.push_back(grid.string());
  app->io.preload_elevation_data.click();
  ASSERT_TRUE(app->gps.terrain.elevation_data_loaded);
  const auto fixes = dir.path() / "fixes.csv";  // the second fix lies north of the grid
  // The second fix, at latitude 53, lies north of the grid's 51 to 52 but must survive this
  // preload.
  std::ofstream(fixes) << "date,time,lat,lon,alt\n05/03/2019,07:05:09,51.5,-3.9,12.5\n05/03/2019,07:05:19,53.0,-3.5,13\n";
  dialogs.file_answers.push_back(fixes.string());
  app->gps.preload_imu_mag_button.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 2);
  // The filter, pressed by the researcher, does cut the northern fix.
  app->gps.terrain.gps_filter_limits_button.click();
  // The limit boxes hold the grid's bounds, so pressing the filter drops the fix at latitude 53
  // and keeps one.
  EXPECT_EQ(app->gps.table.GPS_coords, 1);
}

TEST_F(GpsSyncApp, TheElevationLoadShowsTheTerrainOnlyWhenTheGridIsRead) {
  GpsSceneControls& sc = app->gps.scene;
  // Counts how many of the five terrain display boxes are ticked.
  const auto ticked = [&sc] {
    int n = 0;
    for (const platform::CheckBox* c : {&sc.opengl_gps_colour_full_range, &sc.opengl_gps_colour_by_cb, &sc.opengl_gps_elevation_cb,
                                        &sc.opengl_gps_elevation_solid_cb, &sc.opengl_gps_elevation_shaded_cb})
      n += c->checked();
    return n;
  };
  const auto bad = dir.path() / "bad.csv";
  std::ofstream(bad) << "5,5\n0,1,0,1\n0,0,1\n";
  dialogs.file_answers.push_back(bad.string());
  app->io.preload_elevation_data.click();
  // A failed grid read must leave the terrain view as it was: nothing ticked and no rotation.
  EXPECT_EQ(ticked(), 0);
  EXPECT_EQ(sc.opengl_gps_rotate_x.value(), 0);
  const auto good = dir.path() / "good.csv";
  std::ofstream(good) << "2,2\n-4,-3,51,52,\n0,0,1\n0,0,2\n0,0,3\n0,0,4\n";
  dialogs.file_answers.push_back(good.string());
  app->io.preload_elevation_data.click();
  // A read grid ticks all five boxes and sets the rotations, the colour choice and the ground
  // offset.
  EXPECT_EQ(ticked(), 5);
  EXPECT_EQ(sc.opengl_gps_rotate_x.value(), 2800);
  EXPECT_EQ(sc.opengl_gps_rotate_z.value(), 450);
  EXPECT_EQ(app->gps.opengl_gps_colour.selected_item(), "Pressure");
  EXPECT_EQ(app->gps.terrain.opengl_gps_elevation_ground_offset_tb.text(), "2");
}

TEST_F(GpsSyncApp, GridFilesAndTheElevationFileFromTheServiceAnswer) {
  GpsTerrainState& t = app->gps.terrain;
  t.gps_long_min_lim_val_tb.set_text("-4");
  t.gps_long_max_lim_val_tb.set_text("-3");
  t.gps_lat_min_lim_val_tb.set_text("51");
  t.gps_lat_max_lim_val_tb.set_text("51.5");
  t.divisions_long_tb.set_text("2");
  t.gps_visualiser_prepare_process_button.click();
  // The limits span 1 degree of longitude and 0.5 of latitude, an aspect ratio of 2; 2 longitude
  // divisions divided by 2 give 1 latitude division.
  EXPECT_EQ(t.aspect_ratio_tb.text(), "2");
  EXPECT_EQ(t.divisions_lat_tb.text(), "1");
  t.gps_visualiser_create_file_button.click();
  EXPECT_TRUE(std::filesystem::exists(out / "GPS_Grid_data_trip_0.txt"));
  const auto answer = dir.path() / "answer.txt";
  // After a header line, six points as latitude, longitude, height: the first one's row carries an
  // extra leading and trailing field.
  std::ofstream(answer) << "h\n"
                        << "T\t51\t-4\t5\tn\n51\t-3.5\t6\t\n51\t-3\t7\t\n51.5\t-4\t8\t\n51.5\t-3.5\t9\t\n51.5\t-3\t10\t\n";
  dialogs.file_answers.push_back(answer.string());
  t.gps_visualiser_reload_file_create_elevation_file_button.click();
  std::string error;
  const auto grid = read_elevation_csv(out / "elev_trip_data_.csv", &error);
  ASSERT_TRUE(grid) << error;
  EXPECT_EQ(grid->elevation_lat_points, 2);
  // One latitude division gives 2 latitude points (51, 51.5) and two longitude divisions give 3
  // longitude points (-4, -3.5, -3); the sixth value, index 5, is the height at 51.5, -3, which is
  // 10.
  EXPECT_EQ(grid->elevation_long_points, 3);
  EXPECT_DOUBLE_EQ(grid->elevation_data[5], 10);

  // A full disk on the next elevation file keeps the one before and says why.
  const std::string before = test::read_file(out / "elev_trip_data_.csv");
  dialogs.clear();
  dialogs.yes_no_answers.push_back(true);
  dialogs.file_answers.push_back(answer.string());
  // Every write fails with ENOSPC until the fault is cleared to 0, which is done before the checks
  // so later writes are unaffected.
  platform::inject_write_fault(ENOSPC);
  t.gps_visualiser_reload_file_create_elevation_file_button.click();
  platform::inject_write_fault(0);
  // The failed write must leave the earlier file byte for byte and give one message carrying the
  // system's text for ENOSPC.
  EXPECT_EQ(test::read_file(out / "elev_trip_data_.csv"), before);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("No space left on device"), std::string::npos) << dialogs.messages()[0];
}

}  // namespace
}  // namespace trevant
