#include "ui/main_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "app/app.h"
#include "qt/colourmap_preview.h"
#include "qt/control_widgets.h"
#include "ui/flow_layout.h"
#include "ui/splash_window.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant::ui {
namespace {

bool has_placement(const platform::Placement& p) {
  return !p.parent.empty() || p.x != 0 || p.y != 0 || p.width != 0 || p.height != 0;
}

// Controls without a placement go in rows, left to right, inside their parent.
struct Flow {
  int x = 8, y = 8, row_height = 0;
};

// Keeps the labels and the group box of a page's group in step with the controls' visibility:
// a label shows while its control shows, a group box while any of its controls shows.
class GroupWatcher : public QObject {
 public:
  GroupWatcher(QGroupBox* box) : QObject(box), box_(box) {}
  ~GroupWatcher() override {
    for (auto& [control, id] : connections_) control->updated.disconnect(id);
  }
  void watch(platform::Control& control, QLabel* label) {
    members_.push_back({&control, label});
    connections_.emplace_back(&control, control.updated.connect([this] { refresh(); }));
  }
  void refresh() {
    bool any = false;
    for (auto& [control, label] : members_) {
      if (label) label->setVisible(control->visible());
      any = any || control->visible();
    }
    box_->setVisible(any);
  }

 private:
  QGroupBox* box_;
  std::vector<std::pair<platform::Control*, QLabel*>> members_;
  std::vector<std::pair<platform::Control*, int>> connections_;
};

// A sensible width for the widget of a table row: short number boxes stay short, sliders get
// room to move.
void size_for_row(const platform::Control& c, QWidget* w) {
  if (c.kind() == platform::ControlKind::TrackBar) {
    w->setMinimumWidth(160);
  } else if (c.kind() == platform::ControlKind::TextBox) {
    const auto& box = static_cast<const platform::TextBox&>(c);
    if (box.multiline()) {
      w->setMinimumSize(420, 90);
    } else if (c.text().size() <= 8 && !c.text().empty() &&
               c.text().find_first_not_of("-+.0123456789") == std::string::npos) {
      w->setFixedWidth(c.text().size() <= 4 ? 56 : 84);  // a number
    } else {
      w->setMinimumWidth(260);
    }
  } else if (c.kind() == platform::ControlKind::ComboBox) {
    // A list is as wide as its longest entry (within reason), so an entry is not cut to a stub.
    w->setMinimumWidth(160);
    w->setMaximumWidth(520);
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  } else if (c.kind() == platform::ControlKind::Swatch) {
    w->setFixedSize(24, 24);
  } else if (c.kind() == platform::ControlKind::ProgressBar) {
    w->setMinimumWidth(160);
  }
}

}  // namespace

