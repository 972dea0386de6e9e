// Rotation corrections: the kernels against the per-event form, the axis order, the offsets kept
// by a range rotation, and on a split: the marked-event and whole-file rotations, their conflicts
// and undo, and a reload reproducing what was applied on the page, count for count.
#include "calibration/rotation_corrections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/analysis_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "calibration/rotation_corrections_state.h"
#include "calibration/rotation_kernels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/overlay_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using Channels = std::array<std::vector<std::int32_t>, 12>;  // acc raw, acc, mag raw, mag

// Fills each of the twelve channels with n values drawn uniformly from -9000 to 9000. A given seed
// always yields the same channels, so a copy made before any kernel runs gives two identical
// inputs.
Channels random_channels(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::int32_t> v(-9000, 9000);
  Channels c;
  for (auto& ch : c)
    for (std::size_t i = 0; i < n; ++i) ch.push_back(v(rng));
  return c;
}

// Points the four groups of RotationChannels at the twelve vectors in the order acc raw, acc, mag
// raw, mag (indices 0-2, 3-5, 6-8, 9-11) and attaches the magnetometer offsets. The tests later
// read c itself to see what a kernel wrote.
RotationChannels spans(Channels& c, std::array<double, 3> offsets) {
  RotationChannels r;
  for (std::size_t k = 0; k < 3; ++k) {
    r.acc_raw[k] = c[k];
    r.acc[k] = c[3 + k];
    r.mag_raw[k] = c[6 + k];
    r.mag[k] = c[9 + k];
  }
  r.mag_offsets = offsets;
  return r;
}

// Runs the matrix kernels and their per-event forms on identical copies; any difference in a
// single count fails the test.
TEST(RotationKernels, RangeAndNumbersEqualThePerEventForm) {
  const std::size_t n = 4000;
  const std::array<double, 3> off = {123, -456, 789};
  {
    Channels a = random_channels(n, 1), b = a;
    const RotationAngles ang{17.5, -33.25, 301.1};
    // Builds the matrix once and applies it to events 100 to 2999. The bounds are inclusive, as
    // the range test below shows for 3 to 6.
    rotate_channels(spans(a, off), axis_rotation(ang), 100, 2999);
    rotate_channels_per_event(spans(b, off), ang, 100, 2999);
    EXPECT_EQ(a, b);
  }
  // Numbers with runs, gaps and values that name no stored rotation.
  std::vector<float> numbers(n, 0.0f);
  // Seeds the choice of fill values so the runs and gaps come out the same on every run.
  std::mt19937 rng(3);
  // Includes fractional, negative and NaN values alongside whole ones, so both forms must agree on
  // numbers that select nothing.
  const float odd[] = {0.0f, 1.0f, 2.0f, 3.0f, 1.5f, 4.0f, -1.0f, NAN};
  // At each multiple of 37, a run of 37 - (i % 5) events, clipped at n, takes one value from odd.
  // For i = 37 the run is 35 events long, leaving two events at 0 before the next run starts at
  // 74; for i = 0 the run is 37 and there is no gap.
  for (std::size_t i = 0; i < n; i += 37)
    std::fill_n(numbers.begin() + static_cast<long>(i), std::min<std::size_t>(37 - (i % 5), n - i), odd[rng() % 8]);
  const std::vector<float> angles = {10, 20, 30, -45, 0, 90, 0.5f, 359.5f, -0.25f};
  Channels a = random_channels(n, 2), b = a;
  // Both forms return a count; it must match, and must be above zero so the comparison is not
  // trivially equal.
  const auto ra = rotate_by_numbers(spans(a, off), numbers, angles);
  const auto rb = rotate_by_numbers_per_event(spans(b, off), numbers, angles);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ra, rb);
  EXPECT_GT(ra, 0);
}

TEST(RotationKernels, AxisOrderIsXThenYThenZAppliedRightToLeft) {
  // v' = Rx(x) Ry(y) Rz(z) v: (1, 0, 0) turned by z = 90 then x = 90 ends on +Z.
  struct Case {
    RotationAngles a;
    std::array<std::int32_t, 3> in, out;
  } cases[] = {
      {{90, 0, 90}, {4096, 0, 0}, {0, 0, 4096}},
      {{0, 0, 90}, {4096, 0, 0}, {0, 4096, 0}},
      {{0, 90, 0}, {0, 0, 4096}, {4096, 0, 0}},
      {{90, 0, 0}, {0, 4096, 0}, {0, 0, 4096}},
      {{0, 0, 0}, {-17, 4095, 3}, {-17, 4095, 3}},
  };
  // Each case is a single event in the acceleration raw channels only, and the range 0 to 0 covers
  // exactly that event.
  for (const auto& c : cases) {
    Channels ch;
    for (std::size_t k = 0; k < 3; ++k) ch[k] = {c.in[k]};
    RotationChannels r;
    for (std::size_t k = 0; k < 3; ++k) r.acc_raw[k] = ch[k];
    rotate_channels(r, axis_rotation(c.a), 0, 0);
    // The tolerance of one count allows for rounding sines and cosines into integers. Worked
    // example: (4096, 0, 0) turned by z = 90 gives (0, 4096, 0), then x = 90 gives (0, 0, 4096).
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(ch[k][0], c.out[k], 1) << c.a.x << " " << c.a.y << " " << c.a.z;
  }
}

// A range rotation used to write the magnetometer without its offsets and set the offsets to 0,
// which left every event outside the range off-centre.
TEST(RotationKernels, RangeRotationKeepsTheOffsets) {
  const std::size_t n = 10;
  Channels c = random_channels(n, 5);
  const Channels before = c;
  const std::array<double, 3> off = {1000, -2000, 500};
  // Turns events 3 to 6 by 180 degrees about Z with non-zero offsets, so a rotation about the
  // origin instead of the offsets would show here.
  rotate_channels(spans(c, off), axis_rotation({0, 0, 180}), 3, 6);
  for (std::size_t i = 0; i < n; ++i) {
    const bool in = i >= 3 && i <= 6;
    // 180 degrees about Z: x - ox and y - oy change sign about the offsets, z stays.
    EXPECT_NEAR(c[6][i], in ? 2 * off[0] - before[6][i] : before[6][i], 1) << i;
    EXPECT_NEAR(c[7][i], in ? 2 * off[1] - before[7][i] : before[7][i], 1) << i;
    EXPECT_EQ(c[8][i], before[8][i]) << i;
    // Inside the range, each working channel equals its rotated raw channel; outside the range,
    // all channels keep their inputs.
    EXPECT_EQ(c[9][i], in ? c[6][i] : before[9][i]);  // the working magnetometer takes the rotated values
    EXPECT_EQ(c[3][i], in ? c[0][i] : before[3][i]);
  }
}

TEST(RotationKernels, ArcBallMatrixTurnsTheWorkingAccelerationOnly) {
  // Event 0 is (4096, 0, 0) and event 1 is (0, 2048, 0). The working channels start at 9 so that a
  // missed write shows up.
  std::vector<std::int32_t> raw[3] = {{4096, 0}, {0, 2048}, {0, 0}}, acc[3] = {{9, 9}, {9, 9}, {9, 9}};
  // Column-major: 90 degrees about Z, x' = -y, y' = x.
  const std::array<float, 16> m = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Using x' = -y and y' = x, event 0 becomes (0, 4096) and event 1 becomes (-2048, 0), written
  // into acc only.
  rotate_acc_by_matrix({raw[0], raw[1], raw[2]}, {acc[0], acc[1], acc[2]}, m);
  EXPECT_EQ(acc[0], (std::vector<std::int32_t>{0, -2048}));
  EXPECT_EQ(acc[1], (std::vector<std::int32_t>{4096, 0}));
  EXPECT_EQ(raw[0], (std::vector<std::int32_t>{4096, 0}));
}

TEST(RotationKernels, ListItems) {
  EXPECT_EQ(stored_rotation_item(3, "Dive", "12.5", "-3", "0"), "(3)   Dive - X = 12.5, Y = -3, Z = 0");
  // The read item lists R from the third argument, P from the second and Y from the first, each
  // with six decimals.
  EXPECT_EQ(read_rotation_item(1.5, -2.25, 30), " R = 30.000000, P = -2.250000, Y = 1.500000");
}

// --- On a split.

