// Where the rotation corrections' controls sit: the "Rotation corrections" page. Every control
// gets its designer name as its tooltip.
#include <vector>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/rotation_corrections.h"
#include "calibration/rotation_corrections_state.h"

namespace trevant {

// Builds one row per control of the "Rotation corrections" page, each giving the control, its
// label, the title of its group box and a number from 0 to 5. The number repeats among controls
// that go together, such as the reference X track bar and its degrees box (both ref, 1). Every
// control then gets its own name as its tooltip, and the rows go to the platform placer for
// kRotationCorrectionPage.
void place_rotation_correction_page(App& app) {
  RotationCorrectionState& r = app.calibration.rotation;
  // The four group titles; moving a control to another box only means changing the pointer in its
  // row.
  const char* ref = "Reference range";
  const char* adj = "Adjustment range";
  const char* st = "Stored rotations";
  const char* fl = "Global rotation file";
  const std::vector<platform::PageRow> rows = {
      {&r.opengl_rotate_selected_stad_start, "Reference start (event):", ref, 0},
      {&r.opengl_rotate_selected_stad_stop, "Reference stop (event):", ref, 0},
      {&r.opengl_rotate_selected_stad_start_stop_set, "From the white lines:", ref, 0},
      {&r.opengl_rotate_selected_stad_rotx, "Reference X (0.1 degree):", ref, 1},
      {&r.opengl_rotate_selected_stad_rotx_tb, "X (degrees):", ref, 1},
      {&r.opengl_rotate_selected_stad_roty, "Reference Y (0.1 degree):", ref, 2},
      {&r.opengl_rotate_selected_stad_roty_tb, "Y (degrees):", ref, 2},
      {&r.opengl_rotate_selected_stad_rotz, "Reference Z (0.1 degree):", ref, 3},
      {&r.opengl_rotate_selected_stad_rotz_tb, "Z (degrees):", ref, 3},
      {&r.opengl_rotate_selected_adjust_start, "Adjustment start (event):", adj, 0},
      {&r.opengl_rotate_selected_adjust_stop, "Adjustment stop (event):", adj, 0},
      {&r.opengl_rotate_selected_adjust_start_stop_set, "From the white lines:", adj, 0},
      {&r.opengl_rotate_selected_adjust_rotx, "Adjustment X (0.1 degree):", adj, 1},
      {&r.opengl_rotate_selected_adjust_rotx_tb, "X (degrees):", adj, 1},
      {&r.opengl_rotate_selected_adjust_roty, "Adjustment Y (0.1 degree):", adj, 2},
      {&r.opengl_rotate_selected_adjust_roty_tb, "Y (degrees):", adj, 2},
      {&r.opengl_rotate_selected_adjust_rotz, "Adjustment Z (0.1 degree):", adj, 3},
      {&r.opengl_rotate_selected_adjust_rotz_tb, "Z (degrees):", adj, 3},
      {&r.opengl_rotate_selected_apply, "", adj, 4},
      {&r.opengl_rotate_selected_apply_whole, "", adj, 4},
      {&r.do_quat_button, "", adj, 5},
      {&r.rotation_correction_store_name_tb, "Rotation name:", st, 0},
      {&r.rotation_correction_store_orientation19_button, "", st, 0},
      {&r.rotation_correction_set_orientation19_combo, "Stored rotations:", st, 1},
      {&r.rotation_correction_recall_orientation19_button, "", st, 1},
      {&r.rotation_correction_view_cb, "", st, 1},
      {&r.rotation_correction_apply_global_marked_events_tb, "Marked Event value (1-9):", st, 2},
      {&r.rotation_correction_apply_global_marked_events_button, "", st, 2},
      {&r.apply_rotation_to_whole_dataset_button, "", st, 3},
      {&r.rotation_correction_undo_all_button, "", st, 4},
      {&r.rotation_correction_undo_selected_button, "", st, 4},
      {&r.export_global_rotation_matrix_button, "", fl, 0},
      {&r.load_global_rotation_correction_button, "", fl, 0},
  };
  // Every entry takes a member's address, so the null test never skips one here; name() is copied
  // into a std::string before it is handed over as the tooltip.
  for (const auto& row : rows)
    if (row.control) row.control->set_tool_tip(std::string(row.control->name()));
  // Runs only after every tooltip is set, with the whole row list passed at once.
  platform::place_rows(kRotationCorrectionPage, rows);
}

}  // namespace trevant
