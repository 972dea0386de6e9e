// The bands of a parallel-coordinates instance (type 16) under the mouse: a left press on an axis
// of the engaged instance selects that axis (`parallel_selected_axis`) and takes the band's end
// nearer the mouse, which follows the mouse up and down the axis (`parallel_selection`, held to
// -1 ... 1) until the release; every move recolours the lines (events inside every band bright).
#pragma once

#include "scene_input/scene_input.h"

namespace trevant {

class App;

// How far from an axis, in the instance's own axis units (axes are one apart), a press takes it.
inline constexpr double kParallelAxisReach = 0.25;

// All true when they acted.
bool scene_parallel_band_press(App& app, const SceneMouse& m, ScenePt p);
bool scene_parallel_band_drag(App& app, ScenePt p);
void scene_parallel_band_release(App& app);

}  // namespace trevant
