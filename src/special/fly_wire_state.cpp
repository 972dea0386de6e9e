/*
 * Builds the "Fly wire" page. The constructor gives both sensor combo boxes their two entries and
 * lays every fly-wire control out in three titled groups of numbered rows on the "tab_fly_wire"
 * page. The controls are members that register with `reg` through their own initialisers, so each
 * one already exists when this body places it.
 */
#include "special/fly_wire_state.h"

namespace trevant {

FlyWireState::FlyWireState(platform::ControlRegistry& r) : reg(r) {
  // Both combos get the same two entries and start on the first. Index 0 therefore means "Fly1"
  // for the offset sensor choice and for the sensor shown in the 3-D view.
  for (platform::ComboBox* c : {&fly_accel_offset_select, &opengl_flywire_dataset}) {
    c->set_items({"Fly1", "Fly2"});
    c->set_selected_index(0);
  }
  // These are the group titles shared by the rows. Each row gives its control, a label (empty for
  // none), the group and the row within the group. Controls with the same row number share a line;
  // for example, the X box and the X slider both sit on row 1 of "Offsets (g)".
  const std::string offsets = "Offsets (g)", traces = "Traces", view = "3-D view";
  platform::place_rows("tab_fly_wire", {
      {&fly_accel_offset_select, "Sensor:", offsets, 0},
      {&fly_accel_offset_x, "X (g):", offsets, 1},
      {&fly_accx_offset_slider, "", offsets, 1},
      {&fly_accel_offset_y, "Y (g):", offsets, 2},
      {&fly_accy_offset_slider, "", offsets, 2},
      {&fly_accel_offset_z, "Z (g):", offsets, 3},
      {&fly_accz_offset_slider, "", offsets, 3},
      {&fly_accel_offset_set, "", offsets, 4},
      {&fly_offsets_reset, "", offsets, 4},
      {&flywire_1_x_cb, "", traces, 0},
      {&flywire_1_y_cb, "", traces, 0},
      {&flywire_1_z_cb, "", traces, 0},
      {&flywire_2_x_cb, "", traces, 1},
      {&flywire_2_y_cb, "", traces, 1},
      {&flywire_2_z_cb, "", traces, 1},
      {&flywire_1_x_sm_cb, "", traces, 2},
      {&flywire_1_y_sm_cb, "", traces, 2},
      {&flywire_1_z_sm_cb, "", traces, 2},
      {&flywire_2_x_sm_cb, "", traces, 3},
      {&flywire_2_y_sm_cb, "", traces, 3},
      {&flywire_2_z_sm_cb, "", traces, 3},
      {&opengl_flywire_dataset_linetype, "", traces, 4},
      {&slider_scale_flywire, "Scale (pixels per g):", traces, 5},
      {&slider_separate_flywire, "Sensor separation (pixels):", traces, 6},
      {&slider_offset_flywire, "Offset (pixels):", traces, 7},
      {&opengl_show_flywire, "", view, 0},
      {&opengl_show_flywire_raw, "", view, 0},
      {&opengl_flywire_show_sphere_cb, "", view, 0},
      {&opengl_display_fly_wire_orv_orientation, "", view, 1},
      {&opengl_flywire_showorv, "", view, 1},
      {&flywire_ortho_vectors, "", view, 1},
      {&opengl_flywire_dataset, "Sensor shown:", view, 2},
      {&opengl_flywire_scale, "Scale:", view, 3},
      {&opengl_flywire_other_scale, "Other scale:", view, 4},
      {&opengl_flywire_horiz, "Horizontal place:", view, 5},
      {&opengl_flywire_vert, "Vertical place:", view, 6},
      {&opengl_flywire_sep, "Separation:", view, 7},
  });
}

}  // namespace trevant
