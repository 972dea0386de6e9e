/*
 * Paints the colour-map preview from the model's colourmap_preview_lines and repaints whenever
 * colourmap_preview_changed fires. Thin gray lines are drawn first, then the red, green and blue
 * sets with a two-pixel pen, so colour lines lie over the gray ones.
 */
#include "qt/colourmap_preview.h"

#include <QPainter>

#include "vis3d/model/vis_model_state.h"

namespace trevant {

ColourmapPreviewWidget::ColourmapPreviewWidget(VisModelState& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName("colourmap_preview");
  // The id is kept so the destructor can disconnect; otherwise the signal would call update on a
  // destroyed widget.
  connection_ = model_.colourmap_preview_changed.connect([this] { update(); });
}

ColourmapPreviewWidget::~ColourmapPreviewWidget() { model_.colourmap_preview_changed.disconnect(connection_); }

QSize ColourmapPreviewWidget::sizeHint() const {
  // The width is kColourmapEntries plus kPreviewOffsetX on both sides.
  return {kColourmapEntries + 2 * kPreviewOffsetX, kPreviewBaseY + 8};
}

void ColourmapPreviewWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const ColourmapPreview& lines = model_.colourmap_preview_lines;
  p.setPen(QPen(Qt::gray, 1));
  for (const PreviewLine& l : lines.vertical_lines) p.drawLine(l.x1, l.y1, l.x2, l.y2);
  const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
  for (int c = 0; c < 3; ++c) {
    p.setPen(QPen(colours[c], 2));
    for (const PreviewLine& l : lines.colour_lines[static_cast<std::size_t>(c)]) p.drawLine(l.x1, l.y1, l.x2, l.y2);
  }
}

}  // namespace trevant
