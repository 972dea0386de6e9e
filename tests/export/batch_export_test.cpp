// "Save all splits" through the main loop on a generated card: the splits that do not overlap
// are loaded in turn and each is saved once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "export/export_state.h"
#include "export/raw_writer.h"
#include "export/save_ops.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// An application object with its main loop, and a 40 Hz SWL card of 1,080 events chosen with the
// "TXT" button.
struct CardLoop {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  FakeImageWindows windows;
  std::unique_ptr<App> owned = test::make_test_app(dialogs, dir.path() / "config");
  App& app = *owned;
  MainLoop loop{app, windows};

  // Chooses the card; with `events_per_split`, "Load data" loads its first split.
  void load_card(const char* events_per_split = nullptr) {
    test::CardImageBuilder card(test::CardLayoutKind::SWx);
    card.structure_code("SWL").uniform_clock(10, 0, 0, 40).data(20).stale_sectors(1);
    card.write(dir.file("card.txt"));
    dialogs.file_answers.push_back(dir.file("card.txt").string());
    app.io.select_file_by_type_button_txt.click();
    app.io.textBox3.set_text(dir.path().string());
    if (!events_per_split) return;
    app.io.eventsperfile.set_text(events_per_split);
    dialogs.yes_no_answers.push_back(false);  // the interpolation question
    app.io.convertnow.click();
    for (int i = 0; i < 5 && app.mainloop.phase != LoopPhase::Polling; ++i) loop.run_pass();
    ASSERT_EQ(app.mainloop.split_loaded_tb_value, 1);
  }
};

TEST(BatchExport, EverySplitThatDoesNotOverlapIsSavedOnce) {
  CardLoop c;
  c.load_card("400");  // splits 1, 3, 5, ... do not overlap
  App& app = c.app;
  auto& dialogs = c.dialogs;
  auto& loop = c.loop;
  const test::TempDir& dir = c.dir;

  app.io.textBox3.set_text(dir.path().string());
  app.display.split_filename.set_text("card");
  app.display.split_counter.set_text("1");
  // The first range, between the white lines, with the lines together after the load: each split
  // would go out as one event. The button says so and starts nothing.
  ASSERT_TRUE(app.exporting.save_between_white_lines_cb.checked());
  app.exporting.save_all_data.click();
  EXPECT_TRUE(dialogs.was_shown(kSaveAllSplitsOneEvent));
  EXPECT_FALSE(app.mainloop.load_and_save_all_data);
  loop.run_pass();
  EXPECT_EQ(app.display.split_counter.text(), "1");

  app.exporting.save_between_white_lines_cb.set_checked(false);
  app.exporting.save_split_cb.set_checked(true);
  app.exporting.save_all_data.click();
  std::vector<std::int64_t> saved_splits;
  for (int i = 0; i < 40 && (app.mainloop.load_and_save_all_data || app.exporting.export_all_data_running); ++i) {
    const std::int64_t before = std::stoll(app.display.split_counter.text());
    loop.run_pass();
    if (std::stoll(app.display.split_counter.text()) != before) saved_splits.push_back(app.mainloop.split_loaded_tb_value);
  }
  std::vector<std::int64_t> expected;
  for (std::int64_t s = 1; s <= loop.last_split(); s += 2) expected.push_back(s);
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(saved_splits, expected);
  EXPECT_FALSE(app.exporting.export_all_data_running);
  for (std::size_t k = 1; k <= expected.size(); ++k)
    EXPECT_TRUE(std::filesystem::exists(dir.file("card_data_" + std::to_string(k) + ".txt"))) << k;
  EXPECT_FALSE(std::filesystem::exists(dir.file("card_data_" + std::to_string(expected.size() + 1) + ".txt")));
}

// "Save all splits" in a folder holding an earlier session's outputs numbered split 1 after the
// smallest free number and then asked to overwrite the earlier files; No skipped the split without
// a word. Every split is written past the highest number, and the batch ends with a summary.
TEST(BatchExport, SaveAllSplitsNumbersPastEarlierOutputsAndSaysWhatItWrote) {
  CardLoop c;
  App& app = c.app;
  auto& dialogs = c.dialogs;
  // An earlier session's outputs, with a gap at 2.
  for (const char* name : {"card_data_1.txt", "card_data_3.txt", "card_tdo_4.tdo"}) std::ofstream(c.dir.file(name)) << "old";
  c.load_card("400");
  EXPECT_EQ(app.display.split_counter.text(), "5") << "past the highest output of the card";

  app.exporting.save_between_white_lines_cb.set_checked(false);
  app.exporting.save_split_cb.set_checked(true);
  dialogs.clear();
  app.exporting.save_all_data.click();
  for (int i = 0; i < 40 && (app.mainloop.load_and_save_all_data || app.exporting.export_all_data_running); ++i)
    c.loop.run_pass();
  EXPECT_TRUE(dialogs.questions().empty()) << "no earlier file is offered for overwriting";
  std::vector<std::string> names;
  for (std::int64_t s = 1, k = 5; s <= c.loop.last_split(); s += 2, ++k) names.push_back("card_data_" + std::to_string(k) + ".txt");
  ASSERT_GE(names.size(), 3u);
  std::string listed;
  for (const auto& n : names) {
    EXPECT_TRUE(std::filesystem::exists(c.dir.file(n))) << n;
    listed += (listed.empty() ? "" : ", ") + n;
  }
  for (const char* name : {"card_data_1.txt", "card_data_3.txt"}) EXPECT_EQ(test::read_file(c.dir.file(name)), "old");
  const std::string summary = "Save all splits: " + std::to_string(names.size()) + " of " + std::to_string(names.size()) +
                              " splits written in " + c.dir.path().string() + ": " + listed + ".";
  EXPECT_TRUE(dialogs.was_shown(summary)) << (dialogs.messages().empty() ? "" : dialogs.messages().back());
  EXPECT_EQ(batch_summary(std::vector<std::string>{"a_data_2.txt"}, std::vector<std::int64_t>{3, 5}, "/f"),
            "Save all splits: 1 of 3 splits written in /f: a_data_2.txt. Not saved: splits 3, 5.");
}

// "Save all splits" saves each split's statistics and cumulative heading over its whole view: the
// white lines go to the view's two ends before each split is written, wherever the user left them.
TEST(BatchExport, SaveAllSplitsPutsTheWhiteLinesAtTheViewsEnds) {
  CardLoop c;
  c.load_card("400");
  App& app = c.app;
  app.exporting.save_between_white_lines_cb.set_checked(false);
  app.exporting.save_split_cb.set_checked(true);
  app.overlay.values_slider.set_value(30);
  app.overlay.values2_slider.set_value(60);
  c.loop.run_pass();
  ASSERT_EQ(app.overlay.values_slider_value, 30);
  ASSERT_EQ(app.overlay.values2_slider_value, 60);
  app.exporting.save_all_data.click();
  std::vector<std::pair<std::int32_t, std::int32_t>> lines, ends;
  for (int i = 0; i < 40 && (app.mainloop.load_and_save_all_data || app.exporting.export_all_data_running); ++i) {
    const std::string counter = app.display.split_counter.text();
    c.loop.run_pass();
    if (app.display.split_counter.text() == counter) continue;  // no split written in this pass
    lines.emplace_back(app.overlay.values_slider_value, app.overlay.values2_slider_value);
    ends.emplace_back(0, app.mainloop.Right_extreme_value - app.mainloop.Left_extreme_value);
  }
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines, ends);
  EXPECT_GT(ends.front().second, 60);
}

// A configuration loaded before any file showed the file it was saved with (its events, splits,
// fixes) and "Load data" then loaded that many events of zeros: it restores settings only.
TEST(Configuration, LoadedBeforeAnyFileLeavesThePagesEmptyAndLoadDataSaysSo) {
  test::TempDir dir;
  const std::filesystem::path con = dir.file("controls_config_card_1.con");
  {
    CardLoop c;
    c.load_card();
    App& app = c.app;
    app.io.eventsperfile.set_text("400");
    app.io.number_GPS.set_text("24");
    app.io.GPS_yes_no.set_text("Yes");
    ASSERT_NE(app.io.textBox4.text(), "0");
    app.io.textBox3.set_text(dir.path().string());
    app.display.split_filename.set_text("card");
    app.display.split_counter.set_text("1");
    app.exporting.save_config_button.click();
    ASSERT_TRUE(std::filesystem::exists(con));
  }
  const std::string saved = test::read_file(con);
  for (const char* fact : {"\ntextBox2\t", "\ntextBox4\t", "\nxfiles\t", "\nnumber_GPS\t", "\nGPS_yes_no\t"})
    EXPECT_EQ(saved.find(fact), std::string::npos) << fact;
  EXPECT_NE(saved.find("\neventsperfile\t400\n"), std::string::npos) << "settings are saved";
  // A file of an earlier version holds the facts too.
  std::ofstream(con, std::ios::app) << "textBox2\t/old/card.txt\ntextBox4\t432000\nxfiles\t5\nnumber_GPS\t24\nGPS_yes_no\tYes\n";

  platform::ScriptedDialogs dialogs;
  FakeImageWindows windows;
  const auto owned = test::make_test_app(dialogs, dir.path() / "config2");
  App& app = *owned;
  MainLoop loop(app, windows);
  const std::string file_box = app.io.textBox2.text();
  dialogs.file_answers.push_back(con.string());
  app.exporting.load_config_button.click();
  EXPECT_EQ(app.io.eventsperfile.text(), "400");
  EXPECT_EQ(app.io.textBox2.text(), file_box);
  EXPECT_EQ(app.io.textBox4.text(), "0");
  EXPECT_EQ(app.io.xfiles.text(), "0");
  EXPECT_EQ(app.io.number_GPS.text(), "0");
  EXPECT_EQ(app.io.GPS_yes_no.text(), "No");
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  app.io.convertnow.click();
  loop.run_pass();
  EXPECT_TRUE(dialogs.was_shown(kNoEventsToLoad));
  EXPECT_EQ(app.mainloop.split_loaded_tb_value, 0);
}

// A configuration carried the file it was saved with onto any other: loaded before a file the
// page showed that file's name, folder and times, and the view and white lines were held to the
// empty ranges ("6 values held to their range"); on another file they marked other data.
TEST(Configuration, FileNameTimesViewAndLinesAreRestoredOnlyOntoTheirOwnFile) {
  CardLoop c;
  c.load_card("400");
  App& app = c.app;
  const auto run = [](MainLoop& loop) {
    for (int i = 0; i < 3; ++i) loop.run_pass();
  };
  app.display.Left_extreme.set_value(100);
  app.display.Right_extreme.set_value(300);
  run(c.loop);
  app.overlay.values_slider.set_value(20);
  app.overlay.values2_slider.set_value(60);
  run(c.loop);
  ASSERT_EQ(app.mainloop.Left_extreme_value, 100);
  ASSERT_EQ(app.overlay.values2_slider_value, 60);
  const std::string name = app.io.orv_filename_tb.text(), folder = app.io.orv_filename_tb2.text();
  const std::string start_h = app.io.start_h.text(), per = app.io.eventsperfile.text();
  ASSERT_EQ(name, "card.txt");
  ASSERT_EQ(start_h, "10");
  app.display.split_filename.set_text("card");
  app.display.split_counter.set_text("1");
  app.exporting.save_config_button.click();
  const std::filesystem::path con = c.dir.file("controls_config_card_1.con");
  ASSERT_TRUE(std::filesystem::exists(con));

  // The same file: the view and the lines come back.
  app.display.Left_extreme.set_value(0);
  app.display.Right_extreme.set_value(399);
  app.overlay.values_slider.set_value(0);
  app.overlay.values2_slider.set_value(5);
  run(c.loop);
  c.dialogs.clear();
  ASSERT_TRUE(load_config_file_function_actual(app, con));
  run(c.loop);
  EXPECT_EQ(app.mainloop.Left_extreme_value, 100);
  EXPECT_EQ(app.mainloop.Right_extreme_value, 300);
  EXPECT_EQ(app.overlay.values_slider_value, 20);
  EXPECT_EQ(app.overlay.values2_slider_value, 60);
  EXPECT_TRUE(c.dialogs.messages().empty()) << c.dialogs.messages().front();

  // Before any file: the settings, not the file.
  {
    CardLoop d;
    App& b = d.app;
    b.io.eventsperfile.set_text("1000");
    ASSERT_TRUE(load_config_file_function_actual(b, con));
    EXPECT_EQ(b.io.eventsperfile.text(), per) << "settings are restored";
    EXPECT_EQ(b.io.orv_filename_tb.text(), "");
    EXPECT_EQ(b.io.orv_filename_tb2.text(), "");
    EXPECT_EQ(b.io.start_h.text(), "0");
    EXPECT_EQ(b.display.Left_extreme.value(), 0);
    EXPECT_EQ(b.overlay.values2_slider.value(), 0);
    EXPECT_TRUE(d.dialogs.messages().empty()) << "nothing held to a range: " << d.dialogs.messages().front();
    ASSERT_FALSE(d.dialogs.status_lines.empty());
    const std::string& said = d.dialogs.status_lines.back();
    EXPECT_NE(said.find("card.txt's name, folder, start/stop, split, view, white lines and GPS fixes left (no file is "
                        "chosen)"),
              std::string::npos)
        << said;
    const auto& console = b.console.lines();
    EXPECT_NE(std::find(console.begin(), console.end(),
                        "Configuration: the file's name, folder, start and stop times, split, view, white lines and GPS "
                        "fixes shown were left as they were: the configuration was saved with card.txt in " +
                            folder + ", no file is chosen"),
              console.end());

    // Another file of the same name in another folder: left too.
    d.load_card("400");
    b.display.Left_extreme.set_value(10);
    run(d.loop);
    ASSERT_TRUE(load_config_file_function_actual(b, con));
    run(d.loop);
    EXPECT_EQ(b.mainloop.Left_extreme_value, 10);
    EXPECT_EQ(b.io.orv_filename_tb2.text(), d.dir.path().string() + "/");
    EXPECT_NE(d.dialogs.status_lines.back().find("left (another file is chosen)"), std::string::npos)
        << d.dialogs.status_lines.back();
  }
}

// "Load configuration" set the output counter back to the one it was saved with: the next saves
// offered to replace the outputs written since, and "No" kept the counter, so every later save
// asked again. A restored configuration could also put any text into the Start/Stop boxes. The
// counter now stays past the outputs in the folder, a "No" moves it past them, and the file's own
// times cannot be replaced.
TEST(Configuration, TheCounterStaysPastTheOutputsAndTheFilesTimesAreKept) {
  CardLoop c;
  c.load_card("400");
  App& app = c.app;
  auto& dialogs = c.dialogs;
  const auto run = [&c] {
    for (int i = 0; i < 3; ++i) c.loop.run_pass();
  };
  app.display.split_filename.set_text("card");
  app.display.split_counter.set_text("8");
  dialogs.clear();  // the load's interpolation question
  app.exporting.save_config_button.click();
  const std::filesystem::path con = c.dir.file("controls_config_card_8.con");
  ASSERT_TRUE(std::filesystem::exists(con));
  app.io.save_data_button.click();  // "Save data (current split)": _9
  app.io.save_data_button.click();  // _10
  ASSERT_EQ(app.display.split_counter.text(), "11");
  ASSERT_TRUE(dialogs.questions().empty());

  dialogs.file_answers.push_back(con.string());
  app.exporting.load_config_button.click();
  EXPECT_EQ(app.display.split_counter.text(), "11");
  app.io.save_data_button.click();
  EXPECT_TRUE(dialogs.questions().empty()) << dialogs.questions().front();
  EXPECT_EQ(app.display.split_counter.text(), "12");

  // The counter typed back onto an output: "No" keeps the file, and the next save writes a new one.
  app.display.split_counter.set_text("9");
  dialogs.yes_no_answers.push_back(false);
  app.io.save_data_button.click();
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(app.display.split_counter.text(), "12");
  EXPECT_NE(dialogs.status_lines.back().find("the next output is numbered 12"), std::string::npos)
      << dialogs.status_lines.back();
  app.io.save_data_button.click();
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(app.display.split_counter.text(), "13");

  // The configuration's start and stop times edited: on the same file they are refused and named.
  const std::string start_h = app.io.start_h.text(), stop_m = app.io.stop_m.text();
  std::string text = test::read_file(con);
  for (const auto& [name, value] : {std::pair{"start_h", "99"}, std::pair{"stop_m", "-61"}}) {
    const std::size_t at = text.find("\n" + std::string(name) + "\t");
    ASSERT_NE(at, std::string::npos) << name;
    const std::size_t end = text.find('\n', at + 1);
    text.replace(at, end - at, "\n" + std::string(name) + "\t" + value);
  }
  std::ofstream(con, std::ios::trunc) << text;
  dialogs.clear();
  ASSERT_TRUE(load_config_file_function_actual(app, con));
  EXPECT_EQ(app.io.start_h.text(), start_h);
  EXPECT_EQ(app.io.stop_m.text(), stop_m);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("2 start/stop times the file does not give refused (start_h \"99\", stop_m "
                                       "\"-61\": the boxes show the file's own)"),
            std::string::npos)
      << dialogs.messages()[0];
  dialogs.yes_no_answers.push_back(false);  // the interpolation question
  app.io.convertnow.click();  // "Load data"
  run();
  EXPECT_EQ(app.io.start_h.text(), start_h);
  EXPECT_EQ(app.io.stop_m.text(), stop_m);
}

// The "Time hh:mm:ss.ddd" column of a card read .000 on every row: a 40 Hz card's rows step by
// 25 ms within each second, from every split.
TEST(TextExport, TheMillisecondsOfA40HzCardStepBy25) {
  CardLoop c;
  c.load_card("400");
  App& app = c.app;
  MainLoop& loop = c.loop;
  app.io.split_loaded_tb.set_text("2");  // a split that starts within a second
  app.io.split_set_button.click();
  for (int i = 0; i < 5 && app.mainloop.split_loaded_tb_value != 2; ++i) loop.run_pass();
  ASSERT_EQ(app.mainloop.split_loaded_tb_value, 2);
  ExportState& e = app.exporting;
  e.save_between_white_lines_cb.set_checked(false);
  e.save_split_cb.set_checked(true);
  for (std::size_t k = 0; k < e.option_boxes.size(); ++k)
    e.option_boxes[k]->set_checked(std::string(save_option_boxes()[k].name) == "save_time_ms" ||
                                   std::string(save_option_boxes()[k].name) == "save_total_event_number");
  app.display.split_counter.set_text("1");
  app.io.save_data_button.click();
  std::ifstream in(c.dir.file("card_data_1.txt"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Total Event no.\tTime hh:mm:ss.ddd");
  int rows = 0;
  while (std::getline(in, line) && line[0] != '#') {
    const std::int64_t event = std::stoll(line.substr(0, line.find('\t')));
    const std::int64_t ms = std::stoll(line.substr(line.size() - 3));
    ASSERT_EQ(ms, event % 40 * 25) << line;  // the card's clock starts on a whole second
    ++rows;
  }
  EXPECT_EQ(rows, app.store.target_events);
}

// A merged "RW" file chosen with the ".raw" button loads split by split through the main loop:
// each split is its window of the file, with the time channels from the whole-file table.
TEST(RawLoad, MergedFileLoadsWindowByWindow) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  FakeImageWindows windows;
  const auto owned = test::make_test_app(dialogs, dir.path() / "config");
  App& app = *owned;
  MainLoop loop(app, windows);

  const std::int64_t total = 2500;
  std::vector<std::vector<std::int32_t>> blocks;
  for (const int c : raw_block_channels(RawMagic::RW)) {
    blocks.emplace_back(total);
    for (std::int64_t i = 0; i < total; ++i)
      blocks.back()[static_cast<std::size_t>(i)] = c == CH_SECOND ? static_cast<std::int32_t>(i % 60)
                                                   : c == CH_YEAR ? 2025
                                                                  : c * 10000 + static_cast<std::int32_t>(i);
  }
  const auto path = dir.file("merged.raw");
  {
    OutputFile out(path);
    const std::vector<RawFileEntry> files{{"a.raw", 1000}, {"b.raw", 1500}};
    write_raw_rw(out, blocks, total, files);
    ASSERT_TRUE(out.commit());
  }
  dialogs.file_answers.push_back(path.string());
  app.io.select_file_by_type_button_raw.click();
  ASSERT_TRUE(app.io.rawpartial);
  ASSERT_FALSE(app.io.raw);
  EXPECT_EQ(app.io.textBox4.text(), "2500");
  app.io.eventsperfile.set_text("1000");
  app.io.convertnow.click();
  for (int i = 0; i < 5 && app.mainloop.phase != LoopPhase::Polling; ++i) loop.run_pass();
  ASSERT_EQ(app.mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(app.store.at(CH_ACC_X, 0), 0);
  EXPECT_EQ(app.store.at(CH_MAG_Z, 999), 5 * 10000 + 999);

  // Split 4 (index 3) starts at 1,500.
  app.io.split_loaded_tb.set_text("4");
  app.io.set_split_enabled = 1;
  for (int i = 0; i < 6 && (app.mainloop.phase != LoopPhase::Polling || app.mainloop.split_loaded_tb_value != 4); ++i)
    loop.run_pass();
  ASSERT_EQ(app.mainloop.split_loaded_tb_value, 4);
  EXPECT_EQ(app.store.at(CH_ACC_Y, 0), 1 * 10000 + 1500);
  EXPECT_EQ(app.store.at(CH_LIGHT, 999), CH_LIGHT * 10000 + 2499);
  EXPECT_EQ(app.store.at(CH_SECOND, 7), (1500 + 7) % 60);
  EXPECT_EQ(app.store.at(CH_YEAR, 999), 2025);
  EXPECT_EQ(app.store.at(CH_ACC_RAW_Y, 0), app.store.at(CH_ACC_Y, 0));
  EXPECT_EQ(app.io.raw_files.raw_type, 6);
  ASSERT_EQ(app.io.raw_files.raw_ident_array.size(), 2500u);
  EXPECT_EQ(app.io.raw_files.raw_ident_array[999], 0);
  EXPECT_EQ(app.io.raw_files.raw_ident_array[1000], 1);

  // The last split, 5, starts at 2,000 and holds the 500 events left in the file.
  app.io.split_loaded_tb.set_text("5");
  app.io.split_set_button.click();
  for (int i = 0; i < 6 && (app.mainloop.phase != LoopPhase::Polling || app.mainloop.split_loaded_tb_value != 5); ++i)
    loop.run_pass();
  ASSERT_EQ(app.mainloop.split_loaded_tb_value, 5);
  ASSERT_EQ(app.store.target_events, 500);
  EXPECT_EQ(app.store.events_per_file, 1000);
  EXPECT_EQ(app.store.at(CH_ACC_Y, 0), 1 * 10000 + 2000);
  EXPECT_EQ(app.store.at(CH_LIGHT, 499), CH_LIGHT * 10000 + 2499);
  EXPECT_EQ(app.store.at(CH_SECOND, 499), 2499 % 60);
  EXPECT_EQ(app.store.at(CH_YEAR, 499), 2025);
  EXPECT_EQ(app.mainloop.Right_extreme_value, 499);
}

}  // namespace
}  // namespace trevant
