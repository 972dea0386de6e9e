// State of saving and export: the controls of the save page (`tab_save` of tabControl2) that
// choose the range, the kind of output and the columns, and their cached values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/text_export.h"
#include "platform/control.h"

namespace trevant {

class App;

// One check box of "what is saved": its control name, caption and `save_*_val` flag.
struct SaveOptionBox {
  const char* name;
  const char* caption;
  bool SaveOptions::*flag;
};

inline const std::vector<SaveOptionBox>& save_option_boxes() {
  static const std::vector<SaveOptionBox> boxes{
      {"save_counter", "Counter", &SaveOptions::save_counter_val},
      {"save_total_event_number", "Total event no.", &SaveOptions::save_total_event_number_val},
      {"save_local_event_number", "Event no.", &SaveOptions::save_local_event_number_val},
      {"save_file_name", "Filename", &SaveOptions::save_file_name_val},
      {"save_accel_x", "Acc", &SaveOptions::save_accel_x_val},
      {"save_mag_x", "Mag", &SaveOptions::save_mag_x_val},
      {"save_temperature", "Temp", &SaveOptions::save_temperature_val},
      {"save_pressure", "Pressure", &SaveOptions::save_pressure_val},
      {"save_gyro", "Gyro", &SaveOptions::save_gyro_val},
      {"save_euler", "Euler", &SaveOptions::save_euler_val},
      {"save_date_time", "Date-Time", &SaveOptions::save_date_time_val},
      {"save_date", "Date", &SaveOptions::save_date_val},
      {"save_day_month_year", "DD MM YY", &SaveOptions::save_day_month_year_val},
      {"save_time", "Time", &SaveOptions::save_time_val},
      {"save_time_ms", "Time ms", &SaveOptions::save_time_ms_val},
      {"save_total_secs", "Total secs", &SaveOptions::save_total_secs_val},
      {"save_decimal_secs", "Decimal secs", &SaveOptions::save_decimal_secs_val},
      {"save_hours_minutes_seconds", "H M S", &SaveOptions::save_hours_minutes_seconds_val},
      {"save_analogue", "Anlg", &SaveOptions::save_analogue_val},
      {"save_light", "Light", &SaveOptions::save_light_val},
      {"save_battery", "Battery", &SaveOptions::save_battery_val},
      {"save_accel_x_smooth", "Acc sm", &SaveOptions::save_accel_x_smooth_val},
      {"save_acc_vec_sum", "Acc vec-sum", &SaveOptions::save_acc_vec_sum_val},
      {"save_acc_sm_vec_sum", "Acc sm vec-sum", &SaveOptions::save_acc_sm_vec_sum_val},
      {"save_angular_velocity", "Ang vel", &SaveOptions::save_angular_velocity_val},
      {"save_vedba", "VeDBA", &SaveOptions::save_vedba_val},
      {"save_velms", "Vel m/s", &SaveOptions::save_velms_val},
      {"save_fft_cleaned", "FFT cleaned", &SaveOptions::save_fft_cleaned_val},
      {"save_fft_sweep", "FFT sweep", &SaveOptions::save_fft_sweep_val},
      {"save_fft_zero_crossings", "FFT zero crossings", &SaveOptions::save_fft_zero_crossings_val},
      {"save_fft_zero_crossings_manual", "FFT zero crossings manual", &SaveOptions::save_fft_zero_crossings_manual_val},
      {"save_vesba", "VeSBA", &SaveOptions::save_vesba_val},
      {"save_anim_g", "VeSBA+", &SaveOptions::save_anim_g_val},
      {"save_odba", "ODBA", &SaveOptions::save_odba_val},
      {"save_dynamic_accel_x", "Dyn Acc", &SaveOptions::save_dynamic_accel_x_val},
      {"save_smoothed_pressure", "Smth Press", &SaveOptions::save_smoothed_pressure_val},
      {"save_altitude_smoothed", "Altitude smth", &SaveOptions::save_altitude_smoothed_val},
      {"save_pressure_change", "Pressure change", &SaveOptions::save_pressure_change_val},
      {"save_altitude_change", "Altitude change", &SaveOptions::save_altitude_change_val},
      {"save_median_pressure", "Median pressure", &SaveOptions::save_median_pressure_val},
      {"save_median_mag_x", "Median Mag", &SaveOptions::save_median_mag_x_val},
      {"save_submean", "Acc submean", &SaveOptions::save_submean_val},
      {"save_gps_long_lat_alt", "GPS", &SaveOptions::save_gps_long_lat_alt_val},
      {"save_norm_mag", "Norm Mag", &SaveOptions::save_norm_mag_val},
      {"save_fly_wire", "Fly wire", &SaveOptions::save_fly_wire_val},
      {"save_mag_smoothed", "Mag smoothed", &SaveOptions::save_mag_smoothed_val},
      {"save_AAV", "AAV", &SaveOptions::save_AAV_val},
      {"save_bitwise", "Bitwise 1-16", &SaveOptions::save_bitwise_val},
      {"save_smooth_vedba", "VeDBA smoothed", &SaveOptions::save_smooth_vedba_val},
      {"save_PAM", "PPAM", &SaveOptions::save_PAM_val},
      {"save_mag_spd", "Speed Mag", &SaveOptions::save_mag_spd_val},
      {"save_mag_spd_vecsum", "Speed Mag Vec_Sum", &SaveOptions::save_mag_spd_vecsum_val},
      {"save_spd_mag_vecsum_smooth", "Speed Mag Vec_Sum sm", &SaveOptions::save_spd_mag_vecsum_smooth_val},
      {"save_mag_heading", "Mag heading", &SaveOptions::save_mag_heading_val},
      {"save_mag_vec_sum", "Mag vec-sum", &SaveOptions::save_mag_vec_sum_val},
      {"save_mag_vec_sum_smooth", "Mag vec-sum smooth", &SaveOptions::save_mag_vec_sum_smooth_val},
      {"save_pitch", "Pitch/Roll", &SaveOptions::save_pitch_val},
      {"save_analogue_sm", "Analogue smoothed", &SaveOptions::save_analogue_sm_val},
      {"save_activity", "Activity", &SaveOptions::save_activity_val},
      {"save_marked_events", "Marked event", &SaveOptions::save_marked_events_val},
      {"save_cumulative_heading", "Cumulative heading", &SaveOptions::save_cumulative_heading_val},
      {"save_cyto", "Cyto", &SaveOptions::save_cyto_val},
      {"save_dr_data", "DR long/lat/alt", &SaveOptions::save_dr_data_val},
      {"save_differentials", "Differential stats (multi-session)", &SaveOptions::save_differentials_val},
  };
  return boxes;
}

struct ExportState {
  explicit ExportState(platform::ControlRegistry& r)
      : save_split_cb(r, "save_split_cb", "Save split"),
        save_between_white_lines_cb(r, "save_between_white_lines_cb", "Save between white lines", true),
        extremes_cb(r, "extremes_cb", "Save view"),
        save_undersample_cb(r, "save_undersample_cb", "Undersample (whole seconds)"),
        stepping_tb(r, "stepping_tb", "1"),
        output_raw_cb(r, "output_raw_cb", "Output .raw"),
        wildboar_format_cb(r, "wildboar_format_cb", "Compact columns"),
        textBox15(r, "textBox15", "_data_"),
        save_all_data(r, "save_all_data", "Save all splits"),
        save_config_button(r, "save_config_button", "Save configuration"),
        load_config_button(r, "load_config_button", "Load configuration") {
    const SaveOptions defaults;
    for (const SaveOptionBox& b : save_option_boxes())
      option_boxes.push_back(std::make_unique<platform::CheckBox>(r, b.name, b.caption, defaults.*b.flag));
    place_controls();
  }
  ExportState(const ExportState&) = delete;
  ExportState& operator=(const ExportState&) = delete;

