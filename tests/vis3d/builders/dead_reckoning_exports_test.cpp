// The dead-reckoned track's exports: the per-event array, the DR CSV, the KML document, the
// correction CSV and the bookmark-category labels, as texts and as files named and written by
// the shared output writer on a headless application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <limits>
#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "export/export_state.h"
#include "export/save_ops.h"
#include "gps/dead_reckoning.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dead_reckoning_exports.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

std::vector<double> row(const std::vector<double>& a, std::int64_t e) {
  return {a.begin() + 4 * e, a.begin() + 4 * e + 4};
}

TEST(DrExportArray, EventsBetweenAndAfterPointsTakeThePreviousPositionWithFlagTwo) {
  std::vector<double> a(4 * 20, -1.0);
  const std::vector<double> lla = {1, 2, 3, 4, 5, 6, 7, 8, 9, 50, 50, 50};
  const std::vector<std::int32_t> ref = {0, 2, 3, 100};  // the last lies past the split: skipped
  dr_fill_export_array(a, lla, ref, 10, 15, false);
  EXPECT_EQ(row(a, 9), (std::vector<double>{999, 999, 0, 0}));
  EXPECT_EQ(row(a, 10), (std::vector<double>{1, 2, 3, 1}));
  EXPECT_EQ(row(a, 11), (std::vector<double>{1, 2, 3, 2}));
  EXPECT_EQ(row(a, 12), (std::vector<double>{4, 5, 6, 1}));
  EXPECT_EQ(row(a, 13), (std::vector<double>{7, 8, 9, 1}));
  EXPECT_EQ(row(a, 14), (std::vector<double>{7, 8, 9, 2}));
  EXPECT_EQ(row(a, 15), (std::vector<double>{7, 8, 9, 2}));
  EXPECT_EQ(row(a, 16), (std::vector<double>{999, 999, 0, 0}));
}

TEST(DrExportArray, MetresModeStartsAtZeroAndIsNegativeWestAndSouth) {
  std::vector<double> a(4 * 4);
  // 0.001 degree of latitude is R x 0.001 x pi / 180 metres on the haversine sphere.
  const double lat_m = kEarthRadiusMetres * 0.001 * std::numbers::pi / 180.0;
  const double lon_m = lat_m * std::cos(51.0 * std::numbers::pi / 180.0);
  const std::vector<double> lla = {-3.0, 51.0, 12.0, -3.001, 50.999, 14.0, -2.999, 51.001, 15.0};
  const std::vector<std::int32_t> ref = {0, 1, 3};
  dr_fill_export_array(a, lla, ref, 0, 3, true);
  EXPECT_EQ(row(a, 0), (std::vector<double>{0, 0, 12, 1}));  // its own height: the header says metres
  EXPECT_NEAR(a[4], -lon_m, 0.01);
  EXPECT_NEAR(a[5], -lat_m, 1e-6);
  EXPECT_EQ(a[6], 14.0);
  EXPECT_NEAR(a[8], -lon_m, 0.01);  // event 2 filled from event 1
  EXPECT_EQ(a[11], 2.0);
  EXPECT_NEAR(a[12], lon_m, 0.01);
  EXPECT_NEAR(a[13], lat_m, 1e-6);
}

