// The colour-map designer in the scene (declared in scene_strip_input.h).
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/app.h"
#include "render/frame/scene_info.h"
#include "scene_input/scene_dr_input.h"
#include "scene_input/scene_strip_input.h"
#include "vis3d/model/vis_model_ops.h"

namespace trevant {
namespace {

// The designer answers while it is shown and no instance is engaged (its title asks to deselect
// one; the engaged instance's menu lies over the designer's buttons).
bool designer_shown(const App& app) {
  return app.render.render3d && app.vis3d.opengl_new_system_enable && app.render.scene.which_3d_enable_colourmap_designer &&
         !app.vis3d.scene.which_3d_main_menu && app.vis3d.which_3d_engaged == 0;
}

// The designer button (0 ... 4) under p, or -1.
int button_at(ScenePt p) {
  for (int i = 0; i < kDesignerButtons; ++i)
    if (designer_button_rect(i, false).contains(p.x, p.y)) return i;
  return -1;
}

// The stop button (0 ... 20) under p, or -1.
int stop_at(const App& app, ScenePt p) {
  const ColourmapDefinition def = app.vis3d.designer_definition();
  for (int k = 0; k < kDesignerStopButtons; ++k)
    if (designer_stop_button_rect(def, k, false).contains(p.x, p.y)) return k;
  return -1;
}

platform::TrackBar& colour_slider(App& app, int k) {
  VisModelState& m = app.vis3d;
  const std::size_t stop = static_cast<std::size_t>(k / 3);
  switch (k % 3) {
    case 0: return *m.opengl_colourmap_red_slider[stop];
    case 1: return *m.opengl_colourmap_green_slider[stop];
    default: return *m.opengl_colourmap_blue_slider[stop];
  }
}

int& colour_cache(App& app, int k) {
  VisModelState& m = app.vis3d;
  const std::size_t stop = static_cast<std::size_t>(k / 3);
  switch (k % 3) {
    case 0: return m.opengl_colourmap_red_slider_val[stop];
    case 1: return m.opengl_colourmap_green_slider_val[stop];
    default: return m.opengl_colourmap_blue_slider_val[stop];
  }
}

// Stop k's position to the entry under scene x (stops 2 ... 6; the ends stay at 0 and 999).
bool move_stop(App& app, int k, double x) {
  const int stop = k / 3;
  if (stop < 1 || stop > kColourmapPositions) return false;
  app.vis3d.opengl_colourmap_horiz_track[static_cast<std::size_t>(stop - 1)]->set_value(designer_entry_at(x));
  hold_colourmap_positions(app);
  redraw_colourmap_bands_assign_to_colourmap(app);
  return true;
}

}  // namespace

int designer_entry_at(double x) {
  if (!std::isfinite(x)) return 0;
  return static_cast<int>(std::clamp(std::lround((x + 2.0) / 4.0 * 1000.0), 0L, static_cast<long>(kColourmapEntries - 1)));
}

void scene_designer_hover(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  const bool shown = designer_shown(app);
  const int b = shown ? button_at(p) : -1;
  s.which_3d_colourmap_designer_store_map_ready = b == 0;
  s.which_3d_colourmap_designer_import_map_ready = b == 1;
  s.which_3d_colourmap_designer_export_map_ready = b == 2;
  s.which_3d_colourmap_designer_name_map_ready = b == 3;
  s.which_3d_colourmap_designer_show_custom_maps_ready = b == 4;
  s.which_3d_colourmap_controls_val = shown ? stop_at(app, p) + 1 : 0;
}

bool scene_designer_press(App& app, const SceneMouse& m, ScenePt p) {
  if (!designer_shown(app) || !(m.buttons & kMouseLeft)) return false;
  SceneFrameState& s = app.render.scene;
  switch (button_at(p)) {
    case 0: opengl_colourmap_add_new_actual(app); break;
    case 1: opengl_colourmap_import_actual(app); break;
    case 2: opengl_colourmap_export_actual(app); break;
    case 4: s.which_3d_colourmap_designer_show_custom_maps_selected = !s.which_3d_colourmap_designer_show_custom_maps_selected; break;
    default: {
      const int k = stop_at(app, p);
      if (k < 0) return false;
      s.which_3d_colourmap_controls_val_selected = k + 1;
      s.which_3d_colourmap_controls_hold = true;
      break;
    }
  }
  end_scene_change(app);
  return true;
}

bool scene_designer_move(App& app, const SceneMouse& m, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  if (!s.which_3d_colourmap_controls_hold || !(m.buttons & kMouseLeft) || !designer_shown(app)) return false;
  if (!move_stop(app, s.which_3d_colourmap_controls_val_selected - 1, p.x)) return false;
  end_scene_change(app);
  return true;
}

bool scene_designer_wheel(App& app, const SceneMouse& m, ScenePt p) {
  if (!designer_shown(app) || m.wheel_steps == 0) return false;
  const int k = stop_at(app, p);
  if (k < 0) return false;
  platform::TrackBar& slider = colour_slider(app, k);
  slider.set_value(slider.value() + m.wheel_steps * (m.ctrl ? 10 : 1));  // held to 0 ... 255
  colour_cache(app, k) = slider.value();
  redraw_colourmap_bands_assign_to_colourmap(app);
  end_scene_change(app);
  return true;
}

void scene_designer_release(App& app) { app.render.scene.which_3d_colourmap_controls_hold = false; }

}  // namespace trevant
