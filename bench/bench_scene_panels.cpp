// Frames of the 3-D scene's panels at 1111 x 500 in an EGL surfaceless context (Mesa's software
// renderer; set LP_NUM_THREADS=2 to match the goal's machine), drawn through the frame driver:
// the open add menu with a hovered line, the four limits panels of an engaged instance with a
// keypad open, the held instance's rotation sphere with the axis gizmo; the colour-map designer
// with 18 colour bars and a 50-node k-means panel (goal 60 frames/s), the ellipsoid screen's
// search map at speed 1 (goal 10 frames/s) and the bookmark screen with 1,000,000 magnetometer
// points (goal 5 frames/s).
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "support/egl_context.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Width and height of the 3-D view that ShownScene asks for, and also the size of the EGL surface
// made in run, so the view and the context agree.
constexpr int kWidth = 1111, kHeight = 500;

// Scene marks one visualisation as created and engaged and gives slot 0 a type-2 view with unit
// scale, identity rotation, perspective boxes and marked events, the base that every panel case in
// run adds to.
struct Scene : trevant::bench::ShownScene {
  // Filled only in the bookmark case with 8 * 3 * n doubles; pass_data hands out a span over it,
  // so it has to stay alive for every frame drawn, which holds because it belongs to the Scene
  // that run keeps until it returns.
  std::vector<double> pass;  // the builders' vector store of the bookmark screen

  // Settings go to a folder of this name under the benchmark folder; the base constructor has
  // already shown the view at 1111 by 500 before the fields below are set, so they first take
  // effect on the first frame.
  Scene() : ShownScene("trevant_bench_scene_panels", kWidth, kHeight) {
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
    // Entry i gets 1 / (1 + i): entry 0 is 1.0, entry 1 is 0.5 and entry 3 is 0.25, so the limits
    // panels print distinct nonzero values.
    for (std::size_t i = 0; i < v.limits_2d3d.size(); ++i) v.limits_2d3d[i] = 1.0 / (1.0 + static_cast<double>(i));
  }
  // Raising opengl_state_change before every call to call_opengl_create sends each timed frame
  // down the same path; glFinish blocks until the renderer has finished, so the time covers the
  // drawing and not just the queuing of GL commands.
  void frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }
};

// One value per registered benchmark; the switch in run sets that panel's state on top of the
// common Scene.
enum class Panels { Menu, LimitsAndKeypad, SphereAndGizmo, DesignerBarsKmeans, SearchMap, BookmarkScreen };

