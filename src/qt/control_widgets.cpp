#include "qt/control_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "platform/control.h"
#include "qt/slot_guard.h"

namespace trevant::qt {
namespace {

using platform::ControlKind;

QString q(const std::string& s) { return QString::fromStdString(s); }
QColor qcolour(platform::Colour c) { return QColor(c.r, c.g, c.b); }

// Lists and sliders take the wheel only once they have the focus (a click or Tab gives it): a
// wheel turned over them while a page scrolls goes on to the page and changes nothing.
template <class Base>
class FocusWheel : public Base {
 public:
  template <class... Args>
  explicit FocusWheel(Args&&... args) : Base(std::forward<Args>(args)...) {
    this->setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void wheelEvent(QWheelEvent* e) override {
    if (this->hasFocus()) Base::wheelEvent(e);
    else e->ignore();
  }
};

// A bar chart of a headless Chart: bars from x_min to x_max scaled to the tallest shown, the x
// positions under them and the title above.
class ChartWidget : public QWidget {
 public:
  ChartWidget(const platform::Chart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setMinimumSize(320, 160);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const int top = fm.height() + 6, bottom = height() - fm.height() - 6, left = 8, right = width() - 8;
    p.setPen(palette().text().color());
    p.drawText(QRect(0, 2, width(), fm.height()), Qt::AlignHCenter, q(chart_.text()));
    p.drawLine(left, bottom, right, bottom);
    const double lo = chart_.x_min(), hi = chart_.x_max();
    if (!(hi >= lo) || bottom <= top) return;
    double tallest = 0;
    for (const auto& [x, y] : chart_.points())
      if (x >= lo && x <= hi) tallest = std::max(tallest, y);
    const double slots = hi - lo + 1, slot = (right - left) / slots;
    for (const auto& [x, y] : chart_.points()) {
      if (x < lo || x > hi) continue;
      const int x0 = left + static_cast<int>((x - lo) * slot);
      const int h = tallest > 0 ? static_cast<int>(y / tallest * (bottom - top)) : 0;
      p.fillRect(QRect(x0 + 1, bottom - h, std::max(1, static_cast<int>(slot) - 2), h), palette().highlight());
      p.drawText(QRect(x0, bottom + 2, static_cast<int>(slot), fm.height()), Qt::AlignHCenter,
                 QString::number(x, 'g', 6));
    }
  }

 private:
  const platform::Chart& chart_;
};

// The binding lives as a child of its widget and dies with it.
class Binding : public QObject {
 public:
  Binding(platform::Control& control, QWidget* widget) : QObject(widget), control_(control), widget_(widget) {
    setObjectName("control_binding");
    connection_ = control_.updated.connect([this] { refresh(); });
  }
  ~Binding() override { control_.updated.disconnect(connection_); }

  platform::Control& control() { return control_; }

  // Runs a widget-to-model step unless the widget is being refreshed from the model.
  template <class F>
  void from_widget(F&& f) {
    if (refreshing_) return;
    run_slot(control_.name(), std::forward<F>(f));
  }

  void refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    {
      const QSignalBlocker block(widget_);
      refresh_common();
      refresh_kind();
    }
    refreshing_ = false;
  }

 private:
  void refresh_common() {
    widget_->setEnabled(control_.enabled());
    if (widget_->parentWidget()) widget_->setVisible(control_.visible());
    widget_->setToolTip(q(control_.tool_tip()));
    if (control_.has_back_colour() || control_.has_fore_colour()) {
      QPalette pal = widget_->palette();
      if (control_.has_back_colour()) {
        const QColor c = qcolour(control_.back_colour());
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) pal.setColor(role, c);
        widget_->setAutoFillBackground(true);
      }
      if (control_.has_fore_colour()) {
        const QColor c = qcolour(control_.fore_colour());
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
          pal.setColor(role, c);
      }
      widget_->setPalette(pal);
    }
  }

  void refresh_list(QListWidget* list, const platform::ListControl& c, bool checkable) {
    const auto& items = c.items();
    bool same = list->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == q(items[static_cast<std::size_t>(i)]);
    if (!same) {
      list->clear();
      for (const std::string& s : items) list->addItem(q(s));
    }
    if (checkable) {
      const auto& checked_list = static_cast<const platform::CheckedListBox&>(c);
      for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked_list.item_checked(i) ? Qt::Checked : Qt::Unchecked);
      }
    }
    list->setCurrentRow(c.selected_index());
  }

  // A list sized to its entries shows the chosen entry whole: the style's size for the entries
  // can leave the field a few pixels short of the text beside the arrow ("... to 21556" for
  // "... to 215569"), so the list is given the width its field needs, up to its widest.
  static void widen_to_entries(QComboBox* combo) {
    if (combo->sizeAdjustPolicy() != QComboBox::AdjustToContents) return;
    int text = 0;
    for (int i = 0; i < combo->count(); ++i) text = std::max(text, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    constexpr int kProbe = 1000;
    opt.rect = QRect(0, 0, kProbe, std::max(1, combo->sizeHint().height()));
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    // The label is drawn a pixel inside the field on each side; a few more keep it off the frame.
    constexpr int kTextInset = 6;
    const int need = text + (kProbe - field.width()) + kTextInset;
    if (need > combo->minimumWidth()) combo->setMinimumWidth(std::min(need, combo->maximumWidth()));
  }

  void refresh_kind() {
    switch (control_.kind()) {
      case ControlKind::TextBox: {
        const auto& box = static_cast<const platform::TextBox&>(control_);
        if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
          if (edit->text() != q(box.text())) {
            // A number written by the program reads from its first digit in a narrow box.
            edit->setText(q(box.text()));
            edit->setCursorPosition(0);
            // A state the program writes ("Nothing listening on 127.0.0.1:5555 (the feed is
            // off; ...") is read whole: a read-only box that is not a fixed-width number box
            // widens to its text, up to a width that still fits the smallest screen's page.
            if (box.read_only() && edit->maximumWidth() >= QWIDGETSIZE_MAX) {
              constexpr int kWidestStateBox = 720;
              const int need = edit->fontMetrics().horizontalAdvance(edit->text()) + 24;
              if (need > edit->minimumWidth()) edit->setMinimumWidth(std::min(need, kWidestStateBox));
            }
          }
          edit->setReadOnly(box.read_only());
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) {
          if (plain->toPlainText() != q(box.text())) plain->setPlainText(q(box.text()));
          plain->setReadOnly(box.read_only());
        }
        break;
      }
      case ControlKind::Label:
        static_cast<QLabel*>(widget_)->setText(q(control_.text()));
        break;
      case ControlKind::Button:
        static_cast<QPushButton*>(widget_)->setText(q(control_.text()));
        break;
      case ControlKind::CheckBox: {
        auto* box = static_cast<QCheckBox*>(widget_);
        box->setText(q(control_.text()));
        box->setChecked(static_cast<const platform::CheckBox&>(control_).checked());
        break;
      }
      case ControlKind::RadioButton: {
        auto* radio = static_cast<QRadioButton*>(widget_);
        radio->setText(q(control_.text()));
        radio->setChecked(static_cast<const platform::RadioButton&>(control_).checked());
        break;
      }
      case ControlKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget_);
        const auto& c = static_cast<const platform::ListControl&>(control_);
        bool same = combo->count() == static_cast<int>(c.items().size());
        for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == q(c.items()[static_cast<std::size_t>(i)]);
        if (!same) {
          combo->clear();
          for (const std::string& s : c.items()) combo->addItem(q(s));
          widen_to_entries(combo);
        }
        combo->setCurrentIndex(c.selected_index());
        break;
      }
      case ControlKind::ListBox:
        refresh_list(static_cast<QListWidget*>(widget_), static_cast<const platform::ListControl&>(control_), false);
        break;
      case ControlKind::CheckedListBox:
        refresh_list(static_cast<QListWidget*>(widget_), static_cast<const platform::ListControl&>(control_), true);
        break;
      case ControlKind::TrackBar: {
        auto* slider = static_cast<QSlider*>(widget_);
        const auto& r = static_cast<const platform::RangeControl&>(control_);
        slider->setRange(r.minimum(), r.maximum());
        slider->setValue(r.value());
        break;
      }
      case ControlKind::ProgressBar: {
        auto* bar = static_cast<QProgressBar*>(widget_);
        const auto& r = static_cast<const platform::RangeControl&>(control_);
        bar->setRange(r.minimum(), r.maximum());
        bar->setValue(r.value());
        break;
      }
      case ControlKind::TabControl: {
        auto* tabs = static_cast<QTabWidget*>(widget_);
        const auto& t = static_cast<const platform::TabControl&>(control_);
        const auto& pages = t.pages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
          const int index = static_cast<int>(i);
          if (index >= tabs->count()) {
            auto* page = new QWidget;
            page->setObjectName(q(pages[i].name));
            tabs->addTab(page, q(pages[i].caption));
          } else {
            tabs->widget(index)->setObjectName(q(pages[i].name));
            tabs->setTabText(index, q(pages[i].caption));
          }
        }
        if (t.selected_index() >= 0 && t.selected_index() < tabs->count()) tabs->setCurrentIndex(t.selected_index());
        break;
      }
      case ControlKind::GroupBox:
        static_cast<QGroupBox*>(widget_)->setTitle(q(control_.text()));
        break;
      case ControlKind::Panel:
      case ControlKind::Swatch:
        break;
      case ControlKind::Chart:
        widget_->update();
        break;
    }
  }

  platform::Control& control_;
  QWidget* widget_;
  int connection_ = 0;
  bool refreshing_ = false;
};

// Makes the bare widget of a control and wires the widget-to-model direction.
QWidget* make_widget(platform::Control& control, Binding*& binding, QWidget* parent) {
  QWidget* w = nullptr;
  auto bind = [&](QWidget* widget) {
    w = widget;
    binding = new Binding(control, widget);
  };
  switch (control.kind()) {
    case ControlKind::TextBox: {
      auto& box = static_cast<platform::TextBox&>(control);
      if (box.multiline()) {
        auto* edit = new QPlainTextEdit(parent);
        bind(edit);
        QObject::connect(edit, &QPlainTextEdit::textChanged, binding, [b = binding, &box, edit] {
          b->from_widget([&] { box.set_text(edit->toPlainText().toStdString()); });
        });
      } else {
        auto* edit = new QLineEdit(parent);
        bind(edit);
        QObject::connect(edit, &QLineEdit::textEdited, binding, [b = binding, &box](const QString& text) {
          b->from_widget([&] { box.set_text(text.toStdString()); });
        });
      }
      break;
    }
    case ControlKind::Label:
      bind(new QLabel(parent));
      break;
    case ControlKind::Button: {
      auto* button = new QPushButton(parent);
      // A click does not take the focus (Tab still does): a button that its click disables or
      // hides would pass the focus on, and the page would scroll away to the next box.
      button->setFocusPolicy(Qt::TabFocus);
      bind(button);
      QObject::connect(button, &QPushButton::clicked, binding,
                       [b = binding, &control] { b->from_widget([&] { control.click(); }); });
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      QAbstractButton* button = nullptr;
      if (control.kind() == ControlKind::CheckBox) {
        button = new QCheckBox(parent);
      } else {
        auto* radio = new QRadioButton(parent);
        radio->setAutoExclusive(false);  // the model keeps each group exclusive
        button = radio;
      }
      bind(button);
      // Qt has already toggled the widget; the model decides and the widget follows it.
      QObject::connect(button, &QAbstractButton::clicked, binding, [b = binding, &control] {
        b->from_widget([&] { control.click(); });
        b->refresh();
      });
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new FocusWheel<QComboBox>(parent);
      bind(combo);
      auto& list = static_cast<platform::ListControl&>(control);
      QObject::connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), binding,
                       [b = binding, &list](int index) { b->from_widget([&] { list.set_selected_index(index); }); });
      break;
    }
    case ControlKind::ListBox:
    case ControlKind::CheckedListBox: {
      auto* list_widget = new FocusWheel<QListWidget>(parent);
      bind(list_widget);
      auto& list = static_cast<platform::ListControl&>(control);
      QObject::connect(list_widget, &QListWidget::currentRowChanged, binding,
                       [b = binding, &list](int row) { b->from_widget([&] { list.set_selected_index(row); }); });
      if (control.kind() == ControlKind::CheckedListBox) {
        auto& checked_list = static_cast<platform::CheckedListBox&>(control);
        QObject::connect(list_widget, &QListWidget::itemChanged, binding,
                         [b = binding, &checked_list, list_widget](QListWidgetItem* item) {
                           b->from_widget([&] {
                             checked_list.set_item_checked(list_widget->row(item), item->checkState() == Qt::Checked);
                           });
                         });
      }
      break;
    }
    case ControlKind::TrackBar: {
      // A track bar placed taller than wide stands upright.
      const platform::Placement& p = control.placement();
      auto* slider = new FocusWheel<QSlider>(p.height > p.width ? Qt::Vertical : Qt::Horizontal, parent);
      bind(slider);
      auto& range = static_cast<platform::RangeControl&>(control);
      QObject::connect(slider, &QSlider::valueChanged, binding,
                       [b = binding, &range](int v) { b->from_widget([&] { range.set_value(v); }); });
      break;
    }
    case ControlKind::ProgressBar:
      bind(new QProgressBar(parent));
      break;
    case ControlKind::TabControl: {
      auto* tabs = new QTabWidget(parent);
      bind(tabs);
      auto& tab_control = static_cast<platform::TabControl&>(control);
      QObject::connect(tabs, &QTabWidget::currentChanged, binding, [b = binding, &tab_control](int index) {
        b->from_widget([&] { tab_control.set_selected_index(index); });
      });
      break;
    }
    case ControlKind::Panel: {
      // A panel laid over other controls (the start-up panel over the main tabs, a page mask)
      // hides what lies beneath it: the main tab bar showed through beside the start-up tabs.
      auto* frame = new QFrame(parent);
      frame->setAutoFillBackground(true);
      bind(frame);
      break;
    }
    case ControlKind::Swatch:
      bind(new QFrame(parent));
      break;
    case ControlKind::GroupBox:
      bind(new QGroupBox(parent));
      break;
    case ControlKind::Chart:
      bind(new ChartWidget(static_cast<const platform::Chart&>(control), parent));
      break;
  }
  return w;
}

}  // namespace

QWidget* create_control_widget(platform::Control& control, QWidget* parent) {
  Binding* binding = nullptr;
  QWidget* w = make_widget(control, binding, parent);
  w->setObjectName(q(control.name()));
  binding->refresh();
  return w;
}

void refresh_control_widget(QWidget* widget) {
  // Binding has no meta-object of its own: find it by name among the widget's direct children.
  if (auto* binding = widget->findChild<QObject*>("control_binding", Qt::FindDirectChildrenOnly))
    static_cast<Binding*>(binding)->refresh();
}

bool is_container(const platform::Control& control) {
  return control.kind() == ControlKind::Panel || control.kind() == ControlKind::GroupBox ||
         control.kind() == ControlKind::TabControl;
}

}  // namespace trevant::qt
