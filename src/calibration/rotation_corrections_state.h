// Controls and fields of the rotation corrections: the reference and adjustment ranges with their
// angles, the stored rotations and the per-event application of them over the whole file. The
// per-event rotation numbers and marked-event values are whole-file arrays of the data store
// (`global_rotation_matrix`, `global_rotation_matrix_marked_event_value`).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

// Room for stored rotations: three angles each in `global_rotation_matrix_xyz`.
inline constexpr std::size_t kRotationAngleValues = 10000;
inline constexpr int kMaxStoredRotations = static_cast<int>(kRotationAngleValues / 3);
inline constexpr int kRotationTrackBarMaximum = 5400;  // tenths of a degree
inline constexpr const char* kRotationCorrectionPage = "tab_rotations";

struct RotationCorrectionState {
  explicit RotationCorrectionState(platform::ControlRegistry& r);
  RotationCorrectionState(const RotationCorrectionState&) = delete;
  RotationCorrectionState& operator=(const RotationCorrectionState&) = delete;

  // The reference range and its angles.
  platform::TextBox opengl_rotate_selected_stad_start, opengl_rotate_selected_stad_stop;
  platform::Button opengl_rotate_selected_stad_start_stop_set;
  platform::TrackBar opengl_rotate_selected_stad_rotx, opengl_rotate_selected_stad_roty, opengl_rotate_selected_stad_rotz;
  platform::TextBox opengl_rotate_selected_stad_rotx_tb, opengl_rotate_selected_stad_roty_tb,
      opengl_rotate_selected_stad_rotz_tb;
  // The adjustment range and its angles, and the operations on it.
  platform::TextBox opengl_rotate_selected_adjust_start, opengl_rotate_selected_adjust_stop;
  platform::Button opengl_rotate_selected_adjust_start_stop_set;
  platform::TrackBar opengl_rotate_selected_adjust_rotx, opengl_rotate_selected_adjust_roty,
      opengl_rotate_selected_adjust_rotz;
  platform::TextBox opengl_rotate_selected_adjust_rotx_tb, opengl_rotate_selected_adjust_roty_tb,
      opengl_rotate_selected_adjust_rotz_tb;
  platform::Button opengl_rotate_selected_apply, opengl_rotate_selected_apply_whole;
  platform::Button do_quat_button;
  // Stored rotations.
  platform::TextBox rotation_correction_store_name_tb;
  platform::Button rotation_correction_store_orientation19_button;
  platform::ComboBox rotation_correction_set_orientation19_combo;
  platform::Button rotation_correction_recall_orientation19_button;
  platform::TextBox rotation_correction_apply_global_marked_events_tb;
  platform::Button rotation_correction_apply_global_marked_events_button;
  platform::Button apply_rotation_to_whole_dataset_button;
  platform::Button rotation_correction_undo_all_button, rotation_correction_undo_selected_button;
  platform::CheckBox rotation_correction_view_cb;
  platform::Button export_global_rotation_matrix_button, load_global_rotation_correction_button;

  // Cached values of the track bars (tenths of a degree) and the check box.
  int opengl_rotate_selected_stad_rotx_val = 0, opengl_rotate_selected_stad_roty_val = 0,
      opengl_rotate_selected_stad_rotz_val = 0;
  int opengl_rotate_selected_adjust_rotx_val = 0, opengl_rotate_selected_adjust_roty_val = 0,
      opengl_rotate_selected_adjust_rotz_val = 0;
  bool rotation_correction_view_cb_val = false;

  // The stored rotations: x, y, z of rotation k (from 0) at 3k, 3k + 1, 3k + 2, degrees.
  std::vector<float> global_rotation_matrix_xyz = std::vector<float>(kRotationAngleValues, 0.0f);
  std::int32_t global_rotation_correction_counter = 0;
  bool global_rotation_applied = false;  // some event has a rotation number; every load applies them
  std::vector<std::string> rotation_correction_strings;  // the stored rotations' labels for the 3-D scene
};

}  // namespace trevant
