// Rotation corrections of the acceleration and magnetometer data: over a range, over the whole
// split, by an instance's arc-ball, and per event of the whole file through stored rotations
// (with their .grm file, rotation_files.h).
//
// Every rotation starts from the decoded channels CH_ACC_RAW_X..Z and CH_MAG_RAW_X..Z and uses
// the axis rotation of rotation_kernels.h; the magnetometer is turned about the offsets in force
// and keeps them. The per-event numbers live in the data store's whole-file arrays and are
// re-applied at every load (`apply_global_rotation_matrices`), as is a whole-split rotation while
// `rotate_correct_whole` is set.
#pragma once

#include <cstdint>
#include <string>

namespace trevant {

class App;
class ArrayRegistry;
struct DataStore;

// "Set": the white-line range (ordered) into the reference or the adjustment range boxes.
void opengl_rotate_selected_stad_start_stop_set_Click(App& app);
void opengl_rotate_selected_adjust_start_stop_set_Click(App& app);
// "Apply rotation to adjustment range only": the adjustment range by the three adjustment angles.
void opengl_rotate_selected_apply_actual(App& app);
// "Apply rotation to whole dataset": the three angle boxes into `rotate_correct_x_val`.. and the
// whole-split rotation.
void opengl_rotate_selected_apply_whole_Click(App& app);
// Rotates the whole split by `rotate_correct_x_val`.. and keeps it in force for later loads.
void opengl_rotate_selected_apply_whole_actual(App& app);
// "Apply current quaternion to whole dataset": the working acceleration turned by the engaged
// instance's arc-ball rotation; the instance's rotation back to identity.
void do_quat(App& app);
void rotation_correction_store_orientation19_button_Click(App& app);
void rotation_correction_recall_orientation19_button_Click(App& app);
void rotation_correction_apply_global_marked_events_button_Click(App& app);
void apply_rotation_to_whole_dataset_button_Click(App& app);
void rotation_correction_undo_all_button_Click(App& app);
void rotation_correction_undo_selected_button_Click(App& app);
// The load-time rotation of split `split` (from 1) by the events' stored-rotation numbers.
void apply_global_rotation_matrices(App& app, std::int64_t split);

// Appends a stored rotation (list item and angles); false when the store is full.
bool store_rotation(App& app, const std::string& item, float x, float y, float z);
// Empties the stored rotations and the list.
void clear_stored_rotations(App& app);

// The whole-file arrays `global_rotation_matrix` (float) and
// `global_rotation_matrix_marked_event_value` (int32), total_events each, kept from load to load of
// the same file (made afresh when the event count changes).
void register_rotation_arrays(ArrayRegistry& registry, DataStore& store);

void place_rotation_correction_page(App& app);
void connect_rotation_correction_handlers(App& app);

}  // namespace trevant
