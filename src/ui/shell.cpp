#include "ui/shell.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/app.h"
#include "qt/console_window.h"
#include "qt/qt_dialogs.h"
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
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    env.screen_width = screen->size().width();
    env.screen_height = screen->size().height();
  }
  env.console_echo = options.console_echo;
  env.settings_folder = options.settings_folder;

  app_ = std::make_unique<App>(env);
  if (qt_dialogs_) qt_dialogs_->set_console(&app_->console);
  if (app_->resolution.console_on) console_window_ = std::make_unique<qt::ConsoleWindow>(app_->console);
  main_window_ = std::make_unique<MainWindow>(*app_);
  if (qt_dialogs_) qt_dialogs_->set_parent(main_window_.get());
}

Shell::~Shell() {
  // Windows go before the application object whose controls they show.
  main_window_.reset();
  console_window_.reset();
  app_.reset();
}

void Shell::show() {
  if (console_window_) console_window_->show();
  main_window_->show();
  main_window_->raise();
}

}  // namespace trevant::ui
