#include "special/fly_wire.h"

#include <algorithm>
#include <cmath>

#include "platform/parallel.h"

namespace trevant {

int fly_offset_slider_position(std::optional<double> g) {
  const double v = g && std::isfinite(*g) ? *g : 0.0;
  if (v < -0.25 || v > 0.25) return kFlySliderCentre;
  // The small bias takes back the representation error of decimal hundredths (-0.07 x 100 is
  // -7.000000000000001) without moving any value that lies a thousandth or more from a step.
  const int p = static_cast<int>(std::trunc(v * 100.0 + kFlySliderCentre + 1e-9));
  return std::clamp(p, 0, kFlySliderMax);
}

double fly_offset_g(int position) { return (position - kFlySliderCentre) / 100.0; }

std::int32_t fly_offset_counts(int position) { return trunc_to_i32(fly_offset_g(position) * 4096.0); }

void apply_fly_offset(std::span<const std::int32_t> copy, int position, std::span<std::int32_t> out) {
  const double d = fly_offset_g(position) * 4096.0;
  const std::size_t n = std::min(copy.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = trunc_to_i32(static_cast<double>(copy[i]) + d);
}

namespace {

// The fast form. Sums are kept in double precision, where every partial sum of a window is a
// whole number below 2^53 and so exact. The quotient truncated toward zero is taken by a multiply:
// for a whole sum s and divisor d, (|s| + 0.5) / d lies at least 0.5 / d from any whole number,
// while the product with the rounded reciprocal errs by at most |mean| x 2^-52 <= 2^-21; so for
// d <= kMultiplyWindowLimit the truncated product equals the integer quotient exactly. Wider
// windows (never offered by the slider) use the exact division of the running mean.
constexpr int kMultiplyWindowLimit = 1 << 16;
constexpr std::int64_t kFlyBlock = 512;
// Each stretch is cut into this many lanes that slide in step: a lane's next addition waits on
// its last one, but the four lanes' additions are independent and overlap.
constexpr int kLanes = 4;
constexpr std::int64_t kLaneShortest = 4096;
// Threads take parts of at least this many events.
constexpr std::int64_t kFlyPart = std::int64_t{1} << 16;

// Means at events start[k] .. start[k] + len - 1 of each lane k (h <= start[k] and
// start[k] + len <= n - h).
template <int L>
void smooth_lanes(const std::int32_t* x, std::int32_t* y, std::int64_t h, const std::array<std::int64_t, L>& start,
                  std::int64_t len, double inv) {
  alignas(64) double run[L][kFlyBlock];
  std::array<double, L> s{};
  for (int k = 0; k < L; ++k)
    for (std::int64_t j = start[k] - h; j < start[k] + h; ++j) s[k] += x[j];
  for (std::int64_t j0 = 0; j0 < len; j0 += kFlyBlock) {
    const std::int64_t count = std::min(kFlyBlock, len - j0);
    // What enters and what leaves each window (none at a lane's first event: its sum is taken).
    for (int k = 0; k < L; ++k) {
      const std::int64_t t0 = start[k] + j0;
      std::int64_t i = 0;
      if (j0 == 0) run[k][i++] = 0.0;
      for (; i < count; ++i)
        run[k][i] = static_cast<double>(x[t0 + i + h - 1]) - static_cast<double>(x[t0 + i - h - 1]);
    }
    for (std::int64_t i = 0; i < count; ++i)
      for (int k = 0; k < L; ++k) {
        s[k] += run[k][i];
        run[k][i] = s[k];
      }
    for (int k = 0; k < L; ++k) {
      std::int32_t* o = y + start[k] + j0;
      const double* r = run[k];
      for (std::int64_t i = 0; i < count; ++i) o[i] = static_cast<std::int32_t>((r[i] + std::copysign(0.5, r[i])) * inv);
    }
  }
}

// Means at events b .. e - 1 of one channel.
void smooth_stretch(const std::int32_t* x, std::int32_t* y, std::int64_t h, std::int64_t b, std::int64_t e, double inv) {
  const std::int64_t len = e - b;
  std::int64_t done = 0;
  if (len >= kLanes * kLaneShortest) {
    const std::int64_t q = len / kLanes;
    std::array<std::int64_t, kLanes> start{};
    for (int k = 0; k < kLanes; ++k) start[static_cast<std::size_t>(k)] = b + k * q;
    smooth_lanes<kLanes>(x, y, h, start, q, inv);
    done = kLanes * q;
  }
  if (done < len) smooth_lanes<1>(x, y, h, {b + done}, len - done, inv);
}

void smooth_fly_resummed(const std::array<std::span<const std::int32_t>, kFlyChannels>& in, int w,
                         const std::array<std::span<std::int32_t>, kFlyChannels>& out) {
  const std::int64_t h = half_window(w);
  std::array<std::int64_t, kFlyChannels> n{};
  std::int64_t longest = 0;
  for (std::size_t c = 0; c < kFlyChannels; ++c) {
    std::fill(out[c].begin(), out[c].end(), 0);
    n[c] = static_cast<std::int64_t>(std::min(in[c].size(), out[c].size()));
    longest = std::max(longest, n[c]);
  }
  for (std::int64_t i = h; i < longest - h; ++i)
    for (std::size_t c = 0; c < kFlyChannels; ++c) {
      if (i >= n[c] - h) continue;
      std::int64_t sum = 0;
      for (std::int64_t k = i - h; k < i + h; ++k) sum += in[c][static_cast<std::size_t>(k)];
      out[c][static_cast<std::size_t>(i)] = static_cast<std::int32_t>(sum / (2 * h));
    }
}

}  // namespace

void smooth_fly_channels(const std::array<std::span<const std::int32_t>, kFlyChannels>& in, int w, WindowSums how,
                         const std::array<std::span<std::int32_t>, kFlyChannels>& out) {
  if (how != WindowSums::Sliding) {
    smooth_fly_resummed(in, w, out);
    return;
  }
  const int h = half_window(w);
  if (2 * h > kMultiplyWindowLimit) {
    for (std::size_t c = 0; c < kFlyChannels; ++c) {
      running_mean_integer(in[c], w, WindowSums::Sliding, out[c]);
      if (out[c].size() > in[c].size()) std::fill(out[c].begin() + static_cast<std::ptrdiff_t>(in[c].size()), out[c].end(), 0);
    }
    return;
  }
  // The valid events of every channel laid end to end, so that the threads share them evenly.
  std::array<std::int64_t, kFlyChannels + 1> first{};
  for (std::size_t c = 0; c < kFlyChannels; ++c) {
    const std::size_t len = std::min(in[c].size(), out[c].size());
    clear_ends(out[c].first(len), h);
    std::fill(out[c].begin() + static_cast<std::ptrdiff_t>(len), out[c].end(), 0);
    const auto n = static_cast<std::int64_t>(len);
    first[c + 1] = first[c] + (window_fits(n, h) ? n - 2 * h : 0);
  }
  const double inv = 1.0 / (2.0 * h);
  platform::parallel_ranges(0, first[kFlyChannels], kFlyPart, [&](std::int64_t b, std::int64_t e) {
    for (std::size_t c = 0; c < kFlyChannels; ++c) {
      const std::int64_t lo = std::max(b, first[c]), hi = std::min(e, first[c + 1]);
      if (lo < hi) smooth_stretch(in[c].data(), out[c].data(), h, h + lo - first[c], h + hi - first[c], inv);
    }
  });
}

}  // namespace trevant
