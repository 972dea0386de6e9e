// Saving and export: the text export of 1,000,000 rows with 20 columns, against writing the
// same bytes with one large write, and an "RV" write and read of 1,000,000 events. Bytes per
// second are reported for each.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "app/channels.h"
#include "app/data_store.h"
#include "export/raw_writer.h"
#include "export/text_export.h"
#include "input/raw_reader.h"

namespace {

using namespace trevant;

constexpr std::int64_t kEvents = 1000000;

DataStore& split() {
  static DataStore st = [] {
    DataStore s;
    s.target_events = kEvents;
    s.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * kEvents));
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::int32_t> any(-400000, 400000);
    for (auto& v : s.graph_data.span()) v = any(rng);
    return s;
  }();
  return st;
}

std::filesystem::path scratch(const char* name) {
  return trevant::bench::bench_folder() / (std::string("trevant_bench_") + std::to_string(::getpid()) + name);
}

// 20 columns: acceleration, magnetometer, temperature, pressure, date, time, seconds of the day,
// static and dynamic acceleration, VeDBA, VeSBA and pitch (the compact set).
SaveOptions twenty_columns() {
  SaveOptions o;
  o.save_accel_x_smooth_val = o.save_dynamic_accel_x_val = o.save_vedba_val = o.save_vesba_val = true;
  o.save_pitch_val = o.save_total_secs_val = true;
  o.wildboar_format = true;
  return o;
}

void BM_TextExport(benchmark::State& state) {
  DataStore& st = split();
  const TextExportContext ctx;
  const auto columns = text_columns(twenty_columns(), ctx);
  const auto path = scratch(".txt");
  std::int64_t bytes = 0;
  for (auto _ : state) {
    OutputFile out(path);
    write_text_export(out, st, columns, ctx, {0, kEvents});
    out.commit();
    bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  }
  state.counters["columns"] = static_cast<double>(columns.size());
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kEvents), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(state.iterations() * bytes);
  std::filesystem::remove(path);
}
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond);

// The same number of bytes in one large write: the disk's own speed.
void BM_OneLargeWrite(benchmark::State& state) {
  DataStore& st = split();
  const TextExportContext ctx;
  const auto columns = text_columns(twenty_columns(), ctx);
  const auto path = scratch(".txt");
  {
    OutputFile out(path);
    write_text_export(out, st, columns, ctx, {0, kEvents});
    out.commit();
  }
  const std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), 'x');
  for (auto _ : state) {
    OutputFile out(path);
    out.write(bytes);
    out.commit();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  std::filesystem::remove(path);
}
BENCHMARK(BM_OneLargeWrite)->Unit(benchmark::kMillisecond);

void BM_RawWriteAndRead(benchmark::State& state) {
  const DataStore& st = split();
  const auto path = scratch(".raw");
  for (auto _ : state) {
    {
      OutputFile out(path);
      write_raw_rv(out, st, {0, kEvents}, "bench.txt", false, {});
      out.commit();
    }
    auto d = read_raw_file(path, nullptr);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_RawWriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
