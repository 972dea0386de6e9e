// The wheel over an instance zooms it: its `scale`, which the instance drawing applies to the
// model and the arc-ball reads as the size of the rotation sphere, so the part of the scene that
// turns the instance grows and shrinks with what is drawn.
//
// Each notch away from the user makes the instance larger by a factor of 1 + 0.1 x its mouse
// sensitivity (held to 1 ... 10, so 1.1 at the creation value), each notch towards the user
// smaller by the same factor; the result is held to kInstanceScaleMin ... kInstanceScaleMax, so an
// instance never shrinks to nothing (and out of reach of the mouse) nor fills the scene many times.
// Only the plain wheel zooms: with Ctrl, Shift or Alt held the wheel means other things.
#pragma once

#include "scene_input/scene_input.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

inline constexpr float kInstanceScaleMin = 0.05f, kInstanceScaleMax = 5.0f;

// The zoom factor of one notch for an instance's mouse sensitivity.
double wheel_zoom_factor(std::int32_t mouse_sensitivity);
// Zooms `v` by the wheel event `m`; true when its scale changed.
bool wheel_zoom_instance(Visualisation& v, const SceneMouse& m);

}  // namespace trevant
