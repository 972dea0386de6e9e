#include "links/serial_port.h"

namespace trevant {

void LineBuffer::append(std::string_view bytes) { bytes_.append(bytes); }

void LineBuffer::clear() {
  bytes_.clear();
  at_ = 0;
}

std::optional<std::string> LineBuffer::take_line() {
  const auto end = bytes_.find('\n', at_);
  if (end == std::string::npos) return std::nullopt;
  std::string line = bytes_.substr(at_, end - at_);
  at_ = end + 1;
  // The bytes handed out go once they are the larger half: each byte is moved at most once more.
  if (at_ == bytes_.size()) clear();
  else if (at_ > bytes_.size() / 2) {
    bytes_.erase(0, at_);
    at_ = 0;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

SerialOpenResult ScriptedSerialPort::open(const std::string& name, int baud) {
  if (open_) return SerialOpenResult::AlreadyOpen;
  if (refuse_open) return SerialOpenResult::Refused;
  open_ = true;
  opened_name = name;
  opened_baud = baud;
  return SerialOpenResult::Opened;
}

std::optional<std::string> ScriptedSerialPort::read_line(std::chrono::milliseconds) {
  ++line_reads;
  if (!open_ || !failure.empty()) return std::nullopt;
  return input_.take_line();
}

bool ScriptedSerialPort::write_line(std::string_view text) {
  if (!open_) return false;
  written.emplace_back(text);
  return true;
}

bool ScriptedSerialPort::wait_for_bytes(std::chrono::milliseconds) {
  ++waits;
  const auto before = input_.size();
  if (on_wait) on_wait(*this);
  return input_.size() > before;
}

}  // namespace trevant
