#include "scene_input/scene_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "calibration/orientation.h"
#include "input/input_state.h"
#include "render/frame/frame_driver.h"
#include "render/frame/frame_rules.h"
#include "app/render_state.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_panels.h"
#include "render/frame/scene_panels_gl.h"
#include "render/frame/widgets.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_calibration_input.h"
#include "scene_input/scene_cascade_input.h"
#include "scene_input/scene_dr_input.h"
#include "scene_input/scene_full_mag_input.h"
#include "scene_input/scene_global_buttons.h"
#include "scene_input/scene_keypads.h"
#include "scene_input/scene_menu_actions.h"
#include "scene_input/scene_parallel_input.h"
#include "scene_input/scene_strip_input.h"
#include "scene_input/scene_zoom.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag_ops.h"
#include "vis3d/builders/viz_export_requests.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

std::array<GlobalHoverFlag, kGlobalButtons> global_hover_flags() {
  return {&SceneFrameState::which_3d_bkgd2_ready,          &SceneFrameState::which_3d_bkgd7_ready,
          &SceneFrameState::which_3d_bkgd5_ready,          &SceneFrameState::which_3d_bkgd6_ready,
          &SceneFrameState::which_3d_bkgd_ready,           &SceneFrameState::which_3d_bkgd4_ready,
          &SceneFrameState::which_3d_bkgd_mag_corr_ready,  &SceneFrameState::which_3d_bkgd_pie_chart_ready,
          &SceneFrameState::which_3d_bkgd_acc_sm_sphere_ready, &SceneFrameState::which_3d_bkgd_mag_sm_sphere_ready,
          &SceneFrameState::which_3d_bkgd3_ready};
}

int global_button_at(const std::array<GlobalButtonRow, kGlobalButtons>& rows, double x, double y) {
  for (const GlobalButtonRow& r : rows)
    if (button_rect(r.centre.x, r.centre.y, kGlobalButtonHalfSize, kGlobalButtonHalfSize, false).contains(x, y))
      return r.k;
  return -1;
}

