// The older 3-D pages' sky-scraper, ball, orientation colours, vector capture and slide pause over
// the application object, and the installation of these and of types 5, 6, 7 and 9.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "analysis/vedba.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "render/frame/frame_driver.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "traces/display/view_range.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/legacy_views.h"
#include "vis3d/builders/sphere_rose_gps_ops.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

constexpr platform::Colour kRed{255, 0, 0};
constexpr platform::Colour kLime{0, 255, 0};
// Length of each older sky-scraper array: one value per facet of every layer.
constexpr std::size_t kLegacyCells = kLegacySkyLayers * kSkyFacets;

// Boxes and console lines all take their numbers through this one formatter.
std::string number_text(double v) { return platform::format_general(v, 8); }

// The number a box holds; a box without one is written back with `fallback`.
double box_number(platform::TextBox& box, double fallback) {
  // Text that is not a number, or parses to an infinity or NaN, counts as missing, and the box is
  // rewritten with the fallback.
  const auto v = platform::parse_double(box.text());
  if (v && std::isfinite(*v)) return *v;
  box.set_text(number_text(fallback));
  return fallback;
}

// The older sky-scraper's arrays; false (message naming the array) when they cannot be had.
bool ensure_sky_arrays(App& app) {
  LegacyViewsState& s = app.builders.legacy;
  // `name` follows the array being allocated, so both messages name the one that failed.
  const char* name = "sky_sphere";
  try {
    // An array is reallocated only when its length differs; otherwise its contents stay, and
    // callers zero them.
    if (s.sky_sphere.size() != kLegacyCells) s.sky_sphere.assign(kLegacyCells, 0.0);
    name = "sky_sphere_log";
    if (s.sky_sphere_log.size() != kLegacyCells) s.sky_sphere_log.assign(kLegacyCells, 0.0);
    name = "sky_sphere_log_bool";
    if (s.sky_sphere_log_bool.size() != kLegacyCells) s.sky_sphere_log_bool.assign(kLegacyCells, 0);
  } catch (const std::bad_alloc&) {
    // On failure all three are emptied, so later checks against kLegacyCells (the export's, for
    // one) refuse them.
    s.sky_sphere.clear(), s.sky_sphere_log.clear(), s.sky_sphere_log_bool.clear();
    app.console.write_line(std::string("Memory allocation error: ") + name);
    app.dialogs.message(std::string(kLoadAllocationMessage) + name);
    return false;
  }
  return true;
}

void ensure_pass_data_filled(App& app) {
  // The expected length is kPassDataVectors × 3 doubles per event, a negative count taken as 0;
  // pass_data is refilled only when its length differs, so a buffer of the right length is used as
  // it stands.
  const auto want = static_cast<std::size_t>(kPassDataVectors * 3 * std::max<std::int64_t>(app.store.target_events, 0));
  if (app.builders.pass_data.size() != want) {
    transfer_acc_data_to_pass_data(app);
    transfer_mag_data_to_pass_data(app);
  }
}

// One map of the bank (kColourmapValues doubles), or the working map.
std::span<const double> map_of(const App& app, int map, bool working) {
  // The working map is returned whole; a bank map is a slice of it.
  if (working) return app.vis3d.colourmap_bank;
  const std::span<const double> bank = app.vis3d.colourmap_bank_array;
  // Map k starts at k × kColourmapValues, a negative k reading map 0; a map past the bank's end
  // gives an empty span, which legacy_colours paints black.
  const auto first = static_cast<std::size_t>(std::max(map, 0)) * kColourmapValues;
  if (first + kColourmapValues > bank.size()) return {};
  return bank.subspan(first, kColourmapValues);
}

struct Limits {
  double lo = 0, hi = 0;
};
Limits limits_of(std::span<const double> values) {
  // No values give limits 0, 0, which legacy_colours treats as equal limits.
  if (values.empty()) return {};
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  return {*lo, *hi};
}

std::int64_t view_left(const App& app) {
  // The left bar is held inside the events; with no events both ends become 0.
  return std::clamp<std::int64_t>(app.mainloop.Left_extreme_value, 0, std::max<std::int64_t>(app.store.target_events - 1, 0));
}
std::int64_t view_right(const App& app) {
  // The right end is never below the left.
  return std::clamp<std::int64_t>(app.mainloop.Right_extreme_value, view_left(app),
                                  std::max<std::int64_t>(app.store.target_events - 1, 0));
}

}  // namespace

// ---- sky scraper ----

void calculate_sky_sphere(App& app) {
  app.trace("calculate_sky_sphere");
  LegacyViewsState& s = app.builders.legacy;
  Older3dPages& o = app.vis3d.older;
  // A click while a run goes on cancels it.
  if (s.sky_scraper_calculating) {
    s.sky_scraper_stop = true;
    return;
  }
  if (!app.store.split_ready()) return;
  o.sky_scraper_calculate.set_back_colour(kRed);
  o.sky_scraper_calculate.set_text("Please wait");
  recalc_vedba(app);
  app.legacy_3d.opengl_autospin.set_checked(false);
  // Every cell is selected again and the cell channel zeroed, so nothing from an earlier
  // assignment stays.
  std::fill(app.builders.sky_sphere_selected.begin(), app.builders.sky_sphere_selected.end(), std::uint8_t{1});
  const SplitView split = split_of(app);
  auto cell = app.store.channel(CH_SKY_SPHERE_CELL).first(static_cast<std::size_t>(split.n));
  std::fill(cell.begin(), cell.end(), 0);
  bool finished = false;
  if (ensure_sky_arrays(app)) {
    std::fill(s.sky_sphere.begin(), s.sky_sphere.end(), 0.0);
    std::fill(s.sky_sphere_log.begin(), s.sky_sphere_log.end(), 0.0);
    std::fill(s.sky_sphere_log_bool.begin(), s.sky_sphere_log_bool.end(), std::uint8_t{0});
    // The geometry is kept in state because the layer fill and the export read it after this run.
    s.sky_geometry = facet_geometry(o.opengl_solid_sphere_resolution_val);
    const FacetGeometry& g = s.sky_geometry;
    s.dubai_vectors = g.direction;
    s.sky_scraper_calculating = true;
    s.sky_scraper_stop = false;
    // -1 means no facet; only events the assignment reaches get a facet of 0 or more.
    std::vector<std::int32_t> facet(static_cast<std::size_t>(split.n), -1);
    const MagnetometerOffsets mag = mag_offsets(app);
    const int which = o.sky_scraper_vector_select_val;
    ProgressFrames frames;
    finished = assign_facets(
        g, [&](std::int64_t i) { return sky_vector(split, which, mag, i, true); }, 0, split.n - 1, facet,
        [&](std::int64_t done, std::int64_t total) {
          // Progress in floored tenths of a percent: done 1234 of 5000 gives 246, shown as "24.6 %
          // complete"; a zero total shows 100.
          const double per_mille = total > 0 ? std::floor(1000.0 * static_cast<double>(done) / static_cast<double>(total)) : 1000.0;
          o.sky_scraper_calculate.set_text(number_text(per_mille / 10.0) + " % complete");
          // The scene is rebuilt only when frames.due() says so, not on every progress call.
          if (frames.due()) {
            app.mainloop.opengl_state_change = true;
            call_opengl_create(app);
          }
          if (app.io.branches.process_events) app.io.branches.process_events();
          return !s.sky_scraper_stop;
        },
        std::max<std::int64_t>(split.n / 1000, 1));
    // The channel keeps facet numbers from 0 (0 also meaning none, as the older views read it);
    // the events that were given a facet are marked apart.
    s.sky_assigned.assign(static_cast<std::size_t>(split.n), 0);
    // Only events given a facet are copied; the rest keep the 0 written above, and sky_assigned
    // tells them apart from real facet 0.
    for (std::size_t i = 0; i < facet.size(); ++i) {
      if (facet[i] < 0) continue;
      cell[i] = facet[i];
      s.sky_assigned[i] = 1;
    }
    s.buildings = g.facets();
    s.dubai_ring_count_var = g.rings();
    app.console.write_line("Ring count: " + std::to_string(g.rings()));
    app.console.write_line("Buildings count: " + std::to_string(g.facets()));
    for (int r = 0; r < g.rings(); ++r)
      app.console.write_line("Ring " + std::to_string(r) + ": " + std::to_string(g.ring_facets[static_cast<std::size_t>(r)]));
    // The range's top is at least 1 even when there are no facets.
    o.opengl_solid_sphere_patches_to_draw.set_range(0, std::max(g.facets(), 1));
    o.opengl_solid_sphere_patches_to_draw.set_value(g.facets());
  }
  // Valid only after a run that was neither stopped nor short of memory; the button is restored
  // and the layers refilled either way.
  s.sky_data_valid = finished;
  s.sky_scraper_calculating = false;
  s.sky_scraper_stop = false;
  o.sky_scraper_calculate.set_back_colour(kLime);
  o.sky_scraper_calculate.set_text("Calculate");
  o.opengl_even_sphere.set_checked(true);
  sky_scraper_adjust_range_actual_function(app);
}

void sky_scraper_adjust_range_actual_function(App& app) {
  LegacyViewsState& s = app.builders.legacy;
  const std::int64_t left = app.mainloop.Left_extreme_value, right = app.mainloop.Right_extreme_value;
  // Needs a view at least two events wide, a layer number below kLegacySkyLayers, a ready split
  // and facets from an earlier calculation.
  if (!(left < right) || s.sky_channel >= kLegacySkyLayers || !app.store.split_ready() || s.buildings <= 0) return;
  app.trace("sky_scraper_adjust_range_actual_function");
  if (!ensure_sky_arrays(app)) return;
  const Older3dPages& o = app.vis3d.older;
  SkyLayerInputs in;
  in.split = split_of(app);
  in.mag = mag_offsets(app);
  in.first = left;
  // last = right - 1, so the right bar's own event is left out.
  in.last = right - 1;
  // The marked value is the combo's index + 1 when filtering by marked events, 0 otherwise.
  in.marked_only = o.opengl_even_sphere_marexp_bldr_marked_only_cb_val || o.opengl_even_sphere_by_marked_events_cb_val;
  in.marked_value = o.opengl_even_sphere_by_marked_events_cb_val ? o.opengl_even_sphere_by_marked_events_combo_val + 1 : 0;
  const std::int32_t* cell = in.split.channel(CH_SKY_SPHERE_CELL);
  const std::int32_t facets = s.buildings;
  const SkyLayers out{s.sky_sphere, s.sky_sphere_log, s.sky_sphere_log_bool, s.dubai_min_array, s.dubai_max_array};
  // The channel numbers facets from 0, 0 also meaning none: the events the last assignment of this
  // split gave no facet count nowhere.
  const std::span<const std::uint8_t> assigned = s.sky_assigned;
  // sky_assigned is used only when its length matches the current split; otherwise the cell
  // numbers are taken as they stand.
  const bool marked = assigned.size() == static_cast<std::size_t>(in.split.n);
  const SkyLayerResult r = fill_legacy_sky_layers(
      in,
      [cell, facets, assigned, marked](std::int64_t i) {
        // Unassigned events and cells outside 0 ... facets-1 count nowhere (-1); an event left at
        // 0 by the zeroing is thus not counted in facet 0.
        if (marked && assigned[static_cast<std::size_t>(i)] == 0) return -1;
        return cell[i] >= 0 && cell[i] < facets ? cell[i] : -1;
      },
      facets, out);
  s.sky_max = r.sky_max;
  s.building_log_base = r.building_log_base;
  app.mainloop.request_redraw();
}

void sky_scraper_calculate_Click(App& app) { calculate_sky_sphere(app); }
void sky_scraper_adjust_range_Click(App& app) { sky_scraper_adjust_range_actual_function(app); }

void sky_scraper_slide_Click(App& app) {
  // Slide toggling is delegated to whichever function the older pages installed, if any.
  if (app.vis3d.older.slide_click_function) app.vis3d.older.slide_click_function(app);
}

void sky_scraper_slide_stop_Click(App& app) { skyscraper_slide_pause(app); }

void skyscraper_slide_pause(App& app) {
  app.trace("skyscraper_slide_pause");
  LegacyViewsState& s = app.builders.legacy;
  Older3dPages& o = app.vis3d.older;
  // Each click flips the pause; both pause buttons show the same state.
  s.slide_skyscraper_pause_button = !s.slide_skyscraper_pause_button;
  for (platform::Button* b : {&o.sky_scraper_slide_stop, &o.slide_pause_external_button}) {
    b->set_text(s.slide_skyscraper_pause_button ? "Unpause" : "Pause");
    b->set_back_colour(s.slide_skyscraper_pause_button ? kRed : kLime);
  }
}

