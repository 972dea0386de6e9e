// The builders at 1,000,000 events against bare passes over the same bytes: the X-Y dot plot, the
// XYZ dot plot and the ball against a loop reading the two axis channels and writing the point
// rows (goal for the XYZ plot: within 3x); k-means of 1,000,000 points, k = 10, against a textbook
// Lloyd's iteration of the same run (goal: within 2x and under 1 s); the neighbour check's grid
// against all pairs at 20,000 points (goal: 100x) and at 100,000 points (goal: under 1 s); 18 point
// instances swept; the pie counts against a plain count; the second smoothing against a bare pass
// writing the same arrays; the strip conversion against a bare int-to-float conversion. The
// histograms at 1,000,000 events: 2-D counting against a bare pass binning the two channels (goal:
// within 2x), the 3-D histogram against a bare pass plus zeroing n^3 bins (goal: within 2x), the
// day-series variants against their normal builders (goal: within 1.5x); hull, curves and islands
// of a 300 x 300 grid (goal: under 5 ms); islands by one fill against re-scanning passes on a grid
// of many small islands (goal: at least 10x).
// The spherical histogram, orientation sphere, rose and GPS track: goals at their benchmarks below.
// Node-to-node paths at 1,000,000 events against a bare pass over the marked-event and acceleration
// channels (goal: within 2x); recolouring the parallel coordinates of 10,000 events (goal: under 5 ms).
// Full magnetometry: spacing 1,000,000 whole-file samples afresh from the loaded copy against a bare
// copy of the same floats (goal: within 2x).
// The behavioural cascade: classifying 1,000,000 events (selected events and point rows) against a
// bare pass over the point rows' references, the class channel and the tags (goal: within 2x); the structure file of 1,000 full
// nodes written and read against bare std::to_chars / std::from_chars of the same numbers (goal:
// within 3x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "app/channel_table.h"
#include "island_rescan.h"
#include "platform/parallel.h"
#include "vis3d/builders/cascade.h"
#include "vis3d/builders/cascade_file.h"
#include "vis3d/builders/day_series.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/histogram.h"
#include "vis3d/builders/gps_graph.h"
#include "vis3d/builders/kmeans.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/orientation_sphere.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/rose.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/builders/strip_data.h"
#include "vis3d/builders/xyz_dotplot.h"
#include "vis3d/model/visualisation.h"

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


// ---- the XYZ dot plot, k-means and the neighbour check ----

void BM_XyzDotPlot(benchmark::State& state) {
  BenchRows rows;
  std::vector<double> radius(kEvents);
  Visualisation v = instance(2);
  v.channel_z = 4;  // CH_ACC_X
  v.axis_hist_bins = 100;
  v.x_stretch = 1;
  XyzInputs in;
  in.sources.split = split().view();
  in.radius = radius;
  for (auto _ : state) {
    build_dotplot_xyz(in, {}, v, rows.rows());
    benchmark::DoNotOptimize(v.point_count);
  }
}
BENCHMARK(BM_XyzDotPlot)->Unit(benchmark::kMillisecond);

// A million points in ten loose clumps (argument 0), or spread evenly through the cube (1), where
// the run takes its full 50 passes; seeds from a fixed generator.
struct KmeansBench {
  explicit KmeansBench(bool even) {
    std::mt19937 rng(3);
    std::normal_distribution<double> g(0, 0.15);
    std::uniform_real_distribution<double> u(-0.8, 0.8);
    double centres[10][3];
    for (auto& c : centres)
      for (double& a : c) a = u(rng);
    pts.resize(static_cast<std::size_t>(kEvents));
    for (std::size_t q = 0; q < pts.size(); ++q) {
      const auto& c = centres[q % 10];
      if (even) pts.x[q] = u(rng), pts.y[q] = u(rng), pts.z[q] = u(rng);
      else pts.x[q] = c[0] + g(rng), pts.y[q] = c[1] + g(rng), pts.z[q] = c[2] + g(rng);
      pts.event[q] = static_cast<std::int32_t>(q);
    }
  }
  Visualisation seeded() const {
    Visualisation v;
    v.kmeans_k = 10;
    std::vector<std::string> console;
    auto rng = std::make_shared<std::mt19937>(8);
    kmeans_seeds(v, [rng] { return static_cast<std::uint32_t>((*rng)()); }, console);
    return v;
  }
  KmeansPoints pts;
};

const KmeansBench& kmeans_bench(std::int64_t even) {
  static const KmeansBench clumps(false), spread(true);
  return even ? spread : clumps;
}

