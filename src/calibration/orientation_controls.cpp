// The tag orientation controls: their captions and the items of their lists.
#include "calibration/orientation_controls.h"

#include <string>

namespace trevant {

// Each control is registered with the registry under its name and, where it has one, its caption.
TagOrientationControls::TagOrientationControls(platform::ControlRegistry& r)
    : orientation_scene_open_groupbox(r, "orientation_scene_open_groupbox", "Define orientation visually"),
      orientation_scene_ORV_orient(r, "orientation_scene_ORV_orient"),
      orientation_scene_ORV_flip1_cb(r, "orientation_scene_ORV_flip1_cb", "Rot X -90"),
      orientation_scene_ORV_flip2_cb(r, "orientation_scene_ORV_flip2_cb", "Rot Y +180"),
      orientation_scene_ORV_flip3_cb(r, "orientation_scene_ORV_flip3_cb", "Rot Y +90"),
      orientation_scene_apply_button(r, "orientation_scene_apply_button", "Apply"),
      mag_heading_combo1(r, "mag_heading_combo1"),
      mag_heading_combo2(r, "mag_heading_combo2"),
      mag_heading_combo3(r, "mag_heading_combo3"),
      mag_heading_pitch_combo(r, "mag_heading_pitch_combo"),
      mag_heading_roll_combo(r, "mag_heading_roll_combo"),
      compass_6_neg_button(r, "compass_6_neg_button", "Auto"),
      CB1_pitch_offset_button(r, "CB1_pitch_offset_button", "Set"),
      CB1_roll_offset_button(r, "CB1_roll_offset_button", "Set") {
  // The item index is the turn that orientation_page_row multiplies by 8; for example "Rotate Z
  // 180" is turn 2.
  orientation_scene_ORV_orient.set_items({"Rotate Z 0", "Rotate Z 90", "Rotate Z 180", "Rotate Z 270"});
  orientation_scene_ORV_orient.set_selected_index(0);
  // The item order matches the axis values 0-2 that the tables hold, so a value can be shown as an
  // item index directly.
  for (platform::ComboBox* c : {&mag_heading_combo1, &mag_heading_combo2, &mag_heading_combo3})
    c->set_items({"Mag X", "Mag Y", "Mag Z"});
  for (platform::ComboBox* c : {&mag_heading_pitch_combo, &mag_heading_roll_combo}) c->set_items({"Acc X", "Acc Y", "Acc Z"});
  // The buttons are named compass_1_neg_button to compass_5_neg_button, matching k in
  // compass_neg_button_Click. They all show "-" until colour_compass_sign_buttons sets each
  // caption from its sign.
  for (std::size_t k = 0; k < compass_neg_button.size(); ++k)
    compass_neg_button[k] = std::make_unique<platform::Button>(r, "compass_" + std::to_string(k + 1) + "_neg_button", "-");
}

}  // namespace trevant
