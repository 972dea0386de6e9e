// Bookmarks and marked events: the regeneration of 10,000 bookmarks into the channels of a
// 1,000,000-event split, a whole-file merge and banding over 100,000,000 events, and what an
// empty store holds once a split of 1,000,000 events is loaded.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/allocation.h"
#include "app/app.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "bookmarks/bookmark_store.h"
#include "bookmarks/marked_events.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"

namespace {

using trevant::Bookmark;

constexpr std::int64_t kSplitEvents = 1000000;
constexpr std::int64_t kFileEvents = 100000000;

// Fixed seed 11, so every run gets the same bookmarks. Starts fall in [0, 2,000,000), twice the
// split length, so about half land in a one-million-event window. Stops lie 0 to 199 events after
// the start, and categories run 0 to 13.
std::vector<Bookmark> random_bookmarks(int n) {
  std::mt19937 rng(11);
  std::vector<Bookmark> items(static_cast<std::size_t>(n));
  for (auto& b : items) {
    b.start = static_cast<std::int32_t>(rng() % (2 * kSplitEvents));
    b.stop = b.start + static_cast<std::int32_t>(rng() % 200);
    b.category = static_cast<std::int32_t>(rng() % 14);
    b.colour = {0.5, 0.25, 1.0, 0.5};
  }
  return items;
}

// Sort, list lines, gaps and markers of 10,000 bookmarks on split 2 of a 1,000,000-event split
// length (half of the bookmarks lie in it).
void BM_RegenerateTenThousandBookmarks(benchmark::State& state) {
  const auto unsorted = random_bookmarks(10000);
  // Four output channels, each one split long.
  std::vector<std::int32_t> ch78(kSplitEvents), ch56(kSplitEvents), ch112(kSplitEvents), ch144(kSplitEvents);
  std::array<bool, trevant::kBookmarkCategories> enabled;
  enabled.fill(true);
  // The window runs from 500,000 to 1,500,000, a split-length span in the middle of the bookmarks'
  // 0 to 2,000,000 start range, with the split length as the third value.
  const trevant::SplitWindow w{kSplitEvents / 2, kSplitEvents / 2 + kSplitEvents, kSplitEvents};
  for (auto _ : state) {
    // Copied each iteration so every sort starts from the unsorted order.
    auto items = unsorted;
    trevant::sort_bookmarks_by_start(items);
    std::vector<std::string> lines;
    lines.reserve(items.size());
    for (std::size_t k = 0; k < items.size(); ++k)
      lines.push_back(trevant::bookmark_list_line(static_cast<std::int64_t>(k), items[k], kSplitEvents));
    trevant::write_gap_channel(items, w, ch78);
    trevant::write_marker_channels(items, enabled, w, ch56, ch112, ch144);
    benchmark::DoNotOptimize(lines.data());
    // Forces the channel writes to count as done before the iteration ends.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RegenerateTenThousandBookmarks)->Unit(benchmark::kMillisecond);

// A whole file of 100,000,000 events with runs of value 2 every 1,000 events, gaps of 1 to 9.
std::vector<std::int32_t>& file_marks() {
  // Built once on first call and shared by both whole-file benchmarks, about 400 MB of int32.
  static std::vector<std::int32_t> marks = [] {
    std::vector<std::int32_t> v(static_cast<std::size_t>(kFileEvents), 0);
    // Stopping at i + 40 keeps every write in range. Each 1,000-event block gets 2s at i..i+19,
    // then one lone 2 at i+21..i+29. At i = 0 it lands at 21 (gap of 1); at i = 1000 it lands at
    // 1022 (gap of 2).
    for (std::int64_t i = 0; i + 40 < kFileEvents; i += 1000) {
      for (std::int64_t k = 0; k < 20; ++k) v[static_cast<std::size_t>(i + k)] = 2;
      v[static_cast<std::size_t>(i + 20 + (i / 1000) % 9 + 1)] = 2;
    }
    return v;
  }();
  return marks;
}

void BM_WholeFileMerge(benchmark::State& state) {
  auto& marks = file_marks();
  // Allocated once outside the loop; only the copy into it repeats.
  std::vector<std::int32_t> work(marks.size());
  for (auto _ : state) {
    // The merge changes the marks in place, so the untimed copy restores the same input for every
    // iteration.
    state.PauseTiming();
    std::copy(marks.begin(), marks.end(), work.begin());
    state.ResumeTiming();
    trevant::merge_marked_gaps(work, {0, kFileEvents - 2}, 5, 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeFileMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeFileBanding(benchmark::State& state) {
  auto& marks = file_marks();
  std::vector<std::int32_t> work(marks.size());
  trevant::BandingSettings s;
  s.B = 2;
  s.A = 3;
  s.C = 5;
  s.a = 100;
  s.b = 10;
  s.c = 100;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(marks.begin(), marks.end(), work.begin());
    state.ResumeTiming();
    trevant::band_marked_runs(work, {0, kFileEvents - 1}, s);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeFileBanding)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads the VmRSS entry (in kB) from Linux's /proc/self/status. Returns 0 if the file cannot be
// read or has no such key.
std::int64_t resident_kb() {
  std::ifstream f("/proc/self/status");
  std::string key;
  while (f >> key) {
    if (key == "VmRSS:") {
      std::int64_t kb = 0;
      f >> kb;
      return kb;
    }
    // Discards the rest of a non-matching line so the next read gets the next key.
    std::getline(f, key);
  }
  return 0;
}

// An application object loads a 1,000,000-event split; the empty bookmark store's bytes and the
// resident memory the regeneration adds are reported as counters.
void BM_EmptyStoreAfterALoad(benchmark::State& state) {
  trevant::platform::ScriptedDialogs dialogs;
  trevant::AppEnvironment env;
  env.dialogs = &dialogs;
  env.console_echo = false;
  env.settings_folder = trevant::bench::bench_folder() / "trevant-bench-bookmarks";
  trevant::App app(env);
  // The counters report the values from the last iteration.
  double store_bytes = 0, regeneration_kb = 0;
  for (auto _ : state) {
    trevant::LoadSizes sizes;
    sizes.target_events = sizes.events_per_file = sizes.total_events = kSplitEvents;
    app.store.initial_events_per_file = app.store.events_per_file = app.store.total_events = kSplitEvents;
    // Set to zero for the allocation and to the split length only after it succeeds.
    app.store.target_events = 0;
    if (!trevant::allocate_memory_to_arrays(app.arrays, sizes, dialogs, app.console)) {
      // Marks the run failed, and the break leaves the timing loop at once.
      state.SkipWithError("allocation refused");
      break;
    }
    app.store.target_events = kSplitEvents;
    app.mainloop.split_loaded_tb_value = 1;
    // Sampled just before the two regeneration calls, so the difference covers only them.
    const std::int64_t before = resident_kb();
    trevant::clear_and_regenerate_channel78_with_sorted_bookmarks(app);
    trevant::fill_bookmarker_channel_with_markers(app, 1);
    regeneration_kb = static_cast<double>(resident_kb() - before);
    const auto& st = app.bookmarks.store;
    // Uses capacity rather than size, so memory reserved by both vectors counts even when they
    // hold no bookmarks.
    store_bytes = static_cast<double>((st.items.capacity() + st.sorted.capacity()) * sizeof(Bookmark));
  }
  state.counters["store_bytes"] = store_bytes;
  state.counters["regeneration_rss_kb"] = regeneration_kb;
  state.counters["rss_mb"] = static_cast<double>(resident_kb()) / 1024.0;
}
BENCHMARK(BM_EmptyStoreAfterALoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