namespace {

int width_of(const App& app) { return app.render.opengl_3d_width_val; }
int height_of(const App& app) { return app.render.opengl_3d_height_val; }

// The view is shown, has a size, and the pixel lies inside it.
bool inside_window(const App& app, const SceneMouse& m) {
  const int w = width_of(app), h = height_of(app);
  return app.render.render3d && w > 0 && h > 0 && m.x >= 0 && m.y >= 0 && m.x < w && m.y < h;
}

ScenePt scene_point(const App& app, const SceneMouse& m) {
  return frame_pixel_to_scene(m.x, m.y, width_of(app), height_of(app));
}

Visualisation* instance(App& app, int k) {
  VisModelState& vm = app.vis3d;
  if (k < 0 || k >= vm.myVizCreated || k >= static_cast<int>(vm.myViz.size())) return nullptr;
  return &vm.myViz[static_cast<std::size_t>(k)];
}

Visualisation* engaged(App& app) {
  if (!app.vis3d.opengl_new_system_enable) return nullptr;
  return instance(app, app.vis3d.which_3d_engaged - 1);
}

// The arc-ball point of the mouse on instance `v`'s rotation sphere (y upwards).
vec sphere_point_of(const App& app, const Visualisation& v, const SceneMouse& m, bool* outside) {
  return sphere_point(m.x - v.screen_x, v.screen_y - m.y, rotation_sphere_radius(v, height_of(app)), outside);
}

// Whether the mouse is on instance `v`: inside its rotation sphere, or, for the types a drag turns
// by angles (the histograms, orientation sphere, rose and GPS track, whose drawing reaches beyond
// their small sphere), anywhere on their drawing.
bool holds_mouse(const App& app, const Visualisation& v, const SceneMouse& m) {
  bool out = false;
  (void)sphere_point_of(app, v, m, &out);
  if (!out) return true;
  if (!turned_by_angles(v.type) || v.type == 11) return false;
  const double drawn = height_of(app) / 3.0 * static_cast<double>(v.scale) * kInstanceDrawnReach;
  return std::hypot(m.x - v.screen_x, m.y - v.screen_y) < drawn;
}

// The instance that holds the mouse, the engaged one first; -1 for none.
int instance_under(App& app, const SceneMouse& m) {
  if (!app.vis3d.opengl_new_system_enable) return -1;
  const int first = app.vis3d.which_3d_engaged - 1;
  if (const Visualisation* v = instance(app, first); v != nullptr && holds_mouse(app, *v, m)) return first;
  for (int k = 0; k < app.vis3d.myVizCreated; ++k) {
    const Visualisation* v = instance(app, k);
    if (v == nullptr || v->type == 0) continue;
    if (holds_mouse(app, *v, m)) return k;
  }
  return -1;
}

// The instance drawn under the mouse, the engaged one first; -1 for none. A click beyond an
// instance's drawing reaches the background even inside its rotation sphere.
int instance_drawn_under(App& app, const SceneMouse& m) {
  if (!app.vis3d.opengl_new_system_enable) return -1;
  const auto holds = [&](const Visualisation& v) {
    const double reach = std::min(rotation_sphere_radius(v, height_of(app)),
                                  height_of(app) / 3.0 * static_cast<double>(v.scale) * kInstanceDrawnReach);
    return std::hypot(m.x - v.screen_x, m.y - v.screen_y) < reach;
  };
  const int first = app.vis3d.which_3d_engaged - 1;
  if (const Visualisation* v = instance(app, first); v != nullptr && v->type != 0 && holds(*v)) return first;
  for (int k = 0; k < app.vis3d.myVizCreated; ++k)
    if (const Visualisation* v = instance(app, k); v != nullptr && v->type != 0 && holds(*v)) return k;
  return -1;
}

std::array<GlobalButtonRow, kGlobalButtons> global_rows(const App& app) {
  const SceneFrameState& s = app.render.scene;
  const GlobalButtonInputs in =
      global_button_inputs(s, app.render.strip, app.render.full_opengl, app.builders.which_3d_show_2d_trace);
  return global_button_rows(in, global_button_origin(width_of(app), height_of(app)));
}

// Lights exactly the global button under the point; true when one is.
bool hover_global_buttons(App& app, ScenePt p) {
  const int k = global_button_at(global_rows(app), p.x, p.y);
  const auto flags = global_hover_flags();
  for (int i = 0; i < kGlobalButtons; ++i) app.render.scene.*flags[static_cast<std::size_t>(i)] = i == k;
  return k >= 0;
}

// Every hover flag of the menu tables of every type, once.
const std::vector<MenuFlag>& menu_hover_flags() {
  static const std::vector<MenuFlag> flags = [] {
    std::vector<MenuFlag> f;
    auto add = [&f](std::span<const MenuEntry> entries) {
      for (const MenuEntry& e : entries)
        if (e.hover != nullptr && std::find(f.begin(), f.end(), e.hover) == f.end()) f.push_back(e.hover);
    };
    add(general_menu_entries());
    for (int type = 0; type <= kVisualisationTypeCount; ++type) {
      add(side_menu_entries(type));
      add(type_menu_entries(type));
    }
    add(type_menu_entries(kNodeToNodeMenuType));
    return f;
  }();
  return flags;
}

void clear_menu_hover(InstanceMenuFlags& flags) {
  for (const MenuFlag f : menu_hover_flags()) flags.*f = false;
}

// Lights exactly the engaged instance's menu row under the point; the row, or -1.
int hover_instance_menu(App& app, ScenePt p) {
  InstanceMenuFlags& flags = app.vis3d.scene.menu;
  clear_menu_hover(flags);
  if (engaged(app) == nullptr) return -1;
  const std::vector<MenuRow> rows = engaged_menu_rows(app, scene_half_width(width_of(app), height_of(app)));
  const int i = menu_row_at(rows, p.x, p.y);
  if (i < 0) return -1;
  const MenuEntry* e = rows[static_cast<std::size_t>(i)].table_entry;
  if (e != nullptr && e->hover != nullptr) flags.*(e->hover) = true;
  return i;
}

// The engaged instance's menu (any of its rows, headers too) lies under the point.
bool instance_menu_covers(App& app, ScenePt p) {
  if (engaged(app) == nullptr) return false;
  const std::vector<MenuRow> rows = engaged_menu_rows(app, scene_half_width(width_of(app), height_of(app)));
  return std::any_of(rows.begin(), rows.end(), [p](const MenuRow& r) { return r.box.contains(p.x, p.y); });
}

ScenePt main_menu_centre(const App& app) {
  const InstanceScene& sc = app.vis3d.scene;
  return frame_pixel_to_scene(sc.which_3d_main_menu_x, sc.which_3d_main_menu_y, width_of(app), height_of(app));
}

// The add menu opens at the click, its lines running down from it; a click near an edge moves it
// (and so where its instance is made) just far enough in that every line can be reached.
void keep_main_menu_in_view(App& app) {
  InstanceScene& sc = app.vis3d.scene;
  const int w = std::max(width_of(app), 1), h = std::max(height_of(app), 1);
  const ScenePt c = main_menu_centre(app);
  const int n = sc.which_3d_main_menu ? static_cast<int>(add_menu_lines(app.io.quillan, app.vis3d.myVizCreated).size())
                                      : static_cast<int>(main_menu_lines(app.io.quillan).size());
  const Rect first = main_menu_line_box(c, 0).bounds(), last = main_menu_line_box(c, n - 1).bounds();
  constexpr double kHeader = 0.1;  // the header above the first line
  const double half_w = 1.5 * w / h, half_h = 1.5;
  double dx = 0, dy = 0;
  if (first.x0 < -half_w) dx = -half_w - first.x0;
  if (first.x1 > half_w) dx = half_w - first.x1;
  if (last.y0 < -half_h) dy = -half_h - last.y0;
  if (first.y1 + kHeader + dy > half_h) dy = half_h - first.y1 - kHeader;  // a menu taller than the view keeps its top
  // Whole pixels, rounded away from the edge so that the last fraction is inside too.
  const auto pixels = [h](double d) { return static_cast<int>(std::copysign(std::ceil(std::abs(d) * h / 3.0), d)); };
  sc.which_3d_main_menu_x += pixels(dx);
  sc.which_3d_main_menu_y -= pixels(dy);
}

// The add menu or the change menu ("Change to visualisation") is open; both have the same lines.
bool main_menu_open(const App& app) {
  return app.vis3d.scene.which_3d_main_menu || app.render.scene.which_3d_change_vis_ready_enabled;
}

// The open menu's line under the point, lit; -1 for none or a closed menu.
int hover_main_menu(App& app, ScenePt p) {
  InstanceScene& sc = app.vis3d.scene;
  if (!main_menu_open(app)) return -1;
  const int line = main_menu_line_at(main_menu_centre(app), app.io.quillan, p.x, p.y);
  // The add menu's line of instances left makes nothing: it does not light.
  sc.which_3d_main_menu_ready = line >= 0 && (!sc.which_3d_main_menu || main_menu_line_type(app.io.quillan, line) >= 1);
  if (line >= 0) app.render.scene.which_3d_main_menu_selected = line;
  return line;
}

void close_main_menu(App& app) {
  app.vis3d.scene.which_3d_main_menu = false;
  app.render.scene.which_3d_change_vis_ready_enabled = false;
  app.vis3d.scene.which_3d_main_menu_ready = false;
}

// The notices' icons at the scene's top left: a hovered icon shows its notice's full text.
void hover_notices(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  const VisModelState& vm = app.vis3d;
  const int w = width_of(app), h = std::max(height_of(app), 1);
  const double xl0 = -((w / 2) / static_cast<double>(h)) * 3, yt0 = ((h / 2) / static_cast<double>(h)) * 3;
  NoticeInputs ni;
  ni.created = std::span<const Visualisation>(
      vm.myViz.data(), static_cast<std::size_t>(std::clamp(vm.myVizCreated, 0, static_cast<int>(vm.myViz.size()))));
  ni.engaged = engaged(app);
  ni.colourmap_designer = s.which_3d_enable_colourmap_designer;
  ni.acc_mag_rotation_corrected = s.acc_mag_rotation_corrected;
  const std::array<bool SceneFrameState::*, 5> flags{&SceneFrameState::which_3d_bkgd2b_ready,
                                                      &SceneFrameState::which_3d_bkgd2c_ready,
                                                      &SceneFrameState::which_3d_bkgd2d_ready,
                                                      &SceneFrameState::which_3d_bkgd3d_ready,
                                                      &SceneFrameState::which_3d_notice_dubai_ready};
  for (const auto f : flags) s.*f = false;
  for (const Notice& n : scene_notices(ni)) {
    const auto row = static_cast<std::size_t>(std::lround((n.d - 0.16) / 0.08));
    if (row < flags.size()) s.*flags[row] = notice_icon(xl0 + 0.08, yt0, n.d).contains(p.x, p.y);
  }
}

// The information box of the instance under the resting mouse (not the engaged one, whose menu
// is open), and the wheel-sensitivity line while its menu row is hovered.
void hover_information(App& app, const SceneMouse& m, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  s.which_3d_adjust_wheel_sensitivity = app.vis3d.scene.menu.which_3d_mouse_sense_auto_ready && engaged(app) != nullptr;
  hover_notices(app, p);
  const auto lit = global_hover_flags();
  const bool over_controls =
      main_menu_open(app) || hover_instance_menu(app, p) >= 0 ||
      std::any_of(lit.begin(), lit.end(), [&s](GlobalHoverFlag f) { return s.*f; });
  const int k = over_controls ? -1 : instance_under(app, m);
  s.which_3d_selected = k >= 0 && k != app.vis3d.which_3d_engaged - 1 ? k + 1 : 0;
}

// The axis gizmo's handle (the disc facing the viewer) lies under the mouse. The gizmo is drawn in
// a viewport moved by (`ortho_marker_x`, `ortho_marker_y`) pixels from the window's lower left,
// at a scale that makes one of its units one unit of the scene, that is height / 3 pixels.
bool over_axis_gizmo(App& app, const SceneMouse& m) {
  const Visualisation* v = engaged(app);
  if (v == nullptr || !app.vis3d.opengl_new_system_enable || magnetometer_screen_open(app) || !shows_axis_gizmo(*v))
    return false;
  const double w = width_of(app), h = height_of(app);
  const double cx = app.render.ortho_marker_x + w / 2, cy = h - (app.render.ortho_marker_y + h / 2);
  const double radius = kGizmoDiscRadius * kGizmoDiscScale * h / 3;
  return std::hypot(m.x - cx, m.y - cy) <= radius;
}

// The hover flags for the mouse at `p`: the add menu over everything, then the global buttons,
// then the engaged instance's menu.
void hover_at(App& app, ScenePt p) {
  scene_limits_hover(app, p);
  if (hover_main_menu(app, p) >= 0) {
    hover_global_buttons(app, {1e9, 1e9});
    clear_menu_hover(app.vis3d.scene.menu);
    return;
  }
  if (hover_global_buttons(app, p)) {
    clear_menu_hover(app.vis3d.scene.menu);
    return;
  }
  hover_instance_menu(app, p);
}

// What a move without a held button can change in the picture, by value: the hover flags of the
// global buttons, menus, notices, panels, keyboards, strip, designer and dead-reckoning view, the
// strip's bookmark read-out, and the mouse's place where something is drawn at it (the cursor, the
// read-out). A move that leaves every one of them as it was draws no frame.
constexpr bool SceneFrameState::* kSceneHoverFlags[] = {
    &SceneFrameState::which_3d_bkgd2_ready, &SceneFrameState::which_3d_bkgd7_ready,
    &SceneFrameState::which_3d_bkgd5_ready, &SceneFrameState::which_3d_bkgd6_ready,
    &SceneFrameState::which_3d_bkgd_ready, &SceneFrameState::which_3d_bkgd4_ready,
    &SceneFrameState::which_3d_bkgd_mag_corr_ready, &SceneFrameState::which_3d_bkgd_pie_chart_ready,
    &SceneFrameState::which_3d_bkgd_acc_sm_sphere_ready, &SceneFrameState::which_3d_bkgd_mag_sm_sphere_ready,
    &SceneFrameState::which_3d_bkgd3_ready, &SceneFrameState::opengl_window_enter,
    &SceneFrameState::which_3d_ortho_ready, &SceneFrameState::which_3d_adjust_wheel_sensitivity,
    &SceneFrameState::which_3d_vis_selected_out_of_sphere, &SceneFrameState::which_3d_bkgd2b_ready,
    &SceneFrameState::which_3d_bkgd2c_ready, &SceneFrameState::which_3d_bkgd2d_ready,
    &SceneFrameState::which_3d_bkgd3d_ready, &SceneFrameState::which_3d_notice_dubai_ready,
    &SceneFrameState::which_3d_colourmap_designer_name_map_key_ready,
    &SceneFrameState::which_3d_name_instance_keyboard_key_ready,
    &SceneFrameState::which_3d_colourmap_designer_store_map_ready,
    &SceneFrameState::which_3d_colourmap_designer_import_map_ready,
    &SceneFrameState::which_3d_colourmap_designer_export_map_ready,
    &SceneFrameState::which_3d_colourmap_designer_name_map_ready,
    &SceneFrameState::which_3d_colourmap_designer_show_custom_maps_ready,
    &SceneFrameState::which_3d_mag_corr_stage2_ready, &SceneFrameState::which_3d_mag_corr_stage3_ready,
    &SceneFrameState::which_3d_mag_corr_synth_ready, &SceneFrameState::which_3d_mag_corr_stage2_multi_synth_ready,
    &SceneFrameState::which_3d_mag_corr_stage2_multi_synth_cancel_ready,
    &SceneFrameState::which_3d_mag_corr_stage2_synth_ready,
    &SceneFrameState::which_3d_mag_corr_bm_selection_in_square};
constexpr int SceneFrameState::* kSceneHoverNumbers[] = {
    &SceneFrameState::which_3d_main_menu_selected, &SceneFrameState::which_3d_view_2d3d_limits_box_ready,
    &SceneFrameState::which_3d_view_1d2d_hist_limits_box_ready,
    &SceneFrameState::which_3d_view_dr_threshold_coeff_box_ready,
    &SceneFrameState::which_3d_dr_define_long_lat_alt_box_ready,
    &SceneFrameState::which_3d_view_dr_threshold_coeff_vedba_box_ready, &SceneFrameState::which_3d_selected,
    &SceneFrameState::which_3d_colourmap_name_x, &SceneFrameState::which_3d_colourmap_name_y,
    &SceneFrameState::which_3d_colourmap_controls_val};
constexpr bool Strip2dState::* kStripHoverFlags[] = {
    &Strip2dState::which_3d_2d_graphs_controls_ready, &Strip2dState::which_3d_2d_graphs_white_lines_controls_ready,
    &Strip2dState::which_3d_2d_graphs_create_marked_events_controls_ready,
    &Strip2dState::which_3d_2d_graphs_split_navigate_controls_ready,
    &Strip2dState::which_3d_2d_graphs_display_overlay_controls_ready,
    &Strip2dState::which_3d_2d_graphs_adjust_position_ready,
    &Strip2dState::which_3d_2d_graphs_bookmarks_controls_ready,
    &Strip2dState::which_3d_2d_graphs_marked_events_controls_ready,
    &Strip2dState::which_3d_2d_graphs_controls_amplitude_ready,
    &Strip2dState::which_3d_2d_graphs_controls_offset_ready,
    &Strip2dState::which_3d_2d_graphs_controls_smoothing_ready,
    &Strip2dState::which_3d_2d_graphs_split_navigate_split_hit_ready,
    &Strip2dState::which_3d_2d_graphs_split_navigate_left_tri_ready,
    &Strip2dState::which_3d_2d_graphs_split_navigate_right_tri_ready,
    &Strip2dState::which_3d_2d_graphs_split_navigate_load_controls_ready,
    &Strip2dState::which_3d_2d_graphs_split_navigate_cancel_controls_ready,
    &Strip2dState::bookmark_2d_indicator_found,
    &Strip2dState::bookmark_2d_indicator_selected_mag_correction_found,
    &Strip2dState::bookmark_2d_indicator_selected_mag_correction};
constexpr std::int64_t Strip2dState::* kStripReadOut[] = {
    &Strip2dState::bookmark_2d_indicator_value, &Strip2dState::bookmark_2d_indicator_value_in_split_start,
    &Strip2dState::bookmark_2d_indicator_value_in_split_stop, &Strip2dState::bookmark_2d_indicator_start,
    &Strip2dState::bookmark_2d_indicator_stop};
constexpr bool InstanceMenuFlags::* kMenuHoverFlags[] = {
#define TREVANT_MENU_FLAG_POINTER(name) &InstanceMenuFlags::name,
    TREVANT_INSTANCE_MENU_FLAGS(TREVANT_MENU_FLAG_POINTER)
#undef TREVANT_MENU_FLAG_POINTER
};

struct HoverPicture {
  std::vector<std::int64_t> values;  // the fields above, in their lists' order
  std::map<std::string, bool, std::less<>> dr_ready;
  bool operator==(const HoverPicture&) const = default;
};

bool drawn_at_mouse(const App& app) {
  const SceneFrameState& s = app.render.scene;
  const bool readout = app.builders.which_3d_show_2d_trace && !app.display.bookmarks_hide_cb_val &&
                       app.render.strip.bookmark_2d_indicator_found;
  return s.show_3d_cursor || readout;
}

HoverPicture hover_picture(const App& app) {
  const SceneFrameState& s = app.render.scene;
  const Strip2dState& strip = app.render.strip;
  const InstanceMenuFlags& menu = app.vis3d.scene.menu;
  HoverPicture h;
  h.values.reserve(std::size(kSceneHoverFlags) + std::size(kSceneHoverNumbers) + std::size(kStripHoverFlags) +
                   std::size(kStripReadOut) + std::size(kMenuHoverFlags) + 6);
  for (const auto f : kSceneHoverFlags) h.values.push_back(s.*f);
  for (const auto f : kSceneHoverNumbers) h.values.push_back(s.*f);
  for (const auto f : kStripHoverFlags) h.values.push_back(strip.*f);
  for (const auto f : kStripReadOut) h.values.push_back(strip.*f);
  h.values.push_back(strip.which_3d_2d_graphs_split_navigate_split_hit_val);
  h.values.push_back(strip.bookmark_2d_indicator_category);
  for (const auto f : kMenuHoverFlags) h.values.push_back(menu.*f);
  h.values.push_back(app.vis3d.scene.which_3d_main_menu_ready);
  // The mouse's place counts only where something is drawn at it.
  const bool at_mouse = drawn_at_mouse(app);
  h.values.push_back(at_mouse ? s.send_mouseX : 0);
  h.values.push_back(at_mouse ? s.send_mouseY : 0);
  h.dr_ready = app.builders.dr.which_3d_dr_ready;
  return h;
}

// The limits, threshold and start panels, their keypads and the name keyboard edit the instance
// that was engaged when they opened: engaging another instance, releasing it or deleting it
// closes them, so that they never show or edit another instance's fields.
void keep_panels_with_their_instance(App& app) {
  SceneFrameState& s = app.render.scene;
  const int engaged_now = app.vis3d.which_3d_engaged;
  const int owner = s.panels_instance;
  if (owner == engaged_now) return;
  s.panels_instance = engaged_now;
  if (owner == 0) return;  // nothing was engaged: the panels open now are the engaged one's
  for (const ScenePanelState& p : scene_panel_states()) {
    s.*p.limits_open = false;
    s.*p.keypad_open = false;
    s.*p.box = 0;
  }
  s.which_3d_name_instance_keyboard_selected = false;
  s.which_3d_input_string.clear();
  s.which_input_3d_string_neg = false;
}

// Each handler's tail: the panels stay with their instance, the building sign names the build the
// release owes (if any), the morphs step, and one frame is requested.
void end_change(App& app) {
  keep_panels_with_their_instance(app);
  advance_background_fade(app);
  app.render.scene.building_sign_slot = release_build_slot(app);
  const int frames = app.render.frames_drawn;
  check_3d_transitions(app);
  if (app.render.frames_drawn == frames) request_3d_overlay_frame(app);  // a morph's frame shows the change too
}

// A left click on global button k.

// Showing the strip turns the 2-D trace option on (no control of its own sets it): the strip's
// curves are converted for the loaded split now, and after each load from then on.
void toggle_2d_strip(App& app) {
  BuildersState& b = app.builders;
  b.which_3d_show_2d_trace = !b.which_3d_show_2d_trace;
  if (b.which_3d_show_2d_trace && !b.enable_2d_trace_cb_val) {
    b.enable_2d_trace_cb_val = true;
    transfer_graph_data_to_double(app);
  }
}

void global_button_click(App& app, int k, const SceneMouse& m) {
  SceneFrameState& s = app.render.scene;
  switch (k) {
    case 0: button8_Click(app); break;
    case 1:
      if (m.ctrl)
        s.show_3d_cursor = !s.show_3d_cursor;
      else
        s.which_3d_text_colour_switch = (s.which_3d_text_colour_switch + 1) % 6;
      break;
    case 2:
      s.which_3d_enable_colourmap_designer = !s.which_3d_enable_colourmap_designer;
      s.which_3d_colourmap_designer_name_map_selected &= s.which_3d_enable_colourmap_designer;  // its keyboard goes too
      break;
    case 3: s.which_3d_show_3d_help = !s.which_3d_show_3d_help; break;
    case 4: toggle_background(app); break;
    case 5: capture_3d_from_scene(app); break;
    case 6: toggle_mag_correction_screen(app); break;
    case 7: s.show_marked_events_pie_charts = !s.show_marked_events_pie_charts; break;
    case 8: (void)create_smoothed_sphere(app, false); break;
    case 9: (void)create_smoothed_sphere(app, true); break;
    case 10: toggle_2d_strip(app); break;
    default: break;
  }
}

// The histograms, the rose, the point compass and the GPS track turn by three angles: a drag
// across turns them about the vertical axis, a drag up or down tilts them, a quarter degree per
// pixel (the dead-reckoning track turns by its own view angles).
bool turned_by_drag_angles(const Visualisation& v) { return turned_by_angles(v.type) && v.type != 11; }

// `dx`, `dy`: the mouse's movement in pixels since the last one. With Alt held ("Hold Alt and move
// mouse for 3rd axis rotation") a drag across turns about the third axis instead.
void drag_angle_turn(Visualisation& v, int dx, int dy, bool alt) {
  if (!turned_by_drag_angles(v)) return;
  constexpr float kDegreesPerPixel = 0.25f;
  const auto turn = [](float& a, float by) { a = std::remainder(a + by, 360.0f); };
  if (alt) {
    turn(v.rotation_angles[2], -kDegreesPerPixel * static_cast<float>(dx));
    return;
  }
  turn(v.rotation_angles[0], kDegreesPerPixel * static_cast<float>(dy));
  turn(v.rotation_angles[1], -kDegreesPerPixel * static_cast<float>(dx));
}

// A rotation-correction instance reads out the turn the drag gave it: degrees about z, y and x
// (the matrix taken as Rz Ry Rx), written in that order.
void read_out_correction(Visualisation& v) {
  if (v.type != 12) return;
  const Matrix4f& m = v.rotation_matrix;
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  const double y = std::asin(std::clamp(-static_cast<double>(m[2]), -1.0, 1.0));
  const double x = std::atan2(m[6], m[10]), z = std::atan2(m[1], m[0]);
  v.correction_angles = {static_cast<float>(z * kDegrees), static_cast<float>(y * kDegrees),
                         static_cast<float>(x * kDegrees)};
}

// "To autorotate a vis, left Alt and slow-drag the vis": releasing a drag made with Alt held
// leaves the instance turning by itself; "To cancel an autorotate, right-click on its centre".
void start_auto_rotate_after_alt_drag(App& app, const SceneMouse& m, bool was_dragging) {
  if (!was_dragging || !m.alt) return;
  // The types turned by angles take Alt for their third axis.
  if (Visualisation* v = engaged(app); v != nullptr && v->type != 11 && !turned_by_drag_angles(*v))
    v->auto_rotate = true;
}

bool cancel_auto_rotate_under(App& app, const SceneMouse& m) {
  const int k = instance_under(app, m);
  Visualisation* v = instance(app, k);
  if (v == nullptr || !(v->auto_rotate || v->auto_wobble)) return false;
  v->auto_rotate = v->auto_wobble = false;
  return true;
}

// "Hold down CTRL and SHIFT and rotate mouse wheel to adjust vis axes font size" (with an
// instance engaged; with none the chord makes the GL window anew).
void step_font_size(App& app, int notches) {
  constexpr float kStep = 0.02f, kMin = 0.1f, kMax = 1.0f;
  float& size = app.render.scene.which_3d_font_size;
  size = std::clamp(size + kStep * static_cast<float>(notches), kMin, kMax);
}

// Unhooking from an instance: a right click on the backdrop closes the engaged instance's menu
// (and opens the add menu), so the scene-wide tools such as the colour-map designer answer.
void release_engaged(App& app) {
  if (engaged(app) == nullptr) return;
  app.vis3d.which_3d_engaged = 0;
  clear_menu_hover(app.vis3d.scene.menu);
}

// A right click on an instance's drawing engages it and opens "Change to visualisation" at the
// click: a line turns it into that type in its place ("Removed" deletes it).
void open_change_menu(App& app, int k, const SceneMouse& m) {
  InstanceScene& sc = app.vis3d.scene;
  app.vis3d.which_3d_engaged = k + 1;
  which_3d_reset_menu_selections(app);
  app.render.scene.which_3d_change_vis_ready_enabled = true;
  sc.which_3d_main_menu_ready = false;
  sc.which_3d_main_menu_x = m.x;
  sc.which_3d_main_menu_y = m.y;
  keep_main_menu_in_view(app);
}

void press_change_menu(App& app, ScenePt p) {
  const int line = main_menu_line_at(main_menu_centre(app), app.io.quillan, p.x, p.y);
  const int type = main_menu_line_type(app.io.quillan, line);
  const int k = app.vis3d.which_3d_engaged - 1;
  close_main_menu(app);
  if (line >= 0) app.render.scene.which_3d_main_menu_selected = line;
  if (type == 0)
    delete_instance(app, k);
  else if (type >= 1)
    (void)change_visualisation_type(app, k, type);
}

void press_left(App& app, const SceneMouse& m, ScenePt p) {
  InstanceScene& sc = app.vis3d.scene;
  if (app.render.scene.which_3d_change_vis_ready_enabled) {
    press_change_menu(app, p);
    return;
  }
  if (sc.which_3d_main_menu) {
    const int line = main_menu_line_at(main_menu_centre(app), app.io.quillan, p.x, p.y);
    const int type = main_menu_line_type(app.io.quillan, line);
    // With no slot left the menu's line says so, and a type line makes nothing.
    if (type >= 1 && app.vis3d.myVizCreated < kVisualisationSlots) {
      CreationRequest rq;
      rq.type = type;
      app.render.scene.which_3d_main_menu_selected = line;
      // Refused at a full table or a second type 16.
      if (create_new_visualisation(app, rq)) scene_cascade_created(app);
    }
    close_main_menu(app);
    return;
  }
  if (scene_name_keyboard_press(app, p)) return;
  if (const int b = global_button_at(global_rows(app), p.x, p.y); b >= 0) {
    global_button_click(app, b, m);
    return;
  }
  if (scene_calibration_press(app, m, p) || scene_keypad_press(app, p)) return;
  if (scene_cascade_press(app, m, p)) return;
  if (hover_instance_menu(app, p) >= 0) {
    if (!full_mag_menu_click(app)) scene_menu_press(app, m, p);
    return;
  }
  if (scene_full_mag_press(app, m, p) || scene_kmeans_node_press(app, m, p) || scene_histogram_pick(app, m, p) ||
      scene_parallel_band_press(app, m, p))
    return;
  const int k = instance_under(app, m);
  if (k < 0) return;
  app.vis3d.which_3d_engaged = k + 1;
  (void)device_orientation_from_scene(app, k);  // only a matched device orientation applies
  scene_cascade_engaged(app, k);
  Visualisation& v = *instance(app, k);
  bool out = false;
  const vec press = sphere_point_of(app, v, m, &out);
  app.render.scene.which_3d_vis_selected_out_of_sphere = out;
  begin_drag(app.vis3d.scene.arcball, v, press);
  scene_dr_begin_drag(app, v, m);
  app.render.scene.mouse_down_selected = true;
}

void press_right(App& app, const SceneMouse& m, ScenePt p) {
  InstanceScene& sc = app.vis3d.scene;
  if (!app.vis3d.opengl_new_system_enable) return;
  if (main_menu_open(app)) {  // a second right click closes the menu
    close_main_menu(app);
    return;
  }
  if (const int b = global_button_at(global_rows(app), p.x, p.y); b >= 0 && global_button_right_click(app, b)) return;
  if (scene_calibration_press(app, m, p)) return;
  if (hover_instance_menu(app, p) >= 0 && scene_menu_press(app, m, p)) return;
  if (hover_global_buttons(app, p) || hover_instance_menu(app, p) >= 0) return;
  if (cancel_auto_rotate_under(app, m)) return;
  if (const int k = instance_drawn_under(app, m); k >= 0) {
    open_change_menu(app, k, m);
    return;
  }
  release_engaged(app);
  sc.which_3d_main_menu = true;
  sc.which_3d_main_menu_ready = false;
  sc.which_3d_main_menu_x = m.x;
  sc.which_3d_main_menu_y = m.y;
  keep_main_menu_in_view(app);
  which_3d_reset_menu_selections(app);
}

// A menu, a global button or the colour-map designer lies under the point.
bool wheel_over_panel(App& app, ScenePt p, int global_button) {
  if (global_button >= 0 || instance_menu_covers(app, p) || scene_designer_covers(app, p)) return true;
  return main_menu_open(app) && main_menu_line_at(main_menu_centre(app), app.io.quillan, p.x, p.y) >= 0;
}

}  // namespace

