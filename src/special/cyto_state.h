// State of the cytometry traces on the application object: the "Cyto" page, filled by tabControl9
// with the sub-pages "XCorr", "Peak Det", "Shape fitting" and "Cells and channels", the cell table,
// the models, the per-cell records and the graph rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_store.h"
#include "platform/control.h"
#include "special/cyto.h"

namespace trevant {

// Only the `windows` pointer at the end of the struct uses this type, so a declaration is enough
// here.
class ImageWindows;

// Each control is built from `reg` as the struct is constructed. Copy construction and copy
// assignment are deleted, so these controls and this state cannot be duplicated by copying.
struct CytoState {
  explicit CytoState(platform::ControlRegistry& r);
  CytoState(const CytoState&) = delete;
  CytoState& operator=(const CytoState&) = delete;

  // This member must stay above every control. Members are initialised in declaration order and
  // each control's initializer reads `reg`, so a control declared above this line would receive an
  // uninitialised reference.
  platform::ControlRegistry& reg;

  // ---- "Cells and channels" ----
  platform::Button cell_count_cells{reg, "cell_count_cells", "Count cells"};
  // Both thresholds are in units of 1/4096 of the signal, as their labels in the constructor say,
  // and both start at "2".
  platform::TextBox cell_start_threshold{reg, "cell_start_threshold", "2"};
  platform::TextBox cell_stop_threshold{reg, "cell_stop_threshold", "2"};
  // Per their labels, the largest cell is counted in events and the largest gap in laser pulses.
  platform::TextBox cell_max_events{reg, "cell_max_events", "600"};
  platform::TextBox max_laser_pulse_gap{reg, "max_laser_pulse_gap", "150"};
  platform::TextBox cell_counted{reg, "cell_counted", "0"};
  platform::Button cyto_reset_channels_button{reg, "cyto_reset_channels_button", "Reset channels"};
  platform::TextBox cyto_ch0_offset_tb{reg, "cyto_ch0_offset_tb", "0"};
  platform::TextBox cyto_ch1_offset_tb{reg, "cyto_ch1_offset_tb", "0"};
  platform::TextBox cyto_ch2_offset_tb{reg, "cyto_ch2_offset_tb", "0"};
  platform::TextBox cyto_ch3_offset_tb{reg, "cyto_ch3_offset_tb", "0"};
  platform::Button set_cyto_offsets{reg, "set_cyto_offsets", "Set"};
  // Both sliders start at 500, the same value as slider_scale_cyto_time_offset_val and
  // slider_scale_cyto_sep_val in the display section. Each has a Reset button placed on its row.
  platform::TrackBar slider_scale_cyto_time_offset{reg, "slider_scale_cyto_time_offset", 0, 1000, 500};
  platform::Button cyto_time_offset_reset{reg, "cyto_time_offset_reset", "Reset"};
  platform::TrackBar slider_scale_cyto_sep{reg, "slider_scale_cyto_sep", 0, 1000, 500};
  platform::Button cyto_sep_reset{reg, "cyto_sep_reset", "Reset"};
  platform::Button cyto_find_dcs_button{reg, "cyto_find_dcs_button", "Find DC's and apply"};
  platform::Button cyto_debug_tps_button{reg, "cyto_debug_tps_button", "Debug TPs"};
  // This is declared after the page's controls, but pages are added to it only in the constructor
  // body, by which time every member exists.
  platform::TabControl tabControl9{reg, "tabControl9"};

  // ---- "XCorr" ----
  platform::TextBox xcorr_data_window_start_tb{reg, "xcorr_data_window_start_tb", "0"};
  platform::TextBox xcorr_data_window_stop_tb{reg, "xcorr_data_window_stop_tb", "0"};
  platform::Button xcorr_set_button{reg, "xcorr_set_button", "Set"};
  platform::Button xcorr_sweep_button{reg, "xcorr_sweep_button", "Sweep"};
  platform::CheckBox cyto_xcorr_breakout_cb{reg, "cyto_xcorr_breakout_cb", "Break out"};
  platform::TextBox xcorr_data_slide_window_size_tb{reg, "xcorr_data_slide_window_size_tb", "200"};
  platform::TextBox xcorr_data_slide_window_slide_by_tb{reg, "xcorr_data_slide_window_slide_by_tb", "1"};
  // This slider starts disabled and stays so until a sweep enables it.
  platform::TrackBar xcorr_slider{reg, "xcorr_slider", 0, 400, 0};
  platform::ComboBox xcorr_snippet_list_combo{reg, "xcorr_snippet_list_combo"};
  platform::ComboBox xcorr_snippet_list_channel{reg, "xcorr_snippet_list_channel"};
  platform::Button xcorr_delete_button{reg, "xcorr_delete_button", "Delete"};
  platform::Button cyto_export_lag_button{reg, "cyto_export_lag_button", "Export lag"};

  // ---- "Peak Det" ----
  platform::TextBox cyto_positive_negative_cell_search_start_tb{reg, "cyto_positive_negative_cell_search_start_tb",
                                                                "0"};
  platform::TextBox cyto_positive_negative_cell_search_stop_tb{reg, "cyto_positive_negative_cell_search_stop_tb", "0"};
  platform::Button cyto_set_limits_button{reg, "cyto_set_limits_button", "Set limits"};
  platform::Button cyto_scan_button{reg, "cyto_scan_button", "Scan"};
  platform::Button cyto_plot_width_peak_button{reg, "cyto_plot_width_peak_button", "Plot Width vs Peak"};
  platform::Button cyto_plot_width_area_button{reg, "cyto_plot_width_area_button", "Plot Width vs Area"};
  platform::Button cyto_export_info_button{reg, "cyto_export_info_button", "Export cyto info"};

  // ---- "Shape fitting" ----
  platform::Button cyto_load_models_button{reg, "cyto_load_models_button", "Load models"};
  platform::Button cyto_run_match_button{reg, "cyto_run_match_button", "Run a match"};
  platform::CheckBox cyto_models_set_max_triple_to_cb{reg, "cyto_models_set_max_triple_to_cb", "Set max triple to:"};
  platform::TextBox cyto_models_match_normalise_max_tb{reg, "cyto_models_match_normalise_max_tb", "16534"};
  platform::ComboBox cyto_models_cells_list_combo{reg, "cyto_models_cells_list_combo"};
  platform::CheckBox cyto_models_show_match_map_cb{reg, "cyto_models_show_match_map_cb", "Show match map"};
  platform::CheckBox cyto_match_normalise_single_dips_cb{reg, "cyto_match_normalise_single_dips_cb",
                                                         "(normalise single dips)"};
  // The grid grey level starts at 128, matching cyto_match_grid_slider_val.
  platform::TrackBar cyto_match_grid_slider{reg, "cyto_match_grid_slider", 0, 255, 128};
  platform::Button cyto_graph_button{reg, "cyto_graph_button", "Graph"};
  platform::TextBox cyto_laser_gap_tb{reg, "cyto_laser_gap_tb", "30"};
  platform::TextBox cyto_beam_width_tb{reg, "cyto_beam_width_tb", "10"};
  // Axis boxes, in the order of their columns: Time, Width, Velocity, Vertical, Horizontal.
  platform::CheckBox cyto_graph_x_time_cb{reg, "cyto_graph_x_time_cb", "Time", true};
  platform::CheckBox cyto_graph_x_width_cb{reg, "cyto_graph_x_width_cb", "Width"};
  platform::CheckBox cyto_graph_x_velocity_cb{reg, "cyto_graph_x_velocity_cb", "Velocity"};
  platform::CheckBox cyto_graph_x_vertical_cb{reg, "cyto_graph_x_vertical_cb", "Vertical"};
  platform::CheckBox cyto_graph_x_horizontal_cb{reg, "cyto_graph_x_horizontal_cb", "Horizontal"};
  platform::CheckBox cyto_graph_y_time_cb{reg, "cyto_graph_y_time_cb", "Time"};
  platform::CheckBox cyto_graph_y_width_cb{reg, "cyto_graph_y_width_cb", "Width", true};
  platform::CheckBox cyto_graph_y_velocity_cb{reg, "cyto_graph_y_velocity_cb", "Velocity"};
  platform::CheckBox cyto_graph_y_vertical_cb{reg, "cyto_graph_y_vertical_cb", "Vertical"};
  platform::CheckBox cyto_graph_y_horizontal_cb{reg, "cyto_graph_y_horizontal_cb", "Horizontal"};
  platform::CheckBox cyto_graph_triples_cb{reg, "cyto_graph_triples_cb", "dip-peak-dip's", true};
  platform::CheckBox cyto_graph_dips_cb{reg, "cyto_graph_dips_cb", "Dips", true};
  platform::CheckBox cyto_export_graph_data_cb{reg, "cyto_export_graph_data_cb", "Export graph data"};
  // The dot size is labelled in pixels and starts at 4.
  platform::TrackBar cyto_final_graph_dot_size_slider{reg, "cyto_final_graph_dot_size_slider", 1, 20, 4};

  // ---- the trace display: shown once a trace is loaded ----
  platform::GroupBox cyto_groupbox{reg, "cyto_groupbox", "Cytometry display"};
  platform::CheckBox disp_cyto{reg, "disp_cyto", "Cytometry channels in the values overlay"};
  // This starts false, matching disp_cyto, which is constructed unchecked.
  bool disp_cyto_val = false;
  int slider_scale_cyto_sep_val = 500, slider_scale_cyto_time_offset_val = 500;

  // ---- cached values ----
  std::int32_t cyto_ch0_offset_val = 0, cyto_ch1_offset_val = 0, cyto_ch2_offset_val = 0, cyto_ch3_offset_val = 0;
  bool cyto_models_show_match_map_cb_val = false;
  int cyto_match_grid_slider_val = 128;

  // ---- the cell table: row r of cell n at cell_marker[r x target_events + n] ----
  ZeroedArray<std::int32_t> cell_marker;
  std::int64_t cell_count_value = 0;

  // ---- models ----
  std::shared_ptr<const CytoModels> models;  // cyto_models_data and its derived values
  bool cyto_models_loaded = false;

  // ---- per-cell records and graphs ----
  std::vector<double> cyto_normalised_real_data;  // 235 values per record
  std::int64_t normalised_cell_count = 0;
  bool cyto_match_made = false;
  // Record k begins at index 7 x k, so record 3 starts at 21.
  std::vector<double> cyto_final_graphs_output;   // 7 values per record
  // The value -1 can match no record, because records are numbered from 0, so the first record
  // chosen is always treated as new.
  int match_map_record_shown = -1;                // the record whose range the console last showed

  // ---- the cross-correlation's outputs (none until one is specified) ----
  std::vector<std::pair<std::int64_t, std::int32_t>> xcorr_markers;  // threshold markers: event, value
  std::vector<double> xcorr_sliding_maxima;                          // one per window position
  // This vector and xcorr_snippet_channels are read at the same index, so entry i of each
  // describes the same snippet and they must grow and shrink together.
  std::vector<std::pair<std::int64_t, std::int64_t>> xcorr_snippet_pairs;  // start, stop of each snippet
  std::vector<int> xcorr_snippet_channels;                                 // its channel

  // This pointer does not own the windows. install_cytometry's declaration requires them to
  // outlive the application object's use of them.
  ImageWindows* windows = nullptr;  // the cytometry windows (set by install_cytometry)
  // This is set by install_cytometry, whose declaration describes plugging everything in once per
  // object.
  bool installed = false;
};

}  // namespace trevant
