// Sonification: the tone synthesis of 20,000,000 samples against a bare sine fill of the same
// buffer, and the big-endian dump against one buffered write of as many bytes.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "links/sonify.h"

namespace {

using trevant::ToneSettings;

// Sample count shared by the synthesis, sine and write benchmarks.
constexpr std::int64_t kSamples = 20000000;

// Values whose bursts add up to kSamples or a little more: B = 1, R = 100, values 0 to 3.
std::vector<double> values_for(std::int64_t samples, const ToneSettings& s) {
  std::vector<double> v;
  std::int64_t total = 0;
  // Appends values 0, 1, 2, 3, 0, … and adds each one's tone_samples until the total reaches the
  // goal, so the last burst may overshoot it.
  for (std::int64_t i = 0; total < samples; ++i) {
    v.push_back(static_cast<double>(i % 4));
    total += trevant::tone_samples(v.back(), 0, s);
  }
  return v;
}

void BM_ToneSynthesis(benchmark::State& state) {
  const ToneSettings s{1, 100, 1};
  const auto values = values_for(kSamples, s);
  // Sized by total_tone_samples over the same values, so the buffer may be slightly longer than
  // kSamples because of that last burst.
  std::vector<std::int16_t> out(static_cast<std::size_t>(trevant::total_tone_samples(values, s)));
  for (auto _ : state) {
    trevant::fill_tone_samples(values, s, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_ToneSynthesis)->Unit(benchmark::kMillisecond);

void BM_BareSineFill(benchmark::State& state) {
  std::vector<std::int16_t> out(kSamples);
  for (auto _ : state) {
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(std::sin(static_cast<double>(i % 361) * 0.0174532925) * 32767.0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_BareSineFill)->Unit(benchmark::kMillisecond);

std::filesystem::path bench_file(const char* name) { return trevant::bench::bench_folder() / name; }

// Every iteration rewrites the same file, which is removed after the loop; 2 bytes per sample make
// 40,000,000 bytes per pass.
void BM_SoundDump(benchmark::State& state) {
  std::vector<std::int16_t> samples(kSamples, 0x1234);
  const auto path = bench_file("trevant_bench_sound_dump.raw");
  for (auto _ : state) benchmark::DoNotOptimize(trevant::write_sound_dump(path, samples));
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * 2 * kSamples);
}
BENCHMARK(BM_SoundDump)->Unit(benchmark::kMillisecond);

void BM_OneBufferedWrite(benchmark::State& state) {
  std::vector<std::int16_t> samples(kSamples, 0x1234);
  const auto path = bench_file("trevant_bench_one_write.raw");
  for (auto _ : state) {
    // Baseline: one fwrite of all samples in native byte order, with no per-sample conversion.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    benchmark::DoNotOptimize(std::fwrite(samples.data(), 2, samples.size(), f));
    std::fclose(f);
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * 2 * kSamples);
}
BENCHMARK(BM_OneBufferedWrite)->Unit(benchmark::kMillisecond);

}  // namespace
