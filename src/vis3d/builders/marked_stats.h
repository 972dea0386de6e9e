// Marked-event pie statistics, the second smoothing of the XYZ dot plot (acceleration, pitch and
// the pitch-corrected depth rate) and the undulation pattern: kernels over plain arrays.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace trevant {

inline constexpr int kPieValues = 10;  // marked-event values 0 ... 9

struct PieLists {
  std::array<std::int32_t, kPieValues> pie{}, pie_i{}, pie_start{};
  std::array<float, kPieValues> pie_f{};
  std::array<std::int32_t, kPieValues> piet{}, piet_i{}, piet_start{};
  std::array<float, kPieValues> piet_f{};
};

// Counts of each value 0 ... 9 among `marked`; other values (negative ones, cluster numbers) are
// not counted.
std::array<std::int32_t, kPieValues> count_marked_values(std::span<const std::int32_t> marked);

// The eight lists: view counts over events [left, right) of the split's marked-event channel,
// split counts over all of it; shares of the view over max(right - left, 1) events and of the
// split over its length; running starts in ten-thousandths.
PieLists pie_statistics(std::span<const std::int32_t> marked, std::int64_t left, std::int64_t right);

// ---- second smoothing ----
// Settings are held to their floors: window 5, pitch window 2, depth step 2, body mass 0.1 kg.
inline constexpr int kSecondSmoothingMin = 5;
inline constexpr int kPitchSmoothingMin = 2;
inline constexpr int kDepthDiffStepMin = 2;
inline constexpr float kBodyMassMin = 0.1f;

// How centred_mean keeps its sliding sums: four events per vector step where the processor has
// the instructions (chosen at run time), or one event per step. Both give the same bits.
enum class SlidingForm { fastest, one_per_step };

// The centred running mean of x / divisor over a window of w values: for odd w the values
// i - h ... i + h for h <= i <= n - 1 - h; for even w the values i - h ... i + h - 1 for
// h + 1 <= i <= n - h - 1 (h = w / 2); 0 elsewhere. Sliding sums, each scaled by one
// multiplication (within a few ulps of the quotient); `out` holds n values.
void centred_mean(std::span<const std::int32_t> x, double divisor, int w, std::span<double> out,
                  SlidingForm form = SlidingForm::fastest);
// The same by re-summing every window (the reference of the sliding form).
void centred_mean_resummed(std::span<const std::int32_t> x, double divisor, int w, std::span<double> out);

// Depth rate along the body axis, metres per second: with p = pressure / 100,000 x 10.3, step d,
// h = d / 2, rate f: odd d: (p(i + h) - p(i - h)) f / d / sin(q(i)) for h + 1 <= i <= n - h - 1;
// even d: (p(i + h - 1) - p(i - h)) f / d / sin(q(i)) for h <= i <= n - h. 0 elsewhere and where
// sin q(i) is 0. q in degrees.
void depth_rate(std::span<const std::int32_t> pressure_smooth, std::span<const double> pitch_degrees, int d,
                int frequency, std::span<double> out);

// ---- undulation ----
// A source of pseudo-random numbers (non-negative), made afresh with a seed at each call.
using RandomSource = std::function<std::uint32_t()>;
using RandomSourceMaker = std::function<RandomSource(unsigned seed)>;
RandomSource default_random_source(unsigned seed);

// Five amplitudes (random mod 100 + 1) x 0.01 from a source seeded with 3, then per event e (angles
// in degrees) |a1 sin 1.4e + sin e + a2 sin 1.83e + a3 sin 7.1e + a4 sin 0.37e + a5 sin 13.5e|,
// rescaled to 0.8 ... 1.0 (all 0.8 when the values do not vary).
void undulation(const RandomSourceMaker& make_source, std::span<double> out);

}  // namespace trevant
