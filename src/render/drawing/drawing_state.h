// State of the instance drawing on the application object: the blocks other subsystems draw
// through a hook. Header only (no GL), so the application object can hold it.
#pragma once

#include <functional>

namespace trevant {

struct render_frame_inputs;  // render/frame/frame_inputs.h

struct InstanceDrawingState {
  // The dead-reckoning block of the instance in `slot` (from 0), run with the layer's blending and
  // line smoothing on and an identity model-view; it places the track itself. Empty: nothing drawn.
  std::function<void(const render_frame_inputs&, int slot)> draw_type11_block;
};

}  // namespace trevant
