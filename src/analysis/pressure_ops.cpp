/*
 * Computes the derived channels other than attitude: smoothed pressure and altitude with their
 * step changes, the raw pressure range, median filters of pressure and magnetometer, analogue
 * smoothing, magnetometer speed sums, a running variance of a chosen source, PPAM and its
 * smoothing, and a per-second event histogram. Each settings handler follows the same pattern. It
 * parses its text box, clamps the value, writes the normalised value back to the box, slider and
 * `_val` cache, and then recomputes from `app.store` only when a split is ready. Results and
 * settings are shared through `app.derived` and `app.analysis`. `connect_derived_handlers` wires
 * the buttons, adds the main loop's cache rows and plugs six post-load steps.
 */
#include "analysis/pressure_ops.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_ops.h"
#include "analysis/differential_state.h"
#include "analysis/differentials.h"
#include "analysis/running_mean.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/parallel.h"
#include "platform/text.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

bool ready(const App& app) { return app.store.split_ready(); }
// Returns the event count, or 0 when no split is ready, so clamps such as max(2, events) fall back
// to 2 before any load.
std::int64_t events(const App& app) { return ready(app) ? app.store.target_events : 0; }

// Unreadable text yields `bad`. The parsed value is written back in shortest form, so the box
// always shows the number actually used.
double parse_double_box(platform::TextBox& box, double bad) {
  const double d = platform::parse_double_or(box.text(), bad);
  box.set_text(platform::format_shortest(d));
  return d;
}

// Hooks belong to other subsystems and may be unset; an empty function is skipped instead of
// called.
void call(const std::function<void()>& f) {
  if (f) f();
}

// The special inputs after which the pressure is not smoothed again on a subtraction.
bool special_input(const App& app) {
  const InputState& io = app.io;
  return io.quillan || app.analysis.undersampled_raw || io.binatone || io.rugby_gps || io.fly_wire_loaded || io.cyto;
}

}  // namespace

void smooth_pressure(App& app) {
  app.trace("smooth_pressure");
  DerivedState& s = app.derived;
  // The cache is copied from the slider before the readiness check, so it follows the slider even
  // when there is no data.
  s.pressure_smoothing_slider_val = s.pressure_smoothing_slider.value();
  if (!ready(app)) return;
  DataStore& st = app.store;
  const std::int64_t n = st.target_events;
  // The ground pressure box is read again on each call, so the ground pressure button only needs
  // to call this function for an edit to take effect.
  const double p0 = ground_pressure_hbar(s.ground_pressure.text());
  // This half window is the number of events at each end that hold_ends fills and that
  // altitude_from_pressure is given.
  const int h = half_window(s.pressure_smoothing_slider_val);
  running_mean_integer(st.channel(CH_PRESSURE), s.pressure_smoothing_slider_val, WindowSums::Sliding,
                       st.channel(CH_PRESSURE_SMOOTH));
  // The ends, where the window does not fit, hold the nearest full window's pressure: a 0 there
  // was read as a pressure by the statistics, the limits and the plots.
  hold_ends(st.channel(CH_PRESSURE_SMOOTH), h);
  // Altitude from air pressure only: a depth sensor (the card's, or the pressure marked as depth)
  // reads the water's pressure.
  s.altitude_none_reason = app.io.keller || s.keller != 0 ? "depth sensor" : "";
  // An empty reason means the pressure is barometric, so altitude is derived.
  if (s.altitude_none_reason.empty()) {
    altitude_from_pressure(st.channel(CH_PRESSURE_SMOOTH), p0, h, st.channel(CH_ALTITUDE_SMOOTH));
    hold_ends(st.channel(CH_ALTITUDE_SMOOTH), h);
  } else {
    // Without this fill, altitude from an earlier barometric run would stay in the channel after
    // switching to a depth sensor.
    auto alt = st.channel(CH_ALTITUDE_SMOOTH);
    std::fill(alt.begin(), alt.end(), 0);
  }
  // Both change channels use one step `d`, derived from the cached step box value and the event
  // count.
  const std::int64_t d = pressure_step(app.analysis.alt_press_delta_step_tb_val, n);
  step_change(st.channel(CH_PRESSURE_SMOOTH), d, st.channel(CH_PRESSURE_CHANGE));
  step_change(st.channel(CH_ALTITUDE_SMOOTH), d, st.channel(CH_ALTITUDE_CHANGE));
  // Runs only after every pressure and altitude channel has been rewritten, so the followers see
  // the new values.
  call(app.analysis.hooks.refresh_differentials);
  call(app.analysis.hooks.rebuild_tracking_instances);
}

void calculate_mean_pressure(App& app) {
  app.trace("calculate_mean_pressure");
  if (!ready(app)) return;
  // Reads the raw pressure rather than the smoothed channel, so the range does not depend on the
  // smoothing window.
  const PressureRange r = pressure_range(std::as_const(app.store).channel(CH_PRESSURE));
  app.derived.pressure_min = r.min;
  app.derived.pressure_max = r.max;
  app.derived.pressure_centre = r.centre;
}

void pressure_smoothing_set_actual(App& app) {
  app.trace("pressure_smoothing_set_actual");
  DerivedState& s = app.derived;
  // Unreadable text parses as 2, the smallest allowed window.
  const int w = platform::parse_int_or(s.pressure_smoothing_tb.text(), 2);
  // Out-of-range input such as "5000" returns here, leaving the slider, the cache and the box's
  // typed text untouched, and nothing is smoothed.
  if (w < 2 || w > 2000) return;
  s.pressure_smoothing_slider.set_value(w);
  s.pressure_smoothing_slider_val = w;
  // The step is taken before the smoothing so that the changes use it at once.
  const auto d = platform::parse_int64(s.alt_press_delta_step_tb.text());
  // Before a load the event count passed is 2, not 0.
  const std::int64_t step = pressure_step(d ? std::optional<long long>(*d) : std::nullopt,
                                          std::max<std::int64_t>(2, events(app)));
  // Capped at 2000000000 so the cast to int cannot overflow.
  app.analysis.alt_press_delta_step_tb_val = static_cast<int>(std::min<std::int64_t>(step, 2000000000));
  s.alt_press_delta_step_tb.set_text(std::to_string(app.analysis.alt_press_delta_step_tb_val));
  smooth_pressure(app);
  // Ticked here and unticked by the main loop's `pressure_smooth_set_cb` row on its next pass.
  s.pressure_smooth_set_cb.set_checked(true);
  app.mainloop.request_redraw();
}

void pressure_geomagnetism_median_filter(App& app, MedianForm form) {
  app.trace("pressure_geomagnetism_median_filter");
  DerivedState& s = app.derived;
  // Cleared before anything else, even with no data, so the main loop's flag row does not run this
  // filter again until something asks.
  s.apply_median_filter = false;
  const auto typed = platform::parse_int64(s.median_filter_window.text());
  // An unreadable or missing window falls back to 7 by way of median_window, and the box then
  // shows the window in force.
  const int w = median_window(typed ? std::optional<long long>(*typed) : std::nullopt, 7);
  s.median_filter_window.set_text(std::to_string(w));
  if (!ready(app)) return;
  DataStore& st = app.store;
  const std::pair<int, int> pairs[] = {{CH_PRESSURE, CH_PRESSURE_MEDIAN},
                                       {CH_MAG_X, CH_MAG_MEDIAN_X},
                                       {CH_MAG_Y, CH_MAG_MEDIAN_Y},
                                       {CH_MAG_Z, CH_MAG_MEDIAN_Z}};
  // All four channels use the same window and form; each output channel is written from its own
  // input.
  for (const auto& [in, out] : pairs) running_median(std::as_const(st).channel(in), w, st.channel(out), form);
}

void gps_mean_velocity_median_filter_actual(App& app) {
  app.trace("gps_mean_velocity_median_filter_actual");
  DerivedState& s = app.derived;
  const auto typed = platform::parse_int64(s.gps_mean_velocity_median_window_tb.text());
  const int w = median_window(typed ? std::optional<long long>(*typed) : std::nullopt, 7);
  s.gps_mean_velocity_median_window_tb.set_text(std::to_string(w));
  // The cache and the slider receive the same value, so the main loop's row for this slider finds
  // no difference from these writes.
  s.gps_mean_velocity_median_window_slider_val = w;
  s.gps_mean_velocity_median_window_slider.set_value(w);
  // The median filter reads its window from this shared box, so it must be written before the
  // call.
  s.median_filter_window.set_text(std::to_string(w));
  // The filter clears apply_median_filter. Saving and restoring the flag keeps a pending request
  // from button9 or the geomagnetism slider alive for the main loop.
  const bool keep = s.apply_median_filter;
  pressure_geomagnetism_median_filter(app);
  s.apply_median_filter = keep;
}

namespace {
// The whole median entry: the filter, then the magnetometer renormalised and the rebuild sweep.
void median_filter_with_followers(App& app) {
  pressure_geomagnetism_median_filter(app);
  call(app.analysis.hooks.renormalise_magnetometer);
  // Tells other subsystems that the magnetometer channels have changed.
  app.analysis.mag_smoothing_changed = true;
  call(app.analysis.hooks.rebuild_tracking_instances);
  app.mainloop.request_redraw();
}
}  // namespace

void smooth_analogue_channel(App& app) {
  app.trace("smooth_analogue_channel");
  if (!ready(app)) return;
  DataStore& st = app.store;
  // Uses the cached window, so both the button and the slider row must update the cache before
  // calling.
  analogue_smoothing(std::as_const(st).channel(CH_ANALOGUE), app.derived.analogue_smoothing_slider_val,
                     st.channel(CH_ANALOGUE_SMOOTH));
}

void analogue_smoothing_button_actual(App& app) {
  app.trace("analogue_smoothing_button_actual");
  DerivedState& s = app.derived;
  // Unreadable text gives 10, which is then clamped into the allowed window range like any typed
  // value.
  const int w = std::clamp(platform::parse_int_or(s.analogue_smoothing_tb.text(), 10), kAnalogueWindowMin, kAnalogueWindowMax);
  s.analogue_smoothing_tb.set_text(std::to_string(w));
  s.analogue_smoothing_slider_val = w;
  s.analogue_smoothing_slider.set_value(w);
  smooth_analogue_channel(app);
  call(app.analysis.hooks.rebuild_tracking_instances);
  app.mainloop.reset_graphics = true;
  app.mainloop.request_redraw();
}

void create_smooth_mag_speed_channel(App& app) {
  app.trace("create_smooth_mag_speed_channel");
  DerivedState& s = app.derived;
  int w = platform::parse_int_or(s.mag_speed_smooth_tb.text(), 10);
  // Windows outside 1 to 50, or unreadable text, become 10, and the box is reset to match.
  if (w < 1 || w > 50) {
    w = 10;
    s.mag_speed_smooth_tb.set_text("10");
  }
  if (!ready(app)) return;
  DataStore& st = app.store;
  const DataStore& cst = st;
  // The sum is rebuilt from the axis channels on every run, so repeated runs do not smooth an
  // already smoothed sum.
  vector_length_with_offsets(cst.channel(CH_SPEED_MAG_X), cst.channel(CH_SPEED_MAG_Y), cst.channel(CH_SPEED_MAG_Z),
                             {s.magspdxoff, s.magspdyoff, s.magspdzoff}, st.channel(CH_SPEED_MAG_SUM));
  closed_window_mean(cst.channel(CH_SPEED_MAG_SUM), w, st.channel(CH_SPEED_MAG_SUM_SMOOTH));
  // Axis channels and their averages are addressed as first channel + k, so each trio must be
  // numbered consecutively.
  for (int k = 0; k < 3; ++k) closed_window_mean(cst.channel(CH_SPEED_MAG_X + k), w, st.channel(CH_SPEED_MAG_AVG_X + k));
  const auto sm = cst.channel(CH_SPEED_MAG_SUM_SMOOTH);
  auto sum = st.channel(CH_SPEED_MAG_SUM);
  // The smoothed length overwrites the raw sum, so after this both channels hold the same values.
  std::copy(sm.begin(), sm.end(), sum.begin());
}

void variance_channel_set_button_Click(App& app) {
  app.trace("variance_channel_set_button_Click");
  DerivedState& s = app.derived;
  const auto typed = platform::parse_int64(s.variance_width_tb.text());
  // Defaults to 20, then is clamped between 2 and the event count; with no split loaded the upper
  // bound is 2.
  const std::int64_t w = std::clamp<std::int64_t>(typed.value_or(20), 2, std::max<std::int64_t>(2, events(app)));
  s.variance_width_tb.set_text(std::to_string(w));
  if (!ready(app)) return;
  DataStore& st = app.store;
  // Cleared first, so an index that maps to no source leaves an all-zero channel.
  st.clear_channel(CH_VARIANCE);
  int k = s.variance_combo.selected_index();
  const auto& rows = variance_sources();
  // The three Euler orientation items have no row of their own: they read the orientation
  // channels 166-168.
  int code = 0;
  double div = 4096;
  // For example, index 53 reads channel 167 with the default divisor 4096.
  if (k >= 52 && k <= 54) {
    code = 166 + (k - 52);
  } else if (k >= 0 && k < static_cast<int>(rows.size())) {
    code = rows[static_cast<std::size_t>(k)].code;
    div = rows[static_cast<std::size_t>(k)].divisor;
  } else {
    return;
  }
  // Vector sources are first assembled into a buffer of doubles the size of the split; other codes
  // are read straight from their integer channel.
  if (code >= kVectorCodeFirst && code <= kVectorCodeLast) {
    std::vector<double> v(static_cast<std::size_t>(st.target_events));
    source_values(app, code, div, v, 0, true);
    running_variance(v, w, st.channel(CH_VARIANCE));
  } else {
    running_variance_int(std::as_const(st).channel(code), div, w, st.channel(CH_VARIANCE));
  }
  app.mainloop.request_redraw();
}

void calculate_pam_actual(App& app) {
  app.trace("calculate_pam_actual");
  DerivedState& s = app.derived;
  PpamSettings p;
  p.minimum = parse_double_box(s.pam_minimum_pitch_tb, 0);
  p.below = parse_double_box(s.pam_minimum_pitch_vedba_val_tb, 0);
  p.a = parse_double_box(s.pam_ax3_tb, 0);
  p.b = parse_double_box(s.pam_bx2_tb, 0);
  p.c = parse_double_box(s.pam_cx_tb, 0);
  p.d = parse_double_box(s.pam_d_tb, 0);
  p.invert = s.ppam_invert_cb_val;
  if (!ready(app)) return;
  DataStore& st = app.store;
  const int k = std::max(0, s.ppam_combo.selected_index());
  const auto& rows = ppam_sources();
  // Indices past the table select differential rows. With R table rows, index R + 2 gives
  // kDifferentialRowCode + 2 with divisor 1, and the number of differential channels in use is
  // passed along.
  int code = kDifferentialRowCode + (k - static_cast<int>(rows.size()));
  double divisor = 1;
  int rows_ready = app.differentials.differential_channels_used_val;
  if (k < static_cast<int>(rows.size())) {
    code = rows[static_cast<std::size_t>(k)].code;
    divisor = rows[static_cast<std::size_t>(k)].divisor;
    // Table rows take their code and divisor from the row and pass 0 as the ready-row count.
    rows_ready = 0;
  }
  // Block by block in parts on several threads: each block's source values in a buffer of the
  // block's size (a run takes no channel-sized memory), then its PPAM.
  const auto vedba = std::as_const(st).channel(CH_VEDBA_SMOOTH);
  const auto out = st.channel(CH_PPAM);
  platform::parallel_ranges(0, st.target_events, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    constexpr std::int64_t kBlock = 2048;
    double x[kBlock];
    for (std::int64_t first = b; first < e; first += kBlock) {
      // The last block of a part is shorter: a part of 5000 events runs blocks of 2048, 2048 and
      // 904.
      const auto at = static_cast<std::size_t>(first), count = static_cast<std::size_t>(std::min(kBlock, e - first));
      const std::span<double> xs(x, count);
      source_values_from(app, code, divisor, first, xs, rows_ready);
      // Each block writes only its own span of CH_PPAM, `out[first, first + count)`.
      ppam(vedba.subspan(at, count), xs, p, out.subspan(at, count));
    }
  });
  // The smoothed PPAM is refreshed at once, using the window currently in the smoothing box.
  ppam_smoothing_actual(app);
  app.mainloop.request_redraw();
  if (!app.io.quillan) call(app.analysis.hooks.rebuild_tracking_instances_no_rose);
}

bool ppam_reads_ppam(const App& app) {
  const int k = std::max(0, app.derived.ppam_combo.selected_index());
  const auto& rows = ppam_sources();
  // Differential rows never report true.
  if (k >= static_cast<int>(rows.size())) return false;  // a differential row: PPAM does not write it
  const int code = rows[static_cast<std::size_t>(k)].code;
  return code == CH_PPAM || code == CH_PPAM_SMOOTH;
}

void ppam_smoothing_actual(App& app) {
  app.trace("ppam_smoothing_actual");
  DerivedState& s = app.derived;
  // Unreadable text gives 5, then the window is clamped to 2 to 200.
  const int w = std::clamp(platform::parse_int_or(s.ppam_smoothing_tb.text(), 5), 2, 200);
  s.ppam_smoothing_tb.set_text(std::to_string(w));
  s.ppam_smoothing_slider_val = w;
  s.ppam_smoothing_slider.set_value(w);
  if (!ready(app)) return;
  running_mean_integer(std::as_const(app.store).channel(CH_PPAM), w, WindowSums::Sliding,
                       app.store.channel(CH_PPAM_SMOOTH));
}

void generate_seconds_hist_button_Click(App& app) {
  app.trace("generate_seconds_hist_button_Click");
  DerivedState& s = app.derived;
  // Cleared before the readiness check, so with no split the histogram stays all zero.
  s.time_histogram.fill(0);
  if (!ready(app)) return;
  std::int64_t a = 0, b = app.store.target_events;
  // With the check box ticked, only the events between the white lines are counted.
  if (s.generate_seconds_whitelines_cb.checked()) {
    const WhiteLineRange r = white_line_range(app);
    a = r.first;
    b = r.last;
  }
  s.time_histogram = seconds_histogram(std::as_const(app.store).channel(CH_SECOND), a, b);
  // Only bins 0 to 49 are printed to the console.
  for (int i = 0; i < 50; ++i) app.console.write_line(std::to_string(i) + " " + std::to_string(s.time_histogram[static_cast<std::size_t>(i)]));
  const int peak = fullest_bin(s.time_histogram);
  // The axis spans the fullest bin ±5, held to 0 to 99: a peak of 3 gives 0 to 8, and a peak of 97
  // gives 92 to 99.
  s.time_histogram_axis_min = std::max(0, peak - 5);
  s.time_histogram_axis_max = std::min(99, peak + 5);
  std::vector<std::pair<double, double>> points;
  // Points run from bin 1 to 99, so bin 0 is not plotted.
  for (int i = 1; i < 100; ++i) points.emplace_back(i, s.time_histogram[static_cast<std::size_t>(i)]);
  s.generate_seconds_chart.set_text("Events per second");
  s.generate_seconds_chart.set_points(std::move(points));
  s.generate_seconds_chart.set_x_axis(s.time_histogram_axis_min, s.time_histogram_axis_max);
}

void pressure_subtract_set_button_Click(App& app) {
  app.trace("pressure_subtract_set_button_Click");
  DerivedState& s = app.derived;
  const auto v = platform::parse_double(s.pressure_subtract_tb.text());
  // Unreadable text counts as 0, and the box is reset to "0".
  s.pressure_subtract_tb_val = v.value_or(0.0);
  if (!v) s.pressure_subtract_tb.set_text("0");
  // With several files the split is reloaded instead (index at least 1). The post-load
  // `pressure_subtract` step then applies the cached offset to the fresh data.
  if (app.store.number_of_files > 1) {
    app.io.selecting_data_split_value = std::max<std::int64_t>(1, app.mainloop.split_loaded_tb_value);
    app.mainloop.load_new_data = true;
    return;
  }
  if (!ready(app)) return;
  subtract_pressure_offset(app, s.pressure_subtract_tb_val);
  app.mainloop.request_redraw();
}

void subtract_pressure(std::span<std::int32_t> pressure, double bar) {
  // Bar is converted to channel counts at 100000 per bar: 0.5 bar subtracts 50000 from each event.
  const double sub = bar * 100000.0;
  for (auto& p : pressure) p = trunc_to_i32(p - sub);
}

void subtract_pressure_offset(App& app, double bar) {
  subtract_pressure(app.store.channel(CH_PRESSURE), bar);
  // For the special inputs, the smoothed channel and the pressure range keep their values from
  // before the subtraction.
  if (!special_input(app)) {
    smooth_pressure(app);
    calculate_mean_pressure(app);
  }
}

void keller_depth_choice_set_button_Click(App& app) {
  app.trace("keller_depth_choice_set_button_Click");
  DerivedState& s = app.derived;
  // The 100-bar choice wins over the 10-bar choice, and 30 is used when neither is ticked.
  app.analysis.keller_sensor_range = s.keller_depth_choice_100.checked() ? 100
                                     : s.keller_depth_choice_10.checked() ? 10
                                                                          : 30;
  s.keller_depth_choice_panel.set_visible(false);
  // The group goes away: the user is told what it set.
  const std::string text = "Depth sensor range set to " + std::to_string(app.analysis.keller_sensor_range) + " bar";
  app.console.write_line(text);
  app.dialogs.tray_balloon("Depth sensor", text);
}

void gps_mean_velocity_median_window_button_Click(App& app) {
  app.trace("gps_mean_velocity_median_window_button_Click");
  // With filtering on, the full filter runs; otherwise the window is only synchronised.
  if (app.derived.gps_mean_velocity_median_window_cb_val) gps_mean_velocity_median_filter_actual(app);
  else {
    // The window still goes onto the slider and the box.
    DerivedState& s = app.derived;
    const auto typed = platform::parse_int64(s.gps_mean_velocity_median_window_tb.text());
    const int w = median_window(typed ? std::optional<long long>(*typed) : std::nullopt, 7);
    s.gps_mean_velocity_median_window_tb.set_text(std::to_string(w));
    s.gps_mean_velocity_median_window_slider_val = w;
    s.gps_mean_velocity_median_window_slider.set_value(w);
    s.median_filter_window.set_text(std::to_string(w));
  }
  app.mainloop.request_redraw();
}

// --- Wiring.

