// The layers `instance_drawing` and `changing_instance` with GL 1.1: every created instance (slots
// 0 ... myVizCreated - 1) in slot order but the changing one (render_state.h), then that one (drawn
// last, so that the others' pixels can be kept while it alone changes), each at its position,
// scale and turn, with its frame, its axis labels and the
// block of its type drawn from its pools as client vertex arrays. The rules and checks are in
// instance_drawing.h; the dead-reckoning block is drawn through the hook of drawing_state.h.
#pragma once

#include "render/frame/frame_inputs.h"

namespace trevant {

class App;
struct Visualisation;

void instance_drawing_layer(const render_frame_inputs& in, RenderOutputs& out);
void changing_instance_layer(const render_frame_inputs& in, RenderOutputs& out);

// Sets the projection the instances are drawn in (the scene's orthographic one, or the
// perspective with GLpersp) and returns its scene-to-drawn unit.
double instances_projection(const render_frame_inputs& in);
// Loads the placement and turn of instance `v` into the model-view (with `turned` off, position
// and scale only); `k` is the unit instances_projection gave.
void place_instance(const render_frame_inputs& in, const Visualisation& v, double k, bool turned = true);

// Plugs the two layers into the frame's layer list (a layer already plugged is left alone).
void install_instance_drawing(App& app);

}  // namespace trevant
