// The spectrum operations on an application object with a generated split: the spectrum of the
// view with its read-outs and channels, the sample-count limits, the sweep with its typed
// settings held, the manual zero crossings, the cursor read-out of "fft", the sweep histogram,
// the scrape grid and its CSV file, and the wiring into a main loop with headless windows.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <opencv2/core.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/spectra.h"
#include "analysis/spectra_images.h"
#include "analysis/spectra_ops.h"
#include "analysis/spectra_state.h"
#include "behaviour/behaviour_state.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "mainloop/mouse_codes.h"
#include "platform/image_windows.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vedba_fixture.h"

namespace trevant {
namespace {

class SpectraOps : public ::testing::Test {
 protected:
  void SetUp() override {
    connect_spectra_handlers(*f.app);
    f.app->io.freq_det_val.set_text("40");
  }
  App& app() { return *f.app; }
  SpectraState& s() { return f.app->spectra; }

  // A split of n events whose X acceleration is a cosine of `hz` at 40 Hz (or a sine).
  void tone_split(std::int64_t n, double hz, bool sine = false) {
    f.make_split(n);
    for (std::int64_t t = 0; t < n; ++t) {
      const double a = 2 * std::numbers::pi * hz * static_cast<double>(t) / 40.0;
      f.set_acc(0, t, static_cast<std::int32_t>(std::lround(4096 * (sine ? std::sin(a) : std::cos(a)))));
    }
  }
  // The view as its bars give it: a redraw takes the bars before the spectrum.
  void view(std::int32_t left, std::int32_t right) {
    TraceDisplayState& d = app().display;
    for (platform::TrackBar* bar : {&d.Left_extreme, &d.Right_extreme, &d.Centre_bar})
      if (bar->maximum() < right) bar->set_range(0, right);
    d.Left_extreme.set_value(left);
    d.Right_extreme.set_value(right);
    d.Centre_bar_value = left + (right - left) / 2;
    d.Centre_bar.set_value(d.Centre_bar_value);
    app().mainloop.Left_extreme_value = left;
    app().mainloop.Right_extreme_value = right;
  }
  int pixels_of(const cv::Scalar& bgr) {
    const cv::Mat& img = s().images->ptr3;
    int count = 0;
    for (int y = 0; y < img.rows; ++y)
      for (int x = 0; x < img.cols; ++x) {
        const auto p = img.at<cv::Vec3b>(y, x);
        if (p[0] == bgr[0] && p[1] == bgr[1] && p[2] == bgr[2]) ++count;
      }
    return count;
  }

