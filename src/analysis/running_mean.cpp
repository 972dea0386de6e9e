#include "analysis/running_mean.h"

#include <algorithm>

namespace trevant {

void window_sums_exact(std::span<const std::int32_t> in, int h, WindowSums how, std::span<std::int64_t> out) {
  const std::int64_t n = static_cast<std::int64_t>(in.size());
  if (h < 1 || !window_fits(n, h) || out.size() < in.size()) return;
  for_each_sum_block<std::int64_t>(std::array{in.data()}, h, h, n - h, how,
                                   [&](std::int64_t t0, std::int64_t len, const std::int64_t* const* sums) {
                                     std::copy_n(sums[0], len, out.begin() + t0);
                                   });
}

void window_sums_single(std::span<const std::int32_t> in, int h, WindowSums how, std::span<float> out) {
  const std::int64_t n = static_cast<std::int64_t>(in.size());
  if (h < 1 || !window_fits(n, h) || out.size() < in.size()) return;
  for_each_sum_block<float>(std::array{in.data()}, h, h, n - h, how,
                            [&](std::int64_t t0, std::int64_t len, const float* const* sums) {
                              std::copy_n(sums[0], len, out.begin() + t0);
                            });
}

namespace {
// The integer means of events h .. end - 1 into out.
void integer_means(std::span<const std::int32_t> in, int h, std::int64_t end, WindowSums how, std::span<std::int32_t> out) {
  // The integer form sums exactly in both re-summing references.
  const WindowSums exact = how == WindowSums::Sliding ? WindowSums::Sliding : WindowSums::Resummed;
  // The quotient truncated toward zero, by a division in double precision (far cheaper than a
  // 64-bit integer division): |sum| < 2^41 and 2h <= 2^31, so a quotient just below a whole
  // number k lies at least 1 / (2h) below it, which is more than a rounding of the double
  // quotient can bridge; the result equals the integer division exactly. The sum itself is
  // exact in double (|sum| < 2^53).
  const double w2 = 2.0 * h;
  std::int32_t* y = out.data();
  for_each_sum_block<double>(std::array{in.data()}, h, h, end, exact,
                             [&](std::int64_t t0, std::int64_t count, const double* const* sums) {
                               const double* s = sums[0];
                               std::int32_t* o = y + t0;
                               for (std::int64_t i = 0; i < count; ++i) o[i] = static_cast<std::int32_t>(s[i] / w2);
                             });
}
}  // namespace

void running_mean_integer(std::span<const std::int32_t> in, int w, WindowSums how, std::span<std::int32_t> out) {
  const std::size_t len = std::min(in.size(), out.size());
  const std::int64_t n = static_cast<std::int64_t>(len);
  const int h = half_window(w);
  clear_ends(out.first(len), h);
  if (!window_fits(n, h)) return;
  integer_means(in, h, n - h, how, out);
}

void running_mean_integer_held(std::span<const std::int32_t> in, int w, WindowSums how, std::span<std::int32_t> out) {
  const std::size_t len = std::min(in.size(), out.size());
  const std::int64_t n = static_cast<std::int64_t>(len);
  const int h = half_window(w);
  if (!window_fits(n, h)) {
    std::fill_n(out.begin(), len, 0);
    return;
  }
  integer_means(in, h, full_windows_end(n, h), how, out);
  hold_ends_full(out.first(len), h);
}

}  // namespace trevant
