// The spectrum windows of the running program under a display: with "FFT on the fly?" ticked the
// "fft" window shows the spectrum of the demo card's view, and a left click in its picture (a real
// Qt mouse event) moves the grey cursor lines and the read-out with it.
#include <QCheckBox>
#include <QGraphicsView>
#include <QImage>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "analysis/spectra_images.h"
#include "analysis/spectra_ops.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "behaviour/behaviour_state.h"
#include "app/mainloop_state.h"
#include "support/gui_session.h"
#include "support/shown_image.h"

#include <opencv2/highgui/highgui_c.h>

namespace trevant {
namespace {

using test::shown_difference;

bool grey_column(const cv::Mat& img, int x) {
  int grey = 0;
  for (int y = 0; y < img.rows; ++y) grey += img.at<cv::Vec3b>(y, x) == cv::Vec3b(128, 128, 128);
  return grey > img.rows / 2;
}

TEST(SpectraGui, FftWindowShowsTheSpectrumAndAClickMovesTheCursorLine) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  App& app = session.app();
  ASSERT_TRUE(session.load_demo_card(0.1, "4000"));
  SpectraState& s = app.spectra;
  s.auto_update_fft.set_checked(true);
  app.mainloop.request_redraw();
  ASSERT_TRUE(test::wait_for([&] { return s.fft_spectrum_valid && app.mainloop.redraw_screen == 0; }));

  auto* window = static_cast<QWidget*>(cvGetWindowHandle(kFftWindow));
  ASSERT_NE(window, nullptr);
  auto* view = window->findChild<QGraphicsView*>();
  ASSERT_NE(view, nullptr);
  QWidget* picture = view->viewport();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const cv::Mat& spectrum = s.images->ptr3;
  ASSERT_FALSE(spectrum.empty());
  // Something besides black is drawn (the traces, the peak line, the read-outs), and shown.
  cv::Mat grey;
  cv::cvtColor(spectrum, grey, cv::COLOR_BGR2GRAY);
  EXPECT_GT(cv::countNonZero(grey), 200);
  ASSERT_TRUE(test::wait_for([&] { return shown_difference(picture, spectrum) < 8; }));

  const int W = spectrum.cols, H = spectrum.rows;
  const auto at = [&](int x, int y) {
    return QPoint(static_cast<int>((x + 0.5) * picture->width() / W), static_cast<int>((y + 0.5) * picture->height() / H));
  };
  const auto click_and_wait = [&](int x, int y) {
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, at(x, y));
    return test::wait_for([&] { return !s.images->ptr17.empty() && grey_column(s.images->ptr17, x); });
  };
  ASSERT_TRUE(click_and_wait(W / 4, H / 3));
  const double first = app.behaviour.expression_build_fft_amplitude_threshold;
  EXPECT_TRUE(test::wait_for([&] { return shown_difference(picture, s.images->ptr17) < 8; }));

  ASSERT_TRUE(click_and_wait(3 * W / 4, H / 2));
  EXPECT_FALSE(grey_column(s.images->ptr17, W / 4));
  EXPECT_NE(app.behaviour.expression_build_fft_amplitude_threshold, first);
  EXPECT_NE(app.behaviour.expression_build_fft_amplitude_threshold_tb.text(), "0");
  EXPECT_TRUE(test::wait_for([&] { return shown_difference(picture, s.images->ptr17) < 8; }));
}

// The spectrum window opened with the load black and without a word: until a spectrum is drawn
// it says what gives one, and "FFT on the fly?" ticked with the mouse draws the spectrum there.
TEST(SpectraGui, TheSpectrumWindowSaysWhatGivesASpectrumUntilOneIsDrawn) {
  test::GuiSession session;
  ASSERT_TRUE(session.exposed);
  App& app = session.app();
  ASSERT_TRUE(session.load_demo_card(0.1, "4000"));
  const SpectraState& s = app.spectra;
  EXPECT_FALSE(s.fft_spectrum_valid);
  auto* window = static_cast<QWidget*>(cvGetWindowHandle(kFftWindow));
  ASSERT_NE(window, nullptr);
  auto* view = window->findChild<QGraphicsView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const cv::Mat& picture = s.images->ptr3;
  cv::Mat grey;
  cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
  EXPECT_GT(cv::countNonZero(grey), 100) << "a black square without a word";
  EXPECT_TRUE(test::wait_for([&] { return shown_difference(view->viewport(), picture) < 8; }));

  // A left click on it drew the cursor read-out over those lines, and set the behaviour builder's
  // threshold and window width from a spectrum that is not there: it changes nothing.
  const cv::Mat hint = picture.clone();
  const std::string width_before = app.behaviour.expression_build_fft_window_width_tb.text();
  QWidget* viewport = view->viewport();
  const int x = picture.cols / 2;
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                    QPoint(static_cast<int>((x + 0.5) * viewport->width() / picture.cols), viewport->height() * 2 / 3));
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.mouse.mouse_click == 0; }));
  QTest::qWait(100);
  const cv::Mat& readout = s.images->ptr17;
  EXPECT_TRUE(readout.empty() || !grey_column(readout, x)) << "the cursor line and read-out were drawn";
  EXPECT_EQ(cv::norm(picture, hint, cv::NORM_INF), 0);
  EXPECT_TRUE(test::wait_for([&] { return shown_difference(viewport, hint) < 1; }));
  EXPECT_EQ(app.behaviour.expression_build_fft_window_width_tb.text(), width_before);

  QWidget& main = session.shell->main_window();
  auto* tabs = main.findChild<QTabWidget*>("tabControl1");
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "FFT") QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
  auto* tick = main.findChild<QCheckBox*>("auto_update_fft");
  ASSERT_NE(tick, nullptr);
  ASSERT_TRUE(test::wait_for([tick] { return tick->isVisible(); }, 2000));
  if (auto* scroll = main.findChild<QScrollArea*>("tab_fft_scroll")) scroll->ensureWidgetVisible(tick);
  QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
  ASSERT_TRUE(test::wait_for([&] { return s.fft_spectrum_valid && app.mainloop.redraw_screen == 0; }));
  EXPECT_TRUE(test::wait_for([&] { return shown_difference(view->viewport(), s.images->ptr3) < 8; }));
}

}  // namespace
}  // namespace trevant
