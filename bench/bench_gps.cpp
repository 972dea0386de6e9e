// GPS files: a 1,000,000-line CSV load against two plain getline passes over the same file (the
// loader reads twice: count, then parse), and the CSV and KML exports of 1,000,000 fixes against
// one buffered write of as many bytes (formatting on one thread and on several; the text goes to
// the file piece by piece, as the export writes it). Loads and exports on one thread and on the
// default number.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gps/gps_export.h"
#include "gps/gps_loaders.h"
#include "platform/parallel.h"

namespace {

constexpr int kLines = 1000000;

const std::filesystem::path& csv_file() {
  static const std::filesystem::path path = [] {
    const auto p = trevant::bench::bench_folder() / "trevant_bench_gps.csv";
    std::ofstream out(p, std::ios::binary);
    out << "date,time,lat,lon,alt,speed\n";
    char line[128];
    for (int i = 0; i < kLines; ++i) {
      const int day = 1 + i / 86400, sod = i % 86400;
      const int n = std::snprintf(line, sizeof line, "%02d/05/2019,%02d:%02d:%02d,%.6f,%.6f,%.1f,%d\n", day, sod / 3600,
                                  sod / 60 % 60, sod % 60, 51.0 + i * 1e-7, -3.0 - i * 1e-7, 10.0 + i % 100, i % 5000);
      out.write(line, n);
    }
    return p;
  }();
  return path;
}

void BM_TwoGetlinePasses(benchmark::State& state) {
  const auto& p = csv_file();
  for (auto _ : state) {
    std::size_t n = 0;
    for (int pass = 0; pass < 2; ++pass) {
      std::ifstream in(p);
      std::string line;
      while (std::getline(in, line)) n += line.size();
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_TwoGetlinePasses)->Unit(benchmark::kMillisecond);

// Argument: worker threads (1, or 0 for the default).
void BM_CsvLoad(benchmark::State& state) {
  const auto& p = csv_file();
  trevant::platform::set_max_worker_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    trevant::GpsLoad load = trevant::load_gps_csv_file(p, false);
    benchmark::DoNotOptimize(load.table->GPS_coords);
  }
  trevant::platform::set_max_worker_threads(0);
}
BENCHMARK(BM_CsvLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

const trevant::FixTable& loaded() {
  static const trevant::FixTable t = *trevant::load_gps_csv_file(csv_file(), false).table;
  return t;
}

std::filesystem::path out_path() { return trevant::bench::bench_folder() / "trevant_bench_gps.out"; }

void write_bytes(const std::string& s) {
  std::FILE* f = std::fopen(out_path().string().c_str(), "wb");
  std::fwrite(s.data(), 1, s.size(), f);
  std::fclose(f);
}

// The export's way: the text goes to the file piece by piece as it is formatted.
template <class Write>
void write_streamed(Write write) {
  std::FILE* f = std::fopen(out_path().string().c_str(), "wb");
  write([f](std::string_view s) { std::fwrite(s.data(), 1, s.size(), f); });
  std::fclose(f);
}

void BM_BufferedWriteOfCsvSize(benchmark::State& state) {
  const std::string bytes(trevant::gps_csv(loaded(), kLines).size(), 'x');
  for (auto _ : state) write_bytes(bytes);
}
BENCHMARK(BM_BufferedWriteOfCsvSize)->Unit(benchmark::kMillisecond);

void BM_BufferedWriteOfKmlSize(benchmark::State& state) {
  const std::string bytes(trevant::gps_kml(loaded(), kLines).size(), 'x');
  for (auto _ : state) write_bytes(bytes);
}
BENCHMARK(BM_BufferedWriteOfKmlSize)->Unit(benchmark::kMillisecond);

// Argument: worker threads (1, or 0 for the default).
void BM_CsvExport(benchmark::State& state) {
  trevant::platform::set_max_worker_threads(static_cast<int>(state.range(0)));
  for (auto _ : state)
    write_streamed([](const trevant::GpsTextSink& out) { trevant::write_gps_csv(loaded(), kLines, out); });
  trevant::platform::set_max_worker_threads(0);
}
BENCHMARK(BM_CsvExport)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_KmlExport(benchmark::State& state) {
  trevant::platform::set_max_worker_threads(static_cast<int>(state.range(0)));
  for (auto _ : state)
    write_streamed([](const trevant::GpsTextSink& out) { trevant::write_gps_kml(loaded(), kLines, out); });
  trevant::platform::set_max_worker_threads(0);
}
BENCHMARK(BM_KmlExport)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
