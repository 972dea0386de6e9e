// The 3-D window's operations on a headless application object with a counting GL host and
// counting layers: showing and hiding, the redraw gate, auto-spin, the tick's boxes and bounded
// reads, the split start label, the capture and its TIFF file.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "calibration/rotation_corrections.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_inputs.h"
#include "render/frame/obj_mesh.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

struct FrameDriverTest : testing::Test {
  FrameDriverTest() {
    app = test::make_test_app(dialogs, dir.path() / "VELM");
    install_render_frame(*app, &windows);
    app->render.OpenGL = &host;
    // Counting layers: no GL here. The read-back writes a known picture of the window's size:
    // pixel (x, y) from the bottom is (x, y, 7).
    for (RenderLayer& l : app->render.render_layers) {
      if (l.name == "read_back")
        l.draw = [this](const render_frame_inputs& in, RenderOutputs& out) {
          ++read_backs;
          if (!in.read_pixels) return;
          const auto bytes = static_cast<std::size_t>(in.opengl_3d_width_val) * in.opengl_3d_height_val * 3;
          if (bytes > out.pixels.size()) return;
          for (int y = 0; y < in.opengl_3d_height_val; ++y)
            for (int x = 0; x < in.opengl_3d_width_val; ++x) {
              std::uint8_t* p = out.pixels.data() + (static_cast<std::size_t>(y) * in.opengl_3d_width_val + x) * 3;
              p[0] = static_cast<std::uint8_t>(x);
              p[1] = static_cast<std::uint8_t>(y);
              p[2] = 7;
            }
          out.opengl_captured = true;
          out.read_back_width = in.opengl_3d_width_val;
          out.read_back_height = in.opengl_3d_height_val;
        };
      else
        l.draw = [this, name = l.name](const render_frame_inputs& in, RenderOutputs&) {
          if (name == "frame_set_up") last_label = in.timedatestring;
        };
    }
    app->render.opengl_3d_width.set_text("4");
    app->render.opengl_3d_height.set_text("2");
  }

  void show() {
    go_no_go_3d(*app);
    ASSERT_TRUE(app->render.render3d);
  }

  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  FakeImageWindows windows;
  test::FakeGlHost host;
  int read_backs = 0;
  std::string last_label;
};

TEST_F(FrameDriverTest, ShowAndHideSwapTheButtonPanelAndWindow) {
  show();
  Render3dState& r = app->render;
  EXPECT_EQ(r.go_3d.text(), "Hide 3D");
  EXPECT_EQ(host.creates, 1);
  EXPECT_EQ(app->main_window.opengl_panel_cover.placement().width, 4);
  EXPECT_EQ(app->main_window.opengl_panel_cover.placement().y, 212);
  EXPECT_EQ(r.ortho_marker_x, 1);
  EXPECT_EQ(host.window_width, 1150);
  EXPECT_EQ(host.window_height, 2 + 260);
  go_no_go_3d(*app);
  EXPECT_FALSE(r.render3d);
  EXPECT_EQ(r.go_3d.text(), "Show 3D");
  EXPECT_FALSE(host.context);
  EXPECT_EQ(app->main_window.opengl_panel_cover.placement().width, 0);
  EXPECT_EQ(r.opengl_3d_width_val, 1111);
  EXPECT_EQ(r.ortho_marker_x, 277);
  EXPECT_EQ(r.ortho_marker_y, 125);
  EXPECT_EQ(host.window_height, app->resolution.main_window_height);
  EXPECT_FALSE(host.timer_enabled);
}

