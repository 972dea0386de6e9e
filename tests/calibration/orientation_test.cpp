// Tag orientation: the settings of the orientation page's rows and of the device rows, the
// scene's match of axis codes, and the wiring of "Apply", the sign buttons, the axis lists, the
// load-time re-application and the device orientation from the scene on an application object.
#include "calibration/orientation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/heading.h"
#include "analysis/heading_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "calibration/orientation_controls.h"
#include "calibration/orientation_tables.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

TEST(OrientationSettings, PageRowsFollowTurnAndFlips) {
  EXPECT_EQ(orientation_page_row(0, false, false, false), 0);
  EXPECT_EQ(orientation_page_row(1, true, false, false), 9);
  EXPECT_EQ(orientation_page_row(2, false, true, false), 18);
  EXPECT_EQ(orientation_page_row(3, true, true, true), 31);
  EXPECT_EQ(orientation_page_row(-1, false, false, true), 4);  // no selection counts as no turn
  EXPECT_EQ(orientation_page_row(9, false, false, false), 24);
}

TEST(OrientationSettings, PlainMountingGivesTheFirstValuesWithRollInverted) {
  const HeadingOrientation o = orientation_page_settings(0);
  EXPECT_EQ(o.compass, (std::array<int, 3>{0, 1, 2}));
  EXPECT_EQ(o.pitch, 0);
  EXPECT_EQ(o.roll, 1);
  EXPECT_EQ(o.signs, (std::array<int, 5>{-1, -1, -1, 1, 1}));
  EXPECT_TRUE(o.roll_invert);
  EXPECT_FALSE(o.pitch_invert);
  for (int r = 0; r < 32; ++r) EXPECT_FALSE(orientation_page_settings(r).pitch_invert) << r;
}

TEST(OrientationSettings, DeviceRowsReadSignsAsBitsAndInversionsInTheirOrder) {
  // Housing 0 row 0: signs 1 1 0 0 0, pitch inversion 1, roll inversion 0.
  HeadingOrientation o = device_orientation_settings(0, 0);
  EXPECT_EQ(o.signs, (std::array<int, 5>{-1, -1, 1, 1, 1}));
  EXPECT_TRUE(o.pitch_invert);
  EXPECT_FALSE(o.roll_invert);
  // Housing 2 row 0: all five signs set, roll inversion only.
  o = device_orientation_settings(2, 0);
  EXPECT_EQ(o.signs, (std::array<int, 5>{-1, -1, -1, -1, -1}));
  EXPECT_FALSE(o.pitch_invert);
  EXPECT_TRUE(o.roll_invert);
  // Housing 1 row 9: axes 2 0 1.
  o = device_orientation_settings(1, 9);
  EXPECT_EQ(o.compass, (std::array<int, 3>{2, 0, 1}));
  EXPECT_EQ(o.pitch, 2);
  EXPECT_EQ(o.roll, 0);
}

Visualisation device_instance(int housing, int k) {
  Visualisation v;
  v.device_orientation_selection = housing;
  v.device_24_orientation = k;
  return v;
}

TEST(OrientationScene, EveryEntryOfEveryHousingMatchesItself) {
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < 24; ++k) {
      Visualisation v = device_instance(s, k);
      v.all_orientation_device_2 = -5;
      set_orv_orientation_axes_from_list(v);
      const std::int32_t* e = orientation_matrices.data() + s * 72 + k * 3;
      EXPECT_EQ(v.channel_x, e[0]);
      EXPECT_EQ(v.channel_y, e[1]);
      EXPECT_EQ(v.channel_z, e[2]);
      EXPECT_TRUE(v.all_orientation_device && v.all_orientation_device_heave && v.all_orientation_device_sway);
      EXPECT_EQ(v.all_orientation_device_2, k);
      EXPECT_EQ(v.device_24_orientation, k);
    }
}

TEST(OrientationScene, CodesMatchingNoEntryKeepThePreviousChoiceUnlessEntry23SurgeMatches) {
  // Housing 0, entry 23 is Z-, Y-, X+.
  Visualisation v = device_instance(0, 7);
  v.all_orientation_device_2 = 3;
  v.channel_x = 0, v.channel_y = 0, v.channel_z = 0;  // no entry; entry 23's surge differs
  surge_heave_sway_orientation_check(v);
  EXPECT_EQ(v.device_24_orientation, 7);
  EXPECT_FALSE(v.all_orientation_device || v.all_orientation_device_heave || v.all_orientation_device_sway);

  v.channel_x = 5, v.channel_y = 5, v.channel_z = 5;  // entry 23's surge matches
  surge_heave_sway_orientation_check(v);
  EXPECT_EQ(v.device_24_orientation, 3);
  EXPECT_TRUE(v.all_orientation_device);
  EXPECT_FALSE(v.all_orientation_device_heave || v.all_orientation_device_sway);
}

