// The GPS plate on the application object: its drawing, the per-pass checks of its mouse codes
// and switch, and the window "gps" made while GPS data are present.
#pragma once

#include <string_view>

namespace trevant {

// Why the older GPS display's track colours, tortuosity and terrain mesh options are greyed.
inline constexpr std::string_view kGpsDrawingNotBuilt =
    "the scene draws the GPS track in one colour, with no tortuosity or terrain mesh";

class App;
class ImageWindows;
struct MouseCodes;
struct ImageMouseEvent;

void CallBackFunc_gps(MouseCodes& m, const ImageMouseEvent& e);
void draw_gps_plate(App& app);
void gps_controls_checks(App& app);
// "Update/remove selected": the fixes marked for removal leave the table.
void gps_plate_remove_marked(App& app);
// "Graph GPS": asks the main loop for its GPS request (a full redraw).
void graph_gps_button_Click(App& app);
// "Show GPS map": the default browser shows the map at the point-to-point fix.
void gps_map_button_Click(App& app);
// "Hide GPS map": the main window returns to its size without the map.
void gps_hide_button_Click(App& app);
// The rows of the scene settings in the control cache table; each change asks for a slider-only
// redraw, and the depth-as-altitude, scale-down and sea-roughness settings rebuild the vertices.
void add_gps_scene_rows(App& app);
// The window set-up step, the redraw step, the per-pass step, the request step "graph_gps", the
// buttons and cache rows of the plate, the map and the scene settings, and their places.
void install_gps_plate(App& app, ImageWindows& windows);

}  // namespace trevant
