// The main window: one Qt widget for every headless control of the application object, placed
// where the control's placement says. Page rows (written by a page's table) go into titled group
// boxes on a scrolling page, each after its label; rectangle placements (the frame's tab
// controls and panels) sit at their rectangle, those on the frame stretched to the window.
// Controls made later lie on top of earlier ones, so the start-up panel covers the tabbed pages.
// Widgets carry the control names as object names, labels `<control>_label`, group boxes
// `group:<page>:<title>`.
//
// A control placed on a page or panel that does not exist (or inside itself) is a layout
// failure: it is reported through App::report_layout_failure and the control is put on the
// window's frame instead.
#pragma once

#include <QWidget>

class QLabel;

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trevant {
class App;
}

namespace trevant::ui {

class MainWindow : public QWidget {
 public:
  // The application object must outlive the window.
  explicit MainWindow(App& app, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The widget of a control, or a tab page's widget, by name; null when there is none.
  QWidget* widget_for(std::string_view name) const;

  // Shows a line in the status line along the bottom of the window (object name `status_line`).
  void show_status(const std::string& text);

 private:
  void build();
  void fill_frame();
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* object, QEvent* event) override;

  struct FrameFiller {
    QWidget* widget;
    int x, y;
  };
  std::vector<FrameFiller> frame_fillers_;
  QLabel* status_ = nullptr;
  QWidget* gl_panel_ = nullptr;  // the 3-D view's panel

  App& app_;
  std::unordered_map<std::string, QWidget*> widgets_;     // control name -> widget
  std::unordered_map<std::string, QWidget*> containers_;  // panel / group box / page name -> widget
};

}  // namespace trevant::ui
