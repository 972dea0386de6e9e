// The trace view and the values overlay follow what the user sets: the offsets page, the
// statistics switches, the static window, and the settings of the trace windows, all reached
// through their controls and the trace window's mouse on a loaded card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <opencv2/core.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "export/raw_writer.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "platform/text.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "traces/display/mouse_input.h"
#include "app/trace_images.h"
#include "traces/display/value_boxes.h"
#include "app/overlay_state.h"
#include "traces/overlay/white_lines.h"

namespace trevant {
namespace {

using test::CardImageBuilder;
using test::CardLayoutKind;

constexpr int kLeftButtonDown = 1;
constexpr int kRightButtonDown = 2;

class TraceViewSettingsTest : public testing::Test {
 protected:
  TraceViewSettingsTest() {
    app = test::make_test_app(dialogs, dir.path() / "config");
    loop = std::make_unique<MainLoop>(*app, windows, MainLoopHost{});
  }

  // An SWL card of 40 sectors (2,160 events at 40 Hz) whose acceleration and magnetometer vary,
  // chosen with the "TXT" button and loaded whole.
  void load_card() { load_card(moving_samples); }
  // The same card with other samples.
  void load_card(test::SampleValues (*samples)(std::int64_t)) {
    CardImageBuilder card(CardLayoutKind::SWx);
    card.structure_code("SWL").uniform_clock(10, 0, 0, 40).data(40).stale_sectors(1);
    card.samples(samples);
    const auto path = dir.file("card.txt");
    card.write(path);
    dialogs.file_answers.push_back(path.string());
    app->io.select_file_by_type_button_txt.click();
    app->io.eventsperfile.set_text("1000000");
    dialogs.yes_no_answers.push_back(false);
    app->io.convertnow.click();
    for (int i = 0; i < 50 && app->mainloop.phase != LoopPhase::Polling; ++i) loop->run_pass();
    ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
    loop->run_pass();
  }
  static test::SampleValues moving_samples(std::int64_t i) {
    test::SampleValues v;
    const double t = static_cast<double>(i);
    v.acc = {static_cast<std::int16_t>(200 * std::sin(t / 7)), static_cast<std::int16_t>(150 * std::cos(t / 11)),
             static_cast<std::int16_t>(256 + 60 * std::sin(t / 5))};
    v.mag = {static_cast<std::int16_t>(300 * std::cos(t / 90)), static_cast<std::int16_t>(-200),
             static_cast<std::int16_t>(300 * std::sin(t / 90))};
    return v;
  }
  // A mouse event in the trace window, then the pass that acts on it and redraws.
  void mouse(int event, int x, int y, int flags, int delta = 0) {
    windows.send_mouse("drawing", ImageMouseEvent{event, x, y, flags, delta});
    loop->run_pass();
  }
  void tick(const char* name, bool on = true) {
    auto* box = app->controls.find_as<platform::CheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    box->set_checked(on);
    loop->run_pass();
  }
  double field(const char* name) const { return value_boxes_state(*app)->fields.at(name); }
  // Whether the overlay prints the row; the rows that begin as it does otherwise, for the message.
  testing::AssertionResult overlay_has(const std::string& row) {
    const std::vector<std::string> rows = values_overlay_rows(*app);
    if (std::find(rows.begin(), rows.end(), row) != rows.end()) return testing::AssertionSuccess();
    std::string near;
    for (const std::string& r : rows)
      if (r.substr(0, 8) == row.substr(0, 8)) near += "\n  " + r;
    return testing::AssertionFailure() << "no row \"" << row << "\"; rows like it:" << near;
  }
  std::int64_t e1() const { return app->mainloop.Left_extreme_value + app->overlay.values_slider_value; }
  std::int64_t e2() const { return app->mainloop.Left_extreme_value + app->overlay.values2_slider_value; }
  const cv::Mat& trace() const { return app->mainloop.images->ptr; }
  static std::string number(double v) { return platform::format_general(v, 6); }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  std::unique_ptr<MainLoop> loop;
};

TEST_F(TraceViewSettingsTest, AnOffsetSetOnTheOffsetsPageMovesTheMagnetometerTraceAndItsValues) {
  load_card();
  // Only the magnetometer's X trace.
  for (const char* name : {"CB1", "CB4", "accx_checked", "accy_checked", "accz_checked"}) tick(name, false);
  for (const char* name : {"CB2", "magx_checked"}) tick(name);
  mouse(kLeftButtonDown, 300, 300, 1);
  const double v = app->store.at(CH_MAG_X, e1());
  const cv::Mat before = trace().clone();
  EXPECT_EQ(field("magx_val_Text"), v / 4096);

  app->calibration.geomag_offset_x_tb.set_text("2048");
  const std::size_t asked = dialogs.questions().size();
  dialogs.yes_no_answers.push_back(true);  // half a gauss off the centre spreads the field: asked, Yes
  app->calibration.geomag_offset_set_button.click();
  loop->run_pass();
  EXPECT_EQ(dialogs.questions().size(), asked + 1);
  EXPECT_EQ(app->analysis.magxoff, 2048);
  EXPECT_EQ(field("magx_val_Text"), (v - 2048) / 4096);
  const double w = app->store.at(CH_MAG_X, e2());
  EXPECT_TRUE(overlay_has("Geomag X: " + number((v - 2048) / 4096) + "  " + number((w - 2048) / 4096) + "  (" +
                          number((w - v) / 4096) + ")"));
  cv::Mat diff;
  cv::absdiff(before, trace(), diff);
  EXPECT_GT(cv::countNonZero(diff.reshape(1)), 100) << "the trace moved";
}

TEST_F(TraceViewSettingsTest, StatisticsBetweenTheLinesPlacedWithTheMouseMatchADirectComputation) {
  load_card();
  for (const char* name : {"acc_vec_sum_disp_mean_min_max_cb", "vedba_disp_mean_min_max_cb",
                           "vesba_disp_mean_min_max_cb", "pitchroll_disp_mean_min_max_cb", "disp_heading", "disp_acc_sm_amp"})
    tick(name);
  mouse(kLeftButtonDown, 700, 300, 1);
  mouse(kRightButtonDown, 150, 300, 2);
  const std::int64_t lo = std::min(e1(), e2()), hi = std::max(e1(), e2());
  ASSERT_LT(lo, hi);
  const DataStore& st = app->store;
  struct Stat {
    const char* prefix;
    double min = 1e300, max = -1e300, sum = 0;
  };
  Stat acc{"acc_vec_sum"}, vedba{"vedba"}, vesba{"vesba"}, pitch{"pitch"}, roll{"roll"};
  double c = 0, s = 0;
  for (std::int64_t i = lo; i <= hi; ++i) {
    const auto take = [](Stat& t, double x) {
      t.min = std::min(t.min, x);
      t.max = std::max(t.max, x);
      t.sum += x;
    };
    take(acc, std::sqrt(std::pow(st.at(CH_ACC_X, i) / 4096.0, 2) + std::pow(st.at(CH_ACC_Y, i) / 4096.0, 2) +
                        std::pow(st.at(CH_ACC_Z, i) / 4096.0, 2)));
    take(vedba, st.at(CH_VEDBA_SMOOTH, i) / 4096.0);
    take(vesba, st.at(CH_VESBA_SMOOTH, i) / 4096.0);
    take(pitch, st.at(CH_PITCH, i) / 500.0);
    take(roll, st.at(CH_ROLL, i) / 500.0);
    const double a = st.at(CH_HEADING, i) / 4096.0 * std::numbers::pi / 180.0;
    c += std::cos(a);
    s += std::sin(a);
  }
  const double n = static_cast<double>(hi - lo + 1);
  for (const Stat* t : {&acc, &vedba, &vesba, &pitch, &roll}) {
    const std::string p = t->prefix;
    EXPECT_DOUBLE_EQ(field((p + "_min_disp_Text").c_str()), t->min) << p;
    EXPECT_DOUBLE_EQ(field((p + "_max_disp_Text").c_str()), t->max) << p;
    EXPECT_NEAR(field((p + "_mean_disp_Text").c_str()), t->sum / n, 1e-9) << p;
  }
  EXPECT_NE(vedba.max, 0) << "the card moves";
  double mean = std::atan2(s / n, c / n) * 180.0 / std::numbers::pi;
  if (mean > 359) mean -= 360;
  if (mean < 0) mean += 360;
  EXPECT_NEAR(field("compass_heading_mean_text"), mean, 1e-6);
  EXPECT_NEAR(field("compass_heading_mean_r_value_text"), std::hypot(s / n, c / n), 1e-9);
  EXPECT_TRUE(overlay_has("VeDBA smoothed min / max: " + number(vedba.min) + "  " + number(vedba.max)));
  EXPECT_TRUE(overlay_has("Acc Vec sum min / max: " + number(acc.min) + "  " + number(acc.max)));
}

TEST_F(TraceViewSettingsTest, MovingTheLinesRecomputesTheCumulativeHeadingWhileItsTraceIsOn) {
  load_card();
  tick("cumulative_heading_cb");
  mouse(kLeftButtonDown, 100, 300, 1);
  mouse(kRightButtonDown, 900, 300, 2);
  const auto cumulative = std::as_const(app->store).channel(CH_CUMULATIVE_HEADING);
  const std::int64_t lo = std::min(e1(), e2()), hi = std::max(e1(), e2());
  EXPECT_TRUE(std::any_of(cumulative.begin() + lo, cumulative.begin() + hi + 1, [](std::int32_t v) { return v != 0; }));
  // The fields show the channel at the lines as it was before this move's recomputation; the
  // next move shows the values of this one.
  const double at_right = cumulative[static_cast<std::size_t>(e2())] / 4096.0;
  mouse(kLeftButtonDown, 101, 300, 1);
  EXPECT_EQ(field("cumulative_heading_text2"), at_right);
}

// The static acceleration held the nearest full window at the split's edges while the dynamic
// acceleration, VeDBA, ODBA and VeSBA stayed 0 there: raw differed from static + dynamic by up to
// the whole signal, and the sums read an animal at rest over the first and last half window.
TEST_F(TraceViewSettingsTest, RawIsStaticPlusDynamicAtEveryEventOfTheSplit) {
  load_card();
  // The same window of 40 for the static and the dynamic acceleration, set with their boxes.
  app->analysis.textBox1.set_text("40");
  app->analysis.button6.click();
  loop->run_pass();
  app->analysis.vedba_smoothing_actual_tb.set_text("40");
  app->analysis.vedba_smoothing_actual_set_button.click();
  loop->run_pass();
  const DataStore& st = app->store;
  const std::int64_t n = st.target_events, h = 20;
  ASSERT_GT(n, 2000);
  const auto at = [&](int c, std::int64_t t) { return static_cast<double>(st.at(c, t)); };
  for (std::int64_t t = 0; t < n; ++t) {
    SCOPED_TRACE(t);
    // The mean of the acceleration over the window of t, or of the nearest full window (the last
    // one, of event n - h, ends on the split's last event).
    const std::int64_t c = std::clamp<std::int64_t>(t, h, n - h);
    double dyn2 = 0, odba = 0, static2 = 0;
    for (int k = 0; k < 3; ++k) {
      double sum = 0;
      for (std::int64_t j = c - h; j < c + h; ++j) sum += at(CH_ACC_X + k, j);
      const double mean = sum / (2 * h), d = at(CH_ACC_X + k, t) - mean;
      ASSERT_NEAR(at(CH_ACC_STATIC_X + k, t), mean, 1.0) << k;
      ASSERT_NEAR(at(CH_ACC_DYN_X + k, t), d, 1.0) << k;
      ASSERT_NEAR(at(CH_ACC_STATIC_X + k, t) + at(CH_ACC_DYN_X + k, t), at(CH_ACC_X + k, t), 2.0) << k;
      dyn2 += d * d;
      odba += std::fabs(d);
      static2 += mean * mean;
    }
    ASSERT_NEAR(at(CH_VEDBA, t), std::sqrt(dyn2), 2.0);
    ASSERT_NEAR(at(CH_ODBA, t), odba, 3.0);
    ASSERT_NEAR(at(CH_VESBA, t), std::sqrt(static2), 2.0);
  }
  // The smoothed VeDBA and ODBA hold the nearest full window at their ends (window 7: h = 3; the
  // last full window is that of n - 3).
  for (const int c : {CH_VEDBA_SMOOTH, CH_ODBA_SMOOTH})
    for (const std::int64_t t : {std::int64_t{0}, std::int64_t{2}, n - 2, n - 1})
      EXPECT_EQ(st.at(c, t), st.at(c, std::clamp<std::int64_t>(t, 3, n - 3))) << c << " " << t;
  EXPECT_NE(st.at(CH_VEDBA, 0), 0) << "the card moves at its start";
}

// Each squared deviation of VeDBA was stored as trunc(d² x 4096) in g: a quiet range's deviations
// of a few thousandths of a g all stored 0, and its variance and standard deviation read 0.
TEST_F(TraceViewSettingsTest, AQuietRangesVarianceIsTheMeanSquaredDeviationFromTheRunningMean) {
  // A tag lying still: one count (about 0.002 g) of noise on each axis.
  load_card([](std::int64_t i) {
    const auto noise = [i](int k) { return static_cast<std::int16_t>(16 * ((i * 7919 + k * 104729) % 7 % 3 - 1)); };
    test::SampleValues v;
    v.acc = {noise(0), noise(1), static_cast<std::int16_t>(256 + noise(2))};
    v.mag = {300, -200, 100};
    return v;
  });
  mouse(kLeftButtonDown, 200, 300, 1);
  mouse(kRightButtonDown, 800, 300, 2);
  const RangeStats r = value_boxes_state(*app)->range;
  ASSERT_GT(r.count, 500);
  const DataStore& st = app->store;
  // As numpy on the exported columns: the running mean over the VeDBA window (80: t - 40 .. t + 39),
  // the squared deviations from it, their mean over the range.
  const auto mean_square = [&](int c) {
    double sum = 0;
    for (std::int64_t t = r.first; t <= r.last; ++t) {
      double window = 0;
      for (std::int64_t j = t - 40; j < t + 40; ++j) window += st.at(c, j);
      const double d = (st.at(c, t) - window / 80) / 4096;
      sum += d * d;
    }
    return sum / static_cast<double>(r.count);
  };
  const double vedba = mean_square(CH_VEDBA), acc_x = mean_square(CH_ACC_X);
  ASSERT_GT(std::sqrt(vedba), 0.0005) << "the range is quiet, not still";
  ASSERT_LT(std::sqrt(vedba), 0.005);
  EXPECT_NEAR(field("var_vedba"), vedba, 1e-3 * vedba);
  EXPECT_NEAR(field("stan_dev_vedba"), std::sqrt(vedba), 1e-3 * std::sqrt(vedba));
  EXPECT_NEAR(field("var_accx"), acc_x, 1e-3 * acc_x);
  EXPECT_NEAR(field("stan_dev_accx"), std::sqrt(acc_x), 1e-3 * std::sqrt(acc_x));
}

// The cumulative heading was cleared only between the new lines: after the left line moved
// right, the export's rows before it still carried the shares of the earlier placement.
TEST_F(TraceViewSettingsTest, TheCumulativeHeadingColumnHoldsNothingOutsideTheLinesAfterTheyMove) {
  load_card();
  tick("cumulative_heading_cb");
  mouse(kLeftButtonDown, 100, 300, 1);
  mouse(kRightButtonDown, 900, 300, 2);
  const std::int64_t old_left = e1();
  mouse(kLeftButtonDown, 500, 300, 1);
  const std::int64_t lo = e1(), hi = e2();
  ASSERT_LT(old_left + 100, lo);
  ASSERT_LT(lo + 100, hi);
  // The whole split exported with the heading and its cumulative share.
  tick("save_mag_heading");
  tick("save_cumulative_heading");
  app->io.textBox3.set_text(dir.path().string());
  tick("save_split_cb");
  app->io.save_data_button.click();
  loop->run_pass();
  std::filesystem::path written;
  for (const auto& f : std::filesystem::directory_iterator(dir.path()))
    if (f.path().extension() == ".txt" && f.path().filename().string().find("_data_") != std::string::npos) written = f.path();
  ASSERT_FALSE(written.empty()) << "no text export in " << dir.path();
  std::ifstream in(written);
  std::string line;
  std::getline(in, line);
  const auto cells = [](const std::string& l) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream is(l);
    while (std::getline(is, cell, '\t')) out.push_back(cell);
    return out;
  };
  const auto titles = cells(line);
  const auto column = [&](const char* title) {
    return static_cast<std::size_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
  };
  const std::size_t heading = column("Mag heading"), share = column("Cumulative heading");
  ASSERT_LT(heading, titles.size());
  ASSERT_LT(share, titles.size());
  std::vector<double> h, c;
  while (std::getline(in, line) && line.rfind("# ", 0) != 0) {
    const auto row = cells(line);
    h.push_back(std::stod(row.at(heading)));
    c.push_back(std::stod(row.at(share)));
  }
  ASSERT_EQ(static_cast<std::int64_t>(c.size()), app->store.target_events);
  for (std::int64_t t = 0; t < static_cast<std::int64_t>(c.size()); ++t)
    if (t < lo || t > hi) {
      ASSERT_EQ(c[static_cast<std::size_t>(t)], 0.0) << t;
    }
  // Between the lines: the share of the 72 sectors of 5 degrees the heading has passed through
  // (the short way between one event's sector and the next) since the left line, until all are.
  std::vector<bool> seen(72, false);
  const auto sector = [](double deg) { return std::clamp(static_cast<int>(deg / 5), 0, 71); };
  int p = sector(h[static_cast<std::size_t>(lo)]);
  seen[static_cast<std::size_t>(p)] = true;
  for (std::int64_t t = lo; t <= hi; ++t) {
    const int now = sector(h[static_cast<std::size_t>(t)]);
    const int step = ((now - p) % 72 + 72 + 36) % 72 - 36;  // -36 .. 35
    for (int k = 0; k != step; k += step > 0 ? 1 : -1) seen[static_cast<std::size_t>((p + k + 72) % 72)] = true;
    seen[static_cast<std::size_t>(now)] = true;
    p = now;
    const double expected = static_cast<double>(std::count(seen.begin(), seen.end(), true)) / 72 * 100;
    ASSERT_NEAR(c[static_cast<std::size_t>(t)], expected, 0.01) << t;
    if (expected == 100) break;
  }
}

TEST_F(TraceViewSettingsTest, TheStaticWindowOfTheAnalysisPageStartsTheRangeSums) {
  load_card();
  // The static window typed beside the VeDBA smoothing and set with its "Set" button; the next
  // load of the split starts the range sums after it.
  const auto set_window_and_reload = [this](const char* typed) {
    app->analysis.textBox1.set_text(typed);
    app->analysis.button6.click();
    loop->run_pass();
    app->mainloop.load_new_data = true;  // the same split again
    for (int i = 0; i < 50; ++i) loop->run_pass();
    ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
    mouse(kLeftButtonDown, 0, 300, 1);
    mouse(kRightButtonDown, 100, 300, 2);
  };
  set_window_and_reload("60");
  const RangeStats& r = value_boxes_state(*app)->range;
  EXPECT_EQ(app->analysis.textBox1.text(), "60");
  EXPECT_EQ(r.first, 60) << "events before the static window are skipped";
  EXPECT_EQ(r.count, r.last - 60 + 1);
  set_window_and_reload("1");  // below 2: the box shows 2 again
  EXPECT_EQ(app->analysis.textBox1.text(), "2");
  EXPECT_EQ(value_boxes_state(*app)->range.first, 2);
}

TEST_F(TraceViewSettingsTest, TheChordsDrawTheZoomInsetTheCompassAndTheMarkerLines) {
  load_card();
  const cv::Mat plain = trace().clone();
  // Alt + right at the left edge: a grey marker line across the image at the mouse.
  mouse(0, 40, 333, 34);
  EXPECT_EQ(trace().at<cv::Vec3b>(333, 500), cv::Vec3b(128, 128, 128));
  mouse(0, 990, 333, 34);  // at the right edge all go
  EXPECT_NE(trace().at<cv::Vec3b>(333, 500), cv::Vec3b(128, 128, 128));
  // Ctrl + Shift + Alt + right: the zoom inset, framed, where Shift + right put it.
  mouse(0, 100, 100, 18);
  mouse(0, 500, 300, 58);
  ASSERT_TRUE(app->controls.find_as<platform::CheckBox>("zoom_panel_cb")->checked());
  EXPECT_EQ(trace().at<cv::Vec3b>(99, 150), cv::Vec3b(0, 0, 0)) << "the inset's frame";
  // The middle button: the overlay window shows the compass on the trace instead of the values,
  // on a light background.
  mouse(0, 500, 300, 4);
  const cv::Mat& overlay = app->mainloop.images->ptr5;
  EXPECT_EQ(overlay.at<cv::Vec3b>(overlay.rows - 1, overlay.cols - 1), cv::Vec3b(255, 255, 255));
  mouse(0, 700, 400, 17);  // Shift + left places the compass
  EXPECT_EQ(app->overlay.compass_overlay_x, 700);
  cv::Mat diff;
  cv::absdiff(plain(cv::Rect(640, 340, 120, 120)), trace()(cv::Rect(640, 340, 120, 120)), diff);
  EXPECT_GT(cv::countNonZero(diff.reshape(1)), 200) << "the compass is drawn";
}

// Each row switch of "Values overlay rows" brings its own rows: a switch of one row of a group
// leaves the group's other rows out, and the statistics switches print their rows without the
// group's switch.
TEST_F(TraceViewSettingsTest, EachOverlaySwitchBringsItsOwnRows) {
  load_card();
  for (const char* name : {"disp_accel", "disp_marked_events", "disp_mag", "disp_pitch", "disp_temp", "disp_press",
                           "disp_vedba"})
    tick(name, false);
  mouse(kLeftButtonDown, 300, 300, 1);
  mouse(kRightButtonDown, 700, 300, 2);
  const auto starts = [this](const std::string& prefix) {
    const std::vector<std::string> rows = values_overlay_rows(*app);
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
  };
  struct Case {
    const char* box;
    std::vector<std::string> shown, left_out;
  };
  const std::vector<Case> cases{
      {"disp_odba_sm", {"ODBA smoothed: "}, {"ODBA: ", "ODBA raw / smoothed sum: "}},
      {"disp_odba", {"ODBA: ", "ODBA raw / smoothed sum: ", "ODBA raw / smoothed mean: "}, {"ODBA smoothed: "}},
      {"vedba_disp_mean_min_max_cb", {"VeDBA smoothed min / max: ", "VeDBA smoothed mean: "}, {"VeDBA: ", "VeDBA sum"}},
      {"pitchroll_disp_mean_min_max_cb", {"Pitch raw min / max: ", "Roll raw mean: "}, {"Pitch: ", "Roll smoothed: "}},
      {"disp_heading", {"Heading: ", "Heading raw / smoothed mean: "}, {"Pitch: "}},
      {"disp_finger", {"Finger X Y Z: "}, {}},
  };
  // VeDBA's group without its statistics switch: no minimum, maximum or mean rows, which would
  // show values of an earlier range.
  tick("disp_vedba");
  EXPECT_TRUE(starts("VeDBA: "));
  EXPECT_FALSE(starts("VeDBA smoothed min / max: "));
  tick("vedba_disp_mean_min_max_cb");
  EXPECT_TRUE(starts("VeDBA smoothed min / max: "));
  tick("vedba_disp_mean_min_max_cb", false);
  tick("disp_vedba", false);
  for (const Case& c : cases) {
    tick(c.box);
    for (const std::string& r : c.shown) EXPECT_TRUE(starts(r)) << c.box << " shows " << r;
    for (const std::string& r : c.left_out) EXPECT_FALSE(starts(r)) << c.box << " leaves out " << r;
    tick(c.box, false);
    for (const std::string& r : c.shown) EXPECT_FALSE(starts(r)) << c.box << " off leaves out " << r;
  }
  // The finger row prints the words as read at the two lines.
  tick("disp_finger");
  const DataStore& st = app->store;
  const auto words = [&](std::int64_t e) {
    return std::to_string(st.at(CH_ACC_RAW_X, e)) + " " + std::to_string(st.at(CH_ACC_RAW_Y, e)) + " " +
           std::to_string(st.at(CH_ACC_RAW_Z, e));
  };
  EXPECT_TRUE(overlay_has("Finger X Y Z: " + words(e1()) + "  |  " + words(e2())));
}

// "FFT peak of the view" prints the spectrum's dominant frequency once "FFT on the fly?" made one,
// and "FFT sweep at the lines" the sweep's frequency at each line once the sweep ran.
TEST_F(TraceViewSettingsTest, TheFftRowsPrintTheSpectrumAndTheSweep) {
  load_card();
  tick("disp_fft");
  EXPECT_TRUE(overlay_has("FFT peak: no spectrum of the view"));
  tick("auto_update_fft");
  mouse(kLeftButtonDown, 200, 300, 1);
  const SpectraState& sp = app->spectra;
  ASSERT_TRUE(sp.fft_spectrum_valid);
  ASSERT_GT(sp.fft_peak_hz, 0);
  EXPECT_TRUE(overlay_has("FFT peak: " + number(sp.fft_peak_hz) + " Hz  (" + number(1 / sp.fft_peak_hz) + " s)"));

  tick("disp_fft_search");
  app->spectra.window_fft_button.click();
  mouse(kRightButtonDown, 800, 300, 2);
  const DataStore& st = app->store;
  EXPECT_TRUE(overlay_has("FFT sweep (Hz): " + number(st.at(CH_FFT_SWEEP, e1()) / 100.0) + "  " +
                          number(st.at(CH_FFT_SWEEP, e2()) / 100.0)));
  EXPECT_NE(st.at(CH_FFT_SWEEP, e1()), 0) << "the sweep ran";
}

// Shift + Alt + right in the banner walks the left white line along the view, one pixel
// column's worth of events a pass, away from the right line's side; the same chord stops it, and
// the view's edge ends it.
TEST_F(TraceViewSettingsTest, TheAnimatedLeftLineWalksAlongTheViewAndStops) {
  load_card();
  mouse(kLeftButtonDown, 200, 300, 1);
  mouse(kRightButtonDown, 600, 300, 2);
  const int step = std::max(1, app->mainloop.target_range / app->mainloop.image_width);
  mouse(0, 500, 30, 50);
  ASSERT_TRUE(app->overlay.animate_left_white_line);
  const platform::TrackBar& left = app->overlay.values_slider;
  const int start = left.value();
  for (int k = 0; k < 3; ++k) loop->run_pass();
  EXPECT_EQ(left.value(), start + 3 * step) << "rightwards: it started left of the right line";
  mouse(0, 500, 30, 50);
  EXPECT_FALSE(app->overlay.animate_left_white_line);
  const int stopped = left.value();
  loop->run_pass();
  EXPECT_EQ(left.value(), stopped);
  EXPECT_EQ(app->overlay.values_slider_value, stopped);
  EXPECT_EQ(field("vedba_val_Text"), app->store.at(CH_VEDBA, e1()) / 4096.0) << "the values follow the line";

  // Left of the right line no more: it walks leftwards, and the view's first event ends it.
  mouse(kLeftButtonDown, 4, 300, 1);
  mouse(kRightButtonDown, 1, 300, 2);
  mouse(0, 500, 30, 50);
  for (int k = 0; k < 10 && app->overlay.animate_left_white_line; ++k) loop->run_pass();
  EXPECT_FALSE(app->overlay.animate_left_white_line);
  EXPECT_EQ(left.value(), 0);
}

// "Save data" over the range between the white lines writes, after the rows, the range
// statistics the values overlay shows for the same lines.
TEST_F(TraceViewSettingsTest, TheTextExportEndsWithTheRangeStatisticsOfItsRange) {
  load_card();
  tick("disp_heading");
  mouse(kLeftButtonDown, 700, 300, 1);
  mouse(kRightButtonDown, 150, 300, 2);
  const RangeStats r = value_boxes_state(*app)->range;
  ASSERT_GT(r.count, 100);
  app->io.textBox3.set_text(dir.path().string());
  app->exporting.save_between_white_lines_cb.set_checked(true);
  app->io.save_data_button.click();
  loop->run_pass();
  std::filesystem::path written;
  for (const auto& f : std::filesystem::directory_iterator(dir.path()))
    if (f.path().extension() == ".txt" && f.path().filename().string().find("_data_") != std::string::npos) written = f.path();
  ASSERT_FALSE(written.empty()) << "no text export in " << dir.path();
  std::ifstream in(written);
  std::vector<std::string> rows, statistics;
  for (std::string line; std::getline(in, line);) (line.rfind("# ", 0) == 0 ? statistics : rows).push_back(line);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(std::abs(e2() - e1()) + 2)) << "the title and one row per event";
  ASSERT_FALSE(statistics.empty());
  EXPECT_EQ(statistics.front(), "# Range statistics\tsplit events " + std::to_string(r.first) + " to " +
                                    std::to_string(r.last) + " (" + std::to_string(r.count) + " events)");
  const auto has = [&](const std::string& label, double v) {
    const std::string want = "# " + label + "\t" + platform::format_general(v, 10);
    return std::find(statistics.begin(), statistics.end(), want) != statistics.end();
  };
  EXPECT_TRUE(has("VeDBA sum", r.vedba_sum_value));
  EXPECT_TRUE(has("VeDBA smoothed mean", r.mean_vedba_smoothed_tb_Text));
  EXPECT_TRUE(has("Dynamic acc X RMS", r.stan_dev_accx));
  EXPECT_TRUE(has("Pressure max", r.max_pressure_Text));
  EXPECT_TRUE(has("Heading mean", r.compass_heading_mean_text));
  EXPECT_TRUE(has("Heading smoothed mean resultant length", r.compass_heading_sm_mean_r_value_text));
  EXPECT_NE(r.vedba_sum_value, 0) << "the card moves";
}

