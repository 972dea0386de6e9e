#include "vis3d/builders/marked_stats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "platform/parallel.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace trevant {

std::array<std::int32_t, kPieValues> count_marked_values(std::span<const std::int32_t> marked) {
  // Four tables of counts: consecutive events with the same value do not wait on one another.
  std::array<std::array<std::int32_t, kPieValues + 1>, 4> c{};
  const std::size_t n = marked.size();
  auto slot = [](std::int32_t m) {
    return static_cast<std::uint32_t>(m) < static_cast<std::uint32_t>(kPieValues) ? static_cast<std::size_t>(m)
                                                                                    : std::size_t{kPieValues};
  };
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++c[0][slot(marked[i])];
    ++c[1][slot(marked[i + 1])];
    ++c[2][slot(marked[i + 2])];
    ++c[3][slot(marked[i + 3])];
  }
  for (; i < n; ++i) ++c[0][slot(marked[i])];
  std::array<std::int32_t, kPieValues> out{};
  for (int m = 0; m < kPieValues; ++m) out[m] = c[0][m] + c[1][m] + c[2][m] + c[3][m];
  return out;
}

PieLists pie_statistics(std::span<const std::int32_t> marked, std::int64_t left, std::int64_t right) {
  PieLists p;
  const std::int64_t n = static_cast<std::int64_t>(marked.size());
  const std::int64_t l = std::clamp<std::int64_t>(left, 0, n), r = std::clamp<std::int64_t>(right, l, n);
  p.pie = count_marked_values(marked.subspan(static_cast<std::size_t>(l), static_cast<std::size_t>(r - l)));
  p.piet = count_marked_values(marked);
  const double view = std::max<std::int64_t>(right - left, 1);
  const double split = std::max<std::int64_t>(n, 1);
  for (int m = 0; m < kPieValues; ++m) {
    p.pie_f[m] = static_cast<float>(p.pie[m] / view);
    p.pie_i[m] = static_cast<std::int32_t>(p.pie[m] / view * 10000.0);
    p.piet_f[m] = static_cast<float>(p.piet[m] / split);
    p.piet_i[m] = static_cast<std::int32_t>(p.piet[m] / split * 10000.0);
  }
  for (int m = 1; m < kPieValues; ++m) {
    p.pie_start[m] = p.pie_start[m - 1] + p.pie_i[m - 1];
    p.piet_start[m] = p.piet_start[m - 1] + p.piet_i[m - 1];
  }
  return p;
}

namespace {

// First and last event of the centred window and the window's first offset below i.
struct CentredWindow {
  std::int64_t first, last, below, above;  // values i - below ... i + above
};
CentredWindow centred_window(int w, std::int64_t n) {
  const std::int64_t h = w / 2;
  if (w % 2 == 1) return {h, n - 1 - h, h, h};
  return {h + 1, n - h - 1, h, h - 1};
}

constexpr std::int64_t kMagicBits = 0x4338000000000000;  // 1.5 x 2^52
constexpr double kMagic = 6755399441055744.0;

#if defined(__x86_64__) && defined(__GNUC__)
// The sliding sum four events at a time, for sums below 2^51 in magnitude: o[0 ... count - 1]
// = s(j) x factor with s(0) = sum, s(j + 1) = s(j) + enter[j] - leave[j]; enter[count - 1] is not
// read. The four steps entering a vector are added up inside it (a prefix sum in two shifts), so
// the only chain from one vector to the next is one integer addition; the integer sums turn into
// doubles by the exponent trick, exactly, as in the scalar form.
__attribute__((target("avx2"))) void sliding_mean_avx2(const std::int32_t* enter, const std::int32_t* leave,
                                                       std::int64_t sum, std::int64_t count, double factor,
                                                       double* o) {
  if (count <= 0) return;
  o[0] = (std::bit_cast<double>(sum + kMagicBits) - kMagic) * factor;
  const __m256d magic = _mm256_set1_pd(kMagic), f = _mm256_set1_pd(factor);
  // The carried sum holds the exponent trick's bits already: each sum is then a double's pattern.
  __m256i carry = _mm256_set1_epi64x(sum + kMagicBits);
  std::int64_t j = 0;
  // Steps j ... j + 3 give the sums of events j + 1 ... j + 4.
  for (; j + 5 <= count; j += 4) {
    const __m256i in = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(enter + j)));
    const __m256i out = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(leave + j)));
    const __m256i d = _mm256_sub_epi64(in, out);
    const __m256i pairs = _mm256_add_epi64(d, _mm256_slli_si256(d, 8));  // d0, d0+d1, d2, d2+d3
    const __m256i low = _mm256_blend_epi32(_mm256_setzero_si256(), _mm256_permute4x64_epi64(pairs, 0x55), 0xF0);
    const __m256i steps = _mm256_add_epi64(pairs, low);  // d0, d0+d1, d0+d1+d2, all four
    const __m256i s = _mm256_add_epi64(carry, steps);
    carry = _mm256_add_epi64(carry, _mm256_permute4x64_epi64(steps, 0xFF));
    const __m256d v = _mm256_sub_pd(_mm256_castsi256_pd(s), magic);
    _mm256_storeu_pd(o + j + 1, _mm256_mul_pd(v, f));
  }
  sum = _mm256_extract_epi64(carry, 0) - kMagicBits;
  for (; j + 1 < count; ++j) {
    sum += static_cast<std::int64_t>(enter[j]) - leave[j];
    o[j + 1] = (std::bit_cast<double>(sum + kMagicBits) - kMagic) * factor;
  }
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// Events [first, last] of the centred mean (window values i - below ... i + above).
void centred_mean_part(std::span<const std::int32_t> x, std::int64_t below, std::int64_t above, double factor,
                       int w, std::int64_t first, std::int64_t last, SlidingForm form, std::span<double> out) {
  // One event per step (or the vector form above, where it may run): the sums run in blocks, a
  // tight integer pass keeps the sliding sum, then a pass the compiler vectorises turns the block
  // into doubles. Sums below 2^51 in magnitude convert by the exponent trick (add 1.5 x 2^52 as
  // bits, subtract it as a double), exactly.
  const bool small_sums = static_cast<std::int64_t>(w) < (std::int64_t{1} << 19);
  constexpr std::int64_t kBlock = 1024;
  std::int64_t sums[kBlock];
  std::int64_t sum = 0;
  for (std::int64_t k = first - below; k <= first + above; ++k) sum += x[k];
#if defined(__x86_64__) && defined(__GNUC__)
  if (small_sums && form == SlidingForm::fastest && has_avx2())
    return sliding_mean_avx2(x.data() + first + above + 1, x.data() + first - below, sum, last - first + 1, factor,
                             out.data() + first);
#endif
  const std::int32_t* enter = x.data() + above + 1;  // x[i + 1 + above]
  const std::int32_t* leave = x.data() - below;      // x[i - below]
  for (std::int64_t b0 = first; b0 <= last; b0 += kBlock) {
    const std::int64_t len = std::min(kBlock, last - b0 + 1);
    // No update after the part's last event: past the last event of all, its entering value
    // would lie past the channel.
    const std::int64_t updates = b0 + len - 1 == last ? len - 1 : len;
    const std::int32_t* in = enter + b0;
    const std::int32_t* out_of = leave + b0;
    for (std::int64_t j = 0; j < updates; ++j) {
      sums[j] = sum;
      sum += static_cast<std::int64_t>(in[j]) - out_of[j];
    }
    if (updates < len) sums[len - 1] = sum;
    double* o = out.data() + b0;
    if (small_sums) {
      for (std::int64_t j = 0; j < len; ++j) o[j] = (std::bit_cast<double>(sums[j] + kMagicBits) - kMagic) * factor;
    } else {
      for (std::int64_t j = 0; j < len; ++j) o[j] = static_cast<double>(sums[j]) * factor;
    }
  }
}

// Events per part of the centred mean run on its own thread: a part of the vector form takes about
// 0.1 ms, well above the cost of handing it to a thread, and few parts keep few threads waited
// for when the machine is busy and one of them is descheduled.
constexpr std::int64_t kSmoothingPart = 1 << 18;

}  // namespace

void centred_mean(std::span<const std::int32_t> x, double divisor, int w, std::span<double> out, SlidingForm form) {
  const std::int64_t n = static_cast<std::int64_t>(std::min(x.size(), out.size()));
  const CentredWindow cw = centred_window(std::max(w, 1), n);
  if (w < 1 || cw.first > cw.last) {
    std::fill(out.begin(), out.end(), 0.0);
    return;
  }
  // Only the ends are zeroed: every event between them is written below.
  std::fill(out.begin(), out.begin() + cw.first, 0.0);
  std::fill(out.begin() + cw.last + 1, out.end(), 0.0);
  // One multiplication per event: the quotient by the window differs from a division by at most
  // an ulp or so.
  const double factor = (1.0 / divisor) * (1.0 / w);
  // Parts of the events run on several threads, each from a window sum of its own: integer sums,
  // so the result is the same however the events are cut.
  platform::parallel_ranges(cw.first, cw.last + 1, kSmoothingPart, [&](std::int64_t b, std::int64_t e) {
    centred_mean_part(x, cw.below, cw.above, factor, w, b, e - 1, form, out);
  });
}

void centred_mean_resummed(std::span<const std::int32_t> x, double divisor, int w, std::span<double> out) {
  std::fill(out.begin(), out.end(), 0.0);
  const std::int64_t n = static_cast<std::int64_t>(std::min(x.size(), out.size()));
  if (w < 1) return;
  const CentredWindow cw = centred_window(w, n);
  for (std::int64_t i = cw.first; i <= cw.last; ++i) {
    double s = 0;
    for (std::int64_t k = i - cw.below; k <= i + cw.above; ++k) s += x[k] * (1.0 / divisor);
    out[i] = s / w;
  }
}

void depth_rate(std::span<const std::int32_t> pressure_smooth, std::span<const double> pitch_degrees, int d,
                int frequency, std::span<double> out) {
  std::fill(out.begin(), out.end(), 0.0);
  const std::int64_t n =
      static_cast<std::int64_t>(std::min({pressure_smooth.size(), pitch_degrees.size(), out.size()}));
  if (d < 1) return;
  const std::int64_t h = d / 2;
  auto p = [&](std::int64_t i) { return pressure_smooth[i] / 100000.0 * 10.3; };
  const bool odd = d % 2 == 1;
  const std::int64_t first = odd ? h + 1 : h, last = odd ? n - h - 1 : std::min(n - h, n - 1);
  for (std::int64_t i = std::max<std::int64_t>(first, h); i <= last; ++i) {
    if (i - h < 0) continue;
    const double s = std::sin(pitch_degrees[i] * std::numbers::pi / 180.0);
    if (s == 0.0) continue;
    const double dp = odd ? p(i + h) - p(i - h) : p(i + h - 1) - p(i - h);
    out[i] = dp * frequency / d / s;
  }
}

RandomSource default_random_source(unsigned seed) {
  auto gen = std::make_shared<std::minstd_rand>(seed);
  return [gen] { return static_cast<std::uint32_t>((*gen)()); };
}

void undulation(const RandomSourceMaker& make_source, std::span<double> out) {
  const RandomSource next = make_source ? make_source(3) : default_random_source(3);
  double a[5];
  for (double& x : a) x = static_cast<double>(next() % 100 + 1) * 0.01;
  constexpr double rad = std::numbers::pi / 180.0;
  double lo = 0, hi = 0;
  for (std::size_t e = 0; e < out.size(); ++e) {
    const double t = static_cast<double>(e) * rad;
    const double s = a[0] * std::sin(1.4 * t) + std::sin(t) + a[1] * std::sin(1.83 * t) + a[2] * std::sin(7.1 * t) +
                     a[3] * std::sin(0.37 * t) + a[4] * std::sin(13.5 * t);
    out[e] = std::abs(s);
    if (e == 0) lo = hi = out[e];
    lo = std::min(lo, out[e]);
    hi = std::max(hi, out[e]);
  }
  for (double& v : out) v = hi > lo ? (v - lo) / (hi - lo) * 0.2 + 0.8 : 0.8;
}

}  // namespace trevant
