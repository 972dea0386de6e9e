// What a new user met at 1366 x 768: a main window that took no click after a GPS load, trace
// windows off the screen and thrown back by the next load, and pages hidden under the 3-D view.
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <opencv2/core.hpp>
#include <opencv2/highgui/highgui_c.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/derived_state.h"
#include "app/app.h"
#include "gps/gps_ops.h"
#include "gps/gps_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "qt/cv_image_windows.h"
#include "qt/screen_fit.h"
#include "app/render_state.h"
#include "app/trace_images.h"
#include "support/card_image.h"
#include "support/gui_session.h"
#include "support/shown_image.h"
#include "support/skip_or_fail.h"

namespace trevant {
namespace {

const QRect kScreen(0, 0, test::GuiSession::kScreenWidth, test::GuiSession::kScreenHeight);

// Clicks the window at `p` (window coordinates) as the mouse would: the click goes to whatever
// widget lies on top there.
void click_at(QWidget& window, QPoint p) {
  QWidget* top = window.childAt(p);
  ASSERT_NE(top, nullptr);
  QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(&window, p));
}

// The page tab `index` of tabControl1 is clicked; true when its page is then shown.
bool page_tab_takes_a_click(QWidget& window, int index) {
  auto* tabs = window.findChild<QTabWidget*>("tabControl1");
  if (!tabs) return false;
  QTabBar* bar = tabs->tabBar();
  const QPoint centre = bar->mapTo(&window, bar->tabRect(index).center());
  click_at(window, centre);
  return test::wait_for([&] { return tabs->currentIndex() == index; });
}

TEST(NewUserGui, APageTabTakesAClickAfterEveryKindOfGpsLoad) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.5, "20000"));
  App& app = s.app();
  QWidget& window = s.shell->main_window();
  const std::string good = s.dir.write("demo_gps.csv", test::demo_gps_csv(0.5)).string();
  const std::string bad = s.dir.write("bad.csv", "these are no fixes\n").string();
  const std::string dr = s.dir.write("dr.csv", "51.5,-3.9,7,8,9\n").string();
  struct Load {
    const char* what;
    std::string file;
    std::function<void()> press;
  };
  const std::vector<Load> loads{
      {"a file without fixes", bad, [&] { preload_imu_mag_button_Click(app); }},
      {"Preload IMU/Mag after the data", good, [&] { preload_imu_mag_button_Click(app); }},
      {"Preload GPS data file", good, [&] { load_gps_raw_file_Click(app); }},
      {"Preload DR data file", dr, [&] { load_dr_gps_raw_file_Click(app); }},
  };
  int tab = 1;
  for (const Load& l : loads) {
    s.dialogs.file_answers.push_back(l.file);
    l.press();
    EXPECT_TRUE(page_tab_takes_a_click(window, tab)) << l.what;
    tab = tab == 1 ? 2 : 1;
  }
  // The good file's fixes are in.
  EXPECT_EQ(app.gps.table.GPS_coords > 0, true);
  window.grab().save(QString::fromStdString((test::test_output_folder() / "new_user_after_gps.png").string()));
}

// The image windows of the trace display, by the names the code gives them.
std::vector<QWidget*> image_windows() {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const std::string name = w->objectName().toStdString();
    if (w->isVisible() && (name == "drawing" || name == "drawing2" || name == "overlay" || name == "fft")) out.push_back(w);
  }
  return out;
}

