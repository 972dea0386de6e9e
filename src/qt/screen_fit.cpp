/*
 * Works out where a window frame must go to lie inside an available area, and moves the window
 * there, using the window's screen (or the primary screen) when no area is given.
 */
#include "qt/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace trevant::qt {

QPoint fitted_position(const QRect& frame, const QRect& avail) {
  if (avail.isEmpty()) return frame.topLeft();
  // right() is the last pixel inside, hence the +1, and max keeps an oversize frame at the left
  // edge. Example: avail x 0 to 1023, frame width 300, so max_x is 724.
  const int max_x = std::max(avail.left(), avail.right() + 1 - frame.width());
  const int max_y = std::max(avail.top(), avail.bottom() + 1 - frame.height());
  return {std::clamp(frame.x(), avail.left(), max_x), std::clamp(frame.y(), avail.top(), max_y)};
}

void keep_on_screen(QWidget& window, const QRect& avail) {
  QRect area = avail;
  if (area.isEmpty()) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    area = screen->availableGeometry();
  }
  const QRect frame = window.frameGeometry();
  const QPoint to = fitted_position(frame, area);
  // move() places the frame's top-left corner for a top-level window.
  if (to != frame.topLeft()) window.move(to);
}

}  // namespace trevant::qt
