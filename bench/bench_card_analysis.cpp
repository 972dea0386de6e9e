// The card analysis (one pass over the data into the compact time table) over generated tag card
// images of 1 GiB and 4 GiB, against simply reading the file's bytes in large blocks with the
// card warm in the page cache (what `cat` does). Reports events per second, the ratio of the
// analysis to one read of the file (goal: at most 1.5), and the memory the analysis keeps per
// event (goal: at most 1 byte). That memory is the time table and the process's resident growth
// (/proc/self/statm) over the analysis and the whole file's four arrays (marked events, bitwise
// layers, rotation numbers and their marked values: 16 bytes per event if dense; sparse arrays
// that cost nothing until written) taken through what a load does to them: made at the load's
// length, a split's marks and layers copied back, a layer cleared over the whole file, the
// rotations undone, every value read. `whole_file_bytes_per_event` is the arrays' part alone.
// From the 1 GiB and 4 GiB cards of the same layout it states the time and memory
// of a 32 GiB card by a straight line through the two (both grow linearly with the card). The
// cards are written to the system's temporary folder (about 5 GiB of space) and removed at the
// end. The ratio needs the cards warm: memory for the 4 GiB card in the page cache. The analysis
// reads and scans the card's blocks on the program's threads (the read it is compared with runs on
// one), so its ratio depends on how many cores are free: state the machine's load with it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "app/data_store.h"
#include "input/card_scan.h"
#include "support/card_image.h"

namespace {

namespace fs = std::filesystem;
using trevant::test::CardImageBuilder;
using trevant::test::CardLayoutKind;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct Card {
  fs::path path;
  trevant::CardFormat format;
  std::int64_t events = 0;
};

fs::path card_path(int kind, int gib) {
  return fs::temp_directory_path() / ("trevant_bench_card_" + std::to_string(::getpid()) + "_" + std::to_string(kind) +
                                      "_" + std::to_string(gib) + ".txt");
}

// 0: SWL sectors of 54 samples; 1: generic records of 23 bytes (acc, mag, temperature, pressure).
// A card of another size is removed first, so at most one card of each kind takes disk space.
const Card& card(int kind, int gib) {
  static std::map<std::pair<int, int>, Card> cards;
  auto it = cards.find({kind, gib});
  if (it != cards.end()) return it->second;
  for (auto o = cards.begin(); o != cards.end();) {
    if (o->first.first == kind) {
      std::error_code ec;
      fs::remove(o->second.path, ec);
      o = cards.erase(o);
    } else {
      ++o;
    }
  }
  Card c;
  c.path = card_path(kind, gib);
  const std::int64_t sectors = static_cast<std::int64_t>((static_cast<std::uint64_t>(gib) * kGiB - 1024) / 512);
  if (kind == 0) {
    CardImageBuilder b(CardLayoutKind::SWx);
    b.structure_code("SWL").uniform_clock(6, 0, 0, 40).data(sectors);
    b.write(c.path);
    c.format.calc_pressure_mag_on_load = true;
    c.events = b.events();
  } else {
    CardImageBuilder b(CardLayoutKind::Generic);
    b.command("AMTP").generic_record(23, 19).uniform_clock(6, 0, 0, 40).data(sectors * (512 / 23));
    b.write(c.path);
    c.format.acc = c.format.mag = c.format.tmp = c.format.prs = true;
    c.format.byte_length = 23;
    c.events = b.events();
  }
  return cards.emplace(std::pair{kind, gib}, c).first->second;
}

double read_file_seconds(const fs::path& path) {
  std::vector<char> buf(std::size_t{4} << 20);
  const auto t0 = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n <= 0) break;
    total += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Resident memory of the process in bytes.
std::int64_t resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long pages = 0, resident = 0;
  const int got = std::fscanf(f, "%lld %lld", &pages, &resident);
  std::fclose(f);
  return got == 2 ? resident * ::sysconf(_SC_PAGESIZE) : 0;
}