// While the data slide runs and is not paused, each pass moves the view on by one pixel column's
// worth of events (the view's width over the trace image's width, at least one event), keeping
// its width, with the slide's white line (the left one) at the view's middle. A slide that
// reaches the split's end stops there.
void advance_data_slide(App& app) {
  Legacy3dControls& g = app.legacy_3d;
  if (!g.slide_skyscraper || app.builders.legacy.slide_skyscraper_pause_button || !app.store.split_ready()) return;
  app.trace("advance_data_slide");
  MainLoopState& ml = app.mainloop;
  TraceDisplayState& d = app.display;
  // The bars: the view this pass will show (the slide's first placement is not taken yet).
  const std::int64_t left = d.Left_extreme.value(), right = d.Right_extreme.value();
  // One step is the view's width in events over the image's width, at least 1: 10,000 events over
  // 800 pixels gives 12.
  const std::int64_t step = std::max<std::int64_t>(1, (right - left + 1) / std::max(1, ml.image_width));
  // When a step would pass the split's last event the view is not moved; the slide function is
  // called instead.
  if (right + step > app.store.target_events - 1) {
    if (app.vis3d.older.slide_click_function) app.vis3d.older.slide_click_function(app);  // "Slide" again
    return;
  }
  const std::int64_t l = left + step, r = right + step;
  d.Left_extreme.set_value(static_cast<int>(l));
  d.Right_extreme.set_value(static_cast<int>(r));
  // The centre bar goes to the new view's middle, l + (r - l) / 2.
  d.Centre_bar_value = static_cast<std::int32_t>(l + (r - l) / 2);
  d.Centre_bar.set_value(d.Centre_bar_value);
  // The view takes the bars now, so the line's offset below is one from the new view's first event.
  update_slider_bar_checkboxes(app);
  OverlayState& ov = app.overlay;
  // Half the applied view's width, as an offset from its first event, places the slide's line in
  // the middle.
  const auto middle = static_cast<std::int32_t>((ml.Right_extreme_value - ml.Left_extreme_value) / 2);
  OverlayState::place_line(ov.values_slider, ov.values_slider_value, middle);
  ml.white_lines_changed = true;
  ml.request_redraw();
}

void sky_scraper_slide_limits_set_Click(App& app) {
  // Copies the white lines' range into the start and stop boxes.
  const WhiteLineRange r = white_line_range(app);
  app.legacy_3d.sky_scraper_calculate_start.set_text(std::to_string(r.first));
  app.vis3d.older.sky_scraper_calculate_stop.set_text(std::to_string(r.last));
}

bool sky_scraper_export_hist_rings_button_Click(App& app) {
  app.trace("sky_scraper_export_hist_rings_button_Click");
  LegacyViewsState& s = app.builders.legacy;
  // Export needs a finished calculation and arrays of full length.
  if (!s.sky_data_valid || s.sky_geometry.facets() == 0 || s.sky_sphere.size() != kLegacyCells) {
    app.dialogs.message("No facets to export: calculate the sky-scraper first");
    return false;
  }
  const std::string text = dubai_export_text(s.sky_geometry, s.sky_sphere, s.sky_sphere_log, s.dubai_min_array,
                                             s.dubai_max_array, s.sky_channel, app.vis3d.older.opengl_even_sphere_log_val);
  // The file's name takes "_dubai_" and ".csv"; the write asks before overwriting.
  const std::filesystem::path path = output_path(app, {"_dubai_", ".csv"});
  const OutputOutcome outcome =
      write_output_unreported(app, path, std::string(kOverwriteQuestion) + path.string(), [&text](OutputFile& out) {
        out.write(text);
        return true;
      });
  // The split counter advances only when a new file was created; a declined overwrite or a failed
  // write returns false.
  if (outcome != OutputOutcome::Created) return false;
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  return true;
}

// ---- ball ----

void calculate_opengl_ball_array(App& app) {
  app.trace("calculate_opengl_ball_array");
  if (!app.store.split_ready()) return;
  // pass_data is brought to the split's length before its span is handed on.
  ensure_pass_data_filled(app);
  const Legacy3dControls& l = app.legacy_3d;
  LegacyBallInputs in;
  in.split = split_of(app);
  in.mag = mag_offsets(app);
  in.pass_data = app.builders.pass_data.span();
  in.selected = app.builders.sky_sphere_selected;
  in.left = view_left(app);
  in.right = view_right(app);
  in.which = l.opengl_ball_which_val;
  in.height = l.opengl_ball_height_val;
  // A slider value of 100 gives k = 0.5, so the highest height reaches radius 1.5.
  in.radius_factor = l.opengl_ball_radius_val / 200.0;
  build_legacy_ball(in, app.builders.legacy);
  // The colours are rebuilt because ball_events has just changed.
  calculate_opengl_ball_colour_array(app);
}

void calculate_opengl_ball_colour_array(App& app) {
  app.trace("calculate_opengl_ball_colour_array");
  if (!app.store.split_ready()) return;
  LegacyViewsState& s = app.builders.legacy;
  const Legacy3dControls& l = app.legacy_3d;
  const SplitView split = split_of(app);
  const MagnetometerOffsets mag = mag_offsets(app);
  const int c = l.opengl_ball_colour_val;
  const std::size_t count = s.ball_events.size();
  std::vector<double> view(count), full(count);
  const std::int64_t left = view_left(app);
  for (std::size_t k = 0; k < count; ++k) {
    // Time colouring: the view value is the point's place among the ball's points, k / count; the
    // full value is (left + k) over the split's length.
    if (c >= kLegacyBallTime) {
      view[k] = static_cast<double>(k) / static_cast<double>(count);
      full[k] = static_cast<double>(left + static_cast<std::int64_t>(k)) / static_cast<double>(split.n);
    } else {
      view[k] = full[k] = legacy_channel_value(split, c, s.ball_events[k], mag);
    }
  }
  const Limits lv = limits_of(view);
  Limits lf{0, 1};
  // With a channel, the full limits scan every event of the split, not only the ball's points;
  // time keeps the limits 0 ... 1.
  if (c < kLegacyBallTime && split.n > 0) {
    lf.lo = lf.hi = legacy_channel_value(split, c, 0, mag);
    for (std::int64_t i = 1; i < split.n; ++i) {
      const double x = legacy_channel_value(split, c, i, mag);
      lf.lo = std::min(lf.lo, x), lf.hi = std::max(lf.hi, x);
    }
  }
  LegacyColourRule rule;
  rule.by_channel = app.vis3d.opengl_ball_colour_cb_val;
  // The slider's 0 ... 1000 becomes a map position of 0 ... 1, and the opacity is taken in
  // hundredths.
  rule.single = l.opengl_ball_monocol_slider_val / 1000.0;
  rule.alpha = l.opengl_ball_opacity_val / 100.0;
  rule.map = map_of(app, l.opengl_ball_colourmap_val, false);
  legacy_colours(view, lv.lo, lv.hi, rule, s.ball_colour_data);
  legacy_colours(full, lf.lo, lf.hi, rule, s.ball_colour_data_full_norm);
  app.mainloop.request_redraw();
}

// ---- orientation colours ----

void create_osphere_array_colour(App& app) {
  app.trace("create_osphere_array_colour");
  if (!app.store.split_ready()) return;
  LegacyViewsState& s = app.builders.legacy;
  Older3dPages& o = app.vis3d.older;
  const SplitView split = split_of(app);
  const MagnetometerOffsets mag = mag_offsets(app);
  const int c = o.opengl_osphere_col_by_combo_val;
  const std::int64_t left = view_left(app), right = view_right(app), n = split.n;
  // The clamped bounds make the view at least one event long.
  const auto view_count = static_cast<std::size_t>(right - left + 1);
  std::vector<double> view(view_count), full(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const bool time = c == kLegacyOsphereTime;
    // Time colouring (31) gives i / n over the split, and (i - left) / view_count inside the view.
    full[static_cast<std::size_t>(i)] = time ? static_cast<double>(i) / static_cast<double>(n) : legacy_channel_value(split, c, i, mag);
    if (i >= left && i <= right)
      view[static_cast<std::size_t>(i - left)] = time ? static_cast<double>(i - left) / static_cast<double>(view_count)
                                                      : full[static_cast<std::size_t>(i)];
  }
  // The view limits go to the AR boxes and the split's to the FR boxes; the lock boxes are read
  // with fallbacks 0 and 1, which are written back when a box holds no number.
  const Limits lv = limits_of(view), lf = limits_of(full);
  o.osphere_col_AR_start_tb.set_text(number_text(lv.lo));
  o.osphere_col_AR_stop_tb.set_text(number_text(lv.hi));
  o.osphere_col_FR_start_tb.set_text(number_text(lf.lo));
  o.osphere_col_FR_stop_tb.set_text(number_text(lf.hi));
  s.osphere_lock_col_min = box_number(o.osphere_col_R_start_tb, 0.0);
  s.osphere_lock_col_max = box_number(o.osphere_col_R_stop_tb, 1.0);
  app.console.write_line("osphere col min " + number_text(lv.lo) + " max " + number_text(lv.hi) + " min full " +
                         number_text(lf.lo) + " max " + number_text(lf.hi));
  LegacyColourRule rule;
  rule.by_channel = o.opengl_osphere_col_cb_val;
  rule.single = -1;  // white when not coloured by a channel
  // The working map is used when opengl_osphere_cb_val is set, otherwise the chosen bank map.
  rule.map = map_of(app, o.opengl_osphere_col_map_combo_val, app.vis3d.opengl_osphere_cb_val);
  // With the lock on, the view and full arrays share the boxes' limits, so their colours compare.
  const bool lock = o.osphere_col_lock_cb_val;
  legacy_colours(view, lock ? s.osphere_lock_col_min : lv.lo, lock ? s.osphere_lock_col_max : lv.hi, rule,
                 s.osphere_array_colour);
  legacy_colours(full, lock ? s.osphere_lock_col_min : lf.lo, lock ? s.osphere_lock_col_max : lf.hi, rule,
                 s.osphere_array_colour_full);
  app.mainloop.request_redraw();
}

void osphere_col_range_copy_button_Click(App& app) {
  Older3dPages& o = app.vis3d.older;
  // Copies the view's limits into the lock boxes, then recolours with them.
  o.osphere_col_R_start_tb.set_text(o.osphere_col_AR_start_tb.text());
  o.osphere_col_R_stop_tb.set_text(o.osphere_col_AR_stop_tb.text());
  create_osphere_array_colour(app);
}

// ---- nop capture ----

void nop_capture_Click(App& app) {
  app.trace("nop_capture_Click");
  if (!app.store.split_ready()) return;
  ensure_pass_data_filled(app);
  const WhiteLineRange r = white_line_range(app);
  // An allocation failure inside the capture leaves it emptied and reported rather than half
  // filled.
  try {
    nop_capture(app.builders.pass_data.span(), app.store.target_events, r.first, r.last, app.builders.legacy);
  } catch (const std::bad_alloc&) {
    LegacyViewsState& s = app.builders.legacy;
    s.nop_data.clear(), s.nop_data_colour.clear(), s.nop_size = 0;
    app.console.write_line("Memory allocation error: nop_data");
    app.dialogs.message(std::string(kLoadAllocationMessage) + "nop_data");
    return;
  }
  // The new points take the colour in the boxes.
  nop_set_colour(app);
}

void nop_set_colour(App& app) {
  Older3dPages& o = app.vis3d.older;
  auto channel = [](const platform::TextBox& box) {
    const auto v = platform::parse_double(box.text());
    // An empty box, or one that is not a finite number, reads 255; the kernel holds every value to
    // 0 ... 255.
    return v && std::isfinite(*v) ? *v : 255.0;
  };
  nop_set_colour(app.builders.legacy, channel(o.nop_red_tb), channel(o.nop_green_tb), channel(o.nop_blue_tb));
  app.mainloop.request_redraw();
}

void nop_colour_set_button_Click(App& app) { nop_set_colour(app); }
// Clear, export and import do nothing.
void nop_clear_Click(App&) {}
void nop_export_Click(App&) {}
void nop_import_Click(App&) {}

// ---- entry points kept for their callers ----

void determine_3d_hist_graph_arrays(App&) {}
// These entry points do nothing when called.
void opengl_1d2d_dotplot_arrays_new_vis_det_sphere_percentage(App&, int) {}
void create_1d2d_hist_new_vis_det_sphere_percentage(App&, int) {}
void determine_3d_hist_graph_arrays_new_vis_det_sphere_percentage(App&, int) {}

// ---- installation ----

void install_sphere_rose_gps_builders(App& app) {
  // The instance builders of these types are reached by name through the builder table.
  auto& t = app.builders.builder_table;
  t["calculate_dubai_new_vis"] = [](App& a, int k) { calculate_dubai_new_vis(a, k); };
  t["sky_scraper_adjust_range_actual_function_new_vis"] = [](App& a, int k) {
    sky_scraper_adjust_range_actual_function_new_vis(a, k);
  };
  t["create_osphere_arrays_new_vis"] = [](App& a, int k) { create_osphere_arrays_new_vis(a, k); };
  t["create_rose_plot_new_vis"] = [](App& a, int k) { create_rose_plot_new_vis(a, k); };
  t["create_gps_graph_arrays_new_vis"] = [](App& a, int k) { create_gps_graph_arrays_new_vis(a, k); };

  Older3dPages& o = app.vis3d.older;
  o.skyscraper_slide_pause = [](App& a) { skyscraper_slide_pause(a); };
  o.sky_scraper_calculate_Click = [](App& a) { sky_scraper_calculate_Click(a); };
  o.sky_scraper_adjust_range_Click = [](App& a) { sky_scraper_adjust_range_Click(a); };
  o.sky_scraper_slide_limits_set_Click = [](App& a) { sky_scraper_slide_limits_set_Click(a); };
  o.sky_scraper_export_hist_rings_button_Click = [](App& a) { sky_scraper_export_hist_rings_button_Click(a); };
  o.osphere_col_range_copy_button_Click = [](App& a) { osphere_col_range_copy_button_Click(a); };
  o.osphere_col_range_set_button_Click = [](App& a) { create_osphere_array_colour(a); };
  o.nop_capture_Click = [](App& a) { nop_capture_Click(a); };
  o.nop_colour_set_button_Click = [](App& a) { nop_colour_set_button_Click(a); };
  o.nop_clear_Click = [](App& a) { nop_clear_Click(a); };
  o.nop_import_Click = [](App& a) { nop_import_Click(a); };
  o.nop_export_Click = [](App& a) { nop_export_Click(a); };
  app.vis3d.calculate_opengl_ball_colour_array = [](App& a) { calculate_opengl_ball_colour_array(a); };
  app.vis3d.create_osphere_array_colour = [](App& a) { create_osphere_array_colour(a); };
  // Installed only when no function is set yet, so an existing one is kept.
  if (!app.render.determine_3d_hist_graph_arrays)
    app.render.determine_3d_hist_graph_arrays = [](App& a) { determine_3d_hist_graph_arrays(a); };

  // The facets' event choice follows its controls; the layer shown is cached.
  ControlCacheTable& c = app.mainloop.control_caches;
  // A change to the marked-only box, the by-marked box or its combo refills the layers; a layer
  // choice only redraws, and the last box is cached with no action.
  auto layers = [&app] { sky_scraper_adjust_range_actual_function(app); };
  c.add_checked(o.opengl_even_sphere_marexp_bldr_marked_only_cb, o.opengl_even_sphere_marexp_bldr_marked_only_cb_val, layers);
  c.add_checked(o.opengl_even_sphere_by_marked_events_cb, o.opengl_even_sphere_by_marked_events_cb_val, layers);
  c.add_selected(o.opengl_even_sphere_by_marked_events_combo, o.opengl_even_sphere_by_marked_events_combo_val, layers);
  c.add_selected(o.sky_channel_select, app.builders.legacy.sky_channel, [&app] { app.mainloop.request_redraw(); });
  c.add_checked(o.opengl_osphere_abs_diff_hdg_pitch_cb, o.opengl_osphere_abs_diff_hdg_pitch_cb_val);

  // After a load: the ball's colours while the ball is shown; a running data slide stops.
  MainLoopState& ml = app.mainloop;
  // After a load the ball is rebuilt, colours included, only while its checkbox is ticked.
  plug_step(ml.post_load_pipeline, "calculate_opengl_ball_colour_array", [](App& a) {
    calculate_opengl_ball_array(a);
  }, [](const App& a) { return a.legacy_3d.opengl_ball_cb.checked(); });
  // Only while a slide is running, the slide function is called after a load.
  plug_step(ml.post_load_pipeline, "slide_click_function", [](App& a) {
    if (a.vis3d.older.slide_click_function) a.vis3d.older.slide_click_function(a);
  }, [](const App& a) { return a.legacy_3d.slide_skyscraper; });
  // Each pass of the main loop gives the slide one step.
  plug_step(ml.per_pass_checks, "advance_data_slide", [](App& a) { advance_data_slide(a); });
  // The sky-scraper shown follows the view (a slide's, or any other move).
  app.display.view_followers.push_back([](App& a) {
    // The layers follow the view only while the even sphere is shown.
    if (a.vis3d.older.opengl_even_sphere_val) sky_scraper_adjust_range_actual_function(a);
  });
}

}  // namespace trevant