  test::VedbaFixture f;
};

// --- Spectrum of the view.

TEST_F(SpectraOps, TwoHertzCosineOver400EventsShowsItsBinFrequencyPeriodAndRate) {
  tone_split(1000, 2);
  view(0, 399);
  do_fft(app());
  EXPECT_EQ(s().fft_peak_bin, 20);
  EXPECT_EQ(s().FFT_peak_Text.text(), "2");
  EXPECT_EQ(s().fft_peak_T_Text.text(), "0.5");
  EXPECT_EQ(s().FFT_peak_per_min.text(), "120 per minute");
  EXPECT_NEAR(app().store.at(CH_FFT_AMPLITUDE, 20) / 4096.0, 200.0, 0.05);
  // The band-passed trace (drawn over the amplitude trace it equals inside the band), the peak
  // line and the read-outs are drawn.
  EXPECT_GT(pixels_of(cv::Scalar(0, 0, 255)), 400);
  const int xp = static_cast<int>(500.0 * (20 - 1) / 299);
  EXPECT_EQ(s().images->ptr3.at<cv::Vec3b>(195, xp), cv::Vec3b(0, 255, 0));
  // The band-passed signal is the cosine again (x N / 2 for a pure tone): it crosses zero once
  // per period, 20 times in the view.
  int crossings = 0;
  for (std::int64_t t = 0; t < 1000; ++t) crossings += app().store.at(CH_FFT_ZERO_CROSSINGS, t);
  EXPECT_NEAR(crossings, 20, 1);
}

// The amplitude was |Re X(k)|: a sine-phase tone read about 0 at its own bin, so the peak, the
// period and the sweep a researcher cites depended on where the view started in the tone's cycle.
TEST_F(SpectraOps, ASineAndACosineOfOneFrequencyPeakAtTheSameBinWithTheSameAmplitude) {
  struct Seen {
    int bin;
    double amplitude, expected, sweep_hz;
    std::string period;
  };
  std::vector<Seen> seen;
  for (const bool sine : {false, true}) {
    SCOPED_TRACE(sine ? "sine" : "cosine");
    tone_split(1000, 2.5, sine);
    view(0, 399);
    FakeImageWindows windows;
    MainLoop loop(app(), windows);
    app().mainloop.phase = LoopPhase::Polling;
    s().auto_update_fft.set_checked(true);
    app().mainloop.request_redraw();
    loop.run_pass();
    // |X(25)| of the view's samples as the split holds them, summed directly.
    std::complex<double> x25 = 0;
    for (int t = 0; t < 400; ++t)
      x25 += app().store.at(CH_ACC_X, t) / 4096.0 * std::polar(1.0, -2 * std::numbers::pi * 25 * t / 400.0);
    s().fft_search_range.set_text("64");
    s().fft_sweep_smooth.set_text("2");
    s().window_fft_button.click();
    seen.push_back({s().fft_peak_bin, app().store.at(CH_FFT_AMPLITUDE, 25) / 4096.0, std::abs(x25),
                    app().store.at(CH_FFT_SWEEP, 500) / 100.0, s().fft_peak_T_Text.text()});
    EXPECT_EQ(seen.back().bin, 25);
    EXPECT_NEAR(seen.back().amplitude, seen.back().expected, 1.0 / 4096);
    EXPECT_NEAR(seen.back().amplitude, 200.0, 0.1);
    EXPECT_EQ(seen.back().period, "0.4");
    // The sweep's windows of 64 events hold 4 whole periods: every window finds 2.5 Hz, whatever
    // the phase it starts at.
    for (std::int64_t t = 100; t < 900; ++t) ASSERT_EQ(app().store.at(CH_FFT_SWEEP, t), 250) << t;
  }
  EXPECT_NEAR(seen[0].amplitude, seen[1].amplitude, 1.0 / 4096 + 1e-3);
  EXPECT_EQ(seen[0].sweep_hz, seen[1].sweep_hz);
}

TEST_F(SpectraOps, ViewsOf301And50000EventsGiveNoSpectrumAnd302And49999Do) {
  struct Case {
    std::int32_t right;
    bool spectrum;
  };
  tone_split(50010, 2);
  for (const Case c : {Case{300, false}, Case{301, true}, Case{49998, true}, Case{49999, false}}) {
    s().fft_spectrum_valid = false;
    view(0, c.right);
    do_fft(app());
    EXPECT_EQ(s().fft_spectrum_valid, c.spectrum) << c.right + 1;
  }
  // After a valid spectrum, the first view out of range clears channel 24 and says so.
  view(0, 399);
  do_fft(app());
  ASSERT_NE(app().store.at(CH_FFT_CLEANED, 0), 0);
  view(0, 100);
  do_fft(app());
  EXPECT_TRUE(s().fft_out_of_range.checked());
  EXPECT_EQ(app().store.at(CH_FFT_CLEANED, 0), 0);
}

TEST_F(SpectraOps, WhiteLineOptionTakesTheSamplesFromTheLeftmostLine) {
  tone_split(2000, 2);
  view(100, 1999);
  s().fft_on_white_lines_cb.set_checked(true);
  app().overlay.values_slider_value = 700;
  app().overlay.values2_slider_value = 300;
  do_fft(app());
  EXPECT_EQ(s().fft_first_event, 400);
  EXPECT_EQ(s().fft_samples, 400);
  EXPECT_EQ(s().fft_peak_bin, 20);
  EXPECT_NE(app().store.at(CH_FFT_AMPLITUDE, 420), 0);
}

// A locked height below 1 has no whole-number scale: the traces were divided by zero.
TEST_F(SpectraOps, LockedHeightBelowOneDrawsNoTraceInsteadOfDividingByZero) {
  tone_split(1000, 2);
  view(0, 399);
  s().fft_lock_height_val = true;
  s().fft_locked_height = 0.5;
  do_fft(app());
  EXPECT_EQ(s().fft_locked_height, 0.5);
  EXPECT_EQ(pixels_of(cv::Scalar(128, 255, 255)), 0);
  EXPECT_EQ(pixels_of(cv::Scalar(0, 0, 255)), 0);
  EXPECT_EQ(s().FFT_peak_Text.text(), "2");
}

// --- Sweep and manual zero crossings.

TEST_F(SpectraOps, SweepHoldsTypedSettingsToValidRangesAndRewritesTheBoxes) {
  struct Case {
    const char* window;
    const char* smooth;
    const char* window_after;
    const char* smooth_after;
  };
  tone_split(600, 5);
  for (const Case c : {Case{"1", "0", "4", "2"}, Case{"x", "abc", "4", "160"}, Case{"99999999", "99999999", "600", "600"},
                       Case{"32", "16", "32", "16"}}) {
    s().fft_search_range.set_text(c.window);
    s().fft_sweep_smooth.set_text(c.smooth);
    s().window_fft_button.click();
    EXPECT_EQ(s().fft_search_range.text(), c.window_after) << c.window;
    EXPECT_EQ(s().fft_sweep_smooth.text(), c.smooth_after) << c.smooth;
  }
  EXPECT_TRUE(s().display_fft_sweep_cb.checked());
  EXPECT_EQ(s().window_fft_button.back_colour(), (platform::Colour{0, 255, 0}));
  // L = 32 over a 5 Hz tone, smoothed over 16: near 500 (Hz x 100) in the middle.
  EXPECT_NEAR(app().store.at(CH_FFT_SWEEP, 300), 500, 130);
}

TEST_F(SpectraOps, ManualZeroCrossingTogglesAtTheLeftLineAndClears) {
  f.make_split(100);
  view(10, 99);
  app().overlay.values_slider_value = 5;
  s().manual_zero_crossing_button.click();
  EXPECT_EQ(app().store.at(CH_ZERO_CROSSINGS_MANUAL, 15), 1);
  s().manual_zero_crossing_button.click();
  EXPECT_EQ(app().store.at(CH_ZERO_CROSSINGS_MANUAL, 15), 0);
  app().store.at(CH_ZERO_CROSSINGS_MANUAL, 15) = 7;
  s().manual_zero_crossing_button.click();
  EXPECT_EQ(app().store.at(CH_ZERO_CROSSINGS_MANUAL, 15), 1);
  s().manual_zero_crossing_clear_button.click();
  EXPECT_EQ(app().store.at(CH_ZERO_CROSSINGS_MANUAL, 15), 0);
}

// --- Cursor read-out.

TEST_F(SpectraOps, CursorCodesSetTheBuilderFieldsAsTheirChordsSay) {
  tone_split(1000, 2);
  view(0, 399);
  do_fft(app());
  BehaviourState& b = app().behaviour;
  MouseCodes& m = app().mainloop.mouse;
  const double H = s().images->ptr3.rows;
  // A right click changes nothing.
  CallBackFunc_fft(m, {1, 100, 50, 2, 0});
  ASSERT_EQ(m.mouse_click, 600);
  fft_histogram(app());
  EXPECT_EQ(m.mouse_click, 0);
  EXPECT_EQ(b.expression_build_fft_amplitude_threshold, 0.0);
  EXPECT_EQ(b.expression_build_fft_amplitude_threshold_tb.text(), "0");
  // Left: the threshold under y, shown with the view length.
  CallBackFunc_fft(m, {1, 100, 60, 1, 0});
  fft_histogram(app());
  const double thr = s().fft_locked_height * (H - 60 - 40) / (H - 40);
  EXPECT_DOUBLE_EQ(b.expression_build_fft_amplitude_threshold, thr);
  EXPECT_EQ(b.expression_build_fft_window_width_tb.text(), "400");
  // Ctrl + left with the auto-update box clear: the threshold field, not the limit boxes.
  CallBackFunc_fft(m, {1, 250, 100, 9, 0});
  fft_histogram(app());
  EXPECT_DOUBLE_EQ(b.expression_build_fft_amplitude_threshold, s().fft_locked_height * (H - 140) / (H - 40));
  EXPECT_EQ(b.expression_build_fft_freq_min_tb.text(), "0");
  EXPECT_EQ(b.expression_build_fft_left_limit, 0.0);
  // With it ticked: the left limit is the frequency under x, f (m + (M - m) x / W) / N.
  s().fft_auto_update_bb_cb_val = true;
  CallBackFunc_fft(m, {1, 250, 100, 9, 0});
  fft_histogram(app());
  const double F = 40.0 * (1 + 299.0 * 250 / 500) / 400;
  EXPECT_DOUBLE_EQ(b.expression_build_fft_left_limit, F);
  EXPECT_EQ(b.expression_build_fft_freq_min_tb.text(), platform::format_general(F, 6));
  // Alt + left: the right limit.
  CallBackFunc_fft(m, {1, 400, 100, 33, 0});
  fft_histogram(app());
  EXPECT_DOUBLE_EQ(b.expression_build_fft_right_limit, 40.0 * (1 + 299.0 * 400 / 500) / 400);
  // Other chords store nothing.
  CallBackFunc_fft(m, {1, 400, 100, 17, 0});
  EXPECT_EQ(m.mouse_click, 0);
}

// --- Sweep histogram.

TEST_F(SpectraOps, EqualWhiteLinesLeaveTheSweepHistogramUntouched) {
  f.make_split(100);
  auto& arr = app().constructor_arrays.fft_hist_array;
  arr[3] = 42;
  app().overlay.trace_position_Text = 20;
  app().overlay.trace2_position_Text = 20;
  fft_hist_display(app());
  EXPECT_EQ(arr[3], 42);
  for (std::int64_t t = 0; t < 100; ++t) app().store.at(CH_FFT_SWEEP, t) = static_cast<std::int32_t>(t * 10);
  app().overlay.trace2_position_Text = 80;
  s().fft_hist_bins_tb.set_text("0");
  fft_hist_display(app());
  EXPECT_EQ(s().fft_hist_bins_tb.text(), "2");  // a bin count below 2 draws nothing
  EXPECT_EQ(arr[3], 0);
  EXPECT_EQ(s().filter_high.maximum(), 200);
}

// --- Scrape grid.

TEST_F(SpectraOps, ScrapeGridFromTheWhiteLinesExportsACsvThatReadsBackAndAdvancesTheCounter) {
  tone_split(3000, 4);
  view(0, 2999);
  app().io.textBox3.set_text(f.dir.path().string());
  app().display.split_filename.set_text("tag7");
  app().display.split_counter.set_text("3");
  s().enable_scrape_memory_cb.set_checked(true);
  EXPECT_TRUE(s().fft_scrape_view_cb.checked());
  EXPECT_TRUE(s().fft_scrape_range_set.enabled());
  app().overlay.values_slider_value = 2000;
  app().overlay.values2_slider_value = 100;
  s().fft_scrape_range_set.click();
  // Counted from 1, as the values overlay shows the white lines' events.
  EXPECT_EQ(s().fft_scrape_range_start_tb.text(), "101");
  EXPECT_EQ(s().fft_scrape_range_stop_tb.text(), "2001");
  app().overlay.values2_slider_value = 2063;  // a width of 64
  s().fft_scrape_width_set.click();
  EXPECT_EQ(s().fft_scrape_width_tb.text(), "64");
  s().fft_scrape_step_tb.set_text("50");
  s().fft_scrape_generate.click();
  ASSERT_TRUE(s().scrape);
  const ScrapeGrid& g = *s().scrape;
  // Starts 100, 150, ..., 1900: the window from 1950 would run 13 events past "Stop".
  EXPECT_EQ(g.rows, 37);
  EXPECT_EQ(s().fft_scrape_rows_tb.text(), "37");  // the rows that exist, as the file holds
  EXPECT_EQ(s().fft_scrape_line_stop.value(), 37);
  EXPECT_EQ(s().fft_scrape_width_stop.value(), 32);  // bins up to half the rate
  EXPECT_EQ(s().fft_scrape_freq_stop_tb.text(), "20");

  const std::filesystem::path file = f.dir.path() / "fft_grid_tag7_data_3.csv";
  EXPECT_EQ(fft_grid_file_name(app()), file.string());
  s().export_fft_scrape_array.click();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(app().display.split_counter.text(), "4");
  EXPECT_TRUE(f.dialogs.was_shown(kFilesCreated));
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.rfind("Frequency,0,0.625,", 0), 0u) << line;
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string field;
    std::getline(cells, field, ',');
    EXPECT_EQ(field, std::to_string(100 + 50 * rows));  // the event the row's window starts at
    std::getline(cells, field, ',');  // column 0
    std::getline(cells, field, ',');  // column 1
    EXPECT_NEAR(std::stod(field), g.cells[static_cast<std::size_t>(rows * 33 + 1)], 1e-6 * std::max(1.0, g.cells[static_cast<std::size_t>(rows * 33 + 1)]));
    ++rows;
  }
  EXPECT_EQ(rows, 37);  // rows 0 .. 37 asked, the grid holds 37; no stray "," line at the end
}

// The grid ran to the sampling rate: bins above half the rate mirror those below, so a sine
// showed a second peak at the rate less its frequency and the integral counted it twice.
TEST_F(SpectraOps, ScrapeGridOfASineHasOnePeakBelowHalfTheRateAndTheIntegralCountsItOnce) {
  tone_split(3000, 5);  // 5 Hz at 40 Hz: 8 whole cycles in 64 events
  view(0, 2999);
  app().io.textBox3.set_text(f.dir.path().string());
  s().enable_scrape_memory_cb.set_checked(true);
  app().overlay.values_slider_value = 0;
  app().overlay.values2_slider_value = 2000;
  s().fft_scrape_range_set.click();
  app().overlay.values2_slider_value = 63;
  s().fft_scrape_width_set.click();
  s().fft_scrape_step_tb.set_text("64");
  s().fft_scrape_generate.click();
  ASSERT_TRUE(s().scrape);
  const std::string name = fft_grid_file_name(app());
  s().export_fft_scrape_array.click();
  std::ifstream in(name);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find(",20,VeDBA"), std::string::npos) << line;  // the last column is half the rate
  EXPECT_EQ(line.find(",20.625,"), std::string::npos) << line;
  int rows = 0;
  double total = 0;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string field;
    std::getline(cells, field, ',');  // the window's first event
    std::vector<double> row;
    for (int c = 0; c <= 32; ++c) {
      std::getline(cells, field, ',');
      row.push_back(std::stod(field));
    }
    const auto peak = std::max_element(row.begin(), row.end());
    EXPECT_EQ(peak - row.begin(), 8);  // 8 / 64 x 40 Hz = 5 Hz
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (static_cast<long>(c) != peak - row.begin()) {
        EXPECT_LT(row[c], *peak / 100) << c;
      }
    }
    for (double v : row) total += v;
    ++rows;
  }
  EXPECT_EQ(rows, 31);  // windows from 0 to 1920: the one from 1984 would end past "Stop"
  EXPECT_NEAR(std::stod(s().fft_scrape_integral_sum_tb.text()), total, 1e-6 * total);
}

TEST_F(SpectraOps, GridFileOverwriteAskedAndAFailedWriteIsReportedNotAnnounced) {
  tone_split(1000, 4);
  app().io.textBox3.set_text(f.dir.path().string());
  app().display.split_filename.set_text("t");
  app().display.split_counter.set_text("1");
  s().enable_scrape_memory_cb.set_checked(true);
  s().fft_scrape_range_start_tb.set_text("1");
  s().fft_scrape_range_stop_tb.set_text("501");
  s().fft_scrape_width_tb.set_text("32");
  s().fft_scrape_step_tb.set_text("0");
  fft_scrape_generate_Click(app());  // the typed boxes, without the white-line buttons
  ASSERT_TRUE(s().scrape);
  EXPECT_EQ(s().fft_scrape_step_tb.text(), "1");  // a step of 0 is held to 1
  // A folder in the file's place: "Yes" to the question, and the write fails.
  const std::filesystem::path name = f.dir.path() / "fft_grid_t_data_1.csv";
  std::filesystem::create_directory(name);
  f.dialogs.yes_no_answers.push_back(false);
  s().export_fft_scrape_array.click();
  ASSERT_EQ(f.dialogs.questions().size(), 1u);
  EXPECT_EQ(f.dialogs.questions()[0], "Overwrite existing frequency file? (" + name.string() + ", txt, kml, raw)");
  EXPECT_FALSE(f.dialogs.was_shown(kFilesCreated));
  f.dialogs.yes_no_answers.push_back(true);
  s().export_fft_scrape_array.click();
  EXPECT_FALSE(f.dialogs.was_shown(kFilesCreated));
  EXPECT_EQ(app().display.split_counter.text(), "1");
  bool reported = false;
  for (const auto& m : f.dialogs.messages()) reported |= m.rfind(kFileCreationErrorStart, 0) == 0;
  EXPECT_TRUE(reported);
}