TEST(DrCsv, GoldenTextWithTwelveSignificantDigitsAndTheEventsTime) {
  const std::int64_t n = 3;
  std::vector<std::int32_t> g(static_cast<std::size_t>(kNumberOfChannels * n), 0);
  const SplitView split{g.data(), n};
  auto set = [&](int c, std::int64_t e, std::int32_t v) { g[static_cast<std::size_t>(c * n + e)] = v; };
  for (std::int64_t e = 0; e < n; ++e) {
    set(CH_HOUR, e, 13);
    set(CH_MINUTE, e, 5);
    set(CH_SECOND, e, 7);
    set(CH_MILLISECOND, e, static_cast<std::int32_t>(25 * e));
    set(CH_DAY, e, 2);
    set(CH_MONTH, e, 11);
    set(CH_YEAR, e, 2024);
  }
  std::vector<double> a = {-3.123456789012345, 51.5, 10.25, 1, 999, 999, 0, 0, 1, 2, 3, 1};
  // Both ends of the range are written (the last event was left out).
  EXPECT_EQ(dr_csv_text(a, split, 0, 2),
            "X,Y,Z,Hour,Minute,Second,Decimal,Day,Month,Year\n"
            "-3.12345678901,51.5,10.25,13,5,7,0,2,11,2024\n"
            "999,999,0,13,5,7,25,2,11,2024\n"
            "1,2,3,13,5,7,50,2,11,2024\n");
  EXPECT_EQ(dr_csv_text(a, split, 1, 1), std::string(kDrCsvHeader) + "999,999,0,13,5,7,25,2,11,2024\n");
  EXPECT_EQ(dr_csv_text(a, split, 0, 0, true),
            "X metres east,Y metres north,Z,Hour,Minute,Second,Decimal,Day,Month,Year\n"
            "-3.12345678901,51.5,10.25,13,5,7,0,2,11,2024\n");
  // A range past the split is held to it.
  EXPECT_EQ(dr_csv_text(a, split, 2, 50), std::string(kDrCsvHeader) + "1,2,3,13,5,7,50,2,11,2024\n");
}

// The CSV's own 12-digit writer against the library's general format: the same text for values
// of every size the exports meet, ties, powers of ten and values that round up a digit.
TEST(DrCsv, TwelveDigitWriterEqualsTheGeneralFormat) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<double> values{0.0, -0.0, 1.0, 10.0, 1e-4, 9.99999999999e-5, 1e-5, 1e11, 99999999999.95, 0.1, 0.5,
                             0.125, 2.5e-3, 999999999999.5, 12345678901.25, -3.0000000000005, 51.00000000000049,
                             std::nan(""), std::numeric_limits<double>::infinity(), 1e300, 5e-324};
  for (int k = 0; k < 200000; ++k) values.push_back(unit(gen) * std::pow(10.0, static_cast<int>(gen() % 20) - 6));
  for (int k = 0; k < 2000; ++k) values.push_back(std::round(unit(gen) * 1e6) / 8);  // exact halves and eighths
  for (const double v : values) {
    char a[40], b[40];
    const std::string mine(a, dr_number_chars(a, v));
    const std::string want(b, std::to_chars(b, b + sizeof b, v, std::chars_format::general, 12).ptr);
    ASSERT_EQ(mine, want) << v;
  }
}

TEST(DrKml, GoldenDocumentWithWholeMetreAltitudesAndALabel) {
  const std::vector<double> lla = {-3.25, 51.125, 10.6, -3.5, 51.0, -2.4};
  DrKmlInput in;
  in.long_lat_alt = lla;
  in.altitude_metres = true;
  in.labels.push_back({-3.3, 51.1, 5.0, "Foraging"});
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://earth.google.com/kml/2.1\">\n<Document>\n"
      "<name>\n~Dead reckoned data\n</name>\n<Folder>\n<name>Placemarks</name>\n"
      "<Placemark>\n<name>Start of dead-reckoning</name>\n<tilt>0.5575073395506</tilt>\n"
      "<altitudeMode>absolute</altitudeMode>\n<Point>\n<coordinates>-3.25,51.125,1011.0</coordinates>\n</Point>\n"
      "</Placemark>\n"
      "<Placemark>\n<name>End of dead-reckoning</name>\n<tilt>0.5575073395506</tilt>\n"
      "<altitudeMode>absolute</altitudeMode>\n<Point>\n<coordinates>-3.5,51,998.0</coordinates>\n</Point>\n"
      "</Placemark>\n"
      "<Placemark>\n<name>Foraging</name>\n<tilt>0.5575073395506</tilt>\n<Point>\n"
      "<coordinates>-3.3,51.1,1005.0</coordinates>\n</Point>\n</Placemark>\n"
      "</Folder>\n<Placemark id=\"plot\">\n<name>\nge_plot\n</name>\n<visibility>\n1\n</visibility>\n<description>\n"
      "<![CDATA[]]>\n</description>\n<Style>\n<LineStyle>\n<color>\nffffffff\n</color>\n<width>\n2.00\n</width>\n"
      "</LineStyle>\n</Style>\n<LineString id=\"poly_plot\">\n<extrude>0</extrude>\n<tessellate>1</tessellate>\n"
      "<altitudeMode>absolute</altitudeMode>\n<coordinates>\n-3.25,51.125,1011.0\n-3.5,51,998.0\n"
      "</coordinates>\n</LineString>\n</Placemark>\n</Document>\n</kml>\n";
  EXPECT_EQ(dr_kml_text(in), expected);
}

TEST(DrKml, AltitudeModeAndPseudoAltitudeByTheTwoFlags) {
  const std::vector<double> lla = {1.0, 2.0, 77.0};
  struct Case {
    bool metres, clamp;
    const char* mode;
    const char* point;
  } cases[] = {{false, false, "absolute", "1,2,1000.0"},
               {false, true, "clampToGround", "1,2,1000.0"},
               {true, true, "absolute", "1,2,1077.0"},
               {true, false, "absolute", "1,2,1077.0"}};
  for (const Case& c : cases) {
    DrKmlInput in;
    in.long_lat_alt = lla;
    in.altitude_metres = c.metres;
    in.clamp_to_ground = c.clamp;
    const std::string k = dr_kml_text(in);
    EXPECT_NE(k.find(std::string("<altitudeMode>") + c.mode + "</altitudeMode>\n<coordinates>\n" + c.point + "\n"),
              std::string::npos)
        << c.metres << c.clamp;
  }
}

TEST(DrKml, AHundredAndTwentyThousandPointsPutEveryThirdInTheLineString) {
  EXPECT_EQ(dr_kml_step(49999), 1);
  EXPECT_EQ(dr_kml_step(50000), 2);
  EXPECT_EQ(dr_kml_step(120000), 3);
  std::vector<double> lla(3 * 120000);
  for (std::size_t p = 0; p < 120000; ++p) lla[3 * p] = static_cast<double>(p);
  DrKmlInput in;
  in.long_lat_alt = lla;
  const std::string k = dr_kml_text(in);
  const std::string line_string = k.substr(k.find("<coordinates>\n"));
  std::istringstream lines(line_string);
  std::string l;
  std::getline(lines, l);
  std::int64_t count = 0;
  while (std::getline(lines, l) && l != "</coordinates>") {
    EXPECT_EQ(l, std::to_string(3 * count) + ",0,1000.0");
    if (l != std::to_string(3 * count) + ",0,1000.0") break;
    ++count;
  }
  EXPECT_EQ(count, 40000);
}

TEST(DrCorrectionCsv, OneSegmentGivesTheCountTheHeaderAndOneLine) {
  DrCorrectionLists l;
  l.start_fix = {1};
  l.end_fix = {2};
  l.dr_bearing = {90.0f};
  l.gps_bearing = {80.5f};
  l.display_angle = {350.5f};
  l.dr_distance = {100.0f};
  l.gps_distance = {80.0f};
  l.range_difference = {20.0f};
  FixTable t;
  t.gps_accum_time = {3661, 86399};
  t.gps_long_lat_height = {0, 0, 0, 2, 11, 2024, 0, 0, 0, 3, 11, 2024};
  EXPECT_EQ(dr_correction_csv_text(l, t),
            "Dead reckoning bearing and range correction data - number of segments: 1\n"
            "Number,DR Bearing,GPS Bearing,Bearing correction,DR length,GPS length,Length ratio (DR/GPS),"
            "Range correction (normalised / adjusted),GPS segment start time,GPS segment start date,"
            "GPS segment stop time,GPS segment stop date\n"
            "0,90,80.5,350.5,100,80,1.25,20,1:1:1,2/11/2024,23:59:59,3/11/2024\n");
  // A fix number the table does not hold reads zeros, never past the table.
  l.end_fix = {9};
  EXPECT_NE(dr_correction_csv_text(l, t).find(",0:0:0,0/0/0\n"), std::string::npos);
}

