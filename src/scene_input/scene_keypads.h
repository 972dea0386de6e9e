// The number keypads and the limits panels of the engaged instance under the mouse: a click on an
// editable value box of an open limits panel opens that panel's keypad for the box; the keys type
// the number (`which_3d_input_string`, with `which_input_3d_string_neg` while it starts with a
// minus); a click anywhere off the keys stores the typed number into the chosen box, closes the
// keypad and rebuilds the instance. A typed number is read in the C locale's form; one that is not
// finite is refused (nothing is stored) and one outside its field's range is held to it.
#pragma once

#include <optional>
#include <string_view>

#include "render/frame/scene_panels.h"

namespace trevant {

class App;
struct SceneMouse;
struct Visualisation;

// One key (0 ... 13, in the order of `keypad_keys`) typed into the text so far.
void type_keypad_key(SceneFrameState& s, int key);

// The field of value box `box` (from 1) of a panel with its range, and the typed value held to it.
struct PanelField {
  double* value = nullptr;         // a double field, or
  std::int32_t* count = nullptr;   // a whole-number field
  double lo = 0, hi = 0;           // the range the value is held to
};
PanelField panel_field(Visualisation& v, ScenePanel panel, int box);
// Stores `typed` into box `box` of instance `v`'s panel; false (nothing changed) for a box without
// a field or a text that is no finite number. The start coordinates keep a copy of all three
// before one of them changes.
bool store_panel_value(Visualisation& v, ScenePanel panel, int box, std::string_view typed);
// Moves the value of box `box` by `by`, held to its field's range, keeping the start
// coordinates' copy as a typed value does; false for a box without a field.
bool step_panel_value(Visualisation& v, ScenePanel panel, int box, double by);

// A left press at scene point `p`: a key of the open keypad, the closing click off it, or a value or
// tick box of an open limits panel. True when the press was taken.
bool scene_keypad_press(App& app, ScenePt p);
// The hovered value and tick boxes of the open limits panels at `p`.
void scene_limits_hover(App& app, ScenePt p);

}  // namespace trevant
