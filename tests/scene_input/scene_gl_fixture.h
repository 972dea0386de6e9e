// The scene fixture drawing for real: an EGL surfaceless context of the view's size with Mesa's
// software renderer (the test skips itself without one, and fails on CI), the instance menus and
// drawing installed and the colour maps a load makes, with the window's pixels as the last frame
// left them and the same state drawn with the kept pixels off.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/drawing/instance_drawing_gl.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_fixture.h"
#include "support/egl_context.h"
#include "support/skip_or_fail.h"
#include "vis3d/model/colourmaps.h"

namespace trevant::test {

class SceneGlFixture : public SceneFixture {
 protected:
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    gl = std::make_unique<EglContext>(kSceneWidth, kSceneHeight);
    if (!gl->ok()) SKIP_OR_FAIL_ON_CI("no GL context: " << gl->error());
    SceneFixture::SetUp();
    install_instance_menus(*app);
    install_instance_drawing(*app);
    colourmap_generate_main_array(*app);
  }
  // The window's pixels as the last frame left them, `channels` bytes each (3: red, green, blue;
  // 4: with alpha), rows from the bottom.
  static std::vector<std::uint8_t> window_pixels(int channels = 4) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(channels * kSceneWidth * kSceneHeight));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSceneWidth, kSceneHeight, channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
  // The same state drawn as a frame with the kept pixels off (red, green, blue, alpha); what is
  // kept stays as it was.
  std::vector<std::uint8_t> unkept_frame() {
    app->render.keep_pixels = false;
    request_3d_frame(*app);
    app->render.keep_pixels = true;
    return window_pixels();
  }
  // The pixels whose colour differs between two pictures of four bytes a pixel.
  static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); i += 4)
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
  }
  std::unique_ptr<EglContext> gl;
};

}  // namespace trevant::test
