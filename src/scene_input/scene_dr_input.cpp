/*
 * Handles mouse input for an engaged dead-reckoning instance (type 11) in the 3D scene. Hover
 * lights the menu row and the drift control under the pointer. Presses and wheel notches change
 * the instance's settings through click_row, step_row and the start-coordinates panel. A Shift or
 * Ctrl drag on the selected drift control moves it or sets wind direction and speed. Changes that
 * alter the computed track call rebuild, which recreates the dead-reckoned arrays, while
 * drawing-only switches just redraw. Export requests set on press are carried out in
 * scene_dr_release. Most handlers first check engaged_dr_slot, and those that act finish with
 * end_scene_change.
 */
#include "scene_input/scene_dr_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "bookmarks/bookmark_state.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_track.h"
#include "render/frame/dead_reckoning_scene.h"
#include "render/frame/dead_reckoning_scene_gl.h"
#include "render/frame/frame_rules.h"
#include "app/render_state.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_keypads.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dead_reckoning_exports.h"
#include "vis3d/model/bearing_error_rose.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// The engaged instance's slot (from 0) when it is a dead-reckoning view; -1 otherwise.
int engaged_dr_slot(const App& app) {
  if (!app.vis3d.opengl_new_system_enable) return -1;
  const int k = app.vis3d.which_3d_engaged - 1;
  // Checks both the created count and the slot capacity before indexing. Nothing engaged gives k =
  // -1.
  if (k < 0 || k >= app.vis3d.myVizCreated || k >= kVisualisationSlots) return -1;
  return app.vis3d.myViz[static_cast<std::size_t>(k)].type == 11 ? k : -1;
}

// Unchecked: callers pass k from engaged_dr_slot or from loops bounded by the created count.
Visualisation& slot(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

double half_width(const App& app) {
  return scene_half_width(app.render.opengl_3d_width_val, app.render.opengl_3d_height_val);
}

// The drift control's circle (the arrow's start or its tip) holds p.
bool over_drift_control(const Visualisation& v, ScenePt p) {
  // The control exists only while the wind-vector setting is on and the instance is shown.
  if (!v.dr_wind_vector_2 || v.hidden) return false;
  const DrDriftArrow a = dr_drift_arrow(v);
  // A hit means p lies within circle_radius of either end of the arrow.
  const auto inside = [&](double cx, double cy) { return std::hypot(p.x - cx, p.y - cy) <= a.circle_radius; };
  return inside(a.x0, a.y0) || inside(a.x1, a.y1);
}

template <class T>
void step(T& field, double by, double lowest, double highest) {
  // A non-finite current value restarts from lowest, so a NaN cannot spread, and the result is
  // clamped at both ends. For example, a pitch offset of 85 stepped by 10 becomes 90.
  const double now = std::isfinite(static_cast<double>(field)) ? static_cast<double>(field) : lowest;
  field = static_cast<T>(std::clamp(now + by, lowest, highest));
}

// One step of a row's number, `n` steps (negative: down). False for a row without a number.
bool step_row(App& app, Visualisation& v, std::string_view item, int n, const SceneMouse& m) {
  // Ctrl multiplies by ten, and each row scales further: vertical_scale with n = 2 and Ctrl moves
  // 5 x 20 = 100.
  const double k = n * (m.ctrl ? 10.0 : 1.0);
  if (item == "pitch_offset") step(v.dr_pitch_offset, k, -90, 90);
  else if (item == "vertical_scale") step(v.dr_vertical_scale, 5 * k, 0, 1000);
  else if (item == "vedba_limit") step(v.dr_vedba_limit_value, 0.05 * k, 0.05, 16);
  else if (item == "wind_vector_2") step(v.dr_wind_multiplier, 0.1 * k, 0, 100);
  else if (item == "gps_undersample") step(v.dr_gps_undersample, k, 1, 100000);
  else if (item == "kml_pseudo_altitude") step(v.dr_kml_pseudo_altitude, 10 * k, 0, 100000);
  else if (item == "overlay_colour") step(v.dr_overlay_colour_value, 10 * k, 0, 1000);
  else if (item == "overlay_thickness") step(v.dr_overlay_thickness, k, 1, 20);
  else if (item == "gps_ground_truth") step(v.dr_gps_ground_truth_value, k, 1, 10);
  else if (item == "hair_length") step(v.dr_correction_hair_length, 0.01 * k, 0.01, 5);
  else if (item == "mono_colour") step(v.dr_mono_colour_value, 10 * k, 0, 1000);
  else if (item == "continuous_to_split") step(v.dr_continuous_to_split, k, 0, 1e9);
  else if (item == "dem") {
    // This changes the shared terrain sub-sample, not the instance, and rebuilds the elevation
    // matrix at once.
    int& s = app.gps.terrain.elevation_sub_sample;
    s = dem_sub_sample_after_wheel(s, v.mouse_sensitivity, n);
    create_elevation_matrix(app);
  } else {
    // Items not listed return false, so callers know nothing was stepped.
    return false;
  }
  return true;
}

// The settings a plain left click turns on or off.
struct DrToggle {
  std::string_view item;
  // A member pointer lets one table flip any bool field of an instance.
  bool Visualisation::* field;
};
constexpr DrToggle kDrToggles[] = {
    {"use_pitch_2", &Visualisation::dr_use_pitch_2},
    {"pressure_not_pitch", &Visualisation::dr_pressure_not_pitch},
    {"pressure_inverted", &Visualisation::dr_pressure_inverted},
    {"altitude_metres", &Visualisation::dr_altitude_metres},
    {"smooth_raw_vedba", &Visualisation::dr_smooth_raw_vedba},
    {"vedba_limit", &Visualisation::dr_vedba_limit},
    {"marked_events", &Visualisation::dr_marked_events},
    {"wind_vector_2", &Visualisation::dr_wind_vector_2},
    {"gps_correction", &Visualisation::dr_gps_correction},
    {"gps_first_last_only", &Visualisation::dr_gps_first_last_only},
    {"gps_ground_truth", &Visualisation::dr_gps_ground_truth_marked_events},
    {"hair_direction", &Visualisation::dr_correction_hairs_relative},
    {"inherit_last_gps", &Visualisation::dr_inherit_last_gps},
    {"overlay_gps", &Visualisation::dr_overlay_gps},
    {"colour_by_channel", &Visualisation::colour_by_channel},
    {"centralise", &Visualisation::dr_centralise},
    {"show_white_line_position", &Visualisation::dr_show_white_line_position},
    {"graph_bearing_range_error", &Visualisation::dr_graph_bearing_range_error},
    {"correction_hairs", &Visualisation::dr_correction_hairs},
    {"show_bookmark_categories", &Visualisation::dr_show_bookmark_categories},
    {"store_in_main_array", &Visualisation::dr_store_in_main_array},
    {"metres_display", &Visualisation::dr_metres_display},
    {"kml_clamp_to_ground", &Visualisation::dr_kml_clamp_to_ground},
    {"dem", &Visualisation::dr_dem},
};

void cycle(std::int32_t& field, int count, int by) {
  // An out-of-range stored value is first clamped into 0 ... count - 1, then wrapped. The double
  // modulo keeps a negative step in range: 0 stepped by -1 with count 3 gives 2.
  const int now = std::clamp(field, 0, count - 1);
  field = ((now + by) % count + count) % count;
}

// The threshold and coefficient panel opens left of the menu's columns at the row's height,
// wholly inside the view (it reaches about 0.85 left of its origin, its keypad further right
// than its boxes and, with a row per
// marked-event value, 1.5 below).
void open_threshold_panel(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  s.which_3d_view_dr_threshold_coeff = !s.which_3d_view_dr_threshold_coeff;
  // Closing the panel also clears the flag for setting the threshold coefficients.
  if (!s.which_3d_view_dr_threshold_coeff) {
    s.which_3d_set_dr_vedba_threshold_coeff = false;
    return;
  }
  const double half_w = half_width(app);
  double menu_left = p.x;
  // menu_left starts at the click and drops to the leftmost row box.
  for (const MenuRow& r : engaged_menu_rows(app, half_w)) menu_left = std::min(menu_left, r.box.bounds().x0);
  // Placed left of the menu by the keypad's right reach plus a 0.05 margin, but never further left
  // than -half_w + 0.9.
  s.which_3d_dr_threshold_coeff_panel_x =
      std::max(-half_w + 0.9, menu_left - keypad_reach_right(ScenePanel::DrThreshold) - 0.05);
  // The lower bound works out to 0.05, so y stays within 0.05 ... 1.4.
  s.which_3d_dr_threshold_coeff_panel_y = std::clamp(p.y + 0.05, -1.5 + 1.55, 1.4);
}

// "Bearing error rose plot": the instance feeds a rose of its segments' bearing errors, made beside
// it the first time (a rose plot named "Bearing error" that reads this instance).
bool toggle_bearing_error_rose(App& app, int k) {
  Visualisation& v = slot(app, k);
  v.bearing_error_roseplot = !v.bearing_error_roseplot;
  // Turning the setting off leaves any existing rose in place.
  if (!v.bearing_error_roseplot) return false;
  const int created = std::clamp(app.vis3d.myVizCreated, 0, kVisualisationSlots);
  // A rose already reading instance k means nothing new is made.
  for (int j = 0; j < created; ++j)
    if (bearing_error_rose_of(slot(app, j), k)) return true;
  // Sizes of at least 1 keep h / 5 and w / 2 meaningful in an unsized view.
  const int w = std::max(app.render.opengl_3d_width_val, 1), h = std::max(app.render.opengl_3d_height_val, 1);
  const int gap = static_cast<int>(0.45 * h);
  // For w = 1000, h = 800 and screen_x = 700: the gap is 360, and 700 > 500, so x = 340, inside
  // the clamp 160 ... 840.
  const int x = v.screen_x > w / 2 ? v.screen_x - gap : v.screen_x + gap;
  // std::max keeps the upper bound no lower than h / 5 when the view is narrower than 2h / 5.
  app.vis3d.scene.which_3d_main_menu_x = std::clamp(x, h / 5, std::max(w - h / 5, h / 5));
  app.vis3d.scene.which_3d_main_menu_y = std::clamp(v.screen_y, h / 5, std::max(h - h / 5, h / 5));
  CreationRequest rq;
  rq.type = 7;
  rq.bearing_error_roseplot = true;
  if (!create_new_visualisation(app, rq)) {
    app.console.write_line("Bearing error rose plot: no free instance (at most 18)");
    // Returns true even though creation failed, so the caller still rebuilds.
    return true;
  }
  // The rose reads this instance, wherever it stands in the table.
  slot(app, app.vis3d.myVizCreated - 1).bearing_error_source = k;
  return true;
}

// What a click on a row does. Returns true when the track is to be rebuilt.
bool click_row(App& app, int k, Visualisation& v, std::string_view item, const SceneMouse& m, ScenePt p) {
  DrBuilderState& d = app.builders.dr;
  const bool left = (m.buttons & kMouseLeft) != 0;
  const int by = left ? 1 : -1;
  if (item == "export") {
    (m.shift ? d.export_dr_total_track_go : d.which_3d_dr_export_go) = true;
    return false;
  }
  if (item == "kml_export") {
    (m.ctrl ? d.export_dr_gps_correction_bearing_and_range_go : d.export_dr_kml_data_new_vis_go) = true;
    return false;
  }
  if (item == "continuous_to_split") {
    // A left click queues the continuous calculation for release, and a right click steps the
    // number down.
    if (left) d.continuous_calc_and_export_to_split_x_dr_go = true;
    else step_row(app, v, item, -1, m);
    return false;
  }
  if (item == "kml_pseudo_altitude") {  // the exports read it; the track stays
    step_row(app, v, item, by, m);
    return false;
  }
  if (item == "threshold_coeff") {
    open_threshold_panel(app, p);
    return false;
  }
  // A right click does nothing here.
  if (item == "bearing_error_roseplot") return left ? toggle_bearing_error_rose(app, k) : false;
  // The drawing's own switches: a new frame, no rebuild.
  if (item == "primitive") {
    cycle(v.dr_primitive, 3, by);
    return false;
  }
  struct DrawSwitch {
    std::string_view item;
    bool Visualisation::* plain;
    bool Visualisation::* with_ctrl;
  };
  static constexpr DrawSwitch kDrawSwitches[] = {
      {"shadow", &Visualisation::dr_shadow, &Visualisation::dr_shadow_mono},
      {"ground_grid", &Visualisation::dr_ground_grid, &Visualisation::dr_solid_grid},
      {"axes_labels", &Visualisation::dr_long_lat_labels_2, &Visualisation::dr_show_text_orientations},
  };
  for (const DrawSwitch& sw : kDrawSwitches)
    if (sw.item == item) {
      // Ctrl picks the second field. A right click returns without changing anything.
      bool Visualisation::* field = m.ctrl ? sw.with_ctrl : sw.plain;
      if (left) v.*field = !(v.*field);
      return false;
    }
  if (item == "backing_box") {
    // Ctrl with a left click flips the variant between 0 and 1. A right click is ignored.
    if (left && m.ctrl) v.dr_backing_box_variant = v.dr_backing_box_variant != 0 ? 0 : 1;
    else if (left) v.dr_backing_box = !v.dr_backing_box;
    return false;
  }
  if (item == "full_builder") {
    v.dr_full_builder = !v.dr_full_builder;
    return true;
  }
  if (item == "whole_file_cloud") {
    // off, acceleration, magnetometer, off
    const int now = !v.all_mag_alignment ? 0 : dr_cloud_is_magnetometer(v) ? 2 : 1;
    const int next = ((now + by) % 3 + 3) % 3;
    v.all_mag_alignment = next != 0;
    v.channel_x = next == 2 ? 2 : 0;
    // Only a warning: the setting stays on.
    if (next != 0 && !app.builders.full_mag.defined_total_mag_dr_data)
      app.console.write_line("Whole-file data cloud: load the whole file in a Full magnetometry instance first");
    return false;
  }
  if (item == "define_long_lat_alt") {
    SceneFrameState& s = app.render.scene;
    s.which_3d_dr_define_long_lat_alt = !s.which_3d_dr_define_long_lat_alt;
    s.which_3d_dr_define_long_lat_alt_panel_x = p.x;
    s.which_3d_dr_define_long_lat_alt_panel_y = p.y;
    return false;
  }
  if (item == "long_lat_labels") {  // its caption asks for Ctrl
    if (!m.ctrl) return false;
    v.dr_long_lat_labels = !v.dr_long_lat_labels;
    return true;
  }
  // The Ctrl form is tested first, so Ctrl never reaches the plain toggle below.
  if (item == "gps_vedba_gps_spd" && m.ctrl) {
    v.dr_vedba_gps_spd_zero_origin = !v.dr_vedba_gps_spd_zero_origin;
    return true;
  }
  if (item == "gps_vedba_gps_spd") {
    v.dr_gps_vedba_gps_spd = !v.dr_gps_vedba_gps_spd;
    return true;
  }
  if (item == "stack_source") {
    v.dr_stack_source = v.dr_stack_source == 0 ? 1 : 0;
    return true;
  }
  if (item == "colour_by_alt_3") {
    cycle(v.dr_colour_by_alt_3, 7, by);
    return true;
  }
  if (item == "height_graph") {
    cycle(v.dr_height_graph, 3, by);
    return true;
  }
  // Items both here and in step_row (vedba_limit, wind_vector_2, gps_ground_truth, dem) toggle on
  // a left click and step down on a right click. Only kml_clamp_to_ground toggles without a
  // rebuild.
  if (left)
    for (const DrToggle& t : kDrToggles)
      if (t.item == item) {
        v.*t.field = !(v.*t.field);
        return item != "kml_clamp_to_ground";
      }
  return step_row(app, v, item, by, m);
}

void rebuild(App& app, int k) { create_dead_reckoned_arrays_new_vis(app, k); }

// The value box (1 longitude, 2 latitude, 3 altitude) of the open start-coordinates panel under p;
// 0 for none.
int dr_start_box_at(const App& app, const Visualisation& v, ScenePt p) {
  const SceneFrameState& s = app.render.scene;
  for (const ScenePanelState& ps : scene_panel_states()) {
    // limits_open is a member pointer to the panel's open flag. Only the first open DrStart panel
    // is tested.
    if (ps.panel != ScenePanel::DrStart || !(s.*ps.limits_open)) continue;
    return limits_box_at(limits_panel(ps.panel, panel_origin(s, ps), v, app.bookmarks.bookmark_category_names), p.x, p.y);
  }
  return 0;
}

void clear_dr_hover(App& app) {
  // All flags are cleared so that only rows lit by this hover stay lit.
  for (auto& [item, lit] : app.builders.dr.which_3d_dr_ready) lit = false;
}

}  // namespace

void end_scene_change(App& app, bool frame_drawn) {
  check_3d_transitions(app);
  if (!frame_drawn) request_3d_frame(app);
}

int dem_sub_sample_after_wheel(int sub_sample, int mouse_sensitivity, int wheel_steps) {
  // At sensitivity 6, one notch moves 6 / 3 = 2. The long long keeps large products from
  // overflowing before the clamp to 1 ... 200.
  long long by = static_cast<long long>(mouse_sensitivity) * wheel_steps / 3;
  // At the creation sensitivity (1) a notch would move nothing: it moves one step.
  if (by == 0 && wheel_steps != 0) by = wheel_steps > 0 ? 1 : -1;
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(sub_sample) + by, 1, 200));
}

DrDrift dr_drift_towards(const Visualisation& v, double x, double y) {
  const DrDriftArrow a = dr_drift_arrow(v);
  const double dx = x - a.x0, dy = y - a.y0;
  DrDrift d;
  // atan2(dx, dy) measures clockwise from straight up: above the start gives 0, right gives 90,
  // below gives 180, and left gives -90, which becomes 270.
  double b = std::atan2(dx, dy) * kRadToDeg;
  if (b < 0) b += 360.0;
  // Adding 360 to a tiny negative angle can round to exactly 360, which is stored as 0.
  d.direction = b >= 360.0 ? 0.0 : b;
  // The arrow is (0.05 + 0.1 |speed x multiplier|) x scale long, within 0.05 ... 0.5 x scale.
  const double scale = v.scale > 0 ? v.scale : 1.0;
  const double length = std::clamp(std::hypot(dx, dy) / scale, 0.05, 0.5);
  // With scale 1, a pointer 0.35 from the start and multiplier 2: length is 0.35, drift is 3 and
  // speed is 1.5.
  const double drift = (length - 0.05) / 0.1;
  const double multiplier = std::isfinite(v.dr_wind_multiplier) && v.dr_wind_multiplier > 0 ? v.dr_wind_multiplier : 1.0;
  d.speed = drift / multiplier;
  return d;
}