TEST(NewUserGui, EveryImageWindowIsInsideTheScreenAndStaysWhereTheUserPutItAcrossLoads) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.5, "20000"));
  // The window system places and frames the windows in its own time.
  const auto all_inside = [] {
    const std::vector<QWidget*> shown = image_windows();
    return shown.size() >= 3 &&
           std::all_of(shown.begin(), shown.end(), [](QWidget* w) { return kScreen.contains(w->frameGeometry()); });
  };
  EXPECT_TRUE(test::wait_for(all_inside));
  std::vector<QWidget*> windows = image_windows();
  ASSERT_GE(windows.size(), 3u);
  for (QWidget* w : windows) {
    EXPECT_TRUE(kScreen.contains(w->frameGeometry())) << w->objectName().toStdString() << " at "
                                                      << w->frameGeometry().x() << ", " << w->frameGeometry().y() << " "
                                                      << w->frameGeometry().width() << " x " << w->frameGeometry().height();
    EXPECT_NE(w->windowTitle(), w->objectName()) << "a title the user understands";
  }
  // The user moves trace image 1; "Load data" again keeps it there.
  QWidget* drawing = nullptr;
  for (QWidget* w : windows)
    if (w->objectName() == "drawing") drawing = w;
  ASSERT_NE(drawing, nullptr);
  drawing->move(40, 120);
  QTest::qWait(100);
  const QPoint moved = drawing->pos();
  App& app = s.app();
  s.dialogs.yes_no_answers.push_back(false);
  auto* load = s.shell->main_window().findChild<QPushButton*>("convertnow");
  ASSERT_NE(load, nullptr);
  app.mainloop.split_loaded_tb_value = 0;
  QTest::mouseClick(load, Qt::LeftButton);
  ASSERT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == 1 && app.mainloop.redraw_screen == 0; }));
  QTest::qWait(200);
  EXPECT_EQ(drawing->pos(), moved);
  for (QWidget* w : image_windows())
    EXPECT_TRUE(kScreen.contains(w->frameGeometry())) << w->objectName().toStdString() << " after the second load";
}

// Whether `w` is the window on top at screen point p.
bool on_top_at(QWidget* w, QPoint p) { return QApplication::topLevelAt(p) == w; }

// At 1366 x 768 the values overlay covered the left of trace image 1, where the white lines lie
// after a load, the spectrum covered the overlay's rows, and a window that fell behind the others
// could not be brought back. After a load every image window's top (its title bar) is in sight,
// the overlay's first rows and the left of trace image 1 are in front, and "Bring to front" brings
// back each window chosen under "Image windows".
TEST(NewUserGui, AfterALoadEveryImageWindowsTopIsInSightAndEachComesBackToTheFront) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.5, "20000"));
  // The window system places, frames and stacks the windows in its own time.
  const auto tops_in_sight = [] {
    const std::vector<QWidget*> shown = image_windows();
    return shown.size() >= 4 && std::all_of(shown.begin(), shown.end(), [](QWidget* w) {
             const QRect f = w->frameGeometry();
             return kScreen.contains(f) && on_top_at(w, f.topLeft() + QPoint(12, 4));
           });
  };
  EXPECT_TRUE(test::wait_for(tops_in_sight));
  std::vector<QWidget*> windows = image_windows();
  ASSERT_GE(windows.size(), 4u) << "trace images 1 and 2, the values overlay and the spectrum";
  QWidget* drawing = nullptr;
  QWidget* overlay = nullptr;
  for (QWidget* w : windows) {
    const QRect f = w->frameGeometry();
    EXPECT_TRUE(kScreen.contains(f)) << w->objectName().toStdString();
    EXPECT_TRUE(on_top_at(w, f.topLeft() + QPoint(12, 4))) << w->objectName().toStdString() << "'s top is covered";
    if (w->objectName() == "drawing") drawing = w;
    if (w->objectName() == "overlay") overlay = w;
  }
  ASSERT_TRUE(drawing && overlay);
  for (const int y : {20, 60, 120})
    EXPECT_TRUE(on_top_at(overlay, overlay->geometry().topLeft() + QPoint(30, y))) << "overlay row at " << y;
  EXPECT_TRUE(on_top_at(drawing, drawing->geometry().topLeft() + QPoint(40, drawing->height() / 2)))
      << "the left of trace image 1, where the white lines lie";
  QWidget& window = s.shell->main_window();
  // The main window's page tabs and its status line, where messages reach the user, stay in sight
  // (trace image 1 covered the status line), and trace image 1 shows its picture whole.
  auto* status = window.findChild<QWidget*>("status_line");
  auto* tabs = window.findChild<QTabWidget*>("tabControl1");
  ASSERT_TRUE(status && tabs);
  for (const int x : {20, status->width() / 2, status->width() - 20})
    EXPECT_TRUE(on_top_at(&window, status->mapToGlobal(QPoint(x, status->height() / 2)))) << "status line at " << x;
  for (int i = 0; i < tabs->count(); ++i) {
    const QRect tab = tabs->tabBar()->tabRect(i);
    if (tab.right() < tabs->tabBar()->width()) {
      EXPECT_TRUE(on_top_at(&window, tabs->tabBar()->mapToGlobal(tab.center()))) << "page tab " << i;
    }
  }
  auto* view = drawing->findChild<QGraphicsView*>();
  ASSERT_NE(view, nullptr);
  const App& app = s.app();
  EXPECT_TRUE(test::wait_for([&] { return test::shown_difference(view->viewport(), app.mainloop.images->ptr) < 4.0; }))
      << test::shown_difference(view->viewport(), app.mainloop.images->ptr);
  window.grab().save(QString::fromStdString((test::test_output_folder() / "image_windows_main.png").string()));

  // Each window, chosen by its title, comes to the front.
  auto* combo = window.findChild<QComboBox*>("image_window_combo");
  auto* raise = window.findChild<QPushButton*>("image_window_raise_button");
  ASSERT_TRUE(combo && raise);
  EXPECT_EQ(raise->text(), "Bring to front");
  for (QWidget* w : windows) {
    const QString title = w->windowTitle();
    const int index = combo->findText(title);
    ASSERT_GE(index, 1) << title.toStdString();
    combo->setCurrentIndex(index);
    raise->click();
    // The window system restacks in its own time: on a loaded machine 100 ms were not always enough.
    EXPECT_TRUE(test::wait_for([&] { return on_top_at(w, w->geometry().center()); }, 3000))
        << title.toStdString() << " was not brought to the front";
  }
}

