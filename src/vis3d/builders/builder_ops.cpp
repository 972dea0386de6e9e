/*
 * Wires the 3-D instance builders into the application object and holds the steps they share.
 * install_vis_builders fills the name-to-builder table, wraps the whole-track GPS builder, plugs
 * load and redraw steps, and chains hooks from analysis, heading, display, bookmarks and GPS so
 * that changes rebuild instances through rebuild_tracking_instances and call_builder. A
 * LoadSweepMemory shared by those closures lets the rebuild hooks defer to the single post-load
 * sweep while a load is running. Builders open with range and pool checks, then hand split views,
 * offsets and colour inputs to their kernels; the file also manages the per-instance pools, the
 * pass_data vector store and the 2-D strip arrays.
 */
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/dead_reckoning_exports.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/heading.h"
#include "analysis/heading_state.h"
#include "analysis/pressure_ops.h"
#include "analysis/vedba.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/hooks.h"
#include "bookmarks/bookmark_state.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "render/frame/frame_driver.h"
#include "app/render_state.h"
#include "render/frame/strip_envelopes.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/full_mag_ops.h"
#include "vis3d/builders/histogram_ops.h"
#include "vis3d/builders/item_lists_ops.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/parallel_node_ops.h"
#include "vis3d/builders/sphere_rose_gps_ops.h"
#include "vis3d/builders/strip_data.h"
#include "vis3d/builders/urchin_ops.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

void follow_white_lines(const App& app, Visualisation& v) {
  // Instances that do not follow the white lines keep their own range; the others get the
  // white-line range narrowed to int32, which the opening then clips to the split.
  if (!v.white_line_window) return;
  const WhiteLineRange w = white_line_range(app);
  v.start_event = static_cast<std::int32_t>(w.first);
  v.stop_event = static_cast<std::int32_t>(w.last);
}

SplitView split_of(const App& app) {
  // Until the store reports a split ready, a default SplitView is returned instead of one pointing
  // into graph_data.
  if (!app.store.split_ready()) return {};
  return {app.store.graph_data.data(), app.store.target_events};
}

MagnetometerOffsets mag_offsets(const App& app) { return {app.analysis.magxoff, app.analysis.magyoff, app.analysis.magzoff}; }

std::int64_t wanted_rows(const App& app) {
  // The larger of the per-file and split event counts, so pools sized once hold either; for
  // example, 100000 per file and a 120000-event split give 120000 rows.
  return std::max(app.store.events_per_file, app.store.target_events);
}

ColourInputs colour_inputs(const App& app) {
  ColourInputs c;
  c.bank = app.vis3d.colourmap_bank_array;
  c.working = app.vis3d.colourmap_bank;
  c.marked_colours = app.bookmarks.marked_events_colours_array;
  c.differentials = app.differentials.differential_channels_array;
  c.mag = mag_offsets(app);
  return c;
}

PointRows point_rows(InstancePools& p) {
  // Spans over the pools' five point arrays; they stay valid only while those arrays are not
  // reallocated.
  return {p.new_3d_data_array.span(), p.new_3d_data_colour_array.span(), p.new_3d_temp_data_array.span(),
          p.new_3d_temp_data_array_origin.span(), p.new_3d_data_array_reference.span()};
}

namespace {

// A build that took at least this long shows the scene's "Building ..." sign before it runs again.
constexpr double kLongBuildMs = 500;

// Puts the "Building ..." sign of instance k on the screen before its build, when the scene is
// shown: the sign the mouse's press drew (the release builds), or, after a build of k that took
// long, a frame drawn with it now. The window's pending paints then run (no input, no main-loop
// pass), so the sign shows while the build holds the window's thread. Returns the sign's slot
// before, for after the build.
int announce_build(App& app, int k) {
  SceneFrameState& s = app.render.scene;
  const int before = s.building_sign_slot;
  if (!app.render.render3d || k < 0 || k >= kVisualisationSlots) return before;
  // Same slot: the press already drew this instance's sign, so only the pending paints need to
  // run.
  if (before != k) {
    // A quick previous build (under 500 ms, or 0 after clear_instance_pools) shows no sign; a
    // previous 320 ms returns at once, while 740 ms draws a frame with the sign.
    if (app.builders.last_build_ms[static_cast<std::size_t>(k)] < kLongBuildMs) return before;
    s.building_sign_slot = k;
    app.mainloop.opengl_state_change = true;
    call_opengl_create(app);
  }
  // process_events is optional; when it is unset, the sign slot is set but no paint is forced
  // before the build.
  if (app.io.branches.process_events) app.io.branches.process_events();
  return before;
}

}  // namespace

void call_builder(App& app, std::string_view name, int k) {
  // An empty name, an unknown name or a registered name with an empty callable does nothing: no
  // sign, no timing and no frame request.
  if (name.empty()) return;
  auto it = app.builders.builder_table.find(name);
  if (it == app.builders.builder_table.end() || !it->second) return;
  // The sign is put up before timing starts, so drawing it is not counted as build time.
  const int sign_before = announce_build(app, k);
  const auto started = std::chrono::steady_clock::now();
  it->second(app, k);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // Only valid slots record their time, which announce_build reads before the slot's next build.
  if (k >= 0 && k < kVisualisationSlots) app.builders.last_build_ms[static_cast<std::size_t>(k)] = ms;
  // Builds of 500 ms or more are logged in whole milliseconds with a one-based instance number;
  // 812.6 ms on slot 0 prints "instance 1 took 812 ms".
  if (ms >= kLongBuildMs)
    app.console.write_line(std::string(name) + " of instance " + std::to_string(k + 1) + " took " +
                           std::to_string(static_cast<long long>(ms)) + " ms");
  // The build is done: its sign goes (another instance's owed build keeps its own).
  app.render.scene.building_sign_slot = sign_before == k ? -1 : sign_before;
  // A finished build asks for a frame: within a mouse handler the handler's own frame shows it,
  // elsewhere (a page control, a load) the main loop's next pass draws it.
  app.mainloop.opengl_state_change = true;
}

namespace {

bool valid_slot(int k) { return k >= 0 && k < kVisualisationSlots; }

Visualisation& instance(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

// The counter is clamped to the slot count, so loops over created instances stay inside myViz even
// when it is negative or too large.
int created(const App& app) { return std::clamp(app.vis3d.myVizCreated, 0, kVisualisationSlots); }

// The common opening: tracking gate, white-line range, range clipped to the split, the start and
// stop labels. False when the instance is not built.
bool opening(App& app, int k) {
  if (!valid_slot(k)) return false;
  Visualisation& v = instance(app, k);
  // Instances that are not tracking, or a store with no split, are left untouched.
  if (!v.tracking || !app.store.split_ready()) return false;
  // Pools are checked before any range work, so a refused instance keeps its range and labels
  // unchanged.
  if (!ensure_instance_pools(app, k)) return false;
  follow_white_lines(app, v);
  const SplitView split = split_of(app);
  // The range is clipped to the split's n events before the labels are read from those events.
  clip_range(v, split.n);
  // Index 0 receives the start event's time label and index 1 the stop event's, both into instance
  // k of myViz.
  translate_chars_to_number_array_1d2d_startstop_timedate(app.vis3d.myViz, time_label_of_event(split, v.start_event), 0, k);
  translate_chars_to_number_array_1d2d_startstop_timedate(app.vis3d.myViz, time_label_of_event(split, v.stop_event), 1, k);
  return true;
}

}  // namespace

bool builder_opening(App& app, int k) { return opening(app, k); }

namespace {

std::int64_t strip_rows(const App& app) { return wanted_rows(app); }

// The strip's arrays for the loaded split; false when the strip is off or nothing is loaded.
bool ensure_strip_arrays(App& app) {
  BuildersState& b = app.builders;
  // The strip needs its checkbox on, a ready split and io.cyto off; if any of these fails, the
  // arrays are left as they are.
  if (!b.enable_2d_trace_cb_val || !app.store.split_ready() || app.io.cyto) return false;
  const auto rows = static_cast<std::size_t>(strip_rows(app));
  try {
    // The arrays only grow, so a shorter split reuses the longer buffers, and growing zero-fills
    // them. For 1000 rows: graph_data_d gets 2 * kStripCurves * 1000 floats, graph_data_d2 4000
    // and graph_data_d2c 8000.
    if (b.graph_data_d.size() < 2 * kStripCurves * rows) b.graph_data_d.assign(2 * kStripCurves * rows, 0.0f);
    if (b.graph_data_d2.size() < 4 * rows) b.graph_data_d2.assign(4 * rows, 0.0f);
    if (b.graph_data_d2c.size() < 8 * rows) b.graph_data_d2c.assign(8 * rows, 0.0f);
  } catch (const std::bad_alloc&) {
    // On failure all three arrays are emptied and the checkbox value is turned off, so later calls
    // return false at once instead of retrying the allocation.
    b.graph_data_d.clear();
    b.graph_data_d2.clear();
    b.graph_data_d2c.clear();
    app.console.write_line("Memory allocation error: graph_data_d; the 2-D strip stays empty");
    app.dialogs.message(std::string(kLoadAllocationMessage) + "graph_data_d");
    b.enable_2d_trace_cb_val = false;
    return false;
  }
  return true;
}

void strip_part(App& app, StripPart part) {
  if (!ensure_strip_arrays(app)) return;
  // Only the curves of this part are rewritten in graph_data_d; the other curves keep their last
  // values.
  strip_curves_y(split_of(app), mag_offsets(app), strip_part_curves(part), app.builders.graph_data_d);
  strip_curves_written();  // the strip's envelopes follow
}

// Second smoothing: the instance's settings held to their floors.
void hold_second_smoothing(Visualisation& v) {
  // Floors only: larger settings are left alone.
  v.second_smoothing_window = std::max(v.second_smoothing_window, kSecondSmoothingMin);
  v.pitch_smoothing_window = std::max(v.pitch_smoothing_window, kPitchSmoothingMin);
  v.depth_diff_step = std::max(v.depth_diff_step, kDepthDiffStepMin);
  // The negated test also replaces a NaN mass with the floor.
  if (!(v.body_mass >= kBodyMassMin)) v.body_mass = kBodyMassMin;
}

// assign replaces the contents, so the vector is zeroed even when it is already n long.
void size_events(std::vector<double>& a, std::size_t n) { a.assign(n, 0.0); }

// Every event is marked selected (1); the invert checkbox flips these flags in place.
void set_all_selected(BuildersState& b) { std::fill(b.sky_sphere_selected.begin(), b.sky_sphere_selected.end(), 1); }

void register_builders(App& app) {
  auto& t = app.builders.builder_table;
  // Each entry wraps its free function in a lambda, so the table holds uniform (App&, int)
  // callables.
  t["opengl_1d2d_dotplot_arrays_new_vis"] = [](App& a, int k) { opengl_1d2d_dotplot_arrays_new_vis(a, k); };
  t["calculate_opengl_ball_array_new_vis"] = [](App& a, int k) { calculate_opengl_ball_array_new_vis(a, k); };
  t["create_dead_reckoned_arrays_new_vis"] = [](App& a, int k) { create_dead_reckoned_arrays_new_vis(a, k); };
  t["opengl_1d2d3d_dotplot_arrays_new_vis"] = [](App& a, int k) { opengl_1d2d3d_dotplot_arrays_new_vis(a, k); };
  // The sweep names added after these sets get empty entries only where no builder took the name,
  // and call_builder skips those entries.
  register_histogram_builders(app);
  register_parallel_node_builders(app);
  register_full_mag_builders(app);
  // The other names stay empty until their builders exist.
  for (std::string_view name : kSweepBuilderNames) t.try_emplace(std::string(name));
}

void register_caches_and_buttons(App& app) {
  BuildersState& b = app.builders;
  // The callback inverts every sky-sphere flag (nonzero to 0, 0 to 1); it holds b by reference,
  // and the button's lambda holds app by reference, so the application object must outlive both.
  app.mainloop.control_caches.add_checked(b.opengl_even_invert_select_pads_cb, b.opengl_even_invert_select_pads_cb_val,
                                          [&b] {
                                            for (auto& c : b.sky_sphere_selected) c = c ? 0 : 1;
                                          });
  b.opengl_even_select_reset.clicked.connect([&app] { opengl_even_select_reset_Click(app); });
}

// What a load's sweep keeps from one load to the next, shared by the load steps, the sweep hooks
// and the GPS track's builder entry that hold it (one per application object).
struct LoadSweepMemory {
  // A split is loading and its sweep (the post-load step "rebuild_sweep") is still to come: the
  // derived-channel steps before it leave the instances to that one sweep, which builds each
  // tracking instance once from all of them.
  bool due = false;
  bool sweeping = false;  // the load's sweep runs
  // What each whole-track GPS instance was last built from (whole_track_fingerprint; 0 none).
  std::array<std::uint64_t, kVisualisationSlots> whole_track_built_from{};

  // Hooks defer only while the main loop is in its loading phase and the sweep is still due; once
  // rebuild_sweep clears due, or outside loading, they rebuild at once.
  bool left_to_load_sweep(const App& app) const { return due && app.mainloop.phase == LoopPhase::Loading; }
};
using SweepMemory = std::shared_ptr<LoadSweepMemory>;

// The GPS track that shows the whole file is the same whichever split is loaded: the load's sweep
// leaves it as it is while its fix table and settings are those it was built from.
void keep_whole_tracks_across_splits(App& app, const SweepMemory& m) {
  auto it = app.builders.builder_table.find("create_gps_graph_arrays_new_vis");
  // With no GPS track builder in the table, or an empty one, there is nothing to wrap.
  if (it == app.builders.builder_table.end() || !it->second) return;
  // The previous builder moves into the new closure, so the table entry now runs the fingerprint
  // check before building.
  it->second = [m, build = std::move(it->second)](App& a, int k) {
    if (!valid_slot(k)) return;
    std::uint64_t& built_from = m->whole_track_built_from[static_cast<std::size_t>(k)];
    const std::uint64_t now = whole_track_fingerprint(a, k);
    // A negative fix count counts as 0.
    const auto fixes = static_cast<std::size_t>(std::max<std::int64_t>(a.gps.table.GPS_coords, 0));
    // The build is skipped only inside the load's sweep, when the fingerprint is nonzero, matches
    // the last build, and the GPS array still holds three values per fix; 2000 fixes need 6000
    // values.
    if (m->sweeping && now != 0 && now == built_from && a.builders.pools[k].new_3d_data_array_gps.size() == 3 * fixes)
      return;
    // Cleared before building, so a build that leaves the array empty records no fingerprint and
    // the next sweep builds again.
    built_from = 0;
    build(a, k);
    if (!a.builders.pools[k].new_3d_data_array_gps.empty()) built_from = now;
  };
}

void plug_steps(App& app, const SweepMemory& m) {
  MainLoopState& ml = app.mainloop;
  // The first step of every load (the strip's smoothing channels, plugged by the instance model)
  // also marks the load's sweep as due.
  if (LoopStep* first = find_step(ml.load_sequence, "create_3d_2d_smoothing_channels"))
    first->run = [m, made = std::move(first->run)](App& a) {
      // The wrapped step keeps the instance model's own work and only adds the due flag; if no
      // step has that name, due is never set and the hooks never defer.
      m->due = true;
      if (made) made(a);
    };
  plug_step(ml.post_load_pipeline, "tracking_instances_whole_split", [](App& a) { tracking_instances_whole_split(a); });
  plug_step(ml.post_load_pipeline, "rebuild_sweep", [m](App& a) {
    // due is cleared before the sweep, so left_to_load_sweep is false for the rest of the load.
    // sweeping is true only around this Load sweep, which is what lets the GPS wrapper skip
    // unchanged whole tracks.
    m->due = false;
    m->sweeping = true;
    rebuild_tracking_instances(a, SweepVariant::Load);
    m->sweeping = false;
  });
  plug_step(ml.post_load_pipeline, "create_marked_events_new_vis", [](App& a) { create_marked_events_new_vis(a); });
  plug_step(ml.post_load_pipeline, "transfer_graph_data_to_double", [](App& a) { transfer_graph_data_to_double(a); });
  // The predicate lets this redraw step run only when white_lines_changed is set.
  plug_step(ml.redraw_sequence, "rebuild_white_line_instances", [](App& a) { rebuild_white_line_instances(a); },
            [](const App& a) { return a.mainloop.white_lines_changed; });
}

void plug_hooks(App& app, const SweepMemory& m) {
  // The hooks that take no App argument capture this pointer, so the application object must
  // outlive them.
  App* p = &app;
  // Each rebuild hook checks left_to_load_sweep first: during a load, before rebuild_sweep, it
  // does nothing, because that sweep will build every tracking instance once.
  chain<>(app.analysis.hooks.rebuild_tracking_instances, std::function<void()>([p, m] {
            if (!m->left_to_load_sweep(*p)) rebuild_tracking_instances(*p, SweepVariant::Standard);
          }));
  chain<>(app.analysis.hooks.rebuild_tracking_instances_no_rose, std::function<void()>([p, m] {
            if (!m->left_to_load_sweep(*p)) rebuild_tracking_instances(*p, SweepVariant::NoRose);
          }));
  chain<std::string_view>(app.analysis.hooks.refresh_3d_copy, std::function<void(std::string_view)>([p](std::string_view what) {
    BuildersState& b = p->builders;
    // The vector store is refreshed only when pass_data already holds data, while the strip part
    // is always rewritten; "acc" rewrites the raw acceleration curves, "static_acc" the smoothed
    // ones, and any other name does nothing.
    const bool held = !b.pass_data.empty();
    if (what == "acc" || what == "static_acc") {
      if (held) transfer_acc_data_to_pass_data(*p);
      if (what == "acc") transfer_graph_data_to_double_acc(*p);
      else transfer_graph_data_to_double_acc_sm(*p);
    } else if (what == "mag" || what == "mag_smooth") {
      if (held) transfer_mag_data_to_pass_data(*p);
      transfer_graph_data_to_double_mag_sm(*p);
    } else if (what == "marked_events") {
      // The strip's marked band is rewritten before the pie statistics and the file-wide marks are
      // recomputed.
      _3d_2d_marked_events_graph_data_transfer(*p);
      create_marked_events_new_vis(*p);
    }
  }));
  chain<>(app.heading.hooks.update_3d, std::function<void()>([p, m] {
            if (!m->left_to_load_sweep(*p)) rebuild_tracking_instances(*p, SweepVariant::Standard);
          }));
  chain<>(app.heading.hooks.rebuild_tracking_views, std::function<void()>([p, m] {
            if (m->left_to_load_sweep(*p)) return;
            // A new smoothed heading: the tracking instances show the view.
            for (int k = 0; k < created(*p); ++k) {
              Visualisation& v = instance(*p, k);
              if (!v.tracking) continue;
              // The view's extremes become each tracking instance's range before the NoDayMode
              // sweep rebuilds them.
              v.start_event = p->mainloop.Left_extreme_value;
              v.stop_event = p->mainloop.Right_extreme_value;
            }
            rebuild_tracking_instances(*p, SweepVariant::NoDayMode);
          }));
  chain<App&>(app.display.recalc_3d_accel_trace, std::function<void(App&)>([](App& a) { recalc_3d_accel_trace(a); }));
  chain<App&>(app.display.white_lines_clicked, std::function<void(App&)>([](App& a) { white_line_click_rebuild(a); }));
  // Followers are appended and do not check the load sweep: each view change sweeps with
  // ViewChange.
  app.display.view_followers.push_back([](App& a) { rebuild_tracking_instances(a, SweepVariant::ViewChange); });
  // New marks: the strip's band, then the tracking instances that filter or colour by them (the
  // sweep's variant recomputes the pie statistics before and inside it).
  chain<App&>(app.bookmarks.refresh_marked_event_views, std::function<void(App&)>([m](App& a) {
                // The strip's band is always updated; with the new 3-D system on and no load sweep
                // pending, the MarkedEvents sweep runs; otherwise only the pie statistics and
                // file-wide marks are refreshed.
                _3d_2d_marked_events_graph_data_transfer(a);
                if (a.vis3d.opengl_new_system_enable && !m->left_to_load_sweep(a))
                  rebuild_tracking_instances(a, SweepVariant::MarkedEvents);
                else
                  create_marked_events_new_vis(a);
              }));
  // A bookmark's new category: the views of the behaviour channel (the dead-reckoned track's
  // category labels) are rebuilt by the standard sweep.
  chain<App&>(app.bookmarks.rebuild_category_views, std::function<void(App&)>([m](App& a) {
                if (!m->left_to_load_sweep(a)) rebuild_tracking_instances(a, SweepVariant::Standard);
              }));
  chain<App&, int>(app.vis3d.rebuild_instance, std::function<void(App&, int)>([](App& a, int k) { rebuild_instance(a, k); }));
  chain<App&>(app.vis3d.create_marked_events_new_vis, std::function<void(App&)>([](App& a) { create_marked_events_new_vis(a); }));
  chain<App&>(app.vis3d.opengl_1d2d3d_dotplot_colour_arrays, std::function<void(App&)>([](App& a) {
                for (int k = 0; k < created(a); ++k) {
                  const Visualisation& v = instance(a, k);
                  // Only tracking instances of types 2 and 12 get their colours recomputed; their
                  // positions stay as built.
                  if (v.tracking && (v.type == 2 || v.type == 12)) opengl_1d2d3d_dotplot_colour_arrays_new_vis(a, k);
                }
              }));
  chain<>(app.gps.sync.after_smooth_gps_vel, std::function<void()>([p, m] {
            // A newly smoothed GPS velocity rebuilds the dead-reckoning instances unless the
            // load's sweep is still due.
            if (!m->left_to_load_sweep(*p)) rebuild_dead_reckoning_instances(*p);
          }));
}

}  // namespace

void install_vis_builders(App& app) {
  BuildersState& b = app.builders;
  // Without this flag, a second call would register every hook again and wrap the GPS builder
  // twice.
  if (b.installed) return;
  b.installed = true;
  register_builders(app);
  install_sphere_rose_gps_builders(app);
  register_caches_and_buttons(app);
  // One memory object is shared by the GPS wrapper, the load steps and the hooks; the shared_ptr
  // keeps it alive while any of those closures holds it.
  const SweepMemory memory = std::make_shared<LoadSweepMemory>();
  // The wrapper only replaces an entry already in the table, so it runs after all registrations
  // above.
  keep_whole_tracks_across_splits(app, memory);
  plug_steps(app, memory);
  plug_hooks(app, memory);
  install_3d_item_lists(app);
  install_dr_exports(app);
  install_urchin(app);
  // The 3-D frame reads the vector store and the sky selection, and fills the store on show.
  Render3dState& r = app.render;
  r.transfer_acc_data_to_pass_data = [](App& a) { transfer_acc_data_to_pass_data(a); };
  r.transfer_mag_data_to_pass_data = [](App& a) { transfer_mag_data_to_pass_data(a); };
  // The renderer gets pass_data as a read-only span taken on each call, so the span follows any
  // reallocation.
  r.pools.pass_data = [](const App& a) { return std::span<const double>(a.builders.pass_data.span()); };
}

// ---- pools ----

bool ensure_instance_pools(App& app, int k) {
  if (!valid_slot(k)) return false;
  BuildersState& b = app.builders;
  // A refused slot stays refused until clear_instance_pools or tracking_instances_whole_split
  // clears the flag, so a failed allocation is not retried on every build.
  if (b.pools_refused[static_cast<std::size_t>(k)]) return false;
  const PoolNeeds needs = pool_needs(instance(app, k).type);
  const std::int64_t rows = wanted_rows(app);
  InstancePools& p = b.pools.write(k);
  // Pools that already hold what this type needs for this row count are kept as they are.
  if (p.holds(needs, rows)) return true;
  std::string failed;
  // The limit is the override when one is set; otherwise it is the available memory the platform
  // reports.
  const std::uint64_t limit = app.arrays.memory_limit_override.value_or(available_memory_bytes());
  // A request above the limit is refused without trying, blaming the first needed array in this
  // order: points, 3-D histogram, sky sphere, bin heights.
  if (p.bytes_to_provide(needs, rows) > limit) {
    failed = needs.points ? "new_3d_data_array" : needs.hist3d ? "opengl_3d_graph_array_new_vis"
             : needs.sky  ? "sky_sphere_new_vis"
                          : "bin_heights";
  } else {
    try {
      // Only an exception counts as failure: after a normal return, failed is cleared. A bad_alloc
      // that left no name blames new_3d_data_array.
      p.provide(needs, rows, failed, b.fail_pool_for_tests);
      failed.clear();
    } catch (const std::bad_alloc&) {
      if (failed.empty()) failed = "new_3d_data_array";
    }
  }
  if (failed.empty()) return true;
  // On failure the partly provided pools are released, the slot is marked refused, and the error
  // goes to both the console and a dialog.
  p.release();
  b.pools_refused[static_cast<std::size_t>(k)] = true;
  app.console.write_line("Memory allocation error: " + failed + " of 3-D instance " + std::to_string(k + 1) +
                         "; the instance is not built");
  app.dialogs.message(std::string(kLoadAllocationMessage) + failed);
  return false;
}

void clear_instance_pools(App& app, int k) {
  if (!valid_slot(k)) return;
  // The slot is fully reset: refusal, last build time (so its next build shows no sign) and pools.
  // The sky-sphere selection is shared, so it is reset for every instance.
  app.builders.pools_refused[static_cast<std::size_t>(k)] = false;
  app.builders.last_build_ms[static_cast<std::size_t>(k)] = 0;
  app.builders.pools.write(k).clear();
  set_all_selected(app.builders);
}

bool copy_instance_pools(App& app, int from, int to) {
  // Invalid slots or a copy onto itself fail without any message.
  if (!valid_slot(from) || !valid_slot(to) || from == to) return false;
  BuildersState& b = app.builders;
  std::string failed;
  try {
    // An oversized source raises bad_alloc itself, so it takes the same failure path as a failed
    // copy.
    if (b.pools[from].bytes() > app.arrays.memory_limit_override.value_or(available_memory_bytes()))
      throw std::bad_alloc();
    copy_instance_pools(b.pools[from], b.pools.write(to), failed, b.fail_pool_for_tests);
    // A successful copy lifts any refusal on the target slot.
    b.pools_refused[static_cast<std::size_t>(to)] = false;
    return true;
  } catch (const std::bad_alloc&) {
    if (failed.empty()) failed = "new_3d_data_array";
    // A failed copy releases the target's pools and marks the target refused.
    b.pools.write(to).release();
    b.pools_refused[static_cast<std::size_t>(to)] = true;
    app.console.write_line("Memory allocation error: " + failed + "; the copy is not made");
    app.dialogs.message(std::string(kLoadAllocationMessage) + failed);
    return false;
  }
}

// ---- builders ----

void opengl_1d2d_dotplot_arrays_new_vis(App& app, int k) {
  app.trace("opengl_1d2d_dotplot_arrays_new_vis");
  // Nothing is built when the opening fails: invalid slot, not tracking, no split, or refused
  // pools.
  if (!opening(app, k)) return;
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  DotPlotInputs in{split_of(app), mag_offsets(app), b.sky_sphere_selected, app.overlay.values_slider_value};
  build_dotplot_1d2d(in, colour_inputs(app), v, point_rows(b.pools.write(k)));
}

void opengl_1d2d_dotplot_arrays_col_new_vis(App& app, int k) {
  app.trace("opengl_1d2d_dotplot_arrays_col_new_vis");
  // Recolouring skips the tracking check and the white-line range; it needs only the slot, the
  // split and the pools, and still clips the range before colouring.
  if (!valid_slot(k) || !app.store.split_ready() || !ensure_instance_pools(app, k)) return;
  Visualisation& v = instance(app, k);
  const SplitView split = split_of(app);
  clip_range(v, split.n);
  const EventFilter filter(split, app.builders.sky_sphere_selected, v.marked_events_filter);
  point_colours(split, filter, colour_inputs(app), kDotPlotColourList, v, point_rows(app.builders.pools.write(k)));
}

void calculate_opengl_ball_array_new_vis(App& app, int k) {
  app.trace("calculate_opengl_ball_array_new_vis");
  if (!opening(app, k)) return;
  BuildersState& b = app.builders;
  const SplitView split = split_of(app);
  // pass_data is refilled whenever its size is not kPassDataVectors * 3 values per split event; a
  // new split length therefore runs both transfers before the ball is built.
  if (b.pass_data.size() != static_cast<std::size_t>(kPassDataVectors * 3 * split.n)) {
    transfer_acc_data_to_pass_data(app);
    transfer_mag_data_to_pass_data(app);
  }
  Visualisation& v = instance(app, k);
  BallInputs in{split, mag_offsets(app), b.sky_sphere_selected, b.pass_data.span(), app.overlay.values_slider_value};
  build_ball(in, colour_inputs(app), v, point_rows(b.pools.write(k)));
}

void calculate_opengl_ball_colour_array_new_vis(App& app, int k) {
  app.trace("calculate_opengl_ball_colour_array_new_vis");
  if (!valid_slot(k) || !app.store.split_ready() || !ensure_instance_pools(app, k)) return;
  Visualisation& v = instance(app, k);
  const SplitView split = split_of(app);
  clip_range(v, split.n);
  const EventFilter filter(split, app.builders.sky_sphere_selected, v.marked_events_filter);
  // The same recolouring path as the dot plot's, using the ball's colour list.
  point_colours(split, filter, colour_inputs(app), kBallColourList, v, point_rows(app.builders.pools.write(k)));
}

void rebuild_instance(App& app, int k) {
  if (!valid_slot(k)) return;
  // The Standard builder name for the instance's type and the quillan setting, run through
  // call_builder so the build gets its sign and timing.
  call_builder(app, sweep_builder(instance(app, k).type, app.io.quillan, SweepVariant::Standard), k);
}

// ---- vector store ----

namespace {
// pass_data for the loaded split; false when nothing is loaded or the memory cannot be had.
bool ensure_pass_data(App& app) {
  if (!app.store.split_ready()) return false;
  BuildersState& b = app.builders;
  const auto want = static_cast<std::size_t>(kPassDataVectors * 3 * app.store.target_events);
  // A matching size keeps the existing values; any other size drops the old array first, so the
  // old and new arrays are never held at once.
  if (b.pass_data.size() == want) return true;
  try {
    b.pass_data.reset();
    b.pass_data = ZeroedArray<double>(want);
  } catch (const std::bad_alloc&) {
    app.console.write_line("Memory allocation error: pass_data");
    app.dialogs.message(std::string(kLoadAllocationMessage) + "pass_data");
    return false;
  }
  return true;
}
}  // namespace

void transfer_acc_data_to_pass_data(App& app) {
  app.trace("transfer_acc_data_to_pass_data");
  app.console.write_line("transfer_data_to_pass_data");
  app.console.write_line("transfer_acc_data_to_pass_data");
  BuildersState& b = app.builders;
  if (ensure_pass_data(app)) {
    const SplitView split = split_of(app);
    // wlvector_data is zeroed, then entries 3 to 5 get the acceleration at event
    // Left_extreme_value plus the values slider; outside the split they stay 0.
    b.wlvector_data.fill(0.0);
    const std::int64_t w = app.mainloop.Left_extreme_value + app.overlay.values_slider_value;
    if (w >= 0 && w < split.n)
      for (int c = 0; c < 3; ++c) b.wlvector_data[static_cast<std::size_t>(3 + c)] = split.at(CH_ACC_X + c, w) / 4096.0;
    fill_pass_data_acc(split, b.pass_data.span());
  }
  // A redraw is requested even when pass_data could not be allocated.
  app.mainloop.request_redraw();
  app.console.write_line("Exit transfer_data_to_pass_data");
}

void transfer_mag_data_to_pass_data(App& app) {
  app.trace("transfer_mag_data_to_pass_data");
  BuildersState& b = app.builders;
  if (ensure_pass_data(app)) {
    // The speed offsets come from the derived state and are separate from the magnetometer
    // offsets.
    const MagnetometerOffsets speed{app.derived.magspdxoff, app.derived.magspdyoff, app.derived.magspdzoff};
    fill_pass_data_mag(split_of(app), mag_offsets(app), speed, b.pass_data.span());
    // The older system's pressure-range hook runs only when it is set.
    if (app.vis3d.older.opengl_pressure_range_calculate) app.vis3d.older.opengl_pressure_range_calculate(app);
  }
  app.mainloop.request_redraw();
}

// ---- pie statistics, second smoothing, undulation ----

void create_marked_events_new_vis(App& app, int) {
  BuildersState& b = app.builders;
  // This runs on the first call or while render3d is set; otherwise the previous pie lists stay.
  if (!b.first_run && !b.render3d) return;
  app.trace("create_marked_events_new_vis");
  // The lists are reset before the split check, so with no split they end up empty and first_run
  // is still cleared.
  b.pie = PieLists{};
  b.first_run = false;
  if (!app.store.split_ready()) return;
  const auto marked = std::as_const(app.store).channel(CH_MARKED_EVENTS);
  b.pie = pie_statistics(marked, app.mainloop.Left_extreme_value, app.mainloop.Right_extreme_value);
  // Publish the split's marked events into the whole file's array.
  auto& global = app.store.marked_events_global;
  // The split number is held to at least 1 before its first event in the whole file is found.
  const std::int64_t start =
      split_start_event(std::max<std::int64_t>(app.mainloop.split_loaded_tb_value, 1), app.store.initial_events_per_file);
  const auto size = static_cast<std::int64_t>(global.size());
  if (start >= 0 && start < size) {
    // Only as many marks as fit after start are copied; with a global array of 1000, start 900 and
    // 200 marks, 100 are copied.
    const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(marked.size()), size - start);
    global.write(static_cast<std::size_t>(start), marked.first(static_cast<std::size_t>(count)));
  }
}