TEST(DrLabels, ARunOverEventsHundredToHundredNinetyNineIsLabelledAtEventHundredFortyNine) {
  std::vector<std::int32_t> b(400, 0);
  for (int e = 100; e <= 199; ++e) b[static_cast<std::size_t>(e)] = 3;
  for (int e = 200; e <= 209; ++e) b[static_cast<std::size_t>(e)] = 5;  // a different value ends the run
  for (int e = 300; e < 400; ++e) b[static_cast<std::size_t>(e)] = 2;   // clipped by the range's stop
  const auto runs = dr_label_runs(b, 0, 350);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].event, 149);
  EXPECT_EQ(runs[0].categ, 3);
  EXPECT_EQ(runs[1].event, 204);
  EXPECT_EQ(runs[2].event, 324);  // 300 ... 349
  const std::vector<std::int32_t> ref = {0, 40, 45, 50};
  EXPECT_EQ(dr_label_point(ref, 100, 149), 3);
  EXPECT_EQ(dr_label_point(ref, 100, 141), 2);
  EXPECT_EQ(dr_label_point(ref, 100, 400), 0);  // none at or after: point 0
}

// ---- on the application object ----

class DrExportsTest : public testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "config");
    install_vis_builders(*app);
    app->mainloop.control_caches.prime();
    app->vis3d.opengl_new_system_enable = true;
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("tag1");
    app->display.split_counter.set_text("7");
    app->mainloop.phase = LoopPhase::Polling;  // a file is loaded: batch exports may start
  }
  void load_eastward(std::int64_t n) {
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.initial_events_per_file = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
    for (std::int64_t i = 0; i < n; ++i) {
      st.at(CH_HEADING_SMOOTH, i) = 90 * 4096;
      st.at(CH_VEDBA_SMOOTH, i) = 4096;
      st.at(CH_PRESSURE_SMOOTH, i) = 100000000;
      st.at(CH_HOUR, i) = 10;
      st.at(CH_YEAR, i) = 2024;
    }
  }
  Visualisation& add_dr(std::int32_t stop) {
    VisModelState& m = app->vis3d;
    Visualisation& v = m.myViz[static_cast<std::size_t>(m.myVizCreated++)];
    assign_creation_values(v);
    v.type = 11;
    v.tracking = true;
    v.start_event = 0;
    v.stop_event = stop;
    // T 0 and C 1 (1 m per g and event), as typed into the instance's threshold panel (the
    // scene's tests type them with the keypad): the new instance's own pair moves less.
    v.dr_threshold_coeff[0] = 0.0;
    v.dr_threshold_coeff[1] = 1.0;
    v.dr_start_long = -3.0;
    v.dr_start_lat = 51.0;
    return v;
  }
  std::string read(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(DrExportsTest, BuildThenExportEqualsTheIntegratedPositionsInBothModes) {
  load_eastward(40);
  Visualisation& v = add_dr(29);
  v.dr_store_in_main_array = true;
  v.dr_metres_display = false;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  const auto& a = app->builders.dr.new_3d_dr_array_export;
  ASSERT_EQ(a.size(), 4u * 40);
  // 29 steps of 1 m east on the integration's sphere; the box's scaling never reaches the array.
  const double deg = 29.0 / kDeadReckoningRadius / std::cos(51.0 * std::numbers::pi / 180) * 180 / std::numbers::pi;
  EXPECT_NEAR(a[4 * 29], -3.0 + deg, 1e-9);
  EXPECT_NEAR(a[4 * 29 + 1], 51.0, 1e-9);
  EXPECT_EQ(a[4 * 29 + 3], 1.0);
  EXPECT_EQ(a[4 * 30 + 3], 0.0);  // past the stop: untouched
  v.dr_metres_display = true;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  // The same step in metres on the haversine sphere of the distances.
  // The same step in metres on the haversine sphere of the distances; the integrated latitude
  // (read from the kept positions) gives the north-south metres.
  const double lat = app->builders.pools[0].dr_long_lat_alt[3 * 29 + 1];
  EXPECT_NEAR(a[4 * 29], 29.0 * kEarthRadiusMetres / kDeadReckoningRadius, 1e-6);
  EXPECT_NEAR(a[4 * 29 + 1], (lat < 51.0 ? -1 : 1) * long_lat_to_distance(-3.0, 51.0, -3.0, lat), 1e-9);
  // The first event keeps its own height (the metres form was marked by zeroing it).
  EXPECT_EQ(row(a, 0), (std::vector<double>{0, 0, app->builders.pools[0].dr_long_lat_alt[2], 1}));
  EXPECT_EQ(a[2], 1000.0);
}

TEST_F(DrExportsTest, FilesAreNamedByTheOutputRuleAndOnlyAWrittenFileAdvancesTheCounter) {
  load_eastward(20);
  Visualisation& v = add_dr(9);
  v.dr_store_in_main_array = true;
  v.dr_metres_display = false;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  which_3d_dr_export(*app, 0);
  const auto csv = dir.path() / "dead_reckoned_tag1_data_7.csv";
  ASSERT_TRUE(std::filesystem::exists(csv));
  EXPECT_EQ(app->display.split_counter.text(), "8");
  EXPECT_TRUE(dialogs.was_shown("File(s) created"));
  const std::string text = read(csv);
  EXPECT_EQ(text.rfind("X,Y,Z,Hour,Minute,Second,Decimal,Day,Month,Year\n-3,51,1000,10,0,0,0,0,0,2024\n", 0), 0u) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 10);  // events 0 ... 9, the range's last too

  // The same name again: "No" writes nothing and moves the counter past the file kept.
  app->display.split_counter.set_text("7");
  std::ofstream(csv) << "kept";
  dialogs.clear();
  dialogs.yes_no_answers.push_back(false);
  which_3d_dr_export(*app, 0);
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0], "Overwrite existing dead reckoned file? (" + csv.string() + ", csv)");
  EXPECT_EQ(read(csv), "kept");
  EXPECT_EQ(app->display.split_counter.text(), "8");
  app->display.split_counter.set_text("7");
  EXPECT_FALSE(dialogs.was_shown("File(s) created"));

  // A folder that cannot be written: the failure is said, the counter stays.
  app->io.textBox3.set_text((dir.path() / "missing").string());
  dialogs.clear();
  export_dr_kml_data(*app, 0);
  EXPECT_EQ(app->display.split_counter.text(), "7");
  EXPECT_FALSE(dialogs.was_shown("File(s) created"));
  EXPECT_FALSE(dialogs.messages().empty());

  app->io.textBox3.set_text(dir.path().string());
  export_dr_kml_data(*app, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "dead_reckoned_tag1_data_7.kml"));
  export_dr_correction_data(*app, 0);
  EXPECT_EQ(read(dir.path() / "dead_reckoning_bearing_range_correction_data_tag1_data_8.csv"),
            std::string("Dead reckoning bearing and range correction data - number of segments: 0\n") +
                "Number,DR Bearing,GPS Bearing,Bearing correction,DR length,GPS length,Length ratio (DR/GPS),"
                "Range correction (normalised / adjusted),GPS segment start time,GPS segment start date,"
                "GPS segment stop time,GPS segment stop date\n");
  EXPECT_EQ(app->display.split_counter.text(), "9");
}

// The behaviour channel is rebuilt from the bookmarks before the labels read it: a bookmark made
// since the last rebuild is labelled at once. A bookmark on the range's last event is labelled too
// (the runs once stopped an event short of the track's end).
TEST_F(DrExportsTest, LabelsReadTheBehaviourChannelRebuiltFromTheBookmarksUpToTheRangesLastEvent) {
  load_eastward(300);
  app->mainloop.split_loaded_tb_value = 1;
  Bookmark b;
  b.start = 100;
  b.stop = 199;
  b.category = 2;
  app->bookmarks.store.items.push_back(b);
  b.start = 299;
  b.stop = 299;
  b.category = 4;
  app->bookmarks.store.items.push_back(b);
  Visualisation& v = add_dr(299);
  v.dr_show_bookmark_categories = true;
  v.dr_label_height = 0.25;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  const BookmarkState& bm = app->bookmarks;
  ASSERT_EQ(bm.show_bookmark_category_labels.size(), 2u);
  EXPECT_EQ(bm.show_bookmark_category_labels[1], 299);
  EXPECT_EQ(bm.show_bookmark_category_labels[0], 149);
  EXPECT_EQ(bm.show_bookmark_category_labels_categ[0], 3);
  EXPECT_EQ(bm.show_bookmark_category_labels_x[0], static_cast<float>(app->builders.pools[0].new_3d_data_array[3 * 149]));
  EXPECT_EQ(bm.show_bookmark_category_labels_z[0], 0.25f);
}

TEST_F(DrExportsTest, DeferredFlagsRunOnTheEngagedDeadReckoningInstanceOnce) {
  load_eastward(20);
  add_dr(9);
  create_dead_reckoned_arrays_new_vis(*app, 0);
  app->vis3d.which_3d_engaged = 1;
  app->builders.dr.export_dr_kml_data_new_vis_go = true;
  app->builders.dr.export_dr_total_track_go = true;
  run_dr_exports(*app);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "dead_reckoned_tag1_data_7.kml"));
  EXPECT_EQ(app->console.lines().back(), "All data DR!!!");
  EXPECT_FALSE(app->builders.dr.export_dr_kml_data_new_vis_go);
  EXPECT_FALSE(app->builders.dr.export_dr_total_track_go);
  EXPECT_EQ(app->display.split_counter.text(), "8");
  run_dr_exports(*app);
  EXPECT_EQ(app->display.split_counter.text(), "8");
}

TEST_F(DrExportsTest, ATrackEndingBeforeThreeQuartersCannotBeContinued) {
  load_eastward(100);
  Visualisation& v = add_dr(60);
  v.dr_metres_display = false;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  EXPECT_FALSE(continuous_calc_and_export_to_split_x_dr(*app, 0));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].rfind("Please ensure the end of the current dead-reckoned track is more than 75% through", 0), 0u);
  EXPECT_FALSE(app->builders.dr.dr_continuous_export_running);

  v.stop_event = 80;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  EXPECT_TRUE(continuous_calc_and_export_to_split_x_dr(*app, 0));
  EXPECT_TRUE(app->builders.dr.dr_continuous_export_running);
  EXPECT_EQ(v.dr_end_event, 75);
  const double deg = 75.0 / kDeadReckoningRadius / std::cos(51.0 * std::numbers::pi / 180) * 180 / std::numbers::pi;
  EXPECT_NEAR(v.dr_end_long, -3.0 + deg, 1e-9);
  EXPECT_NEAR(v.dr_end_lat, 51.0, 1e-9);
  EXPECT_EQ(v.stop_event, 99);
  EXPECT_EQ(app->mainloop.Right_extreme_value, 99);
}

