/*
 * Connects the GPS sync kernels to the application: handlers read text boxes and state, call the
 * kernels, and write the results to channels, labels and boxes. A split sync writes the split's
 * GPS channels; determine_gps_orv_in_memory then reads the fix range from them, and the mean
 * velocity is recomputed from CH_GPS_FIX_NUMBER. The full sync fills app.gps.sync.full, while
 * filtering and resampling replace the fix table and rebuild the 3-D track vertices, and the
 * elevation handlers load a grid that the vertices and mesh use. connect_gps_sync_handlers wires
 * these handlers to buttons, control caches, the view followers, the post-load pipeline and the
 * GPS load hook.
 */
#include "gps/gps_sync_ops.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/hooks.h"
#include "calibration/calibration_state.h"
#include "gps/gps_ops.h"
#include "gps/gps_scene_state.h"
#include "gps/gps_state.h"
#include "gps/gps_sync.h"
#include "gps/gps_sync_state.h"
#include "gps/gps_track.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/files.h"
#include "platform/start_folder.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

constexpr platform::Colour kColourWhite{255, 255, 255};

// Handlers that read or write channels return early unless the store reports a split ready.
bool split_loaded(const App& app) { return app.store.split_ready(); }

std::string number_text(double v) { return general_number(v); }

// Day, month, year and time of day are taken through the const store so they bind to read-only
// spans. The ten GPS channels bind as writable spans, in the field order of GpsSyncChannels.
GpsSyncChannels sync_channels(App& app) {
  DataStore& st = app.store;
  const DataStore& cst = st;
  return {cst.channel(CH_DAY), cst.channel(CH_MONTH), cst.channel(CH_YEAR), cst.channel(CH_TIME_OF_DAY),
          st.channel(CH_GPS_FIX_PRESENT), st.channel(CH_GPS_FIX_NUMBER), st.channel(CH_GPS_DISTANCE),
          st.channel(CH_GPS_TIME_DIFF), st.channel(CH_GPS_VELOCITY), st.channel(CH_GPS_LONGITUDE),
          st.channel(CH_GPS_LATITUDE), st.channel(CH_GPS_ALTITUDE), st.channel(CH_GPS_MARK),
          st.channel(CH_GPS_GROUND_SPEED)};
}

// Loaded and window ranges take the same fixes, and the point-to-point current box starts at the
// first one.
void show_range(App& app, const GpsFixRange& r) {
  GpsSyncState& s = app.gps.sync;
  s.gps_ptp_loaded_start.set_text(std::to_string(r.start));
  s.gps_ptp_loaded_stop.set_text(std::to_string(r.stop));
  s.gps_window_range_start.set_text(std::to_string(r.start));
  s.gps_window_range_stop.set_text(std::to_string(r.stop));
  s.gps_ptp_current.set_text(std::to_string(r.start));
}

void set_sync_label(App& app, const char* text, platform::Colour c) {
  app.gps.sync.gps_sync_label.set_text(text);
  app.gps.sync.gps_sync_label.set_back_colour(c);
  app.gps.sync.gps_sync_label.set_visible(true);
}

// The four limit boxes; nothing when one does not parse (named in *bad).
std::optional<GpsLimits> limit_boxes(App& app, std::string* bad) {
  // Each box is paired with the field it fills, in the order the message will name a refusal.
  GpsTerrainState& t = app.gps.terrain;
  GpsLimits lim;
  const std::pair<platform::TextBox*, double*> boxes[] = {{&t.gps_long_min_lim_val_tb, &lim.long_min},
                                                         {&t.gps_lat_min_lim_val_tb, &lim.lat_min},
                                                         {&t.gps_long_max_lim_val_tb, &lim.long_max},
                                                         {&t.gps_lat_max_lim_val_tb, &lim.lat_max}};
  for (const auto& [box, field] : boxes) {
    const auto v = platform::parse_double(box->text());
    // Infinite and NaN text is refused as well as text that does not parse. The first bad box
    // stops the read.
    if (!v || !std::isfinite(*v)) {
      // The message names the box and quotes its text.
      if (bad) *bad = box->name() + " = \"" + box->text() + "\"";
      return std::nullopt;
    }
    *field = *v;
  }
  return lim;
}

// The per-fix arrays of the plate, recreated at the table's size.
void recreate_plate_arrays(App& app) {
  GpsTerrainState& tr = app.gps.terrain;
  // A negative count is treated as 0. The thinned and rotated lists hold six values per fix, like
  // gps_long_lat_height.
  const std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(app.gps.table.GPS_coords, 0));
  tr.gps_selected.assign(n, 0);
  tr.gps_thinned_list.assign(6 * n, 0.0);
  tr.gps_long_lat_height_rotated.assign(6 * n, 0.0);
  tr.gps_inequalities_selected.assign(n, 0);
}

std::filesystem::path outputs_folder(const App& app) { return output_folder(app); }

// With the operation trace capture on, a line with the process clock in seconds.
void trace_clock(App& app, const std::string& what) {
  // std::clock measures processor time, divided here into seconds.
  if (app.op_trace.debug_capture_fn.checked())
    app.trace(what + general_number(static_cast<double>(std::clock()) / CLOCKS_PER_SEC));
}

}  // namespace

// Filter step 4 on the page: the ranges and the count, then the vertices.
void show_rebuilt_table(App& app) {
  GpsSyncState& s = app.gps.sync;
  const std::int64_t n = app.gps.table.GPS_coords;
  s.gps_3dwindow_range_start.set_text("0");
  // Ranges cover fix indexes 0 to n - 1, so with no fixes the stop box reads -1.
  s.gps_3dwindow_range_stop.set_text(std::to_string(n - 1));
  s.gps_window_range_start.set_text("0");
  s.gps_window_range_stop.set_text(std::to_string(n - 1));
  app.io.number_GPS.set_text(std::to_string(n));
  // Plate arrays are resized before the vertices are built, so both match the new table.
  recreate_plate_arrays(app);
  create_gps_3d_array_data(app);
}

// ---- split sync ----