void connect_derived_handlers(App& app) {
  // Each handler captures the App by pointer, so the App must outlive these connections.
  DerivedState& s = app.derived;
  App* p = &app;
  s.pressure_smoothing_set.clicked.connect([p] { pressure_smoothing_set_actual(*p); });
  s.ground_pressure_set_button.clicked.connect([p] {
    p->trace("ground_pressure_set_button_Click");
    smooth_pressure(*p);
    p->mainloop.request_redraw();
  });
  s.pressure_ground_air_set_button.clicked.connect([p] {
    p->trace("pressure_ground_air_set_button_Click");
    // pressure_smoothing_set_actual returns early on an out-of-range window. The extra call still
    // smooths with the current slider window and the new ground pressure.
    pressure_smoothing_set_actual(*p);
    smooth_pressure(*p);
    p->mainloop.request_redraw();
  });
  s.pressure_subtract_set_button.clicked.connect([p] { pressure_subtract_set_button_Click(*p); });
  s.keller_depth_choice_set_button.clicked.connect([p] { keller_depth_choice_set_button_Click(*p); });
  s.pressure_is_depth_not_barometric_cb.changed.connect([p] {
    DerivedState& d = p->derived;
    if (d.pressure_is_depth_not_barometric_cb.checked()) {
      // smooth_pressure reads `keller` to decide whether altitude is computed.
      d.keller = 1;
      p->analysis.pressure_string = "Pressure bar";
    } else {
      d.keller = 0;
      // Unticking depth also clears the metres option, since metres applies only to a depth
      // reading.
      d.depth_is_metres_not_pressure_cb.set_checked(false);
      d.depth_is_metres_not_pressure = 0;
      p->analysis.pressure_string = "Pressure mbar";
    }
    // Depth gives no altitude, air pressure does: the altitude channels follow the choice.
    smooth_pressure(*p);
    p->mainloop.request_redraw();
  });
  s.depth_is_metres_not_pressure_cb.changed.connect([p] {
    DerivedState& d = p->derived;
    const bool both = d.pressure_is_depth_not_barometric_cb.checked() && d.depth_is_metres_not_pressure_cb.checked();
    // Depth counts as metres only while both boxes are ticked.
    d.depth_is_metres_not_pressure = both ? 1 : 0;
    p->analysis.pressure_string = both ? "Depth m" : "Pressure bar";
  });
  // Only raises the flag; the main loop's apply_median_filter row runs the filter.
  s.button9.clicked.connect([p] { p->derived.apply_median_filter = true; });
  s.gps_mean_velocity_median_window_button.clicked.connect([p] { gps_mean_velocity_median_window_button_Click(*p); });
  s.analogue_smoothing_button.clicked.connect([p] { analogue_smoothing_button_actual(*p); });
  s.mag_speed_smooth_set.clicked.connect([p] {
    p->trace("mag_speed_smooth_set_Click");
    create_smooth_mag_speed_channel(*p);
    p->mainloop.request_redraw();
  });
  s.variance_channel_set_button.clicked.connect([p] { variance_channel_set_button_Click(*p); });
  s.calculate_pam_button.clicked.connect([p] { calculate_pam_actual(*p); });
  s.ppam_smoothing_button.clicked.connect([p] {
    ppam_smoothing_actual(*p);
    p->mainloop.request_redraw();
  });
  s.pam_amplitude_scale_tb.changed.connect([p] {
    const auto v = platform::parse_int(p->derived.pam_amplitude_scale_tb.text());
    // Unreadable text gives a scale of 1.
    p->analysis.pam_amplitude_scale_tb_val = v.value_or(1);
    p->mainloop.request_redraw();
  });
  s.generate_seconds_show_button.clicked.connect([p] { p->derived.generate_seconds_groupbox.set_visible(true); });
  s.generate_seconds_close_button.clicked.connect([p] { p->derived.generate_seconds_groupbox.set_visible(false); });
  s.generate_seconds_hist_button.clicked.connect([p] { generate_seconds_hist_button_Click(*p); });

  // Lets other subsystems rerun PPAM with the current settings.
  app.analysis.hooks.calculate_ppam = [p] { calculate_pam_actual(*p); };

  // The main loop's reactions.
  ControlCacheTable& table = app.mainloop.control_caches;
  // Each row pairs a control with its cache and runs its reaction when they differ.
  table.add_value(s.pressure_smoothing_slider, s.pressure_smoothing_slider_val, [p] {
    p->derived.pressure_smoothing_tb.set_text(std::to_string(p->derived.pressure_smoothing_slider_val));
    smooth_pressure(*p);
    p->mainloop.request_redraw();
  });
  // Only requests the filter. It runs later in the same pass from the flag row added below, once
  // the box holds the new window.
  table.add_value(s.geomag_median_filter_slider, s.geomag_median_filter_slider_val, [p] {
    p->derived.median_filter_window.set_text(std::to_string(p->derived.geomag_median_filter_slider_val));
    p->derived.apply_median_filter = true;
  });
  // Both the slider and the check box run the full filter, which reads the current window and box
  // state.
  table.add_value(s.gps_mean_velocity_median_window_slider, s.gps_mean_velocity_median_window_slider_val,
                  [p] { gps_mean_velocity_median_filter_actual(*p); p->mainloop.request_redraw(); });
  table.add_checked(s.gps_mean_velocity_median_window_cb, s.gps_mean_velocity_median_window_cb_val,
                    [p] { gps_mean_velocity_median_filter_actual(*p); p->mainloop.request_redraw(); });
  table.add_value(s.analogue_smoothing_slider, s.analogue_smoothing_slider_val, [p] {
    p->derived.analogue_smoothing_tb.set_text(std::to_string(p->derived.analogue_smoothing_slider_val));
    smooth_analogue_channel(*p);
    call(p->analysis.hooks.rebuild_tracking_instances);
    p->mainloop.request_redraw();
  });
  table.add_value(s.mag_speed_smooth_slider, s.mag_speed_smooth_slider_val, [p] {
    p->derived.mag_speed_smooth_tb.set_text(std::to_string(p->derived.mag_speed_smooth_slider_val));
    create_smooth_mag_speed_channel(*p);
    p->mainloop.request_redraw();
  });
  table.add_value(s.ppam_smoothing_slider, s.ppam_smoothing_slider_val, [p] {
    p->derived.ppam_smoothing_tb.set_text(std::to_string(p->derived.ppam_smoothing_slider_val));
    ppam_smoothing_actual(*p);
    p->mainloop.request_redraw();
  });
  // Recomputes PPAM when the invert box changes; calculate_pam_actual reads the cached invert
  // state.
  table.add_checked(s.ppam_invert_cb, s.ppam_invert_cb_val, [p] { calculate_pam_actual(*p); });
  // The median filter asked for by its slider or "Set" runs after the rows that may ask for it.
  // The flag row compares with a cache that is always false, so it runs whenever the flag is set.
  auto never = std::make_shared<bool>(false);
  table.add("apply_median_filter", [p] { return p->derived.apply_median_filter; }, *never, [p, never] {
    *never = false;
    // The filter clears apply_median_filter, so each request runs once.
    median_filter_with_followers(*p);
  });
  // The check box of "Set" is unticked on every pass.
  auto set_cb_seen = std::make_shared<bool>(false);
  // The bool lives in a shared_ptr held by the reaction, like the flag row's cache above.
  table.add("pressure_smooth_set_cb", [p] { return p->derived.pressure_smooth_set_cb.checked(); }, *set_cb_seen,
            [p, set_cb_seen] {
              p->derived.pressure_smooth_set_cb.set_checked(false);
              *set_cb_seen = false;
            });

  // The post-load pipeline.
  std::vector<LoopStep>& post_load = app.mainloop.post_load_pipeline;
  // Uses the same conversion as subtract_pressure on freshly loaded data. A zero offset or a
  // missing split skips the step.
  plug_step(post_load, "pressure_subtract", [](App& x) {
    const double sub = x.derived.pressure_subtract_tb_val * 100000.0;
    if (sub == 0 || !x.store.split_ready()) return;
    for (auto& v : x.store.channel(CH_PRESSURE)) v = trunc_to_i32(v - sub);
  });
  plug_step(post_load, "calculate_mean_pressure", [](App& x) { calculate_mean_pressure(x); });
  // The second function gates the step; it returns false for undersampled raw data.
  plug_step(post_load, "pressure_geomagnetism_median_filter", [](App& x) { median_filter_with_followers(x); },
            [](const App& x) { return !x.analysis.undersampled_raw; });
  // Gated the same way, so undersampled raw data keeps its pressure channels unsmoothed after a
  // load.
  plug_step(post_load, "smooth_pressure", [](App& x) { smooth_pressure(x); },
            [](const App& x) { return !x.analysis.undersampled_raw; });
  plug_step(post_load, "create_smooth_mag_speed_channel", [](App& x) { create_smooth_mag_speed_channel(x); });
  plug_step(post_load, "calculate_pam_actual", [](App& x) { calculate_pam_actual(x); });
}

}  // namespace trevant
