// The running mean, the one smoothing rule of every derived channel, and the window sums behind it.
//
// For a window of w events let h = w / 2 (rounded down). The mean at event t is the sum of the
// 2h values t - h .. t + h - 1 divided by 2h, for h <= t < n - h, and 0 outside that range; an odd
// window therefore holds w - 1 values and sits half an event before t. A window below 2 is held to
// 2, so 2h is never 0; a window longer than the channel leaves the whole channel 0.
//
// Window sums are kept as sliding sums: the sum at t + 1 is the sum at t plus the value entering
// and minus the value leaving, so a channel costs O(n) whatever the window. The re-summing forms,
// O(n * w), are kept as the reference that tests and benchmarks compare with.
//
// Two numeric forms:
//   - integer: the exact sum divided by 2h, truncated toward zero (the sum is 64-bit, so no
//     window of int32 values can overflow it);
//   - single: the sum taken to single precision. The sliding form rounds the exact sum once. The
//     literal re-summing form (WindowSums::ResummedSingle) adds the values one by one in single
//     precision; the two agree bit for bit while every partial sum stays below 2^24 in magnitude
//     (every integer of that size is a float), and beyond it the sliding form is the more accurate.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

#include "platform/parallel.h"

namespace trevant {

enum class WindowSums : std::uint8_t {
  Sliding,         // O(n): one addition and one subtraction per event
  Resummed,        // O(n * w): every window summed afresh, exactly
  ResummedSingle,  // O(n * w): every window summed afresh in single precision, value by value
};

// h = w / 2 with w held to at least 2.
inline int half_window(int w) { return (w < 2 ? 2 : w) / 2; }

// True when the channel holds at least one valid event for half-window h.
inline bool window_fits(std::int64_t n, int h) { return n > 2 * static_cast<std::int64_t>(h); }

// A float truncated toward zero into int32; NaN gives 0 and values beyond the range are held to it.
// Branch-free, so the loops that store channels can use vector instructions.
inline std::int32_t trunc_to_i32(double v) {
  v = v == v ? v : 0.0;
  v = std::min(std::max(v, -2147483648.0), 2147483647.0);
  return static_cast<std::int32_t>(v);
}
// The same for a float, computed in single precision so that loops over floats stay vectorised:
// every float inside the int32 range converts exactly, the largest float below 2^31 is
// 2147483520, and anything at or above 2^31 is held to the int32 maximum as in double precision.
inline std::int32_t trunc_to_i32(float v) {
  float c = v == v ? v : 0.0f;
  c = std::min(std::max(c, -2147483648.0f), 2147483520.0f);
  const auto r = static_cast<std::int32_t>(c);
  return v >= 2147483648.0f ? std::numeric_limits<std::int32_t>::max() : r;
}
inline std::int32_t clamp_to_i32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Window sums asked for at t = h, h + 1, ..., n - h - 1, in that order (the sliding form keeps
// the sum of the previous event). h must be at least 1 and the window must fit (window_fits).
class WindowSummer {
 public:
  WindowSummer(const std::int32_t* x, int h, WindowSums how) : x_(x), h_(h), how_(how) {}

  // The exact sum of x[t - h .. t + h - 1].
  std::int64_t exact(std::int64_t t) {
    if (how_ == WindowSums::Sliding && started_) {
      sum_ += static_cast<std::int64_t>(x_[t + h_ - 1]) - x_[t - h_ - 1];
      return sum_;
    }
    std::int64_t s = 0;
    for (std::int64_t k = t - h_; k < t + h_; ++k) s += x_[k];
    started_ = true;
    sum_ = s;
    return s;
  }

  // The sum in single precision: the exact sum rounded once, or, for ResummedSingle, the values
  // added one by one in single precision.
  float single(std::int64_t t) {
    if (how_ != WindowSums::ResummedSingle) return static_cast<float>(exact(t));
    float s = 0.0f;
    for (std::int64_t k = t - h_; k < t + h_; ++k) s += static_cast<float>(x_[k]);
    return s;
  }

 private:
  const std::int32_t* x_;
  std::int64_t h_;
  WindowSums how_;
  bool started_ = false;
  std::int64_t sum_ = 0;
};

// Window sums handed out in blocks, so the work done with them runs as a plain loop over arrays
// that the compiler can vectorise: `body(t0, len, sums)` is called for consecutive blocks of the
// events begin .. end - 1, with sums[k][i] the sum of channel k at event t0 + i, as T (float: the
// single-precision form of `single`; double: the exact sum converted once; int64: exact). The
// channels share h; h <= begin and end <= n - h + 1 must hold (the windows lie inside the
// channel).
inline constexpr std::int64_t kSumBlock = 1024;

namespace detail {
template <class T, class P, std::size_t K, class Body>
void sum_blocks_in_order(const std::array<P, K>& x, int h, std::int64_t begin, std::int64_t end, WindowSums how,
                         Body& body) {
  if (begin >= end) return;
  alignas(64) T sums[K][kSumBlock];
  std::array<std::int64_t, K> run{};  // the sliding sums at the last event of the previous block
  for (std::int64_t t0 = begin; t0 < end; t0 += kSumBlock) {
    const std::int64_t len = std::min(kSumBlock, end - t0);
    for (std::size_t k = 0; k < K; ++k) {
      const std::int32_t* xk = x[k];
      T* out = sums[k];
      if (how == WindowSums::Sliding) {
        std::int64_t s = run[k];
        std::int64_t i = 0;
        if (t0 == begin) {
          s = 0;
          for (std::int64_t j = begin - h; j < begin + h; ++j) s += xk[j];
          out[0] = static_cast<T>(s);
          i = 1;
        }
        for (; i < len; ++i) {
          s += static_cast<std::int64_t>(xk[t0 + i + h - 1]) - xk[t0 + i - h - 1];
          out[i] = static_cast<T>(s);
        }
        run[k] = s;
      } else {
        WindowSummer resum(xk, h, how);
        for (std::int64_t i = 0; i < len; ++i) {
          if constexpr (std::is_same_v<T, float>)
            out[i] = resum.single(t0 + i);
          else
            out[i] = static_cast<T>(resum.exact(t0 + i));
        }
      }
    }
    const T* rows[K];
    for (std::size_t k = 0; k < K; ++k) rows[k] = sums[k];
    body(t0, len, rows);
  }
}
}  // namespace detail

// Parts of at least this many events run on separate threads.
inline constexpr std::int64_t kParallelPart = std::int64_t{1} << 16;

// The range is cut into parts run on several threads (platform/parallel.h), each starting its
// own sums: the body is called from several threads at once, for disjoint blocks, and must write
// only the events of its block.
template <class T, class P, std::size_t K, class Body>
void for_each_sum_block(const std::array<P, K>& x, int h, std::int64_t begin, std::int64_t end, WindowSums how,
                        Body&& body) {
  platform::parallel_ranges(begin, end, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    detail::sum_blocks_in_order<T>(x, h, b, e, how, body);
  });
}

// Sets the events outside h .. n - h - 1 to 0 (the whole row when the window does not fit).
inline void clear_ends(std::span<std::int32_t> row, std::int64_t edge) {
  const auto n = static_cast<std::int64_t>(row.size());
  if (edge < 0) edge = 0;
  if (2 * edge >= n) {
    std::fill(row.begin(), row.end(), 0);
    return;
  }
  std::fill(row.begin(), row.begin() + edge, 0);
  std::fill(row.end() - edge, row.end(), 0);
}

// Gives the events outside h .. n - h - 1 the value of the nearest event inside (the first and the
// last full window), so that a smoothed channel's ends read as data rather than as 0. Nothing
// changes when the window does not fit.
inline void hold_ends(std::span<std::int32_t> row, std::int64_t edge) {
  const auto n = static_cast<std::int64_t>(row.size());
  if (edge <= 0 || 2 * edge >= n) return;
  std::fill(row.begin(), row.begin() + edge, row[static_cast<std::size_t>(edge)]);
  std::fill(row.end() - edge, row.end(), row[static_cast<std::size_t>(n - edge - 1)]);
}

// The acceleration family (static and dynamic acceleration, VeDBA and its kin, their smoothed
// copies and squared deviations) takes its means at every event with a full window, h .. n - h
// (the window of n - h ends on the last event): events h .. full_windows_end(n, h) - 1.
inline std::int64_t full_windows_end(std::int64_t n, int h) { return n - h + 1; }

// Gives the events before h the value at h and those after n - h the value at n - h: the ends of
// a channel computed at every event with a full window. Nothing changes when the window does not
// fit.
inline void hold_ends_full(std::span<std::int32_t> row, std::int64_t h) {
  const auto n = static_cast<std::int64_t>(row.size());
  if (h <= 0 || 2 * h >= n) return;
  std::fill(row.begin(), row.begin() + h, row[static_cast<std::size_t>(h)]);
  std::fill(row.end() - (h - 1), row.end(), row[static_cast<std::size_t>(n - h)]);
}

// Exact window sums: out[t] = sum of in[t - h .. t + h - 1] for h <= t < n - h; other entries are
// left as they are. `out` has in.size() entries. Resummed and ResummedSingle both sum exactly here.
void window_sums_exact(std::span<const std::int32_t> in, int h, WindowSums how, std::span<std::int64_t> out);

// Single-precision window sums over the same events (see the forms above).
void window_sums_single(std::span<const std::int32_t> in, int h, WindowSums how, std::span<float> out);

// The integer running mean of `in` into `out` (same length, distinct): 0 outside h .. n - h - 1.
void running_mean_integer(std::span<const std::int32_t> in, int w, WindowSums how, std::span<std::int32_t> out);

// The same mean at every event with a full window, h .. n - h, and the ends held to it
// (hold_ends_full); the whole row 0 when the window does not fit.
void running_mean_integer_held(std::span<const std::int32_t> in, int w, WindowSums how, std::span<std::int32_t> out);

}  // namespace trevant
