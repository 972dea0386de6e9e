// The ellipsoid correction on the demo card, loaded through the file buttons and corrected
// through the calibration buttons. The card's magnetometer already lies on a sphere of radius
// about 1 round zero, but it covers only the headings of an animal that keeps its dip: a fit on
// such points stretched the split's field far out, and the correction is now refused instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/heading_state.h"
#include "analysis/running_mean.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "calibration/mag_offsets.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "mainloop/mouse_codes.h"
#include "platform/control.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"

namespace trevant {
namespace {

class EllipsoidCard : public test::LoopAppTest {
 protected:
  void SetUp() override {
    const auto card = dir.file("demo.txt");
    test::demo_card(0.5).write(card);
    dialogs.file_answers.push_back(card.string());
    app->io.select_file_by_type_button_txt.click();
    load("100000");
  }
  std::vector<std::int32_t> channel(int c) {
    auto s = app->store.channel(c);
    return {s.begin(), s.end()};
  }
  // The largest field strength of the split, in gauss (4096 units per gauss).
  double largest_field() {
    double m = 0;
    for (std::int64_t i = 0; i < app->store.target_events; ++i) {
      const double x = app->store.at(CH_MAG_X, i), y = app->store.at(CH_MAG_Y, i), z = app->store.at(CH_MAG_Z, i);
      m = std::max(m, std::sqrt(x * x + y * y + z * z) / 4096.0);
    }
    return m;
  }
};

// Bookmarks (events of the split) whose points the fit accepts but that cover too few directions:
// without the check the correction multiplied the field strength (by up to 8.5 on the first demo
// card).
TEST_F(EllipsoidCard, ACorrectionThatStretchesTheFieldIsRefused) {
  const struct {
    std::int32_t start, stop;
  } cases[] = {{12001, 36000}, {12001, 52000}};  // walking, then resting
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  ASSERT_NEAR(largest_field(), 1.0, 0.01);
  const auto loaded = channel(CH_MAG_X);
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.start) + ".." + std::to_string(k.stop));
    app->bookmarks.store.items.clear();
    Bookmark b;
    b.selected_mag_correction = 1;
    b.start = k.start, b.stop = k.stop;
    app->bookmarks.store.items.push_back(b);
    dialogs.yes_no_answers.push_back(true);  // the bookmarks' offsets, though they spread the field
    w.opengl_mag_find_r_button.click();
    ASSERT_TRUE(c.apply_ellipsoid);  // the fit found every axis
    const std::size_t shown = dialogs.messages().size();
    w.opengl_mag_rotate_ellipse_button.click();
    EXPECT_FALSE(dialogs.was_shown("Magnetic correction complete"));
    ASSERT_EQ(dialogs.messages().size(), shown + 1);
    EXPECT_EQ(dialogs.messages().back().rfind("The ellipsoid correction was not applied: it would make the magnetometer "
                                          "data of this split less spherical",
                                          0),
              0u)
        << dialogs.messages().back();
    EXPECT_EQ(channel(CH_MAG_X), loaded);
    EXPECT_NEAR(largest_field(), 1.0, 0.01);
    EXPECT_FALSE(c.ellipsoid_correction_required);  // later loads are not corrected either
  }
}

}  // namespace
}  // namespace trevant

// ---- every magnetometer calibration step ends no less spherical than it started ----

namespace trevant {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The spread (standard deviation over mean of the field strength) may move by this much without
// counting as a change: the sensor's quantisation and the median filter's rounding.
constexpr double kSpreadSlack = 0.0005;

// A card whose magnetometer is an ellipsoid of semi-axes `axes` round `centre` (gauss): in its
// first quarter the tag turns through a ring of headings at one dip, then through every direction
// (a spiral from pole to pole, four times). Channel units are gauss x 8192 for this layout.
test::CardImageBuilder sphere_card(std::array<double, 3> centre, std::array<double, 3> axes,
                                   std::array<std::int16_t, 3> acc = {0, 0, 256}) {
  constexpr std::int64_t kEvents = 7200;
  test::CardImageBuilder b = test::demo_card(kEvents / (40.0 * 3600.0));
  b.samples([centre, axes, acc](std::int64_t i) {
    test::SampleValues v;
    v.acc = acc;
    double z = 0, a = 0;
    if (i < kEvents / 4) {
      z = 0.6, a = 2 * kPi * static_cast<double>(i) / 600.0;  // a heading every 600 events round the ring
    } else {
      const double t = static_cast<double>((i - kEvents / 4) % 1350) / 1349.0;
      z = 1 - 2 * t, a = 60 * kPi * t;
    }
    const double r = std::sqrt(std::max(0.0, 1 - z * z));
    const double m[3] = {centre[0] + axes[0] * r * std::cos(a), centre[1] + axes[1] * r * std::sin(a), centre[2] + axes[2] * z};
    auto word = [](double gauss, double counts) { return static_cast<std::int16_t>(std::lround(gauss * counts)); };
    v.mag = {word(m[0], 1100), word(m[2], 980), word(m[1], 1100)};
    v.tp = test::keller_block(1.013, 14.0);
    return v;
  });
  return b;
}

class SphereCard : public test::LoopAppTest {
 protected:
  void load_card(std::array<double, 3> centre, std::array<double, 3> axes,
                 std::array<std::int16_t, 3> acc = {0, 0, 256}) {
    const auto card = dir.file("sphere.txt");
    sphere_card(centre, axes, acc).write(card);
    dialogs.file_answers.push_back(card.string());
    app->io.select_file_by_type_button_txt.click();
    load("7200");
  }
  // A mouse event in the trace window over event e of the split, then a pass of the loop.
  void mouse_at(std::int64_t e, int flags) {
    const MainLoopState& ml = app->mainloop;
    const double span = static_cast<double>(ml.Right_extreme_value - ml.Left_extreme_value);
    const int x = static_cast<int>(std::ceil(static_cast<double>(e - ml.Left_extreme_value) / span * ml.image_width));
    CallBackFunc(app->mainloop.mouse, ImageMouseEvent{0, x, ml.image_height / 2, flags, 0});
    loop->run_pass();
  }
  // The white lines over events a..b (left and right button).
  void white_lines(std::int64_t a, std::int64_t b) {
    mouse_at(a, 1);
    mouse_at(b, 2);
  }
  double spread() { return current_mag_spread(*app); }
  std::array<double, 3> offsets() { return {app->analysis.magxoff, app->analysis.magyoff, app->analysis.magzoff}; }
  // "Calc primary mag offsets" from the white lines over a..b.
  void primary_offsets(std::int64_t a, std::int64_t b) {
    app->calibration.opengl_mag_find_method_combo.set_selected_index(0);
    loop->run_pass();
    white_lines(a, b);
    app->calibration.opengl_mag_centroid.click();
  }
  // A bookmark over a..b (Ctrl + Shift + right over the white lines), selected for the correction
  // (Alt + right on it with the selection ticked).
  void mag_bookmark(std::int64_t a, std::int64_t b) {
    white_lines(a, b);
    mouse_at((a + b) / 2, 26);
    auto* select = dynamic_cast<platform::CheckBox*>(app->controls.find("opengl_mag_find_method_enable_bookmark_selection_cb"));
    ASSERT_NE(select, nullptr);
    select->set_checked(true);
    loop->run_pass();
    mouse_at((a + b) / 2, 34);
  }
  void every_step(std::array<double, 3> centre, std::array<double, 3> axes);
};

// Where a smoothing window does not fit, the channels were 0: saved statistics said "Pressure
// smoothed min 0", the XY plot had points at the origin and the last headings read north.
TEST_F(SphereCard, SmoothedChannelsHoldNoInventedZerosAtTheirEdges) {
  load_card({0, 0, 0}, {0.5, 0.5, 0.5}, {60, 40, 240});  // a tilted tag: pitch and roll not 0
  const std::int64_t n = app->store.target_events;
  for (int c : {CH_PRESSURE_SMOOTH, CH_ACC_STATIC_Z, CH_ACC_COMPASS_Z}) {
    for (std::int64_t i = 0; i < n; ++i) {
      ASSERT_NE(app->store.at(c, i), 0) << "channel " << c << " event " << i;
    }
  }
  // The spiral ends with a horizontal field pointing south: the held heading is not 0.
  EXPECT_NE(app->store.at(CH_HEADING, n - 1), 0);
  EXPECT_EQ(app->store.at(CH_PRESSURE_SMOOTH, 0), app->store.at(CH_PRESSURE_SMOOTH, n / 2));
  // Smoothed pitch and roll: the overlay read "Roll smoothed 0" at event 1 after the load.
  const struct {
    int channel, window;
  } attitude[] = {{CH_PITCH_SMOOTH, app->heading.pitch_smoothing_val}, {CH_ROLL_SMOOTH, app->heading.roll_smoothing_val}};
  for (const auto& a : attitude) {
    const std::int64_t h = half_window(a.window);
    ASSERT_NE(app->store.at(a.channel, h), 0) << "channel " << a.channel;
    for (std::int64_t i : {std::int64_t{0}, h - 1}) EXPECT_EQ(app->store.at(a.channel, i), app->store.at(a.channel, h)) << a.channel;
    for (std::int64_t i : {n - h, n - 1}) EXPECT_EQ(app->store.at(a.channel, i), app->store.at(a.channel, n - h - 1)) << a.channel;
  }
}

// A ring of headings at one dip gave offsets of the ring's midpoints and wrecked a good sphere
// (spread 0.05 % -> 25 %) without a word; the ellipsoid correction after it was then measured
// against the wrecked field and applied.
TEST_F(SphereCard, OffsetsFromARingOfHeadingsAreAskedAboutAndTheEllipsoidMeasuredAgainstTheLoad) {
  load_card({0, 0, 0}, {0.5, 0.5, 0.5});
  const double loaded = spread();
  ASSERT_LT(loaded, 0.01);
  EXPECT_DOUBLE_EQ(app->calibration.mag_spread_as_loaded, loaded);
  // No: the offsets stay, and the page says both figures.
  const std::size_t asked = dialogs.questions().size();
  dialogs.yes_no_answers.push_back(false);
  primary_offsets(50, 1750);
  ASSERT_EQ(dialogs.questions().size(), asked + 1);
  const std::string question = dialogs.questions().back();
  EXPECT_NE(question.find("would make the magnetometer data of this split less spherical"), std::string::npos);
  // Each figure once: the question named the as-loaded figure again in brackets within brackets.
  const std::string loaded_text = spread_percent(loaded);
  EXPECT_EQ(question.find(loaded_text), question.rfind(loaded_text)) << question;
  EXPECT_NE(question.find(" now and as loaded."), std::string::npos) << question;
  EXPECT_EQ(offsets(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_NEAR(spread(), loaded, 1e-12);
  EXPECT_NE(app->calibration.mag_spread_label.text().find("refused"), std::string::npos);
  // Yes, from the search over a bookmark on the ring: the ellipsoid fitted on top is measured
  // against the field as loaded, not against the wrecked one, and refused.
  mag_bookmark(50, 2500);
  EllipsoidWork& w = app->calibration.ellipsoid;
  dialogs.yes_no_answers.push_back(true);
  w.opengl_mag_find_r_button.click();
  ASSERT_EQ(dialogs.questions().size(), asked + 2);
  ASSERT_NE(offsets(), (std::array<double, 3>{0, 0, 0}));
  const double wrecked = spread();
  ASSERT_GT(wrecked, 0.05);
  ASSERT_TRUE(app->calibration.apply_ellipsoid);
  w.opengl_mag_rotate_ellipse_button.click();
  EXPECT_FALSE(dialogs.was_shown("Magnetic correction complete"));
  EXPECT_EQ(spread(), wrecked);
  EXPECT_NE(dialogs.messages().back().find("as loaded"), std::string::npos) << dialogs.messages().back();
}

// The spread (standard deviation over mean) of the split's field strength about `off`, computed
// here from the magnetometer channels.
double spread_about(const App& app, const std::array<double, 3>& off) {
  const DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  std::vector<double> r(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = st.at(CH_MAG_X, i) - off[0], y = st.at(CH_MAG_Y, i) - off[1], z = st.at(CH_MAG_Z, i) - off[2];
    r[static_cast<std::size_t>(i)] = std::sqrt(x * x + y * y + z * z);
  }
  double m = 0, ss = 0;
  for (double v : r) m += v;
  m /= static_cast<double>(n);
  for (double v : r) ss += (v - m) * (v - m);
  return std::sqrt(ss / static_cast<double>(n - 1)) / m;
}

// Typed offsets ("Set using above values") took a good field from a spread of 0.05 % to 1 %
// without a figure; a fixed slack of 0.05 points, a good field's whole spread, let any step
// double it unasked; and "Correct mag" asked in the name of "Calc primary mag offsets". Each
// offset button asks in its own name once the field would spread by more than a fiftieth, and
// "No" keeps the offsets and the field.
TEST_F(SphereCard, OffsetsThatSpreadAGoodFieldAreAskedAboutInTheNameOfTheirButton) {
  load_card({0, 0, 0}, {0.5, 0.5, 0.5});
  const double loaded = spread_about(*app, {0, 0, 0});
  ASSERT_NEAR(loaded, spread(), 1e-9);
  ASSERT_LT(loaded, 0.001);
  // The least x offset that spreads the field by more than a fiftieth (and 0.01 points), yet by
  // less than the old fixed slack.
  double typed = 1;
  while (spread_about(*app, {typed, 0, 0}) <= loaded + std::max(0.02 * loaded, 0.0001) + 1e-6) ++typed;
  ASSERT_LT(spread_about(*app, {typed, 0, 0}), loaded + 0.0005) << typed;

  CalibrationState& c = app->calibration;
  const double as_loaded = spread();
  const struct {
    const char* name;
    std::function<void()> press;
  } cases[] = {{"Set using above values",
                [&] {
                  c.geomag_offset_x_tb.set_text(std::to_string(static_cast<int>(typed)));
                  c.geomag_offset_set_button.click();
                }},
               // White lines over the ring of headings at one dip: offsets of the ring's middle.
               {"Calc primary mag offsets", [&] { primary_offsets(50, 1750); }},
               {"Correct mag",
                [&] {
                  white_lines(50, 1750);
                  c.wireless_mag_correct_button.click();
                }}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::size_t asked = dialogs.questions().size();
    dialogs.yes_no_answers.push_back(false);
    k.press();
    ASSERT_EQ(dialogs.questions().size(), asked + 1);
    EXPECT_EQ(dialogs.questions().back().rfind("\"" + std::string(k.name) + "\" would make the magnetometer data", 0), 0u)
        << dialogs.questions().back();
    EXPECT_EQ(offsets(), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(c.geomag_offset_x_tb.text(), "0");
    EXPECT_DOUBLE_EQ(spread(), as_loaded);
    EXPECT_NE(c.mag_spread_label.text().find("refused"), std::string::npos) << c.mag_spread_label.text();
  }
  // Yes: the typed offsets are taken, and the page shows both figures.
  dialogs.yes_no_answers.push_back(true);
  cases[0].press();
  EXPECT_EQ(offsets(), (std::array<double, 3>{typed, 0, 0}));
  EXPECT_NEAR(spread(), spread_about(*app, {typed, 0, 0}), 1e-9);
  EXPECT_EQ(c.mag_spread_label.text().rfind("Set using above values: before " + spread_percent(as_loaded), 0), 0u)
      << c.mag_spread_label.text();
}

// Every step on a good sphere and on an offset ellipsoid: the primary offsets (recovering the
// known centre), the search, the scan and the correction each end no less spherical than they began.
void SphereCard::every_step(std::array<double, 3> centre, std::array<double, 3> axes) {
  load_card(centre, axes);
  EllipsoidWork& w = app->calibration.ellipsoid;
  double before = spread();
  primary_offsets(1850, 7150);
  for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(offsets()[a], centre[a] * 8192, 0.01 * 8192) << "axis " << a;
  EXPECT_LE(spread(), before + kSpreadSlack);
  before = spread();
  mag_bookmark(5000, 5400);
  w.opengl_mag_find_r_button.click();
  EXPECT_LE(spread(), before + kSpreadSlack);
  before = spread();
  // The scan's frames: each is drawn only when the scene counts as changed (the map never showed).
  int changed_frames = 0;
  w.hooks.redraw_scene = [&] { changed_frames += app->mainloop.opengl_state_change ? 1 : 0; };
  w.which_3d_mag_corr_scan_button.click();
  w.hooks.redraw_scene = nullptr;
  EXPECT_GT(changed_frames, 1);
  EXPECT_TRUE(w.ellipsoid_scan_map) << "the map stays on the screen after the scan";
  EXPECT_LE(spread(), before + kSpreadSlack);
  w.opengl_mag_rotate_ellipse_button.click();
  EXPECT_LE(spread(), before + kSpreadSlack);
  EXPECT_NE(app->calibration.mag_spread_label.text().find("before"), std::string::npos);
}

TEST_F(SphereCard, EveryCalibrationStepOnASphereEndsNoLessSpherical) { every_step({0, 0, 0}, {0.5, 0.5, 0.5}); }

TEST_F(SphereCard, EveryCalibrationStepOnAnOffsetEllipsoidEndsNoLessSphericalAndFindsItsCentre) {
  every_step({0.12, -0.08, 0.1}, {0.6, 0.5, 0.45});
}

}  // namespace
}  // namespace trevant