// Flags left over from an earlier entry would let a click apply an orientation nobody chose.
TEST(OrientationScene, StaleFlagsFromAnEarlierEntryDoNotSurvive) {
  // Housing 0 entry 0 is X+, Z+, Y+: surge and heave match there, sway nowhere.
  Visualisation v = device_instance(0, 0);
  v.channel_x = 0, v.channel_y = 4, v.channel_z = 5;
  surge_heave_sway_orientation_check(v);
  EXPECT_FALSE(v.all_orientation_device_heave);
  EXPECT_FALSE(v.all_orientation_device_sway);
}

TEST(OrientationScene, OutOfRangeHousingOrChoiceChangesNothing) {
  for (auto [s, k] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 24}, std::pair{1, -1}}) {
    Visualisation v = device_instance(s, k);
    v.channel_x = 9;
    set_orv_orientation_axes_from_list(v);
    EXPECT_EQ(v.channel_x, 9);
    EXPECT_EQ(v.device_24_orientation, k);
  }
}

class OrientationApp : public testing::Test {
 protected:
  OrientationApp() { app = test::make_test_app(dialogs, dir.path() / "VELM"); }

  TagOrientationControls& o() { return app->calibration.orientation; }
  int sign(int k) {
    const AnalysisState& a = app->analysis;
    const int s[5] = {a.compass_1_neg_val, a.compass_2_neg_val, a.compass_3_neg_val, a.compass_4_neg_val,
                      a.compass_5_neg_val};
    return s[k];
  }
  bool lime(int k) { return o().compass_neg_button[static_cast<std::size_t>(k)]->back_colour() == platform::Colour{0, 255, 0}; }

  // A level, still tag facing one way: every event alike.
  void make_split(std::int64_t n) {
    app->store.target_events = n;
    app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n));
    for (std::int64_t t = 0; t < n; ++t) {
      const std::int32_t acc[3] = {800, 300, -4000};
      for (int k = 0; k < 3; ++k) app->store.at(CH_ACC_X + k, t) = app->store.at(CH_ACC_COMPASS_X + k, t) = acc[k];
      app->store.at(CH_MAG_NORM_X + 0, t) = 1500;
      app->store.at(CH_MAG_NORM_X + 1, t) = -2500;
      app->store.at(CH_MAG_NORM_X + 2, t) = 3000;
    }
  }
  std::int32_t mid(int c) { return app->store.at(c, app->store.target_events / 2); }
  void run_load_step() {
    LoopStep* s = find_step(app->mainloop.post_load_pipeline, "orientation_scene_apply_button_actual");
    ASSERT_TRUE(s && s->run);
    if (!s->when || s->when(*app)) s->run(*app);
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
};

TEST_F(OrientationApp, ApplyWritesTheRowAndStaysAutomatic) {
  for (int k = 0; k < 5; ++k) EXPECT_EQ(lime(k), sign(k) > 0) << k;  // coloured from the start
  app->mainloop.control_caches.run_pass();
  o().orientation_scene_ORV_orient.set_selected_index(1);
  o().orientation_scene_ORV_flip1_cb.set_checked(true);
  o().orientation_scene_ORV_flip3_cb.set_checked(true);
  o().orientation_scene_apply_button.click();  // row 13: 0 2 1, pitch 0, roll 2, signs 1 -1 -1 -1 1
  EXPECT_TRUE(app->calibration.orv_orientation_auto);
  const HeadingState& h = app->heading;
  EXPECT_EQ(h.mag_heading_combo1_val, 0);
  EXPECT_EQ(h.mag_heading_combo2_val, 2);
  EXPECT_EQ(h.mag_heading_combo3_val, 1);
  EXPECT_EQ(h.mag_heading_pitch_combo_val, 0);
  EXPECT_EQ(h.mag_heading_roll_combo_val, 2);
  EXPECT_EQ(o().mag_heading_combo2.selected_item(), "Mag Z");
  EXPECT_EQ(o().mag_heading_roll_combo.selected_item(), "Acc Z");
  const int want[5] = {1, -1, -1, -1, 1};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(sign(k), want[k]) << k;
    EXPECT_EQ(lime(k), want[k] > 0) << k;
  }
  EXPECT_TRUE(h.mag_compass_final_roll_invert_cb.checked());
  EXPECT_TRUE(h.mag_compass_final_roll_invert_cb_val);
  EXPECT_FALSE(h.mag_compass_final_pitch_invert_cb.checked());
  // The lists were set together with their settings: the main loop's rows see no change.
  EXPECT_EQ(app->mainloop.control_caches.run_pass(), 0);
}

