// Frames of the 3-D scene's panels at 1111 x 500 in an EGL surfaceless context (Mesa's software
// renderer; set LP_NUM_THREADS=2 to match the goal's machine), drawn through the frame driver:
// the open add menu with a hovered line, the four limits panels of an engaged instance with a
// keypad open, and the held instance's rotation sphere with the axis gizmo.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "support/egl_context.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;

struct Scene {
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  test::FakeGlHost host;

  Scene() {
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = trevant::bench::bench_folder() / "trevant_bench_scene_panels";
    app = std::make_unique<App>(e);
    install_render_frame(*app, nullptr);
    app->render.OpenGL = &host;
    app->render.opengl_3d_width.set_text(std::to_string(kWidth));
    app->render.opengl_3d_height.set_text(std::to_string(kHeight));
    go_no_go_3d(*app);
    app->vis3d.opengl_new_system_enable = true;
    app->vis3d.myVizCreated = 1;
    app->vis3d.which_3d_engaged = 1;
    Visualisation& v = app->vis3d.myViz[0];
    v.type = 2;
    v.created = true;
    v.scale = 1;
    v.rotation_matrix = kIdentity4f;
    v.rotation_sphere_size = 0.6f;
    v.grey_level = 80;
    v.perspective_boxes = true;
    v.dr_marked_events = true;
    for (std::size_t i = 0; i < v.limits_2d3d.size(); ++i) v.limits_2d3d[i] = 1.0 / (1.0 + static_cast<double>(i));
  }
  void frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }
};

enum class Panels { Menu, LimitsAndKeypad, SphereAndGizmo };

void run(benchmark::State& state, Panels what) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Scene s;
  SceneFrameState& f = s.app->render.scene;
  switch (what) {
    case Panels::Menu:
      s.app->vis3d.scene.which_3d_main_menu = true;
      s.app->vis3d.scene.which_3d_main_menu_ready = true;
      s.app->vis3d.scene.which_3d_main_menu_x = 500;
      s.app->vis3d.scene.which_3d_main_menu_y = 40;
      f.which_3d_main_menu_selected = 5;
      break;
    case Panels::LimitsAndKeypad:
      f.which_3d_view_2d3d_limits = f.which_3d_view_1d2d_hist_limits = true;
      f.which_3d_view_dr_threshold_coeff = f.which_3d_dr_define_long_lat_alt = true;
      f.which_3d_2d3d_limits_panel_x = -2.5;
      f.which_3d_2d3d_limits_panel_y = 1.3;
      f.which_3d_1d2d_hist_limits_panel_x = -0.8;
      f.which_3d_1d2d_hist_limits_panel_y = 1.3;
      f.which_3d_dr_threshold_coeff_panel_x = 0.9;
      f.which_3d_dr_threshold_coeff_panel_y = 1.3;
      f.which_3d_dr_define_long_lat_alt_panel_x = -2.5;
      f.which_3d_dr_define_long_lat_alt_panel_y = 0.3;
      f.which_3d_set_2d3d_limits = true;
      f.which_3d_input_string = "-12.75";
      break;
    case Panels::SphereAndGizmo:
      f.mouse_down_selected = true;
      f.which_3d_ortho_ready = true;
      f.sphere_num_points = 40;
      break;
  }
  s.frame();  // the first frame makes the text buffers
  s.frame();
  for (auto _ : state) s.frame();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AddMenuHovered(benchmark::State& state) { run(state, Panels::Menu); }
BENCHMARK(BM_AddMenuHovered)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_FourLimitsPanelsAndKeypad(benchmark::State& state) { run(state, Panels::LimitsAndKeypad); }
BENCHMARK(BM_FourLimitsPanelsAndKeypad)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_RotationSphereAndGizmo(benchmark::State& state) { run(state, Panels::SphereAndGizmo); }
BENCHMARK(BM_RotationSphereAndGizmo)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant
