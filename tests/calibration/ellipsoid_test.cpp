// The ellipsoid operations on a split holding a generated ellipsoid: search, correction, repeat
// and undo against the load-time channels, the scan's busy guard and early stop, typed values and
// the messages.
#include "calibration/ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "platform/text.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/model/legacy_3d_controls.h"

namespace trevant {
namespace {

class EllipsoidApp : public ::testing::Test {
 protected:
  static constexpr std::int64_t kEvents = 6000;
  static constexpr double kCentre[3] = {300, -500, 800};

  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    DataStore& st = app->store;
    st.target_events = st.events_per_file = st.initial_events_per_file = st.total_events = kEvents;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
    st.marked_events_global = SparseEventArray<std::int32_t>(kEvents);
    app->mainloop.split_loaded_tb_value = 1;
    // A slow spiral over an ellipsoid of semi-axes 0.65, 0.5, 0.4 gauss, turned about two axes.
    const double axes[3] = {0.65, 0.5, 0.4}, ca = std::cos(0.5), sa = std::sin(0.5), cb = std::cos(0.3),
                 sb = std::sin(0.3);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const double t = static_cast<double>(i) / (kEvents - 1);
      const double z = 1 - 2 * t, r = std::sqrt(std::max(0.0, 1 - z * z)), a = 60 * M_PI * t;
      double p[3] = {axes[0] * r * std::cos(a), axes[1] * r * std::sin(a), axes[2] * z};
      const double x1 = ca * p[0] - sa * p[1], y1 = sa * p[0] + ca * p[1];
      const double x2 = cb * x1 - sb * p[2], z2 = sb * x1 + cb * p[2];
      p[0] = x2, p[1] = y1, p[2] = z2;
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<std::int32_t>(kCentre[k] + p[k] * 4096);
        for (int ch : {CH_MAG_X, CH_MAG_RAW_X, CH_MAG_MEDIAN_X, CH_MAG_UNDO_X}) st.at(ch + k, i) = v;
      }
    }
    Bookmark b;
    b.selected_mag_correction = 1;
    b.start = 5, b.stop = static_cast<std::int32_t>(kEvents - 5);
    app->bookmarks.store.items.push_back(b);
  }

  std::vector<std::int32_t> channel(int c) {
    auto s = app->store.channel(c);
    return {s.begin(), s.end()};
  }
  // Relative spread (sd / mean) of the magnetometer's radii about the offsets.
  double spread() {
    const AnalysisState& a = app->analysis;
    std::vector<double> r;
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const double x = app->store.at(CH_MAG_X, i) - a.magxoff, y = app->store.at(CH_MAG_Y, i) - a.magyoff,
                   z = app->store.at(CH_MAG_Z, i) - a.magzoff;
      r.push_back(std::sqrt(x * x + y * y + z * z));
    }
    double m = 0, ss = 0;
    for (double v : r) m += v;
    m /= static_cast<double>(r.size());
    for (double v : r) ss += (v - m) * (v - m);
    return std::sqrt(ss / static_cast<double>(r.size() - 1)) / m;
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(EllipsoidApp, SearchAndCorrectionMakeTheSplitSpherical) {
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  const double before = spread();
  w.opengl_mag_find_r_button.click();
  EXPECT_NEAR(app->analysis.magxoff, kCentre[0], 0.02 * 0.65 * 4096);
  EXPECT_TRUE(c.apply_ellipsoid);
  EXPECT_TRUE(w.max_ellipse);
  EXPECT_GE(c.max_ellipse_x, 0.0);  // the end is kept with x >= 0
  EXPECT_EQ(w.ellipsoid_correct_colour_point_counter, kEvents - 9);
  EXPECT_EQ(w.cloud_x.size(), static_cast<std::size_t>(kEvents - 9));
  w.opengl_mag_rotate_ellipse_button.click();
  EXPECT_TRUE(dialogs.was_shown("Magnetic correction complete"));
  EXPECT_TRUE(c.ellipsoid_correction_required);
  EXPECT_EQ(w.geomag_ellipsoid_ratio_xy_tb.text(), platform::format_shortest(c.ellipsoid_ratio_xy));
  EXPECT_TRUE(app->legacy_3d.opengl_display_raw.checked());
  const double after = spread();
  EXPECT_LT(after, before / 5) << before << " " << after;
  EXPECT_EQ(channel(CH_MAG_RAW_X), channel(CH_MAG_X));
}

// Repeating the correction corrected the corrected channels again, and undo depended on a copy
// the correction could have overwritten: both now give the channels a reload gives.
TEST_F(EllipsoidApp, RepeatAndUndoGiveWhatAReloadGives) {
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  const auto loaded = channel(CH_MAG_X);
  w.opengl_mag_find_r_button.click();
  w.opengl_mag_rotate_ellipse_button.click();
  const auto once = channel(CH_MAG_Y);
  w.opengl_mag_rotate_ellipse_button.click();
  EXPECT_EQ(channel(CH_MAG_Y), once);
  // What a load of the next split does: the decoded channels, then the correction.
  ellipsoid_correction_other_splits(*app);
  EXPECT_EQ(channel(CH_MAG_Y), once);
  w.opengl_mag_ellipse_correction_undo_button.click();
  EXPECT_EQ(channel(CH_MAG_X), loaded);
  EXPECT_EQ(channel(CH_MAG_RAW_X), loaded);
  EXPECT_FALSE(c.ellipsoid_correction_required);
  EXPECT_FALSE(w.opengl_mag_ellipse_correction_undo_button.enabled());
  EXPECT_TRUE(app->mainloop.load_new_data);
  EXPECT_EQ(app->io.selecting_data_split_value, 1);
  // The post-load step runs only while a correction is required.
  LoopStep* s = find_step(app->mainloop.post_load_pipeline, "ellipsoid_correction_other_splits");
  ASSERT_TRUE(s && s->run && s->when);
  EXPECT_FALSE(s->when(*app));
}

TEST_F(EllipsoidApp, ScanHasABusyGuardAndStopsWhenCleared) {
  EllipsoidWork& w = app->calibration.ellipsoid;
  w.opengl_mag_find_r_button.click();
  w.ellipse_cor_speed = 60;
  // A second scan while one runs is refused.
  w.ellipsoid_mag_variance_calculating = true;
  w.ellipsoid_range_search_final[scan_cell(-179, -179)] = 7;
  w.which_3d_mag_corr_scan_button.click();
  EXPECT_EQ(w.ellipsoid_range_search_final[scan_cell(-179, -179)], 7);
  // Nor is a new search or a correction with the parameters of a scan in progress.
  const auto before = channel(CH_MAG_X);
  w.opengl_mag_rotate_ellipse_button.click();
  w.opengl_mag_find_r_button.click();
  EXPECT_EQ(channel(CH_MAG_X), before);
  EXPECT_EQ(w.ellipsoid_range_search_final[scan_cell(-179, -179)], 7);
  w.ellipsoid_mag_variance_calculating = false;
  // The whole lattice: 6 x 6 pairs; the best pair is on the sliders and the fields.
  int pumps = 0;
  w.hooks.process_scene_events = [&] { ++pumps; };
  w.which_3d_mag_corr_scan_button.click();
  EXPECT_EQ(pumps, 36 / 5);
  EXPECT_FALSE(w.ellipsoid_mag_variance_calculating);
  EXPECT_EQ(w.opengl_mag_find_method_xy_correct_slider.value(), w.ellipsoid_min_var_x);
  EXPECT_EQ(w.opengl_mag_find_method_xz_correct_slider.value(), w.ellipsoid_min_var_y);
  for (double v : w.ellipsoid_range_search_final) ASSERT_TRUE(std::isfinite(v));
  // Cleared from the scene during the scan: it stops at the next evaluation.
  w.hooks.process_scene_events = [&] {
    ++pumps;
    w.ellipsoid_mag_variance = false;
  };
  pumps = 0;
  w.which_3d_mag_corr_scan_button.click();
  EXPECT_EQ(pumps, 1);
  EXPECT_FALSE(w.ellipsoid_mag_variance_calculating);
}

TEST_F(EllipsoidApp, TypedValuesFallBackAndTheBoxesShowWhatIsUsed) {
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  w.geomag_ellipsoid_maxx_tb.set_text("abc");
  w.geomag_max_ellipse_x_tb.set_text("1e400");
  w.geomag_max_ellipse_y_tb.set_text(" 0.25");
  w.geomag_ellipsoid_ratio_xy_tb.set_text("1.5");
  w.geomag_ellipsoid_ratio_xy_cb.set_checked(true);
  w.geomag_ellipsoid_values_set_button.click();
  EXPECT_EQ(c.ellipsoid_maxx, 0.0);
  EXPECT_EQ(w.geomag_ellipsoid_maxx_tb.text(), "0");
  EXPECT_EQ(c.max_ellipse_x, 0.0);
  EXPECT_EQ(w.geomag_max_ellipse_x_tb.text(), "0");
  EXPECT_EQ(c.ellipsoid_ratio_xy, 1.5);
  EXPECT_TRUE(c.ellipsoid_ratio_xy_bool);
  EXPECT_TRUE(c.ellipsoid_correction_required);
  EXPECT_TRUE(app->mainloop.load_new_data);  // not an own .raw file: the split is reloaded
}

TEST_F(EllipsoidApp, MessagesWithoutBookmarksOrEnoughPoints) {
  EllipsoidWork& w = app->calibration.ellipsoid;
  app->bookmarks.store.items.clear();
  w.opengl_mag_find_r_button.click();
  EXPECT_TRUE(dialogs.was_shown(
      "Please Select at least one boookmark woithin this split with which to use for the offset correction by using "
      "Left-Alt + Right mouse-click"));
  // A short stretch of the spiral round the known centre (the synthetic sphere keeps the offsets):
  // only one cap of the ellipsoid.
  app->analysis.magxoff = kCentre[0], app->analysis.magyoff = kCentre[1], app->analysis.magzoff = kCentre[2];
  w.which_3d_mag_synth = true;
  Bookmark b;
  b.selected_mag_correction = 1;
  b.start = 5, b.stop = 300;
  app->bookmarks.store.items.push_back(b);
  w.opengl_mag_find_r_button.click();
  EXPECT_TRUE(dialogs.was_shown(
      "Please use more data to obtain a more complete sphere of mag data to complete this mag correction. The "
      "'corrected' right-hand side sphere of data will revert to the uncorrected left-hand sphere upon exit. Ellipsoid "
      "parameters cleared."));
  EXPECT_FALSE(app->calibration.apply_ellipsoid);
  EXPECT_EQ(w.geomag_ellipsoid_ratio_xy_tb.text(), "0");
  // The correction is then skipped and later loads are not asked to correct.
  const auto before = channel(CH_MAG_X);
  w.opengl_mag_rotate_ellipse_button.click();
  EXPECT_EQ(channel(CH_MAG_X), before);
  EXPECT_FALSE(app->calibration.ellipsoid_correction_required);
}

// After "Please use more data ... Ellipsoid parameters cleared" the apply button said "Magnetic
// correction complete" and changed nothing, and a scan in which every cell was invalid still
// moved the angles to its first cell (-179, -179).
TEST_F(EllipsoidApp, AfterAnIncompleteSphereTheApplySaysNothingWasAppliedAndTheScanKeepsTheAngles) {
  EllipsoidWork& w = app->calibration.ellipsoid;
  app->analysis.magxoff = kCentre[0], app->analysis.magyoff = kCentre[1], app->analysis.magzoff = kCentre[2];
  w.which_3d_mag_synth = true;  // the offsets stay as set
  app->bookmarks.store.items[0].stop = 300;  // one cap of the ellipsoid
  w.opengl_mag_find_r_button.click();
  ASSERT_FALSE(app->calibration.apply_ellipsoid);
  const int xy = w.xy_correct_slider_val, xz = w.xz_correct_slider_val;
  const auto loaded = channel(CH_MAG_X);

  w.ellipse_cor_speed = 60;
  dialogs.clear();
  w.which_3d_mag_corr_scan_button.click();  // "Scan correction angles"
  ASSERT_EQ(dialogs.messages().size(), 1u) << testing::PrintToString(dialogs.messages());
  EXPECT_EQ(dialogs.messages()[0].rfind(kScanFoundNoAngles, 0), 0u) << dialogs.messages()[0];
  EXPECT_NE(dialogs.messages()[0].find("all 36 cells"), std::string::npos) << dialogs.messages()[0];
  EXPECT_EQ(w.xy_correct_slider_val, xy);
  EXPECT_EQ(w.xz_correct_slider_val, xz);
  EXPECT_EQ(w.opengl_mag_find_method_xy_correct_slider.value(), xy);
  EXPECT_EQ(w.opengl_mag_find_method_xz_correct_slider.value(), xz);
  EXPECT_FALSE(app->calibration.apply_ellipsoid);

  dialogs.clear();
  w.opengl_mag_rotate_ellipse_button.click();  // "Apply ellipsoid correction"
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoEllipsoidApplied});
  EXPECT_EQ(channel(CH_MAG_X), loaded);
  EXPECT_FALSE(app->calibration.ellipsoid_correction_required);
}

TEST_F(EllipsoidApp, FullMagnetometryOffsetsAtLoad) {
  CalibrationState& c = app->calibration;
  c.all_mag_offsets_complete = true;
  c.all_mag_loaded_select_short_list_by_event = {0, 3000};
  // Offsets that drift the field off its sphere: refused at the load, with the two spreads.
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_x = {0.0f, 0.5f};
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_y = {0.0f, 0.0f};
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_z = {0.0f, 0.0f};
  const auto before = channel(CH_MAG_X);
  LoopStep* s = find_step(app->mainloop.post_load_pipeline, "full_magnetometry_offsets");
  ASSERT_TRUE(s && s->run && s->when && s->when(*app));
  s->run(*app);
  EXPECT_EQ(channel(CH_MAG_X), before);
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_EQ(dialogs.messages().back().rfind("The Full magnetometry offsets were not applied to split 1", 0), 0u);
  // Offsets that bring the ellipsoid's centre to zero: applied, from the first event on.
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_x = {-300.0f / 4096, -300.0f / 4096};
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_y = {500.0f / 4096, 500.0f / 4096};
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_z = {-800.0f / 4096, -800.0f / 4096};
  s->run(*app);
  EXPECT_NEAR(app->store.at(CH_MAG_X, 0), before[0] - 300, 1);
  EXPECT_NEAR(app->store.at(CH_MAG_X, kEvents - 1), before[kEvents - 1] - 300, 1);
  // The sphere work of a Full magnetometry instance.
  std::vector<float> pts(3 * 10, 1.0f);
  const std::vector<std::uint8_t> sel{1, 0, 1};
  FullMagSpheres v{pts, 4, 0.5, 1, sel};
  all_mag_send_to_offset_algorithm(*app, v);
  all_mag_send_to_offset_algorithm(*app, v);
  EXPECT_EQ(c.ellipsoid.all_mag_loaded_select_short_list, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(c.all_mag_loaded_select_short_list_which_3d_mag_synth_x.size(), 2u);
  EXPECT_EQ(c.ellipsoid.all_mag_array_single_size, 4);
  EXPECT_EQ(c.ellipsoid.mag_sphere_synth.size(), 5304u * 3);
}

// "Apply to dataset" scales each of X and Z against Y about the offsets by the ratio of the
// ellipsoid's radii in the boxes, the longer of each pair down to the shorter. The radii the split
// has (Y the shortest) make it a sphere; radii the other way round would flatten it further: that
// is refused with a message and the channels stay.
TEST_F(EllipsoidApp, ApplyToDatasetScalesTheAxesOrRefusesToFlattenTheField) {
  CalibrationState& c = app->calibration;
  EllipsoidWork& w = c.ellipsoid;
  // An ellipsoid along the axes, semi-axes 0.65, 0.4 and 0.5 gauss, about the offsets in force.
  for (std::int64_t i = 0; i < kEvents; ++i) {
    const double t = static_cast<double>(i) / (kEvents - 1);
    const double z = 1 - 2 * t, r = std::sqrt(std::max(0.0, 1 - z * z)), a = 60 * M_PI * t;
    const double p[3] = {0.65 * r * std::cos(a), 0.4 * r * std::sin(a), 0.5 * z};
    for (int k = 0; k < 3; ++k) {
      const auto v = static_cast<std::int32_t>(kCentre[k] + p[k] * 4096);
      for (int ch : {CH_MAG_X, CH_MAG_RAW_X, CH_MAG_MEDIAN_X, CH_MAG_UNDO_X}) app->store.at(ch + k, i) = v;
    }
  }
  c.geomag_offset_x_tb.set_text("300");
  c.geomag_offset_y_tb.set_text("-500");
  c.geomag_offset_z_tb.set_text("800");
  c.geomag_offset_set_button.click();
  const auto loaded_x = channel(CH_MAG_X), loaded_y = channel(CH_MAG_Y), loaded_z = channel(CH_MAG_Z);
  const double before = spread();
  struct Case {
    const char* radii[3];
    bool applied;
  };
  const Case cases[] = {{{"0.4", "0.65", "0.5"}, false}, {{"0.65", "0.4", "0.5"}, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.radii[0]) + " " + k.radii[1] + " " + k.radii[2]);
    w.geomag_ellipsoid_maxx_tb.set_text(k.radii[0]);
    w.geomag_ellipsoid_maxy_tb.set_text(k.radii[1]);
    w.geomag_ellipsoid_maxz_tb.set_text(k.radii[2]);
    w.geomag_ellipsoid_values_set_button.click();
    const std::size_t messages = dialogs.messages().size();
    w.button4.click();
    const bool refused = dialogs.messages().size() > messages &&
                         dialogs.messages().back().find("The axis scaling was not applied") != std::string::npos;
    EXPECT_EQ(refused, !k.applied);
    if (!k.applied) {
      EXPECT_EQ(channel(CH_MAG_X), loaded_x);
      EXPECT_EQ(channel(CH_MAG_Y), loaded_y);
      EXPECT_EQ(channel(CH_MAG_Z), loaded_z);
    } else {
      EXPECT_LT(spread(), before / 5) << before;
      EXPECT_EQ(channel(CH_MAG_Y), loaded_y) << "Y is the axis the others are matched to";
      // An event on the X axis now lies at Y's radius.
      const std::int64_t e = kEvents / 2 - 1;
      EXPECT_NEAR(std::hypot(app->store.at(CH_MAG_X, e) - 300.0, app->store.at(CH_MAG_Y, e) + 500.0), 0.4 * 4096, 0.02 * 4096);
    }
  }
}

}  // namespace
}  // namespace trevant
