/*
 * Builds the tag-file input state: the constructor registers every control with the registry under
 * its own name, with its starting caption or value, then hides the page masks, sets up the
 * command-string viewer, disables GPS export, stamps the session time and lays out the pages. Two
 * helpers hand out lists of pointers into this object: the 28 page-mask panels, and the eight type
 * buttons paired with their open-dialog filter numbers.
 */
#include "input/input_state.h"

#include "platform/console.h"

namespace trevant {

using namespace platform;


// Each control gets the registry, its own name and its first text. The events-per-split box starts
// at "1000000", which is also the value `events_per_split` falls back to for an empty or
// non-positive box. `velm` and `sas` register their own controls through the same registry.
InputState::InputState(ControlRegistry& r)
    : select_file_to_convert_button(r, "select_file_to_convert_button", "Select data file"),
      select_file_by_type_button_txt(r, "select_file_by_type_button_txt", "TXT"),
      select_file_by_type_button_raw(r, "select_file_by_type_button_raw", "Raw"),
      select_file_by_type_button_col(r, "select_file_by_type_button_col", "Col"),
      select_file_by_type_button_cap(r, "select_file_by_type_button_cap", "CAP"),
      select_file_by_type_button_cat(r, "select_file_by_type_button_cat", "CAT"),
      select_file_by_type_button_sas(r, "select_file_by_type_button_sas", "SAS"),
      select_file_by_type_button_velm(r, "select_file_by_type_button_velm", "VELM"),
      select_file_by_type_button_brs(r, "select_file_by_type_button_brs", "BRS"),
      set_working_directory_button(r, "set_working_directory_button", "Set working directory"),
      convertnow(r, "convertnow", "Load data"),
      textBox2(r, "textBox2", "Filename"),
      textBox3(r, "textBox3", "Directory"),
      textBox4(r, "textBox4", "0"),
      eventsperfile(r, "eventsperfile", "1000000"),
      xfiles(r, "xfiles", "0"),
      recalculate(r, "recalculate", "Adjust"),
      hours_est(r, "hours_est", "0"),
      finger_set_frequency_groupbox(r, "finger_set_frequency_groupbox", "Sampling frequency"),
      freq_det_val(r, "freq_det_val", "800"),
      scale_column_acc_tb(r, "scale_column_acc_tb", "1"),
      label393(r, "label393", "Divide acc column data by this value:"),
      start_d(r, "start_d", "0"), start_h(r, "start_h", "0"), start_m(r, "start_m", "0"), start_s(r, "start_s", "0"),
      stop_d(r, "stop_d", "0"), stop_h(r, "stop_h", "0"), stop_m(r, "stop_m", "0"), stop_s(r, "stop_s", "0"),
      view_command_string_button(r, "view_command_string_button", "View logging parameters"),
      view_command_string_tb(r, "view_command_string_tb"),
      prev_split_button(r, "prev_split_button", "Previous"),
      split_set_button(r, "split_set_button", "Go!"),
      split_loaded_tb(r, "split_loaded_tb", "0"),
      rect_nw(r, "rect_nw"), rect_xcorr(r, "rect_xcorr"), rect_pd(r, "rect_pd"), rect_sf(r, "rect_sf"),
      rect_lm(r, "rect_lm"), rect_slide(r, "rect_slide"), rect_cm(r, "rect_cm"), rect_simfft(r, "rect_simfft"),
      rect_fftrc(r, "rect_fftrc"), rect_agd(r, "rect_agd"), rect_mo(r, "rect_mo"), rect_do(r, "rect_do"),
      rect_fao(r, "rect_fao"), rect_ms(r, "rect_ms"), rect_gps(r, "rect_gps"), rect_gpsl(r, "rect_gpsl"),
      rect_el(r, "rect_el"), rect_en(r, "rect_en"), rect_cl(r, "rect_cl"), rect_sl(r, "rect_sl"),
      rect_scr(r, "rect_scr"), rect_sd(r, "rect_sd"), rect_gpstort(r, "rect_gpstort"), rect_vv(r, "rect_vv"),
      rect_ffts(r, "rect_ffts"), rect_fw(r, "rect_fw"), rect_cyto(r, "rect_cyto"), rect_imasen(r, "rect_imasen"),
      year_offset(r, "year_offset", "2016"),
      month_offset(r, "month_offset", "1"),
      day_offset(r, "day_offset", "1"),
      dates_in_force_label(r, "dates_in_force_label", "No recording's times loaded"),
      export_GPS(r, "export_GPS", "Save GPS"),
      GPS_yes_no(r, "GPS_yes_no", "No"),
      number_GPS(r, "number_GPS", "0"),
      GPS_left(r, "GPS_left", 0, 0, 0),
      GPS_right(r, "GPS_right", 0, 0, 0),
      GPS_slide(r, "GPS_slide", 0, 0, 0),
      load_gps_raw_file(r, "load_gps_raw_file", "Preload GPS data file"),
      load_gps_multi_raw_file(r, "load_gps_multi_raw_file", "Preload multi-GPS"),
      preload_imasen_file_button(r, "preload_imasen_file_button", "Preload Imasen file"),
      load_dr_gps_raw_file(r, "load_dr_gps_raw_file", "Preload DR data file"),
      preload_elevation_data(r, "preload_elevation_data", "Preload elevation data"),
      primary_panel_working_dir_tb(r, "primary_panel_working_dir_tb"),
      save_file_name_tb(r, "save_file_name_tb"),
      orv_filename_tb(r, "orv_filename_tb"),
      orv_filename_tb2(r, "orv_filename_tb2"),
      output_progress_groupbox(r, "output_progress_groupbox"),
      next_portion(r, "next_portion"),
      save_data_button(r, "save_data_button"),
      light_level_cb(r, "light_level_cb"),
      disp_light(r, "disp_light"),
      light_offset_slider(r, "light_offset_slider", 0, 100, 0),
      skip_gps_sync(r, "skip_gps_sync", "Skip GPS marking of the events"),
      velm(r),
      sas(r) {
  // The masks start hidden, so every page is usable until an input type shows them over pages that
  // need more than acceleration.
  for (Panel* p : page_masks()) p->set_visible(false);
  // The command-string viewer stays hidden until its button shows it. It is multiline because the
  // string spans several lines, and read-only because it is only displayed.
  view_command_string_tb.set_visible(false);
  view_command_string_tb.set_multiline(true);
  view_command_string_tb.set_read_only(true);
  // Export stays off until something enables it once there are GPS fixes to save.
  export_GPS.set_enabled(false);
  skip_gps_sync.set_tool_tip("skip_gps_sync");
  // Taken once at construction, so it holds the session's start time rather than the time of any
  // later load.
  date_time_string = console_timestamp();
  // Runs last so that every control above already exists when its caption is filled in and its row
  // is placed.
  place_controls();
}

// Built anew on each call. The pointers refer to this object's members and stay valid only while
// the object lives.
std::vector<Panel*> InputState::page_masks() {
  return {&rect_nw,  &rect_xcorr, &rect_pd,  &rect_sf,      &rect_lm, &rect_slide, &rect_cm,
          &rect_simfft, &rect_fftrc, &rect_agd, &rect_mo,   &rect_do, &rect_fao,   &rect_ms,
          &rect_gps, &rect_gpsl,  &rect_el,  &rect_en,      &rect_cl, &rect_sl,    &rect_scr,
          &rect_sd,  &rect_gpstort, &rect_vv, &rect_ffts,   &rect_fw, &rect_cyto,  &rect_imasen};
}

// The numbers are positions in `data_file_filters`, counted from 1 as `select_data_file_selection`
// is. The default selection of 2 is the TXT button's filter. Filters 1, 4–6 and 8–10 have no
// button and can only be reached through the open dialog itself.
std::vector<InputState::TypeButton> InputState::type_buttons() {
  return {{&select_file_by_type_button_txt, 2},  {&select_file_by_type_button_raw, 3},
          {&select_file_by_type_button_col, 7},  {&select_file_by_type_button_cap, 11},
          {&select_file_by_type_button_cat, 12}, {&select_file_by_type_button_sas, 13},
          {&select_file_by_type_button_velm, 14}, {&select_file_by_type_button_brs, 15}};
}

}  // namespace trevant
