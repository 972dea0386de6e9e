// Redraws of the trace painter on a 1600 x 1000 image with 1,000,000 events in view and 40
// traces switched on: raw mode drawn per pixel column (from the channels' envelopes, and scanning
// every event) and, for the ratio, per event; the undersampled mode with its dynamic step and with
// fixed steps (from envelopes of the step's stride, and scanning every drawn event); the averaging
// mode with windows of 10 and 80 (its cost is windows x events per window, at most 79: bounded by
// the pixels whatever the view). The goal of a redraw is one 60 Hz frame (16 ms).
// `BM_RawPerColumnByEvents` draws the same picture of 40 traces (the curves of 1 M events
// stretched) from 1, 4 and 16 million events in view (only the drawn rows' channels hold data, so
// 16 M events fit in memory), from kept envelopes and after a channel write: a redraw from kept
// envelopes should cost what its pixels cost, whatever the events.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "app/display_state.h"
#include "traces/display/install.h"
#include "traces/display/painter.h"
#include "app/trace_images.h"
#include "traces/display/trace_rows.h"

namespace {

using namespace trevant;

constexpr std::int64_t kEvents = 1000000;
constexpr int kWidth = 1600, kHeight = 1000, kTraces = 40;

std::int32_t sample(std::int64_t i, int c) {
  return static_cast<std::int32_t>(4096 * std::sin(i * (0.0007 + c * 0.00001)) + (i * 7919 % 1024));
}

struct Scene {
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::int64_t events = kEvents;

