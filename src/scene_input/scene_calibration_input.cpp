#include "scene_input/scene_calibration_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app.h"
#include "calibration/ellipsoid.h"
#include "calibration/mag_offsets.h"
#include "calibration/orientation.h"
#include "calibration/rotation_corrections.h"
#include "render/frame/calibration_screens.h"
#include "render/frame/calibration_screens_gl.h"
#include "render/frame/strip_geometry.h"
#include "scene_input/scene_input.h"
#include "vis3d/model/arcball.h"

namespace trevant {
namespace {

constexpr double kSquareHalf = 0.4;          // the central square of the ellipsoid screen
constexpr int kMaxAngle = 179;
constexpr double kZoomStep = 1.1, kZoomMin = 0.05, kZoomMax = 50;
constexpr int kColourStep = 10;              // the colouring's amplification per notch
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

// The synthetic sphere is drawn round minus its centre: the data's centre there moves the offsets.
void accept_synthetic_sphere(App& app) {
  CalibrationState& c = app.calibration;
  EllipsoidWork& w = c.ellipsoid;
  const AnalysisState& a = app.analysis;
  const double offsets[3] = {a.magxoff - w.which_3d_mag_synth_x * 4096.0, a.magyoff - w.which_3d_mag_synth_y * 4096.0,
                             a.magzoff - w.which_3d_mag_synth_z * 4096.0};
  platform::TextBox* boxes[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
  for (int k = 0; k < 3; ++k) boxes[k]->set_text(std::to_string(std::lround(offsets[k])));
  do_geomag_offsets(app);
  opengl_mag_find_r_button_actual(app);  // with the sphere still set, the offsets just typed stay
  w.which_3d_mag_synth = false;
  w.which_3d_mag_synth_x = w.which_3d_mag_synth_y = w.which_3d_mag_synth_z = 0;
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
      if (button == 1) w.which_3d_multi_mag_synth = false;  // cancel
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
    if (screen == CalibrationScreen::Ellipsoid) which_3d_mag_corr_bm_selection_cycle(app);
    return true;
  }
  if (!(m.buttons & kMouseLeft)) return true;
  if (const int b = view_button_at(app, screen, p); b >= 0) {
    press_view_button(app, screen, b);
    return true;
  }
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
  if (screen == CalibrationScreen::Ellipsoid && m.shift) {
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
