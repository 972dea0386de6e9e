// The colour-map page's preview: per colour six lines joining the seven stops (height = stop
// value) and five vertical lines at the stop positions, painted from the line ends the model
// keeps (`VisModelState::colourmap_preview_lines`) and repainted when they change.
#pragma once

#include <QWidget>

namespace trevant {

struct VisModelState;

class ColourmapPreviewWidget : public QWidget {
 public:
  explicit ColourmapPreviewWidget(VisModelState& model, QWidget* parent = nullptr);
  ~ColourmapPreviewWidget() override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VisModelState& model_;
  int connection_ = 0;
};

}  // namespace trevant
