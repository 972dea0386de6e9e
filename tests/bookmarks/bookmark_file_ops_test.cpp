// The bookmark file operations and store operations on a headless application object with a
// small split loaded by hand and scripted dialogs: wiring, questions and the faults mended.
#include "export/bookmark_file_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/differential_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "export/multisession.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "export/save_ops.h"
#include "input/input_state.h"
#include "input/raw_reader.h"
#include "app/mainloop_state.h"
#include "platform/replacing_file.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "traces/display/install.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

class BookmarkFileOpsTest : public testing::Test {
 protected:
  // Builds the app with its configuration under the temporary folder and connects the bookmark
  // file handlers, which every button click below relies on. textBox3 becomes the output folder,
  // and every file the tests expect is looked for there. split_filename "tag" and split_counter
  // "1" together give names such as tag_bookmarks_1.bmk.
  BookmarkFileOpsTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    connect_bookmark_file_handlers(*app);
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("tag");
    app->display.split_counter.set_text("1");
  }

  // One split of `total` events holding the whole file, 10 events per second from 10:00:00.
  void load(std::int64_t total = 200) {
    DataStore& st = app->store;
    st.initial_events_per_file = total;
    st.events_per_file = total;
    st.total_events = total;
    st.max_number_of_events = total;
    LoadSizes sizes;
    sizes.target_events = total;
    sizes.events_per_file = total;
    sizes.total_events = total;
    sizes.max_number_of_events = total;
    st.target_events = 0;
    ASSERT_TRUE(allocate_memory_to_arrays(app->arrays, sizes, dialogs, app->console));
    // Event e falls e / 10 seconds after 10:00:00. For example, e = 605 gives 605 / 10 = 60
    // seconds, which is minute 60 / 60 = 1 and second 60 % 60 = 0, so 10:01:00.
    const auto time_of = [](std::int64_t e) {
      TableTime t;
      t.day = 1, t.month = 3, t.year = 2024, t.hour = 10;
      t.minute = static_cast<std::int32_t>(e / 10 / 60), t.second = static_cast<std::int32_t>(e / 10 % 60);
      return t;
    };
    ASSERT_TRUE(make_day_counter_info(st, total, time_of, app->arrays, dialogs, app->console));
    st.target_events = total;
    // Marks split 1 as both loaded and selected, the state the bookmark file operations read.
    app->mainloop.split_loaded_tb_value = 1;
    app->io.selecting_data_split_value = 1;
  }

  // Appends bookmark [a, b] in category c through the store's own append, and fails the test if
  // the count limit refuses it.
  void add(std::int64_t a, std::int64_t b, int c = 0) {
    ASSERT_TRUE(append_bookmark(*app, a, b, c, kBookmarkCountLimitMessage));
  }
  // Returns (start, stop) pairs in store order, so a whole store can be compared in one
  // expectation.
  std::vector<std::pair<std::int32_t, std::int32_t>> spans() {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const Bookmark& b : app->bookmarks.store.items) out.emplace_back(b.start, b.stop);
    return out;
  }

  // app is declared last, so it is constructed after dir and dialogs and destroyed before them.
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

// Checks a save and reload round trip: positions, categories, category names and colour boxes come
// back from the file, while the data-file box is left unchanged.
TEST_F(BookmarkFileOpsTest, SavedBookmarksLoadBackAndTheDataPathIsLeftAlone) {
  load();
  BookmarkState& bm = app->bookmarks;
  bm.bookmark_combo_x.set_text("255");
  bm.bookmark_combo_y.set_text("128");
  bm.bookmark_combo_z.set_text("0");
  add(10, 20, 2);
  add(30, 40, 5);
  // Category 2 is named before the save and renamed after it, so reading back "Dig" shows the name
  // came from the file.
  bm.bm_categ[2]->set_text("Dig");
  save_bookmarks(*app);
  const auto bmk = dir.path() / "tag_bookmarks_1.bmk";
  ASSERT_TRUE(std::filesystem::exists(bmk));
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "tag_bookmarks_1.txt"));
  // A save advances the split counter, so the next file written gets suffix _2.
  EXPECT_EQ(app->display.split_counter.text(), "2");

  app->io.textBox2.set_text("data.bin");
  bm.bm_categ[2]->set_text("renamed");
  // The single scripted Yes answers the loader's question about clearing the current bookmarks
  // before the file's bookmarks replace them.
  dialogs.yes_no_answers = {true};  // delete all bookmarks?
  dialogs.file_answers = {bmk.string()};
  load_bookmarks(*app);
  EXPECT_EQ(spans(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{10, 20}, {30, 40}}));
  EXPECT_EQ(bm.store.items[1].category, 5);
  EXPECT_EQ(bm.bm_categ[2]->text(), "Dig");
  // The loader reads textBox2 as the data file of every split.
  EXPECT_EQ(app->io.textBox2.text(), "data.bin");
  // Colours shown as 0 to 1 were read back as 0 to 255 by the colour setter.
  EXPECT_EQ(bm.bookmark_combo_x.text(), "255");
  EXPECT_EQ(bm.bookmark_combo_y.text(), "128");
  EXPECT_EQ(bm.number_of_bookmarks_tb.text(), "2");
}

// Each load button of the page opens where its save button wrote (the output folder), not in the
// folder of the data file.
TEST_F(BookmarkFileOpsTest, EachLoadOpensWhereItsSaveWrote) {
  // The data file is placed in a separate "card" folder, so a load dialog that opened beside the
  // data file would show that folder instead of the output folder.
  load(20);
  const auto card = dir.path() / "card";
  std::filesystem::create_directories(card);
  std::ofstream(card / "tag.txt") << "card\n";
  app->io.textBox2.set_text((card / "tag.txt").string());
  add(2, 8);
  // Gives event 3 a marked value and a bitwise word, so the .gme and .gbw exports have something
  // to write.
  app->store.marked_events_global[3] = 2;
  app->store.global_bitwise_matrix[3] = 0x0001;
  copy_marked_events_in(*app);
  BookmarkFilesState& f = app->bookmarks.files;
  struct Case {
    platform::Button* save;
    platform::Button* load;
    const char* written;
    const char* title;
  };
  // The expected names carry counters 1, 2 and 3 because each save in the loop advances
  // split_counter.
  const Case cases[] = {
      {&f.save_bms, &f.load_bms, "tag_bookmarks_1.bmk", "Load bookmarks"},
      {&f.Export_global_marked_events_button, &f.Load_global_marked_events_button, "tag_global_marked_events_2.gme",
       "Load global marked events"},
      {&f.export_global_bitwise_matrix_button, &f.load_global_bitwise_matrix_button, "tag_global_bitwise_events_3.gbw",
       "Load global bitwise matrix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Clearing the dialog record for each case keeps the search below from finding a dialog left
    // over from an earlier button.
    dialogs.clear();
    c.save->click();
    ASSERT_TRUE(std::filesystem::exists(dir.path() / c.written));
    dialogs.file_answers = {std::nullopt};  // the user looks, then cancels
    c.load->click();
    // Finds the open-file dialog carrying this button's title, then checks that it started in the
    // output folder set by the fixture.
    const auto asked = std::find_if(dialogs.shown.begin(), dialogs.shown.end(), [&](const auto& d) {
      return d.kind == platform::ScriptedDialogs::Kind::OpenFile && d.text == c.title;
    });
    ASSERT_NE(asked, dialogs.shown.end());
    EXPECT_EQ(std::filesystem::path(asked->request.initial_folder), dir.path());
  }
}

// Answering No to clearing the store still replaced it with the file's bookmarks.
TEST_F(BookmarkFileOpsTest, NoToClearingCancelsTheLoad) {
  // The bookmark at 50–60 is added after the save. When No is answered, load_bmk_file returns
  // false and that bookmark is still in the store.
  load();
  add(10, 20);
  save_bookmarks(*app);
  add(50, 60);
  dialogs.yes_no_answers = {false};
  ASSERT_FALSE(load_bmk_file(*app, dir.path() / "tag_bookmarks_1.bmk"));
  EXPECT_EQ(spans(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{10, 20}, {50, 60}}));
}

// A few bytes that do not form a whole file are refused. The existing bookmark stays, no scripted
// answer is left unused, and a message is shown.
TEST_F(BookmarkFileOpsTest, DamagedFileIsRefusedAndTheStoreKept) {
  load();
  add(10, 20);
  const auto bad = dir.path() / "bad.bmk";
  std::ofstream(bad, std::ios::binary) << "\x05\x00\x00\x00\x10";
  EXPECT_FALSE(load_bmk_file(*app, bad));
  EXPECT_EQ(spans().size(), 1u);
  EXPECT_EQ(dialogs.unanswered, 0);
  EXPECT_FALSE(dialogs.messages().empty());
}

