/*
 * Turns the save options into an ordered list of text columns and writes the chosen events as
 * tab-separated rows. text_columns picks each column's title, kind, channel, scale and decimals
 * from the options and the export context. write_text_export then writes text_title_line's header
 * and formats each row into a block buffer through format_scaled, put_uint, put_int_padded,
 * format_dead_reckoned and bit_of, flushing it to the output file. Both calls read the context:
 * titles come from it when the columns are built, and the file name, raw idents and dead-reckoning
 * array come from it when the rows are written. write_range_statistics appends a range's
 * statistics as '#' lines after the rows.
 */
#include "export/text_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/channel_table.h"
#include "app/channels.h"
#include "platform/text.h"

namespace trevant {
namespace {

// Fallback scale for the pressure-type columns when the channel table gives none; decimals_for
// turns it into 5 decimals.
constexpr std::int64_t kPressureScale = 100000;

// Maps a scale to the digits written after the point. Only the listed scales get their own count,
// and every other scale from 2 up gets 6. For example, 12345 at scale 1000 prints as 12.345000.
int decimals_for(std::int64_t scale) {
  if (scale <= 1) return 0;
  if (scale == 100) return 2;
  if (scale == 500) return 3;
  if (scale == 100000) return 5;
  if (scale == 10000000) return 7;
  return 6;
}

// Uses the channel table's scale when an entry exists and is at least 1, truncated to an integer
// (1000.7 gives 1000). A missing entry, or a smaller scale such as 0.5, falls back to the caller's
// value.
std::int64_t scale_of(int c, std::int64_t fallback) {
  const ChannelInfo* info = channel_info(c);
  const double s = info ? info->scale : 0.0;
  return s >= 1.0 ? static_cast<std::int64_t>(s) : fallback;
}

// Collects columns in call order, so the order of calls in text_columns is the column order of the
// file. Each adder does nothing when its flag is false.
class Columns {
 public:
  void ch(bool on, std::string title, int c, std::int64_t fallback_scale = 1) {
    if (!on) return;
    const std::int64_t s = scale_of(c, fallback_scale);
    list.push_back({std::move(title), ColumnKind::Channel, c, s, decimals_for(s)});
  }
  // A channel column written as the stored integer: scale 1 and no decimals, whatever the channel
  // table holds.
  void raw(bool on, std::string title, int c) {
    if (on) list.push_back({std::move(title), ColumnKind::Channel, c, 1, 0});
  }
  // A column that is not a channel. Its channel, scale and decimals keep neutral values that the
  // row writer does not read for these kinds.
  void kind(bool on, std::string title, ColumnKind k) {
    if (on) list.push_back({std::move(title), k, 0, 1, 0});
  }
  std::vector<TextColumn> list;
};

// A 64-bit unsigned value has at most 20 digits, so the 24-char bound never cuts a value short;
// the caller must leave that much room.
char* put_uint(std::uint64_t v, char* out) { return std::to_chars(out, out + 24, v).ptr; }


// Writes the sign first, then zeros up to `width` digits: 7 at width 2 gives 07, and -5 gives -05.
// A longer value, such as 2024 at width 2, is written whole.
char* put_int_padded(std::int64_t v, int width, char* out) {
  if (v < 0) {
    *out++ = '-';
    v = -v;
  }
  char tmp[24];
  char* e = std::to_chars(tmp, tmp + sizeof tmp, v).ptr;
  for (int pad = width - static_cast<int>(e - tmp); pad > 0; --pad) *out++ = '0';
  std::memcpy(out, tmp, static_cast<std::size_t>(e - tmp));
  return out + (e - tmp);
}

}  // namespace

// Example: v = -12345, scale 100, decimals 2. Then num = -1234500 and q = (1234500 + 50) / 100 =
// 12345, giving integer part 123, fraction 45 and output -123.45. Decimals outside 0..8 are
// clamped to fit the power table, and a scale below 1 counts as 1.
char* format_scaled(std::int32_t v, std::int64_t scale, int decimals, char* out) {
  static constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  decimals = std::clamp(decimals, 0, 8);
  if (scale < 1) scale = 1;
  // Rounded v * 10^d / scale, half away from zero, in integers (|v| * 10^8 fits in 63 bits).
  const std::int64_t num = static_cast<std::int64_t>(v) * kPow10[decimals];
  const std::int64_t mag = num < 0 ? -num : num;
  const std::uint64_t q = static_cast<std::uint64_t>((mag + scale / 2) / scale);
  // The sign is written only when the rounded magnitude is not zero, so v = -1 at scale 1000 with
  // no decimals prints 0 rather than -0.
  if (num < 0 && q != 0) *out++ = '-';
  const std::uint64_t p = static_cast<std::uint64_t>(kPow10[decimals]);
  out = put_uint(q / p, out);
  if (decimals > 0) {
    *out++ = '.';
    std::uint64_t frac = q % p;
    // Fraction digits are filled from the right, so leading zeros are kept: q % p = 5 with 3
    // decimals writes 005.
    for (int i = decimals - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    out += decimals;
  }
  return out;
}

// The array holds four doubles per split event, so value k of event i sits at 4i + k (event 3,
// latitude: index 13). A negative event, or one past the array, reads as 999 for longitude and
// latitude and 0 for altitude. NaN or infinity prints as 0.
char* format_dead_reckoned(std::span<const double> dr_export, std::int64_t i, int k, char* out) {
  const std::size_t at = 4 * static_cast<std::size_t>(std::max<std::int64_t>(i, 0)) + static_cast<std::size_t>(k);
  double v = at < dr_export.size() && i >= 0 ? dr_export[at] : (k < 2 ? 999.0 : 0.0);
  if (!std::isfinite(v)) v = 0.0;
  return std::to_chars(out, out + 32, v, std::chars_format::general, 12).ptr;
}

// Shifts an unsigned copy so that a negative value gives the bits of its stored pattern: bit 31 of
// -1 is 1.
int bit_of(std::int32_t v, int bit) { return static_cast<int>((static_cast<std::uint32_t>(v) >> bit) & 1u); }

// Box k + 1 feeds label k, so the text of combined_analogue_label1_tb becomes the title suffix of
// Bitwise 1.
std::array<std::string, 16> bitwise_labels(const platform::ControlRegistry& controls) {
  std::array<std::string, 16> labels;
  for (std::size_t k = 0; k < labels.size(); ++k)
    if (const auto* box = controls.find_as<platform::TextBox>("combined_analogue_label" + std::to_string(k + 1) + "_tb"))
      labels[k] = box->text();
  return labels;
}

// The order of the calls below fixes the column order of the file. `full` is false for the compact
// set, which drops the columns guarded by it. One flag can add several columns; for example,
// save_accel_x_val adds all three accelerometer axes.
std::vector<TextColumn> text_columns(const SaveOptions& o, const TextExportContext& ctx) {
  Columns c;
  const bool full = !o.wildboar_format;
  const std::string& P = ctx.pressure_string;
  c.kind(o.save_counter_val, "Counter", ColumnKind::Counter);
  c.kind(o.save_total_event_number_val, "Total Event no.", ColumnKind::TotalEvent);
  c.kind(o.save_local_event_number_val, "Event no.", ColumnKind::LocalEvent);
  c.kind(o.save_file_name_val, "Filename", ColumnKind::FileName);
  c.kind(ctx.raw_ident_column, "Raw file ident", ColumnKind::RawIdent);
  c.ch(o.save_accel_x_val, "Acc_x", CH_ACC_X);
  c.ch(o.save_accel_x_val, "Acc_y", CH_ACC_Y);
  c.ch(o.save_accel_x_val, "Acc_z", CH_ACC_Z);
  c.ch(o.save_mag_x_val, "Mag_x", CH_MAG_X);
  c.ch(o.save_mag_x_val, "Mag_y", CH_MAG_Y);
  c.ch(o.save_mag_x_val, "Mag_z", CH_MAG_Z);
  c.ch(o.save_temperature_val, "Temp C", CH_TEMPERATURE);
  // A depth sensor gets no pressure column. Otherwise the title is the context's pressure label,
  // and the scale falls back to 100000.
  c.ch(o.save_pressure_val && !ctx.keller, P, CH_PRESSURE, kPressureScale);
  c.ch(o.save_gyro_val, "Gyro X D/s", CH_GYRO_X);
  c.ch(o.save_gyro_val, "Gyro Y D/s", CH_GYRO_Y);
  c.ch(o.save_gyro_val, "Gyro Z D/s", CH_GYRO_Z);
  c.ch(o.save_euler_val, "Euler Orient X Deg", CH_EULER_X);
  c.ch(o.save_euler_val, "Euler Orient Y Deg", CH_EULER_Y);
  c.ch(o.save_euler_val, "Euler Orient Z Deg", CH_EULER_Z);
  c.kind(o.save_date_time_val, "Date-Time", ColumnKind::DateTime);
  c.kind(o.save_date_val, "Date", ColumnKind::Date);
  c.ch(o.save_day_month_year_val, "DD", CH_DAY);
  c.ch(o.save_day_month_year_val, "MM", CH_MONTH);
  c.ch(o.save_day_month_year_val, "YY", CH_YEAR);
  c.kind(o.save_time_val, "Time hh:mm:ss", ColumnKind::Time);
  c.kind(o.save_time_ms_val, "Time hh:mm:ss.ddd", ColumnKind::TimeMs);
  c.ch(o.save_total_secs_val, "Total secs", CH_TIME_OF_DAY);
  c.kind(o.save_decimal_secs_val, "Decimal secs", ColumnKind::DecimalSecs);
  c.ch(o.save_hours_minutes_seconds_val, "Hours", CH_HOUR);
  c.ch(o.save_hours_minutes_seconds_val, "Minutes", CH_MINUTE);
  c.ch(o.save_hours_minutes_seconds_val, "Seconds", CH_SECOND);
  c.ch(o.save_analogue_val, "Anlg", CH_ANALOGUE);
  c.ch(o.save_light_val, "Light", CH_LIGHT);
  c.ch(o.save_battery_val, "Battery V", CH_BATTERY);
  c.ch(o.save_accel_x_smooth_val, "Acc_x sm", CH_ACC_STATIC_X);
  c.ch(o.save_accel_x_smooth_val, "Acc_y sm", CH_ACC_STATIC_Y);
  c.ch(o.save_accel_x_smooth_val, "Acc_z sm", CH_ACC_STATIC_Z);
  c.ch(o.save_acc_vec_sum_val, "Accel vectorial sum", CH_ACC_VECSUM);
  c.ch(o.save_acc_vec_sum_val, "Accel vectorial sum+", CH_ACC_VECSUM_PLUS);
  c.ch(o.save_acc_sm_vec_sum_val, "Accel smoothed vectorial sum", CH_ACC_SMOOTH_VECSUM);
  c.ch(o.save_acc_sm_vec_sum_val, "Accel smoothed vectorial sum+", CH_ACC_SMOOTH_VECSUM_PLUS);
  c.ch(o.save_angular_velocity_val, "Ang vel", CH_ANGULAR_VELOCITY);
  c.ch(o.save_vedba_val, "VeDBA", CH_VEDBA);
  c.ch(o.save_velms_val, "Vel m/s", CH_GPS_VELOCITY);
  c.ch(o.save_velms_val, "Vel/VEDBA", CH_VEL_PER_VEDBA);
  c.ch(o.save_fft_cleaned_val, "FFT cleaned", CH_FFT_CLEANED);
  c.ch(o.save_fft_sweep_val, "FFT sweep", CH_FFT_SWEEP);
  c.ch(o.save_fft_zero_crossings_val, "FFT zero crossings", CH_FFT_ZERO_CROSSINGS);
  c.ch(o.save_fft_zero_crossings_manual_val, "FFT zero crossings manual", CH_ZERO_CROSSINGS_MANUAL);
  c.ch(o.save_vesba_val, "VeSBA", CH_VESBA);
  c.ch(o.save_vesba_val && full, "VeSBA smoothed", CH_VESBA_SMOOTH);
  c.ch(o.save_anim_g_val, "VeSBA+", CH_VESBA_PLUS);
  c.ch(o.save_anim_g_val, "VeSBA+ smoothed", CH_VESBA_PLUS_SMOOTH);
  c.ch(o.save_odba_val, "ODBA", CH_ODBA);
  c.ch(o.save_odba_val, "ODBA Sm", CH_ODBA_SMOOTH);
  c.ch(o.save_dynamic_accel_x_val, "Dyn AccX", CH_ACC_DYN_X);
  c.ch(o.save_dynamic_accel_x_val, "Dyn AccY", CH_ACC_DYN_Y);
  c.ch(o.save_dynamic_accel_x_val, "Dyn AccZ", CH_ACC_DYN_Z);
  // A depth sensor's smoothed pressure is in bar whatever the page's pressure label says.
  c.ch(o.save_smoothed_pressure_val, ctx.keller ? std::string("Smth Pressure bar") : std::string("Smth Press"),
       CH_PRESSURE_SMOOTH, kPressureScale);
  // Empty while altitude is present; otherwise it is appended to both altitude titles, as in
  // "Altitude smth (none: " followed by the reason and ")".
  const std::string no_altitude = ctx.altitude_none_reason.empty() ? "" : " (none: " + ctx.altitude_none_reason + ")";
  c.ch(o.save_altitude_smoothed_val, "Altitude smth" + no_altitude, CH_ALTITUDE_SMOOTH);
  c.ch(o.save_pressure_change_val, "Pressure change", CH_PRESSURE_CHANGE, kPressureScale);
  // Falls back to scale 100, so 2 decimals, when the channel table has no scale for this channel.
  c.ch(o.save_altitude_change_val, "Altitude change" + no_altitude, CH_ALTITUDE_CHANGE, 100);
  c.ch(o.save_median_pressure_val, "Median pressure", CH_PRESSURE_MEDIAN, kPressureScale);
  c.ch(o.save_median_mag_x_val, "Median Mag X", CH_MAG_MEDIAN_X);
  c.ch(o.save_median_mag_x_val, "Median Mag Y", CH_MAG_MEDIAN_Y);
  c.ch(o.save_median_mag_x_val, "Median Mag Z", CH_MAG_MEDIAN_Z);
  c.ch(o.save_submean_val, "accx_submean", CH_ACC_SUBMEAN_X);
  c.ch(o.save_submean_val, "accy_submean", CH_ACTIVITY_WORK1);
  c.ch(o.save_submean_val, "accz_submean", CH_ACTIVITY_WORK2);
  c.ch(o.save_gps_long_lat_alt_val && full, "GPS fix present", CH_GPS_FIX_PRESENT);
  c.ch(o.save_gps_long_lat_alt_val && full, "GPS fix number cont", CH_GPS_FIX_NUMBER);
  c.ch(o.save_gps_long_lat_alt_val, "GPS Longitude", CH_GPS_LONGITUDE);
  // Latitude alone falls back to scale 10000000 (7 decimals); the other GPS columns fall back to
  // 1.
  c.ch(o.save_gps_long_lat_alt_val, "GPS Latitude", CH_GPS_LATITUDE, 10000000);
  c.ch(o.save_gps_long_lat_alt_val, "GPS Altitude", CH_GPS_ALTITUDE);
  c.ch(o.save_gps_long_lat_alt_val && full, "GPS velocity m/s", CH_GPS_VELOCITY);
  c.ch(o.save_gps_long_lat_alt_val && full, "GPS ground speed m/s", CH_GPS_GROUND_SPEED);
  c.ch(o.save_norm_mag_val, "Norm Mag X", CH_MAG_NORM_X);
  c.ch(o.save_norm_mag_val, "Norm Mag Y", CH_MAG_NORM_Y);
  c.ch(o.save_norm_mag_val, "Norm Mag Z", CH_MAG_NORM_Z);
  static constexpr const char* kFly[6] = {"Fly1 Acc X", "Fly1 Acc Y", "Fly1 Acc Z", "Fly2 Acc X", "Fly2 Acc Y", "Fly2 Acc Z"};
  // Twelve fly-wire columns. The first six are the axes from CH_FLY1_ACC_X on; the next six reuse
  // those titles with "s" appended and take the channels from CH_FLY1_ACC_SMOOTH_X on. All fall
  // back to scale 4096, which decimals_for gives 6 decimals.
  for (int k = 0; k < 6; ++k) c.ch(o.save_fly_wire_val, kFly[k], CH_FLY1_ACC_X + k, 4096);
  for (int k = 0; k < 6; ++k) c.ch(o.save_fly_wire_val, std::string(kFly[k]) + "s", CH_FLY1_ACC_SMOOTH_X + k, 4096);
  c.ch(o.save_mag_smoothed_val, "Mag X smoothed", CH_MAG_SMOOTH_X);
  c.ch(o.save_mag_smoothed_val, "Mag Y smoothed", CH_MAG_SMOOTH_Y);
  c.ch(o.save_mag_smoothed_val, "Mag Z smoothed", CH_MAG_SMOOTH_Z);
  c.ch(o.save_AAV_val, "AAV", CH_AAV);
  // The flag sits in the loop condition, so no bit columns are added while it is off. Each of the
  // 16 columns reads bit k of the same channel and takes label k from the context.
  for (int k = 0; k < 16 && o.save_bitwise_val; ++k)
    c.list.push_back({"Bitwise " + std::to_string(k + 1) + " " + ctx.bitwise_labels[static_cast<std::size_t>(k)],
                      ColumnKind::Bit, CH_BITWISE, 1, 0, k});
  c.ch(o.save_smooth_vedba_val, "VeDBA smoothed", CH_VEDBA_SMOOTH);
  c.ch(o.save_PAM_val, "PPAM", CH_PPAM);
  c.ch(o.save_PAM_val, "PPAM smoothed", CH_PPAM_SMOOTH);
  c.ch(o.save_mag_spd_val, "Speed Mag X", CH_SPEED_MAG_X);
  c.ch(o.save_mag_spd_val, "Speed Mag Y", CH_SPEED_MAG_Y);
  c.ch(o.save_mag_spd_val, "Speed Mag Z", CH_SPEED_MAG_Z);
  c.ch(o.save_mag_spd_vecsum_val, "Speed Mag Vec_Sum", CH_SPEED_MAG_SUM);
  c.ch(o.save_spd_mag_vecsum_smooth_val, "Speed Mag Vec_Sum Smoothed", CH_SPEED_MAG_SUM_SMOOTH);
  c.ch(o.save_mag_heading_val, "Mag heading", CH_HEADING);
  c.ch(o.save_mag_heading_val && full, "Mag heading smoothed", CH_HEADING_SMOOTH);
  c.ch(o.save_mag_vec_sum_val, "Mag vec-sum", CH_MAG_VECSUM);
  c.ch(o.save_mag_vec_sum_smooth_val, "Mag vec-sum smooth", CH_MAG_VECSUM_SMOOTH);
  c.ch(o.save_pitch_val, "Pitch angle", CH_PITCH);
  c.ch(o.save_pitch_val && full, "Pitch smoothed angle", CH_PITCH_SMOOTH);
  c.ch(o.save_pitch_val && full, "Roll angle", CH_ROLL);
  c.ch(o.save_pitch_val && full, "Roll smoothed angle", CH_ROLL_SMOOTH);
  c.ch(o.save_analogue_sm_val, "Analogue smoothed", CH_ANALOGUE_SMOOTH);
  c.ch(o.save_activity_val, "Activity", CH_ACTIVITY);
  c.ch(o.save_marked_events_val, "Marked event", CH_MARKED_EVENTS);
  c.ch(o.save_cumulative_heading_val, "Cumulative heading", CH_CUMULATIVE_HEADING);
  static constexpr const char* kDr[3] = {"DR Long", "DR Lat", "DR Alt"};
  // In these columns `channel` holds the index into the dead-reckoning array (0, 1 or 2), not a
  // channel number.
  for (int k = 0; k < 3; ++k)
    if (o.save_dr_data_val) c.list.push_back({kDr[k], ColumnKind::DeadReckoned, k, 1, 0});
  // The cytometry columns share their channels with the magnetometer's undo copies: counts as read.
  for (int k = 0; k < 4; ++k) c.raw(o.save_cyto_val, "Cyto Ch" + std::to_string(k), CH_CYTO_1 + k);
  return std::move(c.list);
}

// Joins the titles with tabs, with no trailing tab, and ends with a newline; an empty column list
// gives just the newline.
std::string text_title_line(const std::vector<TextColumn>& columns) {
  std::string line;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) line += '\t';
    line += columns[i].title;
  }
  line += '\n';
  return line;
}

// Rows go into one reused buffer that is flushed in blocks. Counter values count written rows, so
// skipped events leave no gaps in the Counter column.
std::int64_t write_text_export(OutputFile& out, DataStore& st, const std::vector<TextColumn>& columns,
                               const TextExportContext& ctx, EventRange range, std::span<const std::uint8_t> skip) {
  // Clamps the range to the store. With 1000 events, first 990 and count 50 become first 990 and
  // count 10, and a negative first becomes 0.
  range.first = std::clamp<std::int64_t>(range.first, 0, st.target_events);
  range.count = std::clamp<std::int64_t>(range.count, 0, st.target_events - range.first);
  out.write(text_title_line(columns));
  // Pointers to the channels once, then one row at a time into a block buffer.
  std::vector<const std::int32_t*> ch(columns.size(), nullptr);
  // Only Channel and Bit columns read through ch. The other kinds keep a null pointer that the row
  // switch never dereferences.
  for (std::size_t k = 0; k < columns.size(); ++k)
    if (columns[k].kind == ColumnKind::Channel || columns[k].kind == ColumnKind::Bit)
      ch[k] = st.channel(columns[k].channel).data();
  // The date and time channels are fetched whatever columns are chosen; the Date, DateTime, Time,
  // TimeMs and DecimalSecs kinds read them.
  const std::int32_t* day = st.channel(CH_DAY).data();
  const std::int32_t* month = st.channel(CH_MONTH).data();
  const std::int32_t* year = st.channel(CH_YEAR).data();
  const std::int32_t* hour = st.channel(CH_HOUR).data();
  const std::int32_t* minute = st.channel(CH_MINUTE).data();
  const std::int32_t* second = st.channel(CH_SECOND).data();
  const std::int32_t* ms = st.channel(CH_MILLISECOND).data();
  auto marker = st.channel(CH_SAVE_MARKER);

  // kBlock is 262144 bytes. The buffer holds a full block plus one more row, estimated as 64 chars
  // per column, the file name and a margin, because a row is finished before the flush test.
  constexpr std::size_t kBlock = 1 << 18;
  std::string buf;
  buf.resize(kBlock + 64 * columns.size() + ctx.file_name.size() + 64);
  std::size_t used = 0;
  std::int64_t rows = 0;
  for (std::int64_t i = range.first; i < range.first + range.count; ++i) {
    // Events past the end of a shorter skip span are written, and an empty span skips nothing.
    if (!skip.empty() && static_cast<std::size_t>(i) < skip.size() && skip[static_cast<std::size_t>(i)]) continue;
    char* p = buf.data() + used;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k) *p++ = '\t';
      const TextColumn& c = columns[k];
      switch (c.kind) {
        case ColumnKind::Channel: p = format_scaled(ch[k][i], c.scale, c.decimals, p); break;
        // Uses rows, so the value rises by one per written row: with first_counter 1, the third
        // written row prints 3.
        case ColumnKind::Counter: p = put_uint(static_cast<std::uint64_t>(ctx.first_counter + rows), p); break;
        // Adds the whole-file event of split event 0: split event 5 of a split starting at 100000
        // prints 100005.
        case ColumnKind::TotalEvent: p = put_uint(static_cast<std::uint64_t>(ctx.split_first_event + i), p); break;
        case ColumnKind::LocalEvent: p = put_uint(static_cast<std::uint64_t>(i), p); break;
        case ColumnKind::FileName:
          std::memcpy(p, ctx.file_name.data(), ctx.file_name.size());
          p += ctx.file_name.size();
          break;
        case ColumnKind::RawIdent: {
          const std::int64_t e = ctx.split_first_event + i;
          // raw_ident is indexed by whole-file event, and an event it does not reach prints 0.
          // Twelve chars hold any int32 with its sign.
          const std::int32_t v = e >= 0 && static_cast<std::size_t>(e) < ctx.raw_ident.size() ? ctx.raw_ident[static_cast<std::size_t>(e)] : 0;
          p = std::to_chars(p, p + 12, v).ptr;
          break;
        }
        case ColumnKind::Date:
        // DateTime writes the date and a space, then falls through into the time part. Because its
        // kind is not Time, it also writes the milliseconds.
        case ColumnKind::DateTime:
          p = put_int_padded(day[i], 2, p);
          *p++ = '/';
          p = put_int_padded(month[i], 2, p);
          *p++ = '/';
          p = put_int_padded(year[i], 4, p);
          if (c.kind == ColumnKind::Date) break;
          *p++ = ' ';
          [[fallthrough]];
        case ColumnKind::Time:
        case ColumnKind::TimeMs:
          p = put_int_padded(hour[i], 2, p);
          *p++ = ':';
          p = put_int_padded(minute[i], 2, p);
          *p++ = ':';
          p = put_int_padded(second[i], 2, p);
          if (c.kind == ColumnKind::Time) break;
          *p++ = '.';
          p = put_int_padded(ms[i], 3, p);
          break;
        case ColumnKind::DecimalSecs:
          // Computes second * 1000 + ms, clamps it into int32 range and prints it at scale 1000
          // with 3 decimals: second 12 and ms 45 give 12045, printed as 12.045.
          p = format_scaled(static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                static_cast<std::int64_t>(second[i]) * 1000 + ms[i], INT32_MIN, INT32_MAX)),
                            1000, 3, p);
          break;
        case ColumnKind::DeadReckoned: p = format_dead_reckoned(ctx.dr_export, i, c.channel, p); break;
        case ColumnKind::Bit: *p++ = static_cast<char>('0' + bit_of(ch[k][i], c.bit)); break;
      }
    }
    *p++ = '\n';
    used = static_cast<std::size_t>(p - buf.data());
    // Only written rows get the marker; skipped events and events outside the range keep their
    // value.
    marker[static_cast<std::size_t>(i)] = 255;
    ++rows;
    // Flushing only at the end of a row keeps each row within one write, and resetting used starts
    // the next row at the head of the buffer.
    if (used >= kBlock) {
      out.write(buf.data(), used);
      used = 0;
    }
  }
  // Writes whatever is left after the last flush; used may be 0 here.
  out.write(buf.data(), used);
  // The number of written rows, which is smaller than the clamped range when events are skipped.
  return rows;
}

// Each table line pairs a label with a pointer to a double field of RangeStats, read through
// r.*l.field. Values go through platform::format_general with 10 as its second argument. The block
// is built as one string and written with a single call.
void write_range_statistics(OutputFile& out, const RangeStats& r) {
  if (r.count <= 0) return;
  struct Line {
    const char* label;
    double RangeStats::*field;
  };
  static constexpr Line kLines[] = {
      {"VeDBA sum", &RangeStats::vedba_sum_value},
      {"VeDBA smoothed sum", &RangeStats::vedba_smoothed_sum_value},
      {"VeSBA sum", &RangeStats::vesba_sum_value},
      {"VeSBA+ sum", &RangeStats::animal_stat_sum_value},
      {"VeSBA+ smoothed sum", &RangeStats::animal_sm_stat_sum_value},
      {"ODBA sum", &RangeStats::odba_sum_value},
      {"ODBA smoothed sum", &RangeStats::odba_sm_sum_value},
      {"Acc vec sum+ sum", &RangeStats::acc_vect_sum_plus_sum_value},
      {"Acc smoothed vec sum+ sum", &RangeStats::acc_sm_vect_sum_plus_sum_value},
      {"VeDBA mean", &RangeStats::mean_vedba_tb_Text},
      {"VeDBA smoothed mean", &RangeStats::mean_vedba_smoothed_tb_Text},
      {"VeSBA mean", &RangeStats::mean_vesba_tb_Text},
      {"VeSBA+ mean", &RangeStats::animal_stat_mean_tb_Text},
      {"VeSBA+ smoothed mean", &RangeStats::animal_sm_stat_mean_tb_Text},
      {"ODBA mean", &RangeStats::mean_odba_tb_Text},
      {"ODBA smoothed mean", &RangeStats::mean_odba_sm_tb_Text},
      {"Acc vec sum+ mean", &RangeStats::acc_vect_sum_plus_sum_mean_value_Text},
      {"Acc smoothed vec sum+ mean", &RangeStats::acc_sm_vect_sum_plus_sum_mean_value_Text},
      {"Dynamic acc X mean", &RangeStats::mean_accx_tb_Text},
      {"Dynamic acc Y mean", &RangeStats::mean_accy_tb_Text},
      {"Dynamic acc Z mean", &RangeStats::mean_accz_tb_Text},
      {"Static acc X mean", &RangeStats::mean_accxs_tb_Text},
      {"Static acc Y mean", &RangeStats::mean_accys_tb_Text},
      {"Static acc Z mean", &RangeStats::mean_acczs_tb_Text},
      {"Dynamic acc X mean square", &RangeStats::var_accx},
      {"Dynamic acc Y mean square", &RangeStats::var_accy},
      {"Dynamic acc Z mean square", &RangeStats::var_accz},
      {"VeDBA variance", &RangeStats::var_vedba},
      {"VeSBA variance", &RangeStats::var_vesba},
      {"VeSBA+ variance", &RangeStats::var_animal_stat},
      {"Dynamic acc X RMS", &RangeStats::stan_dev_accx},
      {"Dynamic acc Y RMS", &RangeStats::stan_dev_accy},
      {"Dynamic acc Z RMS", &RangeStats::stan_dev_accz},
      {"VeDBA standard deviation", &RangeStats::stan_dev_vedba},
      {"VeSBA standard deviation", &RangeStats::stan_dev_vesba},
      {"VeSBA+ standard deviation", &RangeStats::stan_dev_animal_stat},
      {"Pressure max", &RangeStats::max_pressure_Text},
      {"Pressure min", &RangeStats::min_pressure_Text},
      {"Pressure smoothed max", &RangeStats::max_pressure_sm_Text},
      {"Pressure smoothed min", &RangeStats::min_pressure_sm_Text},
      {"Heading at the first event", &RangeStats::compass_heading_text},
      {"Heading at the last event", &RangeStats::compass_heading_text2},
      {"Heading smoothed at the first event", &RangeStats::compass_heading_sm_text},
      {"Heading smoothed at the last event", &RangeStats::compass_heading_sm_text2},
      {"Heading mean", &RangeStats::compass_heading_mean_text},
      {"Heading mean resultant length", &RangeStats::compass_heading_mean_r_value_text},
      {"Heading smoothed mean", &RangeStats::compass_heading_sm_mean_text},
      {"Heading smoothed mean resultant length", &RangeStats::compass_heading_sm_mean_r_value_text},
      {"Cumulative heading at the first event", &RangeStats::cumulative_heading_text},
      {"Cumulative heading at the last event", &RangeStats::cumulative_heading_text2},
  };
  // The heading line names the split events from first to last and their count, e.g. "# Range
  // statistics", a tab, then "split events 10 to 19 (10 events)".
  std::string text = "# Range statistics\tsplit events " + std::to_string(r.first) + " to " + std::to_string(r.last) +
                     " (" + std::to_string(r.count) + " events)\n";
  for (const Line& l : kLines) text += std::string("# ") + l.label + '\t' + platform::format_general(r.*l.field, 10) + '\n';
  out.write(text);
}

}  // namespace trevant
