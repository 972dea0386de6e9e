// Magnetometer and accelerometer offsets: the one-pass channel kernel against the per-event form,
// the extremes, circle centres, and every method recovering known centres from generated spheres
// and circles with noise (sigma 0.2 % of the radius) to within 1 % of the radius.
#include "calibration/mag_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "calibration/calibration_state.h"
#include "links/serial_link_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

TEST(MagOffsetKernels, OnePassEqualsThePerEventForm) {
  std::mt19937 rng(4);
  std::uniform_int_distribution<std::int32_t> v(-9000, 9000);
  const std::size_t n = 5000;
  std::vector<std::int32_t> m[3], s[3];
  for (int k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < n; ++i) {
      m[k].push_back(v(rng));
      s[k].push_back(i % 97 == 0 ? 0 : v(rng));  // zero vectors now and then
    }
  std::vector<std::int32_t> out[2][7];
  for (auto& form : out)
    for (auto& ch : form) ch.assign(n, -1);
  for (int f = 0; f < 2; ++f) {
    OffsetChannels c;
    for (std::size_t k = 0; k < 3; ++k) {
      c.mag[k] = m[k];
      c.norm_source[k] = s[k];
      c.offsets[k] = 100.0 * static_cast<double>(k) - 37;
      c.norm_offsets[k] = 0;
      c.centroid[k] = out[f][k];
      c.norm[k] = out[f][4 + k];
    }
    c.vecsum = out[f][3];
    (f == 0 ? offset_channels : offset_channels_per_event)(c);
  }
  for (int ch = 0; ch < 7; ++ch) ASSERT_EQ(out[0][ch], out[1][ch]) << ch;
  // A zero vector normalises to 0, never NaN cast to an integer.
  EXPECT_EQ(out[0][4][0], 0);
  EXPECT_EQ(out[0][5][0], 0);
}

TEST(MagOffsetKernels, Extremes) {
  EXPECT_EQ(extreme_centre(std::vector<std::int32_t>{-100, 300, 50}), 100);
  EXPECT_EQ(extreme_centre(std::vector<std::int32_t>{-301, -100}), -200);  // (int)(-200.5) truncates toward 0
  EXPECT_EQ(extreme_centre(std::vector<std::int32_t>{}), 0);
  // The accelerometer's extremes start at 0: an axis that never goes negative gives max / 2.
  EXPECT_EQ(acc_extreme_offset(std::vector<std::int32_t>{100, 400, 300}), 200);
  EXPECT_EQ(acc_extreme_offset(std::vector<std::int32_t>{-100, 400}), 150);
}

std::vector<CirclePoint> circle(double cx, double cy, double r, int n, std::mt19937& rng) {
  std::normal_distribution<double> noise(0.0, 0.002 * r);
  std::vector<CirclePoint> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * ((i * 7) % n) / n;
    p.push_back({cx + r * std::cos(a) + noise(rng), cy + r * std::sin(a) + noise(rng)});
  }
  return p;
}

TEST(MagOffsetKernels, CircleCentresRecoverTheCentre) {
  std::mt19937 rng(6);
  const auto p = circle(0.12, -0.07, 1.0, 300, rng);
  const CircleCentres c = circle_centres(p, false, false);
  EXPECT_GT(c.count, 10);
  EXPECT_NEAR(c.a, 0.12, 0.01);
  EXPECT_NEAR(c.b, -0.07, 0.01);
  const CircleCentres z = circle_centres(p, true, true);
  EXPECT_NEAR(z.b, -0.07, 0.01);
}

// Collinear points (y0 == y1) gave infinite centres that were averaged in.
TEST(MagOffsetKernels, NonFiniteCircleCentresAreSkipped) {
  std::vector<CirclePoint> p = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  CircleCentres c = circle_centres(p, false, false);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.a, 0);
  EXPECT_TRUE(std::isfinite(c.b));
  p.push_back({0.5, 0.9});
  c = circle_centres(p, false, false);
  EXPECT_TRUE(std::isfinite(c.a));
  EXPECT_TRUE(std::isfinite(c.b));
}

// --- The operations on a split.

class MagOffsetApp : public ::testing::Test {
 protected:
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
  }
  void make_split(std::int64_t n) {
    app->store.target_events = n;
    app->store.events_per_file = n;
    app->store.initial_events_per_file = n;
    app->store.total_events = n;
    app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n));
    app->store.marked_events_global = SparseEventArray<std::int32_t>(static_cast<std::size_t>(n));
    app->mainloop.split_loaded_tb_value = 1;
  }
  // A slow spiral over the sphere of `radius` raw units round `centre`, with noise, into the
  // magnetometer, its raw copy and its median channels.
  void sphere(const double centre[3], double radius, std::int64_t n) {
    std::mt19937 rng(9);
    std::normal_distribution<double> noise(0.0, 0.002 * radius);
    for (std::int64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(n - 1);
      const double z = 1 - 2 * t, r = std::sqrt(std::max(0.0, 1 - z * z)), a = 40 * M_PI * t;
      const double v[3] = {r * std::cos(a), r * std::sin(a), z};
      for (int k = 0; k < 3; ++k) {
        const auto x = static_cast<std::int32_t>(centre[k] + radius * v[k] + noise(rng));
        app->store.at(CH_MAG_X + k, i) = x;
        app->store.at(CH_MAG_RAW_X + k, i) = x;
        app->store.at(CH_MAG_MEDIAN_X + k, i) = x;
      }
    }
  }
  void white_lines(std::int32_t a, std::int32_t b) {
    app->mainloop.Left_extreme_value = 0;
    app->overlay.values_slider_value = a;
    app->overlay.values2_slider_value = b;
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

// The load's step that starts the offsets from method 1 had no action: a user's earlier choice
// outlived every load.
TEST_F(MagOffsetApp, EveryLoadSetsTheOffsetMethodToTheSecondItemBoxAndCacheTogether) {
  CalibrationState& c = app->calibration;
  c.opengl_mag_find_method_combo.set_selected_index(0);
  c.opengl_mag_find_method_combo_val = 0;
  run_step(*app, app->mainloop.post_load_pipeline, "opengl_mag_find_method_combo");
  EXPECT_EQ(c.opengl_mag_find_method_combo.selected_index(), 1);
  EXPECT_EQ(c.opengl_mag_find_method_combo_val, 1);
}

TEST_F(MagOffsetApp, WhiteLineExtremesRecoverTheCentreEitherWayRound) {
  const double centre[3] = {350, -820, 140}, radius = 2000;
  make_split(20000);
  sphere(centre, radius, 20000);
  white_lines(19999, 0);  // right to left
  app->calibration.opengl_mag_centroid.click();
  const AnalysisState& a = app->analysis;
  EXPECT_NEAR(a.magxoff, centre[0], 0.01 * radius);
  EXPECT_NEAR(a.magyoff, centre[1], 0.01 * radius);
  EXPECT_NEAR(a.magzoff, centre[2], 0.01 * radius);
  EXPECT_EQ(app->calibration.geomag_offset_x_tb.text(), std::to_string(static_cast<int>(a.magxoff)));
  EXPECT_EQ(app->serial.serial_live_magcorx_tb.text(), std::to_string(static_cast<int>(a.magxoff)));
  EXPECT_EQ(app->store.at(CH_MAG_CENTROID_X, 5), app->store.at(CH_MAG_X, 5) - static_cast<int>(a.magxoff));
  // No range: the message, nothing changed.
  white_lines(7, 7);
  app->calibration.opengl_mag_centroid.click();
  EXPECT_TRUE(dialogs.was_shown("Please set the white lines to the two extremes to define correction range and try again..."));
}

// The bookmark method subtracted the new offsets from channels that already had the old ones
// taken off, and read events outside the split for a bookmark reaching beyond it.
TEST_F(MagOffsetApp, BookmarksRecoverTheCentreFromTheRawChannelsAndClipToTheSplit) {
  const double centre[3] = {-600, 250, 900}, radius = 2000;
  make_split(20000);
  sphere(centre, radius, 20000);
  CalibrationState& c = app->calibration;
  c.geomag_offset_x_tb.set_text("1000");  // offsets already in force
  c.geomag_offset_set_button.click();
  auto& items = app->bookmarks.store.items;
  Bookmark b;
  b.selected_mag_correction = 1;
  b.start = 10, b.stop = 9000;
  items.push_back(b);
  b.start = 8000, b.stop = 25000;  // reaches outside the split, between the qualifying ones
  items.push_back(b);
  b.start = 9000, b.stop = 19990;
  items.push_back(b);
  c.opengl_mag_find_method_combo.set_selected_index(1);
  app->mainloop.control_caches.run_pass();
  c.opengl_mag_centroid.click();
  const AnalysisState& a = app->analysis;
  EXPECT_NEAR(a.magxoff, centre[0], 0.01 * radius);
  EXPECT_NEAR(a.magyoff, centre[1], 0.01 * radius);
  EXPECT_NEAR(a.magzoff, centre[2], 0.01 * radius);
  for (std::int64_t i : {0, 777, 19999})
    EXPECT_EQ(app->store.at(CH_MAG_CENTROID_X, i), app->store.at(CH_MAG_X, i) - static_cast<int>(a.magxoff));
  // Vector sum from the offset channels: about the radius.
  EXPECT_NEAR(app->store.at(CH_MAG_VECSUM, 10000), radius, 0.02 * radius);
}

// With the bookmark method and no selected bookmark inside the split, "Calc primary mag offsets"
// and "Correct mag" changed nothing and said nothing.
TEST_F(MagOffsetApp, TheBookmarkMethodWithNoBookmarkToUseSaysSo) {
  const double centre[3] = {-600, 250, 900}, radius = 2000;
  make_split(20000);
  sphere(centre, radius, 20000);
  CalibrationState& c = app->calibration;
  c.opengl_mag_find_method_combo.set_selected_index(1);
  app->mainloop.control_caches.run_pass();
  auto& items = app->bookmarks.store.items;
  struct Case {
    const char* what;
    std::int32_t start, stop;
    std::uint8_t selected;
    platform::Button* button;
  };
  const Case cases[] = {{"no bookmark", 0, 0, 0, &c.opengl_mag_centroid},
                        {"not selected", 100, 9000, 0, &c.opengl_mag_centroid},
                        {"reaches outside the split", 100, 25000, 1, &c.wireless_mag_correct_button}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    items.clear();
    if (k.stop > 0) {
      Bookmark b;
      b.start = k.start, b.stop = k.stop, b.selected_mag_correction = k.selected;
      items.push_back(b);
    }
    dialogs.clear();
    k.button->click();
    EXPECT_TRUE(dialogs.was_shown(kNoMagCorrectionBookmark));
    EXPECT_EQ(app->analysis.magxoff, 0);
    EXPECT_EQ(c.geomag_offset_x_tb.text(), "0");
  }
}

TEST_F(MagOffsetApp, TypedOffsetsAndTheWhiteSphere) {
  const double centre[3] = {100, 200, 300}, radius = 1228.8;  // 0.3 gauss
  make_split(4000);
  sphere(centre, radius, 4000);
  CalibrationState& c = app->calibration;
  c.geomag_offset_x_tb.set_text("100");
  c.geomag_offset_y_tb.set_text("200");
  c.geomag_offset_z_tb.set_text("300");
  c.geomag_offset_set_button.click();
  EXPECT_EQ(app->store.at(CH_MAG_CENTROID_Y, 9), app->store.at(CH_MAG_Y, 9) - 200);
  // |138 - 137| in 142.
  EXPECT_EQ(app->store.at(CH_MAG_VECSUM_DIFF, 2000),
            std::abs(app->store.at(CH_MAG_VECSUM, 2000) - app->store.at(CH_MAG_VECSUM_SMOOTH, 2000)));
  white_lines(0, 3999);
  c.opengl_def_mag_sphere.click();
  EXPECT_NEAR(c.mag_sphere_radius, 0.3, 0.003);
  // The normalised channels are unit vectors.
  const double x = app->store.at(CH_MAG_NORM_X, 1000), y = app->store.at(CH_MAG_NORM_X + 1, 1000),
               z = app->store.at(CH_MAG_NORM_X + 2, 1000);
  EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 4096, 3);
}

