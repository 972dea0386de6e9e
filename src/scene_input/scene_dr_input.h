// The mouse over the dead-reckoning view (instance type 11) in the scene: the rows of its menu
// block (a click toggles or steps the engaged instance's setting and rebuilds the track; the
// export rows ask for exports that run on mouse-up), the drift control (a click on one of its
// small circles selects it, moving the mouse then sets the drift's bearing and speed, or with
// Shift moves the control; a right click anywhere ends it), the wheel over a row (steps; over
// the DEM row the elevation mesh's sub-sample) and the view angles while the view is dragged.
//
// Hit tests use the menu rows (`engaged_menu_rows`) and the drift arrow (`dr_drift_arrow`) the
// frame draws. The entry points that return true have ended the change (one frame).
#pragma once

#include <string_view>

#include "render/frame/widgets.h"
#include "scene_input/scene_input.h"

namespace trevant {

class App;
struct Visualisation;

// Ends a change made by the scene's handlers: the morphs step and one frame is asked for, unless
// the change has drawn a frame of its own.
void end_scene_change(App& app, bool frame_drawn = false);

// Hover flags (`which_3d_dr_ready`) for the mouse at scene point p: the engaged view's menu row
// under it, and the drift control while the mouse is over one of its circles.
void scene_dr_hover(App& app, ScenePt p);
// A press over the drift control or a row of the engaged view's menu, or a right click while the
// drift control is selected. True when it was one of those.
bool scene_dr_press(App& app, const SceneMouse& m, ScenePt p);
// A move while the drift control is selected. True when it changed the drift or the control.
bool scene_dr_move(App& app, const SceneMouse& m, ScenePt p);
// The wheel over a row of the engaged view's menu, or over a value box of its open start
// coordinates panel: the box's value moves by a notch's step (ten with Ctrl) and the track is
// rebuilt. True when the mouse is over one.
bool scene_dr_wheel(App& app, const SceneMouse& m, ScenePt p);
inline constexpr double kDrStartDegreesPerNotch = 0.0001;  // longitude and latitude
inline constexpr double kDrStartMetresPerNotch = 1.0;      // altitude
// Mouse-up: the exports asked for on mouse-down, for the engaged instance, in order (track CSV,
// KML, correction CSV, whole track, continuous export); each flag is cleared.
void scene_dr_release(App& app);

// A drag of a dead-reckoning view turns it by its view angles: from the angles at the press,
// 0.25 degree per pixel (horizontal about z, vertical about x, x held to its limits).
void scene_dr_begin_drag(App& app, const Visualisation& v, const SceneMouse& m);
void scene_dr_drag(App& app, Visualisation& v, const SceneMouse& m);
inline constexpr float kDrViewAngleXMin = -90.0f;  // seen edge-on
inline constexpr float kDrViewAngleXMax = 0.0f;    // seen from straight above

// ---- the rules, for tests ----
// The mesh's sub-sample after `wheel_steps` notches: += trunc(sensitivity x steps / 3), at least
// one step in the wheel's direction, held to 1 ... 200.
int dem_sub_sample_after_wheel(int sub_sample, int mouse_sensitivity, int wheel_steps);
// The drift that points the control's arrow at scene point (x, y): bearing in degrees (0 north,
// clockwise, 0 ... 360) and speed in metres per event (the arrow's length rule inverted, within
// the lengths the arrow can show).
struct DrDrift {
  double direction = 0, speed = 0;
};
DrDrift dr_drift_towards(const Visualisation& v, double x, double y);
// The menu item of the engaged view's row under scene point p; empty for none.
std::string_view dr_menu_item_at(const App& app, ScenePt p);

}  // namespace trevant
