// The GPS page on a headless application object: the load buttons, a damaged file that leaves
// the loaded table, the card's fixes, the exports' files and questions, several files' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>
#include <memory>

#include "app/app.h"
#include "input/output_file.h"
#include "gps/gps_export.h"
#include "gps/gps_ops.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_sync_state.h"
#include "gps_fixtures.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/replacing_file.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"

namespace trevant {
namespace {

// Fixture for each test: a temporary folder, scripted dialogs and an app whose settings file lives
// in that folder. Members are destroyed in reverse order of declaration, so app goes before
// dialogs and dir.
class GpsPage : public ::testing::Test {
 protected:
  // The export tests build their names from this setup: folder out, name part "track" and counter
  // "1" give GPS_track_data_1.* and GPS_track_raw_1.raw. A raw export that advances the counter
  // turns "1" into "2".
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.file("settings"));
    connect_gps_export_handlers(*app);
    out = dir.path() / "out";
    // The export folder must exist for the export tests. The unwritable-folder test points
    // textBox3 at a folder that is never created.
    std::filesystem::create_directories(out);
    app->io.textBox3.set_text(out.string());
    app->display.split_filename.set_text("track");
    app->display.split_counter.set_text("1");
  }
  // The path must be queued as the next file answer before pre_load_gps_data runs, because the
  // load takes its file from the dialogs. This calls the loader directly rather than clicking a
  // button; AfterLoadHookTellsWhichButtonLoaded shows this path reports itself as the GPS button.
  void load(const std::filesystem::path& p) {
    dialogs.file_answers.push_back(p.string());
    pre_load_gps_data(*app);
  }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::filesystem::path out;
};

// A header line, then two fixes ten seconds apart at latitudes 51.5 and 51.6. Tests expect
// GPS_coords 2 and latitude(0) 51.5 from this text.
const char* kTwoFixes = "date,time,lat,lon,alt\n05/03/2019,07:05:09,51.5,-3.9,12.5\n05/03/2019,07:05:19,51.6,-3.8,13\n";

// Clicks the real button, so the loader runs through the click handler rather than load(). The
// checks cover the count box, the Yes flag, the enabled export button, the locked and relabelled
// load button, and the greyed multi-file button.
TEST_F(GpsPage, PreloadButtonLoadsAndLocks) {
  dialogs.file_answers.push_back(dir.write("g.csv", kTwoFixes).string());
  app->io.load_gps_raw_file.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 2);
  EXPECT_EQ(app->io.number_GPS.text(), "2");
  EXPECT_EQ(app->io.GPS_yes_no.text(), "Yes");
  EXPECT_TRUE(app->io.export_GPS.enabled());
  EXPECT_FALSE(app->io.load_gps_raw_file.enabled());
  EXPECT_EQ(app->io.load_gps_raw_file.text(), kGpsDataLoaded);
  EXPECT_EQ(app->io.load_gps_multi_raw_file.back_colour(), kColourGainsboro);
  // The point-to-point slider's maximum follows the fix count, 2 here.
  EXPECT_EQ(app->gps.gps_ptp_slider.maximum(), 2);
  EXPECT_TRUE(app->io.select_file_to_convert_button.enabled());
  EXPECT_TRUE(app->gps.gps_data_preloaded);
}

// Loads a good table first, then three files that each give no fix. They are a short binary .raw,
// a CSV with only a header line, and a CSV whose one line has a letter where the latitude stands.
// Each must leave the two-fix table untouched and show exactly one message.
TEST_F(GpsPage, DamagedOrEmptyFileKeepsTheLoadedTable) {
  load(dir.write("g.csv", kTwoFixes));
  ASSERT_EQ(app->gps.table.GPS_coords, 2);
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"bad.raw", "GS\xff\xff\xff\x7f"}, {"nothing.csv", "header only\n"}, {"late.csv", "12/05/2019,10:00:00,N,1,1\n"}}) {
    // Clearing before each case makes messages().size() count only this file's message.
    dialogs.clear();
    load(dir.write(name, bytes));
    EXPECT_EQ(app->gps.table.GPS_coords, 2) << name;
    EXPECT_DOUBLE_EQ(app->gps.table.latitude(0), 51.5) << name;
    EXPECT_EQ(dialogs.messages().size(), 1u) << name;
  }
}

// Regression: the program's own DR export chosen under "Preload IMU/Mag" was read as a GPS CSV file,
// every line rejected for want of a date, and "Lines rejected" showed that file's count beside the
// kept table's "Fixes loaded".
TEST_F(GpsPage, ADeadReckoningExportChosenAsAGpsFileIsRefusedByNameAndTheKeptTablesCountsStay) {
  // Loads through the IMU/Mag button. gps_resample_tb shows the rejected-line count, which is "1"
  // after one rejected line in DateMessageAndRejectedCount, so "0" here is the baseline the
  // refused files must not change.
  dialogs.file_answers.push_back(dir.write("g.csv", kTwoFixes).string());
  app->gps.preload_imu_mag_button.click();
  ASSERT_EQ(app->gps.table.GPS_coords, 2);
  ASSERT_EQ(app->gps.gps_resample_tb.text(), "0");
  // The header comes from kDrExportColumns, so each file looks like the program's own DR export.
  // One case holds metre offsets and the other holds degrees near the kept fixes, so the refusal
  // cannot rest on the values' range.
  const std::string header = std::string(kDrExportColumns) + "\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"metres.csv", header + "0,0,0,7,5,9,0,5,3,2019\n1.5,-2.25,0,7,5,9,25,5,3,2019\n"},
      {"degrees.csv", header + "-3.9,51.5,0,7,5,9,0,5,3,2019\n-3.8999,51.5001,0,7,5,9,25,5,3,2019\n"},
  };
  for (const Case& c : cases) {
    dialogs.clear();
    const std::string file = dir.write(c.name, c.text).string();
    dialogs.file_answers.push_back(file);
    app->gps.preload_imu_mag_button.click();
    ASSERT_EQ(dialogs.messages().size(), 1u) << c.name;
    // The message is exactly the chosen path followed by kDrExportNotGpsRefused.
    EXPECT_EQ(dialogs.messages()[0], file + kDrExportNotGpsRefused);
    EXPECT_EQ(app->gps.table.GPS_coords, 2) << c.name;
    EXPECT_EQ(app->io.number_GPS.text(), "2") << c.name;
    EXPECT_EQ(app->gps.gps_resample_tb.text(), "0") << c.name;
  }
  // A file whose lines all fail keeps the kept table's count too.
  dialogs.clear();
  // Both lines carry a letter in the latitude field, so no line gives a fix. The count box and the
  // rejected-line box must still describe the kept two-fix table.
  dialogs.file_answers.push_back(dir.write("late.csv", "12/05/2019,10:00:00,N,1,1\n13/05/2019,10:00:00,N,1,1\n").string());
  app->gps.preload_imu_mag_button.click();
  EXPECT_EQ(app->gps.table.GPS_coords, 2);
  EXPECT_EQ(app->gps.gps_resample_tb.text(), "0");
}

// The start-up panel is hidden while a file is read. Once the tabbed pages are shown it lay, empty,
// over them after every load and took every click; it must come back only if it was up before.
TEST_F(GpsPage, EveryKindOfGpsLoadLeavesTheStartUpPanelAsItWas) {
  // Three files: one with two fixes, one with no fix, and one in the five-number layout the DR
  // button reads.
  const auto good = dir.write("g.csv", kTwoFixes).string();
  const auto bad = dir.write("bad.csv", "no fixes here\n").string();
  const auto dr = dir.write("d.csv", "51.5,-3.9,7,8,9\n").string();
  struct Case {
    const char* what;
    std::string file;
    std::function<void(App&)> press;
  };
  const std::vector<Case> cases{
      {"Preload GPS data file, a good file", good, [](App& a) { a.io.load_gps_raw_file.click(); }},
      {"Preload GPS data file, no fixes", bad, [](App& a) { a.io.load_gps_raw_file.click(); }},
      {"Preload IMU/Mag after the data", good, [](App& a) { a.gps.preload_imu_mag_button.click(); }},
      {"Preload DR data file", dr, [](App& a) { a.io.load_dr_gps_raw_file.click(); }},
  };
  // Each case builds a fresh app, so one case's panel state cannot carry into the next. The
  // fixture's export setup is not needed for these loads.
  for (const bool pages_shown : {true, false}) {
    for (const Case& c : cases) {
      app = test::make_test_app(dialogs, dir.file("settings"));
      // Showing the tabbed pages hides the start-up panel, as the next assertion checks. Without
      // this call the panel starts visible.
      if (pages_shown) app->main_window.show_main_pages("tab_file_select");
      ASSERT_EQ(app->main_window.primary_panel.visible(), !pages_shown);
      dialogs.clear();
      dialogs.file_answers.push_back(c.file);
      c.press(*app);
      EXPECT_EQ(app->main_window.primary_panel.visible(), !pages_shown) << c.what << ", pages shown " << pages_shown;
    }
  }
}

// A file in a layout the loaders do not know: the message says which layouts each button reads.
TEST_F(GpsPage, NoFixesMessageNamesTheLayoutsTheButtonReads) {
  // A semicolon-separated line that matches no layout either button reads, so both loads end with
  // the no-fixes message.
  const auto bad = dir.write("bad.csv", "51.5;-3.9 is no fix\n").string();
  struct Case {
    std::function<void(App&)> press;
    const char* layouts;
  };
  for (const Case& c : std::vector<Case>{{[](App& a) { a.io.load_gps_raw_file.click(); }, kGpsFileLayouts},
                                         {[](App& a) { a.io.load_dr_gps_raw_file.click(); }, kDrFileLayout}}) {
    dialogs.clear();
    dialogs.file_answers.push_back(bad);
    c.press(*app);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const std::string m = dialogs.messages()[0];
    // rfind with start position 0 can only match at index 0, so this checks that the message
    // begins with the text and path.
    EXPECT_EQ(m.rfind("No GPS fixes were read from " + bad, 0), 0u) << m;
    EXPECT_NE(m.find(c.layouts), std::string::npos) << m;
  }
  // The named CSV layout is one the loader reads: its own example line gives a fix.
  EXPECT_NE(std::string(kGpsFileLayouts).find("03/06/2025,22:30:00,51.621000,-3.944000,12.0"), std::string::npos);
  // Parses the example line straight from text, without the app, to show that the layout named in
  // the message is one the loader accepts.
  const GpsLoad example = load_gps_csv_text("03/06/2025,22:30:00,51.621000,-3.944000,12.0\n", false);
  ASSERT_TRUE(example.loaded());
  EXPECT_NEAR(example.table->latitude(0), 51.621, 1e-9);
  // The buttons disabled once a tag file is analysed say when and how GPS is loaded.
  for (platform::Button* b : {&app->io.load_gps_raw_file, &app->io.load_dr_gps_raw_file, &app->io.load_gps_multi_raw_file})
    EXPECT_NE(b->tool_tip().find(kGpsWhenToLoad), std::string::npos) << b->name();
}

// The demo card's GPS file (make_demo_card writes it beside the card) loads whole: one fix every
// 10 s from the card's first second, over midnight.
TEST_F(GpsPage, TheDemoCardsGpsFileLoadsEveryFix) {
  // demo_gps_csv(3) gives 3 × 360 + 1 = 1081 fixes: 360 ten-second steps per hour over three
  // hours, plus the starting fix. Any message would mean a line was dropped.
  load(dir.write("demo_gps.csv", test::demo_gps_csv(3)));
  EXPECT_TRUE(dialogs.messages().empty()) << testing::PrintToString(dialogs.messages());
  EXPECT_EQ(app->gps.table.GPS_coords, 3 * 360 + 1);
  EXPECT_EQ(app->gps.gps_resample_tb.text(), "0");
  // gps_accum_time counts seconds from midnight: 22 × 3600 + 30 × 60 = 81000 for a first fix at
  // 22:30:00.
  EXPECT_EQ(app->gps.table.gps_accum_time[0], 22 * 3600 + 30 * 60);
  EXPECT_EQ(app->gps.table.gps_time_diff[0], 10);
  // Fix 539 lies 5390 s after 22:30:00, at 23:59:50. Fix 540 lands on midnight, and the step
  // across the date change must still be 10 s rather than a negative jump.
  EXPECT_EQ(app->gps.table.gps_time_diff[9 * 60 - 1], 10);  // 23:59:50 to 00:00:00 the next day
}

