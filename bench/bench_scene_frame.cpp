// Frames of the 3-D scene's set-up layers at 1111 x 500 in an EGL surfaceless context (Mesa's
// software renderer; set LP_NUM_THREADS=2 to match the goal's machine), drawn through the frame
// driver: a typical overlay (global buttons with a hovered one and its help line, the marked-event
// table, 600 glyphs of text), 3,000 glyphs, and each background pattern.
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup_gl.h"
#include "support/egl_context.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;

struct Scene : trevant::bench::ShownScene {
  std::vector<std::string> lines;

  explicit Scene(int glyphs) : ShownScene("trevant_bench_scene_frame", kWidth, kHeight) {
    app->vis3d.opengl_new_system_enable = true;
    // Lines of 30 characters up to the glyph count.
    for (int n = 0; n < glyphs; n += 30) lines.push_back(std::string("Pitch -12.5 deg; VeDBA 0.3125g").substr(0, static_cast<std::size_t>(std::min(30, glyphs - n))));
    for (RenderLayer& l : app->render.render_layers)
      if (l.name == "instance_drawing")
        l.draw = [this](const render_frame_inputs& in, RenderOutputs& out) {
          TextBuffers b = frame_text_buffers(out);
          const WidgetContext w = frame_widget_context(in, b);
          b.reset();
          double y = 1.2;
          for (const std::string& s : lines) {
            append_text(w.font, b, s, -1.5, y, 0, 0.2);
            y -= 0.03;
          }
          glColor3f(1, 1, 1);
          draw_text_buffers(b, 0, 1, 2, 1, 1, 1);
          store_text_counters(b, out);
        };
  }
  void frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }
};

void run(benchmark::State& state, int glyphs, int background, bool overlay, bool fade_in = false) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Scene s(glyphs);
  SceneFrameState& f = s.app->render.scene;
  f.which_3d_bkgd_enabled = background;
  f.which_3d_bkgd_enabled_first = fade_in;
  f.which_3d_bkgd_intensity_first_val = 3.0f;
  if (overlay) {
    f.which_3d_bkgd_ready = true;  // a hovered button: mouse glyph and three help lines
    f.pie_marked_events_stats = true;
    s.app->builders.pie.pie_f = {0.4f, 0.3f, 0.2f, 0.1f};
    s.app->builders.pie.piet_f = {0.5f, 0.25f, 0.25f};
  }
  s.frame();  // the first frame makes the text buffers
  s.frame();
  for (auto _ : state) s.frame();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TypicalOverlay600Glyphs(benchmark::State& state) { run(state, 600, 0, true); }
BENCHMARK(BM_TypicalOverlay600Glyphs)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_Text3000Glyphs(benchmark::State& state) { run(state, 3000, 0, false); }
BENCHMARK(BM_Text3000Glyphs)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_HexagonBackground(benchmark::State& state) { run(state, 0, 1, false); }
BENCHMARK(BM_HexagonBackground)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_HexagonBackgroundFadingIn(benchmark::State& state) { run(state, 0, 1, false, true); }
BENCHMARK(BM_HexagonBackgroundFadingIn)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_NoiseBackground(benchmark::State& state) { run(state, 0, 2, false); }
BENCHMARK(BM_NoiseBackground)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_WhiteBackground(benchmark::State& state) { run(state, 0, 3, false); }
BENCHMARK(BM_WhiteBackground)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant

