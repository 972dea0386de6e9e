/*
 * Keeps the behaviour builder's time-series sequence in step with its text box and with the mouse
 * on the trace image. The sequence is a flat vector of fixed-size groups in BehaviourState. Text
 * goes out through time_series_markers_text and comes back through time_series_markers_from_text
 * when the box changes. time_series_hover records the element under the mouse, which
 * time_series_wheel then edits. Placing and wheeling both rechain the starts, rewrite the box and
 * may run the search. Only the first time_series_markers_counter complete groups count as
 * elements.
 */
#include "behaviour/time_series.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/app.h"
#include "app/channels.h"
#include "behaviour/behaviour_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"

namespace trevant {

// Only complete groups are written: with 5 per element, {1000,500,1,0,1,1500} gives
// "1000,500,1,0,1" and drops the trailing 1500.
std::string time_series_markers_text(const std::vector<std::int32_t>& markers, int per_element) {
  std::string out;
  if (per_element < 1) return out;
  for (std::size_t i = 0; i + static_cast<std::size_t>(per_element) <= markers.size(); i += static_cast<std::size_t>(per_element)) {
    if (!out.empty()) out += "; ";
    for (int k = 0; k < per_element; ++k) {
      if (k) out += ",";
      out += std::to_string(markers[i + static_cast<std::size_t>(k)]);
    }
  }
  return out;
}

// Blanks are spaces and tabs only, allowed around every number, comma and semicolon. With 2 per
// element, " 1, 2 ; 3,4;" reads {1,2,3,4}, while "1,2;3" fails on its short last group.
std::optional<std::vector<std::int32_t>> time_series_markers_from_text(std::string_view text, int per_element) {
  std::vector<std::int32_t> out;
  if (per_element < 1) return std::nullopt;
  auto skip_blanks = [&](std::size_t& i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  std::size_t i = 0;
  skip_blanks(i);
  if (i == text.size()) return out;
  while (true) {
    for (int k = 0; k < per_element; ++k) {
      skip_blanks(i);
      std::int32_t v = 0;
      const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
      // from_chars takes no leading '+' and fails on a value outside int32, so either makes the
      // whole text unreadable.
      if (r.ec != std::errc()) return std::nullopt;
      i = static_cast<std::size_t>(r.ptr - text.data());
      out.push_back(v);
      skip_blanks(i);
      if (k + 1 < per_element) {
        if (i >= text.size() || text[i] != ',') return std::nullopt;
        ++i;
      }
    }
    if (i == text.size()) return out;
    if (text[i] != ';') return std::nullopt;
    ++i;
    skip_blanks(i);
    // A trailing ";" followed only by blanks still reads.
    if (i == text.size()) return out;
  }
}

// Works left to right, so each start comes from the already rechained element before it. Starts
// {1000, x, y} with lengths {500, 800, ...} become 1000, 1500, 2300. Every complete group in the
// vector is rechained, not only the counted ones.
void rechain_time_series(std::vector<std::int32_t>& m, int per) {
  if (per < 2) return;
  for (std::size_t i = static_cast<std::size_t>(per); i + static_cast<std::size_t>(per) <= m.size(); i += static_cast<std::size_t>(per)) {
    // Summed in 64 bits and clamped, so large values saturate rather than wrap.
    const std::int64_t next = static_cast<std::int64_t>(m[i - static_cast<std::size_t>(per)]) + m[i - static_cast<std::size_t>(per) + 1];
    m[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX));
  }
}

void expression_builder_time_series_rebuild_textbox(App& app) {
  BehaviourState& b = app.behaviour;
  b.expression_builder_time_series_tb.set_text(
      time_series_markers_text(b.time_series_markers, b.time_series_markers_num_of_channels));
}

// The hits channel is cleared only once a split is ready; the console line and the redraw happen
// in every case.
void time_series_expression_builder_evaluate(App& app) {
  app.trace("time_series_expression_builder_evaluate");
  if (app.store.split_ready() && !app.io.cyto) app.store.clear_channel(CH_TIMESERIES_HITS);
  app.console.write_line("The time-series search is not available in this program");
  app.mainloop.request_redraw();
}

namespace {
// Takes the smaller of the counter (a negative one as 0) and the complete groups held, so callers
// can index every counted element. A group size below 1 counts as 1 to avoid dividing by zero.
std::size_t element_count(const BehaviourState& b) {
  const auto per = static_cast<std::size_t>(std::max(1, b.time_series_markers_num_of_channels));
  return std::min(static_cast<std::size_t>(std::max(0, b.time_series_markers_counter)), b.time_series_markers.size() / per);
}
}  // namespace

// A start sits at px = (start - left) / (right - left) x width: over 0 to 1000 on 500 pixels,
// start 400 is at 200 and matches x 197 to 203. Element e's row starts at the vertical position +
// 50e. The first matching element wins.
int time_series_hover(App& app, int x, int y, int width, std::int64_t left, std::int64_t right) {
  BehaviourState& b = app.behaviour;
  b.time_series_marker_found = false;
  b.time_series_indicator_value = -1;
  const std::size_t count = element_count(b);
  if (count == 0 || width <= 0 || right <= left) return -1;
  const auto per = static_cast<std::size_t>(b.time_series_markers_num_of_channels);
  for (std::size_t e = 0; e < count; ++e) {
    const double px = static_cast<double>(b.time_series_markers[e * per] - left) / static_cast<double>(right - left) * width;
    const int top = b.time_series_vertical_position + 50 * static_cast<int>(e);
    if (std::fabs(px - x) <= 3 && y >= top && y < top + 50) {
      b.time_series_marker_found = true;
      b.time_series_indicator_value = static_cast<int>(e);
      return static_cast<int>(e);
    }
  }
  return -1;
}

// Only element 0's start comes from the mouse, and rechaining moves the rest. With x 250 on a
// 500-wide image over 0 to 999, the start is trunc(0.5 x 1000) + 0 = 500.
void time_series_place_at(App& app, int x, int y, int width, std::int64_t left, std::int64_t right) {
  BehaviourState& b = app.behaviour;
  if (element_count(b) == 0 || width <= 0) return;
  const double f = static_cast<double>(x) / width;
  b.time_series_markers[0] = static_cast<std::int32_t>(std::trunc(f * static_cast<double>(right - left + 1)) + left);
  rechain_time_series(b.time_series_markers, b.time_series_markers_num_of_channels);
  b.time_series_vertical_position = y;
  expression_builder_time_series_rebuild_textbox(app);
  if (b.expression_builder_time_series_live_track_cb_val) time_series_expression_builder_evaluate(app);
  app.mainloop.request_redraw();
}

// Needs a hovered, counted element with at least 5 fields. Code 142 steps field 4 by 1 up to 500,
// or by 5% above that (truncated), then raises the length to it: 600 becomes 630. Code 143 lowers
// the length only while it is above 1 and field 4. Code 144 steps field 2, never below 1.
bool time_series_wheel(App& app, int code, int direction) {
  BehaviourState& b = app.behaviour;
  const int e = b.time_series_indicator_value;
  if (!b.time_series_marker_found || e < 0 || static_cast<std::size_t>(e) >= element_count(b) ||
      b.time_series_markers_num_of_channels < 5)
    return false;
  std::int32_t* f = b.time_series_markers.data() + static_cast<std::size_t>(e) * static_cast<std::size_t>(b.time_series_markers_num_of_channels);
  if (code == 142) {
    if (f[4] > 500) f[4] = static_cast<std::int32_t>(f[4] * (direction < 0 ? 0.95 : 1.05));
    else f[4] = std::max(1, f[4] + (direction < 0 ? -1 : 1));
    f[1] = std::max(f[1], f[4]);
  } else if (code == 143) {
    if (direction < 0) {
      if (f[1] > 1 && f[1] > f[4]) --f[1];
    } else {
      ++f[1];
    }
  } else if (code == 144) {
    f[2] = std::max(1, f[2] + (direction < 0 ? -1 : 1));
  } else {
    return false;
  }
  rechain_time_series(b.time_series_markers, b.time_series_markers_num_of_channels);
  expression_builder_time_series_rebuild_textbox(app);
  // Length and field-2 steps always run the search; field-4 steps run it only with live tracking.
  if (code != 142 || b.expression_builder_time_series_live_track_cb_val) time_series_expression_builder_evaluate(app);
  app.mainloop.request_redraw();
  return true;
}

void connect_behaviour_handlers(App& app) {
  BehaviourState& b = app.behaviour;
  App* p = &app;
  app.mainloop.control_caches.add_checked(b.expression_builder_time_series_live_track_cb,
                                          b.expression_builder_time_series_live_track_cb_val);
  // The sequence typed into its box replaces the markers when it parses.
  b.expression_builder_time_series_tb.changed.connect([p] {
    BehaviourState& s = p->behaviour;
    const auto m = time_series_markers_from_text(s.expression_builder_time_series_tb.text(), s.time_series_markers_num_of_channels);
    if (!m) return;
    s.time_series_markers = *m;
    // The parser returns whole groups only, so the division is exact; blank text empties the
    // sequence.
    s.time_series_markers_counter = static_cast<int>(m->size()) / s.time_series_markers_num_of_channels;
  });
  b.expression_builder_time_series_live_track_cb.changed.connect([p] {
    const BehaviourState& s = p->behaviour;
    if (!s.expression_builder_time_series_live_track_cb.checked()) return;
    const std::string& text = s.expression_builder_time_series_tb.text();
    if (text.find_first_not_of(" \t") != std::string::npos &&
        !time_series_markers_from_text(text, s.time_series_markers_num_of_channels))
      p->dialogs.message(kTimeSeriesSequenceNotRead);
  });
}

}  // namespace trevant