// A typed offset of 12.7 was applied as 0, unasked: an offset is a whole number of raw units, and
// a box that holds anything else is named and nothing is applied; the boxes keep what was typed.
TEST_F(MagOffsetApp, ATypedOffsetThatIsNoWholeNumberIsNamedAndNothingIsApplied) {
  const double centre[3] = {100, 200, 300}, radius = 1228.8;
  make_split(4000);
  sphere(centre, radius, 4000);
  CalibrationState& c = app->calibration;
  c.geomag_offset_x_tb.set_text("100");
  c.geomag_offset_y_tb.set_text("200");
  c.geomag_offset_z_tb.set_text("300");
  c.geomag_offset_set_button.click();  // "Set using above values"
  ASSERT_EQ(app->analysis.magzoff, 300);
  const std::int32_t centroid_z = app->store.at(CH_MAG_CENTROID_Z, 9);
  ASSERT_EQ(centroid_z, app->store.at(CH_MAG_Z, 9) - 300);
  const struct {
    const char *x, *z, *named;
  } cases[] = {{"100", "12.7", "Mag offset Z \"12.7\""},
               {"100", "junk", "Mag offset Z \"junk\""},
               {"100", "", "Mag offset Z \"\""},
               {"1e2", "300", "Mag offset X \"1e2\""},
               {"99.5", "3,5", "Mag offset X \"99.5\", Mag offset Z \"3,5\""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.x) + " " + k.z);
    c.geomag_offset_x_tb.set_text(k.x);
    c.geomag_offset_z_tb.set_text(k.z);
    dialogs.clear();
    c.geomag_offset_set_button.click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].find(std::string(k.named) + " is not a whole number of raw units. Nothing was applied"),
              std::string::npos)
        << dialogs.messages()[0];
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_EQ(app->analysis.magxoff, 100);
    EXPECT_EQ(app->analysis.magzoff, 300);
    EXPECT_EQ(app->store.at(CH_MAG_CENTROID_Z, 9), centroid_z);
    EXPECT_EQ(c.geomag_offset_x_tb.text(), k.x);
    EXPECT_EQ(c.geomag_offset_z_tb.text(), k.z);
  }
}

// "View Orvalo" only applied the offsets: it also sets the heading view's presets on the controls
// the program has.
TEST_F(MagOffsetApp, ViewOrvaloSetsTheHeadingPresetsAndAppliesTheOffsets) {
  make_split(100);
  CalibrationState& c = app->calibration;
  const auto* sync = app->controls.find_as<platform::CheckBox>("sync_2d_3d_cb");
  const auto* compass = app->controls.find_as<platform::CheckBox>("orvalo_3d_heading_cb");
  const auto* data_set = app->controls.find_as<platform::ComboBox>("combo_data_set");
  auto* sphere = app->controls.find_as<platform::CheckBox>("opengl_sphere");
  const auto* trans = app->controls.find_as<platform::TrackBar>("opengl_sphere_trans");
  const auto* smoothing = app->controls.find_as<platform::TextBox>("realtime_smoothing_tb");
  ASSERT_TRUE(sync && compass && data_set && sphere && trans && smoothing);
  sphere->set_checked(true);
  c.geomag_offset_x_tb.set_text("100");
  c.heading_test_button.click();
  EXPECT_TRUE(sync->checked());
  EXPECT_TRUE(compass->checked());
  EXPECT_EQ(data_set->selected_index(), 1);
  EXPECT_FALSE(sphere->checked());
  EXPECT_EQ(trans->value(), 25);
  EXPECT_EQ(smoothing->text(), "10");
  EXPECT_EQ(app->store.at(CH_MAG_CENTROID_X, 9), app->store.at(CH_MAG_X, 9) - 100);
}

