// The tables of the Input/Output page (`tab_file_select`) and of the controls of other pages that
// the file choice writes (time and date, GPS, light, the start-up page). The views lay each table out in titled
// group boxes; the computing code never reads the placements.
#include "input/input_state.h"

namespace trevant {

void InputState::place_controls() {
  using platform::PageRow;
  // Captions the designer left empty.
  next_portion.set_text("Next split");
  save_data_button.set_text("Save data");
  output_progress_groupbox.set_text("Split and save");
  light_level_cb.set_text("Light trace");
  disp_light.set_text("Display light");

  std::vector<PageRow> rows{
      {&select_file_to_convert_button, "", "Data file", 0},
  };
  for (const auto& tb : type_buttons()) rows.push_back({tb.button, "", "Data file", 0});
  rows.insert(rows.end(), {
      {&textBox2, "File:", "Data file", 1},
      // The chosen file's name and folder (the goose loader reads its companion files from this
      // folder). Outputs go to the output folder below, so these stay beside the file.
      {&orv_filename_tb, "Name:", "Data file", 1},
      {&orv_filename_tb2, "Folder:", "Data file", 1},
      {&set_working_directory_button, "", "Data file", 2},
      {&textBox3, "Output folder:", "Data file", 2},
      {&textBox4, "Events in file:", "Splits", 0},
      {&hours_est, "Hours:", "Splits", 0},
      {&eventsperfile, "Events per split:", "Splits", 1},
      {&xfiles, "Splits:", "Splits", 1},
      {&recalculate, "", "Splits", 1},
      {&convertnow, "", "Load and save", 0},  // the load's progress bar follows it
      {&output_progress_groupbox, "", "Load and save", 1},
      {&prev_split_button, "", "Load and save", 2},
      {&split_loaded_tb, "Split:", "Load and save", 2},
      {&split_set_button, "", "Load and save", 2},
      {&finger_set_frequency_groupbox, "", "Recording", 0},
      {&label393, "", "Recording", 1},
      {&scale_column_acc_tb, "", "Recording", 1},
      {&start_d, "Start (d h m s):", "Recording", 2},
      {&start_h, "", "Recording", 2},
      {&start_m, "", "Recording", 2},
      {&start_s, "", "Recording", 2},
      {&stop_d, "Stop (d h m s):", "Recording", 3},
      {&stop_h, "", "Recording", 3},
      {&stop_m, "", "Recording", 3},
      {&stop_s, "", "Recording", 3},
      {&view_command_string_button, "", "Logging parameters", 0},
      {&view_command_string_tb, "Parameters:", "Logging parameters", 1},
  });
  platform::place_rows("tab_file_select", rows);
  // The rate in force, read everywhere; a file that carries none takes it from "Sampling frequency
  // (Hz)" below it, so it is shown here and not typed.
  freq_det_val.set_read_only(true);
  freq_det_val.set_tool_tip("The sampling rate in force; type a file's rate under \"Sampling frequency (Hz)\"");
  platform::place_rows("finger_set_frequency_groupbox", {{&freq_det_val, "Events per second:", "", 0}});
  platform::place_rows("output_progress_groupbox", {
      {&save_data_button, "", "", 0},
      {&next_portion, "", "", 0},
  });
  platform::place_rows("tab_time_date", {
      {&year_offset, "Year:", "Recording date", 0},
      {&month_offset, "Month:", "Recording date", 0},
      {&day_offset, "Day:", "Recording date", 0},
      {&dates_in_force_label, "Events dated from:", "Recording date", 2},
  });
  platform::place_rows("tab_gps", {
      {&GPS_yes_no, "GPS data:", "GPS fixes", 0},
      {&number_GPS, "Fixes:", "GPS fixes", 0},
      {&export_GPS, "", "GPS fixes", 0},
      {&GPS_left, "First fix:", "GPS fixes", 1},
      {&GPS_right, "Last fix:", "GPS fixes", 1},
      {&GPS_slide, "Fix shown:", "GPS fixes", 2},
      {&skip_gps_sync, "", "GPS fixes", 3},
      {&load_gps_raw_file, "", "GPS files", 0},
      {&load_gps_multi_raw_file, "", "GPS files", 0},
      {&load_dr_gps_raw_file, "", "GPS files", 1},
      {&preload_imasen_file_button, "", "GPS files", 1},
      {&preload_elevation_data, "", "GPS files", 1},
  });
  platform::place_rows("tab_startup_load_data", {
      {&primary_panel_working_dir_tb, "Working folder:", "Chosen file", 0},
      {&save_file_name_tb, "File:", "Chosen file", 1},
  });
  platform::place_rows("tab_traces", {
      {&light_level_cb, "", "Light", 0},
      {&disp_light, "", "Light", 0},
      {&light_offset_slider, "Light offset:", "Light", 1},
  });
}

}  // namespace trevant
