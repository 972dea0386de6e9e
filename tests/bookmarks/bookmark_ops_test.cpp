// The operations behind the Bookmarks and Marked Events pages, on a small split loaded by hand
// into a headless application object with scripted dialogs.
#include "bookmarks/bookmark_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/marked_events.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "traces/display/install.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/dotplot.h"

namespace trevant {
namespace {

using V = std::vector<std::int32_t>;

// Each test gets a fresh headless application built on the scripted dialogs and a temporary config
// folder; tests that read split channels or the bookmark store's channels call load() first, and a
// few (names, value boxes, swatches) work on the bare application.
class BookmarkOpsTest : public testing::Test {
 protected:
  BookmarkOpsTest() {
    // Members are built in declaration order, so `dir` and `dialogs` already exist here; building
    // the app in the constructor body keeps it from being made before them.
    app = test::make_test_app(dialogs, dir.path() / "config");
  }

  // A file of `total` events in splits of `per` events, split `split` loaded through the load's
  // allocation (the main loop's sizes).
  void load(std::int64_t split, std::int64_t per = 10, std::int64_t total = 40) {
    DataStore& st = app->store;
    st.initial_events_per_file = per;
    st.events_per_file = per;
    st.total_events = total;
    LoadSizes sizes;
    sizes.target_events = per;
    sizes.events_per_file = per;
    sizes.total_events = total;
    // target_events is 0 while the arrays are allocated and becomes `per` only afterwards; if the
    // allocation fails, ASSERT_TRUE leaves this helper only, so the rest of load() is skipped but
    // the test goes on.
    st.target_events = 0;
    ASSERT_TRUE(allocate_memory_to_arrays(app->arrays, sizes, dialogs, app->console));
    st.target_events = per;
    // Both split values are set because the post-load steps read the selecting value (see the
    // pipeline test, where it differs from the loaded one).
    app->mainloop.split_loaded_tb_value = split;
    app->io.selecting_data_split_value = split;
    // Same order as the real load's steps: the file-wide marked values are copied into the split
    // first, then the bookmark-number channel is rebuilt from the sorted store, then the marker
    // channel is filled from it.
    copy_marked_events_in(*app);
    clear_and_regenerate_channel78_with_sorted_bookmarks(*app, split);
    fill_bookmarker_channel_with_markers(*app, split);
  }

