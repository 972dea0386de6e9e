// The running program for window tests: a shell with scripted dialogs and its settings in a
// temporary folder, laid out on the top-left 1366 x 768 of the screen, shown and exposed; waiting on the event loop; the demo card loaded through
// "Load data" as a user would. Included by tests that link the Qt shell and QtTest.
#pragma once

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/shell.h"

namespace trevant::test {

// The widget of type W named `name` under root; a test failure when there is none.
template <class W = QWidget>
W* find(QWidget& root, const char* name) {
  auto* w = root.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Runs the event loop until done() holds or ms milliseconds pass; the last answer of done().
inline bool wait_for(const std::function<bool()>& done, int ms = 20000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    QTest::qWait(20);
  }
  return done();
}

struct GuiSession {
  static constexpr int kScreenWidth = 1366, kScreenHeight = 768;
  TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<ui::Shell> shell;

  // `before_show` runs on the shell before it is shown (to choose the pages shown first).
  explicit GuiSession(const std::function<void(ui::Shell&)>& before_show = {}) {
    ui::ShellOptions o;
    o.dialogs = &dialogs;
    o.settings_folder = dir.path() / "VELM";
    o.console_echo = false;
    // The smallest screen the program must work on, whatever the virtual display's size.
    o.screen_width = kScreenWidth;
    o.screen_height = kScreenHeight;
    shell = std::make_unique<ui::Shell>(o);
    if (before_show) before_show(*shell);
    shell->show();
    exposed = QTest::qWaitForWindowExposed(&shell->main_window());
  }

  App& app() { return shell->app(); }

  // Writes the demo card of `hours`, chooses it through "Load a data file" and "TXT", and presses
  // "Load data" with `events_per_file` events per split (no interpolation). True once split 1 is
  // loaded and drawn.
  bool load_demo_card(double hours, const char* events_per_file) {
    const auto path = dir.file("demo.txt");
    demo_card(hours).write(path);
    dialogs.file_answers.push_back(path.string());
    App& a = app();
    a.main_window.startup_load_data_button.click();
    a.io.select_file_by_type_button_txt.click();
    a.io.eventsperfile.set_text(events_per_file);
    auto* load = shell->main_window().findChild<QPushButton*>("convertnow");
    if (!load) return false;
    dialogs.yes_no_answers.push_back(false);  // no interpolation
    QTest::mouseClick(load, Qt::LeftButton);
    return wait_for([&a] { return a.mainloop.split_loaded_tb_value == 1 && a.mainloop.redraw_screen == 0; });
  }

  bool exposed = false;
};

}  // namespace trevant::test
