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
//   bare_fps                frames of a bare glDrawArrays of the instance's own client arrays
//                           (cleared, placed and turned as the frame does, nothing else drawn);
//   drag_over_bare          a drag frame's time over a bare draw's (the goal: at most 1.5);
//   frames_per_move         frames the drag drew per move (1: none skipped, none drawn twice);
//   owed_after_release      frame requests left over once the button is released (moves or
//                           changes not yet drawn; the goal: 0), and the instance's rotation is
//                           the one of the last move;
//   idle_frames             frames drawn by 200 passes of the main loop's per-pass checks with
//                           the mouse still, and 1 more if the window's timer runs (the goal: 0).
// A run that misses a goal of the last three is reported as an error.
//
// Pointer moves over a scene with parallel coordinates of 432,000 events (their lines built once
// from a split of that many events), in the same run as frames of that scene and bare draws of
// the lines' own vertex arrays:
//   idle_move_cpu_ms        CPU time (every thread of the process, the renderer's too) of a move
//                           over the backdrop that lights nothing (the goal: under 1 ms);
//   idle_move_frames        frames such a move draws (the goal: 0);
//   hover_move_frames       frames drawn by a move onto or off a global button (the goal: 1);
//   frame_ms, bare_lines_ms a frame of the scene, and a bare glDrawArrays of the lines' arrays
//                           (blended, plain lines) over the same pixels;
//   frame_over_bare         their ratio (the goal: at most 2).
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "render/drawing/instance_drawing.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup.h"
#include "app/render_state.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_input.h"
#include "support/egl_context.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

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

  // One engaged XYZ dot plot (type 2) or ball (type 3) left of the middle (clear of its menu), its
  // points on a turning spiral.
  void add_instance(int type = 2) {
    App& a = *app;
    a.vis3d.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
    fill_builtin_colourmaps(a.vis3d.colourmap_bank_array);
    reconstruct_all_axes_labels(a.vis3d.myViz, {});
    Visualisation& v = a.vis3d.myViz[0];
    assign_creation_values(v);
    v.type = type;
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

  // The instance's points alone: the window cleared, the points placed and turned as the frame
  // places them, one glDrawArrays of the same client arrays.
  void bare_frame() {
    Render3dState& r = app->render;
    std::vector<RenderLayer> layers = std::move(r.render_layers);
    r.render_layers = {{"bare", [](const render_frame_inputs& in, RenderOutputs&) {
                          glClearColor(0, 0, 0, 1);
                          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                          const Visualisation& v = in.app.vis3d.myViz[0];
                          place_instance(in, v, instances_projection(in));
                          const auto xyz = in.app.builders.pools.points(0), rgba = in.app.builders.pools.colours(0);
                          glPointSize(2.0f);
                          glEnableClientState(GL_VERTEX_ARRAY);
                          glEnableClientState(GL_COLOR_ARRAY);
                          glVertexPointer(3, GL_DOUBLE, 0, xyz.data());
                          glColorPointer(4, GL_DOUBLE, 0, rgba.data());
                          glDrawArrays(GL_POINTS, 0, v.point_count);
                          glDisableClientState(GL_COLOR_ARRAY);
                          glDisableClientState(GL_VERTEX_ARRAY);
                          glPointSize(1.0f);
                        }}};
    r.mouse_move = 0;
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
    r.render_layers = std::move(layers);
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
  s.add_instance(static_cast<int>(state.range(0)));
  App& app = *s.app;
  Render3dState& r = app.render;
  s.plain_frame();  // the first frame makes the text buffers
  s.plain_frame();

  double plain_s = 0, drag_s = 0, bare_s = 0;
  long plain_frames = 0, drag_frames = 0, moves = 0, bare_frames = 0;
  int owed_after_release = 0;
  bool rotation_of_last_move = true;
  int step = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) s.plain_frame();
    plain_s += seconds_since(t0);
    plain_frames += kBlock;

    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) s.bare_frame();
    bare_s += seconds_since(t0);
    bare_frames += kBlock;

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

  const double plain_fps = plain_frames / plain_s, drag_fps = drag_frames / drag_s, bare_fps = bare_frames / bare_s;
  state.counters["plain_fps"] = plain_fps;
  state.counters["drag_fps"] = drag_fps;
  state.counters["bare_fps"] = bare_fps;
  state.counters["drag_over_bare"] = bare_fps / drag_fps;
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
// Argument: the instance's type (2 the XYZ plot, 3 the ball).
BENCHMARK(BM_DragMillionPointInstanceAgainstPlainFrames)->Arg(2)->Arg(3)->ArgName("type")->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

// ---- pointer moves over parallel coordinates ----

