// The specialised inputs and tools on a headless application object with its main loop: the
// motion-capture window, the Binatone load, the sampling frequency, the network box, the rugby
// channels and the merge page.
#include "special/special_ops.h"

#include <gtest/gtest.h>

#include <sstream>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "export/raw_writer.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "special/raw_merge.h"
#include "special/special_state.h"
#include "special/vicon.h"
#include "support/loop_app_test.h"
#include "support/temp_dir.h"
#include "app/display_state.h"

namespace trevant {
namespace {

class SpecialOpsTest : public test::LoopAppTest {
 protected:
  // A zeroed split of n events.
  void split(std::int64_t n) {
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
  }
};

// Five header lines, then one line per frame: frame number, sub-frame 0, then x = f, y = 2f and z
// = k for each marker k.
std::string vic_file(int frames) {
  std::ostringstream s;
  s << "a\nb\nc\nd\ne\n";
  for (int f = 0; f < frames; ++f) {
    s << f << ",0";
    for (int k = 0; k < kViconMarkers; ++k) s << "," << f << "," << 2 * f << "," << k;
    s << "\n";
  }
  return s.str();
}

TEST_F(SpecialOpsTest, MotionCaptureWindowZoomsAndLinks) {
  const auto p = dir.write("walk.vic", vic_file(1000));
  app->io.textBox2.set_text(p.string());
  // The vicon branch reads the path from textBox2, counts the frame lines into io.vics and copies
  // the path to the special page's box.
  app->io.branches.vicon(*app);
  EXPECT_EQ(app->io.vics, 1000);
  EXPECT_EQ(app->special.vic_filename_tb.text(), p.string());
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Found 1000 Vicon data lines"), lines.end());

  // io.vic is set by hand before load_vicon_data; the load then shows the window and sets the
  // right extreme to the last frame, 999 for 1000 frames.
  app->io.vic = true;
  load_vicon_data(*app);
  SpecialState& s = app->special;
  ASSERT_TRUE(windows.window(kViconWindow));
  EXPECT_EQ(windows.window(kViconWindow)->shown_width, s.vicon_image_width_tb_val);
  EXPECT_EQ(s.vicon_right_extreme_val, 999);

  // Zoom between two pixel lines, then centre near the left end: the width is kept.
  const int W = s.vicon_image_width_tb_val;
  // The fourth field holds the button and modifier bits, 1 left, 2 right, 8 Ctrl, 16 Shift and 32
  // Alt, which vicon_mouse_code turns into codes; each send is followed by vicon_controls_checks
  // to act on it.
  windows.send_mouse(kViconWindow, {1, W / 4, 10, 1 | 16, 0});  // Shift + left: 704
  vicon_controls_checks(*app);
  windows.send_mouse(kViconWindow, {1, W / 2, 10, 2 | 16, 0});  // Shift + right: 705
  vicon_controls_checks(*app);
  windows.send_mouse(kViconWindow, {1, 0, 10, 1 | 8 | 16 | 32, 0});  // 706
  vicon_controls_checks(*app);
  const std::int64_t width = s.vicon_right_extreme_val - s.vicon_left_extreme_val;
  // Zooming between a quarter and a half of the image width over 1000 frames leaves about 250
  // frames; rounding to pixel lines allows 2 either way.
  EXPECT_NEAR(static_cast<double>(width), 250.0, 2.0);
  // vicon_window counts the frames inclusively, one more than the difference of the extremes.
  EXPECT_EQ(s.vicon_window.value(), width + 1);
  windows.send_mouse(kViconWindow, {1, 1, 10, 1 | 32, 0});  // Alt + left: 707 at the left end
  vicon_controls_checks(*app);
  // The left extreme stops at 0 rather than going below, and the width found above is kept.
  EXPECT_EQ(s.vicon_left_extreme_val, 0);
  EXPECT_EQ(s.vicon_right_extreme_val - s.vicon_left_extreme_val, width);
  const int draws = windows.window(kViconWindow)->shows;

  // The reference points and their ratio.
  s.vicon_values_slider_value = 100;
  s.vicon_values2_slider_value = 200;
  s.vicon_vicon_start_set.click();
  s.vicon_vicon_stop_set.click();
  // The stop click takes the difference of the two slider values, 200 - 100.
  EXPECT_EQ(s.vicon_vicon_event_diff_tb.text(), "100");
  EXPECT_EQ(s.vicon_orv_sync_ratio.text(), "0") << "tag difference not yet above 3";
  s.vicon_orv_start_tb.set_text("1000");
  s.vicon_orv_stop_tb.set_text("1400");
  s.vicon_vicon_stop_set.click();
  // The tag difference is now 1400 - 1000 = 400, above 3, so the ratio is 400 / 100 = 4.
  EXPECT_EQ(s.vicon_orv_sync_ratio.text(), "4");

  // Linked with a frame difference of 0: drawn without reading outside the channels.
  split(50);
  s.vicon_orv_vicon_link_cb.set_checked(true);
  s.vicon_orv_trace_x_cb.set_checked(true);
  s.vicon_vicon_event_stop_tb.set_text("100");
  s.vicon_vicon_event_diff_tb.set_text("0");
  vicon_controls_checks(*app);
  EXPECT_GT(windows.window(kViconWindow)->shows, draws);

  // The window followed neither the trace windows' view, a white-line click nor a resync.
  const int before = windows.window(kViconWindow)->shows;
  for (auto& follow : app->display.view_followers) follow(*app);
  app->display.white_lines_clicked(*app);
  app->analysis.hooks.resync_view();
  EXPECT_EQ(windows.window(kViconWindow)->shows, before + 3);
}

TEST_F(SpecialOpsTest, OversizedMotionCaptureFileIsRefusedAndLeavesTheCount) {
  std::string text = "a\nb\nc\nd\ne\n";
  // Each frame line is two bytes, so reserving up front avoids repeated growth over
  // kViconMaxFrames + 1 appends.
  text.reserve(text.size() + 2 * (kViconMaxFrames + 2));
  for (std::int64_t f = 0; f < kViconMaxFrames + 1; ++f) text += "1\n";
  const auto p = dir.write("long.vic", text);
  // vics is zeroed first so the check below shows the refused file left it untouched.
  app->io.vics = 0;
  app->io.textBox2.set_text(p.string());
  app->io.branches.vicon(*app);
  EXPECT_EQ(app->io.vics, 0);
  ASSERT_FALSE(dialogs.messages().empty());
  // The refusal is shown as a dialog message containing the frame limit, 500000.
  EXPECT_NE(dialogs.messages().back().find("500000"), std::string::npos);
}

TEST_F(SpecialOpsTest, BinatoneFileLoadsIntoVedbaWithItsDates) {
  const auto p = dir.write("vedba.csv",
                           "03/04/2022 05:06:07.0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,\n"
                           "03/04/2022 05:06:08.0,0.5,\n");
  // The scripted file dialog answers with this path when the Binatone button asks for a file.
  dialogs.file_answers.push_back(p.string());
  app->special.binatone_file_button.click();
  ASSERT_TRUE(app->io.binatone);
  ASSERT_EQ(app->io.textBox4.text(), "58");
  load("1000000");
  // Values are scaled by 4096: 1 gives 4096, 29 gives 118784 and the second line's 0.5 gives 2048;
  // the first line's 29 values fill events 0 to 28, so event 29 is the second line.
  EXPECT_EQ(app->store.at(CH_VEDBA, 0), 4096);
  EXPECT_EQ(app->store.at(CH_VEDBA, 28), 29 * 4096);
  EXPECT_EQ(app->store.at(CH_VEDBA, 29), 2048);
  // The seconds 8 and year 2022 match the second line's timestamp.
  EXPECT_EQ(app->store.day_counter_info.at(30).second, 8);
  EXPECT_EQ(app->store.day_counter_info.at(30).year, 2022);
  // Only VeDBA is in the file: the acceleration trace is off and the activity scale reaches 2000.
  EXPECT_FALSE(app->controls.find_as<platform::CheckBox>("CB1")->checked());
  EXPECT_EQ(app->controls.find_as<platform::TrackBar>("slider_scale_activity")->maximum(), 2000);
}

TEST_F(SpecialOpsTest, SamplingFrequencyOkSetsTheRateAndHidesTheBox) {
  app->io.finger_set_frequency_groupbox.set_visible(true);
  app->special.enter_frequency_tb.set_text("oops");
  // An entry that does not parse still leaves the rate at 40 and closes the group box.
  app->special.accept_manual_frequency_button.click();
  EXPECT_EQ(app->io.freq_det_val.text(), "40");
  EXPECT_FALSE(app->io.finger_set_frequency_groupbox.visible());
}

TEST_F(SpecialOpsTest, NetworkBoxMakesAndReleasesTheNetwork) {
  SpecialState& s = app->special;
  s.opengl_brain_neurons.set_value(300);
  s.opengl_brain_cb.set_checked(true);
  // brain_controls_checks applies the checkbox: with it ticked, a network of the slider's 300
  // neurons is made and the links control is enabled.
  brain_controls_checks(*app);
  EXPECT_TRUE(s.brain);
  EXPECT_EQ(s.network.neurons, 300);
  EXPECT_TRUE(s.opengl_brain_links.enabled());
  EXPECT_EQ(s.opengl_brain_neurons_tb.text(), "300");

  s.opengl_brain_links_cb.set_checked(true);
  s.opengl_brain_cb.set_checked(false);
  // Unticking the box releases brain_data and also clears the links checkbox that was ticked just
  // before.
  brain_controls_checks(*app);
  EXPECT_FALSE(s.brain);
  EXPECT_TRUE(s.network.brain_data.empty());
  EXPECT_FALSE(s.opengl_brain_links_cb.checked());
  // "Set" while the arrays are released makes nothing.
  s.button19.click();
  EXPECT_FALSE(s.brain);
  EXPECT_TRUE(s.network.brain_data.empty());
}

TEST_F(SpecialOpsTest, RugbyTimingAndAccelerationOfTheChosenSet) {
  split(300);
  app->io.rugby_time_start = 36000;
  // At the 100 Hz this sets, event 250 is 2.5 s after the 36000 s start: 36002 s and 500 ms.
  set_rugby_gps_timing(*app);
  EXPECT_EQ(app->store.at(CH_TIME_OF_DAY, 250), 36002);
  EXPECT_EQ(app->store.at(CH_MILLISECOND, 250), 500);
  EXPECT_EQ(app->io.freq_det_val.text(), "100");
  EXPECT_EQ(app->analysis.activity_tb.text(), "3") << "a rugby recording sums its activity over 3 s";

  FixTable& t = app->gps.table;
  t.multi_gps_overall_max_gps_coords = 400;
  t.multi_gps_files_coords_count = {400, 400};
  // Two sets of 400 fixes with 7 values per fix, all 0.25; index 400 * 7 + 2 is set 1's first fix,
  // third value.
  t.gps_acc_gyro_store.assign(2 * 400 * 7, 0.25);
  t.gps_acc_gyro_store[400 * 7 + 2] = 0.75;  // set 1, fix 0, y
  app->special.rugby_set_combo_val = 1;
  rugby_gps_copy_acc_channel_data_accross(*app);
  // The chosen set's y of 0.75, scaled by 4096, gives 3072 at event 0.
  EXPECT_EQ(app->store.at(CH_ACC_Y, 0), 3072);
  // 0.25 x 4096 = 1024 at event 299: the table holds 400 fixes but only the split's 300 events are
  // filled.
  EXPECT_EQ(app->store.at(CH_ACC_RAW_X, 299), 1024) << "the copy stops at the split's end";
}

TEST_F(SpecialOpsTest, MergePageWarnsOfFlyWireAndWritesTheMergedFile) {
  split(40);
  for (std::int64_t i = 0; i < 40; ++i) app->store.at(CH_ACC_X, i) = static_cast<std::int32_t>(i);
  // b carries the fly flag, so merging it must show the fly-wire warning.
  for (const auto& [name, fly] : {std::pair{"a.raw", false}, std::pair{"b.raw", true}}) {
    OutputFile out(dir.file(name));
    write_raw_rv(out, app->store, {0, 40}, name, fly, {});
    ASSERT_TRUE(out.commit());
  }
  SpecialState& s = app->special;
  // Go stays disabled until both files are chosen.
  EXPECT_FALSE(s.merge_file_go.enabled());
  choose(dir.file("a.raw"), s.merge_file_a_button);
  EXPECT_EQ(s.file_a_events.text(), "40");
  EXPECT_FALSE(s.merge_file_go.enabled());
  choose(dir.file("b.raw"), s.merge_file_b_button);
  EXPECT_TRUE(s.merge_file_go.enabled());
  // The merged file is written into this directory as merged.raw.
  s.merge_file_set_working_directory_tb.set_text(dir.path().string());
  s.merge_file_go.click();
  EXPECT_TRUE(dialogs.was_shown(kRawMergeDropsFlyWire));
  std::string error;
  const auto d = read_raw_file(dir.file("merged.raw"), &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->events, 80);
  // Event 79 is b's event 39, and CH_ACC_X held the event number.
  EXPECT_EQ(d->block(CH_ACC_X)->at(79), 39);

  // A damaged file is refused when chosen, and the page keeps what it had.
  const auto bad = dir.write("bad.raw", "RS\x05");
  choose(bad, s.merge_file_b_button);
  EXPECT_EQ(s.file_b_events.text(), "40");
}

TEST_F(SpecialOpsTest, MergeMultiTakesEveryRawFileOfTheFolderButItsOwnOutput) {
  split(30);
  const auto folder = dir.path() / "runs";
  std::filesystem::create_directories(folder);
  for (const char* name : {"r1.raw", "r2.raw", "r3.raw"}) {
    OutputFile out(folder / name);
    write_raw_rs(out, app->store, {0, 30}, {});
    ASSERT_TRUE(out.commit());
  }
  SpecialState& s = app->special;
  s.merge_file_set_working_directory_tb.set_text(folder.string());
  // With merge_multi ticked, every .raw file in the folder is merged into the output named here,
  // all.raw.
  s.merge_output_tb.set_text("all");
  s.merge_multi.set_checked(true);
  EXPECT_TRUE(s.merge_file_go.enabled());
  s.merge_file_go.click();
  std::string error;
  auto d = read_raw_file(folder / "all.raw", &error);
  ASSERT_TRUE(d) << error;
  // Three RS inputs give an RS output of 3 x 30 = 90 events.
  EXPECT_EQ(d->header.magic, RawMagic::RS);
  EXPECT_EQ(d->events, 90);
  // Again: the earlier output is not an input, and replacing it asks first.
  dialogs.yes_no_answers.push_back(true);
  s.merge_file_go.click();
  d = read_raw_file(folder / "all.raw", &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->events, 90);
  EXPECT_EQ(dialogs.questions().size(), 1u);
}

}  // namespace
}  // namespace trevant
