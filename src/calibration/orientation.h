// Tag orientation: the fixed tables that turn a mounting into the heading's axes and signs, the
// orientation page and the device orientations of the 3-D scene.
#pragma once

namespace trevant {

class App;

// Colours the five sign buttons: lime for +1, red for -1.
void colour_compass_sign_buttons(App& app);
void connect_orientation_handlers(App& app);

}  // namespace trevant
