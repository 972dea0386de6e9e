// The urchin page's builders over the application object (see urchin.h for the kernels).
#pragma once

namespace trevant {

class App;
class ImageWindows;

void calculate_acc_magnitude(App& app);
void gsphere_go_Click(App& app);
void gsphere_create_urchin_Click(App& app);
// which 1: range 1 from the white lines; 2: range 2, one event later at both ends.
void urchin_limits_Click(App& app, int which);
void apply_urchin2_offset_Click(App& app);
void urchin_export_Click(App& app);
void find_low_angle_acc(App& app);
void find_low_angle_acc_single_vector(App& app);
void find_loops(App& app);
void opengl_pressure_range_calculate(App& app);
void calculate_min_max_pressure(App& app);
void opengl_gsphere_histograms(App& app);

// The page's handlers and hooks, the post-load steps and the trace-click follower.
void install_urchin(App& app);
// The histograms' image window "urchin", made at their first showing.
void install_urchin_window(App& app, ImageWindows& windows);

}  // namespace trevant