// Line i gets the time i/3600 : i/60%60 : i%60 without zero padding; for example, i = 3661 gives
// "1:1:1". The count box must read 25000, so the loader accepts unpadded times.
TEST_F(GpsPage, ProgressEveryTenThousandFixes) {
  std::string text;
  for (int i = 0; i < 25000; ++i)
    text += "01/01/2020," + std::to_string(i / 3600) + ":" + std::to_string(i / 60 % 60) + ":" + std::to_string(i % 60) + ",1,2,3\n";
  int events = 0;
  // The hook is replaced before the load, so only the loader's calls are counted. Calls come at
  // 10000 and 20000 fixes, giving 2, and the last 5000 fixes bring none.
  app->io.branches.process_events = [&] { ++events; };
  load(dir.write("big.csv", text));
  EXPECT_EQ(events, 2);
  EXPECT_EQ(app->io.number_GPS.text(), "25000");
}

TEST_F(GpsPage, DateMessageAndRejectedCount) {
  load(dir.write("g.csv", "12/05/2019,10:00:00,1,1,1\n13/05/2019,10:00:00,1,1,1\n14/05/2018,10:00:00,1,1,1\n"));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find(" at line 3"), std::string::npos);
  EXPECT_EQ(app->gps.gps_resample_tb.text(), "1");
  EXPECT_EQ(app->gps.table.GPS_coords, 2);
}

// load() goes through pre_load_gps_data, which reports true. preload_imu_mag_button_Click reports
// false. The vector records both calls in order.
TEST_F(GpsPage, AfterLoadHookTellsWhichButtonLoaded) {
  std::vector<bool> calls;
  app->gps.after_gps_load = [&](bool from_gps_button) { calls.push_back(from_gps_button); };
  load(dir.write("g.csv", kTwoFixes));
  dialogs.file_answers.push_back(dir.write("h.csv", kTwoFixes).string());
  preload_imu_mag_button_Click(*app);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// In a .bab file, the columns after date, time, lat, lon and alt are environment channels. Both
// environment lists take them in header order, and the first item is selected.
TEST_F(GpsPage, BabFillsTheEnvironmentLists) {
  load(dir.write("e.bab", "date,time,lat,lon,alt,temp,depth\n01/01/2020,00:00:01,1,2,3,10,100\n"));
  for (platform::ComboBox* c : {&app->gps.gps_environ_combo, &app->gps.gps_environ_selecting_specific_behaviour_combo})
    EXPECT_EQ(c->items(), (std::vector<std::string>{"temp", "depth"}));
  // The track colour list holds the tag's channels first.
  EXPECT_EQ(app->gps.opengl_gps_colour.items(),
            (std::vector<std::string>{"Temperature", "Pressure", "Smoothed VeDBA", "Altitude", "temp", "depth"}));
  EXPECT_EQ(app->gps.gps_environ_combo.selected_index(), 0);
  EXPECT_TRUE(app->gps.gps_environ_col_dyn_cb.enabled());
  EXPECT_TRUE(app->gps.gps_environ_selecting_specific_behaviour_search.enabled());
}

// A DR load relabels its own button, colours it orange and locks it. The GPS button is greyed as
// well.
TEST_F(GpsPage, DrButtonColoursAndText) {
  dialogs.file_answers.push_back(dir.write("d.csv", "51.5,-3.9,7,8,9\n").string());
  app->io.load_dr_gps_raw_file.click();
  EXPECT_EQ(app->io.load_dr_gps_raw_file.text(), kDrEventsLoaded);
  EXPECT_EQ(app->io.load_dr_gps_raw_file.back_colour(), kColourOrange);
  EXPECT_FALSE(app->io.load_dr_gps_raw_file.enabled());
  EXPECT_EQ(app->io.load_gps_raw_file.back_colour(), kColourGainsboro);
}

TEST_F(GpsPage, CardFixesBuildTheTable) {
  // Two card records whose last argument differs by 10 give a two-fix table with a 10 s first
  // step, marked as a Raw source.
  app->io.branches.build_gps_fix_table(*app, {test::gps_record_at(1, 2, 3), test::gps_record_at(1, 2, 13)});
  EXPECT_EQ(app->gps.table.GPS_coords, 2);
  EXPECT_EQ(app->gps.table.gps_time_diff[0], 10);
  EXPECT_EQ(app->gps.table.source, GpsSource::Raw);
}

// A .raw source exports four files. The raw copy must match the loaded file byte for byte, the CSV
// must equal gps_csv of the table, and the counter must advance from "1" to "2".
TEST_F(GpsPage, SaveGpsWritesEveryFileOfARawSourceAndAdvancesTheCounter) {
  load(dir.write("g.raw", test::gps_raw_file({test::gps_record_at(1, 2, 3), test::gps_record_at(1, 2, 13)})));
  app->io.export_GPS.click();
  for (const char* f : {"GPS_track_data_1.txt", "GPS_track_data_1.csv", "GPS_track_data_1.kml", "GPS_track_raw_1.raw"})
    EXPECT_TRUE(std::filesystem::exists(out / f)) << f;
  EXPECT_EQ(test::read_file(out / "GPS_track_raw_1.raw"), test::read_file(dir.file("g.raw")));
  EXPECT_EQ(test::read_file(out / "GPS_track_data_1.csv"), gps_csv(app->gps.table, 2));
  EXPECT_EQ(app->display.split_counter.text(), "2");
  EXPECT_TRUE(dialogs.was_shown(kFilesCreated));
}

// A CSV source writes only the .csv and the .kml. With gps_save_increment_suffix off, the counter
// stays at "1". Calls export_gps_datafiles directly rather than clicking.
TEST_F(GpsPage, CsvSourceWritesCsvAndKmlOnly_PlateExportKeepsTheCounter) {
  load(dir.write("g.csv", kTwoFixes));
  app->gps.gps_save_increment_suffix = false;
  export_gps_datafiles(*app);
  EXPECT_TRUE(std::filesystem::exists(out / "GPS_track_data_1.csv"));
  EXPECT_TRUE(std::filesystem::exists(out / "GPS_track_data_1.kml"));
  EXPECT_FALSE(std::filesystem::exists(out / "GPS_track_data_1.txt"));
  EXPECT_FALSE(std::filesystem::exists(out / "GPS_track_raw_1.raw"));
  EXPECT_EQ(app->display.split_counter.text(), "1");
}

TEST_F(GpsPage, OneOverwriteQuestionAndNoKeepsTheFiles) {
  load(dir.write("g.raw", test::gps_raw_file({test::gps_record_at(1, 2, 3)})));
  const auto txt = out / "GPS_track_data_1.txt";
  { std::ofstream(txt) << "old"; }
  // Answering No to the one overwrite question must leave the .txt as it was. No other file of the
  // set may be written, and the counter must not move.
  dialogs.yes_no_answers.push_back(false);
  app->io.export_GPS.click();
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0], "Overwrite existing gps files? (" + txt.string() + ", txt, kml, raw)");
  EXPECT_EQ(test::read_file(txt), "old");
  EXPECT_FALSE(std::filesystem::exists(out / "GPS_track_data_1.csv"));
  EXPECT_EQ(app->display.split_counter.text(), "1");
}

// A failed write was reported as created and advanced the counter.
TEST_F(GpsPage, UnwritableFolderNamesTheFileKeepsTheCounterAndShowsNoBalloon) {
  load(dir.write("g.csv", kTwoFixes));
  // A folder that does not exist under the temp folder, so the first write fails.
  app->io.textBox3.set_text((dir.path() / "no" / "such" / "folder").string());
  dialogs.clear();
  app->io.export_GPS.click();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  // The one message names the file that could not be written. Neither the created notice nor a
  // counter step may follow.
  EXPECT_NE(dialogs.messages()[0].find("GPS_track_data_1.csv"), std::string::npos);
  EXPECT_FALSE(dialogs.was_shown(kFilesCreated));
  EXPECT_EQ(app->display.split_counter.text(), "1");
}