constexpr std::int64_t kParallelEvents = 432'000;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct ParallelScene : trevant::bench::ShownScene {
  ParallelScene()
      : ShownScene("trevant_bench_scene_mouse", kWidth, kHeight, [](App& a) {
          a.vis3d.opengl_new_system_enable = true;
          install_instance_menus(a);
          install_instance_drawing(a);
        }) {
    App& a = *app;
    DataStore& st = a.store;
    st.target_events = st.events_per_file = st.initial_events_per_file = st.total_events = kParallelEvents;
    st.number_of_files = 1;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(kParallelEvents));
    const int axes[] = {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_MAG_X, CH_MAG_Y, CH_MAG_Z};
    for (std::int64_t i = 0; i < kParallelEvents; ++i)
      for (int k = 0; k < 6; ++k)
        st.at(axes[k], i) = static_cast<std::int32_t>(4096 * std::sin(static_cast<double>(i) * (0.0007 + 0.0003 * k) + k));
    a.mainloop.Left_extreme_value = 0;
    a.mainloop.Right_extreme_value = static_cast<std::int32_t>(kParallelEvents - 1);
    a.vis3d.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
    fill_builtin_colourmaps(a.vis3d.colourmap_bank_array);
    reconstruct_all_axes_labels(a.vis3d.myViz, {});
    Visualisation& v = a.vis3d.myViz[0];
    assign_creation_values(v);
    v.type = kParallelCoordinatesType;
    v.pos_x = -0.6, v.pos_y = 0;
    v.scale = 1.0f;
    v.transition_progress = 100;
    v.start_event = 0;
    v.stop_event = static_cast<std::int32_t>(kParallelEvents - 1);
    a.vis3d.myVizCreated = 1;
    a.vis3d.which_3d_engaged = 0;  // shown, its menu closed
    build_parallel_coords(split_of(a), v.start_event, v.stop_event, v, a.builders.parallel);
    request_3d_frame(a);
  }

  void frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }

  // The lines alone, blended as the frame blends them, over the pixels the instance covers.
  void bare_lines() {
    const Visualisation& v = app->vis3d.myViz[0];
    const ParallelLines& l = app->builders.parallel;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double half_w = 1.5 * kWidth / kHeight;
    glOrtho(-half_w, half_w, -1.5, 1.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(v.pos_x, v.pos_y, 0);
    glScaled(v.scale * kParallelXScale, v.scale, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, l.parallel_coords.data());
    glColorPointer(4, GL_FLOAT, 0, l.parallel_coords_c.data());
    glDrawArrays(GL_LINES, 0, v.parallel_vertex_count);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    glFinish();
  }

  SceneMouse global_button(int k) const {
    const App& a = *app;
    const auto rows = global_button_rows(
        global_button_inputs(a.render.scene, a.render.strip, a.render.full_opengl, a.builders.which_3d_show_2d_trace),
        global_button_origin(kWidth, kHeight));
    const ScenePt c = rows[static_cast<std::size_t>(k)].centre;
    SceneMouse m;
    m.x = static_cast<int>(std::lround(c.x * kHeight / 3.0 + kWidth / 2.0));
    m.y = static_cast<int>(std::lround(kHeight / 2.0 - c.y * kHeight / 3.0));
    return m;
  }
};

void BM_PointerMovesOverParallelCoordinates432kEvents(benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  ParallelScene s;
  App& app = *s.app;
  const Render3dState& r = app.render;
  s.frame();
  s.frame();
  SceneMouse backdrop;  // right of the instance, clear of every button
  backdrop.x = kWidth - 120, backdrop.y = kHeight - 120;
  panel1_MouseMove(app, backdrop);  // the window entered
  glFinish();
  const SceneMouse button = s.global_button(3);

  double frame_s = 0, bare_s = 0, idle_cpu = 0;
  long frames = 0, bares = 0, idle_moves = 0, idle_frames = 0, hover_moves = 0, hover_frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) s.frame();
    frame_s += seconds_since(t0);
    frames += kBlock;

    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) s.bare_lines();
    bare_s += seconds_since(t0);
    bares += kBlock;

    int before = r.frames_drawn;
    const double c0 = cpu_seconds();
    for (int i = 0; i < 20 * kBlock; ++i) {
      SceneMouse m = backdrop;
      m.x += i % 7, m.y += i % 5;
      panel1_MouseMove(app, m);
    }
    glFinish();
    idle_cpu += cpu_seconds() - c0;
    idle_moves += 20 * kBlock;
    idle_frames += r.frames_drawn - before;

    before = r.frames_drawn;
    panel1_MouseMove(app, button);
    panel1_MouseMove(app, backdrop);
    glFinish();
    hover_moves += 2;
    hover_frames += r.frames_drawn - before;
  }
  const double frame_ms = 1e3 * frame_s / static_cast<double>(frames), bare_ms = 1e3 * bare_s / static_cast<double>(bares);
  state.counters["lines"] = app.vis3d.myViz[0].parallel_vertex_count / 2;
  state.counters["idle_move_cpu_ms"] = 1e3 * idle_cpu / static_cast<double>(idle_moves);
  state.counters["idle_move_frames"] = static_cast<double>(idle_frames) / static_cast<double>(idle_moves);
  state.counters["hover_move_frames"] = static_cast<double>(hover_frames) / static_cast<double>(hover_moves);
  state.counters["frame_ms"] = frame_ms;
  state.counters["bare_lines_ms"] = bare_ms;
  state.counters["frame_over_bare"] = frame_ms / bare_ms;
  if (idle_frames != 0) state.SkipWithError("a move that lit nothing drew a frame");
  else if (hover_frames != hover_moves) state.SkipWithError("a move onto or off a button drew no frame or more than one");
}
BENCHMARK(BM_PointerMovesOverParallelCoordinates432kEvents)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace trevant
