// Both passes of the card analysis over a generated 512 MiB tag card image, against simply
// reading the file's bytes in large blocks. Reports events per second, the ratio of the analysis
// to one read of the file (goal: within 1.5), and the ratio to one read plus one write of the
// time table into fresh memory: the table of a 54-sample card is 2.6 times the card's size, and
// where fresh memory is dear its first use dominates. The card is written once to the system's
// temporary folder and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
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

constexpr std::uint64_t kCardBytes = std::uint64_t{512} << 20;

struct Card {
  fs::path path;
  trevant::CardFormat format;
  std::int64_t events = 0;
};

// 0: SWL sectors of 54 samples; 1: generic records of 23 bytes (acc, mag, temperature, pressure).
const Card& card(int kind) {
  static std::map<int, Card> cards;
  auto it = cards.find(kind);
  if (it != cards.end()) return it->second;
  Card c;
  c.path = fs::temp_directory_path() / ("trevant_bench_card_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(kind) + ".txt");
  const std::int64_t sectors = static_cast<std::int64_t>((kCardBytes - 1024) / 512);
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
  return cards.emplace(kind, c).first->second;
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

// Writing a time table of `events` entries (six int32 rows and the marked events) into fresh
// memory taken in 2 MiB pages: the floor that the analysis cannot go below.
double table_fill_seconds(std::int64_t events) {
  const auto t0 = std::chrono::steady_clock::now();
  trevant::ZeroedArray<std::int32_t> t(static_cast<std::size_t>(events) * 7);
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto b = reinterpret_cast<std::uintptr_t>(t.data());
  const std::uintptr_t first = (b + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (b + t.size() * sizeof(std::int32_t)) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::int32_t>(i);
  benchmark::DoNotOptimize(t.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The baseline: one read of every byte in 4 MiB blocks.
void BM_ReadCardBytes(benchmark::State& state) {
  const Card& c = card(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(read_file_seconds(c.path));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(c.path)));
}

void BM_AnalyseCard(benchmark::State& state) {
  const Card& c = card(static_cast<int>(state.range(0)));
  double read = 1e30;
  for (int i = 0; i < 3; ++i) read = std::min(read, read_file_seconds(c.path));
  double table = 1e30;
  for (int i = 0; i < 3; ++i) table = std::min(table, table_fill_seconds(c.events));
  trevant::ScanRequest req;
  req.format = c.format;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    trevant::ScanResult r = trevant::scan_card_image(c.path, req, UINT64_MAX);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.events != c.events) state.SkipWithError("wrong event count");
    benchmark::DoNotOptimize(r.day_counter_info.runs());
  }
  const double per = total / static_cast<double>(state.iterations());
  state.counters["events_per_second"] = static_cast<double>(c.events) / per;
  state.counters["ratio_to_read"] = per / read;
  // Against reading the file once and writing the table once.
  state.counters["ratio_to_read_and_table"] = per / (read + table);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fs::file_size(c.path)));
}

BENCHMARK(BM_ReadCardBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnalyseCard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Removes the generated cards when the program ends.
struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    for (int kind : {0, 1})
      fs::remove(fs::temp_directory_path() / ("trevant_bench_card_" + std::to_string(::getpid()) + "_" +
                                             std::to_string(kind) + ".txt"),
                 ec);
  }
} cleanup;

}  // namespace
