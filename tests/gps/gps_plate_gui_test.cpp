// The GPS plate in the running program under a display: GPS fixes preloaded, the demo card
// loaded, "GPS manipulation box" ticked on the GPS page shows the plate in the real window "gps"
// inside the screen, and a click on its drawn "Close" button switches it off.
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <opencv2/highgui/highgui_c.h>

#include "app/app.h"
#include "gps/gps_plate.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "mainloop/image_windows.h"
#include "support/card_image.h"
#include "support/gui_session.h"
#include "support/shown_image.h"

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
  QTest::qWait(300);
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(QRect(0, 0, test::GuiSession::kScreenWidth, test::GuiSession::kScreenHeight).contains(frame))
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

}  // namespace
}  // namespace trevant
