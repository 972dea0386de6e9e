// The trace window "drawing" of the running program under a display, driven by real Qt mouse,
// wheel and key events sent to the image window's picture widget, the path the user's mouse
// takes: Ctrl + Shift + left click creates a bookmark; a wheel step narrows the view while the
// window's picture keeps its own scale; holding the A key adds Alt to a click.
#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/gui_session.h"
#include "support/shown_image.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"

#include <opencv2/highgui/highgui_c.h>

namespace trevant {
namespace {

using test::shown_difference;

TEST(MouseInputGui, ClicksWheelAndTheAltStandInReachTheTraceWindow) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  App& app = session.app();
  ASSERT_TRUE(session.load_demo_card(0.5, "40000"));
  MainLoopState& ml = app.mainloop;

  auto* window = static_cast<QWidget*>(cvGetWindowHandle("drawing"));
  ASSERT_NE(window, nullptr);
  auto* view = window->findChild<QGraphicsView*>();
  ASSERT_NE(view, nullptr);
  QWidget* picture = view->viewport();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const int W = ml.image_width, H = ml.image_height;
  // The widget position of image position (x, y).
  const auto at = [&](int x, int y) {
    return QPoint(static_cast<int>((x + 0.5) * picture->width() / W), static_cast<int>((y + 0.5) * picture->height() / H));
  };

  // Ctrl + Shift + left: a bookmark of one sample step at the mouse.
  const std::int64_t before = app.bookmarks.bookmark_index();
  const std::int64_t L = ml.Left_extreme_value, R = ml.Right_extreme_value;
  QTest::mouseClick(picture, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, at(W / 2, H / 2));
  ASSERT_TRUE(test::wait_for([&] { return app.bookmarks.bookmark_index() == before + 1; }));
  const Bookmark& made = app.bookmarks.store.items.back();
  const double expected = L + static_cast<double>(W / 2) / W * static_cast<double>(R - L);
  EXPECT_NEAR(static_cast<double>(made.start), expected, 2.0 * static_cast<double>(R - L) / W);
  EXPECT_EQ(made.stop, made.start + 1);
  ASSERT_TRUE(test::wait_for([&] { return ml.redraw_screen == 0; }));

  // A wheel step away from the user over the traces zooms the view in around the mouse.
  const QPoint centre = at(W / 2, H / 2);
  QWheelEvent wheel(QPointF(centre), QPointF(picture->mapToGlobal(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(picture, &wheel);
  ASSERT_TRUE(test::wait_for([&] { return ml.Right_extreme_value - ml.Left_extreme_value < R - L && ml.redraw_screen == 0; }));
  EXPECT_GE(ml.Left_extreme_value, 0);
  EXPECT_LT(ml.Right_extreme_value, app.store.target_events);
  // The window shows the whole new trace image at its own scale: no zoom of the picture.
  EXPECT_TRUE(test::wait_for([&] { return shown_difference(picture, ml.images->ptr) < 4.0; }))
      << shown_difference(picture, ml.images->ptr);

  // Holding A stands in for Alt: Shift + left becomes Shift + Alt + left, which moves both white
  // lines to the mouse keeping their distance, instead of moving the values overlay there.
  const std::int64_t span = ml.Right_extreme_value - ml.Left_extreme_value;
  const int overlay_x = app.overlay.overlay_x;
  const std::int64_t apart = std::abs(app.overlay.values2_slider_value - app.overlay.values_slider_value);
  double quarter = static_cast<double>(W / 4) / W * static_cast<double>(span);
  if (quarter + static_cast<double>(apart) > static_cast<double>(span)) quarter = static_cast<double>(span - apart);
  QTest::keyPress(window, Qt::Key_A);
  QTest::mouseClick(picture, Qt::LeftButton, Qt::ShiftModifier, at(W / 4, H / 2));
  ASSERT_TRUE(test::wait_for([&] { return std::abs(app.overlay.values_slider_value - quarter) < 2.0 * span / W; }));
  EXPECT_EQ(app.overlay.values2_slider_value - app.overlay.values_slider_value, apart);
  EXPECT_EQ(app.overlay.overlay_x, overlay_x);
  QTest::keyRelease(window, Qt::Key_A);
  // Released: the same click moves the values overlay.
  QTest::mouseClick(picture, Qt::LeftButton, Qt::ShiftModifier, at(W / 3, H / 2));
  ASSERT_TRUE(test::wait_for([&] { return std::abs(app.overlay.overlay_x - W / 3) <= 2; }));

  session.dialogs.yes_no_answers.push_back(true);
  session.shell->main_window().close();
  EXPECT_EQ(app.mainloop.phase, LoopPhase::Ended);
}

}  // namespace
}  // namespace trevant
