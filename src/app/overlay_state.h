// State of the white lines and the values overlay: the two white-line sliders with their cached
// values, the texts and dates the white lines refill, and the fields the overlay prints.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

class App;

struct OverlayState {
  explicit OverlayState(platform::ControlRegistry& r);

  // The left and right white lines as event offsets from the first event of the view
  // (`Left_extreme_value`), kept in step with their sliders.
  platform::TrackBar values_slider;
  platform::TrackBar values2_slider;
  std::int32_t values_slider_value = 0;
  std::int32_t values2_slider_value = 0;
  // Puts a line's slider and its cached offset at v (held to 0 .. INT32_MAX), widening the
  // slider's range when v lies past its end.
  static void place_line(platform::TrackBar& bar, std::int32_t& value, std::int64_t v) {
    const int iv = static_cast<int>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
    if (iv > bar.maximum()) bar.set_range(bar.minimum(), iv);
    bar.set_value(iv);
    value = iv;
  }
  // The values overlay lists the embedded bitwise layers at the two lines, one row per layer.
  platform::CheckBox disp_bitwise;
  bool disp_bitwise_val = false;
  // The main loop's pass that last moved a white line (-1: none yet).
  std::int64_t white_lines_moved_pass = -1;
  // A line that a move of the view pushed to the view's edge: the split event it marked before
  // (`from`) and the edge event it waits at (`at`), so a later push names where it came from.
  struct PushedLine {
    std::int64_t from = -1;
    std::int64_t at = -1;
  };
  PushedLine left_line_pushed, right_line_pushed;

  // The white-line positions (1-based events of the split) as doubles.
  double trace_position_Text = 0;
  double trace2_position_Text = 0;
  // Set while the left white line is animated along the data.
  bool animate_left_white_line = false;

  // Dates at the left and right line, and three texts: the left line's date and time, the right
  // line's, and the time between them.
  std::int32_t day_capture = 0, month_capture = 0, year_capture = 0;
  std::int32_t day_capture2 = 0, month_capture2 = 0, year_capture2 = 0;
  std::string trace_slider_time = "0";
  std::string trace2_slider_time = "0";
  std::string time_delta = "0";
  std::vector<std::string> trace_slider_time_extd;

  // Hover fields the trace windows' mouse input writes and the overlay prints.
  std::string bookmark_2d_indicator;
  int top_banner_position = 0;
  int zoom_panel_x = 0, zoom_panel_y = 0;
  int overlay_x = 0, overlay_y = 0;
  int compass_overlay_x = 0, compass_overlay_y = 0;
  std::vector<int> values_selected;  // per overlay row: 0 plain, 1 selected, 2 marked, 3 both
  // Rows the values overlay printed last and their spacing in pixels (the mouse input finds the
  // row under the pointer from them).
  int number_of_values = 0;
  int line_spacing = 13;

  // A notice over trace image 1 while a bookmark is noted or a screenshot saved ("Noting
  // bookmark", "Saving screenshot"); every redraw shows it until the time it was given, then the
  // next pass takes it away.
  std::string trace_notice;
  std::chrono::steady_clock::time_point trace_notice_until{};
};

// The white-line range: the first and last event of the split between the lines.
struct WhiteLineRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};
WhiteLineRange white_line_range(const App& app);

// Before the view moves to [left, right]: the white lines, offsets from the view's first event,
// are moved so that each stays on the split event it marks. A line the new view does not hold
// goes to the view's nearer edge, and the status line names it, the event it marked (before any
// earlier such move) and the event it waits at.
void keep_white_lines_on_their_events(App& app, std::int64_t left, std::int64_t right);


}  // namespace trevant
