// Every question to the user goes through this interface: message boxes, yes/no questions,
// file and folder choice, colour choice, the tray balloon and web addresses for the browser. The Qt implementation lives in
// src/qt; ScriptedDialogs answers from a queue and records every text it was shown, for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant::platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

// One filter of an open-file dialog: a description and its patterns ("*.txt", "*.TXT").
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

struct OpenFileRequest {
  std::string title;
  std::vector<FileFilter> filters;
  int preselected_filter = 0;  // index into filters
  std::string initial_folder;
  bool save = false;           // a save dialog: the file need not exist
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual void message(const std::string& text, const std::string& caption = {},
                       MessageIcon icon = MessageIcon::None) = 0;
  // A yes/no question with the question icon; true for "Yes".
  virtual bool yes_no(const std::string& text, const std::string& caption) = 0;
  // The chosen file's path, or nothing when the user cancelled.
  virtual std::optional<std::string> open_file(const OpenFileRequest& request) = 0;
  // Several files chosen at once, in the dialog's order; nothing when the user cancelled. The
  // default offers the one-file dialog.
  virtual std::optional<std::vector<std::string>> open_files(const OpenFileRequest& request) {
    auto one = open_file(request);
    if (!one) return std::nullopt;
    return std::vector<std::string>{*one};
  }
  virtual std::optional<std::string> choose_folder(const std::string& title,
                                                   const std::string& initial_folder) = 0;
  virtual std::optional<Colour> choose_colour(Colour initial) = 0;
  // The tray icon's balloon message.
  virtual void tray_balloon(const std::string& title, const std::string& text) = 0;
  // The line along the bottom of the main window: what the last step did (nothing shown where there
  // is no main window). The line said last is remembered, so a message that ceases to be true is
  // taken back only while the line still says it.
  void status(const std::string& line) {
    status_line_ = line;
    show_status(line);
  }
  const std::string& status_line() const { return status_line_; }
  // Hands a web address to the user's default browser (never through a shell); false when no
  // browser took it.
  virtual bool open_url(const std::string& url) = 0;

 protected:
  // Shows the status line (nothing shown where there is no main window).
  virtual void show_status(const std::string& line) { (void)line; }

 private:
  std::string status_line_;
};

}  // namespace trevant::platform
