// The mouse over the magnetometer calibration screens, over device-orientation instances, and the
// releases that end an arc-ball turn on a rotation-correction or a rose-plot instance.
//
// Calibration screens (open while the bookmark selection, the ellipsoid, or a synthetic sphere is
// shown): a left drag turns the view (the magnetometer-correction arc-ball); the bookmark screen's
// button runs the radius search (offsets from the bookmarks selected for the correction and the
// ellipsoid's long-axis end); on the ellipsoid screen Shift + a left click in the central square
// sets the XY and XZ correction angles there, a right click starts the scan of both angles, the
// top button applies the correction and the bottom one makes the synthetic sphere; the synthetic
// sphere's button takes its centre into the magnetometer offsets (`do_geomag_offsets`) and runs
// the radius search again. Any click while a scan runs clears `ellipsoid_mag_variance`, which
// ends the scan. The wheel zooms the view; with Shift on the ellipsoid screen it colours the
// points, on the synthetic-sphere screens Ctrl sizes the sphere and Shift sets its intensity.
#pragma once

#include "render/frame/widgets.h"

namespace trevant {

class App;
struct SceneMouse;

// True when a calibration screen is open and so takes the event.
bool scene_calibration_press(App& app, const SceneMouse& m, ScenePt p);
bool scene_calibration_move(App& app, const SceneMouse& m, ScenePt p);
bool scene_calibration_wheel(App& app, const SceneMouse& m);

// The correction angle (-179 ... 179 degrees) of a position in the central square (+-0.4 spans
// the full turn).
int square_angle(double v);

// The wheel over device-orientation instance k (slot, from 0): its orientation steps through the
// 24 and its axis codes follow. True when instance k is one.
bool scene_device_orientation_wheel(App& app, int k, const SceneMouse& m);
// A release over instance `under` (slot, or -1) after a press that may have dragged the engaged
// one: the end of a Ctrl drag of a rotation-correction instance applies its turn to the
// acceleration (`do_quat`); over a rose plot the turn goes back to none. Not while a calibration
// screen is open.
void scene_instance_release(App& app, const SceneMouse& m, int under, bool dragged);

}  // namespace trevant