// The .bmk and its .txt were written one after the other with a question each: a failure of
// the .bmk left a new .txt beside an old .bmk, and the dialog did not say why.
TEST_F(BookmarkFileOpsTest, TheBmkAndItsTextAreAskedOnceAndChangeTogether) {
  load();
  add(10, 20);
  const auto bmk = dir.path() / "tag_bookmarks_1.bmk", txt = dir.path() / "tag_bookmarks_1.txt";
  std::ofstream(bmk) << "old bmk";
  std::ofstream(txt) << "old txt";
  // Each pass injects a disk-full error into one of the two writes, chosen by `failing`. In both
  // passes exactly one overwrite question is asked, the message names the cause, both old files
  // keep their contents, and the split counter stays at 1.
  for (const int failing : {0, 1}) {
    dialogs.clear();
    dialogs.yes_no_answers = {true};
    platform::inject_write_fault(ENOSPC, failing);
    save_bookmarks(*app);
    // Clears the injected error straight away, so later writes in this test succeed.
    platform::inject_write_fault(0);
    EXPECT_EQ(dialogs.questions().size(), 1u);
    EXPECT_TRUE(dialogs.was_shown(std::string(kFileCreationError) + "\nNo space left on device")) << failing;
    EXPECT_EQ(test::read_file(bmk), "old bmk");
    EXPECT_EQ(test::read_file(txt), "old txt");
    EXPECT_EQ(app->display.split_counter.text(), "1");
  }
  dialogs.clear();
  // Answering No to the single question leaves the old text file as it was. The following Yes then
  // writes both files, and one message lists both paths.
  dialogs.yes_no_answers = {false};
  save_bookmarks(*app);
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(test::read_file(txt), "old txt");
  dialogs.yes_no_answers = {true};
  save_bookmarks(*app);
  EXPECT_TRUE(dialogs.was_shown(std::string(kBmkSavedMessage) + ":\n" + bmk.string() + "\n" + txt.string()));
  EXPECT_NE(test::read_file(bmk), "old bmk");
  EXPECT_NE(test::read_file(txt), "old txt");
}

// The multi-session files were opened over the old ones in place; a failure named no cause.
TEST_F(BookmarkFileOpsTest, AFailedMultisessionStartKeepsTheOldFilesAndNamesTheCause) {
  // The "session" name gives header and master files that already exist, so starting asks one
  // overwrite question, scripted here as Yes.
  app->display.split_filename.set_text("session");
  const auto header = dir.path() / "session_bookmark_multi_header_1.txt";
  const auto master = dir.path() / "session_bookmark_multi_master_1.txt";
  std::ofstream(header) << "old header";
  std::ofstream(master) << "old master";
  app->bookmarks.files.show_bm_multisession_notifications = false;
  dialogs.yes_no_answers = {true};
  platform::inject_write_fault(ENOSPC, 1);  // the master file fails
  app->bookmarks.files.bookmark_initialise_multisession_button.click();
  platform::inject_write_fault(0);
  // After the failure the collection stays inactive, one message carries the system's reason, and
  // both old files keep their contents.
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_FALSE(app->bookmarks.files.bookmark_multisession_activated);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_NE(dialogs.messages()[0].find("No space left on device"), std::string::npos) << dialogs.messages()[0];
  EXPECT_EQ(test::read_file(header), "old header");
  EXPECT_EQ(test::read_file(master), "old master");
}

// Every failure dialog opened with "File creation error. Disk full?" whatever its cause, and a
// multi-session start that failed said "the rows written so far are kept" when none were.
TEST_F(BookmarkFileOpsTest, AFailedMultisessionStartIsTitledByItsCauseAndSaysNoRowWasWritten) {
  struct Case {
    int error;
    std::string first_line;
  };
  // Read-only and permission errors get a first line built from strerror, while a full disk keeps
  // the "Disk full?" title.
  const Case cases[] = {
      {EROFS, "File creation error: " + std::string(std::strerror(EROFS))},
      {EACCES, "File creation error: " + std::string(std::strerror(EACCES))},
      {ENOSPC, "File creation error. Disk full?"},
  };
  app->display.split_filename.set_text("session");
  app->bookmarks.files.show_bm_multisession_notifications = false;
  // No file exists beforehand and no answer is scripted, so each start goes straight to the write
  // that the injected error fails.
  for (const Case& k : cases) {
    dialogs.clear();
    platform::inject_write_fault(k.error, 1);
    app->bookmarks.files.bookmark_initialise_multisession_button.click();
    platform::inject_write_fault(0);
    EXPECT_FALSE(app->bookmarks.files.bookmark_multisession_activated);
    ASSERT_EQ(dialogs.messages().size(), 1u) << k.first_line;
    const std::string m = dialogs.messages()[0];
    EXPECT_EQ(m.substr(0, m.find('\n')), k.first_line);
    EXPECT_NE(m.find("The multi-session collection has not started; no row was written."), std::string::npos) << m;
    EXPECT_EQ(m.find("the rows written so far are kept"), std::string::npos) << m;
  }
}

// With no bookmarks, a save shows no dialog at all and creates no .bmk file.
TEST_F(BookmarkFileOpsTest, SavingNothingWritesNothing) {
  load();
  save_bookmarks(*app);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tag_bookmarks_1.bmk"));
}

// The gap between the two bookmarks is 22 − 20 = 2, within the proximity of 2. A range of 0 to 0
// blocks the merge, while 1 to 2 lets it run and leaves one bookmark, 10–30.
TEST_F(BookmarkFileOpsTest, MergeIsGatedByTheRangeBoxes) {
  load();
  add(10, 20);
  add(22, 30);
  BookmarkState& bm = app->bookmarks;
  bm.files.bookmarks_merge_within_proximity_tb.set_text("2");
  bm.bookmark_export_start.set_text("0");
  bm.bookmark_export_stop.set_text("0");
  bm.files.bookmarks_merge_within_proximity_button.click();
  EXPECT_EQ(spans().size(), 2u);
  bm.bookmark_export_start.set_text("1");
  bm.bookmark_export_stop.set_text("2");
  bm.files.bookmarks_merge_within_proximity_button.click();
  EXPECT_EQ(spans(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{10, 30}}));
  // After the merge the stop box is lowered to 1, the new number of bookmarks.
  EXPECT_EQ(bm.bookmark_export_stop.text(), "1");
}

