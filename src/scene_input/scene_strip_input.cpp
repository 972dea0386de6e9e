/*
 * Handles the mouse over the 2-D strip of traces drawn in the 3-D scene: its row of buttons, the
 * locked group's sliders and small buttons, the view bar, the two white lines, the height handles
 * of three bands, the movable values table and the split navigator. A press tries these targets in
 * a fixed order and the first that takes it wins. What the press grabs is kept either in the
 * strip's hold flags (sliders, view bar) or in a per-App hold record. scene_strip_move carries on
 * that drag until scene_strip_release clears both. Slider settings live in one flat float table,
 * `fields` entries per group, and every change ends with end_scene_change, which is told when
 * smoothing already drew its frame.
 */
#include "scene_input/scene_strip_input.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app/app.h"
#include "bookmarks/bookmark_ops.h"
#include "calibration/time_offsets.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/render_state.h"
#include "scene_input/scene_dr_input.h"
#include "app/display_state.h"
#include "traces/display/mouse_input.h"
#include "traces/display/value_boxes.h"
#include "traces/display/view_range.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

// The strip takes input only while the 3-D view renders, the 2-D trace is shown in it, and the
// mouse is inside the scene window.
bool strip_shown(const App& app) {
  return app.render.render3d && app.builders.which_3d_show_2d_trace && app.render.scene.opengl_window_enter;
}

StripFrame frame_of(const App& app) {
  return strip_frame(app.render.opengl_3d_width_val, app.render.opengl_3d_height_val);
}

// Field f of group g sits at g * fields + f in the flat table. E.g. with 12 fields, group 2 field
// 3 is entry 27. The result is null for an invalid group, a field out of range or an index past
// the table's end, so every caller checks it.
float* field(App& app, int g, int f) {
  const int fields = app.vis3d._3d_2d_amp_offs_sliders_fields;
  if (!strip_group_valid(g) || f < 0 || f >= fields) return nullptr;
  const std::size_t i = static_cast<std::size_t>(g) * static_cast<std::size_t>(fields) + static_cast<std::size_t>(f);
  return i < app.builders._3d_2d_amp_offs_sliders.size() ? &app.builders._3d_2d_amp_offs_sliders[i] : nullptr;
}

// A missing or non-finite field reads as 0, so the "> 0" and "== 1" tests below treat it as off.
float field_value(App& app, int g, int f) {
  const float* v = field(app, g, f);
  return v != nullptr && std::isfinite(*v) ? *v : 0.0f;
}

bool group_enabled(const App& app, int g) {
  const auto& on = app.vis3d._3d_2d_channels_enabled;
  return g >= 0 && static_cast<std::size_t>(g) < on.size() && on[static_cast<std::size_t>(g)] != 0;
}

// The group the controls panel was locked to. The GraphControls button copies it from the chosen
// group when it locks or unlocks.
int locked_group(const App& app) { return app.builders.which_3d_2d_graphs_controls_locked_val; }

// The locked panel shows its sliders and small buttons: locked to an enabled group whose controls
// are available.
bool panel_live(App& app) {
  const int g = locked_group(app);
  return app.render.strip.which_3d_2d_graphs_controls_locked && strip_group_valid(g) && group_enabled(app, g) &&
         field_value(app, g, kStripControlsAvailable) > 0;
}

// Smoothing controls count as shown only when the group's present field is exactly 1.
bool smoothing_shown(App& app) { return field_value(app, locked_group(app), kStripSmoothingPresent) == 1.0f; }

// The slider whose track or knob holds p; nullopt for none.
std::optional<StripSlider> slider_at(App& app, ScenePt p) {
  if (!panel_live(app)) return std::nullopt;
  const StripFrame f = frame_of(app);
  const int g = locked_group(app);
  const std::span<const float> s = app.builders._3d_2d_amp_offs_sliders;
  const int fields = app.vis3d._3d_2d_amp_offs_sliders_fields;
  // A slider is hit when p lies on its track or on its knob at the current position, so a knob
  // that sticks out of the track still catches the mouse.
  const auto hit = [&](StripSlider which, double position) {
    const SliderPlace place = strip_slider_place(which, f, position);
    return place.track.contains(p.x, p.y) || place.knob.contains(p.x, p.y);
  };
  // Where rectangles overlap, amplitude wins over offset, and offset over smoothing.
  if (hit(StripSlider::Amplitude, strip_slider_position(s, fields, g, kStripAmplitude))) return StripSlider::Amplitude;
  if (hit(StripSlider::Offset, strip_slider_position(s, fields, g, kStripOffset))) return StripSlider::Offset;
  if (smoothing_shown(app)) {
    const float maximum = field_value(app, g, kStripSmoothingMaximum);
    // The smoothing knob sits at level / maximum, e.g. level 3 of maximum 12 puts it at 0.25. A
    // maximum of 0 or less puts it at the start and avoids the division.
    if (hit(StripSlider::Smoothing, maximum > 0 ? field_value(app, g, kStripSmoothingLevel) / maximum : 0.0))
      return StripSlider::Smoothing;
  }
  return std::nullopt;
}

