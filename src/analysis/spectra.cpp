/*
 * Runs the channel spectra on FFTW in double precision. FftPlan holds, per length, buffers and
 * plans that are allocated or made on first use, and FftPlans keeps them in most-recently-used
 * order so that each kernel asks for a length and reuses its buffers. channel_spectrum fills the
 * complex buffer, transforms forward, searches the peak between the sliders, zeroes the bins
 * outside the band and transforms back. fft_sweep and scrape_grid run the real-input transform
 * over sliding windows through the same cache. Every user of a length shares one real input, so
 * each caller writes or zeroes all N values it relies on before real_forward.
 */
#include "analysis/spectra.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "analysis/running_mean.h"
#include "platform/text.h"

namespace trevant {

// --- Plans.

struct FftPlan::Impl {
  // The complex buffer of n_ values, transformed in place by fwd and bwd; data() makes it on first
  // call.
  fftw_complex* buf = nullptr;
  fftw_plan fwd = nullptr, bwd = nullptr;
  // rin holds n_ real samples and rout the n_/2 + 1 bins of the real-input transform; real_input()
  // allocates both together.
  double* rin = nullptr;
  fftw_complex* rout = nullptr;
  fftw_plan r2c = nullptr;
  // Plans are destroyed before the buffers they were made over.
  ~Impl() {
    if (fwd) fftw_destroy_plan(fwd);
    if (bwd) fftw_destroy_plan(bwd);
    if (r2c) fftw_destroy_plan(r2c);
    fftw_free(buf);
    fftw_free(rin);
    fftw_free(rout);
  }
};

// A length below 1 is raised to 1, so every allocation below is of at least one element.
FftPlan::FftPlan(int n) : n_(std::max(1, n)), impl_(std::make_unique<Impl>()) {}
FftPlan::~FftPlan() = default;

namespace {
// Allocates through fftw_malloc, which aligns for FFTW's vector code, and turns a null return into
// std::bad_alloc.
template <class T>
T* fft_alloc(std::size_t count) {
  void* p = fftw_malloc(sizeof(T) * count);
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}
}  // namespace

// Allocates and zeroes the buffer only on the first call; later calls return the same memory with
// whatever the last transform left in it.
std::span<std::complex<double>> FftPlan::data() {
  if (!impl_->buf) {
    impl_->buf = fft_alloc<fftw_complex>(static_cast<std::size_t>(n_));
    // fftw_complex is two doubles, so 2 n_ doubles cover the buffer.
    std::fill_n(reinterpret_cast<double*>(impl_->buf), 2 * static_cast<std::size_t>(n_), 0.0);
  }
  return {reinterpret_cast<std::complex<double>*>(impl_->buf), static_cast<std::size_t>(n_)};
}

void FftPlan::forward() {
  // Makes sure the buffer exists before a plan is made over it; the plan is made once with
  // FFTW_ESTIMATE and then reused.
  data();
  if (!impl_->fwd) impl_->fwd = fftw_plan_dft_1d(n_, impl_->buf, impl_->buf, FFTW_FORWARD, FFTW_ESTIMATE);
  fftw_execute(impl_->fwd);
}

void FftPlan::backward() {
  data();
  // Unnormalised: a forward then a backward transform gives N times the input.
  if (!impl_->bwd) impl_->bwd = fftw_plan_dft_1d(n_, impl_->buf, impl_->buf, FFTW_BACKWARD, FFTW_ESTIMATE);
  fftw_execute(impl_->bwd);
}

// rin is zeroed when first allocated; rout is first written by real_forward.
std::span<double> FftPlan::real_input() {
  if (!impl_->rin) {
    impl_->rin = fft_alloc<double>(static_cast<std::size_t>(n_));
    impl_->rout = fft_alloc<fftw_complex>(static_cast<std::size_t>(n_ / 2 + 1));
    std::fill_n(impl_->rin, n_, 0.0);
  }
  return {impl_->rin, static_cast<std::size_t>(n_)};
}

std::span<const std::complex<double>> FftPlan::real_output() const {
  // An empty span until real_input has been called, because rout is null until then.
  return {reinterpret_cast<const std::complex<double>*>(impl_->rout), impl_->rout ? static_cast<std::size_t>(n_ / 2 + 1) : 0};
}

void FftPlan::real_forward() {
  real_input();
  // The estimate planner leaves the input alone, so it may be planned after the input is filled.
  if (!impl_->r2c) impl_->r2c = fftw_plan_dft_r2c_1d(n_, impl_->rin, impl_->rout, FFTW_ESTIMATE);
  fftw_execute(impl_->r2c);
}

// Linear search over the cached lengths; a hit moves to the front with splice, which keeps the
// FftPlan at its address, so a reference returned earlier stays valid until later gets of other
// lengths push it out past capacity.
FftPlan& FftPlans::get(int n) {
  for (auto it = plans_.begin(); it != plans_.end(); ++it) {
    if ((*it)->size() == n) {
      if (it != plans_.begin()) plans_.splice(plans_.begin(), plans_, it);
      return *plans_.front();
    }
  }
  // A miss makes a new plan at the front and drops from the back; a capacity of 0 counts as 1, so
  // the plan just made is never dropped.
  plans_.push_front(std::make_unique<FftPlan>(n));
  ++made_;
  while (plans_.size() > std::max<std::size_t>(1, capacity_)) plans_.pop_back();
  return *plans_.front();
}

// Doubles in 64 bits so the loop cannot overflow: n = 300 gives 512 and n = 512 gives 512; for n
// above 2^30 the result is held to INT32_MAX.
std::int32_t get_next_power(std::int32_t n) {
  if (n <= 1) return 1;
  std::int64_t p = 1;
  while (p < n) p <<= 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(p, std::numeric_limits<std::int32_t>::max()));
}

