#include "qt/loop_driver.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "mainloop/main_loop.h"

namespace trevant::qt {

struct LoopDriver::Impl : QObject {
  Impl(MainLoop& l, QWidget* w) : loop(l), window(w) {
    timer.setInterval(kPassIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (!loop.run_pass()) {
        timer.stop();
        redraw_timer.stop();
      }
    });
    redraw_timer.setInterval(kRedrawIntervalMs);
    QObject::connect(&redraw_timer, &QTimer::timeout, [this] { loop.request_redraw(); });
    if (window) window->installEventFilter(this);
  }
  ~Impl() override {
    if (window) window->removeEventFilter(this);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (object != window || event->type() != QEvent::Close) return false;
    // The window stays; leaving, when the user confirms it, ends the application.
    event->ignore();
    loop.request_exit();
    return true;
  }

  MainLoop& loop;
  QPointer<QWidget> window;
  QTimer timer;
  QTimer redraw_timer;
};

LoopDriver::LoopDriver(MainLoop& loop, QWidget* main_window) : impl_(std::make_unique<Impl>(loop, main_window)) {}

LoopDriver::~LoopDriver() = default;

void LoopDriver::start() {
  impl_->timer.start();
  impl_->redraw_timer.start();
}
void LoopDriver::stop() {
  impl_->timer.stop();
  impl_->redraw_timer.stop();
}
bool LoopDriver::active() const { return impl_->timer.isActive(); }

}  // namespace trevant::qt
