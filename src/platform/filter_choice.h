// Which filter the user chose in an open-file dialog. A Dialogs implementation that can tell
// also implements FilterChoosingDialogs; `open_file_and_filter` asks it, and with any other one
// reports the request's preselected filter.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/scripted_dialogs.h"

namespace trevant::platform {

// A file chosen in an open-file dialog with the filter selected when the user chose it.
struct FileChoice {
  std::string path;
  int filter = 0;  // index into the request's filters
};

class FilterChoosingDialogs {
 public:
  virtual ~FilterChoosingDialogs() = default;
  virtual std::optional<FileChoice> open_file_and_filter(const OpenFileRequest& request) = 0;
};

inline std::optional<FileChoice> open_file_and_filter(Dialogs& dialogs, const OpenFileRequest& request) {
  if (auto* chooser = dynamic_cast<FilterChoosingDialogs*>(&dialogs)) return chooser->open_file_and_filter(request);
  auto path = dialogs.open_file(request);
  if (!path) return std::nullopt;
  return FileChoice{*path, request.preselected_filter};
}

// Scripted dialogs whose user may switch the filter: `filter_answers` (indices into the request's
// filters) are taken in order, one per open-file dialog; with none queued the preselected filter
// stays.
class FilterScriptedDialogs : public ScriptedDialogs, public FilterChoosingDialogs {
 public:
  std::optional<FileChoice> open_file_and_filter(const OpenFileRequest& request) override {
    int filter = request.preselected_filter;
    if (!filter_answers.empty()) {
      filter = filter_answers.front();
      filter_answers.pop_front();
    }
    auto path = open_file(request);
    if (!path) return std::nullopt;
    return FileChoice{*path, filter};
  }
  std::deque<int> filter_answers;
};

}  // namespace trevant::platform
