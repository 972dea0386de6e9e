// The backdrop lies behind everything the scene draws. Instances made from the add menu (an XYZ
// plot, a 2-D histogram, a 3-D histogram, a Full magnetometry view with its whole file loaded) and
// the 2-D strip are drawn without a backdrop; then the backdrop's global button steps to the
// hexagons, whose fade (the pattern turning as it fades in) each mouse move steps, then to the
// noise. At every step, each pixel the scene drew in something other than the cleared colour
// (axes, labels, points, bars, the strip's traces; translucent or not) is the same pixel as
// without the backdrop; the panels over the scene (tags, notices, the menu) are left out, as they
// let whatever lies beneath show through. The pattern at rest is the same frame after frame. In
// an EGL surfaceless context with Mesa's software renderer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info_gl.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_card.h"
#include "scene_input/scene_fixture.h"
#include "support/egl_context.h"
#include "support/sector_builder.h"
#include "support/skip_or_fail.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/model/colourmaps.h"

namespace trevant::scene_backdrop_behind_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class SceneBackdropBehindTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    gl = std::make_unique<test::EglContext>(kW, kH);
    if (!gl->ok()) SKIP_OR_FAIL_ON_CI("no GL context: " << gl->error());
    SceneFixture::SetUp();
    install_instance_menus(*app);
    install_instance_drawing(*app);
    colourmap_generate_main_array(*app);
    test::load_turning_card_with_sine_channels(*app, dir);
    show_scene();
  }
  // The window's pixels as the last frame left them (red, green, blue), rows from the bottom.
  static std::vector<std::uint8_t> pixels() {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(3 * kW * kH));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
  ScenePt global_button(int k) {
    const GlobalButtonInputs in =
        global_button_inputs(app->render.scene, app->render.strip, false, app->builders.which_3d_show_2d_trace);
    return global_button_rows(in, global_button_origin(kW, kH))[static_cast<std::size_t>(k)].centre;
  }
  std::unique_ptr<test::EglContext> gl;
};

TEST_F(SceneBackdropBehindTest, EveryPixelTheSceneDrawsIsTheSameWithEachBackdropAtEveryFadeStep) {
  make_from_add_menu(2, {-2.2, 0.4});
  make_from_add_menu(4, {-0.6, 0.4});
  make_from_add_menu(8, {0.9, 0.4});
  const int mag = make_from_add_menu(kFullMagType, {2.3, 0.3});
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  click_menu_row("Load whole file");  // the engaged Full magnetometry view, its menu open
  ASSERT_TRUE(viz(mag).all_mag_loaded);
  ASSERT_TRUE(dialogs.messages().empty());
  click(at(global_button(10), kMouseLeft));  // the strip shown
  ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
  // Two places over nothing but the backdrop, below the global buttons' bar.
  const SceneMouse rest[] = {at({-3.2, 0.2}), at({-3.15, 0.25})};
  panel1_MouseMove(*app, rest[0]);
  request_3d_frame(*app);
  ASSERT_EQ(app->render.scene.which_3d_bkgd_enabled, 0);
  const std::vector<std::uint8_t> bare = pixels();
  // The panels over the scene (buttons' bar, name tags, notices, the menu) alone: the same frame
  // with the scene's layers (but the set-up) left out. They lie over the scene and may let it
  // show through; the scene's own pixels are what the backdrop lies behind.
  std::vector<RenderLayer> layers = app->render.render_layers;
  for (std::size_t k = 1; k < layers.size(); ++k)
    if (!layers[k].over_scene) app->render.render_layers[k].draw = nullptr;
  app->render.keep_pixels = false;
  request_3d_frame(*app);
  app->render.keep_pixels = true;
  const std::vector<std::uint8_t> panels = pixels();
  app->render.render_layers = layers;
  request_3d_frame(*app);
  ASSERT_EQ(pixels(), bare);
  // What the scene drew: pixels off the cleared colour (the resting mouse's) under no panel.
  const std::uint8_t* clear = &bare[static_cast<std::size_t>(3 * ((kH - 1 - rest[0].y) * kW + rest[0].x))];
  const auto off = [&](const std::vector<std::uint8_t>& v, std::size_t i) {
    return v[i] != clear[0] || v[i + 1] != clear[1] || v[i + 2] != clear[2];
  };
  std::vector<std::size_t> drawn;
  for (std::size_t i = 0; i < bare.size(); i += 3)
    if (off(bare, i) && !off(panels, i)) drawn.push_back(i);
  ASSERT_GT(drawn.size(), 20000u) << "the scene drew too little to tell";
  const auto covered = [&](const std::vector<std::uint8_t>& now) {
    std::size_t n = 0;
    for (const std::size_t i : drawn) n += now[i] != bare[i] || now[i + 1] != bare[i + 1] || now[i + 2] != bare[i + 2];
    return n;
  };
  const auto off_clear = [&](const std::vector<std::uint8_t>& now) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < now.size(); i += 3) n += off(now, i);
    return n;
  };
  // The notices' areas (the data-tracking notice shows while the mouse is in the view), a pixel in
  // from their edges.
  std::vector<std::size_t> notices;
  for (const Rect& r : drawn_notice_areas(*app, kW, kH)) {
    const SceneMouse a = at({r.x0, r.y1}), b = at({r.x1, r.y0});
    for (int y = a.y + 1; y < b.y - 1; ++y)
      for (int x = a.x + 1; x < b.x - 1; ++x) notices.push_back(static_cast<std::size_t>(3 * ((kH - 1 - y) * kW + x)));
  }
  ASSERT_GT(notices.size(), 500u) << "no notice shown";
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "hexagons" : "noise");
    panel1_MouseMove(*app, at(global_button(4)));
    click(at(global_button(4), kMouseLeft));
    ASSERT_EQ(app->render.scene.which_3d_bkgd_enabled, mode);
    // Each move steps the fade (the hexagons'); the last moves see the pattern at full colour.
    for (int step = 0; step < 8; ++step) {
      SCOPED_TRACE("after move " + std::to_string(step + 1));
      panel1_MouseMove(*app, rest[step % 2]);
      const std::vector<std::uint8_t> now = pixels();
      EXPECT_GT(off_clear(now), off_clear(bare) + 20000) << "no pattern drawn";
      EXPECT_EQ(covered(now), 0u) << "of " << drawn.size() << " pixels the scene drew, the backdrop changed";
      std::size_t crossed = 0;
      for (const std::size_t i : notices) crossed += now[i] != bare[i] || now[i + 1] != bare[i + 1] || now[i + 2] != bare[i + 2];
      EXPECT_EQ(crossed, 0u) << "the pattern runs through the notices";
    }
    EXPECT_FALSE(app->render.scene.which_3d_bkgd_enabled_first) << "the fade never ended";
    // The pattern at rest is the same in every frame: a whole frame drawn afresh sets the pixels
    // the last move left.
    const std::vector<std::uint8_t> last = pixels();
    app->render.keep_pixels = false;
    request_3d_frame(*app);
    app->render.keep_pixels = true;
    EXPECT_EQ(pixels(), last) << "the pattern changed from one frame to the next";
  }
}

}  // namespace
}  // namespace trevant::scene_backdrop_behind_test
