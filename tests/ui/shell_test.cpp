// The program's windows as main.cpp puts them together: splash, console window and the main
// window with its start-up pages over the tabbed pages.
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app.h"
#include "config/resolution.h"
#include "platform/scripted_dialogs.h"
#include "qt/console_window.h"
#include "support/gui_session.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/shell.h"
#include "ui/splash_window.h"

namespace trevant {
namespace {

using test::find;

// Grabs the widget as it is drawn now and saves the image in the test output folder. A failed save
// is a non-fatal expectation that reports the path, so the test still runs to its end.
void save_screenshot(QWidget& w, const char* file) {
  const auto path = test::test_output_folder() / file;
  EXPECT_TRUE(w.grab().save(QString::fromStdString(path.string()))) << path;
}

// Each test gets its own scripted dialogs and its own temporary settings folder. options() points
// a Shell at both and turns console echo off, so no dialog or settings file from one test reaches
// another.
class ShellTest : public testing::Test {
 protected:
  ui::ShellOptions options() {
    ui::ShellOptions o;
    o.dialogs = &dialogs_;
    // Only the path is set here; nothing creates the folder. The resolution test creates it itself
    // before it writes resolution.ini.
    o.settings_folder = settings_.path() / "VELM";
    o.console_echo = false;
    return o;
  }
  // The Shell built in each test body is destroyed before this fixture, so the dialogs pointer
  // stored in the options stays valid for the Shell's whole life.
  platform::ScriptedDialogs dialogs_;
  test::TempDir settings_;
};

TEST_F(ShellTest, StartsWithTheStartUpPagesOverTheTabbedPagesAndLeadsToInputOutput) {
  ui::Shell shell(options());
  shell.show();
  QWidget& window = shell.main_window();
  // The test waits until the window is exposed so that the geometry, childAt and grab below see
  // the real layout and not the one before showing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.objectName(), "Form1");

  auto* tabs1 = find<QTabWidget>(window, "tabControl1");
  auto* tabs2 = find<QTabWidget>(window, "tabControl2");
  auto* panel = find(window, "primary_panel");
  auto* startup = find<QTabWidget>(window, "tabControl14");
  auto* load_button = find<QPushButton>(window, "startup_load_data_button");
  find(window, "opengl_panel_cover");
  find(window, "tab_file_select");
  find(window, "tab_save");
  ASSERT_TRUE(tabs1 && tabs2 && panel && startup && load_button);

  // The start-up pages, in order, cover the tabbed pages.
  const QStringList captions{"Load a data file", "Merge .raw files", "Convert CSV Tab files",
                             "Merge CSV Tab files", "Merge ML Ethograms"};
  // The count must match before tabText is indexed. A shorter tab list would fail here instead of
  // reading past the end.
  ASSERT_EQ(startup->count(), captions.size());
  for (int i = 0; i < captions.size(); ++i) EXPECT_EQ(startup->tabText(i), captions[i]);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->geometry().contains(tabs1->geometry()));
  // Containment alone would also hold if the panel lay under the tabs. Resolving the widget at
  // tabs1's centre to a descendant of the panel shows that the panel is the one on top.
  EXPECT_TRUE(panel->isAncestorOf(window.childAt(tabs1->geometry().center())));
  save_screenshot(window, "startup_pages.png");
  // Nothing of the main tabs shows beside the start-up tabs: their tab bar once showed through
  // the panel there ("Network in/out" cut by "Merge ML Ethograms").
  const QImage shot = window.grab().toImage();
  // This is the start-up tab bar's rectangle, mapped into window coordinates so that it matches
  // the pixels of the window grab.
  const QRect bar(startup->tabBar()->mapTo(&window, QPoint(0, 0)), startup->tabBar()->size());
  const QColor back = panel->palette().color(QPalette::Window);
  const int panel_right = panel->mapTo(&window, QPoint(panel->width(), 0)).x();
  // The scan strip runs from 30 px right of the last tab to 30 px inside the panel's right edge.
  // It must not be empty, or the pixel check below would pass without looking at anything.
  ASSERT_LT(bar.right() + 30, panel_right - 30);
  // Counts the pixels in the strip beside the tabs that differ from the panel's window colour. The
  // top and bottom 2 px of the bar are skipped. Any pixel of the main tab bar showing through
  // counts as foreign.
  int foreign = 0;
  for (int x = bar.right() + 30; x < panel_right - 30; ++x)
    for (int y = bar.top() + 2; y < bar.bottom() - 2; ++y) foreign += shot.pixelColor(x, y) != back;
  EXPECT_EQ(foreign, 0);

  // Clicking a start-up page selects it in the model too.
  QTest::mouseClick(startup->tabBar(), Qt::LeftButton, {}, startup->tabBar()->tabRect(3).center());
  EXPECT_EQ(shell.app().main_window.tabControl14.selected_index(), 3);
  QTest::mouseClick(startup->tabBar(), Qt::LeftButton, {}, startup->tabBar()->tabRect(0).center());
  ASSERT_TRUE(load_button->isVisible());

