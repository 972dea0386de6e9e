// The instance record: every named field, the creation values by group, the deep whole-record
// copy, the all-zero never-used slot, and the size of a record with every work array in use.
#include <gtest/gtest.h>

#include <cstring>

#include "vis3d/model/labels.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Every field other code names, by its name; a missing or renamed field fails to compile.
#define VISUALISATION_NAMED_FIELDS(X) \
  X(name) X(type) X(start_event) X(stop_event) X(rotation_matrix) X(white_line_window) X(scale) \
  X(mouse_sensitivity) X(screen_x) X(screen_y) X(pos_x) X(pos_y) X(rotation_sphere_size) X(hidden) \
  X(toggle_divide) X(row_flags) X(radius_inward) X(glyph) X(x_stretch) X(convert_clusters_mode) \
  X(convert_clusters_value) X(sphere) X(quads) X(cogs) X(xyz) X(dubai_vectors) X(created) \
  X(channel_x) X(channel_y) X(channel_z) X(channel_colour) X(channel_y_2) X(colourmap_index) \
  X(elevation_colourmap_index) X(user_limits_set) X(row_marked_event_value) X(select_island_request) \
  X(tag_islands_request) X(select_bins_request) X(islands_enabled) X(bin_width_x) X(bin_width_y) \
  X(selection_tag) X(morph_origin_ready) X(neighbour_distance) X(distant_loops) X(auto_wobble) \
  X(auto_wobble_2) X(auto_rotate_speed) X(auto_rotate) X(opt_3dhist_alt_view) X(limits_exceed_x) \
  X(limits_exceed_y) X(limits_2d3d) X(transition_progress) X(dubai_spike_intensity_blocks) \
  X(dubai_logarithmic) X(dubai_resolution) X(dubai_resolution_2) X(apply_to_all_orientation_corrections) \
  X(dubai_threshold) X(facets_ready) X(facet_share) X(dubai_marked_value) X(dubai_marked_events) \
  X(pitch_correct_rotate) X(all_orientation_device) X(all_orientation_device_2) X(device_24_orientation) \
  X(this_datafile) X(scale_mode) X(full_colour) X(animal_mesh_index) X(height_user_limits) X(vector) \
  X(rose_class_max_previous) X(rose_class_max) X(rose_class_total) X(toggle_view_colourmap) \
  X(marked_events_pie_full) X(show_hide_label) X(vis_link) X(tracking) X(white_line_point) X(point_count) \
  X(marked_events_filter) X(cog_nx) X(cog_ny) X(cog_nz) X(instance_labels) X(height_modulation) \
  X(show_white_line_position) X(rose_mean_angle) X(rose_mean_r) X(rose_axial_mean) X(rose_axial_r) \
  X(dotplot_export_x) X(dotplot_export_y) X(dotplot_export_z) X(dotplot_export_events) X(axis_hist_x) \
  X(axis_hist_y) X(axis_hist_z) X(axis_hist_colour) X(axis_hist_bins) X(point_alpha) X(second_smoothing) \
  X(force_scaling) X(depth_diff_scaling) X(depth_diff_step) X(body_mass) X(colour_by_channel) \
  X(single_colour_position) X(xyzplot_radius) X(kmeans_auto_copy_bitwise) \
  X(kmeans_highlight_node) X(kmeans_highlight) X(kmeans_nodes_added) X(sphere_centre_refresh) \
  X(kmeans_animate) X(kmeans_node_x) X(kmeans_node_y) X(kmeans_node_z) \
  X(kmeans_manual_x) X(kmeans_manual_y) X(kmeans_manual_z) \
  X(kmeans_dist_max) X(kmeans_dist_min) X(kmeans_count) X(kmeans_bin_tag) \
  X(kmeans_auto_copy_marked) X(kmeans_is_consecutive_visual) X(kmeans_k) \
  X(exclude_sphere) X(exclude_sphere_auto_centre) X(kmeans_manual_seed) \
  X(exclude_sphere_diameter) X(sphere_percentage) \
  X(exclude_sphere_x) X(exclude_sphere_y) X(exclude_sphere_z) X(kmeans_enabled) \
  X(include_sphere_diameter) X(include_sphere) X(kmeans_add_node) X(sphere_percentage_refresh) \
  X(kmeans_quads) X(kmeans_quads_xy) X(kmeans_quads_xz) X(kmeans_quads_yz) X(hull_index) X(water_levels) \
  X(hull_points_x) X(hull_points_y) X(hull_mask) X(level_bins) X(level_volume) X(opt_1d2d_hist_log_amp) \
  X(opt_1d2d_hist_surf) X(opt_1d2d_hist_black_border) X(bins_y) X(hist_cumulative) X(hist_counts_1d) \
  X(bins_x) X(opt_1d2d_hist_cumu_freq) X(hull_and_levels) X(water_mark) X(hist_water_mask) \
  X(hist_bin_selected) X(hist_island_id) X(hist_max_height) X(y_axis_enabled) \
  X(hist3d_max_count) X(hist3d_min_count) X(start_time_glyphs) X(stop_time_glyphs) X(hist_1d2d_label_glyphs) \
  X(dot_3d_x_label_glyphs) X(dot_3d_y_label_glyphs) X(dot_3d_z_label_glyphs) X(hist_3d_label_glyphs) \
  X(dot_3d_colour_label_glyphs) X(dot_1d2d_colour_label_glyphs) X(ball_colour_label_glyphs) \
  X(orientation_label_glyphs) X(orientation_device_label_glyphs) X(rotation_matrix_last) \
  X(rotation_matrix_next) X(cherry_address) X(bh_root_number) X(bh_cascade_on) X(dr_bearings) X(gps_bearings) \
  X(dr_threshold_coeff) X(dr_threshold_mode) X(osphere_dyncolour) X(label)

// Each name in VISUALISATION_NAMED_FIELDS must resolve as a member of Visualisation, and the list
// must hold exactly 197 names, so adding a name to the list also means raising the expected count
// below.
TEST(Visualisation, EveryNamedFieldIsAMemberOfTheRecord) {
  int fields = 0;
// Taking &Visualisation::n only compiles if a member with that exact name exists and is
// accessible; the (void) cast keeps the unused pointer from warning, and each expansion adds one
// to the count.
#define COUNT_FIELD(n) \
  {                     \
    auto p = &Visualisation::n; \
    (void)p;            \
    ++fields;           \
  }
  // Expands to one braced block per listed name, so the count equals the number of entries in the
  // list.
  VISUALISATION_NAMED_FIELDS(COUNT_FIELD)
#undef COUNT_FIELD
  EXPECT_EQ(fields, 197);
}

// A table built with kVisualisationSlots holds value-initialised records; slot 17 stands for any
// slot that no creation step has touched.
TEST(Visualisation, ANeverUsedSlotIsZero) {
  const VisTable myViz(kVisualisationSlots);
  const Visualisation& v = myViz[17];
  EXPECT_TRUE(v.name.empty());
  EXPECT_EQ(v.scale, 0.0f);
  EXPECT_EQ(v.kmeans_k, 0);
  EXPECT_FALSE(v.tracking);
  EXPECT_EQ(v.rotation_matrix, Matrix4f{});
  // Index 179999 is the last of the 180000 kmeans_bin_tag cells; it is read through cell() on a
  // record whose array has not been grown.
  EXPECT_EQ(cell(v.kmeans_bin_tag, 179999), 0);
  EXPECT_EQ(cell(v.hist_1d2d_label_glyphs, 0), 0);
  // Every entry of limits_2d3d, not just the first, must be zero before creation.
  for (double d : v.limits_2d3d) EXPECT_EQ(d, 0.0);
}

// assign_creation_values on a zeroed record must produce the listed values. Each value is widened
// to double, so float fields are compared with float literals such as 0.7f; 0.7 as a double would
// not compare equal.
TEST(Visualisation, CreationSetsTheCreationColumn) {
  Visualisation v{};
  assign_creation_values(v);
  struct Case {
    const char* field;
    double got, want;
  } cases[] = {
      {"scale", v.scale, 0.7f}, {"mouse_sensitivity", double(v.mouse_sensitivity), 1},
      {"rotation_sphere_size", v.rotation_sphere_size, 0.5f}, {"x_stretch", v.x_stretch, 1},
      {"convert_clusters_value", double(v.convert_clusters_value), 1}, {"dubai_vectors", double(v.dubai_vectors), 1},
      {"created", double(v.created), 1}, {"channel_y", double(v.channel_y), 1},
      {"channel_y_2", double(v.channel_y_2), 1}, {"selection_tag", double(v.selection_tag), 1},
      {"neighbour_distance", v.neighbour_distance, 0.2f}, {"auto_wobble_2", v.auto_wobble_2, 0.196},
      {"auto_rotate_speed", v.auto_rotate_speed, 0.4f},
      {"dubai_spike_intensity_blocks", double(v.dubai_spike_intensity_blocks), 1},
      {"dubai_resolution", double(v.dubai_resolution), 100}, {"dubai_resolution_2", double(v.dubai_resolution_2), 100},
      {"dubai_threshold", double(v.dubai_threshold), 1}, {"all_orientation_device", double(v.all_orientation_device), 1},
      {"this_datafile", double(v.this_datafile), 1}, {"show_hide_label", double(v.show_hide_label), 1},
      {"tracking", double(v.tracking), 1}, {"cog_nx", double(v.cog_nx), 6}, {"cog_ny", double(v.cog_ny), 50},
      {"cog_nz", double(v.cog_nz), 40}, {"height_modulation", v.height_modulation, 100},
      {"axis_hist_bins", double(v.axis_hist_bins), 100}, {"point_alpha", v.point_alpha, 0.5f},
      {"depth_diff_step", double(v.depth_diff_step), 5}, {"body_mass", v.body_mass, 0.1f},
      {"colour_by_channel", double(v.colour_by_channel), 1}, {"single_colour_position", double(v.single_colour_position), 1},
      {"kmeans_highlight_node", double(v.kmeans_highlight_node), 1},
      {"kmeans_k", double(v.kmeans_k), 10}, {"kmeans_manual_seed", double(v.kmeans_manual_seed), 0},
      {"exclude_sphere_diameter", v.exclude_sphere_diameter, 0.25},
      {"include_sphere_diameter", v.include_sphere_diameter, 0.1f},
      {"opt_1d2d_hist_black_border", double(v.opt_1d2d_hist_black_border), 1}, {"bins_x", double(v.bins_x), 30},
      {"bins_y", double(v.bins_y), 30}, {"water_mark", double(v.water_mark), 1},
      {"hidden", double(v.hidden), 0},
      {"scale_mode", double(v.scale_mode), 0}, {"transition_progress", v.transition_progress, 0},
  };
  // Streaming the field name means a failure reports which field was wrong, not just the two
  // numbers.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.field;
  EXPECT_EQ(v.rotation_matrix, kIdentity4f);
  // The first 18 limits alternate between -0.5 at even indices and 0.5 at odd ones, so i=0 gives
  // -0.5 and i=1 gives 0.5.
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(v.limits_2d3d[i], i % 2 ? 0.5 : -0.5) << i;
  // Index 18 is outside the alternating pattern and must stay 0.0 after creation.
  EXPECT_EQ(v.limits_2d3d[18], 0.0);
}

// Creation over a used slot keeps its glyphs, text label, bin tags and last rotation matrix,
// empties the export lists and resets kmeans_k from 3 back to 10.
TEST(Visualisation, CreationKeepsLabelsAndWorkOfThePreviousInstanceAndEmptiesTheLists) {
  VisTable myViz(kVisualisationSlots);
  Visualisation& v = myViz[3];
  // Writes glyphs for "Pitch" into the table; the last argument matches slot 3, whose
  // hist_3d_label_glyphs are checked after creation.
  translate_3d_chars_to_number_array(myViz, "Pitch", 0, 0, 3);
  v.label = "second text";
  v.kmeans_bin_tag.assign(kKmeansBinTagCells, 7);
  v.rotation_matrix_last[5] = 2;
  v.dotplot_export_x = {1, 2, 3};
  v.kmeans_k = 3;
  // Runs after every field is set, so each expectation below shows whether creation overwrote that
  // field or left it alone.
  assign_creation_values(v);
  EXPECT_EQ(v.hist_3d_label_glyphs[0], 5);
  EXPECT_EQ(v.label, "second text");
  EXPECT_EQ(v.kmeans_bin_tag[179999], 7);
  EXPECT_EQ(v.rotation_matrix_last[5], 2);
  // The export list is cleared, not reset to a default, so it must be empty rather than {1, 2, 3}.
  EXPECT_TRUE(v.dotplot_export_x.empty());
  EXPECT_EQ(v.kmeans_k, 10);
}

