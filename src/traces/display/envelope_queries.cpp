#include "traces/display/envelope_queries.h"

namespace trevant {

std::pair<std::int32_t, std::int32_t> min_max_every(const ChannelEnvelope& e, const std::int32_t* values,
                                                    std::int64_t first, std::int64_t last) {
  std::int32_t lo = values[first], hi = lo;
  const std::int64_t s = e.stride();
  for (std::int64_t a = first; a < first + s && a <= last; ++a) {
    const auto [l, h] = e.min_max(values, a, last - (last - a) % s);
    lo = l < lo ? l : lo;
    hi = h > hi ? h : hi;
  }
  return {lo, hi};
}

std::int64_t last_above(const ChannelEnvelope& e, const std::int32_t* values, std::int64_t first, std::int64_t last,
                        std::int32_t threshold) {
  constexpr std::int64_t kBase = ChannelEnvelope::kBaseEvents, kFan = ChannelEnvelope::kFanOut;
  // In series numbers j of phase p: the events p + j x s. A block is `size` series events from a
  // multiple of its size, size = 64 x 8^l: the envelope answers it with one entry of level l.
  const std::int64_t s = e.stride(), p = first % s;
  auto event = [&](std::int64_t j) { return p + j * s; };
  auto block_high = [&](std::int64_t a, std::int64_t size) { return e.min_max(values, event(a), event(a + size - 1)).second; };
  const std::int64_t k0 = first / s;
  std::int64_t k = last / s + 1;  // series events k0 .. k - 1 are left
  while (k > k0) {
    if (k % kBase != 0 || k - kBase < k0) {
      if (values[event(k - 1)] > threshold) return event(k - 1);
      --k;
      continue;
    }
    // The largest whole block that ends at k and starts at k0 or later.
    std::int64_t size = kBase;
    while (k % (size * kFan) == 0 && k - size * kFan >= k0) size *= kFan;
    if (block_high(k - size, size) <= threshold) {
      k -= size;
      continue;
    }
    // Down to the last block of each smaller size whose highest value is above the threshold.
    std::int64_t a = k - size;
    while (size > kBase) {
      size /= kFan;
      std::int64_t c = a + (kFan - 1) * size;
      while (block_high(c, size) <= threshold) c -= size;
      a = c;
    }
    for (std::int64_t j = a + kBase - 1;; --j)
      if (values[event(j)] > threshold) return event(j);
  }
  return -1;
}

}  // namespace trevant
