#include "links/serial_port.h"

namespace trevant {

std::optional<std::string> take_line(std::string& buffer) {
  const auto end = buffer.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = buffer.substr(0, end);
  buffer.erase(0, end + 1);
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
  if (!open_) return std::nullopt;
  return take_line(input_);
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
