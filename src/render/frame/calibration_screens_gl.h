// The magnetometer calibration screens drawn with GL 1.1 (`calibration_screens`): bookmark
// selection, the ellipsoid with its search map, and the synthetic sphere for one or several
// selections. Their shapes and texts are in calibration_screens.h.
#pragma once

#include <optional>
#include <vector>

#include "render/frame/calibration_screens.h"
#include "render/frame/frame_inputs.h"

namespace trevant {

class App;

// The screen the application has open.
CalibrationScreen open_calibration_screen(const App& app);
// The top of the shown strip in a width x height view (what it takes of the scene,
// strip_taken_areas); none while it is hidden. The screens keep their drawings above it.
std::optional<double> calibration_strip_top(const App& app, int width, int height);
// The synthetic-sphere screens' side boxes in a width x height view: the drawing and the mouse
// take them from here.
SideBoxes drawn_side_boxes(const App& app, int width, int height);
// Where a screen's instruction lines (and figures) lie in a width x height view.
std::vector<Rect> calibration_screen_line_areas(const App& app, CalibrationScreen which, int width, int height);
// Where the ellipsoid screen's texts and buttons lie (the ring and the square's lines keep clear
// of them) and the radius of its ring in a width x height view.
std::vector<Rect> ellipsoid_screen_text_areas(const App& app, int width, int height);
double ellipsoid_ring_radius(const App& app, int width, int height);

void calibration_screens_layer(const render_frame_inputs& in, RenderOutputs& out);

// Plugs the layer into the frame's layer list (a layer already plugged is left alone).
void install_calibration_screens(App& app);

}  // namespace trevant