void BM_Kmeans(benchmark::State& state) {
  const KmeansBench& b = kmeans_bench(state.range(0));
  const std::size_t n = b.pts.size();
  std::vector<std::int32_t> tags(n);
  KmeansWork w;
  w.kmeans_prev_node_tag.assign(n, 0);
  for (auto* f : {&w.kmeans_dist, &w.kmeans_dist_x, &w.kmeans_dist_y, &w.kmeans_dist_z}) f->assign(n, 0.0f);
  w.kmeans_grey.assign(n, 0);
  std::vector<double> rgba(4 * n);
  const auto colours = kmeans_node_colours();
  int passes = 0;
  for (auto _ : state) {
    Visualisation v = b.seeded();
    std::fill(tags.begin(), tags.end(), 0);
    passes = kmeans_passes(v, b.pts, tags, w);
    kmeans_colours(v, b.pts, tags, colours, w, rgba);
  }
  state.counters["passes"] = passes;
}
BENCHMARK(BM_Kmeans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Textbook Lloyd's of the same run: point by point, node by node, the same stop rule.
void BM_TextbookLloyd(benchmark::State& state) {
  const KmeansBench& b = kmeans_bench(state.range(0));
  const std::size_t n = b.pts.size();
  std::vector<int> labels(n);
  int passes = 0;
  for (auto _ : state) {
    const Visualisation v = b.seeded();
    double c[10][3];
    for (std::size_t k = 0; k < 10; ++k) c[k][0] = v.kmeans_node_x[k], c[k][1] = v.kmeans_node_y[k], c[k][2] = v.kmeans_node_z[k];
    std::fill(labels.begin(), labels.end(), 0);
    passes = 0;
    for (int pass = 0; pass < 50; ++pass) {
      ++passes;
      std::size_t changed = 0;
      double sum[10][3] = {};
      int count[10] = {};
      for (std::size_t i = 0; i < n; ++i) {
        int best = 0;
        double best_d = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 10; ++k) {
          const double dx = b.pts.x[i] - c[k][0], dy = b.pts.y[i] - c[k][1], dz = b.pts.z[i] - c[k][2];
          const double d = dx * dx + dy * dy + dz * dz;
          if (d < best_d) best_d = d, best = k;
        }
        changed += best != labels[i];
        labels[i] = best;
        sum[best][0] += b.pts.x[i], sum[best][1] += b.pts.y[i], sum[best][2] += b.pts.z[i];
        ++count[best];
      }
      for (int k = 0; k < 10; ++k)
        if (count[k] > 0)
          for (int a = 0; a < 3; ++a) c[k][a] = sum[k][a] / count[k];
      if (static_cast<double>(changed) / static_cast<double>(n) < 0.001) break;
    }
    benchmark::DoNotOptimize(labels.data());
  }
  state.counters["passes"] = passes;
}
BENCHMARK(BM_TextbookLloyd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct NeighbourPoints {
  explicit NeighbourPoints(std::size_t n) : x(n), y(n), z(n), lists(4 * n) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1, 1);
    for (std::size_t q = 0; q < n; ++q) x[q] = u(rng), y[q] = u(rng), z[q] = u(rng);
  }
  std::vector<double> x, y, z;
  std::vector<std::int32_t> lists;
};
constexpr double kNeighbourDistance = 0.2;  // the creation value

void BM_NeighbourGrid(benchmark::State& state) {
  NeighbourPoints p(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) neighbour_lists(p.x, p.y, p.z, kNeighbourDistance, p.lists);
}
BENCHMARK(BM_NeighbourGrid)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every point compared with every point, as the plain check does.
void BM_NeighbourAllPairs(benchmark::State& state) {
  NeighbourPoints p(static_cast<std::size_t>(state.range(0)));
  const std::size_t n = p.x.size();
  for (auto _ : state) {
    std::fill(p.lists.begin(), p.lists.end(), -1);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        if (i == j) continue;
        const double dx = p.x[i] - p.x[j], dy = p.y[i] - p.y[j], dz = p.z[i] - p.z[j];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > kNeighbourDistance) continue;
        for (std::size_t s = 0; s < 4; ++s) {
          std::int32_t& e = p.lists[4 * i + s];
          if (e == static_cast<std::int32_t>(j)) break;
          if (e < 0) {
            e = static_cast<std::int32_t>(j);
            break;
          }
        }
      }
    benchmark::DoNotOptimize(p.lists.data());
  }
}
BENCHMARK(BM_NeighbourAllPairs)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- histograms ----

constexpr int kTemperatureEntry = 22, kPitchEntry = 38, kAccXEntry = 4;

