// The motion-capture table against a plain line pass over the same file, the strip drawn one run
// per pixel column against one segment per pair of frames, and the network generator against the
// generator's draws alone.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <string>

#include "special/brain.h"
#include "special/vicon.h"

namespace {

using namespace trevant;

constexpr std::int64_t kFrames = 500000;

// Written once, on the first call, by the static initialiser and kept for later calls: five header
// lines, then each frame's number, a 0 and its values; for frame 1, value 1 is (7 + 13) % 2000 -
// 1000 = -980, written as "-980.25".
const std::filesystem::path& vicon_file() {
  static const std::filesystem::path path = [] {
    auto p = trevant::bench::bench_folder() / "trevant_bench_motion.vic";
    std::ofstream out(p, std::ios::binary);
    out << "a\nb\nc\nd\ne\n";
    std::string line;
    for (std::int64_t f = 0; f < kFrames; ++f) {
      line = std::to_string(f) + ",0";
      for (int k = 0; k < kViconValuesPerFrame; ++k) line += "," + std::to_string((f * 7 + k * 13) % 2000 - 1000) + ".25";
      line += "\n";
      out << line;
    }
    return p;
  }();
  return path;
}

// Adds up the line lengths, so the reading cannot be optimised away; this gives the floor that the
// table parser is compared against.
void BM_ViconPlainLines(benchmark::State& state) {
  const auto& p = vicon_file();
  for (auto _ : state) {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) n += line.size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ViconPlainLines)->Unit(benchmark::kMillisecond);

void BM_ViconReadTable(benchmark::State& state) {
  const auto& p = vicon_file();
  for (auto _ : state) {
    std::string error;
    auto t = read_vicon_table(p, kFrames, &error);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_ViconReadTable)->Unit(benchmark::kMillisecond);

const ViconTable& table() {
  // Built once from a linear congruential sequence; (r >> 16) % 2000 / 1000 puts every value in 0
  // to 1.999.
  static const ViconTable t = [] {
    ViconTable v;
    v.frames = kFrames;
    v.data.resize(static_cast<std::size_t>(kFrames) * kViconValuesPerFrame);
    std::uint32_t r = 1;
    for (float& x : v.data) {
      r = r * 1103515245u + 12345u;
      x = static_cast<float>((r >> 16) % 2000) / 1000.0f;
    }
    return v;
  }();
  return t;
}

void BM_ViconStripColumns(benchmark::State& state) {
  const auto& t = table();
  // The ranges are computed once, outside the loop, and the image is cleared in every iteration,
  // so only the drawing is timed.
  const ViconRanges r = vicon_scale_ranges(t);
  ViconDrawSettings s;
  cv::Mat image(400, 500, CV_8UC3);
  for (auto _ : state) {
    image.setTo(cv::Scalar(0, 0, 0));
    draw_vicon_trace(image, t, r, s);
    benchmark::DoNotOptimize(image.data);
  }
}
BENCHMARK(BM_ViconStripColumns)->Unit(benchmark::kMillisecond);

void BM_ViconStripEverySegment(benchmark::State& state) {
  const auto& t = table();
  const ViconRanges r = vicon_scale_ranges(t);
  ViconDrawSettings s;
  cv::Mat image(400, 500, CV_8UC3);
  for (auto _ : state) {
    image.setTo(cv::Scalar(0, 0, 0));
    draw_vicon_strip_every_segment(image, t, r, s);
    benchmark::DoNotOptimize(image.data);
  }
}
BENCHMARK(BM_ViconStripEverySegment)->Unit(benchmark::kMillisecond);

const BrainSettings kBrainBench{100000, 33, 500, 25};

// The target draws the generator makes for kBrainBench (the network itself is not timed here).
std::int64_t brain_target_draws() {
  // Computed once with the same seed as the benchmarks; wraps counts millions, so 2 wraps and 345
  // draws give 2,000,345.
  static const std::int64_t draws = [] {
    SeededRandom15 r(1);
    Brain b;
    const BrainStats st = generate_brain(b, kBrainBench, r);
    return st.wraps * 1000000 + st.draws;
  }();
  return draws;
}

// Same seed and the same number of uniform_below draws as a generator run, with no network built,
// so the gap to BM_BrainGenerate is the network's own cost.
void BM_BrainDrawsAlone(benchmark::State& state) {
  const std::int64_t draws = brain_target_draws();
  for (auto _ : state) {
    SeededRandom15 r(1);
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < draws; ++i) sum += uniform_below(r, 100000);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_BrainDrawsAlone)->Unit(benchmark::kMillisecond);

// A fresh generator and Brain in every iteration, so each pass repeats the same sequence from the
// start.
void BM_BrainGenerate(benchmark::State& state) {
  for (auto _ : state) {
    SeededRandom15 r(1);
    Brain b;
    auto st = generate_brain(b, kBrainBench, r);
    benchmark::DoNotOptimize(st);
  }
}
BENCHMARK(BM_BrainGenerate)->Unit(benchmark::kMillisecond);

}  // namespace

// The single main for all the benchmark files linked into this program.
BENCHMARK_MAIN();