// On a 768-pixel screen the default 500-pixel view with its 260-pixel control strip ran the main
// window past the lower edge, hiding the status line.
TEST_F(FrameDriverTest, AViewTallerThanTheScreenIsMadeShorterSoTheMainWindowFits) {
  struct Case {
    int usable;
    bool full;
    int want_gl;
  };
  for (const Case c : {Case{0, false, 500}, Case{742, false, 482}, Case{760, false, 500}, Case{742, true, 742},
                       Case{300, false, 100}}) {
    SCOPED_TRACE(::testing::Message() << "usable " << c.usable << (c.full ? " full" : ""));
    host.usable_height = c.usable;
    app->render.full_opengl = c.full;
    app->render.opengl_3d_width.set_text("1111");
    app->render.opengl_3d_height.set_text(c.full ? "900" : "500");
    app->render.opengl_started = false;
    show();
    EXPECT_EQ(app->render.opengl_3d_height_val, c.want_gl);
    EXPECT_EQ(host.last_request.height, c.want_gl);
    EXPECT_EQ(app->render.opengl_3d_height.text(), std::to_string(c.want_gl));
    EXPECT_EQ(host.window_height, c.want_gl + (c.full ? 0 : 260));  // a full view narrower than the window has no margin
    if (c.usable >= 400) {
      EXPECT_LE(host.window_height, c.usable);
    }
    go_no_go_3d(*app);
  }
}

TEST_F(FrameDriverTest, FullWindowViewHidesTheStripAndHidingRestoresIt) {
  app->render.full_opengl = true;
  show();
  EXPECT_FALSE(app->main_window.tabControl1.visible());
  EXPECT_FALSE(app->render.capture_opengl_image2.visible());
  EXPECT_EQ(app->main_window.opengl_panel_cover.placement().y, 2);
  go_no_go_3d(*app);
  EXPECT_TRUE(app->main_window.tabControl1.visible());
  EXPECT_TRUE(app->render.go_3d.visible());
  EXPECT_TRUE(app->render.capture_opengl_image2.visible());
}

// Without a context the view used to come up blank and every frame drew into nothing.
TEST_F(FrameDriverTest, NoContextShowsTheMessageAndLeavesRenderingOff) {
  host.fail_with = GlFailure::CreateContext;
  go_no_go_3d(*app);
  EXPECT_FALSE(app->render.render3d);
  EXPECT_TRUE(dialogs.was_shown("wglCreateContext Failed"));
  EXPECT_EQ(app->render.go_3d.text(), "Show 3D");
  app->mainloop.opengl_state_change = true;
  EXPECT_FALSE(call_opengl_create(*app));
  call_3d_render_routine(*app);
  EXPECT_EQ(host.frames, 0);
}

// A main window resized by the user while the view was shown kept the old GL size: the scene
// was drawn into a panel that no longer fitted the window.
TEST_F(FrameDriverTest, AResizedMainWindowRecreatesTheGlWindowOnTheNextPass) {
  LoopStep* step = find_step(app->mainloop.per_pass_checks, "check_3d_window_size");
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(step->run);
  // Hidden: nothing to fit.
  host.window_width = 1500;
  step->run(*app);
  EXPECT_EQ(host.creates, 0);
  show();
  step->run(*app);
  EXPECT_EQ(host.creates, 1) << "the size the view set is not a change";
  host.window_width = 1400;
  host.window_height = 900;
  step->run(*app);
  EXPECT_EQ(host.creates, 2);
  EXPECT_EQ(app->render.opengl_3d_width_val, 1360);
  EXPECT_EQ(app->render.opengl_3d_height_val, 640);
  EXPECT_EQ(app->render.opengl_3d_width.text(), "1360");
  EXPECT_EQ(app->main_window.opengl_panel_cover.placement().width, 1360);
  EXPECT_TRUE(app->mainloop.opengl_state_change);
  step->run(*app);
  EXPECT_EQ(host.creates, 2) << "once per change";
  // A window made too small is set to 1150 x 700 first.
  host.window_width = 600;
  host.window_height = 200;
  step->run(*app);
  EXPECT_EQ(host.window_width, 1150);
  EXPECT_EQ(host.window_height, 700);
  EXPECT_EQ(app->render.opengl_3d_height_val, 440);
  step->run(*app);
  EXPECT_EQ(host.creates, 3);
}

