// The main loop driven pass by pass on a generated card, with headless image windows and
// scripted dialogs.
#include "mainloop/main_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_files_state.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "export/export_state.h"
#include "input/input_ops.h"
#include "input/input_state.h"
#include "input/sector_decoders.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "app/render_state.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"
#include "traces/overlay/white_lines.h"

namespace trevant {
namespace {

using test::CardImageBuilder;
using test::CardLayoutKind;

class MainLoopTest : public testing::Test {
 protected:
  MainLoopTest() { make_app(); }

  // A fresh application object with its loop and windows.
  void make_app() {
    loop.reset();
    app.reset();
    windows = FakeImageWindows{};
    app = test::make_test_app(dialogs, dir.path() / "config");
    MainLoopHost host;
    host.hide_tray_icon = [this] { ++tray_hidden; };
    host.quit = [this] { ++quits; };
    loop = std::make_unique<MainLoop>(*app, windows, host);
  }

  // An SWL card of `sectors` sectors (54 events each) at 40 Hz from 10:00:00, chosen with the
  // "TXT" button and analysed.
  std::int64_t choose_card(int sectors) {
    CardImageBuilder card(CardLayoutKind::SWx);
    card.structure_code("SWL").uniform_clock(10, 0, 0, 40).data(sectors).stale_sectors(1);
    const auto path = dir.file("card.txt");
    card.write(path);
    dialogs.file_answers.push_back(path.string());
    app->io.select_file_by_type_button_txt.click();
    return card.events();
  }

  // Chooses a card of `sectors` data sectors whose values change from event to event (none of
  // them 0), and decodes every data sector of it in one run into `ref`. Returns the card's events.
  std::int64_t choose_varying_card(int sectors, int stale, DataStore& ref) {
    CardImageBuilder card(CardLayoutKind::SWx);
    card.structure_code("SWL")
        .uniform_clock(10, 0, 0, 40)
        .samples([](std::int64_t i) {
          test::SampleValues v;
          v.acc = {static_cast<std::int16_t>(1 + i % 1000), static_cast<std::int16_t>(-1 - i % 777),
                   static_cast<std::int16_t>(5 + 3 * (i % 300))};
          v.mag = {static_cast<std::int16_t>(1 + i % 500), 7, static_cast<std::int16_t>(-1 - i % 200)};
          return v;
        })
        .data(sectors)
        .stale_sectors(stale);
    const auto path = dir.file("values.txt");
    card.write(path);
    dialogs.file_answers.push_back(path.string());
    app->io.select_file_by_type_button_txt.click();
    const std::int64_t events = card.events();
    ref.target_events = events;
    ref.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * events));
    DecodeState state;
    state.scale_acc_to_use = 1;  // `scale_column_acc_tb` holds 1
    const auto bytes = card.bytes();
    EXPECT_EQ(decode_structure_sectors(selected_decoder(*app), bytes.data() + 1024, sectors, app->io, state, ref),
              sectors);
    return events;
  }

  // "Load data" with the events per split given; the interpolation question answered No.
  void load(const std::string& events_per_split) {
    app->io.eventsperfile.set_text(events_per_split);
    dialogs.yes_no_answers.push_back(false);
    app->io.convertnow.click();
    loop->run_pass();
  }

  void answer_interpolation(bool yes) { dialogs.yes_no_answers.push_back(yes); }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
  int tray_hidden = 0, quits = 0;
};

TEST_F(MainLoopTest, LoadDataLoadsTheFirstSplitWithItsTimeChannels) {
  const std::int64_t events = choose_card(20);  // 1,080 events: 27 s at 40 Hz
  ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"File analysed"});
  load("1000000");  // larger than the file: one split holds it all
  const DataStore& st = app->store;
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Polling);
  EXPECT_EQ(app->io.eventsperfile.text(), std::to_string(events));
  ASSERT_EQ(st.target_events, events);
  EXPECT_EQ(st.graph_data.size(), static_cast<std::size_t>(kNumberOfChannels * events));
  for (const std::int64_t i : {std::int64_t{0}, std::int64_t{39}, std::int64_t{40}, events - 1}) {
    EXPECT_EQ(st.at(CH_HOUR, i), 10) << i;
    EXPECT_EQ(st.at(CH_MINUTE, i), 0) << i;
    EXPECT_EQ(st.at(CH_SECOND, i), i / 40) << i;
    EXPECT_EQ(st.at(CH_TIME_OF_DAY, i), 36000 + i / 40) << i;
  }
  EXPECT_EQ(app->io.split_loaded_tb.text(), "1");
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(app->mainloop.event_25_percent, events / 4);
  EXPECT_EQ(app->mainloop.event_75_percent, 3 * (events / 4));
  EXPECT_EQ(app->overlay.values_slider.maximum(), events - 1);
  EXPECT_EQ(app->overlay.values2_slider.maximum(), events - 1);
  // The interpolation question of an SWL card.
  EXPECT_EQ(dialogs.questions().back(), kInterpolateQuestionText);

  // The next pass redraws and shows the three windows.
  loop->run_pass();
  for (const char* w : {"drawing", "drawing2", "overlay"}) {
    ASSERT_NE(windows.window(w), nullptr) << w;
    EXPECT_EQ(windows.window(w)->shows, 1) << w;
  }
  EXPECT_EQ(windows.window("drawing")->shown_width, 1000);
  EXPECT_EQ(windows.window("drawing")->shown_height, 600);
  EXPECT_EQ(windows.last_wait_delay_ms, 10);
}

