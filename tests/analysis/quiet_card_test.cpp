// A small card of a tag at rest (the acceleration still but for a count now and then) and then
// shaken at 5 Hz, loaded through the file buttons: the FFT sweep after a scrape grid and after a
// longer sweep against a sweep alone and a plain discrete Fourier transform; the range statistics
// of the white lines against a plain computation on the loaded acceleration at every range, the
// split's ends included; the spectrum's read-out of the bins it searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/spectra.h"
#include "analysis/spectra_state.h"
#include "app/channels.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "support/card_image.h"
#include "support/loop_app_test.h"
#include "traces/display/value_boxes.h"

namespace trevant {
namespace quiet_card_test {

constexpr int kHz = 40;
constexpr std::int64_t kSectors = 120;  // 54 events each: 6,480 events
constexpr std::int64_t kQuietEvents = 3000;

// A count now and then: a resting tag's last bit.
int flip(std::int64_t i, int axis) {
  const std::uint64_t h = (static_cast<std::uint64_t>(i) * 2654435761u + static_cast<std::uint64_t>(axis) * 40503u) % 97u;
  return h < 3 ? 1 : (h < 5 ? -1 : 0);
}

test::CardImageBuilder quiet_then_shaken_card() {
  test::CardImageBuilder b(test::CardLayoutKind::SWx);
  b.command("AMTP-D---40")
      .command_at(90, "R04")
      .structure_code("SWL")
      .sensor_variant('B')
      .bmp085(test::bmp085_example_constants())
      .markers(0x4B, 0x21)
      .date(3, 6, 2025)
      .uniform_clock(10, 0, 0, kHz)
      .samples([](std::int64_t i) {
        test::SampleValues v;
        // Counts of 0.002 g in the upper 12 bits of each word; z reads 1 g.
        int x = flip(i, 0);
        if (i >= kQuietEvents)
          x = static_cast<int>(std::lround(150 * std::cos(2 * std::numbers::pi * 5.0 * static_cast<double>(i) / kHz)));
        v.acc = {static_cast<std::int16_t>(x * 16), static_cast<std::int16_t>(flip(i, 1) * 16),
                 static_cast<std::int16_t>((500 + flip(i, 2)) * 16)};
        v.mag = {1200, -800, 300};
        v.tp = test::keller_block(1.013, 14.0);
        return v;
      })
      .data(kSectors)
      .stale_sectors(2);
  return b;
}

class QuietCard : public test::LoopAppTest {
 protected:
  void SetUp() override {
    const auto card = dir.file("quiet.txt");
    quiet_then_shaken_card().write(card);
    choose(card, app->io.select_file_by_type_button_txt);
    load("1000000");
    passes();
    n = app->store.target_events;
    ASSERT_GT(n, 6000);
  }
  void passes(int k = 3) {
    for (int i = 0; i < k; ++i) loop->run_pass();
  }
  std::vector<double> channel(int c) const {
    const auto s = std::as_const(app->store).channel(c);
    return {s.begin(), s.end()};
  }
  // The white lines at events a and b of the whole split, through the view and line sliders.
  void lines(std::int64_t a, std::int64_t b) {
    app->display.Left_extreme.set_value(0);
    app->display.Right_extreme.set_value(static_cast<int>(n - 1));
    passes();
    app->overlay.values_slider.set_value(static_cast<int>(a - app->mainloop.Left_extreme_value));
    app->overlay.values2_slider.set_value(static_cast<int>(b - app->mainloop.Left_extreme_value));
    passes();
  }
  // "FFT sweep" with a window of L events.
  void sweep(int L) {
    app->spectra.fft_search_range.set_text(std::to_string(L));
    app->spectra.fft_sweep_smooth.set_text("2");
    app->spectra.window_fft_button.click();
    passes();
  }
  std::int64_t n = 0;
};

// The plain discrete Fourier transform of the L samples from `first`, padded with zeros to N:
// the largest modulus of the bins 1 .. N/2 - 1, as the sweep writes it (x 10, truncated).
double plain_sweep_amplitude(const std::vector<double>& x, std::int64_t first, int L, int N) {
  double best = 0;
  for (int k = 1; k < N / 2; ++k) {
    std::complex<double> sum = 0;
    for (int j = 0; j < L; ++j)
      sum += x[static_cast<std::size_t>(first + j)] / 4096.0 *
             std::polar(1.0, -2 * std::numbers::pi * k * j / static_cast<double>(N));
    best = std::max(best, std::abs(sum));
  }
  return best * 10.0;
}

// The transforms of one length shared one input buffer, and the sweep wrote only its own L
// samples: after a width-128 scrape grid, or after a sweep of 100 events, the padding of a sweep
// of 70 or 100 events (128 long) still held their samples. The events without a full window kept
// an earlier sweep's frequencies, which the smoothing then carried inwards.
TEST_F(QuietCard, ASweepAfterAScrapeGridOrALongerSweepEqualsASweepAlone) {
  SpectraState& s = app->spectra;
  const std::vector<double> x = channel(CH_ACC_X);
  sweep(70);
  const std::vector<double> alone70 = channel(CH_FFT_SWEEP2), freq70 = channel(CH_FFT_SWEEP);
  sweep(100);
  const std::vector<double> alone100 = channel(CH_FFT_SWEEP2), freq100 = channel(CH_FFT_SWEEP);
  // Each against the plain transform, over the shaken part and the quiet part.
  for (const int L : {70, 100}) {
    const auto& amp = L == 70 ? alone70 : alone100;
    for (std::int64_t t = L / 2; t < n - L / 2; t += 97) {
      const double want = plain_sweep_amplitude(x, t - L / 2, L, 128);
      EXPECT_NEAR(amp[static_cast<std::size_t>(t)], std::trunc(want), 1.0) << "L " << L << " event " << t;
    }
  }
  sweep(70);  // after the longer sweep
  EXPECT_EQ(channel(CH_FFT_SWEEP2), alone70);
  EXPECT_EQ(channel(CH_FFT_SWEEP), freq70);

  // A scrape grid of windows of 128 events over the shaken part, through its buttons.
  s.enable_scrape_memory_cb.set_checked(true);
  passes();
  lines(3200, 3200 + 127);
  s.fft_scrape_range_set.click();
  s.fft_scrape_width_set.click();
  ASSERT_EQ(s.fft_scrape_width_tb.text(), "128");
  s.fft_scrape_range_stop_tb.set_text("6000");
  s.fft_scrape_step_tb.set_text("64");
  s.fft_scrape_generate.click();
  ASSERT_TRUE(s.scrape);
  ASSERT_GT(s.scrape->rows, 10);
  sweep(100);
  EXPECT_EQ(channel(CH_FFT_SWEEP2), alone100);
  EXPECT_EQ(channel(CH_FFT_SWEEP), freq100);
  // The 5 Hz tone in the middle of the shaken part: 16 of 128 bins at 40 Hz.
  EXPECT_EQ(app->store.at(CH_FFT_SWEEP, 4500), 500);
}

// The running mean of the plain computation: over the 2h values t - h .. t + h - 1, for events
// with a full window (h .. n - h); the events before and after take the nearest such mean.
double plain_mean(const std::vector<double>& v, int h, std::int64_t t) {
  const std::int64_t n = static_cast<std::int64_t>(v.size());
  const std::int64_t c = std::clamp<std::int64_t>(t, h, n - h);
  double sum = 0;
  for (std::int64_t k = c - h; k < c + h; ++k) sum += v[static_cast<std::size_t>(k)];
  return sum / (2.0 * h);
}

struct Plain {
  double mean = 0, mean_square = 0;  // of the deviations, in g and g squared
};
Plain plain_deviations(const std::vector<double>& v, int h, std::int64_t a, std::int64_t b) {
  Plain p;
  for (std::int64_t t = a; t <= b; ++t) {
    const double d = (v[static_cast<std::size_t>(t)] - plain_mean(v, h, t)) / 4096.0;
    p.mean += d;
    p.mean_square += d * d;
  }
  p.mean /= static_cast<double>(b - a + 1);
  p.mean_square /= static_cast<double>(b - a + 1);
  return p;
}

// Squared deviations were rounded to whole raw units (a resting axis's variance read 0), were 0
// over the first and last VeDBA window, and the smoothed channels held the last event with a full
// window at the mean of the window before it.
TEST_F(QuietCard, RangeStatisticsEqualAPlainComputationAtEveryRangeEndsIncluded) {
  AnalysisState& an = app->analysis;
  an.vedba_smoothing_actual_slider.set_value(20);
  an.vedba_smoothing.set_value(10);  // the smoothed VeDBA's window
  passes();
  const int h = 10;
  const std::vector<double> ax = channel(CH_ACC_X), ay = channel(CH_ACC_Y), az = channel(CH_ACC_Z),
                            vedba = channel(CH_VEDBA);
  const ValueBoxesState* vb = value_boxes_state(*app);
  ASSERT_NE(vb, nullptr);
  // The static window in force (its slider on the analysis page) is left out at the split's start.
  const std::int64_t skip = std::clamp(app->analysis.vedba_slider_val, 2, 200);
  struct Range {
    std::int64_t a, b;
  };
  const Range ranges[] = {{0, n - 1},         {0, 400},       {500, 530},       {1000, 2999}, {2990, 3010},
                          {n - 40, n - 1},    {n - 11, n - 1}, {n - 1, n - 1},  {n - 300, n - 10},
                          {skip, skip + 5},   {3, 9}};
  int quiet_ranges = 0;
  for (const Range r : ranges) {
    SCOPED_TRACE(std::to_string(r.a) + " .. " + std::to_string(r.b));
    lines(r.a, r.b);
    const RangeStats& got = vb->range;
    const std::int64_t first = r.b >= skip ? std::max(r.a, skip) : r.a;
    ASSERT_EQ(got.first, first);
    ASSERT_EQ(got.last, r.b);
    const Plain px = plain_deviations(ax, h, first, r.b), py = plain_deviations(ay, h, first, r.b),
                pz = plain_deviations(az, h, first, r.b), pv = plain_deviations(vedba, h, first, r.b);
    const auto near = [](double v, double want) { EXPECT_NEAR(v, want, 1e-9 * std::fabs(want) + 1e-15); };
    near(got.var_accx, px.mean_square);
    near(got.var_accy, py.mean_square);
    near(got.var_accz, pz.mean_square);
    near(got.var_vedba, pv.mean_square);
    near(got.mean_accx_tb_Text, px.mean);
    near(got.mean_accy_tb_Text, py.mean);
    near(got.mean_accz_tb_Text, pz.mean);
    near(got.stan_dev_accz, std::sqrt(pz.mean_square));
    if (r.b < kQuietEvents && px.mean_square + py.mean_square + pz.mean_square > 0) ++quiet_ranges;
  }
  EXPECT_GE(quiet_ranges, 3);  // resting ranges with a variance that is not 0

  // The smoothed VeDBA at every event of both ends: the integer mean of its own window, or of the
  // nearest full one.
  const int hs = an.vedba_smooth_value / 2;
  for (std::int64_t t : {std::int64_t{0}, std::int64_t{hs - 1}, std::int64_t{hs}, n - hs - 1, n - hs, n - hs + 1, n - 1}) {
    const double want = std::trunc(plain_mean(vedba, hs, t));
    EXPECT_EQ(app->store.at(CH_VEDBA_SMOOTH, t), want) << t;
  }
}

// The peak was searched only between the bin sliders without a word: the view of the shaken part
// shows its 5 Hz above bin 300.
TEST_F(QuietCard, TheSpectrumNamesTheBinsSearchedAndALargerPeakAboveThem) {
  SpectraState& s = app->spectra;
  EXPECT_EQ(s.fft_slider_min_bin.text(), "bin 1");
  EXPECT_EQ(s.fft_slider_max_bin.text(), "bin 300");
  s.auto_update_fft.set_checked(true);
  app->display.Left_extreme.set_value(3200);
  app->display.Right_extreme.set_value(3200 + 3199);
  passes();
  ASSERT_TRUE(s.fft_spectrum_valid);
  ASSERT_EQ(s.fft_length, 3200);  // no padding: bin k lies at k / 80 Hz
  // 5 Hz is bin 400, above the sliders' 300.
  EXPECT_EQ(s.fft_bins_searched.text().rfind("Peak searched in bins 1 to 300 (0.0125 to 3.75 Hz) of 1 to 1599", 0), 0u)
      << s.fft_bins_searched.text();
  EXPECT_NE(s.fft_bins_searched.text().find("Larger peak above the sliders: bin 400, 5 Hz"), std::string::npos)
      << s.fft_bins_searched.text();
  EXPECT_EQ(s.fft_slider_min_bin.text(), "bin 1 (0.0125 Hz)");
  EXPECT_EQ(s.fft_slider_max_bin.text(), "bin 300 (3.75 Hz)");
  s.fft_slider_max.set_value(250);
  EXPECT_EQ(s.fft_slider_max_bin.text(), "bin 250 (3.12 Hz)");

  // A view of the resting part holds no larger peak above the sliders.
  app->display.Left_extreme.set_value(0);
  app->display.Right_extreme.set_value(399);
  passes();
  ASSERT_TRUE(s.fft_spectrum_valid);
  EXPECT_EQ(s.fft_bins_searched.text().find("Larger"), std::string::npos) << s.fft_bins_searched.text();
}

}  // namespace quiet_card_test
}  // namespace trevant