  // Copies the loaded split's channel into a vector so a whole channel can be compared with one
  // EXPECT_EQ.
  V ch(int c) {
    auto s = app->store.channel(c);
    return V(s.begin(), s.end());
  }
  // The file-wide marked values, one per event of the whole file, unlike ch(CH_MARKED_EVENTS),
  // which covers only the split.
  V global() {
    const auto v = app->store.marked_events_global.values();
    return V(v.begin(), v.end());
  }
  std::int64_t split_first() { return split_start_event(app->mainloop.split_loaded_tb_value, 10); }
  // The two overlay sliders bound the range of the between-the-lines operations; they may come in
  // either order, as in white_lines(6, 3) below.
  void white_lines(int a, int b) {
    app->overlay.values_slider_value = a;
    app->overlay.values2_slider_value = b;
  }
  std::vector<std::string> list() { return app->bookmarks.bookmark_combo.items(); }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

// Two bookmarks are appended out of order and listed sorted by start; the list shows events
// counted from 1, so the span 1 ... 2 reads "Event 2 to 3".
TEST_F(BookmarkOpsTest, AppendAddsInStartOrderWithBoxesColourAndRegeneratesTheChannels) {
  load(1);
  BookmarkState& bm = app->bookmarks;
  bm.bookmark_combo_x.set_text("255");
  bm.bookmark_combo_y.set_text("x");  // unparsable: 255
  bm.bookmark_combo_z.set_text("0");
  // append_bookmark takes first event, last event, category and the message shown when the store
  // is full; it returns whether a bookmark was added.
  ASSERT_TRUE(append_bookmark(*app, 6, 7, 3, kBookmarkCountLimitMessage));
  ASSERT_TRUE(append_bookmark(*app, 1, 2, 1, kBookmarkCountLimitMessage));
  EXPECT_EQ(bm.bookmark_index(), 2);
  EXPECT_EQ(list(), (std::vector<std::string>{"Bookmark no. 1: Split: 1 Event 2 to 3",
                                              "Bookmark no. 2: Split: 1 Event 7 to 8"}));
  EXPECT_EQ(bm.bookmark_combo.selected_index(), 1);
  EXPECT_EQ(bm.number_of_bookmarks_tb.text(), "2");
  EXPECT_EQ(bm.bookmark_export_start.text(), "1");
  EXPECT_EQ(bm.bookmark_export_stop.text(), "2");
  // Each colour box value is divided by 255 (255 → 1, the unparsable box also → 1, 0 → 0) and the
  // alpha is 0.5; the boxes apply to every bookmark appended while they hold these values.
  EXPECT_EQ(bm.store.items[1].colour, (std::array<double, 4>{1, 1, 0, 0.5}));
  // Each event of a bookmark's span holds its number counted from 1; events outside every bookmark
  // hold 0.
  EXPECT_EQ(ch(CH_BOOKMARK_NUMBER), (V{0, 1, 1, 0, 0, 0, 2, 2, 0, 0}));
  // The marker channel holds 255 from the last event of bookmark 1 (2) up to the event before
  // bookmark 2 starts (5).
  EXPECT_EQ(ch(CH_BOOKMARKS), (V{0, 0, 255, 255, 255, 255, 0, 0, 0, 0}));
  EXPECT_EQ(app->mainloop.redraw_screen, 1);
}

// number_of_bookmarks acts as the store's limit; with it at 2 the third append fails and shows the
// message passed to that call, so only the creator's text appears once.
TEST_F(BookmarkOpsTest, AFullStoreShowsTheCreatorsLimitMessageAndAddsNothing) {
  load(1);
  app->bookmarks.number_of_bookmarks = 2;
  EXPECT_TRUE(append_bookmark(*app, 1, 2, 0, kBookmarkCountLimitMessage));
  EXPECT_TRUE(append_bookmark(*app, 3, 4, 0, kBookmarkCountLimitMessage));
  EXPECT_FALSE(append_bookmark(*app, 5, 6, 0, kBookmarksCreateLimitMessage));
  EXPECT_EQ(app->bookmarks.bookmark_index(), 2);
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Bookmarks create limit reached"}));
}

// The bookmark 6 ... 12 is kept in the store when split 2 (events 5 ... 14) loads, so its split
// positions are 1 ... 7 in both the number and the category channels.
TEST_F(BookmarkOpsTest, TheStoreSurvivesAnotherSplitAndIsRebuiltIntoItsChannels) {
  load(1);
  append_bookmark(*app, 6, 12, 2, kBookmarkCountLimitMessage);
  load(2);  // events 5 ... 14
  EXPECT_EQ(app->bookmarks.bookmark_index(), 1);
  EXPECT_EQ(ch(CH_BOOKMARK_NUMBER), (V{0, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(ch(CH_BOOKMARK_CATEGORY), (V{0, 2, 2, 2, 2, 2, 2, 2, 0, 0}));
  // The store is not one of the load's arrays.
  for (const auto& e : app->arrays.entries()) EXPECT_EQ(e.name.find("bookmark"), std::string::npos) << e.name;
}

// Lines and behaviour channels are filled first so the clear has data in every bookmark channel;
// the first answer (no) keeps both bookmarks, the second (yes) clears them.
TEST_F(BookmarkOpsTest, ClearingAllAsksAndClearsEveryBookmarkChannel) {
  load(1);
  append_bookmark(*app, 1, 2, 0, kBookmarkCountLimitMessage);
  append_bookmark(*app, 6, 8, 1, kBookmarkCountLimitMessage);
  fill_bookmark_lines(*app, 1);
  populate_behaviour_channel72_with_bookmark_categories(*app);
  // Answers are used in order, one per question.
  dialogs.yes_no_answers = {false, true};
  app->bookmarks.clear_bms.click();
  EXPECT_EQ(app->bookmarks.bookmark_index(), 2);
  app->bookmarks.clear_bms.click();
  EXPECT_EQ(dialogs.questions(),
            (std::vector<std::string>(2, "Are you sure that you would like to delete all bookmarks?")));
  EXPECT_EQ(dialogs.shown.back().caption, "Delete all bookmarks in memory?");
  EXPECT_EQ(app->bookmarks.bookmark_index(), 0);
  for (const int c : {CH_BOOKMARK_NUMBER, CH_BOOKMARKS, CH_BOOKMARK_LINES, CH_BOOKMARK_CATEGORY, CH_BEHAVIOUR})
    EXPECT_EQ(ch(c), V(10, 0)) << c;
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(app->bookmarks.number_of_bookmarks_tb.text(), "0");
  EXPECT_EQ(app->bookmarks.bookmark_export_start.text(), "");
  // With no bookmarks the button asks nothing, so the question count stays at two.
  app->bookmarks.clear_bms.click();  // an empty store asks nothing
  EXPECT_EQ(dialogs.questions().size(), 2u);
}

// Unchecking a category box has no effect until the control caches run; that pass clears the
// enabled flag and rebuilds the channels.
TEST_F(BookmarkOpsTest, CategoryBoxesDriveTheMarkersThroughTheControlCaches) {
  load(1);
  append_bookmark(*app, 1, 2, 0, kBookmarkCountLimitMessage);
  append_bookmark(*app, 5, 6, 1, kBookmarkCountLimitMessage);
  app->bookmarks.bookmark_categ_2d_cb[0]->set_checked(false);
  app->mainloop.control_caches.run_pass();
  EXPECT_FALSE(app->bookmarks.bookmark_categ_2d_enabled[0]);
  // Bookmark 1 (category a) leaves the number channel, while bookmark 2 keeps its number 2 at
  // events 5 and 6.
  EXPECT_EQ(ch(CH_BOOKMARK_NUMBER), (V{0, 0, 0, 0, 0, 2, 2, 0, 0, 0}));
  // The gaps are still bounded by the disabled bookmark.
  EXPECT_EQ(ch(CH_BOOKMARKS), (V{0, 0, 255, 255, 255, 0, 0, 0, 0, 0}));
}

// Needs no load: category names live in the bookmark state, and renaming copies the first
// category's box text into every list and caption that names categories.
TEST_F(BookmarkOpsTest, CategoryNamesFillTheListsAndCaptions) {
  BookmarkState& bm = app->bookmarks;
  // The category list has fourteen entries (a ... n) and starts on the first.
  EXPECT_EQ(bm.bookmark_category_combo.items().size(), 14u);
  EXPECT_EQ(bm.bookmark_category_combo.selected_index(), 0);
  bm.bm_categ[0]->set_text("Resting");
  bm.bookmarks_rename_categories_button.click();
  EXPECT_EQ(bm.expression_build_bookmark_categories_combo.items()[0], "Resting");
  EXPECT_EQ(bm.time_series_expression_builder_bookmark_category_combo.items()[0], "Resting");
  EXPECT_EQ(bm.bookmark_category_names[0], "Resting");
  EXPECT_EQ(bm.load_save_bookmark_action_combo.items()[3],
            "Export bookmarked data in range + category: Resting (*.raw format)");
  EXPECT_EQ(bm.delete_bookmark_actions_combo.items()[1], "Delete bookmarks in range and category: Resting");
  EXPECT_EQ(bm.bookmarks_mark_events_between_markers_as_mark_value_button.text(),
            "\"Mark Events\" for all Bookmarks of category: Resting in range to its enabled number");
  // Marked-event labels become the first nine category names.
  bm.marked_event_label_tb[1]->set_text("Diving");
  // A label box reaches MarkedEvents_labels only after a control-cache pass.
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(bm.MarkedEvents_labels[1], "Diving");
  bm.transfer_marked_events_labels_to_bookmark_category_labels_button.click();
  // The transfer makes the first nine category names the marked-event labels (label 1 keeps
  // "ME-1"); the tenth category keeps its own name.
  EXPECT_EQ(bm.bookmark_category_combo.items()[0], "ME-1");
  EXPECT_EQ(bm.bookmark_category_combo.items()[1], "Diving");
  EXPECT_EQ(bm.bookmark_category_combo.items()[9], "Category J");
}

// Selecting a bookmark and running the caches shows its category (4, category e) and that
// category's colour in the category boxes.
TEST_F(BookmarkOpsTest, SelectingABookmarkShowsItsSettingsAndTheSettersClampTheBoxes) {
  load(1);
  BookmarkState& bm = app->bookmarks;
  append_bookmark(*app, 1, 2, 4, kBookmarkCountLimitMessage);
  append_bookmark(*app, 5, 6, 1, kBookmarkCountLimitMessage);
  bm.bookmark_combo.set_selected_index(0);
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(bm.bookmark_category_combo.selected_index(), 4);
  EXPECT_EQ(bm.bookmark_categ_combo_x.text(), "255");  // category e: 255, 0, 255
  EXPECT_EQ(bm.bookmark_categ_combo_y.text(), "0");
  // The lock is read through the caches, so the pass must run before the colour is set.
  bm.bookmark_lock_cb.set_checked(true);
  app->mainloop.control_caches.run_pass();
  bm.bookmark_combo_x.set_text("-4");
  bm.bookmark_combo_y.set_text("300");
  bm.bookmark_combo_z.set_text("51");
  // The setter clamps each box to 0 ... 255 and rewrites it: -4 → 0, 300 → 255; 51 is kept and
  // stored as 51 / 255 = 0.2.
  bm.bookmarking_colours_set.click();
  EXPECT_EQ(bm.bookmark_combo_x.text(), "0");
  EXPECT_EQ(bm.bookmark_combo_y.text(), "255");
  EXPECT_EQ(bm.store.items[0].colour, (std::array<double, 4>{0, 1, 0.2, 0.5}));
  // With the lock on, setting the colour leaves the selected bookmark where it was.
  EXPECT_EQ(bm.bookmark_combo.selected_index(), 0);  // kept by the lock
  EXPECT_EQ(bm.bookmarking_colours_view_rect.back_colour(), (platform::Colour{0, 255, 51}));
}

// ---- marked events

TEST_F(BookmarkOpsTest, PaintingBetweenTheWhiteLinesReachesTheWholeFileAndSurvivesAReload) {
  // Split 1 holds events 0 ... 9, so split positions equal file events here.
  load(1);
  white_lines(6, 3);
  app->bookmarks.expression_build_marked_events_category_value_tb.set_text("12");  // held to 9
  // The painting returns the value it used after the box was held to 1 ... 9, and marks both white
  // lines inclusively: 3 ... 6.
  EXPECT_EQ(manual_create_marked_events_selected(*app), 9);
  EXPECT_EQ(app->bookmarks.expression_build_marked_events_category_value_tb.text(), "9");
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{0, 0, 0, 9, 9, 9, 9, 0, 0, 0}));
  // Split 2 starts at event 5, so the file's marked events 5 and 6 appear at split positions 0 and
  // 1.
  load(2);
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{9, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
  load(1);  // the whole file's values were kept through the loads
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{0, 0, 0, 9, 9, 9, 9, 0, 0, 0}));
  // Value 0 clears between the lines; since only 3 ... 6 were marked, the whole file ends
  // unmarked.
  app->bookmarks.expression_build_marked_events_category_value_tb.set_text("0");
  manual_create_marked_events_selected(*app);
  EXPECT_EQ(global(), V(40, 0));
  // A file with another event count starts unmarked.
  paint_marked_events(app->store.marked_events_global, {0, 3}, 2);
  // The total drops to 30 events, so the file-wide array comes back as 30 zeros and the earlier
  // painting at 0 ... 3 is gone.
  load(1, 10, 30);
  EXPECT_EQ(global(), V(30, 0));
}

// The three value boxes pass a value along one step per cache pass: one pass reaches the
// expression-builder box, a second reaches the bookmarks box; an unparsable value ends as 1 in all
// three after two passes.
TEST_F(BookmarkOpsTest, ValueBoxesRepairAndShareTheirValues) {
  BookmarkState& bm = app->bookmarks;
  bm.marked_events_category_value_tb.set_text("4");
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(bm.expression_build_marked_events_category_value_tb.text(), "4");
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(bm.bookmarks_me_value_tb.text(), "4");
  bm.bookmarks_me_value_tb.set_text("x");
  app->mainloop.control_caches.run_pass();
  app->mainloop.control_caches.run_pass();
  for (auto* box : {&bm.bookmarks_me_value_tb, &bm.marked_events_category_value_tb,
                    &bm.expression_build_marked_events_category_value_tb})
    EXPECT_EQ(box->text(), "1") << box->name();
}

// The whole file is painted 3, then events 20 and 21 are painted 4 over it, and the split copy is
// refreshed so its channel shows the painting.
TEST_F(BookmarkOpsTest, ClearingOneValueBetweenTheLinesOrOverTheWholeFile) {
  load(1);
  paint_marked_events(app->store.marked_events_global, {0, 39}, 3);
  paint_marked_events(app->store.marked_events_global, {20, 21}, 4);
  copy_marked_events_in(*app);
  white_lines(2, 4);
  app->bookmarks.expression_build_marked_events_category_value_tb.set_text("3");
  app->bookmarks.expression_build_clear_marked_events_value_button.click();
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{3, 3, 0, 0, 0, 3, 3, 3, 3, 3}));
  // Over the whole file value 3 is cleared everywhere, while the 4s at 20 and 21 stay.
  app->bookmarks.expression_build_clear_all_marked_events_value_button.click();
  V expected(40, 0);
  expected[20] = expected[21] = 4;
  EXPECT_EQ(global(), expected);
}

// With merge width 3, the value-2 events at 1 and 4 are joined by filling 2 and 3; the pair 30 and
// 33 lies outside the split and is joined only when the file-wide merge is accepted.
TEST_F(BookmarkOpsTest, MergeAsksGlobalOrBetweenTheWhiteLines) {
  load(1);
  BookmarkState& bm = app->bookmarks;
  bm.expression_build_marked_events_category_value_tb.set_text("2");
  bm.expression_build_marked_events_merge_tb.set_text("3");
  auto& g = app->store.marked_events_global;
  g[1] = g[4] = 2;    // in the split
  g[30] = g[33] = 2;  // elsewhere in the file
  copy_marked_events_in(*app);
  white_lines(0, 9);
  // Declining the question merges between the white lines only (0 ... 9), so event 31 stays 0.
  dialogs.yes_no_answers = {false};
  bm.expression_build_marked_events_merge_button.click();
  EXPECT_EQ(dialogs.questions().back(), kGlobalMergeQuestion);
  EXPECT_EQ(dialogs.shown.back().caption, kGlobalMergeCaption);
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{0, 2, 2, 2, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(global()[31], 0);
  // Accepting merges over the file, filling 31 and 32.
  dialogs.yes_no_answers = {true};
  bm.expression_build_marked_events_merge_button.click();
  EXPECT_EQ(global()[31], 2);
  EXPECT_EQ(global()[32], 2);
  // The program's own .raw files merge between the white lines without asking.
  app->io.raw = true;
  // With io.raw set no question is asked, so the count stays at the two earlier questions.
  bm.expression_build_marked_events_merge_button.click();
  EXPECT_EQ(dialogs.questions().size(), 2u);
}

// Each case checks every rule and collects all failing messages in order before deciding; only a
// case with no message marks anything.
TEST_F(BookmarkOpsTest, MarkingAFileRangeChecksItsValuesInOrder) {
  load(1);
  struct Case {
    const char *x, *y, *z;
    std::vector<std::string> messages;
    bool marks;
  };
  const std::vector<Case> cases = {
      {"1", "10", "4", {}, true},
      {"5", "3", "4", {"Please ensure that X < Y"}, false},
      {"3", "3", "4", {"Please ensure that X is not the same as Y"}, false},
      {"-2", "3", "4", {"Please ensure your values are both > 0"}, false},
      {"1", "41", "4", {"Please ensure your values are both <= total events within the file (40)"}, false},
      {"0", "50", "4",
       {"Please ensure your values are both > 0", "Please ensure your values are both <= total events within the file (40)"},
       false},
      {"1", "10", "0", {"Please ensure that the Marked Events value is 1-9"}, false},
      {"4", "4", "12", {"Please ensure that X is not the same as Y", "Please ensure that the Marked Events value is 1-9"},
       false},
  };
  for (const auto& c : cases) {
    // The dialog log and the whole file are reset before each case so messages and marks from an
    // earlier case can't carry over.
    dialogs.clear();
    paint_marked_events(app->store.marked_events_global, {0, 39}, 0);
    app->bookmarks.mark_global_events_xyz_tbx.set_text(c.x);
    app->bookmarks.mark_global_events_xyz_tby.set_text(c.y);
    app->bookmarks.mark_global_events_xyz_tbz.set_text(c.z);
    app->bookmarks.mark_global_events_xyz_button.click();
    EXPECT_EQ(dialogs.messages(), c.messages) << c.x << " " << c.y << " " << c.z;
    V expected(40, 0);
    if (c.marks) std::fill(expected.begin(), expected.begin() + 9, 4);  // the first nine events
    EXPECT_EQ(global(), expected) << c.x << " " << c.y << " " << c.z;
  }
}

// The file starts with runs of value 1 at 0, 2 ... 3, 5 ... 7 and 10 ... 11; a run shorter than
// the proximity box is cleared, so with 3 the runs of one or two events go and the three-event run
// stays.
TEST_F(BookmarkOpsTest, ShortRunsAreClearedBetweenTheLinesOrOverTheFile) {
  load(1);
  BookmarkState& bm = app->bookmarks;
  auto& g = app->store.marked_events_global;
  const V start = {1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 0};
  g.write(0, start);
  copy_marked_events_in(*app);
  // This operation stops one event before the right line, unlike the painting, which includes
  // both.
  white_lines(0, 4);  // L ... R - 1 = 0 ... 3
  bm.clear_me_white_lines_proximity_tb.set_text("3");
  bm.clear_me_white_lines_proximity_me_val_tb.set_text("1");
  bm.clear_me_white_lines_proximity_button.click();
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{0, 0, 0, 0, 0, 1, 1, 1, 0, 0}));
  // A width of 0 is held to 1, so that click leaves the one- and two-event runs in place.
  bm.clear_me_whole_file_proximity_tb.set_text("0");  // held to 1
  bm.clear_me_whole_file_proximity_me_val_tb.set_text("12");  // not a value: the box becomes 1, nothing more
  bm.clear_me_whole_file_proximity_button.click();
  EXPECT_EQ(bm.clear_me_whole_file_proximity_me_val_tb.text(), "1");
  EXPECT_EQ(global()[10], 1);
  // With width 3 the two-event run at 10 ... 11 is cleared over the whole file and the three-event
  // run at 5 ... 7 stays.
  bm.clear_me_whole_file_proximity_tb.set_text("3");
  bm.clear_me_whole_file_proximity_button.click();
  EXPECT_EQ(global()[10], 0);
  EXPECT_EQ(global()[5], 1);
}