// In the metres display mode the export array holds metres, but the end position a continuous
// export keeps is where the next split's track starts: it stays in degrees.
TEST_F(DrExportsTest, AContinuousExportKeepsTheEndPositionInDegreesInTheMetresMode) {
  load_eastward(100);
  Visualisation& v = add_dr(80);
  v.dr_metres_display = true;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  ASSERT_TRUE(continuous_calc_and_export_to_split_x_dr(*app, 0));
  const double deg = 75.0 / kDeadReckoningRadius / std::cos(51.0 * std::numbers::pi / 180) * 180 / std::numbers::pi;
  EXPECT_NEAR(v.dr_end_long, -3.0 + deg, 1e-9);
  EXPECT_NEAR(v.dr_end_lat, 51.0, 1e-9);
}

// The continuous export through the batch export's split steps, as the main loop runs them: a
// file of 16,000 events in splits of 8,000 (splits 1, 2, 3, each half a split after the last),
// an eastward walk of 1 m per event and a GPS fix at whole-file events 2,000, 6,000, 10,000 and
// 14,000. Each split's track starts where the last one's end was kept, so the saved dead-reckoned
// longitudes continue across the three files as one walk.
class DrContinuousTest : public DrExportsTest {
 protected:
  static constexpr std::int64_t kPer = 8000, kTotal = 16000;
  void SetUp() override {
    DrExportsTest::SetUp();
    app->io.textBox4.set_text(std::to_string(kTotal));
    ExportState& e = app->exporting;
    for (auto& b : e.option_boxes)
      b->set_checked(b->name() == "save_total_event_number" || b->name() == "save_dr_data");
  }
  void load_split(std::int64_t s, bool fixes = true) {
    load_eastward(kPer);
    app->store.initial_events_per_file = kPer;
    const std::int64_t first = split_start_event(s, kPer);
    for (std::int64_t i = 0; i < kPer; ++i)
      app->store.at(CH_GPS_FIX_NUMBER, i) = fixes && (first + i) % 4000 == 2000 ? static_cast<std::int32_t>((first + i) / 4000 + 1) : 0;
    app->mainloop.split_loaded_tb_value = s;
    app->mainloop.event_25_percent = kPer / 4;
    app->mainloop.event_75_percent = 3 * (kPer / 4);
  }
  // What the main loop does while the batch runs: the split's step, then the next split.
  std::vector<std::int64_t> run_batch() {
    std::vector<std::int64_t> saved;
    for (int guard = 0; guard < 10 && app->mainloop.load_and_save_all_data; ++guard) {
      const std::string before = app->display.split_counter.text();
      export_split_step(*app);
      if (app->display.split_counter.text() != before) saved.push_back(app->mainloop.split_loaded_tb_value);
      const std::int64_t next = app->mainloop.split_loaded_tb_value + app->mainloop.export_all_split_stride;
      if (!app->mainloop.load_and_save_all_data || next > batch_last_split(*app)) break;
      load_split(next);
    }
    return saved;
  }
  // Whole-file event -> DR longitude of a saved file.
  std::map<std::int64_t, double> longitudes(const std::string& counter) {
    std::istringstream in(read(dir.path() / ("tag1ac-" + counter + ".txt")));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Total Event no.\tDR Long\tDR Lat\tDR Alt");
    std::map<std::int64_t, double> m;
    while (std::getline(in, line)) {
      if (line.rfind('#', 0) == 0) continue;  // the range statistics after the rows
      std::istringstream f(line);
      std::int64_t e = 0;
      double lon = 0;
      f >> e >> lon;
      m[e] = lon;
    }
    return m;
  }
  static double east(double metres) {
    return -3.0 + metres / kDeadReckoningRadius / std::cos(51.0 * std::numbers::pi / 180) * 180 / std::numbers::pi;
  }
};

