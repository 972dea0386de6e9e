// The scene's keypads and limits panels, the global buttons' clicks and wheel chords, the second
// and magnetometer-correction arc-balls, the calibration screens' mouse, device orientation and
// the releases on rotation-correction and rose-plot instances, on a headless application object.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "render/frame/calibration_screens.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/frame/strip_geometry.h"
#include "scene_input/scene_calibration_input.h"
#include "scene_input/scene_fixture.h"
#include "scene_input/scene_global_buttons.h"
#include "scene_input/scene_input.h"
#include "scene_input/scene_keypads.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_panels_input_test {
namespace {

// The scene's size in pixels, passed to frame_pixel_to_scene, strip_frame and
// rotation_sphere_radius so that the tests map pixels to scene coordinates with the same numbers
// throughout.
constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

// Every test here starts with the scene shown. The helpers below measure how many frames each
// mouse event asks for by reading the fake host's frame counter before and after the event.
class ScenePanelsInputTest : public test::SceneFixture {
 protected:
  // The base set-up runs first, then show_scene, so each test starts with the scene on screen and
  // the frame counter already running.
  void SetUp() override {
    SceneFixture::SetUp();
    show_scene();
  }
  // Returns a copy of the mouse with the given notch count. A negative count turns the wheel the
  // other way, as the device orientation test does with -40.
  static SceneMouse wheel(SceneMouse m, int steps) {
    m.wheel_steps = steps;
    return m;
  }
  // A left click; the frames it asked for.
  int click(const SceneMouse& m) {
    // The frames are counted as the change in host.frames across the call, so a result of 1 means
    // the event asked for exactly one redraw.
    const int frames = host.frames;
    panel1_MouseDown(*app, m);
    return host.frames - frames;
  }
  // This is the wheel's counterpart of click. It returns the frames that one wheel event asked
  // for.
  int turn_wheel(const SceneMouse& m) {
    const int frames = host.frames;
    panel1_MouseWheel(*app, m);
    return host.frames - frames;
  }
  // An engaged instance of `type` with its centre at pixel (x, y).
  Visualisation& make(int type, int x = 300, int y = 250) {
    app->vis3d.scene.which_3d_main_menu_x = x;
    app->vis3d.scene.which_3d_main_menu_y = y;
    // Creation places the instance where the main menu was opened, so the two fields set just
    // above decide where its centre lands.
    CreationRequest rq;
    rq.type = type;
    EXPECT_TRUE(create_new_visualisation(*app, rq));
    for (int i = 0; i < 60; ++i) check_3d_transitions(*app);  // its growth ends: no frames of its own
    // The newest instance sits at index myVizCreated - 1. For example, after the first creation
    // this is myViz[0].
    return app->vis3d.myViz[static_cast<std::size_t>(app->vis3d.myVizCreated - 1)];
  }
  // Returns the index of the keypad key whose label equals the text, or -1 when no key carries
  // that label.
  static int key_of(std::string_view label) {
    const auto keys = keypad_keys();
    for (int k = 0; k < kKeypadKeys; ++k)
      if (keys[static_cast<std::size_t>(k)].label == label) return k;
    return -1;
  }

};

// ---- keypads and limits panels ----

TEST(Keypad, KeysTypeTheNumberWithOneSignInFrontAndOnePoint) {
  // Each case gives the labels pressed in order, the text expected afterwards and the expected
  // state of the sign flag.
  struct Case {
    std::vector<std::string_view> keys;
    std::string typed;
    bool negative;
  };
  // The sign lives both in the text and in the flag. In the cases below, Del after a lone minus
  // clears both, and Clr empties both whatever was typed before it.
  const Case cases[] = {
      {{"-", "1", ".", "5"}, "-1.5", true},
      {{"1", ".", "5", "-"}, "-1.5", true},   // the sign goes in front whenever it is typed
      {{"-", "-", "2"}, "2", false},          // a second minus takes the sign away
      {{"3", ".", ".", "2"}, "3.2", false},   // one point only
      {{"7", "8", "Del"}, "7", false},
      {{"-", "Del"}, "", false},
      {{"9", "-", "Clr"}, "", false},
      {{"Del"}, "", false},
      {{"-"}, "-", true},
  };
  // The key table is read once. Each label is then typed through its index, and a label that
  // matches no key types nothing.
  const auto keys = keypad_keys();
  for (const Case& c : cases) {
    // A fresh frame state for each case, so no typed text or sign is carried over from the case
    // before.
    SceneFrameState s;
    for (const std::string_view k : c.keys)
      for (int i = 0; i < kKeypadKeys; ++i)
        if (keys[static_cast<std::size_t>(i)].label == k) type_keypad_key(s, i);
    EXPECT_EQ(s.which_3d_input_string, c.typed) << c.typed;
    EXPECT_EQ(s.which_input_3d_string_neg, c.negative) << c.typed;
  }
}

TEST(Keypad, ATypedValueIsReadInTheCLocaleRefusedWhenNotFiniteAndHeldToItsFieldsRange) {
  // Exactly one of field and count is set in each case, and that one picks the member read back
  // after the store: a double field or an integer bin count.
  struct Case {
    ScenePanel panel;
    int box;
    std::string_view typed;
    bool stored;
    double want;  // the field's value afterwards
    double Visualisation::*field;
    std::int32_t Visualisation::*count;
  };
  // Worked examples: "500" in box 5 is held to 300 bins, "0" and "-40" are raised to 1, and "12.7"
  // drops its fraction to 12. Every refused entry leaves the starting 50 or 7 as it was.
  const Case cases[] = {
      {ScenePanel::Hist1d2d, 5, "500", true, 300, nullptr, &Visualisation::bins_y},
      {ScenePanel::Hist1d2d, 6, "0", true, 1, nullptr, &Visualisation::bins_x},
      {ScenePanel::Hist1d2d, 6, "-40", true, 1, nullptr, &Visualisation::bins_x},
      {ScenePanel::Hist1d2d, 6, "12.7", true, 12, nullptr, &Visualisation::bins_x},
      {ScenePanel::Hist1d2d, 6, "1e999", false, 50, nullptr, &Visualisation::bins_x},
      {ScenePanel::Hist1d2d, 5, "nan", false, 50, nullptr, &Visualisation::bins_y},
      {ScenePanel::DrStart, 2, "inf", false, 7, &Visualisation::dr_start_lat, nullptr},
      {ScenePanel::DrStart, 2, "1,5", false, 7, &Visualisation::dr_start_lat, nullptr},  // no decimal comma
      {ScenePanel::DrStart, 2, "", false, 7, &Visualisation::dr_start_lat, nullptr},
      {ScenePanel::DrStart, 2, "-", false, 7, &Visualisation::dr_start_lat, nullptr},
      {ScenePanel::DrStart, 2, "-51.25", true, -51.25, &Visualisation::dr_start_lat, nullptr},
      {ScenePanel::DrStart, 3, "2e3", true, 2000, &Visualisation::dr_start_alt, nullptr},
      {ScenePanel::DrStart, 4, "1", false, 7, &Visualisation::dr_start_lat, nullptr},  // no fourth box
      {ScenePanel::Hist1d2d, 7, "0.25", true, 0.25, &Visualisation::bin_width_x, nullptr},
  };
  for (const Case& c : cases) {
    // A new instance with known values, so that a refused store shows up as an unchanged 50 or 7.
    Visualisation v;
    v.bins_x = v.bins_y = 50;
    v.dr_start_lat = v.dr_start_alt = 7;
    EXPECT_EQ(store_panel_value(v, c.panel, c.box, c.typed), c.stored) << c.typed;
    // The count is read when it is given, and otherwise the double field is read.
    const double got = c.count != nullptr ? v.*c.count : v.*c.field;
    EXPECT_EQ(got, c.want) << c.typed;
  }
}

TEST(Keypad, EachValueBoxOfEachPanelStoresIntoTheValueItShows) {
  // The panel's rows show the fields: a value stored through box b shows in box b.
  for (const bool individual : {false, true}) {
    for (const ScenePanel kind : {ScenePanel::Limits2d3d, ScenePanel::Hist1d2d, ScenePanel::DrThreshold,
                                  ScenePanel::DrStart}) {
      Visualisation v;
      // The test goes through both states of dr_marked_events, because that flag is the one
      // setting that changes between the two passes while the panels are built.
      v.type = 2;
      v.dr_marked_events = individual;
      v.bins_x = v.bins_y = 10;
      int tried = 0;
      // The rows are read before any value is stored. Each stored value is then checked in the row
      // at the same position in a freshly built panel.
      const LimitsPanel before = limits_panel(kind, {0, 0}, v, {});
      for (const LimitsRow& r : before.rows) {
        for (const int box : {r.left_box, r.right_box}) {
          // A box number of 0 means that side of the row has no value box.
          if (box == 0) continue;
          // Each box stores its own number plus 100. For example, box 3 stores "103", so a value
          // that landed in another row's box would show up as a mismatch.
          ASSERT_TRUE(store_panel_value(v, kind, box, std::to_string(100 + box))) << box;
          const LimitsPanel after = limits_panel(kind, {0, 0}, v, {});
          // The row's position is found by pointer difference within before.rows, and the same
          // position is used in the rebuilt panel.
          const LimitsRow& shown = after.rows[static_cast<std::size_t>(&r - before.rows.data())];
          EXPECT_EQ(box == r.left_box ? shown.val1 : shown.val2, 100 + box) << static_cast<int>(kind) << " box " << box;
          ++tried;
        }
      }
      // Without this check, a panel with no boxes would pass without testing anything.
      EXPECT_GT(tried, 0);
    }
  }
}

TEST_F(ScenePanelsInputTest, ATypedMinusOnePointFiveLandsInTheChosenBoxAndEveryClickAsksOneFrame) {
  Visualisation& v = make(2);
  SceneFrameState& s = app->render.scene;
  // The panel is opened at (0.3, 1.0), the same position given to limits_panel below, so the box
  // centres worked out here match where the click lands.
  s.which_3d_view_2d3d_limits = true;
  s.which_3d_2d3d_limits_panel_x = 0.3;
  s.which_3d_2d3d_limits_panel_y = 1.0;
  const LimitsPanel panel = limits_panel(ScenePanel::Limits2d3d, {0.3, 1.0}, v, {});
  const LimitsRow& row5 = panel.rows[5];  // "Set range Ch2": boxes 3 and 4
  ASSERT_EQ(row5.left_box, 3);
  const RoundedBox box = limits_value_box(panel, row5, false);
  // The keypad opens on an empty line (its value line shows 0); left without a key, it keeps
  // the box's value rather than storing that 0.
  const double kept = v.limits_2d3d[10];
  // A zero here would make keeping the old value and storing the keypad's 0 look the same, so the
  // test needs a non-zero value.
  ASSERT_NE(kept, 0.0);
  EXPECT_EQ(click(at({box.cx, box.cy}, kMouseLeft)), 1);
  ASSERT_TRUE(s.which_3d_set_2d3d_limits);
  // The empty line is compared through keypad_value_line against "0", because an empty entry is
  // drawn as 0.
  EXPECT_EQ(keypad_value_line(s.which_3d_input_string, s.which_input_3d_string_neg), keypad_value_line("0", false));
  // A click at (-3.0, -1.2) falls outside both the keys and the panel, so it closes the keypad.
  EXPECT_EQ(click(at({-3.0, -1.2}, kMouseLeft)), 1);
  EXPECT_FALSE(s.which_3d_set_2d3d_limits);
  EXPECT_EQ(v.limits_2d3d[10], kept);
  // Hovering over the box marks it ready as box 3, and the next click there opens the keypad for
  // that box.
  panel1_MouseMove(*app, at({box.cx, box.cy}));
  EXPECT_EQ(s.which_3d_view_2d3d_limits_box_ready, 3);
  EXPECT_EQ(click(at({box.cx, box.cy}, kMouseLeft)), 1);
  ASSERT_TRUE(s.which_3d_set_2d3d_limits);
  EXPECT_EQ(s.which_3d_view_2d3d_limits_box, 3);
  const ScenePt centre = keypad_centre(ScenePanel::Limits2d3d, {0.3, 1.0});
  for (const std::string_view k : {"-", "1", ".", "5"}) {
    const RoundedBox key = keypad_key_box(centre, key_of(k));
    EXPECT_EQ(click(at({key.cx, key.cy}, kMouseLeft)), 1) << k;
  }
  EXPECT_EQ(s.which_3d_input_string, "-1.5");
  EXPECT_EQ(click(at({-3.0, -1.2}, kMouseLeft)), 1);  // off the keys, in the bottom left
  // The value stored through box 3 appears at index 10 of limits_2d3d.
  EXPECT_EQ(v.limits_2d3d[10], -1.5);
  EXPECT_FALSE(s.which_3d_set_2d3d_limits);
  EXPECT_EQ(s.which_3d_view_2d3d_limits_box, 0);
  EXPECT_TRUE(s.which_3d_input_string.empty());
  EXPECT_TRUE(s.which_3d_view_2d3d_limits);  // the panel stays open
}

TEST_F(ScenePanelsInputTest, ATypedBinCountOfFiveHundredBecomesThreeHundred) {
  // Type 4 is the instance that the histogram limits panel edits. Its box 5 is the bins_y count
  // from the store table above.
  Visualisation& v = make(4);
  SceneFrameState& s = app->render.scene;
  s.which_3d_view_1d2d_hist_limits = true;
  const LimitsPanel panel = limits_panel(ScenePanel::Hist1d2d, {0, 0}, v, {});
  // The test clicks the row whose left box is 5. Only that row's click matters to the check that
  // follows.
  for (const LimitsRow& r : panel.rows) {
    if (r.left_box != 5) continue;
    const RoundedBox box = limits_value_box(panel, r, false);
    click(at({box.cx, box.cy}, kMouseLeft));
  }
  ASSERT_TRUE(s.which_3d_set_1d2d_hist_limits);
  const ScenePt centre = keypad_centre(ScenePanel::Hist1d2d, {0, 0});
  for (const std::string_view k : {"5", "0", "0"}) {
    const RoundedBox key = keypad_key_box(centre, key_of(k));
    click(at({key.cx, key.cy}, kMouseLeft));
  }
  click(at({-3.0, -1.2}, kMouseLeft));
  // The 500 typed on the keypad is held to 300, the same limit shown directly in the store table.
  EXPECT_EQ(v.bins_y, 300);

}

// ---- global buttons ----

TEST_F(ScenePanelsInputTest, TheWheelChordsOfTheGlobalButtonsStepTheirSettingsEachWithOneFrame) {
  SceneFrameState& s = app->render.scene;
  // The cursor is switched on before the cases, which include button 1's Ctrl chord on the cursor
  // size.
  s.show_3d_cursor = true;
  struct Case {
    int k;
    bool ctrl, shift, alt;
    float* value;
    float step;  // per notch
  };
  // The chords over button 4 are: plain for intensity, Ctrl, Shift and Alt for the three colours,
  // and Ctrl + Shift for the gradient. With two notches each value moves by twice its step, for
  // example 2 × 0.05 = 0.1 for a colour.
  const Case cases[] = {
      {4, false, false, false, &s.which_3d_bkgd_intensity, 0.1f},
      {4, true, false, false, &s.which_3d_bkgd_col1, 0.05f},
      {4, false, true, false, &s.which_3d_bkgd_col2, 0.05f},
      {4, false, false, true, &s.which_3d_bkgd_col3, 0.05f},
      {4, true, true, false, &s.which_3d_bkgd_grad, 0.1f},
      {1, true, false, false, &s.show_3d_cursor_size, 0.01f},
  };
  for (const Case& c : cases) {
    // Each case turns the wheel two notches with the mouse over the button named in the case.
    SceneMouse m = wheel(at(global_button(c.k)), 2);
    m.ctrl = c.ctrl;
    m.shift = c.shift;
    m.alt = c.alt;
    // All six settings are saved first, so the loop below can show that only the chosen setting
    // changed.
    float* const all[] = {&s.which_3d_bkgd_intensity, &s.which_3d_bkgd_col1, &s.which_3d_bkgd_col2,
                          &s.which_3d_bkgd_col3, &s.which_3d_bkgd_grad, &s.show_3d_cursor_size};
    float was[6];
    for (int i = 0; i < 6; ++i) was[i] = *all[i];
    EXPECT_EQ(turn_wheel(m), 1) << c.k;
    // The one setting moved by two notches, and only it.
    for (int i = 0; i < 6; ++i) {
      const float want = all[i] == c.value ? was[i] + 2 * c.step : was[i];
      EXPECT_NEAR(*all[i], want, 1e-6) << c.k << c.ctrl << c.shift << c.alt << " setting " << i;
    }
  }
  // The colours stay within 0 ... 1.
  SceneMouse red = wheel(at(global_button(4)), 100);
  red.ctrl = true;
  turn_wheel(red);
  EXPECT_EQ(s.which_3d_bkgd_col1, 1.0f);
  // Ctrl + Shift over button 4 is the gradient, not a new window.
  const int creates = host.creates;
  SceneMouse grad = wheel(at(global_button(4)), 1);
  grad.ctrl = grad.shift = true;
  turn_wheel(grad);
  EXPECT_EQ(host.creates, creates);

  struct Toggle {
    int k;
    bool ctrl;
    bool* flag;
  };
  // This is switched on before the toggles, one of which is button 10's strip subsampling.
  app->builders.which_3d_show_2d_trace = true;
  // A single notch flips each flag. The test only checks that the flag changed, not which state it
  // ended in.
  const Toggle toggles[] = {{5, false, &s.which_3d_colour_save_invert},
                            {7, false, &s.pie_full},
                            {7, true, &s.pie_marked_events_stats},
                            {10, false, &app->render.strip.which_3d_2d_graphs_subsample_enabled}};
  for (const Toggle& t : toggles) {
    SceneMouse m = wheel(at(global_button(t.k)), 1);
    m.ctrl = t.ctrl;
    const bool before = *t.flag;
    EXPECT_EQ(turn_wheel(m), 1) << t.k;
    EXPECT_NE(*t.flag, before) << t.k;
  }
}

TEST_F(ScenePanelsInputTest, TheBackgroundButtonStepsItsModesAndTheHexagonsFadeInOverSixEvents) {
  SceneFrameState& s = app->render.scene;
  // Five clicks give the modes 1, 2, 3, 0 and back to 1, so four modes wrap round. The first-fade
  // flag is set only while the mode is 1.
  const int want[] = {1, 2, 3, 0, 1};
  for (const int mode : want) {
    EXPECT_EQ(click(at(global_button(4), kMouseLeft)), 1);
    EXPECT_EQ(s.which_3d_bkgd_enabled, mode);
    EXPECT_EQ(s.which_3d_bkgd_enabled_first, mode == 1);
  }
  // The click that chose the hexagons counted as the first step of the fade.
  EXPECT_TRUE(s.which_3d_bkgd_enabled_first);
  // The fade counter starts at 1 because the choosing click counted. Four moves bring it to 5, and
  // one more event, the sixth in all, ends the fade.
  EXPECT_EQ(s.which_3d_bkgd_intensity_first_val, 1.0f);
  for (int i = 0; i < 4; ++i) panel1_MouseMove(*app, at({0, 0}));
  EXPECT_EQ(s.which_3d_bkgd_intensity_first_val, 5.0f);
  panel1_MouseMove(*app, at({0, 0}));
  EXPECT_FALSE(s.which_3d_bkgd_enabled_first);
}

TEST_F(ScenePanelsInputTest, TheCalibrationSphereAndStripButtonsDoWhatTheirHelpLinesSay) {
  SceneFrameState& s = app->render.scene;
  // Button 6 switches the bookmark calibration screen on and off. The second click switches it off
  // again.
  click(at(global_button(6), kMouseLeft));
  EXPECT_TRUE(s.which_3d_mag_corr_bm_selection);
  EXPECT_EQ(open_calibration_screen(*app), CalibrationScreen::Bookmarks);
  click(at(global_button(6), kMouseLeft));
  EXPECT_FALSE(s.which_3d_mag_corr_bm_selection);

  // Button 8 makes a type 3 sphere on channel 0 and button 9 makes one on channel 11. Each click
  // adds exactly one instance.
  click(at(global_button(8), kMouseLeft));
  ASSERT_EQ(app->vis3d.myVizCreated, 1);
  const Visualisation& acc = app->vis3d.myViz[0];
  click(at(global_button(9), kMouseLeft));
  ASSERT_EQ(app->vis3d.myVizCreated, 2);
  const Visualisation& mag = app->vis3d.myViz[1];
  EXPECT_EQ(acc.type, 3);
  EXPECT_EQ(mag.type, 3);
  EXPECT_EQ(acc.channel_x, 0);  // the static acceleration
  EXPECT_EQ(mag.channel_x, 11);  // the creation's magnetometer axes
  EXPECT_FALSE(app->vis3d.scene.which_3d_background_mag_sphere_ready);
  // The first sphere's centre lands within a pixel of the middle of the scene's width.
  EXPECT_NEAR(acc.screen_x, kW / 2, 1);

  app->builders.which_3d_show_2d_trace = true;
  const ScenePt strip_button = global_button(10);
  const bool minimised = app->render.strip._3d_2d_reduce_vertical_height_to_one_third;
  // A right click on the strip button switches the one-third height, and no menu opens.
  click(at(strip_button, kMouseRight));
  EXPECT_NE(app->render.strip._3d_2d_reduce_vertical_height_to_one_third, minimised);
  EXPECT_FALSE(app->vis3d.scene.which_3d_main_menu);  // the right click opened no menu
}

// ---- arc-balls ----

TEST(ArcballSets, TheCalibrationSetTurnsThePressPointOntoTheCurrentPoint) {
  // Only the magnetometer-correction set is listed, so ab_quat can serve as the untouched control.
  for (const ArcballSet set : {ArcballSet::MagCorrection}) {
    ArcballState ab;
    const vec press{0, 0, 1};
    const double a = 0.6;
    // The current point is a unit vector at x = 0.6 and z = sqrt(1 - 0.36) = 0.8, so the turn has
    // to carry (0, 0, 1) onto (0.6, 0, 0.8).
    const vec now{static_cast<float>(a), 0, static_cast<float>(std::sqrt(1 - a * a))};
    begin_drag(ab, set, press);
    drag_set(ab, set, now);
    // A reference to the matrix, so the checks after the second drag read the updated matrix.
    const Matrix4f& m = ab.mag_corr_quat;
    // Column-major: the matrix times (0, 0, 1) is its third column.
    EXPECT_NEAR(m[8], a, 1e-5);
    EXPECT_NEAR(m[9], 0, 1e-5);
    EXPECT_NEAR(m[10], std::sqrt(1 - a * a), 1e-5);
    // A second drag starts from the first one's end: back to where it began.
    begin_drag(ab, set, now);
    drag_set(ab, set, press);
    // After the way back, the diagonal entries return to 1, which is the identity turn.
    EXPECT_NEAR(m[0], 1, 1e-5);
    EXPECT_NEAR(m[10], 1, 1e-5);
    EXPECT_EQ(ab.ab_quat, kIdentity4f);  // the first set never moved
  }
}

TEST_F(ScenePanelsInputTest, AReleaseOverARosePlotPutsItsTurnBackAndACtrlDragOfARotationCorrectionAppliesIt) {
  Visualisation& rose = make(7, 300, 250);
  // The rose plot's own turn and the scene's arc-ball are both knocked off identity, so the
  // release can be seen putting both back.
  rose.rotation_matrix[1] = 0.5f;
  app->vis3d.scene.arcball.ab_quat[1] = 0.5f;
  panel1_MouseUp(*app, at(frame_pixel_to_scene(300, 250, kW, kH), kMouseLeft));
  EXPECT_EQ(rose.rotation_matrix, kIdentity4f);
  EXPECT_EQ(app->vis3d.scene.arcball.ab_quat, kIdentity4f);

  Visualisation& corr = make(12, 800, 300);
  // The drag moves half the sphere's radius to the right of the centre, so it starts and ends
  // inside the sphere.
  const int dx = static_cast<int>(rotation_sphere_radius(corr, kH) / 2);
  for (const bool ctrl : {false, true}) {
    SceneMouse m = at(frame_pixel_to_scene(800, 300, kW, kH), kMouseLeft);
    m.ctrl = ctrl;
    panel1_MouseDown(*app, m);
    m.x += dx;
    panel1_MouseMove(*app, m);
    // The move must have turned the instance. Otherwise the release check below would pass for the
    // wrong reason.
    ASSERT_NE(corr.rotation_matrix, kIdentity4f);
    panel1_MouseUp(*app, m);
    // Applied to the data, the turn leaves the instance unturned; without Ctrl it stays.
    EXPECT_EQ(corr.rotation_matrix == kIdentity4f, ctrl);
    // The turn is reset so that the Ctrl pass starts from identity.
    corr.rotation_matrix = kIdentity4f;
  }
}

// ---- calibration screens ----

TEST_F(ScenePanelsInputTest, OnTheCalibrationScreensADragTurnsTheViewTheWheelZoomsAndTheButtonsLight) {
  SceneFrameState& s = app->render.scene;
  EllipsoidWork& w = app->calibration.ellipsoid;
  s.which_3d_mag_corr_bm_selection = true;
  // The view buttons are placed from the top edge of the strip frame, so the test places its
  // hovers and clicks from the same value.
  const double yt0 = strip_frame(kW, kH).yt0;
  const Rect b0 = calibration_view_button(yt0, 0, false);
  panel1_MouseMove(*app, at({0, (b0.y0 + b0.y1) / 2}));
  EXPECT_TRUE(s.which_3d_mag_corr_stage2_ready);

  // The press, the move and the release each ask for one frame, which makes three.
  const int frames = host.frames;
  panel1_MouseDown(*app, at({0, -0.5}, kMouseLeft));
  panel1_MouseMove(*app, at({0.4, -0.5}, kMouseLeft));
  panel1_MouseUp(*app, at({0.4, -0.5}, kMouseLeft));
  EXPECT_EQ(host.frames - frames, 3);
  EXPECT_NE(app->vis3d.scene.arcball.mag_corr_quat, kIdentity4f);
  EXPECT_FALSE(s.mouse_down_selected);

  // One wheel notch multiplies the zoom by 1.1.
  const double zoom = s.which_3d_mag_corr_bm_scale;
  EXPECT_EQ(turn_wheel(wheel(at({0.5, 0.5}), 1)), 1);
  EXPECT_NEAR(s.which_3d_mag_corr_bm_scale, zoom * 1.1, 1e-9);

  // The ellipsoid screen: Shift + click in the square sets both angles there.
  w.max_ellipse = true;
  panel1_MouseMove(*app, at({0.1, 0.1}));
  EXPECT_TRUE(s.which_3d_mag_corr_bm_selection_in_square);
  SceneMouse shift = at({0.2, -0.1}, kMouseLeft);
  shift.shift = true;
  panel1_MouseDown(*app, shift);
  // The angle comes from the click's scene position. Scene x 0.2 gives 90, as in the square table,
  // and y -0.1 gives half of -90, which is -45.
  EXPECT_EQ(w.xy_correct_slider_val, square_angle(frame_pixel_to_scene(shift.x, shift.y, kW, kH).x));
  EXPECT_NEAR(w.xy_correct_slider_val, 90, 1);
  EXPECT_NEAR(w.xz_correct_slider_val, -45, 1);
  EXPECT_EQ(s.max_ellipse_mousex, shift.x);
  panel1_MouseUp(*app, shift);
  // The bottom button makes the synthetic sphere.
  const Rect b1 = calibration_view_button(yt0, 1, false);
  panel1_MouseDown(*app, at({0, (b1.y0 + b1.y1) / 2}, kMouseLeft));
  EXPECT_TRUE(w.which_3d_mag_synth);
  EXPECT_EQ(open_calibration_screen(*app), CalibrationScreen::Synth);
}

TEST(CalibrationSquare, PositionsInTheSquareSpanTheWholeTurnAndOutsideAreHeldToIt) {
  // At 450 degrees per unit, 0.2 maps to 90. The turn is held at ±179, so 0.4 and 1.0 both give
  // 179, and 0.001 gives 0.45, which lands on 0.
  const struct {
    double v;
    int angle;
  } cases[] = {{0, 0}, {0.2, 90}, {-0.2, -90}, {0.4, 179}, {-0.4, -179}, {1.0, 179}, {0.001, 0}};
  for (const auto& c : cases) EXPECT_EQ(square_angle(c.v), c.angle) << c.v;
}

TEST_F(ScenePanelsInputTest, AClickWhileTheScanRunsEndsItAndTheSyntheticSphereMovesTheOffsets) {
  EllipsoidWork& w = app->calibration.ellipsoid;
  app->render.scene.which_3d_mag_corr_bm_selection = true;
  w.max_ellipse = true;
  // With both flags on the scan counts as running, and a right click anywhere ends it.
  w.ellipsoid_mag_variance = w.ellipsoid_mag_variance_calculating = true;
  panel1_MouseDown(*app, at({1.0, -1.0}, kMouseRight));
  EXPECT_FALSE(w.ellipsoid_mag_variance);
  w.ellipsoid_mag_variance_calculating = false;

  // The sphere is drawn round minus its centre, so the data's centre lies at minus the centre.
  w.which_3d_mag_synth = true;
  // Each offset moves by minus the centre times 4096. Worked: x gives 100 - 409.6 = -309.6, stored
  // as -310. z gives -50 + 1024 = 974, and y's zero centre leaves 0.
  w.which_3d_mag_synth_x = 0.1;
  w.which_3d_mag_synth_y = 0;
  w.which_3d_mag_synth_z = -0.25;
  app->analysis.magxoff = 100;
  app->analysis.magyoff = 0;
  app->analysis.magzoff = -50;
  const Rect b0 = calibration_view_button(strip_frame(kW, kH).yt0, 0, false);
  panel1_MouseDown(*app, at({0, (b0.y0 + b0.y1) / 2}, kMouseLeft));
  EXPECT_EQ(app->analysis.magxoff, -310);  // 100 - 409.6
  EXPECT_EQ(app->analysis.magyoff, 0);
  EXPECT_EQ(app->analysis.magzoff, 974);  // -50 + 1024
  EXPECT_FALSE(w.which_3d_mag_synth);
}

// ---- device orientation ----

TEST_F(ScenePanelsInputTest, TheWheelOnADeviceOrientationStepsThroughTheTwentyFourAndItsAxesMatchTheEntry) {
  // Type 13 is the device orientation instance. It starts at entry 0 of the 24.
  Visualisation& v = make(13, 300, 250);
  v.device_24_orientation = 0;
  const SceneMouse over = at(frame_pixel_to_scene(300, 250, kW, kH));
  for (const int want : {3, 2, 23, 23, 0}) {
    // The wheel adds its steps and holds the result in 0 to 23: 0 + 3 = 3, 3 - 1 = 2, 2 + 30 stops
    // at 23, 23 + 30 stays at 23, and 23 - 40 stops at 0.
    const int step = want == 23 ? 30 : (want == 0 ? -40 : (want == 3 ? 3 : -1));
    EXPECT_EQ(turn_wheel(wheel(over, step)), 1);
    EXPECT_EQ(v.device_24_orientation, want);
    // The axis codes came from the entry, so the check finds that entry.
    EXPECT_TRUE(v.all_orientation_device && v.all_orientation_device_heave && v.all_orientation_device_sway) << want;
  }
}

}  // namespace
}  // namespace trevant::scene_panels_input_test