TEST_F(OrientationApp, SignButtonTwiceRestoresTheSignButLeavesAutomaticOff) {
  o().orientation_scene_apply_button.click();
  const int before = sign(3);
  o().compass_neg_button[3]->click();
  EXPECT_EQ(sign(3), -before);
  EXPECT_EQ(lime(3), -before > 0);
  EXPECT_FALSE(app->calibration.orv_orientation_auto);
  o().compass_neg_button[3]->click();
  EXPECT_EQ(sign(3), before);
  EXPECT_FALSE(app->calibration.orv_orientation_auto);
}

TEST_F(OrientationApp, SignButtonRecomputesTheHeading) {
  make_split(200);
  o().orientation_scene_apply_button.click();
  const std::int32_t heading = mid(CH_HEADING);
  o().compass_neg_button[1]->click();
  EXPECT_NE(mid(CH_HEADING), heading);
}

// On a level tag the heading is atan2(m2, m1) (plus a half turn), so the sign of the second
// compass axis mirrors it about the first: h becomes 360 - h.
TEST_F(OrientationApp, SecondAxisSignMirrorsALevelHeadingAboutTheFirstAxis) {
  make_split(200);
  for (std::int64_t t = 0; t < 200; ++t) {
    const std::int32_t level[3] = {0, 0, -4096};
    for (int k = 0; k < 3; ++k) app->store.at(CH_ACC_X + k, t) = app->store.at(CH_ACC_COMPASS_X + k, t) = level[k];
  }
  o().orientation_scene_apply_button.click();
  const double before = mid(CH_HEADING) / 4096.0;
  ASSERT_GT(std::abs(std::remainder(before, 180.0)), 10.0) << "a heading off the mirror axis";
  o().compass_neg_button[1]->click();
  const double after = mid(CH_HEADING) / 4096.0;
  EXPECT_NEAR(std::remainder(after - (360.0 - before), 360.0), 0.0, 2.0 / 4096) << before << " became " << after;
  o().compass_neg_button[1]->click();
  EXPECT_NEAR(mid(CH_HEADING) / 4096.0, before, 2.0 / 4096) << "the second press restores it";
}

TEST_F(OrientationApp, ThirdAxisSignButtonGoesAutoPlusMinusAndRecomputesTheHeading) {
  make_split(200);
  o().orientation_scene_apply_button.click();
  platform::Button& b = o().compass_6_neg_button;
  EXPECT_EQ(app->analysis.compass_6_neg_val, 0);
  EXPECT_EQ(b.text(), "Auto");
  // The level tag reads -4000 on Z, the third axis: Automatic counts it as upright.
  const std::int32_t upright_roll = mid(CH_ROLL);
  b.click();
  EXPECT_EQ(app->analysis.compass_6_neg_val, 1);
  EXPECT_EQ(b.text(), "+1");
  EXPECT_EQ(b.back_colour(), (platform::Colour{0, 255, 0}));
  EXPECT_EQ(mid(CH_ROLL), upright_roll);
  b.click();
  EXPECT_EQ(app->analysis.compass_6_neg_val, -1);
  EXPECT_EQ(b.text(), "-1");
  EXPECT_EQ(b.back_colour(), (platform::Colour{255, 0, 0}));
  EXPECT_NE(mid(CH_ROLL), upright_roll);  // the same readings now count as inverted
  EXPECT_TRUE(app->calibration.orv_orientation_auto);  // a mounting choice, untouched
  b.click();
  EXPECT_EQ(app->analysis.compass_6_neg_val, 0);
  EXPECT_EQ(b.text(), "Auto");
  EXPECT_EQ(mid(CH_ROLL), upright_roll);
}

