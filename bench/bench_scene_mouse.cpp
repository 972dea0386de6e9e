// The mouse dragging a 3-D instance of 1,000,000 points at 1111 x 500 in an EGL surfaceless
// context (Mesa's software renderer; set LP_NUM_THREADS=2 to match the goal's machine), through
// the scene's own handlers and the frame driver, against a plain frame loop over the same scene in
// the same run.
//
// The GL window hands the handlers one move at a time and each move is handled to its end (its
// frame drawn) before the next is taken; moves that arrive meanwhile are merged by the window
// system into the newest. So a drag keeps up with the mouse when every move draws exactly one
// frame and the moves cost little beyond that frame. The run alternates blocks of plain frames and
// blocks of drag moves (so both see the same machine load) and reports:
//   plain_fps, drag_fps     frames per second of each;
//   drag_share_pct          drag_fps as a percentage of plain_fps (the goal: at least 90);
//   frames_per_move         frames the drag drew per move (1: none skipped, none drawn twice);
//   owed_after_release      frame requests left over once the button is released (moves or
//                           changes not yet drawn; the goal: 0), and the instance's rotation is
//                           the one of the last move;
//   idle_frames             frames drawn by 200 passes of the main loop's per-pass checks with
//                           the mouse still, and 1 more if the window's timer runs (the goal: 0).
// A run that misses a goal of the last three is reported as an error.
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "app/app.h"
#include "render/drawing/instance_drawing.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/frame_driver.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_input.h"
#include "support/egl_context.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/labels.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;
constexpr std::int64_t kPoints = 1'000'000;
constexpr int kBlock = 5;  // frames or moves per block

struct Scene : trevant::bench::ShownScene {
  Scene()
      : ShownScene("trevant_bench_scene_mouse", kWidth, kHeight, [](App& a) {
          a.vis3d.opengl_new_system_enable = true;  // the instance system's view: frames on request only
          install_instance_menus(a);
          install_instance_drawing(a);
        }) {}

  // One engaged XYZ dot plot left of the middle (clear of its menu), its points on a turning spiral.
  void add_instance() {
    App& a = *app;
    a.vis3d.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
    fill_builtin_colourmaps(a.vis3d.colourmap_bank_array);
    reconstruct_all_axes_labels(a.vis3d.myViz, {});
    Visualisation& v = a.vis3d.myViz[0];
    assign_creation_values(v);
    v.type = 2;
    v.pos_x = -0.8, v.pos_y = 0;
    v.scale = 1.0f;
    v.transition_progress = 100;  // built: no morph under way
    v.channel_x = 4, v.channel_y = 5, v.channel_z = 6, v.channel_colour = 48;
    a.vis3d.myVizCreated = 1;
    a.vis3d.which_3d_engaged = 1;
    trevant::bench::fill_spiral_points(a, 0, kPoints);
    request_3d_frame(a);  // places the instance on the screen
  }

  void plain_frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }

  // The mouse at step `i` of a circle inside the instance's rotation sphere.
  SceneMouse on_circle(int i) const {
    const Visualisation& v = app->vis3d.myViz[0];
    const double radius = 0.5 * rotation_sphere_radius(v, kHeight);
    const double a = 2 * std::numbers::pi * i / 90.0;
    SceneMouse m;
    m.x = v.screen_x + static_cast<int>(std::lround(radius * std::cos(a)));
    m.y = v.screen_y + static_cast<int>(std::lround(radius * std::sin(a)));
    m.buttons = kMouseLeft;
    return m;
  }
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DragMillionPointInstanceAgainstPlainFrames(benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Scene s;
  s.add_instance();
  App& app = *s.app;
  Render3dState& r = app.render;
  s.plain_frame();  // the first frame makes the text buffers
  s.plain_frame();

  double plain_s = 0, drag_s = 0;
  long plain_frames = 0, drag_frames = 0, moves = 0;
  int owed_after_release = 0;
  bool rotation_of_last_move = true;
  int step = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) s.plain_frame();
    plain_s += seconds_since(t0);
    plain_frames += kBlock;

    // One drag: press on the instance, kBlock moves, release where the last move was.
    SceneMouse press = s.on_circle(step);
    panel1_MouseDown(app, press);
    glFinish();
    const int frames_before = r.frames_drawn;
    SceneMouse m = press;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) {
      m = s.on_circle(++step);
      panel1_MouseMove(app, m);
      glFinish();
    }
    drag_s += seconds_since(t0);
    drag_frames += r.frames_drawn - frames_before;
    moves += kBlock;
    const Matrix4f turned = app.vis3d.myViz[0].rotation_matrix;
    panel1_MouseUp(app, m);
    glFinish();
    if (r.mouse_move != 0 || app.mainloop.opengl_state_change) ++owed_after_release;
    if (app.vis3d.myViz[0].rotation_matrix != turned) rotation_of_last_move = false;
  }

  // The mouse still: the main loop's per-pass checks run, the window's timer is off.
  const int frames_before_idle = r.frames_drawn;
  for (int pass = 0; pass < 200; ++pass)
    for (LoopStep& ps : app.mainloop.per_pass_checks)
      if (ps.run && (!ps.when || ps.when(app))) ps.run(app);
  const int idle_frames = r.frames_drawn - frames_before_idle + (s.host.timer_enabled ? 1 : 0);

  const double plain_fps = plain_frames / plain_s, drag_fps = drag_frames / drag_s;
  state.counters["plain_fps"] = plain_fps;
  state.counters["drag_fps"] = drag_fps;
  state.counters["drag_share_pct"] = 100.0 * drag_fps / plain_fps;
  state.counters["frames_per_move"] = static_cast<double>(drag_frames) / static_cast<double>(moves);
  state.counters["owed_after_release"] = owed_after_release;
  state.counters["idle_frames"] = idle_frames;
  if (drag_frames != moves)
    state.SkipWithError("a move drew no frame or more than one");
  else if (owed_after_release != 0 || !rotation_of_last_move)
    state.SkipWithError("moves were left owed when the drag ended");
  else if (idle_frames != 0)
    state.SkipWithError("frames were drawn with the mouse still");
}
BENCHMARK(BM_DragMillionPointInstanceAgainstPlainFrames)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
}  // namespace trevant
