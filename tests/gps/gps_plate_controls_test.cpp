// The GPS page's buttons and settings around the plate: the web map's address and its refusals,
// "Show GPS map" and "Hide GPS map" with the 3-D view, "Graph GPS", the scene settings' cache rows
// (vertices rebuilt, environment columns' remembered colours), and a .raw table's exports after
// "Update/remove selected".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "gps/gps_export.h"
#include "gps/gps_loaders.h"
#include "gps/gps_map.h"
#include "gps/gps_plate.h"
#include "gps/gps_plate_ops.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps_fixtures.h"
#include "gps_table_fixture.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant::gps_plate_controls_test {
namespace {

constexpr const char* kOsm = "https://www.openstreetmap.org/?mlat={lat}&mlon={lon}#map={zoom}/{lat}/{lon}";

TEST(GpsMapAddress, TheFixGoesInWithSevenDecimalsAndZoomFifteen) {
  const GpsMapAddress a = gps_map_address(kOsm, "51.20576", "-3.11315");
  EXPECT_EQ(a.url, "https://www.openstreetmap.org/?mlat=51.2057600&mlon=-3.1131500#map=15/51.2057600/-3.1131500");
  EXPECT_TRUE(a.error.empty());
  // The edges of the globe are places too.
  EXPECT_EQ(gps_map_address("https://m.example/{lat},{lon}", " -90 ", "180").url, "https://m.example/-90.0000000,180.0000000");
}

// The boxes were pasted into the address as typed: any text reached the browser.
TEST(GpsMapAddress, TextThatIsNoPlaceOnTheGlobeIsRefusedWithAMessage) {
  const struct {
    const char* lat;
    const char* lon;
  } bad[] = {{"51;x", "-3.1"}, {"51.2", "-3.1&q=x"}, {"", "0"}, {"90.0000001", "0"}, {"0", "-180.5"},
             {"nan", "0"},     {"0", "inf"},        {"1e400", "0"}, {"51.2 -3.1", "0"}};
  for (const auto& c : bad) {
    const GpsMapAddress a = gps_map_address(kOsm, c.lat, c.lon);
    EXPECT_TRUE(a.url.empty()) << c.lat << " " << c.lon;
    EXPECT_NE(a.error.find("latitude (-90 to 90)"), std::string::npos) << c.lat << " " << c.lon;
  }
}

// An address that is no web address would have the desktop open a file or start a program.
TEST(GpsMapAddress, ATemplateThatIsNoWebAddressIsRefused) {
  for (const char* t : {"file:///etc/passwd?{lat}{lon}", "javascript:{lat}{lon}", "https://a.example/{lat} {lon}",
                        "https://a.example/{lat}", "", "/usr/bin/x {lat} {lon}"}) {
    const GpsMapAddress a = gps_map_address(t, "51", "-3");
    EXPECT_TRUE(a.url.empty()) << t;
    EXPECT_NE(a.error.find("must be a web address"), std::string::npos) << t;
  }
  EXPECT_FALSE(gps_map_address("HTTP://a.example/{lon}/{lat}", "1", "2").url.empty());
}

// A track of fixes a second apart heading north.
std::vector<test::Fix> track(int n) {
  std::vector<test::Fix> f;
  for (int i = 0; i < n; ++i) f.push_back({-3.1, 51.2 + 0.0001 * i, 10.0 + i, 1, 5, 2019, 36000 + i});
  return f;
}

class GpsPlateControls : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.file("settings"));
    connect_gps_sync_handlers(*app);
    install_gps_plate(*app, windows);
    app->render.OpenGL = &host;
  }
  void load(int n) {
    app->gps.table = test::make_table(track(n));
    app->gps.terrain.gps_selected.assign(static_cast<std::size_t>(n), 0);
    app->io.gps = true;
    create_gps_3d_array_data(*app);
  }
  int pass() { return app->mainloop.control_caches.run_pass(); }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  test::FakeGlHost host;
};

TEST_F(GpsPlateControls, ShowGpsMapOpensTheBrowserAtThePointToPointFixAndSwitchesThe3dViewOff) {
  load(10);
  go_no_go_3d(*app);
  ASSERT_TRUE(app->render.render3d);
  app->gps.sync.gps_ptp_latitude.set_text("51.20576");
  app->gps.sync.gps_ptp_longitude.set_text("-3.11315");
  app->gps.plate.gps_map_button.click();
  ASSERT_EQ(dialogs.opened_urls().size(), 1u);
  EXPECT_NE(dialogs.opened_urls()[0].find("#map=15/51.2057600/-3.1131500"), std::string::npos);
  EXPECT_FALSE(app->render.render3d);
  EXPECT_TRUE(dialogs.messages().empty());
  // Hidden again, the main window takes the size it has without the map.
  host.window_width = host.window_height = 900;
  app->gps.plate.gps_hide_button.click();
  EXPECT_EQ(host.window_width, 1150);
  EXPECT_EQ(host.window_height, app->resolution.main_window_height);
}

// Before the point-to-point "Set" its boxes held 0, 0 and the map opened in the ocean.
TEST_F(GpsPlateControls, ShowGpsMapBeforeThePointToPointSetOpensAtTheFirstFix) {
  load(10);
  app->gps.sync.gps_ptp_latitude.set_text("0");
  app->gps.sync.gps_ptp_longitude.set_text("0");
  app->gps.plate.gps_map_button.click();
  ASSERT_EQ(dialogs.opened_urls().size(), 1u);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.7f/%.7f", app->gps.table.latitude(0), app->gps.table.longitude(0));
  EXPECT_NE(dialogs.opened_urls()[0].find(expected), std::string::npos) << dialogs.opened_urls()[0];
  EXPECT_EQ(dialogs.opened_urls()[0].find("0.0000000/0.0000000"), std::string::npos);
}

TEST_F(GpsPlateControls, ABadFixOrNoBrowserGivesAMessageAndOpensNothing) {
  app->gps.plate.gps_map_button.click();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoGpsFixesLoaded});
  load(10);
  go_no_go_3d(*app);
  dialogs.clear();
  app->gps.sync.gps_ptp_latitude.set_text("51;x");
  app->gps.sync.gps_ptp_longitude.set_text("-3.1");
  app->gps.plate.gps_map_button.click();
  EXPECT_TRUE(dialogs.opened_urls().empty());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("\"51;x\""), std::string::npos);
  EXPECT_TRUE(app->render.render3d);  // a refused address leaves the view as it was
  dialogs.clear();
  dialogs.browser_opens = false;
  app->gps.sync.gps_ptp_latitude.set_text("51.2");
  app->gps.plate.gps_map_button.click();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("No web browser"), std::string::npos);
}

TEST_F(GpsPlateControls, HideGpsMapLeavesTheShown3dViewItsSize) {
  go_no_go_3d(*app);
  const int w = host.window_width, h = host.window_height;
  app->gps.plate.gps_hide_button.click();
  EXPECT_EQ(host.window_width, w);
  EXPECT_EQ(host.window_height, h);
}

// Fixes read after the split was loaded ("Preload IMU/Mag") found no window: the box showed nothing.
TEST_F(GpsPlateControls, ThePlateMakesItsWindowWhenTheFixesCameAfterTheLoad) {
  run_step(*app, app->mainloop.analysis_setup, "gps_plate_window");
  EXPECT_FALSE(windows.exists(kGpsWindow));
  load(50);
  app->gps.plate.gps_table.set_checked(true);
  gps_controls_checks(*app);
  ASSERT_TRUE(windows.exists(kGpsWindow));
  EXPECT_EQ(windows.window(kGpsWindow)->shown_width, 1040);
}

TEST_F(GpsPlateControls, GraphGpsAsksTheLoopForAFullRedraw) {
  app->gps.plate.graph_gps_button.click();
  EXPECT_TRUE(app->mainloop.gps_graph_clicked);
  run_step(*app, app->mainloop.requests, "graph_gps");
  EXPECT_EQ(app->mainloop.redraw_screen, 2);
}

TEST_F(GpsPlateControls, TheScaleDownSliderRebuildsTheTrackHeights) {
  load(10);
  pass();
  const double z = app->gps.terrain.gps_3d_array[3 * 9 + 2];
  EXPECT_DOUBLE_EQ(z, 19.0);  // 19 m over one metre per scene unit
  app->gps.scene.opengl_gps_elevation_scale_down_slider.set_value(100);
  app->mainloop.values_slider_movement_only = false;
  EXPECT_EQ(pass(), 1);
  EXPECT_EQ(app->gps.terrain.opengl_gps_elevation_scale_down_slider_val, 100);
  EXPECT_DOUBLE_EQ(app->gps.terrain.gps_3d_array[3 * 9 + 2], 0.19);
  EXPECT_TRUE(app->mainloop.values_slider_movement_only);
}

TEST_F(GpsPlateControls, EachEnvironmentColumnRemembersItsColourMapAndDynamicFlag) {
  GpsState& g = app->gps;
  platform::ComboBox& maps = app->vis3d.gps_environ_col_combo;
  for (const char* m : {"Jet", "Grey", "Sea"}) maps.add_item(m);
  for (const char* c : {"Temp", "Light", "Depth"}) g.gps_environ_combo.add_item(c);
  g.gps_environ_combo.set_selected_index(0);
  pass();
  maps.set_selected_index(2);
  g.gps_environ_col_dyn_cb.set_checked(true);
  pass();
  g.gps_environ_combo.set_selected_index(1);
  pass();
  EXPECT_EQ(maps.selected_index(), -1);
  EXPECT_FALSE(g.gps_environ_col_dyn_cb.checked());
  maps.set_selected_index(1);
  pass();
  g.gps_environ_combo.set_selected_index(0);
  pass();
  EXPECT_EQ(maps.selected_index(), 2);
  EXPECT_TRUE(g.gps_environ_col_dyn_cb.checked());
  EXPECT_EQ(g.scene.gps_environ_colourmap[1], 1);
  // A new file forgets them.
  g.after_gps_load(true);
  EXPECT_EQ(g.scene.gps_environ_colourmap[0], -1);
  EXPECT_FALSE(g.scene.gps_environ_dyn[0]);
}

// The .raw source keeps its records: after a removal the exports are those of a file that never
// held the removed fixes.
TEST_F(GpsPlateControls, ARawTablesExportsAfterUpdateRemoveAreThoseOfTheKeptRecords) {
  std::vector<GpsRecord> all, kept;
  for (int i = 0; i < 60; ++i) {
    const GpsRecord r = test::gps_record_at(10, i / 60 + 1, i % 60, 123456 + 40 * i);
    all.push_back(r);
    if (i < 10 || i > 19) kept.push_back(r);
  }
  app->gps.table = fix_table_from_records(all, nullptr);
  app->gps.terrain.gps_selected.assign(all.size(), 0);
  app->io.gps = true;
  for (int i = 10; i <= 19; ++i) app->gps.table.gps_enabled[static_cast<std::size_t>(i)] = 0;
  gps_plate_remove_marked(*app);
  const FixTable& t = app->gps.table;
  const FixTable want = fix_table_from_records(kept, nullptr);
  ASSERT_EQ(t.GPS_coords, 50);
  EXPECT_EQ(gps_raw_bytes(t, 50), gps_raw_bytes(want, 50));
  EXPECT_EQ(gps_text_table(t, 50), gps_text_table(want, 50));
  EXPECT_EQ(gps_csv(t, 50), gps_csv(want, 50));
  EXPECT_EQ(gps_kml(t, 50), gps_kml(want, 50));
}

}  // namespace
}  // namespace trevant::gps_plate_controls_test