void sync_gps_data(App& app) {
  app.trace("sync_gps_data");
  GpsSyncState& s = app.gps.sync;
  const DataStore& st = app.store;
  const std::int64_t n = app.mainloop.split_loaded_tb_value;
  const std::int64_t E = st.initial_events_per_file;
  // Absolute event bounds of the loaded split, from its number and the events per file.
  const std::int64_t first = split_start_event(n, E), end = split_end_event(n, E);
  const std::string range = std::to_string(n) + " " + std::to_string(first) + " " + std::to_string(end);
  app.console.write_line("Checking if can search split " + range);
  // The check is logged before this return, so a refused split still shows in the console.
  if (!split_loaded(app)) return;
  const std::int64_t L = app.calibration.tdo_left_white_line_value;
  // L is an absolute event: with L at or past the split end, nothing is synced.
  if (L >= end) return;
  // Events before L are left alone. With first 100000 and L 100250, from is 250, and an L at or
  // before the split start gives 0.
  const std::int64_t from = L > first ? L - first : 0;
  // to is the split length, held to the events actually loaded.
  const std::int64_t to = std::min<std::int64_t>(end - first, st.target_events);
  app.console.write_line("Can search split " + range);
  // This flag lets later split loads rerun the sync through the post-load step registered in
  // connect_gps_sync_handlers.
  s.gps_resync_done = true;
  set_sync_label(app, kSyncingGps, kColourRed);
  const auto started = std::chrono::steady_clock::now();
  trace_clock(app, " GPS sync start: ");
  // Fix reports update the fix box, and every report updates the event box. On event reports (fix
  // -1) the queued UI events are processed when a handler is set.
  const GpsSyncResult r = sync_gps_channels(app.gps.table, sync_channels(app), from, to, [&app](std::int64_t fix, std::int64_t event) {
    if (fix >= 0) app.gps.sync.gps_sync_gps_val.set_text(std::to_string(fix));
    app.gps.sync.gps_sync_orv_val.set_text(std::to_string(event));
    if (fix < 0 && app.io.branches.process_events) app.io.branches.process_events();
  });
  trace_clock(app, " GPS sync stop: ");
  // The counts are kept in state for the other pages to show.
  s.gps_coord_counter = r.gps_coord_counter;
  s.gps_timer_value_previous = r.gps_timer_value_previous;
  app.console.write_line("GPS sync: " + std::to_string(r.gps_coord_counter) + " fixes in " +
                         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - started)
                                            .count()) +
                         " ms");
  // Every sync (the button, the plate's "Resync", a split load) says its own count on the status
  // line, so the line never shows an earlier sync's figure.
  app.dialogs.status(std::string(kSyncComplete) + ": " + std::to_string(r.gps_coord_counter) +
                     " GPS fixes placed on the split's events");
  // The range is read from the channels just written. VeDBA is recomputed after the sync.
  determine_gps_orv_in_memory(app);
  recalc_vedba(app);
  s.gps_resync_done = true;
  // The full-sync button is shown once a split sync has run.
  s.gps_perform_full_sync.set_visible(true);
}

void sync_gps_button_actual(App& app) {
  app.trace("sync_gps_button_actual");
  GpsSyncState& s = app.gps.sync;
  s.gps_link_extremes_cb.set_enabled(true);
  s.resync_gps = true;
  s.gps_sync_label.set_visible(true);
  sync_gps_data(app);
  // The mean velocity reads CH_GPS_FIX_NUMBER, so it must follow the sync.
  calculate_gps_mean_vel(app);
  set_sync_label(app, kSyncComplete, kColourLime);
  app.mainloop.values_slider_movement_only = true;
  app.mainloop.request_redraw();
  // The control cache registered in connect_gps_sync_handlers ties this box to link_gps_data.
  s.gps_link_extremes_cb.set_checked(true);
}

void determine_gps_orv_in_memory(App& app) {
  app.trace("determine_gps_orv_in_memory");
  GpsSyncState& s = app.gps.sync;
  // Without a split, the range is 0 to 0.
  s.loaded = split_loaded(app) ? fixes_in_split(std::as_const(app.store).channel(CH_GPS_FIX_NUMBER)) : GpsFixRange{};
  show_range(app, s.loaded);
  // The slider spans the loaded fix numbers and starts at the first; the cached value is read back
  // from the slider so the two agree.
  app.gps.gps_ptp_slider.set_range(s.loaded.start, s.loaded.stop);
  app.gps.gps_ptp_slider.set_value(s.loaded.start);
  s.gps_ptp_slider_val = app.gps.gps_ptp_slider.value();
}

void sync_total_gps(App& app) {
  app.trace("sync_total_gps");
  GpsSyncState& s = app.gps.sync;
  platform::Button& b = s.gps_perform_full_sync;
  // The button label doubles as the progress display while the kernel runs.
  b.set_text("Please Wait");
  b.set_back_colour(kColourRed);
  app.console.write_line("Begin full GPS sync");
  app.console.write_line("GPS full sync progress --> 0 %");
  const auto started = std::chrono::steady_clock::now();
  std::string failed;
  // The store's day counter info serves as the time table of the whole file.
  const bool ok = trevant::sync_total_gps(app.gps.table, app.store.day_counter_info, s.full, &failed, [&](int percent) {
    // 0 and 100 are written around the call, so the callback skips them.
    if (percent <= 0 || percent >= 100) return;
    app.console.write_line("GPS full sync progress --> " + std::to_string(percent) + " %");
    b.set_text("Please Wait " + std::to_string(percent) + " %");
  });
  // On failure the kernel has already reset s.full, and failed names the array.
  if (!ok) {
    // The program goes on without the full sync.
    app.dialogs.message("Memory allocation error:  " + failed);
    s.gps_full_sync_done = false;
    b.set_text("Perform full GPS sync for histogram");
    b.set_back_colour(kColourWhite);
    return;
  }
  // The full sync's count replaces the split sync's count in state.
  s.gps_coord_counter = s.full.gps_coord_counter;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  app.console.write_line("GPS full sync progress --> 100 %");
  app.console.write_line("Full GPS sync: " + std::to_string(us / 1000) + " ms");
  app.console.write_line("End full GPS sync");
  s.gps_full_sync_done = true;
  b.set_text(kFullSyncComplete);
  b.set_back_colour(kColourWhite);
  app.mainloop.request_redraw();
}

// ---- point to point ----

int gps_ptp_display_data(App& app) {
  app.trace("gps_ptp_display_data");
  GpsSyncState& s = app.gps.sync;
  app.mainloop.reset_graphics = true;
  s.gps_ptp_values_sliders = true;
  // The current fix comes from the box, falling back to the first loaded fix. The window defaults
  // to 1000 events.
  const std::int64_t n = platform::parse_int64(s.gps_ptp_current.text()).value_or(s.loaded.start);
  const int w = platform::parse_int(s.gps_ptp_window.text()).value_or(1000);
  // Returns the window width even when nothing is shown.
  if (n <= 0 || n > app.gps.table.GPS_coords || !split_loaded(app)) return w;
  const auto mark = std::as_const(app.store).channel(CH_GPS_MARK);
  // Counts marked events from start - 1, so the first mark reaches start. With start 40 and n 42,
  // the third marked event is chosen.
  std::int64_t count = s.loaded.start - 1, j = -1;
  for (std::size_t e = 0; e < mark.size(); ++e) {
    if (mark[e] > 0) ++count;
    if (count == n) {
      j = static_cast<std::int64_t>(e);
      break;
    }
  }
  if (j < 0) return w;
  const std::int64_t last = app.store.target_events - 1;
  // The window is centred on j with w/2 events each side, held to 0 and last. j 300 with w 1000
  // gives left 0 and right 800.
  const std::int64_t left = std::max<std::int64_t>(0, j - w / 2);
  const std::int64_t right = std::min<std::int64_t>(last, j + w / 2);
  TraceDisplayState& d = app.display;
  for (platform::TrackBar* bar : {&d.Left_extreme, &d.Right_extreme, &d.Centre_bar})
    bar->set_range(0, static_cast<int>(std::min<std::int64_t>(last, 2147483647)));
  d.Left_extreme.set_value(static_cast<int>(left));
  d.Right_extreme.set_value(static_cast<int>(right));
  // The centre bar goes halfway plus one, not past last.
  d.Centre_bar.set_value(static_cast<int>(std::min<std::int64_t>(left + (right - left) / 2 + 1, last)));
  const FixTable& t = app.gps.table;
  // Coordinates come from the table by index n - 1, since fix numbers are index + 1.
  s.gps_ptp_longitude.set_text(number_text(t.longitude(n - 1)));
  s.gps_ptp_latitude.set_text(number_text(t.latitude(n - 1)));
  s.gps_ptp_altitude.set_text(number_text(t.height(n - 1)));
  app.mainloop.request_redraw();
  return w;
}

void gps_ptp_inc_Click(App& app) {
  app.trace("gps_ptp_inc_Click");
  GpsSyncState& s = app.gps.sync;
  std::int64_t n = platform::parse_int64(s.gps_ptp_current.text()).value_or(1);
  // Steps up only while below the loaded stop, and never past the table's fix count.
  if (n < s.loaded.stop) ++n;
  n = std::min<std::int64_t>(n, app.gps.table.GPS_coords);
  s.gps_ptp_current.set_text(std::to_string(n));
  gps_ptp_display_data(app);
}

void gps_ptp_dec_Click(App& app) {
  app.trace("gps_ptp_dec_Click");
  GpsSyncState& s = app.gps.sync;
  std::int64_t n = platform::parse_int64(s.gps_ptp_current.text()).value_or(1);
  // Steps down only while above the loaded start, and not below 1.
  if (n > s.loaded.start) --n;
  n = std::max<std::int64_t>(n, 1);
  s.gps_ptp_current.set_text(std::to_string(n));
  gps_ptp_display_data(app);
}

void gps_ptp_window_set_Click(App& app) {
  app.trace("gps_ptp_window_set_Click");
  GpsSyncState& s = app.gps.sync;
  // An unparsable window falls back to 1000.
  const int w = platform::parse_int(s.gps_ptp_window.text()).value_or(1000);
  s.gps_ptp_slider_window.set_value(w);
  s.gps_ptp_slider_window_val = s.gps_ptp_slider_window.value();
  gps_ptp_display_data(app);
}

// ---- link to the view ----

void link_gps_data(App& app) {
  // Does nothing unless linking is on and a split is loaded.
  if (!app.display.gps_link_extremes || !split_loaded(app)) return;
  app.trace("link_gps_data");
  // Right is exclusive: events [Left_extreme, Right_extreme) are searched.
  const GpsFixRange r = linked_fix_range(std::as_const(app.store).channel(CH_GPS_FIX_NUMBER),
                                         std::as_const(app.store).channel(CH_GPS_FIX_PRESENT),
                                         app.mainloop.Left_extreme_value, app.mainloop.Right_extreme_value);
  FixTable& t = app.gps.table;
  // The table's first and last coords follow the view, and the window boxes show them.
  t.gps_first_coord = r.start;
  t.gps_last_coord = r.stop;
  GpsSyncState& s = app.gps.sync;
  s.gps_3dwindow_range_start.set_text(std::to_string(r.start));
  s.gps_3dwindow_range_stop.set_text(std::to_string(r.stop));
  s.gps_window_range_start.set_text(std::to_string(r.start));
  s.gps_window_range_stop.set_text(std::to_string(r.stop));
}

// ---- "Set start point" ----

namespace {

std::int64_t white_line_event(const App& app) {
  // The white line's event is the left extreme plus the values slider offset.
  return static_cast<std::int64_t>(app.mainloop.Left_extreme_value) + app.overlay.values_slider_value;
}

// The time is shown as "H : M : S" from the event's channels.
std::string event_time(const App& app, std::int64_t e) {
  return std::to_string(app.store.at(CH_HOUR, e)) + " : " + std::to_string(app.store.at(CH_MINUTE, e)) + " : " +
         std::to_string(app.store.at(CH_SECOND, e));
}

}  // namespace

void DR_GPS_start_set_button_Click(App& app) {
  app.trace("DR_GPS_start_set_button_Click");
  const std::int64_t e = white_line_event(app);
  // An event outside the loaded split is ignored.
  if (!split_loaded(app) || e < 0 || e >= app.store.target_events) return;
  GpsSyncState& s = app.gps.sync;
  const DataStore& st = app.store;
  s.DR_GPS_coord_start_tb.set_text(std::to_string(st.at(CH_GPS_FIX_NUMBER, e)));
  // The channels hold scaled integers, divided back as the split sync wrote them: longitude and
  // latitude by 10^7, altitude by 4096.
  s.DR_GPS_long_start_tb.set_text(number_text(st.at(CH_GPS_LONGITUDE, e) / 10000000.0));
  s.DR_GPS_lat_start_tb.set_text(number_text(st.at(CH_GPS_LATITUDE, e) / 10000000.0));
  s.DR_GPS_alt_start_tb.set_text(number_text(st.at(CH_GPS_ALTITUDE, e) / 4096.0));
  s.DR_GPS_event_start_tb.set_text(std::to_string(e));
  s.DR_GPS_time_start_tb.set_text(event_time(app, e));
}

