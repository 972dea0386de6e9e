// A test application whose 3-D view is shown, through the fake window host, on an EGL surfaceless
// context of a given size with Mesa's software renderer. The test is skipped when no GL context
// can be had.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "support/egl_context.h"
#include "support/skip_or_fail.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant::test {

struct GlFrameFixture : testing::Test {
  // Call from SetUp, then return when IsSkipped() or HasFatalFailure().
  void show_view(int width, int height) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    gl = std::make_unique<EglContext>(width, height);
    if (!gl->ok()) SKIP_OR_FAIL_ON_CI("no GL context: " << gl->error());
    app = make_test_app(dialogs, dir.path() / "VELM");
    install_render_frame(*app, &windows);
    app->render.OpenGL = &host;
    app->render.opengl_3d_width.set_text(std::to_string(width));
    app->render.opengl_3d_height.set_text(std::to_string(height));
    go_no_go_3d(*app);
    ASSERT_TRUE(app->render.render3d);
  }

  std::unique_ptr<EglContext> gl;
  TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  FakeGlHost host;
};

}  // namespace trevant::test
