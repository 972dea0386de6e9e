// The side file of a data file's corrections (".tdo": time, date and offsets): dates and times,
// accelerometer, magnetometer, speed-sensor and fly-wire offsets, the ellipsoid, the whole-split
// rotation, the heading configuration, scales, the Full magnetometry offsets, a free information
// text, the device orientation and the pressure offset, written and replayed.
//
// The file is text, one record per line (18 lines). Fields are separated by ", " on lines 1 to 8
// and by "," on lines 10 to 14 and 17; floating values carry 6 significant digits on lines 1 to 3
// and 15 from line 4 on. Reading follows a stream's rules: a malformed number ends its line (the
// later fields of the line keep their previous values) and a file that ends early leaves the
// later lines' values as they were.
//
// Replay: the values go into their fields and boxes, the first split is reloaded (files of the
// program's own .raw form are not), and once that load has finished the offsets, the ellipsoid
// and rotation corrections, the time change, the pressure offset and the GPS sync follow.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

class App;

// One entry of the Full magnetometry offsets: the whole-file event at a sphere's centre and the
// sphere's offsets in gauss.
struct TdoFullMagEntry {
  std::int32_t event = 0;
  float x = 0, y = 0, z = 0;
  bool operator==(const TdoFullMagEntry&) const = default;
};

// The values of the 18 lines.
struct TdoRecord {
  // 1: the start-date boxes.
  std::int32_t day = 0, month = 0, year = 0;
  // 2: the time change's mode (0 added to all, 1 set at the white line, 2 zero time, 3 none), the
  // offset boxes, the white-line event and its date.
  std::int32_t time_adjust_mode = 0, hour = 0, minute = 0, second = 0;
  std::int64_t white_line_event = 0;
  std::int32_t white_line_day = 0, white_line_month = 0, white_line_year = 0;
  // 3: accelerometer offsets (g), magnetometer and speed-sensor offsets (raw units), fly-wire
  // sensor 1 and 2 offsets (g x 4096).
  std::array<double, 3> acc{}, mag{}, speed{}, fly1{}, fly2{};
  // 4 to 6: the ellipsoid.
  std::array<double, 3> ellipsoid_max{};  // ellipsoid_maxx..z
  std::array<double, 3> max_ellipse{};    // long-axis end
  double ratio_xy = 0, ratio_yz = 0;
  bool ratio_xy_bool = false, ratio_yz_bool = false;
  // 7.
  std::int64_t time_difference_in_seconds = 0;
  // 8: rotation angles as (int)(degrees x 4096) and whether the whole split is rotated.
  std::array<std::int32_t, 3> rotation{};
  bool rotate_correct_whole = false;
  // 9: the compass offset in force, degrees.
  double heading_correction = 0;
  // 10: compass axis signs, the three magnetometer lists, the pitch and roll lists, the inversions
  // and the compass offset box.
  std::array<std::int32_t, 5> signs{-1, -1, -1, 1, 1};
  std::array<std::int32_t, 5> lists{0, 1, 2, 0, 1};
  bool final_pitch_invert = false;
  double compass_offset = 0;
  bool final_roll_invert = false;
  // The third axis's sign, written only when set by hand (+1 or -1): 0 (Automatic) without it.
  std::int32_t third_axis_sign = 0;
  // 11: accelerometer scales.
  std::array<double, 3> scales{1.0, 1.0, 1.0};
  // 12.
  double squash_ratio = 1.0, correction_angle = 0.0;
  // 13.
  std::int32_t keller_sensor_range = 30;
  // 14.
  bool full_mag_complete = false;
  std::vector<TdoFullMagEntry> full_mag;
  // 15 and 16: the information text (one line: its line breaks became ".").
  std::int64_t info_length = 0;
  std::string info;
  // 17.
  std::int32_t device_orientation_selection = 0, device_24_orientation = 0;
  // 18: pressure offset, bar.
  double pressure_subtract = 0;

  bool operator==(const TdoRecord&) const = default;
};

// A replay between the reload of the first split and the rest of its steps.
struct TdoReplay {
  TdoRecord record;
  // Corrections the reload's own post-load steps already made, with the record's values.
  bool ellipsoid_applied_by_load = false, rotation_applied_by_load = false;
  double pressure_in_memory = 0;  // bar already subtracted from the pressure channel in memory
  std::string applied_message;     // shown once the replay has applied everything (empty: none)
};

// What reading a side file found.
struct TdoReadReport {
  int lines = 0;  // lines present (at most 18)
  std::vector<std::string> problems;  // one message per malformed line or refused entry
};

// --- Kernels.

// The file's text: 18 lines, each ended by "\r\n".
std::string format_tdo(const TdoRecord& r);
// Reads `text` into `r`: present, well-formed fields replace the values `r` holds. Line 14's
// entry count must fit the line; an entry whose event does not follow the previous one is
// skipped (the offsets are interpolated between consecutive events).
TdoReadReport parse_tdo(std::string_view text, TdoRecord& r);

// --- Operations on the application object.

// The record of the corrections in force.
TdoRecord gather_tdo(App& app);
// Steps 1 and 2 of a replay: the values into their fields and boxes. Values used as indices or
// counts are checked against the loaded file; a bad one is skipped with a console line.
void apply_tdo_values(App& app, const TdoRecord& r);
// The replay of a read record: the values, then (unless the data come from the program's own
// .raw file) the reload of the first split, after which continue_tdo_replay runs from the main
// loop once the load has finished.
void replay_tdo(App& app, const TdoRecord& r, std::string applied_message = {});
// Steps 3 to 6, on the loaded split.
void continue_tdo_replay(App& app, const TdoReplay& replay);

void tdo_export_file_Click(App& app);
void load_tdo_data_button_Click(App& app);

void connect_tdo_handlers(App& app);

}  // namespace trevant