  // `drawn_only`: only the drawn rows' channels and the mark channels hold data, the rest are 0.
  explicit Scene(std::int64_t n = kEvents, bool drawn_only = false) : events(n) {
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = trevant::bench::bench_folder() / "trevant_bench_trace_painter";
    app = std::make_unique<App>(e);
    install_trace_display(*app);
    DataStore& st = app->store;
    st.target_events = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * n);
    for (int c = 0; c < kNumberOfChannels && !drawn_only; ++c) {
      auto ch = st.channel(c);
      for (std::int64_t i = 0; i < n; ++i) ch[i] = sample(i, c);
    }
    // 100 bookmarks of 2,000 events each.
    for (const int c : {CH_BOOKMARK_NUMBER, CH_BOOKMARKS, CH_BOOKMARK_LINES, CH_BOOKMARK_CATEGORY, CH_MARKED_EVENTS}) {
      auto ch = st.channel(c);
      std::fill(ch.begin(), ch.end(), 0);
    }
    for (int b = 0; b < 100; ++b)
      for (std::int64_t i = 0; i < 2000; ++i) st.at(CH_BOOKMARK_NUMBER, b * 10000 + 5000 + i) = b + 1;
    MainLoopState& ml = app->mainloop;
    ml.images = std::make_shared<TraceImages>();
    ml.images->ptr = cv::Mat(kHeight, kWidth, CV_8UC3);
    ml.images->ptr30 = cv::Mat(kHeight, kWidth, CV_8UC3);
    ml.Left_extreme_value = 0;
    ml.Right_extreme_value = static_cast<std::int32_t>(n - 1);
    ml.target_range = static_cast<std::int32_t>(n);
    // 40 traces on image 1; image 2 is left out.
    auto& vals = app->display.vals;
    for (auto& [name, v] : vals)
      if (name.ends_with("_2")) v = 0;
    int on = 0;
    for (const TraceRow& row : trace_rows()) {
      if (on == kTraces || !(row.modes & kModeRaw) || row.fft_sweep || row.rule == TraceRule::KalmanDiff ||
          row.gps_combo == 1)
        continue;
      vals[row.show] = 1;
      if (row.show2) vals[row.show2] = 1;
      ++on;
      if (drawn_only)  // the 1 M-event curves stretched over n events: the same picture
        for (const int c : {row.channel, row.alt_channel}) {
          if (c < 0) continue;
          auto ch = st.channel(c);
          for (std::int64_t i = 0; i < n; ++i) ch[i] = sample(i * kEvents / n, c);
        }
    }
  }
  void clear() {
    app->mainloop.images->ptr.setTo(cv::Scalar(255, 255, 255));
    app->mainloop.images->ptr30.setTo(cv::Scalar(255, 255, 255));
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// One scene at a time of the drawn-only kind (16 M events of 171 channels would not fit).
Scene& drawn_only_scene(std::int64_t events) {
  static std::unique_ptr<Scene> s;
  if (!s || s->events != events) {
    s.reset();
    s = std::make_unique<Scene>(events, true);
  }
  return *s;
}

// The channel of the first row the scenes draw.
int first_drawn_channel() {
  for (const TraceRow& row : trace_rows())
    if ((row.modes & kModeRaw) && !row.fft_sweep && row.rule != TraceRule::KalmanDiff && row.gps_combo != 1) return row.channel;
  return 0;
}

// Arg 0: events in view; arg 1: 1 for the envelopes kept from the redraw before, 0 for the redraw
// after one drawn channel was handed out whole for writing (a step that rewrites a channel: its
// envelope is made again), 2 after one event of it was written (an event marked: its block and
// their parents made again), 3 after a write the store does not log (as a decoder writes: every
// envelope made again).
void BM_RawPerColumnByEvents(benchmark::State& state) {
  Scene& s = drawn_only_scene(state.range(0));
  set_raw_per_event_drawing(false);
  set_raw_envelope_drawing(true);
  s.clear();
  display_raw_data(*s.app);
  const std::int64_t write = state.range(1);
  const int c = first_drawn_channel();
  DataStore& st = s.app->store;
  const std::int64_t builds = s.app->display.envelopes.builds();
  for (auto _ : state) {
    if (write != 1) {
      state.PauseTiming();
      if (write == 0) st.channel(c)[0] += 0;
      else if (write == 2) st.at(c, st.target_events / 2) += 0;
      else ++st.channel_writes;
      state.ResumeTiming();
    }
    s.clear();
    display_raw_data(*s.app);
  }
  state.counters["envelope_MB"] = static_cast<double>(s.app->display.envelopes.bytes()) / 1e6;
  state.counters["made_per_redraw"] = benchmark::Counter(static_cast<double>(s.app->display.envelopes.builds() - builds), benchmark::Counter::kAvgIterations);
  state.counters["ns_per_column"] = benchmark::Counter(static_cast<double>(kWidth) * kTraces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arg 1: the column extremes from the channels' envelopes (built at the first redraw, kept while
// nothing writes the channels); Arg 0: every event of each column scanned.
void BM_RawPerColumn(benchmark::State& state) {
  Scene& s = scene();
  set_raw_per_event_drawing(false);
  set_raw_envelope_drawing(state.range(0) != 0);
  s.clear();
  display_raw_data(*s.app);  // the envelopes are made once per load or change of the channels
  for (auto _ : state) {
    s.clear();
    display_raw_data(*s.app);
  }
  set_raw_envelope_drawing(true);
  state.counters["envelope_MB"] = static_cast<double>(s.app->display.envelopes.bytes()) / 1e6;
}

// The first redraw after the channels changed: every drawn channel's envelope made again.
void BM_RawAfterAChannelWrite(benchmark::State& state) {
  Scene& s = scene();
  set_raw_per_event_drawing(false);
  for (auto _ : state) {
    s.clear();
    s.app->display.envelopes.clear();
    display_raw_data(*s.app);
  }
}

void BM_RawPerEvent(benchmark::State& state) {
  Scene& s = scene();
  set_raw_per_event_drawing(true);
  for (auto _ : state) {
    s.clear();
    display_raw_data(*s.app);
  }
  set_raw_per_event_drawing(false);
}

// Arg 0: the step (0: the dynamic step, one drawn event per column); arg 1: 1 for the columns'
// extremes from envelopes of the step's stride (made at the first redraw), 0 for a pass over
// every drawn event.
void BM_Undersampled(benchmark::State& state) {
  Scene& s = scene();
  s.app->display.undersampling_dynamic_cb_val = state.range(0) == 0;
  s.app->display.data_resolution_value = static_cast<int>(std::max<std::int64_t>(1, state.range(0)));
  set_raw_per_event_drawing(false);
  set_raw_envelope_drawing(state.range(1) != 0);
  s.clear();
  display_undersampled_data(*s.app);
  for (auto _ : state) {
    s.clear();
    display_undersampled_data(*s.app);
  }
  set_raw_envelope_drawing(true);
  state.counters["envelope_MB"] = static_cast<double>(s.app->display.envelopes.bytes()) / 1e6;
}

void BM_Averaging(benchmark::State& state) {
  Scene& s = scene();
  s.app->mainloop.data_resolution_averaging_slider_val = static_cast<int>(state.range(0));
  for (auto _ : state) {
    s.clear();
    s.app->mainloop.Left_extreme_value = 0;
    s.app->mainloop.Right_extreme_value = static_cast<std::int32_t>(kEvents - 1);
    display_averaging_data(*s.app);
  }
}

BENCHMARK(BM_RawPerColumn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPerColumnByEvents)
    ->ArgNames({"events", "kept"})
    ->Args({1000000, 1})
    ->Args({4000000, 1})
    ->Args({16000000, 1})
    ->Args({1000000, 0})
    ->Args({16000000, 0})
    ->Args({1000000, 2})
    ->Args({16000000, 2})
    ->Args({16000000, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAfterAChannelWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPerEvent)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Undersampled)
    ->ArgNames({"step", "envelopes"})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Args({4, 0})
    ->Args({20, 1})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Averaging)->Arg(10)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace
