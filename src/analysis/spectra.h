// Kernels of the channel spectra: the discrete Fourier transforms (FFTW, double precision), the
// spectrum of one channel over a range with its peak, band-pass and backward transform, the zero
// crossings, the sliding FFT sweep and its smoothing, the sweep histogram, the smoothed-VeDBA
// histogram and the scrape grid with its integral and CSV text.
//
// Amplitudes are |X(k)|, the modulus of bin k, so that a tone reads the same whatever its phase:
// the spectral channels, the sweep, the grid file and the spectral thresholds are all in that
// measure. A bin k of a transform of length N lies at frequency k f / N for a sampling frequency
// f; bins from 1 to N/2 - 1 are searched, whatever the number of samples before the zero padding.
//
// Transforms go through FftPlans, which makes one plan per length once and reuses it.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace trevant {

// --- Plans.

// The transforms of one length N: complex forward and backward in place over one buffer, and a
// real-input forward transform (bins 0 to N/2) over its own buffers. Planned with the estimate
// flag on first use of each kind and kept.
class FftPlan {
 public:
  explicit FftPlan(int n);
  ~FftPlan();
  FftPlan(const FftPlan&) = delete;
  FftPlan& operator=(const FftPlan&) = delete;

  int size() const { return n_; }
  // The complex buffer of N values that forward() and backward() transform in place.
  std::span<std::complex<double>> data();
  void forward();   // sign -1
  void backward();  // sign +1, not divided by N
  // Real input: N values; after real_forward(), real_output() holds bins 0 .. N/2. The values
  // stay as the last user of this length left them (the transform does not change them): a
  // transform of fewer than N samples sets the rest to 0 itself.
  std::span<double> real_input();
  std::span<const std::complex<double>> real_output() const;
  void real_forward();

 private:
  struct Impl;
  int n_;
  std::unique_ptr<Impl> impl_;
};

// Plans by length, made once and reused; the least recently used are dropped beyond `capacity`
// lengths, so a view that changes length on every redraw does not pile up buffers.
class FftPlans {
 public:
  explicit FftPlans(std::size_t capacity = 8) : capacity_(capacity) {}
  FftPlan& get(int n);
  std::size_t size() const { return plans_.size(); }
  std::int64_t plans_made() const { return made_; }

 private:
  std::size_t capacity_;
  std::list<std::unique_ptr<FftPlan>> plans_;  // most recently used first
  std::int64_t made_ = 0;
};

// The smallest power of two not below n; 1 for n of 1 or less (`get_next_power`).
std::int32_t get_next_power(std::int32_t n);

// --- The spectrum of a range (`do_fft`).

// Sample counts that give a spectrum: 301 < n < 50000.
inline constexpr std::int64_t kFftMinSamplesExclusive = 301;
inline constexpr std::int64_t kFftMaxSamplesExclusive = 50000;
constexpr bool fft_sample_count_ok(std::int64_t n) {
  return n > kFftMinSamplesExclusive && n < kFftMaxSamplesExclusive;
}

struct SpectrumSettings {
  bool power_of_two = false;  // `fft_power_bank`: N = the next power of two of n, else N = n
  int bin_min = 1;            // `fft_slider_min_val`
  int bin_max = 300;          // `fft_slider_max_val`
  int band_half_width = 200;  // `fft_sb_val`
  bool lock_height = false;   // `fft_lock_height_val`
  double locked_height = 0;   // `fft_locked_height` before the transform
  double sampling_hz = 0;     // f
};

struct Spectrum {
  std::int64_t n = 0;  // samples
  std::int64_t N = 0;  // transform length
  // A(k) = |X(k)| for bins 1 .. N/2 - 1, 0 for the others; N values.
  std::vector<double> amplitude;
  // A(k) inside the band p - b <= k < p + b, 0 outside; N values.
  std::vector<double> band;
  // Re of the backward transform of the band-passed X, not divided by N; n values.
  std::vector<double> cleaned;
  int peak_bin = 0;
  double locked_height = 0;  // the plotted full-scale amplitude after the transform
  double peak_hz = 0;        // f p / N
  double peak_amplitude = 0;  // A(p)
  // The bins the peak was searched in: the lower slider's to the upper slider's, held to N/2 - 1
  // (last < first when the sliders hold no bin of this transform).
  int searched_first = 0, searched_last = 0;
  // The largest bin above the searched ones (up to N/2 - 1) when its amplitude is larger than the
  // peak's; 0 when there is none.
  int larger_above_bin = 0;
  double larger_above_amplitude = 0;
};

// The spectrum of `samples` (already in physical units). Needs at least one sample.
Spectrum channel_spectrum(std::span<const double> samples, const SpectrumSettings& s, FftPlans& plans);

// `calculate_crossing_fft`: out cleared; starting from the sign of cleaned[0], out[t] = 1 for
// left < t < right where the previous value was not negative and cleaned[t] is negative.
void zero_crossings(std::span<const std::int32_t> cleaned, std::int64_t left, std::int64_t right,
                    std::span<std::int32_t> out);

// --- FFT sweep (`window_fft`).

enum class PlanUse : std::uint8_t {
  Reused,    // one plan for every window
  PerEvent,  // a plan made and destroyed for each window (the reference for timing)
};

