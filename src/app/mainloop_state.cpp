/*
 * Lists, by name, the steps of each main-loop phase: analysis set-up, loading a split, the
 * pipeline after a load, the derived-channel recalculation, the per-pass checks, one-off requests
 * and the redraw. Each list function builds a new vector of LoopStep entries that hold only the
 * name, with the two other members value-initialised, and keeps the order as written.
 * MainLoopState makes the image-window, trace-size and progress controls and places them on the
 * Input/Output and Display pages.
 */
#include "app/mainloop_state.h"

namespace trevant {

// The bookmark steps come first, while split_loaded_tb still holds the 0-based index, and
// tdo_reload_done comes last, so a side file's replay waits for the whole pipeline.
std::vector<LoopStep> post_load_pipeline_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {
           // bookmarks (while split_loaded_tb holds the 0-based index), then after the load
           "clear_and_regenerate_channel78_with_sorted_bookmarks", "fill_bookmarker_channel_with_markers",
           "fill_bookmark_lines",
           // magnetometer
           "do_geomag_offsets", "copy_mag_to_mag_undo", "ellipsoid_correction_other_splits",
           "full_magnetometry_offsets", "opengl_mag_find_method_combo",
           // accelerometer
           "acc_scale_factors", "set_acc_offsets", "rotate_by_stored_rotations",
           // derived channels
           "pressure_subtract", "calculate_mean_pressure", "resync", "pressure_geomagnetism_median_filter",
           "smooth_pressure", "create_smooth_mag_speed_channel", "angular_velocity_stepping_slider",
           "recalc_vedba_split_by_day", "differential_channels", "calculate_pam_actual",
           "acc_smoothing_level_adjusted", "recalc_vedba", "smooth_acc_for_compass_heading",
           "calculate_magnetic_heading",
           // after the derived channels
           "rotate_correct_whole", "orientation_scene_apply_button_actual", "set_start_date",
           // GPS
           "set_rugby_gps_timing", "sync_gps_data", "create_gps_3d_array_data",
           // 3-D data
           "tracking_instances_whole_split", "rebuild_sweep", "full_mag_release_other_file",
           "create_marked_events_new_vis",
           "transfer_graph_data_to_double", "calculate_min_max_pressure", "opengl_pressure_range_calculate",
           "find_low_angle_acc", "opengl_gsphere_histograms", "calculate_opengl_ball_colour_array",
           "slide_click_function",
           // trace set-up
           "create_2d_colourscheme_array", "reset_slider_bars", "turning_points", "sound_check_range",
           // 3-D window
           "resize_3d_window",
           // a side file's replay waits for this reload
           "tdo_reload_done"})
    steps.push_back({name, {}, {}});
  // Returned by value, so each call gives the caller its own list.
  return steps;
}

// A smaller set of recalculations: VeDBA, the normalised magnetometry, the magnetic and cumulative
// heading, then the tracking instances.
std::vector<LoopStep> derived_step_names() {
  std::vector<LoopStep> steps;
  for (const char* name : {"recalc_vedba", "normalise_mag_data", "calculate_magnetic_heading", "cumulative_heading",
                           "rebuild_tracking_instances"})
    steps.push_back({name, {}, {}});
  return steps;
}

// tcp_feed_start runs before image_windows, so the links are set up before the windows and their
// mouse handlers.
std::vector<LoopStep> analysis_setup_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {"load_animal_mesh", "subdivide_icosahedron", "pipe_setup", "speech_setup",
                           "tcp_feed_start",  // links, before the image windows
                           "image_windows",   // sizes, windows and their mouse handlers, bands
                           "spectrum_windows",  // "fft" and "fft_filtered_hist"
                           "gps_plate_window",  // "gps" while GPS data are present
                           "init_3d_2d_strip_state", "visualisation_names", "overlay_values_lists",
                           "offset_boxes_editable", "update_bookmark_categories_list_function"})
    steps.push_back({name, {}, {}});
  return steps;
}

// decode_split is the load loop proper; the steps after it rework the decoded data, such as
// interpolating the slow channels, turning the day counter into accumulated seconds and dividing
// acceleration by its scale.
std::vector<LoopStep> load_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {"create_3d_2d_smoothing_channels", "colourmap_generate_main_array",
                           "clear_battery_and_light_channels",
                           "decode_split",  // the load loop: every sector or record to its decoder
                           "interpolate_slow_channels", "transfer_day_counter_and_create_accumulated_seconds",
                           "clear_save_and_bookmark_markers", "divide_acc_by_scale", "mini_pressure_first_events",
                           "sd_card_resets_message", "made_up_time_base", "sas_day_calendar",
                           "load_vicon_data", "generate_brain_on_load"})
    steps.push_back({name, {}, {}});
  return steps;
}

// Moving gps_controls_checks after check_for_mouse_clicks would leave it no codes 30 to 38 to
// read.
std::vector<LoopStep> per_pass_check_steps() {
  std::vector<LoopStep> steps;
  // The GPS plate reads its codes (30-38) before the trace windows' dispatcher, which clears
  // every code it leaves.
  for (const char* name : {"gps_controls_checks", "check_for_mouse_clicks", "check_for_mouse_clicks_2",
                           "client_limits_exchange", "speech_actions", "advance_data_slide",
                           "tcp_white_line_message",
                           "vicon_controls_checks", "fly_wire_controls_checks", "brain_controls_checks",
                           "cyto_match_map", "urchin_controls_checks", "check_3d_transitions"})
    steps.push_back({name, {}, {}});
  return steps;
}

// The comment beside each request step names the flag or loop that asks for it.
std::vector<LoopStep> request_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {"graph_gps",                      // gps_graph_clicked
                           "export_all_bookmarks_as_raw",    // export_all_bookmarks_as_raw_val
                           "export_all_bookmarks_all_splits_function"})  // each split of the export loop
    steps.push_back({name, {}, {}});
  return steps;
}

// The redraw draws back to front: the view's state and spectra first, then the white backdrop,
// then the data modes, time bars and overlays, and the 3-D scene last.
std::vector<LoopStep> redraw_steps() {
  std::vector<LoopStep> steps;
  for (const char* name : {
           "update_slider_bar_checkboxes",                               // the view the pass shows
           "do_fft", "calculate_vedba_sum",                              // spectra, range sums
           "clear_trace_image",                                          // white backdrop, averaging
           "display_averaging_data", "display_raw_data",
           "display_undersampled_data", "draw_top_and_bottom_time_bars", "display_full_acc",
           "draw_sas_columns",                                           // SAS-style dated series
           "draw_the_white_lines", "update_text_value_boxes_with_slider_and_time_position",
           "display_overlay",                                            // white lines, values
           "draw_gps_plate",                                             // GPS plate
           "rebuild_white_line_instances",                               // ranges on the white lines
           "call_3d_render_routine"})                                    // 3-D scene
    steps.push_back({name, {}, {}});
  return steps;
}

// The width and height boxes start at "1000" and "600", and the progress bar runs from 0 to 100.
MainLoopState::MainLoopState(platform::ControlRegistry& r)
    : width_textbox(r, "width_textbox", "1000"),
      height_textbox(r, "height_textbox", "600"),
      progressBar1(r, "progressBar1", 0, 100),
      image_window_combo(r, "image_window_combo"),
      image_window_raise_button(r, "image_window_raise_button", "Bring to front") {
  // Index 0 is selected at once, so the combo never starts with nothing chosen.
  image_window_combo.set_items({kAllImageWindows});
  image_window_combo.set_selected_index(0);
  // The progress bar has its own "Load and save" group on Input/Output; the image-window controls
  // form a second group there, with the combo labelled and the button unlabelled.
  platform::place_rows("tab_file_select", {{&progressBar1, "Progress:", "Load and save", 0}});
  platform::place_rows("tab_file_select", {
      {&image_window_combo, "Window:", "Image windows", 0},
      {&image_window_raise_button, "", "Image windows", 0},
  });
  // Both size boxes share the "Trace image size" group of the Display page.
  platform::place_rows("tab_display", {
      {&width_textbox, "Width (pixels):", "Trace image size", 0},
      {&height_textbox, "Height (pixels):", "Trace image size", 0},
  });
}

}  // namespace trevant