// The export wrote txt, csv, raw and kml one after the other, stopped at the first failure with
// the files before it replaced, and asked about the .txt only. Now one question covers any file
// of the set, and a failure in any of them leaves all four as they were, its cause named.
TEST_F(GpsPage, TheExportSetIsAskedOnceAndAFailureLeavesEveryFileAsItWas) {
  // A .raw source, so the set holds all four files in the order listed in names.
  load(dir.write("g.raw", test::gps_raw_file({test::gps_record_at(1, 2, 3), test::gps_record_at(1, 2, 13)})));
  const char* names[] = {"GPS_track_data_1.txt", "GPS_track_data_1.csv", "GPS_track_raw_1.raw", "GPS_track_data_1.kml"};
  std::filesystem::create_directories(out);
  // Only the .kml exists before the loop. It must come through every failed attempt unchanged, and
  // the other three must never appear.
  std::ofstream(out / "GPS_track_data_1.kml") << "old kml";  // only the last file of the set exists
  for (int failing = 0; failing < 4; ++failing) {
    dialogs.clear();
    dialogs.yes_no_answers.assign(1, true);
    // The second argument picks which write of the set fails, since the message must name
    // names[failing]. Resetting to 0 right after the click keeps the fault out of later exports.
    // "No space left on device" is the usual text for ENOSPC.
    platform::inject_write_fault(ENOSPC, failing);
    app->io.export_GPS.click();
    platform::inject_write_fault(0);
    EXPECT_EQ(dialogs.questions().size(), 1u) << failing;
    ASSERT_EQ(dialogs.messages().size(), 1u) << failing;
    EXPECT_NE(dialogs.messages()[0].find(names[failing]), std::string::npos) << dialogs.messages()[0];
    EXPECT_NE(dialogs.messages()[0].find("No space left on device"), std::string::npos) << dialogs.messages()[0];
    EXPECT_EQ(test::read_file(out / "GPS_track_data_1.kml"), "old kml") << failing;
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(std::filesystem::exists(out / names[k])) << names[k];
    EXPECT_EQ(app->display.split_counter.text(), "1");
  }
  dialogs.clear();
  dialogs.yes_no_answers.assign(1, true);
  app->io.export_GPS.click();
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_NE(test::read_file(out / "GPS_track_data_1.kml"), "old kml");
  // After the clean export the folder holds exactly the four files. No temporary file may be left
  // behind by the failed attempts.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 4);
}

// 300 is above 255 and "x" is not a number, so both boxes fall back to 128, while 7 is kept. The
// view button then shows the colour read from the boxes.
TEST_F(GpsPage, ColourBoxesOutsideTheRangeBecome128) {
  app->gps.gps_multi_plain_colour_red_tb.set_text("300");
  app->gps.gps_multi_plain_colour_green_tb.set_text("x");
  app->gps.gps_multi_plain_colour_blue_tb.set_text("7");
  app->gps.gps_multi_plain_colour_set_button.click();
  EXPECT_EQ(app->gps.gps_multi_plain_colour_red_tb.text(), "128");
  EXPECT_EQ(app->gps.gps_multi_plain_colour_green_tb.text(), "128");
  EXPECT_EQ(app->gps.gps_multi_plain_colour_blue_tb.text(), "7");
  app->gps.multi_gps_colour_rect_view_button.click();
  EXPECT_EQ(app->gps.multi_gps_colour_rect_view_rect.back_colour(), (platform::Colour{128, 128, 7}));
}

// Dialogs whose multi-file open always returns the preset list, whatever the request asks for.
class TwoFileDialogs : public platform::ScriptedDialogs {
 public:
  std::vector<std::string> files;
  std::optional<std::vector<std::string>> open_files(const platform::OpenFileRequest&) override { return files; }
};

