#include "scene_input/scene_dr_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "gps/gps_sync_ops.h"
#include "render/frame/dead_reckoning_scene.h"
#include "render/frame/dead_reckoning_scene_gl.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_keypads.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/dead_reckoning_exports.h"
#include "vis3d/model/instance_ops.h"

namespace trevant {
namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// The engaged instance's slot (from 0) when it is a dead-reckoning view; -1 otherwise.
int engaged_dr_slot(const App& app) {
  if (!app.vis3d.opengl_new_system_enable) return -1;
  const int k = app.vis3d.which_3d_engaged - 1;
  if (k < 0 || k >= app.vis3d.myVizCreated || k >= kVisualisationSlots) return -1;
  return app.vis3d.myViz[static_cast<std::size_t>(k)].type == 11 ? k : -1;
}

Visualisation& slot(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

double half_width(const App& app) {
  return scene_half_width(app.render.opengl_3d_width_val, app.render.opengl_3d_height_val);
}

// The drift control's circle (the arrow's start or its tip) holds p.
bool over_drift_control(const Visualisation& v, ScenePt p) {
  if (!v.dr_wind_vector_2 || v.hidden) return false;
  const DrDriftArrow a = dr_drift_arrow(v);
  const auto inside = [&](double cx, double cy) { return std::hypot(p.x - cx, p.y - cy) <= a.circle_radius; };
  return inside(a.x0, a.y0) || inside(a.x1, a.y1);
}

template <class T>
void step(T& field, double by, double lowest, double highest) {
  const double now = std::isfinite(static_cast<double>(field)) ? static_cast<double>(field) : lowest;
  field = static_cast<T>(std::clamp(now + by, lowest, highest));
}

// One step of a row's number, `n` steps (negative: down). False for a row without a number.
bool step_row(App& app, Visualisation& v, std::string_view item, int n, const SceneMouse& m) {
  const double k = n * (m.ctrl ? 10.0 : 1.0);
  if (item == "pitch_offset") step(v.dr_pitch_offset, k, -90, 90);
  else if (item == "vertical_scale") step(v.dr_vertical_scale, 5 * k, 0, 1000);
  else if (item == "vedba_limit") step(v.dr_vedba_limit_value, 0.05 * k, 0.05, 16);
  else if (item == "wind_vector_2") step(v.dr_wind_multiplier, 0.1 * k, 0, 100);
  else if (item == "gps_undersample") step(v.dr_gps_undersample, k, 1, 100000);
  else if (item == "kml_pseudo_altitude") step(v.dr_kml_pseudo_altitude, 10 * k, 0, 100000);
  else if (item == "overlay_colour") step(v.dr_overlay_colour_value, 10 * k, 0, 1000);
  else if (item == "overlay_thickness") step(v.dr_overlay_thickness, k, 1, 20);
  else if (item == "continuous_to_split") step(v.dr_continuous_to_split, k, 0, 1e9);
  else if (item == "dem") {
    int& s = app.gps.terrain.elevation_sub_sample;
    s = dem_sub_sample_after_wheel(s, v.mouse_sensitivity, n);
    create_elevation_matrix(app);
  } else {
    return false;
  }
  return true;
}

// The settings a plain left click turns on or off.
struct DrToggle {
  std::string_view item;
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
    {"inherit_last_gps", &Visualisation::dr_inherit_last_gps},
    {"overlay_gps", &Visualisation::dr_overlay_gps},
    {"colour_by_channel", &Visualisation::colour_by_channel},
    {"centralise", &Visualisation::dr_centralise},
    {"show_white_line_position", &Visualisation::dr_show_white_line_position},
    {"graph_bearing_range_error", &Visualisation::dr_graph_bearing_range_error},
    {"correction_hairs", &Visualisation::dr_correction_hairs},
    {"show_bookmark_categories", &Visualisation::dr_show_bookmark_categories},
    {"store_in_main_array", &Visualisation::dr_store_in_main_array},
    {"bearing_error_roseplot", &Visualisation::bearing_error_roseplot},
    {"kml_clamp_to_ground", &Visualisation::dr_kml_clamp_to_ground},
    {"dem", &Visualisation::dr_dem},
};

void cycle(std::int32_t& field, int count, int by) {
  const int now = std::clamp(field, 0, count - 1);
  field = ((now + by) % count + count) % count;
}

// What a click on a row does. Returns true when the track is to be rebuilt.
bool click_row(App& app, Visualisation& v, std::string_view item, const SceneMouse& m, ScenePt p) {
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
    if (left) d.continuous_calc_and_export_to_split_x_dr_go = true;
    else step_row(app, v, item, -1, m);
    return false;
  }
  if (item == "kml_pseudo_altitude") {  // the exports read it; the track stays
    step_row(app, v, item, by, m);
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
    if (ps.panel != ScenePanel::DrStart || !(s.*ps.limits_open)) continue;
    return limits_box_at(limits_panel(ps.panel, panel_origin(s, ps), v, app.bookmarks.bookmark_category_names), p.x, p.y);
  }
  return 0;
}

void clear_dr_hover(App& app) {
  for (auto& [item, lit] : app.builders.dr.which_3d_dr_ready) lit = false;
}

}  // namespace

