/*
 * Derives smoothed and secondary int32 channels from raw ones: running medians, window means,
 * variances, pressure altitudes, step changes, vector lengths and the PPAM residual, plus the
 * small helpers that turn typed settings into usable window sizes and reference pressures. Most
 * channel functions first zero the events outside h .. n - h - 1 with clear_ends, then return
 * early when the window does not fit, so a short channel reads as all zeros. Long ranges are split
 * across threads by platform::parallel_ranges, and each part restarts its own sums or sorted
 * window, so the parts never depend on each other.
 */
#include "analysis/smoothed_channels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/running_mean.h"
#include "platform/parallel.h"
#include "platform/text.h"

namespace trevant {

int median_window(std::optional<long long> typed, int bad) {
  // An absent value falls back to `bad`; an even value is raised to the next odd one and the
  // result held to 3 .. 199, so 8 gives 9, 1 gives 3 and 200 gives 199.
  long long w = typed ? *typed : bad;
  if (w % 2 == 0) w += 1;
  w = std::clamp<long long>(w, 3, 199);
  return static_cast<int>(w);
}

std::int64_t pressure_step(std::optional<long long> typed, std::int64_t n) {
  // With n of 0 or 1 the upper bound is still 1, so the step is always at least 1.
  const std::int64_t hi = std::max<std::int64_t>(1, n - 1);
  return std::clamp<std::int64_t>(typed ? *typed : 1, 1, hi);
}

double ground_pressure_hbar(std::string_view text) {
  const auto v = platform::parse_double(text);
  // Unparsable, infinite, NaN, zero or negative text all give the 1000 hbar default.
  if (!v || !std::isfinite(*v) || *v <= 0) return 1000.0;
  return *v;
}

std::int32_t altitude_cm(std::int32_t pressure, double p0_hbar) {
  // The `!(p0_hbar > 0)` form also rejects a NaN reference.
  if (pressure <= 0 || !(p0_hbar > 0)) return 0;
  // Pressure is read in units of 1/100000 hbar, so a reading equal to p0_hbar * 100000 gives ratio
  // 1 and altitude 0; 4433000 is the formula's 44330 m expressed in centimetres.
  const double ratio = static_cast<double>(pressure) / (p0_hbar * 100000.0);
  return trunc_to_i32((1.0 - std::pow(ratio, 0.190295)) * 4433000.0);
}

void altitude_from_pressure(std::span<const std::int32_t> p, double p0_hbar, int h, std::span<std::int32_t> alt) {
  const auto n = static_cast<std::int64_t>(std::min(p.size(), alt.size()));
  clear_ends(alt.first(static_cast<std::size_t>(n)), h);
  for (std::int64_t t = h; t < n - h; ++t) alt[t] = altitude_cm(p[t], p0_hbar);
}

void step_change(std::span<const std::int32_t> in, std::int64_t d, std::span<std::int32_t> out) {
  const auto n = static_cast<std::int64_t>(std::min(in.size(), out.size()));
  // A step outside 1 .. n - 1 leaves `out` untouched, and otherwise the last d entries are not
  // written.
  if (d < 1 || d >= n) return;
  for (std::int64_t t = 0; t < n - d; ++t)
    out[t] = clamp_to_i32(static_cast<std::int64_t>(in[t + d]) - in[t]);
}

PressureRange pressure_range(std::span<const std::int32_t> in) {
  PressureRange r;
  if (in.size() < 2) return r;
  // The search covers every value but the last one.
  const auto [lo, hi] = std::minmax_element(in.begin(), in.end() - 1);
  r.min = *lo;
  r.max = *hi;
  // The difference is taken in 64 bits so that extremes of opposite sign cannot overflow; with min
  // 100 and max 201 the centre is 101 / 2 + 100 = 150.
  r.centre = static_cast<std::int32_t>((static_cast<std::int64_t>(r.max) - r.min) / 2 + r.min);
  return r;
}

// --- Running median.

namespace {

// Medians of the events [b, e) (h <= b, e <= n - h): the window's sorted copy is built once at b,
// then each step replaces the value leaving by the value entering with one move of the values
// between their two positions.
void median_sorted(const std::int32_t* x, int h, std::int64_t b, std::int64_t e, std::int32_t* out) {
  const int w = 2 * h + 1;
  // Each parallel part builds its own sorted copy of the 2h + 1 values centred on b, so s[h] is
  // the median.
  std::vector<std::int32_t> win(x + b - h, x + b + h + 1);
  std::sort(win.begin(), win.end());
  std::int32_t* s = win.data();
  out[b] = s[h];
  for (std::int64_t t = b + 1; t < e; ++t) {
    const std::int32_t leaving = x[t - h - 1], entering = x[t + h];
    if (leaving != entering) {
      // Position of the leaving value (one of its copies).
      const std::int32_t* pos = std::lower_bound(s, s + w, leaving);
      auto i = static_cast<std::ptrdiff_t>(pos - s);
      if (entering > leaving) {
        // Slide the values in (i, j) one place left, where j is the first value above entering.
        const std::int32_t* up = std::upper_bound(s + i + 1, s + w, entering);
        const auto j = static_cast<std::ptrdiff_t>(up - s);
        // Example: s = [1,3,5,7,9], leaving 3 (i = 1), entering 8 gives j = 4; 5 and 7 move left
        // and s becomes [1,5,7,8,9].
        std::memmove(s + i, s + i + 1, static_cast<std::size_t>(j - 1 - i) * sizeof(std::int32_t));
        s[j - 1] = entering;
      } else {
        // Slide the values in [k, i) one place right, where k is the first value at or above entering.
        const std::int32_t* lo = std::lower_bound(s, s + i, entering);
        const auto k = static_cast<std::ptrdiff_t>(lo - s);
        // Example: s = [1,3,5,7,9], leaving 7 (i = 3), entering 2 gives k = 1; 3 and 5 move right
        // and s becomes [1,2,3,5,9].
        std::memmove(s + k + 1, s + k, static_cast<std::size_t>(i - k) * sizeof(std::int32_t));
        s[k] = entering;
      }
    }
    out[t] = s[h];
  }
}

void median_naive(const std::int32_t* x, int h, std::int64_t b, std::int64_t e, std::int32_t* out) {
  std::vector<std::int32_t> win(static_cast<std::size_t>(2 * h + 1));
  for (std::int64_t t = b; t < e; ++t) {
    std::copy(x + t - h, x + t + h + 1, win.begin());
    std::sort(win.begin(), win.end());
    out[t] = win[static_cast<std::size_t>(h)];
  }
}

}  // namespace

void running_median(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out, MedianForm form) {
  const auto n = static_cast<std::int64_t>(std::min(in.size(), out.size()));
  // w is passed as the typed value, so the default 7 is never used here; the window is w made odd
  // and held to 3 .. 199.
  w = median_window(w, 7);
  const int h = w / 2;
  clear_ends(out.first(static_cast<std::size_t>(n)), h);
  if (n <= 2 * static_cast<std::int64_t>(h)) return;
  const std::int32_t* x = in.data();
  std::int32_t* y = out.data();
  if (form == MedianForm::NaiveSort) {
    median_naive(x, h, h, n - h, y);
    return;
  }
  // Each thread receives a disjoint range [b, e) and writes only out[b .. e - 1].
  platform::parallel_ranges(h, n - h, kParallelPart,
                            [&](std::int64_t b, std::int64_t e) { median_sorted(x, h, b, e, y); });
}

// --- Window means.

void analogue_smoothing(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out) {
  const auto n = static_cast<std::int64_t>(std::min(in.size(), out.size()));
  w = std::clamp(w, kAnalogueWindowMin, kAnalogueWindowMax);
  const int h = w / 2;
  clear_ends(out.first(static_cast<std::size_t>(n)), h);
  if (!window_fits(n, h)) return;
  // Like the running mean, each window covers the 2h values t - h .. t + h - 1, and trunc_to_i32
  // truncates the quotient toward zero.
  const double w2 = 2.0 * h;
  std::int32_t* y = out.data();
  for_each_sum_block<double>(std::array{in.data()}, h, h, n - h, WindowSums::Sliding,
                             [&](std::int64_t t0, std::int64_t len, const double* const* sums) {
                               for (std::int64_t i = 0; i < len; ++i) y[t0 + i] = trunc_to_i32(sums[0][i] / w2);
                             });
}

void closed_window_mean(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out) {
  const auto n = static_cast<std::int64_t>(std::min(in.size(), out.size()));
  // Unlike the running mean, this window is closed: it holds the 2h + 1 values t - h .. t + h. A w
  // below 2 gives h = 0, so the output copies the input.
  const std::int64_t h = std::max(w, 1) / 2;
  clear_ends(out.first(static_cast<std::size_t>(n)), h);
  if (n <= 2 * h) return;
  const std::int64_t count = 2 * h + 1;
  std::int64_t sum = 0;
  // This sum is the window for t = h; each later event adds in[t + h] and drops in[t - h - 1].
  for (std::int64_t k = 0; k < count; ++k) sum += in[k];
  for (std::int64_t t = h; t < n - h; ++t) {
    if (t > h) sum += static_cast<std::int64_t>(in[t + h]) - in[t - h - 1];
    out[t] = static_cast<std::int32_t>(sum / count);
  }
}

void vector_length_with_offsets(std::span<const std::int32_t> x, std::span<const std::int32_t> y,
                                std::span<const std::int32_t> z, std::array<double, 3> off,
                                std::span<std::int32_t> out) {
  const std::size_t n = std::min({x.size(), y.size(), z.size(), out.size()});
  for (std::size_t t = 0; t < n; ++t) {
    const double a = x[t] - off[0], b = y[t] - off[1], c = z[t] - off[2];
    // The length is in the input's own units, truncated toward zero.
    out[t] = trunc_to_i32(std::sqrt(a * a + b * b + c * c) / 4096.0 * 4096.0);
  }
}

// --- Variance.

void running_variance(std::span<const double> v, std::int64_t w, std::span<std::int32_t> out) {
  const auto n = static_cast<std::int64_t>(std::min(v.size(), out.size()));
  // w is held to 2 .. max(2, n), and a window as long as the channel then leaves the whole row 0.
  w = std::clamp<std::int64_t>(w, 2, std::max<std::int64_t>(2, n));
  const std::int64_t h = w / 2;
  clear_ends(out.first(static_cast<std::size_t>(n)), h);
  if (n <= 2 * h) return;
  double centre = 0;
  // Subtracting the channel's overall mean does not change the variance, but it keeps s1 and s2
  // small, so the difference s2 / count - m² loses less precision.
  for (std::int64_t t = 0; t < n; ++t) centre += v[t];
  centre /= static_cast<double>(n);
  const double count = 2.0 * static_cast<double>(h);
  // Sliding sums, summed afresh every block so rounding cannot build up along the split.
  constexpr std::int64_t kFresh = 4096;
  double s1 = 0, s2 = 0;
  for (std::int64_t t = h; t < n - h; ++t) {
    if ((t - h) % kFresh == 0) {
      s1 = s2 = 0;
      for (std::int64_t k = t - h; k < t + h; ++k) {
        const double e = v[k] - centre;
        s1 += e;
        s2 += e * e;
      }
    } else {
      const double in = v[t + h - 1] - centre, gone = v[t - h - 1] - centre;
      s1 += in - gone;
      s2 += in * in - gone * gone;
    }
    const double m = s1 / count;
    // Rounding can push the difference slightly below 0, so it is held at 0; the output is the
    // variance times 4096.
    const double var = std::max(0.0, s2 / count - m * m);
    out[t] = trunc_to_i32(var * 4096.0);
  }
}

void running_variance_int(std::span<const std::int32_t> x, double divisor, std::int64_t w,
                          std::span<std::int32_t> out) {
  const auto n = static_cast<std::int64_t>(std::min(x.size(), out.size()));
  w = std::clamp<std::int64_t>(w, 2, std::max<std::int64_t>(2, n));
  const std::int64_t h = w / 2;
  clear_ends(out.first(static_cast<std::size_t>(n)), h);
  // A zero divisor returns after clearing the ends, leaving events h .. n - h - 1 as they were.
  if (n <= 2 * h || divisor == 0) return;
  const std::int64_t count = 2 * h;
  __int128 s1 = 0, s2 = 0;
  for (std::int64_t k = 0; k < count; ++k) {
    s1 += x[k];
    s2 += static_cast<__int128>(x[k]) * x[k];
  }
  // The result is the variance of x / divisor times 4096. Example: window [2,4], count 2 and
  // divisor 1 give num = 2·20 − 6² = 4, and 4 · 4096 / 4 = 4096, that is, variance 1.
  const long double scale = 4096.0L / (static_cast<long double>(divisor) * divisor) /
                            (static_cast<long double>(count) * count);
  for (std::int64_t t = h; t < n - h; ++t) {
    if (t > h) {
      const std::int64_t in = x[t + h - 1], gone = x[t - h - 1];
      s1 += in - gone;
      s2 += static_cast<__int128>(in) * in - static_cast<__int128>(gone) * gone;
    }
    // count^2 x variance = count x s2 - s1^2, exact.
    const __int128 num = static_cast<__int128>(count) * s2 - s1 * s1;
    out[t] = trunc_to_i32(static_cast<double>(static_cast<long double>(num) * scale));
  }
}

// --- PPAM.

void ppam(std::span<const std::int32_t> vedba_smooth, std::span<const double> x, const PpamSettings& s,
          std::span<std::int32_t> out) {
  const std::size_t n = std::min({vedba_smooth.size(), x.size(), out.size()});
  for (std::size_t t = 0; t < n; ++t) {
    const double v = s.invert ? -x[t] : x[t];
    // Values below the minimum use the fixed `below` instead of the cubic in v.
    const double f = v >= s.minimum ? s.b * v * v + s.a * v * v * v + s.c * v + s.d : s.below;
    // The polynomial is in g, so the output is VeDBA minus f, kept in units of 1/4096 g.
    out[t] = trunc_to_i32((vedba_smooth[t] / 4096.0 - f) * 4096.0);
  }
}

// --- Events-per-second histogram.

std::array<std::int32_t, 100> seconds_histogram(std::span<const std::int32_t> seconds, std::int64_t begin,
                                                std::int64_t end) {
  std::array<std::int32_t, 100> bins{};
  begin = std::max<std::int64_t>(begin, 0);
  end = std::min<std::int64_t>(end, static_cast<std::int64_t>(seconds.size()));
  if (begin >= end) return bins;
  std::int64_t run = 1;
  for (std::int64_t t = begin + 1; t < end; ++t) {
    // Counts runs of equal consecutive seconds values; a run is counted into bins[run] when the
    // value changes, so [5,5,5,6,...] adds one to bins[3].
    if (seconds[t] == seconds[t - 1]) {
      ++run;
      continue;
    }
    // Runs of 100 or more events fit no bin and are dropped.
    if (run > 0 && run < 100) ++bins[static_cast<std::size_t>(run)];
    run = 1;
  }
  return bins;
}

int fullest_bin(const std::array<std::int32_t, 100>& bins) {
  int best = 1;
  // Bin 0 is never chosen as a winner; the strict comparison makes the lowest index win a tie.
  for (int i = 2; i < 100; ++i)
    if (bins[i] > bins[best]) best = i;
  // Returns 0 when no run was counted at all.
  return bins[best] > 0 ? best : 0;
}

}  // namespace trevant
