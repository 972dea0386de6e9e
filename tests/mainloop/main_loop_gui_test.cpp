// The running program end to end under a display: a generated card is chosen, "Load data" is
// pressed, the trace windows appear, the next and previous splits load, the wheel reaches the
// trace window's handler instead of zooming, and the program closes through its question.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

#include "app/app.h"
#include "mainloop/image_windows.h"
#include "mainloop/main_loop.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/gui_session.h"
#include "ui/main_window.h"
#include "ui/shell.h"

#include <opencv2/highgui/highgui_c.h>

namespace trevant {
namespace {

TEST(MainLoopGui, LoadsMovesBetweenSplitsAndClosesThroughTheQuestion) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  auto& dir = session.dir;
  auto& dialogs = session.dialogs;
  ui::Shell& shell = *session.shell;
  App& app = shell.app();

  test::CardImageBuilder card(test::CardLayoutKind::SWx);
  card.structure_code("SWL")
      .uniform_clock(8, 0, 0, 40)
      .samples([](std::int64_t i) {
        test::SampleValues v;
        v.acc = {static_cast<std::int16_t>(i % 4000), static_cast<std::int16_t>(2000 - i % 4000), 500};
        return v;
      })
      .data(100)
      .stale_sectors(1);
  const auto path = dir.file("card.txt");
  card.write(path);
  dialogs.file_answers.push_back(path.string());
  app.main_window.startup_load_data_button.click();
  app.io.select_file_by_type_button_txt.click();
  app.io.eventsperfile.set_text("2000");  // 5,400 events: splits of 1,944

  // "Load data", pressed in the window.
  auto* load = shell.main_window().findChild<QPushButton*>("convertnow");
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(load->isVisible() && load->isEnabled());
  dialogs.yes_no_answers.push_back(false);  // no interpolation
  QTest::mouseClick(load, Qt::LeftButton);
  ImageWindows& windows = shell.image_windows();
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == 1 && app.mainloop.redraw_screen == 0; }));
  for (const char* w : {"drawing", "drawing2", "overlay"}) EXPECT_TRUE(windows.exists(w)) << w;
  EXPECT_EQ(app.store.initial_events_per_file, 1944);
  QTest::qWait(200);

  // The wheel over the trace picture becomes a code; the picture is not zoomed.
  auto* drawing = static_cast<QWidget*>(cvGetWindowHandle("drawing"));
  ASSERT_NE(drawing, nullptr);
  QWidget* target = drawing->childAt(drawing->rect().center());
  if (!target) target = drawing;
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
  EXPECT_EQ(app.mainloop.mouse.mouse_click, 97);
  EXPECT_EQ(app.mainloop.mouse.mouse_wheel_direction, -1);

  // A resize by the user reaches the images: the window layer learns the size from the window's
  // resize event, and the loop's pass reads it without searching for the window by name.
  const int width_before = windows.rect("drawing").width;
  drawing->resize(drawing->width() + 48, drawing->height() + 32);
  EXPECT_TRUE(test::wait_for([&] {
    const WindowRect r = windows.rect("drawing");
    return r.width != width_before && app.mainloop.image_width == r.width && app.mainloop.image_height == r.height;
  }));

  // A screenshot of the windows.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const auto shot = test::test_output_folder() / "trace_windows.png";
    EXPECT_TRUE(screen->grabWindow(0).save(QString::fromStdString(shot.string())));
  }

  // Next split, then back.
  dialogs.yes_no_answers.push_back(false);
  app.io.next_portion.click();
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == 2; }));
  dialogs.yes_no_answers.push_back(false);
  app.io.prev_split_button.click();
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == 1; }));

  // Closing asks first: No keeps the program, Yes leaves it.
  dialogs.yes_no_answers.push_back(false);
  shell.main_window().close();
  QTest::qWait(50);
  EXPECT_TRUE(shell.main_window().isVisible());
  EXPECT_FALSE(app.exit_app);
  dialogs.yes_no_answers.push_back(true);
  shell.main_window().close();
  EXPECT_TRUE(app.exit_app);
  EXPECT_EQ(app.mainloop.phase, LoopPhase::Ended);
  EXPECT_FALSE(windows.exists("drawing"));
  const auto q = dialogs.questions();
  ASSERT_GE(q.size(), 2u);
  EXPECT_EQ(q[q.size() - 1], kExitQuestion);
  EXPECT_EQ(q[q.size() - 2], kExitQuestion);
  EXPECT_EQ(dialogs.unanswered, 0);
}

}  // namespace
}  // namespace trevant