Visualisation histogram(int type) {
  Visualisation v = instance(type);
  v.bins_x = 300, v.bins_y = 300, v.y_axis_enabled = true;
  v.hist3d_bins = 100;
  v.channel_x = kTemperatureEntry, v.channel_y = kPitchEntry, v.channel_z = kAccXEntry;
  return v;
}

// The day store holding the three channels the histograms read, as slots 0, 1, 2.
const std::vector<double>& day_store() {
  static const std::vector<double> s = [] {
    std::vector<double> d(3 * static_cast<std::size_t>(kEvents) * 5);
    const SplitView sv = split().view();
    const AxisReader axes[3] = {AxisReader(sv, kTemperatureEntry, {}), AxisReader(sv, kPitchEntry, {}), AxisReader(sv, kAccXEntry, {})};
    for (std::size_t c = 0; c < 3; ++c)
      for (std::int64_t i = 0; i < kEvents; ++i) d[(c * kEvents + static_cast<std::size_t>(i)) * 5 + 1] = axes[c](i);
    return d;
  }();
  return s;
}

void BM_Hist2dCount(benchmark::State& state) {
  const bool day = state.range(0) != 0;
  const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  Visualisation v = histogram(4);
  Hist1d2dInput in(split().view(), selected, 0);
  if (day) {
    in.rule = HistRule::DaySeries;
    in.x = day_slot_axis(day_store(), kEvents, 3, 0);
    in.y = day_slot_axis(day_store(), kEvents, 3, 1);
  } else {
    in.x = AxisReader(split().view(), kTemperatureEntry, {});
    in.y = AxisReader(split().view(), kPitchEntry, {});
  }
  std::vector<double> counts(kBinHeightsHistogram);
  std::vector<std::string> console;
  hist_limits(in, v, console);
  for (auto _ : state) {
    count_1d2d(in, v, counts);
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetLabel(day ? "day series" : "normal");
}
BENCHMARK(BM_Hist2dCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: read the two channels, bin them and count.
void BM_BareHist2dPass(benchmark::State& state) {
  const std::int32_t* a = split().view().channel(CH_TEMPERATURE);
  const std::int32_t* b = split().view().channel(CH_PITCH);
  std::vector<double> counts(kBinHeightsHistogram);
  const double wx = 8192 / 100.0 / 300, wy = 8192 / 500.0 / 300;
  for (auto _ : state) {
    std::fill(counts.begin(), counts.end(), 0.0);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const auto x = static_cast<std::int64_t>(a[i] / 100.0 / wx), y = static_cast<std::int64_t>(b[i] / 500.0 / wy);
      counts[static_cast<std::size_t>(std::min<std::int64_t>(y, 299) * 300 + std::min<std::int64_t>(x, 299))] += 1;
    }
    benchmark::DoNotOptimize(counts.data());
  }
}
BENCHMARK(BM_BareHist2dPass)->Unit(benchmark::kMillisecond);

void BM_Hist3d(benchmark::State& state) {
  const bool day = state.range(0) != 0;
  const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  Visualisation v = histogram(8);
  Hist3dInput in(split().view(), selected, 0);
  for (int a = 0; a < 3; ++a) {
    const int entry = a == 0 ? kTemperatureEntry : a == 1 ? kPitchEntry : kAccXEntry;
    (a == 0 ? in.x : a == 1 ? in.y : in.z) =
        day ? day_slot_axis(day_store(), kEvents, 3, a) : AxisReader(split().view(), entry, {});
  }
  std::vector<std::int32_t> bins(kHist3dBins);
  std::vector<double> target(kHist3dBins), origin(kHist3dBins);
  for (auto _ : state) benchmark::DoNotOptimize(build_hist3d(in, v, bins, target, origin));
  state.SetLabel(day ? "day series" : "normal");
}
BENCHMARK(BM_Hist3d)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: zero the n^3 bins, read the three channels, bin them and count, copy the counts.
void BM_BareHist3dPass(benchmark::State& state) {
  const SplitView sv = split().view();
  const std::int32_t* c[3] = {sv.channel(CH_TEMPERATURE), sv.channel(CH_PITCH), sv.channel(CH_ACC_X)};
  const double div[3] = {100, 500, 4096};
  std::vector<std::int32_t> bins(kHist3dBins);
  std::vector<double> target(kHist3dBins);
  for (auto _ : state) {
    std::fill(bins.begin(), bins.end(), 0);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      std::int64_t at = 0;
      for (int a = 2; a >= 0; --a) at = at * 100 + std::min<std::int64_t>(static_cast<std::int64_t>(c[a][i] / div[a] * 99 / (8192 / div[a])), 99);
      ++bins[static_cast<std::size_t>(at)];
    }
    for (std::size_t k = 0; k < bins.size(); ++k) target[k] = bins[k];
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_BareHist3dPass)->Unit(benchmark::kMillisecond);

// The day-series dot plot against the normal one (BM_DotPlot).
void BM_DayDotPlot(benchmark::State& state) {
  BenchRows rows;
  const std::vector<std::uint8_t> selected(kSkySphereCells, 1);
  Visualisation v = instance(1);
  v.channel_x = 0, v.channel_y = 1;
  const DaySeriesInputs in{split().view(), selected, day_store(), kEvents, 3};
  for (auto _ : state) benchmark::DoNotOptimize(build_day_dotplot_1d2d(in, {}, v, rows.rows()));
}
BENCHMARK(BM_DayDotPlot)->Unit(benchmark::kMillisecond);

// A 300 x 300 surface of hills: the hull, its water-level curves and the islands at half height.
void BM_HullCurvesIslands(benchmark::State& state) {
  Visualisation v = histogram(4);
  v.hull_and_levels = v.islands_enabled = v.water_mark = true;
  v.water_level = 50;
  std::vector<double> h(kBinHeightsHistogram);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x)
      h[static_cast<std::size_t>(y * 300 + x)] = std::max(0.0, std::round(40 * std::sin(x * 0.07) * std::cos(y * 0.05)));
  v.hist_max_height = *std::max_element(h.begin(), h.end());
  for (auto _ : state) {
    hist_hull(v, h);
    hist_water_curves(v, h);
    hist_islands(v, h);
    benchmark::DoNotOptimize(v.islands_present);
  }
}
BENCHMARK(BM_HullCurvesIslands)->Unit(benchmark::kMillisecond);

// Islands of single bins every other row and column: 2,500 islands on 100 x 100.
std::vector<double> speckled() {
  std::vector<double> h(100 * 100, 0.0);
  for (int y = 0; y < 100; y += 2)
    for (int x = 0; x < 100; x += 2) h[static_cast<std::size_t>(y * 100 + x)] = 1;
  return h;
}

void BM_IslandsFill(benchmark::State& state) {
  Visualisation v = histogram(4);
  v.bins_x = v.bins_y = 100;
  v.water_mark = true;
  v.water_level = 0;
  v.hist_max_height = 1;
  const std::vector<double> h = speckled();
  for (auto _ : state) {
    hist_islands(v, h);
    benchmark::DoNotOptimize(v.islands_present);
  }
}
BENCHMARK(BM_IslandsFill)->Unit(benchmark::kMillisecond);

void BM_IslandsRescanning(benchmark::State& state) {
  const std::vector<double> h = speckled();
  std::vector<std::int32_t> mask(h.size());
  for (std::size_t c = 0; c < h.size(); ++c) mask[c] = h[c] > 0;
  for (auto _ : state) {
    int islands = 0;
    benchmark::DoNotOptimize(test::islands_by_rescanning(mask, 100, 100, islands));
  }
}
BENCHMARK(BM_IslandsRescanning)->Unit(benchmark::kMillisecond);
// ---- spherical histogram, orientation sphere, rose and GPS track ----
// Facet assignment by candidate rings and azimuths per event (lowest matching facet wins) at
// R = 100: 1,000,000 events (goal: under 1 s) and 10,000 events against every facet in turn over
// every event still without one (goal: 100x); the layers, the orientation sphere, the rose and
// the GPS track each against a bare pass over their inputs (goal: within 3x).

const std::vector<double>& unit_vectors() {
  static const std::vector<double> v = [] {
    std::vector<double> out(static_cast<std::size_t>(3 * kEvents));
    std::mt19937_64 rng(2);
    std::normal_distribution<double> normal;
    for (double& x : out) x = normal(rng);
    return out;
  }();
  return v;
}

void BM_FacetAssignment(benchmark::State& state) {
  const FacetGeometry g = facet_geometry(100);
  const std::int64_t n = state.range(0);
  const double* v = unit_vectors().data();
  std::vector<std::int32_t> facet(static_cast<std::size_t>(n));
  for (auto _ : state) {
    assign_facets(g, [v](std::int64_t i) { return std::array<double, 3>{v[3 * i], v[3 * i + 1], v[3 * i + 2]}; }, 0,
                  n - 1, facet);
    benchmark::DoNotOptimize(facet.data());
  }
}
BENCHMARK(BM_FacetAssignment)->Arg(10000)->Arg(kEvents)->Unit(benchmark::kMillisecond);

