/*
 * Implements the debug console's bounded line buffer and the timer that reports a step's duration
 * through it.
 */
#include "platform/console.h"

#include <cstdio>
#include <ctime>

namespace trevant::platform {

std::string console_timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r is the POSIX form that fills the caller's tm instead of a shared static one.
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
  return buf;
}

Console::Console(bool echo_to_stderr) : echo_(echo_to_stderr) {
  write_line(console_timestamp() + " Console running");
}

void Console::write_line(std::string_view line) {
  lines_.emplace_back(line);
  // One line in and at most one out, so the buffer never exceeds kBufferLines.
  if (lines_.size() > kBufferLines) lines_.pop_front();
  ++total_;
  if (echo_) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (viewer_) viewer_(lines_.back());
}

ScopedTimer::ScopedTimer(Console& console, std::string name)
    : console_(console), name_(std::move(name)), start_(std::chrono::steady_clock::now()) {}

double ScopedTimer::elapsed_ms() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

ScopedTimer::~ScopedTimer() {
  char buf[64];
  std::snprintf(buf, sizeof buf, " took %.0f ms", elapsed_ms());
  // Written when the timer leaves scope, as in "load took 1234 ms".
  console_.write_line(name_ + buf);
}

}  // namespace trevant::platform
