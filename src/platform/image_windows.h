// The image windows of the trace display ("drawing", "drawing2", "overlay", ...). The running
// program shows them with the image library's own windows (src/qt/cv_image_windows.h); tests use
// FakeImageWindows, which keeps what would have been shown and lets a test send mouse events.
//
// A mouse handler receives the image library's event and flag codes (flags: left button 1,
// right 2, middle 4, Ctrl 8, Shift 16, Alt 32; event 10 is the wheel) with the wheel step as a
// signed number. Handlers only store codes for the main loop; they never draw or change data.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cv {
class Mat;
}

namespace trevant {

struct ImageMouseEvent {
  int event = 0;
  int x = 0;
  int y = 0;
  int flags = 0;
  int wheel_delta = 0;  // the wheel step of a wheel event (event 10 or 11), else 0
};

inline constexpr int kMouseEventWheel = 10;

using ImageMouseHandler = std::function<void(const ImageMouseEvent&)>;

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The title a window shows: what it holds, in words (the name stays the key the code uses).
std::string image_window_title(const std::string& name);

class ImageWindows {
 public:
  virtual ~ImageWindows() = default;
  // Makes the window at the given size (nothing when it exists).
  virtual void create(const std::string& name, int width, int height) = 0;
  virtual bool exists(const std::string& name) const = 0;
  virtual void set_mouse_handler(const std::string& name, ImageMouseHandler handler) = 0;
  virtual void show(const std::string& name, const cv::Mat& image) = 0;
  virtual void move(const std::string& name, int x, int y) = 0;
  virtual void resize(const std::string& name, int width, int height) = 0;
  // The window's picture area (its size follows the user's resizes).
  virtual WindowRect rect(const std::string& name) const = 0;
  virtual void destroy(const std::string& name) = 0;
  virtual void destroy_all() = 0;
  // Brings every window in front of the other windows (the main window), without the focus.
  virtual void raise_all() = 0;
  // Brings one window in front of every other window (shown again when the user minimised it).
  virtual void raise(const std::string& name) = 0;
  // The names of the windows that exist, in name order.
  virtual std::vector<std::string> names() const = 0;
  // Gives the windows their pending events (the mouse handlers run meanwhile); the key pressed
  // in an image window, or -1.
  virtual int wait_key(int delay_ms) = 0;
};

// Headless windows for tests.
class FakeImageWindows : public ImageWindows {
 public:
  struct Window {
    WindowRect rect;
    ImageMouseHandler handler;
    int shows = 0;              // images shown
    int shown_width = 0, shown_height = 0;  // size of the last image shown
  };

  void create(const std::string& name, int width, int height) override;
  bool exists(const std::string& name) const override { return windows_.count(name) != 0; }
  void set_mouse_handler(const std::string& name, ImageMouseHandler handler) override;
  void show(const std::string& name, const cv::Mat& image) override;
  void move(const std::string& name, int x, int y) override;
  void resize(const std::string& name, int width, int height) override;
  WindowRect rect(const std::string& name) const override;
  void destroy(const std::string& name) override { windows_.erase(name); }
  void destroy_all() override { windows_.clear(); }
  void raise_all() override { ++raise_all_calls; }
  void raise(const std::string& name) override { raised.push_back(name); }
  int wait_key(int delay_ms) override;

  // Sends a mouse event to the window's handler (nothing when it has none).
  void send_mouse(const std::string& name, const ImageMouseEvent& e);
  // The user drags the window to a new size.
  void user_resize(const std::string& name, int width, int height);

  const Window* window(const std::string& name) const;
  std::vector<std::string> names() const override;
  std::vector<std::string> raised;  // the windows raised one by one, in order
  int wait_key_calls = 0;
  int raise_all_calls = 0;
  int last_wait_delay_ms = -1;

 private:
  std::map<std::string, Window> windows_;
};

}  // namespace trevant
