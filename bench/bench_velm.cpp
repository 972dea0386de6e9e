// A VELM file of 5,000,000 records of 8 channels (written once to a temporary folder): decoding
// one split of 1,000,000 events (the third split, which starts inside the file) into the channel
// store, against reading the same bytes from the file. Goal: the decode under 3 times the read.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/channels.h"
#include "app/data_store.h"
#include "input/velm_reader.h"

namespace {

constexpr std::int64_t kRecords = 5000000;
constexpr std::int64_t kSplit = 1000000;
constexpr std::int64_t kFirst = kSplit / 2;  // split 2 starts half a split in
const std::vector<std::int32_t> kCodes = {0, 1, 2, 3, 4, 5, 6, 7};

struct File {
  std::filesystem::path path;
  trevant::VelmHeader header;
  File() {
    path = trevant::bench::bench_folder() / ("bench_velm_" + std::to_string(::getpid()) + ".velm");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const auto i32 = [&](std::int32_t v) { std::fwrite(&v, 4, 1, f); };  // little-endian machines
    i32(4);  // version 4: marked events, no labels
    i32(static_cast<std::int32_t>(kRecords));
    i32(0);
    i32(static_cast<std::int32_t>(kCodes.size()));
    for (const auto c : kCodes) i32(c);
    std::vector<std::int32_t> marked(static_cast<std::size_t>(kRecords), 1);
    std::fwrite(marked.data(), 4, marked.size(), f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-2, 2);
    std::vector<double> block(8 * 65536);
    for (std::int64_t done = 0; done < kRecords; done += 65536) {
      for (auto& v : block) v = u(rng);
      const std::int64_t n = std::min<std::int64_t>(65536, kRecords - done);
      std::fwrite(block.data(), 8, static_cast<std::size_t>(n) * kCodes.size(), f);
    }
    std::fclose(f);
    header = *trevant::read_velm_header(path, nullptr);
  }
  ~File() { std::filesystem::remove(path); }
};

File& file() {
  static File f;
  return f;
}

void BM_ReadSplitBytes(benchmark::State& state) {
  File& f = file();
  std::vector<unsigned char> buf(static_cast<std::size_t>(kSplit) * f.header.record_size);
  for (auto _ : state) {
    std::FILE* in = std::fopen(f.path.c_str(), "rb");
    ::fseeko(in, static_cast<off_t>(f.header.data_start + kFirst * f.header.record_size), SEEK_SET);
    benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), in));
    std::fclose(in);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSplit);
}
BENCHMARK(BM_ReadSplitBytes)->Unit(benchmark::kMillisecond);

void BM_DecodeSplit(benchmark::State& state) {
  File& f = file();
  trevant::ZeroedArray<std::int32_t> graph(static_cast<std::size_t>(trevant::kNumberOfChannels) * kSplit);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        trevant::read_velm_records(f.path, f.header, kFirst, kSplit, graph.data(), kSplit, nullptr));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSplit);
}
BENCHMARK(BM_DecodeSplit)->Unit(benchmark::kMillisecond);

}  // namespace