TEST_F(FrameDriverTest, LeavingTheProgramHidesAShownViewAndNeverShowsAHiddenOne) {
  ASSERT_FALSE(app->mainloop.on_leave.empty());
  for (auto& f : app->mainloop.on_leave) f(*app);
  EXPECT_FALSE(app->render.render3d);
  EXPECT_EQ(host.creates, 0);
  show();
  for (auto& f : app->mainloop.on_leave) f(*app);
  EXPECT_FALSE(app->render.render3d);
  EXPECT_FALSE(host.context);
  EXPECT_EQ(app->render.go_3d.text(), "Show 3D");
  // The web map's and shrink buttons' hook likewise only hides.
  switch_3d_view_off(*app);
  EXPECT_FALSE(app->render.render3d);
}

TEST_F(FrameDriverTest, NoHostAtAllIsTheSameAsNoContext) {
  app->render.OpenGL = nullptr;
  go_no_go_3d(*app);
  EXPECT_FALSE(app->render.render3d);
  EXPECT_FALSE(dialogs.messages().empty());
}

TEST_F(FrameDriverTest, TheGateOpensOnEachOfItsFourConditionsOnly) {
  show();
  Render3dState& r = app->render;
  struct Case {
    const char* what;
    bool render3d, state_change, mouse_move, full_redraw_owed, autospin;
    bool draws;
  } cases[] = {
      {"idle", true, false, false, false, false, false},
      {"state change", true, true, false, false, false, true},
      {"mouse move", true, false, true, false, false, true},
      {"full redraw owed", true, false, false, true, false, true},
      {"auto-spin", true, false, false, false, true, true},
      {"everything but the view off", false, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    r.render3d = c.render3d;
    app->mainloop.opengl_state_change = c.state_change;
    r.mouse_move = c.mouse_move ? 1 : 0;
    r.big_loop = c.full_redraw_owed ? 0 : 1;
    app->legacy_3d.opengl_autospin.set_checked(c.autospin);
    const int before = host.frames;
    EXPECT_EQ(call_opengl_create(*app), c.draws) << c.what;
    EXPECT_EQ(host.frames - before, c.draws ? 1 : 0) << c.what;
    if (c.draws) {
      EXPECT_FALSE(app->mainloop.opengl_state_change) << c.what;
      EXPECT_EQ(r.mouse_move, 0) << c.what;
    }
  }
}

TEST_F(FrameDriverTest, AnIdleSceneDrawsNothingAfterTheFirstFrame) {
  show();
  call_3d_render_routine(*app);
  EXPECT_EQ(host.frames, 1);
  for (int k = 0; k < 100; ++k) call_3d_render_routine(*app);
  EXPECT_EQ(host.frames, 1);
  app->mainloop.opengl_state_change = true;  // one change, one frame
  call_3d_render_routine(*app);
  call_3d_render_routine(*app);
  EXPECT_EQ(host.frames, 2);
}

TEST_F(FrameDriverTest, AutoSpinStopsAtTheFrameLimitAndAHandUntickResetsTheCount) {
  show();
  Render3dState& r = app->render;
  r.opengl_autorotate_max_frames.set_text("100");
  app->legacy_3d.opengl_autospin.set_checked(true);
  for (int k = 0; k < 99; ++k) call_3d_render_routine(*app);
  EXPECT_TRUE(app->legacy_3d.opengl_autospin.checked());
  EXPECT_EQ(r.update_counter, 99);
  call_3d_render_routine(*app);
  EXPECT_FALSE(app->legacy_3d.opengl_autospin.checked());
  EXPECT_EQ(r.update_counter, 0);
  EXPECT_EQ(host.frames, 100);

  app->legacy_3d.opengl_autospin.set_checked(true);
  for (int k = 0; k < 10; ++k) call_3d_render_routine(*app);
  app->legacy_3d.opengl_autospin.set_checked(false);
  app->mainloop.opengl_state_change = true;
  call_3d_render_routine(*app);
  EXPECT_EQ(r.update_counter, 0);
  // A limit that does not parse keeps the last one.
  r.opengl_autorotate_max_frames.set_text("lots");
  app->legacy_3d.opengl_autospin.set_checked(true);
  for (int k = 0; k < 100; ++k) call_3d_render_routine(*app);
  EXPECT_FALSE(app->legacy_3d.opengl_autospin.checked());
}

TEST_F(FrameDriverTest, TickTakesThePollingIntervalWith50AsFallback) {
  show();
  const struct {
    const char* text;
    int ms;
  } cases[] = {{"4", 50}, {"5", 5}, {"1000", 1000}, {"1001", 50}, {"", 50}, {"ab", 50}, {"30", 30}};
  for (const auto& c : cases) {
    app->render.opengl_polling_interval.set_text(c.text);
    call_3d_render_routine(*app);
    EXPECT_EQ(app->render.timer_interval_ms, c.ms) << c.text;
    EXPECT_EQ(host.timer_ms, c.ms) << c.text;
  }
}

TEST_F(FrameDriverTest, TickRefreshesItsBoxesEvenWithTheViewHidden) {
  Render3dState& r = app->render;
  r.opengl_autospin_y_tb.set_text("x");
  r.opengl_autospin_z_tb.set_text("3");
  r.opengl_2dhist_opacity.set_text("250");
  r.urchin1_start.set_text("12");
  call_3d_render_routine(*app);
  r.urchin1_start.set_text("twelve");  // no fallback: keeps 12
  call_3d_render_routine(*app);
  EXPECT_DOUBLE_EQ(r.opengl_autospin_yrot_val, 0.2);
  EXPECT_DOUBLE_EQ(r.opengl_autospin_zrot_val, 3.0);
  EXPECT_DOUBLE_EQ(r.opengl_2dhist_opacity_val, 1.0);
  EXPECT_EQ(r.urchin1_start_val, 12);
  EXPECT_EQ(host.frames, 0);
}

TEST_F(FrameDriverTest, InstancesBeyondTheEdgesArePulledBack) {
  show();
  Render3dState& r = app->render;
  r.opengl_3d_width_val = 1000;
  r.opengl_3d_height_val = 500;  // half width 3
  VisModelState& m = app->vis3d;
  m.myVizCreated = 4;
  const double in[] = {5.0, -7.5, 1.25, 3.0}, out[] = {3.0, -3.0, 1.25, 3.0};
  for (int k = 0; k < 4; ++k) m.myViz[k].pos_x = in[k];
  m.myViz[4].pos_x = 9;  // not an instance: left alone
  call_opengl_create(*app);
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(m.myViz[k].pos_x, out[k]) << k;
  EXPECT_DOUBLE_EQ(m.myViz[4].pos_x, 9);
}

// A table of times: event e is day 1 + e / 100, second e % 60.
TimeTable table_of(std::int64_t events) {
  TimeTableBuilder b;
  for (std::int64_t e = 0; e < events; ++e)
    b.append(TableTime{static_cast<std::int32_t>(1 + e / 100), 10, 20, static_cast<std::int32_t>(e % 60), 5, 2024});
  return b.finish();
}

// The label used the loaded split's length, and read past the time table for a late split.
TEST_F(FrameDriverTest, SplitStartLabelFollowsTheFilesSplitsAndStaysInTheTable) {
  DataStore& st = app->store;
  st.day_counter_info = table_of(1000);
  st.initial_events_per_file = 200;
  st.events_per_file = 90;  // the last split of a file is shorter
  EXPECT_EQ(split_start_label(*app, 0), "Start: 1/5/2024 10:20:0");
  EXPECT_EQ(split_start_label(*app, 1), "Start: 2/5/2024 10:20:40");   // event 100
  EXPECT_EQ(split_start_label(*app, 3), "Start: 4/5/2024 10:20:0");    // event 300
  EXPECT_EQ(split_start_label(*app, 40), "Start: 10/5/2024 10:20:39");  // past the file: event 999
  show();
  app->render.which_3d_2d_graphs_split_navigate_split_hit_val_sel = 2;
  app->mainloop.opengl_state_change = true;
  call_opengl_create(*app);
  EXPECT_EQ(last_label, "Start: 3/5/2024 10:20:20");
}

// The frame layers turn instances by the arc-ball's stored matrices: each frame must see the
// store as it is now, not a copy taken earlier.
TEST_F(FrameDriverTest, FrameSeesTheArcballStoreInPlace) {
  show();
  std::array<float, kAbQuatStoreValues>& store = app->vis3d.scene.arcball.ab_quat_store;
  std::vector<std::pair<const float*, float>> seen;  // where the frame read the store, and its last value
  for (RenderLayer& l : app->render.render_layers)
    if (l.name == "frame_set_up")
      l.draw = [&](const render_frame_inputs& in, RenderOutputs&) {
        seen.emplace_back(in.ab_quat_store.data(), in.ab_quat_store.back());
      };
  for (float v : {0.5f, -0.25f}) {
    store.back() = v;
    app->mainloop.opengl_state_change = true;
    ASSERT_TRUE(call_opengl_create(*app));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, store.data());
    EXPECT_EQ(seen.back().second, v);
  }
  EXPECT_EQ(seen.size(), 2u);
}