// A load re-applied the page's choice after the heading was computed: the heading channels then
// belonged to other settings than the ones shown.
TEST_F(OrientationApp, LoadReappliesTheChoiceAndRecomputesTheHeadingWhenItChanges) {
  make_split(200);
  o().orientation_scene_ORV_orient.set_selected_index(2);
  o().orientation_scene_apply_button.click();
  const std::int32_t applied = mid(CH_HEADING);
  // Another choice from the scene leaves the automatic flag set; the next load goes back.
  app->analysis.compass_1_neg_val = -app->analysis.compass_1_neg_val;
  app->heading.mag_heading_combo1_val = 2;
  calculate_magnetic_heading(*app);
  ASSERT_NE(mid(CH_HEADING), applied);
  run_load_step();
  EXPECT_EQ(app->heading.mag_heading_combo1_val, 0);
  EXPECT_EQ(mid(CH_HEADING), applied);

  // Not automatic: the settings in force stay, and the lists show them.
  app->calibration.orv_orientation_auto = false;
  app->heading.mag_heading_pitch_combo_val = 2;
  run_load_step();
  EXPECT_EQ(app->heading.mag_heading_pitch_combo_val, 2);
  EXPECT_EQ(o().mag_heading_pitch_combo.selected_index(), 2);
}

TEST_F(OrientationApp, AListChoiceSetsTheSettingAndASettingWrittenElsewhereSurvives) {
  o().mag_heading_combo3.set_selected_index(0);
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(app->heading.mag_heading_combo3_val, 0);
  // Written by other code (a side file): the list that still shows the old value does not undo it.
  app->heading.mag_heading_roll_combo_val = 2;
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(app->heading.mag_heading_roll_combo_val, 2);
  // The writer's colouring of the sign buttons shows the choices in the lists as well.
  colour_compass_sign_buttons(*app);
  EXPECT_EQ(o().mag_heading_roll_combo.selected_item(), "Acc Z");
  app->mainloop.control_caches.run_pass();
  EXPECT_EQ(app->heading.mag_heading_roll_combo_val, 2);
}

TEST_F(OrientationApp, DeviceOrientationFromTheSceneAppliesTheRemappedRow) {
  app->vis3d.myVizCreated = 1;
  Visualisation& v = app->vis3d.myViz[0];
  v.device_orientation_selection = 2;
  v.device_24_orientation = 5;  // remap 15: row 14 of housing 2
  EXPECT_FALSE(device_orientation_from_scene(*app, 0));  // nothing matched yet
  set_orv_orientation_axes_from_list(*app, 0);
  app->calibration.orv_orientation_auto = true;
  ASSERT_TRUE(device_orientation_from_scene(*app, 0));
  EXPECT_EQ(app->console.lines().back(), "Orientation remap 5 = 14");
  EXPECT_EQ(device_orientation_settings(2, 14).compass, (std::array<int, 3>{1, 2, 0}));
  EXPECT_EQ(app->heading.mag_heading_combo1_val, 1);
  EXPECT_EQ(app->heading.mag_heading_roll_combo_val, 2);
  const int want[5] = {-1, 1, -1, 1, -1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(sign(k), want[k]) << k;
  EXPECT_TRUE(app->heading.mag_compass_final_pitch_invert_cb.checked());
  EXPECT_FALSE(app->heading.mag_compass_final_roll_invert_cb_val);
  EXPECT_EQ(app->calibration.device_24_orientation_value, 5);
  EXPECT_EQ(app->calibration.device_orientation_selection_value, 2);
  EXPECT_FALSE(device_orientation_from_scene(*app, 1));  // no such instance
}

TEST_F(OrientationApp, PitchAndRollSetButtonsTakeTheTypedOffsets) {
  make_split(200);
  calculate_magnetic_heading(*app);
  const std::int32_t pitch = mid(CH_PITCH);
  app->heading.compass_heading_pitch_offset_tb.set_text("10");
  o().CB1_pitch_offset_button.click();
  EXPECT_EQ(mid(CH_PITCH) - pitch, 5000);  // 10 degrees at 500 counts per degree
  app->heading.compass_heading_roll_offset_tb.set_text("-4");
  o().CB1_roll_offset_button.click();
  EXPECT_DOUBLE_EQ(app->heading.compass_heading_roll_offset, -4.0);
}

}  // namespace
}  // namespace trevant