std::string_view dr_menu_item_at(const App& app, ScenePt p) {
  if (engaged_dr_slot(app) < 0) return {};
  const std::vector<MenuRow> rows = engaged_menu_rows(app, half_width(app));
  const int i = menu_row_at(rows, p.x, p.y);
  if (i < 0) return {};
  const MenuRow& r = rows[static_cast<std::size_t>(i)];
  // Only Type-section rows with no table entry and a non-negative entry index the dead-reckoning
  // item list.
  if (r.section != MenuSection::Type || r.table_entry != nullptr || r.entry < 0) return {};
  // Built once, on the first call.
  static const std::vector<std::string> items = dr_scene_menu_items();
  return static_cast<std::size_t>(r.entry) < items.size() ? std::string_view(items[static_cast<std::size_t>(r.entry)])
                                                          : std::string_view();
}

void scene_dr_hover(App& app, ScenePt p) {
  clear_dr_hover(app);
  const int k = engaged_dr_slot(app);
  if (k < 0) return;
  auto& ready = app.builders.dr.which_3d_dr_ready;
  if (const std::string_view item = dr_menu_item_at(app, p); !item.empty()) ready[std::string(item)] = true;
  // A menu row and the drift control can both be lit at once.
  if (over_drift_control(slot(app, k), p)) ready[kDrWindControlItem] = true;
}

