// State of the tag file input: the Input/Output page controls, the format flags and header
// values of the chosen file (CardFormat, a base so that `app.io.byte_length` reads as the
// field it is), the results of the card analysis, and the few controls of other pages that
// choosing and analysing a file writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/card_format.h"
#include "input/card_scan.h"
#include "input/raw_reader.h"
#include "input/sas_csv.h"
#include "input/velm_reader.h"
#include "input/whole_file_inputs.h"
#include "platform/control.h"

namespace trevant {

class App;

// Colours the file choice paints its buttons with.
inline constexpr platform::Colour kColourRed{255, 0, 0};
inline constexpr platform::Colour kColourLime{0, 255, 0};
inline constexpr platform::Colour kColourOrange{255, 165, 0};
inline constexpr platform::Colour kColourGrey{128, 128, 128};

// How an input branch ended.
enum class AnalysisOutcome {
  Analysed,     // the file is ready to load
  NoData,       // "That file appears to contain no ORV data"
  Failed,       // a message was shown; nothing changed
};

// Analysis branches of input types that other parts of the input subsystem read (cytometry,
// column text, goose CSV, Binatone, finger .dat, .cap/.cat, SAS CSV, .raw, VELM, .brs, .old,
// motion capture). An empty branch is reported as a file type that cannot be analysed.
struct InputBranches {
  using Branch = std::function<AnalysisOutcome(App&)>;
  Branch cyto_header, column_text, goose_csv, binatone_count;
  Branch finger, cap_cat, sas_csv, raw, rawpartial, velm, brs, old_file;
  Branch vicon;                 // the motion-capture analysis; sets `vics`
  Branch set_working_directory; // set_working_directory_actual
  // Builds the GPS fix table (app.gps) from the fix records a GPS tag appended after its data,
  // as the GPS loader does for a .raw file's records.
  std::function<void(App&, std::vector<GpsFix>)> build_gps_fix_table;
  // Lets pending window events run during long scans (the Qt shell sets it).
  std::function<void()> process_events;
};

struct InputState : CardFormat {
  explicit InputState(platform::ControlRegistry& r);

  // Input/Output page.
  platform::Button select_file_to_convert_button;
  platform::Button select_file_by_type_button_txt;
  platform::Button select_file_by_type_button_raw;
  platform::Button select_file_by_type_button_col;
  platform::Button select_file_by_type_button_cap;
  platform::Button select_file_by_type_button_cat;
  platform::Button select_file_by_type_button_sas;
  platform::Button select_file_by_type_button_velm;
  platform::Button select_file_by_type_button_brs;
  platform::Button set_working_directory_button;
  platform::Button convertnow;
  platform::TextBox textBox2;       // file name with folder
  platform::TextBox textBox3;       // working folder
  platform::TextBox textBox4;       // events in the file
  platform::TextBox eventsperfile;  // events per split
  platform::TextBox xfiles;         // number of splits
  platform::Button recalculate;
  platform::TextBox hours_est;
  platform::GroupBox finger_set_frequency_groupbox;
  platform::TextBox freq_det_val;   // sampling frequency, events per second
  platform::TextBox scale_column_acc_tb;
  platform::Label label393;
  platform::TextBox start_d, start_h, start_m, start_s;
  platform::TextBox stop_d, stop_h, stop_m, stop_s;
  platform::Button view_command_string_button;
  platform::TextBox view_command_string_tb;
  platform::Button prev_split_button;
  platform::Button split_set_button;
  platform::TextBox split_loaded_tb;

  // The page masks shown over the pages that need more than acceleration (column text input).
  platform::Panel rect_nw, rect_xcorr, rect_pd, rect_sf, rect_lm, rect_slide, rect_cm, rect_simfft, rect_fftrc,
      rect_agd, rect_mo, rect_do, rect_fao, rect_ms, rect_gps, rect_gpsl, rect_el, rect_en, rect_cl, rect_sl,
      rect_scr, rect_sd, rect_gpstort, rect_vv, rect_ffts, rect_fw, rect_cyto, rect_imasen;
  std::vector<platform::Panel*> page_masks();

  // Time and date page: the recording date.
  platform::TextBox year_offset;
  platform::TextBox month_offset;
  platform::TextBox day_offset;
  // The date the loaded recording's first event carries now (the boxes above hold the date to set,
  // which a card header may give without it being in force).
  platform::Label dates_in_force_label;

  // GPS page.
  platform::Button export_GPS;
  platform::TextBox GPS_yes_no;
  platform::TextBox number_GPS;
  platform::TrackBar GPS_left;
  platform::TrackBar GPS_right;
  platform::TrackBar GPS_slide;
  platform::Button load_gps_raw_file;
  platform::Button load_gps_multi_raw_file;
  platform::Button preload_imasen_file_button;
  platform::Button load_dr_gps_raw_file;
  platform::Button preload_elevation_data;

  // Start-up page, save page and 3-D view controls that the file choice writes.
  platform::TextBox primary_panel_working_dir_tb;
  platform::TextBox save_file_name_tb;
  platform::TextBox orv_filename_tb;
  platform::TextBox orv_filename_tb2;
  platform::GroupBox output_progress_groupbox;
  platform::Button next_portion;
  platform::Button save_data_button;

  // Light traces, switched on for the SWD layout.
  platform::CheckBox light_level_cb;
  platform::CheckBox disp_light;
  platform::TrackBar light_offset_slider;
  // GPS page: switches off the marking of a generic card's events with the fixes of the fix
  // table (a load with a long fix table goes faster); read when a load starts.
  platform::CheckBox skip_gps_sync;
  bool skip_gps_sync_val = false;
  bool light_level_cb_val = false;
  bool disp_light_val = false;
  int light_offset_slider_val = 0;
  int light_slider_val = 0;

  // The main window's title.
  std::string window_title;
  std::string date_time_string;

  // File choice.
  int select_data_file_selection = 2;  // preselected filter, counted from 1
  bool vic_this_time = false;
  std::int64_t vics = 0;               // motion-capture lines counted
  bool rugby_gps = false;
  int rugby_time_start = 0;
  int rugby_time_stop = 0;
  bool realtime_wireless = false;
  bool view_command_string_bool = false;
  int previous_split_trigger = 0;
  int set_split_enabled = 0;
  int keller_sensor_range = 30;

  // SD-card recovery (set by the recovery tool).
  bool orvalo_recovery_file = false;
  std::vector<std::int64_t> file_recovery_pair;  // 5 entries per pair; entry 4 skips sectors
  int frp_counter = 0;

  // Results of the card analysis.
  std::int64_t ctr = 0;
  std::int64_t freq_ctr = 0;
  TimeOfDay start_val{}, stop_val{};
  int undersample_load_ratio = 1;
  std::uint64_t data_end_offset = 0;  // where the data of the card image ended

  // Split transfer (by-day export mode and the global arrays that other parts fill).
  std::int64_t load_and_split_by_day_max_events = 0;
  std::vector<std::int64_t> load_and_split_by_day_max_events_array;
  std::vector<std::int64_t> load_and_split_by_day_length_array;
  std::int64_t how_many_splits = 0;
  std::vector<std::int32_t> behavioural_cascade_array;  // one per event of the file, when built
  std::int64_t selecting_data_split_value = 1;
  // Run after the transfer: the global rotations and the scene strip's marked-events band.
  std::function<void(App&)> after_split_transfer;

  RawFileState raw_files;  // what the last .raw load left (raw_reader.h)
  std::uint64_t card_unread_tail_bytes = 0;  // an incomplete last sector of the analysed card
  VelmState velm;          // the analysed VELM file (velm_reader.h)
  SasState sas;            // the SAS-style dated CSV stores (sas_csv.h)
  WholeFileInputState whole_files;  // column store, finger records, cytometry start (whole_file_inputs.h)
  InputBranches branches;

  // The type buttons with their filter numbers, for the handlers and the views.
  struct TypeButton {
    platform::Button* button;
    int filter;
  };
  std::vector<TypeButton> type_buttons();

 private:
  void place_controls();
};

}  // namespace trevant
