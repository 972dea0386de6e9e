// The Input/Output page in the running program's main window: a generated card chosen through a
// type button (scripted dialog) updates the page's widgets.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/app.h"
#include "input/input_ops.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/gui_session.h"
#include "ui/main_window.h"
#include "ui/shell.h"

namespace trevant {
namespace {

using test::find;

TEST(InputOutputPage, ChoosingACardThroughTheTypeButtonUpdatesThePage) {
  // The session runs the real main window with the file-select page shown. The test stops early if
  // the window was never exposed.
  test::GuiSession session([](ui::Shell& shell) { shell.app().main_window.show_main_pages("tab_file_select"); });
  ASSERT_TRUE(session.exposed);
  auto& dir = session.dir;
  auto& dialogs = session.dialogs;
  ui::Shell& shell = *session.shell;
  QWidget& window = shell.main_window();

  test::CardImageBuilder card(test::CardLayoutKind::WPK);
  // The card is built with 400 data sectors and one stale sector at 20 readings per clock step.
  // The page later reports 400 * 43 events, so only the data sectors are counted, at 43 events per
  // sector.
  card.command("AMTP-----20").structure_code("WPK").date(14, 12, 2026).uniform_clock(23, 50, 0, 20).data(400).stale_sectors(1);
  // The file name contains a space, and it must reach textBox2 unchanged.
  const auto path = dir.file("penguin 3.txt");
  card.write(path);
  // This queued answer is taken by the open-file dialog that the TXT button click raises.
  dialogs.file_answers.push_back(path.string());

  auto* page = find(window, "tab_file_select");
  auto* txt = find<QPushButton>(window, "select_file_by_type_button_txt");
  ASSERT_TRUE(page && txt);
  EXPECT_TRUE(page->isAncestorOf(txt));
  EXPECT_TRUE(txt->isVisible());
  QTest::mouseClick(txt, Qt::LeftButton);

  // Analysis shows exactly one message box, the one saying the file was analysed.
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kFileAnalysed});
  ASSERT_EQ(dialogs.shown.front().kind, platform::ScriptedDialogs::Kind::OpenFile);
  // The TXT button opens the dialog with filter index 1 preselected.
  EXPECT_EQ(dialogs.shown.front().request.preselected_filter, 1);
  const auto text = [&](const char* name) { return find<QLineEdit>(window, name)->text().toStdString(); };
  EXPECT_EQ(text("textBox2"), path.string());
  // 400 sectors times 43 events gives 17200.
  EXPECT_EQ(text("textBox4"), std::to_string(400 * 43));
  EXPECT_EQ(text("xfiles"), "1");
  EXPECT_EQ(text("freq_det_val"), "20");
  // The estimate must match the shared formatter for the same event count and rate.
  EXPECT_EQ(text("hours_est"), format_hours_estimate(400 * 43, 20));
  EXPECT_EQ(text("start_h"), "23");
  EXPECT_EQ(text("stop_d"), "2");
  EXPECT_EQ(text("year_offset"), "2026");
  EXPECT_EQ(text("day_offset"), "14");
  auto* select = find<QPushButton>(window, "select_file_to_convert_button");
  // After a file is analysed, the selection buttons are disabled, while conversion and the
  // working-directory button stay enabled.
  EXPECT_FALSE(select->isEnabled());
  EXPECT_FALSE(txt->isEnabled());
  EXPECT_FALSE(find<QPushButton>(window, "select_file_by_type_button_brs")->isEnabled());
  EXPECT_TRUE(find<QPushButton>(window, "convertnow")->isEnabled());
  EXPECT_TRUE(find<QPushButton>(window, "set_working_directory_button")->isEnabled());
  EXPECT_TRUE(find(window, "keller_depth_choice_panel")->isVisible());

  // The command-string viewer opens over the page and closes again.
  auto* view = find<QPushButton>(window, "view_command_string_button");
  // The same button toggles the viewer: it opens it and relabels itself, and a second click closes
  // it.
  QTest::mouseClick(view, Qt::LeftButton);
  auto* box = find<QPlainTextEdit>(window, "view_command_string_tb");
  EXPECT_TRUE(box->isVisible());
  // rfind with position 0 only matches at the start, so this checks the text begins with the
  // command and special-character lines.
  EXPECT_EQ(box->toPlainText().toStdString().rfind("Command string: AMTP-----20\nSpecial characters: WPK", 0), 0u);
  EXPECT_EQ(view->text().toStdString(), "Close command string viewer");
  const auto shot = test::test_output_folder() / "input_output_page.png";
  // A screenshot of the open viewer is saved to the test output folder, and the save must succeed.
  EXPECT_TRUE(window.grab().save(QString::fromStdString(shot.string())));
  QTest::mouseClick(view, Qt::LeftButton);
  EXPECT_FALSE(box->isVisible());
}

}  // namespace
}  // namespace trevant
