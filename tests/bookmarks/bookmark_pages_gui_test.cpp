// The Bookmarks and Marked Events pages in the program's main window: marked events typed into
// the page's boxes become bookmarks through its buttons, and the bookmark list shows them.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/gui_session.h"
#include "ui/main_window.h"
#include "ui/shell.h"

namespace trevant {
namespace {

using test::find;

// Selecting all of the box's text first makes the typed keys replace what is there instead of
// appending to it. A failed ASSERT here returns only from this helper, so the test itself keeps
// running.
void type_into(QWidget& root, const char* name, const char* text) {
  auto* edit = find<QLineEdit>(root, name);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// This follows one path through the window: load a split, type two marked ranges on the Marked
// Events page, then make bookmarks from them on the Bookmarks page and read the list back.
TEST(BookmarkPages, MarkedEventsTypedOnThePageBecomeListedBookmarks) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  auto& dialogs = session.dialogs;
  ui::Shell& shell = *session.shell;
  QWidget& window = shell.main_window();
  App& app = shell.app();

  // Split 2 of a 40-event file in splits of 10 events (events 5 ... 14) is loaded.
  LoadSizes sizes;
  sizes.target_events = sizes.events_per_file = 10;
  sizes.total_events = 40;
  app.store.initial_events_per_file = app.store.events_per_file = 10;
  app.store.total_events = 40;
  // The arrays must exist before the load button is clicked. The ASSERT stops the test here,
  // because nothing after this point works without them.
  ASSERT_TRUE(allocate_memory_to_arrays(app.arrays, sizes, dialogs, app.console));
  app.store.target_events = 10;
  app.mainloop.split_loaded_tb_value = 2;

  QTest::mouseClick(find<QPushButton>(window, "startup_load_data_button"), Qt::LeftButton);
  auto* tabs = find<QTabWidget>(window, "tabControl1");
  ASSERT_NE(tabs, nullptr);
  // The page has to be visible before typing, or the key clicks would go to a hidden widget.
  tabs->setCurrentWidget(find(window, "tab_marked_events"));
  QWidget& page = *find(window, "tab_marked_events");
  ASSERT_TRUE(page.isVisible());

  // Events 7 ... 9 and 12 ... 13 of the file (counted from 1) get values 3 and 5.
  const char* ranges[2][3] = {{"7", "10", "3"}, {"12", "14", "5"}};
  // Each row gives the start box, the stop box and the value box. The stop entry is one past the
  // last marked event, so "7" and "10" mark events 7 to 9.
  for (const auto& r : ranges) {
    type_into(page, "mark_global_events_xyz_tbx", r[0]);
    type_into(page, "mark_global_events_xyz_tby", r[1]);
    type_into(page, "mark_global_events_xyz_tbz", r[2]);
    QTest::mouseClick(find<QPushButton>(page, "mark_global_events_xyz_button"), Qt::LeftButton);
  }
  // gtest streams the message only when the check fails, so front() is read only when the list is
  // not empty.
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  // Events 7 to 9 counted from 1 are file indices 6 to 8. Split 2 starts at file index 5, so they
  // become split indices 1 to 3. Events 12 to 13 become split indices 6 to 7.
  EXPECT_EQ(app.store.at(CH_MARKED_EVENTS, 1), 3);
  EXPECT_EQ(app.store.at(CH_MARKED_EVENTS, 6), 5);

  tabs->setCurrentWidget(find(window, "tab_bookmarks"));
  QWidget& bookmarks = *find(window, "tab_bookmarks");
  // Groups wider than the main window made the page scroll sideways and cut its instructions.
  auto* scroll = find<QScrollArea>(window, "tab_bookmarks_scroll");
  ASSERT_NE(scroll, nullptr);
  // A zero wait lets pending layout events run, so the scroll bar range is current when it is
  // read.
  QTest::qWait(0);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
      << "page " << scroll->widget()->sizeHint().width() << " px, window " << window.width() << " px";
  // The two separate marked runs give exactly two bookmarks.
  QTest::mouseClick(find<QPushButton>(bookmarks, "bookmarks_create_for_marked_events_1_9_button"), Qt::LeftButton);
  auto* list = find<QComboBox>(bookmarks, "bookmark_combo");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // The list names the odd split that holds the bookmark. File indices 6 to 8 lie in split 1 (0 to
  // 9), and 11 to 12 lie in split 3 (10 to 19). Event numbers are shown counted from 1.
  EXPECT_EQ(list->itemText(0).toStdString(), "Bookmark no. 1: Split: 1 Event 7 to 9");
  EXPECT_EQ(list->itemText(1).toStdString(), "Bookmark no. 2: Split: 3 Event 12 to 13");
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_EQ(find<QLineEdit>(bookmarks, "number_of_bookmarks_tb")->text().toStdString(), "2");
  // The bookmark-number channel of the loaded split carries 1 at index 2 and 2 at index 7, the
  // same split indices as the marks above.
  EXPECT_EQ(app.store.at(CH_BOOKMARK_NUMBER, 2), 1);
  EXPECT_EQ(app.store.at(CH_BOOKMARK_NUMBER, 7), 2);
  EXPECT_TRUE(window.grab().save(QString::fromStdString((test::test_output_folder() / "bookmarks_page.png").string())));
  // The page is switched back so its own screenshot can be taken.
  tabs->setCurrentWidget(&page);
  EXPECT_TRUE(window.grab().save(QString::fromStdString((test::test_output_folder() / "marked_events_page.png").string())));
}

}  // namespace
}  // namespace trevant