// Every control of the Input/Output page can be clicked with the 3-D view shown: the pages end
// above the view and scroll.
TEST(NewUserGui, TheInputOutputPageStaysReachableWithThe3dViewShown) {
  // Mesa's software driver keeps a few per-context allocations for the process's life and is
  // unloaded when the view's window closes; kept loaded, the leak check can name it and its
  // suppression applies.
  static void* const gl_driver =
      dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
  (void)gl_driver;
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.5, "20000"));
  App& app = s.app();
  QWidget& window = s.shell->main_window();
  app.render.go_3d.click();
  if (!app.render.render3d) SKIP_OR_FAIL_ON_CI("no GL context here");
  QWidget* panel = window.findChild<QWidget*>("opengl_panel_cover");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(test::wait_for([panel] { return panel->height() > 0; }));
  app.main_window.tabControl1.set_selected_index(0);
  app.main_window.tabControl2.set_selected_index(app.main_window.tabControl2.page_index("tab_file_select"));
  auto* scroll = window.findChild<QScrollArea*>("tab_file_select_scroll");
  ASSERT_NE(scroll, nullptr);
  for (const char* name : {"convertnow", "next_portion", "split_set_button", "eventsperfile", "recalculate"}) {
    auto* w = window.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    scroll->ensureWidgetVisible(w);
    const auto on_top = [&] {
      QWidget* t = window.childAt(w->mapTo(&window, w->rect().center()));
      return t == w || w->isAncestorOf(t);
    };
    EXPECT_TRUE(test::wait_for(on_top, 3000)) << name;
    const QPoint centre = w->mapTo(&window, w->rect().center());
    QWidget* top = window.childAt(centre);
    EXPECT_TRUE(top == w || w->isAncestorOf(top)) << name << " lies under "
                                                  << (top ? top->objectName().toStdString() : "nothing");
  }
  window.grab().save(QString::fromStdString((test::test_output_folder() / "new_user_3d_shown.png").string()));
  // The taller window of the 3-D view stays on the screen.
  EXPECT_TRUE(kScreen.contains(window.frameGeometry()))
      << window.frameGeometry().y() << " + " << window.frameGeometry().height();
  app.render.go_3d.click();
}

TEST(NewUserGui, TheMainWindowStartsWhollyOnTheScreen) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  QWidget& window = s.shell->main_window();
  ASSERT_TRUE(test::wait_for([&] { return kScreen.contains(window.frameGeometry()); }))
      << window.frameGeometry().x() << ", " << window.frameGeometry().y() << " " << window.frameGeometry().width()
      << " x " << window.frameGeometry().height();
}

// Clicks the named button of the main window with the mouse; false when it is not shown.
bool click_button(QWidget& window, const char* name) {
  auto* b = window.findChild<QPushButton*>(name);
  if (b == nullptr || !test::wait_for([b] { return b->isVisible() && b->isEnabled(); }, 2000)) return false;
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  return true;
}

