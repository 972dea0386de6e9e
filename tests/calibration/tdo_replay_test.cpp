// The side file through the main loop: corrections made by hand on a loaded card, exported, and
// replayed on a second session that loads the same card give the same channels; a second
// replay, a reload that does not finish, files that are not side files and hostile entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/heading_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "calibration/rotation_corrections_state.h"
#include "calibration/tdo_file.h"
#include "input/output_file.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/small_files.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// One run of the program: an application object with its main loop.
struct Session {
  explicit Session(const std::filesystem::path& settings) {
    app = test::make_test_app(dialogs, settings);
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  }
  // Chooses the card and loads its first split (splits of `per` events).
  void load(const std::filesystem::path& card, const std::string& per) {
    dialogs.file_answers.push_back(card.string());
    app->io.select_file_by_type_button_txt.click();
    app->io.eventsperfile.set_text(per);
    dialogs.yes_no_answers.push_back(false);  // interpolation, when asked
    app->io.convertnow.click();
    settle();
    dialogs.yes_no_answers.clear();
    app->io.textBox3.set_text(card.parent_path().string());  // outputs beside the card
  }
  // Passes until nothing is pending: loads finished, replays continued, reactions run.
  void settle() {
    for (int i = 0; i < 200; ++i) {
      loop->run_pass();
      if (app->mainloop.phase == LoopPhase::Polling && !app->mainloop.load_new_data &&
          !app->calibration.tdo_pending_replay && i > 3)
        break;
    }
    for (int i = 0; i < 3; ++i) loop->run_pass();
  }
  std::filesystem::path export_tdo() {
    const auto path = output_path(*app, OutputRequest{"_tdo_", ".tdo", kOverwriteQuestion});
    app->calibration.tdo_export_file.click();
    return path;
  }
  // "Load TDO file" with the answers to the date and time questions.
  void load_tdo(const std::filesystem::path& tdo, std::vector<bool> answers) {
    dialogs.file_answers.push_back(tdo.string());
    for (bool a : answers) dialogs.yes_no_answers.push_back(a);
    app->calibration.load_tdo_data_button.click();
    settle();
  }
  bool console_has(const std::string& part) const {
    const auto& l = app->console.lines();
    return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  }

  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
};

// A correction made by hand, and the answers the replay gives to "also adjust date and time?"
// and "latter text file?". Corrections of other pages are rows of this table.
struct Correction {
  const char* name;
  std::function<void(Session&)> by_hand;
  std::vector<bool> answers;
  // Channels that a correction by hand leaves as they were and a load rebuilds.
  std::vector<int> stale_by_hand;
};

void mag_offsets(Session& s) {
  CalibrationState& c = s.app->calibration;
  c.geomag_offset_x_tb.set_text("120");
  c.geomag_offset_y_tb.set_text("-340");
  c.geomag_offset_z_tb.set_text("55");
  c.geomag_offset_set_button.click();
}
void acc_offsets(Session& s) {
  AnalysisState& a = s.app->analysis;
  a.acc_cor_x.set_text("0.05");
  a.acc_cor_y.set_text("-0.02");
  a.acc_cor_z.set_text("0.125");
  s.app->calibration.acc_offsets_set.click();
  s.settle();
  // The moved sliders reach the acceleration channels at the next recalculation; the
  // magnetometer's "Set" runs one.
  s.app->calibration.geomag_offset_set_button.click();
}
void speed_offsets(Session& s) {
  CalibrationState& c = s.app->calibration;
  c.geomag_spd_offset_x_tb.set_text("30");
  c.geomag_spd_offset_y_tb.set_text("-7");
  c.geomag_spd_offset_z_tb.set_text("12");
  c.geomag_spd_offset_set_button.click();
}
void pressure_offset(Session& s) {
  s.app->derived.pressure_subtract_tb.set_text("0.25");
  s.app->derived.pressure_subtract_set_button.click();
}
void acc_scales(Session& s) {
  CalibrationState& c = s.app->calibration;
  c.acc_scale_x_tb.set_text("1.1");
  c.acc_scale_y_tb.set_text("0.9");
  c.acc_scale_z_tb.set_text("1");
  c.acc_scale_set_button.click();
}
void time_offset(Session& s) {
  CalibrationState& c = s.app->calibration;
  c.hour_offset.set_text("1");
  c.minute_offset.set_text("2");
  c.second_offset.set_text("3");
  c.time_offset_at_whiteline_cb.set_checked(false);
  c.offset_set.click();
  // The replay sets the start date from the file's date boxes as well.
  c.set_start_date_button.click();
}

