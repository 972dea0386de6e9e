// The `Visualisation` record: one instance of the 3-D scene (its type, place, zoom, rotation,
// data range, channels, menu options, and the lists and work arrays of its builder).
//
// The record is plain data, an aggregate joined from groups by inheritance, so every field keeps
// its own name (`myViz[k].scale`, `myViz[k].kmeans_k`) and `myViz[j] = myViz[k]` copies all of
// it, lists and work arrays included.
//   - Creation groups (`Vis*Creation`): every field has a creation value; each group's
//     `creation_values()` returns it, and creating an instance assigns exactly these groups.
//   - Kept groups (`Vis*Kept`, labels, work arrays): creation leaves them as the slot's previous
//     instance left them (zero for a never-used slot).
// A default-constructed record is all zero: empty strings and lists, zero numbers and flags.
//
// Large per-instance arrays (k-means bin tags, the 1-D/2-D histogram masks, the label tables,
// the axis histograms) are vectors that grow to their full size when first written
// (`grow_cells`), so the 18 slots of a session that never builds a histogram stay small. Reading
// a cell past a vector's size gives 0 (`cell`), as the cell of a never-used slot would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vis3d/model/labels.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

// ---- core fields with creation values ----
struct VisCoreCreation {
  std::string name;  // the type name (visualisation_type_name) at creation
  std::int32_t type = 0;
  std::int32_t start_event = 0, stop_event = 0;  // inclusive range of split events shown
  Matrix4f rotation_matrix{};
  bool white_line_window = false;
  float scale = 0;
  std::int32_t mouse_sensitivity = 0;
  std::int32_t screen_x = 0, screen_y = 0;  // pixels of the instance centre
  double pos_x = 0, pos_y = 0;              // scene position of the centre
  float rotation_sphere_size = 0;
  bool hidden = false;
  bool toggle_divide = false;
  bool radius_inward = false;
  bool glyph = false;
  double x_stretch = 0;
  std::int32_t convert_clusters_mode = 0, convert_clusters_value = 0;
  std::int32_t sphere = 0, quads = 0;
  bool cogs = false, xyz = false;
  bool dubai_vectors = false;
  bool created = false;
  std::int32_t channel_x = 0, channel_y = 0, channel_z = 0, channel_colour = 0;
  bool channel_y_2 = false;
  std::int32_t colourmap_index = 0;
  bool user_limits_set = false;
  std::uint8_t row_marked_event_value = 0;  // marked-event value of the histogram's marked rows; 0 none
  bool select_island_request = false, tag_islands_request = false, select_bins_request = false,
       islands_enabled = false;
  std::int32_t selection_tag = 0;
  bool morph_origin_ready = false;
  float neighbour_distance = 0;
  bool distant_loops = false;
  bool auto_wobble = false;
  double auto_wobble_2 = 0;
  float auto_rotate_speed = 0;
  bool auto_rotate = false;
  bool opt_3dhist_alt_view = false;
  bool limits_exceed_x = false, limits_exceed_y = false;
  std::array<double, kLimits2d3d> limits_2d3d{};  // minimum, maximum pairs of the axes and colour
  double transition_progress = 0;                 // 0-100 of the morph between two builds
  std::int32_t dubai_spike_intensity_blocks = 0;
  bool dubai_logarithmic = false;
  std::int32_t dubai_resolution = 0, dubai_resolution_2 = 0;
  std::int32_t apply_to_all_orientation_corrections = 0;
  bool dubai_threshold = false;
  bool facets_ready = false;
  double facet_share = 0;
  std::int32_t dubai_marked_value = 0;
  bool dubai_marked_events = false;
  bool pitch_correct_rotate = false;
  bool all_orientation_device = false;
  // Device orientation: with all_orientation_device, the three match flags of the axis codes
  // (surge, heave, sway in channel_x, channel_y, channel_z) against the orientation table.
  bool all_orientation_device_heave = false, all_orientation_device_sway = false;
  std::int32_t all_orientation_device_2 = 0;  // the matched entry
  bool this_datafile = false;
  std::int32_t scale_mode = 0;  // 0 data limits, 1 automatic normalisation, 2 user limits
  bool full_colour = false;
  std::int32_t animal_mesh_index = 0;
  bool height_user_limits = false;
  bool vector = false;
  bool toggle_view_colourmap = false;
  bool marked_events_pie_full = false;
  bool show_hide_label = false;
  bool vis_link = false;
  bool tracking = false;
  std::int32_t white_line_point = 0;  // the points before the left white line (the last one is marked)
  std::int32_t marked_events_filter = 0;  // 0 none, 1-9 value, 10 any
  std::int32_t cog_nx = 0, cog_ny = 0, cog_nz = 0;
  bool instance_labels = false;
  double height_modulation = 0;  // percent
  bool show_white_line_position = false;
  double rose_axial_mean = 0, rose_axial_r = 0;
  // A bearing-error rose plot: the slot (from 0) of the dead-reckoning instance it reads; -1 none.
  std::int32_t bearing_error_source = 0;  // creation value -1

  static VisCoreCreation creation_values();
};

// ---- core fields that creation leaves alone ----
struct VisCoreKept {
  std::string label;  // second text of the instance, edited with the wheel
  std::array<bool, kRowFlags> row_flags{};
  std::int32_t elevation_colourmap_index = 0;
  double bin_width_x = 0, bin_width_y = 0;
  std::int32_t device_24_orientation = 0;
  std::int32_t device_orientation_selection = 0;
  // Per marked-event class of the rose plot (class 0: every event, or the filter's value).
  std::array<std::int32_t, kRoseClassCount> rose_class_max_previous{}, rose_class_max{}, rose_class_total{};
  std::int32_t point_count = 0;
  std::array<double, kRoseClassCount> rose_mean_angle{}, rose_mean_r{};
};

// ---- per-instance lists of the builders: empty at creation ----
struct VisListsCreation {
  std::vector<float> dotplot_export_x, dotplot_export_y, dotplot_export_z;
  std::vector<std::int32_t> dotplot_export_events;
  std::vector<std::int32_t> hull_index;
  std::vector<float> water_levels, hull_points_x, hull_points_y;
  std::vector<std::int32_t> hull_mask, level_bins;
  std::vector<float> level_volume;
  // The dead-reckoning GPS correction's DR and GPS bearings, one per segment of the last build
  // (the segments' other lists are on the builder's track).
  std::vector<float> dr_bearings, gps_bearings;
  std::vector<std::string> kmeans_cluster_names;  // "Cluster #1" ... "Cluster #200", set at creation

  static VisListsCreation creation_values() { return {}; }
};

// ---- dot plots and their colours ----
struct VisDotPlotCreation {
  std::int32_t axis_hist_bins = 0;
  float point_alpha = 0;
  bool second_smoothing = false;
  bool force_scaling = false;
  bool depth_diff_scaling = false;
  std::int32_t depth_diff_step = 0;
  float body_mass = 0;
  std::int32_t second_smoothing_window = 0;  // events of the second smoothing of the acceleration
  std::int32_t pitch_smoothing_window = 0;   // events of the smoothed pitch of the depth rate
  bool colour_by_channel = false;  // the dead-reckoning view: colour by altitude
  std::int32_t single_colour_position = 0;
  bool xyzplot_radius = false;

  static VisDotPlotCreation creation_values();
};

struct VisDotPlotKept {
  std::vector<float> axis_hist_x, axis_hist_y, axis_hist_z, axis_hist_colour;  // kAxisHistCells each
  // Smallest count of x, y, z, largest count of x, y, z, then smallest and largest of the colour.
  std::array<float, 8> axis_hist_limits{};
};

// ---- k-means clustering and the include/exclude spheres ----
struct VisKmeansCreation {
  bool kmeans_auto_copy_bitwise = false;
  std::int32_t kmeans_highlight_node = 0;
  bool kmeans_highlight = false;
  std::int32_t kmeans_nodes_added = 0;
  bool sphere_centre_refresh = false;
  bool kmeans_animate = false;
  bool kmeans_auto_copy_marked = false;
  bool kmeans_is_consecutive_visual = false;  // argument of the creation
  std::int32_t kmeans_k = 0;
  bool exclude_sphere = false;
  bool exclude_sphere_auto_centre = false;
  std::int32_t kmeans_manual_seed = 0;
  double exclude_sphere_diameter = 0;
  float sphere_percentage = 0;
  bool kmeans_enabled = false;
  float include_sphere_diameter = 0;
  bool include_sphere = false;
  bool kmeans_add_node = false;
  bool sphere_percentage_refresh = false;
  bool kmeans_quads = false;
  // Distant loops: their distance measure is the apex's distance from the sphere centre (on) or
  // from its node centre over the axes switched on (off).
  bool loop_sun_distance = false;  // creation value true
  bool loop_axis_x = false, loop_axis_y = false, loop_axis_z = false;  // creation value true
  // The loops of the moment are kept as references (the menu's "Store orbits as references").
  bool loops_as_references = false;

  static VisKmeansCreation creation_values();
};

struct VisKmeansKept {
  using Nodes = std::array<float, kKmeansNodes>;
  Nodes kmeans_node_x{}, kmeans_node_y{}, kmeans_node_z{};
  Nodes kmeans_manual_x{}, kmeans_manual_y{}, kmeans_manual_z{};
  Nodes kmeans_dist_max{}, kmeans_dist_min{};
  std::array<std::int32_t, kKmeansNodes> kmeans_count{};
  std::vector<std::int32_t> kmeans_bin_tag;  // kKmeansBinTagCells when used
  double exclude_sphere_x = 0, exclude_sphere_y = 0, exclude_sphere_z = 0;
  bool kmeans_quads_xy = false, kmeans_quads_xz = false, kmeans_quads_yz = false;
  // Per-node statistics of the last run without distant loops.
  Nodes kmeans_mean_dist{}, kmeans_mean_x{}, kmeans_mean_y{}, kmeans_mean_z{};
  Nodes kmeans_rms_dist{}, kmeans_sd_x{}, kmeans_sd_y{}, kmeans_sd_z{};
};

// ---- distant loops: excursions of the points out of the exclude sphere ----
inline constexpr std::size_t kMaxLoops = 10000;
struct VisLoopsKept {
  std::int32_t loops_total = 0;
  // Per loop, loops_total entries: the apex's event, its distance from the sphere centre, its axis
  // values halved, VeDBA and VeSBA (g) at its event, and its node (from 0).
  std::vector<std::int32_t> loop_event, loop_node;
  std::vector<float> loop_distance, loop_x, loop_y, loop_z, loop_vedba, loop_vesba;
  // Per node (kKmeansNodes): loops and their statistics.
  std::int32_t loop_sphere_count = 0;  // highest loop_node + 1
  float loop_sd_max = 0;
  std::array<std::int32_t, kKmeansNodes> loop_node_count{};
  using Nodes = std::array<float, kKmeansNodes>;
  Nodes loop_mean_x{}, loop_mean_y{}, loop_mean_z{}, loop_mean_vedba{}, loop_mean_vesba{};
  Nodes loop_vedba_var{}, loop_vesba_var{}, loop_vedba_sd{}, loop_vesba_sd{};
  Nodes loop_dist_mean{}, loop_dist_var{}, loop_dist_sd{};
  // The reference copy of the loops above, taken when they are kept as references: the per-node
  // statistics whole, the per-loop values of the first ref_loops_total loops.
  std::int32_t ref_loops_total = 0, ref_loop_sphere_count = 0;
  Nodes ref_loop_mean_x{}, ref_loop_mean_y{}, ref_loop_mean_z{}, ref_loop_dist_var{}, ref_loop_dist_sd{};
  std::array<std::int32_t, kKmeansNodes> ref_loop_node_count{};
  Nodes ref_loop_mean_vedba{}, ref_loop_mean_vesba{}, ref_loop_vedba_var{}, ref_loop_vedba_sd{},
      ref_loop_vesba_var{}, ref_loop_vesba_sd{};
  std::vector<std::int32_t> ref_loop_node;
  std::vector<float> ref_loop_x, ref_loop_y, ref_loop_z, ref_loop_vedba, ref_loop_vesba;
};

// ---- 1-D/2-D histogram ----
struct VisHist1d2dCreation {
  bool opt_1d2d_hist_log_amp = false;
  std::int32_t opt_1d2d_hist_surf = 0;
  bool opt_1d2d_hist_black_border = false;
  std::int32_t bins_y = 0;
  std::int32_t bins_x = 0;
  bool hull_and_levels = false;
  bool water_mark = false;
  bool y_axis_enabled = false;  // argument of the creation

  static VisHist1d2dCreation creation_values();
};

// The histogram's 8,000,000-value work array is not held: no reader of the record uses it.
struct VisHist1d2dKept {
  std::array<std::int32_t, kHistogramBins1d> hist_cumulative{};
  std::array<std::int32_t, kHistogramBins1d> hist_counts_1d{};
  bool opt_1d2d_hist_cumu_freq = false;
  std::vector<std::int32_t> hist_water_mask;     // kHistogramBins2d when used
  std::vector<std::uint8_t> hist_bin_selected;   // kHistogramBins2d flags when used
  std::vector<std::int32_t> hist_island_id;      // kHistogramBins2d when used
  double hist_max_height = 0;
};

// ---- 3-D histogram ----
struct VisHist3dKept {
  std::int32_t hist3d_max_count = 0, hist3d_min_count = 0;
};

// ---- what the histograms' builders read and write beyond the groups above ----
struct VisHistogramBuildKept {
  // 1-D/2-D histogram: its settings,
  bool opt_1d2d_find_convex_hull = false;
  std::int32_t water_level = 0;      // percent of the highest bin (0-100)
  std::int32_t island_selected = 0;  // the island a selection takes: island number island_selected + 1
  // the hull and its curves (hull_area: bins inside the hull; hull_total: sum of the heights),
  double hull_centre_x = 0, hull_centre_y = 0, hull_total = 0;
  std::int32_t hull_area = 0, water_level_count = 0;
  std::int32_t islands_present = 0;
  // and the cumulative frequency of the first row.
  double cumulative_max = 0, cumulative_95 = 0, cumulative_rise_95 = 0, cumulative_95_bin = 0;
  // 3-D histogram: bins per axis (1-100), the user limits in force and the minimum and maximum of
  // x, y, z the bins span (equal bins between them: Hist3dAxis).
  std::int32_t hist3d_bins = 0;
  bool limits_locked = false;
  std::array<double, 6> hist3d_range{};
};

// ---- axis labels as glyph strings: VisLabelsKept, in labels.h ----

// ---- arc-ball: set by the arc-ball reset and the mouse handlers ----
struct VisArcballKept {
  Matrix4f rotation_matrix_last{}, rotation_matrix_next{};
};

// ---- fields of the orientation sphere, cascade and dead-reckoning views read here ----
struct VisViewsKept {
  bool osphere_dyncolour = false;  // the instance follows the working colour map
  bool node_filter = false;        // only the events of the cascade node `cherry_address`
  std::int64_t cherry_address = 0;
  std::int32_t bh_root_number = 0;
  bool bh_cascade_on = false;
  // The cascade: the root index of a plot made root (into the cascade's per-root lists); on the
  // cascade instance the plot a sub-node is made from (slot from 0), the sphere under the cursor
  // (layer and cell) and the pushed k-means cluster (0: every point).
  std::int32_t bh_root = 0, bh_parent_instance = 0, bh_layer = 0, bh_cell = 0, bh_push_cluster_value = 0;
  std::array<double, kDrThresholdCoeffs> dr_threshold_coeff{};
  std::int32_t dr_height_graph = 0;  // the dead-reckoning height graph option: 0 off, 1 time, 2 distance
  // The start position as it was when a typed start value was last stored.
  double dr_start_long_stored = 0, dr_start_lat_stored = 0, dr_start_alt_stored = 0;
  // The 1-D/2-D histogram's limits: data x and y minimum, maximum (0-3), the full range (4-7), the
  // user's (8-11); the user's bin widths, and the user's limits in force.
  std::array<double, kLimits1d2d> limits_1d2d{};
  double user_bin_width_x = 0, user_bin_width_y = 0;
  bool opt_1d2d_hist_lock_ranges = false;
  // Degrees about x, y and z of the types turned by three angles (turn_by_angles).
  std::array<float, 3> rotation_angles{};
  std::int32_t grey_level = 0;  // percent: grey of the rotation sphere
  bool perspective_boxes = false;  // the axis gizmo and perspective boxes are shown
  bool limits_linked = false;      // the axis limits are shared with the other linked instances
  bool all_mag_alignment = false;  // a dead-reckoning instance in magnetometer-alignment mode
  std::int64_t split_origin = 0;   // the split the instance was built from
  // The colour bar: shown with toggle_view_colourmap while set.
  bool dr_colour_by_alt = false;
  double label_height = 0;  // the name tag's height above its usual place (set by "Line up")
  // A rotation-correction instance (type 12): its three correction angles, degrees.
  std::array<float, 3> correction_angles{};
};

