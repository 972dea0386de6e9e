#include "ui/main_window.h"

#include <QTabWidget>

#include <algorithm>
#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "app/app.h"
#include "qt/control_widgets.h"
#include "ui/splash_window.h"

namespace trevant::ui {
namespace {

bool has_placement(const platform::Placement& p) {
  return !p.parent.empty() || p.x != 0 || p.y != 0 || p.width != 0 || p.height != 0;
}

// Controls without a placement go in rows, left to right, inside their parent.
struct Flow {
  int x = 8, y = 8, row_height = 0;
};

}  // namespace

MainWindow::MainWindow(App& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName("Form1");
  setWindowTitle(kProgramTitle);
  const int width = std::min(app_.resolution.main_window_width, std::max(app_.screen_usable_width, 200));
  const int height = std::min(app_.resolution.main_window_height, std::max(app_.screen_usable_height, 200));
  resize(width, height);
  try {
    build();
  } catch (const std::exception& e) {
    app_.report_layout_failure(std::string("main window layout: ") + e.what());
  }
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::widget_for(std::string_view name) const {
  const std::string key(name);
  if (auto it = widgets_.find(key); it != widgets_.end()) return it->second;
  if (auto it = containers_.find(key); it != containers_.end()) return it->second;
  return nullptr;
}

void MainWindow::build() {
  const auto& controls = app_.controls.all();

  // Every widget starts on the frame; containers first, so pages and panels exist before the
  // controls placed on them look for them.
  for (platform::Control* c : controls) {
    QWidget* w = qt::create_control_widget(*c, this);
    widgets_[c->name()] = w;
    if (c->kind() == platform::ControlKind::TabControl) {
      auto* tabs = static_cast<QTabWidget*>(w);
      for (int i = 0; i < tabs->count(); ++i) containers_[tabs->widget(i)->objectName().toStdString()] = tabs->widget(i);
    } else if (qt::is_container(*c)) {
      containers_[c->name()] = w;
    }
  }

  // Placed controls first; the rest flow in rows below whatever is placed in their parent.
  std::map<QWidget*, Flow> flows;
  std::vector<std::pair<QWidget*, QWidget*>> unplaced;  // widget, parent
  for (platform::Control* c : controls) {
    QWidget* w = widgets_[c->name()];
    const platform::Placement& p = c->placement();

    QWidget* parent = this;
    if (!p.parent.empty()) {
      auto it = containers_.find(p.parent);
      if (it == containers_.end()) {
        app_.report_layout_failure(c->name() + ": no page or panel named " + p.parent);
      } else if (it->second == w || w->isAncestorOf(it->second)) {
        app_.report_layout_failure(c->name() + ": placed inside itself (" + p.parent + ")");
      } else {
        parent = it->second;
      }
    }
    if (w->parentWidget() != parent) w->setParent(parent);

    if (!has_placement(p)) {
      unplaced.emplace_back(w, parent);
      continue;
    }
    // Panels, group boxes and tab controls have no natural size: 0 x 0 stays 0 x 0.
    const QSize hint = w->sizeHint();
    const bool sized_by_placement = qt::is_container(*c);
    const int width = p.width > 0 || sized_by_placement ? p.width : hint.width();
    const int height = p.height > 0 || sized_by_placement ? p.height : hint.height();
    w->setGeometry(p.x, p.y, width, height);
    Flow& f = flows[parent];
    f.y = std::max(f.y, p.y + height + 8);
  }
  for (auto [w, parent] : unplaced) {
    const QSize hint = w->sizeHint();
    Flow& f = flows[parent];
    const int available = parent->width() > 0 ? parent->width() : this->width();
    if (f.x > 8 && f.x + hint.width() > available) {
      f.x = 8;
      f.y += f.row_height + 4;
      f.row_height = 0;
    }
    w->setGeometry(f.x, f.y, hint.width(), hint.height());
    f.x += hint.width() + 6;
    f.row_height = std::max(f.row_height, hint.height());
  }

  // Stacking follows the order the controls were made in; a reparent hides a widget, so each
  // is set from its control once more.
  for (platform::Control* c : controls) {
    QWidget* w = widgets_[c->name()];
    w->raise();
    qt::refresh_control_widget(w);
  }
}

}  // namespace trevant::ui
