// State of the fly-wire rig on the application object: the offset sliders, boxes and sensor
// choice with their cached positions, and the display controls of the fly-wire traces and of its
// 3-D view with their cached values ("Fly wire" page). The offsets the side file stores are
// `tdo_fly1_accx` ... on the calibration state.
//
// The controls are polled once per pass (`fly_wire_controls_checks`) through their own cache
// table, `caches`, whose rows are declared next to the code they drive (fly_wire_ops.cpp).
#pragma once

#include <array>

#include "platform/control.h"
#include "platform/control_cache.h"

namespace trevant {

struct FlyWireState {
  explicit FlyWireState(platform::ControlRegistry& r);
  FlyWireState(const FlyWireState&) = delete;
  FlyWireState& operator=(const FlyWireState&) = delete;

  platform::ControlRegistry& reg;

  // ---- offsets ----
  platform::ComboBox fly_accel_offset_select{reg, "fly_accel_offset_select"};  // "Fly1", "Fly2"
  platform::TrackBar fly_accx_offset_slider{reg, "fly_accx_offset_slider", 0, 50, 25};
  platform::TrackBar fly_accy_offset_slider{reg, "fly_accy_offset_slider", 0, 50, 25};
  platform::TrackBar fly_accz_offset_slider{reg, "fly_accz_offset_slider", 0, 50, 25};
  platform::TextBox fly_accel_offset_x{reg, "fly_accel_offset_x", "0"};
  platform::TextBox fly_accel_offset_y{reg, "fly_accel_offset_y", "0"};
  platform::TextBox fly_accel_offset_z{reg, "fly_accel_offset_z", "0"};
  platform::Button fly_accel_offset_set{reg, "fly_accel_offset_set", "Set"};
  platform::Button fly_offsets_reset{reg, "fly_offsets_reset", "Reset"};
  int fly_accx_offset_slider_val = 25, fly_accy_offset_slider_val = 25, fly_accz_offset_slider_val = 25;
  // Set by the rows of the three offset sliders; the pass applies the three positions once.
  bool offset_slider_moved = false;

  // ---- traces (read by the trace painter) ----
  platform::CheckBox opengl_flywire_dataset_linetype{reg, "opengl_flywire_dataset_linetype", "Bars"};
  platform::CheckBox flywire_1_x_cb{reg, "flywire_1_x_cb", "Fly1 X"};
  platform::CheckBox flywire_1_y_cb{reg, "flywire_1_y_cb", "Fly1 Y"};
  platform::CheckBox flywire_1_z_cb{reg, "flywire_1_z_cb", "Fly1 Z"};
  platform::CheckBox flywire_2_x_cb{reg, "flywire_2_x_cb", "Fly2 X"};
  platform::CheckBox flywire_2_y_cb{reg, "flywire_2_y_cb", "Fly2 Y"};
  platform::CheckBox flywire_2_z_cb{reg, "flywire_2_z_cb", "Fly2 Z"};
  platform::CheckBox flywire_1_x_sm_cb{reg, "flywire_1_x_sm_cb", "Fly1 X smoothed"};
  platform::CheckBox flywire_1_y_sm_cb{reg, "flywire_1_y_sm_cb", "Fly1 Y smoothed"};
  platform::CheckBox flywire_1_z_sm_cb{reg, "flywire_1_z_sm_cb", "Fly1 Z smoothed"};
  platform::CheckBox flywire_2_x_sm_cb{reg, "flywire_2_x_sm_cb", "Fly2 X smoothed"};
  platform::CheckBox flywire_2_y_sm_cb{reg, "flywire_2_y_sm_cb", "Fly2 Y smoothed"};
  platform::CheckBox flywire_2_z_sm_cb{reg, "flywire_2_z_sm_cb", "Fly2 Z smoothed"};
  platform::TrackBar slider_scale_flywire{reg, "slider_scale_flywire", 1, 500, 100};
  platform::TrackBar slider_separate_flywire{reg, "slider_separate_flywire", 0, 500, 0};
  platform::TrackBar slider_offset_flywire{reg, "slider_offset_flywire", 0, 1000, 300};
  bool opengl_flywire_dataset_linetype_val = false;
  // Raw x, y, z of sensor 1 then sensor 2, then the smoothed ones in the same order.
  std::array<bool, 12> flywire_cb_val{};
  int slider_scale_flywire_val = 100, slider_separate_flywire_val = 0, slider_offset_flywire_val = 300;

  // ---- 3-D view ----
  platform::CheckBox opengl_show_flywire{reg, "opengl_show_flywire", "Show fly wire in 3-D"};
  platform::CheckBox opengl_show_flywire_raw{reg, "opengl_show_flywire_raw", "Raw data"};
  platform::CheckBox opengl_flywire_show_sphere_cb{reg, "opengl_flywire_show_sphere_cb", "Sphere"};
  platform::CheckBox opengl_display_fly_wire_orv_orientation{reg, "opengl_display_fly_wire_orv_orientation",
                                                             "Tag orientation"};
  platform::CheckBox opengl_flywire_showorv{reg, "opengl_flywire_showorv", "Show tag"};
  platform::CheckBox flywire_ortho_vectors{reg, "flywire_ortho_vectors", "Orthogonal vectors"};
  platform::ComboBox opengl_flywire_dataset{reg, "opengl_flywire_dataset"};  // "Fly1", "Fly2"
  platform::TrackBar opengl_flywire_other_scale{reg, "opengl_flywire_other_scale", 1, 100, 10};
  platform::TrackBar opengl_flywire_scale{reg, "opengl_flywire_scale", 1, 100, 10};
  platform::TrackBar opengl_flywire_horiz{reg, "opengl_flywire_horiz", -100, 100, 0};
  platform::TrackBar opengl_flywire_vert{reg, "opengl_flywire_vert", -100, 100, 0};
  platform::TrackBar opengl_flywire_sep{reg, "opengl_flywire_sep", 0, 100, 10};
  bool opengl_show_flywire_val = false, opengl_show_flywire_raw_val = false, opengl_flywire_show_sphere_cb_val = false;
  bool opengl_display_fly_wire_orv_orientation_val = false, opengl_flywire_showorv_val = false,
       flywire_ortho_vectors_val = false;
  int opengl_flywire_dataset_val = 0;
  int opengl_flywire_other_scale_val = 10, opengl_flywire_scale_val = 10, opengl_flywire_horiz_val = 0,
      opengl_flywire_vert_val = 0, opengl_flywire_sep_val = 10;

  ControlCacheTable caches;
  bool installed = false;
};

}  // namespace trevant