// A start of 3 above a stop of 2 is an empty range, so nothing is asked and all three bookmarks
// stay.
TEST_F(BookmarkFileOpsTest, RangeDeletesHoldTheLastToNAndAskNothingForAnEmptyRange) {
  load();
  add(10, 20, 0);
  add(30, 40, 1);
  add(50, 60, 0);
  BookmarkState& bm = app->bookmarks;
  bm.bookmark_export_start.set_text("3");
  bm.bookmark_export_stop.set_text("2");
  bm.files.bookmark_delete_bookmarks_in_range_button.click();
  EXPECT_TRUE(dialogs.questions().empty());
  EXPECT_EQ(spans().size(), 3u);

  // Category index 0 is shown as "A". A stop of 99 is held to the count of 3, so the question
  // reads "2 to 3". Bookmark 2 is in category 1, so only bookmark 3 is deleted.
  bm.bookmark_category_combo.set_selected_index(0);
  bm.bookmark_export_start.set_text("2");
  bm.bookmark_export_stop.set_text("99");
  dialogs.yes_no_answers = {true};
  bm.files.bookmark_delete_bookmarks_in_range_category_button.click();
  EXPECT_EQ(dialogs.questions(), (std::vector<std::string>{"Delete bookmarks 2 to 3 in category A ?"}));
  EXPECT_EQ(spans(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{10, 20}, {30, 40}}));
}

// 3000 events cover 10:00:00 to 10:04:59.9. With the slider at event 5, the periods start at the
// next whole minute, event 600, and each spans 600 events. Only three are made, and none starts at
// event 2400.
TEST_F(BookmarkFileOpsTest, AutocreationMakesOneBookmarkPerWholeMinute) {
  load(10 * 60 * 5);  // five minutes at 10 Hz
  app->overlay.values_slider_value = 5;  // 10:00:00.5
  app->bookmarks.files.bookmarks_autocreate_hours_combo.set_selected_index(0);
  app->bookmarks.files.bookmarks_autocreate_go_button.click();
  EXPECT_EQ(spans(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{600, 1199}, {1200, 1799}, {1800, 2399}}));
  EXPECT_TRUE(dialogs.was_shown("Done!"));
}

// Events get i % 10, so event 2 holds 2 and event 9 holds 9. This pattern is exported, then the
// store is cleared except for event 1, which is set to 7.
TEST_F(BookmarkFileOpsTest, GlobalMarkedEventsRoundTripWithMerge) {
  load(20);
  auto& me = app->store.marked_events_global;
  for (int i = 0; i < 20; ++i) me[static_cast<std::size_t>(i)] = i % 10;
  copy_marked_events_in(*app);
  app->bookmarks.files.Export_global_marked_events_button.click();
  const auto gme = dir.path() / "tag_global_marked_events_1.gme";
  ASSERT_TRUE(std::filesystem::exists(gme));
  me.zero();
  me[1] = 7;
  copy_marked_events_in(*app);
  dialogs.file_answers = {gme.string()};
  // Answering No fills only unmarked events, so event 1 keeps its 7 while event 2 takes 2 from the
  // file. The marked-events channel is updated too.
  dialogs.yes_no_answers = {false};  // fill only unmarked events
  app->bookmarks.files.Load_global_marked_events_button.click();
  EXPECT_EQ(me[1], 7);
  EXPECT_EQ(me[2], 2);
  EXPECT_EQ(app->store.channel(CH_MARKED_EVENTS)[9], 9);
}

// Word 0x0105 has bits above the low eight set, so the export shows the upper-layers warning. Only
// the low byte survives the round trip, and 0x05 comes back in both the matrix and the channel.
TEST_F(BookmarkFileOpsTest, BitwiseFileWarnsAboutUpperLayersAndRoundTrips) {
  load(20);
  auto& words = app->store.global_bitwise_matrix;
  words[3] = 0x0105;
  copy_marked_events_in(*app);
  auto ch = app->store.channel(CH_BITWISE);
  words.read(0, ch.first(words.size()));
  app->bookmarks.files.export_global_bitwise_matrix_button.click();
  EXPECT_TRUE(dialogs.was_shown(kGbwUpperLayersWarning));
  std::fill(ch.begin(), ch.end(), 0);
  words.zero();
  dialogs.file_answers = {(dir.path() / "tag_global_bitwise_events_1.gbw").string()};
  app->bookmarks.files.load_global_bitwise_matrix_button.click();
  EXPECT_EQ(words[3], 0x05);
  EXPECT_EQ(ch[3], 0x05);
}

// A bitwise file that is read is shown: the trace's bitwise layer and the overlay's layer rows are
// ticked with their cached values. A refused file changes nothing, the display included.
TEST_F(BookmarkFileOpsTest, LoadingABitwiseFileShowsItsLayers) {
  install_trace_display(*app);
  load(20);
  auto* graph = app->controls.find_as<platform::CheckBox>("graph_bitwise_cb");
  ASSERT_NE(graph, nullptr);
  // Writes a .gbw by hand: a four-byte little-endian event count, then one byte per event, with
  // 0x05 at event 3.
  const auto write = [&](const std::string& name, std::int32_t count) {
    const auto path = dir.path() / name;
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < 4; ++k) out.put(static_cast<char>((count >> (8 * k)) & 0xff));
    for (std::int32_t e = 0; e < count; ++e) out.put(static_cast<char>(e == 3 ? 0x05 : 0));
    return path.string();
  };
  // A count of 21 is one more than the 20 loaded events, so the file is refused and neither
  // bitwise check box changes.
  dialogs.file_answers = {write("too_long.gbw", 21)};
  app->bookmarks.files.load_global_bitwise_matrix_button.click();
  EXPECT_TRUE(dialogs.was_shown("Bitwise file larger than the current data file"));
  EXPECT_FALSE(graph->checked());
  EXPECT_FALSE(app->overlay.disp_bitwise.checked());
  // A file of exactly 20 events is accepted. The bitwise trace check box, its cached value and the
  // overlay's bitwise row are all switched on.
  dialogs.file_answers = {write("layers.gbw", 20)};
  app->bookmarks.files.load_global_bitwise_matrix_button.click();
  EXPECT_EQ(app->store.channel(CH_BITWISE)[3], 0x05);
  EXPECT_TRUE(graph->checked());
  EXPECT_EQ(app->display.val("graph_bitwise_cb"), 1);
  EXPECT_TRUE(app->overlay.disp_bitwise.checked());
  EXPECT_TRUE(app->overlay.disp_bitwise_val);
}

// Bit 2 lies inside 1 to 16, so the refusal here comes from the embedded-layer part of the rule,
// with combined_analogue_local at 4. The box is then reset to 1.
TEST_F(BookmarkFileOpsTest, ClearingAnEmbeddedLayerIsRefused) {
  load(20);
  app->bookmarks.combined_analogue_local = 4;
  app->bookmarks.files.bitwise_clear_bit_tb.set_text("2");
  app->bookmarks.files.bitwise_clear_bit_button.click();
  EXPECT_TRUE(dialogs.was_shown("Bitwise bit out of range (1 - 16) or trying to clear embedded bitwise data layers"));
  EXPECT_EQ(app->bookmarks.files.bitwise_clear_bit_tb.text(), "1");
}

// Reads a tab-separated file: its title line and rows of cells.
struct Table {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
};
// Splits each line on tabs. getline drops a final empty cell, so one is added back when a line
// ends in a tab: "a\tb\t" becomes three cells. The first line is always kept as titles, even if it
// starts with "#".
Table read_tsv(const std::filesystem::path& p) {
  Table t;
  std::ifstream in(p);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // The range statistics after a text export's rows are lines a table reader skips ("# ...").
    if (!first && line.rfind('#', 0) == 0) continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string c;
    while (std::getline(ss, c, '\t')) cells.push_back(c);
    if (!line.empty() && line.back() == '\t') cells.push_back("");
    if (first) t.titles = cells; else t.rows.push_back(cells);
    first = false;
  }
  return t;
}

