/*
 * Describes the per-instance menu as data and turns it into rows on screen. Static tables of
 * MenuEntry tie each caption to flags in InstanceMenuFlags (hovered, held, selected), to a field
 * of Visualisation, to an optional label list and to an optional "no effect yet" reason. For every
 * instance, instance_menu_rows takes the general table, the side table and the type table for the
 * instance's type. Each non-empty table gets a header row, and its entries become rows whose text
 * menu_entry_text builds from the field's current value. The rows fill columns from the top down,
 * and the columns run from the right edge leftward. Type 11 has no type table and takes its rows
 * from the caller. menu_row_at hit-tests the laid-out rows.
 */
#include "render/menus/instance_menus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include "render/frame/font.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_panels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Why a row has no effect yet (shown on its help line).
constexpr std::string_view kNoSetting = "the record holds no setting for it and nothing draws it";
// Each reason is shown after "No effect yet: " by no_effect_help; a row with an empty reason
// counts as having an effect.
constexpr std::string_view kNotDrawnYet = "its setting is kept but nothing draws it";
constexpr std::string_view kNothingToOpen = "the menu shows every item at all times";
constexpr std::string_view kNoColourChoice = "nothing reads the colour choices";
constexpr std::string_view kGpsNotDrawn = "the GPS track is drawn without it";
constexpr std::string_view kShadowAlwaysDrawn = "the track's shadow on the ground is always drawn; nothing switches it";
constexpr std::string_view kCorrectionsOnPage = "the correction list lives on its page, not in the scene";
constexpr std::string_view kCascadeNotRead = "nothing in the cascade reads this setting or offers this operation";
constexpr std::string_view kSideControl = "side controls' settings (sizes, intensities, colours) are not on the record";
constexpr std::string_view kHeadingOnly = "it counts the heading (\"Smoothed heading\" chooses which), not a channel";
constexpr std::string_view kCompassAtWhiteLine = "the compass shows the heading, pitch and roll at the white line";

// "Export histogram" writes the 2-D grid; a 1-D histogram's counts go out through "Export 1D graph".
std::string_view export_needs_y_axis(const Visualisation& v) {
  // An empty view means "no reason", so with the Y axis on the row counts as working and the
  // reason disappears.
  return v.y_axis_enabled ? std::string_view() : "a 1-D histogram is written by \"Export 1D graph\"";
}

// The glyph is the ring and cross the dead-reckoning track draws at its white-line point; no
// other type draws one.
std::string_view glyph_only_on_a_track(const Visualisation& v) {
  // Type 11 gets an empty reason; every other type gets the explanation, decided per instance each
  // time the rows are built.
  return v.type == 11 ? std::string_view() : "only a dead-reckoning track draws its glyph (at the white-line point)";
}

using F = InstanceMenuFlags;
using V = Visualisation;
using Table = std::vector<MenuEntry>;

// Copies the parts end to end in the order given, so a joined table lists, for example, the X, Y
// and Y-axis rows before colour and limits.
Table join(std::initializer_list<const Table*> parts) {
  Table t;
  for (const Table* p : parts) t.insert(t.end(), p->begin(), p->end());
  return t;
}

// The types whose builders keep only the events of the marked-event filter.
bool filters_marked_events(int type) {
  // Types 5, 9, 10, 11 and the types from 13 up do not get the "Events: " row.
  return type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7 || type == 8 || type == 12;
}
// The types whose builders take their events from the instance's range (the rose counts the view,
// the GPS track its fixes, the other types build no range).
bool builds_a_range(int type) {
  // The "Range: " row appears for types 1 to 6, 8, 11, 12, 16 and the node-to-node type.
  return (type >= 1 && type <= 6) || type == 8 || type == 11 || type == 12 || type == 16 || type == kNodeToNodeMenuType;
}

// ---- the general buttons of every type ----
const Table kGeneral = {
    {.caption = "Reset orientation", .hover = &F::which_3d_reset_ready, .hold = &F::which_3d_reset_ready_hold,
     .selected = &F::which_3d_reset_selected},
    {.caption = "Rotate sub-button", .hover = &F::which_3d_selected_ready1,
     .hold = &F::which_3d_selected_reset_ready1_hold},
    {.caption = "Scale sub-button", .hover = &F::which_3d_selected_ready2, .field = &V::scale},
    {.caption = "Move sub-button", .hover = &F::which_3d_selected_ready3},
    {.caption = "More items", .hover = &F::which_3d_selected_ready4, .no_effect = kNothingToOpen},
    {.caption = "Rename", .hover = &F::which_3d_selected_ready5},
    {.caption = "Tracking", .hover = &F::which_3d_tracking_ready, .hold = &F::which_3d_tracking_hold,
     .field = &V::tracking},
    // The events the instance shows: those of the trace view (as it moves) or between the white
    // lines (as they move); all of them, or those of one marked-event value.
    {.caption = "Range: ", .hover = &F::which_3d_white_line_window_ready, .list = MenuList::RangeSources,
     .field = &V::white_line_window, .shown_for = builds_a_range},
    {.caption = "Events: ", .hover = &F::which_3d_marked_events_filter_ready, .list = MenuList::MarkedFilter,
     .field = &V::marked_events_filter, .shown_for = filters_marked_events},
    {.caption = "Jump to data", .hover = &F::which_3d_jump_to_data_ready, .hold = &F::which_3d_jump_to_data_hold},
    {.caption = "Delete", .hover = &F::which_3d_delete_ready, .hold = &F::which_3d_delete_hold},
    {.caption = "Copy instance", .hover = &F::which_3d_copy_instance_ready},
    {.caption = "Line up (clear the board)", .hover = &F::which_3d_clear_the_board_ready},
    {.caption = "Label", .hover = &F::which_3d_show_hide_label_ready, .field = &V::show_hide_label},
    {.caption = "Link", .hover = &F::which_3d_vis_link_ready, .field = &V::vis_link},
    {.caption = "Hide", .hover = &F::which_3d_hide_vis_ready, .field = &V::hidden},
    {.caption = "Axis labels", .hover = &F::which_3d_instance_labels_ready, .field = &V::instance_labels, .no_effect = kNotDrawnYet},
    {.caption = "Glyph", .hover = &F::which_3d_glyph_ready, .field = &V::glyph, .no_effect_now = glyph_only_on_a_track},
    {.caption = "Colour bar", .hover = &F::which_3d_toggle_view_colourmap_ready, .field = &V::toggle_view_colourmap},
    {.caption = "Auto rotate", .hover = &F::which_3d_auto_rotate_ready, .field = &V::auto_rotate},
    {.caption = "Auto wobble", .hover = &F::which_3d_auto_wobble_ready, .field = &V::auto_wobble},
    {.caption = "Mouse sensitivity", .hover = &F::which_3d_mouse_sense_auto_ready, .field = &V::mouse_sensitivity},
    {.caption = "White line position", .hover = &F::which_3d_show_white_line_position_ready,
     .field = &V::show_white_line_position},
};

// ---- side buttons ----
Table side_controls() {
  // One row per side-control label. Row 0 shows and sets channel_x from the data-source list; rows
  // 1 to n - 1 are captions with the side-control reason.
  Table t;
  const int n = static_cast<int>(scene_label_lists().side_controls.size());
  t.push_back({.caption_list = MenuList::SideControls, .caption_index = 0, .list = MenuList::DataSources,
               .field = &V::channel_x});
  for (int i = 1; i < n; ++i)
    t.push_back({.caption_list = MenuList::SideControls, .caption_index = i, .no_effect = kSideControl});
  return t;
}
// n caption-only rows, captioned by entries 0 to n - 1 of list l, each marked with the
// side-control reason.
Table fixed_list(MenuList l, int n) {
  Table t;
  for (int i = 0; i < n; ++i) t.push_back({.caption_list = l, .caption_index = i, .no_effect = kSideControl});
  return t;
}
// Built once when the namespace-scope tables are initialised, so the side-control count is read
// from scene_label_lists() at that point.
const Table kSideBall = side_controls();
const Table kSideHistogram = fixed_list(MenuList::HistogramSide, 4);
const Table kSideSphere = fixed_list(MenuList::SphereSide, 2);
// The empty table: table() skips empty tables, so types without side controls get no "Side
// controls" header.
const Table kNone;

// ---- blocks shared by several types ----
const Table kChannelX = {{.caption = "X: ", .hover = &F::which_3d_channel_x_selected_ready,
                          .list = MenuList::FirstChannel, .field = &V::channel_x}};
const Table kChannelY = {{.caption = "Y: ", .hover = &F::which_3d_channel_y_selected_ready,
                          .list = MenuList::SecondChannel, .field = &V::channel_y}};
const Table kChannelZ = {{.caption = "Z: ", .hover = &F::which_3d_channel_z_selected_ready,
                          .list = MenuList::ThirdChannel, .field = &V::channel_z}};
// Colour, limits and colour-choice rows shared by the XY and XYZ plots; the three colour-choice
// rows also read a selected flag.
const Table kColourAndLimits = {
    {.caption = "Colour channel", .hover = &F::which_3d_channel_col_selected_ready, .field = &V::channel_colour},
    {.caption = "Colour map", .hover = &F::which_3d_dyn_colour_selected_ready, .field = &V::colourmap_index},
    {.caption = "Full colour", .hover = &F::which_3d_full_colour_selected_ready, .field = &V::full_colour},
    {.caption = "Axes limits", .hover = &F::which_3d_axes_limits_selected_ready, .field = &V::user_limits_set},
    {.caption = "Scaling mode", .hover = &F::which_3d_AR_selected_ready, .field = &V::scale_mode},
    {.caption = "Copy limits", .hover = &F::which_3d_copy_limits_selected_ready},
    // One colour for every point (off: the colour channel's), at its place in the colour map.
    {.caption = "Colour by channel", .hover = &F::which_3d_colour_by_channel_ready, .field = &V::colour_by_channel},
    {.caption = "Single colour (0-1000)", .hover = &F::which_3d_single_colour_ready,
     .field = &V::single_colour_position},
    {.caption = "Colour 1", .hover = &F::which_3d_col_1, .selected = &F::which_3d_col_1_en, .no_effect = kNoColourChoice},
    {.caption = "Colour 3", .hover = &F::which_3d_col_3, .selected = &F::which_3d_col_3_en, .no_effect = kNoColourChoice},
    {.caption = "Colour 4", .hover = &F::which_3d_col_4, .selected = &F::which_3d_col_4_en, .no_effect = kNoColourChoice},
};
// Dot-plot rows shared by the XY and XYZ plots, after their colour and limits rows.
const Table kDotPlot = {
    {.caption = "Radius", .hover = &F::which_3d_xyzplot_radius_ready, .field = &V::xyzplot_radius},
    {.caption = "Radius inward", .hover = &F::which_3d_xyzplot_radius_inward_ready, .field = &V::radius_inward},
    {.caption = "Stretch X axis", .hover = &F::which_3d_xyzplot_stretch_x_axis_ready, .field = &V::x_stretch},
    {.caption = "Perspective boxes", .hover = &F::which_3d_3d_xyzy_perspectives_ready,
     .field = &V::perspective_boxes},
    {.caption = "Subtract smoothed acc", .hover = &F::which_3d_3d_plot_subtract_second_smoothed_acc,
     .field = &V::second_smoothing},
    {.caption = "Pitch acc window", .hover = &F::which_3d_3d_plot_subtract_second_pitch_acc,
     .field = &V::pitch_smoothing_window},
    {.caption = "Body mass", .hover = &F::which_3d_3d_plot_subtract_second_mass_acc, .field = &V::body_mass},
    // What "Export point" adds to each point: the force (times mass and g) and the depth rate's
    // power, from the smoothed acceleration subtracted above.
    {.caption = "Export force", .hover = &F::which_3d_3d_plot_force_scaling_ready, .field = &V::force_scaling},
    {.caption = "Export depth rate", .hover = &F::which_3d_3d_plot_depth_diff_scaling_ready,
     .field = &V::depth_diff_scaling},
    {.caption = "Export point", .hover = &F::which_3d_mouse_export_3d_point_ready},
};
// K-means and sphere-exclusion rows, the last block of the XY and XYZ tables.
const Table kKmeans = {
    {.caption = "K-means", .hover = &F::which_3d_kmeans_cluster_ready, .field = &V::kmeans_enabled},
    {.caption = "Nodes", .hover = &F::which_3d_kmeans_k_ready, .field = &V::kmeans_k},
    {.caption = "Seeding: ", .hover = &F::which_3d_kmeans_seeding_ready, .list = MenuList::KmeansSeeding,
     .field = &V::kmeans_manual_seed},
    {.caption = "Add node", .hover = &F::which_3d_kmeans_add_node_ready, .field = &V::kmeans_add_node},
    {.caption = "Delete nodes", .hover = &F::which_3d_kmeans_delete_nodes_ready},
    // A frame after every pass: the points change colour as the centres move.
    {.caption = "Animate passes", .hover = &F::which_3d_kmeans_animate_ready, .field = &V::kmeans_animate},
    {.caption = "Exclude sphere", .hover = &F::which_3d_kmeans_negate_sphere, .field = &V::exclude_sphere},
    {.caption = "Exclude diameter", .hover = &F::which_3d_kmeans_negate_sphere_diameter_ready,
     .field = &V::exclude_sphere_diameter},
    {.caption = "Sphere at points' mean", .hover = &F::which_3d_kmeans_sphere_auto_centre_ready,
     .field = &V::exclude_sphere_auto_centre},
    {.caption = "Include sphere", .hover = &F::which_3d_kmeans_posate_sphere, .field = &V::include_sphere},
    {.caption = "Include diameter", .hover = &F::which_3d_kmeans_posate_sphere_diameter_ready,
     .field = &V::include_sphere_diameter},
    {.caption = "Distant loops", .hover = &F::which_3d_kmeans_negate_sphere_distant_loops,
     .field = &V::distant_loops},
    {.caption = "Loop distance from centre", .hover = &F::which_3d_kmeans_negate_sphere_distant_loops_sd_choice,
     .field = &V::loop_sun_distance},
    {.caption = "Loop axis X", .hover = &F::which_3d_kmeans_negate_sphere_distant_loops_sd_axis1,
     .field = &V::loop_axis_x},
    {.caption = "Loop axis Y", .hover = &F::which_3d_kmeans_negate_sphere_distant_loops_sd_axis2,
     .field = &V::loop_axis_y},
    {.caption = "Loop axis Z", .hover = &F::which_3d_kmeans_negate_sphere_distant_loops_sd_axis3,
     .field = &V::loop_axis_z},
    {.caption = "Store orbits as references", .hover = &F::which_3d_kmeans_negate_sphere_store_orbits_as_refs,
     .field = &V::loops_as_references},
    {.caption = "Export SD references", .hover = &F::which_3d_kmeans_negate_sphere_export_SD_references},
    {.caption = "Node quads XY", .hover = &F::which_3d_kmeans_quads_XY_ready, .field = &V::kmeans_quads_xy,
     .no_effect = kNotDrawnYet},
    {.caption = "Node quads XZ", .hover = &F::which_3d_kmeans_quads_XZ_ready, .field = &V::kmeans_quads_xz,
     .no_effect = kNotDrawnYet},
    {.caption = "Node quads YZ", .hover = &F::which_3d_kmeans_quads_YZ_ready, .field = &V::kmeans_quads_yz,
     .no_effect = kNotDrawnYet},
    {.caption = "Export cluster stats", .hover = &F::which_3d_export_cluster_stats},
    // Each run writes its clusters into the marked events: every cluster number (cluster 0), or
    // the marked value given to one cluster's events; and into the bit layers.
    {.caption = "Clusters to marked events", .hover = &F::which_3d_convert_clusters_to_marked_events,
     .field = &V::kmeans_auto_copy_marked},
    {.caption = "Convert cluster (0 all)", .hover = &F::which_3d_kmeans_convert_cluster_ready,
     .field = &V::convert_clusters_mode},
    {.caption = "As marked value", .hover = &F::which_3d_kmeans_convert_value_ready,
     .field = &V::convert_clusters_value},
    // The marked events as they were before the first run wrote over them.
    {.caption = "Restore marked events", .hover = &F::which_3d_kmeans_restore_marked_ready},
    {.caption = "Clusters to bit layers", .hover = &F::which_3d_kmeans_bit_layers_ready,
     .field = &V::kmeans_auto_copy_bitwise},
    {.caption = "Highlight clusters", .hover = &F::which_3d_highlight_clusters, .field = &V::kmeans_highlight},
    {.caption = "Highlighted node", .hover = &F::which_3d_kmeans_highlight_node_ready,
     .field = &V::kmeans_highlight_node},
    // The cluster a cascade sub-node takes from this plot (0: every point).
    {.caption = "Push cluster", .hover = &F::which_3d_kmeans_push_cluster_ready, .field = &V::bh_push_cluster_value},
    {.caption = "Consecutive nodes", .hover = &F::which_3d_consecutive_nodes,
     .field = &V::kmeans_is_consecutive_visual},
    {.caption = "Cluster honing", .hover = &F::which_3d_cluster_honing, .no_effect = kNoSetting},
    {.caption = "Density epsilon", .hover = &F::which_3d_DBC_epsilon_ready, .field = &V::neighbour_distance},
    {.caption = "Node-to-node view", .hover = &F::which_3d_generate_node_to_node_vis},
};
// The node-to-node instance's own rows: they change and export its own paths.
const Table kNodeToNode = {
    {.caption = "Start node", .hover = &F::which_3d_node_to_node_select_start_node,
     .field = &V::node_to_node_start_node},
    {.caption = "Max path length", .hover = &F::which_3d_node_to_node_max_path_length,
     .field = &V::node_to_node_max_length},
    {.caption = "Persistence scale", .hover = &F::which_3d_node_to_node_persistence_scale},
    {.caption = "Extend scale", .hover = &F::which_3d_node_to_node_extend_scale},
    {.caption = "Disc thickness", .hover = &F::which_3d_node_to_node_disc_thickness},
    {.caption = "Tabulate paths", .hover = &F::which_3d_node_to_node_tabulate},
    {.caption = "Export pattern", .hover = &F::which_3d_node_to_node_export_pattern},
};

// ---- per type ----
// Off: the first channel alone, against time.
const Table kYAxis = {{.caption = "Y axis", .hover = &F::which_3d_channel_y_2_ready, .field = &V::channel_y_2}};
// Rows in the order X, Y, "Y axis", colour and limits, dot plot, k-means. The XYZ table below has
// "Z: " where this one has "Y axis".
const Table kXyOwn = join({&kChannelX, &kChannelY, &kYAxis, &kColourAndLimits, &kDotPlot, &kKmeans});
const Table kXyzOwn = join({&kChannelX, &kChannelY, &kChannelZ, &kColourAndLimits, &kDotPlot, &kKmeans});
// The ball's "Height: " row writes channel_y but takes its labels from the height-modulation list.
const Table kBall = {
    {.caption = "Height: ", .hover = &F::which_3d_height_selected_ready, .list = MenuList::HeightModulation,
     .field = &V::channel_y},
    {.caption = "Height modulation", .hover = &F::which_3d_ball_height_adjust_ready, .field = &V::height_modulation},
    // User limits: the height range of the limits panel, which opens with them.
    {.caption = "Height mode: ", .hover = &F::which_3d_ball_height_mode_ready, .list = MenuList::HeightModes,
     .field = &V::height_user_limits},
    {.caption = "Sphere", .hover = &F::which_3d_sphere_ready, .hold = &F::which_3d_sphere_ready_hold,
     .selected = &F::which_3d_sphere_selected, .field = &V::sphere, .no_effect = kNotDrawnYet},
    {.caption = "Vectors", .hover = &F::which_3d_vector_ready, .hold = &F::which_3d_vector_ready_hold,
     .selected = &F::which_3d_vector_selected, .field = &V::vector, .no_effect = kNotDrawnYet},
    {.caption = "Cogs", .hover = &F::which_3d_cogs_ready, .hold = &F::which_3d_cogs_ready_hold,
     .selected = &F::which_3d_cogs_selected, .field = &V::cogs, .no_effect = kNotDrawnYet},
    {.caption = "Quads", .hover = &F::which_3d_quads_ready, .hold = &F::which_3d_quads_ready_hold,
     .selected = &F::which_3d_quads_selected, .field = &V::quads, .no_effect = kNotDrawnYet},
    {.caption = "XYZ", .hover = &F::which_3d_xyz_ready, .hold = &F::which_3d_xyz_ready_hold,
     .selected = &F::which_3d_xyz_selected, .field = &V::xyz, .no_effect = kNotDrawnYet},
};
// The 1-D and 2-D histogram rows; X and Y use the altitude forms of the channel lists.
const Table kHist1d2d = {
    {.caption = "X: ", .hover = &F::which_3d_channel_x_selected_ready, .list = MenuList::FirstChannelAltitude,
     .field = &V::channel_x},
    {.caption = "Y: ", .hover = &F::which_3d_channel_y_selected_ready, .list = MenuList::SecondChannelAltitude,
     .field = &V::channel_y},
    {.caption = "Vertical scale", .hover = &F::which_3d_vis_height_selected_ready, .no_effect = kNoSetting},
    {.caption = "Log amplitude", .hover = &F::which_3d_1d2d_hist_log_amp_ready, .field = &V::opt_1d2d_hist_log_amp},
    {.caption = "Surface", .hover = &F::which_3d_1d2d_hist_surf_ready, .field = &V::opt_1d2d_hist_surf,
     .no_effect = kNotDrawnYet},
    {.caption = "Opacity", .hover = &F::which_3d_1d2d_hist_opacity_ready, .no_effect = kNoSetting},
    {.caption = "Black border", .hover = &F::which_3d_1d2d_hist_black_border_ready,
     .field = &V::opt_1d2d_hist_black_border, .no_effect = kNotDrawnYet},
    {.caption = "Colour map", .hover = &F::which_3d_1d2d_hist_colour_map_selected_ready, .field = &V::colourmap_index},
    {.caption = "Bins X", .hover = &F::which_3d_1d2d_hist_bins_x_selected_ready, .field = &V::bins_x},
    {.caption = "Bins Y", .hover = &F::which_3d_1d2d_hist_bins_y_selected_ready, .field = &V::bins_y},
    {.caption = "Set X-Y range", .hover = &F::which_3d_1d2d_hist_set_xy_range_selected_ready,
     .field = &V::user_limits_set},
    {.caption = "Lock ranges", .hover = &F::which_3d_1d2d_hist_lock_ranges_selected_ready,
     .field = &V::opt_1d2d_hist_lock_ranges},
    {.caption = "Cumulative frequency", .hover = &F::which_3d_1d2d_hist_cumu_freq_ready,
     .field = &V::opt_1d2d_hist_cumu_freq},
    {.caption = "Export 1D graph", .hover = &F::which_3d_1d2d_export_1d_graph_and_cumu_freq_ready},
    {.caption = "Export histogram", .hover = &F::which_3d_1d2d_hist_export_ready, .no_effect_now = export_needs_y_axis},
    {.caption = "Backing", .hover = &F::which_3d_1d2d_hist_backing_ready, .no_effect = kNoSetting},
    {.caption = "Convex hull", .hover = &F::which_3d_1d2d_find_convex_hull_ready, .field = &V::hull_and_levels},
    {.caption = "Divide", .hover = &F::which_3d_toggle_divide_ready, .field = &V::toggle_divide, .no_effect = kNotDrawnYet},
    {.caption = "Divide X", .hover = &F::which_3d_1d2d_divide_x_ready, .field = &V::bin_width_x},
    {.caption = "Divide Y", .hover = &F::which_3d_1d2d_divide_y_ready, .field = &V::bin_width_y},
    // The 1-D mode, the islands above the water level, the selections (Ctrl + click on the
    // histogram picks an island or a bin) and the k-means of the bins.
    {.caption = "Y axis", .hover = &F::which_3d_1d2d_hist_y_axis_ready, .field = &V::y_axis_enabled},
    {.caption = "Islands", .hover = &F::which_3d_1d2d_hist_islands_ready, .field = &V::islands_enabled},
    {.caption = "Water level %", .hover = &F::which_3d_1d2d_hist_water_level_ready, .field = &V::water_level},
    {.caption = "Island", .hover = &F::which_3d_1d2d_hist_island_ready, .field = &V::island_selected},
    {.caption = "Selection tag", .hover = &F::which_3d_1d2d_hist_selection_tag_ready, .field = &V::selection_tag},
    {.caption = "Select island", .hover = &F::which_3d_1d2d_hist_select_island_ready},
    {.caption = "Tag islands", .hover = &F::which_3d_1d2d_hist_tag_islands_ready},
    {.caption = "Select bins", .hover = &F::which_3d_1d2d_hist_select_bins_ready},
    {.caption = "Clear bins", .hover = &F::which_3d_1d2d_hist_clear_bins_ready},
    // The rows flagged with Shift + Ctrl + click on the histogram take "Selection tag" as their
    // events' marked value.
    {.caption = "Mark flagged rows", .hover = &F::which_3d_1d2d_hist_mark_rows_ready},
    {.caption = "K-means", .hover = &F::which_3d_kmeans_cluster_ready, .field = &V::kmeans_enabled},
    {.caption = "Nodes", .hover = &F::which_3d_kmeans_k_ready, .field = &V::kmeans_k},
};
// The spherical histogram: "Data: " picks from the vector list into channel_x, "Height: " from the
// height-sum list into channel_y.
const Table kSphericalHist = {
    {.caption = "Data: ", .hover = &F::which_3d_dubai_dataset_select_ready, .list = MenuList::Vector,
     .field = &V::channel_x},
    {.caption = "Height: ", .hover = &F::which_3d_dubai_height_select_ready, .list = MenuList::HeightSum,
     .field = &V::channel_y},
    {.caption = "Spike intensity blocks", .hover = &F::which_3d_dubai_spike_intensity_blocks_ready,
     .field = &V::dubai_spike_intensity_blocks},
    {.caption = "Logarithmic", .hover = &F::which_3d_dubai_logarithmic_ready, .field = &V::dubai_logarithmic},
    {.caption = "Calibrated scale", .hover = &F::which_3d_dubai_cal_scale_ready, .no_effect = kNoSetting},
    {.caption = "Resolution", .hover = &F::which_3d_dubai_resolution_ready, .field = &V::dubai_resolution},
    {.caption = "Colour map", .hover = &F::which_3d_dubai_colourmap_select_ready, .field = &V::colourmap_index},
    {.caption = "Threshold", .hover = &F::which_3d_dubai_threshold_ready, .field = &V::dubai_threshold,
     .no_effect = kNotDrawnYet},
    {.caption = "Vectors", .hover = &F::which_3d_dubai_vectors_ready, .hold = &F::which_3d_dubai_vector_ready_hold,
     .field = &V::dubai_vectors},
    {.caption = "Marked events", .hover = &F::which_3d_dubai_marked_events_ready, .field = &V::dubai_marked_events},
    // The marked value counted with "Marked events" on (0: every value above 0).
    {.caption = "Marked value (0 all)", .hover = &F::which_3d_dubai_marked_value_ready,
     .field = &V::dubai_marked_value},
};
// "Colour by: " stores its choice in channel_x, indexing the colour-by list.
const Table kOrientationSphere = {
    {.caption = "Colour by: ", .hover = &F::which_3d_osphere_colour_by_ready, .list = MenuList::ColourBy,
     .field = &V::channel_x},
    {.caption = "Ground plane", .hover = &F::which_3d_osphere_ground_plane_ready, .no_effect = kNoSetting},
    {.caption = "Dynamic colour", .hover = &F::which_3d_osphere_dyncolour_ready, .field = &V::osphere_dyncolour},
    {.caption = "Pitch arc lines", .hover = &F::which_3d_osphere_pitch_arc_lines_ready, .no_effect = kNoSetting},
    {.caption = "10 degree ring", .hover = &F::which_3d_osphere_10_degree_ring_ready, .no_effect = kNoSetting},
    {.caption = "Time as radius", .hover = &F::which_3d_osphere_time_rad_ready, .field = &V::osphere_time_rad},
    {.caption = "Zero pitch", .hover = &F::which_3d_osphere_zero_pitch_ready, .field = &V::osphere_zero_pitch},
    {.caption = "Colour limits", .hover = &F::which_osphere_colour_limits_selected_ready,
     .field = &V::user_limits_set},
};
// The rose shows "Data: " with its channel label, but the row carries the heading-only reason.
const Table kRose = {
    {.caption = "Data: ", .hover = &F::which_3d_channel_x_selected_ready, .list = MenuList::ChannelData,
     .field = &V::channel_x, .no_effect = kHeadingOnly},
    {.caption = "Interrogate", .hover = &F::which_3d_roseplot_interrogate_ready, .no_effect = kNoSetting},
    {.caption = "Line thickness", .hover = &F::which_3d_roseplot_line_thickness_ready, .no_effect = kNoSetting},
    {.caption = "Export histogram", .hover = &F::which_3d_roseplot_export_histogram_ready},
    {.caption = "Smoothed heading", .hover = &F::which_3d_roseplot_heading_smoothed_ready,
     .field = &V::roseplot_heading_smoothed},
    {.caption = "Mean heading", .hover = &F::which_3d_roseplot_heading_mean_show_ready, .no_effect = kNoSetting},
};
// Rows specific to the 3-D histogram; kHist3d puts the three channel rows in front of them.
const Table kHist3dOwn = {
    {.caption = "Bins", .hover = &F::which_3d_3d_hist_bins_selected_ready, .field = &V::hist3d_bins},
    {.caption = "Base size", .hover = &F::which_3d_3d_hist_base_size_selected_ready, .no_effect = kNoSetting},
    {.caption = "Export histogram", .hover = &F::which_3d_export_3dhist_ready},
    {.caption = "Alternative view", .hover = &F::which_3d_3dhist_alt_view_ready, .field = &V::opt_3dhist_alt_view},
    // The user limits of the three axes (the limits panel opens with them); locked, the bins
    // span the user limits and events outside them are not counted.
    {.caption = "Axes limits", .hover = &F::which_3d_axes_limits_selected_ready, .field = &V::user_limits_set},
    {.caption = "Lock limits", .hover = &F::which_3d_3d_hist_lock_limits_ready, .field = &V::limits_locked},
    {.caption = "Copy limits", .hover = &F::which_3d_copy_limits_selected_ready},
};
// X, Y and Z channel rows, then the histogram's own rows.
const Table kHist3d = join({&kChannelX, &kChannelY, &kChannelZ, &kHist3dOwn});
// GPS rows. Only the rows with a field and no reason change the drawing; the others carry the GPS
// or shadow reason.
const Table kGps = {
    {.caption = "Full GPS", .hover = &F::which_3d_gps_toggle_full_gps_ready, .field = &V::gps_toggle_full_gps},
    {.caption = "Flatten", .hover = &F::which_3d_gps_flatten_ready, .field = &V::gps_flatten},
    {.caption = "Ground grid and solid", .hover = &F::which_3d_gps_ground_grid_and_solid_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Longitude/latitude labels", .hover = &F::which_3d_gps_long_lat_labels_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Shadow", .hover = &F::which_3d_gps_shadow_ready, .no_effect = kShadowAlwaysDrawn},
    {.caption = "Centralise", .hover = &F::which_3d_gps_centralise_ready, .field = &V::gps_centralise},
    {.caption = "Hold", .hover = &F::which_3d_gps_hold_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Colour by", .hover = &F::which_3d_gps_colour_by_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Dynamic colour map", .hover = &F::which_3d_gps_colour_map_dyn_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Vertical scale", .hover = &F::which_3d_gps_vert_scale_ready, .field = &V::gps_vertical_scale},
    {.caption = "Altitude by depth", .hover = &F::which_3d_gps_alt_by_depth_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Separate", .hover = &F::which_3d_gps_separate_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Elevation grid", .hover = &F::which_3d_gps_elevation_grid_enable_and_stepping_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Elevation black grid", .hover = &F::which_3d_gps_elevation_grid_black_grid_and_stepping_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Elevation solid", .hover = &F::which_3d_gps_elevation_grid_solid_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Elevation shaded", .hover = &F::which_3d_gps_elevation_grid_shaded_and_gradient_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Elevation height", .hover = &F::which_3d_gps_elevation_grid_height_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Sea roughness", .hover = &F::which_3d_gps_elevation_grid_sea_roughness_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Elevation colour map", .hover = &F::which_3d_gps_elevation_grid_colourmap_dyn_ready,
     .field = &V::elevation_colourmap_index},
    {.caption = "Ground offset", .hover = &F::which_3d_gps_elevation_grid_ground_offset_ready, .no_effect = kGpsNotDrawn},
    {.caption = "Auto scale", .hover = &F::which_3d_gps_auto_scale_ready, .field = &V::gps_auto_scale},
    {.caption = "Single point", .hover = &F::which_3d_gps_single_point_ready, .field = &V::gps_single_point},
    // The fix "Single point" puts at the origin (table row from 0, held to the fixes drawn).
    {.caption = "Single point fix", .hover = &F::which_3d_gps_single_point_fix_ready,
     .field = &V::gps_single_point_index},
    {.caption = "Vector ring and cross", .hover = &F::which_3d_gps_vector_ring_cross_ready, .no_effect = kGpsNotDrawn},
};
// Compass rows; only "Animal" has a field without a reason.
const Table kCompass = {
    {.caption = "Data: ", .hover = &F::which_3d_channel_x_selected_ready, .list = MenuList::ChannelData,
     .field = &V::channel_x, .no_effect = kCompassAtWhiteLine},
    {.caption = "Flat compass", .hover = &F::which_3d_toggle_compass_flat_ready, .no_effect = kNoSetting},
    {.caption = "Numbers", .hover = &F::which_3d_compass_display_numerics_ready, .no_effect = kNoSetting},
    {.caption = "Euler orientation", .hover = &F::which_3d_compass_orient_euler_ready, .no_effect = kNoSetting},
    {.caption = "Animal", .hover = &F::which_3d_compass_animal_select_ready, .field = &V::animal_mesh_index},
};
// Rotation-correction rows; all but the first carry the reason that the correction list lives on
// its page.
const Table kRotationCorrection = {
    {.caption = "Pitch correction rotate", .hover = &F::which_3d_pitch_correct_rotate_ready,
     .field = &V::pitch_correct_rotate},
    {.caption = "List corrections", .hover = &F::which_3d_list_orientation_corrections_ready, .no_effect = kCorrectionsOnPage},
    {.caption = "Store correction", .hover = &F::which_3d_store_orientation_corrections_ready, .no_effect = kCorrectionsOnPage},
    {.caption = "Apply to me", .hover = &F::which_3d_apply_to_me_orientation_corrections_ready, .no_effect = kCorrectionsOnPage},
    {.caption = "Undo all", .hover = &F::which_3d_undo_all_orientation_corrections_ready, .no_effect = kCorrectionsOnPage},
    {.caption = "Undo selected", .hover = &F::which_3d_undo_selected_orientation_corrections_ready, .no_effect = kCorrectionsOnPage},
    {.caption = "Apply to all", .hover = &F::which_3d_apply_to_all_orientation_corrections_ready,
     .field = &V::apply_to_all_orientation_corrections, .no_effect = kCorrectionsOnPage},
};
// Surge, heave and sway all index the same axis-direction list but write channel_x, channel_y and
// channel_z.
const Table kDeviceOrientation = {
    {.caption = "Surge: ", .hover = &F::which_3d_channel_x_selected_ready, .list = MenuList::AxisDirections,
     .field = &V::channel_x},
    {.caption = "Heave: ", .hover = &F::which_3d_channel_y_selected_ready, .list = MenuList::AxisDirections,
     .field = &V::channel_y},
    {.caption = "Sway: ", .hover = &F::which_3d_channel_z_selected_ready, .list = MenuList::AxisDirections,
     .field = &V::channel_z},
    {.caption = "Housing: ", .hover = &F::which_3d_orientation_device_ready, .list = MenuList::Housings,
     .field = &V::device_orientation_selection},
    {.caption = "All orientations", .hover = &F::which_3d_all_orientation_device_ready,
     .field = &V::all_orientation_device},
    {.caption = "All orientations animal", .hover = &F::which_3d_all_orientation_animal_ready, .no_effect = kNoSetting},
};
// Cascade rows: root creation stores bh_root_number; the others have no field, and several carry
// the cascade reason.
const Table kCascade = {
    {.caption = "Create root", .hover = &F::which_3d_bh_root_create_ready, .field = &V::bh_root_number},
    {.caption = "Cell size", .hover = &F::which_3d_bh_cell_size_ready, .no_effect = kCascadeNotRead},
    {.caption = "Angular separation", .hover = &F::which_3d_bh_angular_sep_ready, .no_effect = kCascadeNotRead},
    {.caption = "Range separation", .hover = &F::which_3d_bh_range_sep_ready, .no_effect = kCascadeNotRead},
    {.caption = "Create sub-node", .hover = &F::which_3d_bh_create_sub_node_ready},
    {.caption = "Delete node", .hover = &F::which_3d_bh_delete_node_behav_cascade_ready, .no_effect = kCascadeNotRead},
    {.caption = "Run selected", .hover = &F::which_3d_bh_run_selected_behav_cascade_ready},
    {.caption = "Address rings", .hover = &F::which_3d_bh_address_rings_ready, .no_effect = kCascadeNotRead},
    {.caption = "Export structure", .hover = &F::which_3d_bh_export_structure_ready},
    {.caption = "Import structure", .hover = &F::which_3d_bh_import_structure_ready},
    {.caption = "Clear cascade", .hover = &F::which_3d_bh_clear_behav_cascade_ready, .no_effect = kCascadeNotRead},
};
// Two parallel-coordinate settings, appended after the three channel rows.
const Table kParallelOwn = {
    {.caption = "Opacity", .hover = &F::which_3d_parallel_coords_opacity_ready, .field = &V::parallel_alpha},
    {.caption = "Axis histograms", .hover = &F::which_3d_parallel_coords_histograms_ready,
     .field = &V::axis_hist_bins},
};
// X, Y, Z, then opacity and axis histograms.
const Table kParallel = join({&kChannelX, &kChannelY, &kChannelZ, &kParallelOwn});
// Full-magnetometer rows; "Axis: " picks X, Y or Z from kSpacingAxes.
const Table kFullMag = {
    {.caption = "Load whole file", .hover = &F::which_3d_all_mag_load_ready, .field = &V::all_mag_loaded},
    {.caption = "Keep every", .hover = &F::which_3d_all_mag_keep_every_ready, .field = &V::all_mag_keep_every},
    {.caption = "Spacing", .hover = &F::which_3d_all_mag_spacing_ready, .field = &V::all_mag_spacing},
    {.caption = "Axis: ", .hover = &F::which_3d_all_mag_axis_ready, .list = MenuList::SpacingAxes,
     .field = &V::all_mag_axis},
};
// Lists held here rather than in the scene's label lists. A row's field value is the index into
// its list, for example kHeightModes[1] "User limits" for a value of 1.
constexpr std::string_view kSpacingAxes[] = {"X", "Y", "Z"};
constexpr std::string_view kKmeansSeeding[] = {"Random", "Manual nodes", "Neighbour check"};
constexpr std::string_view kHeightModes[] = {"Floating limits", "User limits"};
constexpr std::string_view kMarkedFilter[] = {"All",      "Marked 1", "Marked 2", "Marked 3", "Marked 4",  "Marked 5",
                                              "Marked 6", "Marked 7", "Marked 8", "Marked 9", "Any marked"};
constexpr std::string_view kRangeSources[] = {"Trace view", "White lines"};

// The first row's centre of column c, counted from the right edge.
double column_centre_x(double half_width, int c) {
  // The bar's drawn half-width includes its rounded end. Column 0's centre lies one margin and one
  // such half inside the right edge, and each further column moves left by a full bar width plus
  // the gap.
  const double half = kMenuRowHalfWidth + kBarRadius;  // the bar's rounded ends reach past its half-width
  return half_width - kMenuRightMargin - half - c * (2 * half + kMenuColumnGap);
}

std::string_view caption_of(const MenuEntry& e) {
  // A row captioned from a list shows that list's entry at caption_index in place of its fixed
  // caption.
  if (e.caption_list != MenuList::None) return label_entry(menu_list(e.caption_list), e.caption_index);
  return e.caption;
}

}  // namespace

// Maps each list tag to its labels: most come from the scene's label lists, five from the lists
// above. None, or a value outside the enum, gives an empty span.
std::span<const std::string_view> menu_list(MenuList l) {
  const SceneLabelLists& s = scene_label_lists();
  switch (l) {
    case MenuList::FirstChannel: return s.first_channel;
    case MenuList::FirstChannelAltitude: return s.first_channel_altitude;
    case MenuList::SecondChannel: return s.second_channel;
    case MenuList::SecondChannelAltitude: return s.second_channel_altitude;
    case MenuList::ThirdChannel: return s.third_channel;
    case MenuList::HeightModulation: return s.height_modulation;
    case MenuList::ColourBy: return s.colour_by;
    case MenuList::HeightSum: return s.height_sum;
    case MenuList::Vector: return s.vector;
    case MenuList::ChannelData: return s.channel_data;
    case MenuList::SideControls: return s.side_controls;
    case MenuList::DataSources: return s.data_sources;
    case MenuList::HeightParameters: return s.height_parameters;
    case MenuList::HistogramSide: return s.histogram_side;
    case MenuList::SphereSide: return s.sphere_side;
    case MenuList::AxisDirections: return s.axis_directions;
    case MenuList::Housings: return s.housings;
    case MenuList::SpacingAxes: return kSpacingAxes;
    case MenuList::KmeansSeeding: return kKmeansSeeding;
    case MenuList::HeightModes: return kHeightModes;
    case MenuList::MarkedFilter: return kMarkedFilter;
    case MenuList::RangeSources: return kRangeSources;
    case MenuList::None: break;
  }
  return {};
}