// With boxes 2, 3 and 2, the run of 1s at 2 ... 4 gets two events of value 2 before it and two of
// value 5 after it; the split result is copied back into the file.
TEST_F(BookmarkOpsTest, BandingOverTheSplitAndTheWholeFile) {
  load(1);
  BookmarkState& bm = app->bookmarks;
  bm.marked_events_banding_panel_a_tb.set_text("2");
  bm.marked_events_banding_panel_b_tb.set_text("3");
  bm.marked_events_banding_panel_c_tb.set_text("2");
  auto& g = app->store.marked_events_global;
  for (int i : {2, 3, 4, 22, 23, 24}) g[static_cast<std::size_t>(i)] = 1;
  copy_marked_events_in(*app);
  bm.marked_events_banding_panel_search_extremes_button.click();
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{2, 2, 1, 1, 1, 5, 5, 0, 0, 0}));
  EXPECT_EQ(global()[5], 5);  // copied back
  EXPECT_EQ(global()[21], 0);
  // The whole-file search bands the run at 22 ... 24 the same way: 21 becomes 2 and 25 becomes 5.
  bm.marked_events_banding_panel_search_whole_file_button.click();
  EXPECT_EQ(global()[21], 2);
  EXPECT_EQ(global()[25], 5);
}

// Each bookmark's value is its category's number counted among the enabled categories only, so
// with b disabled, c is 2 and d is 3.
TEST_F(BookmarkOpsTest, BookmarksBecomeValuesByEnabledCategory) {
  load(2);  // events 5 ... 14
  BookmarkState& bm = app->bookmarks;
  append_bookmark(*app, 6, 7, 0, kBookmarkCountLimitMessage);    // a: value 1
  append_bookmark(*app, 9, 11, 2, kBookmarkCountLimitMessage);   // c: value 2 (b disabled)
  append_bookmark(*app, 20, 21, 3, kBookmarkCountLimitMessage);  // d: value 3, outside the split
  bm.bookmark_categ_2d_cb[1]->set_checked(false);
  app->mainloop.control_caches.run_pass();
  bm.bookmark_export_start.set_text("1");
  // The range's end is held to the store's count, so 1 ... 99 covers bookmarks 1 ... 3, including
  // the one outside the loaded split.
  bm.bookmark_export_stop.set_text("99");  // past the store: held to it
  bm.bookmarks_mark_events_between_markers_button.click();
  V expected(40, 0);
  expected[6] = expected[7] = 1;
  expected[9] = expected[10] = expected[11] = 2;
  expected[20] = expected[21] = 3;
  EXPECT_EQ(global(), expected);
  // Split 2 starts at event 5: 6 ... 7 → 1 ... 2 and 9 ... 11 → 4 ... 6; the bookmark at 20 ... 21
  // is only in the file-wide array.
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{0, 1, 1, 0, 2, 2, 2, 0, 0, 0}));
  EXPECT_TRUE(bm.exp_builder_marked_events_cb.checked());
  EXPECT_EQ(bm.store.items.size(), 3u);  // the range changed nothing in the store
}

// A range whose end is before its start marks nothing; 2 ... 2 then marks bookmark 2 (events 4 ...
// 5) with value 6.
TEST_F(BookmarkOpsTest, ARangeEndingBeforeItsStartDoesNothing) {
  load(1);
  BookmarkState& bm = app->bookmarks;
  append_bookmark(*app, 1, 2, 0, kBookmarkCountLimitMessage);
  append_bookmark(*app, 4, 5, 0, kBookmarkCountLimitMessage);
  bm.bookmark_export_start.set_text("2");
  bm.bookmark_export_stop.set_text("1");
  bm.bookmarks_me_value_tb.set_text("6");
  bm.bookmarks_to_me_value_button.click();
  EXPECT_EQ(global(), V(40, 0));
  bm.bookmark_export_stop.set_text("2");
  bm.bookmarks_to_me_value_button.click();
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{0, 0, 0, 0, 6, 6, 0, 0, 0, 0}));
}

// Category d is disabled when chosen; the button enables it first, so it counts as enabled number
// 2 after c and its bookmark 1 ... 2 gets value 2.
TEST_F(BookmarkOpsTest, OneCategoryToItsEnabledNumberEnablesItFirst) {
  load(1);
  BookmarkState& bm = app->bookmarks;
  append_bookmark(*app, 1, 2, 3, kBookmarkCountLimitMessage);
  for (int c : {0, 1, 3}) bm.bookmark_categ_2d_cb[static_cast<std::size_t>(c)]->set_checked(false);
  app->mainloop.control_caches.run_pass();
  bm.bookmark_category_combo.set_selected_index(3);
  bm.bookmark_export_start.set_text("1");
  bm.bookmark_export_stop.set_text("1");
  bm.bookmarks_mark_events_between_markers_as_mark_value_button.click();
  EXPECT_TRUE(bm.bookmark_categ_2d_cb[3]->checked());
  EXPECT_EQ(ch(CH_MARKED_EVENTS), (V{0, 2, 2, 0, 0, 0, 0, 0, 0, 0}));  // c is 1, d is 2
  // Category n with every category enabled is number 14: too many.
  for (auto& cb : bm.bookmark_categ_2d_cb) cb->set_checked(true);
  app->mainloop.control_caches.run_pass();
  // Category n with all fourteen enabled is number 14, past the largest marked value 9, so a
  // message is shown.
  bm.bookmark_category_combo.set_selected_index(13);
  bm.bookmarks_mark_events_between_markers_as_mark_value_button.click();
  EXPECT_EQ(dialogs.messages().back(), kTooManyEnabledCategoriesMessage);
}

// Split 2 holds events 5 ... 14, so the marks written at 5 land at split positions 0 ... 9; each
// run of one value becomes a bookmark whose category is the value minus 1.
TEST_F(BookmarkOpsTest, RunsBecomeBookmarksInTheSplitAndOverTheFile) {
  load(2);  // events 5 ... 14
  auto& g = app->store.marked_events_global;
  const V marks = {0, 1, 1, 2, 2, 0, 0, 3, 0, 0};  // split events 0 ... 9
  g.write(5, marks);
  copy_marked_events_in(*app);
  app->bookmarks.bookmarks_create_for_marked_events_1_9_button.click();
  ASSERT_EQ(app->bookmarks.bookmark_index(), 3);
  const auto& items = app->bookmarks.store.items;
  EXPECT_EQ(items[0].span().first, 6);
  EXPECT_EQ(items[0].span().last, 7);
  EXPECT_EQ(items[0].category, 0);
  // Runs of different values that touch stay separate bookmarks: 8 ... 9 starts right after 6 ...
  // 7.
  EXPECT_EQ(items[1].span().first, 8);  // directly after the first run
  EXPECT_EQ(items[1].category, 1);
  EXPECT_EQ(items[2].span().first, 12);
  EXPECT_EQ(list()[2], "Bookmark no. 3: Split: 3 Event 13 to 13");
  EXPECT_EQ(ch(CH_BOOKMARK_NUMBER), (V{0, 1, 1, 2, 2, 0, 0, 3, 0, 0}));

  // Over the file: a run that no split window holds is counted, not made.
  dialogs.yes_no_answers = {true};
  app->bookmarks.clear_bms.click();
  paint_marked_events(g, {0, 39}, 0);
  paint_marked_events(g, {1, 3}, 4);
  paint_marked_events(g, {4, 16}, 5);  // 13 events: wider than any window
  paint_marked_events(g, {30, 35}, 6);
  copy_marked_events_in(*app);
  app->bookmarks.bookmarks_create_in_range_for_marked_events_1_9_button.click();
  // The 13-event run can't fit a 10-event split, so one failure is reported and only the runs at 1
  // ... 3 and 30 ... 35 become bookmarks.
  EXPECT_EQ(dialogs.messages().back(), "Failed to create 1 Bookmark(s)");
  ASSERT_EQ(app->bookmarks.bookmark_index(), 2);
  EXPECT_EQ(items[1].span().first, 30);
  EXPECT_EQ(items[1].category, 5);
  EXPECT_EQ(app->bookmarks.number_of_bookmarks_tb.text(), "2");
}

