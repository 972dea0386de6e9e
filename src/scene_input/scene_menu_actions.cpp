#include "scene_input/scene_menu_actions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/app.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/frame_rules.h"
#include "render/frame/obj_mesh.h"
#include "app/render_state.h"
#include "render/frame/scene_panels.h"
#include "render/frame/widgets.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_zoom.h"
#include "app/display_state.h"
#include "traces/display/view_range.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/histogram.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/parallel_node_ops.h"
#include "vis3d/builders/sweep.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using F = InstanceMenuFlags;
using B = BuildersState;
using K = MenuActionKind;
using R = MenuRebuild;

struct RowRule {
  MenuFlag hover;
  MenuAction action;
};

constexpr double kNoTop = std::numeric_limits<double>::infinity();
constexpr int kNodeToNodeType = 50;
constexpr double kMaxIslandChoice = 1000;  // islands are numbered 1 ... islands_present

// The rows whose action their field and list do not tell.
const RowRule kRowRules[] = {
    {&F::which_3d_reset_ready, {.kind = K::ResetOrientation}},
    {&F::which_3d_copy_instance_ready, {.kind = K::Copy}},
    {&F::which_3d_clear_the_board_ready, {.kind = K::LineUp}},
    {&F::which_3d_1d2d_hist_bins_x_selected_ready,
     {.kind = K::Step, .lo = 1, .hi = kHistMaxBins, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_hist_bins_y_selected_ready,
     {.kind = K::Step, .lo = 1, .hi = kHistMaxBins, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_3d_hist_bins_selected_ready,
     {.kind = K::Step, .lo = 1, .hi = kHist3dMaxBins, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_kmeans_k_ready, {.kind = K::Step, .lo = 1, .hi = kKmeansNodes, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_kmeans_highlight_node_ready,
     {.kind = K::Step, .lo = 1, .hi = kKmeansNodes, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_kmeans_push_cluster_ready, {.kind = K::Step, .lo = 0, .hi = kKmeansNodes, .step = 1}},
    {&F::which_3d_1d2d_hist_water_level_ready, {.kind = K::Step, .lo = 0, .hi = 100, .step = 5, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_hist_island_ready, {.kind = K::Step, .lo = 1, .hi = kMaxIslandChoice, .step = 1}},
    {&F::which_3d_1d2d_hist_selection_tag_ready, {.kind = K::Step, .lo = 1, .hi = 9, .step = 1}},
    {&F::which_3d_1d2d_hist_select_island_ready, {.kind = K::HistogramSelection, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_hist_tag_islands_ready, {.kind = K::HistogramSelection, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_hist_select_bins_ready, {.kind = K::HistogramSelection, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_hist_mark_rows_ready, {.kind = K::HistogramSelection, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_hist_clear_bins_ready, {.kind = K::ClearBins}},
    // The instance's range follows the trace view or the white lines: rebuilt on either choice.
    {&F::which_3d_white_line_window_ready, {.kind = K::Toggle, .rebuild = R::Prepared}},
    // A single colour's place in the colour map (per thousand); choosing one colours by it.
    {&F::which_3d_single_colour_ready, {.kind = K::Step, .lo = 0, .hi = 1000, .step = 50, .rebuild = R::Prepared}},
    {&F::which_3d_node_to_node_select_start_node,
     {.kind = K::Step, .lo = 1, .hi = kNodeToNodeNodes, .step = 1, .rebuild = R::NodeToNode}},
    {&F::which_3d_node_to_node_max_path_length,
     {.kind = K::Step, .lo = 2, .hi = kNodeToNodeNodes, .step = 1, .rebuild = R::NodeToNode}},
    {&F::which_3d_parallel_coords_opacity_ready,
     {.kind = K::Step, .lo = 0.01, .hi = 1, .step = 0.01, .rebuild = R::Recolour}},
    {&F::which_3d_3d_plot_subtract_second_mass_acc,
     {.kind = K::Step, .lo = kBodyMassMin, .hi = kNoTop, .step = 0.1, .rebuild = R::Prepared}},
    {&F::which_3d_channel_col_selected_ready, {.kind = K::Channel, .rebuild = R::Prepared}},
    // Keeping the loops as references changes nothing the builder reads.
    {&F::which_3d_kmeans_negate_sphere_store_orbits_as_refs, {.kind = K::Toggle}},
    {&F::which_3d_1d2d_find_convex_hull_ready,
     {.kind = K::Toggle, .request = &B::which_3d_1d2d_find_convex_hull_ready_export_go, .rebuild = R::Prepared}},
    {&F::which_3d_roseplot_export_histogram_ready,
     {.kind = K::Request, .request = &B::which_3d_roseplot_export_histogram_ready_go}},
    {&F::which_3d_1d2d_export_1d_graph_and_cumu_freq_ready,
     {.kind = K::Request, .request = &B::which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go}},
    {&F::which_3d_export_3dhist_ready, {.kind = K::Request, .request = &B::export_3d_hist_data_new_vis_go}},
    {&F::which_3d_node_to_node_export_pattern, {.kind = K::Request, .request = &B::export_node_to_node_pattern_go}},
    {&F::which_3d_bh_export_structure_ready, {.kind = K::Request, .request = &B::export_bh_structure_go}},
    {&F::which_3d_bh_import_structure_ready, {.kind = K::Request, .request = &B::import_bh_structure_go}},
    {&F::which_3d_export_cluster_stats, {.kind = K::Request, .request = &B::export_3d_dotplot_cluster_stats_go}},
    {&F::which_3d_mouse_export_3d_point_ready,
     {.kind = K::Request, .request = &B::which_3d_mouse_export_3d_point_ready_go}},
    {&F::which_3d_1d2d_hist_export_ready, {.kind = K::Request, .request = &B::which_3d_1d2d_hist_export_ready_go}},
    // The general buttons and sub-buttons.
    {&F::which_3d_delete_ready, {.kind = K::Delete}},
    {&F::which_3d_jump_to_data_ready, {.kind = K::JumpToData}},
    {&F::which_3d_selected_ready5, {.kind = K::Rename}},
    {&F::which_3d_selected_ready1, {.kind = K::RotateDrag}},
    {&F::which_3d_selected_ready3, {.kind = K::MoveDrag}},
    {&F::which_3d_selected_ready2, {.kind = K::Step, .lo = kInstanceScaleMin, .hi = kInstanceScaleMax, .step = 0.05}},
    // The wheel zoom reads the sensitivity within 1 ... 10.
    {&F::which_3d_mouse_sense_auto_ready, {.kind = K::Step, .lo = 1, .hi = 10, .step = 1}},
    // Settings the builders read, held to what they can hold. Where nothing fixes a top, the
    // range is a choice that keeps the build bounded: an x stretch of 0.1 ... 10, a density
    // distance of 0.01 ... 2, a height modulation and a GPS vertical scale of 0 ... 1000 percent,
    // bin-width factors of 0.1 ... 10 and a spherical-histogram resolution of 10 ... 300 rings.
    {&F::which_3d_dyn_colour_selected_ready,
     {.kind = K::Step, .lo = 0, .hi = kColourmapBankMaps - 1, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_hist_colour_map_selected_ready,
     {.kind = K::Step, .lo = 0, .hi = kColourmapBankMaps - 1, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_dubai_colourmap_select_ready,
     {.kind = K::Step, .lo = 0, .hi = kColourmapBankMaps - 1, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_gps_elevation_grid_colourmap_dyn_ready,
     {.kind = K::Step, .lo = 0, .hi = kColourmapBankMaps - 1, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_AR_selected_ready, {.kind = K::Step, .lo = 0, .hi = 2, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_xyzplot_stretch_x_axis_ready,
     {.kind = K::Step, .lo = 0.1, .hi = 10, .step = 0.1, .rebuild = R::Prepared}},
    {&F::which_3d_3d_plot_subtract_second_pitch_acc,
     {.kind = K::Step, .lo = kPitchSmoothingMin, .hi = 1000, .step = 1, .rebuild = R::Prepared}},
    // The cluster whose events take the marked value (0: every cluster number replaces the marked
    // events), and that value: one of the nine marked-event colours.
    {&F::which_3d_kmeans_convert_cluster_ready,
     {.kind = K::Step, .lo = 0, .hi = kKmeansNodes, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_kmeans_convert_value_ready, {.kind = K::Step, .lo = 1, .hi = 9, .step = 1, .rebuild = R::Prepared}},
    // The spheres' diameters in the plot's units (its points lie within -1 ... 1).
    {&F::which_3d_kmeans_negate_sphere_diameter_ready,
     {.kind = K::Step, .lo = 0.05, .hi = 4, .step = 0.05, .rebuild = R::Prepared}},
    {&F::which_3d_kmeans_posate_sphere_diameter_ready,
     {.kind = K::Step, .lo = 0.05, .hi = 4, .step = 0.05, .rebuild = R::Prepared}},
    {&F::which_3d_dubai_marked_value_ready, {.kind = K::Step, .lo = 0, .hi = 9, .step = 1, .rebuild = R::Prepared}},
    // The builder holds the fix to the ones drawn.
    {&F::which_3d_gps_single_point_fix_ready,
     {.kind = K::Step, .lo = 0, .hi = std::numeric_limits<std::int32_t>::max(), .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_DBC_epsilon_ready, {.kind = K::Step, .lo = 0.01, .hi = 2, .step = 0.01, .rebuild = R::Prepared}},
    {&F::which_3d_ball_height_adjust_ready, {.kind = K::Step, .lo = 0, .hi = 1000, .step = 10, .rebuild = R::Prepared}},
    {&F::which_3d_gps_vert_scale_ready, {.kind = K::Step, .lo = 0, .hi = 1000, .step = 10, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_divide_x_ready, {.kind = K::Step, .lo = 0.1, .hi = 10, .step = 0.1, .rebuild = R::Prepared}},
    {&F::which_3d_1d2d_divide_y_ready, {.kind = K::Step, .lo = 0.1, .hi = 10, .step = 0.1, .rebuild = R::Prepared}},
    {&F::which_3d_dubai_resolution_ready, {.kind = K::Step, .lo = 10, .hi = 300, .step = 10, .rebuild = R::Prepared}},
    {&F::which_3d_parallel_coords_histograms_ready,
     {.kind = K::Step, .lo = 1, .hi = kAxisHistCells, .step = 1, .rebuild = R::Prepared}},
    {&F::which_3d_apply_to_all_orientation_corrections_ready, {.kind = K::Step, .lo = 0, .hi = 1, .step = 1}},
    // Display modes the drawing reads, stepped through their states (the ball's sphere and quads,
    // the histogram's surface, the spike blocks).
    {&F::which_3d_sphere_ready, {.kind = K::Step, .lo = 0, .hi = 2, .step = 1}},
    {&F::which_3d_quads_ready, {.kind = K::Step, .lo = 0, .hi = 2, .step = 1}},
    {&F::which_3d_1d2d_hist_surf_ready, {.kind = K::Step, .lo = 0, .hi = 2, .step = 1}},
    {&F::which_3d_dubai_spike_intensity_blocks_ready, {.kind = K::Step, .lo = 0, .hi = 2, .step = 1}},
    {&F::which_3d_compass_animal_select_ready, {.kind = K::Step, .lo = 0, .hi = std::size(kAnimalMeshFiles), .step = 1}},
    {&F::which_3d_copy_limits_selected_ready, {.kind = K::CopyLimits, .rebuild = R::Prepared}},
    {&F::which_3d_kmeans_delete_nodes_ready, {.kind = K::DeleteNodes, .rebuild = R::Prepared}},
    {&F::which_3d_kmeans_restore_marked_ready, {.kind = K::RestoreMarked}},
    {&F::which_3d_generate_node_to_node_vis, {.kind = K::NodeToNodeView}},
};

bool colourmap_row(const MenuEntry& e) {
  return e.hover == &F::which_3d_dyn_colour_selected_ready || e.hover == &F::which_3d_1d2d_hist_colour_map_selected_ready ||
         e.hover == &F::which_3d_dubai_colourmap_select_ready ||
         e.hover == &F::which_3d_gps_elevation_grid_colourmap_dyn_ready;
}

bool whole_number_field(const MenuEntry& e) {
  return std::holds_alternative<bool Visualisation::*>(e.field.member) ||
         std::holds_alternative<std::int32_t Visualisation::*>(e.field.member);
}

void set_field(const MenuEntry& e, Visualisation& v, double x) {
  std::visit(
      [&](auto m) {
        if constexpr (!std::is_same_v<decltype(m), std::monostate>) {
          using T = std::remove_reference_t<decltype(v.*m)>;
          if constexpr (std::is_same_v<T, bool>)
            v.*m = x != 0;
          else
            v.*m = static_cast<T>(x);
        }
      },
      e.field.member);
}

// The engaged instance's slot (from 0), or -1.
int engaged_slot(const App& app) {
  const VisModelState& vm = app.vis3d;
  const int k = vm.which_3d_engaged - 1;
  if (!vm.opengl_new_system_enable || k < 0 || k >= std::min(vm.myVizCreated, kVisualisationSlots)) return -1;
  return k;
}

struct RowHit {
  int slot = -1;
  MenuRow row;
};

// The row of the engaged instance's menu under scene point p.
std::optional<RowHit> row_under(const App& app, ScenePt p) {
  const int k = engaged_slot(app);
  if (k < 0) return std::nullopt;
  std::vector<MenuRow> rows =
      engaged_menu_rows(app, scene_half_width(app.render.opengl_3d_width_val, app.render.opengl_3d_height_val));
  const int i = menu_row_at(rows, p.x, p.y);
  if (i < 0) return std::nullopt;
  return RowHit{k, std::move(rows[static_cast<std::size_t>(i)])};
}

// The exclude sphere switched on starts at the points' mean; a new size or centring counts its
// share of the points again at the rebuild.
void exclude_sphere_changed(const MenuEntry& e, Visualisation& v) {
  if (!v.exclude_sphere) return;
  if (e.hover == &F::which_3d_kmeans_negate_sphere) v.sphere_centre_refresh = true;
  if (e.hover == &F::which_3d_kmeans_negate_sphere || e.hover == &F::which_3d_kmeans_negate_sphere_diameter_ready ||
      e.hover == &F::which_3d_kmeans_sphere_auto_centre_ready)
    v.sphere_percentage_refresh = true;
}

void after_change(App& app, int k, MenuRebuild rebuild) {
  switch (rebuild) {
    case R::Prepared: {
      InstanceScene& sc = app.vis3d.scene;
      sc.my_viz_mouse_up_prepare = true;
      sc.my_viz_mouse_up_prepare_instance = k;
      sc.my_viz_mouse_up_prepare_type = app.vis3d.myViz[static_cast<std::size_t>(k)].type;
      break;
    }
    case R::Recolour: parallel_coordinates_intensity_adjust(app, k); break;
    case R::NodeToNode: call_builder(app, "create_node_to_node_new_vis", k); break;
    case R::None: break;
  }
}

// Steps the number or channel of `e` on instance k by n steps; false for other rows.
bool step_row(App& app, const MenuRow& row, int k, int n) {
  const MenuEntry& e = *row.table_entry;
  const MenuAction a = menu_action(e, row.section);
  if ((a.kind != K::Step && a.kind != K::Channel) || e.field.empty()) return false;
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  const double by = a.kind == K::Step ? a.step : 1.0;
  set_field(e, v, held_menu_value(app, e, v, menu_field_value(e, v) + n * by));
  if (e.hover == &F::which_3d_single_colour_ready) v.colour_by_channel = false;
  exclude_sphere_changed(e, v);
  // A start node the user chose is kept by the builder.
  if (const auto* f = std::get_if<std::int32_t Visualisation::*>(&e.field.member);
      f != nullptr && *f == &Visualisation::node_to_node_start_node)
    v.node_to_node_start_set = true;
  after_change(app, k, a.rebuild);
  return true;
}

// The limits rows ("Axes limits", "Colour limits", "Set X-Y range", the ball's "Height mode: ")
// switch the instance's user limits; their panel opens with them, left of the menu column at the
// row, and closes with them.
void show_limits_panel(App& app, const MenuEntry& e, const Visualisation& v, ScenePt p) {
  const auto* f = std::get_if<bool Visualisation::*>(&e.field.member);
  if (f == nullptr || (*f != &Visualisation::user_limits_set && *f != &Visualisation::height_user_limits)) return;
  SceneFrameState& s = app.render.scene;
  const bool hist = e.hover == &F::which_3d_1d2d_hist_set_xy_range_selected_ready;
  bool& open = hist ? s.which_3d_view_1d2d_hist_limits : s.which_3d_view_2d3d_limits;
  double& x = hist ? s.which_3d_1d2d_hist_limits_panel_x : s.which_3d_2d3d_limits_panel_x;
  double& y = hist ? s.which_3d_1d2d_hist_limits_panel_y : s.which_3d_2d3d_limits_panel_y;
  open = v.**f;
  if (!open) return;
  // The panel reaches about 0.85 left of its origin, 0.3 right of it (its keypad further) and 0.8
  // below it: it goes left of the menu's columns, at the row's height, wholly inside the view.
  const int w = std::max(app.render.opengl_3d_width_val, 1), h = std::max(app.render.opengl_3d_height_val, 1);
  const double half_w = scene_half_width(w, h);
  double menu_left = p.x;
  for (const MenuRow& r : engaged_menu_rows(app, half_w)) menu_left = std::min(menu_left, r.box.bounds().x0);
  const double keypad = keypad_reach_right(hist ? ScenePanel::Hist1d2d : ScenePanel::Limits2d3d);
  x = std::max(-half_w + 0.9, menu_left - std::max(0.35, keypad + 0.05));
  y = std::clamp(p.y + 0.05, -1.5 + 0.85, 1.4);
}

void click_row(App& app, const SceneMouse& m, const MenuRow& row, int k, ScenePt p) {
  const MenuEntry& e = *row.table_entry;
  const MenuAction a = menu_action(e, row.section);
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  switch (a.kind) {
    case K::Toggle:
      if (m.ctrl && a.request != nullptr) {
        app.builders.*a.request = true;
        break;
      }
      set_field(e, v, menu_field_value(e, v) != 0 ? 0 : 1);
      // The islands are found with the hull and its water levels.
      if (e.hover == &F::which_3d_1d2d_hist_islands_ready && v.islands_enabled) v.hull_and_levels = true;
      exclude_sphere_changed(e, v);
      // Back on the trace view: the range is the view's again at the rebuild.
      if (e.hover == &F::which_3d_white_line_window_ready && !v.white_line_window && v.tracking) {
        v.start_event = app.mainloop.Left_extreme_value;
        v.stop_event = app.mainloop.Right_extreme_value;
      }
      show_limits_panel(app, e, v, p);
      after_change(app, k, a.rebuild);
      // Switched on over its row: the loops of the moment become the references.
      if (e.hover == &F::which_3d_kmeans_negate_sphere_store_orbits_as_refs && app.vis3d.scene.menu.*e.hover &&
          v.loops_as_references)
        keep_loops_as_references(v);
      break;
    case K::Step:
    case K::Channel: step_row(app, row, k, 1); break;
    case K::Request: app.builders.*a.request = true; break;
    case K::Copy:
      (void)which_3d_copy_instance(app, k);  // refused at a full table and for single-instance types
      which_3d_reset_menu_selections(app);
      break;
    case K::LineUp:
      which_3d_clear_the_board(app);
      which_3d_reset_menu_selections(app);
      break;
    case K::ResetOrientation: reset_rotation(app.vis3d.scene.arcball, v); break;
    case K::Delete: delete_instance(app, k); break;
    case K::JumpToData: jump_to_instance_data(app, k); break;
    case K::Rename: {
      SceneFrameState& s = app.render.scene;
      s.which_3d_name_instance_keyboard_selected = true;
      s.which_3d_name_instance_keyboard_key_ready = false;
      s.which_3d_name_instance_chars.clear();
      break;
    }
    case K::RotateDrag:
    case K::MoveDrag: {
      // The drag is the scene's own: the move handler turns the engaged instance, or moves it
      // while the move row's hover flag is held (hover flags stand still during a drag).
      bool out = false;
      const vec press = sphere_point(m.x - v.screen_x, v.screen_y - m.y,
                                     rotation_sphere_radius(v, app.render.opengl_3d_height_val), &out);
      begin_drag(app.vis3d.scene.arcball, v, press);
      app.render.scene.mouse_down_selected = true;
      if (a.kind == K::RotateDrag) app.vis3d.scene.menu.which_3d_selected_reset_ready1_hold = true;
      break;
    }
    case K::CopyLimits:
      // Entries 0-7 hold the data minimum and maximum of x, y, z and colour, 8-15 the user's.
      std::copy_n(v.limits_2d3d.begin(), 8, v.limits_2d3d.begin() + 8);
      after_change(app, k, a.rebuild);
      break;
    case K::RestoreMarked: (void)restore_marked_events(app); break;
    case K::DeleteNodes:
      v.kmeans_nodes_added = 0;
      v.kmeans_add_node = false;
      after_change(app, k, a.rebuild);
      break;
    case K::NodeToNodeView: {
      // Made beside this instance (towards the middle of the view), not over it; the creation
      // engages it and builds it on the mouse-up.
      InstanceScene& sc = app.vis3d.scene;
      const int w = std::max(app.render.opengl_3d_width_val, 1), h = std::max(app.render.opengl_3d_height_val, 1);
      const int gap = static_cast<int>(0.45 * h);
      const int x = v.screen_x > w / 2 ? v.screen_x - gap : v.screen_x + gap;
      sc.which_3d_main_menu_x = std::clamp(x, h / 5, std::max(w - h / 5, h / 5));
      sc.which_3d_main_menu_y = std::clamp(v.screen_y, h / 5, std::max(h - h / 5, h / 5));
      CreationRequest rq;
      rq.type = kNodeToNodeType;
      (void)create_new_visualisation(app, rq);  // refused at a full table
      break;
    }
    case K::HistogramSelection:
      if (e.hover == &F::which_3d_1d2d_hist_select_island_ready) v.select_island_request = true;
      else if (e.hover == &F::which_3d_1d2d_hist_tag_islands_ready) v.tag_islands_request = true;
      else if (e.hover == &F::which_3d_1d2d_hist_mark_rows_ready) v.row_marked_event_value = v.selection_tag;
      else v.select_bins_request = true;
      after_change(app, k, a.rebuild);
      break;
    case K::ClearBins:
      std::fill(v.hist_bin_selected.begin(), v.hist_bin_selected.end(), std::uint8_t{0});
      v.row_flags.fill(false);
      break;
    case K::None: break;
  }
}

}  // namespace

MenuAction menu_action(const MenuEntry& e, MenuSection section) {
  if (e.hover != nullptr)
    for (const RowRule& r : kRowRules)
      if (r.hover == e.hover) return r.action;
  if (e.list != MenuList::None && std::holds_alternative<std::int32_t Visualisation::*>(e.field.member))
    return {.kind = K::Channel, .rebuild = R::Prepared};
  if (const auto* f = std::get_if<bool Visualisation::*>(&e.field.member)) {
    // The general buttons show and place the instance; of them only tracking changes its build.
    const bool builds = section != MenuSection::General || *f == &Visualisation::tracking;
    return {.kind = K::Toggle, .rebuild = builds ? R::Prepared : R::None};
  }
  return {};
}

int menu_channel_count(const App& app, const MenuEntry& e, int type) {
  const VisModelState& m = app.vis3d;
  const bool hist3d = type == 8;
  switch (e.list) {
    case MenuList::FirstChannel: return hist3d ? m.opengl_3d_hist_xyz_labels : m.opengl_3d_dot_x_labels;
    case MenuList::SecondChannel: return hist3d ? m.opengl_3d_hist_xyz_labels : m.opengl_3d_dot_y_labels;
    case MenuList::ThirdChannel: return hist3d ? m.opengl_3d_hist_xyz_labels : m.opengl_3d_dot_z_labels;
    case MenuList::FirstChannelAltitude: return m.opengl_1d2d_hist_x_labels;
    case MenuList::SecondChannelAltitude: return m.opengl_1d2d_hist_y_labels;
    case MenuList::None:  // the colour channel
      return type == 1 ? m.opengl_1d2d_dotplot_colour_labels : m.opengl_3d_dotplot_colour_labels;
    default: return static_cast<int>(menu_list(e.list).size());
  }
}

double menu_field_value(const MenuEntry& e, const Visualisation& v) {
  return std::visit(
      [&](auto m) -> double {
        if constexpr (std::is_same_v<decltype(m), std::monostate>)
          return 0.0;
        else
          return static_cast<double>(v.*m);
      },
      e.field.member);
}

double held_menu_value(const App& app, const MenuEntry& e, const Visualisation& v, double x) {
  if (!std::isfinite(x)) return menu_field_value(e, v);
  if (whole_number_field(e)) x = std::round(x);
  const MenuAction a = menu_action(e, MenuSection::Type);
  // The colour-map rows step through the maps that exist, not the bank's empty (black) places.
  if (colourmap_row(e)) return std::clamp(x, 0.0, colourmaps_in_bank(app) - 1.0);
  switch (a.kind) {
    case K::Step: return std::clamp(x, a.lo, a.hi);
    case K::Channel: return std::clamp(x, 0.0, std::max(0.0, menu_channel_count(app, e, v.type) - 1.0));
    case K::Toggle: return x != 0 ? 1.0 : 0.0;
    default: return x;
  }
}

bool scene_menu_press(App& app, const SceneMouse& m, ScenePt p) {
  const std::optional<RowHit> hit = row_under(app, p);
  if (!hit) return false;
  if (hit->row.table_entry == nullptr) return true;  // the dead-reckoning rows answer in their view
  if (!hit->row.no_effect.empty()) return true;  // dimmed: nothing to act on
  if (m.buttons & kMouseLeft)
    click_row(app, m, hit->row, hit->slot, p);
  else if (m.buttons & kMouseRight)
    step_row(app, hit->row, hit->slot, -1);
  return true;
}

bool scene_menu_wheel(App& app, const SceneMouse& m, ScenePt p) {
  const std::optional<RowHit> hit = row_under(app, p);
  if (!hit || hit->row.table_entry == nullptr || m.wheel_steps == 0) return false;
  if (!hit->row.no_effect.empty()) return true;
  if (!step_row(app, hit->row, hit->slot, m.wheel_steps)) return false;
  (void)scene_menu_release(app);  // no button is released after a wheel step: rebuild now
  return true;
}

namespace {
// The builder the mouse-up runs for an instance of `type`: in the day and time-of-day mode the
// day-series builders; the view-change dispatch otherwise, which rebuilds every type the standard
// one does and parallel coordinates too.
std::string_view release_builder(const App& app, int type) {
  return app.io.quillan ? sweep_builder(type, true, SweepVariant::Standard)
                        : sweep_builder(type, false, SweepVariant::ViewChange);
}
}  // namespace

int release_build_slot(const App& app) {
  const InstanceScene& sc = app.vis3d.scene;
  const int k = sc.my_viz_mouse_up_prepare_instance;
  if (!sc.my_viz_mouse_up_prepare || k < 0 || k >= std::min(app.vis3d.myVizCreated, kVisualisationSlots)) return -1;
  const std::string_view name = release_builder(app, sc.my_viz_mouse_up_prepare_type);
  const auto it = app.builders.builder_table.find(name);
  return name.empty() || it == app.builders.builder_table.end() || !it->second ? -1 : k;
}

bool scene_menu_release(App& app) {
  InstanceScene& sc = app.vis3d.scene;
  sc.menu.which_3d_selected_reset_ready1_hold = false;
  if (!sc.my_viz_mouse_up_prepare) return false;
  sc.my_viz_mouse_up_prepare = false;
  const int k = sc.my_viz_mouse_up_prepare_instance;
  if (k < 0 || k >= std::min(app.vis3d.myVizCreated, kVisualisationSlots)) return false;
  const std::string_view name = release_builder(app, sc.my_viz_mouse_up_prepare_type);
  if (name.empty()) return false;
  call_builder(app, name, k);
  return true;
}

bool scene_menu_drag(App& app, const SceneMouse& m, ScenePt p) {
  if (!app.render.scene.mouse_down_selected || !(m.buttons & kMouseLeft) || !app.vis3d.scene.menu.which_3d_selected_ready3)
    return false;
  const int k = engaged_slot(app);
  if (k < 0) return false;
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  v.pos_x = p.x;
  v.pos_y = p.y;
  place_on_screen(v, app.render.opengl_3d_width_val, app.render.opengl_3d_height_val);
  return true;
}

void delete_instance(App& app, int k) {
  VisModelState& vm = app.vis3d;
  if (k < 0 || k >= std::min(vm.myVizCreated, kVisualisationSlots)) return;
  Visualisation& v = vm.myViz[static_cast<std::size_t>(k)];
  v.type = 0;  // "Removed": the slot stays, so the instances after it keep their numbers
  v.created = false;
  v.tracking = false;
  if (vm.which_3d_engaged == k + 1) vm.which_3d_engaged = 0;
  InstanceScene& sc = vm.scene;
  if (sc.my_viz_mouse_up_prepare_instance == k) sc.my_viz_mouse_up_prepare = false;
  SceneFrameState& s = app.render.scene;
  s.which_3d_view_2d3d_limits = s.which_3d_view_1d2d_hist_limits = false;
  s.which_3d_name_instance_keyboard_selected = false;
  if (s.which_3d_selected == k + 1) s.which_3d_selected = 0;
  which_3d_reset_menu_selections(app);
}

void jump_to_instance_data(App& app, int k) {
  if (k < 0 || k >= std::min(app.vis3d.myVizCreated, kVisualisationSlots)) return;
  const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  // Both ends move in one pass of the view update, which keeps them inside the split.
  TraceDisplayState& d = app.display;
  d.Left_extreme.set_value(v.start_event);
  d.Right_extreme.set_value(v.stop_event);
  update_slider_bar_checkboxes(app);
  app.mainloop.request_redraw();
}

std::string typed_name_after_key(std::string typed, std::string_view key) {
  if (key == "Del") {
    if (!typed.empty()) typed.pop_back();
  } else if (typed.size() < kInstanceNameChars) {
    if (key == "Space")
      typed += ' ';
    else if (key.size() == 1)
      typed += key;
  }
  return typed;
}

bool scene_name_keyboard_press(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  if (!s.which_3d_name_instance_keyboard_selected) return false;
  const std::string_view key = keyboard_key_label(keyboard_key_at(p.x, p.y));
  if (key == "Ent" || key.empty()) {
    const int k = engaged_slot(app);
    if (key == "Ent" && k >= 0 && !s.which_3d_name_instance_chars.empty()) {
      app.vis3d.myViz[static_cast<std::size_t>(k)].name = s.which_3d_name_instance_chars;
    }
    s.which_3d_name_instance_keyboard_selected = false;
    s.which_3d_name_instance_keyboard_key_ready = false;
    return true;
  }
  s.which_3d_name_instance_chars = typed_name_after_key(std::move(s.which_3d_name_instance_chars), key);
  return true;
}

void scene_name_keyboard_hover(App& app, ScenePt p) {
  SceneFrameState& s = app.render.scene;
  if (!s.which_3d_name_instance_keyboard_selected) return;
  const int key = keyboard_key_at(p.x, p.y);
  s.which_3d_name_instance_keyboard_key_ready = key >= 0;
  if (key < 0) return;
  s.which_3d_colourmap_name_x = key % kKeyboardColumns;
  s.which_3d_colourmap_name_y = key / kKeyboardColumns;
}

std::array<double, 3> instance_point_under(const Visualisation& v, ScenePt p) {
  const double s = v.scale != 0 ? v.scale : 1.0;
  const std::array<double, 3> d{(p.x - v.pos_x) / s, (p.y - v.pos_y) / s, 0.0};
  // The turn is a rotation (column-major): its transpose takes the view back to the instance.
  const Matrix4f t = instance_turn(v);
  std::array<double, 3> local{};
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) local[j] += static_cast<double>(t[j * 4 + i]) * d[i];
  return local;
}

namespace {
// The engaged dot plot placing k-means nodes, or nullptr.
Visualisation* placing_nodes(App& app) {
  const int k = engaged_slot(app);
  if (k < 0) return nullptr;
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  return (v.type == 2 || v.type == 12) && v.kmeans_add_node && !v.hidden ? &v : nullptr;
}
bool on_instance(const App& app, const Visualisation& v, const SceneMouse& m) {
  bool out = false;
  (void)sphere_point(m.x - v.screen_x, v.screen_y - m.y, rotation_sphere_radius(v, app.render.opengl_3d_height_val), &out);
  return !out;
}
}  // namespace

bool scene_kmeans_node_hover(App& app, ScenePt p) {
  Visualisation* v = placing_nodes(app);
  if (v == nullptr) return false;
  const auto n = static_cast<std::size_t>(std::clamp<int>(v->kmeans_nodes_added, 0, static_cast<int>(kKmeansNodes) - 1));
  const std::array<double, 3> q = instance_point_under(*v, p);
  v->kmeans_manual_x[n] = static_cast<float>(q[0]);
  v->kmeans_manual_y[n] = static_cast<float>(q[1]);
  v->kmeans_manual_z[n] = static_cast<float>(q[2]);
  return true;
}

bool scene_kmeans_node_press(App& app, const SceneMouse& m, ScenePt p) {
  Visualisation* v = placing_nodes(app);
  if (v == nullptr || !(m.buttons & kMouseLeft) || !on_instance(app, *v, m)) return false;
  if (v->kmeans_nodes_added >= static_cast<std::int32_t>(kKmeansNodes)) return true;  // the store is full
  (void)scene_kmeans_node_hover(app, p);
  ++v->kmeans_nodes_added;
  if (v->kmeans_manual_seed == 1) after_change(app, engaged_slot(app), R::Prepared);
  return true;
}

std::array<int, 2> histogram_bin_under(const Visualisation& v, ScenePt p) {
  const std::array<double, 3> q = instance_point_under(v, p);
  // The view's direction in the instance's coordinates: the turn's third row.
  const Matrix4f t = instance_turn(v);
  const std::array<double, 3> dir{t[2], t[6], t[10]};
  double x = q[0], y = q[1];
  if (v.y_axis_enabled && std::abs(dir[2]) > 1e-6) {  // onto the floor z = 0
    const double s = -q[2] / dir[2];
    x += s * dir[0], y += s * dir[1];
  }
  const int bx = std::max(v.bins_x, 1), by = v.y_axis_enabled ? std::max(v.bins_y, 1) : 1;
  const int col = static_cast<int>(std::floor((x + 1) / 2 * bx));
  const int row = v.y_axis_enabled ? static_cast<int>(std::floor((y + 1) / 2 * by)) : 0;
  if (!std::isfinite(x) || !std::isfinite(y) || col < 0 || col >= bx || row < 0 || row >= by ||
      (!v.y_axis_enabled && (y < -1 || y > 1)))
    return {-1, -1};
  return {col, row};
}

bool scene_histogram_pick(App& app, const SceneMouse& m, ScenePt p) {
  const int k = engaged_slot(app);
  if (k < 0 || !m.ctrl || !(m.buttons & kMouseLeft)) return false;
  Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  if (v.type != 4 || v.hidden) return false;
  const auto [col, row] = histogram_bin_under(v, p);
  if (col < 0) return false;
  const auto bx = static_cast<std::size_t>(v.bins_x), by = static_cast<std::size_t>(v.y_axis_enabled ? v.bins_y : 1);
  // With Shift too: the row's flag, for "Mark flagged rows".
  if (m.shift) {
    if (static_cast<std::size_t>(row) < v.row_flags.size())
      v.row_flags[static_cast<std::size_t>(row)] = !v.row_flags[static_cast<std::size_t>(row)];
    return true;
  }
  const std::size_t c = static_cast<std::size_t>(row) * bx + static_cast<std::size_t>(col);
  if (v.islands_enabled && c < v.hist_island_id.size() && v.hist_island_id[c] >= 2) {
    v.island_selected = v.hist_island_id[c] - 1;  // islands are numbered from 2
    return true;
  }
  // The picked bins count their rows from the top.
  const std::size_t flag = (by - 1 - static_cast<std::size_t>(row)) * bx + static_cast<std::size_t>(col);
  if (v.hist_bin_selected.size() < kHistogramBins2d) v.hist_bin_selected.resize(kHistogramBins2d, 0);
  if (flag < v.hist_bin_selected.size()) v.hist_bin_selected[flag] = v.hist_bin_selected[flag] ? 0 : 1;
  return true;
}

void keep_loops_as_references(Visualisation& v) {
  std::size_t loops = static_cast<std::size_t>(std::clamp<std::int64_t>(v.loops_total, 0, kMaxLoops));
  for (const std::size_t n : {v.loop_node.size(), v.loop_x.size(), v.loop_y.size(), v.loop_z.size(),
                              v.loop_vedba.size(), v.loop_vesba.size()})
    loops = std::min(loops, n);
  v.ref_loops_total = static_cast<std::int32_t>(loops);
  v.ref_loop_sphere_count = std::clamp<std::int32_t>(v.loop_sphere_count, 0, kKmeansNodes);
  v.ref_loop_mean_x = v.loop_mean_x;
  v.ref_loop_mean_y = v.loop_mean_y;
  v.ref_loop_mean_z = v.loop_mean_z;
  v.ref_loop_dist_var = v.loop_dist_var;
  v.ref_loop_dist_sd = v.loop_dist_sd;
  v.ref_loop_node_count = v.loop_node_count;
  v.ref_loop_mean_vedba = v.loop_mean_vedba;
  v.ref_loop_mean_vesba = v.loop_mean_vesba;
  v.ref_loop_vedba_var = v.loop_vedba_var;
  v.ref_loop_vedba_sd = v.loop_vedba_sd;
  v.ref_loop_vesba_var = v.loop_vesba_var;
  v.ref_loop_vesba_sd = v.loop_vesba_sd;
  const auto first = [loops](const auto& from, auto& to) {
    to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(loops));
  };
  first(v.loop_node, v.ref_loop_node);
  first(v.loop_x, v.ref_loop_x);
  first(v.loop_y, v.ref_loop_y);
  first(v.loop_z, v.ref_loop_z);
  first(v.loop_vedba, v.ref_loop_vedba);
  first(v.loop_vesba, v.ref_loop_vesba);
}

}  // namespace trevant
