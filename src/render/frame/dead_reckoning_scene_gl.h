// The dead-reckoning view (instance type 11) in the scene, drawn with GL 1.1 from the arrays its
// builder prepared: the track with its white-line point, correction hairs, elevation mesh,
// shadow, backing box with the bookmark-category markers, vertical stack, drift control, the
// three side plots, the labelled axes and grid, the GPS overlay, the general decorations and the
// ground grids, in that order. The large sets go out as client arrays in one call each. It only
// reads; the placement rules are in dead_reckoning_scene.h.
//
// Also the table of the dead-reckoning menu: one row per setting of the instance, with its
// label, its current value and whether the mouse is over it.
#pragma once

#include <string>
#include <vector>

#include "render/frame/frame_inputs.h"
#include "render/menus/menus_state.h"

namespace trevant {

class App;

// Draws instance `slot` (from 0) when it exists, has type 11 and is not hidden. Needs a current
// GL context; leaves blending and line smoothing off and the model-view at identity.
void draw_dead_reckoning_scene(const render_frame_inputs& in, int slot);

// A row of the menu's dead-reckoning block: label, value and hover.
using DrMenuRow = MenuTableRow;
// The rows of the dead-reckoning menu of instance `slot` (empty for another type or slot). The
// hover flags are `which_3d_dr_ready` by the row's item name (dr_scene_menu_items()).
std::vector<DrMenuRow> dr_scene_menu_rows(const App& app, int slot);
// The item names of the rows, in row order.
std::vector<std::string> dr_scene_menu_items();

}  // namespace trevant
