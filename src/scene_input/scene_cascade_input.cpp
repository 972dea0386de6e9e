/*
 * Turns left presses in the 3D scene into behavioural-cascade actions. A press on one of three
 * rows of the engaged cascade instance's menu creates a root, creates a sub-node or runs the
 * selected node. Otherwise a press on a drawn sphere stores its root, layer and cell on the
 * cascade instance. Every lookup goes through slot, which bounds the index by both the created
 * count and the slot table, so helpers can pass raw indices such as which_3d_engaged - 1. The
 * cascade's plot lives in bh_parent_instance: scene_cascade_engaged sets it, scene_cascade_created
 * also reaches it, and cascade_plot checks it before a row acts.
 */
#include "scene_input/scene_cascade_input.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "render/drawing/instance_drawing.h"
#include "render/frame/frame_rules.h"
#include "app/render_state.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus.h"
#include "render/menus/instance_menus_gl.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/cascade.h"
#include "vis3d/builders/cascade_ops.h"
#include "vis3d/builders/cascade_places.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using F = InstanceMenuFlags;

constexpr const char* kCaption = "Behavioural cascade";
// Instances with this type code are the cascades; cascade_row, select_sphere,
// scene_cascade_created and scene_cascade_engaged all test it.
constexpr int kCascadeType = 14;

Visualisation* slot(App& app, int k) {
  VisModelState& vm = app.vis3d;
  // The bound is the smaller of the created count and the slot capacity, so an oversized count
  // never reads past myViz. A negative k, including -1 when nothing is engaged, gives nullptr.
  if (k < 0 || k >= std::min(vm.myVizCreated, kVisualisationSlots)) return nullptr;
  return &vm.myViz[static_cast<std::size_t>(k)];
}

bool is_plot(const Visualisation& v) { return v.type == 2 || v.type == 4; }

// What a row needs, said on the status line (or the tray): a dialog here would hold the next
// click meant for the scene.
void tell(App& app, const std::string& text) {
  app.console.write_line(text);
  app.dialogs.tray_balloon(kCaption, text);
}

// The plot the cascade instance works on, or -1 (said).
int cascade_plot(App& app, const Visualisation& bc) {
  // bh_parent_instance may be out of range or stale. slot returns nullptr for a bad index, and
  // is_plot rejects a slot that no longer holds a plot.
  const Visualisation* p = slot(app, bc.bh_parent_instance);
  if (p != nullptr && is_plot(*p)) return bc.bh_parent_instance;
  tell(app, kCascadeNoPlot);
  return -1;
}

void create_root(App& app, int k) {
  // No null check: callers pass k only after cascade_row found slot(k) non-null.
  Visualisation& bc = *slot(app, k);
  const int p = cascade_plot(app, bc);
  if (p < 0) return;
  behavioural_cascade_root_check(app, p);
  // Copied after the root check so the cascade's root number matches whatever root the plot now
  // has.
  bc.bh_root_number = slot(app, p)->bh_root_number;
}

void create_sub_node(App& app, int k) {
  const Visualisation& bc = *slot(app, k);
  const int p = cascade_plot(app, bc);
  if (p < 0) return;
  // A root number of 0 or below means the plot was never made a root, so there is nothing to hang
  // a sub-node from.
  if (slot(app, p)->bh_root_number <= 0) {
    tell(app, kCascadePlotNotInCascade);
    return;
  }
  create_behav_cascade_sub_node(app, k);
}

void run_selected(App& app, int k) {
  const std::int32_t address = behav_cascade_get_address(app, k);
  // A null entry for the current address means no sub-node sphere has been selected. select_sphere
  // returns before reporting a layer-0 sphere.
  if (find_cherry(app.builders.cascade, address) == nullptr) {
    tell(app, kCascadeNothingSelected);
    return;
  }
  behav_cascade_find_and_report_address(app, k, true, address);
}

// The cascade row of the engaged cascade instance's menu under p: runs it; false for no such row.
bool cascade_row(App& app, ScenePt p) {
  // which_3d_engaged counts from 1, with 0 meaning none. Subtracting 1 gives a slot index, and
  // none becomes -1, which slot rejects.
  const int k = app.vis3d.which_3d_engaged - 1;
  const Visualisation* v = slot(app, k);
  if (!app.vis3d.opengl_new_system_enable || v == nullptr || v->type != kCascadeType) return false;
  // Rows are rebuilt from the current view size on each press, so hit testing follows the layout
  // as now drawn.
  const std::vector<MenuRow> rows =
      engaged_menu_rows(app, scene_half_width(app.render.opengl_3d_width_val, app.render.opengl_3d_height_val));
  const int i = menu_row_at(rows, p.x, p.y);
  // A row without a table_entry has no hover flag and cannot be one of the three actions.
  if (i < 0 || rows[static_cast<std::size_t>(i)].table_entry == nullptr) return false;
  // The action is found by comparing the row's hover member pointer with each action's flag
  // member, not by text. Any other row returns false so the press goes on.
  const MenuFlag row = rows[static_cast<std::size_t>(i)].table_entry->hover;
  if (row == &F::which_3d_bh_root_create_ready)
    create_root(app, k);
  else if (row == &F::which_3d_bh_create_sub_node_ready)
    create_sub_node(app, k);
  else if (row == &F::which_3d_bh_run_selected_behav_cascade_ready)
    run_selected(app, k);
  else
    return false;
  return true;
}

