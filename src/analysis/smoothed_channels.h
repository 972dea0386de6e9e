// Kernels of the smaller derived channels: barometric altitude and the changes over a step, the
// running median, the analogue smoothing, the closed-window means of the magnetic speed sensor,
// the running variance, PPAM and the events-per-second histogram.
//
// Each works on plain spans with a small settings value and knows nothing of the application
// object; the operations in pressure_ops.h feed them the channels of the loaded split. Every
// kernel writes 0 where its window does not reach (the ends of the split).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace trevant {

// --- Settings read from boxes, held to their ranges.

// A median window from its box: `bad` when it does not parse, an even window raised by 1, held to
// 3 to 199. Always odd.
int median_window(std::optional<long long> typed, int bad = 7);
// The pressure step d of the changes: 1 when it does not parse, held to 1 to n - 1 (1 for n < 2).
std::int64_t pressure_step(std::optional<long long> typed, std::int64_t n);
// The ground pressure p0 in hbar: a decimal number above 0, else 1000.
double ground_pressure_hbar(std::string_view text);

// --- Pressure and altitude.

// Altitude in cm from a smoothed pressure (hbar x 100000) and p0 in hbar:
// (1 - (p / (p0 x 100000)) ^ 0.190295) x 4433000, truncated; 0 for a pressure at or below 0.
std::int32_t altitude_cm(std::int32_t pressure, double p0_hbar);
// alt[t] = altitude_cm(p[t]) for h <= t < n - h, 0 elsewhere.
void altitude_from_pressure(std::span<const std::int32_t> p, double p0_hbar, int h, std::span<std::int32_t> alt);
// out[t] = in[t + d] - in[t] (held to the int32 range) for 0 <= t < n - d; the last d events are
// left as they are. Nothing for d outside 1 to n - 1.
void step_change(std::span<const std::int32_t> in, std::int64_t d, std::span<std::int32_t> out);
// Smallest and largest of in[0 .. n - 2] (the last event is not looked at); {0, 0} for n < 2.
struct PressureRange {
  std::int32_t min = 0, max = 0, centre = 0;
};
PressureRange pressure_range(std::span<const std::int32_t> in);

// --- Running median.

enum class MedianForm : std::uint8_t {
  SortedWindow,  // a sorted copy of the window kept across events: O(n w) moves, O(n log w) compares
  NaiveSort,     // every window copied and sorted afresh (the reference)
};
// out[t] = the median of in[t - h .. t + h] (w odd, h = w / 2) for h <= t < n - h, 0 elsewhere.
// A window outside 3 to 199 or even is first made valid by median_window.
void running_median(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out,
                    MedianForm form = MedianForm::SortedWindow);

// --- Window means.

// The analogue smoothing: out[t] = (64-bit sum of in[t - h .. t + h - 1]) / 2h in double
// precision, truncated, for h <= t < n - h; 0 elsewhere. w is held to 2 to 200.
inline constexpr int kAnalogueWindowMin = 2, kAnalogueWindowMax = 200;
void analogue_smoothing(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out);

// The closed-window integer mean: out[t] = (sum of in[t - h .. t + h]) / (2h + 1), truncated toward
// zero, for h <= t < n - h; 0 elsewhere. h = w / 2, w >= 1.
void closed_window_mean(std::span<const std::int32_t> in, int w, std::span<std::int32_t> out);

// Length of (x - xo, y - yo, z - zo), truncated: the magnetic speed sensor sum.
void vector_length_with_offsets(std::span<const std::int32_t> x, std::span<const std::int32_t> y,
                                std::span<const std::int32_t> z, std::array<double, 3> offsets,
                                std::span<std::int32_t> out);

// --- Variance.

// out[t] = the population variance of v[t - h .. t + h - 1] (2h values) times 4096, truncated, for
// h <= t < n - h; 0 elsewhere. w is held to 2 to n. Values are taken relative to their overall
// mean, so the sliding sums lose no precision to a large level.
void running_variance(std::span<const double> v, std::int64_t w, std::span<std::int32_t> out);
// The same for integer values divided by `divisor`: the window sums are exact (128-bit), so the
// result is the exact variance rounded once.
void running_variance_int(std::span<const std::int32_t> x, double divisor, std::int64_t w,
                          std::span<std::int32_t> out);

// --- PPAM.

struct PpamSettings {
  double minimum = -89;   // x0: below it the fixed value L is used
  double below = 0;       // L
  double a = 0, b = 0, c = 0, d = 0;  // a x^3 + b x^2 + c x + d
  bool invert = false;    // x negated first
};
// out[t] = trunc(4096 x (vedba_smooth[t] / 4096 - f)), f = a x^3 + b x^2 + c x + d when x >= x0,
// else L; held to the int32 range (NaN gives 0).
void ppam(std::span<const std::int32_t> vedba_smooth, std::span<const double> x, const PpamSettings& s,
          std::span<std::int32_t> out);

// --- Events-per-second histogram.

// Runs of equal values of `seconds` from `begin` to `end` (exclusive): when the value changes, a
// run of length r with 0 < r < 100 adds 1 to bin r. The run in progress at the end is not counted.
std::array<std::int32_t, 100> seconds_histogram(std::span<const std::int32_t> seconds, std::int64_t begin,
                                                std::int64_t end);
// The fullest bin of 1 to 99 (first of equal maxima; 0 when all are empty).
int fullest_bin(const std::array<std::int32_t, 100>& bins);

}  // namespace trevant
