// The application of the frame benchmarks: scripted dialogs, its settings in the benchmarks'
// folder, the frame's layers installed and the 3-D view shown at a size through a counting GL
// host (the frames themselves are drawn in the benchmark's EGL context).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "bench_files.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::bench {

struct ShownScene {
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  test::FakeGlHost host;

  // `install` adds the layers a benchmark draws besides the frame's, before the view is shown.
  ShownScene(const std::string& folder, int width, int height, const std::function<void(App&)>& install = {}) {
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = bench_folder() / folder;
    app = std::make_unique<App>(e);
    install_render_frame(*app, nullptr);
    if (install) install(*app);
    app->render.OpenGL = &host;
    app->render.opengl_3d_width.set_text(std::to_string(width));
    app->render.opengl_3d_height.set_text(std::to_string(height));
    go_no_go_3d(*app);
  }
};

// Instance k's pools filled as a builder would with `n` points on a turning spiral, coloured
// along it.
inline void fill_spiral_points(App& app, int k, std::int64_t n) {
  std::string failed;
  InstancePools& p = app.builders.pools.write(k);
  p.provide(pool_needs(2), n, failed);
  for (std::int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    const auto r = static_cast<std::size_t>(i);
    p.new_3d_data_array[3 * r] = std::cos(200 * t) * (0.3 + 0.7 * t);
    p.new_3d_data_array[3 * r + 1] = std::sin(200 * t) * (0.3 + 0.7 * t);
    p.new_3d_data_array[3 * r + 2] = 2 * t - 1;
    p.new_3d_data_colour_array[4 * r] = t;
    p.new_3d_data_colour_array[4 * r + 1] = 1 - t;
    p.new_3d_data_colour_array[4 * r + 2] = 0.5;
    p.new_3d_data_colour_array[4 * r + 3] = 0.5;
  }
  app.vis3d.myViz[static_cast<std::size_t>(k)].point_count = static_cast<std::int32_t>(n);
}

}  // namespace trevant::bench
