// Full magnetometry (type 15) over the application object: the whole-file load of an instance,
// its spacing, its sphere tick marks, its drawn points and its menu (full_mag.h holds the
// kernels).
//
// The whole-file arrays live in app.builders.full_mag from the first type-15 load until a split
// of another file is loaded; a second type-15 instance reuses them. A load with another
// "Keep every" than the one held loads the file again.
#pragma once

#include <string>

#include "calibration/ellipsoid_kernel.h"

namespace trevant {

class App;

// ---- builders (visual_val = instance slot from 0), in the builder table under these names ----
// Loads the whole file once (the loader of input/float_loader.h), then smooths the compass
// acceleration, applies the spacing, selects about ten spheres and builds the tick marks. A load
// beyond reach (memory or sample count) says what it needs and allocates nothing.
void dr_load_all_mag_etc(App& app, int visual_val);
// The instance's spheres spaced along its axis afresh from the loaded samples, then its points.
void all_mag_acc_pressure_spacing_process(App& app, int visual_val);
// The tick marks of the instance's spheres by their selection, then its points' colours.
void all_mag_selected_indicators(App& app, int visual_val);

// The instance's spheres as the calibration's offset work reads them (all_mag_send_to_offset_algorithm).
FullMagSpheres full_mag_spheres(const App& app, int visual_val);

// The message of a whole-file load beyond reach: the samples and the megabytes it needs.
std::string full_mag_beyond_reach_message(long long samples, unsigned long long bytes, unsigned long long available);

// ---- the type-15 menu ----
// A left click on a type-15 menu row of the engaged instance whose hover flag is lit: "Load whole
// file" loads, "Axis" turns to the next axis, "Keep every" and "Spacing" step up as one wheel
// notch does. True when the click was taken.
bool full_mag_menu_click(App& app);
// The wheel over a lit row: "Keep every" steps by one (at least 1), "Spacing" by 0.1 per step (at
// least 0), "Axis" turns. True when the wheel was taken.
bool full_mag_menu_wheel(App& app, int steps);

// Puts the three builders into app.builders.builder_table and plugs the post-load step that gives
// the whole-file arrays back when a split of another file is loaded.
void register_full_mag_builders(App& app);

}  // namespace trevant
