// The running program put together, in start-up order: the dialogs, the application object
// (with the screen size), the console window when resolution.ini switches it on, and the main
// window. A QApplication must exist first. Tests build the same shell with their own dialogs
// and settings folder.
#pragma once

#include <QRect>

#include <filesystem>
#include <memory>

namespace trevant {
class App;
class ImageWindows;
class MainLoop;
namespace platform {
class Dialogs;
}
namespace qt {
class QtDialogs;
class ConsoleWindow;
class LoopDriver;
class QtGlHost;
}  // namespace qt
}  // namespace trevant

namespace trevant::ui {

class MainWindow;

struct ShellOptions {
  platform::Dialogs* dialogs = nullptr;   // null: the Qt dialogs
  std::filesystem::path settings_folder;  // empty: the user's settings folder
  bool console_echo = true;               // console lines also to stderr
  // The screen the windows are laid out on: its top-left width x height part (0: the whole screen).
  int screen_width = 0, screen_height = 0;
};

class Shell {
 public:
  explicit Shell(const ShellOptions& options = {});
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Shows the main window and, when switched on, the console window.
  void show();

  App& app() { return *app_; }
  MainWindow& main_window() { return *main_window_; }
  qt::ConsoleWindow* console_window() { return console_window_.get(); }
  // The main loop, its image windows and the timer that drives it (running from construction).
  MainLoop& main_loop() { return *main_loop_; }
  ImageWindows& image_windows() { return *image_windows_; }
  // The 3-D window object's host (the GL widget on opengl_panel_cover and timer1).
  qt::QtGlHost& gl_host() { return *gl_host_; }
  qt::LoopDriver& loop_driver() { return *loop_driver_; }

 private:
  std::unique_ptr<qt::QtDialogs> qt_dialogs_;
  std::unique_ptr<App> app_;
  std::unique_ptr<qt::ConsoleWindow> console_window_;
  std::unique_ptr<MainWindow> main_window_;
  std::unique_ptr<ImageWindows> image_windows_;
  std::unique_ptr<MainLoop> main_loop_;
  std::unique_ptr<qt::LoopDriver> loop_driver_;
  std::unique_ptr<qt::QtGlHost> gl_host_;
  QRect screen_area_;  // the screen's available area, or the size the options give
};

}  // namespace trevant::ui