// ---- dead reckoning (type 11): the settings, with their creation values ----
inline constexpr std::size_t kDrThresholdModes = 10;
struct VisDeadReckoningCreation {
  bool dr_use_pitch_2 = false;           // 3-D track (heights); off: flat
  bool dr_pressure_not_pitch = false;    // heights from smoothed pressure; off: from pitch
  bool dr_pressure_inverted = false;     // pressure heights run downward (depth)
  bool dr_altitude_metres = false;       // pressure as barometric altitude in metres; off: hbar
  std::int32_t dr_pitch_offset = 0;      // degrees added to the smoothed pitch
  std::int32_t dr_vertical_scale = 0;    // percent: drawn height of the vertical extent
  std::int32_t dr_stack_source = 0;      // 0 the drawn height is the altitude; else smoothed VeDBA
  bool dr_smooth_raw_vedba = false;      // steps from smoothed VeDBA; off: raw VeDBA
  bool dr_vedba_limit = false;
  double dr_vedba_limit_value = 0;       // g
  // Per class: on = step from VeDBA above the threshold, off = constant step (entry m - 1 serves
  // marked-event value m; entry 0 also all events).
  std::array<bool, kDrThresholdModes> dr_threshold_mode{};
  bool dr_full_builder = false;          // the full builder (VeDBA steps, drift, correction); off: the simple one
  bool dr_marked_events = false;         // steps per marked-event class
  bool dr_wind_vector_2 = false;         // a drift step after every step
  double dr_wind_direction = 0;          // degrees
  double dr_wind_speed = 0;              // metres per event
  double dr_wind_multiplier = 0;
  bool dr_gps_correction = false;
  std::int32_t dr_gps_undersample = 0;   // fixes per correction segment
  bool dr_gps_first_last_only = false;
  bool dr_gps_ground_truth_marked_events = false;
  std::int32_t dr_gps_ground_truth_value = 0;
  bool dr_gps_corr_start_at_first_gps = false;
  bool dr_inherit_last_gps = false;      // start position from the GPS track
  bool dr_overlay_gps = false;           // the fixes of the range drawn over the track
  double dr_start_long = 0, dr_start_lat = 0, dr_start_alt = 0;
  std::int32_t dr_colour_by_alt_3 = 0;   // 0 white, 1 VeDBA, 2 VeSBA+, 3 PPAM, 4 altitude, 5 time, 6 marked events
  std::int32_t dr_mono_colour_value = 0; // mono colour: colour-map position / 1000
  bool dr_long_lat_labels = false;       // locked to the stored longitude and latitude limits
  bool dr_centralise = false;            // the left white line's point at the origin
  bool dr_show_white_line_position = false;
  bool dr_gps_vedba_gps_spd = false;     // the VeDBA against GPS speed plot
  bool dr_vedba_gps_spd_zero_origin = false;
  bool dr_graph_bearing_range_error = false;
  bool dr_correction_hairs = false;
  bool dr_correction_hairs_relative = false;  // hair direction: relative; off: DR-absolute
  double dr_correction_hair_length = 0;
  bool dr_show_bookmark_categories = false;
  bool dr_store_in_main_array = false;
  bool bearing_error_roseplot = false;   // the next instance is a bearing-error rose plot of this one
  std::int32_t dr_kml_pseudo_altitude = 0;  // metres added to every KML altitude
  bool dr_kml_clamp_to_ground = false;
  double dr_label_height = 0;            // scene height of the bookmark-category labels
  // Metres display mode: the box scaled by the unrounded extent over its rounded label, and the
  // export array in metres from the first event.
  bool dr_metres_display = false;
  // The continuous export carries the track on up to this split (0: to the file's last split).
  std::int64_t dr_continuous_to_split = 0;
  // The scene drawing: the three view angles (degrees about x, y and z), the track's primitive
  // (0 points, 1 line strip, 2 lines), point size and line width.
  float view_angle_x = 0, view_angle_y = 0, view_angle_z = 0;
  std::int32_t dr_primitive = 0;
  float dr_point_size = 0, dr_line_width = 0;
  bool dr_shadow = false;                // the track again on the ground
  bool dr_shadow_mono = false;           // the shadow in one colour: the engaged instance's shadow colour
  std::int32_t dr_shadow_colour_value = 0;  // colour-map position / 1000
  bool dr_dem = false;                   // the elevation mesh under the track
  bool dr_backing_box = false;
  std::int32_t dr_backing_box_variant = 0;  // 0 plain walls, 1 emphasised edges
  bool dr_solid_grid = false, dr_ground_grid = false;
  bool dr_long_lat_labels_2 = false;     // axes, axis titles and grid labels
  std::int32_t dr_label_decimals = 0;    // decimal places of degree labels
  bool dr_show_text_orientations = false;  // grid positions labelled 1 - ... 8 - and 1A - ... 8E -
  double dr_side_plot_x = 0, dr_side_plot_y = 0, dr_side_plot_size = 0;  // offsets and size of the side plots
  double dr_wind_control_x = 0, dr_wind_control_y = 0;  // drift control, scene units from the instance
  std::int32_t dr_overlay_colour_value = 0;  // GPS overlay colour: colour-map position / 1000
  float dr_overlay_thickness = 0;            // GPS overlay line width

  static VisDeadReckoningCreation creation_values();
};

// ---- dead reckoning: what the last build left with the instance ----
struct VisDeadReckoningKept {
  std::int64_t dr_split_number = 0;        // split the track was built on
  std::int32_t dr_start_offset = 0;        // start_event - Left_extreme_value of the last build
  double dr_end_long = 0, dr_end_lat = 0, dr_end_alt = 0;  // end position stored by a continuous export
  std::int64_t dr_end_event = 0;                           // and the event it was taken at
  // Bounds of the track (longitudes after the stretch, latitudes after the aspect widening) and of
  // its heights and kept altitudes.
  double dr_long_min = 0, dr_long_max = 0, dr_lat_min = 0, dr_lat_max = 0;
  double dr_height_min = 0, dr_height_max = 0, dr_alt_min = 0, dr_alt_max = 0;
  double dr_extent_ew = 0, dr_extent_ns = 0, dr_extent_height = 0;  // metres, unrounded
  std::int32_t dr_axis_metres = 0, dr_axis_divisions = 0;            // rounded box label and its grid
  std::int32_t dr_height_axis_metres = 0, dr_height_axis_divisions = 0;
  double dr_height_axis_floor = 0;                   // lower bound of the rounded height axis
  std::int32_t dr_white_line_point = 0;              // point of the left white line
  double dr_centre_x = 0, dr_centre_y = 0, dr_centre_z = 0;  // subtracted when centralised
  double dr_vedba_min = 0, dr_vedba_max = 0, dr_vesba_min = 0, dr_vesba_max = 0, dr_ppam_min = 0, dr_ppam_max = 0;
  double dr_spd_vedba_min = 0, dr_spd_vedba_max = 0, dr_spd_min = 0, dr_spd_max = 0;
  std::int32_t dr_spd_point_count = 0;               // points of the VeDBA against GPS speed plot
  std::int32_t dr_gps_first = 0, dr_gps_last = 0;    // 0-based fixes of the overlay's range
  std::int32_t dr_gps_current_fix = 0, dr_gps_overlay_count = 0;
  std::int32_t dr_segment_count = 0;                 // correction segments of the last build
  double dr_height_graph_min = 0, dr_height_graph_max = 0;
  // The bearing and range error plot: bounds and normalised means for its axis labels.
  double dr_bearing_error_min = 0, dr_bearing_error_max = 0, dr_bearing_error_mean = 0;
  double dr_range_error_min = 0, dr_range_error_max = 0, dr_range_error_mean = 0;
};

// ---- orientation sphere (type 6), rose plot (type 7) and GPS track (type 9) settings ----
struct VisSphereRoseGpsCreation {
  bool osphere_zero_pitch = false;         // every point on the equator (pitch ignored)
  bool osphere_time_rad = false;           // the radius grows with time
  bool roseplot_heading_smoothed = false;  // the rose counts the smoothed heading
  bool gps_toggle_full_gps = false;        // the whole track instead of the fixes in the view
  bool gps_flatten = false;                // height 0
  bool gps_centralise = false, gps_auto_scale = false;
  std::int32_t gps_vertical_scale = 0;     // percent (creation value 100)
  bool gps_single_point = false;           // the fix gps_single_point_index at the origin
  std::int32_t gps_single_point_index = 0;

  static VisSphereRoseGpsCreation creation_values();
};

// ---- GPS track: what the last build drew ----
struct VisGpsKept {
  std::int32_t gps_fix_count = 0;        // GPS_coords at the build
  std::int32_t gps_first = 0, gps_last = 0;  // table rows (from 0) of the first and last fix drawn
  std::int32_t gps_segment_count = 0;
};

