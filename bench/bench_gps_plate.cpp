// The GPS plate redrawn with 100,000 fixes (table, plan view with its layers, buttons) against
// drawing the same dots alone into a plan view of the same size: the plate's work beyond the dots
// (rotating each fix, the table's text, the image copies) should stay within the dots' own cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "gps/gps_plate.h"
#include "gps/gps_table_fixture.h"
#include "platform/control.h"

namespace {

constexpr int kFixes = 100000;

// A wandering track of a fix a second over about a day.
const trevant::FixTable& table() {
  static const trevant::FixTable t = [] {
    std::vector<trevant::test::Fix> f;
    f.reserve(kFixes);
    for (int i = 0; i < kFixes; ++i)
      f.push_back({-3.1 + 0.01 * std::sin(i * 1e-4) + 1e-7 * i, 51.2 + 0.01 * std::cos(i * 3e-4), 10.0 + i % 50,
                   1 + i / 86400, 5, 2019, i % 86400});
    return trevant::test::make_table(f);
  }();
  return t;
}

void BM_GpsPlateRedraw(benchmark::State& state) {
  trevant::platform::ControlRegistry reg;
  trevant::GpsPlateState p(reg);
  std::vector<std::int32_t> selected(kFixes, 0);
  std::vector<double> rotated, thinned;
  trevant::GpsPlateView v;
  v.table = &table();
  v.selected = &selected;
  v.rotated = &rotated;
  v.thinned = &thinned;
  cv::Mat image;
  for (auto _ : state) {
    trevant::draw_gps_plate_image(image, p, v);
    benchmark::DoNotOptimize(image.data);
  }
  state.SetItemsProcessed(state.iterations() * kFixes);
}
BENCHMARK(BM_GpsPlateRedraw)->Unit(benchmark::kMillisecond);

void BM_GpsPlateDotsAlone(benchmark::State& state) {
  trevant::platform::ControlRegistry reg;
  trevant::GpsPlateState p(reg);
  const trevant::FixTable& t = table();
  std::vector<cv::Point> at(kFixes);
  for (int i = 0; i < kFixes; ++i)
    at[static_cast<std::size_t>(i)] = trevant::gps_plan_point(t.gps_offset[2 * static_cast<std::size_t>(i)],
                                                              t.gps_offset[2 * static_cast<std::size_t>(i) + 1], t.diff, p);
  cv::Mat plan(trevant::kGpsPlanSide, trevant::kGpsPlanSide, CV_8UC3);
  for (auto _ : state) {
    plan.setTo(cv::Scalar(15, 15, 15));
    for (const cv::Point& q : at) cv::circle(plan, q, 1, cv::Scalar(255, 255, 0), cv::FILLED);
    benchmark::DoNotOptimize(plan.data);
  }
  state.SetItemsProcessed(state.iterations() * kFixes);
}
BENCHMARK(BM_GpsPlateDotsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
