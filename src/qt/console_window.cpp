/*
 * Wraps a read-only, unwrapped, fixed-font text view that first shows the console's stored lines,
 * then registers a viewer so each later line is appended. The destructor clears the viewer before
 * view_ is destroyed.
 */
#include "qt/console_window.h"

#include <QFontDatabase>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>

#include "platform/console.h"

namespace trevant::qt {

ConsoleWindow::ConsoleWindow(platform::Console& console)
    : console_(console), view_(std::make_unique<QPlainTextEdit>()) {
  view_->setObjectName("console_window");
  view_->setWindowTitle("Console");
  view_->setReadOnly(true);
  // Past this block count the view drops its oldest lines.
  view_->setMaximumBlockCount(static_cast<int>(platform::Console::kBufferLines));
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
  view_->resize(720, 360);
  // Closing the main window ends the program even while the console is open.
  view_->setAttribute(Qt::WA_QuitOnClose, false);
  for (const std::string& line : console_.lines()) view_->appendPlainText(QString::fromStdString(line));

  QPlainTextEdit* view = view_.get();
  // On the view's thread a line is appended at once; from another thread it is queued to that
  // thread, and the QPointer skips it if the view was deleted before it ran.
  console_.set_viewer([view](const std::string& line) {
    const QString text = QString::fromStdString(line);
    if (QThread::currentThread() == view->thread()) {
      view->appendPlainText(text);
    } else {
      QPointer<QPlainTextEdit> guarded(view);
      QMetaObject::invokeMethod(
          view, [guarded, text] { if (guarded) guarded->appendPlainText(text); }, Qt::QueuedConnection);
    }
  });
}

// Clearing the viewer first stops the console from calling into the view that view_ then deletes.
ConsoleWindow::~ConsoleWindow() { console_.set_viewer(nullptr); }

void ConsoleWindow::show() { view_->show(); }

}  // namespace trevant::qt