// A cascade instance's sphere under scene point p: selected and reported.
void select_sphere(App& app, ScenePt p) {
  if (!app.vis3d.opengl_new_system_enable) return;
  // The layout is computed once in the cascade's own coordinates and copied for each instance,
  // since every cascade instance draws the same layout under its own turn, scale and place.
  const CascadeLayout layout = cascade_layout(app.builders.cascade);
  if (layout.spheres.empty()) return;
  for (int k = 0; k < std::min(app.vis3d.myVizCreated, kVisualisationSlots); ++k) {
    Visualisation& v = *slot(app, k);
    // Hidden instances and those with a scale of zero or less draw nothing to click, so they are
    // skipped.
    if (v.type != kCascadeType || v.hidden || v.scale <= 0) continue;
    // Each sphere as drawn: the instance's turn, scale and place.
    const Matrix4f t = instance_turn(v);
    CascadeLayout drawn = layout;
    for (CascadeSphere& s : drawn.spheres) {
      const double x = s.x, y = s.y;
      // Only the upper-left 2x2 part of the turn is used. With an identity turn, scale 2 and pos
      // (0.5, 0), a sphere at (0.1, 0.2) with radius 0.05 lands at (0.7, 0.4) with radius 0.1.
      s.x = static_cast<float>(v.pos_x + v.scale * (t[0] * x + t[4] * y));
      s.y = static_cast<float>(v.pos_y + v.scale * (t[1] * x + t[5] * y));
      s.radius = static_cast<float>(s.radius * v.scale);
    }
    const std::optional<CascadeSphere> best = cascade_sphere_at(drawn, p.x, p.y);
    // The first instance in table order whose drawn spheres contain p takes the click, and the
    // loop returns after it. Overlapping cascade instances later in the table are never tested.
    if (!best) continue;
    v.bh_root = best->root;
    v.bh_layer = best->layer;
    v.bh_cell = best->cell;
    // The root is printed from 1, while layer and cell are printed as stored.
    app.console.write_line("Behavioural cascade sphere selected: root " + std::to_string(best->root + 1) + ", layer " +
                           std::to_string(best->layer) + ", cell " + std::to_string(best->cell));
    if (best->layer == 0) {
      // The root's sphere is the plot's own node, no sub-node: nothing to report or run.
      tell(app, "Root " + std::to_string(best->root + 1) + " selected: it is the plot itself; " + kCascadeRootNotRun);
      return;
    }
    // Reports the just-selected node without running it. run_selected later passes true together
    // with an address it looked up itself.
    behav_cascade_find_and_report_address(app, k, false, 0);
    return;
  }
}

}  // namespace

bool scene_cascade_press(App& app, const SceneMouse& m, ScenePt p) {
  if (!(m.buttons & kMouseLeft)) return false;
  // Menu rows win over spheres.
  if (cascade_row(app, p)) return true;
  const int engaged = app.vis3d.which_3d_engaged - 1;
  // Only an engaged instance has a menu that could shield the spheres.
  if (slot(app, engaged) != nullptr) {
    const std::vector<MenuRow> rows =
        engaged_menu_rows(app, scene_half_width(app.render.opengl_3d_width_val, app.render.opengl_3d_height_val));
    if (menu_row_at(rows, p.x, p.y) >= 0) return false;  // the menu lies over the spheres
  }
  // The sphere test's outcome is not returned: the press always continues to the caller.
  select_sphere(app, p);
  return false;
}

void scene_cascade_created(App& app) {
  // The newest instance is the last created slot, or the last slot when the count exceeds
  // capacity. With nothing created this is -1, and slot returns nullptr.
  const int made = std::min(app.vis3d.myVizCreated, kVisualisationSlots) - 1;
  const Visualisation* v = slot(app, made);
  if (v == nullptr || v->type != kCascadeType) return;
  // Walks back from the slot before the cascade so the most recently made plot is taken. With no
  // plot before it, nothing changes. Every k here is below made, so slot is non-null.
  for (int k = made - 1; k >= 0; --k)
    if (is_plot(*slot(app, k))) {
      scene_cascade_engaged(app, k);
      return;
    }
}

void scene_cascade_engaged(App& app, int k) {
  const Visualisation* p = slot(app, k);
  if (p == nullptr || !is_plot(*p)) return;
  // Every cascade instance, not only one, is pointed at plot k and takes its root number.
  for (int j = 0; j < std::min(app.vis3d.myVizCreated, kVisualisationSlots); ++j) {
    Visualisation& v = *slot(app, j);
    if (v.type != kCascadeType) continue;
    v.bh_parent_instance = k;
    v.bh_root_number = p->bh_root_number;
  }
}

}  // namespace trevant
