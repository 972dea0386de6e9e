/*
 * Caches, per curve, the lowest and highest y of each block of kBlock strided vertices, so min_max
 * can answer a long range from its two ragged ends plus the whole blocks between them. The on/off
 * switch, the count of y writes and the build counter are process-wide. On each call, follow
 * compares the array, its size, that write count, n and k with the last call's and drops every
 * curve when any of them differ, so min_max must call it before it reads curves_.
 */
#include "render/frame/strip_envelopes.h"

#include <algorithm>
#include <atomic>

namespace trevant {

namespace {
bool g_envelopes = true;
std::atomic<std::uint64_t> g_writes{0};
std::atomic<std::int64_t> g_builds{0};

// y of strided vertex j: array vertex j k.
float y_of(std::span<const float> d, int k, std::int64_t j) {
  // Each vertex takes two floats, so array vertex m keeps its y at 2m + 1; j = 5 with k = 3 reads
  // d[31].
  return d[static_cast<std::size_t>(2 * j * k + 1)];
}
}  // namespace

void set_strip_envelope_drawing(bool on) { g_envelopes = on; }
bool strip_envelope_drawing() { return g_envelopes; }
void strip_curves_written() { ++g_writes; }
std::int64_t strip_envelope_builds() { return g_builds.load(); }

std::pair<std::int64_t, std::int64_t> StripEnvelopes::series(std::size_t values, std::int64_t n, int row, int k) {
  if (n <= 0 || row < 0 || k < 1) return {0, -1};
  const std::int64_t start = static_cast<std::int64_t>(row) * n;
  const std::int64_t end = std::min<std::int64_t>(start + n, static_cast<std::int64_t>(values / 2));  // past the last vertex
  if (end <= start) return {0, -1};
  // first rounds start up to a multiple of k and last rounds end - 1 down: n = 100, row 1, k = 3
  // and 400 floats give 34 ... 66, which are array vertices 102 ... 198.
  return {(start + k - 1) / k, (end - 1) / k};
}

void StripEnvelopes::follow(std::span<const float> d, std::int64_t n, int k) {
  const std::uint64_t writes = g_writes.load();
  if (data_ == d.data() && size_ == d.size() && writes_ == writes && n_ == n && k_ == k) return;
  data_ = d.data();
  size_ = d.size();
  writes_ = writes;
  n_ = n;
  k_ = k;
  curves_.clear();
}

void StripEnvelopes::build(Curve& c, std::span<const float> d, std::int64_t n, int row, int k) const {
  const auto [first, last] = series(d.size(), n, row, k);
  c.first = first;
  c.last = last;
  // The last block may be short: first = 0 and last = 69 give three blocks, the third holding 64
  // ... 69.
  const std::int64_t blocks = last < first ? 0 : (last - first) / kBlock + 1;
  c.lo.resize(static_cast<std::size_t>(blocks));
  c.hi.resize(static_cast<std::size_t>(blocks));
  for (std::int64_t b = 0; b < blocks; ++b) {
    const std::int64_t j0 = first + b * kBlock, j1 = std::min(last, j0 + kBlock - 1);
    float lo = y_of(d, k, j0), hi = lo;
    for (std::int64_t j = j0 + 1; j <= j1; ++j) {
      const float y = y_of(d, k, j);
      lo = y < lo ? y : lo;
      hi = y > hi ? y : hi;
    }
    c.lo[static_cast<std::size_t>(b)] = lo;
    c.hi[static_cast<std::size_t>(b)] = hi;
  }
  c.built = true;
}

std::pair<float, float> StripEnvelopes::min_max(std::span<const float> d, std::int64_t n, int row, int k,
                                                std::int64_t j0, std::int64_t j1) {
  float lo = y_of(d, k, j0), hi = lo;
  auto scan = [&](std::int64_t from, std::int64_t to) {  // to included
    for (std::int64_t j = from; j <= to; ++j) {
      const float y = y_of(d, k, j);
      lo = y < lo ? y : lo;
      hi = y > hi ? y : hi;
    }
  };
  // lo and hi already hold vertex j0, so every scan starts at j0 + 1; a range shorter than two
  // blocks is scanned directly.
  if (!g_envelopes || j1 - j0 < 2 * kBlock || row < 0) {
    scan(j0 + 1, j1);
    return {lo, hi};
  }
  follow(d, n, k);
  if (curves_.size() <= static_cast<std::size_t>(row)) curves_.resize(static_cast<std::size_t>(row) + 1);
  Curve& c = curves_[static_cast<std::size_t>(row)];
  if (!c.built) {
    build(c, d, n, row, k);
    ++g_builds;
  }
  if (j0 < c.first || j1 > c.last) {  // not of this curve's series: every vertex
    scan(j0 + 1, j1);
    return {lo, hi};
  }
  // The vertices before the first whole block, the whole blocks, the vertices after the last one.
  const std::int64_t b0 = (j0 - c.first + kBlock - 1) / kBlock, b1 = (j1 + 1 - c.first) / kBlock;  // blocks b0 ... b1 - 1
  // b0 rounds up and b1 rounds down, so only whole blocks are read: first = 0, j0 = 10, j1 = 100
  // scans 11 ... 31, takes blocks 1 and 2 (32 ... 95), then scans 96 ... 100. Block b1 - 1 ends at
  // or before j1, so a short final block is never read here.
  scan(j0 + 1, c.first + b0 * kBlock - 1);
  for (std::int64_t b = b0; b < b1; ++b) {
    const float l = c.lo[static_cast<std::size_t>(b)], h = c.hi[static_cast<std::size_t>(b)];
    lo = l < lo ? l : lo;
    hi = h > hi ? h : hi;
  }
  scan(c.first + b1 * kBlock, j1);
  return {lo, hi};
}

}  // namespace trevant
