// Bookmarks and marked events through real loads of a generated card by the main loop: the store
// and the whole file's marked events stay while the user moves between splits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

TEST(BookmarkLoads, MarksAndBookmarksSurviveMovingBetweenSplits) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  const auto owned = test::make_test_app(dialogs, dir.path() / "config");
  App& app = *owned;
  FakeImageWindows windows;
  MainLoop loop(app, windows);

  // An SWL card of 40 sectors (2,160 events), loaded in splits of 540 events.
  test::CardImageBuilder card(test::CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(10, 0, 0, 40).data(40).stale_sectors(1);
  const auto path = dir.file("card.txt");
  card.write(path);
  dialogs.file_answers.push_back(path.string());
  app.io.select_file_by_type_button_txt.click();
  app.io.eventsperfile.set_text("540");
  dialogs.yes_no_answers.push_back(false);
  app.io.convertnow.click();
  loop.run_pass();
  ASSERT_EQ(app.mainloop.split_loaded_tb_value, 1);
  const auto move = [&](platform::Button& b) {
    b.click();
    dialogs.yes_no_answers.push_back(false);
    loop.run_pass();
    loop.run_pass();
  };

  // Events 301 ... 399 of the file (counted from 1) get value 7; a bookmark covers them.
  app.bookmarks.mark_global_events_xyz_tbx.set_text("301");
  app.bookmarks.mark_global_events_xyz_tby.set_text("400");
  app.bookmarks.mark_global_events_xyz_tbz.set_text("7");
  app.bookmarks.mark_global_events_xyz_button.click();
  app.bookmarks.bookmarks_create_for_marked_events_1_9_button.click();
  ASSERT_EQ(app.bookmarks.bookmark_index(), 1);

  move(app.io.next_portion);  // split 2: events 270 ... 809
  ASSERT_EQ(app.mainloop.split_loaded_tb_value, 2);
  EXPECT_EQ(app.store.at(CH_MARKED_EVENTS, 30), 7);
  EXPECT_EQ(app.store.at(CH_MARKED_EVENTS, 128), 7);
  EXPECT_EQ(app.store.at(CH_MARKED_EVENTS, 129), 0);
  EXPECT_EQ(app.store.at(CH_BOOKMARK_NUMBER, 30), 1);
  EXPECT_EQ(app.store.at(CH_BOOKMARK_NUMBER, 29), 0);
  // A mark made in split 2 goes back to the file.
  app.overlay.values_slider_value = 500;
  app.overlay.values2_slider_value = 509;
  app.bookmarks.expression_build_marked_events_category_value_tb.set_text("4");
  manual_create_marked_events_selected(app);

  move(app.io.prev_split_button);  // split 1 again
  ASSERT_EQ(app.mainloop.split_loaded_tb_value, 1);
  EXPECT_EQ(app.store.at(CH_MARKED_EVENTS, 300), 7);
  EXPECT_EQ(app.store.at(CH_BOOKMARK_NUMBER, 300), 1);
  EXPECT_EQ(app.store.marked_events_global[770], 4);
  EXPECT_EQ(app.store.marked_events_global[779], 4);
  EXPECT_EQ(app.bookmarks.bookmark_combo.items().size(), 1u);
}

}  // namespace
}  // namespace trevant
