/*
 * Sends each traced operation to the console and to the captured list as their switches allow, and
 * builds the text box's text from that list on demand.
 */
#include "platform/op_trace.h"

namespace trevant::platform {

OperationTrace::OperationTrace(Console& console, ControlRegistry& controls)
    : debug_capture_fn(controls, "debug_capture_fn", "Capture functions"),
      debug_textbox_fn_list(controls, "debug_textbox_fn_list"),
      console_(console) {
  debug_textbox_fn_list.set_multiline(true);
  debug_textbox_fn_list.set_read_only(true);
}

void OperationTrace::trace(std::string_view operation) {
  if (debug_console_fns_val) {
    std::string line = console_timestamp();
    line += ' ';
    line += operation;
    console_.write_line(line);
  }
  if (debug_capture_fn.checked()) {
    // The counter rises only while capture is ticked.
    ++counter_;
    std::string line = std::to_string(counter_);
    line += ' ';
    line += operation;
    captured_.push_front(std::move(line));
    // Prepending and then dropping the back keeps the newest kMaxLines.
    if (captured_.size() > kMaxLines) captured_.pop_back();
  }
}

void OperationTrace::publish() {
  std::string text;
  for (const auto& line : captured_) {
    text += line;
    // Every line ends in CRLF; with nothing captured the text is empty.
    text += "\r\n";
  }
  debug_textbox_fn_list.set_text(std::move(text));
}

}  // namespace trevant::platform
