#include "app/overlay_state.h"

#include <algorithm>

#include "app/app.h"
#include "app/mainloop_state.h"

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

WhiteLineRange white_line_range(const App& app) {
  const std::int64_t left = app.mainloop.Left_extreme_value;
  const std::int64_t a = app.overlay.values_slider_value, b = app.overlay.values2_slider_value;
  return {left + std::min(a, b), left + std::max(a, b)};
}

}  // namespace trevant
