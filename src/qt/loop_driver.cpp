#include "qt/loop_driver.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "mainloop/main_loop.h"
#include "qt/slot_guard.h"

namespace trevant::qt {
namespace {

bool is_user_input(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// Events that may give a pass work: the user's input anywhere in the program (the main window's
// widgets and the image windows), and window events that change what the passes read (the trace
// windows' sizes). Paints and timers of other objects do not wake the loop.
bool wakes_the_loop(QEvent::Type type) {
  switch (type) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowStateChange:
      return true;
    default:
      return is_user_input(type);
  }
}

// Drops the user's input to every widget outside one while it is installed. (A window passes
// its input on to its widgets, where it is judged.)
struct InputOnlyTo : QObject {
  explicit InputOnlyTo(QWidget* w) : widget(w) { QCoreApplication::instance()->installEventFilter(this); }
  ~InputOnlyTo() override { QCoreApplication::instance()->removeEventFilter(this); }
  InputOnlyTo(const InputOnlyTo&) = delete;
  InputOnlyTo& operator=(const InputOnlyTo&) = delete;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!is_user_input(event->type())) return false;
    auto* target = qobject_cast<QWidget*>(object);
    if (target == nullptr) return false;
    return !(widget && (target == widget || widget->isAncestorOf(target)));
  }
  QPointer<QWidget> widget;
};

int pump_depth = 0;

}  // namespace

void pump_window_events() { pump_window_events(nullptr); }

void pump_window_events(QWidget* input_to) {
  if (QCoreApplication::instance() == nullptr) return;
  ++pump_depth;
  if (input_to == nullptr) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } else {
    const InputOnlyTo gate(input_to);
    QCoreApplication::processEvents();
  }
  --pump_depth;
}

bool pumping_window_events() { return pump_depth > 0; }

struct LoopDriver::Impl : QObject {
  Impl(MainLoop& l, QWidget* w) : loop(l), window(w) {
    timer.setInterval(kPassIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, [this] { run_slot("main loop pass", [this] { pass(); }); });
    redraw_timer.setInterval(kRedrawIntervalMs);
    QObject::connect(&redraw_timer, &QTimer::timeout, [this] {
      run_slot("main loop redraw", [this] {
        loop.request_redraw();
        wake();
      });
    });
    loop.set_wake([this] { wake(); });
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  }
  ~Impl() override {
    loop.set_wake({});
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

  void pass() {
    if (pumping_window_events()) return;  // the timer beats on: the pass runs after the step
    woken = false;
    if (!loop.run_pass()) {
      running = false;
      timer.stop();
      redraw_timer.stop();
      return;
    }
    // Nothing to do and nothing happened meanwhile: sleep until something wakes the loop.
    if (!woken && !loop.wants_passes()) timer.stop();
    else if (running && !timer.isActive()) timer.start();
  }

  // The next pass runs within one pass interval (a running timer is left to its beat, so a
  // stream of events cannot hold the pass back).
  void wake() {
    woken = true;
    if (running && !timer.isActive()) timer.start();
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == window && event->type() == QEvent::Close) {
      // The window stays; leaving, when the user confirms it, ends the application.
      event->ignore();
      loop.request_exit();
      return true;
    }
    if (running && !timer.isActive() && object->isWidgetType() && wakes_the_loop(event->type())) wake();
    return false;
  }

  MainLoop& loop;
  QPointer<QWidget> window;
  QTimer timer;
  QTimer redraw_timer;
  bool running = false;  // between start() and stop()
  bool woken = false;    // something asked for a pass since the last one began
};

LoopDriver::LoopDriver(MainLoop& loop, QWidget* main_window) : impl_(std::make_unique<Impl>(loop, main_window)) {}

LoopDriver::~LoopDriver() = default;

void LoopDriver::start() {
  impl_->running = true;
  impl_->timer.start();
  impl_->redraw_timer.start();
}
void LoopDriver::stop() {
  impl_->running = false;
  impl_->timer.stop();
  impl_->redraw_timer.stop();
}
bool LoopDriver::active() const { return impl_->running; }
bool LoopDriver::sleeping() const { return impl_->running && !impl_->timer.isActive(); }

}  // namespace trevant::qt