class RotationApp : public ::testing::Test {
 protected:
  // decoded is the split before any rotation; redecode and the "changed nothing" checks both
  // compare against it.
  void SetUp() override {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    make_split(kEvents);
    decoded = channels_now();
  }
  static constexpr std::int64_t kEvents = 600;
  void make_split(std::int64_t n) {
    DataStore& st = app->store;
    // Equal counts make the split cover the whole file, so event i of the split is total event i
    // in the sparse arrays.
    st.target_events = st.events_per_file = st.initial_events_per_file = st.total_events = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n));
    st.marked_events_global = SparseEventArray<std::int32_t>(static_cast<std::size_t>(n));
    st.global_rotation_matrix = SparseEventArray<float>(static_cast<std::size_t>(n));
    st.global_rotation_matrix_marked_event_value = SparseEventArray<std::int32_t>(static_cast<std::size_t>(n));
    app->mainloop.split_loaded_tb_value = 1;
    app->io.selecting_data_split_value = 1;
    // A fixed seed gives the same readings in every test. The raw and working copies start equal,
    // and each magnetometer axis k is shifted by 300 * k.
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> v(-5000, 5000);
    for (int k = 0; k < 3; ++k)
      for (std::int64_t i = 0; i < n; ++i) {
        st.at(CH_ACC_RAW_X + k, i) = st.at(CH_ACC_X + k, i) = v(rng);
        st.at(CH_MAG_RAW_X + k, i) = st.at(CH_MAG_X + k, i) = 300 * k + v(rng);
      }
    // Offsets in force for the rotations; the whole-split test expects them to survive unchanged.
    app->analysis.magxoff = 300;
    app->analysis.magyoff = -200;
    app->analysis.magzoff = 100;
  }
  // The rotated channels: acceleration raw and working, magnetometer raw and working.
  std::vector<std::int32_t> channels_now() {
    // Concatenates the twelve channels group by group and axis by axis. Event i of group g, axis k
    // sits at index (3g + k) * kEvents + i; for example, acc raw Y at event 60 is kEvents + 60.
    std::vector<std::int32_t> out;
    for (int c : {CH_ACC_RAW_X, CH_ACC_X, CH_MAG_RAW_X, CH_MAG_X})
      for (int k = 0; k < 3; ++k) {
        const auto ch = app->store.channel(c + k);
        out.insert(out.end(), ch.begin(), ch.end());
      }
    return out;
  }
  // The split as a new load decodes it.
  void redecode() {
    // Writes decoded back in the same order channels_now reads it, restoring what a fresh load
    // would give before the post-load steps run.
    std::size_t at = 0;
    for (int c : {CH_ACC_RAW_X, CH_ACC_X, CH_MAG_RAW_X, CH_MAG_X})
      for (int k = 0; k < 3; ++k)
        for (auto& x : app->store.channel(c + k)) x = decoded[at++];
  }
  // Fails the test if the named post-load step or its run action is missing. Otherwise it runs the
  // step only when the step has no guard or its guard passes, the same way a load would.
  void run_step(const char* name) {
    LoopStep* s = find_step(app->mainloop.post_load_pipeline, name);
    ASSERT_TRUE(s && s->run);
    if (!s->when || s->when(*app)) s->run(*app);
  }
  // Types the three angles and clicks store. Each stored rotation is added to the combo, which
  // then selects the newest entry, as the first test checks.
  void store(const char* x, const char* y, const char* z) {
    RotationCorrectionState& r = app->calibration.rotation;
    r.opengl_rotate_selected_adjust_rotx_tb.set_text(x);
    r.opengl_rotate_selected_adjust_roty_tb.set_text(y);
    r.opengl_rotate_selected_adjust_rotz_tb.set_text(z);
    r.rotation_correction_store_orientation19_button.click();
  }
  // Sets the marked-event value v on events from up to, but not including, to.
  void marks(std::int64_t from, std::int64_t to, std::int32_t v) {
    for (std::int64_t i = from; i < to; ++i) app->store.at(CH_MARKED_EVENTS, i) = v;
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::vector<std::int32_t> decoded;
};

