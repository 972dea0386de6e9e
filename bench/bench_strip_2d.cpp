// The scene's 2-D strip at 1111 x 500 in an EGL surfaceless context (Mesa's software renderer; set
// LP_NUM_THREADS=2 to match the goal's machine), drawn through the frame driver: 12 traces over a
// 1,000,000-event view with and without sub-sampling (each trace drawn per pixel column from its
// curve's envelope; the goal: at least 30 frames/s), the same strip without traces, the strip with
// its values table and controls
// over 10,000 events, and the bookmark-band scan of 1,000,000 events beside a plain pass over the
// same channel.
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/strip_geometry.h"
#include "support/egl_context.h"
#include "app/display_state.h"
#include "traces/display/value_boxes.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;

struct Strip : trevant::bench::ShownScene {
  // A split of `events` with `rows` strip rows filled (a slow sine per row).
  Strip(std::int64_t events, int rows) : ShownScene("trevant_bench_strip_2d", kWidth, kHeight, [](App& a) { install_value_boxes(a); }) {
    app->vis3d.opengl_new_system_enable = true;
    DataStore& st = app->store;
    st.target_events = events;
    st.events_per_file = events;
    st.initial_events_per_file = events;
    st.total_events = events;
    st.number_of_files = 1;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(events));
    for (std::int64_t i = 0; i < events; ++i)
      if (i % 2000 < 600) st.at(CH_BOOKMARK_NUMBER, i) = static_cast<std::int32_t>(i / 2000 + 1);
    app->mainloop.Left_extreme_value = 0;
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(events - 1);
    VisModelState& m = app->vis3d;
    create_3d_2d_smoothing_channels(m._3d_2d_smoothing_channels, m._3d_2d_channels_enabled);
    initialise_3d_2d_amp_offs_sliders(app->builders._3d_2d_amp_offs_sliders);
    const auto& names = overlay_display_select_names();
    m._3d_2d_overlay_display_select_list.assign(names.begin(), names.end());
    m._3d_2d_overlay_display_select_list_selected = overlay_display_select_start();
    m._3d_2d_overlay_display_select_list_selected_integer = overlay_display_select_integer_start();
    app->builders.which_3d_show_2d_trace = true;
    std::vector<float>& d = app->builders.graph_data_d;
    d.resize(static_cast<std::size_t>(2 * rows) * static_cast<std::size_t>(events));
    for (int r = 0; r < rows; ++r)
      for (std::int64_t i = 0; i < events; ++i) {
        float* v = d.data() + 2 * (static_cast<std::size_t>(r) * static_cast<std::size_t>(events) + static_cast<std::size_t>(i));
        v[0] = static_cast<float>(strip_u(i, 0, events - 1));
        v[1] = static_cast<float>(((i * (r + 3)) % 1000) / 500.0 - 1.0);
      }
    app->display.colourscheme_2d_array.assign(3 * 40, 200);
  }
  void frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }
};

void run(benchmark::State& state, Strip& s) {
  s.frame();  // the first frame makes the text buffers
  s.frame();
  for (auto _ : state) s.frame();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

bool have_gl(benchmark::State& state, test::EglContext& gl) {
  if (gl.ok()) return true;
  state.SkipWithError(gl.error().c_str());
  return false;
}

// Acceleration and magnetometry, raw and smoothed: 12 traces of rows 0-11.
void twelve_traces(benchmark::State& state, bool subsample) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!have_gl(state, gl)) return;
  Strip s(1000000, 12);
  std::fill(s.app->vis3d._3d_2d_channels_enabled.begin(), s.app->vis3d._3d_2d_channels_enabled.end(), 0);
  s.app->vis3d._3d_2d_channels_enabled[0] = s.app->vis3d._3d_2d_channels_enabled[1] = 1;
  s.app->render.strip.which_3d_2d_graphs_subsample_enabled = subsample;
  s.app->display.bookmarks_hide_cb_val = true;  // traces only
  state.counters["step"] = subsample_step(subsample, 0, 999999, kWidth);
  run(state, s);
}

