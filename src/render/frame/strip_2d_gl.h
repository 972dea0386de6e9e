// The scene's 2-D strip drawn with GL 1.1: the traces of the view from the builders' vertex
// arrays, the bookmark bands and read-out, the split navigator, the position box, the view bar
// and the white lines (`strip_2d`), and the values table, the strip's buttons, height handles,
// lists, locked panel and help line (`strip_controls`, between the statistics table and the
// global buttons). Where everything lies is in strip_geometry.h.
#pragma once

#include <optional>

#include "render/frame/frame_inputs.h"
#include "render/frame/strip_geometry.h"

namespace trevant {

class App;

// The values table as the strip draws it in a width x height view (kept above the strip's band,
// values_table_above) and the mouse takes it; none while it is hidden or has no values.
std::optional<ValuesTableLayout> shown_values_table(const App& app, int width, int height);

void strip_2d_layer(const render_frame_inputs& in, RenderOutputs& out);
void strip_controls_layer(const render_frame_inputs& in, RenderOutputs& out);

// Plugs both layers into the frame's layer list (a layer already plugged is left alone).
void install_strip_2d(App& app);

}  // namespace trevant