// Still periods with gravity turning in the XY and XZ planes: the circle centres give the
// accelerometer offsets.
TEST_F(MagOffsetApp, AutoCalibrationRecoversTheCentreFromCircles) {
  const double centre[3] = {0.1, 0.015, -0.012};  // g; Y and Z within the plane tests' 0.03 g
  const std::int64_t n = 24000;
  make_split(n);
  std::mt19937 rng(12);
  std::normal_distribution<double> noise(0.0, 0.002);
  std::int64_t i = 30;
  for (int plane = 0; plane < 2 && i < n; ++plane)
    for (int k = 0; k < 100 && i + 60 < n; ++k) {
      const double a = 2 * M_PI * ((k * 37) % 100) / 100.0;
      for (int j = 0; j < 50; ++j, ++i) {
        double g[3] = {std::cos(a), 0, 0};
        g[plane == 0 ? 1 : 2] = std::sin(a);
        for (int c = 0; c < 3; ++c)
          app->store.at(CH_ACC_STATIC_X + c, i) = static_cast<std::int32_t>((g[c] + centre[c] + noise(rng)) * 4096);
      }
      for (int j = 0; j < 4; ++j, ++i) app->store.at(CH_VEDBA, i) = 4096;  // moving between still periods
    }
  for (std::int64_t e = i; e < n; ++e) app->store.at(CH_VEDBA, e) = 4096;
  for (std::int64_t e = 0; e < 30; ++e) app->store.at(CH_VEDBA, e) = 4096;
  app->store.at(CH_MARKED_EVENTS, 5) = 7;  // a real mark of the user's
  CalibrationState& c = app->calibration;
  c.accel_offsets_scale_auto_button.click();
  const double x = std::stod(app->analysis.acc_cor_x.text()), y = std::stod(app->analysis.acc_cor_y.text()),
               z = std::stod(app->analysis.acc_cor_z.text());
  EXPECT_NEAR(x, centre[0], 0.01);
  EXPECT_NEAR(y, centre[1], 0.01);
  EXPECT_NEAR(z, centre[2], 0.01);
  EXPECT_EQ(c.set_acc_offsets, 1);
  EXPECT_EQ(app->store.marked_events_global[5], 7);
  // A second run: the channel holds work marks, which must not replace the user's marks.
  app->analysis.acc_cor_x.set_text("0");
  app->analysis.acc_cor_y.set_text("0");
  app->analysis.acc_cor_z.set_text("0");
  c.accel_offsets_scale_auto_button.click();
  EXPECT_EQ(app->store.marked_events_global[5], 7);
  // The main loop moves the sliders to the typed values.
  app->analysis.acc_cor_x.set_text("0.1");
  c.set_acc_offsets = 1;
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(app->analysis.accx_offset_slider.value(), 350);
  EXPECT_EQ(c.set_acc_offsets, 0);
}

TEST_F(MagOffsetApp, AccelerometerOffsetsFromExtremesAndOutOfRange) {
  make_split(100);
  for (int k = 0; k < 100; ++k) {
    app->store.at(CH_ACC_RAW_X, k) = k % 2 ? 410 : -200;  // offset 105 units
    app->store.at(CH_ACC_RAW_X + 1, k) = 3000;            // never negative: 1500 units, beyond 0.25 g
  }
  white_lines(0, 100);
  app->calibration.calibrate_offsets.click();
  EXPECT_EQ(app->analysis.accx_offset_slider.value(), static_cast<int>(105 / 4096.0 * 1000 + 250));
  // An offset beyond the slider's range is refused with a message, as a typed one would be.
  EXPECT_EQ(app->analysis.accy_offset_slider.value(), 250);
  EXPECT_EQ(app->analysis.acc_cor_y.text(), "0");
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_NE(dialogs.messages().back().find("Accel Y offset beyond 0.25 g"), std::string::npos);
  // A typed 0.3 g ends as slider 250 with the box showing 0.
  app->analysis.acc_cor_z.set_text("0.3");
  app->calibration.acc_offsets_set.click();
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(app->analysis.accz_offset_slider.value(), 250);
  EXPECT_EQ(app->analysis.acc_cor_z.text(), "0");
}

TEST_F(MagOffsetApp, ScaleFactorsAndSpeedSensorOffsets) {
  make_split(50);
  for (int k = 0; k < 50; ++k) {
    app->store.at(CH_ACC_X, k) = app->store.at(CH_ACC_RAW_X, k) = 4096;
    app->store.at(CH_SPEED_MAG_X, k) = k % 2 ? 500 : -100;
    app->store.at(CH_SPEED_MAG_X + 1, k) = 50;
  }
  CalibrationState& c = app->calibration;
  c.acc_scale_x_tb.set_text("1.5");
  c.acc_scale_y_tb.set_text("bad");
  acc_scale_factors(*app);
  EXPECT_EQ(app->store.at(CH_ACC_X, 3), 6144);
  EXPECT_EQ(app->store.at(CH_ACC_RAW_X, 3), 6144);
  EXPECT_EQ(c.acc_scale_y_tb.text(), "1.0");
  white_lines(0, 50);
  c.mag_speed_calib_button.click();
  EXPECT_EQ(app->derived.magspdxoff, 200);
  EXPECT_EQ(c.geomag_spd_offset_x_tb.text(), "200");
  c.geomag_spd_offset_set_button.click();
  EXPECT_EQ(app->store.at(CH_SPEED_MAG_SUM, 1), 300);
}

