#include "ui/shell.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include "app/allocation.h"
#include "app/app.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "qt/console_window.h"
#include "qt/cv_image_windows.h"
#include "qt/gl_host.h"
#include "qt/loop_driver.h"
#include "qt/qt_audio.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_serial.h"
#include "qt/screen_fit.h"
#include "qt/slot_guard.h"
#include "ui/main_window.h"

namespace trevant::ui {

Shell::Shell(const ShellOptions& options) {
  AppEnvironment env;
  if (options.dialogs) {
    env.dialogs = options.dialogs;
  } else {
    qt_dialogs_ = std::make_unique<qt::QtDialogs>();
    env.dialogs = qt_dialogs_.get();
  }
  QRect screen_area;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    env.screen_width = screen->size().width();
    env.screen_height = screen->size().height();
    screen_area = screen->availableGeometry();
  }
  if (options.screen_width > 0 && options.screen_height > 0) {
    env.screen_width = options.screen_width;
    env.screen_height = options.screen_height;
    screen_area &= QRect(0, 0, options.screen_width, options.screen_height);
  }
  screen_area_ = screen_area;
  env.console_echo = options.console_echo;
  env.settings_folder = options.settings_folder;

  app_ = std::make_unique<App>(env);
  install_device_audio(*app_);  // the sound device and the microphone
  install_device_serial(*app_);  // the serial port, its lists and the realtime tick's timer
  if (qt_dialogs_) qt_dialogs_->set_console(&app_->console);
  if (app_->resolution.console_on) console_window_ = std::make_unique<qt::ConsoleWindow>(app_->console);
  // The loop installs the subsystems' controls (the trace rows' switches and sliders) before the
  // main window gives every control its widget.
  auto image_windows = std::make_unique<qt::CvImageWindows>();
  qt::CvImageWindows* cv_windows = image_windows.get();
  image_windows_ = std::move(image_windows);
  MainLoopHost host;
  host.hide_tray_icon = [this] {
    if (qt_dialogs_) qt_dialogs_->hide_tray_icon();
  };
  host.quit = [] { QCoreApplication::quit(); };
  main_loop_ = std::make_unique<MainLoop>(*app_, *image_windows_, host);

  main_window_ = std::make_unique<MainWindow>(*app_);
  cv_windows->set_anchor(main_window_.get());
  if (options.screen_width > 0 && options.screen_height > 0) cv_windows->set_screen_area(screen_area);
  if (qt_dialogs_) {
    qt_dialogs_->set_parent(main_window_.get());
    qt_dialogs_->set_status_line([w = main_window_.get()](const std::string& line) { w->show_status(line); });
  }
  gl_host_ = std::make_unique<qt::QtGlHost>(*app_, main_window_.get(),
                                            main_window_->widget_for(app_->main_window.opengl_panel_cover.name()));
  // A slot that runs out of memory stops; the user hears of it and what is loaded stays.
  qt::set_allocation_failure_handler([a = app_.get()](const std::string& where) {
    a->console.write_line(std::string(kLoadAllocationMessage) + where);
    a->dialogs.message(std::string(kLoadAllocationMessage) + where);
  });
  loop_driver_ = std::make_unique<qt::LoopDriver>(*main_loop_, main_window_.get());
  // Long scans and reads let the windows repaint and show their progress counts.
  app_->io.branches.process_events = [] { qt::pump_window_events(); };
  loop_driver_->start();
}

Shell::~Shell() {
  // The loop and its windows go first, then the windows before the application object whose
  // controls they show.
  if (qt_dialogs_) qt_dialogs_->set_status_line({});
  qt::set_allocation_failure_handler({});
  loop_driver_.reset();
  gl_host_.reset();
  main_loop_.reset();
  image_windows_.reset();
  main_window_.reset();
  console_window_.reset();
  app_.reset();
}

void Shell::show() {
  // The main window starts in the top-left corner of the screen (the image windows are placed
  // beside or below it); once the window manager has framed the windows, both are kept wholly
  // on the screen, so the main window's lower rows never run below a small screen, and the
  // console goes below the main window.
  if (!screen_area_.isEmpty()) main_window_->move(screen_area_.topLeft());
  if (console_window_) console_window_->show();
  main_window_->show();
  main_window_->raise();
  QTimer::singleShot(300, main_window_.get(), [this] {
    qt::keep_on_screen(*main_window_, screen_area_);
    if (console_window_) {
      // Below the main window, where it hides no control; where the main window takes the screen's
      // height, in the screen's lower right corner behind the main window (a click brings it up).
      QWidget& console = *console_window_->widget();
      const QRect main = main_window_->frameGeometry();
      const QRect area = !screen_area_.isEmpty() ? screen_area_
                         : main_window_->screen()  ? main_window_->screen()->availableGeometry()
                                                   : QRect();
      const QSize frame = console.frameGeometry().size();
      if (area.isEmpty() || main.bottom() + frame.height() <= area.bottom()) {
        console.move(main.left(), main.bottom() + 1);
      } else {
        console.move(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
        console.lower();
      }
      qt::keep_on_screen(console, screen_area_);
    }
  });
}

}  // namespace trevant::ui