std::optional<StripButton> button_at(const App& app, ScenePt p) {
  const StripFrame f = frame_of(app);
  // Buttons are scanned in enum order, and the first rectangle holding p wins.
  for (int k = 0; k < kStripButtons; ++k) {
    const auto b = static_cast<StripButton>(k);
    if (strip_button_rect(b, f, false).contains(p.x, p.y)) return b;
  }
  return std::nullopt;
}

// The values-table group list's row under p (its group), or -1.
int values_row_at(const App& app, ScenePt p) {
  if (!app.render.strip._3d_2d_display_overlay_controls_enabled) return -1;
  const auto& list = app.vis3d._3d_2d_overlay_display_select_list;
  // A row is hit by its band or by its small square button (0.03 each way from its corner point).
  // The row's item, not its position in the list, is returned.
  for (const ListRow& r : values_list_rows(app.render.strip.which_3d_2d_overlay_display_select, static_cast<int>(list.size())))
    if (r.band.contains(p.x, p.y) || button_rect(r.button.x, r.button.y, 0.03, 0.03, false).contains(p.x, p.y))
      return r.item;
  return -1;
}

// The small button (row 1 ... 3, m) under p: the field it turns on or off; -1 for none.
int small_button_field_at(App& app, ScenePt p) {
  if (!panel_live(app)) return -1;
  const StripFrame f = frame_of(app);
  const int g = locked_group(app);
  // Each of the three rows has a field giving how many buttons it shows and a first field. Button
  // m of a row flips field ready + m, e.g. button 2 of row 2 flips kStripSmoothedOn + 2.
  const struct {
    int row, count, ready;
  } rows[] = {{1, kStripRow1Count, kStripRawOn}, {2, kStripRow2Count, kStripSmoothedOn}, {3, kStripRow3Count, kStripInverted}};
  for (const auto& r : rows)
    for (int m = 0; m < small_button_count(field_value(app, g, r.count)); ++m) {
      const ScenePt c = small_button_centre(f, r.row, m);
      if (button_rect(c.x, c.y, kSmallButtonHalf, kSmallButtonHalf, false).contains(p.x, p.y)) return r.ready + m;
    }
  return -1;
}

void refresh_values_table(App& app) {
  if (ValueBoxesState* s = value_boxes_state(app)) update_text_value_boxes_with_slider_and_time_position(app, *s);
}

// The marks value box (`marked_events_val`) stepped within 0 ... 9.
void step_marks_value(App& app, int by) {
  platform::TextBox& box = app.bookmarks.expression_build_marked_events_category_value_tb;
  // Text that does not parse as an integer counts as 1, so a step of +1 from it gives 2. The
  // result always lands in 0 ... 9.
  const int now = platform::parse_int(box.text()).value_or(1);
  box.set_text(std::to_string(std::clamp(now + by, 0, 9)));
}

void toggle(bool& b) { b = !b; }

// Sets the held slider from scene x; true when the smoothing level changed.
bool set_slider(App& app, StripSlider which, double x, bool apply_now) {
  const int g = locked_group(app);
  // The fraction is clamped to 0 ... 1 along the slider's track, whatever x is.
  const double fraction = strip_slider_fraction_at(which, frame_of(app), x);
  if (which != StripSlider::Smoothing) {
    if (float* v = field(app, g, which == StripSlider::Amplitude ? kStripAmplitude : kStripOffset))
      *v = static_cast<float>(fraction);
    return false;
  }
  float* level = field(app, g, kStripSmoothingLevel);
  float* pending = field(app, g, kStripSmoothingPending);
  if (level == nullptr || pending == nullptr) return false;
  *level = static_cast<float>(fraction * field_value(app, g, kStripSmoothingMaximum));
  *pending = 1.0f;
  if (!apply_now) return false;
  _3d_2d_actuate_smoothing(app);  // draws its frame
  return true;
}

// From the strip's fraction coordinates (view bar, white lines) to the scene's x.
double bar_scale(const App& app) { return strip_fraction_scale(frame_of(app)); }

bool over_view_bar(App& app, ScenePt p) {
  const Strip2dState& s = app.render.strip;
  const std::optional<Rect> bar = view_bar(app.mainloop.Left_extreme_value, app.mainloop.Right_extreme_value,
                                           app.store.target_events, s._3d_2d_trace_width, s._3d_2d_trace_left);
  // The bar's x runs in the strip's fraction units and is scaled by k into scene x; its y is
  // already in scene units. A non-positive scale or no bar means no hit.
  const double k = bar_scale(app);
  return bar && k > 0 && p.x >= bar->x0 * k && p.x <= bar->x1 * k && p.y >= bar->y0 && p.y <= bar->y1;
}

// What the mouse holds from a press to its release: the item, the press's scene point and the
// values table's origin then. It lives only while held (a release drops it), so the strip's
// shared state carries no drag of its own.
struct StripHoldState {
  StripHold item = StripHold::None;
  ScenePt press, origin;
};

// Holds are keyed by App address, so separate App objects keep separate drags. An entry exists
// only while something is held.
std::map<const App*, StripHoldState>& holds() {
  static std::map<const App*, StripHoldState> m;
  return m;
}

// A copy is returned; an App with no entry gets item None, which every caller treats as "nothing
// held".
StripHoldState held_of(const App& app) {
  const auto it = holds().find(&app);
  return it == holds().end() ? StripHoldState{} : it->second;
}

// Holding None erases the entry instead of storing an idle record.
void hold(App& app, StripHold h, ScenePt p = {}, ScenePt origin = {}) {
  if (h == StripHold::None)
    holds().erase(&app);
  else
    holds()[&app] = {h, p, origin};
}

// ---- white lines ----

// The white line (left or right) within reach of p inside the lines' height; the nearer one, the
// left one where they lie together.
std::optional<StripHold> white_line_at(const App& app, ScenePt p) {
  const Strip2dState& s = app.render.strip;
  const std::int64_t left = app.mainloop.Left_extreme_value, right = app.mainloop.Right_extreme_value;
  const double lo = std::min(s._3d_white_lines_end1, s._3d_white_lines_end2);
  const double hi = std::max(s._3d_white_lines_end1, s._3d_white_lines_end2);
  // Only p.y between the lines' two ends, in either order, can grab a line. With no events there
  // are no lines at all.
  if (app.store.target_events <= 0 || p.y < lo || p.y > hi) return std::nullopt;
  const double k = bar_scale(app);
  const auto x1 = white_line_x(app.overlay.values_slider_value, left, right, s._3d_2d_trace_width, s._3d_2d_trace_left);
  const auto x2 = white_line_x(app.overlay.values2_slider_value, left, right, s._3d_2d_trace_width, s._3d_2d_trace_left);
  // If either line's position is unavailable, neither line can be grabbed.
  if (!x1 || !x2) return std::nullopt;
  const double d1 = std::abs(p.x - *x1 * k), d2 = std::abs(p.x - *x2 * k);
  if (std::min(d1, d2) > kWhiteLineGrab) return std::nullopt;
  // The nearer line wins; at equal distance, e.g. both lines at one x, the left line is taken.
  return d1 <= d2 ? StripHold::LeftWhiteLine : StripHold::RightWhiteLine;
}

// Moves the held white line under scene x as the trace windows move theirs. True when it moved.
bool drag_white_line(App& app, bool right, double x) {
  const Strip2dState& s = app.render.strip;
  // Scene x is turned back into fraction units, then into an event offset within the view's
  // extreme values.
  const std::optional<std::int64_t> offset =
      white_line_offset_at(x / bar_scale(app), app.mainloop.Left_extreme_value, app.mainloop.Right_extreme_value,
                           s._3d_2d_trace_width, s._3d_2d_trace_left);
  const std::int32_t now = right ? app.overlay.values2_slider_value : app.overlay.values_slider_value;
  // No offset, or the same offset as the slider already holds, ends the move early. This spares a
  // redraw and a values-table refresh.
  if (!offset || *offset == now) return false;
  MouseInputState none;  // no paint mode and no feed before the trace windows' dispatcher is in
  MouseInputState* dispatcher = mouse_input_state(app);
  move_white_line_to(app, dispatcher != nullptr ? *dispatcher : none, *offset, right);
  refresh_values_table(app);
  return true;
}

// ---- height handles ----

struct HandleEnd {
  StripHandle handle;
  // Each of the three bands has two draggable ends with a hold kind of their own. This table maps
  // a hold back to its band and end, and is scanned in this order when ticks overlap.
  int end;  // 1 or 2
  StripHold hold;
};
constexpr HandleEnd kHandleEnds[] = {
    {StripHandle::WhiteLines, 1, StripHold::WhiteLinesEnd1},     {StripHandle::WhiteLines, 2, StripHold::WhiteLinesEnd2},
    {StripHandle::MarkedEvents, 1, StripHold::MarkedEventsEnd1}, {StripHandle::MarkedEvents, 2, StripHold::MarkedEventsEnd2},
    {StripHandle::Bookmarks, 1, StripHold::BookmarksEnd1},       {StripHandle::Bookmarks, 2, StripHold::BookmarksEnd2},
};

bool handle_shown(const App& app, StripHandle h) {
  const Strip2dState& s = app.render.strip;
  switch (h) {
    case StripHandle::WhiteLines: return s.which_3d_white_lines_adjust_height;
    case StripHandle::MarkedEvents: return s.which_3d_marked_events_adjust_height;
    case StripHandle::Bookmarks: return s.which_3d_bookmarks_adjust_height;
  }
  return false;
}

// A reference to the stored height of the end. The marked-events band keeps its ends in the
// builders' state and the other bands in the strip's. The last return is reached only for a value
// outside the enum.
float& handle_end(App& app, StripHandle h, int end) {
  Strip2dState& s = app.render.strip;
  switch (h) {
    case StripHandle::WhiteLines: return end == 1 ? s._3d_white_lines_end1 : s._3d_white_lines_end2;
    case StripHandle::MarkedEvents: return end == 1 ? app.builders._3d_marked_events_end1 : app.builders._3d_marked_events_end2;
    case StripHandle::Bookmarks: return end == 1 ? s._3d_bookmarks_end1 : s._3d_bookmarks_end2;
  }
  return s._3d_white_lines_end1;
}

// Null for any hold that is not a handle end; scene_strip_move uses this to tell the kinds apart.
const HandleEnd* held_handle_end(StripHold h) {
  for (const HandleEnd& e : kHandleEnds)
    if (e.hold == h) return &e;
  return nullptr;
}

