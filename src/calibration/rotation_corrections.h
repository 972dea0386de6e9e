// Rotation corrections of the acceleration and magnetometer data: over a range, over the whole
// split, by an instance's arc-ball, and per event of the whole file through stored rotations
// (with their .grm file).
#pragma once

namespace trevant {

class App;

// Rotates the whole split by `rotate_correct_x_val`.. and keeps it in force for later loads.
void opengl_rotate_selected_apply_whole_actual(App& app);
void connect_rotation_correction_handlers(App& app);

}  // namespace trevant