// The sweep read events before the split and past its end.
TEST_F(FrameDriverTest, SweepReadsStayInsideTheSplit) {
  DataStore& st = app->store;
  st.target_events = 10;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 10);
  for (int e = 0; e < 10; ++e) {
    st.channel(CH_HOUR)[e] = 100 + e;
    st.channel(CH_VEDBA)[e] = 4096 * e;
  }
  Render3dState& r = app->render;
  SpectraState& sp = app->spectra;
  sp.fft_scrape_view_cb.set_checked(true);
  sp.fft_scrape_vedba_graph_cb.set_checked(true);
  sp.fft_scrape_step_tb.set_text("4");
  sp.fft_scrape_range_start_tb.set_text("1");  // event 0, counted from 1
  r.fft_scrape_line_start = 0;  // event -2: before the split
  r.fft_scrape_line_stop = 3;   // event 9: the last of the split; lines reach event 13
  call_3d_render_routine(*app);
  EXPECT_EQ(r.scrape_hour_start, 0);
  EXPECT_EQ(r.scrape_hour_stop, 109);
  EXPECT_DOUBLE_EQ(r.fft_scrape_vedba_min, 0);
  EXPECT_DOUBLE_EQ(r.fft_scrape_vedba_max, 9);
  r.fft_scrape_line_stop = 5;  // event 17: past the end
  call_3d_render_routine(*app);
  EXPECT_EQ(r.scrape_hour_stop, 0);
}

