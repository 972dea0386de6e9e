// The debug console: progress lines, durations of long steps and diagnostic lines. It keeps the
// last 9,999 lines (the buffer height of the console window), writes each line to stderr when
// echoing is on, and tells an optional viewer (the console window of src/qt) about new lines.
// There are no log levels.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace trevant::platform {

class Console {
 public:
  static constexpr std::size_t kBufferLines = 9999;

  // Opens the console: the first line is the date and time followed by " Console running".
  explicit Console(bool echo_to_stderr = true);

  void write_line(std::string_view line);
  const std::deque<std::string>& lines() const { return lines_; }
  // Lines written since the console opened, including those that left the buffer.
  std::size_t total_lines() const { return total_; }

  void set_echo(bool on) { echo_ = on; }
  // The console window subscribes here; one viewer at a time.
  void set_viewer(std::function<void(const std::string&)> viewer) { viewer_ = std::move(viewer); }

 private:
  std::deque<std::string> lines_;
  std::size_t total_ = 0;
  bool echo_;
  std::function<void(const std::string&)> viewer_;
};

// The current local date and time as the console writes it: "dd/mm/yyyy hh:mm:ss".
std::string console_timestamp();

// Measures a long step and writes "<name> took <n> ms" to the console when it ends.
class ScopedTimer {
 public:
  ScopedTimer(Console& console, std::string name);
  ~ScopedTimer();
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;
  double elapsed_ms() const;

 private:
  Console& console_;
  std::string name_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace trevant::platform
