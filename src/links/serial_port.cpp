#include "links/serial_port.h"

#include <algorithm>

namespace trevant {

void LineBuffer::append(std::string_view bytes) {
  // Drops bytes up to and with the next line end; false when none came.
  const auto skip_line = [this](std::string_view& b) {
    const auto end = b.find('\n');
    const std::size_t gone = end == std::string_view::npos ? b.size() : end + 1;
    dropped_ += gone;
    b.remove_prefix(gone);
    return end != std::string_view::npos;
  };
  if (skipping_) skipping_ = !skip_line(bytes);
  if (bytes.size() > most_) {  // more than the whole buffer: only its newest bytes can stay
    const std::size_t cut = bytes.size() - most_;
    dropped_ += size() + cut;
    bytes_.clear();
    at_ = 0;
    const bool mid_line = bytes[cut - 1] != '\n';
    bytes.remove_prefix(cut);
    if (mid_line) skipping_ = !skip_line(bytes);
  }
  // Where the unfinished line waiting starts: its end can only come with the new bytes.
  const std::size_t last_end = bytes_.rfind('\n');
  std::size_t from = last_end == std::string::npos || last_end < at_ ? at_ : last_end + 1;
  std::size_t search = bytes_.size();
  bytes_.append(bytes);
  // Every line longer than the longest goes, counted, however the reads cut it: a whole one that
  // the new bytes end, and the unfinished one at the end (the rest of it after it). The lines
  // kept close up behind the last one kept.
  std::size_t kept = from;
  for (;;) {
    const std::size_t end = bytes_.find('\n', search);
    const std::size_t next = end == std::string::npos ? bytes_.size() : end + 1;
    if ((end == std::string::npos ? bytes_.size() : end) - from > longest_) {
      dropped_ += next - from;
      if (end == std::string::npos) skipping_ = true;
    } else {
      if (kept != from) std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.begin() + static_cast<std::ptrdiff_t>(next),
                                  bytes_.begin() + static_cast<std::ptrdiff_t>(kept));
      kept += next - from;
    }
    if (end == std::string::npos) break;
    from = search = next;
  }
  if (kept != bytes_.size()) {
    bytes_.resize(kept);
    compact();
  }
  if (size() <= most_) return;
  // The oldest bytes go, then the rest of the line they cut into.
  const std::size_t was = at_;
  at_ += size() - most_;
  if (bytes_[at_ - 1] != '\n') {
    const auto end = bytes_.find('\n', at_);
    if (end == std::string::npos) at_ = bytes_.size(), skipping_ = true;
    else at_ = end + 1;
  }
  dropped_ += at_ - was;
  compact();
}

void LineBuffer::compact() {
  if (at_ == bytes_.size()) {
    bytes_.clear();
    at_ = 0;
  } else if (at_ > bytes_.size() / 2) {
    bytes_.erase(0, at_);
    at_ = 0;
  }
}

void LineBuffer::clear() {
  bytes_.clear();
  at_ = 0;
  skipping_ = false;
}

std::optional<std::string> LineBuffer::take_line() {
  const auto end = bytes_.find('\n', at_);
  if (end == std::string::npos) return std::nullopt;
  std::string line = bytes_.substr(at_, end - at_);
  at_ = end + 1;
  // The bytes handed out go once they are the larger half: each byte is moved at most once more.
  compact();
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

std::optional<std::string> ScriptedSerialPort::read_line(std::chrono::milliseconds timeout) {
  ++line_reads;
  longest_wait = std::max(longest_wait, timeout);
  if (!open_ || !failure.empty()) return std::nullopt;
  return input_.take_line();
}

bool ScriptedSerialPort::write_line(std::string_view text) {
  if (!open_) return false;
  written.emplace_back(text);
  return true;
}

bool ScriptedSerialPort::wait_for_bytes(std::chrono::milliseconds timeout) {
  ++waits;
  longest_wait = std::max(longest_wait, timeout);
  const auto before = input_.size();
  if (on_wait) on_wait(*this);
  return input_.size() > before;
}

}  // namespace trevant
