// The scene's kept pixels: a frame after a mouse event that changed nothing under the menus,
// lights, tags and buttons puts back the pixels of the instances as the last whole frame drew them
// and draws only what lies over them; one that changed nothing under the engaged menu either puts
// back the panels' pixels (scene, buttons, name tags, boxes) and draws the menu and what lies over
// it alone. Over instances with data, in an EGL surfaceless context with Mesa's software renderer,
// every such frame sets the pixels the whole frame sets, whether the kept pixels go back by a
// framebuffer blit or by a textured quad (a GL 2.1 context without framebuffer objects); an event
// that changes an instance or the backdrop draws the whole frame, one that changes a panel draws
// the panels again.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/channels.h"
#include "app/render_state.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_panels.h"
#include "render/frame/widgets.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_gl_fixture.h"
#include "support/egl_context.h"
#include "support/skip_or_fail.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant::scene_kept_pixels_test {
namespace {

constexpr int kW = test::kSceneWidth, kH = test::kSceneHeight;

// The parameter: the kept pixels go back by a framebuffer blit (else by a textured quad).
class SceneKeptPixelsTest : public test::SceneGlFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SceneGlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    app->render.kept_pixels_by_blit = GetParam();
    show_scene();
    // A loaded split of 300 events whose channels are sines, the view on all of them.
    constexpr std::int64_t kEvents = 300;
    zeroed_split(kEvents, 0, kEvents - 1);
    for (std::int64_t i = 0; i < kEvents; ++i)
      for (int c = 0; c < CH_MARKED_EVENTS; ++c)
        app->store.at(c, i) = static_cast<std::int32_t>(std::lround(4096 * std::sin(0.05 * static_cast<double>(i) + c)));
  }
  // The window's pixels as the last frame left them, rows from the bottom.
  static std::vector<std::uint8_t> pixels() { return window_pixels(); }
  // The same state drawn as a whole frame.
  std::vector<std::uint8_t> whole_frame() {
    request_3d_frame(*app);
    return pixels();
  }
  // The add menu opened by a right click on the view's free lower right, the pointer moved onto its
  // row "Ball": the press that makes a ball there (no add menu: a failure, and the view's corner).
  SceneMouse pointer_on_the_add_menus_ball_row() {
    click(at({0.8, -0.6}, kMouseRight));
    EXPECT_TRUE(app->vis3d.scene.which_3d_main_menu) << "no add menu";
    if (!app->vis3d.scene.which_3d_main_menu) return px(0, 0);
    const ScenePt menu = frame_pixel_to_scene(app->vis3d.scene.which_3d_main_menu_x,
                                              app->vis3d.scene.which_3d_main_menu_y, kW, kH);
    const RoundedBox line = main_menu_line_box(menu, 3);  // "Ball"
    panel1_MouseMove(*app, at({line.cx, line.cy}));
    return at({line.cx, line.cy}, kMouseLeft);
  }
};

// A hover, an engaged instance's menu, the name tags and a changed backdrop each drawn over kept
// pixels set different pixels from the whole frame: the researcher sees a stale or wrong scene.
TEST_P(SceneKeptPixelsTest, TheKeptSceneAndTheLayerOverItSetThePixelsOfTheWholeFrame) {
  const int xyz = make_from_add_menu(2, {-2.0, 0.6});
  const int ball = make_from_add_menu(3, {-0.8, -0.6});
  ASSERT_EQ(app->vis3d.myVizCreated, 2);
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  request_3d_frame(*app);  // the whole scene, kept
  const auto on_instance = [&](int k) { return px(viz(k).screen_x, viz(k).screen_y, kMouseLeft); };
  const auto on_row = [&](const std::string& text) {
    const MenuRow* r = menu_row(text);
    EXPECT_NE(r, nullptr) << text;
    return r ? at({r->box.cx - 0.1, r->box.cy}) : px(0, 0);
  };
  struct Step {
    const char* what;
    std::function<void()> event;
    bool over_kept;  // every frame drawn over the kept pixels, else the scene drawn whole
  };
  const Step steps[] = {
      {"the name tags, the pointer moved onto a global button", [&] { panel1_MouseMove(*app, at(global_button(3))); }, true},
      {"an instance engaged: its menu", [&] { click(on_instance(xyz)); }, true},
      {"a menu row lit", [&] { panel1_MouseMove(*app, on_row("Delete")); }, true},
      {"another row lit", [&] { panel1_MouseMove(*app, on_row("Copy instance")); }, true},
      {"the other instance engaged", [&] { click(on_instance(ball)); }, true},
      // Hexagons, then noise (the hexagons' fade-in changes the scene at each mouse event).
      {"the backdrop changed", [&] {
         click(at(global_button(4), kMouseLeft));
         click(at(global_button(4), kMouseLeft));
       }, false},
      {"a row lit over the new backdrop", [&] { panel1_MouseMove(*app, on_row("Delete")); }, true},
      {"the engaged instance turned by a drag", [&] {
         const SceneMouse m = on_instance(ball);
         panel1_MouseDown(*app, m);
         panel1_MouseMove(*app, px(m.x + 30, m.y + 10, kMouseLeft));
         panel1_MouseUp(*app, px(m.x + 30, m.y + 10, kMouseLeft));
       }, false},
      {"a row lit after the turn", [&] { panel1_MouseMove(*app, on_row("Copy instance")); }, true},
      {"the add menu opened by a right click", [&] { click(at({0.3, -1.0}, kMouseRight)); }, true}};
  std::vector<std::uint8_t> before = pixels();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int frames = host.frames, over = app->render.overlay_frames_drawn;
    s.event();
    ASSERT_GT(host.frames, frames) << "no frame drawn";
    const int whole = host.frames - frames - (app->render.overlay_frames_drawn - over);
    if (s.over_kept)
      EXPECT_EQ(whole, 0);
    else
      EXPECT_GT(whole, 0);
    const std::vector<std::uint8_t> drawn = pixels();
    EXPECT_EQ(differing(drawn, whole_frame()), 0);
    EXPECT_GT(differing(drawn, before), 0) << "the event changed nothing drawn";
    before = drawn;
  }
}

// A row lit, the keyboard opened by "Rename" and a key lit on it, each drawn over the kept panels,
// and a button lit, a name tag changed or another instance engaged under the menu, each drawn with
// the panels again, set different pixels from the whole frame: the researcher sees a stale light,
// tag or menu, or a keyboard that does not answer.
TEST_P(SceneKeptPixelsTest, TheKeptPanelsAndTheLayersOverThemSetThePixelsOfTheWholeFrame) {
  const int xyz = make_from_add_menu(2, {-2.0, 0.6});
  const int ball = make_from_add_menu(3, {-0.8, -0.6});
  ASSERT_EQ(app->vis3d.myVizCreated, 2);
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  ASSERT_TRUE(viz(xyz).show_hide_label && viz(ball).show_hide_label) << "no name tags drawn";
  request_3d_frame(*app);  // the whole scene, kept
  const auto on_instance = [&](int k) { return px(viz(k).screen_x, viz(k).screen_y, kMouseLeft); };
  const auto on_row = [&](const std::string& text, unsigned buttons = 0) {
    const MenuRow* r = menu_row(text);
    EXPECT_NE(r, nullptr) << text;
    return r ? at({r->box.cx - 0.1, r->box.cy}, buttons) : px(0, 0);
  };
  const auto on_key = [&](std::string_view label, unsigned buttons = 0) {
    for (int key = 0; key < kKeyboardColumns * kKeyboardRows; ++key)
      if (keyboard_key_label(key) == label) {
        const Rect b = keyboard_key(key % kKeyboardColumns, key / kKeyboardColumns);
        return at({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, buttons);
      }
    ADD_FAILURE() << "no key " << label;
    return px(0, 0);
  };
  enum class Drawn { Whole, OverScene, OverPanels };
  struct Event {
    std::function<void()> happen;
    Drawn drawn;  // every frame over the kept panels; over the kept scene with the panels drawn; or whole
  };
  struct Step {
    const char* what;
    std::vector<Event> events;  // the pixels are compared after the last
  };
  const Step steps[] = {
      {"an instance engaged, then a row of its menu lit",
       {{[&] { click(on_instance(xyz)); }, Drawn::OverScene}, {[&] { panel1_MouseMove(*app, on_row("Delete")); }, Drawn::OverPanels}}},
      {"another row lit", {{[&] { panel1_MouseMove(*app, on_row("Copy instance")); }, Drawn::OverPanels}}},
      {"the keyboard opened by a click on Rename",
       {{[&] { panel1_MouseMove(*app, on_row("Rename")); }, Drawn::OverPanels},
        {[&] { click(on_row("Rename", kMouseLeft)); }, Drawn::OverPanels}}},
      {"a key lit and typed", {{[&] { panel1_MouseMove(*app, on_key("Q")); }, Drawn::OverPanels},
                               {[&] { click(on_key("Q", kMouseLeft)); }, Drawn::OverPanels}}},
      {"the name entered: its tag changes", {{[&] { click(on_key("Ent", kMouseLeft)); }, Drawn::Whole}}},
      {"a global button lit under the menu", {{[&] { panel1_MouseMove(*app, at(global_button(3))); }, Drawn::OverScene}}},
      {"the button's light off, a row lit, then another",
       {{[&] { panel1_MouseMove(*app, on_row("Delete")); }, Drawn::OverScene},
        {[&] { panel1_MouseMove(*app, on_row("Copy instance")); }, Drawn::OverPanels}}},
      {"the other instance engaged: the tags keep clear of its menu",
       {{[&] { click(on_instance(ball)); }, Drawn::OverScene},
        {[&] { panel1_MouseMove(*app, on_row("Delete")); }, Drawn::OverPanels}}},
      {"the help page opened under the menu, then a row lit over it",
       {{[&] { click(at(global_button(3), kMouseLeft)); }, Drawn::OverScene},
        {[&] { panel1_MouseMove(*app, on_row("Copy instance")); }, Drawn::OverPanels}}},
      // The pies read lists the mouse edits in many places: while they are shown the panels are drawn.
      {"the pies shown, then rows lit",
       {{[&] { click(at(global_button(7), kMouseLeft)); }, Drawn::OverScene},
        {[&] { panel1_MouseMove(*app, on_row("Rename")); }, Drawn::OverScene},
        {[&] { panel1_MouseMove(*app, on_row("Delete")); }, Drawn::OverScene}}}};
  std::vector<std::uint8_t> before = pixels();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (std::size_t i = 0; i < s.events.size(); ++i) {
      SCOPED_TRACE(i);
      const Render3dState& r = app->render;
      const int frames = host.frames, over = r.overlay_frames_drawn, panels = r.panels_frames_drawn;
      s.events[i].happen();
      const int drawn = host.frames - frames, over_kept = r.overlay_frames_drawn - over,
                over_panels = r.panels_frames_drawn - panels;
      ASSERT_GT(drawn, 0) << "no frame drawn";
      switch (s.events[i].drawn) {
        case Drawn::OverPanels: EXPECT_EQ(over_panels, drawn); break;
        case Drawn::OverScene:
          EXPECT_EQ(over_kept, drawn);
          EXPECT_LT(over_panels, drawn) << "a change under the menu not drawn";
          break;
        case Drawn::Whole: EXPECT_LT(over_kept, drawn); break;
      }
    }
    const std::vector<std::uint8_t> drawn = pixels();
    EXPECT_EQ(differing(drawn, whole_frame()), 0);
    EXPECT_GT(differing(drawn, before), 0) << "the step changed nothing drawn";
    before = drawn;
  }
  EXPECT_EQ(viz(xyz).name, "Q") << "the name typed on the keyboard";
}

// With frames of the software renderer (the clock moves 0.45 s with each frame drawn) a press on
// the add menu's row grows the new instance to its full size in one whole frame; the same press's
// frame shows the "Building ..." sign over the pixels that frame kept, as the frame drawn with the
// kept pixels off shows it. The new instance's morph starts with the build its release makes, and
// ends on the picture the frame without kept pixels draws. (The morph stepped before the build, on
// an instance with nothing to morph, and drew the whole scene a second time within the press.)
TEST_P(SceneKeptPixelsTest, APressOnTheAddMenuDrawsTheGrownInstanceWholeOnceAndItsMorphStartsWithItsBuild) {
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  app->display.clock = [this, start] { return start + std::chrono::milliseconds(450) * host.frames; };
  make_from_add_menu(2, {-2.0, 0.6});  // its grow learns what a frame costs
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  const SceneMouse press = pointer_on_the_add_menus_ball_row();
  ASSERT_FALSE(HasFailure());
  const int frames = host.frames, over = app->render.overlay_frames_drawn;
  panel1_MouseDown(*app, press);
  ASSERT_EQ(app->vis3d.myVizCreated, 2);
  const Visualisation& ball = viz(1);
  EXPECT_EQ(ball.type, 3);
  EXPECT_FLOAT_EQ(ball.scale, grow_scales().back()) << "fully grown";
  EXPECT_EQ(host.frames - frames - (app->render.overlay_frames_drawn - over), 1) << "whole frames of the press";
  EXPECT_EQ(app->render.scene.building_sign_slot, 1);
  EXPECT_EQ(ball.transition_progress, 0) << "a morph stepped before the build";
  EXPECT_FALSE(morph_in_progress(*app)) << "the main loop's passes kept coming while the release is awaited";
  const std::vector<std::uint8_t> pressed = pixels();
  EXPECT_EQ(differing(pressed, unkept_frame()), 0);
  panel1_MouseUp(*app, press);
  EXPECT_GT(ball.point_count, 0) << "not built by the release";
  EXPECT_EQ(app->render.scene.building_sign_slot, -1);
  EXPECT_TRUE(morph_in_progress(*app)) << "the morph did not start with the build";
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  EXPECT_FALSE(morph_in_progress(*app));
  const std::vector<std::uint8_t> morphed = pixels();
  EXPECT_EQ(differing(morphed, unkept_frame()), 0);
  EXPECT_GT(differing(morphed, pressed), 0) << "the built ball drew nothing";
}

// A whole frame asked for by the program while nothing under the menu changed reads the kept
// scene back again (about half the cost of a frame on the software renderer); one after the scene
// changed must keep the new scene, or the hovers after it put back a stale one. After each, a hover
// is drawn over the kept pixels and sets the pixels of the frame drawn with keeping off.
TEST_P(SceneKeptPixelsTest, AWholeFrameReadsTheSceneBackOnlyWhenItChanged) {
  ASSERT_TRUE(create_at(2, 150, 110));
  const int xyz = app->vis3d.myVizCreated - 1;
  ASSERT_TRUE(create_at(4, 420, 110));  // a 2-D histogram, drawn with the opacity box's value
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  request_3d_frame(*app);
  click(px(viz(xyz).screen_x, viz(xyz).screen_y, kMouseLeft));  // engaged: its menu
  ASSERT_EQ(app->vis3d.which_3d_engaged, xyz + 1);
  const auto unkept_frame = [&] {
    app->render.keep_pixels = false;
    request_3d_frame(*app);
    app->render.keep_pixels = true;
    return pixels();
  };
  struct Step {
    const char* what;
    std::function<void()> frame;
    bool read_back;  // the scene's pixels read back
  };
  const Step steps[] = {
      {"the same scene drawn again", [&] { request_3d_frame(*app); }, false},
      {"the 2-D histogram's opacity typed, polled at the tick", [&] {
         app->render.opengl_2dhist_opacity.set_text("30");
         call_3d_render_routine(*app);
       }, true},
      {"the same scene drawn twice more", [&] {
         request_3d_frame(*app);
         request_3d_frame(*app);
       }, false},
      {"the opacity back to 100", [&] {
         app->render.opengl_2dhist_opacity.set_text("100");
         call_3d_render_routine(*app);
       }, true},
      {"the same scene drawn again after it", [&] { request_3d_frame(*app); }, false}};
  const char* rows[] = {"Delete", "Copy instance"};
  int hovers = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int read_backs = app->render.scene_read_backs, frames = host.frames;
    s.frame();
    ASSERT_GT(host.frames, frames) << "no frame drawn";
    EXPECT_EQ(app->render.scene_read_backs > read_backs, s.read_back);
    EXPECT_EQ(differing(pixels(), unkept_frame()), 0) << "the whole frame";
    const int over = app->render.overlay_frames_drawn;
    const MenuRow* r = menu_row(rows[hovers++ % 2]);
    ASSERT_NE(r, nullptr);
    panel1_MouseMove(*app, at({r->box.cx - 0.1, r->box.cy}));
    EXPECT_GT(app->render.overlay_frames_drawn, over) << "the hover drew the whole scene";
    EXPECT_EQ(differing(pixels(), unkept_frame()), 0) << "the hover";
  }
}

// A movement draws whole frames one after another: a new instance's grow, its morph after the
// release's build, "Line up", an instance turned by a drag, an instance's auto rotation, the whole
// scene auto-spinning. Each
// of its frames but the last keeps nothing (the next frame replaces the scene before a hover
// could put it back; reading the window back costs a software frame about three quarters of its
// time again); the last keeps the scene, so the first hover after the movement puts it back and
// sets the pixels of the frame drawn with keeping off. The frame timer's tick draws no frame of
// its own while a morph or the auto-spin goes on. (Every frame of a movement read the scene back.)
TEST_P(SceneKeptPixelsTest, OnlyTheLastFrameOfAMovementReadsTheSceneBack) {
  // Frames of 10 ms by the clock: a paced animation draws every step.
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  app->display.clock = [this, start] { return start + std::chrono::milliseconds(10) * host.frames; };
  const int xyz = make_from_add_menu(2, {-2.0, 0.6});
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  call_3d_render_routine(*app);  // the frame timer's first tick takes the boxes it polls
  const SceneMouse on_ball_line = pointer_on_the_add_menus_ball_row();
  ASSERT_FALSE(HasFailure());
  // The passes of the main loop while the morph goes on, each followed by a tick of the frame
  // timer that must draw nothing.
  int tick_frames = 0;
  const auto morph = [&] {
    for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) {
      check_3d_transitions(*app);
      const int frames = host.frames;
      call_3d_render_routine(*app);
      tick_frames += host.frames - frames;
    }
    ASSERT_FALSE(morph_in_progress(*app));
  };
  const auto on_instance = [&](int k) { return px(viz(k).screen_x, viz(k).screen_y, kMouseLeft); };
  const auto on_auto_rotate_row = [&] {
    const MenuRow* r = menu_row("Auto rotate");
    EXPECT_NE(r, nullptr);
    return r ? at({r->box.cx - 0.1, r->box.cy}, kMouseLeft) : px(0, 0);
  };
  struct Movement {
    const char* what;
    std::function<void()> happen;
    std::function<void()> start = {};  // a click that starts the movement (its own frame keeps the scene)
  };
  const Movement movements[] = {
      {"the ball grown by a press on the add menu's row", [&] { panel1_MouseDown(*app, on_ball_line); }},
      {"the ball built by the release, then its morph", [&] {
         panel1_MouseUp(*app, on_ball_line);
         ASSERT_TRUE(morph_in_progress(*app)) << "no morph";
         morph();
       }},
      {"\"Line up\" clicked on the engaged instance's menu", [&] { click_menu_row("Line up"); }},
      {"the XYZ plot turned by a drag", [&] {
         const SceneMouse m = on_instance(xyz);
         panel1_MouseDown(*app, m);
         for (int i = 1; i <= 6; ++i) panel1_MouseMove(*app, px(m.x + 8 * i, m.y + 3 * i, kMouseLeft));
         panel1_MouseUp(*app, px(m.x + 48, m.y + 18, kMouseLeft));
       }},
      {"the XYZ plot auto-rotated by its menu row for six passes of the main loop, then stopped by a click on the row",
       [&] {
         for (int i = 0; i < 6; ++i) advance_auto_motion(*app);
         click(on_auto_rotate_row());
         ASSERT_FALSE(viz(xyz).auto_rotate);
       },
       [&] {
         click(on_auto_rotate_row());
         ASSERT_TRUE(viz(xyz).auto_rotate);
       }},
      {"the whole scene auto-spun by its box for eight ticks, then the box cleared", [&] {
         app->render.opengl_autospin_y_tb.set_text("2");
         app->legacy_3d.opengl_autospin.set_checked(true);
         for (int i = 0; i < 8; ++i) {
           const int frames = host.frames;
           call_3d_render_routine(*app);
           EXPECT_EQ(host.frames, frames + 1) << "a tick drew no frame, or more than one";
         }
         app->legacy_3d.opengl_autospin.set_checked(false);
         call_3d_render_routine(*app);
       }},
  };
  const ScenePt buttons[] = {global_button(3), global_button(5)};
  int hovers = 0;
  for (const Movement& mv : movements) {
    SCOPED_TRACE(mv.what);
    const Render3dState& r = app->render;
    if (mv.start) mv.start();
    if (HasFatalFailure()) return;
    const int frames = host.frames, read_backs = r.scene_read_backs, over = r.overlay_frames_drawn;
    mv.happen();
    if (HasFatalFailure()) return;
    const int whole = host.frames - frames - (r.overlay_frames_drawn - over);
    EXPECT_GE(whole, 3) << "too few whole frames to tell";
    EXPECT_EQ(r.scene_read_backs - read_backs, 1) << "of " << whole << " whole frames, read back";
    EXPECT_EQ(differing(pixels(), unkept_frame()), 0) << "the movement's end";
    const int over_before = r.overlay_frames_drawn, read_before = r.scene_read_backs;
    panel1_MouseMove(*app, at(buttons[hovers++ % 2]));
    EXPECT_EQ(r.overlay_frames_drawn, over_before + 1) << "the first hover drew the whole scene";
    EXPECT_EQ(r.scene_read_backs, read_before);
    EXPECT_EQ(differing(pixels(), unkept_frame()), 0) << "the first hover";
  }
  EXPECT_EQ(tick_frames, 0) << "frames the tick drew during the morph";
}

// While one instance changes alone (turned by a drag, auto-rotating, a new one growing, rebuilt by
// a click on its menu row), its frames put back the pixels and depth of the rest of the scene (the
// other instances, over the hexagon backdrop, which is drawn where nothing else was) and draw that
// instance alone over them: each frame sets the pixels of the frame drawn with keeping off, and
// the first frame of each change keeps the rest for the frames after it. (Every frame drew every
// instance.) The others go back by a blit only; with the textured quad every frame is whole.
TEST_P(SceneKeptPixelsTest, WhileOneInstanceChangesAloneTheRestOfTheSceneIsKept) {
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  app->display.clock = [this, start] { return start + std::chrono::milliseconds(10) * host.frames; };
  const int xyz = make_from_add_menu(2, {-2.0, 0.6});
  make_from_add_menu(4, {0.2, 0.6});  // a 2-D histogram
  for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) check_3d_transitions(*app);
  call_3d_render_routine(*app);  // the frame timer's first tick takes the boxes it polls
  panel1_MouseMove(*app, at(global_button(4)));
  click(at(global_button(4), kMouseLeft));
  ASSERT_EQ(app->render.scene.which_3d_bkgd_enabled, 1) << "no hexagons";
  const Render3dState& r = app->render;
  // Every frame the change draws is checked against the frame drawn with keeping off.
  int frames_checked = 0, mismatched = 0;
  const auto check_frame = [&] {
    ++frames_checked;
    mismatched += differing(pixels(), unkept_frame()) != 0;
  };
  const auto on_instance = [&](int k) { return px(viz(k).screen_x, viz(k).screen_y, kMouseLeft); };
  struct Change {
    const char* what;
    std::function<void()> happen;  // checks each frame it draws
    int least_frames;              // frames of the change drawn over the kept rest, at least
  };
  const Change changes[] = {
      {"the XYZ plot turned by a drag", [&] {
         const SceneMouse m = on_instance(xyz);
         panel1_MouseDown(*app, m);
         for (int i = 1; i <= 8; ++i) {
           panel1_MouseMove(*app, px(m.x + 12 * i, m.y + 4 * i, kMouseLeft));
           check_frame();
         }
         panel1_MouseUp(*app, px(m.x + 96, m.y + 32, kMouseLeft));
         check_frame();
       }, 4},
      {"the XYZ plot auto-rotated by its menu row for six passes, then stopped", [&] {
         click_menu_row("Auto rotate");
         ASSERT_TRUE(viz(xyz).auto_rotate);
         for (int i = 0; i < 6; ++i) {
           advance_auto_motion(*app);
           check_frame();
         }
         click_menu_row("Auto rotate");
         check_frame();
       }, 5},
      {"a ball grown by a press on the add menu's row, built by the release, then its morph", [&] {
         const SceneMouse press = pointer_on_the_add_menus_ball_row();
         ASSERT_FALSE(HasFailure());
         click(press);
         check_frame();
         for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) {
           check_3d_transitions(*app);
           check_frame();
         }
       }, 2},
      {"the XYZ plot engaged by a click, rebuilt by two clicks on its row \"Colour map\" (the second over the rest kept by the first)",
       [&] {
         click(on_instance(xyz));
         ASSERT_EQ(app->vis3d.which_3d_engaged, xyz + 1);
         for (int i = 0; i < 2; ++i) {
           click_menu_row("Colour map");
           check_frame();
           for (int pass = 0; pass < 100 && morph_in_progress(*app); ++pass) {
             check_3d_transitions(*app);
             check_frame();
           }
         }
       }, 1},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const int over_others = r.others_frames_drawn;
    frames_checked = mismatched = 0;
    c.happen();
    if (HasFatalFailure()) return;
    EXPECT_GT(frames_checked, 0);
    EXPECT_EQ(mismatched, 0) << "of " << frames_checked << " frames, not the frame drawn with keeping off";
    if (GetParam())
      EXPECT_GE(r.others_frames_drawn - over_others, c.least_frames) << "frames over the kept rest of the scene";
    else
      EXPECT_EQ(r.others_frames_drawn, over_others);
  }
}

INSTANTIATE_TEST_SUITE_P(PutBack, SceneKeptPixelsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "ByBlit" : "ByTexturedQuad"; });

}  // namespace
}  // namespace trevant::scene_kept_pixels_test
