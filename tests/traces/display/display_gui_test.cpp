// The running program under a display: the demo card is chosen and loaded through "Load data",
// and trace window "drawing" shows coloured traces, the time bars and the bookmark shading.
// The screenshot of the window is saved in the build folder.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/gui_session.h"
#include "app/display_state.h"
#include "app/trace_images.h"

#include <opencv2/highgui/highgui_c.h>

namespace trevant {
namespace {

int count_colour(const cv::Mat& m, const std::vector<std::int32_t>& table, int e) {
  const cv::Vec3b c(static_cast<std::uint8_t>(table[3 * e]), static_cast<std::uint8_t>(table[3 * e + 1]),
                    static_cast<std::uint8_t>(table[3 * e + 2]));
  int n = 0;
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x) n += m.at<cv::Vec3b>(y, x) == c;
  return n;
}

TEST(TraceDisplayGui, DemoCardShowsColouredTracesTimeBarsAndBookmarks) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  App& app = session.app();
  ASSERT_TRUE(session.load_demo_card(0.5, "40000"));  // half an hour at 40 Hz
  ASSERT_GT(app.store.target_events, 10000);

  // Two bookmarks of the store that overlap in part, then a redraw.
  const std::int64_t n = app.store.target_events;
  ASSERT_TRUE(append_bookmark(app, n / 5, n / 3, 0, ""));
  ASSERT_TRUE(append_bookmark(app, n / 4, n / 2, 1, ""));
  EXPECT_EQ(app.store.at(CH_BOOKMARK_NUMBER, n / 4 + 10), 65535);
  app.mainloop.redraw_screen = 1;
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.redraw_screen == 0; }));

  const cv::Mat& drawing = app.mainloop.images->ptr;
  const auto& table = app.display.colourscheme_2d_array;
  for (const int e : {0, 1, 2}) EXPECT_GT(count_colour(drawing, table, e), 200) << "acceleration entry " << e;
  EXPECT_GT(count_colour(drawing, table, 20), 100) << "pressure";
  EXPECT_GT(count_colour(drawing, table, 59), 500) << "bookmark fill on a white background";
  const int bx = static_cast<int>(static_cast<double>(n / 5 + n / 4) / 2 / (n - 1) * drawing.cols);
  EXPECT_EQ(drawing.at<cv::Vec3b>(app.mainloop.bookmark_start + 2, bx), cv::Vec3b(200, 200, 215));
  const cv::Vec3b hour_band = drawing.at<cv::Vec3b>(15, 5);
  EXPECT_EQ(hour_band[0], 0);
  EXPECT_EQ(hour_band[1], 0);  // (0, 0, hour / 24 x 255)

  auto* window = static_cast<QWidget*>(cvGetWindowHandle("drawing"));
  ASSERT_NE(window, nullptr);
  const std::string shot = std::string(TREVANT_DISPLAY_BUILD_DIR) + "/drawing_demo_card.png";
  EXPECT_TRUE(window->window()->grab().save(QString::fromStdString(shot))) << shot;
  EXPECT_TRUE(cv::imwrite(std::string(TREVANT_DISPLAY_BUILD_DIR) + "/drawing_demo_card_image.png", drawing));

  session.dialogs.yes_no_answers.push_back(true);
  session.shell->main_window().close();
  EXPECT_EQ(app.mainloop.phase, LoopPhase::Ended);
}

}  // namespace
}  // namespace trevant