// resolution.ini's trace image and 3-D view sizes were read but unused: the size boxes start from
// them, and the trace images take them; a box that does not parse still falls back to 1000 x 600.
TEST_F(MainLoopTest, TheSizeBoxesStartFromResolutionIniAndTheTraceImagesTakeThem) {
  std::filesystem::create_directories(dir.path() / "config");
  std::ofstream(dir.path() / "config" / "resolution.ini")
      << "image_width=1200\nimage_height=640\nopengl_3d_width=900\nopengl_3d_height=400\n";
  make_app();
  EXPECT_EQ(app->mainloop.width_textbox.text(), "1200");
  EXPECT_EQ(app->mainloop.height_textbox.text(), "640");
  EXPECT_EQ(app->render.opengl_3d_width.text(), "900");
  EXPECT_EQ(app->render.opengl_3d_height.text(), "400");
  choose_card(20);
  load("1000000");
  loop->run_pass();
  ASSERT_NE(windows.window("drawing"), nullptr);
  EXPECT_EQ(windows.window("drawing")->shown_width, 1200);
  EXPECT_EQ(windows.window("drawing")->shown_height, 640);

  app->mainloop.width_textbox.set_text("wide");
  app->io.convertnow.click();
  answer_interpolation(false);
  loop->run_pass();
  loop->run_pass();
  EXPECT_EQ(app->mainloop.image_width, 1000);
}

// The split as the loop decodes it equals the same sectors decoded in one run over the whole
// card, for a first split, a half split and a last split that would run past the end of the data
// (it holds only the events left).
TEST_F(MainLoopTest, EachSplitHoldsItsSectorsDecodedByTheSelectedDecoder) {
  const int n = CardImageBuilder::samples_per_sector(CardLayoutKind::SWx);
  // The reference: every data sector of the card decoded in one run.
  DataStore ref;
  const std::int64_t events = choose_varying_card(25, 2, ref);  // 1,350

  load("540");  // 5 pairs of sectors; 1,350 events make splits 1 to 5
  ASSERT_EQ(app->store.initial_events_per_file, 540);
  for (const std::int64_t split : {1, 2, 5}) {
    if (split != 1) {
      app->io.selecting_data_split_value = split;
      app->mainloop.load_new_data = true;
      answer_interpolation(false);
      loop->run_pass();
      loop->run_pass();
    }
    ASSERT_EQ(app->mainloop.split_loaded_tb_value, split);
    const std::int64_t start = split_start_event(split, 540);
    const std::int64_t held = std::min<std::int64_t>(540, events - start);
    ASSERT_EQ(app->store.target_events, held) << "split " << split;
    for (const int c : {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_MAG_X, CH_MAG_Z, CH_ACC_RAW_X}) {
      for (std::int64_t i = 0; i < held; ++i)
        ASSERT_EQ(app->store.at(c, i), ref.at(c, start + i)) << "split " << split << " channel " << c << " event " << i;
    }
    // The magnetometer's undo copy is made after the load.
    EXPECT_EQ(app->store.at(CH_MAG_UNDO_X, 100), app->store.at(CH_MAG_X, 100));
  }
  EXPECT_EQ(n, 54);
  // Splits of whole sectors start and end on sector boundaries: no sector is cut.
  EXPECT_EQ(loop->decode_state().events_dropped, 0);
}

TEST_F(MainLoopTest, ALargeSplitLoadsOverSeveralPassesAndLeavingStopsIt) {
  const std::int64_t sectors = MainLoop::kDecodeSectorsPerPass + 904;  // 5,000 sectors
  choose_card(static_cast<int>(sectors));
  load("1000000");
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Loading);  // the first pass decoded part of it
  EXPECT_EQ(app->mainloop.progressBar1.value(), 0);
  loop->run_pass();
  ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
  EXPECT_EQ(app->mainloop.progressBar1.value(), 100);
  EXPECT_EQ(app->store.at(CH_SECOND, sectors * 54 - 1), ((sectors * 54 - 1) / 40) % 60);

  // Leaving while a split loads ends the load and the program.
  app->io.next_portion.set_enabled(true);
  app->io.split_loaded_tb.set_text("1");
  app->io.split_set_button.click();  // the file's interpolation answer holds: no question
  loop->run_pass();  // the request
  loop->run_pass();  // part of the load
  ASSERT_EQ(app->mainloop.phase, LoopPhase::Loading);
  dialogs.yes_no_answers.push_back(true);
  EXPECT_TRUE(loop->request_exit());
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Ended);
  EXPECT_FALSE(loop->run_pass());
  EXPECT_EQ(quits, 1);
}

// A running multi-session keeps its files open across loads; leaving the program closes them,
// and the rows saved before are in them.
TEST_F(MainLoopTest, LeavingClosesTheFilesOfARunningMultisession) {
  choose_card(4);
  load("1000000");
  loop->run_pass();
  app->io.textBox3.set_text(dir.path().string());
  BookmarkFilesState& f = app->bookmarks.files;
  dialogs.yes_no_answers.push_back(false);  // keep the notices
  f.bookmark_initialise_multisession_button.click();
  ASSERT_TRUE(f.bookmark_multisession_activated);
  ASSERT_TRUE(append_bookmark(*app, 10, 19, 0, kBookmarkCountLimitMessage));
  app->bookmarks.bookmark_export_start.set_text("1");
  app->bookmarks.bookmark_export_stop.set_text("1");
  f.bookmark_multisession_save_button.click();
  const std::filesystem::path header = f.bm_multi_header_path;
  ASSERT_TRUE(std::filesystem::exists(header));

  dialogs.yes_no_answers.push_back(true);
  EXPECT_TRUE(loop->request_exit());
  EXPECT_EQ(f.bm_multi_header_file, nullptr);
  EXPECT_EQ(f.bm_multi_master_file, nullptr);
  std::ifstream in(header);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) ++lines;
  EXPECT_EQ(lines, 2);  // the titles and the saved bookmark
}

