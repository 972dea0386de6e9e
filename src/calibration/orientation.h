// Tag orientation: the fixed tables that turn a mounting into the heading's axes and signs, the
// orientation page and the device orientations of the 3-D scene.
//
// A mounting is chosen either on the orientation page (a turn about Z plus up to three flips,
// table 1 of orientation_tables.h) or by clicking one of the 24 device orientations in the 3-D
// scene (table 4, reached through the scene entry's row in the remap table). Either way it
// writes the twelve heading settings: the magnetometer channel of compass axes 1-3, the
// acceleration axes of pitch and roll, the five signs and the final pitch and roll inversions.
#pragma once

#include <array>

namespace trevant {

class App;
struct Visualisation;

// The twelve heading settings of one mounting.
struct HeadingOrientation {
  std::array<int, 3> compass{0, 1, 2};  // 0 "Mag X", 1 "Mag Y", 2 "Mag Z"
  int pitch = 0, roll = 1;              // 0 "Acc X", 1 "Acc Y", 2 "Acc Z"
  std::array<int, 5> signs{-1, -1, -1, 1, 1};
  bool pitch_invert = false, roll_invert = false;
  bool operator==(const HeadingOrientation&) const = default;
};

// The twelve settings the heading uses now.
HeadingOrientation current_orientation(App& app);
// Writes the twelve settings (lists, signs, the two inversion boxes with their caches) and
// colours the sign buttons.
void write_heading_orientation(App& app, const HeadingOrientation& o);

// Row of the orientation-page table: turn (0-3, held to that range) x 8 + flip1 + 2 flip2 + 4 flip3.
int orientation_page_row(int turn, bool flip1, bool flip2, bool flip3);
// The settings of an orientation-page row (0-31).
HeadingOrientation orientation_page_settings(int row);
// The settings of a row (0-23) of the device-orientation table of housing 0-3.
HeadingOrientation device_orientation_settings(int housing, int row);

// --- The device-orientation instance of the 3-D scene. Its surge, heave and sway axis codes
// (0 X+, 1 X-, 2 Y+, 3 Y-, 4 Z+, 5 Z-) are its channel_x, channel_y and channel_z, its housing
// device_orientation_selection (0-3) and its chosen orientation device_24_orientation (0-23).

// Finds the first of the housing's 24 entries equal to the instance's axis codes: the three
// match flags (all_orientation_device, _heave, _sway) tell how far the codes agree; on a match
// the entry is recorded in all_orientation_device_2 and device_24_orientation. With no match the
// flags hold the comparison with entry 23, and when entry 23's surge code was equal the entry
// matched before is chosen again. Nothing changes for a housing outside 0-3.
void surge_heave_sway_orientation_check(Visualisation& v);
// The axis codes of the chosen orientation, then the match. Nothing changes for a housing or an
// orientation out of range.
void set_orv_orientation_axes_from_list(Visualisation& v);
// The same for instance slot v (from 0) of the scene, asking for a frame.
void set_orv_orientation_axes_from_list(App& app, int v);
// A click on device-orientation instance v (slot, from 0): when its three match flags are set,
// its matched entry's row of the device-orientation table becomes the heading's settings, the
// heading is recomputed and true is returned.
bool device_orientation_from_scene(App& app, int v);

// --- The orientation page and the sign buttons.

// Looks the orientation page's row up and writes the twelve settings; re-applied at every load
// from now on.
void orientation_scene_apply_button_actual(App& app);
// "Apply": the same, then the heading.
void orientation_scene_apply_button_Click(App& app);
// Sign button k (1-5): flips the sign by hand (the automatic re-application stops).
void compass_neg_button_Click(App& app, int k);
// The third axis's sign button: Automatic, +1, -1 in turn, then the heading.
void compass_6_neg_button_Click(App& app);
// "Set" of the pitch and roll offsets: the heading with the typed offsets.
void CB1_pitch_offset_button_Click(App& app);
void CB1_roll_offset_button_Click(App& app);

// Colours the five sign buttons (lime for +1, red for -1) and the third axis's ("Auto" while it
// is chosen from the data), and shows the axis choices in force in the five lists.
void colour_compass_sign_buttons(App& app);
void connect_orientation_handlers(App& app);
// Places the orientation controls on their pages.
void place_orientation_controls(App& app);

}  // namespace trevant
