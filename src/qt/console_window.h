// The console window: a read-only view of the debug console that keeps its last 9,999 lines.
// It shows the lines written before it opened, then follows new ones.
#pragma once

#include <memory>

class QPlainTextEdit;

namespace trevant::platform {
class Console;
}

namespace trevant::qt {

class ConsoleWindow {
 public:
  // The console must outlive the window.
  explicit ConsoleWindow(platform::Console& console);
  ~ConsoleWindow();
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  QPlainTextEdit* widget() const { return view_.get(); }
  void show();

 private:
  platform::Console& console_;
  std::unique_ptr<QPlainTextEdit> view_;
};

}  // namespace trevant::qt
