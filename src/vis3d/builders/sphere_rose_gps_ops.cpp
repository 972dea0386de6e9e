// Types 5, 6, 7 and 9 over the application object, and the installation of these builders and of
// the older pages' views (legacy_views_ops.cpp).
#include "vis3d/builders/sphere_rose_gps_ops.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "analysis/vedba.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "render/frame/frame_driver.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/gps_graph.h"
#include "vis3d/builders/legacy_views.h"
#include "vis3d/builders/orientation_sphere.h"
#include "vis3d/builders/rose.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Colours of the Calculate button: red with "Please wait" while an assignment runs, lime with
// "Calculate" once it is idle again.
constexpr platform::Colour kRed{255, 0, 0};
constexpr platform::Colour kLime{0, 255, 0};

// Slots run from 0 to kVisualisationSlots - 1; each builder here checks this before instance()
// indexes myViz.
bool valid_slot(int k) { return k >= 0 && k < kVisualisationSlots; }
Visualisation& instance(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

// Every number this file writes into a text box goes through this one format with precision 8, so
// the boxes agree with one another.
std::string number_text(double v) { return platform::format_general(v, 8); }

// A box whose text does not parse, or parses to infinity or NaN, is rewritten with the fallback,
// so the page shows the value actually used; for example "abc" with fallback 1 leaves the box
// reading 1 and returns 1.
double box_number(platform::TextBox& box, double fallback) {
  const auto v = platform::parse_double(box.text());
  if (v && std::isfinite(*v)) return *v;
  box.set_text(number_text(fallback));
  return fallback;
}

// Shared by the array builder and the colour builder of type 6, so both read the same split,
// checkbox, white-line position and colour range.
OsphereInputs osphere_inputs(App& app) {
  Older3dPages& o = app.vis3d.older;
  OsphereInputs in;
  in.split = split_of(app);
  in.abs_diff = o.opengl_osphere_abs_diff_hdg_pitch_cb_val;
  in.left_white_line = app.overlay.values_slider_value;
  // Boxes that hold no number are written back as 0 and 1.
  in.colour_lo = box_number(o.osphere_col_R_start_tb, 0.0);
  in.colour_hi = box_number(o.osphere_col_R_stop_tb, 1.0);
  return in;
}

// The assignment's progress on the button: the share done in percent, a frame now and then, and
// the window's events, so that a second click can stop the run.
struct DubaiProgress {
  explicit DubaiProgress(App& a) : app(a) {}
  App& app;
  ProgressFrames frames;
  // A zero or negative total shows 100 %. The scene is rebuilt only when frames.due() allows it,
  // not on every report. The return value is false once sky_scraper_stop is set.
  bool operator()(std::int64_t done, std::int64_t total) {
    Older3dPages& o = app.vis3d.older;
    const double share = total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0;
    o.sky_scraper_calculate.set_text(platform::format_fixed(share, 1) + " % complete");
    if (frames.due()) {
      app.mainloop.opengl_state_change = true;
      call_opengl_create(app);
    }
    // Pumping events here lets a second click on the button reach calculate_dubai_new_vis during
    // the run, where it sets sky_scraper_stop.
    if (app.io.branches.process_events) app.io.branches.process_events();
    return !app.builders.legacy.sky_scraper_stop;
  }
};

}  // namespace

// ---- type 5 ----

void calculate_dubai_new_vis(App& app, int k) {
  app.trace("calculate_dubai_new_vis");
  if (!valid_slot(k) || !app.store.split_ready()) return;
  LegacyViewsState& s = app.builders.legacy;
  Older3dPages& o = app.vis3d.older;
  Visualisation& v = instance(app, k);
  // A call while an assignment runs stops that run; the run itself restores the button.
  if (s.sky_scraper_calculating) {
    s.sky_scraper_stop = true;
    return;
  }
  if (!ensure_instance_pools(app, k)) return;
  InstancePools& p = app.builders.pools.write(k);
  // The instance is marked not ready for the run; facets_ready is set true again at the end,
  // whether or not the run finished.
  v.facets_ready = false;
  v.facet_share = 0;
  // Holds slot + 1 so that 0 means no slot; sky_scraper_adjust_range_actual_function_new_vis reads
  // it to avoid starting a new assignment from inside this one.
  s.which_3d_dubai_plot_processing = k + 1;
  o.sky_scraper_calculate.set_back_colour(kRed);
  o.sky_scraper_calculate.set_text("Please wait");
  recalc_vedba(app);
  app.legacy_3d.opengl_autospin.set_checked(false);
  // Every facet starts selected, and the count layer and log layer start at zero before the events
  // are assigned.
  std::fill_n(p.sky_sphere_selected_new_vis.data(), p.sky_sphere_selected_new_vis.size(), std::uint8_t{1});
  std::fill_n(p.sky_sphere_new_vis.data(), p.sky_sphere_new_vis.size(), 0.0);
  std::fill_n(p.sky_sphere_log_new_vis.data(), p.sky_sphere_log_new_vis.size(), 0.0);

  const SplitView split = split_of(app);
  bool finished = false;
  // If the per-event list cannot be allocated it stays empty, the run is skipped and finished
  // stays false, so sky_data_valid becomes false.
  try {
    p.dubai_facet_new_vis.assign(static_cast<std::size_t>(split.n), 0);
  } catch (const std::bad_alloc&) {
    p.dubai_facet_new_vis.clear();
    app.dialogs.message(std::string(kLoadAllocationMessage) + "dubai_facet_new_vis");
  }
  // The resolution held by facet_geometry is written back to the instance and later stored in
  // p.dubai_facet_resolution, so both sides of the staleness test see the same value.
  const FacetGeometry g = facet_geometry(v.dubai_resolution);
  v.dubai_resolution = g.resolution;
  if (!p.dubai_facet_new_vis.empty()) {
    s.sky_scraper_calculating = true;
    s.sky_scraper_stop = false;
    // The acceptance box shows a quarter of the angle value; for example, 40 is shown as 10.
    o.opengl_gs_accep_angle.set_text(number_text(o.opengl_gs_angle_val * 0.25));
    const MagnetometerOffsets mag = mag_offsets(app);
    const int which = v.channel_x;
    // Every event starts at -1, so events that a stopped run never reaches stay without a facet.
    std::vector<std::int32_t> facet(static_cast<std::size_t>(split.n), -1);
    finished = assign_facets(
        g, [&](std::int64_t i) { return sky_vector(split, which, mag, i); }, 0, split.n - 1, facet,
        DubaiProgress(app), std::max<std::int64_t>(split.n / 1000, 1));
    std::int64_t assigned = 0;
    for (std::size_t i = 0; i < facet.size(); ++i) {
      p.dubai_facet_new_vis[i] = facet[i] + 1;  // numbered from 1: 0 stays "no facet"
      if (facet[i] >= 0) ++assigned;
    }
    // Share of events given a facet; for example, 900 of 1000 gives 0.9. An empty split gives 0.
    v.facet_share = split.n > 0 ? static_cast<double>(assigned) / static_cast<double>(split.n) : 0.0;
  }
  p.dubai_facet_resolution = g.resolution;
  p.dubai_facet_vector = v.channel_x;
  // The upper end is at least 1, so the slider keeps a usable range when there are zero facets.
  o.opengl_solid_sphere_patches_to_draw.set_range(0, std::max(g.facets(), 1));
  o.opengl_solid_sphere_patches_to_draw.set_value(g.facets());
  s.dubai_ring_count_var = g.rings();
  s.buildings = g.facets();
  s.sky_max = s.sky_sphere.empty() ? 0 : static_cast<std::int32_t>(s.sky_sphere[0]);
  s.sky_data_valid = finished;
  if (finished) app.mainloop.request_redraw();
  // These flags are cleared and the button restored on every path past the allocation, a stopped
  // run included.
  s.sky_scraper_calculating = false;
  s.sky_scraper_stop = false;
  o.sky_scraper_calculate.set_back_colour(kLime);
  o.sky_scraper_calculate.set_text("Calculate");
  o.opengl_even_sphere.set_checked(true);
  app.mainloop.values_slider_movement_only = true;
  // The layers are refilled at once. which_3d_dubai_plot_processing is still k + 1 here, so the
  // refill cannot start another assignment even if its staleness test holds.
  sky_scraper_adjust_range_actual_function_new_vis(app, k);
  v.facets_ready = true;
  // Cleared only after the refill above; clearing it earlier would let that refill call back into
  // the assignment.
  s.which_3d_dubai_plot_processing = 0;
}

void sky_scraper_adjust_range_actual_function_new_vis(App& app, int k) {
  app.trace("sky_scraper_adjust_range_actual_function_new_vis");
  if (!builder_opening(app, k)) return;
  Visualisation& v = instance(app, k);
  InstancePools& p = app.builders.pools.write(k);
  LegacyViewsState& s = app.builders.legacy;
  // A new instance, a new vector or resolution, or a new split: the events get their facets
  // first (the assignment fills the layers itself). Not while an assignment is filling them.
  const bool stale = p.dubai_facet_resolution != held_sky_resolution(v.dubai_resolution) ||
                     p.dubai_facet_vector != v.channel_x ||
                     p.dubai_facet_new_vis.size() != static_cast<std::size_t>(std::max<std::int64_t>(split_of(app).n, 0));
  // Also true during the tail of calculate_dubai_new_vis, which is what stops the two functions
  // calling each other in a loop.
  const bool assigning = s.which_3d_dubai_plot_processing != 0 || s.sky_scraper_calculating;
  // When the list is stale, a full assignment runs instead, and it ends by calling this function
  // again with fresh facets.
  if (stale && !assigning) {
    calculate_dubai_new_vis(app, k);
    return;
  }
  SkyLayerInputs in;
  in.split = split_of(app);
  in.mag = mag_offsets(app);
  in.first = v.start_event;
  in.last = v.stop_event;
  in.marked_only = v.dubai_marked_events;
  in.marked_value = v.dubai_marked_value;
  const std::span<const std::int32_t> facet_of_event = p.dubai_facet_new_vis;
  const std::int32_t facets = sky_facet_count(v.dubai_resolution);
  const SkyLayers out{p.sky_sphere_new_vis.span(), p.sky_sphere_log_new_vis.span(), p.sky_sphere_log_bool_new_vis.span(),
                      p.dubai_min_array_new_vis, p.dubai_max_array_new_vis};
  const SkyLayerResult r = fill_sky_layers(
      in,
      [&facet_of_event](std::int64_t i) {
        // The stored facets are numbered from 1, so subtracting 1 turns 0 ("no facet") into -1; an
        // event past the end of the list also gives -1.
        return static_cast<std::size_t>(i) < facet_of_event.size() ? facet_of_event[static_cast<std::size_t>(i)] - 1 : -1;
      },
      facets, out);
  s.sky_max = r.sky_max;
  s.building_log_base = r.building_log_base;
}

// ---- type 6 ----

void create_osphere_arrays_new_vis(App& app, int k) {
  app.trace("create_osphere_arrays_new_vis");
  if (!builder_opening(app, k)) return;
  Visualisation& v = instance(app, k);
  const std::int64_t n = app.store.target_events;
  // A negative event count is treated as 0 events, and each of the three work channels is cut to
  // that many entries.
  const auto events = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
  OsphereWork work{app.store.channel(CH_OSPHERE_WORK1).first(events), app.store.channel(CH_OSPHERE_WORK2).first(events),
                   app.store.channel(CH_OSPHERE_WORK3).first(events)};
  build_orientation_sphere(osphere_inputs(app), work, colour_inputs(app), v, point_rows(app.builders.pools.write(k)));
}

void create_osphere_array_colour_new_vis(App& app, int k) {
  app.trace("create_osphere_array_colour_new_vis");
  if (!valid_slot(k) || !app.store.split_ready() || !ensure_instance_pools(app, k)) return;
  Visualisation& v = instance(app, k);
  clip_range(v, app.store.target_events);
  orientation_sphere_colours(osphere_inputs(app), colour_inputs(app), v, point_rows(app.builders.pools.write(k)));
}

// ---- type 7 ----

void create_rose_plot_new_vis(App& app, int k) {
  app.trace("create_rose_plot_new_vis");
  if (!valid_slot(k)) return;
  Visualisation& v = instance(app, k);
  // An instance that is not tracking keeps its current bins.
  if (!v.tracking || !app.store.split_ready() || !ensure_instance_pools(app, k)) return;
  follow_white_lines(app, v);
  clip_range(v, app.store.target_events);
  RoseInputs in;
  in.split = split_of(app);
  // The rose always counts the view, whatever the instance's own range holds.
  in.first = app.mainloop.Left_extreme_value;
  in.last = app.mainloop.Right_extreme_value;
  const int source = v.bearing_error_source;
  // The bearing error takes its bearings from another instance; a source that is out of range or
  // is this slot itself leaves the plain rose.
  if (source >= 0 && source < kVisualisationSlots && source != k) {
    const Visualisation& dr = instance(app, source);
    in.bearing_error = true;
    in.dr_bearings = dr.dr_bearings;
    in.gps_bearings = dr.gps_bearings;
  }
  build_rose(in, v, app.builders.pools.write(k).bin_heights.span());
}

// ---- type 9 ----

std::uint64_t whole_track_fingerprint(const App& app, int k) {
  if (k < 0 || k >= kVisualisationSlots) return 0;
  const Visualisation& v = app.vis3d.myViz[static_cast<std::size_t>(k)];
  if (v.type != 9 || !v.gps_toggle_full_gps) return 0;
  const FixTable& t = app.gps.table;
  // Starts from a fixed seed. Each value is XORed in, multiplied by a fixed constant, then folded
  // with itself shifted down 29 bits.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto mix = [&h](std::uint64_t x) { h = (h ^ x) * 0x100000001b3ULL, h ^= h >> 29; };
  // The smaller of GPS_coords (negative counts as 0) and the number of whole six-value records;
  // for example, a count of 100 over 540 doubles gives 90.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max<std::int64_t>(t.GPS_coords, 0)),
                                 t.gps_long_lat_height.size() / 6);
  // The count is mixed first, so tables that differ only in length give different fingerprints.
  mix(n);
  // The bit patterns are mixed, not the values, so 0.0 and -0.0 give different fingerprints.
  for (std::size_t i = 0; i < 6 * n; ++i) mix(std::bit_cast<std::uint64_t>(t.gps_long_lat_height[i]));
  for (const std::int64_t x : {std::int64_t{v.gps_flatten}, std::int64_t{v.gps_centralise}, std::int64_t{v.gps_auto_scale},
                               std::int64_t{v.gps_vertical_scale}, std::int64_t{v.gps_single_point},
                               std::int64_t{v.gps_single_point_index}})
    mix(static_cast<std::uint64_t>(x));
  // 0 means "not a whole-track instance", so a hash that comes out as 0 is reported as 1.
  return h == 0 ? 1 : h;
}

void create_gps_graph_arrays_new_vis(App& app, int k) {
  app.trace("create_gps_graph_arrays_new_vis");
  if (!builder_opening(app, k)) return;
  Visualisation& v = instance(app, k);
  const FixTable& t = app.gps.table;
  GpsGraphInputs in;
  in.long_lat_height = t.gps_long_lat_height;
  in.fixes = t.GPS_coords;
  in.first_coord = t.gps_first_coord;
  in.last_coord = t.gps_last_coord;
  InstancePools& p = app.builders.pools.write(k);
  GpsGraphRows rows;
  // The pool's rows are moved out for build_gps_graph to fill and are moved back at the end, on
  // the success path and the failure path alike.
  rows.position = std::move(p.new_3d_data_array_gps);
  rows.shadow = std::move(p.new_3d_data_array_shadow_gps);
  rows.colour = std::move(p.new_3d_data_array_gps_colour);
  try {
    const GpsGraphBounds b = build_gps_graph(in, v, rows);
    app.console.write_line("Single point value currently: " + std::to_string(v.gps_single_point_index));
    // The bounds boxes are written only when the build found fixes. The limit boxes are written
    // too only while no elevation data is loaded, so loaded terrain keeps its limits.
    if (v.gps_fix_count > 0) {
      GpsTerrainState& g = app.gps.terrain;
      const std::pair<platform::TextBox*, double> values[] = {
          {&g.gps_long_min_val_tb, b.longitude_min}, {&g.gps_long_max_val_tb, b.longitude_max},
          {&g.gps_lat_min_val_tb, b.latitude_min},   {&g.gps_lat_max_val_tb, b.latitude_max}};
      for (const auto& [box, value] : values) box->set_text(number_text(value));
      if (!g.elevation_data_loaded) {
        const std::pair<platform::TextBox*, double> limits[] = {
            {&g.gps_long_min_lim_val_tb, b.longitude_min}, {&g.gps_long_max_lim_val_tb, b.longitude_max},
            {&g.gps_lat_min_lim_val_tb, b.latitude_min},   {&g.gps_lat_max_lim_val_tb, b.latitude_max}};
        for (const auto& [box, value] : limits) box->set_text(number_text(value));
      }
    }
  } catch (const std::bad_alloc&) {
    // On allocation failure the rows are emptied before they go back, so the pool holds empty rows
    // rather than half-built ones.
    rows = GpsGraphRows{};
    app.dialogs.message(std::string(kLoadAllocationMessage) + "new_3d_data_array_gps");
  }
  p.new_3d_data_array_gps = std::move(rows.position);
  p.new_3d_data_array_shadow_gps = std::move(rows.shadow);
  p.new_3d_data_array_gps_colour = std::move(rows.colour);
}

}  // namespace trevant