// With "White background?" cleared the traces lie on the scheme's "2D Backdrop" (entry 69), and
// an edit of that entry in the colour editor repaints the background.
TEST_F(TraceViewSettingsTest, WithoutTheWhiteBackgroundTheTracesLieOnTheSchemesBackdrop) {
  load_card();
  const auto share = [this](const cv::Vec3b& colour) {
    cv::Mat same;
    cv::inRange(trace(), cv::Scalar(colour[0], colour[1], colour[2]), cv::Scalar(colour[0], colour[1], colour[2]), same);
    return static_cast<double>(cv::countNonZero(same)) / static_cast<double>(trace().total());
  };
  EXPECT_GT(share({255, 255, 255}), 0.5);
  tick("white_background", false);
  TraceDisplayState& d = app->display;
  const auto entry = [&d] {
    return cv::Vec3b(static_cast<std::uint8_t>(d.colourscheme_2d_array[3 * 69]),
                     static_cast<std::uint8_t>(d.colourscheme_2d_array[3 * 69 + 1]),
                     static_cast<std::uint8_t>(d.colourscheme_2d_array[3 * 69 + 2]));
  };
  EXPECT_GT(share(entry()), 0.5);
  d.colourscheme_2d.set_selected_index(69);
  loop->run_pass();
  d.colourscheme_2d_red.set_value(30);
  d.colourscheme_2d_green.set_value(60);
  d.colourscheme_2d_blue.set_value(90);
  loop->run_pass();
  loop->run_pass();
  EXPECT_EQ(entry(), cv::Vec3b(90, 60, 30));
  EXPECT_GT(share({90, 60, 30}), 0.5);
}

