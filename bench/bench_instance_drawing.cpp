// Frames of the 3-D instances at 1111 x 500 in an EGL surfaceless context (Mesa's software
// renderer; set LP_NUM_THREADS=2 to match the goal's machine), drawn through the frame driver from
// pools filled as a builder would: one XYZ dot plot of 1,000,000 points as client arrays and, in
// the same run, the same points in immediate mode; 18 instances of 10,000 points with their axis
// labels and an engaged instance with its menu; a 3-D histogram of 50 x 50 x 50 occupied cells
// against the same blocks drawn as bare client arrays made once; and the frame without
// instances, for comparison.
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "bench_shown_scene.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "render/drawing/instance_drawing.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup_gl.h"
#include "render/menus/instance_menus_gl.h"
#include "support/egl_context.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;

struct Scene : trevant::bench::ShownScene {
  // The engaged instance's menu is drawn in its own layer, as in the program.
  Scene()
      : ShownScene("trevant_bench_instance_drawing", kWidth, kHeight, [](App& a) {
          install_instance_drawing(a);
          install_instance_menus(a);
        }) {
    app->vis3d.opengl_new_system_enable = true;
    app->vis3d.colourmap_bank_array.assign(kColourmapBankValues, 0.0);
    fill_builtin_colourmaps(app->vis3d.colourmap_bank_array);
    reconstruct_all_axes_labels(app->vis3d.myViz, {});
  }
  Visualisation& add(int type, double x, double y, float scale) {
    Visualisation& v = app->vis3d.myViz[static_cast<std::size_t>(app->vis3d.myVizCreated++)];
    assign_creation_values(v);
    v.type = type;
    v.pos_x = x, v.pos_y = y;
    v.scale = scale;
    v.channel_x = 4, v.channel_y = 5, v.channel_z = 6, v.channel_colour = 48;
    return v;
  }
  // A cloud of `n` points on a turning spiral, coloured along it.
  void points(int k, std::int64_t n) { trevant::bench::fill_spiral_points(*app, k, n); }
  void frame() {
    app->mainloop.opengl_state_change = true;
    call_opengl_create(*app);
    glFinish();
  }
};

// The same instance drawn point by point between glBegin and glEnd.
void immediate_mode_layer(const render_frame_inputs& in, RenderOutputs&) {
  const App& app = in.app;
  LayerDrawingState drawing;
  const Visualisation& v = app.vis3d.myViz[0];
  place_instance(in, v, instances_projection(in));
  const std::span<const double> xyz = app.builders.pools.points(0), rgba = app.builders.pools.colours(0);
  const std::int64_t n = drawable_points(v.point_count, xyz.size(), rgba.size());
  glPointSize(2.0f);
  glBegin(GL_POINTS);
  for (std::int64_t i = 0; i < n; ++i) {
    glColor4dv(rgba.data() + 4 * i);
    glVertex3dv(xyz.data() + 3 * i);
  }
  glEnd();
  glPointSize(1.0f);
}

template <class Fill>
void run(benchmark::State& state, Fill fill) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Scene s;
  fill(s);
  s.frame();  // the first frame makes the text buffers
  s.frame();
  for (auto _ : state) s.frame();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The frame without instances: what every frame below costs besides its instances.
void BM_NoInstances(benchmark::State& state) {
  run(state, [](Scene&) {});
}
BENCHMARK(BM_NoInstances)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_XyzPlotMillionPointsClientArrays(benchmark::State& state) {
  run(state, [](Scene& s) {
    s.add(2, 0, 0, 1.0f);
    s.points(0, 1'000'000);
  });
}
BENCHMARK(BM_XyzPlotMillionPointsClientArrays)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_XyzPlotMillionPointsImmediateMode(benchmark::State& state) {
  run(state, [](Scene& s) {
    s.add(2, 0, 0, 1.0f);
    s.points(0, 1'000'000);
    for (RenderLayer& l : s.app->render.render_layers)
      if (l.name == "instance_drawing") l.draw = immediate_mode_layer;
  });
}
BENCHMARK(BM_XyzPlotMillionPointsImmediateMode)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EighteenInstancesOf10000PointsWithLabels(benchmark::State& state) {
  run(state, [](Scene& s) {
    for (int k = 0; k < kVisualisationSlots; ++k) {
      s.add(2, -2.7 + 0.6 * (k % 9), k < 9 ? 0.6 : -0.6, 0.25f);
      s.points(k, 10'000);
    }
    s.app->vis3d.which_3d_engaged = 1;
  });
}
BENCHMARK(BM_EighteenInstancesOf10000PointsWithLabels)->UseRealTime()->Unit(benchmark::kMillisecond);

// The 125,000 occupied cells of a 50-bin cube, as a builder leaves them in slot 0.
void fill_histogram_3d_50(Scene& s) {
  Visualisation& v = s.add(8, 0, 0, 1.0f);
  v.hist3d_bins = 50;
  const int n = v.hist3d_bins;
  std::string failed;
  InstancePools& p = s.app->builders.pools.write(0);
  p.provide(pool_needs(8), 16, failed);
  // 125,000 occupied cells: the whole 50-bin cube, or its first 50 bins along each axis of a
  // larger grid.
  for (int z = 0; z < 50; ++z)
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        p.opengl_3d_graph_array_new_vis[static_cast<std::size_t>((z * n + y) * n + x)] = 1 + (x + y + z) % 17;
}

void BM_Histogram3d50Cubed(benchmark::State& state) { run(state, fill_histogram_3d_50); }
BENCHMARK(BM_Histogram3d50Cubed)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same blocks and colours made once and drawn as bare client arrays where the instance stands:
// the floor of the histogram's frame.
struct BareQuads {
  std::vector<float> xyz, rgba;
};
BareQuads& bare_quads() {
  static BareQuads q;
  return q;
}
void bare_quads_layer(const render_frame_inputs& in, RenderOutputs&) {
  const App& app = in.app;
  LayerDrawingState drawing;
  place_instance(in, app.vis3d.myViz[0], instances_projection(in));
  const BareQuads& q = bare_quads();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, q.xyz.data());
  glColorPointer(4, GL_FLOAT, 0, q.rgba.data());
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(q.rgba.size() / 4));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}
void BM_Histogram3d50CubedBareQuads(benchmark::State& state) {
  run(state, [](Scene& s) {
    fill_histogram_3d_50(s);
    const Visualisation& v = s.app->vis3d.myViz[0];
    Hist3dCells b = hist3d_blocks(s.app->builders.pools.hist3d(0), v.hist3d_bins);
    BareQuads& q = bare_quads();
    q.xyz = std::move(b.xyz);
    q.rgba.clear();
    for (const float l : b.level) {
      const std::array<float, 3> c = colourmap_colour(s.app->vis3d.colourmap_bank_array, v.colourmap_index, l);
      for (int k = 0; k < 4; ++k) q.rgba.insert(q.rgba.end(), {c[0], c[1], c[2], 1.0f});
    }
    for (RenderLayer& l : s.app->render.render_layers)
      if (l.name == "instance_drawing") l.draw = bare_quads_layer;
  });
}
BENCHMARK(BM_Histogram3d50CubedBareQuads)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevant
