#include "traces/display/mouse_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "analysis/differential_state.h"
#include "analysis/spectra_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "behaviour/behaviour_state.h"
#include "behaviour/time_series.h"
#include "bookmarks/bookmark_ops.h"
#include "input/input_state.h"
#include "input/sas_csv.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

using platform::parse_double;
using platform::parse_int64;

bool split_in_store(const App& app) {
  const DataStore& st = app.store;
  return st.target_events > 0 &&
         st.graph_data.size() >= static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(st.target_events);
}

template <class T>
T* control(App& app, const char* name) {
  return app.controls.find_as<T>(name);
}

// Sets a white-line slider and its value (the slider's range grows to hold it).
void set_line(App& app, platform::TrackBar& bar, std::int32_t& value, std::int64_t v) {
  OverlayState::place_line(bar, value, v);
  app.overlay.white_lines_moved_pass = app.mainloop.passes;
  app.mainloop.white_lines_changed = true;
  app.mainloop.request_redraw();
}

// The view's width in events minus one, R - L.
std::int64_t view_span(const App& app) {
  return static_cast<std::int64_t>(app.mainloop.Right_extreme_value) - app.mainloop.Left_extreme_value;
}

// Column x as a line offset: trunc(x / (W - 1) x count), held to 0 .. R - L.
std::int64_t line_offset(const App& app, int x, std::int64_t count) {
  const int w = app.mainloop.image_width;
  const double d = w > 1 ? static_cast<double>(x) / (w - 1) * static_cast<double>(count) : 0.0;
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(d), 0, std::max<std::int64_t>(view_span(app), 0));
}

// The split's first event in the whole file.
std::int64_t split_first(const App& app) {
  return split_start_event(std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1), app.store.initial_events_per_file);
}

// Number of splits of the file: odd splits of P events and the even ones between them.
std::int64_t max_halves(const App& app) {
  const std::int64_t p = app.store.initial_events_per_file, t = app.store.total_events;
  if (p < 1 || t < 1) return 1;
  const std::int64_t k = (t + p - 1) / p;
  return std::max<std::int64_t>(2 * k - 1, 1);
}

void set_bars(App& app, std::int64_t left, std::int64_t right) {
  TraceDisplayState& d = app.display;
  d.Left_extreme.set_value(static_cast<int>(left));
  d.Right_extreme.set_value(static_cast<int>(right));
  const int centre = static_cast<int>(left + (right - left) / 2);
  d.Centre_bar.set_value(centre);
  d.Centre_bar_value = centre;  // the ends move the view as they are
}

// The marked-event value painted with the left button: the box when it parses and is at most 8,
// else 1.
int paint_value(const App& app) {
  const auto v = parse_int64(app.bookmarks.expression_build_marked_events_category_value_tb.text());
  return v && *v <= 8 && *v >= 0 ? static_cast<int>(*v) : 1;
}

void paint_at_line(App& app, std::int64_t offset, int value) {
  if (!split_in_store(app)) return;
  const std::int64_t e = app.mainloop.Left_extreme_value + offset;
  if (e < 0 || e >= app.store.target_events) return;
  app.store.at(CH_MARKED_EVENTS, e) = value;
  refresh_marked_events(app);
  app.mainloop.request_redraw();
}

// The press in the trace band at column x: the line's offset (the left line over R - L + 1
// events, the right one over R - L, as the image maps them).
void move_line(App& app, MouseInputState& s, int x, bool right) {
  const std::int64_t span = view_span(app);
  if (!right) s.zoom_panel_x_posn = x;
  move_white_line_to(app, s, line_offset(app, x, right ? span : span + 1), right);
}

// Steps a box holding a whole number by +-1 within [lo, hi]; `fallback` when unreadable.
void step_box(platform::TextBox& box, int step, int lo, int hi, long long fallback) {
  const long long v = parse_int64(box.text()).value_or(fallback);
  box.set_text(std::to_string(std::clamp<long long>(v + step, lo, hi)));
}

void bookmark_category_wheel(App& app, int direction) {
  BookmarkState& bm = app.bookmarks;
  const int c = std::clamp(bm.bookmark_category_combo.selected_index() + (direction == 1 ? -1 : 1), 0,
                           kBookmarkCategories - 1);
  bm.bookmark_category_combo.set_selected_index(c);
  bm.time_series_expression_builder_bookmark_category_combo.set_selected_index(c);
  bm.expression_build_bookmark_categories_combo.set_selected_index(c);
  app.mainloop.request_redraw();
}

// Step 3: the hover.
void hover(App& app, MouseInputState& s, int x, int y) {
  MainLoopState& ml = app.mainloop;
  s.zoom_panel_x_posn = x;
  s.zoom_panel_y_posn = y;
  BookmarkState& bm = app.bookmarks;
  if (y > 50 && y < ml.image_height - 40 && bm.bookmark_index() > 0 && split_in_store(app)) {
    const std::int64_t i = std::clamp<std::int64_t>(sample_under(app, x), 0, app.store.target_events - 1);
    const std::int64_t first = split_first(app);
    const std::int64_t g = i + first;
    app.overlay.bookmark_2d_indicator.clear();
    for (std::size_t k = 0; k < bm.store.items.size(); ++k) {
      const Bookmark& b = bm.store.items[k];
      const bool shown = b.category >= 0 && b.category < kBookmarkCategories &&
                         bm.bookmark_categ_2d_enabled[static_cast<std::size_t>(b.category)];
      if (!shown || g < b.start || g > b.stop) continue;
      // The category by the name the Bookmarks page gives it, not its position in the list.
      const auto c = static_cast<std::size_t>(b.category);
      const std::string category = c < bm.bookmark_category_names.size() ? bm.bookmark_category_names[c] : "";
      app.overlay.bookmark_2d_indicator =
          "Bookmark " + std::to_string(k + 1) + ": " + std::to_string(b.start - first + 1) + " to " +
          std::to_string(b.stop - first + 1) + ", category " + category + " (" +
          std::to_string(static_cast<long long>(b.start) + 1) + " to " + std::to_string(static_cast<long long>(b.stop) + 1) +
          ")" + (b.selected_mag_correction ? " selected" : "") + " at " + std::to_string(x) + ", " + std::to_string(y);
      // With the box ticked the bookmark list follows the mouse: its selection reaction (the
      // colours and category of the bookmark) runs on the next pass.
      const int item = static_cast<int>(k);
      if (bm.bookmark_sync_bookmark_and_category_cb_val && item < static_cast<int>(bm.bookmark_combo.items().size()) &&
          bm.bookmark_combo.selected_index() != item)
        bm.bookmark_combo.set_selected_index(item);
      break;
    }
  } else {
    app.overlay.bookmark_2d_indicator.clear();
    // Outside the band: the time-series element under the mouse, if any.
    time_series_hover(app, x, y, std::max(ml.image_width, 1), ml.Left_extreme_value, ml.Right_extreme_value);
  }
}

std::map<const App*, std::shared_ptr<TraceWindowControls>>& installed_controls() {
  static std::map<const App*, std::shared_ptr<TraceWindowControls>> m;
  return m;
}

std::map<const App*, std::shared_ptr<MouseInputState>>& installed() {
  static std::map<const App*, std::shared_ptr<MouseInputState>> m;
  return m;
}

}  // namespace

void move_white_line_to(App& app, MouseInputState& s, std::int64_t offset, bool right) {
  OverlayState& ov = app.overlay;
  const bool left_line_plain = !right && s.dynamic_marked_events_2d == 0;
  if (left_line_plain && s.send_marked_event) s.send_marked_event(app);
  if (!right && app.spectra.fft_filter_hist.checked() && app.spectra.fft_hist_display_graphs_hook)
    app.spectra.fft_hist_display_graphs_hook(app);
  const std::int64_t held = std::clamp<std::int64_t>(offset, 0, std::max<std::int64_t>(view_span(app), 0));
  if (!right)
    set_line(app, ov.values_slider, ov.values_slider_value, held);
  else
    set_line(app, ov.values2_slider, ov.values2_slider_value, held);
  app.mainloop.values_slider_movement_only = true;
  if (left_line_plain && app.display.white_lines_clicked) app.display.white_lines_clicked(app);
  if (s.dynamic_marked_events_2d == 0) return;
  const std::int64_t off = right ? ov.values2_slider_value : ov.values_slider_value;
  const int m = paint_value(app) + (right ? 1 : 0);
  paint_at_line(app, off, s.dynamic_marked_events_2d == 1 ? m : 0);
}


ViewEnds wheel_zoom(std::int64_t left, std::int64_t right, double f, int direction, std::int64_t n) {
  const std::int64_t span = right - left;
  std::int64_t ns = direction == -1 ? static_cast<std::int64_t>((span + 10) * 0.95)
                                    : static_cast<std::int64_t>(static_cast<double>(span) * 1.05);
  // A short view would never widen by 5 % of itself: widen by at least one event.
  if (direction != -1 && ns <= span) ns = span + 1;
  ns = std::max<std::int64_t>(ns, 1);
  f = std::clamp(f, 0.0, 1.0);
  const double a = static_cast<double>(left) + f * static_cast<double>(span);
  ViewEnds v;
  v.right = static_cast<std::int64_t>(a + (1.0 - f) * static_cast<double>(ns));
  v.left = static_cast<std::int64_t>(a - f * static_cast<double>(ns));
  v.left = std::max<std::int64_t>(v.left, 0);
  v.right = std::min<std::int64_t>(v.right, n - 1);
  // At least two samples in view whenever the split has them.
  if (v.right - v.left < 1 && n >= 2) {
    if (v.left + 1 <= n - 1) v.right = v.left + 1;
    else v.left = v.right - 1;
  }
  return v;
}

std::int64_t sample_under(const App& app, int x) {
  const MainLoopState& ml = app.mainloop;
  const int w = std::max(ml.image_width, 1);
  return static_cast<std::int64_t>(static_cast<double>(x) / w * static_cast<double>(view_span(app)) + ml.Left_extreme_value);
}

void show_trace_notice(App& app, std::string text) {
  app.overlay.trace_notice = std::move(text);
  app.overlay.trace_notice_until = app.display.clock() + kTraceNoticeTime;
  app.mainloop.request_redraw();
}

bool create_bookmark_at(App& app, std::int64_t a, std::int64_t b, bool chord) {
  BookmarkState& bm = app.bookmarks;
  // The count box shows the bookmarks held: a refused or duplicate bookmark leaves it as it is.
  if (bm.bookmark_index() >= bm.number_of_bookmarks) {
    if (!chord) app.dialogs.message(kBookmarksCreateLimitMessage);
    return false;
  }
  if (a > b) std::swap(a, b);
  const std::int64_t base = split_first(app) + app.mainloop.Left_extreme_value;
  const std::int64_t start = base + a, stop = base + b;
  if (chord) {
    for (const Bookmark& k : bm.store.items) {
      if (k.start == start && k.stop == stop) {
        app.console.write_line("Duplicate");
        return false;
      }
    }
  }
  if (!append_bookmark(app, start, stop, bm.bookmark_category_combo.selected_index(), kBookmarksCreateLimitMessage))
    return false;
  app.mainloop.request_redraw();
  if (chord) app.console.write_line("Bookmark added: " + std::to_string(bm.bookmark_index()));
  // A dead-reckoning view in the scene labels its track by the bookmark categories: the new
  // bookmark's label appears at once.
  const int engaged = app.vis3d.which_3d_engaged - 1;
  if (engaged >= 0 && engaged < kVisualisationSlots && app.vis3d.myViz[static_cast<std::size_t>(engaged)].type == 11 &&
      app.builders.dr.dr_show_bookmark_categs)
    app.builders.dr.dr_show_bookmark_categs(app, engaged);
  return true;
}

int overlay_row_at(const OverlayState& ov, int dx, int dy) {
  if (dx < 0 || dx > 100 || ov.line_spacing <= 0 || dy + 7 < 0) return -1;
  const int row = (dy + 7) / ov.line_spacing;
  return row < ov.number_of_values ? row : -1;
}

namespace {

// While the left white line is animated it walks along the view, one pixel column's worth of
// events a pass: rightwards when it started left of the right line (mode 0), else leftwards (mode
// 1). At the view's edge the animation ends. The line moves through its slider, so the values,
// the overlay and the marked-event feed follow it as they follow a drag.
void animate_left_white_line_step(App& app, const MouseInputState& s) {
  OverlayState& ov = app.overlay;
  if (!ov.animate_left_white_line) return;
  platform::TrackBar& bar = ov.values_slider;
  const int step = std::max(1, app.mainloop.target_range / std::max(1, app.mainloop.image_width));
  const int v = std::clamp(bar.value() + (s.animate_mode != 0 ? -step : step), bar.minimum(), bar.maximum());
  bar.set_value(v);
  if (v == bar.minimum() || v == bar.maximum()) ov.animate_left_white_line = false;
}

}  // namespace

