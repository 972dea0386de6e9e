// Cytometry traces on a headless application object with its main loop: the load of a trace,
// the channels no derived step may write, the page's buttons, the models, the match with its file
// and map, the graph and the lag file.
#include "special/cyto_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "analysis/analysis_state.h"
#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "export/export_state.h"
#include "export/save_ops.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "special/cyto.h"
#include "special/cyto_state.h"
#include "support/cyto_files.h"
#include "support/loop_app_test.h"
#include "app/display_state.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"
#include "traces/overlay/white_lines.h"

namespace trevant {
namespace {

using test::CytoRow;

// Reads the whole file in binary mode, so CRLF line ends come back unchanged. A file that cannot
// be opened yields an empty string rather than an error.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Test fixture built on the loop-driven application. Every cyto page control and channel is
// reached through app->cytometry and app->store, and every file goes into the test's own temporary
// folder.
class CytoOpsTest : public test::LoopAppTest {
 protected:
  // Writes and loads a trace of rows.size() - 1 events (the header analysis counts one line less).
  void load_trace(const std::vector<CytoRow>& rows, bool crlf = false) {
    // The trace is written first and then chosen through the convert button. The output folder is
    // set before load runs, so files produced during the load land beside it.
    const auto p = dir.path() / "cells.cyt";
    test::write_cyto_trace(p, rows, crlf);
    choose(p, app->io.select_file_to_convert_button);
    app->io.textBox3.set_text(dir.path().string());  // outputs into the test's folder
    // The load is told the event count, which is one less than the row count. For pulse_rows' 101
    // rows this passes "100", and target_events comes out as 100.
    load(std::to_string(rows.size() - 1));
  }
  // Copies the channel through the store's const view into a vector. Later writes to the store
  // therefore cannot change a snapshot already taken.
  std::vector<std::int32_t> channel(int c) const {
    const auto ch = std::as_const(app->store).channel(c);
    return {ch.begin(), ch.end()};
  }
  std::filesystem::path out(const std::string& name) const { return dir.path() / name; }
  CytoState& cyto() { return app->cytometry; }
};

// Column 0 carries two pulses (in units of 4096): events 10-12 and 40.
std::vector<CytoRow> pulse_rows() {
  // Every row starts as {0, 5, -5, 7}. Column 1 is then overwritten with the row index, so each
  // event's own number can be read back from channel 2 (CH_CYTO_2).
  std::vector<CytoRow> rows(101, CytoRow{0, 5, -5, 7});
  for (int i = 0; i < 101; ++i) rows[static_cast<std::size_t>(i)][1] = i;
  // Pulse heights are whole multiples of 4096. For example, event 11 holds 6 * 4096 = 24576 in
  // column 0.
  for (const auto& [e, v] : {std::pair{10, 3}, {11, 6}, {12, 4}, {40, 9}})
    rows[static_cast<std::size_t>(e)][0] = v * 4096;
  return rows;
}

TEST_F(CytoOpsTest, ATraceLoadsIntoItsChannelsAndKeptCopies) {
  const auto rows = pulse_rows();
  load_trace(rows);
  ASSERT_EQ(app->store.target_events, 100);
  for (int k = 0; k < 4; ++k) {
    const auto ch = channel(CH_CYTO_1 + k);
    // Checks the first event, a sample inside the first pulse, and the last event of each of the
    // four columns against the rows that were written.
    for (int i : {0, 11, 99}) EXPECT_EQ(ch[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
    EXPECT_EQ(channel(CH_CYTO_KEEP_1 + k), ch);
  }
  EXPECT_EQ(app->io.textBox4.text(), "100");
  for (const char* w : {kCytoHistogramWindow, kCellWidthPeakWindow, kCellWidthAreaWindow}) EXPECT_TRUE(windows.exists(w)) << w;
  EXPECT_EQ(app->main_window.tabControl1.selected_index(), app->main_window.tabControl1.page_index("tab_cyto"));
  // The cell marker table has five rows of 100 entries, one entry per event. It is indexed as row
  // * 100 + cell.
  EXPECT_EQ(cyto().cell_marker.size(), 5u * 100u);
}

// A loaded trace could not be seen: no row of the trace windows, no overlay row and no save
// column showed its four channels.
TEST_F(CytoOpsTest, ALoadedTraceIsDrawnListedInTheOverlayAndSaved) {
  auto rows = pulse_rows();
  // Event 50 gets values unlike its neighbours. The pixel, overlay and save checks below can then
  // only pass if they read this exact event.
  rows[50] = CytoRow{4096, 2 * 4096, -2 * 4096, 3 * 4096};  // the event at the left white line
  load_trace(rows);
  // The load's set-up.
  EXPECT_TRUE(cyto().cyto_groupbox.visible());
  EXPECT_TRUE(cyto().disp_cyto.visible() && cyto().disp_cyto.checked() && cyto().disp_cyto_val);
  // Looked up by name. The ASSERT stops the test before a null pointer would be dereferenced.
  auto* save_cyto = app->controls.find_as<platform::CheckBox>("save_cyto");
  ASSERT_NE(save_cyto, nullptr);
  EXPECT_TRUE(save_cyto->visible() && save_cyto->checked());
  for (const auto& [name, v] : {std::pair{"slider1_offset", 100}, {"slider1_offset2", 400}, {"sliderscale1", 2}})
    EXPECT_EQ(app->controls.find_as<platform::TrackBar>(name)->value(), v) << name;

  // Both the sliders and their cached values are set by hand, giving white lines at events 50 and
  // 99 with no left offset.
  app->mainloop.Left_extreme_value = 0;
  app->overlay.values_slider.set_value(50);
  app->overlay.values2_slider.set_value(99);
  app->overlay.values_slider_value = 50;
  app->overlay.values2_slider_value = 99;
  app->mainloop.request_redraw();
  // Runs one pass of the main loop, which draws the requested redraw. The two asserts that follow
  // confirm the pass left the white lines where they were put.
  loop->run_pass();
  ASSERT_EQ(app->overlay.values_slider_value, 50);
  ASSERT_EQ(app->overlay.values2_slider_value, 99);
  // Rows 100 pixels apart above the base line H - 40 - 100, Ch0 lowest, in entries 0 to 3.
  const cv::Mat& img = app->mainloop.images->ptr;
  // Channel k's row is checked at base - 100 * k, a quarter of the way across the image. Its
  // expected colour is entries 3k to 3k+2 of the colour scheme, taken in table order.
  const int base = img.rows - 40 - 100;
  const auto& t = app->display.colourscheme_2d_array;
  for (int k = 0; k < 4; ++k) {
    const cv::Vec3b colour(static_cast<std::uint8_t>(t[3 * k]), static_cast<std::uint8_t>(t[3 * k + 1]),
                           static_cast<std::uint8_t>(t[3 * k + 2]));
    EXPECT_EQ(img.at<cv::Vec3b>(base - 100 * k, img.cols / 4), colour) << "Ch" << k;
  }
  const std::vector<std::string> overlay = values_overlay_rows(*app);
  // Each overlay row shows the value at the left line, then the value at the right line. For Ch1
  // that is 8192 at event 50 and 99 at event 99, because column 1 holds the event index.
  for (const char* row : {"Cyto, Ch0: 4096  0", "Cyto, Ch1: 8192  99", "Cyto, Ch2: -8192  -5", "Cyto, Ch3: 12288  7"})
    EXPECT_NE(std::find(overlay.begin(), overlay.end(), row), overlay.end()) << row;

  // The save between the white lines writes the four columns.
  app->exporting.save_between_white_lines_cb.set_checked(true);
  // With saving limited to the range between the white lines, the first data line is event 50.
  // That is why it must end with that event's four values.
  ASSERT_EQ(save(*app), OutputOutcome::Created);
  std::string text;
  // Takes the .txt file found in the folder as the saved output.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().extension() == ".txt") text = read_file(e.path());
  std::istringstream lines(text);
  std::string title, first;
  std::getline(lines, title);
  std::getline(lines, first);
  EXPECT_NE(title.find("Cyto Ch0\tCyto Ch1\tCyto Ch2\tCyto Ch3"), std::string::npos) << title;
  EXPECT_TRUE(first.ends_with("4096\t8192\t-8192\t12288")) << first;
}

TEST_F(CytoOpsTest, ADamagedTraceLoadsNothing) {
  const auto p = dir.path() / "cells.cyt";
  std::string text = test::cyto_trace_text(pulse_rows(), false);
  // Replaces the first "\t20\t" in the text, which turns one field into a non-numeric value. The
  // load must then reject the whole trace.
  text.replace(text.find("\t20\t"), 4, "\t2x\t");
  std::ofstream(p, std::ios::binary) << text;
  choose(p, app->io.select_file_to_convert_button);
  load("100");
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_NE(dialogs.messages().back().find("Nothing of the trace was loaded"), std::string::npos);
  // Both the live channels and the kept copies stay all zero over the 100 events. No partial load
  // may show through.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(channel(CH_CYTO_1 + k), std::vector<std::int32_t>(100, 0)) << k;
    EXPECT_EQ(channel(CH_CYTO_KEEP_1 + k), std::vector<std::int32_t>(100, 0)) << k;
  }
}

// Channels 104-107 and 125-128 hold the trace; the fly-wire smoothing and the smoothed ODBA share them.
TEST_F(CytoOpsTest, RecalcVedbaLeavesTheTraceChannelsUntouched) {
  load_trace(pulse_rows());
  std::vector<std::vector<std::int32_t>> before;
  // Snapshots the eight channels before any derived step runs, so each one can be compared after
  // the recalculation.
  for (int c : {104, 105, 106, 107, 125, 126, 127, 128}) before.push_back(channel(c));
  // These flags are set by hand so that the recalculation and the smoothing actually run over
  // these channels. Without them, an unchanged result would prove nothing.
  app->io.fly_wire_loaded = true;  // even a stale fly-wire flag must not smooth into 104-107
  app->analysis.vedba_changed = true;
  app->analysis.acc_smoothing_level_adjusted = true;
  app->analysis.mag_smoothing_changed = true;
  recalc_vedba(*app);
  odba_smooth_set_Click(*app);
  std::size_t k = 0;
  for (int c : {104, 105, 106, 107, 125, 126, 127, 128}) EXPECT_EQ(channel(c), before[k++]) << "channel " << c;
}

TEST_F(CytoOpsTest, CountCellsFillsTheTableAndTheFlag) {
  load_trace(pulse_rows());
  // A gap of 2 joins events 10 to 12 into one cell, while event 40 stands alone. This gives a
  // count of 2, with hits set on exactly those four events.
  cyto().max_laser_pulse_gap.set_text("2");
  cyto().cell_count_cells.click();
  EXPECT_EQ(cyto().cell_counted.text(), "2");
  const auto hits = channel(CH_TIMESERIES_HITS);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(hits[static_cast<std::size_t>(i)], (i >= 10 && i <= 12) || i == 40 ? 1 : 0) << i;
  const auto& m = cyto().cell_marker;
  // Cell 1 starts at event 10, and its row 1 entry is 12. Cell 2's start at event 40 is read from
  // index 0 * 100 + 2.
  EXPECT_EQ(m[0 * 100 + 1], 10);
  EXPECT_EQ(m[1 * 100 + 1], 12);
  EXPECT_EQ(m[3 * 100 + 1], 6);
  EXPECT_EQ(m[4 * 100 + 1], 13);
  EXPECT_EQ(m[0 * 100 + 2], 40);

  // Every event between the thresholds opens a cell: the count stops with the message.
  cyto().cell_stop_threshold.set_text("100");
  cyto().cell_start_threshold.set_text("-1");
  cyto().max_laser_pulse_gap.set_text("-1");
  cyto().cell_count_cells.click();
  EXPECT_TRUE(dialogs.was_shown(kTooManyCells));
  EXPECT_EQ(cyto().cell_counted.text(), "98");
}

TEST_F(CytoOpsTest, OffsetsResetsAndLimits) {
  load_trace(pulse_rows());
  // Event 5 of channel 2 originally held 5, its own index. The reset must bring it back from the
  // kept copy and ask for the graphics to be rebuilt.
  app->store.channel(CH_CYTO_2)[5] = 999;
  cyto().cyto_reset_channels_button.click();
  EXPECT_EQ(channel(CH_CYTO_2)[5], 5);
  EXPECT_TRUE(app->mainloop.reset_graphics);

  // "x" and "" are both read as offset 0, but only the unreadable box is rewritten to "0".
  cyto().cyto_ch0_offset_tb.set_text("12");
  cyto().cyto_ch1_offset_tb.set_text("x");
  cyto().cyto_ch2_offset_tb.set_text("-3");
  cyto().cyto_ch3_offset_tb.set_text("");
  cyto().set_cyto_offsets.click();
  EXPECT_EQ((std::array{cyto().cyto_ch0_offset_val, cyto().cyto_ch1_offset_val, cyto().cyto_ch2_offset_val, cyto().cyto_ch3_offset_val}),
            (std::array<std::int32_t, 4>{12, 0, -3, 0}));
  EXPECT_EQ(cyto().cyto_ch1_offset_tb.text(), "0");

  cyto().slider_scale_cyto_sep.set_value(3);
  cyto().cyto_sep_reset.click();
  EXPECT_EQ(cyto().slider_scale_cyto_sep.value(), 500);

  // Limits are the left extreme plus each slider value, with the smaller one as the start. Here 20
  // + 5 = 25 becomes the start and 20 + 30 = 50 the stop, for both pairs of boxes.
  app->mainloop.Left_extreme_value = 20;
  app->overlay.values_slider_value = 30;
  app->overlay.values2_slider_value = 5;
  cyto().cyto_set_limits_button.click();
  EXPECT_EQ(cyto().cyto_positive_negative_cell_search_start_tb.text(), "25");
  EXPECT_EQ(cyto().cyto_positive_negative_cell_search_stop_tb.text(), "50");
  cyto().xcorr_set_button.click();
  EXPECT_EQ(cyto().xcorr_data_window_start_tb.text(), "25");
  EXPECT_EQ(cyto().xcorr_data_window_stop_tb.text(), "50");
}

TEST_F(CytoOpsTest, SweepMovesTheSliderOnlyForWindowsLongerThan2000Events) {
  cyto().cyto_xcorr_breakout_cb.set_checked(true);
  // A window from 100 to 2100 spans exactly 2000 events. That is not longer than 2000, so the
  // sweep unticks breakout and leaves the slider at 0 and disabled.
  cyto().xcorr_data_window_start_tb.set_text("100");
  cyto().xcorr_data_window_stop_tb.set_text("2100");
  cyto().xcorr_sweep_button.click();
  EXPECT_FALSE(cyto().cyto_xcorr_breakout_cb.checked());
  EXPECT_EQ(cyto().xcorr_slider.value(), 0);
  EXPECT_FALSE(cyto().xcorr_slider.enabled());
  // One more event makes the window longer than 2000. With a slide size of 150, the slider is
  // enabled at 1 with a maximum of 300.
  cyto().xcorr_data_window_stop_tb.set_text("2101");
  cyto().xcorr_data_slide_window_size_tb.set_text("150");
  cyto().xcorr_sweep_button.click();
  EXPECT_EQ(cyto().xcorr_slider.value(), 1);
  EXPECT_EQ(cyto().xcorr_slider.maximum(), 300);
  EXPECT_TRUE(cyto().xcorr_slider.enabled());
}

TEST_F(CytoOpsTest, DeletingTheLastSnippetSelectsTheOneBefore) {
  CytoState& c = cyto();
  c.xcorr_snippet_pairs = {{1, 2}, {3, 4}, {5, 6}};
  c.xcorr_snippet_channels = {0, 3, 2};
  c.xcorr_snippet_list_combo.set_items({"a", "b", "c"});
  // Deleting the last of three snippets moves the selection to index 1. The channel combo then
  // shows that snippet's channel, which is 3.
  c.xcorr_snippet_list_combo.set_selected_index(2);
  c.xcorr_delete_button.click();
  EXPECT_EQ(c.xcorr_snippet_pairs.size(), 2u);
  EXPECT_EQ(c.xcorr_snippet_list_combo.items(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.xcorr_snippet_list_combo.selected_index(), 1);
  EXPECT_EQ(c.xcorr_snippet_list_channel.selected_index(), 3);
  // Deleting the first snippet, with index 0 still selected, leaves only {3, 4}.
  c.xcorr_snippet_list_combo.set_selected_index(0);
  c.xcorr_delete_button.click();
  EXPECT_EQ(c.xcorr_snippet_pairs, (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 4}}));
  EXPECT_EQ(c.xcorr_snippet_list_combo.selected_index(), 0);
}

// Gives each model m and sample k a value written into the model files. For example, m = 2 gives
// 42 at k = 15, -8 at k = 5, and 5 at k = 3.
double model_value(int m, int k) { return k == 15 ? m + 40 : k == 5 ? m - 10 : m + k; }

// The models were dropped before the folder was chosen: a cancelled or damaged choice lost them.
TEST_F(CytoOpsTest, LoadModelsKeepsTheModelsHeldUntilAWholeSetIsRead) {
  app->io.textBox3.set_text(dir.path().string());
  const auto good = dir.path() / "models";
  test::write_cyto_models(good, model_value);
  dialogs.file_answers.push_back(good.string());
  cyto().cyto_load_models_button.click();
  ASSERT_TRUE(cyto().models);
  EXPECT_TRUE(cyto().cyto_models_loaded);
  EXPECT_TRUE(cyto().cyto_run_match_button.enabled());
  const std::string csv = read_file(out("Cyto_model_data.csv"));
  // The combined model CSV written after a successful load holds 218 lines.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 218);
  // Keeps the loaded models so that the two failed loads below can be shown to leave them equal.
  const auto held = cyto().models;

  dialogs.file_answers.push_back(std::nullopt);  // cancelled
  cyto().cyto_load_models_button.click();
  EXPECT_EQ(cyto().models, held);

  const auto bad = dir.path() / "bad";
  test::write_cyto_models(bad, model_value);
  // Cuts one model file down to two lines, so this set cannot be read whole. The error message
  // must name that file.
  std::ofstream(bad / "z_6" / "30.dat", std::ios::binary) << "1\n2\n";
  dialogs.file_answers.push_back(bad.string());
  cyto().cyto_load_models_button.click();
  EXPECT_EQ(cyto().models, held);
  EXPECT_NE(dialogs.messages().back().find("30.dat"), std::string::npos);
}

class CytoMatchTest : public CytoOpsTest {
 protected:
  // Each match test starts with the pulse trace loaded and a full model set read. The ASSERT ends
  // SetUp if the models did not load.
  void SetUp() override {
    load_trace(pulse_rows());
    const auto folder = dir.path() / "models";
    test::write_cyto_models(folder, model_value);
    dialogs.file_answers.push_back(folder.string());
    cyto().cyto_load_models_button.click();
    ASSERT_TRUE(cyto().models);
  }
  // The file name uses the current split counter text. Callers must build it before running the
  // match, because the match advances the counter.
  std::filesystem::path match_file() const {
    return out("cyto_normalised_match_" + app->display.split_filename.text() + "_data_" +
               app->display.split_counter.text() + ".csv");
  }
};

TEST_F(CytoMatchTest, NoCellsGiveAHeaderOnlyMatchFileAndAGraphOfAxes) {
  const auto file = match_file();
  const std::string counter = app->display.split_counter.text();
  cyto().cyto_run_match_button.click();
  EXPECT_EQ(read_file(file), cyto_match_csv({}));
  EXPECT_NE(app->display.split_counter.text(), counter);
  EXPECT_FALSE(cyto().cyto_match_made);

  cyto().cyto_export_graph_data_cb.set_checked(true);
  // The graph file name is built after the match, so it uses the counter value the match left
  // behind.
  const auto graph = out("Cells_graph_data_" + app->display.split_filename.text() + "_" + app->display.split_counter.text() + ".csv");
  cyto().cyto_graph_button.click();
  ASSERT_TRUE(windows.window(kCellGraphWindow));
  EXPECT_EQ(windows.window(kCellGraphWindow)->shown_width, 600);
  EXPECT_EQ(read_file(graph), cyto_graph_csv({}));
}

// Counting first gives two cells, so the match writes one record for each. The list combo names
// each cell by its number and the model it matched.
TEST_F(CytoMatchTest, ACountedTraceGivesOneRecordPerCellAndItsMap) {
  cyto().max_laser_pulse_gap.set_text("2");
  cyto().cell_count_cells.click();
  cyto().cyto_run_match_button.click();
  EXPECT_EQ(cyto().normalised_cell_count, 2);
  EXPECT_TRUE(cyto().cyto_match_made);
  const auto& items = cyto().cyto_models_cells_list_combo.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "1 Single dip");
  EXPECT_EQ(cyto().cyto_models_cells_list_combo.selected_index(), 0);
  EXPECT_TRUE(cyto().cyto_models_show_match_map_cb.enabled());

  // The map is drawn into the overlay on the passes while its box is ticked.
  loop->run_pass();  // the load's redraw
  cyto().cyto_models_show_match_map_cb.set_checked(true);
  loop->run_pass();
  ASSERT_TRUE(app->mainloop.images);
  const cv::Mat& overlay = app->mainloop.images->ptr5;
  ASSERT_GE(overlay.cols, 622);
  // The map's colour is checked at row 100, column 0 of the overlay image ptr5.
  EXPECT_EQ(overlay.at<cv::Vec3b>(100, 0), cv::Vec3b(50, 0, 0));
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Norm min: ", 0) == 0; }),
            lines.end());
}

TEST_F(CytoOpsTest, TheLagFileHoldsTheTwoEmptyLines) {
  // With no trace loaded, the lag export writes only its two empty lines. Its name takes the split
  // file name and counter while split saving is ticked.
  app->io.textBox3.set_text(dir.path().string());
  app->exporting.save_split_cb.set_checked(true);
  const auto file = out(app->display.split_filename.text() + "_lag_data_" + app->display.split_counter.text() + ".txt");
  cyto().cyto_export_lag_button.click();
  EXPECT_EQ(read_file(file), "\n\n");
}

}  // namespace
}  // namespace trevant