TEST_F(SpectraOps, OversizedScrapeIsRefusedWithTheMessage) {
  f.make_split(1000);
  s().enable_scrape_memory_cb.set_checked(true);
  s().fft_scrape_range_start_tb.set_text("1");
  s().fft_scrape_range_stop_tb.set_text("1000000");
  s().fft_scrape_width_tb.set_text("1000");
  s().fft_scrape_step_tb.set_text("10");
  fft_scrape_generate_Click(app());
  EXPECT_TRUE(f.dialogs.was_shown(kScrapeTooLargeMessage));
  EXPECT_FALSE(s().fft_scrape_view_cb.checked());
  EXPECT_FALSE(s().scrape);
}

// --- Wiring into the main loop.

TEST_F(SpectraOps, MainLoopMakesTheWindowsDrawsTheSpectrumAndPassesClicksToTheReadOut) {
  FakeImageWindows windows;
  MainLoop loop(app(), windows);
  // The set-up step makes the spectrum's window with its handler; the sweep histogram's window
  // opens with its first picture, not empty.
  if (LoopStep* st = find_step(app().mainloop.analysis_setup, "spectrum_windows")) st->run(app());
  ASSERT_TRUE(windows.exists(kFftWindow));
  EXPECT_FALSE(windows.exists(kFftHistWindow));
  tone_split(1000, 2);
  view(0, 399);
  app().mainloop.phase = LoopPhase::Polling;
  s().auto_update_fft.set_checked(true);
  app().mainloop.request_redraw();
  loop.run_pass();
  EXPECT_EQ(s().fft_peak_bin, 20);
  EXPECT_GE(windows.window(kFftWindow)->shows, 1);
  const int before = windows.window(kFftWindow)->shows;
  windows.send_mouse(kFftWindow, {1, 120, 70, 1, 0});
  loop.run_pass();
  EXPECT_EQ(app().mainloop.mouse.mouse_click, 0);
  EXPECT_GT(windows.window(kFftWindow)->shows, before);
  EXPECT_GT(app().behaviour.expression_build_fft_amplitude_threshold, 0.0);
  fft_hist_display_graphs(app());
  ASSERT_TRUE(windows.exists(kFftHistWindow));
  // A move over the histogram window runs its read-out.
  windows.send_mouse(kFftHistWindow, {0, 30, 30, 0, 0});
  EXPECT_EQ(app().mainloop.mouse.mouse_click, 7);
  loop.run_pass();
  EXPECT_EQ(app().mainloop.mouse.mouse_click, 0);
  EXPECT_GE(windows.window(kFftHistWindow)->shows, 1);
}

}  // namespace
}  // namespace trevant