// At 1366 x 768 the main window was 248 pixels tall: its pages showed about 150 pixels, and
// every step needed scrolling. It takes the height the screen allows, and the depth sensor's
// "Set" leaves the page where the user clicked it.
TEST(NewUserGui, ThePagesTakeTheScreensHeightAndStayWhereTheUserClicked) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  QWidget& window = s.shell->main_window();
  EXPECT_EQ(window.height(), kScreen.height() - kScreenHeightMargin);
  EXPECT_TRUE(kScreen.contains(window.frameGeometry()));
  const auto path = s.dir.file("demo.txt");
  test::demo_card(0.5).write(path);
  s.dialogs.file_answers.push_back(path.string());
  ASSERT_TRUE(click_button(window, "startup_load_data_button"));
  ASSERT_TRUE(click_button(window, "select_file_by_type_button_txt"));
  auto* scroll = window.findChild<QScrollArea*>("tab_file_select_scroll");
  ASSERT_NE(scroll, nullptr);
  EXPECT_GE(scroll->viewport()->height(), 400);
  auto* set = window.findChild<QPushButton*>("keller_depth_choice_set_button");
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(test::wait_for([set] { return set->isVisible(); }, 2000));
  scroll->ensureWidgetVisible(set);
  QTest::qWait(20);
  const int at = scroll->verticalScrollBar()->value();
  QTest::mouseClick(set, Qt::LeftButton, {}, set->rect().center());
  EXPECT_TRUE(test::wait_for([&s] { return !s.app().derived.keller_depth_choice_panel.visible(); }));
  EXPECT_LE(scroll->verticalScrollBar()->value(), at) << "the page ran on to a later box";
  window.grab().save(QString::fromStdString((test::test_output_folder() / "new_user_pages_height.png").string()));
}

// "Next split" asked the interpolation question again at every load: it is asked once per file.
TEST(NewUserGui, TheInterpolationQuestionIsAskedOnceForAllTheSplitsOfAFile) {
  test::GuiSession s;
  ASSERT_TRUE(s.exposed);
  ASSERT_TRUE(s.load_demo_card(0.5, "20000"));  // answered No
  App& app = s.app();
  const auto asked = [&s] {
    const std::vector<std::string> q = s.dialogs.questions();
    return std::count(q.begin(), q.end(), std::string(kInterpolateQuestionText));
  };
  ASSERT_EQ(asked(), 1);
  for (const std::int64_t split : {2, 3}) {
    ASSERT_TRUE(click_button(s.shell->main_window(), "next_portion"));
    ASSERT_TRUE(test::wait_for([&] { return app.mainloop.split_loaded_tb_value == split && app.mainloop.redraw_screen == 0; }));
    EXPECT_FALSE(app.mainloop.interpolate_incoming_data);
  }
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(s.dialogs.unanswered, 0);
}

TEST(ScreenFit, AFrameIsMovedInsideTheAreaAsLittleAsPossible) {
  const QRect area(0, 0, 1366, 768);
  struct Case {
    QRect frame;
    QPoint to;
  };
  for (const Case& c : {Case{{2, 535, 1150, 268}, {2, 500}},      // runs below: moved up only
                        Case{{10, 10, 300, 200}, {10, 10}},       // inside: stays
                        Case{{1200, -40, 300, 200}, {1066, 0}},   // off the right and the top
                        Case{{-50, 100, 2000, 900}, {0, 0}}}) {   // larger than the area: top-left inside
    EXPECT_EQ(qt::fitted_position(c.frame, area), c.to) << c.frame.x() << ", " << c.frame.y();
  }
}

