// The scene's frame-level panels drawn with GL 1.1: the add/change menu, the keypads and the
// limits panels on top of everything (`main_menu_keypads_limits`, after the instances), and the
// engaged instance's rotation sphere and axis gizmo between the two instance loops
// (`axis_gizmo`). Their shapes and texts are in scene_panels.h.
#pragma once

#include "render/frame/frame_inputs.h"
#include "render/frame/scene_panels.h"
#include "render/frame/widgets_gl.h"

namespace trevant {

class App;

// The engaged instance (which_3d_engaged within the created ones), or null.
const Visualisation* engaged_instance(const App& app);
// A calibration screen is open: the bookmark selection, the search map or a synthetic sphere.
bool magnetometer_screen_open(const App& app);
// The changing instance's slot (Render3dState::changing_instance) within the created ones, or -1.
int changing_instance_slot(const App& app);

void main_menu_keypads_limits_layer(const render_frame_inputs& in, RenderOutputs& out);
void axis_gizmo_layer(const render_frame_inputs& in, RenderOutputs& out);

// One keypad and one limits panel (with the chosen, hovered and tick-hovered boxes, from 1).
void draw_keypad(const WidgetContext& w, ScenePt centre, std::string_view typed, bool negative, double font_size);
void draw_limits(const WidgetContext& w, const LimitsPanel& p, int chosen, int hovered, int tick_hovered);

// The dotted rotation sphere and the axis gizmo of instance `v` (the gizmo leaves the viewport and
// the orthographic projection of the scene).
// The sphere's grey is `grey` with alpha 0.5.
void draw_rotation_sphere(const render_frame_inputs& in, const Visualisation& v, float grey);
void draw_axis_gizmo(const render_frame_inputs& in, const WidgetContext& w, const Visualisation& v);

// Plugs the two layers into the frame's layer list (a layer already plugged is left alone).
void install_scene_panels(App& app);

}  // namespace trevant
