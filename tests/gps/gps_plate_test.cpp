// The GPS plate drawn into an image and clicked through headless windows: the flag table, the
// scroll range, the range toggle and "Update/remove selected", the rotation knob, tables of one
// and three fixes, and the colours of the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "app/app.h"
#include "gps/gps_plate.h"
#include "gps/gps_plate_ops.h"
#include "gps/gps_state.h"
#include "gps_table_fixture.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant::gps_plate_test {
namespace {

TEST(GpsPlateFlags, EachChordOfTheMouseGivesItsCodeAndOthersNone) {
  const int cases[][2] = {{1, 30}, {33, 31}, {9, 32}, {40, 33}, {41, 34}, {17, 35}, {57, 37}, {56, 38}, {0, 0}, {2, -1}, {16, -1}};
  for (const auto& c : cases) EXPECT_EQ(gps_plate_mouse_code(c[0]), c[1]) << "flags " << c[0];
}

TEST(GpsPlateScroll, HundredFixesScrollOverSixtyTwoRowsAndFewerThanAScreenNever) {
  EXPECT_EQ(gps_plate_first_row(280 - 220, 560, 100), 0);
  EXPECT_EQ(gps_plate_first_row(280 + 220, 560, 100), 62);
  // Below 38 fixes the range was negative and the rows ran past the table.
  EXPECT_EQ(gps_plate_first_row(280 + 220, 560, 10), 0);
  EXPECT_EQ(gps_plate_fix_at(280 - 230 + 12 * 20, 60, 560, 12, 10), -1);
  EXPECT_EQ(gps_plate_fix_at(280 - 230 + 12 * 5, 60, 560, 12, 10), 5);
}

// A track of fixes a minute apart from 23:50 on 1/5/2019 across midnight, heading north-east.
std::vector<test::Fix> track(int n) {
  std::vector<test::Fix> f;
  for (int i = 0; i < n; ++i) {
    const int s = 85800 + 60 * i;
    f.push_back({-3.1 + 0.001 * i, 51.2 + 0.0005 * i, 10.0 + i, s < 86400 ? 1 : 2, 5, 2019, s % 86400});
  }
  return f;
}

double haversine_km(double lo0, double la0, double lo1, double la1) {
  const double r = M_PI / 180, a = std::sin((la1 - la0) * r / 2), b = std::sin((lo1 - lo0) * r / 2);
  return 2 * 6371.0 * std::asin(std::sqrt(a * a + std::cos(la0 * r) * std::cos(la1 * r) * b * b));
}

class GpsPlate : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.file("settings"));
    install_gps_plate(*app, windows);
  }
  void load(int n) {
    app->gps.table = test::make_table(track(n));
    app->gps.terrain.gps_selected.assign(static_cast<std::size_t>(n), 0);
    app->io.gps = true;
    run_step(*app, app->mainloop.analysis_setup, "gps_plate_window");
    app->gps.plate.gps_table.set_checked(true);
    gps_controls_checks(*app);
  }
  // A mouse event in the window, then the pass that handles it.
  void click(int flags, int x, int y) {
    windows.send_mouse(kGpsWindow, {1, x, y, flags, 0});
    gps_controls_checks(*app);
  }
  const cv::Mat& image() { return app->gps.plate.image->ptr; }
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
};

TEST_F(GpsPlate, TheWindowIsMadeAtTheBoxSizeAndShowsThePlate) {
  load(100);
  const auto* w = windows.window(kGpsWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->shown_width, 1040);
  EXPECT_EQ(w->shown_height, 560);
  EXPECT_EQ(app->gps.plate.coord_ctr, 0);
}

// Switched off (its "Close" unticks the box), the plate left a black 1040 x 560 window over the
// traces: the window goes, and comes back when the box is ticked again.
TEST_F(GpsPlate, SwitchedOffThePlatesWindowGoesAndTickedAgainItComesBack) {
  load(100);
  ASSERT_TRUE(windows.exists(kGpsWindow));
  app->gps.plate.gps_table.set_checked(false);
  gps_controls_checks(*app);
  EXPECT_FALSE(windows.exists(kGpsWindow));
  app->gps.plate.gps_table.set_checked(true);
  gps_controls_checks(*app);
  ASSERT_TRUE(windows.exists(kGpsWindow));
  EXPECT_EQ(windows.window(kGpsWindow)->shown_width, 1040);
}

TEST_F(GpsPlate, RangeToggleAndUpdateRemoveTenFixesWithDistancesAndTimesAcrossTheGap) {
  load(100);
  const std::vector<test::Fix> f = track(100);
  const int cy = 280, cx = 520;
  auto row_y = [&](int r) { return cy - 230 + 12 * r + 6; };
  click(41, cx - 400, row_y(10));
  click(57, cx - 400, row_y(19));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(app->gps.table.gps_enabled[i], (i >= 10 && i <= 19) ? 0 : 1) << i;
  // The rows of removed fixes are red, the others green.
  const cv::Mat& m = image();
  // Text of row r lies above its baseline cy - 220 + 12 r; channel c (BGR) is the one lit.
  auto has = [&](int r, int c) {
    const int base = cy - 220 + 12 * r;
    for (int y = base - 8; y <= base; ++y)
      for (int x = cx - 490; x < cx - 180; ++x) {
        const cv::Vec3b v = m.at<cv::Vec3b>(y, x);
        if (v[c] > 150 && v[(c + 1) % 3] < 60 && v[(c + 2) % 3] < 60) return true;
      }
    return false;
  };
  EXPECT_TRUE(has(12, 2));
  EXPECT_FALSE(has(12, 1));
  EXPECT_TRUE(has(25, 1));
  EXPECT_FALSE(has(25, 2));
  click(1, cx - 200, cy + 247);  // "Update/remove selected"
  const FixTable& t = app->gps.table;
  ASSERT_EQ(t.GPS_coords, 90);
  EXPECT_EQ(app->io.number_GPS.text(), "90");
  EXPECT_DOUBLE_EQ(t.longitude(10), f[20].lon);
  EXPECT_NEAR(t.gps_dist[9], haversine_km(f[9].lon, f[9].lat, f[20].lon, f[20].lat), 0.01 * t.gps_dist[9]);
  EXPECT_EQ(t.gps_time_diff[9], 660);
  EXPECT_EQ(t.gps_time_diff[5], 60);  // 23:55 to 23:56
  EXPECT_EQ(t.date(20), (GpsDate{2, 5, 2019}));
  for (int i = 0; i < 90; ++i) EXPECT_EQ(t.gps_enabled[i], 1);
  EXPECT_EQ(app->gps.gps_ptp_slider.value(), 1);
}

TEST_F(GpsPlate, AShiftClickAtTheVerticalCentreOfThePlanViewGivesNoRotation) {
  load(100);
  click(17, 520 + 200, 280 - 100);
  EXPECT_NE(app->gps.plate.gps_rotation, 0.0);
  click(17, 520 + 200, 280);
  EXPECT_EQ(app->gps.plate.gps_rotation, 0.0);
  EXPECT_EQ(app->gps.plate.gps_rot_angle, 230);
}

TEST_F(GpsPlate, OneAndThreeFixesDrawTheirRowsAndDots) {
  // One fix has no span (the plan view divided by zero): its dot sits under the centre guides.
  load(1);
  draw_gps_plate(*app);
  EXPECT_EQ(app->gps.plate.coord_ctr, 0);
  cv::Mat green;
  cv::inRange(image()(cv::Rect(520 - 490, 280 - 230, 300, 12)), cv::Scalar(0, 150, 0), cv::Scalar(60, 255, 60), green);
  EXPECT_GT(cv::countNonZero(green), 0);
  cv::Mat row2;
  cv::inRange(image()(cv::Rect(520 - 490, 280 - 218, 300, 12)), cv::Scalar(0, 150, 0), cv::Scalar(60, 255, 60), row2);
  EXPECT_EQ(cv::countNonZero(row2), 0);  // no row past the only fix
  for (const int n : {3}) {
    load(n);
    draw_gps_plate(*app);
    const cv::Mat plan = image()(cv::Rect(520 + 30, 280 - 230, kGpsPlanSide, kGpsPlanSide));
    cv::Mat dots;
    cv::inRange(plan, cv::Scalar(255, 255, 0), cv::Scalar(255, 255, 0), dots);
    EXPECT_GT(cv::countNonZero(dots), 0) << n << " fixes";
  }
}

// The plan view scaled the track by its longitude range alone: the fixes at its west and east ends
// sat on the view's edges (their lines cut), and a track longer north-south ran off its top and
// bottom. Every fix now lies inside the view with room to spare.
TEST_F(GpsPlate, TheWholeTrackLiesInsideThePlanView) {
  std::vector<test::Fix> north = track(40);
  for (std::size_t i = 0; i < north.size(); ++i) north[i].lat = 51.2 + 0.004 * static_cast<double>(i);
  const std::pair<const char*, std::vector<test::Fix>> tracks[] = {{"north-east", track(40)}, {"north", north}};
  for (const auto& [name, fixes] : tracks) {
    app->gps.table = test::make_table(fixes);
    app->gps.terrain.gps_selected.assign(fixes.size(), 0);
    app->io.gps = true;
    run_step(*app, app->mainloop.analysis_setup, "gps_plate_window");
    app->gps.plate.gps_table.set_checked(true);
    gps_controls_checks(*app);
    draw_gps_plate(*app);
    const cv::Mat plan = image()(cv::Rect(520 + 30, 280 - 230, kGpsPlanSide, kGpsPlanSide));
    cv::Mat dots;
    cv::inRange(plan, cv::Scalar(255, 255, 0), cv::Scalar(255, 255, 0), dots);
    EXPECT_GT(cv::countNonZero(dots), 30) << name;
    constexpr int kEdge = 8;
    const cv::Rect inner(kEdge, kEdge, kGpsPlanSide - 2 * kEdge, kGpsPlanSide - 2 * kEdge);
    cv::Mat edge = dots.clone();
    edge(inner).setTo(0);
    EXPECT_EQ(cv::countNonZero(edge), 0) << name << ": fixes on the plan view's edge";
  }
}

// Captions ran past their buttons ("Update/remove selected" over "Join up lines") and dates into
// the distances: every caption stays in its button and every cell in its column.
TEST_F(GpsPlate, CaptionsStayInTheirButtonsAndCellsInTheirColumns) {
  load(100);
  const int cy = 280, cx = 520;
  for (const bool toggled : {false, true}) {
    if (toggled) {
      click(1, cx - 400, cy + 247);  // "Reshow selected points"
      click(1, cx - 100, cy + 247);  // "Un-join lines"
      click(1, cx + 300, cy + 247);  // "Unlink extremes"
    }
    const cv::Mat& m = image();
    int outside = 0, inside = 0;
    for (int y = cy + 233; y <= cy + 258; ++y)
      for (int x = 0; x < m.cols; ++x) {
        const cv::Vec3b v = m.at<cv::Vec3b>(y, x);
        if (v[0] < 160 || v[1] < 160 || v[2] < 160) continue;
        const GpsPlateHit h = gps_plate_hit(x, y, 1040, 560);
        (h == GpsPlateHit::None || h == GpsPlateHit::PlanView || h == GpsPlateHit::Table ? outside : inside)++;
      }
    EXPECT_EQ(outside, 0) << (toggled ? "toggled captions" : "first captions");
    EXPECT_GT(inside, 200);
  }
  // A selected row is drawn larger; the date still ends before the distance column.
  click(40, cx - 400, cy - 230 + 12 * 3 + 6);
  cv::Mat lit;
  cv::inRange(image()(cv::Rect(cx - 100, cy - 232, 2, 460)), cv::Scalar(0, 60, 0), cv::Scalar(255, 255, 255), lit);
  EXPECT_EQ(cv::countNonZero(lit), 0);
}

TEST_F(GpsPlate, ThePlateCannotBeSwitchedOnWithoutFixes) {
  app->io.gps = true;
  app->gps.plate.gps_table.set_checked(true);
  gps_controls_checks(*app);
  EXPECT_FALSE(app->gps.plate.gps_table.checked());
}

}  // namespace
}  // namespace trevant::gps_plate_test