TEST_F(RotationApp, StoredRotationsAreReplayedAtLoadAsTheyWereApplied) {
  RotationCorrectionState& r = app->calibration.rotation;
  store("12.5", "-40", "200.25");
  store("3", "0", "-90");
  EXPECT_EQ(r.rotation_correction_set_orientation19_combo.items()[0], "(1)   Example orien name - X = 12.5, Y = -40, Z = 200.25");
  // After two stores, the selection sits on the second rotation, so the first apply uses it.
  ASSERT_EQ(r.rotation_correction_set_orientation19_combo.selected_index(), 1);
  marks(100, 200, 4);
  marks(400, 450, 4);
  r.rotation_correction_apply_global_marked_events_tb.set_text("4");
  // Applies the selected rotation to every event marked 4, i.e. 100 to 199 and 400 to 449.
  r.rotation_correction_apply_global_marked_events_button.click();
  r.rotation_correction_set_orientation19_combo.set_selected_index(0);
  r.rotation_correction_apply_global_marked_events_tb.set_text("2");
  marks(500, 520, 2);
  r.rotation_correction_apply_global_marked_events_button.click();
  ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  EXPECT_TRUE(r.global_rotation_applied);
  // The per-event number is the 1-based position of the applied stored rotation: 2 for the second,
  // 1 for the first, 0 where nothing was applied.
  EXPECT_EQ(app->store.global_rotation_matrix[150], 2.0f);
  EXPECT_EQ(app->store.global_rotation_matrix[510], 1.0f);
  EXPECT_EQ(app->store.global_rotation_matrix[300], 0.0f);
  EXPECT_EQ(app->store.global_rotation_matrix_marked_event_value[420], 4);
  const auto on_page = channels_now();
  EXPECT_NE(on_page, decoded);
  redecode();
  // Replaying the stored numbers on the freshly decoded split must reproduce the page's result
  // exactly.
  run_step("rotate_by_stored_rotations");
  EXPECT_EQ(channels_now(), on_page);
}

TEST_F(RotationApp, ConflictsChangeNothing) {
  RotationCorrectionState& r = app->calibration.rotation;
  store("10", "0", "0");
  marks(10, 20, 1);
  r.rotation_correction_apply_global_marked_events_button.click();
  const auto once = channels_now();
  // Snapshot of the per-event numbers, used to show that the refused clicks leave them untouched.
  const std::vector<float> numbers = app->store.global_rotation_matrix.values();
  // The same value again, and the whole file over events already rotated.
  r.rotation_correction_apply_global_marked_events_button.click();
  // Both the repeat on the same marked value and the whole-file rotation meet events that already
  // carry a rotation; each shows the same message and rotates nothing.
  r.apply_rotation_to_whole_dataset_button.click();
  const std::string conflict =
      "At least one conflict of rotation at (total) event number 19 - rotation already set for this event. No "
      "rotations applied at this time";
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{conflict, conflict}));
  EXPECT_EQ(channels_now(), once);
  EXPECT_EQ(numbers, app->store.global_rotation_matrix.values());
}

TEST_F(RotationApp, RefusedInputs) {
  RotationCorrectionState& r = app->calibration.rotation;
  struct Case {
    const char* value;
    bool stored;
    const char* message;
  } cases[] = {
      {"0", true, "Marked Event value must be a whole number from 1-9 only"},
      {"10", true, "Marked Event value must be a whole number from 1-9 only"},
      {"2.5", true, "Marked Event value must be a whole number from 1-9 only"},
      {"x", true, "Marked Event value must be a whole number from 1-9 only"},
      {"3", false, "No rotation matrices selected. Please create one first"},
  };
  for (const auto& c : cases) {
    // Resetting the counter and clearing the combo gives each case the same starting point; the
    // last case stores nothing at all.
    app->calibration.rotation.global_rotation_correction_counter = 0;
    r.rotation_correction_set_orientation19_combo.clear_items();
    if (c.stored) store("1", "2", "3");
    // Both apply buttons run the same value check, so every case is tried on each of them.
    for (platform::Button* b : {&r.rotation_correction_apply_global_marked_events_button, &r.apply_rotation_to_whole_dataset_button}) {
      dialogs.clear();
      r.rotation_correction_apply_global_marked_events_tb.set_text(c.value);
      b->click();
      EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{c.message})) << c.value;
    }
  }
  // After every refusal, the channels still match the decoded split and no rotation counts as
  // applied.
  EXPECT_EQ(channels_now(), decoded);
  EXPECT_FALSE(r.global_rotation_applied);
}

