// Ellipsoid evaluations per second at 10,000 points (the angle scan's unit of work): the composed
// fit, with and without writing the corrected cloud for a redraw, against the step-by-step fit;
// and the per-event correction of 1,000,000 events.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "calibration/ellipsoid_kernel.h"

namespace {

using trevant::Vec3d;

struct Cloud {
  std::vector<double> xyz, x, y, z, r;
  Vec3d end{};
  explicit Cloud(int n) {
    const double golden = M_PI * (3 - std::sqrt(5.0)), ca = std::cos(0.7), sa = std::sin(0.7);
    double best = -1;
    for (int i = 0; i < n; ++i) {
      const double zz = 1 - 2 * (i + 0.5) / n, rr = std::sqrt(1 - zz * zz), a = golden * i;
      const double p0 = 0.65 * rr * std::cos(a), p1 = 0.5 * rr * std::sin(a), p2 = 0.4 * zz;
      const double q[3] = {ca * p0 - sa * p1, sa * p0 + ca * p1, p2};
      x.push_back(q[0]), y.push_back(q[1]), z.push_back(q[2]);
      xyz.insert(xyz.end(), {q[0], q[1], q[2]});
      r.push_back(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]));
      if (r.back() > best) best = r.back(), end = {q[0], q[1], q[2]};
    }
    end = trevant::end_with_positive_x(end);
  }
};

const Cloud& cloud() {
  static const Cloud c(10000);
  return c;
}

// One scan evaluation: the end turned by an angle pair, then the fit.
void BM_EllipsoidFitComposed(benchmark::State& state) {
  const Cloud& c = cloud();
  const trevant::PointCloud p{c.x, c.y, c.z, c.r};
  trevant::EllipsoidScratch s;
  std::vector<double> out(c.xyz.size()), out_r(c.r.size());
  const bool write = state.range(0) != 0;
  int a = -179;
  for (auto _ : state) {
    trevant::EllipsoidFit f;
    const Vec3d e = trevant::rotate_stored_end(c.end, a, a / 2);
    if (write) trevant::fit_ellipsoid(p, e, {}, f, s, out, out_r);
    else trevant::fit_ellipsoid(p, e, {}, f, s);
    benchmark::DoNotOptimize(f.mean_mag_dist);
    a = a >= 179 ? -179 : a + 2;
  }
  state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EllipsoidFitComposed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EllipsoidFitStepwise(benchmark::State& state) {
  const Cloud& c = cloud();
  std::vector<double> out(c.xyz.size());
  int a = -179;
  for (auto _ : state) {
    trevant::EllipsoidFit f;
    trevant::fit_ellipsoid_stepwise(c.xyz, trevant::rotate_stored_end(c.end, a, a / 2), {}, f, out);
    benchmark::DoNotOptimize(f.mean_mag_dist);
    a = a >= 179 ? -179 : a + 2;
  }
  state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EllipsoidFitStepwise)->Unit(benchmark::kMicrosecond);

// The correction of a split of 1,000,000 events, one pass against the stage form.
void BM_EllipsoidCorrection(benchmark::State& state) {
  constexpr std::size_t n = 1000000;
  std::mt19937 rng(2);
  std::uniform_int_distribution<std::int32_t> u(-3000, 3000);
  std::vector<std::int32_t> src[3], dst[3];
  for (int k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < n; ++i) src[k].push_back(u(rng));
    dst[k].assign(n, 0);
  }
  const trevant::EllipsoidCorrection c{{0.2, 0.4, -0.1}, 0.3, 1.2, 1.1, 1.05, true, false, {100, -50, 7}};
  for (auto _ : state) {
    if (state.range(0) == 0) trevant::correct_ellipsoid(c, {src[0], src[1], src[2]}, {dst[0], dst[1], dst[2]});
    else trevant::correct_ellipsoid_per_event(c, {src[0], src[1], src[2]}, {dst[0], dst[1], dst[2]});
    benchmark::DoNotOptimize(dst[0].data());
  }
}
BENCHMARK(BM_EllipsoidCorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
