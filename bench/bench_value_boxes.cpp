// The value boxes with the white-line range statistics: a split of 1,000,001 events, the white
// lines 1,000,000 events apart, 61 differential rows ticked and every statistic switched on.
// Goal: a white-line move under 20 ms. Each iteration moves the lines by one event, so every
// refresh covers a new range.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/differential_state.h"
#include "analysis/range_stats.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "traces/display/value_boxes.h"
#include "app/overlay_state.h"

namespace {

using trevant::App;

constexpr std::int64_t kEvents = 1'000'001;
constexpr int kDifferentialRows = 61;

struct Split {
  trevant::platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  trevant::ValueBoxesState* boxes = nullptr;

  Split() {
    trevant::AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = trevant::bench::bench_folder() / "trevant_bench_value_boxes";
    app = std::make_unique<App>(e);
    trevant::install_value_boxes(*app);
    boxes = trevant::value_boxes_state(*app);
    trevant::DataStore& st = app->store;
    st.target_events = kEvents;
    st.initial_events_per_file = kEvents;
    st.graph_data = trevant::ZeroedArray<std::int32_t>(static_cast<std::size_t>(trevant::kNumberOfChannels) *
                                                       static_cast<std::size_t>(kEvents));
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::int32_t> v(0, 360 * 4096);
    for (std::size_t i = 0; i < st.graph_data.size(); ++i) st.graph_data[i] = v(rng);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      st.at(trevant::CH_YEAR, i) = 2021;
      st.at(trevant::CH_MONTH, i) = 6;
      st.at(trevant::CH_DAY, i) = 1 + static_cast<std::int32_t>(i / 864000);
    }
    // Processed differential rows, all ticked in the view list.
    trevant::DifferentialState& dd = app->differentials;
    dd.differential_channels_array.resize(static_cast<std::size_t>(kDifferentialRows) * static_cast<std::size_t>(kEvents));
    for (auto& x : dd.differential_channels_array) x = (v(rng) - 180 * 4096) / 4096.0;
    dd.differential_channels_used_val = kDifferentialRows;
    dd.differential_channels_channels_view_cbl.set_items(std::vector<std::string>(kDifferentialRows, "Pressure (R=5)"));
    for (int r = 0; r < kDifferentialRows; ++r) dd.differential_channels_channels_view_cbl.set_item_checked(r, true);
    boxes->acc_vec_sum_disp_mean_min_max_cb_val = boxes->vedba_disp_mean_min_max_cb_val =
        boxes->vesba_disp_mean_min_max_cb_val = boxes->pitchroll_disp_mean_min_max_cb_val =
            boxes->differential_channels_display_on_overlay_cb_val = boxes->disp_heading_val = true;
    app->mainloop.split_loaded_tb_value = 1;
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(kEvents - 1);
    app->overlay.values_slider_value = 0;
    app->overlay.values2_slider_value = 1'000'000;
  }
};

Split& split() {
  static Split s;
  return s;
}

// One pass of the main loop after the lines moved by one event; `moves_only`: the pass moved
// them (else it refreshes for another reason).
void refresh(Split& s, std::int32_t& step, bool moves_only) {
  s.app->overlay.values_slider_value = step;  // the lines stay 1,000,000 events apart
  s.app->overlay.values2_slider_value = 1'000'000 + step;
  step ^= 1;
  ++s.app->mainloop.passes;
  if (moves_only) s.app->overlay.white_lines_moved_pass = s.app->mainloop.passes;
  trevant::update_text_value_boxes_with_slider_and_time_position(*s.app, *s.boxes);
  benchmark::DoNotOptimize(s.boxes->range.vedba_sum_value);
}

// A white-line move: the block summaries of the last move serve it.
void BM_ValueBoxesWhiteLineMove(benchmark::State& state) {
  Split& s = split();
  std::int32_t step = 0;
  refresh(s, step, false);
  for (auto _ : state) refresh(s, step, true);
}
BENCHMARK(BM_ValueBoxesWhiteLineMove)->Unit(benchmark::kMillisecond);

// A redraw after a channel was written: the block summaries are built again from the channels
// as they are.
void BM_ValueBoxesRedrawAfterAChannelChanged(benchmark::State& state) {
  Split& s = split();
  std::int32_t step = 0;
  for (auto _ : state) {
    s.app->store.at(trevant::CH_VEDBA_SMOOTH, 0) = step;
    refresh(s, step, false);
  }
}
BENCHMARK(BM_ValueBoxesRedrawAfterAChannelChanged)->Unit(benchmark::kMillisecond);

// A redraw for something else (a zoom, a wheel step) with the channels unchanged: the summaries
// of the channels are kept.
void BM_ValueBoxesOtherRedraw(benchmark::State& state) {
  Split& s = split();
  std::int32_t step = 0;
  for (auto _ : state) refresh(s, step, false);
}
BENCHMARK(BM_ValueBoxesOtherRedraw)->Unit(benchmark::kMillisecond);

// calculate_vedba_sum alone, by a pass over the range and from the block summaries.
void BM_RangeStatistics(benchmark::State& state) {
  Split& s = split();
  trevant::RangeSums sums;
  if (state.range(0) != 0) sums.build(s.app->store);
  trevant::RangeStatsInput in;
  in.Right_extreme_value = kEvents - 1;
  in.disp_heading_val = true;
  trevant::RangeStats r;
  std::int64_t step = 0;
  for (auto _ : state) {
    in.values_slider_value = step;
    in.values2_slider_value = 1'000'000 + step;
    step ^= 1;
    benchmark::DoNotOptimize(trevant::calculate_vedba_sum(s.app->store, in, r, state.range(0) != 0 ? &sums : nullptr));
  }
}
BENCHMARK(BM_RangeStatistics)->Arg(0)->Arg(1)->ArgName("summaries")->Unit(benchmark::kMillisecond);

}  // namespace