void BM_FacetBruteForce(benchmark::State& state) {
  const FacetGeometry g = facet_geometry(100);
  const std::int64_t n = state.range(0);
  const std::span<const double> v(unit_vectors().data(), static_cast<std::size_t>(3 * n));
  std::vector<std::int32_t> facet(static_cast<std::size_t>(n));
  for (auto _ : state) {
    assign_facets_brute_force(g, v, facet);
    benchmark::DoNotOptimize(facet.data());
  }
}
BENCHMARK(BM_FacetBruteForce)->Arg(10000)->Unit(benchmark::kMillisecond);

// The facets with their cell index, made once per assignment.
void BM_FacetGeometry(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(facet_geometry(static_cast<int>(state.range(0))).facets());
}
BENCHMARK(BM_FacetGeometry)->Arg(100)->Arg(415)->Unit(benchmark::kMillisecond);

const std::vector<std::int32_t>& event_facets() {
  static const std::vector<std::int32_t> f = [] {
    std::vector<std::int32_t> out(static_cast<std::size_t>(kEvents));
    for (std::int64_t i = 0; i < kEvents; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i % 3000);
    return out;
  }();
  return f;
}

void BM_SkyLayers(benchmark::State& state) {
  std::vector<double> sky(kSkyCells), log(kSkyCells), mn(kSkyLayers), mx(kSkyLayers);
  std::vector<std::uint8_t> present(kSkyCells);
  const SkyLayerInputs in{split().view(), {}, 0, kEvents - 1, false, 0};
  const std::int32_t* f = event_facets().data();
  for (auto _ : state)
    benchmark::DoNotOptimize(fill_sky_layers(in, [f](std::int64_t i) { return f[i]; }, 3000, {sky, log, present, mn, mx}));
}
BENCHMARK(BM_SkyLayers)->Unit(benchmark::kMillisecond);

// Reads the 20 channels the layers read and adds them at the event's facet.
void BM_BareSkyLayersPass(benchmark::State& state) {
  std::vector<double> sky(kSkyCells);
  const SplitView s = split().view();
  const int channels[] = {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_ACC_STATIC_X, CH_ACC_STATIC_Y, CH_ACC_STATIC_Z, CH_MAG_X,
                          CH_MAG_Y, CH_MAG_Z, CH_MAG_SMOOTH_X, CH_MAG_SMOOTH_Y, CH_MAG_SMOOTH_Z, CH_VEDBA, CH_ODBA,
                          CH_VESBA, CH_VESBA_PLUS, CH_OSPHERE_WORK1, CH_OSPHERE_WORK2, CH_OSPHERE_WORK3, CH_ROLL};
  const std::int32_t* f = event_facets().data();
  for (auto _ : state) {
    std::fill(sky.begin(), sky.end(), 0.0);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      double sum = 1;
      for (int c : channels) sum += s.at(c, i);
      for (std::size_t l = 0; l < kSkyLayers; ++l) sky[l * kSkyFacets + static_cast<std::size_t>(f[i])] += sum;
    }
    benchmark::DoNotOptimize(sky.data());
  }
}
BENCHMARK(BM_BareSkyLayersPass)->Unit(benchmark::kMillisecond);

void BM_OrientationSphere(benchmark::State& state) {
  BenchRows rows;
  std::vector<std::int32_t> w1(kEvents), w2(kEvents), w3(kEvents);
  Visualisation v = instance(6);
  OsphereInputs in;
  in.split = split().view();
  for (auto _ : state) {
    build_orientation_sphere(in, {w1, w2, w3}, {}, v, rows.rows());
    benchmark::DoNotOptimize(v.point_count);
  }
}
BENCHMARK(BM_OrientationSphere)->Unit(benchmark::kMillisecond);

// Reads pitch and heading, turns (1, 0, 0) by them and writes the rows and three channels.
void BM_BareOrientationPass(benchmark::State& state) {
  BenchRows rows;
  std::vector<std::int32_t> w1(kEvents), w2(kEvents), w3(kEvents);
  const std::int32_t* p = split().view().channel(CH_PITCH);
  const std::int32_t* h = split().view().channel(CH_HEADING);
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const double a = p[i] * 3.490658503988659e-05, b = h[i] * 4.261057744125812e-06;
      const double c = std::cos(a);
      rows.xyz[3 * i] = 0.5 * c * std::cos(b);
      rows.xyz[3 * i + 1] = 0.5 * std::sin(a);
      rows.xyz[3 * i + 2] = 0.5 * c * std::sin(b);
      rows.reference[i] = static_cast<std::int32_t>(i);
      w1[i] = p[i], w2[i] = h[i], w3[i] = static_cast<std::int32_t>(c);
    }
    std::copy(rows.xyz.begin(), rows.xyz.end(), rows.target.begin());
    for (std::int64_t i = 0; i < kEvents; ++i) rows.rgba[4 * i + 3] = 1.0;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareOrientationPass)->Unit(benchmark::kMillisecond);

