/*
 * Lays items out left to right at their size hints and wraps to a new line when the next would
 * pass the right edge; arrange serves both setGeometry (placing) and heightForWidth (measuring),
 * so the height reported always matches the placement.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace trevant::ui {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  // The widest and tallest single hint, since any item may end up alone on a line.
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  int x = area.x(), y = area.y(), line_height = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;  // hidden widgets take no room
    const QSize hint = item->sizeHint();
    // An item that starts a line never wraps, even when wider than the area; right() + 1 is the
    // area's exclusive right edge.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += line_height + spacing_;
      line_height = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing_;
    line_height = std::max(line_height, hint.height());
  }
  return y + line_height - rect.y() + m.bottom();
}

}  // namespace trevant::ui
