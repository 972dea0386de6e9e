// The save writer on a headless application object: the output naming rule and counter, the
// overwrite question, failed writes, the text export over the split, the view and the white
// lines read back by a small reader, the save markers, binary saves loaded back, bookmark
// exports and configuration files with their after-load calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <memory>
#include <random>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "analysis/analysis_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "export/save_ops.h"
#include "export/screenshot.h"
#include "export/text_export.h"
#include "input/input_state.h"
#include "input/raw_reader.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"

namespace trevant {
namespace {

namespace fs = std::filesystem;

class SaveTest : public testing::Test {
 protected:
  SaveTest() { app = make_app(dialogs); }

  std::unique_ptr<App> make_app(platform::ScriptedDialogs& d) {
    auto a = test::make_test_app(d, dir.path() / "config");
    connect_export_handlers(*a);
    a->io.textBox3.set_text(dir.path().string());
    a->display.split_filename.set_text("seal");
    a->display.split_counter.set_text("1");
    return a;
  }

  // A split of n events loaded by hand, with random channel values.
  static void load(App& a, std::int64_t n, unsigned seed = 3) {
    DataStore& st = a.store;
    st.initial_events_per_file = n;
    st.events_per_file = n;
    st.total_events = n;
    LoadSizes sizes;
    sizes.target_events = n;
    sizes.events_per_file = n;
    sizes.total_events = n;
    st.target_events = 0;
    ASSERT_TRUE(allocate_memory_to_arrays(a.arrays, sizes, a.dialogs, a.console));
    st.target_events = n;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::int32_t> any(-300000, 300000);
    for (int c = 0; c < kNumberOfChannels; ++c)
      for (auto& v : st.channel(c)) v = any(rng);
    for (auto& v : st.channel(CH_SAVE_MARKER)) v = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      st.at(CH_DAY, i) = 5, st.at(CH_MONTH, i) = 7, st.at(CH_YEAR, i) = 2024;
      st.at(CH_HOUR, i) = 9, st.at(CH_MINUTE, i) = static_cast<std::int32_t>(i / 60 % 60);
      st.at(CH_SECOND, i) = static_cast<std::int32_t>(i % 60), st.at(CH_MILLISECOND, i) = 0;
    }
    a.mainloop.split_loaded_tb_value = 1;
    a.mainloop.Left_extreme_value = 0;
    a.mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  }

  fs::path out(const std::string& counter, const char* ext = ".txt") const {
    return dir.path() / ("seal_data_" + counter + ext);
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

// The small reader of a text export: the title line and the rows as numbers.
struct Table {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
  double number(std::size_t row, std::size_t col) const {
    double v = 0;
    const std::string& s = rows[row][col];
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
  }
};

Table read_table(const fs::path& p) {
  std::ifstream in(p);
  Table t;
  std::string line;
  auto split = [](const std::string& l) {
    std::vector<std::string> f;
    std::size_t a = 0;
    for (std::size_t b; (b = l.find('\t', a)) != std::string::npos; a = b + 1) f.push_back(l.substr(a, b - a));
    f.push_back(l.substr(a));
    return f;
  };
  if (std::getline(in, line)) t.titles = split(line);
  // The range statistics after the rows are lines a table reader skips ("# ...").
  while (std::getline(in, line))
    if (line.rfind('#', 0) != 0) t.rows.push_back(split(line));
  return t;
}

TEST(OutputNaming, CounterRuleAndName) {
  for (const auto& [in, next] : std::vector<std::pair<std::string, std::string>>{
           {"1", "2"}, {"  41 ", "42"}, {"-3", "-2"}, {"abc", "51"}, {"", "51"}, {"7x", "51"}, {"2147483647", "51"}})
    EXPECT_EQ(next_counter(in), next) << in;
  EXPECT_EQ(output_file_name("/data/out", "seal", "_bookmarks_", "12", ".raw"), fs::path("/data/out/seal_bookmarks_12.raw"));
}

// "Save split" and "Save between white lines" could both be ticked, and the split won without a
// word. The boxes of "What range" hold one range: a tick clears the others, and with none ticked
// the range between the lines (the one a save takes) shows ticked.
TEST_F(SaveTest, WhatRangeHoldsOneRange) {
  ExportState& e = app->exporting;
  platform::CheckBox* boxes[3] = {&e.save_split_cb, &e.save_between_white_lines_cb, &e.extremes_cb};
  const auto ticked = [&] {
    std::string t;
    for (const platform::CheckBox* b : boxes) t += b->checked() ? "1" : "0";
    return t;
  };
  EXPECT_EQ(ticked(), "010");
  struct Step {
    int box;
    const char* after;
  };
  for (const Step st : {Step{0, "100"}, Step{2, "001"}, Step{1, "010"}, Step{1, "010"}, Step{0, "100"}, Step{0, "010"}}) {
    boxes[st.box]->click();  // a click toggles the box
    EXPECT_EQ(ticked(), st.after) << boxes[st.box]->name();
  }
}

TEST_F(SaveTest, TextExportOfEachRangeReadsBackInPhysicalUnits) {
  load(*app, 300);
  app->overlay.values_slider_value = 120;
  app->overlay.values2_slider_value = 40;  // lines in either order
  app->mainloop.Left_extreme_value = 10;
  app->mainloop.Right_extreme_value = 250;
  ExportState& e = app->exporting;
  e.save_between_white_lines_cb.set_checked(false);
  e.option_boxes[4]->set_checked(true);  // acceleration
  struct Range {
    platform::CheckBox* box;
    std::int64_t first, last;
  };
  const std::vector<Range> ranges{{&e.save_split_cb, 0, 299}, {&e.extremes_cb, 10, 250}, {&e.save_between_white_lines_cb, 50, 130}};
  int counter = 1;
  for (const Range& r : ranges) {
    for (auto* b : {&e.save_split_cb, &e.extremes_cb, &e.save_between_white_lines_cb}) b->set_checked(b == r.box);
    for (auto& v : app->store.channel(CH_SAVE_MARKER)) v = 0;
    dialogs.clear();
    ASSERT_EQ(save(*app), OutputOutcome::Created) << r.box->name();
    EXPECT_EQ(app->display.split_counter.text(), std::to_string(counter + 1));
    EXPECT_EQ(dialogs.shown.front().text, kFilesCreated);
    const Table t = read_table(out(std::to_string(counter)));
    ++counter;
    ASSERT_GE(t.titles.size(), 9u);
    EXPECT_EQ(t.titles[0], "Acc_x");
    EXPECT_EQ(t.titles[6], "Temp C");
    EXPECT_EQ(t.titles[7], "Pressure hbar");
    ASSERT_EQ(t.rows.size(), static_cast<std::size_t>(r.last - r.first + 1)) << r.box->name();
    const int chans[8] = {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_MAG_X, CH_MAG_Y, CH_MAG_Z, CH_TEMPERATURE, CH_PRESSURE};
    const double scales[8] = {4096, 4096, 4096, 4096, 4096, 4096, 100, 100000};
    // Half a unit of the last decimal written (6, 2 and 5 decimals), plus rounding of the reader.
    const double tol[8] = {5.01e-7, 5.01e-7, 5.01e-7, 5.01e-7, 5.01e-7, 5.01e-7, 5.01e-3, 5.01e-6};
    for (std::size_t row = 0; row < t.rows.size(); ++row)
      for (int k = 0; k < 8; ++k)
        ASSERT_NEAR(t.number(row, static_cast<std::size_t>(k)), app->store.at(chans[k], r.first + static_cast<std::int64_t>(row)) / scales[k], tol[k]);
    EXPECT_EQ(t.rows[0][8], "05/07/2024");
    // The save marker on exactly the written events.
    const auto m = app->store.channel(CH_SAVE_MARKER);
    for (std::int64_t i = 0; i < 300; ++i) ASSERT_EQ(m[static_cast<std::size_t>(i)], (i >= r.first && i <= r.last) ? 255 : 0) << i;
  }
}

// "Undersample (whole seconds)" with "Every n-th second:" thins the text file as it thins the
// .raw one: one row per n-th whole second of the range, the rest of the range left out.
TEST_F(SaveTest, UndersampledTextHoldsEveryNthWholeSecond) {
  load(*app, 100);
  for (std::int64_t i = 0; i < 100; ++i) {  // four events a second from 09:00:00
    app->store.at(CH_SECOND, i) = static_cast<std::int32_t>(i / 4);
    app->store.at(CH_MILLISECOND, i) = static_cast<std::int32_t>(i % 4 * 250);
  }
  ExportState& e = app->exporting;
  e.save_between_white_lines_cb.set_checked(false);
  e.save_split_cb.set_checked(true);
  e.save_undersample_cb.set_checked(true);
  e.option_boxes[4]->set_checked(true);  // acceleration
  struct Case {
    const char* every;
    std::vector<int> seconds;
  };
  const Case cases[] = {{"1", {}}, {"3", {0, 3, 6, 9, 12, 15, 18, 21, 24}}};
  int counter = 1;
  for (const Case& c : cases) {
    e.stepping_tb.set_text(c.every);
    app->io.save_data_button.click();
    const Table t = read_table(out(std::to_string(counter++)));
    std::vector<int> expected = c.seconds;
    if (expected.empty())
      for (int k = 0; k < 25; ++k) expected.push_back(k);
    ASSERT_EQ(t.rows.size(), expected.size()) << "every " << c.every;
    for (std::size_t r = 0; r < expected.size(); ++r)
      EXPECT_NEAR(t.number(r, 0), app->store.at(CH_ACC_X, 4 * expected[r]) / 4096.0, 5.01e-7) << "row " << r;
  }
}

// The dead-reckoned columns come last before nothing else asked for, with the export array's
// longitude, latitude and altitude in 12 digits; events the array does not reach (a track
// transferred on a shorter split) read as no position.
TEST_F(SaveTest, DeadReckonedColumnsReadTheExportArray) {
  load(*app, 10);
  ExportState& e = app->exporting;
  for (auto& b : e.option_boxes) b->set_checked(false);
  for (auto& b : e.option_boxes)
    if (b->name() == "save_dr_data" || b->name() == "save_cumulative_heading") b->set_checked(true);
  e.save_split_cb.set_checked(true);
  auto& dr = app->builders.dr.new_3d_dr_array_export;
  dr.assign(4 * 8, 0.0);
  for (int i = 0; i < 8; ++i) {
    dr[static_cast<std::size_t>(4 * i)] = -3.123456789012345 + i;
    dr[static_cast<std::size_t>(4 * i + 1)] = 51.5;
    dr[static_cast<std::size_t>(4 * i + 2)] = 12;
    dr[static_cast<std::size_t>(4 * i + 3)] = 1;
  }
  ASSERT_EQ(save(*app), OutputOutcome::Created);
  const Table t = read_table(out("1"));
  EXPECT_EQ(t.titles, (std::vector<std::string>{"Cumulative heading", "DR Long", "DR Lat", "DR Alt"}));
  ASSERT_EQ(t.rows.size(), 10u);
  EXPECT_EQ(t.rows[0][1], "-3.12345678901");
  EXPECT_EQ(t.rows[7][1], "3.87654321099");
  EXPECT_EQ(t.rows[7][2], "51.5");
  EXPECT_EQ(t.rows[7][3], "12");
  EXPECT_EQ((std::vector<std::string>{t.rows[9][1], t.rows[9][2], t.rows[9][3]}),
            (std::vector<std::string>{"999", "999", "0"}));
}

// The column list named FFT and bit-layer columns the export had no box for: each column holds
// its channel, and "Bitwise k" bit k - 1 of the layers, titled with its label box.
TEST_F(SaveTest, FftAndBitwiseColumnsEqualTheirChannels) {
  load(*app, 10);
  ExportState& e = app->exporting;
  for (auto& b : e.option_boxes)
    b->set_checked(b->name() == "save_fft_cleaned" || b->name() == "save_fft_sweep" ||
                   b->name() == "save_fft_zero_crossings" || b->name() == "save_fft_zero_crossings_manual" ||
                   b->name() == "save_bitwise");
  e.save_split_cb.set_checked(true);
  auto* label = app->controls.find_as<platform::TextBox>("combined_analogue_label2_tb");
  ASSERT_NE(label, nullptr);
  label->set_text("diving");
  for (std::int64_t i = 0; i < 10; ++i) app->store.at(CH_BITWISE, i) = static_cast<std::int32_t>(0x8000 | (i << 1));
  ASSERT_EQ(save(*app), OutputOutcome::Created);
  const Table t = read_table(out("1"));
  ASSERT_EQ(t.titles.size(), 20u);
  EXPECT_EQ((std::vector<std::string>(t.titles.begin(), t.titles.begin() + 4)),
            (std::vector<std::string>{"FFT cleaned", "FFT sweep", "FFT zero crossings", "FFT zero crossings manual"}));
  EXPECT_EQ(t.titles[4], "Bitwise 1 Layer 1");
  EXPECT_EQ(t.titles[5], "Bitwise 2 diving");
  EXPECT_EQ(t.titles[19], "Bitwise 16 Layer 16");
  const int chans[4] = {CH_FFT_CLEANED, CH_FFT_SWEEP, CH_FFT_ZERO_CROSSINGS, CH_ZERO_CROSSINGS_MANUAL};
  const double scales[4] = {1, 100, 1, 1};
  for (std::size_t row = 0; row < 10; ++row) {
    const auto i = static_cast<std::int64_t>(row);
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_NEAR(t.number(row, k), app->store.at(chans[k], i) / scales[k], 5.01e-3) << t.titles[k];
    for (int b = 0; b < 16; ++b)
      EXPECT_EQ(t.rows[row][4 + static_cast<std::size_t>(b)], std::to_string((app->store.at(CH_BITWISE, i) >> b) & 1)) << b;
  }
}

TEST_F(SaveTest, NonBookmarkedDataLeavesFlaggedEventsOut) {
  load(*app, 50);
  app->exporting.save_split_cb.set_checked(true);
  app->exporting.export_non_bm_data = true;
  app->exporting.bookmark_mark_bookmarked_data.assign(50, 0);
  std::fill_n(app->exporting.bookmark_mark_bookmarked_data.begin() + 10, 30, 1);
  ASSERT_EQ(save(*app), OutputOutcome::Created);
  EXPECT_EQ(read_table(out("1")).rows.size(), 20u);
  EXPECT_EQ(app->store.at(CH_SAVE_MARKER, 9), 255);
  EXPECT_EQ(app->store.at(CH_SAVE_MARKER, 10), 0);
  EXPECT_EQ(app->store.at(CH_SAVE_MARKER, 40), 255);
}

// The status line kept "File(s) created" from an earlier save after a declined overwrite: it now
// names the file kept, and after a save the file saved. "No" kept the counter on the kept file, so
// every later save asked again: it moves past the outputs there, and the status line says so.
TEST_F(SaveTest, DecliningTheOverwriteWritesNothingAndNumbersTheNextOutputPastIt) {
  load(*app, 20);
  const fs::path p = out("1");
  { std::ofstream(p) << "keep me"; }
  dialogs.yes_no_answers.push_back(false);
  EXPECT_EQ(save(*app), OutputOutcome::Declined);
  ASSERT_FALSE(dialogs.status_lines.empty());
  EXPECT_EQ(dialogs.status_lines.back(), kNotReplaced + p.string() + "; the next output is numbered 2");
  EXPECT_EQ(test::read_file(p), "keep me");
  EXPECT_EQ(app->display.split_counter.text(), "2");
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0], kOverwriteQuestion + p.string());
  EXPECT_FALSE(dialogs.was_shown(kFilesCreated));
  EXPECT_EQ(app->store.at(CH_SAVE_MARKER, 0), 0);

  // The next save writes the next number, unasked; the counter typed back and "Yes" replaces.
  EXPECT_EQ(save(*app), OutputOutcome::Created);
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.status_lines.back(), kFileSaved + out("2").string());
  app->display.split_counter.set_text("1");
  dialogs.yes_no_answers.push_back(true);
  EXPECT_EQ(save(*app), OutputOutcome::Created);
  EXPECT_NE(test::read_file(p), "keep me");
  EXPECT_EQ(app->display.split_counter.text(), "2");
  EXPECT_EQ(dialogs.status_lines.back(), kFileSaved + p.string());
}

TEST_F(SaveTest, ScreenshotIsTraceImageOneAsATiffNamedByTheOutputRule) {
  EXPECT_FALSE(save_screenshot(*app));  // no trace image yet: nothing written
  EXPECT_EQ(app->display.split_counter.text(), "1");

  app->mainloop.images = std::make_shared<TraceImages>();
  cv::Mat& image = app->mainloop.images->ptr;
  image.create(30, 40, CV_8UC3);
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x) image.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 6, y * 8, (x + y) % 256);
  ASSERT_TRUE(save_screenshot(*app));
  const fs::path p = dir.path() / "seal_screenshot_1.tif";
  const cv::Mat back = cv::imread(p.string(), cv::IMREAD_UNCHANGED);
  ASSERT_EQ(back.size(), image.size());
  EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0.0);
  EXPECT_EQ(app->display.split_counter.text(), "2");
  EXPECT_TRUE(dialogs.was_shown(kFilesCreated));
}

TEST_F(SaveTest, FailedWriteIsReportedAndLeavesTheGoodFile) {
  load(*app, 20);
  // A folder that does not exist, and a loaded file's folder that does not exist either: nothing
  // can be created.
  app->io.textBox3.set_text((dir.path() / "missing").string());
  app->io.textBox2.set_text((dir.path() / "missing" / "card.txt").string());
  EXPECT_EQ(save(*app), OutputOutcome::Failed);
  // The failure dialog said "Disk full?" whatever the cause; it is now titled by the cause.
  EXPECT_TRUE(dialogs.was_shown("File creation error: No such file or directory"))
      << testing::PrintToString(dialogs.messages());
  EXPECT_FALSE(dialogs.was_shown(kFilesCreated));
  EXPECT_EQ(app->display.split_counter.text(), "1");
  EXPECT_EQ(app->store.at(CH_SAVE_MARKER, 0), 0);

  // A writer that fails half-way: the old file stays whole and no temporary file is left.
  const fs::path p = dir.path() / "good.txt";
  { std::ofstream(p) << "good"; }
  dialogs.yes_no_answers.push_back(true);
  EXPECT_EQ(write_output_to(*app, p, kOverwriteQuestion, [](OutputFile& f) {
              f.write("half");
              return false;
            }),
            OutputOutcome::Failed);
  EXPECT_EQ(test::read_file(p), "good");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Exports landed in the home folder as "_data_1.txt", and each session's counter started again
// at 1 and offered to overwrite the last session's outputs.
TEST_F(SaveTest, OutputsAreNamedAfterTheLoadedFileNextToItAndTheCounterSkipsEarlierOnes) {
  load(*app, 20);
  fs::create_directories(dir.path() / "cards");
  app->io.textBox2.set_text((dir.path() / "cards" / "penguin.txt").string());
  app->display.split_counter.set_text("2");
  // Outputs of earlier sessions, of any kind; files of other names do not count.
  for (const char* name : {"penguin_data_2.txt", "penguin_data_3.raw", "penguin_screenshot_5.tif", "penguin.txt",
                           "seal_data_4.txt"})
    std::ofstream(dir.path() / "cards" / name) << "x";
  struct Case {
    std::string folder_box;
    fs::path folder;
  };
  for (const Case& c : {Case{"Directory", dir.path() / "cards"}, Case{(dir.path() / "gone").string(), dir.path() / "cards"},
                        Case{dir.path().string(), dir.path()}}) {
    app->io.textBox3.set_text(c.folder_box);
    EXPECT_EQ(output_folder(*app), c.folder) << c.folder_box;
  }
  app->io.textBox3.set_text("Directory");
  name_outputs_after_load(*app);
  EXPECT_EQ(app->display.split_filename.text(), "penguin");
  EXPECT_EQ(app->display.split_counter.text(), "6") << "past the highest, not into the gap at 4";
  dialogs.clear();
  ASSERT_EQ(save(*app), OutputOutcome::Created);
  EXPECT_TRUE(fs::exists(dir.path() / "cards" / "penguin_data_6.txt"));
  EXPECT_TRUE(dialogs.was_shown(kFileSaved + (dir.path() / "cards" / "penguin_data_6.txt").string()));
  EXPECT_EQ(counter_past_outputs(dir.path() / "cards", "penguin", 1), 7);
  EXPECT_EQ(counter_past_outputs(dir.path() / "cards", "penguin", 9), 9);
  EXPECT_EQ(counter_past_outputs(dir.path() / "missing", "penguin", 7), 7);
}

// Names with a leading tag before the split's name (the 3-D exports, the dead-reckoned track, the
// configuration, the grid files) were not counted: a new session offered to overwrite them.
TEST_F(SaveTest, TheCounterPassesOutputsWithALeadingTagBeforeTheSplitsName) {
  struct Case {
    const char* name;
    std::int64_t next;  // the counter after it, from 1
  };
  const Case cases[] = {
      {"3d_plot_data_penguin_data_14.csv", 15}, {"3d_hist_penguin_data_3.csv", 4},
      {"dead_reckoned_penguin_data_8.kml", 9},  {"dead_reckoning_bearing_range_correction_data_penguin_data_5.csv", 6},
      {"controls_config_penguin_11.con", 12},   {"2D_hist_plot_data_penguin_data_2.csv", 3},
      {"penguin_rose_plot_4.csv", 5},           {"node_to_node_pattern_penguin_data_6.csv", 7},
      {"3d_hist_seal_data_30.csv", 1},          // another split's
      {"kingpenguin_data_30.csv", 1},           // another split whose name ends in this one's
      {"3d_hist_penguin.csv", 1},               // no counter
      {"3d_hist_penguin7.csv", 1},              // no tag before the counter
  };
  for (const Case& c : cases) {
    test::TempDir folder;
    std::ofstream(folder.path() / c.name) << "x";
    EXPECT_EQ(counter_past_outputs(folder.path(), "penguin", 1), c.next) << c.name;
  }
}

// A killed export left `<name>.tmp<pid>` files of hundreds of megabytes that nothing removed.
TEST_F(SaveTest, StaleTemporaryFilesOfDeadWritersGoLiveOnesStay) {
  const fs::path target = dir.path() / "seal_data_1.txt";
  const std::string live = std::to_string(::getppid());      // a process that runs
  const std::string dead = std::to_string(std::numeric_limits<int>::max() - 7);  // no such process
  for (const std::string& suffix : {live, dead, std::string("x")})
    std::ofstream(target.string() + ".tmp" + suffix) << "half";
  std::ofstream(dir.path() / ("other.txt.tmp" + dead)) << "half";
  remove_stale_temp_files(target);
  EXPECT_TRUE(fs::exists(target.string() + ".tmp" + live));
  EXPECT_FALSE(fs::exists(target.string() + ".tmp" + dead));
  EXPECT_TRUE(fs::exists(target.string() + ".tmpx"));
  EXPECT_TRUE(fs::exists(dir.path() / ("other.txt.tmp" + dead)));
}

TEST_F(SaveTest, BinarySavesLoadBackIntoAnotherSession) {
  load(*app, 200);
  app->analysis.magxoff = 100;
  ExportState& e = app->exporting;
  e.save_between_white_lines_cb.set_checked(false);
  e.save_split_cb.set_checked(true);
  e.output_raw_cb.set_checked(true);
  app->io.textBox2.set_text("/tags/seal_3.txt");
  ASSERT_EQ(save(*app), OutputOutcome::Created);

  platform::ScriptedDialogs d2;
  auto other = make_app(d2);
  other->io.textBox2.set_text(out("1", ".raw").string());
  other->io.raw = true;
  ASSERT_TRUE(analyse_raw_header(*other));
  EXPECT_EQ(other->io.textBox4.text(), "200");
  load(*other, 200, 99);
  ASSERT_TRUE(load_raw_data_into_array(*other));
  for (std::int64_t i = 0; i < 200; ++i) {
    ASSERT_EQ(other->store.at(CH_ACC_Y, i), app->store.at(CH_ACC_Y, i));
    ASSERT_EQ(other->store.at(CH_MAG_X, i), app->store.at(CH_MAG_X, i) - 100);
    ASSERT_EQ(other->store.at(CH_MAG_RAW_X, i), app->store.at(CH_MAG_X, i) - 100);
    ASSERT_EQ(other->store.at(CH_YEAR, i), 2024);
  }
  EXPECT_EQ(other->io.raw_files.raw_type, 5);
  ASSERT_EQ(other->io.raw_files.merged_raw_file_filename_strings.size(), 1u);
  EXPECT_EQ(other->io.raw_files.merged_raw_file_filename_strings[0], "seal_3.txt");

  // A damaged file is refused and what is loaded stays as it was.
  const fs::path bad = dir.path() / "bad.raw";
  { std::ofstream(bad, std::ios::binary) << "RV" << std::string("\x10\x00\x00\x00\x50\x00\x00\x00", 8); }
  other->io.textBox2.set_text(bad.string());
  const std::int32_t before = other->store.at(CH_ACC_X, 5);
  EXPECT_FALSE(load_raw_data_into_array(*other));
  EXPECT_EQ(other->store.at(CH_ACC_X, 5), before);
  ASSERT_FALSE(d2.messages().empty());
  EXPECT_EQ(d2.messages().back().rfind(kRawRefusedPrefix, 0), 0u);
}

TEST_F(SaveTest, BookmarksGoOutAsOneFileAndOneByOne) {
  load(*app, 100);
  ASSERT_TRUE(append_bookmark(*app, 10, 19, 2, "limit"));
  ASSERT_TRUE(append_bookmark(*app, 50, 59, 5, "limit"));
  app->bookmarks.bm_categ[2]->set_text("hunt");
  ASSERT_EQ(export_all_bookmarks_as_raw(*app), OutputOutcome::Created);

  platform::ScriptedDialogs d2;
  auto other = make_app(d2);
  other->io.textBox2.set_text((dir.path() / "seal_bookmarks_1.raw").string());
  other->io.raw = true;
  ASSERT_TRUE(analyse_raw_header(*other));
  EXPECT_EQ(other->io.textBox4.text(), "20");
  load(*other, 20);
  ASSERT_TRUE(load_raw_data_into_array(*other));
  ASSERT_EQ(other->bookmarks.store.items.size(), 2u);
  EXPECT_EQ(other->bookmarks.store.items[1].start, 10);
  EXPECT_EQ(other->bookmarks.store.items[1].stop, 19);
  EXPECT_EQ(other->bookmarks.store.items[1].category, 5);
  EXPECT_EQ(other->bookmarks.bm_categ[2]->text(), "hunt");
  EXPECT_EQ(other->store.at(CH_ACC_X, 10), app->store.at(CH_ACC_X, 50));

  app->bookmarks.bookmark_export_start.set_text("1");
  app->bookmarks.bookmark_export_stop.set_text("2");
  EXPECT_EQ(export_all_bookmarks_all_splits_function(*app), 2);
  EXPECT_EQ(read_table(dir.path() / "seal_bookmark_2_3.txt").rows.size(), 10u);
  EXPECT_EQ(export_all_bookmarks_all_splits_function(*app), 0);  // each goes out once
}

// A bookmark export that failed part-way left its rows marked as saved in the trace.
TEST_F(SaveTest, FailedBookmarkExportLeavesItsRowsUnsaved) {
  load(*app, 100);
  ASSERT_TRUE(append_bookmark(*app, 10, 19, 2, "limit"));
  app->bookmarks.bookmark_export_start.set_text("1");
  app->bookmarks.bookmark_export_stop.set_text("1");
  // The rows are written, then the file cannot take the target's place (a folder holds it).
  const fs::path target = output_path(*app, {"_bookmark_1_", ".txt"});
  fs::create_directories(target / "x");
  dialogs.yes_no_answers.push_back(true);
  EXPECT_EQ(export_all_bookmarks_all_splits_function(*app), 0);
  const auto messages = dialogs.messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.starts_with(kFileCreationErrorStart); }));
  for (int i = 10; i <= 19; ++i) EXPECT_EQ(app->store.at(CH_SAVE_MARKER, i), 0) << i;
}

// "Load configuration" opens where "Save configuration" wrote: the output folder, which is the
// data file's own folder while the "Output folder" box names no folder.
TEST_F(SaveTest, ConfigurationLoadOpensWhereTheSaveWrote) {
  const fs::path card = dir.path() / "card";
  fs::create_directories(card);
  std::ofstream(card / "seal.txt") << "card\n";
  app->io.textBox2.set_text((card / "seal.txt").string());
  struct Case {
    std::string output_box;
    fs::path written_in;
  };
  const Case cases[] = {{"Directory", card}, {dir.path().string(), dir.path()}};
  int counter = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output_box);
    app->io.textBox3.set_text(c.output_box);
    app->exporting.save_config_button.click();
    ASSERT_TRUE(fs::exists(c.written_in / ("controls_config_seal_" + std::to_string(counter++) + ".con")));
    dialogs.clear();
    dialogs.file_answers = {std::nullopt};  // the user looks, then cancels
    app->exporting.load_config_button.click();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "Load configuration");
    EXPECT_EQ(fs::path(dialogs.shown.back().request.initial_folder), c.written_in);
  }
}

TEST_F(SaveTest, ConfigurationRestoresControlsAndRunsAfterLoadCallsOnce) {
  app->display.diff_amp.set_text("3");
  app->bookmarks.bm_categ[0]->set_text("rest");
  app->exporting.output_raw_cb.set_checked(true);
  app->display.data_resolution_averaging.set_value(42);
  app->op_trace.debug_capture_fn.set_checked(true);
  ASSERT_EQ(save_config_file_function(*app), OutputOutcome::Created);
  const fs::path file = dir.path() / "controls_config_seal_1.con";
  ASSERT_TRUE(fs::exists(file));

  app->display.diff_amp.set_text("1");
  app->bookmarks.bm_categ[0]->set_text("x");
  app->exporting.output_raw_cb.set_checked(false);
  app->display.data_resolution_averaging.set_value(10);
  dialogs.clear();
  ASSERT_TRUE(load_config_file_function_actual(*app, file));
  EXPECT_EQ(app->display.diff_amp.text(), "3");
  EXPECT_EQ(app->bookmarks.bm_categ[0]->text(), "rest");
  EXPECT_TRUE(app->exporting.output_raw_cb.checked());
  EXPECT_EQ(app->display.data_resolution_averaging.value(), 42);
  EXPECT_TRUE(dialogs.messages().empty());
  const auto& lines = app->op_trace.captured();
  auto count = [&](const std::string& name) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.size() >= name.size() && l.compare(l.size() - name.size(), name.size(), name) == 0;
    });
  };
  EXPECT_EQ(count("set_diff_amp_value"), 1);
  EXPECT_EQ(count("update_bookmark_categories_list_function"), 1);
  EXPECT_EQ(app->bookmarks.bookmark_category_combo.items()[0], "rest");

  // A cut file restores what it holds and says so.
  std::string text = test::read_file(file);
  text.resize(text.size() / 2);
  text += "\nbroken line\n";
  { std::ofstream(file, std::ios::binary) << text; }
  dialogs.clear();
  ASSERT_TRUE(load_config_file_function_actual(*app, file));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("partly restored"), std::string::npos);
  EXPECT_NE(dialogs.messages()[0].find("(damaged)"), std::string::npos) << "the message names the line";
}

}  // namespace
}  // namespace trevant