// For h <= t < n - h (h = L / 2): the dominant bin of the L samples from t - h, zero-padded to
// N = the next power of two of L. freq[t] = trunc(peak f / N x 100), amp[t] = trunc(peak
// amplitude x 10). Events outside are 0. `source` is divided by `divisor` first.
// L is held to 4 .. min(n, 65536).
inline constexpr int kSweepWindowMin = 4, kSweepWindowMax = 65536;
void fft_sweep(std::span<const std::int32_t> source, double divisor, int L, double sampling_hz, FftPlans& plans,
               std::span<std::int32_t> freq, std::span<std::int32_t> amp, PlanUse use = PlanUse::Reused);

// The sweep smoothing: sums[t] = the sum of freq over t - w/2 .. t + w/2 - 1 for w/2 <= t < n - w/2
// (0 elsewhere), then freq[t] = sums[t] / (2 (w/2)) for every event. w is held to 2 .. n.
void sweep_smoothing(std::span<std::int32_t> freq, int w, std::span<std::int32_t> sums);

// --- Sweep histogram (`fft_hist_display`).

struct SweepHistogram {
  std::array<std::int32_t, 1000> bins{};
  std::int32_t max_val = 0, min_val = 0;  // `hist_max_val`, `hist_min_val` (channel units)
  int first_bin = 0, last_bin = 0;        // first and last non-empty bins
  int bin_count = 0;                      // B
  std::int32_t largest = 0;               // largest count from the first to the last non-empty bin
};
// Over the white-line range a <= b (positions from `trace_position_Text`): extremes over
// a - 1 .. b - 2, counts over a - 1 .. b - 1 (held to the channel). `lock_max`: the top of the
// range is `clamp_value` instead of the largest value.
SweepHistogram sweep_histogram(std::span<const std::int32_t> sweep, std::int64_t a, std::int64_t b, int bin_count,
                               bool lock_max, std::int32_t clamp_value);

// --- Smoothed-VeDBA histogram.

struct VedbaHistogram {
  std::array<std::int32_t, 1000> bins{};
  std::int32_t largest = 0, smallest = 0;  // largest and smallest bin counts of 0 .. bins - 1
};
// Events from .. to (both included, held to the channel): bin = trunc(v / 4096 / max_g x
// (bins - 1)), counted when 0 <= bin < 1000. Nothing is counted when max_g is not above 0.
VedbaHistogram vedba_histogram(std::span<const std::int32_t> vedba_smooth, std::int64_t from, std::int64_t to,
                               double max_g, int bins);

// --- Scrape grid.

// Largest number of cells a grid may have: w (stop - start + 1) / s above it is refused.
inline constexpr std::int64_t kScrapeCellLimit = 90000000;
constexpr bool scrape_grid_too_large(std::int64_t w, std::int64_t start, std::int64_t stop, std::int64_t s) {
  return s <= 0 || w <= 0 || (w * (stop - start + 1)) / s > kScrapeCellLimit;
}

struct ScrapeGrid {
  // R rows of windows of w events; each row holds the bins 0 .. w/2 (up to half the sampling
  // rate): `columns` = w/2 + 1, cell (r, c) at r columns + c. Row r's window starts at event
  // start + r step.
  std::int64_t rows = 0, width = 0, columns = 0;
  std::int64_t start = 0, step = 0;
  std::vector<double> cells;
  std::vector<double> normalised;  // (cell - min) / (max - min); 0 when max = min
  double min = 0, max = 0;
  std::vector<double> vedba_smoothed;  // per row, divided by the largest row
  std::vector<double> fft_integral;    // per row
};

// Rows r with window start p = start + r s while the whole window p .. p + w - 1 lies within
// start .. stop (both inclusive) and within the source: cells (r, c) = |X(c)| of the w samples
// from p (divided by `divisor`), c = 1 .. w/2 (the bins above w/2 mirror these and are not kept);
// column 0 is 0. vedba_smoothed(r) = the sum of vedba / 4096 over the s events from
// start + r s - s/2 (those inside vedba_smooth), divided by the largest row's sum.
// The caller checks the size with scrape_grid_too_large first; throws std::bad_alloc when the
// memory cannot be had.
ScrapeGrid scrape_grid(std::span<const std::int32_t> source, double divisor, std::span<const std::int32_t> vedba_smooth,
                       std::int64_t start, std::int64_t stop, int w, int s, FftPlans& plans);

// fft_integral(r) = the sum of the cells of columns c0 .. c1 (held to the grid) for every row;
// returns the sum over rows r0 .. r1 (held to the grid).
double scrape_integral(ScrapeGrid& g, std::int64_t c0, std::int64_t c1, std::int64_t r0, std::int64_t r1);

// The grid CSV: "Frequency," then the frequency of each column c0 .. c1 (c f / w, held to the
// grid's columns) and a comma, "VeDBA,FFT trace integral,"; one line per row r0 .. r1: the event
// its window starts at, the cells of those columns (8 significant digits), VeDBA and integral,
// each followed by a comma (rows r0 .. r1, held to the grid). A grid without columns gives the
// header alone.
std::string scrape_grid_csv(const ScrapeGrid& g, std::int64_t c0, std::int64_t c1, std::int64_t r0, std::int64_t r1,
                            double sampling_hz);

}  // namespace trevant
