/*
 * Sets up the controls for the motion-capture view, the typed sampling frequency, the Imasen
 * track, the goose recordings, the network and the .raw merge tool, then lays them out on their
 * tab pages. The constructor keeps the control registry and gives every control its starting
 * state. place_special_pages then puts each control on its page in labelled groups and rows.
 * Controls hidden or disabled here are shown or enabled later by the handlers declared in
 * special_ops.h.
 */
#include "special/special_state.h"

namespace trevant {

// Keeps the registry reference and sets every control's starting state. The pages are laid out
// last, so each control is placed already read-only, disabled or hidden.
SpecialState::SpecialState(platform::ControlRegistry& r) : reg(r) {
  // Each control's tool tip is its own name, so hovering shows which control it is.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &vic_filename_tb, &vicon_trace, &vicon_point_loop, &vicon_point_index_tb, &vicon_trace_x, &vicon_trace_y,
           &vicon_trace_z, &vicon_trace_scale, &vicon_window, &vicon_window_tb, &vicon_window_start,
           &vicon_window_start_tb, &vicon_frame, &vicon_frame_tb, &vicon_loop_window, &vicon_grid, &vicon_fpc_com,
           &vic_enable, &vicon_join_the_dots, &vicon_orv_vicon_link_cb, &vicon_orv_trace_x_cb, &vicon_orv_trace_y_cb,
           &vicon_orv_trace_z_cb, &vicon_orv_colour_red_cb, &vicon_orv_colour_green_cb, &vicon_orv_colour_blue_cb,
           &vicon_orv_vicon_live_set_cb, &vicon_orv_start_tb, &vicon_orv_start_set, &vicon_orv_stop_tb,
           &vicon_orv_stop_set, &vicon_orv_event_diff_tb, &vicon_vicon_event_start_tb, &vicon_vicon_start_set,
           &vicon_vicon_event_stop_tb, &vicon_vicon_stop_set, &vicon_vicon_event_diff_tb, &vicon_orv_sync_ratio,
           &enter_frequency_tb, &accept_manual_frequency_button, &imasen_events_tb, &offset_set_imasen_button,
           &set_start_date_imasen_button, &goose_ecg_18sec_highlight_cb, &goose_ecg_18sec_highlight_trackbar,
           &goose_zero_vedba_at_18s_cb, &goose_zero_vedba_at_18s_tb, &goose_zero_vedba_at_18s_set, &opengl_brain_cb,
           &enable_network_cb, &opengl_brain_links_cb, &opengl_brain_interdist, &opengl_brain_links,
           &opengl_brain_neurons, &opengl_brain_min, &opengl_brain_max, &opengl_brain_allowed_fails_tb, &button19,
           &opengl_brain_percent_fail, &opengl_brain_links_tb, &opengl_brain_min_tb, &opengl_brain_max_tb,
           &opengl_brain_neurons_tb, &opengl_brain_interdist_tb, &opengl_brain_create_cycles_tb,
           &opengl_brain_create_timer_tb, &binatone_file_button, &merge_file_set_working_directory_tb,
           &merge_file_a_button, &merge_file_a_tb, &file_a_events, &merge_file_b_button, &merge_file_b_tb,
           &file_b_events, &merge_multi, &merge_output_tb, &merge_file_go})
    c->set_tool_tip(c->name());
  // These boxes only show values and are made read-only. The frequency, merged-name and
  // working-folder boxes, the tag and frame start/stop boxes, the VeDBA window box and the
  // draws-per-pass box are left out, so they stay editable.
  for (platform::TextBox* t : {&vic_filename_tb, &vicon_point_index_tb, &vicon_orv_event_diff_tb,
                               &vicon_vicon_event_diff_tb, &vicon_orv_sync_ratio, &vicon_window_tb,
                               &vicon_window_start_tb, &vicon_frame_tb, &imasen_events_tb, &opengl_brain_percent_fail,
                               &opengl_brain_links_tb, &opengl_brain_min_tb, &opengl_brain_max_tb,
                               &opengl_brain_neurons_tb, &opengl_brain_interdist_tb, &opengl_brain_create_cycles_tb,
                               &opengl_brain_create_timer_tb, &file_a_events, &file_b_events, &merge_file_a_tb,
                               &merge_file_b_tb})
    t->set_read_only(true);
  // The network's sliders and links box work while the network box is ticked.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &opengl_brain_interdist, &opengl_brain_links, &opengl_brain_neurons, &opengl_brain_min, &opengl_brain_max,
           &opengl_brain_links_cb})
    c->set_enabled(false);
  // The goose controls show for goose recordings; the Imasen count once a track is read.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &goose_ecg_18sec_highlight_cb, &goose_ecg_18sec_highlight_trackbar, &goose_zero_vedba_at_18s_cb,
           &goose_zero_vedba_at_18s_tb, &goose_zero_vedba_at_18s_set, &imasen_events_tb})
    c->set_visible(false);
  // "Merge" starts disabled. update_merge_file_go enables it once merge_multi is ticked or both
  // files hold events.
  merge_file_go.set_enabled(false);
  // Runs after the state above is set, so the layout sees the final enabled and visible flags.
  place_special_pages(*this);
}

// Each entry gives a control, the label shown beside it (empty for none), the group it sits in and
// a row number. Entries in one group with the same number share a row; for example, under View the
// x, y and z trace boxes all sit on row 1.
void place_special_pages(SpecialState& s) {
  // Group names shared by the motion-capture rows: the file and its switches, the marker and
  // window view, and the link between tag events and capture frames.
  const std::string file = "Recording", view = "View", link = "Link with the tag";
  platform::place_rows("tab_vicon", {
      {&s.vic_filename_tb, "Motion-capture file:", file, 0},
      {&s.vicon_trace, "", file, 0},
      {&s.vic_enable, "", file, 0},
      {&s.vicon_point_loop, "Marker (1-37):", view, 0},
      {&s.vicon_point_index_tb, "Name:", view, 0},
      {&s.vicon_trace_x, "", view, 1},
      {&s.vicon_trace_y, "", view, 1},
      {&s.vicon_trace_z, "", view, 1},
      {&s.vicon_trace_scale, "Zoom scale (%):", view, 2},
      {&s.vicon_window, "Window (frames):", view, 3},
      {&s.vicon_window_tb, "", view, 3},
      {&s.vicon_window_start, "Window start (frame):", view, 4},
      {&s.vicon_window_start_tb, "", view, 4},
      {&s.vicon_frame, "Frame:", view, 5},
      {&s.vicon_frame_tb, "", view, 5},
      {&s.vicon_loop_window, "", view, 6},
      {&s.vicon_grid, "", view, 6},
      {&s.vicon_fpc_com, "", view, 6},
      {&s.vicon_join_the_dots, "", view, 6},
      {&s.vicon_orv_vicon_link_cb, "", link, 0},
      {&s.vicon_orv_vicon_live_set_cb, "", link, 0},
      {&s.vicon_orv_trace_x_cb, "", link, 1},
      {&s.vicon_orv_trace_y_cb, "", link, 1},
      {&s.vicon_orv_trace_z_cb, "", link, 1},
      {&s.vicon_orv_colour_red_cb, "", link, 2},
      {&s.vicon_orv_colour_green_cb, "", link, 2},
      {&s.vicon_orv_colour_blue_cb, "", link, 2},
      {&s.vicon_orv_start_tb, "Tag start (event):", link, 3},
      {&s.vicon_orv_start_set, "", link, 3},
      {&s.vicon_orv_stop_tb, "Tag stop (event):", link, 3},
      {&s.vicon_orv_stop_set, "", link, 3},
      {&s.vicon_orv_event_diff_tb, "Tag difference (events):", link, 3},
      {&s.vicon_vicon_event_start_tb, "Frame start:", link, 4},
      {&s.vicon_vicon_start_set, "", link, 4},
      {&s.vicon_vicon_event_stop_tb, "Frame stop:", link, 4},
      {&s.vicon_vicon_stop_set, "", link, 4},
      {&s.vicon_vicon_event_diff_tb, "Frame difference:", link, 4},
      {&s.vicon_orv_sync_ratio, "Events per frame:", link, 5},
  });
  // The group name is empty and both entries use row 1, so the typed frequency box and its accept
  // button sit side by side.
  platform::place_rows("finger_set_frequency_groupbox", {
      {&s.enter_frequency_tb, "Sampling frequency (Hz):", "", 1},
      {&s.accept_manual_frequency_button, "", "", 1},
  });
  // The Imasen count box is placed here even though the constructor hides it. It shows once a
  // track is read, and the offset and start-date buttons share row 1.
  platform::place_rows("tab_gps", {
      {&s.imasen_events_tb, "IMASEN:", "Imasen track", 0},
      {&s.offset_set_imasen_button, "", "Imasen track", 1},
      {&s.set_start_date_imasen_button, "", "Imasen track", 1},
  });
  // The goose controls are placed even though the constructor hides them. On row 0 the highlight
  // box sits beside its band-level slider; on row 1 the zero-VeDBA box sits with its window box
  // and Set button.
  platform::place_rows("tab_traces", {
      {&s.goose_ecg_18sec_highlight_cb, "", "Goose recordings", 0},
      {&s.goose_ecg_18sec_highlight_trackbar, "Band level:", "Goose recordings", 0},
      {&s.goose_zero_vedba_at_18s_cb, "", "Goose recordings", 1},
      {&s.goose_zero_vedba_at_18s_tb, "every 18 secs, window:", "Goose recordings", 1},
      {&s.goose_zero_vedba_at_18s_set, "", "Goose recordings", 1},
  });
  // Slider rows pair each network slider with the read-only box that shows its value. Row 6
  // gathers the failed-link, draw-count and time outputs.
  const std::string nw = "Network (NW)";
  platform::place_rows("tab_network", {
      {&s.opengl_brain_cb, "", nw, 0},
      {&s.enable_network_cb, "", nw, 0},
      {&s.opengl_brain_links_cb, "", nw, 0},
      {&s.opengl_brain_neurons, "Neurons:", nw, 1},
      {&s.opengl_brain_neurons_tb, "", nw, 1},
      {&s.opengl_brain_links, "Links per neuron:", nw, 2},
      {&s.opengl_brain_links_tb, "", nw, 2},
      {&s.opengl_brain_interdist, "Reach (x 1000):", nw, 3},
      {&s.opengl_brain_interdist_tb, "", nw, 3},
      {&s.opengl_brain_min, "Min (x 1000):", nw, 4},
      {&s.opengl_brain_min_tb, "", nw, 4},
      {&s.opengl_brain_max, "Max (x 1000):", nw, 4},
      {&s.opengl_brain_max_tb, "", nw, 4},
      {&s.opengl_brain_allowed_fails_tb, "Draws per pass:", nw, 5},
      {&s.button19, "", nw, 5},
      {&s.opengl_brain_percent_fail, "Failed links:", nw, 6},
      {&s.opengl_brain_create_cycles_tb, "Draws:", nw, 6},
      {&s.opengl_brain_create_timer_tb, "Time (ms):", nw, 6},
  });
  // The Binatone load button is the only entry on this page.
  platform::place_rows("tab_startup_load_data", {{&s.binatone_file_button, "", "Start", 0}});
  // Each file row holds its chooser button, its read-only name box and its read-only event count.
  // The merged-file name shares row 4 with "Merge".
  const std::string merge = "Merge .raw files";
  platform::place_rows("tab_startup_merge_raw", {
      {&s.merge_file_set_working_directory_tb, "Working folder:", merge, 0},
      {&s.merge_file_a_button, "", merge, 1},
      {&s.merge_file_a_tb, "File A:", merge, 1},
      {&s.file_a_events, "Events:", merge, 1},
      {&s.merge_file_b_button, "", merge, 2},
      {&s.merge_file_b_tb, "File B:", merge, 2},
      {&s.file_b_events, "Events:", merge, 2},
      {&s.merge_multi, "", merge, 3},
      {&s.merge_output_tb, "Merged file name:", merge, 4},
      {&s.merge_file_go, "", merge, 4},
  });
}

}  // namespace trevant
