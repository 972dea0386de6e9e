// The Qt dialogs, answered by a timer that acts on the open modal window as a user would.
#include "qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "platform/console.h"
#include "support/temp_dir.h"
#include "support/skip_or_fail.h"

namespace trevant {
namespace {

// Runs `act` on the modal window once it is open; closes the window if `act` did not.
void when_modal(std::function<void(QWidget*)> act) {
  // The timer has no parent and deletes itself once it has run `act`. It polls every 10 ms because
  // the dialog opens only after the call under test starts its modal loop, which is after
  // when_modal has returned.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopping before `act` runs means one timer acts on one window only, even if `act` opens
      // another modal window.
      timer->stop();
      timer->deleteLater();
      act(modal);
      // A failed expectation inside `act` must not leave the dialog waiting forever.
      if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
    }
  });
  timer->start();
}

TEST(QtDialogs, YesNoIsAQuestionWithTextAndCaption) {
  qt::QtDialogs dialogs;
  // Each pass arms its own timer. Both answers are tried, so a box that always returned the same
  // answer would fail one of the two passes.
  for (const bool answer : {true, false}) {
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    when_modal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      text = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      // The clicked button closes the box, and yes_no must report Yes as true and No as false.
      box->button(answer ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.yes_no("File exists. Overwrite?", "Warning"), answer);
    EXPECT_EQ(text, "File exists. Overwrite?");
    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(icon, QMessageBox::Question);
  }
}

TEST(QtDialogs, OpenFileOffersTheFiltersWithThePreselectedOne) {
  test::TempDir dir;
  const auto file = dir.write("tag.cap", "x");
  qt::QtDialogs dialogs;
  platform::OpenFileRequest request;
  request.title = "Select data file";
  request.filters = {{"Text files", {"*.txt", "*.TXT"}}, {"CAP files", {"*.cap"}}, {"All files", {}}};
  // Index 1 is the second filter, "CAP files", so the dialog is expected to open with it selected;
  // the written tag.cap matches it.
  request.preselected_filter = 1;
  request.initial_folder = dir.path().string();

  QStringList filters;
  QString selected;
  when_modal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    selected = dialog->selectedNameFilter();
    dialog->selectFile(QString::fromStdString(file.string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  const auto chosen = dialogs.open_file(request);
  // Each filter becomes its name followed by its patterns in brackets, separated by spaces; an
  // empty pattern list becomes "(*)".
  EXPECT_EQ(filters, QStringList({"Text files (*.txt *.TXT)", "CAP files (*.cap)", "All files (*)"}));
  EXPECT_EQ(selected, "CAP files (*.cap)");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(std::filesystem::path(*chosen), file);

  // Cancelling the dialog must yield an empty optional, not the file chosen in the first call.
  when_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(dialogs.open_file(request).has_value());
}

TEST(QtDialogs, ChooseColourGivesTheChosenColourOrNothing) {
  qt::QtDialogs dialogs;
  when_modal([](QWidget* w) {
    auto* dialog = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(10, 200, 30));
    dialog->accept();
  });
  // The colour passed in, {1, 2, 3}, is replaced by the one set in the dialog, and its channels
  // come back unchanged.
  EXPECT_EQ(dialogs.choose_colour({1, 2, 3}), (platform::Colour{10, 200, 30}));
  when_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(dialogs.choose_colour({1, 2, 3}).has_value());
}

TEST(QtDialogs, BalloonWithoutATrayBecomesAConsoleLine) {
  // The console fallback can only be seen where there is no tray, so this test is skipped on a
  // desktop that has one.
  if (QSystemTrayIcon::isSystemTrayAvailable()) SKIP_OR_FAIL_ON_CI("this desktop has a tray");
  platform::Console console(false);
  qt::QtDialogs dialogs;
  dialogs.set_console(&console);
  dialogs.tray_balloon("Marked events", "Feed connected");
  EXPECT_EQ(console.lines().back(), "Marked events: Feed connected");
  // Without a tray no line tells the user to double-click its icon.
  const std::size_t before = console.lines().size();
  // The message passes through tray_balloon but adds no line; the count taken before the call
  // shows that nothing was appended.
  dialogs.tray_balloon("", "If minimised, double click the system tray icon to restore main control panel");
  EXPECT_EQ(console.lines().size(), before);
}

// A short message's box is wide enough for its whole title (the window manager cut it to "t...").
TEST(QtDialogs, AMessageBoxIsWideEnoughForItsTitle) {
  qt::QtDialogs dialogs;
  int title_width = 0, box_width = 0;
  QString title;
  when_modal([&](QWidget* w) {
    title = w->windowTitle();
    title_width = w->fontMetrics().horizontalAdvance(title);
    box_width = w->width();
    qobject_cast<QDialog*>(w)->accept();
  });
  // The first argument is the text and the second the title. The box must be more than 100 pixels
  // wider than the title's text.
  static_cast<platform::Dialogs&>(dialogs).message("Done", "Interpolate pressure and mag on load?");
  EXPECT_EQ(title, "Interpolate pressure and mag on load?");
  EXPECT_GT(box_width, title_width + 100);
  when_modal([&](QWidget* w) {
    title = w->windowTitle();
    qobject_cast<QDialog*>(w)->accept();
  });
  static_cast<platform::Dialogs&>(dialogs).message("File analysed");
  // With only a text given, the box's title is "Trevant".
  EXPECT_EQ(title, "Trevant");
}

}  // namespace
}  // namespace trevant