// What a load does to the whole file's arrays, on the analysis' marked events and the three
// other arrays made at the card's length: a split of a million events copied back into the
// marked events and the layers (its values all 0, as after a plain load), layer 3 cleared event by
// event over the whole file, the rotations undone, every value read once (as an export does).
// Returns the resident bytes with the arrays still held.
std::int64_t whole_file_steps(trevant::ScanResult& r) {
  using trevant::SparseEventArray;
  const auto n = static_cast<std::size_t>(r.events);
  SparseEventArray<std::int32_t>& marks = r.marked_events_global;
  SparseEventArray<std::int32_t> layers(n), rotation_marks(n);
  SparseEventArray<float> rotations(n);
  const std::vector<std::int32_t> split(std::min<std::size_t>(n, 1000000), 0);
  const std::size_t first = (n - split.size()) / 2;
  marks.write(first, split);
  layers.write(first, split);
  for (std::size_t i = 0; i < n; ++i) layers[i] = layers[i] & ~(1 << 2);
  rotations.zero();
  rotation_marks.zero();
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i)
    sum += marks.get(i) + layers.get(i) + rotation_marks.get(i) + static_cast<std::int64_t>(rotations.get(i));
  benchmark::DoNotOptimize(sum);
  return resident_bytes();
}

struct Measured {
  double seconds = 0;
  double bytes_kept = 0;  // the table and the resident part of the marked events
};
// What each layout's cards measured, by size in GiB, for the 32 GiB estimate.
std::map<int, std::map<int, Measured>>& measured() {
  static std::map<int, std::map<int, Measured>> m;
  return m;
}

// The baseline: one read of every byte in 4 MiB blocks. Args: layout, GiB.
void BM_ReadCardBytes(benchmark::State& state) {
  const Card& c = card(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  read_file_seconds(c.path);  // warm
  for (auto _ : state) benchmark::DoNotOptimize(read_file_seconds(c.path));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(c.path)));
}

void BM_AnalyseCard(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int gib = static_cast<int>(state.range(1));
  const Card& c = card(kind, gib);
  double read = 1e30;
  for (int i = 0; i < 3; ++i) read = std::min(read, read_file_seconds(c.path));
  trevant::ScanRequest req;
  req.format = c.format;
  double best = 1e30;
  double kept = 0, arrays = 0;
  for (auto _ : state) {
    const std::int64_t before = resident_bytes();
    const auto t0 = std::chrono::steady_clock::now();
    trevant::ScanResult r = trevant::scan_card_image(c.path, req, UINT64_MAX);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (r.events != c.events) state.SkipWithError("wrong event count");
    const std::int64_t after_scan = resident_bytes();
    arrays = static_cast<double>(std::max<std::int64_t>(0, whole_file_steps(r) - after_scan));
    kept = static_cast<double>(r.day_counter_info.bytes()) +
           static_cast<double>(std::max<std::int64_t>(0, after_scan - before)) + arrays;
    benchmark::DoNotOptimize(r.day_counter_info.runs());
  }
  state.counters["events_per_second"] = static_cast<double>(c.events) / best;
  state.counters["ratio_to_read"] = best / read;
  state.counters["bytes_per_event"] = kept / static_cast<double>(c.events);
  state.counters["whole_file_bytes_per_event"] = arrays / static_cast<double>(c.events);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(c.path)));
  measured()[kind][gib] = {best, kept};
  // The 32 GiB card by the line through the 1 GiB and 4 GiB measurements.
  const auto& m = measured()[kind];
  if (m.count(1) && m.count(4)) {
    const Measured a = m.at(1), b = m.at(4);
    const double slope_s = (b.seconds - a.seconds) / 3.0, slope_b = (b.bytes_kept - a.bytes_kept) / 3.0;
    const double est_s = b.seconds + slope_s * 28.0, est_b = b.bytes_kept + slope_b * 28.0;
    state.counters["est_32GiB_seconds"] = est_s;
    state.counters["est_32GiB_MiB_kept"] = est_b / (1 << 20);
    std::printf("card layout %d: 1 GiB %.2f s, %.1f MiB kept; 4 GiB %.2f s, %.1f MiB kept; a 32 GiB card: about %.1f s "
                "and %.1f MiB kept (%.3f bytes per event)\n",
                kind, a.seconds, a.bytes_kept / (1 << 20), b.seconds, b.bytes_kept / (1 << 20), est_s, est_b / (1 << 20),
                est_b / (static_cast<double>(c.events) * 8.0));
  }
}

// Args: layout (0 SWL, 1 generic records), GiB. Each size's read comes right before its analysis,
// with that card warm.
BENCHMARK(BM_ReadCardBytes)->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalyseCard)->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCardBytes)->Args({0, 4})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalyseCard)->Args({0, 4})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCardBytes)->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalyseCard)->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// Removes the generated cards when the program ends.
struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    for (int kind : {0, 1})
      for (int gib : {1, 4}) fs::remove(card_path(kind, gib), ec);
  }
} cleanup;

}  // namespace