MainWindow::MainWindow(App& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName("Form1");
  setWindowTitle(kProgramTitle);
  const int width = std::min(app_.resolution.main_window_width, std::max(app_.screen_usable_width, 200));
  // The height is resolution.ini's, else the screen's (the application object holds it).
  resize(width, app_.resolution.main_window_height);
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
  auto container_for = [&](platform::Control& c, QWidget* w) -> QWidget* {
    const platform::Placement& p = c.placement();
    if (p.parent.empty()) return this;
    auto it = containers_.find(p.parent);
    if (it == containers_.end()) {
      app_.report_layout_failure(c.name() + ": no page or panel named " + p.parent);
      return this;
    }
    if (it->second == w || w->isAncestorOf(it->second)) {
      app_.report_layout_failure(c.name() + ": placed inside itself (" + p.parent + ")");
      return this;
    }
    return it->second;
  };

  // Rectangle placements: the frame's tab controls and panels, and panels drawn over others.
  // A tab control placed inside a page or panel fills it.
  std::map<QWidget*, Flow> flows;
  std::vector<std::pair<QWidget*, QWidget*>> unplaced;  // widget, parent
  std::map<std::string, std::vector<platform::Control*>> table_rows;  // page -> rows
  std::vector<std::string> page_order;
  for (platform::Control* c : controls) {
    QWidget* w = widgets_[c->name()];
    const platform::Placement& p = c->placement();
    if (p.in_table()) {
      if (!table_rows.contains(p.parent)) page_order.push_back(p.parent);
      table_rows[p.parent].push_back(c);
      continue;
    }
    QWidget* parent = container_for(*c, w);
    if (w->parentWidget() != parent) w->setParent(parent);
    if (!has_placement(p)) {
      unplaced.emplace_back(w, parent);
      continue;
    }
    if (c->kind() == platform::ControlKind::TabControl && parent != this) {
      auto* fill = new QVBoxLayout(parent);
      fill->setContentsMargins(0, 0, 0, 0);
      fill->addWidget(w);
      continue;
    }
    // Panels, group boxes and tab controls have no natural size: 0 x 0 stays 0 x 0.
    const QSize hint = w->sizeHint();
    const bool sized_by_placement = qt::is_container(*c);
    const int width = p.width > 0 || sized_by_placement ? p.width : hint.width();
    const int height = p.height > 0 || sized_by_placement ? p.height : hint.height();
    w->setGeometry(p.x, p.y, width, height);
    if (parent == this && width > 0 && height > 0) frame_fillers_.push_back({w, p.x, p.y});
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

  // Page tables: titled group boxes in the order the groups first appear, rows inside a group in
  // row order, controls of a row side by side, each after its label. A page (a tab page or a
  // panel placed by rectangle) scrolls when its groups do not fit; a panel or group box that is
  // itself a row of a table holds its rows directly.
  for (const std::string& page : page_order) {
    auto& rows = table_rows[page];
    std::stable_sort(rows.begin(), rows.end(), [](const platform::Control* a, const platform::Control* b) {
      return a->placement().order < b->placement().order;
    });
    platform::Control* owner = app_.controls.find(page);
    const bool nested = owner != nullptr && owner->placement().in_table();
    QWidget* container = containers_.contains(page) ? containers_[page] : nullptr;
    if (container == nullptr) {
      for (platform::Control* c : rows) app_.report_layout_failure(c->name() + ": no page or panel named " + page);
      container = this;
    }
    QWidget* content = container;
    FlowLayout* groups_layout = nullptr;
    if (!nested && container != this) {
      auto* page_layout = new QVBoxLayout(container);
      page_layout->setContentsMargins(0, 0, 0, 0);
      auto* scroll = new QScrollArea(container);
      scroll->setObjectName(QString::fromStdString(page + "_scroll"));
      scroll->setWidgetResizable(true);
      scroll->setFrameShape(QFrame::NoFrame);
      // Groups wrap to the page's width; one wider than the page scrolls sideways.
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      content = new QWidget;
      content->setObjectName(QString::fromStdString(page + "_content"));
      groups_layout = new FlowLayout(content, 6);
      groups_layout->setContentsMargins(4, 4, 4, 4);
      scroll->setWidget(content);
      page_layout->addWidget(scroll);
    }
    auto* nested_layout = nested ? new QVBoxLayout(container) : nullptr;
    if (nested_layout) nested_layout->setContentsMargins(6, container->inherits("QGroupBox") ? 18 : 4, 6, 4);

    // Groups in first-appearance order; rows by number.
    std::vector<std::string> group_order;
    std::map<std::string, std::map<int, std::vector<platform::Control*>>> groups;
    for (platform::Control* c : rows) {
      const platform::Placement& p = c->placement();
      if (!groups.contains(p.group)) group_order.push_back(p.group);
      groups[p.group][p.row].push_back(c);
    }
    for (const std::string& title : group_order) {
      QVBoxLayout* rows_layout = nested_layout;
      GroupWatcher* watcher = nullptr;
      if (!nested) {
        auto* box = new QGroupBox(QString::fromStdString(title), content);
        box->setObjectName(QString::fromStdString("group:" + page + ":" + title));
        rows_layout = new QVBoxLayout(box);
        rows_layout->setContentsMargins(6, 4, 6, 4);
        rows_layout->setSpacing(3);
        if (groups_layout) groups_layout->addWidget(box);
        watcher = new GroupWatcher(box);
      }
      for (auto& [row, members] : groups[title]) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        for (platform::Control* c : members) {
          QWidget* w = widgets_[c->name()];
          QLabel* label = nullptr;
          if (!c->placement().label.empty()) {
            label = new QLabel(QString::fromStdString(c->placement().label));
            label->setObjectName(QString::fromStdString(c->name() + "_label"));
            label->setBuddy(w);
            label->setToolTip(QString::fromStdString(c->tool_tip()));
            line->addWidget(label);
          }
          size_for_row(*c, w);
          line->addWidget(w);
          if (watcher) watcher->watch(*c, label);
        }
        line->addStretch(1);
        rows_layout->addLayout(line);
      }
      if (watcher) watcher->refresh();
    }
  }

  // Stacking follows the order the controls were made in; a reparent hides a widget, so each
  // is set from its control once more.
  for (platform::Control* c : controls) {
    QWidget* w = widgets_[c->name()];
    if (!c->placement().in_table()) w->raise();
    qt::refresh_control_widget(w);
  }
  // The colour-map page's preview is drawn by a widget of its own inside its panel.
  if (auto it = widgets_.find(app_.vis3d.colourmap_preview_panel.name()); it != widgets_.end()) {
    auto* preview = new ColourmapPreviewWidget(app_.vis3d, it->second);
    auto* fill = new QVBoxLayout(it->second);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(preview);
    it->second->setMinimumSize(preview->sizeHint());
  }
  status_ = new QLabel(this);
  status_->setObjectName("status_line");
  status_->raise();
  // The 3-D view lies in the window below the pages: while it is shown the pages end above it.
  if (auto it = widgets_.find(app_.main_window.opengl_panel_cover.name()); it != widgets_.end()) {
    gl_panel_ = it->second;
    gl_panel_->installEventFilter(this);
  }
  fill_frame();
}

bool MainWindow::eventFilter(QObject* object, QEvent* event) {
  if (object == gl_panel_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        fill_frame();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(object, event);
}

void MainWindow::show_status(const std::string& text) {
  if (status_) status_->setText(QString::fromStdString(text));
}

void MainWindow::fill_frame() {
  // The frame's tab controls and panels take the whole window below and beside their corner,
  // above the status line, or above the 3-D view while it is shown (the pages scroll).
  const int status_height = status_ ? status_->sizeHint().height() + 4 : 0;
  int bottom = height() - status_height;
  if (gl_panel_ && gl_panel_->isVisibleTo(this) && gl_panel_->width() > 0 && gl_panel_->height() > 0)
    bottom = std::min(bottom, gl_panel_->y());
  for (const FrameFiller& f : frame_fillers_) {
    if (f.widget == gl_panel_) continue;
    f.widget->setGeometry(f.x, f.y, std::max(width() - 2 * f.x, 50), std::max(bottom - f.y - f.x, 50));
  }
  if (status_) status_->setGeometry(8, height() - status_height, std::max(width() - 16, 50), status_height);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fill_frame();
}

}  // namespace trevant::ui