// The older scene's offset sliders rewrite the working acceleration from the decoded one less the
// offset, keep a whole-split rotation that is in force, and recompute the derived channels once.
TEST_F(FrameDriverTest, OlderSceneOffsetsRewriteTheAccelerationOnceAndKeepARotationInForce) {
  constexpr int n = 64;
  DataStore& st = app->store;
  st.target_events = st.events_per_file = st.initial_events_per_file = n;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * n);
  auto fill = [&] {
    for (int e = 0; e < n; ++e) {
      st.channel(CH_ACC_RAW_X)[e] = st.channel(CH_ACC_X)[e] = 4096 + 7 * e;
      st.channel(CH_ACC_RAW_Y)[e] = st.channel(CH_ACC_Y)[e] = -300 + e;
      st.channel(CH_ACC_RAW_Z)[e] = st.channel(CH_ACC_Z)[e] = 1000;
    }
  };
  show();
  Render3dState& r = app->render;
  auto recalcs = [&] {
    int k = 0;
    for (const std::string& line : app->op_trace.captured()) k += line.ends_with(" recalc_vedba") ? 1 : 0;
    return k;
  };
  app->op_trace.debug_capture_fn.set_checked(true);
  for (const bool rotated : {false, true}) {
    SCOPED_TRACE(rotated ? "rotation in force" : "no rotation");
    fill();
    r.opengl_offset_x.set_value(250);
    r.opengl_offset_y.set_value(250);
    call_3d_render_routine(*app);
    if (rotated) {
      // A quarter turn about Z: (x, y, z) becomes (-y, x, z) in the decoded channels too.
      app->calibration.rotate_correct_z_val = 90;
      opengl_rotate_selected_apply_whole_actual(*app);
      ASSERT_NEAR(st.channel(CH_ACC_RAW_X)[5], 300 - 5, 1);
    }
    std::vector<std::int32_t> rx(st.channel(CH_ACC_RAW_X).begin(), st.channel(CH_ACC_RAW_X).end());
    std::vector<std::int32_t> ry(st.channel(CH_ACC_RAW_Y).begin(), st.channel(CH_ACC_RAW_Y).end());
    const int before = recalcs();
    r.opengl_offset_x.set_value(300);  // +0.05 g: 204.8 counts
    r.opengl_offset_y.set_value(150);  // -0.1 g: -409.6 counts
    call_3d_render_routine(*app);
    EXPECT_EQ(recalcs(), before + 1);
    EXPECT_EQ(r.offset_tb_x.text(), "0.05");
    EXPECT_EQ(r.offset_tb_y.text(), "-0.1");
    EXPECT_EQ(app->analysis.accx_offset_slider.value(), 300);
    for (int e = 0; e < n; ++e) {
      // Worked by hand: the decoded value less the offset, truncated toward zero.
      EXPECT_EQ(st.channel(CH_ACC_X)[e], static_cast<std::int32_t>(rx[static_cast<std::size_t>(e)] - 204.8)) << e;
      EXPECT_EQ(st.channel(CH_ACC_Y)[e], static_cast<std::int32_t>(ry[static_cast<std::size_t>(e)] + 409.6)) << e;
    }
    call_3d_render_routine(*app);  // nothing moved: nothing recomputed
    EXPECT_EQ(recalcs(), before + 1);
  }
}

TEST_F(FrameDriverTest, TheSceneRangeComesFromItsBoxesOnlyWhileTheFftLoopsBoxIsTicked) {
  Render3dState& r = app->render;
  app->mainloop.Left_extreme_value = 10;
  app->mainloop.Right_extreme_value = 90;
  r.opengl_start.set_text("20");
  r.opengl_stop.set_text("x");
  call_3d_render_routine(*app);
  EXPECT_EQ(r.opengl_start_val, 10);
  EXPECT_EQ(r.opengl_stop_val, 90);
  r.opengl_display_by_fft_loops.set_checked(true);
  call_3d_render_routine(*app);
  EXPECT_EQ(r.opengl_start_val, 20);
  EXPECT_EQ(r.opengl_stop_val, 90);  // a box that does not parse keeps the white line
}

TEST_F(FrameDriverTest, TheOlderScenesFirstShowSetsItsViewOnceAndTheInstanceSceneLeavesIt) {
  Render3dState& r = app->render;
  app->vis3d.opengl_new_system_enable = true;
  show();
  EXPECT_EQ(r.opengl_rotate2_x.value(), 0);
  go_no_go_3d(*app);  // hide
  app->vis3d.opengl_new_system_enable = false;
  show();
  for (const platform::TrackBar* t : {&app->vis3d.older.opengl_rotate_x, &r.opengl_rotate2_z})
    EXPECT_EQ(t->value(), 2697) << t->name();
  EXPECT_EQ(app->vis3d.older.opengl_rotate_y_val, 2697);
  EXPECT_EQ(r.opengl_sphere_trans.value(), 0);
  r.opengl_rotate2_z.set_value(5);
  go_no_go_3d(*app);
  show();  // only the first show
  EXPECT_EQ(r.opengl_rotate2_z.value(), 5);
}

TEST_F(FrameDriverTest, ATickDuringATickIsNotRun) {
  show();
  int inner = 0;
  host.during_events = [&] {
    ++inner;
    call_3d_render_routine(*app);  // a timer event delivered while the tick processes events
  };
  call_3d_render_routine(*app);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(host.frames, 1);
}

// ---- capture ----

TEST_F(FrameDriverTest, CaptureGivesTopDownBgrOfTheReadBacksSize) {
  show();
  capture_3d_actual_function(*app);
  const auto& img = app->render.ptr22;
  ASSERT_TRUE(img && !img->empty());
  EXPECT_EQ(img->cols, 4);
  EXPECT_EQ(img->rows, 2);
  // Row 0 of the image is the window's top row (y = 1 from the bottom).
  EXPECT_EQ(img->at<cv::Vec3b>(0, 3), cv::Vec3b(7, 1, 3));
  EXPECT_EQ(img->at<cv::Vec3b>(1, 0), cv::Vec3b(7, 0, 0));
  EXPECT_FALSE(app->render.read_pixels);
  ASSERT_NE(windows.window(kCaptureWindowName), nullptr);
  EXPECT_EQ(windows.window(kCaptureWindowName)->shows, 1);
  // A window the user moved stays there at the next capture (only a new window is placed).
  windows.move(kCaptureWindowName, 300, 120);
  capture_3d_actual_function(*app);
  EXPECT_EQ(windows.window(kCaptureWindowName)->shows, 2);
  EXPECT_EQ(windows.window(kCaptureWindowName)->rect.x, 300);
  EXPECT_EQ(windows.window(kCaptureWindowName)->rect.y, 120);
}

TEST_F(FrameDriverTest, CaptureWithoutAViewReadsNothing) {
  capture_3d_actual_function(*app);
  EXPECT_EQ(host.frames, 0);
  EXPECT_TRUE(!app->render.ptr22 || app->render.ptr22->empty());
  EXPECT_EQ(windows.window(kCaptureWindowName), nullptr);
}

TEST(ReadBackLayer, AWindowLargerThanTheBufferIsNotRead) {
  // Refused before any GL call: no context is needed to see it.
  platform::ScriptedDialogs dialogs;
  test::TempDir dir;
  auto app = test::make_test_app(dialogs, dir.path());
  std::vector<float> v;
  std::vector<std::uint32_t> i;
  std::vector<std::vector<float>> mv;
  std::vector<std::vector<std::uint32_t>> mi;
  render_frame_inputs in(*app, mv, mi, v, i);
  in.read_pixels = true;
  in.opengl_3d_width_val = 5001;
  in.opengl_3d_height_val = 5000;
  std::vector<std::uint8_t> small(300);
  RenderOutputs out;
  out.pixels = small;
  read_back_layer(in, out);
  EXPECT_FALSE(out.opengl_captured);
}

TEST_F(FrameDriverTest, InvertOnCaptureAndTheInvertButton) {
  show();
  app->render.capture_opengl_invert_immediate_cb.set_checked(true);
  capture_3d_actual_function(*app);
  EXPECT_EQ(app->render.ptr22->at<cv::Vec3b>(0, 3), cv::Vec3b(248, 254, 252));
  app->op_trace.debug_capture_fn.set_checked(true);
  app->render.capture_opengl_image_invert.click();
  EXPECT_EQ(app->render.ptr22->at<cv::Vec3b>(0, 3), cv::Vec3b(7, 1, 3));
  EXPECT_EQ(app->op_trace.captured().front().find("max pixel: 7") != std::string::npos, true);
}

struct ScreenshotTest : FrameDriverTest {
  ScreenshotTest() {
    app->io.textBox3.set_text(dir.path().string());
    app->display.split_filename.set_text("seal");
    app->display.split_counter.set_text("4");
    show();
    capture_3d_actual_function(*app);
  }
  std::filesystem::path shot(int n) const { return dir.file("seal_screenshot3D_" + std::to_string(n) + ".tif"); }
};

TEST_F(ScreenshotTest, TiffRoundTripIsExactAndSavesCountUp) {
  app->render.confirms.set_checked(true);
  ASSERT_TRUE(export_colour_opengl_image(*app));
  ASSERT_TRUE(export_colour_opengl_image(*app));
  EXPECT_EQ(app->display.split_counter.text(), "6");
  for (int n : {4, 5}) {
    const cv::Mat back = cv::imread(shot(n).string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(back.empty()) << n;
    ASSERT_EQ(back.type(), CV_8UC3);
    EXPECT_EQ(cv::norm(back, *app->render.ptr22, cv::NORM_INF), 0) << n;
  }
  EXPECT_TRUE(dialogs.was_shown("Screenshot saved: " + shot(4).string()));
}

TEST_F(ScreenshotTest, DeclinedOverwriteSavesNothingAndMovesTheCounterPastTheFileKept) {
  const std::string before = test::read_file(dir.write("seal_screenshot3D_4.tif", "old"));
  app->render.confirms.set_checked(true);
  dialogs.yes_no_answers.push_back(false);
  EXPECT_FALSE(export_colour_opengl_image(*app));
  EXPECT_EQ(test::read_file(shot(4)), "old");
  EXPECT_EQ(app->display.split_counter.text(), "5");
  for (const std::string& m : dialogs.messages()) EXPECT_EQ(m.find("Screenshot saved"), std::string::npos);
}

// A failed write used to be announced as saved.
TEST_F(ScreenshotTest, FailedWriteIsReportedAndNotAnnouncedAsSaved) {
  app->render.confirms.set_checked(true);
  std::filesystem::create_directory(shot(4));  // a folder where the file should go
  dialogs.yes_no_answers.push_back(true);       // replace it
  EXPECT_FALSE(export_colour_opengl_image(*app));
  EXPECT_EQ(app->display.split_counter.text(), "4");
  bool reported = false;
  for (const std::string& m : dialogs.messages()) {
    EXPECT_EQ(m.find("Screenshot saved"), std::string::npos);
    reported = reported || m.find("File creation error") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

TEST_F(ScreenshotTest, SaveOnCaptureAsksBeforeReplacing) {
  dir.write("seal_screenshot3D_4.tif", "old");
  app->render.capture_opengl_immediate_cb.set_checked(true);
  dialogs.yes_no_answers.push_back(true);
  capture_3d_actual_function(*app);
  EXPECT_EQ(dialogs.questions().size(), 1u);
  EXPECT_NE(test::read_file(shot(4)), "old");
}

// ---- fixed models ----

struct WorkingFolder {
  explicit WorkingFolder(const std::filesystem::path& p) : before(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~WorkingFolder() { std::filesystem::current_path(before); }
  std::filesystem::path before;
};

// Each load used to append nine more meshes to the lists.
TEST_F(FrameDriverTest, MeshesAreReadFromTheWorkingFolderAndReplacedAtEachLoad) {
  test::TempDir meshes;
  for (const char* name : kAnimalMeshFiles) meshes.write(name, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  meshes.write("crow_good.obj", std::string("v 0 0 0\nf 1 2 9\n\0\xff\xfe", 19));  // hostile: a bad face, bytes
  std::filesystem::remove(meshes.file("bear_cub_good.obj"));  // missing
  WorkingFolder here(meshes.path());
  for (int load = 0; load < 2; ++load) {
    load_animal_mesh(*app);
    ASSERT_EQ(app->render.mesh_vertices.size(), 9u);
    ASSERT_EQ(app->render.meshVertIndices.size(), 9u);
  }
  EXPECT_EQ(app->render.meshVertIndices[0], (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(app->render.mesh_vertices[6].size(), 3u);  // the crow: one vertex, no face
  EXPECT_TRUE(app->render.meshVertIndices[6].empty());
  EXPECT_TRUE(app->render.mesh_vertices[8].empty());   // the missing bear cub
}

TEST(ShippedMeshes, AllNineReadWithoutLoss) {
  for (const char* name : kAnimalMeshFiles) {
    const ObjFileResult r = read_obj_file(std::filesystem::path(TREVANT_SOURCE_DIR) / "data" / "meshes" / name);
    EXPECT_TRUE(r.error.empty()) << name;
    EXPECT_GT(r.mesh.indices.size(), 30u) << name;
    EXPECT_EQ(r.mesh.dropped_faces + r.mesh.bad_lines, 0u) << name;
  }
}

TEST_F(FrameDriverTest, InstallationFillsTheGlyphTablesAndTheSphereStep) {
  EXPECT_EQ(app->render.opengl_new_3d_mouse_and_buttons_array.size(), 69u);
  subdivide_icosahedron(*app);
  EXPECT_EQ(app->render.icosohedron_inds.size(), 1280u * 3);
  subdivide_icosahedron(*app);  // each load starts again from the icosahedron
  EXPECT_EQ(app->render.icosohedron_inds.size(), 1280u * 3);
}

}  // namespace
}  // namespace trevant
