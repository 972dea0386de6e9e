// The XYZ dot plot and its clustering over the application object.
#include <algorithm>
#include <new>
#include <random>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/differential_state.h"
#include "analysis/heading_state.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/mainloop_state.h"
#include "render/frame/frame_driver.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/kmeans.h"
#include "vis3d/builders/xyz_dotplot.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Each entry point checks the slot with this before instance() indexes myViz, which does no check
// of its own.
bool valid_slot(int k) { return k >= 0 && k < kVisualisationSlots; }

Visualisation& instance(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

// The braces follow XyzSources' field order: split, magnetometer offsets, differentials,
// second-smoothed acceleration, depth difference.
XyzSources xyz_sources(const App& app) {
  const BuildersState& b = app.builders;
  return {split_of(app), mag_offsets(app), app.differentials.differential_channels_array,
          b.opengl_3d_graph_array_new_vis_second_smoothed_acc, b.opengl_3d_graph_array_new_vis_second_depth_diff};
}

// The instance's pools and split, for the steps that follow a build.
bool ready(App& app, int k) {
  // The slot is checked first, so the pools are never asked for an out-of-range index.
  return valid_slot(k) && app.store.split_ready() && ensure_instance_pools(app, k);
}

// Each failure is written to the console and shown in a dialog, both naming the array.
void allocation_failed(App& app, const char* name) {
  app.console.write_line(std::string("Memory allocation error: ") + name);
  app.dialogs.message(std::string(kLoadAllocationMessage) + name);
}

std::int64_t points_of(const Visualisation& v, const InstancePools& p) {
  // The stored count is held to the reference rows, so a negative or stale point_count cannot
  // index past them.
  return std::clamp<std::int64_t>(v.point_count, 0, static_cast<std::int64_t>(p.new_3d_data_array_reference.size()));
}

// The k-means work rows of instance k for `rows` points and `events` split events.
bool ensure_kmeans_work(App& app, KmeansWork& w, std::int64_t rows, std::int64_t events) {
  // Each array is reassigned, and zeroed, only when its size differs, so work kept from an earlier
  // run of the same size survives. On allocation failure the whole work set is emptied, leaving no
  // array half-sized.
  const auto r = static_cast<std::size_t>(std::max<std::int64_t>(rows, 0));
  try {
    for (auto* f : {&w.kmeans_dist, &w.kmeans_dist_x, &w.kmeans_dist_y, &w.kmeans_dist_z})
      if (f->size() != r) f->assign(r, 0.0f);
    if (w.kmeans_prev_node_tag.size() != r) w.kmeans_prev_node_tag.assign(r, 0);
    if (w.kmeans_grey.size() != r) w.kmeans_grey.assign(r, 0);
    if (w.visualisation_clusters_nodes.size() != static_cast<std::size_t>(events))
      w.visualisation_clusters_nodes.assign(static_cast<std::size_t>(events), 0);
  } catch (const std::bad_alloc&) {
    w = KmeansWork{};
    allocation_failed(app, "kmeans_dist");
    return false;
  }
  return true;
}

// The points of instance k as the clustering sees them: half their get_channel_axes values.
KmeansPoints kmeans_points(const App& app, const Visualisation& v, const InstancePools& p, std::int64_t count) {
  KmeansPoints pts;
  pts.resize(static_cast<std::size_t>(count));
  const ChannelAxesReader read(xyz_sources(app), v);
  const std::int64_t n = app.store.target_events;
  for (std::size_t q = 0; q < pts.size(); ++q) {
    // The event is held inside the split. Positions are half the scaled values, so modes 1 and 2
    // place points between -0.5 and 0.5; act keeps the unscaled values.
    const std::int64_t i = std::clamp<std::int64_t>(v.start_event + p.new_3d_data_array_reference[q], 0, n - 1);
    const ChannelAxes a = read(i);
    pts.x[q] = 0.5 * a.scaled[0], pts.y[q] = 0.5 * a.scaled[1], pts.z[q] = 0.5 * a.scaled[2];
    pts.act_x[q] = a.act[0], pts.act_y[q] = a.act[1], pts.act_z[q] = a.act[2];
    pts.event[q] = static_cast<std::int32_t>(i);
  }
  mark_excluded(v, pts);
  return pts;
}

void request_frame(App& app) {
  // Marks the state changed and asks for a frame, so each animated pass and the final colours are
  // drawn.
  app.mainloop.opengl_state_change = true;
  call_opengl_create(app);
}

}  // namespace

void opengl_1d2d3d_dotplot_arrays_new_vis(App& app, int k) {
  app.trace("opengl_1d2d3d_dotplot_arrays_new_vis");
  if (!builder_opening(app, k)) return;
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  InstancePools& p = b.pools.write(k);
  // The radius array is shared by the instances and only grows. If it cannot grow, it is emptied
  // and the build is skipped.
  try {
    if (b.opengl_3d_dotplot_array_radius.size() < static_cast<std::size_t>(p.rows))
      b.opengl_3d_dotplot_array_radius.assign(static_cast<std::size_t>(p.rows), 0.0);
  } catch (const std::bad_alloc&) {
    b.opengl_3d_dotplot_array_radius.clear();
    allocation_failed(app, "opengl_3d_dotplot_array_radius");
    return;
  }
  XyzInputs in;
  in.sources = xyz_sources(app);
  in.sky_selected = b.sky_sphere_selected;
  in.left_white_line = app.overlay.values_slider_value;
  // Pitch correction applies only when the pitch source combo is at its first entry.
  in.pitch_correct = v.pitch_correct_rotate && app.heading.mag_heading_pitch_combo_val == 0;
  in.pitch_negated = app.analysis.compass_4_neg_val < 0 && app.heading.mag_compass_final_pitch_invert_cb_val;
  in.radius = b.opengl_3d_dotplot_array_radius;
  const XyzResult r = build_dotplot_xyz(in, colour_inputs(app), v, point_rows(p));
  // Instance numbers in the message count from 1.
  if (r.not_finite > 0)
    app.console.write_line("XYZ plot " + std::to_string(k + 1) + ": " + std::to_string(r.not_finite) +
                           " events left out (a value is not a number)");
  // A manual seed below 2 leads to k-means, which returns at once unless enabled; otherwise the
  // neighbour lists are built only when clustering is enabled.
  if (v.kmeans_manual_seed < 2) _1d2d3d_dotplot_kmeans_check(app, k);
  else if (v.kmeans_enabled) _1d2d3d_dotplot_dbc_check(app, k);
}

// Recolours the existing points without rebuilding them, after holding the range and the settings
// the colour rule reads.
void opengl_1d2d3d_dotplot_colour_arrays_new_vis(App& app, int k) {
  app.trace("opengl_1d2d3d_dotplot_colour_arrays_new_vis");
  if (!ready(app, k)) return;
  Visualisation& v = instance(app, k);
  clip_range(v, app.store.target_events);
  hold_xyz_settings(v);
  xyz_colours(xyz_sources(app), colour_inputs(app), v, point_rows(app.builders.pools.write(k)));
}

void opengl_1d2d3d_dotplot_arrays_new_vis_det_sphere_percentage(App& app, int k) {
  if (!ready(app, k)) return;
  Visualisation& v = instance(app, k);
  hold_xyz_settings(v);
  sphere_percentage(v, app.builders.pools[k].new_3d_data_array.span());
}

void _1d2d3d_dotplot_kmeans_check(App& app, int k) {
  if (!valid_slot(k) || !instance(app, k).kmeans_enabled) return;
  app.trace("_1d2d3d_dotplot_kmeans_check");
  if (!ready(app, k)) return;
  BuildersState& b = app.builders;
  Visualisation& v = instance(app, k);
  InstancePools& p = b.pools.write(k);
  hold_xyz_settings(v);
  std::vector<std::string> lines;
  // kmeans_seeds decides whether to run and leaves its messages in lines; the random source gets a
  // fresh random_device seed on each call.
  const bool run = kmeans_seeds(v, b.kmeans_random(std::random_device{}()), lines);
  for (const auto& line : lines) app.console.write_line(line);
  const std::int64_t count = points_of(v, p);
  if (!run || count == 0) return;
  KmeansWork& w = p.kmeans;
  if (!ensure_kmeans_work(app, w, p.rows, app.store.target_events)) return;
  const KmeansPoints pts = kmeans_points(app, v, p, count);
  for (std::size_t q = 0; q < pts.size(); ++q) {
    // The distance rows hold the unscaled axis values as floats, one per point.
    w.kmeans_dist_x[q] = static_cast<float>(pts.act_x[q]);
    w.kmeans_dist_y[q] = static_cast<float>(pts.act_y[q]);
    w.kmeans_dist_z[q] = static_cast<float>(pts.act_z[q]);
  }
  // Only the first count tags belong to the current points.
  const auto tags = p.kmeans_node_tag.span().first(static_cast<std::size_t>(count));
  const auto rgba = p.new_3d_data_colour_array.span();
  // Colours after the last pass, or after every pass with a frame when the run is animated.
  std::function<void()> each_pass;
  // Without animation, each_pass stays empty; with it, every pass recolours the points and
  // requests a frame.
  if (v.kmeans_animate)
    each_pass = [&] {
      kmeans_colours(v, pts, tags, b.kmeans_node_colour, w, rgba);
      request_frame(app);
    };
  kmeans_passes(v, pts, tags, w, each_pass);
  kmeans_colours(v, pts, tags, b.kmeans_node_colour, w, rgba);
  request_frame(app);

  // Cluster numbers at the points' own events (start_event + reference).
  cluster_numbers(pts, tags, w.kmeans_grey, w.visualisation_clusters_nodes);
  bool events_changed = false;
  if (v.kmeans_auto_copy_marked) {
    const auto marked = app.store.channel(CH_MARKED_EVENTS);
    // The user's marked events are kept once, before the first run writes over them.
    if (b.temporary_array.size() != marked.size() || b.temporary_array_split != app.mainloop.split_loaded_tb_value) {
      b.temporary_array.assign(marked.begin(), marked.end());
      b.temporary_array_split = app.mainloop.split_loaded_tb_value;
    }
    clusters_to_marked(w.visualisation_clusters_nodes, v.convert_clusters_mode, v.convert_clusters_value, marked);
    events_changed = true;
    // With the consecutive option, the next slot's 1-D/2-D histogram is rebuilt after the marks
    // change.
    if (v.kmeans_is_consecutive_visual && valid_slot(k + 1)) call_builder(app, "create_1d2d_hist_new_vis", k + 1);
  }
  // The bit layers are written only when the split has the bitwise channel.
  if (v.kmeans_auto_copy_bitwise && CH_BITWISE < app.store.number_of_channels) {
    clusters_to_bit_layers(pts, w.visualisation_clusters_nodes, v.kmeans_k, app.store.channel(CH_BITWISE));
    events_changed = true;
  }
  // Any change to the event channels triggers a redraw and rebuilds the marked-events graph and
  // its visualisation.
  if (events_changed) {
    app.mainloop.request_redraw();
    _3d_2d_marked_events_graph_data_transfer(app);
    create_marked_events_new_vis(app);
  }
  if (v.distant_loops) {
    // Distant loops need the exclude sphere and at least one node. When they fail, a message is
    // shown and clustering is turned off for the instance, yet the loop statistics are still
    // computed.
    if (v.exclude_sphere && v.kmeans_k > 0) {
      if (!distant_loops(v, pts, tags, w, std::as_const(app.store).channel(CH_VEDBA),
                         std::as_const(app.store).channel(CH_VESBA))) {
        app.dialogs.message(kTooManyLoops);
        v.kmeans_enabled = false;
      }
      loop_statistics(v);
    }
  } else {
    node_statistics(v, pts, tags, w);
  }
}

void _1d2d3d_dotplot_dbc_check(App& app, int k) {
  app.trace("_1d2d3d_dotplot_dbc_check");
  if (!ready(app, k)) return;
  Visualisation& v = instance(app, k);
  InstancePools& p = app.builders.pools.write(k);
  hold_xyz_settings(v);
  KmeansWork& w = p.kmeans;
  try {
    // The list is refilled with -1 on every call, kNeighbours entries per row.
    w.neighbour_list.assign(static_cast<std::size_t>(kNeighbours * p.rows), -1);
  } catch (const std::bad_alloc&) {
    w.neighbour_list.clear();
    allocation_failed(app, "neighbour_list");
    return;
  }
  const std::int64_t count = points_of(v, p);
  const KmeansPoints pts = kmeans_points(app, v, p, count);
  // The lists compare the get_channel_axes values, twice the clustering's positions.
  std::vector<double> x(pts.size()), y(pts.size()), z(pts.size());
  // Doubling restores the get_channel_axes values, so neighbour_distance is measured in that
  // scale; only kNeighbours entries per current point are handed over.
  for (std::size_t q = 0; q < pts.size(); ++q) x[q] = 2 * pts.x[q], y[q] = 2 * pts.y[q], z[q] = 2 * pts.z[q];
  neighbour_lists(x, y, z, v.neighbour_distance, std::span<std::int32_t>(w.neighbour_list).first(kNeighbours * pts.size()));
  app.console.write_line("Done!");
}

bool restore_marked_events(App& app) {
  app.trace("restore_marked_events");
  BuildersState& b = app.builders;
  const auto marked = app.store.channel(CH_MARKED_EVENTS);
  // Restoring needs a non-empty backup of the same size from the same split; otherwise it reports
  // and changes nothing.
  if (b.temporary_array.empty() || b.temporary_array.size() != marked.size() ||
      b.temporary_array_split != app.mainloop.split_loaded_tb_value) {
    app.dialogs.message(std::string(kNoKeptMarkedEvents));
    return false;
  }
  // Auto copy is turned off on every instance so the next k-means run does not write over the
  // restored marks. The backup is then cleared, so a second restore reports that none is kept.
  for (Visualisation& v : app.vis3d.myViz) v.kmeans_auto_copy_marked = false;
  std::copy(b.temporary_array.begin(), b.temporary_array.end(), marked.begin());
  b.temporary_array.clear();
  app.mainloop.request_redraw();
  _3d_2d_marked_events_graph_data_transfer(app);
  create_marked_events_new_vis(app);
  return true;
}

}  // namespace trevant