// The same strip with no trace enabled: what every frame above costs besides its traces.
void BM_StripWithoutTraces1MEvents(benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!have_gl(state, gl)) return;
  Strip s(1000000, 12);
  std::fill(s.app->vis3d._3d_2d_channels_enabled.begin(), s.app->vis3d._3d_2d_channels_enabled.end(), 0);
  s.app->display.bookmarks_hide_cb_val = true;
  run(state, s);
}
BENCHMARK(BM_StripWithoutTraces1MEvents)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TwelveTraces1MEventsSubsampled(benchmark::State& state) { twelve_traces(state, true); }
BENCHMARK(BM_TwelveTraces1MEventsSubsampled)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_TwelveTraces1MEventsNotSubsampled(benchmark::State& state) { twelve_traces(state, false); }
BENCHMARK(BM_TwelveTraces1MEventsNotSubsampled)->UseRealTime()->Unit(benchmark::kMillisecond);

// The default groups' traces, the bands, the values table of four groups and the controls with
// the locked panel, a hovered button and its help line, over 10,000 events.
void BM_StripWithValuesTableAndControls10kEvents(benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!have_gl(state, gl)) return;
  Strip s(10000, 45);
  Strip2dState& st = s.app->render.strip;
  st._3d_2d_display_overlay_enabled = true;
  st._3d_2d_display_overlay_opaque = true;
  st.which_3d_2d_graphs_controls_locked = true;
  st.which_3d_2d_graphs_controls_ready = true;
  st.which_3d_2d_graphs_controls_smoothing_ready = true;
  st.display_percentage_visuals_cb_val = true;
  s.app->render.scene.opengl_window_enter = true;
  if (ValueBoxesState* boxes = value_boxes_state(*s.app)) {
    auto& values = boxes->_3d_display_overlay_values_struct_variables_values;
    values.assign(40, std::vector<double>(12));
    for (auto& g : values)
      for (std::size_t i = 0; i < g.size(); ++i) g[i] = 1234.5678 + static_cast<double>(i);
  }
  s.app->overlay.trace_slider_time_extd = {"12/03/2024 10:11:12.5", "12/03/2024 10:11:52.5", "0:00:00:40.0"};
  run(state, s);
}
BENCHMARK(BM_StripWithValuesTableAndControls10kEvents)->UseRealTime()->Unit(benchmark::kMillisecond);

// Channel 56 of 1,000,000 events: runs of 600 events every 2,000.
std::vector<std::int32_t> bookmark_channel() {
  std::vector<std::int32_t> c(1000000, 0);
  for (std::size_t i = 0; i < c.size(); ++i)
    if (i % 2000 < 600) c[i] = static_cast<std::int32_t>(i / 2000 + 1);
  return c;
}

void BM_BandScan1MEvents(benchmark::State& state) {
  const std::vector<std::int32_t> c = bookmark_channel();
  for (auto _ : state) {
    std::vector<BandRun> runs = bookmark_band_runs(c, 0, static_cast<std::int64_t>(c.size()) - 1);
    benchmark::DoNotOptimize(runs.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.size()));
}
BENCHMARK(BM_BandScan1MEvents)->Unit(benchmark::kMicrosecond);

// The reference: one plain pass over the same channel, counting the events that start a run.
void BM_PlainPassChannel56_1MEvents(benchmark::State& state) {
  const std::vector<std::int32_t> c = bookmark_channel();
  for (auto _ : state) {
    std::int64_t starts = 0;
    std::int32_t last = 0;
    for (const std::int32_t v : c) {
      starts += v > 0 && v != last;
      last = v;
    }
    benchmark::DoNotOptimize(starts);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.size()));
}
BENCHMARK(BM_PlainPassChannel56_1MEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trevant
