// The older 3-D pages' controls (the pages that predate the instance system) with their cached
// values, the instance system's switches on the "3-D view" page, and the scene state of the
// instance lifecycle (creation, copy, line-up, morphs, the menus' flags, the arc-ball).
//
// The urchin page's controls are polled once per pass (`urchin_controls_checks`) through their
// own cache table, `urchin_caches`, whose rows are declared next to the code they drive
// (instance_ops.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/control.h"
#include "platform/control_cache.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/lifecycle.h"

namespace trevant {

class App;

inline constexpr const char* kVis3dHistogramsPage = "tab_3d_histograms";
inline constexpr const char* kVis3dUrchinPage = "tab_3d_urchin";
inline constexpr const char* kVis3dSkyScraperPage = "tab_box_dubai";
inline constexpr const char* kVis3dColoursAndMarksPage = "tab_3d_colours_marks";

// The scene's lifecycle state.
struct InstanceScene {
  int which_3d_main_menu_x = 0, which_3d_main_menu_y = 0;  // pixels of the click that opened the menu
  bool which_3d_main_menu = false, which_3d_main_menu_ready = false;
  bool which_3d_background_mag_sphere_ready = false;  // the main menu's magnetometer-sphere button
  bool my_viz_mouse_up_prepare = false;
  int my_viz_mouse_up_prepare_instance = 0, my_viz_mouse_up_prepare_type = 0;
  int parallel_band_end_held = -1;  // under a drag: 0 the upper, 1 the lower end of the selected axis's band
  InstanceMenuFlags menu;
  ArcballState arcball;
};

struct Older3dPages {
  explicit Older3dPages(platform::ControlRegistry& r);
  Older3dPages(const Older3dPages&) = delete;
  Older3dPages& operator=(const Older3dPages&) = delete;

  // ---- the instance system ("3-D view" page) ----
  platform::Button enabled_new_3d_button;  // toggles the instance system
  platform::Button button8;                // the view over the whole window
  platform::Button visual_instance_ok_button;
  platform::Button enable_3d_rotation_button;    // "Rotate"
  platform::Button slide_pause_external_button;  // "II"
  platform::Button onion_compost;                // "Compost it"
  platform::CheckBox show_onion_cb;

  // ---- rotation and scale ----
  platform::Button button1;  // "Reset scale"
  platform::TrackBar opengl_rotate_x, opengl_rotate_y, opengl_rotate_z;  // tenths of a degree
  platform::TextBox opengl_rotate_report_x, opengl_rotate_report_y, opengl_rotate_report_z;
  platform::CheckBox opengl_autospin_x, opengl_autospin_y, opengl_autospin_z;
  platform::Button opengl_2dhist_rotate_on_z;  // "Rotate on Z"
  platform::TrackBar opengl_gps_horiz_trans_rel, opengl_gps_vert_trans_rel;  // percent
  platform::Button opengl_gps_translate_rel_reset;  // "Reset"

  // ---- histograms ----
  platform::TextBox opengl_box4_1d2d_histplot_x_AR_start, opengl_box4_1d2d_histplot_x_AR_stop,
      opengl_box4_1d2d_histplot_y_AR_start, opengl_box4_1d2d_histplot_y_AR_stop;
  platform::TextBox opengl_box4_1d2d_histplot_x_R_start, opengl_box4_1d2d_histplot_x_R_stop,
      opengl_box4_1d2d_histplot_y_R_start, opengl_box4_1d2d_histplot_y_R_stop;
  platform::CheckBox opengl_2dhist_lock_range_cb, opengl_box4_1d2d_histplot_y_cb;
  platform::CheckBox opengl_box4_1d2d_histplot_rotate_x_cb, opengl_box4_1d2d_histplot_rotate_y_cb,
      opengl_box4_1d2d_histplot_rotate_z_cb;
  platform::Button opengl_2dhist_copy_limits_button;  // "Copy"
  platform::Button opengl_2dhist_export_csv;          // "Export to CSV"
  platform::TextBox opengl_box4_3d_histplot_x_AR_start, opengl_box4_3d_histplot_x_AR_stop,
      opengl_box4_3d_histplot_y_AR_start, opengl_box4_3d_histplot_y_AR_stop, opengl_box4_3d_histplot_z_AR_start,
      opengl_box4_3d_histplot_z_AR_stop;
  platform::TextBox opengl_box4_3d_histplot_x_start, opengl_box4_3d_histplot_x_stop, opengl_box4_3d_histplot_y_start,
      opengl_box4_3d_histplot_y_stop, opengl_box4_3d_histplot_z_start, opengl_box4_3d_histplot_z_stop;
  platform::CheckBox opengl_3dhist_lock_range_cb, opengl_3dhist_enable_cb;
  platform::Button opengl_3dhist_copy_limits_button;  // "Copy"
  platform::Button opengl_3dhist_set_limits_button;   // "Set"
  // Spheres.
  platform::TextBox opengl_distance_selection_range;
  platform::Button opengl_distance_selection_range_button;  // "Set"
  platform::TextBox opengl_box4_3d_dotplot_sphere_tb;
  platform::Button opengl_box4_3d_dotplot_sphere_set;
  platform::TextBox opengl_even_sphere_blocks_on_sphere_tb;
  platform::Button opengl_even_sphere_blocks_on_sphere_set;
  platform::Button opengl_mag_sphere_radius_set_button;  // "Set"

  // ---- the urchin page ----
  platform::ComboBox opengl_facets_combo;
  platform::TrackBar opengl_gs_angle, opengl_gs_angle2;  // quarter degrees
  platform::TextBox opengl_gs_accep_angle, opengl_gs_accep_angle2, opengl_facets;
  platform::ComboBox opengl_gsphere_source;
  platform::Button gsphere_create_urchin;
  platform::TrackBar opengl_which_hist;  // the direction whose histograms are shown
  platform::TrackBar opengl_gs_hist_bins;  // tens of bins
  platform::TextBox opengl_gs_hist_bins_tb;
  platform::CheckBox opengl_hist_cb2, opengl_gs_hist, opengl_gsphere_singular;
  platform::ComboBox urchin_select;
  platform::CheckBox opengl_urchin_colourmap_dynamic_cb;
  platform::TrackBar opengl_2d_histogram_stretch;
  platform::TrackBar opengl_urchin_offset_rot_x, opengl_urchin_offset_rot_y, opengl_urchin_offset_rot_z;
  platform::TextBox opengl_urchin_offset_rot_x_tb, opengl_urchin_offset_rot_y_tb, opengl_urchin_offset_rot_z_tb;
  // Display switches (cache and redraw only).
  platform::CheckBox opengl_urchin_separate_cb;
  platform::TrackBar opengl_urchin_separate;
  platform::CheckBox opengl_discs, opengl_hist_show_rings, opengl_hist_show_vectors;
  platform::TrackBar opengl_urchin_transparency;
  platform::CheckBox opengl_urchin_project_origin;
  platform::ComboBox combo_line_type2;
  platform::CheckBox opengl_urchin_sphere_subtract;
  platform::TrackBar opengl_urchin_ring_spacer_brightness;
  platform::CheckBox opengl_urchin_colour_diff_band_cb, opengl_urchin_autorotate_link;
  platform::TrackBar opengl_urchin_colourbar_horiz, opengl_urchin_colourbar_vert, opengl_urchin_colourbar_scale;
  platform::CheckBox opengl_urchin_colourbar_cb, opengl_ring_sides_cb, opengl_ring_top_cb, opengl_ring_bottom_cb,
      urchin_view_solid_bands_cb, opengl_banding_cb;
  platform::TrackBar opengl_gsphere_ring_ring_spacing, opengl_gsphere_ring_spacing;
  platform::CheckBox urchin_positive, urchin_negative, opengl_gsphere_overlay;
  platform::TrackBar opengl_gsphere_ring_res;
  platform::CheckBox opengl_quads, opengl_gsphere_reject, gsphere_show_vectors, opengl_gs_show_actual,
      opengl_view_coverage;
  // Magnitudes, ranges, amplitude and export.
  platform::Button gsphere_go;  // the magnitudes the urchin histograms count
  platform::TextBox opengl_urchin_max_amplitude_tb;      // directions are made only above 0
  platform::TextBox opengl_urchin_max_amplitude_set_tb;  // the histograms' largest magnitude
  platform::ComboBox urchins_select;                     // 0: range 1 minus range 2, 1: the other way
  platform::Button urchin_limits1, urchin_limits2;       // the white-line range into range 1 / 2
  platform::Button apply_urchin2_offset;                 // turns range 2 by the offset rotation
  platform::Button urchin_export;
  platform::CheckBox opengl_dot_data;                    // mark events near the reference vector
  platform::TrackBar opengl_dot_data_angle;              // degrees
  platform::ComboBox combo_data_set;                     // the vector of the marks and the white-line vector
  platform::CheckBox two_vec_diff_enable_cb;
  platform::ComboBox two_vec_diff_select_combo;
  platform::CheckBox opengl_separate_loops;

  // ---- the sky-scraper page ----
  platform::ComboBox sky_scraper_vector_select;
  platform::Button sky_scraper_calculate;  // "Calculate" (lime) / "Please wait" (red)
  platform::Button sky_scraper_adjust_range;
  platform::TextBox sky_scraper_calculate_stop;  // last event of the slide view
  platform::Button sky_scraper_slide_limits_set, sky_scraper_slide_stop;
  platform::Button sky_scraper_export_hist_rings_button;
  platform::CheckBox opengl_even_sphere, opengl_even_sphere_log;
  platform::TrackBar opengl_solid_sphere_patches_to_draw;  // maximum: the facets made
  platform::TrackBar opengl_solid_sphere_resolution;       // rings per half turn
  platform::TrackBar opengl_solid_sphere_size;             // percent
  platform::ComboBox opengl_distance_selection;            // the second sphere's radius channel
  platform::CheckBox opengl_distance_selection_range_button_invert;  // larger values nearer the centre
  platform::Button set_visual_height_bc_button;            // cascade height from the horizontal lines
  // Which events the facets count: marked events only, or only one marked-event value (combo
  // entry + 1).
  platform::CheckBox opengl_even_sphere_marexp_bldr_marked_only_cb, opengl_even_sphere_by_marked_events_cb;
  platform::ComboBox opengl_even_sphere_by_marked_events_combo;
  platform::ComboBox sky_channel_select;  // the layer shown and exported (`sky_channel`)
  // The orientation-change channels are written as absolute values.
  platform::CheckBox opengl_osphere_abs_diff_hdg_pitch_cb;

  // ---- orientation-sphere colours and vector marks ----
  platform::CheckBox opengl_osphere_col_cb;      // colour the orientation sphere by a channel
  platform::ComboBox opengl_osphere_col_by_combo;
  platform::CheckBox osphere_col_lock_cb;         // keep the colour range from the boxes
  platform::TextBox osphere_col_R_start_tb, osphere_col_R_stop_tb;    // the colour range used
  platform::TextBox osphere_col_AR_start_tb, osphere_col_AR_stop_tb;  // the view's data limits
  platform::TextBox osphere_col_FR_start_tb, osphere_col_FR_stop_tb;  // the split's data limits
  platform::Button osphere_col_range_copy_button, osphere_col_range_set_button;
  platform::TextBox nop_red_tb, nop_green_tb, nop_blue_tb;  // 0-255
  platform::Button nop_capture, nop_colour_set_button, nop_clear, nop_import, nop_export;

  // ---- settings the handlers write ----
  double second_sphere_radius = 1.0;
  int opengl_rotate_x_val = 0, opengl_rotate_y_val = 0, opengl_rotate_z_val = 0;
  bool opengl_2dhist_lock_range_cb_val = false, opengl_box4_1d2d_histplot_y_cb_val = false;
  // The older 2-D histogram (filled by its builder): x bins by y bins, and over the whole split.
  std::vector<double> opengl_1d2d_hist_graph_array, opengl_1d2d_hist_graph_array_full_norm;
  int opengl_1d2d_histplot_x_bins = 0, opengl_1d2d_histplot_y_bins = 0;
  std::array<double, 4> opengl_1d2d_hist_min_max_full_norm{};

  // ---- urchin caches ----
  FacetChoices facets = facet_choices();
  bool opengl_gsphere_hist_generated = false;
  int opengl_facets_combo_val = 0, opengl_gs_angle_val = 0, opengl_gs_angle2_val = 0, opengl_gsphere_source_val = 0,
      opengl_which_hist_val = 0, opengl_gs_hist_bins_val = 0, urchin_select_val = 0, opengl_2d_histogram_stretch_val = 0,
      opengl_urchin_colourmap_select_val = 0;
  bool opengl_hist_cb2_val = false, opengl_gs_hist_val = false, opengl_urchin_colourmap_dynamic_cb_val = false;
  std::array<int, 3> opengl_urchin_offset_rot_val{};  // x, y, z
  std::map<std::string, int, std::less<>> urchin_display_val;  // the display switches, by control name
  ControlCacheTable urchin_caches;
  // The older builders' cached settings (rows in `urchin_caches`).
  int urchins_select_val = 0, opengl_dot_data_angle_val = 10, combo_data_set_val = 0,
      opengl_distance_selection_val = 0, sky_scraper_vector_select_val = 0,
      opengl_solid_sphere_resolution_val = 20, opengl_solid_sphere_size_val = 100,
      opengl_solid_sphere_patches_to_draw_val = 0;
  bool opengl_dot_data_val = false, opengl_separate_loops_val = false,
      opengl_even_sphere_val = false, opengl_even_sphere_log_val = false;
  int opengl_osphere_col_by_combo_val = 0, opengl_osphere_col_map_combo_val = 0;
  bool opengl_osphere_col_cb_val = false, osphere_col_lock_cb_val = false,
       opengl_distance_selection_range_button_invert_val = false;
  bool opengl_even_sphere_marexp_bldr_marked_only_cb_val = false, opengl_even_sphere_by_marked_events_cb_val = false,
       opengl_osphere_abs_diff_hdg_pitch_cb_val = false;
  int opengl_even_sphere_by_marked_events_combo_val = 0;

  // ---- the older builders (the legacy views fill these when built; empty ones do nothing) ----
  std::function<void(App&)> opengl_pressure_range_calculate, find_low_angle_acc, find_low_angle_acc_single_vector,
      opengl_gsphere_histograms, slide_click_function, skyscraper_slide_pause;
  // The buttons' handlers; a button whose handler is empty says so on the console.
  std::function<void(App&)> gsphere_go_Click, gsphere_create_urchin_Click, urchin_limits1_Click,
      urchin_limits2_Click, urchin_export_Click, apply_urchin2_offset_Click, sky_scraper_calculate_Click,
      sky_scraper_adjust_range_Click, sky_scraper_slide_limits_set_Click, sky_scraper_export_hist_rings_button_Click,
      osphere_col_range_copy_button_Click, osphere_col_range_set_button_Click, nop_capture_Click,
      nop_colour_set_button_Click, nop_clear_Click, nop_import_Click, nop_export_Click,
      set_visual_height_bc_button_Click;
  // The hooked buttons with their handler slots and what they do (for the console line).
  struct HookedButton {
    platform::Button* button;
    std::function<void(App&)>* handler;
    const char* what;
  };
  std::vector<HookedButton> hooked_buttons();

  // The display switches, in the order of their groups: {control, group}.
  std::vector<std::pair<platform::Control*, int>> display_switches();
  // Every control, for tool tips.
  std::vector<platform::Control*> all();
};

}  // namespace trevant