// Three sessions are collected into one header and one master file. Counting each bookmark's
// events as b − a + 1 gives 10 + 5 + 100 + 1 + 3 + 50 = 169 events over 6 bookmarks.
TEST_F(BookmarkFileOpsTest, ThreeFilesBookmarkedInTurnSumToTheSameTotals) {
  app->display.split_filename.set_text("session");
  // At 10 events per second, each row's Duration(s) is expected to be its event count / 10, so the
  // durations sum to 169 / 10 = 16.9.
  app->io.freq_det_val.set_text("10");
  BookmarkFilesState& f = app->bookmarks.files;
  app->exporting.option_boxes[0]->set_checked(true);  // Counter
  dialogs.yes_no_answers = {false};  // keep the notices
  f.bookmark_initialise_multisession_button.click();
  ASSERT_TRUE(f.bookmark_multisession_activated);
  EXPECT_EQ(f.bookmark_initialise_multisession_button.text(), kMultisessionStopCaption);
  const auto header = dir.path() / "session_bookmark_multi_header_1.txt";
  const auto master = dir.path() / "session_bookmark_multi_master_1.txt";

  std::int64_t events = 0, bookmarks = 0;
  const std::vector<std::vector<std::pair<int, int>>> sessions{{{10, 19}, {40, 44}}, {{0, 99}}, {{5, 5}, {6, 8}, {150, 199}}};
  for (std::size_t s = 0; s < sessions.size(); ++s) {
    app->display.split_filename.set_text("file" + std::to_string(s + 1));
    load();
    // load() does not empty the bookmark store, so it is cleared here to keep one session's
    // bookmarks out of the next.
    app->bookmarks.store.items.clear();
    for (const auto& [a, b] : sessions[s]) {
      add(a, b);
      events += b - a + 1;
      ++bookmarks;
    }
    app->bookmarks.bookmark_export_start.set_text("1");
    app->bookmarks.bookmark_export_stop.set_text("999");  // held to N
    f.bookmark_multisession_save_button.click();
  }
  // The second click on the start button stops the collection, and its state returns to inactive.
  f.bookmark_initialise_multisession_button.click();
  EXPECT_FALSE(f.bookmark_multisession_activated);

  const Table h = read_tsv(header);
  ASSERT_EQ(h.rows.size(), static_cast<std::size_t>(bookmarks));
  // Finds a column by its title. A missing title gives titles.size() as the index.
  const auto col = [&](const std::string& title) {
    return static_cast<std::size_t>(std::find(h.titles.begin(), h.titles.end(), title) - h.titles.begin());
  };
  std::int64_t sum = 0;
  double seconds = 0;
  for (const auto& r : h.rows) {
    ASSERT_EQ(r.size(), h.titles.size());
    sum += std::stoll(r[col("Number events")]);
    seconds += std::stod(r[col("Duration(s)")]);
  }
  EXPECT_EQ(sum, events);
  EXPECT_NEAR(seconds, events / 10.0, 1e-6);
  EXPECT_EQ(h.rows.back()[col("Filename")], "file3");

  const Table m = read_tsv(master);
  // The master holds one row per bookmarked event, 169 in all, with Counter, Category and Bookmark
  // number as its first three columns.
  ASSERT_EQ(m.rows.size(), static_cast<std::size_t>(events));
  EXPECT_EQ(m.titles[0], "Counter");
  EXPECT_EQ(m.titles[1], "Category");
  EXPECT_EQ(m.titles[2], "Bookmark number");
  for (const auto& r : m.rows) EXPECT_EQ(r.size(), m.titles.size());
}

// Two bookmarks, of 10 and 50 events, are written as summary rows with max, min, mean, median and
// standard deviation for acceleration, plus the sum and integral of VeDBA against a baseline of
// 100.
TEST_F(BookmarkFileOpsTest, SummaryRowsCarryTheStatisticsOfEachBookmark) {
  app->display.split_filename.set_text("stats");
  app->io.freq_det_val.set_text("10");
  load();
  DataStore& st = app->store;
  // Acceleration X cycles through 0..12 g/4096 steps; VeDBA is the event number in g.
  for (std::int64_t i = 0; i < 200; ++i) {
    // Stored values are scaled by 4096, so the header is expected to show (i × 7) % 13 for
    // acceleration X and i for VeDBA.
    st.at(CH_ACC_X, i) = static_cast<std::int32_t>((i * 7) % 13 * 4096);
    st.at(CH_VEDBA, i) = static_cast<std::int32_t>(i * 4096);
  }
  add(20, 29);
  add(100, 149);
  BookmarkFilesState& f = app->bookmarks.files;
  for (auto* b : {&f.bookmarks_header_paramaters_max_cb, &f.bookmarks_header_paramaters_min_cb,
                  &f.bookmarks_header_paramaters_mean_cb, &f.bookmarks_header_paramaters_median_cb,
                  &f.bookmarks_header_paramaters_stdev_cb})
    b->set_checked(true);
  app->exporting.option_boxes[4]->set_checked(true);  // acceleration
  // Checks that the integration list has 54 entries, then ticks VeDBA by its position in the list.
  ASSERT_EQ(f.bm_integrate_listbox.items().size(), 54u);
  const auto vedba_entry = std::find(f.bm_integrate_listbox.items().begin(), f.bm_integrate_listbox.items().end(), "VeDBA");
  ASSERT_NE(vedba_entry, f.bm_integrate_listbox.items().end());
  f.bm_integrate_listbox.set_item_checked(static_cast<int>(vedba_entry - f.bm_integrate_listbox.items().begin()), true);
  f.bm_integrate_cb.set_checked(true);
  f.bm_integrate_baseline_tb.set_text("100");
  f.bookmark_export_summaries_to_multisession_header_cb.set_checked(true);
  f.show_bm_multisession_notifications = false;
  f.bookmark_initialise_multisession_button.click();
  app->bookmarks.bookmark_export_start.set_text("1");
  app->bookmarks.bookmark_export_stop.set_text("2");
  f.bookmark_multisession_save_button.click();
  f.bookmark_initialise_multisession_button.click();

  const Table h = read_tsv(dir.path() / "stats_bookmark_multi_header_1.txt");
  ASSERT_EQ(h.rows.size(), 2u);
  // A missing title fails the expectation and returns NaN, so the remaining cells of the row are
  // still checked.
  const auto cell = [&](std::size_t row, const std::string& title) {
    const auto at = std::find(h.titles.begin(), h.titles.end(), title);
    EXPECT_NE(at, h.titles.end()) << title;
    return at == h.titles.end() ? std::nan("") : std::stod(h.rows[row][static_cast<std::size_t>(at - h.titles.begin())]);
  };
  const std::pair<int, int> spans[] = {{20, 29}, {100, 149}};
  for (std::size_t r = 0; r < 2; ++r) {
    // An independent reading of the split.
    std::vector<double> x;
    double vedba = 0, area = 0;
    for (int i = spans[r].first; i <= spans[r].second; ++i) {
      x.push_back((i * 7) % 13);
      vedba += i;
      // Each event adds (VeDBA − 100) / 10 to the expected integral. For example, event 149 adds
      // 4.9, and every event of the 20–29 bookmark adds a negative amount.
      area += (i - 100.0) / 10.0;
    }
    const double n = static_cast<double>(x.size());
    double mean = 0, ss = 0;
    for (double v : x) mean += v / n;
    for (double v : x) ss += (v - mean) * (v - mean);
    std::vector<double> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    const double median = (sorted[x.size() / 2 - 1] + sorted[x.size() / 2]) / 2;  // both counts are even
    EXPECT_DOUBLE_EQ(cell(r, "Accel X Max"), *std::max_element(x.begin(), x.end()));
    EXPECT_DOUBLE_EQ(cell(r, "Accel X Min"), *std::min_element(x.begin(), x.end()));
    EXPECT_NEAR(cell(r, "Accel X Mean"), mean, 1e-5);
    EXPECT_DOUBLE_EQ(cell(r, "Accel X Median"), median);
    // Variance and standard deviation are expected with the n − 1 divisor, for example dividing by
    // 9 for the ten-event bookmark.
    EXPECT_NEAR(cell(r, "Accel X Variance"), ss / (n - 1), 1e-4);
    EXPECT_NEAR(cell(r, "Accel X Std Dev"), std::sqrt(ss / (n - 1)), 1e-5);
    EXPECT_DOUBLE_EQ(cell(r, "Sum VeDBA"), vedba);
    EXPECT_NEAR(cell(r, "Integral of...VeDBA"), area, 1e-6);
    EXPECT_EQ(h.rows[r].size(), h.titles.size());
  }
}

TEST_F(BookmarkFileOpsTest, HeartRatesFillTheAnalogueChannelAndShowItsTrace) {
  load();  // 10 events per second from 10:00:00 on 1 March 2024
  // The check box and track bar are created under the names CB5 and sliderscale5, and the test
  // expects the load to tick the box and set the scale to 200.
  platform::CheckBox shown(app->controls, "CB5");
  platform::TrackBar scale(app->controls, "sliderscale5", 0, 1000, 40);
  // 10:00:02 covers events 20–29 and 10:00:05 covers events 50–59, so events 25 and 55 take the
  // rates 60 and 72.
  const auto file = dir.write("rates.hra", "header\n1,3,2024,10,0,2,0,60\n1,3,2024,10,0,5,0,72\n");
  ASSERT_TRUE(load_heart_rate_file(*app, file));
  EXPECT_EQ(app->store.at(CH_ANALOGUE, 25), 60);
  EXPECT_EQ(app->store.at(CH_ANALOGUE, 55), 72);
  EXPECT_TRUE(shown.checked());
  EXPECT_EQ(scale.value(), 200);
}

TEST_F(BookmarkFileOpsTest, NonBookmarkedDataGoesOutAsTextOrRaw) {
  load();
  // No bookmark in the range: said at once, no format asked, nothing written (it announced an
  // export, then wrote nothing).
  app->bookmarks.files.bookmark_export_non_bookmarked_data_button.click();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoBookmarksInRangeToExportAround});
  EXPECT_TRUE(dialogs.questions().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tag_data_1.txt"));
  dialogs.clear();
  add(10, 19);
  add(50, 59);
  BookmarkFilesState& f = app->bookmarks.files;
  // With the range extended to all non-bookmarked data, the export covers events 0 to 199 minus
  // the two bookmarked stretches.
  f.bookmark_extend_to_all_non_bookmarked_data_cb.set_checked(true);
  dialogs.yes_no_answers = {false};  // column text
  f.bookmark_export_non_bookmarked_data_button.click();
  EXPECT_TRUE(dialogs.was_shown("Exporting all non-bookmarked data as a single .txt file"));
  EXPECT_TRUE(dialogs.was_shown("Exporting from: 0 to 199"));
  // Each bookmark covers its start up to, not including, its stop: 9 events each.
  const Table t = read_tsv(dir.path() / "tag_data_1.txt");
  EXPECT_EQ(t.rows.size(), 200u - 18u);

  // The raw export holds the same 182 events. Its name ends in _2 because the text export advanced
  // the counter.
  dialogs.yes_no_answers = {true};  // one .raw file
  f.bookmark_export_non_bookmarked_data_button.click();
  std::string error;
  const auto h = read_raw_header(dir.path() / "tag_data_2.raw", &error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->events, 200 - 18);
}

// Answering No to replacing an existing header cancels the start. The caption stays at Start and
// the old file keeps "old".
TEST_F(BookmarkFileOpsTest, KeepingAnExistingHeaderFileCancelsTheStart) {
  app->display.split_filename.set_text("session");
  std::ofstream(dir.path() / "session_bookmark_multi_header_1.txt") << "old";
  dialogs.yes_no_answers = {false};
  app->bookmarks.files.bookmark_initialise_multisession_button.click();
  EXPECT_FALSE(app->bookmarks.files.bookmark_multisession_activated);
  EXPECT_EQ(app->bookmarks.files.bookmark_initialise_multisession_button.text(), kMultisessionStartCaption);
  std::ifstream in(dir.path() / "session_bookmark_multi_header_1.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old");
}

// Magnetometer, temperature and pressure are turned off and acceleration X is turned on. The
// statistic titles are then expected to come after the fixed block, ending with "Delta max/min
// altitude", grouped by statistic with all three axes in each group.
TEST(MultisessionTitles, StatisticColumnsFollowTheFixedBlockGroupByGroup) {
  SaveOptions o;
  o = SaveOptions{};
  for (bool SaveOptions::*flag : {&SaveOptions::save_mag_x_val, &SaveOptions::save_temperature_val, &SaveOptions::save_pressure_val})
    o.*flag = false;
  o.save_accel_x_val = true;
  MultisessionTitleSettings s;
  s.max = s.min = true;
  const auto t = multisession_header_titles(o, s);
  const std::vector<std::string> tail(t.end() - 6, t.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Accel X Max", "Accel Y Max", "Accel Z Max", "Accel X Min", "Accel Y Min",
                                            "Accel Z Min"}));
  EXPECT_EQ(t[t.size() - 7], "Delta max/min altitude");
  // With only stdev chosen, the Std Dev group comes first and the Variance group follows it.
  s.max = s.min = false;
  s.stdev = true;
  const auto sd = multisession_header_titles(o, s);
  const std::vector<std::string> sd_tail(sd.end() - 6, sd.end());
  EXPECT_EQ(sd_tail, (std::vector<std::string>{"Accel X Std Dev", "Accel Y Std Dev", "Accel Z Std Dev", "Accel X Variance",
                                              "Accel Y Variance", "Accel Z Variance"}));
}

// Start and stop are clicked with summaries only chosen: the header file is written and no master
// file is made.
TEST_F(BookmarkFileOpsTest, SummariesOnlyCreatesNoMasterFile) {
  app->display.split_filename.set_text("session");
  app->bookmarks.files.bookmark_export_summaries_to_multisession_header_cb.set_checked(true);
  app->bookmarks.files.show_bm_multisession_notifications = false;
  app->bookmarks.files.bookmark_initialise_multisession_button.click();
  app->bookmarks.files.bookmark_initialise_multisession_button.click();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "session_bookmark_multi_header_1.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "session_bookmark_multi_master_1.txt"));
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

// The differential rows' statistics were written into every multi-session header: the option
// among the columns to save leaves them out.
TEST_F(BookmarkFileOpsTest, TheDifferentialsOptionChoosesTheHeadersDifferentialColumns) {
  // One differential channel is built from VeDBA with a stepping of 3, and its title is expected
  // to read "Differential VeDBA (R=3) Max".
  load(400);
  auto& d = app->differentials;
  d.differential_channels_stepping_tb.set_text("3");
  d.differential_channels_channels_enable_cbl.set_item_checked(25, true);  // "VeDBA"
  d.differential_channels_channels_add_to_selected_button.click();
  d.differential_channels_process_button.click();
  ASSERT_EQ(d.differential_channels_used_val, 1);
  BookmarkFilesState& f = app->bookmarks.files;
  f.show_bm_multisession_notifications = false;
  f.bookmarks_header_paramaters_max_cb.set_checked(true);
  int n = 1;
  // The same start and stop is run with the save_differentials box on, then off. Each run sets its
  // own counter, so it writes its own header file, and only the first title row should name the
  // differential column.
  for (const bool on : {true, false}) {
    for (auto& b : app->exporting.option_boxes)
      if (b->name() == "save_differentials") b->set_checked(on);
    app->display.split_filename.set_text("diff");
    app->display.split_counter.set_text(std::to_string(n));
    f.bookmark_initialise_multisession_button.click();
    f.bookmark_initialise_multisession_button.click();
    std::ifstream in(dir.path() / ("diff_bookmark_multi_header_" + std::to_string(n++) + ".txt"));
    std::string titles;
    std::getline(in, titles);
    EXPECT_EQ(titles.find("Differential VeDBA (R=3) Max") != std::string::npos, on) << titles;
  }
}

}  // namespace
}  // namespace trevant
