// State of the specialised sources and experiments on the application object: the motion-capture
// recording and its "vicon" window, the Binatone, rugby, Imasen and goose inputs, the random
// network of the network page, and the file tools of the start-up pages (the .raw merge, the
// Binatone file choice).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/control.h"
#include "special/brain.h"
#include "special/experiment_inputs.h"
#include "special/vicon.h"

namespace trevant {

class ImageWindows;

// A code the "vicon" window stored for the next pass, with the pointer's position.
struct ViconMouse {
  int code = 0;
  int x = 0, y = 0;
};

struct SpecialState {
  explicit SpecialState(platform::ControlRegistry& r);
  SpecialState(const SpecialState&) = delete;
  SpecialState& operator=(const SpecialState&) = delete;

  platform::ControlRegistry& reg;

  // ---- motion capture ("Motion capture" page) ----
  platform::TextBox vic_filename_tb{reg, "vic_filename_tb"};
  platform::Button vicon_trace{reg, "vicon_trace", "Trace"};
  platform::TrackBar vicon_point_loop{reg, "vicon_point_loop", 1, kViconMarkers, 1};
  platform::TextBox vicon_point_index_tb{reg, "vicon_point_index_tb", "LFHD"};
  platform::CheckBox vicon_trace_x{reg, "vicon_trace_x", "X", true};
  platform::CheckBox vicon_trace_y{reg, "vicon_trace_y", "Y", true};
  platform::CheckBox vicon_trace_z{reg, "vicon_trace_z", "Z", true};
  platform::TrackBar vicon_trace_scale{reg, "vicon_trace_scale", 0, 100, 0};
  platform::TrackBar vicon_window{reg, "vicon_window", 0, 0, 0};
  platform::TextBox vicon_window_tb{reg, "vicon_window_tb", "0"};
  platform::TrackBar vicon_window_start{reg, "vicon_window_start", 0, 0, 0};
  platform::TextBox vicon_window_start_tb{reg, "vicon_window_start_tb", "0"};
  platform::TrackBar vicon_frame{reg, "vicon_frame", 0, 0, 0};
  platform::TextBox vicon_frame_tb{reg, "vicon_frame_tb", "0"};
  platform::CheckBox vicon_loop_window{reg, "vicon_loop_window", "Loop"};
  platform::CheckBox vicon_grid{reg, "vicon_grid", "Grid"};
  platform::CheckBox vicon_fpc_com{reg, "vicon_fpc_com", "C.O.M.s"};
  platform::CheckBox vic_enable{reg, "vic_enable", "Show Vicon data"};
  platform::CheckBox vicon_join_the_dots{reg, "vicon_join_the_dots", "Join the dots"};
  platform::CheckBox vicon_orv_vicon_link_cb{reg, "vicon_orv_vicon_link_cb", "Link datasets"};
  platform::CheckBox vicon_orv_trace_x_cb{reg, "vicon_orv_trace_x_cb", "Tag X"};
  platform::CheckBox vicon_orv_trace_y_cb{reg, "vicon_orv_trace_y_cb", "Tag Y"};
  platform::CheckBox vicon_orv_trace_z_cb{reg, "vicon_orv_trace_z_cb", "Tag Z"};
  platform::CheckBox vicon_orv_colour_red_cb{reg, "vicon_orv_colour_red_cb", "Red"};
  platform::CheckBox vicon_orv_colour_green_cb{reg, "vicon_orv_colour_green_cb", "Green"};
  platform::CheckBox vicon_orv_colour_blue_cb{reg, "vicon_orv_colour_blue_cb", "Blue"};
  platform::CheckBox vicon_orv_vicon_live_set_cb{reg, "vicon_orv_vicon_live_set_cb", "Live set"};
  platform::TextBox vicon_orv_start_tb{reg, "vicon_orv_start_tb", "1"};
  platform::Button vicon_orv_start_set{reg, "vicon_orv_start_set", "Set"};
  platform::TextBox vicon_orv_stop_tb{reg, "vicon_orv_stop_tb", "1"};
  platform::Button vicon_orv_stop_set{reg, "vicon_orv_stop_set", "Set"};
  platform::TextBox vicon_orv_event_diff_tb{reg, "vicon_orv_event_diff_tb", "1"};
  platform::TextBox vicon_vicon_event_start_tb{reg, "vicon_vicon_event_start_tb", "1"};
  platform::Button vicon_vicon_start_set{reg, "vicon_vicon_start_set", "Set"};
  platform::TextBox vicon_vicon_event_stop_tb{reg, "vicon_vicon_event_stop_tb", "1"};
  platform::Button vicon_vicon_stop_set{reg, "vicon_vicon_stop_set", "Set"};
  platform::TextBox vicon_vicon_event_diff_tb{reg, "vicon_vicon_event_diff_tb", "1"};
  platform::TextBox vicon_orv_sync_ratio{reg, "vicon_orv_sync_ratio", "1"};

  // The table and the view.
  std::shared_ptr<ViconTable> vicon_data;  // made when the split is loaded
  ViconRanges vicon_ranges;
  std::int64_t vicon_left_extreme_val = 0, vicon_right_extreme_val = 0;
  int vicon_window_val = 0, vicon_window_start_val = 0, vicon_frame_val = 0;
  int vicon_whiteline_left = -1, vicon_whiteline_right = -1;
  int vicon_full_vertical_offset = 0, vicon_sub_vertical_offset = 0;
  std::int64_t vicon_values_slider_value = 0, vicon_values2_slider_value = 0;
  int vicon_image_width_tb_val = 500, vicon_image_height_tb_val = 400;
  int vicon_trace_scale_val = 0, vicon_point_loop_val = 1;
  bool vicon_trace_x_val = true, vicon_trace_y_val = true, vicon_trace_z_val = true;
  bool vicon_orv_vicon_link_cb_val = false;
  bool vicon_orv_trace_x_cb_val = false, vicon_orv_trace_y_cb_val = false, vicon_orv_trace_z_cb_val = false;
  bool vicon_orv_colour_red_cb_val = false, vicon_orv_colour_green_cb_val = false, vicon_orv_colour_blue_cb_val = false;
  bool vicon_loop_window_val = false, vicon_grid_val = false, vicon_fpc_com_val = false, vic_enable_val = false,
       vicon_join_the_dots_val = false;
  // The window and its codes: kept apart from the trace windows' codes, which the trace
  // dispatcher clears on every pass before this subsystem's checks run.
  ImageWindows* windows = nullptr;
  ViconMouse vicon_mouse;
  std::int64_t vicon_draws = 0;  // drawings made
  std::pair<std::int32_t, std::int32_t> vicon_live_lines{0, 0};  // white lines seen by "Live set"
  // The overview rectangle of the zoom: x, y, width, height in the page's pixels.
  std::array<int, 4> vicon_window_rect{70, 129, 145, 23};

  // ---- the typed sampling frequency (in the "Sampling frequency" box) ----
  platform::TextBox enter_frequency_tb{reg, "enter_frequency_tb", "40"};
  platform::Button accept_manual_frequency_button{reg, "accept_manual_frequency_button", "Ok"};
  // A split of the file is loaded: its times were made at the rate then in force, and the box is
  // locked from then on.
  bool manual_rate_fixed = false;

  // ---- Imasen tracks (GPS page) ----
  platform::TextBox imasen_events_tb{reg, "imasen_events_tb", "0"};
  platform::Button offset_set_imasen_button{reg, "offset_set_imasen_button", "Add this offset time to all IMASEN data"};
  platform::Button set_start_date_imasen_button{reg, "set_start_date_imasen_button", "Set start date on IMASEN data"};
  std::vector<std::array<double, kImasenValues>> imasen_coords_data;
  std::int64_t imasen_coords = 0;
  bool imasen_loaded = false;  // a track is held (never a GPS grid or fix table)

  // ---- goose recordings (Traces page) ----
  platform::CheckBox goose_ecg_18sec_highlight_cb{reg, "goose_ecg_18sec_highlight_cb", "Highlight 18 sec bands"};
  platform::TrackBar goose_ecg_18sec_highlight_trackbar{reg, "goose_ecg_18sec_highlight_trackbar", 0, 100, 30};
  platform::CheckBox goose_zero_vedba_at_18s_cb{reg, "goose_zero_vedba_at_18s_cb", "Zero geese VeDBA"};
  platform::TextBox goose_zero_vedba_at_18s_tb{reg, "goose_zero_vedba_at_18s_tb", "3"};
  platform::Button goose_zero_vedba_at_18s_set{reg, "goose_zero_vedba_at_18s_set", "Set"};
  bool goose_ecg_18sec_highlight_cb_val = false;
  int goose_ecg_18sec_highlight_trackbar_val = 30;
  bool goose_zero_vedba_at_18s_cb_val = false;
  int goose_zero_vedba_percent_val = 50;

  // ---- the network (Network in/out page) ----
  platform::CheckBox opengl_brain_cb{reg, "opengl_brain_cb", "NW"};
  platform::CheckBox enable_network_cb{reg, "enable_network_cb", "NW en?"};
  platform::CheckBox opengl_brain_links_cb{reg, "opengl_brain_links_cb", "Links"};
  platform::TrackBar opengl_brain_interdist{reg, "opengl_brain_interdist", 100, 500, 500};
  platform::TrackBar opengl_brain_links{reg, "opengl_brain_links", 2, kBrainMaxLinks, 33};
  platform::TrackBar opengl_brain_neurons{reg, "opengl_brain_neurons", 2, static_cast<int>(kBrainMaxNeurons), 1000};
  platform::TrackBar opengl_brain_min{reg, "opengl_brain_min", 0, 1000, 0};
  platform::TrackBar opengl_brain_max{reg, "opengl_brain_max", 0, 1000, 100};
  platform::TextBox opengl_brain_allowed_fails_tb{reg, "opengl_brain_allowed_fails_tb", "100"};
  platform::Button button19{reg, "button19", "Set"};
  platform::TextBox opengl_brain_percent_fail{reg, "opengl_brain_percent_fail"};
  platform::TextBox opengl_brain_links_tb{reg, "opengl_brain_links_tb"};
  platform::TextBox opengl_brain_min_tb{reg, "opengl_brain_min_tb", "0"};
  platform::TextBox opengl_brain_max_tb{reg, "opengl_brain_max_tb", "0.1"};
  platform::TextBox opengl_brain_neurons_tb{reg, "opengl_brain_neurons_tb"};
  platform::TextBox opengl_brain_interdist_tb{reg, "opengl_brain_interdist_tb"};
  platform::TextBox opengl_brain_create_cycles_tb{reg, "opengl_brain_create_cycles_tb"};
  platform::TextBox opengl_brain_create_timer_tb{reg, "opengl_brain_create_timer_tb"};
  int opengl_brain_interdist_val = 500, opengl_brain_links_val = 33, opengl_brain_neurons_val = 1000;
  int opengl_brain_min_val = 0, opengl_brain_max_val = 100;
  bool opengl_brain_cb_val = false;
  Brain network;
  bool brain = false;            // a network exists
  bool brain_arrays = false;     // the arrays are held (the box is ticked)
  std::unique_ptr<Random15> random = std::make_unique<SeededRandom15>(1);

  // ---- rugby ----
  int rugby_set_combo_val = 0;

  // ---- file tools (start-up pages) ----
  platform::Button binatone_file_button{reg, "binatone_file_button", "Load a Binatone VeDBA file"};
  platform::TextBox merge_file_set_working_directory_tb{reg, "merge_file_set_working_directory_tb"};
  platform::Button merge_file_a_button{reg, "merge_file_a_button", "Choose file A"};
  platform::TextBox merge_file_a_tb{reg, "merge_file_a_tb"};
  platform::TextBox file_a_events{reg, "file_a_events", "0"};
  platform::Button merge_file_b_button{reg, "merge_file_b_button", "Choose file B"};
  platform::TextBox merge_file_b_tb{reg, "merge_file_b_tb"};
  platform::TextBox file_b_events{reg, "file_b_events", "0"};
  platform::CheckBox merge_multi{reg, "merge_multi", "Merge every .raw file of the working folder"};
  platform::TextBox merge_output_tb{reg, "merge_output_tb", "merged.raw"};
  platform::Button merge_file_go{reg, "merge_file_go", "Merge"};

  bool installed = false;
};

// Places the controls on their pages.
void place_special_pages(SpecialState& s);

}  // namespace trevant