void panel1_MouseDown(App& app, const SceneMouse& m) {
  if (!inside_window(app, m)) return;
  keep_panels_with_their_instance(app);  // an instance engaged since the last event takes over
  const ScenePt p = scene_point(app, m);
  app.render.scene.send_mouseX = m.x;
  app.render.scene.send_mouseY = m.y;
  // An open menu takes the click before the strip, the designer and the track's controls.
  if (!main_menu_open(app) &&
      (scene_strip_press(app, m, p) || scene_designer_press(app, m, p) || scene_dr_press(app, m, p)))
    return;
  if (m.buttons & kMouseLeft)
    press_left(app, m, p);
  else if (m.buttons & kMouseRight)
    press_right(app, m, p);
  end_change(app);
}

void panel1_MouseMove(App& app, const SceneMouse& m) {
  SceneFrameState& s = app.render.scene;
  const bool dragging = s.mouse_down_selected && (m.buttons & kMouseLeft);
  if (!dragging && !inside_window(app, m)) return;
  if (!app.render.render3d) return;
  const HoverPicture before = dragging ? HoverPicture{} : hover_picture(app);
  const int moved_x = m.x - s.send_mouseX, moved_y = m.y - s.send_mouseY;
  s.send_mouseX = m.x;
  s.send_mouseY = m.y;
  s.opengl_window_enter = true;
  if (scene_calibration_move(app, m, scene_point(app, m))) {
    app.render.mouse_move = 1;
    end_change(app);
    return;
  }
  if (dragging) {
    if (scene_parallel_band_drag(app, scene_point(app, m)) || scene_menu_drag(app, m, scene_point(app, m))) {
      app.render.mouse_move = 1;
      end_change(app);
      return;
    }
    if (Visualisation* v = engaged(app)) {
      bool out = false;
      const vec curr = sphere_point_of(app, *v, m, &out);
      s.which_3d_vis_selected_out_of_sphere = out;
      drag_instance(app.vis3d.scene.arcball, *v, curr);
      drag_angle_turn(*v, moved_x, moved_y, m.alt);
      read_out_correction(*v);
      scene_dr_drag(app, *v, m);
    }
  } else {
    const ScenePt p = scene_point(app, m);
    // A held strip control, colour stop or drift arrow draws its own frame when it moves.
    if (!main_menu_open(app) &&
        (scene_strip_move(app, m, p) || scene_designer_move(app, m, p) || scene_dr_move(app, m, p)))
      return;
    hover_at(app, p);
    hover_information(app, m, p);
    s.which_3d_ortho_ready = !main_menu_open(app) && over_axis_gizmo(app, m);
    scene_name_keyboard_hover(app, p);
    const bool placing_node = scene_kmeans_node_hover(app, p);  // the node follows the mouse
    scene_strip_hover(app, p), scene_designer_hover(app, p), scene_dr_hover(app, p);
    // A move that lights nothing new and moves nothing drawn costs no frame (a morph or the
    // backdrop's fade under way steps with every event, and draws its frame).
    const bool stepping = morph_in_progress(app) || s.which_3d_bkgd_enabled_first;
    if (!placing_node && !stepping && hover_picture(app) == before) return;
  }
  app.render.mouse_move = 1;
  end_change(app);
}