void BM_Rose(benchmark::State& state) {
  std::vector<double> bins(kBinHeightsRose);
  Visualisation v = instance(7);
  const RoseInputs in{split().view(), 0, kEvents - 1, false, {}, {}};
  for (auto _ : state) {
    build_rose(in, v, bins);
    benchmark::DoNotOptimize(bins.data());
  }
}
BENCHMARK(BM_Rose)->Unit(benchmark::kMillisecond);

// Reads heading and marked events and counts each heading in its bin with its sine and cosine.
void BM_BareRosePass(benchmark::State& state) {
  std::vector<double> bins(kBinHeightsRose);
  const std::int32_t* h = split().view().channel(CH_HEADING);
  const std::int32_t* m = split().view().channel(CH_MARKED_EVENTS);
  for (auto _ : state) {
    double s = 0, c = 0;
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const double d = h[i] / 4096.0;
      bins[static_cast<std::size_t>(m[i] % 10 * 144 + static_cast<int>(d / 2.5) % 144)] += 1;
      s += std::sin(d * 0.017453292519943295), c += std::cos(d * 0.017453292519943295);
    }
    benchmark::DoNotOptimize(s + c);
  }
}
BENCHMARK(BM_BareRosePass)->Unit(benchmark::kMillisecond);

const std::vector<double>& gps_fixes() {
  static const std::vector<double> t = [] {
    std::vector<double> out(static_cast<std::size_t>(6 * kEvents));
    for (std::int64_t k = 0; k < kEvents; ++k) {
      out[static_cast<std::size_t>(6 * k)] = 10 + 1e-6 * static_cast<double>(k % 977);
      out[static_cast<std::size_t>(6 * k + 1)] = 50 + 1e-6 * static_cast<double>(k % 1013);
      out[static_cast<std::size_t>(6 * k + 2)] = static_cast<double>(k % 50);
    }
    return out;
  }();
  return t;
}

void BM_GpsGraph(benchmark::State& state) {
  Visualisation v = instance(9);
  v.gps_vertical_scale = 100;
  v.gps_toggle_full_gps = true;
  GpsGraphRows rows;
  for (auto _ : state) {
    benchmark::DoNotOptimize(build_gps_graph({gps_fixes(), kEvents, 1, kEvents}, v, rows));
    benchmark::DoNotOptimize(rows.position.data());
  }
}
BENCHMARK(BM_GpsGraph)->Unit(benchmark::kMillisecond);

// Reads the three values of each fix, finds their extents and writes position, shadow and colour.
void BM_BareGpsPass(benchmark::State& state) {
  GpsGraphRows rows;
  const std::vector<double>& t = gps_fixes();
  for (auto _ : state) {
    rows.position.assign(static_cast<std::size_t>(3 * kEvents), 0.0);
    rows.shadow.assign(static_cast<std::size_t>(3 * kEvents), 0.0);
    rows.colour.assign(static_cast<std::size_t>(4 * kEvents), 1.0);
    double lo = t[0], hi = t[0];
    for (std::int64_t k = 0; k < kEvents; ++k) lo = std::min(lo, t[static_cast<std::size_t>(6 * k)]), hi = std::max(hi, t[static_cast<std::size_t>(6 * k)]);
    for (std::int64_t k = 0; k < kEvents; ++k)
      for (int a = 0; a < 3; ++a) {
        const double x = (t[static_cast<std::size_t>(6 * k + a)] - lo) / (hi - lo);
        rows.position[static_cast<std::size_t>(3 * k + a)] = x;
        rows.shadow[static_cast<std::size_t>(3 * k + a)] = a == 2 ? 0.0 : x;
      }
    benchmark::DoNotOptimize(rows.position.data());
  }
}
BENCHMARK(BM_BareGpsPass)->Unit(benchmark::kMillisecond);

// The instance lives on between builds, as in the program (the record is large: making one is
// not the builder's work).
void BM_NodeToNode(benchmark::State& state) {
  const SplitView v = split().view();
  static Visualisation vis;
  vis.node_to_node_start_node = 1;
  vis.node_to_node_start_set = true;
  for (auto _ : state) {
    build_node_to_node({v, 0, kEvents - 1, nullptr}, vis);
    benchmark::DoNotOptimize(vis.node_to_node_sequences.data());
  }
  state.counters["paths"] = static_cast<double>(vis.node_to_node_sequences.size());
  state.counters["unique"] = static_cast<double>(vis.node_to_node_unique.size() - 1);
}
BENCHMARK(BM_NodeToNode)->Unit(benchmark::kMillisecond);

