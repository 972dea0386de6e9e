/*
 * Builds the controls of the older 3-D pages, the channel name lists some of them offer, and the
 * lists through which other code reaches those controls. The three name lists are function-local
 * statics made once on first use, and the two longer ones are derived from the base list. The
 * constructor registers each control with the registry under its name, then fills and preselects
 * the combos and sets tool tips, relying on all() to reach every control. display_switches()
 * supplies the urchin display switches, which the layout places five to a row and which all()
 * appends. hooked_buttons() pairs buttons with their click items.
 */
#include "vis3d/model/older_3d_pages.h"

#include "vis3d/model/legacy_3d_controls.h"

namespace trevant {

// The base channel list has 31 names at indexes 0 to 30. The other two lists copy it, so inserting
// or removing a name here shifts the indexes in both of them too.
const std::vector<std::string>& legacy_channel_names() {
  // A function-local static is built once, on the first call, and its initialisation is
  // thread-safe under the language's rules. The returned reference stays valid for the whole run.
  static const std::vector<std::string> names{
      "Acceleration length", "Static acceleration length", "VeDBA", "ODBA", "VeSBA", "VeSBA+", "Temperature",
      "Pressure", "Accel X", "Accel Y", "Accel Z", "Static accel X", "Static accel Y", "Static accel Z", "Geomag X",
      "Geomag Y", "Geomag Z", "Geomag X smoothed", "Geomag Y smoothed", "Geomag Z smoothed", "Geomag X Normalised",
      "Geomag Y Normalised", "Geomag Z Normalised", "Angular velocity", "Spare 115", "Analog", "Analog smoothed",
      "Geomag vectorial sum", "Geomag vectorial sum smoothed", "Geomag vectorial sum difference", "VeDBA smoothed"};
  return names;
}

// Copies every base name except the last, then appends "Time". The result has 31 entries: indexes
// 0-29 match the base list, and index 30 reads "Time" where the base list has "VeDBA smoothed".
// This needs a base list that is not empty, because of end() - 1.
const std::vector<std::string>& legacy_ball_colour_names() {
  static const std::vector<std::string> names = [] {
    // legacy_channel_names() is called twice, but both calls return the same static vector, so
    // begin() and end() - 1 are iterators into one container.
    std::vector<std::string> n(legacy_channel_names().begin(), legacy_channel_names().end() - 1);
    n.push_back("Time");
    return n;
  }();
  return names;
}

// Copies the whole base list and appends five names, giving 36 entries. Entries 0-30 match the
// base list, then Time is at 31, Heading at 32, Pitch change at 33, Heading change at 34 and
// Orientation cosine at 35.
const std::vector<std::string>& legacy_osphere_colour_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = legacy_channel_names();
    for (const char* extra : {"Time", "Heading", "Pitch change", "Heading change", "Orientation cosine"}) n.push_back(extra);
    return n;
  }();
  return names;
}

using platform::Button;
using platform::CheckBox;
using platform::ComboBox;
using platform::TextBox;
using platform::TrackBar;

// Each control is built with the registry and its name string, and that name also becomes its tool
// tip below. Trackbars take three numbers that read as lowest, highest and starting value: 0, 200,
// 100 for the GPS translation, and 2, 415, 20 for the sphere resolution, matching the layout's
// "2-415" label. Text boxes take their starting text. Members are initialised in their declaration
// order, whatever the order of this list.
Older3dPages::Older3dPages(platform::ControlRegistry& r)
    : enabled_new_3d_button(r, "enabled_new_3d_button", "Instance 3D system: off"),
      button8(r, "button8", "Full-window 3D"),
      visual_instance_ok_button(r, "visual_instance_ok_button", "OK"),
      enable_3d_rotation_button(r, "enable_3d_rotation_button", "Rotate"),
      slide_pause_external_button(r, "slide_pause_external_button", "II"),
      onion_compost(r, "onion_compost", "Compost it"),
      show_onion_cb(r, "show_onion_cb", "Show onion"),
      button1(r, "button1", "Reset scale"),
      opengl_rotate_x(r, "opengl_rotate_x", 0, 3600, 0),
      opengl_rotate_y(r, "opengl_rotate_y", 0, 3600, 0),
      opengl_rotate_z(r, "opengl_rotate_z", 0, 3600, 0),
      opengl_rotate_report_x(r, "opengl_rotate_report_x", "0"),
      opengl_rotate_report_y(r, "opengl_rotate_report_y", "0"),
      opengl_rotate_report_z(r, "opengl_rotate_report_z", "0"),
      opengl_autospin_x(r, "opengl_autospin_x", "Spin about X"),
      opengl_autospin_y(r, "opengl_autospin_y", "Spin about Y"),
      opengl_autospin_z(r, "opengl_autospin_z", "Spin about Z"),
      opengl_2dhist_rotate_on_z(r, "opengl_2dhist_rotate_on_z", "Rotate on Z"),
      opengl_gps_horiz_trans_rel(r, "opengl_gps_horiz_trans_rel", 0, 200, 100),
      opengl_gps_vert_trans_rel(r, "opengl_gps_vert_trans_rel", 0, 200, 100),
      opengl_gps_translate_rel_reset(r, "opengl_gps_translate_rel_reset", "Reset"),
      opengl_box4_1d2d_histplot_x_AR_start(r, "opengl_box4_1d2d_histplot_x_AR_start", "0"),
      opengl_box4_1d2d_histplot_x_AR_stop(r, "opengl_box4_1d2d_histplot_x_AR_stop", "0"),
      opengl_box4_1d2d_histplot_y_AR_start(r, "opengl_box4_1d2d_histplot_y_AR_start", "0"),
      opengl_box4_1d2d_histplot_y_AR_stop(r, "opengl_box4_1d2d_histplot_y_AR_stop", "0"),
      opengl_box4_1d2d_histplot_x_R_start(r, "opengl_box4_1d2d_histplot_x_R_start", "0"),
      opengl_box4_1d2d_histplot_x_R_stop(r, "opengl_box4_1d2d_histplot_x_R_stop", "0"),
      opengl_box4_1d2d_histplot_y_R_start(r, "opengl_box4_1d2d_histplot_y_R_start", "0"),
      opengl_box4_1d2d_histplot_y_R_stop(r, "opengl_box4_1d2d_histplot_y_R_stop", "0"),
      opengl_2dhist_lock_range_cb(r, "opengl_2dhist_lock_range_cb", "Lock range"),
      opengl_box4_1d2d_histplot_y_cb(r, "opengl_box4_1d2d_histplot_y_cb", "Second axis"),
      opengl_box4_1d2d_histplot_rotate_x_cb(r, "opengl_box4_1d2d_histplot_rotate_x_cb", "Rotate about X"),
      opengl_box4_1d2d_histplot_rotate_y_cb(r, "opengl_box4_1d2d_histplot_rotate_y_cb", "Rotate about Y"),
      opengl_box4_1d2d_histplot_rotate_z_cb(r, "opengl_box4_1d2d_histplot_rotate_z_cb", "Rotate about Z"),
      opengl_2dhist_copy_limits_button(r, "opengl_2dhist_copy_limits_button", "Copy"),
      opengl_2dhist_export_csv(r, "opengl_2dhist_export_csv", "Export to CSV"),
      opengl_box4_3d_histplot_x_AR_start(r, "opengl_box4_3d_histplot_x_AR_start", "0"),
      opengl_box4_3d_histplot_x_AR_stop(r, "opengl_box4_3d_histplot_x_AR_stop", "0"),
      opengl_box4_3d_histplot_y_AR_start(r, "opengl_box4_3d_histplot_y_AR_start", "0"),
      opengl_box4_3d_histplot_y_AR_stop(r, "opengl_box4_3d_histplot_y_AR_stop", "0"),
      opengl_box4_3d_histplot_z_AR_start(r, "opengl_box4_3d_histplot_z_AR_start", "0"),
      opengl_box4_3d_histplot_z_AR_stop(r, "opengl_box4_3d_histplot_z_AR_stop", "0"),
      opengl_box4_3d_histplot_x_start(r, "opengl_box4_3d_histplot_x_start", "0"),
      opengl_box4_3d_histplot_x_stop(r, "opengl_box4_3d_histplot_x_stop", "0"),
      opengl_box4_3d_histplot_y_start(r, "opengl_box4_3d_histplot_y_start", "0"),
      opengl_box4_3d_histplot_y_stop(r, "opengl_box4_3d_histplot_y_stop", "0"),
      opengl_box4_3d_histplot_z_start(r, "opengl_box4_3d_histplot_z_start", "0"),
      opengl_box4_3d_histplot_z_stop(r, "opengl_box4_3d_histplot_z_stop", "0"),
      opengl_3dhist_lock_range_cb(r, "opengl_3dhist_lock_range_cb", "Lock range"),
      opengl_3dhist_enable_cb(r, "opengl_3dhist_enable_cb", "Show 3-D histogram"),
      opengl_3dhist_copy_limits_button(r, "opengl_3dhist_copy_limits_button", "Copy"),
      opengl_3dhist_set_limits_button(r, "opengl_3dhist_set_limits_button", "Set"),
      opengl_distance_selection_range(r, "opengl_distance_selection_range", "1"),
      opengl_distance_selection_range_button(r, "opengl_distance_selection_range_button", "Set"),
      opengl_box4_3d_dotplot_sphere_tb(r, "opengl_box4_3d_dotplot_sphere_tb", "1"),
      opengl_box4_3d_dotplot_sphere_set(r, "opengl_box4_3d_dotplot_sphere_set", "Set radius"),
      opengl_even_sphere_blocks_on_sphere_tb(r, "opengl_even_sphere_blocks_on_sphere_tb", "1"),
      opengl_even_sphere_blocks_on_sphere_set(r, "opengl_even_sphere_blocks_on_sphere_set", "Set blocks"),
      opengl_mag_sphere_radius_set_button(r, "opengl_mag_sphere_radius_set_button", "Set"),
      opengl_facets_combo(r, "opengl_facets_combo"),
      opengl_gs_angle(r, "opengl_gs_angle", 0, 720, 180),
      opengl_gs_angle2(r, "opengl_gs_angle2", 0, 720, 180),
      opengl_gs_accep_angle(r, "opengl_gs_accep_angle", "45"),
      opengl_gs_accep_angle2(r, "opengl_gs_accep_angle2", "45"),
      opengl_facets(r, "opengl_facets", "14"),
      opengl_gsphere_source(r, "opengl_gsphere_source"),
      gsphere_create_urchin(r, "gsphere_create_urchin", "Create urchin"),
      opengl_which_hist(r, "opengl_which_hist", 0, 0, 0),
      opengl_gs_hist_bins(r, "opengl_gs_hist_bins", 1, 20, 10),
      opengl_gs_hist_bins_tb(r, "opengl_gs_hist_bins_tb", "100"),
      opengl_hist_cb2(r, "opengl_hist_cb2", "Show histograms"),
      opengl_gs_hist(r, "opengl_gs_hist", "Histogram on sphere"),
      opengl_gsphere_singular(r, "opengl_gsphere_singular", "Single direction"),
      urchin_select(r, "urchin_select"),
      opengl_urchin_colourmap_dynamic_cb(r, "opengl_urchin_colourmap_dynamic_cb", "Dynamic colours"),
      opengl_2d_histogram_stretch(r, "opengl_2d_histogram_stretch", 1, 100, 10),
      opengl_urchin_offset_rot_x(r, "opengl_urchin_offset_rot_x", -1800, 1800, 0),
      opengl_urchin_offset_rot_y(r, "opengl_urchin_offset_rot_y", -1800, 1800, 0),
      opengl_urchin_offset_rot_z(r, "opengl_urchin_offset_rot_z", -1800, 1800, 0),
      opengl_urchin_offset_rot_x_tb(r, "opengl_urchin_offset_rot_x_tb", "0"),
      opengl_urchin_offset_rot_y_tb(r, "opengl_urchin_offset_rot_y_tb", "0"),
      opengl_urchin_offset_rot_z_tb(r, "opengl_urchin_offset_rot_z_tb", "0"),
      opengl_urchin_separate_cb(r, "opengl_urchin_separate_cb", "Separate urchins"),
      opengl_urchin_separate(r, "opengl_urchin_separate", 0, 100, 0),
      opengl_discs(r, "opengl_discs", "Discs"),
      opengl_hist_show_rings(r, "opengl_hist_show_rings", "Rings"),
      opengl_hist_show_vectors(r, "opengl_hist_show_vectors", "Vectors"),
      opengl_urchin_transparency(r, "opengl_urchin_transparency", 0, 100, 100),
      opengl_urchin_project_origin(r, "opengl_urchin_project_origin", "Project from origin"),
      combo_line_type2(r, "combo_line_type2"),
      opengl_urchin_sphere_subtract(r, "opengl_urchin_sphere_subtract", "Subtract sphere"),
      opengl_urchin_ring_spacer_brightness(r, "opengl_urchin_ring_spacer_brightness", 0, 100, 50),
      opengl_urchin_colour_diff_band_cb(r, "opengl_urchin_colour_diff_band_cb", "Colour difference bands"),
      opengl_urchin_autorotate_link(r, "opengl_urchin_autorotate_link", "Link rotation"),
      opengl_urchin_colourbar_horiz(r, "opengl_urchin_colourbar_horiz", 0, 100, 50),
      opengl_urchin_colourbar_vert(r, "opengl_urchin_colourbar_vert", 0, 100, 50),
      opengl_urchin_colourbar_scale(r, "opengl_urchin_colourbar_scale", 1, 100, 50),
      opengl_urchin_colourbar_cb(r, "opengl_urchin_colourbar_cb", "Colour bar"),
      opengl_ring_sides_cb(r, "opengl_ring_sides_cb", "Ring sides"),
      opengl_ring_top_cb(r, "opengl_ring_top_cb", "Ring tops"),
      opengl_ring_bottom_cb(r, "opengl_ring_bottom_cb", "Ring bottoms"),
      urchin_view_solid_bands_cb(r, "urchin_view_solid_bands_cb", "Solid bands"),
      opengl_banding_cb(r, "opengl_banding_cb", "Banding"),
      opengl_gsphere_ring_ring_spacing(r, "opengl_gsphere_ring_ring_spacing", 1, 100, 10),
      opengl_gsphere_ring_spacing(r, "opengl_gsphere_ring_spacing", 1, 100, 10),
      urchin_positive(r, "urchin_positive", "Positive differences", true),
      urchin_negative(r, "urchin_negative", "Negative differences", true),
      opengl_gsphere_overlay(r, "opengl_gsphere_overlay", "Overlay"),
      opengl_gsphere_ring_res(r, "opengl_gsphere_ring_res", 3, 100, 20),
      opengl_quads(r, "opengl_quads", "Quads"),
      opengl_gsphere_reject(r, "opengl_gsphere_reject", "Reject empty facets"),
      gsphere_show_vectors(r, "gsphere_show_vectors", "Show facet vectors"),
      opengl_gs_show_actual(r, "opengl_gs_show_actual", "Show acceptance cones"),
      opengl_view_coverage(r, "opengl_view_coverage", "View coverage"),
      gsphere_go(r, "gsphere_go", "Calculate magnitudes"),
      opengl_urchin_max_amplitude_tb(r, "opengl_urchin_max_amplitude_tb", "2"),
      opengl_urchin_max_amplitude_set_tb(r, "opengl_urchin_max_amplitude_set_tb", "2"),
      urchins_select(r, "urchins_select"),
      urchin_limits1(r, "urchin_limits1", "Range 1 from white lines"),
      urchin_limits2(r, "urchin_limits2", "Range 2 from white lines"),
      apply_urchin2_offset(r, "apply_urchin2_offset", "Turn range 2 by the offset"),
      urchin_export(r, "urchin_export", "Export urchin"),
      opengl_dot_data(r, "opengl_dot_data", "Mark vectors near the white-line vector"),
      opengl_dot_data_angle(r, "opengl_dot_data_angle", 0, 180, 10),
      combo_data_set(r, "combo_data_set"),
      two_vec_diff_enable_cb(r, "two_vec_diff_enable_cb", "Reference from the two-vector table"),
      two_vec_diff_select_combo(r, "two_vec_diff_select_combo"),
      opengl_separate_loops(r, "opengl_separate_loops", "Loop lengths at each click"),
      sky_scraper_vector_select(r, "sky_scraper_vector_select"),
      sky_scraper_calculate(r, "sky_scraper_calculate", "Calculate"),
      sky_scraper_adjust_range(r, "sky_scraper_adjust_range", "Adjust range"),
      sky_scraper_calculate_stop(r, "sky_scraper_calculate_stop", "1000"),
      sky_scraper_slide_limits_set(r, "sky_scraper_slide_limits_set", "Slide limits from white lines"),
      sky_scraper_slide_stop(r, "sky_scraper_slide_stop", "Pause slide"),
      sky_scraper_export_hist_rings_button(r, "sky_scraper_export_hist_rings_button", "Export facets"),
      opengl_even_sphere(r, "opengl_even_sphere", "Show sky-scraper"),
      opengl_even_sphere_log(r, "opengl_even_sphere_log", "Logarithmic heights"),
      opengl_solid_sphere_patches_to_draw(r, "opengl_solid_sphere_patches_to_draw", 0, 1, 0),
      opengl_solid_sphere_resolution(r, "opengl_solid_sphere_resolution", 2, 415, 20),
      opengl_solid_sphere_size(r, "opengl_solid_sphere_size", 1, 200, 100),
      opengl_distance_selection(r, "opengl_distance_selection"),
      opengl_distance_selection_range_button_invert(r, "opengl_distance_selection_range_button_invert",
                                                    "Invert the radius"),
      set_visual_height_bc_button(r, "set_visual_height_bc_button", "Set visual height of Behavioural Cascade on 2D graphs"),
      opengl_even_sphere_marexp_bldr_marked_only_cb(r, "opengl_even_sphere_marexp_bldr_marked_only_cb",
                                                    "Marked events only"),
      opengl_even_sphere_by_marked_events_cb(r, "opengl_even_sphere_by_marked_events_cb", "Only the marked-event value"),
      opengl_even_sphere_by_marked_events_combo(r, "opengl_even_sphere_by_marked_events_combo"),
      sky_channel_select(r, "sky_channel_select"),
      opengl_osphere_abs_diff_hdg_pitch_cb(r, "opengl_osphere_abs_diff_hdg_pitch_cb",
                                           "Absolute pitch and heading changes"),
      opengl_osphere_col_cb(r, "opengl_osphere_col_cb", "Colour by channel"),
      opengl_osphere_col_by_combo(r, "opengl_osphere_col_by_combo"),
      osphere_col_lock_cb(r, "osphere_col_lock_cb", "Lock the colour range"),
      osphere_col_R_start_tb(r, "osphere_col_R_start_tb", "0"),
      osphere_col_R_stop_tb(r, "osphere_col_R_stop_tb", "1"),
      osphere_col_AR_start_tb(r, "osphere_col_AR_start_tb", "0"),
      osphere_col_AR_stop_tb(r, "osphere_col_AR_stop_tb", "0"),
      osphere_col_FR_start_tb(r, "osphere_col_FR_start_tb", "0"),
      osphere_col_FR_stop_tb(r, "osphere_col_FR_stop_tb", "0"),
      osphere_col_range_copy_button(r, "osphere_col_range_copy_button", "Use view limits"),
      osphere_col_range_set_button(r, "osphere_col_range_set_button", "Set"),
      nop_red_tb(r, "nop_red_tb", "255"),
      nop_green_tb(r, "nop_green_tb", "255"),
      nop_blue_tb(r, "nop_blue_tb", "255"),
      nop_capture(r, "nop_capture", "Capture white-line range"),
      nop_colour_set_button(r, "nop_colour_set_button", "Set colour"),
      nop_clear(r, "nop_clear", "Clear"),
      nop_import(r, "nop_import", "Import"),
      nop_export(r, "nop_export", "Export") {
  // The facet names come from facets, which is not a member of this class. Index 2 is preselected,
  // so that list needs at least three entries.
  opengl_facets_combo.set_items(facets.names);
  opengl_facets_combo.set_selected_index(2);  // 45 degrees
  // The magnitude source offers five of the base channel names and starts on Acceleration length.
  opengl_gsphere_source.set_items({"Acceleration length", "VeDBA", "ODBA", "VeSBA", "VeSBA+"});
  opengl_gsphere_source.set_selected_index(0);
  // urchin_select here and urchins_select below get the same two difference orders. urchin_select
  // is preselected at once, and urchins_select in the loop further down.
  urchin_select.set_items({"Range 1 minus range 2", "Range 2 minus range 1"});
  urchin_select.set_selected_index(0);
  combo_line_type2.set_items({"Lines", "Points", "Bars"});
  combo_line_type2.set_selected_index(0);
  gsphere_create_urchin.set_enabled(false);  // until the magnitudes are made
  urchins_select.set_items({"Range 1 minus range 2", "Range 2 minus range 1"});
  // Nine vectors for the low-angle marks; the loop below starts it on its first entry,
  // Acceleration.
  combo_data_set.set_items({"Acceleration", "Magnetic field less offsets", "Static acceleration",
                            "Median magnetic field less offsets", "Normalised magnetic field",
                            "Acceleration over its length", "Acceleration over its length (2)",
                            "Smoothed magnetic field less offsets", "Speed magnetic field"});
  // two_vec_diff_select_combo is filled and preselected even though it is greyed out further down.
  two_vec_diff_select_combo.set_items({"First vector", "Second vector"});
  // The sky-scraper's nine source vectors; the loop below starts it on Acceleration, and the
  // orientation entry is index 8.
  sky_scraper_vector_select.set_items({"Acceleration", "Static acceleration", "Magnetic field less offsets",
                                       "Smoothed magnetic field", "Fly 1 acceleration", "Fly 2 acceleration",
                                       "Fly 1 smoothed acceleration", "Fly 2 smoothed acceleration",
                                       "Orientation (pitch and heading)"});
  // The unit sphere, then the channels the distance-selection vector can scale its radius by
  // (entry 4 is kept empty).
  opengl_distance_selection.set_items({"Unit sphere", "Pressure", "Smoothed pressure", "Temperature", "(none)", "VeDBA",
                                       "VeSBA", "ODBA", "VeSBA+", "Marked events"});
  // Gets the 36 names from legacy_osphere_colour_names(), so indexes above 30 select Time and the
  // orientation entries.
  opengl_osphere_col_by_combo.set_items(legacy_osphere_colour_names());
  // The marked-event values are offered as the strings 1 to 9, so index 0 shows "1".
  opengl_even_sphere_by_marked_events_combo.set_items({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  sky_channel_select.set_items({"Events", "Acceleration length", "Static acceleration length", "Magnetic field length",
                                "Smoothed magnetic field length", "VeDBA", "ODBA", "VeSBA", "VeSBA+", "Pitch change",
                                "Heading change", "Orientation cosine"});
  // The eight combos not preselected above start on their first entry. This loop must follow their
  // set_items calls, since index 0 exists only once a list is filled. Together with the four set
  // earlier, each of the twelve combos filled here starts with a selection.
  for (platform::ComboBox* l : {&urchins_select, &combo_data_set, &two_vec_diff_select_combo,
                                &sky_scraper_vector_select, &opengl_distance_selection, &opengl_osphere_col_by_combo,
                                &opengl_even_sphere_by_marked_events_combo, &sky_channel_select})
    l->set_selected_index(0);
  // Gives the sky-scraper's Calculate button a green back colour (red 0, green 255, blue 0). It is
  // the only control here given a colour.
  sky_scraper_calculate.set_back_colour(platform::Colour{0, 255, 0});
  // Each control from all(), display switches included, gets its registry name as its tool tip. A
  // control left out of both all() and display_switches() gets no tool tip here. This runs before
  // the loop below, so the two greyed controls keep the longer text instead of having it
  // overwritten by the bare name.
  for (platform::Control* c : all()) c->set_tool_tip(c->name());
  // The low-angle marks' reference is the vector at the left white line: no two-vector table is
  // made in this program, so the choice of one stays greyed and says so.
  for (platform::Control* c : std::initializer_list<platform::Control*>{&two_vec_diff_enable_cb, &two_vec_diff_select_combo}) {
    c->set_enabled(false);
    // The control's name is appended in brackets, so the tool tip ends with, for example,
    // "(two_vec_diff_enable_cb)", the same name the other controls show alone.
    c->set_tool_tip("Does nothing: no two-vector table is made in this program; the marks' reference is the vector at "
                    "the left white line (" + c->name() + ")");
  }
}

// Builds a fresh vector of the 33 urchin display switches on each call, each paired with a group
// number from 0 to 23. Controls that belong together share a number, such as the four colour bar
// controls at 9 or the positive and negative differences at 15. The pointers refer to this
// object's members and are valid only while it lives. The layout places switches by their position
// here, and all() appends each entry, so order and membership here decide both placement and tool
// tips.
std::vector<std::pair<platform::Control*, int>> Older3dPages::display_switches() {
  return {{&opengl_urchin_separate_cb, 0},        {&opengl_urchin_separate, 0},
          {&opengl_discs, 1},                     {&opengl_hist_show_rings, 2},
          {&opengl_hist_show_vectors, 2},         {&opengl_urchin_transparency, 3},
          {&opengl_urchin_project_origin, 4},     {&combo_line_type2, 5},
          {&opengl_urchin_sphere_subtract, 6},    {&opengl_urchin_ring_spacer_brightness, 6},
          {&opengl_urchin_colour_diff_band_cb, 7}, {&opengl_urchin_autorotate_link, 8},
          {&opengl_urchin_colourbar_horiz, 9},    {&opengl_urchin_colourbar_vert, 9},
          {&opengl_urchin_colourbar_scale, 9},    {&opengl_urchin_colourbar_cb, 9},
          {&opengl_ring_sides_cb, 10},            {&opengl_ring_top_cb, 10},
          {&opengl_ring_bottom_cb, 10},           {&urchin_view_solid_bands_cb, 11},
          {&opengl_banding_cb, 12},               {&opengl_gsphere_ring_ring_spacing, 13},
          {&opengl_gsphere_ring_spacing, 14},     {&urchin_positive, 15},
          {&urchin_negative, 15},                 {&opengl_gsphere_overlay, 16},
          {&opengl_gsphere_ring_res, 17},         {&opengl_quads, 18},
          {&opengl_gsphere_reject, 19},           {&opengl_gsphere_singular, 20},
          {&gsphere_show_vectors, 21},            {&opengl_gs_show_actual, 22},
          {&opengl_view_coverage, 23}};
}

// Lists the page controls by hand into a new vector on each call. The display switches are not
// repeated in this list; they are added from display_switches() at the end.
std::vector<platform::Control*> Older3dPages::all() {
  std::vector<platform::Control*> c = {
      &enabled_new_3d_button, &button8, &visual_instance_ok_button, &enable_3d_rotation_button,
      &slide_pause_external_button, &onion_compost, &show_onion_cb, &button1, &opengl_rotate_x, &opengl_rotate_y,
      &opengl_rotate_z, &opengl_rotate_report_x, &opengl_rotate_report_y, &opengl_rotate_report_z, &opengl_autospin_x,
      &opengl_autospin_y, &opengl_autospin_z, &opengl_2dhist_rotate_on_z, &opengl_gps_horiz_trans_rel,
      &opengl_gps_vert_trans_rel, &opengl_gps_translate_rel_reset, &opengl_box4_1d2d_histplot_x_AR_start,
      &opengl_box4_1d2d_histplot_x_AR_stop, &opengl_box4_1d2d_histplot_y_AR_start, &opengl_box4_1d2d_histplot_y_AR_stop,
      &opengl_box4_1d2d_histplot_x_R_start, &opengl_box4_1d2d_histplot_x_R_stop, &opengl_box4_1d2d_histplot_y_R_start,
      &opengl_box4_1d2d_histplot_y_R_stop, &opengl_2dhist_lock_range_cb, &opengl_box4_1d2d_histplot_y_cb,
      &opengl_box4_1d2d_histplot_rotate_x_cb, &opengl_box4_1d2d_histplot_rotate_y_cb,
      &opengl_box4_1d2d_histplot_rotate_z_cb, &opengl_2dhist_copy_limits_button, &opengl_2dhist_export_csv,
      &opengl_box4_3d_histplot_x_AR_start, &opengl_box4_3d_histplot_x_AR_stop, &opengl_box4_3d_histplot_y_AR_start,
      &opengl_box4_3d_histplot_y_AR_stop, &opengl_box4_3d_histplot_z_AR_start, &opengl_box4_3d_histplot_z_AR_stop,
      &opengl_box4_3d_histplot_x_start, &opengl_box4_3d_histplot_x_stop, &opengl_box4_3d_histplot_y_start,
      &opengl_box4_3d_histplot_y_stop, &opengl_box4_3d_histplot_z_start, &opengl_box4_3d_histplot_z_stop,
      &opengl_3dhist_lock_range_cb, &opengl_3dhist_enable_cb, &opengl_3dhist_copy_limits_button,
      &opengl_3dhist_set_limits_button, &opengl_distance_selection_range, &opengl_distance_selection_range_button,
      &opengl_box4_3d_dotplot_sphere_tb, &opengl_box4_3d_dotplot_sphere_set, &opengl_even_sphere_blocks_on_sphere_tb,
      &opengl_even_sphere_blocks_on_sphere_set, &opengl_mag_sphere_radius_set_button,
      &opengl_facets_combo, &opengl_gs_angle, &opengl_gs_angle2, &opengl_gs_accep_angle, &opengl_gs_accep_angle2,
      &opengl_facets, &opengl_gsphere_source, &gsphere_create_urchin, &opengl_which_hist, &opengl_gs_hist_bins,
      &opengl_gs_hist_bins_tb, &opengl_hist_cb2, &opengl_gs_hist, &urchin_select, &opengl_urchin_colourmap_dynamic_cb,
      &opengl_2d_histogram_stretch, &opengl_urchin_offset_rot_x, &opengl_urchin_offset_rot_y,
      &opengl_urchin_offset_rot_z, &opengl_urchin_offset_rot_x_tb, &opengl_urchin_offset_rot_y_tb,
      &opengl_urchin_offset_rot_z_tb, &gsphere_go, &opengl_urchin_max_amplitude_tb,
      &opengl_urchin_max_amplitude_set_tb, &urchins_select, &urchin_limits1, &urchin_limits2, &apply_urchin2_offset,
      &urchin_export, &opengl_dot_data, &opengl_dot_data_angle, &combo_data_set, &two_vec_diff_enable_cb,
      &two_vec_diff_select_combo, &opengl_separate_loops, &sky_scraper_vector_select, &sky_scraper_calculate,
      &sky_scraper_adjust_range, &sky_scraper_calculate_stop, &sky_scraper_slide_limits_set, &sky_scraper_slide_stop,
      &sky_scraper_export_hist_rings_button, &opengl_even_sphere, &opengl_even_sphere_log,
      &opengl_solid_sphere_patches_to_draw, &opengl_solid_sphere_resolution, &opengl_solid_sphere_size,
      &opengl_distance_selection, &opengl_distance_selection_range_button_invert, &set_visual_height_bc_button,
      &opengl_osphere_col_cb, &opengl_osphere_col_by_combo, &osphere_col_lock_cb,
      &osphere_col_R_start_tb, &osphere_col_R_stop_tb, &osphere_col_AR_start_tb, &osphere_col_AR_stop_tb,
      &osphere_col_FR_start_tb, &osphere_col_FR_stop_tb, &osphere_col_range_copy_button,
      &osphere_col_range_set_button, &nop_red_tb, &nop_green_tb, &nop_blue_tb, &nop_capture, &nop_colour_set_button,
      &nop_clear, &nop_import, &nop_export, &opengl_even_sphere_marexp_bldr_marked_only_cb,
      &opengl_even_sphere_by_marked_events_cb, &opengl_even_sphere_by_marked_events_combo, &sky_channel_select,
      &opengl_osphere_abs_diff_hdg_pitch_cb};
  // Appending here means a switch needs listing in display_switches() only.
  // opengl_gsphere_singular, for instance, reaches all() only this way, and so it still gets a
  // tool tip in the constructor.
  for (const auto& [control, group] : display_switches()) c.push_back(control);
  return c;
}

// Pairs 18 buttons with their click items and a short phrase naming what each one drives. Several
// buttons share a phrase, such as the three older sky-scraper buttons or the five vector mark
// buttons. The list is rebuilt on each call, and its pointers refer to this object's members.
std::vector<Older3dPages::HookedButton> Older3dPages::hooked_buttons() {
  return {
      {&gsphere_go, &gsphere_go_Click, "the urchin's magnitudes"},
      {&gsphere_create_urchin, &gsphere_create_urchin_Click, "the urchin's directions and histograms"},
      {&urchin_limits1, &urchin_limits1_Click, "the urchin's ranges"},
      {&urchin_limits2, &urchin_limits2_Click, "the urchin's ranges"},
      {&apply_urchin2_offset, &apply_urchin2_offset_Click, "the urchin's range 2 rotation"},
      {&urchin_export, &urchin_export_Click, "the urchin export"},
      {&sky_scraper_calculate, &sky_scraper_calculate_Click, "the older sky-scraper"},
      {&sky_scraper_adjust_range, &sky_scraper_adjust_range_Click, "the older sky-scraper"},
      {&sky_scraper_slide_limits_set, &sky_scraper_slide_limits_set_Click, "the older sky-scraper"},
      {&sky_scraper_export_hist_rings_button, &sky_scraper_export_hist_rings_button_Click, "the facet export"},
      {&osphere_col_range_copy_button, &osphere_col_range_copy_button_Click, "the orientation sphere's colours"},
      {&osphere_col_range_set_button, &osphere_col_range_set_button_Click, "the orientation sphere's colours"},
      {&nop_capture, &nop_capture_Click, "the vector marks"},
      {&nop_colour_set_button, &nop_colour_set_button_Click, "the vector marks"},
      {&nop_clear, &nop_clear_Click, "the vector marks"},
      {&nop_import, &nop_import_Click, "the vector marks"},
      {&nop_export, &nop_export_Click, "the vector marks"},
      {&set_visual_height_bc_button, &set_visual_height_bc_button_Click, "the behavioural cascade's height"},
  };
}

}  // namespace trevant
