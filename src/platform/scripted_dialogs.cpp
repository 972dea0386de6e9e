/*
 * Records every dialog call as a Shown entry in `shown`, in call order, and answers questions from
 * the queues the test fills, through next_answer. yes_no draws from yes_no_answers, open_file and
 * choose_folder share file_answers, and choose_colour draws from colour_answers. message,
 * tray_balloon and open_url only record; open_url returns browser_opens. The query methods read
 * `shown` afterwards.
 */
#include "platform/scripted_dialogs.h"

#include <algorithm>

namespace trevant::platform {
namespace {

// Takes the next queued answer; none queued counts as unanswered and gives the default.
template <class T>
T next_answer(std::deque<T>& queue, int& unanswered, T fallback) {
  // Example: with yes_no_answers holding {true}, the first yes_no returns true, and the second
  // returns false and makes unanswered 1.
  if (queue.empty()) {
    ++unanswered;
    return fallback;
  }
  // The answer is moved out before pop_front destroys the front element.
  T a = std::move(queue.front());
  queue.pop_front();
  return a;
}

}  // namespace

void ScriptedDialogs::message(const std::string& text, const std::string& caption, MessageIcon icon) {
  shown.push_back({Kind::Message, text, caption, icon, {}});
}

bool ScriptedDialogs::yes_no(const std::string& text, const std::string& caption) {
  shown.push_back({Kind::YesNo, text, caption, MessageIcon::Question, {}});
  return next_answer(yes_no_answers, unanswered, false);
}

std::optional<std::string> ScriptedDialogs::open_file(const OpenFileRequest& request) {
  shown.push_back({Kind::OpenFile, request.title, {}, MessageIcon::None, request});
  // open_file and choose_folder take from one queue, so their answers must be queued in the order
  // the two dialogs are asked.
  return next_answer(file_answers, unanswered, std::optional<std::string>{});
}

std::optional<std::string> ScriptedDialogs::choose_folder(const std::string& title, const std::string& initial_folder) {
  OpenFileRequest r;
  r.title = title;
  r.initial_folder = initial_folder;
  // The request holds only the title and the initial folder, so a test reads it the same way as an
  // open_file request.
  shown.push_back({Kind::ChooseFolder, title, {}, MessageIcon::None, r});
  return next_answer(file_answers, unanswered, std::optional<std::string>{});
}

// The initial colour is not recorded, and the entry's text is empty.
std::optional<Colour> ScriptedDialogs::choose_colour(Colour) {
  shown.push_back({Kind::ChooseColour, {}, {}, MessageIcon::None, {}});
  return next_answer(colour_answers, unanswered, std::optional<Colour>{});
}

void ScriptedDialogs::tray_balloon(const std::string& title, const std::string& text) {
  // The title goes in caption and the body in text, so was_shown finds a balloon by its body.
  shown.push_back({Kind::TrayBalloon, text, title, MessageIcon::Information, {}});
}

bool ScriptedDialogs::open_url(const std::string& url) {
  shown.push_back({Kind::OpenUrl, url, {}, MessageIcon::None, {}});
  return browser_opens;
}

std::vector<std::string> ScriptedDialogs::messages() const {
  std::vector<std::string> out;
  for (const auto& s : shown)
    if (s.kind == Kind::Message) out.push_back(s.text);
  return out;
}

std::vector<std::string> ScriptedDialogs::questions() const {
  std::vector<std::string> out;
  for (const auto& s : shown)
    if (s.kind == Kind::YesNo) out.push_back(s.text);
  return out;
}

std::vector<std::string> ScriptedDialogs::opened_urls() const {
  std::vector<std::string> out;
  for (const auto& s : shown)
    if (s.kind == Kind::OpenUrl) out.push_back(s.text);
  return out;
}

// Matches the text field of an entry of any kind; captions are not searched.
bool ScriptedDialogs::was_shown(const std::string& text) const {
  return std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.text == text; });
}

}  // namespace trevant::platform
