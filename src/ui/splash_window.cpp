/*
 * Builds a fixed-size, frameless, always-on-top widget holding the title and a Close button, then
 * shows it until a single-shot timer starts an opacity fade. The fade's end and the button both
 * lead to finish(), which the finished_ flag lets run only once: it hides the widget and calls the
 * stored callback. run() wraps start() in a local event loop that the callback quits, so it blocks
 * until the splash ends.
 */
#include "ui/splash_window.h"

#include <QEventLoop>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace trevant::ui {

SplashWindow::SplashWindow() : SplashWindow(Timing{}) {}

SplashWindow::SplashWindow(Timing timing) : timing_(timing), window_(std::make_unique<QWidget>()) {
  QWidget* w = window_.get();
  w->setObjectName("splash");
  w->setWindowTitle(kProgramTitle);
  w->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  w->setAutoFillBackground(true);
  w->setFixedSize(480, 220);

  auto* layout = new QVBoxLayout(w);
  auto* title = new QLabel(kProgramTitle, w);
  title->setObjectName("splash_title");
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSize(28);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title, 1);

  auto* close_button = new QPushButton("Close", w);
  close_button->setObjectName("splash_close_button");
  layout->addWidget(close_button, 0, Qt::AlignRight);
  // The lambda captures this; the widget belongs to window_, so it lives no longer than this
  // object.
  QObject::connect(close_button, &QPushButton::clicked, w, [this] { close(); });
}

SplashWindow::~SplashWindow() = default;

QWidget* SplashWindow::widget() const { return window_.get(); }

void SplashWindow::start(std::function<void()> done) {
  done_ = std::move(done);
  QWidget* w = window_.get();
  w->show();
  QTimer::singleShot(timing_.shown_ms, w, [this, w] {
    // Close may already have ended the splash during the shown time; then no fade is started.
    if (finished_) return;
    auto* fade = new QPropertyAnimation(w, "windowOpacity", w);
    fade->setDuration(timing_.fade_ms);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, w, [this] { finish(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

void SplashWindow::run() {
  QEventLoop loop;
  start([&loop] { loop.quit(); });
  // If close() ended the splash before run(), finish() will not run again to quit the loop, so
  // exec() is skipped rather than waiting forever.
  if (!finished_) loop.exec();
}

void SplashWindow::close() { finish(); }

void SplashWindow::finish() {
  if (finished_) return;
  finished_ = true;
  window_->hide();
  // Moving done_ out empties the member before the call; when start() was never called, done_ is
  // empty and nothing runs.
  if (auto done = std::move(done_)) done();
}

}  // namespace trevant::ui