// A window placed before the library had applied its size grew afterwards and ran below the
// screen's bottom edge: a placed window that grows is moved back inside the screen, and one placed
// inside stays where it was put.
TEST(ScreenFit, APlacedImageWindowThatGrowsIsMovedBackInsideTheScreen) {
  qt::CvImageWindows windows;
  windows.set_screen_area(kScreen);
  const struct {
    QPoint at;
    QSize grown;
    bool moves;
  } cases[] = {{{900, 400}, {1000, 600}, true}, {{20, 30}, {600, 400}, false}, {{1200, 700}, {200, 100}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
    windows.create("drawing", 200, 100);
    windows.show("drawing", cv::Mat(100, 200, CV_8UC3, cv::Scalar(255, 255, 255)));
    auto* window = static_cast<QWidget*>(cvGetWindowHandle("drawing"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    windows.move("drawing", c.at.x(), c.at.y());
    windows.resize("drawing", c.grown.width(), c.grown.height());
    ASSERT_TRUE(test::wait_for([&] { return window->size() == c.grown; }, 3000));
    // The move back inside follows the grown size's own event.
    EXPECT_TRUE(test::wait_for([&] { return kScreen.contains(window->frameGeometry()); }));
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(kScreen.contains(frame)) << frame.x() << ", " << frame.y() << " " << frame.width() << " x " << frame.height();
    if (!c.moves) {
      EXPECT_EQ(frame.topLeft(), c.at);
    }
    windows.destroy("drawing");
  }
}


// At 1366 x 768 trace image 1 covered the main window's status line: placed to leave the main
// window's top 100 pixels in sight, it was too tall for the room above the status line. On every
// screen the image windows are placed inside the screen, clear of the main window's top and of its
// status line, each showing its picture whole with its proportions and at least 60 % of its size.
TEST(ScreenFit, ImageWindowsLeaveTheMainWindowsTopAndStatusLineInSightOnEveryScreen) {
  // A main window as the program makes it: 1150 pixels wide (or the screen's width), the screen's
  // height less the margin, the status line along its bottom.
  QWidget main;
  main.setWindowTitle("main");
  auto* status = new QWidget(&main);
  status->setObjectName("status_line");
  struct Window {
    const char* name;
    QSize picture;
    QPoint at;  // as the main loop and the spectrum page move them
  };
  const Window placed[] = {{"drawing", {1000, 600}, {0, 0}},
                           {"overlay", {640, 600}, {1010, 0}},
                           {"drawing2", {1000, 600}, {0, 640}},
                           {"fft", {500, 200}, {1010, 640}}};
  const QSize screens[] = {{1366, 768}, {1280, 720}, {1280, 800}, {1280, 1024}, {1440, 900},
                           {1600, 900}, {1920, 1080}, {2560, 1440}};
  for (const QSize screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
    const QRect area(QPoint(0, 0), screen);
    main.setGeometry(0, 0, std::min(1150, screen.width()), screen.height() - kScreenHeightMargin);
    status->setGeometry(8, main.height() - 22, main.width() - 16, 22);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(test::wait_for([&] { return main.frameGeometry().topLeft() == QPoint(0, 0); }));
    const QRect top(main.frameGeometry().topLeft(), QSize(main.frameGeometry().width(), 100));
    const QRect line(status->mapToGlobal(QPoint(0, 0)), status->size());
    qt::CvImageWindows windows;
    windows.set_anchor(&main);
    windows.set_screen_area(area);
    std::vector<QWidget*> shown;
    for (const Window& w : placed) {
      windows.create(w.name, w.picture.width(), w.picture.height());
      windows.show(w.name, cv::Mat(w.picture.height(), w.picture.width(), CV_8UC3, cv::Scalar(255, 255, 255)));
      auto* widget = static_cast<QWidget*>(cvGetWindowHandle(w.name));
      ASSERT_NE(widget, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
      windows.move(w.name, w.at.x(), w.at.y());
      shown.push_back(widget);
    }
    const auto in_place = [&](std::size_t i) {
      const QRect f = shown[i]->frameGeometry();
      const QSize picture = placed[i].picture, size = shown[i]->size();
      const bool proportions = std::abs(size.width() * picture.height() - size.height() * picture.width()) <= picture.width();
      return area.contains(f) && !f.intersects(top) && !f.intersects(line) && proportions &&
             size.height() >= 0.6 * picture.height() && size.height() <= picture.height();
    };
    // The library applies a size when the window's layout next runs.
    EXPECT_TRUE(test::wait_for([&] {
      for (std::size_t i = 0; i < shown.size(); ++i)
        if (!in_place(i)) return false;
      return true;
    }, 3000));
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const QRect f = shown[i]->frameGeometry();
      EXPECT_TRUE(in_place(i)) << placed[i].name << " at " << f.x() << ", " << f.y() << " " << f.width() << " x "
                               << f.height() << "; main window's top to " << top.bottom() << ", status line from "
                               << line.top();
    }
    windows.destroy_all();
  }
}

}  // namespace
}  // namespace trevant
