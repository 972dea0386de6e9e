// The style, hover flags and drawn cursor that the set-up layers of every 3-D frame read
// (frame_setup.h), and the settings and hover flags of the scene's 2-D strip (strip_geometry.h):
// held on Render3dState, set by the scene's mouse handlers and the frame's settings, read by the
// renderer.
#pragma once

#include <cstdint>
#include <string>

namespace trevant {

// The 2-D strip's settings (start values of the main window), its hover flags and the bookmark
// read-out at the mouse. The strip's group records, the locked group and the marked-event band
// ends are on BuildersState; whether the strip is shown is `BuildersState::which_3d_show_2d_trace`.
struct Strip2dState {
  // ---- extent, bands and values table ----
  float _3d_2d_trace_width = 1.202f, _3d_2d_trace_left = 0.34f;
  float _3d_white_lines_end1 = -0.58f, _3d_white_lines_end2 = -1.411f;  // white lines' vertical extent
  // The bookmark band starts inside the strip, just above the view bar, where the calibration
  // screen's Alt + right click finds it without a height change first.
  float _3d_bookmarks_end1 = -1.41f, _3d_bookmarks_end2 = -1.31f;      // bookmark band
  float _3d_2d_graphs_white_lines_fill_strength = 40;                 // percent
  float _3d_2d_display_overlay_x = 0, _3d_2d_display_overlay_y = 0;
  float which_3d_2d_overlay_display_scale = 0.6f;
  bool which_3d_2d_graphs_subsample_enabled = true;
  bool which_3d_2d_overlay_display_select_move_required = true;
  bool _3d_2d_split_navigate_enabled = false, _3d_2d_display_overlay_enabled = false,
       _3d_2d_display_overlay_controls_enabled = false, _3d_2d_display_overlay_opaque = false,
       _3d_2d_reduce_vertical_height_to_one_third = false, _3d_2d_adjust_position = false,
       which_3d_white_lines_adjust_height = false, which_3d_bookmarks_adjust_height = false,
       which_3d_marked_events_adjust_height = false, which_3d_2d_graphs_controls_locked = false;
  int which_3d_2d_graphs_controls = 0;          // middle row of the channel list
  int which_3d_2d_overlay_display_select = 0;   // middle row of the values-table list
  bool display_percentage_visuals_cb_val = false;  // the position box

  // ---- hover flags (set by the scene's mouse handlers) ----
  bool which_3d_2d_graphs_controls_ready = false, which_3d_2d_graphs_white_lines_controls_ready = false,
       which_3d_2d_graphs_create_marked_events_controls_ready = false,
       which_3d_2d_graphs_split_navigate_controls_ready = false,
       which_3d_2d_graphs_display_overlay_controls_ready = false, which_3d_2d_graphs_adjust_position_ready = false,
       which_3d_2d_graphs_bookmarks_controls_ready = false, which_3d_2d_graphs_marked_events_controls_ready = false,
       which_3d_2d_graphs_controls_amplitude_ready = false, which_3d_2d_graphs_controls_offset_ready = false,
       which_3d_2d_graphs_controls_smoothing_ready = false, which_3d_2d_graphs_split_navigate_split_hit_ready = false,
       which_3d_2d_graphs_split_navigate_left_tri_ready = false,
       which_3d_2d_graphs_split_navigate_right_tri_ready = false,
       which_3d_2d_graphs_split_navigate_load_controls_ready = false,
       which_3d_2d_graphs_split_navigate_cancel_controls_ready = false;
  int which_3d_2d_graphs_split_navigate_split_hit_val = 0;  // hovered split, counted from 0

  // ---- the bookmark under the mouse (set by the scene's mouse handlers) ----
  bool bookmark_2d_indicator_found = false;
  std::int64_t bookmark_2d_indicator_value = 0;  // bookmark number, from 0
  int bookmark_2d_indicator_category = 0;
  std::int64_t bookmark_2d_indicator_value_in_split_start = 0, bookmark_2d_indicator_value_in_split_stop = 0;
  std::int64_t bookmark_2d_indicator_start = 0, bookmark_2d_indicator_stop = 0;  // whole-file events
  bool opengl_mag_find_method_enable_bookmark_selection_cb_val = false;
  bool bookmark_2d_indicator_selected_mag_correction_found = false, bookmark_2d_indicator_selected_mag_correction = false;

  // ---- the locked panel's slider held by the mouse (set by the scene's mouse handlers) ----
  bool which_3d_2d_graphs_controls_amplitude_hold = false, which_3d_2d_graphs_controls_offset_hold = false,
       which_3d_2d_graphs_controls_smoothing_hold = false;
  // The view bar held by the mouse: the press's scene x and the view's centre then.
  bool which_3d_2d_graphs_view_bar_hold = false;
  double which_3d_2d_graphs_view_bar_press_x = 0;
  std::int32_t which_3d_2d_graphs_view_bar_centre = 0;
};

// What the frame's set-up layers read besides the window and the instances.
struct SceneFrameState {
  // ---- style ----
  int which_3d_text_colour_switch = 0;  // 0 ... 5
  int which_3d_bkgd_enabled = 0;        // 0 none, 1 hexagons, 2 noise, 3 white
  float which_3d_bkgd_intensity = 1.0f;
  bool which_3d_bkgd_enabled_first = false;  // the hexagons fade in
  float which_3d_bkgd_intensity_first_val = 0.0f;
  float which_3d_bkgd_col1 = 0, which_3d_bkgd_col2 = 0, which_3d_bkgd_col3 = 0;  // backdrop colour
  float which_3d_bkgd_grad = 1.0f;  // the backdrop's top edge is its colour times this
  float which_3d_font_size = 0.3f;
  double font_coeff = 1.0;

  // ---- hover flags of the global buttons (set by the scene's mouse handlers) ----
  bool which_3d_bkgd2_ready = false, which_3d_bkgd7_ready = false, which_3d_bkgd5_ready = false,
       which_3d_bkgd6_ready = false, which_3d_bkgd_ready = false, which_3d_bkgd4_ready = false,
       which_3d_bkgd_mag_corr_ready = false, which_3d_bkgd_pie_chart_ready = false,
       which_3d_bkgd_acc_sm_sphere_ready = false, which_3d_bkgd_mag_sm_sphere_ready = false,
       which_3d_bkgd3_ready = false;
  bool which_3d_colour_save_invert = false;

  // ---- states the buttons show ----
  bool which_3d_enable_colourmap_designer = false;
  bool which_3d_show_3d_help = false;
  bool which_3d_enable_screen_capture = false;
  bool pie_marked_events_stats = false;  // the marked-event table is shown

  // ---- the drawn cursor ----
  bool show_3d_cursor = false;
  float show_3d_cursor_size = 0.05f;
  bool opengl_window_enter = false;  // the mouse is inside the GL window
  int send_mouseX = 0, send_mouseY = 0;  // pixels from the window's top left

  // ---- the add/change menu (open to add: InstanceScene::which_3d_main_menu) ----
  bool which_3d_change_vis_ready_enabled = false;  // open to change the engaged instance's type
  int which_3d_main_menu_selected = 0;             // the hovered line

  // ---- keypads: the text typed so far and which keypad is open ----
  std::string which_3d_input_string;
  bool which_input_3d_string_neg = false;  // a minus has been typed
  bool which_3d_set_2d3d_limits = false, which_3d_set_1d2d_hist_limits = false,
       which_3d_set_dr_vedba_threshold_coeff = false, which_3d_set_dr_define_long_lat_alt = false;

  // ---- limits panels: open flags, origins (scene units), chosen and hovered boxes (from 1; 0 none) ----
  bool which_3d_view_2d3d_limits = false, which_3d_view_1d2d_hist_limits = false,
       which_3d_view_dr_threshold_coeff = false, which_3d_dr_define_long_lat_alt = false;
  double which_3d_2d3d_limits_panel_x = 0, which_3d_2d3d_limits_panel_y = 0;
  double which_3d_1d2d_hist_limits_panel_x = 0, which_3d_1d2d_hist_limits_panel_y = 0;
  double which_3d_dr_threshold_coeff_panel_x = 0, which_3d_dr_threshold_coeff_panel_y = 0;
  double which_3d_dr_define_long_lat_alt_panel_x = 0, which_3d_dr_define_long_lat_alt_panel_y = 0;
  int which_3d_view_2d3d_limits_box = 0, which_3d_view_1d2d_hist_limits_box = 0,
      which_3d_view_dr_threshold_coeff_box = 0, which_3d_dr_define_long_lat_alt_box = 0;
  int which_3d_view_2d3d_limits_box_ready = 0, which_3d_view_1d2d_hist_limits_box_ready = 0,
      which_3d_view_dr_threshold_coeff_box_ready = 0, which_3d_dr_define_long_lat_alt_box_ready = 0;
  int which_3d_view_dr_threshold_coeff_vedba_box_ready = 0;  // hovered tick box, from 1
  int panels_instance = 0;  // the engaged instance (from 1) the open panels and keypads edit

  // ---- the engaged instance's rotation sphere and axis gizmo ----
  bool mouse_down_selected = false;  // the mouse holds an instance
  bool which_3d_ortho_ready = false;  // the gizmo is hovered
  float GLpersp_FOV = 45.0f;          // degrees
  int sphere_num_points = 20;         // opengl_sphere_points_val
  bool which_3d_mag_corr_bm_selection = false;  // the magnetometer bookmark-selection screen is open

  // ---- information layers ----
  bool show_marked_events_pie_charts = false, pie_full = false;  // the view's pie, and the split's
  int which_3d_selected = 0;  // 1-based selected instance; 0 none
  bool which_3d_adjust_wheel_sensitivity = false;
  bool which_3d_vis_selected_out_of_sphere = false;  // the mouse is outside the engaged sphere
  // Notice hover flags, in the order of the notices, and the base-data notice's condition.
  bool which_3d_bkgd2b_ready = false, which_3d_bkgd2c_ready = false, which_3d_bkgd2d_ready = false,
       which_3d_bkgd3d_ready = false, which_3d_notice_dubai_ready = false;
  bool acc_mag_rotation_corrected = false;
  // The instance (from 0) whose build the scene announces with its "Building ..." sign: the one the
  // mouse's release will build, or one whose build runs after a frame was drawn to say so; -1 none.
  int building_sign_slot = -1;
  // The on-screen keyboard: open for a colour-map name or an instance name, the hovered key.
  bool which_3d_colourmap_designer_name_map_selected = false, which_3d_name_instance_keyboard_selected = false;
  bool which_3d_colourmap_designer_name_map_key_ready = false, which_3d_name_instance_keyboard_key_ready = false;
  int which_3d_colourmap_name_x = 0, which_3d_colourmap_name_y = 0;
  std::string which_3d_name_instance_chars, which_3d_colourname_name_chars;  // the names typed so far

  // ---- the colour-map designer: the hovered and the held stop button (from 1; 0 none), the five buttons ----
  int which_3d_colourmap_controls_val = 0, which_3d_colourmap_controls_val_selected = 0;
  bool which_3d_colourmap_controls_hold = false;
  bool which_3d_colourmap_designer_store_map_ready = false, which_3d_colourmap_designer_import_map_ready = false,
       which_3d_colourmap_designer_export_map_ready = false, which_3d_colourmap_designer_name_map_ready = false,
       which_3d_colourmap_designer_show_custom_maps_ready = false,
       which_3d_colourmap_designer_show_custom_maps_selected = false;

  // ---- the calibration screens: zoom, view-button hover flags, the search map's square and the
  // ellipsoid screen's sliders ----
  double which_3d_mag_corr_bm_scale = 1.0;
  bool which_3d_mag_corr_stage2_ready = false, which_3d_mag_corr_stage3_ready = false,
       which_3d_mag_corr_synth_ready = false, which_3d_mag_corr_stage2_multi_synth_ready = false,
       which_3d_mag_corr_stage2_multi_synth_cancel_ready = false, which_3d_mag_corr_stage2_synth_ready = false;
  bool which_3d_mag_corr_bm_selection_in_square = false;
  int max_ellipse_mousex = 0, max_ellipse_mousey = 0;  // the click in the square, pixels
  int ellipsoid_correction_sep_val = 67, ellipsoid_correction_horiz_val = 50, ellipsoid_correction_vert_val = 50;
  int opengl_sphere_thickness_val = 1;  // pixels
  bool opengl_vectors_colour_invert_cb_val = false;
  float which_3d_mag_synth_intensity = 0.5f;
  double all_mag_synth_sphere_scale = 1.0;
};

}  // namespace trevant