void check_for_mouse_clicks(App& app, MouseInputState& s) {
  animate_left_white_line_step(app, s);
  MainLoopState& ml = app.mainloop;
  OverlayState& ov = app.overlay;
  TraceDisplayState& d = app.display;
  MouseCodes& m = ml.mouse;
  int& code = m.mouse_click;
  const int x = m.mouse_x, y = m.mouse_y;
  const int W = std::max(ml.image_width, 1), H = ml.image_height;
  const std::int64_t N = app.store.target_events;
  const bool selecting = ml.selecting_data;
  const bool in_band = y > 50 && y <= H - 40;

  // A notice that has stayed its time goes with the next redraw.
  if (!ov.trace_notice.empty() && d.clock() >= ov.trace_notice_until) {
    ov.trace_notice.clear();
    app.mainloop.request_redraw();
  }

  // 1. Codes of the spectrum and histogram windows.
  if (code >= 600 && code <= 699 && app.spectra.fft_histogram_hook) {
    app.spectra.fft_histogram_hook(app);  // clears the code
    ml.values_slider_movement_only = true;
  }
  if ((code >= 400 && code <= 499) || (code >= 600 && code <= 699) || (code >= 801 && code <= 899)) {
    ml.values_slider_movement_only = true;
    code = 0;
  }
  // The sweep histogram's window: the read-out under the mouse.
  if (code == 7) {
    if (app.spectra.fft_hist_display_graphs_hook) app.spectra.fft_hist_display_graphs_hook(app);
    code = 0;
  }
  // 2. Alt + right: with the bookmark selection for the magnetometer correction on, in the trace
  // band, flips the selection of the first bookmark that overlaps the split and holds the event
  // under the mouse (then acts as a hover); else the horizontal marker lines.
  if (code == 71 && app.render.strip.opengl_mag_find_method_enable_bookmark_selection_cb_val && in_band &&
      split_in_store(app)) {
    const std::int64_t first = split_first(app), last = first + app.store.target_events - 1;
    const std::int64_t g = std::clamp<std::int64_t>(sample_under(app, x), 0, app.store.target_events - 1) + first;
    for (Bookmark& b : app.bookmarks.store.items) {
      if (b.stop < first || b.start > last || g < b.start || g > b.stop) continue;
      b.selected_mag_correction = b.selected_mag_correction ? 0 : 1;
      break;
    }
    app.mainloop.request_redraw();
    code = 13;
  }
  if (code == 71) {
    if (s.horiz_lines_moved_away && x > 0 && x < 100 && s.horiz_lines.size() < 998) {
      s.horiz_lines.push_back(y);
      s.horiz_lines_moved_away = false;
    }
    if (x > W - 100 && x < W) s.horiz_lines.clear();
    if (!s.horiz_lines.empty()) s.horiz_lines.back() = y;
    app.mainloop.request_redraw();
    code = 0;
  }
  // 3. Hover.
  if (code == 13) hover(app, s, x, y);
  // 4. Toggles.
  if (code == 138) {
    if (auto* cb = control<platform::CheckBox>(app, "zoom_panel_cb")) {
      cb->set_checked(!cb->checked());
      s.zoom_panel_on = cb->checked();
    } else {
      s.zoom_panel_on = !s.zoom_panel_on;
    }
    app.mainloop.request_redraw();
    code = 0;
  } else if (code == 139) {
    const auto toggle = [](platform::CheckBox* cb, bool& cache) {
      if (cb) cb->set_checked(!cb->checked());
      cache = cb ? cb->checked() : !cache;
    };
    toggle(control<platform::CheckBox>(app, "values_overlay_cb"), s.values_overlay_on);
    toggle(control<platform::CheckBox>(app, "overlay_background_cb"), s.overlay_background_on);
    app.mainloop.request_redraw();
  } else if (code == 17 && ov.animate_left_white_line) {
    ov.animate_left_white_line = false;
    code = 0;
  }
  // 5. Wheel with keys.
  if (code == 98) {
    code = 0;
  } else if (code == 99) {
    const int dz = m.mouse_wheel_direction == -1 ? -200 : 200;
    if (auto* bar = control<platform::TrackBar>(app, "zoom_panel_zoom_slider")) {
      bar->set_value(std::clamp(bar->value() + dz, 200, 10000));
      s.zoom_panel_zoom = bar->value();
    } else {
      s.zoom_panel_zoom = std::clamp(s.zoom_panel_zoom + dz, 200, 10000);
    }
    app.mainloop.request_redraw();
    code = 0;
  } else if (code == 96) {
    const double dt = m.mouse_wheel_direction == 1 ? -0.05 : 0.05;
    if (auto* box = control<platform::TextBox>(app, "whitelines_fill_transp_tb")) {
      const double v = std::clamp(parse_double(box->text()).value_or(0.2) + dt, 0.0, 1.0);
      box->set_text(platform::format_shortest(v));
      s.whitelines_fill_transp = v;
    } else {
      s.whitelines_fill_transp = std::clamp(s.whitelines_fill_transp + dt, 0.0, 1.0);
    }
    app.mainloop.request_redraw();
    code = 0;
  }
  // 6. Plain wheel: the banner's value boxes, else zoom around the mouse.
  if (code == 97 && !selecting) {
    const int dir = m.mouse_wheel_direction;
    if (y < 50 && x > W / 2 && x < 3 * W / 4) {
      step_box(app.bookmarks.expression_build_marked_events_category_value_tb, dir == 1 ? -1 : 1, 0, 9, 1);
      app.mainloop.request_redraw();
    } else if (y < 50 && x > W / 4 && x < W / 2) {
      bookmark_category_wheel(app, dir);
    } else if (N >= 1) {
      const double f = static_cast<double>(s.zoom_panel_x_posn) / W;
      const ViewEnds v = wheel_zoom(d.Left_extreme.value(), d.Right_extreme.value(), f, dir, N);
      set_bars(app, v.left, v.right);  // the lines stay on their events as the view follows
      app.mainloop.request_redraw();
    }
  }
  // 7. Stepping the view.
  if ((code == 1 || code == 2) && !selecting) {
    std::int64_t t = 0;
    auto* autostep = control<platform::CheckBox>(app, "autostep");
    if (autostep ? autostep->checked() : s.autostep) {
      t = (static_cast<std::int64_t>(d.Right_extreme.value()) - d.Left_extreme.value()) / 2;
    } else {
      auto* box = control<platform::TextBox>(app, "mouse_jump");
      const std::string text = box ? box->text() : s.mouse_jump;
      const auto v = parse_int64(text);
      t = v.value_or(1000);
      if (!v) {
        if (box) box->set_text("1000");
        s.mouse_jump = "1000";
      }
    }
    const std::int64_t c = d.Centre_bar.value();
    if (code == 1 && c - t > 0) d.Centre_bar.set_value(static_cast<int>(c - t));
    if (code == 2 && c + t < N) d.Centre_bar.set_value(static_cast<int>(c + t));
    app.mainloop.request_redraw();
    code = 0;
  }
  // 8. Left button in the trace band: the left white line.
  if (code == 3 && in_band && !selecting) {
    move_line(app, s, x, false);
    code = 0;
  }
  // 9. The split selection panel.
  if (selecting) {
    InputState& io = app.io;
    // The held left button, or its press edge: image windows differ on whether a press event
    // carries the button's own flag, and a short click may bring no move with the button held.
    const bool pressed = code == 3 || m.mouse_click2 == 17;
    if (m.mouse_click2 == 17 && x > W / 2 - 40 && x < W / 2 + 40 && y > H / 2 + 53 && y < H / 2 + 80) {
      ml.selecting_data = false;
      if (io.selecting_data_split_value != ml.split_loaded_tb_value) ml.load_new_data = true;
      app.mainloop.request_redraw();
    } else if (pressed && x > W / 2 + 240 && x < W / 2 + 290 && y > H / 2 + 70 && y < H / 2 + 90) {
      ml.selecting_data = false;
      app.mainloop.request_redraw();
    } else if (pressed && std::abs(y - H / 2) < 25) {
      if (x > W / 2 - 275 && x < W / 2 - 250)
        io.selecting_data_split_value = std::max<std::int64_t>(io.selecting_data_split_value - 1, 1);
      else if (x > W / 2 + 250 && x < W / 2 + 275)
        io.selecting_data_split_value = std::min(io.selecting_data_split_value + 1, max_halves(app));
      app.mainloop.request_redraw();
    }
  }
  // 11. Banner: both buttons, Ctrl + middle.
  if (y < 50 && !selecting) {
    if (code == 12) {
      if (x < W / 4) {
        s.prepare_for_screenshot = true;
      } else if (x > W / 4 && x < W / 2) {
        s.prepare_for_bookmark = true;
      } else if (x > W / 2 && x < 3 * W / 4) {
        manual_create_marked_events_selected(app);
        app.mainloop.request_redraw();
      } else if (x > 3 * W / 4) {
        ml.prepare_for_select_new_load = true;
      }
    } else if (code == 55 && x > W / 2 && x < 3 * W / 4) {
      s.dynamic_marked_events_2d = (s.dynamic_marked_events_2d + 1) % 3;
      app.mainloop.request_redraw();
    }
  }
  // 12. Shift + Alt + right in the banner: animate the left white line.
  if (code == 17 && y < 50 && !ov.animate_left_white_line) {
    ov.animate_left_white_line = true;
    s.animate_mode = ov.values_slider_value < ov.values2_slider_value ? 0 : 1;
    code = 0;
  }
  // 13 to 16: the mouse moved.
  if (code == 13) {
    if (y < 50) {
      ov.top_banner_position = std::clamp(x * 4 / W + 1, 1, 4);
      app.mainloop.request_redraw(2);
    } else if (ov.top_banner_position != 0) {  // the banner's mark goes with the mouse
      ov.top_banner_position = 0;
      app.mainloop.request_redraw();
    }
    if (s.prepare_for_bookmark && !selecting) {
      s.prepare_for_bookmark = false;
      show_trace_notice(app, "Noting bookmark");
      create_bookmark_at(app, ov.values_slider_value, ov.values2_slider_value, false);
    }
    if (ml.prepare_for_select_new_load && !ml.grabbing) {
      ml.prepare_for_select_new_load = false;
      ml.selecting_data = true;
      app.io.selecting_data_split_value = std::max<std::int64_t>(ml.split_loaded_tb_value, 1);
      app.mainloop.request_redraw();
      code = 0;
    } else if (!selecting && !s.prepare_for_screenshot) {
      ++s.movement_sense;
      if (s.movement_sense % 4 == 0) app.mainloop.request_redraw();
      else ml.values_slider_movement_only = true;
      code = 0;
    }
  }
  // 17. Right button in the trace band: the right white line.
  if (code == 4 && in_band && !selecting) {
    move_line(app, s, x, true);
  }
  // 18. The bottom strip: the view's ends.
  if ((code == 3 || code == 4) && y > H - 30 && !selecting && N >= 2) {
    const std::int64_t e = static_cast<std::int64_t>(static_cast<double>(x) / std::max(W - 1, 1) * static_cast<double>(N));
    platform::TrackBar& bar = code == 3 ? d.Left_extreme : d.Right_extreme;
    bar.set_value(static_cast<int>(std::clamp<std::int64_t>(e, 0, bar.maximum() - 1)));
    app.mainloop.request_redraw(2);
  }
  // 19. Alt + left: centre the view on the split position under the mouse.
  if (code == 5 && N >= 2) {
    const std::int64_t h = (static_cast<std::int64_t>(d.Right_extreme.value()) - d.Left_extreme.value()) / 2;
    std::int64_t c = std::max<std::int64_t>(
        static_cast<std::int64_t>(static_cast<double>(x) / std::max(W - 1, 1) * static_cast<double>(N)), 1);
    c = std::clamp<std::int64_t>(c, h, std::max(h, N - h - 1));
    d.Centre_bar.set_value(static_cast<int>(c));
    app.mainloop.request_redraw(2);
  }
  // 20. Shift + left moves the values overlay, Shift + right the zoom inset.
  if (code == 6) {
    // The compass stands in for the values while neither they nor the turning-point histogram show.
    if (!s.values_overlay_on && !app.differentials.turning_points_hist_bins_cb_val) {
      ov.compass_overlay_x = x;
      ov.compass_overlay_y = y;
    } else {
      ov.overlay_x = x;
      ov.overlay_y = y;
    }
    app.mainloop.request_redraw();
  } else if (code == 77) {
    ov.zoom_panel_x = x;
    ov.zoom_panel_y = y;
    app.mainloop.request_redraw();
  }
  // 21. Ctrl + Alt over the values overlay marks the row under the pointer (one marked row);
  // 22. Ctrl + Alt + left / right toggles its selection, and outside the overlay places the
  // horizontal white lines. The overlay is a window of its own, its first row at (5, 15).
  if (code == 10 || code == 101 || code == 11 || code == 20 || code == 102) {
    const bool own_window = code == 101 || code == 102;
    const int row = overlay_row_at(ov, x - (own_window ? 5 : ov.overlay_x), y - (own_window ? 15 : ov.overlay_y));
    if (row >= 0) {
      if (ov.values_selected.size() < static_cast<std::size_t>(ov.number_of_values))
        ov.values_selected.resize(static_cast<std::size_t>(ov.number_of_values), 0);
      int& v = ov.values_selected[static_cast<std::size_t>(row)];
      if (code == 10 || code == 101) {
        for (int& r : ov.values_selected) r = r == 2 ? 0 : (r == 3 ? 1 : r);
        v = v == 1 ? 3 : 2;
      } else {
        v = v == 1 || v == 3 ? 0 : 1;
        // A dated series' row also takes its next drawing mode (the same chord in the overlay's
        // own window does the same).
        if (app.io.quillan && (code == 11 || code == 102)) cycle_quillan_drawing_mode(app, row);
      }
      app.mainloop.request_redraw();
    } else if (code == 11) {
      s.horiz_white_line1 = y;
      app.mainloop.request_redraw();  // the line shows where it was placed
    } else if (code == 20) {
      s.horiz_white_line2 = y;
      app.mainloop.request_redraw();
    }
  }
  // 23.
  if (x > 100) s.horiz_lines_moved_away = true;
  s.reveal_horiz_lines_ends = code == 58 ? 1 : 0;
  // 24. Shift + Alt + left: both lines move, keeping their distance.
  if (code == 8) {
    const std::int64_t span = view_span(app);
    const std::int64_t dist = std::abs(static_cast<std::int64_t>(ov.values2_slider_value) - ov.values_slider_value);
    const int cx = std::clamp(x, 0, W);
    std::int64_t v1 = static_cast<std::int64_t>(static_cast<double>(cx) / W * static_cast<double>(span)), v2 = 0;
    if (v1 + dist > span) {
      v2 = span;
      v1 = span - dist;
    } else {
      v2 = v1 + dist;
    }
    set_line(app, ov.values_slider, ov.values_slider_value, v1);
    set_line(app, ov.values2_slider, ov.values2_slider_value, v2);
  }
  // 25. Ctrl + Shift + Alt + left: the view becomes the white-line range.
  if (code == 9 && ov.values_slider_value != ov.values2_slider_value) {
    const WhiteLineRange range = white_line_range(app);
    const std::int64_t r = std::min<std::int64_t>(range.last, std::max<std::int64_t>(N - 1, 0));
    // The lines stay on their events as the view follows, so they sit at the new view's ends.
    set_bars(app, range.first, r);
    app.mainloop.request_redraw(2);
  }
  // 26. Ctrl + Shift + left: a bookmark of one sample step at the mouse.
  if (code == 141 && app.behaviour.time_series_markers_counter > 0) {
    time_series_place_at(app, x, y, W, ml.Left_extreme_value, ml.Right_extreme_value);
  } else if (code == 141 && N >= 2) {
    std::int64_t a = static_cast<std::int64_t>(static_cast<double>(x) / W * static_cast<double>(view_span(app)));
    if (ml.Left_extreme_value + a + 1 > N - 1) a -= 1;
    create_bookmark_at(app, a, a + 1, true);
  }
  // 27. Wheel with Ctrl + Shift, Ctrl + Shift + Alt, Shift + Alt: the hovered time-series element.
  // In SAS mode Ctrl + Shift (+ Alt) + wheel magnifies the drawn differences instead.
  if ((code == 142 || code == 143) && app.io.quillan) step_quillan_diffs_amplitude(app, m.mouse_wheel_direction);
  if ((code == 142 || code == 143 || code == 144) && !app.io.quillan) time_series_wheel(app, code, m.mouse_wheel_direction);
  // 28. Ctrl + Shift + right: a bookmark over the white lines.
  if (code == 15) create_bookmark_at(app, ov.values_slider_value, ov.values2_slider_value, true);
  // 29. A screenshot asked for in the banner, taken on the next move.
  if (code == 13 && s.prepare_for_screenshot) {
    s.prepare_for_screenshot = false;
    show_trace_notice(app, "Saving screenshot");
    if (s.save_screenshot) s.save_screenshot(app);
  }
  // 30.
  code = 0;
}

void check_for_mouse_clicks_2(App& app) {
  MainLoopState& ml = app.mainloop;
  if (ml.selecting_data) {
    if (ml.mouse.mouse_click2 == 17) {
      ml.grabbing = true;
      ml.values_slider_movement_only = true;
    } else if (ml.mouse.mouse_click2 == 18) {
      ml.grabbing = false;
      ml.values_slider_movement_only = true;
    }
    if (ml.mouse.mouse_up_after_down) ml.grabbing = false;
  }
  ml.mouse.mouse_click2 = 0;
  ml.mouse.mouse_up_after_down = false;
}

namespace {

template <class T, class... Args>
T* own_control(App& app, Args&&... args) {
  auto c = std::make_unique<T>(app.controls, std::forward<Args>(args)...);
  T* p = c.get();
  app.display.row_controls.push_back(std::move(c));
  return p;
}

void make_trace_window_controls(App& app, TraceWindowControls& c) {
  c.autostep = own_control<platform::CheckBox>(app, "autostep", "Ctrl + click steps half the view");
  c.mouse_jump = own_control<platform::TextBox>(app, "mouse_jump", "1000");
  c.zoom_panel_cb = own_control<platform::CheckBox>(app, "zoom_panel_cb", "Zoom inset");
  c.zoom_panel_zoom_slider = own_control<platform::TrackBar>(app, "zoom_panel_zoom_slider", 200, 10000, 400);
  c.values_overlay_cb =
      own_control<platform::CheckBox>(app, "values_overlay_cb", "Values in the overlay window (else the compass)", true);
  c.overlay_background_cb = own_control<platform::CheckBox>(app, "overlay_background_cb", "Dark overlay background", true);
  c.whitelines_fill_transp_tb = own_control<platform::TextBox>(app, "whitelines_fill_transp_tb", "0.2");
  const char* g = "Trace windows and mouse";
  platform::place_rows("tab_display", {
      {c.autostep, "", g, 0},
      {c.mouse_jump, "Ctrl + click step (events):", g, 0},
      {c.zoom_panel_cb, "", g, 1},
      {c.zoom_panel_zoom_slider, "Zoom inset zoom (%):", g, 1},
      {c.values_overlay_cb, "", g, 2},
      {c.overlay_background_cb, "", g, 2},
      {c.whitelines_fill_transp_tb, "Shading between the white lines (0 to 1):", g, 3},
  });
}

}  // namespace

void set_visual_height_bc_button_Click(App& app) {
  app.trace("set_visual_height_bc_button_Click");
  const MouseInputState* m = mouse_input_state(app);
  if (!m) return;
  app.mainloop.bc_events_start = std::min(m->horiz_white_line1, m->horiz_white_line2);
  app.mainloop.bc_events_stop = std::max(m->horiz_white_line1, m->horiz_white_line2);
  app.mainloop.request_redraw();
}

void install_mouse_input(App& app) {
  MainLoopState& ml = app.mainloop;
  LoopStep* one = find_step(ml.per_pass_checks, "check_for_mouse_clicks");
  LoopStep* two = find_step(ml.per_pass_checks, "check_for_mouse_clicks_2");
  if (!one || !two || one->run) return;
  auto state = std::make_shared<MouseInputState>();
  installed()[&app] = state;
  app.vis3d.older.set_visual_height_bc_button_Click = [](App& a) { set_visual_height_bc_button_Click(a); };
  one->run = [state](App& a) { check_for_mouse_clicks(a, *state); };
  two->run = [](App& a) { check_for_mouse_clicks_2(a); };

  // The settings' controls live as long as the state; their caches redraw on a change.
  auto controls = std::make_shared<TraceWindowControls>();
  make_trace_window_controls(app, *controls);
  installed_controls()[&app] = controls;
  MouseInputState* s = state.get();
  TraceWindowControls* c = controls.get();
  App* a = &app;
  const auto redraw = [a] { a->mainloop.request_redraw(); };
  ControlCacheTable& caches = ml.control_caches;
  caches.add_checked(*c->autostep, s->autostep);
  caches.add_text(*c->mouse_jump, s->mouse_jump);
  caches.add_checked(*c->zoom_panel_cb, s->zoom_panel_on, redraw);
  caches.add_value(*c->zoom_panel_zoom_slider, s->zoom_panel_zoom, redraw);
  caches.add_checked(*c->values_overlay_cb, s->values_overlay_on, redraw);
  caches.add_checked(*c->overlay_background_cb, s->overlay_background_on, redraw);
  // The bookmark selection for the magnetometer correction (Alt + right in the trace band).
  auto* select = own_control<platform::CheckBox>(app, "opengl_mag_find_method_enable_bookmark_selection_cb",
                                                 "Select bookmarks for the correction with Alt + right click");
  platform::place_rows("tab_offsets", {{select, "", "Bookmarks for the magnetometer correction", 0}});
  caches.add_checked(*select, app.render.strip.opengl_mag_find_method_enable_bookmark_selection_cb_val, redraw);
  // "Set visual height" of the bookmarks and of the marked events: their bands take the two
  // horizontal white lines (Ctrl + Alt + left and right outside the overlay).
  app.bookmarks.bookmarks_set_visual_height_button.clicked.connect([a, s] {
    a->trace("bookmarks_set_visual_height_button_Click");
    a->mainloop.bookmark_start = std::min(s->horiz_white_line1, s->horiz_white_line2);
    a->mainloop.bookmark_stop = std::max(s->horiz_white_line1, s->horiz_white_line2);
    a->mainloop.request_redraw();
  });
  app.bookmarks.marked_events_set_height_button.clicked.connect([a, s] {
    a->trace("marked_events_set_height_button_Click");
    a->mainloop.marked_events_start = std::max(s->horiz_white_line1, s->horiz_white_line2);
    a->mainloop.marked_events_stop = std::min(s->horiz_white_line1, s->horiz_white_line2);
    a->mainloop.request_redraw();
  });
  caches.add_text(*c->whitelines_fill_transp_tb, c->whitelines_fill_transp_tb_val, [a, s, c] {
    // Unreadable text keeps the last shading.
    if (const auto v = parse_double(c->whitelines_fill_transp_tb_val)) s->whitelines_fill_transp = std::clamp(*v, 0.0, 1.0);
    a->mainloop.request_redraw();
  });
}

MouseInputState* mouse_input_state(App& app) {
  const auto it = installed().find(&app);
  if (it == installed().end()) return nullptr;
  const LoopStep* one = find_step(app.mainloop.per_pass_checks, "check_for_mouse_clicks");
  return one && one->run ? it->second.get() : nullptr;
}

}  // namespace trevant
