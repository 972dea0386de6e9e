// The text export of the save writer: one title line and one tab-separated row per written
// event, the columns chosen by the save options in their fixed order, every channel value
// divided by its scale (physical units) and written in the C locale. Every written event gets
// `CH_SAVE_MARKER` = 255; no other event is touched.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/range_stats.h"
#include "app/data_store.h"
#include "input/output_file.h"
#include "export/raw_writer.h"
#include "platform/control.h"

namespace trevant {

// The `save_*_val` flags: what the text export writes. sync_save_params copies the save page's
// check boxes into them.
struct SaveOptions {
  bool save_counter_val = false;
  bool save_total_event_number_val = false;
  bool save_local_event_number_val = false;
  bool save_file_name_val = false;
  bool save_accel_x_val = true;
  bool save_mag_x_val = true;
  bool save_temperature_val = true;
  bool save_pressure_val = true;
  bool save_gyro_val = false;
  bool save_euler_val = false;
  bool save_date_time_val = false;
  bool save_date_val = true;
  bool save_day_month_year_val = false;
  bool save_time_val = true;
  bool save_time_ms_val = false;
  bool save_total_secs_val = false;
  bool save_decimal_secs_val = false;
  bool save_hours_minutes_seconds_val = false;
  bool save_analogue_val = false;
  bool save_light_val = false;
  bool save_battery_val = false;
  bool save_accel_x_smooth_val = false;
  bool save_acc_vec_sum_val = false;
  bool save_acc_sm_vec_sum_val = false;
  bool save_angular_velocity_val = false;
  bool save_vedba_val = false;
  bool save_velms_val = false;
  bool save_vesba_val = false;
  bool save_anim_g_val = false;
  bool save_odba_val = false;
  bool save_dynamic_accel_x_val = false;
  bool save_smoothed_pressure_val = false;
  bool save_altitude_smoothed_val = false;
  bool save_pressure_change_val = false;
  bool save_altitude_change_val = false;
  bool save_median_pressure_val = false;
  bool save_median_mag_x_val = false;
  bool save_submean_val = false;
  bool save_gps_long_lat_alt_val = false;
  bool save_norm_mag_val = false;
  bool save_fly_wire_val = false;
  bool save_mag_smoothed_val = false;
  bool save_AAV_val = false;
  bool save_smooth_vedba_val = false;
  bool save_PAM_val = false;
  bool save_mag_spd_val = false;
  bool save_mag_spd_vecsum_val = false;
  bool save_spd_mag_vecsum_smooth_val = false;
  bool save_mag_heading_val = false;
  bool save_mag_vec_sum_val = false;
  bool save_mag_vec_sum_smooth_val = false;
  bool save_pitch_val = false;
  bool save_analogue_sm_val = false;
  bool save_activity_val = false;
  bool save_marked_events_val = false;
  bool save_cumulative_heading_val = false;
  bool save_cyto_val = false;  // the four cytometry channels
  bool save_dr_data_val = false;  // the dead-reckoned longitude, latitude and altitude
  bool save_fft_cleaned_val = false;
  bool save_fft_sweep_val = false;
  bool save_fft_zero_crossings_val = false;
  bool save_fft_zero_crossings_manual_val = false;
  bool save_bitwise_val = false;  // "Bitwise 1" ... "Bitwise 16": the bit layers of each event
  // The differential rows' statistics in the multi-session header file.
  bool save_differentials_val = true;

  bool wildboar_format = false;  // the compact column set
};

// What the export reads besides the channels.
struct TextExportContext {
  std::string file_name;                      // "Filename" column
  std::string pressure_string = "Pressure hbar";
  bool keller = false;                        // a depth sensor: no pressure column; "Smth Pressure bar"
  // Why the altitude columns hold no altitude ("" while they do): their titles say it.
  std::string altitude_none_reason;
  std::int64_t split_first_event = 0;         // whole-file event of split event 0
  std::span<const std::int32_t> raw_ident;    // "Raw file ident" (own raw types 5, 6), per file event
  bool raw_ident_column = false;
  std::int64_t first_counter = 1;             // the "Counter" column's first value
  // The dead-reckoning export array: longitude, latitude, altitude and a present flag per split
  // event; events it does not reach read as no position (999, 999, 0).
  std::span<const double> dr_export;
  // The texts of the bit layers' label boxes, "Bitwise k" followed by text k - 1.
  std::array<std::string, 16> bitwise_labels;
};

// The texts of the label boxes `combined_analogue_label1_tb` ... `combined_analogue_label16_tb`
// (empty where a box is missing).
std::array<std::string, 16> bitwise_labels(const platform::ControlRegistry& controls);

enum class ColumnKind : std::uint8_t {
  Channel,         // channel / scale with fixed decimals
  Counter,         // 1, 2, 3, ... over the written rows
  TotalEvent,      // whole-file event number
  LocalEvent,      // split event number
  FileName,
  RawIdent,
  DateTime,        // dd/mm/yyyy hh:mm:ss.ddd
  Date,            // dd/mm/yyyy
  Time,            // hh:mm:ss
  TimeMs,          // hh:mm:ss.ddd
  DecimalSecs,     // second + millisecond / 1000
  DeadReckoned,    // value `channel` (0 longitude, 1 latitude, 2 altitude) of the export array, 12 digits
  Bit,             // bit `bit` of channel `channel`: 0 or 1
};

struct TextColumn {
  std::string title;
  ColumnKind kind = ColumnKind::Channel;
  int channel = 0;
  std::int64_t scale = 1;  // the stored value is the physical value times this
  int decimals = 0;
  int bit = 0;  // for ColumnKind::Bit
};

// The columns of the options, in their fixed order.
std::vector<TextColumn> text_columns(const SaveOptions& o, const TextExportContext& ctx);
std::string text_title_line(const std::vector<TextColumn>& columns);

// Writes channel value v / scale with `decimals` decimals (C locale, rounded half away from 0)
// into out; returns the end. out needs 32 chars.
char* format_scaled(std::int32_t v, std::int64_t scale, int decimals, char* out);

// Writes value k (0 longitude, 1 latitude, 2 altitude) of event i of the dead-reckoning export
// array with 12 significant digits into out; returns the end. out needs 32 chars.
char* format_dead_reckoned(std::span<const double> dr_export, std::int64_t i, int k, char* out);

// Writes the title line and the rows of the range; with `skip` (one flag per split event, the
// bookmarked-data flags) the events whose flag is set are left out. Marks every written event
// with CH_SAVE_MARKER = 255. Returns the rows written.
std::int64_t write_text_export(OutputFile& out, DataStore& st, const std::vector<TextColumn>& columns,
                               const TextExportContext& ctx, EventRange range,
                               std::span<const std::uint8_t> skip = {});

// Writes the statistics of a range (calculate_vedba_sum's fields) after the rows, one "# name<TAB>
// value" line each under a line that names the range, so that readers which skip lines starting
// with '#' still read the rows as one table. Nothing for an empty range.
void write_range_statistics(OutputFile& out, const RangeStats& r);

}  // namespace trevant
