/*
 * Keeps the trace view, the range of split events between the left and right bars with a centre
 * bar between them, in step with its three track bars, and handles the display page's small
 * settings. update_slider_bar_checkboxes compares each bar with the values saved in the main loop
 * and display state. It moves the view (a moved centre wins over moved ends), keeps the ends
 * apart, tells the view's followers and refits the white lines' sliders and the read-outs.
 * reset_slider_bars makes the view the whole split, and take_view_and_lines_as_set commits a
 * restored centre before the same update. The undersampling "Set" only ticks a box that
 * apply_undersampling_request acts on later.
 */
#include "traces/display/view_range.h"

#include <algorithm>
#include <utility>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {

// Declared here because take_view_and_lines_as_set calls the two-argument form before its
// definition.
void update_slider_bar_checkboxes(App& app, bool keep_lines);

namespace {

std::int32_t last_event(const App& app) {
  // Index of the split's last event, clamped so it fits the bars' int32 range: 1000 events give
  // 999, and no events give 0.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(app.store.target_events - 1, 0, INT32_MAX - 1));
}

bool split_in_store(const App& app) {
  const DataStore& st = app.store;
  // The store holds channels × events values, so a read through at() stays in range only once that
  // many are present; the product is taken in size_t.
  return st.target_events > 0 &&
         st.graph_data.size() >= static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(st.target_events);
}

// "h:m:s" of event i, plain decimal numbers.
std::string time_of_day(const App& app, std::int64_t i) {
  // Outside the split, or before the split is loaded, the time read-out is left empty.
  if (!split_in_store(app) || i < 0 || i >= app.store.target_events) return {};
  const DataStore& st = app.store;
  return std::to_string(st.at(CH_HOUR, i)) + ":" + std::to_string(st.at(CH_MINUTE, i)) + ":" +
         std::to_string(st.at(CH_SECOND, i));
}

void set_text_of(App& app, const char* name, const std::string& text) {
  // Does nothing when no control has that name or it is not a text box.
  if (auto* box = app.controls.find_as<platform::TextBox>(name)) box->set_text(text);
}

// Keeps L < R inside the split (a view of one event would have no width to draw).
void keep_apart(App& app, std::int32_t& l, std::int32_t& r) {
  const std::int32_t last = last_event(app);
  l = std::clamp(l, 0, last);
  r = std::clamp(r, 0, last);
  // Both ends are clamped first. A one-event split (last 0) is left as it is, since there is no
  // second event to move to.
  if (l < r || last == 0) return;
  // Equal or crossed ends: the right end goes one past the left, unless the left is already on the
  // last event. Then the left steps back instead: with last 999, l = r = 500 gives 500..501, and l
  // = r = 999 gives 998..999.
  if (l < last) r = l + 1;
  else l = r - 1;
  if (l < 0) l = 0;
}

void refresh_3d_accel(App& app) {
  // The 3D acceleration trace is refreshed only when that callback has been set.
  if (app.display.recalc_3d_accel_trace) app.display.recalc_3d_accel_trace(app);
}

// Steps 5 to 9: the parts that follow the view.
void tell_view_followers(App& app) {
  TraceDisplayState& d = app.display;
  MainLoopState& ml = app.mainloop;
  d.pipe_limits[0] = ml.Left_extreme_value;
  d.pipe_limits[1] = ml.Right_extreme_value;
  if (d.gps_link_extremes && split_in_store(app)) {
    std::int64_t first = 0, last = 0;
    const auto fix = std::as_const(app.store).channel(CH_GPS_FIX_PRESENT);
    const auto num = std::as_const(app.store).channel(CH_GPS_FIX_NUMBER);
    // Scans the view's events from the left end up to, but not including, the right one, which
    // split_in_store keeps in range.
    for (std::int64_t i = ml.Left_extreme_value; i < ml.Right_extreme_value; ++i) {
      if (fix[i] <= 0 || num[i] <= 0) continue;
      // A fix number of 0 means no fix, so 0 can mark "none found yet". Fix numbers 0, 5, 5, 6
      // give first 5 and last 6, and a view without fixes gives 0 and 0.
      if (first == 0) first = num[i];
      last = num[i];
    }
    d.gps_first_coord = first;
    d.gps_last_coord = last;
    // The 3D and the 2D GPS window get the same range.
    for (const char* box : {"gps_3dwindow_range_start", "gps_window_range_start"}) set_text_of(app, box, std::to_string(first));
    for (const char* box : {"gps_3dwindow_range_stop", "gps_window_range_stop"}) set_text_of(app, box, std::to_string(last));
  }
  // The followers run after the pipe limits and GPS range are set, so they see the new view; empty
  // entries are skipped.
  for (auto& follower : d.view_followers)
    if (follower) follower(app);
}

}  // namespace

bool view_bars_moved(const App& app) {
  const TraceDisplayState& d = app.display;
  const MainLoopState& ml = app.mainloop;
  // True exactly when update_slider_bar_checkboxes would move the view.
  return d.Centre_bar.value() != d.Centre_bar_value || d.Left_extreme.value() != ml.Left_extreme_value ||
         d.Right_extreme.value() != ml.Right_extreme_value;
}

void take_view_and_lines_as_set(App& app) {
  OverlayState& ov = app.overlay;
  // The lines' offsets are read before the update, since that update resets their sliders' range
  // to the new view's width.
  const std::int32_t a = ov.values_slider.value(), b = ov.values2_slider.value();
  // The ends are taken as set (the centre was saved with them: it would take the view about it).
  app.display.Centre_bar_value = app.display.Centre_bar.value();
  // The lines are not moved to keep their events: their offsets are put back as saved.
  update_slider_bar_checkboxes(app, false);
  for (auto [bar, value, v] : {std::tuple{&ov.values_slider, &ov.values_slider_value, a},
                               std::tuple{&ov.values2_slider, &ov.values2_slider_value, b}})
    OverlayState::place_line(*bar, *value, std::min(v, app.mainloop.target_range - 1));
  ov.left_line_pushed = ov.right_line_pushed = {};
  app.mainloop.white_lines_changed = true;
}

void update_slider_bar_checkboxes(App& app) { update_slider_bar_checkboxes(app, true); }

void update_slider_bar_checkboxes(App& app, bool keep_lines) {
  app.trace("update_slider_bar_checkboxes");
  TraceDisplayState& d = app.display;
  MainLoopState& ml = app.mainloop;
  bool changed = true;
  // The centre is checked first: if it and an end moved together, the ends' new positions are
  // dropped.
  if (d.Centre_bar.value() != d.Centre_bar_value) {
    // The centre moved: the view keeps its width about it (cut at the split's ends).
    d.Centre_bar_value = d.Centre_bar.value();
    const std::int32_t span = d.Right_extreme.value() - d.Left_extreme.value();
    // The width is kept, not the position of the ends. With view 100..300 (span 200) and the
    // centre moved to 500, the view becomes 400..600. With the centre at 950 and last event 999,
    // it becomes 850..1050, which keep_apart cuts to 850..999.
    std::int32_t l = d.Centre_bar_value - span / 2, r = l + span;
    keep_apart(app, l, r);
    // Called while the main loop state still holds the old view and before the new ends are
    // stored.
    if (keep_lines) keep_white_lines_on_their_events(app, l, r);
    ml.Left_extreme_value = l;
    ml.Right_extreme_value = r;
    d.Left_extreme.set_value(l);
    d.Right_extreme.set_value(r);
    refresh_3d_accel(app);
  } else if (d.Left_extreme.value() != ml.Left_extreme_value || d.Right_extreme.value() != ml.Right_extreme_value) {
    // One end moved: the other stays, the moved one is kept at least an event away from it.
    const bool left_moved = d.Left_extreme.value() != ml.Left_extreme_value;
    std::int32_t l = d.Left_extreme.value(), r = d.Right_extreme.value();
    // Dragging the left end to 700 past a right end at 600 leaves the left at 599.
    if (left_moved && l >= r) l = r - 1;
    if (!left_moved && r <= l) r = l + 1;
    keep_apart(app, l, r);
    if (keep_lines) keep_white_lines_on_their_events(app, l, r);
    d.Left_extreme.set_value(l);
    d.Right_extreme.set_value(r);
    // The centre is the midpoint rounded down: 100..301 gives 200.
    d.Centre_bar_value = l + (r - l) / 2;
    d.Centre_bar.set_value(d.Centre_bar_value);
    ml.Left_extreme_value = l;
    ml.Right_extreme_value = r;
    refresh_3d_accel(app);
  } else {
    changed = false;
  }
  if (changed) tell_view_followers(app);

  const std::int32_t l = ml.Left_extreme_value, r = ml.Right_extreme_value;
  // The inclusive count of events: view 100..300 gives 201.
  ml.target_range = r - l + 1;
  // The white lines are offsets into the view: their sliders span the view, so a narrower view
  // pulls a line that now lies past its end onto its last event (the values follow it through the
  // sliders) instead of leaving it off the image with the overlay showing its old values.
  for (platform::TrackBar* line : {&app.overlay.values_slider, &app.overlay.values2_slider})
    if (line->minimum() != 0 || line->maximum() != ml.target_range - 1) line->set_range(0, ml.target_range - 1);
  // The read-outs count events from 1.
  d.slider1_val_Text = l + 1.0;
  d.slider2_val_Text = r + 1.0;
  d.slider3_val.set_text(std::to_string(d.Centre_bar_value + 1));
  d.values_slider_delta_Text = r - l + 1.0;
  d.slider1_time.set_text(time_of_day(app, l));
  d.slider2_time.set_text(time_of_day(app, r));
  d.slider3_time.set_text(time_of_day(app, static_cast<std::int64_t>(d.Centre_bar_value) + 1));
}

void reset_slider_bars(App& app) {
  app.trace("reset_slider_bars");
  TraceDisplayState& d = app.display;
  MainLoopState& ml = app.mainloop;
  const std::int32_t last = last_event(app);
  d.Left_extreme.set_range(0, last);
  d.Left_extreme.set_value(0);
  d.Right_extreme.set_range(0, last);
  d.Right_extreme.set_value(last);
  // Read back from the bars after setting them, so the saved ends equal what view_bars_moved will
  // compare.
  ml.Left_extreme_value = d.Left_extreme.value();
  ml.Right_extreme_value = d.Right_extreme.value();
  d.Centre_bar.set_range(0, last);
  // The centre goes to the middle event, capped at the last one; an empty split gives 0.
  d.Centre_bar.set_value(static_cast<std::int32_t>(std::min<std::int64_t>(app.store.target_events / 2, last)));
  d.Centre_bar_value = d.Centre_bar.value();
  ml.target_range = ml.Right_extreme_value - ml.Left_extreme_value + 1;
  d.slider1_val_Text = ml.Left_extreme_value + 1.0;
  d.slider2_val_Text = ml.Right_extreme_value + 1.0;
  d.slider3_val.set_text(std::to_string(d.Centre_bar_value + 1));
  d.values_slider_delta_Text = ml.Right_extreme_value - ml.Left_extreme_value + 1.0;
  refresh_3d_accel(app);
}

void data_resolution_averaging_tb_set_Click(App& app) {
  app.trace("data_resolution_averaging_tb_set_Click");
  TraceDisplayState& d = app.display;
  const auto v = platform::parse_int(d.data_resolution_averaging_tb.text());
  // "120" gives 80, "1" gives 2, and text that is not a whole number gives 10. The normalised
  // value is written back into the box.
  const int a = v ? std::clamp(*v, 2, 80) : 10;
  d.data_resolution_averaging_tb.set_text(std::to_string(a));
  d.data_resolution_averaging.set_value(a);
}

void undersampled_set_button_Click(App& app) {
  app.trace("undersampled_set_button_Click");
  // Only ticks the request box; apply_undersampling_request performs it on the main loop's side.
  app.display.set_sampling_cb.set_checked(true);
}

int undersampling_bar_value(std::string_view text) {
  const std::string_view t = platform::trim(text);
  if (t == "0.1") return 1;
  if (t == "0.2") return 2;
  if (t == "0.5") return 3;
  const auto x = platform::parse_double(t);
  if (!x || !std::isfinite(*x) || *x < 1) return 4;
  // Truncated after adding 3: "7" gives 10, "2.7" gives 5, and "5000" gives 3000.
  return static_cast<int>(std::min(*x + 3.0, 3000.0));
}

std::string undersampling_text(int bar_value) {
  switch (bar_value) {
    case 1: return "0.1";
    case 2: return "0.2";
    case 3: return "0.5";
    // The inverse for bar values above 3: 10 gives "7". A text like "0.3" gives bar value 4, so
    // the box then shows "1".
    default: return std::to_string(bar_value - 3);
  }
}

void apply_undersampling_request(App& app) {
  TraceDisplayState& d = app.display;
  // The box is unticked before it is applied, so one click is applied once.
  if (!d.set_sampling_cb.checked()) return;
  app.trace("set_sampling");
  d.set_sampling_cb.set_checked(false);
  d.data_resolution.set_value(undersampling_bar_value(d.data_resolution_textbox.text()));
  // Taken back from the bar, so the saved value and the box's text follow the bar's value.
  d.data_resolution_value = d.data_resolution.value();
  d.data_resolution_textbox.set_text(undersampling_text(d.data_resolution.value()));
  app.mainloop.request_redraw();
}

void set_diff_amp_value(App& app) {
  app.trace("set_diff_amp_value");
  TraceDisplayState& d = app.display;
  d.diff_amp_val = platform::parse_int_or(d.diff_amp.text(), 1);
  d.diff_amp_mag_val = platform::parse_int_or(d.diff_amp_mag.text(), 1);
  d.diff_amp.set_text(std::to_string(d.diff_amp_val));
  d.diff_amp_mag.set_text(std::to_string(d.diff_amp_mag_val));
  // Values outside 0 to 1000 fall back to 1: "5000" shows as 1 in its box.
  if (d.diff_amp_val < 0 || d.diff_amp_val > 1000) d.diff_amp_val = 1;
  if (d.diff_amp_mag_val < 0 || d.diff_amp_mag_val > 1000) d.diff_amp_mag_val = 1;
  d.diff_amp.set_text(std::to_string(d.diff_amp_val));
  d.diff_amp_mag.set_text(std::to_string(d.diff_amp_mag_val));
  // Flags the main loop to rebuild the graphics with the new amplitudes.
  app.mainloop.reset_graphics = true;
}

void timer4_Tick(App& app) {
  TraceDisplayState& d = app.display;
  const auto now = d.clock();
  // With an interval of 3000 ms, ticks within 3000 ms of the last redraw request do nothing. The
  // time comes from the display state's clock.
  if (now - d.timer4_last < std::chrono::milliseconds(d.timer4_interval_ms)) return;
  d.timer4_last = now;
  app.mainloop.request_redraw();
}

}  // namespace trevant
