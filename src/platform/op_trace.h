// The operation trace. Every main-window operation begins with trace("name"):
//   - when `debug_console_fns_val` is set, the console gets the date and time and the name;
//   - when the check box `debug_capture_fn` is ticked, a new first line, a running counter
//     followed by the name, goes on top of the text box `debug_textbox_fn_list`.
// The text box's lines are kept newest first in a deque, so a prepend costs O(1) however long
// the list grows; the box holds at most kMaxLines lines (the oldest fall off the end), and its
// text is rebuilt for a view only when asked for.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/control.h"

namespace trevant::platform {

class OperationTrace {
 public:
  static constexpr std::size_t kMaxLines = 10000;

  OperationTrace(Console& console, ControlRegistry& controls);

  void trace(std::string_view operation);

  bool debug_console_fns_val = false;
  CheckBox debug_capture_fn;
  TextBox debug_textbox_fn_list;

  // Newest first.
  const std::deque<std::string>& captured() const { return captured_; }
  long counter() const { return counter_; }
  // Writes the captured lines, newest first, into the text box (for a view).
  void publish();

 private:
  Console& console_;
  std::deque<std::string> captured_;
  long counter_ = 0;
};

}  // namespace trevant::platform
