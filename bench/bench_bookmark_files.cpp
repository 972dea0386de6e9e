// Bookmark file and store operations at the store's scale: merging 1,000,000 bookmarks (and the
// repeated pairwise sweep on 10,000 for comparison), the .bmk write and read of 1,000,000
// bookmarks, and the minute periods of 7 days at 40 Hz (10,080 bookmarks).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bookmarks/bookmark_files.h"

namespace {

using trevant::Bookmark;

std::vector<Bookmark> chained_bookmarks(int n) {
  std::mt19937 rng(5);
  std::vector<Bookmark> v(static_cast<std::size_t>(n));
  std::int32_t at = 0;
  for (auto& b : v) {
    at += static_cast<std::int32_t>(rng() % 8);
    b.start = at;
    b.stop = at + static_cast<std::int32_t>(rng() % 12);
    b.category = static_cast<std::int32_t>(rng() % 2);
  }
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

void BM_MergeSorted(benchmark::State& state) {
  const auto input = chained_bookmarks(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The merge works in place, so each iteration copies the shuffled input first; the copy is
    // inside the timed region.
    auto v = input;
    // Merges with a gap of 3, the same gap the pairwise sweep below tests, so the two benchmarks
    // time the same job.
    trevant::merge_bookmarks_within(v, 3);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_MergeSorted)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The repeated sweep: merge the first passing pair, re-sort, start again.
void BM_MergePairwise(benchmark::State& state) {
  const auto input = chained_bookmarks(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto v = input;
    trevant::sort_bookmarks_by_start(v);
    bool merged = true;
    while (merged && v.size() > 1) {
      merged = false;
      for (std::size_t k = 0; k + 1 < v.size(); ++k) {
        // The difference is taken in 64 bits so it cannot overflow int32. A pair is skipped when
        // the gap exceeds 3 or the categories differ: stop 10 with next start 13 merges, next
        // start 14 does not.
        if (static_cast<std::int64_t>(v[k + 1].start) - v[k].stop > 3 || v[k].category != v[k + 1].category) continue;
        // Keeps the larger stop because the later bookmark may end inside the earlier one.
        v[k].stop = std::max(v[k].stop, v[k + 1].stop);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        // Re-sorting and restarting after every merge makes the sweep far slower than one pass,
        // hence only 10,000 bookmarks and a single iteration.
        trevant::sort_bookmarks_by_start(v);
        merged = true;
        break;
      }
    }
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_MergePairwise)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BmkRoundTrip(benchmark::State& state) {
  trevant::BmkFile f;
  f.bookmarks = chained_bookmarks(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    // write_bmk hands its output to this callback in pieces; appending them to a memory buffer
    // keeps disk I/O out of the timing.
    trevant::write_bmk(f, [&bytes](const void* d, std::size_t n) {
      const auto* p = static_cast<const std::uint8_t*>(d);
      bytes.insert(bytes.end(), p, p + n);
    });
    // Parses the very bytes just written, completing the round trip.
    auto back = trevant::parse_bmk(bytes, nullptr);
    benchmark::DoNotOptimize(back->bookmarks.data());
  }
}
BENCHMARK(BM_BmkRoundTrip)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MinutePeriodsSevenDays(benchmark::State& state) {
  // 7 × 24 × 3600 × 40 = 24,192,000 events.
  const std::int64_t events = 7LL * 24 * 3600 * 40;
  std::vector<std::int32_t> minute(static_cast<std::size_t>(events));
  // e / 40 gives seconds and / 60 minutes, and % 60 the minute of the hour. The value changes
  // every 2,400 events, giving 7 × 24 × 60 = 10,080 runs.
  for (std::int64_t e = 0; e < events; ++e) minute[static_cast<std::size_t>(e)] = static_cast<std::int32_t>(e / 40 / 60 % 60);
  for (auto _ : state) {
    auto p = trevant::minute_periods(minute, 0, 1);
    benchmark::DoNotOptimize(p.data());
  }
}
BENCHMARK(BM_MinutePeriodsSevenDays)->Unit(benchmark::kMillisecond);

}  // namespace