void second_smoothed_acc_loop(App& app, int k) {
  app.trace("second_smoothed_acc_loop");
  if (!valid_slot(k) || !app.store.split_ready()) return;
  Visualisation& v = instance(app, k);
  hold_second_smoothing(v);
  const auto n = static_cast<std::size_t>(app.store.target_events);
  auto& out = app.builders.opengl_3d_graph_array_new_vis_second_smoothed_acc;
  // Sized, not cleared: the smoothing writes every value, its ends included.
  out.resize(3 * n);
  // Each axis fills its own third of out: x in [0, n), y in [n, 2n), z in [2n, 3n).
  for (int a = 0; a < 3; ++a)
    centred_mean(std::as_const(app.store).channel(CH_ACC_X + a), 4096.0, v.second_smoothing_window,
                 std::span<double>(out).subspan(static_cast<std::size_t>(a) * n, n));
}

void second_pitch_smoothing(App& app, int k) {
  app.trace("second_pitch_smoothing");
  if (!valid_slot(k) || !app.store.split_ready()) return;
  Visualisation& v = instance(app, k);
  hold_second_smoothing(v);
  auto& out = app.builders.opengl_3d_graph_array_new_vis_second_pitch_smoothed;
  out.resize(static_cast<std::size_t>(app.store.target_events));  // every value written below
  centred_mean(std::as_const(app.store).channel(CH_PITCH), 500.0, v.pitch_smoothing_window, out);
  // The depth rate reads this pitch, so it is recomputed right after the pitch.
  second_depth_diff(app, k);
}

void second_depth_diff(App& app, int k) {
  app.trace("second_depth_diff");
  if (!valid_slot(k) || !app.store.split_ready()) return;
  Visualisation& v = instance(app, k);
  hold_second_smoothing(v);
  BuildersState& b = app.builders;
  const auto n = static_cast<std::size_t>(app.store.target_events);
  // A pitch array of the wrong length is replaced by zeros, so depth_rate can read n values even
  // when the pitch was never smoothed.
  if (b.opengl_3d_graph_array_new_vis_second_pitch_smoothed.size() != n) size_events(b.opengl_3d_graph_array_new_vis_second_pitch_smoothed, n);
  size_events(b.opengl_3d_graph_array_new_vis_second_depth_diff, n);
  // The frequency text is parsed: unparsable values, values below 1 and values of 1e9 or more fall
  // back to 1, and fractions are dropped, so "25.6" gives 25.
  const double f = platform::parse_double(app.io.freq_det_val.text()).value_or(0.0);
  const int frequency = f >= 1 && f < 1e9 ? static_cast<int>(f) : 1;
  depth_rate(std::as_const(app.store).channel(CH_PRESSURE_SMOOTH), b.opengl_3d_graph_array_new_vis_second_pitch_smoothed,
             v.depth_diff_step, frequency, b.opengl_3d_graph_array_new_vis_second_depth_diff);
}

void create_new_3d_undulation_array(App& app) {
  app.trace("create_new_3d_undulation_array");
  BuildersState& b = app.builders;
  // A negative event count gives an empty array.
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(app.store.target_events, 0));
  try {
    b.new_3d_undulation_array.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    b.new_3d_undulation_array.clear();
    app.console.write_line("Memory allocation error: new_3d_undulation_array");
    app.dialogs.message(std::string(kLoadAllocationMessage) + "new_3d_undulation_array");
    return;
  }
  undulation(b.undulation_random, b.new_3d_undulation_array);
}

// ---- 2-D strip ----

void transfer_graph_data_to_double(App& app) {
  app.trace("transfer_graph_data_to_double");
  // All strip curves are rewritten, then recalc_3d_accel_trace lays them out for the current view
  // and resets the default amplitudes.
  if (!ensure_strip_arrays(app)) return;
  strip_all_curves_y(split_of(app), mag_offsets(app), app.builders.graph_data_d);
  strip_curves_written();  // the strip's envelopes follow
  recalc_3d_accel_trace(app);
}

void transfer_graph_data_to_double_acc(App& app) { strip_part(app, StripPart::Acc); }
void transfer_graph_data_to_double_acc_sm(App& app) { strip_part(app, StripPart::AccSmooth); }
void transfer_graph_data_to_double_mag_sm(App& app) { strip_part(app, StripPart::MagSmooth); }
void transfer_graph_data_to_double_pressure_sm(App& app) { strip_part(app, StripPart::PressureSmooth); }
void transfer_graph_data_to_double_vedba_sm(App& app) { strip_part(app, StripPart::VedbaSmooth); }
void transfer_graph_data_to_double_vesba_sm(App& app) { strip_part(app, StripPart::VesbaSmooth); }
void transfer_graph_data_to_double_odba_sm(App& app) { strip_part(app, StripPart::OdbaSmooth); }
void transfer_graph_data_to_double_vesbap_sm(App& app) { strip_part(app, StripPart::VesbaPlusSmooth); }
void transfer_graph_data_to_double_acccomp_sm(App& app) { strip_part(app, StripPart::AccCompassSmooth); }

namespace {

// Field f of strip group g's settings record, or null outside the records.
float* strip_field(App& app, int g, int f) {
  // Records are `fields` floats wide, and group g's record starts at g * fields; with 8 fields, g
  // = 2 and f = 3 give index 19. Past the array's end, or with f outside a record, the result is
  // null.
  const int fields = app.vis3d._3d_2d_amp_offs_sliders_fields;
  if (g < 0 || f < 0 || f >= fields) return nullptr;
  const std::size_t i = static_cast<std::size_t>(g) * static_cast<std::size_t>(fields) + static_cast<std::size_t>(f);
  return i < app.builders._3d_2d_amp_offs_sliders.size() ? &app.builders._3d_2d_amp_offs_sliders[i] : nullptr;
}

// The level for a slider: held to the slider's range (the slider could not show more).
int slider_level(double level, const platform::TrackBar& slider) {
  // A non-finite level falls to the minimum; finite levels lose their fraction before clamping, so
  // 12.7 on a 0..10 slider gives 10.
  const double l = std::isfinite(level) ? std::trunc(level) : slider.minimum();
  return static_cast<int>(std::clamp<double>(l, slider.minimum(), slider.maximum()));
}

}  // namespace

void _3d_2d_actuate_smoothing(App& app) {
  app.trace("_3d_2d_actuate_smoothing");
  // The locked strip group decides which smoothing this applies; the level comes from that group's
  // smoothing field, or is 0 when the record is missing.
  const int g = app.builders.which_3d_2d_graphs_controls_locked_val;
  const float* level_field = strip_field(app, g, kStripSmoothingField);
  const double level = level_field ? *level_field : 0.0;
  AnalysisState& a = app.analysis;
  // Each slider is set with its cached value, so the control caches see no change of their own.
  auto apply = [&](platform::TrackBar& slider, int& cache, platform::TextBox* box) {
    const int l = slider_level(level, slider);
    cache = l;
    slider.set_value(l);
    if (box) box->set_text(std::to_string(l));
  };
  switch (g) {
    case 0:
      apply(a.vedba_slider, a.vedba_slider_val, &a.textBox1);
      a.acc_smoothing_level_adjusted = true;
      recalc_vedba(app);
      transfer_graph_data_to_double_acc_sm(app);
      break;
    case 1:
      apply(a.magnetometer_smoothing, a.magnetometer_smoothing_val, &a.magnetometer_smoothing_tb);
      reset_ch108(app);
      transfer_graph_data_to_double_mag_sm(app);
      break;
    case 3:
      apply(app.derived.pressure_smoothing_slider, app.derived.pressure_smoothing_slider_val,
            &app.derived.pressure_smoothing_tb);
      smooth_pressure(app);
      transfer_graph_data_to_double_pressure_sm(app);
      break;
    case 4:
      apply(a.vedba_smoothing, a.vedba_smooth_value, &a.vedba_smooth_tb);
      calc_smooth_vedba(app);
      transfer_graph_data_to_double_vedba_sm(app);
      break;
    case 5:
      apply(a.vesba_smoothing, a.vesba_smoothing_val, &a.vesba_smoothing_tb);
      calculate_vesba_smoothing(app);
      transfer_graph_data_to_double_vesba_sm(app);
      break;
    case 6:
      apply(a.odba_smoothing, a.odba_smooth_value, &a.odba_smoothing_tb);
      calc_smooth_odba(app);
      transfer_graph_data_to_double_odba_sm(app);
      break;
    case 7:
      apply(a.animal_g_smoothing, a.animal_g_smoothing_val, &a.animal_g_smoothing_tb);
      calculate_animal_g_smoothing(app);
      transfer_graph_data_to_double_vesbap_sm(app);
      break;
    case 20:
      apply(app.heading.compass_heading_acc_smoothing_slider, app.heading.compass_heading_acc_smoothing_slider_val,
            &app.heading.compass_heading_acc_smoothing_tb);
      smooth_acc_for_compass_heading(app);
      transfer_graph_data_to_double_acccomp_sm(app);
      break;
    default:
      break;  // the other groups have no smoothing of their own
  }
  // Whatever the group, a 3-D frame is requested, and the pending flag is cleared last, so a group
  // without its own smoothing also drops it.
  app.mainloop.opengl_state_change = true;
  call_opengl_create(app);
  if (float* pending = strip_field(app, g, kStripSmoothingPendingField)) *pending = 0.0f;
}

void recalc_3d_accel_trace(App& app) {
  app.trace("recalc_3d_accel_trace");
  if (!app.store.split_ready()) return;
  BuildersState& b = app.builders;
  const std::int64_t l = app.mainloop.Left_extreme_value, r = app.mainloop.Right_extreme_value;
  // x positions are laid out only when the strip arrays exist; the marked band and default
  // amplitudes still follow the [Left, Right] view either way.
  if (ensure_strip_arrays(app)) strip_view_x(app.store.target_events, l, r, b.graph_data_d, b.graph_data_d2);
  if (b.which_3d_show_2d_trace) _3d_2d_marked_events_graph_data_transfer(app);
  strip_default_amplitudes(split_of(app), l, r, b._3d_2d_amp_offs_sliders, app.vis3d._3d_2d_amp_offs_sliders_fields);
}

void _3d_2d_marked_events_graph_data_transfer(App& app) {
  BuildersState& b = app.builders;
  if (!b.which_3d_show_2d_trace || !app.store.split_ready()) return;
  app.trace("_3d_2d_marked_events_graph_data_transfer");
  // The band arrays grow to 4 and 8 floats per row when they are shorter, for example when the
  // strip's own arrays were never made; existing values are kept.
  if (b.graph_data_d2.size() < static_cast<std::size_t>(4 * strip_rows(app)) ||
      b.graph_data_d2c.size() < static_cast<std::size_t>(8 * strip_rows(app))) {
    try {
      b.graph_data_d2.resize(static_cast<std::size_t>(4 * strip_rows(app)), 0.0f);
      b.graph_data_d2c.resize(static_cast<std::size_t>(8 * strip_rows(app)), 0.0f);
    } catch (const std::bad_alloc&) {
      b.graph_data_d2.clear();
      b.graph_data_d2c.clear();
      // After a failure the count is 0, so no band entries are counted.
      b.graph_data_d2c_count = 0;
      app.dialogs.message(std::string(kLoadAllocationMessage) + "graph_data_d2");
      return;
    }
  }
  // The band covers the view's events; the returned count is kept for later height adjustments.
  b.graph_data_d2c_count = strip_marked_band(std::as_const(app.store).channel(CH_MARKED_EVENTS),
                                             app.mainloop.Left_extreme_value, app.mainloop.Right_extreme_value,
                                             b.opengl_3d_width_val, app.bookmarks.marked_events_colours_array,
                                             b._3d_marked_events_end1, b._3d_marked_events_end2, b.graph_data_d2,
                                             b.graph_data_d2c);
}

void _3d_2d_marked_events_graph_height_adjust(App& app) {
  BuildersState& b = app.builders;
  // This uses the count from the last band transfer, so it only reflects marks written by
  // _3d_2d_marked_events_graph_data_transfer.
  strip_band_height(b.graph_data_d2c_count, b._3d_marked_events_end1, b._3d_marked_events_end2, b.graph_data_d2);
}

// ---- the sweep ----

namespace {

// Whether instance v keeps only marked events: a rose with a marked-event filter, a sky scraper
// counting marked events (the other types' builders always run in the marked-events sweep).
bool reads_marks(const Visualisation& v) {
  return (v.type == 7 && v.marked_events_filter != 0) || (v.type == 5 && v.dubai_marked_events);
}

// The variant instance v is rebuilt by: the marked-events sweep leaves the rose, the sky scraper
// and the GPS track alone unless the instance reads the marks, which then rebuild it.
SweepVariant variant_for(const Visualisation& v, SweepVariant variant) {
  // A rose with a nonzero filter in a MarkedEvents sweep gets its Standard builder name; a dot
  // plot keeps the MarkedEvents name.
  return variant == SweepVariant::MarkedEvents && reads_marks(v) ? SweepVariant::Standard : variant;
}

}  // namespace

void rebuild_tracking_instances(App& app, SweepVariant variant) {
  // Nothing is rebuilt until the new 3-D system is enabled.
  if (!app.vis3d.opengl_new_system_enable) return;
  app.trace("rebuild_tracking_instances");
  const bool quillan = app.io.quillan;
  // The MarkedEvents sweep refreshes the pie statistics first, so the builders read the current
  // marks.
  if (variant == SweepVariant::MarkedEvents) create_marked_events_new_vis(app);
  // For these variants the pie statistics are also recomputed after each tracking instance, within
  // the sweep.
  const bool pie_inside = variant == SweepVariant::ColourBands || variant == SweepVariant::MarkedEvents ||
                          (variant == SweepVariant::ViewChange && !quillan);
  // On load, tracking sky scrapers (type 5) run calculate_dubai_new_vis and then their Load
  // builder in a pass of their own, and the main loop below skips them.
  if (variant == SweepVariant::Load) {
    for (int k = 0; k < created(app); ++k) {
      if (!instance(app, k).tracking || instance(app, k).type != 5) continue;
      call_builder(app, "calculate_dubai_new_vis", k);
      call_builder(app, sweep_builder(5, quillan, SweepVariant::Load), k);
    }
  }
  for (int k = 0; k < created(app); ++k) {
    Visualisation& v = instance(app, k);
    if (!v.tracking) continue;
    if (variant == SweepVariant::ViewChange) {
      v.start_event = app.mainloop.Left_extreme_value;
      v.stop_event = app.mainloop.Right_extreme_value;
      // A sphere with an excluded part recomputes its centre and percentage on the new range.
      if (v.type == 2 && v.exclude_sphere) v.sphere_centre_refresh = v.sphere_percentage_refresh = true;
    }
    if (!(variant == SweepVariant::Load && v.type == 5))
      call_builder(app, sweep_builder(v.type, quillan, variant_for(v, variant)), k);
    if (pie_inside) create_marked_events_new_vis(app);
    // Every tracking instance is marked as showing this data file, whether or not its builder ran.
    instance(app, k).this_datafile = true;
  }
}

void tracking_instances_whole_split(App& app) {
  app.trace("tracking_instances_whole_split");
  BuildersState& b = app.builders;
  // A new split resets the selection and lifts every refusal, so each slot gets one new try.
  set_all_selected(b);
  b.pools_refused.fill(false);
  const std::int64_t rows = wanted_rows(app);
  for (int k = 0; k < kVisualisationSlots; ++k) {
    // Pools follow a new split length; an instance whose pools cannot follow is refused.
    if (b.pools[k].bytes() > 0 && b.pools[k].rows != rows) ensure_instance_pools(app, k);
    // A frozen instance keeps the points that still have rows: the renderer reads point_count rows.
    Visualisation& v = instance(app, k);
    if (!pool_needs(v.type).points) continue;
    const auto held = static_cast<std::int64_t>(b.pools[k].new_3d_data_array.size() / kPointComponents);
    // point_count is clamped to what the pools still hold; 5000 points over pools holding 3000
    // leave 3000.
    v.point_count = static_cast<std::int32_t>(std::clamp<std::int64_t>(v.point_count, 0, held));
  }
  for (int k = 0; k < created(app); ++k) {
    Visualisation& v = instance(app, k);
    if (!v.tracking) continue;
    v.start_event = 0;
    // Tracking instances take the whole split, 0 to target_events - 1, or 0 to 0 when the split is
    // empty.
    v.stop_event = static_cast<std::int32_t>(std::max<std::int64_t>(app.store.target_events - 1, 0));
    v.this_datafile = true;
  }
}

void rebuild_white_line_instances(App& app) {
  if (!app.vis3d.opengl_new_system_enable) return;
  for (int k = 0; k < created(app); ++k) {
    // Instances that do not both track and follow the white lines keep their last build.
    const Visualisation& v = instance(app, k);
    // The view-change names: they include the parallel coordinates, built on their range too.
    if (v.white_line_window && v.tracking)
      call_builder(app, sweep_builder(v.type, app.io.quillan, SweepVariant::ViewChange), k);
  }
}

void white_line_click_rebuild(App& app) {
  if (app.vis3d.opengl_new_system_enable) {
    for (int k = 0; k < created(app); ++k) {
      const Visualisation& v = instance(app, k);
      // Type 50 is rebuilt only when it shows the white-line position and type 9 always, both with
      // quillan off; the pie statistics are refreshed even when the new 3-D system is off.
      if ((v.type == 50 && v.show_white_line_position) || v.type == 9)
        call_builder(app, sweep_builder(v.type, false, SweepVariant::Standard), k);
    }
  }
  create_marked_events_new_vis(app);
}

void opengl_even_select_reset_Click(App& app) {
  app.trace("opengl_even_select_reset_Click");
  BuildersState& b = app.builders;
  set_all_selected(b);
  // The cache follows the box, so the next pass does not invert the fresh selection.
  b.opengl_even_invert_select_pads_cb.set_checked(false);
  b.opengl_even_invert_select_pads_cb_val = false;
  app.mainloop.request_redraw();
}

}  // namespace trevant