// Whole-record assignment must copy the vectors and the string, not share them with the source.
TEST(Visualisation, ACopyIsDeep) {
  VisTable myViz(kVisualisationSlots);
  myViz[0].kmeans_bin_tag.assign(kKmeansBinTagCells, 4);
  myViz[0].dotplot_export_events = {5, 6};
  myViz[0].name = "XYZ";
  // The copy is made before the source is edited, so each edit below would show up in slot 1 only
  // if storage were shared.
  myViz[1] = myViz[0];
  myViz[0].kmeans_bin_tag[10] = 9;
  myViz[0].dotplot_export_events[0] = 8;
  // Changes the string in place rather than reassigning it, so a shared buffer would also change
  // the copy.
  myViz[0].name[0] = 'A';
  EXPECT_EQ(myViz[1].kmeans_bin_tag[10], 4);
  EXPECT_EQ(myViz[1].dotplot_export_events[0], 5);
  EXPECT_EQ(myViz[1].name, "XYZ");
}

// kmeans_bin_tag holds two buffers of 300 x 300 bins; a table of 80,000 cells overran with them.
TEST(Visualisation, KmeansBinTagHoldsTwoFullBinGrids) { EXPECT_EQ(kKmeansBinTagCells, 180000u); }

// Grows every work array to its full cell count and fills every label glyph array, then requires
// the record's size to lie between 1 MiB (1,048,576 bytes) and 2 MiB (2,097,152 bytes).
TEST(Visualisation, ARecordWithEveryArrayInUseStaysUnderTwoMegabytes) {
  VisTable myViz(kVisualisationSlots);
  Visualisation& v = myViz[0];
  grow_cells(v.kmeans_bin_tag, kKmeansBinTagCells);
  grow_cells(v.hist_water_mask, kHistogramBins2d);
  grow_cells(v.hist_bin_selected, kHistogramBins2d);
  grow_cells(v.hist_island_id, kHistogramBins2d);
  // The four axis histograms share one size, kAxisHistCells, so one loop grows them all.
  for (auto* a : {&v.axis_hist_x, &v.axis_hist_y, &v.axis_hist_z, &v.axis_hist_colour}) grow_cells(*a, kAxisHistCells);
  // Called with an empty second argument, this fills the glyph arrays of the table's records,
  // which counts toward record_bytes.
  reconstruct_all_axes_labels(myViz, {});
  EXPECT_LT(record_bytes(v), 2u << 20);
  // The lower bound shows that the growth above did take effect in the measured size.
  EXPECT_GT(record_bytes(v), 1u << 20);
}

// Maps each type number to its display name. The bearing flag changes only type 7, from "Rose
// plot" to "Bearing error". Unlisted numbers such as 17 and -1 fall back to "General vis".
TEST(Visualisation, TypeNames) {
  struct Case {
    int type;
    bool bearing;
    const char* name;
  } cases[] = {{0, false, "General vis"}, {1, false, "X or XY"}, {3, false, "XYZ Norm'd + Height mod"},
               {5, false, "Spherial histogram"}, {7, false, "Rose plot"}, {7, true, "Bearing error"},
               {14, false, "Behavioural cascade"}, {16, false, "Parallel coordinates"}, {50, false, "Node-to-node"},
               {17, false, "General vis"}, {-1, false, "General vis"}};
  // The type number is streamed so that a failing case shows which type it was.
  for (const Case& c : cases) EXPECT_EQ(visualisation_type_name(c.type, c.bearing), c.name) << c.type;
  // The set-up list is a separate table from visualisation_type_name: entry 13 is "Behavioural
  // Cascade" with a capital C, while type 14 maps to "Behavioural cascade".
  const auto names = visualisation_names_set_up();
  EXPECT_EQ(names[0], "Deleted");
  EXPECT_EQ(names[13], "Behavioural Cascade");
}

}  // namespace
}  // namespace trevant