TEST_F(BookmarkOpsTest, SurfacingReadsThePressureOfTheSplit) {
  // One split of 20 events, so the pressure channel and the expected marks both have 20 values.
  load(1, 20, 40);
  auto p = app->store.channel(CH_PRESSURE);
  std::fill(p.begin(), p.end(), 20000);
  p[0] = 190000;  // 1.9 hbar, above the trigger
  // An unparsable trigger box is repaired to 1 before the calculation; the marks from event 12
  // onward are what the calculation gives for this pressure trace.
  app->bookmarks.surfacing_trigger_start.set_text("x");  // 1.0
  app->bookmarks.surfacing_calculate.click();
  EXPECT_EQ(app->bookmarks.surfacing_trigger_start.text(), "1");
  V expected(20, 0);
  std::fill(expected.begin() + 12, expected.end(), 1);
  EXPECT_EQ(ch(CH_MARKED_EVENTS), expected);
}

// Swatch k (counted from 1) uses the next queued colour answer, selects entry k - 1 in the colour
// list, stores the colour at k - 1 and paints the swatch with it.
TEST_F(BookmarkOpsTest, SwatchKChoosesColourK) {
  BookmarkState& bm = app->bookmarks;
  for (int k = 1; k <= 20; ++k) {
    const auto v = static_cast<std::uint8_t>(k);
    dialogs.colour_answers.push_back(platform::Colour{v, static_cast<std::uint8_t>(100 + k), 0});
    bm.marked_events_cols[static_cast<std::size_t>(k - 1)]->click();
    EXPECT_EQ(bm.marked_events_cols_combo.selected_index(), k - 1);
    EXPECT_EQ(bm.marked_events_colours_array[static_cast<std::size_t>(k - 1)],
              (std::array<std::int32_t, 3>{k, 100 + k, 0}));
    EXPECT_EQ(bm.marked_events_cols[static_cast<std::size_t>(k - 1)]->back_colour(),
              (platform::Colour{v, static_cast<std::uint8_t>(100 + k), 0}));
  }
  // A cancelled choice changes nothing.
  bm.marked_events_cols[4]->click();
  EXPECT_EQ(bm.marked_events_colours_array[4], (std::array<std::int32_t, 3>{5, 105, 0}));
  // The trace display reads the colours from here.
  int rgb[3] = {};
  // The display looks colours up by index from 0: marked value index 2 is swatch 3, chosen as 3,
  // 103, 0.
  ASSERT_TRUE(app->display.bookmark_colours.marked_event_colour(2, rgb));
  EXPECT_EQ(rgb[0], 3);
  EXPECT_EQ(rgb[1], 103);
  ASSERT_TRUE(app->display.bookmark_colours.category_colour(13, rgb));
  EXPECT_EQ(rgb[2], 255);  // category n: 128, 80, 255
  // With an empty store there is no bookmark 0, so the lookup returns false and the null output is
  // not needed.
  EXPECT_FALSE(app->display.bookmark_colours.bookmark_colour(0, nullptr));  // no bookmark yet
}

TEST_F(BookmarkOpsTest, ThePostLoadPipelineCarriesTheBookmarkSteps) {
  // Each bookmark step must be present in the post-load pipeline by name and have a callable run.
  for (const char* name : {"clear_and_regenerate_channel78_with_sorted_bookmarks",
                           "fill_bookmarker_channel_with_markers", "fill_bookmark_lines"}) {
    const LoopStep* s = find_step(app->mainloop.post_load_pipeline, name);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(static_cast<bool>(s->run)) << name;
  }
  // During the pipeline the split box holds the index; the steps work on the split being loaded.
  append_bookmark(*app, 6, 7, 0, kBookmarkCountLimitMessage);
  append_bookmark(*app, 12, 13, 0, kBookmarkCountLimitMessage);
  load(1);
  // The split values differ on purpose: the steps use the selecting value, split 2 (events 5 ...
  // 14), so 6 ... 7 lands at 1 ... 2 and 12 ... 13 at 7 ... 8.
  app->io.selecting_data_split_value = 2;
  app->mainloop.split_loaded_tb_value = 1;
  for (auto& s : app->mainloop.post_load_pipeline)
    if (s.name.find("bookmark") != std::string::npos && s.run) s.run(*app);
  EXPECT_EQ(ch(CH_BOOKMARK_NUMBER), (V{0, 1, 1, 0, 0, 0, 0, 2, 2, 0}));
  // The marker gap runs from the last event of bookmark 1 (2) to the event before bookmark 2 (6).
  EXPECT_EQ(ch(CH_BOOKMARKS), (V{0, 0, 255, 255, 255, 255, 255, 0, 0, 0}));
}

