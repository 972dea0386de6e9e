// The dead-reckoning view's outputs at 1,000,000 events or points: the DR CSV's text written to a
// file against one buffered write of the same bytes, and one drawing of a 1,000,000-point track
// (the view's whole block, in an EGL surfaceless context with Mesa's software renderer) against
// one bare glDrawArrays of the same arrays in the same drawing state, and the drawing while the hand
// turns the view.
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/channel_table.h"
#include "app/channels.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/dead_reckoning_scene_gl.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "app/render_state.h"
#include "support/egl_context.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dead_reckoning_exports.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr std::int64_t kEvents = 1000000;

struct CsvInput {
  std::vector<double> array = std::vector<double>(4 * kEvents);
  std::vector<std::int32_t> channels = std::vector<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * kEvents);
  CsvInput() {
    for (std::int64_t e = 0; e < kEvents; ++e) {
      double* r = array.data() + 4 * e;
      r[0] = -3.0 + 1e-6 * static_cast<double>(e);
      r[1] = 51.0 + 3e-7 * static_cast<double>(e);
      r[2] = 100.0 + std::sin(static_cast<double>(e) * 1e-3);
      r[3] = 1;
      const auto at = [&](int c) -> std::int32_t& { return channels[static_cast<std::size_t>(c) * kEvents + static_cast<std::size_t>(e)]; };
      at(CH_HOUR) = static_cast<std::int32_t>(e / 3600000 % 24);
      at(CH_MINUTE) = static_cast<std::int32_t>(e / 60000 % 60);
      at(CH_SECOND) = static_cast<std::int32_t>(e / 1000 % 60);
      at(CH_MILLISECOND) = static_cast<std::int32_t>(e % 1000);
      at(CH_DAY) = 15, at(CH_MONTH) = 12, at(CH_YEAR) = 2026;
    }
  }
};

const CsvInput& csv_input() {
  static const CsvInput in;
  return in;
}

void write_file(const std::string& text) {
  std::ofstream out(trevant::bench::bench_folder() / "dr.csv", std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void BM_DrCsvMillionEvents(benchmark::State& state) {
  const CsvInput& in = csv_input();
  const SplitView split{in.channels.data(), kEvents};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = dr_csv_text(in.array, split, 0, kEvents);
    write_file(text);
    bytes = text.size();
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_DrCsvMillionEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same bytes, already made, in one buffered write.
void BM_BufferedWriteOfTheSameBytes(benchmark::State& state) {
  const CsvInput& in = csv_input();
  const std::string text = dr_csv_text(in.array, SplitView{in.channels.data(), kEvents}, 0, kEvents);
  for (auto _ : state) write_file(text);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_BufferedWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kWidth = 1111, kHeight = 500;

struct Scene : trevant::bench::ShownScene {
  Scene() : ShownScene("trevant_bench_dead_reckoning_scene", kWidth, kHeight) {
    Visualisation& v = app->vis3d.myViz[0];
    assign_creation_values(v);
    v.type = 11;
    v.dr_line_width = 1;
    InstancePools& p = app->builders.pools.write(0);
    p.new_3d_data_array = ZeroedArray<double>(3 * kEvents);
    p.new_3d_data_colour_array = ZeroedArray<double>(4 * kEvents);
    for (std::int64_t i = 0; i < kEvents; ++i) {
      const double t = static_cast<double>(i) / kEvents;
      double* xyz = p.new_3d_data_array.data() + 3 * i;
      xyz[0] = std::cos(40 * t) * t;
      xyz[1] = std::sin(40 * t) * t;
      xyz[2] = 0.3 * t;
      double* c = p.new_3d_data_colour_array.data() + 4 * i;
      c[0] = t, c[1] = 1 - t, c[2] = 0.5, c[3] = 1;
    }
    v.point_count = static_cast<std::int32_t>(kEvents);
  }
};

void run_scene(benchmark::State& state, bool bare, bool turned_by_hand = false) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Scene s;
  if (turned_by_hand) {  // a left press on the track holds its view
    s.app->vis3d.which_3d_engaged = 1;
    s.app->render.scene.mouse_down_selected = true;
  }
  const std::vector<std::vector<float>> mesh_v;
  const std::vector<std::vector<std::uint32_t>> mesh_i;
  const std::vector<float> ico_v;
  const std::vector<std::uint32_t> ico_i;
  const render_frame_inputs in(*s.app, mesh_v, mesh_i, ico_v, ico_i);
  const InstancePools& p = s.app->builders.pools[0];
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-3, 3, -1.5, 1.5, 1, 100);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    if (bare) {
      // The drawing state every scene layer draws in (blending, smoothed lines).
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_LINE_SMOOTH);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      // The instance's place, view angles and scale at creation, as the view draws it.
      glTranslated(0, 0, -6);
      glRotated(-75, 1, 0, 0);
      glRotated(-315, 0, 0, 1);
      glScaled(0.7, 0.7, 0.7);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(3, GL_DOUBLE, 0, p.new_3d_data_array.data());
      glColorPointer(4, GL_DOUBLE, 0, p.new_3d_data_colour_array.data());
      glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(kEvents));
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisable(GL_LINE_SMOOTH);
      glDisable(GL_BLEND);
    } else {
      draw_dead_reckoning_scene(in, 0);
    }
    glFinish();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrSceneMillionPoints(benchmark::State& state) { run_scene(state, false); }
BENCHMARK(BM_DrSceneMillionPoints)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareDrawArraysOfTheSameArrays(benchmark::State& state) { run_scene(state, true); }
BENCHMARK(BM_BareDrawArraysOfTheSameArrays)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same scene while the hand turns it: the plain strip of the track (goal: at least 10 frames/s).
void BM_DrSceneMillionPointsWhileTurnedByHand(benchmark::State& state) { run_scene(state, false, true); }
BENCHMARK(BM_DrSceneMillionPointsWhileTurnedByHand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trevant
