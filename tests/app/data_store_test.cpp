#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/data_store.h"
#include "platform/big_arrays.h"

namespace trevant {
namespace {

TEST(DataStore, GraphDataIsChannelMajor) {
  DataStore store;
  store.target_events = 7;
  store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(store.number_of_channels) * 7);
  ASSERT_EQ(store.graph_data.size(), 171u * 7u);
  for (std::int32_t v : store.graph_data.span()) ASSERT_EQ(v, 0);

  for (int c = 0; c < store.number_of_channels; ++c)
    for (int i = 0; i < 7; ++i) store.at(c, i) = c * 1000 + i;
  // Element c * target_events + i, and channel(c) is that run of target_events values.
  for (int c = 0; c < store.number_of_channels; ++c) {
    for (int i = 0; i < 7; ++i) EXPECT_EQ(store.graph_data[static_cast<std::size_t>(c * 7 + i)], c * 1000 + i);
    ASSERT_EQ(store.channel(c).size(), 7u);
    EXPECT_EQ(store.channel(c)[6], c * 1000 + 6);
  }
  EXPECT_EQ(store.channel(CH_MARKED_EVENTS).data(), store.graph_data.data() + 87 * 7);
}

TEST(ZeroedArray, ZeroedMovedAndReleased) {
  ZeroedArray<double> a(1000);
  ASSERT_EQ(a.size(), 1000u);
  for (double v : a.span()) ASSERT_EQ(v, 0.0);
  a[999] = 2.5;
  ZeroedArray<double> b(std::move(a));
  EXPECT_EQ(b.size(), 1000u);
  EXPECT_EQ(b[999], 2.5);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from array is empty
  EXPECT_EQ(a.data(), nullptr);
  b.reset();
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(ZeroedArray<std::int32_t>(0).empty());
}

TEST(ZeroedArray, ImpossibleSizeThrowsBadAlloc) {
  EXPECT_THROW(ZeroedArray<std::int64_t>(SIZE_MAX / 4), std::bad_alloc);
}

// Growing into a block of 2 MiB pages keeps the values and adds zeros as resize does, whether
// the vector grows past its capacity (small or several 2 MiB pages), within it, or shrinks.
TEST(ResizeInHugePages, KeepsTheValuesAndAddsZerosAsResizeDoes) {
  struct Case {
    std::size_t size, reserved, to;
  };
  for (const Case c : {Case{0, 0, 0}, Case{0, 0, 3}, Case{5, 5, 9}, Case{5, 40, 20}, Case{30, 30, 7},
                       Case{1000, 1000, 1u << 20}}) {
    std::vector<double> want(c.size), got;
    for (std::size_t i = 0; i < c.size; ++i) want[i] = 0.5 + static_cast<double>(i);
    got.reserve(c.reserved);
    got = want;
    want.resize(c.to);
    platform::resize_in_huge_pages(got, c.to);
    EXPECT_EQ(got, want) << c.size << " to " << c.to;
  }
}

TEST(SparseEventArray, ReadsZeroAndTakesChunksOnlyForNonZeroWrites) {
  using A = SparseEventArray<std::int32_t>;
  constexpr std::size_t K = A::kChunk;
  // Lengths around a chunk: the last value in a part chunk or at a chunk's end.
  for (const std::size_t n : {std::size_t{1}, K - 1, K, K + 1, 3 * K + 17}) {
    SCOPED_TRACE(n);
    A a(n);
    ASSERT_EQ(a.size(), n);
    EXPECT_EQ(a.held_bytes(), A::table_bytes(n));
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(a.get(i), 0);
    a[n / 2] = 0;  // a zero where nothing was written takes nothing
    a.write(0, std::vector<std::int32_t>(std::min<std::size_t>(n, 100), 0));
    EXPECT_EQ(a.held_bytes(), A::table_bytes(n));
    a[n - 1] = 5;
    a[0] = a[0] + 3;
    EXPECT_EQ(a.held_bytes(), A::table_bytes(n) + (n > K ? 2 : 1) * K * sizeof(std::int32_t));
    A b = std::move(a);
    EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): a moved-from array is empty
    std::vector<std::int32_t> want(n, 0);
    want[n - 1] = 5;
    want[0] += 3;
    EXPECT_EQ(b.get(n - 1), want[n - 1]);
    EXPECT_EQ(b.get(0), want[0]);
    // A window up to the end reads what was written and 0 elsewhere.
    const std::size_t first = n > 10 ? n - 10 : 0;
    std::vector<std::int32_t> w(n - first, -1);
    b.read(first, w);
    EXPECT_EQ(w, std::vector<std::int32_t>(want.begin() + static_cast<std::ptrdiff_t>(first), want.end()));
    b.zero();
    EXPECT_EQ(b.held_bytes(), A::table_bytes(n));
    EXPECT_EQ(b.values(), std::vector<std::int32_t>(n, 0));
  }
}

TEST(SparseEventArray, WriteStoresAWindowAcrossChunks) {
  using A = SparseEventArray<float>;
  A a(2 * A::kChunk + 5);
  std::vector<float> in(A::kChunk + 4);  // events kChunk - 5 ... 2 kChunk - 2
  for (std::size_t k = 0; k < in.size(); ++k) in[k] = static_cast<float>(k % 7);
  const std::size_t first = A::kChunk - 5;
  a.write(first, in);
  std::vector<float> out(in.size());
  a.read(first, out);
  EXPECT_EQ(out, in);
  EXPECT_EQ(a.get(first - 1), 0.0f);
  EXPECT_EQ(a.get(first + in.size()), 0.0f);
  EXPECT_NE(a.chunk(0), nullptr);
  EXPECT_NE(a.chunk(1), nullptr);
  EXPECT_EQ(a.chunk(2), nullptr);
}

TEST(SparseEventArray, ClippedWindowsWriteTheirPartInsideAndReadZeroOutside) {
  using A = SparseEventArray<std::int32_t>;
  constexpr std::int64_t n = 2 * A::kChunk + 3;
  // Windows of a split reaching before, across and beyond the whole file.
  const std::int64_t firsts[] = {-50, -5, 0, 1000, n - 7, n, n + 9};
  for (const std::int64_t first : firsts) {
    SCOPED_TRACE(first);
    A a(static_cast<std::size_t>(n));
    std::vector<std::int32_t> in(20);
    for (std::size_t k = 0; k < in.size(); ++k) in[k] = static_cast<std::int32_t>(k + 1);
    a.write_clipped(first, in);
    std::vector<std::int32_t> out(in.size(), -1), want(in.size(), 0);
    for (std::size_t k = 0; k < in.size(); ++k) {
      const std::int64_t e = first + static_cast<std::int64_t>(k);
      if (e >= 0 && e < n) {
        want[k] = in[k];
        EXPECT_EQ(a.get(static_cast<std::size_t>(e)), in[k]);
      }
    }
    a.read_clipped(first, out);
    EXPECT_EQ(out, want);
  }
  // A part of a window that holds only zeros makes no chunk.
  A a(static_cast<std::size_t>(n));
  std::vector<std::int32_t> in(A::kChunk + 10, 0);
  in.back() = 4;
  a.write(0, in);
  EXPECT_EQ(a.chunk(0), nullptr);
  EXPECT_EQ(a.get(A::kChunk + 9), 4);
}

TEST(Splits, StartAndEndTable) {
  struct Case {
    std::int64_t split, p, start;
  };
  const Case cases[] = {
      {1, 1000, 0},       {2, 1000, 500},     {3, 1000, 1000},    {4, 1000, 1500},   {5, 1000, 2000},
      // Odd P: the half-split offset is P / 2 rounded down.
      {1, 1001, 0},       {2, 1001, 500},     {3, 1001, 1001},    {4, 1001, 1501},   {5, 1001, 2002},
      {2, 1, 0},          {3, 1, 1},
      // Beyond 2^31: a card of many gigabytes.
      {2, 3000000001LL, 1500000000LL},        {5, 3000000001LL, 6000000002LL},
      {4000, 2000000000LL, 3999000000000LL},  {4001, 2000000000LL, 4000000000000LL},
      // No split below 1, no split length below 1.
      {0, 1000, 0},       {-3, 1000, 0},      {3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "split " << c.split << " P " << c.p);
    EXPECT_EQ(split_start_event(c.split, c.p), c.start);
    EXPECT_EQ(split_end_event(c.split, c.p), c.split >= 1 && c.p >= 1 ? c.start + c.p : 0);
  }
}

TEST(Splits, ConsecutiveSplitsOverlapByHalf) {
  for (std::int64_t p : {2, 999, 1000, 1000001}) {
    for (std::int64_t s = 1; s < 50; ++s) {
      EXPECT_EQ(split_start_event(s + 2, p), split_start_event(s, p) + p);
      const std::int64_t step = split_start_event(s + 1, p) - split_start_event(s, p);
      EXPECT_TRUE(step == p / 2 || step == p - p / 2) << s << " " << p;
    }
  }
}

}  // namespace
}  // namespace trevant
