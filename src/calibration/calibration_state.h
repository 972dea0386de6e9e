// Settings, fields and controls of the calibration subsystem: the time and date offsets with the
// start date, the magnetometer and accelerometer offsets and scales, and the magnetic centroids.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/control.h"

namespace trevant {

// One stored centroid: the unit direction of the field and the start and stop times and pressures
// of its stretch.
struct StoredCentroid {
  std::array<double, 6> ends{};    // origin 0, 0, 0 and the direction x, y, z
  std::array<double, 8> colours{};  // both ends as red, green, blue, alpha
  std::array<double, 8> time_and_pressure{};  // start h, m, s, pressure; stop h, m, s, pressure
};

struct CalibrationState {
  explicit CalibrationState(platform::ControlRegistry& r);

  // --- Time and date offsets.
  platform::TextBox hour_offset, minute_offset, second_offset;
  platform::CheckBox time_offset_at_whiteline_cb;
  platform::Button offset_set;
  platform::Button set_zero_time;
  platform::Button set_start_date_button;

  std::int32_t hour_offset_val = 0, minute_offset_val = 0, second_offset_val = 0;
  std::int64_t total_offset_val = 0;  // (h x 60 + m) x 60 + s, from the boxes
  std::int32_t offset_day_counter = 0;
  std::int32_t tdo_time_adjust_mode = 0;  // 0 offset added to all, 1 time set at the white line
  bool tdo_wl_checked = false;
  std::int64_t tdo_left_white_line_value = 0;  // whole-file event of the left white line used
  std::int32_t tdo_left_white_line_value_day = 0, tdo_left_white_line_value_month = 0,
               tdo_left_white_line_value_year = 0;
  std::int64_t tdo_time_difference_in_seconds = 0;  // typed time minus the white-line event's time
  double subtract_decimal_seconds = 0;  // seconds fraction the zero-time operation removes
  bool loading_tdo = false, adjust_all_time = false;  // a time change replayed from a side file
  bool date_has_been_set = false;
  // The time table the start date was set on (DataStore::time_table_builds when it was set): a
  // table built afterwards, for a new file, takes a start date again.
  std::uint64_t date_set_on_table = 0;
};

}  // namespace trevant
