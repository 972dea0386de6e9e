// The 3-D builders over the application object: the pools of each instance, the common opening,
// the X-Y dot plot and the ball with their colours, the vector store's transfers, the marked-event
// pie statistics, the second smoothing, the undulation pattern, the 2-D strip's data, and the
// rebuild sweep with its triggers.
//
// What the 3-D frame calls (all on the user-interface thread, between frames):
//   - reads: app.builders.pools.points(k) / colours(k) / references(k) / morph_target(k) /
//     morph_origin(k) / bin_heights(k) / hist3d(k) / sky(k) ... (pools.h), app.builders.pass_data,
//     app.builders.pie, app.builders.graph_data_d / graph_data_d2 / graph_data_d2c /
//     graph_data_d2c_count, app.builders.new_3d_undulation_array, the second-smoothing arrays;
//     for dead reckoning (type 11) the instance's DR rows (pools.h), its GPS overlay
//     (new_3d_data_array_gps), and app.builders.dr (correction hairs, bearing and range error plot);
//   - sets: app.builders.render3d, enable_2d_trace_cb_val, which_3d_show_2d_trace,
//     opengl_3d_width_val, _3d_marked_events_end1 / _2;
//   - calls: go_no_go_3d -> transfer_acc_data_to_pass_data, transfer_mag_data_to_pass_data;
//     enable_new_3d_system -> create_new_3d_undulation_array; mouse-down ->
//     transfer_graph_data_to_double; the strip's smoothing -> the nine partial transfers; band
//     moved -> _3d_2d_marked_events_graph_height_adjust; instance creation -> clear_instance_pools;
//     copy -> copy_instance_pools; one instance's settings changed -> rebuild_instance (or the
//     named builder in app.builders.builder_table).
#pragma once

#include "vis3d/builders/sweep.h"

namespace trevant {

class App;

// Plugs the builders into the post-load steps and the hooks of the analysis, heading, display,
// bookmarks and 3-D model, registers the selection controls' cache and fills the builder table.
// Once per App.
void install_vis_builders(App& app);

// ---- pools ----
// Makes instance k's pools for its type (events_per_file rows). False when they cannot be had:
// the allocation message naming the pool is shown once and the instance is refused (its builders
// do nothing) until it is created again or a split is loaded.
bool ensure_instance_pools(App& app, int k);
// Instance creation: the pools of slot k zeroed and its refusal lifted.
void clear_instance_pools(App& app, int k);
// Copy: slot `to` gets every pool of `from`. False (message shown) when they cannot be had.
bool copy_instance_pools(App& app, int from, int to);

// ---- builders (visual_val = instance slot from 0) ----
void opengl_1d2d_dotplot_arrays_new_vis(App& app, int visual_val);
void opengl_1d2d_dotplot_arrays_col_new_vis(App& app, int visual_val);
void calculate_opengl_ball_array_new_vis(App& app, int visual_val);
void calculate_opengl_ball_colour_array_new_vis(App& app, int visual_val);
// The XYZ dot plot (types 2 and 12): points, histograms, spheres, colours, then the clustering.
void opengl_1d2d3d_dotplot_arrays_new_vis(App& app, int visual_val);
void opengl_1d2d3d_dotplot_colour_arrays_new_vis(App& app, int visual_val);
void opengl_1d2d3d_dotplot_arrays_new_vis_det_sphere_percentage(App& app, int visual_val);
// k-means of an XYZ instance's points with its cluster numbers, marked events, bit layers, distant
// loops and statistics.
void _1d2d3d_dotplot_kmeans_check(App& app, int visual_val);
// Puts back the marked events kept before k-means first wrote clusters over them, and switches
// "Clusters to marked events" off on every instance so that the next run keeps them. False (and a
// message) when no copy of this split is kept.
bool restore_marked_events(App& app);
inline constexpr std::string_view kNoKeptMarkedEvents =
    "No marked events are kept for this split: k-means has not written clusters over them.";
// The neighbour check: every point's neighbour list, then "Done!" on the console.
void _1d2d3d_dotplot_dbc_check(App& app, int visual_val);
// Dead reckoning (type 11): the track of instance `visual_val` integrated over its range, corrected
// against the GPS fixes when asked, and placed into its rows (dead_reckoning_ops.cpp).
void create_dead_reckoned_arrays_new_vis(App& app, int visual_val);
// After the GPS mean velocity is smoothed: every created type-11 instance with tracking on.
void rebuild_dead_reckoning_instances(App& app);
// The common opening of a builder: tracking gate, white-line range, range clipped to the split,
// start and stop labels, the instance's pools. False when the instance is not built.
bool builder_opening(App& app, int k);
// Rebuilds instance k by its type (the standard dispatch of the sweep).
void rebuild_instance(App& app, int k);

// ---- vector store ----
void transfer_acc_data_to_pass_data(App& app);
void transfer_mag_data_to_pass_data(App& app);

// ---- pie statistics, second smoothing, undulation ----
void create_marked_events_new_vis(App& app, int visual_val = 0);
void second_smoothed_acc_loop(App& app, int visual_val);
void second_pitch_smoothing(App& app, int visual_val);  // ends with second_depth_diff
void second_depth_diff(App& app, int visual_val);
void create_new_3d_undulation_array(App& app);

// ---- 2-D strip ----
void transfer_graph_data_to_double(App& app);
void transfer_graph_data_to_double_acc(App& app);
void transfer_graph_data_to_double_acc_sm(App& app);
void transfer_graph_data_to_double_mag_sm(App& app);
void transfer_graph_data_to_double_pressure_sm(App& app);
void transfer_graph_data_to_double_vedba_sm(App& app);
void transfer_graph_data_to_double_vesba_sm(App& app);
void transfer_graph_data_to_double_odba_sm(App& app);
void transfer_graph_data_to_double_vesbap_sm(App& app);
void transfer_graph_data_to_double_acccomp_sm(App& app);
void recalc_3d_accel_trace(App& app);
// The strip's smoothing control: the level in field 5 of the locked group
// (`which_3d_2d_graphs_controls_locked_val`), held to the smoothing slider's range, becomes that
// group's smoothing (static acceleration 0, magnetometer 1, pressure 3, VeDBA 4, VeSBA 5, ODBA 6,
// animal g 7, compass acceleration 20; the other groups have none), the channels are recomputed
// and the group's curves refreshed; then a scene frame is asked for and field 29 cleared.
void _3d_2d_actuate_smoothing(App& app);
void _3d_2d_marked_events_graph_data_transfer(App& app);
void _3d_2d_marked_events_graph_height_adjust(App& app);

// ---- the sweep and its triggers ----
void rebuild_tracking_instances(App& app, SweepVariant variant);
// Load: every tracking instance shows the whole split (pools resized when events_per_file moved).
void tracking_instances_whole_split(App& app);
// A click in a trace window moved the white lines: type-50 instances that show the white-line
// position and type-9 instances are rebuilt and the pie statistics recomputed.
void white_line_click_rebuild(App& app);
// The white lines moved (a trace window, the sliders, the strip): every tracking instance whose
// range follows them is rebuilt on the events between them (the redraw step of that name).
void rebuild_white_line_instances(App& app);
// "Reset selection": every sky-sphere cell selected, the invert box unticked.
void opengl_even_select_reset_Click(App& app);

}  // namespace trevant
