/*
 * Gives each creation group of an instance record its creation values and assigns them all to a
 * slot, leaving the kept groups as the slot's last instance left them. Fields a creation_values
 * function doesn't set keep their default member values. `record_bytes` totals a record's size,
 * counting each vector by capacity, nested ones included. The file also maps type codes to the
 * name a new instance gets and returns the `visualisation_names` table.
 */
#include "vis3d/model/visualisation.h"

namespace trevant {

// Only the listed fields differ from the struct's defaults; every other core field stays zero or
// empty.
VisCoreCreation VisCoreCreation::creation_values() {
  VisCoreCreation c;
  c.rotation_matrix = kIdentity4f;
  c.scale = 0.7f;
  c.mouse_sensitivity = 1;
  c.rotation_sphere_size = 0.5f;
  c.x_stretch = 1;
  c.convert_clusters_value = 1;
  c.dubai_vectors = true;
  c.created = true;
  c.channel_x = 0;
  c.channel_y = 1;
  c.channel_y_2 = true;
  c.selection_tag = 1;
  c.neighbour_distance = 0.2f;
  c.auto_wobble_2 = 0.196;
  c.auto_rotate_speed = 0.4f;
  // Only the first 18 of the 100 cells are set, as nine (minimum, maximum) pairs of -0.5 and 0.5:
  // i = 4 gives -0.5 and i = 5 gives 0.5. Cells 18-99 stay 0.
  for (std::size_t i = 0; i < 18; ++i) c.limits_2d3d[i] = i % 2 == 0 ? -0.5 : 0.5;
  c.dubai_spike_intensity_blocks = 1;
  c.dubai_resolution = 100;
  c.dubai_resolution_2 = 100;
  c.dubai_threshold = true;
  c.all_orientation_device = true;
  c.this_datafile = true;
  c.show_hide_label = true;
  c.tracking = true;
  c.cog_nx = 6;
  c.cog_ny = 50;
  c.cog_nz = 40;
  c.height_modulation = 100;
  // -1 marks a rose plot that reads no dead-reckoning instance; slot 0 is a real source.
  c.bearing_error_source = -1;
  return c;
}

VisDotPlotCreation VisDotPlotCreation::creation_values() {
  VisDotPlotCreation c;
  c.axis_hist_bins = 100;
  c.point_alpha = 0.5f;
  c.depth_diff_step = 5;
  c.body_mass = 0.1f;
  c.second_smoothing_window = 20;
  c.pitch_smoothing_window = 5;
  c.colour_by_channel = true;
  c.single_colour_position = 1;
  return c;
}

VisKmeansCreation VisKmeansCreation::creation_values() {
  VisKmeansCreation c;
  c.kmeans_highlight_node = 1;
  c.kmeans_k = 10;
  // Random seeds: a new instance clusters into its k nodes at once (manual seeds wait for nodes).
  c.kmeans_manual_seed = 0;
  c.exclude_sphere_diameter = 0.25;
  c.include_sphere_diameter = 0.1f;
  c.loop_sun_distance = true;
  c.loop_axis_x = c.loop_axis_y = c.loop_axis_z = true;
  return c;
}

VisHist1d2dCreation VisHist1d2dCreation::creation_values() {
  VisHist1d2dCreation c;
  c.opt_1d2d_hist_black_border = true;
  c.bins_y = 30;
  c.bins_x = 30;
  c.water_mark = true;
  return c;
}

VisDeadReckoningCreation VisDeadReckoningCreation::creation_values() {
  VisDeadReckoningCreation c;
  c.dr_use_pitch_2 = true;
  c.dr_pressure_not_pitch = true;
  c.dr_vertical_scale = 60;
  c.dr_smooth_raw_vedba = true;
  c.dr_vedba_limit_value = 1.5;
  // All ten classes start stepping from VeDBA above the threshold; entry m - 1 serves marked-event
  // value m.
  c.dr_threshold_mode.fill(true);
  c.dr_full_builder = true;
  c.dr_wind_multiplier = 1.0;
  c.dr_gps_undersample = 1;
  c.dr_gps_ground_truth_value = 1;
  c.dr_gps_corr_start_at_first_gps = true;
  c.dr_colour_by_alt_3 = 4;
  c.dr_mono_colour_value = 1;
  c.dr_vedba_gps_spd_zero_origin = true;
  c.dr_correction_hair_length = 0.1;
  c.dr_kml_pseudo_altitude = 1000;
  c.dr_metres_display = true;
  c.view_angle_x = -75;
  c.view_angle_z = 315;
  c.dr_primitive = 1;
  c.dr_point_size = 2;
  c.dr_line_width = 1;
  c.dr_shadow_colour_value = 100;
  c.dr_label_decimals = 4;
  c.dr_side_plot_x = 1.0;
  c.dr_side_plot_y = 1.2;
  c.dr_side_plot_size = 0.5;
  c.dr_wind_control_x = -1.2;
  c.dr_wind_control_y = -0.8;
  c.dr_overlay_colour_value = 750;
  c.dr_overlay_thickness = 2;
  return c;
}

VisSphereRoseGpsCreation VisSphereRoseGpsCreation::creation_values() {
  VisSphereRoseGpsCreation c;
  c.gps_vertical_scale = 100;
  return c;
}

// The struct's member initialisers are the creation values: alpha 0.1, six axes, each band 1 to
// -1, start node 1 and paths of up to 5 nodes.
VisParallelNodeCreation VisParallelNodeCreation::creation_values() {
  return {};
}

// Likewise for full magnetometry: spacing 1, every sector kept, spheres spread along x.
VisFullMagCreation VisFullMagCreation::creation_values() { return {}; }

// Each creation base subobject is overwritten through its own reference, so the kept groups
// (labels, work arrays, k-means nodes, loops) are untouched. The VisListsCreation assignment
// empties every builder list, `kmeans_cluster_names` included. The groups share no fields, so
// their order doesn't matter.
void assign_creation_values(Visualisation& v) {
  static_cast<VisCoreCreation&>(v) = VisCoreCreation::creation_values();
  static_cast<VisListsCreation&>(v) = VisListsCreation::creation_values();
  static_cast<VisDotPlotCreation&>(v) = VisDotPlotCreation::creation_values();
  static_cast<VisKmeansCreation&>(v) = VisKmeansCreation::creation_values();
  static_cast<VisHist1d2dCreation&>(v) = VisHist1d2dCreation::creation_values();
  static_cast<VisDeadReckoningCreation&>(v) = VisDeadReckoningCreation::creation_values();
  static_cast<VisSphereRoseGpsCreation&>(v) = VisSphereRoseGpsCreation::creation_values();
  static_cast<VisParallelNodeCreation&>(v) = VisParallelNodeCreation::creation_values();
  static_cast<VisFullMagCreation&>(v) = VisFullMagCreation::creation_values();
}

namespace {
// Counts allocated capacity, not size. A vector cleared without releasing memory still counts in
// full.
template <class T>
std::size_t held(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}
}  // namespace

// sizeof covers the inline arrays and the vector and string headers; the loops add heap storage. A
// record whose hist_water_mask has grown to 90,000 int32 cells adds 360,000 bytes here.
std::size_t record_bytes(const Visualisation& v) {
  std::size_t n = sizeof(Visualisation) + v.name.capacity() + v.label.capacity();
  for (const auto* f : {&v.dotplot_export_x, &v.dotplot_export_y, &v.dotplot_export_z, &v.water_levels,
                        &v.hull_points_x, &v.hull_points_y, &v.level_volume, &v.dr_bearings, &v.gps_bearings,
                        &v.axis_hist_x, &v.axis_hist_y, &v.axis_hist_z, &v.axis_hist_colour, &v.loop_distance,
                        &v.loop_x, &v.loop_y, &v.loop_z, &v.loop_vedba, &v.loop_vesba, &v.ref_loop_x,
                        &v.ref_loop_y, &v.ref_loop_z, &v.ref_loop_vedba, &v.ref_loop_vesba})
    n += held(*f);
  for (const auto* i : {&v.dotplot_export_events, &v.hull_index, &v.hull_mask, &v.level_bins, &v.kmeans_bin_tag,
                        &v.hist_water_mask, &v.hist_island_id, &v.hist_1d2d_label_glyphs, &v.dot_3d_x_label_glyphs,
                        &v.dot_3d_y_label_glyphs, &v.dot_3d_z_label_glyphs, &v.hist_3d_label_glyphs,
                        &v.dot_3d_colour_label_glyphs, &v.dot_1d2d_colour_label_glyphs, &v.ball_colour_label_glyphs,
                        &v.orientation_label_glyphs, &v.orientation_device_label_glyphs, &v.loop_event, &v.loop_node,
                        &v.ref_loop_node})
    n += held(*i);
  n += held(v.hist_bin_selected);
  // Each nested list counts its outer buffer plus every inner vector's buffer.
  for (const auto* l : {&v.node_to_node_sequences, &v.node_to_node_run_lengths, &v.node_to_node_unique}) {
    n += held(*l);
    for (const auto& e : *l) n += held(e);
  }
  n += held(v.node_to_node_variances);
  for (const auto& e : v.node_to_node_variances) n += held(e);
  n += held(v.node_to_node_unique_instances) + held(v.node_to_node_sequence_unique) + held(v.node_to_node_assigned);
  // Each string counts its object size plus its capacity.
  for (const auto& s : v.kmeans_cluster_names) n += sizeof(s) + s.capacity();
  return n;
}

// Only type 7 reads bearing_error. Codes 17-49, 51 and above, 0 and negative codes all give
// "General vis".
std::string visualisation_type_name(int type, bool bearing_error) {
  switch (type) {
    case 1: return "X or XY";
    case 2: return "XYZ";
    case 3: return "XYZ Norm'd + Height mod";
    case 4: return "1D/2D histogram";
    case 5: return "Spherial histogram";
    case 6: return "Orientation sphere";
    case 7: return bearing_error ? "Bearing error" : "Rose plot";
    case 8: return "3D histogram";
    case 9: return "GPS";
    case 10: return "Point compass";
    case 11: return "Dead reckoning";
    case 12: return "Rotation correction";
    case 13: return "Device orientation";
    case 14: return "Behavioural cascade";
    case 15: return "Full magnetometry";
    case 16: return "Parallel coordinates";
    case 50: return "Node-to-node";
    default: return "General vis";
  }
}

// Entry 0 is "Deleted" and entry 14 is empty; the strings differ from those
// visualisation_type_name returns, e.g. "3D Histogram" here against "3D histogram" there.
std::array<std::string, kVisualisationNames> visualisation_names_set_up() {
  return {"Deleted",          "1D/2D Plot",         "3D Plot",     "3D Plot + Height",    "1D/2D Histogram",
          "Orientation Sphere", "Rose Plot",        "3D Histogram", "GPS",                "Point Compass",
          "Dead Reckoning",   "Rotation Correction", "Device Orientation", "Behavioural Cascade", ""};
}

}  // namespace trevant
