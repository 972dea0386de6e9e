// The entry point: the Qt application first (the image windows of the trace display join its
// event loop later), then the splash window until its fade ends or "Close" is pressed, then the
// application object and its main window.
#include <QApplication>

#include "qt/gl_host.h"
#include "ui/shell.h"
#include "ui/splash_window.h"

int main(int argc, char** argv) {
  trevant::qt::set_default_gl_format();  // before the QApplication
  QApplication application(argc, argv);
  QApplication::setApplicationName("trevant");

  {
    trevant::ui::SplashWindow splash;
    splash.run();
  }

  trevant::ui::Shell shell;
  shell.show();
  return QApplication::exec();
}