  // The load button leaves the start-up pages: the model flag clears, the covering panel hides,
  // and the second tab control lands on the file-select page.
  QTest::mouseClick(load_button, Qt::LeftButton);
  EXPECT_FALSE(shell.app().main_window.startup_pages_shown());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(tabs1->isVisible());
  EXPECT_EQ(tabs2->currentWidget()->objectName(), "tab_file_select");
  save_screenshot(window, "input_output_page.png");

  // Google Test streams the failure message only when the check fails. front() is therefore read
  // only when the list is not empty.
  EXPECT_TRUE(dialogs_.shown.empty()) << "unexpected message: " << dialogs_.shown.front().text;
}

// The shell reads resolution.ini while it is being constructed. The file must exist before the
// Shell is made, and with console_on false no console window is created.
TEST_F(ShellTest, ResolutionIniSetsTheWindowSizeAndTheConsoleSwitch) {
  ResolutionSettings r;
  r.main_window_width = 1200;
  r.main_window_height = 320;
  r.console_on = false;
  std::filesystem::create_directories(options().settings_folder);
  ASSERT_TRUE(write_resolution_ini(options().settings_folder / "resolution.ini", r));

  ui::Shell shell(options());
  EXPECT_EQ(shell.console_window(), nullptr);
  EXPECT_EQ(shell.main_window().size(), QSize(1200, 320));
}

// The first line was written before the console window existed. The last one is written after it,
// so the widget holds both the buffered line and the live line.
TEST_F(ShellTest, ConsoleWindowShowsTheLinesWrittenBeforeAndAfterItOpened) {
  ui::Shell shell(options());  // no resolution.ini: the console is on
  ASSERT_NE(shell.console_window(), nullptr);
  shell.app().console.write_line("after the window");
  const QStringList lines = shell.console_window()->widget()->toPlainText().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines.front().endsWith(" Console running")) << lines.front().toStdString();
  EXPECT_EQ(lines.back(), "after the window");
  // The widget keeps at most 9999 blocks, so older lines are dropped once that many are reached.
  EXPECT_EQ(shell.console_window()->widget()->maximumBlockCount(), 9999);
}

// Builds App and MainWindow without a Shell. The stray label is registered and given a missing
// parent page before the window is built, so the layout failure happens inside the MainWindow
// constructor.
TEST_F(ShellTest, AControlOnAMissingPageIsALayoutFailureShownInAPauseBox) {
  AppEnvironment env;
  env.dialogs = &dialogs_;
  env.console_echo = false;
  env.settings_folder = options().settings_folder;
  App app(env);
  platform::Label stray(app.controls, "stray_label", "lost");
  stray.placement().parent = "no_such_page";

  ui::MainWindow window(app);
  // There is exactly one "Pause" box. Its text names the missing page and is also the last console
  // line.
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "Pause");
  EXPECT_NE(dialogs_.shown[0].text.find("no_such_page"), std::string::npos);
  EXPECT_EQ(app.console.lines().back(), dialogs_.shown[0].text);
  // The control still gets its widget, on the frame.
  ASSERT_NE(window.widget_for("stray_label"), nullptr);
  // With no page to hold it, the widget is parented to the window frame itself.
  EXPECT_EQ(window.widget_for("stray_label")->parentWidget(), &window);
}

// This uses only the control model, with no widgets. An unknown page name leaves the start-up
// pages but keeps tabControl2's earlier selection. The load button picks page 0 of tabControl1 and
// the file-select page of tabControl2.
TEST(MainWindowControls, LeavingTheStartUpPagesSelectsTheAskedDataPageOnly) {
  platform::ControlRegistry registry;
  MainWindowControls frame(registry);
  EXPECT_TRUE(frame.startup_pages_shown());
  frame.tabControl2.set_selected_index(1);
  frame.show_main_pages("no_such_page");
  EXPECT_FALSE(frame.startup_pages_shown());
  EXPECT_EQ(frame.tabControl2.selected_index(), 1);

  // A fresh registry and frame, so the second half starts again with the start-up pages shown and
  // no state left from the first frame.
  platform::ControlRegistry registry2;
  MainWindowControls again(registry2);
  again.tabControl2.set_selected_index(1);
  again.startup_load_data_button.click();
  EXPECT_FALSE(again.startup_pages_shown());
  EXPECT_EQ(again.tabControl1.selected_index(), 0);
  EXPECT_EQ(again.tabControl2.pages()[again.tabControl2.selected_index()].name, "tab_file_select");
}

// run() returns only once the splash has finished: 20 ms shown plus a 30 ms fade. By then its
// widget is hidden.
TEST(SplashWindow, EndsWhenTheFadeEnds) {
  ui::SplashWindow splash({.shown_ms = 20, .fade_ms = 30});
  splash.run();
  EXPECT_TRUE(splash.finished());
  EXPECT_FALSE(splash.widget()->isVisible());
}

// A 60 s display time means only the Close button can end the splash during the test. Pressing it
// twice must still run the done callback once.
TEST(SplashWindow, EndsOnceWhenCloseIsPressed) {
  ui::SplashWindow splash({.shown_ms = 60000, .fade_ms = 1000});
  int done = 0;
  splash.start([&] { ++done; });
  auto* close = splash.widget()->findChild<QPushButton*>("splash_close_button");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), "Close");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(splash.widget()));
  QTest::mouseClick(close, Qt::LeftButton);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(splash.finished());
}

}  // namespace
}  // namespace trevant
