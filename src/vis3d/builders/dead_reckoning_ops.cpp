// The dead-reckoning builder over the application object: the set-up from the instance's settings
// and the main window, the integration (gps/dead_reckoning), the placing into the instance's rows
// (dead_reckoning_vis), the correction's products and the steps after a build.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/derived_state.h"
#include "analysis/smoothed_channels.h"
#include "app/app.h"
#include "app/channels.h"
#include "bookmarks/bookmark_state.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dead_reckoning_vis.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/bearing_error_rose.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

Visualisation& instance(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

// The reference pressure p0 of the "ground_pressure" box; a box that does not hold a usable
// pressure is rewritten with the 1000 hbar used.
double reference_pressure(App& app) {
  platform::TextBox& box = app.derived.ground_pressure;
  const auto typed = platform::parse_double(box.text());
  const double p0 = ground_pressure_hbar(box.text());
  if (!typed || *typed != p0) box.set_text("1000");
  return p0;
}

DeadReckoningSettings settings_of(const Visualisation& v, double p0, bool link_extremes) {
  DeadReckoningSettings s;
  s.use_pitch_2 = v.dr_use_pitch_2;
  s.pressure_not_pitch = v.dr_pressure_not_pitch;
  s.altitude_metres = v.dr_altitude_metres;
  s.ground_pressure = p0;
  s.pitch_offset = v.dr_pitch_offset;
  s.stack_source_vedba = v.dr_stack_source != 0;
  s.vedba_limit = v.dr_vedba_limit;
  s.vedba_limit_value = v.dr_vedba_limit_value;
  s.threshold_coeff = v.dr_threshold_coeff;
  s.threshold_mode = v.dr_threshold_mode;
  s.full_builder = v.dr_full_builder;
  s.marked_events = v.dr_marked_events;
  s.wind_vector = v.dr_wind_vector_2;
  s.wind_direction = v.dr_wind_direction;
  s.wind_speed = v.dr_wind_speed;
  s.wind_multiplier = v.dr_wind_multiplier;
  s.height_graph = v.dr_height_graph;
  s.start = {v.dr_start_long, v.dr_start_lat};
  s.start_alt = v.dr_start_alt;
  s.gps_correction = v.dr_gps_correction;
  s.gps_undersample = std::max(v.dr_gps_undersample, 1);
  s.gps_first_last_only = v.dr_gps_first_last_only;
  s.gps_ground_truth_marked_events = v.dr_gps_ground_truth_marked_events;
  s.gps_ground_truth_value = v.dr_gps_ground_truth_value;
  s.gps_link_extremes = link_extremes;
  // Whether the fixes are drawn over the track changes nothing of the track itself.
  s.start_at_first_gps = v.dr_gps_corr_start_at_first_gps && v.dr_inherit_last_gps && v.dr_gps_correction;
  return s;
}

// The range's first and last fix numbers (1-based, naming fixes of the table): with the fixes
// linked to the white lines the present fixes, otherwise the fixes of the range's events. 0, 0
// when the range holds none.
std::pair<std::int32_t, std::int32_t> fix_range(const SplitView& split, std::int64_t start, std::int64_t stop,
                                                std::int64_t fixes, bool link_extremes) {
  std::int32_t first = 0, last = 0;
  const std::int32_t* number = split.channel(CH_GPS_FIX_NUMBER);
  const std::int32_t* present = split.channel(CH_GPS_FIX_PRESENT);
  for (std::int64_t e = std::max<std::int64_t>(start, 0); e <= stop && e < split.n; ++e) {
    const std::int32_t f = number[e];
    if (f <= 0 || f > fixes) continue;  // fixes filtered away after the sync end nothing
    if (link_extremes && present[e] <= 0) continue;
    if (first == 0) first = f;
    last = f;
  }
  return {first, last};
}

// The fixes named by the range's events whose position is not finite (each counted once): the
// integration skips them.
std::int32_t fixes_without_position(const SplitView& split, std::int64_t start, std::int64_t stop, const FixTable& table,
                                    std::int64_t fixes) {
  std::int32_t count = 0, last = 0;
  const std::int32_t* number = split.channel(CH_GPS_FIX_NUMBER);
  for (std::int64_t e = std::max<std::int64_t>(start, 0); e <= stop && e < split.n; ++e) {
    const std::int32_t f = number[e];
    if (f <= 0 || f > fixes || f == last) continue;
    if (std::isfinite(table.longitude(f - 1)) && std::isfinite(table.latitude(f - 1))) continue;
    last = f;
    ++count;
  }
  return count;
}

// The correction's bearings into the instance's record (the segments' other lists stay on the
// track, d.tracks[k].lists).
void keep_bearings(const DrCorrectionLists& l, Visualisation& v) {
  v.dr_bearings = l.dr_bearing;
  v.gps_bearings = l.gps_bearing;
}

void error_plot(DrBuilderState& d, const std::vector<double>& correction, int k, Visualisation& v) {
  auto& bearing = d.dr_bearing_range_error_data[static_cast<std::size_t>(2 * k)];
  auto& range = d.dr_bearing_range_error_data[static_cast<std::size_t>(2 * k + 1)];
  auto& bearing_c = d.dr_bearing_range_error_data_colour[static_cast<std::size_t>(2 * k)];
  auto& range_c = d.dr_bearing_range_error_data_colour[static_cast<std::size_t>(2 * k + 1)];
  const DrErrorPlot p = dr_bearing_range_error_plot(correction);
  bearing = p.bearing_xy;
  range = p.range_xy;
  auto colour = [](std::vector<float>& c, std::size_t n, const std::array<double, 4>& rgba) {
    c.clear();
    for (std::size_t i = 0; i < n; ++i)
      for (double x : rgba) c.push_back(static_cast<float>(x));
  };
  colour(bearing_c, bearing.size() / 2, kDrBearingErrorColour);
  colour(range_c, range.size() / 2, kDrRangeErrorColour);
  v.dr_bearing_error_min = p.bearing_min;
  v.dr_bearing_error_max = p.bearing_max;
  v.dr_bearing_error_mean = p.bearing_mean_y;
  v.dr_range_error_min = p.range_min;
  v.dr_range_error_max = p.range_max;
  v.dr_range_error_mean = p.range_mean_y;
}

void keep_hairs(DrBuilderState& d, const DrCorrectionHairs& h, std::span<const double> bank) {
  d.dr_correction_hairs_3d = h.ends;
  d.dr_correction_hairs_3d_colour.clear();
  for (std::int32_t index : h.colour_index) {
    double rgb[3];
    colourmap_entry_rgb(bank, 0, index, rgb);
    for (int end = 0; end < 2; ++end) {
      for (double c : rgb) d.dr_correction_hairs_3d_colour.push_back(static_cast<float>(c));
      d.dr_correction_hairs_3d_colour.push_back(1.0f);
    }
  }
  d.dr_correction_hairs_count = static_cast<std::int32_t>(h.colour_index.size());
}

// Rows [from, to) of the per-point pools back to their empty state: no time, no height-map row
// or colour, info 10, reference 0.
void clear_rows(InstancePools& p, std::int64_t from, std::int64_t to) {
  to = std::min<std::int64_t>(to, static_cast<std::int64_t>(p.new_3d_data_array_reference.size()));
  if (from >= to) return;
  const auto a = static_cast<std::size_t>(from), b = static_cast<std::size_t>(to);
  auto zero = [&](auto& pool, std::size_t width) {
    std::fill(pool.data() + width * a, pool.data() + width * b, 0);
  };
  zero(p.new_3d_dr_timing_array, 7);
  zero(p.new_3d_data_array_dr_height_map, 4);
  zero(p.new_3d_data_array_dr_height_map_colour, 6);
  zero(p.new_3d_data_array_reference, 1);
  std::fill(p.new_3d_data_array_info.data() + a, p.new_3d_data_array_info.data() + b, 10);
}

}  // namespace