// "Copy Acc channels data --> Mag channels": the magnetometer takes the accelerometer's values
// event for event (a tag whose magnetometer was logged in the accelerometer's place), its derived
// channels follow, and the user is told.
TEST_F(MagOffsetApp, CopyAccToMagPutsTheAccelerometerIntoTheMagnetometer) {
  make_split(300);
  const double centre[3] = {0, 0, 0};
  sphere(centre, 2000, 300);
  for (std::int64_t i = 0; i < 300; ++i)
    for (int k = 0; k < 3; ++k)
      app->store.at(CH_ACC_X + k, i) = app->store.at(CH_ACC_RAW_X + k, i) = static_cast<std::int32_t>(1000 * k + i);
  app->calibration.transfer_acc_to_mag_button.click();
  for (int k = 0; k < 3; ++k)
    for (const std::int64_t i : {0, 150, 299}) EXPECT_EQ(app->store.at(CH_MAG_X + k, i), 1000 * k + i) << k << " " << i;
  EXPECT_TRUE(dialogs.was_shown("Acc transferred to Mag channels"));
  // The normalised channels follow the copied values: unit vectors along them.
  const double x = app->store.at(CH_MAG_NORM_X, 150), y = app->store.at(CH_MAG_NORM_X + 1, 150),
               z = app->store.at(CH_MAG_NORM_X + 2, 150);
  EXPECT_NEAR(x / std::sqrt(x * x + y * y + z * z), 150 / std::sqrt(150.0 * 150 + 1150.0 * 1150 + 2150.0 * 2150), 0.01);
  EXPECT_GT(app->mainloop.redraw_screen, 0);
}

// "MagY clean": the button switches the clean-up and reloads the split; the load's scale step
// puts every Y reading below -10000 (a dropped-out sensor) back on the sphere of 0.545 gauss
// about the offsets in force, below the centre, in the channel and its raw copy; Y readings above
// the cut stay, and a reading whose X and Z lie outside that sphere gets the centre's Y.
TEST_F(MagOffsetApp, MagYCleanPutsDroppedOutYReadingsBackOnTheSphere) {
  make_split(8);
  CalibrationState& c = app->calibration;
  c.geomag_offset_x_tb.set_text("100");
  c.geomag_offset_y_tb.set_text("200");
  c.geomag_offset_z_tb.set_text("300");
  c.geomag_offset_set_button.click();
  constexpr double kUnit = 4096;
  struct Case {
    double gx, gz;
    std::int32_t y;         // as read
    std::int32_t y_after;   // after the clean-up
  };
  const Case cases[] = {
      {0.3, 0.2, -30000, static_cast<std::int32_t>(-std::sqrt(0.297025 - 0.09 - 0.04) * kUnit + 200)},
      {0.0, 0.0, -10001, static_cast<std::int32_t>(-0.545 * kUnit + 200)},
      {0.3, 0.2, -10000, -10000},  // at the cut: kept
      {0.1, 0.1, 1500, 1500},
      {0.6, 0.3, -20000, 200},  // X and Z alone beyond the sphere
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    const auto e = static_cast<std::int64_t>(i);
    app->store.at(CH_MAG_X, e) = app->store.at(CH_MAG_RAW_X, e) = static_cast<std::int32_t>(k.gx * kUnit + 100);
    app->store.at(CH_MAG_Z, e) = app->store.at(CH_MAG_RAW_Z, e) = static_cast<std::int32_t>(k.gz * kUnit + 300);
    app->store.at(CH_MAG_Y, e) = app->store.at(CH_MAG_RAW_Y, e) = k.y;
  }
  app->mainloop.load_new_data = false;
  c.clean_mag_y_button.click();
  EXPECT_TRUE(c.clean_mag_y_data_val);
  EXPECT_TRUE(app->mainloop.load_new_data) << "the split is loaded again with the clean-up";
  LoopStep* step = find_step(app->mainloop.post_load_pipeline, "acc_scale_factors");
  ASSERT_TRUE(step && step->run);
  step->run(*app);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto e = static_cast<std::int64_t>(i);
    EXPECT_NEAR(app->store.at(CH_MAG_Y, e), cases[i].y_after, 2) << "case " << i;
    EXPECT_EQ(app->store.at(CH_MAG_RAW_Y, e), app->store.at(CH_MAG_Y, e)) << "case " << i;
  }
  // Pressed again, the clean-up is off for the next load.
  c.clean_mag_y_button.click();
  EXPECT_FALSE(c.clean_mag_y_data_val);
}

}  // namespace
}  // namespace trevant