void third_axis_sign_minus(Session& s) {
  s.app->calibration.orientation.compass_6_neg_button.click();  // +1
  s.app->calibration.orientation.compass_6_neg_button.click();  // -1
}

void whole_split_rotation(Session& s) {
  RotationCorrectionState& r = s.app->calibration.rotation;
  r.opengl_rotate_selected_adjust_rotx_tb.set_text("12.5");
  r.opengl_rotate_selected_adjust_roty_tb.set_text("-30");
  r.opengl_rotate_selected_adjust_rotz_tb.set_text("47");
  r.opengl_rotate_selected_apply_whole.click();
}
void ellipsoid_values(Session& s) {
  EllipsoidWork& e = s.app->calibration.ellipsoid;
  e.geomag_ellipsoid_maxx_tb.set_text("0.52");
  e.geomag_ellipsoid_maxy_tb.set_text("0.47");
  e.geomag_ellipsoid_maxz_tb.set_text("0.44");
  e.geomag_max_ellipse_x_tb.set_text("0.3");
  e.geomag_max_ellipse_y_tb.set_text("0.4");
  e.geomag_max_ellipse_z_tb.set_text("-0.2");
  e.geomag_ellipsoid_ratio_xy_tb.set_text("1.1");
  e.geomag_ellipsoid_ratio_yz_tb.set_text("1.05");
  e.geomag_ellipsoid_ratio_xy_cb.set_checked(true);
  e.geomag_ellipsoid_ratio_yz_cb.set_checked(false);
  // A text card's split is reloaded, and the load applies the correction.
  e.geomag_ellipsoid_values_set_button.click();
}

const std::vector<Correction>& corrections() {
  static const std::vector<Correction> rows = {
      {"nothing", [](Session&) {}, {false}, {}},
      {"magnetometer_offsets", mag_offsets, {false}, {}},
      {"accelerometer_offsets", acc_offsets, {false}, {}},
      {"speed_sensor_offsets", speed_offsets, {false}, {}},
      // The median of the pressure follows it on a load only.
      {"pressure_offset", pressure_offset, {false}, {CH_PRESSURE_MEDIAN}},
      {"accelerometer_scales", acc_scales, {false}, {}},
      {"time_offset_added_to_all", time_offset, {true, false}, {}},
      {"whole_split_rotation", whole_split_rotation, {false}, {}},
      {"third_axis_sign_set_by_hand", third_axis_sign_minus, {false}, {}},
      {"ellipsoid_values", ellipsoid_values, {false}, {}},
      {"all_of_them",
       [](Session& s) {
         // The heading follows the normalised field of the offsets before the last "Set" of
         // the magnetometer offsets, as the replay's single one does: the magnetometer last.
         acc_scales(s);
         s.settle();
         acc_offsets(s);
         s.settle();
         speed_offsets(s);
         pressure_offset(s);
         time_offset(s);
         mag_offsets(s);
       },
       {true, false},
       {CH_PRESSURE_MEDIAN}},
  };
  return rows;
}

class TdoReplay : public testing::TestWithParam<std::size_t> {
 protected:
  test::TempDir dir;
};

// Every channel of every event of the replayed split equals the split corrected by hand.
TEST_P(TdoReplay, ReplayOnReloadGivesTheChannelsOfTheCorrectionsByHand) {
  const Correction& row = corrections()[GetParam()];
  const auto card = dir.file("card.txt");
  test::generic_card(25, 900).write(card);
  Session by_hand(dir.path() / "a");
  by_hand.load(card, "1000000");
  row.by_hand(by_hand);
  by_hand.settle();
  const auto tdo = by_hand.export_tdo();
  ASSERT_TRUE(std::filesystem::exists(tdo)) << tdo;

  Session replayed(dir.path() / "b");
  replayed.load(card, "1000000");
  replayed.load_tdo(tdo, row.answers);
  EXPECT_EQ(replayed.dialogs.unanswered, 0);
  EXPECT_FALSE(replayed.app->calibration.tdo_pending_replay);
  const DataStore& a = by_hand.app->store;
  const DataStore& b = replayed.app->store;
  ASSERT_EQ(a.target_events, b.target_events);

  for (int c = 0; c < a.number_of_channels; ++c) {
    if (std::find(row.stale_by_hand.begin(), row.stale_by_hand.end(), c) != row.stale_by_hand.end()) continue;
    const auto x = a.channel(c), y = b.channel(c);
    const auto m = std::mismatch(x.begin(), x.end(), y.begin());
    EXPECT_TRUE(m.first == x.end()) << row.name << ": channel " << c << " event " << (m.first - x.begin()) << ": "
                                    << *m.first << " by hand, " << *m.second << " replayed";
  }
  // The replayed session writes the same file again, but for the white line's date, which a
  // replay takes from the start date when the file has none.
  TdoRecord want = gather_tdo(*by_hand.app);
  const TdoRecord got = gather_tdo(*replayed.app);
  if (want.white_line_day == 0 && want.white_line_month == 0 && want.white_line_year == 0) {
    want.white_line_day = want.day;
    want.white_line_month = want.month;
    want.white_line_year = want.year;
  }
  EXPECT_EQ(format_tdo(got), format_tdo(want));
}

INSTANTIATE_TEST_SUITE_P(Corrections, TdoReplay, testing::Range<std::size_t>(0, corrections().size()),
                         [](const testing::TestParamInfo<std::size_t>& i) { return corrections()[i.param].name; });

class TdoLoop : public testing::Test {
 protected:
  TdoLoop() { test::generic_card(25, 900).write(card); }
  test::TempDir dir;
  std::filesystem::path card = dir.file("card.txt");
};

// Loading the same side file twice corrected the pressure and added the Full magnetometry
// entries twice.
TEST_F(TdoLoop, LoadingTwiceAppliesTheCorrectionsOnce) {
  Session s(dir.path() / "a");
  s.load(card, "1000000");
  pressure_offset(s);
  s.settle();
  CalibrationState& c = s.app->calibration;
  c.all_mag_offsets_complete = true;
  c.all_mag_loaded_select_short_list_by_event = {100, 500};
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_x = {0.01f, 0.02f};
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_y = {0.0f, 0.0f};
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_z = {0.0f, -0.01f};
  const auto tdo = s.export_tdo();
  const auto pressure = std::vector<std::int32_t>(s.app->store.channel(CH_PRESSURE).begin(),
                                                  s.app->store.channel(CH_PRESSURE).end());
  s.load_tdo(tdo, {false});
  // The same file as an editor may save it: with a byte-order mark.
  s.load_tdo(dir.write("edited.tdo", "\xEF\xBB\xBF" + test::read_file(tdo)), {false});
  for (const std::string& m : s.dialogs.messages()) EXPECT_EQ(m.find("Not a TDO file"), std::string::npos) << m;
  EXPECT_EQ(c.all_mag_loaded_select_short_list_by_event, (std::vector<std::int32_t>{100, 500}));
  EXPECT_EQ(c.all_mag_loaded_select_short_list_which_3d_mag_synth_z.size(), 2u);
  const auto now = s.app->store.channel(CH_PRESSURE);
  EXPECT_TRUE(std::equal(now.begin(), now.end(), pressure.begin()));
}

// Data of the program's own .raw form are not reloaded: the pressure in memory takes only the
// difference to the offset its load subtracted, and the magnetometer offsets are not applied.
TEST_F(TdoLoop, OwnRawDataReplayInPlace) {
  Session s(dir.path() / "a");
  s.load(card, "1000000");
  const auto loaded = std::vector<std::int32_t>(s.app->store.channel(CH_PRESSURE).begin(),
                                                s.app->store.channel(CH_PRESSURE).end());
  pressure_offset(s);  // 0.25 bar
  s.settle();
  s.app->io.raw = true;
  TdoRecord r = gather_tdo(*s.app);
  r.pressure_subtract = 0.5;
  r.mag = {100, 200, 300};
  s.load_tdo(dir.write("raw.tdo", format_tdo(r)), {});
  EXPECT_EQ(s.dialogs.unanswered, 0);
  EXPECT_EQ(s.app->calibration.geomag_offset_x_tb.text(), "0");
  const auto p = s.app->store.channel(CH_PRESSURE);
  for (std::size_t i = 0; i < p.size(); ++i) ASSERT_EQ(p[i], static_cast<std::int32_t>(loaded[i] - 50000)) << i;
}

// The replay reloads the first split; its time change works on that split's events.
TEST_F(TdoLoop, ReplayFromTheSecondSplitContinuesOnTheFirst) {
  Session by_hand(dir.path() / "a");
  by_hand.load(card, "400");
  time_offset(by_hand);
  mag_offsets(by_hand);
  by_hand.settle();
  const auto tdo = by_hand.export_tdo();

  Session s(dir.path() / "b");
  s.load(card, "400");
  s.app->io.next_portion.click();
  s.settle();
  ASSERT_EQ(s.app->mainloop.split_loaded_tb_value, 2);
  s.load_tdo(tdo, {true, false});
  EXPECT_EQ(s.app->mainloop.split_loaded_tb_value, 1);
  for (int c : {CH_HOUR, CH_MINUTE, CH_SECOND, CH_MAG_CENTROID_X, CH_MAG_VECSUM}) {
    const auto x = by_hand.app->store.channel(c), y = s.app->store.channel(c);
    EXPECT_TRUE(std::equal(x.begin(), x.end(), y.begin(), y.end())) << c;
  }
}

// "Load TDO file" confirmed nothing: once the replay is done a message names the file and what it
// put in force; a replay whose reload fails says only that.
TEST_F(TdoLoop, AReplaySaysWhatItApplied) {
  Session by_hand(dir.path() / "a");
  by_hand.load(card, "1000000");
  whole_split_rotation(by_hand);
  by_hand.settle();
  const auto tdo = by_hand.export_tdo();
  Session s(dir.path() / "b");
  s.load(card, "1000000");
  s.dialogs.clear();
  s.load_tdo(tdo, {false});
  EXPECT_EQ(s.dialogs.unanswered, 0);
  std::vector<std::string> applied;
  for (const std::string& m : s.dialogs.messages())
    if (m.rfind("Corrections of " + tdo.string() + " applied", 0) == 0) applied.push_back(m);
  ASSERT_EQ(applied.size(), 1u) << testing::PrintToString(s.dialogs.messages());
  EXPECT_NE(applied[0].find("Rotation x, y, z 12.5, -30, 47 degrees on the whole dataset"), std::string::npos)
      << applied[0];
}

// A reload that does not finish ends the replay with a message; nothing more is applied.
TEST_F(TdoLoop, ReloadThatFailsEndsTheReplay) {
  Session s(dir.path() / "a");
  s.load(card, "1000000");
  TdoRecord r = gather_tdo(*s.app);
  r.mag = {500, 500, 500};
  const auto tdo = dir.write("x.tdo", format_tdo(r));
  s.app->io.textBox4.set_text("0");  // the event count: the load stops before it starts
  s.load_tdo(tdo, {});
  EXPECT_FALSE(s.app->calibration.tdo_pending_replay);
  EXPECT_TRUE(s.dialogs.was_shown(
      "The first split did not load: the TDO file's offsets and time changes were not applied"));
  EXPECT_EQ(s.app->calibration.geomag_offset_x_tb.text(), "0");
  EXPECT_EQ(s.dialogs.unanswered, 0);
  for (const std::string& m : s.dialogs.messages()) EXPECT_EQ(m.find(" applied to the first split"), std::string::npos) << m;
}

// Files that are not side files change nothing; entries that would index outside their tables
// are skipped with a console line and the rest applies.
TEST_F(TdoLoop, HostileFilesAreRefusedOrTheirBadEntriesSkipped) {
  Session s(dir.path() / "a");
  s.dialogs.file_answers.push_back(dir.file("x.tdo").string());
  s.app->calibration.load_tdo_data_button.click();
  EXPECT_TRUE(s.dialogs.was_shown("Please load the data file before its TDO file"));
  s.dialogs.clear();
  s.dialogs.file_answers.clear();

  s.load(card, "1000000");
  const std::string before = format_tdo(gather_tdo(*s.app));
  for (const std::string& text : {std::string("\x7f" "ELF\0\0\0\1", 8), std::string("hello\n1, 2, 3\n"),
                                  std::string(1 << 10, '\n')}) {
    s.load_tdo(dir.write("bad.tdo", text), {});
    EXPECT_FALSE(s.app->mainloop.load_new_data);
    EXPECT_EQ(format_tdo(gather_tdo(*s.app)), before);
  }
  s.load_tdo(dir.file("missing.tdo"), {});
  EXPECT_TRUE(s.dialogs.was_shown("Cannot open the TDO file " + dir.file("missing.tdo").string()));

  TdoRecord r = gather_tdo(*s.app);
  r.white_line_event = 1LL << 40;
  r.lists = {0, 1, 7, 0, -1};
  r.signs = {1, 1, 5, 1, 1};
  r.keller_sensor_range = 0;
  r.time_adjust_mode = 9;
  r.full_mag_complete = true;
  r.full_mag = {{10, 0.1f, 0, 0}, {5000000, 0.2f, 0, 0}};
  r.mag = {10, 20, 30};
  r.time_difference_in_seconds = std::numeric_limits<std::int64_t>::min();
  r.device_orientation_selection = 4;
  r.device_24_orientation = 24;
  std::string text = format_tdo(r);
  s.load_tdo(dir.write("entries.tdo", text), {false});
  const App& app = *s.app;
  EXPECT_EQ(app.calibration.tdo_left_white_line_value, 0);
  EXPECT_EQ(app.heading.mag_heading_combo3_val, 2);
  EXPECT_EQ(app.heading.mag_heading_roll_combo_val, 1);
  EXPECT_EQ(app.analysis.compass_1_neg_val, 1);
  EXPECT_EQ(app.analysis.compass_3_neg_val, -1);
  EXPECT_EQ(app.analysis.keller_sensor_range, 30);
  EXPECT_EQ(app.calibration.tdo_time_adjust_mode, 0);
  EXPECT_EQ(app.calibration.all_mag_loaded_select_short_list_by_event, (std::vector<std::int32_t>{10}));
  EXPECT_EQ(app.calibration.geomag_offset_z_tb.text(), "30");
  EXPECT_TRUE(s.console_has("TDO line 2: white-line event"));
  EXPECT_TRUE(s.console_has("TDO line 10: axis list 3"));
  EXPECT_TRUE(s.console_has("TDO line 14: event 5000000"));
  EXPECT_EQ(app.calibration.tdo_time_difference_in_seconds, 0);
  EXPECT_EQ(app.calibration.device_orientation_selection_value, 0);
  EXPECT_EQ(app.calibration.device_24_orientation_value, 0);
}

// A side file written before any time change held mode 0 and the untouched offset boxes ("7",
// "22", "0"): a replay answered Yes to "also adjust date and time?" added 7 h 22 min never applied.
TEST_F(TdoLoop, ASideFileWithoutATimeChangeReplaysNoTimeAndTheDateOfItsFirstLine) {
  Session by_hand(dir.path() / "a");
  by_hand.load(card, "1000000");
  whole_split_rotation(by_hand);
  by_hand.settle();
  const auto tdo = by_hand.export_tdo();
  std::ifstream in(tdo, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TdoRecord line;
  parse_tdo(text, line);
  EXPECT_EQ(line.time_adjust_mode, 3);

  Session s(dir.path() / "b");
  s.load(card, "1000000");
  const DataStore& st = s.app->store;
  const int times[] = {CH_HOUR, CH_MINUTE, CH_SECOND, CH_MILLISECOND, CH_TIME_OF_DAY};
  std::vector<std::vector<std::int32_t>> before;
  for (int c : times) before.emplace_back(st.channel(c).begin(), st.channel(c).end());
  s.load_tdo(tdo, {true, false});
  EXPECT_EQ(s.dialogs.unanswered, 0);
  for (std::size_t k = 0; k < std::size(times); ++k) {
    const auto now = st.channel(times[k]);
    EXPECT_TRUE(std::equal(now.begin(), now.end(), before[k].begin())) << "channel " << times[k];
  }
  for (std::int64_t e = 0; e < st.target_events; ++e) {
    ASSERT_EQ(st.at(CH_DAY, e), line.day) << e;
    ASSERT_EQ(st.at(CH_MONTH, e), line.month) << e;
    ASSERT_EQ(st.at(CH_YEAR, e), line.year) << e;
  }
}

// A side file written with no change held the page's untouched date boxes on its line 1: its replay,
// answered Yes to "also adjust date and time?", re-dated the demo card (dated 01/02/2017 by the
// program) to the boxes' date, and the GPS fixes of the true dates no longer synced.
TEST_F(TdoLoop, ReplayingAnUnchangedSideFileChangesNoDateNoTimeAndNoSyncedFix) {
  const auto demo = dir.file("demo.txt");
  test::demo_card(0.5).write(demo);
  const auto fixes = dir.write("demo_gps.csv", test::demo_gps_csv(0.5));
  Session s(dir.path() / "a");
  s.load(demo, "1000000");
  s.dialogs.file_answers.push_back(fixes.string());
  s.app->gps.preload_imu_mag_button.click();
  s.app->gps.sync.gps_sync_to_orv_button.click();
  s.settle();
  const std::int64_t synced = s.app->gps.sync.gps_coord_counter;
  ASSERT_GT(synced, 100);
  const DataStore& st = s.app->store;
  const TableTime first = st.day_counter_info.at(0);
  ASSERT_EQ(first.month, 2);
  ASSERT_EQ(first.year, 2017);
  // The page's date boxes say something else; the side file records the date in force.
  s.app->io.day_offset.set_text("3");
  s.app->io.month_offset.set_text("6");
  s.app->io.year_offset.set_text("2025");
  const auto tdo = s.export_tdo();
  TdoRecord line;
  parse_tdo(test::read_file(tdo), line);
  EXPECT_EQ(line.day, first.day);
  EXPECT_EQ(line.month, 2);
  EXPECT_EQ(line.year, 2017);

  const int times[] = {CH_DAY, CH_MONTH, CH_YEAR, CH_HOUR, CH_MINUTE, CH_SECOND, CH_MILLISECOND, CH_TIME_OF_DAY};
  std::vector<std::vector<std::int32_t>> before;
  for (int c : times) before.emplace_back(st.channel(c).begin(), st.channel(c).end());
  s.dialogs.clear();
  // The reload of the first split takes the interpolation answer of the file's first load; the
  // replay asks its two questions.
  s.load_tdo(tdo, {true, false});
  EXPECT_EQ(s.dialogs.unanswered, 0);
  EXPECT_TRUE(s.dialogs.yes_no_answers.empty());
  for (std::size_t k = 0; k < std::size(times); ++k) {
    const auto now = st.channel(times[k]);
    ASSERT_EQ(now.size(), before[k].size());
    EXPECT_TRUE(std::equal(now.begin(), now.end(), before[k].begin())) << "channel " << times[k];
  }
  EXPECT_EQ(st.day_counter_info.at(0), first);
  EXPECT_EQ(s.app->gps.sync.gps_coord_counter, synced);
  // The message names what the replay changed: nothing of the date and time.
  std::string applied;
  for (const std::string& m : s.dialogs.messages())
    if (m.rfind("Corrections of ", 0) == 0) applied = m;
  EXPECT_NE(applied.find("Start date unchanged (" + std::to_string(first.day) + "/2/2017); no time change"),
            std::string::npos)
      << applied;
  EXPECT_EQ(applied.find(" h "), std::string::npos) << applied;
}

// A side file's time change was added again at every load of the file: a second load put the
// card's times an hour later still.
TEST_F(TdoLoop, LoadingASideFileWithATimeChangeTwiceChangesTheTimeOnce) {
  for (const bool at_white_line : {false, true}) {
    SCOPED_TRACE(at_white_line ? "time set at the white line" : "offset added to every event");
    const std::string tag = at_white_line ? "line" : "all";
    std::filesystem::create_directories(dir.path() / tag);
    const auto own_card = dir.path() / tag / "card.txt";
    std::filesystem::copy_file(card, own_card);
    Session a(dir.path() / (tag + "a"));
    a.load(own_card, "1000000");
    CalibrationState& c = a.app->calibration;
    c.hour_offset.set_text("1");
    c.minute_offset.set_text("2");
    c.second_offset.set_text("3");
    c.time_offset_at_whiteline_cb.set_checked(at_white_line);
    c.offset_set.click();
    a.settle();
    const auto tdo = a.export_tdo();
    const auto tod = [](const Session& s) {
      const auto ch = std::as_const(s.app->store).channel(CH_TIME_OF_DAY);
      return std::vector<std::int32_t>(ch.begin(), ch.end());
    };
    const auto by_hand = tod(a);

    Session b(dir.path() / (tag + "b"));
    b.load(own_card, "1000000");
    ASSERT_NE(tod(b), by_hand);
    b.load_tdo(tdo, {true, false});
    EXPECT_EQ(tod(b), by_hand);
    b.load_tdo(tdo, {true, false});
    EXPECT_EQ(tod(b), by_hand);
    EXPECT_EQ(b.app->store.day_counter_info.at(0), a.app->store.day_counter_info.at(0));
  }
}

// "Set time to 00:00:00" with "Set time beginning at left white line" ticked held every event
// before the line at the line's time (milliseconds cycling), then ran backwards a day; the side
// file replayed it as another table, and later splits read .000. Every event moves with the line,
// here and in any split loaded later, and the side file gives the same.
TEST_F(TdoLoop, TheTimeSetAtTheWhiteLineMovesEveryEventAndTheSideFileReplaysIt) {
  std::filesystem::create_directories(dir.path() / "line");
  const auto own_card = dir.path() / "line" / "card.txt";
  test::generic_card(25, 2000, 40).write(own_card);  // 40 Hz from 10:00:00.000
  constexpr std::int64_t kLine = 130;                  // 10:00:03.250
  using std::chrono::milliseconds;
  // Event e of the file lies (e - 130) x 25 ms from midnight of the line's date.
  const auto check_split = [&](const Session& s, std::int64_t first, std::chrono::sys_days line_date) {
    const DataStore& st = s.app->store;
    for (std::int64_t i = 0; i < st.target_events; ++i) {
      const auto d = std::chrono::year{st.at(CH_YEAR, i)} / st.at(CH_MONTH, i) / st.at(CH_DAY, i);
      ASSERT_TRUE(d.ok()) << i;
      const auto t = std::chrono::sys_days{d} + std::chrono::hours{st.at(CH_HOUR, i)} +
                     std::chrono::minutes{st.at(CH_MINUTE, i)} + std::chrono::seconds{st.at(CH_SECOND, i)} +
                     milliseconds{st.at(CH_MILLISECOND, i)};
      ASSERT_EQ(t, line_date + milliseconds{(first + i - kLine) * 25}) << "split event " << i << " of the split from " << first;
    }
  };
  Session a(dir.path() / "line_a");
  a.load(own_card, "400");
  const DataStore& st = a.app->store;
  const auto line_date = std::chrono::sys_days{std::chrono::year{st.at(CH_YEAR, kLine)} / st.at(CH_MONTH, kLine) /
                                               st.at(CH_DAY, kLine)};
  ASSERT_EQ(st.at(CH_HOUR, kLine), 10);
  ASSERT_EQ(st.at(CH_MILLISECOND, kLine), 250);
  a.app->overlay.values_slider.set_value(static_cast<int>(kLine));
  a.settle();
  ASSERT_EQ(a.app->overlay.values_slider_value, kLine);
  CalibrationState& c = a.app->calibration;
  c.time_offset_at_whiteline_cb.set_checked(true);
  c.set_zero_time.click();
  a.settle();
  check_split(a, 0, line_date);
  // Event 0 lies on the day before: 23:59:56.750.
  EXPECT_EQ((std::vector<std::int32_t>{st.at(CH_HOUR, 0), st.at(CH_MINUTE, 0), st.at(CH_SECOND, 0), st.at(CH_MILLISECOND, 0)}),
            (std::vector<std::int32_t>{23, 59, 56, 750}));
  const auto tdo = a.export_tdo();
  // A later split: its milliseconds step by 25 from the moved table.
  a.app->io.next_portion.click();
  a.settle();
  a.app->io.next_portion.click();
  a.settle();
  ASSERT_EQ(a.app->mainloop.split_loaded_tb_value, 3);
  check_split(a, 400, line_date);

  Session b(dir.path() / "line_b");
  b.load(own_card, "400");
  b.load_tdo(tdo, {true, false});
  ASSERT_EQ(b.app->mainloop.split_loaded_tb_value, 1);
  check_split(b, 0, line_date);
  // The closing message counts the line's event from 1, as the values overlay does.
  const std::vector<std::string> said = b.dialogs.messages();
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& m) {
    return m.find("time set to 0 h 0 min 0 s at event 131 of the file") != std::string::npos;
  }));
  b.load_tdo(tdo, {true, false});
  check_split(b, 0, line_date);
}

// A time offset set on the page left the synced GPS fixes on the events of the old times until
// the next split load.
TEST_F(TdoLoop, ATimeOffsetMovesTheSyncedFixes) {
  const auto demo = dir.file("demo.txt");
  test::demo_card(0.25).write(demo);
  const auto fixes = dir.write("demo_gps.csv", test::demo_gps_csv(0.25));
  Session s(dir.path() / "a");
  s.load(demo, "1000000");
  s.dialogs.file_answers.push_back(fixes.string());
  s.app->gps.preload_imu_mag_button.click();
  s.app->gps.sync.gps_sync_to_orv_button.click();
  s.settle();
  const auto fix_numbers = [&s] {
    const auto ch = std::as_const(s.app->store).channel(CH_GPS_FIX_NUMBER);
    return std::vector<std::int32_t>(ch.begin(), ch.end());
  };
  const auto before = fix_numbers();
  CalibrationState& c = s.app->calibration;
  c.hour_offset.set_text("0");
  c.minute_offset.set_text("1");
  c.second_offset.set_text("0");
  c.time_offset_at_whiteline_cb.set_checked(false);
  c.offset_set.click();
  s.settle();
  const auto after = fix_numbers();
  EXPECT_NE(after, before);
  // A sync by hand on the new times places the fixes where the time change put them.
  s.app->gps.sync.gps_sync_to_orv_button.click();
  s.settle();
  EXPECT_EQ(fix_numbers(), after);
  // One minute later on the card is 2400 events earlier for the same fix.
  const auto first_of = [](const std::vector<std::int32_t>& v, std::int32_t fix) {
    return std::find(v.begin(), v.end(), fix) - v.begin();
  };
  EXPECT_EQ(first_of(before, 20) - first_of(after, 20), 2400);
}

// "Load TDO file" opens where "Export Time/Date/Offsets (.tdo) file" wrote: the output folder,
// not the card's own folder (a TXT card's outputs go to the desktop or the home folder).
TEST_F(TdoLoop, LoadTdoOpensInTheFolderTheExportWroteTo) {
  Session s(dir.path() / "a");
  s.load(card, "1000000");
  const auto outputs = dir.path() / "outputs";
  std::filesystem::create_directories(outputs);
  s.app->io.textBox3.set_text(outputs.string());
  const auto tdo = s.export_tdo();
  ASSERT_TRUE(std::filesystem::exists(tdo));
  ASSERT_EQ(tdo.parent_path(), outputs);
  s.dialogs.clear();
  s.load_tdo(tdo, {false, false});
  const auto asked = std::find_if(s.dialogs.shown.begin(), s.dialogs.shown.end(), [](const auto& d) {
    return d.kind == platform::ScriptedDialogs::Kind::OpenFile && d.text == "Load TDO file";
  });
  ASSERT_NE(asked, s.dialogs.shown.end());
  EXPECT_EQ(asked->request.initial_folder, outputs.string());
}

// A start date the user set is still replayed on the reloaded split.
TEST_F(TdoLoop, AStartDateSetOnThePageIsReplayed) {
  Session by_hand(dir.path() / "a");
  by_hand.load(card, "1000000");
  by_hand.app->io.day_offset.set_text("14");
  by_hand.app->io.month_offset.set_text("7");
  by_hand.app->io.year_offset.set_text("2021");
  by_hand.app->calibration.set_start_date_button.click();
  by_hand.settle();
  const TableTime set = by_hand.app->store.day_counter_info.at(0);
  ASSERT_EQ(set.year, 2021);
  const auto tdo = by_hand.export_tdo();

  Session s(dir.path() / "b");
  s.load(card, "1000000");
  ASSERT_NE(s.app->store.day_counter_info.at(0).year, 2021);
  s.load_tdo(tdo, {true, false});
  const TableTime replayed = s.app->store.day_counter_info.at(1);
  EXPECT_EQ(replayed.day, 14);
  EXPECT_EQ(replayed.month, 7);
  EXPECT_EQ(replayed.year, 2021);
  EXPECT_EQ(s.app->store.at(CH_YEAR, 1), 2021);
}

// The file goes under the shared output name; a second export asks before overwriting it.
TEST_F(TdoLoop, ExportNamesAsksAndCounts) {
  Session s(dir.path() / "a");
  s.load(card, "1000000");
  s.app->calibration.file_info_tb.set_text("first line\r\nsecond");
  // Boxes that hold no number are written with their fallback, and show it.
  s.app->analysis.acc_cor_y.set_text("abc");
  s.app->calibration.acc_scale_z_tb.set_text("1,5x");
  const std::string counter = s.app->display.split_counter.text();
  const auto path = s.export_tdo();
  EXPECT_NE(path.filename().string().find("_tdo_"), std::string::npos);
  EXPECT_EQ(path.extension(), ".tdo");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(s.dialogs.was_shown("File(s) created"));
  EXPECT_NE(s.app->display.split_counter.text(), counter);
  TdoRecord r;
  parse_tdo(test::read_file(path), r);
  EXPECT_EQ(r.info, "first line..second");
  EXPECT_EQ(r.acc[1], 0);
  EXPECT_EQ(r.scales[2], 1.0);
  EXPECT_EQ(s.app->analysis.acc_cor_y.text(), "0");
  EXPECT_EQ(s.app->calibration.acc_scale_z_tb.text(), "1.0");

  s.app->display.split_counter.set_text(counter);
  s.dialogs.yes_no_answers.push_back(false);
  s.app->calibration.tdo_export_file.click();
  EXPECT_TRUE(s.dialogs.was_shown(std::string("Overwrite existing file? ") + path.string()));
  // "No" keeps the file and moves the counter past it: the next export does not ask again.
  EXPECT_EQ(s.app->display.split_counter.text(), std::to_string(std::stoi(counter) + 1));
}

}  // namespace
}  // namespace trevant
