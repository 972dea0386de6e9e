#include "scene_input/scene_calibration_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid.h"
#include "calibration/ellipsoid_state.h"
#include "calibration/mag_offsets.h"
#include "calibration/orientation.h"
#include "calibration/rotation_corrections.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "render/frame/calibration_screens.h"
#include "render/frame/calibration_screens_gl.h"
#include "app/render_state.h"
#include "render/frame/strip_geometry.h"
#include "scene_input/scene_input.h"
#include "app/display_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/full_mag_ops.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr double kSquareHalf = 0.4;          // the central square of the ellipsoid screen
constexpr int kMaxAngle = 179;
constexpr double kZoomStep = 1.1, kZoomMin = 0.05, kZoomMax = 50;
constexpr int kColourStep = 10;              // the colouring's amplification per notch
// Fewer points than this cover too little of a sphere to place its centre by eye.
constexpr std::int64_t kFullMagLeastPoints = 100;
constexpr double kSynthScaleStep = 0.02, kSynthScaleMin = 0.02, kSynthScaleMax = 10;
constexpr float kIntensityStep = 0.05f;
constexpr int kDeviceOrientations = 24;
constexpr int kRotationCorrectionType = 12, kDeviceOrientationType = 13, kRoseType = 7;

int width_of(const App& app) { return app.render.opengl_3d_width_val; }
int height_of(const App& app) { return app.render.opengl_3d_height_val; }

// The view button (0 top, 1 bottom) under `p`, or -1.
int view_button_at(const App& app, CalibrationScreen screen, ScenePt p) {
  const double yt0 = strip_frame(width_of(app), height_of(app)).yt0;
  for (int i = 0; i < calibration_view_buttons(screen); ++i)
    if (calibration_view_button(yt0, i, false).contains(p.x, p.y)) return i;
  return -1;
}

// The view's arc-ball point: the sphere of one scene unit round the middle of the window.
vec view_point(const App& app, const SceneMouse& m) {
  return sphere_point(m.x - width_of(app) / 2, height_of(app) / 2 - m.y, height_of(app) / 3.0);
}

bool in_square(ScenePt p) { return std::abs(p.x) <= kSquareHalf && std::abs(p.y) <= kSquareHalf; }

constexpr const char* kAcceptSyntheticSphere = "Accept the synthetic sphere";

// The synthetic sphere is drawn round minus its centre: the data's centre there moves the offsets.
void accept_synthetic_sphere(App& app) {
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  const AnalysisState& a = app.analysis;
  const double offsets[3] = {a.magxoff - w.which_3d_mag_synth_x * 4096.0, a.magyoff - w.which_3d_mag_synth_y * 4096.0,
                             a.magzoff - w.which_3d_mag_synth_z * 4096.0};
  platform::TextBox* boxes[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
  for (int k = 0; k < 3; ++k) boxes[k]->set_text(std::to_string(std::lround(offsets[k])));
  // Offsets that would spread the field are asked about; refused, the sphere stays to be moved.
  if (!set_typed_mag_offsets(app, kAcceptSyntheticSphere)) return;
  opengl_mag_find_r_button_actual(app);  // with the sphere still set, the offsets just typed stay
  w.which_3d_mag_synth = false;
  w.which_3d_mag_synth_x = w.which_3d_mag_synth_y = w.which_3d_mag_synth_z = 0;
}

// The loaded Full magnetometry instance whose spheres the several-selections screen works
// through: the engaged one, else the first; -1 for none.
int full_mag_slot(const App& app) {
  const VisModelState& vm = app.vis3d;
  const auto loaded = [&vm](int k) {
    return k >= 0 && k < vm.myVizCreated && k < static_cast<int>(vm.myViz.size()) &&
           vm.myViz[static_cast<std::size_t>(k)].type == kFullMagType && vm.myViz[static_cast<std::size_t>(k)].all_mag_loaded;
  };
  if (loaded(vm.which_3d_engaged - 1)) return vm.which_3d_engaged - 1;
  for (int k = 0; k < vm.myVizCreated; ++k)
    if (loaded(k)) return k;
  return -1;
}

// The synthetic sphere's centre: the current selection's entry of the offset lists on the
// several-selections screen, the single sphere's otherwise.
std::array<double, 3> synth_centre(const App& app, CalibrationScreen screen) {
  const CalibrationState& c = app.calibration;
  const EllipsoidWork& w = c.ellipsoid;
  if (screen != CalibrationScreen::MultiSynth) return {w.which_3d_mag_synth_x, w.which_3d_mag_synth_y, w.which_3d_mag_synth_z};
  const auto k = static_cast<std::size_t>(w.all_mag_final_selected);
  const auto at = [k](const std::vector<float>& list) { return k < list.size() ? static_cast<double>(list[k]) : 0.0; };
  return {at(c.all_mag_loaded_select_short_list_which_3d_mag_synth_x),
          at(c.all_mag_loaded_select_short_list_which_3d_mag_synth_y),
          at(c.all_mag_loaded_select_short_list_which_3d_mag_synth_z)};
}

std::string centre_text(const std::array<double, 3>& c) {
  return platform::format_general(c[0], 4) + ", " + platform::format_general(c[1], 4) + ", " +
         platform::format_general(c[2], 4);
}

// Moves the synthetic sphere to centre `to` and makes it anew there.
void set_synth_centre(App& app, CalibrationScreen screen, const std::array<double, 3>& to) {
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  if (screen != CalibrationScreen::MultiSynth) {
    w.which_3d_mag_synth_x = to[0];
    w.which_3d_mag_synth_y = to[1];
    w.which_3d_mag_synth_z = to[2];
    which_3d_mag_synth_go(app);
    return;
  }
  const auto k = static_cast<std::size_t>(w.all_mag_final_selected);
  std::vector<float>* lists[3] = {&c.all_mag_loaded_select_short_list_which_3d_mag_synth_x,
                                  &c.all_mag_loaded_select_short_list_which_3d_mag_synth_y,
                                  &c.all_mag_loaded_select_short_list_which_3d_mag_synth_z};
  for (int a = 0; a < 3; ++a)
    if (k < lists[a]->size()) (*lists[a])[k] = static_cast<float>(to[static_cast<std::size_t>(a)]);
  w.mag_sphere_synth = synthetic_sphere(w.which_3d_mag_synth_scale, synth_centre(app, screen));
}

// Shift over a side box puts the crossing of its lines, and so the sphere, under the mouse.
bool move_synth_sphere(App& app, CalibrationScreen screen, const SceneMouse& m, ScenePt p) {
  if (!m.shift || (screen != CalibrationScreen::Synth && screen != CalibrationScreen::MultiSynth)) return false;
  const std::optional<std::array<double, 3>> to =
      side_box_centre(drawn_side_boxes(app, width_of(app), height_of(app)), p, synth_centre(app, screen));
  if (!to) return false;
  set_synth_centre(app, screen, *to);
  return true;
}

// Selection k (held to the list) of the several-selections screen: its sphere's points and the
// synthetic sphere at its own centre.
void select_sphere(App& app, int k) {
  EllipsoidWork& w = app.calibration.ellipsoid;
  const int n = static_cast<int>(w.all_mag_loaded_select_short_list.size());
  if (n == 0) return;
  w.all_mag_final_selected = std::clamp(k, 0, n - 1);
  if (const int v = full_mag_slot(app); v >= 0) transfer_all_mag_to_single(app, full_mag_spheres(app, v));
  w.mag_sphere_synth = synthetic_sphere(w.which_3d_mag_synth_scale, synth_centre(app, CalibrationScreen::MultiSynth));
}

// The accept button of the several-selections screen: the next selection, and after the last the
// offsets are complete (each at its sphere's middle event) and apply to every split loaded.
void accept_selection(App& app) {
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  const auto& list = w.all_mag_loaded_select_short_list;
  const int n = static_cast<int>(list.size());
  // A sphere of few points gives no centre worth the name: said before the next sphere. One whose
  // synthetic sphere was never moved is not accepted: its offset would be 0, 0, 0, a value nobody
  // gave; the screen stays on it.
  if (const int at = w.all_mag_final_selected; at >= 0 && at < n) {
    const std::array<double, 3> centre = synth_centre(app, CalibrationScreen::MultiSynth);
    const std::string which = "Full magnetometry sphere " + std::to_string(at + 1) + " of " + std::to_string(n);
    if (w.all_mag_array_single_size < kFullMagLeastPoints) {
      app.dialogs.message(which + " holds only " + std::to_string(w.all_mag_array_single_size) +
                          " points: too little data to place its centre; its offset is kept as set (" +
                          centre_text(centre) + ")");
    } else if (centre == std::array<double, 3>{0, 0, 0}) {
      app.dialogs.message(which + ": the synthetic sphere was not moved, so nothing was accepted. Move the sphere "
                          "onto the points (Shift + mouse move in the side boxes) and accept again, or cancel");
      return;
    }
  }
  if (w.all_mag_final_selected + 1 < n) {
    select_sphere(app, w.all_mag_final_selected + 1);
    return;
  }
  w.which_3d_multi_mag_synth = false;
  const int k = full_mag_slot(app);
  if (n == 0 || k < 0) return;
  const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  const std::int64_t per_sphere = app.builders.full_mag.all_mag_sphere_data_size;
  c.all_mag_loaded_select_short_list_by_event.clear();
  for (const std::int32_t sphere : list)
    c.all_mag_loaded_select_short_list_by_event.push_back(
        full_mag_sphere_centre_event(sphere, per_sphere, v.all_mag_total, v.all_mag_keep_every));
  c.all_mag_offsets_complete = true;
  app.console.write_line("Full magnetometry offsets set for " + std::to_string(n) + (n == 1 ? " sphere" : " spheres") +
                         "; they apply to each split as it is loaded");
  std::string report = "Full magnetometry offsets set for " + std::to_string(n) + (n == 1 ? " sphere" : " spheres") + " (gauss):";
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    report += "\nSphere " + std::to_string(i + 1) + " at event " +
              std::to_string(c.all_mag_loaded_select_short_list_by_event[u]) + ": " +
              centre_text({c.all_mag_loaded_select_short_list_which_3d_mag_synth_x[u],
                           c.all_mag_loaded_select_short_list_which_3d_mag_synth_y[u],
                           c.all_mag_loaded_select_short_list_which_3d_mag_synth_z[u]});
  }
  report += "\nThey apply to each split as it is loaded, unless they would make its magnetometer less spherical.";
  app.dialogs.message(report);
}

// The bookmark under p on the strip's bookmark bands: the first of the store that overlaps the
// loaded split and holds the event there; -1 for none.
int strip_bookmark_at(const App& app, ScenePt p) {
  const DataStore& st = app.store;
  if (!app.builders.which_3d_show_2d_trace || app.display.bookmarks_hide_cb_val || !st.split_ready()) return -1;
  const std::int64_t left = app.mainloop.Left_extreme_value, right = app.mainloop.Right_extreme_value;
  const Strip2dState& s = app.render.strip;
  const StripFrame frame = strip_frame(width_of(app), height_of(app));
  const double x0 = strip_x0(frame.a, s._3d_2d_trace_width, s._3d_2d_trace_left);
  const double scale = strip_scale(frame.a, s._3d_2d_trace_width);
  if (!(scale > 0)) return -1;
  const double u = (p.x - x0) / scale;
  for (const BandRun& r : bookmark_band_runs(st.channel(CH_BOOKMARK_NUMBER), left, right)) {
    if (!bookmark_band_rect(frame, s, r, left, right).contains(p.x, p.y)) continue;
    // The event under u (strip_u inverted), within the run.
    const double f = right > left ? (u / 4 + 0.5) * static_cast<double>(right - left) : 0.0;
    const std::int64_t i = std::clamp<std::int64_t>(left + std::llround(f), r.i0, r.i1);
    const SplitWindow win = split_window(app, loaded_split(app));
    const std::int64_t g = win.first + i;
    const std::vector<Bookmark>& items = app.bookmarks.store.items;
    for (std::size_t k = 0; k < items.size(); ++k) {
      const Bookmark& bm = items[k];
      if (bm.start < win.end && bm.stop >= win.first && bm.start <= g && g <= bm.stop) return static_cast<int>(k);
    }
    return -1;
  }
  return -1;
}

void press_view_button(App& app, CalibrationScreen screen, int button) {
  EllipsoidWork& w = app.calibration.ellipsoid;
  switch (screen) {
    case CalibrationScreen::Bookmarks: opengl_mag_find_r_button_actual(app); break;
    case CalibrationScreen::Ellipsoid:
      if (button == 0) {
        opengl_mag_rotate_ellipse_button_actual(app);
        app.render.scene.which_3d_mag_corr_bm_selection = false;
      } else {
        which_3d_mag_synth_go(app);
      }
      break;
    case CalibrationScreen::Synth: accept_synthetic_sphere(app); break;
    case CalibrationScreen::MultiSynth:
      if (button == 0) accept_selection(app);
      else w.which_3d_multi_mag_synth = false;  // cancel
      break;
    case CalibrationScreen::None: break;
  }
}

Visualisation* slot(App& app, int k) {
  VisModelState& vm = app.vis3d;
  if (k < 0 || k >= vm.myVizCreated || k >= static_cast<int>(vm.myViz.size())) return nullptr;
  return &vm.myViz[static_cast<std::size_t>(k)];
}

}  // namespace

std::int32_t full_mag_sphere_centre_event(std::int64_t sphere, std::int64_t per_sphere, std::int64_t samples,
                                          int keep_every) {
  if (sphere < 0 || per_sphere <= 0 || samples <= 0) return 0;
  const std::int64_t first = std::min(sphere * per_sphere, samples - 1);
  const std::int64_t count = std::min(per_sphere, samples - first);
  const std::int64_t event = (first + count / 2) * std::max(keep_every, 1);
  return static_cast<std::int32_t>(std::min<std::int64_t>(event, INT32_MAX));
}

void leave_synthetic_sphere(App& app) {
  EllipsoidWork& w = app.calibration.ellipsoid;
  if (w.which_3d_mag_synth) {
    w.which_3d_mag_synth = false;
    w.which_3d_mag_synth_x = w.which_3d_mag_synth_y = w.which_3d_mag_synth_z = 0;
    app.console.write_line("Synthetic sphere left: nothing was applied");
  }
  if (w.which_3d_multi_mag_synth) {
    w.which_3d_multi_mag_synth = false;
    app.console.write_line("Full magnetometry offsets left: nothing was applied");
  }
}

void leave_calibration_screens(App& app) {
  EllipsoidWork& w = app.calibration.ellipsoid;
  w.ellipsoid_mag_variance = false;  // a running scan stops at its next cell
  leave_synthetic_sphere(app);
  app.render.scene.which_3d_mag_corr_bm_selection = false;
}

bool start_full_mag_offsets(App& app) {
  if (open_calibration_screen(app) != CalibrationScreen::None || !app.vis3d.opengl_new_system_enable) return false;
  const int k = app.vis3d.which_3d_engaged - 1;
  if (k < 0 || full_mag_slot(app) != k) return false;
  const FullMagSpheres v = full_mag_spheres(app, k);
  if (selected_sphere_list(v.selected).empty()) return false;
  all_mag_send_to_offset_algorithm(app, v);
  select_sphere(app, 0);  // the synthetic sphere at the first selection's centre
  return true;
}

int square_angle(double v) {
  return std::clamp(static_cast<int>(std::lround(v / kSquareHalf * 180.0)), -kMaxAngle, kMaxAngle);
}

bool scene_calibration_press(App& app, const SceneMouse& m, ScenePt p) {
  const CalibrationScreen screen = open_calibration_screen(app);
  if (screen == CalibrationScreen::None) return false;
  EllipsoidWork& w = app.calibration.ellipsoid;
  SceneFrameState& s = app.render.scene;
  if (w.ellipsoid_mag_variance_calculating) {  // the scan looks at this flag between evaluations
    w.ellipsoid_mag_variance = false;
    return true;
  }
  if (m.buttons & kMouseRight) {
    // The synthetic spheres' screens are left without applying anything.
    if (screen == CalibrationScreen::Synth || screen == CalibrationScreen::MultiSynth) {
      leave_synthetic_sphere(app);
      return true;
    }
    if (screen == CalibrationScreen::Ellipsoid) which_3d_mag_corr_bm_selection_cycle(app);
    // Alt + right click on a bookmark of the strip selects it for the correction, or lets it go.
    if (const int b = screen == CalibrationScreen::Bookmarks && m.alt ? strip_bookmark_at(app, p) : -1; b >= 0) {
      std::uint8_t& selected = app.bookmarks.store.items[static_cast<std::size_t>(b)].selected_mag_correction;
      selected = selected ? 0 : 1;
    }
    return true;
  }
  if (!(m.buttons & kMouseLeft)) return true;
  if (const int b = view_button_at(app, screen, p); b >= 0) {
    press_view_button(app, screen, b);
    return true;
  }
  if (move_synth_sphere(app, screen, m, p)) return true;
  if (screen == CalibrationScreen::Ellipsoid && m.shift && in_square(p)) {
    s.max_ellipse_mousex = m.x;
    s.max_ellipse_mousey = m.y;
    // The sliders' own reaction turns the long axis and fits again.
    w.opengl_mag_find_method_xy_correct_slider.set_value(square_angle(p.x));
    w.opengl_mag_find_method_xz_correct_slider.set_value(square_angle(p.y));
    app.mainloop.control_caches.run_pass();
    return true;
  }
  begin_drag(app.vis3d.scene.arcball, ArcballSet::MagCorrection, view_point(app, m));
  s.mouse_down_selected = true;
  return true;
}

bool scene_calibration_move(App& app, const SceneMouse& m, ScenePt p) {
  const CalibrationScreen screen = open_calibration_screen(app);
  if (screen == CalibrationScreen::None) return false;
  SceneFrameState& s = app.render.scene;
  if (s.mouse_down_selected && (m.buttons & kMouseLeft)) {
    drag_set(app.vis3d.scene.arcball, ArcballSet::MagCorrection, view_point(app, m));
    return true;
  }
  if (move_synth_sphere(app, screen, m, p)) return true;
  const int b = view_button_at(app, screen, p);
  s.which_3d_mag_corr_stage2_ready = screen == CalibrationScreen::Bookmarks && b == 0;
  s.which_3d_mag_corr_stage3_ready = screen == CalibrationScreen::Ellipsoid && b == 0;
  s.which_3d_mag_corr_synth_ready = screen == CalibrationScreen::Ellipsoid && b == 1;
  s.which_3d_mag_corr_stage2_multi_synth_ready = screen == CalibrationScreen::MultiSynth && b == 0;
  s.which_3d_mag_corr_stage2_multi_synth_cancel_ready = screen == CalibrationScreen::MultiSynth && b == 1;
  s.which_3d_mag_corr_stage2_synth_ready = screen == CalibrationScreen::Synth && b == 0;
  s.which_3d_mag_corr_bm_selection_in_square = screen == CalibrationScreen::Ellipsoid && in_square(p);
  return false;  // the global buttons light as well
}

bool scene_calibration_wheel(App& app, const SceneMouse& m) {
  const CalibrationScreen screen = open_calibration_screen(app);
  if (screen == CalibrationScreen::None) return false;
  EllipsoidWork& w = app.calibration.ellipsoid;
  SceneFrameState& s = app.render.scene;
  const int n = m.wheel_steps;
  const bool synth = screen == CalibrationScreen::Synth || screen == CalibrationScreen::MultiSynth;
  const ScenePt p = frame_pixel_to_scene(m.x, m.y, width_of(app), height_of(app));
  if (screen == CalibrationScreen::MultiSynth && m.ctrl && view_button_at(app, screen, p) == 0) {
    select_sphere(app, w.all_mag_final_selected + n);  // flips through the selections
  } else if (screen == CalibrationScreen::Ellipsoid && m.shift) {
    const int v = std::clamp(w.colour_amplify_val + kColourStep * n, w.opengl_mag_find_method_ellipsoid_colour_amplify_slider.minimum(),
                             w.opengl_mag_find_method_ellipsoid_colour_amplify_slider.maximum());
    w.opengl_mag_find_method_ellipsoid_colour_amplify_slider.set_value(v);
    app.mainloop.control_caches.run_pass();  // the slider's reaction colours the points
  } else if (screen == CalibrationScreen::MultiSynth && m.ctrl) {
    s.all_mag_synth_sphere_scale =
        std::clamp(s.all_mag_synth_sphere_scale + kSynthScaleStep * n, kSynthScaleMin, kSynthScaleMax);
  } else if (synth && m.ctrl) {  // the synthetic sphere made anew at its new size
    w.which_3d_mag_synth_scale = std::clamp(w.which_3d_mag_synth_scale + kSynthScaleStep * n, kSynthScaleMin, kSynthScaleMax);
    which_3d_mag_synth_go(app);
  } else if (synth && m.shift) {
    s.which_3d_mag_synth_intensity =
        std::clamp(s.which_3d_mag_synth_intensity + kIntensityStep * static_cast<float>(n), 0.0f, 1.0f);
  } else {
    s.which_3d_mag_corr_bm_scale = std::clamp(s.which_3d_mag_corr_bm_scale * std::pow(kZoomStep, n), kZoomMin, kZoomMax);
  }
  return true;
}

bool scene_device_orientation_wheel(App& app, int k, const SceneMouse& m) {
  Visualisation* v = slot(app, k);
  if (v == nullptr || v->type != kDeviceOrientationType) return false;
  v->device_24_orientation = std::clamp(v->device_24_orientation + m.wheel_steps, 0, kDeviceOrientations - 1);
  set_orv_orientation_axes_from_list(*v);
  return true;
}

void scene_instance_release(App& app, const SceneMouse& m, int under, bool dragged) {
  if (open_calibration_screen(app) != CalibrationScreen::None) return;
  const Visualisation* held = slot(app, app.vis3d.which_3d_engaged - 1);
  if (dragged && m.ctrl && held != nullptr && held->type == kRotationCorrectionType) do_quat(app);
  if (Visualisation* v = slot(app, under); v != nullptr && v->type == kRoseType)
    reset_rotation(app.vis3d.scene.arcball, *v);
}

}  // namespace trevant
