// The GPS plate on the application object: its drawing, the per-pass checks of its mouse codes
// and switch, and the window "gps" made while GPS data are present.
#pragma once

namespace trevant {

class App;
class ImageWindows;
struct MouseCodes;
struct ImageMouseEvent;

void CallBackFunc_gps(MouseCodes& m, const ImageMouseEvent& e);
void draw_gps_plate(App& app);
void gps_controls_checks(App& app);
// "Update/remove selected": the fixes marked for removal leave the table.
void gps_plate_remove_marked(App& app);
// The window set-up step, the redraw step and the per-pass step.
void install_gps_plate(App& app, ImageWindows& windows);

}  // namespace trevant