TEST_F(RotationApp, WholeFileRotationAndUndo) {
  RotationCorrectionState& r = app->calibration.rotation;
  store("0", "90", "0");
  store("45", "0", "0");
  r.rotation_correction_set_orientation19_combo.set_selected_index(0);
  r.rotation_correction_apply_global_marked_events_tb.set_text("7");
  // Whole-file rotation with the first stored rotation and marked value 7: every event gets number
  // 1.
  r.apply_rotation_to_whole_dataset_button.click();
  ASSERT_TRUE(dialogs.messages().empty());
  for (float v : app->store.global_rotation_matrix.values()) ASSERT_EQ(v, 1.0f);
  EXPECT_EQ(app->store.global_rotation_matrix_marked_event_value[0], 7);
  const auto on_page = channels_now();
  redecode();
  run_step("rotate_by_stored_rotations");
  EXPECT_EQ(channels_now(), on_page);
  // Undo of a rotation that no event has leaves the numbers; undo of the one in force clears them.
  r.rotation_correction_set_orientation19_combo.set_selected_index(1);
  // Undoing the second rotation, which no event uses, keeps the numbers and the applied flag but
  // still asks for a new load.
  r.rotation_correction_undo_selected_button.click();
  EXPECT_TRUE(r.global_rotation_applied);
  EXPECT_EQ(app->store.global_rotation_matrix[5], 1.0f);
  EXPECT_TRUE(app->mainloop.load_new_data);
  r.rotation_correction_set_orientation19_combo.set_selected_index(0);
  r.rotation_correction_undo_selected_button.click();
  EXPECT_FALSE(r.global_rotation_applied);
  EXPECT_EQ(app->store.global_rotation_matrix[5], 0.0f);
}

TEST_F(RotationApp, WholeSplitRotationIsReappliedAtLoadAndKeepsTheOffsets) {
  RotationCorrectionState& r = app->calibration.rotation;
  CalibrationState& c = app->calibration;
  r.opengl_rotate_selected_adjust_rotx_tb.set_text("30.1");
  // An unreadable box counts as 0 for Y, and its text is rewritten to "0".
  r.opengl_rotate_selected_adjust_roty_tb.set_text("not a number");
  r.opengl_rotate_selected_adjust_rotz_tb.set_text("-12");
  c.geomag_offset_x_tb.set_text("300");
  r.opengl_rotate_selected_apply_whole.click();
  EXPECT_TRUE(c.rotate_correct_whole);
  EXPECT_EQ(c.rotate_correct_x_val, 30.1);
  EXPECT_EQ(c.rotate_correct_y_val, 0.0);  // an unreadable box counts 0
  EXPECT_EQ(c.rotate_correct_z_val, -12.0);
  // The boxes and the track bar show the rotation in force (they read 0 while it was in force).
  EXPECT_EQ(r.opengl_rotate_selected_adjust_rotx_tb.text(), "30.1");
  EXPECT_EQ(r.opengl_rotate_selected_adjust_roty_tb.text(), "0");
  EXPECT_EQ(r.opengl_rotate_selected_adjust_rotz_tb.text(), "-12");
  // The track bar holds tenths of a degree, so 30.1 becomes 301.
  EXPECT_EQ(r.opengl_rotate_selected_adjust_rotx.value(), 301);
  app->mainloop.control_caches.run_pass();  // the track bar's reaction does not round the box
  EXPECT_EQ(r.opengl_rotate_selected_adjust_rotx_tb.text(), "30.1");
  // The stop box shows the last event of the split, 599.
  EXPECT_EQ(r.opengl_rotate_selected_adjust_stop.text(), std::to_string(kEvents - 1));
  // The offsets stay in force and in their boxes; the side file's copies hold them.
  EXPECT_EQ(app->analysis.magxoff, 300);
  EXPECT_EQ(c.geomag_offset_x_tb.text(), "300");
  // magyoff_pres holds the offset in force, -200.
  EXPECT_EQ(c.magyoff_pres, -200);
  const auto on_page = channels_now();
  redecode();
  // Reloading through this step must give the same channels as the click on the page.
  run_step("rotate_correct_whole");
  EXPECT_EQ(channels_now(), on_page);
}

