// The backdrop lies behind everything the scene draws. Instances made from the add menu (an XYZ
// plot, a 2-D histogram, a 3-D histogram, a Full magnetometry view with its whole file loaded) and
// the 2-D strip are drawn without a backdrop; then the backdrop's global button steps to the
// hexagons, whose fade (the pattern turning as it fades in) each mouse move steps, then to the
// noise. At every step, each pixel the scene drew in something other than the cleared colour
// (axes, labels, points, bars, the strip's traces; translucent or not) is the same pixel as
// without the backdrop; the panels over the scene (tags, notices, the menu) are left out, as they
// let whatever lies beneath show through. What is written over the scene (the notices, the name
// tags, the buttons' help line beyond their bar, the strip's squares at its edges, the instances'
// axis names and limits) lies on the plain ground, as with no backdrop; a hovered notice's full
// text lies on its panel over the name tags. The pattern at rest is the same frame after frame. In
// an EGL surfaceless context with Mesa's software renderer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_info_gl.h"
#include "render/frame/strip_geometry.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_card.h"
#include "scene_input/scene_gl_fixture.h"
#include "support/egl_context.h"
#include "support/sector_builder.h"
#include "support/skip_or_fail.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/model/colourmaps.h"

namespace trevant::scene_backdrop_behind_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

class SceneBackdropBehindTest : public test::SceneGlFixture {
 protected:
  void SetUp() override {
    SceneGlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    test::load_turning_card_with_sine_channels(*app, dir);
    show_scene();
  }
  // The window's pixels as the last frame left them (red, green, blue), rows from the bottom.
  static std::vector<std::uint8_t> pixels() { return window_pixels(3); }
  // The notices' column as the layer places it: at the view's top left.
  static ScenePt notices_origin_for_test() { return {-scene_half_width(kW, kH) + 0.08, (kH / 2) / static_cast<double>(kH) * 3}; }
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
  // Two places over nothing but the backdrop, below the global buttons' bar.
  const SceneMouse rest[] = {at({-3.2, 0.2}), at({-3.15, 0.25})};
  panel1_MouseMove(*app, rest[0]);
  request_3d_frame(*app);
  const auto backdrop_button = [&] {
    panel1_MouseMove(*app, at(global_button(4)));
    click(at(global_button(4), kMouseLeft));
  };
  // Until the strip is first shown the buttons' bar is short, its help line beyond its end: over
  // each pattern, at each step of the fade, the line lies on the plain ground it has with none.
  {
    const std::vector<std::uint8_t> plain = pixels();
    const ScenePt origin = global_button_origin(kW, kH);
    const HelpLines help = global_help_lines(
        global_button_rows(global_button_inputs(app->render.scene, app->render.strip, false, false), origin), origin, false);
    ASSERT_EQ(help.count, 1);
    ASSERT_EQ(help.lines[0].text, "Orthographic view");
    const Rect line = help_line_area(help.lines[0], app->render.scene.which_3d_font_size);
    ASSERT_LT(global_button_bar(origin, false).x1, line.x0);
    const SceneMouse a = at({line.x0, line.y1}), b = at({line.x1, line.y0});
    for (const int mode : {1, 2}) {
      SCOPED_TRACE(mode == 1 ? "the help line over the hexagons" : "the help line over the noise");
      backdrop_button();
      ASSERT_EQ(app->render.scene.which_3d_bkgd_enabled, mode);
      for (int step = 0; step < 8; ++step) {
        panel1_MouseMove(*app, rest[step % 2]);
        const std::vector<std::uint8_t> now = pixels();
        std::size_t crossed = 0;
        for (int y = a.y + 1; y < b.y - 1; ++y)
          for (int x = a.x + 1; x < b.x - 1; ++x) {
            const auto i = static_cast<std::size_t>(3 * ((kH - 1 - y) * kW + x));
            crossed += now[i] != plain[i] || now[i + 1] != plain[i + 1] || now[i + 2] != plain[i + 2];
          }
        EXPECT_EQ(crossed, 0u) << "after move " << step + 1 << " the pattern crossed the help line";
      }
    }
    backdrop_button();  // white
    backdrop_button();  // none again
    ASSERT_EQ(app->render.scene.which_3d_bkgd_enabled, 0);
  }
  panel1_MouseMove(*app, at(global_button(10)));
  click(at(global_button(10), kMouseLeft));  // the strip shown
  ASSERT_TRUE(app->builders.which_3d_show_2d_trace);
  panel1_MouseMove(*app, rest[0]);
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
  // What is written over the scene lies on the plain ground: each pixel of these areas that is the
  // plain ground with no backdrop stays so over a pattern, which would run through the writing.
  // Each area a pixel in from its edges.
  const auto index = [](int x, int y) { return static_cast<std::size_t>(3 * ((kH - 1 - y) * kW + x)); };
  const auto inside = [&](const Rect& r, std::vector<std::size_t>& out) {
    const SceneMouse a = at({r.x0, r.y1}), b = at({r.x1, r.y0});
    for (int y = std::max(a.y + 1, 0); y < std::min(b.y - 1, kH); ++y)
      for (int x = std::max(a.x + 1, 0); x < std::min(b.x - 1, kW); ++x)
        if (!off(bare, index(x, y))) out.push_back(index(x, y));
  };
  struct Writing {
    const char* what;
    std::vector<std::size_t> ground;
  };
  std::vector<Writing> writing{{"the notices (the data tracking's shows while the mouse is in the view)", {}},
                               {"the name tags, with their outlines' smoothed edges", {}},
                               {"the strip's squares at its edges", {}},
                               {"the instances' axis names and limits, about their strokes", {}}};
  for (const Rect& r : drawn_notice_areas(*app, kW, kH)) inside(r, writing[0].ground);
  const std::vector<ScenePt> tags = drawn_name_tag_places(*app, kW, kH);
  for (int i = 0; i < app->vis3d.myVizCreated; ++i)
    inside(name_tag_ground(name_tag_rect(i, viz(i), tags[static_cast<std::size_t>(i)])), writing[1].ground);
  const StripFrame frame = strip_frame(kW, kH);
  inside(strip_button_rect(StripButton::GraphControls, frame, true), writing[2].ground);
  inside(strip_taken_areas(frame, app->render.strip)[1], writing[2].ground);
  // About the strokes of the axes' names and limits, the instances' lines left out: the pixels
  // within two of a stroke (a pixel of the text's colour) in the names' areas, less the two pixel
  // lines next to the axis ends those areas start at and the frames of the instances beside.
  const Rgb text = frame_text_colour(app->render.scene.which_3d_text_colour_switch);
  std::vector<bool> scene_drew(bare.size() / 3, false);
  for (const std::size_t i : drawn) {
    // The strokes' pixels: the text's colour blended over the cleared black.
    const double k = bare[i] / (255.0 * text.r);
    scene_drew[i / 3] = std::abs(bare[i + 1] - k * 255 * text.g) <= 2 && std::abs(bare[i + 2] - k * 255 * text.b) <= 2;
  }
  for (int i = 0; i < app->vis3d.myVizCreated; ++i) {
    const std::array<Rect, 2> names = axis_label_areas(viz(i));
    const double two = 2 * 3.0 / kH;
    std::vector<std::size_t> near;
    inside({names[0].x0, names[0].y0 + two, names[0].x1, names[0].y1}, near);
    inside({names[1].x0 + two, names[1].y0, names[1].x1, names[1].y1}, near);
    for (const std::size_t k : near) {
      const int x = static_cast<int>(k / 3) % kW, y = kH - 1 - static_cast<int>(k / 3) / kW;
      // Not by the axes of an instance beside it.
      const ScenePt p = frame_pixel_to_scene(x, y, kW, kH);
      bool by_other_axes = false;
      for (int j = 0; j < app->vis3d.myVizCreated; ++j) {
        const double reach = viz(j).scale + 3 * two;
        by_other_axes = by_other_axes || (j != i && std::abs(p.x - viz(j).pos_x) < reach && std::abs(p.y - viz(j).pos_y) < reach);
      }
      if (by_other_axes) continue;
      bool by_a_stroke = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (x + dx >= 0 && x + dx < kW && y + dy >= 0 && y + dy < kH) by_a_stroke = by_a_stroke || scene_drew[index(x + dx, y + dy) / 3];
      if (by_a_stroke) writing[3].ground.push_back(k);
    }
  }
  for (const Writing& w : writing) ASSERT_GT(w.ground.size(), 100u) << w.what << ": too little plain ground to tell";
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "hexagons" : "noise");
    backdrop_button();
    ASSERT_EQ(app->render.scene.which_3d_bkgd_enabled, mode);
    // Each move steps the fade (the hexagons'); the last moves see the pattern at full colour.
    for (int step = 0; step < 8; ++step) {
      SCOPED_TRACE("after move " + std::to_string(step + 1));
      panel1_MouseMove(*app, rest[step % 2]);
      const std::vector<std::uint8_t> now = pixels();
      EXPECT_GT(off_clear(now), off_clear(bare) + 20000) << "no pattern drawn";
      EXPECT_EQ(covered(now), 0u) << "of " << drawn.size() << " pixels the scene drew, the backdrop changed";
      for (const Writing& w : writing) {
        std::size_t crossed = 0;
        for (const std::size_t i : w.ground) crossed += off(now, i);
        EXPECT_EQ(crossed, 0u) << "of " << w.ground.size() << " pixels of the plain ground about " << w.what
                               << ", the pattern crossed";
      }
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

// All a name tag draws lies in its area and the plain ground about it: the rounded ends of its
// outline reached above and below the area, and the tails of its letters ("g", "y") below it, so
// over a patterned backdrop the pattern ran through them and the tags placed by their areas met. With no backdrop, every pixel that changes as the
// tag's label is turned off lies in the area (the outline's smoothed edge a pixel beyond it).
TEST_F(SceneBackdropBehindTest, EverythingANameTagDrawsLiesInItsArea) {
  make_from_add_menu(8, {-1.5, 0.0});  // "(1) 3D histogram"
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  ASSERT_NE(name_tag_text(0, viz(0)).find('g'), std::string::npos);
  panel1_MouseMove(*app, at({-3.2, 0.2}));
  const std::vector<std::uint8_t> on = pixels();
  const Rect tag = name_tag_rect(0, viz(0), drawn_name_tag_places(*app, kW, kH)[0]);
  click_menu_row("Label: On");
  ASSERT_FALSE(viz(0).show_hide_label);
  panel1_MouseMove(*app, at({-3.2, 0.2}));
  const std::vector<std::uint8_t> off = pixels();
  const double pixel = 3.0 / kH;
  const Rect held{tag.x0 - 1.5 * pixel, tag.y0 - 1.5 * pixel, tag.x1 + 1.5 * pixel, tag.y1 + 1.5 * pixel};
  // The menu's row says "Label: Off" now: the menu's pixels are left out.
  std::vector<Rect> menu;
  for (const MenuRow& r : engaged_menu_rows(*app, scene_half_width(kW, kH))) {
    const Rect b = r.box.bounds();
    menu.push_back({b.x0 - 2 * pixel, b.y0 - 2 * pixel, b.x1 + 2 * pixel, b.y1 + 2 * pixel});
  }
  std::size_t drew = 0, outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const auto i = static_cast<std::size_t>(3 * ((kH - 1 - y) * kW + x));
      if (on[i] == off[i] && on[i + 1] == off[i + 1] && on[i + 2] == off[i + 2]) continue;
      const ScenePt p = frame_pixel_to_scene(x, y, kW, kH);
      if (std::any_of(menu.begin(), menu.end(), [&](const Rect& m) { return m.contains(p.x, p.y); })) continue;
      ++drew;
      if (!held.contains(p.x, p.y)) ++outside;
    }
  EXPECT_GT(drew, 100u) << "no tag drawn";
  EXPECT_EQ(outside, 0u) << "of " << drew << " pixels the tag drew, these lie beyond its area";
}

// A hovered notice's full text runs far beyond its title, over whatever lies right of the
// notices: it lay on no panel there, so a name tag under it ran through its letters and over a
// patterned backdrop the pattern crossed it. Its panel holds the whole text: with no backdrop the
// pixels of its area are those drawn with the tag's label off, and with each pattern the same.
TEST_F(SceneBackdropBehindTest, AHoveredNoticesFullTextLiesOnItsPanelOverTheNameTagsWithEachBackdrop) {
  const double left = -scene_half_width(kW, kH);
  // A tag beside the notices, in the data-tracking notice's row.
  make_from_add_menu(2, {left + 1.4, 0.9});
  move_engaged_to({left + 1.4, 1.05});
  const ScenePt o = notices_origin_for_test();
  const Rect icon = notice_icon(o.x, o.y, 0.16);
  const SceneMouse on_icon = at({(icon.x0 + icon.x1) / 2, (icon.y0 + icon.y1) / 2});
  panel1_MouseMove(*app, on_icon);
  ASSERT_TRUE(app->render.scene.which_3d_bkgd2b_ready) << "the data-tracking notice not hovered";
  NoticeInputs in;
  in.created = {app->vis3d.myViz.data(), static_cast<std::size_t>(app->vis3d.myVizCreated)};
  in.hovered[0] = true;
  const std::vector<Rect> drawn = notice_areas(in, o.x, o.y, app->render.scene.which_3d_font_size, true);
  ASSERT_FALSE(drawn.empty());
  const Rect full = drawn[0];
  const Rect tag = name_tag_rect(0, viz(0), drawn_name_tag_places(*app, kW, kH)[0]);
  ASSERT_TRUE(tag.x0 < full.x1 && full.x0 < tag.x1 && tag.y0 < full.y1 && full.y0 < tag.y1)
      << "the tag does not lie under the full text";
  const SceneMouse a = at({full.x0, full.y1}), b = at({full.x1, full.y0});
  const auto area = [&] {
    const std::vector<std::uint8_t> all = pixels();
    std::vector<std::uint8_t> out;
    for (int y = std::max(a.y + 1, 0); y < std::min(b.y - 1, kH); ++y)
      for (int x = std::max(a.x + 1, 0); x < std::min(b.x - 1, kW); ++x)
        for (int k = 0; k < 3; ++k) out.push_back(all[static_cast<std::size_t>(3 * ((kH - 1 - y) * kW + x) + k)]);
    return out;
  };
  const std::vector<std::uint8_t> with_tag = area();
  click_menu_row("Label: On");
  ASSERT_FALSE(viz(0).show_hide_label);
  panel1_MouseMove(*app, on_icon);
  const std::vector<std::uint8_t> without_tag = area();
  EXPECT_EQ(with_tag, without_tag) << "the name tag shows through the hovered notice's text";
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "hexagons" : "noise");
    panel1_MouseMove(*app, at(global_button(4)));
    click(at(global_button(4), kMouseLeft));
    ASSERT_EQ(app->render.scene.which_3d_bkgd_enabled, mode);
    for (int step = 0; step < 8; ++step) panel1_MouseMove(*app, at({-3.2 + 0.05 * (step % 2), 0.2}));
    panel1_MouseMove(*app, on_icon);
    EXPECT_EQ(area(), without_tag) << "the pattern crosses the hovered notice's text";
  }
}

}  // namespace
}  // namespace trevant::scene_backdrop_behind_test