void DR_GPS_stop_set_button_Click(App& app) {
  app.trace("DR_GPS_stop_set_button_Click");
  const std::int64_t e = white_line_event(app);
  if (!split_loaded(app) || e < 0 || e >= app.store.target_events) return;
  app.gps.sync.DR_GPS_event_stop_tb.set_text(std::to_string(e));
  app.gps.sync.DR_GPS_time_stop_tb.set_text(event_time(app, e));
}

// ---- mean velocity ----

void calculate_gps_mean_vel(App& app) {
  app.trace("calculate_gps_mean_vel");
  if (!split_loaded(app)) return;
  // The step comes from the cached slider value. The smoothing follows because CH_GPS_MEAN_VEL is
  // built from the raw channel.
  trevant::calculate_gps_mean_vel(app.gps.table, std::as_const(app.store).channel(CH_GPS_FIX_NUMBER),
                                  app.gps.sync.gps_vel_stepping_slider_val, app.store.channel(CH_GPS_MEAN_VEL_RAW));
  smooth_gps_vel(app);
}

void smooth_gps_vel(App& app) {
  app.trace("smooth_gps_vel");
  if (!split_loaded(app)) return;
  trevant::smooth_gps_vel(std::as_const(app.store).channel(CH_GPS_MEAN_VEL_RAW),
                          app.gps.sync.gps_mean_velocity_window_slider_val, app.store.channel(CH_GPS_MEAN_VEL));
  // The after_smooth_gps_vel hook runs when set, unless io.quillan is on.
  if (!app.io.quillan && app.gps.sync.after_smooth_gps_vel) app.gps.sync.after_smooth_gps_vel();
  app.mainloop.request_redraw();
}

void gps_vel_stepping_set_button_Click(App& app) {
  app.trace("gps_vel_stepping_set_button_Click");
  GpsSyncState& s = app.gps.sync;
  int q = platform::parse_int(s.gps_vel_stepping_tb.text()).value_or(1);
  // A value outside 1 to 50 falls back to 1 rather than clamping, so 60 gives 1.
  if (q < 1 || q > 50) q = 1;
  s.gps_vel_stepping_tb.set_text(std::to_string(q));
  s.gps_vel_stepping_slider.set_value(q);
  // The cached value is set directly, alongside the box and slider.
  s.gps_vel_stepping_slider_val = q;
  calculate_gps_mean_vel(app);
}

void gps_mean_velocity_window_button_Click(App& app) {
  app.trace("gps_mean_velocity_window_button_Click");
  GpsSyncState& s = app.gps.sync;
  // Clamped to 3 to 10000, and unparsable text gives 3.
  const int w = std::clamp(platform::parse_int(s.gps_mean_velocity_window_tb.text()).value_or(3), 3, 10000);
  s.gps_mean_velocity_window_tb.set_text(std::to_string(w));
  s.gps_mean_velocity_window_slider.set_value(w);
  s.gps_mean_velocity_window_slider_val = w;
  smooth_gps_vel(app);
}

// ---- filter and resampler ----

// The filter and the resampler work on the loaded fix table; with none, say so rather than
// leave the button without an answer.
namespace {
bool gps_fixes_loaded_or_say_so(App& app, const char* caption) {
  // A table with no fixes gets a message instead of a silent return.
  if (app.gps.table.GPS_coords > 0) return true;
  app.dialogs.message(kNoGpsFixesLoaded, caption);
  return false;
}
}  // namespace

void gps_filter_limits_button_actual_function(App& app) {
  app.trace("gps_filter_limits_button_actual_function");
  if (!gps_fixes_loaded_or_say_so(app, "GPS filter")) return;
  std::string bad;
  // The limits come from the four plate boxes, and a refusal names the bad box.
  const auto lim = limit_boxes(app, &bad);
  if (!lim) {
    app.dialogs.message(kFilterBoxesRefused + bad, "GPS filter", platform::MessageIcon::Error);
    return;
  }
  FixTable kept = filter_gps_table(app.gps.table, *lim);
  // An empty result asks first; declining keeps the old table.
  if (kept.GPS_coords == 0 && app.gps.table.GPS_coords > 0 && !app.dialogs.yes_no(kKeepNoFixesQuestion, "GPS filter"))
    return;
  // The table is replaced before the rebuild, so the boxes and vertices describe the filtered
  // fixes.
  app.gps.table = std::move(kept);
  show_rebuilt_table(app);
}

void gps_resample_button_Click(App& app) {
  app.trace("gps_resample_button_Click");
  if (!gps_fixes_loaded_or_say_so(app, "GPS resampling")) return;
  std::int64_t needed = 0;
  // Progress shows the current pair index in the resample box.
  auto u = resample_gps_table(app.gps.table, &needed, [&app](std::int64_t pair) {
    app.gps.gps_resample_tb.set_text(std::to_string(pair));
  });
  if (!u) {
    // Two failure cases: too many fixes, or, with fixes present, an allocation that failed. Either
    // way the table is unchanged.
    if (needed > kMaxResampledFixes)
      app.dialogs.message("Resampling would make " + std::to_string(needed) + " fixes, more than the " +
                          std::to_string(kMaxResampledFixes) + " a table may hold; the GPS data are kept.");
    else if (app.gps.table.GPS_coords > 0)
      app.dialogs.message("Memory allocation error:  gps_long_lat_height");
    return;
  }
  app.gps.table = std::move(*u);
  show_rebuilt_table(app);
  // Depth-as-altitude and linking are turned off. Each checkbox, its cached value and the display
  // flag are cleared together so they agree.
  app.gps.scene.opengl_gps_altitude_by_depth_cb.set_checked(false);
  app.gps.terrain.opengl_gps_altitude_by_depth_cb_val = false;
  app.gps.sync.gps_link_extremes_cb.set_checked(false);
  app.gps.sync.gps_link_extremes_cb_val = false;
  app.display.gps_link_extremes = false;
}

// ---- track vertices ----

