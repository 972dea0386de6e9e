// Where the older 3-D pages' controls sit: the instance system's switches on the "3-D view" page,
// rotation and scale on "Rotation and translation", and two sub-pages of "3D controls" of their
// own, "Histograms" and "Urchin".
#include "app/app.h"
#include "app/render_state.h"
#include "vis3d/builders/legacy_views.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {

// Places the older 3-D controls held in app.vis3d.older onto the tabs of app.render.tabControl3d.
// Each place_rows entry gives the control, a label string, the group caption and a row number
// within that group. The label is left empty where the control already shows its own text, as the
// buttons and check boxes do.
void place_older_3d_pages(App& app) {
  // o is a reference, so the addresses stored in the rows point at the live controls inside
  // app.vis3d.older and not at copies of them.
  Older3dPages& o = app.vis3d.older;
  platform::TabControl& tabs = app.render.tabControl3d;
  // Each sub-page is added only when page_index reports it absent with a negative index, so a
  // second call adds no duplicate page. These checks come before the place_rows calls below that
  // put controls on these four pages.
  if (tabs.page_index(kVis3dHistogramsPage) < 0) tabs.add_page(kVis3dHistogramsPage, "Histograms");
  if (tabs.page_index(kVis3dUrchinPage) < 0) tabs.add_page(kVis3dUrchinPage, "Urchin");
  if (tabs.page_index(kVis3dSkyScraperPage) < 0) tabs.add_page(kVis3dSkyScraperPage, "Sky-scraper");
  if (tabs.page_index(kVis3dColoursAndMarksPage) < 0)
    tabs.add_page(kVis3dColoursAndMarksPage, "Orientation colours and marks");

  // The view page gets three groups. The instance system's three controls share row 0. The
  // auto-rotation and slide-pause buttons take row 0 of the older views group, with the onion pair
  // in row 1. The slide's stop box and two buttons go in row 2 of "Data slide".
  const std::string system = "Instance 3-D system";
  const std::string views = "Older 3-D views";
  platform::place_rows(kVis3dViewPage, {
      {&o.enabled_new_3d_button, "", system, 0},
      {&o.button8, "", system, 0},
      {&o.visual_instance_ok_button, "Instance named:", system, 0},
      {&o.enable_3d_rotation_button, "Tick every auto-rotation:", views, 0},
      {&o.slide_pause_external_button, "Pause the data slide:", views, 0},
      {&o.show_onion_cb, "", views, 1},
      {&o.onion_compost, "", views, 1},
      // The slide's other controls sit in this group of the page (vis3d_page_layout.cpp).
      {&o.sky_scraper_calculate_stop, "Last event", "Data slide", 2},
      {&o.sky_scraper_slide_limits_set, "", "Data slide", 2},
      {&o.sky_scraper_slide_stop, "", "Data slide", 2},
  });

  const std::string scale = "Scale";
  // The unit in this caption matches the X, Y and Z trackbars, which run from 0 to 3600. 3600
  // tenths is a full turn of 360.0 degrees, so a value of 900 stands for 90.0 degrees. The report
  // boxes beside them are labelled in degrees.
  const std::string rotation = "Rotation (tenths of a degree)";
  // Both translation trackbars run from 0 to 200 and start at 100, and the Reset button shares
  // their row 0.
  const std::string gps = "GPS track translation (%)";
  platform::place_rows(kVis3dRotTransPage, {
      {&o.button1, "", scale, 0},
      {&o.opengl_rotate_x, "X:", rotation, 0},
      {&o.opengl_rotate_report_x, "X (degrees):", rotation, 0},
      {&o.opengl_autospin_x, "", rotation, 0},
      {&o.opengl_rotate_y, "Y:", rotation, 1},
      {&o.opengl_rotate_report_y, "Y (degrees):", rotation, 1},
      {&o.opengl_autospin_y, "", rotation, 1},
      {&o.opengl_rotate_z, "Z:", rotation, 2},
      {&o.opengl_rotate_report_z, "Z (degrees):", rotation, 2},
      {&o.opengl_autospin_z, "", rotation, 2},
      {&o.opengl_2dhist_rotate_on_z, "", rotation, 3},
      {&o.opengl_gps_horiz_trans_rel, "Horizontal:", gps, 0},
      {&o.opengl_gps_vert_trans_rel, "Vertical:", gps, 0},
      {&o.opengl_gps_translate_rel_reset, "", gps, 0},
  });

  // Both histogram groups follow one pattern. Row 0 holds the "Automatic" from/to boxes and a Copy
  // button. Row 1 holds the "Range" from/to boxes with a lock box in 2-D and a Set button in 3-D.
  // Row 2 holds the switches. Only the 3-D group has z boxes.
  const std::string h2 = "2-D histogram range";
  const std::string h3 = "3-D histogram range";
  // In the Spheres group each text box shares its row with its Set button. The white sphere's
  // button carries its accepted range in its own label, with no text box beside it.
  const std::string spheres = "Spheres";
  platform::place_rows(kVis3dHistogramsPage, {
      {&o.opengl_box4_1d2d_histplot_x_AR_start, "Automatic x from:", h2, 0},
      {&o.opengl_box4_1d2d_histplot_x_AR_stop, "to:", h2, 0},
      {&o.opengl_box4_1d2d_histplot_y_AR_start, "y from:", h2, 0},
      {&o.opengl_box4_1d2d_histplot_y_AR_stop, "to:", h2, 0},
      {&o.opengl_2dhist_copy_limits_button, "", h2, 0},
      {&o.opengl_box4_1d2d_histplot_x_R_start, "Range x from:", h2, 1},
      {&o.opengl_box4_1d2d_histplot_x_R_stop, "to:", h2, 1},
      {&o.opengl_box4_1d2d_histplot_y_R_start, "y from:", h2, 1},
      {&o.opengl_box4_1d2d_histplot_y_R_stop, "to:", h2, 1},
      {&o.opengl_2dhist_lock_range_cb, "", h2, 1},
      {&o.opengl_box4_1d2d_histplot_y_cb, "", h2, 2},
      {&o.opengl_box4_1d2d_histplot_rotate_x_cb, "", h2, 2},
      {&o.opengl_box4_1d2d_histplot_rotate_y_cb, "", h2, 2},
      {&o.opengl_box4_1d2d_histplot_rotate_z_cb, "", h2, 2},
      {&o.opengl_2dhist_export_csv, "", h2, 2},
      {&o.opengl_box4_3d_histplot_x_AR_start, "Automatic x from:", h3, 0},
      {&o.opengl_box4_3d_histplot_x_AR_stop, "to:", h3, 0},
      {&o.opengl_box4_3d_histplot_y_AR_start, "y from:", h3, 0},
      {&o.opengl_box4_3d_histplot_y_AR_stop, "to:", h3, 0},
      {&o.opengl_box4_3d_histplot_z_AR_start, "z from:", h3, 0},
      {&o.opengl_box4_3d_histplot_z_AR_stop, "to:", h3, 0},
      {&o.opengl_3dhist_copy_limits_button, "", h3, 0},
      {&o.opengl_box4_3d_histplot_x_start, "Range x from:", h3, 1},
      {&o.opengl_box4_3d_histplot_x_stop, "to:", h3, 1},
      {&o.opengl_box4_3d_histplot_y_start, "y from:", h3, 1},
      {&o.opengl_box4_3d_histplot_y_stop, "to:", h3, 1},
      {&o.opengl_box4_3d_histplot_z_start, "z from:", h3, 1},
      {&o.opengl_box4_3d_histplot_z_stop, "to:", h3, 1},
      {&o.opengl_3dhist_set_limits_button, "", h3, 1},
      {&o.opengl_3dhist_lock_range_cb, "", h3, 2},
      {&o.opengl_3dhist_enable_cb, "", h3, 2},
      {&o.opengl_distance_selection_range, "Distance selection radius:", spheres, 0},
      {&o.opengl_distance_selection_range_button, "", spheres, 0},
      {&o.opengl_box4_3d_dotplot_sphere_tb, "Dot-plot sphere radius (0-2):", spheres, 0},
      {&o.opengl_box4_3d_dotplot_sphere_set, "", spheres, 0},
      {&o.opengl_even_sphere_blocks_on_sphere_tb, "Blocks on the sphere:", spheres, 1},
      {&o.opengl_even_sphere_blocks_on_sphere_set, "", spheres, 1},
      {&o.opengl_mag_sphere_radius_set_button, "White sphere radius (gauss, 0.1-5):", spheres, 1},
  });

  // The urchin page is built in two steps: the fixed rows below, then one entry per display switch
  // appended after them. That is why rows is a mutable vector and not a braced list passed
  // straight to place_rows.
  const std::string facets = "Facets";
  const std::string hist = "Direction histograms";
  // The offset trackbars run from -1800 to 1800, which is -180.0 to +180.0 degrees in tenths. The
  // apply button takes row 3 on its own.
  const std::string offset = "Range 2 offset rotation (tenths of a degree)";
  const std::string display = "Display";
  const std::string magnitudes = "Magnitudes and ranges";
  const std::string marks = "Low-angle marks and loops";
  // The acceptance-angle trackbars count quarter degrees. They run from 0 to 720 (0 to 180
  // degrees) and start at 180, which is 45 degrees, the same figure the degree boxes beside them
  // start with. The bins trackbar counts tens in the same way: it starts at 10 beside a box that
  // starts at 100.
  std::vector<platform::PageRow> rows = {
      {&o.opengl_facets_combo, "Facet choice:", facets, 0},
      {&o.opengl_facets, "Facets:", facets, 0},
      {&o.opengl_gs_angle, "Acceptance angle (quarter degrees):", facets, 1},
      {&o.opengl_gs_accep_angle, "degrees:", facets, 1},
      {&o.opengl_gs_angle2, "Acceptance angle 2 (quarter degrees):", facets, 2},
      {&o.opengl_gs_accep_angle2, "degrees:", facets, 2},
      {&o.opengl_gsphere_source, "Magnitude:", hist, 0},
      {&o.gsphere_create_urchin, "", hist, 0},
      {&o.opengl_which_hist, "Direction:", hist, 1},
      {&o.opengl_gs_hist_bins, "Bins (tens):", hist, 1},
      {&o.opengl_gs_hist_bins_tb, "Bins:", hist, 1},
      {&o.opengl_hist_cb2, "", hist, 2},
      {&o.opengl_gs_hist, "", hist, 2},
      {&o.urchin_select, "Difference:", hist, 3},
      {&o.opengl_urchin_colourmap_dynamic_cb, "", hist, 3},
      {&o.opengl_2d_histogram_stretch, "Histogram stretch:", hist, 3},
      {&o.opengl_urchin_offset_rot_x, "X:", offset, 0},
      {&o.opengl_urchin_offset_rot_x_tb, "X (degrees):", offset, 0},
      {&o.opengl_urchin_offset_rot_y, "Y:", offset, 1},
      {&o.opengl_urchin_offset_rot_y_tb, "Y (degrees):", offset, 1},
      {&o.opengl_urchin_offset_rot_z, "Z:", offset, 2},
      {&o.opengl_urchin_offset_rot_z_tb, "Z (degrees):", offset, 2},
      {&o.apply_urchin2_offset, "", offset, 3},
      {&o.gsphere_go, "", magnitudes, 0},
      {&o.opengl_urchin_max_amplitude_tb, "Directions need an amplitude above (g):", magnitudes, 0},
      {&o.opengl_urchin_max_amplitude_set_tb, "Largest magnitude counted (g):", magnitudes, 1},
      {&o.urchins_select, "Difference order:", magnitudes, 1},
      {&o.urchin_limits1, "", magnitudes, 2},
      {&o.urchin_limits2, "", magnitudes, 2},
      {&o.urchin_export, "", magnitudes, 2},
      {&o.opengl_dot_data, "", marks, 0},
      {&o.opengl_dot_data_angle, "Within (degrees):", marks, 0},
      {&o.combo_data_set, "Vector:", marks, 1},
      {&o.two_vec_diff_enable_cb, "", marks, 1},
      {&o.two_vec_diff_select_combo, "Reference vector:", marks, 1},
      {&o.opengl_separate_loops, "", marks, 2},
  };
  // Only these ten display switches get a label. The other switches show their own text and are
  // placed with an empty label. Matching is by control address, so a new switch that needs a label
  // must be added here as well as in display_switches.
  const std::vector<std::pair<platform::Control*, const char*>> labelled = {
      {&o.opengl_urchin_separate, "Separation:"},
      {&o.opengl_urchin_transparency, "Opacity (%):"},
      {&o.combo_line_type2, "Line type:"},
      {&o.opengl_urchin_ring_spacer_brightness, "Ring spacer brightness:"},
      {&o.opengl_urchin_colourbar_horiz, "Colour bar across:"},
      {&o.opengl_urchin_colourbar_vert, "Colour bar up:"},
      {&o.opengl_urchin_colourbar_scale, "Colour bar size:"},
      {&o.opengl_gsphere_ring_ring_spacing, "Ring to ring spacing:"},
      {&o.opengl_gsphere_ring_spacing, "Ring spacing:"},
      {&o.opengl_gsphere_ring_res, "Ring sides:"},
  };
  // i counts every display switch, not each group, so the group numbers that display_switches
  // returns play no part in where a switch is placed.
  int i = 0;
  // Switches fill the Display group five to a row, in the order display_switches lists them.
  // Integer division i / 5 puts switches 0-4 in row 0, 5-9 in row 1, and so on. With the 33
  // switches listed, the last row, 6, gets three (i = 30, 31, 32). Reordering display_switches
  // therefore moves controls on the page.
  for (const auto& [control, group] : o.display_switches()) {
    std::string label;
    // A linear search over the ten labelled controls by address. When nothing matches, label stays
    // empty, and a repeated address would leave the last match.
    for (const auto& [c, l] : labelled)
      if (c == control) label = l;
    rows.push_back({control, label, display, i++ / 5});
  }
  // Called only after the loop, so the Display rows are part of the single placement for this
  // page.
  platform::place_rows(kVis3dUrchinPage, rows);

  // These captions repeat the urchin page's "Facets" and "Display" strings but are passed with the
  // sky-scraper page.
  const std::string sky = "Facets";
  const std::string sky_display = "Display";
  const std::string cascade = "Behavioural cascade";
  // One row here is not an Older3dPages member. The colour map control belongs directly to
  // app.vis3d, so it must also be built before this runs. The "2-415" in the resolution label
  // matches that trackbar's range in the constructor.
  platform::place_rows(kVis3dSkyScraperPage, {
      {&o.sky_scraper_vector_select, "Vector:", sky, 0},
      {&o.opengl_solid_sphere_resolution, "Resolution (rings, 2-415):", sky, 0},
      {&o.opengl_solid_sphere_size, "Size (%):", sky, 1},
      {&o.sky_scraper_calculate, "", sky, 1},
      {&o.sky_scraper_adjust_range, "", sky, 1},
      {&o.sky_scraper_export_hist_rings_button, "", sky, 1},
      {&o.opengl_even_sphere_marexp_bldr_marked_only_cb, "", sky, 2},
      {&o.opengl_even_sphere_by_marked_events_cb, "", sky, 2},
      {&o.opengl_even_sphere_by_marked_events_combo, "Value:", sky, 2},
      {&o.sky_channel_select, "Layer shown and exported:", sky_display, 2},
      {&o.opengl_even_sphere, "", sky_display, 0},
      {&o.opengl_even_sphere_log, "", sky_display, 0},
      {&o.opengl_solid_sphere_patches_to_draw, "Facets drawn:", sky_display, 0},
      {&app.vis3d.opengl_dubai_colourmap, "Colour map:", sky_display, 1},
      {&o.opengl_distance_selection, "Second sphere radius by:", sky_display, 1},
      {&o.opengl_distance_selection_range_button_invert, "", sky_display, 1},
      {&o.set_visual_height_bc_button, "", cascade, 0},
  });

  // The orientation group reads row by row: the switch, channel and lock; the colour range with
  // its Set button; the view data range with the button that copies it; the split data range; and
  // the absolute-change switch alone in row 4.
  const std::string osphere = "Orientation sphere colours";
  const std::string nop = "Vector marks";
  // The vector marks' three colour boxes each start at 255 and share row 0 with the Set colour
  // button. Capture, clear, import and export fill row 1.
  platform::place_rows(kVis3dColoursAndMarksPage, {
      {&o.opengl_osphere_col_cb, "", osphere, 0},
      {&o.opengl_osphere_col_by_combo, "Channel:", osphere, 0},
      {&o.osphere_col_lock_cb, "", osphere, 0},
      {&o.osphere_col_R_start_tb, "Colour range from:", osphere, 1},
      {&o.osphere_col_R_stop_tb, "to:", osphere, 1},
      {&o.osphere_col_range_set_button, "", osphere, 1},
      {&o.osphere_col_AR_start_tb, "View data from:", osphere, 2},
      {&o.osphere_col_AR_stop_tb, "to:", osphere, 2},
      {&o.osphere_col_range_copy_button, "", osphere, 2},
      {&o.osphere_col_FR_start_tb, "Split data from:", osphere, 3},
      {&o.osphere_col_FR_stop_tb, "to:", osphere, 3},
      {&o.opengl_osphere_abs_diff_hdg_pitch_cb, "", osphere, 4},
      {&o.nop_red_tb, "Red (0-255):", nop, 0},
      {&o.nop_green_tb, "Green:", nop, 0},
      {&o.nop_blue_tb, "Blue:", nop, 0},
      {&o.nop_colour_set_button, "", nop, 0},
      {&o.nop_capture, "", nop, 1},
      {&o.nop_clear, "", nop, 1},
      {&o.nop_import, "", nop, 1},
      {&o.nop_export, "", nop, 1},
  });
}

}  // namespace trevant
