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

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image_windows.h"

class QWidget;

namespace trevant::qt {

// The frames of trace image 1 (1000 pixels) and of the values overlay (640) side by side.
inline constexpr int kTraceWindowFrameWidth = 1010, kOverlayWindowFrameWidth = 650;
inline constexpr int kLeastTitleHeight = 20;

// Where a first placement puts the trace and overlay windows when `area` is too narrow for trace
// image 1 and the values overlay side by side: trace image 2 at the area's top left and the
// spectrum ("fft") at its top right, trace image 1 and the overlay one title bar lower at the
// same sides, so every title bar is in sight with the overlay in front. Nothing for other windows
// or a wider area.
std::optional<QPoint> stacked_spot(const std::string& name, const QRect& area, QSize frame, int title_height);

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
  void raise_all() override;
  void raise(const std::string& name) override;
  std::vector<std::string> names() const override;
  int wait_key(int delay_ms) override;

  // The window the image windows are placed against: a move to (x, y) puts the window near
  // (x, y) from a corner beside the main window (below it, or over it, when there is no room
  // beside), wholly inside the screen's available geometry (shown smaller when larger than the
  // screen), covering as little as possible of the image windows placed before and of the main
  // window. Over the main window it lies between the main window's top (title and page tabs) and
  // its status line (its child named "status_line"), shown smaller, with its proportions, when it
  // is too tall for the room between them; a picture of the size asked before is then handed to
  // the window made smaller by area averaging (every trace whole, mouse positions in the
  // picture's own pixels), and a resize to that size again (the next load) keeps the smaller
  // size. Null: screen pixels.
  void set_anchor(QWidget* main_window) { anchor_ = main_window; }
  // The part of the screen the windows are kept in (empty: the anchor's screen's available area).
  void set_screen_area(const QRect& area) { screen_area_ = area; }

 private:
  // The area a window is kept in: the one set, else the anchor's (or the window's) screen's.
  QRect area_for(const QWidget& window) const;

  QWidget* anchor_ = nullptr;
  QRect screen_area_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trevant::qt
