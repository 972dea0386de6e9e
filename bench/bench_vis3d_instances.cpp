// The instance lifecycle at 1,000,000 points against bare passes over the same bytes: one morph
// step over the three point arrays against a pass reading two of them and writing the third, and
// copying an instance's pools into a new slot against a memcpy of the pools' bytes into fresh
// memory. Goals: each within 2x its bare pass.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vis3d/builders/pools.h"
#include "vis3d/model/lifecycle.h"

namespace trevant {
namespace {

// One million points, the scale named for every benchmark in this file.
constexpr std::int64_t kPoints = 1000000;
// Three doubles per point, so each morph array holds 3,000,000 values.
constexpr std::size_t kValues = 3 * kPoints;

// The three equal-length arrays of a morph step: shown starts zeroed, while origin and target get
// bounded repeating patterns.
struct MorphArrays {
  MorphArrays() : shown(kValues), origin(kValues), target(kValues) {
    for (std::size_t i = 0; i < kValues; ++i) {
      // The modulo keeps values small and varied. For example, at i = 1000, origin is 23 * 0.01 =
      // 0.23.
      origin[i] = static_cast<double>(i % 977) * 0.01;
      // At i = 1000, target is 369 * -0.02 = -7.38.
      target[i] = static_cast<double>(i % 631) * -0.02;
    }
  }
  std::vector<double> shown, origin, target;
};

void BM_MorphStepOfAMillionPoints(benchmark::State& state) {
  MorphArrays a;
  double p = 0;
  for (auto _ : state) {
    // p steps 5, 10, …, 100 and then wraps to 0, so the weight cycles through 21 values across
    // iterations.
    p = p >= 100 ? 0 : p + 5;
    benchmark::DoNotOptimize(blend_values(a.shown, a.origin, a.target, kValues, morph_weight(p)));
    benchmark::ClobberMemory();
  }
  // Each iteration is counted as touching all three arrays: 3 * 3,000,000 * 8 = 72,000,000 bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(3 * kValues * sizeof(double)));
}
BENCHMARK(BM_MorphStepOfAMillionPoints)->Unit(benchmark::kMillisecond);

void BM_BarePassOverTheThreeArrays(benchmark::State& state) {
  MorphArrays a;
  for (auto _ : state) {
    double* out = a.shown.data();
    const double* o = a.origin.data();
    const double* t = a.target.data();
    // The reference pass reads two arrays and writes the third once, with no weighting, to match
    // the morph step's memory traffic.
    for (std::size_t i = 0; i < kValues; ++i) out[i] = o[i] + t[i];
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(3 * kValues * sizeof(double)));
}
BENCHMARK(BM_BarePassOverTheThreeArrays)->Unit(benchmark::kMillisecond);

// The function-local static builds the source pools once, on first call. Both copy benchmarks
// share it, so filling them is never timed.
InstancePools& source_pools() {
  static InstancePools p = [] {
    InstancePools s;
    std::string failed;
    s.provide(pool_needs(2), kPoints, failed);
    // Writing each index into its cell makes the pools hold distinct non-zero content before
    // copying.
    for (std::size_t i = 0; i < s.new_3d_data_array.size(); ++i) s.new_3d_data_array[i] = static_cast<double>(i);
    for (std::size_t i = 0; i < s.kmeans_node_tag.size(); ++i) s.kmeans_node_tag[i] = static_cast<std::int32_t>(i);
    return s;
  }();
  return p;
}

void BM_CopyAnInstanceOfAMillionPoints(benchmark::State& state) {
  const InstancePools& from = source_pools();
  for (auto _ : state) {
    // A fresh destination each iteration makes every copy allocate into a new, empty slot.
    InstancePools to;
    std::string failed;
    copy_instance_pools(from, to, failed);
    benchmark::DoNotOptimize(to.new_3d_data_array.data());
    // Releasing the destination is excluded from timing, so only the copy is measured.
    state.PauseTiming();
    to.release();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.bytes()));
}
BENCHMARK(BM_CopyAnInstanceOfAMillionPoints)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfThePoolBytes(benchmark::State& state) {
  const InstancePools& from = source_pools();
  const std::size_t bytes = from.bytes();
  // The bare pass copies from a flat buffer of exactly the pools' byte count.
  std::vector<char> flat(bytes, 1);
  for (auto _ : state) {
    // calloc is inside the timed region, so fresh zeroed memory is paid for, as the pool copy must
    // allocate its own.
    char* to = static_cast<char*>(std::calloc(bytes, 1));
    std::memcpy(to, flat.data(), bytes);
    benchmark::DoNotOptimize(to);
    state.PauseTiming();
    std::free(to);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemcpyOfThePoolBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant

