// The main window: one Qt widget for every headless control of the application object, placed
// where the control's placement says (its page or panel and its rectangle) or, when it has
// none, in a simple flow inside its parent. Controls made later lie on top of earlier ones, so
// the start-up panel covers the tabbed pages. Widgets carry the control names as object names.
//
// A control placed on a page or panel that does not exist (or inside itself) is a layout
// failure: it is reported through App::report_layout_failure and the control is put on the
// window's frame instead.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>
#include <unordered_map>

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

 private:
  void build();

  App& app_;
  std::unordered_map<std::string, QWidget*> widgets_;     // control name -> widget
  std::unordered_map<std::string, QWidget*> containers_;  // panel / group box / page name -> widget
};

}  // namespace trevant::ui
