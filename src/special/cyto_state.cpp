/*
 * Builds the controls of the "Cyto" page when a CytoState is constructed. Four sub-pages are added
 * to tabControl9, the tab control is placed on "tab_cyto", and each sub-page's controls are laid
 * out with platform::place_rows. Controls that need a trace, models or a match start disabled or
 * hidden, and the operations declared in cyto_ops.h turn them on later. Every control is a member
 * whose initializer takes `reg`, so all of them already exist when this body places them.
 */
#include "special/cyto_state.h"

namespace trevant {

// The order of the add_page calls sets each page's index: XCorr is 0, Peak Det is 1 and Shape
// fitting is 2, so inserting a page before these would shift the indices that other code selects.
CytoState::CytoState(platform::ControlRegistry& r) : reg(r) {
  tabControl9.add_page("tab_cyto_xcorr", "XCorr");
  tabControl9.add_page("tab_cyto_peak_det", "Peak Det");
  tabControl9.add_page("tab_cyto_shape_fitting", "Shape fitting");
  // The count, the channels and the tools: after the three pages that other code selects by index.
  tabControl9.add_page("tab_cyto_cells", "Cells and channels");
  // The tab control fills the "Cyto" page.
  tabControl9.placement() = platform::Placement{"tab_cyto", 0, 0, 1110, 170};
  // There are four items, one for each trace channel, so a selected index runs from 0 to 3, the
  // same numbering as the Ch0 to Ch3 offset boxes.
  xcorr_snippet_list_channel.set_items({"Ch0", "Ch1", "Ch2", "Ch3"});
  // This box shows the result of "Count cells" and is not typed into.
  cell_counted.set_read_only(true);
  // Enabled by "Load models", by a match and by a long sweep.
  cyto_run_match_button.set_enabled(false);
  // The match-map box and the window slider start disabled together with the run button, because
  // there is no match and no sweep yet.
  cyto_models_show_match_map_cb.set_enabled(false);
  xcorr_slider.set_enabled(false);
  // Buttons without an operation yet: shown, not clickable.
  for (platform::Button* b : {&cyto_scan_button, &cyto_plot_width_peak_button, &cyto_plot_width_area_button,
                              &cyto_export_info_button})
    b->set_enabled(false);

  // Each entry gives a control, its label, a group title and a row. Entries with the same title
  // and row, such as the "Count cells" button and "Cells:" on row 4, share that row.
  const std::string count = "Cell count", channels = "Channels", tools = "Tools";
  platform::place_rows("tab_cyto_cells", {
      {&cell_start_threshold, "Start threshold (signal / 4096):", count, 0},
      {&cell_stop_threshold, "Stop threshold (signal / 4096):", count, 1},
      {&max_laser_pulse_gap, "Largest gap (laser pulses):", count, 2},
      {&cell_max_events, "Largest cell (events):", count, 3},
      {&cell_count_cells, "", count, 4},
      {&cell_counted, "Cells:", count, 4},
      {&cyto_ch0_offset_tb, "Ch0 offset:", channels, 0},
      {&cyto_ch1_offset_tb, "Ch1 offset:", channels, 0},
      {&cyto_ch2_offset_tb, "Ch2 offset:", channels, 1},
      {&cyto_ch3_offset_tb, "Ch3 offset:", channels, 1},
      {&set_cyto_offsets, "", channels, 2},
      {&cyto_reset_channels_button, "", channels, 2},
      {&slider_scale_cyto_time_offset, "Time offset:", channels, 3},
      {&cyto_time_offset_reset, "", channels, 3},
      {&slider_scale_cyto_sep, "Separation:", channels, 4},
      {&cyto_sep_reset, "", channels, 4},
      {&cyto_find_dcs_button, "", tools, 0},
      {&cyto_debug_tps_button, "", tools, 0},
      {&cyto_groupbox, "", "Display", 0},
  });
  // The display box goes inside cyto_groupbox with an empty group title. The group box itself was
  // placed on the "Cells and channels" page under "Display".
  platform::place_rows("cyto_groupbox", {{&disp_cyto, "", "", 0}});
  // Shown by the load of a trace.
  cyto_groupbox.set_visible(false);
  disp_cyto.set_visible(false);
  // The XCorr page has a fixed data window with its Set button, the settings for a sliding-window
  // sweep, a slider over window positions, and the snippet list with the channel of each snippet.
  const std::string window = "Data window (events)", sweep = "Sweep", snippets = "Snippets";
  platform::place_rows("tab_cyto_xcorr", {
      {&xcorr_data_window_start_tb, "Start:", window, 0},
      {&xcorr_data_window_stop_tb, "Stop:", window, 0},
      {&xcorr_set_button, "", window, 0},
      {&xcorr_data_slide_window_size_tb, "Sliding window (events):", sweep, 0},
      {&xcorr_data_slide_window_slide_by_tb, "Slide by (events):", sweep, 0},
      {&xcorr_sweep_button, "", sweep, 1},
      {&cyto_xcorr_breakout_cb, "", sweep, 1},
      {&xcorr_slider, "Window position:", sweep, 2},
      {&xcorr_snippet_list_combo, "Snippet:", snippets, 0},
      {&xcorr_snippet_list_channel, "Channel:", snippets, 0},
      {&xcorr_delete_button, "", snippets, 0},
      {&cyto_export_lag_button, "", snippets, 1},
  });
  // Scan, both plot buttons and the export button were disabled above, so on this page only the
  // search limits and "Set limits" can act.
  const std::string search = "Cell search (events)", plots = "Plots";
  platform::place_rows("tab_cyto_peak_det", {
      {&cyto_positive_negative_cell_search_start_tb, "Start:", search, 0},
      {&cyto_positive_negative_cell_search_stop_tb, "Stop:", search, 0},
      {&cyto_set_limits_button, "", search, 1},
      {&cyto_scan_button, "", search, 1},
      {&cyto_plot_width_peak_button, "", plots, 0},
      {&cyto_plot_width_area_button, "", plots, 0},
      {&cyto_export_info_button, "", plots, 1},
  });
  // On this page, rows 1 and 2 of the graph group hold the X and Y axis boxes in the same Time,
  // Width, Velocity, Vertical, Horizontal order. The Graph button sits alone on row 5, below all
  // of its options.
  const std::string models = "Models and match", map = "Match map", graph = "Graph";
  platform::place_rows("tab_cyto_shape_fitting", {
      {&cyto_load_models_button, "", models, 0},
      {&cyto_run_match_button, "", models, 0},
      {&cyto_models_set_max_triple_to_cb, "", models, 1},
      {&cyto_models_match_normalise_max_tb, "Max triple:", models, 1},
      {&cyto_models_cells_list_combo, "Cell:", models, 2},
      {&cyto_models_show_match_map_cb, "", map, 0},
      {&cyto_match_normalise_single_dips_cb, "", map, 0},
      {&cyto_match_grid_slider, "Grid grey level:", map, 1},
      {&cyto_laser_gap_tb, "Laser gap (um):", graph, 0},
      {&cyto_beam_width_tb, "Beam width (um):", graph, 0},
      {&cyto_graph_x_time_cb, "X axis:", graph, 1},
      {&cyto_graph_x_width_cb, "", graph, 1},
      {&cyto_graph_x_velocity_cb, "", graph, 1},
      {&cyto_graph_x_vertical_cb, "", graph, 1},
      {&cyto_graph_x_horizontal_cb, "", graph, 1},
      {&cyto_graph_y_time_cb, "Y axis:", graph, 2},
      {&cyto_graph_y_width_cb, "", graph, 2},
      {&cyto_graph_y_velocity_cb, "", graph, 2},
      {&cyto_graph_y_vertical_cb, "", graph, 2},
      {&cyto_graph_y_horizontal_cb, "", graph, 2},
      {&cyto_graph_triples_cb, "", graph, 3},
      {&cyto_graph_dips_cb, "", graph, 3},
      {&cyto_export_graph_data_cb, "", graph, 3},
      {&cyto_final_graph_dot_size_slider, "Dot size (pixels):", graph, 4},
      {&cyto_graph_button, "", graph, 5},
  });
}

}  // namespace trevant
