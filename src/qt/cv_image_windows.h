// The image windows of the running program, made by the image library's window module, which
// here is built on Qt: its windows join the program's QApplication and its events arrive through
// the one Qt event loop. The windows are made without the library's own status bar, tool bar,
// wheel zoom and right-click menu, which clash with the trace windows' mouse use: the wheel is
// taken from them before the library sees it and handed to the window's mouse handler with the
// library's own codes (event 10, the step in the high 16 bits of the flags). While the A key is
// held in one of the windows every mouse and wheel event carries the Alt flag, since many
// desktops take Alt with a left click for moving windows (mainloop/mouse_codes.h).
//
// wait_key() does not wait: the driver's timer spaces the passes, and the windows' events run in
// the Qt event loop between passes; it returns the last key pressed in an image window.
#pragma once

#include <memory>

#include "mainloop/image_windows.h"

class QWidget;

namespace trevant::qt {

class CvImageWindows : public ImageWindows {
 public:
  CvImageWindows();
  ~CvImageWindows() override;  // closes the windows it made

  void create(const std::string& name, int width, int height) override;
  bool exists(const std::string& name) const override;
  void set_mouse_handler(const std::string& name, ImageMouseHandler handler) override;
  void show(const std::string& name, const cv::Mat& image) override;
  void move(const std::string& name, int x, int y) override;
  void resize(const std::string& name, int width, int height) override;
  WindowRect rect(const std::string& name) const override;
  void destroy(const std::string& name) override;
  void destroy_all() override;
  int wait_key(int delay_ms) override;

  // The window the image windows are placed against: a move to (x, y) puts the window at
  // (x, y) from a corner below the main window (or beside it when there is no room below),
  // with its top-left corner inside the screen's available geometry. Null: screen pixels.
  void set_anchor(QWidget* main_window) { anchor_ = main_window; }

 private:
  QWidget* anchor_ = nullptr;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trevant::qt