void end_scene_change(App& app, bool frame_drawn) {
  check_3d_transitions(app);
  if (!frame_drawn) request_3d_frame(app);
}

int dem_sub_sample_after_wheel(int sub_sample, int mouse_sensitivity, int wheel_steps) {
  long long by = static_cast<long long>(mouse_sensitivity) * wheel_steps / 3;
  // At the creation sensitivity (1) a notch would move nothing: it moves one step.
  if (by == 0 && wheel_steps != 0) by = wheel_steps > 0 ? 1 : -1;
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(sub_sample) + by, 1, 200));
}

DrDrift dr_drift_towards(const Visualisation& v, double x, double y) {
  const DrDriftArrow a = dr_drift_arrow(v);
  const double dx = x - a.x0, dy = y - a.y0;
  DrDrift d;
  double b = std::atan2(dx, dy) * kRadToDeg;
  if (b < 0) b += 360.0;
  d.direction = b >= 360.0 ? 0.0 : b;
  // The arrow is (0.05 + 0.1 |speed x multiplier|) x scale long, within 0.05 ... 0.5 x scale.
  const double scale = v.scale > 0 ? v.scale : 1.0;
  const double length = std::clamp(std::hypot(dx, dy) / scale, 0.05, 0.5);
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
  if (r.section != MenuSection::Type || r.table_entry != nullptr || r.entry < 0) return {};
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
  if (over_drift_control(slot(app, k), p)) ready[kDrWindControlItem] = true;
}

bool scene_dr_press(App& app, const SceneMouse& m, ScenePt p) {
  DrBuilderState& d = app.builders.dr;
  const int k = engaged_dr_slot(app);
  if (k < 0) {
    d.which_3d_dr_wind_control_selected = false;
    return false;
  }
  if (app.vis3d.scene.which_3d_main_menu) return false;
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
  if (item.empty() || !(m.buttons & (kMouseLeft | kMouseRight))) return false;
  if (click_row(app, v, item, m, p)) rebuild(app, k);
  scene_dr_hover(app, p);  // the rows may have moved with their texts
  end_scene_change(app);
  return true;
}

bool scene_dr_move(App& app, const SceneMouse& m, ScenePt p) {
  const int k = engaged_dr_slot(app);
  if (k < 0 || !app.builders.dr.which_3d_dr_wind_control_selected) return false;
  Visualisation& v = slot(app, k);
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
    const double unit = box == 3 ? kDrStartMetresPerNotch : kDrStartDegreesPerNotch;
    if (step_panel_value(v, ScenePanel::DrStart, box, unit * m.wheel_steps * (m.ctrl ? 10 : 1))) rebuild(app, k);
    end_scene_change(app);
    return true;
  }
  const std::string_view item = dr_menu_item_at(app, p);
  if (item.empty()) return false;
  if (item == "kml_pseudo_altitude" && m.shift) {
    v.dr_kml_clamp_to_ground = !v.dr_kml_clamp_to_ground;
  } else if (step_row(app, v, item, m.wheel_steps, m)) {
    if (item != "dem" && item != "kml_pseudo_altitude" && item != "continuous_to_split") rebuild(app, k);
  }
  end_scene_change(app);
  return true;
}

void scene_dr_release(App& app) {
  DrBuilderState& d = app.builders.dr;
  const bool csv = std::exchange(d.which_3d_dr_export_go, false);
  const bool continuous = std::exchange(d.continuous_calc_and_export_to_split_x_dr_go, false);
  const int k = engaged_dr_slot(app);
  if (k < 0) {
    run_dr_exports(app);  // clears its flags
    return;
  }
  if (csv) {
    dr_main_array_and_transfer_long_lat_alt(app, k);
    which_3d_dr_export(app, k);
  }
  run_dr_exports(app);
  if (continuous) continuous_calc_and_export_to_split_x_dr(app, k);
}

void scene_dr_begin_drag(App& app, const Visualisation& v, const SceneMouse& m) {
  DrBuilderState& d = app.builders.dr;
  d.dr_drag_x0 = m.x;
  d.dr_drag_y0 = m.y;
  d.dr_drag_view_angle_x0 = v.view_angle_x;
  d.dr_drag_view_angle_z0 = v.view_angle_z;
}

void scene_dr_drag(App& app, Visualisation& v, const SceneMouse& m) {
  if (v.type != 11) return;
  const DrBuilderState& d = app.builders.dr;
  v.view_angle_z = d.dr_drag_view_angle_z0 + 0.25f * static_cast<float>(m.x - d.dr_drag_x0);
  v.view_angle_x =
      std::clamp(d.dr_drag_view_angle_x0 + 0.25f * static_cast<float>(m.y - d.dr_drag_y0), kDrViewAngleXMin, kDrViewAngleXMax);
}

}  // namespace trevant
