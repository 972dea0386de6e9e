// The running program end to end under a display: a generated card is chosen, "Load data" is
// pressed, the trace windows appear, the next and previous splits load, the wheel reaches the
// trace window's handler instead of zooming, and the program closes through its question; with
// nothing happening the pass timer sleeps, and input, control changes and requests wake it.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

#include "app/app.h"
#include "input/card_scan.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "qt/loop_driver.h"
#include "support/card_image.h"
#include "support/gui_session.h"
#include "app/display_state.h"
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

  // Next split, then back (the interpolation answer of the first load holds).
  app.io.next_portion.click();
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == 2; }));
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

// A long card scan lets the windows' pending events run at each progress count (so the count
// shows), and no pass begins inside the scan. (The user's own input waits for the scan: the window
// system's events are left queued, which a test cannot post from within the program.)
TEST(MainLoopGui, ALongScanLetsWindowEventsRunButNoPass) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  ui::Shell& shell = *session.shell;
  App& app = shell.app();

  // Just over one progress step of sectors.
  test::CardImageBuilder card(test::CardLayoutKind::SWx);
  card.structure_code("SWL").uniform_clock(8, 0, 0, 40).data(kProgressSteps + 100);
  const auto path = session.dir.file("long.txt");
  card.write(path);

  QObject context;
  bool posted = false, ran_during_scan = false;
  std::int64_t passes_at_progress = -1, passes_in_pump = -2;
  const int id = app.io.textBox4.updated.connect([&] {
    if (posted || app.io.textBox4.text() != std::to_string(kProgressSteps)) return;
    posted = true;
    passes_at_progress = app.mainloop.passes;
    QTimer::singleShot(0, &context, [&] {
      // The scan writes the event count over its progress count when it ends.
      ran_during_scan = app.io.textBox4.text() == std::to_string(kProgressSteps);
      passes_in_pump = app.mainloop.passes;
    });
  });

  session.dialogs.file_answers.push_back(path.string());
  app.main_window.startup_load_data_button.click();
  app.io.select_file_by_type_button_txt.click();
  app.io.eventsperfile.set_text("2000");
  session.dialogs.yes_no_answers.push_back(false);
  auto* load = shell.main_window().findChild<QPushButton*>("convertnow");
  ASSERT_NE(load, nullptr);
  QTest::mouseClick(load, Qt::LeftButton);
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == 1; }, 60000));
  app.io.textBox4.updated.disconnect(id);

  ASSERT_TRUE(posted);
  EXPECT_TRUE(ran_during_scan);
  EXPECT_EQ(passes_in_pump, passes_at_progress);
}

// The magnetometer scan's pump: a click in the 3-D scene runs (it stops the scan), a click
// anywhere else is dropped; and a pass that falls due inside a pump waits for the step to end.
TEST(MainLoopGui, APumpRunsNoPassAndLetsInputReachOnlyItsWidget) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  ASSERT_TRUE(session.load_demo_card(0.05, "5000"));
  App& app = session.app();
  QWidget scene;
  QCheckBox in_scene("in the scene", &scene);
  QCheckBox elsewhere("elsewhere");
  scene.show();
  elsewhere.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene) && QTest::qWaitForWindowExposed(&elsewhere));
  const auto post_click = [](QWidget& w) {
    const QPoint at = w.rect().center();
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                                                    Qt::NoModifier));
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                                                    Qt::NoModifier));
  };
  post_click(in_scene);
  post_click(elsewhere);
  // A control's change wakes the pass timer (it is turned and turned back).
  platform::CheckBox& any = app.display.colour_2D_by_category_cb;
  any.set_checked(!any.checked());
  any.set_checked(!any.checked());
  ASSERT_FALSE(session.shell->loop_driver().sleeping());
  QTest::qSleep(3 * qt::LoopDriver::kPassIntervalMs);
  const std::int64_t passes = app.mainloop.passes;
  qt::pump_window_events(&scene);
  EXPECT_EQ(app.mainloop.passes, passes);
  EXPECT_TRUE(in_scene.isChecked());
  // Back in the event loop the pass that fell due runs (however busy the machine); the click
  // elsewhere was dropped by the pump, not merely left queued.
  EXPECT_TRUE(test::wait_for([&] { return app.mainloop.passes > passes; }));
  EXPECT_FALSE(elsewhere.isChecked());
}

TEST(MainLoopGui, ThePassTimerSleepsWhileIdleAndWakesOnInputChangesAndActivities) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  ASSERT_TRUE(session.load_demo_card(0.05, "5000"));
  ui::Shell& shell = *session.shell;
  App& app = shell.app();
  qt::LoopDriver& driver = shell.loop_driver();
  // Loaded and drawn, nothing pending: the timer stops.
  ASSERT_TRUE(test::wait_for([&] { return driver.sleeping(); }, 5000));
  // The redraw timer wakes the loop every 3 s: the quiet window below starts right after one of
  // its passes, so it lies between two of them whenever the load happens to end.
  const std::int64_t before_tick = app.mainloop.passes;
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.passes > before_tick; }, 4000));
  ASSERT_TRUE(test::wait_for([&] { return driver.sleeping(); }, 5000));
  const std::int64_t passes = app.mainloop.passes;
  QTest::qWait(300);
  EXPECT_EQ(app.mainloop.passes, passes);  // no pass while asleep

  // A control changed from code (as a handler or a test does) wakes it: the pass reacts.
  app.display.colour_2D_by_category_cb.set_checked(!app.display.colour_2D_by_category_cb.checked());
  EXPECT_FALSE(driver.sleeping());
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.passes > passes; }, 2000));
  ASSERT_TRUE(test::wait_for([&] { return driver.sleeping(); }, 5000));

  // Input in the main window wakes it.
  const std::int64_t before_click = app.mainloop.passes;
  QTest::mouseMove(&shell.main_window(), shell.main_window().rect().center());
  QTest::mouseClick(&shell.main_window(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.passes > before_click; }, 2000));

  // A per-pass activity keeps it running until it ends.
  ASSERT_TRUE(test::wait_for([&] { return driver.sleeping(); }, 5000));
  bool busy = true;
  app.mainloop.keep_awake.push_back([&busy](const App&) { return busy; });
  app.mainloop.request_redraw();
  shell.main_loop().request_redraw();
  app.display.colour_2D_by_category_cb.set_checked(!app.display.colour_2D_by_category_cb.checked());
  const std::int64_t running = app.mainloop.passes;
  EXPECT_TRUE(test::wait_for([&] { return app.mainloop.passes > running + 5; }));
  EXPECT_FALSE(driver.sleeping());
  busy = false;
  EXPECT_TRUE(test::wait_for([&] { return driver.sleeping(); }, 5000));
  app.mainloop.keep_awake.clear();
}

}  // namespace
}  // namespace trevant