// The shown handle end whose tick holds p; the nearest where ticks overlap.
const HandleEnd* handle_end_at(App& app, ScenePt p) {
  const StripFrame f = frame_of(app);
  const HandleEnd* best = nullptr;
  double best_d = 0;
  for (const HandleEnd& e : kHandleEnds) {
    if (!handle_shown(app, e.handle)) continue;
    const double y = handle_end(app, e.handle, e.end);
    if (!handle_end_rect(e.handle, f, y).contains(p.x, p.y)) continue;
    // Among overlapping ticks, the one whose height is nearest p.y wins. Because the comparison is
    // strict, a tie keeps the earlier entry of kHandleEnds.
    if (best == nullptr || std::abs(p.y - y) < best_d) {
      best = &e;
      best_d = std::abs(p.y - y);
    }
  }
  return best;
}

void drag_handle_end(App& app, const HandleEnd& e, double y) {
  const double top = frame_of(app).yt0;
  // The end is held within plus or minus the frame's yt0. The marked-events band also recomputes
  // its graph height after every move.
  handle_end(app, e.handle, e.end) = static_cast<float>(std::clamp(y, -top, top));
  if (e.handle == StripHandle::MarkedEvents) _3d_2d_marked_events_graph_height_adjust(app);
}

// ---- values table ----

// The values table's backdrop in the scene while it is shown.
std::optional<Rect> values_table_rect(const App& app) {
  const Strip2dState& s = app.render.strip;
  const ValueBoxesState* boxes = value_boxes_state(app);
  // No rectangle while the table is hidden or while the value boxes have no state.
  if (!s._3d_2d_display_overlay_enabled || boxes == nullptr) return std::nullopt;
  const VisModelState& m = app.vis3d;
  return values_table_layout(m._3d_2d_overlay_display_select_list_selected,
                             m._3d_2d_overlay_display_select_list_selected_integer,
                             boxes->_3d_display_overlay_values_struct_values,
                             boxes->_3d_display_overlay_values_struct_row_labels, s._3d_2d_display_overlay_x,
                             s._3d_2d_display_overlay_y)
      .scene_backdrop(s.which_3d_2d_overlay_display_scale);
}

// The table's place follows the mouse from where it was taken.
void drag_values_table(App& app, const StripHoldState& h, ScenePt p) {
  Strip2dState& s = app.render.strip;
  const double scale = s.which_3d_2d_overlay_display_scale;
  if (!(std::abs(scale) > 0)) return;
  // The scene offset is divided by the display scale to give table units. At scale 2, a drag of
  // 0.1 moves the table 0.05 from where it was taken. A zero or NaN scale leaves the table where
  // it is.
  s._3d_2d_display_overlay_x = static_cast<float>(h.origin.x + (p.x - h.press.x) / scale);
  s._3d_2d_display_overlay_y = static_cast<float>(h.origin.y + (p.y - h.press.y) / scale);
}

// ---- split navigator ----

std::int64_t navigator_files(const App& app) { return app.store.number_of_files; }

int& chosen_split(App& app) { return app.render.which_3d_2d_graphs_split_navigate_split_hit_val_sel; }

bool navigator_shown(const App& app) { return app.render.strip._3d_2d_split_navigate_enabled; }

void choose_split(App& app, std::int64_t split_from_0) {
  // Choices run from 0 to 2 * files - 2, e.g. 3 files give 0 ... 4. With no files every choice
  // clamps to 0.
  const std::int64_t last = std::max<std::int64_t>(2 * navigator_files(app) - 2, 0);
  chosen_split(app) = static_cast<int>(std::clamp<std::int64_t>(split_from_0, 0, last));
}

// A press inside the navigator's panel: a cell chooses its split (and a drag over the cells goes
// on choosing), the arrows step the choice, "Load split" loads it, "Cancel" closes the navigator.
bool press_navigator(App& app, const SceneMouse& m, ScenePt p) {
  if (!navigator_shown(app) || !kNavigatorPanel.contains(p.x, p.y)) return false;
  if (!(m.buttons & kMouseLeft)) return true;  // the panel takes the press
  Strip2dState& s = app.render.strip;
  if (const auto v = navigator_split_at(p.x, p.y, navigator_files(app))) {
    choose_split(app, *v);
    // A press on a cell also starts a Navigator hold, so dragging across the cells keeps choosing.
    hold(app, StripHold::Navigator, p);
  } else if (navigator_arrow_rect(false).contains(p.x, p.y)) {
    choose_split(app, chosen_split(app) - 1);
  } else if (navigator_arrow_rect(true).contains(p.x, p.y)) {
    choose_split(app, chosen_split(app) + 1);
  } else if (navigator_button_rect(kNavigatorLoad, false).contains(p.x, p.y)) {
    // The chosen split is stored from 1 here. A load is flagged only when it differs from the
    // split already loaded.
    app.io.selecting_data_split_value = chosen_split(app) + 1;
    if (app.io.selecting_data_split_value != app.mainloop.split_loaded_tb_value) app.mainloop.load_new_data = true;
  } else if (navigator_button_rect(kNavigatorCancel, false).contains(p.x, p.y)) {
    // Cancel puts the choice back on the loaded split (stored from 1, hence the - 1) before
    // closing the navigator.
    choose_split(app, app.mainloop.split_loaded_tb_value - 1);
    s._3d_2d_split_navigate_enabled = false;
  }
  return true;
}