  // What range and kind of output.
  platform::CheckBox save_split_cb;
  platform::CheckBox save_between_white_lines_cb;
  platform::CheckBox extremes_cb;
  platform::CheckBox save_undersample_cb;
  platform::TextBox stepping_tb;  // every n-th whole second of the undersampled output
  platform::CheckBox output_raw_cb;
  platform::CheckBox wildboar_format_cb;
  platform::TextBox textBox15;    // the tag of the output file name
  platform::Button save_all_data;
  platform::Button save_config_button;
  platform::Button load_config_button;
  // What is saved, in the order of save_option_boxes().
  std::vector<std::unique_ptr<platform::CheckBox>> option_boxes;

  bool save_split_cb_val = false;
  bool save_between_white_lines_cb_val = true;
  bool extremes_cb_value = false;
  bool save_undersample_cb_val = false;
  bool output_raw_cb_val = false;
  std::int64_t stepping_value = 1;
  SaveOptions options;

  // Export only the events whose bookmarked-data flag is 0 (one flag per split event).
  bool export_non_bm_data = false;
  std::vector<std::uint8_t> bookmark_mark_bookmarked_data;
  bool bookmark_export_in_range_and_category = false;
  // "Export in range + category" on a file of several splits: the export loop loads each home split
  // of the range's bookmarks in turn; what it wrote, for the closing summary.
  bool category_export_running = false;
  std::int64_t category_export_written = 0, category_export_splits = 0, category_export_cut = 0;
  std::int64_t category_export_from = 0, category_export_to = 0;  // the range's positions, 0-based, `to` past the last
  int category_export_category = 0;
  bool export_all_data_running = false;  // "Save all splits" is going through the file
  // Moves what each split of a batch export saves along (the continuous dead-reckoning export plugs
  // it in): runs before the split's save; false makes that split the batch's last. Cleared, with
  // the end hook, when the batch ends.
  std::function<bool(App&)> batch_before_save;
  std::function<void(App&)> batch_ended;
  // The multi-session save over every split (the bookmark files plug it in): run for each split
  // of the export loop; false when no such save is going.
  std::function<bool(App&)> multisession_split_step;
  // What the running batch did, for its closing summary: the files written, the splits not saved.
  std::vector<std::string> batch_written;
  std::vector<std::int64_t> batch_not_saved;
  bool handlers_connected = false;       // connect_export_handlers ran

  // The save page's table: the range and kind of output, the output file's tag, the actions,
  // and the columns to save.
  void place_controls() {
    std::vector<platform::PageRow> rows{
        {&save_split_cb, "", "What range", 0},
        {&save_between_white_lines_cb, "", "What range", 1},
        {&extremes_cb, "", "What range", 2},
        {&save_undersample_cb, "", "Output", 0},
        {&stepping_tb, "Every n-th second:", "Output", 0},
        {&output_raw_cb, "", "Output", 1},
        {&wildboar_format_cb, "", "Output", 1},
        {&textBox15, "File name tag:", "Output", 2},
        {&save_all_data, "", "Save", 0},
        {&save_config_button, "", "Configuration", 0},
        {&load_config_button, "", "Configuration", 0},
    };
    // The columns: six to a row.
    for (std::size_t i = 0; i < option_boxes.size(); ++i)
      rows.push_back({option_boxes[i].get(), "", "Columns to save", static_cast<int>(i / 6)});
    platform::place_rows("tab_save", rows);
  }
};

}  // namespace trevant