// Ctrl + Alt + left and right (away from the overlay's rows) place the two horizontal white
// lines; "Set visual height" of the bookmarks and of the marked events gives their bands those
// heights.
TEST_F(TraceViewSettingsTest, SetVisualHeightGivesTheBandsTheHorizontalLines) {
  load_card();
  mouse(0, 500, 140, 41);
  mouse(0, 500, 260, 42);
  EXPECT_EQ(trace().at<cv::Vec3b>(140, 300), cv::Vec3b(96, 96, 96));
  EXPECT_EQ(trace().at<cv::Vec3b>(260, 300), cv::Vec3b(96, 96, 96));
  app->bookmarks.bookmarks_set_visual_height_button.click();
  app->bookmarks.marked_events_set_height_button.click();
  loop->run_pass();
  EXPECT_EQ(app->mainloop.bookmark_start, 140);
  EXPECT_EQ(app->mainloop.bookmark_stop, 260);
  EXPECT_EQ(app->mainloop.marked_events_start, 260);
  EXPECT_EQ(app->mainloop.marked_events_stop, 140);
}

// A merged recording ("RW" .raw) ticks "Source file (merged .raw)" when it loads, and the
// overlay names the file each line's event came from.
TEST_F(TraceViewSettingsTest, AMergedRecordingNamesTheSourceFileAtEachLine) {
  const std::int64_t total = 2500;
  std::vector<std::vector<std::int32_t>> blocks;
  for (const int c : raw_block_channels(RawMagic::RW)) {
    blocks.emplace_back(total);
    for (std::int64_t i = 0; i < total; ++i)
      blocks.back()[static_cast<std::size_t>(i)] = c == CH_SECOND ? static_cast<std::int32_t>(i % 60)
                                                   : c == CH_YEAR ? 2025
                                                                  : static_cast<std::int32_t>(i % 100);
  }
  const auto path = dir.file("merged.raw");
  {
    OutputFile out(path);
    const std::vector<RawFileEntry> files{{"a.raw", 1000}, {"b.raw", 1500}};
    write_raw_rw(out, blocks, total, files);
    ASSERT_TRUE(out.commit());
  }
  dialogs.file_answers.push_back(path.string());
  app->io.select_file_by_type_button_raw.click();
  app->io.convertnow.click();
  for (int i = 0; i < 50 && app->mainloop.phase != LoopPhase::Polling; ++i) loop->run_pass();
  ASSERT_EQ(app->mainloop.phase, LoopPhase::Polling);
  loop->run_pass();
  EXPECT_TRUE(app->controls.find_as<platform::CheckBox>("disp_raw_ident")->checked());
  // The lines on events 400 and 1200 of the whole recording.
  const auto x_of = [this](std::int64_t e) {
    return static_cast<int>((e * app->mainloop.image_width + app->mainloop.target_range - 1) / app->mainloop.target_range);
  };
  mouse(kLeftButtonDown, x_of(400), 300, 1);
  mouse(kRightButtonDown, x_of(1200), 300, 2);
  ASSERT_LT(e1(), 1000);
  ASSERT_GE(e2(), 1000);
  EXPECT_TRUE(overlay_has("Source file: a.raw  b.raw"));
  tick("disp_raw_ident", false);
  for (const std::string& r : values_overlay_rows(*app)) EXPECT_EQ(r.rfind("Source file", 0), std::string::npos) << r;
}

}  // namespace
}  // namespace trevant
