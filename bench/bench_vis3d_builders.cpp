// The builders at 1,000,000 events against bare passes over the same bytes: the X-Y dot plot and
// the ball against a loop reading the two axis channels and writing the point rows; 18 point
// instances swept; the pie counts against a plain count; the second smoothing against a bare pass
// writing the same arrays; the strip conversion against a bare int-to-float conversion.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/channel_table.h"
#include "platform/parallel.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/strip_data.h"

namespace trevant {
namespace {

constexpr std::int64_t kEvents = 1000000;

struct BenchSplit {
  BenchSplit() : data(static_cast<std::size_t>(kNumberOfChannels) * kEvents) {
    std::mt19937 rng(1);
    for (int c : {CH_TEMPERATURE, CH_PITCH, CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_ACC_STATIC_X, CH_ACC_STATIC_Y,
                  CH_ACC_STATIC_Z, CH_MARKED_EVENTS})
      for (std::int64_t i = 0; i < kEvents; ++i)
        data[static_cast<std::size_t>(c * kEvents + i)] = static_cast<std::int32_t>(rng() % (c == CH_MARKED_EVENTS ? 10 : 8192));
  }
  SplitView view() const { return {data.data(), kEvents}; }
  std::vector<std::int32_t> data;
};

const BenchSplit& split() {
  static const BenchSplit s;
  return s;
}

void BM_MakeSplit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(split().data.data());
}
BENCHMARK(BM_MakeSplit)->Iterations(1);

struct BenchRows {
  BenchRows() : xyz(3 * kEvents), rgba(4 * kEvents), target(3 * kEvents), origin(3 * kEvents), reference(kEvents) {}
  PointRows rows() { return {xyz, rgba, target, origin, reference}; }
  std::vector<double> xyz, rgba, target, origin;
  std::vector<std::int32_t> reference;
};

Visualisation instance(int type) {
  Visualisation v;
  v.type = type;
  v.tracking = true;
  v.start_event = 0;
  v.stop_event = static_cast<std::int32_t>(kEvents - 1);
  v.channel_x = type == 3 ? 0 : 22;
  v.channel_y = 38;
  v.channel_y_2 = true;
  v.scale_mode = 1;
  v.colour_by_channel = false;
  return v;
}

void BM_DotPlot(benchmark::State& state) {
  BenchRows rows;
  const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  Visualisation v = instance(1);  // rebuilt in place, as the sweep does
  for (auto _ : state) benchmark::DoNotOptimize(build_dotplot_1d2d({split().view(), {}, selected, 0}, {}, v, rows.rows()));
}
BENCHMARK(BM_DotPlot)->Unit(benchmark::kMillisecond);

void BM_Ball(benchmark::State& state) {
  BenchRows rows;
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * kEvents));
  fill_pass_data_acc(split().view(), pass);
  const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  Visualisation v = instance(3);
  for (auto _ : state) {
    build_ball({split().view(), {}, selected, pass, 0}, {}, v, rows.rows());
    benchmark::DoNotOptimize(v.point_count);
  }
}
BENCHMARK(BM_Ball)->Unit(benchmark::kMillisecond);

// The reference: read two channels, write positions, target, references and colours once.
void BM_BarePointPass(benchmark::State& state) {
  BenchRows rows;
  const std::int32_t* a = split().view().channel(CH_TEMPERATURE);
  const std::int32_t* b = split().view().channel(CH_PITCH);
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kEvents; ++i) {
      rows.xyz[3 * i] = a[i] / 100.0;
      rows.xyz[3 * i + 1] = b[i] / 500.0;
      rows.xyz[3 * i + 2] = 0;
      rows.reference[i] = static_cast<std::int32_t>(i);
    }
    std::copy(rows.xyz.begin(), rows.xyz.end(), rows.target.begin());
    for (std::int64_t i = 0; i < kEvents; ++i) rows.rgba[4 * i + 3] = 0.5;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BarePointPass)->Unit(benchmark::kMillisecond);

void BM_EighteenPointInstances(benchmark::State& state) {
  std::vector<BenchRows> rows(18);
  std::vector<double> pass(static_cast<std::size_t>(kPassDataVectors * 3 * kEvents));
  fill_pass_data_acc(split().view(), pass);
  const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  std::vector<Visualisation> vs;
  for (int k = 0; k < 18; ++k) vs.push_back(instance(k % 2 ? 1 : 3));
  for (auto _ : state) {
    for (int k = 0; k < 18; ++k) {
      Visualisation& v = vs[static_cast<std::size_t>(k)];
      if (v.type == 1) build_dotplot_1d2d({split().view(), {}, selected, 0}, {}, v, rows[static_cast<std::size_t>(k)].rows());
      else build_ball({split().view(), {}, selected, pass, 0}, {}, v, rows[static_cast<std::size_t>(k)].rows());
    }
  }
}
BENCHMARK(BM_EighteenPointInstances)->Unit(benchmark::kMillisecond);

void BM_PieCounts(benchmark::State& state) {
  const auto marked = std::span<const std::int32_t>(split().view().channel(CH_MARKED_EVENTS), kEvents);
  for (auto _ : state) benchmark::DoNotOptimize(pie_statistics(marked, 1000, 900000));
}
BENCHMARK(BM_PieCounts)->Unit(benchmark::kMicrosecond);

void BM_BareCount(benchmark::State& state) {
  const std::int32_t* m = split().view().channel(CH_MARKED_EVENTS);
  for (auto _ : state) {
    std::array<std::int64_t, 10> c{};
    for (std::int64_t i = 0; i < kEvents; ++i) ++c[static_cast<std::size_t>(m[i]) % 10];
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_BareCount)->Unit(benchmark::kMicrosecond);

// The second smoothing of the three acceleration channels at windows 20 and 200, on one thread
// (the second argument 1; compare with the bare pass, also one thread, under taskset) and on the
// default threads (0).
void BM_SecondSmoothing(benchmark::State& state) {
  std::vector<double> out(3 * kEvents);
  const int w = static_cast<int>(state.range(0));
  platform::set_max_worker_threads(static_cast<int>(state.range(1)));
  for (auto _ : state)
    for (int a = 0; a < 3; ++a)
      centred_mean({split().view().channel(CH_ACC_X + a), kEvents}, 4096.0, w,
                   std::span<double>(out).subspan(static_cast<std::size_t>(a) * kEvents, kEvents));
  platform::set_max_worker_threads(0);
}
BENCHMARK(BM_SecondSmoothing)->ArgsProduct({{20, 200}, {1, 0}})->Unit(benchmark::kMillisecond);

// The same three arrays of doubles written once from the same channels, each value the channel's
// value over the divisor: the least any smoothing writing them can cost.
void BM_BareSmoothingPass(benchmark::State& state) {
  std::vector<double> out(3 * kEvents);
  for (auto _ : state) {
    for (int a = 0; a < 3; ++a) {
      const std::int32_t* x = split().view().channel(CH_ACC_X + a);
      double* o = out.data() + a * kEvents;
      for (std::int64_t i = 0; i < kEvents; ++i) o[i] = x[i] / 4096.0;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareSmoothingPass)->Unit(benchmark::kMillisecond);

void BM_StripConversion(benchmark::State& state) {
  std::vector<float> d(static_cast<std::size_t>(2 * kStripCurves * kEvents));
  for (auto _ : state) strip_all_curves_y(split().view(), {}, d);
}
BENCHMARK(BM_StripConversion)->Unit(benchmark::kMillisecond);

void BM_BareStripConversion(benchmark::State& state) {
  std::vector<float> d(static_cast<std::size_t>(2 * kStripCurves * kEvents));
  for (auto _ : state) {
    for (int l = 0; l < kStripCurves; ++l) {
      const std::int32_t* x = split().view().channel(strip_curves()[static_cast<std::size_t>(l)].channel);
      const double div = strip_curves()[static_cast<std::size_t>(l)].divisor;
      float* o = d.data() + 2 * l * kEvents;
      for (std::int64_t i = 0; i < kEvents; ++i) o[2 * i + 1] = static_cast<float>(x[i] / div);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareStripConversion)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant
