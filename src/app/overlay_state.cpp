#include "app/overlay_state.h"

namespace trevant {

OverlayState::OverlayState(platform::ControlRegistry& r)
    : values_slider(r, "values_slider", 0, 10, 0),
      values2_slider(r, "values2_slider", 0, 10, 0),
      disp_bitwise(r, "disp_bitwise", "Bitwise layers in the values overlay") {
  platform::place_rows("tab_display", {
      {&values_slider, "Left white line:", "White lines", 0},
      {&values2_slider, "Right white line:", "White lines", 1},
      {&disp_bitwise, "", "White lines", 2},
  });
}

}  // namespace trevant
