// Column text through the C-locale number parser against reading the same bytes, and the GPS
// marks of generic records by the index of fix seconds against the all-pairs rule. The readers
// that write a split's channels event by event: a .old card of 606,600 records, a finger file of
// 1,000,000 records and .brs blocks of 1,000,020 samples, each into a split of its size (counter
// time_per_event; the write hand-outs of the channel store per event, write_hand_outs_per_event).
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "input/generic_records.h"
#include "input/input_state.h"
#include "input/small_cards.h"
#include "input/whole_file_inputs.h"
#include "platform/scripted_dialogs.h"
#include "support/small_files.h"

namespace {

using namespace trevant;

const std::filesystem::path& column_file() {
  static const std::filesystem::path path = [] {
    auto p = trevant::bench::bench_folder() / "trevant_bench_columns.txt";
    std::ofstream out(p, std::ios::binary);
    std::string line;
    for (int i = 0; i < 10000000; ++i) {
      line = std::to_string(i % 1000 - 500) + " " + std::to_string((i % 97) * 0.125) + " -9.81\n";
      out << line;
    }
    return p;
  }();
  return path;
}

// The baseline: the same file read in 1 MiB chunks with no parsing.
void BM_ReadColumnBytes(benchmark::State& state) {
  const auto& p = column_file();
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    std::ifstream in(p, std::ios::binary);
    std::size_t total = 0;
    // read fails on the last, partial chunk, so gcount keeps the loop going for those bytes and
    // ends it when it reaches 0.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
      total += static_cast<std::size_t>(in.gcount());
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadColumnBytes)->Unit(benchmark::kMillisecond);

void BM_ParseColumnText(benchmark::State& state) {
  const auto& p = column_file();
  for (auto _ : state) {
    // Constructed anew on each pass.
    ColumnNumbers nums;
    read_column_file(p, nums);
    benchmark::DoNotOptimize(nums.events);
  }
}
BENCHMARK(BM_ParseColumnText)->Unit(benchmark::kMillisecond);

// 18,432 fixes 4 seconds apart, from second 36000 to 109724. Each has a gap of 4 and a distance
// from 0 to 0.099 in steps of 0.001.
struct Fixes {
  std::vector<std::int32_t> seconds, diff;
  std::vector<double> dist;
  Fixes() {
    std::mt19937 rng(3);
    for (int i = 0; i < 18432; ++i) {
      seconds.push_back(36000 + 4 * i);
      diff.push_back(4);
      dist.push_back(static_cast<double>(rng() % 100) / 1000.0);
    }
  }
};

// 25 events per second from second 36000; for 1,000,000 events the last second is 75999, inside
// the span of the fixes.
std::vector<std::int32_t> event_seconds(std::int64_t n) {
  std::vector<std::int32_t> t(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(36000 + i / 25);
  return t;
}

void BM_GpsMarksIndexed(benchmark::State& state) {
  // Static, so the fixes are built once for every run of this benchmark.
  static const Fixes f;
  const auto t = event_seconds(state.range(0));
  for (auto _ : state) {
    // A fresh counter on each pass.
    GpsMarkCounter c;
    benchmark::DoNotOptimize(gps_marks_indexed(t, GpsMarkFixes{f.seconds, f.dist, f.diff}, c));
  }
  // Items are events, so this items rate compares with BM_GpsMarksAllPairs even though that run
  // has fewer events.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GpsMarksIndexed)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The all-pairs rule on fewer events: its cost per event is what the items rate compares.
void BM_GpsMarksAllPairs(benchmark::State& state) {
  static const Fixes f;
  const auto t = event_seconds(state.range(0));
  for (auto _ : state) {
    GpsMarkCounter c;
    benchmark::DoNotOptimize(gps_marks_all_pairs(t, GpsMarkFixes{f.seconds, f.dist, f.diff}, c));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 20,000 events, a fiftieth of the indexed run.
BENCHMARK(BM_GpsMarksAllPairs)->Arg(20000)->Unit(benchmark::kMillisecond);

// An application with a split of `events` events allocated, reading the file at `path`.
struct ReaderRig {
  // Declared before app, so it is destroyed after it; app holds its address through the
  // environment.
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  ReaderRig(std::int64_t events, const std::filesystem::path& path) {
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = trevant::bench::bench_folder() / "trevant_bench_readers";
    app = std::make_unique<App>(e);
    DataStore& st = app->store;
    // The split is sized for exactly `events` events.
    st.target_events = events;
    st.initial_events_per_file = events;
    // kNumberOfChannels values per event, all zeroed.
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(events));
    app->io.textBox2.set_text(path.string());
    app->io.selecting_data_split_value = 1;
  }
};

// time_per_event is an inverted rate: 2 iterations of 606,600 events in 0.5 s give 2,426,400
// events per second, shown as about 4.12e-7 s per event.
void count_events(benchmark::State& state, const DataStore& st, std::int64_t events, std::uint64_t hand_outs) {
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(events);
  state.counters["time_per_event"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Counts the writes since w0, so the writes of the warm-up load are left out.
  state.counters["write_hand_outs_per_event"] = static_cast<double>(st.channel_writes - hand_outs) / n;
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
}

void BM_OldReader(benchmark::State& state) {
  const auto path = trevant::bench::bench_folder() / "trevant_bench_card.old";
  // Written only when absent, so later runs reuse the card.
  if (!std::filesystem::exists(path)) test::write_old(path, kOldEvents, 0x8123);
  ReaderRig rig(kOldEvents, path);
  load_old_data_into_array(*rig.app);  // pages of the split faulted in before the timed reads
  // Taken after the warm-up, so only the timed loads enter write_hand_outs_per_event.
  const std::uint64_t w0 = rig.app->store.channel_writes;
  for (auto _ : state) {
    load_old_data_into_array(*rig.app);
    benchmark::DoNotOptimize(rig.app->store.graph_data.data());
  }
  count_events(state, rig.app->store, kOldEvents, w0);
}
BENCHMARK(BM_OldReader)->Unit(benchmark::kMillisecond);

void BM_FingerReader(benchmark::State& state) {
  constexpr std::int64_t kRecords = 1000000;
  const auto path = trevant::bench::bench_folder() / "trevant_bench_finger.dat";
  if (!std::filesystem::exists(path)) {
    // Each record has three words of four hexadecimal digits derived from i and k. The cast takes
    // the product modulo 2^32, and its lowest nibble becomes the first digit.
    std::vector<std::array<std::string, 3>> records(static_cast<std::size_t>(kRecords));
    const char* digits = "0123456789ABCDEF";
    for (std::int64_t i = 0; i < kRecords; ++i)
      for (int k = 0; k < 3; ++k) {
        std::string w(4, '0');
        const auto x = static_cast<std::uint32_t>(i * 2654435761u + static_cast<std::uint32_t>(k) * 40503u);
        for (int d = 0; d < 4; ++d) w[static_cast<std::size_t>(d)] = digits[(x >> (4 * d)) & 15];
        records[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = w;
      }
    test::write_finger(path, records);
  }
  ReaderRig rig(kRecords, path);
  // A warm-up load before w0 and the timed loop, as in BM_OldReader.
  load_finger_data_into_array(*rig.app);
  const std::uint64_t w0 = rig.app->store.channel_writes;
  for (auto _ : state) {
    load_finger_data_into_array(*rig.app);
    benchmark::DoNotOptimize(rig.app->store.graph_data.data());
  }
  count_events(state, rig.app->store, kRecords, w0);
}
BENCHMARK(BM_FingerReader)->Unit(benchmark::kMillisecond);

// The blocks of a .brs file as the load's decoding step hands them over, one after another.
void BM_BrsBlocks(benchmark::State& state) {
  // 33,334 blocks; events is that number times the samples per block.
  constexpr std::int64_t kBlocks = 33334;
  const std::int64_t events = kBlocks * kBrsSamplesPerBlock;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kBlocks * kBrsBlockBytes));
  std::mt19937 rng(5);
  // Random block bytes with seed 5, made once, outside the timing.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  // The path only builds the rig; decode reads from bytes.
  ReaderRig rig(events, trevant::bench::bench_folder() / "none.brs");
  DataStore& st = rig.app->store;
  auto decode = [&] {
    // Reset before each pass, so every pass starts from the same counter value.
    st.ctr_1000000 = 0;
    for (std::int64_t b = 0; b < kBlocks; ++b)
      translate_a_record_brs_file_method(bytes.data() + b * kBrsBlockBytes, 0.000061, st);
  };
  // A warm-up pass before w0 is taken.
  decode();
  const std::uint64_t w0 = st.channel_writes;
  for (auto _ : state) {
    decode();
    benchmark::DoNotOptimize(st.graph_data.data());
  }
  count_events(state, st, events, w0);
}
BENCHMARK(BM_BrsBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the registered benchmarks.
BENCHMARK_MAIN();