void hover_navigator(App& app, ScenePt p, bool shown) {
  Strip2dState& s = app.render.strip;
  // Every ready flag is recomputed on each hover, so leaving or hiding the panel clears them all.
  // The hit value itself is written only while a cell is under the mouse.
  const bool on = shown && navigator_shown(app);
  const auto v = on ? navigator_split_at(p.x, p.y, navigator_files(app)) : std::nullopt;
  s.which_3d_2d_graphs_split_navigate_split_hit_ready = v.has_value();
  if (v) s.which_3d_2d_graphs_split_navigate_split_hit_val = static_cast<int>(*v);
  s.which_3d_2d_graphs_split_navigate_left_tri_ready = on && navigator_arrow_rect(false).contains(p.x, p.y);
  s.which_3d_2d_graphs_split_navigate_right_tri_ready = on && navigator_arrow_rect(true).contains(p.x, p.y);
  s.which_3d_2d_graphs_split_navigate_load_controls_ready =
      on && navigator_button_rect(kNavigatorLoad, false).contains(p.x, p.y);
  s.which_3d_2d_graphs_split_navigate_cancel_controls_ready =
      on && navigator_button_rect(kNavigatorCancel, false).contains(p.x, p.y);
}

// The result says whether the button took the press; false lets scene_strip_press report the press
// as not handled.
bool press_button(App& app, StripButton b, const SceneMouse& m) {
  Strip2dState& s = app.render.strip;
  const bool left = (m.buttons & kMouseLeft) != 0, right = (m.buttons & kMouseRight) != 0;
  switch (b) {
    case StripButton::GraphControls:
      if (!left) return false;
      // Ctrl + left flips the enabled flag of the currently chosen group. A plain left click locks
      // or unlocks the panel and records the chosen group as the locked one.
      if (m.ctrl) {
        auto& on = app.vis3d._3d_2d_channels_enabled;
        const int g = s.which_3d_2d_graphs_controls;
        if (g >= 0 && static_cast<std::size_t>(g) < on.size()) on[static_cast<std::size_t>(g)] = on[static_cast<std::size_t>(g)] ? 0 : 1;
      } else {
        toggle(s.which_3d_2d_graphs_controls_locked);
        app.builders.which_3d_2d_graphs_controls_locked_val = s.which_3d_2d_graphs_controls;
      }
      return true;
    case StripButton::WhiteLines:
      if (left) toggle(s.which_3d_white_lines_adjust_height);
      return left;
    case StripButton::CreateMarkedEvents:
      if (left && m.ctrl) {
        (void)manual_create_marked_events_selected(app);
        return true;
      }
      if (right) {
        auto& on = app.vis3d._3d_2d_channels_enabled;
        // The right button flips entry 19 of the enabled list, but only when the list is that
        // long.
        if (on.size() > 19) on[19] = on[19] ? 0 : 1;
        return true;
      }
      return false;
    case StripButton::SplitNavigation:
      if (left) toggle(s._3d_2d_split_navigate_enabled);
      // Opening the navigator puts its choice on the split already loaded.
      if (left && s._3d_2d_split_navigate_enabled) choose_split(app, app.mainloop.split_loaded_tb_value - 1);
      return left;
    case StripButton::ValuesTable:
      if (left) {
        toggle(s._3d_2d_display_overlay_enabled);
        // The table is refreshed when it opens, so it does not show values from before it was
        // hidden.
        if (s._3d_2d_display_overlay_enabled) refresh_values_table(app);
      }
      // The right button shows or hides the table's group-list controls, which values_row_at
      // tests.
      if (right) toggle(s._3d_2d_display_overlay_controls_enabled);
      return left || right;
    case StripButton::StripPosition:
      if (left) toggle(s._3d_2d_adjust_position);
      return left;
    case StripButton::BookmarkBand:
      if (left) toggle(s.which_3d_bookmarks_adjust_height);
      if (right) {
        // A bookmark over the white lines' range, in the category chosen on the Bookmarks page.
        if (create_bookmark_at(app, app.overlay.values_slider_value, app.overlay.values2_slider_value, false))
          bookmark_combo_val_changed(app);
      }
      return left || right;
    case StripButton::MarkedEventBand:
      if (left) toggle(s.which_3d_marked_events_adjust_height);
      if (right) (void)manual_create_marked_events_selected(app);
      return left || right;
  }
  return false;
}

}  // namespace

double strip_slider_fraction_at(StripSlider which, const StripFrame& f, double x) {
  const Rect track = strip_slider_place(which, f, 0).track;
  if (!std::isfinite(x) || track.width() <= 0) return 0.0;
  return std::clamp((x - track.x0) / track.width(), 0.0, 1.0);
}

// The flag cycles 0, 1, 2, 0. Any value outside 0 ... 2 restarts at 0, e.g. 5 gives 0.
int next_show_flag(int flag) {
  const int next = flag + 1;
  return next > 2 || next < 0 ? 0 : next;
}

namespace {

// The bookmark of the band under the mouse, for the read-out beside it: its number, category and
// events in the split and in the whole file. Not found over overlapping bookmarks (no one
// bookmark), hidden bands, or away from the bands.
void hover_bookmark_band(App& app, ScenePt p, bool shown) {
  Strip2dState& s = app.render.strip;
  // The found flags are cleared first, so every early return leaves no read-out.
  s.bookmark_2d_indicator_found = false;
  s.bookmark_2d_indicator_selected_mag_correction_found = false;
  if (!shown || app.display.bookmarks_hide_cb_val || !app.store.split_ready()) return;
  const StripFrame f = frame_of(app);
  // A non-positive strip scale means the bands are not drawn, so nothing can be under the mouse.
  if (!(strip_scale(f.a, s._3d_2d_trace_width) > 0)) return;
  const std::int64_t left = app.mainloop.Left_extreme_value, right = app.mainloop.Right_extreme_value;
  const auto numbers = app.store.channel(CH_BOOKMARK_NUMBER);
  const std::vector<Bookmark>& items = app.bookmarks.store.items;
  // The first run whose band holds p decides the result, hit or not. Its value is a bookmark
  // number counted from 1, so 0 gives b = -1 and is rejected below.
  for (const BandRun& run : bookmark_band_runs(numbers, left, right)) {
    if (!bookmark_band_rect(f, s, run, left, right).contains(p.x, p.y)) continue;
    const std::int64_t b = static_cast<std::int64_t>(run.v) - 1;
    // An overlapping run, or a number outside the bookmark store, ends the search with nothing
    // found.
    if (run.v == kOverlappingBookmarks || b < 0 || b >= static_cast<std::int64_t>(items.size())) return;
    const Bookmark& mark = items[static_cast<std::size_t>(b)];
    const std::int64_t first = loaded_split_first_event(app);
    s.bookmark_2d_indicator_found = true;
    s.bookmark_2d_indicator_value = b;
    s.bookmark_2d_indicator_category = mark.category;
    s.bookmark_2d_indicator_start = mark.start;
    s.bookmark_2d_indicator_stop = mark.stop;
    // Positions in the split subtract the loaded split's first event. E.g. a bookmark starting at
    // 1500 in a split that starts at 1000 shows 500.
    s.bookmark_2d_indicator_value_in_split_start = mark.start - first;
    s.bookmark_2d_indicator_value_in_split_stop = mark.stop - first;
    s.bookmark_2d_indicator_selected_mag_correction_found = true;
    s.bookmark_2d_indicator_selected_mag_correction = mark.selected_mag_correction != 0;
    return;
  }
}

}  // namespace

void scene_strip_hover(App& app, ScenePt p) {
  Strip2dState& s = app.render.strip;
  // While the main menu is open, the strip is treated as hidden for hover, and scene_strip_press
  // refuses presses.
  const bool shown = strip_shown(app) && !app.vis3d.scene.which_3d_main_menu;
  const std::optional<StripButton> b = shown ? button_at(app, p) : std::nullopt;
  for (int k = 0; k < kStripButtons; ++k) {
    const auto button = static_cast<StripButton>(k);
    // Each button's hover flag is reached through its member pointer; only the button under p is
    // lit.
    s.*strip_button_hover_flag(button) = b == button;
  }
  const std::optional<StripSlider> slider = shown ? slider_at(app, p) : std::nullopt;
  // A slider that is held stays lit even when the mouse strays off it during the drag.
  s.which_3d_2d_graphs_controls_amplitude_ready = slider == StripSlider::Amplitude || s.which_3d_2d_graphs_controls_amplitude_hold;
  s.which_3d_2d_graphs_controls_offset_ready = slider == StripSlider::Offset || s.which_3d_2d_graphs_controls_offset_hold;
  s.which_3d_2d_graphs_controls_smoothing_ready =
      slider == StripSlider::Smoothing || s.which_3d_2d_graphs_controls_smoothing_hold;
  hover_navigator(app, p, shown);
  // The bookmark read-out is looked up only when the mouse is over no button and no slider.
  hover_bookmark_band(app, p, shown && !b && !slider);
}

bool scene_strip_press(App& app, const SceneMouse& m, ScenePt p) {
  // Any hold left over from a press without a release is dropped before the targets are tried.
  hold(app, StripHold::None);  // a press starts without a hold
  if (!strip_shown(app) || app.vis3d.scene.which_3d_main_menu) return false;
  Strip2dState& s = app.render.strip;
  // The order of the tests is the order of precedence: sliders, Shift + values table, handle ends,
  // view bar, small buttons, group rows, navigator, white lines, then the buttons.
  if (const std::optional<StripSlider> slider = slider_at(app, p)) {
    bool drawn = false;
    // A right click on the smoothing slider applies the pending level at once.
    if (*slider == StripSlider::Smoothing && (m.buttons & kMouseRight)) {
      _3d_2d_actuate_smoothing(app);  // "Right click apply level"
      drawn = true;
    } else if (m.buttons & kMouseLeft) {
      s.which_3d_2d_graphs_controls_amplitude_hold = *slider == StripSlider::Amplitude;
      s.which_3d_2d_graphs_controls_offset_hold = *slider == StripSlider::Offset;
      s.which_3d_2d_graphs_controls_smoothing_hold = *slider == StripSlider::Smoothing;
      // A left press jumps the slider to the mouse. Holding Alt also applies a smoothing level at
      // once.
      drawn = set_slider(app, *slider, p.x, m.alt);
    } else {
      return false;
    }
    // Hover is refreshed so that the ready flags follow the new hold.
    scene_strip_hover(app, p);
    end_scene_change(app, drawn);
    return true;
  }
  if (m.shift && (m.buttons & kMouseLeft)) {
    if (const std::optional<Rect> table = values_table_rect(app); table && table->contains(p.x, p.y)) {
      // The press point and the table's origin are kept so that each move places the table
      // relative to where it was taken.
      hold(app, StripHold::ValuesTable, p, {s._3d_2d_display_overlay_x, s._3d_2d_display_overlay_y});
      end_scene_change(app);
      return true;
    }
  }
  if (const HandleEnd* e = handle_end_at(app, p); e != nullptr && (m.buttons & kMouseLeft)) {
    hold(app, e->hold, p);
    drag_handle_end(app, *e, p.y);
    end_scene_change(app);
    return true;
  }
  if ((m.buttons & kMouseLeft) && over_view_bar(app, p)) {
    // The press x and the view centre at the press are stored. scene_strip_move measures the whole
    // drag from these rather than step by step.
    s.which_3d_2d_graphs_view_bar_hold = true;
    s.which_3d_2d_graphs_view_bar_press_x = p.x;
    s.which_3d_2d_graphs_view_bar_centre = app.display.Centre_bar.value();
    end_scene_change(app);
    return true;
  }
  if (const int f = small_button_field_at(app, p); f >= 0 && (m.buttons & kMouseLeft)) {
    // The field flips between 1 and 0; any other value becomes 1.
    if (float* v = field(app, locked_group(app), f)) *v = *v == 1.0f ? 0.0f : 1.0f;
    end_scene_change(app);
    return true;
  }
  if (const int q = values_row_at(app, p); q >= 0 && (m.buttons & kMouseLeft)) {
    auto& selected = app.vis3d._3d_2d_overlay_display_select_list_selected;
    if (static_cast<std::size_t>(q) < selected.size()) {
      // The group's show flag cycles through 0, 1 and 2, and the table is refreshed to match.
      selected[static_cast<std::size_t>(q)] = next_show_flag(selected[static_cast<std::size_t>(q)]);
      refresh_values_table(app);
    }
    end_scene_change(app);
    return true;
  }
  if (press_navigator(app, m, p)) {
    scene_strip_hover(app, p);
    end_scene_change(app);
    return true;
  }
  if (const std::optional<StripHold> line = white_line_at(app, p); line && (m.buttons & kMouseLeft)) {
    hold(app, *line, p);
    end_scene_change(app);
    return true;
  }
  const std::optional<StripButton> b = button_at(app, p);
  if (!b || !press_button(app, *b, m)) return false;
  end_scene_change(app);
  return true;
}

std::int32_t view_centre_after_drag(std::int32_t centre, double dx, double trace_width, double a, std::int64_t events) {
  // X(f) grows by 4 (1.333 + width) / 2.667 per unit of f, drawn at a / 1.5.
  const double per_fraction = 4 * (1.333 + trace_width) / 2.667 * (a / 1.5);
  if (!(per_fraction > 0) || !std::isfinite(dx) || events <= 0) return centre;
  // E.g. per_fraction 2, dx 0.1 and 10000 events move the centre by 500 events. The result is
  // clamped to 0 ... events - 1. A non-positive scale, a non-finite dx or no events leave the
  // centre unchanged.
  const double moved = std::round(dx / per_fraction * static_cast<double>(events));
  return static_cast<std::int32_t>(std::clamp<double>(centre + moved, 0, static_cast<double>(events - 1)));
}

bool scene_strip_move(App& app, const SceneMouse& m, ScenePt p) {
  Strip2dState& s = app.render.strip;
  // The view bar is checked before the hold record, because its drag lives in the strip's own
  // flags.
  if (s.which_3d_2d_graphs_view_bar_hold && (m.buttons & kMouseLeft)) {
    // The view follows the bar: its centre moves, then the view and the parts that follow it.
    app.display.Centre_bar.set_value(view_centre_after_drag(s.which_3d_2d_graphs_view_bar_centre,
                                                            p.x - s.which_3d_2d_graphs_view_bar_press_x,
                                                            s._3d_2d_trace_width, frame_of(app).a, app.store.target_events));
    update_slider_bar_checkboxes(app);
    end_scene_change(app);
    return true;
  }
  // A held item keeps moving only while the left button is still down; otherwise the hold falls
  // through to the tests below.
  if (const StripHoldState held = held_of(app); held.item != StripHold::None && (m.buttons & kMouseLeft)) {
    const StripHold h = held.item;
    if (h == StripHold::LeftWhiteLine || h == StripHold::RightWhiteLine) {
      if (!drag_white_line(app, h == StripHold::RightWhiteLine, p.x)) return true;  // nothing moved
    } else if (const HandleEnd* e = held_handle_end(h)) {
      drag_handle_end(app, *e, p.y);
    } else if (h == StripHold::ValuesTable) {
      drag_values_table(app, held, p);
    } else if (h == StripHold::Navigator) {
      const auto v = navigator_split_at(p.x, p.y, navigator_files(app));
      // Off the cells, or on the cell already chosen, nothing changes and nothing is redrawn.
      if (!v || *v == chosen_split(app)) return true;
      choose_split(app, *v);
      scene_strip_hover(app, p);
    }
    end_scene_change(app);
    return true;
  }
  if (s._3d_2d_adjust_position && m.ctrl && strip_shown(app)) {
    // "strip position" on: Ctrl + Shift puts the strip's left end at the mouse, Ctrl its right end.
    const StripFrame f = frame_of(app);
    // A reference to whichever field the modifiers choose, so one assignment serves both ends.
    float& changed = m.shift ? s._3d_2d_trace_left : s._3d_2d_trace_width;
    const float to = m.shift ? strip_trace_left_at(f, p.x, s._3d_2d_trace_width, s._3d_2d_trace_left)
                             : strip_trace_width_at(f, p.x, s._3d_2d_trace_width, s._3d_2d_trace_left);
    if (to == changed) return true;  // nothing moved
    changed = to;
    scene_strip_hover(app, p);  // the buttons and help line the mouse has left
    end_scene_change(app);
    return true;
  }
  // Sliders are dragged last. The drag stops once the panel is no longer live, e.g. when its group
  // is disabled.
  std::optional<StripSlider> held;
  if (s.which_3d_2d_graphs_controls_amplitude_hold) held = StripSlider::Amplitude;
  else if (s.which_3d_2d_graphs_controls_offset_hold) held = StripSlider::Offset;
  else if (s.which_3d_2d_graphs_controls_smoothing_hold) held = StripSlider::Smoothing;
  if (!held || !(m.buttons & kMouseLeft) || !panel_live(app)) return false;
  const bool drawn = set_slider(app, *held, p.x, m.alt);
  end_scene_change(app, drawn);
  return true;
}

bool scene_strip_wheel(App& app, const SceneMouse& m, ScenePt p) {
  // The strip must be shown and the wheel must have moved; zero notches do nothing.
  if (!strip_shown(app) || m.wheel_steps == 0) return false;
  Strip2dState& s = app.render.strip;
  const int n = m.wheel_steps;
  bool drawn = false;
  if (const std::optional<StripSlider> slider = slider_at(app, p)) {
    const int g = locked_group(app);
    // Smoothing steps whole levels per notch; amplitude and offset move 0.01 of the track per
    // notch within 0 ... 1.
    if (*slider == StripSlider::Smoothing) {
      float* level = field(app, g, kStripSmoothingLevel);
      float* pending = field(app, g, kStripSmoothingPending);
      if (level != nullptr && pending != nullptr) {
        *level = std::clamp(std::trunc(*level) + static_cast<float>(n), 0.0f, std::max(field_value(app, g, kStripSmoothingMaximum), 0.0f));
        *pending = 1.0f;
        if (m.alt) {
          _3d_2d_actuate_smoothing(app);
          drawn = true;
        }
      }
    } else if (float* v = field(app, g, *slider == StripSlider::Amplitude ? kStripAmplitude : kStripOffset)) {
      *v = std::clamp(*v + 0.01f * static_cast<float>(n), 0.0f, 1.0f);
    }
  } else if (values_row_at(app, p) >= 0) {
    const int size = static_cast<int>(app.vis3d._3d_2d_overlay_display_select_list.size());
    // The notches are subtracted, so a positive count moves the highlight towards the start of the
    // group list, within the list.
    s.which_3d_2d_overlay_display_select = std::clamp(s.which_3d_2d_overlay_display_select - n, 0, std::max(size - 1, 0));
  } else if (const std::optional<StripButton> b = button_at(app, p)) {
    switch (*b) {
      case StripButton::GraphControls:
        s.which_3d_2d_graphs_controls =
            std::clamp(s.which_3d_2d_graphs_controls - n, 0, app.vis3d.which_3d_2d_graphs_controls_total - 1);
        break;
      case StripButton::WhiteLines:
        // The white lines' fill strength moves 5 per notch within 0 ... 100.
        s._3d_2d_graphs_white_lines_fill_strength = std::clamp(s._3d_2d_graphs_white_lines_fill_strength + 5.0f * n, 0.0f, 100.0f);
        break;
      case StripButton::CreateMarkedEvents:
      // Both marked-event buttons step the marks value box.
      case StripButton::MarkedEventBand: step_marks_value(app, n); break;
      case StripButton::ValuesTable:
        // The table's scale moves 0.05 per notch within 0.1 ... 3.
        s.which_3d_2d_overlay_display_scale = std::clamp(s.which_3d_2d_overlay_display_scale + 0.05f * n, 0.1f, 3.0f);
        break;
      // Other buttons take no wheel, so false leaves the wheel to other handlers.
      default: return false;
    }
  } else {
    return false;
  }
  end_scene_change(app, drawn);
  return true;
}

// The release drops every drag: the three slider hold flags, the view bar and the hold record.
void scene_strip_release(App& app) {
  Strip2dState& s = app.render.strip;
  s.which_3d_2d_graphs_controls_amplitude_hold = false;
  s.which_3d_2d_graphs_controls_offset_hold = false;
  s.which_3d_2d_graphs_controls_smoothing_hold = false;
  s.which_3d_2d_graphs_view_bar_hold = false;
  hold(app, StripHold::None);
}

}  // namespace trevant
