// What the trace windows "drawing", "drawing2" and "overlay" do with the mouse. The image
// windows' callbacks (mainloop/mouse_codes.h) only store a code and the mouse position; once per
// pass of the main loop `check_for_mouse_clicks` acts on the code and clears it, and
// `check_for_mouse_clicks_2` handles the left button's edges while a split is being chosen.
//
// The checks run in a fixed order; an earlier check that leaves the code set lets a later one
// act on it in the same call.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bookmarks/bookmark_state.h"  // kBookmarksCreateLimitMessage
#include "platform/control.h"

namespace trevant {

class App;
struct OverlayState;

// The dispatcher's own fields: the banner requests, the hover and the marker lines.
struct MouseInputState {
  bool prepare_for_screenshot = false;
  bool prepare_for_bookmark = false;
  int movement_sense = 0;  // moves counted for the hover redraw
  int zoom_panel_x_posn = 0, zoom_panel_y_posn = 0;
  int dynamic_marked_events_2d = 0;  // 0 off, 1 paint, 2 erase
  int animate_mode = 0;
  // Horizontal marker lines (Alt + right at the left edge), at most 998.
  std::vector<int> horiz_lines;
  bool horiz_lines_moved_away = true;
  int reveal_horiz_lines_ends = 0;
  int horiz_white_line1 = 0, horiz_white_line2 = 0;
  // Writes the trace screenshot the banner asked for (nothing while no writer is plugged in).
  std::function<void(App&)> save_screenshot;
  // Sends the marked event under the left white line to the marked-event feed (the links plug
  // it in), before a left button in the trace band moves the line.
  std::function<void(App&)> send_marked_event;
  // The `_val` caches of the trace windows' settings (TraceWindowControls): the stepping box
  // `mouse_jump` and `autostep`, the fill transparency between the white lines, the zoom inset
  // and its zoom (percent), and the values overlay with its background.
  std::string mouse_jump = "1000";
  bool autostep = false;
  double whitelines_fill_transp = 0.2;
  int zoom_panel_zoom = 400;
  bool zoom_panel_on = false;
  bool values_overlay_on = true;
  bool overlay_background_on = true;
};

// The trace windows' settings on the display page, which the mouse chords also change. The
// controls belong to the application object (made by install_mouse_input).
struct TraceWindowControls {
  platform::CheckBox* autostep = nullptr;       // Ctrl + click steps half the view
  platform::TextBox* mouse_jump = nullptr;      // else this many events
  platform::CheckBox* zoom_panel_cb = nullptr;  // the zoom inset (Ctrl + Shift + Alt + right)
  platform::TrackBar* zoom_panel_zoom_slider = nullptr;   // its zoom in percent (Alt + wheel)
  platform::CheckBox* values_overlay_cb = nullptr;        // the values, else the compass, in "overlay" (middle button)
  platform::CheckBox* overlay_background_cb = nullptr;    // dark background behind them (middle button)
  platform::TextBox* whitelines_fill_transp_tb = nullptr;  // shading between the white lines, 0 to 1 (Shift + wheel)
  std::string whitelines_fill_transp_tb_val = "0.2";
};

// Plain wheel zoom around the sample under the mouse: the bars' new left and right ends for a
// view of `span` = right - left events, the mouse at fraction f of the image, direction -1 to
// zoom in and +1 to widen, in a split of n events. The view keeps at least two samples.
struct ViewEnds {
  std::int64_t left = 0;
  std::int64_t right = 0;
};
ViewEnds wheel_zoom(std::int64_t left, std::int64_t right, double f, int direction, std::int64_t n);

// The split sample under column x: trunc(x / W x (R - L) + L).
std::int64_t sample_under(const App& app, int x);

// How long a notice over the trace image stays at least.
inline constexpr std::chrono::milliseconds kTraceNoticeTime{1000};
// Shows a notice over trace image 1 for at least kTraceNoticeTime (app.display.clock) and asks
// for a redraw.
void show_trace_notice(App& app, std::string text);

// Creates a bookmark from split events L + a to L + b (a <= b). `check_duplicate`: the chord
// requests skip a bookmark with the same start and stop ("Duplicate" on the console) and fail
// silently on a full store; the banner request shows the limit message. True when one was made.
bool create_bookmark_at(App& app, std::int64_t a, std::int64_t b, bool chord);

// Moves the left (right = false) or right white line to `offset` events from the view's left
// end, held to 0 ... R - L, as a press in the trace band does: the left line first sends the
// marked event under it and refreshes the sweep histogram, and then tells the parts that follow
// it (outside paint mode); in paint or erase mode the event under the line is painted.
void move_white_line_to(App& app, MouseInputState& s, std::int64_t offset, bool right);

// The values-overlay row under a point (dx, dy) from the overlay's first row, or -1 outside it:
// within 100 pixels right of its left edge and inside its printed rows.
int overlay_row_at(const OverlayState& ov, int dx, int dy);

// "Set visual height of Behavioural Cascade on 2D graphs" (the older 3-D page): the traces draw
// the cascade classes between the two horizontal white lines. Filled into the page's button hook
// by install_mouse_input.
void set_visual_height_bc_button_Click(App& app);

void check_for_mouse_clicks(App& app, MouseInputState& s);
void check_for_mouse_clicks_2(App& app);

// Puts the dispatchers into the main loop's named per-pass checks (once). The state lives with
// the plugged steps; mouse_input_state gives it to tests (null before installation).
void install_mouse_input(App& app);
MouseInputState* mouse_input_state(App& app);

}  // namespace trevant
