#include "platform/scripted_dialogs.h"

#include <algorithm>

namespace trevant::platform {

void ScriptedDialogs::message(const std::string& text, const std::string& caption, MessageIcon icon) {
  shown.push_back({Kind::Message, text, caption, icon, {}});
}

bool ScriptedDialogs::yes_no(const std::string& text, const std::string& caption) {
  shown.push_back({Kind::YesNo, text, caption, MessageIcon::Question, {}});
  if (yes_no_answers.empty()) {
    ++unanswered;
    return false;
  }
  bool a = yes_no_answers.front();
  yes_no_answers.pop_front();
  return a;
}

std::optional<std::string> ScriptedDialogs::open_file(const OpenFileRequest& request) {
  shown.push_back({Kind::OpenFile, request.title, {}, MessageIcon::None, request});
  if (file_answers.empty()) {
    ++unanswered;
    return std::nullopt;
  }
  auto a = file_answers.front();
  file_answers.pop_front();
  return a;
}

std::optional<std::string> ScriptedDialogs::choose_folder(const std::string& title, const std::string& initial_folder) {
  OpenFileRequest r;
  r.title = title;
  r.initial_folder = initial_folder;
  shown.push_back({Kind::ChooseFolder, title, {}, MessageIcon::None, r});
  if (file_answers.empty()) {
    ++unanswered;
    return std::nullopt;
  }
  auto a = file_answers.front();
  file_answers.pop_front();
  return a;
}

std::optional<Colour> ScriptedDialogs::choose_colour(Colour) {
  shown.push_back({Kind::ChooseColour, {}, {}, MessageIcon::None, {}});
  if (colour_answers.empty()) {
    ++unanswered;
    return std::nullopt;
  }
  auto a = colour_answers.front();
  colour_answers.pop_front();
  return a;
}

void ScriptedDialogs::tray_balloon(const std::string& title, const std::string& text) {
  shown.push_back({Kind::TrayBalloon, text, title, MessageIcon::Information, {}});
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

bool ScriptedDialogs::was_shown(const std::string& text) const {
  return std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.text == text; });
}

}  // namespace trevant::platform