TEST_F(RotationApp, RangeRotationReadsItsBoxesSafely) {
  RotationCorrectionState& r = app->calibration.rotation;
  app->mainloop.Left_extreme_value = 0;
  app->overlay.values_slider_value = 250;
  // The start takes the smaller slider value, 50, and the stop the larger, 250.
  app->overlay.values2_slider_value = 50;
  r.opengl_rotate_selected_adjust_start_stop_set.click();
  EXPECT_EQ(r.opengl_rotate_selected_adjust_start.text(), "50");
  EXPECT_EQ(r.opengl_rotate_selected_adjust_stop.text(), "250");
  r.opengl_rotate_selected_adjust_stop.set_text("99999999");  // past the split: held to its end
  r.opengl_rotate_selected_adjust_rotz_tb.set_text("90");
  r.opengl_rotate_selected_apply.click();
  EXPECT_EQ(r.opengl_rotate_selected_adjust_stop.text(), std::to_string(kEvents - 1));
  const auto now = channels_now();
  EXPECT_EQ(app->store.at(CH_ACC_RAW_X, 10), decoded[10]);  // before the range
  // Event 60 lies inside 50 to 599. Turning 90 degrees about Z gives x' = -y, and acc raw Y at
  // event 60 is at decoded index kEvents + 60.
  EXPECT_NEAR(app->store.at(CH_ACC_RAW_X, 60), -decoded[static_cast<std::size_t>(kEvents + 60)], 1);
  EXPECT_NE(now, decoded);
  // A range rotation does not set the whole-split flag, so the reload step for whole-split
  // rotation does not replay it.
  EXPECT_FALSE(app->calibration.rotate_correct_whole);
}

TEST_F(RotationApp, ArcBallRotationResetsTheInstance) {
  VisModelState& vm = app->vis3d;
  vm.myVizCreated = 1;
  vm.which_3d_engaged = 1;
  vm.myViz[0].type = 2;
  // The same 90-degree Z matrix as in the kernel test, so working X becomes minus raw Y and
  // working Y becomes raw X.
  vm.myViz[0].rotation_matrix = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  vm.scene.arcball.ab_next = vm.myViz[0].rotation_matrix;
  int rebuilt = -1;
  // Records which instance the click asks to rebuild; -1 remains if none is rebuilt.
  vm.rebuild_instance = [&](App&, int k) { rebuilt = k; };
  app->calibration.rotation.do_quat_button.click();
  EXPECT_EQ(app->store.at(CH_ACC_X, 3), -app->store.at(CH_ACC_RAW_X + 1, 3));
  EXPECT_EQ(app->store.at(CH_ACC_X + 1, 3), app->store.at(CH_ACC_RAW_X, 3));
  EXPECT_EQ(vm.myViz[0].rotation_matrix, kIdentity4f);
  EXPECT_EQ(vm.scene.arcball.ab_next, kIdentity4f);
  EXPECT_EQ(rebuilt, 0);
}

TEST_F(RotationApp, RecallSetsTrackBarsAndBoxes) {
  RotationCorrectionState& r = app->calibration.rotation;
  store("12.3", "0", "45");
  r.opengl_rotate_selected_adjust_rotx_tb.set_text("0");
  r.rotation_correction_recall_orientation19_button.click();
  // Recall sets the track bars in tenths of a degree (12.3 to 123, 45 to 450) and overwrites the
  // "0" typed into the X box.
  EXPECT_EQ(r.opengl_rotate_selected_adjust_rotx.value(), 123);
  EXPECT_EQ(r.opengl_rotate_selected_adjust_rotz.value(), 450);
  EXPECT_EQ(r.opengl_rotate_selected_adjust_rotx_tb.text(), "12.3");
}

}  // namespace
}  // namespace trevant

namespace trevant {
namespace {

TEST(RotationArrays, KeptFromLoadToLoadOfTheSameFile) {
  DataStore st;
  ArrayRegistry registry;
  register_rotation_arrays(registry, st);
  platform::ScriptedDialogs dialogs;
  platform::Console console{false};
  LoadSizes s;
  // A 10-event split of a 50-event file. The rotation arrays are sized to the file's 50 events,
  // not the split's 10.
  s.target_events = 10;
  s.total_events = 50;
  ASSERT_TRUE(allocate_memory_to_arrays(registry, s, dialogs, console));
  ASSERT_EQ(st.global_rotation_matrix.size(), 50u);
  ASSERT_EQ(st.global_rotation_matrix_marked_event_value.size(), 50u);
  st.global_rotation_matrix[40] = 3;
  // The same total means the same file, so number 3 at event 40 is kept.
  ASSERT_TRUE(allocate_memory_to_arrays(registry, s, dialogs, console));  // the next split
  EXPECT_EQ(st.global_rotation_matrix[40], 3.0f);
  s.total_events = 60;  // another file
  // A different total counts as another file, so the arrays are reset to zero.
  ASSERT_TRUE(allocate_memory_to_arrays(registry, s, dialogs, console));
  EXPECT_EQ(st.global_rotation_matrix[40], 0.0f);
}

}  // namespace
}  // namespace trevant
