#include "render/frame/frame_driver.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/running_mean.h"
#include "analysis/spectra_state.h"
#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/hooks.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid_state.h"
#include "calibration/orientation_tables.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "links/serial_link_state.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/text.h"
#include "render/frame/fixed_models.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_inputs.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/obj_mesh.h"
#include "render/frame/scene_panels.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_info_gl.h"
#include "render/frame/scene_panels_gl.h"
#include "special/cyto.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr platform::Colour kLime{0, 255, 0};
constexpr platform::Colour kRed{255, 0, 0};
constexpr int kDefaultGlWidth = 1111, kDefaultGlHeight = 500;
constexpr int kLoadGlWidth = 1150, kLoadGlHeight = 700;
constexpr int kMainWindowWidth = 1150;
constexpr int kControlStripHeight = 260, kFullControlStripHeight = 50, kSideMargin = 40;
constexpr int kMinFittedGlHeight = 100;
constexpr int kOldSystemTimerMs = 30, kHiddenTimerMs = 20;

// The controls the full-window view hides and the hide restores.
std::vector<platform::Control*> frame_strip_controls(App& app) {
  Render3dState& r = app.render;
  return {&app.main_window.tabControl1,
          &r.go_3d,
          &r.sync_2d_3d_cb,
          &app.legacy_3d.slide_external_button,
          &r.capture_opengl_image2,
          &r.capture_opengl_image_invert,
          &r.export_captured_opengl2,
          &r.capture_opengl_invert_immediate_cb,
          &r.capture_opengl_immediate_cb};
}

// The main window's height beyond the GL view: the control strip below it, or a margin in the
// full-window view.
int height_beyond_view(const Render3dState& r) {
  if (!r.full_opengl) return kControlStripHeight;
  return r.opengl_3d_width_val < kMainWindowWidth ? 0 : kSideMargin;
}

// A view so tall that the main window would run past the screen's lower edge (hiding the status
// line and the last row of controls) is made shorter to fit; the size box shows what is used.
void fit_view_to_screen(Render3dState& r) {
  const int usable = r.OpenGL ? r.OpenGL->usable_main_window_height() : 0;
  if (usable <= 0) return;
  const int room = usable - height_beyond_view(r);
  if (r.opengl_3d_height_val <= room) return;
  r.opengl_3d_height_val = std::max(kMinFittedGlHeight, room);
  r.opengl_3d_height.set_text(std::to_string(r.opengl_3d_height_val));
}

void place_panel(App& app, int width, int height) {
  Render3dState& r = app.render;
  platform::Placement& p = app.main_window.opengl_panel_cover.placement();
  p.x = 10;
  p.y = r.full_opengl ? 2 : 212;
  p.width = width;
  p.height = height;
}

// Destroys the GL window and creates a new one on the panel; false (after the message naming
// the failing step) when no context could be had.
bool create_gl_window(App& app) {
  Render3dState& r = app.render;
  if (r.OpenGL == nullptr) {
    app.console.write_line("No GL window can be made here");
    app.dialogs.message(gl_failure_message(GlFailure::CreateContext));
    return false;
  }
  // The host's create retires the old window itself. Destroying it first would shrink the
  // panel to nothing for a moment: the pages above the view would grow to the window's foot and
  // back, and a page scrolled down would be left nearer its top.
  const platform::Placement& p = app.main_window.opengl_panel_cover.placement();
  GlWindowRequest q;
  q.x = p.x;
  q.y = p.y;
  q.width = r.opengl_3d_width_val;
  q.height = r.opengl_3d_height_val;
  q.full_opengl = r.full_opengl;
  q.GLpersp = r.GLpersp;
  q.perspective_near = r.perspective_near;
  q.perspective_far = r.perspective_far;
  // The old window's context goes, with its textures.
  r.kept_scene = KeptScene{};
  r.kept_panels = KeptScene{};
  r.kept_others = KeptScene{};
  const GlFailure f = r.OpenGL->create(q);
  if (f == GlFailure::None) return true;
  r.OpenGL->destroy();
  app.console.write_line(gl_failure_message(f));
  app.dialogs.message(gl_failure_message(f));
  return false;
}

void set_markers(Render3dState& r) {
  r.ortho_marker_x = r.opengl_3d_width_val / 4;
  r.ortho_marker_y = r.opengl_3d_height_val / 4;
}

void resize_capture_image(App& app) {
  Render3dState& r = app.render;
  if (!r.ptr22) r.ptr22 = std::make_shared<cv::Mat>();
  r.ptr22->create(r.opengl_3d_height_val, r.opengl_3d_width_val, CV_8UC3);
  r.ptr22->setTo(cv::Scalar::all(0));
}

// The older scene's view on its first show: dim lines, clear sphere, every rotation
// slider at 2697 tenths of a degree.
void older_scene_view_defaults(App& app) {
  Render3dState& r = app.render;
  if (app.vis3d.opengl_new_system_enable || !r.initial_opengl_auto_stretch || app.serial.realtime_wireless) return;
  constexpr int kStartRotation = 2697;
  r.opengl_line_intensity_double.set_value(0);
  r.opengl_sphere_trans.set_value(0);
  Older3dPages& o = app.vis3d.older;
  for (platform::TrackBar* t : {&o.opengl_rotate_x, &o.opengl_rotate_y, &o.opengl_rotate_z, &r.opengl_rotate2_x,
                                &r.opengl_rotate2_y, &r.opengl_rotate2_z})
    t->set_value(kStartRotation);
  o.opengl_rotate_x_val = o.opengl_rotate_y_val = o.opengl_rotate_z_val = kStartRotation;
  r.initial_opengl_auto_stretch = false;
}

// The older scene's sliders, read once per tick: the acceleration offsets (the channels from the
// decoded acceleration less the offsets, as the offset sliders of the derived channels give them),
// the colour range and the XYZ states.
void older_scene_sliders(App& app) {
  Render3dState& r = app.render;
  platform::TrackBar* sliders[3] = {&r.opengl_offset_x, &r.opengl_offset_y, &r.opengl_offset_z};
  int* caches[3] = {&r.opengl_offset_x_val, &r.opengl_offset_y_val, &r.opengl_offset_z_val};
  bool moved = false;
  for (int k = 0; k < 3; ++k) moved = moved || sliders[k]->value() != *caches[k];
  if (moved) {
    platform::TextBox* boxes[3] = {&r.offset_tb_x, &r.offset_tb_y, &r.offset_tb_z};
    AnalysisState& a = app.analysis;
    platform::TrackBar* acc_sliders[3] = {&a.accx_offset_slider, &a.accy_offset_slider, &a.accz_offset_slider};
    const bool loaded = app.store.split_ready();
    for (int k = 0; k < 3; ++k) {
      const int v = sliders[k]->value();
      *caches[k] = v;
      boxes[k]->set_text(platform::format_shortest(acc_offset_g(v)));
      if (loaded) {
        const double off = (v - 250) * 4096.0 / 1000.0;
        const auto raw = app.store.channel(CH_ACC_RAW_X + k);
        const auto acc = app.store.channel(CH_ACC_X + k);
        for (std::size_t i = 0; i < acc.size() && i < raw.size(); ++i)
          acc[i] = trunc_to_i32(static_cast<double>(raw[i]) - off);
      }
      acc_sliders[k]->set_value(v);
    }
    // The derived channels' own offset step sees its sliders moved and keeps the same values; the
    // rotation corrections turn the decoded channels too, so a rotation in force stays.
    if (loaded) recalc_vedba(app);
  }
  if (r.opengl_colour_min.value() != r.opengl_colour_min_val || r.opengl_colour_max.value() != r.opengl_colour_max_val) {
    r.opengl_colour_min_val = r.opengl_colour_min.value();
    r.opengl_colour_max_val = r.opengl_colour_max.value();
    app.mainloop.values_slider_movement_only = true;
  }
}

// While "auto-spin" is ticked each tick of the frame timer turns every instance of the instance
// system by the three rates (degrees per tick) and asks for the frame that shows it.
void spin_instances(App& app) {
  Render3dState& r = app.render;
  VisModelState& m = app.vis3d;
  if (!m.opengl_new_system_enable || !r.render3d || !app.legacy_3d.opengl_autospin.checked()) return;
  const int n = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  for (int k = 0; k < n; ++k) {
    Visualisation& v = m.myViz[static_cast<std::size_t>(k)];
    if (v.created) spin_instance(v, r.opengl_autospin_xrot_val, r.opengl_autospin_yrot_val, r.opengl_autospin_zrot_val);
  }
  app.mainloop.opengl_state_change = true;
}

// The instance system draws on request only: the frame owed to a new window is drawn at once,
// and the timer runs while auto-spin is on.
void draw_owed_frame(App& app) {
  Render3dState& r = app.render;
  if (!app.vis3d.opengl_new_system_enable || r.OpenGL == nullptr) return;
  if (app.legacy_3d.opengl_autospin.checked()) {
    r.timer_enabled = true;
    r.OpenGL->set_timer(true, r.timer_interval_ms);
  }
  if (call_opengl_create(app)) r.big_loop = r.read_pixels ? 0 : 1;
}

void show_view(App& app) {
  Render3dState& r = app.render;
  older_scene_view_defaults(app);
  if (r.full_opengl) {
    for (platform::Control* c : frame_strip_controls(app)) c->set_visible(false);
    app.main_window.opengl_panel_cover.set_visible(true);
  }
  // With the older scene the timer runs at once.
  if (!app.vis3d.opengl_new_system_enable) {
    r.timer_enabled = true;
    r.timer_interval_ms = kOldSystemTimerMs;
    if (r.OpenGL) r.OpenGL->set_timer(true, kOldSystemTimerMs);
  }
  if (r.transfer_acc_data_to_pass_data) r.transfer_acc_data_to_pass_data(app);
  if (r.transfer_mag_data_to_pass_data) r.transfer_mag_data_to_pass_data(app);
  if (!r.opengl_started) {
    r.opengl_3d_width_val = gl_side(r.opengl_3d_width.text(), kDefaultGlWidth);
    r.opengl_3d_height_val = gl_side(r.opengl_3d_height.text(), kDefaultGlHeight);
    r.opengl_3d_width.set_text(std::to_string(r.opengl_3d_width_val));
    r.opengl_3d_height.set_text(std::to_string(r.opengl_3d_height_val));
  }
  fit_view_to_screen(r);
  set_markers(r);
  place_panel(app, r.opengl_3d_width_val, r.opengl_3d_height_val);
  if (!create_gl_window(app)) {
    // No context: the view stays hidden and nothing is drawn.
    place_panel(app, 0, 0);
    r.timer_enabled = false;
    if (r.OpenGL) r.OpenGL->set_timer(false, r.timer_interval_ms);
    if (r.full_opengl)
      for (platform::Control* c : frame_strip_controls(app)) c->set_visible(true);
    return;
  }
  r.render3d = true;
  app.ensure_alpha_numeric_draw_list();  // the scene's text buffers, made when first shown
  r.go_3d.set_back_colour(kRed);
  r.go_3d.set_text(kHide3dText);
  r.main_window_width =
      r.opengl_3d_width_val < kMainWindowWidth ? kMainWindowWidth : r.opengl_3d_width_val + kSideMargin;
  r.main_window_height = r.opengl_3d_height_val + height_beyond_view(r);
  r.OpenGL->resize_main_window(r.main_window_width, r.main_window_height);
  resize_capture_image(app);
  r.big_loop = 0;
  r.opengl_started = true;
  draw_owed_frame(app);
}

void hide_view(App& app) {
  Render3dState& r = app.render;
  if (r.OpenGL) r.OpenGL->destroy();
  r.timer_interval_ms = kHiddenTimerMs;
  for (platform::Control* c : frame_strip_controls(app)) c->set_visible(true);
  app.main_window.opengl_panel_cover.set_visible(true);
  r.go_3d.set_back_colour(kLime);
  r.go_3d.set_text(kShow3dText);
  r.render3d = false;
  r.opengl_3d_width_val = kDefaultGlWidth;
  r.opengl_3d_height_val = kDefaultGlHeight;
  place_instances_on_screen(app);
  set_markers(r);
  place_panel(app, 0, 0);
  r.main_window_width = kMainWindowWidth;
  r.main_window_height = app.resolution.main_window_height;  // the pages get their room back
  r.big_loop = 0;
  r.timer_enabled = false;
  if (r.OpenGL) {
    r.OpenGL->resize_main_window(r.main_window_width, r.main_window_height);
    r.OpenGL->set_timer(false, r.timer_interval_ms);
  }
  app.legacy_3d.opengl_autospin.set_checked(false);
  r.update_counter = 0;
  if (app.io.quillan)
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &r.export_captured_opengl2, &r.capture_opengl_image_invert, &r.capture_opengl_invert_immediate_cb,
             &r.capture_opengl_image2, &r.capture_opengl_immediate_cb, &app.legacy_3d.slide_external_button,
             &r.sync_2d_3d_cb, &r.go_3d})
      c->set_visible(false);
}

// The channel value at split event e, or nullopt outside the split.
std::optional<std::int32_t> channel_at(const App& app, int channel, std::int64_t e) {
  const DataStore& st = app.store;
  if (e < 0 || e >= st.target_events || !st.split_ready()) return std::nullopt;
  return st.graph_data[static_cast<std::size_t>(channel) * static_cast<std::size_t>(st.target_events) +
                       static_cast<std::size_t>(e)];
}

void sweep_labels(App& app) {
  Render3dState& r = app.render;
  // The scrape grid's boxes and switches live on the FFT page.
  const SpectraState& sp = app.spectra;
  r.fft_scrape_step_val = int_or_keep(sp.fft_scrape_step_tb.text(), r.fft_scrape_step_val);
  // The range's boxes count split events from 1.
  r.fft_scrape_range_start_val = int_or_keep(sp.fft_scrape_range_start_tb.text(), r.fft_scrape_range_start_val + 1) - 1;
  r.fft_scrape_range_stop_val = int_or_keep(sp.fft_scrape_range_stop_tb.text(), r.fft_scrape_range_stop_val + 1) - 1;
  const std::int64_t s = r.fft_scrape_step_val, start = r.fft_scrape_range_start_val;
  if (sp.fft_scrape_view_cb.checked()) {
    // Events outside the split have no time: their fields read 0.
    const std::int64_t e0 = static_cast<std::int64_t>(r.fft_scrape_line_start) * s - s / 2 + start;
    const std::int64_t e1 = static_cast<std::int64_t>(r.fft_scrape_line_stop) * s - s / 2 - 1 + start;
    r.scrape_hour_start = channel_at(app, CH_HOUR, e0).value_or(0);
    r.scrape_minute_start = channel_at(app, CH_MINUTE, e0).value_or(0);
    r.scrape_second_start = channel_at(app, CH_SECOND, e0).value_or(0);
    r.scrape_hour_stop = channel_at(app, CH_HOUR, e1).value_or(0);
    r.scrape_minute_stop = channel_at(app, CH_MINUTE, e1).value_or(0);
    r.scrape_second_stop = channel_at(app, CH_SECOND, e1).value_or(0);
  } else {
    r.scrape_hour_start = r.scrape_minute_start = r.scrape_second_start = 0;
    r.scrape_hour_stop = r.scrape_minute_stop = r.scrape_second_stop = 0;
  }
  if (sp.fft_scrape_vedba_graph_cb.checked() && s > 0) {
    const auto first = channel_at(app, CH_VEDBA_SMOOTH, start - s / 2);
    r.fft_scrape_vedba_min = r.fft_scrape_vedba_max = first.value_or(0) / 4096.0;
    const DataStore& st = app.store;
    for (std::int64_t line = r.fft_scrape_line_start; line < r.fft_scrape_line_stop; ++line) {
      // Only the part of the line's events inside the split is read.
      const std::int64_t from = std::max<std::int64_t>(line * s - s / 2 + start, 0);
      const std::int64_t to = std::min<std::int64_t>(line * s - s / 2 + start + s, st.target_events);
      for (std::int64_t e = from; e < to; ++e) {
        const double v = channel_at(app, CH_VEDBA, e).value_or(0) / 4096.0;
        r.fft_scrape_vedba_min = std::min(r.fft_scrape_vedba_min, v);
        r.fft_scrape_vedba_max = std::max(r.fft_scrape_vedba_max, v);
      }
    }
  }
}

// The capture buffer grows to the window's read-back, up to its 75,000,000 bytes. False when the
// window is larger than that (nothing is read back) or the memory cannot be had.
bool grow_pixels(App& app) {
  Render3dState& r = app.render;
  const auto bytes = read_back_bytes(r.opengl_3d_width_val, r.opengl_3d_height_val, ConstructorArrays::kPixelsSize);
  if (!bytes) {
    app.console.write_line("3-D capture: the window is larger than the capture buffer");
    return false;
  }
  std::vector<std::uint8_t>& px = app.constructor_arrays.pixels;
  if (px.size() >= *bytes) return true;
  try {
    px.resize(*bytes);
  } catch (const std::bad_alloc&) {
    app.dialogs.message("Memory allocation error:  pixels");
    return false;
  }
  return true;
}

// A 64-bit digest of values and byte ranges, word by word.
struct Digest {
  std::uint64_t h = 0x9e3779b97f4a7c15ULL;
  void word(std::uint64_t w) {
    h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
  }
  template <typename T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, b + i, 8);
      word(w);
    }
    std::uint64_t last = n;
    for (; i < n; ++i) last = (last << 8) | b[i];
    word(last);
  }
};

// What may reuse the kept pixels: the one rule. A frame asked for by a scene mouse event puts the
// scene's kept pixels back (and draws only the layers over them) when the scene's key below is the
// one the kept pixels were drawn with; every other frame draws the whole scene and keeps it anew.
// The key covers every source of what the scene's layers (set-up, backdrop and its fade, 2-D
// strip, instances) draw, in two ways:
//  - counted: each write hand-out of the channel store (and each time table built) and each write
//    of the colour-map bank, each change or click of any control, each cache the main loop took
//    from a control, and per instance each write hand-out of its builders' pools (readers, the
//    mouse handlers and the drawing among them, have read-only access, which counts nothing). A
//    new source written through the store, the pools, a control or a cache is counted without a
//    line here;
//  - digested: each created instance whole (its place, turn, scale, settings, as bytes: a change
//    of padding only costs a whole frame), the names and bins the mouse edits in it, the style,
//    the backdrop and its fade, the view range and both white lines, the tick's caches whole
//    (`RenderTickCaches`), the strip's state while shown, Full magnetometry's sphere selection and
//    tick marks, dead reckoning's kept rows and hairs and its views' engaged-instance and hover
//    readings.
// The menus, hover lights, panels and buttons drawn over the scene are not in it (the panels have
// their own key, `panels_key`). State the scene draws that is written past all of these (a field
// of some subsystem's state set directly) must be digested here.
struct SceneKey {
  std::uint64_t rest = 0;
  std::vector<std::uint64_t> instances;
};

// A vector's contents.
template <typename T>
void digest_vector(Digest& d, const std::vector<T>& v) {
  d.value(v.size());
  d.bytes(v.data(), v.size() * sizeof(T));
}

SceneKey scene_key(const App& app) {
  const Render3dState& r = app.render;
  const SceneFrameState& s = r.scene;
  const VisModelState& m = app.vis3d;
  Digest d;
  // Counted writers.
  const DataStore& st = app.store;
  for (const std::uint64_t v : {st.channel_writes, st.time_table_builds, app.controls.changes(),
                                app.mainloop.control_caches.updates(), m.colourmap_bank_writes})
    d.value(v);
  d.value(st.target_events);
  d.value(static_cast<const void*>(st.graph_data.data()));
  for (const int v : {r.opengl_3d_width_val, r.opengl_3d_height_val, r.perspective_far, s.which_3d_text_colour_switch,
                      s.which_3d_bkgd_enabled, app.mainloop.Left_extreme_value, app.mainloop.Right_extreme_value,
                      app.overlay.values_slider_value, app.overlay.values2_slider_value, m.myVizCreated})
    d.value(v);
  d.value(r.GLpersp);
  d.value(s.GLpersp_FOV);
  for (const float v : {s.which_3d_bkgd_intensity, s.which_3d_bkgd_col1, s.which_3d_bkgd_col2, s.which_3d_bkgd_col3,
                        s.which_3d_bkgd_grad, s.which_3d_font_size, s.show_3d_cursor_size,
                        s.which_3d_bkgd_intensity_first_val})
    d.value(v);
  d.value(s.which_3d_bkgd_enabled_first);
  d.value(s.font_coeff);
  d.value(app.calibration.view_centroids_cb_val);
  d.value(r.changing_instance);  // the instances' drawing order
  // The tick's caches, whole (plain values: a field added there is digested with them).
  d.value(static_cast<const RenderTickCaches&>(r));
  // The drawn cursor follows the mouse.
  const bool cursor = s.show_3d_cursor && s.opengl_window_enter;
  d.value(cursor);
  if (cursor) d.value(s.send_mouseX), d.value(s.send_mouseY);
  const BuildersState& b = app.builders;
  d.value(b.which_3d_show_2d_trace);
  if (b.which_3d_show_2d_trace) {
    d.value(r.strip);
    d.value(s.opengl_window_enter);
    d.value(s.send_mouseX), d.value(s.send_mouseY);
    d.value(b.enable_2d_trace_cb_val);
    d.value(b.which_3d_2d_graphs_controls_locked_val);
    digest_vector(d, b._3d_2d_amp_offs_sliders);
    d.value(b.graph_data_d2c_count);
    for (const std::vector<float>* v : {&b.graph_data_d, &b.graph_data_d2, &b.graph_data_d2c})
      d.value(static_cast<const void*>(v->data())), d.value(v->size());
  }
  d.value(static_cast<const void*>(b.pass_data.data()));
  d.value(b.pass_data.size());
  SceneKey key;
  const int n = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  bool dead_reckoning = false, full_mag = false;
  for (int k = 0; k < n; ++k) {
    const Visualisation& v = m.myViz[static_cast<std::size_t>(k)];
    Digest one;
    // Whole but for the turn kept at a drag's press (a press on the instance sets it; nothing
    // draws it).
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
    const auto* last = reinterpret_cast<const unsigned char*>(&v.rotation_matrix_last);
    const auto skip_from = static_cast<std::size_t>(last - bytes), skip_to = skip_from + sizeof v.rotation_matrix_last;
    one.bytes(bytes, skip_from);
    one.bytes(bytes + skip_to, sizeof v - skip_to);
    // What the mouse edits inside its lists and texts: the picked histogram bins, the names.
    one.bytes(v.hist_bin_selected.data(), v.hist_bin_selected.size());
    one.bytes(v.name.data(), v.name.size());
    one.bytes(v.label.data(), v.label.size());
    // What its builder made: the version its pools' writers move on.
    one.value(b.pools.version(k));
    // A dead-reckoning track held by the hand is drawn plain; its one-colour shadow takes the
    // engaged instance's colours.
    if (v.type == 11) {
      one.value(s.mouse_down_selected && m.which_3d_engaged == k + 1);
      if (v.dr_shadow && v.dr_shadow_mono) one.value(m.which_3d_engaged);
    }
    key.instances.push_back(one.h);
    dead_reckoning = dead_reckoning || v.type == 11;
    full_mag = full_mag || v.type == kFullMagType;
  }
  if (full_mag) {
    const FullMagState& f = b.full_mag;
    digest_vector(d, f.all_mag_loaded_select);
    digest_vector(d, f.all_mag_array_selected_indicator);
    digest_vector(d, f.all_mag_array_selected_indicator_col);
    d.value(f.defined_total_mag_dr_data);
    d.value(f.all_mag_sphere_data_size);
    d.value(f.loaded.all_mag_total);
    d.value(static_cast<const void*>(f.loaded.all_mag_array.data()));
  }
  if (dead_reckoning) {
    for (const auto& [item, on] : b.dr.which_3d_dr_ready) {
      d.bytes(item.data(), item.size());
      d.value(on);
    }
    d.value(b.dr.rows_written);
    d.value(b.dr.dr_correction_hairs_count);
    digest_vector(d, b.dr.dr_correction_hairs_3d);
    digest_vector(d, b.dr.dr_correction_hairs_3d_colour);
    digest_vector(d, b.dr.gps_dr_correction);
    for (const std::vector<double>& v : b.dr.dr_bearing_range_error_data) digest_vector(d, v);
  }
  key.rest = d.h;
  return key;
}

// The one instance whose change alone tells the scene `now` from the one the window shows (the
// same rest, the same instances but that one), or -1.
int instance_changing_alone(const ShownSceneKeys& shown, const SceneKey& now) {
  if (!shown.valid || shown.key != now.rest || shown.instance_keys.size() != now.instances.size()) return -1;
  int changed = -1;
  for (std::size_t k = 0; k < now.instances.size(); ++k) {
    if (shown.instance_keys[k] == now.instances[k]) continue;
    if (changed >= 0) return -1;
    changed = static_cast<int>(k);
  }
  return changed;
}

// What the scene's layers but the changing instance's `c` and the backdrop draw from: the scene's
// key but for that instance's, with what the others read of it (the common limits of linked
// instances; its colours, which a dead-reckoning track's one-colour shadow takes when it is
// engaged: then its whole key).
std::uint64_t others_key(const App& app, const SceneKey& key, int c) {
  const VisModelState& m = app.vis3d;
  Digest d;
  d.value(key.rest);
  bool reads_it = false;
  for (std::size_t k = 0; k < key.instances.size(); ++k) {
    if (static_cast<int>(k) == c) continue;
    d.value(key.instances[k]);
    const Visualisation& v = m.myViz[k];
    reads_it = reads_it || (v.type == 11 && v.dr_shadow && v.dr_shadow_mono && m.which_3d_engaged == c + 1);
  }
  if (reads_it) d.value(key.instances[static_cast<std::size_t>(c)]);
  const CommonLimits linked = common_linked_limits(std::span<const Visualisation>(m.myViz).first(key.instances.size()));
  d.value(linked.any);
  d.value(linked.limits);
  return d.h;
}

// Whether the rest of the scene is worth keeping while instance `c` alone changes: some other
// instance is shown.
bool others_worth_keeping(const App& app, int c) {
  const VisModelState& m = app.vis3d;
  const int n = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  for (int k = 0; k < n; ++k)
    if (k != c && !m.myViz[static_cast<std::size_t>(k)].hidden) return true;
  return false;
}

// A scene drawn from the keys `rest` and `instance_keys` is the one `now` draws, but for the
// instance whose rebuild is announced.
bool same_scene(std::uint64_t rest, const std::vector<std::uint64_t>& instance_keys, const SceneKey& now, int building) {
  if (rest != now.rest || instance_keys.size() != now.instances.size()) return false;
  for (std::size_t k = 0; k < now.instances.size(); ++k)
    if (instance_keys[k] != now.instances[k] && static_cast<int>(k) != building) return false;
  return true;
}
bool same_scene(const KeptScene& kept, const SceneKey& now, int building) {
  return same_scene(kept.key, kept.instance_keys, now, building);
}

// An object's bytes but for the ranges of some of its members (given by address and size), which
// count as zeros.
template <typename T>
void digest_bytes_but(Digest& d, const T& object, std::initializer_list<std::pair<const void*, std::size_t>> skip) {
  std::array<unsigned char, sizeof(T)> b;
  std::memcpy(b.data(), static_cast<const void*>(&object), sizeof(T));
  const auto* base = reinterpret_cast<const unsigned char*>(&object);
  for (const auto& [member, size] : skip)
    std::memset(b.data() + (static_cast<const unsigned char*>(member) - base), 0, size);
  d.bytes(b.data(), b.size());
}

// Whether the panels' pixels (the scene with the statistics table, the strip's controls, the
// global buttons, the help page, pies, designer, information boxes, notices, name tags and the
// building sign over it) can be kept: not while a panel that reads lists the mouse edits in many
// places is shown (the 2-D strip with its controls and values table, the statistics table, the
// pies, the colour-map designer); those frames put back the scene and draw the panels.
bool panels_can_be_kept(const App& app) {
  const SceneFrameState& s = app.render.scene;
  return !app.builders.which_3d_show_2d_trace && !s.pie_marked_events_stats && !s.show_marked_events_pie_charts &&
         !s.which_3d_enable_colourmap_designer;
}

// What the panels' layers read that a mouse event can change without asking for a whole frame,
// with the scene's key (the panels lie over the scene; the instances' names, settings and places
// give the tags, boxes and spheres): the frame's style and hover state whole (SceneFrameState but
// for the pointer's place, which only the scene's layers draw, and the on-screen keyboard's
// fields, which only its layer over the panels draws), the strip's state whole, the instance
// scene but for the menus' flags (the menu is drawn over the panels), the engaged instance, the
// name tags' places (they keep clear of the engaged menu), the colour bars' maps and what the
// global buttons' row shows. A layer under the menus that reads more than this must add it here:
// a change it misses leaves a stale picture under the menu.
std::uint64_t panels_key(const App& app, const SceneKey& scene) {
  const SceneFrameState& s = app.render.scene;
  const VisModelState& m = app.vis3d;
  const BuildersState& b = app.builders;
  Digest d;
  d.value(scene.rest);
  for (const std::uint64_t k : scene.instances) d.value(k);
  digest_bytes_but(d, s,
                   {{&s.send_mouseX, sizeof s.send_mouseX},
                    {&s.send_mouseY, sizeof s.send_mouseY},
                    {&s.which_3d_name_instance_keyboard_selected, sizeof s.which_3d_name_instance_keyboard_selected},
                    {&s.which_3d_name_instance_keyboard_key_ready, sizeof s.which_3d_name_instance_keyboard_key_ready},
                    {&s.which_3d_colourmap_designer_name_map_key_ready, sizeof s.which_3d_colourmap_designer_name_map_key_ready},
                    {&s.which_3d_colourmap_name_x, sizeof s.which_3d_colourmap_name_x},
                    {&s.which_3d_colourmap_name_y, sizeof s.which_3d_colourmap_name_y},
                    {&s.which_3d_name_instance_chars, sizeof s.which_3d_name_instance_chars},
                    {&s.which_3d_colourname_name_chars, sizeof s.which_3d_colourname_name_chars},
                    {&s.which_3d_input_string, sizeof s.which_3d_input_string}});
  d.bytes(s.which_3d_input_string.data(), s.which_3d_input_string.size());
  d.bytes(&app.render.strip, sizeof app.render.strip);
  digest_bytes_but(d, m.scene, {{&m.scene.menu, sizeof m.scene.menu}});
  d.value(m.which_3d_engaged);
  d.value(app.render.full_opengl);
  d.value(b.enable_2d_trace_cb_val);
  const int width = app.render.opengl_3d_width_val, height = app.render.opengl_3d_height_val;
  for (const ScenePt& p : drawn_name_tag_places(app, width, height)) d.value(p.x), d.value(p.y);
  const int n = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  for (int k = 0; k < n; ++k) {
    const Visualisation& v = m.myViz[static_cast<std::size_t>(k)];
    if (!shows_colour_bar(v)) continue;
    const std::span<const double> map = colour_bar_map(v, m.colourmap_bank_array, m.colourmap_bank);
    d.bytes(map.data(), map.size_bytes());
  }
  return d.h;
}

// Whether the scene's pixels can be kept at all: the instance system's scene, with neither a
// calibration screen nor the spectra's scrape view (they take the scene over) shown.
bool scene_can_be_kept(const App& app) {
  const SpectraState& sp = app.spectra;
  return app.vis3d.opengl_new_system_enable && !magnetometer_screen_open(app) && !sp.fft_scrape_view_cb.checked() &&
         !sp.show_vedba_smoothed_hist_cb.checked();
}

// A frame of a movement that another of its frames follows before any hover could put its pixels
// back: a paced animation's step or a morph's step but the last, a pass of an instance's auto
// motion (those set `movement_goes_on` while they draw it), every frame while the whole scene
// auto-spins, and each move of a drag while the button holds an instance (its release draws the
// frame after). The frame that ends the movement is not one of them.
bool another_frame_follows(const App& app) {
  const Render3dState& r = app.render;
  return r.movement_goes_on || app.legacy_3d.opengl_autospin.checked() ||
         (r.scene.mouse_down_selected && r.mouse_move != 0);
}

// What a frame does with the kept pixels, the one place that decides it: a frame asked for by a
// scene mouse event (`mouse_request`, and no whole frame owed besides) puts the scene's kept
// pixels back while `key` is the one they were drawn with (the scene's key says what that covers),
// and the panels' kept pixels too while `key_of_panels` is theirs. Every other frame draws the
// whole scene; it keeps nothing where another frame of the same movement follows it (the kept
// pixels would be replaced before a hover could use them, and reading the window back costs a
// whole frame about three quarters of its time again on the software renderer), nor where the
// kept scene and panels were drawn from these very keys (a rebuilding instance's look included:
// they hold the pixels the frame draws); else it keeps the scene anew. Nothing is kept where the
// scene cannot be (a calibration screen, the scrape view, the older scene) or keeping is switched
// off.
KeptSceneUse kept_pixels_use(const App& app, bool mouse_request, const SceneKey& key, std::uint64_t key_of_panels) {
  const Render3dState& r = app.render;
  if (!scene_can_be_kept(app)) return KeptSceneUse::None;
  if (!r.keep_pixels) return KeptSceneUse::Unkept;
  const auto window_sized = [&](const KeptScene& k) {
    return k.valid && k.width == r.opengl_3d_width_val && k.height == r.opengl_3d_height_val;
  };
  const KeptScene& kept = r.kept_scene;
  const bool panels_kept = panels_can_be_kept(app) && window_sized(r.kept_panels) && r.kept_panels.key == key_of_panels;
  if (mouse_request && !app.mainloop.opengl_state_change && r.big_loop != 0 && window_sized(kept) &&
      same_scene(kept, key, r.scene.building_sign_slot))
    return panels_kept ? KeptSceneUse::PutBackPanels : KeptSceneUse::PutBack;
  if (another_frame_follows(app)) return KeptSceneUse::Unkept;
  if (window_sized(kept) && same_scene(kept, key, -1) && (panels_kept || !panels_can_be_kept(app)))
    return KeptSceneUse::Unkept;
  return KeptSceneUse::Take;
}

// The window no longer shows what the scene's sources hold (but for an instance whose rebuild is
// announced: the release draws it). Compared with the last frame drawn, not with the kept pixels:
// a frame of a movement shows a scene it did not keep, and the tick must not draw it again.
bool kept_scene_is_stale(const App& app) {
  const Render3dState& r = app.render;
  if (!r.render3d || !r.kept_scene.valid || !r.shown_scene.valid || !scene_can_be_kept(app)) return false;
  const ShownSceneKeys& shown = r.shown_scene;
  return !same_scene(shown.key, shown.instance_keys, scene_key(app), r.scene.building_sign_slot);
}

void clamp_instance_positions(App& app) {
  Render3dState& r = app.render;
  const double half = scene_half_width(r.opengl_3d_width_val, r.opengl_3d_height_val);
  VisModelState& m = app.vis3d;
  const int n = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  for (int k = 0; k < n; ++k) m.myViz[static_cast<std::size_t>(k)].pos_x = std::clamp(m.myViz[static_cast<std::size_t>(k)].pos_x, -half, half);
}

}  // namespace

void place_instances_on_screen(App& app) {
  VisModelState& m = app.vis3d;
  const int n = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  for (int k = 0; k < n; ++k)
    place_on_screen(m.myViz[static_cast<std::size_t>(k)], app.render.opengl_3d_width_val, app.render.opengl_3d_height_val);
}

std::string split_start_label(const App& app, std::int64_t sel) {
  const DataStore& st = app.store;
  std::int64_t e = split_first_event(sel, st.initial_events_per_file);
  // The table covers the whole file; an event past it reads its last entry.
  const std::int64_t events = st.day_counter_info.events();
  e = std::clamp<std::int64_t>(e, 0, std::max<std::int64_t>(events - 1, 0));
  const TableTime t = st.day_counter_info.at(e);
  return "Start: " + std::to_string(t.day) + "/" + std::to_string(t.month) + "/" + std::to_string(t.year) + " " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

void go_no_go_3d(App& app) {
  app.trace("go_no_go_3d");
  if (app.render.render3d)
    hide_view(app);
  else
    show_view(app);
}

void switch_3d_view_off(App& app) {
  if (app.render.render3d) go_no_go_3d(app);
}

void recreate_3d_window(App& app) {
  Render3dState& r = app.render;
  if (!r.render3d) return;
  if (!create_gl_window(app)) {
    r.render3d = false;
    place_panel(app, 0, 0);
    r.go_3d.set_back_colour(kLime);
    r.go_3d.set_text(kShow3dText);
    return;
  }
  r.big_loop = 0;
  draw_owed_frame(app);
}

void resize_3d_window(App& app) {
  Render3dState& r = app.render;
  if (!r.render3d || r.OpenGL == nullptr) return;
  app.trace("resize_3d_window");
  int w = 0, h = 0;
  r.OpenGL->main_window_size(w, h);
  if (w < kMainWindowWidth || h < 270) {
    w = kMainWindowWidth;
    h = kLoadGlHeight;
    r.OpenGL->resize_main_window(w, h);
  }
  r.main_window_width = w;
  r.main_window_height = h;
  r.opengl_3d_width.set_text(std::to_string(w - kSideMargin));
  r.opengl_3d_height.set_text(std::to_string(h - (r.full_opengl ? kFullControlStripHeight : kControlStripHeight)));
  r.opengl_3d_width_val = gl_side(r.opengl_3d_width.text(), kLoadGlWidth);
  r.opengl_3d_height_val = gl_side(r.opengl_3d_height.text(), kLoadGlHeight);
  set_markers(r);
  place_panel(app, r.opengl_3d_width_val, r.opengl_3d_height_val);
  recreate_3d_window(app);
  resize_capture_image(app);
  if (r.render3d) {
    r.timer_enabled = true;
    r.OpenGL->set_timer(true, r.timer_interval_ms);
  }
}

bool check_3d_window_size(App& app) {
  Render3dState& r = app.render;
  if (!r.render3d || r.OpenGL == nullptr) return false;
  int w = 0, h = 0;
  r.OpenGL->main_window_size(w, h);
  if (w <= 0 || h <= 0) return false;  // the size is not known
  if (w == r.main_window_width && h == r.main_window_height) return false;
  resize_3d_window(app);
  app.mainloop.opengl_state_change = true;
  return true;
}

render_frame_inputs::render_frame_inputs(const App& a, const std::vector<std::vector<float>>& mesh_v,
                                         const std::vector<std::vector<std::uint32_t>>& mesh_i,
                                         const std::vector<float>& ico_v, const std::vector<std::uint32_t>& ico_i)
    : app(a),
      mesh_vertices(mesh_v),
      meshVertIndices(mesh_i),
      icosohedron_verts(ico_v),
      icosohedron_inds(ico_i),
      ab_quat_store(a.vis3d.scene.arcball.ab_quat_store) {}

bool call_opengl_create(App& app) {
  Render3dState& r = app.render;
  clamp_instance_positions(app);
  place_instances_on_screen(app);
  const bool autospin = app.legacy_3d.opengl_autospin.checked();
  const bool overlay_change = r.overlay_change;
  r.overlay_change = false;
  if (!r.render3d || r.OpenGL == nullptr ||
      !(app.mainloop.opengl_state_change || overlay_change || r.mouse_move != 0 || r.big_loop == 0 || autospin))
    return false;
  // The capture button's light: a click on it saves the capture as a file too.
  r.scene.which_3d_enable_screen_capture = r.capture_opengl_immediate_cb.checked();
  // The scene's kept pixels serve a mouse event's frame when nothing under the overlay changed,
  // and while a menu row's press has announced its instance's rebuild (the "Building ..." box):
  // the instance keeps its look until the release rebuilds it and draws the whole frame. The
  // panels' kept pixels serve it when nothing under the menus changed either.
  KeptScene& kept = r.kept_scene;
  KeptScene& panels = r.kept_panels;
  const bool keep = scene_can_be_kept(app);
  const bool keep_panels = keep && panels_can_be_kept(app);
  SceneKey key = keep ? scene_key(app) : SceneKey{};
  // An instance that changes alone is drawn after the rest of the scene from this frame on (the
  // frame draws the whole scene: an instance whose rebuild is announced keeps its look until the
  // release, and is not one), with keeping on or off alike.
  const int alone = keep ? instance_changing_alone(r.shown_scene, key) : -1;
  if (alone >= 0 && alone != r.changing_instance && alone != r.scene.building_sign_slot) {
    r.changing_instance = alone;
    key = scene_key(app);
  }
  const std::uint64_t key_of_panels = keep_panels ? panels_key(app, key) : 0;
  const KeptSceneUse use = kept_pixels_use(app, overlay_change && !autospin, key, key_of_panels);
  const bool put_back = use == KeptSceneUse::PutBack || use == KeptSceneUse::PutBackPanels;
  const bool put_back_panels = use == KeptSceneUse::PutBackPanels;
  // While one instance changes, the rest of the scene's pixels and depth: taken when it starts
  // changing alone, put back while nothing but it has changed since.
  KeptScene& others = r.kept_others;
  const int changing = changing_instance_slot(app);
  KeptOthersUse others_use = KeptOthersUse::None;
  std::uint64_t key_of_others = 0;
  if (r.keep_pixels && r.kept_pixels_by_blit && (use == KeptSceneUse::Take || use == KeptSceneUse::Unkept) &&
      changing >= 0 && others_worth_keeping(app, changing)) {
    key_of_others = others_key(app, key, changing);
    if (others.valid && others.key == key_of_others)
      others_use = KeptOthersUse::PutBack;
    else if (alone == changing)
      others_use = KeptOthersUse::Take;
  }
  // A frame that keeps nothing leaves what is kept as it is (the keys still say what it shows).
  const bool retake = use != KeptSceneUse::Unkept;
  if (use == KeptSceneUse::None) kept.valid = false;
  if (!put_back_panels && retake) panels.valid = false;  // taken again by the frame, or dropped
  render_frame_inputs in(app, r.mesh_vertices, r.meshVertIndices, r.icosohedron_verts, r.icosohedron_inds);
  in.opengl_3d_width_val = r.opengl_3d_width_val;
  in.opengl_3d_height_val = r.opengl_3d_height_val;
  in.read_pixels = r.read_pixels;
  in.GLpersp = r.GLpersp;
  in.perspective_far = r.perspective_far;
  in.orientation_orv_visual_matrices = orientation_orv_visual_matrices;
  in.marked_events_val = platform::parse_int(app.bookmarks.expression_build_marked_events_category_value_tb.text()).value_or(1);
  const auto freq = platform::parse_double(app.io.freq_det_val.text());
  in.freq_det_val_value = freq && std::isfinite(*freq) && std::abs(*freq) < 2e9 ? static_cast<int>(*freq) : 0;
  in.split_val = app.mainloop.split_loaded_tb_value;
  in.timedatestring = split_start_label(app, r.which_3d_2d_graphs_split_navigate_split_hit_val_sel);
  in.hour_start = r.scrape_hour_start;
  in.hour_stop = r.scrape_hour_stop;
  in.minute_start = r.scrape_minute_start;
  in.minute_stop = r.scrape_minute_stop;
  in.second_start = r.scrape_second_start;
  in.second_stop = r.scrape_second_stop;
  if (r.pools.pass_data) in.pass_data = r.pools.pass_data(app);
  // Colour-map names of the engaged instance.
  const VisModelState& m = app.vis3d;
  in.colourmap_name_string_dyn = m.opengl_colourmap_maps_tb.text();
  const int engaged = m.which_3d_engaged;
  if (m.opengl_new_system_enable && engaged >= 1 && engaged <= static_cast<int>(m.myViz.size())) {
    const Visualisation& v = m.myViz[static_cast<std::size_t>(engaged - 1)];
    auto item = [](const platform::ComboBox& c, int i) {
      return i >= 0 && i < static_cast<int>(c.items().size()) ? c.items()[static_cast<std::size_t>(i)] : std::string();
    };
    in.colourmap_name_string = item(m.opengl_1d2d_dotplot_colourmap, v.colourmap_index);
    in.colourmap_name_string_dubai = item(m.opengl_dubai_colourmap, v.colourmap_index);
    in.colourmap_name_string_elev = item(m.opengl_dubai_colourmap, v.elevation_colourmap_index);
  }

  RenderOutputs out;
  ConstructorArrays& ca = app.constructor_arrays;
  out.alpha_numeric_draw_list = ca.alpha_numeric_draw_list;
  out.alpha_numeric_draw_list_strips = ca.alpha_numeric_draw_list_strips;
  out.strip_counter = &ca.strip_counter;
  out.main_array_pointer = ca.main_array_pointer;
  if (r.read_pixels && grow_pixels(app)) out.pixels = ca.pixels;
  out.opengl_captured = r.opengl_captured;
  out.elev_r = &r.elev_r;
  out.elev_g = &r.elev_g;
  out.elev_b = &r.elev_b;

  const auto started = std::chrono::steady_clock::now();
  if (!put_back && retake) kept.valid = false;
  const bool drawn = r.OpenGL->draw_frame([&] {
    Render_new_viz(r.render_layers, in, out, use, kept, keep_panels ? &panels : nullptr, r.kept_pixels_by_blit,
                   others_use, &others);
  });
  if (!drawn) return false;
  if (others_use == KeptOthersUse::Take && others.valid) others.key = key_of_others;
  if (others_use == KeptOthersUse::PutBack && others.valid) ++r.others_frames_drawn;
  if (!put_back && retake && kept.valid) {
    kept.key = key.rest;
    kept.instance_keys = key.instances;
  }
  if (use == KeptSceneUse::Take && kept.valid) ++r.scene_read_backs;
  // What the window shows now: the kept pixels where they went back, else the scene drawn.
  ShownSceneKeys& shown = r.shown_scene;
  shown.valid = keep;
  shown.key = put_back ? kept.key : key.rest;
  shown.instance_keys = put_back ? kept.instance_keys : key.instances;
  if (!put_back_panels && retake && panels.valid) panels.key = key_of_panels;
  if (put_back) ++r.overlay_frames_drawn;
  if (put_back_panels) ++r.panels_frames_drawn;
  r.last_frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  r.opengl_captured = out.opengl_captured;
  if (out.read_back_width > 0) {
    r.captured_width = out.read_back_width;
    r.captured_height = out.read_back_height;
  }
  ++r.frames_drawn;
  ++r.update_counter;
  r.mouse_move = 0;
  app.mainloop.opengl_state_change = false;
  r.opengl_autorotate_max_frames_val = int_or_keep(r.opengl_autorotate_max_frames.text(), r.opengl_autorotate_max_frames_val);
  if (r.update_counter >= r.opengl_autorotate_max_frames_val) {
    app.legacy_3d.opengl_autospin.set_checked(false);
    r.update_counter = 0;
  }
  if (!app.legacy_3d.opengl_autospin.checked()) r.update_counter = 0;
  return true;
}

void call_3d_render_routine(App& app) {
  Render3dState& r = app.render;
  if (r.in_tick) return;  // a tick inside a tick's event processing waits for the next one
  r.in_tick = true;
  r.urchin1_start_val = int_or_keep(r.urchin1_start.text(), r.urchin1_start_val);
  r.urchin2_start_val = int_or_keep(r.urchin2_start.text(), r.urchin2_start_val);
  r.urchin1_stop_val = int_or_keep(r.urchin1_stop.text(), r.urchin1_stop_val);
  r.urchin2_stop_val = int_or_keep(r.urchin2_stop.text(), r.urchin2_stop_val);
  if (r.OpenGL) r.OpenGL->process_events();
  r.opengl_autospin_xrot_val = autospin_rate(r.opengl_autospin_x_tb.text());
  r.opengl_autospin_yrot_val = autospin_rate(r.opengl_autospin_y_tb.text());
  r.opengl_autospin_zrot_val = autospin_rate(r.opengl_autospin_z_tb.text());
  spin_instances(app);
  const int interval = polling_interval_ms(r.opengl_polling_interval.text());
  if (interval != r.timer_interval_ms) {
    r.timer_interval_ms = interval;
    if (r.OpenGL) r.OpenGL->set_timer(r.timer_enabled, interval);
  }
  if (r.render3d && (!app.serial.realtime_wireless || app.serial.realtime_2d_update_counter > 4))
    older_scene_sliders(app);
  r.opengl_start_val = app.mainloop.Left_extreme_value;
  r.opengl_stop_val = app.mainloop.Right_extreme_value;
  if (r.opengl_display_by_fft_loops.checked()) {
    r.opengl_start_val = int_or_keep(r.opengl_start.text(), r.opengl_start_val);
    r.opengl_stop_val = int_or_keep(r.opengl_stop.text(), r.opengl_stop_val);
  }
  r.opengl_2dhist_opacity_val = histogram_opacity(r.opengl_2dhist_opacity.text());
  sweep_labels(app);
  // A source of the scene changed since its pixels were kept with no frame asked for (a box polled
  // above, a white line moved by a peer, a write of the store or the colour-map bank): the whole
  // frame shows it now rather than at the next mouse event.
  if (kept_scene_is_stale(app)) app.mainloop.opengl_state_change = true;
  call_opengl_create(app);
  r.big_loop = r.read_pixels ? 0 : 1;
  r.read_pixels = false;
  app.mainloop.values_slider_movement_only = true;
  r.in_tick = false;
}

// ---- capture ----

namespace {

// The captured image in its window; a window made now is placed wholly on the screen (beside or
// below the main window), one the user has placed stays where it is.
void show_capture(ImageWindows& w, const cv::Mat& image) {
  const bool fresh = !w.exists(kCaptureWindowName);
  w.show(kCaptureWindowName, image);
  if (fresh) w.move(kCaptureWindowName, 0, 0);
  w.wait_key(1);
}

void capture_3d(App& app, bool invert) {
  Render3dState& r = app.render;
  r.read_pixels = true;
  r.read_pixels_check = true;
  app.mainloop.opengl_state_change = true;
  r.opengl_captured = false;
  r.captured_width = r.captured_height = 0;
  call_opengl_create(app);
  r.read_pixels_check = false;
  r.read_pixels = false;
  if (!r.opengl_captured || r.captured_width <= 0) {
    // No context, or a window larger than the capture buffer: nothing was read.
    app.console.write_line("3-D capture: no frame was read back");
    return;
  }
  if (!r.ptr22) r.ptr22 = std::make_shared<cv::Mat>();
  // The capture image takes the size of the read-back.
  r.ptr22->create(r.captured_height, r.captured_width, CV_8UC3);
  const std::size_t bytes = static_cast<std::size_t>(r.captured_width) * r.captured_height * 3;
  flip_rgb_to_bgr_top_down(std::span<const std::uint8_t>(app.constructor_arrays.pixels.data(), bytes), r.captured_width,
                           r.captured_height, std::span<std::uint8_t>(r.ptr22->data, bytes));
  if (invert || r.capture_opengl_invert_immediate_cb.checked())
    invert_except_primaries(std::span<std::uint8_t>(r.ptr22->data, bytes));
  if (!app.io.quillan)
    if (ImageWindows* w = r.image_windows) show_capture(*w, *r.ptr22);
  if (r.capture_opengl_immediate_cb.checked()) export_colour_opengl_image(app);
}

}  // namespace

void capture_3d_actual_function(App& app) {
  app.trace("capture_3d_actual_function");
  capture_3d(app, false);
}

void capture_3d_from_scene(App& app) {
  app.trace("capture_3d_actual_function");
  capture_3d(app, app.render.scene.which_3d_colour_save_invert);
}

void capture_opengl_image_invert_Click(App& app) {
  app.trace("capture_opengl_image_invert_Click");
  Render3dState& r = app.render;
  if (!r.ptr22 || r.ptr22->empty()) return;
  const std::span<std::uint8_t> px(r.ptr22->data, r.ptr22->total() * r.ptr22->elemSize());
  invert_except_primaries(px);
  if (!app.io.quillan)
    if (ImageWindows* w = r.image_windows) show_capture(*w, *r.ptr22);
  if (app.op_trace.debug_capture_fn.checked()) app.trace("max pixel: " + std::to_string(max_channel_value(px)));
}

bool export_colour_opengl_image(App& app) {
  app.trace("export_colour_opengl_image");
  Render3dState& r = app.render;
  if (!r.ptr22 || r.ptr22->empty()) {
    app.console.write_line("No 3-D capture to save");
    return false;
  }
  std::vector<unsigned char> bytes;
  std::string why;
  try {
    if (!cv::imencode(kScreenshot3dExtension, *r.ptr22, bytes)) bytes.clear();
  } catch (const cv::Exception& e) {
    why = e.what();
    bytes.clear();
  }
  const OutputRequest request{kScreenshot3dTag, kScreenshot3dExtension};
  const std::filesystem::path path = output_path(app, request);
  const OutputOutcome outcome = write_output(app, request, [&bytes](OutputFile& out) {
    if (bytes.empty()) return false;
    out.write(bytes.data(), bytes.size());
    return out.ok();
  });
  if (outcome != OutputOutcome::Created) {
    if (!why.empty()) app.console.write_line("3-D screenshot not encoded: " + why);
    return false;
  }
  if (r.confirms.checked()) app.dialogs.message(kScreenshotSaved + path.string());
  return true;
}

// ---- fixed models ----

void copy_orv_drawing_data_into_array(App& app) {
  Render3dState& r = app.render;
  MouseGlyphTables t = mouse_glyph_tables();
  r.opengl_new_3d_mouse_and_buttons_array = std::move(t.outline);
  r.opengl_new_3d_mouse_and_buttons_array_left = std::move(t.left);
  r.opengl_new_3d_mouse_and_buttons_array_middle = std::move(t.middle);
  r.opengl_new_3d_mouse_and_buttons_array_right = std::move(t.right);
}

std::filesystem::path find_mesh_file(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = exe.parent_path() / "meshes" / name;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
  }
  return std::filesystem::current_path(ec) / name;
}

void load_animal_mesh(App& app) {
  app.trace("load_animal_mesh");
  Render3dState& r = app.render;
  r.mesh_vertices.clear();
  r.meshVertIndices.clear();
  for (const char* name : kAnimalMeshFiles) {
    ObjFileResult f = read_obj_file(find_mesh_file(name));
    if (!f.error.empty())
      app.console.write_line(std::string("Animal mesh ") + name + ": " + f.error + "; drawn empty");
    else if (f.mesh.dropped_faces > 0 || f.mesh.bad_lines > 0 || f.mesh.truncated)
      app.console.write_line(std::string("Animal mesh ") + name + ": " + std::to_string(f.mesh.dropped_faces) +
                             " faces dropped, " + std::to_string(f.mesh.bad_lines) + " lines not read" +
                             (f.mesh.truncated ? ", stopped at the size limit" : ""));
    r.mesh_vertices.push_back(std::move(f.mesh.vertices));
    r.meshVertIndices.push_back(std::move(f.mesh.indices));
  }
}

void subdivide_icosahedron(App& app) {
  Render3dState& r = app.render;
  subdivided_icosahedron(r.icosohedron_verts, r.icosohedron_inds, r.icosohedron_verts_temp, r.icosohedron_inds_temp);
}

// ---- installation ----

namespace {

// A frame asked for outside the view's own handlers (a build that finished on a page control or
// after a load): the main loop stays awake for one pass, which draws it. A view that cannot draw
// drops the request rather than keep the loop awake.
bool frame_requested(const App& a) {
  return a.mainloop.opengl_state_change && a.render.render3d && a.render.OpenGL != nullptr;
}

void install_requested_frame_step(App& app) {
  MainLoopState& ml = app.mainloop;
  if (find_step(ml.per_pass_checks, "draw_requested_3d_frame")) return;
  ml.per_pass_checks.push_back({"draw_requested_3d_frame", [](App& a) {
                                  if (frame_requested(a) && !call_opengl_create(a)) a.mainloop.opengl_state_change = false;
                                }, {}});
  ml.keep_awake.push_back(frame_requested);
}

}  // namespace

void install_render_frame(App& app, ImageWindows* windows) {
  Render3dState& r = app.render;
  r.image_windows = windows;
  if (r.installed) return;
  r.installed = true;
  copy_orv_drawing_data_into_array(app);
  icosahedron(r.icosohedron_verts, r.icosohedron_inds);
  install_scene_frame(app);  // the glyph table and the set-up layers
  for (RenderLayer& layer : r.render_layers) {
    if (layer.name == "frame_set_up" && !layer.draw) layer.draw = frame_set_up_basic;
    if (layer.name == "read_back" && !layer.draw) layer.draw = read_back_layer;
  }
  MainLoopState& ml = app.mainloop;
  plug_step(ml.analysis_setup, "load_animal_mesh", load_animal_mesh);
  plug_step(ml.analysis_setup, "subdivide_icosahedron", subdivide_icosahedron);
  plug_step(ml.post_load_pipeline, "resize_3d_window", resize_3d_window);
  // Every pass: a main window resized by the user re-creates the GL window to fit it.
  if (!find_step(ml.per_pass_checks, "check_3d_window_size"))
    ml.per_pass_checks.push_back({"check_3d_window_size", [](App& a) { check_3d_window_size(a); }, {}});
  install_requested_frame_step(app);
  // Leaving the program hides the view first.
  ml.on_leave.push_back([](App& a) { switch_3d_view_off(a); });
  // A message box shown from a press in the scene takes the button's release: the scene lets go
  // of the drag it started, or the next press and move would turn the sphere from the old point.
  chain(app.calibration.ellipsoid.hooks.release_left_button, [a = &app] {
    a->render.scene.mouse_down_selected = false;
    a->render.scene.which_3d_vis_selected_out_of_sphere = false;
  });
  // The redraw renders the scene too while the slide or 2-D/3-D sync is on.
  plug_step(ml.redraw_sequence, "call_3d_render_routine", [](App& a) {
    if (a.render.sync_2d_3d_cb.checked() || a.legacy_3d.slide_skyscraper) call_3d_render_routine(a);
  });
  ml.control_caches.add_checked(r.enable_perspective_cb, r.enable_perspective_cb_val, [&app] {
    Render3dState& s = app.render;
    s.GLpersp = !s.GLpersp;
    recreate_3d_window(app);
    app.mainloop.opengl_state_change = true;
    call_opengl_create(app);
  });
  // The strip's position box: the view's share of the split and of the recording, the split's
  // number and where the view lies in the whole recording.
  ml.control_caches.add_checked(r.display_percentage_visuals_cb, r.strip.display_percentage_visuals_cb_val, [&app] {
    app.mainloop.opengl_state_change = true;
    call_opengl_create(app);
  });
  const auto redraw = [&app] {
    app.mainloop.opengl_state_change = true;
    call_opengl_create(app);
  };
  ml.control_caches.add_value(r.ellipsoid_correction_sep, r.scene.ellipsoid_correction_sep_val, redraw);
  ml.control_caches.add_value(r.ellipsoid_correction_horiz, r.scene.ellipsoid_correction_horiz_val, redraw);
  ml.control_caches.add_value(r.ellipsoid_correction_vert, r.scene.ellipsoid_correction_vert_val, redraw);
  ml.control_caches.add_checked(r.opengl_vectors_colour_invert_cb, r.scene.opengl_vectors_colour_invert_cb_val, redraw);
  ml.control_caches.add_value(r.opengl_sphere_thickness, r.scene.opengl_sphere_thickness_val, redraw);
  ml.control_caches.add_value(r.opengl_sphere_points, r.scene.sphere_num_points, redraw);
  r.go_3d.clicked.connect([&app] { go_no_go_3d(app); });
  r.capture_opengl_image2.clicked.connect([&app] { capture_3d_actual_function(app); });
  r.export_captured_opengl2.clicked.connect([&app] { export_colour_opengl_image(app); });
  r.capture_opengl_image_invert.clicked.connect([&app] { capture_opengl_image_invert_Click(app); });
}

}  // namespace trevant
