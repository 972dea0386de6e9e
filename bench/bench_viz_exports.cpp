// The visualisation exports at full size: the XYZ plot's 1,000,000 points and the 3-D histogram
// of 100 x 100 x 100 bins, each against writing the same bytes formatted by std::to_chars into
// one buffered stream. Bytes per second are reported for each; the two texts are compared once.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "vis3d/builders/viz_exports.h"
#include "vis3d/model/visualisation.h"

namespace {

using namespace trevant;

// One million points of three doubles each, so the plot holds 3,000,000 doubles and the CSV has
// one million data lines after its header.
constexpr std::int32_t kPoints = 1000000;
// Bins per axis, so the histogram holds 100 x 100 x 100 = 1,000,000 counts.
constexpr int kBins = 100;

// The process id keeps the scratch files of concurrent runs apart, and the name is added as a
// suffix: pid 4242 with ".a.csv" gives trevant_bench_4242.a.csv in the bench folder.
std::filesystem::path scratch(const char* name) {
  return trevant::bench::bench_folder() / (std::string("trevant_bench_") + std::to_string(::getpid()) + name);
}

// The seed is fixed, so every run exports the same values; points holds the x, y and z of each
// point next to each other.
struct PlotData {
  Visualisation v;
  std::vector<double> points;
  PlotData() : points(3 * static_cast<std::size_t>(kPoints)) {
    assign_creation_values(v);
    v.point_count = kPoints;
    v.rotation_sphere_size = 1;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> any(-1, 1);
    for (double& p : points) p = any(rng);
  }
};
// Built once, on the first call, and shared by the export, the reference and the check;
// BM_Plot3dExport calls check_same first, so the build cost stays out of its timed loop.
const PlotData& plot() {
  static const PlotData d;
  return d;
}

struct HistData {
  Visualisation v;
  std::vector<std::int32_t> bins;
  // The bins are indexed (k * kBins + j) * kBins + i for X bin i, Y bin j and Z bin k, which is
  // how hist_reference reads them.
  HistData() : bins(static_cast<std::size_t>(kBins) * kBins * kBins) {
    assign_creation_values(v);
    v.hist3d_bins = kBins;
    // Low and high of X, then of Y, then of Z.
    v.hist3d_range = {-1.5, 2.5, 0, 1, -0.25, 0.75};
    std::mt19937 rng(4);
    // Geometric counts with p = 0.01 have a mean of (1 - p) / p = 99 per bin.
    std::geometric_distribution<std::int32_t> counts(0.01);
    for (auto& c : bins) c = counts(rng);
  }
};
const HistData& hist() {
  static const HistData d;
  return d;
}

// The reference: the same bytes, every number through std::to_chars, into one buffered stream.
class Stream {
 public:
  // 2 MiB is reserved against a flush threshold of 1 MiB, so the string can take one more line
  // past the threshold without growing.
  explicit Stream(OutputFile& f) : f_(f) { s_.reserve(1 << 21); }
  void text(std::string_view t) { s_.append(t); }
  // Writes a fixed number of significant digits in general format, the form printf gives for %.*g;
  // to_chars returns the end of what it wrote, so only those characters are appended.
  void number(double v, int digits) {
    char b[40];
    s_.append(b, std::to_chars(b, b + sizeof b, v, std::chars_format::general, digits).ptr);
  }
  // Writes the shortest text that reads back to the same double.
  void shortest(double v) {
    char b[40];
    s_.append(b, std::to_chars(b, b + sizeof b, v).ptr);
  }
  void integer(std::int64_t v) {
    char b[24];
    s_.append(b, std::to_chars(b, b + sizeof b, v).ptr);
  }
  void line() {
    s_ += '\n';
    // Flushes only at a line end, once 1 MiB has gathered, so each write is about 1 MiB and ends
    // on a whole line.
    if (s_.size() >= (1 << 20)) f_.write(s_), s_.clear();
  }
  // The rest goes out when the Stream is destroyed; the reference functions do this by returning
  // before write_file commits.
  ~Stream() { f_.write(s_); }

 private:
  OutputFile& f_;
  std::string s_;
};

// Writes the header X,Y,Z, then one line per point with each coordinate to 12 significant digits.
void plot_reference(OutputFile& f) {
  const PlotData& d = plot();
  Stream s(f);
  s.text("X,Y,Z");
  s.line();
  for (std::size_t p = 0; p < static_cast<std::size_t>(kPoints); ++p) {
    s.number(d.points[3 * p], 12), s.text(","), s.number(d.points[3 * p + 1], 12), s.text(",");
    s.number(d.points[3 * p + 2], 12);
    s.line();
  }
}

// Writes the bin count, the three ranges and the rule text, then one block per X bin: its range,
// the Z bin ranges in the first block only, and one line per Y bin with its counts along Z.
void hist_reference(OutputFile& f) {
  const HistData& d = hist();
  const auto& r = d.v.hist3d_range;
  Stream s(f);
  s.text("Number of bins (X/Y/Z) = "), s.integer(kBins), s.line();
  for (int a = 0; a < 3; ++a) {
    s.text(a == 0 ? "X range " : a == 1 ? "Y range " : "Z range ");
    s.shortest(r[2 * a]), s.text(" to "), s.shortest(r[2 * a + 1]), s.line();
  }
  s.text(kHist3dBinRule), s.line();
  // Bin i of an axis from lo + (hi - lo) i / n to the next edge, the last edge hi.
  const auto edge = [&r](int a, int i) { return i == kBins ? r[2 * a + 1] : r[2 * a] + (r[2 * a + 1] - r[2 * a]) * i / kBins; };
  // Writes bin i of axis a as "lo to hi", and note that its arguments come in the opposite order
  // to edge's: with X from -1.5 to 2.5, bin 0 of X is -1.5 to -1.46, since 4 * 1 / 100 = 0.04.
  const auto range = [&s, &edge](int i, int a) { s.shortest(edge(a, i)), s.text(" to "), s.shortest(edge(a, i + 1)); };
  for (int i = 0; i < kBins; ++i) {
    s.line();
    s.text("X bin "), range(i, 0), s.text(" Ordered Z along horizontal Y down"), s.line();
    if (i == 0) {
      s.text("Z bins,");
      for (int k = 0; k < kBins; ++k) range(k, 2), s.text(",");
      s.line();
    }
    for (int j = 0; j < kBins; ++j) {
      s.text("Y bin "), range(j, 1), s.text(",");
      // Y runs down the rows and Z along the columns; every count is followed by a comma, the last
      // one too.
      for (int k = 0; k < kBins; ++k) s.integer(d.bins[(static_cast<std::size_t>(k) * kBins + j) * kBins + i]), s.text(",");
      s.line();
    }
  }
}

// Returns the file's size after commit, which run takes as the bytes written per iteration.
template <class Write>
std::int64_t write_file(const std::filesystem::path& path, const Write& write) {
  OutputFile out(path);
  write(out);
  out.commit();
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

std::string read(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  // Binary mode, so the bytes compared are exactly those on disk.
  return {std::istreambuf_iterator<char>(f), {}};
}

// The export must write exactly the reference's bytes, or the comparison means nothing.
template <class Export, class Reference>
void check_same(const Export& e, const Reference& r) {
  const auto a = scratch(".a.csv"), b = scratch(".b.csv");
  write_file(a, e);
  write_file(b, r);
  // Aborts on any difference, so no timing is reported for an export that writes other bytes, and
  // the scratch files stay behind.
  if (read(a) != read(b)) {
    std::fprintf(stderr, "the export and its reference differ\n");
    std::abort();
  }
  // The files are removed only when the texts match.
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

void plot_export(OutputFile& f) {
  CsvText out(&f);
  Plot3dSources s;
  s.points = plot().points;
  write_3d_plot_data(out, plot().v, s);
  out.finish();
}

void hist_export(OutputFile& f) {
  CsvText out(&f);
  write_3d_hist_data(out, hist().v, hist().bins);
  out.finish();
}

template <void (*Write)(OutputFile&)>
void run(benchmark::State& state, const char* name) {
  const auto path = scratch(name);
  std::int64_t bytes = 0;
  // Every iteration writes the same bytes, so the last size times the iteration count gives the
  // total.
  for (auto _ : state) bytes = write_file(path, Write);
  state.SetBytesProcessed(state.iterations() * bytes);
  std::filesystem::remove(path);
}

void BM_Plot3dExport(benchmark::State& state) {
  // The comparison runs once, before the timing, and also builds the shared data.
  check_same(plot_export, plot_reference);
  run<plot_export>(state, ".plot.csv");
}
BENCHMARK(BM_Plot3dExport)->Unit(benchmark::kMillisecond);

void BM_Plot3dToCharsReference(benchmark::State& state) { run<plot_reference>(state, ".plot_ref.csv"); }
BENCHMARK(BM_Plot3dToCharsReference)->Unit(benchmark::kMillisecond);

void BM_Hist3dExport(benchmark::State& state) {
  check_same(hist_export, hist_reference);
  run<hist_export>(state, ".hist.csv");
}
BENCHMARK(BM_Hist3dExport)->Unit(benchmark::kMillisecond);

void BM_Hist3dToCharsReference(benchmark::State& state) { run<hist_reference>(state, ".hist_ref.csv"); }
BENCHMARK(BM_Hist3dToCharsReference)->Unit(benchmark::kMillisecond);

}  // namespace