// The rows of a text file, the title line left out.
std::vector<std::string> rows_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

// Cells of a tab-separated row without the given columns.
std::string without_columns(const std::string& row, std::initializer_list<std::size_t> drop) {
  std::string out, cell;
  std::size_t k = 0, at = 0;
  while (at <= row.size()) {
    const std::size_t tab = std::min(row.find('\t', at), row.size());
    if (std::find(drop.begin(), drop.end(), k) == drop.end()) out += row.substr(at, tab - at) + "\t";
    at = tab + 1;
    ++k;
  }
  return out;
}

// A multi-session save on a file of several splits wrote only the loaded split's bookmarks ("load
// their split to save them"): it now loads every split holding a bookmark of the range in turn,
// and the files hold what a whole-card session writes.
TEST_F(MainLoopTest, AMultisessionSaveOverSeveralSplitsWritesEveryBookmarkOnce) {
  struct Session {
    std::vector<std::string> header, master;
  };
  // Bookmarks in splits 1, 3 and 5 of 972 events, and one across the end of split 1 (split 2's).
  const std::pair<std::int64_t, std::int64_t> marks[] = {{100, 199}, {940, 1010}, {1100, 1299}, {2100, 2150}};
  const auto session = [&](const char* events_per_split, int passes) {
    DataStore ref;
    choose_varying_card(50, 1, ref);
    load(events_per_split);
    loop->run_pass();
    app->io.textBox3.set_text(dir.path().string());
    BookmarkFilesState& f = app->bookmarks.files;
    dialogs.yes_no_answers.push_back(true);  // hide the notices
    f.bookmark_initialise_multisession_button.click();
    EXPECT_TRUE(f.bookmark_multisession_activated);
    for (const auto& [a, b] : marks) EXPECT_TRUE(append_bookmark(*app, a, b, 0, kBookmarkCountLimitMessage));
    dialogs.clear();
    f.bookmark_multisession_save_button.click();
    for (int i = 0; i < passes && (app->mainloop.load_and_save_all_data || app->mainloop.load_new_data); ++i) {
      answer_interpolation(false);
      loop->run_pass();
    }
    EXPECT_FALSE(app->mainloop.load_and_save_all_data);
    EXPECT_TRUE(f.bookmark_multisession_save_button.enabled());
    const std::filesystem::path header = f.bm_multi_header_path, master = f.bm_multi_master_path;
    f.bookmark_initialise_multisession_button.click();  // stop: the files close
    return Session{rows_of(header), rows_of(master)};
  };
  const Session whole = session("1000000", 0);
  ASSERT_EQ(whole.header.size(), 4u);
  make_app();
  const Session splits = session("1000", 40);
  EXPECT_TRUE(dialogs.was_shown("Multi-session save: 4 bookmark(s) of 4 split(s) written to " +
                                app->bookmarks.files.bm_multi_header_path));
  ASSERT_EQ(splits.header.size(), 4u);
  const char* const home[] = {"1", "2", "3", "5"};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(splits.header[k].substr(0, splits.header[k].find('\t')), home[k]) << "split no.";
    // The split number and the event in the split differ; every other cell is the whole card's.
    EXPECT_EQ(without_columns(splits.header[k], {0, 9}), without_columns(whole.header[k], {0, 9})) << k;
  }
  EXPECT_EQ(splits.master, whole.master);
  EXPECT_EQ(splits.master.size(), 100u + 71u + 200u + 51u);
}

// "Export in range + category" on a file of several splits started at the loaded split and went on
// two splits at a time, and wrote only bookmarks homed in the split loaded: those of an earlier
// split or of the other parity were left out in silence. Every bookmark of the range in the
// category now goes out, with its own events, whichever split the export starts from.
TEST_F(MainLoopTest, ACategoryExportOverThreeSplitsWritesEveryBookmarkOfTheCategory) {
  struct Mark {
    std::int64_t start, stop;
    int category;
  };
  // Splits of 972 events over 1,512: split 1 is events 0-971, 2 is 486-1457, 3 is 972-1511.
  // Category 2 homed in splits 1, 2 (across the end of split 1) and 3; category 5 in 1 and 3.
  const Mark marks[] = {{100, 199, 2}, {300, 350, 5}, {940, 1010, 2}, {960, 990, 2}, {1100, 1299, 2}, {1200, 1250, 5}};
  for (const std::int64_t from_split : {1, 2}) {
    SCOPED_TRACE("from split " + std::to_string(from_split));
    make_app();
    DataStore ref;
    choose_varying_card(28, 1, ref);
    load("1000");
    loop->run_pass();
    ASSERT_EQ(loop->last_split(), 3);
    if (from_split == 2) {
      app->io.next_portion.click();  // "Next split"
      for (int i = 0; i < 5 && app->mainloop.split_loaded_tb_value != 2; ++i) {
        answer_interpolation(false);
        loop->run_pass();
      }
      ASSERT_EQ(app->mainloop.split_loaded_tb_value, 2);
    }
    const std::filesystem::path out = dir.path() / ("from_" + std::to_string(from_split));
    std::filesystem::create_directories(out);
    app->io.textBox3.set_text(out.string());
    for (const Mark& m : marks) ASSERT_TRUE(append_bookmark(*app, m.start, m.stop, m.category, kBookmarkCountLimitMessage));
    BookmarkState& bm = app->bookmarks;
    ASSERT_EQ(bm.bookmark_index(), 6);
    bm.bookmark_export_start.set_text("1");
    bm.bookmark_export_stop.set_text("6");
    bm.bookmark_category_combo.set_selected_index(2);
    dialogs.clear();
    bm.files.bookmark_export_category.click();  // "Export in range + category"
    for (int i = 0; i < 40 && (app->mainloop.load_and_save_all_data || app->mainloop.load_new_data); ++i) {
      answer_interpolation(false);
      loop->run_pass();
    }
    EXPECT_FALSE(app->mainloop.load_and_save_all_data);
    EXPECT_FALSE(app->exporting.bookmark_export_in_range_and_category);
    EXPECT_TRUE(dialogs.was_shown("Export in range + category: 4 bookmark file(s) of 3 split(s) written in " +
                                  out.string()))
        << ::testing::PrintToString(dialogs.messages());

    // One file a bookmark of category 2, named by its position; each row is its own event.
    std::map<std::size_t, std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(out)) {
      const std::string name = f.path().filename().string();
      const std::size_t at = name.find("_bookmark_");
      ASSERT_NE(at, std::string::npos) << name;
      files[std::stoul(name.substr(at + 10))] = f.path();
    }
    ASSERT_EQ(files.size(), 4u);
    for (std::size_t k = 0; k < bm.store.items.size(); ++k) {
      const Bookmark& b = bm.store.items[k];
      SCOPED_TRACE("bookmark " + std::to_string(k + 1));
      if (b.category != 2) {
        EXPECT_EQ(files.count(k + 1), 0u);
        continue;
      }
      ASSERT_EQ(files.count(k + 1), 1u);
      std::vector<std::string> rows;
      for (const std::string& r : rows_of(files[k + 1]))
        if (r.rfind('#', 0) != 0) rows.push_back(r);
      ASSERT_EQ(rows.size(), static_cast<std::size_t>(b.stop - b.start + 1));
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const double acc_x = std::stod(rows[r].substr(0, rows[r].find('\t')));
        // Half a unit of the sixth decimal written.
        ASSERT_NEAR(acc_x, ref.at(CH_ACC_X, b.start + static_cast<std::int64_t>(r)) / 4096.0, 5.01e-7) << r;
      }
    }
  }
}

TEST_F(MainLoopTest, AnIdlePassRedrawsNothing) {
  choose_card(4);
  load("1000000");
  loop->run_pass();
  ASSERT_EQ(windows.window("drawing")->shows, 1);
  for (int i = 0; i < 50; ++i) loop->run_pass();
  EXPECT_EQ(windows.window("drawing")->shows, 1);
  EXPECT_EQ(app->mainloop.passes, 51);
  // A request of another subsystem is acted on once.
  app->mainloop.redraw_screen = 1;
  loop->run_pass();
  loop->run_pass();
  EXPECT_EQ(windows.window("drawing")->shows, 2);
  EXPECT_EQ(app->mainloop.redraw_screen, 0);
}

// The 3,000 ms redraw timer drew every trace again although nothing had changed (most of an idle
// program's processor time): it now shows the same images again and draws only after a change.
TEST_F(MainLoopTest, TheRedrawTimerDrawsOnlyAfterSomethingTheTracesReadHasChanged) {
  choose_card(4);
  load("1000000");
  loop->run_pass();
  ASSERT_EQ(windows.window("drawing")->shows, 1);
  const cv::Mat first = app->mainloop.images->ptr.clone();
  auto tick = [&] {
    loop->ran_steps.clear();
    loop->record_steps = true;
    loop->request_redraw();
    EXPECT_TRUE(loop->wants_passes());
    loop->run_pass();
    loop->record_steps = false;
    return std::count(loop->ran_steps.begin(), loop->ran_steps.end(), "clear_trace_image");
  };
  EXPECT_EQ(tick(), 0);
  EXPECT_EQ(windows.window("drawing")->shows, 2);
  EXPECT_EQ(cv::norm(first, app->mainloop.images->ptr, cv::NORM_INF), 0);
  EXPECT_FALSE(loop->wants_passes());

  // Each of these changes without a redraw request of its own: the next tick draws, once.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a channel written", [&] { app->store.channel(CH_ACC_X)[5] += 4096; }},
      {"a control changed", [&] { app->io.eventsperfile.set_text("999"); }},
      {"the view moved", [&] { app->mainloop.Right_extreme_value -= 1; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    app->mainloop.redraw_screen = 0;  // only the timer asks
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(tick(), 0);
  }
  // A request of another subsystem still draws whatever the timer found.
  app->mainloop.request_redraw();
  EXPECT_EQ(tick(), 1);
}

// A save of the bookmarks is noted on the trace image at the next redraw, once it has written its
// files; a save the user declines leaves the image alone.
TEST_F(MainLoopTest, SavedBookmarksAreNotedOnTheTraceImageAtTheNextRedraw) {
  choose_card(4);
  dialogs.file_answers.push_back(dir.path().string());  // the outputs go to the test's folder
  app->io.set_working_directory_button.click();
  ASSERT_EQ(app->io.textBox3.text(), dir.path().string());
  load("1000000");
  loop->run_pass();
  windows.send_mouse("drawing", ImageMouseEvent{2, 300, 200, 26, 0});  // Ctrl + Shift + right
  loop->run_pass();
  ASSERT_EQ(app->bookmarks.bookmark_index(), 1);
  app->overlay.trace_notice.clear();
  app->bookmarks.files.save_bms.click();
  loop->run_pass();
  EXPECT_EQ(app->overlay.trace_notice, "Bookmarks saved");
  EXPECT_FALSE(app->bookmarks.saving_bookmarks_notification);

  app->overlay.trace_notice.clear();
  app->display.split_counter.set_text("1");  // the first save's number again
  dialogs.yes_no_answers.push_back(false);   // overwrite its files? No
  app->bookmarks.files.save_bms.click();
  loop->run_pass();
  EXPECT_EQ(app->overlay.trace_notice, "");
}

TEST_F(MainLoopTest, ImageSizesComeFromTheirBoxesOrTheDefaults) {
  struct Case {
    const char* width;
    const char* height;
    int w, h;
  };
  for (const Case c : {Case{"800", "500", 800, 500}, Case{"abc", "12.5", 1000, 600}, Case{"0", "-4", 1000, 600},
                       Case{"", "700", 1000, 700}}) {
    make_app();
    FakeImageWindows& w = windows;
    app->mainloop.width_textbox.set_text(c.width);
    app->mainloop.height_textbox.set_text(c.height);
    choose_card(4);
    load("1000000");
    EXPECT_EQ(app->mainloop.image_width, c.w) << c.width;
    EXPECT_EQ(app->mainloop.image_height, c.h) << c.height;
    EXPECT_EQ(w.rect("drawing").width, c.w);
    EXPECT_EQ(w.rect("drawing2").height, c.h);
    EXPECT_EQ(app->mainloop.images->ptr.cols, c.w);
    // Bands of the trace image.
    EXPECT_EQ(app->mainloop.bookmark_start, 61);
    EXPECT_EQ(app->mainloop.bookmark_stop, 161);
    EXPECT_EQ(app->mainloop.marked_events_start, c.h / 2 + 30 + c.h / 4);
    EXPECT_EQ(app->mainloop.marked_events_stop, c.h / 2 - 30 + c.h / 4);
    EXPECT_EQ(app->mainloop.bc_events_start, c.h / 3 - 10);
    EXPECT_EQ(app->mainloop.bc_events_stop, c.h / 3 + 10);
  }
}

TEST_F(MainLoopTest, EveryLoadDataReadsTheImageSizesAgainAndDropsMovesAskedBeforeIt) {
  choose_card(4);
  app->io.split_set_button.click();  // before any load: nothing to move
  load("1000000");
  loop->run_pass();
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Polling);
  app->mainloop.width_textbox.set_text("640");
  load("1000000");
  EXPECT_EQ(app->mainloop.image_width, 640);
  EXPECT_EQ(windows.rect("drawing").width, 640);
}