void panel1_MouseWheel(App& app, const SceneMouse& m) {
  if (!inside_window(app, m) || m.wheel_steps == 0) return;
  keep_panels_with_their_instance(app);
  const ScenePt p = scene_point(app, m);
  const int button = global_button_at(global_rows(app), p.x, p.y);
  // The wheel acts on the topmost thing under the pointer: over a menu, a button or the designer
  // it never reaches the instance drawn beneath.
  const bool over_panel = wheel_over_panel(app, p, button);
  if ((button >= 0 && global_button_wheel(app, button, m)) || scene_calibration_wheel(app, m) ||
      (!over_panel && scene_device_orientation_wheel(app, instance_under(app, m), m))) {
    end_change(app);
    return;
  }
  // Ctrl + Shift with nothing engaged makes the GL window anew.
  if (m.ctrl && m.shift && engaged(app) == nullptr) {
    recreate_3d_window(app);
    end_change(app);
    return;
  }
  if (m.ctrl && m.shift) {
    step_font_size(app, m.wheel_steps);
    end_change(app);
    return;
  }
  if (hover_instance_menu(app, scene_point(app, m)) >= 0 && full_mag_menu_wheel(app, m.wheel_steps)) {
    end_change(app);
    return;
  }
  if (const ScenePt p = scene_point(app, m);
      scene_strip_wheel(app, m, p) || scene_designer_wheel(app, m, p) || scene_dr_wheel(app, m, p))
    return;
  if (!scene_menu_wheel(app, m, scene_point(app, m)) && !over_panel)
    if (const int k = instance_under(app, m); k >= 0) wheel_zoom_instance(*instance(app, k), m);
  end_change(app);
}

void panel1_MouseUp(App& app, const SceneMouse& m) {
  if (!app.render.render3d) return;
  keep_panels_with_their_instance(app);
  SceneFrameState& s = app.render.scene;
  const bool was_dragging = s.mouse_down_selected;
  s.mouse_down_selected = false;
  s.which_3d_vis_selected_out_of_sphere = false;
  scene_strip_release(app), scene_designer_release(app), scene_dr_release(app), scene_parallel_band_release(app);
  run_requested_exports(app, app.vis3d.which_3d_engaged - 1);  // the exports the press asked for
  if (!was_dragging && !inside_window(app, m)) {
    // The press on a row already changed its setting: the rebuild it owes runs wherever the button
    // comes up, and its "Building ..." box goes with it.
    if (scene_menu_release(app)) end_change(app);
    return;
  }
  start_auto_rotate_after_alt_drag(app, m, was_dragging);
  scene_instance_release(app, m, instance_under(app, m), was_dragging);
  (void)scene_menu_release(app);
  end_change(app);
}

bool panel1_KeyDown(App& app, const SceneKey& k) {
  return app.render.render3d && scene_designer_key(app, k);
}

void scene_mouse_enter(App& app) {
  app.render.scene.opengl_window_enter = true;
  if (app.render.render3d) request_3d_overlay_frame(app);
}

void scene_mouse_leave(App& app) {
  app.render.scene.opengl_window_enter = false;
  app.render.scene.which_3d_ortho_ready = false;
  hover_global_buttons(app, {1e9, 1e9});
  clear_menu_hover(app.vis3d.scene.menu);
  scene_strip_hover(app, {1e9, 1e9}), scene_designer_hover(app, {1e9, 1e9}), scene_dr_hover(app, {1e9, 1e9});
  if (app.render.render3d) request_3d_overlay_frame(app);
}

}  // namespace trevant