// Makes the context first and skips the benchmark with the context's error text if it fails, then
// builds a fresh Scene, sets the chosen panel, draws two untimed frames and times one frame per
// iteration.
void run(benchmark::State& state, Panels what) {
  // With the overwrite argument 0, the software renderer is requested only when
  // LIBGL_ALWAYS_SOFTWARE is not already set, so a value already in the environment wins.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Scene s;
  // Most panel flags and positions live in the render side's scene state; the menu's open flags
  // and position are set on vis3d.scene instead.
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
      // Chained assignments switch on all four limits panels; three share y 1.3 at x -2.5, -0.8
      // and 0.9, and the fourth sits under the first at y 0.3.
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
      // Opens the keypad on the 2-D/3-D limits with "-12.75" already typed, so the keypad text is
      // drawn as well.
      f.which_3d_set_2d3d_limits = true;
      f.which_3d_input_string = "-12.75";
      break;
    case Panels::SphereAndGizmo:
      f.mouse_down_selected = true;
      f.which_3d_ortho_ready = true;
      f.sphere_num_points = 40;
      break;
    case Panels::DesignerBarsKmeans: {
      VisModelState& m = s.app->vis3d;
      // The bank is sized and zeroed before fill_builtin_colourmaps writes into it, and the
      // working map is built from the designer's definition into a zeroed buffer, so both exist
      // before the first frame draws the designer.
      m.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
      fill_builtin_colourmaps(m.colourmap_bank_array);
      m.colourmap_bank.assign(kColourmapValues, 0.0);
      build_working_colourmap(m.designer_definition(), m.colourmap_bank);
      f.which_3d_enable_colourmap_designer = true;
      f.which_3d_colourmap_controls_val = 5;
      // Eighteen instances in a row at y -0.6: pos_x = -3 + 0.33 i runs from -3 for i = 0 to 2.61
      // for i = 17, and colourmap_index cycles 0, 1, 2.
      m.myVizCreated = 18;
      for (int i = 0; i < 18; ++i) {
        Visualisation& v = m.myViz[static_cast<std::size_t>(i)];
        v.created = true;
        v.type = 2;
        v.toggle_view_colourmap = v.dr_colour_by_alt = true;
        v.colourmap_index = i % 3;
        v.pos_x = -3 + 0.33 * i;
        v.pos_y = -0.6;
      }
      // Instance 0 also carries the 50 k-means nodes: means 0.1 n run from 0 to 4.9, spreads 1 /
      // (1 + n) fall from 1 to 1/50, and counts cycle through 0 to 6.
      Visualisation& e = m.myViz[0];
      e.kmeans_enabled = true;
      e.kmeans_k = 50;
      e.channel_x = 4;
      e.channel_y = 6;
      e.channel_z = 8;
      for (std::size_t n = 0; n < 50; ++n) {
        e.kmeans_mean_x[n] = 0.1f * static_cast<float>(n);
        e.kmeans_sd_y[n] = 1.0f / (1.0f + static_cast<float>(n));
        e.kmeans_rms_dist[n] = 0.25f;
        e.kmeans_count[n] = static_cast<std::int32_t>(n % 7);
      }
      break;
    }
    case Panels::SearchMap: {
      EllipsoidWork& e = s.app->calibration.ellipsoid;
      f.which_3d_mag_corr_bm_selection = true;
      e.max_ellipse = e.ellipsoid_mag_variance = true;
      e.ellipse_cor_speed = 1;
      // 360 * 360 = 129,600 cells, each set to (i % 977) / 977, a ramp from 0 to 976/977 that
      // repeats every 977 cells.
      e.ellipsoid_range_search_final.resize(360 * 360);
      for (std::size_t i = 0; i < e.ellipsoid_range_search_final.size(); ++i)
        e.ellipsoid_range_search_final[i] = static_cast<double>(i % 977) / 977.0;
      break;
    }
    case Panels::BookmarkScreen: {
      constexpr std::int64_t n = 1'000'000;
      f.which_3d_mag_corr_bm_selection = true;
      // The events per file and the target are both one million, and the extremes 0 and n - 1 span
      // the whole split.
      s.app->store.initial_events_per_file = s.app->store.target_events = n;
      s.app->mainloop.split_loaded_tb_value = 1;
      s.app->mainloop.Left_extreme_value = 0;
      s.app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
      // Eight blocks of 3 n doubles, of which only the eighth is filled, at offset 3 * (7 n + i),
      // so point 0 lands at index 21,000,000; each point is 0.5 * (cos a cos b, sin b, sin a cos
      // b), which has length 0.5, with a stepping by 0.37 and b by 0.0011 per point.
      s.pass.assign(static_cast<std::size_t>(8 * 3 * n), 0.0);
      for (std::int64_t i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) * 0.37, b = static_cast<double>(i) * 0.0011;
        double* p = &s.pass[static_cast<std::size_t>(3 * (7 * n + i))];
        p[0] = 0.5 * std::cos(a) * std::cos(b);
        p[1] = 0.5 * std::sin(b);
        p[2] = 0.5 * std::sin(a) * std::cos(b);
      }
      // The lambda captures a pointer to the Scene rather than a copy of the vector, so every
      // frame reads the one pass built above.
      Scene* scene = &s;
      s.app->render.pools.pass_data = [scene](const App&) { return std::span<const double>(scene->pass); };
      break;
    }
  }
  s.frame();  // the first frame makes the text buffers
  // A second untimed frame, so neither of the first two frames falls inside the timed loop.
  s.frame();
  for (auto _ : state) s.frame();
  // kIsRate divides the iteration count by the elapsed time, which UseRealTime makes wall-clock
  // time, so the counter reads directly in frames per second.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AddMenuHovered(benchmark::State& state) { run(state, Panels::Menu); }
// Real time is measured because the software renderer may draw on threads other than the
// benchmark's, so the main thread's CPU time alone could understate a frame.
BENCHMARK(BM_AddMenuHovered)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_FourLimitsPanelsAndKeypad(benchmark::State& state) { run(state, Panels::LimitsAndKeypad); }
BENCHMARK(BM_FourLimitsPanelsAndKeypad)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_RotationSphereAndGizmo(benchmark::State& state) { run(state, Panels::SphereAndGizmo); }
BENCHMARK(BM_RotationSphereAndGizmo)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_DesignerEighteenColourBarsAndFiftyNodeKmeans(benchmark::State& state) { run(state, Panels::DesignerBarsKmeans); }
BENCHMARK(BM_DesignerEighteenColourBarsAndFiftyNodeKmeans)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_SearchMapAtSpeedOne(benchmark::State& state) { run(state, Panels::SearchMap); }
BENCHMARK(BM_SearchMapAtSpeedOne)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_BookmarkScreenMillionPoints(benchmark::State& state) { run(state, Panels::BookmarkScreen); }
BENCHMARK(BM_BookmarkScreenMillionPoints)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant
