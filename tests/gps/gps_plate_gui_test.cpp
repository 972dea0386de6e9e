// The GPS plate in the running program under a display: GPS fixes preloaded, the demo card
// loaded, "GPS manipulation box" ticked on the GPS page shows the plate in the real window "gps"
// inside the screen, and a click on its drawn "Close" button switches it off. "Show GPS map" with
// the program's own dialogs hands the address to the desktop's opener, here a stand-in script
// found first on PATH that writes down what it was given.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <opencv2/highgui/highgui_c.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/app.h"
#include "gps/gps_plate.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "platform/image_windows.h"
#include "support/card_image.h"
#include "support/gui_session.h"
#include "support/shown_image.h"
#include "ui/shell.h"

namespace trevant {
namespace {

TEST(GpsPlateGui, TickingTheBoxShowsThePlateOnScreenAndItsCloseButtonSwitchesItOff) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  App& app = session.app();
  const auto gps = session.dir.write("demo_gps.csv", test::demo_gps_csv(0.5));
  session.dialogs.file_answers.push_back(gps.string());
  app.io.load_gps_raw_file.click();
  ASSERT_GT(app.gps.table.GPS_coords, 100);
  ASSERT_TRUE(session.load_demo_card(0.5, "100000"));
  ImageWindows& windows = session.shell->image_windows();
  ASSERT_TRUE(windows.exists(kGpsWindow));

  app.gps.plate.gps_table.set_checked(true);
  ASSERT_TRUE(test::wait_for([&] { return app.gps.plate.gps_table_val; }));
  auto* window = static_cast<QWidget*>(cvGetWindowHandle(kGpsWindow));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(test::wait_for([&] { return window->isVisible(); }));
  const QRect screen_area(0, 0, test::GuiSession::kScreenWidth, test::GuiSession::kScreenHeight);
  EXPECT_TRUE(test::wait_for([&] { return screen_area.contains(window->frameGeometry()); }));
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(screen_area.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    EXPECT_TRUE(screen->grabWindow(0).save(QString::fromStdString((test::test_output_folder() / "gps_plate.png").string())));
  }

  auto* graphics = window->findChild<QGraphicsView*>();
  ASSERT_NE(graphics, nullptr);
  QWidget* view = graphics->viewport();
  // The window shows the plate as drawn.
  const GpsPlateState& p = app.gps.plate;
  ASSERT_TRUE(p.image && !p.image->ptr.empty());
  EXPECT_TRUE(test::wait_for([&] { return test::shown_difference(view, p.image->ptr) < 8; }));

  // "Close", drawn at the bottom right of the plate; the picture may be shown scaled.
  const double sx = static_cast<double>(view->width()) / p.gps_image_width;
  const double sy = static_cast<double>(view->height()) / p.gps_image_height;
  const QPoint close(static_cast<int>((p.gps_image_width / 2 + 470 + 0.5) * sx),
                     static_cast<int>((p.gps_image_height / 2 + 245 + 0.5) * sy));
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, close);
  EXPECT_TRUE(test::wait_for([&] { return !app.gps.plate.gps_table.checked() && !app.gps.plate.gps_table_val; }));
}

// Answers the modal window with `act` whenever one is open, while this object lives.
struct ModalAnswerer {
  QTimer timer;
  explicit ModalAnswerer(std::function<void(QWidget*)> act) {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [act] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        act(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
      }
    });
    timer.start();
  }
};

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The opener's answer is what the browser check reads: 0 when a browser took the address, else
// the opener's own failure (3: no program for the address).
TEST(GpsPlateGui, ShowGpsMapHandsTheAddressToTheDesktopOpenerAndSaysWhenNoBrowserTookIt) {
  test::TempDir dir;
  const auto record = dir.path() / "opened.txt";
  const auto answer = dir.path() / "answer";
  const auto opener = dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record.string() +
                                                     "\"\nexit $(cat \"" + answer.string() + "\")\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const QByteArray path_before = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(opener.parent_path().string() + ":") + path_before);
  struct RestorePath {
    QByteArray path;
    ~RestorePath() { qputenv("PATH", path); }
  } restore{path_before};

  ui::ShellOptions o;
  o.settings_folder = dir.path() / "VELM";
  o.console_echo = false;
  o.screen_width = test::GuiSession::kScreenWidth;
  o.screen_height = test::GuiSession::kScreenHeight;
  ui::Shell shell(o);
  shell.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell.main_window()));
  App& app = shell.app();

  // "Preload IMU/Mag", the fixes chosen in the file dialog.
  const auto gps = dir.write("demo_gps.csv", test::demo_gps_csv(0.5));
  {
    const ModalAnswerer file_dialog([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(QString::fromStdString(gps.string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    app.io.load_gps_raw_file.click();
  }
  ASSERT_GT(app.gps.table.GPS_coords, 100);
  char first_fix[64];
  std::snprintf(first_fix, sizeof first_fix, "%.7f/%.7f", app.gps.table.latitude(0), app.gps.table.longitude(0));

  const struct {
    const char* opener_exit;
    bool browser_took_it;
  } cases[] = {{"0", true}, {"3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener_exit);
    std::filesystem::remove(record);
    std::ofstream(answer) << c.opener_exit << '\n';
    const std::size_t console_before = app.console.lines().size();
    QString message;
    bool modal_seen = false;
    const ModalAnswerer boxes([&](QWidget* w) {
      modal_seen = true;
      if (auto* box = qobject_cast<QMessageBox*>(w)) message = box->text();
    });
    app.gps.plate.gps_map_button.click();
    // The opener was given the map's address at the first fix (the point-to-point boxes hold none).
    const std::string opened = file_text(record);
    EXPECT_NE(opened.find("https://"), std::string::npos) << opened;
    EXPECT_NE(opened.find(first_fix), std::string::npos) << opened;
    if (c.browser_took_it) {
      QTest::qWait(100);  // a message box, had one opened, would have been seen by now
      EXPECT_FALSE(modal_seen) << message.toStdString();
      if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        ASSERT_GT(app.console.lines().size(), console_before);
        EXPECT_NE(app.console.lines().back().find("GPS map: the web browser shows"), std::string::npos);
      }
    } else {
      EXPECT_TRUE(modal_seen);
      EXPECT_TRUE(message.startsWith("No web browser took the GPS map's address")) << message.toStdString();
      EXPECT_TRUE(message.contains(first_fix)) << message.toStdString();
    }
  }
}

}  // namespace
}  // namespace trevant