TEST(MultiGpsPage, ListsColoursAndEnableFlags) {
  test::TempDir dir;
  TwoFileDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.file("settings"));
  std::string a = "date,time,lat,lon,alt,e1\n", b = a;
  // File a has five fixes at 00:00:10 to 00:00:14 and file b has eight at 00:00:10 to 00:00:17.
  // Each .bab file carries one environment column, e1.
  for (int i = 0; i < 5; ++i) a += "01/01/2020,00:00:1" + std::to_string(i) + ",1,2,3,4\n";
  for (int i = 0; i < 8; ++i) b += "01/01/2020,00:00:1" + std::to_string(i) + ",1,2,3,4\n";
  dialogs.files = {dir.write("a.bab", a).string(), dir.write("b.bab", b).string()};
  app->io.load_gps_multi_raw_file.click();
  GpsState& g = app->gps;
  // The table reports the first file's five fixes, not the thirteen of both files.
  EXPECT_EQ(g.table.GPS_coords, 5);
  EXPECT_EQ(g.multi_gps_num_files_tb.text(), "2");
  // Combo items pair a one-based index with the file name.
  EXPECT_EQ(g.multi_gps_file_select_combo.items(), (std::vector<std::string>{"1: a.bab", "2: b.bab"}));
  EXPECT_EQ(g.multi_gps_file_enable_combo.selected_item(), "Enabled");
  EXPECT_TRUE(g.multi_gps_enable_cb.checked());
  EXPECT_TRUE(g.multi_gps_enable_cb.enabled());
  EXPECT_FALSE(app->io.load_gps_multi_raw_file.enabled());
  // Choosing file 2 shows its colour; disabling it clears its flag.
  g.multi_gps_file_select_combo.set_selected_index(1);
  // These tests apply combo changes only through run_pass. The red box must then show file 2's
  // stored red value.
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(g.gps_multi_plain_colour_red_tb.text(), std::to_string(g.table.gps_multi_plain_colour[1][0]));
  g.multi_gps_file_enable_combo.set_selected_index(1);
  app->mainloop.control_caches.run_pass();
  // One flag per file: file 2 is disabled, file 1 stays enabled.
  EXPECT_EQ(g.table.multi_gps_file_enabled, (std::vector<std::uint8_t>{1, 0}));
  g.gps_multi_plain_colour_red_tb.set_text("1");
  // The set button writes the red box into the selected file's colour, here index 1.
  g.gps_multi_plain_colour_set_button.click();
  EXPECT_EQ(g.table.gps_multi_plain_colour[1][0], 1);
}

// With "Multi?" unticked the track's bounds still spanned every file's fixes: unticked they cover
// the first file's, ticked again every file's.
// The status line said nothing after a GPS load or a sync.
TEST_F(GpsPage, TheStatusLineSaysWhatTheLoadBrought) {
  const auto p = dir.write("two.csv", kTwoFixes);
  load(p);
  ASSERT_FALSE(dialogs.status_lines.empty());
  // The status text gives the fix count and the loaded path.
  EXPECT_EQ(dialogs.status_lines.back(), "GPS loaded: 2 fixes from " + p.string());
}

// After a load of several files the status line gave the first file's fixes, and lines a reader
// dropped were named only on the console; a .raw file's records were called lines there.
TEST(MultiGpsPage, TheStatusLineGivesEveryFilesFixesAndTheLinesThatGaveNone) {
  test::TempDir dir;
  TwoFileDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.file("settings"));
  std::string a = "date,time,lat,lon,alt,e1\n", b = a;
  for (int i = 0; i < 5; ++i) a += "01/01/2020,00:00:1" + std::to_string(i) + ",1,2,3,4\n";
  a += "battery low\n";
  for (int i = 0; i < 8; ++i) b += "01/01/2020,00:00:1" + std::to_string(i) + ",1,2,3,4\n";
  dialogs.files = {dir.write("a.bab", a).string(), dir.write("b.bab", b).string()};
  app->io.load_gps_multi_raw_file.click();
  ASSERT_FALSE(dialogs.status_lines.empty());
  // 13 = 5 + 8 fixes across both files, and the one line that gave no fix is counted here.
  EXPECT_EQ(dialogs.status_lines.back(),
            "GPS loaded: 13 fixes from 2 file(s); 1 line gave no fix (the console names the first)");
  // The console line names the first bad line by file and line number. It counts 0 lines with a
  // bad latitude or longitude, since "battery low" holds no coordinate at all.
  EXPECT_NE(std::find(app->console.lines().begin(), app->console.lines().end(),
                      "GPS load: 1 lines gave no fix (0 with a latitude or longitude that is no number or off the Earth); "
                      "the first is a.bab line 7: battery low"),
            app->console.lines().end());
}