// ---- parallel coordinates (type 16) and node-to-node sequences (type 50): settings ----
inline constexpr int kParallelAxes = 6;
inline constexpr int kParallelBins = 100;
struct VisParallelNodeCreation {
  float parallel_alpha = 0.1f;  // alpha of every line vertex (0.01 ... 1)
  std::int32_t parallel_axis_count = kParallelAxes;
  std::int32_t parallel_selected_axis = 0;  // the axis whose band the mouse moves
  // Per axis the band's upper and lower limit in line units -1 ... 1 (the whole axis: 1, -1).
  std::array<std::array<float, 2>, kParallelAxes> parallel_selection{
      {{1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, -1.0f}}};
  std::int32_t node_to_node_start_node = 1;  // 1 ... 20
  bool node_to_node_start_set = false;       // the builder has chosen the start node
  std::int32_t node_to_node_max_length = 5;  // 2 ... 20 nodes counted in one path

  static VisParallelNodeCreation creation_values();
};

// ---- parallel coordinates and node-to-node sequences: what the last build made ----
struct VisParallelNodeKept {
  std::int32_t parallel_vertex_count = 0;  // two per segment
  std::array<std::array<std::int32_t, kParallelBins>, kParallelAxes> parallel_axis_hist{};
  std::array<std::int32_t, kParallelAxes> parallel_axis_max_count{};
  std::vector<std::vector<std::int32_t>> node_to_node_sequences;    // each path's node values
  std::vector<std::vector<std::int32_t>> node_to_node_run_lengths;  // events each node lasted
  std::vector<std::vector<float>> node_to_node_variances;           // mean acceleration variance
  // Entry 0 is the placeholder [1]; entry j + 1 is unique path j as (length, nodes...).
  std::vector<std::vector<std::int32_t>> node_to_node_unique;
  std::vector<std::int32_t> node_to_node_unique_instances;  // paths equal to unique path j
  std::vector<std::int32_t> node_to_node_sequence_unique;   // per path, its unique path
  std::vector<std::uint8_t> node_to_node_assigned;          // per path, assigned to a unique path
};

// ---- full magnetometry (type 15): settings ----
struct VisFullMagCreation {
  float all_mag_spacing = 1.0f;        // distance between neighbouring spheres, scene units
  std::int32_t all_mag_keep_every = 1;  // keep every n-th sector of the file (at least 1)
  std::int32_t all_mag_axis = 0;        // the axis the spheres are spread along: 0 x, 1 y, 2 z

  static VisFullMagCreation creation_values();
};

// ---- full magnetometry: what the last load and spacing left ----
struct VisFullMagKept {
  std::int32_t all_mag_total = 0;         // kept samples of the whole file
  std::int32_t all_mag_sphere_count = 0;  // spheres of those samples (a last partial one counts)
  std::int32_t all_mag_axis_applied = 0;  // the axis of the spacing now applied
  bool all_mag_loaded = false;
};

struct Visualisation : VisCoreCreation,
                       VisCoreKept,
                       VisListsCreation,
                       VisDotPlotCreation,
                       VisDotPlotKept,
                       VisKmeansCreation,
                       VisKmeansKept,
                       VisLoopsKept,
                       VisHist1d2dCreation,
                       VisHist1d2dKept,
                       VisHist3dKept,
                       VisHistogramBuildKept,
                       VisLabelsKept,
                       VisArcballKept,
                       VisViewsKept,
                       VisDeadReckoningCreation,
                       VisDeadReckoningKept,
                       VisSphereRoseGpsCreation,
                       VisGpsKept,
                       VisParallelNodeCreation,
                       VisParallelNodeKept,
                       VisFullMagCreation,
                       VisFullMagKept {};

// Assigns the creation groups of `v` their creation values; every other field keeps what the
// slot held. The arguments of the creation (type, axes, range, position) are set afterwards by
// the creation step.
void assign_creation_values(Visualisation& v);

// Bytes a record holds, its vectors' contents included.
std::size_t record_bytes(const Visualisation& v);

// The name a new instance of `type` receives; a type-7 instance made as a bearing-error plot is
// "Bearing error". Codes with no type give "General vis".
std::string visualisation_type_name(int type, bool bearing_error = false);

}  // namespace trevant
