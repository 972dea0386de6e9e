// Controls of the tag orientation: the orientation page ("Define orientation visually": a turn
// about Z, three flips and "Apply"), the heading's axis lists and the five sign buttons, and the
// "Set" buttons of the pitch and roll offsets.
#pragma once

#include <array>
#include <memory>

#include "platform/control.h"

namespace trevant {

struct TagOrientationControls {
  explicit TagOrientationControls(platform::ControlRegistry& r);

  platform::Button orientation_scene_open_groupbox;  // "Define orientation visually" (no action)
  platform::ComboBox orientation_scene_ORV_orient;   // "Rotate Z 0" ... "Rotate Z 270"
  platform::CheckBox orientation_scene_ORV_flip1_cb;  // "Rot X -90"
  platform::CheckBox orientation_scene_ORV_flip2_cb;  // "Rot Y +180"
  platform::CheckBox orientation_scene_ORV_flip3_cb;  // "Rot Y +90"
  platform::Button orientation_scene_apply_button;    // "Apply"

  // Magnetometer channel of compass axes 1-3 ("Mag X", "Mag Y", "Mag Z") and the acceleration
  // axis of pitch and roll ("Acc X", "Acc Y", "Acc Z"); their caches are the heading's
  // `mag_heading_combo1_val` ... `mag_heading_roll_combo_val`.
  platform::ComboBox mag_heading_combo1, mag_heading_combo2, mag_heading_combo3;
  platform::ComboBox mag_heading_pitch_combo, mag_heading_roll_combo;

  // The "-" buttons of the signs `compass_1_neg_val` ... `compass_5_neg_val`: lime for +1, red
  // for -1.
  std::array<std::unique_ptr<platform::Button>, 5> compass_neg_button;
  // The sign of the third acceleration axis, `compass_6_neg_val`: "Auto" (chosen from the data),
  // then "+1" in lime and "-1" in red; each click moves to the next.
  platform::Button compass_6_neg_button;

  platform::Button CB1_pitch_offset_button, CB1_roll_offset_button;  // "Set"

  // The index each axis list was last shown or set to: a row reacts when a list differs from it.
  std::array<int, 5> axis_lists_shown{0, 1, 2, 0, 1};
};

}  // namespace trevant