// The field's value as a list index. A row with no field gives nullopt. A floating value is cut
// toward zero (2.9 becomes 2, -0.5 becomes 0); one that is not finite or beyond 4.6e18 gives
// nullopt.
std::optional<std::int64_t> MenuField::index(const Visualisation& v) const {
  return std::visit(
      [&](auto m) -> std::optional<std::int64_t> {
        using M = decltype(m);
        if constexpr (std::is_same_v<M, std::monostate>) {
          return std::nullopt;
        } else {
          const auto x = v.*m;
          if constexpr (std::is_floating_point_v<std::remove_cv_t<decltype(x)>>) {
            // Beyond 2^62 no list reaches; held there so the conversion is defined.
            if (!std::isfinite(x) || std::fabs(x) > 4.6e18) return std::nullopt;
            return static_cast<std::int64_t>(x);
          } else {
            // Integers and bools (false 0, true 1) convert directly.
            return static_cast<std::int64_t>(x);
          }
        }
      },
      member);
}

// The field's value as row text. No field gives "", a bool gives "On" or "Off", a floating value
// gives up to six significant digits (0.1234567 becomes "0.123457", 1e7 becomes "1e+07") and an
// integer its decimal form.
std::string MenuField::text(const Visualisation& v) const {
  return std::visit(
      [&](auto m) -> std::string {
        using M = decltype(m);
        if constexpr (std::is_same_v<M, std::monostate>) {
          return {};
        } else {
          const auto x = v.*m;
          using X = std::remove_cv_t<decltype(x)>;
          if constexpr (std::is_same_v<X, bool>) {
            return x ? "On" : "Off";
          } else if constexpr (std::is_floating_point_v<X>) {
            std::array<char, 32> b{};
            const int n = std::snprintf(b.data(), b.size(), "%.6g", static_cast<double>(x));
            // snprintf returns the length it wanted to write, which may exceed the buffer.
            // Clamping to 0 to 31 keeps the copy within the 31 written characters and turns an
            // error (-1) into "".
            return std::string(b.data(), static_cast<std::size_t>(std::clamp(n, 0, 31)));
          } else {
            return std::to_string(x);
          }
        }
      },
      member);
}