// With "Inherit starting GPS coords" on, each later split's track starts half a split before the
// event whose position was kept (it began at the previous split's last event, a quarter of a split
// past the position it started from).
class DrContinuousRanges : public DrContinuousTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DrContinuousRanges, PositionsAreCarriedAcrossThreeSplits) {
  load_split(1);
  Visualisation& v = add_dr(6500);
  v.dr_metres_display = false;
  v.dr_inherit_last_gps = GetParam();  // its row's click (the scene's tests click it)
  create_dead_reckoned_arrays_new_vis(*app, 0);
  ASSERT_TRUE(continuous_calc_and_export_to_split_x_dr(*app, 0));
  EXPECT_EQ(app->exporting.textBox15.text(), "ac-");
  EXPECT_EQ(run_batch(), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_FALSE(app->builders.dr.dr_continuous_export_running);
  EXPECT_FALSE(app->exporting.export_all_data_running);
  EXPECT_FALSE(app->mainloop.load_and_save_all_data);
  EXPECT_EQ(app->mainloop.export_all_split_stride, 2);

  // Split 1 saves its track up to the fix at three quarters; splits 2 and 3 start there.
  const auto one = longitudes("7"), two = longitudes("8"), three = longitudes("9");
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  ASSERT_FALSE(three.empty());
  EXPECT_EQ(one.begin()->first, 0);
  EXPECT_EQ(one.rbegin()->first, 6000);
  EXPECT_EQ(two.begin()->first, 6000);
  EXPECT_EQ(two.rbegin()->first, 10000);
  EXPECT_EQ(three.begin()->first, 10000);
  EXPECT_EQ(three.rbegin()->first, 15999);  // the last split runs to its end
  EXPECT_NEAR(two.begin()->second, one.rbegin()->second, 1e-9);
  EXPECT_NEAR(three.begin()->second, two.rbegin()->second, 1e-9);
  for (const auto* file : {&one, &two, &three})
    for (const std::int64_t e : {file->begin()->first, file->rbegin()->first, (file->begin()->first + file->rbegin()->first) / 2})
      EXPECT_NEAR(file->at(e), east(static_cast<double>(e)), 1e-7) << e;
  EXPECT_NEAR(v.dr_start_long, east(10000), 1e-7);
}
INSTANTIATE_TEST_SUITE_P(InheritingOrNot, DrContinuousRanges, ::testing::Bool());

// A split without a fix from three quarters on cannot hand its end on: the export saves what it
// has and ends with a console note, keeping the end position.
TEST_F(DrContinuousTest, RunningOutOfFixesEndsTheExportWithANote) {
  load_split(1, false);
  Visualisation& v = add_dr(6500);
  v.dr_metres_display = false;
  create_dead_reckoned_arrays_new_vis(*app, 0);
  ASSERT_TRUE(continuous_calc_and_export_to_split_x_dr(*app, 0));
  EXPECT_EQ(run_batch(), std::vector<std::int64_t>{1});
  // The note stands before the batch's closing summary.
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Continuous dead reckoning ends at split 1: no GPS fix from three quarters through the split"),
            lines.end());
  EXPECT_FALSE(app->builders.dr.dr_continuous_export_running);
  EXPECT_FALSE(app->mainloop.load_and_save_all_data);
  EXPECT_EQ(v.dr_end_event, 6000);
  EXPECT_NEAR(v.dr_end_long, east(6000), 1e-7);
}

// A written KML document greys the save button; a declined one leaves it as it was.
TEST_F(DrExportsTest, AWrittenKmlDocumentGreysTheSaveButton) {
  load_eastward(20);
  add_dr(9);
  create_dead_reckoned_arrays_new_vis(*app, 0);
  const platform::Colour before = app->io.save_data_button.back_colour();
  std::ofstream(dir.path() / "dead_reckoned_tag1_data_7.kml") << "kept";
  dialogs.yes_no_answers.push_back(false);
  export_dr_kml_data(*app, 0);
  EXPECT_EQ(app->io.save_data_button.back_colour(), before);
  dialogs.yes_no_answers.push_back(true);
  export_dr_kml_data(*app, 0);
  EXPECT_EQ(app->io.save_data_button.back_colour(), (platform::Colour{211, 211, 211}));
}

}  // namespace
}  // namespace trevant