// --- Spectrum of a range.

Spectrum channel_spectrum(std::span<const double> samples, const SpectrumSettings& s, FftPlans& plans) {
  Spectrum out;
  const std::int64_t n = static_cast<std::int64_t>(samples.size());
  out.n = n;
  if (n < 1) return out;
  // With power_of_two, n = 1000 gives N = 1024 and bins lie at k f / 1024; otherwise N = n.
  const std::int64_t N = s.power_of_two ? get_next_power(static_cast<std::int32_t>(n)) : n;
  out.N = N;
  FftPlan& plan = plans.get(static_cast<int>(N));
  auto X = plan.data();
  // Samples fill the first n values and the padding is 0, so every value of the shared buffer is
  // written.
  for (std::int64_t k = 0; k < N; ++k) X[static_cast<std::size_t>(k)] = k < n ? samples[static_cast<std::size_t>(k)] : 0.0;
  plan.forward();

  auto& A = out.amplitude;
  A.assign(static_cast<std::size_t>(N), 0.0);
  const std::int64_t half = N / 2;
  // Bin 0 and the bins from N/2 up stay 0: for N = 1024, bins 1 to 511 are filled.
  for (std::int64_t k = 1; k < half; ++k) A[static_cast<std::size_t>(k)] = std::abs(X[static_cast<std::size_t>(k)]);

  // Peak: from the lower bin slider, strictly larger amplitudes inside the slider range.
  const auto amp = [&](std::int64_t k) { return k >= 0 && k < N ? A[static_cast<std::size_t>(k)] : 0.0; };
  // The peak starts at bin_min's amplitude (0 when bin_min is outside 0 .. N - 1); a later bin
  // must be strictly larger and inside bin_min .. bin_max, so ties keep the lower bin.
  int peak = s.bin_min;
  double best = amp(s.bin_min);
  // With lock_height the given height is kept; otherwise it follows best and ends as the peak
  // amplitude.
  out.locked_height = s.lock_height ? s.locked_height : best;
  for (std::int64_t k = 1; k < half; ++k) {
    const double a = A[static_cast<std::size_t>(k)];
    if (a > best && k >= s.bin_min && k <= s.bin_max) {
      best = a;
      peak = static_cast<int>(k);
      if (!s.lock_height) out.locked_height = a;
    }
  }
  out.peak_bin = peak;
  // Example: f = 100 Hz, N = 1024 and peak 50 give 4.88 Hz.
  out.peak_hz = s.sampling_hz * static_cast<double>(peak) / static_cast<double>(N);
  out.peak_amplitude = best;
  out.searched_first = s.bin_min;
  // Held to half - 1: with bin_max 300 and N = 400 this gives 199.
  out.searched_last = static_cast<int>(std::min<std::int64_t>(s.bin_max, half - 1));
  // A peak the sliders leave out: the largest bin above them, when it is larger.
  for (std::int64_t k = std::max<std::int64_t>(s.bin_max + 1, 1); k < half; ++k) {
    const double a = A[static_cast<std::size_t>(k)];
    if (a > best && a > out.larger_above_amplitude) {
      out.larger_above_amplitude = a;
      out.larger_above_bin = static_cast<int>(k);
    }
  }

  // Band-pass around the peak.
  const std::int64_t lo = static_cast<std::int64_t>(peak) - s.band_half_width;
  const std::int64_t hi = static_cast<std::int64_t>(peak) + s.band_half_width;
  out.band = A;
  for (std::int64_t k = 0; k < N; ++k) {
    if (k < lo || k >= hi) {
      X[static_cast<std::size_t>(k)] = 0.0;
      out.band[static_cast<std::size_t>(k)] = 0.0;
    }
  }
  // cleaned takes the real parts of the first n outputs, not divided by N; the outputs from the
  // padding are dropped.
  plan.backward();
  out.cleaned.resize(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) out.cleaned[static_cast<std::size_t>(k)] = X[static_cast<std::size_t>(k)].real();
  return out;
}

void zero_crossings(std::span<const std::int32_t> cleaned, std::int64_t left, std::int64_t right,
                    std::span<std::int32_t> out) {
  // All of out is cleared, including the events outside left .. right.
  std::fill(out.begin(), out.end(), 0);
  const std::int64_t n = static_cast<std::int64_t>(std::min(cleaned.size(), out.size()));
  if (n == 0) return;
  // The sign state starts from cleaned[0] even when left + 1 is later, so the first test compares
  // with cleaned[0].
  bool not_negative = cleaned[0] >= 0;
  for (std::int64_t t = std::max<std::int64_t>(left + 1, 0); t < std::min(right, n); ++t) {
    const bool now = cleaned[static_cast<std::size_t>(t)] >= 0;
    // Only falls from not negative to negative are marked. Example: 3, 1, -2, -1, 4, -5 marks
    // events 2 and 5.
    if (not_negative && !now) out[static_cast<std::size_t>(t)] = 1;
    not_negative = now;
  }
}

// --- Sweep.

void fft_sweep(std::span<const std::int32_t> source, double divisor, int L, double sampling_hz, FftPlans& plans,
               std::span<std::int32_t> freq, std::span<std::int32_t> amp, PlanUse use) {
  // n is the shortest of the three spans; output events past n are not touched.
  const std::int64_t n = static_cast<std::int64_t>(std::min({source.size(), freq.size(), amp.size()}));
  if (n < kSweepWindowMin) return;
  // L = 1000 with n = 5000 stays 1000, giving N = 1024 and h = 500. A source shorter than 4 events
  // returns before anything is written.
  L = static_cast<int>(std::clamp<std::int64_t>(L, kSweepWindowMin, std::min<std::int64_t>(n, kSweepWindowMax)));
  const int N = get_next_power(L);
  const int h = L / 2;
  // The events without a full window hold 0, not what an earlier sweep of another length left.
  for (const std::span<std::int32_t> out : {freq.first(static_cast<std::size_t>(n)), amp.first(static_cast<std::size_t>(n))}) {
    // Zeroes events 0 .. h - 1 and n - h .. n - 1, which the loop below never writes.
    std::fill(out.begin(), out.begin() + h, 0);
    std::fill(out.end() - h, out.end(), 0);
  }
  const int half = N / 2;
  // A divisor of 0 leaves the samples unscaled.
  const double scale = divisor != 0 ? 1.0 / divisor : 1.0;
  // Bin k reads as k f / N in hundredths of a hertz: f = 50, N = 1024 and k = 100 give 488 after
  // truncation.
  const double to_hz100 = sampling_hz / N * 100.0;
  std::unique_ptr<FftPlan> own;
  FftPlan* plan = nullptr;
  const auto take_plan = [&](FftPlan& p) {
    plan = &p;
    // The plan's input may still hold the samples of whatever transform of this length ran
    // before (a scrape grid, an earlier sweep of another window): the padding is set to 0 here,
    // and the windows below write only their first L values, which the real-input transform
    // leaves as they are.
    auto in = plan->real_input();
    std::fill(in.begin() + L, in.end(), 0.0);
  };
  // Reused takes the cached plan once; PerEvent makes a plan of its own in each window below.
  if (use == PlanUse::Reused) take_plan(plans.get(N));
  // The bins are compared by their squared moduli, in loops without a branch per bin: the
  // squared moduli of bins 0 .. half - 1 of one window (bin 0 then held at 0, below every other
  // bin) in a loop the compiler turns into vector arithmetic, their largest in four running maxima
  // of two lanes (one chain of comparisons would wait on itself; half is a multiple of 8 wherever
  // bins are searched), then the first bin that holds it, a search that stops at the peak. One
  // square root, at the peak.
  std::vector<double> power(static_cast<std::size_t>(half));
  const auto sq = [](const std::complex<double>& x) { return x.real() * x.real() + x.imag() * x.imag(); };
  using V = double __attribute__((vector_size(16)));
  const auto lanes = [](const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  for (std::int64_t t = h; t < n - h; ++t) {
    if (use == PlanUse::PerEvent) {
      // Assigning to own destroys the previous window's plan.
      own = std::make_unique<FftPlan>(N);
      take_plan(*own);
    }
    auto in = plan->real_input();
    const std::int32_t* src = source.data() + (t - h);
    // Only the first L values are written; take_plan zeroed the rest, and the real transform
    // leaves its input unchanged.
    for (int k = 0; k < L; ++k) in[static_cast<std::size_t>(k)] = src[k] * scale;
    plan->real_forward();
    const std::complex<double>* X = plan->real_output().data();
    // The search starts at bin 1, and a window whose largest bin is bin 1 reads bin 0.
    int peak = 0;
    // For L of 10 or less no search is made: peak stays 0, so freq is 0, and amp comes from bin 1.
    double best = sq(X[1]);
    if (L > 10) {
      // For L > 10, N is at least 16 and half is a power of two of at least 8, so the eight-wide
      // loop covers every bin.
      double* p = power.data();
      for (int k = 0; k < half; ++k) p[k] = sq(X[k]);
      // Squared moduli are never negative, so maxima that start at 0 never pick bin 0 over a
      // positive bin.
      p[0] = 0.0;
      V m0{}, m1{}, m2{}, m3{};
      for (int k = 0; k + 7 < half; k += 8) {
        const V a0 = lanes(p + k), a1 = lanes(p + k + 2), a2 = lanes(p + k + 4), a3 = lanes(p + k + 6);
        m0 = a0 > m0 ? a0 : m0;
        m1 = a1 > m1 ? a1 : m1;
        m2 = a2 > m2 ? a2 : m2;
        m3 = a3 > m3 ? a3 : m3;
      }
      m0 = m1 > m0 ? m1 : m0;
      m2 = m3 > m2 ? m3 : m2;
      m0 = m2 > m0 ? m2 : m0;
      best = std::max(m0[0], m0[1]);
      // Finds the first bin from 1 that holds exactly the maximum, which came from the same stored
      // values. A peak in bin 1, or all bins 0 (found at bin 1), reports 0.
      const int first = static_cast<int>(std::find(p + 1, p + half, best) - p);
      peak = first > 1 && first < half ? first : 0;
    }
    freq[static_cast<std::size_t>(t)] = trunc_to_i32(peak * to_hz100);
    // amp is 10 times the modulus: a squared modulus of 4 gives 20.
    amp[static_cast<std::size_t>(t)] = trunc_to_i32(std::sqrt(best) * 10.0);
  }
}

void sweep_smoothing(std::span<std::int32_t> freq, int w, std::span<std::int32_t> sums) {
  const std::int64_t n = static_cast<std::int64_t>(std::min(freq.size(), sums.size()));
  std::fill(sums.begin(), sums.end(), 0);
  if (n < 2) return;
  // w = 5 gives h = 2 and a window of the 4 events t - 2 .. t + 1, so an odd w drops its last
  // event.
  const std::int64_t ww = std::clamp<std::int64_t>(w, 2, n);
  const std::int64_t h = ww / 2;
  std::int64_t sum = 0;
  // Primes the sum with freq[0 .. 2h - 1], the window of the first written event, t = h.
  for (std::int64_t i = 0; i < 2 * h && i < n; ++i) sum += freq[static_cast<std::size_t>(i)];
  for (std::int64_t t = h; t < n - h; ++t) {
    // sum holds freq[t - h .. t + h - 1].
    sums[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    // Adds freq[t + h] and drops freq[t - h], so the sum covers t - h + 1 .. t + h for the next
    // event.
    if (t + h < n) sum += freq[static_cast<std::size_t>(t + h)];
    sum -= freq[static_cast<std::size_t>(t - h)];
  }
  // Runs after every sum is written, so the divisions never feed back into the sums; events
  // outside get 0. Example: h = 2 and a sum of 10 give 2.
  for (std::int64_t t = 0; t < n; ++t)
    freq[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(sums[static_cast<std::size_t>(t)] / (2 * h));
}

// --- Sweep histogram.

SweepHistogram sweep_histogram(std::span<const std::int32_t> sweep, std::int64_t a, std::int64_t b, int bin_count,
                               bool lock_max, std::int32_t clamp_value) {
  SweepHistogram h;
  h.bin_count = std::clamp(bin_count, 2, 300);
  const std::int64_t n = static_cast<std::int64_t>(sweep.size());
  // A range given the wrong way round is swapped.
  if (a > b) std::swap(a, b);
  // Extremes over a - 1 .. b - 2, held to the channel: a = 1 and b = 10 scan events 0 .. 8.
  const std::int64_t e0 = std::max<std::int64_t>(a - 1, 0);
  const std::int64_t e1 = std::min<std::int64_t>(b - 2, n - 1);
  if (e0 <= e1) {
    h.max_val = h.min_val = sweep[static_cast<std::size_t>(e0)];
    for (std::int64_t t = e0; t <= e1; ++t) {
      h.max_val = std::max(h.max_val, sweep[static_cast<std::size_t>(t)]);
      h.min_val = std::min(h.min_val, sweep[static_cast<std::size_t>(t)]);
    }
  }
  // The lower end is then set to 0, so the bins span 0 .. max_val; a value of -width or less gives
  // a negative k and is not counted.
  h.min_val = 0;
  if (lock_max) h.max_val = clamp_value;
  // Example: max 3000 with B = 300 gives width 10, and a value of 1234 goes to bin 123. A width of
  // 0 or less counts nothing.
  const double width = (static_cast<double>(h.max_val) - h.min_val) / h.bin_count;
  if (width > 0) {
    // Counts run over a - 1 .. b - 1, one event past the extremes; any k from 0 to 999 is counted,
    // including bins at or above B.
    const std::int64_t c1 = std::min<std::int64_t>(b - 1, n - 1);
    for (std::int64_t t = e0; t <= c1; ++t) {
      const double k = std::trunc((sweep[static_cast<std::size_t>(t)] - h.min_val) / width);
      if (k >= 0 && k < 1000) ++h.bins[static_cast<std::size_t>(k)];
    }
  }
  h.first_bin = h.last_bin = 0;
  bool seen = false;
  // Scans all 1000 bins, since counts can land above B - 1; largest stays 0 when nothing was
  // counted.
  for (int k = 0; k < 1000; ++k) {
    if (h.bins[static_cast<std::size_t>(k)] == 0) continue;
    if (!seen) h.first_bin = k;
    seen = true;
    h.last_bin = k;
  }
  for (int k = h.first_bin; seen && k <= h.last_bin; ++k) h.largest = std::max(h.largest, h.bins[static_cast<std::size_t>(k)]);
  return h;
}

// --- Smoothed-VeDBA histogram.

VedbaHistogram vedba_histogram(std::span<const std::int32_t> vedba_smooth, std::int64_t from, std::int64_t to,
                               double max_g, int bins) {
  VedbaHistogram h;
  // The index scale is bins - 1, so bins = 1 puts every value in bin 0.
  bins = std::clamp(bins, 1, 1000);
  const std::int64_t n = static_cast<std::int64_t>(vedba_smooth.size());
  if (max_g > 0 && std::isfinite(max_g)) {
    for (std::int64_t t = std::max<std::int64_t>(from, 0); t <= std::min(to, n - 1); ++t) {
      // Example: v = 8192 (2 g), max_g = 4 and bins = 101 give bin 50; values above max_g land
      // above bins - 1 and still count while under 1000.
      const double k = std::trunc(vedba_smooth[static_cast<std::size_t>(t)] / 4096.0 / max_g * (bins - 1));
      if (k >= 0 && k < 1000) ++h.bins[static_cast<std::size_t>(k)];
    }
  }
  // largest and smallest cover bins 0 .. bins - 1, starting from bin 0's count.
  h.largest = h.smallest = h.bins[0];
  for (int k = 0; k < bins; ++k) {
    h.largest = std::max(h.largest, h.bins[static_cast<std::size_t>(k)]);
    h.smallest = std::min(h.smallest, h.bins[static_cast<std::size_t>(k)]);
  }
  return h;
}

// --- Scrape grid.

ScrapeGrid scrape_grid(std::span<const std::int32_t> source, double divisor, std::span<const std::int32_t> vedba_smooth,
                       std::int64_t start, std::int64_t stop, int w, int s, FftPlans& plans) {
  ScrapeGrid g;
  const std::int64_t n = static_cast<std::int64_t>(source.size());
  if (w < 1 || s < 1 || start < 0) return g;
  // Every window lies inside start .. stop (both ends inclusive) and inside the channel: a window
  // that ran past "Stop" would mix in events the researcher left out.
  std::int64_t rows = 0;
  // Example: start 0, stop 999, w 256 and s 128 give windows at 0, 128, ... 640 (one at 768 would
  // end at 1023): 6 rows.
  for (std::int64_t p = start; p + w - 1 <= stop && p + w <= n; p += s) ++rows;
  g.rows = rows;
  g.width = w;
  g.columns = w / 2 + 1;
  g.start = start;
  g.step = s;
  const std::int64_t cols = g.columns;
  g.cells.assign(static_cast<std::size_t>(rows * cols), 0.0);
  g.normalised.assign(g.cells.size(), 0.0);
  g.vedba_smoothed.assign(static_cast<std::size_t>(rows), 0.0);
  g.fft_integral.assign(static_cast<std::size_t>(rows), 0.0);
  if (rows == 0) return g;
  // The plan has length w exactly, and each row writes all w inputs, so nothing left by earlier
  // users of this length remains.
  FftPlan& plan = plans.get(w);
  const double scale = divisor != 0 ? 1.0 / divisor : 1.0;
  for (std::int64_t r = 0; r < rows; ++r) {
    const std::int64_t p = start + r * s;
    auto in = plan.real_input();
    for (int k = 0; k < w; ++k) in[static_cast<std::size_t>(k)] = source[static_cast<std::size_t>(p + k)] * scale;
    plan.real_forward();
    const auto X = plan.real_output();
    double* row = g.cells.data() + r * cols;
    // Bins above w/2 mirror those below (|X(w - c)| = |X(c)| for real input): kept once.
    for (int c = 1; c < cols; ++c) row[c] = std::abs(X[static_cast<std::size_t>(c)]);
  }
  const auto [mn, mx] = std::minmax_element(g.cells.begin(), g.cells.end());
  g.min = *mn;
  g.max = *mx;
  const double range = g.max - g.min;
  // A grid of equal cells leaves normalised at 0.
  if (range > 0)
    for (std::size_t i = 0; i < g.cells.size(); ++i) g.normalised[i] = (g.cells[i] - g.min) / range;

  const std::int64_t nv = static_cast<std::int64_t>(vedba_smooth.size());
  double largest = 0;
  for (std::int64_t r = 0; r < rows; ++r) {
    // Sums centred on the window start: s = 128 sums events p - 64 .. p + 63, held to the channel.
    const std::int64_t first = start + r * s - s / 2;
    double sum = 0;
    for (std::int64_t t = std::max<std::int64_t>(first, 0); t < std::min(first + s, nv); ++t)
      sum += vedba_smooth[static_cast<std::size_t>(t)] / 4096.0;
    g.vedba_smoothed[static_cast<std::size_t>(r)] = sum;
    largest = std::max(largest, sum);
  }
  // Divided by the largest row so that row reads 1; the sums are left as they are when none is
  // above 0.
  if (largest > 0)
    for (auto& v : g.vedba_smoothed) v /= largest;
  return g;
}

// Recomputes fft_integral for every row over columns c0 .. c1 and keeps it in the grid for
// scrape_grid_csv; c0 > c1 or r0 > r1 gives 0.
double scrape_integral(ScrapeGrid& g, std::int64_t c0, std::int64_t c1, std::int64_t r0, std::int64_t r1) {
  if (g.rows == 0 || g.columns == 0) return 0;
  c0 = std::clamp<std::int64_t>(c0, 0, g.columns - 1);
  c1 = std::clamp<std::int64_t>(c1, 0, g.columns - 1);
  g.fft_integral.assign(static_cast<std::size_t>(g.rows), 0.0);
  for (std::int64_t r = 0; r < g.rows; ++r) {
    double sum = 0;
    for (std::int64_t c = c0; c <= c1; ++c) sum += g.cells[static_cast<std::size_t>(r * g.columns + c)];
    g.fft_integral[static_cast<std::size_t>(r)] = sum;
  }
  double total = 0;
  for (std::int64_t r = std::max<std::int64_t>(r0, 0); r <= std::min(r1, g.rows - 1); ++r)
    total += g.fft_integral[static_cast<std::size_t>(r)];
  return total;
}

namespace {
// General format with 8 significant digits.
std::string g8(double v) { return platform::format_general(v, 8); }
}  // namespace

std::string scrape_grid_csv(const ScrapeGrid& g, std::int64_t c0, std::int64_t c1, std::int64_t r0, std::int64_t r1,
                            double sampling_hz) {
  std::string out = "Frequency,";
  if (g.columns > 0) {
    c0 = std::clamp<std::int64_t>(c0, 0, g.columns - 1);
    c1 = std::clamp<std::int64_t>(c1, 0, g.columns - 1);
  }
  // Column c lies at c f / w: w = 256, f = 100 and c = 64 give 25.
  for (std::int64_t c = c0; g.columns > 0 && c <= c1; ++c) out += g8(static_cast<double>(c) / g.width * sampling_hz) + ",";
  out += "VeDBA,FFT trace integral,\n";
  // Writes the integral stored by the last scrape_integral call, so that call must come first with
  // the same columns; each row is labelled by its window's first event.
  for (std::int64_t r = std::max<std::int64_t>(r0, 0); g.columns > 0 && r <= std::min(r1, g.rows - 1); ++r) {
    out += std::to_string(g.start + r * g.step) + ",";
    for (std::int64_t c = c0; c <= c1; ++c) out += g8(g.cells[static_cast<std::size_t>(r * g.columns + c)]) + ",";
    out += g8(g.vedba_smoothed[static_cast<std::size_t>(r)]) + "," + g8(g.fft_integral[static_cast<std::size_t>(r)]) + ",\n";
  }
  return out;
}

}  // namespace trevant
