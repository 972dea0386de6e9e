// A new user's walk through the main window at 1366 x 768: every control of every page is found
// by its caption or label inside a page that can be shown and scrolled to, and the demo card is
// loaded, saved and moved on by the buttons' captions.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "input/output_file.h"
#include "export/save_ops.h"
#include "gps/gps_ops.h"
#include "input/input_ops.h"
#include "input/input_state.h"
#include "input/velm_reader.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "support/gui_session.h"
#include "app/display_state.h"

namespace trevant {
namespace {

using platform::Control;
using platform::ControlKind;

// Selects the tab page `page` (in whichever tab control holds it) and every tab above it.
bool show_page(QWidget& window, const std::string& page) {
  QWidget* w = window.findChild<QWidget*>(QString::fromStdString(page));
  if (!w) return false;
  for (QWidget* p = w; p && p != &window; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
      const int i = tabs->indexOf(p);
      if (i >= 0) tabs->setCurrentIndex(i);
    }
  return true;
}

QString caption_of(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return {};
}

// Puts HOME and the configuration folder back when a test has moved them.
struct RestoreEnv {
  QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
  ~RestoreEnv() {
    qputenv("HOME", home);
    if (config.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", config);
  }
};

// Presses the button captioned `caption`; false when there is none or it is disabled.
bool press(QWidget& window, const QString& caption) {
  for (auto* b : window.findChildren<QPushButton*>())
    if (b->text() == caption && b->isEnabled()) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  return false;
}

TEST(PagesGui, EveryControlIsFoundByItsCaptionOrLabelAndTheDemoCardIsSavedByCaption) {
  test::TempDir home;
  RestoreEnv restore;
  // No desktop folder to put in the output folder box: the export lands next to the card.
  qputenv("HOME", QByteArray::fromStdString((home.path() / "absent").string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / "config").string()));
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  QWidget& window = s.shell->main_window();
  window.resize(1366, 740);
  ASSERT_TRUE(s.load_demo_card(0.5, "20000"));
  App& app = s.app();

  std::vector<std::string> missing;
  for (Control* c : app.controls.all()) {
    const platform::Placement& p = c->placement();
    if (!p.in_table() || !c->visible()) continue;
    Control* parent = app.controls.find(p.parent);
    if (parent && !parent->visible()) continue;  // a hidden panel and what it holds
    // The page: the tab page itself, or the tab page of the panel holding the control.
    std::string page = p.parent;
    if (parent && parent->placement().in_table()) page = parent->placement().parent;
    bool hidden = false;  // on a page inside a hidden panel (the start-up pages after a load)
    for (QWidget* q = window.findChild<QWidget*>(QString::fromStdString(page)); q; q = q->parentWidget())
      if (Control* pc = app.controls.find(q->objectName().toStdString()); pc && !pc->visible()) hidden = true;
    if (hidden) continue;
    if (!show_page(window, page)) {
      missing.push_back(c->name() + ": no page " + page);
      continue;
    }
    auto* w = window.findChild<QWidget*>(QString::fromStdString(c->name()));
    if (!w) {
      missing.push_back(c->name() + ": no widget");
      continue;
    }
    if (auto* scroll = window.findChild<QScrollArea*>(QString::fromStdString(page + "_scroll"))) scroll->ensureWidgetVisible(w);
    QTest::qWait(0);
    if (!w->isVisible() || w->visibleRegion().isEmpty()) missing.push_back(c->name() + ": not visible on " + page);
    const QString want = QString::fromStdString(p.label.empty() ? c->text() : p.label);
    if (!p.label.empty()) {
      auto* label = window.findChild<QLabel*>(QString::fromStdString(c->name() + "_label"));
      if (!label || label->text() != want || !label->isVisible()) missing.push_back(c->name() + ": label");
    } else if (!caption_of(w).isEmpty() && caption_of(w) != want) {
      missing.push_back(c->name() + ": caption " + caption_of(w).toStdString());
    }
  }
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);

  // Save and the next split, pressed by caption.
  show_page(window, "tab_file_select");
  QPushButton* save = nullptr;
  QPushButton* next = nullptr;
  for (auto* b : window.findChildren<QPushButton*>()) {
    if (b->text() == "Save data") save = b;
    if (b->text() == "Next split") next = b;
  }
  ASSERT_TRUE(save && next);
  ASSERT_TRUE(save->isEnabled());
  QTest::mouseClick(save, Qt::LeftButton);
  const auto saved = s.dir.path() / "demo_data_1.txt";
  EXPECT_TRUE(test::wait_for([&] { return std::filesystem::exists(saved); }, 10000))
      << saved << " " << app.display.split_filename.text() << " " << app.io.textBox3.text() << " "
      << app.console.lines().back();
  // The saved file is named to the user (a balloon, or the status line without a tray).
  EXPECT_TRUE(s.dialogs.was_shown(std::string(kFileSaved) + saved.string()));
  ASSERT_NE(window.findChild<QLabel*>("status_line"), nullptr);
  window.grab().save(QString::fromStdString((test::test_output_folder() / "pages_after_save.png").string()));
  if (next->isEnabled()) {
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == 2 && app.mainloop.redraw_screen == 0; }));
  }
}

// The "Save data" page showed the card's folder as "Data file folder" while the saves went to the
// output folder: the folders the page shows are where the file lands, and the card's folder is
// shown beside the card.
TEST(PagesGui, TheSavePageShowsNoFolderButTheOneTheSaveLandsIn) {
  test::TempDir home;
  RestoreEnv restore;
  std::filesystem::create_directories(home.path() / "Desktop");  // a TXT card's output folder
  qputenv("HOME", QByteArray::fromStdString(home.path().string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / "config").string()));
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  QWidget& window = s.shell->main_window();
  window.resize(1366, 740);
  ASSERT_TRUE(s.load_demo_card(0.1, "20000"));
  App& app = s.app();
  const auto same = [](const QString& shown, const std::filesystem::path& folder) {
    std::error_code ec;
    return !shown.isEmpty() && std::filesystem::equivalent(shown.toStdString(), folder, ec);
  };

  show_page(window, "tab_file_select");
  ASSERT_TRUE(press(window, "Save data"));
  const auto saved = home.path() / "Desktop" / "demo_data_1.txt";
  ASSERT_TRUE(test::wait_for([&] { return std::filesystem::exists(saved); }, 10000)) << app.io.textBox3.text();
  EXPECT_FALSE(std::filesystem::exists(s.dir.path() / "demo_data_1.txt"));

  // Every box of the save page that names a folder names the one the file went to.
  QWidget* save_page = window.findChild<QWidget*>("tab_save");
  ASSERT_NE(save_page, nullptr);
  for (auto* box : save_page->findChildren<QLineEdit*>()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(box->text().toStdString(), ec)) continue;
    EXPECT_TRUE(same(box->text(), saved.parent_path())) << box->objectName().toStdString() << ": " << box->text().toStdString();
  }
  // The output folder box and the card's folder, both on the Input/Output page.
  QWidget* file_page = window.findChild<QWidget*>("tab_file_select");
  ASSERT_NE(file_page, nullptr);
  auto* output = file_page->findChild<QLineEdit*>("textBox3");
  auto* card_folder = file_page->findChild<QLineEdit*>("orv_filename_tb2");
  ASSERT_TRUE(output && card_folder);
  EXPECT_TRUE(same(output->text(), saved.parent_path())) << output->text().toStdString();
  EXPECT_TRUE(same(card_folder->text(), s.dir.path())) << card_folder->text().toStdString();
}

// The trace switches carried "Show" or "Group switch (with Show):" and "Invert pressure" where the
// researcher looks for "Graph VeDBA" or "Invert visually"; two messages named buttons that the
// window did not have. Every caption is found on its control, every named button on the window.
TEST(PagesGui, TheSwitchesCarryTheirCaptionsAndEveryMessageNamesAButtonTheWindowShows) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  QWidget& window = s.shell->main_window();
  const std::pair<const char*, const char*> captions[] = {
      {"CB1", "Graph acceleration (raw / smoothed)"}, {"CB2", "Graph magnetometry"}, {"CB3", "Graph temperature"},
      {"CB4", "Graph pressure"}, {"CB5b", "Smoothed"}, {"CB6", "Graph VeDBA"}, {"CB7", "Show GPS fixes by time"},
      {"CB8", "Velocity/VeDBA"}, {"inv_pressure_cb", "Invert visually"},
  };
  for (const auto& [name, caption] : captions) {
    auto* box = window.findChild<QAbstractButton*>(name);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->text().toStdString(), caption) << name;
  }
  // Each trace group on "Traces" holds the switches of what its title names: one "Show" for a
  // smoothed VeSBA, and no title speaks of the code's copies.
  for (const char* title : {"Smoothed VeSBA in g", "Smoothed VeSBA+ in g"}) {
    auto* group = window.findChild<QGroupBox*>(QString("group:tab_traces:") + title);
    ASSERT_NE(group, nullptr) << title;
    EXPECT_EQ(group->findChildren<QAbstractButton*>().size(), 1) << title;
  }
  for (auto* group : window.findChildren<QGroupBox*>())
    EXPECT_FALSE(group->title().contains("working copy")) << group->title().toStdString();
  // The buttons the messages name, each as the window shows it.
  struct Message {
    const char* text;
    const char* button;
  };
  const Message messages[] = {
      {kGpsRecoveryInitiated, "Save GPS"},
      {kVelmHeadingImportedMessage, "Override imported heading"},
      {kSaveAllSplitsOneEvent, "Save all splits"},
      {kGpsWhenToLoad, "Preload IMU/Mag"},
      {kMultiGpsFileLayouts, "Preload GPS data file"},
      {kNoEventsToLoad, "Select data file"},
  };
  for (const Message& m : messages) {
    EXPECT_NE(std::string(m.text).find(std::string("\"") + m.button + "\""), std::string::npos) << m.text;
    bool found = false;
    for (auto* b : window.findChildren<QPushButton*>()) found |= b->text().toStdString() == m.button;
    EXPECT_TRUE(found) << m.button << " named by: " << m.text;
  }
}


// The bookmark list was sized by the style's guess for its entries, which left its field a few
// pixels short: the chosen bookmark read "... Event 215568 to 21556" at 1366 x 768. Bookmarks made
// by the page's own button show their chosen entry whole in the list.
TEST(PagesGui, TheBookmarkListShowsTheChosenBookmarkWhole) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  QWidget& window = s.shell->main_window();
  window.resize(1366, 740);
  ASSERT_TRUE(s.load_demo_card(0.1, "20000"));
  show_page(window, "tab_bookmarks");
  ASSERT_TRUE(press(window, "Create bookmarks from next integer minute at left white line of this length"));
  auto* list = window.findChild<QComboBox*>("bookmark_combo");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(test::wait_for([&] { return list->count() >= 2; }, 10000));
  for (int k : {0, list->count() - 1}) {
    list->setCurrentIndex(k);
    // The page's layout gives the list its new width at the next pass of the event loop.
    test::wait_for([&] { return list->width() >= std::max(list->minimumWidth(), list->sizeHint().width()); }, 5000);
    QStyleOptionComboBox opt;
    opt.initFrom(list);
    opt.rect = list->rect();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list);
    // The style draws the label one pixel inside the field on each side.
    EXPECT_GE(field.width() - 2, list->fontMetrics().horizontalAdvance(list->currentText()))
        << list->currentText().toStdString() << " in a list " << list->width() << " pixels wide";
  }
}

}  // namespace
}  // namespace trevant
