// The magnetometer calibration screens drawn with GL 1.1 (`calibration_screens`): bookmark
// selection, the ellipsoid with its search map, and the synthetic sphere for one or several
// selections. Their shapes and texts are in calibration_screens.h.
#pragma once

#include "render/frame/calibration_screens.h"
#include "render/frame/frame_inputs.h"

namespace trevant {

class App;

// The screen the application has open.
CalibrationScreen open_calibration_screen(const App& app);

void calibration_screens_layer(const render_frame_inputs& in, RenderOutputs& out);

// Plugs the layer into the frame's layer list (a layer already plugged is left alone).
void install_calibration_screens(App& app);

}  // namespace trevant
