/*
 * Fills the values overlay from the data at the two white lines, the events at Left_extreme_value
 * plus each values slider. The update writes readings, pressures, dead-reckoned positions,
 * min/max/mean between the lines, positions, differential rows, range statistics and times into
 * the state's field map and the overlay state. It then gathers the 3-D scene's table from that map
 * by name. install_value_boxes makes one state per App, creates its check boxes and binds their
 * cached values, and plugs the update and a calculate_vedba_sum step into the main loop. Long
 * ranges are summed from per-block totals (the channel range sums and DifferentialBlocks) when
 * these still match the data.
 */
#include "traces/display/value_boxes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/heading_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"

namespace trevant {
namespace {

// The static window in force (the analysis page's slider, 2 to 200): the range statistics skip
// the split's events before it.
std::int64_t static_window(const App& app) { return std::clamp(app.analysis.vedba_slider_val, 2, 200); }

// True only when the store holds every channel's full length, for example not while target_events
// is 0. Each caller returns early when it is false, before any event is read.
bool split_in_store(const App& app) {
  const DataStore& st = app.store;
  return st.target_events > 0 &&
         st.graph_data.size() >= static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(st.target_events);
}

// Zero-pads 0..9 to two digits; 10 and above, and negatives, come out unchanged. For example, 7
// gives "07" and -3 gives "-3".
std::string two(int v) { return (v < 10 && v >= 0 ? "0" : "") + std::to_string(v); }

// Seconds with their milliseconds always to three digits ("05.650", "27.525", "09.000"), so the
// times and spans beside one another read in one format.
std::string seconds_text(std::int64_t whole, double fraction) {
  // The clamp keeps three digits: a fraction of 0.9996 rounds to 1000 and shows as 999, with no
  // carry into the whole seconds.
  const std::int64_t ms = std::clamp<std::int64_t>(std::llround(fraction * 1000.0), 0, 999);
  std::string three = std::to_string(ms);
  // Left-pads to three digits, so 5 ms becomes "005".
  three.insert(0, 3 - three.size(), '0');
  return (whole < 10 ? "0" : "") + std::to_string(whole) + "." + three;
}

// Seconds since 1 January 1970 of a full date and time (proleptic Gregorian calendar).
std::int64_t whole_seconds(const EventTime& t) {
  using namespace std::chrono;
  // The month and day are clamped to 1..12 and 1..31 so that a reading of 0 still forms a date;
  // the year is used as read.
  const year_month_day ymd{year{t.year}, month{static_cast<unsigned>(std::clamp(t.month, 1, 12))},
                           day{static_cast<unsigned>(std::clamp(t.day, 1, 31))}};
  const std::int64_t days = sys_days{ymd}.time_since_epoch().count();
  // For 1970-01-02 01:00:05, days is 1, giving ((1 x 24 + 1) x 60 + 0) x 60 + 5 = 90005.
  return ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

EventTime time_at(const DataStore& st, std::int64_t e) {
  // Takes the seven date and time channels at event e as stored, without checking them.
  EventTime t;
  t.year = st.at(CH_YEAR, e);
  t.month = st.at(CH_MONTH, e);
  t.day = st.at(CH_DAY, e);
  t.hour = st.at(CH_HOUR, e);
  t.minute = st.at(CH_MINUTE, e);
  t.second = st.at(CH_SECOND, e);
  t.millisecond = st.at(CH_MILLISECOND, e);
  return t;
}

// Values at a line: left name, right name, channel, divisor; offset 1..3 subtracts the
// magnetometer offset of X, Y or Z first.
struct LineValue {
  // Name of the box for the left white line.
  const char* left;
  // Name of the box for the right white line.
  const char* right;
  int channel;
  // The shown value is (stored - offset) / divisor.
  double divisor;
  // An index into the offsets array built in the update: 0 subtracts nothing, and 1..3 subtract
  // magxoff, magyoff or magzoff.
  int offset = 0;
};
// The divisor of most line values.
constexpr double kG = 4096.0;
// The battery's divisor kG / 6.6 shows a stored 4096 as 6.6. Pitch and roll use 500, temperature
// and altitude 100, and longitude and latitude 10000000 (a stored 123456789 shows 12.3456789).
const LineValue kLineValues[] = {
    {"accx_val_Text", "accx2_val_Text", CH_ACC_X, kG},
    {"accy_val_Text", "accy2_val_Text", CH_ACC_Y, kG},
    {"accz_val_Text", "accz2_val_Text", CH_ACC_Z, kG},
    {"accx_sm_val_Text", "accx2_sm_val_Text", CH_ACC_STATIC_X, kG},
    {"accy_sm_val_Text", "accy2_sm_val_Text", CH_ACC_STATIC_Y, kG},
    {"accz_sm_val_Text", "accz2_sm_val_Text", CH_ACC_STATIC_Z, kG},
    {"accx_CH_val_Text", "accx_CH_val_Text2", CH_ACC_COMPASS_X, kG},
    {"accy_CH_val_Text", "accy_CH_val_Text2", CH_ACC_COMPASS_Y, kG},
    {"accz_CH_val_Text", "accz_CH_val_Text2", CH_ACC_COMPASS_Z, kG},
    {"disp_acc_amp_text", "disp_acc_amp_text2", CH_ACC_VECSUM, kG},
    {"disp_acc_amp_plus_text", "disp_acc_amp_plus_text2", CH_ACC_VECSUM_PLUS, kG},
    {"disp_acc_sm_amp_text", "disp_acc_sm_amp_text2", CH_ACC_SMOOTH_VECSUM, kG},
    {"disp_acc_sm_amp_plus_text", "disp_acc_sm_amp_plus_text2", CH_ACC_SMOOTH_VECSUM_PLUS, kG},
    {"activity_text1", "activity_text2", CH_ACTIVITY, kG},
    {"vedba_val_Text", "vedba2_val_Text", CH_VEDBA, kG},
    {"vedba_smoothed_val_Text", "vedba2_smoothed_val_Text", CH_VEDBA_SMOOTH, kG},
    {"vesba_1_Text", "vesba_2_Text", CH_VESBA, kG},
    {"vesba_sm_1_Text", "vesba_sm_2_Text", CH_VESBA_SMOOTH, kG},
    {"animal_stat_1_Text", "animal_stat_2_Text", CH_VESBA_PLUS, kG},
    {"animal_sm_stat_1_Text", "animal_sm_stat_2_Text", CH_VESBA_PLUS_SMOOTH, kG},
    {"odba_1_Text", "odba_2_Text", CH_ODBA, kG},
    {"odba_sm_1_Text", "odba_sm_2_Text", CH_ODBA_SMOOTH, kG},
    {"v_vedba_Text", "v_vedba2_Text", CH_VEL_PER_VEDBA, kG},
    {"AAV_val_Text", "AAV2_val_Text", CH_AAV, kG},
    {"ang_vel_Text", "ang_vel_Text2", CH_ANGULAR_VELOCITY, kG},
    {"variance_Text", "variance_Text2", CH_VARIANCE, kG},
    {"pam_Text", "pam_Text2", CH_PPAM, kG},
    {"pam_sm_Text", "pam_sm_Text2", CH_PPAM_SMOOTH, kG},
    {"gyrox_Text", "gyrox_Text2", CH_GYRO_X, kG},
    {"gyroy_Text", "gyroy_Text2", CH_GYRO_X + 1, kG},
    {"gyroz_Text", "gyroz_Text2", CH_GYRO_X + 2, kG},
    {"eulerx_Text", "eulerx_Text2", CH_EULER_X, kG},
    {"eulery_Text", "eulery_Text2", CH_EULER_X + 1, kG},
    {"eulerz_Text", "eulerz_Text2", CH_EULER_X + 2, kG},
    {"disp_mag_vec_sum_text1", "disp_mag_vec_sum_text2", CH_MAG_VECSUM, kG},
    {"disp_mag_vec_sum_sm_text1", "disp_mag_vec_sum_sm_text2", CH_MAG_VECSUM_SMOOTH, kG},
    {"spd_vec_sum_text1", "spd_vec_sum_text2", CH_SPEED_MAG_SUM, kG},
    {"gps_vel_val_Text", "gps2_vel_val_Text", CH_GPS_VELOCITY, kG},
    {"gps_mean_vel_Text", "gps_mean_vel_Text2", CH_GPS_MEAN_VEL, kG},
    {"gps_ground_speed_Text", "gps_ground_speed_Text2", CH_GPS_GROUND_SPEED, kG},
    {"alt_val_Text", "alt2_val_Text", CH_GPS_ALTITUDE, kG},
    {"light_val_Text", "light2_val_Text", CH_LIGHT, kG},
    {"bat_val_Text", "bat2_val_Text", CH_BATTERY, kG / 6.6},
    {"accxf1_val_Text", "accx2f1_val_Text", CH_FLY1_ACC_X, kG},
    {"accyf1_val_Text", "accy2f1_val_Text", CH_FLY1_ACC_X + 1, kG},
    {"acczf1_val_Text", "accz2f1_val_Text", CH_FLY1_ACC_X + 2, kG},
    {"accxf2_val_Text", "accx2f2_val_Text", CH_FLY1_ACC_X + 3, kG},
    {"accyf2_val_Text", "accy2f2_val_Text", CH_FLY1_ACC_X + 4, kG},
    {"acczf2_val_Text", "accz2f2_val_Text", CH_FLY1_ACC_X + 5, kG},
    {"magx_val_Text", "magx2_val_Text", CH_MAG_X, kG, 1},
    {"magy_val_Text", "magy2_val_Text", CH_MAG_X + 1, kG, 2},
    {"magz_val_Text", "magz2_val_Text", CH_MAG_X + 2, kG, 3},
    {"magx_norm_val_Text", "magx2_norm_val_Text", CH_MAG_NORM_X, kG, 1},
    {"magy_norm_val_Text", "magy2_norm_val_Text", CH_MAG_NORM_X + 1, kG, 2},
    {"magz_norm_val_Text", "magz2_norm_val_Text", CH_MAG_NORM_X + 2, kG, 3},
    {"magx_smooth_val_Text", "magx2_smooth_val_Text", CH_MAG_SMOOTH_X, kG, 1},
    {"magy_smooth_val_Text", "magy2_smooth_val_Text", CH_MAG_SMOOTH_X + 1, kG, 2},
    {"magz_smooth_val_Text", "magz2_smooth_val_Text", CH_MAG_SMOOTH_X + 2, kG, 3},
    {"acc_pitch_text", "acc_pitch_text2", CH_PITCH, 500},
    {"acc_pitch_sm_text", "acc_pitch_sm_text2", CH_PITCH_SMOOTH, 500},
    {"acc_roll_text", "acc_roll_text2", CH_ROLL, 500},
    {"acc_roll_sm_text", "acc_roll_sm_text2", CH_ROLL_SMOOTH, 500},
    {"temp_val_Text", "temp2_val_Text", CH_TEMPERATURE, 100},
    {"disp_alt_press_val_Text", "disp_alt_press2_val_Text", CH_ALTITUDE_SMOOTH, 100},
    {"long_val_Text", "long2_val_Text", CH_GPS_LONGITUDE, 10000000},
    {"lat_val_Text", "lat2_val_Text", CH_GPS_LATITUDE, 10000000},
    {"marked_events_text1", "marked_events_text2", CH_MARKED_EVENTS, 1},
    {"BC_val_Text", "BC2_val_Text", CH_CASCADE_CLASS, 1},
    {"anlg_val_Text", "anlg2_val_Text", CH_ANALOGUE, 1},
    {"anlg_sm_val_Text", "anlg2_sm_val_Text", CH_ANALOGUE_SMOOTH, 1},
    {"gps_value_tb_Text", "gps2_value_tb_Text", CH_GPS_FIX_PRESENT, 1},
};

void copy_range_fields(const RangeStats& r, std::map<std::string, double>& f) {
// Stores each listed member of RangeStats in the map under its own member name, which #x spells
// out.
#define TREVANT_RANGE_FIELD(x) f[#x] = r.x;
  TREVANT_RANGE_FIELD(vedba_sum_value) TREVANT_RANGE_FIELD(vesba_sum_value) TREVANT_RANGE_FIELD(odba_sum_value)
  TREVANT_RANGE_FIELD(odba_sm_sum_value) TREVANT_RANGE_FIELD(vedba_smoothed_sum_value)
  TREVANT_RANGE_FIELD(animal_stat_sum_value) TREVANT_RANGE_FIELD(animal_sm_stat_sum_value)
  TREVANT_RANGE_FIELD(acc_vect_sum_plus_sum_value) TREVANT_RANGE_FIELD(acc_sm_vect_sum_plus_sum_value)
  TREVANT_RANGE_FIELD(mean_vedba_tb_Text) TREVANT_RANGE_FIELD(mean_vesba_tb_Text) TREVANT_RANGE_FIELD(mean_odba_tb_Text)
  TREVANT_RANGE_FIELD(mean_odba_sm_tb_Text) TREVANT_RANGE_FIELD(mean_vedba_smoothed_tb_Text)
  TREVANT_RANGE_FIELD(animal_stat_mean_tb_Text) TREVANT_RANGE_FIELD(animal_sm_stat_mean_tb_Text)
  TREVANT_RANGE_FIELD(acc_vect_sum_plus_sum_mean_value_Text) TREVANT_RANGE_FIELD(acc_sm_vect_sum_plus_sum_mean_value_Text)
  TREVANT_RANGE_FIELD(mean_accx_tb_Text) TREVANT_RANGE_FIELD(mean_accy_tb_Text) TREVANT_RANGE_FIELD(mean_accz_tb_Text)
  TREVANT_RANGE_FIELD(mean_accxs_tb_Text) TREVANT_RANGE_FIELD(mean_accys_tb_Text) TREVANT_RANGE_FIELD(mean_acczs_tb_Text)
  TREVANT_RANGE_FIELD(var_accx) TREVANT_RANGE_FIELD(var_accy) TREVANT_RANGE_FIELD(var_accz) TREVANT_RANGE_FIELD(var_vedba)
  TREVANT_RANGE_FIELD(var_vesba) TREVANT_RANGE_FIELD(var_animal_stat) TREVANT_RANGE_FIELD(stan_dev_accx)
  TREVANT_RANGE_FIELD(stan_dev_accy) TREVANT_RANGE_FIELD(stan_dev_accz) TREVANT_RANGE_FIELD(stan_dev_vedba)
  TREVANT_RANGE_FIELD(stan_dev_vesba) TREVANT_RANGE_FIELD(stan_dev_animal_stat) TREVANT_RANGE_FIELD(max_pressure_Text)
  TREVANT_RANGE_FIELD(min_pressure_Text) TREVANT_RANGE_FIELD(max_pressure_sm_Text) TREVANT_RANGE_FIELD(min_pressure_sm_Text)
  TREVANT_RANGE_FIELD(compass_heading_text) TREVANT_RANGE_FIELD(compass_heading_text2)
  TREVANT_RANGE_FIELD(compass_heading_sm_text) TREVANT_RANGE_FIELD(compass_heading_sm_text2)
  TREVANT_RANGE_FIELD(compass_heading_mean_text) TREVANT_RANGE_FIELD(compass_heading_mean_r_value_text)
  TREVANT_RANGE_FIELD(compass_heading_sm_mean_text) TREVANT_RANGE_FIELD(compass_heading_sm_mean_r_value_text)
  TREVANT_RANGE_FIELD(cumulative_heading_text) TREVANT_RANGE_FIELD(cumulative_heading_text2)
#undef TREVANT_RANGE_FIELD
  // The table's names for the sums.
  f["vedba_sum_Text"] = r.vedba_sum_value;
  // kGroups asks for these sums by their _Text names, so they are stored under both names.
  f["vesba_sum_Text"] = r.vesba_sum_value;
  f["odba_sum_Text"] = r.odba_sum_value;
  f["odba_sm_sum_Text"] = r.odba_sm_sum_value;
  f["vedba_smoothed_sum_Text"] = r.vedba_smoothed_sum_value;
  f["animal_stat_sum_Text"] = r.animal_stat_sum_value;
  f["animal_sm_stat_sum_Text"] = r.animal_sm_stat_sum_value;
}

// The values table of the 3-D scene: per group its rows (label and kind: 1 one value, 2 two
// values, 3 left and right with their difference) and the fields of its values in order.
struct Row {
  // Text shown at the start of the row.
  const char* label;
  // 1 for one value, 2 for two values, 3 for the left and right values with their difference.
  int kind;
};
struct Group {
  // Name of the group in the scene's values table.
  const char* name;
  std::vector<Row> rows;
  // Field names read from the map at each refresh, in row order; a name not in the map reads as 0.
  std::vector<const char*> values;
};
// Groups and values are kept in one order. build_overlay_values_lists and the update both walk
// this vector, so the kinds and labels stay aligned with the values by index.
const std::vector<Group> kGroups = {
    {"Default",
     {{"Selected data point", 3}, {"Data point whole file", 3}, {"Extreme data point", 3},
      {"Event date + times / D:HH:MM:SS.ddd:", 3}},
     {"trace_position_Text", "trace2_position_Text", "trace_position_total_Text", "trace2_position_total_Text",
      "Left_extreme_value", "Right_extreme_value"}},
    {"Default extra", {{"Data point at sector", 2}}, {"sector_position_total_Text", "sector2_position_total_Text"}},
    {"Acceleration XYZ",
     {{"Acceleration X", 3}, {"Acceleration Y", 3}, {"Acceleration Z", 3}},
     {"accx_val_Text", "accx2_val_Text", "accy_val_Text", "accy2_val_Text", "accz_val_Text", "accz2_val_Text"}},
    {"Acceleration XYZ (stats)",
     {{"Acceleration mean X", 1}, {"Acceleration mean Y", 1}, {"Acceleration mean Z", 1},
      {"Dyn acc X mean square, RMS", 2}, {"Dyn acc Y mean square, RMS", 2},
      {"Dyn acc Z mean square, RMS", 2}},
     {"mean_accxs_tb_Text", "mean_accys_tb_Text", "mean_acczs_tb_Text", "var_accx", "stan_dev_accx", "var_accy",
      "stan_dev_accy", "var_accz", "stan_dev_accz"}},
    {"Acceleration raw vectorial sum",
     {{"Acc Vectorial sum", 2}, {"Acc Vec sum+ mean", 1}, {"Acc Vec sum min / max", 2}, {"Acc Vec sum mean", 1},
      {"Acc Vec sum+", 2}},
     {"disp_acc_amp_text", "disp_acc_amp_text2", "acc_vect_sum_plus_sum_mean_value_Text", "acc_vec_sum_min_disp_Text",
      "acc_vec_sum_max_disp_Text", "acc_vec_sum_mean_disp_Text", "disp_acc_amp_plus_text", "disp_acc_amp_plus_text2"}},
    {"Acceleration XYZ Smoothed",
     {{"Acceleration smoothed X", 3}, {"Acceleration smoothed Y", 3}, {"Acceleration smoothed Z", 3}},
     {"accx_sm_val_Text", "accx2_sm_val_Text", "accy_sm_val_Text", "accy2_sm_val_Text", "accz_sm_val_Text",
      "accz2_sm_val_Text"}},
    {"Acceleration smoothed vectorial sum",
     {{"Acc sm Vec sum", 2}, {"Acc sm Vec sum+", 2}, {"Acc sm Vec sum mean", 1}},
     {"disp_acc_sm_amp_text", "disp_acc_sm_amp_text2", "disp_acc_sm_amp_plus_text", "disp_acc_sm_amp_plus_text2",
      "acc_sm_vect_sum_plus_sum_mean_value_Text"}},
    {"VeDBA raw/smoothed",
     {{"VeDBA", 3}, {"VeDBA smoothed", 3}},
     {"vedba_val_Text", "vedba2_val_Text", "vedba_smoothed_val_Text", "vedba2_smoothed_val_Text"}},
    {"VeDBA raw/smoothed (stats)",
     {{"VeDBA sum raw / smoothed", 2}, {"VeDBA mean raw / smoothed", 2}, {"VeDBA raw variance / Stand Dev", 2},
      {"VeDBA smoothed min / max", 2}, {"VeDBA smoothed mean", 1}},
     {"vedba_sum_Text", "vedba_smoothed_sum_Text", "mean_vedba_tb_Text", "mean_vedba_smoothed_tb_Text", "var_vedba",
      "stan_dev_vedba", "vedba_min_disp_Text", "vedba_max_disp_Text", "vedba_mean_disp_Text"}},
    {"VeSBA raw/smoothed",
     {{"VeSBA", 3}, {"VeSBA smoothed", 3}},
     {"vesba_1_Text", "vesba_2_Text", "vesba_sm_1_Text", "vesba_sm_2_Text"}},
    {"VeSBA (stats)",
     {{"VeSBA raw sum / mean", 2}, {"VeSBA Variance / Stand Dev", 2}, {"(GPS) Vel/VeDBA", 2},
      {"VeSBA raw min / max", 2}, {"VeSBA raw mean", 1}},
     {"vesba_sum_Text", "mean_vesba_tb_Text", "var_vesba", "stan_dev_vesba", "v_vedba_Text", "v_vedba2_Text",
      "vesba_min_disp_Text", "vesba_max_disp_Text", "vesba_mean_disp_Text"}},
    {"ODBA raw/smoothed",
     {{"ODBA", 3}, {"ODBA smoothed", 3}},
     {"odba_1_Text", "odba_2_Text", "odba_sm_1_Text", "odba_sm_2_Text"}},
    {"ODBA raw/smoothed (stats)",
     {{"ODBA raw / smoothed sum", 2}, {"ODBA raw / smoothed mean", 2}},
     {"odba_sum_Text", "odba_sm_sum_Text", "mean_odba_tb_Text", "mean_odba_sm_tb_Text"}},
    {"VeSBA+ raw/smoothed",
     {{"VeSBA+", 3}, {"VeSBA+ smoothed", 3}, {"VeSBA+ raw / smoothed sum", 2}, {"VeSBA+ raw / smoothed mean", 2},
      {"VeSBA+ raw Variance / Stand Dev", 2}},
     {"animal_stat_1_Text", "animal_stat_2_Text", "animal_sm_stat_1_Text", "animal_sm_stat_2_Text",
      "animal_stat_sum_Text", "animal_sm_stat_sum_Text", "animal_stat_mean_tb_Text", "animal_sm_stat_mean_tb_Text",
      "var_animal_stat", "stan_dev_animal_stat"}},
    {"Geomag XYZ",
     {{"Geomag X", 3}, {"Geomag Y", 3}, {"Geomag Z", 3}},
     {"magx_val_Text", "magx2_val_Text", "magy_val_Text", "magy2_val_Text", "magz_val_Text", "magz2_val_Text"}},
    {"Geomag XYZ smoothed",
     {{"Geomag smoothed X", 3}, {"Geomag smoothed Y", 3}, {"Geomag smoothed Z", 3}},
     {"magx_smooth_val_Text", "magx2_smooth_val_Text", "magy_smooth_val_Text", "magy2_smooth_val_Text",
      "magz_smooth_val_Text", "magz2_smooth_val_Text"}},
    {"Geomag XYZ normalised",
     {{"Geomag normalised X", 3}, {"Geomag normalised Y", 3}, {"Geomag normalised Z", 3}},
     {"magx_norm_val_Text", "magx2_norm_val_Text", "magy_norm_val_Text", "magy2_norm_val_Text", "magz_norm_val_Text",
      "magz2_norm_val_Text"}},
    {"Geomag Vectorial sum",
     {{"Geomag Vectorial sum", 3}, {"Geomag smoothed Vectorial sum", 3}},
     {"disp_mag_vec_sum_text1", "disp_mag_vec_sum_text2", "disp_mag_vec_sum_sm_text1", "disp_mag_vec_sum_sm_text2"}},
    {"Temperature", {{"Temperature", 3}}, {"temp_val_Text", "temp2_val_Text"}},
    {"Pressure",
     {{"Pressure", 3}, {"Pressure raw min / max", 2}},
     {"press_val_Text", "press2_val_Text", "min_pressure_Text", "max_pressure_Text"}},
    {"Pressure smoothed",
     {{"Pressure smoothed", 3}, {"Pressure smoothed min / max", 2}},
     {"press_sm_val_Text", "press2_sm_val_Text", "min_pressure_sm_Text", "max_pressure_sm_Text"}},
    {"Altitude (from barometric pressure)",
     {{"Pressure smoothed altitude (m)", 3}},
     {"disp_alt_press_val_Text", "disp_alt_press2_val_Text"}},
    {"Acceleration XYZ Compass smoothed",
     {{"Acceleration smoothed compass X", 3}, {"Acceleration smoothed compass Y", 3},
      {"Acceleration smoothed compass Z", 3}},
     {"accx_CH_val_Text", "accx_CH_val_Text2", "accy_CH_val_Text", "accy_CH_val_Text2", "accz_CH_val_Text",
      "accz_CH_val_Text2"}},
    {"Magnetic heading",
     {{"Heading", 3}, {"Heading smoothed", 3}, {"Heading raw / smoothed mean", 2}},
     {"compass_heading_text", "compass_heading_text2", "compass_heading_sm_text", "compass_heading_sm_text2",
      "compass_heading_mean_text", "compass_heading_sm_mean_text"}},
    {"Pitch raw / smoothed",
     {{"Pitch", 3}, {"Pitch smoothed", 3}},
     {"acc_pitch_text", "acc_pitch_text2", "acc_pitch_sm_text", "acc_pitch_sm_text2"}},
    {"Pitch raw / smoothed (stats)",
     {{"Pitch raw min / max", 2}, {"Pitch raw mean", 1}},
     {"pitch_min_disp_Text", "pitch_max_disp_Text", "pitch_mean_disp_Text"}},
    {"Roll raw / smoothed",
     {{"Roll", 3}, {"Roll smoothed", 3}},
     {"acc_roll_text", "acc_roll_text2", "acc_roll_sm_text", "acc_roll_sm_text2"}},
    {"Roll raw / smoothed (stats)",
     {{"Roll raw min / max", 2}, {"Roll raw mean", 1}},
     {"roll_min_disp_Text", "roll_max_disp_Text", "roll_mean_disp_Text"}},
    {"Absolute angular velocity (magnetic)", {{"Absolute angular velocity (Mag XYZ)", 2}}, {"AAV_val_Text", "AAV2_val_Text"}},
    {"Angular velocity (pitch/heading)", {{"Angular velocity", 3}}, {"ang_vel_Text", "ang_vel_Text2"}},
    {"Marked Events", {{"Marked Events", 2}}, {"marked_events_text1", "marked_events_text2"}},
    {"Variance (user selected channel)", {{"Variance", 3}}, {"variance_Text", "variance_Text2"}},
    {"PPAM", {{"PPAM", 2}, {"PPAM smoothed", 2}}, {"pam_Text", "pam_Text2", "pam_sm_Text", "pam_sm_Text2"}},
    {"Gyro XYZ",
     {{"Gyro X", 2}, {"Gyro Y", 2}, {"Gyro Z", 2}},
     {"gyrox_Text", "gyrox_Text2", "gyroy_Text", "gyroy_Text2", "gyroz_Text", "gyroz_Text2"}},
    {"Euler XYZ",
     {{"Euler X", 2}, {"Euler Y", 2}, {"Euler Z", 2}},
     {"eulerx_Text", "eulerx_Text2", "eulery_Text", "eulery_Text2", "eulerz_Text", "eulerz_Text2"}},
    {"GPS long/lat/alt coord's",
     {{"GPS Longitude", 2}, {"GPS Latitude", 2}, {"GPS Altitude", 2}},
     {"long_val_Text", "long2_val_Text", "lat_val_Text", "lat2_val_Text", "alt_val_Text", "alt2_val_Text"}},
    {"GPS extra",
     {{"GPS present", 2}, {"GPS velocity", 3}, {"GPS mean velocity", 3}, {"GPS ground speed", 3}},
     {"gps_value_tb_Text", "gps2_value_tb_Text", "gps_vel_val_Text", "gps2_vel_val_Text", "gps_mean_vel_Text",
      "gps_mean_vel_Text2", "gps_ground_speed_Text", "gps_ground_speed_Text2"}},
    {"Behaviour Cascade node address", {{"Behavioural Cascade node", 2}}, {"BC_val_Text", "BC2_val_Text"}},
    {"Dead reckoned long/lat/alt coord's",
     {{"Dead-Reckoning Longitude", 2}, {"Dead-Reckoning Latitude", 2}, {"Dead-Reckoning Altitude", 2}},
     {"disp_dr_data_long_text1", "disp_dr_data_long_text2", "disp_dr_data_lat_text1", "disp_dr_data_lat_text2",
      "disp_dr_data_alt_text1", "disp_dr_data_alt_text2"}},
    {"Analogue raw/smoothed",
     {{"Analogue", 3}, {"Analogue smoothed", 3}},
     {"anlg_val_Text", "anlg2_val_Text", "anlg_sm_val_Text", "anlg2_sm_val_Text"}},
};

// The processed differential rows: their count (0 while none is processed or the array does
// not hold them all at the split's length).
int processed_differential_rows(const App& app, std::int64_t n) {
  // The array is row-major: row r starts at r x n. Three used rows at n = 1000 need 3000 doubles.
  // The result is capped at kDifferentialRowsSelectable.
  const DifferentialState& dd = app.differentials;
  const int rows = std::min(dd.differential_channels_used_val, kDifferentialRowsSelectable);
  if (rows <= 0 || n <= 0 ||
      dd.differential_channels_array.size() < static_cast<std::size_t>(dd.differential_channels_used_val) * static_cast<std::size_t>(n))
    return 0;
  return rows;
}

// Whether this refresh reads the block summaries. Those of the channels hold while the store has
// handed out no write access since they were built (DataStore::channel_writes), so any redraw that
// changed nothing reuses them. The differential rows live outside the store: their summaries serve
// only refreshes in a pass of the main loop that moved a white line. A refresh over a long range
// builds what is missing from the data as it is now (at about the cost of one pass over that
// range), so the refreshes that follow cost only the ends of their ranges.
bool use_range_sums(const App& app, ValueBoxesState& s, std::int64_t range_events) {
  // The result tells the caller whether s.range_sums may answer range queries; the differential
  // blocks are checked again where they are read.
  const DataStore& st = app.store;
  // Differential blocks are dropped unless the white lines moved in this very pass. A block built
  // in an earlier pass is never trusted against a differential array that may have been redone
  // since.
  if (app.overlay.white_lines_moved_pass != app.mainloop.passes) s.differential_blocks = DifferentialBlocks{};
  const int rows = processed_differential_rows(app, st.target_events);
  const double* data = app.differentials.differential_channels_array.data();
  const bool channels_held = s.range_sums.built_for(st);
  // With no processed rows there is nothing to summarise, so the rows count as held.
  const bool rows_held = rows == 0 || s.differential_blocks.holds(data, st.target_events, rows);
  if (channels_held && rows_held) return true;
  // Below kRangeSummariesFrom events nothing is built, and the caller loops over the range
  // directly.
  if (range_events < kRangeSummariesFrom) return false;
  if (!channels_held) s.range_sums.build(st, app.analysis.vedba_smoothing_actual_slider_val);
  if (!rows_held) s.differential_blocks.build(data, st.target_events, rows);
  // Reports the channel summaries only. A failed or skipped differential build shows up at the
  // holds() check in the update.
  return s.range_sums.built_for(st);
}

// `calculate_vedba_sum` over the white lines with the inputs the controls set: the static
// window, the pressure sensor and "Metres?", the ground pressure, the heading rows' switch and the
// scene's strip; the GPS point-to-point request is taken (and cleared) here.
void white_line_range_statistics(App& app, ValueBoxesState& s, bool blocked) {
  const MainLoopState& ml = app.mainloop;
  // Read as text once; RangeStatsInput takes the string and parses it itself.
  const std::string ground_pressure = app.derived.ground_pressure.text();
  RangeStatsInput in;
  in.Left_extreme_value = ml.Left_extreme_value;
  in.Right_extreme_value = ml.Right_extreme_value;
  in.values_slider_value = app.overlay.values_slider_value;
  in.values2_slider_value = app.overlay.values2_slider_value;
  in.smooth_Range = static_window(app);
  in.gps_ptp_values_sliders = app.gps.sync.gps_ptp_values_sliders;
  // The request is consumed here, so the GPS point-to-point pass runs once per request and not on
  // every later refresh.
  app.gps.sync.gps_ptp_values_sliders = false;
  in.keller = app.io.keller ? 1 : 0;
  in.calc_mini_pressure_on_load = app.io.calc_mini_pressure_on_load;
  in.disp_press_metres_val = s.disp_press_metres_val;
  in.ground_pressure = ground_pressure;
  in.which_3d_show_2d_trace = app.builders.which_3d_show_2d_trace;
  in.disp_heading_val = s.disp_heading_val;
  in.deviation_window = app.analysis.vedba_smoothing_actual_slider_val;
  // Range sums are passed only when use_range_sums has just confirmed them for this store.
  calculate_vedba_sum(app.store, in, s.range, blocked ? &s.range_sums : nullptr);
}

// Maps each App's address to its state. The run lambdas plugged into the loop hold the same
// shared_ptr, so the state lives while either holds it.
std::map<const App*, std::shared_ptr<ValueBoxesState>>& installed() {
  static std::map<const App*, std::shared_ptr<ValueBoxesState>> m;
  return m;
}

}  // namespace

// Sums each row in blocks of kBlock events, both plain and absolute, and keeps the pointer, length
// and row count so holds() can match them later. blocks is n / kBlock rounded up: n = 10 with
// kBlock 4 gives blocks 0..3, 4..7 and 8..9.
void DifferentialBlocks::build(const double* d, std::int64_t n, int r) {
  data = d;
  events = n;
  rows = r;
  const std::int64_t blocks = (n + kBlock - 1) / kBlock;
  // The layout is row k's blocks at k x blocks + b, one contiguous run per row.
  sums.assign(static_cast<std::size_t>(blocks * r), 0.0);
  abs_sums.assign(sums.size(), 0.0);
  for (int k = 0; k < r; ++k) {
    const double* row = d + static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
    for (std::int64_t b = 0; b < blocks; ++b) {
      double sum = 0, abs_sum = 0;
      for (std::int64_t t = b * kBlock; t < std::min(n, (b + 1) * kBlock); ++t) {
        sum += row[t];
        abs_sum += std::fabs(row[t]);
      }
      sums[static_cast<std::size_t>(k * blocks + b)] = sum;
      abs_sums[static_cast<std::size_t>(k * blocks + b)] = abs_sum;
    }
  }
}

// Sums events first..last inclusive of row r. This requires first <= last < events, r below the
// rows the blocks were built with, and data still holding them.
std::pair<double, double> DifferentialBlocks::over(int r, std::int64_t first, std::int64_t last) const {
  const double* row = data + static_cast<std::size_t>(r) * static_cast<std::size_t>(events);
  const std::int64_t blocks = (events + kBlock - 1) / kBlock;
  double sum = 0, abs_sum = 0;
  const auto add = [&](std::int64_t from, std::int64_t to) {  // events from .. to, both included
    for (std::int64_t t = from; t <= to; ++t) {
      sum += row[t];
      abs_sum += std::fabs(row[t]);
    }
  };
  const std::int64_t bf = first / kBlock, bl = last / kBlock;
  // When the ends fall in the same or adjacent blocks, there are no whole blocks between them, so
  // the range is summed event by event.
  if (bl - bf < 2) {
    add(first, last);
    return {sum, abs_sum};
  }
  // Example with kBlock 4, first 2 and last 13: bf is 0 and bl is 3. Events 2..3 are summed here,
  // blocks 1 and 2 (events 4..11) come from the totals, and events 12..13 are added last.
  add(first, (bf + 1) * kBlock - 1);
  for (std::int64_t b = bf + 1; b < bl; ++b) {
    sum += sums[static_cast<std::size_t>(r * blocks + b)];
    abs_sum += abs_sums[static_cast<std::size_t>(r * blocks + b)];
  }
  add(bl * kBlock, last);
  return {sum, abs_sum};
}

// Statistics over any range first..last of the loaded split, independent of where the white lines
// are. The extremes span the whole split, and the heading statistics are always asked for.
RangeStats range_statistics_over(const App& app, std::int64_t first, std::int64_t last) {
  const ValueBoxesState* s = value_boxes_state(app);
  const std::string ground_pressure = app.derived.ground_pressure.text();
  RangeStatsInput in;
  in.Left_extreme_value = 0;
  in.Right_extreme_value = app.store.target_events - 1;
  in.values_slider_value = first;
  in.values2_slider_value = last;
  in.smooth_Range = static_window(app);
  in.keller = app.io.keller ? 1 : 0;
  in.calc_mini_pressure_on_load = app.io.calc_mini_pressure_on_load;
  // With no installed state the pressure is not shown as metres.
  in.disp_press_metres_val = s && s->disp_press_metres_val;
  in.ground_pressure = ground_pressure;
  in.disp_heading_val = true;
  in.deviation_window = app.analysis.vedba_smoothing_actual_slider_val;
  RangeStats r;
  // count 0 marks a failed calculation so callers can ignore the rest of r.
  if (!calculate_vedba_sum(app.store, in, r)) r.count = 0;
  return r;
}

std::string time_of_day_text(const EventTime& t) {
  // Hours 9, minute 5, second 3 and 650 ms give "09:05:03.650".
  return two(t.hour) + ":" + two(t.minute) + ":" + seconds_text(t.second, t.millisecond / 1000.0);
}

std::string time_delta_text(const EventTime& left, const EventTime& right) {
  std::int64_t d = whole_seconds(right) - whole_seconds(left);
  double f = right.millisecond / 1000.0 - left.millisecond / 1000.0;
  // After the swap d is at least 0, but f can still be negative; the borrow below handles that.
  if (d < 0 || (d == 0 && f < 0)) {  // lines in either order give the same span
    d = -d;
    f = -f;
  }
  // Splits the whole seconds into days, hours, minutes and seconds; 90061 s gives 1 day, 1 hour, 1
  // minute, 1 second.
  std::int64_t days = d / 86400, hours = (d - days * 86400) / 3600, minutes = (d - (days * 24 + hours) * 3600) / 60;
  std::int64_t seconds = d - ((days * 24 + hours) * 60 + minutes) * 60;
  // Borrows a second for a negative fraction. For lines at 10:00:05.800 and 10:00:07.300, d is 2
  // and f is -0.5, giving "0:00:00:01.500".
  if (f < 0) {
    seconds -= 1;
    f += 1;
    if (seconds < 0) {
      seconds = 59;
      minutes -= 1;
      if (minutes < 0) {
        minutes = 59;
        hours -= 1;
        if (hours < 0) {
          hours = 23;
          days -= 1;
        }
      }
    }
  }
  return std::to_string(days) + ":" + two(static_cast<int>(hours)) + ":" + two(static_cast<int>(minutes)) + ":" +
         seconds_text(seconds, f);
}

void update_text_value_boxes_with_slider_and_time_position(App& app, ValueBoxesState& s) {
  if (!split_in_store(app)) return;
  const DataStore& st = app.store;
  const MainLoopState& ml = app.mainloop;
  OverlayState& ov = app.overlay;
  const std::int64_t n = st.target_events;
  // The values sliders are offsets inside the view, so adding Left_extreme_value turns them into
  // events of the split.
  const std::int64_t e1 = ml.Left_extreme_value + static_cast<std::int64_t>(ov.values_slider_value);
  const std::int64_t e2 = ml.Left_extreme_value + static_cast<std::int64_t>(ov.values2_slider_value);
  // Nothing is written while either line lies outside the split, so the boxes keep their last
  // values.
  if (e1 < 0 || e2 < 0 || e1 >= n || e2 >= n) return;
  auto& f = s.fields;

  // 1. Values at the lines; the magnetometer less the offsets of the offsets page.
  const double offsets[4] = {0, app.analysis.magxoff, app.analysis.magyoff, app.analysis.magzoff};
  for (const LineValue& v : kLineValues) {
    f[v.left] = (st.at(v.channel, e1) - offsets[v.offset]) / v.divisor;
    f[v.right] = (st.at(v.channel, e2) - offsets[v.offset]) / v.divisor;
  }
  // 2. Pressure.
  const std::string ground_pressure = app.derived.ground_pressure.text();
  // When the ground pressure text does not parse, 1000 is used.
  const double p0 = platform::parse_double(ground_pressure).value_or(1000.0);
  const int keller = app.io.keller ? 1 : 0;
  // Metres with the Keller sensor divides by 10000. Without Metres it divides by 100000. Metres
  // without Keller converts the /100000 pressure to an altitude over p0.
  const auto pressure = [&](double v) {
    if (s.disp_press_metres_val && keller == 1) return v / 10000;
    if (!s.disp_press_metres_val) return v / 100000;
    return pressure_altitude(v / 100000, p0);
  };
  f["press_val_Text"] = pressure(st.at(CH_PRESSURE, e1));
  f["press2_val_Text"] = pressure(st.at(CH_PRESSURE, e2));
  f["press_sm_val_Text"] = pressure(st.at(CH_PRESSURE_SMOOTH, e1));
  f["press2_sm_val_Text"] = pressure(st.at(CH_PRESSURE_SMOOTH, e2));

  // The dead-reckoned position at the lines: the export array of the last transfer (999 where the
  // track has no position); 0 before any transfer.
  const std::vector<double>& dr = app.builders.dr.new_3d_dr_array_export;
  // The array holds four doubles per event, with k 0, 1 and 2 as longitude, latitude and altitude.
  // An index past its end, such as before any transfer, reads 0.
  const auto dr_at = [&dr](std::int64_t e, std::size_t k) {
    const auto i = static_cast<std::size_t>(4 * e) + k;
    return i < dr.size() ? dr[i] : 0.0;
  };
  static constexpr const char* kDrBoxes[3][2] = {{"disp_dr_data_long_text1", "disp_dr_data_long_text2"},
                                                 {"disp_dr_data_lat_text1", "disp_dr_data_lat_text2"},
                                                 {"disp_dr_data_alt_text1", "disp_dr_data_alt_text2"}};
  for (std::size_t k = 0; k < 3; ++k) {
    f[kDrBoxes[k][0]] = dr_at(e1, k);
    f[kDrBoxes[k][1]] = dr_at(e2, k);
  }

  // 3, 4. Minimum, maximum and mean between the lines.
  const std::int64_t lo = std::min(e1, e2), hi = std::max(e1, e2);
  const double count = static_cast<double>(hi - lo + 1);
  const bool blocked = use_range_sums(app, s, hi - lo + 1);
  const auto put = [&](const char* prefix, double mn, double mx, double sum) {
    f[std::string(prefix) + "_min_disp_Text"] = mn;
    f[std::string(prefix) + "_max_disp_Text"] = mx;
    // The mean divides by every event of lo..hi, both ends included.
    f[std::string(prefix) + "_mean_disp_Text"] = sum / count;
  };
  const auto range = [&](const char* prefix, int c, double d) {
    // The summaries and the direct scan give the same SeriesRange. Both are divided by d, so a
    // smoothed VeDBA sum of 8192 over two events shows a mean of 1.
    const SeriesRange r = blocked ? s.range_sums.channel(st, c, lo, hi) : series_range(st.channel(c), lo, hi);
    put(prefix, r.min / d, r.max / d, static_cast<double>(r.sum) / d);
  };
  // When the scene shows the 2-D traces, every statistic is computed so that its table is full,
  // whatever the switches say.
  const bool all = app.builders.which_3d_show_2d_trace;
  if (s.acc_vec_sum_disp_mean_min_max_cb_val || all) {
    // The vector sum is returned as real values already, so no divisor applies.
    const RealRange r = blocked ? s.range_sums.acc_vec_sum(st, lo, hi) : acc_vec_sum_range(st, lo, hi);
    put("acc_vec_sum", r.min, r.max, r.sum);
  }
  if (s.vedba_disp_mean_min_max_cb_val || all) range("vedba", CH_VEDBA_SMOOTH, kG);
  if (s.vesba_disp_mean_min_max_cb_val || all) range("vesba", CH_VESBA_SMOOTH, kG);
  if (s.pitchroll_disp_mean_min_max_cb_val || all) {
    range("pitch", CH_PITCH, 500);
    range("roll", CH_ROLL, 500);
  }

  // 5. Positions.
  const std::int64_t split = std::max<std::int64_t>(ml.split_loaded_tb_value, 1);
  const std::int64_t p = st.initial_events_per_file, s0 = split_start_event(split, p);
  // The last split ends with the file.
  const std::int64_t s1 = s0 + (st.total_events > s0 ? split_event_count(split, p, st.total_events) : p);
  // The divisor is at least 1, so the division below cannot be by zero.
  const std::int64_t div = std::max(ml.file_sector_divisor, 1);
  // Positions are shown counting from 1.
  ov.trace_position_Text = static_cast<double>(e1 + 1);
  ov.trace2_position_Text = static_cast<double>(e2 + 1);
  f["trace_position_Text"] = ov.trace_position_Text;
  f["trace2_position_Text"] = ov.trace2_position_Text;
  f["trace_position_total_Text"] = static_cast<double>(e1 + s0 + 1);
  f["trace2_position_total_Text"] = static_cast<double>(e2 + s0 + 1);
  // Integer division: with e1 99, s0 1000 and a divisor of 100, (99 + 1000 + 1) / 100 = 11.
  f["sector_position_total_Text"] = static_cast<double>((e1 + s0 + 1) / div);
  f["sector2_position_total_Text"] = static_cast<double>((e2 + s0 + 1) / div);
  f["extreme_left_total_Text"] = static_cast<double>(s0 + 1);
  f["extreme_right_total_Text"] = static_cast<double>(s1);
  // The span between the sliders, whatever their order.
  f["trace_delta_Text"] = static_cast<double>(std::abs(static_cast<std::int64_t>(ov.values2_slider_value) - ov.values_slider_value));
  f["Left_extreme_value"] = ml.Left_extreme_value;
  f["Right_extreme_value"] = ml.Right_extreme_value;

  // 6. Differential rows: the processed rows of the differential page, in their own units, as
  // many as can be selected; the view list's ticks choose them.
  const DifferentialState& dd = app.differentials;
  // Checked against n again here, because the differential array can be shorter than the split.
  const int own_rows = processed_differential_rows(app, n);
  if ((s.differential_channels_display_on_overlay_cb_val || all) && own_rows > 0) {
    // Four doubles per row: the value at the left line, the value at the right line, the mean, and
    // the mean of absolute values.
    auto& out = s.differential_channels_left_right_whitelines_values;
    const auto& view = dd.differential_channels_channels_view_cbl;
    // The block sums are used only when they were built for this very array, length and row count.
    const bool summed = s.differential_blocks.holds(dd.differential_channels_array.data(), n, own_rows);
    for (int r = 0; r < own_rows; ++r) {
      const std::size_t o = 4 * static_cast<std::size_t>(r);
      // An unticked row, or one beyond the view list, has its two line values zeroed; its means
      // are left as they were.
      if (r >= static_cast<int>(view.items().size()) || !view.item_checked(r)) {
        out[o] = out[o + 1] = 0;
        continue;
      }
      const double* row = dd.differential_channels_array.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(n);
      double sum = 0, abs_sum = 0;
      if (summed) {
        std::tie(sum, abs_sum) = s.differential_blocks.over(r, lo, hi);
      } else {
        for (std::int64_t t = lo; t <= hi; ++t) {
          sum += row[t];
          abs_sum += std::fabs(row[t]);
        }
      }
      out[o] = row[static_cast<std::size_t>(e1)];
      out[o + 1] = row[static_cast<std::size_t>(e2)];
      out[o + 2] = sum / count;
      out[o + 3] = abs_sum / count;
    }
  }

  // 7. The white-line range statistics, unless this pass's redraw step already took them.
  if (s.range_pass != ml.passes) white_line_range_statistics(app, s, blocked);

  // 8. Times.
  const EventTime t1 = time_at(st, e1), t2 = time_at(st, e2);
  // Times of day at the two lines, then their dates and the span between them.
  ov.trace_slider_time = time_of_day_text(t1);
  ov.trace2_slider_time = time_of_day_text(t2);
  ov.day_capture = t1.day, ov.month_capture = t1.month, ov.year_capture = t1.year;
  ov.day_capture2 = t2.day, ov.month_capture2 = t2.month, ov.year_capture2 = t2.year;
  ov.time_delta = time_delta_text(t1, t2);
  // The extended times pair each date as DD/MM/YYYY with its time of day, followed by the span.
  ov.trace_slider_time_extd = {
      two(t1.day) + "/" + two(t1.month) + "/" + std::to_string(t1.year) + " " + ov.trace_slider_time,
      two(t2.day) + "/" + two(t2.month) + "/" + std::to_string(t2.year) + " " + ov.trace2_slider_time, ov.time_delta};

  // 9. The values of the 3-D scene's table.
  copy_range_fields(s.range, f);
  // Builds the lists here if they are still empty, so the kinds and labels exist before the values
  // they describe.
  if (s._3d_display_overlay_values_struct_values.empty()) build_overlay_values_lists(s);
  s._3d_display_overlay_values_struct_variables_values.clear();
  // One vector of values per group, in kGroups order, matching the kinds and labels lists by
  // index.
  for (const Group& g : kGroups) {
    std::vector<double> values;
    for (const char* name : g.values) {
      const auto it = f.find(name);
      values.push_back(it == f.end() ? 0.0 : it->second);
    }
    s._3d_display_overlay_values_struct_variables_values.push_back(std::move(values));
  }
}

void build_overlay_values_lists(ValueBoxesState& s) {
  s._3d_display_overlay_values_struct_values.clear();
  s._3d_display_overlay_values_struct_row_labels.clear();
  for (const Group& g : kGroups) {
    // Each kinds vector starts with its row count, followed by the kinds; "Pressure" gives {2, 3,
    // 2}.
    std::vector<std::int32_t> kinds{static_cast<std::int32_t>(g.rows.size())};
    std::vector<std::string> labels;
    for (const Row& r : g.rows) {
      kinds.push_back(r.kind);
      labels.emplace_back(r.label);
    }
    s._3d_display_overlay_values_struct_values.push_back(std::move(kinds));
    s._3d_display_overlay_values_struct_row_labels.push_back(std::move(labels));
  }
}

namespace {

// A check box that belongs to the application object.
platform::CheckBox* own_check_box(App& app, const char* name, const char* text, bool checked = false) {
  // row_controls owns the box. The raw pointer stays valid while that vector holds the unique_ptr,
  // because moving the unique_ptr does not move the box.
  auto box = std::make_unique<platform::CheckBox>(app.controls, name, text, checked);
  platform::CheckBox* p = box.get();
  app.display.row_controls.push_back(std::move(box));
  return p;
}

void make_switches(App& app, ValueBoxesState& s) {
  s.acc_vec_sum_disp_mean_min_max_cb =
      own_check_box(app, "acc_vec_sum_disp_mean_min_max_cb", "Acc vectorial sum min / max / mean");
  s.vedba_disp_mean_min_max_cb = own_check_box(app, "vedba_disp_mean_min_max_cb", "VeDBA smoothed min / max / mean");
  s.vesba_disp_mean_min_max_cb = own_check_box(app, "vesba_disp_mean_min_max_cb", "VeSBA smoothed min / max / mean");
  s.pitchroll_disp_mean_min_max_cb =
      own_check_box(app, "pitchroll_disp_mean_min_max_cb", "Pitch and roll min / max / mean");
  // The only switch checked at start, so the heading statistics are shown until it is unticked.
  s.disp_heading = own_check_box(app, "disp_heading", "Heading with the mean heading between the lines", true);
  s.disp_press_metres = own_check_box(app, "disp_press_metres", "Metres?");
  s.differential_channels_display_on_overlay_cb =
      own_check_box(app, "differential_channels_display_on_overlay_cb",
                    "Show the values at the white lines in the values overlay");
  const char* stats = "Values overlay statistics";
  platform::place_rows("tab_display", {
      {s.acc_vec_sum_disp_mean_min_max_cb, "", stats, 0},
      {s.vedba_disp_mean_min_max_cb, "", stats, 0},
      {s.vesba_disp_mean_min_max_cb, "", stats, 1},
      {s.pitchroll_disp_mean_min_max_cb, "", stats, 1},
      {s.disp_heading, "", stats, 2},
  });
  platform::place_rows("tab_derived_channels", {{s.disp_press_metres, "", "Pressure", 5}});
  platform::place_rows("tab_differential_channels",
                       {{s.differential_channels_display_on_overlay_cb, "", "Differential shown", 8}});
}

}  // namespace

void install_value_boxes(App& app) {
  MainLoopState& ml = app.mainloop;
  LoopStep* step = find_step(ml.redraw_sequence, "update_text_value_boxes_with_slider_and_time_position");
  // No step, or one already bound, means nothing is installed. A second call therefore creates no
  // second state or duplicate boxes.
  if (!step || step->run) return;
  auto state = std::make_shared<ValueBoxesState>();
  make_switches(app, *state);
  build_overlay_values_lists(*state);
  installed()[&app] = state;
  // The lambda keeps the state alive alongside the installed() map.
  step->run = [state](App& a) { update_text_value_boxes_with_slider_and_time_position(a, *state); };
  // The lists step is bound only if nothing else has taken it.
  if (LoopStep* lists = find_step(ml.analysis_setup, "overlay_values_lists"); lists && !lists->run)
    lists->run = [state](App&) { build_overlay_values_lists(*state); };

  // The switches: each change redraws, so the overlay shows the statistics it asks for.
  ValueBoxesState* s = state.get();
  App* a = &app;
  const auto redraw = [a] { a->mainloop.request_redraw(); };
  ControlCacheTable& caches = ml.control_caches;
  // Each box feeds its cached bool, which the update reads in place of the box, and requests a
  // redraw on change.
  caches.add_checked(*s->acc_vec_sum_disp_mean_min_max_cb, s->acc_vec_sum_disp_mean_min_max_cb_val, redraw);
  caches.add_checked(*s->vedba_disp_mean_min_max_cb, s->vedba_disp_mean_min_max_cb_val, redraw);
  caches.add_checked(*s->vesba_disp_mean_min_max_cb, s->vesba_disp_mean_min_max_cb_val, redraw);
  caches.add_checked(*s->pitchroll_disp_mean_min_max_cb, s->pitchroll_disp_mean_min_max_cb_val, redraw);
  caches.add_checked(*s->disp_heading, s->disp_heading_val, redraw);
  caches.add_checked(*s->disp_press_metres, s->disp_press_metres_val, redraw);
  caches.add_checked(*s->differential_channels_display_on_overlay_cb, s->differential_channels_display_on_overlay_cb_val,
                     redraw);

  // After the derived channels of a load: a static-window box below 2 shows 2 again, and so does
  // the static-window slider.
  plug_step(ml.post_load_pipeline, "resync", [](App& a2) {
    AnalysisState& an = a2.analysis;
    // An unparsable box counts as 80, which is not below 2, and leaves the box as it is.
    const std::int64_t w = platform::parse_int64(an.textBox1.text()).value_or(80);
    if (w < 2) {
      an.textBox1.set_text("2");
      // The slider goes to 2, or to its own minimum if that is higher.
      an.vedba_slider.set_value(std::max(2, an.vedba_slider.minimum()));
    }
  });
  // When a white line moved (or the cumulative heading is newly asked for): the cumulative
  // heading between the lines while its trace, overlay row or export column asks for it, then the
  // range statistics, which read it at the lines, so both show the lines where they are now.
  plug_step(
      ml.redraw_sequence, "calculate_vedba_sum",
      [s](App& a2) {
        // The same guards as the update, so the range statistics are never taken for lines outside
        // the split.
        if (!split_in_store(a2)) return;
        const std::int64_t e1 = a2.mainloop.Left_extreme_value + static_cast<std::int64_t>(a2.overlay.values_slider_value);
        const std::int64_t e2 = a2.mainloop.Left_extreme_value + static_cast<std::int64_t>(a2.overlay.values2_slider_value);
        const std::int64_t n = a2.store.target_events;
        if (e1 < 0 || e2 < 0 || e1 >= n || e2 >= n) return;
        // Remembered so that the predicate below can see when the request changes.
        s->cumulative_heading_asked = cumulative_heading_asked(a2.controls);
        // The hook may be unset, in which case the cumulative heading is skipped.
        if (s->cumulative_heading_asked && a2.analysis.hooks.cumulative_heading) a2.analysis.hooks.cumulative_heading();
        white_line_range_statistics(a2, *s, use_range_sums(a2, *s, std::abs(e2 - e1) + 1));
        // Marks this pass done so that the update does not take the statistics again.
        s->range_pass = a2.mainloop.passes;
      },
      [s](const App& a2) {
        // Runs only when a white line changed or the cumulative heading was newly asked for or
        // dropped.
        return a2.mainloop.white_lines_changed || cumulative_heading_asked(a2.controls) != s->cumulative_heading_asked;
      });
}

ValueBoxesState* value_boxes_state(App& app) {
  const auto it = installed().find(&app);
  if (it == installed().end()) return nullptr;
  const LoopStep* step = find_step(app.mainloop.redraw_sequence, "update_text_value_boxes_with_slider_and_time_position");
  // The state is returned only while the update step is still bound; otherwise callers get null.
  return step && step->run ? it->second.get() : nullptr;
}

// Shares the lookup of the non-const overload, which only reads app.
const ValueBoxesState* value_boxes_state(const App& app) { return value_boxes_state(const_cast<App&>(app)); }

}  // namespace trevant