TEST_F(MainLoopTest, AResizedTraceWindowGivesTheImagesItsSize) {
  choose_card(4);
  load("1000000");
  loop->run_pass();
  windows.user_resize("drawing", 1200, 700);
  loop->run_pass();
  EXPECT_EQ(app->mainloop.image_width, 1200);
  EXPECT_EQ(app->mainloop.image_height, 700);
  EXPECT_EQ(app->mainloop.bookmark_start, 100);
  EXPECT_EQ(app->mainloop.bookmark_stop, 300);
  EXPECT_EQ(windows.window("drawing")->shown_width, 1200);
  EXPECT_EQ(windows.window("drawing")->shows, 2);
}

TEST_F(MainLoopTest, MouseHandlersOnlyStoreCodes) {
  choose_card(4);
  load("1000000");
  loop->run_pass();
  windows.send_mouse("drawing", ImageMouseEvent{0, 120, 45, 9, 0});  // Ctrl + left
  EXPECT_EQ(app->mainloop.mouse.mouse_click, 1);
  EXPECT_EQ(app->mainloop.mouse.mouse_x, 120);
  EXPECT_EQ(app->mainloop.mouse.mouse_y, 45);
  windows.send_mouse("overlay", ImageMouseEvent{0, 7, 8, 41, 0});  // Ctrl + Alt + left
  EXPECT_EQ(app->mainloop.mouse.mouse_click, 102);
  EXPECT_EQ(windows.window("drawing")->shows, 1);  // nothing was drawn
}

TEST_F(MainLoopTest, ThePostLoadPipelineRunsInItsOrder) {
  const std::vector<std::string> expected = {
      "clear_and_regenerate_channel78_with_sorted_bookmarks", "fill_bookmarker_channel_with_markers",
      "fill_bookmark_lines", "do_geomag_offsets", "copy_mag_to_mag_undo", "ellipsoid_correction_other_splits",
      "full_magnetometry_offsets", "opengl_mag_find_method_combo", "acc_scale_factors", "set_acc_offsets",
      "rotate_by_stored_rotations", "pressure_subtract", "calculate_mean_pressure", "resync",
      "pressure_geomagnetism_median_filter", "smooth_pressure", "create_smooth_mag_speed_channel",
      "angular_velocity_stepping_slider", "recalc_vedba_split_by_day", "differential_channels",
      "calculate_pam_actual", "acc_smoothing_level_adjusted", "recalc_vedba", "smooth_acc_for_compass_heading",
      "calculate_magnetic_heading", "rotate_correct_whole", "orientation_scene_apply_button_actual",
      "set_start_date", "set_rugby_gps_timing", "sync_gps_data", "create_gps_3d_array_data", "tracking_instances_whole_split",
      "rebuild_sweep", "full_mag_release_other_file", "create_marked_events_new_vis", "transfer_graph_data_to_double",
      "calculate_min_max_pressure", "opengl_pressure_range_calculate", "find_low_angle_acc",
      "opengl_gsphere_histograms", "calculate_opengl_ball_colour_array", "slide_click_function",
      "create_2d_colourscheme_array", "reset_slider_bars", "turning_points", "sound_check_range",
      "resize_3d_window", "tdo_reload_done"};
  std::vector<std::string> names;
  for (const auto& s : app->mainloop.post_load_pipeline) names.push_back(s.name);
  EXPECT_EQ(names, expected);

  // Every step runs in that order once its subsystem plugs in (steps already plugged keep their
  // action and their condition); the split box holds the 0-based index meanwhile.
  std::vector<std::string> ran;
  std::vector<std::string> split_box;
  std::vector<std::string> unconditional;
  for (auto& s : app->mainloop.post_load_pipeline) {
    if (!s.when) unconditional.push_back(s.name);
    s.run = [&ran, &split_box, before = s.run, name = s.name](App& a) {
      ran.push_back(name);
      split_box.push_back(a.io.split_loaded_tb.text());
      if (before) before(a);
    };
  }
  choose_card(40);  // 2,160 events
  load("540");
  ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
  std::size_t at = 0;
  for (const auto& name : ran) {
    while (at < expected.size() && expected[at] != name) ++at;
    ASSERT_LT(at, expected.size()) << name << " ran out of order";
  }
  for (const auto& name : unconditional)
    EXPECT_NE(std::find(ran.begin(), ran.end(), name), ran.end()) << name;
  for (const auto& b : split_box) EXPECT_EQ(b, "0");
  EXPECT_EQ(app->io.split_loaded_tb.text(), "1");
}

TEST_F(MainLoopTest, TheLoadSequenceAndTheRedrawRunInTheirOrder) {
  std::vector<std::string> names;
  for (const auto& s : app->mainloop.load_sequence) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"create_3d_2d_smoothing_channels", "colourmap_generate_main_array",
                                             "clear_battery_and_light_channels", "decode_split",
                                             "interpolate_slow_channels",
                                             "transfer_day_counter_and_create_accumulated_seconds",
                                             "clear_save_and_bookmark_markers", "divide_acc_by_scale",
                                             "mini_pressure_first_events", "sd_card_resets_message",
                                             "made_up_time_base", "sas_day_calendar", "load_vicon_data",
                                             "generate_brain_on_load"}));
  names.clear();
  for (const auto& s : app->mainloop.redraw_sequence) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "update_slider_bar_checkboxes", "do_fft", "calculate_vedba_sum", "clear_trace_image",
                       "display_averaging_data", "display_raw_data", "display_undersampled_data",
                       "draw_top_and_bottom_time_bars", "display_full_acc", "draw_sas_columns", "draw_the_white_lines",
                       "update_text_value_boxes_with_slider_and_time_position", "display_overlay",
                       "draw_gps_plate", "rebuild_white_line_instances", "call_3d_render_routine"}));

  // With every redraw step plugged, a redraw runs them in that order.
  std::vector<std::string> ran;
  for (auto& s : app->mainloop.redraw_sequence) {
    auto before = s.run;
    s.run = [&ran, before, name = s.name](App& a) {
      ran.push_back(name);
      if (before) before(a);
    };
  }
  choose_card(4);
  load("1000000");
  loop->run_pass();
  // The range sums and the instances on the white lines run only on a redraw after a white line
  // moved.
  names.erase(std::find(names.begin(), names.end(), "calculate_vedba_sum"));
  names.erase(std::find(names.begin(), names.end(), "rebuild_white_line_instances"));
  EXPECT_EQ(ran, names);
}

// The question is asked at the first load of a file; every later load of the file (the next
// split, "Load data" again) takes the same answer without asking.
TEST_F(MainLoopTest, TheInterpolationAnswerOfTheFirstLoadHoldsForEveryLoadOfTheFile) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    make_app();
    dialogs.clear();
    int interpolated = 0;
    find_step(app->mainloop.load_sequence, "interpolate_slow_channels")->run = [&](App&) { ++interpolated; };
    choose_card(4);
    for (int load = 0; load < 3; ++load) {
      app->io.convertnow.click();
      if (load == 0) answer_interpolation(yes);
      loop->run_pass();
      EXPECT_EQ(app->mainloop.interpolate_incoming_data, yes) << "load " << load;
    }
    EXPECT_EQ(interpolated, yes ? 3 : 0);
    const std::vector<std::string> q = dialogs.questions();
    EXPECT_EQ(std::count(q.begin(), q.end(), std::string(kInterpolateQuestionText)), 1);
    EXPECT_EQ(dialogs.unanswered, 0);
  }
}

// The demo card holds one split at the first load. "Next split" did nothing without a word, and
// after a smaller "Events per split" and "Adjust" it still did nothing: the last split was counted
// from the loaded split's length, not from the splitting the next load uses.
TEST_F(MainLoopTest, NextSplitAndGoCountTheSplitsOfTheSplittingTheNextLoadUses) {
  ASSERT_EQ(choose_card(50), 2700);
  load("1000000");  // one split holds the file
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(loop->last_split(), 1);
  auto answer_and_pass = [&] {
    answer_interpolation(false);
    loop->run_pass();
    loop->run_pass();
  };
  dialogs.clear();
  app->io.next_portion.click();
  loop->run_pass();
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Polling);
  EXPECT_TRUE(dialogs.was_shown("Split 1 is the last split of the file (splits 1 to 1)."));

  // 1,000 events a split (rounded to 972 by the load) make 3 splits and 2 half splits: 1 to 5.
  app->io.eventsperfile.set_text("1000");
  app->io.recalculate.click();
  EXPECT_EQ(app->io.xfiles.text(), "3");
  EXPECT_EQ(loop->last_split(), 5);
  app->io.next_portion.click();
  answer_and_pass();
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 2);
  EXPECT_EQ(app->store.target_events, 972);

  // "Go!" past the last split says so and loads the last one.
  dialogs.clear();
  app->io.split_loaded_tb.set_text("7");
  app->io.split_set_button.click();
  answer_and_pass();
  EXPECT_TRUE(dialogs.was_shown("There is no split 7: the file has splits 1 to 5; split 5 is loaded."));
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 5);
  dialogs.clear();
  app->io.next_portion.click();
  loop->run_pass();
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 5);
  EXPECT_TRUE(dialogs.was_shown("Split 5 is the last split of the file (splits 1 to 5)."));
}