// A bare pass: runs of the marked-event channel with the acceleration sums of each run.
void BM_BareNodePass(benchmark::State& state) {
  const SplitView v = split().view();
  const std::int32_t* m = v.channel(CH_MARKED_EVENTS);
  const std::int32_t *x = v.channel(CH_ACC_X), *y = v.channel(CH_ACC_Y), *z = v.channel(CH_ACC_Z);
  std::vector<double> sums;  // its storage kept between passes, as the builder's lists are
  for (auto _ : state) {
    sums.clear();
    double s = 0, s2 = 0;
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const double a = x[i] / 4096.0, b = y[i] / 4096.0, c = z[i] / 4096.0;
      s += a + b + c;
      s2 += a * a + b * b + c * c;
      if (i + 1 < kEvents && m[i + 1] != m[i]) {
        sums.push_back(s2 - s * s);
        s = s2 = 0;
      }
    }
    benchmark::DoNotOptimize(sums.data());
  }
}
BENCHMARK(BM_BareNodePass)->Unit(benchmark::kMillisecond);

void BM_ParallelRecolour(benchmark::State& state) {
  Visualisation vis;
  assign_creation_values(vis);
  ParallelLines lines;
  build_parallel_coords(split().view(), 0, 10000, vis, lines);
  vis.parallel_selection[0] = {0.5f, -0.5f};
  for (auto _ : state) {
    parallel_coordinates_recolour(vis, lines);
    benchmark::DoNotOptimize(lines.parallel_coords_c.data());
  }
}
BENCHMARK(BM_ParallelRecolour)->Unit(benchmark::kMillisecond);

// Whole-file samples on a ring with some drift, spheres of 20,000 samples.
FullMagState& full_mag_bench_state() {
  static FullMagState s = [] {
    FullMagState f;
    f.loaded.allocate(kEvents);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      float* m = f.loaded.all_mag_array.data() + 3 * i;
      m[0] = static_cast<float>(0.4 * std::cos(i * 0.001) + 1e-7 * static_cast<double>(i));
      m[1] = static_cast<float>(0.4 * std::sin(i * 0.001));
      m[2] = static_cast<float>(0.2 * std::sin(i * 0.0003));
    }
    f.all_mag_sphere_data_size = 20000;
    return f;
  }();
  return s;
}

void BM_FullMagSpacing(benchmark::State& state) {
  FullMagState& s = full_mag_bench_state();
  Visualisation v = instance(15);
  v.all_mag_total = static_cast<std::int32_t>(kEvents);
  const MagnetometerOffsets off{100, -200, 300};
  int axis = 0;
  for (auto _ : state) {
    v.all_mag_axis = axis++ % 3;
    full_mag_apply_spacing(s, v, off);
    benchmark::DoNotOptimize(s.loaded.all_mag_array.data());
  }
}
BENCHMARK(BM_FullMagSpacing)->Unit(benchmark::kMillisecond);

// A bare copy of the loaded samples into the spaced half.
void BM_BareFullMagCopy(benchmark::State& state) {
  FullMagState& s = full_mag_bench_state();
  float* a = s.loaded.all_mag_array.data();
  for (auto _ : state) {
    std::copy_n(a, 3 * kEvents, a + 3 * kEvents);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareFullMagCopy)->Unit(benchmark::kMillisecond);
// ---- behavioural cascade ----

// Half the events of class 1, half of them selected; even runs move them to 3, odd runs back.
struct CascadeEvents {
  CascadeEvents() : classes(kEvents), tags(kEvents), reference(kEvents) {
    std::mt19937 rng(14);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      classes[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(rng() % 2);
      tags[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(rng() % 3);
      reference[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i);
    }
  }
  std::vector<std::int32_t> classes, tags, reference;
};

void BM_CascadeClassifySelected(benchmark::State& state) {
  CascadeEvents d;
  bool forth = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(classify_selected_events(d.classes, d.tags, 0, kEvents - 1, forth ? 1 : 3, forth ? 3 : 1));
    forth = !forth;
  }
}
BENCHMARK(BM_CascadeClassifySelected)->Unit(benchmark::kMillisecond);

void BM_CascadeClassifyPoints(benchmark::State& state) {
  CascadeEvents d;
  bool forth = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        classify_points(d.classes, d.reference, d.tags, kEvents, 0, forth ? 1 : 3, 2, forth ? 3 : 1));
    forth = !forth;
  }
}
BENCHMARK(BM_CascadeClassifyPoints)->Unit(benchmark::kMillisecond);

// A bare pass: what any classification of point rows reads and writes, in one straight pass (the
// rows here are the events in order). Each row's reference, its event's class and its tag read;
// the class written on a match; the matches counted. Moves back and forth as the classification
// does.
void BM_BareCascadePass(benchmark::State& state) {
  CascadeEvents d;
  bool forth = true;
  for (auto _ : state) {
    const std::int32_t from = forth ? 1 : 3, to = forth ? 3 : 1;
    std::int32_t* cls = d.classes.data();
    const std::int32_t *ref = d.reference.data(), *tag = d.tags.data();
    std::int64_t n = 0;
    for (std::int32_t q = 0; q < static_cast<std::int32_t>(kEvents); ++q) {
      const bool hit = (cls[q] == from) & (tag[q] == 1) & (ref[q] == q);
      cls[q] ^= (cls[q] ^ to) & -static_cast<std::int32_t>(hit);
      n += hit;
    }
    benchmark::DoNotOptimize(n);
    forth = !forth;
  }
}
BENCHMARK(BM_BareCascadePass)->Unit(benchmark::kMillisecond);

// One root and 1,000 full nodes with random settings, bins and flags.
const CascadeState& full_store() {
  static const CascadeState c = [] {
    CascadeState s;
    std::vector<std::string> console;
    int root = 0;
    add_root(s, root, console);
    std::mt19937 rng(113);
    std::uniform_real_distribution<float> real(-2.0f, 2.0f);
    s.cherry_struct.resize(kCherryNodes);
    for (auto& n : s.cherry_struct) {
      n.type = 2, n.kmeans_k = kCherryKmeansNodes;
      for (auto* a : {&n.node_x, &n.node_y, &n.node_z})
        for (float& f : *a) f = real(rng);
      for (float& f : n.limits) f = real(rng);
      for (auto& b : n.selected_bins) b = static_cast<std::int32_t>(rng() % 2);
      for (auto& b : n.bin_flags) b = static_cast<std::uint8_t>(rng() % 2);
    }
    return s;
  }();
  return c;
}

void BM_CascadeExport1000(benchmark::State& state) {
  const CascadeState& c = full_store();
  for (auto _ : state) {
    const std::string text = cascade_structure_text(c);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_CascadeExport1000)->Unit(benchmark::kMillisecond);

// Bare: the nodes' numbers (k-means nodes, limits, bins, flags) through std::to_chars with commas.
void BM_BareToChars1000(benchmark::State& state) {
  const CascadeState& c = full_store();
  for (auto _ : state) {
    std::string text;
    char buf[32];
    auto put = [&](auto v) {
      if constexpr (std::is_floating_point_v<decltype(v)>)
        text.append(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr);
      else
        text.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
      text += ',';
    };
    for (const auto& n : c.cherry_struct) {
      for (std::size_t i = 0; i < kCherryKmeansNodes; ++i) put(n.node_x[i]), put(n.node_y[i]), put(n.node_z[i]);
      for (const float f : n.limits) put(f);
      for (const std::int32_t b : n.selected_bins) put(b);
      for (const std::uint8_t b : n.bin_flags) put(static_cast<int>(b));
    }
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_BareToChars1000)->Unit(benchmark::kMillisecond);

void BM_CascadeImport1000(benchmark::State& state) {
  const std::string text = cascade_structure_text(full_store());
  const CascadeState empty;
  for (auto _ : state) {
    const CascadeParse parsed = parse_cascade_structure(text, empty);
    benchmark::DoNotOptimize(parsed.cascade.has_value());
  }
}
BENCHMARK(BM_CascadeImport1000)->Unit(benchmark::kMillisecond);

// Bare: every number of the same text through std::from_chars (integers, else floats).
void BM_BareFromChars1000(benchmark::State& state) {
  const std::string text = cascade_structure_text(full_store());
  for (auto _ : state) {
    double sum = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      if (*p == ',' || *p == '\n') {
        ++p;
        continue;
      }
      std::int64_t i = 0;
      auto r = std::from_chars(p, end, i);
      if (r.ptr < end && (*r.ptr == '.' || *r.ptr == 'e')) {
        float f = 0;
        r = std::from_chars(p, end, f);
        sum += f;
      } else {
        sum += static_cast<double>(i);
      }
      p = r.ptr == p ? p + 1 : r.ptr;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BareFromChars1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant
