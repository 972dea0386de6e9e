/*
 * Runs the global buttons' actions that go beyond a plain flag. `toggle_background` arms the
 * hexagons' fade only on entering mode 1, and `advance_background_fade` then steps it once per
 * call until it is done. The wheel handler steps bounded settings by the notch count, with the
 * modifiers choosing which setting moves. The wheel and right-click handlers return false for
 * buttons they leave to other handlers.
 */
#include "scene_input/scene_global_buttons.h"

#include <algorithm>

#include "app/app.h"
#include "app/render_state.h"
#include "render/frame/calibration_screens_gl.h"
#include "scene_input/scene_calibration_input.h"
#include "scene_input/scene_input.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

constexpr int kBackgroundModes = 4;             // none, hexagons, noise, white
constexpr float kFadeSteps = 6;                 // the hexagons reach their full colour at 6
constexpr float kIntensityStep = 0.1f, kIntensityMax = 10;
constexpr float kColourStep = 0.05f;            // red, green, blue of the backdrop, 0 ... 1
constexpr float kGradientStep = 0.1f, kGradientMax = 10;
constexpr float kCursorStep = 0.01f, kCursorMin = 0.01f, kCursorMax = 1;

// Moves by `by` per notch, negative notches downwards, then clamps. Intensity 9.95 with 2 notches
// gives 10.15, held to 10.
void step(float& v, int steps, float by, float lo, float hi) { v = std::clamp(v + by * static_cast<float>(steps), lo, hi); }

}  // namespace

void toggle_background(App& app) {
  SceneFrameState& s = app.render.scene;
  // An out-of-range mode is clamped first: 3 wraps to 0, and -5 is clamped to 0 and so becomes 1.
  s.which_3d_bkgd_enabled = (std::clamp(s.which_3d_bkgd_enabled, 0, kBackgroundModes - 1) + 1) % kBackgroundModes;
  s.which_3d_bkgd_enabled_first = s.which_3d_bkgd_enabled == 1;
  s.which_3d_bkgd_intensity_first_val = 0;
}

void advance_background_fade(App& app) {
  SceneFrameState& s = app.render.scene;
  if (!s.which_3d_bkgd_enabled_first) return;
  s.which_3d_bkgd_intensity_first_val += 1;
  // After six calls the fade ends and its counter is reset for the next time.
  if (s.which_3d_bkgd_intensity_first_val >= kFadeSteps) {
    s.which_3d_bkgd_enabled_first = false;
    s.which_3d_bkgd_intensity_first_val = 0;
  }
}

void toggle_mag_correction_screen(App& app) {
  // Any calibration screen open: the button leaves it (and every screen under it) without applying
  // anything.
  if (open_calibration_screen(app) != CalibrationScreen::None) {
    leave_calibration_screens(app);
    return;
  }
  // Only when this declines does the bookmark selection open.
  if (start_full_mag_offsets(app)) return;  // an engaged Full magnetometry instance: its spheres
  app.render.scene.which_3d_mag_corr_bm_selection = true;
}

bool create_smoothed_sphere(App& app, bool magnetometer) {
  InstanceScene& sc = app.vis3d.scene;
  // The new instance is made at the add menu's centre, set here to the middle of the view.
  sc.which_3d_main_menu_x = app.render.opengl_3d_width_val / 2;
  sc.which_3d_main_menu_y = app.render.opengl_3d_height_val / 2;
  sc.which_3d_background_mag_sphere_ready = magnetometer;  // the creation picks the magnetometer axes
  CreationRequest rq;
  rq.type = 3;
  const bool made = create_new_visualisation(app, rq);
  // Cleared whether or not the creation succeeded, so later creations keep their usual axes.
  sc.which_3d_background_mag_sphere_ready = false;
  return made;
}

bool global_button_wheel(App& app, int k, const SceneMouse& m) {
  SceneFrameState& s = app.render.scene;
  const int n = m.wheel_steps;
  switch (k) {
    case 1:
      if (!m.ctrl || !s.show_3d_cursor) return false;
      step(s.show_3d_cursor_size, n, kCursorStep, kCursorMin, kCursorMax);
      return true;
    case 4:
      // Ctrl + Shift is checked before either alone; Alt counts only without Ctrl or Shift, so
      // Ctrl + Alt steps the red.
      if (m.ctrl && m.shift)
        step(s.which_3d_bkgd_grad, n, kGradientStep, 0, kGradientMax);
      else if (m.ctrl)
        step(s.which_3d_bkgd_col1, n, kColourStep, 0, 1);
      else if (m.shift)
        step(s.which_3d_bkgd_col2, n, kColourStep, 0, 1);
      else if (m.alt)
        step(s.which_3d_bkgd_col3, n, kColourStep, 0, 1);
      else
        step(s.which_3d_bkgd_intensity, n, kIntensityStep, 0, kIntensityMax);
      return true;
    // Each wheel event flips the setting once, whatever its direction or notch count.
    case 5: s.which_3d_colour_save_invert = !s.which_3d_colour_save_invert; return true;
    case 7:
      if (m.ctrl)
        s.pie_marked_events_stats = !s.pie_marked_events_stats;
      else
        s.pie_full = !s.pie_full;
      return true;
    case 10:
      // With the strip hidden the wheel goes on to the other handlers.
      if (!app.builders.which_3d_show_2d_trace) return false;
      app.render.strip.which_3d_2d_graphs_subsample_enabled = !app.render.strip.which_3d_2d_graphs_subsample_enabled;
      return true;
    default: return false;
  }
}

bool global_button_right_click(App& app, int k) {
  if (k != 10) return false;
  bool& minimised = app.render.strip._3d_2d_reduce_vertical_height_to_one_third;
  minimised = !minimised;
  return true;
}

}  // namespace trevant
