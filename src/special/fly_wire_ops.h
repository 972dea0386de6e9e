// The fly-wire rig on the application object: "Set" and "Reset" of the offsets, the smoothing run
// by every VeDBA recalculation, the per-pass controls check and the side file's offsets.
#pragma once

namespace trevant {

class App;

// Plugs the handlers, the per-pass step "fly_wire_controls_checks", the acceleration family's
// fly_wire_smoothing hook and the side file's fly_wire_offsets hook in (once per object).
void install_fly_wire(App& app);

// "Set": the boxes of the chosen sensor into its sliders, channels and stored side-file offsets.
void go_fly_accel_offset_set(App& app);
// "Reset": the three boxes to "0", then go_fly_accel_offset_set.
void fly_offsets_reset_Click(App& app);
// Smoothed fly-wire channels 102-107 from channels 90-95 with the static window.
void calc_smooth_fly(App& app);
// Per pass: the display caches, and a moved offset slider recomputes the chosen sensor.
void fly_wire_controls_checks(App& app);

}  // namespace trevant
