// The fly-wire rig on a headless application object: "Set", "Reset", the slider check, the side
// file's offsets and the smoothing run by every VeDBA recalculation.
#include "special/fly_wire_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "special/fly_wire_state.h"
#include "support/loop_app_test.h"

namespace trevant {
namespace {

// Fixture for the fly-wire tests: an application whose store holds 50 events of every channel,
// with the fly-wire flag set so the rig's operations act on it; expected values follow the
// constructor's 1000 c + 10 i pattern plus the applied offset.
class FlyWireOpsTest : public test::LoopAppTest {
 protected:
  // Small enough to hand-check every channel value.
  static constexpr std::int64_t kEvents = 50;
  FlyWireOpsTest() {
    DataStore& st = app->store;
    st.target_events = kEvents;
    st.events_per_file = kEvents;
    // Every channel gets kEvents zeroed slots, so channels the fixture does not fill, such as the
    // smoothed ones, start at 0.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * kEvents));
    // Marks the side file as loaded.
    app->io.fly_wire_loaded = true;
    // Copies: channel c of the six holds 1000 c + 10 i at event i; the working channels start equal.
    for (int c = 0; c < 6; ++c)
      for (std::int64_t i = 0; i < kEvents; ++i)
        st.channel(CH_FLY_COPY_X + c)[static_cast<std::size_t>(i)] = st.channel(CH_FLY1_ACC_X + c)[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(1000 * c + 10 * i);
  }
  // Reads through the const store so a lookup cannot change it.
  std::int32_t at(int c, std::int64_t i) const { return std::as_const(app->store).channel(c)[static_cast<std::size_t>(i)]; }
  // Fills the three offset boxes as a user would type them, in g.
  void type(const char* x, const char* y, const char* z) {
    FlyWireState& f = app->fly_wire;
    f.fly_accel_offset_x.set_text(x);
    f.fly_accel_offset_y.set_text(y);
    f.fly_accel_offset_z.set_text(z);
  }
  FlyWireState& fly() { return app->fly_wire; }
  CalibrationState& cal() { return app->calibration; }
};

// Offsets are in g and scaled by 4096 counts per g, truncated: 0.07 gives 286.72, so 286. The
// slider sits at 25 plus the offset in hundredths, so 0.07 gives 32 and -0.25 gives 0.
TEST_F(FlyWireOpsTest, SetAppliesTheBoxesToTheChosenSensorAndStoresThem) {
  fly().fly_accel_offset_select.set_selected_index(1);
  type("0.07", "0.3", "-0.25");
  fly().fly_accel_offset_set.click();
  EXPECT_EQ(fly().fly_accx_offset_slider.value(), 32);
  // 0.3 g lies outside the slider's range of plus or minus 0.25 g, so the slider goes to its
  // centre and nothing is added to the channel.
  EXPECT_EQ(fly().fly_accy_offset_slider.value(), 25);  // beyond 0.25 g: no offset
  EXPECT_EQ(fly().fly_accz_offset_slider.value(), 0);
  EXPECT_EQ(at(CH_FLY2_ACC_X, 3), 3000 + 30 + 286);  // + 286.72 truncated
  EXPECT_EQ(at(CH_FLY2_ACC_Y, 3), 4030);
  EXPECT_EQ(at(CH_FLY2_ACC_Z, 3), 5030 - 1024);
  EXPECT_EQ(at(CH_FLY1_ACC_X, 3), 30);  // the other sensor is untouched
  // The stored offsets are in counts and belong to the chosen sensor only.
  EXPECT_EQ((std::array{cal().tdo_fly2_accx, cal().tdo_fly2_accy, cal().tdo_fly2_accz}),
            (std::array<std::int32_t, 3>{286, 0, -1024}));
  EXPECT_EQ(cal().tdo_fly1_accx, 0);
  EXPECT_TRUE(app->mainloop.reset_graphics);
}

// Both sensors get 0.1 g, which is 409 counts; resetting with Fly1 chosen must leave Fly2's 409 in
// place.
TEST_F(FlyWireOpsTest, ResetActsOnTheChosenSensorOnly) {
  type("0.1", "0.1", "0.1");
  fly().fly_accel_offset_set.click();  // Fly1
  fly().fly_accel_offset_select.set_selected_index(1);
  fly().fly_accel_offset_set.click();  // Fly2
  fly().fly_accel_offset_select.set_selected_index(0);
  fly().fly_offsets_reset.click();
  EXPECT_EQ(fly().fly_accel_offset_x.text(), "0");
  EXPECT_EQ(at(CH_FLY1_ACC_X, 2), 20);
  EXPECT_EQ(at(CH_FLY2_ACC_X, 2), 3020 + 409);
  EXPECT_EQ(cal().tdo_fly1_accx, 0);
  EXPECT_EQ(cal().tdo_fly2_accx, 409);
}

// 0.02 g stores 81 counts (81.92 truncated). A slider at 30 means 0.05 g, 204 counts on the
// channel, while the stored 81 stays.
TEST_F(FlyWireOpsTest, ASliderMoveChangesTheChannelsButNotTheStoredOffsets) {
  type("0.02", "0", "0");
  fly().fly_accel_offset_set.click();
  ASSERT_EQ(cal().tdo_fly1_accx, 81);
  fly().fly_accx_offset_slider.set_value(30);
  // The slider is only acted on when the per-pass check runs, so the test runs that step by name.
  LoopStep* check = find_step(app->mainloop.per_pass_checks, "fly_wire_controls_checks");
  ASSERT_TRUE(check && check->run);
  check->run(*app);
  EXPECT_EQ(fly().fly_accel_offset_x.text(), "0.05");
  EXPECT_EQ(at(CH_FLY1_ACC_X, 1), 10 + 204);  // + 204.8 truncated
  EXPECT_EQ(cal().tdo_fly1_accx, 81);
}

// Both moves land before one check, so a single pass must apply both axes and then clear the moved
// flag.
TEST_F(FlyWireOpsTest, TwoSlidersMovedInOnePassBothApply) {
  fly().fly_accx_offset_slider.set_value(30);
  fly().fly_accz_offset_slider.set_value(20);
  find_step(app->mainloop.per_pass_checks, "fly_wire_controls_checks")->run(*app);
  EXPECT_EQ(fly().fly_accel_offset_x.text(), "0.05");
  EXPECT_EQ(fly().fly_accel_offset_z.text(), "-0.05");
  EXPECT_EQ(at(CH_FLY1_ACC_X, 1), 10 + 204);
  // Z's copy holds 2000 + 10 at event 1; 20 on the slider is -0.05 g.
  EXPECT_EQ(at(CH_FLY1_ACC_Z, 1), 1805);  // 2010 - 204.8 truncated
  EXPECT_FALSE(fly().offset_slider_moved);
}

// Each change must ask for exactly one kind of redraw: trace controls raise redraw_screen, 3-D
// controls raise the OpenGL flags. A second pass with no change must ask for nothing.
TEST_F(FlyWireOpsTest, EachDisplayControlAsksForItsRedrawOnce) {
  LoopStep* check = find_step(app->mainloop.per_pass_checks, "fly_wire_controls_checks");
  ASSERT_TRUE(check && check->run);
  MainLoopState& ml = app->mainloop;
  FlyWireState& f = fly();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool scene;  // the 3-D frame redraws, else the traces
  };
  const std::vector<Case> cases{
      {"raw trace box", [&f] { f.flywire_2_y_cb.set_checked(true); }, false},
      {"smoothed trace box", [&f] { f.flywire_1_z_sm_cb.set_checked(true); }, false},
      {"trace separation", [&f] { f.slider_separate_flywire.set_value(40); }, false},
      {"3-D sensor", [&f] { f.opengl_flywire_dataset.set_selected_index(1); }, true},
      {"3-D sphere", [&f] { f.opengl_flywire_show_sphere_cb.set_checked(true); }, true},
      {"3-D separation", [&f] { f.opengl_flywire_sep.set_value(40); }, true},
  };
  const auto clear = [&ml] {
    ml.redraw_screen = 0;
    ml.values_slider_movement_only = ml.opengl_state_change = false;
  };
  for (const Case& c : cases) {
    clear();
    c.change();
    check->run(*app);
    EXPECT_EQ(ml.redraw_screen > 0, !c.scene) << c.what;
    EXPECT_EQ(ml.opengl_state_change && ml.values_slider_movement_only, c.scene) << c.what;
    clear();
    check->run(*app);
    EXPECT_EQ(ml.redraw_screen, 0) << c.what;
    EXPECT_FALSE(ml.opengl_state_change) << c.what;
  }
}

// The hook receives the sensor index and three offsets in g; it must select that sensor, fill the
// boxes, move the sliders (-0.1 g puts Z at 15) and apply the counts.
TEST_F(FlyWireOpsTest, TheSideFilesOffsetsFillTheBoxesAndApply) {
  ASSERT_TRUE(cal().hooks.fly_wire_offsets);
  cal().hooks.fly_wire_offsets(1, 0.1, 0, -0.1);
  EXPECT_EQ(fly().fly_accel_offset_select.selected_index(), 1);
  EXPECT_EQ(fly().fly_accel_offset_x.text(), "0.1");
  EXPECT_EQ(fly().fly_accz_offset_slider.value(), 15);
  EXPECT_EQ(at(CH_FLY2_ACC_X, 0), 3000 + 409);
  EXPECT_EQ(cal().tdo_fly2_accz, -409);
}

// A window of 2 averages events 9 and 10 at event 10: (90 + 100) / 2 = 95 above 1000 c. The first
// and last events have no full window and stay 0.
TEST_F(FlyWireOpsTest, EveryVedbaRecalculationSmoothsTheSixChannels) {
  app->analysis.vedba_slider.set_value(2);
  app->analysis.vedba_slider_val = 2;
  recalc_vedba(*app);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(at(CH_FLY1_ACC_SMOOTH_X + c, 0), 0);
    EXPECT_EQ(at(CH_FLY1_ACC_SMOOTH_X + c, 10), 1000 * c + 95) << c;  // mean of events 9 and 10
    EXPECT_EQ(at(CH_FLY1_ACC_SMOOTH_X + c, kEvents - 1), 0);
  }
}

}  // namespace
}  // namespace trevant
