// Keeping a top-level window wholly on the screen: the window manager may place a window so that
// its lower part (the status line, the last row of buttons) runs below a small screen.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace trevant::qt {

// Where a window frame goes so that it lies inside `avail`, moved as little as possible; a frame
// larger than `avail` keeps its top-left corner inside it.
QPoint fitted_position(const QRect& frame, const QRect& avail);

// Moves a shown top-level widget inside its screen's available area (frame included). `avail`
// overrides the screen's area when it is not empty.
void keep_on_screen(QWidget& window, const QRect& avail = QRect());

}  // namespace trevant::qt
