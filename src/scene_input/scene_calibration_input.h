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
//
// On the bookmark screen Alt + a right click on a bookmark's band in the 2-D strip selects that
// bookmark for the correction or lets it go (the first bookmark of the store over that event). On
// both synthetic-sphere screens Shift over a side box (a move, or a click) puts the sphere's
// centre where the box's lines then cross. The several-selections screen works through the
// selected spheres of a Full magnetometry instance: it opens from the global button "Initiate
// magnetometer correction algorithm" while such an instance is engaged; its top button accepts the
// selection's centre and goes to the next, after the last the offsets are complete; Ctrl + the
// wheel on that button flips through the selections.
#pragma once

#include <cstdint>

#include "render/frame/widgets.h"

namespace trevant {

class App;
struct SceneMouse;

// True when a calibration screen is open and so takes the event.
bool scene_calibration_press(App& app, const SceneMouse& m, ScenePt p);
bool scene_calibration_move(App& app, const SceneMouse& m, ScenePt p);
bool scene_calibration_wheel(App& app, const SceneMouse& m);

// Opens the several-selections screen for the engaged Full magnetometry instance when it is loaded
// and has spheres selected, and no calibration screen is open; true when it did.
bool start_full_mag_offsets(App& app);
// Leaves the synthetic sphere's screen and the several-selections screen without applying
// anything (the synthetic sphere back at the middle).
void leave_synthetic_sphere(App& app);
// Leaves every calibration screen without applying anything; a running magnetometer scan stops.
void leave_calibration_screens(App& app);
// The whole-file event at the middle of Full magnetometry sphere `sphere`: its kept samples start at
// sphere x per_sphere (the last sphere holds the rest of `samples`); whole sectors are kept, so
// kept sample i lies at event i x keep_every to within a sector's span.
std::int32_t full_mag_sphere_centre_event(std::int64_t sphere, std::int64_t per_sphere, std::int64_t samples,
                                          int keep_every);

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
