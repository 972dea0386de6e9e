// The application of the frame benchmarks: scripted dialogs, its settings in the benchmarks'
// folder, the frame's layers installed and the 3-D view shown at a size through a counting GL
// host (the frames themselves are drawn in the benchmark's EGL context).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bench_files.h"
#include "app/app.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"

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

}  // namespace trevant::bench