// Splits overlap by half, so the last split of almost every file would run past its end: it read
// as many events as the others, the ones past the end drawn as zeros and counted in the statistics,
// and the overlay gave the split's range past the file's last event.
TEST_F(MainLoopTest, TheLastSplitHoldsOnlyTheEventsLeftInTheFile) {
  // The reference: the whole card decoded in one run.
  DataStore ref;
  const std::int64_t events = choose_varying_card(50, 1, ref);
  ASSERT_EQ(events, 2700);

  // "Events per split" 1000 and "Adjust": 3 splits; the load rounds the box to whole pairs of
  // sectors, 972 events a split: splits 1 to 5.
  app->io.eventsperfile.set_text("1000");
  app->io.recalculate.click();
  ASSERT_EQ(app->io.xfiles.text(), "3");
  answer_interpolation(false);
  app->io.convertnow.click();
  loop->run_pass();
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 1);
  ASSERT_EQ(app->io.eventsperfile.text(), "972");
  ASSERT_EQ(app->store.target_events, 972);

  const auto go = [&](const char* typed) {
    app->io.split_loaded_tb.set_text(typed);
    app->io.split_set_button.click();
    answer_interpolation(false);
    loop->run_pass();
    loop->run_pass();
    loop->run_pass();  // the redraw
  };
  const auto overlay_has = [&](const std::string& row) {
    const std::vector<std::string> rows = values_overlay_rows(*app);
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  };
  struct Case {
    const char* typed;
    std::int64_t split, start, held;
  };
  // Split 9 does not exist: the last, split 5, holds events 1944 to 2699; split 4 is whole.
  for (const Case& c : {Case{"9", 5, 1944, 756}, Case{"4", 4, 1458, 972}}) {
    SCOPED_TRACE(c.typed);
    dialogs.clear();
    go(c.typed);
    ASSERT_EQ(app->mainloop.split_loaded_tb_value, c.split);
    EXPECT_EQ(dialogs.was_shown("There is no split 9: the file has splits 1 to 5; split 5 is loaded."), c.split == 5);
    const DataStore& st = app->store;
    ASSERT_EQ(st.target_events, c.held);
    EXPECT_EQ(st.events_per_file, 972);
    EXPECT_EQ(st.graph_data.size(), static_cast<std::size_t>(kNumberOfChannels * c.held));
    for (const int ch : {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_ACC_RAW_X, CH_MAG_X, CH_MAG_Z})
      for (std::int64_t i = 0; i < c.held; ++i)
        ASSERT_EQ(st.at(ch, i), ref.at(ch, c.start + i)) << "channel " << ch << " event " << i;
    for (std::int64_t i = 0; i < c.held; ++i) ASSERT_EQ(st.at(CH_TIME_OF_DAY, i), 36000 + (c.start + i) / 40) << i;
    // The view and the overlay show the split's real range.
    EXPECT_EQ(app->mainloop.Right_extreme_value, c.held - 1);
    EXPECT_EQ(app->overlay.values2_slider.maximum(), c.held - 1);
    EXPECT_TRUE(overlay_has("Split in file: " + std::to_string(c.start + 1) + " to " + std::to_string(c.start + c.held)));
    EXPECT_TRUE(overlay_has("View: 1 to " + std::to_string(c.held) + "  (" + std::to_string(c.held) + " events)"));
  }
  // The last event of split 5 is the card's last sample.
  app->io.next_portion.click();
  answer_interpolation(false);
  loop->run_pass();
  loop->run_pass();
  ASSERT_EQ(app->mainloop.split_loaded_tb_value, 5);
  EXPECT_EQ(app->store.at(CH_ACC_X, 755), ref.at(CH_ACC_X, events - 1));
  EXPECT_EQ(app->store.at(CH_MAG_Z, 755), ref.at(CH_MAG_Z, events - 1));
  EXPECT_NE(app->store.at(CH_ACC_X, 755), 0);
  dialogs.clear();
  app->io.next_portion.click();
  loop->run_pass();
  EXPECT_TRUE(dialogs.was_shown("Split 5 is the last split of the file (splits 1 to 5)."));
}

TEST_F(MainLoopTest, MovesToTheNextPreviousAndTypedSplitAndReloads) {
  const std::int64_t events = choose_card(50);  // 2,700 events
  ASSERT_EQ(events, 2700);
  load("1000");  // rounded down to whole pairs of sectors: 972 events
  ASSERT_EQ(app->io.eventsperfile.text(), "972");
  ASSERT_EQ(app->store.initial_events_per_file, 972);
  // 2,700 events make 3 splits of 972 and the half splits between them: 1 to 5.
  EXPECT_EQ(loop->last_split(), 5);

  auto first_second = [&] { return app->store.at(CH_TIME_OF_DAY, 0) - 36000; };
  auto answer_and_pass = [&] {
    answer_interpolation(false);
    loop->run_pass();  // the request ends the pass
    loop->run_pass();  // the load
  };
  EXPECT_EQ(first_second(), 0);

  // "Load data" brought the image windows in front of the main window; a move between splits
  // leaves them as the user stacked them.
  EXPECT_EQ(windows.raise_all_calls, 1);
  app->io.next_portion.click();  // split 2 starts half a split later
  answer_and_pass();
  EXPECT_EQ(windows.raise_all_calls, 1);
  EXPECT_EQ(app->io.split_loaded_tb.text(), "2");
  EXPECT_EQ(first_second(), 486 / 40);

  app->io.next_portion.click();
  answer_and_pass();
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 3);
  EXPECT_EQ(first_second(), 972 / 40);

  app->io.prev_split_button.click();
  answer_and_pass();
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 2);

  // A typed split, held to the splits of the file.
  struct Typed {
    const char* text;
    std::int64_t split;
  };
  for (const Typed t : {Typed{"5", 5}, Typed{"9", 5}, Typed{"0", 1}, Typed{"3", 3}}) {
    app->io.split_loaded_tb.set_text(t.text);
    app->io.split_set_button.click();
    answer_and_pass();
    EXPECT_EQ(app->mainloop.split_loaded_tb_value, t.split) << t.text;
    EXPECT_EQ(app->io.split_loaded_tb.text(), std::to_string(t.split)) << t.text;
  }
  // Text that is no number loads nothing and shows the loaded split again.
  app->io.split_loaded_tb.set_text("three");
  app->io.split_set_button.click();
  loop->run_pass();
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Polling);
  EXPECT_EQ(app->io.split_loaded_tb.text(), "3");

  // Moving on from the last split, or back from the first, does nothing.
  app->io.split_loaded_tb.set_text("5");
  app->io.split_set_button.click();
  answer_and_pass();
  app->io.next_portion.click();
  loop->run_pass();
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Polling);

  // A reload of the given split, as the split selection and the accelerometer scale ask.
  const std::size_t before = app->store.graph_data.size();
  app->io.selecting_data_split_value = 4;
  app->mainloop.load_new_data = true;
  answer_and_pass();
  EXPECT_EQ(app->mainloop.split_loaded_tb_value, 4);
  EXPECT_FALSE(app->mainloop.load_new_data);
  // Every load frees and reallocates the arrays at the size of the split it holds: split 5 holds
  // the 756 events left from its start.
  EXPECT_EQ(before, static_cast<std::size_t>(kNumberOfChannels * 756));
  EXPECT_EQ(app->store.graph_data.size(), static_cast<std::size_t>(kNumberOfChannels * 972));
  EXPECT_EQ(dialogs.unanswered, 0);
}

TEST_F(MainLoopTest, LeavingAsksFirstAndClosesStreamsTrayAndWindows) {
  choose_card(4);
  load("1000000");
  loop->run_pass();
  int closed = 0;
  app->mainloop.close_output_streams.push_back([&] { ++closed; });

  dialogs.yes_no_answers.push_back(false);
  EXPECT_FALSE(loop->request_exit());
  EXPECT_FALSE(app->exit_app);
  EXPECT_TRUE(loop->run_pass());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(windows.exists("drawing"));

  dialogs.yes_no_answers.push_back(true);
  EXPECT_TRUE(loop->request_exit());
  EXPECT_TRUE(app->exit_app);
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Ended);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(tray_hidden, 1);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(windows.exists("drawing"));
  EXPECT_FALSE(loop->run_pass());
  const auto q = dialogs.questions();
  ASSERT_EQ(q.size(), 3u);  // the interpolation question, then the closing question twice
  EXPECT_EQ(q[1], "Are you sure that you would like to close the program?");
  EXPECT_EQ(dialogs.shown.back().caption, "Are you sure that you would like to close the program?");
}

TEST_F(MainLoopTest, ExitAppSetDuringAPassEndsTheLoopAtItsEnd) {
  choose_card(4);
  load("1000000");
  find_step(app->mainloop.per_pass_checks, "check_for_mouse_clicks")->run = [](App& a) { a.exit_app = true; };
  EXPECT_FALSE(loop->run_pass());
  EXPECT_EQ(quits, 1);
}

TEST_F(MainLoopTest, RequestsByFlagRunOnceAndTheExportLoopWalksTheSplits) {
  std::vector<std::string> ran;
  for (auto& s : app->mainloop.requests) s.run = [&ran, name = s.name](App& a) {
    ran.push_back(name + " " + std::to_string(a.mainloop.split_loaded_tb_value));
  };
  choose_card(50);  // 2,700 events
  load("1000");     // splits of 972 events: 1 to 5
  app->mainloop.gps_graph_clicked = true;
  app->mainloop.export_all_bookmarks_as_raw_val = true;
  loop->run_pass();
  loop->run_pass();
  EXPECT_EQ(ran, (std::vector<std::string>{"graph_gps 1", "export_all_bookmarks_as_raw 1"}));
  EXPECT_FALSE(app->mainloop.gps_graph_clicked);

  ran.clear();
  app->mainloop.load_and_save_all_data = true;
  app->mainloop.export_all_bookmarks_all_splits = true;
  for (int i = 0; i < 20 && app->mainloop.load_and_save_all_data; ++i) {
    if (app->mainloop.phase == LoopPhase::Loading) answer_interpolation(false);
    loop->run_pass();
  }
  // The splits that do not overlap: 1, 3 and 5.
  EXPECT_EQ(ran, (std::vector<std::string>{"export_all_bookmarks_all_splits_function 1",
                                           "export_all_bookmarks_all_splits_function 3",
                                           "export_all_bookmarks_all_splits_function 5"}));
  EXPECT_FALSE(app->mainloop.export_all_bookmarks_all_splits);
  EXPECT_EQ(dialogs.unanswered, 0);
}

TEST_F(MainLoopTest, ALaterLoopOnTheSameApplicationObjectWorksOnItsOwnWindows) {
  loop.reset();
  FakeImageWindows other;
  MainLoop second(*app, other);
  choose_card(4);
  app->io.eventsperfile.set_text("1000000");
  answer_interpolation(false);
  app->io.convertnow.click();
  second.run_pass();
  EXPECT_EQ(app->mainloop.phase, LoopPhase::Polling);
  EXPECT_TRUE(other.exists("drawing"));
  EXPECT_FALSE(windows.exists("drawing"));
}

TEST_F(MainLoopTest, AFileWithoutEventsIsNotLoaded) {
  app->io.textBox4.set_text("0");
  app->io.convertnow.click();
  loop->run_pass();
  EXPECT_EQ(app->mainloop.phase, LoopPhase::NotStarted);
  EXPECT_EQ(app->store.target_events, 0);
  EXPECT_TRUE(app->store.graph_data.empty());
}

}  // namespace
}  // namespace trevant
