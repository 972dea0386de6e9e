// Every source of what the scene draws tells the kept pixels it changed. After each change a
// researcher makes (a Full magnetometry sphere picked, the 2-D histogram's opacity box, the strip
// shown, each white line moved, marks painted, the strip's offset slider, an instance rebuilt by
// a menu row, a colour map imported, each backdrop mode), then a hover and a click, every frame
// sets the pixels of the frame drawn with the kept pixels off (every layer drawn, nothing kept or
// put back). Each backdrop mode's pattern lies behind the 2-D histogram's opaque bars. Over
// instances with data, in an EGL surfaceless context with Mesa's software renderer, the kept
// pixels going back by a blit or by a textured quad.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/channels.h"
#include "app/overlay_state.h"
#include "app/render_state.h"
#include "bookmarks/bookmark_ops.h"
#include "input/input_state.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_panels.h"
#include "render/frame/strip_geometry.h"
#include "render/frame/widgets.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_card.h"
#include "scene_input/scene_gl_fixture.h"
#include "support/egl_context.h"
#include "support/sector_builder.h"
#include "support/skip_or_fail.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_kept_sources_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;
constexpr std::int64_t kPerSector = test::kTurningPerSector;

// The parameter: the kept pixels go back by a framebuffer blit (else by a textured quad).
class SceneKeptSourcesTest : public test::SceneGlFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SceneGlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    app->render.kept_pixels_by_blit = GetParam();
    test::load_turning_card_with_sine_channels(*app, dir);
    show_scene();
  }
  // The window's pixels as the last frame left them, rows from the bottom.
  static std::vector<std::uint8_t> pixels() { return window_pixels(); }
  // The pixels (offsets of their red byte) of the 2-D histogram's bars, drawn yellow to red by the
  // imported map, within 120 pixels of the instance's middle.
  static std::vector<std::size_t> histogram_bars(const std::vector<std::uint8_t>& rgba, const Visualisation& v) {
    std::vector<std::size_t> out;
    for (int y = std::max(v.screen_y - 120, 0); y < std::min(v.screen_y + 120, kH); ++y)
      for (int x = std::max(v.screen_x - 120, 0); x < std::min(v.screen_x + 120, kW); ++x) {
        const auto i = static_cast<std::size_t>(4 * ((kH - 1 - y) * kW + x));
        if (rgba[i] >= 230 && rgba[i + 2] <= 40) out.push_back(i);
      }
    return out;
  }
  // The scene point of sample `i` of the Full magnetometry instance in slot k, as drawn.
  ScenePt full_mag_sample(int k, std::int64_t i) {
    const Visualisation& v = viz(k);
    const std::span<const float> xyz = full_mag_spaced(app->builders.full_mag, v);
    const Matrix4f t = instance_turn(v);
    const auto at3 = [&](int c) { return static_cast<double>(xyz[static_cast<std::size_t>(3 * i + c)]); };
    return {v.pos_x + v.scale * (t[0] * at3(0) + t[4] * at3(1) + t[8] * at3(2)),
            v.pos_y + v.scale * (t[1] * at3(0) + t[5] * at3(1) + t[9] * at3(2))};
  }
};

TEST_P(SceneKeptSourcesTest, AfterEachChangeAHoverAndAClickDrawWhatTheFrameWithoutKeptPixelsDraws) {
  // Colour-map files whose one designed map runs from one colour to another.
  const auto map_file = [&](const char* name, std::array<int, 3> from, std::array<int, 3> to) {
    std::vector<std::int32_t> definitions(static_cast<std::size_t>(kColourmapBankMaps * kColourmapDefinitionValues), 0);
    ColourmapDefinition d{};  // seven colour stops, then the five inner stops' positions
    for (std::size_t k = 0; k < 7; ++k)
      for (std::size_t c = 0; c < 3; ++c)
        d[3 * k + c] = static_cast<std::int32_t>((from[c] * static_cast<int>(6 - k) + to[c] * static_cast<int>(k)) / 6);
    for (std::size_t k = 0; k < 5; ++k) d[21 + k] = static_cast<std::int32_t>(166 * (k + 1));
    set_colourmap_definition(definitions, kBuiltInColourmaps, d);
    const std::vector<std::string> names = {"Gray", "Rev-Gray", name};
    return dir.write(std::string(name) + ".csv", colourmap_csv_text(names, definitions, 1)).string();
  };
  const std::string sea = map_file("Sea", {0, 255, 0}, {0, 0, 255}), sunset = map_file("Sunset", {255, 255, 0}, {255, 0, 0});
  // The instances, made as the add menu makes them.
  ASSERT_TRUE(create_at(2, 150, 110));
  const int xyz = app->vis3d.myVizCreated - 1;
  ASSERT_TRUE(create_at(8, 700, 110));
  ASSERT_TRUE(create_at(4, 420, 110));
  const int hist2d = app->vis3d.myVizCreated - 1;
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  // The 2-D histogram (drawn with the opacity box's value) coloured by an imported map.
  dialogs.file_answers.push_back(sea);
  app->vis3d.opengl_colourmap_import.click();
  ASSERT_EQ(app->vis3d.which_3d_engaged, hist2d + 1);
  for (int i = 0; i < 10 && viz(hist2d).colourmap_index != kBuiltInColourmaps; ++i) click_menu_row("Colour map");
  ASSERT_EQ(viz(hist2d).colourmap_index, kBuiltInColourmaps);
  ASSERT_TRUE(create_at(kFullMagType, 960, 280));
  const int mag = app->vis3d.myVizCreated - 1;
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  click_menu_row("Load whole file");
  ASSERT_TRUE(viz(mag).all_mag_loaded);
  ASSERT_TRUE(dialogs.messages().empty());
  request_3d_frame(*app);  // the whole scene, kept

  const StripFrame strip = strip_frame(kW, kH);
  const SceneMouse hover = at({2.6, 1.25});
  const auto on_instance = [&](int k) { return at({viz(k).pos_x, viz(k).pos_y}, kMouseLeft); };
  // The opaque bars of the 2-D histogram (yellow to red) before the first backdrop.
  std::vector<std::size_t> bars;
  std::vector<std::uint8_t> without_backdrop;
  struct Row {
    const char* what;
    std::function<void()> change;
    bool backdrop = false;  // the pattern must lie behind the buttons' bar
  };
  const Row rows[] = {
      {"Full magnetometry: a sphere picked by Shift + left click", [&] {
         const std::vector<std::uint8_t> before = app->builders.full_mag.all_mag_loaded_select;
         SceneMouse m = at(full_mag_sample(mag, 3 * kPerSector + 5), kMouseLeft);
         m.shift = true;
         click(m);
         EXPECT_NE(app->builders.full_mag.all_mag_loaded_select, before) << "no sphere picked";
       }},
      {"\"2-D histogram opacity (%)\" typed, polled at the tick", [&] {
         app->render.opengl_2dhist_opacity.set_text("30");
         call_3d_render_routine(*app);
       }},
      {"another colour map imported in place of the one shown", [&] {
         dialogs.file_answers.push_back(sunset);
         app->vis3d.opengl_colourmap_import.click();
         EXPECT_TRUE(dialogs.messages().empty());
       }},
      {"the strip shown", [&] { click(at(global_button(10), kMouseLeft)); }},
      {"the right white line moved as a trace window moves it", [&] {
         OverlayState::place_line(app->overlay.values2_slider, app->overlay.values2_slider_value, 400);
         call_3d_render_routine(*app);
       }},
      {"the left white line moved as a trace window moves it", [&] {
         OverlayState::place_line(app->overlay.values_slider, app->overlay.values_slider_value, 150);
         call_3d_render_routine(*app);
       }},
      {"marks painted between the white lines from a trace window", [&] {
         manual_create_marked_events_selected(*app);  // a click in the trace window's third quarter
         EXPECT_NE(app->store.at(CH_MARKED_EVENTS, 200), 0) << "no marks painted";
         call_3d_render_routine(*app);
       }},
      {"the strip's offset set by its slider", [&] {
         click(at(strip_button_place(StripButton::GraphControls, strip).centre, kMouseLeft));
         ASSERT_TRUE(app->render.strip.which_3d_2d_graphs_controls_locked);
         const Rect t = strip_slider_place(StripSlider::Offset, strip, 0).track;
         const auto on_track = [&](double f) { return at({t.x0 + f * t.width(), (t.y0 + t.y1) / 2}, kMouseLeft); };
         panel1_MouseMove(*app, on_track(0.8));
         panel1_MouseDown(*app, on_track(0.8));
         panel1_MouseMove(*app, on_track(0.2));
         panel1_MouseUp(*app, on_track(0.2));
       }},
      {"the XYZ plot's colour map stepped by a click straight on its menu row, its colours rebuilt at the release",
       [&] {
         // The press (at a new place, drawn whole while the strip follows the mouse) shows the new
         // setting over the old build; the release's build writes only the instance's pools.
         ASSERT_EQ(app->vis3d.which_3d_engaged, xyz + 1);
         const MenuRow* r = menu_row("Colour map");
         ASSERT_NE(r, nullptr);
         const std::int32_t was = viz(xyz).colourmap_index;
         click(at({r->box.cx - 0.1, r->box.cy}, kMouseLeft));
         EXPECT_NE(viz(xyz).colourmap_index, was) << "no other map";
       }},
      {"the strip hidden", [&] { click(at(global_button(10), kMouseLeft)); }},
      {"\"2-D histogram opacity (%)\" back to 100, polled at the tick", [&] {
         app->render.opengl_2dhist_opacity.set_text("100");
         call_3d_render_routine(*app);
       }},
      {"the backdrop: hexagons", [&] { click(at(global_button(4), kMouseLeft)); }, true},
      {"the backdrop: noise", [&] { click(at(global_button(4), kMouseLeft)); }, true},
      {"the backdrop: white", [&] { click(at(global_button(4), kMouseLeft)); }, true},
      {"the backdrop: none", [&] { click(at(global_button(4), kMouseLeft)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::uint8_t> before = pixels();
    if (row.backdrop && bars.empty()) {
      without_backdrop = unkept_frame();
      bars = histogram_bars(without_backdrop, viz(hist2d));
      ASSERT_GT(bars.size(), 200u) << "no bars drawn";
    }
    row.change();
    if (HasFatalFailure()) return;
    const std::vector<std::uint8_t> changed = pixels();
    EXPECT_EQ(differing(changed, unkept_frame()), 0) << "after the change";
    EXPECT_GT(differing(changed, before), 0) << "the change drew nothing new";
    panel1_MouseMove(*app, hover);
    std::vector<std::uint8_t> drawn = pixels();
    EXPECT_EQ(differing(drawn, unkept_frame()), 0) << "after a hover";
    if (row.backdrop) {
      std::size_t crossed = 0;
      for (const std::size_t i : bars)
        crossed += drawn[i] != without_backdrop[i] || drawn[i + 1] != without_backdrop[i + 1] ||
                   drawn[i + 2] != without_backdrop[i + 2];
      EXPECT_LE(crossed, bars.size() / 50) << "of " << bars.size() << " pixels of opaque bars, the pattern crosses";
    }
    click(on_instance(xyz));
    drawn = pixels();
    EXPECT_EQ(differing(drawn, unkept_frame()), 0) << "after a click";
  }
  EXPECT_EQ(app->render.scene.which_3d_bkgd_enabled, 0);
  EXPECT_GT(app->render.overlay_frames_drawn, 0) << "no frame drawn over kept pixels";
}

INSTANTIATE_TEST_SUITE_P(PutBack, SceneKeptSourcesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "ByBlit" : "ByTexturedQuad"; });

}  // namespace
}  // namespace trevant::scene_kept_sources_test