bool scene_dr_press(App& app, const SceneMouse& m, ScenePt p) {
  DrBuilderState& d = app.builders.dr;
  const int k = engaged_dr_slot(app);
  if (k < 0) {
    d.which_3d_dr_wind_control_selected = false;
    return false;
  }
  // With the main menu open, presses are left to it.
  if (app.vis3d.scene.which_3d_main_menu) return false;
  // A right press while the control is selected only deselects it.
  if (d.which_3d_dr_wind_control_selected && (m.buttons & kMouseRight)) {
    d.which_3d_dr_wind_control_selected = false;
    end_scene_change(app);
    return true;
  }
  Visualisation& v = slot(app, k);
  if ((m.buttons & kMouseLeft) && over_drift_control(v, p)) {
    d.which_3d_dr_wind_control_selected = true;
    end_scene_change(app);
    return true;
  }
  const std::string_view item = dr_menu_item_at(app, p);
  // Presses with neither left nor right button are not consumed.
  if (item.empty() || !(m.buttons & (kMouseLeft | kMouseRight))) return false;
  if (click_row(app, k, v, item, m, p)) rebuild(app, k);
  scene_dr_hover(app, p);  // the rows may have moved with their texts
  end_scene_change(app);
  return true;
}

bool scene_dr_move(App& app, const SceneMouse& m, ScenePt p) {
  const int k = engaged_dr_slot(app);
  if (k < 0 || !app.builders.dr.which_3d_dr_wind_control_selected) return false;
  Visualisation& v = slot(app, k);
  // Shift stores the control's place in instance units: with pos (1, 0), scale 2 and p (1.4, 0.2),
  // it becomes (0.2, 0.1). Without Shift or Ctrl, the move is left to the caller.
  if (m.shift) {
    const double scale = v.scale > 0 ? v.scale : 1.0;
    v.dr_wind_control_x = (p.x - v.pos_x) / scale;
    v.dr_wind_control_y = (p.y - v.pos_y) / scale;
  } else if (m.ctrl) {
    const DrDrift drift = dr_drift_towards(v, p.x, p.y);
    v.dr_wind_direction = drift.direction;
    v.dr_wind_speed = drift.speed;
  } else {
    return false;
  }
  rebuild(app, k);
  end_scene_change(app);
  return true;
}

bool scene_dr_wheel(App& app, const SceneMouse& m, ScenePt p) {
  const int k = engaged_dr_slot(app);
  if (k < 0 || m.wheel_steps == 0) return false;
  Visualisation& v = slot(app, k);
  if (const int box = dr_start_box_at(app, v, p); box > 0) {
    // Box 3 (altitude) steps in metres, and the other boxes step in degrees.
    const double unit = box == 3 ? kDrStartMetresPerNotch : kDrStartDegreesPerNotch;
    if (step_panel_value(v, ScenePanel::DrStart, box, unit * m.wheel_steps * (m.ctrl ? 10 : 1))) rebuild(app, k);
    end_scene_change(app);
    return true;
  }
  const std::string_view item = dr_menu_item_at(app, p);
  if (item.empty()) return false;
  // Shift with the wheel on the pseudo-altitude row flips clamp-to-ground with no rebuild, as the
  // exports alone read these settings.
  if (item == "kml_pseudo_altitude" && m.shift) {
    v.dr_kml_clamp_to_ground = !v.dr_kml_clamp_to_ground;
  } else if (item == "hair_direction") {  // its caption names Alt; the wheel alone does the same
    v.dr_correction_hairs_relative = !v.dr_correction_hairs_relative;
    rebuild(app, k);
  } else if (step_row(app, v, item, m.wheel_steps, m)) {
    // These three rows do not change the computed track.
    if (item != "dem" && item != "kml_pseudo_altitude" && item != "continuous_to_split") rebuild(app, k);
  }
  end_scene_change(app);
  return true;
}

void scene_dr_release(App& app) {
  DrBuilderState& d = app.builders.dr;
  // Both flags are cleared before the slot check, so a request left from a disengaged instance
  // never fires later.
  const bool csv = std::exchange(d.which_3d_dr_export_go, false);
  const bool continuous = d.continuous_calc_and_export_to_split_x_dr_go;
  d.continuous_calc_and_export_to_split_x_dr_go = false;
  const int k = engaged_dr_slot(app);
  if (k < 0) {
    // run_dr_exports still runs so its flags are cleared too.
    run_dr_exports(app);  // clears its flags
    return;
  }
  if (csv) {
    // The main-array and coordinate transfer runs before the export.
    dr_main_array_and_transfer_long_lat_alt(app, k);
    which_3d_dr_export(app, k);
  }
  run_dr_exports(app);
  if (continuous) continuous_calc_and_export_to_split_x_dr(app, k);
}

void scene_dr_begin_drag(App& app, const Visualisation& v, const SceneMouse& m) {
  DrBuilderState& d = app.builders.dr;
  // The start is recorded so scene_dr_drag turns the view relative to the press, not by absolute
  // position.
  d.dr_drag_x0 = m.x;
  d.dr_drag_y0 = m.y;
  d.dr_drag_view_angle_x0 = v.view_angle_x;
  d.dr_drag_view_angle_z0 = v.view_angle_z;
}

void scene_dr_drag(App& app, Visualisation& v, const SceneMouse& m) {
  if (v.type != 11) return;
  const DrBuilderState& d = app.builders.dr;
  // A quarter of the pixel offset: 40 pixels right adds 10 to view_angle_z, which is unbounded,
  // while view_angle_x is clamped.
  v.view_angle_z = d.dr_drag_view_angle_z0 + 0.25f * static_cast<float>(m.x - d.dr_drag_x0);
  v.view_angle_x =
      std::clamp(d.dr_drag_view_angle_x0 + 0.25f * static_cast<float>(m.y - d.dr_drag_y0), kDrViewAngleXMin, kDrViewAngleXMax);
}

}  // namespace trevant