TEST_F(GpsPage, ARawFilesRecordsThatGaveNoFixAreCalledRecords) {
  GpsRecord off = test::gps_record_at(1, 2, 13);
  // Latitude 95 is off the Earth, so that record gives no fix and only one fix remains.
  off[9] = '9', off[10] = '5';  // latitude 95 degrees
  const auto p = dir.write("g.raw", test::gps_raw_file({test::gps_record_at(1, 2, 3), off}));
  load(p);
  ASSERT_EQ(app->gps.table.GPS_coords, 1);
  EXPECT_EQ(dialogs.status_lines.back(),
            "GPS loaded: 1 fixes from " + p.string() + "; 1 record gave no fix (the console names the first)");
  const auto& lines = app->console.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    // The parenthetical count is 1 here because the dropped record failed on its latitude.
    return l.starts_with("GPS load: 1 records gave no fix (1 with a latitude or longitude");
  }));
}

// "Save GPS" after "Preload DR data file" wrote every position dated 00/0/0000 00:00:00 at height
// 0.05: a DR table holds no GPS fixes, and says so.
TEST_F(GpsPage, SaveGpsAfterADrPreloadSaysTheTableHoldsNoGpsFixes) {
  // Two rows in the program's DR export layout. They load as two table entries, but they are not
  // GPS fixes.
  dialogs.file_answers.push_back(
      dir.write("d.csv", std::string(kDrExportColumns) + "\n-3.9,51.5,12,10,4,5,0,1,2,2024\n-3.8,51.6,13,10,4,6,0,1,2,2024\n")
          .string());
  app->io.load_dr_gps_raw_file.click();
  ASSERT_EQ(app->gps.table.GPS_coords, 2);
  app->io.export_GPS.click();
  // Export shows kGpsDrNothingToSave, writes nothing into out, and leaves the counter at "1".
  EXPECT_TRUE(dialogs.was_shown(kGpsDrNothingToSave));
  EXPECT_TRUE(std::filesystem::is_empty(out));
  EXPECT_EQ(app->display.split_counter.text(), "1");
}

TEST(MultiGpsPage, TheMultiBoxChoosesWhetherTheTrackBoundsCoverEveryFileOrTheFirst) {
  test::TempDir dir;
  TwoFileDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.file("settings"));
  // Sync handlers are connected before the load for this test only. The fixture tests do not
  // connect them.
  connect_gps_sync_handlers(*app);
  std::string a = "date,time,lat,lon,alt,e1\n", b = a;
  // File a has latitude 1 and longitudes 2 to 6. File b has latitude 10 and longitudes 20 to 27.
  for (int i = 0; i < 5; ++i) a += "01/01/2020,00:00:1" + std::to_string(i) + ",1," + std::to_string(2 + i) + ",3,4\n";
  for (int i = 0; i < 8; ++i) b += "01/01/2020,00:00:1" + std::to_string(i) + ",10," + std::to_string(20 + i) + ",3,4\n";
  dialogs.files = {dir.write("a.bab", a).string(), dir.write("b.bab", b).string()};
  app->io.load_gps_multi_raw_file.click();
  GpsState& g = app->gps;
  ASSERT_TRUE(g.multi_gps_enable_cb.checked());
  // With Multi ticked, the bounds reach file b's maxima: longitude 27 and latitude 10.
  EXPECT_DOUBLE_EQ(g.terrain.bounds.longitude_max, 27);
  EXPECT_DOUBLE_EQ(g.terrain.bounds.latitude_max, 10);
  g.multi_gps_enable_cb.set_checked(false);
  app->mainloop.control_caches.run_pass();
  // With Multi unticked, the bounds are file a's alone: longitude 6 and latitude 1.
  EXPECT_DOUBLE_EQ(g.terrain.bounds.longitude_max, 6);
  EXPECT_DOUBLE_EQ(g.terrain.bounds.latitude_max, 1);
  g.multi_gps_enable_cb.set_checked(true);
  app->mainloop.control_caches.run_pass();
  // Ticking Multi again restores the bounds over both files.
  EXPECT_DOUBLE_EQ(g.terrain.bounds.longitude_max, 27);
}

}  // namespace
}  // namespace trevant