void create_dead_reckoned_arrays_new_vis(App& app, int k) {
  app.trace("create_dead_reckoned_arrays_new_vis");
  if (k < 0 || k >= kVisualisationSlots) return;
  const double p0 = reference_pressure(app);
  BuildersState& b = app.builders;
  DrBuilderState& d = b.dr;
  if (!builder_opening(app, k)) return;
  Visualisation& v = instance(app, k);
  const SplitView split{app.store.graph_data.data(), app.store.target_events};
  InstancePools& pools = b.pools.write(k);
  if (v.start_event > v.stop_event) {  // nothing loaded in range
    v.point_count = 0;
    clear_rows(pools, 0, d.rows_written[static_cast<std::size_t>(k)]);
    d.rows_written[static_cast<std::size_t>(k)] = 0;
    return;
  }
  const std::int64_t left = app.mainloop.Left_extreme_value;

  // The fix range and the fix table's positions (never past the table's own arrays).
  const FixTable& table = app.gps.table;
  const std::int64_t fixes = std::clamp<std::int64_t>(
      table.GPS_coords, 0, static_cast<std::int64_t>(table.gps_long_lat_height.size() / 6));
  const bool link = app.display.gps_link_extremes;
  const auto [f_first, f_last] = fix_range(split, v.start_event, v.stop_event, fixes, link);

  // The VeDBA against GPS speed plot.
  if (v.dr_gps_vedba_gps_spd)
    dr_vedba_gps_speed_plot(split, v.start_event, v.stop_event, v.dr_threshold_coeff[0], v.dr_vedba_gps_spd_zero_origin,
                            pools.vedba_gps_spd_plot_data.span(), pools.vedba_gps_spd_plot_data_colour.span(), v);
  else
    v.dr_spd_point_count = 0;

  if (!d.dr_continuous_export_running) v.dr_split_number = app.mainloop.split_loaded_tb_value;

  // The GPS overlay: the range's fixes and the one after the last (the line on to the next fix).
  auto& overlay = pools.new_3d_data_array_gps;
  overlay.clear();
  v.dr_gps_first = std::max(f_first - 1, 0);
  v.dr_gps_last = std::max(f_last - 1, 0);
  v.dr_gps_current_fix = std::clamp(v.dr_gps_current_fix, v.dr_gps_first, v.dr_gps_last);
  if (v.dr_overlay_gps && f_first > 0) {
    const std::int64_t end = std::min<std::int64_t>(f_last, fixes - 1);
    overlay.reserve(static_cast<std::size_t>(3 * (end - f_first + 2)));
    for (std::int64_t i = f_first - 1; i <= end; ++i) {
      if (!std::isfinite(table.longitude(i)) || !std::isfinite(table.latitude(i))) continue;  // no place to draw
      overlay.push_back(table.longitude(i));
      overlay.push_back(table.latitude(i));
      overlay.push_back(v.dr_use_pitch_2 ? 0.0 : table.height(i));
    }
  }
  v.dr_gps_overlay_count = static_cast<std::int32_t>(overlay.size() / 3);

  // The start position.
  if (v.dr_inherit_last_gps) {
    const int engaged = d.dr_engaged_instance >= 0 && d.dr_engaged_instance < kVisualisationSlots ? d.dr_engaged_instance : k;
    if (d.dr_continuous_export_across_splits) {
      const Visualisation& e = instance(app, engaged);
      v.dr_start_long = e.dr_end_long;
      v.dr_start_lat = e.dr_end_lat;
      v.dr_start_alt = e.dr_end_alt;
    } else if (f_first > 0) {
      // The range's first fix with a position, whether or not the overlay draws the fixes (the
      // overlay's first point when it does).
      for (std::int64_t i = f_first - 1; i < std::min<std::int64_t>(f_last, fixes); ++i) {
        if (!std::isfinite(table.longitude(i)) || !std::isfinite(table.latitude(i))) continue;
        v.dr_start_long = table.longitude(i);
        v.dr_start_lat = table.latitude(i);
        v.dr_start_alt = v.dr_use_pitch_2 ? 0.0 : table.height(i);
        break;
      }
    }
  }

  // The integration.
  auto ch = [&](int c) { return std::as_const(app.store).channel(c); };
  DeadReckoningInput in;
  in.heading = ch(CH_HEADING_SMOOTH);
  in.vedba = ch(v.dr_smooth_raw_vedba ? CH_VEDBA_SMOOTH : CH_VEDBA);
  in.vedba_smooth = ch(CH_VEDBA_SMOOTH);
  in.pressure = ch(CH_PRESSURE_SMOOTH);
  in.pitch = ch(CH_PITCH_SMOOTH);
  in.marked = ch(CH_MARKED_EVENTS);
  in.fix_number = ch(CH_GPS_FIX_NUMBER);
  in.fix_present = ch(CH_GPS_FIX_PRESENT);
  in.fix_long_lat_height = std::span<const double>(table.gps_long_lat_height).first(static_cast<std::size_t>(6 * fixes));
  in.start_event = v.start_event;
  in.stop_event = v.stop_event;
  v.dr_gps_undersample = std::max(v.dr_gps_undersample, 1);  // fewer than one fix per segment never ends one
  const DeadReckoningSettings s = settings_of(v, p0, link);
  DeadReckonedTrack& track = d.tracks[static_cast<std::size_t>(k)];
  build_dead_reckoning(in, s, track);
  v.start_event = static_cast<std::int32_t>(track.start_event);  // moved to the first GPS point
  if (const std::int32_t skipped = fixes_without_position(split, v.start_event, v.stop_event, table, fixes); skipped > 0)
    app.console.write_line("Dead reckoning: " + std::to_string(skipped) +
                           " GPS fix(es) in range without a finite position skipped");
  if (track.spread_segments > 0)
    app.console.write_line("DR GPS correction: " + std::to_string(track.spread_segments) +
                           " segment(s) with a DR chord under a tenth of their DR path: misclosure spread along the path");
  if (s.gps_correction && s.gps_first_last_only) v.dr_gps_undersample = track.gps_undersample;

  // The correction's products.
  keep_bearings(track.lists, v);
  v.dr_segment_count = static_cast<std::int32_t>(track.lists.size());
  d.gps_dr_correction = track.gps_dr_correction;
  d.dr_distance = track.dr_distance;
  d.gps_distance = track.gps_distance;
  if (table.GPS_coords > 0 && v.dr_graph_bearing_range_error) error_plot(d, track.gps_dr_correction, k, v);

  // Into the scene.
  DrSceneInputs si;
  si.split = split;
  si.colours.bank = app.vis3d.colourmap_bank_array;
  si.colours.working = app.vis3d.colourmap_bank;
  si.colours.marked_colours = app.bookmarks.marked_events_colours_array;
  si.undulation = b.new_3d_undulation_array;
  si.left_white_line = app.overlay.values_slider_value;
  si.left_extreme = left;
  si.background_mode = app.render.scene.which_3d_bkgd_enabled;
  si.full_builder = s.full_builder;
  DrSceneRows rows;
  rows.xyz = pools.new_3d_data_array.span();
  rows.rgba = pools.new_3d_data_colour_array.span();
  rows.reference = pools.new_3d_data_array_reference.span();
  rows.info = pools.new_3d_data_array_info.span();
  rows.long_lat_alt = pools.dr_long_lat_alt.span();
  rows.timing = pools.new_3d_dr_timing_array.span();
  rows.alternate_height = pools.new_3d_data_array_dr_alternate_height.span();
  rows.height_map = pools.new_3d_data_array_dr_height_map.span();
  rows.height_map_colour = pools.new_3d_data_array_dr_height_map_colour.span();
  rows.stack = pools.new_3d_data_array_dr_stack.span();
  rows.stack_colour = pools.new_3d_data_array_dr_stack_colour.span();
  rows.overlay = overlay;
  const DrCorrectionHairs hairs = place_dead_reckoned_track(track, si, v, rows);
  auto& written = d.rows_written[static_cast<std::size_t>(k)];
  clear_rows(pools, v.point_count, written);
  written = v.point_count;
  if (v.dr_correction_hairs) keep_hairs(d, hairs, app.vis3d.colourmap_bank_array);

  // The steps after a build: bookmark labels, the export array, the bearing-error rose plot.
  if (v.dr_show_bookmark_categories && d.dr_show_bookmark_categs) d.dr_show_bookmark_categs(app, k);
  const int engaged = d.dr_engaged_instance >= 0 && d.dr_engaged_instance < kVisualisationSlots ? d.dr_engaged_instance : k;
  if (instance(app, engaged).dr_store_in_main_array && d.dr_main_array_and_transfer_long_lat_alt)
    d.dr_main_array_and_transfer_long_lat_alt(app, k);
  if (v.bearing_error_roseplot) {
    // Every bearing-error rose that reads this instance; never another kind of instance.
    auto it = b.builder_table.find("create_rose_plot_new_vis");
    const int created = std::clamp(app.vis3d.myVizCreated, 0, kVisualisationSlots);
    for (int j = 0; j < created && it != b.builder_table.end() && it->second; ++j)
      if (j != k && bearing_error_rose_of(instance(app, j), k)) it->second(app, j);
  }
  app.mainloop.request_redraw();
}

void rebuild_dead_reckoning_instances(App& app) {
  const int created = std::clamp(app.vis3d.myVizCreated, 0, kVisualisationSlots);
  for (int k = 0; k < created; ++k) {
    const Visualisation& v = instance(app, k);
    if (v.tracking && v.type == 11) create_dead_reckoned_arrays_new_vis(app, k);
  }
}

}  // namespace trevant
