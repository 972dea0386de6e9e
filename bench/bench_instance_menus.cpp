// Frames of the 3-D scene with the menu of an engaged instance at 1111 x 500 in an EGL surfaceless
// context (Mesa's software renderer; set LP_NUM_THREADS=2 to match the goal's machine), drawn
// through the frame driver with the set-up layers: the largest menu (the XYZ plot's, two columns)
// with a hovered, a held and a chosen row, the ball's with its side buttons, and the dead-reckoning
// block of 40 supplied rows; and the XYZ plot's menu while the pointer moves from row to row.
// Goal: at least 100 frames/s. The same whole frames keeping nothing, for what keeping costs; the
// frame with no menu whose scene moved since the kept pixels were taken; and a movement's frames
// (the scene auto-spun, then stopped).
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "app/render_state.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/menus/instance_menus_gl.h"
#include "support/egl_context.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;

struct Scene : trevant::bench::ShownScene {
  explicit Scene(int type) : ShownScene("trevant_bench_instance_menus", kWidth, kHeight, [](App& a) { install_instance_menus(a); }) {
    app->vis3d.opengl_new_system_enable = true;
    app->vis3d.myVizCreated = 1;
    app->vis3d.which_3d_engaged = 1;
    Visualisation& v = app->vis3d.myViz[0];
    v.type = type;
    v.created = true;
    v.scale = 1;
    v.channel_x = 4;
    v.channel_y = 6;
    v.channel_z = 8;
    InstanceMenuFlags& f = app->vis3d.scene.menu;
    f.which_3d_delete_ready = f.which_3d_sphere_ready_hold = f.which_3d_col_1_en = true;
    app->menus.type11_menu_rows = [](const App&, int) {
      std::vector<MenuTableRow> rows;
      for (int i = 0; i < 40; ++i) rows.push_back({"Setting " + std::to_string(i), "12.5", i == 7});
      return rows;
    };
  }
  void frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }
};

// A GL context of the view's size and the scene of an engaged instance of `type` on it, its text
// buffers made by its first two frames; null, with the benchmark skipped, without a context.
struct SceneOnGl {
  test::EglContext gl{kWidth, kHeight};
  std::unique_ptr<Scene> scene;
};
std::unique_ptr<SceneOnGl> scene_on_gl(benchmark::State& state, int type) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  auto on = std::make_unique<SceneOnGl>();
  if (!on->gl.ok()) {
    state.SkipWithError(on->gl.error().c_str());
    return nullptr;
  }
  on->scene = std::make_unique<Scene>(type);
  on->scene->frame();  // the first frame makes the text buffers
  on->scene->frame();
  return on;
}

// `hover_moves`: every frame the pointer has moved from one row to another (the delete row lit
// and unlit in turn), so each frame's menu differs from the one before. `keep`: the frame keeps
// the scene's and the panels' pixels for the mouse's frames (off: it draws the same layers and
// keeps nothing, what keeping costs a whole frame is the difference). `scene_moves`: every frame
// the engaged instance stands a little higher or lower than in the one before, so each frame's
// scene differs from the kept one.
void run(benchmark::State& state, int type, bool hover_moves = false, bool keep = true, bool scene_moves = false) {
  const auto on = scene_on_gl(state, type);
  if (!on) return;
  Scene& s = *on->scene;
  s.app->render.keep_pixels = keep;
  bool& lit = s.app->vis3d.scene.menu.which_3d_delete_ready;
  double& y = s.app->vis3d.myViz[0].pos_y;
  const double y0 = y;
  for (auto _ : state) {
    if (hover_moves) lit = !lit;
    if (scene_moves) y = y == y0 ? y0 + 0.05 : y0;
    s.frame();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same frame without a menu (an instance of type 0 engaged): the set-up layers alone.
void BM_NoMenuBaseline(benchmark::State& state) { run(state, 0); }
BENCHMARK(BM_NoMenuBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_MenuOfAnEngagedXyzPlot(benchmark::State& state) { run(state, 2); }
BENCHMARK(BM_MenuOfAnEngagedXyzPlot)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_MenuOfAnEngagedBall(benchmark::State& state) { run(state, 3); }
BENCHMARK(BM_MenuOfAnEngagedBall)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_MenuOfAnEngagedDeadReckoning(benchmark::State& state) { run(state, 11); }
BENCHMARK(BM_MenuOfAnEngagedDeadReckoning)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_MenuOfAnEngagedXyzPlotWhileTheHoveredRowChanges(benchmark::State& state) { run(state, 2, true); }
BENCHMARK(BM_MenuOfAnEngagedXyzPlotWhileTheHoveredRowChanges)->UseRealTime()->Unit(benchmark::kMillisecond);
// The same whole frames keeping nothing.
void BM_NoMenuBaselineKeepingNothing(benchmark::State& state) { run(state, 0, false, false); }
BENCHMARK(BM_NoMenuBaselineKeepingNothing)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_MenuOfAnEngagedXyzPlotWhileTheHoveredRowChangesKeepingNothing(benchmark::State& state) { run(state, 2, true, false); }
BENCHMARK(BM_MenuOfAnEngagedXyzPlotWhileTheHoveredRowChangesKeepingNothing)->UseRealTime()->Unit(benchmark::kMillisecond);
// The frame with no menu whose scene changed since the kept one (it is kept anew), and the same
// keeping nothing.
void BM_NoMenuSceneMoved(benchmark::State& state) { run(state, 0, false, true, true); }
BENCHMARK(BM_NoMenuSceneMoved)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_NoMenuSceneMovedKeepingNothing(benchmark::State& state) { run(state, 0, false, false, true); }
BENCHMARK(BM_NoMenuSceneMovedKeepingNothing)->UseRealTime()->Unit(benchmark::kMillisecond);

// The frame with no menu and the same frame keeping nothing in turns (which goes first changes
// every pair), so that both meet the same load on a busy machine: `keeping_over_nothing` is the
// goal's ratio, the kept frames' time over the others'. `scene_moves`: the engaged instance moves
// before each pair, so every kept frame keeps a new scene.
void in_turns(benchmark::State& state, bool scene_moves) {
  const auto on = scene_on_gl(state, 0);
  if (!on) return;
  Scene& s = *on->scene;
  double& y = s.app->vis3d.myViz[0].pos_y;
  const double y0 = y;
  double keeping_ms = 0, nothing_ms = 0;
  bool kept_first = true;
  for (auto _ : state) {
    if (scene_moves) y = y == y0 ? y0 + 0.05 : y0;
    for (const bool keep : {kept_first, !kept_first}) {
      s.app->render.keep_pixels = keep;
      const auto t0 = std::chrono::steady_clock::now();
      s.frame();
      (keep ? keeping_ms : nothing_ms) += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    kept_first = !kept_first;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["keeping_ms"] = keeping_ms / n;
  state.counters["nothing_ms"] = nothing_ms / n;
  state.counters["keeping_over_nothing"] = nothing_ms > 0 ? keeping_ms / nothing_ms : 0;
}
void BM_NoMenuAgainstKeepingNothingInTurns(benchmark::State& state) { in_turns(state, false); }
BENCHMARK(BM_NoMenuAgainstKeepingNothingInTurns)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_NoMenuSceneMovedAgainstKeepingNothingInTurns(benchmark::State& state) { in_turns(state, true); }
BENCHMARK(BM_NoMenuSceneMovedAgainstKeepingNothingInTurns)->UseRealTime()->Unit(benchmark::kMillisecond);

// A movement of the scene and the same movement keeping nothing, in turns: the whole scene
// auto-spun by its box for `kSpinTicks` ticks of the frame timer (each tick turns the instance and
// draws a frame that the next replaces), then the box cleared and the tick's frame that ends the
// movement (the one frame that keeps the scene, for the hovers after it). `keeping_over_nothing`
// is the whole movement's ratio; `moving_over_nothing` the frames before the last,
// `last_over_nothing` the last frame's.
void BM_NoMenuMovementAgainstKeepingNothingInTurns(benchmark::State& state) {
  constexpr int kSpinTicks = 9;
  const auto on = scene_on_gl(state, 0);
  if (!on) return;
  Scene& s = *on->scene;
  App& app = *s.app;
  app.render.opengl_autospin_y_tb.set_text("2");
  platform::CheckBox& spin = app.legacy_3d.opengl_autospin;
  double moving_ms[2] = {0, 0}, last_ms[2] = {0, 0};  // [0] keeping nothing, [1] keeping
  bool kept_first = true;
  const int read_backs = app.render.scene_read_backs;
  const auto since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  };
  for (auto _ : state) {
    for (const bool keep : {kept_first, !kept_first}) {
      app.render.keep_pixels = keep;
      const int frames = s.host.frames;
      spin.set_checked(true);
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < kSpinTicks; ++i) call_3d_render_routine(app);
      glFinish();
      moving_ms[keep] += since(t0);
      spin.set_checked(false);
      t0 = std::chrono::steady_clock::now();
      call_3d_render_routine(app);
      glFinish();
      last_ms[keep] += since(t0);
      if (s.host.frames - frames != kSpinTicks + 1) {
        state.SkipWithError("the movement drew another number of frames");
        return;
      }
    }
    kept_first = !kept_first;
  }
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["keeping_ms"] = (moving_ms[1] + last_ms[1]) / n;
  state.counters["nothing_ms"] = (moving_ms[0] + last_ms[0]) / n;
  state.counters["keeping_over_nothing"] = ratio(moving_ms[1] + last_ms[1], moving_ms[0] + last_ms[0]);
  state.counters["moving_over_nothing"] = ratio(moving_ms[1], moving_ms[0]);
  state.counters["last_over_nothing"] = ratio(last_ms[1], last_ms[0]);
  state.counters["read_backs_per_movement"] = static_cast<double>(app.render.scene_read_backs - read_backs) / n;
}
BENCHMARK(BM_NoMenuMovementAgainstKeepingNothingInTurns)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant
