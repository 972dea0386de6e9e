/*
 * Builds the white-line sliders and keeps the two white lines on the split events they mark while
 * the view moves. A line is stored as an offset from the view's first event
 * (`Left_extreme_value`), so `white_line_range` adds that event back, and
 * `keep_white_lines_on_their_events` must run before `Left_extreme_value` changes, because it
 * reads the old value to find each line's event. Slider and cached offset change together through
 * `place_line`, and the main loop learns of it from `white_lines_changed`.
 */
#include "app/overlay_state.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "platform/dialogs.h"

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

// Min and max order the two offsets, so crossed lines still give first <= last: left 1000, offsets
// 40 and 10 give {1010, 1040}.
WhiteLineRange white_line_range(const App& app) {
  const std::int64_t left = app.mainloop.Left_extreme_value;
  const std::int64_t a = app.overlay.values_slider_value, b = app.overlay.values2_slider_value;
  return {left + std::min(a, b), left + std::max(a, b)};
}

void keep_white_lines_on_their_events(App& app, std::int64_t left, std::int64_t right) {
  OverlayState& ov = app.overlay;
  MainLoopState& ml = app.mainloop;
  const std::int64_t old_left = ml.Left_extreme_value;
  if (left == old_left && right == ml.Right_extreme_value) return;
  // Held at 0 or more, so the bounds handed to std::clamp never cross; a reversed view puts both
  // lines at offset 0.
  const std::int64_t span = std::max<std::int64_t>(right - left, 0);
  std::string moved;
  const auto keep = [&](platform::TrackBar& bar, std::int32_t& value, OverlayState::PushedLine& pushed,
                        const char* name) {
    const std::int64_t event = old_left + value;
    // Example: old left 1000, offset 30 gives event 1030; a new view [1050, 1100] gives span 50,
    // and -20 is clamped to 0, so the line moves to event 1050 and the status line says "left 1031
    // -> 1051".
    const std::int64_t held = std::clamp<std::int64_t>(event - left, 0, span);
    if (held != event - left) {
      // A line pushed before keeps the event it came from.
      const std::int64_t from = pushed.at == event && pushed.from >= 0 ? pushed.from : event;
      pushed = {from, left + held};
      moved += std::string(moved.empty() ? "" : ", ") + name + " " + std::to_string(from + 1) + " -> " +
               std::to_string(left + held + 1);
    }
    // The offset changes even when the line stays in view. With event 1030 and a new left of 1020,
    // held is 10 where the old value was 30, so the slider moves to keep the same event.
    if (held != value) {
      OverlayState::place_line(bar, value, held);
      ov.white_lines_moved_pass = ml.passes;
      ml.white_lines_changed = true;
    }
  };
  keep(ov.values_slider, ov.values_slider_value, ov.left_line_pushed, "left");
  keep(ov.values2_slider, ov.values2_slider_value, ov.right_line_pushed, "right");
  if (!moved.empty())
    app.dialogs.status("View moved: white line outside the view moved to its edge (event in split, from -> now): " +
                       moved);
}

}  // namespace trevant
