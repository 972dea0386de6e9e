// The splash window: the program's title and a "Close" button. After a few seconds it fades
// out; the program goes on when the fade ends or "Close" is pressed, whichever comes first.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace trevant::ui {

// The program's title, shown by the splash and the main window.
inline constexpr const char* kProgramTitle = "Trevant";

class SplashWindow {
 public:
  struct Timing {
    int shown_ms = 3000;  // fully visible
    int fade_ms = 1000;   // fading out
  };
  SplashWindow();
  explicit SplashWindow(Timing timing);
  ~SplashWindow();
  SplashWindow(const SplashWindow&) = delete;
  SplashWindow& operator=(const SplashWindow&) = delete;

  // Shows the window and returns once the fade has ended or "Close" was pressed.
  void run();
  // Shows the window; `done` is called once, when it has closed.
  void start(std::function<void()> done);
  // Ends the splash now, as "Close" does.
  void close();
  bool finished() const { return finished_; }
  QWidget* widget() const;

 private:
  void finish();
  Timing timing_;
  std::unique_ptr<QWidget> window_;
  std::function<void()> done_;
  bool finished_ = false;
};

}  // namespace trevant::ui
