// The dialogs of the running program: message boxes, yes/no questions, file, folder and colour
// choice, and the tray balloon, as Qt dialogs. Where the desktop has no system tray, a balloon
// becomes a console line.
#pragma once

#include <functional>
#include <memory>

#include "platform/dialogs.h"
#include "platform/filter_choice.h"

class QWidget;
class QSystemTrayIcon;

namespace trevant::platform {
class Console;
}

namespace trevant::qt {

class QtDialogs : public platform::Dialogs, public platform::FilterChoosingDialogs {
 public:
  QtDialogs();
  ~QtDialogs() override;

  // The window that owns the dialogs (null: none) and the console of tray fallbacks (null:
  // stderr). Both may be set after construction, once they exist.
  void set_parent(QWidget* parent) { parent_ = parent; }
  void set_console(platform::Console* console) { console_ = console; }
  // Where balloons go when the desktop has no tray (the main window's status line); the console
  // gets them as well.
  void set_status_line(std::function<void(const std::string&)> show) { status_line_ = std::move(show); }

  void message(const std::string& text, const std::string& caption, platform::MessageIcon icon) override;
  bool yes_no(const std::string& text, const std::string& caption) override;
  std::optional<std::string> open_file(const platform::OpenFileRequest& request) override;
  std::optional<platform::FileChoice> open_file_and_filter(const platform::OpenFileRequest& request) override;
  std::optional<std::vector<std::string>> open_files(const platform::OpenFileRequest& request) override;
  std::optional<std::string> choose_folder(const std::string& title, const std::string& initial_folder) override;
  std::optional<platform::Colour> choose_colour(platform::Colour initial) override;
  void tray_balloon(const std::string& title, const std::string& text) override;
  bool open_url(const std::string& url) override;
  void show_status(const std::string& line) override {
    if (status_line_) status_line_(line);
  }
  // Hides the tray icon (when leaving the program).
  void hide_tray_icon();

 private:
  QWidget* parent_ = nullptr;
  platform::Console* console_ = nullptr;
  std::function<void(const std::string&)> status_line_;
  std::unique_ptr<QSystemTrayIcon> tray_;
};

// The name filter string of a file dialog: "Text files (*.txt *.TXT)". Exposed for tests.
std::string qt_name_filter(const platform::FileFilter& filter);

}  // namespace trevant::qt
