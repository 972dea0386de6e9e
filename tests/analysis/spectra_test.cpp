// The spectrum kernels on plain vectors: the transforms against a direct DFT, the peak and its
// frequency, the band-pass, the zero crossings, the sweep and its smoothing, the sweep and VeDBA
// histograms and the scrape grid with its integral and CSV text.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/spectra.h"

namespace trevant {
namespace {

// X(k) = sum x(t) e^(-2 pi i k t / N) over the n samples (zero padding to N).
std::vector<std::complex<double>> direct_dft(const std::vector<double>& x, std::int64_t N) {
  std::vector<std::complex<double>> X(static_cast<std::size_t>(N));
  for (std::int64_t k = 0; k < N; ++k) {
    std::complex<double> s = 0;
    for (std::size_t t = 0; t < x.size(); ++t) {
      const double a = -2 * std::numbers::pi * static_cast<double>((k * static_cast<std::int64_t>(t)) % N) / N;
      s += x[t] * std::complex<double>(std::cos(a), std::sin(a));
    }
    X[static_cast<std::size_t>(k)] = s;
  }
  return X;
}

std::vector<double> random_samples(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> x(n);
  for (auto& v : x) v = g(rng);
  return x;
}

// --- The transforms equal a direct DFT.

TEST(SpectraKernels, SpectrumAmplitudeBandAndBackwardTransformEqualADirectDft) {
  FftPlans plans;
  for (const bool pow2 : {false, true}) {
    const auto x = random_samples(333, pow2 ? 2 : 1);
    SpectrumSettings s;
    s.power_of_two = pow2;
    s.bin_min = 1;
    s.bin_max = 300;
    s.band_half_width = 17;
    s.sampling_hz = 40;
    const Spectrum sp = channel_spectrum(x, s, plans);
    const std::int64_t N = pow2 ? 512 : 333;
    ASSERT_EQ(sp.N, N);
    auto X = direct_dft(x, N);
    double largest = 0;
    for (std::int64_t k = 1; k < N / 2; ++k) largest = std::max(largest, std::abs(X[static_cast<std::size_t>(k)]));
    const double tol = 1e-9 * largest;
    int peak = 1;
    for (std::int64_t k = 1; k < N / 2; ++k) {
      const double a = std::abs(X[static_cast<std::size_t>(k)]);
      EXPECT_NEAR(sp.amplitude[static_cast<std::size_t>(k)], a, tol) << k;
      if (a > std::abs(X[static_cast<std::size_t>(peak)]) && k <= 300) peak = static_cast<int>(k);
    }
    EXPECT_EQ(sp.amplitude[0], 0.0);
    ASSERT_EQ(sp.peak_bin, peak);
    EXPECT_DOUBLE_EQ(sp.peak_hz, 40.0 * peak / N);
    // Band-pass, then the backward transform (not divided by N), computed directly.
    for (std::int64_t k = 0; k < N; ++k)
      if (k < peak - 17 || k >= peak + 17) X[static_cast<std::size_t>(k)] = 0;
    for (std::int64_t t = 0; t < 333; ++t) {
      std::complex<double> v = 0;
      for (std::int64_t k = 0; k < N; ++k) {
        const double a = 2 * std::numbers::pi * static_cast<double>((k * t) % N) / N;
        v += X[static_cast<std::size_t>(k)] * std::complex<double>(std::cos(a), std::sin(a));
      }
      EXPECT_NEAR(sp.cleaned[static_cast<std::size_t>(t)], v.real(), tol) << t;
    }
  }
}

TEST(SpectraKernels, SweepAndScrapeGridEqualADirectDftPerWindow) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::int32_t> u(-20000, 20000);
  std::vector<std::int32_t> src(300), vedba(300, 4096);
  for (auto& v : src) v = u(rng);
  FftPlans plans;
  const int L = 40, N = 64, h = 20;
  std::vector<std::int32_t> freq(300, -7), amp(300, -7);
  fft_sweep(src, 4096.0, L, 40.0, plans, freq, amp);
  for (int t = 0; t < 300; ++t) {
    if (t < h || t >= 300 - h) {  // no full window: 0, whatever the channel held before
      EXPECT_EQ(freq[static_cast<std::size_t>(t)], 0);
      EXPECT_EQ(amp[static_cast<std::size_t>(t)], 0);
      continue;
    }
    std::vector<double> w(static_cast<std::size_t>(L));
    for (int k = 0; k < L; ++k) w[static_cast<std::size_t>(k)] = src[static_cast<std::size_t>(t - h + k)] / 4096.0;
    const auto X = direct_dft(w, N);
    int peak = 0;
    double best = std::abs(X[1]);
    for (int k = 1; k < N / 2; ++k)
      if (std::abs(X[static_cast<std::size_t>(k)]) > best + 1e-9) best = std::abs(X[static_cast<std::size_t>(k)]), peak = k;
    EXPECT_EQ(freq[static_cast<std::size_t>(t)], static_cast<std::int32_t>(std::trunc(peak * 40.0 / N * 100))) << t;
    EXPECT_NEAR(amp[static_cast<std::size_t>(t)], std::trunc(best * 10), 1) << t;
  }
  // Planning per event gives the same.
  std::vector<std::int32_t> f2(300, -7), a2(300, -7);
  fft_sweep(src, 4096.0, L, 40.0, plans, f2, a2, PlanUse::PerEvent);
  EXPECT_EQ(f2, freq);
  EXPECT_EQ(a2, amp);

  // The scrape grid: rows of 50 samples stepped by 30 from 10 while the window ends at 200 or
  // before (starts 10 .. 130; the window from 160 would run past the range).
  const ScrapeGrid g = scrape_grid(src, 4096.0, vedba, 10, 200, 50, 30, plans);
  ASSERT_EQ(g.rows, 5);
  for (std::int64_t r = 0; r < g.rows; ++r) {
    std::vector<double> w(50);
    for (int k = 0; k < 50; ++k) w[static_cast<std::size_t>(k)] = src[static_cast<std::size_t>(10 + r * 30 + k)] / 4096.0;
    const auto X = direct_dft(w, 50);
    ASSERT_EQ(g.columns, 26);  // bins 0 .. 25, up to half the rate
    EXPECT_EQ(g.cells[static_cast<std::size_t>(r * 26)], 0.0);
    for (int c = 1; c < 26; ++c)
      EXPECT_NEAR(g.cells[static_cast<std::size_t>(r * 26 + c)], std::abs(X[static_cast<std::size_t>(c)]), 1e-9 * 1000);
  }
  EXPECT_DOUBLE_EQ(*std::max_element(g.normalised.begin(), g.normalised.end()), 1.0);
  EXPECT_DOUBLE_EQ(*std::min_element(g.normalised.begin(), g.normalised.end()), 0.0);
}

// --- Peak frequencies.

// The sweep turned bins into frequencies with L while transforming over the padded N: a 5 Hz sine
// at 40 Hz was reported as 6.0 to 6.4 Hz.
TEST(SpectraKernels, FiveHertzCosineGivesFiveHertzForSweepWindowsFrom16To4096) {
  FftPlans plans;
  for (const int L : {16, 17, 31, 100, 200, 257, 1000, 4096}) {
    const int n = L + 17;
    std::vector<std::int32_t> src(static_cast<std::size_t>(n)), freq(static_cast<std::size_t>(n)), amp(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t)
      src[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(4096 * std::cos(2 * std::numbers::pi * 5 * t / 40.0));
    fft_sweep(src, 4096.0, L, 40.0, plans, freq, amp);
    const double bin_hz = 40.0 / get_next_power(L);
    // Amplitudes are moduli: every window finds the tone, wherever in its period it starts.
    for (int t = L / 2; t < n - L / 2; ++t) EXPECT_NEAR(freq[static_cast<std::size_t>(t)] / 100.0, 5.0, bin_hz) << L;
  }
}

// The amplitude was |Re X(k)|: a tone in sine phase read about 0 at its own bin, so the peak and
// the period a researcher cites depended on where the range started in the tone's cycle.
TEST(SpectraKernels, TwoHertzToneOver400EventsPeaksAtBin20WithTheSameAmplitudeInEveryPhase) {
  FftPlans plans;
  SpectrumSettings set;
  set.sampling_hz = 40;
  for (const double phase : {0.0, 0.3, std::numbers::pi / 2, 2.0, std::numbers::pi}) {
    std::vector<double> x(400);
    for (int t = 0; t < 400; ++t) x[static_cast<std::size_t>(t)] = std::cos(2 * std::numbers::pi * 2 * t / 40.0 - phase);
    const Spectrum sp = channel_spectrum(x, set, plans);
    EXPECT_EQ(sp.N, 400) << phase;
    EXPECT_EQ(sp.peak_bin, 20) << phase;
    EXPECT_DOUBLE_EQ(sp.peak_hz, 2.0) << phase;
    EXPECT_NEAR(sp.amplitude[20], 200.0, 1e-9) << phase;  // N / 2 for a whole number of periods
  }
}

// With the transform padded to a power of two, bins were turned into frequencies with the number
// of samples: a 5 Hz cosine over 400 samples was reported near 6.4 Hz.
TEST(SpectraKernels, PaddedSpectrumGivesThePeakFrequencyOverTheTransformLength) {
  FftPlans plans;
  std::vector<double> c(400);
  for (int t = 0; t < 400; ++t) c[static_cast<std::size_t>(t)] = std::cos(2 * std::numbers::pi * 5 * t / 40.0);
  SpectrumSettings set;
  set.power_of_two = true;
  set.sampling_hz = 40;
  const Spectrum sp = channel_spectrum(c, set, plans);
  ASSERT_EQ(sp.N, 512);
  EXPECT_NEAR(sp.peak_hz, 5.0, 40.0 / 512);
}

TEST(SpectraKernels, BandOf200BinsAroundBin20KeepsBins0To219) {
  FftPlans plans;
  auto x = random_samples(1000, 9);
  for (int t = 0; t < 1000; ++t) x[static_cast<std::size_t>(t)] += 50 * std::cos(2 * std::numbers::pi * 20 * t / 1000.0);
  SpectrumSettings set;
  set.band_half_width = 200;
  const Spectrum sp = channel_spectrum(x, set, plans);
  ASSERT_EQ(sp.peak_bin, 20);
  for (int k = 1; k < 220; ++k) EXPECT_EQ(sp.band[static_cast<std::size_t>(k)], sp.amplitude[static_cast<std::size_t>(k)]) << k;
  for (int k = 220; k < 1000; ++k) EXPECT_EQ(sp.band[static_cast<std::size_t>(k)], 0.0) << k;
}

TEST(SpectraKernels, LockedHeightStaysAndTheLowerSliderStartsTheSearch) {
  FftPlans plans;
  const auto x = random_samples(500, 4);
  SpectrumSettings set;
  set.lock_height = true;
  set.locked_height = 123.5;
  set.bin_min = 260;  // at or above N/2: no amplitude there, the search still runs
  EXPECT_EQ(channel_spectrum(x, set, plans).locked_height, 123.5);
  set.lock_height = false;
  const Spectrum sp = channel_spectrum(x, set, plans);
  EXPECT_EQ(sp.peak_bin, 260);
  EXPECT_EQ(sp.locked_height, 0.0);
}

TEST(SpectraKernels, PlansAreMadeOncePerLengthAndTheOldestDropped) {
  FftPlans plans(2);
  plans.get(64);
  plans.get(64);
  plans.get(128);
  EXPECT_EQ(plans.plans_made(), 2);
  plans.get(256);  // drops 64
  plans.get(128);
  EXPECT_EQ(plans.plans_made(), 3);
  plans.get(64);
  EXPECT_EQ(plans.plans_made(), 4);
  EXPECT_EQ(plans.size(), 2u);
  EXPECT_EQ(get_next_power(0), 1);
  EXPECT_EQ(get_next_power(1), 1);
  EXPECT_EQ(get_next_power(200), 256);
  EXPECT_EQ(get_next_power(256), 256);
}

// --- Zero crossings and smoothing.

TEST(SpectraKernels, ZeroCrossingsMarkFallsBelowZeroInsideTheView) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> in;
    std::int64_t left, right;
    std::vector<std::int32_t> want;
  };
  const Case cases[] = {
      {"fall_from_zero", {0, -1, 1, 0, -3, 5}, 0, 6, {0, 1, 0, 0, 1, 0}},
      {"first_event_is_never_marked", {-1, -1, 2, -2}, -5, 4, {0, 0, 0, 1}},
      {"outside_the_view_unmarked", {1, -1, 1, -1, 1, -1}, 1, 4, {0, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> out(c.in.size(), 9);
    zero_crossings(c.in, c.left, c.right, out);
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(SpectraKernels, SweepSmoothingEqualsNaiveWindowSums) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> u(0, 2000);
  for (const int w : {2, 3, 160, 999}) {
    std::vector<std::int32_t> f(500);
    for (auto& v : f) v = u(rng);
    const auto orig = f;
    std::vector<std::int32_t> sums(500, 7);
    sweep_smoothing(f, w, sums);
    const int h = std::min(w, 500) / 2;
    for (int t = 0; t < 500; ++t) {
      std::int64_t s = 0;
      if (t >= h && t < 500 - h)
        for (int k = t - h; k < t + h; ++k) s += orig[static_cast<std::size_t>(k)];
      EXPECT_EQ(sums[static_cast<std::size_t>(t)], s) << w << " " << t;
      EXPECT_EQ(f[static_cast<std::size_t>(t)], s / (2 * h));
    }
  }
}

// --- Histograms.

TEST(SpectraKernels, SweepHistogramCountsTheWhiteLineRange) {
  std::vector<std::int32_t> sweep = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
  // Lines at events 2 and 6 (1-based positions): extremes over 1..4, counts over 1..5.
  const SweepHistogram h = sweep_histogram(sweep, 6, 2, 4, false, 0);
  EXPECT_EQ(h.max_val, 500);
  EXPECT_EQ(h.min_val, 0);
  EXPECT_EQ(h.bin_count, 4);
  // width 125: 200 -> 1, 300 -> 2, 400 -> 3, 500 -> 4, 600 -> 4.
  EXPECT_EQ(h.bins[1], 1);
  EXPECT_EQ(h.bins[2], 1);
  EXPECT_EQ(h.bins[3], 1);
  EXPECT_EQ(h.bins[4], 2);
  EXPECT_EQ(h.first_bin, 1);
  EXPECT_EQ(h.last_bin, 4);
  EXPECT_EQ(h.largest, 2);
  // Locked at 2000 (20 Hz), and a bin count of 0 or 1 is held to 2.
  const SweepHistogram l = sweep_histogram(sweep, 1, 10, 0, true, 2000);
  EXPECT_EQ(l.max_val, 2000);
  EXPECT_EQ(l.bin_count, 2);
  // Lines outside the channel count nothing out of range.
  const SweepHistogram o = sweep_histogram(sweep, -50, 5000, 300, false, 0);
  EXPECT_EQ(o.max_val, 1000);
}

TEST(SpectraKernels, VedbaHistogramBinsByTheLargestSmoothedValue) {
  std::vector<std::int32_t> v = {0, 4096, 2048, 8192, 8192, -4096};
  const VedbaHistogram h = vedba_histogram(v, 0, 5, 2.0, 3);
  EXPECT_EQ(h.bins[0], 2);  // 0 and 0.5 g
  EXPECT_EQ(h.bins[1], 1);  // 1 g
  EXPECT_EQ(h.bins[2], 2);  // 2 g; -1 g is not counted
  // A maximum of 0 counts nothing instead of dividing by it.
  EXPECT_EQ(vedba_histogram(v, 0, 5, 0.0, 3).bins[0], 0);
}

// --- Scrape grid.

TEST(SpectraKernels, ScrapeGridSizeCheckRefusesMoreThan90MillionCells) {
  EXPECT_TRUE(scrape_grid_too_large(1000, 0, 999999, 10));
  EXPECT_FALSE(scrape_grid_too_large(1000, 0, 999999, 12));
  EXPECT_TRUE(scrape_grid_too_large(100, 0, 1000, 0));  // a step of 0 would divide by zero
}

TEST(SpectraKernels, ScrapeIntegralAndCsvReadBackToTheGrid) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::int32_t> u(-9000, 9000);
  std::vector<std::int32_t> src(400), vedba(400);
  for (auto& v : src) v = u(rng);
  for (auto& v : vedba) v = u(rng) + 9000;
  FftPlans plans;
  ScrapeGrid g = scrape_grid(src, 4096.0, vedba, 0, 300, 32, 20, plans);
  ASSERT_EQ(g.rows, 14);  // windows 0-31 .. 260-291 inside 0 .. 300
  const double total = scrape_integral(g, 2, 5, 1, 3);
  double want = 0;
  for (int r = 1; r <= 3; ++r)
    for (int c = 2; c <= 5; ++c) want += g.cells[static_cast<std::size_t>(r * 17 + c)];
  EXPECT_NEAR(total, want, 1e-9);
  const std::string csv = scrape_grid_csv(g, 2, 5, 1, 3, 40.0);
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Frequency,2.5,3.75,5,6.25,VeDBA,FFT trace integral,");
  for (int r = 1; r <= 3; ++r) {
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream f(line);
    std::string field;
    std::getline(f, field, ',');
    EXPECT_EQ(field, std::to_string(r * 20));  // the event the row's window starts at
    for (int c = 2; c <= 5; ++c) {
      std::getline(f, field, ',');
      const double cell = g.cells[static_cast<std::size_t>(r * 17 + c)];
      EXPECT_NEAR(std::stod(field), cell, 1e-7 * std::max(1.0, std::abs(cell)));
    }
    std::getline(f, field, ',');
    EXPECT_NEAR(std::stod(field), g.vedba_smoothed[static_cast<std::size_t>(r)], 1e-7);
    std::getline(f, field, ',');
    EXPECT_NEAR(std::stod(field), g.fft_integral[static_cast<std::size_t>(r)], 1e-6 * g.fft_integral[static_cast<std::size_t>(r)]);
  }
  EXPECT_FALSE(std::getline(in, line));  // the last row ends the file
}

}  // namespace
}  // namespace trevant
