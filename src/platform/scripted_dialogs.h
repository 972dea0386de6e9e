// Dialogs for tests: answers come from queues filled by the test, and every text shown is
// recorded in order. A question with no queued answer is a test fault: it is recorded and
// answered with the default (No, cancel), so a missing answer shows up as a failed expectation
// rather than a hang.
#pragma once

#include <deque>

#include "platform/dialogs.h"

namespace trevant::platform {

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { Message, YesNo, OpenFile, ChooseFolder, ChooseColour, TrayBalloon, OpenUrl };
  struct Shown {
    Kind kind;
    std::string text;     // message or question text; title of a file/folder dialog; the web address
    std::string caption;  // caption of a message; balloon title
    MessageIcon icon = MessageIcon::None;
    OpenFileRequest request;  // for OpenFile
  };

  void message(const std::string& text, const std::string& caption, MessageIcon icon) override;
  bool yes_no(const std::string& text, const std::string& caption) override;
  std::optional<std::string> open_file(const OpenFileRequest& request) override;
  std::optional<std::string> choose_folder(const std::string& title, const std::string& initial_folder) override;
  std::optional<Colour> choose_colour(Colour initial) override;
  void tray_balloon(const std::string& title, const std::string& text) override;
  bool open_url(const std::string& url) override;
  void show_status(const std::string& line) override { status_lines.push_back(line); }

  // Answers, taken in order.
  std::deque<bool> yes_no_answers;
  std::deque<std::optional<std::string>> file_answers;    // open_file and choose_folder
  std::deque<std::optional<Colour>> colour_answers;

  bool browser_opens = true;  // what open_url answers

  std::vector<Shown> shown;
  std::vector<std::string> status_lines;  // the status line's texts, in order
  int unanswered = 0;  // questions asked with no queued answer

  // Texts of the messages (Kind::Message) in order; convenient for assertions.
  std::vector<std::string> messages() const;
  std::vector<std::string> questions() const;
  std::vector<std::string> opened_urls() const;
  bool was_shown(const std::string& text) const;
  void clear() { shown.clear(); unanswered = 0; }
};

}  // namespace trevant::platform
