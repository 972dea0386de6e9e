// The instance lifecycle as kernels over the record and plain arrays: the set-up of a new
// instance, the grow and line-up steps, the morph between two builds, the instance menu's hover,
// hold and selection flags, the urchin's facet count and the older 2-D histogram's grid CSV.
// The operations over the application object (instance_ops.h) gather their inputs and call these.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vis3d/model/vis_table.h"

namespace trevant {

inline constexpr int kParallelCoordinatesType = 16;
inline constexpr int kBehaviouralCascadeType = 14;
// Types of which the scene holds one instance at most.
inline constexpr bool single_instance_type(int type) {
  return type == kParallelCoordinatesType || type == kBehaviouralCascadeType;
}
inline constexpr int kKmeansClusterNames = 200;
inline constexpr double kGrowStep = 0.05, kGrowEnd = 0.7;
// How far from its centre an instance draws, in scene units at scale 1: the axes end at 1 and
// their labels just beyond. Some types turn on a sphere far wider than their drawing (the
// node-to-node paths, the cascade, Full magnetometry).
inline constexpr double kInstanceDrawnReach = 1.1;

// The marked-event filter's value for "any marked value" (1-9 keep that value alone, 0 every event).
inline constexpr int kAnyMarkedValue = 10;

// The arguments of `create_new_visualisation`.
struct CreationRequest {
  int type = 0;  // which_3d_main_menu_selected
  bool assign_axes = false;
  int assign_axis_1 = 0, assign_axis_2 = 0, assign_axis_3 = 0;
  bool y_axis_enabled = true;
  bool kmeans_is_consecutive_visual = false;
  bool bearing_error_roseplot = false;
  // Only the events of one marked-event value (1-9), or of any value above 0 (10).
  bool marked_events_tf = false;
  int marked_events_val = 0;
};

// What the creation reads from the scene and the main window.
struct CreationContext {
  int slot = 0;  // the new instance's slot, from 0
  std::int32_t left_extreme = 0, right_extreme = 0;  // the view range of the split
  std::int32_t last_split_event = 0;
  int scene_width = 0, scene_height = 0;  // pixels
  int click_x = 0, click_y = 0;           // the click that opened the main menu
  std::int64_t split = 0;                 // the loaded split, counted from 1
  bool quillan = false;
  int quillan_columns = 0;  // columns of the day and time-of-day input
  bool background_mag_sphere_hovered = false;
  std::int32_t device_24_orientation = 0, device_orientation_selection = 0;
};

// Steps 2-5 and 7-10 of the creation on the record of the new slot: type, range, creation values,
// position from the click (moved in from an edge just far enough that the drawing at its grown
// size lies inside the scene), rotation-sphere size, name, filters, axis channels and histogram axes.
void set_up_new_instance(Visualisation& v, const CreationRequest& request, const CreationContext& context);
// The rotation-sphere size a new instance of `type` takes.
float creation_sphere_size(int type);
// Pixel position of a scene position (`screen_x`, `screen_y`).
void place_on_screen(Visualisation& v, int scene_width, int scene_height);

// The scales of the grow after a creation: 0, 0.05, ... while below 0.7.
std::vector<float> grow_scales();

// An animation (the grow, the line-up) keeps its steps but is paced by the clock: it draws the
// frames that fit into kAnimationSeconds and ends in place. After step `drawn` of `steps` (-1
// before the first; the last step is the end) with `elapsed_s` gone and a frame costing `frame_s`,
// the step to draw next: the steps left spread evenly over the frames that still fit, so quick
// frames show every step; the last step as soon as fewer than two frames fit; `steps` when the
// last one is drawn.
inline constexpr double kAnimationSeconds = 0.5;
int next_paced_step(int steps, int drawn, double elapsed_s, double frame_s, double budget_s = kAnimationSeconds);

// Line-up targets of n instances: x, y and scale of instance i.
struct LineUpTarget {
  double pos_x = 0, pos_y = 0;
  float scale = 0;
};
std::vector<LineUpTarget> line_up_targets(int n);

// The morph weight of the origin at progress p (0-100).
double morph_weight(double p);
// shown[i] = target[i] + (origin[i] - target[i]) * w over the first n values (n held to the
// three spans' sizes). Returns the values blended.
std::size_t blend_values(std::span<double> shown, std::span<const double> origin, std::span<const double> target,
                         std::size_t n, double w);
// The same into int32 cells, rounded; returns the values blended.
std::size_t blend_cells(std::span<std::int32_t> shown, std::span<const double> origin, std::span<const double> target,
                        double w);

// ---- the instance menu's flags ----
// Every hover (`_ready`), hold (`_hold`) and selection (`_selected`) flag of the instance menus.
// The menus read them (src/render/menus), the scene's mouse handlers set them, and one reset clears
// them: a flag added here is cleared with the others. First the flags of the menus of every type,
// in the order the frame reads them (the hover flag of the vectors button is `which_3d_vector_ready`).
#define TREVANT_INSTANCE_MENU_OWN_FLAGS(X)                                                                      \
  X(which_3d_reset_ready) X(which_3d_sphere_ready) X(which_3d_vector_ready) X(which_3d_cogs_ready)              \
  X(which_3d_reset_selected) X(which_3d_sphere_selected) X(which_3d_vector_selected) X(which_3d_cogs_selected)  \
  X(which_3d_selected_ready1) X(which_3d_selected_ready2) X(which_3d_selected_ready3)                           \
  X(which_3d_reset_ready_hold) X(which_3d_sphere_ready_hold) X(which_3d_vector_ready_hold)                      \
  X(which_3d_cogs_ready_hold) X(which_3d_vis_height_selected_ready) X(which_3d_quads_selected)                  \
  X(which_3d_quads_ready_hold) X(which_3d_quads_ready) X(which_3d_xyz_ready_hold) X(which_3d_xyz_ready)         \
  X(which_3d_xyz_selected) X(which_3d_selected_ready4) X(which_3d_tracking_ready)                               \
  X(which_3d_jump_to_data_ready) X(which_3d_delete_ready) X(which_3d_tracking_hold)                             \
  X(which_3d_jump_to_data_hold) X(which_3d_delete_hold) X(which_3d_selected_reset_ready1_hold)                  \
  X(which_3d_channel_x_selected_ready) X(which_3d_channel_y_selected_ready)                                     \
  X(which_3d_channel_z_selected_ready) X(which_3d_channel_col_selected_ready)                                   \
  X(which_3d_full_colour_selected_ready) X(which_3d_axes_limits_selected_ready) X(which_3d_AR_selected_ready)   \
  X(which_3d_dyn_colour_selected_ready) X(which_3d_1d2d_hist_log_amp_ready) X(which_3d_1d2d_hist_surf_ready)    \
  X(which_3d_1d2d_hist_opacity_ready) X(which_3d_1d2d_hist_black_border_ready)                                  \
  X(which_3d_1d2d_hist_colour_map_selected_ready) X(which_3d_1d2d_hist_bins_x_selected_ready)                   \
  X(which_3d_1d2d_hist_bins_y_selected_ready) X(which_3d_1d2d_hist_set_xy_range_selected_ready)                 \
  X(which_3d_1d2d_hist_lock_ranges_selected_ready) X(which_3d_dubai_spike_intensity_blocks_ready)               \
  X(which_3d_dubai_logarithmic_ready) X(which_3d_dubai_cal_scale_ready) X(which_3d_dubai_resolution_ready)      \
  X(which_3d_dubai_dataset_select_ready) X(which_3d_dubai_height_select_ready)                                  \
  X(which_3d_dubai_colourmap_select_ready) X(which_3d_dubai_threshold_ready) X(which_3d_dubai_vectors_ready)    \
  X(which_3d_dubai_marked_events_ready) X(which_3d_dubai_vector_ready_hold) X(which_3d_clear_the_board_ready)   \
  X(which_3d_osphere_ground_plane_ready) X(which_3d_osphere_colour_by_ready)                                    \
  X(which_3d_osphere_dyncolour_ready) X(which_3d_osphere_pitch_arc_lines_ready)                                 \
  X(which_3d_osphere_10_degree_ring_ready) X(which_3d_instance_labels_ready) X(which_3d_height_selected_ready)  \
  X(which_3d_roseplot_interrogate_ready) X(which_3d_roseplot_line_thickness_ready)                              \
  X(which_3d_roseplot_export_histogram_ready) X(which_3d_3d_hist_bins_selected_ready)                           \
  X(which_3d_3d_hist_base_size_selected_ready) X(which_3d_copy_limits_selected_ready) X(which_3d_glyph_ready)   \
  X(which_osphere_colour_limits_selected_ready) X(which_3d_copy_instance_ready)                                 \
  X(which_3d_toggle_view_colourmap_ready) X(which_3d_show_hide_label_ready) X(which_3d_osphere_time_rad_ready)  \
  X(which_3d_osphere_zero_pitch_ready) X(which_3d_vis_link_ready) X(which_3d_toggle_compass_flat_ready)         \
  X(which_3d_compass_display_numerics_ready) X(which_3d_ball_height_adjust_ready) X(which_3d_ball_height_mode_ready) X(which_3d_kmeans_restore_marked_ready) X(which_3d_selected_ready5)   \
  X(which_3d_orientation_device_ready) X(which_3d_show_white_line_position_ready)                               \
  X(which_3d_roseplot_heading_smoothed_ready) X(which_3d_roseplot_heading_mean_show_ready) X(which_3d_col_1)    \
  X(which_3d_col_3) X(which_3d_col_4) X(which_3d_col_1_en) X(which_3d_col_3_en) X(which_3d_col_4_en)            \
  X(which_3d_xyzplot_radius_ready) X(which_3d_xyzplot_stretch_x_axis_ready) X(which_3d_export_3dhist_ready)     \
  X(which_3d_toggle_divide_ready) X(which_3d_1d2d_divide_x_ready) X(which_3d_1d2d_divide_y_ready)               \
  X(which_3d_kmeans_cluster_ready) X(which_3d_kmeans_add_node_ready) X(which_3d_kmeans_delete_nodes_ready)      \
  X(which_3d_kmeans_k_ready) X(which_3d_kmeans_seeding_ready) X(which_3d_xyzplot_radius_inward_ready)          \
  X(which_3d_kmeans_push_cluster_ready) X(which_3d_kmeans_highlight_node_ready)                               \
  X(which_3d_1d2d_hist_y_axis_ready) X(which_3d_1d2d_hist_islands_ready)                                       \
  X(which_3d_1d2d_hist_water_level_ready) X(which_3d_1d2d_hist_island_ready)                                    \
  X(which_3d_1d2d_hist_selection_tag_ready) X(which_3d_1d2d_hist_select_island_ready)                           \
  X(which_3d_1d2d_hist_tag_islands_ready) X(which_3d_1d2d_hist_select_bins_ready)                               \
  X(which_3d_1d2d_hist_clear_bins_ready)                                                                        \
  X(which_3d_auto_wobble_ready) X(which_3d_3d_xyzy_perspectives_ready) X(which_3d_kmeans_negate_sphere)         \
  X(which_3d_kmeans_negate_sphere_distant_loops) X(which_3d_kmeans_negate_sphere_distant_loops_sd_choice)       \
  X(which_3d_kmeans_negate_sphere_distant_loops_sd_axis1)                                                       \
  X(which_3d_kmeans_negate_sphere_distant_loops_sd_axis2)                                                       \
  X(which_3d_kmeans_negate_sphere_distant_loops_sd_axis3) X(which_3d_kmeans_negate_sphere_store_orbits_as_refs) \
  X(which_3d_kmeans_negate_sphere_export_SD_references) X(which_3d_pitch_correct_rotate_ready)                  \
  X(which_3d_kmeans_quads_XY_ready) X(which_3d_kmeans_quads_XZ_ready) X(which_3d_kmeans_quads_YZ_ready)         \
  X(which_3d_all_orientation_device_ready) X(which_3d_1d2d_hist_cumu_freq_ready)                                \
  X(which_3d_1d2d_export_1d_graph_and_cumu_freq_ready) X(which_3d_kmeans_posate_sphere)                         \
  X(which_3d_export_cluster_stats) X(which_3d_convert_clusters_to_marked_events) X(which_3d_highlight_clusters) \
  X(which_3d_consecutive_nodes) X(which_3d_list_orientation_corrections_ready)                                  \
  X(which_3d_store_orientation_corrections_ready) X(which_3d_apply_to_me_orientation_corrections_ready)         \
  X(which_3d_undo_all_orientation_corrections_ready) X(which_3d_undo_selected_orientation_corrections_ready)    \
  X(which_3d_apply_to_all_orientation_corrections_ready) X(which_3d_cluster_honing)                             \
  X(which_3d_1d2d_hist_backing_ready) X(which_3d_auto_rotate_ready) X(which_3d_3dhist_alt_view_ready)           \
  X(which_3d_compass_orient_euler_ready) X(which_3d_generate_node_to_node_vis)                                  \
  X(which_3d_node_to_node_select_start_node) X(which_3d_node_to_node_max_path_length)                           \
  X(which_3d_node_to_node_persistence_scale) X(which_3d_node_to_node_extend_scale)                              \
  X(which_3d_node_to_node_disc_thickness) X(which_3d_node_to_node_tabulate) X(which_3d_DBC_epsilon_ready)       \
  X(which_3d_1d2d_find_convex_hull_ready) X(which_3d_mouse_sense_auto_ready)                                    \
  X(which_3d_3d_plot_subtract_second_smoothed_acc) X(which_3d_mouse_export_3d_point_ready)                      \
  X(which_3d_3d_plot_subtract_second_pitch_acc) X(which_3d_3d_plot_subtract_second_mass_acc)                    \
  X(which_3d_node_to_node_export_pattern) X(which_3d_bh_root_create_ready) X(which_3d_bh_cell_size_ready)       \
  X(which_3d_bh_export_structure_ready) X(which_3d_bh_angular_sep_ready) X(which_3d_bh_range_sep_ready)         \
  X(which_3d_bh_create_sub_node_ready) X(which_3d_bh_import_structure_ready)                                    \
  X(which_3d_bh_clear_behav_cascade_ready) X(which_3d_hide_vis_ready) X(which_3d_all_orientation_animal_ready)  \
  X(which_3d_1d2d_hist_export_ready) X(which_3d_bh_delete_node_behav_cascade_ready)                             \
  X(which_3d_bh_run_selected_behav_cascade_ready) X(which_3d_bh_address_rings_ready)                            \
  X(which_3d_parallel_coords_opacity_ready) X(which_3d_parallel_coords_histograms_ready)                        \
  X(which_3d_compass_animal_select_ready)                                                                       \
  X(which_3d_all_mag_load_ready) X(which_3d_all_mag_keep_every_ready) X(which_3d_all_mag_spacing_ready)         \
  X(which_3d_all_mag_axis_ready) X(which_3d_kmeans_convert_cluster_ready)                                   \
  X(which_3d_kmeans_convert_value_ready) X(which_3d_kmeans_bit_layers_ready) X(which_3d_kmeans_animate_ready) \
  X(which_3d_kmeans_sphere_auto_centre_ready) X(which_3d_dubai_marked_value_ready)                   \
  X(which_3d_kmeans_negate_sphere_diameter_ready) X(which_3d_kmeans_posate_sphere_diameter_ready)           \
  X(which_3d_3d_plot_force_scaling_ready) X(which_3d_3d_plot_depth_diff_scaling_ready)                     \
  X(which_3d_gps_single_point_fix_ready) X(which_3d_marked_events_filter_ready)                             \
  X(which_3d_white_line_window_ready) X(which_3d_channel_y_2_ready) X(which_3d_colour_by_channel_ready)     \
  X(which_3d_single_colour_ready) X(which_3d_3d_hist_lock_limits_ready) X(which_3d_1d2d_hist_mark_rows_ready)
// The GPS and dead-reckoning entries of the type 9 and type 11 menus.
#define TREVANT_GPS_DR_MENU_FLAGS(X)                                                                            \
  X(which_3d_gps_toggle_full_gps_ready) X(which_3d_gps_flatten_ready)                                           \
  X(which_3d_gps_ground_grid_and_solid_ready) X(which_3d_gps_long_lat_labels_ready)                             \
  X(which_3d_gps_shadow_ready) X(which_3d_gps_centralise_ready) X(which_3d_gps_hold_ready)                      \
  X(which_3d_gps_colour_by_ready) X(which_3d_gps_colour_map_dyn_ready) X(which_3d_gps_vert_scale_ready)         \
  X(which_3d_gps_alt_by_depth_ready) X(which_3d_gps_separate_ready)                                             \
  X(which_3d_gps_elevation_grid_enable_and_stepping_ready)                                                      \
  X(which_3d_gps_elevation_grid_black_grid_and_stepping_ready) X(which_3d_gps_elevation_grid_solid_ready)       \
  X(which_3d_gps_elevation_grid_shaded_and_gradient_ready) X(which_3d_gps_elevation_grid_height_ready)          \
  X(which_3d_gps_elevation_grid_sea_roughness_ready) X(which_3d_gps_elevation_grid_colourmap_dyn_ready)         \
  X(which_3d_gps_elevation_grid_ground_offset_ready) X(which_3d_gps_auto_scale_ready)                           \
  X(which_3d_gps_single_point_ready) X(which_3d_dr_use_pitch_ready) X(which_3d_dr_colour_by_alt_ready)          \
  X(which_3d_dr_ground_grid_ready) X(which_3d_dr_solid_grid_ready) X(which_3d_dr_centralise_ready)              \
  X(which_3d_dr_pitch_offset_ready) X(which_3d_dr_pressure_not_pitch_ready) X(which_3d_dr_vertical_scale_ready) \
  X(which_3d_dr_show_white_line_position_ready) X(which_3d_dr_show_stack_ready)                                 \
  X(which_3d_dr_vedba_limit_ready) X(which_3d_dr_vedba_threshold_coeff_ready) X(which_3d_dr_height_graph_ready) \
  X(which_3d_dr_export_track_ready) X(which_3d_dr_marked_events_ready) X(which_3d_dr_define_long_lat_alt_ready) \
  X(which_3d_dr_long_lat_labels_ready) X(which_3d_dr_vector_ring_cross_ready)                                   \
  X(which_3d_dr_store_in_main_array_ready) X(which_3d_dr_clear_main_array_ready)                                \
  X(which_3d_gps_vector_ring_cross_ready) X(which_3d_dr_overlay_gps_ready)                                      \
  X(which_3d_dr_cont_calc_and_export_to_split_ready) X(which_3d_dr_compass_heading_correction_value_ready)      \
  X(which_3d_dr_altitude_metres_ready) X(which_3d_dr_inherit_last_gps_ready)                                    \
  X(which_3d_dr_gps_overlay_colour_ready) X(which_3d_dr_gps_stepping_ready)                                     \
  X(which_3d_dr_gps_line_thickness_ready) X(which_3d_dr_gps_correction_ready)                                   \
  X(which_3d_dr_gps_vedba_gps_spd_ready) X(which_3d_dr_scale_bar_ready)                                         \
  X(which_3d_dr_graph_bearing_range_error_ready) X(which_3d_dr_smooth_raw_vedba_ready)                          \
  X(which_3d_dr_wind_vector_ready) X(which_3d_dr_wind_vector_selected)                                          \
  X(which_3d_dr_wind_vector_selected_ready) X(which_3d_dr_gps_first_last_only_ready)                            \
  X(which_3d_dr_gps_ground_truth_marked_events_ready) X(which_3d_dr_backing_ready)                              \
  X(which_3d_dr_show_bookmark_categories_ready) X(which_3d_dr_dyn_colour_selected_ready)                        \
  X(which_3d_dr_DEM_ready) X(which_3d_dr_kml_export_ready) X(which_3d_dr_correction_hairs_ready)
#define TREVANT_INSTANCE_MENU_FLAGS(X) TREVANT_INSTANCE_MENU_OWN_FLAGS(X) TREVANT_GPS_DR_MENU_FLAGS(X)

struct InstanceMenuFlags {
#define TREVANT_MENU_FLAG_FIELD(name) bool name = false;
  TREVANT_INSTANCE_MENU_FLAGS(TREVANT_MENU_FLAG_FIELD)
#undef TREVANT_MENU_FLAG_FIELD

  // Every flag with its name, in the order above.
  std::vector<std::pair<const char*, bool*>> all();
  void clear();
};

// ---- the urchin's facets ----
// The urchin's directions for patches of `angle_degrees` (single precision, 3.14159 and 6.28318
// as pi and 2 pi): rows of polar angle from the pole (0, 1, 0), each with as many azimuths as fit.
// An angle of 0 or less, or not a number, gives none.
std::vector<std::array<double, 3>> gsphere_directions(float angle_degrees);
// How many: the facets of the sphere.
int gsphere_points(float angle_degrees);
// The facet choices of `opengl_facets_combo`: per choice the facet count, then the two
// acceptance-angle slider values (quarter degrees).
struct FacetChoices {
  std::vector<std::int32_t> facet_array;  // 3 per choice
  std::vector<std::string> names;         // the combo's items
};
FacetChoices facet_choices();

// ---- the older 2-D histogram's grid ----
struct HistogramGrid {
  double x_start = 0, x_stop = 0, y_start = 0, y_stop = 0;
  std::array<double, 4> full_norm{};  // x minimum, x maximum, y minimum, y maximum
  bool second_axis = false;
  int x_bins = 0, y_bins = 0;
  std::span<const double> counts, counts_full_norm;  // row y, column x at y * x_bins + x
};
// The CSV text of the grid; cells past the arrays read 0.
std::string histogram_grid_csv(const HistogramGrid& g);

}  // namespace trevant