std::string no_effect_help(const MenuEntry& e) { return no_effect_help(e.no_effect); }

// An empty reason gives an empty help text rather than a bare "No effect yet: ".
std::string no_effect_help(std::string_view why) { return why.empty() ? std::string() : "No effect yet: " + std::string(why); }

namespace {
// Trailing blanks are dropped first, so "Range: " becomes "Range:" and takes "Range: value", while
// "Scale" takes "Scale: 1.5".
std::string label_with_value(std::string_view label, std::string_view value) {
  // A label that ends in its own colon takes the value after one blank, not a second colon.
  while (label.ends_with(' ')) label.remove_suffix(1);
  std::string t(label);
  t += label.ends_with(':') ? " " : ": ";
  t += value;
  return t;
}
}  // namespace

// Three cases. A list row gives the caption followed directly by the list entry of the field's
// value. A field row gives the caption, a colon and the value. Any other row gives the caption
// alone.
std::string menu_entry_text(const MenuEntry& e, const Visualisation& v) {
  std::string t(caption_of(e));
  if (e.list != MenuList::None) {
    const std::optional<std::int64_t> i = e.field.index(v);
    // A missing, negative or over-int index leaves the caption alone, without an entry.
    if (!i || *i < 0 || *i > std::numeric_limits<int>::max()) return t;
    const int k = static_cast<int>(*i);
    std::string_view entry = label_entry(menu_list(e.list), k);
    // Data-source entry 5 is shown as the height parameter chosen by channel_y, not as its own
    // label.
    if (e.list == MenuList::DataSources && k == 5)
      entry = label_entry(menu_list(MenuList::HeightParameters), v.channel_y);
    t += entry;
    return t;
  }
  if (!e.field.empty()) return label_with_value(t, e.field.text(v));
  return t;
}

// Types 1 up to kMainMenuLines - 1, plus the node-to-node type; any other type builds no rows.
bool has_instance_menu(int type) { return (type >= 1 && type < kMainMenuLines) || type == kNodeToNodeMenuType; }

std::span<const MenuEntry> general_menu_entries() { return kGeneral; }

// Side tables exist for types 3 to 6; 5 and 6 share the sphere table, and every other type has
// none.
std::span<const MenuEntry> side_menu_entries(int type) {
  switch (type) {
    case 3: return kSideBall;
    case 4: return kSideHistogram;
    case 5:
    case 6: return kSideSphere;
    default: return kNone;
  }
}

// Type 11, and any type without a table, gets kNone; instance_menu_rows fills type 11 from the
// caller's rows instead.
std::span<const MenuEntry> type_menu_entries(int type) {
  switch (type) {
    case 1: return kXyOwn;
    case 2: return kXyzOwn;
    case 3: return kBall;
    case 4: return kHist1d2d;
    case 5: return kSphericalHist;
    case 6: return kOrientationSphere;
    case 7: return kRose;
    case 8: return kHist3d;
    case 9: return kGps;
    case 10: return kCompass;
    case 12: return kRotationCorrection;
    case 13: return kDeviceOrientation;
    case 14: return kCascade;
    case 15: return kFullMag;
    case 16: return kParallel;
    case kNodeToNodeMenuType: return kNodeToNode;
    default: return kNone;  // 11: the supplied rows
  }
}

// Characters that fit between the bar's left end and the state button at its hovered size, less a
// 0.01 gap, divided by one glyph's advance at the menu font size and cut to a whole number.
int menu_row_chars() {
  // From the left rounded end to the state button, grown as when hovered, with a gap of 0.01.
  const double usable = 2 * kMenuRowHalfWidth - 2 * kHoverGrowth * kMenuStateButtonHalfSize - 0.01;
  return static_cast<int>(usable / (kGlyphAdvance * kMenuFontSize));
}

// Inset from the bar's right end by the hovered half-size, so even when grown the button's right
// edge reaches exactly cx + corner_x.
ScenePt menu_state_button(const MenuRow& r) {
  return {r.box.cx + r.box.corner_x - kHoverGrowth * kMenuStateButtonHalfSize, r.box.cy};
}

// Cuts the text to menu_row_chars characters; shorter text is returned whole.
std::string_view fitted_menu_text(std::string_view text) {
  return text.substr(0, std::min(text.size(), static_cast<std::size_t>(menu_row_chars())));
}

std::vector<MenuRow> instance_menu_rows(const Visualisation& v, const InstanceMenuFlags& flags,
                                        std::span<const MenuTableRow> dr_rows, double half_width, double top) {
  // No menu for this type gives an empty list.
  std::vector<MenuRow> rows;
  if (!has_instance_menu(v.type)) return rows;
  // Slots from top down to kMenuBottom, inclusive. The 1e-9 keeps an exact fit such as (1.0 - 0.0)
  // / 0.1, which may come out as 9.999…, counted as 10 steps, giving 11 rows.
  const int per_column = static_cast<int>(std::floor((top - kMenuBottom) / kMenuRowStep + 1e-9)) + 1;
  int placed = 0;
  auto place = [&](MenuRow r) {
    // Slot n goes to column n / per_column, row n % per_column. Headers take slots too, so a table
    // can continue in the next column.
    const int c = placed / per_column, k = placed % per_column;
    r.box = rounded_bar(column_centre_x(half_width, c), top - k * kMenuRowStep, kMenuRowHalfWidth);
    rows.push_back(std::move(r));
    ++placed;
  };
  // A row without a given flag pointer counts as off.
  auto on = [&](MenuFlag f) { return f != nullptr && flags.*f; };
  // An empty table places nothing, not even its header. Entries hidden by shown_for are skipped,
  // but `entry` keeps the index in the table, not the position on screen.
  auto table = [&](MenuSection section, std::string_view title, std::span<const MenuEntry> entries) {
    if (entries.empty()) return;
    place({.section = section, .header = true, .text = std::string(title)});
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const MenuEntry& e = entries[i];
      if (e.shown_for != nullptr && !e.shown_for(v.type)) continue;
      place({.section = section,
             .entry = static_cast<int>(i),
             .table_entry = &e,
             .text = menu_entry_text(e, v),
             .lit = on(e.hover),
             .held = on(e.hold),
             .chosen = on(e.selected),
             .no_effect = !e.no_effect.empty() || e.no_effect_now == nullptr ? e.no_effect : e.no_effect_now(v)});
    }
  };
  // The type section's header is the type's main-menu line, or "Node-to-node".
  const std::string_view type_name =
      v.type == kNodeToNodeMenuType ? std::string_view("Node-to-node") : label_entry(main_menu_lines(false), v.type);
  table(MenuSection::General, "General", general_menu_entries());
  table(MenuSection::Side, "Side controls", side_menu_entries(v.type));
  if (v.type == 11) {
    // The header appears only when there are rows. These rows have no table entry, and a row
    // without a label shows its value alone.
    if (!dr_rows.empty()) place({.section = MenuSection::Type, .header = true, .text = std::string(type_name)});
    for (std::size_t i = 0; i < dr_rows.size(); ++i)
      place({.section = MenuSection::Type,
             .entry = static_cast<int>(i),
             .text = dr_rows[i].label.empty() ? dr_rows[i].value : label_with_value(dr_rows[i].label, dr_rows[i].value),
             .lit = dr_rows[i].hovered,
             .help = dr_rows[i].help});
  } else {
    table(MenuSection::Type, type_name, type_menu_entries(v.type));
  }
  return rows;
}

int menu_row_at(std::span<const MenuRow> rows, double x, double y) {
  // The first non-header row whose rounded box holds the point, or -1; headers never respond to
  // the mouse.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].header && rows[i].box.contains(x, y)) return static_cast<int>(i);
  return -1;
}

}  // namespace trevant
