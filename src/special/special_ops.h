// The specialised sources and experiments on the application object: the motion-capture
// analysis branch, reading and window, the Binatone load, rugby timing and acceleration, the
// typed sampling frequency, the Imasen preload, the goose "Set", the network and the .raw merge
// tool, plugged into the main loop's named steps and the controls' handlers.
#pragma once

#include <cstdint>

namespace trevant {

class App;
class ImageWindows;

inline constexpr const char* kViconWindow = "vicon";

// Plugs everything in (once per application object). `windows` shows the "vicon" window and
// must outlive the application object's use of it.
void install_special(App& app, ImageWindows& windows);

// ---- motion capture ----
// The analysis branch: counts the frame lines of the .vic file into `vics`.
void analyse_vicon(App& app);
// Reads the table of the counted frames (load step), sets the sliders and shows the window.
void load_vicon_data(App& app);
void display_vicon_trace(App& app);
void vicon_controls_checks(App& app);
// The reference "Set" buttons: 0 tag start, 1 tag stop, 2 frame start, 3 frame stop.
void vicon_set_reference(App& app, int which);

// ---- other experiment inputs ----
void load_binatone(App& app);
void set_rugby_gps_timing(App& app);
void rugby_gps_copy_acc_channel_data_accross(App& app);
void accept_manual_frequency_button_Click(App& app);
void preload_imasen_file_button_Click(App& app);
void goose_zero_vedba_at_18s_set_Click(App& app);
void generate_brain(App& app);
void brain_controls_checks(App& app);

// ---- file tools ----
void binatone_file_button_Click(App& app);
// Merges file A and file B into the merged file of the working folder.
void merge_2_files(App& app);
// Merges every .raw file of the working folder (sorted by name, the merged file itself left out).
void merge_multiple_files(App& app);
// "Merge": merge_multiple_files with `merge_multi` ticked, else merge_2_files.
void merge_file_go_Click(App& app);
// Enables "Merge" when `merge_multi` is ticked or both files hold events.
void update_merge_file_go(App& app);

}  // namespace trevant