// "Colour by category" and a category's colour set with "Set" reach the bookmark colour strip at
// once (it showed the bookmarks' own colours until the next load); the bookmark's own colour shows
// there while the traces are not coloured by category.
TEST_F(BookmarkOpsTest, TheCategoryColourSetReachesTheColourStripWhenColouringByCategory) {
  // Installing the trace display makes "Colour by category" and its cache work here as they do in
  // the program.
  install_trace_display(*app);  // "Colour by category" and its cache, as the program has them
  load(1);
  BookmarkState& bm = app->bookmarks;
  bm.bookmark_combo_x.set_text("10");
  bm.bookmark_combo_y.set_text("20");
  bm.bookmark_combo_z.set_text("30");
  ASSERT_TRUE(append_bookmark(*app, 3, 5, 2, kBookmarkCountLimitMessage));
  // The lines channel holds the bookmark's own colour, taken from inside the span 3 ... 5, for
  // comparison when not colouring by category.
  const std::int32_t own = ch(CH_BOOKMARK_LINES)[4];
  struct Case {
    bool by_category;
    const char* rgb[3];
  };
  for (const Case& c : {Case{true, {"200", "100", "50"}}, Case{false, {"1", "2", "3"}}}) {
    SCOPED_TRACE(c.by_category ? "by category" : "by bookmark");
    app->display.colour_2D_by_category_cb.set_checked(c.by_category);
    app->mainloop.control_caches.run_pass();
    ASSERT_EQ(app->display.colour_2D_by_category_cb_val, c.by_category);
    // The switch alone rewrites the strip.
    const auto& held = bm.bookmark_categ_colour_array[2];
    // When colouring by category, the lines channel packs the category colour as red + 256 × green
    // + 65536 × blue; otherwise it keeps the bookmark's own colour.
    EXPECT_EQ(ch(CH_BOOKMARK_LINES)[4], c.by_category ? held[0] + 256 * held[1] + 65536 * held[2] : own);
    bm.bookmark_category_combo.set_selected_index(2);
    bm.bookmark_categ_combo_x.set_text(c.rgb[0]);
    bm.bookmark_categ_combo_y.set_text(c.rgb[1]);
    bm.bookmark_categ_combo_z.set_text(c.rgb[2]);
    // Setting category c's colour stores the boxes as integers and rewrites the strip at once; for
    // 200, 100, 50 that is 200 + 25600 + 3276800 = 3302600.
    bm.bookmarking_categ_colours_set.click();
    EXPECT_EQ(bm.bookmark_categ_colour_array[2], (std::array<std::int32_t, 3>{std::stoi(c.rgb[0]), std::stoi(c.rgb[1]),
                                                                                std::stoi(c.rgb[2])}));
    const V lines = ch(CH_BOOKMARK_LINES);
    const std::int32_t want =
        c.by_category ? std::stoi(c.rgb[0]) + 256 * std::stoi(c.rgb[1]) + 65536 * std::stoi(c.rgb[2]) : own;
    for (const int e : {3, 4, 5}) EXPECT_EQ(lines[static_cast<std::size_t>(e)], want) << e;
    // Event 6 is past the bookmark's end, so it stays 0.
    EXPECT_EQ(lines[6], 0);
  }
}

}  // namespace
}  // namespace trevant