void create_gps_3d_array_data(App& app) {
  app.trace("create_gps_3d_array_data");
  GpsTerrainState& tr = app.gps.terrain;
  FixTable& t = app.gps.table;
  // The third setting is true for a single file, or when multiple files are enabled.
  const GpsVertexSettings vs{tr.elevation.gps_all_altitude_addition_offset,
                             static_cast<double>(tr.opengl_gps_elevation_scale_down_slider_val),
                             t.multi_gps_files_count <= 1 || app.gps.multi_gps_enable_cb_val};
  // The builder returns the track's bounds, which fill the min/max boxes.
  tr.bounds = trevant::create_gps_3d_array_data(t, vs, tr.gps_3d_array);
  const GpsTrackBounds& b = tr.bounds;
  tr.gps_long_min_val_tb.set_text(number_text(b.longitude_min));
  tr.gps_long_max_val_tb.set_text(number_text(b.longitude_max));
  tr.gps_lat_min_val_tb.set_text(number_text(b.latitude_min));
  tr.gps_lat_max_val_tb.set_text(number_text(b.latitude_max));
  // The limit boxes follow the track only without an elevation grid; with a grid they keep the
  // grid extents set at preload.
  if (!tr.elevation_data_loaded) {
    tr.gps_long_min_lim_val_tb.set_text(number_text(b.longitude_min));
    tr.gps_long_max_lim_val_tb.set_text(number_text(b.longitude_max));
    tr.gps_lat_min_lim_val_tb.set_text(number_text(b.latitude_min));
    tr.gps_lat_max_lim_val_tb.set_text(number_text(b.latitude_max));
  }
  const ElevationGrid& g = tr.elevation;
  // The offset boxes show the grid's midpoints, e.g. longitude 10 to 12 gives 11.
  tr.long_offset_val_tb.set_text(number_text(g.elevation_long_min + (g.elevation_long_max - g.elevation_long_min) / 2));
  tr.lat_offset_val_tb.set_text(number_text(g.elevation_lat_min + (g.elevation_lat_max - g.elevation_lat_min) / 2));
  const bool one_file = t.multi_gps_files_count <= 1;
  // Depth replaces altitude unless the depth-and-land box is also on with a grid loaded.
  const bool by_depth = tr.opengl_gps_altitude_by_depth_cb_val &&
                        !(tr.opengl_gps_altitude_by_depth_and_land_cb_val && tr.elevation_data_loaded);
  // Depth is applied only for a single file with a split loaded, since it reads the split's
  // pressure channel.
  if (one_file && by_depth && split_loaded(app))
    depth_as_altitude(std::as_const(app.store).channel(CH_GPS_FIX_NUMBER), std::as_const(app.store).channel(CH_PRESSURE),
                      tr.opengl_gps_altitude_by_depth_slider_val, t.GPS_coords, tr.gps_3d_array);
  // Grid heights are used when a grid is loaded and depth-as-altitude is off.
  if (tr.elevation_data_loaded && !tr.opengl_gps_altitude_by_depth_cb_val) gps_create_height_channels(t, vs, tr.gps_3d_array);
  app.mainloop.opengl_state_change = true;
}

void list_gps_3d_data_button_Click(App& app) {
  app.trace("list_gps_3d_data_button_Click");
  const auto& v = app.gps.terrain.gps_3d_array;
  // Three values per vertex, limited by both the fix count and the array size.
  const std::int64_t n = std::min<std::int64_t>(app.gps.table.GPS_coords, static_cast<std::int64_t>(v.size() / 3));
  for (std::int64_t k = 0; k < n; ++k) {
    const double* p = &v[static_cast<std::size_t>(3 * k)];
    app.console.write_line(std::to_string(k) + " : " + number_text(p[0]) + " " + number_text(p[1]) + " " + number_text(p[2]));
  }
}

// ---- elevation ----

void preload_elevation_data_Click(App& app) {
  app.trace("preload_elevation_data_Click");
  GpsTerrainState& tr = app.gps.terrain;
  // The first linked coordinate is reset before a new grid loads.
  app.gps.table.gps_first_coord = 0;
  platform::OpenFileRequest req;
  req.title = "Choose an elevation CSV file";
  req.filters = {{"Elevation CSV files (*.csv)", {"*.csv"}}};
  req.initial_folder = platform::start_folder(app.io.textBox2.text(), app.io.textBox3.text()).string();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  platform::Button& b = app.io.preload_elevation_data;
  // The button turns red while the file is read.
  b.set_back_colour(kColourRed);
  std::string error;
  auto grid = read_elevation_csv(*chosen, &error);
  if (!grid) {
    // The grid loaded before (if any) stays; the button stays free for another file.
    b.set_back_colour(kColourGainsboro);
    app.dialogs.message(error, "Elevation", platform::MessageIcon::Error);
    return;
  }
  tr.elevation = std::move(*grid);
  tr.elevation_data_loaded = true;
  const ElevationGrid& g = tr.elevation;
  tr.long_min_val_tb.set_text(number_text(g.elevation_long_min));
  tr.long_max_val_tb.set_text(number_text(g.elevation_long_max));
  tr.lat_min_val_tb.set_text(number_text(g.elevation_lat_min));
  tr.lat_max_val_tb.set_text(number_text(g.elevation_lat_max));
  const std::pair<platform::TextBox*, double> limits[] = {{&tr.gps_long_min_lim_val_tb, g.elevation_long_min},
                                                          {&tr.gps_long_max_lim_val_tb, g.elevation_long_max},
                                                          {&tr.gps_lat_min_lim_val_tb, g.elevation_lat_min},
                                                          {&tr.gps_lat_max_lim_val_tb, g.elevation_lat_max}};
  // The limit boxes take the grid's extents and are locked, so the filter cuts the track to the
  // grid.
  for (const auto& [box, v] : limits) {
    box->set_text(number_text(v));
    box->set_enabled(false);
  }
  // The ground offset starts at 2, in both the box and its value.
  tr.opengl_gps_elevation_ground_offset_tb.set_text("2");
  tr.opengl_gps_elevation_ground_offset_tb_val = 2;
  // The scene shows the terrain: track coloured by pressure over its whole range, the mesh solid
  // and shaded, seen from above at an angle.
  GpsSceneControls& sc = app.gps.scene;
  for (platform::CheckBox* c : {&sc.opengl_gps_colour_full_range, &sc.opengl_gps_colour_by_cb, &sc.opengl_gps_elevation_cb,
                                &sc.opengl_gps_elevation_solid_cb, &sc.opengl_gps_elevation_shaded_cb})
    c->set_checked(true);
  // Rotation values for the view from above at an angle.
  sc.opengl_gps_rotate_x.set_value(2800);
  sc.opengl_gps_rotate_z.set_value(450);
  const auto& colours = app.gps.opengl_gps_colour.items();
  // "Pressure" is selected only if it is listed.
  if (const auto p = std::find(colours.begin(), colours.end(), "Pressure"); p != colours.end())
    app.gps.opengl_gps_colour.set_selected_index(static_cast<int>(p - colours.begin()));
  b.set_back_colour(kColourGainsboro);
  // After a grid loads, the button is disabled.
  b.set_enabled(false);
  create_elevation_matrix(app);
  app.mainloop.opengl_state_change = true;
}

void create_elevation_matrix(App& app) {
  app.trace("create_elevation_matrix");
  GpsTerrainState& tr = app.gps.terrain;
  // Latitude bounds come from the boxes, falling back to the grid's own.
  const double lat0 = platform::parse_double(tr.lat_min_val_tb.text()).value_or(tr.elevation.elevation_lat_min);
  const double lat1 = platform::parse_double(tr.lat_max_val_tb.text()).value_or(tr.elevation.elevation_lat_max);
  tr.mesh = trevant::create_elevation_matrix(tr.elevation, tr.elevation_sub_sample, lat0, lat1);
  tr.elevation_points = tr.elevation.elevation_lat_points * tr.elevation.elevation_long_points;
  // Sea roughness for the next build: the values at 0 get small waves.
  tr.elevation_data_backup = tr.elevation.elevation_data;
  for (double& z : tr.elevation.elevation_data)
    if (z == 0)
      z = tr.opengl_gps_elevation_sea_roughness_slider_val * std::uniform_int_distribution<int>(0, 32767)(tr.roughness_rng) /
          32767.0 / 20.0;
  app.mainloop.opengl_state_change = true;
}

void elevation_adjust_sea_roughness(App& app) {
  app.trace("elevation_adjust_sea_roughness");
  GpsTerrainState& tr = app.gps.terrain;
  // An unparsable level becomes 0, and the box shows the value used.
  const int level = platform::parse_int(tr.opengl_gps_altitude_by_depth_and_land_water_level_tb.text()).value_or(0);
  tr.opengl_gps_altitude_by_depth_and_land_water_level_tb.set_text(std::to_string(level));
  elevation_sea_roughness(tr.elevation.elevation_data, &tr.elevation_data_backup, level,
                          tr.opengl_gps_elevation_sea_roughness_slider_val, tr.roughness_rng);
}

// ---- grid for the online elevation service ----

namespace {

struct GridBoxes {
  double long_min, long_max, lat_min, lat_max;
};

// Reads the same plate limit boxes as the filter, with its own caption on refusal.
std::optional<GridBoxes> grid_boxes(App& app) {
  std::string bad;
  const auto lim = limit_boxes(app, &bad);
  if (!lim) {
    app.dialogs.message(kFilterBoxesRefused + bad, "GPS grid", platform::MessageIcon::Error);
    return std::nullopt;
  }
  return GridBoxes{lim->long_min, lim->long_max, lim->lat_min, lim->lat_max};
}

}  // namespace

void gps_visualiser_prepare_process_button_Click(App& app) {
  app.trace("gps_visualiser_prepare_process_button_Click");
  GpsTerrainState& tr = app.gps.terrain;
  const auto g = grid_boxes(app);
  if (!g) return;
  // Absolute spans, so swapped minimum and maximum still give a positive size.
  const double dl = std::fabs(g->long_max - g->long_min), da = std::fabs(g->lat_max - g->lat_min);
  tr.long_diff_tb.set_text(number_text(dl));
  tr.lat_diff_tb.set_text(number_text(da));
  // A zero span is refused before the ratio divides by it.
  if (dl == 0 || da == 0) {
    app.dialogs.message("The grid needs a longitude range and a latitude range that are not 0.", "GPS grid");
    return;
  }
  const double ratio = dl / da;
  tr.aspect_ratio_tb.set_text(number_text(ratio));
  const auto div = platform::parse_int64(tr.divisions_long_tb.text());
  if (!div) {
    // Unparsable long divisions are reset to 500 in the box, and 500 is used below.
    tr.divisions_long_tb.set_text("500");
  }
  // Latitude divisions keep the grid square: 500 long divisions over a ratio of 2 give 250.
  const double lat_div = static_cast<double>(div.value_or(500)) / ratio;
  // The double is clamped before the cast, because a tiny ratio would give a value beyond int64.
  tr.divisions_lat_tb.set_text(std::to_string(static_cast<std::int64_t>(std::clamp(lat_div, -1e15, 1e15))));
}

void gps_visualiser_prepare_percentage_increase_button_Click(App& app) {
  app.trace("gps_visualiser_prepare_percentage_increase_button_Click");
  GpsTerrainState& tr = app.gps.terrain;
  const auto g = grid_boxes(app);
  if (!g) return;
  // Percent becomes a fraction: 10 widens each side by 10% of the span, so longitude 10 to 12
  // becomes 9.8 to 12.2.
  const double p = platform::parse_double(tr.gps_visualiser_percentage_increase_tb.text()).value_or(0.0) / 100.0;
  const double rl = g->long_max - g->long_min, ra = g->lat_max - g->lat_min;
  tr.gps_long_min_lim_val_tb.set_text(number_text(g->long_min - p * rl));
  tr.gps_long_max_lim_val_tb.set_text(number_text(g->long_max + p * rl));
  tr.gps_lat_min_lim_val_tb.set_text(number_text(g->lat_min - p * ra));
  tr.gps_lat_max_lim_val_tb.set_text(number_text(g->lat_max + p * ra));
}

void gps_visualiser_create_file_button_Click(App& app) {
  app.trace("gps_visualiser_create_file_button_Click");
  GpsTerrainState& tr = app.gps.terrain;
  const auto g = grid_boxes(app);
  if (!g) return;
  // Division counts default to 0 when the boxes do not parse.
  GpsGridRequest r{g->long_min, g->long_max, g->lat_min, g->lat_max,
                   platform::parse_int64(tr.divisions_long_tb.text()).value_or(0),
                   platform::parse_int64(tr.divisions_lat_tb.text()).value_or(0)};
  std::string error;
  const auto files = write_gps_grid_files(r, outputs_folder(app), app.display.split_filename.text(), &error);
  if (!files) {
    app.dialogs.message(error, "GPS grid", platform::MessageIcon::Error);
    return;
  }
  for (const auto& f : *files) app.console.write_line("GPS grid file: " + f.string());
}

void gps_visualiser_reload_file_create_elevation_file_button_Click(App& app) {
  app.trace("gps_visualiser_reload_file_create_elevation_file_button_Click");
  GpsTerrainState& tr = app.gps.terrain;
  // The output name is built from the split file name in the outputs folder.
  const std::filesystem::path out_path = outputs_folder(app) / ("elev_" + app.display.split_filename.text() + "_data_.csv");
  // Asks only when the CSV already exists; declining stops before any file is chosen.
  if (std::filesystem::exists(out_path) &&
      !app.dialogs.yes_no("Overwrite existing gps files? (" + out_path.string() + ", txt, kml, raw)", "Overwrite?"))
    return;
  platform::OpenFileRequest req;
  req.title = "Choose an elevation text file";
  req.filters = {{"Elevation txt files (*.txt)", {"*.txt"}}};
  req.initial_folder = platform::start_folder(app.io.textBox2.text(), app.io.textBox3.text()).string();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  // Points are one more than divisions each way: 250 by 500 divisions give 251 rows and 501
  // columns.
  const std::int64_t rows = platform::parse_int64(tr.divisions_lat_tb.text()).value_or(0) + 1;
  const std::int64_t cols = platform::parse_int64(tr.divisions_long_tb.text()).value_or(0) + 1;
  std::string error;
  std::ostringstream text;
  // The header line holds rows and columns, then the four limits, each followed by a comma.
  text << rows << ',' << cols << '\n';
  for (platform::TextBox* b : {&tr.gps_long_min_lim_val_tb, &tr.gps_long_max_lim_val_tb, &tr.gps_lat_min_lim_val_tb,
                               &tr.gps_lat_max_lim_val_tb})
    text << b->text() << ',';
  text << '\n';
  // The converter gets the stream after the header and returns the number of records it read.
  const std::optional<std::int64_t> records = convert_elevation_answer(*chosen, text, &error);
  if (!records) {
    app.dialogs.message(error.empty() ? "The elevation answer could not be read." : error, "Elevation",
                        platform::MessageIcon::Error);
    return;
  }
  // Through the temporary file, synced before the rename, with the old file's permissions.
  std::string cause;
  if (!platform::write_file_replacing(out_path, text.view(), &cause)) {
    app.console.write_line("Cannot write " + out_path.string() + ": " + cause);
    app.dialogs.message("The elevation file could not be written: " + out_path.string() + "\n" + cause, "Elevation",
                        platform::MessageIcon::Error);
    return;
  }
  // A count mismatch warns, but the written file stays.
  if (*records != rows * cols)
    app.dialogs.message("The answer held " + std::to_string(*records) + " points; the grid has " + std::to_string(rows * cols) +
                        ". " + out_path.string() + " is written but will not load until they agree.");
  app.console.write_line("Elevation file: " + out_path.string() + " (" + std::to_string(*records) + " points)");
}

// ---- environment search ----

void gps_environ_selecting_specific_behaviour_button_Click(App& app) {
  app.trace("gps_environ_selecting_specific_behaviour_button_Click");
  GpsTerrainState& tr = app.gps.terrain;
  // The checkbox state is cached before the search runs.
  tr.gps_environ_selecting_specific_behaviour_values_cb_val = tr.gps_environ_selecting_specific_behaviour_values_cb.checked();
  EnvironSearch s;
  const platform::ComboBox& combo = app.gps.gps_environ_selecting_specific_behaviour_combo;
  s.column = combo.selected_index();
  // The column name is set only for an index inside the list; otherwise it keeps its default.
  if (s.column >= 0 && s.column < static_cast<int>(combo.items().size())) s.column_name = combo.items()[static_cast<std::size_t>(s.column)];
  s.greater = tr.gps_environ_greater_cb.checked();
  s.less = tr.gps_environ_less_cb.checked();
  s.greater_value = platform::parse_double(tr.gps_environ_greater_tb.text()).value_or(0.0);
  s.less_value = platform::parse_double(tr.gps_environ_less_tb.text()).value_or(0.0);
  // The search writes the selected flags and returns a log, which is appended to the box.
  const std::string log = search_gps_environ(app.gps.table, s, tr.gps_inequalities_selected);
  tr.gps_environ_selecting_specific_behaviour_tb.set_text(tr.gps_environ_selecting_specific_behaviour_tb.text() + log);
  app.mainloop.values_slider_movement_only = true;
  app.mainloop.request_redraw();
}

void gps_environ_selecting_specific_behaviour_clear_button_Click(App& app) {
  app.trace("gps_environ_selecting_specific_behaviour_clear_button_Click");
  GpsTerrainState& tr = app.gps.terrain;
  // Clearing zeroes the flags rather than resizing, so the array keeps the table's size.
  std::fill(tr.gps_inequalities_selected.begin(), tr.gps_inequalities_selected.end(), 0);
  tr.gps_environ_selecting_specific_behaviour_tb.set_text("");
  app.mainloop.request_redraw();
}

// ---- wiring ----

void connect_gps_sync_handlers(App& app) {
  GpsSyncState& s = app.gps.sync;
  GpsTerrainState& tr = app.gps.terrain;
  // Each button runs its handler with the captured app.
  s.gps_sync_to_orv_button.clicked.connect([&app] { sync_gps_button_actual(app); });
  s.gps_perform_full_sync.clicked.connect([&app] { sync_total_gps(app); });
  s.gps_ptp_set.clicked.connect([&app] { gps_ptp_display_data(app); });
  s.gps_ptp_inc.clicked.connect([&app] { gps_ptp_inc_Click(app); });
  s.gps_ptp_dec.clicked.connect([&app] { gps_ptp_dec_Click(app); });
  s.gps_ptp_window_set.clicked.connect([&app] { gps_ptp_window_set_Click(app); });
  s.DR_GPS_start_set_button.clicked.connect([&app] { DR_GPS_start_set_button_Click(app); });
  s.DR_GPS_stop_set_button.clicked.connect([&app] { DR_GPS_stop_set_button_Click(app); });
  s.gps_vel_stepping_set_button.clicked.connect([&app] { gps_vel_stepping_set_button_Click(app); });
  s.gps_mean_velocity_window_button.clicked.connect([&app] { gps_mean_velocity_window_button_Click(app); });

  tr.gps_filter_limits_button.clicked.connect([&app] { gps_filter_limits_button_actual_function(app); });
  tr.gps_resample_button.clicked.connect([&app] { gps_resample_button_Click(app); });
  tr.list_gps_3d_data_button.clicked.connect([&app] { list_gps_3d_data_button_Click(app); });
  app.io.preload_elevation_data.clicked.connect([&app] { preload_elevation_data_Click(app); });
  tr.gps_visualiser_prepare_process_button.clicked.connect([&app] { gps_visualiser_prepare_process_button_Click(app); });
  tr.gps_visualiser_prepare_percentage_increase_button.clicked.connect(
      [&app] { gps_visualiser_prepare_percentage_increase_button_Click(app); });
  tr.gps_visualiser_create_file_button.clicked.connect([&app] { gps_visualiser_create_file_button_Click(app); });
  tr.gps_visualiser_reload_file_create_elevation_file_button.clicked.connect(
      [&app] { gps_visualiser_reload_file_create_elevation_file_button_Click(app); });
  app.gps.gps_environ_selecting_specific_behaviour_search.clicked.connect(
      [&app] { gps_environ_selecting_specific_behaviour_button_Click(app); });
  tr.gps_environ_selecting_specific_behaviour_clear_button.clicked.connect(
      [&app] { gps_environ_selecting_specific_behaviour_clear_button_Click(app); });
  // An unparsable lighting constant becomes 0.5, and the box is rewritten with the value used.
  tr.opengl_gps_lighting_const_set_button.clicked.connect([&app] {
    app.trace("opengl_gps_lighting_const_set_button_Click");
    GpsTerrainState& t = app.gps.terrain;
    t.opengl_gps_lighting_const_tb_val = platform::parse_double(t.opengl_gps_lighting_const_tb.text()).value_or(0.5);
    t.opengl_gps_lighting_const_tb.set_text(number_text(t.opengl_gps_lighting_const_tb_val));
    app.mainloop.opengl_state_change = true;
    app.mainloop.request_redraw();
  });
  tr.opengl_gps_elevation_ground_offset_button.clicked.connect([&app] {
    app.trace("opengl_gps_elevation_ground_offset_button_Click");
    GpsTerrainState& t = app.gps.terrain;
    // An unparsable offset becomes 0, then the vertices are rebuilt with it.
    t.opengl_gps_elevation_ground_offset_tb_val = platform::parse_int(t.opengl_gps_elevation_ground_offset_tb.text()).value_or(0);
    t.opengl_gps_elevation_ground_offset_tb.set_text(std::to_string(t.opengl_gps_elevation_ground_offset_tb_val));
    create_gps_3d_array_data(app);
    app.mainloop.request_redraw();
  });
  tr.opengl_gps_altitude_by_depth_and_land_water_level_set_button.clicked.connect([&app] {
    app.trace("opengl_gps_altitude_by_depth_and_land_water_level_set_button_Click");
    // The water level is applied to the grid before the vertices are rebuilt from it.
    elevation_adjust_sea_roughness(app);
    create_gps_3d_array_data(app);
    app.mainloop.values_slider_movement_only = true;
    app.mainloop.request_redraw();
  });

  // Each entry pairs a control with its cached value and a callback, which updates the matching
  // box and reruns the computation.
  ControlCacheTable& t = app.mainloop.control_caches;
  t.add_value(s.gps_vel_stepping_slider, s.gps_vel_stepping_slider_val, [&app] {
    app.gps.sync.gps_vel_stepping_tb.set_text(std::to_string(app.gps.sync.gps_vel_stepping_slider_val));
    calculate_gps_mean_vel(app);
  });
  t.add_value(s.gps_mean_velocity_window_slider, s.gps_mean_velocity_window_slider_val, [&app] {
    app.gps.sync.gps_mean_velocity_window_tb.set_text(std::to_string(app.gps.sync.gps_mean_velocity_window_slider_val));
    smooth_gps_vel(app);
  });
  // The link checkbox drives the display flag and links the current view at once.
  t.add_checked(s.gps_link_extremes_cb, s.gps_link_extremes_cb_val, [&app] {
    app.display.gps_link_extremes = app.gps.sync.gps_link_extremes_cb_val;
    link_gps_data(app);
  });
  t.add_value(app.gps.gps_ptp_slider, s.gps_ptp_slider_val, [&app] {
    app.gps.sync.gps_ptp_current.set_text(std::to_string(app.gps.sync.gps_ptp_slider_val));
    gps_ptp_display_data(app);
  });
  t.add_value(s.gps_ptp_slider_window, s.gps_ptp_slider_window_val, [&app] {
    app.gps.sync.gps_ptp_window.set_text(std::to_string(app.gps.sync.gps_ptp_slider_window_val));
    gps_ptp_display_data(app);
  });

  // The display finds the linked fix range when the view moves; the table takes it.
  app.display.view_followers.push_back([](App& a) {
    if (!a.display.gps_link_extremes) return;
    a.gps.table.gps_first_coord = a.display.gps_first_coord;
    a.gps.table.gps_last_coord = a.display.gps_last_coord;
  });

  MainLoopState& ml = app.mainloop;
  // After a load, the split is resynced when a sync has run before and neither cyto nor quillan is
  // set. Otherwise, with io.gps, only the mean velocity is rebuilt from the existing channels.
  plug_step(ml.post_load_pipeline, "sync_gps_data", [](App& a) {
    if (!a.io.cyto && !a.io.quillan && a.gps.sync.gps_resync_done) {
      sync_gps_data(a);
      set_sync_label(a, kSyncComplete, kColourLime);
      calculate_gps_mean_vel(a);
    } else if (a.io.gps) {
      calculate_gps_mean_vel(a);
    }
  });
  // The vertex step is registered with a condition that skips it when the table has no fixes.
  plug_step(ml.post_load_pipeline, "create_gps_3d_array_data", [](App& a) { create_gps_3d_array_data(a); },
            [](const App& a) { return a.gps.table.GPS_coords > 0; });

  // Rebuilds the track when fixes exist; with none it does nothing.
  app.gps.rebuild_track = [&app] {
    if (app.gps.table.GPS_coords > 0) create_gps_3d_array_data(app);
  };
  // After a load by "Preload GPS data file" with an elevation grid in place, the track is cut to the
  // grid; the "Preload IMU/Mag" copy of the load leaves the fixes as read.
  chain(app.gps.after_gps_load, [&app](bool from_gps_button) {
    // The filter itself rebuilds the vertices through show_rebuilt_table.
    if (from_gps_button && app.gps.terrain.elevation_data_loaded) gps_filter_limits_button_actual_function(app);
    else if (app.gps.table.GPS_coords > 0) create_gps_3d_array_data(app);
  });

  place_gps_sync_pages(app);
}

}  // namespace trevant
